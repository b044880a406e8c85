// The grid's scroll bars and scrolling: the vertical bar maps to records
// (record numbers when the sum list can give them, else three positions:
// start, middle, end), an external TScrollBar may stand in for either bar,
// and data-link moves scroll the rows on screen.
#include "grid/DBGridGx.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"

// ---------------------------------------------------------------------------
// The scroll-bar settings objects

TDBGridGxScrollBar::TDBGridGxScrollBar(TCustomDBGridGx* Grid, int Kind) : grid_(Grid), kind_(Kind) {}

// Restores the external bar's own window procedure before this object goes away, so the bar no
// longer calls into it.
TDBGridGxScrollBar::~TDBGridGxScrollBar() { DetachExtScrollBar(); }

// TPersistent treats the grid as the owner of these settings.
TPersistent* TDBGridGxScrollBar::GetOwner() { return grid_; }

// Copies visibility, tracking and the external bar from another scroll-bar settings object; any
// other source is handed to TPersistent::Assign.
void TDBGridGxScrollBar::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDBGridGxScrollBar*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Goes through SetVisible so the grid's bar and layout are brought up to date.
    SetVisible(s->Visible());
    tracking_ = s->tracking_;
    SetExtScrollBar(s->extScrollBar_);
}

// The saved procedure is put back only when this object installed the hook; the state is then
// cleared, so a second call changes nothing.
void TDBGridGxScrollBar::DetachExtScrollBar() {
    auto* bar = dynamic_cast<TControl*>(extScrollBar_);
    if (bar && hooked_) bar->WindowProc = savedWindowProc_;
    hooked_ = false;
    savedWindowProc_ = nullptr;
}

// Runs as the external bar's WindowProc. A CN_HSCROLL or CN_VSCROLL notification is passed on to
// the grid as WM_VSCROLL or WM_HSCROLL, chosen by this bar's kind, with the same WParam (scroll
// code and 16-bit position).
void TDBGridGxScrollBar::ExtScrollBarWndProc(TMessage& Message) {
    // The bar's own notifications reach the grid as its own scroll messages first.
    if (grid_ && (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL)) {
        // Tells WMVScroll that the message came from the external bar, whose position has not
        // moved yet at this point.
        grid_->extScrollMessage_ = true;
        // The flag is cleared even when the grid's handler throws.
        auto reset = MakeScopeGuard([this] { grid_->extScrollMessage_ = false; });
        grid_->Perform(kind_ == SB_VERT ? WM_VSCROLL : WM_HSCROLL, Message.WParam, 0);
    }
    // The bar's original handler still gets every message, including the ones already passed to
    // the grid.
    if (savedWindowProc_) savedWindowProc_(Message);
    // The bar shows the grid's position, not the one it moved its thumb to.
    if (grid_ && !grid_->IsDestroying() && (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL)) {
        if (kind_ == SB_VERT) grid_->UpdateScrollBar();
        else grid_->UpdateHorzScrollBar();
    }
}

void TDBGridGxScrollBar::SetExtScrollBar(TComponent* Value) {
    if (Value == extScrollBar_) return;
    auto* bar = dynamic_cast<TControl*>(Value);
    // At run time, a bar whose WindowProc is no longer its own WndProc has already been hooked by
    // some other control, so it is refused.
    if (bar && grid_ && !grid_->Designing() && bar->WindowProc != TWndMethod(bar, &TControl::WndProc))
        throw EDBGridGxError("Possible " + Value->Name() + " already attached to the other control.");
    // The previous bar gets its window procedure back before the new one is stored.
    DetachExtScrollBar();
    extScrollBar_ = Value;
    if (bar) {
        savedWindowProc_ = bar->WindowProc;
        bar->WindowProc = TWndMethod(this, &TDBGridGxScrollBar::ExtScrollBarWndProc);
        hooked_ = true;
        // The grid is notified when the bar is freed.
        if (grid_) Value->FreeNotification(grid_);
        bar->SetVisible(Visible());
    }
    // The grid's own bar may now be hidden or shown, so the layout is recomputed.
    if (grid_ && !grid_->IsDestroying()) {
        if (kind_ == SB_VERT) grid_->UpdateScrollBar();
        grid_->LayoutChanged();
    }
}

