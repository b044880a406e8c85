// How the data-aware grid paints itself: the window message (with an
// off-screen buffer when needed), the paint cycle with the grid's own line
// colours, and the cell painter with its order of the owner's events.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "grid/DBGridGx.h"
#include "grid/DBGridGxCellFrames.h"
#include "grid/DBGridGxDrawing.h"
#include "grid/DBGridGxStyle.h"
#include "grid/DBGridGxTitles.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The canvas's font already draws as Font (the cell before was of the same
// column font, in the same colour): assigning it again would only make the
// canvas build the same font anew for every cell. The handles' descriptions
// are compared, so a font taken over from a handle is never taken for one
// made from its properties.
void UseFont(TCanvas* Canvas, TFont* Font) {
    // Colour is not part of a LOGFONT, so it is compared on its own. A difference in colour,
    // PixelsPerInch or any byte of the two handles' LOGFONT descriptions leads to the full Assign.
    TFont* current = Canvas->Font();
    if (current->Color() == Font->Color() && current->PixelsPerInch() == Font->PixelsPerInch() &&
        std::memcmp(&current->Handle()->LogFont(), &Font->Handle()->LogFont(), sizeof(LOGFONT)) == 0)
        return;
    current->Assign(Font);
}

// Visual themes are off: fixed cells are always drawn the classic way.
constexpr bool kThemesEnabled = false;

// Lines of one area of the grid: the positions of the lines after its
// columns and after its rows.
struct TAreaLines {
    // Lines are kept only where their position falls inside Area, and each one spans Area's full
    // height or width.
    TRect Area;
    std::vector<int> Xs;
    std::vector<int> Ys;
};

// The positions of the lines after cells First..Last of an axis, starting at Pos, up to Limit.
std::vector<int> LinePositions(const TGridAxisDrawInfo& Axis, int First, int Last, int Pos, int Limit) {
    std::vector<int> lines;
    // With a line width of zero or less the list is empty, so an area whose lines are off gets no
    // stroke at all.
    const int lw = Axis.EffectiveLineWidth;
    if (lw <= 0) return lines;
    // The walk stops at Last, at the axis's cell count, or once Pos reaches Limit. A cell that
    // starts before Limit still adds its line, even if that line lies beyond Limit.
    for (int i = First; i <= Last && i < Axis.GridCellCount && Pos < Limit; ++i) {
        const int extent = Axis.GetExtent(i);
        if (extent + lw <= 0) continue;  // a hidden cell takes no room, nor does its line
        // The pen is centred on the coordinate, so lw / 2 puts the line in the middle of the gap.
        // With Pos 0, extent 64 and lw 1 the line is at 64 and the next cell starts at 65. With lw
        // 2 the line is at 65 and the next cell starts at 66.
        lines.push_back(Pos + extent + lw / 2);
        Pos += extent + lw;
    }
    return lines;
}

// Draws the vertical and horizontal lines of an area: kinds switched on in
// the line colour, kinds switched off in the background colour.
void DrawAreaLines(TCanvas* Canvas, const TAreaLines& L, int VertWidth, int HorzWidth, bool VertOn, bool HorzOn,
                   TColor LineColor, TColor BackColor) {
    // An empty area draws nothing, not even background-coloured lines.
    if (IsRectEmpty(L.Area)) return;
    HDC dc = CanvasDC(Canvas);
    // Pens wider than one pixel are geometric with flat end caps and mitred joins, so a line ends
    // exactly at the area's edge instead of running past it with a round cap. One-pixel lines use
    // a plain cosmetic pen.
    auto stroke = [&](const std::vector<TPoint>& points, int width, TColor color) {
        if (points.empty() || width <= 0) return;
        LOGBRUSH lb;
        lb.lbStyle = BS_SOLID;
        lb.lbColor = static_cast<COLORREF>(ColorToRGB(color));
        HPEN pen = width > 1 ? ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                            static_cast<DWORD>(width), &lb, 0, nullptr)
                             : CreatePen(PS_SOLID, 1, lb.lbColor);
        HGDIOBJ old = SelectObject(dc, pen);
        // Every pair of points becomes its own two-point polyline, so a single PolyPolyline call
        // draws all the lines of one kind.
        std::vector<DWORD> counts(points.size() / 2, 2);
        PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
        // The old pen is selected back before the new one is deleted, because a pen still selected
        // into a DC must not be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    std::vector<TPoint> v;
    for (int x : L.Xs) {
        // The range is half-open: a line lying exactly on Right (or, below, on Bottom) is left to
        // the neighbouring area that starts there.
        if (x < L.Area.Left || x >= L.Area.Right) continue;
        v.push_back(TPoint(x, L.Area.Top));
        v.push_back(TPoint(x, L.Area.Bottom));
    }
    stroke(v, VertWidth, VertOn ? LineColor : BackColor);
    std::vector<TPoint> h;
    for (int y : L.Ys) {
        if (y < L.Area.Top || y >= L.Area.Bottom) continue;
        h.push_back(TPoint(L.Area.Left, y));
        h.push_back(TPoint(L.Area.Right, y));
    }
    stroke(h, HorzWidth, HorzOn ? LineColor : BackColor);
}

// Maps the grid's check state to a button check state. Every state other than checked or grayed is
// drawn unchecked.
UINT CheckStateOf(TCheckBoxState State) {
    switch (State) {
        case cbChecked: return BST_CHECKED;
        case cbGrayed: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
    }
}

// A check box of the standard size centred in R (R's extent where R is smaller).
void DrawCheckBoxCell(TCanvas* Canvas, const TRect& R, TCheckBoxState State, bool Flat) {
    // Each axis is centred only when R has room to spare. If R is 40 wide and the box 13, box.Left
    // is R.Left + 13 (27 / 2) and box.Right is R.Left + 26. A narrower R keeps its own extent.
    const int w = DefaultCheckBoxWidth();
    const int h = DefaultCheckBoxHeight();
    TRect box = R;
    if (R.Width() > w) {
        box.Left = R.Left + (R.Width() - w) / 2;
        box.Right = box.Left + w;
    }
    if (R.Height() > h) {
        box.Top = R.Top + (R.Height() - h) / 2;
        box.Bottom = box.Top + h;
    }
    // The brush's current colour is passed on as the background behind the box.
    PaintButtonControlGx(CanvasDC(Canvas), box, Canvas->Brush()->Color(), bpkCheckBoxGx, 0, Flat, false, true,
                         static_cast<int>(CheckStateOf(State)));
}

// Ellipsis and up-down styles map to their own button styles. Every other style, the simple one
// included, yields a drop-down button, so CellButtons checks for esSimpleGx before it calls this.
TEditButtonStyleGx ButtonStyleOf(TEditStyleGx Style) {
    switch (Style) {
        case esEllipsisGx: return ebsEllipsisGx;
        case esUpDownGx: return ebsUpDownGx;
        default: return ebsDropDownGx;
    }
}

}  // namespace

// The parts of painting that reach into the grid's state.
struct TDBGridGxPainter {
    static void Lines(TCustomDBGridGx* G, const TGridDrawInfo& Info);
    static void Cells(TCustomDBGridGx* G, const TGridDrawInfo& Info);
    static void Indicator(TCustomDBGridGx* G, int ACol, int ARow, TRect R, TGridDrawState AState,
                          const TCellTypeGx& CellType, int XFrameOffs);
    static void Title(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, TRect& R, TGridDrawState AState,
                      const TCellTypeGx& CellType, int XFrameOffs, int YFrameOffs, bool& Highlighted, bool& Pressed,
                      TColor& TitleColor);
    static void DataCell(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, const TRect& Cell, TRect& R,
                         TGridDrawState AState, bool Has3D, int XFrameOffs, int YFrameOffs, bool& Highlighted);
    static void Footer(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, TRect& R, TGridDrawState AState,
                       const TCellTypeGx& CellType, bool Has3D, int XFrameOffs, int YFrameOffs, bool& Highlighted);
    static void CellButtons(TCustomDBGridGx* G, TColumnGx* Column, TRect R, bool Has3D);
    static bool DuplicateOfPrevious(TCustomDBGridGx* G, TColumnGx* Column, int ARow, const AnsiString& Text);
    static void IncSearchText(TCustomDBGridGx* G, TColumnGx* Column, const TRect& R, int XFrameOffs, int YFrameOffs);
    static bool ActiveControl(TCustomDBGridGx* G);
};

// ---------------------------------------------------------------------------
// The window message

