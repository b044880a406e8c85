// Start-up and shutdown of the main window: "Tesk.ini" read at the first show
// and written at close (the order of its keys and the shared ones; each
// page's own keys are in the page's source), the grid layouts, the log file,
// the database of the active group, the caption and status text, the date
// display format, the wheel hook and the application's exception event.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/uCommandGuard.h"
#include "app/uGameText.h"
#include "app/uKeyValueList.h"
#include "app/uLanguage.h"
#include "app/uCaptionFit.h"
#include "app/uMainPages.h"
#include "data/uDatamodule.h"
#include "data/uIniFiles.h"
#include "data/uSelectDB.h"
#include "editor/TeEdit.h"
#include "platform/classes/Keys.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/db/DBSort.h"
#include "platform/db/SqliteConnection.h"
#include "platform/gui/ClipboardWatch.h"
#include "platform/rtl/ScopeGuard.h"
#include "text/UtFileUtils.h"
#include "text/uHtmlClipbrd.h"

AnsiString ActiveGroup;
AnsiString GroupUser;
AnsiString GroupPath;
AnsiString ConnectionString;
AnsiString LogFileName;

namespace {

constexpr const char* SettingsFile = "Tesk.ini";
constexpr const char* DefaultConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Persist Security Info=False";
constexpr const char* MonthFirstDateFormat = "m\"/\"d\"/\"yyyy";
// The log file keeps the newest lines only.
constexpr int MaxLogLines = 10000;

AnsiString SettingsPath() { return ProgramFolder() + SettingsFile; }

AnsiString WithExtension(const AnsiString& Path, const char* Extension) {
    return std::filesystem::path(Path.c_str()).replace_extension(Extension).string();
}

}  // namespace

void ReadEditKeys(TfrmMain& W, TMyIniFile& Ini, const char* Section, std::span<const TEditSettingKey> Keys) {
    for (const TEditSettingKey& k : Keys) (W.*k.Edit)->SetText(Ini.ReadString(Section, k.Key, k.Default));
}

void WriteEditKeys(TfrmMain& W, TIniFile& Ini, const char* Section, std::span<const TEditSettingKey> Keys) {
    for (const TEditSettingKey& k : Keys) Ini.WriteString(Section, k.Key, (W.*k.Edit)->Text());
}

void ReadCheckKeys(TfrmMain& W, TMyIniFile& Ini, const char* Section, std::span<const TCheckSettingKey> Keys) {
    for (const TCheckSettingKey& k : Keys) (W.*k.Box)->SetChecked(Ini.ReadBool(Section, k.Key, true));
}

void WriteCheckKeys(TfrmMain& W, TIniFile& Ini, const char* Section, std::span<const TCheckSettingKey> Keys) {
    for (const TCheckSettingKey& k : Keys) Ini.WriteBool(Section, k.Key, (W.*k.Box)->Checked());
}

