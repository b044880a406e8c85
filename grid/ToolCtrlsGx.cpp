/*
 * Paints the buttons of edit controls (drop-down, ellipsis, up/down, check box, plus and minus)
 * into a device context, either directly or through a process-wide cache of bitmaps keyed by size,
 * kind and state, and draws dotted tree lines and node boxes. Around this sit the controls and
 * helpers that use it: a size grip, edit-button items and their collection, a special-row
 * description, a most-recently-used list, a sorted list of a field's values, the edit button
 * control itself, popup list boxes and a popup month calendar. A drop-down is placed by
 * PlaceDropDownGx, which picks the side with room; AlignDropDownWindowRect then sends each chosen
 * side as WM_GRIPSIDEGX so the popup list box moves its grip to the matching corner.
 * TEditButtonControlGx paints through PaintButtonControlGx, and TMRUListboxGx keeps its own scroll
 * bar in step after every message that can move the selection. The published tables at the end
 * give the properties and the values left out when writing.
 */
#include "grid/ToolCtrlsGx.h"

#include <cmath>
#include <cstdlib>

#include "grid/GxLibVCL.h"
#include "platform/gui/ControlLook.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"

namespace {

COLORREF Sys(int Index) { return GetSysColor(Index); }

// Empty rectangles are skipped; a fresh brush is made and deleted on each call, so nothing stays
// selected into the context.
void Fill(HDC DC, const TRect& R, COLORREF Color) {
    if (IsRectEmpty(R)) return;
    HBRUSH brush = CreateSolidBrush(Color);
    FillRect(DC, &R, brush);
    DeleteObject(brush);
}

// Unlike Fill there is no empty check; FrameRect draws the one-pixel outline of R.
void Frame(HDC DC, const TRect& R, COLORREF Color) {
    HBRUSH brush = CreateSolidBrush(Color);
    FrameRect(DC, &R, brush);
    DeleteObject(brush);
}

// Draws Paint with the context clipped to R (intersected with any clip it has).
template <class F>
void Clipped(HDC DC, const TRect& R, F Paint) {
    // SaveDC/RestoreDC brings back the earlier clip region, so the narrowed clip does not leak
    // into later drawing on the same context.
    int saved = SaveDC(DC);
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    Paint();
    RestoreDC(DC, saved);
}

// The border of a flat button: sunken while pressed, raised while hot, else the parent's colour.
void FlatBorder(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Active) {
    // DrawEdge takes a writable rectangle, so a copy is passed; the unpressed, inactive case
    // frames with the parent colour so the border blends in.
    TRect e = R;
    if (Pressed)
        DrawEdge(DC, &e, BDR_SUNKENOUTER, BF_RECT);
    else if (Active)
        DrawEdge(DC, &e, BDR_RAISEDINNER, BF_RECT);
    else
        Frame(DC, R, Parent);
}

// A push-button face: the 3-D edge, or for a flat button its fill and border;
// answers the area inside the border.
TRect ButtonFace(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Flat, bool Active) {
    // For a flat button the face is filled first and the border drawn over its outer pixel ring,
    // which is then excluded from the answer.
    TRect inner = R;
    if (Flat) {
        Fill(DC, R, Sys(COLOR_BTNFACE));
        FlatBorder(DC, R, Parent, Pressed, Active);
        InflateRect(&inner, -1, -1);
    } else {
        // BF_MIDDLE fills the face and BF_ADJUST shrinks inner to the area inside the edge.
        DrawEdge(DC, &inner, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    }
    // The content shifts one pixel right and down while pressed, the usual pushed look; callers
    // draw their glyph inside this moved rectangle.
    if (Pressed) OffsetRect(&inner, 1, 1);
    return inner;
}

// The glyph colour, or for a disabled button its embossed look: a highlight
// copy one pixel right and down under the shadow-coloured glyph.
template <class F>
void Glyph(bool Enabled, F DrawGlyph) {
    if (Enabled) {
        DrawGlyph(0, Sys(COLOR_BTNTEXT));
    } else {
        // The highlight copy is drawn first, so the shadow copy on top leaves only a one-pixel
        // highlight rim showing below and right.
        DrawGlyph(1, Sys(COLOR_BTNHIGHLIGHT));
        DrawGlyph(0, Sys(COLOR_BTNSHADOW));
    }
}

void PaintDropDown(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Flat, bool Active, bool Enabled) {
    // DFCS_FLAT is added while pressed, so a pressed non-flat drop-down also loses its 3-D edge.
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (Pressed) state |= DFCS_PUSHED | DFCS_FLAT;
    if (!Enabled) state |= DFCS_INACTIVE;
    if (!Flat) {
        TRect r = R;
        // DrawFrameControl takes a writable rectangle, hence the copy.
        DrawFrameControl(DC, &r, DFC_SCROLL, state);
        return;
    }
    // Flat: the control without its 3-D border, which falls outside the clip.
    TRect inner = R;
    InflateRect(&inner, -1, -1);
    // The whole control is drawn to R but clipped to the area one pixel in, so its edge is cut off
    // and FlatBorder then owns that outer ring.
    Clipped(DC, inner, [&] {
        TRect r = R;
        DrawFrameControl(DC, &r, DFC_SCROLL, state | DFCS_FLAT);
    });
    FlatBorder(DC, R, Parent, Pressed, Active);
}

void PaintEllipsis(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Flat, bool Active, bool Enabled) {
    TRect inner = ButtonFace(DC, R, Parent, Pressed, Flat, Active);
    // The dot side is a seventh of the shorter inner side, at least one pixel; gap is the step
    // from one dot's start to the next, one pixel more than a dot.
    int dot = std::max(1, std::min(inner.Width(), inner.Height()) / 7);
    int gap = dot + 1;
    // Three dots and two one-pixel spaces. For a 14 by 14 inner area: dot 2, gap 3, rowWidth 8, x
    // = Left+3, y = Top+6, dots at x, x+3 and x+6.
    int rowWidth = 3 * dot + 2 * (gap - dot);
    int x = inner.Left + (inner.Width() - rowWidth) / 2;
    int y = inner.Top + (inner.Height() - dot) / 2;
    Glyph(Enabled, [&](int shift, COLORREF color) {
        for (int i = 0; i < 3; ++i) {
            int left = x + i * gap + shift;
            Fill(DC, TRect(left, y + shift, left + dot, y + dot + shift), color);
        }
    });
}

void PaintPlusMinus(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Flat, bool Active, bool Enabled,
                    bool Plus) {
    TRect inner = ButtonFace(DC, R, Parent, Pressed, Flat, Active);
    int side = std::min(inner.Width(), inner.Height());
    // The bar length is half the shorter side, made odd so it centres on the middle pixel, and
    // never under 3: side 14 gives 7, side 16 gives 8 then 9.
    int length = std::max(3, side / 2 + ((side / 2) % 2 == 0 ? 1 : 0));
    // Thickness grows one pixel per nine of side: 16 gives 1, 18 gives 2.
    int thick = std::max(1, side / 9);
    int cx = inner.Left + inner.Width() / 2;
    int cy = inner.Top + inner.Height() / 2;
    Glyph(Enabled, [&](int shift, COLORREF color) {
        // The horizontal bar runs from cx - length/2 for length pixels; with length 9 it covers
        // cx-4 to cx+4, the same on each side of cx.
        Fill(DC, TRect(cx - length / 2 + shift, cy - thick / 2 + shift, cx - length / 2 + length + shift,
                       cy - thick / 2 + thick + shift),
             color);
        // Only a plus gets the vertical bar, built the same way with the axes swapped.
        if (Plus)
            Fill(DC, TRect(cx - thick / 2 + shift, cy - length / 2 + shift, cx - thick / 2 + thick + shift,
                           cy - length / 2 + length + shift),
                 color);
    });
}

void PaintUpDown(HDC DC, const TRect& R, COLORREF Parent, int DownButton, bool Flat, bool Active, bool Enabled) {
    // Each half takes Height/2 rows; for an odd height the middle row is left over and filled with
    // the parent colour. Height 21: upper rows 0-9, gap row 10, lower rows 11-20.
    int half = R.Height() / 2;
    TRect upper(R.Left, R.Top, R.Right, R.Top + half);
    TRect lower(R.Left, R.Bottom - half, R.Right, R.Bottom);
    if (upper.Bottom < lower.Top) Fill(DC, TRect(R.Left, upper.Bottom, R.Right, lower.Top), Parent);
    for (int part = 1; part <= 2; ++part) {
        TRect r = part == 1 ? upper : lower;
        // DownButton 1 marks the upper arrow pressed and 2 the lower; any other value leaves both
        // up.
        bool pressed = DownButton == part;
        UINT state = part == 1 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
        if (pressed) state |= DFCS_PUSHED;
        if (!Enabled) state |= DFCS_INACTIVE;
        if (!Flat) {
            DrawFrameControl(DC, &r, DFC_SCROLL, state);
        } else {
            TRect inner = r;
            InflateRect(&inner, -1, -1);
            // Same flat trick as the drop-down: the frame control is clipped one pixel in and the
            // flat border drawn over the ring.
            Clipped(DC, inner, [&] {
                TRect whole = r;
                DrawFrameControl(DC, &whole, DFC_SCROLL, state | DFCS_FLAT);
            });
            FlatBorder(DC, r, Parent, pressed, Active);
        }
    }
}

void PaintCheckBox(HDC DC, const TRect& R, COLORREF Parent, bool Pressed, bool Flat, bool Enabled, int CheckState) {
    UINT state = DFCS_BUTTONCHECK;
    if (CheckState == BST_CHECKED) state |= DFCS_CHECKED;
    // The indeterminate state sets both the three-state and the checked flag.
    if (CheckState == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (!Enabled) state |= DFCS_INACTIVE;
    if (Pressed) state |= DFCS_PUSHED;
    // The box is square; the rest of the rectangle shows the parent.
    Fill(DC, R, Parent);
    if (!Flat) {
        // DrawFrameControl takes a writable rectangle, hence the copy.
        TRect r = R;
        DrawFrameControl(DC, &r, DFC_BUTTON, state);
        return;
    }
    TRect inner = R;
    InflateRect(&inner, -1, -1);
    // Flat: the control's outer ring is clipped off and replaced by a frame one pixel in, in the
    // button-face colour, or the shadow colour when disabled.
    Clipped(DC, inner, [&] {
        TRect r = R;
        DrawFrameControl(DC, &r, DFC_BUTTON, state);
    });
    Frame(DC, inner, Enabled ? Sys(COLOR_BTNFACE) : Sys(COLOR_BTNSHADOW));
}

void PaintButton(HDC DC, const TRect& R, COLORREF Parent, TButtonPaintKindGx Kind, int DownButton, bool Flat,
                 bool Active, bool Enabled, int CheckState) {
    // Any non-zero DownButton counts as pressed; only the up/down kind uses which half it names.
    // The check box ignores Active.
    bool pressed = DownButton != 0;
    switch (Kind) {
        case bpkDropDownGx: PaintDropDown(DC, R, Parent, pressed, Flat, Active, Enabled); break;
        case bpkEllipsisGx: PaintEllipsis(DC, R, Parent, pressed, Flat, Active, Enabled); break;
        case bpkUpDownGx: PaintUpDown(DC, R, Parent, DownButton, Flat, Active, Enabled); break;
        case bpkCheckBoxGx: PaintCheckBox(DC, R, Parent, pressed, Flat, Enabled, CheckState); break;
        case bpkPlusGx: PaintPlusMinus(DC, R, Parent, pressed, Flat, Active, Enabled, true); break;
        case bpkMinusGx: PaintPlusMinus(DC, R, Parent, pressed, Flat, Active, Enabled, false); break;
    }
}

// Painted buttons by everything that decides their pixels.
struct TButtonBitmapKey {
    // Everything PaintButton reads except the position; the parent colour is held as RGB, so two
    // TColor values that resolve to the same RGB share an entry.
    int Width, Height, Kind, DownButton, CheckState;
    bool Enabled, Flat, Active;
    COLORREF Parent;
    // System colours read while painting are not in the key, so a cached bitmap keeps the colours
    // it was painted with until ClearButtonsBitmapCache.
    friend bool operator==(const TButtonBitmapKey&, const TButtonBitmapKey&) = default;
};

class TButtonsBitmapCache {
public:
    // The bitmap for the key; Created tells that it is new and still to be painted.
    TBitmap* Get(const TButtonBitmapKey& Key, bool& Created) {
        // A linear search over every entry; entries are only removed by Clear, so the cache grows
        // with each distinct key met.
        for (auto& entry : entries_)
            if (entry.Key == Key) {
                Created = false;
                return entry.Bitmap.get();
            }
        // The entry owns its bitmap through a unique_ptr, so the returned pointer stays valid when
        // the vector grows, until Clear.
        entries_.push_back({Key, std::make_unique<TBitmap>()});
        TBitmap* bitmap = entries_.back().Bitmap.get();
        // A new bitmap is only sized, not painted; the caller must paint it when Created is true.
        bitmap->SetSize(Key.Width, Key.Height);
        Created = true;
        return bitmap;
    }
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct TEntry {
        TButtonBitmapKey Key;
        std::unique_ptr<TBitmap> Bitmap;
    };
    std::vector<TEntry> entries_;
};

TButtonsBitmapCache& ButtonsCache() {
    // A function-local static, built on first use and shared by every caller in the process.
    static TButtonsBitmapCache cache;
    return cache;
}

}  // namespace

// When false, every button is painted straight onto the target context and the cache is not
// touched.
bool ButtonsBitmapCacheEnabledGx = true;

void PaintButtonControlGx(HDC DC, const TRect& Rect, TColor ParentColor, TButtonPaintKindGx Kind, int DownButton,
                          bool Flat, bool Active, bool Enabled, int CheckState) {
    // The colour is resolved to RGB once, both for painting and for the cache key.
    COLORREF parent = static_cast<COLORREF>(ColorToRGB(ParentColor));
    // An empty rectangle goes the direct way, so no zero-sized bitmap ever enters the cache.
    if (!ButtonsBitmapCacheEnabledGx || IsRectEmpty(Rect)) {
        PaintButton(DC, Rect, parent, Kind, DownButton, Flat, Active, Enabled, CheckState);
        return;
    }
    TButtonBitmapKey key{Rect.Width(), Rect.Height(), Kind, DownButton, CheckState, Enabled, Flat, Active, parent};
    bool created = false;
    TBitmap* bitmap = ButtonsCache().Get(key, created);
    HDC bitmapDC = bitmap->Canvas()->Handle();
    // A bitmap is painted once, at its own origin, when first created; later calls with the same
    // key only copy it.
    if (created) PaintButton(bitmapDC, TRect(0, 0, key.Width, key.Height), parent, Kind, DownButton, Flat, Active,
                             Enabled, CheckState);
    // Source and destination sizes are equal, so the stretch is a plain copy to Rect's position.
    StretchBlt(DC, Rect.Left, Rect.Top, key.Width, key.Height, bitmapDC, 0, 0, key.Width, key.Height, SRCCOPY);
}

void ClearButtonsBitmapCache() { ButtonsCache().Clear(); }

int ButtonsBitmapCacheCount() { return ButtonsCache().Count(); }

// ---------------------------------------------------------------------------
// Tree elements

void DrawTreeElement(TCanvas* Canvas, const TRect& Rect, int Kind, double HorzScale, double VertScale,
                     bool OddAlign) {
    HDC dc = CanvasDC(Canvas);
    const COLORREF line = Sys(COLOR_BTNSHADOW);
    // The vertical line sits 9 pixels in from the left, scaled horizontally; the horizontal line
    // runs through the vertical middle.
    int cx = Rect.Left + static_cast<int>(std::lround(9 * HorzScale));
    int cy = Rect.Top + Rect.Height() / 2;
    // OddAlign flips which pixels of the dotted lines are set: a pixel is drawn where its
    // coordinate plus phase is even.
    int phase = OddAlign ? 1 : 0;
    auto vertical = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            if (((y + phase) & 1) == 0) SetPixel(dc, cx, y, line);
    };
    auto horizontal = [&](int left, int right) {
        for (int x = left; x < right; ++x)
            if (((x + phase) & 1) == 0) SetPixel(dc, x, cy, line);
    };
    // Kinds 0-5 carry a box (0-2 a minus, 3-5 a plus) and 6-8 are bare line joints; in each group
    // of three the first has lines above and below, the second only above, the third neither. Kind
    // 9 is a pass-through line.
    bool node = Kind >= 0 && Kind <= 5;
    bool hasNext = Kind == 0 || Kind == 3 || Kind == 6 || Kind == 9;
    bool hasAbove = Kind != 2 && Kind != 5 && Kind != 8;
    // Kind 9 is a full-height vertical line with no horizontal branch.
    if (Kind == 9) {
        vertical(Rect.Top, Rect.Bottom);
        return;
    }
    if (hasAbove) vertical(Rect.Top, cy);
    if (hasNext) vertical(cy, Rect.Bottom);
    horizontal(cx, Rect.Right);
    if (!node) return;
    // The box half-size is 4 pixels scaled by the smaller scale, at least 2. At scale 1: box 9 by
    // 9 from cx-4 to cx+4, arms 2, so the minus spans 5 pixels.
    int half = std::max(2, static_cast<int>(std::lround(4 * std::min(HorzScale, VertScale))));
    TRect box(cx - half, cy - half, cx + half + 1, cy + half + 1);
    // The box is drawn after the lines and covers the part of them that runs through it.
    Fill(dc, box, Sys(COLOR_WINDOW));
    Frame(dc, box, line);
    int arm = half - 2;
    Fill(dc, TRect(cx - arm, cy, cx + arm + 1, cy + 1), Sys(COLOR_WINDOWTEXT));
    // Only node kinds 3 and above get the vertical arm that turns the minus into a plus.
    if (Kind >= 3) Fill(dc, TRect(cx, cy - arm, cx + 1, cy + arm + 1), Sys(COLOR_WINDOWTEXT));
}

// ---------------------------------------------------------------------------
// Routines

namespace {
TSize CheckBoxSize() {
    // Measured once per process: the checkbox sheet is cut into 4 columns and 3 rows, and 13 by 13
    // is used when the sheet cannot be loaded.
    static TSize size = [] {
        TSize s(13, 13);
        if (HBITMAP sheet = LoadBitmapGx(nullptr, OBM_CHECKBOXES)) {
            s = TSize(sheet->Width() / 4, sheet->Height() / 3);
            // The sheet is only measured, so it is deleted straight away.
            DeleteObject(sheet);
        }
        return s;
    }();
    return size;
}
}  // namespace

int DefaultCheckBoxWidth() { return CheckBoxSize().cx; }
int DefaultCheckBoxHeight() { return CheckBoxSize().cy; }

int GetDefaultFlatButtonWidth() {
    static int width = [] {
        // Two thirds of the system font height, rounded to nearest, made odd and capped at the
        // scroll-bar width: a height of 15 gives 10 and then 11. Computed once per process.
        int w = static_cast<int>(std::nearbyint(FontHeightOf(GetStockObject(SYSTEM_FONT)) * 2.0 / 3.0));
        if (w % 2 == 0) ++w;
        return std::min(w, GetSystemMetrics(SM_CXVSCROLL));
    }();
    return width;
}

int GetDefaultEditButtonHeight(int Width, bool Flat) {
    // A flat button is one and a half times as tall as it is wide; width 11 gives 16.5, which
    // rounds to 16 under the default ties-to-even mode.
    return Flat ? static_cast<int>(std::nearbyint(Width * 3.0 / 2.0)) : Width;
}

bool IsDoubleClick(TPoint Pt1, TPoint Pt2, DWORD ElapsedTime) {
    // Both limits are inclusive: within the double-click time and within half the system
    // double-click rectangle on each axis.
    return ElapsedTime <= GetDoubleClickTime() && std::abs(Pt1.X - Pt2.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(Pt1.Y - Pt2.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

TRect AdjustCheckBoxRect(const TRect& ClientRect, TAlignment Alignment, TTextLayout Layout) {
    // The rectangle only shrinks to the checkbox size on an axis where it is larger; a smaller
    // client rectangle is returned as it stands.
    TRect r = ClientRect;
    int w = DefaultCheckBoxWidth(), h = DefaultCheckBoxHeight();
    if (r.Width() > w) {
        switch (Alignment) {
            case taLeftJustify: r.Right = r.Left + w; break;
            case taRightJustify: r.Left = r.Right - w; break;
            case taCenter:
                // Centred with integer halving: width 20 and box 13 give Left+3 and Right =
                // Left+16.
                r.Left += (r.Width() - w) / 2;
                r.Right = r.Left + w;
                break;
        }
    }
    if (r.Height() > h) {
        switch (Layout) {
            case tlTop: r.Bottom = r.Top + h; break;
            case tlBottom: r.Top = r.Bottom - h; break;
            case tlCenter:
                r.Top += (r.Height() - h) / 2;
                r.Bottom = r.Top + h;
                break;
        }
    }
    return r;
}

namespace {

const Variant& ArrayElement(const Variant& V, const std::vector<int>& At) {
    // Elements are read with 1 to 4 indices; deeper arrays throw here.
    switch (At.size()) {
        case 1: return V.Get({At[0]});
        case 2: return V.Get({At[0], At[1]});
        case 3: return V.Get({At[0], At[1], At[2]});
        case 4: return V.Get({At[0], At[1], At[2], At[3]});
        default: throw EVariantInvalidOpError("Too many array dimensions");
    }
}

bool ArraysEqual(const Variant& A, const Variant& B, std::vector<int>& At, int Dim) {
    // Dim is 1-based; each level fixes one index and recurses, and once every index is fixed the
    // two elements are compared.
    int count = static_cast<int>(At.size());
    // Elements are compared with VarEquals, so arrays nested inside arrays are compared the same
    // way.
    if (Dim > count) return VarEquals(ArrayElement(A, At), ArrayElement(B, At));
    // The bounds come from A alone; VarEquals has already checked that B's bounds are the same.
    for (int i = VarArrayLowBound(A, Dim); i <= VarArrayHighBound(A, Dim); ++i) {
        At[static_cast<size_t>(Dim - 1)] = i;
        if (!ArraysEqual(A, B, At, Dim + 1)) return false;
    }
    return true;
}

}  // namespace

bool VarEquals(const Variant& V1, const Variant& V2) {
    try {
        if (VarIsArray(V1) || VarIsArray(V2)) {
            // An array never equals a non-array.
            if (!VarIsArray(V1) || !VarIsArray(V2)) return false;
            int dims = VarArrayDimCount(V1);
            if (dims != VarArrayDimCount(V2)) return false;
            // Every dimension must have the same low and high bound, not just the same length:
            // 0..2 and 1..3 differ.
            for (int d = 1; d <= dims; ++d)
                if (VarArrayLowBound(V1, d) != VarArrayLowBound(V2, d) ||
                    VarArrayHighBound(V1, d) != VarArrayHighBound(V2, d))
                    return false;
            // Index buffer, one slot per dimension, filled as ArraysEqual descends.
            std::vector<int> at(static_cast<size_t>(dims));
            return ArraysEqual(V1, V2, at, 1);
        }
        return V1 == V2;
    } catch (const Exception&) {
        // Any failure while comparing, such as mismatched types or too many dimensions, answers
        // false instead of propagating.
        return false;
    }
}

void DrawClippedImage(HDC DC, const TRect& Rect, TCustomImageList* Images, int ImageIndex, bool Selected) {
    (void)Selected;  // the image list has no selected look of its own
    if (!Images) return;
    // A temporary canvas borrows the caller's context for DrawClipped and is detached again before
    // it goes out of scope.
    TCanvas canvas;
    canvas.SetHandle(DC);
    DrawClipped(Images, nullptr, &canvas, Rect, ImageIndex, 0, taCenter);
    canvas.SetHandle(nullptr);
}

void GetFieldsListByNames(TDataSet* DataSet, const AnsiString& FieldNames, std::vector<TField*>& List) {
    size_t start = 0;
    // The <= test lets the text after the last separator be read; "A;B" yields A then B, and "A;"
    // or an empty string yields nothing extra, since empty names are skipped.
    while (start <= FieldNames.size()) {
        size_t end = FieldNames.find(';', start);
        if (end == AnsiString::npos) end = FieldNames.size();
        // Names are trimmed, so "A ; B" finds fields A and B.
        AnsiString name = Trim(FieldNames.substr(start, end - start));
        // Fields are appended to List, which is not cleared first; lookup goes through
        // FieldByName.
        if (!name.empty()) List.push_back(DataSet->FieldByName(name));
        start = end + 1;
    }
}

std::vector<TField*> GetFieldsArrayByNames(TDataSet* DataSet, const AnsiString& FieldNames) {
    std::vector<TField*> list;
    GetFieldsListByNames(DataSet, FieldNames, list);
    return list;
}

void DataSetSetFieldValues(TDataSet* DataSet, const AnsiString& FieldNames, const Variant& Value) {
    std::vector<TField*> fields = GetFieldsArrayByNames(DataSet, FieldNames);
    // A single field takes Value whole, even when it is an array.
    if (fields.size() == 1) {
        fields[0]->SetValue(Value);
    } else if (VarIsNull(Value) || VarIsEmpty(Value)) {
        for (TField* f : fields) f->Clear();
    } else {
        // Otherwise Value is read as an array from its low bound, element i going to field i: for
        // fields "A;B" and an array with bounds 1..2, A gets element 1 and B element 2.
        int low = VarArrayLowBound(Value, 1);
        for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(Value[low + static_cast<int>(i)]);
    }
}

// ---------------------------------------------------------------------------
// Placing drop-down windows

TDropDownPlacementGx PlaceDropDownGx(const TRect& Anchor, int Width, int Height, const TRect& WorkArea,
                                     TDropDownAlign Align) {
    TDropDownPlacementGx p;
    int roomBelow = WorkArea.Bottom - Anchor.Bottom;
    int roomAbove = Anchor.Top - WorkArea.Top;
    bool below;
    // Below when the full height fits under the anchor, else above when it fits there, else
    // whichever side has more room, below on a tie.
    if (Anchor.Bottom + Height <= WorkArea.Bottom)
        below = true;
    else if (Anchor.Top - Height >= WorkArea.Top)
        below = false;
    else
        below = roomBelow >= roomAbove;
    int y;
    if (below) {
        // On the side chosen the height is cut to the room there. Anchor 680-700, work area 0-768,
        // height 200: does not fit below, fits above, so y = 480.
        if (Height > roomBelow) Height = roomBelow;
        y = Anchor.Bottom;
        p.VertSide = gsBottomGx;
    } else {
        if (Height > roomAbove) Height = roomAbove;
        y = Anchor.Top - Height;
        p.VertSide = gsTopGx;
    }
    int x = Anchor.Left;
    // daRight lines up the right edges and daCenter the centres, before the result is pulled back
    // inside the work area.
    if (Align == daRight) x -= Width - Anchor.Width();
    if (Align == daCenter) x -= (Width - Anchor.Width()) / 2;
    // A window wider than the work area is narrowed to it.
    if (WorkArea.Width() < Width) Width = WorkArea.Width();
    // Pushed back from the right edge it grows leftwards, so its free side is reported as left;
    // pinned at the left edge it grows rightwards.
    if (x + Width > WorkArea.Right) {
        x = WorkArea.Right - Width;
        p.HorzSide = gsLeftGx;
    } else if (x < WorkArea.Left) {
        x = WorkArea.Left;
        p.HorzSide = gsRightGx;
    } else {
        // Unmoved, the free side follows the alignment: a right-aligned drop-down extends to the
        // left.
        p.HorzSide = Align == daRight ? gsLeftGx : gsRightGx;
    }
    p.Bounds = Bounds(x, y, Width, Height);
    return p;
}

TPoint AlignDropDownWindowRect(const TRect& MasterAbsRect, TWinControl* DropDownWin, TDropDownAlign Align) {
    // The work area of the monitor holding the anchor decides the room on each side.
    TRect workArea = GetMonitorInfoAt(MonitorIndexFromRect(MasterAbsRect)).WorkArea;
    TDropDownPlacementGx p =
        PlaceDropDownGx(MasterAbsRect, DropDownWin->Width(), DropDownWin->Height(), workArea, Align);
    // The vertical side and then the horizontal side are sent before the bounds are set, so a
    // popup that handles WM_GRIPSIDEGX has moved its grip when it takes the new size.
    DropDownWin->Perform(WM_GRIPSIDEGX, static_cast<WPARAM>(p.VertSide), 0);
    DropDownWin->Perform(WM_GRIPSIDEGX, static_cast<WPARAM>(p.HorzSide), 0);
    DropDownWin->SetBoundsRect(p.Bounds);
    return p.Bounds.TopLeft();
}

TPoint AlignDropDownWindow(TWinControl* MasterWin, TWinControl* DropDownWin, TDropDownAlign Align) {
    // The anchor is the master's client area in screen coordinates, without its border.
    TRect client = MasterWin->ClientRect();
    TPoint topLeft = MasterWin->ClientToScreen(client.TopLeft());
    TPoint bottomRight = MasterWin->ClientToScreen(client.BottomRight());
    return AlignDropDownWindowRect(TRect(topLeft, bottomRight), DropDownWin, Align);
}

// ---------------------------------------------------------------------------
// TSizeGripGx

TSizeGripGx::TSizeGripGx(TComponent* AOwner) : TCustomControl(AOwner) {
    // Sized like the corner between two scroll bars, with the diagonal sizing cursor.
    SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
    SetColor(clBtnFace);
    SetCursor(crSizeNWSE);
}

void TSizeGripGx::SetPosition(TSizeGripPosition Value) {
    // The triangular region depends on the corner, so it is rebuilt before the grip moves and
    // repaints.
    if (Value == position_) return;
    position_ = Value;
    UpdateWindowRegion();
    UpdatePosition();
    Invalidate();
}

void TSizeGripGx::SetTriangleWindow(bool Value) {
    if (Value == triangleWindow_) return;
    triangleWindow_ = Value;
    UpdateWindowRegion();
}

void TSizeGripGx::ChangePosition(int Side) {
    // Only the axis named by Side changes: sgpTopRight with gsLeftGx becomes sgpTopLeft, while a
    // grip already on that side, or an unknown side, stays.
    TSizeGripPosition p = position_;
    switch (Side) {
        case gsLeftGx:
            if (p == sgpTopRight) p = sgpTopLeft;
            if (p == sgpBottomRight) p = sgpBottomLeft;
            break;
        case gsRightGx:
            if (p == sgpTopLeft) p = sgpTopRight;
            if (p == sgpBottomLeft) p = sgpBottomRight;
            break;
        case gsTopGx:
            if (p == sgpBottomLeft) p = sgpTopLeft;
            if (p == sgpBottomRight) p = sgpTopRight;
            break;
        case gsBottomGx:
            if (p == sgpTopLeft) p = sgpBottomLeft;
            if (p == sgpTopRight) p = sgpBottomRight;
            break;
        default: break;
    }
    SetPosition(p);
}

void TSizeGripGx::UpdatePosition() {
    // Pins the grip to its corner of the parent's client area; without a parent nothing moves.
    if (!Parent()) return;
    TRect client = Parent()->ClientRect();
    int x = OnLeft() ? 0 : client.Right - Width();
    int y = OnTop() ? 0 : client.Bottom - Height();
    SetBounds(x, y, Width(), Height());
}

void TSizeGripGx::CreateWnd() {
    // A window region needs a handle, so it is applied again whenever the window is created or
    // recreated.
    TCustomControl::CreateWnd();
    UpdateWindowRegion();
}

void TSizeGripGx::UpdateWindowRegion() {
    if (!HandleAllocated()) return;
    if (!triangleWindow_) {
        // A null region restores the full rectangle.
        SetWindowRgn(Handle(), nullptr, 1);
        return;
    }
    int w = Width(), h = Height();
    std::vector<TPoint> points;
    switch (position_) {
        // Each triangle has its right angle at the grip's corner and its hypotenuse on the
        // opposite diagonal.
        case sgpTopLeft: points = {{0, 0}, {w, 0}, {0, h}}; break;
        case sgpTopRight: points = {{0, 0}, {w, 0}, {w, h}}; break;
        case sgpBottomRight: points = {{w, 0}, {w, h}, {0, h}}; break;
        case sgpBottomLeft: points = {{0, 0}, {w, h}, {0, h}}; break;
    }
    // The region is handed to the window with redraw on.
    SetWindowRgn(Handle(), CreatePolygonRgnGx(points, WINDING), 1);
}

void TSizeGripGx::Paint() {
    TCanvas* canvas = Canvas();
    int w = Width(), h = Height();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, w, h));
    // Stripes at distance 1, 2, 3, 4 from the corner take highlight, shadow, shadow, face, and the
    // cycle repeats from 5.
    const TColor colors[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
    int size = std::max(w, h);
    // Lines parallel to the corner's diagonal, d pixels away from the corner.
    for (int d = 1; d < size; ++d) {
        canvas->Pen()->SetColor(colors[(d - 1) % 4]);
        for (int i = 0; i <= d; ++i) {
            // A pixel at distance d from the corner has x + y == d; those outside the control are
            // skipped, and the OnLeft/OnTop tests below mirror the pattern into the grip's corner.
            int x = i, y = d - i;  // distances from the corner
            if (x >= w || y >= h) continue;
            int px = OnLeft() ? x : w - 1 - x;
            int py = OnTop() ? y : h - 1 - y;
            canvas->SetPixels(px, py, canvas->Pen()->Color());
        }
    }
}

void TSizeGripGx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // The base handler runs first; only the left button starts sizing.
    if (Button != mbLeft || !Parent()) return;
    sizing_ = true;
    // The start mouse point and parent bounds are kept, and every move is measured from them, so
    // the size does not drift over many moves.
    startMouse_ = ClientToScreen(TPoint(X, Y));
    startBounds_ = Parent()->BoundsRect();
    // Mouse capture keeps moves arriving while the pointer is outside the grip.
    SetMouseCapture(true);
}

void TSizeGripGx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // moving_ stops the handler from running again while the parent is being resized below.
    if (!sizing_ || moving_ || !Parent() || !(Shift & ssLeft)) return;
    TPoint now = ClientToScreen(TPoint(X, Y));
    int dx = now.X - startMouse_.X, dy = now.Y - startMouse_.Y;
    TRect area;
    SystemParametersInfoGx(SPI_GETWORKAREA, 0, &area, 0);
    TRect r = startBounds_;
    int minW = Width(), minH = Height();
    // Each edge moves by the mouse offset and keeps the parent at least as large as the grip. The
    // min and max keep the clamp's low bound at or below its high bound; dragging a right edge
    // from 500 by +400 with a work area ending at 768 gives 768.
    if (OnLeft()) {
        r.Left = std::clamp(startBounds_.Left + dx, std::min(area.Left, r.Right - minW), r.Right - minW);
    } else {
        r.Right = std::clamp(startBounds_.Right + dx, r.Left + minW, std::max(area.Right, r.Left + minW));
    }
    if (OnTop()) {
        r.Top = std::clamp(startBounds_.Top + dy, std::min(area.Top, r.Bottom - minH), r.Bottom - minH);
    } else {
        r.Bottom = std::clamp(startBounds_.Bottom + dy, r.Top + minH, std::max(area.Bottom, r.Top + minH));
    }
    TWinControl* parent = Parent();
    TRect oldClient = parent->ClientRect();
    moving_ = true;
    {
        // The guard clears moving_ even if SetBoundsRect throws.
        TScopeGuard reset([&] { moving_ = false; });
        parent->SetBoundsRect(r);
    }
    // Only a real client-size change is reported, and the grip is pinned to the new corner, since
    // a right or bottom corner has moved away.
    if (parent->ClientRect() != oldClient) {
        if (OnParentResized) OnParentResized(this);
        UpdatePosition();
    }
}

void TSizeGripGx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Capture is released only when left-button sizing was under way.
    if (Button == mbLeft && sizing_) {
        sizing_ = false;
        SetMouseCapture(false);
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Edit-button settings

TButtonPaintKindGx EditButtonStyleToPaintKind(TEditButtonStyleGx Style) {
    // The glyph style maps to the up/down kind; TEditButtonControlGx paints that style itself and
    // does not go through this mapping.
    switch (Style) {
        case ebsDropDownGx: return bpkDropDownGx;
        case ebsEllipsisGx: return bpkEllipsisGx;
        case ebsGlyphGx:
        case ebsUpDownGx: return bpkUpDownGx;
        case ebsPlusGx: return bpkPlusGx;
        case ebsMinusGx: return bpkMinusGx;
    }
    // Values outside the switch fall back to the drop-down look.
    return bpkDropDownGx;
}

TEditButtonGx::TEditButtonGx(TCollection* Collection)
    : TCollectionItem(Collection), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = MakeEvent(this, &TEditButtonGx::GlyphChanged);
}

TEditButtonGx::TEditButtonGx(TComponent* EditControl, bool Visible)
    : TCollectionItem(nullptr), editControl_(EditControl), glyph_(std::make_unique<TBitmap>()), visible_(Visible) {
    // The starting visibility is also the default, so IsVisibleStored is false until it changes.
    defaultVisible_ = Visible;
    glyph_->OnChange = MakeEvent(this, &TEditButtonGx::GlyphChanged);
}

TEditButtonGx::~TEditButtonGx() = default;

void TEditButtonGx::Notify() {
    // Inside a collection, Changed(false) lets the collection's Update report it; a button on its
    // own raises OnChanged instead.
    if (Collection())
        Changed(false);
    else if (OnChanged)
        OnChanged(this);
}

void TEditButtonGx::GlyphChanged(TObject*) { Notify(); }

void TEditButtonGx::Assign(TPersistent* Source) {
    auto* b = dynamic_cast<TEditButtonGx*>(Source);
    if (!b) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The edit control the button belongs to is not copied; all the listed settings are, followed
    // by a single Notify.
    dropdownMenu_ = b->dropdownMenu_;
    glyph_->Assign(b->glyph_.get());
    hint_ = b->hint_;
    numGlyphs_ = b->numGlyphs_;
    shortCut_ = b->shortCut_;
    style_ = b->style_;
    visible_ = b->visible_;
    width_ = b->width_;
    OnClick = b->OnClick;
    OnDown = b->OnDown;
    Notify();
}

void TEditButtonGx::SetDropdownMenu(TComponent* Value) {
    if (Value == dropdownMenu_) return;
    dropdownMenu_ = Value;
    Notify();
}

// There is no Notify here; reporting the change is left to the glyph's OnChange handler.
void TEditButtonGx::SetGlyph(TBitmap* Value) { glyph_->Assign(Value); }

void TEditButtonGx::SetHint(const AnsiString& Value) {
    if (Value == hint_) return;
    hint_ = Value;
    Notify();
}

void TEditButtonGx::SetNumGlyphs(int Value) {
    // Counts below 1 become 1, so 0 and -3 both store 1.
    if (Value < 1) Value = 1;
    if (Value == numGlyphs_) return;
    numGlyphs_ = Value;
    Notify();
}

void TEditButtonGx::SetShortCut(TShortCut Value) {
    if (Value == shortCut_) return;
    shortCut_ = Value;
    Notify();
}

void TEditButtonGx::SetStyle(TEditButtonStyleGx Value) {
    if (Value == style_) return;
    style_ = Value;
    Notify();
}

void TEditButtonGx::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    Notify();
}

