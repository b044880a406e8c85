// Forms: creation, show, modal loop, close and destroy in the framework's
// order; KeyPreview; window state and placement; alignment and anchors.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QSemaphore>
#include <QThread>

#include "platform/gui/StdCtrls.h"
#include "tests/platform/gui/windows/WindowTestSupport.h"

namespace {

class TLifeForm : public TForm {
public:
    explicit TLifeForm(TComponent* Owner) : TForm(Owner) {
        OnCreate = MakeEvent(this, &TLifeForm::Created);
        OnShow = MakeEvent(this, &TLifeForm::Shown);
        OnHide = MakeEvent(this, &TLifeForm::Hidden);
        OnActivate = MakeEvent(this, &TLifeForm::Activated);
        OnCloseQuery = MakeEvent(this, &TLifeForm::Querying);
        OnClose = MakeEvent(this, &TLifeForm::Closing);
        OnDestroy = MakeEvent(this, &TLifeForm::Destroying);
    }
    std::vector<std::string>* Log = nullptr;
    bool AllowClose = true;
    TCloseAction Action = caHide;
    TModalResult ResultOnPing = mrOk;

    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_USER + 1) {
            SetModalResult(ResultOnPing);
            return;
        }
        TForm::Dispatch(m);
    }

private:
    void Add(const std::string& s) {
        if (Log) Log->push_back(s);
    }
    void Created(TObject*) { Add("Create"); }
    void Shown(TObject*) { Add(std::string("Show visible=") + (IsWindowVisible(Handle()) ? "1" : "0")); }
    void Hidden(TObject*) { Add("Hide"); }
    void Activated(TObject*) { Add("Activate"); }
    void Querying(TObject*, bool& CanClose) {
        Add("CloseQuery");
        CanClose = AllowClose;
    }
    void Closing(TObject*, TCloseAction& A) {
        Add("Close");
        A = Action;
    }
    void Destroying(TObject*) {
        Add(std::string("Destroy window=") + (HandleAllocated() && IsWindow(Handle()) ? "1" : "0"));
    }
};

class Forms : public testing::Test {
protected:
    void TearDown() override { Application->ProcessMessages(); }
    TLifeForm* Make() {
        auto* f = new TLifeForm(nullptr);
        f->Log = &log;
        f->AfterConstruction();
        return f;
    }
    std::vector<std::string> log;
};

TEST_F(Forms, ShowHideCloseAndDestroyFireInOrder) {
    TLifeForm* f = Make();
    f->Show();
    f->Hide();
    f->Show();
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
    f->AllowClose = false;
    f->Close();
    EXPECT_TRUE(f->Visible());
    f->AllowClose = true;
    f->Close();
    EXPECT_FALSE(f->Visible());
    FreeObject(f);
    EXPECT_EQ(log, (std::vector<std::string>{"Create", "Show visible=0", "Activate", "Hide", "Show visible=0",
                                             "CloseQuery", "CloseQuery", "Close", "Hide", "Destroy window=1"}));
}

TEST_F(Forms, CloseWithCaFreeReleasesTheFormAfterTheMessage) {
    TLifeForm* f = Make();
    f->Show();
    f->Action = caFree;
    HWND h = f->Handle();
    f->Close();
    EXPECT_TRUE(IsWindow(h));  // still there until the posted release
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(log.back(), "Destroy window=1");
}