namespace {

// Reads a layout file when there is one. A file that cannot be read leaves
// the grid with the columns it was designed with, is set aside as
// "<name>.bad", and start-up goes on; the answer is the log line for it
// (empty when all went well), kept until the log file is in the pane.
AnsiString LoadLayout(TDBGridGx* Grid, const char* Name) {
    const AnsiString file = ProgramFolder() + Name;
    if (!IsRegularFile(file)) return AnsiString();
    try {
        Grid->Columns()->LoadFromFile(file);
    } catch (const Exception& e) {
        std::error_code ec;
        std::filesystem::rename(file.c_str(), (file + ".bad").c_str(), ec);
        return Format("%s - Error loading the column layout %s: %s", {LogTimeStamp(), AnsiString(Name), e.Message()});
    }
    return AnsiString();
}

// The file is replaced whole, so a failed write leaves the old layout. A grid
// that follows the fields of a closed data set holds only a placeholder
// column: that is no layout, and writing it would give the view a single
// empty column at the next start, so the file is left as it is.
void SaveLayout(TDBGridGx* Grid, const char* Name) {
    if (Grid->Columns()->State() == csDefault && !Grid->DataLinkActive()) return;
    Grid->Columns()->SaveToFile(ProgramFolder() + Name);
}

// The log file's text. A zero byte (junk, a file cut by a crash) would end
// the pane's text there, so it reads as a blank.
AnsiString ReadLogFile(const AnsiString& FileName) {
    if (!IsRegularFile(FileName)) return AnsiString();
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    AnsiString text(static_cast<size_t>(stream.Size()), '\0');
    text.resize(static_cast<size_t>(text.empty() ? 0 : stream.Read(&text[0], static_cast<int64_t>(text.size()))));
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::vector<AnsiString> SplitLogLines(const AnsiString& Text) {
    TStringList lines;
    lines.SetText(Text);
    std::vector<AnsiString> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Strings(i));
    return out;
}

// The log file's lines as this session last read or wrote them. Another
// program on the same folder writes the file too: what it added meanwhile
// is kept beside this session's own lines.
std::vector<AnsiString> LogFileLines;

// Every line of the file reaches the pane, which the close writes back.
void LoadLog(TMemo* Log, const AnsiString& FileName) {
    const AnsiString text = ReadLogFile(FileName);
    LogFileLines = SplitLogLines(text);
    if (IsRegularFile(FileName)) Log->Lines()->SetText(text);
}

// The lines another session added to the file since this one read or wrote
// it (Known): the file now begins with the end of Known (a session that
// wrote it may have cut its front) and goes on with theirs. The longest such
// beginning is found as a string search finds a pattern, over lines.
std::vector<AnsiString> LinesAddedElsewhere(const std::vector<AnsiString>& Known, const std::vector<AnsiString>& Now) {
    if (Now.empty()) return {};
    std::vector<size_t> border(Now.size(), 0);
    for (size_t i = 1, k = 0; i < Now.size(); ++i) {
        while (k > 0 && Now[i] != Now[k]) k = border[k - 1];
        if (Now[i] == Now[k]) ++k;
        border[i] = k;
    }
    size_t matched = 0;
    for (const AnsiString& line : Known) {
        while (matched > 0 && (matched == Now.size() || line != Now[matched])) matched = border[matched - 1];
        if (line == Now[matched]) ++matched;
    }
    return std::vector<AnsiString>(Now.begin() + static_cast<std::ptrdiff_t>(matched), Now.end());
}

// Whether the pane's first lines are Lines.
bool PaneBeginsWith(TStrings* Pane, const std::vector<AnsiString>& Lines) {
    if (static_cast<size_t>(Pane->Count()) < Lines.size()) return false;
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Pane->Strings(static_cast<int>(i)) != Lines[i]) return false;
    return true;
}

// The log file's lines now; a file that cannot be read is written over, as
// before there were two sessions.
std::vector<AnsiString> LogFileLinesNow(const AnsiString& FileName) {
    try {
        return SplitLogLines(ReadLogFile(FileName));
    } catch (const Exception&) {
        return {};
    }
}

// What the log file is to hold, the file holding InFile now: the pane's
// lines with those another session added to the file meanwhile after the
// ones this session found there. A pane that no longer begins with those
// (the user cleared it) gives only its own and the other session's lines.
std::vector<AnsiString> MergedLog(TMemo* Log, const std::vector<AnsiString>& InFile, bool Cut) {
    TStrings* pane = Log->Lines();
    const bool keepsKnown = PaneBeginsWith(pane, LogFileLines);
    std::vector<AnsiString> lines;
    if (keepsKnown) lines = LogFileLines;
    for (AnsiString& line : LinesAddedElsewhere(LogFileLines, InFile)) lines.push_back(std::move(line));
    for (int i = keepsKnown ? static_cast<int>(LogFileLines.size()) : 0; i < pane->Count(); ++i)
        lines.push_back(pane->Strings(i));
    if (Cut && lines.size() > static_cast<size_t>(MaxLogLines))
        lines.erase(lines.begin(), lines.end() - MaxLogLines);
    return lines;
}

AnsiString LogFileText(const std::vector<AnsiString>& Lines) {
    TStringList kept;
    for (const AnsiString& line : Lines) kept.Add(line);
    return kept.Text();
}

