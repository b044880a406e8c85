// Form placement through a form definition: restored on show, saved on close,
// the take-over of the form's events, rectangles kept on a screen, and the
// window hook chains.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/WinApi.h"
#include "platform/rtti/FormText.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Streaming.h"
#include "storage/StAppXMLStorage.h"
#include "storage/StFormStorage.h"
#include "storage/StRegistration.h"
#include "tests/platform/classes/TempFolder.h"

namespace {

// A main window with the settings store and its placement, and a second
// window whose placement and edit's text use the main window's store.
class TfrmStoreMain : public TForm {
    TESK_CLASS(TfrmStoreMain, TForm)
public:
    using TForm::TForm;
    // Both start null; the published table below lets reading kMainDefinition point them at the
    // components it creates, matched by the object names in the text.
    TStAppXMLFileStorage* StAppXMLFileStorage1 = nullptr;
    TStFormStorage* StFormStorage1 = nullptr;
    // Counters the tests read. For example, shows stays 1 after Show, which shows the form's own
    // handler still ran alongside the restore.
    int shows = 0, closeQueries = 0;
    // Handed to CanClose on every close query; a test sets it false to show that a refused close
    // writes nothing.
    bool allowClose = true;
    void FormShow(TObject*) { ++shows; }
    void FormCloseQuery(TObject*, bool& CanClose) {
        ++closeQueries;
        CanClose = allowClose;
    }
};

class TfrmStoreDialog : public TForm {
    TESK_CLASS(TfrmStoreDialog, TForm)
public:
    using TForm::TForm;
    TEdit* edtName = nullptr;
    TStFormStorage* StFormStorage1 = nullptr;
};

}  // namespace

// Names here must match the definition text: the two object names fill the fields, and "FormShow"
// and "FormCloseQuery" are what the OnShow and OnCloseQuery lines refer to.
TESK_PUBLISHED(TfrmStoreMain) {
    Field("StAppXMLFileStorage1", &T::StAppXMLFileStorage1);
    Field("StFormStorage1", &T::StFormStorage1);
    Handler("FormShow", &T::FormShow);
    Handler("FormCloseQuery", &T::FormCloseQuery);
}

// Only edtName and StFormStorage1 are named, so the stored-property lines can reach the edit
// through the field table.
TESK_PUBLISHED(TfrmStoreDialog) {
    Field("edtName", &T::edtName);
    Field("StFormStorage1", &T::StFormStorage1);
}

namespace {

// Places the form at 100,120, size 400x300. The store's FileName is relative; the tests read it
// back from the temporary program folder set in SetUp.
const char* const kMainDefinition = R"(object frmStoreMain: TfrmStoreMain
  Left = 100
  Top = 120
  Width = 400
  Height = 300
  Caption = 'Placement'
  OnShow = FormShow
  OnCloseQuery = FormCloseQuery
  object StAppXMLFileStorage1: TStAppXMLFileStorage
    StorageOptions.BooleanStringTrueValues = 'TRUE, YES, Y'
    StorageOptions.BooleanStringFalseValues = 'FALSE, NO, N'
    StorageOptions.AutoEncodeValue = False
    StorageOptions.AutoEncodeEntity = False
    StorageOptions.InvalidCharReplacement = '_'
    FileName = 'TeskSettings.xml'
    RootNodeName = 'Configuration'
    SubStorages = <>
    AutoFlush = True
    AutoReload = True
  end
  object StFormStorage1: TStFormStorage
    AppStorage = StAppXMLFileStorage1
    AppStoragePath = '%FORM_NAME%\'
    StoredValues = <>
  end
end
)";

// The store is named through another form, frmStoreMain, so it resolves only while that form
// exists. Of the four StoredProps lines, only the two starting with "edtName." survive loading, as
// a test checks.
const char* const kDialogDefinition = R"(object frmStoreDialog: TfrmStoreDialog
  Left = 200
  Top = 150
  Width = 300
  Height = 200
  BorderStyle = bsDialog
  Position = poScreenCenter
  object edtName: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    Text = 'designed'
  end
  object StFormStorage1: TStFormStorage
    AppStorage = frmStoreMain.StAppXMLFileStorage1
    AppStoragePath = '%FORM_NAME%\'
    StoredProps.Strings = (
      'edtName.Text'
      'nobody.Text'
      'edtName.NoSuchProperty'
      'broken')
    StoredValues = <>
  end
