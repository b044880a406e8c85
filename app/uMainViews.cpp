// The four view pages: only the shown page's data set is open (with the one
// its lookup fields read), each view keeps its order in the data module's sort
// texts, title clicks sort, the planet and combat grids draw their colours and
// mark their sort columns, and the refresh, the double clicks and Select All.
#include <algorithm>
#include <cmath>

#include "app/uCommandGuard.h"
#include "app/uDatabaseTransfer.h"
#include "app/uGameText.h"
#include "app/uMainPages.h"
#include "app/uPower.h"
#include "app/uShowReport.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/gui/Clipboard.h"
#include "platform/rtl/ScopeGuard.h"
#include "text/uHtmlClipbrd.h"

namespace {

bool KeyHeld(int VirtKey) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    return (state[VirtKey] & 0x80) != 0;
}

}  // namespace

bool IsCoordinateColumn(const AnsiString& FieldName, std::initializer_list<const char*> Names) {
    for (const char* n : Names)
        if (SameText(FieldName, n)) return true;
    return false;
}

AnsiString DisplayName(TField* Field) { return Field->DisplayLabel().empty() ? Field->FieldName() : Field->DisplayLabel(); }


void DeleteSelectedRows(TDBGridGx* Grid, TDataSet* View, const char* IDField, TADOQuery* Query) {
    TBookmarkListGx* selected = Grid->SelectedRows();
    TADOConnection* db = dmMain->adoConnection;
    for (int i = 0; i < selected->Count(); ++i) {
        try {
            View->GotoBookmark(selected->Items(i));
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

void TfrmMain::BindViewsToData() {
    if (!dmMain) return;
    grdPlanet->SetDataSource(dmMain->dsPlanet);
    grdCombat->SetDataSource(dmMain->dsCombat);
    grdAlliance->SetDataSource(dmMain->dsAlliance);
    grdPlayer->SetDataSource(dmMain->dsPlayer);
    // Each navigator works on its page's grid's data; unbound, every button stays greyed out.
    dbnavAlliances->SetDataSource(dmMain->dsAlliance);
    dbnavPlayers->SetDataSource(dmMain->dsPlayer);
}

void TfrmMain::pcMainChange(TObject*) {
    struct TView {
        TDataSet* DataSet;
        AnsiString& Sort;
    };
    const TView views[] = {{dmMain->viewCombat, dmMain->CombatSort},
                           {dmMain->tblAlliance, dmMain->AllianceSort},
                           {dmMain->tblPlayer, dmMain->PlayerSort},
                           {dmMain->viewPlanet, dmMain->PlanetSort}};
    for (const TView& v : views)
        if (v.DataSet->Active()) {
            PostPendingEdit(v.DataSet);
            SetStatusText("", 0);
            v.Sort = v.DataSet->Sort();
            v.DataSet->Close();
        }

    TTabSheet* page = pcMain->ActivePage();
    if (page == tsViewSpyReports) {
        actRefreshPlanetGrid->Execute();
        return;
    }
    // The shown view opens in its own order, and so does every other view its
    // lookup fields read (the player view's alliance names read tblAlliance),
    // or the lookups find nothing.
    auto openWithOrder = [this](const TView& v) {
        try {
            if (!v.DataSet->Active()) v.DataSet->Open();
        } catch (const EDatabaseDamaged& e) {
            ReportDamagedDatabase(e.Message());
            return;
        }
        if (v.DataSet->Sort() != v.Sort) v.DataSet->SetSort(v.Sort);
    };
    for (const TView& v : views) {
        const bool shown = (page == tsViewCombatReports && v.DataSet == dmMain->viewCombat) ||
                           (page == tsViewAlliance && v.DataSet == dmMain->tblAlliance) ||
                           (page == tsViewPlayer && v.DataSet == dmMain->tblPlayer);
        if (!shown) continue;
        for (int i = 0; i < v.DataSet->FieldCount(); ++i) {
            TField* field = v.DataSet->Fields()->Fields(i);
            if (!field->Lookup()) continue;
            for (const TView& source : views)
                if (source.DataSet == field->LookupDataSet() && source.DataSet != v.DataSet) openWithOrder(source);
        }
        openWithOrder(v);
        // Putting a view in its order keeps the record that was current in the
        // file's order wherever it then stands; the page opens at its first row.
        if (v.DataSet->Active()) v.DataSet->First();
        if (v.DataSet == dmMain->viewCombat) SumSelectedCombats();
    }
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