// The file is replaced whole, so a failed write leaves the old log. The
// pane then holds what the file does, so a later save adds only what comes
// after.
void SaveLog(TMemo* Log, const AnsiString& FileName, bool Cut) {
    std::vector<AnsiString> lines = MergedLog(Log, LogFileLinesNow(FileName), Cut);
    const AnsiString text = LogFileText(lines);
    WriteFileAtomically(FileName, text);
    LogFileLines = std::move(lines);
    TStrings* pane = Log->Lines();
    if (pane->Count() != static_cast<int>(LogFileLines.size()) || !PaneBeginsWith(pane, LogFileLines))
        pane->SetText(text);
}

// The log file holds what SaveLog would write.
bool LogSaved(TMemo* Log, const AnsiString& FileName) {
    if (!IsRegularFile(FileName)) return false;
    try {
        const AnsiString text = ReadLogFile(FileName);
        return text == LogFileText(MergedLog(Log, SplitLogLines(text), true));
    } catch (const Exception&) {
        return false;
    }
}

// Every page's runs of keys, in their places in the file.
std::vector<TSettingsKeys> SettingsKeysInPlace(const std::vector<TMainPage*>& Pages) {
    std::vector<TSettingsKeys> all;
    for (TMainPage* page : Pages)
        for (TSettingsKeys& keys : page->SettingsKeys()) all.push_back(std::move(keys));
    std::stable_sort(all.begin(), all.end(),
                     [](const TSettingsKeys& A, const TSettingsKeys& B) { return A.Place < B.Place; });
    return all;
}

}  // namespace

void ReadOrder(TMyIniFile& Ini, const TStoredOrder& Order) {
    *Order.Value = Ini.ReadString(Order.Section, Order.Key, Order.Default);
}

void WriteOrder(TIniFile& Ini, const TStoredOrder& Order) { Ini.WriteString(Order.Section, Order.Key, *Order.Value); }

TSettingsKeys OrderKeys(int Place, const TStoredOrder& Order) {
    return {Place, [Order](TMyIniFile& Ini) { ReadOrder(Ini, Order); },
            [Order](TIniFile& Ini) { WriteOrder(Ini, Order); }};
}

namespace {

void LoadFilters(TMyIniFile& Ini, const char* Section, TKeyValueList* List) {
    TStringList names;
    Ini.ReadSection(Section, &names);
    for (int i = 0; i < names.Count(); ++i)
        List->AddKeyValue(names.Strings(i), Ini.ReadString(Section, names.Strings(i), ""));
}

// True when the section holds the list's filters and no other, in any order.
bool HoldsFilters(TIniFile& Ini, const char* Section, TKeyValueList* List) {
    TStringList names;
    Ini.ReadSection(Section, &names);
    if (names.Count() != List->Count()) return false;
    for (int i = 0; i < names.Count(); ++i) {
        const int at = List->IndexOf(names.Strings(i));
        if (at < 0 || List->Strings(at) != names.Strings(i) ||
            List->GetValueByIndex(at) != Ini.ReadString(Section, names.Strings(i), ""))
            return false;
    }
    return true;
}

void SaveFilters(TIniFile& Ini, const char* Section, TKeyValueList* List) {
    if (HoldsFilters(Ini, Section, List)) return;
    Ini.EraseSection(Section);
    for (int i = 0; i < List->Count(); ++i) Ini.WriteString(Section, List->Strings(i), List->GetValueByIndex(i));
}

}  // namespace

TSettingsKeys FilterKeys(int Place, const char* Section, const std::unique_ptr<TKeyValueList>& List) {
    return {Place, [Section, &List](TMyIniFile& Ini) { LoadFilters(Ini, Section, List.get()); },
            [Section, &List](TIniFile& Ini) { SaveFilters(Ini, Section, List.get()); }};
}

