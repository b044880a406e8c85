// What the four view pages share: only the shown page's data set is open
// (with the one its lookup fields read), each view keeps its order in the
// data module's sort texts, the status bar counts the shown view's rows, the
// filter commands of the planet and combat views with their saved filters,
// and Select All. A view is filtered through its data set's Filter text; a
// text the data layer refuses is shown with the data layer's message and
// leaves the filter in force. The row commands of a view act only while its
// page is shown.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/uFilterEditor.h"
#include "app/uFilterText.h"
#include "app/uKeyValueList.h"
#include "app/uLanguage.h"
#include "app/uMainPages.h"
#include "app/uReportTemplates.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/db/DBFilter.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

bool KeyHeld(int VirtKey) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    return (state[VirtKey] & 0x80) != 0;
}

void AddFieldNames(TStrings* Names, TDataSet* DataSet, bool WithLookups) {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields()->Fields(i);
        bool wanted = f->FieldKind() == fkData || (WithLookups && f->FieldKind() == fkLookup);
        if (wanted && Names->IndexOf(f->FieldName()) < 0) Names->Add(f->FieldName());
    }
}

}  // namespace

bool IsCoordinateColumn(const AnsiString& FieldName, std::initializer_list<const char*> Names) {
    for (const char* n : Names)
        if (SameText(FieldName, n)) return true;
    return false;
}

AnsiString DisplayName(TField* Field) {
    return Field->DisplayLabel().empty() ? Field->FieldName() : Field->DisplayLabel();
}


std::vector<TBookmarkStr> RowsToActOn(TDBGridGx* Grid, TDataSet* View) {
    std::vector<TBookmarkStr> rows = SelectedBookmarks(Grid);
    if (rows.empty() && View->Active() && !View->IsEmpty()) rows.push_back(View->Bookmark());
    return rows;
}

void SelectOnlyCurrentRow(TDBGridGx* Grid) {
    TDataSet* view = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!view || !view->Active() || view->IsEmpty()) return;
    Grid->SelectedRows()->Clear();
    Grid->SelectedRows()->SetCurrentRowSelected(true);
}

AnsiString DeleteQuestion(const AnsiString& Question, TDataSet* View, const std::vector<TBookmarkStr>& Rows,
                          const std::function<AnsiString(TDataSet*)>& Name) {
    constexpr size_t named = 5;
    AnsiString text = Question + "\r";
    for (size_t i = 0; i < Rows.size() && i < named; ++i) {
        View->GotoBookmark(Rows[i]);
        text += "\r" + Name(View);
    }
    if (Rows.size() > named) text += Format("\rand %d more", {static_cast<int>(Rows.size() - named)});
    return text;
}

void DeleteRows(const std::vector<TBookmarkStr>& Rows, TDataSet* View, const char* IDField, TADOQuery* Query) {
    TADOConnection* db = dmMain->adoConnection;
    for (const TBookmarkStr& row : Rows) {
        try {
            View->GotoBookmark(row);
            TTransactionScope transaction(db);
            Query->Parameters()->ParamByName("ID")->SetValue(View->FieldByName(IDField)->AsInteger());
            Query->ExecSQL();
            transaction.Commit();
        } catch (const Exception&) {
        }
    }
    try {
        View->Next();
    } catch (const Exception&) {
        try {
            View->Prior();
        } catch (const Exception&) {
        }
    }
}


AnsiString TemplateBase(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    return item ? StripHotkey(item->Caption()) : AnsiString();
}

bool TfrmMain::IsControlKeyDown() { return KeyHeld(VK_CONTROL); }
bool TfrmMain::IsShiftKeyDown() { return KeyHeld(VK_SHIFT); }

