// The active language: loading its file into the game's words, the rating
// names and the window's texts, and choosing another one. Each page words its
// own controls (a row per caption or hint, in the page's source); here are
// the order of the pages, the menus, the rows' reading and the label bars,
// whose lines follow the widths of the words.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>

#include "app/uCaptionFit.h"
#include "app/uLanguage.h"
#include "app/uMainPages.h"
#include "app/uVocabulary.h"
#include "data/uDatamodule.h"
#include "data/uIniFiles.h"

// An empty name opens the language dialog instead of loading anything; that dialog calls back here
// with its choice, so an empty choice opens the dialog again.
void TfrmMain::SetActiveLanguage(const AnsiString& Value) {
    if (Value.empty()) {
        actSelectLanguage->Execute();
        return;
    }
    // Stored before the load, because actLoadLanguageExecute builds the file name from
    // activeLanguage_.
    activeLanguage_ = Value;
    actLoadLanguage->Execute();
    UpdateCaption();
}

// Reads the file into the game's words, the window's texts and the menus, then reports what went
// wrong. A file that is not text, or one that lacks keys, ends the application; letters the file
// could not hold and a failed write are reported but keep it running.
void TfrmMain::actLoadLanguageExecute(TObject*) {
    TMyIniFile ini(LanguageFileName(activeLanguage_));
    ini.SetDetectUtf8(true);
    // A file that is no text is no language file: it gets nothing written
    // into it. Into any other, the keys it lacks go back in one write.
    const bool text = ini.HoldsText();
    ini.SetWriteBack(text);
    // The reads from here to EndWriteBacks form one batch. The checks below run only after it
    // ends, so they see every key that was read and the outcome of the write.
    ini.BeginUpdate();
    ReadGameVocabulary(ini);
    iCoordinates = ini.ReadString("Interfase", "iCoordinates", "");
    ApplyLanguageToMainForm(ini);
    // The status bar's count in the new words.
    if (TDataSet* view = ShownView()) ShowRecordCount(view);

    ini.EndWriteBacks();
    // The return skips the other reports and leaves the clipboard handler unassigned.
    if (!text) {
        MessageDlg(NotALanguageFileMessage(ini), mtError, MsgDlgButtons({mbOK}));
        Application->Terminate();
        return;
    }
    // Told once: the words stay as they read until the file is mended.
    if (AnsiString lost = LostLettersMessage(ini); !lost.empty()) ReportSettingsProblem(lost);
    // A failed write is only reported: the words this load read are kept, and the missing ones
    // show their default texts.
    if (!ini.WriteBackFailure().empty())
        ReportSettingsProblem(ini.WriteBackFailure() + ". The words missing from it take their default texts");
    AnsiString missing = MissingLanguageKeysMessage(ini);
    // There is no return here, so the line below still runs after Terminate has been asked for.
    if (!missing.empty()) {
        MessageDlg(missing, mtError, MsgDlgButtons({mbOK}));
        Application->Terminate();
    }
    // Assigned only after the window's words have been read, on every load that gets past the
    // not-text check.
    OnClipboardChanged = TNotifyEvent(this, &TfrmMain::ClipboardChanged);
}

// Cancelling reloads the language that was active before. When none was active yet, nothing can be
// shown in any words, so the application ends.
void TfrmMain::actSelectLanguageExecute(TObject*) {
    AnsiString previous = activeLanguage_;
    std::unique_ptr<TfrmLanguage, TFormFree> dialog(CreateForm<TfrmLanguage>(this));
    ApplyLanguageToLanguageForm(dialog.get(), activeLanguage_);
    dialog->ListChoices(activeLanguage_);
    if (dialog->ShowModal() == mrOk)
        SetActiveLanguage(dialog->Language);
    else if (!previous.empty())
        SetActiveLanguage(previous);
    else
        Application->Terminate();
}

// Words read by ApplyLanguageToMainForm from the "Interfase" section; they stay empty until the
// first load. iRecord labels the count that ShowRecordCount writes to the status bar.
AnsiString iRecord;
AnsiString ifrmShowReportPlanet;
AnsiString ifrmShowReportAttak;

namespace {

// Section names used exactly as they stand in the language files: every key is looked up under one
// of these names.
constexpr const char* ViewBase = "ViewBase";
constexpr const char* Interfase = "Interfase";
constexpr const char* MenuSection = "Menu";

// A menu entry's caption and hint, read from the "Menu" section.
struct TMenuText {
    // Key and HintKey are looked up in the "Menu" section; a row that gives no HintDefault gets an
    // empty hint when the file lacks the key.
    TMenuItem* Item;
    const char* Key;
    const char* Default;
    const char* HintKey;
    const char* HintDefault = "";
};

}  // namespace

// ---------------------------------------------------------------- bars
void ChainControls(std::initializer_list<TControl*> Controls) {
    // The first control keeps its place, and each later one starts right after the one before it.
    // The gap is LabelGap after a label and ControlGap after anything else. For example, a label
    // at left 10 and width 50 puts the next control at 60 + LabelGap.
    TControl* previous = nullptr;
    for (TControl* c : Controls) {
        if (previous) {
            int gap = dynamic_cast<TLabel*>(previous) ? LabelGap : ControlGap;
            c->SetLeft(previous->Left() + previous->Width() + gap);
        }
        previous = c;
    }
}

