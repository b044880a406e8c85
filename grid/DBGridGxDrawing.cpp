/*
 * Draws grid cell content with GDI calls: horizontal text shortened with "..." to fit its cell,
 * vertical text in a font rotated 90 degrees, images clipped to their cell, and lightened colours.
 * When the canvas brush colour is one the device can only approximate, text is drawn on a shared
 * off-screen bitmap and then copied into the cell. TDrawBitmapUse reference-counts that bitmap
 * through AcquireGridDrawBitmap and ReleaseGridDrawBitmap, so it exists only while some drawing
 * holds it. The indicator and sort-marker image lists and the sort-marker font are built from
 * resources on first request and kept in a function-local static; the rest are small grid helpers.
 */
#include "grid/DBGridGxDrawing.h"

#include <cstring>
#include <memory>

#include "grid/GxLibVCL.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// True when GetNearestColor returns the brush colour unchanged, meaning the device shows it solid;
// otherwise the callers draw through the shared bitmap.
bool IsPureColor(TCanvas* ACanvas) {
    COLORREF rgb = static_cast<COLORREF>(ColorToRGB(ACanvas->Brush()->Color()));
    return rgb == GetNearestColor(CanvasDC(ACanvas), rgb);
}

// ---- The shared drawing bitmap ----

struct TDrawBitmap {
    // Created when the user count goes from 0 to 1 and freed when it returns to 0; it can only
    // grow in size between those points.
    std::unique_ptr<TBitmap> Bitmap;
    // Number of AcquireGridDrawBitmap calls not yet matched by ReleaseGridDrawBitmap; nested uses
    // share one bitmap.
    int Users = 0;
};

TDrawBitmap& DrawBitmap() {
    static TDrawBitmap shared;
    return shared;
}

// Holds the shared bitmap for one drawing and locks its canvas meanwhile.
class TDrawBitmapUse {
public:
    // Grows the bitmap to at least Width by Height but never shrinks it, so a larger earlier cell
    // leaves it larger; callers copy only their own top-left area.
    TDrawBitmapUse(int Width, int Height) {
        AcquireGridDrawBitmap();
        bitmap_ = DrawBitmap().Bitmap.get();
        if (bitmap_->Width() < Width) bitmap_->SetWidth(Width);
        if (bitmap_->Height() < Height) bitmap_->SetHeight(Height);
        bitmap_->Canvas()->Lock();
    }
    // Unlocks before releasing, because the release may free the bitmap whose canvas was locked.
    ~TDrawBitmapUse() {
        bitmap_->Canvas()->Unlock();
        ReleaseGridDrawBitmap();
    }
    TDrawBitmapUse(const TDrawBitmapUse&) = delete;
    TDrawBitmapUse& operator=(const TDrawBitmapUse&) = delete;
    TCanvas* Canvas() const { return bitmap_->Canvas(); }

private:
    TBitmap* bitmap_;
};

// The wrapped or single-line text of WriteCellText through DrawTextEx.
void DrawMultiLineText(TCanvas* ACanvas, const TRect& B, int DX, int DY, const AnsiString& Text, TAlignment Alignment,
                       TTextLayout Layout, bool MultiLine, int LeftMarg, int RightMarg, bool RightToLeft) {
    // kAlignFlagsGx is indexed by the TAlignment value, so Alignment must be a valid enumerator.
    UINT flags = kAlignFlagsGx[Alignment];
    if (MultiLine) flags |= DT_WORDBREAK;
    // A line wider than the cell ends in "..." rather than being cut unmarked.
    flags |= DT_END_ELLIPSIS;
    if (RightToLeft) flags |= DT_RTLREADING;
    DRAWTEXTPARAMS params;
    params.cbSize = 20;
    params.iLeftMargin = LeftMarg;
    params.iRightMargin = RightMarg;
    HDC dc = CanvasDC(ACanvas);
    TRect r = B;
    InflateRect(&r, -DX, -DY);
    int textHeight = 0;
    // DT_CALCRECT only measures; the height is needed only to move the text down for centre or
    // bottom layout, so top layout skips it.
    if (Layout != tlTop) textHeight = DrawTextExGx(dc, Text, -1, r, flags | DT_CALCRECT, params);
    // The rect is rebuilt because the measuring call wrote the text's size into r.
    r = B;
    InflateRect(&r, -DX, -DY);
    // Example: a 20-pixel inner rect and 12-pixel text give Top += 10 - 6, so 4 pixels above and
    // below.
    if (Layout == tlCenter)
        r.Top += r.Height() / 2 - textHeight / 2;
    else if (Layout == tlBottom)
        r.Top = r.Bottom - textHeight;
    // With a horizontal inset, the rect is one pixel taller than the inset area so the last line
    // is not cut by the inflated bottom.
    if (DX > 0) r.Bottom += 1;
    DrawTextExGx(dc, Text, -1, r, flags, params);
}

}  // namespace

