#pragma once
// TfrmMain: the window the user lives in. Its pages, controls, menus, popup
// menus and actions come from TfrmMain.form. The form is made of its pages,
// each a class of its own in the header and source named after its tab
// (uViewSpyReports, uPasteSolarSystem, ...), which describes the page to the
// code all pages share (uMainPage.h). What the pages share is here and in
// uMain (frame, log pane, menu commands), uMainViews (page change, record
// count, filters), uMainClipboard, uMainLanguage, uMainSettings and
// uMainDatabase; uMainPages.h holds their helpers.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/uCalculatePower.h"
#include "app/uMainPage.h"
#include "app/uPasteAlliances.h"
#include "app/uPasteCombatReports.h"
#include "app/uPasteSolarSystem.h"
#include "app/uPasteSpyReports.h"
#include "app/uViewAlliances.h"
#include "app/uViewCombatReports.h"
#include "app/uViewPlayers.h"
#include "app/uViewSpyReports.h"
#include "grid/DBGridGx.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/AppEvnts.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "storage/StAppXMLStorage.h"
#include "storage/StFormStorage.h"

class TMyIniFile;
class THtmlClipboard;
class TProgressPass;

// Frees a dialog the framework way when it goes out of scope.
struct TFormFree {
    void operator()(TObject* Form) const { FreeObject(Form); }
};

// The pages in the order of their tabs.
using TMainFormPages = TMainPages<TViewSpyReportsPage, TPasteSolarSystemPage, TPasteSpyReportsPage,
                                  TViewCombatReportsPage, TPasteCombatReportsPage, TViewAlliancesPage,
                                  TPasteAlliancesPage, TViewPlayersPage, TCalculatePowerPage>;

class TfrmMain : public TForm, public TMainFormPages {
    TESK_CLASS(TfrmMain, TForm)
public:
    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;

    // ---- Components of the definition ----
    // The tabs and their sheets; what stands on a sheet is its page's.
    TPageControl* pcMain = nullptr;
    TTabSheet* tsViewSpyReports = nullptr;
    TTabSheet* tsSolarSystem = nullptr;
    TTabSheet* tsProcessSpyReports = nullptr;
    TTabSheet* tsViewCombatReports = nullptr;
    TTabSheet* tsProcessCombatReports = nullptr;
    TTabSheet* tsViewAlliance = nullptr;
    TTabSheet* tsParseAlliances = nullptr;
    TTabSheet* tsViewPlayer = nullptr;
    TTabSheet* tsCalculatePower = nullptr;
    // Frame.
    TPanel* pnlLog = nullptr;
    TMemo* memLog = nullptr;
    TStatusBar* sbMain = nullptr;
    TApplicationEvents* ApplicationEvents1 = nullptr;
    TStAppXMLFileStorage* StAppXMLFileStorage1 = nullptr;
    TStFormStorage* StFormStorage1 = nullptr;
    TOpenDialog* foImport = nullptr;
    TSaveDialog* fsaExport = nullptr;