// ---------------------------------------------------------------- pages
// A row edited in place and not yet posted is written before its view closes,
// so that changing pages does not throw the edit away. A write the data module
// or the field refused has already been reported; the row then stays as the
// file holds it.
void TfrmMain::PostPendingEdit(TDataSet* DataSet) {
    TDataSetState state = DataSet->State();
    if (state != dsEdit && state != dsInsert) return;
    try {
        DataSet->CheckBrowseMode();
    } catch (const EAbort&) {
        if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->Cancel();
    }
}

// Built when first asked with a data module there, again for another one.
const std::vector<TDescribedPage>& TfrmMain::DescribedPages() {
    if (!dmMain) {
        static const std::vector<TDescribedPage> none;
        return none;
    }
    if (describedFor_ != dmMain) {
        describedPages_.clear();
        for (TMainPage* page : Pages()) describedPages_.push_back({page, page->Description()});
        describedFor_ = dmMain;
    }
    return describedPages_;
}

const TDescribedPage* TfrmMain::ShownPage() {
    for (const TDescribedPage& page : DescribedPages())
        if (page.Description.Sheet == pcMain->ActivePage()) return &page;
    return nullptr;
}

void TfrmMain::BindViewsToData() {
    for (const auto& [page, description] : DescribedPages()) {
        if (description.Grid) description.Grid->SetDataSource(description.Source);
        // A navigator works on its page's grid's data; unbound, every button stays greyed out.
        if (description.Navigator) description.Navigator->SetDataSource(description.Source);
    }
}

void TfrmMain::pcMainChange(TObject*) {
    EnableShownPageActions();
    for (const auto& [page, description] : DescribedPages()) {
        if (!description.Source || !description.Source->DataSet()->Active()) continue;
        TDataSet* view = description.Source->DataSet();
        PostPendingEdit(view);
        SetStatusText("", 0);
        if (description.Order) *description.Order->Value = view->Sort();
        view->Close();
    }

    const TDescribedPage* shown = ShownPage();
    if (!shown) return;
    if (shown->Description.OpenView) {
        shown->Description.OpenView();
    } else if (shown->Description.Source) {
        OpenInItsOrder(shown->Description.Source->DataSet());
    }
    shown->Page->PageShown();
}

void TfrmMain::ReopenShownView() {
    if (ShownView()) pcMainChange(pcMain);
}

// The view opens in its own order, and so does every other view its lookup
// fields read (the player view's alliance names read tblAlliance), or the
// lookups find nothing.
void TfrmMain::OpenInItsOrder(TDataSet* View) {
    auto openWithOrder = [this](TDataSet* DataSet, const TPageDescription& Page) {
        try {
            if (!DataSet->Active()) DataSet->Open();
        } catch (const EDatabaseDamaged& e) {
            ReportDamagedDatabase(e.Message());
            return;
        }
        if (Page.Order && DataSet->Sort() != *Page.Order->Value) DataSet->SetSort(*Page.Order->Value);
    };
    for (int i = 0; i < View->FieldCount(); ++i) {
        TField* field = View->Fields()->Fields(i);
        if (!field->Lookup()) continue;
        TDataSet* lookup = field->LookupDataSet();
        if (const TPageDescription* source = PageOfView(lookup); source && lookup != View)
            openWithOrder(lookup, *source);
    }
    if (const TPageDescription* page = PageOfView(View)) openWithOrder(View, *page);
    // Putting a view in its order keeps the record that was current in the
    // file's order wherever it then stands; the page opens at its first row.
    if (View->Active()) View->First();
}

// ---------------------------------------------------------------- sorting
// A sort text longer than its label ends in "..."; the hint holds all of it.
void TfrmMain::ShowSortText(TLabel* Label, const AnsiString& Text) {
    Label->SetCaption(Text);
    Label->SetHint(StringReplace(Text, "&&", "&", rfReplaceAll));
}