HDC CanvasDC(TCanvas* ACanvas) { return ACanvas->Handle(); }

// ---------------------------------------------------------------------------
// Cell text

void WriteCellText(TCanvas* ACanvas, TRect ARect, bool FillRect, int DX, int DY, AnsiString Text,
                   TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis, int LeftMarg,
                   int RightMarg, bool RightToLeft) {
    if (IsPureColor(ACanvas)) {
        TBrushStyle oldStyle = ACanvas->Brush()->Style();
        // Wrapped text goes straight to DrawTextEx; without FillRect the brush is made clear so
        // the existing cell background shows through.
        if (MultiLine) {
            TRect b = ARect;
            if (FillRect)
                ACanvas->FillRect(b);
            else
                ACanvas->Brush()->SetStyle(bsClear);
            DrawMultiLineText(ACanvas, b, DX, DY, Text, Alignment, Layout, MultiLine, LeftMarg, RightMarg,
                              RightToLeft);
            if (ACanvas->Brush()->Style() != oldStyle) ACanvas->Brush()->SetStyle(oldStyle);
            return;
        }
        TFontStyles style = ACanvas->Font()->Style();
        // Bold or italic glyphs can overhang; for right or centre alignment such text is measured
        // through DrawText, not TextWidth.
        const bool measureByDrawText =
            Alignment != taLeftJustify && (style.Contains(fsBold) || style.Contains(fsItalic));
        auto widthOf = [&](const AnsiString& S) {
            return measureByDrawText ? TextWidthByDrawText(ACanvas, S) : ACanvas->TextWidth(S);
        };
        // A text cut at the cell's edge would read as whole: "543210123" for
        // 9876543210123. It keeps its leading characters and ends in "..."
        // instead; widening the column shows it all.
        const int room = Alignment == taLeftJustify ? ARect.Width() - DX
                         : Alignment == taRightJustify ? ARect.Width() - 3
                                                       : ARect.Width();
        // With EndEllipsis the text is shortened to the width less DX on every call; otherwise
        // only when it is non-empty and wider than room.
        if (EndEllipsis)
            Text = EllipsisText(Text, ACanvas, ARect.Width() - DX);
        else if (!Text.empty() && widthOf(Text) > room)
            Text = EllipsisText(Text, ACanvas, room);
        int width = widthOf(Text);
        int x = 0;
        switch (Alignment) {
            case taLeftJustify: x = ARect.Left + DX; break;
            // Right-aligned text keeps a fixed 3-pixel gap from the right edge, the same 3 that
            // room subtracts.
            case taRightJustify: x = ARect.Right - width - 3; break;
            // An empty cell rect gives x 0 rather than a position computed from a zero or negative
            // width.
            case taCenter: x = IsRectEmpty(ARect) ? 0 : ARect.Left + (ARect.Width() >> 1) - (width >> 1); break;
        }
        int y = ARect.Top;
        if (Layout != tlTop) {
            int height = ACanvas->TextHeight(Text);
            // Text as tall as the cell or taller stays at the top, so its first line remains
            // visible.
            if (height < ARect.Height() - DY) {
                if (Layout == tlCenter)
                    y = (ARect.Bottom + ARect.Top - height) / 2 - DY;
                else
                    y = ARect.Bottom - height - DY;
            }
        }
        if (!FillRect) ACanvas->Brush()->SetStyle(bsClear);
        // TextRect clips to ARect, so text reaching past the cell is cut at its edges.
        ACanvas->TextRect(ARect, x, y + DY, Text);
        if (ACanvas->Brush()->Style() != oldStyle) ACanvas->Brush()->SetStyle(oldStyle);
        return;
    }
    // A colour this device would dither: draw on the shared bitmap and copy.
    TDrawBitmapUse use(ARect.Width(), ARect.Height());
    TCanvas* canvas = use.Canvas();
    TRect b(0, 0, ARect.Width(), ARect.Height());
    canvas->Font()->Assign(ACanvas->Font());
    canvas->Font()->SetColor(ACanvas->Font()->Color());
    canvas->Brush()->Assign(ACanvas->Brush());
    canvas->Brush()->SetStyle(bsSolid);
    // Transparent background mode keeps DrawTextEx from painting its own background box over the
    // fill.
    SetBkMode(CanvasDC(canvas), TRANSPARENT);
    canvas->FillRect(b);
    DrawMultiLineText(canvas, b, DX, DY, Text, Alignment, Layout, MultiLine, LeftMarg, RightMarg, RightToLeft);
    // Copies only the cell-sized top-left area, as the shared bitmap may be larger.
    ACanvas->CopyRect(ARect, canvas, b);
}

