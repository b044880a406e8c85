// The power page ("Calculate Power" tab): the assault power of a fleet and the
// defence power of a planet's defences, each worked out as its boxes change.
#include "app/uMainPages.h"
#include "app/uPower.h"

namespace {

// Every box as an integer, or false when any is not one.
template <size_t N>
bool ReadBoxes(TEdit* const (&Boxes)[N], int64_t (&Values)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!TryStrToInt64(Boxes[i]->Text(), Values[i])) return false;
    return true;
}

}  // namespace

// Bombers and destroyers sit where the stored assault power has them, so one
// fleet gives one figure on this page, in the planet view and in its limits.
void TfrmMain::edtoLFChange(TObject*) {
    TEdit* const boxes[] = {edtoLF, edtoHF, edtoCR, edtoBS, edtoDest, edtoBmbr, edtoDS};
    int64_t n[std::size(boxes)];
    if (!ReadBoxes(boxes, n)) return;
    try {
        edtoAssault->SetText(IntToStr(CalcAssaultPower(0, 0, n[0], n[1], n[2], n[3], n[4], n[5], 0, n[6], 0, 0, 0)));
    } catch (const EConvertError&) {
        // A figure beyond 64 bits is left as it was, like boxes that are no number.
    }
}

void TfrmMain::edtoMLChange(TObject*) {
    TEdit* const boxes[] = {edtoML, edtoSL, edtoHL, edtoGC, edtoIC, edtoPC, edtoSSD, edtoLSD};
    int64_t n[std::size(boxes)];
    if (!ReadBoxes(boxes, n)) return;
    try {
        edtoDefence->SetText(IntToStr(CalcDefencePower(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7])));
    } catch (const EConvertError&) {
        // As above.
    }
}

// The planet view's words, and the two domes of its own.
void TfrmMain::ApplyLanguageToPowerPage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{tsCalculatePower, "iPowerName", "Calculate Power"},
                            {lbloSSD, "iSmallShieldDome", "SSD"},
                            {lbloLSD, "iLargeShieldDome", "LSD"}});
    grpFleetPower->SetCaption(lblAP->Caption());
    grpDefencePower->SetCaption(lblDP->Caption());
    const std::pair<TLabel*, TLabel*> twins[] = {{lbloLF, lblLF}, {lbloHF, lblHF}, {lbloCR, lblCR}, {lbloBS, lblBS},
                                                 {lbloBmbr, lblBmbr}, {lbloDest, lblDest}, {lbloDS, lblDS},
                                                 {lbloML, lblML}, {lbloSL, lblSL}, {lbloHL, lblHL},
                                                 {lbloGC, lblGC}, {lbloIC, lblIC}, {lbloPC, lblPC}};
    for (const auto& [power, planetLabel] : twins) power->SetCaption(planetLabel->Caption());
}

TESK_PUBLISHED_RUN(TfrmMain, TPowerPageMembers) {
    TESK_FIELDS(tsCalculatePower, grpFleetPower, lbloLF, lbloHF, lbloCR, lbloBS, lbloBmbr, lbloDest, lbloDS, edtoLF,
                edtoHF, edtoCR, edtoBS, edtoBmbr, edtoDest, edtoDS, edtoAssault, grpDefencePower, lbloML, lbloSL,
                lbloHL, lbloGC, lbloIC, lbloPC, lbloSSD, lbloLSD, edtoML, edtoSL, edtoHL, edtoGC, edtoIC, edtoPC,
                edtoSSD, edtoLSD, edtoDefence);
    TESK_HANDLERS(edtoLFChange, edtoMLChange);
}

// ---------------------------------------------------------------- settings
namespace {

const TEditSettingKey PowerKeys[] = {
    {"LightFighter", "0", &TfrmMain::edtoLF},     {"HeavyFighter", "0", &TfrmMain::edtoHF},
    {"Cruiser", "0", &TfrmMain::edtoCR},          {"BattleShip", "0", &TfrmMain::edtoBS},
    {"Destroyer", "0", &TfrmMain::edtoDest},      {"Bomber", "0", &TfrmMain::edtoBmbr},
    {"DeathStar", "0", &TfrmMain::edtoDS},        {"MissileLauncher", "0", &TfrmMain::edtoML},
    {"SmallLaser", "0", &TfrmMain::edtoSL},       {"HeavyLaser", "0", &TfrmMain::edtoHL},
    {"GaussCannon", "0", &TfrmMain::edtoGC},      {"IonCannon", "0", &TfrmMain::edtoIC},
    {"PlasmaCannon", "0", &TfrmMain::edtoPC},     {"SmallShieldDome", "0", &TfrmMain::edtoSSD},
    {"LargeShieldDome", "0", &TfrmMain::edtoLSD}};

}  // namespace

void ReadPowerSettings(TfrmMain& W, TMyIniFile& Ini) {
    ReadEditKeys(W, Ini, "Power", PowerKeys);
    // The boxes of a page not yet shown report no change: figure them here.
    W.edtoLFChange(nullptr);
    W.edtoMLChange(nullptr);
}

void WritePowerSettings(TfrmMain& W, TIniFile& Ini) { WriteEditKeys(W, Ini, "Power", PowerKeys); }
