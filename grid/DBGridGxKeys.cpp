// The grid's keyboard: the key tables with and without Ctrl, moving between
// rows and columns, the edit actions that EditActions lets through, and the
// incremental search with its time-out (window timer 2).
#include "grid/DBGridGx.h"

#include <algorithm>

#include "grid/GxLibVCL.h"
#include "platform/classes/ShortCuts.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// One hooks record, created on first use, is shared by every grid. SetDBGridGxClipboardHooks
// overwrites it, and ClipboardAction reads it each time, so a change reaches every grid at once.
TDBGridGxClipboardHooks& ClipboardHooks() {
    static TDBGridGxClipboardHooks hooks;
    return hooks;
}

// Checkbox and key-image columns change their value by Space or Delete instead of through the
// in-place editor. WMChar, KeyDown's Delete step and MoveCol's editor step all test this.
bool CheckedOrImageColumn(TColumnGx* Column) {
    TColumnGxType kind = Column->GetColumnType();
    return kind == ctCheckboxes || kind == ctKeyImageList;
}

// The framework's standard paste action, known by its class name (no form of ours has one).
bool IsEditPasteAction(TBasicAction* Action) {
    // The class name is compared as a string, so any action class of that exact name is taken for
    // paste. A null action is never one.
    return Action && std::string(Action->ClassName()) == "TEditPaste";
}

// Only TCustomAction and its descendants carry an Enabled state; any other action is left as it
// is.
void SetActionEnabled(TBasicAction* Action, bool Enabled) {
    if (auto* action = dynamic_cast<TCustomAction*>(Action)) action->SetEnabled(Enabled);
}

// Backspace in the search text asks this whether the byte before the last one opens a two-byte
// character. As written it answers false for every byte, so Backspace always removes one byte.
bool IsLeadByte(unsigned char C) {
    // The code pages we run in are all single-byte.
    (void)C;
    return false;
}

}  // namespace

// The hooks are copied in whole, so a hook left empty here turns off that action for every grid.
void SetDBGridGxClipboardHooks(const TDBGridGxClipboardHooks& Hooks) { ClipboardHooks() = Hooks; }
const TDBGridGxClipboardHooks& DBGridGxClipboardHooks() { return ClipboardHooks(); }

// ---------------------------------------------------------------------------
// Edit actions

bool TCustomDBGridGx::CanCopyAction() { return DataLinkActive() && selection_->SelectionType() != gstNon; }

// Selections of whole records (bookmarks, all) delete records and need delete permission.
// Rectangles and columns only clear cells, so they need update permission. With no selection,
// deleting is never offered.
bool TCustomDBGridGx::CanDeleteAction() {
    if (!DataLinkActive() || readOnly_) return false;
    TDataSet* ds = dataLink_->DataSet();
    if (ds->IsEmpty() || !ds->CanModify()) return false;
    switch (selection_->SelectionType()) {
        case gstRecordBookmarks:
        case gstAll: return allowedOperations_.Contains(alopDeleteGx);
        case gstRectangle:
        case gstColumns: return allowedOperations_.Contains(alopUpdateGx);
        default: return false;
    }
}

// Cut is a copy followed by a delete, so it needs what both of them need.
bool TCustomDBGridGx::CanCutAction() { return CanCopyAction() && CanDeleteAction(); }

// The format is registered once, on the first call, under the same name as the binary interchange
// format. Plain text also counts as pasteable data. A record being inserted accepts a paste even
// without update permission.
bool TCustomDBGridGx::CanPasteAction() {
    if (!DataLinkActive() || readOnly_) return false;
    TDataSet* ds = dataLink_->DataSet();
    if (!ds->CanModify()) return false;
    static const TClipboardFormat gridFormat = RegisterClipboardFormat("VCLDBIF");
    bool hasData = Clipboard()->HasFormat(gridFormat) || Clipboard()->HasFormat(CF_TEXT);
    return hasData && (ds->State() == dsInsert || allowedOperations_.Contains(alopUpdateGx));
}

bool TCustomDBGridGx::CanSelectAllAction() {
    return DataLinkActive() && !dataLink_->DataSet()->IsEmpty() && allowedSelections_.Contains(gstAll);
}

