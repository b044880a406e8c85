/*
 * Implements a Win32-style GDI (device contexts, pens, brushes, fonts, regions, clipping, text and
 * 3-D frames) on top of TDeviceContext and its TGdiDevice. A drawing call checks its arguments and
 * builds a TGdiCall describing itself in logical coordinates; ExtTextOut and DrawTextEx fill in
 * their detail only while the context is recording. The call then opens a TGdiCallScope for the
 * drawing and maps coordinates with ToDevice. Finally it hands a device primitive (Fill, Stroke,
 * Glyphs, Image, XorDots, Pixel) a TGdiPaint taken from the context's state. DrawTextEx, DrawEdge
 * and DrawFrameControl are built from the simpler calls. Setters swap one field of dc->State() and
 * return the old value, and clip regions are kept in device coordinates.
 */
#include "platform/gui/Gdi.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gui/GdiInternal.h"
#include "platform/rtl/CodePage.h"

// GetStockObject only forwards to this lookup.
HGDIOBJ StockGdiObject(int index);  // GdiDevice.cpp

namespace {

// The classic desktop palette: fixed, so that every run and every test sees
// the same colours (a highlight of navy, buttons of silver).
const COLORREF kSysColors[SYSTEM_COLOR_COUNT] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlighted text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(180, 180, 180),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(192, 192, 192),  // inactive caption gradient
    RGB(0, 0, 128),      // menu highlight
    RGB(192, 192, 192),  // menu bar
};

// A device without pixels: measuring contexts draw nowhere.
class TNullDevice final : public TGdiDevice {
public:
    // Measuring contexts report the primary screen's size, so HORZRES and VERTRES answer as for
    // the screen.
    TSize Size() const override {
        // With no QGuiApplication (a console or test run) or no primary screen, the fixed 1024 x
        // 768 below is used.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* s = app->primaryScreen()) return {s->geometry().width(), s->geometry().height()};
        return {1024, 768};
    }
    // Every drawing primitive of this device does nothing, so text and shapes can be measured or
    // recorded on it without pixels.
    void Fill(const TRect&, COLORREF, const TGdiPaint&) override {}
    void Stroke(const std::vector<TPoint>&, bool, bool, const TPenDesc&, const TGdiPaint&) override {}
    void FillPolygon(const std::vector<TPoint>&, int, COLORREF, const TGdiPaint&) override {}
    void EllipseShape(const TRect&, const TPenDesc*, const TBrushDesc*, const TGdiPaint&) override {}
    void Glyphs(const TTextRun&, const TGdiPaint&) override {}
    void Image(const TRect&, TGdiBitmap&, const TRect&, DWORD, const TGdiPaint&) override {}
    void XorDots(const std::vector<TPoint>&, const std::vector<COLORREF>&, const TGdiPaint&) override {}
    void Pixel(int, int, COLORREF, const TGdiPaint&) override {}
};

// Keeps the context's clip and other paint state but forces plain copying, so fills of brushes and
// background colours ignore the context's ROP2 mode.
TGdiPaint CopyPaint(HDC dc) {
    TGdiPaint p = dc->Paint();
    p.Rop2 = R2_COPYPEN;
    return p;
}

// Fills a logical rectangle with a colour, as brushes fill (ROP2 does not apply).
void FillSolid(HDC dc, const TRect& r, COLORREF color) {
    // The rectangle is mapped to device coordinates first; an empty result, such as a rectangle
    // collapsed by the mapping, draws nothing.
    TRect d = dc->ToDevice(r);
    if (!IsRectEmpty(d)) dc->Device()->Fill(d, color, CopyPaint(dc));
}

// A brush handle, or a system colour index + 1 as Win32 allows.
bool BrushColor(HBRUSH brush, COLORREF* color) {
    // Win32 lets a brush argument be a system colour index plus one, so small handle values are
    // read as colours and not dereferenced.
    auto value = reinterpret_cast<uintptr_t>(brush);
    // A null handle fills nothing; FillRect, FrameRect and FillRgn then only record their call.
    if (value == 0) return false;
    // For example (HBRUSH)(COLOR_BTNFACE + 1) gives GetSysColor(COLOR_BTNFACE).
    if (value <= static_cast<uintptr_t>(SYSTEM_COLOR_COUNT)) {
        *color = GetSysColor(static_cast<int>(value) - 1);
        return true;
    }
    // A brush made with BS_NULL also counts as no colour.
    if (brush->Desc().Null) return false;
    *color = brush->Desc().Color;
    return true;
}

// Maps count logical points through the context's mapping; a count of zero or less gives an empty
// vector.
std::vector<TPoint> ToDevicePoints(HDC dc, const TPoint* points, int count) {
    std::vector<TPoint> out;
    out.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) out.push_back(dc->ToDevice(points[i]));
    return out;
}

// Picks the charset reported for DEFAULT_CHARSET fonts from the active code page: 1250 and 1252
// have their own, any other page gives RUSSIAN_CHARSET.
uint8_t CharSetOfCodePage() {
    switch (CodePage::Active().Number()) {
        case 1250: return EASTEUROPE_CHARSET;
        case 1252: return ANSI_CHARSET;
        default: return RUSSIAN_CHARSET;
    }
}

}  // namespace

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC) { return TDeviceContext::CreateMemory(); }

// The compatible context is ignored; every bitmap is a TGdiBitmap of the given size.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return new TGdiBitmap(width, height); }

// The screen context draws on a TNullDevice, so it can measure but leaves no pixels.
HDC CreateScreenDC() { return new TDeviceContext(new TNullDevice, true); }

// Deleting a null context is allowed and reported as failure.
bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

// Returns 0 for a null context; otherwise the context's own save level, which RestoreDC takes
// back.
int SaveDC(HDC dc) { return dc ? dc->Save() : 0; }

// savedDC is handed to the context as is; a null context fails.
bool RestoreDC(HDC dc, int savedDC) { return dc && dc->Restore(savedDC); }

// ---- Objects ----

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return dc && object ? dc->Select(object) : nullptr; }

// Release, not delete: the object's own count or stock status decides whether it goes away.
bool DeleteObject(HGDIOBJ object) {
    if (!object) return false;
    object->Release();
    return true;
}

HGDIOBJ GetStockObject(int index) { return StockGdiObject(index); }

HGDIOBJ GetCurrentObject(HDC dc, UINT objectType) { return dc ? dc->Current(objectType) : nullptr; }

UINT GetObjectType(HGDIOBJ object) { return object ? object->ObjectType() : 0; }

// As in Win32, a null buffer asks for the size needed; otherwise at most size bytes are copied and
// the count copied is returned.
int GetObject(HGDIOBJ object, int size, void* buffer) {
    if (!object) return 0;
    // Fonts copy the LOGFONT they were made from.
    if (object->ObjectType() == OBJ_FONT) {
        if (!buffer) return sizeof(LOGFONT);
        int n = std::min<int>(size, sizeof(LOGFONT));
        std::memcpy(buffer, &static_cast<HFONT>(object)->LogFont(), n);
        return n;
    }
    // Bitmaps answer with width, height and a row size of four bytes per pixel (32 bits, as
    // GetDeviceCaps reports).
    if (object->ObjectType() == OBJ_BITMAP) {
        if (!buffer) return sizeof(BITMAP);
        auto* b = static_cast<HBITMAP>(object);
        BITMAP bm;
        bm.bmWidth = b->Width();
        bm.bmHeight = b->Height();
        bm.bmWidthBytes = b->Width() * 4;
        int n = std::min<int>(size, sizeof(BITMAP));
        std::memcpy(buffer, &bm, n);
        return n;
    }
    // Other object kinds (pens, brushes, regions) answer 0.
    return 0;
}

// Brushes are plain colours here, so there is nothing to unrealize; only a null handle fails.
bool UnrealizeObject(HGDIOBJ object) { return object != nullptr; }

HFONT CreateFontIndirect(const LOGFONT* lf) { return lf ? new TGdiFont(*lf) : nullptr; }

// The style bits, width and colour are stored as given.
HPEN CreatePen(int style, int width, COLORREF color) {
    return new TGdiPen({static_cast<DWORD>(style), width, color});
}

// Only the brush's colour and null style are kept; hatch, user style and the style array are
// ignored.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
    COLORREF color = brush ? brush->lbColor : 0;
    // A BS_NULL brush turns the line style into PS_NULL while keeping the other style bits (end
    // caps, joins, pen type).
    if (brush && brush->lbStyle == BS_NULL) style = (style & ~PS_STYLE_MASK) | PS_NULL;
    return new TGdiPen({style, static_cast<int>(width), color});
}

