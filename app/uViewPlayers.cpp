// The player view page ("View Players" tab): the player table as the user
// edits it through its navigator, sorted by title clicks.
#include "app/uViewPlayers.h"

#include "app/uMainPages.h"
#include "app/uViewOrder.h"
#include "data/uDatamodule.h"

void TViewPlayersPage::grdPlayerTitleClick(TColumnGx* Column) {
    TField* field = Column->Field();
    if (!field) return;
    dmMain->PlayerSort = PlayerSortAfterClick(dmMain->PlayerSort, Column->FieldName());
    field->DataSet()->SetSort(dmMain->PlayerSort);
}

namespace {

TStoredOrder PlayerViewOrder() { return {"ViewPlayers", "PlayerSort", "Name", &dmMain->PlayerSort}; }

// A field's display label; empty for a field the data set lacks.
AnsiString FieldLabel(TDataSet* DataSet, const char* Field) {
    TField* f = DataSet->FindField(Field);
    return f ? f->DisplayLabel() : AnsiString();
}

}  // namespace

// The file's last key.
std::vector<TSettingsKeys> TViewPlayersPage::SettingsKeys() {
    return {OrderKeys(100, PlayerViewOrder())};
}

// The player page shows the planet view's words for the same things, which
// the planet page labels first.
void TViewPlayersPage::LabelFields(TMyIniFile& Ini) {
    TDataSet* player = dmMain->tblPlayer;
    ApplyFieldLabels(Ini, player,
                     {{"ID", "VBID", "ID"},
                      {"Alliance", "VBNameAlliance"},
                      {"Rank", "VBPlayerRanking"},
                      {"Status", "VBStatus", "Status"}});
    TDataSet* planet = dmMain->viewPlanet;
    for (const char* f : {"EspionageTechnology", "ComputerTechnology", "WeaponTechnology", "ShieldingTechnology",
                          "ArmourTechnology", "EnergyTechnology", "HyperspaceTechnology", "CombustionEngine",
                          "ImpulseEngine", "HyperspaceEngine", "LaserTechnology", "IonTechnology", "PlasmaTechnology",
                          "GravitonTechnology", "IntergalacticResearchNetwork", "Noob", "Strong", "Banned", "Inactive",
                          "LongInactive", "Vacation"})
        SetFieldLabel(player, f, FieldLabel(planet, f));
    SetFieldLabel(player, "Name", FieldLabel(planet, "tblplayer.Name"));
}

// The navigator's hints are the alliance page's.
void TViewPlayersPage::ApplyLanguage(TMyIniFile& Ini) {
    const TfrmMain& W = Form();
    ApplyControlTexts(Ini, {{W.tsViewPlayer, "iPlayerName", "View Players"},
                            {grdPlayer, "ihPlayerTable", "", TTextRole::Hint}});
    dbnavPlayers->Hints()->Clear();
    dbnavPlayers->Hints()->AddStrings(W.dbnavAlliances->Hints());
    TitlesFromLabels(grdPlayer);
}

TESK_PUBLISHED_RUN(TfrmMain, TViewPlayersMembers) {
    TESK_FIELDS(dbnavPlayers, grdPlayer);
    TESK_HANDLERS(grdPlayerTitleClick);
}

TPageDescription TViewPlayersPage::Description() {
    return {.Sheet = Form().tsViewPlayer,
            .Focus = grdPlayer,
            .Grid = grdPlayer,
            .Navigator = dbnavPlayers,
            .Source = dmMain->dsPlayer,
            .Layout = "Player.grd",
            .Order = PlayerViewOrder()};
}