void TEditButtonGx::SetWidth(int Value) {
    if (Value == width_) return;
    width_ = Value;
    Notify();
}

// Stored only when it differs from this instance's own default, which InitDefaults sets per class.
bool TEditButtonGx::IsShortCutStored() const { return shortCut_ != defaultShortCut_; }
bool TEditButtonGx::IsVisibleStored() const { return visible_ != defaultVisible_; }

void TEditButtonGx::InitDefaults(bool Visible, TShortCut ShortCut) {
    // The current value and the default are set together, so a fresh button has nothing to store.
    visible_ = defaultVisible_ = Visible;
    shortCut_ = defaultShortCut_ = ShortCut;
}

TVisibleEditButtonGx::TVisibleEditButtonGx(TCollection* Collection) : TEditButtonGx(Collection) {
    // Starts visible with Alt+Down as its shortcut.
    InitDefaults(true, ::ShortCut(VK_DOWN, ssAlt));
}

TVisibleEditButtonGx::TVisibleEditButtonGx(TComponent* EditControl) : TEditButtonGx(EditControl, true) {
    InitDefaults(true, ::ShortCut(VK_DOWN, ssAlt));
}

TEditButtonsGx::TEditButtonsGx(TPersistent* AOwner, TCollectionItemClass ItemClass)
    : TCollection(ItemClass), owner_(AOwner) {}

