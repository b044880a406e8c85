// The planet view page ("View Spy Reports" tab): the planets sorted by title
// clicks and coloured by the highlight limits above the grid, deleting and
// rating the selected planets (their players', their alliance's), the planet
// filters and the find dialog, and its spy reports: copied as plain text or
// for a forum, shown in a window, rendered through the espionage templates.
// Each write runs in a transaction of its own level, rolled back on any error.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/uViewSpyReports.h"

#include "app/uCommandGuard.h"
#include "app/uDatabaseTransfer.h"
#include "app/uFilterText.h"
#include "app/uFind.h"
#include "app/uGameText.h"
#include "app/uKeyValueList.h"
#include "app/uLanguage.h"
#include "app/uMainPages.h"
#include "app/uPower.h"
#include "app/uReportTemplates.h"
#include "app/uSpyReportText.h"
#include "app/uViewOrder.h"
#include "data/uDatamodule.h"
#include "data/uExceptions.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"
#include "text/UtFileUtils.h"

namespace {
// The alliance of players without one.
constexpr const char* NoAllianceName = "<none>";

// The rating values written into the Rating column, 0 for normal up to 4 for crashable. The
// planet, player and alliance commands all pass one of these.
enum : BYTE { rtNormal, rtRaidable, rtFriendly, rtDangerous, rtCrashable };

// The current row's value of a column of the planet view; false without a row.
bool CurrentPlanetValue(const char* Column, AnsiString& Value) {
    // A closed or empty view yields false, so FilterByCurrent does nothing rather than build a
    // condition from no row.
    TDataSet* view = dmMain->viewPlanet;
    if (!view->Active() || view->IsEmpty()) return false;
    Value = view->FieldByName(Column)->AsString();
    return true;
}

// The filter box never gets narrower than this. When its line leaves less room, the controls to
// its right follow it instead of keeping to the bar's right end.
constexpr int MinimumFilterWidth = 120;

}  // namespace

// ---------------------------------------------------------------- sorting and drawing
void TViewSpyReportsPage::grdPlanetTitleClick(TColumnGx* Column) {
    // A column with no field behind it cannot be sorted and is ignored.
    TField* field = Column->Field();
    if (!field) return;
    TfrmMain& W = Form();
    AnsiString orderBy = Column->FieldName(), caption = DisplayName(field);
    // Any of the three coordinate columns sorts by the whole coordinate order, and the label shows
    // the one coordinates caption.
    if (IsCoordinateColumn(orderBy, {"GalaxyID", "SolarsystemID", "PlanetID"})) {
        orderBy = CoordinateOrderBy;
        caption = W.iCoordinates;
    } else if (SameText(orderBy, "RatingExpanded")) {
        orderBy = "Rating";
    }
    // The order lives in the page's six fields between clicks. It is copied into a TViewOrder,
    // changed by the click (the Control key is passed on), and copied back whole.
    TViewOrder order{PrimaryOrderBy,   PrimaryCaption,   PrimarySortOrder,
                     SecondaryOrderBy, SecondaryCaption, SecondarySortOrder};
    order.TitleClick(orderBy, caption, W.IsControlKeyDown());
    PrimaryOrderBy = order.PrimaryOrderBy;
    PrimaryCaption = order.PrimaryCaption;
    PrimarySortOrder = order.PrimarySortOrder;
    SecondaryOrderBy = order.SecondaryOrderBy;
    SecondaryCaption = order.SecondaryCaption;
    SecondarySortOrder = order.SecondarySortOrder;
    // The text goes to the data module's PlanetSort, which PlanetViewOrder stores in the settings,
    // and to the data set that is shown.
    dmMain->PlanetSort = order.SortText();
    W.ShowSortText(lblSort, order.Label());
    field->DataSet()->SetSort(dmMain->PlanetSort);
}

// The sort columns are marked with the grids' own sort markers, which the
// grid paints in the column's title cell whatever its title layout. The
// planet grid marks its primary column (an upward arrow for an ascending
// order); a coordinate order marks none.
void TViewSpyReportsPage::grdPlanetGetBtnParams(TObject*, TColumnGx* Column, TFont*, TColor&, TSortMarkerGx& SortMarker,
                                                bool) {
    // The comparison is exact. A found order set by ShowFoundOrder uses the field's own name, so
    // its column is marked too.
    if (Column->FieldName() == PrimaryOrderBy) SortMarker = PrimarySortOrder == "ASC" ? smUpGx : smDownGx;
}

// The fields a planet cell's rules read: the view's fields are made with the
// data module and live as long as it does.
struct TPlanetDrawFields {
    // The data set the pointers were taken from. The draw handler rebuilds the set when the data
    // module's view is a different object.
    TDataSet* View;
    TField* Rating;
    TField* LastScanned;
    // One field per planet status, read in this order into the cell's Status flags. A value of 1
    // counts as set.
    std::array<TField*, psCount> Status;
    explicit TPlanetDrawFields(TDataSet* View)
        : View(View),
          Rating(View->FieldByName("Rating")),
          LastScanned(View->FieldByName("LastScanned")),
          Status{View->FieldByName("Banned"),   View->FieldByName("Vacation"), View->FieldByName("Inactive"),
                 View->FieldByName("LongInactive"), View->FieldByName("Strong"), View->FieldByName("Noob")} {}
};