void TCustomDBGridGx::WMPaint(TMessage& Message) {
    // This only switches the flag on. A later paint in which the condition no longer holds leaves
    // it as it was.
    if (NeedsBufferedPaint() && !DBGridGxSettings().DisableBufferedPaint) bufferedPaint_ = true;
    // A nonzero WParam is a DC to paint into. The nested call below passes the memory DC that way,
    // so it falls through to the base grid's painting instead of buffering again.
    if (bufferedPaint_ && Message.WParam == 0) {
        HDC screen = CreateScreenDC();
        // The bitmap is made compatible with the screen, not with the memory DC, because a bitmap
        // made compatible with a fresh memory DC would be monochrome.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, ClientWidth(), ClientHeight());
        DeleteDC(screen);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        PAINTSTRUCT ps;
        // BeginPaint validates the update region and reports its bounds in ps.rcPaint. Those
        // bounds become the memory DC's clip.
        HDC dc = BeginPaint(Handle(), &ps);
        HRGN region = CreateRectRgnIndirect(&ps.rcPaint);
        // The background is erased into the buffer. Both parameters carry the memory DC, so the
        // erase handler draws there and not on the window.
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(memory));
        // Clipping to rcPaint lets Cells skip every cell that RectVisible reports outside the
        // update region. The DC keeps its own copy of the region, so it can be deleted right away.
        SelectClipRgn(memory, region);
        DeleteObject(region);
        Message.WParam = reinterpret_cast<WPARAM>(memory);
        // Runs on every way out of this block, including the rethrow below. EndPaint comes first,
        // then the bitmap is deselected before the DC and bitmap are deleted.
        TScopeGuard releaseBuffer([&] {
            EndPaint(Handle(), &ps);
            SelectObject(memory, oldBitmap);
            DeleteDC(memory);
            DeleteObject(bitmap);
        });
        // What was painted reaches the screen even when a cell raised.
        std::exception_ptr fault;
        {
            // WParam goes back to zero when the nested paint ends, whether it returned or threw,
            // so the caller never sees the memory DC.
            TScopeGuard clearDC([&] { Message.WParam = 0; });
            try {
                // This nested call paints the whole grid into the memory bitmap through the base
                // class.
                WMPaint(Message);
            } catch (...) {
                fault = std::current_exception();
            }
        }
        // The whole client area is copied, but the DC from BeginPaint is clipped to the update
        // region, so only that part changes on screen.
        BitBlt(dc, 0, 0, ClientWidth(), ClientHeight(), memory, 0, 0, SRCCOPY);
        // An exception from the nested paint is rethrown only after the buffer has been shown.
        if (fault) std::rethrow_exception(fault);
        return;
    }
    TCustomGrid::WMPaint(Message);
}

// Buffering is needed for themed fixed cells, or for a tree view drawn with row lines.
bool TCustomDBGridGx::NeedsBufferedPaint() {
    return ThemedFixedCells() || (TreeViewActive() && dbOptions_.Contains(dgRowLines));
}

bool TCustomDBGridGx::ThemedFixedCells() const {
    // Since kThemesEnabled is false, this is always false and fixed cells take the classic path.
    return kThemesEnabled && !flat_ && optionsGx_.Contains(dghFixed3D) && dbOptions_.Contains(dgColLines) &&
           dbOptions_.Contains(dgRowLines);
}

void TCustomDBGridGx::DrawBorder() {
    // Only a flat grid with a single 3D border and a window handle draws its own border.
    if (!flat_ || BorderStyle() != bsSingle || !Ctl3D() || !HandleAllocated()) return;
    // A window DC reaches the non-client area, where the border lies.
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;
    TRect r;
    GetWindowRect(Handle(), &r);
    // GetWindowRect gives screen coordinates. Moving the rectangle to 0,0 makes it relative to the
    // window DC.
    OffsetRect(&r, -r.Left, -r.Top);
    DrawFlatBorderGx(dc, r);
    ReleaseDC(Handle(), dc);
}

// ---------------------------------------------------------------------------
// The paint cycle

void TCustomDBGridGx::Paint() {
    // While the paint lock is held, nothing at all is painted.
    if (paintLock_ > 0) return;
    TCanvas* canvas = Canvas();
    HDC dc = CanvasDC(canvas);
    const bool mirrored = UseRightToLeftAlignment();
    // For right-to-left layout, a window origin of ClientWidth with an extent of −ClientWidth maps
    // a logical x to ClientWidth − x. With a width of 400, x 10 lands at 390.
    if (mirrored) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, ClientWidth(), 0, nullptr);
        SetWindowExtEx(dc, -ClientWidth(), ClientHeight(), nullptr);
        SetViewportExtEx(dc, ClientWidth(), ClientHeight(), nullptr);
    }
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Lines are drawn before the cells, whose fills cover only the room between the lines.
    TDBGridGxPainter::Lines(this, info);
    TDBGridGxPainter::Cells(this, info);

    // What lies beyond the last column and the last row.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // GridBoundary is where the last visible column or row ends. The area beyond it is filled in
    // the grid colour.
    const int right = info.Horz.GridBoundary;
    const int bottom = info.Vert.GridBoundary;
    if (right < ClientWidth()) canvas->FillRect(TRect(right, 0, ClientWidth(), ClientHeight()));
    // The bottom strip stops at right, because the strip beyond the last column has already
    // covered the corner.
    if (bottom < ClientHeight()) canvas->FillRect(TRect(0, bottom, right, ClientHeight()));

    // Every title node's Drawn mark is cleared after the cells are painted, so each paint starts
    // with none marked.
    if (dbOptions_.Contains(dgTitles) && useMultiTitle_ && titleRoot_)
        titleRoot_->ForAllNodes([](void*, THeadTreeNode* node) { node->Drawn = false; }, nullptr);

    // The row's focus frame, drawn once here and never by the cells of a row-select grid.
    TDBGridGxStyle* style = Style();
    // The frame spans from the first data column to the last column of the current row.
    if (CanDrawRowFocusRect() && style && style->DrawFocusRect()) {
        TRect rowRect = BoxRect(indicatorOffset_, Row(), ColCount() - 1, Row());
        if (!IsRectEmpty(rowRect)) canvas->DrawFocusRect(rowRect);
    }
    if (gridDragState_ == gdsRecordMoving) DrawMovingLine();
    // Setting MM_TEXT makes the extents irrelevant, so only the window origin has to be reset.
    if (mirrored) {
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
    }
}

void TDBGridGxPainter::Lines(TCustomDBGridGx* G, const TGridDrawInfo& Info) {
    const TGridAxisDrawInfo& h = Info.Horz;
    const TGridAxisDrawInfo& v = Info.Vert;
    // With neither axis drawing lines, no area is touched.
    if (h.EffectiveLineWidth <= 0 && v.EffectiveLineWidth <= 0) return;
    TCanvas* canvas = G->Canvas();
    const TGridOptions options = G->TCustomGrid::Options();
    // Fixed-area lines use the button shadow colour in a flat or themed grid, otherwise black.
    const TColor fixedLine = (G->Flat() || G->ThemedFixedCells()) ? clBtnShadow : clBlack;
    // When the grid colour resolves to 0xC0C0C0, data lines take 0x808080 so they do not vanish
    // into the background. Otherwise they are 0xC0C0C0.
    const TColor dataLine = ColorToRGB(G->Color()) == 0xC0C0C0 ? TColor(0x808080) : TColor(0xC0C0C0);
    const int fixedCols = G->FixedCols();
    const int fixedRows = G->FixedRows();
    const int colCount = G->ColCount();
    const int rowCount = G->RowCount();

    // Footer rows count as their own area only when they look fixed.
    const bool footerArea = G->FooterRowCount() > 0 &&
                            (G->OptionsGx().Contains(dghFooter3D) || G->FooterColor() == clBtnFace);
    int footerTop = v.GridBoundary;
    if (footerArea) {
        // footerTop is found by adding extent plus line width for every scrolled row before the
        // first footer row. From a FixedBoundary of 20 with three 18-pixel rows and 1-pixel lines
        // it is 20 + 57 = 77, capped at GridBoundary.
        int pos = v.FixedBoundary;
        const int firstFooter = rowCount - G->FooterRowCount();
        for (int r = v.FirstGridCell; r < firstFooter && r < rowCount; ++r)
            pos += std::max(0, v.GetExtent(r) + v.EffectiveLineWidth);
        footerTop = std::min(pos, v.GridBoundary);
    }
    // Frozen columns get data lines unless they are drawn as fixed cells.
    int frozenWidth = 0;
    // frozenWidth adds up the data columns left of FixedBoundary (those after the indicator). With
    // a 12-pixel indicator and two 64-pixel frozen columns, all with 1-pixel lines, FixedBoundary
    // is 143, frozenWidth 130 and frozenLeft 13.
    if (G->FrozenCols() > 0 && !G->OptionsGx().Contains(dghFrozen3D)) {
        for (int c = G->IndicatorOffset(); c < fixedCols; ++c)
            frozenWidth += std::max(0, h.GetExtent(c) + h.EffectiveLineWidth);
    }
    const int frozenLeft = h.FixedBoundary - frozenWidth;

    // Fixed columns are measured from x 0 and scrolled ones from FixedBoundary. allXs joins both
    // lists for areas that span the whole width.
    const std::vector<int> fixedXs = LinePositions(h, 0, fixedCols - 1, 0, h.GridBoundary);
    std::vector<int> scrollXs = LinePositions(h, h.FirstGridCell, colCount - 1, h.FixedBoundary, h.GridBoundary);
    std::vector<int> allXs = fixedXs;
    allXs.insert(allXs.end(), scrollXs.begin(), scrollXs.end());
    // titleYs covers the fixed rows and bodyYs the scrolled rows. The footer area below reuses
    // bodyYs, since footers sit at the end of the scrolled rows.
    const std::vector<int> titleYs = LinePositions(v, 0, fixedRows - 1, 0, v.GridBoundary);
    const std::vector<int> bodyYs = LinePositions(v, v.FirstGridCell, rowCount - 1, v.FixedBoundary, v.GridBoundary);

    const bool fixedVert = options.Contains(goFixedVertLine);
    const bool fixedHorz = options.Contains(goFixedHorzLine);
    const bool dataVert = options.Contains(goVertLine);
    const bool dataHorz = options.Contains(goHorzLine);
    // Vertical lines are as wide as the horizontal axis's line width, and horizontal lines as the
    // vertical axis's.
    const int vw = h.EffectiveLineWidth;  // vertical lines are as wide as the columns' lines
    const int hw = v.EffectiveLineWidth;

    // The title rows across the whole width.
    DrawAreaLines(canvas, {TRect(0, 0, h.GridBoundary, v.FixedBoundary), allXs, titleYs}, vw, hw, fixedVert, fixedHorz,
                  fixedLine, G->FixedColor());
    // The indicator column (and frozen columns drawn as fixed ones) over the data rows.
    DrawAreaLines(canvas, {TRect(0, v.FixedBoundary, frozenLeft, footerTop), fixedXs, bodyYs}, vw, hw, fixedVert,
                  fixedHorz, fixedLine, G->FixedColor());
    // Frozen columns that are not 3D get the data area's line kinds and colours, clipped to their
    // own strip.
    if (frozenWidth > 0)
        DrawAreaLines(canvas, {TRect(frozenLeft, v.FixedBoundary, h.FixedBoundary, footerTop), fixedXs, bodyYs}, vw,
                      hw, dataVert, dataHorz, dataLine, G->Color());
    // The scrolled body ends at footerTop, so footer lines are not drawn in data colours.
    DrawAreaLines(canvas, {TRect(h.FixedBoundary, v.FixedBoundary, h.GridBoundary, footerTop), scrollXs, bodyYs}, vw,
                  hw, dataVert, dataHorz, dataLine, G->Color());
    // Footer rows that look fixed get fixed lines across the whole width, but only when they start
    // above GridBoundary.
    if (footerArea && footerTop < v.GridBoundary) {
        DrawAreaLines(canvas, {TRect(0, footerTop, h.GridBoundary, v.GridBoundary), allXs, bodyYs}, vw, hw, fixedVert,
                      fixedHorz, fixedLine, G->FixedColor());
        // The horizontal line directly above the footer is redrawn in the fixed line colour. Its
        // centre is footerTop − hw + hw / 2, so with footerTop 77 and hw 1 it lies at 76. It is
        // drawn only while data horizontal lines are on.
        if (dataHorz && hw > 0)
            DrawAreaLines(canvas, {TRect(0, footerTop - hw, h.GridBoundary, footerTop), {}, {footerTop - hw + hw / 2}},
                          vw, hw, false, true, fixedLine, G->FixedColor());
    }
}