namespace {

// Every saved key of "Tesk.ini", in the order of the file. The file is
// replaced once, at the end, so that it is always either the old one or the
// new one, whole (the filters are erased before they are written back); a
// close that changed nothing leaves it untouched. A write that raises
// abandons the update, and so leaves the file as it was.
void WriteSettingsFile(TfrmMain& W, const AnsiString& FileName) {
    TIniFile ini(FileName);
    ini.SetDetectUtf8(true);  // written back in the form it was read
    TIniFileUpdate update(ini);
    ini.WriteString("DataBase", "ActiveGroup", ActiveGroup);
    ini.WriteBool("General", "ShowHints", W.ShowHint());
    ini.WriteInteger("General", "ActivePageIndex", W.pcMain->ActivePageIndex());
    ini.WriteString("General", "ActiveLanguage", W.ActiveLanguage());
    ini.WriteString("General", "AccessDateFormat", W.AccessDateFormat);
    ini.WriteBool("General", "AutoCopyReportToClipboard", W.AutoCopyReportToClipboard);
    ini.WriteBool("General", "WatchClipboard", W.mnuWatchClipboard->Checked());
    ini.WriteBool("General", "PlaySounds", W.mnuPlaySounds->Checked());
    for (const TSettingsKeys& keys : SettingsKeysInPlace(W.Pages())) keys.Write(ini);
}

}  // namespace

// ---------------------------------------------------------------- window events
void TfrmMain::FormCreate(TObject*) {
    Shown = false;
    ErrorRecorded = false;
    if (!dmMain) dmMain = new TdmMain(this);
    dmMain->OnUpdateCaption = TNotifyEvent(this, &TfrmMain::UpdateCaption);
    dmMain->OnCompactionFailed = TLogMessage(this, &TfrmMain::CompactionFailed);
    dmMain->OnDatabaseLeft = TLogMessage(this, &TfrmMain::DatabaseLeft);
    for (TDataSource* source : ViewSources()) {
        source->OnDataChange = TDataChangeEvent(this, &TfrmMain::ViewDataChange);
        source->OnStateChange = TNotifyEvent(this, &TfrmMain::ViewStateChange);
    }
    Clipboard = std::make_unique<THtmlClipboard>();
    AddClipboardListener(TClipboardChangeEvent(this, &TfrmMain::ClipboardNotice));
    for (TMainPage* page : Pages()) page->Created();
    for (const auto& [page, description] : DescribedPages())
        for (TAction* action : description.RowActions) action->OnUpdate = TNotifyEvent(this, &TfrmMain::PageActionUpdate);
}

// A failure ends the first show where it happened; the window stays up with
// the error recorded, so that closing it saves nothing.
void TfrmMain::FormShow(TObject*) {
    try {
        FirstShow();
    } catch (...) {
        Application->HandleException(this);
    }
}

void TfrmMain::FirstShow() {
    // What a write killed before its rename left; the files it was to
    // replace are whole, and are read next.
    RemoveLeftoverWrites(ProgramFolder());
    actLoadSettings->Execute();
    srand(GetTickCount());
    for (TMainPage* page : Pages()) page->FirstShown();
    dmMain->OnLogMessage = TLogMessage(this, &TfrmMain::DataModuleLogMessage);
    Shown = true;
    FocusActivePage();
}

// The wheel moves the focused control's rows: the window starts on the shown
// page's grid or text, not on the tab bar, whose rows are the pages.
void TfrmMain::FocusActivePage() {
    const TDescribedPage* shown = ShownPage();
    if (shown && shown->Description.Focus && shown->Description.Focus->CanFocus())
        SetActiveControl(shown->Description.Focus);
}

bool TfrmMain::CloseQuery() {
    closing_ = true;
    return TForm::CloseQuery();
}

// The window closes in any case. While an import or a reprocessing pass runs,
// its commands are disabled and the files it is changing are still moving, so
// the save waits for its end; the program ends right after, as its progress
// window says.
void TfrmMain::FormClose(TObject*, TCloseAction&) {
    closing_ = true;
    CloseAfterCommand([this] { SaveAtClose(); });
}