void TViewSpyReportsPage::grdPlanetDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnGx* Column,
                                                  TGridDrawState State) {
    TField* field = Column->Field();
    TCanvas* canvas = grdPlanet->Canvas();
    // A row whose values the rules cannot read keeps the grid's own look and
    // still shows its text; the fault is told once, and the rest paints.
    if (field && field->DataSet() == dmMain->viewPlanet) try {
        // Built on the first painted cell and kept, so the fields are looked up by name once
        // rather than for every cell.
        if (!planetDrawFields_ || planetDrawFields_->View != dmMain->viewPlanet)
            planetDrawFields_ = std::make_shared<TPlanetDrawFields>(dmMain->viewPlanet);
        const TPlanetDrawFields* fields = planetDrawFields_.get();
        TPlanetCell cell;
        cell.Selected = grdPlanet->SelectedRows()->CurrentRowSelected();
        cell.Rating = fields->Rating->AsInteger();
        for (int s = 0; s < psCount; ++s) cell.Status[s] = fields->Status[s]->AsInteger() == 1;
        // Only a column with a highlight limit has its value read as an integer, so text columns
        // are never converted.
        cell.Limit = LimitOfColumn(Column->FieldName());
        if (cell.Limit) cell.Value = field->AsLargeInt();
        if (field == fields->LastScanned) {
            cell.IsLastScanned = true;
            // Whole days between now and the scan, truncated, and counted the same whether the
            // date lies before or after now. For example, a scan 2.7 days old gives 2. A null date
            // leaves the age unset.
            if (!field->IsNull()) cell.AgeDays = static_cast<int>(std::fabs(Now() - field->AsDateTime()));
        }
        // The starting look is the colours the grid has already set on the canvas, not bold.
        // PlanetCellLook returns it changed or unchanged.
        TCellLook look{ColorToRGB(canvas->Brush()->Color()), ColorToRGB(canvas->Font()->Color()), false};
        // The age bands in days, read from the settings (by default 0, 1, 3, 5 and 10).
        const TReportAgeBands bands{FreshReport, NewReport, AgingReport, OldReport, VeryOldReport};
        look = PlanetCellLook(cell, HighlightLimits, bands, look);
        canvas->Brush()->SetColor(look.Brush);
        canvas->Font()->SetColor(look.FontColor);
        // Bold is added to whatever style the canvas font already has.
        if (look.Bold) {
            TFontStyles style = canvas->Font()->Style();
            canvas->Font()->SetStyle(style.Include(fsBold));
        }
    } catch (const Exception& e) {
        const AnsiString fault = e.Message();
        // A paint runs for every visible cell, so one fault would repeat for each of them. Each
        // distinct message goes to the log only the first time it is met.
        if (std::find(planetPaintFaults_.begin(), planetPaintFaults_.end(), fault) == planetPaintFaults_.end()) {
            planetPaintFaults_.push_back(fault);
            Form().AddToLog(Format("%s - Error processing planet view: %s", {LogTimeStamp(), fault}));
        }
    }
    // Runs after a fault as well, so the cell's text is drawn in whatever colours were set by
    // then.
    grdPlanet->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------- refresh and highlight limits
void TViewSpyReportsPage::actRefreshPlanetGridExecute(TObject*) {
    // The limits are taken from the boxes before the view reopens, so the new rows paint against
    // the current values.
    UpdateHighlightThresholds();
    TfrmMain& W = Form();
    TADOQuery* view = dmMain->viewPlanet;
    // Closing and opening runs the view's query again, with its sort and filter.
    view->Close();
    try {
        view->Open();
    } catch (const EDatabaseDamaged& e) {
        W.ReportDamagedDatabase(e.Message());
        return;
    } catch (const Exception&) {
        // Any other open error is swallowed only when it was caused by research still held in the
        // planet table and has been explained. Otherwise it is raised again.
        if (!OfferReprocessing()) throw;
        return;
    }
    // The label shows the view's raw sort text once the view is open.
    W.ShowSortText(lblSort, view->Sort());
}

// A database of an older version keeps research in its planet table too; the
// planet view cannot open on it until reprocessing has moved that research
// to the players. Says so and offers it; false when that is not the reason.
bool TViewSpyReportsPage::OfferReprocessing() {
    // No offer while another command runs, while an offer is already showing (the reprocessing
    // itself may refresh the grid again), or when the planet table has no research columns.
    if (CommandRunning() || offeringReprocessing_ || !PlanetTableHoldsResearch(*dmMain)) return false;
    // The flag stays set until the function returns, and is restored on a raise as well.
    TValueRestorer<bool> offering(offeringReprocessing_, true);
    if (MessageDlg("The planet table of this database still holds research levels, as older versions of Tesk "
                   "kept them, so the planet view cannot show its planets.\r\rReprocess the data now? The "
                   "research levels move to the players and those columns are removed from the planet table.",
                   mtWarning, MsgDlgButtons({mbYes, mbNo})) == mrYes)
        Form().actReprocessPlanetsExecute(Form().actReprocessPlanets);
    // True whether or not the user chose to reprocess, so the caller treats the open error as
    // already told.
    return true;
}

void TViewSpyReportsPage::UpdateHighlightThresholds() {
    struct TLimitEdit {
        TLimit Limit;
        TEdit* Edit;
    };
    const TLimitEdit Edits[] = {
        {TLimit::Metal, edtMetal},
        {TLimit::Crystal, edtCrystal},
        {TLimit::Deuterium, edtDeut},
        {TLimit::Energy, edtEnergy},
        {TLimit::TotalResources, edtTotalRes},
        {TLimit::BattleShip, edtBS},
        {TLimit::Bomber, edtBmbr},
        {TLimit::LightFighter, edtLF},
        {TLimit::HeavyFighter, edtHF},
        {TLimit::Destroyer, edtDest},
        {TLimit::Cruiser, edtCR},
        {TLimit::DeathStar, edtDS},
        {TLimit::MissileLauncher, edtML},
        {TLimit::SmallLaser, edtSL},
        {TLimit::HeavyLaser, edtHL},
        {TLimit::GaussCannon, edtGC},
        {TLimit::IonCannon, edtIC},
        {TLimit::PlasmaCannon, edtPC},
    };
    // An empty box or text that is not a number gives a limit of 0.
    for (const TLimitEdit& e : Edits)
        HighlightLimits[static_cast<size_t>(e.Limit)] = StrToIntOrDefault(e.Edit->Text(), 0);
    // The assault and defence limits are derived from the limits just read. Their boxes are only
    // written here, so they always show the derived values.
    DeriveHighlightLimits(HighlightLimits);
    edtDP->SetText(IntToStr(HighlightLimits[static_cast<size_t>(TLimit::DefencePower)]));
    edtAP->SetText(IntToStr(HighlightLimits[static_cast<size_t>(TLimit::AssaultPower)]));
}

// Every change of the box's text recomputes all the limits, so the derived assault and defence
// boxes follow at once.
void TViewSpyReportsPage::edtLFChange(TObject*) { UpdateHighlightThresholds(); }

void TViewSpyReportsPage::grdPlanetDblClick(TObject*) {
    TfrmMain& W = Form();
    // Shift with the double click shows the report as pasted; a plain double click shows the
    // report generated from the stored values.
    if (W.IsShiftKeyDown())
        W.actShowOriginalEspionageReport->Execute();
    else
        W.actShowGeneratedEspionageReport->Execute();
}

// ---------------------------------------------------------------- deletes
void TViewSpyReportsPage::actDeletePlanetExecute(TObject*) {
    TfrmMain& W = Form();
    // The action can fire while another page is shown. It acts only when this page is the one in
    // view.
    if (W.pcMain->ActivePage() != W.tsViewSpyReports) return;
    TADOQuery* view = dmMain->viewPlanet;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    const AnsiString question =
        DeleteQuestion(Format("Sure you want to delete %d selected planet(s)?", {static_cast<int>(rows.size())}),
                       view, rows, [](TDataSet* Row) {
                           // Each planet is named in the question as its name, its coordinates in
                           // brackets, and " moon" for a moon.
                           return Row->FieldByName("PlanetName")->AsString() + " [" + PlanetCoordinates(Row) + "]" +
                                  (Row->FieldByName("IsMoon")->AsInteger() == 1 ? " moon" : "");
                       });
    if (MessageDlg(question, mtConfirmation, mbYesNoCancel) != mrYes) return;
    // The statement is set once. DeleteRows runs it for each row, with the ID read from the row's
    // tblplanet.ID field.
    SetQueryStatement(dmMain->qryTmp, {"delete from tblPlanet where id=:ID"});
    DeleteRows(rows, view, "tblplanet.ID", dmMain->qryTmp);
    // The refresh reopens the view without the deleted rows and takes the limits from the boxes
    // again.
    W.actRefreshPlanetGrid->Execute();
}

// ---------------------------------------------------------------- ratings
void TViewSpyReportsPage::RateSelectedPlanets(BYTE Rating) {
    TADOQuery* view = dmMain->viewPlanet;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    {
        // The grid does not follow the view while it moves from row to row. Its controls come back
        // at the end of this block, before the refresh.
        TControlsDisabled<TDataSet> quiet(view);
        for (const TBookmarkStr& row : rows) {
            view->GotoBookmark(row);
            // A planet that cannot be found raises and ends the loop. The rows rated before it
            // stay rated, and the refresh below is skipped.
            if (!dmMain->FindPlanetByID(view->FieldByName("tblplanet.ID")->AsInteger()))
                throw ETeskException("Couldn't find planet " + view->FieldByName("PlanetName")->AsString());
            TADOQuery* planet = dmMain->qryPlanet;
            // Each planet is rated in a transaction of its own. A failure rolls back only that
            // planet, and the loop goes on to the next row.
            try {
                TTransactionScope transaction(dmMain->adoConnection);
                try {
                    planet->Edit();
                    planet->FieldByName("Rating")->SetAsInteger(Rating);
                    planet->Post();
                } catch (...) {
                    // The pending edit is dropped, so qryPlanet is not left in edit state when the
                    // next row is rated.
                    planet->Cancel();
                    throw;
                }
                transaction.Commit();
            } catch (const Exception&) {
            }
        }
    }
    Form().actRefreshPlanetGrid->Execute();
}

namespace {

// The one row the command acts on made current (the one selected, or the
// current row when none is); false (after the warning) for several or none.
bool GoToTheSelectedPlanet(TDBGridGx* Grid, const char* Warning) {
    const std::vector<TBookmarkStr> rows = RowsToActOn(Grid, dmMain->viewPlanet);
    if (rows.size() != 1) {
        MessageDlg(Warning, mtWarning, MsgDlgButtons({mbOK}));
        return false;
    }
    dmMain->viewPlanet->GotoBookmark(rows[0]);
    return true;
}

}  // namespace

void TViewSpyReportsPage::RatePlayerOfSelectedPlanet(BYTE Rating) {
    if (!GoToTheSelectedPlanet(grdPlanet, "To rate a player make sure you select one planet")) return;
    // Read after GoToTheSelectedPlanet has made the one chosen row current.
    const int player = dmMain->viewPlanet->FieldByName("PlayerID")->AsInteger();
    TADOQuery* q = dmMain->qryTmp;
    {
        TTransactionScope transaction(dmMain->adoConnection);
        // One statement rates every stored planet of the player, including planets the view's
        // filter hides.
        SetQueryStatement(q, {"UPDATE tblPlanet SET Rating=:RAT", "WHERE PlayerID=:PLAYER"});
        q->Parameters()->ParamByName("RAT")->SetValue(static_cast<int>(Rating));
        q->Parameters()->ParamByName("PLAYER")->SetValue(player);
        q->ExecSQL();
        transaction.Commit();
    }
    Form().actRefreshPlanetGrid->Execute();
}

// All players of the alliance are rated in one transaction: a failure part of
// the way leaves none of them changed.
void TViewSpyReportsPage::RateAllianceOfSelectedPlanet(BYTE Rating) {
    if (!GoToTheSelectedPlanet(grdPlanet, "To rate an alliance make sure you select one planet")) return;
    TADOQuery* view = dmMain->viewPlanet;
    if (view->FieldByName("tblalliance.Name")->AsString() == NoAllianceName) {
        MessageDlg("Players without an alliance cannot be rated as an alliance; rate the player instead",
                   mtWarning, MsgDlgButtons({mbOK}));
        return;
    }
    const int alliance = view->FieldByName("tblalliance.ID")->AsInteger();
    TADOQuery* q = dmMain->qryTmp;
    std::vector<AnsiString> players;
    // The IDs are read first and the query is closed before the update, because the same query
    // object runs the update.
    SetQueryStatement(q, {"SELECT ID FROM tblPlayer", "WHERE AllianceID=:ALLID"});
    q->Parameters()->ParamByName("ALLID")->SetValue(alliance);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) players.push_back(q->FieldByName("ID")->AsString());
    q->Close();
    {
        TTransactionScope transaction(dmMain->adoConnection);
        SetQueryStatement(q, {"UPDATE tblPlanet SET Rating=:RAT", "WHERE PlayerID=:PLAYER"});
        // Prepared once, then run for each player, with only the PLAYER parameter changed between
        // runs.
        q->SetPrepared(true);
        q->Parameters()->ParamByName("RAT")->SetValue(static_cast<int>(Rating));
        for (const AnsiString& player : players) {
            q->Parameters()->ParamByName("PLAYER")->SetValue(player);
            q->ExecSQL();
        }
        transaction.Commit();
    }
    Form().actRefreshPlanetGrid->Execute();
}