void TEditButtonsGx::Update(TCollectionItem* Item) {
    (void)Item;
    // Any item change, whichever item, is reported as one OnChange for the collection.
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TSpecRowGx

TSpecRowGx::TSpecRowGx(TPersistent* AOwner) : owner_(AOwner), font_(std::make_unique<TFont>()) {
    // FontChanged tells the row's own edits apart from syncing with the owner's font.
    font_->OnChange = MakeEvent(this, &TSpecRowGx::FontChanged);
}

TSpecRowGx::~TSpecRowGx() = default;

void TSpecRowGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSpecRowGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // The setters run inside BeginUpdate/EndUpdate, so a copy raises at most one OnChange.
    BeginUpdate();
    SetCellsText(s->cellsText_);
    // Colour and font are copied only when the source set them, so a source that follows its owner
    // leaves this row's values as they were.
    if (s->colorAssigned_) SetColor(s->color_);
    if (s->fontAssigned_) SetFont(s->font_.get());
    SetShortCut(s->shortCut_);
    SetShowIfNotInKeyList(s->showIfNotInKeyList_);
    SetValue(s->value_);
    SetVisible(s->visible_);
    EndUpdate();
}

void TSpecRowGx::SetCellsText(const AnsiString& Value) {
    if (Value == cellsText_) return;
    cellsText_ = Value;
    // Cells are rebuilt only when the text actually changes.
    cells_.clear();
    const size_t n = Value.size();
    // Control characters (codes 1 to 31) are skipped between cells and end an unquoted cell.
    auto control = [&](size_t i) {
        unsigned char c = static_cast<unsigned char>(Value[i]);
        return c >= 1 && c <= 31;
    };
    size_t i = 0;
    while (i < n) {
        while (i < n && control(i)) ++i;
        if (i >= n) break;
        AnsiString cell;
        // A quoted cell may hold ';' and writes a quote as two quotes: a;"b;""c";d gives the cells
        // a, b;"c and d.
        if (Value[i] == '"') {
            ++i;
            while (i < n) {
                if (Value[i] == '"') {
                    if (i + 1 < n && Value[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += Value[i++];
            }
            // Whatever follows the closing quote up to the separator is not part of the cell.
            while (i < n && Value[i] != ';') ++i;
        } else {
            while (i < n && Value[i] != ';' && !control(i)) cell += Value[i++];
            while (i < n && control(i)) ++i;
            while (i < n && Value[i] != ';') ++i;
        }
        cells_.push_back(cell);
        // A trailing ';' adds no empty cell, since the loop ends at the end of the text.
        if (i < n && Value[i] == ';') ++i;
    }
    Changed();
}

AnsiString TSpecRowGx::GetCellText(int Index) const {
    // An index out of range answers an empty string instead of failing.
    if (Index < 0 || Index >= CellCount()) return AnsiString();
    return cells_[static_cast<size_t>(Index)];
}

TColor TSpecRowGx::OwnerColor() const {
    // Only an owner that is a TControl lends its colour; any other owner gives clWindow.
    if (auto* control = dynamic_cast<TControl*>(owner_)) return control->Color();
    return clWindow;
}

TFont* TSpecRowGx::OwnerFont() const {
    if (auto* control = dynamic_cast<TControl*>(owner_)) return control->Font();
    return nullptr;
}

TColor TSpecRowGx::Color() const { return colorAssigned_ ? color_ : OwnerColor(); }

void TSpecRowGx::SetColor(TColor Value) {
    // The first SetColor always marks the colour as set, even when it equals the current value.
    if (colorAssigned_ && Value == color_) return;
    color_ = Value;
    colorAssigned_ = true;
    Changed();
}

TFont* TSpecRowGx::Font() const {
    // While no font is set here, each read copies the owner's font, or a default TFont, into
    // font_; syncingFont_ keeps that copy from counting as an edit.
    if (!fontAssigned_) {
        // Follow the owner's font until one is set here.
        auto* self = const_cast<TSpecRowGx*>(this);
        self->syncingFont_ = true;
        if (TFont* owner = OwnerFont()) {
            font_->Assign(owner);
        } else {
            TFont defaults;
            font_->Assign(&defaults);
        }
        self->syncingFont_ = false;
    }
    return font_.get();
}

void TSpecRowGx::SetFont(TFont* Value) {
    font_->Assign(Value);
    fontAssigned_ = true;
    Changed();
}

void TSpecRowGx::FontChanged(TObject*) {
    // Edits made through the pointer Font returns end up here and mark the font as set, so it
    // stops following the owner.
    if (syncingFont_) return;
    fontAssigned_ = true;
    Changed();
}

void TSpecRowGx::SetShortCut(TShortCut Value) {
    if (Value == shortCut_) return;
    shortCut_ = Value;
    Changed();
}

void TSpecRowGx::SetShowIfNotInKeyList(bool Value) {
    if (Value == showIfNotInKeyList_) return;
    showIfNotInKeyList_ = Value;
    Changed();
}

void TSpecRowGx::SetValue(const Variant& Value) {
    // Both value and type must match to count as unchanged: integer 1 replacing double 1.0 is
    // still stored and reported.
    if (VarEquals(Value, value_) && VarType(Value) == VarType(value_)) return;
    value_ = Value;
    Changed();
}

void TSpecRowGx::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    Changed();
}

void TSpecRowGx::Changed() {
    // Inside an update only a pending mark is kept; EndUpdate reports it.
    if (updateCount_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TSpecRowGx::EndUpdate() {
    // An EndUpdate without a matching start is ignored; the last one reports once if anything
    // changed.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0 && pending_) {
        pending_ = false;
        Changed();
    }
}

// ---------------------------------------------------------------------------
// TMRUListGx

TMRUListGx::TMRUListGx(TComponent* AOwner) : owner_(AOwner), items_(std::make_unique<TStringList>()) {}

TMRUListGx::~TMRUListGx() = default;

void TMRUListGx::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TMRUListGx*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Items are copied before the limit, so the copy is trimmed to the new limit; Rows and
    // CaseSensitive are copied without their setters.
    SetActive(s->active_);
    items_->Assign(s->items_.get());
    SetLimit(s->limit_);
    rows_ = s->rows_;
    caseSensitive_ = s->caseSensitive_;
}

void TMRUListGx::SetActive(bool Value) {
    if (Value == active_) return;
    active_ = Value;
    if (OnActiveChanged) OnActiveChanged(this);
}

void TMRUListGx::SetItems(TStrings* Value) { items_->Assign(Value); }

void TMRUListGx::SetLimit(int Value) {
    // Lowering the limit drops items at once.
    if (Value == limit_) return;
    limit_ = Value;
    TrimToLimit();
}

void TMRUListGx::TrimToLimit() {
    while (items_->Count() > 0 && items_->Count() > limit_) items_->Delete(0);
}

void TMRUListGx::Add(const AnsiString& Text) {
    // Text is trimmed first; blank text is not recorded.
    AnsiString s = Trim(Text);
    if (s.empty()) return;
    for (int i = 0; i < items_->Count(); ++i) {
        AnsiString item = items_->Strings(i);
        bool equal = caseSensitive_ ? item == s : AnsiCompareTextGx(item, s) == 0;
        // A text already in the list, compared with or without case as set, is moved to the end as
        // the newest and keeps its stored spelling instead of being added twice.
        if (equal) {
            items_->Move(i, items_->Count() - 1);
            return;
        }
    }
    items_->Add(s);
    TrimToLimit();
}

bool TMRUListGx::ItemBeginsWith(const AnsiString& Item, const AnsiString& Text) const {
    // substr stops at the item's end, so an item shorter than Text only matches if it equals Text;
    // an empty Text matches every item.
    const AnsiString head = Item.substr(0, Text.size());
    return caseSensitive_ ? head == Text : AnsiCompareTextGx(head, Text) == 0;
}

bool TMRUListGx::FilterItemsTo(TStrings* List, const AnsiString& Text) {
    List->BeginUpdate();
    List->Clear();
    bool complete = true;
    for (int i = 0; i < items_->Count(); ++i) {
        // Every 100 items a pending key-down is looked for without removing it, so the next
        // keystroke can stop a long filter; the list then holds only what was matched so far and
        // false is returned.
        if (i > 0 && i % 100 == 0 && cancelFilterOnKey_) {
            TMsg m;
            if (PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
                complete = false;
                break;
            }
        }
        const AnsiString item = items_->Strings(i);
        bool accept = ItemBeginsWith(item, Text);
        // OnFilterItem sees each item's default verdict and can change it.
        if (OnFilterItem) OnFilterItem(this, accept);
        if (accept) List->Add(item);
    }
    List->EndUpdate();
    return complete;
}

void TMRUListGx::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TMRUListGx::CloseUp(bool Accept) {
    if (OnCloseUp) OnCloseUp(this, Accept);
}

// ---------------------------------------------------------------------------
// Data helpers

void TDataLinkGx::DataEvent(TDataEvent Event, intptr_t Info) {
    // The base link handles the event before it is forwarded.
    TDataLink::DataEvent(Event, Info);
    if (OnDataEvent) OnDataEvent(Event, Info);
}

TDatasetFieldValueListGx::TDatasetFieldValueListGx()
    : source_(std::make_unique<TDataSource>(nullptr)),
      link_(std::make_unique<TDataLinkGx>()),
      values_(std::make_unique<TStringList>()) {
    // Sorted with duplicates ignored, so each distinct text is held once, in order.
    values_->SetSorted(true);
    values_->SetDuplicates(dupIgnore);
    // The private data source lets the link see the events of whichever data set is assigned
    // later.
    link_->SetDataSource(source_.get());
    link_->OnDataEvent = MakeEvent(this, &TDatasetFieldValueListGx::DataEvent);
}

TDatasetFieldValueListGx::~TDatasetFieldValueListGx() {
    // The handler is cleared before the link is detached, so an event raised while detaching no
    // longer reaches this object.
    link_->OnDataEvent.Clear();
    link_->SetDataSource(nullptr);
}

void TDatasetFieldValueListGx::SetFieldName(const AnsiString& Value) {
    if (Value == fieldName_) return;
    fieldName_ = Value;
    // The list is rebuilt lazily, on the next Values call.
    dirty_ = true;
}

void TDatasetFieldValueListGx::SetDataSet(TDataSet* Value) {
    if (Value == source_->DataSet()) return;
    source_->SetDataSet(Value);
    dirty_ = true;
}

// Any data event, including a scroll, marks the list stale.
void TDatasetFieldValueListGx::DataEvent(TDataEvent, intptr_t) { dirty_ = true; }

TStrings* TDatasetFieldValueListGx::Values() {
    if (!dirty_) return values_.get();
    values_->Clear();
    TDataSet* ds = DataSet();
    // A closed data set or a missing field yields an empty list.
    TField* field = ds && ds->Active() ? ds->FindField(fieldName_) : nullptr;
    if (field) {
        // Reading the values leaves the user on the record where they were.
        TBookmarkStr here = ds->Bookmark();
        {
            // The walk runs with the data set's controls disabled, in this scope, and goes back to
            // the starting bookmark while it is still valid.
            TControlsDisabled controlsDisabled(ds);
            // Each record's display text, not its raw value, goes into the list.
            for (ds->First(); !ds->Eof(); ds->Next()) values_->Add(field->Text());
            if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
        }
    }
    // Cleared only after the walk, so events raised by the walk do not leave the fresh list marked
    // stale.
    dirty_ = false;
    return values_.get();
}

// ---------------------------------------------------------------------------
// TEditButtonControlGx

TEditButtonControlGx::TEditButtonControlGx(TComponent* AOwner) : TSpeedButton(AOwner) {}

// The timer is owned by this control; stopping it keeps further ticks from being acted on.
TEditButtonControlGx::~TEditButtonControlGx() { StopTimer(); }

void TEditButtonControlGx::SetStyle(TEditButtonStyleGx Value) {
    if (Value == style_) return;
    style_ = Value;
    Invalidate();
}

void TEditButtonControlGx::SetActive(bool Value) {
    if (Value == active_) return;
    active_ = Value;
    Invalidate();
}

void TEditButtonControlGx::SetAlwaysDown(bool Value) {
    alwaysDown_ = Value;
    if (Value) {
        // The group index is set before Down, and AllowAllUp is allowed before Down is cleared,
        // the order a grouped speed button needs to stay down or come up; button number 1 paints
        // it pressed.
        SetGroupIndex(1);
        SetDown(true);
        SetAllowAllUp(false);
        SetButtonNum(1);
    } else {
        SetAllowAllUp(true);
        SetDown(false);
        SetGroupIndex(0);
        SetButtonNum(0);
    }
}

bool TEditButtonControlGx::Pressed() const {
    // Down as the speed button sees it, unless the pointer has since been dragged off the pressed
    // half.
    return (State() == bsDown || State() == bsExclusive) && !released_;
}

void TEditButtonControlGx::SetButtonNum(int Value) {
    if (Value == buttonNum_) return;
    buttonNum_ = Value;
    Invalidate();
}

void TEditButtonControlGx::UpdateButtonNum(int Y) {
    if (!Pressed()) {
        SetButtonNum(0);
    } else if (style_ == ebsUpDownGx) {
        // Up/down: rows above half are button 1, rows below Height - half are button 2, and the
        // rows between are neither. Height 21: Y 0-9 gives 1, Y 12-20 gives 2, Y 10 and 11 give 0.
        int half = Height() / 2;
        SetButtonNum(Y < half ? 1 : (Y > Height() - half ? 2 : 0));
    } else {
        SetButtonNum(1);
    }
}

void TEditButtonControlGx::DoButtonDown(bool TopButton, bool& AutoRepeat, bool& Handled) {
    if (OnDown) OnDown(this, TopButton, AutoRepeat, Handled);
}

void TEditButtonControlGx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Both flags are reset before the base handler, which updates the button state that Pressed
    // reads.
    released_ = false;
    noDoClick_ = false;
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    UpdateButtonNum(Y);
    // A press in the dead middle row starts nothing.
    if (buttonNum_ == 0) return;
    // Up/down repeats by default; an OnDown handler can turn repeating on or off for any style.
    bool autoRepeat = style_ == ebsUpDownGx;
    bool handled = false;
    DoButtonDown(buttonNum_ == 1, autoRepeat, handled);
    if (autoRepeat) {
        if (!timer_) {
            // Created once and owned by this control; the first repeat comes after 400 ms.
            timer_ = new TTimer(this);
            timer_->SetEnabled(false);
            timer_->SetOnTimer(MakeEvent(this, &TEditButtonControlGx::TimerTick));
        }
        timer_->SetInterval(400);
        timer_->SetEnabled(true);
    }
}

void TEditButtonControlGx::TimerTick(TObject*) {
    // After the first tick repeats come every 100 ms.
    timer_->SetInterval(100);
    // While released or between the halves the tick does nothing, but the timer keeps running
    // until MouseUp stops it.
    if (!Pressed() || buttonNum_ == 0) return;
    bool autoRepeat = style_ == ebsUpDownGx;
    bool handled = false;
    DoButtonDown(buttonNum_ == 1, autoRepeat, handled);
    if (!autoRepeat) StopTimer();
}

void TEditButtonControlGx::StopTimer() {
    if (timer_) timer_->SetEnabled(false);
}

void TEditButtonControlGx::MouseMove(TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseMove(Shift, X, Y);
    if (style_ != ebsUpDownGx || !(Shift & ssLeft) || !Pressed()) return;
    int half = Height() / 2;
    // Leaving the pressed half lets the button go.
    if ((buttonNum_ == 2 && Y < half) || (buttonNum_ == 1 && Y > Height() - half)) {
        released_ = true;
        SetButtonNum(0);
        Invalidate();
    }
}

void TEditButtonControlGx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Set before the base MouseUp so that a Click it raises for a released up/down button is
    // swallowed.
    if (style_ == ebsUpDownGx && !Pressed()) noDoClick_ = true;
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    released_ = false;
    // With released_ cleared, the button number follows the state the base handler left.
    UpdateButtonNum(Y);
    StopTimer();
}