bool TDBGridGxPainter::ActiveControl(TCustomDBGridGx* G) {
    // Inside a form, the grid counts as active only if it is the form's active control. Without a
    // parent form, focus inside the grid decides.
    if (TCustomForm* form = GetParentForm(G)) return form->ActiveControl() == G;
    return G->FocusInsideGrid();
}

void TDBGridGxPainter::Cells(TCustomDBGridGx* G, const TGridDrawInfo& Info) {
    const TGridAxisDrawInfo& h = Info.Horz;
    const TGridAxisDrawInfo& v = Info.Vert;
    TCanvas* canvas = G->Canvas();
    HDC dc = CanvasDC(canvas);
    const TGridOptions options = G->TCustomGrid::Options();
    const TGridRect selection = G->TCustomGrid::Selection();
    // These states are read once per paint and shared by every cell.
    const bool activeControl = ActiveControl(G);
    const bool editorShowing = G->InplaceEditor() && G->InplaceEditor()->Visible();
    const int fixedCols = G->FixedCols();
    const int fixedRows = G->FixedRows();
    // A cell whose painting raises (an owner's handler, a value that cannot
    // be shown) never stops the others: the first fault goes on to the
    // framework's paint handling once every cell has been painted.
    std::exception_ptr fault;

    // Walks the rows and columns of one area from its pixel origin. Each step advances by the
    // extent plus the line width, and the walk stops at the grid boundaries.
    auto area = [&](int firstCol, int lastCol, int firstRow, int lastRow, int left, int top) {
        int y = top;
        for (int r = firstRow; r <= lastRow && r < G->RowCount() && y < v.GridBoundary; ++r) {
            const int rowH = v.GetExtent(r);
            int x = left;
            for (int c = firstCol; c <= lastCol && c < G->ColCount() && x < h.GridBoundary; ++c) {
                const int colW = h.GetExtent(c);
                // The cell is clipped to the grid boundaries, so a partly visible last column or
                // row is painted only up to the edge.
                TRect cell(x, y, std::min(x + colW, h.GridBoundary), std::min(y + rowH, v.GridBoundary));
                // x moves on before the skip test, so a skipped cell still advances the position
                // of the next one.
                x += std::max(0, colW + h.EffectiveLineWidth);
                // Hidden cells are skipped, and so are cells outside the DC's clip, which during
                // buffered paint is the update region.
                if (colW <= 0 || rowH <= 0 || IsRectEmpty(cell) || !RectVisible(dc, &cell)) continue;
                TGridDrawState state;
                const bool fixed = c < fixedCols || r < fixedRows;
                if (fixed) state.Include(gdFixed);
                const bool current = c == G->Col() && r == G->Row();
                if (current && activeControl) state.Include(gdFocused);
                if (c >= selection.Left && c <= selection.Right && r >= selection.Top && r <= selection.Bottom)
                    state.Include(gdSelected);
                // The current cell is not prefilled while the in-place editor is shown, since the
                // editor covers it.
                if (!(current && options.Contains(goEditing) && editorShowing)) {
                    canvas->Font()->Assign(G->Font());
                    canvas->Brush()->SetStyle(bsSolid);
                    canvas->Brush()->SetColor(fixed ? G->FixedColor() : G->Color());
                    // A selected cell gets highlight colours, except the focused cell of a grid
                    // that neither draws the focused cell selected nor selects whole rows.
                    if (state.Contains(gdSelected) &&
                        !(state.Contains(gdFocused) && !options.Contains(goDrawFocusSelected) &&
                          !options.Contains(goRowSelect))) {
                        canvas->Brush()->SetColor(clHighlight);
                        canvas->Font()->SetColor(clHighlightText);
                    }
                    canvas->FillRect(cell);
                }
                // Only the first exception is kept; later ones are dropped, and painting goes on
                // with the next cell.
                try {
                    G->DrawCell(c, r, cell, state);
                } catch (...) {
                    if (!fault) fault = std::current_exception();
                }
                // The base grid's raised edges and focus frame belong to its own cell drawing, which this
                // grid replaces: its cells draw their frames and the focus frame themselves, once.
                if (G->TCustomGrid::DefaultDrawing()) {
                    if (fixed && G->Ctl3D()) {
                        UINT flags = 0;
                        if (options.Contains(goFixedVertLine)) flags |= BF_LEFT | BF_RIGHT;
                        if (options.Contains(goFixedHorzLine)) flags |= BF_TOP | BF_BOTTOM;
                        TRect edge = cell;
                        if (flags) DrawEdge(CanvasDC(canvas), &edge, BDR_RAISEDINNER, flags);
                    }
                    if (current && state.Contains(gdFocused) &&
                        !(options.Contains(goEditing) && options.Contains(goAlwaysShowEditor)) &&
                        !options.Contains(goRowSelect))
                        canvas->DrawFocusRect(cell);
                }
            }
            y += std::max(0, rowH + v.EffectiveLineWidth);
        }
    };
    const int cols = G->ColCount() - 1;
    const int rows = G->RowCount() - 1;
    // Four areas, in order: the fixed corner, the fixed title rows over the scrolled columns, the
    // fixed columns beside the scrolled rows, and the scrolled body.
    area(0, fixedCols - 1, 0, fixedRows - 1, 0, 0);
    area(h.FirstGridCell, cols, 0, fixedRows - 1, h.FixedBoundary, 0);
    area(0, fixedCols - 1, v.FirstGridCell, rows, 0, v.FixedBoundary);
    area(h.FirstGridCell, cols, v.FirstGridCell, rows, h.FixedBoundary, v.FixedBoundary);
    // The kept exception leaves only after all four areas are painted.
    if (fault) std::rethrow_exception(fault);
}

// ---------------------------------------------------------------------------
// One cell

