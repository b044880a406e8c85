// The main window as a keyboard user and a small screen meet it: dialogs open
// whole on the screen wherever the window stands, the paste boxes show their
// caret, the menu bar opens by F10 and Alt, the arrows move the choice of a
// radio group and the focused check box shows a focus mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uFilterEditor.h"
#include "app/uFind.h"
#include "platform/gui/InputSimulation.h"
#include "text/uHtmlClipbrd.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

TRect WorkArea() { return GetMonitorInfoAt(0).WorkArea; }

bool Within(const TRect& Inner, const TRect& Outer) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

std::string Describe(const TRect& R) {
    return std::to_string(R.Left) + "," + std::to_string(R.Top) + " - " + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom);
}

// The whole window as the desktop shows it, its frame counted.
TRect OuterRect(TCustomForm* Form) {
    TRect r = Form->BoundsRect();
    const TRect m = GetDesktopFrameMargins(Form->Handle());
    return TRect(r.Left, r.Top, r.Right + m.Left + m.Right, r.Bottom + m.Top + m.Bottom);
}

TEST(ScreenAndKeyboardTest, FindAndTheFilterEditorOpenWithinTheScreenFromAWindowInItsCorner) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    const TRect area = WorkArea();
    // The window dragged to the bottom right, most of it past the screen's edge.
    w->SetBounds(area.Right - 470, area.Bottom - 190, 1000, 698);
    Application->ProcessMessages();

    TRect find;
    {
        ModalDriver<TfrmFind> driver({[&](TfrmFind* d) {
            find = OuterRect(d);
            SaveWindowImage(d->Handle(), "/tmp/tesk-find-corner.png");
            d->SetModalResult(FindResultCancel);
        }});
        w->grdPlanet->SetFocus();
        SimulateKey(w->grdPlanet->Handle(), 'F', ssCtrl);
        EXPECT_EQ(driver.StepsRun(), 1u);
    }
    EXPECT_TRUE(Within(find, area)) << Describe(find) << " on " << Describe(area);

    TRect editor;
    {
        ModalDriver<TfrmFilterEditor> driver({[&](TfrmFilterEditor* e) {
            editor = OuterRect(e);
            e->actCancel->Execute();
        }});
        w->actEditFilters->Execute();
        EXPECT_EQ(driver.StepsRun(), 1u);
    }
    EXPECT_TRUE(Within(editor, area)) << Describe(editor) << " on " << Describe(area);
}

// ---------------------------------------------------------------- the paste boxes

std::string Lines(int Count) {
    std::string text;
    for (int i = 1; i <= Count; ++i) text += (i > 1 ? "\r\n" : "") + ("Metal " + std::to_string(i * 1000));
    return text;
}

int FirstVisibleLine(TMemo* Memo) { return static_cast<int>(Memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0)); }
int CaretLine(TMemo* Memo) { return static_cast<int>(Memo->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)); }
// The line shown at the bottom of the box.
int LastVisibleLine(TMemo* Memo) {
    const int at = static_cast<int>(Memo->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(4, Memo->ClientHeight() - 4)));
    return static_cast<int>(Memo->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(at), 0));
}

TEST(ScreenAndKeyboardTest, ThePasteBoxesShowTheCaretAfterAPasteTypingAndCaretKeys) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    w->SetBounds(0, 0, 1000, 698);
    struct Box {
        TTabSheet* Page;
        TMemo* Memo;
    } const boxes[] = {{w->tsProcessSpyReports, w->memSpy},
                       {w->tsProcessCombatReports, w->memCombat},
                       {w->tsParseAlliances, w->memAlliance}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.Memo->Name());
        f.ShowPage(b.Page);
        TMemo* memo = b.Memo;
        const HWND h = memo->Handle();
        SimulateClick(h, 20, 10);
        w->Clipboard->SetAsText(Lines(60));
        SimulateKey(h, 'V', ssCtrl);
        SimulateTyping(h, "#");
        Application->ProcessMessages();
        ASSERT_EQ(memo->Text(), Lines(60) + "#");
        ASSERT_EQ(CaretLine(memo), 59);
        EXPECT_GT(FirstVisibleLine(memo), 0);
        EXPECT_LE(FirstVisibleLine(memo), 59);
        EXPECT_GE(LastVisibleLine(memo), 59);
        if (memo == w->memSpy) SaveWindowImage(w->Handle(), "/tmp/tesk-spy-box-after-paste.png");

        // Back to the top by the keys, and down again.
        SimulateKey(h, VK_HOME, ssCtrl);
        Application->ProcessMessages();
        EXPECT_EQ(CaretLine(memo), 0);
        EXPECT_EQ(FirstVisibleLine(memo), 0);
        SimulateKey(h, VK_END, ssCtrl);
        Application->ProcessMessages();
        EXPECT_EQ(CaretLine(memo), 59);
        EXPECT_GE(LastVisibleLine(memo), 59);
        memo->Clear();
    }
}

// ---------------------------------------------------------------- the keyboard road

struct TClicks {
    int Count = 0;
    void Click(TObject*) { ++Count; }
};

