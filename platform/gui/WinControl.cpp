// TWinControl: windowed controls, their handles, children, alignment, messages and focus.
#include "platform/gui/Controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/Controls_p.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // The brush takes the control's colour at construction; CMColorChanged keeps it in step later,
    // and WMEraseBkgnd fills the client area with it.
    brush_ = new TBrush();
    brush_->SetColor(Color());
    DefWndProc = TWndMethod(this, &TWinControl::MainWndProc);
    // The flag is a function-level static, so the release hook is installed once per process, by
    // the first TWinControl constructed, not once per instance.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        SetWindowDCsReleaseHook(&ReleaseCanvasesOf);
    }
}

TWinControl::~TWinControl() {
    // Freed without FreeObject: do what BeforeDestruction would have done.
    while (!controls_.empty() || !winControls_.empty()) {
        TControl* c = !winControls_.empty() ? winControls_.back() : controls_.back();
        Remove(c);
        delete c;
    }
    // handle_ is cleared and the pair is dropped from HandleControls before DestroyWindow, so
    // nothing that looks the window up by handle during destruction finds this half-destroyed
    // object.
    if (handle_) {
        HWND h = handle_;
        handle_ = nullptr;
        auto& list = HandleControls();
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == h; }), list.end());
        SetWindowProc(h, TWndMethod());
        DestroyWindow(h);
    }
    delete brush_;
}

// The order matters: the form drops focus from this control, then the children are freed, then
// this control's handle is destroyed.
void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    if (parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
    }
    // Children first, while this control is still whole.
    while (!winControls_.empty() || !controls_.empty()) {
        TControl* c = !winControls_.empty() ? winControls_.back() : controls_.back();
        FreeObject(c);
    }
    if (handle_) DestroyHandle();
}

// Every message for the window comes in here. A WindowProc set from outside replaces WndProc. An
// exception is handed to Application->HandleException and goes no further; with no Application it
// is simply swallowed.
void TWinControl::MainWndProc(TMessage& Message) {
    try {
        WindowProc ? WindowProc(Message) : WndProc(Message);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        // When the form refuses the focus change, the message is dropped here and
        // TControl::WndProc never sees it.
        case WM_SETFOCUS: {
            TCustomForm* form = GetParentForm(this);
            if (form && !form->SetFocusedControl(this)) return;
            break;
        }
        case WM_KILLFOCUS:
            // While csFocusing is set, focus loss is ignored.
            if (controlState_ & csFocusing) return;
            break;
        case WM_CANCELMODE: {
            TControl* cap = CaptureControlRef();
            // Only a capture control that is a direct child of this window and holds the capture
            // through it gets the cancel.
            if (handle_ && GetCapture() == handle_ && cap && cap->Parent() == this) cap->Perform(WM_CANCELMODE, 0, 0);
            break;
        }
        default:
            // While a drag is running, key messages are swallowed.
            if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && Dragging()) return;
            // Mouse-wheel messages are left out; the other mouse messages may belong to a graphic
            // child, which has no window of its own.
            if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
                Message.Msg != WM_MOUSEHWHEEL) {
                if (IsControlMouseMsg(Message)) {
                    // A child that leaves Result at 0 still gets the default window handling,
                    // called directly on the handle so that DefaultHandler's extra steps are
                    // skipped.
                    if (Message.Result == 0 && handle_) DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam);
                    return;
                }
            }
            break;
    }
    TControl::WndProc(Message);
}

// Returns true when a child took the message. Its Result is then the child's answer, with the
// point moved into child coordinates: a click at (50,30) on a child at Left 40, Top 10 arrives as
// (10,20).
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* control = nullptr;
    TPoint p = MessagePoint(Message);
    // While this window holds the mouse capture, only the capture control, and only if it is a
    // direct child, can get the message, even when the pointer is outside it.
    if (handle_ && GetCapture() == handle_) {
        TControl* cap = CaptureControlRef();
        if (cap && cap->Parent() == this) control = cap;
    } else {
        // Without capture, the visible and enabled child under the point is taken; disabled
        // children are never hit here.
        control = ControlAtPos(p, false);
    }
    if (!control) return false;
    // Only mouse moves update the application's record of the control under the mouse.
    if (Message.Msg == WM_MOUSEMOVE && Application) Application->MouseOver(control);
    Message.Result = control->Perform(Message.Msg, Message.WParam, MAKELPARAM(p.X - control->Left(), p.Y - control->Top()));
    return true;
}

