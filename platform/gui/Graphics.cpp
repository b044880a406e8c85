/*
 * Implements fonts, pens, brushes, canvases, bitmaps, pictures and image lists over the GDI-style
 * calls of the drawing layer, with pixels kept in Qt images. Font, pen and brush each build a
 * handle lazily from their properties, drop it when a property changes, and report through
 * OnChange. A canvas listens to its three objects and, through RequiredState, selects their
 * handles into its context only when a drawing call needs them, bracketing each drawing with
 * Changing and Changed. A bitmap owns a TGdiBitmap whose QImage holds its pixels, and its canvas
 * is a memory context with that bitmap selected. Pictures own a copy of one graphic, and image
 * lists hold fixed-size alpha cells and notify registered change links.
 */
#include "platform/gui/Graphics.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gui/GdiInternal.h"
#include "platform/gui/QtGraphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"

// Negative colours name system colours: the low byte is passed to GetSysColor as its index, and
// every other value passes through unchanged.
TColor ColorToRGB(TColor Color) {
    if (Color < 0) return static_cast<TColor>(GetSysColor(Color & 0xFF));
    return Color;
}

namespace {

// Masks to 24 bits after resolving system colours, so a high byte never reaches a COLORREF, e.g.
// 0x01FF0000 becomes 0xFF0000.
COLORREF Ref(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF; }

// Any mode not listed, pmCopy included, draws with the plain copy operation.
int PenModeRop2(TPenMode mode) {
    switch (mode) {
        case pmBlack: return R2_BLACK;
        case pmWhite: return R2_WHITE;
        case pmNop: return R2_NOP;
        case pmNot: return R2_NOT;
        case pmNotXor: return R2_NOTXORPEN;
        case pmXor: return R2_XORPEN;
        default: return R2_COPYPEN;
    }
}

// A copy of part of a bitmap with an alpha channel: pixels of the key colour
// become see-through, or take the fill colour when one is given.
HBITMAP KeyedCopy(HBITMAP source, const TRect& part, COLORREF key, const COLORREF* fill) {
    // Converted to ARGB32 so each pixel's alpha can be written directly below.
    QImage img = source->Data().Image.copy(ToQRect(part)).convertToFormat(QImage::Format_ARGB32);
    // qRgb gives an opaque value, so OR-ing 0xFF000000 into each source pixel makes the comparison
    // ignore the source's own alpha.
    QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    QRgb fillRgb = fill ? qRgb(GetRValue(*fill), GetGValue(*fill), GetBValue(*fill)) : 0;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) == keyRgb) line[x] = fill ? fillRgb : 0;
    }
    // The caller owns the returned bitmap and frees it with DeleteObject, as BrushCopy and
    // TBitmap::Draw do.
    auto* out = new TGdiBitmap(img.width(), img.height(), true);
    // Keyed pixels written as 0 stay fully transparent after premultiplying; opaque pixels are
    // unchanged by it.
    out->Data().Image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

// Draws a bitmap with its alpha channel onto a context.
void BlendOnto(HDC dc, const TRect& dest, HBITMAP bitmap, const TRect& part) {
    // A temporary memory context holds the bitmap as the blit source; it is deleted once the
    // stretch is done, so nothing is left selected.
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, bitmap);
    // BLEND_ALPHA stands where a raster code goes, so the source's alpha decides what shows
    // through; part and dest may differ in size and the copy is stretched.
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), mem, part.Left, part.Top, part.Width(),
               part.Height(), BLEND_ALPHA);
    DeleteDC(mem);
}

}  // namespace

// ---- Graphics objects ----

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

TFont::TFont() = default;

// The handle is deleted whether it was built here or taken over through SetHandle.
TFont::~TFont() {
    if (handle_) DeleteObject(handle_);
}

// Both escapement and orientation take orientation_; weight is only FW_BOLD or FW_NORMAL, so the
// description round-trips exactly what the properties can express.
LOGFONT TFont::LogFont() const {
    LOGFONT lf;
    lf.lfHeight = height_;
    lf.lfEscapement = orientation_;
    lf.lfOrientation = orientation_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    // At most LF_FACESIZE-1 characters of the name are copied.
    std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return lf;
}

// Built on first request and kept until a setter, Change or Assign drops it.
HFONT TFont::Handle() {
    if (!handle_) {
        LOGFONT lf = LogFont();
        handle_ = CreateFontIndirect(&lf);
    }
    return handle_;
}

