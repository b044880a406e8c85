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
void TfrmMain::grdPlanetTitleClick(TColumnGx* Column) {
    TField* field = Column->Field();
    if (!field) return;
    AnsiString orderBy = Column->FieldName(), caption = DisplayName(field);
    if (IsCoordinateColumn(orderBy, {"GalaxyID", "SolarsystemID", "PlanetID"})) {
        orderBy = CoordinateOrderBy;
        caption = iCoordinates;
    } else if (SameText(orderBy, "RatingExpanded")) {
        orderBy = "Rating";
    }
    TViewOrder order{PrimaryOrderBy,   PrimaryCaption,   PrimarySortOrder,
                     SecondaryOrderBy, SecondaryCaption, SecondarySortOrder};
    order.TitleClick(orderBy, caption, IsControlKeyDown());
    PrimaryOrderBy = order.PrimaryOrderBy;
    PrimaryCaption = order.PrimaryCaption;
    PrimarySortOrder = order.PrimarySortOrder;
    SecondaryOrderBy = order.SecondaryOrderBy;
    SecondaryCaption = order.SecondaryCaption;
    SecondarySortOrder = order.SecondarySortOrder;
    dmMain->PlanetSort = order.SortText();
    ShowSortText(lblSort, order.Label());
    field->DataSet()->SetSort(dmMain->PlanetSort);
}

// A sort text longer than its label ends in "..."; the hint holds all of it.
void TfrmMain::ShowSortText(TLabel* Label, const AnsiString& Text) {
    Label->SetCaption(Text);
    Label->SetHint(StringReplace(Text, "&&", "&", rfReplaceAll));
}

// ---------------------------------------------------------------- drawing
// The sort columns are marked with the grids' own sort markers, which the
// grid paints in the column's title cell whatever its title layout. The
// planet grid marks its primary column (an upward arrow for an ascending
// order); a coordinate order marks none.
void TfrmMain::grdPlanetGetBtnParams(TObject*, TColumnGx* Column, TFont*, TColor&, TSortMarkerGx& SortMarker, bool) {
    if (Column->FieldName() == PrimaryOrderBy) SortMarker = PrimarySortOrder == "ASC" ? smUpGx : smDownGx;
}

// The fields a planet cell's rules read: the view's fields are made with the
// data module and live as long as it does.
struct TPlanetDrawFields {
    TDataSet* View;
    TField* Rating;
    TField* LastScanned;
    std::array<TField*, psCount> Status;
    explicit TPlanetDrawFields(TDataSet* View)
        : View(View),
          Rating(View->FieldByName("Rating")),
          LastScanned(View->FieldByName("LastScanned")),
          Status{View->FieldByName("Banned"),   View->FieldByName("Vacation"), View->FieldByName("Inactive"),
                 View->FieldByName("LongInactive"), View->FieldByName("Strong"), View->FieldByName("Noob")} {}
};

