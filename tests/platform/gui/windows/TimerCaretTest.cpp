// Timers on the controllable tick count, and the caret's show/hide counting.
#include <gtest/gtest.h>

#include "platform/gui/Timers.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/platform/gui/windows/WindowTestSupport.h"

namespace {

// Ids collects each WM_TIMER's id instead of passing the message on. WM_USER + 9 kills the timer
// whose id is in WParam, so a test can queue a kill ahead of a tick already due. All other
// messages go to the base Dispatch.
class TTicks : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Ids is in arrival order; tests compare the whole vector, so both order and repeats count.
    std::vector<WPARAM> Ids;
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_TIMER) {
            Ids.push_back(m.WParam);
            return;
        }
        if (m.Msg == WM_USER + 9) {
            KillTimer(Handle(), m.WParam);
            return;
        }
        TCustomControl::Dispatch(m);
    }
};

using Timers = WindowTest;

// The test advances tick by hand, so a timer is due only when the test moves it, and each
// ProcessMessages is one pass.
TEST_F(Timers, WMTimerComesWhenDueOncePerPassAndStopsWithKillTimer) {
    auto* c = Add<TTicks>("Ticks", 0, 0, 10, 10);
    HWND h = c->Handle();
    // For a window timer SetTimer returns the id it was given: timer 1 every 60, timer 2 every
    // 200.
    ASSERT_EQ(SetTimer(h, 1, 60), 1u);
    ASSERT_EQ(SetTimer(h, 2, 200), 2u);
    Application->ProcessMessages();
    EXPECT_TRUE(c->Ids.empty());

    // After 59 of 60, timer 1 is not yet due; one more step makes it due exactly.
    tick += 59;
    Application->ProcessMessages();
    EXPECT_TRUE(c->Ids.empty());
    tick += 1;
    Application->ProcessMessages();
    EXPECT_EQ(c->Ids, std::vector<WPARAM>{1});

    // Several periods late: still one message, not a burst.
    tick += 250;
    // Worked: the count is now 310. Timer 1 is several periods late and timer 2 (due at 200) is
    // late once; each still gives one message, so Ids becomes {1, 1, 2}.
    Application->ProcessMessages();
    EXPECT_EQ(c->Ids, (std::vector<WPARAM>{1, 1, 2}));

    // A tick already waiting is dropped with its timer: the message ahead of
    // it kills the timer.
    PostMessage(h, WM_USER + 9, 1, 0);
    // Timer 1 becomes due here, but the kill posted ahead of it is handled first, so no third 1
    // arrives, even after 1000 more.
    tick += 60;
    Application->ProcessMessages();
    tick += 1000;
    Application->ProcessMessages();
    EXPECT_EQ(std::count(c->Ids.begin(), c->Ids.end(), 1u), 2);
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(h, 1));
    // Destroying the window ends its timers.
    FreeObject(c);
    // Time moves on after the control is freed; no message may reach it.
    tick += 1000;
    Application->ProcessMessages();
}

TEST_F(Timers, TTimerFiresWhileEnabledAndKeepsTheLoopGoingAfterAnError) {
    struct TCounter {
        int Count = 0;
        bool Fail = false;
        void Tick(TObject*) {
            ++Count;
            if (Fail) throw Exception("timer failed");
        }
    } counter;
    std::vector<AnsiString> errors;
    struct TErrors {
        std::vector<AnsiString>* List;
        void On(TObject*, Exception* e) { List->push_back(e->Message()); }
    } sink{&errors};
    // Exceptions raised in the loop go to errors, so the throwing OnTimer can be checked rather
    // than ending the test.
    TValueRestorer<TExceptionEvent> handler(Application->OnException, MakeEvent(&sink, &TErrors::On));
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(MakeEvent(&counter, &TCounter::Tick));
    // Interval 100 and exactly 100 ticks: one call.
    tick += 100;
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 1);
    counter.Fail = true;
    tick += 100;
    // The call that throws is still counted, its message reaches the sink once, and the timer
    // fires again later.
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 2);
    EXPECT_EQ(errors, std::vector<AnsiString>{"timer failed"});
    counter.Fail = false;
    // While disabled, 1000 ticks bring no call; once re-enabled, 100 more bring exactly one.
    timer.SetEnabled(false);
    tick += 1000;
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 2);
    timer.SetEnabled(true);
    tick += 100;
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 3);
}

// The caret keeps a hide count. After two hides, one show leaves it hidden; the next show makes it
// visible, and an extra show does not bank a future hide.
TEST_F(Timers, CaretCountsShowsAndHidesAsTheDesktopDoes) {
    auto* c = Add<TTicks>("Owner", 0, 0, 100, 20);
    HWND h = c->Handle();
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 14));
    EXPECT_FALSE(GetCaretState().Visible);  // starts hidden
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_TRUE(GetCaretState().Visible);
    HideCaret(h);
    HideCaret(h);
    ShowCaret(h);
    EXPECT_FALSE(GetCaretState().Visible);  // one hide still pending
    ShowCaret(h);
    ShowCaret(h);  // cannot go below shown
    EXPECT_TRUE(GetCaretState().Visible);
    HideCaret(h);
    EXPECT_FALSE(GetCaretState().Visible);
    ShowCaret(h);
    SetCaretPos(30, 3);
    TCaretState s = GetCaretState();
    EXPECT_EQ(s.Owner, h);
    // The rect is the position plus the caret's 2x14 size: (30,3) to (32,17).
    EXPECT_EQ(s.Rect, TRect(30, 3, 32, 17));
    // Another window's calls do not touch it.
    auto* other = Add<TTicks>("Other", 0, 30, 100, 20);
    // A window that does not own the caret gets false and leaves its visibility alone.
    EXPECT_FALSE(HideCaret(other->Handle()));
    EXPECT_TRUE(GetCaretState().Visible);
    // Creating a caret elsewhere takes it over; destroying the owner ends it.
    CreateCaret(other->Handle(), nullptr, 1, 10);
    EXPECT_EQ(GetCaretState().Owner, other->Handle());
    FreeObject(other);
    // Freeing the new owner clears the caret, so DestroyCaret then finds nothing and returns
    // false.
    EXPECT_EQ(GetCaretState().Owner, nullptr);
    EXPECT_FALSE(DestroyCaret());
}

}  // namespace
