// The main window's texts from the language file: field labels (hence the
// grid titles), rating names, page captions, menus and actions, and the
// re-layout of the label bars whose widths follow the words.
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "app/uLanguage.h"
#include "app/uMain.h"
#include "app/uMainPages.h"
#include "data/uDatamodule.h"
#include "data/uIniFiles.h"

AnsiString iRecord;
AnsiString ifrmShowReportPlanet;
AnsiString ifrmShowReportAttak;

namespace {

constexpr const char* ViewBase = "ViewBase";
constexpr const char* Interfase = "Interfase";
constexpr const char* MenuSection = "Menu";

constexpr int MinimumFilterWidth = 120;

void Label(TDataSet* DataSet, std::initializer_list<const char*> Fields, const AnsiString& Text) {
    for (const char* name : Fields)
        if (TField* f = DataSet->FindField(name)) f->SetDisplayLabel(Text);
}

}  // namespace

// ---------------------------------------------------------------- bars
void ChainControls(std::initializer_list<TControl*> Controls) {
    TControl* previous = nullptr;
    for (TControl* c : Controls) {
        if (previous) {
            int gap = dynamic_cast<TLabel*>(previous) ? LabelGap : ControlGap;
            c->SetLeft(previous->Left() + previous->Width() + gap);
        }
        previous = c;
    }
}

void ChainControlsToRight(std::initializer_list<TControl*> Controls, int Right) {
    int left = Right;
    for (auto c = std::rbegin(Controls); c != std::rend(Controls); ++c) {
        if (c != std::rbegin(Controls)) left -= dynamic_cast<TLabel*>(*c) ? LabelGap : ControlGap;
        left -= (*c)->Width();
        (*c)->SetLeft(left);
    }
}

void PlaceOnBarLine(TControl* Control, int Left, int Line) {
    const int top = Line * BarLineHeight + (dynamic_cast<TLabel*>(Control) ? 9 : 5);
    Control->SetBounds(Left, top, Control->Width(), Control->Height());
}

// ---------------------------------------------------------------- rows
void ApplyFieldLabels(TMyIniFile& Ini, TDataSet* DataSet, std::initializer_list<TFieldLabel> Rows) {
    for (const TFieldLabel& row : Rows) {
        const AnsiString text = ReadLanguageKey(Ini, ViewBase, row.Key, row.Default);
        SetFieldLabel(DataSet, row.Field, text);
        if (row.AlsoField) SetFieldLabel(DataSet, row.AlsoField, text);
    }
}

void SetFieldLabel(TDataSet* DataSet, const char* Field, const AnsiString& Text) {
    if (TField* f = DataSet->FindField(Field)) f->SetDisplayLabel(Text);
}

AnsiString FieldLabel(TDataSet* DataSet, const char* Field) {
    TField* f = DataSet->FindField(Field);
    return f ? f->DisplayLabel() : AnsiString();
}

void TitlesFromLabels(TDBGridGx* Grid) {
    TDBGridColumnsGx* columns = Grid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (TField* f = columns->Items(i)->Field()) columns->Items(i)->Title()->SetCaption(f->DisplayLabel());
}

AnsiString ReadInterfaseKey(TMyIniFile& Ini, const char* Key, const char* Default) {
    return ReadLanguageKey(Ini, Interfase, Key, Default);
}

void ApplyControlTexts(TMyIniFile& Ini, std::initializer_list<TControlText> Rows) {
    for (const TControlText& row : Rows) {
        const AnsiString text = ReadLanguageKey(Ini, Interfase, row.Key, row.Default);
        if (row.Action)
            row.Action->SetCaption(text);
        else if (row.Role == TTextRole::Hint)
            row.Control->SetHint(text);
        else
            row.Control->SetCaption(text);
    }
}

