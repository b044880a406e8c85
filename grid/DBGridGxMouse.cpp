// The grid's mouse: presses in each area (titles, indicator, data cells,
// footers), selections that follow a drag with the auto-scroll timer (window
// timer 1), title buttons and clicks, frozen-column sizing, cursors, the
// right-button popup and the tooltips of cut-off texts.
#include "grid/DBGridGx.h"

#include <algorithm>
#include <cstdlib>

#include "grid/DBGridGxTitles.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// Height in pixels of the band at the bottom of a title cell where a press selects whole columns.
// For example, a title cell with Top 0 and Bottom 20 gives the band Y 13..19; a cell lower than 7
// pixels is taken whole, through the max with Top in OverColumnSelectZone.
constexpr int kColumnSelectZone = 7;

// True for checkbox and key-image-list columns. A click or double click steps their value through
// SetNextFieldValue instead of opening the editor (see DoubleClickPress and the end of MouseUp).
bool CheckedOrImageColumn(TColumnGx* Column) {
    TColumnGxType kind = Column->GetColumnType();
    return kind == ctCheckboxes || kind == ctKeyImageList;
}

// The tooltip of a cut-off cell text: written in the cell's font, so that it
// lies exactly over the text it completes.
class TToolTipsWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
    const char* ClassName() const override { return "TToolTipsWindow"; }
    // HintData carries the grid that CMHintShow stores there. When it is set, the hint is measured
    // and drawn in the grid's font, with the text colour forced to clWindowText, before the base
    // class computes the rectangle.
    TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) override {
        auto* grid = static_cast<TCustomDBGridGx*>(AData);
        if (grid) Font()->Assign(grid->Font());
        Font()->SetColor(clWindowText);
        return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    }
};

// Factory that CMHintShow stores in HintWindowClass, so tooltips of cut-off texts use
// TToolTipsWindow; the new window is owned by Owner.
THintWindow* MakeToolTipsWindow(TComponent* Owner) { return new TToolTipsWindow(Owner); }

}  // namespace

// ---------------------------------------------------------------------------
// Areas

int TCustomDBGridGx::LastDataRow() const {
    // With footers, the footer rows and one more row above them are excluded from the data rows.
    // For example, RowCount 20 with 2 footer rows gives 20 - 2 - 2 = 16. Without footers every row
    // down to RowCount - 1 counts.
    return footerRowCount_ >= 1 ? RowCount() - footerRowCount_ - 2 : RowCount() - 1;
}

// Returns the pixel box of the data cells, from the first data column to the last column and from
// the first row after the titles to LastDataRow. When that box is empty, it collapses to a
// zero-height strip at the fixed boundaries, reaching to the grid boundary. Callers that compare
// the pointer with its edges then still see any point below the titles as past the bottom.
TRect TCustomDBGridGx::DataBox() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TRect r = BoxRect(indicatorOffset_, titleOffset_, ColCount() - 1, LastDataRow());
    if (IsRectEmpty(r)) {
        r.Left = info.Horz.FixedBoundary;
        r.Top = info.Vert.FixedBoundary;
        r.Right = std::max(r.Left, info.Horz.GridBoundary);
        r.Bottom = r.Top;
    }
    return r;
}

// Cell-coordinate form of DataBox. Negative coordinates, as MouseCoord gives outside the cells,
// always fail.
bool TCustomDBGridGx::InDataBox(const TGridCoord& Cell) const {
    return Cell.X >= indicatorOffset_ && Cell.X < ColCount() && Cell.Y >= titleOffset_ && Cell.Y <= LastDataRow();
}

// With multi-line titles, only the bottom leaf->Height pixels of a title cell belong to the column
// itself; the band above holds grouped captions. For example, with a cell Bottom of 40 and a leaf
// Height of 18, only Y >= 22 counts. Without multi-titles, or for a leaf that has no host or hangs
// directly under titleRoot_, the whole cell counts.
bool TCustomDBGridGx::InTitleLeaf(int RawCol, int Y) {
    if (!useMultiTitle_) return true;
    THeadTreeNode* leaf = TitleLeaf(RawToDataColumn(RawCol));
    if (!leaf || !leaf->Host || leaf->Host == titleRoot_) return true;
    return Y >= CellRect(RawCol, 0).Bottom - leaf->Height;
}

// A column-select press needs an active link, dgMultiSelect, dgTitles, no dgRowSelect and
// gstColumns allowed. A sizing border wins over the zone. Only the bottom kColumnSelectZone pixels
// of a data column's title in row 0 qualify.
bool TCustomDBGridGx::OverColumnSelectZone(int X, int Y) {
    if (!DataLinkActive() || !dbOptions_.Contains(dgMultiSelect) || !dbOptions_.Contains(dgTitles) ||
        dbOptions_.Contains(dgRowSelect) || !allowedSelections_.Contains(gstColumns))
        return false;
    if (Sizing(X, Y)) return false;
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y != 0 || cell.X < indicatorOffset_) return false;
    TRect r = CellRect(cell.X, 0);
    return Y >= std::max(r.Top, r.Bottom - kColumnSelectZone);
}

// True over the indicator column (raw column 0) beside a data row, when multi-select, an
// indicator, record-bookmark selection and a non-empty dataset all hold. WMSetCursor uses it to
// pick the row-select cursor.
bool TCustomDBGridGx::OverRowSelectZone(int X, int Y) {
    if (!DataLinkActive() || !dbOptions_.Contains(dgMultiSelect) || indicatorOffset_ == 0 ||
        !allowedSelections_.Contains(gstRecordBookmarks) || dataLink_->DataSet()->IsEmpty())
        return false;
    TGridCoord cell = MouseCoord(X, Y);
    return cell.X == 0 && cell.Y >= titleOffset_ && cell.Y <= LastDataRow();
}

// ---------------------------------------------------------------------------
// Sizing

void TCustomDBGridGx::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                      TGridDrawInfo& FixedInfo) {
    TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
    // Row sizing is kept only while the pointer lies over the indicator columns. Their widths plus
    // grid lines are summed; for example, one 11-pixel indicator with 1-pixel lines gives 12, so X
    // >= 12 cancels the sizing.
    if (State == gsRowSizing) {
        int indicators = 0;
        for (int i = 0; i < indicatorOffset_; ++i) indicators += ColWidths(i) + FixedInfo.Horz.EffectiveLineWidth;
        if (X >= indicators) State = gsNormal;
    } else if (State == gsColSizing) {
        // Fixed columns (the indicator and the frozen ones) are sized by the grid itself.
        if (Index < FixedCols()) State = gsNormal;
        else if (SizingPos >= FixedInfo.Horz.GridBoundary) SizingPos = FixedInfo.Horz.GridBoundary - 1;
    }
    // Index -1 tells callers that no border is under the pointer; OptimizeOnDoubleClick then finds
    // no column for it.
    if (State == gsNormal) Index = -1;
}

