// The native side of the window handles: one frame widget per window (border
// and scroll bars) around a client widget (painting and input). Every native
// event that reaches them becomes a message for the window procedure.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/gui/Gdi.h"
#include "platform/gui/GdiInternal.h"
#include "platform/gui/Input_p.h"
#include "platform/classes/Keys.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/QtText_p.h"
#include "platform/gui/WinApi_p.h"

namespace {

// Widgets of our own windows. Focus moves only by our SetFocus, never by Qt's
// tab chain.
class TFrameWidget final : public QWidget {
public:
    // Parent and flags go straight to QWidget: a child frame gets Qt::Widget, a top-level frame
    // gets the flags from TopLevelFlags.
    TFrameWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

protected:
    bool focusNextPrevChild(bool) override { return false; }
};

// The widget that paints the client area and receives input; Wnd ties it to its handle so that
// input-method queries can compare it with the caret owner.
class TClientWidget final : public QWidget {
public:
    explicit TClientWidget(QWidget* parent) : QWidget(parent) {}
    HWND Wnd = nullptr;

    // Caret and anchor rectangles are answered in client coordinates only while this window owns
    // the caret, and are empty otherwise. ImEnabled is always true, matching the
    // WA_InputMethodEnabled attribute CreateWindowHandle sets, so committed text arrives as
    // QInputMethodEvent.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
            TCaretState caret = GetCaretState();
            if (caret.Owner == Wnd) {
                const TRect& r = caret.Rect;
                return QRect(r.Left, r.Top, r.Width(), r.Height());
            }
            return QRect();
        }
        if (query == Qt::ImEnabled) return true;
        return QWidget::inputMethodQuery(query);
    }

protected:
    bool focusNextPrevChild(bool) override { return false; }
};

// A native event on its way through the messages made from it; a wrapped
// widget gets it back when a message reaches the default processing.
struct TNativeContext {
    // Msgs holds up to three message numbers. The first of them to reach PassToNativeWidget for
    // Wnd hands Event to Target once; a context without a Target never matches.
    HWND Wnd = nullptr;
    QWidget* Target = nullptr;
    QEvent* Event = nullptr;
    UINT Msgs[3] = {0, 0, 0};
    // Set on the first hand-back, so a later default processing of another listed message does not
    // deliver the same event twice.
    bool Delivered = false;
};

// One filter object is shared by every registered widget; it finds the window through
// TBridgeState::Widgets rather than holding any window itself.
class TEventBridge final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct TBridgeState {
    TEventBridge* Bridge = nullptr;
    // Maps frames, clients, lazily made scroll bars and the inner widgets of wrapped controls to
    // their window; scroll bars drop out when destroyed, other widgets through RemoveEventBridge.
    QHash<const QObject*, HWND> Widgets;
    // A stack of the contexts of the input being handled: TContextScope pushes on construction and
    // pops on destruction, so nested input stays in order and PassToNativeWidget searches newest
    // first.
    std::vector<TNativeContext*> Contexts;
    QObject* DeliveringTo = nullptr;  // a native event handed back to Qt's own handling
    const QEvent* QtOnly = nullptr;   // an event that is no input of ours
    // Counts focus and activation changes made here; while it is above zero, FocusIn and FocusOut
    // are not reported as the user's.
    int FocusGuard = 0;
    HWND CursorTarget = nullptr;      // the window of the WM_SETCURSOR being handled
    // The cursor last set through SetCursor or ApplyCursor, answered by GetCursor.
    HCURSOR CurrentCursor = nullptr;
    // Created on the first InvalidateCaret once an application exists; each timeout flips
    // CaretPhase and refreshes the caret's pixels.
    QTimer* CaretTimer = nullptr;
    // True while the caret is drawn; every InvalidateCaret resets it, so a caret that was just
    // moved or shown is visible at once.
    bool CaretPhase = true;
    // The window that got the last uncaptured mouse move. Changing it sends WM_MOUSELEAVE to the
    // old one, and SetCursor applies its cursor here.
    HWND LastMouseWindow = nullptr;
    int WheelRemainder = 0;
    // The window each held key's press went to, by virtual key.
    std::map<int, HWND> KeyPressTargets;
    // Windows we asked the desktop to activate whose activation has not come
    // back yet, oldest first.
    std::deque<HWND> ActivationRequests;
};

// Allocated on first use and never deleted, so code that runs during static destruction can still
// reach it.
TBridgeState& BS() {
    static TBridgeState* s = new TBridgeState();
    return *s;
}

// Created lazily on first installation and shared by every window.
TEventBridge* Bridge() {
    if (!BS().Bridge) BS().Bridge = new TEventBridge();
    return BS().Bridge;
}

// Wrapped windows have the same widget as frame and client; an unknown handle gives null.
QWidget* FocusWidgetOf(HWND wnd) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return nullptr;
    return rec->Client ? rec->Client.data() : rec->Frame.data();
}

// Popups count as top-level too: only WS_CHILD makes a window a child.
bool IsTopLevel(const TWndHandle* rec) { return (rec->Style & WS_CHILD) == 0; }

// The order of the cases matters: a popup without the full WS_CAPTION bits becomes a
// never-activated frameless tooltip if it has WS_EX_NOACTIVATE and a frameless tool window
// otherwise; any other tool window gets only title and close; an ordinary window gets the buttons
// its style bits ask for.
Qt::WindowFlags TopLevelFlags(const TCreateParams& p) {
    Qt::WindowFlags f;
    bool caption = (p.Style & WS_CAPTION) == WS_CAPTION;
    if (p.Style & WS_POPUP && !caption && p.ExStyle & WS_EX_NOACTIVATE) {
        // Hints and drop-downs: placed where asked, never activated.
        f = Qt::ToolTip | Qt::FramelessWindowHint;
    } else if (p.Style & WS_POPUP && !caption) {
        f = Qt::Tool | Qt::FramelessWindowHint;
    } else if (p.ExStyle & WS_EX_TOOLWINDOW) {
        f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    } else {
        f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (p.Style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (p.Style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
        if (p.Style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
        if (!caption) f |= Qt::FramelessWindowHint;
    }
    // Topmost and no-activate are added on top of whichever case was chosen.
    if (p.ExStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    if (p.ExStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
    return f;
}

void Register(HWND wnd) { RegisterLiveHandle(wnd); }

// ---------------------------------------------------------------- scroll bar widgets

void ScrollBarAction(HWND wnd, int bar, int action);
void ScrollBarReleased(HWND wnd, int bar);

class TScrollBarWatcher final : public QObject {
public:
    // Owned by the scroll bar it watches, so that it goes with it.
    TScrollBarWatcher(QScrollBar* watched, HWND wnd, int bar) : QObject(watched), wnd_(wnd), bar_(bar) {}
    // Only the release matters here; false lets the bar handle the release itself.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) ScrollBarReleased(wnd_, bar_);
        return false;
    }

private:
    HWND wnd_;
    int bar_;
};

// Made lazily as a child of the frame, and never for wrapped windows or windows without a frame.
// The lambdas capture the handle by value and ScrollBarAction looks it up again, so an action that
// arrives after the window is gone does nothing.
QScrollBar* EnsureScrollBarWidget(HWND wnd, int bar) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec || !rec->Frame || rec->Wrapped) return nullptr;
    TScrollBarData& d = rec->Bars[bar];
    if (d.Widget) return d.Widget;
    auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, rec->Frame);
    sb->setFocusPolicy(Qt::NoFocus);
    sb->setTracking(true);
    // Registered so that HandleFromWidget and WindowFromPoint map a point over the bar back to its
    // window.
    BS().Widgets.insert(sb, wnd);
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [wnd, bar](int action) { ScrollBarAction(wnd, bar, action); });
    sb->installEventFilter(new TScrollBarWatcher(sb, wnd, bar));
    // Without this removal, the map would keep a key to a freed widget.
    QObject::connect(sb, &QObject::destroyed, [sb] { BS().Widgets.remove(sb); });
    d.Widget = sb;
    SyncScrollBarWidget(wnd, bar);
    return sb;
}

// The highest reachable position is Max - (Page - 1), never below Min. With Min 0, Max 99 and Page
// 10 it is 90, so 95 is clamped to 90; with Page 0 it is Max itself.
int ClampPos(const TScrollBarData& d, int pos) {
    int maxPos = d.Max - std::max<int>(static_cast<int>(d.Page) - 1, 0);
    if (maxPos < d.Min) maxPos = d.Min;
    return std::clamp(pos, d.Min, maxPos);
}

// Without a page, nothing scrolls only when Max <= Min. With a page, nothing scrolls when the page
// exceeds Max - Min: Min 0, Max 9 with Page 10 gives 10 > 9, true, while Page 9 gives false. The
// long long arithmetic keeps Max - Min from overflowing.
bool NothingToScroll(const TScrollBarData& d) {
    if (d.Page == 0) return d.Max <= d.Min;
    return static_cast<long long>(d.Page) > static_cast<long long>(d.Max) - d.Min;
}

// The code goes in the low word and the position in the high word, so only the position's low 16
// bits travel with the message.
void SendScroll(HWND wnd, int bar, int code, int pos) {
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(wnd, msg, MAKEWPARAM(code, pos), 0);
}

// Maps Qt's slider actions to scroll codes; any other action, such as SliderNoAction, sends
// nothing.
void ScrollBarAction(HWND wnd, int bar, int action) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return;
    TScrollBarData& d = rec->Bars[bar];
    QScrollBar* sb = d.Widget;
    if (!sb) return;
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
    }
    if (code == SB_THUMBTRACK) {
        // The thumb follows the mouse; the position changes only when the
        // window sets it.
        d.Tracking = true;
        d.TrackPos = sb->sliderPosition();
        SendScroll(wnd, bar, SB_THUMBTRACK, d.TrackPos);
        return;
    }
    // The bar itself does not move: the window decides where to scroll.
    {
        // Blocked, because moving the slider back would otherwise emit signals of its own, among
        // them the action this function handles.
        QSignalBlocker block(sb);
        sb->setSliderPosition(d.Pos);
    }
    // Non-thumb codes carry position 0; the sync that follows shows whatever position the handler
    // set meanwhile.
    SendScroll(wnd, bar, code, 0);
    SyncScrollBarWidget(wnd, bar);
}

// A thumb drag ends with SB_THUMBPOSITION and then SB_ENDSCROLL; a click on an arrow or the page
// area gets SB_ENDSCROLL alone. Every message may destroy the window, so the record is looked up
// again before each further step.
void ScrollBarReleased(HWND wnd, int bar) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return;
    TScrollBarData& d = rec->Bars[bar];
    if (d.Tracking) {
        // The track position stays readable while SB_THUMBPOSITION is handled:
        // the message carries only its low 16 bits.
        SendScroll(wnd, bar, SB_THUMBPOSITION, d.TrackPos);
        if (!HandleRecord(wnd)) return;
        rec = HandleRecord(wnd);
        // Cleared only after SB_THUMBPOSITION was handled, so GetScrollInfo with SIF_TRACKPOS
        // still answers TrackPos inside that handler.
        rec->Bars[bar].Tracking = false;
    }
    if (HandleRecord(wnd)) SendScroll(wnd, bar, SB_ENDSCROLL, 0);
    if (HandleRecord(wnd)) SyncScrollBarWidget(wnd, bar);
}

// ---------------------------------------------------------------- native contexts

struct TContextScope {
    // The context lives inside the scope object and only its address goes on the stack, so scopes
    // must end in reverse order of creation, which automatic variables guarantee.
    TNativeContext ctx;
    TContextScope(HWND wnd, QWidget* target, QEvent* event, UINT m0, UINT m1 = 0, UINT m2 = 0) {
        ctx.Wnd = wnd;
        ctx.Target = target;
        ctx.Event = event;
        ctx.Msgs[0] = m0;
        ctx.Msgs[1] = m1;
        ctx.Msgs[2] = m2;
        BS().Contexts.push_back(&ctx);
    }
    ~TContextScope() { BS().Contexts.pop_back(); }
};

// A scroll area (the memo) handles the input of its viewport in viewportEvent,
// which Qt calls from a filter on the viewport: the viewport's own event()
// alone ignores every click.
struct TScrollAreaInput : QAbstractScrollArea {
    // Taking the member pointer inside a subclass is what allows the protected viewportEvent to be
    // called on any scroll area; no TScrollAreaInput object is ever made.
    static bool ViewportEvent(QAbstractScrollArea* Area, QEvent* Event) {
        return (Area->*&TScrollAreaInput::viewportEvent)(Event);
    }
};