TEST(ScreenAndKeyboardTest, F10OrAltAloneLeadIntoTheMenuBarWhereArrowsAndEnterReachTheItems) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->grdPlanet->SetFocus();
    const HWND h = w->grdPlanet->Handle();
    TClicks menuOpened;
    w->m1->OnClick = MakeEvent(&menuOpened, &TClicks::Click);
    auto press = [&](WORD Key) {
        SimulateKey(h, Key);
        Application->ProcessMessages();
    };

    // F10 marks the first menu of the bar, Down opens it; Escape closes it
    // and a second Escape leaves the bar.
    press(VK_F10);
    EXPECT_EQ(menuOpened.Count, 0);
    press(VK_DOWN);
    EXPECT_EQ(menuOpened.Count, 1);
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    EXPECT_EQ(GetFocus(), h);

    // Alt alone, then the arrows to "Planets" and Enter on its first item, "Find...".
    {
        ModalDriver<TfrmFind> driver({[](TfrmFind* d) { d->SetModalResult(FindResultCancel); }});
        for (WORD key : {WORD(VK_MENU), WORD(VK_RIGHT), WORD(VK_RIGHT), WORD(VK_DOWN), WORD(VK_RETURN)}) press(key);
        EXPECT_EQ(driver.StepsRun(), 1u);
    }
    EXPECT_EQ(menuOpened.Count, 1);

    // Alt held with another key is no way into the bar: the key goes on to the window.
    {
        ModalDriver<TfrmFind> driver({[](TfrmFind* d) { d->SetModalResult(FindResultCancel); }});
        SimulateKey(h, VK_SHIFT, ssAlt);
        press(VK_DOWN);
        EXPECT_EQ(menuOpened.Count, 1);
        // Back in the window, Ctrl+F reaches it.
        SimulateKey(h, 'F', ssCtrl);
        Application->ProcessMessages();
        EXPECT_EQ(driver.StepsRun(), 1u);
    }
}

// Two pictures of a control differ.
bool LooksDifferent(const TWindowImage& A, const TWindowImage& B) {
    return A.Width != B.Width || A.Height != B.Height || A.Pixels != B.Pixels;
}

TEST(ScreenAndKeyboardTest, TheArrowsMoveTheChoiceOfARadioGroupAndTheFocusedButtonShowsAMark) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    std::vector<int> chosen;
    bool radioMarked = false, checkMarked = false;
    ModalDriver<TfrmFind> driver({[&](TfrmFind* d) {
        const HWND value = d->edtValue->Handle();
        d->edtValue->SetFocus();
        // Tab goes to the chosen field, "Player".
        SimulateKey(value, VK_TAB);
        Application->ProcessMessages();
        chosen.push_back(d->grpField->ItemIndex());
        for (WORD key : {WORD(VK_DOWN), WORD(VK_DOWN), WORD(VK_DOWN), WORD(VK_UP), WORD(VK_RIGHT), WORD(VK_LEFT)}) {
            ASSERT_NE(GetFocus(), nullptr);
            SimulateKey(GetFocus(), key);
            Application->ProcessMessages();
            chosen.push_back(d->grpField->ItemIndex());
        }
        const TWindowImage radioFocused = GetWindowImage(d->grpField->Handle());
        SaveWindowImage(d->Handle(), "/tmp/tesk-find-radio-focused.png");
        // On to the check box: the group keeps its choice and loses the mark.
        SimulateKey(GetFocus(), VK_TAB);
        Application->ProcessMessages();
        EXPECT_EQ(GetFocus(), d->cbxClearFilter->Handle());
        radioMarked = LooksDifferent(radioFocused, GetWindowImage(d->grpField->Handle()));
        const TWindowImage checkFocused = GetWindowImage(d->cbxClearFilter->Handle());
        SaveWindowImage(d->Handle(), "/tmp/tesk-find-check-focused.png");
        SimulateKey(GetFocus(), VK_TAB);
        Application->ProcessMessages();
        checkMarked = LooksDifferent(checkFocused, GetWindowImage(d->cbxClearFilter->Handle()));
        EXPECT_TRUE(d->cbxClearFilter->Checked());
        d->SetModalResult(FindResultCancel);
    }});
    SimulateKey(w->grdPlanet->Handle(), 'F', ssCtrl);
    Application->ProcessMessages();
    EXPECT_EQ(driver.StepsRun(), 1u);
    // Player, Planet, Coordinates, round to Alliance, back to Coordinates, on, back.
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 3, 0, 3, 0, 3}));
    EXPECT_TRUE(radioMarked);
    EXPECT_TRUE(checkMarked);

    // The spy page's rating: a click on "Normal", then the arrows.
    f.ShowPage(w->tsProcessSpyReports);
    TRadioGroup* rating = w->grpRating;
    TControl* normal = rating->Controls(0);
    SimulateClick(static_cast<TWinControl*>(normal)->Handle(), 5, normal->Height() / 2);
    Application->ProcessMessages();
    EXPECT_EQ(rating->ItemIndex(), 0);
    SimulateKey(GetFocus(), VK_DOWN);
    SimulateKey(GetFocus(), VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(rating->ItemIndex(), 2);
}

}  // namespace