// Hit-tests the right edges of the frozen columns (raw columns from indicatorOffset_ up to
// FixedCols) in title row 0. On a hit it stores the column, the edge's x and the offset from the
// pointer to the edge. MouseMove adds that offset to X, so the edge does not jump by the distance
// at which it was grabbed.
bool TCustomDBGridGx::CalcFrozenSizing(int X, int Y) {
    if (!dbOptions_.Contains(dgColumnResize) || !TitlesVisible()) return false;
    // Only the first title row grabs frozen borders.
    if (Y < 0 || Y >= RowHeights(0)) return false;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    int line = info.Horz.EffectiveLineWidth;
    int pos = 0;
    for (int i = 0; i < indicatorOffset_; ++i) pos += ColWidths(i) + line;
    for (int c = indicatorOffset_; c < FixedCols(); ++c) {
        int w = ColWidths(c);
        // Zero-width columns are hidden: they are skipped without adding a grid line.
        if (w <= 0) continue;
        int edge = pos + w;
        pos = edge + line;
        // A frozen column running past the grid boundary ends the scan, because the columns after
        // it cannot be seen.
        if (edge > info.Horz.GridBoundary) {
            // Cut off by the client area: its last pixels size it.
            if (info.Horz.GridBoundary == ClientWidth() && X >= ClientWidth() - 7 && X < ClientWidth()) {
                frozenSizingCol_ = c;
                frozenSizingPos_ = ClientWidth();
                frozenSizingOffset_ = frozenSizingPos_ - X;
                return true;
            }
            return false;
        }
        int start = line < 7 ? edge - (7 - line) / 2 : edge;
        int width = line < 7 ? 7 : line;
        if (X >= start && X < start + width) {
            frozenSizingCol_ = c;
            frozenSizingPos_ = edge;
            frozenSizingOffset_ = edge - X;
            return true;
        }
    }
    return false;
}

// Inverting is its own undo, so a second call at the same frozenSizingPos_ erases the line.
// MouseMove erases at the old position and draws at the new one; MouseUp and EndDragStates erase
// the line drawn at the press.
void TCustomDBGridGx::DrawFrozenSizingLine() {
    if (!HandleAllocated()) return;
    HDC dc = GetDC(Handle());
    TRect r(frozenSizingPos_, 0, frozenSizingPos_ + 1, ClientHeight());
    InvertRect(dc, &r);
    ReleaseDC(Handle(), dc);
}

// Sums every earlier raw column, including those scrolled out of view, so the result is the
// column's left edge as if nothing were scrolled. LeftColOffset gives the amount to correct that
// for scrolled columns.
int TCustomDBGridGx::ColumnLeftEdge(int RawCol) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    int pos = 0;
    for (int c = 0; c < RawCol; ++c)
        if (ColWidths(c) > 0) pos += ColWidths(c) + info.Horz.EffectiveLineWidth;
    return pos;
}

// Sets the width on the column object, not on the raw ColWidths. Raw columns that map to no column
// are ignored, and so are widths of 1 or less; a drag that passes max(1, ...) therefore leaves the
// width as it was.
void TCustomDBGridGx::SetRawColumnWidth(int RawCol, int Width) {
    int data = RawToDataColumn(RawCol);
    if (data < 0 || data >= columns_->Count() || Width <= 1) return;
    columns_->Items(data)->SetWidth(Width);
}

// ---------------------------------------------------------------------------
// Timers

void TCustomDBGridGx::StartTimer(int Interval) {
    // Re-arming with the same interval is skipped, so calls on every mouse move do not keep
    // restarting the countdown. Negative intervals become 0.
    if (!HandleAllocated()) return;
    if (mouseTimerRunning_ && Interval == mouseTimerInterval_) return;
    SetTimer(Handle(), kMouseTimerId, static_cast<UINT>(std::max(Interval, 0)));
    mouseTimerRunning_ = true;
    mouseTimerInterval_ = Interval;
}

void TCustomDBGridGx::StopTimer() {
    if (mouseTimerRunning_ && HandleAllocated()) KillTimer(Handle(), kMouseTimerId);
    mouseTimerRunning_ = false;
    // An interval of -1 matches no request, so the next StartTimer always arms the timer.
    mouseTimerInterval_ = -1;
}

// Two timers share this window. The search timer ends incremental search, and the mouse timer
// drives auto-scrolling for selection drags or scrolling during record moving.
void TCustomDBGridGx::WMTimer(TMessage& Message) {
    TCustomGrid::WMTimer(Message);
    if (Message.WParam == kSearchTimerId) {
        StopIncrementalSearch();
    } else if (Message.WParam == kMouseTimerId) {
        if (rowDrag_ || rectDrag_ || gridDragState_ == gdsColumnSelection) AutoScrollSelect();
        else if (gridDragState_ == gdsRecordMoving) RecordMovingTimerScroll();
    }
}

// ---------------------------------------------------------------------------
// Auto-scrolling while a selection follows the pointer