// Takes ownership of Value and reads its description back, so the properties describe the handle
// in use. A weight of 600 or more reads as bold (700 does, 500 doesn't); pitch comes from the low
// two bits. A null Value frees the old handle but keeps the properties, so the next Handle()
// rebuilds from them.
void TFont::SetHandle(HFONT Value) {
    if (Value == handle_) return;
    if (handle_) DeleteObject(handle_);
    handle_ = Value;
    // While adopted_ holds, every setter rebuilds even when its value is unchanged, so the
    // taken-over handle is replaced by one built from the properties.
    adopted_ = Value != nullptr;
    if (Value) {
        const LOGFONT& lf = Value->LogFont();
        // One byte longer than the field and zero-filled, so a face name that fills all
        // LF_FACESIZE bytes still ends with a terminator.
        char face[LF_FACESIZE + 1] = {};
        std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
        name_ = face;
        height_ = lf.lfHeight;
        TFontStyles s;
        if (lf.lfWeight >= 600) s.Include(fsBold);
        if (lf.lfItalic) s.Include(fsItalic);
        if (lf.lfUnderline) s.Include(fsUnderline);
        if (lf.lfStrikeOut) s.Include(fsStrikeOut);
        style_ = s;
        charset_ = lf.lfCharSet;
        int pitch = lf.lfPitchAndFamily & 0x3;
        pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
    }
    Changed();
}

// Clears adopted_ too, so the next Handle() builds a fresh font from the properties; the canvas
// hears of it through Changed and unselects the old handle.
void TFont::Change() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
    adopted_ = false;
    Changed();
}

// A setter rebuilds the handle when the value differs, and always after a
// handle was taken over (so that setting the height gives the plain font back).
void TFont::SetName(const AnsiString& Value) {
    // A font always has a face: an empty name (as an unwritten name reads) keeps the one it has.
    if (Value.empty() || (Value == name_ && !adopted_)) return;
    name_ = Value;
    Change();
}

void TFont::SetHeight(int Value) {
    if (Value == height_ && !adopted_) return;
    height_ = Value;
    Change();
}

// Heights are negative for character height, so height -16 at 96 pixels per inch gives
// -MulDiv(-16, 72, 96) = 12 points.
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

// The inverse: size 12 at 96 pixels per inch gives height -MulDiv(12, 96, 72) = -16.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, pixelsPerInch_, 72)); }

// Colour is not part of the font handle, so only listeners are told; the canvas then reapplies it
// with SetTextColor on its next selection.
void TFont::SetColor(TColor Value) {
    if (Value == color_) return;
    color_ = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == style_ && !adopted_) return;
    style_ = Value;
    Change();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value == charset_ && !adopted_) return;
    charset_ = Value;
    Change();
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == pitch_ && !adopted_) return;
    pitch_ = Value;
    Change();
}

void TFont::SetOrientation(int Value) {
    if (Value == orientation_ && !adopted_) return;
    orientation_ = Value;
    Change();
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) return;
        // A handle made for the same description serves again: a grid gives
        // each cell its column's font, mostly the one the canvas already has.
        const LOGFONT source = f->LogFont();
        const bool sameHandle = handle_ && !adopted_ && !f->adopted_ &&
                                std::memcmp(&handle_->LogFont(), &source, sizeof source) == 0;
        name_ = f->name_;
        height_ = f->height_;
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        orientation_ = f->orientation_;
        // Copied as well, so Size reads the same on both fonts.
        pixelsPerInch_ = f->pixelsPerInch_;
        if (!sameHandle) {
            if (handle_) DeleteObject(handle_);
            handle_ = nullptr;
        }
        // When the source was adopted, sameHandle was false and the handle was freed above, so the
        // copy below is the only handle this font holds; adopted_ stays true so any later setter
        // rebuilds it from properties.
        adopted_ = f->adopted_;
        // A taken-over handle (a turned font) travels as a handle of our own.
        if (f->adopted_ && f->handle_) handle_ = CreateFontIndirect(&f->handle_->LogFont());
        // Assign always notifies, even when the handle was kept.
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

TPen::~TPen() {
    if (handle_) DeleteObject(handle_);
}

// styles is indexed by style_, so its entries follow the order of TPenStyle.
HPEN TPen::Handle() {
    if (!handle_) {
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(styles[style_], width_, Ref(color_));
    }
    return handle_;
}

void TPen::Change() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
    Changed();
}

void TPen::SetColor(TColor Value) {
    if (Value == color_) return;
    color_ = Value;
    Change();
}

void TPen::SetWidth(int Value) {
    // Negative widths are ignored and leave the pen as it was.
    if (Value == width_ || Value < 0) return;
    width_ = Value;
    Change();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == style_) return;
    style_ = Value;
    Change();
}