// Each rating action passes its value to one of the three rating methods: selected planets, the
// player of one planet, or the alliance of one planet.
void TViewSpyReportsPage::actRateNormalExecute(TObject*) { RateSelectedPlanets(rtNormal); }
void TViewSpyReportsPage::actRateRaidableExecute(TObject*) { RateSelectedPlanets(rtRaidable); }
void TViewSpyReportsPage::actRateFriendlyExecute(TObject*) { RateSelectedPlanets(rtFriendly); }
void TViewSpyReportsPage::actRateDangerousExecute(TObject*) { RateSelectedPlanets(rtDangerous); }
void TViewSpyReportsPage::actRateCrashableExecute(TObject*) { RateSelectedPlanets(rtCrashable); }
void TViewSpyReportsPage::actRatePlayerNormalExecute(TObject*) { RatePlayerOfSelectedPlanet(rtNormal); }
void TViewSpyReportsPage::actRatePlayerRaidableExecute(TObject*) { RatePlayerOfSelectedPlanet(rtRaidable); }
void TViewSpyReportsPage::actRatePlayerFriendlyExecute(TObject*) { RatePlayerOfSelectedPlanet(rtFriendly); }
void TViewSpyReportsPage::actRatePlayerDangerousExecute(TObject*) { RatePlayerOfSelectedPlanet(rtDangerous); }
void TViewSpyReportsPage::actRatePlayerCrashableExecute(TObject*) { RatePlayerOfSelectedPlanet(rtCrashable); }
void TViewSpyReportsPage::actRateAllianceNormalExecute(TObject*) { RateAllianceOfSelectedPlanet(rtNormal); }
void TViewSpyReportsPage::actRateAllianceRaidableExecute(TObject*) { RateAllianceOfSelectedPlanet(rtRaidable); }
void TViewSpyReportsPage::actRateAllianceFriendlyExecute(TObject*) { RateAllianceOfSelectedPlanet(rtFriendly); }
void TViewSpyReportsPage::actRateAllianceDangerousExecute(TObject*) { RateAllianceOfSelectedPlanet(rtDangerous); }
void TViewSpyReportsPage::actRateAllianceCrashableExecute(TObject*) { RateAllianceOfSelectedPlanet(rtCrashable); }