void TCustomDBGridGx::AutoScrollSelect() {
    // With no window or no data there is nothing to scroll, so the timer is stopped rather than
    // left ticking.
    if (!HandleAllocated() || !DataLinkActive()) {
        StopTimer();
        return;
    }
    TRect box = DataBox();
    int x = lastMousePos_.X, y = lastMousePos_.Y;
    int interval;
    if (gridDragState_ != gdsColumnSelection) {
        int vdir = 0, vdist = 0, hdir = 0, hdist = 0;
        // Bottom is exclusive, hence the +1 below. For example, Bottom 300 and y 300 give a
        // distance of 1. On the right, x == Right gives direction 1 with a distance of 0.
        if (y < box.Top) {
            vdir = -1;
            vdist = box.Top - y;
        } else if (y >= box.Bottom) {
            vdir = 1;
            vdist = y - box.Bottom + 1;
        }
        if (x < box.Left) {
            hdir = -1;
            hdist = box.Left - x;
        } else if (x >= box.Right) {
            hdir = 1;
            hdist = x - box.Right;
        }
        int distance = std::max(vdist, hdist);
        // Inside the box, moves are handled by MouseMove; the timer stops until the pointer leaves
        // again.
        if (vdir == 0 && hdir == 0) {
            StopTimer();
            return;
        }
        {
            // The scope guard calls EndUpdate on every way out of this block, including an
            // exception from a data move.
            BeginUpdate();
            auto unlock = MakeScopeGuard([this] { EndUpdate(); });
            // Rows per tick grow with distance and are capped at 8. For example, 30 pixels gives 5
            // rows and 100 pixels gives 8. Distances under 6 give 0, so a pointer just past the
            // edge only rearms the timer.
            int step = std::min(distance / 6, 8);
            bool left = lastMouseShift_ & ssLeft;
            // In rectangle mode the record is moved directly (below) rather than through
            // DoSelection, so rows are not selected as records.
            if (vdir != 0 && gridDragState_ != gdsRectSelection) DoSelection(left, vdir * step, false, true);
            // Only rectangle-style drags scroll the columns, one per tick, and never into the
            // frozen columns.
            if (hdir != 0 && rectDrag_) {
                if (hdir < 0 && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
                else if (hdir > 0 && VisibleColCount() + LeftCol() < ColCount()) SetLeftCol(LeftCol() + 1);
            }
            // A row drag moves rows only. Otherwise the current column steps one column toward the
            // pointer.
            if (gridDragState_ != gdsRowDrag) {
                if (hdir != 0) MoveCol(Col() + hdir, hdir < 1 ? -1 : 1, false);
                if (gridDragState_ == gdsRectSelection) {
                    if (vdir != 0 && step != 0) dataLink_->MoveBy(vdir * step);
                    // The rectangle is stretched to the new current cell when a rectangle exists
                    // or an anchor column has been set.
                    if (selection_->SelectionType() == gstRectangle || selection_->Rect()->AnchorCol() >= 0)
                        selection_->Rect()->Select(SelectedIndex(), CurrentBookmark(), true);
                }
            }
        }
        // The interval shortens with distance: 10 pixels gives 200 - 150 = 50 ms, and from 14
        // pixels on the result is negative and becomes 0 at the StartTimer call.
        interval = 200 - distance * 15;
    } else {
        // Column selection scrolls one column per tick and extends the selection to the first or
        // last visible data column. Only raw columns that map to a column are used.
        int distance;
        if (x < box.Left) {
            distance = box.Left - x;
            if (LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
            int first = RawToDataColumn(LeftCol());
            if (first >= 0 && first < columns_->Count()) selection_->Columns()->SelectShift(columns_->Items(first));
        } else if (x >= box.Right) {
            distance = x - box.Right;
            if (VisibleColCount() + LeftCol() < ColCount()) SetLeftCol(LeftCol() + 1);
            int last = RawToDataColumn(std::min(ColCount() - 1, LeftCol() + VisibleColCount() - 1));
            if (last >= 0 && last < columns_->Count()) selection_->Columns()->SelectShift(columns_->Items(last));
        } else {
            // Horizontally inside the box the timer is left running at its last interval;
            // MouseMove extends the selection there.
            return;
        }
        // For example, 5 pixels outside gives 200 - 50 = 150 ms.
        interval = 200 - distance * 10;
    }
    StartTimer(std::max(interval, 0));
}

// ---------------------------------------------------------------------------
// Presses

void TCustomDBGridGx::StopTracking() {
    StopTimer();
    if (titlePressed_ && pressedCol_ >= 0) InvalidateCell(pressedCol_, 0);
    titlePressed_ = false;
    pressedCol_ = -1;
    if (MouseCapture()) SetMouseCapture(false);
}

// Collects the columns to auto-size: the one whose border is under the pointer, frozen borders
// included, then every selected column for a column selection or every column for a select-all.
// IndexOf keeps each column once, and OptimizeColsWidth sizes the list together.
void TCustomDBGridGx::OptimizeOnDoubleClick(int X, int Y) {
    TGridState state;
    int index, pos, ofs;
    TGridDrawInfo info;
    CalcSizingState(X, Y, state, index, pos, ofs, info);
    if (state != gsColSizing && CalcFrozenSizing(X, Y)) {
        state = gsColSizing;
        index = frozenSizingCol_;
    }
    TColumnsGxList list;
    int data = RawToDataColumn(index);
    if (data >= 0 && data < columns_->Count()) list.Add(columns_->Items(data));
    if (selection_->SelectionType() == gstColumns) {
        for (int i = 0; i < selection_->Columns()->Count(); ++i)
            if (list.IndexOf(selection_->Columns()->Items(i)) < 0) list.Add(selection_->Columns()->Items(i));
    } else if (selection_->SelectionType() == gstAll) {
        for (int i = 0; i < columns_->Count(); ++i)
            if (list.IndexOf(columns_->Items(i)) < 0) list.Add(columns_->Items(i));
    }
    OptimizeColsWidth(&list);
}

// A double click on a sizing border with dghDblClickOptimizeColWidth sizes the columns and does
// not call DblClick. On a checkbox or image cell whose column steps on double clicks, the value
// moves forward, or back with Shift, before DblClick.
void TCustomDBGridGx::DoubleClickPress(TShiftState Shift, int X, int Y) {
    TGridState state;
    int index, pos, ofs;
    TGridDrawInfo info;
    CalcSizingState(X, Y, state, index, pos, ofs, info);
    bool border = state == gsColSizing || CalcFrozenSizing(X, Y);
    if (border && optionsGx_.Contains(dghDblClickOptimizeColWidth)) {
        OptimizeOnDoubleClick(X, Y);
        return;
    }
    TGridCoord cell = MouseCoord(X, Y);
    if (InDataBox(cell) && DataLinkActive()) {
        TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
        if (CheckedOrImageColumn(column) && column->DblClickNextVal() && column->CanModify(true))
            column->SetNextFieldValue((Shift & ssShift) ? -1 : 1);
    }
    DblClick();
}

void TCustomDBGridGx::StartRowSelection(TMouseButton Button, TShiftState Shift, const TGridCoord& Cell, int OldRow) {
    bool ctrl = Shift & ssCtrl;
    bool clearing = optionsGx_.Contains(dghClearSelection);
    // A Shift press on another row extends from the anchor. The anchor is set only when empty, so
    // repeated Shift presses extend from the same first row.
    if ((Shift & ssShift) && Cell.Y != OldRow) {
        selecting_ = true;
        invertMode_ = ctrl || !clearing;
        if (selectionAnchor_.empty()) {
            selectionAnchor_ = selectedRows_->CurrentRow();
            anchorPriorState_ = selectedRows_->CurrentRowSelected();
        }
        DoSelection(true, Cell.Y - Row(), false, true);
    } else if (Button == mbLeft && (ctrl || !clearing)) {
        selectedRows_->SetCurrentRowSelected(!selectedRows_->CurrentRowSelected());
    } else if (Button == mbLeft) {
        ClearSelection();
        selectedRows_->SetCurrentRowSelected(true);
    } else if (!selectedRows_->CurrentRowSelected() && !(Shift & ssShift) && !ctrl) {
        ClearSelection();
    }
    if (Button != mbLeft) return;
    // The drag anchor is reset to the clicked row after the press's changes. The stored prior
    // state is the opposite of the row's present state.
    anchorPriorState_ = !selectedRows_->CurrentRowSelected();
    selectionAnchor_ = selectedRows_->CurrentRow();
    invertMode_ = ctrl || !clearing;
    selecting_ = true;
    gridDragState_ = gdsRowDrag;
    rowDrag_ = true;
}

void TCustomDBGridGx::StartCellSelection(TMouseButton Button, TShiftState Shift, const TGridCoord& Cell, int OldCol,
                                         const TBookmarkStr& OldBookmark) {
    int dataCol = RawToDataColumn(Cell.X);
    bool onSelected = selection_->DataCellSelected(dataCol, CurrentBookmark());
    // Shift extends from the previous current cell. When no rectangle exists yet, the anchor is
    // first set at the old column and bookmark that MouseDown saved before moving.
    if (Shift & ssShift) {
        if (selection_->SelectionType() != gstRectangle)
            selection_->Rect()->Select(RawToDataColumn(OldCol), OldBookmark, false);
        selection_->Rect()->Select(dataCol, CurrentBookmark(), true);
    } else {
        // As with rows, a right press on a selected cell keeps the selection. A left press anchors
        // a new rectangle at the cell.
        if (!(Shift & ssCtrl) && !(Button == mbRight && onSelected)) ClearSelection();
        if (Button == mbLeft) selection_->Rect()->Select(dataCol, CurrentBookmark(), false);
    }
    if (Button != mbLeft) return;
    gridDragState_ = gdsRectSelection;
    rectDrag_ = true;
}

// Decides whether a press in the data area selects records rather than cells. The indicator always
// does when record selection is possible; data cells do so with dgRowSelect or when rectangles are
// not allowed.
bool TCustomDBGridGx::RowSelectionPress(const TGridCoord& Cell) {
    if (!dbOptions_.Contains(dgMultiSelect) || !CanSelectType(gstRecordBookmarks)) return false;
    if (Cell.X < indicatorOffset_) return true;
    return dbOptions_.Contains(dgRowSelect) || !CanSelectType(gstRectangle);
}

void TCustomDBGridGx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A right press captures the mouse, so that MouseUp arrives here; the capture is released at
    // the end of MouseUp.
    if (Button == mbRight) SetMouseCapture(true);
    // Only a left press on a checkbox or image cell sets this again, near the end; MouseUp steps
    // the value only for a release in that same cell.
    pressedCheckCell_ = TGridCoord{-1, -1};
    pressPoint_ = TPoint(X, Y);
    // AutoScrollSelect reads lastMousePos_, and the timer can fire before any move, so it starts
    // at the press point.
    lastMousePos_ = pressPoint_;
    lastMouseShift_ = Shift;
    if (!AcquireFocus()) return;
    TGridCoord cell = MouseCoord(X, Y);
    // A press in the data cells ends editing of the filter.
    if (InDataBox(cell) && filterEditing_) StopEditFilter();

    if ((Shift & ssDouble) && Button == mbLeft) {
        DoubleClickPress(Shift, X, Y);
        // A double click skips the base grid's press handling; TControl still raises the mouse
        // events.
        TControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Frozen columns are sized by the grid, scrolled ones by the framework.
    if (Button == mbLeft && CalcFrozenSizing(X, Y)) {
        gridDragState_ = gdsFrozenSizing;
        SetMouseCapture(true);
        // With tracing, MouseMove resizes live. Otherwise an inverted line is drawn here, moved in
        // MouseMove and erased in MouseUp.
        if (!optionsGx_.Contains(dghTraceColSizing)) DrawFrozenSizingLine();
        return;
    }
    if (Sizing(X, Y)) {
        // The pending edit is posted before any column or row changes size.
        dataLink_->NotifyUpdateData();
        // In trace mode the base sizing state is set up by hand instead of through the base
        // MouseDown, so that MouseMove resizes on every move.
        if (optionsGx_.Contains(dghTraceColSizing) && Button == mbLeft) {
            TGridState state;
            int index, pos, ofs;
            TGridDrawInfo info;
            CalcSizingState(X, Y, state, index, pos, ofs, info);
            SetGridState(state);
            SetSizingIndex(index);
            SetSizingPos(pos);
            SetSizingOfs(ofs);
            SetMouseCapture(true);
        } else {
            TCustomGrid::MouseDown(Button, Shift, X, Y);
        }
        return;
    }
    bool titleRow = cell.Y >= 0 && cell.Y < titleOffset_;
    if (titleRow && cell.X >= indicatorOffset_ && OverColumnSelectZone(X, Y)) {
        TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
        InvalidateCol(cell.X);
        gridDragState_ = gdsColumnSelection;
        SetMouseCapture(true);
        // The timer drives AutoScrollSelect while the pointer is left or right of the data box.
        StartTimer(60);
        // Shift extends the column selection, Ctrl toggles the column, and a plain press selects
        // only that column, after repainting the whole grid.
        if (Shift & ssShift) {
            selection_->Columns()->SelectShift(column);
        } else if (Shift & ssCtrl) {
            selection_->Columns()->InvertSelect(column);
        } else {
            Invalidate();
            selection_->Columns()->Select(column, false);
        }
        return;
    }
    if (TitlesVisible() && cell.Y == 0 && cell.X >= indicatorOffset_ && !Designing() && InTitleLeaf(cell.X, Y)) {
        // When columns can be sized or moved, a right press on a title is handled as a left press.
        // rightAsLeft_ makes MouseUp treat the release as left too.
        if (dbOptions_.Contains(dgColumnResize) && Button == mbRight) {
            Button = mbLeft;
            rightAsLeft_ = true;
        }
        TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
        bool enabled = column->Title()->TitleButton();
        if (Button == mbLeft && enabled) CheckTitleButton(cell.X, enabled);
        // A title-button press captures the mouse and draws the cell pressed; MouseUp decides
        // whether it was a click, and MouseMove turns a move of more than 3 pixels into a column
        // move.
        if (Button == mbLeft && enabled) {
            SetMouseCapture(true);
            titlePressed_ = true;
            titlePressedInside_ = true;
            pressedCol_ = cell.X;
            InvalidateCell(cell.X, 0);
            return;
        }
    }
    if (titleRow) {
        if (dbOptions_.Contains(dgColumnResize) || Designing()) {
            // A press on the indicator's title cell toggles between select-all and no selection.
            if (cell.X >= 0 && cell.X < indicatorOffset_ && dbOptions_.Contains(dgMultiSelect) && DataLinkActive() &&
                allowedSelections_.Contains(gstAll)) {
                if (selection_->SelectionType() != gstNon) selection_->Clear();
                else selection_->SelectAll();
                InvalidateEditor();
            }
            dataLink_->NotifyUpdateData();
            Canvas()->Pen()->SetColor(static_cast<TColor>(0xC0C0C0));
            TCustomGrid::MouseDown(Button, Shift, X, Y);
        } else {
            TControl::MouseDown(Button, Shift, X, Y);
        }
        return;
    }
    // Footer rows and points outside the cells raise only the TControl events.
    bool footer = footerRowCount_ >= 1 && cell.Y > LastDataRow();
    if (cell.X < 0 || cell.Y < 0 || footer || !DataLinkActive()) {
        TControl::MouseDown(Button, Shift, X, Y);
        return;
    }

    // A press that starts record moving or hits a tree-node button is fully handled by that call.
    if (CheckBeginRecordMoving(X, Y, false) || TreeNodeButtonClick(X, Y, false)) return;
    // Saved before the record moves, so that Shift presses can anchor on the previous cell.
    int oldCol = Col(), oldRow = Row();
    TBookmarkStr oldBookmark = CurrentBookmark();
    bool rowPress = RowSelectionPress(cell);
    {
        BeginUpdate();
        auto unlock = MakeScopeGuard([this] { EndUpdate(); });
        dataLink_->NotifyUpdateData();
        HideEditor();
        // A Shift press on another row in row selection does not move the record here; DoSelection
        // in StartRowSelection moves it while selecting the rows between.
        bool extension = (Shift & ssShift) && dbOptions_.Contains(dgMultiSelect) && rowPress && cell.Y != Row();
        // The move is relative: from Row 5, a click on row 8 gives MoveBy(3).
        if (!extension && cell.Y != Row()) dataLink_->MoveBy(cell.Y - Row());
        if (cell.X >= indicatorOffset_) MoveCol(cell.X, 0, false);
    }

    // Selection starts only while the mouse is captured.
    if (MouseCapture()) {
        bool plainLeft = Button == mbLeft && (Shift & (ssShift | ssCtrl)) == 0;
        // With autoDragGuard_, a plain left press on a selected cell keeps the selection. The next
        // move begins drag-and-drop, or the release applies the deferred click.
        if (autoDragGuard_ && plainLeft && cell.X >= indicatorOffset_ &&
            selection_->DataCellSelected(RawToDataColumn(cell.X), CurrentBookmark())) {
            pendingDrag_ = true;
            return;
        }
        if (rowPress) {
            StartRowSelection(Button, Shift, cell, oldRow);
        } else if (cell.X >= indicatorOffset_ && CanSelectType(gstRectangle)) {
            StartCellSelection(Button, Shift, cell, oldCol, oldBookmark);
        } else {
            bool onSelected = selection_->DataCellSelected(RawToDataColumn(cell.X), CurrentBookmark());
            if (!(Shift & (ssCtrl | ssShift)) && !(Button == mbRight && onSelected)) ClearSelection();
        }
        // The current cell follows the pointer (and the rows scroll past the
        // edges) in every grid but one that selects whole records by dragging.
        bool recordsDrag = dbOptions_.Contains(dgMultiSelect) && dbOptions_.Contains(dgRowSelect);
        // rectDrag_ makes the current cell follow the pointer in MouseMove, and is also set for
        // row presses on data columns.
        if (cell.X >= indicatorOffset_ && !recordsDrag) rectDrag_ = true;
    }

    // A press on the cell that was already current opens the editor.
    bool wasCurrent = cell.X == oldCol && cell.Y == oldRow;
    if (Button == mbLeft) {
        if (EditorAlwaysShown() && (wasCurrent || dbOptions_.Contains(dgAlwaysShowEditor))) ShowEditor();
        if (cell.X >= indicatorOffset_) {
            TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
            TRect r = CellRect(cell.X, cell.Y);
            int buttons = column->GetEditButtonsWidth();
            // Edit buttons sit at the right end of the cell: a Right of 200 with 16 pixels of
            // buttons gives X >= 184.
            bool buttonZone = buttons > 0 && X >= r.Right - buttons;
            if (dbOptions_.Contains(dgAlwaysShowEditor) || buttonZone || wasCurrent) ShowEditor();
            TInplaceEdit* editor = InplaceEditor();
            // The press is forwarded as WM_LBUTTONDOWN, in the child's own client coordinates, to
            // the editor's child control under the pointer. StopTracking first releases the
            // capture so that the child gets the mouse.
            if (editor && editor->Visible() && buttonZone) {
                StopTracking();
                TPoint screen = ClientToScreen(TPoint(X, Y));
                for (int i = 0; i < editor->ControlCount(); ++i) {
                    TControl* child = editor->Controls(i);
                    TPoint local = child->ScreenToClient(screen);
                    if (PtInRect(child->ClientRect(), local)) {
                        child->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.X, local.Y));
                        break;
                    }
                }
            }
            if (CheckedOrImageColumn(column)) pressedCheckCell_ = cell;
        }
    }
    if (Button == mbRight || cell.X < indicatorOffset_) InvalidateEditor();
    TControl::MouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Moves

void TCustomDBGridGx::MouseMove(TShiftState Shift, int X, int Y) {
    lastMousePos_ = TPoint(X, Y);
    TGridCoord cell = MouseCoord(X, Y);
    // The first move after a deferred press starts drag-and-drop at once, and nothing else of the
    // move is handled.
    if (pendingDrag_) {
        pendingDrag_ = false;
        BeginDrag(true, -1);
        return;
    }
    if (titlePressed_) {
        TGridCoord pressed = cell;
        // The pressed look follows whether the pointer is still over the pressed title's leaf, and
        // the cell is repainted only when that changes.
        bool inside = pressed.Y == 0 && pressed.X == pressedCol_ && InTitleLeaf(pressed.X, Y);
        if (inside != titlePressedInside_) {
            titlePressedInside_ = inside;
            InvalidateCell(pressedCol_, 0);
        }
        // A horizontal move of more than 3 pixels with dgColumnResize replays the press at its
        // original point into the base grid, which can then move the column. The capture is taken
        // again while the left button is down.
        if (std::abs(X - pressPoint_.X) > 3 && dbOptions_.Contains(dgColumnResize)) {
            StopTracking();
            if (Shift & ssLeft) SetMouseCapture(true);
            Canvas()->Pen()->SetColor(static_cast<TColor>(0xC0C0C0));
            TCustomGrid::MouseDown(mbLeft, Shift, pressPoint_.X, pressPoint_.Y);
        } else {
            TControl::MouseMove(Shift, X, Y);
            return;
        }
    }
    // While drag-selecting over the data rows, the record follows the pointer, selecting only when
    // the left button is down and the cell has changed. Each move then calls AutoScrollSelect,
    // which stops the timer inside the box.
    if (rowDrag_ || rectDrag_ || gridDragState_ == gdsRectSelection) {
        TRect box = DataBox();
        if (Y >= box.Top && Y < box.Bottom && cell.Y >= titleOffset_ && cell.Y <= LastDataRow()) {
            bool entered = cell.X != lastMoveCell_.X || cell.Y != lastMoveCell_.Y;
            bool select = (Shift & ssLeft) && entered;
            if (cell.Y != Row()) DoSelection(select, cell.Y - Row(), false, gridDragState_ != gdsRectSelection);
            // Rectangle-style drags also move the current column toward the pointer, and stretch
            // the rectangle in rectangle mode.
            if (rectDrag_ && X >= box.Left && X < box.Right && cell.X >= indicatorOffset_ && cell.X != Col()) {
                MoveCol(cell.X, cell.X > Col() ? 1 : -1, false);
                if (gridDragState_ == gdsRectSelection) selection_->Rect()->Select(SelectedIndex(), CurrentBookmark(), true);
            }
            lastMoveCell_ = cell;
        }
        lastMouseShift_ = Shift;
        AutoScrollSelect();
        return;
    }
    if (gridDragState_ == gdsColumnSelection) {
        TRect box = DataBox();
        if (X >= box.Left && X < box.Right && cell.X >= indicatorOffset_) {
            // Inside the box, the column selection extends to the column under the pointer;
            // outside it, auto-scrolling takes over.
            selection_->Columns()->SelectShift(columns_->Items(RawToDataColumn(cell.X)));
        } else {
            lastMouseShift_ = Shift;
            AutoScrollSelect();
        }
        return;
    }
    if (gridDragState_ == gdsFrozenSizing) {
        // The grab offset keeps the edge under the same part of the pointer: an edge at 120
        // grabbed at X 118 gives an offset of 2, so the pointer at 150 puts the edge at 152.
        int pos = X + frozenSizingOffset_;
        if (optionsGx_.Contains(dghTraceColSizing)) {
            SetRawColumnWidth(frozenSizingCol_, std::max(1, pos - ColumnLeftEdge(frozenSizingCol_)));
        } else {
            DrawFrozenSizingLine();
            frozenSizingPos_ = pos;
            DrawFrozenSizingLine();
        }
        return;
    }
    if (GridState() == gsColSizing && optionsGx_.Contains(dghTraceColSizing)) {
        int pos = X + SizingOfs();
        SetSizingPos(pos);
        // ColumnLeftEdge counts scrolled-out columns that are not on screen, and LeftColOffset
        // adds them back. For example, an unscrolled edge of 400 with 250 pixels scrolled out puts
        // the edge at 150 on screen, and pos 230 gives a width of 230 - 400 + 250 = 80.
        int width = std::max(1, pos - ColumnLeftEdge(SizingIndex()) + LeftColOffset());
        SetColWidths(SizingIndex(), width);
        return;
    }
    if (gridDragState_ == gdsRecordMoving) {
        RecordMovingTimerScroll();
        return;
    }
    TCustomGrid::MouseMove(Shift, X, Y);
}

int TCustomDBGridGx::LeftColOffset() {
    // Scrolled-out columns between the fixed ones and LeftCol take no room on screen.
    int hidden = 0;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Sums the widths and grid lines of the visible-width columns from FixedCols up to, but not
    // including, LeftCol.
    for (int c = FixedCols(); c < LeftCol(); ++c)
        if (ColWidths(c) > 0) hidden += ColWidths(c) + info.Horz.EffectiveLineWidth;
    return hidden;
}

// ---------------------------------------------------------------------------
// Releases

void TCustomDBGridGx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Record moving is finished first, at the release point.
    if (gridDragState_ == gdsRecordMoving) FinishRecordMoving(X, Y, true);
    if (gridDragState_ == gdsFrozenSizing) {
        // Without tracing, the line is erased and the width taken from its final position. For
        // example, pos 152 with a left edge of 60 gives 92.
        if (!optionsGx_.Contains(dghTraceColSizing)) {
            DrawFrozenSizingLine();
            SetRawColumnWidth(frozenSizingCol_, frozenSizingPos_ - ColumnLeftEdge(frozenSizingCol_));
        }
    }
    // A deferred press that never became a drag gets its click now. Ctrl in row-select grids
    // toggles the current row; otherwise grids with dghClearSelection clear the selection.
    if (pendingDrag_) {
        pendingDrag_ = false;
        if ((Shift & ssCtrl) && dbOptions_.Contains(dgRowSelect)) {
            if (selectedRows_->Count() >= 0 && DataLinkActive())
                selectedRows_->SetCurrentRowSelected(!selectedRows_->CurrentRowSelected());
        } else if (optionsGx_.Contains(dghClearSelection)) {
            ClearSelection();
        }
    } else if (optionsGx_.Contains(dghTraceColSizing) && GridState() == gsColSizing) {
        SetGridState(gsNormal);
        if (MouseCapture()) SetMouseCapture(false);
        return;
    }
    // The previous drag state is kept, for the checks below, after the fields are reset.
    const TGridDragState oldDragState = gridDragState_;
    gridDragState_ = gdsNone;
    selecting_ = false;

    TGridState state = GridState();
    // A press that dragged a column to another place, or sized a frozen one,
    // is no click on the title it was let go over.
    const bool dragged = (state == gsColMoving && MoveStarted()) || oldDragState == gdsFrozenSizing;
    // The title click counts only when the release is in the client area, over the pressed title's
    // leaf. StopTracking runs first, so the cell is redrawn unpressed before the handlers.
    if (titlePressed_ && pressedCol_ >= 0) {
        TGridCoord cell = MouseCoord(X, Y);
        bool counts = PtInRect(ClientRect(), TPoint(X, Y)) && TitlesVisible() && cell.Y == 0 &&
                      cell.X == pressedCol_ && InTitleLeaf(cell.X, Y);
        int pressed = pressedCol_;
        StopTracking();
        int data = RawToDataColumn(pressed);
        if (counts && data >= 0 && data < columns_->Count()) {
            TColumnGx* column = columns_->Items(data);
            TitleBtnClick(pressed, column);
            // Only a release without Ctrl calls SortMarkingChanged here; a Ctrl release leaves
            // sortChangePending_ set. Ctrl with dghMultiSortMarking passes true to
            // SetNextSortMarker.
            sortChangePending_ = Shift & ssCtrl;
            if (optionsGx_.Contains(dghAutoSortMarking)) {
                column->Title()->SetNextSortMarker((Shift & ssCtrl) && optionsGx_.Contains(dghMultiSortMarking));
                if (!(Shift & ssCtrl)) SortMarkingChanged();
            }
        }
    } else if (rightAsLeft_) {
        rightAsLeft_ = false;
        Button = mbLeft;
        if (MouseCapture()) SetMouseCapture(false);
    }
    if (rowDrag_ || rectDrag_) {
        rowDrag_ = rectDrag_ = false;
        StopTracking();
    }
    if (oldDragState != gdsNone) StopTimer();
    lastMoveCell_ = TGridCoord{-1, -1};

    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (Button == mbRight && MouseCapture()) SetMouseCapture(false);
    // Sizing, column moves, frozen sizing and any button but the left give no cell or title click.
    if (state == gsColSizing || state == gsRowSizing || dragged || Button != mbLeft) return;
    TInplaceEdit* editor = InplaceEditor();
    // Releases over the visible in-place editor belong to the editor.
    if (editor && editor->Visible() && PtInRect(editor->BoundsRect(), TPoint(X, Y))) return;
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < indicatorOffset_ || cell.X >= ColCount() || cell.Y < 0) return;
    int data = RawToDataColumn(cell.X);
    if (data >= columns_->Count()) return;
    TColumnGx* column = columns_->Items(data);
    // Data rows within the visible data count give CellClick and title rows give TitleClick;
    // footer rows give neither.
    if (cell.Y >= titleOffset_ && cell.Y - titleOffset_ < VisibleDataRowCount()) CellClick(column);
    else if (cell.Y < titleOffset_) TitleClick(column);
    // A single click steps a checkbox or image value only when the press and the release hit the
    // same cell. Columns that step on double clicks are left to DoubleClickPress, and the release
    // of a double click is skipped too.
    if (cell.X == pressedCheckCell_.X && cell.Y == pressedCheckCell_.Y && !column->DblClickNextVal() &&
        !(Shift & ssDouble) && column->CanModify(true))
        column->SetNextFieldValue((Shift & ssShift) ? -1 : 1);
    pressedCheckCell_ = TGridCoord{-1, -1};
}

