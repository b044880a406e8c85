// Rating planets, their players and alliances, and deleting planets and
// combats, from the selected rows of the planet and combat grids. Each write
// runs in a transaction of its own level, rolled back on any error.
#include "app/uMainPages.h"
#include "data/uDatamodule.h"
#include "data/uExceptions.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// The alliance of players without one.
constexpr const char* NoAllianceName = "<none>";

// The values stored in a planet's Rating field, counted from 0: rtNormal is 0, rtRaidable 1, and
// so on up to rtCrashable at 4.
enum : BYTE { rtNormal, rtRaidable, rtFriendly, rtDangerous, rtCrashable };

}  // namespace

// ---------------------------------------------------------------- deletes
void TfrmMain::actDeletePlanetExecute(TObject*) {
    // Outside the spy-report tab the command returns without asking anything.
    if (pcMain->ActivePage() != tsViewSpyReports) return;
    const int count = grdPlanet->SelectedRows()->Count();
    // Only selected rows count here: a current row with nothing selected deletes nothing.
    if (count == 0) return;
    // Any answer but Yes, No and Cancel alike, returns before the statement is set.
    if (MessageDlg(Format("Sure you want to delete %d selected planet(s)?", {count}), mtConfirmation,
                   mbYesNoCancel) != mrYes)
        return;
    // The statement takes the planet's ID as :ID; the ID field's name and the query are handed on
    // to DeleteSelectedRows.
    SetQueryStatement(dmMain->qryTmp, {"delete from tblPlanet where id=:ID"});
    DeleteSelectedRows(grdPlanet, dmMain->viewPlanet, "tblplanet.ID", dmMain->qryTmp);
    // The grid is refreshed so that it no longer shows the deleted planets.
    actRefreshPlanetGrid->Execute();
}

// ---------------------------------------------------------------- ratings
void TfrmMain::RateSelectedPlanets(BYTE Rating) {
    TBookmarkListGx* selected = grdPlanet->SelectedRows();
    if (selected->Count() == 0) return;
    TADOQuery* view = dmMain->viewPlanet;
    {
        // The guard on the view lasts for the loop's block only and ends before the grid refresh
        // below.
        TControlsDisabled<TDataSet> quiet(view);
        for (int i = 0; i < selected->Count(); ++i) {
            view->GotoBookmark(selected->Items(i));
            // Each selected row is found again in qryPlanet, the query that is edited; a planet
            // not found throws, which stops the loop and leaves the planets rated before it as
            // they are.
            if (!dmMain->FindPlanetByID(view->FieldByName("tblplanet.ID")->AsInteger()))
                throw ETeskException("Couldn't find planet " + view->FieldByName("PlanetName")->AsString());
            TADOQuery* planet = dmMain->qryPlanet;
            // Each planet has a transaction of its own, and any Exception from the edit, the post
            // or the commit is dropped, so one failing planet does not stop the rest.
            try {
                TTransactionScope transaction(dmMain->adoConnection);
                try {
                    planet->Edit();
                    planet->FieldByName("Rating")->SetAsInteger(Rating);
                    planet->Post();
                } catch (...) {
                    // The pending edit is cancelled before the error goes on, so qryPlanet is not
                    // left in edit state when the next planet is edited.
                    planet->Cancel();
                    throw;
                }
                transaction.Commit();
            } catch (const Exception&) {
            }
        }
    }
    // The refresh comes after the block, once the guard on the view has ended.
    actRefreshPlanetGrid->Execute();
}

namespace {

// The one selected row of the planet grid made current; false (after the
// warning) unless exactly one row is selected.
bool GoToTheSelectedPlanet(TDBGridGx* Grid, const char* Warning) {
    TBookmarkListGx* selected = Grid->SelectedRows();
    // Both no selection and several selected rows give the warning; the current row alone is not
    // taken.
    if (selected->Count() != 1) {
        MessageDlg(Warning, mtWarning, MsgDlgButtons({mbOK}));
        return false;
    }
    dmMain->viewPlanet->GotoBookmark(selected->Items(0));
    return true;
}

}  // namespace