// Routes each message ID to its handler; anything not listed falls through to TControl::Dispatch.
void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_PAINT: WMPaint(Message); break;
        case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
        case WM_SIZE: WMSize(Message); break;
        case WM_MOVE: WMMove(Message); break;
        case WM_SETFOCUS: WMSetFocus(Message); break;
        case WM_KILLFOCUS: WMKillFocus(Message); break;
        case WM_KEYDOWN: WMKeyDown(Message); break;
        case WM_SYSKEYDOWN: WMSysKeyDown(Message); break;
        case WM_KEYUP: WMKeyUp(Message); break;
        case WM_SYSKEYUP: WMSysKeyUp(Message); break;
        case WM_CHAR: WMChar(Message); break;
        case WM_SYSCHAR: WMSysChar(Message); break;
        case WM_SETCURSOR: WMSetCursor(Message); break;
        case WM_COMMAND: WMCommand(Message); break;
        case WM_HSCROLL: WMHScroll(Message); break;
        case WM_VSCROLL: WMVScroll(Message); break;
        case WM_NCHITTEST: WMNCHitTest(Message); break;
        case WM_MOUSELEAVE: WMMouseLeave(Message); break;
        case CN_KEYDOWN: CNKeyDown(Message); break;
        case CN_KEYUP: CNKeyUp(Message); break;
        case CN_CHAR: CNChar(Message); break;
        case CN_SYSKEYDOWN: CNSysKeyDown(Message); break;
        case CN_SYSCHAR: CNSysChar(Message); break;
        case CM_ENTER: CMEnter(Message); break;
        case CM_EXIT: CMExit(Message); break;
        case CM_DIALOGKEY: CMDialogKey(Message); break;
        case CM_DIALOGCHAR: CMDialogChar(Message); break;
        case CM_FOCUSCHANGED: CMFocusChanged(Message); break;
        // A change of ShowHint is passed on to every child as a parent change, not handled here.
        case CM_SHOWHINTCHANGED: NotifyControls(CM_PARENTSHOWHINTCHANGED); break;
        case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
        case CM_RECREATEWND: CMRecreateWnd(Message); break;
        case CM_CHILDKEY: CMChildKey(Message); break;
        case CM_CURSORCHANGED: CMCursorChanged(Message); break;
        default: TControl::Dispatch(Message); break;
    }
}

// Without a window there is no window procedure to call, so TControl's handling is used instead.
void TWinControl::DefaultHandler(TMessage& Message) {
    if (!handle_) {
        TControl::DefaultHandler(Message);
        return;
    }
    // A context-menu request is offered to the parent first; a non-zero answer there ends it, and
    // only a zero answer reaches the default procedure.
    if (Message.Msg == WM_CONTEXTMENU && parent_) {
        Message.Result = parent_->Perform(Message.Msg, Message.WParam, Message.LParam);
        if (Message.Result) return;
    }
    Message.Result = DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam);
    // The window holds the text now; the control hears of the change as one
    // without a window does (a page's tab, a panel's caption).
    if (Message.Msg == WM_SETTEXT) Perform(CM_TEXTCHANGED, 0, 0);
}

// The window is created on first request, so reading Handle can create windows for this control
// and for its parents.
HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded() {
    if (handle_) return;
    // Ancestors are created first, from the top down, because CreateParams uses the parent's
    // handle as the owner window.
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

// Only a control with no parent_ can be hosted by a foreign window. Moving from one foreign window
// to another keeps the existing handle and reparents it. Any other change, including setting null,
// destroys the handle, which is later rebuilt against the new window.
void TWinControl::SetParentWindow(HWND Value) {
    if (parent_ || parentWindow_ == Value) return;
    if (handle_ && parentWindow_ && Value) {
        parentWindow_ = Value;
        ::SetParent(handle_, Value);
    } else {
        DestroyHandle();
        parentWindow_ = Value;
    }
    // Re-evaluates whether the control should now be shown, creating the handle when it is.
    UpdateControlState();
}

// Params is reset first, so values left by the caller never leak in.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams();
    // Caption points into text_, so it stays valid only until text_ changes; CreateWnd uses it
    // straight away.
    Params.Caption = text_.c_str();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_ & csAcceptsControls) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!Enabled()) Params.Style |= WS_DISABLED;
    if (tabStop_) Params.Style |= WS_TABSTOP;
    Params.X = left_;
    Params.Y = top_;
    Params.Width = width_;
    Params.Height = height_;
    Params.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    Params.ClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // Double clicks are allowed by default and removed only when csDoubleClicks is missing.
    if (!(controlStyle_ & csDoubleClicks)) Params.ClassStyle &= ~CS_DBLCLKS;
    AnsiString name = ClassName();
    // The class name is cut to one byte less than the buffer, which leaves room for a terminator.
    name.copy(Params.WinClassName, sizeof(Params.WinClassName) - 1);
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // A child-style window needs a parent window. During streaming, the owner's handle stands in
    // for it; at any other time the call throws.
    if (!params.WndParent && (params.Style & WS_CHILD)) {
        TWinControl* ownerControl = dynamic_cast<TWinControl*>(Owner());
        if (ownerControl && Owner()->InState(csReading)) params.WndParent = ownerControl->Handle();
        else throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
    CreateWindowHandle(params);
    // A null handle after creation is reported as a resource failure, and the pair is never
    // recorded.
    if (!handle_) throw EOutOfResources("Error creating window");
    // The pair is removed again by DestroyWindowHandle and by the destructor, both matching on the
    // handle.
    HandleControls().emplace_back(handle_, this);
    // The window procedure can answer now: let the frame and the client area settle.
    UpdateWindowFrame(handle_);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    handle_ = ::CreateWindowHandle(Params, TWndMethod(this, &TWinControl::MainWndProc));
}