// ---------------------------------------------------------------- filters
void TViewSpyReportsPage::edtPlanetFilterKeyDown(TObject*, WORD& Key, TShiftState) {
    // Enter in the filter box applies the typed filter.
    if (Key == VK_RETURN) Form().actApplyFilter->Execute();
}

void TViewSpyReportsPage::edtPlanetFilterDblClick(TObject*) { Form().actEditFilters->Execute(); }

std::optional<TPageFilter> TViewSpyReportsPage::Filter() {
    // The filter applies to both the view and qryPlanet. The reset step clears the predefined
    // choice, the age choice and the filter text together.
    return TPageFilter{edtPlanetFilter,
                       dmMain->viewPlanet,
                       PlanetFilters.get(),
                       {{dmMain->viewPlanet, false}, {dmMain->qryPlanet, false}},
                       [this] {
                           cmbPlanetFilter->SetItemIndex(-1);
                           cmbAge->SetItemIndex(-1);
                           edtPlanetFilter->SetText("");
                       },
                       cmbPlanetFilter,
                       &planetListInForce_};
}

// The assault, defence and total-resource limits, as their boxes show them, for the filter text.
TFilterLimits TViewSpyReportsPage::FilterLimits() const { return {edtAP->Text(), edtDP->Text(), edtTotalRes->Text()}; }

void TViewSpyReportsPage::cmbPlanetFilterClick(TObject*) {
    TfrmMain& W = Form();
    // A choice made while another page is shown is not applied.
    if (W.pcMain->ActivePage() == W.tsViewSpyReports) W.ApplySavedFilter(*Filter());
}

// An age choice replaces whatever filter the planet view had.
void TViewSpyReportsPage::FilterChange(TObject*) {
    TDataSet* view = dmMain->viewPlanet;
    // Any filter in force and the saved-filter choice are dropped before the age filter is built.
    view->SetFilter("");
    view->SetFiltered(false);
    cmbPlanetFilter->SetItemIndex(-1);
    planetListInForce_.clear();
    TfrmMain& W = Form();
    // The condition is built from the chosen age entry and today's date, written in the database's
    // date format. It is shown in the filter box as well as applied.
    AnsiString part = AgeFilterText(cmbAge->ItemIndex(), Date(), W.AccessDateFormat);
    edtPlanetFilter->SetText(part);
    W.SetViewFilter(view, part);
}

void TViewSpyReportsPage::FilterByCurrent(const char* Column, const char* FilterColumn) {
    AnsiString name;
    if (!CurrentPlanetValue(Column, name)) return;
    TfrmMain& W = Form();
    AnsiString condition = NameCondition(FilterColumn, name);
    // With Shift held, the condition is added to the current text: a filter text A becomes "A and
    // " followed by the condition. Without Shift, it replaces the text.
    edtPlanetFilter->SetText(W.IsShiftKeyDown() ? edtPlanetFilter->Text() + " and " + condition : condition);
    W.actApplyFilter->Execute();
    // After the filter, only the row the command started from is selected, so the row commands act
    // on it.
    SelectOnlyCurrentRow(grdPlanet);
}

void TViewSpyReportsPage::actFilterByPlayerExecute(TObject*) { FilterByCurrent("tblplayer.Name", "tblPlayer.Name"); }
void TViewSpyReportsPage::actFilterByAllianceExecute(TObject*) {
    FilterByCurrent("tblalliance.Name", "tblAlliance.Name");
}

// ---------------------------------------------------------------- find
void TViewSpyReportsPage::actFindExecute(TObject*) {
    TfrmMain& W = Form();
    // The find form is freed on every way out of this method. The language is applied to it each
    // time it is opened.
    std::unique_ptr<TfrmFind, TFormFree> find(CreateForm<TfrmFind>(&W));
    ApplyLanguageToFindForm(find.get(), W.ActiveLanguage());
    // The dialog shows again after each search that finds nothing, until the user cancels or a row
    // is found.
    for (;;) {
        int result = find->ShowModal();
        if (result == FindResultCancel) break;
        // Any result other than Find or Cancel simply shows the dialog again.
        if (result != FindResultFind) continue;
        // Only the planet view searches: from any other page (where it is
        // closed, or open but out of sight) its page is shown first, so the
        // row found is the row the user sees.
        if (W.pcMain->ActivePage() != W.tsViewSpyReports) {
            W.pcMain->SetActivePage(W.tsViewSpyReports);
            // The change handler is called directly, so the work of a page change, such as opening
            // the view, runs as it would after a click.
            W.pcMainChange(W.pcMain);
        }
        // A view that cannot open has been reported by the page change.
        if (!dmMain->viewPlanet->Active()) break;
        if (FindInPlanetView(find.get())) {
            // The row found is the one the commands for rows act on.
            SelectOnlyCurrentRow(grdPlanet);
            break;
        }
        // Said, so that a search that finds nothing is not taken for one not made.
        MessageDlg(Format("Nothing found for \"%s\"", {find->edtValue->Text()}), mtInformation,
                   MsgDlgButtons({mbOK}));
    }
}