void TfrmMain::RatePlayerOfSelectedPlanet(BYTE Rating) {
    if (!GoToTheSelectedPlanet(grdPlanet, "To rate a player make sure you select one planet")) return;
    // The player is read from the row GoToTheSelectedPlanet made current.
    const int player = dmMain->viewPlanet->FieldByName("PlayerID")->AsInteger();
    TADOQuery* q = dmMain->qryTmp;
    {
        TTransactionScope transaction(dmMain->adoConnection);
        // One UPDATE rates every planet of the player, not only the selected one; if ExecSQL
        // throws, Commit is skipped and so is the refresh.
        SetQueryStatement(q, {"UPDATE tblPlanet SET Rating=:RAT", "WHERE PlayerID=:PLAYER"});
        q->Parameters()->ParamByName("RAT")->SetValue(static_cast<int>(Rating));
        q->Parameters()->ParamByName("PLAYER")->SetValue(player);
        q->ExecSQL();
        transaction.Commit();
    }
    actRefreshPlanetGrid->Execute();
}

// All players of the alliance are rated in one transaction: a failure part of
// the way leaves none of them changed.
void TfrmMain::RateAllianceOfSelectedPlanet(BYTE Rating) {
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
    SetQueryStatement(q, {"SELECT ID FROM tblPlayer", "WHERE AllianceID=:ALLID"});
    q->Parameters()->ParamByName("ALLID")->SetValue(alliance);
    q->Open();
    // All IDs are read and the query is closed before the update, because the same qryTmp then
    // carries the UPDATE statement.
    for (q->First(); !q->Eof(); q->Next()) players.push_back(q->FieldByName("ID")->AsString());
    q->Close();
    {
        TTransactionScope transaction(dmMain->adoConnection);
        SetQueryStatement(q, {"UPDATE tblPlanet SET Rating=:RAT", "WHERE PlayerID=:PLAYER"});
        // The statement is prepared once, since only PLAYER changes between executions.
        q->SetPrepared(true);
        q->Parameters()->ParamByName("RAT")->SetValue(static_cast<int>(Rating));
        // An alliance with no players runs no update, and the empty transaction is still
        // committed.
        for (const AnsiString& player : players) {
            q->Parameters()->ParamByName("PLAYER")->SetValue(player);
            q->ExecSQL();
        }
        transaction.Commit();
    }
    actRefreshPlanetGrid->Execute();
}

// Each handler pairs one rating value with one of the three paths: the selected planets, the
// player, or the alliance of the one selected planet.
void TfrmMain::actRateNormalExecute(TObject*) { RateSelectedPlanets(rtNormal); }
void TfrmMain::actRateRaidableExecute(TObject*) { RateSelectedPlanets(rtRaidable); }
void TfrmMain::actRateFriendlyExecute(TObject*) { RateSelectedPlanets(rtFriendly); }
void TfrmMain::actRateDangerousExecute(TObject*) { RateSelectedPlanets(rtDangerous); }
void TfrmMain::actRateCrashableExecute(TObject*) { RateSelectedPlanets(rtCrashable); }
void TfrmMain::actRatePlayerNormalExecute(TObject*) { RatePlayerOfSelectedPlanet(rtNormal); }
void TfrmMain::actRatePlayerRaidableExecute(TObject*) { RatePlayerOfSelectedPlanet(rtRaidable); }
void TfrmMain::actRatePlayerFriendlyExecute(TObject*) { RatePlayerOfSelectedPlanet(rtFriendly); }
void TfrmMain::actRatePlayerDangerousExecute(TObject*) { RatePlayerOfSelectedPlanet(rtDangerous); }
void TfrmMain::actRatePlayerCrashableExecute(TObject*) { RatePlayerOfSelectedPlanet(rtCrashable); }
void TfrmMain::actRateAllianceNormalExecute(TObject*) { RateAllianceOfSelectedPlanet(rtNormal); }
void TfrmMain::actRateAllianceRaidableExecute(TObject*) { RateAllianceOfSelectedPlanet(rtRaidable); }
void TfrmMain::actRateAllianceFriendlyExecute(TObject*) { RateAllianceOfSelectedPlanet(rtFriendly); }
void TfrmMain::actRateAllianceDangerousExecute(TObject*) { RateAllianceOfSelectedPlanet(rtDangerous); }
void TfrmMain::actRateAllianceCrashableExecute(TObject*) { RateAllianceOfSelectedPlanet(rtCrashable); }