// Mode is not part of the pen handle, so the handle is kept; the canvas applies it with SetROP2
// when it reselects the pen.
void TPen::SetMode(TPenMode Value) {
    if (Value == mode_) return;
    mode_ = Value;
    Changed();
}

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        // Always rebuilds the handle, even when every copied value equals the current one.
        Change();
        return;
    }
    TGraphicsObject::Assign(Source);
}

TBrush::~TBrush() {
    if (handle_) DeleteObject(handle_);
}

HBRUSH TBrush::Handle() {
    if (!handle_) {
        LOGBRUSH lb;
        // Every style other than bsClear builds a solid brush.
        lb.lbStyle = style_ == bsClear ? BS_NULL : BS_SOLID;
        lb.lbColor = Ref(color_);
        handle_ = CreateBrushIndirect(&lb);
    }
    return handle_;
}

void TBrush::Change() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
    Changed();
}

void TBrush::SetColor(TColor Value) {
    // Returns early only for a solid brush of the same colour, so giving a clear brush its own
    // colour still turns it solid.
    if (Value == color_ && style_ == bsSolid) return;
    color_ = Value;
    // Giving a clear brush a colour makes it solid again.
    if (style_ == bsClear) style_ = bsSolid;
    Change();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == style_) return;
    style_ = Value;
    Change();
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this) return;
        color_ = b->color_;
        style_ = b->style_;
        Change();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---- Canvas ----

TCanvas::TCanvas() : font_(new TFont), pen_(new TPen), brush_(new TBrush) {
    // The canvas owns all three objects and subscribes to them, so any change unselects the stale
    // handle from the context.
    font_->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
    pen_->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
    brush_->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
    // Deselects the objects from the context before they are deleted below, so the context never
    // refers to a freed handle.
    SetHandle(nullptr);
    delete font_;
    delete pen_;
    delete brush_;
}

void TCanvas::FontChanged(TObject*) {
    // By the time this runs the font has already deleted its old handle, so the stock font is
    // selected in its place; the next RequiredState selects the new handle.
    if (state_ & csFontValid) {
        state_ &= ~csFontValid;
        if (handle_) SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    }
}

void TCanvas::PenChanged(TObject*) {
    if (state_ & csPenValid) {
        state_ &= ~csPenValid;
        if (handle_) SelectObject(handle_, GetStockObject(BLACK_PEN));
    }
}

