// Window handles, message queue, focus, capture, keyboard state, timers, the
// caret state, metrics and placement. The native widgets behind the handles
// live in QtBridge.cpp.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <set>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/WinApi_p.h"
#include "platform/classes/Keys.h"
#include "platform/rtl/ScopeGuard.h"

const HWND HWND_TOP = nullptr;
const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

namespace {

// Upper bound, in ticks, between two presses that ClassifyButtonPress may still pair into a double
// click.
constexpr int kDoubleClickTime = 500;
// SetTimer raises any shorter interval to this, so SetTimer(w, 1, 0, nullptr) ticks every 10 ticks
// rather than spinning.
constexpr int kMinTimerElapse = 10;

// Due is an absolute GetTickCount value. It is compared through a signed difference, so it keeps
// working across the 32-bit wrap of the tick count.
struct TTimerEntry {
    HWND Wnd = nullptr;
    uintptr_t Id = 0;
    UINT Elapse = 0;
    DWORD Due = 0;
    // Holds at most one WM_TIMER per timer in the queue. DispatchNextQueued and a removing
    // PeekMessage clear it, and only then may CheckTimers post the next tick.
    bool Pending = false;  // a WM_TIMER waits in the queue
};

// Target object for the Qt events that PostMessage sends, one per posted message. Its only job is
// to get the internal queue served.
class TQueueDispatcher : public QObject {
public:
    static QEvent::Type EventType() {
        // Registered once through the function-local static, so every call answers the same event
        // type.
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    void customEvent(QEvent* e) override;
};

// All state of the emulated window system lives in the one instance that WS hands out.
struct TWindowSystem {
    // The handles whose records count as current. HandleRecord looks here before it reads through
    // a handle, so a pointer that left the set is never dereferenced.
    std::unordered_set<HWND> Live;
    // Posted messages in posting order. Entries for a window are dropped by ForgetWindow, and
    // ticks are dropped by KillTimer.
    std::deque<TMsg> Queue;
    TQueueDispatcher* Dispatcher = nullptr;
    // Single-shot Qt timer armed for the earliest Due among Timers. When it fires, CheckTimers
    // runs.
    QTimer* TimerWake = nullptr;
    TMessageProcessor Processor;
    TExceptionHandler ExceptionHandler;
    HWND Focus = nullptr;
    HWND Capture = nullptr;
    HWND Active = nullptr;
    std::vector<HWND> ActivationHistory;  // most recent first
    // One byte per virtual key: 0x80 while the key is down, and 0x01 a toggle that flips on each
    // fresh press.
    BYTE Keys[256] = {};
    // Alt went down and no other key since: its release opens the menu bar.
    bool AltAlone = false;
    std::vector<TTimerEntry> Timers;
    TTickSource Tick;
    QElapsedTimer Clock;
    // Time and screen position of the queued message being processed, set by SetCurrentMessageInfo
    // and read by GetMessageTime and GetMessagePos.
    DWORD MessageTime = 0;
    TPoint MessagePos;
    TCaretState Caret;
    int CaretPending = 0;
    // The last press that has not yet been paired into a double click. Valid is cleared once the
    // press is paired, when its window dies, or when the clock source changes.
    struct {
        HWND Wnd = nullptr;
        int Button = 0;
        DWORD Time = 0;
        TPoint Pos;
        bool Valid = false;
    } LastPress;
    // Set when WM_QUIT reaches ProcessInputMessage and no message processor is installed.
    bool Quitting = false;
    // Nonzero while PumpMessages is inside Qt's event processing. customEvent then leaves delivery
    // to the pump, which takes one queued message per pass itself.
    int PumpDepth = 0;
    int HandlerDepth = 0;  // messages being handled, sent or taken from the queue
    std::vector<QPointer<QObject>> Remains;  // freed, deleted at the outermost level
    // Records of destroyed windows, each reset and flagged Destroyed. Past 4096 entries the oldest
    // is deleted.
    std::deque<HWND> Graveyard;
};

TWindowSystem& WS() {
    // Created on first use and never deleted, so code that runs late in program shutdown still
    // finds the state.
    static TWindowSystem* ws = new TWindowSystem();
    return *ws;
}

TQueueDispatcher* Dispatcher() {
    TWindowSystem& ws = WS();
    // Created lazily and without a parent. Qt events are posted to this one object.
    if (!ws.Dispatcher) ws.Dispatcher = new TQueueDispatcher();
    return ws.Dispatcher;
}

// Takes exactly one message from the front of the queue. A WM_TIMER clears its timer's Pending
// before anything else, so the next tick can be posted. A message for a window that has since died
// is dropped, while a message with a null hwnd, such as WM_QUIT, still goes on to
// ProcessInputMessage.
void DispatchNextQueued() {
    TWindowSystem& ws = WS();
    if (ws.Queue.empty()) return;
    TMsg msg = ws.Queue.front();
    ws.Queue.pop_front();
    if (msg.message == WM_TIMER) {
        for (TTimerEntry& t : ws.Timers)
            if (t.Wnd == msg.hwnd && t.Id == msg.wParam) t.Pending = false;
    }
    if (msg.hwnd && !IsWindow(msg.hwnd)) return;
    // The message's own time and cursor position become current, so handlers asking GetMessageTime
    // or GetMessagePos see when it was posted, not when it is handled.
    SetCurrentMessageInfo(msg.time, TPoint(msg.ptX, msg.ptY));
    ProcessInputMessage(msg);
}

void TQueueDispatcher::customEvent(QEvent* e) {
    // Inside our own pump the queue is served one message per pass there; the
    // event only wakes the loop. Under a native loop (a dialog of the desktop)
    // it delivers the message itself.
    if (e->type() == EventType() && WS().PumpDepth == 0) DispatchNextQueued();
}

void ScheduleTimerWake();

// Posts a WM_TIMER for each timer whose Due has passed, then rearms the wake timer for the next
// one due.
void CheckTimers() {
    TWindowSystem& ws = WS();
    if (ws.Timers.empty()) return;
    DWORD now = GetTickCount();
    // Copy: posting may not change the list, but be safe against re-entry.
    for (size_t i = 0; i < ws.Timers.size(); ++i) {
        TTimerEntry& t = ws.Timers[i];
        // Signed difference: with now = 5 just after a wrap and Due = 0xFFFFFFF0, now - Due is 21,
        // so the timer counts as due.
        if (static_cast<int32_t>(now - t.Due) < 0) continue;
        // The next Due counts from now, not from the old Due. With Elapse 100 and a check that
        // comes 350 late, one WM_TIMER is posted, not three, and the next is due at now + 100.
        t.Due = now + t.Elapse;
        // Due still advances while a tick is waiting, so a slow consumer never gets ticks piled up
        // in the queue.
        if (t.Pending) continue;
        t.Pending = true;
        HWND wnd = t.Wnd;
        uintptr_t id = t.Id;
        PostMessage(wnd, WM_TIMER, id, 0);
    }
    ScheduleTimerWake();
}

// Without a Qt application there is no event loop, and timers are only checked when PumpMessages
// runs.
void ScheduleTimerWake() {
    TWindowSystem& ws = WS();
    if (!QCoreApplication::instance()) return;
    if (!ws.TimerWake) {
        ws.TimerWake = new QTimer();
        ws.TimerWake->setSingleShot(true);
        QObject::connect(ws.TimerWake, &QTimer::timeout, [] { CheckTimers(); });
    }
    if (ws.Timers.empty()) {
        ws.TimerWake->stop();
        return;
    }
    DWORD now = GetTickCount();
    int32_t wait = INT32_MAX;
    // The wait is the least remaining time over all timers. An overdue timer gives a negative
    // value, which is clamped to 0 so the wake fires on the next loop pass.
    for (const TTimerEntry& t : ws.Timers) wait = std::min(wait, static_cast<int32_t>(t.Due - now));
    ws.TimerWake->start(std::max(0, wait));
}

// Removes every trace of a window from the shared state: its timers, its queued messages, its
// place in the activation history, its pending click pairing and the caret it owns. DestroyWindow
// calls it before the record is reset.
void ForgetWindow(HWND wnd) {
    TWindowSystem& ws = WS();
    ws.Timers.erase(std::remove_if(ws.Timers.begin(), ws.Timers.end(), [&](const TTimerEntry& t) { return t.Wnd == wnd; }),
                    ws.Timers.end());
    ws.Queue.erase(std::remove_if(ws.Queue.begin(), ws.Queue.end(), [&](const TMsg& m) { return m.hwnd == wnd; }),
                   ws.Queue.end());
    ws.ActivationHistory.erase(std::remove(ws.ActivationHistory.begin(), ws.ActivationHistory.end(), wnd),
                               ws.ActivationHistory.end());
    if (ws.LastPress.Wnd == wnd) ws.LastPress.Valid = false;
    if (ws.Caret.Owner == wnd) ws.Caret = TCaretState();
}

bool IsAncestorOrSelf(HWND ancestor, HWND wnd) {
    // Walks up the GetParent chain from wnd. A null wnd answers false.
    for (HWND w = wnd; w; w = GetParent(w))
        if (w == ancestor) return true;
    return false;
}

// Makes top the active top-level window, or makes no window active when top is null. The capture
// is cancelled first. The history is updated, the old window gets its deactivation messages, and
// only then does the new one get its activation messages.
void ActivateTopLevel(HWND top) {
    TWindowSystem& ws = WS();
    HWND old = ws.Active;
    if (old == top) return;
    // A capture does not survive a change of the active window.
    if (ws.Capture && (!top || GetTopLevelWindow(ws.Capture) != top)) {
        HWND cap = ws.Capture;
        SendMessage(cap, WM_CANCELMODE, 0, 0);
        // A WM_CANCELMODE handler may already have released or moved the capture, so the capture
        // is released only if it is still the same window.
        if (ws.Capture == cap) ReleaseCapture();
    }
    ws.Active = top;
    if (top) {
        ws.ActivationHistory.erase(std::remove(ws.ActivationHistory.begin(), ws.ActivationHistory.end(), top),
                                   ws.ActivationHistory.end());
        // The history stays free of duplicates and most recent first, which is what DestroyWindow
        // and NextActivationCandidate rely on when they pick a successor.
        ws.ActivationHistory.insert(ws.ActivationHistory.begin(), top);
    }
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    }
    // A WM_ACTIVATE handler of the old window may have activated another window. That later
    // activation wins, and this call stops.
    if (ws.Active != top) return;
    if (!top) {
        if (ws.Focus) SetFocus(nullptr);
        return;
    }
    if (TWndHandle* rec = HandleRecord(top)) {
        // Only a window with a native frame and without WS_EX_NOACTIVATE is raised on the native
        // side.
        if (rec->Frame && !(rec->ExStyle & WS_EX_NOACTIVATE)) NativeActivated(top, true);
    }
    SendMessage(top, WM_NCACTIVATE, 1, 0);
    SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

}  // namespace

// ---------------------------------------------------------------- handles

TWndHandle* HandleRecord(HWND Wnd) {
    // An HWND is the address of its TWndHandle record. It counts only while it is in Live and not
    // flagged Destroyed.
    if (!Wnd) return nullptr;
    TWindowSystem& ws = WS();
    if (ws.Live.find(Wnd) == ws.Live.end()) return nullptr;
    return Wnd->Destroyed ? nullptr : Wnd;
}

bool IsWindow(HWND Wnd) { return HandleRecord(Wnd) != nullptr; }

HWND AllocateHWnd(TWndMethod Method) {
    // A message-only handle with just a method: it has no frame and no parent, and is still
    // registered in Live so it can receive messages.
    HWND wnd = new TWndHandle();
    wnd->Proc = Method;
    wnd->MessageOnly = true;
    WS().Live.insert(wnd);
    return wnd;
}

void DeallocateHWnd(HWND Wnd) { DestroyWindow(Wnd); }

void SetWindowProc(HWND Wnd, TWndMethod Proc) {
    if (TWndHandle* rec = HandleRecord(Wnd)) rec->Proc = Proc;
}

TWndMethod GetWindowProc(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    return rec ? rec->Proc : TWndMethod();
}

// Children are destroyed first, then the window gets WM_DESTROY. Its record is flagged and
// stripped of its widgets, WM_NCDESTROY is sent, and the handle leaves Live. If it was the active
// window, the most recent visible window in the history becomes active.
BOOL DestroyWindow(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    TWindowSystem& ws = WS();
    // Children first, as the window system does.
    std::vector<HWND> children;
    for (HWND h : ws.Live)
        if (h->Parent == Wnd && !h->Destroyed) children.push_back(h);
    for (HWND child : children) DestroyWindow(child);
    if (ws.Capture == Wnd) {
        ws.Capture = nullptr;
        SendMessage(Wnd, WM_CAPTURECHANGED, 0, 0);
    }
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    // Canvases that still hold a context of this window give it back now,
    // while the window's painter still exists.
    ReleaseWindowDCs(Wnd);
    // A WM_DESTROY handler may have destroyed this window itself. In that case the work is done
    // and the call still reports success.
    rec = HandleRecord(Wnd);
    if (!rec) return 1;
    rec->Destroyed = true;
    if (ws.Focus == Wnd) ws.Focus = nullptr;
    if (ws.Capture == Wnd) ws.Capture = nullptr;
    bool wasActive = ws.Active == Wnd;
    if (wasActive) ws.Active = nullptr;
    ForgetWindow(Wnd);
    for (int bar = 0; bar < 2; ++bar) rec->Bars[bar].Widget = nullptr;
    if (QWidget* frame = rec->Frame) {
        RemoveEventBridge(frame);
        if (rec->Client && rec->Client != frame) RemoveEventBridge(rec->Client);
        frame->hide();
        if (rec->Wrapped) {
            // The wrapped widget belongs to its control, which deletes it.
            frame->setParent(nullptr);
        } else {
            frame->setParent(nullptr);
            // Deletion waits until no handler is on the stack, since a caller further up may still
            // be using the widget.
            DeleteWhenOutermost(frame);
        }
    }
    // The handle is still in Live here, so WM_NCDESTROY does reach the window's method as its last
    // message.
    SendMessage(Wnd, WM_NCDESTROY, 0, 0);
    ws.Live.erase(Wnd);
    // The record is kept a while so that its address (the handle) is not
    // handed out again at once: a late message for the old window must not
    // reach a new one.
    *Wnd = TWndHandle();
    Wnd->Destroyed = true;
    ws.Graveyard.push_back(Wnd);
    if (ws.Graveyard.size() > 4096) {
        delete ws.Graveyard.front();
        ws.Graveyard.pop_front();
    }
    // ForgetWindow has already taken Wnd out of the history, so the first visible entry is another
    // window.
    if (wasActive) {
        for (HWND h : ws.ActivationHistory)
            if (IsWindowVisible(h)) {
                ActivateTopLevel(h);
                break;
            }
    }
    return 1;
}

// ---------------------------------------------------------------- sending and posting

void SetDispatchExceptionHandler(TExceptionHandler Handler) { WS().ExceptionHandler = std::move(Handler); }

// Exceptions never leave message handling. The handler runs inside the catch block, so it can
// still reach the current exception, and an exception from the handler itself is swallowed.
void ProtectedCall(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (...) {
        TWindowSystem& ws = WS();
        if (ws.ExceptionHandler) {
            try {
                ws.ExceptionHandler();
            } catch (...) {
                // The handler itself failed: nothing sensible is left to do with it.
            }
        }
    }
}

// Delivers synchronously and answers the handler's Result. A dead handle, or one without a method,
// answers 0 and runs nothing.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Proc) return 0;
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    // The call goes through a local copy, so a handler that calls SetWindowProc or destroys the
    // window does not change the callee under this call.
    TWndMethod proc = rec->Proc;
    TWindowSystem& ws = WS();
    TValueRestorer<int> handling(ws.HandlerDepth, ws.HandlerDepth + 1);
    ProtectedCall([&] { proc(m); });
    return m.Result;
}