void TCustomDBGridGx::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    // Column and row are stored before any early return, so colCellParams_ names this cell even
    // when it is only filled.
    colCellParams_->Col = ACol;
    colCellParams_->Row = ARow;
    // A zero-width or inverted rectangle draws nothing.
    if (ARect.Right <= ARect.Left) return;
    TCanvas* canvas = Canvas();
    // While loading, every cell is just filled in the grid colour.
    if (Loading()) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(ARect);
        return;
    }
    TRect r = ARect;
    const TCellTypeGx cellType = GetCellType(ACol, ARow);
    const bool has3D = CellHas3DFrame(ACol, ARow, cellType);
    int xFrameOffs = 2;
    // A 3D frame takes one pixel on every side, so the content shrinks by one and the horizontal
    // margin drops from 2 to 1.
    if (has3D) {
        InflateRect(&r, -1, -1);
        xFrameOffs = 1;
    }
    // A flat grid uses one pixel less vertically: without a frame the margins are 2 and 1, with
    // one they are 1 and 0.
    const int yFrameOffs = flat_ ? xFrameOffs - 1 : xFrameOffs;
    const int dataCol = ACol - indicatorOffset_;
    const int dataRow = ARow - titleOffset_;
    const bool themed = ThemedFixedCells();
    bool highlighted = false;
    bool pressed = false;
    bool firstTitleRow = false;
    TColor titleColor = FixedColor();
    TColumnGx* column = nullptr;

    canvas->Brush()->SetStyle(bsSolid);
    // Fixed cells left of the first data column belong to the indicator.
    if (AState.Contains(gdFixed) && dataCol < 0) {
        TDBGridGxPainter::Indicator(this, ACol, ARow, r, AState, cellType, xFrameOffs);
    } else if (dataCol < columns_->Count()) {
        column = columns_->Items(dataCol);
        // Data rows use the column font through UseFont, which skips rebuilding a font that
        // already matches. Title rows assign the title font outright.
        if (dataRow >= 0) {
            UseFont(canvas, column->Font());
            canvas->Brush()->SetColor(column->Color());
        } else {
            canvas->Font()->Assign(column->Title()->Font());
            canvas->Brush()->SetColor(column->Title()->Color());
        }
        // Only the first row, and only when titles are shown, is painted as the column title with
        // caption, image and sort marker.
        if (ARow == 0 && dbOptions_.Contains(dgTitles)) {
            firstTitleRow = true;
            TDBGridGxPainter::Title(this, column, ACol, ARow, r, AState, cellType, xFrameOffs, yFrameOffs,
                                    highlighted, pressed, titleColor);
        } else if (dataRow < 0) {
            // Filter row, and title rows above the first.
            if (has3D && themed) canvas->FillRect(r);
            // Filter cells and extra title rows go to DrawTitleCell.
            DrawTitleCell(ACol, ARow, r, AState, cellType, highlighted);
        } else if (!DataLinkActive()) {
            canvas->FillRect(r);
        } else if (cellType.Vert != ctData || dataRow >= dataLink_->RecordCount()) {
            TDBGridGxPainter::Footer(this, column, ACol, ARow, r, AState, cellType, has3D, xFrameOffs, yFrameOffs,
                                     highlighted);
        } else {
            // The painter receives both the full cell ARect and the shrunk r. The full one is used
            // for the line above the cell.
            TDBGridGxPainter::DataCell(this, column, ACol, ARow, ARect, r, AState, has3D, xFrameOffs, yFrameOffs,
                                       highlighted);
        }
    } else {
        // Cells past the last column are only filled.
        canvas->FillRect(r);
    }

    // The focus frame of a data, footer or empty cell.
    TDBGridGxStyle* style = Style();
    // The frame needs a focused data, footer or empty cell in an active, focused grid with default
    // drawing, at run time, with no row select, no editor shown, and a style that asks for it.
    if (dataRow >= 0 && dbDefaultDrawing_ && AState.Contains(gdFocused) && Focused() && !Designing() &&
        !dbOptions_.Contains(dgRowSelect) && !(InplaceEditor() && InplaceEditor()->Visible()) &&
        TDBGridGxPainter::ActiveControl(this) && style && style->DrawFocusRect())
        canvas->DrawFocusRect(r);

    // r grows back to the full cell before the frame is drawn around it. Themed cells draw no
    // frame here.
    if (has3D) {
        InflateRect(&r, 1, 1);
        if (!themed) DrawCellFrame3DGx(canvas, r, flat_, true, true, highlighted, pressed, false);
    }
    // In a multi-title grid, the first title row also paints the parent headers above the leaf.
    if (firstTitleRow && column && useMultiTitle_) {
        THeadTreeNode* leaf = TitleLeaf(dataCol);
        // A leaf whose Host is the root has no parent header to draw.
        if (leaf && leaf->Host && leaf->Host != titleRoot_) {
            canvas->Font()->Assign(titleFont_);
            // Parent headers follow the leaf's highlight colour only when the leaf is highlighted.
            canvas->Brush()->SetColor(highlighted ? titleColor : FixedColor());
            TTitleParentPaintGx p;
            p.Canvas = canvas;
            p.ColLines = dbOptions_.Contains(dgColLines);
            p.RowLines = dbOptions_.Contains(dgRowLines);
            p.Flat = flat_;
            p.Fixed3D = has3D && !themed;
            // Set for the last fixed column while the grid is scrolled past its first scrolled
            // column.
            p.LastFrozenScrolled = ACol == FixedCols() - 1 && LeftCol() > FixedCols();
            p.VertMargin = yFrameOffs;
            p.EndEllipsis = column->Title()->EndEllipsis();
            // Text goes through the member WriteCellText, so right-to-left alignment of the grid
            // still applies.
            p.WriteText = [this, canvas](const TRect& R, bool Fill, int DX, int DY, const AnsiString& Text,
                                         TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis,
                                         int LeftMarg, int RightMarg) {
                WriteCellText(canvas, R, Fill, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMarg,
                              RightMarg, false);
            };
            p.DrawFrame = [this, canvas](const TRect& R, bool Left, bool Right) {
                DrawCellFrame3DGx(canvas, R, flat_, Left, Right, false, false, false);
            };
            DrawTitleParentsGx(leaf, r, p);
        }
    }
}

// R is taken by value, so the indicator's rectangle does not change the caller's.
void TDBGridGxPainter::Indicator(TCustomDBGridGx* G, int ACol, int ARow, TRect R, TGridDrawState AState,
                                 const TCellTypeGx& CellType, int XFrameOffs) {
    TCanvas* canvas = G->Canvas();
    TColor color = G->FixedColor();
    // Filler rows below the data, in a grid with footers, take the grid colour unless frozen
    // columns are drawn 3D.
    if (CellType.Vert == ctFiller && G->FooterRowCount() > 0 && !G->OptionsGx().Contains(dghFrozen3D))
        color = G->Color();
    canvas->Brush()->SetColor(color);
    // Without an active data link the indicator is only filled.
    if (!G->DataLinkActive()) {
        canvas->FillRect(R);
        return;
    }
    const int dataRow = ARow - G->TitleOffset();
    // Selecting the whole grid marks every indicator cell selected.
    bool selected = G->Selection()->SelectionType() == gstAll;
    const bool dataRowShown = CellType.Vert == ctData && dataRow >= 0 && dataRow < G->DataLink()->RecordCount();
    // For multi-select, the link's record is moved to the drawn row so the selection can be read.
    // The guard moves it back even if reading throws.
    if (dataRowShown && G->Options().Contains(dgMultiSelect)) {
        G->ActivateDrawRow(ARow);
        {
            TScopeGuard restoreDrawRow([&] { G->RestoreDrawRow(); });
            selected = G->SelectedRows()->CurrentRowSelected();
        }
    }
    if (selected) {
        // Selected rows take highlight colours into the brush and the font.
        G->GetHighlightColors(ACol, ARow, canvas->Font(), color, true, AState, CellType);
        canvas->Brush()->SetColor(color);
    }
    canvas->FillRect(R);
    const bool current = dataRowShown && dataRow == G->DataLink()->ActiveRecord();
    // The row holding the active record is remembered in indicatorRow_.
    if (current) G->indicatorRow_ = ARow;
    if (!current && !selected) return;
    int index = 0;
    // Image index by dataset state. In browse mode the current row shows 5 when selected, 6 during
    // incremental search, and 0 otherwise, while a selected non-current row gets no image. Edit
    // shows 1 and insert 2, whatever the row; any other state shows 0.
    switch (G->DataLink()->DataSet()->State()) {
        case dsBrowse:
            if (current)
                index = selected ? 5 : (G->IncSearchActive() ? 6 : 0);
            else
                index = -1;
            break;
        case dsEdit: index = 1; break;
        case dsInsert: index = 2; break;
        default: index = 0; break;
    }
    if (index < 0) return;
    TCustomImageList* images = GridIndicatorImages();
    // The image is right-aligned with XFrameOffs to spare and centred vertically.
    images->Draw(canvas, R.Right - images->Width() - XFrameOffs, (R.Top + R.Bottom - images->Height()) / 2, index,
                 true);
}