// Visible maps onto two modes only: true gives auto-show, false gives never-show.
void TDBGridGxScrollBar::SetVisible(bool Value) { SetVisibleMode(Value ? sbAutoShowGx : sbNeverShowGx); }

void TDBGridGxScrollBar::SetVisibleMode(TScrollBarVisibleModeGx Value) {
    if (Value == visibleMode_) return;
    visibleMode_ = Value;
    if (auto* bar = dynamic_cast<TControl*>(extScrollBar_)) bar->SetVisible(Visible());
    if (!grid_ || grid_->IsDestroying()) return;
    if (kind_ == SB_VERT) grid_->UpdateScrollBar();
    grid_->LayoutChanged();
}

// An external bar counts as showing when its control is visible; otherwise Windows is asked about
// the grid window's own bar.
bool TDBGridGxScrollBar::IsScrollBarShowing() {
    if (extScrollBar_) {
        auto* control = dynamic_cast<TControl*>(extScrollBar_);
        return control && control->Visible();
    }
    if (!Visible() || !grid_ || !grid_->HandleAllocated()) return false;
    return IsScrollBarVisible(grid_->Handle(), kind_);
}

// For an external TScrollBar the track position is simply its Position. For the grid's own bar,
// fMask is overwritten with SIF_ALL. Info is left untouched when the grid has no window handle.
void TDBGridGxScrollBar::GetScrollInfo(SCROLLINFO& Info) {
    if (auto* bar = dynamic_cast<TScrollBar*>(extScrollBar_)) {
        Info.nMin = bar->Min();
        Info.nMax = bar->Max();
        Info.nPage = static_cast<UINT>(std::max(0, bar->PageSize()));
        Info.nPos = bar->Position();
        Info.nTrackPos = bar->Position();
        return;
    }
    Info.fMask = SIF_ALL;
    if (grid_ && grid_->HandleAllocated()) ::GetScrollInfo(grid_->Handle(), kind_, &Info);
}

void TDBGridGxScrollBar::SetExtParams(int Min, int Max, int Page, int Pos) {
    auto* bar = dynamic_cast<TScrollBar*>(extScrollBar_);
    if (!bar) return;
    // The page is dropped to 0 before the range changes and restored afterwards, so an old page is
    // never combined with a smaller new range.
    bar->SetPageSize(0);
    // Position is clamped and a reversed range is put in order; for example Min 1, Max 0, Pos 5
    // gives range 0..1 with position 1.
    bar->SetParams(std::clamp(Pos, Min, std::max(Min, Max)), std::min(Min, Max), std::max(Min, Max));
    bar->SetPageSize(Page);
}

// ---------------------------------------------------------------------------
// Bars of the grid