// ---------------------------------------------------------------------------
// Messages of the mouse: drags that end, cursors, the popup menu

void TCustomDBGridGx::EndDragStates() {
    // Ends every mouse mode at once. Record moving is finished as aborted, the title press and
    // timer end, a frozen-sizing line drawn without tracing is erased, and all drag flags are
    // cleared.
    if (gridDragState_ == gdsRecordMoving) FinishRecordMoving(0, 0, false);
    StopTracking();
    if (gridDragState_ == gdsFrozenSizing && !optionsGx_.Contains(dghTraceColSizing)) DrawFrozenSizingLine();
    else if (gridDragState_ != gdsNone) StopTimer();
    gridDragState_ = gdsNone;
    rowDrag_ = rectDrag_ = false;
    pendingDrag_ = false;
}

void TCustomDBGridGx::WMCancelMode(TMessage& Message) {
    TCustomGrid::WMCancelMode(Message);
    // Cancel-mode messages arrive when the window must drop its mouse modes, so every drag ends
    // here.
    EndDragStates();
}

void TCustomDBGridGx::CMCancelMode(TMessage& Message) {
    TCustomGrid::CMCancelMode(Message);
    EndDragStates();
    // The filter editor gets the same cancel, with the message's LParam.
    if (filterEditor_ && filterEditor_->HandleAllocated()) filterEditor_->Perform(CM_CANCELMODE, 0, Message.LParam);
}

