// What the pages of the main window share: construction from the
// definition, the log pane, sounds, clearing the database, the small menu
// commands and the published members (each page adds its own).
#include "app/uMain.h"
#include "app/uMainPages.h"

#include "app/uAbout.h"
#include "app/uKeyValueList.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/gui/Services.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Resources.h"
#include "storage/StRegistration.h"
#include "text/uHtmlClipbrd.h"

TfrmMain* frmMain = nullptr;

namespace {

// Pages of the makers' community; the web-page actions open them.
constexpr const char* HelpPage = "https://tesk.example.org/forum/help";
constexpr const char* ReportBugPage = "https://tesk.example.org/forum/bugs/new";
constexpr const char* KnownBugsPage = "https://tesk.example.org/forum/bugs";
constexpr const char* WishlistPage = "https://tesk.example.org/forum/wishes";
constexpr const char* AddWishPage = "https://tesk.example.org/forum/wishes/new";
constexpr const char* CommunityPage = "https://tesk.example.org/";

constexpr int LogPaneHeight = 150;

// A desktop without a browser says nothing itself: the user is told where the page is.
void OpenPage(const char* Url) {
    if (ShellExecute(0, "open", Url, nullptr, nullptr, SW_SHOWNORMAL) > 32) return;
    MessageDlg(Format("No web browser could be opened to show the page\r\r%s", {AnsiString(Url)}), mtWarning,
               MsgDlgButtons({mbOK}));
}

}  // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {
    RegisterStorageClasses();
    ReadComponentResource(this);
    BindViewsToData();
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
}

// ---------------------------------------------------------------- log pane
AnsiString LogPaneText(const AnsiString& Text) { return CutLongRuns(Text, 100, 1000); }

void TfrmMain::AddToLog(const AnsiString& Text) {
    // Each write lays out and paints the pane's last lines: four a second
    // show a long import going on at a fraction of what ten cost.
    batchedLogLines_.push_back(LogPaneText(Text));
    if (logBatches_ == 0 || std::chrono::steady_clock::now() - logWritten_ >= std::chrono::milliseconds(250))
        FlushLog();
}

void TfrmMain::BeginLogBatch() {
    if (logBatches_++ == 0) logWritten_ = std::chrono::steady_clock::now();
}

void TfrmMain::EndLogBatch() {
    if (--logBatches_ == 0) FlushLog();
}

void TfrmMain::FlushLog() {
    if (batchedLogLines_.empty()) return;
    std::vector<AnsiString> lines;
    lines.swap(batchedLogLines_);
    memLog->AppendLines(lines);
    // Keep the newest line in view.
    memLog->SetCaretPos(TPoint{0, memLog->Lines()->Count() - 1});
    memLog->ScrollCaret();
    memLog->Repaint();
    logWritten_ = std::chrono::steady_clock::now();
}

void TfrmMain::DataModuleLogMessage(TObject*, const AnsiString& Text) { AddToLog(Text); }
void TfrmMain::PlanetLog(TObject*, const AnsiString& Text) { AddToLog(Text); }

void TfrmMain::HideLog(TObject*) { pnlLog->SetHeight(0); }
// The pane grows upwards, so that the status bar stays the window's last line.
void TfrmMain::ShowLog(TObject*) {
    pnlLog->SetBounds(pnlLog->Left(), sbMain->Top() - LogPaneHeight, pnlLog->Width(), LogPaneHeight);
}

void TfrmMain::actClearLogExecute(TObject*) {
    batchedLogLines_.clear();
    memLog->Lines()->Clear();
}

void TfrmMain::Beep(unsigned SoundType) {
    if (mnuPlaySounds->Checked()) MessageBeep(SoundType);
}

// ---------------------------------------------------------------- clear database
// All four tables go in one transaction, so a failure leaves every one of them
// as it was. Declining keeps the boxes as they are.
void TfrmMain::actClearDBExecute(TObject*) {
    const bool cleared =
        MessageDlg("Are you sure you want to clear all tables?", mtWarning, mbYesNoCancel) == mrYes;
    if (cleared) {
        dmMain->ExecuteInTransaction(
            {"delete from tblCombat", "delete from tblPlanet", "delete from tblPlayer", "delete from tblAlliance"});
        for (TMainPage* page : Pages()) page->DatabaseCleared();
    }
    // The shown view shows the emptied tables, not the rows it read before.
    if (cleared) ReopenShownView();
}

// ---------------------------------------------------------------- menu commands
void TfrmMain::actExitExecute(TObject*) { Close(); }

void TfrmMain::actAboutExecute(TObject*) {
    std::unique_ptr<TfrmAbout, TFormFree> about(CreateForm<TfrmAbout>(this));
    about->ShowModal();
}

void TfrmMain::mnuHintsClick(TObject*) {
    SetShowHint(!ShowHint());
    mnuHints->SetChecked(ShowHint());
}

void TfrmMain::mnuddmmyyyyClick(TObject*) {
    AccessDateFormat = "d\"/\"m\"/\"yyyy";
    UpdateDateDisplayFormat();
}

void TfrmMain::mnummddyyyyClick(TObject*) {
    AccessDateFormat = "m\"/\"d\"/\"yyyy";
    UpdateDateDisplayFormat();
}

void TfrmMain::mnuPlaySoundsClick(TObject*) { mnuPlaySounds->SetChecked(!mnuPlaySounds->Checked()); }
void TfrmMain::mnuWatchClipboardClick(TObject*) { mnuWatchClipboard->SetChecked(!mnuWatchClipboard->Checked()); }