// A no-op when a handle exists; that guard is what makes HandleNeeded and UpdateShowing safe to
// call again.
void TWinControl::CreateHandle() {
    if (handle_) return;
    {
        // csCreating holds only while CreateWnd runs; the scope guard clears it even when
        // CreateWnd throws.
        controlState_ |= csCreating;
        TScopeGuard created([this] { controlState_ &= ~csCreating; });
        CreateWnd();
    }
    // The real window rectangle is read back, since the system may have placed or sized the window
    // differently from the requested values.
    UpdateBounds();
    // Children keep their place in the tab and z order.
    for (TControl* c : controls_) c->UpdateAnchorRules();
    // Anchor distances of every child are recomputed against the new window's client area.
    for (TControl* c : winControls_) c->UpdateAnchorRules();
}

void TWinControl::DestroyWnd() {
    // The text is saved while the window still exists; GetText falls back to text_ once handle_ is
    // null, and the next CreateParams uses it as the caption.
    text_ = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    // csDestroyingHandle marks the span of DestroyWindow, and the guard clears it on every exit.
    controlState_ |= csDestroyingHandle;
    TScopeGuard destroyed([this] { controlState_ &= ~csDestroyingHandle; });
    HWND h = handle_;
    if (h) DestroyWindow(h);
    auto& list = HandleControls();
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& e) { return e.first == h; }), list.end());
    handle_ = nullptr;
    // showing_ goes false, so the next UpdateShowing sees a change and sends CM_SHOWINGCHANGED to
    // the new window.
    showing_ = false;
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    // Windowed children are torn down first, each saving its own text; the cast holds because
    // Insert puts only TWinControl objects in winControls_.
    for (TControl* c : winControls_) static_cast<TWinControl*>(c)->DestroyHandle();
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    // A recreate goes through a message, so it can be handled in Dispatch like any other message;
    // with no handle there is nothing to recreate.
    if (handle_) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    // Focus is read before destruction because the new window cannot be asked for it.
    bool wasFocused = Focused();
    DestroyHandle();
    // The window is rebuilt only if the ancestors are showing; otherwise handle_ stays null until
    // they are.
    UpdateControlState();
    if (wasFocused && handle_) ::SetFocus(handle_);
}

void TWinControl::UpdateShowing() {
    // Controls are not shown while their state is being read from a stream.
    bool show = Visible() && !(controlState_ & csReadingState);
    if (show) {
        if (!handle_) CreateHandle();
        // When showing, the children are brought up before this control's own CM_SHOWINGCHANGED.
        // When hiding, this control changes first and the children follow.
        for (TControl* c : winControls_) static_cast<TWinControl*>(c)->UpdateShowing();
    }
    if (handle_ && showing_ != show) {
        showing_ = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            // If the show or hide fails, showing_ is put back, so the next call tries again
            // instead of believing it succeeded.
            showing_ = !show;
            throw;
        }
        if (!show)
            for (TControl* c : winControls_) static_cast<TWinControl*>(c)->UpdateShowing();
    }
}

// Walks up to the top control; any ancestor that is not showing ends the walk with nothing done.
// For example, a panel on a hidden form stays hidden and may have no handle.
void TWinControl::UpdateControlState() {
    TWinControl* c = this;
    while (c->parent_) {
        c = c->parent_;
        if (!c->showing_) return;
    }
    // The top must be a form or be hosted in a foreign window; a detached tree is never shown.
    if (dynamic_cast<TCustomForm*>(c) || c->parentWindow_) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    // Only visibility changes: position, size, z order and activation are left alone.
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    // A control that is being hidden gives up focus first, so the form never keeps a hidden
    // focused control.
    if (!Visible() && parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    (void)Message;
    UpdateControlState();
}

void TWinControl::SetEnabled(bool Value) { TControl::SetEnabled(Value); }

void TWinControl::CMEnabledChanged(TMessage&) {
    if (!Enabled() && parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    // The live window's enabled state is kept in step with Enabled.
    if (handle_) EnableWindow(handle_, Enabled());
}

void TWinControl::CMColorChanged(TMessage& Message) {
    // The brush is updated before the children are told, so any child that takes the parent's
    // colour and the next erase both see the new colour.
    brush_->SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(Message);
    if (handle_) InvalidateRect(handle_, nullptr, 1);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    NotifyControls(CM_PARENTFONTCHANGED);
    if (handle_) InvalidateRect(handle_, nullptr, 1);
}

void TWinControl::CMCursorChanged(TMessage&) {
    // The shape changes at the next mouse move (WM_SETCURSOR).
}

void TWinControl::SetParent(TWinControl* AParent) {
    // Detaching from a parent destroys the window first, because a child window cannot exist
    // without one. A move to another parent keeps the handle.
    if (parent_ != AParent && !AParent && handle_) DestroyHandle();
    TControl::SetParent(AParent);
}

void TWinControl::InsertControl(TControl* AControl) {
    Insert(AControl);
    // During streaming, the parent notifications and the align request are skipped, since the
    // loaded properties are not yet final.
    if (!AControl->InState(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
            // Ctl3D is copied directly when the child takes it from its parent.
            if (win->parentCtl3D_) win->ctl3D_ = Ctl3D();
            win->UpdateControlState();
        } else if (handle_) {
            AControl->Invalidate();
        }
        AControl->RequestAlign();
    }
    // In CM_CONTROLCHANGE, LParam is 1 for an insertion and 0 for a removal; WParam carries the
    // child.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    // The notification goes out while the child is still in the lists and still has this parent.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
        // The form drops focus from the windowed child before its handle goes.
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(win, true);
        win->DestroyHandle();
    } else if (handle_ && AControl->Visible()) {
        TRect r = AControl->BoundsRect();
        InvalidateRect(handle_, &r, 1);
    }
    Remove(AControl);
    // No realign is done while this control is itself being destroyed.
    if (!InState(csDestroying)) Realign();
}

// A windowed child is appended to both the z-order list and the tab list, so it is last, that is
// topmost, in both. A graphic child goes only into controls_.
void TWinControl::Insert(TControl* AControl) {
    if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
        winControls_.push_back(win);
        tabList_.push_back(win);
    } else {
        controls_.push_back(AControl);
    }
    AControl->parent_ = this;
}

