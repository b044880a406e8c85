// The alliance view page ("View Alliances" tab): the alliance table as the
// user edits it through its navigator.
#include "app/uViewAlliances.h"

#include "app/uMainPages.h"
#include "data/uDatamodule.h"

namespace {

// The settings section and key that keep this page's order, the order used when none is stored
// (highest average score first), and the string in the data module that holds the order in force.
TStoredOrder AllianceViewOrder() {
    return {"ViewAlliances", "AllianceSort", "AverageScore DESC", &dmMain->AllianceSort};
}

}  // namespace

// After the combat view's order.
std::vector<TSettingsKeys> TViewAlliancesPage::SettingsKeys() {
    return {OrderKeys(60, AllianceViewOrder())};
}

// Each entry gives a field of tblAlliance, the language key of its label, and the label used when
// the language file lacks that key.
void TViewAlliancesPage::LabelFields(TMyIniFile& Ini) {
    ApplyFieldLabels(Ini, dmMain->tblAlliance,
                     {{"ID", "VBID", "ID"},
                      {"Name", "VBNameAlliance", "Name"},
                      {"AverageScore", "VBAverageScore", "Average Score"},
                      {"Ranking", "VBAllianceRanking", "Ranking"},
                      {"Members", "VBMembers", "Members"}});
}

void TViewAlliancesPage::ApplyLanguage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{Form().tsViewAlliance, "iAllianceName", "View Alliances"},
                            {grdAlliance, "ihAllianceTable", "", TTextRole::Hint}});
    TitlesFromLabels(grdAlliance);
    // The hints in the navigator's button order, from First to Refresh. The player page copies
    // this list for its own navigator, so these words serve both.
    const char* navigator[10][2] = {{"iNavigatorFirst", "First record"}, {"iNavigatorPrior", "Prior record"},
                                    {"iNavigatorNext", "Next record"},   {"iNavigatorLast", "Last record"},
                                    {"iNavigatorIns", "Insert record"},  {"iNavigatorDel", "Delete record"},
                                    {"iNavigatorEdit", "Edit record"},   {"iNavigatorPost", "Post edit"},
                                    {"iNavigatorCancel", "Cancel edit"}, {"iNavigatorRefresh", "Refresh data"}};
    // Cleared first, so that a second language change replaces the hints instead of adding a
    // second set after the first.
    dbnavAlliances->Hints()->Clear();
    for (const auto& n : navigator) dbnavAlliances->Hints()->Add(ReadInterfaseKey(Ini, n[0], n[1]));
}

TESK_PUBLISHED_RUN(TfrmMain, TViewAlliancesMembers) {
    TESK_FIELDS(dbnavAlliances, grdAlliance);
}

// The page has a navigator for editing, but no row actions and no open step of its own.
TPageDescription TViewAlliancesPage::Description() {
    return {.Sheet = Form().tsViewAlliance,
            .Focus = grdAlliance,
            .Grid = grdAlliance,
            .Navigator = dbnavAlliances,
            .Source = dmMain->dsAlliance,
            .Layout = "Alliance.grd",
            .Order = AllianceViewOrder()};
}
