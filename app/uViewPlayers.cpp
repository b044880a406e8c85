// The alliance and player view pages ("View Alliances" and "View Players"
// tabs): the two tables as the user edits them through their navigators, the
// player view sorted by title clicks.
#include "app/uMainPages.h"
#include "app/uViewOrder.h"
#include "data/uDatamodule.h"

void TfrmMain::grdPlayerTitleClick(TColumnGx* Column) {
    TField* field = Column->Field();
    if (!field) return;
    dmMain->PlayerSort = PlayerSortAfterClick(dmMain->PlayerSort, Column->FieldName());
    field->DataSet()->SetSort(dmMain->PlayerSort);
}

void LabelAllianceAndPlayerFields(TMyIniFile& Ini) {
    ApplyFieldLabels(Ini, dmMain->tblAlliance,
                     {{"ID", "VBID", "ID"},
                      {"Name", "VBNameAlliance", "Name"},
                      {"AverageScore", "VBAverageScore", "Average Score"},
                      {"Ranking", "VBAllianceRanking", "Ranking"},
                      {"Members", "VBMembers", "Members"}});
    TDataSet* player = dmMain->tblPlayer;
    ApplyFieldLabels(Ini, player,
                     {{"ID", "VBID", "ID"},
                      {"Alliance", "VBNameAlliance"},
                      {"Rank", "VBPlayerRanking"},
                      {"Status", "VBStatus", "Status"}});
    // The player page shows the planet view's words for the same things.
    TDataSet* planet = dmMain->viewPlanet;
    for (const char* f : {"EspionageTechnology", "ComputerTechnology", "WeaponTechnology", "ShieldingTechnology",
                          "ArmourTechnology", "EnergyTechnology", "HyperspaceTechnology", "CombustionEngine",
                          "ImpulseEngine", "HyperspaceEngine", "LaserTechnology", "IonTechnology", "PlasmaTechnology",
                          "GravitonTechnology", "IntergalacticResearchNetwork", "Noob", "Strong", "Banned", "Inactive",
                          "LongInactive", "Vacation"})
        SetFieldLabel(player, f, FieldLabel(planet, f));
    SetFieldLabel(player, "Name", FieldLabel(planet, "tblplayer.Name"));
}

void TfrmMain::ApplyLanguageToAllianceViewPage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{tsViewAlliance, "iAllianceName", "View Alliances"},
                            {grdAlliance, "ihAllianceTable", "", TTextRole::Hint}});
    TitlesFromLabels(grdAlliance);
    const char* navigator[10][2] = {{"iNavigatorFirst", "First record"}, {"iNavigatorPrior", "Prior record"},
                                    {"iNavigatorNext", "Next record"},   {"iNavigatorLast", "Last record"},
                                    {"iNavigatorIns", "Insert record"},  {"iNavigatorDel", "Delete record"},
                                    {"iNavigatorEdit", "Edit record"},   {"iNavigatorPost", "Post edit"},
                                    {"iNavigatorCancel", "Cancel edit"}, {"iNavigatorRefresh", "Refresh data"}};
    dbnavAlliances->Hints()->Clear();
    for (const auto& n : navigator) dbnavAlliances->Hints()->Add(ReadInterfaseKey(Ini, n[0], n[1]));
}

// The navigator's hints are the alliance page's.
void TfrmMain::ApplyLanguageToPlayerViewPage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{tsViewPlayer, "iPlayerName", "View Players"},
                            {grdPlayer, "ihPlayerTable", "", TTextRole::Hint}});
    dbnavPlayers->Hints()->Clear();
    dbnavPlayers->Hints()->AddStrings(dbnavAlliances->Hints());
    TitlesFromLabels(grdPlayer);
}

TESK_PUBLISHED_RUN(TfrmMain, TAllianceViewPageMembers) {
    TESK_FIELDS(tsViewAlliance, dbnavAlliances, grdAlliance);
}

TESK_PUBLISHED_RUN(TfrmMain, TPlayerViewPageMembers) {
    TESK_FIELDS(tsViewPlayer, dbnavPlayers, grdPlayer);
    TESK_HANDLERS(grdPlayerTitleClick);
}