bool TViewSpyReportsPage::FindInPlanetView(TfrmFind* Find) {
    TDataSet* view = dmMain->viewPlanet;
    // With "clear filter" checked, the filter box and the age choice are emptied too, so the bar
    // does not show a filter that is no longer in force.
    if (Find->cbxClearFilter->Checked()) {
        view->SetFilter("");
        edtPlanetFilter->SetText("");
        cmbAge->SetItemIndex(-1);
        view->SetFiltered(false);
    }
    struct SearchField {
        const char* Keys;
        const char* Sort;
    };
    // Indexed by the dialog's field choice: 0 alliance, 1 player, 2 planet name, 3 coordinates.
    // Locate's keys are separated by semicolons, the sort's columns by commas.
    static const SearchField fields[] = {
        {"tblAlliance.Name", "tblAlliance.Name"},
        {"tblPlayer.Name", "tblPlayer.Name"},
        {"PlanetName", "PlanetName"},
        {"GalaxyID; SolarSystemID; PlanetID", "GalaxyID, SolarSystemID, PlanetID"},
    };
    int field = Find->grpField->ItemIndex();
    // A choice outside 0 to 3, or a closed view, finds nothing.
    if (field < 0 || field > 3 || !view->Active()) return false;
    // A run of blanks in a name counts as one, as the rows hold names.
    Variant value = field == 3 ? Find->edtValue->Text() : TdmMain::NameAsStored(Find->edtValue->Text());
    if (field == 3) {
        // Exactly galaxy, system and position; any other count finds nothing.
        std::vector<AnsiString> parts(1);
        for (char c : Find->edtValue->Text()) {
            if (c == ':')
                parts.emplace_back();
            else
                parts.back() += c;
        }
        if (parts.size() != 3) return false;
        for (AnsiString& part : parts) part = Trim(part);
        value = VarArrayOf({parts[0], parts[1], parts[2]});
    }
    // The search ignores case and matches on a leading part, so "ab" finds "Abcd".
    const TLocateOptions options{loCaseInsensitive, loPartialKey};
    if (!view->Locate(fields[field].Keys, value, options)) return false;
    // After the order changes, the locate runs again so that the current row is the first match in
    // the new order.
    if (view->Sort() != fields[field].Sort) {
        // The view keeps the order as after a title click: a refresh or a
        // return to the page shows it again.
        dmMain->PlanetSort = fields[field].Sort;
        view->SetSort(dmMain->PlanetSort);
        view->Locate(fields[field].Keys, value, options);
        // The label and the arrow name the new order, as after a title click.
        if (field == 3)
            ShowFoundOrder(CoordinateOrderBy, Form().iCoordinates);
        else if (TField* key = view->FindField(fields[field].Keys))
            ShowFoundOrder(key->FieldName(), key->DisplayLabel().empty() ? key->FieldName() : key->DisplayLabel());
    }
    return true;
}

// The order becomes the one ascending column with no secondary. The repaint moves the title arrow
// to that column.
void TViewSpyReportsPage::ShowFoundOrder(const AnsiString& OrderBy, const AnsiString& Caption) {
    PrimaryOrderBy = OrderBy;
    PrimaryCaption = Caption;
    PrimarySortOrder = "ASC";
    SecondaryOrderBy.clear();
    SecondaryCaption.clear();
    SecondarySortOrder.clear();
    Form().ShowSortText(lblSort, TViewOrder{PrimaryOrderBy, PrimaryCaption, PrimarySortOrder, "", "", ""}.Label());
    grdPlanet->Invalidate();
}

// ---------------------------------------------------------------- texts
void TViewSpyReportsPage::LabelFields(TMyIniFile& Ini) {
    // The rating's label names its expanded column too.
    ApplyFieldLabels(Ini, dmMain->viewPlanet,
                     {{"tblplanet.ID", "VBID", "ID"},
                      {"GalaxyID", "VBGalaxy", "G"},
                      {"SolarsystemID", "VBSolarSystem", "S"},
                      {"PlanetID", "VBPlanet", "P"},
                      {"IsMoon", "VBMoon", "M"},
                      {"RatingExpanded", "VBRating", "Rating", "Rating"},
                      {"tblalliance.Name", "VBAlliance", "Alliance"},
                      {"AverageScore", "VBAverageAllianceScore", "AS"},
                      {"tblplayer.Name", "VBPlayer", "Player"},
                      {"NumberOfAttacks", "VBNumberOfAttacks", "NoA"},
                      {"LastScanned", "VBLastScanned", "Scanned"},
                      {"TotalResources", "VBTotal", "Total"},
                      {"AssaultPower", "VBAssaultPower", "Assault"},
                      {"DefencePower", "VBDefencePower", "Defence"},
                      {"Metal", "VBMetal", "Metal"},
                      {"Crystal", "VBCrystal", "Crystal"},
                      {"Deuterium", "VBDeuterium", "Deut"},
                      {"Energy", "VBEnergy", "Energy"},
                      {"MetalMine", "VBMetalMine", "MM"},
                      {"CrystalMine", "VBCrystalMine", "CM"},
                      {"DeuteriumSynthesizer", "VBDeuteriumSynthesizer", "DS"},
                      {"LightFighter", "VBLightFighter", "LF"},
                      {"HeavyFighter", "VBHeavyFighter", "HF"},
                      {"Cruiser", "VBCruiser", "CR"},
                      {"BattleShip", "VBBattleship", "BS"},
                      {"Bomber", "VBBomber", "Bmbr"},
                      {"Destroyer", "VBDestroyer", "Dest"},
                      {"DeathStar", "VBDeathStar", "DS"},
                      {"MissileLauncher", "VBMissile", "ML"},
                      {"SmallLaser", "VBSmallLaser", "SL"},
                      {"HeavyLaser", "VBHeavyLaser", "HL"},
                      {"GaussCannon", "VBGaussCannon", "GC"},
                      {"IonCannon", "VBIonCannon", "IC"},
                      {"PlasmaCannon", "VBPlasmaCannon", "PC"},
                      {"SmallShieldDome", "VBSmallShieldDome", "SSD"},
                      {"LargeShieldDome", "VBLargeShieldDome", "LSD"},
                      {"Anti-ballisticMissile", "VBAntiBallisticMissile", "ABM"},
                      {"InterplanetaryMissile", "VBInterplanetaryMissile", "IPM"},
                      {"LastAttacked", "VBLastAttacked", "Last attacked"},
                      {"PlanetName", "VBPlanetName", "Planet"},
                      {"EspionageTechnology", "VBEspionageTech", "Esp tech"},
                      {"ComputerTechnology", "VBComputerTech", "Comp tech"},
                      {"ArmourTechnology", "VBArmourTech", "Arm tech"},
                      {"ShieldingTechnology", "VBShieldTech", "Shield tech"},
                      {"WeaponTechnology", "VBWeaponTech", "Weap tech"},
                      {"LaserTechnology", "VBLaserTech", "Las tech"},
                      {"HyperspaceTechnology", "VBHyperspaceTech", "Hyper tech"},
                      {"CombustionEngine", "VBCombustionEngine", "Combust"},
                      {"HyperspaceEngine", "VBHyperEngine", "Hyper eng"},
                      {"ImpulseEngine", "VBImpulseEngine", "Impulse eng"},
                      {"IonTechnology", "VBIonTech", "Ion tech"},
                      {"EnergyTechnology", "VBEnergyTech", "Energy tech"},
                      {"PlasmaTechnology", "VBPlasmaTech", "Plasma tech"},
                      {"GravitonTechnology", "VBGravitonTech", "Grav tech"},
                      {"IntergalacticResearchNetwork", "VBIntergalacticResearchNetwork", "IRN"},
                      {"SensorPhalanx", "VBSensorPhalanx", "SP"},
                      {"SolarSystemScan", "VBSolarSystemScan", "Scanned"},
                      {"MetalDebris", "VBMetalDebris", "Metal debris"},
                      {"CrystalDebris", "VBCrystalDebris", "Crystal debris"},
                      {"Vacation", "VBVacationIndicator", "v"},
                      {"Strong", "VBStrongIndicator", "s"},
                      {"Noob", "VBNoobIndicator", "n"},
                      {"Banned", "VBBannedIndicator", "b"},
                      {"Inactive", "VBInactiveIndicator", "i"},
                      {"LongInactive", "VBLongInactiveIndicator", "I"},
                      {"Status", "VBStatus", "Status"}});
}