void TEditButtonControlGx::Click() {
    // One swallowed click per flag.
    if (noDoClick_) {
        noDoClick_ = false;
        return;
    }
    TSpeedButton::Click();
}

void TEditButtonControlGx::Paint() {
    TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
    // The glyph style uses the speed button's own painting, with a flat border added only when
    // Flat is on.
    if (style_ == ebsGlyphGx) {
        TSpeedButton::Paint();
        if (Flat()) {
            TRect r = ClientRect();
            HDC dc = CanvasDC(Canvas());
            if (active_ && Pressed())
                DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
            else if (active_)
                DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            else {
                Canvas()->Brush()->SetColor(parentColor);
                Canvas()->FrameRect(r);
            }
        }
        return;
    }
    // The pressed half is passed only while Pressed holds, so a released up/down paints both
    // arrows up.
    PaintButtonControlGx(CanvasDC(Canvas()), ClientRect(), parentColor, EditButtonStyleToPaintKind(style_),
                         Pressed() ? buttonNum_ : 0, Flat(), active_, Enabled(), BST_UNCHECKED);
}

// ---------------------------------------------------------------------------
// TPopupListboxGx

TPopupListboxGx::TPopupListboxGx(TComponent* AOwner) : TCustomListBox(AOwner) {
    // Starts hidden, out of the tab order and borderless, with fixed-height owner-drawn rows.
    SetVisible(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(GetTextHeight());
    // The grip is a child of the list and starts at its corner.
    grip_ = new TSizeGripGx(this);
    grip_->SetParent(this);
    grip_->UpdatePosition();
}

TPopupListboxGx::~TPopupListboxGx() = default;

void SetDropDownWindowParams(TCreateParams& Params, bool Ctl3D) {
    // A popup with no owner window, a tool window kept on top that does not take activation; with
    // Ctl3D no WS_BORDER is used, and the border is painted in WM_NCPAINT.
    Params.Style = WS_POPUP | WS_CLIPCHILDREN | (Ctl3D ? DWORD(0) : DWORD(WS_BORDER));
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.ClassStyle |= CS_SAVEBITS;
    Params.WndParent = nullptr;
}

void TPopupListboxGx::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    SetDropDownWindowParams(Params, Ctl3D());
}