// event() is called directly, so the filters do not see this event itself; DeliveringTo also lets
// events the target receives meanwhile reach Qt untouched. The previous value is restored because
// deliveries can nest.
void DeliverNative(QWidget* target, QEvent* event) {
    QObject* saved = BS().DeliveringTo;
    BS().DeliveringTo = target;
    auto* area = qobject_cast<QAbstractScrollArea*>(target->parentWidget());
    if (area && area->viewport() == target)
        TScrollAreaInput::ViewportEvent(area, event);
    else
        static_cast<QObject*>(target)->event(event);
    BS().DeliveringTo = saved;
}

// ---------------------------------------------------------------- input

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// The index selects the per-button message in tables such as up[] in HandleMouse; any other button
// gives -1 and its event is swallowed without a message.
int ButtonIndex(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 0;
        case Qt::RightButton: return 1;
        case Qt::MiddleButton: return 2;
        default: return -1;
    }
}

void TrackInputModifiers(Qt::KeyboardModifiers mods) {
    TrackModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
}

TMsg MakeMsg(HWND wnd, UINT message, WPARAM w, LPARAM l, DWORD time, TPoint screen) {
    TMsg m;
    m.hwnd = wnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    m.time = time;
    m.ptX = screen.X;
    m.ptY = screen.Y;
    return m;
}

// WM_MOUSELEAVE goes only to a previous window that still exists; passing null, as the Leave event
// does, clears the record so the next move into any window counts as new.
void TrackMouseWindow(HWND wnd) {
    HWND last = BS().LastMouseWindow;
    if (last == wnd) return;
    BS().LastMouseWindow = wnd;
    if (last && IsWindow(last)) SendMessage(last, WM_MOUSELEAVE, 0, 0);
}

bool HandleMouse(HWND wnd, QWidget* widget, QMouseEvent* me) {
    // Qt's position is floating point and is rounded; it is tracked so that GetCursorPos answers
    // it where there is no real pointer.
    TPoint screen(qRound(me->globalPosition().x()), qRound(me->globalPosition().y()));
    TrackCursorPosition(screen);
    TrackInputModifiers(me->modifiers());
    Qt::MouseButtons buttons = me->buttons();
    TrackMouseButtons(buttons & Qt::LeftButton, buttons & Qt::RightButton, buttons & Qt::MiddleButton);
    DWORD time = GetTickCount();
    SetCurrentMessageInfo(time, screen);
    HWND capture = GetCapture();
    // A capturing window takes every mouse message whatever widget is under the pointer. Its
    // client coordinates can then be negative, which the signed GET_X_LPARAM and GET_Y_LPARAM read
    // back.
    HWND target = capture && IsWindow(capture) ? capture : wnd;
    TPoint client = screen;
    ScreenToClient(target, &client);
    WPARAM keys = MouseKeyFlags(buttons, me->modifiers());
    LPARAM pos = MAKELPARAM(client.X, client.Y);
    UINT msg = 0;
    switch (me->type()) {
        case QEvent::MouseMove:
            // Under capture there is neither WM_SETCURSOR nor enter and leave tracking.
            if (!capture) {
                TrackMouseWindow(target);
                SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                // The WM_SETCURSOR handler may destroy the window; the event is still reported as
                // handled so Qt does not act on it.
                if (!IsWindow(target)) return true;
            }
            msg = WM_MOUSEMOVE;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            int b = ButtonIndex(me->button());
            if (b < 0) return true;
            // Down or double-click is decided by ClassifyButtonPress from the button index, the
            // screen point and the time, not by Qt's own event type.
            msg = ClassifyButtonPress(target, b, screen, time);
            if (!capture) {
                HWND top = GetTopLevelWindow(target);
                // wParam carries the top-level window; the answer decides both activation and
                // whether the click goes on.
                LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, msg));
                TWndHandle* topRec = HandleRecord(top);
                // Activation happens only for an answer that asks for it, a top-level window that
                // is not already active, and one without WS_EX_NOACTIVATE.
                if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && topRec && top != GetActiveWindow() &&
                    !(topRec->ExStyle & WS_EX_NOACTIVATE))
                    SetActiveWindow(top);
                // An eaten click makes no button message and is also kept from Qt.
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return true;
                if (!IsWindow(target)) return true;
                SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, msg));
                if (!IsWindow(target)) return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            static const UINT up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            int b = ButtonIndex(me->button());
            if (b < 0) return true;
            msg = up[b];
            break;
        }
        default: return false;
    }
    TWndHandle* rec = HandleRecord(target);
    // A part of a wrapped compound widget (the viewport of a text box) gets its own event back.
    QWidget* nativeTarget = rec && rec->Wrapped ? (target == wnd ? widget : FocusWidgetOf(target)) : nullptr;
    // An unwrapped window gets the widget that received the event as Target; only the one button
    // message can hand the event back.
    TContextScope scope(target, nativeTarget ? nativeTarget : widget, me, msg);
    TMsg m = MakeMsg(target, msg, keys, pos, time, screen);
    ProcessInputMessage(m);
    return true;
}

bool HandleWheel(HWND wnd, QWidget* widget, QWheelEvent* we) {
    TPoint screen(qRound(we->globalPosition().x()), qRound(we->globalPosition().y()));
    TrackInputModifiers(we->modifiers());
    DWORD time = GetTickCount();
    SetCurrentMessageInfo(time, screen);
    QPoint delta = we->angleDelta();
    // Horizontal only when there is no vertical part; the x delta is negated, so delta (30, 0)
    // becomes amount -30 sent as WM_MOUSEHWHEEL.
    bool horizontal = delta.y() == 0 && delta.x() != 0;
    int amount = horizontal ? -delta.x() : delta.y();
    // A turn with no amount makes no message but is still kept from Qt.
    if (amount == 0) return true;
    // The wheel goes to the window with the keyboard focus.
    HWND focus = GetFocus();
    HWND target = focus && IsWindow(focus) ? focus : wnd;
    WPARAM keys = MouseKeyFlags(we->buttons(), we->modifiers());
    TWndHandle* rec = HandleRecord(target);
    TContextScope scope(target, rec && rec->Wrapped ? (target == wnd ? widget : FocusWidgetOf(target)) : nullptr, we,
                        horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL);
    // Without a native target no message may match the context, so its only number is cleared.
    if (!scope.ctx.Target) scope.ctx.Msgs[0] = 0;
    // Unlike button messages, lParam carries screen coordinates, not client ones.
    TMsg m = MakeMsg(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<int>(keys), amount), MAKELPARAM(screen.X, screen.Y), time, screen);
    ProcessInputMessage(m);
    return true;
}

// A key held down repeats its press in the window that took the first one
// only: Enter held while it closes a dialog types nothing behind it.
bool RepeatReachesItsPress(int VirtKey, HWND Target) {
    if (VirtKey == VK_SHIFT || VirtKey == VK_CONTROL) return true;
    const std::map<int, HWND>& presses = BS().KeyPressTargets;
    auto press = presses.find(VirtKey);
    // A repeat with no recorded press, or one whose press went to another window, is dropped.
    return press != presses.end() && press->second == Target;
}

// A key's release acts only in the window that took its press: Enter that
// closed a dialog (ours or the desktop's) must not reach the control that has
// the focus afterwards, whose key-up may run a command. Shift and Ctrl only
// end a held state, which every window is told of. A release the keyboard
// repeats while the key stays down is no release.
bool ReleaseReachesItsPress(int VirtKey, HWND Target, bool AutoRepeat) {
    if (VirtKey == VK_SHIFT || VirtKey == VK_CONTROL) return true;
    std::map<int, HWND>& presses = BS().KeyPressTargets;
    auto press = presses.find(VirtKey);
    const bool same = press != presses.end() && press->second == Target;
    // An auto-repeated release to the press's own window is ignored and keeps the record for the
    // real release.
    if (AutoRepeat && same) return false;
    // Any other release removes the record, even when it is dropped: Enter pressed in A (record A)
    // and released after focus moved to B is dropped and erased, so B's next press starts fresh.
    if (press != presses.end()) presses.erase(press);
    return same;
}

// Keys that, when pressed, turn on the focus mark of the focused control.
bool IsNavigationKey(int VirtKey) {
    switch (VirtKey) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_MENU:
        case VK_F10: return true;
        default: return false;
    }
}

bool HandleKey(HWND wnd, QKeyEvent* ke) {
    bool down = ke->type() == QEvent::KeyPress;
    TKeyTranslation t = TranslateKeyEvent(ke);
    // A key with no virtual key makes no message and is kept from Qt.
    if (t.VirtKey == 0) return true;
    // Modifier state before this key, then the key itself.
    TrackInputModifiers(ke->modifiers());
    // Tracked before GetKeyState is read below, so the state includes this key: pressing Alt
    // itself sets alt.
    TrackKey(t.VirtKey, down);
    // A nonzero SideKey is tracked alongside the key with the same down state.
    if (t.SideKey) TrackKey(t.SideKey, down);
    DWORD time = GetTickCount();
    TPoint cursor;
    GetCursorPos(&cursor);
    SetCurrentMessageInfo(time, cursor);
    bool alt = GetKeyState(VK_MENU) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    HWND focus = GetFocus();
    // Once the keyboard walks the window, the focused control shows its focus mark.
    if (down && IsNavigationKey(t.VirtKey))
        if (TWndHandle* top = HandleRecord(GetTopLevelWindow(focus ? focus : wnd)); top && top->Frame)
            top->Frame->setAttribute(Qt::WA_KeyboardFocusChange);
    HWND target = focus && IsWindow(focus) ? focus : wnd;
    // A system keystroke is Alt without Ctrl, F10, or any key while no window has the focus.
    bool sys = (alt && !ctrl) || t.VirtKey == VK_F10 || !focus;
    // Releasing Alt itself ends a system keystroke.
    if (!down && t.VirtKey == VK_MENU) sys = !ctrl;
    // Repeat count 1 in bits 0 to 15, scan code in bits 16 to 23, extended flag in bit 24, Alt in
    // bit 29, previous state in bit 30 (set for repeats and releases) and transition in bit 31
    // (releases only).
    LPARAM keyData = 1 | (static_cast<LPARAM>(t.ScanCode & 0xFF) << 16);
    if (t.Extended) keyData |= 1 << 24;
    if (alt) keyData |= 1 << 29;
    if (!down || ke->isAutoRepeat()) keyData |= 1 << 30;
    // 1u keeps the shift to bit 31 out of signed int overflow before the value is widened.
    if (!down) keyData |= static_cast<LPARAM>(1u << 31);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Both filters run before the press is recorded, so a dropped repeat never takes over the
    // record of its key.
    if (down && ke->isAutoRepeat() && !RepeatReachesItsPress(t.VirtKey, target)) return true;
    if (!down && !ReleaseReachesItsPress(t.VirtKey, target, ke->isAutoRepeat())) return true;
    // Every accepted press, repeats included, records its window for the release.
    if (down) BS().KeyPressTargets[t.VirtKey] = target;
    // Characters are worked out only for presses, from the key, Qt's text and the Ctrl, Alt and
    // Shift state.
    AnsiString chars = down ? KeyCharacters(t.VirtKey, ke->text().toStdString(), ctrl, alt,
                                            GetKeyState(VK_SHIFT) < 0)
                            : AnsiString();
    TWndHandle* rec = HandleRecord(target);
    QWidget* nativeTarget = nullptr;
    if (rec && rec->Wrapped) {
        // The inner part that has the native focus (the line edit of a combo box).
        QWidget* focused = QApplication::focusWidget();
        nativeTarget = focused && HandleFromWidget(focused) == target ? focused : FocusWidgetOf(target);
    }
    UINT charMsg = sys ? WM_SYSCHAR : WM_CHAR;
    // A wrapped widget gets the key when the character (or, for a key without
    // one, the key message) reaches the default processing.
    TContextScope scope(target, nativeTarget, ke, chars.empty() ? msg : charMsg);
    // Without a native target no message may match the context.
    if (!nativeTarget) scope.ctx.Msgs[0] = 0;
    TMsg m = MakeMsg(target, msg, static_cast<WPARAM>(t.VirtKey), keyData, time, cursor);
    bool translated = ProcessInputMessage(m);
    // Characters follow only when the key message was translated and the key made text.
    if (!down || !translated || chars.empty()) return true;
    // A hook that rewrote the message, its key or its window gets no characters.
    if (m.message != msg || m.wParam != static_cast<WPARAM>(t.VirtKey) || m.hwnd != target) return true;
    // One character message per byte; the loop stops once the target is destroyed, and each
    // character clears the previous-state bit of keyData.
    for (unsigned char c : chars) {
        if (!IsWindow(target)) break;
        TMsg cm = MakeMsg(target, charMsg, c, keyData & ~(1 << 30), time, cursor);
        ProcessInputMessage(cm);
    }
    return true;
}