// Each pass keeps one fewer leading character plus "..."; the first cut keeps length-2. Example:
// "abcdef" becomes "abcd...", then "abc...". Text that already fits is returned unchanged, and if
// nothing fits the result is "...".
void EllipsisText(const AnsiString& S, TCanvas* ACanvas, int MaxWidth, AnsiString& Result) {
    Result = S;
    int length = static_cast<int>(S.size());
    int i = 1;
    while (i <= length && ACanvas->TextWidth(Result) > MaxWidth) {
        ++i;
        int keep = length - i > 0 ? length - i : 0;
        Result = S.substr(0, static_cast<size_t>(keep)) + "...";
    }
}

// DT_CALCRECT on a single line widens r to the text's width; DT_NOPREFIX counts "&" as a character
// rather than an accelerator marker.
int TextWidthByDrawText(TCanvas* ACanvas, const AnsiString& Text) {
    TRect r(0, 0, 1, 0);
    DrawTextGx(CanvasDC(ACanvas), Text, -1, r, DT_CALCRECT | DT_NOPREFIX);
    return r.Right - r.Left;
}

// Measures Text with the caller's flags in a rect 2 pixels plus HorzMargin narrower than the cell,
// and returns its size through TextWidth and TextHeight. Example: a 50-pixel cell and margin 4
// give room 44; true when the text is wider than 44 or taller than the cell height less VertMargin
// plus 1.
bool TextExceedsRect(UINT Flags, TCanvas* ACanvas, int HorzMargin, const TRect& ARect, bool MultiLine,
                     int& TextWidth, int& TextHeight, const AnsiString& Text, int VertMargin) {
    int room = ARect.Width() - 2 - HorzMargin;
    // A width of at least 1 keeps word-breaking measurement working in a cell narrower than its
    // margins.
    TRect r(0, 0, room < 1 ? 1 : room, 0);
    UINT flags = Flags | DT_CALCRECT | DT_NOPREFIX;
    if (MultiLine) flags |= DT_WORDBREAK;
    DrawTextGx(CanvasDC(ACanvas), Text, -1, r, flags);
    TextWidth = r.Width();
    TextHeight = r.Height();
    return TextWidth > room || TextHeight > ARect.Height() - VertMargin + 1;
}

// ---------------------------------------------------------------------------
// Vertical text

HFONT CreateRotatedFont(TFont* AFont) {
    LOGFONT lf;
    lf.lfHeight = AFont->Height();
    lf.lfWidth = 0;
    // Tenths of a degree: 900 turns the text 90 degrees counter-clockwise, so it reads from bottom
    // to top.
    lf.lfEscapement = 900;
    lf.lfOrientation = 900;
    TFontStyles style = AFont->Style();
    lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = AFont->Charset();
    AnsiString face = AFont->Name();
    // A face named "Default" is replaced with the face a newly built TFont gets.
    if (face == "Default") face = TFont().Name();
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // Only TrueType outlines can be rotated, so raster fonts are excluded.
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 0;
    switch (AFont->Pitch()) {
        case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
        case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
        default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
    }
    // The caller owns the returned HFONT; here it is handed to a TFont through SetHandle.
    return CreateFontIndirect(&lf);
}