void TPopupListboxGx::CreateWnd() {
    // The grip is pinned again once the window exists and has its real client size.
    TCustomListBox::CreateWnd();
    if (grip_) grip_->UpdatePosition();
}

int TPopupListboxGx::GetTextHeight() {
    // Measured off screen: the window need not exist yet.
    HDC dc = CreateScreenDC();
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(Font());
    int height = canvas.TextHeight("Wg");
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
    return height;
}

void TPopupListboxGx::CMFontChanged(TMessage& Message) {
    TCustomListBox::CMFontChanged(Message);
    // The new row height is followed by SetBounds, which snaps the height to whole rows.
    SetItemHeight(GetTextHeight());
    SetBounds(Left(), Top(), Width(), Height());
}

// Rows that fit between the borders, at least 1; the inner max keeps a zero row height from
// dividing.
int TPopupListboxGx::RowCount() { return std::max(1, (Height() - 2 * BorderWidth()) / std::max(1, ItemHeight())); }

void TPopupListboxGx::SetRowCount(int Value) {
    SetHeight(std::max(1, Value) * ItemHeight() + 2 * BorderWidth());
}

void TPopupListboxGx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Whole rows only.
    int border = 2 * BorderWidth();
    int rowHeight = std::max(1, ItemHeight());
    // The height snaps down to whole rows plus borders: rows of 16, border 1 and 100 asked give 6
    // rows and 98.
    int rows = std::max(1, (AHeight - border) / rowHeight);
    TCustomListBox::SetBounds(ALeft, ATop, AWidth, rows * rowHeight + border);
}