// Only committed text makes messages; preedit text alone does nothing.
void HandleInputMethod(HWND wnd, QInputMethodEvent* ie) {
    QString commit = ie->commitString();
    if (commit.isEmpty()) return;
    HWND focus = GetFocus();
    HWND target = focus && IsWindow(focus) ? focus : wnd;
    // The text is set around the three messages and cleared afterwards, so a WM_IME_COMPOSITION
    // handled outside this sequence reads an empty result.
    SetImeResultString(FromQString(commit));
    SendMessage(target, WM_IME_STARTCOMPOSITION, 0, 0);
    SendMessage(target, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    SendMessage(target, WM_IME_ENDCOMPOSITION, 0, 0);
    SetImeResultString(AnsiString());
}

// ---------------------------------------------------------------- painting

using TReleaseDCsHook = void (*)(HWND Wnd);
// Set by SetWindowDCsReleaseHook and called first by EndWindowDCs, even for a handle with no
// record.
TReleaseDCsHook& ReleaseDCsHook() {
    static TReleaseDCsHook hook = nullptr;
    return hook;
}

QSize ClientSize(const TWndHandle* rec) { return QSize(rec->ClientInFrame.Width(), rec->ClientInFrame.Height()); }

// Gives back the GetDC contexts of a window: their painters hold the pixels.
void EndWindowDCs(HWND wnd) {
    if (ReleaseDCsHook()) ReleaseDCsHook()(wnd);
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return;
    // The list is moved out and cleared before freeing, so the record lists none of the contexts
    // while they are freed.
    auto open = std::move(rec->WindowDCs);
    rec->WindowDCs.clear();
    for (HDC dc : open) FreePaintDC(dc);
    // Deleted after the contexts, since every GetDC context outside a pass draws through this
    // painter.
    delete rec->DCPainter;
    rec->DCPainter = nullptr;
}

// A view of a window's pixels keeps the memory it lies in alive: a picture
// handed out lasts however the window changes after.
void ReleasePixelStore(void* Info) { delete static_cast<std::shared_ptr<QImage>*>(Info); }

// The view uses the store's bytes per line, so a view smaller than the store skips each row's
// spare width. Its cleanup owns a heap copy of the shared pointer, and the store lives as long as
// any image made from this view shares its data.
QImage PixelsIn(const std::shared_ptr<QImage>& Store, QSize Size) {
    return QImage(Store->bits(), Size.width(), Size.height(), Store->bytesPerLine(), QImage::Format_RGB32,
                  ReleasePixelStore, new std::shared_ptr<QImage>(Store));
}

// The pixels at the client size; a new size keeps what still fits, the part
// it grows by starts as the dialog face, and the whole area is invalid. The
// pixels lie in memory of the largest size the window has had lately, so
// that a window made smaller and larger again (a pane shown and hidden beside
// it) keeps them where they are: nothing is copied and no new memory touched.
void EnsureBacking(TWndHandle* rec) {
    QSize size = ClientSize(rec);
    // Nothing changes while the size stays the same.
    if (rec->Backing.size() == size && !rec->Backing.isNull()) return;
    // Contexts drawing into the old image are ended before it is replaced.
    if (!rec->WindowDCs.empty()) EndWindowDCs(rec);
    // At least 1x1, since an image of size 0 would be null.
    const QSize pixels = size.expandedTo(QSize(1, 1));
    const QImage& old = rec->Backing;
    // Old pixels are kept only when they are RGB32, the format the copy below assumes.
    const bool keep = !old.isNull() && old.format() == QImage::Format_RGB32;
    const int keptWidth = keep ? std::min(old.width(), pixels.width()) : 0;
    const int keptHeight = keep ? std::min(old.height(), pixels.height()) : 0;
    std::shared_ptr<QImage>& store = rec->PixelStore;
    // In place while no picture of the old size shares the pixels, the store
    // holds the new size and is not much larger (a quarter of it at least).
    const bool inPlace = keep && store && old.constBits() == store->constBits() && old.isDetached() &&
                         store->width() >= pixels.width() && store->height() >= pixels.height() &&
                         4LL * pixels.width() * pixels.height() >= 1LL * store->width() * store->height();
    QImage image;
    if (inPlace) {
        // Nothing is copied: the new view has the store's row stride, so the kept pixels are
        // already where they belong.
        image = PixelsIn(store, pixels);
    } else {
        // A new store of exactly the new size, with the overlapping top-left part of the old
        // pixels copied in.
        store = std::make_shared<QImage>(pixels, QImage::Format_RGB32);
        image = PixelsIn(store, pixels);
        for (int y = 0; y < keptHeight; ++y)
            std::memcpy(image.scanLine(y), old.constScanLine(y), static_cast<size_t>(keptWidth) * sizeof(QRgb));
    }
    const QRgb face = qRgb(212, 208, 200);
    // Fills the columns right of the kept width on kept rows and every row below; in place, this
    // also covers stale pixels left from an earlier, larger size.
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + (y < keptHeight ? keptWidth : 0), row + pixels.width(), face);
    }
    rec->Backing = image;
    // After any change of size the whole client area is invalid.
    rec->Invalid = QRegion(0, 0, size.width(), size.height());
}

void PaintPass(HWND wnd) {
    TWndHandle* rec = HandleRecord(wnd);
    // Wrapped windows paint themselves, and a pass never starts inside another.
    if (!rec || rec->Wrapped || rec->InPaint) return;
    EnsureBacking(rec);
    // Nothing invalid means no WM_PAINT.
    if (rec->Invalid.isEmpty()) return;
    // Open contexts are ended before a new painter opens on the image, since a paint device takes
    // only one active painter at a time.
    EndWindowDCs(wnd);
    rec = HandleRecord(wnd);
    if (!rec) return;
    QPainter painter(&rec->Backing);
    // The invalid region moves into PaintRegion and is cleared before WM_PAINT, so invalidations
    // made during the pass wait for the next one.
    rec->PaintRegion = rec->Invalid;
    rec->Invalid = QRegion();
    rec->Painter = &painter;
    rec->InPaint = true;
    rec->PaintDC = nullptr;
    SendMessage(wnd, WM_PAINT, 0, 0);
    // The WM_PAINT handler may destroy the window.
    rec = HandleRecord(wnd);
    if (!rec) return;
    // Contexts taken during the pass draw with its painter, which ends here.
    EndWindowDCs(wnd);
    // The context BeginPaint made is freed here, since EndPaint frees nothing.
    if (rec->PaintDC) FreePaintDC(rec->PaintDC);
    rec->PaintDC = nullptr;
    rec->Painter = nullptr;
    rec->InPaint = false;
    rec->PaintRegion = QRegion();
}

// A wrapped widget paints itself; controls without windows on it come after.
void PaintWrapped(HWND wnd, QWidget* widget, QPaintEvent* pe) {
    // The widget paints itself first; WM_PAINT then draws over it through a painter on the widget.
    DeliverNative(widget, pe);
    TWndHandle* rec = HandleRecord(wnd);
    // Skipped when the widget's own painting destroyed the window or a pass is already running.
    if (!rec || rec->InPaint) return;
    QPainter painter(widget);
    rec->PaintRegion = pe->region();
    rec->Painter = &painter;
    rec->InPaint = true;
    rec->PaintDC = nullptr;
    SendMessage(wnd, WM_PAINT, 0, 0);
    rec = HandleRecord(wnd);
    if (!rec) return;
    if (rec->PaintDC) FreePaintDC(rec->PaintDC);
    rec->PaintDC = nullptr;
    rec->Painter = nullptr;
    rec->InPaint = false;
}

void PaintClient(HWND wnd, QWidget* widget, QPaintEvent* pe) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return;
    if (rec->Wrapped) {
        PaintWrapped(wnd, widget, pe);
        return;
    }
    // What was drawn through GetDC is finished before the pixels are shown.
    EndWindowDCs(wnd);
    // Pending invalid parts are painted into the image before it is shown.
    PaintPass(wnd);
    rec = HandleRecord(wnd);
    if (!rec) return;
    QPainter painter(widget);
    // The whole image is drawn, with the clip limiting the update to the event's region; the caret
    // is drawn afterwards over the finished pixels.
    painter.setClipRegion(pe->region());
    painter.drawImage(0, 0, rec->Backing);
    DrawCaretIfOwned(wnd, painter);
}

// Left and top edges take the first colour, right and bottom the second; a darker first colour
// gives a sunken look. The rectangle's right and bottom are inclusive Qt coordinates.
void DrawEdgeLines(QPainter& p, QRect r, QColor topLeft, QColor bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

// Set by RequestDefaultFramePaint while a WM_NCPAINT is handled, and read back by PaintFrame.
bool& DefaultNcPaint() {
    static bool flag = false;
    return flag;
}

}  // namespace

// Called while WM_NCPAINT is handled to have PaintFrame draw the standard border and the corner
// box afterwards.
void RequestDefaultFramePaint() { DefaultNcPaint() = true; }

namespace {

void PaintFrame(HWND wnd, QWidget* frame, QPaintEvent* pe) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return;
    (void)pe;
    QPainter painter(frame);
    // Lets GetWindowDC draw on the frame while WM_NCPAINT is handled.
    rec->FramePainter = &painter;
    // Saved and restored, so that a frame painted while another is handled does not see or clear
    // its flag.
    bool saved = DefaultNcPaint();
    DefaultNcPaint() = false;
    SendMessage(wnd, WM_NCPAINT, 1, 0);
    bool drawDefault = DefaultNcPaint();
    DefaultNcPaint() = saved;
    rec = HandleRecord(wnd);
    if (!rec) return;
    rec->FramePainter = nullptr;
    if (!drawDefault) return;
    QRect r = frame->rect();
    auto sys = [](int index) { return ToQColorRef(GetSysColor(index)); };
    // Only child windows get borders drawn here; the corner box below is drawn for any window.
    if (rec->Style & WS_CHILD) {
        // The plain border outside, the sunken edge inside it.
        if (rec->Style & WS_BORDER) {
            painter.setPen(sys(COLOR_WINDOWFRAME));
            // The rectangle is shrunk by one since a one-pixel pen drawing rect covers width + 1
            // pixels.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        if (rec->ExStyle & WS_EX_CLIENTEDGE) {
            DrawEdgeLines(painter, r, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
            DrawEdgeLines(painter, r.adjusted(1, 1, -1, -1), sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT));
        }
    }
    // The box where both bars meet.
    if (rec->Bars[SB_VERT].Visible && rec->Bars[SB_HORZ].Visible) {
        const TRect& c = rec->ClientInFrame;
        painter.fillRect(QRect(c.Right, c.Bottom, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)),
                         sys(COLOR_BTNFACE));
    }
}

// ---------------------------------------------------------------- the filter

// A window of its own inside a compound control (a combo box's drop-down
// list) takes its input itself, or it could never be chosen from.
bool IsOwnWindowInsideCompound(const TWndHandle* rec, const QWidget* widget, bool isInner) {
    return isInner && rec->Frame && widget->window() != rec->Frame->window();
}

// The press that opened the drop-down left the control holding the mouse: its
// release comes to the drop-down, so the hold ends there too.
void EndHoldOfOpeningPress(HWND wnd, const QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove) &&
        GetCapture() == wnd)
        ReleaseCapture();
}

bool PaintWindowPart(HWND wnd, QWidget* widget, QPaintEvent* event, bool isClient, bool isFrame, bool isInner) {
    // Inner parts of wrapped controls paint themselves; false lets Qt do it.
    if (isInner) return false;
    // For a wrapped window frame and client are one widget, so this branch comes first and
    // PaintClient hands the paint to PaintWrapped.
    if (isClient) {
        PaintClient(wnd, widget, event);
        return true;
    }
    if (isFrame) {
        PaintFrame(wnd, widget, event);
        return true;
    }
    return false;
}