TEST_F(Forms, ShowModalRunsUntilAResultIsSetAndHonoursCloseQuery) {
    TLifeForm* f = Make();
    f->HandleNeeded();
    PostMessage(f->Handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->Modal());

    // A refused close keeps the loop going until a later result is allowed.
    log.clear();
    f->AllowClose = false;
    f->ResultOnPing = mrRetry;
    struct TAllow {
        TLifeForm* Form;
        void Query(TObject*, bool& CanClose) {
            CanClose = Form->AllowClose;
            Form->AllowClose = true;  // refuse only once
        }
    } allow{f};
    f->OnCloseQuery = MakeEvent(&allow, &TAllow::Query);
    PostMessage(f->Handle(), WM_USER + 1, 0, 0);
    PostMessage(f->Handle(), WM_USER + 1, 0, 0);
    EXPECT_EQ(f->ShowModal(), mrRetry);

    // Close in a modal form answers mrCancel; a visible form cannot go modal.
    PostMessage(f->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(f->ShowModal(), mrCancel);
    f->Show();
    EXPECT_THROW(f->ShowModal(), EInvalidOperation);
    FreeObject(f);
}

// The native widgets of a freed window leave the process when the loop is
// back between messages, shown plainly or modally, however many times.
TEST_F(Forms, FreedWindowsLeaveTheProcess) {
    Application->ProcessMessages();
    const auto before = QApplication::allWidgets().size();
    for (int i = 0; i < 20; ++i) {
        TLifeForm* f = Make();
        auto* inner = new TLogControl(f);
        inner->SetParent(f);
        inner->SetBounds(0, 0, 50, 20);
        if (i % 2 == 0) {
            f->Show();
        } else {
            f->HandleNeeded();
            PostMessage(f->Handle(), WM_USER + 1, 0, 0);
            EXPECT_EQ(f->ShowModal(), mrOk);
        }
        FreeObject(f);
        Application->ProcessMessages();
    }
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// A form released from its own mouse handler, which then lets the loop run
// (as a progress window does), is destroyed there; its native widgets, still
// on the stack under the handler, go only once the loop is back outside it.
TEST_F(Forms, AFormFreedFromItsOwnHandlerKeepsItsWidgetsUntilTheHandlerReturns) {
    Application->ProcessMessages();
    const auto before = QApplication::allWidgets().size();
    TLifeForm* f = Make();
    f->SetBounds(10, 10, 200, 100);
    f->Show();
    struct TReleaser {
        TLifeForm* Form;
        HWND Window;
        bool Destroyed = false;
        qsizetype WidgetsInHandler = 0;
        void MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
            Form->Release();
            Application->ProcessMessages();
            Destroyed = !IsWindow(Window);
            WidgetsInHandler = QApplication::allWidgets().size();
        }
    } releaser{f, f->Handle()};
    f->OnMouseDown = MakeEvent(&releaser, &TReleaser::MouseDown);
    SimulateMouseDown(f->Handle(), TSimButton::Left, 20, 20);
    EXPECT_TRUE(releaser.Destroyed);
    EXPECT_GT(releaser.WidgetsInHandler, before);
    Application->ProcessMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    EXPECT_EQ(log.back(), "Destroy window=1");
}

// An object of a worker thread whose event keeps the worker inside its
// delivery until the test lets it go.
class TWorkerReceiver final : public QObject {
public:
    QSemaphore Entered, Leave;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        Entered.release();
        Leave.acquire();
        return true;
    }
};

// A main-thread object whose event runs the program's code as a native loop
// (a desktop dialog's, a menu's) delivers it: no message of ours on the stack.
class TNativeHandler final : public QObject {
public:
    std::function<void()> Handler;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        Handler();
        return true;
    }
};

// A form released by a handler that the native application called directly,
// which then lets the loop run, keeps its widgets until that handler returns.
// A worker thread's delivery that starts during the handler and ends after it
// changes nothing of that, and the loop goes on freeing windows afterwards.
TEST_F(Forms, AFormFreedFromANativeHandlerKeepsItsWidgetsWhateverOtherThreadsDeliver) {
    QThread worker;
    auto* receiver = new TWorkerReceiver;
    receiver->moveToThread(&worker);
    worker.start();
    Application->ProcessMessages();
    const auto before = QApplication::allWidgets().size();
    TLifeForm* f = Make();
    f->SetBounds(10, 10, 200, 100);
    auto* button = new TButton(f);
    button->SetParent(f);
    button->SetBounds(10, 10, 80, 25);
    f->Show();
    const HWND window = f->Handle();
    bool destroyed = false;
    qsizetype widgetsInHandler = 0;
    TNativeHandler handler;
    handler.Handler = [&] {
        QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
        receiver->Entered.acquire();
        f->Release();
        Application->ProcessMessages();
        destroyed = !IsWindow(window);
        widgetsInHandler = QApplication::allWidgets().size();
    };
    QEvent delivery(QEvent::User);
    QCoreApplication::sendEvent(&handler, &delivery);
    receiver->Leave.release();
    worker.quit();
    worker.wait();
    delete receiver;
    EXPECT_TRUE(destroyed);
    EXPECT_GT(widgetsInHandler, before);
    Application->ProcessMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);

    TLifeForm* next = Make();
    next->Show();
    FreeObject(next);
    Application->ProcessMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