void TPopupListboxGx::SetImageList(TCustomImageList* Value) {
    if (Value == imageList_) return;
    // The free notification lets Notification clear the pointer when the image list is destroyed.
    if (imageList_) imageList_->RemoveFreeNotification(this);
    imageList_ = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TPopupListboxGx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomListBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == imageList_) imageList_ = nullptr;
}

void TPopupListboxGx::SetExternalItems(TStrings* Value) {
    externalItems_ = Value;
    // Virtual mode reads each row through ExternalData; the count is taken once here, so a changed
    // list needs another call.
    if (Value) {
        OnData = MakeEvent(this, &TPopupListboxGx::ExternalData);
        SetStyle(lbVirtualOwnerDraw);
        SetCount(Value->Count());
    } else {
        OnData = nullptr;
        SetStyle(lbOwnerDrawFixed);
    }
    SetItemHeight(GetTextHeight());
}

void TPopupListboxGx::ExternalData(TWinControl*, int Index, AnsiString& Data) {
    // Indices outside the list leave Data as it was.
    if (externalItems_ && Index >= 0 && Index < externalItems_->Count()) Data = externalItems_->Strings(Index);
}

void TPopupListboxGx::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* canvas = Canvas();
    // The canvas brush set for the row's state fills the whole row first.
    canvas->FillRect(Rect);
    int textLeft = Rect.Left + 2;
    if (imageList_) {
        int imageIndex = -1;
        if (OnGetImageIndex) OnGetImageIndex(this, Index, imageIndex);
        if (imageIndex >= 0)
            imageList_->Draw(canvas, Rect.Left + 2, Rect.Top + (Rect.Height() - imageList_->Height()) / 2, imageIndex,
                             Enabled());
        // With an image list, text starts past the image width plus 4 pixels, whether or not this
        // row has an image.
        textLeft = Rect.Left + imageList_->Width() + 4;
    }
    AnsiString text = ItemText(Index);
    TRect r(textLeft, Rect.Top, Rect.Right, Rect.Bottom);
    TBrushStyle old = canvas->Brush()->Style();
    // Text is drawn on a clear brush so the row fill shows through, and the old brush style is put
    // back.
    canvas->Brush()->SetStyle(bsClear);
    DrawText(CanvasDC(canvas), text.c_str(), static_cast<int>(text.size()), &r,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    canvas->Brush()->SetStyle(old);
    // The list never holds the keyboard focus, yet shows its item as focused.
    if ((State & odSelected) && !(State & odFocused)) canvas->DrawFocusRect(Rect);
}