// Every hook gets false for IsWholeGrid, so a keyboard or action command always works on the
// selection. A missing hook makes the command do nothing, silently.
void TCustomDBGridGx::ClipboardAction(TClipboardActionGx Action) {
    const TDBGridGxClipboardHooks& hooks = ClipboardHooks();
    switch (Action) {
        case caCopyGx:
            if (hooks.Copy) hooks.Copy(this, false);
            break;
        case caCutGx:
            if (hooks.Cut) hooks.Cut(this, false);
            break;
        case caPasteGx:
            if (hooks.Paste) hooks.Paste(this, false);
            break;
        case caDeleteGx:
            if (hooks.DeleteSelection) hooks.DeleteSelection(this, false);
            break;
    }
}

// The data link gets the first chance, for the standard data-aware actions. Paste is handled only
// when the grid has focus, EditActions allows it and CanPasteAction agrees.
bool TCustomDBGridGx::ExecuteAction(TBasicAction* Action) {
    if (dataLink_->ExecuteAction(Action)) return true;
    if (Focused() && IsEditPasteAction(Action) && editActions_.Contains(geaPasteGx) && CanPasteAction()) {
        ClipboardAction(caPasteGx);
        return true;
    }
    return false;
}

// Returning true claims the paste action for the focused grid, so its Enabled state follows this
// grid's paste rules.
bool TCustomDBGridGx::UpdateAction(TBasicAction* Action) {
    if (dataLink_->UpdateAction(Action)) return true;
    if (Focused() && IsEditPasteAction(Action)) {
        SetActionEnabled(Action, editActions_.Contains(geaPasteGx) && CanPasteAction());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Keys

bool TCustomDBGridGx::DeletePromptAgrees() {
    // One selected record or none gives the singular question. Only Cancel (mrCancel) refuses; any
    // other result agrees.
    if (!dbOptions_.Contains(dgConfirmDelete)) return true;
    const char* text = selectedRows_->Count() < 2 ? "Delete record?" : "Delete all selected records?";
    return MessageDlg(text, mtConfirmation, MsgDlgButtons({mbOK, mbCancel})) != mrCancel;
}

// With a selection and geaDeleteGx set, the delete hook handles the key, and the key is spent even
// when CanDeleteAction refuses. The current record is then never deleted in place of the
// selection.
void TCustomDBGridGx::DeleteByKey() {
    if (editActions_.Contains(geaDeleteGx) && selection_->SelectionType() != gstNon) {
        if (CanDeleteAction()) ClipboardAction(caDeleteGx);
        return;
    }
    TDataSet* ds = dataLink_->DataSet();
    if (readOnly_ || ds->IsEmpty() || !ds->CanModify() || !allowedOperations_.Contains(alopDeleteGx)) return;
    if (!DeletePromptAgrees()) return;
    // Bookmarked rows are deleted together; with no bookmarks, the current record goes.
    if (selectedRows_->Count() > 0) selectedRows_->Delete();
    else ds->Delete();
}

// Ctrl+Up and Ctrl+PgUp jump to the first buffered row, and Ctrl+Down and Ctrl+PgDn to the last.
// For example, with active row 3 of 10 buffered, the moves are -3 and 10-3-1 = 6. With Shift and
// dgMultiSelect, DoSelection gets the same offset instead of a plain move.
void TCustomDBGridGx::KeyDownWithCtrl(WORD& Key, TShiftState Shift) {
    TDataSet* ds = dataLink_->DataSet();
    bool extend = (Shift & ssShift) && dbOptions_.Contains(dgMultiSelect);
    int active = dataLink_->ActiveRecord();
    int buffered = dataLink_->RecordCount();
    switch (Key) {
        case VK_UP:
        case VK_PRIOR:
            if (extend) DoSelection(true, -active, false, false);
            else dataLink_->MoveBy(-active);
            break;
        case VK_DOWN:
        case VK_NEXT:
            if (extend) DoSelection(true, buffered - active - 1, false, false);
            else dataLink_->MoveBy(buffered - active - 1);
            break;
        // Ctrl+Left goes to the first data column and Ctrl+Right to the last, each stepping inward
        // past columns of zero width.
        case VK_LEFT: MoveCol(indicatorOffset_, 1, false); break;
        case VK_RIGHT: MoveCol(ColCount() - 1, -1, false); break;
        case VK_HOME:
            if (extend) DoSelection(true, -1, true, false);
            else ds->First();
            break;
        case VK_END:
            if (extend) DoSelection(true, 1, true, false);
            else ds->Last();
            break;
        case VK_DELETE: DeleteByKey(); break;
        case VK_INSERT:
        // Ctrl+Insert and Ctrl+C both copy.
        case 'C':
            if (CanCopyAction() && editActions_.Contains(geaCopyGx)) ClipboardAction(caCopyGx);
            break;
        case 'X':
            if (CanCutAction() && editActions_.Contains(geaCutGx)) ClipboardAction(caCutGx);
            break;
        case 'V':
            // During an incremental search, Ctrl+V adds the clipboard text to the search instead
            // of pasting.
            if (incSearching_) IncrementalSearch(Clipboard()->AsText(), incSearchTimeOut_, 0);
            else if (CanPasteAction() && editActions_.Contains(geaPasteGx)) ClipboardAction(caPasteGx);
            break;
        case 'A':
            if (CanSelectAllAction() && editActions_.Contains(geaSelectAllGx)) selection_->SelectAll();
            break;
        default: break;
    }
}

// Key handling without Ctrl: Up and Down move rows, Left and Right move columns or scroll, Home
// and End go to the first and last column or record, PgUp and PgDn move by a window of rows, and
// Tab, Enter, Escape, Insert, Delete and F2 do the rest. Shift extends the selection only when
// dgMultiSelect is set.
void TCustomDBGridGx::KeyDownPlain(WORD& Key, TShiftState Shift) {
    TDataSet* ds = dataLink_->DataSet();
    bool shift = Shift & ssShift;
    bool extend = shift && dbOptions_.Contains(dgMultiSelect);
    bool rowSelect = dbOptions_.Contains(dgRowSelect);
    bool rowOnly = !allowedSelections_.Contains(gstRectangle);
    bool oneDataColumn = ColCount() - indicatorOffset_ <= 1;
    switch (Key) {
        case VK_MULTIPLY:
        case VK_ADD:
        case VK_SUBTRACT:
            // In a tree: toggle, open or close the current node.
            if (TreeViewActive()) SetTreeNodeExpanded(Row(), Key == VK_MULTIPLY ? -1 : Key == VK_ADD ? 1 : 0);
            break;
        case VK_UP: PriorRow(shift); break;
        case VK_DOWN: NextRow(shift); break;
        case VK_LEFT:
            // In row-select mode, Left and Right scroll the view instead of moving the current
            // column, and never scroll into the fixed columns.
            if (rowSelect) {
                if (LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
            } else if (extend) {
                MoveCol(Col() - 1, -1, true);
            } else {
                ClearSelection();
                MoveCol(Col() - 1, -1, false);
            }
            break;
        case VK_RIGHT:
            if (rowSelect) {
                // For example, with VisibleColCount 5, LeftCol 2 and ColCount 8: 7 < 8, so the
                // view scrolls to 3. At LeftCol 3, 8 < 8 fails and scrolling stops.
                if (VisibleColCount() + LeftCol() < ColCount()) SetLeftCol(LeftCol() + 1);
            } else if (extend) {
                MoveCol(Col() + 1, 1, true);
            } else {
                ClearSelection();
                MoveCol(Col() + 1, 1, false);
            }
            break;
        case VK_HOME:
            // Home and End go to the first and last record when a row is the unit of movement: row
            // select, or at most one data column (say ColCount 2 with indicatorOffset_ 1).
            // Otherwise they go to the first and last column.
            if (rowSelect || oneDataColumn) {
                if (extend) {
                    DoSelection(true, -1, true, false);
                } else {
                    ClearSelection();
                    ds->First();
                }
            } else {
                MoveCol(indicatorOffset_, 1, extend);
            }
            break;
        case VK_END:
            if (rowSelect || oneDataColumn) {
                if (extend) {
                    DoSelection(true, 1, true, false);
                } else {
                    ClearSelection();
                    ds->Last();
                }
            } else {
                MoveCol(ColCount() - 1, -1, extend);
            }
            break;
        case VK_NEXT:
            if (extend) {
                // rowOnly asks for a row selection when rectangles are not allowed.
                DoSelection(true, VisibleDataRowCount(), false, rowOnly);
            } else {
                ClearSelection();
                dataLink_->MoveBy(VisibleDataRowCount());
            }
            break;
        case VK_PRIOR:
            if (extend) {
                DoSelection(true, -VisibleDataRowCount(), false, rowOnly);
            } else {
                ClearSelection();
                dataLink_->MoveBy(-VisibleDataRowCount());
            }
            break;
        case VK_TAB:
            // Alt+Tab is left to the system.
            if (!(Shift & ssAlt)) Tab(!shift);
            break;
        case VK_RETURN:
            if (optionsGx_.Contains(dghEnterAsTab)) Tab(!shift);
            break;
        case VK_ESCAPE: {
            // Escape resets the data link, drops the selection and hides the editor unless it is
            // always shown. It then ends any sizing or moving drag by sending WM_CANCELMODE.
            dataLink_->Reset();
            ClearSelection();
            if (!dbOptions_.Contains(dgAlwaysShowEditor)) HideEditor();
            TGridState state = GridState();
            if (state == gsRowSizing || state == gsColSizing || state == gsRowMoving ||
                gridDragState_ == gdsFrozenSizing || gridDragState_ == gdsRecordMoving)
                Perform(WM_CANCELMODE, 0, 0);
            break;
        }
        case VK_INSERT:
            // Shift+Insert pastes, or feeds an incremental search. Plain Insert adds a record,
            // inserting when that is allowed and otherwise appending.
            if (shift) {
                if (incSearching_) IncrementalSearch(Clipboard()->AsText(), incSearchTimeOut_, 0);
                else if (CanPasteAction() && editActions_.Contains(geaPasteGx)) ClipboardAction(caPasteGx);
            } else if (ds->CanModify() && !readOnly_ && dbOptions_.Contains(dgEditing)) {
                ClearSelection();
                if (allowedOperations_.Contains(alopInsertGx)) ds->Insert();
                else if (allowedOperations_.Contains(alopAppendGx)) ds->Append();
            }
            break;
        case VK_DELETE:
            // Shift+Delete cuts.
            if (shift && CanCutAction() && editActions_.Contains(geaCutGx)) ClipboardAction(caCutGx);
            break;
        case VK_F2: SetEditorMode(true); break;
        default: break;
    }
}

// The order matters. invertMode_ is set first; then OnKeyDown may consume the key by setting it to
// 0. Next come the filter row and the right-to-left swap, then the acceptance check, the shortcuts
// and search keys, the Ctrl or plain table, and last the Delete that clears a checkbox or image
// cell.
void TCustomDBGridGx::KeyDown(WORD& Key, TShiftState Shift) {
    invertMode_ = (Shift & ssCtrl) || !optionsGx_.Contains(dghClearSelection);
    TWinControl::KeyDown(Key, Shift);  // OnKeyDown
    if (Key == 0) return;
    // Up from the first record (or with Ctrl), Shift or not, enters the filter row.
    if (Key == VK_UP && FilterRowVisible() && dataLink_->Active() &&
        ((Shift & ssCtrl) || dataLink_->DataSet()->Bof() || dataLink_->DataSet()->RecNo() == 1)) {
        // In row select, NextFilterColumn searches forward from just before the filter column last
        // edited, or from the last column when none was. Otherwise the selected column is used if
        // its filter is visible.
        int index = -1;
        if (dbOptions_.Contains(dgRowSelect))
            index = NextFilterColumn(filterEditColumn_ < 0 ? columns_->Count() - 1 : filterEditColumn_ - 1, 1);
        else if (SelectedIndex() >= 0 && ColumnFilterVisible(SelectedIndex()))
            index = SelectedIndex();
        if (index >= 0) {
            ShowFilterEditor(index);
            // Zeroing Key keeps the later handlers from also moving up a row.
            Key = 0;
            return;
        }
    }
    if (UseRightToLeftAlignment()) {
        // Left and Right are swapped so that column moves follow the mirrored layout.
        if (Key == VK_LEFT) Key = VK_RIGHT;
        else if (Key == VK_RIGHT) Key = VK_LEFT;
    }
    if (!dataLink_->Active() || !CanGridAcceptKey(Key, Shift)) return;

    const TDBGridGxUnitSettings& s = DBGridGxSettings();
    TShortCut shortCut = ShortCut(Key, Shift);
    // The shortcuts are tested in this order. When settings give two actions the same shortcut,
    // copy-prior-value wins over the search key, and the search key over the find dialog.
    if (shortCut == s.CopyPriorValueKey) {
        CopyPriorValue();
    } else if (shortCut == s.IncSearchKey && optionsGx_.Contains(dghIncSearch)) {
        // When the find and search keys are the same, a second press during a search ends the
        // search and opens the find dialog.
        if (incSearching_ && optionsGx_.Contains(dghDialogFind) && s.FindDialogKey == s.IncSearchKey) {
            StopIncrementalSearch();
            if (ShowGridFindDialogHook) ShowGridFindDialogHook(this, "", nullptr, FindDialogModal());
        } else {
            // A time-out of -1 starts search mode with no timer, since RestartSearchTimer sets
            // none for a negative value.
            IncrementalSearch("", -1, 0);
        }
    } else if (shortCut == s.FindDialogKey && optionsGx_.Contains(dghDialogFind)) {
        if (ShowGridFindDialogHook) ShowGridFindDialogHook(this, "", nullptr, FindDialogModal());
    } else if (incSearching_) {
        // A key is plain only with none of Shift, Ctrl or Alt held.
        bool plain = (Shift & (ssShift | ssCtrl | ssAlt)) == 0;
        if (plain && (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2)) {
            StopIncrementalSearch();
        } else if (plain && Key == VK_BACK) {
            if (!incSearchText_.empty()) {
                size_t cut = 1;
                if (incSearchText_.size() >= 2 && IsLeadByte(static_cast<unsigned char>(incSearchText_.end()[-2])))
                    cut = 2;
                incSearchText_.erase(incSearchText_.size() - cut);
            }
            // The row is repainted to show the shorter text, and the timer restarts so the
            // time-out counts from this key.
            InvalidateRow(Row());
            RestartSearchTimer();
        } else if (shortCut == s.IncSearchNextKey) {
            // Kind 1 searches forward from the next record, and Kind 2 backward from the prior
            // one.
            IncrementalSearch("", incSearchTimeOut_, 1);
        } else if (shortCut == s.IncSearchPriorKey) {
            IncrementalSearch("", incSearchTimeOut_, 2);
        }
    }

    // Search keys are not consumed. Enter, for example, ends the search and still reaches the
    // plain table, where dghEnterAsTab can make it tab.
    if (Shift & ssCtrl) {
        bool moveKey = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP ||
                       Key == VK_DOWN;
        // Ctrl movement without Shift drops the selection before moving.
        if (moveKey && !(Shift & ssShift)) ClearSelection();
        KeyDownWithCtrl(Key, Shift);
    } else {
        KeyDownPlain(Key, Shift);
    }

    // Delete on a checkbox or image column sets the field to Null. This is skipped with Ctrl and
    // in row select, and it still runs after a Shift+Delete cut.
    if (Key == VK_DELETE && !(Shift & ssCtrl) && !dbOptions_.Contains(dgRowSelect) && SelectedIndex() >= 0) {
        TColumnGx* column = columns_->Items(SelectedIndex());
        TField* field = column->Field();
        if (CheckedOrImageColumn(column) && field && !field->ReadOnly() && column->CanModify(true))
            column->UpdateDataValues("", Null(), false);
    }
}

void TCustomDBGridGx::KeyUp(WORD& Key, TShiftState Shift) {
    // A sort change marked while Ctrl is held is applied once, when Ctrl is released.
    if (sortChangePending_ && Key == VK_CONTROL) {
        sortChangePending_ = false;
        SortMarkingChanged();
    }
    TCustomGrid::KeyUp(Key, Shift);
}

// Typing goes to the search while one runs. With dghIncSearch, typing also searches when the
// selected column cannot be typed into. Otherwise it searches only under dghPreferIncSearch, when
// no editor is always shown or now visible.
bool TCustomDBGridGx::SearchEligible() {
    if (incSearching_) return true;
    if (optionsGx_.Contains(dghIncSearch)) {
        int index = SelectedIndex();
        bool typing = index >= 0 && columns_->Items(index)->CanModify(false) && dbOptions_.Contains(dgEditing);
        if (!typing) return true;
    }
    return optionsGx_.Contains(dghPreferIncSearch) && !dbOptions_.Contains(dgAlwaysShowEditor) &&
           !(InplaceEditor() && InplaceEditor()->Visible());
}

// Browsing means the data set is active and not in edit, insert or set-key state.
bool TCustomDBGridGx::DataSetBrowsing() {
    if (!dataLink_->Active()) return false;
    TDataSetState state = dataLink_->DataSet()->State();
    return state != dsEdit && state != dsInsert && state != dsSetKey;
}

void TCustomDBGridGx::KeyPress(char& Key) {
    // Enter becomes Tab before the base handler sees it. When the editor is not always shown,
    // Enter first passes the editor's text to the data link.
    if (optionsGx_.Contains(dghEnterAsTab) && Key == '\r') Key = '\t';
    if (!dbOptions_.Contains(dgAlwaysShowEditor) && Key == '\r') dataLink_->NotifyUpdateData();
    TCustomGrid::KeyPress(Key);
    if (Key == 0 || !SearchEligible()) return;
    if (static_cast<unsigned char>(Key) >= 32 && DataSetBrowsing()) {
        // charText_ holds the character WMChar received. It is empty when KeyPress is called some
        // other way, and then the key itself is used.
        AnsiString text = charText_.empty() ? AnsiString(1, Key) : charText_;
        // A new search takes the settings' time-out, and a running one keeps its own.
        IncrementalSearch(text, incSearching_ ? incSearchTimeOut_ : DBGridGxSettings().IncSearchTimeOut, 0);
        Key = 0;
    }
}

void TCustomDBGridGx::WMChar(TMessage& Message) {
    unsigned char ch = static_cast<unsigned char>(Message.WParam);
    charText_ = AnsiString(1, static_cast<char>(ch));
    // The guard clears charText_ on every return path, so only the KeyPress reached from this
    // message sees it.
    auto clearText = MakeScopeGuard([this] { charText_.clear(); });
    // Backspace and printable characters are re-posted to the filter editor after it is shown, so
    // the editor receives the same character as its own input.
    if (FilterEditorAllowed() && filterEditor_ && (ch == 8 || ch >= 32)) {
        filterEditor_->Show();
        PostMessage(filterEditor_->Handle(), WM_CHAR, Message.WParam, Message.LParam);
        return;
    }
    int index = SelectedIndex();
    if (index >= 0 && ch == ' ' && !dbOptions_.Contains(dgRowSelect) && CheckedOrImageColumn(columns_->Items(index))) {
        char key = ' ';
        if (OnKeyPress) OnKeyPress(this, key);
        // Space steps the value forward, or backward when Shift is down; the high bit of
        // GetKeyState reports the key as down. OnKeyPress may change or clear the key to stop
        // this.
        if (key == ' ') columns_->Items(index)->SetNextFieldValue((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
        return;
    }
    if (SearchEligible() && (ch >= 32 || ch == 8) && DataSetBrowsing()) {
        // KeyPress raises OnKeyPress itself, once, before the search takes the key.
        char key = static_cast<char>(ch);
        // KeyPress is called directly instead of the base WMChar, so no in-place editor opens for
        // the key.
        KeyPress(key);
        return;
    }
    if (TreeViewActive() && (ch == '*' || ch == '+' || ch == '-')) {
        // The node keys: no editor opens for them.
        char key = static_cast<char>(ch);
        if (OnKeyPress) OnKeyPress(this, key);
        return;
    }
    TCustomGrid::WMChar(Message);
}

// ---------------------------------------------------------------------------
// Moving

void TCustomDBGridGx::NextRow(bool Select) {
    // An inserted record with no changes is kept when it is the appended last row, so Down cannot
    // leave it. Elsewhere, Down cancels it.
    TDataSet* ds = dataLink_->DataSet();
    if (ds->State() == dsInsert && !ds->Modified() && !dataLink_->IsModified()) {
        if (InsertingAtEnd()) return;
        ds->Cancel();
        return;
    }
    bool rowOnly = !allowedSelections_.Contains(gstRectangle);
    if (Select) DoSelection(true, 1, false, rowOnly);
    else DoSelection(false, 1, false, true);
    // Moving down past the last record appends a new one when editing and appending are allowed.
    if (ds->Eof() && ds->CanModify() && !readOnly_ && dbOptions_.Contains(dgEditing) &&
        allowedOperations_.Contains(alopAppendGx))
        ds->Append();
}

void TCustomDBGridGx::PriorRow(bool Select) {
    TDataSet* ds = dataLink_->DataSet();
    // Up cancels only an untouched record appended at the end. An untouched insert elsewhere is
    // left for the normal move.
    if (ds->State() == dsInsert && !ds->Modified() && InsertingAtEnd() && !dataLink_->IsModified()) {
        ds->Cancel();
        return;
    }
    bool rowOnly = !allowedSelections_.Contains(gstRectangle);
    if (Select) DoSelection(true, -1, false, rowOnly);
    else DoSelection(false, -1, false, true);
}

bool TCustomDBGridGx::InsertingAtEnd() {
    // A record being appended sits in the last row of the window, with no record after it.
    return dataLink_->DataSet()->State() == dsInsert && dataLink_->ActiveRecord() == dataLink_->RecordCount() - 1;
}

// Columns are wrapped onto the next or prior row. The guard caps the walk at 2*ColCount()+2 steps,
// so a grid without tab stops ends. For example, with ColCount 5, indicatorOffset_ 1 and start 4
// going forward: c becomes 5, NextRow runs, and c is 1. Coming back to the start column ends the
// walk with no column move.
void TCustomDBGridGx::Tab(bool GoForward) {
    ClearSelection();
    BeginUpdate();
    // EndUpdate runs on every exit, including an exception from NextRow or PriorRow.
    auto unlock = MakeScopeGuard([this] { EndUpdate(); });
    int start = Col();
    int c = start;
    for (int guard = 0; guard < 2 * ColCount() + 2; ++guard) {
        c += GoForward ? 1 : -1;
        if (c >= ColCount()) {
            NextRow(false);
            c = indicatorOffset_;
        } else if (c < indicatorOffset_) {
            PriorRow(false);
            c = ColCount() - 1;
        }
        if (c == start) return;
        if (TabStops(c)) {
            MoveCol(c, 0, false);
            return;
        }
    }
}

void TCustomDBGridGx::MoveCol(int RawCol, int Direction, bool Select) {
    bool selectRect = Select && !dbOptions_.Contains(dgRowSelect) && CanSelectType(gstRectangle) &&
                      dataLink_->Active();
    // A new rectangle is anchored at the current cell before the move, then extended to the new
    // cell at the end.
    if (selectRect && selection_->SelectionType() != gstRectangle)
        selection_->Rect()->Select(SelectedIndex(), CurrentBookmark(), false);
    dataLink_->NotifyUpdateData();
    if (ColCount() <= indicatorOffset_) return;
    // After clamping, zero-width columns are skipped in Direction; running off either end means no
    // move. For example, from raw column 3 of width 0 with Direction 1, the target becomes 4. A
    // Direction of 0 never skips.
    RawCol = std::clamp(RawCol, indicatorOffset_, ColCount() - 1);
    if (Direction != 0) {
        while (RawCol >= indicatorOffset_ && RawCol < ColCount() && ColWidths(RawCol) <= 0) RawCol += Direction;
        if (RawCol < indicatorOffset_ || RawCol >= ColCount()) return;
    }
    if (RawCol != Col()) {
        // inColExit_ keeps a ColExit handler that moves columns itself from re-entering. If
        // ColExit changed the column, this move is dropped.
        if (!inColExit_) {
            inColExit_ = true;
            int before = Col();
            {
                auto reset = MakeScopeGuard([this] { inColExit_ = false; });
                ColExit();
            }
            if (Col() != before) return;
        }
        if (!dbOptions_.Contains(dgAlwaysShowEditor)) HideEditor();
        if (!dbOptions_.Contains(dgRowSelect)) {
            // Columns below FixedCols move through MoveColRow, and the others through FocusCell.
            if (RawCol < FixedCols()) MoveColRow(RawCol, Row(), true, false);
            else FocusCell(RawCol, Row(), true);
        }
        if (dbOptions_.Contains(dgAlwaysShowEditor)) {
            int data = RawToDataColumn(RawCol);
            bool special = data >= 0 && data < columns_->Count() && CheckedOrImageColumn(columns_->Items(data));
            // Checkbox and image columns, and filter editing, never open the editor, even when it
            // is always shown.
            if (!special && !filterEditing_) ShowEditor();
        }
        ColEnter();
    }
    if (selectRect) selection_->Rect()->Select(SelectedIndex(), CurrentBookmark(), true);
    // Every call ends an incremental search, whether or not the column changed.
    StopIncrementalSearch();
}

// ---------------------------------------------------------------------------
// Incremental search

void TCustomDBGridGx::RestartSearchTimer() {
    // The timer needs the window handle. Killing it before setting it again leaves at most one
    // timer, and a negative time-out leaves none.
    if (!HandleAllocated()) return;
    KillTimer(Handle(), kSearchTimerId);
    searchTimerRunning_ = false;
    if (incSearchTimeOut_ < 0) return;
    SetTimer(Handle(), kSearchTimerId, static_cast<UINT>(incSearchTimeOut_));
    searchTimerRunning_ = true;
}

// Matching is a case-insensitive prefix test on the selected column's display text. Match takes
// the text's own letters: with "Berlin" and "be", Match is "Be". A display shorter than Text
// cannot match.
bool TCustomDBGridGx::SearchMatches(const AnsiString& Text, AnsiString& Match) {
    int index = SelectedIndex();
    if (index < 0) return false;
    AnsiString display = columns_->Items(index)->GetDisplayText();
    AnsiString cut = display.substr(0, Text.size());
    if (AnsiUpperCaseGx(cut) != AnsiUpperCaseGx(Text)) return false;
    Match = cut;
    return true;
}

// Kind 0 first tries the current record and, failing that, scans from the first record. Kinds 1
// and 2 start one record forward or back.
void TCustomDBGridGx::IncrementalSearch(const AnsiString& Text, int TimeOut, int Kind) {
    if (!dataLink_->Active()) return;
    AnsiString wanted = incSearchText_ + Text;
    bool found = false;
    if (!wanted.empty()) {
        AnsiString match;
        if (Kind == 0 && SearchMatches(wanted, match)) {
            found = true;
            wanted = match;
        } else {
            TDataSet* ds = dataLink_->DataSet();
            ds->DisableControls();
            {
                // The re-enabled controls' UpdateActive must not end the search.
                auto enable = MakeScopeGuard([&] {
                    insideSearchPositioning_ = true;
                    auto reset = MakeScopeGuard([this] { insideSearchPositioning_ = false; });
                    ds->EnableControls();
                });
                // The bookmark lets a failed scan return to the record it started from.
                SaveBookmark();
                if (Kind == 1) ds->Next();
                else if (Kind == 2) ds->Prior();
                else ds->First();
                while (Kind == 2 ? !ds->Bof() : !ds->Eof()) {
                    if (SearchMatches(wanted, match)) {
                        found = true;
                        wanted = match;
                        break;
                    }
                    if (Kind == 2) ds->Prior();
                    else ds->Next();
                }
                // Bof/Eof is set one step after the last record: it may still match.
                if (!found && SearchMatches(wanted, match)) {
                    found = true;
                    wanted = match;
                }
                if (!found) RestoreBookmark();
            }
        }
    }
    // A failed search still keeps search mode and the old text, so a character that matches
    // nothing is dropped.
    HideEditor();
    incSearching_ = true;
    if (found) incSearchText_ = wanted;
    InvalidateRow(Row());
    incSearchTimeOut_ = TimeOut;
    RestartSearchTimer();
}

void TCustomDBGridGx::StopIncrementalSearch() {
    if (HandleAllocated() && searchTimerRunning_) KillTimer(Handle(), kSearchTimerId);
    searchTimerRunning_ = false;
    bool was = incSearching_;
    incSearching_ = false;
    incSearchText_.clear();
    if (was) InvalidateRow(Row());
    // Ending a search reopens the editor when the grid always shows it.
    if (dbOptions_.Contains(dgAlwaysShowEditor) && EditorAlwaysShown()) ShowEditor();
}

void TCustomDBGridGx::CopyPriorValue() {
    // A prior value needs a buffered row above the current one (ActiveRecord >= 1) and a selected
    // column.
    if (!dataLink_->Active() || dataLink_->ActiveRecord() < 1 || SelectedIndex() < 0) return;
    TColumnGx* column = columns_->Items(SelectedIndex());
    if (!column->CanModify(false)) return;
    TField* field = column->Field();
    if (!field) return;
    TDataSet* ds = dataLink_->DataSet();
    bool lookup = field->Lookup() && !field->KeyFields().empty();
    Variant value;
    {
        int saved = dataLink_->ActiveRecord();
        // The guard restores the active record before any write, even if reading throws. A lookup
        // field copies its key fields' values, so the lookup resolves again.
        auto back = MakeScopeGuard([&] { dataLink_->SetActiveRecord(saved); });
        dataLink_->SetActiveRecord(saved - 1);
        value = lookup ? ds->FieldValues(field->KeyFields()) : field->Value();
    }
    ClearSelection();
    // The column is checked again with true before it is written.
    if (!column->CanModify(true)) return;
    if (lookup) ds->SetFieldValues(field->KeyFields(), value);
    else field->SetValue(value);
    ShowEditor();
    if (InplaceEditor()) InplaceEditor()->SelectAll();
}