void TWinControl::Remove(TControl* AControl) {
    // Every occurrence is erased from each list. A control absent from a list leaves that list
    // unchanged.
    auto drop = [&](auto& list) { list.erase(std::remove(list.begin(), list.end(), AControl), list.end()); };
    drop(controls_);
    drop(winControls_);
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), AControl), tabList_.end());
    AControl->parent_ = nullptr;
}

// Walks up the parent chain. The result is true for this control itself and for any descendant,
// and false for null.
bool TWinControl::ContainsControl(TControl* Control) {
    while (Control && Control != this) Control = Control->Parent();
    return Control != nullptr;
}

// Pos is in this control's client coordinates. The lists are searched from the back, so the
// topmost child wins; windowed children come before graphic ones when they are allowed.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    auto hit = [&](TControl* c) {
        TRect r = c->BoundsRect();
        if (!PtInRect(r, Pos)) return false;
        if (!c->Visible() || !(c->Enabled() || AllowDisabled)) return false;
        // The child is asked with CM_HITTEST in its own coordinates, so a child can refuse a point
        // inside its bounds.
        return c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.X - c->Left(), Pos.Y - c->Top())) != 0;
    };
    if (AllowWinControls)
        for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
    // A copy is iterated, so a handler that adds or removes children cannot break the loop.
    // Graphic children are asked before windowed ones.
    std::vector<TControl*> all(controls_);
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) {
        if (c->WindowProc) c->WindowProc(Message);
        else c->WndProc(Message);
        // The first child that sets a non-zero Result ends the broadcast, and the other children
        // never see the message.
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    std::vector<TControl*> all(controls_);
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    // Unlike Broadcast, every child gets the message whatever it answers.
    for (TControl* c : all) c->Perform(Msg, 0, 0);
}

void TWinControl::ShowControl(TControl* AControl) {
    // The request is passed up the chain, naming this control at each step; the argument itself is
    // not used here.
    if (parent_) parent_->ShowControl(this);
    (void)AControl;
}

// ---- geometry and alignment

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The constraints may alter the requested size. A refused resize keeps the old size, but the
    // move to the new position still happens.
    Constraints()->Apply(AWidth, AHeight);
    if (!CanResize(AWidth, AHeight)) {
        AWidth = width_;
        AHeight = height_;
    }
    // Unchanged bounds return early, so there is no anchor update and no align request.
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    if (handle_ && !IsIconic(handle_)) {
        // With a live window, the fields are not set here; WMSize and WMMove read them back
        // through UpdateBounds.
        SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        left_ = ALeft;
        top_ = ATop;
        width_ = AWidth;
        height_ = AHeight;
        // For a minimised window, the fields are set directly and the normal placement is updated,
        // so a restore comes back to the new bounds.
        if (handle_) {
            WINDOWPLACEMENT wp;
            GetWindowPlacement(handle_, &wp);
            wp.rcNormalPosition = BoundsRect();
            SetWindowPlacement(handle_, &wp);
        }
    }
    UpdateAnchorRules();
    RequestAlign();
}

// Copies the live window rectangle into left_, top_, width_ and height_. Child windows are
// converted to their parent's client coordinates: a window at screen (300,200) under a client area
// whose origin is at screen (100,50) gets Left 200, Top 150.
void TWinControl::UpdateBounds() {
    if (!handle_) return;
    TRect r;
    GetWindowRect(handle_, &r);
    if (GetParent(handle_)) {
        TPoint p = r.TopLeft();
        ::ScreenToClient(GetParent(handle_), &p);
        r = Bounds(p.X, p.Y, r.Width(), r.Height());
    }
    // A minimised window keeps its stored bounds, so its iconic rectangle never overwrites them.
    if (IsIconic(handle_)) return;
    if (r.Left != left_ || r.Top != top_ || r.Width() != width_ || r.Height() != height_) {
        left_ = r.Left;
        top_ = r.Top;
        width_ = r.Width();
        height_ = r.Height();
        UpdateAnchorRules();
    }
}

TRect TWinControl::GetClientRect() {
    // With a window, the system's client area is used, which leaves out borders and scroll bars.
    if (handle_) {
        TRect r;
        ::GetClientRect(handle_, &r);
        return r;
    }
    return TControl::GetClientRect();
}