TEST_F(Forms, KeyPreviewLetsTheFormSeeKeysFirst) {
    TLifeForm* f = Make();
    auto* edit = new TLogControl(f);
    edit->SetParent(f);
    edit->SetBounds(0, 0, 50, 20);
    f->Show();
    ASSERT_TRUE(edit->Focused());
    struct TPreview {
        std::vector<WORD> Keys;
        void KeyDown(TObject*, WORD& Key, TShiftState) {
            Keys.push_back(Key);
            if (Key == VK_F2) Key = 0;
        }
    } preview;
    f->OnKeyDown = MakeEvent(&preview, &TPreview::KeyDown);
    SimulateKey(edit->Handle(), VK_F3);
    EXPECT_TRUE(preview.Keys.empty());  // without KeyPreview the form is not asked
    f->SetKeyPreview(true);
    SimulateKey(edit->Handle(), VK_F2);
    SimulateKey(edit->Handle(), VK_F4);
    EXPECT_EQ(preview.Keys, (std::vector<WORD>{VK_F2, VK_F4}));
    EXPECT_EQ(std::count(edit->Log.begin(), edit->Log.end(), "KeyDown 113 -"), 0);  // F2 taken by the form
    EXPECT_EQ(std::count(edit->Log.begin(), edit->Log.end(), "KeyDown 115 -"), 1);
    FreeObject(f);
}

TEST_F(Forms, PlacementKeepsTheNormalPositionAndClientSize) {
    TLifeForm* f = Make();
    f->SetBounds(40, 50, 300, 200);
    f->Show();
    HWND h = f->Handle();
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition, TRect(40, 50, 340, 250));
    EXPECT_EQ(f->ClientWidth(), 300);

    f->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(f->WindowState(), wsMaximized);
    GetWindowPlacement(h, &wp);
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition, TRect(40, 50, 340, 250));

    // Restoring a stored placement: the normal rectangle comes back.
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = TRect(10, 20, 410, 320);
    wp.ptMinPosition = TPoint(-32000, -32000);
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(f->BoundsRect(), TRect(10, 20, 410, 320));
    WINDOWPLACEMENT again;
    GetWindowPlacement(h, &again);
    EXPECT_EQ(again.rcNormalPosition, TRect(10, 20, 410, 320));
    EXPECT_EQ(again.ptMinPosition, TPoint(-32000, -32000));

    f->SetWindowState(wsMinimized);
    EXPECT_TRUE(IsIconic(h));
    FreeObject(f);

    // On a hidden form the placement is taken without showing it.
    TLifeForm* hidden = Make();
    WINDOWPLACEMENT set;
    set.showCmd = SW_HIDE;
    set.rcNormalPosition = TRect(5, 6, 205, 106);
    SetWindowPlacement(hidden->Handle(), &set);
    EXPECT_FALSE(IsWindowVisible(hidden->Handle()));
    EXPECT_EQ(hidden->BoundsRect(), TRect(5, 6, 205, 106));
    FreeObject(hidden);
}

TEST_F(Forms, ScreenCenterPositionAppliesAtTheFirstShow) {
    TLifeForm* f = Make();
    f->SetBounds(0, 0, 200, 100);
    f->SetPosition(poScreenCenter);
    f->Show();
    TRect work = Screen->WorkAreaRect();
    EXPECT_EQ(f->Left(), work.Left + (work.Width() - 200) / 2);
    EXPECT_EQ(f->Top(), work.Top + (work.Height() - 100) / 2);
    f->Hide();
    f->SetLeft(3);
    f->Show();
    EXPECT_EQ(f->Left(), 3);
    FreeObject(f);
}