void TDBGridGxPainter::Title(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, TRect& R,
                             TGridDrawState AState, const TCellTypeGx& CellType, int XFrameOffs, int YFrameOffs,
                             bool& Highlighted, bool& Pressed, TColor& TitleColor) {
    TCanvas* canvas = G->Canvas();
    TColumnTitleGx* title = Column->Title();
    const bool themed = G->ThemedFixedCells();
    // The title counts as pressed only while a title press is held on this very column.
    Pressed = G->titlePressed_ && G->pressedCol_ == ACol;
    AnsiString caption;
    if (G->useMultiTitle_) {
        THeadTreeNode* leaf = G->TitleLeaf(CellType.DataCol);
        // The multi-title caption comes from the leaf node. R's top moves to the leaf's top,
        // R.Bottom − Height + 3, and since R is the caller's rectangle, the parent headers and
        // frame use it too.
        caption = leaf ? leaf->Text : title->Caption();
        if (leaf) R.Top = R.Bottom - leaf->Height + 3;
    } else {
        caption = title->Caption();
    }
    TCustomImageList* titleImages = G->TitleImages();
    int imageWidth = 0;
    // A title image replaces the caption entirely, and imageWidth reserves room for it.
    if (titleImages && title->ImageIndex() != -1) {
        caption.clear();
        imageWidth = titleImages->Width();
    }
    TRect tr = R;
    TSortMarkerGx marker = title->SortMarker();
    TColor color = canvas->Brush()->Color();
    // The owner's handler may change font, colour, sort marker and pressed state before the layout
    // is worked out.
    if (Column->Field() && G->OnGetBtnParams) {
        G->OnGetBtnParams(G, Column, canvas->Font(), color, marker, Pressed);
        canvas->Brush()->SetColor(color);
    }
    int pressOffset = 0;
    if (Pressed) {
        // Multi-line titles sink by 2 pixels when pressed, single-line ones by 1.
        pressOffset = (G->useMultiTitle_ || G->TitleHeight() != 0 || G->TitleLines() != 0) ? 2 : 1;
        tr.Top += pressOffset;
    }
    // A down marker uses image 0, an up marker image 1, and no marker −1.
    int markerImage = marker == smDownGx ? 0 : (marker == smUpGx ? 1 : -1);
    const bool marked = markerImage >= 0;
    int indexWidth = 0;
    if (marked) {
        // The sort index is shown, and measured in the marker font, only when more than one column
        // is sort-marked.
        if (G->SortMarkedColumns()->Count() > 1) {
            TFont* saved = new TFont();
            saved->Assign(canvas->Font());
            canvas->Font()->Assign(GridSortMarkerFont());
            indexWidth = canvas->TextWidth(IntToStr(title->SortIndex()));
            canvas->Font()->Assign(saved);
            delete saved;
        }
        // The marker and the sort index take their own place at the right;
        // the caption ends where the marker's image begins.
        tr.Right = R.Right - GridSortMarkerImages()->Width() - indexWidth;
        // Too narrow: first the marker image goes, then the sort index.
        if (tr.Left + imageWidth > tr.Right) {
            tr.Right = R.Right - 2 - indexWidth;
            markerImage = -1;
        }
        if (tr.Left + imageWidth > tr.Right) {
            tr.Right = R.Right;
            indexWidth = 0;
        }
    }
    // Assigning the title font undoes the handler's font changes, so the handler runs again only
    // to reapply them. Its colour and marker results are discarded this time.
    canvas->Font()->Assign(title->Font());
    if (Column->Field() && G->OnGetBtnParams) {
        TColor ignored = canvas->Brush()->Color();
        TSortMarkerGx again = marker;
        G->OnGetBtnParams(G, Column, canvas->Font(), ignored, again, Pressed);
    }
    color = canvas->Brush()->Color();
    const bool selected = G->IsSelectedCell(ACol, ARow, CellType);
    // Highlighted tells DrawCell and the marker text whether highlight colours are in use.
    // TitleColor carries the final colour to the parent headers.
    Highlighted = G->GetHighlightColors(ACol, ARow, canvas->Font(), color, selected, AState, CellType);
    canvas->Brush()->SetColor(color);
    TitleColor = color;
    // The strip right of the caption, where the marker sits, is filled separately.
    if (!themed && tr.Right < R.Right) canvas->FillRect(TRect(tr.Right, R.Top, R.Right, R.Bottom));

    const bool vertical = title->Orientation() == tohVertical;
    // A caption wraps only into lines that all fit; else it keeps its one
    // line, shortened to the room left of the marker, whose own blank column
    // serves as the caption's right margin.
    const bool mayWrap = !vertical && (G->useMultiTitle_ || G->TitleHeight() != 0 || G->TitleLines() != 0);
    const bool wraps = mayWrap && TitleCaptionMayWrap(canvas, tr, XFrameOffs, YFrameOffs, caption);
    if (mayWrap && !wraps) caption = EllipsisText(caption, canvas, tr.Width() - (marked ? 1 : XFrameOffs));
    // Multi-title captions are always centred. Other tall titles keep their own alignment, centred
    // vertically. Single-line titles are laid out at the top and shifted right by the press
    // offset.
    if (G->useMultiTitle_) {
        if (vertical)
            WriteVerticalText(canvas, tr, !themed, XFrameOffs, YFrameOffs + 2, caption, taCenter, tlBottom, false);
        else
            G->WriteCellText(canvas, tr, !themed, XFrameOffs, YFrameOffs, caption, taCenter, tlCenter, wraps,
                             wraps && title->EndEllipsis(), pressOffset, -pressOffset, false);
    } else if (G->TitleHeight() != 0 || G->TitleLines() != 0) {
        if (vertical)
            WriteVerticalText(canvas, tr, !themed, XFrameOffs, YFrameOffs + 2, caption, title->Alignment(), tlBottom,
                              false);
        else
            G->WriteCellText(canvas, tr, !themed, XFrameOffs, YFrameOffs, caption, title->Alignment(), tlCenter, wraps,
                             wraps && title->EndEllipsis(), pressOffset, -pressOffset, false);
    } else {
        if (vertical) {
            WriteVerticalText(canvas, tr, !themed, XFrameOffs, YFrameOffs + 2, caption, title->Alignment(), tlBottom,
                              false);
        } else {
            OffsetRect(&tr, pressOffset, 0);
            G->WriteCellText(canvas, tr, !themed, XFrameOffs, YFrameOffs, caption, title->Alignment(), tlTop, false,
                             title->EndEllipsis(), 0, 0, false);
        }
    }
    // The title image is drawn in tr, moved by the press offset and aligned as the caption would
    // be.
    if (titleImages && title->ImageIndex() != -1)
        DrawClipped(titleImages, nullptr, canvas, tr, title->ImageIndex(), pressOffset,
                    G->useMultiTitle_ ? taCenter : title->Alignment());
    if (marked) {
        TCustomImageList* markers = GridSortMarkerImages();
        // The image's own blank columns are its margins.
        const int x = R.Right - markers->Width() - indexWidth + pressOffset;
        const int y = (R.Top + R.Bottom - markers->Height()) / 2 + pressOffset;
        if (markerImage >= 0) markers->Draw(canvas, x, y, markerImage, true);
        if (indexWidth != 0) {
            canvas->Font()->Assign(GridSortMarkerFont());
            if (Highlighted) canvas->Font()->SetColor(clWhite);
            if (themed) canvas->Brush()->SetStyle(bsClear);
            canvas->TextOut(R.Right - indexWidth - 2 + pressOffset, y - 1, IntToStr(title->SortIndex()));
            canvas->Brush()->SetStyle(bsSolid);
        }
        // The font is left as the grid's title font, white when highlighted, for the parent
        // headers drawn later.
        canvas->Font()->Assign(G->TitleFont());
        if (Highlighted) canvas->Font()->SetColor(clWhite);
    }
}

void TCustomDBGridGx::DrawTitleCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState,
                                    const TCellTypeGx& CellType, bool& Highlighted) {
    TCanvas* canvas = Canvas();
    // With an indicator column, the column index is one less than ACol.
    const int index = dbOptions_.Contains(dgIndicator) ? ACol - 1 : ACol;
    TColumnGx* column = index >= 0 && index < columns_->Count() ? columns_->Items(index) : nullptr;
    const bool filterCell = IsFilterRow(ARow) && ACol >= indicatorOffset_;
    // A filter cell of a visible column with a visible filter is drawn as a small editor; every
    // other title-area cell is only filled.
    if (filterCell && column && column->Visible() && column->STFilter()->Visible()) {
        const int buttonWidth = flat_ ? GetDefaultFlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
        // A drop-down button is drawn when the filter has a list source or the grid has record
        // access. Its width is the flat button width or the system's scroll bar width.
        const bool dropDown = column->STFilter()->ListSource() != nullptr || recordAccess_ != nullptr;
        TRect textRect = ARect;
        if (dropDown) textRect.Right -= buttonWidth + (flat_ ? 1 : 0);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(clBlue);
        TColor color = LightenColor(FixedColor(), 8);
        const bool selected = IsSelectedCell(ACol, ARow, CellType);
        Highlighted = GetHighlightColors(ACol, ARow, canvas->Font(), color, selected, AState, CellType);
        canvas->Brush()->SetColor(color);
        // A column without a field name shows no filter text.
        const AnsiString text = column->FieldName().empty() ? AnsiString() : column->STFilter()->ExpressionText();
        ::WriteCellText(canvas, textRect, true, 0, 0, text, taLeftJustify, column->Layout(), false, false, 0, 0, false);
        if (dropDown) {
            // The button is no taller than editButtonHeight_, and whatever of the cell lies below
            // it is filled.
            TRect button(textRect.Right, ARect.Top, ARect.Right, std::min(ARect.Bottom, ARect.Top + editButtonHeight_));
            PaintCellButtonGx(canvas, nullptr, color, true, flat_, ThemedFixedCells(), ebsDropDownGx, ARect, button,
                              false);
            if (button.Bottom < ARect.Bottom)
                canvas->FillRect(TRect(button.Left, button.Bottom, ARect.Right, ARect.Bottom));
        }
        return;
    }
    // The indicator column uses the fixed colour, a title cell its column's title colour, and any
    // cell past the columns the fixed colour too.
    TColor color = ACol < indicatorOffset_ ? FixedColor() : (column ? column->Title()->Color() : FixedColor());
    const bool selected = IsSelectedCell(ACol, ARow, CellType);
    Highlighted = GetHighlightColors(ACol, ARow, canvas->Font(), color, selected, AState, CellType);
    canvas->Brush()->SetColor(color);
    if (!ThemedFixedCells()) canvas->FillRect(ARect);
}