// The first field marks the brush as null; a solid brush is never null.
HBRUSH CreateSolidBrush(COLORREF color) { return new TGdiBrush({false, color}); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    // Any style other than BS_NULL gives a solid brush of lbColor; hatches are drawn as that solid
    // colour.
    return new TGdiBrush({brush->lbStyle == BS_NULL, brush->lbColor});
}

// ---- Colours, modes and device facts ----

COLORREF SetTextColor(HDC dc, COLORREF color) {
    // Colours are stored without their top byte, so a palette-index or palette-relative COLORREF
    // keeps only its RGB part.
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->State().TextColor, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->State().TextColor : CLR_INVALID; }

// The background colour fills the cells of OPAQUE text and the ETO_OPAQUE rectangle of ExtTextOut.
COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->State().BkColor, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->State().BkColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
    // Only TRANSPARENT and OPAQUE are accepted; any other mode returns 0 and leaves the state
    // unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->State().BkMode, mode);
}
int GetBkMode(HDC dc) { return dc ? dc->State().BkMode : 0; }

int SetROP2(HDC dc, int mode) {
    // Modes outside R2_BLACK..R2_WHITE return 0 and change nothing.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(dc->State().Rop2, mode);
}
int GetROP2(HDC dc) { return dc ? dc->State().Rop2 : 0; }

// The extra spacing is added to every character's advance in measuring and in ExtTextOut.
int SetTextCharacterExtra(HDC dc, int extra) {
    if (!dc) return 0x80000000;
    return std::exchange(dc->State().CharExtra, extra);
}
int GetTextCharacterExtra(HDC dc) { return dc ? dc->State().CharExtra : 0x80000000; }

// Every device is 32-bit true colour, so the nearest colour is the colour itself without its top
// byte.
COLORREF GetNearestColor(HDC, COLORREF color) { return color & 0xFFFFFF; }

// The device facts are fixed (96 dpi, 32 bits, one plane, no palette) apart from the resolution,
// which comes from the device's size.
int GetDeviceCaps(HDC dc, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        // -1, as Win32 reports for devices with more than 8 bits per pixel.
        case NUMCOLORS: return -1;
        case SIZEPALETTE: return 0;
        case HORZRES: return dc ? dc->Device()->Size().cx : 0;
        case VERTRES: return dc ? dc->Device()->Size().cy : 0;
        default: return 0;
    }
}

// Out-of-range indices give black instead of reading past the palette.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= SYSTEM_COLOR_COUNT) return 0;
    return kSysColors[index];
}

// One brush per system colour, made on first request and kept; MakeStock marks it so callers'
// DeleteObject does not take it away.
HBRUSH GetSysColorBrush(int index) {
    static TGdiBrush* brushes[SYSTEM_COLOR_COUNT] = {};
    if (index < 0 || index >= SYSTEM_COLOR_COUNT) return nullptr;
    if (!brushes[index]) {
        brushes[index] = new TGdiBrush({false, kSysColors[index]});
        brushes[index]->MakeStock();
    }
    return brushes[index];
}

// ---- Text ----

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    // Fills a TEXTMETRIC from the selected font's measured face; the metrics not set below stay
    // zero.
    if (!dc || !tm) return false;
    const LOGFONT& lf = dc->Font();
    const TFontFace& f = dc->Face();
    *tm = TEXTMETRIC();
    tm->tmHeight = f.Height;
    tm->tmAscent = f.Ascent;
    tm->tmDescent = f.Descent;
    tm->tmInternalLeading = f.InternalLeading;
    tm->tmExternalLeading = f.ExternalLeading;
    tm->tmAveCharWidth = f.AveCharWidth;
    tm->tmMaxCharWidth = f.MaxCharWidth;
    tm->tmWeight = f.Weight;
    tm->tmOverhang = 0;
    tm->tmItalic = f.Italic ? 1 : 0;
    tm->tmUnderlined = f.Underline ? 1 : 0;
    tm->tmStruckOut = f.StrikeOut ? 1 : 0;
    // As in Win32, TMPF_FIXED_PITCH is set for variable-pitch faces; the family nibble is copied
    // from the LOGFONT.
    tm->tmPitchAndFamily = static_cast<uint8_t>((f.FixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE |
                                                (lf.lfPitchAndFamily & 0xF0));
    // DEFAULT_CHARSET is resolved to the active code page's charset, so callers see a concrete
    // charset.
    tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? CharSetOfCodePage() : lf.lfCharSet;
    return true;
}

// Follows the Win32 protocol: a null buffer asks for the size, a buffer smaller than the structure
// fails with 0.
UINT GetOutlineTextMetrics(HDC dc, UINT size, OUTLINETEXTMETRIC* otm) {
    if (!dc) return 0;
    if (!otm) return sizeof(OUTLINETEXTMETRIC);
    if (size < sizeof(OUTLINETEXTMETRIC)) return 0;
    const TFontFace& f = dc->Face();
    *otm = OUTLINETEXTMETRIC();
    GetTextMetrics(dc, &otm->otmTextMetrics);
    // Sets bit 0 for italic faces and 0x20 when the weight is 600 or more.
    otm->otmfsSelection = (f.Italic ? 1u : 0u) | (f.Weight >= 600 ? 0x20u : 0u);
    otm->otmsCharSlopeRise = f.SlopeRise;
    otm->otmsCharSlopeRun = f.SlopeRun;
    otm->otmItalicAngle = f.ItalicAngle;
    // The units per em come from the raw font when it is valid; otherwise 2048 is reported.
    otm->otmEMSquare = f.Raw.isValid() ? static_cast<UINT>(f.Raw.unitsPerEm()) : 2048;
    otm->otmAscent = f.Ascent;
    // otmDescent is negative, as in Win32: the face's descent below the baseline.
    otm->otmDescent = -f.Descent;
    otm->otmLineGap = static_cast<UINT>(f.ExternalLeading);
    otm->otmsXHeight = f.Raw.isValid() ? static_cast<UINT>(f.Raw.xHeight()) : 0;
    otm->otmsCapEmHeight = static_cast<UINT>(f.Ascent);
    otm->otmrcFontBox = TRect(0, f.Ascent, f.MaxCharWidth, -f.Descent);
    // The underline and strikeout thickness is a fourteenth of the cell height, at least 1: a
    // height of 16 gives 1, 28 gives 2.
    otm->otmsUnderscoreSize = std::max(1, f.Height / 14);
    otm->otmsUnderscorePosition = -1;
    otm->otmsStrikeoutSize = static_cast<UINT>(std::max(1, f.Height / 14));
    otm->otmsStrikeoutPosition = f.Ascent / 3;
    return sizeof(OUTLINETEXTMETRIC);
}

// Only single-byte characters are covered: last above 0xFF, or last before first, fails without
// writing.
bool GetCharABCWidths(HDC dc, UINT first, UINT last, ABC* widths) {
    if (!dc || !widths || last < first || last > 0xFF) return false;
    const TFontFace& f = dc->Face();
    for (UINT c = first; c <= last; ++c) widths[c - first] = f.Abc(static_cast<unsigned char>(c));
    return true;
}

// The width includes the character extra spacing per character; the height is the face's full cell
// height, whatever the text.
bool GetTextExtentPoint32(HDC dc, const char* text, int length, TSize* size) {
    if (!dc || !size || length < 0) return false;
    const TFontFace& f = dc->Face();
    size->cx = f.TextWidth(text, length, dc->State().CharExtra);
    size->cy = f.Height;
    return true;
}

// No special language processing is reported for any font.
DWORD GetFontLanguageInfo(HDC) { return 0; }

// A negative length becomes 0, which draws nothing visible but still records the call.
bool TextOut(HDC dc, int x, int y, const char* text, int length) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(length, 0)), nullptr);
}

namespace {
// True when inner lies wholly within outer, edges included.
bool ContainsRect(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}
}  // namespace

