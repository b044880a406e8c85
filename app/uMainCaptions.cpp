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

// Reads the window's words from an open language file and sets them on the data module's field
// labels, the rating names, each page's controls, the menus or their actions, and the three window
// words kept here. ApplyLanguageToMainForm runs it all in one pass: field labels first, then
// rating names, each page's own wording, the menu entries and last the window words. Each key
// comes through ReadLanguageKey with a default beside it, so a language file lacking a key still
// gives a word. The bar helpers then lay out label rows, left to right or against a right edge, on
// fixed-height bar lines.
AnsiString iRecord;
AnsiString ifrmShowReportPlanet;
AnsiString ifrmShowReportAttak;

namespace {

// Section names in the language file: ViewBase holds field labels, Interfase holds control texts
// and window words, Menu holds menu entries and their hints.
constexpr const char* ViewBase = "ViewBase";
constexpr const char* Interfase = "Interfase";
constexpr const char* MenuSection = "Menu";

// Gives one text to several fields of a data set; a name the data set does not have is skipped
// without error.
void Label(TDataSet* DataSet, std::initializer_list<const char*> Fields, const AnsiString& Text) {
    for (const char* name : Fields)
        if (TField* f = DataSet->FindField(name)) f->SetDisplayLabel(Text);
}

}  // namespace

// ---------------------------------------------------------------- bars
void ChainControls(std::initializer_list<TControl*> Controls) {
    // Each control after the first is moved to the previous one's right edge plus a gap, and the
    // first keeps its Left. The gap is LabelGap when the control on the left is a label and
    // ControlGap otherwise. Example: a label at Left 10 and Width 40 puts the next control at 50 +
    // LabelGap.
    TControl* previous = nullptr;
    for (TControl* c : Controls) {
        if (previous) {
            int gap = dynamic_cast<TLabel*>(previous) ? LabelGap : ControlGap;
            c->SetLeft(previous->Left() + previous->Width() + gap);
        }
        previous = c;
    }
}

// Walks the list from last to first, so the last control's right edge lands on Right. Before each
// earlier control, the gap is taken by that control's own kind, which is again the kind of the
// control on the left, as in ChainControls. Example: with Right 300, a last control 50 wide starts
// at 250; a label 30 wide before it starts at 250 - LabelGap - 30.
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
    // Each row's text is read from ViewBase with the row's default. When AlsoField is set, that
    // second field gets the same text; a null AlsoField is skipped.
    for (const TFieldLabel& row : Rows) {
        const AnsiString text = ReadLanguageKey(Ini, ViewBase, row.Key, row.Default);
        SetFieldLabel(DataSet, row.Field, text);
        if (row.AlsoField) SetFieldLabel(DataSet, row.AlsoField, text);
    }
}

// A field the data set lacks is skipped, so a label row may name fields that only some views have.
void SetFieldLabel(TDataSet* DataSet, const char* Field, const AnsiString& Text) {
    if (TField* f = DataSet->FindField(Field)) f->SetDisplayLabel(Text);
}

// Gives an empty string when the data set has no such field.
AnsiString FieldLabel(TDataSet* DataSet, const char* Field) {
    TField* f = DataSet->FindField(Field);
    return f ? f->DisplayLabel() : AnsiString();
}

// A column bound to no field keeps its title, and every other title becomes its field's display
// label. Grid titles therefore follow only the labels that were set before this runs.
void TitlesFromLabels(TDBGridGx* Grid) {
    TDBGridColumnsGx* columns = Grid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (TField* f = columns->Items(i)->Field()) columns->Items(i)->Title()->SetCaption(f->DisplayLabel());
}

AnsiString ReadInterfaseKey(TMyIniFile& Ini, const char* Key, const char* Default) {
    return ReadLanguageKey(Ini, Interfase, Key, Default);
}

// A row with an Action words the action, whatever its Role. Without one, the Hint role sets the
// control's hint and any other role sets its caption.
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
    // The default is an empty string when none is given. vb and in only fix the section.
    auto read = [&](const char* Section, const char* Key, const char* Default = "") {
        return ReadLanguageKey(Ini, Section, Key, Default);
    };
    auto vb = [&](const char* Key, const char* Default = "") { return read(ViewBase, Key, Default); };
    auto in = [&](const char* Key, const char* Default = "") { return read(Interfase, Key, Default); };

    // 1. Field labels.
    LabelPlanetViewFields(Ini);


    LabelCombatViewFields(Ini);
    LabelAllianceAndPlayerFields(Ini);

    // 2. Rating names.
    const char* ratingKeys[8][2] = {{"RCNormal", "Normal"},       {"RCRaidable", "Raidable"}, {"RCFriendly", "Friendly"},
                                    {"RCInactive", "Inactive"},   {"RCDangerous", "Dangerous"}, {"RCnOOb", "nOOb"},
                                    {"RCCrashable", "Crashable"}, {"RCBlocked", "Blocked"}};
    // Index i of RatingCaptions gets the text of the i-th key pair, so the table's order decides
    // which rating index carries which name.
    for (int i = 0; i < 8; ++i) dmMain->RatingCaptions[i] = read("RatingCaptions", ratingKeys[i][0], ratingKeys[i][1]);

    // 3. Planet view page.
    ApplyLanguageToPlanetViewPage(Ini);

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
        // For an entry bound to an action, the caption and hint go on the action itself, so every
        // control linked to that action shows the same words. An entry with no action is worded
        // directly.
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
    // Holds one rating submenu with its five entries. Items and Keys pair by position and follow
    // the order of rateDefaults.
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
    // The same five defaults serve the planet, player and alliance submenus, in the order of each
    // Items array.
    const char* rateDefaults[5] = {"Raidable", "Normal", "Friendly", "Dangerous", "Crashable"};
    for (const TRateEntries& r : rates) {
        entry(r.Menu, r.Key, r.Default, r.HintKey);
        for (int i = 0; i < 5; ++i) {
            // The hint key is "mh" followed by the entry key without its first character; for
            // example, "mRPlanetRaid" becomes "mhRPlanetRaid".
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
    // The key names here differ from the member names: mnuWatchClipboard reads "mClipboard" and
    // mnuPlaySounds reads "mAlert".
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
    // mnuHints reads its caption and hint from the keys "mHits" and "mhHits", as they stand.
    entry(mnuHints, "mHits", "Hints", "mhHits", "Toggle hints on / off");
    entry(mViewWishlist, "mViewWishlist", "View wishlist...", "mhViewWishlist");
    entry(mAddWish, "mAddWish", "Add a wish...", "mhAddWish");
    entry(mViewKnownBugs, "mViewKnownBugs", "View known bugs...", "mhViewKnownBugs");
    entry(mReportBug, "mReportBug", "Report a bug...", "mhReportBug");
    entry(mAbout, "mAbout", "About...", "mhAbout", "Everything about Tesk...");

    // The three window words.
    ifrmShowReportPlanet = in("ifrmShowReportPlanet", "Planet");
    ifrmShowReportAttak = in("ifrmShowReportAttak", "Attack against");
    // The record-count word of the status bar is read last, after every page and menu has been
    // worded.
    iRecord = in("iRecord", "Records:");
}

// ---------------------------------------------------------------- bars