void TPopupListboxGx::MouseMove(TShiftState Shift, int X, int Y) {
    // The row under the pointer is selected only when no button is down and the pointer really
    // moved, since mouse-move messages can repeat at one point.
    if (!(Shift & (ssLeft | ssRight | ssMiddle)) && TPoint(X, Y) != lastHover_) {
        lastHover_ = TPoint(X, Y);
        int index = ItemAtPos(lastHover_, true);
        if (index >= 0 && index != ItemIndex()) SetItemIndex(index);
    }
    TCustomListBox::MouseMove(Shift, X, Y);
}

void TPopupListboxGx::TypeAhead(unsigned char C) {
    DWORD now = GetTickCount();
    // Unsigned tick arithmetic keeps working when the tick count wraps; after 2 seconds without a
    // key the search text starts over.
    if (now - lastKeyTime_ > 2000) searchText_.clear();
    lastKeyTime_ = now;
    // The search text stops growing at 32 characters.
    if (searchText_.size() < 32) searchText_ += static_cast<char>(C);
    // LB_SELECTSTRING selects the first item that begins with the typed text, ignoring case.
    Perform(LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(searchText_.c_str()));
}

void TPopupListboxGx::PaintBorder() {
    if (!HandleAllocated()) return;
    // The border is in the non-client area, so it is drawn through the window context.
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;
    TRect r(0, 0, Width(), Height());
    if (Ctl3D()) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    } else {
        HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &r, b);
        DeleteObject(b);
    }
    ReleaseDC(Handle(), dc);
}

void TPopupListboxGx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // Clicks do not activate the popup, so the editor keeps the focus.
        case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
        case WM_GRIPSIDEGX:
            // The side comes from AlignDropDownWindowRect, which has just placed the popup.
            if (grip_) grip_->ChangePosition(static_cast<int>(Message.WParam));
            return;
        case WM_NCCALCSIZE: {
            if (auto* rects = reinterpret_cast<TRect*>(Message.LParam)) {
                // The default client rectangle is computed first, then shrunk by BorderWidth on
                // each side and kept from going negative.
                TCustomListBox::Dispatch(Message);
                int b = BorderWidth();
                InflateRect(&rects[0], -b, -b);
                if (rects[0].Right < rects[0].Left) rects[0].Right = rects[0].Left;
                if (rects[0].Bottom < rects[0].Top) rects[0].Bottom = rects[0].Top;
            }
            return;
        }
        case WM_NCPAINT: PaintBorder(); return;
        case WM_CHAR: {
            // Key-press handlers get the first chance; every character is then used here and never
            // reaches the list's own search.
            if (DoKeyPress(Message)) return;
            auto c = static_cast<unsigned char>(Message.WParam & 0xFF);
            if (c == VK_BACK || c == VK_ESCAPE)
                searchText_.clear();
            else if (c >= 32)
                TypeAhead(c);
            return;
        }
        case WM_MOUSEWHEEL: {
            int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
            // One row per wheel message whatever its delta: scrolling up selects the row above.
            int index = ItemIndex() + (delta > 0 ? -1 : 1);
            if (index >= 0 && index < Count()) SetItemIndex(index);
            Message.Result = 1;
            return;
        }
        case WM_SIZE:
            TCustomListBox::Dispatch(Message);
            // After the list resizes, the grip is pinned to its new corner.
            if (grip_) grip_->UpdatePosition();
            return;
        default: break;
    }
    TCustomListBox::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TMRUListboxGx