void TDBGridGxPainter::DataCell(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, const TRect& Cell,
                                TRect& R, TGridDrawState AState, bool Has3D, int XFrameOffs, int YFrameOffs,
                                bool& Highlighted) {
    TCanvas* canvas = G->Canvas();
    TColCellParamsGx* params = G->colCellParams_;
    const int dataCol = ACol - G->IndicatorOffset();
    const int dataRow = ARow - G->TitleOffset();
    TDataSet* dataSet = G->DataLink()->DataSet();
    // The link's record is moved to the drawn row for all the reads below. The guard restores it
    // on every way out, including exceptions from handlers.
    G->ActivateDrawRow(ARow);
    {
        TScopeGuard restoreDrawRow([&] { G->RestoreDrawRow(); });
        // Row colours stripe only columns without a colour of their own, and need record numbers.
        TColor background = Column->Color();
        TDBGridGxSumList* sums = G->SumList();
        // Stripes apply only when the column's colour equals the grid's and the dataset, or an
        // active sum list, can give record numbers. Record number 3 is odd, so it takes
        // OddRowColor.
        if (background == G->Color() && G->DataLinkActive() &&
            (dataSet->IsSequenced() || (sums->Active() && sums->IsSequenced()))) {
            const int recNo = sums->GetRecNo();
            background = (recNo % 2 != 0) ? G->OddRowColor() : G->EvenRowColor();
        }
        canvas->Brush()->SetColor(background);

        const TRect fullR = R;
        // In tree view the first data column paints its own background first, then indents its
        // content.
        if (G->TreeViewActive() && dataCol == 0) {
            G->DrawDataCellBackground(dataCol, dataRow, R, AState);
            R.Left += G->GetTreeIndent();
        }
        int buttonsWidth = 0;
        // Room for always-shown edit buttons is taken from the content's right side.
        if (Column->AlwaysShowEditButton()) {
            buttonsWidth = Column->GetEditButtonsWidth();
            R.Right -= buttonsWidth;
        }

        params->Text = Column->GetDisplayText();
        params->State = AState;
        params->Font = canvas->Font();
        params->Alignment = Column->Alignment();
        params->Background = canvas->Brush()->Color();
        // The image and the check state each cost the value's text: they are
        // worked out for a column that draws them or whose handler may read them.
        const TColumnGxType columnType = Column->GetColumnType();
        // The image index and the check state each cost the value's text, so they are read only
        // when a handler, image list or column type can use them. Otherwise they are −1 and
        // unchecked.
        const bool drawsState = Column->OnGetCellParams || Column->ImageList() || columnType == ctKeyImageList ||
                                columnType == ctCheckboxes;
        params->ImageIndex = drawsState ? Column->GetImageIndex() : -1;
        params->CheckboxState = drawsState ? Column->GetCheckboxState() : cbUnchecked;

        // The grid's cell handler runs first, then the column's own parameters, both on the same
        // params.
        G->GetCellParams(Column, params->Font, params->Background, AState);
        Column->GetColCellParams(false, params);

        TGridDrawState state = AState;
        // Colours from selection and focus come last, so they override both handlers.
        Highlighted = G->GetDataCellColors(dataCol, dataRow, params->Font, params->Background, AState, params->Text);
        if (Highlighted) state.Include(gdSelected);
        canvas->Brush()->SetColor(params->Background);

        bool duplicateHidden = false;
        // A value equal to the row above is blanked, and so is its image.
        if (Column->HideDuplicates() && DuplicateOfPrevious(G, Column, ARow, params->Text)) {
            params->Text.clear();
            params->ImageIndex = -1;
            duplicateHidden = true;
        }

        if (G->DefaultDrawing() && !IsRectEmpty(R)) {
            TRect content = R;
            // The image sits in a strip as wide as the image plus 4, on the column's own colour.
            // The text starts one pixel to its right.
            if (Column->ImageList() && Column->ShowImageAndText()) {
                const TColor keep = canvas->Brush()->Color();
                canvas->Brush()->SetColor(Column->Color());
                canvas->FillRect(content);
                const TRect imageRect(content.Left, content.Top, content.Left + Column->ImageList()->Width() + 4,
                                      content.Bottom);
                DrawClipped(Column->ImageList(), nullptr, canvas, imageRect, params->ImageIndex, 0, taCenter);
                canvas->Brush()->SetColor(keep);
                content.Left = imageRect.Right + 1;
            }
            switch (Column->GetColumnType()) {
                case ctKeyImageList:
                    canvas->FillRect(content);
                    DrawClipped(Column->ImageList(), nullptr, canvas, content, params->ImageIndex, 0, taCenter);
                    break;
                case ctCheckboxes:
                    canvas->FillRect(content);
                    DrawCheckBoxCell(canvas, content, params->CheckboxState, G->Flat());
                    break;
                default:
                    G->WriteCellText(canvas, content, true, XFrameOffs, YFrameOffs, params->Text, params->Alignment,
                                     Column->Layout(), Column->WordWrap() && G->MultiLineRows(), Column->EndEllipsis(),
                                     0, 0, Column->UseRightToLeftReading());
                    break;
            }
        }

        // The buttons get the content rectangle widened back by the room taken for them.
        if (Column->AlwaysShowEditButton()) CellButtons(G, Column, TRect(R.Left, R.Top, R.Right + buttonsWidth, R.Bottom), Has3D);

        // A required field left empty in the record being edited.
        TField* field = Column->Field();
        const TDataSetState dsState = dataSet->State();
        // The mark needs a required, null field in the active record while the dataset is being
        // edited or inserted. The column's handler can veto it.
        if (Column->HighlightRequired() && dataRow == G->savedActiveRecord_ &&
            (dsState == dsEdit || dsState == dsInsert) && field && field->Required() && field->IsNull()) {
            bool draw = true;
            if (Column->OnCheckDrawRequiredState) Column->OnCheckDrawRequiredState(Column, params->Text, draw);
            if (draw) {
                TPen* pen = canvas->Pen();
                const TColor color = pen->Color();
                const TPenStyle style = pen->Style();
                // A dotted line runs along the cell's bottom; the pen's colour and style are put
                // back afterwards.
                pen->SetColor(0x0000FF);
                pen->SetStyle(psDot);
                canvas->MoveTo(R.Left + 2, R.Bottom - 1);
                canvas->LineTo(R.Right - 3, R.Bottom - 1);
                pen->SetColor(color);
                pen->SetStyle(style);
            }
        }

        // DrawDataCell is raised only for default columns, but DrawColumnCell always. Both see
        // gdSelected when highlight colours were used.
        if (G->Columns()->State() == csDefault) G->DrawDataCell(R, field, state);
        G->DrawColumnCell(R, dataCol, Column, state);

        // The typed prefix is painted over the selected cell holding the active record in the
        // selected column, only while the grid is active, with no editor shown and not at design
        // time.
        if (G->IncSearchActive() && state.Contains(gdSelected) && dataRow == G->savedActiveRecord_ &&
            dataCol == G->SelectedIndex() && (G->Options().Contains(dgAlwaysShowSelection) || G->Focused()) &&
            !G->Designing() && !(G->InplaceEditor() && G->InplaceEditor()->Visible()) && ActiveControl(G))
            IncSearchText(G, Column, R, XFrameOffs, YFrameOffs);

        // A hidden duplicate overpaints the row line above it in the column colour, so a run of
        // equal values reads as one block.
        if (duplicateHidden && G->Options().Contains(dgRowLines)) {
            TPen* pen = canvas->Pen();
            const TColor color = pen->Color();
            pen->SetColor(Column->Color());
            canvas->MoveTo(Cell.Left, Cell.Top - 1);
            canvas->LineTo(Cell.Right, Cell.Top - 1);
            pen->SetColor(color);
        }
        // In a flat grid, R regains the buttons' room so that DrawCell's focus frame and 3D frame
        // cover the whole cell.
        if (Column->AlwaysShowEditButton() && G->Flat()) R.Right = fullR.Right;
    }
}

bool TDBGridGxPainter::DuplicateOfPrevious(TCustomDBGridGx* G, TColumnGx* Column, int ARow, const AnsiString& Text) {
    const int dataRow = ARow - G->TitleOffset();
    // The first data row has no row above it to compare with.
    if (dataRow <= 0) return false;
    TDataLink* link = G->DataLink();
    TColCellParamsGx* shared = SharedColCellParams();
    // A local copy of the column font lets the handlers change the font without touching the
    // column's own.
    TFont font;
    font.Assign(Column->Font());
    // The link moves to the previous record only for these reads. restoreRecord puts it back when
    // the inner block ends, even if a handler throws.
    link->SetActiveRecord(dataRow - 1);
    // Declared after font, this guard runs before font is destroyed, so the shared Font pointer is
    // cleared before the copy it points at goes away.
    TScopeGuard releaseFont([&] { shared->Font = nullptr; });
    {
        TScopeGuard restoreRecord([&] { link->SetActiveRecord(dataRow); });
        shared->Col = G->DataToRawColumn(Column->Index());
        shared->Row = ARow - 1;
        shared->Font = &font;
        shared->Text = Column->GetDisplayText();
        shared->Alignment = Column->Alignment();
        shared->Background = Column->Color();
        shared->ImageIndex = Column->GetImageIndex();
        shared->CheckboxState = Column->GetCheckboxState();
        shared->State = TGridDrawState();
        G->GetCellParams(Column, shared->Font, shared->Background, shared->State);
        Column->GetColCellParams(false, shared);
    }
    // Both texts have passed through the same handlers, so the comparison is between the values as
    // they are shown.
    return shared->Text == Text;
}