bool MouseToMessages(HWND wnd, const TWndHandle* rec, QWidget* widget, QMouseEvent* event, bool isClient) {
    bool handled = true;  // the border takes no clicks
    // The frame of an unwrapped window makes no message, and its mouse events are still swallowed.
    if (isClient || rec->Wrapped) handled = HandleMouse(wnd, widget, event);
    // The messages went to the window under the pointer. A wrapped
    // widget that ignored the event it got back (a button under a
    // moving pointer) would have Qt hand it on to each parent,
    // whose filter would make it a message of the parent window.
    if (handled) event->accept();
    return handled;
}

bool KeyToMessages(HWND wnd, QKeyEvent* event) {
    const bool handled = HandleKey(wnd, event);
    // The key went to the focused window. Qt hands a key that a
    // native widget ignored (every release) on to each parent,
    // whose filter would send it to the focused window again.
    event->accept();
    return handled;
}

void FocusCameIn(const TBridgeState& bs, HWND wnd) {
    // Focus coming with an echoed activation of another window is not the user's.
    if (bs.FocusGuard == 0 && (bs.ActivationRequests.empty() || GetTopLevelWindow(wnd) == GetActiveWindow()))
        NativeFocusIn(wnd);
}

void FocusWentOut(TBridgeState& bs, HWND wnd, Qt::FocusReason reason) {
    // The keyboard goes to another window, which may not be ours:
    // the releases of the keys held now come up there, or after
    // presses that we never see.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) bs.KeyPressTargets.clear();
    // The flag tells NativeFocusOut whether another top-level window took the keyboard.
    if (bs.FocusGuard == 0) NativeFocusOut(wnd, reason == Qt::ActiveWindowFocusReason);
}

bool CloseAsSystemCommand(HWND wnd, QEvent* event) {
    // Ignoring keeps Qt from closing the widget; whether to close is left to the window's SC_CLOSE
    // handling.
    event->ignore();
    SendMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

// Moved or sized by the desktop (or by Qt on show).
void FollowDesktopGeometry(HWND wnd, TWndHandle* rec, const QWidget* widget, bool moved) {
    QRect g(widget->pos(), widget->size());
    TRect b(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    // No change means nothing to report, which also stops echoes of moves SetWindowPos made
    // itself, since it stores the new bounds first.
    if (b == rec->Bounds) return;
    rec->Bounds = b;
    // NormalBounds only follows in the normal state, so restoring returns to it.
    if (!widget->isMinimized() && !widget->isMaximized() && !widget->isFullScreen()) rec->NormalBounds = b;
    LayoutWindowFrame(wnd);
    if (HandleRecord(wnd)) SendMessage(wnd, WM_WINDOWPOSCHANGED, 0, 0);
    if (HandleRecord(wnd) && moved) SendMessage(wnd, WM_MOVE, 0, MAKELPARAM(b.Left, b.Top));
}

void FollowWindowState(HWND wnd, TWndHandle* rec, const QWidget* widget) {
    Qt::WindowStates st = widget->windowState();
    rec->ShowState = (st & Qt::WindowMinimized)   ? SW_SHOWMINIMIZED
                     : (st & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    // The reset forces WM_SIZE with the new kind even when the client size stays the same.
    rec->LastClientSize = TSize(-1, -1);
    LayoutWindowFrame(wnd);
}

// Turns a Qt event of one of the window's widgets into the window's messages;
// true when Qt must not see the event itself.
bool DeliverAsMessages(TBridgeState& bs, HWND wnd, TWndHandle* rec, QWidget* widget, QEvent* event) {
    const bool isClient = widget == rec->Client.data();
    const bool isFrame = widget == rec->Frame.data();
    const bool isInner = rec->Wrapped && !isFrame;
    const bool isTopFrame = isFrame && IsTopLevel(rec);
    switch (event->type()) {
        case QEvent::Paint:
            return PaintWindowPart(wnd, widget, static_cast<QPaintEvent*>(event), isClient, isFrame, isInner);
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return MouseToMessages(wnd, rec, widget, static_cast<QMouseEvent*>(event), isClient);
        case QEvent::Wheel: return HandleWheel(wnd, widget, static_cast<QWheelEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return KeyToMessages(wnd, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            // Keys are ours: no native shortcut may take them first.
            event->accept();
            return true;
        case QEvent::InputMethod:
            HandleInputMethod(wnd, static_cast<QInputMethodEvent*>(event));
            // A wrapped widget also gets the event itself, so text reaches Qt's own editing.
            return !rec->Wrapped;
        // Focus events go on to Qt after being reported.
        case QEvent::FocusIn: FocusCameIn(bs, wnd); return false;
        case QEvent::FocusOut: FocusWentOut(bs, wnd, static_cast<QFocusEvent*>(event)->reason()); return false;
        case QEvent::Leave:
            if (isClient && bs.LastMouseWindow == wnd) TrackMouseWindow(nullptr);
            return false;
        case QEvent::ContextMenu: return true;  // made from the right button (WM_CONTEXTMENU)
        // Only a top-level frame turns a close into a command; other widgets let Qt handle it.
        case QEvent::Close: return isTopFrame && CloseAsSystemCommand(wnd, event);
        case QEvent::Move:
        case QEvent::Resize:
            // A depth above zero means the move or resize comes from this code; only the desktop's
            // own changes are followed.
            if (isTopFrame && rec->LayoutDepth == 0)
                FollowDesktopGeometry(wnd, rec, widget, event->type() == QEvent::Move);
            return false;
        case QEvent::WindowStateChange:
            if (isTopFrame) FollowWindowState(wnd, rec, widget);
            return false;
        case QEvent::WindowActivate:
            if (isTopFrame) NativeActivated(wnd, false);
            return false;
        default: return false;
    }
}

bool TEventBridge::eventFilter(QObject* watched, QEvent* event) {
    TBridgeState& bs = BS();
    // Events being handed back to a widget, or sent through SendToQtOnly, reach Qt untouched.
    if (bs.DeliveringTo == watched || (bs.QtOnly && bs.QtOnly == event)) return false;
    HWND wnd = bs.Widgets.value(watched, nullptr);
    TWndHandle* rec = HandleRecord(wnd);
    // Widgets that are not registered, and windows already gone, are left to Qt.
    if (!rec) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // An inner widget of a wrapped compound widget: its input is the window's,
    // its painting its own.
    const bool isInner = rec->Wrapped && widget != rec->Frame.data();
    if (IsOwnWindowInsideCompound(rec, widget, isInner)) {
        EndHoldOfOpeningPress(wnd, event);
        return false;
    }
    bool handled = false;
    // handled stays false unless the handling inside ProtectedCall sets it.
    ProtectedCall([&] { handled = DeliverAsMessages(bs, wnd, rec, widget, event); });
    return handled;
}

}  // namespace

// ---------------------------------------------------------------- creation

HWND HandleFromWidget(const QObject* Widget) { return BS().Widgets.value(Widget, nullptr); }

// The event is marked for as long as it is sent, so the filter ignores it on every widget it
// propagates to; the previous mark is restored for nesting.
bool SendToQtOnly(QObject* Receiver, QEvent* Event) {
    const QEvent* saved = BS().QtOnly;
    BS().QtOnly = Event;
    const bool result = QApplication::sendEvent(Receiver, Event);
    BS().QtOnly = saved;
    return result;
}

void InstallEventBridge(QWidget* Widget, HWND Wnd) {
    // The map entry comes before the filter, so the first filtered event already finds its window.
    BS().Widgets.insert(Widget, Wnd);
    Widget->installEventFilter(Bridge());
}

void RemoveEventBridge(QWidget* Widget) {
    BS().Widgets.remove(Widget);
    Widget->removeEventFilter(Bridge());
}

HWND CreateWindowHandle(const TCreateParams& Params, TWndMethod Proc) {
    HWND wnd = new TWndHandle();
    wnd->Proc = Proc;
    wnd->Style = Params.Style;
    wnd->ExStyle = Params.ExStyle;
    wnd->ClassStyle = Params.ClassStyle;
    wnd->Text = Params.Caption ? Params.Caption : "";
    // Negative sizes are stored as zero.
    wnd->Bounds = Bounds(Params.X, Params.Y, std::max(0, Params.Width), std::max(0, Params.Height));
    wnd->NormalBounds = wnd->Bounds;
    QWidget* parentWidget = nullptr;
    if (Params.Style & WS_CHILD) {
        TWndHandle* parent = HandleRecord(Params.WndParent);
        // A child without a valid parent is not made: the handle is deleted and null returned.
        if (!parent) {
            delete wnd;
            return nullptr;
        }
        wnd->Parent = Params.WndParent;
        // Children sit in the parent's client widget, so their positions are client coordinates.
        parentWidget = parent->Client ? parent->Client.data() : parent->Frame.data();
    }
    QWidget* ownerWidget = nullptr;
    // The owner is the top-level window of WndParent, unless it is message-only; a Qt parent with
    // window flags keeps the popup above it.
    if (!parentWidget && (Params.Style & WS_POPUP)) {
        // A popup stays above its owner's window.
        if (TWndHandle* owner = HandleRecord(GetTopLevelWindow(Params.WndParent)))
            if (owner->Frame && !owner->MessageOnly) ownerWidget = owner->Frame;
    }
    auto* frame = new TFrameWidget(parentWidget ? parentWidget : ownerWidget,
                                   parentWidget ? Qt::Widget : TopLevelFlags(Params));
    // Qt clears nothing before painting; WA_OpaquePaintEvent on the client matches PaintClient
    // drawing every pixel of the update.
    frame->setAttribute(Qt::WA_NoSystemBackground);
    frame->setMouseTracking(true);
    auto* client = new TClientWidget(frame);
    client->Wnd = wnd;
    client->setAttribute(Qt::WA_OpaquePaintEvent);
    client->setAttribute(Qt::WA_NoSystemBackground);
    client->setAttribute(Qt::WA_InputMethodEnabled);
    client->setMouseTracking(true);
    // Neither widget takes focus by click or Tab; the proxy sends a focus request made on the
    // frame to the client.
    client->setFocusPolicy(Qt::NoFocus);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setFocusProxy(client);
    if (!parentWidget) {
        // The same condition as the non-activating popup cases in TopLevelFlags.
        if (Params.ExStyle & WS_EX_NOACTIVATE || (Params.Style & WS_POPUP && (Params.Style & WS_CAPTION) != WS_CAPTION))
            frame->setAttribute(Qt::WA_ShowWithoutActivating);
        frame->setWindowTitle(ToQString(wnd->Text));
    }
    wnd->Frame = frame;
    wnd->Client = client;
    Register(wnd);
    InstallEventBridge(frame, wnd);
    InstallEventBridge(client, wnd);
    // The depth is raised while Qt moves and resizes, so the Move and Resize events it sends are
    // not taken for the desktop's.
    wnd->LayoutDepth++;
    if (parentWidget) {
        frame->setGeometry(Params.X, Params.Y, std::max(0, Params.Width), std::max(0, Params.Height));
    } else {
        // Position of the whole window, size of what is inside the desktop's frame.
        frame->move(Params.X, Params.Y);
        frame->resize(std::max(0, Params.Width), std::max(0, Params.Height));
    }
    wnd->LayoutDepth--;
    if (Params.Style & WS_DISABLED) {
        wnd->Enabled = false;
        frame->setEnabled(false);
    }
    // The first layout is quiet: the window procedure is not ready for messages yet.
    wnd->LayoutDepth++;
    LayoutWindowFrame(wnd);
    wnd->LayoutDepth--;
    // A visible child is shown without activation; a top-level window stays hidden until
    // ShowWindow.
    if (Params.Style & WS_VISIBLE && parentWidget) ShowWindow(wnd, SW_SHOWNA);
    return wnd;
}

HWND CreateWrappedWindowHandle(const TCreateParams& Params, TWndMethod Proc, QWidget* Widget) {
    HWND wnd = new TWndHandle();
    wnd->Proc = Proc;
    wnd->Style = Params.Style;
    wnd->ExStyle = Params.ExStyle;
    wnd->ClassStyle = Params.ClassStyle;
    wnd->Wrapped = true;
    wnd->Text = Params.Caption ? Params.Caption : "";
    wnd->Bounds = Bounds(Params.X, Params.Y, std::max(0, Params.Width), std::max(0, Params.Height));
    wnd->NormalBounds = wnd->Bounds;
    if (Params.Style & WS_CHILD) {
        TWndHandle* parent = HandleRecord(Params.WndParent);
        if (!parent) return nullptr;
        wnd->Parent = Params.WndParent;
        Widget->setParent(parent->Client ? parent->Client.data() : parent->Frame.data());
    }
    Widget->setMouseTracking(true);
    // Frame and client are the same widget, so LayoutWindowFrame gives the client the whole
    // rectangle.
    wnd->Frame = Widget;
    wnd->Client = Widget;
    Register(wnd);
    InstallEventBridge(Widget, wnd);
    // Inner widgets of a compound native control (the line edit of a combo box)
    // report to the same window.
    for (QWidget* child : Widget->findChildren<QWidget*>()) InstallEventBridge(child, wnd);
    // The first layout happens at raised depth, so it is quiet and sends no WM_SIZE.
    wnd->LayoutDepth++;
    Widget->setGeometry(Params.X, Params.Y, std::max(0, Params.Width), std::max(0, Params.Height));
    LayoutWindowFrame(wnd);
    wnd->LayoutDepth--;
    if (Params.Style & WS_VISIBLE && (Params.Style & WS_CHILD)) ShowWindow(wnd, SW_SHOWNA);
    return wnd;
}

// Called from default processing: with a key context for WM_CHAR, the WM_KEYDOWN finds no match
// and the WM_CHAR that follows hands the key to the widget. True means the native widget got the
// event.
bool PassToNativeWidget(HWND Wnd, UINT Msg) {
    auto& contexts = BS().Contexts;
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
        TNativeContext* c = *it;
        if (c->Wnd != Wnd || !c->Target || c->Delivered) continue;
        if (Msg != c->Msgs[0] && Msg != c->Msgs[1] && Msg != c->Msgs[2]) continue;
        c->Delivered = true;
        DeliverNative(c->Target, c->Event);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- layout

void LayoutWindowFrame(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || rec->MessageOnly || !rec->Frame) return;
    // At depth above zero, WM_NCCALCSIZE goes straight to DefWindowProc and WM_SIZE is not sent,
    // though LastClientSize is still updated.
    bool quiet = rec->LayoutDepth > 0;
    QWidget* frame = rec->Frame;
    TRect rects[3];
    rects[0] = TRect(0, 0, frame->width(), frame->height());
    // A top-level frame not yet created natively may not have its size yet, so the stored bounds
    // are used.
    if (IsTopLevel(rec) && !frame->testAttribute(Qt::WA_WState_Created)) {
        rects[0] = TRect(0, 0, rec->Bounds.Width(), rec->Bounds.Height());
    }
    if (rec->Wrapped) {
        rec->ClientInFrame = rects[0];
    } else {
        // rects[0] goes in as the frame rectangle and comes back as the client rectangle in frame
        // coordinates.
        if (quiet) DefWindowProc(Wnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(rects));
        else SendMessage(Wnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(rects));
        // The WM_NCCALCSIZE handler may destroy the window.
        rec = HandleRecord(Wnd);
        if (!rec) return;
        TRect c = rects[0];
        rec->ClientInFrame = c;
        rec->LayoutDepth++;
        // The client widget moves only when it is distinct from the frame.
        if (rec->Client && rec->Client != rec->Frame) rec->Client->setGeometry(c.Left, c.Top, c.Width(), c.Height());
        int cx = GetSystemMetrics(SM_CXVSCROLL);
        int cy = GetSystemMetrics(SM_CYHSCROLL);
        for (int bar = 0; bar < 2; ++bar) {
            TScrollBarData& d = rec->Bars[bar];
            if (d.Visible) EnsureScrollBarWidget(Wnd, bar);
            if (!d.Widget) continue;
            // The vertical bar sits right of the client over its full height, the horizontal one
            // below it over its full width.
            if (bar == SB_VERT) d.Widget->setGeometry(c.Right, c.Top, cx, c.Height());
            else d.Widget->setGeometry(c.Left, c.Bottom, c.Width(), cy);
            d.Widget->setVisible(d.Visible);
        }
        rec->LayoutDepth--;
        frame->update();
    }
    // The style's scroll bits are rebuilt from the bars, so GetWindowLong reports what is shown.
    rec->Style &= ~DWORD(WS_VSCROLL | WS_HSCROLL);
    if (rec->Bars[SB_VERT].Visible) rec->Style |= WS_VSCROLL;
    if (rec->Bars[SB_HORZ].Visible) rec->Style |= WS_HSCROLL;
    TSize size(rec->ClientInFrame.Width(), rec->ClientInFrame.Height());
    // WM_SIZE is sent only when the client size changes; UpdateWindowFrame and others reset
    // LastClientSize to (-1, -1) to force it.
    if (size == rec->LastClientSize) return;
    rec->LastClientSize = size;
    if (quiet) return;
    WPARAM kind = SIZE_RESTORED;
    if (rec->ShowState == SW_SHOWMINIMIZED) kind = SIZE_MINIMIZED;
    if (rec->ShowState == SW_SHOWMAXIMIZED) kind = SIZE_MAXIMIZED;
    SendMessage(Wnd, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy));
}

// Forces a full layout with WM_SIZE even when nothing changed size.
void UpdateWindowFrame(HWND Wnd) {
    if (TWndHandle* rec = HandleRecord(Wnd)) {
        rec->LastClientSize = TSize(-1, -1);
        LayoutWindowFrame(Wnd);
    }
}

// ---------------------------------------------------------------- geometry

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || rec->MessageOnly) return 0;
    TRect old = rec->Bounds;
    TRect b = old;
    // Moves while keeping the size.
    if (!(Flags & SWP_NOMOVE)) OffsetRect(&b, X - b.Left, Y - b.Top);
    if (!(Flags & SWP_NOSIZE)) {
        // Negative sizes become zero.
        b.Right = b.Left + std::max(0, Cx);
        b.Bottom = b.Top + std::max(0, Cy);
    }
    QWidget* frame = rec->Frame;
    bool changed = !(b == old);
    // SWP_FRAMECHANGED relayouts even when the bounds are unchanged.
    if (changed || (Flags & SWP_FRAMECHANGED)) {
        rec->Bounds = b;
        // NormalBounds follows only in the normal state.
        if (rec->ShowState == SW_SHOWNORMAL) rec->NormalBounds = b;
        rec->LayoutDepth++;
        if (IsTopLevel(rec)) {
            frame->move(b.Left, b.Top);
            // A fixed-size window gets its size pinned, so the user cannot resize it.
            if (rec->FixedSize) frame->setFixedSize(b.Width(), b.Height());
            else frame->resize(b.Width(), b.Height());
        } else {
            frame->setGeometry(b.Left, b.Top, b.Width(), b.Height());
        }
        rec->LayoutDepth--;
        if (Flags & SWP_FRAMECHANGED) rec->LastClientSize = TSize(-1, -1);
        LayoutWindowFrame(Wnd);
        // Layout may destroy the window; the call still reports success.
        if (!HandleRecord(Wnd)) return 1;
    }
    // The offscreen platform cannot stack top-level windows.
    bool canStack = !IsTopLevel(rec) || QGuiApplication::platformName() != QLatin1String("offscreen");
    if (!(Flags & SWP_NOZORDER) && canStack) {
        // HWND_TOPMOST also raises the window within its siblings.
        if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST) frame->raise();
        else if (InsertAfter == HWND_BOTTOM) frame->lower();
        else if (TWndHandle* after = HandleRecord(InsertAfter)) {
            // Qt's stackUnder places the frame directly below the given window.
            if (after->Frame) frame->stackUnder(after->Frame);
        }
        if (IsTopLevel(rec) && (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST)) {
            bool top = InsertAfter == HWND_TOPMOST;
            // The flag changes only when it differs; changing window flags hides a visible Qt
            // window, hence the show that follows.
            if (((rec->ExStyle & WS_EX_TOPMOST) != 0) != top) {
                rec->ExStyle = top ? rec->ExStyle | WS_EX_TOPMOST : rec->ExStyle & ~WS_EX_TOPMOST;
                bool visible = frame->isVisible();
                frame->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible) frame->show();
            }
        }
    }
    if (Flags & SWP_SHOWWINDOW) ShowWindow(Wnd, (Flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (Flags & SWP_HIDEWINDOW) ShowWindow(Wnd, SW_HIDE);
    // WM_WINDOWPOSCHANGED follows only a real change of bounds, and WM_MOVE only a change of
    // position, with the new top-left in lParam.
    if (changed && HandleRecord(Wnd)) {
        SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, 0);
        if (HandleRecord(Wnd) && (b.Left != old.Left || b.Top != old.Top))
            SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(b.Left, b.Top));
    }
    return 1;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL) {
    // The repaint flag is ignored.
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND Wnd, TRect* Rect) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Rect || !rec->Frame) return 0;
    if (IsTopLevel(rec)) {
        *Rect = rec->Bounds;
        return 1;
    }
    // A child's bounds are in its parent's client coordinates and are mapped to the screen through
    // the parent.
    TPoint p = rec->Bounds.TopLeft();
    ClientToScreen(rec->Parent, &p);
    *Rect = Bounds(p.X, p.Y, rec->Bounds.Width(), rec->Bounds.Height());
    return 1;
}