// Lays the controls out from the right, so the last one ends at Right, and keeps the same gaps as
// ChainControls, chosen by whether the left one of a pair is a label. For example, with Right 300,
// a label of width 40 and an edit of width 100, the edit gets left 200 and the label gets 160 -
// LabelGap.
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
    // The same text goes to Field and, when a row names one, to AlsoField.
    for (const TFieldLabel& row : Rows) {
        const AnsiString text = ReadLanguageKey(Ini, ViewBase, row.Key, row.Default);
        SetFieldLabel(DataSet, row.Field, text);
        if (row.AlsoField) SetFieldLabel(DataSet, row.AlsoField, text);
    }
}

// A field that the data set lacks is passed over without a message.
void SetFieldLabel(TDataSet* DataSet, const char* Field, const AnsiString& Text) {
    if (TField* f = DataSet->FindField(Field)) f->SetDisplayLabel(Text);
}

// A column bound to no field keeps its title. This must run after the fields' labels are set, or
// the titles show the old words.
void TitlesFromLabels(TDBGridGx* Grid) {
    TDBGridColumnsGx* columns = Grid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (TField* f = columns->Items(i)->Field()) columns->Items(i)->Title()->SetCaption(f->DisplayLabel());
}

AnsiString ReadInterfaseKey(TMyIniFile& Ini, const char* Key, const char* Default) {
    return ReadLanguageKey(Ini, Interfase, Key, Default);
}

// A row with an action words the action rather than the control. Otherwise Role picks whether the
// text becomes the hint or the caption.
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

// The pages in the order of their tabs: the player view and the power page
// take words the planet view has set, and a file that lacks keys names them
// in the order they are read.
void TfrmMain::ApplyLanguageToMainForm(TMyIniFile& Ini) {
    // Every page labels its fields before any page words its controls, so ApplyLanguage below can
    // use labels set by another page.
    for (TMainPage* page : Pages()) page->LabelFields(Ini);

    // Each key's position in this table is its index in RatingCaptions, so reordering the rows
    // moves the captions to other indexes.
    const char* ratingKeys[8][2] = {{"RCNormal", "Normal"},       {"RCRaidable", "Raidable"}, {"RCFriendly", "Friendly"},
                                    {"RCInactive", "Inactive"},   {"RCDangerous", "Dangerous"}, {"RCnOOb", "nOOb"},
                                    {"RCCrashable", "Crashable"}, {"RCBlocked", "Blocked"}};
    for (int i = 0; i < 8; ++i)
        dmMain->RatingCaptions[i] = ReadLanguageKey(Ini, "RatingCaptions", ratingKeys[i][0], ratingKeys[i][1]);

    for (TMainPage* page : Pages()) page->ApplyLanguage(Ini);
    ApplyLanguageToMenus(Ini);

    // The window words.
    ifrmShowReportPlanet = ReadInterfaseKey(Ini, "ifrmShowReportPlanet", "Planet");
    ifrmShowReportAttak = ReadInterfaseKey(Ini, "ifrmShowReportAttak", "Attack against");
    iRecord = ReadInterfaseKey(Ini, "iRecord", "Records:");

    // The form file sized the buttons for the English words.
    FitButtonCaptions(this);
    // Runs after the captions are fitted, so the panels follow the new widths.
    FitPastePanels();
}

// ---------------------------------------------------------------- menus