// A null Wnd is accepted, for messages meant for the loop itself such as WM_QUIT. A dead handle is
// refused with 0.
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd && !IsWindow(Wnd)) return 0;
    TMsg m;
    m.hwnd = Wnd;
    m.message = Msg;
    m.wParam = WParam;
    m.lParam = LParam;
    m.time = GetTickCount();
    TPoint p;
    GetCursorPos(&p);
    m.ptX = p.X;
    m.ptY = p.Y;
    WS().Queue.push_back(m);
    // One Qt event per message, so under a native loop each event delivers exactly one queued
    // message.
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(Dispatcher(), new QEvent(TQueueDispatcher::EventType()));
    return 1;
}

void PostQuitMessage(int ExitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(ExitCode), 0); }

// Answers the first queued message that matches, in posting order. A null Wnd matches any window,
// and a filter of 0, 0 matches any message; otherwise the range is inclusive at both ends. It
// neither checks timers nor runs the Qt loop.
BOOL PeekMessage(TMsg* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg) {
    TWindowSystem& ws = WS();
    bool all = MsgFilterMin == 0 && MsgFilterMax == 0;
    for (auto it = ws.Queue.begin(); it != ws.Queue.end(); ++it) {
        if (Wnd && it->hwnd != Wnd) continue;
        if (!all && (it->message < MsgFilterMin || it->message > MsgFilterMax)) continue;
        if (Msg) *Msg = *it;
        if (RemoveMsg & PM_REMOVE) {
            // Taking a tick out by hand counts as its delivery. Without this, Pending would stay
            // set and the timer would never post again.
            if (it->message == WM_TIMER)
                for (TTimerEntry& t : ws.Timers)
                    if (t.Wnd == it->hwnd && t.Id == it->wParam) t.Pending = false;
            ws.Queue.erase(it);
        }
        return 1;
    }
    return 0;
}