void TCanvas::BrushChanged(TObject*) {
    if (state_ & csBrushValid) {
        state_ &= ~csBrushValid;
        if (handle_) SelectObject(handle_, GetStockObject(WHITE_BRUSH));
    }
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

// The base canvas has no way to make a context, so RequiredState throws when none was given; a
// derived canvas overrides this and calls SetHandle.
void TCanvas::CreateHandle() {}

void TCanvas::DeselectHandles() {
    // Acts only when something is selected: all three stock objects go in and the validity bits
    // are cleared, while csHandleValid stays.
    if (handle_ && (state_ & (csFontValid | csPenValid | csBrushValid))) {
        SelectObject(handle_, GetStockObject(BLACK_PEN));
        SelectObject(handle_, GetStockObject(WHITE_BRUSH));
        SelectObject(handle_, GetStockObject(SYSTEM_FONT));
        state_ &= ~(csFontValid | csPenValid | csBrushValid);
    }
}

// Does only the work not yet done: with state_ holding handle and pen, a request for handle, pen
// and brush leaves needed as just the brush bit. The context comes first because every selection
// needs it.
void TCanvas::RequiredState(int State) {
    int needed = State & ~state_;
    if (!needed) return;
    // CreateHandle calls SetHandle, which resets state_ to csHandleValid; the OR at the end then
    // adds the other bits.
    if (needed & csHandleValid) {
        CreateHandle();
        if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
    }
    if (needed & csFontValid) {
        SelectObject(handle_, font_->Handle());
        // Text colour travels with the font bit, so changing only the font colour is enough to get
        // it reapplied.
        SetTextColor(handle_, Ref(font_->Color()));
    }
    if (needed & csPenValid) {
        SelectObject(handle_, pen_->Handle());
        SetROP2(handle_, PenModeRop2(pen_->Mode()));
    }
    if (needed & csBrushValid) {
        SelectObject(handle_, brush_->Handle());
        if (brush_->Style() == bsSolid) {
            SetBkColor(handle_, Ref(brush_->Color()));
            SetBkMode(handle_, OPAQUE);
        } else {
            // A clear brush leaves the background transparent and sets its colour to the
            // complement of the brush colour, e.g. 0xFF0000 gives 0x00FFFF.
            SetBkColor(handle_, ~Ref(brush_->Color()) & 0xFFFFFF);
            SetBkMode(handle_, TRANSPARENT);
        }
    }
    state_ |= needed;
}

// Handing out the context selects the canvas's font, pen and brush into it,
// so GDI calls made on the handle draw with what the canvas was given.
HDC TCanvas::Handle() {
    RequiredState(csHandleValid | csFontValid | csPenValid | csBrushValid);
    return handle_;
}

// The old context is cleared first, so it keeps none of this canvas's objects; the new one starts
// with nothing selected, and null leaves no state at all.
void TCanvas::SetHandle(HDC Value) {
    if (handle_ == Value) return;
    DeselectHandles();
    handle_ = Value;
    state_ = Value ? csHandleValid : 0;
}

// Unselects everything so the next drawing call selects the current font, pen and brush afresh.
void TCanvas::Refresh() { DeselectHandles(); }

TRect TCanvas::ClipRect() {
    RequiredState(csHandleValid);
    TRect r;
    GetClipBox(handle_, &r);
    return r;
}

TPoint TCanvas::PenPos() {
    RequiredState(csHandleValid);
    TPoint p;
    // MoveToEx reports the previous position; moving back to it at once leaves the current
    // position as it was.
    MoveToEx(handle_, 0, 0, &p);
    MoveToEx(handle_, p.X, p.Y, nullptr);
    return p;
}

TColor TCanvas::Pixels(int X, int Y) {
    RequiredState(csHandleValid);
    COLORREF c = ::GetPixel(handle_, X, Y);
    // A failed read comes back as -1 rather than as the invalid colour value.
    return c == CLR_INVALID ? -1 : static_cast<TColor>(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
    Changing();
    RequiredState(csHandleValid | csPenValid);
    ::SetPixel(handle_, X, Y, Ref(Value));
    Changed();
}

// Like every drawing call here, it announces Changing before drawing and Changed after, with
// RequiredState between them selecting what the call draws with.
void TCanvas::FillRect(const TRect& Rect) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::FillRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::FrameRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Ellipse(handle_, X1, Y1, X2, Y2);
    Changed();
}

// Moving draws nothing, so no change is announced.
void TCanvas::MoveTo(int X, int Y) {
    RequiredState(csHandleValid);
    MoveToEx(handle_, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(handle_, X, Y);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polygon(handle_, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polyline(handle_, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::PolyPolyline(const std::vector<TPoint>& Points, const std::vector<int>& Counts) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    // Counts are widened to DWORD, and the figures are drawn only when their sum fits in Points:
    // counts {2, 3} need five points, so four points draw nothing, though Changed still fires.
    std::vector<DWORD> counts(Counts.begin(), Counts.end());
    size_t total = 0;
    for (DWORD c : counts) total += c;
    if (total <= Points.size())
        ::PolyPolyline(handle_, Points.data(), counts.data(), static_cast<DWORD>(counts.size()));
    Changed();
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    RequiredState(csHandleValid | csFontValid);
    TSize s;
    // Measured with the canvas's font, which RequiredState has just selected.
    GetTextExtentPoint32(handle_, Text.data(), static_cast<int>(Text.size()), &s);
    return s;
}

int TCanvas::TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }

int TCanvas::TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    ExtTextOut(handle_, X, Y, textFlags_, nullptr, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    // Leaves the pen at the end of the text, measured with the same font, so a following TextOut
    // continues on the line.
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // Output is clipped to Rect, and Rect is also filled with the background unless the brush is
    // clear.
    UINT options = ETO_CLIPPED | textFlags_;
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOut(handle_, X, Y, options, &Rect, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::DrawFocusRect(handle_, &Rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // Handle() on the source canvas selects its objects too, so it can draw if it has no context
    // yet; differing rectangle sizes stretch the copy.
    HDC src = Canvas->Handle();
    StretchBlt(handle_, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, Source.Left, Source.Top,
               Source.Width(), Source.Height(), copyMode_);
    Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->Empty()) return;
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    // The colour gives way to the brush, or to what is below when the brush is clear.
    COLORREF brush = Ref(brush_->Color());
    TRect part;
    // Source is clipped to the bitmap first, and each edge of Dest moves by what clipping took
    // from that edge: Source (-2,0,10,10) on an 8x8 bitmap gives part (0,0,8,8), and Dest
    // (0,0,12,10) becomes (2,0,10,8).
    IntersectRect(&part, Source, TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
    if (!IsRectEmpty(part)) {
        HBITMAP keyed = KeyedCopy(Bitmap->Handle(), part, Ref(Color), brush_->Style() == bsClear ? nullptr : &brush);
        TRect dest(Dest.Left + part.Left - Source.Left, Dest.Top + part.Top - Source.Top,
                   Dest.Right + part.Right - Source.Right, Dest.Bottom + part.Bottom - Source.Bottom);
        BlendOnto(handle_, dest, keyed, TRect(0, 0, part.Width(), part.Height()));
        DeleteObject(keyed);
    }
    Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    // A null or empty graphic returns before Changing, so listeners hear nothing.
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState(csHandleValid);
    // Drawn at the graphic's own size with its top-left at (X, Y).
    Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState(csHandleValid);
    Graphic->Draw(this, Rect);
    Changed();
}

// ---- Graphics ----

void TGraphic::SetTransparent(bool Value) {
    if (Value == transparent_) return;
    transparent_ = Value;
    Changed(this);
}

// Every change marks the graphic modified before OnChange runs.
void TGraphic::Changed(TObject*) {
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& FileName) {
    // The stream reads with writes by others denied and closes when this returns, whether or not
    // loading throws.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::LoadFromStream(TStream*) {
    // The base class reads nothing; ClassName names the concrete class in the message.
    throw EInvalidGraphicOperation(AnsiString("Cannot read a ") + ClassName() + " from a stream");
}

// A bitmap's canvas: a memory context with the bitmap selected.
class TBitmapCanvas final : public TCanvas {
public:
    // The bitmap owns this canvas; the pointer back is not owned.
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }
    const char* ClassName() const override { return "TBitmapCanvas"; }

    void FreeContext() {
        // Handle() also selects the canvas's objects; SetHandle(nullptr) then unselects them, so
        // the context holds none of them when it is deleted.
        if (HDC dc = HandleAllocated() ? Handle() : nullptr) {
            SetHandle(nullptr);
            DeleteDC(dc);
        }
    }

protected:
    void CreateHandle() override {
        HDC dc = CreateCompatibleDC(nullptr);
        // Selects whatever handle the bitmap holds now; NewImage reselects when the bitmap later
        // replaces it.
        SelectObject(dc, bitmap_->Handle());
        SetHandle(dc);
    }

private:
    TBitmap* bitmap_;
};

// Starts with a 0x0 bitmap, so handle_ is never null and Empty, Width and Height need no null
// checks.
TBitmap::TBitmap() : handle_(new TGdiBitmap(0, 0)) {}

TBitmap::~TBitmap() {
    // The canvas goes first, deleting its context, before the bitmap it had selected is released.
    delete canvas_;
    handle_->Release();
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = new TBitmapCanvas(this);
    return canvas_;
}

HBITMAP TBitmap::Handle() { return handle_; }

void TBitmap::SetHandle(HBITMAP Value) {
    // A null or identical value is ignored; otherwise the bitmap takes ownership of Value and
    // releases it when replaced.
    if (!Value || Value == handle_) return;
    NewImage(Value);
}

void TBitmap::NewImage(HBITMAP bitmap) {
    HBITMAP old = handle_;
    handle_ = bitmap;
    // An existing context gets the new bitmap selected before the old one is released, so the
    // canvas never draws into freed pixels.
    if (canvas_ && canvas_->HandleAllocated()) SelectObject(canvas_->Handle(), bitmap);
    old->Release();
    Changed(this);
}

bool TBitmap::Empty() const { return handle_->Width() == 0 || handle_->Height() == 0; }
int TBitmap::Width() const { return handle_->Width(); }
int TBitmap::Height() const { return handle_->Height(); }
void TBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int Value) { SetSize(Width(), Value); }

void TBitmap::SetSize(int AWidth, int AHeight) {
    // Negative sizes clamp to zero, and an unchanged size makes no new bitmap.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth == Width() && AHeight == Height()) return;
    auto* next = new TGdiBitmap(AWidth, AHeight);
    if (!Empty() && AWidth > 0 && AHeight > 0) {
        QPainter p(&next->Data().Image);
        // Source composition copies the old pixels alpha included rather than blending them;
        // growing keeps them at the top-left, and shrinking crops from the right and bottom.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, handle_->Data().Image);
    }
    NewImage(next);
}

TColor TBitmap::TransparentColor() {
    // A fixed colour wins unless it is clDefault; otherwise the bottom-left pixel is the key, e.g.
    // pixel (0, 9) of a 10x10 bitmap.
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    return static_cast<TColor>(FromQRgb(handle_->Data().Image.pixel(0, Height() - 1)));
}

void TBitmap::SetTransparentColor(TColor Value) {
    transparentColor_ = Value;
    // Setting clDefault switches back to automatic mode.
    transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == transparentMode_) return;
    transparentMode_ = Value;
    if (Value == tmAuto) transparentColor_ = clDefault;
    Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        // Null empties the bitmap rather than failing.
        SetSize(0, 0);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        auto* copy = new TGdiBitmap(0, 0);
        // QImage::copy() makes a deep copy, so the two bitmaps never share pixels.
        copy->Data().Image = b->handle_->Data().Image.copy();
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        SetTransparent(b->Transparent());
        NewImage(copy);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    HBITMAP b = LoadBitmap(Instance, ResName.c_str());
    // A missing resource throws and leaves the current image in place.
    if (!b) throw EResNotFound("Resource " + ResName + " not found");
    NewImage(b);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (Empty()) return;
    HDC dc = ACanvas->Handle();
    TRect whole(0, 0, Width(), Height());
    // Transparent bitmaps are drawn through a keyed alpha copy of the whole image stretched onto
    // Rect; the copy is freed at once.
    if (Transparent()) {
        HBITMAP keyed = KeyedCopy(handle_, whole, Ref(TransparentColor()), nullptr);
        BlendOnto(dc, Rect, keyed, whole);
        DeleteObject(keyed);
        return;
    }
    // Opaque drawing blits from the bitmap's own canvas context, making it if needed, with the
    // destination canvas's copy mode.
    StretchBlt(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Canvas()->Handle(), 0, 0, Width(), Height(),
               ACanvas->CopyMode());
}

// ---- Picture ----

TPicture::TPicture() = default;

TPicture::~TPicture() { delete graphic_; }

void TPicture::GraphicChanged(TObject*) {
    if (OnChange) OnChange(this);
}

// The picture owns graphic from here on: the previous one is deleted, the new one reports through
// GraphicChanged, and listeners hear of it at once.
void TPicture::Take(TGraphic* graphic) {
    delete graphic_;
    graphic_ = graphic;
    if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
    GraphicChanged(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == graphic_) return;
    TGraphic* copy = nullptr;
    // The picture keeps its own copy: a JPEG stays a JPEG, any other graphic is copied into a
    // TBitmap through Assign, and null clears the picture.
    if (dynamic_cast<TJPEGImage*>(Value))
        copy = new TJPEGImage;
    else if (Value)
        copy = new TBitmap;
    if (copy) copy->Assign(Value);
    Take(copy);
}

TBitmap* TPicture::Bitmap() {
    // When the picture holds no bitmap, its graphic, whatever it was, is replaced by a new empty
    // bitmap.
    if (auto* b = dynamic_cast<TBitmap*>(graphic_)) return b;
    auto* b = new TBitmap;
    Take(b);
    return b;
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
    size_t dot = FileName.find_last_of('.');
    // The extension is compared in lower case, so ".JPG" is accepted; a name without a dot gives
    // an empty extension and throws.
    AnsiString ext = dot == AnsiString::npos ? AnsiString() : LowerCase(FileName.substr(dot));
    if (ext != ".jpg" && ext != ".jpeg") throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    // Loaded into a unique_ptr first, so a failing load throws before the current graphic is
    // replaced.
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromFile(FileName);
    Take(jpeg.release());
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->graphic_);
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

// ---- Image lists ----

TChangeLink::~TChangeLink() {
    // A link still registered removes itself, so the list never calls a destroyed link.
    if (Sender) Sender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (Sender && OnChange) OnChange(Sender);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList* TCustomImageList::CreateSize(int AWidth, int AHeight) {
    // Made without an owner; the sizes are stored as given, with none of the checks of SetWidth
    // and SetHeight.
    auto* list = new TCustomImageList(nullptr);
    list->width_ = AWidth;
    list->height_ = AHeight;
    return list;
}

TCustomImageList::~TCustomImageList() {
    for (HBITMAP b : images_) b->Release();
    // Links are detached rather than notified, so their destructors do not call back into a freed
    // list.
    for (TChangeLink* link : links_) link->Sender = nullptr;
}

void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* list = dynamic_cast<TCustomImageList*>(Source)) {
        if (list == this) return;
        // Cells are deep-copied, so the two lists never share pixels.
        for (HBITMAP b : images_) b->Release();
        images_.clear();
        width_ = list->width_;
        height_ = list->height_;
        bkColor_ = list->bkColor_;
        for (HBITMAP b : list->images_) {
            auto* copy = new TGdiBitmap(0, 0, true);
            copy->Data().Image = b->Data().Image.copy();
            images_.push_back(copy);
        }
        Change();
        return;
    }
    TComponent::Assign(Source);
}

void TCustomImageList::SetWidth(int Value) {
    // Zero, negative or unchanged sizes are ignored; a new size clears every cell, since cells are
    // stored at the old size.
    if (Value == width_ || Value <= 0) return;
    width_ = Value;
    Clear();
}

void TCustomImageList::SetHeight(int Value) {
    if (Value == height_ || Value <= 0) return;
    height_ = Value;
    Clear();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (Value == bkColor_) return;
    bkColor_ = Value;
    Change();
}

void TCustomImageList::Change() {
    // Iterates over a copy, so a handler that registers or unregisters a link leaves the loop
    // valid.
    for (TChangeLink* link : std::vector<TChangeLink*>(links_)) link->Change();
    if (OnChange) OnChange(this);
}

void TCustomImageList::Store(HBITMAP image, int at) {
    images_.insert(images_.begin() + at, image);
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    // The width_ check comes before the division below, so a list with no width returns -1 instead
    // of dividing by zero; an image narrower than one cell also returns -1.
    if (!Image || Image->Width() < width_ || width_ <= 0) return -1;
    // The image is cut into whole cells from the left: 40 pixels at width 16 gives two cells, and
    // columns 32 to 39 are dropped.
    int n = Image->Width() / width_;
    int first = Count();
    const QImage& src = Image->Handle()->Data().Image;
    const QImage* mask = Mask && !Mask->Empty() ? &Mask->Handle()->Data().Image : nullptr;
    for (int i = 0; i < n; ++i) {
        QImage cell(width_, height_, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        for (int y = 0; y < height_ && y < src.height(); ++y)
            for (int x = 0; x < width_; ++x) {
                int sx = i * width_ + x;
                // A mask pixel that isn't black leaves that cell pixel transparent; every other
                // pixel is made fully opaque. Rows past the image's height stay transparent.
                bool clear = mask && sx < mask->width() && y < mask->height() && (mask->pixel(sx, y) & 0xFFFFFF) != 0;
                if (!clear) cell.setPixel(x, y, src.pixel(sx, y) | 0xFF000000u);
            }
        auto* b = new TGdiBitmap(0, 0, true);
        b->Data().Image = cell.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Store(b, first + i);
    }
    Change();
    // Returns the index of the first cell added.
    return first;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    // clDefault takes the image's own transparent colour as the key.
    TColor key = MaskColor == clDefault ? Image->TransparentColor() : MaskColor;
    TBitmap mask;
    mask.SetSize(Image->Width(), Image->Height());
    QImage& m = mask.Handle()->Data().Image;
    const QImage& src = Image->Handle()->Data().Image;
    QRgb keyRgb = 0xFF000000u | qRgb(GetRValue(Ref(key)), GetGValue(Ref(key)), GetBValue(Ref(key)));
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            m.setPixel(x, y, (src.pixel(x, y) | 0xFF000000u) == keyRgb ? 0xFFFFFFFFu : 0xFF000000u);
    return Add(Image, &mask);
}

void TCustomImageList::Delete(int Index) {
    // An index out of range throws rather than being ignored.
    if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid image list index");
    images_[Index]->Release();
    images_.erase(images_.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    for (HBITMAP b : images_) b->Release();
    images_.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= Count()) return;
    HDC dc = Canvas->Handle();
    TRect dest = Bounds(X, Y, width_, height_);
    TRect whole(0, 0, width_, height_);
    // The cell area is filled with the background colour first unless it is clNone.
    if (bkColor_ != clNone) {
        HBRUSH b = CreateSolidBrush(Ref(bkColor_));
        ::FillRect(dc, &dest, b);
        DeleteObject(b);
    }
    if (Enabled) {
        BlendOnto(dc, dest, images_[Index], whole);
        return;
    }
    // Disabled: the dark parts of the image, embossed.
    const QImage& src = images_[Index]->Data().Image;
    // Picks the pixels that are mostly opaque (alpha above 127) and dark (grey below 192) and
    // paints them in one colour, transparent elsewhere.
    auto shape = [&](COLORREF color) {
        QImage img(width_, height_, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QRgb rgb = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                QRgb p = src.pixel(x, y);
                if (qAlpha(p) > 127 && qGray(p) < 192) img.setPixel(x, y, rgb);
            }
        auto* b = new TGdiBitmap(0, 0, true);
        b->Data().Image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return b;
    };
    HBITMAP light = shape(GetSysColor(COLOR_BTNHIGHLIGHT));
    HBITMAP dark = shape(GetSysColor(COLOR_BTNSHADOW));
    // The highlight copy goes one pixel right and down first, then the shadow copy over it at the
    // cell's position, giving the embossed look.
    BlendOnto(dc, Bounds(X + 1, Y + 1, width_, height_), light, whole);
    BlendOnto(dc, dest, dark, whole);
    DeleteObject(light);
    DeleteObject(dark);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (!Image || Index < 0 || Index >= Count()) return false;
    Image->SetSize(width_, height_);
    TRect whole(0, 0, width_, height_);
    // With no background colour the cell is laid over white.
    HBRUSH b = CreateSolidBrush(bkColor_ == clNone ? RGB(255, 255, 255) : Ref(bkColor_));
    ::FillRect(Image->Canvas()->Handle(), &whole, b);
    DeleteObject(b);
    BlendOnto(Image->Canvas()->Handle(), whole, images_[Index], whole);
    return true;
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value) return;
    // A link is stored once however often it registers, but its Sender is set each time.
    if (std::find(links_.begin(), links_.end(), Value) == links_.end()) links_.push_back(Value);
    Value->Sender = this;
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto it = std::find(links_.begin(), links_.end(), Value);
    if (it == links_.end()) return;
    links_.erase(it);
    Value->Sender = nullptr;
}

// ---- Qt bridges ----

QColor ToQColor(TColor Color) {
    // System colours are resolved first, so the Qt colour is always a concrete RGB.
    COLORREF c = Ref(Color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Goes through the process-wide font cache, so the Qt font matches what drawing with this font
// uses.
QFont ToQFont(TFont* Font) { return FontFace(Font->LogFont()).Font; }

// Returns a deep copy; a null bitmap gives a null image.
QImage ToQImage(HBITMAP Bitmap) { return Bitmap ? Bitmap->Data().Image.copy() : QImage(); }

QImage ToQImage(TBitmap* Bitmap) { return ToQImage(Bitmap->Handle()); }

void AssignQImage(TBitmap* Bitmap, const QImage& Image) {
    auto* b = new TGdiBitmap(0, 0);
    // Converted to RGB32, so any alpha in Image is not kept; the bitmap takes ownership of the new
    // handle.
    b->Data().Image = Image.convertToFormat(QImage::Format_RGB32);
    Bitmap->SetHandle(b);
}

// ---- Published properties ----

TESK_PUBLISHED(TGraphicsObject) {}

TESK_PUBLISHED(TFont) {
    // A stored font always says its character set and style, default or not.
    Property("Charset", TypeInfoTFontCharset(), &T::Charset, &T::SetCharset).NoDefault();
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).NoDefault();
    Property("Height", &T::Height, &T::SetHeight).NoDefault();
    // Name has no default clause, unlike the other font properties.
    Property("Name", &T::Name, &T::SetName);
    Property("Orientation", &T::Orientation, &T::SetOrientation).Default(0);
    Property("Pitch", &T::Pitch, &T::SetPitch).Default(fpDefault);
    // Not stored, since Height already carries the same value.
    Property("Size", &T::Size, &T::SetSize).Stored(false);
    Property("Style", &T::Style, &T::SetStyle).NoDefault();
}

TESK_PUBLISHED(TPen) {
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Default(clBlack);
    Property("Mode", &T::Mode, &T::SetMode).Default(pmCopy);
    Property("Style", &T::Style, &T::SetStyle).Default(psSolid);
    Property("Width", &T::Width, &T::SetWidth).Default(1);
}

TESK_PUBLISHED(TBrush) {
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Default(clWhite);
    Property("Style", &T::Style, &T::SetStyle).Default(bsSolid);
}

TESK_PUBLISHED(TGraphic) {}
TESK_PUBLISHED(TBitmap) {}
TESK_PUBLISHED(TJPEGImage) {}
TESK_PUBLISHED(TPicture) {}

TESK_PUBLISHED(TCustomImageList) {
    Property("BkColor", TypeInfoTColor(), &T::BkColor, &T::SetBkColor).Default(clNone);
    Property("Height", &T::Height, &T::SetHeight).Default(16);
    Property("Width", &T::Width, &T::SetWidth).Default(16);
    Property("OnChange", &T::OnChange, &T::OnChange);
}

TESK_PUBLISHED(TImageList) {}
