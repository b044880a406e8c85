// Filters and find of the planet and combat views: filter expressions with
// their variables, the age choices, filtering by the current row's player or
// alliance, the saved filters and their editor, and the find dialog. A view
// is filtered through its data set's Filter text; a text the data layer
// refuses is shown with the data layer's message and leaves the view
// unfiltered.
#include <memory>
#include <vector>

#include "app/uFilterEditor.h"
#include "app/uFilterText.h"
#include "app/uFind.h"
#include "app/uKeyValueList.h"
#include "app/uLanguage.h"
#include "app/uMainPages.h"
#include "app/uViewOrder.h"
#include "data/uDatamodule.h"
#include "platform/db/DBFilter.h"
#include "platform/gui/Services.h"

namespace {

void AddFieldNames(TStrings* Names, TDataSet* DataSet, bool WithLookups) {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields()->Fields(i);
        bool wanted = f->FieldKind() == fkData || (WithLookups && f->FieldKind() == fkLookup);
        if (wanted && Names->IndexOf(f->FieldName()) < 0) Names->Add(f->FieldName());
    }
}

}  // namespace

// ---------------------------------------------------------------- applying
void TfrmMain::actApplyFilterExecute(TObject*) {
    TEdit* edit = nullptr;
    TDataSet* view = nullptr;
    if (pcMain->ActivePage() == tsViewSpyReports) {
        edit = edtPlanetFilter;
        view = dmMain->viewPlanet;
    } else if (pcMain->ActivePage() == tsViewCombatReports) {
        edit = edtCombatFilter;
        view = dmMain->viewCombat;
    } else {
        return;
    }
    if (edit->Text().empty()) {
        view->SetFiltered(false);
        return;
    }
    TFilterLimits limits{edtAP->Text(), edtDP->Text(), edtTotalRes->Text()};
    SetViewFilter(view, ReplaceFilterVariables(edit->Text(), Date(), AccessDateFormat, limits));
}

void TfrmMain::SetViewFilter(TDataSet* View, const AnsiString& Filter) {
    SetFilterDateFormat(AccessDateFormat);
    try {
        View->SetFilter(Filter);
        View->SetFiltered(!Trim(Filter).empty());
    } catch (const Exception& E) {
        // The view shows every row rather than an old filter the user left.
        try {
            View->SetFiltered(false);
        } catch (...) {
        }
        MessageDlg(E.Message(), mtError, MsgDlgButtons({mbOK}));
    }
}

// ---------------------------------------------------------------- record count
std::array<TDataSource*, 4> TfrmMain::ViewSources() const {
    return {dmMain->dsPlanet, dmMain->dsCombat, dmMain->dsAlliance, dmMain->dsPlayer};
}

TDataSet* TfrmMain::ShownView() const {
    if (!dmMain) return nullptr;
    TTabSheet* page = pcMain->ActivePage();
    if (page == tsViewSpyReports) return dmMain->viewPlanet;
    if (page == tsViewCombatReports) return dmMain->viewCombat;
    if (page == tsViewAlliance) return dmMain->tblAlliance;
    if (page == tsViewPlayer) return dmMain->tblPlayer;
    return nullptr;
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
    if (pcMain->ActivePage() == tsViewSpyReports) {
        cmbPlanetFilter->SetItemIndex(-1);
        cmbAge->SetItemIndex(-1);
        edtPlanetFilter->SetText("");
    } else if (pcMain->ActivePage() == tsViewCombatReports) {
        cmbCombatFilter->SetItemIndex(-1);
        edtCombatFilter->SetText("");
    }
    actApplyFilter->Execute();
}

// ---------------------------------------------------------------- saved filters
void TfrmMain::actEditFiltersExecute(TObject*) {
    TKeyValueList* list = nullptr;
    if (pcMain->ActivePage() == tsViewSpyReports)
        list = PlanetFilters.get();
    else if (pcMain->ActivePage() == tsViewCombatReports)
        list = CombatFilters.get();
    if (!list) return;
    std::unique_ptr<TfrmFilterEditor, TFormFree> editor(CreateForm<TfrmFilterEditor>(this));
    ApplyLanguageToFilterEditor(editor.get(), ActiveLanguage());
    TStrings* names = editor->lstFields->Items();
    if (list == PlanetFilters.get()) {
        AddFieldNames(names, dmMain->viewPlanet, false);
        AddFieldNames(names, dmMain->qryPlanet, false);
    } else {
        AddFieldNames(names, dmMain->viewCombat, true);
    }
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