// Draws one run of text at (x, y) in logical coordinates, with an optional opaque and/or clip
// rectangle and optional per-character advances.
bool ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, const char* text, UINT length,
                const int* dx) {
    if (!dc) return false;
    const LOGFONT& lf = dc->Font();
    const TFontFace& face = dc->Face();
    const TDeviceContext::TState& st = dc->State();
    // A null text pointer is treated as empty text, whatever length says.
    AnsiString s(text ? text : "", text ? length : 0);
    // advances holds each byte's advance; its sum is the run's width, used for the cell box and
    // for mirroring.
    std::vector<int> advances(s.size());
    int width = 0;
    // Character references can only start at '&', so the slower AdvanceAt is used only when one
    // may be present and no dx was given.
    const bool references = !dx && s.find('&') != AnsiString::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        // Given dx wins; otherwise a reference-aware advance, or the byte's advance plus the
        // character extra spacing.
        advances[i] = dx           ? dx[i]
                      : references ? face.AdvanceAt(s, i, st.CharExtra)
                                   : face.Advance(static_cast<unsigned char>(s[i])) + st.CharExtra;
        width += advances[i];
    }
    // The box the glyph cells cover, in logical coordinates.
    int esc = ((lf.lfEscapement % 3600) + 3600) % 3600;
    // Unrotated, the box spans the run's width across and the face height down from (x, y).
    TRect box(x, y, x + width, y + face.Height);
    // At 900 the text runs upwards from (x, y), so the box reaches width above y; at 2700 it runs
    // downwards, with the face height to the left of x.
    if (esc == 900) box = TRect(x, y - width, x + face.Height, y);
    else if (esc == 2700) box = TRect(x - face.Height, y, x, y + width);

    // The recorded call keeps logical coordinates, the text and the final advances, so a recording
    // shows what was asked for.
    TGdiCall call = dc->MakeCall(TGdiCallKind::ExtTextOut);
    if (dc->Recording()) {
        call.Rect = box;
        call.Points = {TPoint(x, y)};
        if (rect) call.SourceRect = *rect;
        call.Flags = options;
        call.Text = s;
        call.Dx = advances;
    }
    TGdiCallScope scope(dc, std::move(call));

    TGdiDevice* device = dc->Device();
    // The opaque rectangle is filled in the background colour before any text, whatever the
    // background mode.
    if ((options & ETO_OPAQUE) && rect) FillSolid(dc, *rect, st.BkColor);
    std::unique_ptr<TGdiRegion> rectClip;
    // ETO_CLIPPED without a rectangle is ignored; with one, a clip is added only when the ink
    // could leave it.
    if ((options & ETO_CLIPPED) && rect) {
        // Text well inside its rectangle (as in most grid cells) is drawn under
        // the context's own clip: the pixels are the same, and the painter is
        // not given a new clip region for every cell. (A slanted face may be
        // slanted by the painter beyond its outlines' boxes: it is clipped.)
        const TRect limit = dc->ToDevice(*rect);
        // The origin in device coordinates, which InkWithin compares with the device clip
        // rectangle.
        const TPoint at = dc->ToDevice(TPoint(x, y));
        // The shortcut is taken only for unrotated, unmirrored, plain text whose opaque cells (if
        // any) and glyph ink both lie inside the rectangle.
        const bool inside = esc == 0 && !dc->Mirrored() && !face.Italic && !face.Underline && !face.StrikeOut &&
                            (st.BkMode != OPAQUE || s.empty() || ContainsRect(limit, dc->ToDevice(box))) &&
                            face.InkWithin(s.data(), s.size(), advances.data(), at.X, at.Y, limit);
        // Otherwise the rectangle becomes an extra clip that the paint combines with the context's
        // own.
        if (!inside) rectClip = std::make_unique<TGdiRegion>(limit);
    }
    std::optional<TGdiRegion> clip;
    // clip is scratch storage for the combined region and must outlive paint.
    TGdiPaint paint = rectClip ? dc->Paint(rectClip.get(), clip.emplace()) : dc->Paint();
    paint.Rop2 = R2_COPYPEN;
    // The cells' background, unless the opaque rectangle (in the same colour)
    // already covers every pixel of it that the clip lets through.
    const bool covered = (options & ETO_OPAQUE) && rect && (options & ETO_CLIPPED);
    // The cell background is only filled for axis-aligned escapements, where the box is a
    // rectangle.
    if (st.BkMode == OPAQUE && (esc == 0 || esc == 900 || esc == 2700) && !s.empty() && !covered)
        device->Fill(dc->ToDevice(box), st.BkColor, paint);
    // Empty text returns after the fills, so an opaque rectangle is still drawn for it.
    if (s.empty()) return true;

    TTextRun run;
    TPoint origin = dc->ToDevice(TPoint(x, y));
    // On a mirrored context the device origin is the run's right end, so the start moves left by
    // the width.
    if (dc->Mirrored() && esc == 0) origin.X -= width;  // the line still reads left to right
    run.X = origin.X;
    run.Y = origin.Y;
    run.Text = std::move(s);
    run.Dx = std::move(advances);
    run.Font = lf;
    run.Face = &face;
    run.Color = st.TextColor;
    // The run carries the device origin, the advances and the font; the device places the glyphs
    // from these.
    device->Glyphs(run, paint);
    return true;
}

namespace {

// One laid-out line of DrawTextEx: the shown text, one underline flag per byte, and its measured
// width.
struct TTextLine {
    AnsiString Text;
    std::vector<bool> Underline;  // prefix-marked characters
    int Width = 0;
};

// Measures and breaks text for DrawTextEx with one face, character extra spacing, format flags and
// tab width (in pixels).
class TTextLayout {
public:
    TTextLayout(const TFontFace& face, int charExtra, UINT format, int tabWidth)
        : face_(face), extra_(charExtra), format_(format), tabWidth_(tabWidth) {}

    // Advance of byte s[i] when the line so far is x wide; References tells
    // whether s may hold a character reference.
    int Advance(const AnsiString& s, size_t i, int x, bool References) const {
        const char c = s[i];
        // A tab with DT_EXPANDTABS moves to the next multiple of the tab width: with tabs every 32
        // pixels and x = 40, it advances 24.
        if (c == '\t' && (format_ & DT_EXPANDTABS) && tabWidth_ > 0) return tabWidth_ - (x % tabWidth_);
        if (References) return face_.AdvanceAt(s, i, extra_);
        return face_.Advance(static_cast<unsigned char>(c)) + extra_;
    }
    static bool MayHoldReferences(const AnsiString& s) { return s.find('&') != AnsiString::npos; }

    // Sums the advances from the left, so tab stops depend on the position in the line; dx, when
    // given, receives each advance.
    int Measure(const AnsiString& s, std::vector<int>* dx = nullptr) const {
        int x = 0;
        if (dx) dx->clear();
        const bool references = MayHoldReferences(s);
        for (size_t i = 0; i < s.size(); ++i) {
            int a = Advance(s, i, x, references);
            if (dx) dx->push_back(a);
            x += a;
        }
        return x;
    }

    // Cuts the text to fit width with "..." at its end; "..." alone when nothing fits.
    void Ellipsis(TTextLine& line, int width) const {
        // Also used for measuring the dots; static so it is built once.
        static const AnsiString dots = "...";
        int dotsWidth = Measure(dots);
        size_t keep = line.Text.size();
        // Drops bytes from the end until the rest plus the dots fit; at keep 0 the dots are shown
        // alone, even if they are wider than the line.
        while (keep > 0 && Measure(line.Text.substr(0, keep)) + dotsWidth > width) {
            --keep;
            // Never inside a character reference: the whole of it goes.
            size_t start;
            char32_t u;
            // If the cut falls inside a character reference, it moves back to the reference's
            // start so no half reference is shown.
            if (keep > 0 && ReferenceAround(line.Text, keep, start, u)) keep = start;
        }
        line.Text = line.Text.substr(0, keep) + dots;
        // The kept bytes keep their underline flags; the dots get none.
        line.Underline.resize(keep);
        line.Underline.resize(line.Text.size(), false);
        // The width is measured again, dots included, for alignment.
        line.Width = Measure(line.Text);
    }