void TfrmMain::SaveAtClose() {
    // Called directly: the action is only the menu's way to it.
    if (Shown || !ErrorRecorded) {
        actSaveSettingsExecute(actSaveSettings);
    } else {
        try {
            dmMain->CloseDatabase();
        } catch (const Exception& e) {
            ReportSettingsProblem(e.Message());
        }
    }
    if (!closeProblems_.empty()) {
        AnsiString text = "Tesk could not save everything before closing; these files keep what they held before:\r";
        for (const AnsiString& problem : closeProblems_) text += "\r" + problem;
        for (const AnsiString& note : closeNotes_) text += "\r\r" + note;
        closeProblems_.clear();
        closeNotes_.clear();
        MessageDlg(text, mtError, MsgDlgButtons({mbOK}));
    } else if (!closeNotes_.empty()) {
        AnsiString text;
        for (const AnsiString& note : closeNotes_) text += (text.empty() ? "" : "\r\r") + note;
        closeNotes_.clear();
        MessageDlg(text, mtWarning, MsgDlgButtons({mbOK}));
    }
    try {
        for (TMainPage* page : Pages()) page->Closed();
    } catch (...) {
    }
}

void TfrmMain::FormDestroy(TObject*) {
    // A data module that outlives the window (it compacts when it goes) no
    // longer reports to it.
    if (dmMain) {
        if (dmMain->OnCompactionFailed == TLogMessage(this, &TfrmMain::CompactionFailed))
            dmMain->OnCompactionFailed = nullptr;
        if (dmMain->OnDatabaseLeft == TLogMessage(this, &TfrmMain::DatabaseLeft)) dmMain->OnDatabaseLeft = nullptr;
        if (dmMain->OnLogMessage == TLogMessage(this, &TfrmMain::DataModuleLogMessage)) dmMain->OnLogMessage = nullptr;
        for (TDataSource* source : ViewSources()) {
            if (source->OnDataChange == TDataChangeEvent(this, &TfrmMain::ViewDataChange)) source->OnDataChange = nullptr;
            if (source->OnStateChange == TNotifyEvent(this, &TfrmMain::ViewStateChange)) source->OnStateChange = nullptr;
        }
    }
    for (TMainPage* page : Pages()) page->Closed();
    Clipboard.reset();
    RemoveClipboardListener(TClipboardChangeEvent(this, &TfrmMain::ClipboardNotice));
}

void TfrmMain::ClipboardNotice(bool OwnChange) {
    if (!OwnChange && OnClipboardChanged) OnClipboardChanged(this);
}

void TfrmMain::FormResize(TObject*) {
    int width = Width();
    if (sbMain->Panels()->Count() > 0) sbMain->Panels()->Items(0)->SetWidth(width - width / 4);
    for (TMainPage* page : Pages()) page->Resized();
    FitPastePanels();
}

// The paste pages' options and buttons show their whole captions in the
// platform's font and the language in force: each page's panel grows to its
// widest caption (the memo beside it keeps at least a quarter of the window).
void TfrmMain::FitPastePanels() {
    constexpr int DesignedWidth = 380;
    for (const auto& [page, description] : DescribedPages())
        if (description.OptionsPanel) FitOptionsPanel(description.OptionsPanel, DesignedWidth, ClientWidth() * 3 / 4);
}

// The settings stores report a file they had to set aside or could not
// write through the application's exception handling; the user hears of
// those. Everything else is only recorded.
void TfrmMain::ApplicationEvents1Exception(TObject* Sender, Exception* E) {
    if (dynamic_cast<TStCustomAppStorage*>(Sender) || dynamic_cast<TStFormPlacement*>(Sender)) {
        ReportSettingsProblem(E->Message());
        return;
    }
    if (dynamic_cast<EDatabaseDamaged*>(E)) ReportDamagedDatabase(E->Message());
    // The user can do something about a file another program holds (or one
    // gone): the command that met it says so, in a box, as often as it is tried.
    if (dynamic_cast<EDatabaseUnavailable*>(E)) {
        const AnsiString line = Format("%s - Error: %s", {LogTimeStamp(), E->Message()});
        if (closing_)
            closeProblems_.push_back(E->Message());
        else
            MessageDlg(E->Message(), mtWarning, MsgDlgButtons({mbOK}));
        LogLine(line);
    }
    ErrorRecorded = true;
}

void TfrmMain::ReportSettingsProblem(const AnsiString& Text) { ReportProblem(Text, !Shown); }