TPoint TWinControl::ClientOrigin() {
    TPoint p;
    ::ClientToScreen(Handle(), &p);
    return p;
}

// This does nothing here, so alignment uses the whole client rectangle as given.
void TWinControl::AdjustClientRect(TRect&) {}

// The calls nest: two DisableAlign calls need two EnableAlign calls before a pending realign runs.
void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
    if (--alignLevel_ > 0) return;
    // The level is reset to 0 when it goes negative after an unmatched EnableAlign.
    alignLevel_ = 0;
    if (controlState_ & csAlignmentNeeded) Realign();
}

void TWinControl::Realign() {
    if (InState(csDestroying)) return;
    // Requests made while alignment is disabled or while loading are only recorded; EnableAlign
    // and Loaded carry them out later.
    if (alignLevel_ > 0 || InState(csLoading)) {
        controlState_ |= csAlignmentNeeded;
        return;
    }
    // During the layout, the level is above 0, so a Realign set off by a child's SetBounds only
    // sets the flag. That flag is then cleared below, so those nested requests are dropped.
    DisableAlign();
    TRect r = GetClientRect();
    AlignControls(nullptr, r);
    controlState_ &= ~csAlignmentNeeded;
    EnableAlign();
}

// Lays out every child with the given alignment, cutting each one's strip out of Rect. Rect is
// passed by reference, so the next alignment pass gets what is left.
void TWinControl::DoAlign(TAlign AAlign, TControl* AControl, TRect& Rect) {
    std::vector<TControl*> list;
    // This ordering keeps the current stacking. Top and left bars go in ascending Top or Left.
    // Bottom and right bars go in from the outer edge inward. For any other alignment it returns
    // false, so the children are appended in list order.
    auto insertBefore = [&](TControl* c1, TControl* c2) {
        switch (AAlign) {
            case alTop: return c1->Top() < c2->Top();
            case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
            case alLeft: return c1->Left() < c2->Left();
            case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
            default: return false;
        }
    };
    // The control being moved is placed first, ahead of all the others, so it gets the position it
    // was dropped at.
    if (AControl && AControl->Align() == AAlign && (AAlign == alNone || AControl->Visible())) list.push_back(AControl);
    std::vector<TControl*> all(controls_);
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) {
        if (c == AControl || c->Align() != AAlign) continue;
        // Hidden children take no space in a real alignment, but anchored children are handled
        // even while hidden.
        if (AAlign != alNone && !c->Visible()) continue;
        size_t j = 0;
        while (j < list.size() && !insertBefore(c, list[j])) ++j;
        list.insert(list.begin() + static_cast<long>(j), c);
    }
    for (TControl* c : list) {
        if (AAlign == alNone) {
            // Anchored controls follow the parent's edges.
            if (c->anchors_ != akDefault && c->anchorsValid_) {
                TRect pc = GetClientRect();
                int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
                bool left = c->anchors_ & AnchorBit(akLeft), right = c->anchors_ & AnchorBit(akRight);
                bool top = c->anchors_ & AnchorBit(akTop), bottom = c->anchors_ & AnchorBit(akBottom);
                if (right) {
                    if (left) w = pc.Right - c->anchorRight_ - l;
                    else l = pc.Right - c->anchorRight_ - w;
                }
                if (bottom) {
                    if (top) h = pc.Bottom - c->anchorBottom_ - t;
                    else t = pc.Bottom - c->anchorBottom_ - h;
                }
                // SetBounds may recompute the anchor distances; TWinControl's version calls
                // UpdateAnchorRules. They are restored, so a size clamped to 0 does not lose the
                // stored distance.
                int keepR = c->anchorRight_, keepB = c->anchorBottom_;
                c->SetBounds(l, t, std::max(0, w), std::max(0, h));
                c->anchorRight_ = keepR;
                c->anchorBottom_ = keepB;
            }
            continue;
        }
        int newWidth = Rect.Right - Rect.Left;
        // Side bars keep their own width, and top and bottom bars keep their own height. A
        // negative remaining span also falls back to the child's size.
        if (newWidth < 0 || AAlign == alLeft || AAlign == alRight || AAlign == alCustom) newWidth = c->Width();
        int newHeight = Rect.Bottom - Rect.Top;
        if (newHeight < 0 || AAlign == alTop || AAlign == alBottom || AAlign == alCustom) newHeight = c->Height();
        int newLeft = Rect.Left, newTop = Rect.Top;
        switch (AAlign) {
            // Example: with Rect (0,0,200,100) and top bars of heights 20 and 30, the first goes
            // to (0,0) at 200x20 and Rect.Top becomes 20. The second goes to (0,20) at 200x30 and
            // Rect.Top becomes 50.
            case alTop: Rect.Top += newHeight; break;
            case alBottom:
                // Example: with Rect.Bottom 100 and a bar of height 20, the bar lands at Top 80
                // and Rect.Bottom becomes 80.
                Rect.Bottom -= newHeight;
                newTop = Rect.Bottom;
                break;
            case alLeft: Rect.Left += newWidth; break;
            case alRight:
                Rect.Right -= newWidth;
                newLeft = Rect.Right;
                break;
            case alCustom:
                newLeft = c->Left();
                newTop = c->Top();
                break;
            default: break;
        }
        c->SetBounds(newLeft, newTop, newWidth, newHeight);
        // A control that did not take the size asked keeps the rest for the others.
        if (c->Width() != newWidth || c->Height() != newHeight) {
            switch (AAlign) {
                // Example: a top bar asked for 20 that took 25 moves Rect.Top from 20 to 25, so
                // the next bar starts below it.
                case alTop: Rect.Top -= newHeight - c->Height(); break;
                case alBottom: Rect.Bottom += newHeight - c->Height(); break;
                case alLeft: Rect.Left -= newWidth - c->Width(); break;
                case alRight: Rect.Right += newWidth - c->Width(); break;
                case alClient:
                    Rect.Right += newWidth - c->Width();
                    Rect.Bottom += newHeight - c->Height();
                    break;
                default: break;
            }
            // One aligned to the bottom or right keeps to that edge: a bar that
            // grows a line in its own OnResize would else hang past it.
            if (AAlign == alBottom && c->Top() != Rect.Bottom) c->SetBounds(c->Left(), Rect.Bottom, c->Width(), c->Height());
            if (AAlign == alRight && c->Left() != Rect.Right) c->SetBounds(Rect.Right, c->Top(), c->Width(), c->Height());
        }
    }
}