// Returns the text's length along the rotated baseline, width plus overhang, whether or not
// CalcOnly suppresses drawing.
int WriteVerticalText(TCanvas* ACanvas, TRect ARect, bool FillRect, int DX, int DY, const AnsiString& Text,
                      TAlignment Alignment, TTextLayout Layout, bool CalcOnly) {
    const TRect cell = ARect;
    // The swapped rect is used only as the clip for TextRect and the target of CopyRect; positions
    // are worked out from the unswapped cell.
    SwapInt(ARect.Top, ARect.Bottom);
    TFont* font = ACanvas->Font();
    font->SetHandle(CreateRotatedFont(font));
    int extent = 0;
    {
        // Runs as the block ends, on an exception too: re-setting the font's own height makes the
        // canvas font be rebuilt from its properties instead of staying rotated.
        TScopeGuard restoreFont([&] { font->SetHeight(font->Height()); });
        HDC dc = CanvasDC(ACanvas);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        int overhang = tm.tmOverhang;
        if ((tm.tmPitchAndFamily & TMPF_TRUETYPE) && tm.tmItalic) {
            OUTLINETEXTMETRIC otm;
            // For italic TrueType text the overhang is taken from the slant. Example: an ascent of
            // 16 with slope run 1 and rise 4 gives 4 pixels. A zero rise keeps tmOverhang.
            if (GetOutlineTextMetricsGx(dc, sizeof otm, otm) && otm.otmsCharSlopeRise != 0)
                overhang = (tm.tmHeight - tm.tmInternalLeading) * otm.otmsCharSlopeRun / otm.otmsCharSlopeRise;
        }
        int textWidth = ACanvas->TextWidth(Text);
        extent = textWidth + overhang;
        if (!CalcOnly) {
            if (!FillRect || IsPureColor(ACanvas)) {
                int textHeight = ACanvas->TextHeight(Text);
                int x = 0;
                switch (Alignment) {
                    case taLeftJustify: x = cell.Left + DX; break;
                    // After rotation a line's height runs horizontally, so right alignment places
                    // it one text height left of the right edge.
                    case taRightJustify: x = cell.Right - textHeight; break;
                    case taCenter: x = cell.Left + (cell.Width() >> 1) - ((textHeight + tm.tmOverhang) >> 1); break;
                }
                int y = 0;
                switch (Layout) {
                    // Rotated text runs upward from y, so starting textWidth plus overhang below
                    // the top makes it end at the top.
                    case tlTop: y = cell.Top + textWidth + overhang; break;
                    case tlBottom: y = cell.Bottom - DY; break;
                    case tlCenter: y = cell.Bottom - (cell.Height() >> 1) + ((textWidth + overhang) >> 1); break;
                }
                TBrushStyle oldStyle = ACanvas->Brush()->Style();
                if (!FillRect) ACanvas->Brush()->SetStyle(bsClear);
                ACanvas->TextRect(ARect, x, y, Text);
                if (ACanvas->Brush()->Style() != oldStyle) ACanvas->Brush()->SetStyle(oldStyle);
            } else {
                TDrawBitmapUse use(cell.Width(), cell.Height());
                TCanvas* canvas = use.Canvas();
                canvas->Font()->Assign(font);
                // The rotated font is set after Assign because Assign copies the properties but
                // not the rotated handle.
                canvas->Font()->SetHandle(CreateRotatedFont(font));
                canvas->Brush()->Assign(ACanvas->Brush());
                canvas->Brush()->SetStyle(bsSolid);
                TRect b(0, 0, cell.Width(), cell.Height());
                canvas->FillRect(b);
                HDC bdc = CanvasDC(canvas);
                SetBkMode(bdc, TRANSPARENT);
                // The vertical bounds are given bottom-first, matching the swapped ARect.
                TRect r(DX, cell.Height() - 1, cell.Width() - 1, DY);
                DrawTextGx(bdc, Text, -1, r, kAlignFlagsGx[Alignment] | DT_WORDBREAK);
                ACanvas->CopyRect(ARect, canvas, b);
                // Drops the rotated handle from the shared bitmap's font, just as the guard does
                // for the caller's font.
                canvas->Font()->SetHeight(canvas->Font()->Height());
            }
        }
    }
    return extent;
}

// ---------------------------------------------------------------------------
// Images