void TCustomDBGridGx::WMSetCursor(TMessage& Message) {
    // Only the client-area hit-test code is handled here. The pointer comes from the message
    // position, converted to client coordinates.
    if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(Message.LParam))) == HTCLIENT && Screen) {
        DWORD mp = GetMessagePos();
        TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))),
                                         GET_Y_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp)))));
        TCursor cursor = 0;
        bool set = false;
        // The split cursor shows during frozen sizing and over a frozen grab zone.
        if (gridDragState_ == gdsFrozenSizing || (GridState() == gsNormal && CalcFrozenSizing(p.X, p.Y))) {
            cursor = crHSplit;
            set = true;
        } else if (GridState() == gsNormal && !Sizing(p.X, p.Y) && !Designing()) {
            // The row-select cursor is mirrored for right-to-left layouts, and is not used where a
            // press would start record moving.
            if (OverRowSelectZone(p.X, p.Y) && !CheckBeginRecordMoving(p.X, p.Y, true)) {
                cursor = UseRightToLeftAlignment() ? DBGridGxSettings().LeftCursor : DBGridGxSettings().RightCursor;
                set = true;
            } else if (OverColumnSelectZone(p.X, p.Y)) {
                cursor = DBGridGxSettings().DownCursor;
                set = true;
            }
        }
        if (set) {
            ::SetCursor(Screen->Cursors(cursor));
            // A result of 1 tells Windows that the cursor has been set; other cases fall to the
            // base grid.
            Message.Result = 1;
            return;
        }
    }
    TCustomGrid::WMSetCursor(Message);
}