void TDBGridGxPainter::IncSearchText(TCustomDBGridGx* G, TColumnGx* Column, const TRect& R, int XFrameOffs,
                                     int YFrameOffs) {
    TCanvas* canvas = G->Canvas();
    // The typed text is drawn over the start of the full displayed text, in the search colours.
    const AnsiString& typed = G->IncSearchText();
    const AnsiString full = G->colCellParams_->Text;
    TRect r = R;
    // Margins match those of the cell text. With a horizontal margin the bottom gains one pixel
    // back.
    r.Left += XFrameOffs;
    r.Right -= XFrameOffs;
    r.Top += YFrameOffs;
    r.Bottom -= YFrameOffs;
    if (XFrameOffs > 0) ++r.Bottom;
    TAlignment alignment = G->colCellParams_->Alignment;
    UINT flags = kAlignFlagsGx[alignment];
    if (Column->WordWrap() && G->MultiLineRows()) {
        flags |= DT_WORDBREAK;
        if (Column->UseRightToLeftReading()) flags |= DT_RTLREADING;
    }
    DRAWTEXTPARAMS dtp;
    // For centred or right text, the right margin is the width of the untyped rest, so the prefix
    // lands where it stands in the full text. For full "Berlin" and typed "Ber", the margin is the
    // width of "lin".
    if (alignment != taLeftJustify && full.size() >= typed.size())
        dtp.iRightMargin = canvas->TextWidth(full.substr(typed.size()));
    const TColor brush = canvas->Brush()->Color();
    const TColor font = canvas->Font()->Color();
    const TDBGridGxUnitSettings& settings = DBGridGxSettings();
    canvas->Brush()->SetColor(settings.IncSearchColor);
    canvas->Font()->SetColor(settings.IncSearchTextColor);
    HDC dc = CanvasDC(canvas);
    // An opaque background in the search colour puts the typed part on a solid highlight.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(settings.IncSearchColor)));
    DrawTextEx(dc, typed.c_str(), static_cast<int>(typed.size()), &r, flags, &dtp);
    // Brush and font colours are put back for the drawing that follows.
    canvas->Brush()->SetColor(brush);
    canvas->Font()->SetColor(font);
}

void TDBGridGxPainter::CellButtons(TCustomDBGridGx* G, TColumnGx* Column, TRect R, bool Has3D) {
    // R: the cell's text rectangle with the buttons' room still in it.
    TCanvas* canvas = G->Canvas();
    const bool flat = G->Flat();
    // Flat buttons are one pixel wider than editButtonWidth_.
    const int buttonWidth = G->editButtonWidth_ + (flat ? 1 : 0);
    const int buttonHeight = G->EditButtonHeight();
    const TColor background = canvas->Brush()->Color();
    const bool enabled = G->DataLink()->Active();
    // Buttons run left to right from the start of the room GetEditButtonsWidth reserved. Each
    // paint moves left on by its width.
    int left = R.Right - Column->GetEditButtonsWidth();
    auto paint = [&](TEditButtonStyleGx style, TBitmap* glyph, int width, int shift) {
        // The column's own button in a 3D cell is moved one pixel right and one pixel up.
        TRect button(left + shift, R.Top - shift, left + width + shift, R.Top + buttonHeight - shift);
        // In a flat 3D cell, a one-pixel strip left of each button is filled in the background
        // colour.
        if (flat && Has3D) canvas->FillRect(TRect(button.Left - 1, R.Top, button.Left, R.Bottom));
        PaintCellButtonGx(canvas, glyph, background, enabled, flat, G->ThemedFixedCells(), style, R, button, false);
        left += width;
    };
    const TEditStyleGx editStyle = GetColumnEditStyle(Column);
    // The column's own edit button comes first, unless the style is simple. Then every visible
    // extra button follows, in order.
    if (editStyle != esSimpleGx) paint(ButtonStyleOf(editStyle), nullptr, buttonWidth, Has3D ? 1 : 0);
    for (int i = 0; i < Column->EditButtons()->Count(); ++i) {
        TEditButtonGx* b = Column->EditButtons()->Items(i);
        if (!b->Visible()) continue;
        // An extra button with no width of its own takes the default button width.
        paint(b->Style(), b->GetGlyph(), b->Width() > 0 ? b->Width() + (flat ? 1 : 0) : buttonWidth, 0);
    }
    // When buttons are shorter than the default row height, the room below them is filled.
    if (buttonHeight < G->DefaultRowHeight()) {
        const int start = R.Right - Column->GetEditButtonsWidth();
        canvas->FillRect(TRect(start, R.Top + buttonHeight, R.Right, R.Bottom));
    }
}

void TDBGridGxPainter::Footer(TCustomDBGridGx* G, TColumnGx* Column, int ACol, int ARow, TRect& R,
                              TGridDrawState AState, const TCellTypeGx& CellType, bool Has3D, int XFrameOffs,
                              int YFrameOffs, bool& Highlighted) {
    TCanvas* canvas = G->Canvas();
    const bool themed = G->ThemedFixedCells();
    const int dataCol = ACol - G->IndicatorOffset();
    // Real footer rows draw their footer's value. Any other row reaching here is a filler and is
    // only filled.
    if (G->FooterRowCount() > 0 && CellType.Vert == ctFooter) {
        const int footerRow = CellType.Index;
        TColumnFooterGx* footer = Column->UsedFooter(footerRow);
        canvas->Font()->Assign(footer->Font());
        canvas->Brush()->SetColor(footer->Color());
        if (G->DefaultDrawing()) {
            TColor background = canvas->Brush()->Color();
            TAlignment alignment = footer->Alignment();
            AnsiString text = G->GetFooterValue(footerRow, Column);
            // The owner's handler may change font, background, alignment and text before highlight
            // colours are applied.
            if (G->OnGetFooterParams)
                G->OnGetFooterParams(G, dataCol, footerRow, Column, canvas->Font(), background, alignment, AState, text);
            const bool selected = G->IsSelectedCell(ACol, ARow, CellType);
            Highlighted = G->GetHighlightColors(ACol, ARow, canvas->Font(), background, selected, AState, CellType);
            canvas->Brush()->SetColor(background);
            // A themed 3D footer in the button face colour is not filled, leaving the themed
            // background.
            const bool fill = !(background == clBtnFace && Has3D && themed);
            G->WriteCellText(canvas, R, fill, XFrameOffs, YFrameOffs, text, alignment, Column->Layout(),
                             footer->WordWrap() && G->MultiLineRows(), footer->EndEllipsis(), 0, 0, false);
        }
        // OnDrawFooterCell is raised even when default drawing is off.
        if (G->OnDrawFooterCell) G->OnDrawFooterCell(G, dataCol, footerRow, Column, R, AState);
        return;
    }
    TColor color = canvas->Brush()->Color();
    const bool selected = G->IsSelectedCell(ACol, ARow, CellType);
    Highlighted = G->GetHighlightColors(ACol, ARow, canvas->Font(), color, selected, AState, CellType);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(R);
}

// ---------------------------------------------------------------------------
// Content of a data cell for owners that draw cells themselves

void TCustomDBGridGx::DefaultDrawColumnCell(const TRect& Rect, int, TColumnGx* Column, TGridDrawState) {
    // Without a column nothing is drawn.
    if (!Column) return;
    TCanvas* canvas = Canvas();
    TRect r = Rect;
    int margin = 2;
    // With dghFooter3D the content shrinks by one pixel on every side and the margin drops to 1.
    if (optionsGx_.Contains(dghFooter3D)) {
        InflateRect(&r, -1, -1);
        margin = 1;
    }
    const int vertMargin = flat_ ? margin - 1 : margin;
    switch (Column->GetColumnType()) {
        case ctKeyImageList: {
            canvas->FillRect(r);
            TField* field = Column->Field();
            // The image is the index of the field's text in the key list. Without a field, or with
            // text not in the list, it is NotInKeyListIndex.
            int index = Column->NotInKeyListIndex();
            if (field) {
                int k = Column->KeyList()->IndexOf(field->Text());
                if (k >= 0) index = k;
            }
            DrawClipped(Column->ImageList(), nullptr, canvas, r, index, 0, taCenter);
            break;
        }
        case ctCheckboxes:
            canvas->FillRect(r);
            DrawCheckBoxCell(canvas, r, Column->GetCheckboxState(), flat_);
            break;
        default:
            ::WriteCellText(canvas, r, true, margin, vertMargin, Column->GetDisplayText(), Column->Alignment(),
                            Column->Layout(), Column->WordWrap() && multiLineRows_, Column->EndEllipsis(), 0, 0,
                            Column->UseRightToLeftReading());
            break;
    }
}