void TfrmMain::grdPlanetDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnGx* Column,
                                       TGridDrawState State) {
    TField* field = Column->Field();
    TCanvas* canvas = grdPlanet->Canvas();
    // A row whose values the rules cannot read keeps the grid's own look and
    // still shows its text; the fault is told once, and the rest paints.
    if (field && field->DataSet() == dmMain->viewPlanet) try {
        if (!planetDrawFields_ || planetDrawFields_->View != dmMain->viewPlanet)
            planetDrawFields_ = std::make_shared<TPlanetDrawFields>(dmMain->viewPlanet);
        const TPlanetDrawFields* fields = planetDrawFields_.get();
        TPlanetCell cell;
        cell.Selected = grdPlanet->SelectedRows()->CurrentRowSelected();
        cell.Highlighted = State.Contains(gdSelected);
        cell.Rating = fields->Rating->AsInteger();
        for (int s = 0; s < psCount; ++s) cell.Status[s] = fields->Status[s]->AsInteger() == 1;
        cell.Limit = LimitOfColumn(Column->FieldName());
        if (cell.Limit) cell.Value = field->AsLargeInt();
        if (field == fields->LastScanned) {
            cell.IsLastScanned = true;
            if (!field->IsNull()) cell.AgeDays = static_cast<int>(std::fabs(Now() - field->AsDateTime()));
        }
        TCellLook look{ColorToRGB(canvas->Brush()->Color()), ColorToRGB(canvas->Font()->Color()), false};
        const TReportAgeBands bands{FreshReport, NewReport, AgingReport, OldReport, VeryOldReport};
        look = PlanetCellLook(cell, HighlightLimits, bands, look);
        canvas->Brush()->SetColor(look.Brush);
        canvas->Font()->SetColor(look.FontColor);
        if (look.Bold) {
            TFontStyles style = canvas->Font()->Style();
            canvas->Font()->SetStyle(style.Include(fsBold));
        }
    } catch (const Exception& e) {
        const AnsiString fault = e.Message();
        if (std::find(planetPaintFaults_.begin(), planetPaintFaults_.end(), fault) == planetPaintFaults_.end()) {
            planetPaintFaults_.push_back(fault);
            AddToLog(Format("%s - Error processing planet view: %s", {LogTimeStamp(), fault}));
        }
    }
    grdPlanet->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------- commands
void TfrmMain::actRefreshPlanetGridExecute(TObject*) {
    UpdateHighlightThresholds();
    TADOQuery* view = dmMain->viewPlanet;
    view->Close();
    try {
        view->Open();
    } catch (const EDatabaseDamaged& e) {
        ReportDamagedDatabase(e.Message());
        return;
    } catch (const Exception&) {
        if (!OfferReprocessing()) throw;
        return;
    }
    ShowSortText(lblSort, view->Sort());
}

// A database of an older version keeps research in its planet table too; the
// planet view cannot open on it until reprocessing has moved that research
// to the players. Says so and offers it; false when that is not the reason.
bool TfrmMain::OfferReprocessing() {
    if (CommandRunning() || offeringReprocessing_ || !PlanetTableHoldsResearch(*dmMain)) return false;
    TValueRestorer<bool> offering(offeringReprocessing_, true);
    if (MessageDlg("The planet table of this database still holds research levels, as older versions of Tesk "
                   "kept them, so the planet view cannot show its planets.\r\rReprocess the data now? The "
                   "research levels move to the players and those columns are removed from the planet table.",
                   mtWarning, MsgDlgButtons({mbYes, mbNo})) == mrYes)
        actReprocessPlanetsExecute(actReprocessPlanets);
    return true;
}

void TfrmMain::grdPlanetDblClick(TObject*) {
    if (IsShiftKeyDown())
        actShowOriginalEspionageReport->Execute();
    else
        actShowGeneratedEspionageReport->Execute();
}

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

// ---------------------------------------------------------------- highlight limits
void TfrmMain::UpdateHighlightThresholds() {
    struct TLimitEdit {
        TLimit Limit;
        TEdit* TfrmMain::*Edit;
    };
    static constexpr TLimitEdit Edits[] = {
        {TLimit::Metal, &TfrmMain::edtMetal},
        {TLimit::Crystal, &TfrmMain::edtCrystal},
        {TLimit::Deuterium, &TfrmMain::edtDeut},
        {TLimit::Energy, &TfrmMain::edtEnergy},
        {TLimit::TotalResources, &TfrmMain::edtTotalRes},
        {TLimit::BattleShip, &TfrmMain::edtBS},
        {TLimit::Bomber, &TfrmMain::edtBmbr},
        {TLimit::LightFighter, &TfrmMain::edtLF},
        {TLimit::HeavyFighter, &TfrmMain::edtHF},
        {TLimit::Destroyer, &TfrmMain::edtDest},
        {TLimit::Cruiser, &TfrmMain::edtCR},
        {TLimit::DeathStar, &TfrmMain::edtDS},
        {TLimit::MissileLauncher, &TfrmMain::edtML},
        {TLimit::SmallLaser, &TfrmMain::edtSL},
        {TLimit::HeavyLaser, &TfrmMain::edtHL},
        {TLimit::GaussCannon, &TfrmMain::edtGC},
        {TLimit::IonCannon, &TfrmMain::edtIC},
        {TLimit::PlasmaCannon, &TfrmMain::edtPC},
    };
    for (const TLimitEdit& e : Edits)
        HighlightLimits[static_cast<size_t>(e.Limit)] = StrToIntOrDefault((this->*e.Edit)->Text(), 0);
    DeriveHighlightLimits(HighlightLimits);
    edtDP->SetText(IntToStr(HighlightLimits[static_cast<size_t>(TLimit::DefencePower)]));
    edtAP->SetText(IntToStr(HighlightLimits[static_cast<size_t>(TLimit::AssaultPower)]));
}

void TfrmMain::edtLFChange(TObject*) { UpdateHighlightThresholds(); }