void TfrmMain::ReportDamagedDatabase(const AnsiString& Cause) {
    if (dmMain->DamageTold) return;
    dmMain->DamageTold = true;
    ReportProblem(dmMain->DamagedDatabaseMessage(Cause), true);
}

void TfrmMain::ReportProblem(const AnsiString& Text, bool Box) {
    if (std::find(reportedProblems_.begin(), reportedProblems_.end(), Text) != reportedProblems_.end()) return;
    reportedProblems_.push_back(Text);
    const AnsiString line = Format("%s - Error: %s", {LogTimeStamp(), Text});
    if (closing_) {
        closeProblems_.push_back(Text);
    } else if (Box) {
        MessageDlg(Text, mtError, MsgDlgButtons({mbOK}));
    }
    LogLine(line);
}

// Told as a file that could not be saved: at a group switch in the log, at
// the close in its box as well.
void TfrmMain::CompactionFailed(TObject*, const AnsiString& Text) { ReportSettingsProblem(Text); }

// A file gone keeps nothing written since it went: told as a file not saved.
// One another program holds lost nothing: a note in the log, and at the close
// in its one box, so the user knows why it was not compacted.
void TfrmMain::DatabaseLeft(TObject*, const AnsiString& Text) {
    if (dmMain->FileGone) {
        ReportSettingsProblem(Text);
        return;
    }
    if (std::find(reportedProblems_.begin(), reportedProblems_.end(), Text) != reportedProblems_.end()) return;
    reportedProblems_.push_back(Text);
    if (closing_) closeNotes_.push_back(Text);
    LogLine(Format("%s - Warning: %s", {LogTimeStamp(), Text}));
}

void TfrmMain::LogLine(const AnsiString& Line) {
    if (logLoaded_)
        AddToLog(Line);
    else
        heldLogLines_.push_back(Line);
}

void TfrmMain::LogFileLoaded() {
    logLoaded_ = true;
    std::vector<AnsiString> held;
    held.swap(heldLogLines_);
    for (const AnsiString& line : held) AddToLog(line);
}

// A wheel notch becomes an Up or Down key for the same window, so grids and
// memos move one row per notch.
void TfrmMain::AppMessage(TMsg& Msg, bool& Handled) {
    if (Msg.message != WM_MOUSEWHEEL) return;
    Msg.message = WM_KEYDOWN;
    Msg.wParam = static_cast<int32_t>(Msg.wParam) > 0 ? VK_UP : VK_DOWN;
    Handled = false;
}