namespace {
// The four margins between the desktop frame and the inner widget go into a TRect as left, top,
// right and bottom: an inner left edge 8 pixels right of the outer one gives Left 8.
TRect MarginsOf(const QWidget* Frame) {
    const QRect outer = Frame->frameGeometry(), inner = Frame->geometry();
    return TRect(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom());
}
}  // namespace

TRect GetDesktopFrameMargins(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame || !IsTopLevel(rec)) return TRect();
    const TRect own = MarginsOf(rec->Frame);
    // Non-zero margins, or any margins of a visible window, are the window's own answer.
    if (!(own == TRect()) || rec->Frame->isVisible()) return own;
    // Not framed yet: a framed window of ours of the same kind tells the size.
    const bool framed = !(rec->Frame->windowFlags() & Qt::FramelessWindowHint);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == rec->Frame || !w->isVisible() || !HandleFromWidget(w)) continue;
        if (((w->windowFlags() & Qt::FramelessWindowHint) == 0) != framed) continue;
        const TRect other = MarginsOf(w);
        if (!(other == TRect())) return other;
    }
    return TRect();
}

BOOL GetClientRect(HWND Wnd, TRect* Rect) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Rect) return 0;
    *Rect = TRect(0, 0, rec->ClientInFrame.Width(), rec->ClientInFrame.Height());
    return 1;
}

namespace {
// The screen position of a window's client origin, from our own bounds (the
// widgets may not have been laid out by Qt yet).
TPoint ClientOrigin(HWND wnd) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return TPoint();
    TPoint p(rec->Bounds.Left + rec->ClientInFrame.Left, rec->Bounds.Top + rec->ClientInFrame.Top);
    if (IsTopLevel(rec)) {
        // A visible top-level asks Qt, since the desktop may have placed the client somewhere the
        // stored bounds do not show.
        if (rec->Frame && rec->Frame->isVisible() && rec->Client) {
            QPoint g = rec->Client->mapToGlobal(QPoint(0, 0));
            return TPoint(g.x(), g.y());
        }
        return p;
    }
    // A child's origin adds its bounds and client offset to its parent's client origin,
    // recursively up to the top-level window.
    TPoint parent = ClientOrigin(rec->Parent);
    return TPoint(parent.X + p.X, parent.Y + p.Y);
}
}  // namespace

BOOL ClientToScreen(HWND Wnd, TPoint* Point) {
    if (!HandleRecord(Wnd) || !Point) return 0;
    TPoint o = ClientOrigin(Wnd);
    Point->X += o.X;
    Point->Y += o.Y;
    return 1;
}

BOOL ScreenToClient(HWND Wnd, TPoint* Point) {
    if (!HandleRecord(Wnd) || !Point) return 0;
    TPoint o = ClientOrigin(Wnd);
    Point->X -= o.X;
    Point->Y -= o.Y;
    return 1;
}

int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count) {
    // A null window means the screen. With a from origin (100, 50) and a to origin (30, 20), each
    // point moves by (70, 30), and the return packs both values with MAKELPARAM.
    TPoint from = From ? ClientOrigin(From) : TPoint();
    TPoint to = To ? ClientOrigin(To) : TPoint();
    int dx = from.X - to.X;
    int dy = from.Y - to.Y;
    for (UINT i = 0; i < Count; ++i) {
        Points[i].X += dx;
        Points[i].Y += dy;
    }
    return MAKELPARAM(dx, dy);
}

HWND GetParent(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    return rec ? rec->Parent : nullptr;
}