    // Splits a paragraph at blanks so that each line fits width; a word wider
    // than the line stays whole on a line of its own.
    void Wrap(const AnsiString& para, const std::vector<bool>& marks, int width, std::vector<TTextLine>& out) const {
        // An empty paragraph still gives one empty line, so blank lines keep their height.
        size_t n = para.size();
        size_t pos = 0;
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        if (n == 0) {
            out.push_back(TTextLine());
            return;
        }
        const bool references = MayHoldReferences(para);
        while (pos < n) {
            // breakAt is the first blank of the last run of blanks seen; end is where the line's
            // text stops.
            size_t i = pos, end = n, breakAt = std::string::npos;
            int x = 0;
            bool cut = false;
            while (i < n) {
                char c = para[i];
                if (blank(c)) {
                    // Only the first blank of a run is a break point, so a line broken there drops
                    // the whole run.
                    if (i == pos || !blank(para[i - 1])) breakAt = i;
                    // Blanks are counted in the width but never cause a break themselves, so
                    // trailing blanks may overhang.
                    x += Advance(para, i, x, references);
                    ++i;
                    continue;
                }
                int a = Advance(para, i, x, references);
                // A character that does not fit breaks the line, unless it is the first on the
                // line; each line thus holds at least one character.
                if (x + a > width && i > pos) {
                    // Example with 10-pixel characters and width 50: in "aa bb cc" the first c
                    // overflows at x = 60, and the line ends at the blank before it, giving "aa
                    // bb".
                    if (breakAt != std::string::npos && breakAt > pos) {
                        end = breakAt;
                    } else {
                        // No break point on the line: the line takes the rest of the word, so
                        // "abcdefgh" in width 30 stays whole on its own line.
                        end = i;
                        while (end < n && !blank(para[end])) ++end;
                    }
                    cut = true;
                    break;
                }
                x += a;
                ++i;
            }
            // The rest of the paragraph fitted, so the line runs to its end.
            if (!cut) end = n;
            TTextLine line;
            line.Text = para.substr(pos, end - pos);
            line.Underline.assign(marks.begin() + pos, marks.begin() + end);
            // The blanks at a break are removed from the line's end, and the flags are removed
            // with them.
            if (cut)
                while (!line.Text.empty() && blank(line.Text.back())) {
                    line.Text.pop_back();
                    line.Underline.pop_back();
                }
            line.Width = Measure(line.Text);
            out.push_back(std::move(line));
            pos = end;
            // Blanks after a break are skipped, so the next line starts with its word.
            if (cut)
                while (pos < n && blank(para[pos])) ++pos;
        }
    }

private:
    const TFontFace& face_;
    int extra_;
    UINT format_;
    int tabWidth_;
};

}  // namespace

// DrawText is DrawTextEx with no tab length or margins.
int DrawText(HDC dc, const char* text, int length, TRect* rect, UINT format) {
    return DrawTextEx(dc, text, length, rect, format, nullptr);
}

// Lays text out in rect (prefixes, paragraphs, wrapping, ellipsis) and draws it line by line
// through ExtTextOut, or with DT_CALCRECT only sizes rect; returns the text height.
int DrawTextEx(HDC dc, const char* text, int length, TRect* rect, UINT format, DRAWTEXTPARAMS* params) {
    if (!dc || !rect) return 0;
    // A null text draws nothing; a negative length means the text ends at its terminating zero.
    if (!text) text = "";
    if (length < 0) length = static_cast<int>(std::strlen(text));
    const TFontFace& face = dc->Face();
    // Tab stops default to every 8 average character widths; iTabLength changes that.
    int tabChars = params && params->iTabLength > 0 ? params->iTabLength : 8;
    // With DT_TABSTOP the second byte of format holds the tab size in characters, and it is
    // cleared so those bits are not also taken as flags: (4 << 8) | DT_TABSTOP | DT_EXPANDTABS
    // gives tabs 4 characters apart.
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    int leftMargin = params ? params->iLeftMargin : 0;
    int rightMargin = params ? params->iRightMargin : 0;
    // DT_EXTERNALLEADING adds the face's external leading between lines.
    int lineHeight = face.Height + ((format & DT_EXTERNALLEADING) ? face.ExternalLeading : 0);
    TTextLayout layout(face, dc->State().CharExtra, format, tabChars * face.AveCharWidth);

    // Prefix characters: "&x" underlines x, "&&" is one ampersand.
    AnsiString shown;
    std::vector<bool> marks;
    // Builds shown (the text as drawn) with one underline flag per byte; a zero byte ends the text
    // early.
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\0') break;
        char32_t u;
        size_t reference;
        // A character reference found by ReadCharacterReference is copied whole and unmarked, so
        // its '&' is never taken as a prefix.
        if (c == '&' && ReadCharacterReference(std::string_view(text, static_cast<size_t>(length)), i, u, reference)) {
            // A character the code page lacks, not a prefix.
            shown.append(text + i, reference);
            marks.resize(shown.size(), false);
            i += static_cast<int>(reference) - 1;
            continue;
        }
        // "&F" shows F underlined (unless DT_HIDEPREFIX), "&&" shows one unmarked '&', and a '&'
        // at the very end is shown as it is.
        if (c == '&' && !(format & DT_NOPREFIX) && i + 1 < length) {
            ++i;
            shown += text[i];
            marks.push_back(text[i] != '&' && !(format & DT_HIDEPREFIX));
            continue;
        }
        shown += c;
        marks.push_back(false);
    }
    // The whole input length is reported as drawn, ellipsis or not.
    if (params) params->uiLengthDrawn = static_cast<UINT>(length);

    // Margins narrow the area used for wrapping, alignment and ellipsis, but not the clip, which
    // stays rect.
    int areaLeft = rect->Left + leftMargin;
    int areaRight = rect->Right - rightMargin;
    int areaWidth = areaRight - areaLeft;
    std::vector<TTextLine> lines;
    // Empty text gives no lines, a height of 0 and, with DT_CALCRECT, a rectangle of the margins'
    // width only.
    if (!shown.empty()) {
        bool single = (format & DT_SINGLELINE) != 0;
        size_t start = 0;
        // Without DT_SINGLELINE each CR, LF or CR LF ends a paragraph; with it the whole text is
        // one paragraph, line breaks included.
        while (start <= shown.size()) {
            size_t stop = single ? shown.size() : shown.find_first_of("\r\n", start);
            if (stop == std::string::npos) stop = shown.size();
            AnsiString para = shown.substr(start, stop - start);
            std::vector<bool> paraMarks(marks.begin() + start, marks.begin() + stop);
            if ((format & DT_WORDBREAK) && !single) {
                layout.Wrap(para, paraMarks, areaWidth, lines);
            } else {
                TTextLine line;
                line.Text = para;
                line.Underline = paraMarks;
                line.Width = layout.Measure(para);
                lines.push_back(std::move(line));
            }
            // A text ending in a line break loops once more and adds an empty last line: "ab\n"
            // gives two lines.
            if (stop >= shown.size()) break;
            // CR LF is consumed as one break; a lone CR or LF as one, so "a\r\rb" has an empty
            // middle line.
            start = stop + ((shown[stop] == '\r' && stop + 1 < shown.size() && shown[stop + 1] == '\n') ? 2 : 1);
        }
        // The three ellipsis styles are handled alike: every line wider than the area is cut at
        // its end.
        if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
            for (TTextLine& line : lines)
                if (line.Width > areaWidth) layout.Ellipsis(line, areaWidth);
    }
    // Every line, empty ones included, takes one line height.
    int textHeight = static_cast<int>(lines.size()) * lineHeight;

    // DT_CALCRECT changes rect to fit the widest line and all lines, keeping Left and Top, and
    // draws nothing.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TTextLine& line : lines) {
            int w = line.Width;
            // Count the overhang of a slanted last character.
            if (face.Italic && !line.Text.empty()) w += std::max(0, -face.Abc(static_cast<unsigned char>(line.Text.back())).abcC);
            widest = std::max(widest, w);
        }
        rect->Right = rect->Left + leftMargin + widest + rightMargin;
        rect->Bottom = rect->Top + textHeight;
        return textHeight;
    }

    int top = rect->Top;
    // Vertical centring and bottom alignment apply only to single-line text; otherwise text starts
    // at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->Top + (rect->Height() - textHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->Bottom - textHeight;
    }
    // For such text the result is the distance from rect's top to the text's bottom: a 20-pixel
    // rectangle and 13-pixel text, centred, start 3 below the top and return 16.
    int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->Top + textHeight
                                                                                     : textHeight;

    // The call records the original text and format (not the laid-out lines), with the result it
    // returns.
    TGdiCall call = dc->MakeCall(TGdiCallKind::DrawText);
    if (dc->Recording()) {
        call.Rect = *rect;
        call.Text = AnsiString(text, static_cast<size_t>(length));
        call.Flags = format;
        call.LeftMargin = leftMargin;
        call.RightMargin = rightMargin;
        call.TabLength = tabChars;
        call.Result = result;
    }
    TGdiCallScope scope(dc, std::move(call));

    // Each line is clipped to rect unless DT_NOCLIP; ExtTextOut decides whether an actual clip
    // region is needed.
    UINT options = (format & DT_NOCLIP) ? 0u : static_cast<UINT>(ETO_CLIPPED);
    const COLORREF textColor = dc->State().TextColor;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TTextLine& line = lines[i];
        int y = top + static_cast<int>(i) * lineHeight;
        // Lines that would start at or below the rectangle's bottom are not drawn when clipping.
        if (!(format & DT_NOCLIP) && y >= rect->Bottom) break;
        int x = areaLeft;
        if (format & DT_CENTER)
            x = areaLeft + (areaWidth - line.Width) / 2;
        else if (format & DT_RIGHT)
            x = areaRight - line.Width;
        std::vector<int> dx;
        // Advances are measured again here so that expanded tabs keep their widths in ExtTextOut
        // and the underline positions match.
        layout.Measure(line.Text, &dx);
        ExtTextOut(dc, x, y, options, rect, line.Text.data(), static_cast<UINT>(line.Text.size()), dx.data());
        // Underlined prefix characters.
        int cx = x;
        // cx follows the left edge of each character, so an underline spans exactly that
        // character's advance.
        for (size_t k = 0; k < line.Text.size(); ++k) {
            if (k < line.Underline.size() && line.Underline[k]) {
                TGdiRegion scratch;
                std::unique_ptr<TGdiRegion> clip;
                // The underline is clipped to rect under the same rule as the text.
                if (options) clip = std::make_unique<TGdiRegion>(dc->ToDevice(*rect));
                TGdiPaint paint = dc->Paint(clip.get(), scratch);
                paint.Rop2 = R2_COPYPEN;
                // The underline is a one-pixel row just below the baseline (Ascent + 1), in the
                // text colour and drawn with copy mode.
                dc->Device()->Fill(dc->ToDevice(TRect(cx, y + face.Ascent + 1, cx + dx[k], y + face.Ascent + 2)),
                                   textColor, paint);
            }
            cx += dx[k];
        }
    }
    return result;
}