// Nothing is done unless some child is aligned or anchored. The passes then run in a fixed order:
// top and bottom bars first take the full width, side bars share the height that is left, and
// alClient fills the remainder.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    bool work = false;
    for (TControl* c : controls_) work = work || c->Align() != alNone || c->Anchors() != akDefault;
    for (TControl* c : winControls_) work = work || c->Align() != alNone || c->Anchors() != akDefault;
    if (!work) return;
    AdjustClientRect(Rect);
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) DoAlign(a, AControl, Rect);
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Anchor distances are taken from the loaded positions before the realign that was deferred
    // while loading runs.
    for (TControl* c : controls_) c->UpdateAnchorRules();
    for (TControl* c : winControls_) c->UpdateAnchorRules();
    Realign();
    // Showing comes last, so the window appears already laid out.
    UpdateControlState();
}

void TWinControl::SetZOrder(bool TopMost) {
    if (parent_) {
        // Only the z-order list is changed; the tab order stays as it is. The end of the list is
        // the top, and ControlAtPos searches from there.
        auto& list = parent_->winControls_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            if (TopMost) list.push_back(this);
            else list.insert(list.begin(), this);
        }
    }
    if (handle_) SetWindowPos(handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) { TControl::Notification(AComponent, Operation); }

// ---- messages

void TWinControl::WMPaint(TMessage& Message) {
    // The default paint is used only when there are no graphic children, no custom painting and no
    // caller-supplied DC; otherwise PaintHandler runs.
    if (!(controlState_ & csCustomPaint) && controls_.empty() && Message.WParam == 0) DefaultHandler(Message);
    else PaintHandler(Message);
}

void TWinControl::PaintHandler(TMessage& Message) {
    // When a caller passes a DC in WParam, painting goes into that DC and BeginPaint and EndPaint
    // are not called.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT ps;
    if (!dc) dc = BeginPaint(Handle(), &ps);
    // If BeginPaint gives no DC, nothing is painted and EndPaint is never called.
    if (!dc) return;
    if (controls_.empty()) {
        PaintWindow(dc);
    } else {
        // The clip is restored after PaintWindow, so the excluded rectangles only keep the window
        // from painting under opaque children; the children can still paint there.
        int saved = SaveDC(dc);
        // Opaque graphic children cover their part; the window need not paint it.
        for (TControl* c : controls_) {
            if (c->Visible() && (c->controlStyle_ & csOpaque))
                ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
        }
        PaintWindow(dc);
        RestoreDC(dc, saved);
        PaintControls(dc, nullptr);
    }
    if (!Message.WParam) EndPaint(handle_, &ps);
}

// Hands the DC to the default window procedure as a WM_PAINT whose WParam is the DC.
void TWinControl::PaintWindow(HDC DC) {
    TMessage m;
    m.Msg = WM_PAINT;
    m.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(m);
}

// Paints graphic children from First onward in list order, so later children cover earlier ones. A
// First that is not found means painting starts from the beginning.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = controls_.begin();
    if (First) {
        it = std::find(controls_.begin(), controls_.end(), First);
        if (it == controls_.end()) it = controls_.begin();
    }
    std::vector<TControl*> list(it, controls_.end());
    for (TControl* c : list) {
        if (!c->Visible()) continue;
        TRect r = c->BoundsRect();
        if (!RectVisible(DC, &r)) continue;
        int saved = SaveDC(DC);
        TPoint org;
        GetWindowOrgEx(DC, &org);
        // Each child paints in its own coordinates. A child at (40,10), 30x20, has its (0,0)
        // mapped to the parent's (40,10) and is clipped to (0,0,30,20).
        SetWindowOrgEx(DC, org.X - c->Left(), org.Y - c->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
    }
}