// ---------------------------------------------------------------- commands
void TfrmMain::actSelectAllExecute(TObject*) {
    TWinControl* control = ActiveControl();
    if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
        edit->SelectAll();
    } else if (auto* editor = dynamic_cast<TCustomTeEdit*>(control)) {
        editor->SelectAll();
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
        // A box the user types a name into is an edit too; a pick-only list has no text to select.
        combo->SelectAll();
    } else if (auto* grid = dynamic_cast<TDBGridGx*>(control)) {
        TDataSet* data = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
        if (!data || !data->Active()) return;
        {
            TControlsDisabled<TDataSet> quiet(data);
            TBookmarkListGx* rows = grid->SelectedRows();
            for (data->First(); !data->Eof(); data->Next()) rows->SetCurrentRowSelected(true);
            data->Last();
        }
        if (grid->OnCellClick) grid->OnCellClick(nullptr);
    }
}

// ---------------------------------------------------------------- report commands
void TfrmMain::CopyReport(TDBGridGx* Grid, const AnsiString& What, const char* Rows,
                          const std::function<AnsiString(TProgressPass&)>& Render) {
    if (CommandRunning()) return;
    // "planet(s)" counts as "planets" in the progress window.
    AnsiString items = Rows;
    if (items.ends_with("(s)")) items = items.substr(0, items.size() - 3) + "s";
    TCopyProgress progress(this, items);
    TDataSet* view = Grid->DataSource()->DataSet();
    TBookmarkListGx* selected = Grid->SelectedRows();
    const AnsiString sort = view->Sort();
    const TBookmarkStr current = view->Active() ? view->Bookmark() : TBookmarkStr();
    const std::vector<TBookmarkStr> rows = SelectedBookmarks(Grid);
    AnsiString text;
    {
        // The rendering walks the selection; the user's view is put back as it was.
        TScopeGuard keep([&] {
            if (!view->Active()) return;
            if (view->Sort() != sort) view->SetSort(sort);
            bool kept = selected->Count() == static_cast<int>(rows.size());
            for (int i = 0; kept && i < selected->Count(); ++i) kept = selected->Items(i) == rows[i];
            if (!kept) {
                selected->Clear();
                for (const TBookmarkStr& row : rows)
                    if (view->BookmarkValid(row)) {
                        view->GotoBookmark(row);
                        selected->SetCurrentRowSelected(true);
                    }
            }
            if (!current.empty() && view->BookmarkValid(current)) view->GotoBookmark(current);
        });
        try {
            text = Render(progress.Pass());
        } catch (const std::exception& e) {
            AddToLog(Format("%s - Error copying reports: %s; the clipboard was left as it was",
                            {LogTimeStamp(), AnsiString(e.what())}));
            Beep(MB_ICONHAND);
            return;
        }
    }
    if (!progress.Finished()) return;
    CopyToClipboard(text);
    AddToLog(Format("%s - Message: %s of %d %s copied to the clipboard",
                    {LogTimeStamp(), What, static_cast<int>(rows.size()), AnsiString(Rows)}));
}

// ---------------------------------------------------------------- page commands
void TfrmMain::EnableShownPageActions() {
    for (const auto& [page, description] : DescribedPages())
        for (TAction* action : description.RowActions) action->SetEnabled(description.Sheet == pcMain->ActivePage());
}

void TfrmMain::PageActionUpdate(TObject* Sender) {
    auto* action = dynamic_cast<TAction*>(Sender);
    if (!action) return;
    for (const auto& [page, description] : DescribedPages())
        if (std::find(description.RowActions.begin(), description.RowActions.end(), action) !=
            description.RowActions.end())
            action->SetEnabled(pcMain->ActivePage() == description.Sheet);
}

// ---------------------------------------------------------------- filters

void TfrmMain::actApplyFilterExecute(TObject*) { ApplyShownPageFilter(); }