void TCustomDBGridGx::UpdateScrollBar() {
    // With direct record access the grid leaves the vertical bar to TCustomGrid scrolling.
    if (!dataLink_ || !HandleAllocated() || DirectRecordAccess()) return;
    TScrollBarVisibleModeGx mode = vertScrollBar_->VisibleMode();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Always-show mode keeps the bar on screen, disabled, when there is nothing to scroll.
    if (mode == sbAlwaysShowGx) si.fMask |= SIF_DISABLENOSCROLL;
    // Defaults for an inactive link: range 0..1 with page 2, so there is nothing to scroll.
    si.nMin = 0;
    si.nMax = 1;
    si.nPage = 2;
    si.nPos = 0;
    if (dataLink_->Active()) {
        TDataSet* ds = dataLink_->DataSet();
        // Record-number bar. For example, 100 records and 20 visible rows give min 1, page 20 and
        // max 119, so the highest thumb position is 100, the last record.
        if (sumList_->IsSequenced()) {
            si.nMin = 1;
            si.nPage = static_cast<UINT>(VisibleDataRowCount());
            si.nMax = sumList_->GetRecordCount() + static_cast<int>(si.nPage) - 1;
            // While editing or inserting, the position the window already shows is kept.
            if (ds->State() == dsEdit || ds->State() == dsInsert) {
                SCROLLINFO cur;
                cur.fMask = SIF_POS;
                ::GetScrollInfo(Handle(), SB_VERT, &cur);
                si.nPos = cur.nPos;
            } else {
                si.nPos = sumList_->GetRecNo();
            }
        } else {
            // Three-position bar: 0 at Bof, 4 at Eof, 2 anywhere else. ThumbToRecord turns 1 and 3
            // into page moves.
            si.nMin = 0;
            si.nMax = 4;
            si.nPage = 0;
            si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
        }
    }
    // The external bar gets the real maximum.
    int extMax = si.nMax;
    bool external = vertScrollBar_->ExtScrollBar() != nullptr;
    // When the bar is hidden or external, the grid's own range collapses to a single value.
    if (!vertScrollBar_->Visible() || external) si.nMax = si.nMin;
    // What the window shows now: a window made again starts with an empty bar.
    SCROLLINFO shown;
    shown.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    ::GetScrollInfo(Handle(), SB_VERT, &shown);
    // Nothing is written while range, page, position and mode are unchanged. A mode change, or the
    // -1 set by ResetScrollBarCache, always forces an update.
    bool same = shown.nMin == si.nMin && shown.nMax == si.nMax && shown.nPage == si.nPage && shown.nPos == si.nPos &&
                lastVisibleMode_ == mode;
    if (!same) {
        bool fits = si.nMax - si.nMin + 1 <= static_cast<int>(si.nPage) || si.nMax <= si.nMin;
        if (mode == sbAlwaysShowGx && !external) {
            ShowScrollBar(Handle(), SB_VERT, 1);
            EnableScrollBar(Handle(), SB_VERT, fits ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        } else if (lastVisibleMode_ != mode && fits) {
            EnableScrollBar(Handle(), SB_VERT, ESB_ENABLE_BOTH);
            ShowScrollBar(Handle(), SB_VERT, 0);
        }
        SetScrollInfo(Handle(), SB_VERT, &si, 1);
        lastVisibleMode_ = mode;
    }
    if (external) vertScrollBar_->SetExtParams(si.nMin, extMax, static_cast<int>(si.nPage), si.nPos);
}

void TCustomDBGridGx::UpdateHorzScrollBar() {
    // Only an external bar is handled here. It maps the left column onto 0..127: with max left
    // column 11 and one fixed column, the range is 10, so left column 3 gives MulDiv(2, 127, 10) =
    // 25.
    auto* bar = dynamic_cast<TScrollBar*>(horzScrollBar_->ExtScrollBar());
    if (!bar || !HandleAllocated()) return;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord{ColCount() - 1, 0}, info);
    int range = maxTopLeft.X - FixedCols();
    int max = range > 0 ? 127 : 0;
    int pos = range > 0 ? MulDiv(LeftCol() - FixedCols(), 127, range) : 0;
    if (bar->Min() == 0 && bar->Max() == max && bar->Position() == pos && bar->PageSize() == 0) return;
    horzScrollBar_->SetExtParams(0, max, 0, pos);
}

// No mode equals -1, so the next UpdateScrollBar rewrites the bar.
void TCustomDBGridGx::ResetScrollBarCache() { lastVisibleMode_ = -1; }

// ---------------------------------------------------------------------------
// Scroll messages

void TCustomDBGridGx::ThumbToRecord(int Pos) {
    TDataSet* ds = dataLink_->DataSet();
    int page = VisibleDataRowCount();
    // Positions at or below 1 go to First and positions at or above the record count go to Last;
    // everything between is set as a record number.
    if (sumList_->IsSequenced()) {
        if (Pos <= 1) ds->First();
        else if (Pos >= sumList_->GetRecordCount()) ds->Last();
        else sumList_->SetRecNo(Pos);
        return;
    }
    // Position 2, the middle, moves nothing.
    switch (Pos) {
        case 0: ds->First(); break;
        case 1: dataLink_->MoveBy(-page); break;
        case 3: dataLink_->MoveBy(page); break;
        case 4: ds->Last(); break;
        default: break;
    }
}