// ---- Lines and shapes ----

bool MoveToEx(HDC dc, int x, int y, TPoint* old) {
    // Only the current position changes; nothing is drawn or recorded.
    if (!dc) return false;
    if (old) *old = dc->State().Pos;
    dc->State().Pos = TPoint(x, y);
    return true;
}

// Draws from the current position and then moves it to the end point, so consecutive calls join
// up.
bool LineTo(HDC dc, int x, int y) {
    if (!dc) return false;
    TPoint from = dc->State().Pos;
    TGdiCall call = dc->MakeCall(TGdiCallKind::LineTo);
    call.Points = {from, TPoint(x, y)};
    TGdiCallScope scope(dc, std::move(call));
    // The stroke is open and not filled; the pen decides whether the end pixel is drawn.
    dc->Device()->Stroke({dc->ToDevice(from), dc->ToDevice(TPoint(x, y))}, false, false, dc->Pen(), dc->Paint());
    dc->State().Pos = TPoint(x, y);
    return true;
}

bool Polyline(HDC dc, const TPoint* points, int count) {
    // Fewer than two points cannot form a segment and fail; the current position is not used or
    // changed.
    if (!dc || !points || count < 2) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::Polyline);
    call.Points.assign(points, points + count);
    TGdiCallScope scope(dc, std::move(call));
    dc->Device()->Stroke(ToDevicePoints(dc, points, count), false, false, dc->Pen(), dc->Paint());
    return true;
}

// counts gives the points of each polyline in turn, and all their points are read from points one
// after another.
bool PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD lines) {
    if (!dc || !points || !counts) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::PolyPolyline);
    size_t total = 0;
    for (DWORD i = 0; i < lines; ++i) {
        total += counts[i];
        call.Counts.push_back(static_cast<int>(counts[i]));
    }
    call.Points.assign(points, points + total);
    TGdiCallScope scope(dc, std::move(call));
    const TPoint* p = points;
    for (DWORD i = 0; i < lines; ++i) {
        int n = static_cast<int>(counts[i]);
        // A polyline with fewer than two points is skipped, but its points are still stepped over
        // so the next one starts at the right place.
        if (n >= 2) dc->Device()->Stroke(ToDevicePoints(dc, p, n), false, false, dc->Pen(), dc->Paint());
        p += n;
    }
    return true;
}

// Fills the polygon with the brush (alternate fill rule) and then strokes its closed outline with
// the pen.
bool Polygon(HDC dc, const TPoint* points, int count) {
    if (!dc || !points || count < 2) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::Polygon);
    call.Points.assign(points, points + count);
    TGdiCallScope scope(dc, std::move(call));
    std::vector<TPoint> pts = ToDevicePoints(dc, points, count);
    // A null brush leaves the inside untouched, giving an outline only.
    if (!dc->Brush().Null) dc->Device()->FillPolygon(pts, ALTERNATE, dc->Brush().Color, dc->Paint());
    dc->Device()->Stroke(pts, true, true, dc->Pen(), dc->Paint());
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    // Corners may be given in any order; they are normalised before recording.
    TRect r(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    TGdiCall call = dc->MakeCall(TGdiCallKind::Rectangle);
    call.Rect = r;
    TGdiCallScope scope(dc, std::move(call));
    TRect d = dc->ToDevice(r);
    // A rectangle less than one device pixel wide or high is recorded but draws nothing.
    if (d.Width() < 1 || d.Height() < 1) return true;
    const TPenDesc& pen = dc->Pen();
    // The outline runs on the rectangle's last pixels; a null pen leaves the
    // right and bottom pixels out.
    if (!dc->Brush().Null) {
        // Example (0,0)-(10,10): with a pen the outline takes columns 0 and 9 and the fill covers
        // 1..8; with a null pen the fill covers 0..8.
        TRect inner = pen.IsNull() ? TRect(d.Left, d.Top, d.Right - 1, d.Bottom - 1)
                                   : TRect(d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1);
        if (!IsRectEmpty(inner)) dc->Device()->Fill(inner, dc->Brush().Color, dc->Paint());
    }
    if (!pen.IsNull()) {
        // The outline runs through the centres of the last pixels inside the rectangle, not on its
        // right and bottom edges.
        std::vector<TPoint> outline = {TPoint(d.Left, d.Top), TPoint(d.Right - 1, d.Top),
                                       TPoint(d.Right - 1, d.Bottom - 1), TPoint(d.Left, d.Bottom - 1)};
        dc->Device()->Stroke(outline, true, true, pen, dc->Paint());
    }
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return false;
    TRect r(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    TGdiCall call = dc->MakeCall(TGdiCallKind::Ellipse);
    call.Rect = r;
    TGdiCallScope scope(dc, std::move(call));
    const TPenDesc& pen = dc->Pen();
    const TBrushDesc& brush = dc->Brush();
    // Null pens and brushes are passed as nullptr so the device skips that part of the shape.
    dc->Device()->EllipseShape(dc->ToDevice(r), pen.IsNull() ? nullptr : &pen, brush.Null ? nullptr : &brush,
                               dc->Paint());
    return true;
}

// Fills rect with the brush's colour whatever the context's brush and ROP2; a null or BS_NULL
// brush only records. Always returns 1 for a non-null context and rect.
int FillRect(HDC dc, const TRect* rect, HBRUSH brush) {
    if (!dc || !rect) return 0;
    COLORREF color = 0;
    bool solid = BrushColor(brush, &color);
    TGdiCall call = dc->MakeCall(TGdiCallKind::FillRect);
    call.Rect = *rect;
    call.Color = color;
    call.Brush = TBrushDesc{!solid, color};
    TGdiCallScope scope(dc, std::move(call));
    if (solid) FillSolid(dc, *rect, color);
    return 1;
}

// Draws a one-pixel frame of the brush's colour inside rect.
int FrameRect(HDC dc, const TRect* rect, HBRUSH brush) {
    if (!dc || !rect) return 0;
    COLORREF color = 0;
    bool solid = BrushColor(brush, &color);
    TGdiCall call = dc->MakeCall(TGdiCallKind::FrameRect);
    call.Rect = *rect;
    call.Color = color;
    call.Brush = TBrushDesc{!solid, color};
    TGdiCallScope scope(dc, std::move(call));
    const TRect& r = *rect;
    if (!solid || IsRectEmpty(r)) return 1;
    // The top and bottom strips span the full width and the side strips fit between them, so no
    // pixel is painted twice: a 4 x 3 rectangle gets 4 + 4 + 1 + 1 pixels.
    FillSolid(dc, TRect(r.Left, r.Top, r.Right, r.Top + 1), color);
    FillSolid(dc, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), color);
    FillSolid(dc, TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), color);
    FillSolid(dc, TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), color);
    return 1;
}

bool InvertRect(HDC dc, const TRect* rect) {
    if (!dc || !rect) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::InvertRect);
    call.Rect = *rect;
    TGdiCallScope scope(dc, std::move(call));
    TGdiPaint paint = dc->Paint();
    // R2_NOT inverts each destination pixel, so the colour passed is ignored and a second call
    // restores the pixels.
    paint.Rop2 = R2_NOT;
    dc->Device()->Fill(dc->ToDevice(*rect), 0, paint);
    return true;
}