// The texts set here change the controls' widths, so the chained controls and the filter bar are
// laid out again afterwards.
void TViewSpyReportsPage::ApplyLanguage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{Form().tsViewSpyReports, "iSpyName", "View Spy Reports"},
                            {grdPlanet, "ihSpyTable", "Rightmouse click to choose an action", TTextRole::Hint},
                            {lblResources, "iResources", "Resources"},
                            {lblTotal, "iSpyTotal", "Total"},
                            {lblAP, "iSpyAssaultPower", "Assault"},
                            {lblDP, "iSpyDefencePower", "Defence"},
                            {lblMetal, "iSpyMetal", "Metal"},
                            {lblCrystal, "iSpyCrystal", "Crystal"},
                            {lblDeuterium, "iSpyDeuterium", "Deuterium"},
                            {lblEnergy, "iSpyEnergy", "Energy"},
                            {lblLF, "iLightFighter", "LF"},
                            {lblHF, "iHeavyFighter", "HF"},
                            {lblCR, "iCruiser", "CR"},
                            {lblBS, "iBattleship", "BS"},
                            {lblBmbr, "iBomber", "Bmbr"},
                            {lblDest, "iDestroyer", "Dest"},
                            {lblDS, "iDeathStar", "DS"},
                            {lblML, "iMissile", "ML"},
                            {lblSL, "iSmallLaser", "SL"},
                            {lblHL, "iHeavyLaser", "HL"},
                            {lblGC, "iGaussCannon", "GC"},
                            {lblIC, "iIonCannon", "IC"},
                            {lblPC, "iPlasmaCannon", "PC"},
                            {Label38, "iFilter", "Filter"},
                            {Label2, "iPredefined", "Predefined"},
                            {Label37, "iTime", "Time"},
                            {lblSorted, "iSorted", "Sorted by "}});
    // The grid's titles are taken from the field labels that LabelFields set.
    TitlesFromLabels(grdPlanet);
    // Each control is placed after the one before it, so the row follows the new widths of its
    // words.
    ChainControls({lblResources, lblTotal, edtTotalRes, lblMetal, edtMetal, lblCrystal, edtCrystal, lblDeuterium,
                   edtDeut, lblEnergy, edtEnergy});
    LayOutPlanetFilterBar();
}

// The planet filter bar: the filter box takes what its line leaves, the
// predefined filters and the age list keep to the right end, and the sort
// order has a line of its own as wide as the bar, so that a long order reads
// whole. The bar of a page not shown yet has no width: its line is chained
// from the left until the page is shown and the bar resized.
void TViewSpyReportsPage::LayOutPlanetFilterBar() {
    // The age list is as wide as its longest choice, so the chosen one shows whole.
    int ageWidth = cmbAge->Width();
    // The list only grows: the width stays at least what it was, and widens to the longest entry.
    for (int i = 0; i < cmbAge->Items()->Count(); ++i)
        ageWidth = std::max(ageWidth, cmbAge->WidthToShow(cmbAge->Items()->Strings(i)));
    cmbAge->SetWidth(ageWidth);
    ChainControls({Label38, edtPlanetFilter});
    ChainControls({lblSorted, lblSort});
    const int width = pnlPlanetFilterBar->ClientWidth();
    if (width <= 0) {
        ChainControls({edtPlanetFilter, Label2, cmbPlanetFilter, Label37, cmbAge});
        return;
    }
    // These controls are placed from the right, with the last one ending a margin short of the
    // bar's edge.
    ChainControlsToRight({Label2, cmbPlanetFilter, Label37, cmbAge}, width - BarMargin);
    // For example, with Label2 at 300 and the filter box at 250, the room is 50 less the gap. That
    // is under 120, so the box takes 120 and the controls to its right are chained after it.
    const int room = Label2->Left() - ControlGap - edtPlanetFilter->Left();
    edtPlanetFilter->SetWidth(std::max(room, MinimumFilterWidth));
    if (room < MinimumFilterWidth) ChainControls({edtPlanetFilter, Label2, cmbPlanetFilter, Label37, cmbAge});
    // Longer still, the text ends in "..." and its hint holds the whole order.
    lblSort->SetWidth(std::max(0, width - lblSort->Left() - BarMargin));
}