bool TfrmMain::ApplyShownPageFilter() {
    const std::optional<TPageFilter> filter = ShownPageFilter();
    if (!filter) return false;
    TEdit* edit = filter->Text;
    TDataSet* view = filter->View;
    bool applied = true;
    if (edit->Text().empty()) {
        view->SetFiltered(false);
    } else {
        applied = SetViewFilter(view, ReplaceFilterVariables(edit->Text(), Date(), AccessDateFormat, FilterLimits()));
    }
    if (applied) {
        const int chosen = filter->List->ItemIndex();
        *filter->ListInForce = chosen >= 0 ? filter->List->Items()->Strings(chosen) : AnsiString();
    }
    return applied;
}

void TfrmMain::ApplySavedFilter(const TPageFilter& Filter) {
    const int chosen = Filter.List->ItemIndex();
    if (chosen < 0) return;
    const AnsiString inForce = Filter.Text->Text();
    Filter.Text->SetText(Filter.Saved->GetValueByKey(Filter.List->Items()->Strings(chosen)));
    if (ApplyShownPageFilter()) return;
    Filter.Text->SetText(inForce);
    Filter.List->SetItemIndex(Filter.ListInForce->empty() ? -1 : Filter.List->Items()->IndexOf(*Filter.ListInForce));
}

// A refused text leaves the view as it was: the rows the user looked at stay,
// and the error says why the new text was not taken.
bool TfrmMain::SetViewFilter(TDataSet* View, const AnsiString& Filter) {
    SetFilterDateFormat(AccessDateFormat);
    const AnsiString before = View->Filter();
    const bool wasFiltered = View->Filtered();
    try {
        View->SetFilter(Filter);
        View->SetFiltered(!Trim(Filter).empty());
        return true;
    } catch (const Exception& E) {
        try {
            View->SetFilter(before);
            View->SetFiltered(wasFiltered);
        } catch (...) {
            View->SetFiltered(false);
        }
        MessageDlg(E.Message(), mtError, MsgDlgButtons({mbOK}));
        return false;
    }
}

// ---------------------------------------------------------------- record count
std::vector<TDataSource*> TfrmMain::ViewSources() {
    std::vector<TDataSource*> sources;
    for (const auto& [page, description] : DescribedPages())
        if (description.Source) sources.push_back(description.Source);
    return sources;
}

const TPageDescription* TfrmMain::PageOfView(TDataSet* View) {
    for (const TDescribedPage& page : DescribedPages())
        if (page.Description.Source && page.Description.Source->DataSet() == View) return &page.Description;
    return nullptr;
}

TDataSet* TfrmMain::ShownView() {
    const TDescribedPage* shown = ShownPage();
    return shown && shown->Description.Source ? shown->Description.Source->DataSet() : nullptr;
}

// The status bar counts the rows the filter lets through. A view other than
// the shown page's (the planet view refreshed behind another page) leaves it.
void TfrmMain::ShowRecordCount(TDataSet* View) {
    if (View != ShownView()) return;
    if (View->Active())
        SetStatusText(iRecord, View->RecordCount());
    else
        SetStatusText("", 0);
}

// A field's new value changes no count; the rest (a scroll too) is cheap to recount.
void TfrmMain::ViewDataChange(TObject* Sender, TField* Field) {
    if (Field) return;
    if (auto* source = dynamic_cast<TDataSource*>(Sender); source && source->DataSet())
        ShowRecordCount(source->DataSet());
}

void TfrmMain::ViewStateChange(TObject* Sender) { ViewDataChange(Sender, nullptr); }

void TfrmMain::actClearFilterExecute(TObject*) {
    if (const std::optional<TPageFilter> filter = ShownPageFilter()) filter->Clear();
    actApplyFilter->Execute();
}

std::optional<TPageFilter> TfrmMain::ShownPageFilter() {
    const TDescribedPage* shown = ShownPage();
    return shown ? shown->Page->Filter() : std::nullopt;
}