// Fills a rectangle given by origin and size with the brush (or black, white or inversion)
// according to rop.
bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!dc) return false;
    TRect r = Bounds(x, y, width, height);
    TGdiCall call = dc->MakeCall(TGdiCallKind::PatBlt);
    call.Rect = r;
    call.Flags = rop;
    TGdiCallScope scope(dc, std::move(call));
    TGdiPaint paint = dc->Paint();
    COLORREF color = dc->Brush().Color;
    switch (rop) {
        // Pattern copies and XORs use the brush; with a null brush they draw nothing and still
        // succeed.
        case PATCOPY:
            if (dc->Brush().Null) return true;
            paint.Rop2 = R2_COPYPEN;
            break;
        case PATINVERT:
            if (dc->Brush().Null) return true;
            paint.Rop2 = R2_XORPEN;
            break;
        case DSTINVERT: paint.Rop2 = R2_NOT; break;
        case BLACKNESS: paint.Rop2 = R2_COPYPEN; color = 0; break;
        case WHITENESS: paint.Rop2 = R2_COPYPEN; color = 0xFFFFFF; break;
        // Any other raster operation needs a source, which PatBlt has not; it fails after
        // recording.
        default: return false;
    }
    dc->Device()->Fill(dc->ToDevice(r), color, paint);
    return true;
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    if (!dc || !region) return false;
    COLORREF color = 0;
    bool solid = BrushColor(brush, &color);
    TGdiCall call = dc->MakeCall(TGdiCallKind::FillRgn);
    call.Rect = region->Box();
    call.Color = color;
    TGdiCallScope scope(dc, std::move(call));
    // A null or BS_NULL brush records the call and draws nothing.
    if (!solid) return true;
    // The region's rectangles are taken in logical coordinates, like other logical input.
    for (const TRect& r : region->Rects()) FillSolid(dc, r, color);
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!dc) return CLR_INVALID;
    TGdiCall call = dc->MakeCall(TGdiCallKind::SetPixel);
    call.Points = {TPoint(x, y)};
    call.Color = color;
    TGdiCallScope scope(dc, std::move(call));
    TPoint d = dc->ToDevice(TPoint(x, y));
    // The pixel is set in copy mode; the returned colour is the one stored, without its top byte.
    dc->Device()->Pixel(d.X, d.Y, color & 0xFFFFFF, CopyPaint(dc));
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!dc) return CLR_INVALID;
    TPoint d = dc->ToDevice(TPoint(x, y));
    // Pixels outside the effective clip read as CLR_INVALID, as in Win32.
    if (const TGdiRegion* clip = dc->EffectiveClip())
        if (!clip->Contains(d)) return CLR_INVALID;
    return dc->Device()->GetPixel(d.X, d.Y);
}

// Draws the dotted focus frame by inversion, so drawing the same rectangle twice removes it.
bool DrawFocusRect(HDC dc, const TRect* rect) {
    if (!dc || !rect) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::DrawFocusRect);
    call.Rect = *rect;
    TGdiCallScope scope(dc, std::move(call));
    TRect r = dc->ToDevice(*rect);
    if (IsRectEmpty(r)) return true;
    // Every other pixel of the frame inverted, on a checker fixed to the device.
    std::vector<TPoint> pts;
    std::vector<COLORREF> colors;
    auto dot = [&](int x, int y) {
        // Dots fall where x + y is even in device coordinates, so frames drawn at different places
        // keep the same checker.
        if ((x + y) & 1) return;
        pts.emplace_back(x, y);
        colors.push_back(RGB(255, 255, 255));
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        // A frame one pixel high or wide has its opposite side skipped so no pixel is inverted
        // twice.
        if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
    }
    // XOR with white inverts each dot.
    dc->Device()->XorDots(pts, colors, dc->Paint());
    return true;
}

namespace {

// One ring of a 3-D border: the top and left sides in one colour, the bottom
// and right ones (which own the corners they share) in the other.
void EdgeRing(HDC dc, const TRect& r, UINT sides, COLORREF topLeft, COLORREF bottomRight) {
    // When the bottom and right sides are drawn, the top and left ones stop one pixel short so the
    // bottom-right corners take the second colour.
    int right = (sides & BF_RIGHT) ? r.Right - 1 : r.Right;
    int bottom = (sides & BF_BOTTOM) ? r.Bottom - 1 : r.Bottom;
    if (sides & BF_TOP) FillSolid(dc, TRect(r.Left, r.Top, right, r.Top + 1), topLeft);
    if (sides & BF_LEFT) FillSolid(dc, TRect(r.Left, r.Top, r.Left + 1, bottom), topLeft);
    if (sides & BF_BOTTOM) FillSolid(dc, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), bottomRight);
    if (sides & BF_RIGHT) FillSolid(dc, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), bottomRight);
}

// Moves each drawn side inward by one pixel, ready for the next ring.
void ShrinkSides(TRect& r, UINT sides) {
    if (sides & BF_LEFT) ++r.Left;
    if (sides & BF_TOP) ++r.Top;
    if (sides & BF_RIGHT) --r.Right;
    if (sides & BF_BOTTOM) --r.Bottom;
}

COLORREF Sys(int index) { return GetSysColor(index); }

}  // namespace