void TCustomDBGridGx::WMVScroll(TMessage& Message) {
    if (!dataLink_->Active()) return;
    if (DirectRecordAccess()) {
        TCustomGrid::WMVScroll(Message);
        return;
    }
    TDataSet* ds = dataLink_->DataSet();
    int code = LOWORD(Message.WParam);
    switch (code) {
        // Moves to one record above the window's first row, which scrolls by one line; active
        // record 3 gives MoveBy(-4). Line down likewise lands one record past the last row: 10
        // records with active 3 gives MoveBy(7).
        case SB_LINEUP: dataLink_->MoveBy(-dataLink_->ActiveRecord() - 1); break;
        case SB_LINEDOWN: dataLink_->MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord()); break;
        case SB_PAGEUP: dataLink_->MoveBy(-VisibleDataRowCount()); break;
        case SB_PAGEDOWN: dataLink_->MoveBy(VisibleDataRowCount()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // Dragging is ignored unless tracking is on; the release then moves the data.
            if (code == SB_THUMBTRACK && !vertScrollBar_->Tracking()) break;
            // When the flag is set, exactly one thumb position is dropped, and the flag is
            // cleared.
            if (code == SB_THUMBPOSITION && skipThumbPosition_) {
                skipThumbPosition_ = false;
                break;
            }
            // The message holds 16 bits of the position; the bar's track
            // position has all of them (more than 65535 records).
            int pos = HIWORD(Message.WParam);
            if (!extScrollMessage_) {
                SCROLLINFO si;
                si.fMask = SIF_TRACKPOS;
                vertScrollBar_->GetScrollInfo(si);
                // The track position is used only when its low 16 bits match. For example, track
                // position 70000 arrives as 4464 and is restored to 70000.
                if ((si.nTrackPos & 0xFFFF) == pos) pos = si.nTrackPos;
            }
            ThumbToRecord(pos);
            break;
        }
        case SB_TOP: ds->First(); break;
        case SB_BOTTOM: ds->Last(); break;
        default: break;
    }
}

void TCustomDBGridGx::WMHScroll(TMessage& Message) {
    // With tracking on, each drag step is handled as a final position, so the columns follow the
    // thumb.
    if (horzScrollBar_->Tracking() && LOWORD(Message.WParam) == SB_THUMBTRACK)
        Message.WParam = MAKEWPARAM(SB_THUMBPOSITION, HIWORD(Message.WParam));
    TCustomGrid::WMHScroll(Message);
    UpdateHorzScrollBar();
}

bool TCustomDBGridGx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // The base handler, such as OnMouseWheel, comes first. The result is always true, so the wheel
    // never reaches the parent.
    if (TControl::DoMouseWheelDown(Shift, MousePos)) return true;
    if (dataLink_->Active()) dataLink_->MoveBy(1);
    return true;
}

bool TCustomDBGridGx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TControl::DoMouseWheelUp(Shift, MousePos)) return true;
    if (dataLink_->Active()) dataLink_->MoveBy(-1);
    return true;
}

// Bits 4 and 8 scroll one record past the window's top or bottom, as line up and line down do.
// Only the two low bits go on to TCustomGrid::TimedScroll.
void TCustomDBGridGx::TimedScroll(int Direction) {
    if (dataLink_->Active()) {
        if (Direction & 4) dataLink_->MoveBy(-dataLink_->ActiveRecord() - 1);
        if (Direction & 8) dataLink_->MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord());
    }
    TCustomGrid::TimedScroll(Direction & 3);
}

// ---------------------------------------------------------------------------
// The data link moved

