/*
 * Runs forms, the hint window, the application object and the screen on a Win32-style message API
 * drawn with Qt. The application owns a helper window that gets the hint timer and the minimise
 * and restore commands. Its loop (Run, HandleMessage, ProcessMsg) passes each message through
 * OnMessage, hint cancelling and key routing before dispatching it, and it tracks the control
 * under the mouse. Forms register with Screen when built, show only after OnCreate has run, and
 * move focus with CM_EXIT and CM_ENTER, giving up if a handler starts another focus change.
 * InitializeForms must run first so that Screen and Application exist.
 */
#include "platform/gui/Forms.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

#include "platform/gui/QtText_p.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/Services.h"
#include "platform/gui/WinApi_p.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Streaming.h"
#include "platform/rtl/SysUtils.h"

// Null until InitializeForms runs; much of the code below checks for null before using it.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The id of the one timer on the application's window. WndProc matches it, and the kind of timer
// is kept in hintTimerKind_.
constexpr uintptr_t kHintTimer = 1;

// Any state other than minimised or maximised shows the window normally.
UINT ShowCommandOf(TWindowState state) {
    switch (state) {
        case wsMinimized: return SW_SHOWMINIMIZED;
        case wsMaximized: return SW_SHOWMAXIMIZED;
        default: return SW_SHOWNORMAL;
    }
}

// The position in the message being handled, in screen coordinates.
TPoint MessageScreenPos() {
    // The packed position is split into two signed 16-bit halves, so a point left of or above the
    // primary screen keeps its negative value.
    DWORD mp = GetMessagePos();
    return TPoint(GET_X_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))),
                  GET_Y_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))));
}

// The nearest control, going up through the parents, that has ShowHint on; null if none has.
TControl* HintControlOf(TControl* control) {
    while (control && !control->ShowHint()) control = control->Parent();
    return control;
}

// The text comes from the first control up the chain with a non-empty Hint, which can be a
// different control from the one HintControlOf picks.
AnsiString HintOf(TControl* control) {
    while (control) {
        if (!control->Hint().empty()) return control->Hint();
        control = control->Parent();
    }
    return AnsiString();
}

// The default hint window factory; the new window is owned by the owner passed in.
THintWindow* MakeDefaultHintWindow(TComponent* owner) { return new THintWindow(owner); }

// A function-local static, so the hooks exist on first use; SetMainMenuHooks replaces all of them
// at once.
TMainMenuHooks& MenuHooks() {
    static TMainMenuHooks hooks;
    return hooks;
}

// Focus counting: a nested change of focus abandons the outer one.
int FocusCount = 0;

// Each SetFocusedControl call increments FocusCount. If the handler of msg starts another focus
// change, the count differs, and the caller must stop its own walk.
bool SendFocusMessage(HWND wnd, UINT msg) {
    int count = FocusCount;
    SendMessage(wnd, msg, 0, 0);
    return FocusCount == count;
}

}  // namespace

void SetMainMenuHooks(const TMainMenuHooks& Hooks) { MenuHooks() = Hooks; }