void TCustomDBGridGx::WriteCellText(TCanvas* ACanvas, TRect ARect, bool FillRect, int DX, int DY,
                                    const AnsiString& Text, TAlignment Alignment, TTextLayout Layout, bool MultiLine,
                                    bool EndEllipsis, int LeftMarg, int RightMarg, bool RightToLeft) {
    // Without right-to-left reading or alignment, the text is drawn as it is.
    if (!RightToLeft && !UseRightToLeftAlignment()) {
        ::WriteCellText(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMarg,
                        RightMarg, RightToLeft);
        return;
    }
    // Mirrored around the cell, with left and right alignment exchanged.
    HDC dc = CanvasDC(ACanvas);
    // Window extent −1 with origin Left + Right maps x to Left + Right − x (viewport origin at
    // zero). For a cell from 100 to 200, x 110 lands at 190, so the cell keeps its place while its
    // content is flipped.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, ARect.Left + ARect.Right, 0, nullptr);
    SetWindowExtEx(dc, -1, 1, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    // Centred text is left as it is, since it stays centred under the flip.
    if (Alignment == taLeftJustify)
        Alignment = taRightJustify;
    else if (Alignment == taRightJustify)
        Alignment = taLeftJustify;
    {
        // The DC's mapping is restored even if drawing the text throws.
        TScopeGuard restoreDC([&] { RestoreDC(dc, saved); });
        ::WriteCellText(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMarg,
                        RightMarg, RightToLeft);
    }
}

// ---------------------------------------------------------------------------
// Colours

bool TCustomDBGridGx::GetDataCellColors(int DataCol, int DataRow, TFont* AFont, TColor& AColor,
                                        TGridDrawState State, const AnsiString& Text) {
    TDataCellColorInfoGx cell;
    cell.ACol = DataCol + indicatorOffset_;
    cell.ARow = DataRow + titleOffset_;
    cell.DataCol = DataCol;
    cell.DataRow = DataRow;
    cell.State = State;
    cell.Text = Text;
    cell.DataLinkActive = DataLinkActive();
    // Selection by bookmark is asked for only with an active link and a non-empty selection;
    // otherwise Selected keeps the struct's initial value.
    if (cell.DataLinkActive && selection_->SelectionType() != gstNon)
        cell.Selected = selection_->DataCellSelected(DataCol, dataLink_->DataSet()->Bookmark());
    cell.Focused = Focused();
    cell.GridOrEditorFocused = GridOrEditorFocused();
    cell.CurrentRow = cell.ARow == Row();
    cell.CurrentCol = cell.ACol == Col();
    cell.SelectionEmpty = selection_->SelectionType() == gstNon;
    cell.RowSelect = dbOptions_.Contains(dgRowSelect);
    cell.AlwaysShowSelection = dbOptions_.Contains(dgAlwaysShowSelection);
    cell.HighlightFocus = optionsGx_.Contains(dghHighlightFocus);
    cell.RowHighlight = optionsGx_.Contains(dghRowHighlight);
    cell.EditorShowing = InplaceEditor() && InplaceEditor()->Visible();
    // With no canvas handle allocated, the colour logic receives a null DC.
    cell.DC = Canvas()->HandleAllocated() ? Canvas()->Handle() : nullptr;
    // A style decides the colours when one is set; otherwise the default rules do. Either way the
    // result tells whether highlight colours were used.
    if (TDBGridGxStyle* style = Style()) return style->GetCellColors(this, cell, AFont, AColor);
    return DefaultDataCellColorsGx(cell, AFont, AColor);
}

bool TCustomDBGridGx::GetHighlightColors(int ACol, int ARow, TFont* AFont, TColor& AColor, bool Selected,
                                         TGridDrawState State, const TCellTypeGx& CellType) {
    THighlightCellInfoGx cell;
    cell.ACol = ACol;
    cell.ARow = ARow;
    cell.DataCol = CellType.DataCol;
    cell.DataRow = ARow - titleOffset_;
    cell.State = State;
    cell.Selected = Selected;
    cell.Focused = Focused();
    cell.IndicatorColumn = CellType.Horz == ctIndicator;
    cell.TitleArea = CellType.Vert == ctTitle || CellType.Vert == ctFilter;
    // RowAfterData marks filler rows below the last record.
    cell.RowAfterData = CellType.Vert == ctFiller;
    if (TDBGridGxStyle* style = Style()) return style->GetHighlightColors(this, cell, AFont, AColor);
    return DefaultHighlightColorsGx(cell, AFont, AColor);
}

void TCustomDBGridGx::GetCellParams(TColumnGx* Column, TFont* AFont, TColor& Background, TGridDrawState State) {
    // Without a handler, font and background stay as they came.
    if (OnGetCellParams) OnGetCellParams(this, Column, AFont, Background, State);
}

// ---------------------------------------------------------------------------
// The title tree

THeadTreeNode* TCustomDBGridGx::TitleLeaf(int Index) const {
    // Indices outside the leaf list, negative ones included, yield null.
    return Index >= 0 && Index < static_cast<int>(titleLeaves_.size()) ? titleLeaves_[static_cast<size_t>(Index)]
                                                                       : nullptr;
}

namespace {

// Gives every node below N its height (the caption wrapped to the node's
// width, plus the margin; the cell of a parent sits above its children, a leaf
// reaches down to the row's bottom) and answers the tree's height.
int MeasureTitleNodes(THeadTreeNode* N, HDC DC, TFont*& Last, int Margin) {
    // Below is the height of a child's own subtree, kept until the siblings' common height is
    // known.
    struct TChild {
        THeadTreeNode* Node;
        int Below;
    };
    std::vector<TChild> children;
    int height = 0;
    THeadTreeNode* c = N->Child;
    // A node without children adds no height.
    if (!c) return 0;
    // Siblings form a ring through Next, so the walk stops on coming back to the first child.
    do {
        // A node without a column uses the last column title font met so far. Last is passed by
        // reference, so it carries across siblings and down into subtrees.
        TFont* font = c->Column ? c->Column->Title()->Font() : Last;
        if (c->Column) Last = font;
        int own = 0;
        if (c->Width >= 1) {
            // An empty caption is measured as a space, so it still takes a line's height.
            const AnsiString text = c->Text.empty() ? AnsiString(" ") : c->Text;
            HGDIOBJ old = SelectObject(DC, font->Handle());
            if (c->Column && c->Column->Title()->Orientation() == tohVertical) {
                TSize size;
                GetTextExtentPoint32(DC, text.c_str(), static_cast<int>(text.size()), &size);
                // A vertical caption is as tall as its text is wide, plus 6.
                own = size.cx + 6;
            } else {
                // The wrap width is the node width less 4, its line width and its sort marker's
                // width, and at least 1. DT_CALCRECT only measures and returns the wrapped height.
                TRect r(0, 0, std::max(1, c->Width - 4 - c->LineWidth - c->SortMarkerWidth), 0);
                own = DrawText(DC, text.c_str(), static_cast<int>(text.size()), &r,
                               DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS) +
                      Margin;
            }
            SelectObject(DC, old);
        }
        const int below = c->Child ? MeasureTitleNodes(c, DC, Last, Margin) : 0;
        height = std::max(height, own + below);
        children.push_back({c, below});
        c = c->Next;
    } while (c != N->Child);
    // Leaves take the siblings' full height, and parents that height less their subtree. With a
    // 18-pixel leaf A beside parent B (18 pixels, children 18 high), height is 36: A gets 36 and B
    // gets 18.
    for (const TChild& k : children) k.Node->Height = k.Node->Child ? height - k.Below : height;
    N->Height = height;
    return height;
}

}  // namespace

int TCustomDBGridGx::MeasureMultiTitleHeight(HDC DC) {
    if (!titleRoot_) return 0;
    std::vector<TMultiTitleColumnGx> columns;
    // The tree is rebuilt from a fresh snapshot of every column's caption, visibility, width and
    // sort marker each time the height is measured.
    for (int i = 0; i < columns_->Count(); ++i) {
        TColumnGx* c = columns_->Items(i);
        TMultiTitleColumnGx m;
        m.Column = c;
        m.Caption = c->Title()->Caption();
        m.Visible = c->Visible();
        m.Width = c->Width();
        m.SortMarked = c->Title()->SortMarker() != smNoneGx;
        columns.push_back(m);
    }
    CreateMultiTitleTree(titleRoot_, columns, RowHeights(0), dbOptions_.Contains(dgColLines), titleLeaves_);
    TFont* last = titleFont_;
    const int tree = MeasureTitleNodes(titleRoot_, DC, last, vTitleMargin_);
    // The tree's height is reduced by 1 with 3D fixed cells and by 3 otherwise.
    return tree - (optionsGx_.Contains(dghFixed3D) ? 1 : 3);
}

void TCustomDBGridGx::SetIncSearch(bool Active, const AnsiString& Text) {
    // An unchanged state and text cause no repaint.
    if (Active == incSearching_ && Text == incSearchText_) return;
    incSearching_ = Active;
    // The typed text is kept only while searching is active.
    incSearchText_ = Active ? Text : AnsiString();
    // Only the current cell is invalidated, since it alone shows the typed text.
    if (HandleAllocated()) InvalidateCell(Col(), Row());
}