void DrawClipped(TCustomImageList* ImageList, TGraphic* Graphic, TCanvas* ACanvas, const TRect& ARect, int Index,
                 int DX, TAlignment Alignment) {
    // With neither an image list nor a graphic the size is 0 and the draw lambda draws nothing.
    int w = ImageList ? ImageList->Width() : (Graphic ? Graphic->Width() : 0);
    int h = ImageList ? ImageList->Height() : (Graphic ? Graphic->Height() : 0);
    int x = 0;
    switch (Alignment) {
        case taLeftJustify: x = ARect.Left + DX; break;
        case taRightJustify: x = ARect.Right - w + DX; break;
        case taCenter: x = (ARect.Left + ARect.Right - w) / 2 + DX; break;
    }
    int y = (ARect.Top + ARect.Bottom - h) / 2;
    auto draw = [&] {
        if (ImageList)
            ImageList->Draw(ACanvas, x, y, Index, true);
        else if (Graphic)
            ACanvas->Draw(x, y, Graphic);
    };
    TRect joined;
    UnionRect(&joined, TRect(x, y, x + w, y + h), ARect);
    // When the image's rect lies wholly inside the cell, their union is the cell itself and no
    // clipping is needed.
    if (joined == ARect) {
        draw();
        return;
    }
    HDC dc = CanvasDC(ACanvas);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the DC already has a clip region, which then has to be put
    // back afterwards.
    bool hadClip = GetClipRgn(dc, saved) == 1;
    TRect device = ARect;
    // Clip regions are in device units, so the cell rect is converted from logical coordinates
    // first.
    RectLPtoDPGx(dc, device);
    HRGN cell = CreateRectRgnIndirect(&device);
    // RGN_AND intersects the existing clip with the cell rather than replacing it.
    ExtSelectClipRgn(dc, cell, RGN_AND);
    DeleteObject(cell);
    {
        TScopeGuard restoreClip([&] {
            // Selecting nullptr removes clipping when there was none before; the saved region is
            // deleted either way.
            SelectClipRgn(dc, hadClip ? saved : nullptr);
            DeleteObject(saved);
        });
        draw();
    }
}

// Each channel gains its own value divided by Factor, capped at 255. Example: with Factor 2 a
// channel of 100 becomes 150, and one of 200 becomes 255.
TColor LightenColor(TColor AColor, double Factor) {
    COLORREF rgb = static_cast<COLORREF>(ColorToRGB(AColor));
    auto lighten = [Factor](int c) {
        int v = c + static_cast<int>(c / Factor);
        return v > 255 ? 255 : v;
    };
    return static_cast<TColor>(RGB(lighten(GetRValue(rgb)), lighten(GetGValue(rgb)), lighten(GetBValue(rgb))));
}

// ---------------------------------------------------------------------------
// Shared images

namespace {

struct TGridImages {
    std::unique_ptr<TCustomImageList> Indicators;
    std::unique_ptr<TCustomImageList> SortMarkers;
    std::unique_ptr<TFont> SortMarkerFont;
};

TGridImages& GridImages() {
    static TGridImages images;
    return images;
}

std::unique_ptr<TBitmap> LoadPicture(const char* Name) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName(nullptr, Name);
    return bitmap;
}

// The outlined arrow with its white parts in the search colour.
void AddSearchIndicator(TCustomImageList* Indicators, TColor IncSearchColor) {
    // Index 6 holds the search indicator; on later calls it is deleted so a new one with the
    // current colour takes its place.
    if (Indicators->Count() >= 7) Indicators->Delete(6);
    // 0x808000 is the mask colour used when the arrow is added at the end, so a search colour
    // equal to it would turn transparent; a near neighbour is used instead.
    TColor background = IncSearchColor == 0x808000 ? 0x7F7F00 : IncSearchColor;
    std::unique_ptr<TCustomImageList> single(
        TCustomImageList::CreateSize(Indicators->Width(), Indicators->Height()));
    single->SetBkColor(background);
    auto arrow = LoadPicture("DBGARROWGXW");
    // Masking white and then reading the image back through GetBitmap renders the arrow over the
    // list's background colour, so its white parts take on the search colour.
    single->AddMasked(arrow.get(), clWhite);
    single->GetBitmap(0, arrow.get());
    Indicators->AddMasked(arrow.get(), 0x808000);
}

}  // namespace