// The controls and handlers that the page takes from the main form by name.
TESK_PUBLISHED_RUN(TfrmMain, TViewSpyReportsMembers) {
    TESK_FIELDS(pnlFilterPlanets, lblResources, lblTotal, edtTotalRes, lblMetal, edtMetal,
                lblCrystal, edtCrystal, lblDeuterium, edtDeut, lblEnergy, edtEnergy, lblAP, lblDP, lblLF, lblHF,
                lblCR, lblBS, lblBmbr, lblDest, lblDS, lblML, lblSL, lblHL, lblGC, lblIC, lblPC, edtLF, edtHF, edtCR,
                edtBS, edtBmbr, edtDest, edtDS, edtML, edtSL, edtHL, edtGC, edtIC, edtPC, edtAP, edtDP,
                pnlPlanetFilterBar, Label38, edtPlanetFilter, Label2, cmbPlanetFilter, Label37, cmbAge, lblSorted,
                lblSort, grdPlanet, popPlanet, pmOriginalEspReport);
    TESK_HANDLERS(grdPlanetTitleClick, grdPlanetDrawColumnCell, grdPlanetGetBtnParams, grdPlanetDblClick, edtLFChange,
                  actRefreshPlanetGridExecute, actDeletePlanetExecute, actRateRaidableExecute, actRateNormalExecute,
                  actRateFriendlyExecute, actRateDangerousExecute, actRateCrashableExecute,
                  actRatePlayerRaidableExecute, actRatePlayerNormalExecute, actRatePlayerFriendlyExecute,
                  actRatePlayerDangerousExecute, actRatePlayerCrashableExecute, actRateAllianceRaidableExecute,
                  actRateAllianceNormalExecute, actRateAllianceFriendlyExecute, actRateAllianceDangerousExecute,
                  actRateAllianceCrashableExecute, actShowGeneratedEspionageReportExecute,
                  actShowOriginalEspionageReportExecute, actCopyReportPlainTextExecute, actCopyReportEnhancedExecute,
                  actPopulateEspionageReportsExecute, EspionageTemplateClick, actFilterByAllianceExecute,
                  actFilterByPlayerExecute, actFindExecute, FilterChange, cmbPlanetFilterClick,
                  edtPlanetFilterKeyDown, edtPlanetFilterDblClick, PlanetFilterBarResize);
}

// ---------------------------------------------------------------- settings
namespace {

// The order used when the settings hold none, or hold an empty one.
constexpr const char* DefaultPrimaryOrderBy = "GalaxyID, SolarSystemID, PlanetID";

// For each limit box: its settings key, the text used when the key is absent, and the box that
// shows it. The same table serves reading and writing.
const TEditSettingKey ThresholdKeys[] = {
    {"Metal", "100000", &TfrmMain::edtMetal},        {"Crystal", "60000", &TfrmMain::edtCrystal},
    {"Deuterium", "40000", &TfrmMain::edtDeut},      {"Energy", "3100", &TfrmMain::edtEnergy},
    {"TotalRes", "200000", &TfrmMain::edtTotalRes},  {"LightFighter", "150", &TfrmMain::edtLF},
    {"HeavyFighter", "90", &TfrmMain::edtHF},        {"Cruiser", "70", &TfrmMain::edtCR},
    {"BattleShip", "50", &TfrmMain::edtBS},          {"Bomber", "20", &TfrmMain::edtBmbr},
    {"Destroyer", "5", &TfrmMain::edtDest},          {"DeathStar", "1", &TfrmMain::edtDS},
    {"MissileLauncher", "150", &TfrmMain::edtML},    {"SmallLaser", "100", &TfrmMain::edtSL},
    {"HeavyLaser", "20", &TfrmMain::edtHL},          {"IonCannon", "20", &TfrmMain::edtIC},
    {"GaussCannon", "10", &TfrmMain::edtGC},         {"PlasmaCannon", "1", &TfrmMain::edtPC}};

// The report ages, the highlight limits and the two orders of the planet view.
void ReadPlanetViewKeys(TfrmMain& W, TMyIniFile& Ini) {
    // The report-age bands in days; by default 10, 5, 3, 1 and 0.
    W.VeryOldReport = Ini.ReadInteger("ViewPlanets", "VeryOldReport", 10);
    W.OldReport = Ini.ReadInteger("ViewPlanets", "OldReport", 5);
    W.AgingReport = Ini.ReadInteger("ViewPlanets", "AgingReport", 3);
    W.NewReport = Ini.ReadInteger("ViewPlanets", "NewReport", 1);
    W.FreshReport = Ini.ReadInteger("ViewPlanets", "FreshReport", 0);
    ReadEditKeys(W, Ini, "ViewPlanets", ThresholdKeys);
    W.PrimaryOrderBy = Ini.ReadString("ViewPlanets", "PrimaryOrderBy", DefaultPrimaryOrderBy);
    // An empty stored order falls back to the coordinate order, so the page always has a primary
    // order.
    if (W.PrimaryOrderBy.empty()) W.PrimaryOrderBy = DefaultPrimaryOrderBy;
    W.PrimarySortOrder = Ini.ReadString("ViewPlanets", "PrimarySortOrder", "ASC");
    // By default there is no secondary order.
    W.SecondaryOrderBy = Ini.ReadString("ViewPlanets", "SecondaryOrderBy", "");
    W.SecondarySortOrder = Ini.ReadString("ViewPlanets", "SecondarySortOrder", "ASC");
}

void WritePlanetViewKeys(TfrmMain& W, TIniFile& Ini) {
    Ini.WriteInteger("ViewPlanets", "VeryOldReport", W.VeryOldReport);
    Ini.WriteInteger("ViewPlanets", "OldReport", W.OldReport);
    Ini.WriteInteger("ViewPlanets", "AgingReport", W.AgingReport);
    Ini.WriteInteger("ViewPlanets", "NewReport", W.NewReport);
    Ini.WriteInteger("ViewPlanets", "FreshReport", W.FreshReport);
    WriteEditKeys(W, Ini, "ViewPlanets", ThresholdKeys);
    Ini.WriteString("ViewPlanets", "PrimaryOrderBy", W.PrimaryOrderBy);
    Ini.WriteString("ViewPlanets", "PrimarySortOrder", W.PrimarySortOrder);
    Ini.WriteString("ViewPlanets", "SecondaryOrderBy", W.SecondaryOrderBy);
    Ini.WriteString("ViewPlanets", "SecondarySortOrder", W.SecondarySortOrder);
}

// A separate key from the primary and secondary keys: the data set's sort text, which by default
// sorts all three coordinates ascending.
TStoredOrder PlanetViewOrder() {
    return {"ViewPlanets", "Sort", "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC", &dmMain->PlanetSort};
}

}  // namespace

// The view's keys with its order and selected planet first; its saved
// filters stand after the power page's keys.
std::vector<TSettingsKeys> TViewSpyReportsPage::SettingsKeys() {
    TfrmMain& W = Form();
    // The page's keys at position 10 are read and written by one pair of functions, and its saved
    // filters come at position 80.
    return {{10,
             [&W](TMyIniFile& Ini) {
                 ReadPlanetViewKeys(W, Ini);
                 ReadOrder(Ini, PlanetViewOrder());
                 // -1 when no planet was saved.
                 dmMain->SelectedPlanetID = Ini.ReadInteger("ViewPlanets", "SelectedPlanetID", -1);
             },
             [&W](TIniFile& Ini) {
                 WritePlanetViewKeys(W, Ini);
                 WriteOrder(Ini, PlanetViewOrder());
                 Ini.WriteInteger("ViewPlanets", "SelectedPlanetID", dmMain->SelectedPlanetID);
             }},
            FilterKeys(80, "Filter", PlanetFilters)};
}