end
)";

class FormStorageTest : public testing::Test {
protected:
    // Registering the storage classes lets the definition readers create TStAppXMLFileStorage and
    // TStFormStorage by name. Pointing the program folder at the temporary folder sends the
    // settings file there.
    void SetUp() override {
        RegisterStorageClasses();
        SetProgramFolderForTests(folder_.Path());
    }
    // Undoes SetUp's program folder setting so no later test writes into this test's folder.
    void TearDown() override { SetProgramFolderForTests(""); }
    // The order is construct with no owner, read the definition, then AfterConstruction. Before
    // Show the form still has its designed bounds, so the restore happens on Show, not here.
    TfrmStoreMain* NewMain() {
        auto* f = new TfrmStoreMain(nullptr);
        ReadComponentDefinition(f, kMainDefinition, "TfrmStoreMain.form");
        f->AfterConstruction();
        return f;
    }
    TfrmStoreDialog* NewDialog() {
        auto* f = new TfrmStoreDialog(nullptr);
        ReadComponentDefinition(f, kDialogDefinition, "TfrmStoreDialog.form");
        f->AfterConstruction();
        return f;
    }
    // Where the relative FileName lands under the program folder set in SetUp.
    std::filesystem::path File() const { return folder_.File("TeskSettings.xml"); }
    TempFolder folder_;
};

TEST_F(FormStorageTest, ThePlacementComesBackAfterCloseAndReopen) {
    TfrmStoreMain* form = NewMain();
    // Reading the definition turns the '%FORM_NAME%\' placeholder into the form's own name, so
    // every key below starts with "frmStoreMain\".
    EXPECT_EQ(form->StFormStorage1->AppStoragePath(), "frmStoreMain\\");
    form->Show();
    EXPECT_EQ(form->shows, 1);  // the form's own handler still runs, after the restore
    EXPECT_TRUE(form->StFormStorage1->Restored());
    // Left 250, top 260, width 500, height 350 give the rectangle 250,260,750,610 that the file
    // must hold.
    form->SetBounds(250, 260, 500, 350);
    form->Close();
    EXPECT_EQ(form->closeQueries, 1);
    EXPECT_TRUE(form->StFormStorage1->SavedSinceRestore());
    FreeObject(form);

    const AnsiString file = TempFolder::Read(File());
    // The screen-size key is "NormPos_" plus the primary screen's width and height. For example, a
    // 1920x1080 screen gives the element name "NormPos_1920x1080_".
    const AnsiString suffix = "NormPos_" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                              std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "_";
    // The saved section is indented by two spaces per level and uses CRLF line ends. ShowCmd 1 is
    // the normal window state here, next to FormVersion 0.
    EXPECT_NE(file.find("  <frmStoreMain>\r\n    <FormVersion>0</FormVersion>\r\n    <ShowCmd>1</ShowCmd>\r\n"),
              AnsiString::npos)
        << file;
    EXPECT_NE(file.find("<" + suffix + ">250,260,750,610</" + suffix + ">"), AnsiString::npos) << file;
    // The same rectangle is also written under the plain NormPos name, without the screen size.
    EXPECT_NE(file.find("<NormPos>250,260,750,610</NormPos>"), AnsiString::npos) << file;

    form = NewMain();
    EXPECT_EQ(form->BoundsRect(), TRect(100, 120, 500, 420));  // as designed until shown
    form->Show();
    EXPECT_EQ(form->BoundsRect(), TRect(250, 260, 750, 610));
    // A close the form refuses saves nothing.
    form->SetBounds(10, 10, 300, 200);
    // The close handler refuses, so the close query runs but SavedSinceRestore stays false.
    form->allowClose = false;
    form->Close();
    EXPECT_FALSE(form->StFormStorage1->SavedSinceRestore());
    form->allowClose = true;
    FreeObject(form);  // destroyed without a save since the restore: it saves now
    EXPECT_NE(TempFolder::Read(File()).find("<NormPos>10,10,310,210</NormPos>"), AnsiString::npos);
}