    // Actions.
    TActionList* alMain = nullptr;
    TAction* actSelectUser = nullptr;
    TAction* actImportData = nullptr;
    TAction* actExportData = nullptr;
    TAction* actExit = nullptr;
    TAction* actProcessSolarSystem = nullptr;
    TAction* actProcessSpyReport = nullptr;
    TAction* actProcessCombatReport = nullptr;
    TAction* actProcessAlliances = nullptr;
    TAction* actFind = nullptr;
    TAction* actDeletePlanet = nullptr;
    TAction* actEditFilters = nullptr;
    TAction* actClearFilter = nullptr;
    TAction* actApplyFilter = nullptr;
    TAction* actRateRaidable = nullptr;
    TAction* actRateNormal = nullptr;
    TAction* actRateFriendly = nullptr;
    TAction* actRateDangerous = nullptr;
    TAction* actRateCrashable = nullptr;
    TAction* actRatePlayerRaidable = nullptr;
    TAction* actRatePlayerNormal = nullptr;
    TAction* actRatePlayerFriendly = nullptr;
    TAction* actRatePlayerDangerous = nullptr;
    TAction* actRatePlayerCrashable = nullptr;
    TAction* actRateAllianceRaidable = nullptr;
    TAction* actRateAllianceNormal = nullptr;
    TAction* actRateAllianceFriendly = nullptr;
    TAction* actRateAllianceDangerous = nullptr;
    TAction* actRateAllianceCrashable = nullptr;
    TAction* actFilterByAlliance = nullptr;
    TAction* actFilterByPlayer = nullptr;
    TAction* actShowGeneratedEspionageReport = nullptr;
    TAction* actShowOriginalEspionageReport = nullptr;
    TAction* actCopyReportPlainText = nullptr;
    TAction* actCopyReportEnhanced = nullptr;
    TAction* actRefreshPlanetGrid = nullptr;
    TAction* actDeleteCombat = nullptr;
    TAction* actGenerateCombatSummary = nullptr;
    TAction* actPopulateCombatReports = nullptr;
    TAction* actPopulateEspionageReports = nullptr;
    TAction* actSelectLanguage = nullptr;
    TAction* actLoadLanguage = nullptr;
    TAction* actLoadSettings = nullptr;
    TAction* actSaveSettings = nullptr;
    TAction* actClearDB = nullptr;
    TAction* actReprocessPlanets = nullptr;
    TAction* actClearLog = nullptr;
    TAction* actPaste = nullptr;
    TAction* actSelectAll = nullptr;
    TAction* actAbout = nullptr;
    TAction* actHelp = nullptr;
    TAction* actViewWishlist = nullptr;
    TAction* actAddWish = nullptr;
    TAction* actViewKnownBugs = nullptr;
    TAction* actReportBug = nullptr;
    TAction* actVisitSorvens = nullptr;

    // Main menu.
    TMainMenu* mnuMain = nullptr;
    TMenuItem* m1 = nullptr;
    TMenuItem* aSelectDB = nullptr;
    TMenuItem* aImportData = nullptr;
    TMenuItem* aExportData = nullptr;
    TMenuItem* aExit = nullptr;
    TMenuItem* m2 = nullptr;
    TMenuItem* aProcessSS = nullptr;
    TMenuItem* aProcessSpyReport = nullptr;
    TMenuItem* aProcessCombatReport = nullptr;
    TMenuItem* aProcessAlliances = nullptr;
    TMenuItem* m3 = nullptr;
    TMenuItem* mFind = nullptr;
    TMenuItem* mDeletePlanet = nullptr;
    TMenuItem* mEditFilters = nullptr;
    TMenuItem* mClearFilter = nullptr;
    TMenuItem* mRatePlanet = nullptr;
    TMenuItem* mRPlanetRaid = nullptr;
    TMenuItem* mRPlanetNormal = nullptr;
    TMenuItem* mRPlanetFriend = nullptr;
    TMenuItem* mRPlanetDanger = nullptr;
    TMenuItem* mRPanetCrash = nullptr;
    TMenuItem* mRatePlayer = nullptr;
    TMenuItem* mRPlayerRaid = nullptr;
    TMenuItem* mRPlayerNormal = nullptr;
    TMenuItem* mRPlayerFriend = nullptr;
    TMenuItem* mRPlayerDanger = nullptr;
    TMenuItem* mRPlayerCrash = nullptr;
    TMenuItem* mRateAlliance = nullptr;
    TMenuItem* mRAllianceRaid = nullptr;
    TMenuItem* mRAllianceNormal = nullptr;
    TMenuItem* mRAllianceFriend = nullptr;
    TMenuItem* mRAllianceDanger = nullptr;
    TMenuItem* mRAllianceCrash = nullptr;
    TMenuItem* mFilterByAlliance = nullptr;
    TMenuItem* mFilterByPlayer = nullptr;
    TMenuItem* mGeneratedEspReport = nullptr;
    TMenuItem* mOriginalEspReport = nullptr;
    TMenuItem* mCopyReportPlainText = nullptr;
    TMenuItem* mCopyReportEnhanced = nullptr;
    TMenuItem* mRefreshPlanetGrid = nullptr;
    TMenuItem* m4 = nullptr;
    TMenuItem* mDeleteCombat = nullptr;
    TMenuItem* m5 = nullptr;
    TMenuItem* mnuWatchClipboard = nullptr;
    TMenuItem* mnuPlaySounds = nullptr;
    TMenuItem* mSelectLanguage = nullptr;
    TMenuItem* mDateformat = nullptr;
    TMenuItem* mnuddmmyyyy = nullptr;
    TMenuItem* mnummddyyyy = nullptr;
    TMenuItem* mClearDB = nullptr;
    TMenuItem* mReprocessPlanets = nullptr;
    TMenuItem* mClearLog = nullptr;
    TMenuItem* m6 = nullptr;
    TMenuItem* mHelp = nullptr;
    TMenuItem* mnuHints = nullptr;
    TMenuItem* mViewWishlist = nullptr;
    TMenuItem* mAddWish = nullptr;
    TMenuItem* mViewKnownBugs = nullptr;
    TMenuItem* mReportBug = nullptr;
    TMenuItem* mVisitSorvens = nullptr;
    TMenuItem* mAbout = nullptr;