void TCustomDBGridGx::WMContextMenu(TMessage& Message) {
    TPoint screen(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    // Coordinates of -1, -1 mean a menu opened from the keyboard; they, and points outside the
    // data cells, go to the base grid.
    if (!(screen.X == -1 && screen.Y == -1) && HandleAllocated()) {
        TPoint p = ScreenToClient(screen);
        TGridCoord cell = MouseCoord(p.X, p.Y);
        if (InDataBox(cell)) {
            auto* menu = dynamic_cast<TPopupMenu*>(columns_->Items(RawToDataColumn(cell.X))->PopupMenu());
            if (menu && menu->AutoPopup()) {
                bool handled = false;
                // DoContextPopup gets the first chance; when it reports the popup as handled, the
                // column's menu is not shown.
                DoContextPopup(p, handled);
                if (handled) {
                    Message.Result = 1;
                    return;
                }
                // Any drag in progress is cancelled before the column's own popup menu opens at
                // the pointer.
                SendCancelMode(nullptr);
                menu->SetPopupComponent(this);
                menu->Popup(screen.X, screen.Y);
                Message.Result = 1;
                return;
            }
        }
    }
    TCustomGrid::WMContextMenu(Message);
}

// ---------------------------------------------------------------------------
// Tooltips of texts cut off by their cells

bool TCustomDBGridGx::CellToolTip(const TGridCoord& Cell, AnsiString& Text, TRect& CellBox, TAlignment& Alignment,
                                  TFont*& Font) {
    // Fills the text, cell box, alignment and font for the tooltip of a title, data or footer
    // cell. It returns false where the column turns tooltips off and for indicator or outside
    // cells.
    if (Cell.X < indicatorOffset_ || Cell.X >= ColCount() || Cell.Y < 0) return false;
    TColumnGx* column = columns_->Items(RawToDataColumn(Cell.X));
    TCellTypeGx type = GetCellType(Cell.X, Cell.Y);
    CellBox = CellRect(Cell.X, Cell.Y);
    if (type.Vert == ctTitle) {
        if (!column->Title()->ToolTips()) return false;
        Text = column->Title()->Caption();
        size_t bar = Text.rfind('|');
        // Multi-line titles show only the part after the last '|': "Totals|Sum" gives "Sum".
        if (useMultiTitle_ && bar != AnsiString::npos) Text = Text.substr(bar + 1);
        Alignment = column->Title()->Alignment();
        Font = column->Title()->Font();
        return true;
    }
    if (type.Vert == ctData) {
        if (!DataLinkActive() || !column->ToolTips()) return false;
        // The cell's row is made the draw row, so the column reads that row's record. The guard
        // restores the draw row on every return.
        ActivateDrawRow(Cell.Y);
        auto restore = MakeScopeGuard([this] { RestoreDrawRow(); });
        TColumnGxType kind = column->GetColumnType();
        if (kind == ctCheckboxes || kind == ctKeyImageList) {
            TField* f = column->Field();
            // Checkbox and image cells show the PickList entry at the index of the field's text in
            // KeyList, and an empty text when it is not found.
            int i = f ? column->KeyList()->IndexOf(f->Text()) : -1;
            Text = i >= 0 && i < column->PickList()->Count() ? column->PickList()->Strings(i) : AnsiString();
        } else {
            Text = column->GetDisplayText();
        }
        Alignment = column->Alignment();
        Font = column->Font();
        return true;
    }
    if (type.Vert == ctFooter) {
        // type.Index picks the footer; an index past the footer list falls back to Footer().
        TColumnFooterGx* footer = type.Index < column->Footers()->Count() ? column->Footers()->Items(type.Index)
                                                                          : column->Footer();
        if (!footer->ToolTips()) return false;
        Text = GetFooterValue(type.Index, column);
        Alignment = footer->Alignment();
        Font = footer->Font();
        return true;
    }
    return false;
}

void TCustomDBGridGx::CMHintShowPause(TMessage& Message) {
    auto* pause = reinterpret_cast<int*>(Message.LParam);
    TPoint p = ScreenToClient(Mouse->CursorPos());
    TGridCoord cell = MouseCoord(p.X, p.Y);
    AnsiString text;
    TRect box;
    TAlignment alignment;
    TFont* font = nullptr;
    bool tips = false;
    if (cell.X >= indicatorOffset_ && cell.Y >= 0) {
        TCellTypeGx type = GetCellType(cell.X, cell.Y);
        TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
        if (type.Vert == ctTitle) tips = column->Title()->ToolTips() && column->Title()->Hint().empty();
        else tips = CellToolTip(cell, text, box, alignment, font);
    }
    // A pause of 0 shows the tooltip at once over cells that have one. This includes titles with
    // tooltips and no Hint of their own; titles with a Hint keep the application's hint pause, or
    // 500 ms without an Application.
    if (pause) *pause = tips ? 0 : (Application ? Application->HintPause() : 500);
    Message.Result = 0;
}

void TCustomDBGridGx::CMHintShow(TMessage& Message) {
    TCustomGrid::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info) return;
    TGridCoord cell = MouseCoord(info->CursorPos.X, info->CursorPos.Y);
    if (cell.X >= indicatorOffset_ && cell.X < ColCount() && TitlesVisible() && cell.Y == 0) {
        TColumnGx* column = columns_->Items(RawToDataColumn(cell.X));
        // A title's own Hint wins, cut to the part before the first '|'. The cell becomes the
        // cursor rectangle, so the hint is checked again when the pointer leaves it.
        if (!column->Title()->Hint().empty()) {
            AnsiString hint = column->Title()->Hint();
            size_t bar = hint.find('|');
            info->HintStr = bar == AnsiString::npos ? hint : hint.substr(0, bar);
            info->CursorRect = CellRect(cell.X, 0);
            return;
        }
    }
    AnsiString text;
    TRect box;
    TAlignment alignment = taLeftJustify;
    TFont* font = nullptr;
    // The high bit of GetKeyState is set while Ctrl is down.
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    // A cell that gives no tooltip leaves the grid's own hint.
    if (!MouseCapture() && !ctrl && !CellToolTip(cell, text, box, alignment, font)) return;
    // During a capture, with Ctrl down, or for an empty text, the hint is emptied and the result
    // of 1 keeps it from showing.
    if (MouseCapture() || ctrl || text.empty()) {
        info->HintStr.clear();
        Message.Result = 1;
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(font ? font : Font());
    int textWidth = canvas->TextWidth(text);
    int width = box.Right - box.Left;
    // A text that fits with 4 pixels to spare needs no tooltip: a width of 80 takes text up to 76
    // pixels.
    if (textWidth + 4 <= width) {
        info->HintStr.clear();
        Message.Result = 1;
        return;
    }
    int left;
    // The tooltip is placed so that its text lies over the cell's text. With Left 100, width 80
    // and text 120, right alignment gives 181 - 120 - 7 = 54, and centring gives (181 - 120 - 6 +
    // 60) - 38 = 77.
    if (alignment == taRightJustify) left = box.Left + width + 1 - textWidth - 7;
    else if (alignment == taCenter) left = (box.Left + width + 1 - textWidth - 6 + textWidth / 2) - (width - 4) / 2;
    else left = box.Left - 1;
    info->HintStr = text;
    info->CursorRect = box;
    info->HintPos = ClientToScreen(TPoint(left, box.Top));
    // The custom window measures in the grid's font; HintData hands the grid to it.
    info->HintWindowClass = &MakeToolTipsWindow;
    info->HintData = this;
    info->HintMaxWidth = ClientWidth();
    Message.Result = 0;
}