// "Save|Saves the file" gives "Save"; a hint without "|" is returned whole.
AnsiString GetShortHint(const AnsiString& Hint) {
    size_t bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

// "Save|Saves the file" gives "Saves the file"; without "|" the whole hint is both the short and
// the long hint.
AnsiString GetLongHint(const AnsiString& Hint) {
    size_t bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(bar + 1);
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // A new form is 320 by 240 at the origin, hidden and button-face coloured, with a canvas that
    // draws on the form itself.
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    // Calls the control's own SetVisible, not the form's, so this does not go into
    // pendingVisible_.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    auto* c = new TControlCanvas();
    c->SetControl(this);
    canvas_ = c;
    // Only forms built after InitializeForms are listed in Screen.
    if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    if (Screen) Screen->RemoveForm(this);
    // Clears the main form so that the application does not keep a pointer to a freed form.
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    delete canvas_;
}

// OnCreate runs once. A Visible = true set during construction, for example while reading a
// definition, is applied only after it.
void TCustomForm::AfterConstruction() {
    if (created_) return;
    created_ = true;
    DoCreate();
    if (pendingVisible_) {
        pendingVisible_ = false;
        SetVisible(true);
    }
}

// OnDestroy runs only for a form whose OnCreate ran. An exception from it is reported through
// Application and does not leave the destruction.
void TCustomForm::BeforeDestruction() {
    if (!destroyed_) {
        destroyed_ = true;
        // The window is still there while OnDestroy runs.
        if (created_) {
            try {
                DoDestroy();
            } catch (...) {
                if (Application) Application->HandleException(this);
            }
        }
    }
    if (Screen) {
        // The screen's active form and active control must not point into a form being destroyed.
        if (Screen->activeCustomForm_ == this) Screen->SetActiveForm(nullptr);
        if (Screen->activeControl_ && ContainsControl(Screen->activeControl_)) Screen->SetActiveControl(nullptr);
    }
    TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

// The canvas is bound to the paint DC only while Paint runs.
void TCustomForm::PaintWindow(HDC DC) {
    TCanvasPaintScope scope(canvas_, DC);
    Paint();
}

void TCustomForm::WMPaint(TMessage& Message) {
    // The flag is raised only while the base paint handler runs and is cleared right after it.
    controlState_ |= csCustomPaint;
    TWinControl::WMPaint(Message);
    controlState_ &= ~csCustomPaint;
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Replaces the inherited style entirely: a form is a top-level window with no parent, and the
    // border bits are added below.
    Params.Style = WS_CLIPCHILDREN;
    Params.ExStyle = 0;
    Params.WndParent = nullptr;
    if (!Enabled()) Params.Style |= WS_DISABLED;
    // bsNone gives a bare popup; bsDialog gives a popup with a caption and a modal dialog frame.
    switch (borderStyle_) {
        case bsNone: Params.Style |= WS_POPUP; break;
        case bsSingle:
        case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable:
        case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog:
            Params.Style |= WS_POPUP | WS_CAPTION;
            Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
    }
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    // Borderless forms have no system menu. Minimise and maximise boxes are added only to single
    // and sizeable forms.
    if (borderStyle_ != bsNone && (borderIcons_ & BorderIconBit(biSystemMenu))) {
        Params.Style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
            if (borderIcons_ & BorderIconBit(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & BorderIconBit(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    // The client size a form was given is the area below its menu bar: the
    // window grows by the bar.
    if (menu_ && !IsIconic(Handle())) {
        TRect client;
        ::GetClientRect(Handle(), &client);
        // For example, a 240-pixel form whose client area is 220 pixels below its menu bar has a
        // bar of 20, and the window becomes 260 high.
        int bar = height_ - client.Bottom;
        if (bar > 0) SetBounds(left_, top_, width_, height_ + bar);
    }
    // Forms that are not sizeable get a frame fixed at their present size.
    if (TWndHandle* rec = HandleRecord(Handle())) {
        bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
        rec->FixedSize = !sizeable;
        if (!sizeable && rec->Frame) rec->Frame->setFixedSize(width_, height_);
    }
}

void TCustomForm::SetVisible(bool Value) {
    if (!created_) {
        // Made visible while being built: shown once OnCreate has run.
        pendingVisible_ = Value;
        return;
    }
    TWinControl::SetVisible(Value);
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

// Runs once per form, on its first show; later shows keep wherever the form was moved.
void TCustomForm::ApplyPosition() {
    if (positioned_) return;
    positioned_ = true;
    TRect area;
    TCustomForm* center = nullptr;
    switch (position_) {
        case poScreenCenter:
        // Without Screen, a 1024 by 768 area is assumed.
        case poDesktopCenter: area = Screen ? Screen->WorkAreaRect() : TRect(0, 0, 1024, 768); break;
        case poMainFormCenter: center = Application ? Application->MainForm() : nullptr; break;
        case poOwnerFormCenter: center = dynamic_cast<TCustomForm*>(Owner()); break;
        default: return;
    }
    // Forms centred on the main form or their owner use the screen's work area when there is no
    // such form or it is the form itself.
    if (center && center != this) area = center->BoundsRect();
    else if (center == this || (!center && (position_ == poMainFormCenter || position_ == poOwnerFormCenter)))
        area = Screen ? Screen->WorkAreaRect() : TRect(0, 0, 1024, 768);
    // A 320-pixel form on a 1024-pixel area starting at 0 gets x = (1024 - 320) / 2 = 352.
    int x = area.Left + (area.Width() - width_) / 2;
    int y = area.Top + (area.Height() - height_) / 2;
    SetBounds(x, y, width_, height_);
}

// A form opens whole on the work area of the screen it lies on most, the
// desktop's frame counted, so that its buttons are in reach wherever its owner
// stands; one larger than the area keeps its top left corner (the title) in view.
void TCustomForm::KeepOnWorkArea() {
    // Child, embedded and MDI child forms, and minimised or maximised ones, are left where they
    // are.
    if (Parent() || ParentWindow() || formStyle_ == fsMDIChild || windowState_ != wsNormal) return;
    const TRect margins = GetDesktopFrameMargins(Handle());
    const int outerWidth = width_ + margins.Left + margins.Right;
    const int outerHeight = height_ + margins.Top + margins.Bottom;
    const TRect area = GetMonitorInfoAt(MonitorIndexFromRect(Bounds(left_, top_, outerWidth, outerHeight))).WorkArea;
    // The right edge is pulled in first and the left edge wins. With an area from 0 to 1920, an
    // outer width of 336 and left_ = 1700, x becomes 1584; a form wider than the area gets x =
    // area.Left.
    const int x = std::max(area.Left, std::min(left_, area.Right - outerWidth));
    const int y = std::max(area.Top, std::min(top_, area.Bottom - outerHeight));
    if (x != left_ || y != top_) SetBounds(x, y, width_, height_);
}

// Order on show: position, OnShow, a re-check (OnShow may hide the form or destroy its window),
// work-area clamp, show with the stored state, then clamp again with the real frame.
void TCustomForm::CMShowingChanged(TMessage&) {
    if (Showing()) {
        ApplyPosition();
        // OnShow runs before the window can be seen, on every show.
        DoShow();
        // OnShow may have hidden the form or freed its window, and then nothing more is done.
        if (!Showing() || !HandleAllocated()) return;
        KeepOnWorkArea();
        ShowWindow(Handle(), static_cast<int>(ShowCommandOf(windowState_)));
        // Shown, the window may know its frame better than the guess before.
        if (HandleAllocated()) KeepOnWorkArea();
        UpdateWindowStateField();
    } else {
        // OnHide runs while the window is still visible. An active form is deactivated before the
        // window is hidden.
        DoHide();
        if (HandleAllocated()) {
            if (Screen && Screen->ActiveForm() == this) SetActive(false);
            ShowWindow(Handle(), SW_HIDE);
        }
    }
}

// Reads the state back from the window, so a minimise or maximise done by the user shows up in
// windowState_.
void TCustomForm::UpdateWindowStateField() {
    if (!HandleAllocated()) return;
    if (IsIconic(Handle())) windowState_ = wsMinimized;
    else if (IsZoomed(Handle())) windowState_ = wsMaximized;
    else windowState_ = wsNormal;
}

// A shown form reports the window's real state; a hidden one reports the stored value.
TWindowState TCustomForm::WindowState() {
    if (HandleAllocated() && Showing()) UpdateWindowStateField();
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    windowState_ = Value;
    // A hidden form keeps the value, and CMShowingChanged applies it at the next show.
    if (HandleAllocated() && Showing()) ShowWindow(Handle(), static_cast<int>(ShowCommandOf(Value)));
}

void TCustomForm::SetPosition(TPosition Value) {
    position_ = Value;
    if (InState(csDesigning)) return;
}

// The border bits are read only by CreateParams, so the window has to be built again.
void TCustomForm::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (borderIcons_ == Value) return;
    borderIcons_ = Value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (formStyle_ == Value) return;
    formStyle_ = Value;
    // Only the topmost order changes in place; the window is not rebuilt.
    if (HandleAllocated()) SetWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Runs a nested message loop until a ModalResult is set and the close is accepted, then returns
// that result. The form must be hidden, enabled, not already modal and not an MDI child.
int TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || modal_ || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A control holding the mouse capture is told to cancel its drag before the modal form takes
    // over.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    modal_ = true;
    HWND activeWindow = GetActiveWindow();
    TCursor savedCursor = Screen ? Screen->Cursor() : crDefault;
    if (Screen) Screen->SetCursor(crDefault);
    HandleNeeded();
    if (TWndHandle* rec = HandleRecord(Handle()))
        if (rec->Frame) rec->Frame->setWindowModality(Qt::ApplicationModal);
    int result = mrNone;
    // The guards are released in reverse order: hide first, then modality and cursor are restored,
    // and modal_ is cleared last.
    TScopeGuard notModal([this] { modal_ = false; });
    {
        TScopeGuard restore([&] {
            if (TWndHandle* rec = HandleRecord(Handle()))
                if (rec->Frame) rec->Frame->setWindowModality(Qt::NonModal);
            if (Screen) Screen->SetCursor(savedCursor);
        });
        Show();
        // Declared after Show so that the form is hidden on every way out, exceptions included.
        TScopeGuard hide([this] { Hide(); });
        SendMessage(Handle(), CM_ACTIVATE, 0, 0);
        modalResult_ = mrNone;
        while (true) {
            // Termination ends the loop with mrCancel without asking CloseQuery.
            if (Application->Terminated()) modalResult_ = mrCancel;
            else if (modalResult_ != mrNone) {
                // Closing may be refused; then the loop goes on.
                TCloseAction action = caNone;
                // OnCloseQuery can veto. Otherwise OnClose gets caHide and can change it: caNone
                // keeps the loop going, and caFree also queues the form's release.
                if (CloseQuery()) {
                    action = caHide;
                    DoClose(action);
                }
                if (action == caNone) modalResult_ = mrNone;
                else if (action == caFree) Release();
            }
            if (modalResult_ != mrNone) break;
            // Handles one message, or waits for one, and then checks again.
            Application->HandleMessage();
        }
        result = modalResult_;
        if (HandleAllocated()) SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
        // If the modal loop moved activation elsewhere, the window that was active before is not
        // restored.
        if (GetActiveWindow() != Handle()) activeWindow = nullptr;
    }
    // Done after the form is hidden and its modality cleared, so the old window can take
    // activation back.
    if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
    return result;
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // Inside ShowModal only the result is set; the modal loop asks CloseQuery and OnClose itself.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // MDI children default to minimising, other forms to hiding.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the program whatever action OnClose chose, unless that action was
    // caNone.
    if (Application && Application->MainForm() == this) Application->Terminate();
    else if (action == caHide) Hide();
    else if (action == caMinimize) SetWindowState(wsMinimized);
    else Release();
}

// Posted, not done at once, so the form is freed only after the handler that asked for it has
// returned. A form without a window is not released.
void TCustomForm::Release() {
    if (HandleAllocated()) PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) { FreeObject(this); }

void TCustomForm::SetFocus() {
    // An active form already has focus, so nothing is done.
    if (!active_) {
        if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
        SetWindowFocus();
    }
}

void TCustomForm::SetWindowFocus() {
    // Focus goes to the active control's window, or to the form's own window when there is no
    // active control.
    HWND focus = activeControl_ ? activeControl_->Handle() : Handle();
    if (focus && GetFocus() != focus) ::SetFocus(focus);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (activeControl_ == Control) return;
    // The control must be another control on this form and able to take focus. While the form is
    // loading only the form check applies.
    if (Control && !(Control != this && GetParentForm(Control) == this && (InState(csLoading) || Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = Control;
    // Focus moves only on an active form and outside loading; otherwise the choice waits for
    // SetActive.
    if (!InState(csLoading) && active_) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    bool wasActive = active_;
    SetActiveControl(Control);
    // A form that was inactive is focused after the choice, and SetWindowFocus then puts focus on
    // the chosen control.
    if (!wasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // When a control is removed, a focused control inside it passes focus to the removed control's
    // parent.
    if (Removing && focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = Control->Parent();
    if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    // The screen's active control is cleared only for removal; the form's own active control is
    // cleared in both cases.
    if (Screen && Screen->activeControl_ && Control->ContainsControl(Screen->activeControl_) && Removing)
        Screen->activeControl_ = nullptr;
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // Counted first, so any outer walk in progress notices this nested change and stops.
    ++FocusCount;
    if (Control != this) activeControl_ = Control;
    else activeControl_ = nullptr;
    if (Screen) {
        Screen->SetActiveControl(Control);
        Screen->SetActiveForm(this);
    }
    // The screen has been updated already. A control whose focus change is in progress is not
    // entered a second time, and the call reports failure.
    if (Control->controlState_ & csFocusing) return false;
    Control->controlState_ |= csFocusing;
    TScopeGuard clear([Control] { Control->controlState_ &= ~csFocusing; });
    // Switching forms deactivates the previously focused form before activating this one. Each
    // message can abandon the walk.
    if (Screen && Screen->focusedForm_ != this) {
        if (TCustomForm* old = Screen->focusedForm_) {
            Screen->focusedForm_ = nullptr;
            if (old->HandleAllocated() && !SendFocusMessage(old->Handle(), CM_DEACTIVATE)) return false;
        }
        Screen->focusedForm_ = this;
        if (!SendFocusMessage(Handle(), CM_ACTIVATE)) return false;
    }
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ != Control) {
        // CM_EXIT goes to each control from the focused one up to the first that contains the
        // target. focusedControl_ moves up before each message, so a nested change starts from the
        // right place.
        while (focusedControl_ && !focusedControl_->ContainsControl(Control)) {
            HWND h = focusedControl_->Handle();
            focusedControl_ = focusedControl_->Parent();
            if (!SendFocusMessage(h, CM_EXIT)) return false;
        }
        // Then CM_ENTER goes down one level at a time: with Edit1 in Panel1 focused and Edit2 in
        // Panel2 chosen, Edit1 and Panel1 get CM_EXIT, then Panel2 and Edit2 get CM_ENTER.
        while (focusedControl_ != Control) {
            TWinControl* temp = Control;
            while (temp->Parent() != focusedControl_) temp = temp->Parent();
            focusedControl_ = temp;
            if (!SendFocusMessage(temp->Handle(), CM_ENTER)) return false;
        }
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    }
    return true;
}

void TCustomForm::AddShortCutHandler(Delegate<bool(TMessage&)> Handler) { shortCutHandlers_.push_back(Handler); }

void TCustomForm::RemoveShortCutHandler(Delegate<bool(TMessage&)> Handler) {
    // Every handler equal to Handler is removed, not only the first one.
    shortCutHandlers_.erase(std::remove(shortCutHandlers_.begin(), shortCutHandlers_.end(), Handler),
                            shortCutHandlers_.end());
}

// OnShortCut goes first. The registered handlers then run in order until one returns true.
bool TCustomForm::IsShortCut(TMessage& Message) {
    bool handled = false;
    if (OnShortCut) OnShortCut(Message, handled);
    if (handled) return true;
    // Iterates over a copy, so a handler may add or remove handlers while the loop runs.
    auto handlers = shortCutHandlers_;
    for (auto& h : handlers)
        if (h(Message)) return true;
    return false;
}

void TCustomForm::MouseWheelHandler(TMessage& Message) {
    // The wheel goes to the focused control when there is one other than the form itself.
    if (focusedControl_ && focusedControl_ != this)
        Message.Result = focusedControl_->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    else
        TControl::MouseWheelHandler(Message);
}

void TCustomForm::SetActive(bool Value) {
    active_ = Value;
    if (!Value) return;
    // A form activated with no active control picks one with FindNextControl, except at design
    // time.
    if (!activeControl_ && !InState(csDesigning)) activeControl_ = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    // Drops pointers to components being freed; the menu asked for this notice in SetMenu.
    if (Operation == opRemove) {
        if (AComponent == activeControl_) activeControl_ = nullptr;
        if (AComponent == focusedControl_) focusedControl_ = nullptr;
        if (AComponent == menu_) menu_ = nullptr;
    }
}

void TCustomForm::WndProc(TMessage& Message) {
    // The screen learns of the activation before the form's own handler calls SetActive.
    if (Message.Msg == WM_ACTIVATE && Screen && LOWORD(Message.WParam) != WA_INACTIVE) Screen->SetActiveForm(this);
    TWinControl::WndProc(Message);
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_ACTIVATE: WMActivate(Message); break;
        case WM_CLOSE: WMClose(Message); break;
        case WM_GETMINMAXINFO: WMGetMinMaxInfo(Message); break;
        case WM_SYSCOMMAND: WMSysCommand(Message); break;
        case CM_ACTIVATE: CMActivate(Message); break;
        case CM_DEACTIVATE: CMDeactivate(Message); break;
        case CM_RELEASE: CMRelease(Message); break;
        case WM_NCCALCSIZE: WMNCCalcSize(Message); break;
        default: TWinControl::Dispatch(Message); break;
    }
}

void TCustomForm::WMNCCalcSize(TMessage& Message) {
    // The default handler computes the client area first, and then the menu hook takes the bar's
    // height off its top.
    DefaultHandler(Message);
    auto* rects = reinterpret_cast<TRect*>(Message.LParam);
    if (!rects || !MenuHooks().PlaceBar) return;
    int height = MenuHooks().PlaceBar(this, rects[0]);
    // Clamped so the top never passes the bottom: a top of 30, a bottom of 40 and a bar of 20 give
    // a top of 40.
    rects[0].Top = std::min(rects[0].Top + height, rects[0].Bottom);
}

void TCustomForm::SetMenu(TComponent* Value) {
    if (menu_ == Value) return;
    menu_ = Value;
    // Asks for a notice when the menu is freed, so that Notification clears menu_.
    if (Value) Value->FreeNotification(this);
    // The bar shows the new menu and the client area follows.
    if (HandleAllocated()) UpdateWindowFrame(Handle());
}

void TCustomForm::WMActivate(TMessage& Message) { SetActive(LOWORD(Message.WParam) != WA_INACTIVE); }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
    auto* mmi = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    // Only positive constraints are applied; 0 means no limit, and the default handler runs after
    // them.
    if (!mmi) return;
    // The constraints are on the whole window, which here is the client size.
    TSizeConstraints* c = Constraints();
    if (c->MinWidth() > 0) mmi->ptMinTrackSize.X = c->MinWidth();
    if (c->MinHeight() > 0) mmi->ptMinTrackSize.Y = c->MinHeight();
    if (c->MaxWidth() > 0) mmi->ptMaxTrackSize.X = c->MaxWidth();
    if (c->MaxHeight() > 0) mmi->ptMaxTrackSize.Y = c->MaxHeight();
    DefaultHandler(Message);
}

void TCustomForm::WMSysCommand(TMessage& Message) {
    // The low four bits of a system command are masked off before comparing. The keyboard menu
    // command goes to the bar hook and is never passed on, even when no hook is set.
    if ((Message.WParam & 0xFFF0) == SC_KEYMENU) {
        if (MenuHooks().EnterBar) MenuHooks().EnterBar(this);
        return;
    }
    DefaultHandler(Message);
    // Minimise, maximise and restore change the window state, so the stored field is refreshed.
    UpdateWindowStateField();
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::CMDialogKey(TMessage& Message) {
    // Only without Alt, since GetKeyState is negative while the key is down.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.WParam) {
            case VK_TAB:
                if (GetKeyState(VK_CONTROL) >= 0) {
                    // Tab, without Ctrl, moves through the whole form; Shift+Tab moves backwards.
                    SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                    Message.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                // Arrow keys move among the active control's siblings. Right and Down go forwards.
                if (activeControl_ && activeControl_->Parent()) {
                    activeControl_->Parent()->SelectNext(activeControl_,
                                                         Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                    // An arrow onto a radio button chooses it, as in the desktop's dialogs.
                    TWinControl* now = activeControl_;
                    if (now && now->HandleAllocated() && (now->Perform(WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                        now->Perform(BM_GETCHECK, 0, 0) != BST_CHECKED)
                        now->Perform(BM_CLICK, 0, 0);
                    Message.Result = 1;
                }
                // An arrow key is consumed even when there is no active control with a parent, so
                // the base handler never sees it.
                return;
            default: break;
        }
    }
    TWinControl::CMDialogKey(Message);
}

// ---------------------------------------------------------------- THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    // Starts hidden, in the hint colours and font, with its parent window set to the application's
    // window.
    TControl::SetVisible(false);
    SetColor(clInfoBk);
    if (Screen) Font()->Assign(Screen->HintFont());
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    if (Application) SetParentWindow(Application->Handle());
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    // A topmost border popup that is never activated and has the tool-window style.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.ClassStyle |= CS_SAVEBITS;
}

// DT_CALCRECT wraps the text at MaxWidth and sets the rectangle to the text's size, and then
// margins are added: 6 pixels wider and 2 pixels taller.
TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void*) {
    TRect r(0, 0, MaxWidth, 0);
    Canvas()->Font()->Assign(Font());
    DrawText(Canvas()->Handle(), AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
    SetCaption(AHint);
    // The rectangle gets 4 more pixels at the bottom before it is placed.
    Rect.Bottom += 4;
    TRect work = Screen ? Screen->WorkAreaRect() : TRect(0, 0, 1024, 768);
    // The hint is moved into the work area, right edge first and then left edge, bottom first and
    // then top. A hint larger than the area therefore keeps its left and top edges in view.
    if (Rect.Right > work.Right) OffsetRect(&Rect, work.Right - Rect.Right, 0);
    if (Rect.Left < work.Left) OffsetRect(&Rect, work.Left - Rect.Left, 0);
    if (Rect.Bottom > work.Bottom) OffsetRect(&Rect, 0, work.Bottom - Rect.Bottom);
    if (Rect.Top < work.Top) OffsetRect(&Rect, 0, work.Top - Rect.Top);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    // Shown above all windows without taking activation, and repainted with the new caption.
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(TRect Rect, const AnsiString& AHint, void*) { ActivateHint(Rect, AHint); }

bool THintWindow::IsHintMsg(TMsg& Msg) {
    UINT m = Msg.message;
    // Keys, form activation, commands, and mouse buttons and wheel (the range above WM_MOUSEMOVE)
    // end a hint. A plain mouse move over a window does not.
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == CM_ACTIVATE || m == CM_DEACTIVATE || m == WM_COMMAND ||
           (m > WM_MOUSEMOVE && m <= WM_MOUSELAST) || m == WM_NCMOUSEMOVE;
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
    TRect r = ClientRect();
    r.Left += 2;
    r.Top += 2;
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(Screen ? Screen->HintFont()->Color() : clInfoText);
    AnsiString text = Caption();
    DrawText(Canvas()->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// Reports itself as transparent to hit tests, so mouse actions reach the window beneath.
void THintWindow::WMNCHitTest(TMessage& Message) { Message.Result = HTTRANSPARENT; }

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    // A hidden helper window that gets the hint timer and the minimise and restore system
    // commands.
    handle_ = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    // The application window is minimised when the main form is.
    if (TWndHandle* rec = HandleRecord(handle_)) {
        // The helper window reports the main form's window for its state while that form has one.
        rec->StateSource = [this]() -> HWND {
            return mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr;
        };
    }
    HintWindowClass = &MakeDefaultHintWindow;
    // Registers ProcessMsg as the message processor and a handler that reports dispatch exceptions
    // through HandleException.
    SetMessageProcessor(TMessageProcessor(this, &TApplication::ProcessMsg));
    SetDispatchExceptionHandler([] {
        if (Application) Application->HandleException(nullptr);
    });
}

TApplication::~TApplication() {
    StopHintTimer();
    // Forms go first, while the application still answers them.
    DestroyComponents();
    // The global hooks are removed only by the application they belong to.
    if (Application == this) {
        SetMessageProcessor(TMessageProcessor());
        SetDispatchExceptionHandler(nullptr);
    }
    if (handle_) DeallocateHWnd(handle_);
}

AnsiString TApplication::ExeName() const {
    return FromQPath(QCoreApplication::applicationFilePath());
}

HWND TApplication::Handle() { return handle_; }

void TApplication::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_TIMER:
            // Timer ids other than the hint timer are ignored.
            if (Message.WParam == kHintTimer) HintTimerExpired();
            break;
        case WM_SYSCOMMAND:
            switch (Message.WParam & 0xFFF0) {
                case SC_MINIMIZE: Minimize(); break;
                case SC_RESTORE: Restore(); break;
                default: break;
            }
            break;
        default: Message.Result = DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam); break;
    }
}

void TApplication::Run() {
    if (mainForm_ && showMainForm_) {
        // The main form is shown in its stored window state, and only when ShowMainForm is set.
        TWindowState state = mainForm_->windowState_;
        mainForm_->SetWindowStateField(state);
        mainForm_->SetVisible(true);
    }
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            // An exception leaving a handler is reported, and the loop goes on.
            HandleException(this);
        }
    }
    // Ready to run again (the program ends here; tests run more than once).
    terminated_ = false;
}

void TApplication::ProcessMessages() {
    // Bounded: a handler that keeps posting to itself must not hang the caller.
    for (int i = 0; i < 100000; ++i) {
        // Stops as soon as nothing is waiting or the program is terminating.
        if (!PumpMessages(false)) break;
        if (terminated_) break;
    }
}

void TApplication::HandleMessage() {
    // Counts nesting, since ShowModal runs HandleMessage inside Run.
    ++handleMessageDepth_;
    TScopeGuard depth([this] { --handleMessageDepth_; });
    // Idle work runs only when no message was waiting, and PumpMessages(true) follows it unless
    // the program is ending.
    if (!PumpMessages(false)) {
        Idle();
        if (!terminated_) PumpMessages(true);
    }
}

bool TApplication::ProcessMessage(TMsg& Msg) {
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    // Records the message's time and point before processing it.
    SetCurrentMessageInfo(Msg.time, TPoint(Msg.ptX, Msg.ptY));
    ProcessMsg(Msg);
    return true;
}

bool TApplication::ProcessMsg(TMsg& Msg) {
    // WM_QUIT ends the loop without being dispatched.
    if (Msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    bool handled = false;
    // OnMessage can consume a message. Hint checks never consume one, and key routing consumes
    // keys that a control handled.
    if (OnMessage) OnMessage(Msg, handled);
    if (handled) return false;
    if (IsHintMsg(Msg)) return false;
    if (IsKeyMsg(Msg)) return false;
    if (IsDlgMsg(Msg)) return false;
    // The mouse over a control (enter and leave notices).
    if (Msg.message == WM_MOUSEMOVE) {
        if (TWinControl* c = FindControl(Msg.hwnd)) {
            TPoint p(GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam));
            // Under mouse capture the move is credited to the capturing window itself. Otherwise
            // it goes to the innermost control at the point, so controls without a window get
            // enter and leave notices too.
            TControl* inner = GetCapture() ? nullptr : c->ControlAtPos(p, false);
            MouseOver(inner ? inner : c);
        }
    }
    DispatchMessage(Msg);
    return true;
}

bool TApplication::IsHintMsg(TMsg& Msg) {
    // Cancels the hint and lets the message go on.
    if (hintWindow_ && hintWindow_->IsHintMsg(Msg)) CancelHint();
    return false;
}

bool TApplication::IsKeyMsg(TMsg& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    HWND wnd = GetCapture();
    // When a window that is not a control holds the capture, it gets the key directly and the
    // message is not dispatched.
    if (wnd && !FindControl(wnd)) {
        // A helper window holds the capture (a drag): it sees the keys.
        SendMessage(wnd, Msg.message, Msg.wParam, Msg.lParam);
        return true;
    }
    if (!wnd) {
        wnd = Msg.hwnd;
        while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
        if (!wnd) wnd = Msg.hwnd;
    }
    if (!FindControl(wnd)) return false;
    // Sent as CN_BASE plus the message, e.g. CN_BASE + WM_KEYDOWN. A nonzero result means the
    // control handled it, and the key is not dispatched.
    return SendMessage(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsDlgMsg(TMsg&) { return false; }

void TApplication::Idle() {
    // Then the IdleHandlers run in order, followed by OnIdle.
    FreeDeviceContexts();
    bool done = true;
    for (auto& h : IdleHandlers) h();
    if (OnIdle) OnIdle(this, done);
}

// Only posts WM_QUIT; the loop stops when ProcessMsg reaches it.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr current = std::current_exception();
    // Only useful inside a catch block; with no current exception nothing is done.
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (EAbort&) {
        return;
    } catch (Exception& e) {
        if (OnException) OnException(Sender, &e);
        else ShowException(&e);
    } catch (std::exception& e) {
        Exception wrapped(e.what());
        if (OnException) OnException(Sender, &wrapped);
        else ShowException(&wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        if (OnException) OnException(Sender, &wrapped);
        else ShowException(&wrapped);
    }
}

void TApplication::ShowException(Exception* E) {
    AnsiString msg = E->Message();
    // A full stop is added only when the last byte is above '.': "File not found" gains one,
    // "Done!" does not.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
    // The box is owned by the main form's window when it has one, and by the helper window
    // otherwise.
    return ::MessageBox(mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : handle_, Text.c_str(),
                        Caption.c_str(), Flags);
}

void TApplication::Minimize() {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->Handle(), SW_RESTORE);
    if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
    if (mainForm_ && mainForm_->HandleAllocated()) SetActiveWindow(mainForm_->Handle());
}

void TApplication::SetHint(const AnsiString& Value) {
    // OnHint fires only when the text really changes.
    if (hint_ == Value) return;
    hint_ = Value;
    if (OnHint) OnHint(this);
}

void TApplication::SetShowHint(bool Value) {
    if (showHint_ == Value) return;
    showHint_ = Value;
    // Turning hints off also frees the hint window; ActivateHint makes a new one later.
    if (!Value) {
        CancelHint();
        if (hintWindow_) {
            FreeObject(hintWindow_);
            hintWindow_ = nullptr;
        }
    }
}

void TApplication::StartHintTimer(int Value, int Kind) {
    StopHintTimer();
    hintTimerKind_ = Kind;
    // Kind 1 shows the hint when the timer fires and kind 2 hides it. The delay is at least 1 ms,
    // and a new start replaces a timer that is running.
    SetTimer(handle_, kHintTimer, static_cast<UINT>(std::max(Value, 1)));
}

void TApplication::StopHintTimer() {
    // Kind 0 means that no timer is running.
    if (hintTimerKind_) {
        KillTimer(handle_, kHintTimer);
        hintTimerKind_ = 0;
    }
}

void TApplication::HintTimerExpired() {
    // Read before StopHintTimer resets it to 0.
    int kind = hintTimerKind_;
    StopHintTimer();
    if (kind == 1) {
        TPoint p;
        GetCursorPos(&p);
        ActivateHint(p);
    }
    else if (kind == 2) HideHint();
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (!showHint_) return;
    TPoint screen = MessageScreenPos();
    (void)Message;
    // A disabled control without a window (a navigator's greyed button) gets
    // no mouse messages but still has its hint.
    TControl* under = Control;
    if (auto* window = dynamic_cast<TWinControl*>(Control))
        if (TControl* inner = window->ControlAtPos(window->ScreenToClient(screen), true)) under = inner;
    // The control under the cursor decides, even when it is a control without a window inside
    // Control.
    TControl* hintControl = HintControlOf(under);
    if (!hintControl) {
        CancelHint();
        return;
    }
    TPoint local = hintControl->ScreenToClient(screen);
    // Nothing happens while the cursor stays inside the same control's rectangle.
    if (hintControl != hintControl_ || !PtInRect(hintCursorRect_, local)) {
        bool wasActive = hintActive_;
        // The first hint waits hintPause_, and moving on while a hint is showing waits
        // hintShortPause_. The control may change either through CM_HINTSHOWPAUSE.
        int pause = wasActive ? hintShortPause_ : hintPause_;
        hintControl->Perform(CM_HINTSHOWPAUSE, wasActive ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
        HideHint();
        hintControl_ = hintControl;
        hintCursorRect_ = hintControl->ClientRect();
        // Kept across HideHint, so moving from one hinted control to the next stays on the short
        // pause.
        hintActive_ = wasActive;
        // While a hint is showing, a pause of 0 or less shows the next hint at once.
        if (!wasActive || pause > 0) StartHintTimer(pause, 1);
        else ActivateHint(screen);
    }
}

void TApplication::ActivateHint(TPoint CursorPos) {
    if (!hintControl_) return;
    THintInfo info;
    info.HintControl = hintControl_;
    info.HintWindowClass = HintWindowClass;
    // Placed 20 pixels below the cursor, at most as wide as the screen.
    info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);
    info.HintMaxWidth = Screen ? Screen->Width() : 1024;
    info.HintColor = hintColor_;
    info.CursorRect = hintControl_->ClientRect();
    info.CursorPos = hintControl_->ScreenToClient(CursorPos);
    info.HintStr = GetShortHint(HintOf(hintControl_));
    info.HideTimeout = hintHidePause_;
    // The control vetoes with a nonzero CM_HINTSHOW result; OnShowHint may still change the text,
    // the placement or the permission.
    bool canShow = hintControl_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
    hintActive_ = canShow && hintControl_;
    if (hintActive_ && !info.HintStr.empty()) {
        THintWindowClass make = info.HintWindowClass ? info.HintWindowClass : HintWindowClass;
        if (!hintWindow_ || make != HintWindowClass || info.HintWindowClass != HintWindowClass) {
            if (hintWindow_) FreeObject(hintWindow_);
            // The window is owned by the application, so destroying the application frees it.
            hintWindow_ = make(this);
        }
        hintWindow_->SetColor(info.HintColor);
        TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
        OffsetRect(&r, info.HintPos.X, info.HintPos.Y);
        hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
        hintCursorRect_ = info.CursorRect;
        // Shown hints hide after HideTimeout through a kind-2 timer.
        StartHintTimer(info.HideTimeout, 2);
        return;
    }
    // A veto or an empty text hides any hint that is showing.
    HideHint();
}

void TApplication::HideHint() {
    // Hides the window and keeps it, and keeps the hint control, so the short pause still applies.
    if (hintWindow_ && hintWindow_->HandleAllocated() && IsWindowVisible(hintWindow_->Handle()))
        ShowWindow(hintWindow_->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
    // Forgets the control, so the next hint waits the full pause again.
    if (!hintControl_) return;
    HideHint();
    hintControl_ = nullptr;
    hintActive_ = false;
    StopHintTimer();
}

// Drops every pointer the application keeps to a control being destroyed.
void TApplication::ControlDestroyed(TControl* Control) {
    if (mainForm_ == Control) mainForm_ = nullptr;
    if (hintControl_ == Control) CancelHint();
    if (mouseControl_ == Control) mouseControl_ = nullptr;
    if (hintWindow_ == Control) hintWindow_ = nullptr;
}

void TApplication::MouseOver(TControl* Control) {
    if (mouseControl_ == Control) return;
    TControl* old = mouseControl_;
    mouseControl_ = Control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    // Enter is sent only if the leave handler did not already move mouseControl_ to something
    // else.
    if (Control && mouseControl_ == Control) Control->Perform(CM_MOUSEENTER, 0, 0);
    // With no control under the mouse, the hint is cancelled.
    if (!Control) CancelHint();
}

// ---------------------------------------------------------------- TMonitor, TScreen

TRect TMonitor::BoundsRect() const { return GetMonitorInfoAt(index_).Monitor; }
// Read from the platform on each call, so it follows changes to the display setup.
TRect TMonitor::WorkareaRect() const { return GetMonitorInfoAt(index_).WorkArea; }
bool TMonitor::Primary() const { return GetMonitorInfoAt(index_).Primary; }

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    // The three fonts are owned by the screen and freed in its destructor.
    hintFont_ = new TFont();
    hintFont_->SetColor(clInfoText);
    menuFont_ = new TFont();
    iconFont_ = new TFont();
}

TScreen::~TScreen() {
    // Removes the override cursor this screen pushed, and only when a GUI application exists.
    if (cursorCount_ > 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    for (TMonitor* m : monitors_) delete m;
    delete hintFont_;
    delete menuFont_;
    delete iconFont_;
}

HCURSOR TScreen::Cursors(TCursor Index) {
    // A cursor registered with SetCursors takes priority; other values map to stock cursors, and
    // unknown ones to the arrow.
    auto it = cursors_.find(Index);
    if (it != cursors_.end()) return it->second;
    switch (Index) {
        case crNone: return nullptr;
        case crCross: return LoadStandardCursor(IDC_CROSS);
        case crIBeam: return LoadStandardCursor(IDC_IBEAM);
        case crSizeNESW: return LoadStandardCursor(IDC_SIZENESW);
        case crSizeNS: return LoadStandardCursor(IDC_SIZENS);
        case crSizeNWSE: return LoadStandardCursor(IDC_SIZENWSE);
        case crSizeWE: return LoadStandardCursor(IDC_SIZEWE);
        case crUpArrow: return LoadStandardCursor(IDC_UPARROW);
        case crHourGlass:
        case crSQLWait: return LoadStandardCursor(IDC_WAIT);
        case crDrag: return LoadStandardCursor(IDC_DRAG_);
        case crNoDrop: return LoadStandardCursor(IDC_NODROP_);
        case crHSplit: return LoadStandardCursor(IDC_HSPLIT_);
        case crVSplit: return LoadStandardCursor(IDC_VSPLIT_);
        case crMultiDrag: return LoadStandardCursor(IDC_MULTIDRAG_);
        case crNo: return LoadStandardCursor(IDC_NO);
        case crAppStart: return LoadStandardCursor(IDC_APPSTARTING);
        case crHelp: return LoadStandardCursor(IDC_HELP);
        case crHandPoint: return LoadStandardCursor(IDC_HAND);
        case crSizeAll: return LoadStandardCursor(IDC_SIZEALL);
        default: return LoadStandardCursor(IDC_ARROW);
    }
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    // A null handle removes the custom cursor, so the stock one applies again.
    if (Handle) cursors_[Index] = Handle;
    else cursors_.erase(Index);
}

void TScreen::SetCursor(TCursor Value) {
    if (cursor_ == Value) return;
    cursor_ = Value;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // At most one override is kept pushed (cursorCount_ is 0 or 1), so it is replaced, not
    // stacked.
    if (cursorCount_ > 0) {
        QGuiApplication::restoreOverrideCursor();
        cursorCount_ = 0;
    }
    // crDefault just removes the override; crNone, whose handle is null, shows a blank cursor.
    if (Value != crDefault) {
        HCURSOR c = Cursors(Value);
        QGuiApplication::setOverrideCursor(c ? ToQCursor(c) : QCursor(Qt::BlankCursor));
        cursorCount_ = 1;
    }
}

int TScreen::Width() { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() {
    TRect r;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

int TScreen::MonitorCount() { return GetMonitorCount(); }

TMonitor* TScreen::Monitors(int Index) {
    int count = GetMonitorCount();
    while (static_cast<int>(monitors_.size()) < count) monitors_.push_back(new TMonitor(static_cast<int>(monitors_.size())));
    // Throws for an index outside the current count, even if an object exists for it from an
    // earlier count.
    if (Index < 0 || Index >= count) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return monitors_[static_cast<size_t>(Index)];
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect) { return Monitors(MonitorIndexFromRect(Rect)); }
TMonitor* TScreen::MonitorFromPoint(TPoint Point) { return Monitors(MonitorIndexFromPoint(Point)); }

TMonitor* TScreen::MonitorFromWindow(HWND Wnd) {
    TRect r;
    // A window without a rectangle maps to the first monitor.
    if (!GetWindowRect(Wnd, &r)) return Monitors(0);
    return MonitorFromRect(r);
}

void TScreen::AddForm(TCustomForm* Form) { forms_.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
    // Clears the active and focused form and the active control when they belong to the removed
    // form.
    if (activeCustomForm_ == Form) activeCustomForm_ = nullptr;
    if (focusedForm_ == Form) focusedForm_ = nullptr;
    if (activeControl_ && GetParentForm(activeControl_) == Form) activeControl_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* Form) {
    if (activeCustomForm_ == Form) return;
    activeCustomForm_ = Form;
    if (Form) {
        // Most recently active first.
        forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
        forms_.insert(forms_.begin(), Form);
    }
    if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (activeControl_ == Control) return;
    activeControl_ = Control;
    if (OnActiveControlChange) OnActiveControlChange(this);
}

// ---------------------------------------------------------------- start and end

void InitializeForms() {
    // Each object is made only if missing, so the call can be repeated.
    if (!Mouse) Mouse = new TMouse();
    if (!Screen) {
        Screen = new TScreen(nullptr);
        // A definition may name a component of another form: "frmMain.Storage1".
        RegisterFindGlobalComponent([](const AnsiString& Name) -> TComponent* {
            if (!Screen) return nullptr;
            // Returns the listed form whose Name matches ignoring case, or null.
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (SameText(Screen->Forms(i)->Name(), Name)) return Screen->Forms(i);
            return nullptr;
        });
    }
    if (!Application) Application = new TApplication(nullptr);
}

void DoneApplication() {
    if (Application) {
        TApplication* app = Application;
        FreeObject(app);
        // Only the application is freed; Screen and Mouse stay.
        Application = nullptr;
    }
}

// ---------------------------------------------------------------- published properties

TESK_PUBLISHED(TCustomForm) {}

TESK_PUBLISHED(TForm) {
    Property("Left", &T::Left, &T::SetLeft);
    Property("Top", &T::Top, &T::SetTop);
    Property("Width", &T::Width, &T::SetWidth);
    Property("Height", &T::Height, &T::SetHeight);
    Property("ActiveControl", &T::ActiveControl, &T::SetActiveControl);
    Property("BorderIcons", &T::BorderIcons, &T::SetBorderIcons)
        .Default(BorderIconBit(biSystemMenu) | BorderIconBit(biMinimize) | BorderIconBit(biMaximize));
    Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(bsSizeable);
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("ClientHeight", &T::ClientHeight, &T::SetClientHeight);
    Property("ClientWidth", &T::ClientWidth, &T::SetClientWidth);
    // The Color and Visible defaults match what the constructor sets.
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor).Default(clBtnFace);
    Property("Constraints", &T::Constraints, &T::SetConstraints);
    Property("Ctl3D", &T::Ctl3D, &T::SetCtl3D).Default(true);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("Font", &T::Font, &T::SetFont);
    Property("FormStyle", &T::FormStyle, &T::SetFormStyle).Default(fsNormal);
    Property("KeyPreview", &T::KeyPreview, &T::SetKeyPreview).Default(false);
    Property("Menu", &T::Menu, &T::SetMenu);
    Property("OldCreateOrder", &T::OldCreateOrder, &T::OldCreateOrder);
    Property("PixelsPerInch", &T::PixelsPerInch, &T::SetPixelsPerInch);
    Property("Position", &T::Position, &T::SetPosition).Default(poDesigned);
    Property("Scaled", &T::Scaled, &T::SetScaled).Default(true);
    Property("ShowHint", &T::ShowHint, &T::SetShowHint);
    Property("Visible", &T::Visible, &T::SetVisible).Default(false);
    Property("WindowState", &T::WindowState, &T::SetWindowState).Default(wsNormal);
    Property("OnActivate", &T::OnActivate, &T::OnActivate);
    Property("OnClose", &T::OnClose, &T::OnClose);
    Property("OnCloseQuery", &T::OnCloseQuery, &T::OnCloseQuery);
    Property("OnCreate", &T::OnCreate, &T::OnCreate);
    Property("OnDeactivate", &T::OnDeactivate, &T::OnDeactivate);
    Property("OnDestroy", &T::OnDestroy, &T::OnDestroy);
    Property("OnHide", &T::OnHide, &T::OnHide);
    Property("OnKeyDown", &T::OnKeyDown, &T::OnKeyDown);
    Property("OnKeyPress", &T::OnKeyPress, &T::OnKeyPress);
    Property("OnKeyUp", &T::OnKeyUp, &T::OnKeyUp);
    Property("OnPaint", &T::OnPaint, &T::OnPaint);
    Property("OnResize", &T::OnResize, &T::OnResize);
    Property("OnShow", &T::OnShow, &T::OnShow);
}

TESK_PUBLISHED(THintWindow) {}
TESK_PUBLISHED(TApplication) {}
TESK_PUBLISHED(TScreen) {}