TMRUListboxGx::TMRUListboxGx(TComponent* AOwner) : TPopupListboxGx(AOwner) {
    // The list's own scroll bar, hidden until there are more items than rows.
    scrollBar_ = new TScrollBar(this);
    scrollBar_->SetKind(sbVertical);
    scrollBar_->SetVisible(false);
    scrollBar_->SetParent(this);
    scrollBar_->OnScroll = MakeEvent(this, &TMRUListboxGx::BarScrolled);
}

void TMRUListboxGx::UpdateScrollBar() {
    // updating_ stops a nested run while the bar and grip are being changed.
    if (updating_ || !scrollBar_) return;
    updating_ = true;
    // The window's own bar gives way to ours.
    if (HandleAllocated()) ShowScrollBar(Handle(), SB_VERT, 0);
    TSizeGripGx* grip = SizeGrip();
    bool gripRight = grip->Position() == sgpTopRight || grip->Position() == sgpBottomRight;
    // Rows that fit in the client area, at least 1. A client height of 112 with rows of 16 gives
    // 7, so 10 items show the bar.
    int rows = std::max(1, ClientHeight() / std::max(1, ItemHeight()));
    int count = Count();
    if (count > rows) {
        int width = GetSystemMetrics(SM_CXVSCROLL);
        int top = 0, height = ClientHeight();
        // On the grip's side the bar is shortened by the grip's height, and starts below it when
        // the grip is at the top.
        if (gripRight && grip->Visible()) {
            height -= grip->Height();
            if (grip->Position() == sgpTopRight) top = grip->Height();
        }
        scrollBar_->SetBounds(ClientWidth() - width, top, width, std::max(0, height));
        // The bar's position is the selected index, its range every item and its page the visible
        // rows.
        scrollBar_->SetParams(std::max(0, ItemIndex()), 0, count - 1);
        scrollBar_->SetPageSize(rows);
        scrollBar_->SetVisible(true);
        // A bar on the grip's side makes the grip square instead of triangular.
        if (gripRight) grip->SetTriangleWindow(false);
    } else {
        scrollBar_->SetVisible(false);
        grip->SetTriangleWindow(true);
    }
    updating_ = false;
}

void TMRUListboxGx::ItemsChanged() {
    TPopupListboxGx::ItemsChanged();
    UpdateScrollBar();
}

void TMRUListboxGx::BarScrolled(TObject*, TScrollCode, int& ScrollPos) {
    // Moving the bar selects the item at its position.
    if (ScrollPos >= 0 && ScrollPos < Count()) SetItemIndex(ScrollPos);
}

void TMRUListboxGx::Dispatch(TMessage& Message) {
    // The base handler runs first, so the bar sees the selection and size each message leaves.
    TPopupListboxGx::Dispatch(Message);
    // Whatever the message moved, the bar follows.
    switch (Message.Msg) {
        case WM_SIZE:
        case WM_GRIPSIDEGX:
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_MOUSEWHEEL:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case LB_SETCURSEL:
        case LB_SELECTSTRING: UpdateScrollBar(); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// TPopupMonthCalendarGx

TPopupMonthCalendarGx::TPopupMonthCalendarGx(TComponent* AOwner) : TMonthCalendar(AOwner) {
    // Starts hidden and out of the tab order, sized to the calendar's own minimum.
    SetVisible(false);
    SetTabStop(false);
    UpdateSize();
}

void TPopupMonthCalendarGx::CreateParams(TCreateParams& Params) {
    TMonthCalendar::CreateParams(Params);
    // A popup like the list box's, but without the topmost flag.
    Params.Style = WS_POPUP | (Ctl3D() ? DWORD(0) : DWORD(WS_BORDER));
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    Params.ClassStyle |= CS_SAVEBITS;
    Params.WndParent = nullptr;
}

void TPopupMonthCalendarGx::CreateWnd() {
    TMonthCalendar::CreateWnd();
    // The minimum size is asked for again once the window exists.
    UpdateSize();
}

void TPopupMonthCalendarGx::UpdateSize() {
    TRect r;
    // The control's minimum rectangle plus the border on both sides.
    Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r));
    SetBounds(Left(), Top(), r.Width() + 2 * BorderWidth(), r.Height() + 2 * BorderWidth());
}

void TPopupMonthCalendarGx::CloseUp(bool Accept) {
    // Closing is passed to an owner that implements IPopupOwnerGx; otherwise nothing happens.
    if (auto* owner = dynamic_cast<IPopupOwnerGx*>(Owner())) owner->CloseUp(Accept);
}

void TPopupMonthCalendarGx::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
        case WM_KEYDOWN:
            // Return accepts and Escape cancels; other keys reach the calendar.
            if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
                CloseUp(Message.WParam == VK_RETURN);
                return;
            }
            break;
        case WM_MOUSEWHEEL: {
            int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
            // Wheel down moves one day on and wheel up one day back.
            SetDate(Date() + (delta < 0 ? 1 : -1));
            Message.Result = 1;
            return;
        }
        case WM_LBUTTONDOWN: {
            // The calendar takes the click first, so that a clicked date is chosen.
            TMonthCalendar::WndProc(Message);
            MCHITTESTINFO info;
            info.pt = TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
            UINT hit = info.uHit;
            // Closes accepting for hits the test counts as a date, but not the day-name row or the
            // previous/next buttons; a date hit inside the calendar is taken from the hit info
            // first.
            if ((hit & MCHT_CALENDARDATE) != 0 && hit != MCHT_CALENDARDAY && hit != MCHT_TITLEBTNNEXT &&
                hit != MCHT_TITLEBTNPREV) {
                if (hit & MCHT_CALENDAR) SetDate(info.st);
                CloseUp(true);
            }
            return;
        }
        case WM_LBUTTONUP: {
            TMonthCalendar::WndProc(Message);
            TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            // A button release outside the client area cancels.
            if (!PtInRect(ClientRect(), p)) CloseUp(false);
            return;
        }
        case WM_KILLFOCUS: {
            HWND to = reinterpret_cast<HWND>(Message.WParam);
            // to names the window receiving the focus; when it is neither this calendar nor one of
            // its children, the close is posted so it runs after the focus change has finished.
            TMonthCalendar::WndProc(Message);
            if (!HandleAllocated() || !to || (to != Handle() && !IsChild(Handle(), to)))
                PostMessage(Handle(), WM_USER + 101, 0, 0);
            return;
        }
        // The message posted on losing the focus: closes without accepting.
        case WM_USER + 101: CloseUp(false); return;
        default: break;
    }
    TMonthCalendar::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Published properties

TESK_PUBLISHED(TSizeGripGx) {
    // The published defaults here say which values are left out when writing.
    Property("Position", &T::Position, &T::SetPosition).Default(sgpBottomRight);
    Property("TriangleWindow", &T::TriangleWindow, &T::SetTriangleWindow).Default(true);
    Property("OnParentResized", &T::OnParentResized, &T::OnParentResized);
}

TESK_PUBLISHED(TEditButtonGx) {
    Property("DropdownMenu", &T::DropdownMenu, &T::SetDropdownMenu);
    Property("Glyph", &T::Glyph, &T::SetGlyph);
    Property("Hint", &T::Hint, &T::SetHint);
    Property("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs).Default(1);
    // Stored is decided per instance, since each button class sets its own default shortcut.
    Property("ShortCut", TypeInfoTShortCut(), &T::ShortCut, &T::SetShortCut).Stored(&T::IsShortCutStored);
    Property("Style", &T::Style, &T::SetStyle).Default(ebsDropDownGx);
    Property("Visible", &T::Visible, &T::SetVisible).Stored(&T::IsVisibleStored);
    Property("Width", &T::Width, &T::SetWidth).Default(0);
    Property("OnClick", &T::OnClick, &T::OnClick);
    Property("OnDown", &T::OnDown, &T::OnDown);
}

TESK_PUBLISHED(TVisibleEditButtonGx) {}

TESK_PUBLISHED(TEditButtonsGx) {}

TESK_PUBLISHED(TSpecRowGx) {
    Property("CellsText", &T::CellsText, &T::SetCellsText);
    // Colour and font are written only when assigned on the row, not taken from the owner.
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Stored(&T::IsColorStored);
    Property("Font", &T::Font, &T::SetFont).Stored(&T::IsFontStored);
    Property("ShortCut", TypeInfoTShortCut(), &T::ShortCut, &T::SetShortCut).Default(32814);
    Property("ShowIfNotInKeyList", &T::ShowIfNotInKeyList, &T::SetShowIfNotInKeyList).Default(true);
    // Null, the default, is not written.
    Property("Value", &T::Value, &T::SetValue).Stored([](const TSpecRowGx& Row) { return !VarIsNull(Row.Value()); });
    Property("Visible", &T::Visible, &T::SetVisible).Default(false);
}

TESK_PUBLISHED(TEditButtonControlGx) {
    Property("Style", &T::Style, &T::SetStyle).Default(ebsDropDownGx);
    Property("Active", &T::Active, &T::SetActive).Default(false);
}

TESK_PUBLISHED(TPopupListboxGx) {}

TESK_PUBLISHED(TMRUListboxGx) {}

TESK_PUBLISHED(TPopupMonthCalendarGx) {}

TESK_PUBLISHED(TMRUListGx) {
    // The defaults say which list settings are left out when writing.
    Property("Active", &T::Active, &T::SetActive).Default(false);
    Property("AutoAdd", &T::AutoAdd, &T::SetAutoAdd).Default(true);
    Property("CaseSensitive", &T::CaseSensitive, &T::SetCaseSensitive).Default(false);
    Property("Items", &T::Items, &T::SetItems);
    Property("Limit", &T::Limit, &T::SetLimit).Default(100);
    Property("Rows", &T::Rows, &T::SetRows).Default(7);
}