LRESULT DispatchMessage(const TMsg& Msg) {
    // Messages with a null hwnd belong to the loop, not to a window, and are not delivered.
    if (!Msg.hwnd) return 0;
    return SendMessage(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

int QueuedMessageCount() { return static_cast<int>(WS().Queue.size()); }

void SetMessageProcessor(TMessageProcessor Processor) { WS().Processor = Processor; }

// An installed processor decides everything, including what WM_QUIT means. Without one, WM_QUIT
// only sets Quitting and answers false, and any other message is dispatched and answers true.
bool ProcessInputMessage(TMsg& Msg) {
    TWindowSystem& ws = WS();
    bool result = false;
    TValueRestorer<int> handling(ws.HandlerDepth, ws.HandlerDepth + 1);
    ProtectedCall([&] {
        if (ws.Processor) {
            result = ws.Processor(Msg);
        } else {
            if (Msg.message == WM_QUIT) {
                ws.Quitting = true;
                return;
            }
            DispatchMessage(Msg);
            result = true;
        }
    });
    return result;
}

void DeleteWhenOutermost(QObject* Object) {
    // Held through a QPointer: if the object is deleted elsewhere meanwhile, the pointer reads
    // null, and deleting null does nothing.
    if (Object) WS().Remains.emplace_back(Object);
}

namespace {

// Between messages with nothing of ours or of the native application on the
// stack: no handler can still use what was freed.
bool AtOutermostLevel() {
    const TWindowSystem& ws = WS();
    return ws.HandlerDepth == 0 && ws.PumpDepth == 0 && NativeDeliveryKnown() && !DeliveringNativeEvent();
}

// The list is swapped out first, so objects queued by destructors during these deletions land in a
// fresh list and wait for a later outermost moment.
void DeleteRemains() {
    TWindowSystem& ws = WS();
    if (ws.Remains.empty() || !AtOutermostLevel()) return;
    std::vector<QPointer<QObject>> remains;
    remains.swap(ws.Remains);
    for (QPointer<QObject>& o : remains) delete o.data();
}

}  // namespace

// One pass of the loop. It runs deferred deletions and timers and delivers one queued message if
// there is one. Otherwise it runs Qt's event processing once, waiting for events when Wait is
// true, then checks timers and the queue again. It answers true when anything was handled.
bool PumpMessages(bool Wait) {
    TWindowSystem& ws = WS();
    DeleteRemains();
    CheckTimers();
    // One queued message per pass, as a message loop takes them.
    if (!ws.Queue.empty()) {
        DispatchNextQueued();
        return true;
    }
    bool processed = false;
    if (QCoreApplication::instance()) {
        // Raised around Qt's processing so that customEvent leaves the queue to this pump, which
        // delivers right after.
        ++ws.PumpDepth;
        QAbstractEventDispatcher* disp = QAbstractEventDispatcher::instance();
        if (disp) {
            processed = disp->processEvents(Wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        } else {
            QCoreApplication::processEvents();
        }
        --ws.PumpDepth;
    }
    CheckTimers();
    if (!ws.Queue.empty()) {
        DispatchNextQueued();
        return true;
    }
    if (!processed) ForgetActivationRequests();
    return processed;
}

void SetCurrentMessageInfo(DWORD Time, TPoint ScreenPos) {
    WS().MessageTime = Time;
    WS().MessagePos = ScreenPos;
}

DWORD GetMessageTime() { return WS().MessageTime; }

DWORD GetMessagePos() {
    TPoint p = WS().MessagePos;
    // X goes into the low word and Y into the high word, 16 bits each.
    return static_cast<DWORD>(MAKELPARAM(p.X, p.Y));
}

// ---------------------------------------------------------------- default processing

namespace {

// F10, or Alt pressed and released alone, leads into the window's menu bar.
bool IsMenuBarKey(UINT Msg, WPARAM WParam) {
    // GetKeyState is negative while a key is down, so >= 0 means Shift and Ctrl are both up. The
    // menu bar opens only on the release, of F10 or of an Alt pressed alone.
    return Msg == WM_SYSKEYUP && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
           (WParam == VK_F10 || (WParam == VK_MENU && WS().AltAlone));
}

void EnterMenuBar(HWND Wnd, const TWndHandle* rec, UINT Msg) {
    WS().AltAlone = false;
    // The native control sees the key first. It may destroy the window, so the menu command is
    // sent only if the handle is still live.
    if (rec->Wrapped) PassToNativeWidget(Wnd, Msg);
    if (HandleRecord(Wnd)) SendMessage(GetTopLevelWindow(Wnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
}

bool IsButtonPress(UINT Msg) {
    return Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN;
}

// A native control takes the focus when clicked, before it sees the click.
void FocusNativeControlOnPress(HWND Wnd, const TWndHandle* rec, UINT Msg) {
    // Focus moves only for a press, on an enabled native widget that accepts click focus and is
    // not already focused.
    if (IsButtonPress(Msg) && rec->Frame && (rec->Frame->focusPolicy() & Qt::ClickFocus) && GetFocus() != Wnd &&
        rec->Frame->isEnabled())
        SetFocus(Wnd);
}

// True when the wrapped native control took the message (or the window died on the way).
bool NativeControlTook(HWND Wnd, const TWndHandle* rec, UINT Msg) {
    FocusNativeControlOnPress(Wnd, rec, Msg);
    // Focus handlers may destroy the window. A dead window counts as taken, so nothing more is
    // done with it.
    if (!HandleRecord(Wnd)) return true;
    return PassToNativeWidget(Wnd, Msg);
}

LRESULT SetDefaultCursor(HWND Wnd, const TWndHandle* rec, WPARAM WParam, LPARAM LParam) {
    // The parent chain decides first, and a nonzero answer means a parent set the cursor.
    // Otherwise the arrow is used, and only in the client area; the hit-test code is the low word
    // of LParam.
    if (rec->Parent && SendMessage(rec->Parent, WM_SETCURSOR, WParam, LParam)) return 1;
    if (LOWORD(static_cast<uintptr_t>(LParam)) == HTCLIENT) ApplyCursor(Wnd, LoadStandardCursor(IDC_ARROW));
    return 0;
}

// Any nonzero answer from the parent chain wins; a window with no parent, or whose parent answers
// 0, gets MA_ACTIVATE.
LRESULT AskParentToActivate(const TWndHandle* rec, WPARAM WParam, LPARAM LParam) {
    if (rec->Parent) {
        LRESULT r = SendMessage(rec->Parent, WM_MOUSEACTIVATE, WParam, LParam);
        if (r) return r;
    }
    return MA_ACTIVATE;
}

void ContextMenuFromRightButton(HWND Wnd, LPARAM LParam) {
    // The click arrives in client coordinates, while WM_CONTEXTMENU carries screen coordinates.
    TPoint p(GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
    ClientToScreen(Wnd, &p);
    SendMessage(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(p.X, p.Y));
}

void FocusOnActivation(HWND Wnd, WPARAM WParam) {
    // Activating a window that is not minimized focuses it, unless the focus is already on it or
    // on one of its descendants.
    if (LOWORD(WParam) != WA_INACTIVE && !IsIconic(Wnd) && !IsAncestorOrSelf(Wnd, GetFocus())) SetFocus(Wnd);
}

void RunSystemCommand(HWND Wnd, WPARAM WParam) {
    // The low four bits of an SC_ code are masked off before the match. Commands not listed,
    // SC_KEYMENU among them, are ignored here.
    switch (WParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(Wnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(Wnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(Wnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(Wnd, SW_RESTORE); break;
        default: break;
    }
}

// The client area is the window less its border and visible scroll bars.
void CalculateClientArea(const TWndHandle* rec, LPARAM LParam) {
    // LParam points at rectangles whose first one comes in as the window rectangle and goes out as
    // the client rectangle. For a child with WS_BORDER, WS_EX_CLIENTEDGE and a vertical bar,
    // 0,0,200,100 becomes 3,3,180,97.
    auto* rects = reinterpret_cast<TRect*>(LParam);
    if (!rects) return;
    TRect& r = rects[0];
    int border = 0;
    if (rec->Style & WS_BORDER) border += 1;
    if (rec->ExStyle & WS_EX_CLIENTEDGE) border += 2;
    if ((rec->Style & WS_CHILD) == 0) border = 0;  // the desktop draws top-level frames
    InflateRect(&r, -border, -border);
    if (rec->Bars[SB_VERT].Visible) r.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (rec->Bars[SB_HORZ].Visible) r.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its border and bars gets an empty client area, never an inverted one.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
}

// A point outside the window answers HTNOWHERE, and one inside the client area HTCLIENT. The
// vertical bar is tested before the horizontal one, so the corner where both bars meet answers
// HTVSCROLL.
LRESULT HitTestWindowPart(HWND Wnd, const TWndHandle* rec, LPARAM LParam) {
    TPoint p(GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
    TRect wr;
    GetWindowRect(Wnd, &wr);
    if (!PtInRect(wr, p)) return HTNOWHERE;
    TPoint c = p;
    ScreenToClient(Wnd, &c);
    TRect cr;
    GetClientRect(Wnd, &cr);
    if (PtInRect(cr, c)) return HTCLIENT;
    if (rec->Bars[SB_VERT].Visible && c.X >= cr.Right) return HTVSCROLL;
    if (rec->Bars[SB_HORZ].Visible && c.Y >= cr.Bottom) return HTHSCROLL;
    return HTBORDER;
}

// Validates the window; BeginPaint lets the window erase its background.
void ValidateByPainting(HWND Wnd) {
    PAINTSTRUCT ps;
    BeginPaint(Wnd, &ps);
    EndPaint(Wnd, &ps);
}

// The composed text arrives as characters.
void TypeComposedText(HWND Wnd, LPARAM LParam) {
    // Only finished text is typed, one byte per WM_CHAR with a repeat count of 1. It stops if a
    // handler destroys the window partway.
    if (!(LParam & GCS_RESULTSTR)) return;
    AnsiString text = ImmGetResultString();
    for (unsigned char c : text) {
        if (!IsWindow(Wnd)) break;
        SendMessage(Wnd, WM_CHAR, c, 1);
    }
}

// WParam is the buffer size including the terminator. With Text "Hello" and WParam 4, "Hel" and a
// 0 are written and 3 is answered. With size 0 or no buffer, nothing is written.
LRESULT CopyWindowText(const TWndHandle* rec, WPARAM WParam, LPARAM LParam) {
    char* buffer = reinterpret_cast<char*>(LParam);
    if (!buffer || WParam == 0) return 0;
    size_t n = std::min<size_t>(rec->Text.size(), WParam - 1);
    std::memcpy(buffer, rec->Text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

}  // namespace

// The menu bar keys come before anything else, then WM_SYSCHAR is dropped. A wrapped native
// control gets the chance at every other message before the switch below.
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    if (IsMenuBarKey(Msg, WParam)) {
        EnterMenuBar(Wnd, rec, Msg);
        return 0;
    }
    // A letter typed with Alt is a command: what no caption or menu took is
    // dropped, never typed into a native box.
    if (Msg == WM_SYSCHAR) return 0;
    if (rec->Wrapped && NativeControlTook(Wnd, rec, Msg)) return 0;
    switch (Msg) {
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_CONTEXTMENU:
            // Wheel turns and context menu requests bubble up the parent chain. At the top they
            // are dropped with 0.
            if (rec->Parent) return SendMessage(rec->Parent, Msg, WParam, LParam);
            return 0;
        case WM_SETCURSOR: return SetDefaultCursor(Wnd, rec, WParam, LParam);
        case WM_MOUSEACTIVATE: return AskParentToActivate(rec, WParam, LParam);
        case WM_RBUTTONUP: ContextMenuFromRightButton(Wnd, LParam); return 0;
        case WM_CLOSE: DestroyWindow(Wnd); return 0;
        case WM_ACTIVATE: FocusOnActivation(Wnd, WParam); return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window through SC_CLOSE, and by default that leads to
            // WM_CLOSE and then to DestroyWindow.
            if (WParam == VK_F4) SendMessage(GetTopLevelWindow(Wnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND: RunSystemCommand(Wnd, WParam); return 0;
        case WM_CANCELMODE:
            if (WS().Capture == Wnd) ReleaseCapture();
            return 0;
        case WM_NCCALCSIZE: CalculateClientArea(rec, LParam); return 0;
        case WM_NCHITTEST: return HitTestWindowPart(Wnd, rec, LParam);
        case WM_PAINT: ValidateByPainting(Wnd); return 0;
        case WM_IME_COMPOSITION: TypeComposedText(Wnd, LParam); return 0;
        case WM_GETMINMAXINFO: return 0;
        case WM_NCPAINT: RequestDefaultFramePaint(); return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(LParam);
            // A null text sets an empty caption, and the message always reports success.
            SetWindowText(Wnd, text ? text : "");
            return 1;
        }
        case WM_GETTEXT: return CopyWindowText(rec, WParam, LParam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(rec->Text.size());
        default: return 0;
    }
}

// ---------------------------------------------------------------- focus and activation

HWND GetFocus() { return WS().Focus; }

// A dead target is refused with null, and SetFocus(nullptr) clears the focus without changing the
// active window. For a window under another top-level window, that window is activated first.
HWND SetFocus(HWND Wnd) {
    TWindowSystem& ws = WS();
    HWND old = ws.Focus;
    if (Wnd && !IsWindow(Wnd)) return nullptr;
    if (Wnd == old) return old;
    if (Wnd) {
        HWND top = GetTopLevelWindow(Wnd);
        if (top != ws.Active) {
            ActivateTopLevel(top);
            // Activation may already have focused Wnd, through FocusOnActivation, in which case
            // nothing is left to do. Otherwise old is re-read, because activation may have moved
            // the focus.
            if (ws.Focus == Wnd) return old;
            old = ws.Focus;
        }
    }
    // The new focus is stored before WM_KILLFOCUS, so the losing window's handler already sees the
    // new GetFocus.
    ws.Focus = Wnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
    if (ws.Focus != Wnd) return old;  // a handler moved the focus on
    SetNativeFocus(Wnd);
    if (Wnd) SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetActiveWindow() { return WS().Active; }

HWND GetDesktopWindow() {
    // A message-only handle with an empty method, made once on the first call.
    static HWND desktop = AllocateHWnd(TWndMethod());
    return desktop;
}

HWND SetActiveWindow(HWND Wnd) {
    HWND old = WS().Active;
    if (Wnd && !IsWindow(Wnd)) return nullptr;
    // The active window is always a top-level window; a child passed in activates its top-level
    // window. The answer is the window active before the call.
    ActivateTopLevel(Wnd ? GetTopLevelWindow(Wnd) : nullptr);
    return old;
}

HWND GetForegroundWindow() { return WS().Active; }

BOOL SetForegroundWindow(HWND Wnd) {
    // Foreground and active window are the same here, and the call always reports success.
    SetActiveWindow(Wnd);
    return 1;
}

void NativeFocusIn(HWND Wnd) {
    // Mirrors a focus change made on the native side, unless the window is dead or already has the
    // focus.
    if (!IsWindow(Wnd) || WS().Focus == Wnd) return;
    SetFocus(Wnd);
}

void NativeFocusOut(HWND Wnd, bool WindowDeactivated) {
    TWindowSystem& ws = WS();
    // Acts only when the focused window's top level lost activation. If Qt then has no active
    // window at all, the program went inactive and nothing stays active.
    if (!WindowDeactivated || ws.Focus != Wnd) return;
    // The desktop took the activation away from the program.
    if (QApplication::activeWindow() == nullptr) ActivateTopLevel(nullptr);
}

// ---------------------------------------------------------------- capture

HWND GetCapture() { return WS().Capture; }

HWND SetCapture(HWND Wnd) {
    TWindowSystem& ws = WS();
    HWND old = ws.Capture;
    // An invalid target leaves the capture as it is and answers the current holder.
    if (Wnd && !IsWindow(Wnd)) return old;
    if (old == Wnd) return old;
    ws.Capture = Wnd;
    // The previous holder learns of the new one through LParam.
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return old;
}

BOOL ReleaseCapture() {
    TWindowSystem& ws = WS();
    HWND old = ws.Capture;
    // Always reports success, and with no capture held it sends nothing.
    if (!old) return 1;
    ws.Capture = nullptr;
    if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- keyboard state

namespace {
void SetKeyDown(int vk, bool down) {
    // The index is masked to 0..255, so any int maps into the table.
    BYTE& k = WS().Keys[vk & 0xFF];
    if (down) {
        // The toggle flips only when the key goes from up to down, so auto-repeat presses leave it
        // alone.
        if (!(k & 0x80)) k ^= 0x01;
        k |= 0x80;
    } else {
        k &= static_cast<BYTE>(~0x80);
    }
}
bool KeyDown(int vk) { return (WS().Keys[vk & 0xFF] & 0x80) != 0; }
}  // namespace

void TrackKey(int VirtKey, bool Down) {
    const bool alt = VirtKey == VK_MENU || VirtKey == VK_LMENU || VirtKey == VK_RMENU;
    // A press of Alt sets AltAlone, and a press of any other key clears it; releases leave it as
    // it is. Alt down then Alt up keeps it true, which IsMenuBarKey needs; Alt down, X down then
    // Alt up does not.
    if (Down) WS().AltAlone = alt;
    SetKeyDown(VirtKey, Down);
    switch (VirtKey) {
        case VK_LSHIFT:
        // The side-specific keys keep the generic key in step: VK_SHIFT is down while either side
        // is down.
        case VK_RSHIFT: SetKeyDown(VK_SHIFT, KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT)); break;
        case VK_LCONTROL:
        case VK_RCONTROL: SetKeyDown(VK_CONTROL, KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL)); break;
        case VK_LMENU:
        case VK_RMENU: SetKeyDown(VK_MENU, KeyDown(VK_LMENU) || KeyDown(VK_RMENU)); break;
        case VK_SHIFT:
            if (!Down) {
                // A release reported only for the generic key releases both sides, so no side
                // stays stuck down.
                SetKeyDown(VK_LSHIFT, false);
                SetKeyDown(VK_RSHIFT, false);
            }
            break;
        case VK_CONTROL:
            if (!Down) {
                SetKeyDown(VK_LCONTROL, false);
                SetKeyDown(VK_RCONTROL, false);
            }
            break;
        case VK_MENU:
            if (!Down) {
                SetKeyDown(VK_LMENU, false);
                SetKeyDown(VK_RMENU, false);
            }
            break;
        default: break;
    }
}

// Reconciles the table with modifier flags taken from an event, and only for modifiers whose
// generic state disagrees. A press is recorded on the left key; a release clears both sides and
// the generic key.
void TrackModifiers(bool Shift, bool Control, bool Alt) {
    struct {
        int generic, left, right;
        bool down;
    } mods[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT, Shift},
                {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, Control},
                {VK_MENU, VK_LMENU, VK_RMENU, Alt}};
    for (auto& m : mods) {
        if (KeyDown(m.generic) == m.down) continue;
        if (m.down) {
            SetKeyDown(m.left, true);
            SetKeyDown(m.generic, true);
        } else {
            SetKeyDown(m.left, false);
            SetKeyDown(m.right, false);
            SetKeyDown(m.generic, false);
        }
    }
}

void TrackMouseButtons(bool Left, bool Right, bool Middle) {
    // A click while Alt is held makes Alt no way into the menu bar.
    if (Left || Right || Middle) WS().AltAlone = false;
    SetKeyDown(VK_LBUTTON, Left);
    SetKeyDown(VK_RBUTTON, Right);
    SetKeyDown(VK_MBUTTON, Middle);
}

short GetKeyState(int VirtKey) {
    BYTE k = WS().Keys[VirtKey & 0xFF];
    // Example: a byte of 0x81 gives 0x8001, a negative short, meaning down and toggled on.
    return static_cast<short>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Read from the same table as GetKeyState, with the toggle bit removed.
short GetAsyncKeyState(int VirtKey) { return static_cast<short>(GetKeyState(VirtKey) & 0x8000); }

BOOL GetKeyboardState(BYTE* KeyState) {
    if (!KeyState) return 0;
    std::memcpy(KeyState, WS().Keys, 256);
    return 1;
}

BOOL SetKeyboardState(const BYTE* KeyState) {
    if (!KeyState) return 0;
    std::memcpy(WS().Keys, KeyState, 256);
    return 1;
}

// ---------------------------------------------------------------- timers and clock

uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, UINT Elapse, void*) {
    // Setting a (Wnd, IDEvent) pair that already exists restarts it with the new interval and
    // keeps its Pending state. An IDEvent of 0 is stored as 0 but answered as 1.
    TWindowSystem& ws = WS();
    if (Wnd && !IsWindow(Wnd)) return 0;
    UINT elapse = std::max<UINT>(Elapse, kMinTimerElapse);
    DWORD due = GetTickCount() + elapse;
    for (TTimerEntry& t : ws.Timers)
        if (t.Wnd == Wnd && t.Id == IDEvent) {
            t.Elapse = elapse;
            t.Due = due;
            ScheduleTimerWake();
            return IDEvent ? IDEvent : 1;
        }
    TTimerEntry t;
    t.Wnd = Wnd;
    t.Id = IDEvent;
    t.Elapse = elapse;
    t.Due = due;
    ws.Timers.push_back(t);
    ScheduleTimerWake();
    return IDEvent ? IDEvent : 1;
}

// Answers 0 for an unknown pair, and removes the pair's ticks that are already queued.
BOOL KillTimer(HWND Wnd, uintptr_t IDEvent) {
    TWindowSystem& ws = WS();
    auto it = std::find_if(ws.Timers.begin(), ws.Timers.end(),
                           [&](const TTimerEntry& t) { return t.Wnd == Wnd && t.Id == IDEvent; });
    if (it == ws.Timers.end()) return 0;
    ws.Timers.erase(it);
    // A tick already waiting would arrive after the timer is gone; drop it.
    ws.Queue.erase(std::remove_if(ws.Queue.begin(), ws.Queue.end(),
                                  [&](const TMsg& m) {
                                      return m.hwnd == Wnd && m.message == WM_TIMER && m.wParam == IDEvent;
                                  }),
                   ws.Queue.end());
    ScheduleTimerWake();
    return 1;
}

DWORD GetTickCount() {
    TWindowSystem& ws = WS();
    // An installed tick source replaces the Qt clock completely.
    if (ws.Tick) return ws.Tick();
    if (!ws.Clock.isValid()) ws.Clock.start();
    // Start well above zero so that "long ago" stays representable.
    return static_cast<DWORD>(ws.Clock.elapsed() + 100000);
}

// Every timer restarts a full interval from the new clock's current time: with Elapse 100, the
// next tick is due at now + 100 on the new clock. A pending click pairing is dropped, since its
// time came from the old clock.
void SetTickSource(TTickSource Source) {
    WS().Tick = std::move(Source);
    // Timers keep their remaining time relative to the new clock.
    DWORD now = GetTickCount();
    for (TTimerEntry& t : WS().Timers) t.Due = now + t.Elapse;
    WS().LastPress.Valid = false;
    ScheduleTimerWake();
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }

// ---------------------------------------------------------------- double clicks

UINT ClassifyButtonPress(HWND Wnd, int Button, TPoint ScreenPos, DWORD Time) {
    // Button is 0 for left, 1 for right and 2 for middle. A press pairs with the last one when it
    // is in the same window with the same button, at most 500 ticks later, and within 2 pixels on
    // each axis. Example: presses at 1000 and 1300 one pixel apart make a double click, and a
    // third press at 1600 starts a new pairing.
    static const UINT down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    TWindowSystem& ws = WS();
    auto& last = ws.LastPress;
    TWndHandle* rec = HandleRecord(Wnd);
    bool wantsDouble = rec && (rec->ClassStyle & CS_DBLCLKS);
    if (last.Valid && last.Wnd == Wnd && last.Button == Button && Time - last.Time <= GetDoubleClickTime() &&
        std::abs(ScreenPos.X - last.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(ScreenPos.Y - last.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
        // A paired press uses up the memory, so a triple click gives a double click followed by a
        // plain press.
        last.Valid = false;
        // A window without CS_DBLCLKS in its class style gets a second plain press instead of a
        // double click.
        return wantsDouble ? dbl[Button] : down[Button];
    }
    last.Wnd = Wnd;
    last.Button = Button;
    last.Time = Time;
    last.Pos = ScreenPos;
    last.Valid = true;
    return down[Button];
}

void ResetDoubleClickTracking() { WS().LastPress.Valid = false; }

// ---------------------------------------------------------------- caret

BOOL CreateCaret(HWND Wnd, HBITMAP, int Width, int Height) {
    if (!IsWindow(Wnd)) return 0;
    TWindowSystem& ws = WS();
    // The old caret area is repainted away before the caret changes owner and size.
    InvalidateCaret();
    ws.Caret.Owner = Wnd;
    // The new caret keeps the previous position and is at least 1 by 1 in size.
    ws.Caret.Rect = TRect(ws.Caret.Rect.Left, ws.Caret.Rect.Top, ws.Caret.Rect.Left + std::max(1, Width),
                          ws.Caret.Rect.Top + std::max(1, Height));
    if (Width <= 0) ws.Caret.Rect.Right = ws.Caret.Rect.Left + 1;
    // The caret starts hidden with a count of 1, so exactly one ShowCaret makes it visible.
    ws.Caret.HideCount = 1;
    ws.Caret.Visible = false;
    return 1;
}

BOOL DestroyCaret() {
    TWindowSystem& ws = WS();
    // Answers 0 when no window owns a caret.
    if (!ws.Caret.Owner) return 0;
    InvalidateCaret();
    ws.Caret = TCaretState();
    return 1;
}

BOOL ShowCaret(HWND Wnd) {
    TWindowSystem& ws = WS();
    // A null Wnd stands for whichever window owns the caret. Hides and shows nest: two HideCaret
    // calls need two ShowCaret calls.
    if (!ws.Caret.Owner || (Wnd && Wnd != ws.Caret.Owner)) return 0;
    if (ws.Caret.HideCount > 0) --ws.Caret.HideCount;
    ws.Caret.Visible = ws.Caret.HideCount == 0;
    InvalidateCaret();
    return 1;
}

BOOL HideCaret(HWND Wnd) {
    TWindowSystem& ws = WS();
    if (!ws.Caret.Owner || (Wnd && Wnd != ws.Caret.Owner)) return 0;
    InvalidateCaret();
    ++ws.Caret.HideCount;
    ws.Caret.Visible = false;
    return 1;
}

BOOL SetCaretPos(int X, int Y) {
    TWindowSystem& ws = WS();
    if (!ws.Caret.Owner) return 0;
    // Moving to the same place repaints nothing. Otherwise both the old and the new area are
    // invalidated.
    if (ws.Caret.Rect.Left == X && ws.Caret.Rect.Top == Y) return 1;
    InvalidateCaret();
    OffsetRect(&ws.Caret.Rect, X - ws.Caret.Rect.Left, Y - ws.Caret.Rect.Top);
    InvalidateCaret();
    return 1;
}

BOOL GetCaretPos(TPoint* Point) {
    if (!Point) return 0;
    *Point = WS().Caret.Rect.TopLeft();
    return 1;
}

UINT GetCaretBlinkTime() { return 530; }

TCaretState GetCaretState() { return WS().Caret; }

// ---------------------------------------------------------------- window menu

namespace {
// Every TWindowMenu alive registers itself here, so an HMENU is checked against this set before it
// is read through.
std::set<const TWindowMenu*>& LiveWindowMenus() {
    static std::set<const TWindowMenu*> menus;
    return menus;
}
bool IsLiveMenu(HMENU Menu) { return Menu && LiveWindowMenus().count(Menu) > 0; }

void ResetWindowMenu(TWindowMenu& Menu) {
    Menu.States.clear();
    // Six standard commands, each set to MF_ENABLED.
    for (UINT command : {SC_SIZE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_RESTORE}) Menu.States[command] = MF_ENABLED;
}
}  // namespace

TWindowMenu::TWindowMenu() { LiveWindowMenus().insert(this); }
TWindowMenu::~TWindowMenu() { LiveWindowMenus().erase(this); }

HMENU GetSystemMenu(HWND Wnd, BOOL Revert) {
    TWndHandle* rec = HandleRecord(Wnd);
    // Only top-level windows have a window menu. It is created on first request, and Revert resets
    // it and answers null.
    if (!rec || rec->Parent) return nullptr;
    if (!rec->WindowMenu) {
        rec->WindowMenu = std::make_unique<TWindowMenu>();
        ResetWindowMenu(*rec->WindowMenu);
    }
    if (Revert) {
        ResetWindowMenu(*rec->WindowMenu);
        return nullptr;
    }
    return rec->WindowMenu.get();
}

// Answers the state before the change, or 0xFFFFFFFF for a dead menu or an unknown command. Only
// the grayed and disabled bits of Enable are stored, and IDEnableItem is always taken as a
// command.
UINT EnableMenuItem(HMENU Menu, UINT IDEnableItem, UINT Enable) {
    if (!IsLiveMenu(Menu)) return 0xFFFFFFFFu;
    auto it = Menu->States.find(IDEnableItem);
    if (it == Menu->States.end()) return 0xFFFFFFFFu;
    const UINT before = it->second;
    it->second = Enable & (MF_GRAYED | MF_DISABLED);
    return before;
}

UINT GetMenuState(HMENU Menu, UINT Id, UINT) {
    if (!IsLiveMenu(Menu)) return 0xFFFFFFFFu;
    auto it = Menu->States.find(Id);
    return it == Menu->States.end() ? 0xFFFFFFFFu : it->second;
}

// ---------------------------------------------------------------- metrics

int GetSystemMetrics(int Index) {
    // Fixed values, except the screen sizes, which come from the primary monitor, and the monitor
    // count. An index not listed answers 0.
    switch (Index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            TMonitorInfo m = GetMonitorInfoAt(0);
            return Index == SM_CXSCREEN ? m.Monitor.Width() : m.Monitor.Height();
        }
        case SM_CXFULLSCREEN:
        case SM_CYFULLSCREEN: {
            TMonitorInfo m = GetMonitorInfoAt(0);
            return Index == SM_CXFULLSCREEN ? m.WorkArea.Width() : m.WorkArea.Height() - 19;
        }
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 17;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU: return 19;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_SWAPBUTTON: return 0;
        case SM_CMONITORS: return GetMonitorCount();
        default: return 0;
    }
}

BOOL SystemParametersInfo(UINT Action, UINT, void* PvParam, UINT) {
    // A null PvParam, or an action not listed, answers 0 and writes nothing.
    if (!PvParam) return 0;
    switch (Action) {
        case SPI_GETWORKAREA: *static_cast<TRect*>(PvParam) = GetMonitorInfoAt(0).WorkArea; return 1;
        case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(PvParam) = 3; return 1;
        case SPI_GETKEYBOARDDELAY: *static_cast<int*>(PvParam) = 1; return 1;
        case SPI_GETKEYBOARDSPEED: *static_cast<DWORD*>(PvParam) = 31; return 1;
        default: return 0;
    }
}

int GetMonitorCount() {
    // Without a GUI application one monitor is assumed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1;
    return std::max<int>(1, static_cast<int>(QGuiApplication::screens().size()));
}

TMonitorInfo GetMonitorInfoAt(int Index) {
    TMonitorInfo info;
    // Without a GUI application, or without screens, every index gets a primary monitor of 1024 by
    // 768.
    info.Monitor = TRect(0, 0, 1024, 768);
    info.WorkArea = info.Monitor;
    info.Primary = Index == 0;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return info;
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (screens.isEmpty() || !primary) return info;
    // The primary screen comes first.
    screens.removeAll(primary);
    screens.prepend(primary);
    // An index out of range falls back to the primary screen.
    if (Index < 0 || Index >= screens.size()) Index = 0;
    QScreen* s = screens[Index];
    QRect g = s->geometry();
    QRect w = s->availableGeometry();
    // Right and Bottom lie one past the last pixel, as elsewhere in TRect.
    info.Monitor = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    info.WorkArea = TRect(w.left(), w.top(), w.left() + w.width(), w.top() + w.height());
    info.Primary = s == primary;
    return info;
}

// Picks the monitor with the largest overlap; on equal areas the lower index wins. With no overlap
// anywhere, the monitor nearest the rectangle's centre is used.
int MonitorIndexFromRect(const TRect& Rect) {
    int best = 0;
    long bestArea = -1;
    int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        TRect r;
        if (IntersectRect(&r, Rect, GetMonitorInfoAt(i).Monitor)) {
            long area = static_cast<long>(r.Width()) * r.Height();
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
    }
    if (bestArea >= 0) return best;
    return MonitorIndexFromPoint(TPoint((Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2));
}

int MonitorIndexFromPoint(TPoint Point) {
    int best = 0;
    long bestDistance = -1;
    int count = GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        TRect m = GetMonitorInfoAt(i).Monitor;
        // The distance is to the nearest pixel of the monitor, whose right edge is exclusive. For
        // a monitor from 0 to 1024 and X = 1030, dx is 7. A point inside the monitor scores 0, and
        // ties go to the lower index.
        long dx = Point.X < m.Left ? m.Left - Point.X : Point.X >= m.Right ? Point.X - m.Right + 1 : 0;
        long dy = Point.Y < m.Top ? m.Top - Point.Y : Point.Y >= m.Bottom ? Point.Y - m.Bottom + 1 : 0;
        long d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------- handle table helpers

void RegisterLiveHandle(HWND Wnd) { WS().Live.insert(Wnd); }

void ChildWindows(HWND Parent, std::vector<HWND>& Out) {
    // Appends without clearing Out. The order follows the unordered set, so it is unspecified.
    for (HWND h : WS().Live)
        if (h->Parent == Parent && !h->Destroyed) Out.push_back(h);
}

// The window to activate when the active one goes away: the last active one
// still shown.
HWND NextActivationCandidate(HWND Except) {
    // Unlike the choice DestroyWindow makes for itself, this one also skips disabled windows.
    for (HWND h : WS().ActivationHistory)
        if (h != Except && IsWindowVisible(h) && IsWindowEnabled(h)) return h;
    return nullptr;
}