// ---------------------------------------------------------------- settings
void TfrmMain::actLoadSettingsExecute(TObject*) {
    TMyIniFile ini(SettingsPath());
    // The groups are made by hand, in an editor that may save UTF-8.
    ini.SetDetectUtf8(true);
    // Keys the file lacks and cannot take back (a full disk, a file that
    // cannot be replaced) are told once; the load goes on with the defaults.
    AnsiString eraseFailure;
    TScopeGuard reportWriteBack([&] {
        const AnsiString& failure = ini.WriteBackFailure().empty() ? eraseFailure : ini.WriteBackFailure();
        if (!failure.empty())
            ReportSettingsProblem(failure + ". The settings missing from it take their default values");
    });
    const auto loadLayout = [this](TDBGridGx* Grid, const char* Name) {
        const AnsiString line = LoadLayout(Grid, Name);
        if (!line.empty()) LogLine(line);
    };
    ActiveGroup = ini.ReadString("DataBase", "ActiveGroup", "");
    GroupUser = ini.ReadString("DBGroup", ActiveGroup + "_User", "");
    GroupPath = ini.ReadString("DBGroup", ActiveGroup + "_Path", ProgramFolder() + "Tesk.mdb");
    ConnectionString = ini.ReadString("DataBase", "ConnectionString", DefaultConnectionString);

    SetActiveLanguage(ini.ReadString("General", "ActiveLanguage", ""));

    SetShowHint(ini.ReadBool("General", "ShowHints", true));
    mnuHints->SetChecked(ShowHint());
    AccessDateFormat = ini.ReadString("General", "AccessDateFormat", MonthFirstDateFormat);
    if (SameText(AccessDateFormat, MonthFirstDateFormat))
        mnummddyyyy->SetChecked(true);
    else
        mnuddmmyyyy->SetChecked(true);
    AutoCopyReportToClipboard = ini.ReadBool("General", "AutoCopyReportToClipboard", true);
    mnuWatchClipboard->SetChecked(ini.ReadBool("General", "WatchClipboard", true));
    mnuPlaySounds->SetChecked(ini.ReadBool("General", "PlaySounds", true));

    // Saved filters of older versions move into "Filter". Their keys are
    // only looked for, never written back: a file without them is left alone.
    if (ini.SectionExists("CustomFilter")) {
        try {
            for (int n = 0;; ++n) {
                AnsiString caption = ini.TIniFile::ReadString("CustomFilter", "Caption" + std::to_string(n), "");
                if (caption.empty()) break;
                ini.WriteString("Filter", caption,
                                ini.TIniFile::ReadString("CustomFilter", "Filter" + std::to_string(n), ""));
            }
        } catch (const Exception&) {
        }
        try {
            ini.EraseSection("CustomFilter");
        } catch (const EIniFileException& e) {
            // The old section stays, to be moved again at the next start.
            eraseFailure = e.Message();
        }
    }
    for (const TSettingsKeys& keys : SettingsKeysInPlace(Pages())) keys.Read(ini);
    for (const auto& [page, description] : DescribedPages())
        if (description.Layout) loadLayout(description.Grid, description.Layout);
    for (TMainPage* page : Pages()) page->GroupChosen();

    TakeUsableOrders();

    LogFileName = WithExtension(GroupPath, ".log");
    LoadLog(memLog, LogFileName);
    LogFileLoaded();

    // A format that names no file cannot open one; the file keeps it (it is
    // never saved), this start uses the default.
    if (ConnectionStringValue(FillConnectionFormat(ConnectionString, GroupPath), "Data Source").empty()) {
        LogLine(Format("%s - Error: [DataBase] ConnectionString=%s in %s names no Data Source; the default is used",
                       {LogTimeStamp(), ConnectionString, AnsiString(SettingsFile)}));
        ConnectionString = DefaultConnectionString;
    }
    dmMain->OpenDatabase(GroupPath, ConnectionString);

    int page = ini.ReadInteger("General", "ActivePageIndex", 0);
    if (page >= 0 && page < pcMain->PageCount()) pcMain->SetActivePageIndex(page);
    UpdateDateDisplayFormat();
}

void TfrmMain::TakeUsableOrders() {
    for (const auto& [page, description] : DescribedPages()) {
        if (!description.Order) continue;
        const TStoredOrder& o = *description.Order;
        TDataSet* view = description.Source->DataSet();
        // The views' fields are made with the data module, so a closed view knows them.
        AnsiString problem;
        try {
            for (const TDbSortKey& key : ParseSortText(*o.Value))
                if (!view->FindField(key.name)) problem = "Field '" + key.name + "' not found";
        } catch (const EDatabaseError& e) {
            problem = e.Message();
        }
        if (problem.empty()) continue;
        LogLine(Format("%s - Error: [%s] %s=%s in %s cannot order the view (%s); it is ordered by %s",
                       {LogTimeStamp(), AnsiString(o.Section), AnsiString(o.Key), *o.Value, AnsiString(SettingsFile),
                        problem, AnsiString(o.Default)}));
        *o.Value = o.Default;
    }
}