// Draws up to two one-pixel rings (outer, then inner) of a 3-D border on the chosen sides, raised
// or sunken, and can fill and return the inside.
bool DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags) {
    if (!dc || !rect) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::DrawEdge);
    call.Rect = *rect;
    call.Flags = edge;
    call.Flags2 = flags;
    TGdiCallScope scope(dc, std::move(call));
    TRect r = *rect;
    UINT sides = flags & BF_RECT;
    // Each ring lists its raised and sunken flag and the top-left and bottom-right colours for
    // each case; outer and inner differ so raised edges read as lit from the top left.
    struct {
        UINT raised, sunken;
        COLORREF raisedTL, raisedBR, sunkenTL, sunkenBR;
    } rings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW),
         Sys(COLOR_BTNHIGHLIGHT)},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW), Sys(COLOR_3DDKSHADOW),
         Sys(COLOR_3DLIGHT)},
    };
    for (int i = 0; i < 2; ++i) {
        // If a ring is asked to be both raised and sunken, raised wins.
        bool raised = (edge & rings[i].raised) != 0;
        bool sunken = (edge & rings[i].sunken) != 0;
        // A ring that is neither is skipped without shrinking, so an inner ring alone lies on the
        // rectangle's outer pixels.
        if (!raised && !sunken) continue;
        COLORREF tl = raised ? rings[i].raisedTL : rings[i].sunkenTL;
        COLORREF br = raised ? rings[i].raisedBR : rings[i].sunkenBR;
        // BF_MONO and BF_FLAT give each ring one colour all round, the outer darker than the
        // inner.
        if (flags & BF_MONO) {
            tl = br = i == 0 ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_WINDOW);
        } else if (flags & BF_FLAT) {
            tl = br = i == 0 ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNFACE);
        }
        EdgeRing(dc, r, sides, tl, br);
        ShrinkSides(r, sides);
    }
    // BF_MIDDLE fills what is left inside the rings.
    if (flags & BF_MIDDLE) FillSolid(dc, r, (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    // With BF_ADJUST rect becomes the inside: EDGE_RAISED on all sides of (0,0,20,20) returns
    // (2,2,18,18).
    if (flags & BF_ADJUST) *rect = r;
    return true;
}

namespace {

// The classic check mark: seven columns, each three pixels high, in a 13 x 13
// box; other sizes scale it.
void CheckMark(HDC dc, const TRect& box, COLORREF color) {
    // tops gives the top row of each column in the 13 x 13 design; each column reaches three rows
    // down.
    static const int tops[7] = {6, 7, 8, 7, 6, 5, 4};
    int side = box.Width();
    // unit scales the 9-pixel mark area inside a 2-pixel border: a 13-pixel box gives 1, a
    // 22-pixel box 2.
    double unit = (side - 4) / 9.0;
    for (int i = 0; i < 7; ++i) {
        // For side 13 and i = 0: x spans 3..4 and y spans 6..9, the first column of the mark.
        int x0 = box.Left + static_cast<int>((2 + (1 + i) * unit) + 0.5);
        int x1 = box.Left + static_cast<int>((2 + (2 + i) * unit) + 0.5);
        int y0 = box.Top + static_cast<int>(2 + (tops[i] - 2) * unit + 0.5);
        int y1 = box.Top + static_cast<int>(2 + (tops[i] + 1) * unit + 0.5);
        // At small sizes rounding may collapse a column; each column keeps at least one pixel.
        if (x1 <= x0) x1 = x0 + 1;
        if (y1 <= y0) y1 = y0 + 1;
        FillSolid(dc, TRect(x0, y0, x1, y1), color);
    }
}

// A filled triangle pointing in the scroll direction, centred in r.
void Arrow(HDC dc, const TRect& r, UINT kind, COLORREF color) {
    // h = max(2, (side - 4) / 3): a 16-pixel square gives h = 4, an arrow 4 rows deep and 7 pixels
    // wide.
    int side = std::min(r.Width(), r.Height());
    int h = std::max(2, (side - 4) / 3);  // rows of the arrow; it is 2h - 1 wide
    // Combo-box arrows are drawn as down arrows through the default case.
    bool vertical = kind == DFCS_SCROLLUP || kind == DFCS_SCROLLDOWN || kind == DFCS_SCROLLCOMBOBOX;
    // The arrow's bounding box is centred; vertical arrows are 2h - 1 wide and h high, horizontal
    // ones the other way round.
    int cx = r.Left + (r.Width() - (vertical ? 2 * h - 1 : h)) / 2;
    int cy = r.Top + (r.Height() - (vertical ? h : 2 * h - 1)) / 2;
    for (int i = 0; i < h; ++i) {
        switch (kind) {
            // Row i of an up arrow is 2i + 1 pixels wide, so the point is at the top; the default
            // case narrows from 2h - 1 downwards, pointing down.
            case DFCS_SCROLLUP: FillSolid(dc, TRect(cx + h - 1 - i, cy + i, cx + h + i, cy + i + 1), color); break;
            case DFCS_SCROLLLEFT: FillSolid(dc, TRect(cx + i, cy + h - 1 - i, cx + i + 1, cy + h + i), color); break;
            case DFCS_SCROLLRIGHT: FillSolid(dc, TRect(cx + h - 1 - i, cy + h - 1 - i, cx + h - i, cy + h + i), color); break;
            default: FillSolid(dc, TRect(cx + i, cy + i, cx + 2 * h - 1 - i, cy + i + 1), color); break;
        }
    }
}

// A one-pixel frame in one colour with the inside filled in another, used for flat and pushed
// controls.
void FlatFrame(HDC dc, const TRect& r, COLORREF frame, COLORREF face) {
    HBRUSH b = CreateSolidBrush(frame);
    FrameRect(dc, &r, b);
    DeleteObject(b);
    TRect inner = r;
    InflateRect(&inner, -1, -1);
    FillSolid(dc, inner, face);
}

}  // namespace

// Draws the classic scroll-bar buttons, push buttons, check boxes and radio buttons; any other
// type fails without recording.
bool DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state) {
    if (!dc || !rect) return false;
    if (type != DFC_BUTTON && type != DFC_SCROLL) return false;
    TGdiCall call = dc->MakeCall(TGdiCallKind::DrawFrameControl);
    call.Rect = *rect;
    call.Flags = type;
    call.Flags2 = state;
    TGdiCallScope scope(dc, std::move(call));
    const TRect r = *rect;
    bool inactive = (state & DFCS_INACTIVE) != 0;
    bool pushed = (state & DFCS_PUSHED) != 0;
    bool flat = (state & DFCS_FLAT) != 0;

    if (type == DFC_SCROLL) {
        // The low byte of state picks the scroll part (up, down, left, right, combo box, size
        // grip).
        UINT kind = state & 0xFF;
        // Pushed scroll buttons are drawn flat, as are DFCS_FLAT ones; others get a raised edge
        // with a filled face.
        if (flat || pushed)
            FlatFrame(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE));
        else {
            TRect e = r;
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        // The size grip gets only the button face; no grip lines are drawn.
        if (kind == DFCS_SCROLLSIZEGRIP) return true;
        TRect a = r;
        // A pushed button's arrow moves one pixel down and right.
        if (pushed) OffsetRect(&a, 1, 1);
        // Disabled arrows are embossed: a highlight copy one pixel down-right, then the shadow
        // copy on top.
        if (inactive) {
            TRect lit = a;
            OffsetRect(&lit, 1, 1);
            Arrow(dc, lit, kind, Sys(COLOR_BTNHIGHLIGHT));
            Arrow(dc, a, kind, Sys(COLOR_BTNSHADOW));
        } else {
            Arrow(dc, a, kind, Sys(COLOR_BTNTEXT));
        }
        return true;
    }

    // The low five bits of state pick the button kind; higher bits are flags such as DFCS_CHECKED.
    UINT kind = state & 0x1F;
    if (kind == DFCS_BUTTONPUSH) {
        TRect e = r;
        if (flat)
            FlatFrame(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE));
        else
            DrawEdge(dc, &e, (pushed || (state & DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        // DFCS_ADJUSTRECT shrinks rect to the face inside the frame: 1 pixel for flat buttons, 2
        // for 3-D ones.
        if (state & DFCS_ADJUSTRECT) InflateRect(rect, flat ? -1 : -2, flat ? -1 : -2);
        return true;
    }

    // Check boxes and radio buttons: a square centred in the rectangle.
    int side = std::min(r.Width(), r.Height());
    // A zero-sized rectangle draws nothing for check boxes and radio buttons.
    if (side <= 0) return true;
    TRect box = Bounds(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2, side, side);
    bool checked = (state & DFCS_CHECKED) != 0;
    // A checked three-state box is drawn mixed: grey face and grey mark.
    bool mixed = checked && (kind & DFCS_BUTTON3STATE);
    // The face is the window colour unless pushed, disabled or mixed, which use the button face.
    COLORREF face = (pushed || inactive || mixed) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
    COLORREF mark = (inactive || mixed) ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT);

    if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        HPEN pen = CreatePen(PS_SOLID, 1, Sys(COLOR_BTNSHADOW));
        HBRUSH brush = CreateSolidBrush(face);
        // The caller's pen and brush are saved and put back below, so drawing leaves the context
        // as it was.
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, box.Left, box.Top, box.Right, box.Bottom);
        if (checked) {
            // The dot is drawn without an outline so it is exactly its ellipse; it is a third of
            // the side in from each edge.
            SelectObject(dc, GetStockObject(NULL_PEN));
            HBRUSH dot = CreateSolidBrush(mark);
            SelectObject(dc, dot);
            int inset = side / 3;
            Ellipse(dc, box.Left + inset, box.Top + inset, box.Right - inset, box.Bottom - inset);
            // The face brush is selected again before the dot brush is deleted, so a selected
            // object is never deleted.
            SelectObject(dc, brush);
            DeleteObject(dot);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        return true;
    }

    // Flat and mono check boxes get a one-pixel frame; others get a sunken 3-D edge with the face
    // filled inside it.
    if (flat || (state & DFCS_MONO)) {
        FlatFrame(dc, box, flat ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWFRAME), face);
    } else {
        TRect e = box;
        DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillSolid(dc, e, face);
    }
    // The check mark scales with the box, not with the edge's inside.
    if (checked) CheckMark(dc, box, mark);
    return true;
}

// ---- Blitting ----

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    if (!dst) return false;
    // Without a source, or with a raster operation that uses none, the call is a PatBlt of the
    // destination rectangle.
    if (!src || rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(dst, x, y, width, height, rop);
    // Any size difference makes it a stretch; equal sizes are recorded as BitBlt.
    bool stretch = width != srcWidth || height != srcHeight;
    TGdiCall call = dst->MakeCall(stretch ? TGdiCallKind::StretchBlt : TGdiCallKind::BitBlt);
    call.Rect = Bounds(x, y, width, height);
    call.SourceRect = Bounds(srcX, srcY, srcWidth, srcHeight);
    call.Flags = rop;
    TGdiCallScope scope(dst, std::move(call));
    TGdiBitmap* bitmap = src->Device()->Bitmap();
    // A source context whose device holds no bitmap (such as a measuring context) cannot be copied
    // from and fails.
    if (!bitmap) return false;
    TRect from = src->ToDevice(Bounds(srcX, srcY, srcWidth, srcHeight));
    TRect to = dst->ToDevice(Bounds(x, y, width, height));
    // For unscaled copies the source is cut to the bitmap and the destination by the same amounts
    // on each side.
    if (!stretch) {
        // Only the part of the source that exists is copied.
        TRect inside;
        IntersectRect(&inside, from, TRect(0, 0, bitmap->Width(), bitmap->Height()));
        // Example: a 10-pixel-wide bitmap with the source at x = -2, 5 wide: the source becomes
        // 0..3 and the destination's left edge moves right by 2.
        to = TRect(to.Left + inside.Left - from.Left, to.Top + inside.Top - from.Top,
                   to.Right + inside.Right - from.Right, to.Bottom + inside.Bottom - from.Bottom);
        from = inside;
    }
    // Nothing to copy is still success.
    if (IsRectEmpty(from) || IsRectEmpty(to)) return true;
    // The device applies rop itself, so the paint's ROP2 is set to plain copy.
    dst->Device()->Image(to, *bitmap, from, rop, CopyPaint(dst));
    return true;
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// ---- Mapping ----

int SetMapMode(HDC dc, int mode) {
    // Only MM_TEXT and the two scaling modes are accepted; others return 0 and change nothing.
    if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)) return 0;
    int old = std::exchange(dc->State().MapMode, mode);
    // Switching to MM_TEXT resets both extents to 1:1, so logical units are pixels again.
    if (mode == MM_TEXT) {
        dc->State().WindowExt = TSize(1, 1);
        dc->State().ViewportExt = TSize(1, 1);
    }
    return old;
}
int GetMapMode(HDC dc) { return dc ? dc->State().MapMode : 0; }

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old) {
    if (!dc) return false;
    if (old) *old = dc->State().WindowOrg;
    dc->State().WindowOrg = TPoint(x, y);
    return true;
}
bool GetWindowOrgEx(HDC dc, TPoint* origin) {
    if (!dc || !origin) return false;
    *origin = dc->State().WindowOrg;
    return true;
}