TEST_F(FormStorageTest, AMaximisedWindowReopensMaximised) {
    TfrmStoreMain* form = NewMain();
    form->Show();
    form->SetBounds(50, 60, 420, 320);
    // Set after the normal bounds, so those bounds stay the normal rectangle while ShowCmd records
    // maximised.
    form->SetWindowState(wsMaximized);
    form->Close();
    FreeObject(form);
    // ShowCmd 3 is the maximised state, against 1 in the earlier test.
    EXPECT_NE(TempFolder::Read(File()).find("<ShowCmd>3</ShowCmd>"), AnsiString::npos);
    form = NewMain();
    form->Show();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    // Back to normal, the window gets the saved normal rectangle: 50+420=470 and 60+320=380.
    EXPECT_EQ(form->BoundsRect(), TRect(50, 60, 470, 380));
    FreeObject(form);
}

TEST_F(FormStorageTest, ARectangleOnAVanishedScreenComesBackOnThePrimaryScreen) {
    TfrmStoreMain* form = NewMain();
    form->Show();
    form->Close();
    // The file as a second monitor, now gone, left it.
    form->StAppXMLFileStorage1->WriteString("frmStoreMain\\NormPos" + GetScreenSizeSuffix(), "3000,200,3400,500");
    FreeObject(form);

    form = NewMain();
    form->Show();
    const TMonitorInfo primary = GetMonitorInfoAt(0);
    const TRect r = form->BoundsRect();
    EXPECT_GE(r.Left, primary.WorkArea.Left);
    EXPECT_GE(r.Top, primary.WorkArea.Top);
    EXPECT_LE(r.Right, primary.WorkArea.Right);
    EXPECT_LE(r.Bottom, primary.WorkArea.Bottom);
    // Only the horizontal position moves. The top 200 already lies on the primary screen, and the
    // width stays 400 unless the work area is narrower.
    EXPECT_EQ(r.Top, 200);
    EXPECT_EQ(r.Width(), std::min(400, primary.WorkArea.Width()));
    FreeObject(form);
}

TEST_F(FormStorageTest, RectanglesStayWhereATitleCanBeReached) {
    // Two 1280x1024 screens side by side. left is also passed as the area used when a rectangle
    // meets no listed screen.
    const TRect left(0, 0, 1280, 1024), right(1280, 0, 2560, 1024);
    struct {
        const char* what;
        TRect in;
        std::vector<TRect> areas;
        // Worked values: with only the left screen, 1500..1900 shifts to 880..1280, keeping the
        // width of 400. A title at -200 drops to 0 with its height of 300 kept. -380..20 moves
        // right to 0..400. A reversed 500..100 comes back with a width of 0 at 500.
        TRect out;
    } cases[] = {
        {"inside", TRect(100, 100, 500, 400), {left}, TRect(100, 100, 500, 400)},
        {"on the second screen", TRect(1500, 100, 1900, 400), {left, right}, TRect(1500, 100, 1900, 400)},
        {"second screen gone", TRect(1500, 100, 1900, 400), {left}, TRect(880, 100, 1280, 400)},
        {"title above the screen", TRect(100, -200, 500, 100), {left}, TRect(100, 0, 500, 300)},
        {"only 20 pixels of title", TRect(-380, 100, 20, 400), {left}, TRect(0, 100, 400, 400)},
        {"larger than the screen", TRect(-5000, -5000, 5000, 5000), {left}, left},
        {"larger than the screen, title on it", TRect(1, 2, 99999, 99999), {left}, left},
        {"taller than the screen", TRect(100, 50, 500, 3000), {left}, TRect(100, 0, 500, 1024)},
        {"the widest corners", TRect(INT_MIN, 0, INT_MAX, 100), {left}, TRect(0, 0, 1280, 100)},
        {"the lowest corners", TRect(INT_MIN, INT_MIN, INT_MIN + 400, INT_MIN + 300), {left, right},
         TRect(0, 0, 400, 300)},
        {"the highest corners", TRect(INT_MAX - 400, INT_MAX - 300, INT_MAX, INT_MAX), {left},
         TRect(880, 724, 1280, 1024)},
        {"right before left", TRect(500, 100, 100, 400), {left}, TRect(500, 100, 500, 400)},
    };
    // Each case is reported by its name when it fails.
    for (const auto& c : cases) EXPECT_EQ(FitRectToWorkAreas(c.in, c.areas, left), c.out) << c.what;
}