void TfrmMain::ApplyLanguageToMainForm(TMyIniFile& Ini) {
    auto read = [&](const char* Section, const char* Key, const char* Default = "") {
        return ReadLanguageKey(Ini, Section, Key, Default);
    };
    auto vb = [&](const char* Key, const char* Default = "") { return read(ViewBase, Key, Default); };
    auto in = [&](const char* Key, const char* Default = "") { return read(Interfase, Key, Default); };

    // 1. Field labels.
    TDataSet* planet = dmMain->viewPlanet;
    Label(planet, {"tblplanet.ID"}, vb("VBID", "ID"));
    Label(planet, {"GalaxyID"}, vb("VBGalaxy", "G"));
    Label(planet, {"SolarsystemID"}, vb("VBSolarSystem", "S"));
    Label(planet, {"PlanetID"}, vb("VBPlanet", "P"));
    Label(planet, {"IsMoon"}, vb("VBMoon", "M"));
    Label(planet, {"RatingExpanded", "Rating"}, vb("VBRating", "Rating"));
    Label(planet, {"tblalliance.Name"}, vb("VBAlliance", "Alliance"));
    Label(planet, {"AverageScore"}, vb("VBAverageAllianceScore", "AS"));
    Label(planet, {"tblplayer.Name"}, vb("VBPlayer", "Player"));
    Label(planet, {"NumberOfAttacks"}, vb("VBNumberOfAttacks", "NoA"));
    Label(planet, {"LastScanned"}, vb("VBLastScanned", "Scanned"));
    Label(planet, {"TotalResources"}, vb("VBTotal", "Total"));
    Label(planet, {"AssaultPower"}, vb("VBAssaultPower", "Assault"));
    Label(planet, {"DefencePower"}, vb("VBDefencePower", "Defence"));
    Label(planet, {"Metal"}, vb("VBMetal", "Metal"));
    Label(planet, {"Crystal"}, vb("VBCrystal", "Crystal"));
    Label(planet, {"Deuterium"}, vb("VBDeuterium", "Deut"));
    Label(planet, {"Energy"}, vb("VBEnergy", "Energy"));
    Label(planet, {"MetalMine"}, vb("VBMetalMine", "MM"));
    Label(planet, {"CrystalMine"}, vb("VBCrystalMine", "CM"));
    Label(planet, {"DeuteriumSynthesizer"}, vb("VBDeuteriumSynthesizer", "DS"));
    Label(planet, {"LightFighter"}, vb("VBLightFighter", "LF"));
    Label(planet, {"HeavyFighter"}, vb("VBHeavyFighter", "HF"));
    Label(planet, {"Cruiser"}, vb("VBCruiser", "CR"));
    Label(planet, {"BattleShip"}, vb("VBBattleship", "BS"));
    Label(planet, {"Bomber"}, vb("VBBomber", "Bmbr"));
    Label(planet, {"Destroyer"}, vb("VBDestroyer", "Dest"));
    Label(planet, {"DeathStar"}, vb("VBDeathStar", "DS"));
    Label(planet, {"MissileLauncher"}, vb("VBMissile", "ML"));
    Label(planet, {"SmallLaser"}, vb("VBSmallLaser", "SL"));
    Label(planet, {"HeavyLaser"}, vb("VBHeavyLaser", "HL"));
    Label(planet, {"GaussCannon"}, vb("VBGaussCannon", "GC"));
    Label(planet, {"IonCannon"}, vb("VBIonCannon", "IC"));
    Label(planet, {"PlasmaCannon"}, vb("VBPlasmaCannon", "PC"));
    Label(planet, {"SmallShieldDome"}, vb("VBSmallShieldDome", "SSD"));
    Label(planet, {"LargeShieldDome"}, vb("VBLargeShieldDome", "LSD"));
    Label(planet, {"Anti-ballisticMissile"}, vb("VBAntiBallisticMissile", "ABM"));
    Label(planet, {"InterplanetaryMissile"}, vb("VBInterplanetaryMissile", "IPM"));
    Label(planet, {"LastAttacked"}, vb("VBLastAttacked", "Last attacked"));
    Label(planet, {"PlanetName"}, vb("VBPlanetName", "Planet"));
    Label(planet, {"EspionageTechnology"}, vb("VBEspionageTech", "Esp tech"));
    Label(planet, {"ComputerTechnology"}, vb("VBComputerTech", "Comp tech"));
    Label(planet, {"ArmourTechnology"}, vb("VBArmourTech", "Arm tech"));
    Label(planet, {"ShieldingTechnology"}, vb("VBShieldTech", "Shield tech"));
    Label(planet, {"WeaponTechnology"}, vb("VBWeaponTech", "Weap tech"));
    Label(planet, {"LaserTechnology"}, vb("VBLaserTech", "Las tech"));
    Label(planet, {"HyperspaceTechnology"}, vb("VBHyperspaceTech", "Hyper tech"));
    Label(planet, {"CombustionEngine"}, vb("VBCombustionEngine", "Combust"));
    Label(planet, {"HyperspaceEngine"}, vb("VBHyperEngine", "Hyper eng"));
    Label(planet, {"ImpulseEngine"}, vb("VBImpulseEngine", "Impulse eng"));
    Label(planet, {"IonTechnology"}, vb("VBIonTech", "Ion tech"));
    Label(planet, {"EnergyTechnology"}, vb("VBEnergyTech", "Energy tech"));
    Label(planet, {"PlasmaTechnology"}, vb("VBPlasmaTech", "Plasma tech"));
    Label(planet, {"GravitonTechnology"}, vb("VBGravitonTech", "Grav tech"));
    Label(planet, {"IntergalacticResearchNetwork"}, vb("VBIntergalacticResearchNetwork", "IRN"));
    Label(planet, {"SensorPhalanx"}, vb("VBSensorPhalanx", "SP"));
    Label(planet, {"SolarSystemScan"}, vb("VBSolarSystemScan", "Scanned"));
    Label(planet, {"MetalDebris"}, vb("VBMetalDebris", "Metal debris"));
    Label(planet, {"CrystalDebris"}, vb("VBCrystalDebris", "Crystal debris"));
    Label(planet, {"Vacation"}, vb("VBVacationIndicator", "v"));
    Label(planet, {"Strong"}, vb("VBStrongIndicator", "s"));
    Label(planet, {"Noob"}, vb("VBNoobIndicator", "n"));
    Label(planet, {"Banned"}, vb("VBBannedIndicator", "b"));
    Label(planet, {"Inactive"}, vb("VBInactiveIndicator", "i"));
    Label(planet, {"LongInactive"}, vb("VBLongInactiveIndicator", "I"));
    Label(planet, {"Status"}, vb("VBStatus", "Status"));


    LabelCombatViewFields(Ini);
    LabelAllianceAndPlayerFields(Ini);

    // 2. Rating names.
    const char* ratingKeys[8][2] = {{"RCNormal", "Normal"},       {"RCRaidable", "Raidable"}, {"RCFriendly", "Friendly"},
                                    {"RCInactive", "Inactive"},   {"RCDangerous", "Dangerous"}, {"RCnOOb", "nOOb"},
                                    {"RCCrashable", "Crashable"}, {"RCBlocked", "Blocked"}};
    for (int i = 0; i < 8; ++i) dmMain->RatingCaptions[i] = read("RatingCaptions", ratingKeys[i][0], ratingKeys[i][1]);

    // 3. Planet view page.
    tsViewSpyReports->SetCaption(in("iSpyName", "View Spy Reports"));
    grdPlanet->SetHint(in("ihSpyTable", "Rightmouse click to choose an action"));
    lblResources->SetCaption(in("iResources", "Resources"));
    lblTotal->SetCaption(in("iSpyTotal", "Total"));
    lblAP->SetCaption(in("iSpyAssaultPower", "Assault"));
    lblDP->SetCaption(in("iSpyDefencePower", "Defence"));
    lblMetal->SetCaption(in("iSpyMetal", "Metal"));
    lblCrystal->SetCaption(in("iSpyCrystal", "Crystal"));
    lblDeuterium->SetCaption(in("iSpyDeuterium", "Deuterium"));
    lblEnergy->SetCaption(in("iSpyEnergy", "Energy"));
    lblLF->SetCaption(in("iLightFighter", "LF"));
    lblHF->SetCaption(in("iHeavyFighter", "HF"));
    lblCR->SetCaption(in("iCruiser", "CR"));
    lblBS->SetCaption(in("iBattleship", "BS"));
    lblBmbr->SetCaption(in("iBomber", "Bmbr"));
    lblDest->SetCaption(in("iDestroyer", "Dest"));
    lblDS->SetCaption(in("iDeathStar", "DS"));
    lblML->SetCaption(in("iMissile", "ML"));
    lblSL->SetCaption(in("iSmallLaser", "SL"));
    lblHL->SetCaption(in("iHeavyLaser", "HL"));
    lblGC->SetCaption(in("iGaussCannon", "GC"));
    lblIC->SetCaption(in("iIonCannon", "IC"));
    lblPC->SetCaption(in("iPlasmaCannon", "PC"));
    Label38->SetCaption(in("iFilter", "Filter"));
    Label2->SetCaption(in("iPredefined", "Predefined"));
    Label37->SetCaption(in("iTime", "Time"));
    lblSorted->SetCaption(in("iSorted", "Sorted by "));
    TitlesFromLabels(grdPlanet);
    ChainControls({lblResources, lblTotal, edtTotalRes, lblMetal, edtMetal, lblCrystal, edtCrystal, lblDeuterium, edtDeut,
           lblEnergy, edtEnergy});
    LayOutPlanetFilterBar();

    // 4. Paste pages and the combat view.
    ApplyLanguageToSolarSystemPage(Ini);
    ApplyLanguageToSpyPastePage(Ini);
    ApplyLanguageToCombatViewPage(Ini);

    // 5. Combat paste page and the alliance view.
    ApplyLanguageToCombatPastePage(Ini);
    ApplyLanguageToAllianceViewPage(Ini);

    // 6. Alliance paste page and the player view.
    ApplyLanguageToAlliancePastePage(Ini);
    ApplyLanguageToPlayerViewPage(Ini);

    // 7. Power page.
    ApplyLanguageToPowerPage(Ini);

    // 8. Menus; an entry bound to an action words the action.
    auto entry = [&](TMenuItem* Item, const char* Key, const char* Default, const char* HintKey,
                     const char* HintDefault = "") {
        AnsiString caption = read(MenuSection, Key, Default);
        AnsiString hint = read(MenuSection, HintKey, HintDefault);
        if (auto* action = dynamic_cast<TCustomAction*>(Item->Action())) {
            action->SetCaption(caption);
            action->SetHint(hint);
        } else {
            Item->SetCaption(caption);
            Item->SetHint(hint);
        }
    };
    entry(m1, "m1", "Menu", "m1h");
    entry(m2, "m2", "Report", "m2h");
    entry(m3, "m3", "Planets", "m3h");
    entry(aSelectDB, "aSelectDB", "Select DataBase...", "ahSelectUser");
    entry(m4, "m4", "Combat", "m4h");
    entry(m5, "m5", "Options", "m5h");
    entry(m6, "m6", "Help", "m6h");
    entry(aImportData, "aImportData", "Import data from...", "ahImportData", "Import data from an access database");
    entry(aExportData, "aExportData", "Export data to...", "ahExportData", "Export data to an access database");
    entry(aExit, "aExit", "Exit", "ahExit");
    entry(aProcessSS, "aProcessSS", "Process solar system", "ahProcessSS", "Process and store a solar system");
    entry(aProcessSpyReport, "aProcessSpyReport", "Process spy report", "ahProcessSpyReport",
          "Process and store one or more spy reports");
    entry(aProcessCombatReport, "aProcessCombatReport", "Process combat report", "ahProcessCombatReport",
          "Process and store the combat report");
    entry(aProcessAlliances, "aProcessAlliances", "Process alliance", "ahProcessAlliances");
    entry(mFind, "mFind", "Find...", "mhFind", "Find alliance, player or planet");
    entry(mDeletePlanet, "mDeletePlanet", "Delete planet(s)", "mhDeletePlanet", "Delete selected planet(s)");
    entry(mEditFilters, "mEditFilters", "Edit filters...", "mhEditFilters");
    entry(mClearFilter, "mClearFilter", "Clear filter", "mhClearFilter");
    struct TRateEntries {
        TMenuItem* Menu;
        const char* Key;
        const char* Default;
        const char* HintKey;
        TMenuItem* Items[5];
        const char* Keys[5];
    };
    const TRateEntries rates[] = {
        {mRatePlanet, "mRatePlanet", "Rate planet(s)", "mhRatePlanet",
         {mRPlanetRaid, mRPlanetNormal, mRPlanetFriend, mRPlanetDanger, mRPanetCrash},
         {"mRPlanetRaid", "mRPlanetNormal", "mRPlanetFriend", "mRPlanetDanger", "mRPanetCrash"}},
        {mRatePlayer, "mRatePlayer", "Rate player", "mhRatePlayer",
         {mRPlayerRaid, mRPlayerNormal, mRPlayerFriend, mRPlayerDanger, mRPlayerCrash},
         {"mRPlayerRaid", "mRPlayerNormal", "mRPlayerFriend", "mRPlayerDanger", "mRPlayerCrash"}},
        {mRateAlliance, "mRateAlliance", "Rate alliance", "mhRateAlliance",
         {mRAllianceRaid, mRAllianceNormal, mRAllianceFriend, mRAllianceDanger, mRAllianceCrash},
         {"mRAllianceRaid", "mRAllianceNormal", "mRAllianceFriend", "mRAllianceDanger", "mRAllianceCrash"}}};
    const char* rateDefaults[5] = {"Raidable", "Normal", "Friendly", "Dangerous", "Crashable"};
    for (const TRateEntries& r : rates) {
        entry(r.Menu, r.Key, r.Default, r.HintKey);
        for (int i = 0; i < 5; ++i) {
            AnsiString hintKey = AnsiString("mh") + (r.Keys[i] + 1);
            entry(r.Items[i], r.Keys[i], rateDefaults[i], hintKey.c_str());
        }
    }
    entry(mFilterByAlliance, "mFilterByAlliance", "Filter by alliance", "mhFilterByAlliance",
          "Hold [shift] to add it to the current filter");
    entry(mFilterByPlayer, "mFilterByPlayer", "Filter by player", "mhFilterByPlayer",
          "Hold [shift] to add it to the current filter");
    entry(mGeneratedEspReport, "mGeneratedEspReport", "Show generated espionage report", "mhGeneratedEspReport",
          "Show generated espionage report of selected planet");
    entry(mOriginalEspReport, "mOriginalEspReport", "Show original espionage report", "mhOriginalEspReport",
          "Show original espionage report of selected planet");
    entry(mCopyReportPlainText, "mCopyReportPlainText", "Copy report(s) plaintext to clipboard",
          "mhCopyReportPlainText", "Copy generated plaintext espionage reports of selected planet(s) to clipboard");
    entry(mCopyReportEnhanced, "mCopyReportEnhanced", "Copy report(s) enhanced to clipboard", "mhCopyReportEnhanced",
          "Copy generated enhanced espionage reports of selected planet(s) to clipboard");
    entry(mRefreshPlanetGrid, "mRefreshPlanetGrid", "&Refresh", "mhRefreshPlanetGrid",
          "Apply thresholds and refresh grid");
    entry(mDeleteCombat, "mDeleteCombat", "Delete", "mhDeleteCombat");
    entry(mnuWatchClipboard, "mClipboard", "Watch clipboard", "mhClipboard");
    entry(mnuPlaySounds, "mAlert", "Audio alerts on processing", "mhAlert");
    entry(mSelectLanguage, "mSelectLanguage", "&Select language...", "mhSelectLanguage");
    entry(mDateformat, "mDateformat", "Dateformat", "mhDateformat");
    entry(mnuddmmyyyy, "mDateFormat1", "dd-mm-yyyy", "mhDateFormat1");
    entry(mnummddyyyy, "mDateFormat2", "mm-dd-yyyy", "mhDateFormat2");
    entry(mClearDB, "mClearDB", "&Clear database", "mhClearDB", "Clear the contents of all tables");
    entry(mReprocessPlanets, "mReprocessPlanets", "Reprocess data", "mhReprocessPlanets",
          "Reprocess data to fill AssaultPower, DefencePower and TotalResources");
    entry(mClearLog, "mClearLog", "C&lear log", "mhClearLog");
    entry(mHelp, "mHelp", "Help", "mhHelp", "Visit Tesk forum");
    entry(mnuHints, "mHits", "Hints", "mhHits", "Toggle hints on / off");
    entry(mViewWishlist, "mViewWishlist", "View wishlist...", "mhViewWishlist");
    entry(mAddWish, "mAddWish", "Add a wish...", "mhAddWish");
    entry(mViewKnownBugs, "mViewKnownBugs", "View known bugs...", "mhViewKnownBugs");
    entry(mReportBug, "mReportBug", "Report a bug...", "mhReportBug");
    entry(mAbout, "mAbout", "About...", "mhAbout", "Everything about Tesk...");

    // The three window words.
    ifrmShowReportPlanet = in("ifrmShowReportPlanet", "Planet");
    ifrmShowReportAttak = in("ifrmShowReportAttak", "Attack against");
    iRecord = in("iRecord", "Records:");
}

// ---------------------------------------------------------------- bars
// The planet filter bar: the filter box takes what its line leaves, the
// predefined filters and the age list keep to the right end, and the sort
// order has a line of its own as wide as the bar, so that a long order reads
// whole. The bar of a page not shown yet has no width: its line is chained
// from the left until the page is shown and the bar resized.
void TfrmMain::LayOutPlanetFilterBar() {
    // The age list is as wide as its longest choice, so the chosen one shows whole.
    int ageWidth = cmbAge->Width();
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
    ChainControlsToRight({Label2, cmbPlanetFilter, Label37, cmbAge}, width - BarMargin);
    const int room = Label2->Left() - ControlGap - edtPlanetFilter->Left();
    edtPlanetFilter->SetWidth(std::max(room, MinimumFilterWidth));
    if (room < MinimumFilterWidth) ChainControls({edtPlanetFilter, Label2, cmbPlanetFilter, Label37, cmbAge});
    // Longer still, the text ends in "..." and its hint holds the whole order.
    lblSort->SetWidth(std::max(0, width - lblSort->Left() - BarMargin));
}

