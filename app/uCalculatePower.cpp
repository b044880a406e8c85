// The power page ("Calculate Power" tab): the assault power of a fleet and the
// defence power of a planet's defences, each worked out as its boxes change.
#include "app/uCalculatePower.h"

#include "app/uMainPages.h"
#include "app/uPower.h"

namespace {

// What the total's box shows for a box that is no whole number ("12k"):
// a figure then would count only part of what was typed.
const char* const kNotANumber = "Not a number";

// Digits with an optional sign: a count, if perhaps too large for 64 bits.
bool IsWholeNumber(const AnsiString& Text) {
    const size_t digits = !Text.empty() && (Text[0] == '-' || Text[0] == '+') ? 1 : 0;
    return Text.size() > digits && Text.find_first_not_of("0123456789", digits) == AnsiString::npos;
}

// Every box as an integer, or what the total shows instead.
template <size_t N>
const char* ReadBoxes(TEdit* const (&Boxes)[N], int64_t (&Values)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!TryStrToInt64(Boxes[i]->Text(), Values[i]))
            return IsWholeNumber(Boxes[i]->Text()) ? "Overflow" : kNotANumber;
    return nullptr;
}

// The total of the boxes into Total: "Overflow" past 64 bits, as the combat
// sums say it.
template <size_t N, typename Calculate>
void ShowTotal(TEdit* const (&Boxes)[N], TEdit* Total, Calculate Calc) {
    int64_t n[N];
    if (const char* refused = ReadBoxes(Boxes, n)) {
        Total->SetText(refused);
        return;
    }
    try {
        Total->SetText(IntToStr(Calc(n)));
    } catch (const EConvertError&) {
        Total->SetText("Overflow");
    }
}

}  // namespace

// Bombers and destroyers sit where the stored assault power has them, so one
// fleet gives one figure on this page, in the planet view and in its limits.
void TCalculatePowerPage::edtoLFChange(TObject*) {
    TEdit* const boxes[] = {edtoLF, edtoHF, edtoCR, edtoBS, edtoDest, edtoBmbr, edtoDS};
    ShowTotal(boxes, edtoAssault, [](const auto& n) {
        return CalcAssaultPower(0, 0, n[0], n[1], n[2], n[3], n[4], n[5], 0, n[6], 0, 0, 0);
    });
}

void TCalculatePowerPage::edtoMLChange(TObject*) {
    TEdit* const boxes[] = {edtoML, edtoSL, edtoHL, edtoGC, edtoIC, edtoPC, edtoSSD, edtoLSD};
    ShowTotal(boxes, edtoDefence, [](const auto& n) {
        return CalcDefencePower(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    });
}

// The planet view's words, and the two domes of its own.
void TCalculatePowerPage::ApplyLanguage(TMyIniFile& Ini) {
    const TfrmMain& W = Form();
    ApplyControlTexts(Ini, {{W.tsCalculatePower, "iPowerName", "Calculate Power"},
                            {lbloSSD, "iSmallShieldDome", "SSD"},
                            {lbloLSD, "iLargeShieldDome", "LSD"}});
    grpFleetPower->SetCaption(W.lblAP->Caption());
    grpDefencePower->SetCaption(W.lblDP->Caption());
    const std::pair<TLabel*, TLabel*> twins[] = {
        {lbloLF, W.lblLF},     {lbloHF, W.lblHF}, {lbloCR, W.lblCR}, {lbloBS, W.lblBS}, {lbloBmbr, W.lblBmbr},
        {lbloDest, W.lblDest}, {lbloDS, W.lblDS}, {lbloML, W.lblML}, {lbloSL, W.lblSL}, {lbloHL, W.lblHL},
        {lbloGC, W.lblGC},     {lbloIC, W.lblIC}, {lbloPC, W.lblPC}};
    for (const auto& [power, planetLabel] : twins) power->SetCaption(planetLabel->Caption());
}

TESK_PUBLISHED_RUN(TfrmMain, TCalculatePowerMembers) {
    TESK_FIELDS(grpFleetPower, lbloLF, lbloHF, lbloCR, lbloBS, lbloBmbr, lbloDest, lbloDS, edtoLF,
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

// After the alliance view's order.
std::vector<TSettingsKeys> TCalculatePowerPage::SettingsKeys() {
    TfrmMain& W = Form();
    return {{70,
             [this, &W](TMyIniFile& Ini) {
                 ReadEditKeys(W, Ini, "Power", PowerKeys);
                 // The boxes of a page not yet shown report no change: figure them here.
                 edtoLFChange(nullptr);
                 edtoMLChange(nullptr);
             },
             [&W](TIniFile& Ini) { WriteEditKeys(W, Ini, "Power", PowerKeys); }}};
}

TPageDescription TCalculatePowerPage::Description() { return {.Sheet = Form().tsCalculatePower, .Focus = edtoLF}; }