// Wherever it would open, a form is shown whole on the work area, its
// desktop frame counted; one larger than the area shows its top left corner.
TEST_F(Forms, AFormOpensWholeOnTheWorkArea) {
    const TRect work = Screen->WorkAreaRect();
    struct Case {
        const char* what;
        TPosition position;
        TRect owner;  // the owner form's bounds (poOwnerFormCenter)
        TRect form;   // the form's own bounds before it is shown
    } const cases[] = {
        {"at its designed place past the bottom right", poDesigned, TRect(),
         Bounds(work.Right - 50, work.Bottom - 40, 300, 200)},
        {"at its designed place past the top left", poDesigned, TRect(), Bounds(work.Left - 80, work.Top - 90, 300, 200)},
        {"inside stays put", poDesigned, TRect(), Bounds(work.Left + 10, work.Top + 20, 300, 200)},
        {"centred on an owner in the bottom right corner", poOwnerFormCenter,
         Bounds(work.Right - 300, work.Bottom - 150, 1000, 698), Bounds(0, 0, 305, 210)},
        {"larger than the screen", poDesigned, TRect(), Bounds(work.Right - 10, work.Bottom - 10, work.Width() + 100,
                                                               work.Height() + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLifeForm* owner = c.position == poOwnerFormCenter ? Make() : nullptr;
        if (owner) {
            owner->SetBounds(c.owner.Left, c.owner.Top, c.owner.Width(), c.owner.Height());
            owner->Show();
        }
        auto* f = new TLifeForm(owner);
        f->AfterConstruction();
        f->SetBounds(c.form.Left, c.form.Top, c.form.Width(), c.form.Height());
        f->SetPosition(c.position);
        f->Show();
        const TRect m = GetDesktopFrameMargins(f->Handle());
        const TRect shown(f->Left(), f->Top(), f->Left() + f->Width() + m.Left + m.Right,
                          f->Top() + f->Height() + m.Top + m.Bottom);
        if (shown.Width() <= work.Width() && shown.Height() <= work.Height()) {
            EXPECT_GE(shown.Left, work.Left);
            EXPECT_GE(shown.Top, work.Top);
            EXPECT_LE(shown.Right, work.Right);
            EXPECT_LE(shown.Bottom, work.Bottom);
        } else {
            EXPECT_EQ(shown.TopLeft(), work.TopLeft());
        }
        if (c.form.Left >= work.Left && c.form.Top >= work.Top && c.form.Right <= work.Right &&
            c.form.Bottom <= work.Bottom && c.position == poDesigned) {
            EXPECT_EQ(f->BoundsRect(), c.form);
        }
        EXPECT_EQ(f->Width(), c.form.Width());
        FreeObject(f);
        if (owner) FreeObject(owner);
    }
}

TEST_F(Forms, AlignedAndAnchoredChildrenFollowTheForm) {
    TLifeForm* f = Make();
    f->SetBounds(0, 0, 400, 300);
    auto make = [&](TAlign align) {
        auto* c = new TLogControl(f);
        c->SetParent(f);
        c->SetBounds(0, 0, 50, 40);
        c->SetAlign(align);
        return c;
    };
    TLogControl* top = make(alTop);
    TLogControl* left = make(alLeft);
    TLogControl* client = make(alClient);
    auto* corner = new TLogControl(f);
    corner->SetParent(f);
    corner->SetBounds(330, 250, 60, 40);
    corner->SetAnchors(AnchorBit(akRight) | AnchorBit(akBottom));
    f->Show();
    EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 400, 40));
    EXPECT_EQ(left->BoundsRect(), TRect(0, 40, 50, 300));
    EXPECT_EQ(client->BoundsRect(), TRect(50, 40, 400, 300));

    int resized = 0;
    struct TCount {
        int* N;
        void On(TObject*) { ++*N; }
    } count{&resized};
    f->OnResize = MakeEvent(&count, &TCount::On);
    f->SetBounds(0, 0, 500, 350);
    EXPECT_GE(resized, 1);
    EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 500, 40));
    EXPECT_EQ(client->BoundsRect(), TRect(50, 40, 500, 350));
    EXPECT_EQ(corner->BoundsRect(), TRect(430, 300, 490, 340));

    top->SetVisible(false);
    EXPECT_EQ(client->BoundsRect(), TRect(50, 0, 500, 350));
    FreeObject(f);
}

// A bar aligned to the bottom (or right) that takes another size in its own
// OnResize, as a bar whose controls wrap to another line does, still ends at
// the form's edge, and the client control takes what is left.
TEST_F(Forms, ABarThatResizesItselfWhileAlignedKeepsToItsEdge) {
    TLifeForm* f = Make();
    f->SetBounds(0, 0, 400, 300);
    struct TWrappingBar {
        TControl* Bar = nullptr;
        void OnResize(TObject*) {
            if (Bar->Align() == alBottom) Bar->SetHeight(Bar->Width() < 450 ? 70 : 40);
            else Bar->SetWidth(Bar->Height() < 320 ? 90 : 60);
        }
    };
    for (TAlign align : {alBottom, alRight}) {
        SCOPED_TRACE(align == alBottom ? "bottom" : "right");
        f->SetBounds(0, 0, 400, 300);
        auto* bar = new TLogControl(f);
        bar->SetParent(f);
        bar->SetBounds(0, 0, 40, 40);
        bar->SetAlign(align);
        auto* client = new TLogControl(f);
        client->SetParent(f);
        client->SetAlign(alClient);
        TWrappingBar wrap{bar};
        bar->OnResize = MakeEvent(&wrap, &TWrappingBar::OnResize);
        f->Show();
        for (int width : {500, 400, 500}) {
            f->SetBounds(0, 0, width, width == 500 ? 350 : 300);
            const TRect area = f->ClientRect();
            const TRect b = bar->BoundsRect(), c = client->BoundsRect();
            if (align == alBottom) {
                EXPECT_EQ(b.Bottom, area.Bottom) << width;
                EXPECT_EQ(c.Bottom, b.Top) << width;
            } else {
                EXPECT_EQ(b.Right, area.Right) << width;
                EXPECT_EQ(c.Right, b.Left) << width;
            }
        }
        FreeObject(client);
        FreeObject(bar);
    }
    FreeObject(f);
}

}  // namespace