void TCustomDBGridGx::Scroll(int Distance) {
    if (DirectRecordAccess() || !HandleAllocated() || IsDestroying()) return;
    int oldRow = Row();
    // The grid's row count follows the number of records in the window.
    if (dataLink_->Active() && dataLink_->RecordCount() != DataRowCount()) UpdateRowCount();
    bool wasShowing = vertScrollBar_->IsScrollBarShowing();
    UpdateScrollBar();
    // The bar appearing or disappearing changes the client width, so fitted column widths are laid
    // out again later.
    if (wasShowing != vertScrollBar_->IsScrollBarShowing() && autoFitColWidths_ && !Designing()) DeferLayout();
    UpdateActive();
    InvalidateRow(oldRow);
    // The move of the current cell repaints only the data cells; the new
    // row's indicator takes the row marker.
    if (Row() != oldRow) InvalidateRow(Row());
    if (Distance != 0) {
        HideEditor();
        // A move longer than a page reuses no pixels.
        if (std::abs(Distance) > VisibleDataRowCount()) {
            Invalidate();
        } else {
            // Moving the pixels gives the same picture as repainting the data rows.
            int last = LastDataRow();
            // The area covers the data rows across the full client width, plus the grid line under
            // the last row. It moves by uniform DefaultRowHeight steps.
            TRect r = BoxRect(0, titleOffset_, ColCount() - 1, std::max(titleOffset_, last));
            r.Left = 0;
            r.Right = ClientWidth();
            r.Bottom += GridLineWidth();
            int rowStep = DefaultRowHeight() + GridLineWidth();
            ScrollWindow(Handle(), 0, -Distance * rowStep, &r, &r);
            // The indicator cell of the current row is repainted, since moved pixels would carry
            // the marker to the wrong row.
            if (indicatorOffset_ > 0) InvalidateCell(0, Row());
            bool duplicates = false;
            for (int i = 0; !duplicates && i < columns_->Count(); ++i) duplicates = columns_->Items(i)->HideDuplicates();
            // When any column hides duplicates, the top data row is repainted rather than taken
            // from the moved pixels.
            if (duplicates) InvalidateRow(titleOffset_);
        }
        if (dbOptions_.Contains(dgAlwaysShowEditor)) ShowEditor();
    }
    InvalidateFooter();
    // Paints at once unless a layout lock is held.
    if (layoutLock_ == 0) Update();
}

void TCustomDBGridGx::UpdateActive() {
    // Incremental search stops on every move that does not come from the search itself.
    if (!insideSearchPositioning_ && incSearching_) StopIncrementalSearch();
    if (DirectRecordAccess() || !dataLink_->Active() || !HandleAllocated() || Loading()) return;
    // For example, a title offset of 1 with active record 4 gives grid row 5. Rows not yet in
    // RowCount are skipped.
    int row = titleOffset_ + dataLink_->ActiveRecord();
    if (row != Row() && row < RowCount()) {
        if (!dbOptions_.Contains(dgAlwaysShowEditor)) HideEditor();
        MoveColRow(Col(), row, false, false);
        InvalidateEditor();
    } else if (InplaceEditor() && InplaceEditor()->Visible()) {
        TField* f = SelectedField();
        // An unmodified field whose text has changed underneath the editor gets its editor
        // refreshed.
        if (f && f->Text() != InplaceEditor()->Text() && !dataLink_->IsModified()) InvalidateEditor();
    }
}

// ---------------------------------------------------------------------------
// The view kept across a walk of the data set

void TCustomDBGridGx::SaveBookmark() {
    if (!dataLink_->Active()) return;
    int visible = dataLink_->RecordCount();
    // Finds the window's middle record. With 10 visible records and active 7, n = 7 - 5 + 1 = 3,
    // which lands on index 4; with 9 visible records, n = 7 - 4 + 0 = 3, which lands on index 4,
    // the exact middle.
    int n = dataLink_->ActiveRecord() - visible / 2 + (visible + 1) % 2;
    int moved = dataLink_->DataSet()->MoveBy(-n);
    savedBookmark_ = dataLink_->DataSet()->Bookmark();
    // MoveBy returns the distance actually moved, which may be shorter at the data set's start.
    // Stepping back by that amount returns to the active record; the distance is stored negated,
    // so -3 moved gives an offset of 3.
    dataLink_->DataSet()->MoveBy(-moved);
    savedBookmarkOffset_ = -moved;
}

void TCustomDBGridGx::RestoreBookmark() {
    // Nothing happens when no middle record was saved.
    if (!dataLink_->Active() || savedBookmark_.empty()) return;
    TDataSet* ds = dataLink_->DataSet();
    // Goes to the saved middle record, then steps by the offset back to the record that was
    // current.
    ds->GotoBookmark(savedBookmark_);
    ds->MoveBy(savedBookmarkOffset_);
}