    // ---- Window words and state ----
    // The coordinates word; the views name the coordinate sort with it.
    AnsiString iCoordinates;
    // The language in use; writing it loads that language (empty: the chooser).
    const AnsiString& ActiveLanguage() const { return activeLanguage_; }
    void SetActiveLanguage(const AnsiString& Value);

    bool AutoCopyReportToClipboard = true;
    AnsiString AccessDateFormat = "m\"/\"d\"/\"yyyy";
    // Set at the end of the first show; set by any exception that reaches the
    // application. Together they decide whether closing saves the settings.
    bool Shown = false;
    bool ErrorRecorded = false;
    // A settings file that could not be read or written, or a database that
    // could not be compacted. The user hears of each text once: in a box
    // while the window is not up yet, in the log pane once it is, and in one
    // box with all that could not be saved while the window closes. The log
    // keeps every one.
    void ReportSettingsProblem(const AnsiString& Text);
    // A view whose rows cannot be read as the file is damaged: told once for
    // the open file (not again when its start told it), in a box and in the
    // log, naming the file.
    void ReportDamagedDatabase(const AnsiString& Cause);
    // Marks the close, so that the window placement's save failing before
    // FormClose joins the list of what could not be saved.
    bool CloseQuery() override;

    std::unique_ptr<THtmlClipboard> Clipboard;

    // Each page with its description, in the order of the tabs; described
    // once the data module is there (uMainViews). The shown one; none while
    // the tabs show no page.
    const std::vector<TDescribedPage>& DescribedPages();
    const TDescribedPage* ShownPage();

    // ---- The frame: log pane, sounds, menu commands (uMain) ----
    // Appends a line to the log pane, as LogPaneText holds it.
    void AddToLog(const AnsiString& Text);
    // While a batch is open (they nest), the lines of AddToLog are held and
    // laid out together: when the outermost batch ends, on FlushLog (before
    // a box) and once a quarter of a second has gone by since the pane was
    // last written, so that a long import still shows how far it got.
    void BeginLogBatch();
    void EndLogBatch();
    void FlushLog();
    void Beep(unsigned SoundType);
    void DataModuleLogMessage(TObject* Sender, const AnsiString& Text);
    void CompactionFailed(TObject* Sender, const AnsiString& Text);
    void DatabaseLeft(TObject* Sender, const AnsiString& Text);
    void PlanetLog(TObject* Sender, const AnsiString& Text);
    void HideLog(TObject* Sender);
    void ShowLog(TObject* Sender);
    void actClearLogExecute(TObject* Sender);
    void actClearDBExecute(TObject* Sender);
    void actExitExecute(TObject* Sender);
    void actAboutExecute(TObject* Sender);
    void mnuHintsClick(TObject* Sender);
    void mnuddmmyyyyClick(TObject* Sender);
    void mnummddyyyyClick(TObject* Sender);
    void mnuPlaySoundsClick(TObject* Sender);
    void mnuWatchClipboardClick(TObject* Sender);
    void actHelpExecute(TObject* Sender);
    void actReportBugExecute(TObject* Sender);
    void actViewKnownBugsExecute(TObject* Sender);
    void actViewWishlistExecute(TObject* Sender);
    void actAddWishExecute(TObject* Sender);
    void actVisitSorvensExecute(TObject* Sender);

