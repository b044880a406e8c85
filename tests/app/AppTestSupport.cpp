/*
 * Sets up and tears down the main window's tests. The fixture's constructor points the program
 * folder and the dialog and system services at fakes, writes the shipped English language file and
 * an empty database into a temporary folder, and makes the data module. Open, Start and ShowOn
 * then build the window on that folder, and the destructor undoes each replacement in turn. The
 * free helpers read a grid's columns, the log pane and the shown progress window, and
 * ProgressWatch samples progress captions from a one-millisecond timer while a command runs.
 */
#include "tests/app/AppTestSupport.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Forms.h"

namespace apptest {

std::string ShippedFile(const std::string& relative) {
    // The root comes from TESK_SOURCE_DIR, so the file is read from the source tree's resources
    // folder, not from the temporary program folder.
    return ReadFile(std::string(TESK_SOURCE_DIR) + "/resources/" + relative);
}

void MakeEmptyDatabase(const std::string& path) { ExecSql(path, datatest::SchemaSql()); }

MainWindowFixture::MainWindowFixture()
    : dialogs(std::make_shared<TScriptedDialogService>()), system(std::make_shared<TRecordingSystemService>()) {
    // The program folder is redirected first, so the language file and database written next sit
    // where the program looks; the destructor sets it back to empty.
    SetProgramFolderForTests(folder.File(""));
    SetDialogService(dialogs);
    SetSystemService(system);
    WriteFile(folder.File("English.lng"), ShippedFile("lang/English.lng"));
    MakeEmptyDatabase(folder.File("Tesk.mdb"));
    // The data module is made once here; Free deletes it, and Start makes a fresh one only when
    // none exists.
    dmMain = new TdmMain(nullptr);
}

TfrmMain* MainWindowFixture::Open() {
    form = CreateForm<TfrmMain>(nullptr);
    // The global frmMain is set to this window too, so code reaching the window through the global
    // finds it; Free clears both.
    frmMain = form;
    return form;
}

void MainWindowFixture::Free() {
    // The window is freed before the data module, and each pointer is nulled, so a later Free (as
    // the destructor's) does nothing more.
    if (form) FreeObject(form);
    form = nullptr;
    frmMain = nullptr;
    if (dmMain) FreeObject(dmMain);
    dmMain = nullptr;
}

TfrmMain* MainWindowFixture::Start() {
    // A second Start frees the earlier window and data module, so the new window reads the
    // settings and the database again from the folder.
    if (form) Free();
    if (!dmMain) dmMain = new TdmMain(nullptr);
    Open()->Show();
    return form;
}

TfrmMain* MainWindowFixture::ShowOn(const std::string& RowsSql) {
    // The rows and an ini naming English are written before the window is built, so its first show
    // finds both.
    ExecSql(folder.File("Tesk.mdb"), RowsSql);
    WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    Open()->SetBounds(0, 0, 1100, 700);
    form->Show();
    return form;
}

void MainWindowFixture::ShowPage(TTabSheet* Page) {
    form->pcMain->SetActivePage(Page);
    // The change handler is called directly after the page is set, as a tab click leads to it;
    // ProcessMessages then lets the layout and painting that follow run.
    form->pcMainChange(form->pcMain);
    Application->ProcessMessages();
}

MainWindowFixture::~MainWindowFixture() {
    // Any end request a test left is cleared before the services and program folder are reset, so
    // the next fixture starts without it.
    Free();
    TakeTermination();
    SetDialogService(nullptr);
    SetSystemService(nullptr);
    SetProgramFolderForTests("");
}

TColumnGx* ColumnOf(TDBGridGx* Grid, const char* FieldName) {
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        if (SameText(Grid->Columns()->Items(i)->FieldName(), FieldName)) return Grid->Columns()->Items(i);
    // A non-fatal failure: the test goes on, so a caller must check for nullptr before using the
    // column.
    ADD_FAILURE() << "no column " << FieldName;
    return nullptr;
}

std::string LastLog(TfrmMain* Form) {
    const int n = Form->memLog->Lines()->Count();
    if (n == 0) return "";
    std::string line = Form->memLog->Lines()->Strings(n - 1);
    size_t p = line.find(" - ");
    // For "10:00:01 - Message: done" this gives "Message: done"; a line without " - " comes back
    // whole.
    return p == std::string::npos ? line : line.substr(p + 3);
}

bool TakeTermination() {
    // Pending messages are handled first, so an end request posted from a handler is seen when
    // Terminated is read.
    Application->ProcessMessages();
    bool ended = Application->Terminated();
    // Run returns at once when an end was requested, and clears the request.
    if (ended) Application->Run();
    return ended;
}

TfrmProgress* ShownProgress() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i)); p && IsWindowVisible(p->Handle())) return p;
    return nullptr;
}

ProgressWatch::ProgressWatch(std::function<bool(TfrmProgress*)> StopWhen)
    : stopWhen_(std::move(StopWhen)), timer_(new TTimer(nullptr)) {
    // One millisecond makes the timer due at every message-loop pass the command allows.
    timer_->SetInterval(1);
    timer_->SetOnTimer(TNotifyEvent(this, &ProgressWatch::Tick));
    // Due by the command's first pass of the message loop, which is the
    // progress window's first show.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

ProgressWatch::~ProgressWatch() { FreeObject(timer_); }

void ProgressWatch::Tick(TObject*) {
    TfrmProgress* p = ShownProgress();
    if (!p) return;
    const std::string caption = p->lblProgress->Caption();
    // A caption is kept only when it differs from the last kept one: A, A, B, A gives A, B, A.
    if (Captions.empty() || Captions.back() != caption) Captions.push_back(caption);
    // Stopped makes the close happen at most once, though later ticks may still find the window
    // shown.
    if (!Stopped && stopWhen_ && stopWhen_(p)) {
        Stopped = true;
        // Posting WM_CLOSE lets the command meet the close on its next message pass, the way a
        // user's close of the window arrives.
        PostMessage(p->Handle(), WM_CLOSE, 0, 0);
    }
}

}  // namespace apptest