HWND SetParent(HWND Child, HWND NewParent) {
    TWndHandle* rec = HandleRecord(Child);
    if (!rec) return nullptr;
    HWND old = rec->Parent;
    TWndHandle* parent = HandleRecord(NewParent);
    // Only a child with a frame and a valid new parent is moved; the old parent is returned in
    // every case.
    if (!parent || !rec->Frame || !(rec->Style & WS_CHILD)) return old;
    rec->Parent = NewParent;
    // Read before reparenting, since Qt hides a widget that changes parent.
    bool visible = rec->Frame->isVisibleTo(rec->Frame->parentWidget());
    rec->Frame->setParent(parent->Client ? parent->Client.data() : parent->Frame.data());
    rec->Frame->setGeometry(rec->Bounds.Left, rec->Bounds.Top, rec->Bounds.Width(), rec->Bounds.Height());
    // Shown again only when it was visible before and is still marked Shown.
    rec->Frame->setVisible(visible && rec->Shown);
    return old;
}

// Any depth counts, but a window is not its own child.
bool IsChild(HWND Parent, HWND Wnd) {
    for (HWND w = GetParent(Wnd); w; w = GetParent(w))
        if (w == Parent) return true;
    return false;
}

// Follows Parent links only; popups have no Parent, so a popup is its own top-level window. A null
// handle returns null.
HWND GetTopLevelWindow(HWND Wnd) {
    HWND w = Wnd;
    while (HWND p = GetParent(w)) w = p;
    return w;
}

HWND WindowFromPoint(TPoint Point) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // Walks up from the widget under the point to the first registered one, so a point over a
    // scroll bar gives its window.
    QWidget* w = QApplication::widgetAt(Point.X, Point.Y);
    for (; w; w = w->parentWidget()) {
        HWND h = HandleFromWidget(w);
        if (h) return h;
    }
    return nullptr;
}

LONG GetWindowLong(HWND Wnd, int Index) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    switch (Index) {
        case GWL_STYLE: {
            // State kept in other fields is added to the stored style bits.
            DWORD s = rec->Style;
            if (rec->Shown) s |= WS_VISIBLE;
            if (!rec->Enabled) s |= WS_DISABLED;
            if (rec->ShowState == SW_SHOWMINIMIZED) s |= WS_MINIMIZE;
            if (rec->ShowState == SW_SHOWMAXIMIZED) s |= WS_MAXIMIZE;
            return static_cast<LONG>(s);
        }
        case GWL_EXSTYLE: return static_cast<LONG>(rec->ExStyle);
        default: return 0;
    }
}

LONG SetWindowLong(HWND Wnd, int Index, LONG NewLong) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    // The old value is read before the change, including the bits derived from state.
    LONG old = GetWindowLong(Wnd, Index);
    DWORD v = static_cast<DWORD>(NewLong);
    if (Index == GWL_STYLE) {
        // State bits from the new value are dropped, and the scroll bits stay as they were. The
        // bars take the new scroll bits at once, but the widgets and the style's scroll bits
        // follow only at the next LayoutWindowFrame.
        rec->Style = (v & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE)) |
                     (rec->Style & (WS_VSCROLL | WS_HSCROLL));
        bool vs = (v & WS_VSCROLL) != 0, hs = (v & WS_HSCROLL) != 0;
        rec->Bars[SB_VERT].Visible = vs;
        rec->Bars[SB_HORZ].Visible = hs;
    } else if (Index == GWL_EXSTYLE) {
        rec->ExStyle = v;
    }
    return old;
}

// ---------------------------------------------------------------- showing

void ApplyShowState(HWND Wnd, int CmdShow) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return;
    QWidget* frame = rec->Frame;
    rec->LayoutDepth++;
    switch (CmdShow) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            rec->ShowState = SW_SHOWMINIMIZED;
            // SW_MINIMIZE on a hidden window only records the state.
            if (frame->isVisible() || CmdShow != SW_MINIMIZE) frame->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            rec->ShowState = SW_SHOWMAXIMIZED;
            frame->showMaximized();
            break;
        default:
            // Leaving the minimised or maximised state returns to NormalBounds.
            if (rec->ShowState != SW_SHOWNORMAL || frame->isMinimized() || frame->isMaximized()) {
                rec->ShowState = SW_SHOWNORMAL;
                frame->showNormal();
                frame->move(rec->NormalBounds.Left, rec->NormalBounds.Top);
                frame->resize(rec->NormalBounds.Width(), rec->NormalBounds.Height());
            } else {
                frame->show();
            }
            break;
    }
    rec->LayoutDepth--;
    // Maximising changes the size by itself; take it over.
    QRect g(frame->pos(), frame->size());
    TRect b(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    if (rec->ShowState == SW_SHOWMAXIMIZED && !(b == rec->Bounds)) {
        rec->Bounds = b;
        LayoutWindowFrame(Wnd);
        if (HandleRecord(Wnd)) SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, 0);
    } else if (rec->ShowState == SW_SHOWNORMAL) {
        // The forced layout sends WM_SIZE with SIZE_RESTORED.
        rec->LastClientSize = TSize(-1, -1);
        LayoutWindowFrame(Wnd);
    }
}

BOOL ShowWindow(HWND Wnd, int CmdShow) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return 0;
    // The previous Shown state is the result on every path.
    BOOL wasVisible = rec->Shown;
    QWidget* frame = rec->Frame;
    if (CmdShow == SW_HIDE) {
        if (!rec->Shown) return wasVisible;
        rec->Shown = false;
        // A hidden window keeps neither focus nor capture.
        HWND focus = GetFocus();
        // Read before hiding, while the focused window is still found among this one's children.
        bool hadFocus = focus && (focus == Wnd || IsChild(Wnd, focus));
        if (GetCapture() && (GetCapture() == Wnd || IsChild(Wnd, GetCapture()))) ReleaseCapture();
        SendMessage(Wnd, WM_SHOWWINDOW, 0, 0);
        frame->hide();
        if (IsTopLevel(rec)) {
            if (GetActiveWindow() == Wnd) {
                // An active top-level window hands the activation on before it disappears.
                SetActiveWindow(NextActivationCandidate(Wnd));
            }
        } else if (hadFocus) {
            // A child that had the focus hands it to its parent when the top-level window is
            // active, and otherwise focus goes nowhere.
            SetFocus(GetTopLevelWindow(Wnd) == GetActiveWindow() ? rec->Parent : nullptr);
        }
        return wasVisible;
    }
    // Decided before showing, from the command, the style and the frame's attribute.
    bool activate = IsTopLevel(rec) && CmdShow != SW_SHOWNA && CmdShow != SW_SHOWNOACTIVATE &&
                    CmdShow != SW_SHOWMINNOACTIVE && !(rec->ExStyle & WS_EX_NOACTIVATE) &&
                    !frame->testAttribute(Qt::WA_ShowWithoutActivating);
    if (!rec->Shown) {
        rec->Shown = true;
        // WM_SHOWWINDOW is sent only on the transition, and the handler may destroy the window.
        SendMessage(Wnd, WM_SHOWWINDOW, 1, 0);
        rec = HandleRecord(Wnd);
        if (!rec) return wasVisible;
    }
    if (IsTopLevel(rec)) {
        // Size limits are refreshed before the first appearance.
        if (!frame->isVisible()) UpdateMinMaxInfo(Wnd);
        rec = HandleRecord(Wnd);
        if (!rec) return wasVisible;
        if (CmdShow == SW_SHOWNOACTIVATE || CmdShow == SW_SHOWNA) frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
        ApplyShowState(Wnd, CmdShow);
        if (!HandleRecord(Wnd)) return wasVisible;
        // Minimising commands do not activate.
        if (activate && CmdShow != SW_SHOWMINIMIZED && CmdShow != SW_MINIMIZE) SetActiveWindow(Wnd);
    } else {
        frame->show();
    }
    return wasVisible;
}

bool IsWindowVisible(HWND Wnd) {
    // Every ancestor must be marked Shown; a null handle gives false.
    for (HWND w = Wnd; w; w = GetParent(w)) {
        TWndHandle* rec = HandleRecord(w);
        if (!rec || !rec->Shown) return false;
    }
    return Wnd != nullptr;
}

BOOL EnableWindow(HWND Wnd, BOOL Enable) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    BOOL wasDisabled = !rec->Enabled;
    bool enable = Enable != 0;
    // An unchanged state sends nothing and returns the previous disabled flag.
    if (rec->Enabled == enable) return wasDisabled;
    rec->Enabled = enable;
    if (rec->Frame) rec->Frame->setEnabled(enable);
    if (!enable) {
        HWND focus = GetFocus();
        // Focus and capture are dropped before WM_ENABLE is sent.
        if (focus == Wnd) SetFocus(nullptr);
        if (GetCapture() == Wnd) ReleaseCapture();
    }
    SendMessage(Wnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    return rec && rec->Enabled;
}

bool IsIconic(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    // A window with a StateSource answers for the window that source returns.
    if (rec && rec->StateSource) return IsIconic(rec->StateSource());
    return rec && rec->ShowState == SW_SHOWMINIMIZED;
}

bool IsZoomed(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (rec && rec->StateSource) return IsZoomed(rec->StateSource());
    return rec && rec->ShowState == SW_SHOWMAXIMIZED;
}

BOOL SetWindowText(HWND Wnd, const char* Text) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    rec->Text = Text ? Text : "";
    // Only top-level windows show their text as a title.
    if (IsTopLevel(rec) && rec->Frame) rec->Frame->setWindowTitle(ToQString(rec->Text));
    return 1;
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return 0;
    if (Rgn) {
        rec->Frame->setMask(Rgn->Data().Region);
        Rgn->Release();  // the window owns the region now
    } else {
        rec->Frame->clearMask();
    }
    return 1;
}

// ---------------------------------------------------------------- painting

BOOL InvalidateRect(HWND Wnd, const TRect* Rect, BOOL) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Client) return 0;
    QRect all(0, 0, rec->ClientInFrame.Width(), rec->ClientInFrame.Height());
    // Clipped to the client area; an empty result still reports success. The erase flag is
    // ignored.
    QRect r = Rect ? QRect(Rect->Left, Rect->Top, Rect->Width(), Rect->Height()).intersected(all) : all;
    if (r.isEmpty()) return 1;
    // Wrapped windows keep no invalid region; they only get Qt's update.
    if (!rec->Wrapped) rec->Invalid += r;
    rec->Client->update(r);
    return 1;
}

BOOL ValidateRect(HWND Wnd, const TRect* Rect) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    // Qt's pending update is not cancelled, so the paint event still comes, but PaintPass finds
    // nothing invalid and only the image is shown again.
    if (Rect) rec->Invalid -= QRect(Rect->Left, Rect->Top, Rect->Width(), Rect->Height());
    else rec->Invalid = QRegion();
    return 1;
}

BOOL GetUpdateRect(HWND Wnd, TRect* Rect, BOOL) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    QRect b = rec->Invalid.boundingRect();
    if (Rect) *Rect = TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    // Nonzero only when something is invalid; an empty region gives the rectangle (0, 0, 0, 0).
    return !rec->Invalid.isEmpty();
}

BOOL UpdateWindow(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Client) return 0;
    // Repaints synchronously, and only the invalid part of a visible client.
    if (!rec->Invalid.isEmpty() && rec->Client->isVisible()) rec->Client->repaint(rec->Invalid);
    return 1;
}

void RepaintNow(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return;
    if (rec->Frame->isVisible()) rec->Frame->repaint();
}

BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN Region, UINT Flags) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Client) return 0;
    if (Flags & RDW_INVALIDATE) {
        if (Region) {
            if (!rec->Wrapped) rec->Invalid += Region->Data().Region;
            rec->Client->update(Region->Data().Region);
        } else {
            InvalidateRect(Wnd, Update, 1);
        }
        // Children are invalidated recursively with only the invalidate, all-children and frame
        // flags passed on.
        if (Flags & RDW_ALLCHILDREN) {
            std::vector<HWND> kids;
            ChildWindows(Wnd, kids);
            for (HWND k : kids) RedrawWindow(k, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | (Flags & RDW_FRAME));
        }
    }
    if (Flags & RDW_FRAME && rec->Frame) rec->Frame->update();
    if (Flags & RDW_UPDATENOW) UpdateWindow(Wnd);
    return 1;
}