void TfrmMain::actHelpExecute(TObject*) { OpenPage(HelpPage); }
void TfrmMain::actReportBugExecute(TObject*) { OpenPage(ReportBugPage); }
void TfrmMain::actViewKnownBugsExecute(TObject*) { OpenPage(KnownBugsPage); }
void TfrmMain::actViewWishlistExecute(TObject*) { OpenPage(WishlistPage); }
void TfrmMain::actAddWishExecute(TObject*) { OpenPage(AddWishPage); }
void TfrmMain::actVisitSorvensExecute(TObject*) { OpenPage(CommunityPage); }

// ---------------------------------------------------------------- published
TESK_PUBLISHED(TfrmMain) {
    TESK_FIELDS(pcMain, tsViewSpyReports, tsSolarSystem, tsProcessSpyReports, tsViewCombatReports,
                tsProcessCombatReports, tsViewAlliance, tsParseAlliances, tsViewPlayer, tsCalculatePower);
    // Each page's controls and handlers, in the page's source.
    TfrmMain::PublishPages(*this);
    // The frame, the actions and the main menu, which all pages share.
    TESK_FIELDS(pnlLog, memLog, sbMain, ApplicationEvents1, StAppXMLFileStorage1, StFormStorage1, foImport,
                fsaExport);
    TESK_FIELDS(alMain, actSelectUser, actImportData, actExportData, actExit, actProcessSolarSystem,
                actProcessSpyReport, actProcessCombatReport, actProcessAlliances, actFind, actDeletePlanet,
                actEditFilters, actClearFilter, actApplyFilter, actRateRaidable, actRateNormal, actRateFriendly,
                actRateDangerous, actRateCrashable, actRatePlayerRaidable, actRatePlayerNormal, actRatePlayerFriendly,
                actRatePlayerDangerous, actRatePlayerCrashable, actRateAllianceRaidable, actRateAllianceNormal,
                actRateAllianceFriendly, actRateAllianceDangerous, actRateAllianceCrashable, actFilterByAlliance,
                actFilterByPlayer, actShowGeneratedEspionageReport, actShowOriginalEspionageReport,
                actCopyReportPlainText, actCopyReportEnhanced, actRefreshPlanetGrid, actDeleteCombat,
                actGenerateCombatSummary, actPopulateCombatReports, actPopulateEspionageReports, actSelectLanguage,
                actLoadLanguage, actLoadSettings, actSaveSettings, actClearDB, actReprocessPlanets, actClearLog,
                actPaste, actSelectAll, actAbout, actHelp, actViewWishlist, actAddWish, actViewKnownBugs,
                actReportBug, actVisitSorvens);
    TESK_FIELDS(mnuMain, m1, aSelectDB, aImportData, aExportData, aExit, m2, aProcessSS, aProcessSpyReport,
                aProcessCombatReport, aProcessAlliances, m3, mFind, mDeletePlanet, mEditFilters, mClearFilter,
                mRatePlanet, mRPlanetRaid, mRPlanetNormal, mRPlanetFriend, mRPlanetDanger, mRPanetCrash, mRatePlayer,
                mRPlayerRaid, mRPlayerNormal, mRPlayerFriend, mRPlayerDanger, mRPlayerCrash, mRateAlliance,
                mRAllianceRaid, mRAllianceNormal, mRAllianceFriend, mRAllianceDanger, mRAllianceCrash,
                mFilterByAlliance, mFilterByPlayer, mGeneratedEspReport, mOriginalEspReport, mCopyReportPlainText,
                mCopyReportEnhanced, mRefreshPlanetGrid, m4, mDeleteCombat, m5, mnuWatchClipboard, mnuPlaySounds,
                mSelectLanguage, mDateformat, mnuddmmyyyy, mnummddyyyy, mClearDB, mReprocessPlanets, mClearLog, m6,
                mHelp, mnuHints, mViewWishlist, mAddWish, mViewKnownBugs, mReportBug, mVisitSorvens, mAbout);
    // The log pane and the menu commands; start-up, settings and shutdown;
    // the page change, the commands of both filtered views, the clipboard;
    // the database's import, export and reprocessing.
    TESK_HANDLERS(DataModuleLogMessage, PlanetLog, HideLog, ShowLog, actClearLogExecute, actClearDBExecute,
                  actExitExecute, actAboutExecute, mnuHintsClick, mnuddmmyyyyClick, mnummddyyyyClick,
                  mnuPlaySoundsClick, mnuWatchClipboardClick, actHelpExecute, actReportBugExecute,
                  actViewKnownBugsExecute, actViewWishlistExecute, actAddWishExecute, actVisitSorvensExecute);
    TESK_HANDLERS(FormCreate, FormShow, FormClose, FormDestroy, FormResize, ApplicationEvents1Exception,
                  actLoadSettingsExecute, actSaveSettingsExecute, actSelectUserExecute, actLoadLanguageExecute,
                  actSelectLanguageExecute);
    TESK_HANDLERS(pcMainChange, actSelectAllExecute, actApplyFilterExecute, actClearFilterExecute,
                  actEditFiltersExecute, actPasteExecute, ClipboardChanged);
    TESK_HANDLERS(actImportDataExecute, actExportDataExecute, fsaExportSaveDialogCanClose,
                  actReprocessPlanetsExecute);
}
