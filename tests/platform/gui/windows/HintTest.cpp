// Hints: shown after the mouse rests, asked of the control with CM_HINTSHOW,
// hidden by a key, by time, or when the mouse leaves.
#include <gtest/gtest.h>

#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/platform/gui/windows/WindowTestSupport.h"

namespace {

class THinted : public TLogControl {
public:
    using TLogControl::TLogControl;
    int Shows = 0;
    AnsiString Replace;
    int Pause = -1;
    TPoint LastCursorPos;
    void Dispatch(TMessage& m) override {
        if (m.Msg == CM_HINTSHOW) {
            ++Shows;
            auto* info = reinterpret_cast<THintInfo*>(m.LParam);
            LastCursorPos = info->CursorPos;
            if (!Replace.empty()) info->HintStr = Replace;
            m.Result = 0;
            return;
        }
        if (m.Msg == CM_HINTSHOWPAUSE && Pause >= 0) {
            *reinterpret_cast<int*>(m.LParam) = Pause;
            return;
        }
        TLogControl::Dispatch(m);
    }
};

class Hints : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        hinted = Add<THinted>("Hinted", 20, 20, 100, 30);
        hinted->SetShowHint(true);
        hinted->SetHint("Short|The long part");
        plain = Add("Plain", 20, 100, 100, 30);
        form->Show();
        Application->ProcessMessages();
    }
    // The hint shown once the pointer has rested on the window's point; "" for none.
    std::string HintAfterRest(HWND Wnd, int X, int Y) {
        SimulateMouseMove(plain->Handle(), 1, 1);
        Rest(Application->HintPause());
        SimulateMouseMove(Wnd, X, Y);
        Rest(Application->HintPause());
        return HintVisible() ? std::string(Application->HintWindow()->Caption()) : std::string();
    }
    bool HintVisible() {
        THintWindow* w = Application->HintWindow();
        return w && w->HandleAllocated() && IsWindowVisible(w->Handle());
    }
    void Rest(DWORD ms) {
        tick += ms;
        Application->ProcessMessages();
    }
    THinted* hinted = nullptr;
    TLogControl* plain = nullptr;
};

TEST_F(Hints, ShownAfterThePauseWithTheShortPartAndTheFocusStays) {
    SimulateMouseMove(hinted->Handle(), 10, 12);
    Rest(Application->HintPause() - 20);
    EXPECT_FALSE(HintVisible());
    Rest(20);
    ASSERT_TRUE(HintVisible());
    EXPECT_EQ(hinted->Shows, 1);
    EXPECT_EQ(hinted->LastCursorPos, TPoint(10, 12));
    EXPECT_EQ(Application->HintWindow()->Caption(), "Short");
    EXPECT_TRUE(hinted->Focused());
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    // Below the cursor.
    TPoint cursor = hinted->ClientToScreen(TPoint(10, 12));
    EXPECT_GT(Application->HintWindow()->Top(), cursor.Y);

    // It goes away after the hide pause.
    Rest(Application->HintHidePause());
    EXPECT_FALSE(HintVisible());
}

TEST_F(Hints, TheControlMayRewriteTheHintAndAKeyHidesIt) {
    hinted->Replace = "Cut-off cell text";
    hinted->Pause = 0;
    SimulateMouseMove(hinted->Handle(), 5, 5);
    Rest(10);
    ASSERT_TRUE(HintVisible());
    EXPECT_EQ(Application->HintWindow()->Caption(), "Cut-off cell text");
    SimulateKey(hinted->Handle(), 'A', 0, "a");
    EXPECT_FALSE(HintVisible());
}

// A button that shows a native widget, and a greyed button without a window
// (which gets no mouse messages), on a panel that has no hint of its own:
// each shows its own hint, and the window's ShowHint reaches them through
// the panel both ways.
TEST_F(Hints, ButtonsOnAPanelShowTheirOwnHintsAndFollowTheWindow) {
    auto* panel = Add<TPanel>("Panel", 20, 150, 300, 60);
    auto* button = new TButton(form);
    button->SetParent(panel);
    button->SetBounds(10, 10, 100, 25);
    button->SetHint("Run it");
    auto* greyed = new TSpeedButton(form);
    greyed->SetParent(panel);
    greyed->SetBounds(150, 10, 40, 25);
    greyed->SetHint("Faster");
    greyed->SetEnabled(false);
    Application->ProcessMessages();
    ASSERT_FALSE(form->ShowHint());
    EXPECT_EQ(HintAfterRest(button->Handle(), 10, 10), "");
    form->SetShowHint(true);
    EXPECT_EQ(HintAfterRest(button->Handle(), 10, 10), "Run it");
    EXPECT_EQ(HintAfterRest(panel->Handle(), 160, 20), "Faster");
    form->SetShowHint(false);
    EXPECT_EQ(HintAfterRest(button->Handle(), 10, 10), "");
    EXPECT_EQ(HintAfterRest(panel->Handle(), 160, 20), "");
}

TEST_F(Hints, MovingToAControlWithoutHintsCancelsIt) {
    SimulateMouseMove(hinted->Handle(), 5, 5);
    Rest(Application->HintPause());
    ASSERT_TRUE(HintVisible());
    SimulateMouseMove(plain->Handle(), 5, 5);
    EXPECT_FALSE(HintVisible());
    Rest(Application->HintPause());
    EXPECT_FALSE(HintVisible());
    EXPECT_EQ(GetShortHint("a|b"), "a");
    EXPECT_EQ(GetLongHint("a|b"), "b");
    EXPECT_EQ(GetLongHint("only"), "only");
}

}  // namespace