// Renders this control and its windowed descendants into any DC at X,Y. Each child is offset by
// its own position: a child at Left 10, Top 5 drawn with PaintTo at (100,100) lands at (110,105).
void TWinControl::PaintTo(HDC DC, int X, int Y) {
    int saved = SaveDC(DC);
    SetWindowOrgEx(DC, -X, -Y, nullptr);
    IntersectClipRect(DC, 0, 0, width_, height_);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
    for (TControl* c : winControls_) {
        if (c->Visible()) static_cast<TWinControl*>(c)->PaintTo(DC, X + c->Left(), Y + c->Top());
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    TRect r = ClientRect();
    FillRect(dc, &r, brush_->Handle());
    // A result of 1 tells the system that the background is already erased.
    Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
    // The stored bounds are refreshed before Realign, so the children are laid out against the new
    // client size.
    UpdateBounds();
    DefaultHandler(Message);
    Realign();
    // The Resize event is held back while loading.
    if (!InState(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& Message) {
    UpdateBounds();
    DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }

bool TWinControl::DoKeyDown(TMessage& Message) {
    TCustomForm* form = GetParentForm(this);
    // A form with KeyPreview sees the key first. A form never previews itself.
    if (form && form != static_cast<TWinControl*>(this) && form->KeyPreview() && form->DoKeyDown(Message)) return true;
    WORD key = static_cast<WORD>(Message.WParam);
    TShiftState shift = KeyDataToShiftState(Message.LParam);
    if (!(controlStyle_ & csNoStdEvents)) {
        KeyDown(key, shift);
        // A handler may change the key. Setting it to 0 consumes it, in which case true is
        // returned and the default window handling is skipped.
        Message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TWinControl*>(this) && form->KeyPreview() && form->DoKeyUp(Message)) return true;
    WORD key = static_cast<WORD>(Message.WParam);
    TShiftState shift = KeyDataToShiftState(Message.LParam);
    if (!(controlStyle_ & csNoStdEvents)) {
        KeyUp(key, shift);
        Message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TWinControl*>(this) && form->KeyPreview() && form->DoKeyPress(Message)) return true;
    // Only the low byte of WParam is taken as the character.
    char ch = static_cast<char>(Message.WParam & 0xFF);
    if (!(controlStyle_ & csNoStdEvents)) {
        KeyPress(ch);
        Message.WParam = static_cast<unsigned char>(ch);
        if (ch == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
    if (!DoKeyPress(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysChar(TMessage& Message) { DefaultHandler(Message); }

// Looks for a popup-menu shortcut on this control, then on each parent up the chain, and then on
// the form. At design time it always answers false.
bool TWinControl::IsMenuKey(TMessage& Message) {
    if (InState(csDesigning)) return false;
    for (TControl* c = this; c; c = c->Parent()) {
        if (c->popupMenu_ && PopupMenuHooks().IsShortCut && PopupMenuHooks().IsShortCut(c->popupMenu_, Message)) return true;
    }
    TCustomForm* form = GetParentForm(this);
    if (form && form->IsShortCut(Message)) return true;
    return false;
}

void TWinControl::CNKeyDown(TMessage& Message) {
    // A Result of 1 means the key was used here. The code resets it to 0 only when nobody claimed
    // the key, letting the key go on to the control.
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    if (!InState(csDesigning)) {
        // CM_CHILDKEY bubbles up through the parents (see CMChildKey), so any ancestor can claim
        // the key first.
        if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
        LRESULT mask = 0;
        // Only Tab, the arrow keys, Enter, Execute, Escape and Cancel can become dialog keys. Each
        // maps to the WM_GETDLGCODE bit that would let the control keep it.
        switch (Message.WParam) {
            case VK_TAB: mask = DLGC_WANTTAB; break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN: mask = DLGC_WANTARROWS; break;
            case VK_RETURN:
            case VK_EXECUTE:
            case VK_ESCAPE:
            case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
            default: break;
        }
        // The control is asked about this very key, as a memo wants Enter but not Esc.
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) == 0 &&
            (Perform(WM_GETDLGCODE, Message.WParam, 0) & mask) == 0) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) return;
        }
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message) {
    if (!InState(csDesigning)) {
        switch (Message.WParam) {
            case VK_TAB:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
            case VK_RETURN:
            case VK_EXECUTE:
            case VK_ESCAPE:
            // For these navigation keys, Result is whatever CM_WANTSPECIALKEY returns. Other keys
            // leave Result untouched.
            case VK_CANCEL: Message.Result = Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam); break;
            default: break;
        }
    }
}

void TWinControl::CNChar(TMessage& Message) {
    Message.Result = 0;
    if (InState(csDesigning)) return;
    // Unless the control asks for characters, the form gets a chance to take the character as a
    // dialog character.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) Message.Result = 1;
    }
}

void TWinControl::CNSysKeyDown(TMessage& Message) {
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    if (!InState(csDesigning)) {
        // A system key goes to the form as a dialog key with no WM_GETDLGCODE check, unlike in
        // CNKeyDown.
        if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) return;
    }
    Message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& Message) {
    Message.Result = 0;
    // Space is never passed on as a dialog character and stays with the control.
    if (InState(csDesigning) || Message.WParam == VK_SPACE) return;
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) Message.Result = 1;
}

void TWinControl::CMChildKey(TMessage& Message) {
    // At the top of the chain, the message's existing Result is returned unchanged.
    if (parent_) Message.Result = parent_->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}

// Dialog keys and characters go to the children until one of them sets a non-zero Result.
void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::WMSetCursor(TMessage& Message) {
    HWND cursorWnd = reinterpret_cast<HWND>(Message.WParam);
    // Only client-area hits on this very window are handled. The hit-test code is the signed low
    // word of LParam.
    if (cursorWnd == handle_ && static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(Message.LParam))) == HTCLIENT) {
        // A screen cursor other than crDefault overrides everything. Otherwise the child under the
        // mouse wins, then this control's own cursor.
        TCursor cursor = Screen ? Screen->Cursor() : crDefault;
        if (cursor == crDefault) {
            DWORD mp = GetMessagePos();
            // GET_X_LPARAM and GET_Y_LPARAM sign-extend the packed 16-bit coordinates, so
            // positions left of or above the primary monitor stay negative.
            TPoint p(GET_X_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))),
                     GET_Y_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))));
            TControl* control = ControlAtPos(ScreenToClient(p), false);
            if (control) cursor = control->Cursor();
            if (cursor == crDefault) cursor = Cursor();
        }
        // If nothing but crDefault applies, the default handler picks the cursor.
        if (cursor != crDefault && Screen) {
            ::SetCursor(Screen->Cursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMCommand(TMessage& Message) {
    // For these messages, LParam carries the sending child's window. A child found through
    // FindControl gets the message back as CN_BASE plus the message ID, so the child handles its
    // own notification.
    if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
        Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMHScroll(TMessage& Message) {
    if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
        Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMVScroll(TMessage& Message) {
    if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
        Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMNCHitTest(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMMouseLeave(TMessage& Message) {
    // When the control the mouse was over is this control or a descendant, that record is cleared
    // once the mouse leaves the window.
    if (Application && Application->MouseControl() && ContainsControl(Application->MouseControl()))
        Application->MouseOver(nullptr);
    DefaultHandler(Message);
}

void TWinControl::WMCancelMode(TMessage& Message) { TControl::WMCancelMode(Message); }

// ---- focus and tab order

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() {
    // Without a form, nothing can take focus. This control and each ancestor below the form must
    // be visible and enabled; the form itself is not checked.
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    for (TControl* c = this; c != form; c = c->Parent())
        if (!(c->Visible() && c->Enabled())) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(this);
    else if (parentWindow_) ::SetFocus(Handle());
    else ValidParentForm(this);
}

void TWinControl::SetTabStop(bool Value) {
    if (tabStop_ == Value) return;
    tabStop_ = Value;
    // The live window's style is changed in place, so no recreate is needed.
    if (handle_) {
        LONG style = GetWindowLong(handle_, GWL_STYLE);
        style = Value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP));
        SetWindowLong(handle_, GWL_STYLE, style);
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Returns the index in the parent's tab list, or -1 with no parent or no entry.
int TWinControl::TabOrder() {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!parent_) return;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The value is clamped: with three other entries, 10 becomes 3, which places the control last,
    // and a negative value places it first.
    if (Value < 0) Value = 0;
    if (Value > static_cast<int>(list.size())) Value = static_cast<int>(list.size());
    list.insert(list.begin() + Value, this);
}

// Builds the list depth-first, each control followed by its own descendants. A with children A1
// and A2, followed by B, gives A, A1, A2, B.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), CurControl);
    // An unknown CurControl starts just before the first entry when going forward, or just after
    // the last when going back, so every entry is tried.
    int start = found == list.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    // The search wraps around and tries the start entry last. With 3 entries, starting at 1 and
    // going forward, it tries 2, then 0, then 1.
    do {
        if (GoForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[static_cast<size_t>(i)];
        // CheckParent keeps only direct children of this control, leaving out deeper descendants.
        if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // Parent checking is the inverse of tab-stop checking: without tab stops, only direct children
    // are considered.
    TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (next) next->SetFocus();
}

void TWinControl::Invalidate() {
    // The background is erased unless the control is opaque.
    if (handle_) InvalidateRect(handle_, nullptr, !(controlStyle_ & csOpaque));
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

AnsiString TWinControl::GetText() {
    if (!handle_) return text_;
    LRESULT n = Perform(WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return AnsiString();
    // The buffer is one byte longer than the text, leaving room for the terminator that WM_GETTEXT
    // writes.
    AnsiString s(static_cast<size_t>(n) + 1, '\0');
    LRESULT got = Perform(WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(s.data()));
    // The length is clamped to between 0 and the reported length. For "hello", n is 5, the buffer
    // is 6 bytes, and the result has length 5.
    s.resize(static_cast<size_t>(std::max<LRESULT>(0, std::min(got, n))));
    return s;
}

void TWinControl::SetTextBuf(const AnsiString& Value) {
    // Without a window, the text is kept in text_; with one, GetText reads it back from the
    // window.
    if (!handle_) text_ = Value;
    TControl::SetTextBuf(Value);
}