// An entry bound to an action words the action.
void TfrmMain::ApplyLanguageToMenus(TMyIniFile& Ini) {
    // A key the file lacks takes its default. The hint of a row without a HintDefault becomes
    // empty.
    auto entry = [&](const TMenuText& Row) {
        AnsiString caption = ReadLanguageKey(Ini, MenuSection, Row.Key, Row.Default);
        AnsiString hint = ReadLanguageKey(Ini, MenuSection, Row.HintKey, Row.HintDefault);
        TMenuItem* Item = Row.Item;
        if (auto* action = dynamic_cast<TCustomAction*>(Item->Action())) {
            action->SetCaption(caption);
            action->SetHint(hint);
        } else {
            Item->SetCaption(caption);
            Item->SetHint(hint);
        }
    };
    const TMenuText leading[] = {
        {m1, "m1", "Menu", "m1h"},
        {m2, "m2", "Report", "m2h"},
        {m3, "m3", "Planets", "m3h"},
        {aSelectDB, "aSelectDB", "Select DataBase...", "ahSelectUser"},
        {m4, "m4", "Combat", "m4h"},
        {m5, "m5", "Options", "m5h"},
        {m6, "m6", "Help", "m6h"},
        {aImportData, "aImportData", "Import data from...", "ahImportData", "Import data from an access database"},
        {aExportData, "aExportData", "Export data to...", "ahExportData", "Export data to an access database"},
        {aExit, "aExit", "Exit", "ahExit"},
        {aProcessSS, "aProcessSS", "Process solar system", "ahProcessSS", "Process and store a solar system"},
        {aProcessSpyReport, "aProcessSpyReport", "Process spy report", "ahProcessSpyReport",
         "Process and store one or more spy reports"},
        {aProcessCombatReport, "aProcessCombatReport", "Process combat report", "ahProcessCombatReport",
         "Process and store the combat report"},
        {aProcessAlliances, "aProcessAlliances", "Process alliance", "ahProcessAlliances"},
        {mFind, "mFind", "Find...", "mhFind", "Find alliance, player or planet"},
        {mDeletePlanet, "mDeletePlanet", "Delete planet(s)", "mhDeletePlanet", "Delete selected planet(s)"},
        {mEditFilters, "mEditFilters", "Edit filters...", "mhEditFilters"},
        {mClearFilter, "mClearFilter", "Clear filter", "mhClearFilter"},
    };
    for (const TMenuText& m : leading) entry(m);
    // One rating submenu with its five entries; Items and Keys run in parallel by index.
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
    // Shared by all three submenus by position, so each row's Items must keep the order raid,
    // normal, friend, danger, crash.
    const char* rateDefaults[5] = {"Raidable", "Normal", "Friendly", "Dangerous", "Crashable"};
    for (const TRateEntries& r : rates) {
        // The submenu entry itself gets an empty hint default.
        entry({r.Menu, r.Key, r.Default, r.HintKey});
        for (int i = 0; i < 5; ++i) {
            // The hint key is "mh" followed by the key without its first letter: "mRPlayerRaid"
            // gives "mhRPlayerRaid". hintKey lives only for this iteration, which is long enough
            // because entry uses the pointer only during this call.
            AnsiString hintKey = AnsiString("mh") + (r.Keys[i] + 1);
            entry({r.Items[i], r.Keys[i], rateDefaults[i], hintKey.c_str()});
        }
    }
    // A key need not match its item's name (mnuWatchClipboard is read as "mClipboard"); the file
    // is looked up by the key given here.
    const TMenuText trailing[] = {
        {mFilterByAlliance, "mFilterByAlliance", "Filter by alliance", "mhFilterByAlliance",
         "Hold [shift] to add it to the current filter"},
        {mFilterByPlayer, "mFilterByPlayer", "Filter by player", "mhFilterByPlayer",
         "Hold [shift] to add it to the current filter"},
        {mGeneratedEspReport, "mGeneratedEspReport", "Show generated espionage report", "mhGeneratedEspReport",
         "Show generated espionage report of selected planet"},
        {mOriginalEspReport, "mOriginalEspReport", "Show original espionage report", "mhOriginalEspReport",
         "Show original espionage report of selected planet"},
        {mCopyReportPlainText, "mCopyReportPlainText", "Copy report(s) plaintext to clipboard", "mhCopyReportPlainText",
         "Copy generated plaintext espionage reports of selected planet(s) to clipboard"},
        {mCopyReportEnhanced, "mCopyReportEnhanced", "Copy report(s) enhanced to clipboard", "mhCopyReportEnhanced",
         "Copy generated enhanced espionage reports of selected planet(s) to clipboard"},
        {mRefreshPlanetGrid, "mRefreshPlanetGrid", "&Refresh", "mhRefreshPlanetGrid",
         "Apply thresholds and refresh grid"},
        {mDeleteCombat, "mDeleteCombat", "Delete", "mhDeleteCombat"},
        {mnuWatchClipboard, "mClipboard", "Watch clipboard", "mhClipboard"},
        {mnuPlaySounds, "mAlert", "Audio alerts on processing", "mhAlert"},
        {mSelectLanguage, "mSelectLanguage", "&Select language...", "mhSelectLanguage"},
        {mDateformat, "mDateformat", "Dateformat", "mhDateformat"},
        {mnuddmmyyyy, "mDateFormat1", "dd-mm-yyyy", "mhDateFormat1"},
        {mnummddyyyy, "mDateFormat2", "mm-dd-yyyy", "mhDateFormat2"},
        {mClearDB, "mClearDB", "&Clear database", "mhClearDB", "Clear the contents of all tables"},
        {mReprocessPlanets, "mReprocessPlanets", "Reprocess data", "mhReprocessPlanets",
         "Reprocess data to fill AssaultPower, DefencePower and TotalResources"},
        {mClearLog, "mClearLog", "C&lear log", "mhClearLog"},
        {mHelp, "mHelp", "Help", "mhHelp", "Visit Tesk forum"},
        {mnuHints, "mHits", "Hints", "mhHits", "Toggle hints on / off"},
        {mViewWishlist, "mViewWishlist", "View wishlist...", "mhViewWishlist"},
        {mAddWish, "mAddWish", "Add a wish...", "mhAddWish"},
        {mViewKnownBugs, "mViewKnownBugs", "View known bugs...", "mhViewKnownBugs"},
        {mReportBug, "mReportBug", "Report a bug...", "mhReportBug"},
        {mAbout, "mAbout", "About...", "mhAbout", "Everything about Tesk..."},
    };
    for (const TMenuText& m : trailing) entry(m);
}