    // ---- Language (uMainLanguage); each page words its controls in its own source ----
    void actLoadLanguageExecute(TObject* Sender);
    void actSelectLanguageExecute(TObject* Sender);
    void ApplyLanguageToMainForm(TMyIniFile& Ini);
    void ApplyLanguageToMenus(TMyIniFile& Ini);

    // ---- Settings, start-up and shutdown (uMainSettings) ----
    void AppMessage(TMsg& Msg, bool& Handled);
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void FitPastePanels();
    void ApplicationEvents1Exception(TObject* Sender, Exception* E);
    void actLoadSettingsExecute(TObject* Sender);
    void actSaveSettingsExecute(TObject* Sender);
    void actSelectUserExecute(TObject* Sender);
    // After the group dialog's OK: the log written, the group of the group
    // list's current row taken, its database and log opened.
    void SwitchToSelectedGroup();
    void UpdateCaption(TObject* Sender = nullptr);
    void SetStatusText(const AnsiString& Text, int Count);
    void UpdateDateDisplayFormat();

    // ---- What the view pages share: page change, filters, report window (uMainViews) ----
    void pcMainChange(TObject* Sender);
    void actSelectAllExecute(TObject* Sender);
    // The four grids on the data module's sources (made before the window).
    void BindViewsToData();
    // Whether the key is held now, from the keyboard state.
    static bool IsControlKeyDown();
    static bool IsShiftKeyDown();
    // The report window with Text; afterwards its copy choice is remembered
    // and, when ticked, the text goes to the clipboard. A window that shows
    // no report (only a note that there is none) leaves the clipboard alone.
    void ShowReportWindow(const AnsiString& Text, const AnsiString& Caption, bool HoldsReport = true);
    // Our own text on the clipboard, which the watcher leaves alone.
    void CopyToClipboard(const AnsiString& Text);
    // A report command over the grid's selected rows: Render's text goes to
    // the clipboard and the log says what it was ("What of N Rows"); the
    // view keeps its order, its current row and the grid's selection. A long
    // one shows its progress (Render counts its rows in the pass given), and
    // a stop there or an error is told, the clipboard left as it was.
    void CopyReport(TDBGridGx* Grid, const AnsiString& What, const char* Rows,
                    const std::function<AnsiString(TProgressPass&)>& Render);
    void actApplyFilterExecute(TObject* Sender);
    void actClearFilterExecute(TObject* Sender);
    void actEditFiltersExecute(TObject* Sender);

    // ---- Paste and the clipboard watcher (uMainClipboard) ----
    void actPasteExecute(TObject* Sender);
    // Asked on every clipboard change once a language has been loaded.
    void ClipboardChanged(TObject* Sender);
    TNotifyEvent OnClipboardChanged;
    void ClipboardNotice(bool OwnChange);

    // ---- Import, export and reprocessing (uMainDatabase) ----
    void actImportDataExecute(TObject* Sender);
    void actExportDataExecute(TObject* Sender);
    void fsaExportSaveDialogCanClose(TObject* Sender, bool& CanClose);
    void actReprocessPlanetsExecute(TObject* Sender);