// Positions from a damaged or hostile file open a window on the work area,
// no larger than it, and that is what the next close stores.
TEST_F(FormStorageTest, HostilePositionsOpenASaneWindow) {
    // Every rectangle must end up inside this primary work area.
    const TRect area = GetMonitorInfoAt(0).WorkArea;
    // These are extreme, reversed, overflowing and inverted coordinates written as text. One value
    // does not fit in an int.
    const char* positions[] = {"-2147483648,0,2147483647,100", "1,2,99999,99999", "2147483647,2147483647,-2147483648,-2147483648",
                               "-2147483648,-2147483648,-2147483648,-2147483648", "2147483000,5,2147483647,300",
                               "99999999999,1,2,3", "10,10,-99999,400"};
    for (const char* stored : positions) {
        SCOPED_TRACE(stored);
        // Removing the file makes each round start without the placement the previous round's
        // close saved.
        std::filesystem::remove(File());
        TfrmStoreMain* form = NewMain();
        // The same text goes under both the normal and the min/max keys, so neither can supply a
        // sane rectangle.
        form->StAppXMLFileStorage1->WriteString("frmStoreMain\\NormPos", stored);
        form->StAppXMLFileStorage1->WriteString("frmStoreMain\\MinMaxPos", stored);
        form->Show();
        const TRect r = form->BoundsRect();
        EXPECT_GT(r.Width(), 0);
        EXPECT_GT(r.Height(), 0);
        EXPECT_LE(r.Width(), area.Width());
        EXPECT_LE(r.Height(), area.Height());
        EXPECT_GE(r.Left, area.Left);
        EXPECT_GE(r.Top, area.Top);
        EXPECT_LE(r.Right, area.Right);
        EXPECT_LE(r.Bottom, area.Bottom);
        form->Close();
        FreeObject(form);
        const AnsiString file = TempFolder::Read(File());
        // The first "<NormPos>" is the plain element, since the screen-size elements continue with
        // "_" after the name. Its text must hold none of the extreme values, which means the
        // fitted rectangle is what got stored.
        const size_t at = file.find("<NormPos>"), end = file.find("</NormPos>");
        ASSERT_NE(at, AnsiString::npos) << file;
        EXPECT_EQ(file.substr(at, end - at).find("2147483"), AnsiString::npos) << file;
    }
}