bool SetWindowExtEx(HDC dc, int cx, int cy, TSize* old) {
    if (!dc) return false;
    if (old) *old = dc->State().WindowExt;
    // Extents only count in the scaling modes.
    if (dc->State().MapMode == MM_TEXT) return true;
    // A zero extent is rejected and leaves the mapping as it was.
    if (cx == 0 || cy == 0) return false;
    dc->State().WindowExt = TSize(cx, cy);
    return true;
}
bool GetWindowExtEx(HDC dc, TSize* extent) {
    if (!dc || !extent) return false;
    *extent = dc->State().WindowExt;
    return true;
}

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old) {
    if (!dc) return false;
    if (old) *old = dc->State().ViewportOrg;
    dc->State().ViewportOrg = TPoint(x, y);
    return true;
}
bool GetViewportOrgEx(HDC dc, TPoint* origin) {
    if (!dc || !origin) return false;
    *origin = dc->State().ViewportOrg;
    return true;
}
// Moves the viewport origin by (dx, dy), reporting the origin before the move.
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old) {
    if (!dc) return false;
    TPoint& org = dc->State().ViewportOrg;
    if (old) *old = org;
    org = TPoint(org.X + dx, org.Y + dy);
    return true;
}

bool SetViewportExtEx(HDC dc, int cx, int cy, TSize* old) {
    if (!dc) return false;
    if (old) *old = dc->State().ViewportExt;
    // As for window extents, MM_TEXT ignores the call and zero extents fail.
    if (dc->State().MapMode == MM_TEXT) return true;
    if (cx == 0 || cy == 0) return false;
    dc->State().ViewportExt = TSize(cx, cy);
    return true;
}
bool GetViewportExtEx(HDC dc, TSize* extent) {
    if (!dc || !extent) return false;
    *extent = dc->State().ViewportExt;
    return true;
}

// Converts the points in place through the context's full mapping; a count of zero or less
// converts nothing.
bool LPtoDP(HDC dc, TPoint* points, int count) {
    if (!dc || !points) return false;
    for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i]);
    return true;
}

bool DPtoLP(HDC dc, TPoint* points, int count) {
    if (!dc || !points) return false;
    for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i]);
    return true;
}

// ---- Regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Corners may be given in any order.
    return new TGdiRegion(TRect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const TRect* rect) {
    return rect ? CreateRectRgn(rect->Left, rect->Top, rect->Right, rect->Bottom) : nullptr;
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    auto* r = new TGdiRegion();
    // Fewer than three points, or no points, give an empty region, not a failure.
    if (points && count >= 3) r->SetPolygon(points, count, fillMode);
    return r;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    // RGN_COPY takes only src1, so src2 may then be null; other modes need both.
    if (!dst || !src1 || (mode != RGN_COPY && !src2)) return RGN_ERROR;
    return dst->Combine(*src1, src2, mode);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) return RGN_ERROR;
    region->Offset(dx, dy);
    // Returns the region's kind after the move (null, simple or complex).
    return region->Kind();
}

int GetRgnBox(HRGN region, TRect* box) {
    if (!region || !box) return RGN_ERROR;
    *box = region->Box();
    return region->Kind();
}

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!region) return false;
    region->SetRect(TRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
    return true;
}

bool PtInRegion(HRGN region, int x, int y) { return region && region->Contains(TPoint(x, y)); }

bool RectInRegion(HRGN region, const TRect* rect) { return region && rect && region->Intersects(*rect); }

bool EqualRgn(HRGN a, HRGN b) { return a && b && a->Equals(*b); }

// ---- Clipping ----

namespace {

// The clip to combine with: the context's own, or the whole device when it has none.
void CurrentClipOrDevice(HDC dc, TGdiRegion& r) {
    // Fills r with the context's clip, or with the whole device when it has none, so combining
    // operations have a region to start from.
    if (dc->Clip()) {
        r.Assign(*dc->Clip());
    } else {
        TSize s = dc->Device()->Size();
        r.SetRect(TRect(0, 0, s.cx, s.cy));
    }
}

int ClipKind(HDC dc) {
    // With no clip at all the visible area is the device rectangle, reported as a simple region.
    const TGdiRegion* clip = dc->EffectiveClip();
    return clip ? clip->Kind() : SIMPLEREGION;
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return RGN_ERROR;
    // A null region removes the clip; the context keeps its own copy.
    dc->SetClip(region);
    return ClipKind(dc);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    if (!dc) return RGN_ERROR;
    // RGN_COPY with a null region clears the clip, as SelectClipRgn does; other modes need a
    // region.
    if (mode == RGN_COPY) return SelectClipRgn(dc, region);
    if (!region) return RGN_ERROR;
    TGdiRegion current;
    CurrentClipOrDevice(dc, current);
    TGdiRegion result;
    // The new clip is the combination of the current clip (or the whole device) with region, which
    // is already in device coordinates.
    if (result.Combine(current, region, mode) == RGN_ERROR) return RGN_ERROR;
    dc->SetClip(&result);
    return ClipKind(dc);
}

int GetClipRgn(HDC dc, HRGN region) {
    if (!dc || !region) return -1;
    // Returns 0 and leaves region untouched when the context has no clip, 1 after copying it.
    if (!dc->Clip()) return 0;
    region->Assign(*dc->Clip());
    return 1;
}

int GetClipBox(HDC dc, TRect* rect) {
    if (!dc || !rect) return RGN_ERROR;
    TRect box = dc->ClipBox();
    *rect = IsRectEmpty(box) ? TRect() : dc->ToLogical(box);
    return IsRectEmpty(box) ? NULLREGION : ClipKind(dc);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    TGdiRegion current;
    CurrentClipOrDevice(dc, current);
    // The rectangle is given in logical coordinates and converted, since clips are kept in device
    // coordinates.
    TGdiRegion rect(dc->ToDevice(TRect(left, top, right, bottom)));
    TGdiRegion result;
    result.Combine(current, &rect, RGN_AND);
    dc->SetClip(&result);
    return ClipKind(dc);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    TGdiRegion current;
    CurrentClipOrDevice(dc, current);
    // Subtracting from the whole device when there was no clip leaves everything but the rectangle
    // visible.
    TGdiRegion rect(dc->ToDevice(TRect(left, top, right, bottom)));
    TGdiRegion result;
    result.Combine(current, &rect, RGN_DIFF);
    dc->SetClip(&result);
    return ClipKind(dc);
}

bool RectVisible(HDC dc, const TRect* rect) {
    if (!dc || !rect) return false;
    TRect d = dc->ToDevice(*rect);
    // With a clip only the clip counts; without one the device's bounds decide.
    if (const TGdiRegion* clip = dc->EffectiveClip()) return clip->Intersects(d);
    TSize s = dc->Device()->Size();
    TRect inside;
    return IntersectRect(&inside, d, TRect(0, 0, s.cx, s.cy));
}

bool PtVisible(HDC dc, int x, int y) {
    if (!dc) return false;
    TPoint d = dc->ToDevice(TPoint(x, y));
    // A point is visible when it lies in the effective clip, or in the device's bounds when there
    // is none.
    if (const TGdiRegion* clip = dc->EffectiveClip()) return clip->Contains(d);
    TSize s = dc->Device()->Size();
    return PtInRect(TRect(0, 0, s.cx, s.cy), d);
}