    // ---- What the pages' own code shares (uMainViews) ----
    // The text set on a view: a refused text shows the data layer's message
    // and leaves the filter in force (false then).
    bool SetViewFilter(TDataSet* View, const AnsiString& Filter);
    // Applies the shown page's filter box; false when it was refused.
    bool ApplyShownPageFilter();
    // A choice in a page's saved-filter list; a refused one leaves the list,
    // the box and the view on the filter in force.
    void ApplySavedFilter(const TPageFilter& Filter);
    // A sort text longer than its label ends in "..."; the hint holds all of it.
    void ShowSortText(TLabel* Label, const AnsiString& Text);

private:
    void FirstShow();
    void FocusActivePage();
    // Posts a view's row edited in place before the view closes.
    void PostPendingEdit(TDataSet* DataSet);
    std::vector<TDescribedPage> describedPages_;
    const void* describedFor_ = nullptr;
    void OpenInItsOrder(TDataSet* View);
    // The page whose view View is; none for another data set.
    const TPageDescription* PageOfView(TDataSet* View);
    // After a command changed the tables under the views (Clear database,
    // Import data, reprocessing; run once its commands are enabled again).
    void ReopenShownView();
    // A page's commands for rows are enabled only while it is shown.
    void PageActionUpdate(TObject* Sender);
    // At once on a page change, not only when the loop next idles.
    void EnableShownPageActions();
    // The shown page's filter; none on a page without one.
    std::optional<TPageFilter> ShownPageFilter();
    // "Records: N" for the rows the shown page's view holds, recounted on
    // every change of its data set (open, refresh, filter, insert, post,
    // delete), whichever command made it; blank while that view is closed.
    std::vector<TDataSource*> ViewSources();
    TDataSet* ShownView();
    void ShowRecordCount(TDataSet* View);
    void ViewDataChange(TObject* Sender, TField* Field);
    void ViewStateChange(TObject* Sender);
    AnsiString activeLanguage_;
    // Shutdown: the save once no command runs any more, the one box with
    // what could not be saved, then the filter lists freed.
    void SaveAtClose();
    // A line for the log pane; kept back until the log file is in the pane,
    // which loading the file would otherwise wipe out.
    void LogLine(const AnsiString& Line);
    void LogFileLoaded();
    // A stored order naming no field of its view (or no field at all) is
    // logged with its value and the view's default order taken instead: a
    // damaged settings file never stops the start.
    void TakeUsableOrders();
    bool closing_ = false;
    bool logLoaded_ = false;
    // A game page copied while a command runs, for the watcher to start
    // once the command has ended (uMainClipboard).
    void KeepCopyForLater();
    std::shared_ptr<struct TCopyWhileBusy> copyWhileBusy_;
    bool copyLookAwaited_ = false;
    // Told in a box whether the window is up or not.
    void ReportProblem(const AnsiString& Text, bool Box);
    std::vector<AnsiString> reportedProblems_;
    std::vector<AnsiString> closeProblems_;
    // Told at the close beside its problems: what was left as it was, losing nothing.
    std::vector<AnsiString> closeNotes_;
    std::vector<AnsiString> heldLogLines_;
    int logBatches_ = 0;
    std::vector<AnsiString> batchedLogLines_;
    std::chrono::steady_clock::time_point logWritten_;
};

extern TfrmMain* frmMain;

template <class Page>
TfrmMain& TMainPageOf<Page>::Form() {
    return static_cast<TfrmMain&>(static_cast<Page&>(*this));
}

// Log lines as the pane holds them: a piece of pasted input quoted in a line
// (a number or a name a megabyte long) keeps its start and end around "...",
// so that the pane neither keeps nor lays out the whole of it.
AnsiString LogPaneText(const AnsiString& Text);

// Settings, start-up and shutdown keep these for the active database group.
extern AnsiString ActiveGroup;
extern AnsiString GroupUser;
extern AnsiString GroupPath;
extern AnsiString ConnectionString;
extern AnsiString LogFileName;
// The record-count word of the status bar and the report window's words.
extern AnsiString iRecord;
extern AnsiString ifrmShowReportPlanet;
extern AnsiString ifrmShowReportAttak;