// ---------------------------------------------------------------- spy reports
namespace {

// The planet view moved to each selected row in turn (as selected when the
// copy began); Each gets the row's ID. A stop in the progress window ends
// the loop there.
template <class F>
void ForEachSelectedPlanet(TDBGridGx* Grid, TProgressPass& Progress, F Each) {
    // The bookmarks are taken once at the start, so selection changes during the copy do not
    // change which rows are copied.
    const std::vector<AnsiString> rows = SelectedBookmarks(Grid);
    const int count = static_cast<int>(rows.size());
    Progress.Begin(count, CopiesShownAtOnce);
    for (int i = 0; i < count; ++i) {
        // Progress is reported before each row. A stop seen at row i leaves only the first i
        // reports in the text.
        Progress.Done(i);
        if (Progress.Stopped()) return;
        dmMain->viewPlanet->GotoBookmark(rows[static_cast<size_t>(i)]);
        Each(dmMain->viewPlanet->FieldByName("tblplanet.ID")->AsInteger());
    }
}

}  // namespace

void TViewSpyReportsPage::actCopyReportPlainTextExecute(TObject*) {
    // Without selected rows, nothing is copied.
    if (grdPlanet->SelectedRows()->Count() == 0) return;
    Form().CopyReport(grdPlanet, "Spy reports", "planet(s)", [&](TProgressPass& Progress) {
        AnsiString text;
        ForEachSelectedPlanet(grdPlanet, Progress, [&](int ID) {
            // Each report is followed by a blank line.
            text += GenerateEspionageReport(dmMain, ID, dmMain->ProgramVersion) + "\r\n\r\n";
        });
        return text;
    });
}

void TViewSpyReportsPage::actCopyReportEnhancedExecute(TObject*) {
    Form().CopyReport(grdPlanet, "Forum spy reports", "planet(s)", [&](TProgressPass& Progress) {
        AnsiString text;
        bool first = true;
        ForEachSelectedPlanet(grdPlanet, Progress, [&](int ID) {
            // A line of 52 underscores and a blank line stand between two reports, but not before
            // the first. The footer follows the last report once.
            if (!first) text += AnsiString(52, '_') + "\r\n\r\n";
            first = false;
            text += GenerateEspionageReportBBCode(dmMain, ID);
        });
        return text + GeneratedByFooter(dmMain->ProgramVersion);
    });
}

void TViewSpyReportsPage::actShowGeneratedEspionageReportExecute(TObject*) {
    TADOQuery* view = dmMain->viewPlanet;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    view->GotoBookmark(rows[0]);
    // The window's caption names the planet by its coordinates.
    const AnsiString caption = ifrmShowReportPlanet + " " + PlanetCoordinates(view);
    Form().ShowReportWindow(
        GenerateEspionageReport(dmMain, view->FieldByName("tblplanet.ID")->AsInteger(), dmMain->ProgramVersion),
        caption);
}

void TViewSpyReportsPage::actShowOriginalEspionageReportExecute(TObject*) {
    TADOQuery* view = dmMain->viewPlanet;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    view->GotoBookmark(rows[0]);
    const AnsiString report = view->FieldByName("Report")->AsString();
    // A planet without a stored report shows "No intel available". The last argument is false
    // then.
    Form().ShowReportWindow(report.empty() ? AnsiString("No intel available") : report,
                     ifrmShowReportPlanet + " " + PlanetCoordinates(view), !report.empty());
}

// A missing spy-report template file counts as empty.
void TViewSpyReportsPage::EspionageTemplateClick(TObject* Sender) {
    if (!dynamic_cast<TMenuItem*>(Sender)) return;
    const AnsiString folder = ProgramFolder(), name = TemplateBase(Sender);
    Form().CopyReport(grdPlanet, name, "planet(s)", [&](TProgressPass& Progress) {
        AnsiString texts[3];
        const char* extensions[] = {"erh", "erb", "erf"};
        // The header, body and footer files of the chosen template, each found under its extension
        // in any letter case.
        for (int i = 0; i < 3; ++i)
            if (const AnsiString file = FileOfTitle(folder, name, extensions[i]); FileExists(file))
                texts[i] = TemplateFileText(file);
        return RenderTemplate(texts[0], texts[1], texts[2], grdPlanet, dmMain->viewPlanet, ResolveEspionageTag,
                              dmMain, &Progress);
    });
}

void TViewSpyReportsPage::actPopulateEspionageReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    // The menu lists a template for each body file found in the program folder.
    ListTemplateFiles(ProgramFolder(), "erb", files.get());
    FillTemplateMenu(files.get(), popPlanet->Items(), pmOriginalEspReport,
                     TNotifyEvent(this, &TViewSpyReportsPage::EspionageTemplateClick));
}

// ---------------------------------------------------------------- the page
void TViewSpyReportsPage::Created() {
    // The saved-filter list is created with the page and bound to its combo box. Closed frees it,
    // and the destructor detaches it if it is still there.
    PlanetFilters = std::make_unique<TKeyValueList>();
    PlanetFilters->SetCombobox(cmbPlanetFilter);
}

void TViewSpyReportsPage::Closed() { PlanetFilters.reset(); }

// The combo box may be gone already: the list must not touch it.
TViewSpyReportsPage::~TViewSpyReportsPage() {
    if (PlanetFilters) PlanetFilters->SetCombobox(nullptr);
}

TPageDescription TViewSpyReportsPage::Description() {
    TfrmMain& W = Form();
    return {.Sheet = W.tsViewSpyReports,
            .Focus = grdPlanet,
            .Grid = grdPlanet,
            .Source = dmMain->dsPlanet,
            .Layout = "Planet.grd",
            .Order = PlanetViewOrder(),
            // The view opens through its refresh, which sets the highlight limits too.
            .OpenView = [&W] { W.actRefreshPlanetGrid->Execute(); },
            .RowActions = {W.actDeletePlanet, W.actRateRaidable, W.actRateNormal, W.actRateFriendly,
                           W.actRateDangerous, W.actRateCrashable, W.actRatePlayerRaidable, W.actRatePlayerNormal,
                           W.actRatePlayerFriendly, W.actRatePlayerDangerous, W.actRatePlayerCrashable,
                           W.actRateAllianceRaidable, W.actRateAllianceNormal, W.actRateAllianceFriendly,
                           W.actRateAllianceDangerous, W.actRateAllianceCrashable, W.actFilterByAlliance,
                           W.actFilterByPlayer}};
}

// The template menu is filled once, when the page is first shown.
void TViewSpyReportsPage::FirstShown() { Form().actPopulateEspionageReports->Execute(); }
