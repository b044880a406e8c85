/*
 * Lets the user edit named filter expressions kept in a two-column grid (name, expression) through
 * a name box and a memo that show the row at CurrentRow. Saving writes the boxes into that row and
 * loading fills them from it; a change of row checks the edits with SavedFilterProblem, saves,
 * moves CurrentRow and then loads. IsAdding and IsDeleting are set only while rows are inserted or
 * deleted here, so that the grid's own row moves are not taken for the user's choice and cannot
 * write the boxes over another row.
 */
#include "app/uFilterEditor.h"

#include "app/uFilterText.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Resources.h"
#include "text/uQuickStrings.h"

const char* const NewFilterName = "<New filter>";

namespace {

// A memo's text as one line of the settings file: line breaks become blanks,
// each pair of blanks one blank (one pass), the ends trimmed.
AnsiString StorableFilter(const AnsiString& Text) {
    // Example: "a\r\n\r\nb" becomes "a  b" here and "a b" after the blank pass; the loop below
    // turns a lone CR or LF into a blank as well.
    AnsiString line = FastReplace(Text, "\r\n", " ", true);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return Trim(FastReplace(line, "  ", " ", true));
}

}  // namespace

TESK_PUBLISHED(TfrmFilterEditor) {
    Field("lstFilters", &T::lstFilters);
    Field("lblName", &T::lblName);
    Field("edtName", &T::edtName);
    Field("lblFilter", &T::lblFilter);
    Field("memFilter", &T::memFilter);
    Field("grpFields", &T::grpFields);
    Field("lstFields", &T::lstFields);
    Field("grpOperators", &T::grpOperators);
    Field("lstOperators", &T::lstOperators);
    Field("lstRatings", &T::lstRatings);
    Field("btnNew", &T::btnNew);
    Field("btnDelete", &T::btnDelete);
    Field("btnCopy", &T::btnCopy);
    Field("btnOk", &T::btnOk);
    Field("btnCancel", &T::btnCancel);
    Field("alFilterEditor", &T::alFilterEditor);
    Field("actNewFilter", &T::actNewFilter);
    Field("actDeleteFilter", &T::actDeleteFilter);
    Field("actCopy", &T::actCopy);
    Field("actSaveFilter", &T::actSaveFilter);
    Field("actLoadFilter", &T::actLoadFilter);
    Field("actOK", &T::actOK);
    Field("actCancel", &T::actCancel);
    Handler("grdFiltersSelectCell", &T::grdFiltersSelectCell);
    Handler("actSaveFilterExecute", &T::actSaveFilterExecute);
    Handler("actLoadFilterExecute", &T::actLoadFilterExecute);
    Handler("actNewFilterExecute", &T::actNewFilterExecute);
    Handler("actDeleteFilterExecute", &T::actDeleteFilterExecute);
    Handler("actCopyExecute", &T::actCopyExecute);
    Handler("actOKExecute", &T::actOKExecute);
    Handler("actCancelExecute", &T::actCancelExecute);
    Handler("lstFieldsDblClick", &T::lstFieldsDblClick);
}

TfrmFilterEditor::TfrmFilterEditor(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }

void TfrmFilterEditor::AddFilter(const AnsiString& Name, const AnsiString& Filter) {
    // IsAdding is set only for the insert and restored on return, so the grid's row move during
    // InsertRow neither saves the boxes nor reloads them.
    TValueRestorer<bool> adding(IsAdding, true);
    lstFilters->InsertRow(Name, Filter, true);
}

bool TfrmFilterEditor::EditsStorable() {
    // The name as typed and the expression as it would be stored are checked; an empty answer
    // means storable, any other text is shown as a warning and tells the caller not to save.
    if (!CurrentRowValid()) return true;
    AnsiString problem = SavedFilterProblem(edtName->Text(), StorableFilter(memFilter->Text()));
    if (problem.empty()) return true;
    MessageDlg(problem, mtWarning, MsgDlgButtons({mbOK}));
    return false;
}