void TfrmMain::actSaveSettingsExecute(TObject*) {
    // Each file on its own: one that cannot be written keeps its old contents
    // and is reported, and the others are saved all the same. The log goes
    // last, so that it keeps those reports.
    const auto attempt = [this](const std::function<void()>& Save) {
        try {
            Save();
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            ReportSettingsProblem(own ? own->Message() : AnsiString(e.what()));
        }
    };
    attempt([this] { WriteSettingsFile(*this, SettingsPath()); });
    for (const TDescribedPage& page : DescribedPages())
        if (const TPageDescription& view = page.Description; view.Layout)
            attempt([&view] { SaveLayout(view.Grid, view.Layout); });
    // The layouts are written from the open views; the database is closed
    // (and compacted) only then, and before the log, which so keeps a
    // compaction that failed.
    const bool logSaved = LogSaved(memLog, LogFileName);
    attempt([] { dmMain->CloseDatabase(); });
    // A log that held everything before the close loses only the close's own
    // notes when it cannot be written (a full disk, which the compaction
    // found too): nothing the user did is lost, so no box says so.
    if (logSaved) {
        try {
            SaveLog(memLog, LogFileName, true);
        } catch (const Exception&) {
        }
    } else {
        attempt([this] { SaveLog(memLog, LogFileName, true); });
    }
}

// ---------------------------------------------------------------- group switch
void TfrmMain::actSelectUserExecute(TObject*) {
    std::unique_ptr<TfrmSelectDB, TFormFree> dialog(CreateForm<TfrmSelectDB>(this));
    ApplyLanguageToSelectDBForm(dialog.get(), activeLanguage_);
    dialog->ActiveGroup = ActiveGroup;
    if (dialog->ShowModal() != mrOk) return;
    // OK over an empty list chose no group: the open database stays.
    TDataSet* groups = dmMain->viewGroup;
    if (!groups->Active() || groups->IsEmpty()) {
        groups->Close();
        return;
    }
    SwitchToSelectedGroup();
}

void TfrmMain::SwitchToSelectedGroup() {
    TDataSet* groups = dmMain->viewGroup;
    try {
        SaveLog(memLog, LogFileName, false);
    } catch (const Exception& e) {
        // Clearing the pane now would lose its lines: the switch waits until
        // the log can be written.
        const AnsiString text = e.Message() + ". The open database stays, and the log pane keeps its lines";
        groups->Close();
        MessageDlg(text, mtError, MsgDlgButtons({mbOK}));
        LogLine(Format("%s - Error: %s", {LogTimeStamp(), text}));
        return;
    }
    memLog->Lines()->Clear();
    // What the switch logs (the file left that could not be compacted) goes
    // after the lines of the new group's log.
    logLoaded_ = false;

    ActiveGroup = groups->FieldByName("GroupName")->AsString();
    GroupUser = groups->FieldByName("GroupUser")->AsString();
    GroupPath = groups->FieldByName("GroupPath")->AsString();
    groups->Close();

    LogFileName = WithExtension(GroupPath, ".log");
    for (TMainPage* page : Pages()) page->GroupChosen();
    // The new group's log comes into the pane whatever the open does, so that
    // the close never writes an empty pane over it.
    try {
        dmMain->OpenDatabase(GroupPath, ConnectionString);
        pcMainChange(pcMain);
    } catch (...) {
        LoadLog(memLog, LogFileName);
        LogFileLoaded();
        throw;
    }
    LoadLog(memLog, LogFileName);
    LogFileLoaded();
}

// ---------------------------------------------------------------- caption and status
void TfrmMain::UpdateCaption(TObject*) {
    static const AnsiString format = FromUtf8Literal("Tesk v%sr (%s) [База: %s]");
    SetCaption(Format(format, {dmMain->ProgramVersion, activeLanguage_, ActiveGroup}));
}

void TfrmMain::SetStatusText(const AnsiString& Text, int Count) {
    if (sbMain->Panels()->Count() < 2) return;
    sbMain->Panels()->Items(1)->SetText(Text + " " + (Count == 0 ? AnsiString() : std::to_string(Count)));
}

// Every date of the views (the scans, the attacks, the combats) in the chosen order.
void TfrmMain::UpdateDateDisplayFormat() {
    AnsiString format = mnuddmmyyyy->Checked() ? "dd.mm.yyyy" : "mm.dd.yyyy";
    for (TDataSource* source : ViewSources()) {
        TDataSet* view = source->DataSet();
        for (int i = 0; i < view->FieldCount(); ++i)
            if (auto* d = dynamic_cast<TDateTimeField*>(view->Fields()->Fields(i))) d->SetDisplayFormat(format);
    }
    pcMainChange(pcMain);
}