// ---------------------------------------------------------------- saved filters
void TfrmMain::actEditFiltersExecute(TObject*) {
    const std::optional<TPageFilter> filter = ShownPageFilter();
    if (!filter || !filter->Saved) return;
    TKeyValueList* list = filter->Saved;
    std::unique_ptr<TfrmFilterEditor, TFormFree> editor(CreateForm<TfrmFilterEditor>(this));
    ApplyLanguageToFilterEditor(editor.get(), ActiveLanguage());
    for (const auto& [dataSet, withLookups] : filter->FieldSources)
        AddFieldNames(editor->lstFields->Items(), dataSet, withLookups);
    for (int i = 0; i < list->Count(); ++i) editor->AddFilter(list->Strings(i), list->GetValueByIndex(i));

    if (editor->ShowModal() != mrOk) return;
    list->Clear();
    bool unique = true;
    for (int row = 1; row <= editor->FilterCount(); ++row) {
        AnsiString name = editor->FilterName(row);
        if (list->IndexOf(name) >= 0) unique = false;
        list->AddKeyValue(name, editor->FilterText(row));
    }
    if (!unique) MessageDlg("Name of filter needs to be unique", mtWarning, MsgDlgButtons({mbOK}));
}

AnsiString TWindowImportHost::ReadBox(const TPasteBox& Box, TMemo* Memo, const AnsiString& What) const {
    constexpr int kLongBox = 20000;  // lines
    // The progress window shows once the read has gone on for a moment.
    if (progress_ && !Box.FromCopy() && Memo->Lines()->Count() >= kLongBox)
        Memo->PrepareText([&] { progress_->Working(What); });
    return Box.Text();
}

void TWindowImportHost::SetBoxText(TMemo* Box, const AnsiString& Text, const AnsiString& What) {
    // A piece goes in well within the window's answering time on a busy machine.
    constexpr size_t kPiece = 256 << 10;
    if (!progress_ || Text.size() <= kPiece) {
        Box->SetText(Text);
        return;
    }
    // A box that holds it already (a stop before the first item) keeps its
    // caret and its undo, as a short one does.
    if (static_cast<size_t>(Box->GetTextLen()) == Text.size() && Box->Text() == Text) return;
    // The window answers before the first piece: making the text and
    // dropping the box's old one are no freeze together.
    progress_->Working(What);
    // A piece ends before a line break whose line holds text, so the next
    // piece's lines go after a break of their own (as AppendLines adds them).
    auto pieceEnd = [&](size_t From) {
        for (size_t p = Text.find("\r\n", From + kPiece); p != AnsiString::npos; p = Text.find("\r\n", p + 2))
            if (Text[p - 1] != '\n') return p;
        return AnsiString::npos;
    };
    size_t end = pieceEnd(0);
    Box->SetText(Text.substr(0, end));
    while (end != AnsiString::npos) {
        progress_->Working(What);
        const size_t from = end + 2;
        end = pieceEnd(from);
        const size_t to = end == AnsiString::npos ? Text.size() : end;
        std::vector<AnsiString> lines;
        for (size_t at = from;;) {
            const size_t br = Text.find("\r\n", at);
            if (br == AnsiString::npos || br >= to) {
                lines.push_back(Text.substr(at, to - at));
                break;
            }
            lines.push_back(Text.substr(at, br - at));
            at = br + 2;
        }
        Box->AppendLines(lines);
    }
    // The box holds what the program put there, as after SetText.
    Box->SetModified(false);
}

TCopyProgress::TCopyProgress(TfrmMain* Form, const AnsiString& Items)
    : form_(Form), guard_(Form->alMain), pass_(Items, "Closing when the copy ends") {
    pass_.SetCaption("Busy copying...");
    Screen->SetCursor(crHourGlass);
}

TCopyProgress::~TCopyProgress() { Screen->SetCursor(crDefault); }

bool TCopyProgress::Finished() {
    if (!pass_.Stopped()) return true;
    form_->AddToLog(
        Format("%s - Message: Copy stopped before its end; the clipboard was left as it was", {LogTimeStamp()}));
    return false;
}