// A row removed or added moves the grid's row; that is no choice of the user.
void TfrmFilterEditor::grdFiltersSelectCell(TObject*, int, int ARow, bool& CanSelect) {
    if (IsDeleting || IsAdding || ARow == CurrentRow) return;
    // Refusing the selection keeps the grid on the row whose edits cannot be stored.
    if (!EditsStorable()) {
        CanSelect = false;
        return;
    }
    // Saving writes to CurrentRow, so it has to come before CurrentRow changes; in the other order
    // this row's edits would land in the newly chosen row.
    actSaveFilter->Execute();
    CurrentRow = ARow;
    actLoadFilter->Execute();
}

void TfrmFilterEditor::actSaveFilterExecute(TObject*) {
    // The name is stored trimmed; an exception while writing a cell is caught and dropped, so the
    // caller goes on.
    if (IsDeleting || IsAdding || !CurrentRowValid()) return;
    try {
        lstFilters->SetCells(0, CurrentRow, Trim(edtName->Text()));
        lstFilters->SetCells(1, CurrentRow, StorableFilter(memFilter->Text()));
    } catch (...) {
    }
}

void TfrmFilterEditor::actLoadFilterExecute(TObject*) {
    // While a row is being added, AppendNewRow fills the boxes itself. With no valid row both
    // boxes are emptied, so they do not show a removed row.
    if (IsAdding) return;
    bool valid = CurrentRowValid();
    edtName->SetText(valid ? FilterName(CurrentRow) : AnsiString());
    memFilter->SetText(valid ? FilterText(CurrentRow) : AnsiString());
}

// The edits of the current row are kept first, so typing is never lost.
void TfrmFilterEditor::actNewFilterExecute(TObject*) {
    if (!EditsStorable()) return;
    actSaveFilter->Execute();
    AppendNewRow();
}

// The new row's name is a placeholder, selected in its box so that typing
// replaces it; its expression starts empty, so it holds only what is typed.
void TfrmFilterEditor::AppendNewRow() {
    TValueRestorer<bool> adding(IsAdding, true);
    edtName->SetText(NewFilterName);
    memFilter->SetText("");
    CurrentRow = lstFilters->InsertRow(NewFilterName, "", true);
    lstFilters->SetRow(CurrentRow);
    if (edtName->CanFocus()) edtName->SetFocus();
    edtName->SelectAll();
}

void TfrmFilterEditor::actDeleteFilterExecute(TObject*) {
    {
        // After the delete the same index names the row that followed, if any, and that row is
        // selected; deleting the last row leaves CurrentRow invalid.
        TValueRestorer<bool> deleting(IsDeleting, true);
        if (CurrentRowValid()) lstFilters->DeleteRow(CurrentRow);
        if (CurrentRowValid()) lstFilters->SetRow(CurrentRow);
    }
    // Runs after IsDeleting is restored and fills the boxes from the row now at CurrentRow, or
    // empties them when none is left.
    actLoadFilter->Execute();
}

void TfrmFilterEditor::actCopyExecute(TObject*) {
    // The edits are saved before being read back, so the copy holds what was typed, not what was
    // stored before.
    if (!EditsStorable()) return;
    actSaveFilter->Execute();
    AnsiString filter = CurrentRowValid() ? FilterText(CurrentRow) : AnsiString();
    // AppendNewRow empties the memo, so the copied expression goes in afterwards; the new row
    // keeps the placeholder name.
    AppendNewRow();
    memFilter->SetText(filter);
}

void TfrmFilterEditor::actOKExecute(TObject*) {
    if (!EditsStorable()) return;
    actSaveFilter->Execute();
    SetModalResult(mrOk);
}

void TfrmFilterEditor::actCancelExecute(TObject*) { SetModalResult(mrCancel); }

void TfrmFilterEditor::lstFieldsDblClick(TObject* Sender) {
    // Any list box can use this handler; another sender, or a list with nothing selected, does
    // nothing.
    auto* list = dynamic_cast<TListBox*>(Sender);
    if (!list || list->ItemIndex() < 0) return;
    // The item replaces the memo's selection and is padded with blanks so it stays apart from its
    // neighbours; StorableFilter collapses any doubled blanks when the row is saved.
    memFilter->SetSelText(" " + list->Items()->Strings(list->ItemIndex()) + " ");
}