BOOL ScrollWindow(HWND Wnd, int Dx, int Dy, const TRect* Rect, const TRect* ClipRect) {
    // Without a rectangle, child windows move along too.
    return ScrollWindowEx(Wnd, Dx, Dy, Rect, ClipRect, nullptr, nullptr,
                          Rect ? UINT(SW_INVALIDATE) : UINT(SW_INVALIDATE | SW_SCROLLCHILDREN)) != 0;
}

int ScrollWindowEx(HWND Wnd, int Dx, int Dy, const TRect* Scroll, const TRect* Clip, HRGN Update, TRect* UpdateRect,
                   UINT Flags) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Client) return 0;
    QRect client(0, 0, rec->ClientInFrame.Width(), rec->ClientInFrame.Height());
    // Both rectangles are clipped to the client area.
    QRect area = Scroll ? QRect(Scroll->Left, Scroll->Top, Scroll->Width(), Scroll->Height()).intersected(client) : client;
    QRect clip = Clip ? QRect(Clip->Left, Clip->Top, Clip->Width(), Clip->Height()).intersected(client) : client;
    QRegion exposed;
    if (rec->Wrapped) {
        // Wrapped windows keep no pixels, so the whole scrolled area counts as exposed.
        exposed = QRegion(area.intersected(clip));
    } else {
        EnsureBacking(rec);
        EndWindowDCs(Wnd);
        rec = HandleRecord(Wnd);
        if (!rec) return 0;
        // Move the pixels that stay visible, and what was still to be painted there.
        QRect target = area.translated(Dx, Dy).intersected(clip);
        QRect source = target.translated(-Dx, -Dy);
        if (!target.isEmpty()) {
            // Copied first, because source and target overlap in the same image.
            QImage copy = rec->Backing.copy(source);
            QPainter p(&rec->Backing);
            p.drawImage(target.topLeft(), copy);
        }
        // Invalid parts inside the area move with the pixels and stay clipped.
        QRegion pending = rec->Invalid.intersected(area);
        rec->Invalid -= QRegion(area.intersected(clip));
        rec->Invalid += pending.translated(Dx, Dy).intersected(clip);
        exposed = QRegion(area.intersected(clip)) - QRegion(target);
    }
    // Without an Update region the exposed part is invalidated even without SW_INVALIDATE.
    if (Flags & SW_INVALIDATE || !Update) {
        if (!rec->Wrapped) rec->Invalid += exposed;
    }
    // The whole visible area is put on screen again.
    rec->Client->update(area.intersected(clip));
    if (Update) Update->Data().Region = exposed;
    QRect box = exposed.boundingRect();
    if (UpdateRect) *UpdateRect = TRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    if (Flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids;
        ChildWindows(Wnd, kids);
        for (HWND k : kids) {
            TWndHandle* kr = HandleRecord(k);
            if (!kr) continue;
            // With a scroll rectangle, only children whose bounds meet it move.
            if (Scroll && !area.intersects(QRect(kr->Bounds.Left, kr->Bounds.Top, kr->Bounds.Width(), kr->Bounds.Height())))
                continue;
            SetWindowPos(k, nullptr, kr->Bounds.Left + Dx, kr->Bounds.Top + Dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The return value tells whether the exposed region is empty, one rectangle or several.
    if (exposed.isEmpty()) return NULLREGION;
    return exposed.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Paint) return nullptr;
    if (!rec->InPaint || !rec->Painter) {
        // WM_PAINT sent by hand: there is no pass to draw in; ask for one.
        InvalidateRect(Wnd, nullptr, 1);
        *Paint = PAINTSTRUCT();
        return nullptr;
    }
    // One context per pass: a second BeginPaint in the same pass gets the same context without
    // erasing again.
    if (!rec->PaintDC) {
        rec->PaintDC = CreatePaintDC(rec->Painter, rec->PaintRegion, ClientSize(rec));
        // Only unwrapped windows get WM_ERASEBKGND, and its handler may destroy the window.
        if (!rec->Wrapped) SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(rec->PaintDC), 0);
        rec = HandleRecord(Wnd);
        if (!rec) return nullptr;
    }
    Paint->hdc = rec->PaintDC;
    Paint->fErase = 0;
    // rcPaint is the bounding box of the region, which may cover more than is invalid.
    QRect box = rec->PaintRegion.boundingRect();
    Paint->rcPaint = TRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    return rec->PaintDC;
}

// The pass frees the context, so there is nothing to do here.
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return 1; }

HDC GetDC(HWND Wnd) {
    // A null window gives a screen context.
    if (!Wnd) return CreateScreenDC();
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || rec->MessageOnly) return nullptr;
    QSize size = ClientSize(rec);
    QPainter* painter = nullptr;
    if (rec->InPaint && rec->Painter) {
        // Inside the paint pass the pixels already have a painter.
        painter = rec->Painter;
    } else {
        // A wrapped window outside a pass has no image here and gets a screen context.
        if (rec->Wrapped) return CreateScreenDC();
        EnsureBacking(rec);
        // One painter serves every GetDC context outside a pass, until the last of them is
        // released.
        if (!rec->DCPainter) rec->DCPainter = new QPainter(&rec->Backing);
        painter = rec->DCPainter;
        // Schedules the screen update that shows what is drawn.
        if (rec->Client) rec->Client->update();
    }
    HDC dc = CreatePaintDC(painter, QRegion(0, 0, size.width(), size.height()), size);
    // Recorded so that EndWindowDCs or ReleaseDC frees it.
    rec->WindowDCs.push_back(dc);
    return dc;
}

HDC GetWindowDC(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return nullptr;
    // Only while PaintFrame runs is there a painter on the frame.
    if (rec->FramePainter) {
        HDC dc = CreatePaintDC(rec->FramePainter, QRegion(rec->Frame->rect()), rec->Frame->size());
        rec->WindowDCs.push_back(dc);
        return dc;
    }
    // Outside a frame paint the border cannot be drawn on; measuring still works.
    return CreateScreenDC();
}

int ReleaseDC(HWND Wnd, HDC Dc) {
    if (!Dc) return 0;
    TWndHandle* rec = HandleRecord(Wnd);
    if (rec) {
        auto it = std::find(rec->WindowDCs.begin(), rec->WindowDCs.end(), Dc);
        // A context of this window is freed, and the last one also ends the shared painter so the
        // pixels are finished.
        if (it != rec->WindowDCs.end()) {
            rec->WindowDCs.erase(it);
            FreePaintDC(Dc);
            if (rec->WindowDCs.empty() && rec->DCPainter) {
                delete rec->DCPainter;
                rec->DCPainter = nullptr;
            }
            if (rec->Client) rec->Client->update();
            return 1;
        }
    }
    // Any other context, such as a screen context, is deleted as an ordinary one.
    DeleteDC(Dc);
    return 1;
}

// Pending invalid parts are painted and open contexts ended before the image is returned; wrapped
// windows give an empty image.
const QImage& PaintWindowPixels(HWND Wnd) {
    static const QImage empty;
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || rec->Wrapped) return empty;
    PaintPass(Wnd);
    rec = HandleRecord(Wnd);
    if (!rec) return empty;
    EndWindowDCs(Wnd);
    return rec->Backing;
}

void SetWindowDCsReleaseHook(void (*Hook)(HWND Wnd)) { ReleaseDCsHook() = Hook; }

void ReleaseWindowDCs(HWND Wnd) { EndWindowDCs(Wnd); }

// ---------------------------------------------------------------- native focus

void SetNativeFocus(HWND Wnd) {
    TBridgeState& bs = BS();
    // The guard keeps the focus events this change causes from being reported as the user's.
    bs.FocusGuard++;
    if (QWidget* w = FocusWidgetOf(Wnd)) {
        w->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* current = QApplication::focusWidget()) {
        if (HandleFromWidget(current)) current->clearFocus();
    }
    bs.FocusGuard--;
}

// Once the event loop runs dry, a request still waiting was answered by no
// activation (the window was hidden, or already active for the desktop).
void ForgetActivationRequests() { BS().ActivationRequests.clear(); }

void NativeActivated(HWND TopLevel, bool FromUs) {
    TWndHandle* rec = HandleRecord(TopLevel);
    if (!rec || !rec->Frame) return;
    TBridgeState& bs = BS();
    std::deque<HWND>& requests = bs.ActivationRequests;
    if (FromUs) {
        // Nothing is requested for a hidden frame, or for one that is already active with no
        // request pending.
        if (!rec->Frame->isVisible() || (requests.empty() && rec->Frame->isActiveWindow())) return;
        // Queued before asking, so the activation that comes back is recognised as its echo.
        requests.push_back(TopLevel);
        bs.FocusGuard++;
        rec->Frame->activateWindow();
        bs.FocusGuard--;
        return;
    }
    // While our own requests are on their way, the desktop's activations are
    // their echoes or older than them; following those would undo our last
    // request and, answered with a request of its own, echo without end.
    if (!requests.empty()) {
        auto echo = std::find(requests.begin(), requests.end(), TopLevel);
        // With requests [A, B], the desktop activating A erases only A, activating B erases both,
        // and any other window changes nothing.
        if (echo != requests.end()) requests.erase(requests.begin(), echo + 1);
        return;
    }
    // The desktop activated one of our windows (a click, the task bar); a
    // window that must not take the activation is left alone.
    if (rec->ExStyle & WS_EX_NOACTIVATE || rec->Frame->testAttribute(Qt::WA_ShowWithoutActivating)) return;
    // Followed only when Qt reports the frame active but the window is not active yet.
    if (GetActiveWindow() != TopLevel && rec->Frame->isActiveWindow()) SetActiveWindow(TopLevel);
}

// ---------------------------------------------------------------- scroll bars

void SyncScrollBarWidget(HWND Wnd, int Bar) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || Bar < 0 || Bar > 1) return;
    TScrollBarData& d = rec->Bars[Bar];
    QScrollBar* sb = d.Widget;
    if (!sb) return;
    // Blocked so that syncing fires no actions.
    QSignalBlocker block(sb);
    // With Min 0, Max 99 and Page 10, the slider runs from 0 to 90 with a page step of 10; a page
    // of 0 gives a step of 1.
    int maxPos = d.Max - std::max<int>(static_cast<int>(d.Page) - 1, 0);
    sb->setRange(d.Min, std::max(d.Min, maxPos));
    sb->setPageStep(std::max<int>(1, static_cast<int>(d.Page)));
    sb->setSingleStep(1);
    // While the thumb is dragged its value is left alone, so the thumb stays under the mouse.
    if (!d.Tracking) sb->setValue(d.Pos);
    sb->setEnabled(d.Enabled);
}

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    TScrollBarData& d = rec->Bars[Bar];
    if (Info->fMask & SIF_RANGE) {
        d.Min = Info->nMin;
        d.Max = Info->nMax;
    }
    if (Info->fMask & SIF_PAGE) {
        long long range = static_cast<long long>(d.Max) - d.Min + 1;
        // The page is clamped to the range size Max - Min + 1: with Min 0, Max 99 and nPage 150 it
        // becomes 100. An empty range with Max below Min gives 0.
        d.Page = static_cast<UINT>(std::clamp<long long>(Info->nPage, 0, std::max<long long>(range, 0)));
    } else if (Info->fMask & SIF_RANGE) {
        long long range = static_cast<long long>(d.Max) - d.Min + 1;
        // A new range alone shrinks an old page that no longer fits.
        if (static_cast<long long>(d.Page) > range) d.Page = static_cast<UINT>(std::max<long long>(range, 0));
    }
    if (Info->fMask & SIF_POS) d.Pos = Info->nPos;
    // The position is clamped on every call, even without SIF_POS.
    d.Pos = ClampPos(d, d.Pos);
    int pos = d.Pos;
    // Visibility is reconsidered only when range or page changed.
    if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool empty = NothingToScroll(d);
        bool show = d.Visible;
        if (Info->fMask & SIF_DISABLENOSCROLL) {
            // A visible bar stays and greys when there is nothing to scroll; a hidden bar appears
            // only when there is.
            show = d.Visible || !empty;
            d.Enabled = !empty;
        } else if (empty) {
            // Hidden without changing Enabled.
            show = false;
        } else {
            show = true;
            d.Enabled = true;
        }
        if (show != d.Visible) {
            d.Visible = show;
            SyncScrollBarWidget(Wnd, Bar);
            // A change of visibility changes the client area, so the frame is laid out again,
            // which can send WM_SIZE.
            LayoutWindowFrame(Wnd);
            return pos;
        }
    }
    SyncScrollBarWidget(Wnd, Bar);
    return pos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    const TScrollBarData& d = rec->Bars[Bar];
    if (Info->fMask & SIF_RANGE) {
        Info->nMin = d.Min;
        Info->nMax = d.Max;
    }
    if (Info->fMask & SIF_PAGE) Info->nPage = d.Page;
    if (Info->fMask & SIF_POS) Info->nPos = d.Pos;
    // Outside a drag the track position equals the position.
    if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = d.Tracking ? d.TrackPos : d.Pos;
    return 1;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    int old = rec->Bars[Bar].Pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = Pos;
    SetScrollInfo(Wnd, Bar, &si, Redraw);
    // Returns the old position; the new one is clamped by SetScrollInfo.
    return old;
}