// On first call builds seven indicators, indexes 0 to 4 from the named resources, 5 the plain
// outlined arrow and 6 the search arrow, plus two sort markers and their font. Later calls only
// rebuild index 6 with the new colour.
void InitGridImages(TColor IncSearchColor) {
    TGridImages& images = GridImages();
    if (images.Indicators) {
        AddSearchIndicator(images.Indicators.get(), IncSearchColor);
        return;
    }
    auto arrow = LoadPicture("DBGARROWGX");
    images.Indicators.reset(TCustomImageList::CreateSize(arrow->Width(), arrow->Height()));
    for (const char* name : {"DBGARROWGX", "DBEDITGX", "DBINSERTGX", "DBMULTIDOTGX", "DBMULTIARROWGX"})
        images.Indicators->AddMasked(LoadPicture(name).get(), clWhite);
    images.Indicators->AddMasked(LoadPicture("DBGARROWGXW").get(), 0x808000);
    AddSearchIndicator(images.Indicators.get(), IncSearchColor);

    auto down = LoadPicture("DBSMDOWNGX");
    images.SortMarkers.reset(TCustomImageList::CreateSize(down->Width(), down->Height()));
    images.SortMarkers->AddMasked(down.get(), 0xFF00FF);
    images.SortMarkers->AddMasked(LoadPicture("DBSMUPGX").get(), 0xFF00FF);

    images.SortMarkerFont = std::make_unique<TFont>();
    images.SortMarkerFont->SetName("Arial");
    // A negative height sets the character height in pixels, here one pixel less than the marker
    // bitmap.
    images.SortMarkerFont->SetHeight(1 - down->Height());
}

// Each getter builds the shared images on first use with the default search colour.
TCustomImageList* GridIndicatorImages() {
    if (!GridImages().Indicators) InitGridImages();
    return GridImages().Indicators.get();
}

TCustomImageList* GridSortMarkerImages() {
    if (!GridImages().SortMarkers) InitGridImages();
    return GridImages().SortMarkers.get();
}

TFont* GridSortMarkerFont() {
    if (!GridImages().SortMarkerFont) InitGridImages();
    return GridImages().SortMarkerFont.get();
}

void AcquireGridDrawBitmap() {
    TDrawBitmap& shared = DrawBitmap();
    if (shared.Users == 0) shared.Bitmap = std::make_unique<TBitmap>();
    ++shared.Users;
}

void ReleaseGridDrawBitmap() {
    TDrawBitmap& shared = DrawBitmap();
    // A release with no users is ignored, so the count never goes below zero.
    if (shared.Users == 0) return;
    if (--shared.Users == 0) shared.Bitmap.reset();
}

int GridDrawBitmapUsers() { return DrawBitmap().Users; }

// ---------------------------------------------------------------------------
// Small routines

bool FieldsCanModify(const std::vector<TField*>& Fields) {
    // An empty list gives true.
    for (TField* field : Fields)
        if (!field->CanModify()) return false;
    return true;
}

void MakeGridRect(TGridRect& Rect, int Left, int Top, int Right, int Bottom) {
    Rect = TGridRect(Left, Top, Right, Bottom);
}

void RaiseGridError(const AnsiString& Message) { throw EInvalidGridOperation(Message); }

void GridInvalidateRow(TCustomGrid* Grid, int Row) {
    // Invalidates every column of the row, fixed columns included.
    for (int col = 0; col < Grid->ColCount(); ++col) Grid->InvalidateCell(col, Row);
}

void KillMessage(HWND Wnd, UINT Msg) {
    TMsg m;
    m.message = 0;
    // PeekMessage retrieves WM_QUIT whatever the filter, so a removed quit message is posted again
    // rather than lost.
    if (PeekMessage(&m, Wnd, Msg, Msg, PM_REMOVE) && m.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(m.wParam));
}

// Swaps width and height while keeping the top-left corner. Example: (0,0,10,4) becomes
// (0,0,4,10).
void TransposeRectSize(TRect& Rect) {
    int width = Rect.Width();
    Rect.Right = Rect.Left + Rect.Height();
    Rect.Bottom = Rect.Top + width;
}

bool PointInRectGx(TPoint P, const TRect& R) {
    // Unlike PtInRect, the right and bottom edges count as inside.
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}