// A form that may not be resized greys sizing and maximising in its window
// menu as the menu opens; the window hook doing it belongs to the placement.
TEST_F(FormStorageTest, AFormOfFixedSizeGreysSizeAndMaximiseInItsWindowMenu) {
    TfrmStoreMain* form = NewMain();
    TStFormStorage* placement = form->StFormStorage1;
    // The placement owns the window hook, so the hook goes away with the placement.
    EXPECT_EQ(placement->WinHook()->Owner(), placement);
    form->Show();
    HMENU menu = GetSystemMenu(form->Handle(), 0);
    ASSERT_NE(menu, nullptr);
    // A high word of 1 in lParam marks the popup as the window menu, which is the only case the
    // hook acts on.
    SendMessage(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);  // no hook without the option
    placement->SetPreventResize(true);  // may make the window anew, with a menu of its own
    // After a possible new window, the hook still targets the form itself, not an old handle.
    EXPECT_EQ(placement->WinHook()->Control(), form);
    menu = GetSystemMenu(form->Handle(), 0);
    // The menu is fetched again because a new window has its own window menu. The message now
    // returns 1.
    EXPECT_EQ(SendMessage(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1)), 1);
    EXPECT_NE(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Moving stays allowed; only sizing and maximising are greyed.
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Asks Win32 to revert the window menu to its default before the next check.
    GetSystemMenu(form->Handle(), 1);
    // A popup of another menu is left alone.
    SendMessage(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    FreeObject(form);
    Application->ProcessMessages();  // the hooks' releases it posted run within the test
}

TEST_F(FormStorageTest, StoredPropertiesOfASecondFormGoToTheMainStore) {
    TfrmStoreMain* main = NewMain();
    TfrmStoreDialog* dialog = NewDialog();
    // The reference across forms in kDialogDefinition resolved to the main form's store while that
    // form exists.
    ASSERT_EQ(dialog->StFormStorage1->AppStorage(), main->StAppXMLFileStorage1);
    // Lines without a component of the form, or without a ".", are dropped.
    EXPECT_EQ(dialog->StFormStorage1->StoredProps()->CommaText(), "edtName.Text,edtName.NoSuchProperty");
    dialog->Show();
    // The ampersand and angle brackets show that the value is escaped as XML entities on save. The
    // element name is the stored line with its dot turned into an underscore.
    dialog->edtName->SetText("Tesk & <Co>");
    dialog->Close();
    FreeObject(dialog);
    EXPECT_NE(TempFolder::Read(File()).find("<edtName_Text>Tesk &amp; &lt;Co&gt;</edtName_Text>"), AnsiString::npos)
        << TempFolder::Read(File());

    dialog = NewDialog();
    // A new dialog shows the designed text until Show restores the saved one.
    EXPECT_EQ(dialog->edtName->Text(), "designed");
    dialog->Show();
    EXPECT_EQ(dialog->edtName->Text(), "Tesk & <Co>");
    FreeObject(dialog);
    FreeObject(main);

    // Without the main window the dialog has no store and keeps its design.
    dialog = NewDialog();
    // With the main form freed, the reference through frmStoreMain finds nothing, and the restore
    // on Show leaves the edit unchanged.
    EXPECT_EQ(dialog->StFormStorage1->AppStorage(), nullptr);
    dialog->Show();
    EXPECT_EQ(dialog->edtName->Text(), "designed");
    FreeObject(dialog);
}

// While the restore sets the form's Position, the form and every component it
// owns, at any depth, count as designing; afterwards only what was designing
// before still is.
TEST_F(FormStorageTest, AFormAndItsComponentsAreDesigningWhileItsPositionChanges) {
    TfrmStoreDialog* dialog = NewDialog();
    // A component owned by the edit sits two levels below the form, to cover owners at any depth.
    auto* ownedByEdit = new TComponent(dialog->edtName);
    auto* alreadyDesigning = new TComponent(dialog);
    // Designing before the change, so it must still be designing afterwards.
    alreadyDesigning->SetComponentStateBits(csDesigning);
    const std::vector<TComponent*> all = {dialog, dialog->edtName, dialog->StFormStorage1, ownedByEdit,
                                          alreadyDesigning};
    auto designing = [&] {
        std::vector<bool> marks;
        for (TComponent* c : all) marks.push_back(c->InState(csDesigning));
        return marks;
    };
    // The flags follow the order of all: only alreadyDesigning starts as designing.
    const std::vector<bool> before = {false, false, false, false, true};

    std::vector<bool> during;
    // The callback runs with every component in designing state and records the states it sees.
    ChangeWhileDesigning(dialog, [&] {
        during = designing();
        dialog->SetPosition(poDesigned);
    });
    EXPECT_EQ(during, std::vector<bool>(all.size(), true));
    EXPECT_EQ(designing(), before);
    EXPECT_EQ(dialog->Position(), poDesigned);

    // A throwing callback passes the exception through, and the designing states are still put
    // back.
    EXPECT_THROW(ChangeWhileDesigning(dialog, [] { throw Exception("refused"); }), Exception);
    EXPECT_EQ(designing(), before);
    FreeObject(dialog);
}

// Writing the dialog's definition follows a renamed component in the stored
// property lines.
TEST_F(FormStorageTest, WritingTheFormRenamesTheStoredLines) {
    TfrmStoreDialog* dialog = NewDialog();
    // Renaming alone leaves the stored lines untouched; they follow the new name only when the
    // form is written.
    dialog->edtName->SetName("edtFirstName");
    EXPECT_EQ(dialog->StFormStorage1->StoredProps()->CommaText(), "edtName.Text,edtName.NoSuchProperty");
    TMemoryStream stream;
    WriteComponent(&stream, dialog);
    EXPECT_EQ(dialog->StFormStorage1->StoredProps()->CommaText(), "edtFirstName.Text,edtFirstName.NoSuchProperty");
    // The stream's bytes are copied into a string so the written text can be searched.
    const AnsiString written(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    EXPECT_NE(written.find("edtFirstName.Text"), AnsiString::npos);
    FreeObject(dialog);
}

TEST_F(FormStorageTest, TheFormGetsItsOwnHandlersBack) {
    TfrmStoreMain* form = NewMain();
    // Loading the placement replaced the form's OnShow, so the form's own handler is not installed
    // directly.
    EXPECT_FALSE(form->OnShow == TNotifyEvent(form, &TfrmStoreMain::FormShow));
    TStFormStorage* storage = form->StFormStorage1;
    // Freeing the placement alone, with the form still alive, must put the form's handlers back.
    FreeObject(storage);
    EXPECT_TRUE(form->OnShow == TNotifyEvent(form, &TfrmStoreMain::FormShow));
    EXPECT_TRUE(form->OnCloseQuery == TCloseQueryEvent(form, &TfrmStoreMain::FormCloseQuery));
    // The form had no designed OnDestroy, so none is left behind.
    EXPECT_FALSE(form->OnDestroy);
    FreeObject(form);
}

// ---------------------------------------------------------------------------
// Window hooks

struct HookLog {
    std::vector<AnsiString> calls;
    TControl* destroyOn = nullptr;
    bool handleIn = false;
    const char* name = "";
};

class TLoggingHook : public TObject {
public:
    TLoggingHook(HookLog& Log, const char* Name, bool Handles = false) : log(Log), name(Name), handles(Handles) {}
    // Reacts only to WM_USER + 1. It logs its name, runs onCall, and returns handles; true stops
    // the rest of the chain.
    bool Proc(TMessage& Msg) {
        if (Msg.Msg != WM_USER + 1) return false;
        log.calls.push_back(name);
        if (onCall) onCall();
        return handles;
    }
    // Each call builds a new hook value for this object and Proc. RemoveHook is given such a new
    // value and still finds the entry added earlier.
    TStHookProc Hook() { return TStHookProc(this, &TLoggingHook::Proc); }
    HookLog& log;
    AnsiString name;
    bool handles;
    std::function<void()> onCall;
};

class TTargetControl : public TWinControl {
public:
    explicit TTargetControl(TComponent* AOwner, HookLog& Log) : TWinControl(AOwner), log_(Log) {}
    // Answers WM_USER + 1 with the result 7 and logs "control", so the log shows where the
    // control's own handling falls among the hooks.
    void WndProc(TMessage& Msg) override {
        if (Msg.Msg == WM_USER + 1) {
            log_.calls.push_back("control");
            Msg.Result = 7;
            return;
        }
        TWinControl::WndProc(Msg);
    }

private:
    HookLog& log_;
};

TEST(WindowHook, ChainsRunInOrderAndStopWhenHandled) {
    HookLog log;
    auto* control = new TTargetControl(nullptr, log);
    // Kept so the test can check that the last removal puts the control's own WindowProc back.
    const TWndMethod original = control->WindowProc;
    TLoggingHook before(log, "before"), a(log, "A"), b(log, "B");
    ASSERT_TRUE(WndProcHook()->AddHook(control, hoAfter, a.Hook()));
    ASSERT_TRUE(WndProcHook()->AddHook(control, hoAfter, b.Hook()));
    // Added last, yet a before-entry runs ahead of the control and both after-entries, as the
    // expected log shows.
    ASSERT_TRUE(WndProcHook()->AddHook(control, hoBefore, before.Hook()));
    // After-entries that do not handle leave the control's result 7 in place.
    EXPECT_EQ(control->Perform(WM_USER + 1), 7);
    EXPECT_EQ(log.calls, (std::vector<AnsiString>{"before", "control", "A", "B"}));

    // A handles: B does not run. A before-handler that handles hides the control.
    log.calls.clear();
    a.handles = true;
    control->Perform(WM_USER + 1);
    EXPECT_EQ(log.calls, (std::vector<AnsiString>{"before", "control", "A"}));
    log.calls.clear();
    before.handles = true;
    // A handling before-entry keeps the control from running, so the result stays 0.
    EXPECT_EQ(control->Perform(WM_USER + 1), 0);
    EXPECT_EQ(log.calls, (std::vector<AnsiString>{"before"}));

    // Removing the next entry while running, and adding after the end.
    log.calls.clear();
    before.handles = false;
    a.handles = false;
    TLoggingHook late(log, "late");
    // While A runs, B (the next after-entry) is removed and late is appended. The same dispatch
    // skips B and reaches late.
    a.onCall = [&] {
        WndProcHook()->RemoveHook(control, hoAfter, b.Hook());
        WndProcHook()->AddHook(control, hoAfter, late.Hook());
    };
    control->Perform(WM_USER + 1);
    EXPECT_EQ(log.calls, (std::vector<AnsiString>{"before", "control", "A", "late"}));
    a.onCall = nullptr;

    // The last entry gone: the control has its own WindowProc back.
    for (TLoggingHook* h : {&a, &late}) WndProcHook()->RemoveHook(control, hoAfter, h->Hook());
    // A before-entry is still registered, so the control's WindowProc stays replaced.
    EXPECT_FALSE(control->WindowProc == original);
    WndProcHook()->RemoveHook(control, hoBefore, before.Hook());
    EXPECT_TRUE(control->WindowProc == original);
    FreeObject(control);
    Application->ProcessMessages();  // the hooks' releases it posted run within the test
}

TEST(WindowHook, DestroyingTheControlInsideAHandlerStopsTheChains) {
    HookLog log;
    auto* control = new TTargetControl(nullptr, log);
    TLoggingHook before(log, "before"), after(log, "after");
    WndProcHook()->AddHook(control, hoBefore, before.Hook());
    WndProcHook()->AddHook(control, hoAfter, after.Hook());
    // Runs any releases already posted, so pending counts only what this test adds.
    Application->ProcessMessages();
    const int pending = PendingHookReleases();
    // Frees the control from inside the first hook of the dispatch.
    before.onCall = [&] { FreeObject(control); };
    TMessage msg{WM_USER + 1, 0, 0, 0};
    TStHookInfos* infos = WndProcHook()->Find(control);
    ASSERT_NE(infos, nullptr);
    // Dispatches through the hooks' window method directly, holding the entry list found before
    // the control is freed.
    infos->WindowMethod(msg);
    EXPECT_EQ(log.calls, (std::vector<AnsiString>{"before"}));
    EXPECT_EQ(WndProcHook()->Find(control), nullptr);
    // Freeing the control inside the handler posts one release. It runs only when messages are
    // processed.
    EXPECT_EQ(PendingHookReleases(), pending + 1);
    Application->ProcessMessages();
    EXPECT_EQ(PendingHookReleases(), pending);
}

TEST(WindowHook, TheComponentMovesItsRegistrationWithItsControl) {
    HookLog log;
    auto* one = new TTargetControl(nullptr, log);
    auto* two = new TTargetControl(nullptr, log);
    // Owned by nothing and kept on the stack, so the test controls when it is destroyed.
    TStWindowHook hook(nullptr);
    int seen = 0;
    // Counts only WM_USER + 1, so other messages the controls receive do not change seen.
    struct Counter {
        int& n;
        void After(TObject*, TMessage& Msg, bool&) {
            if (Msg.Msg == WM_USER + 1) ++n;
        }
    } counter{seen};
    hook.SetAfterMessage(TStHookMessageEvent(&counter, &Counter::After));
    hook.SetControl(one);
    one->Perform(WM_USER + 1);
    // The registration moves from one to two. The message sent to one afterwards is not counted,
    // so seen reaches 2, not 3.
    hook.SetControl(two);
    one->Perform(WM_USER + 1);
    two->Perform(WM_USER + 1);
    EXPECT_EQ(seen, 2);
    // Moving the registration left two with exactly one after-entry.
    EXPECT_EQ(WndProcHook()->Find(two)->EntryCount(hoAfter), 1);
    // Inactive, the hook no longer counts messages sent to two.
    hook.SetActive(false);
    two->Perform(WM_USER + 1);
    EXPECT_EQ(seen, 2);
    FreeObject(two);
    // Freeing the hooked control clears the hook's Control.
    EXPECT_EQ(hook.Control(), nullptr);
    FreeObject(one);
    Application->ProcessMessages();  // the hooks' releases it posted run within the test
}

}  // namespace