int GetScrollPos(HWND Wnd, int Bar) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    return rec->Bars[Bar].Pos;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int MinPos, int MaxPos, BOOL Redraw) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = MinPos;
    si.nMax = MaxPos;
    return SetScrollInfo(Wnd, Bar, &si, Redraw) >= 0 && IsWindow(Wnd);
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* MinPos, int* MaxPos) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    if (MinPos) *MinPos = rec->Bars[Bar].Min;
    if (MaxPos) *MaxPos = rec->Bars[Bar].Max;
    return 1;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    bool changed = false;
    for (int b = 0; b < 2; ++b) {
        // SB_BOTH selects both bars, any other value only the matching one; every selected bar is
        // synced, and the frame is laid out only if a visibility changed.
        if (Bar != SB_BOTH && Bar != b) continue;
        if (rec->Bars[b].Visible != (Show != 0)) {
            rec->Bars[b].Visible = Show != 0;
            changed = true;
        }
        SyncScrollBarWidget(Wnd, b);
    }
    if (changed) LayoutWindowFrame(Wnd);
    return 1;
}

BOOL EnableScrollBar(HWND Wnd, UINT SBFlags, UINT Arrows) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec) return 0;
    for (int b = 0; b < 2; ++b) {
        if (static_cast<int>(SBFlags) != SB_BOTH && static_cast<int>(SBFlags) != b) continue;
        // One arrow alone cannot be greyed here; both arrows grey the bar.
        rec->Bars[b].Enabled = Arrows != ESB_DISABLE_BOTH;
        SyncScrollBarWidget(Wnd, b);
    }
    return 1;
}

bool IsScrollBarVisible(HWND Wnd, int Bar) {
    TWndHandle* rec = HandleRecord(Wnd);
    return rec && (Bar == SB_HORZ || Bar == SB_VERT) && rec->Bars[Bar].Visible;
}

bool IsScrollBarEnabled(HWND Wnd, int Bar) {
    TWndHandle* rec = HandleRecord(Wnd);
    return rec && (Bar == SB_HORZ || Bar == SB_VERT) && rec->Bars[Bar].Enabled;
}

QScrollBar* ScrollBarWidget(HWND Wnd, int Bar) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || (Bar != SB_HORZ && Bar != SB_VERT)) return nullptr;
    if (rec->Bars[Bar].Widget) return rec->Bars[Bar].Widget;
    // A widget of Qt's own that scrolls (a memo) has bars of its own.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(rec->Frame.data()))
        return Bar == SB_HORZ ? area->horizontalScrollBar() : area->verticalScrollBar();
    return nullptr;
}

// ---------------------------------------------------------------- caret drawing

namespace {
// The caret is drawn over the window's finished pixels as they go to the
// screen, so showing, hiding, moving or blinking it only puts those pixels out
// again: the window is not asked to paint, which would hide and show the caret
// once more and never come to rest.
void RefreshCaretPixels(const TCaretState& Caret) {
    TWndHandle* rec = HandleRecord(Caret.Owner);
    if (!rec || !rec->Client) return;
    const TRect& r = Caret.Rect;
    // Only the caret's rectangle is put out again.
    rec->Client->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}
}  // namespace

void InvalidateCaret() {
    TCaretState c = GetCaretState();
    TBridgeState& bs = BS();
    // The timer is made once there is an application.
    if (!bs.CaretTimer && QCoreApplication::instance()) {
        bs.CaretTimer = new QTimer();
        QObject::connect(bs.CaretTimer, &QTimer::timeout, [] {
            BS().CaretPhase = !BS().CaretPhase;
            TCaretState s = GetCaretState();
            // A blink refreshes only a visible caret that has an owner.
            if (s.Owner && s.Visible) RefreshCaretPixels(s);
        });
        bs.CaretTimer->start(static_cast<int>(GetCaretBlinkTime()));
    }
    bs.CaretPhase = true;
    // Restarted, so a caret that was just changed stays drawn for a full interval.
    if (bs.CaretTimer) bs.CaretTimer->start(static_cast<int>(GetCaretBlinkTime()));
    if (c.Owner) RefreshCaretPixels(c);
}

void DrawCaretIfOwned(HWND Wnd, QPainter& Painter) {
    TCaretState c = GetCaretState();
    if (c.Owner != Wnd || !c.Visible || !BS().CaretPhase) return;
    Painter.save();
    // Clipping is turned off so the caret covers its whole rectangle whatever the paint clip.
    Painter.setClipping(false);
    // XOR with white inverts the pixels, so the caret shows on any background.
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.fillRect(QRect(c.Rect.Left, c.Rect.Top, c.Rect.Width(), c.Rect.Height()), QColor(255, 255, 255));
    Painter.restore();
}

// ---------------------------------------------------------------- cursors

void ApplyCursor(HWND Wnd, HCURSOR Cursor) {
    // Stored even when the window has no widget; a null cursor hides the pointer.
    BS().CurrentCursor = Cursor;
    QWidget* w = FocusWidgetOf(Wnd);
    if (!w) return;
    if (Cursor) w->setCursor(ToQCursor(Cursor));
    else w->setCursor(Qt::BlankCursor);
}

HCURSOR LoadStandardCursor(uintptr_t IdcId) {
    struct TStandard {
        uintptr_t Id;
        Qt::CursorShape Shape;
    };
    static const TStandard shapes[] = {
        {IDC_ARROW, Qt::ArrowCursor},         {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_WAIT, Qt::WaitCursor},           {IDC_CROSS, Qt::CrossCursor},
        {IDC_UPARROW, Qt::UpArrowCursor},     {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor},  {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},      {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::ForbiddenCursor},        {IDC_HAND, Qt::PointingHandCursor},
        {IDC_APPSTARTING, Qt::BusyCursor},    {IDC_HELP, Qt::WhatsThisCursor},
        {IDC_HSPLIT_, Qt::SplitHCursor},      {IDC_VSPLIT_, Qt::SplitVCursor},
        {IDC_DRAG_, Qt::DragMoveCursor},      {IDC_MULTIDRAG_, Qt::DragCopyCursor},
        {IDC_NODROP_, Qt::ForbiddenCursor},
    };
    // One resource per table entry, so the same id always gives the same handle; its shape is
    // filled in on lookup, and an unknown id gives null.
    static TCursorResource resources[sizeof(shapes) / sizeof(shapes[0])];
    for (size_t i = 0; i < sizeof(shapes) / sizeof(shapes[0]); ++i) {
        if (shapes[i].Id != IdcId) continue;
        resources[i].StandardShape = shapes[i].Shape;
        return &resources[i];
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR Cursor) {
    HCURSOR old = BS().CurrentCursor;
    HWND target = BS().LastMouseWindow;
    // Applied to the window under the mouse, or only stored when there is none.
    if (target && IsWindow(target)) ApplyCursor(target, Cursor);
    else BS().CurrentCursor = Cursor;
    return old;
}

HCURSOR GetCursor() { return BS().CurrentCursor; }

namespace {
// Without a real pointer (the offscreen platform) the cursor is where the last
// mouse event put it.
bool& PointerIsReal() {
    // Read once, on the first call.
    static bool real = QGuiApplication::platformName() != QLatin1String("offscreen");
    return real;
}
TPoint& TrackedCursor() {
    static TPoint p;
    return p;
}
}  // namespace

void TrackCursorPosition(TPoint ScreenPos) { TrackedCursor() = ScreenPos; }

BOOL GetCursorPos(TPoint* Point) {
    if (!Point) return 0;
    // Without a GUI application, or on the offscreen platform, the last tracked position is
    // answered.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !PointerIsReal()) {
        *Point = TrackedCursor();
        return 1;
    }
    QPoint p = QCursor::pos();
    *Point = TPoint(p.x(), p.y());
    return 1;
}

BOOL SetCursorPos(int X, int Y) {
    // Both the tracked position and the real pointer are set.
    TrackedCursor() = TPoint(X, Y);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QCursor::setPos(X, Y);
    return 1;
}

// ---------------------------------------------------------------- size limits

void UpdateMinMaxInfo(HWND Wnd) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame || !IsTopLevel(rec)) return;
    MINMAXINFO mmi;
    // The work area of the monitor that holds the window's bounds.
    TMonitorInfo m = GetMonitorInfoAt(MonitorIndexFromRect(rec->Bounds));
    mmi.ptMaxSize = TPoint(m.WorkArea.Width(), m.WorkArea.Height());
    mmi.ptMaxPosition = TPoint(m.WorkArea.Left, m.WorkArea.Top);
    // A fixed-size window starts with minimum and maximum both at its current size; any other
    // window starts with 0 and QWIDGETSIZE_MAX.
    mmi.ptMinTrackSize = TPoint(rec->FixedSize ? rec->Bounds.Width() : 0, rec->FixedSize ? rec->Bounds.Height() : 0);
    mmi.ptMaxTrackSize = TPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (rec->FixedSize) mmi.ptMaxTrackSize = mmi.ptMinTrackSize;
    // The handler may change the limits, or destroy the window.
    SendMessage(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return;
    // The maximised size and position have no counterpart here.
    rec->Frame->setMinimumSize(std::max(0, mmi.ptMinTrackSize.X), std::max(0, mmi.ptMinTrackSize.Y));
    rec->Frame->setMaximumSize(std::clamp(mmi.ptMaxTrackSize.X, 0, QWIDGETSIZE_MAX),
                               std::clamp(mmi.ptMaxTrackSize.Y, 0, QWIDGETSIZE_MAX));
}

// ---------------------------------------------------------------- placement

BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Placement) return 0;
    Placement->length = sizeof(WINDOWPLACEMENT) <= 44 ? sizeof(WINDOWPLACEMENT) : 44;
    Placement->flags = 0;
    switch (rec->ShowState) {
        case SW_SHOWMINIMIZED:
            Placement->showCmd = SW_SHOWMINIMIZED;
            // A minimised window whose Qt state also holds maximised is marked to restore to
            // maximised.
            if (rec->Frame && (rec->Frame->windowState() & Qt::WindowMaximized))
                Placement->flags |= WPF_RESTORETOMAXIMIZED;
            break;
        case SW_SHOWMAXIMIZED: Placement->showCmd = SW_SHOWMAXIMIZED; break;
        default: Placement->showCmd = SW_SHOWNORMAL; break;
    }
    Placement->ptMinPosition = rec->MinPosition;
    Placement->ptMaxPosition = rec->MaxPosition;
    // In the normal state the current bounds are reported, otherwise the saved normal bounds.
    Placement->rcNormalPosition = rec->ShowState == SW_SHOWNORMAL ? rec->Bounds : rec->NormalBounds;
    return 1;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !Placement) return 0;
    rec->MinPosition = Placement->ptMinPosition;
    rec->MaxPosition = Placement->ptMaxPosition;
    const TRect& r = Placement->rcNormalPosition;
    // The normal bounds are always stored, but moved to at once only in the normal state.
    rec->NormalBounds = r;
    if (rec->ShowState == SW_SHOWNORMAL)
        SetWindowPos(Wnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // The move may have destroyed the window.
    if (!HandleRecord(Wnd)) return 1;
    switch (Placement->showCmd) {
        case SW_HIDE:
            // Hiding happens only for a shown window.
            if (rec->Shown) ShowWindow(Wnd, SW_HIDE);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: ShowWindow(Wnd, static_cast<int>(Placement->showCmd)); break;
        case SW_SHOWMAXIMIZED: ShowWindow(Wnd, SW_SHOWMAXIMIZED); break;
        default:
            ShowWindow(Wnd, static_cast<int>(Placement->showCmd));
            // Bounds are applied once more after showing, for a window that was restored from the
            // minimised or maximised state.
            if (HandleRecord(Wnd) && rec->ShowState == SW_SHOWNORMAL)
                SetWindowPos(Wnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            break;
    }
    return 1;
}
