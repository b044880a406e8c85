/*
 * Implements the base control classes: controls that draw through their parent's window, custom
 * and graphic controls that own a canvas, size constraints, and one in-process drag at a time. A
 * message enters through Perform and goes through the WindowProc hook to WndProc. WndProc rewrites
 * and filters mouse messages, then Dispatch routes each message to its handler, and messages with
 * no handler fall to DefaultHandler. State shared across the process lives in function-local
 * statics: the capture control, the handle-to-control table, the canvases that hold window DCs,
 * the popup menu hooks and the drag record. A drag runs through a hidden capture window whose
 * messages drive DragTo and end in DragDone.
 */
#include "platform/gui/Controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/Controls_p.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"

// Global mouse object; BeginDrag reads its drag threshold when it is set and falls back to 5
// pixels when it is null.
TMouse* Mouse = nullptr;
namespace {

// Callbacks that let this code show and track popup menus without knowing the menu type; a hook
// left empty turns off the feature that needs it.
TPopupMenuHooks& Hooks() {
    static TPopupMenuHooks hooks;
    return hooks;
}

// Canvases that currently hold a window DC. CreateHandle adds a canvas and FreeHandle removes it,
// so FreeDeviceContexts can release every DC that is not in use.
std::vector<TControlCanvas*>& CanvasList() {
    static std::vector<TControlCanvas*> list;
    return list;
}

}  // namespace

// Windowless control that holds the mouse capture through its parent's window; it is null when a
// windowed control holds the capture or nothing does.
TControl*& CaptureControlRef() {
    static TControl* control = nullptr;
    return control;
}

// Handle -> control, for FindControl.
std::vector<std::pair<HWND, TWinControl*>>& HandleControls() {
    static std::vector<std::pair<HWND, TWinControl*>> list;
    return list;
}

// Iterates over a copy, because FreeHandle erases the canvas from the shared list while the loop
// runs.
void ReleaseCanvasesOf(HWND wnd) {
    auto list = CanvasList();
    for (TControlCanvas* c : list)
        if (c->WindowHandle() == wnd) c->FreeHandle();
}

TPoint MessagePoint(const TMessage& m) { return TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)); }

namespace {

// ---- in-process dragging ----

struct TDragInfo {
    // Control being dragged; non-null exactly while a drag is in progress.
    TControl* Source = nullptr;
    // Hidden window that holds the mouse capture during the drag and receives its mouse and key
    // messages.
    HWND CaptureWnd = nullptr;
    // False until the pointer moves past Threshold, unless the drag began immediately.
    bool Started = false;
    TPoint StartPos;
    // Pixels the pointer must move on either axis before the drag starts; with 5, a move of 6
    // pixels starts it and a move of 5 does not.
    int Threshold = 5;
    // Control currently under the pointer that has received dsDragEnter, and whether its last
    // DragOver accepted the drop.
    TControl* Target = nullptr;
    bool Accepted = false;
};

TDragInfo& Drag() {
    static TDragInfo info;
    return info;
}

void DragTo(TPoint screen);
void DragDone(bool drop);

class TDragReceiver {
public:
    // Receives the capture window's messages. A button release drops only when the drag has
    // started and the target accepts. Escape, cancel-mode, or the capture moving to another window
    // ends the drag without a drop.
    void WndProc(TMessage& m) {
        TDragInfo& d = Drag();
        switch (m.Msg) {
            case WM_MOUSEMOVE: {
                TPoint p = MessagePoint(m);
                if (!d.Started && (std::abs(p.X - d.StartPos.X) > d.Threshold || std::abs(p.Y - d.StartPos.Y) > d.Threshold))
                    d.Started = true;
                if (d.Started) DragTo(p);
                break;
            }
            case WM_LBUTTONUP:
            case WM_RBUTTONUP: DragDone(d.Started && d.Accepted); break;
            case WM_CANCELMODE:
            case WM_CAPTURECHANGED:
                if (d.Source && m.Msg == WM_CANCELMODE) DragDone(false);
                else if (d.Source && reinterpret_cast<HWND>(m.LParam) != d.CaptureWnd) DragDone(false);
                break;
            case WM_KEYDOWN:
                if (m.WParam == VK_ESCAPE) DragDone(false);
                break;
            default: m.Result = DefWindowProc(d.CaptureWnd, m.Msg, m.WParam, m.LParam); break;
        }
    }
};

TDragReceiver& DragReceiver() {
    static TDragReceiver receiver;
    return receiver;
}

// When the target changes, the old target gets dsDragLeave and the new one dsDragEnter, and
// Accepted is reset so a stale acceptance never carries over; when the target stays the same, it
// gets dsDragMove. The cursor then shows the source's drag cursor only while the target accepts.
void DragTo(TPoint screen) {
    TDragInfo& d = Drag();
    TControl* target = FindDragTarget(screen, false);
    if (target != d.Target) {
        if (d.Target) {
            bool accept = false;
            TPoint p = d.Target->ScreenToClient(screen);
            d.Target->DragOver(d.Source, p.X, p.Y, dsDragLeave, accept);
        }
        d.Target = target;
        d.Accepted = false;
        if (target) {
            TPoint p = target->ScreenToClient(screen);
            bool accept = false;
            target->DragOver(d.Source, p.X, p.Y, dsDragEnter, accept);
            d.Accepted = accept;
        }
    } else if (target) {
        TPoint p = target->ScreenToClient(screen);
        bool accept = false;
        target->DragOver(d.Source, p.X, p.Y, dsDragMove, accept);
        d.Accepted = accept;
    }
    if (Screen && d.Source) SetCursor(Screen->Cursors(d.Accepted ? d.Source->DragCursor() : crNoDrop));
}

void DragDone(bool drop) {
    // Takes a copy and clears the shared record before anything else. ReleaseCapture and the
    // callbacks below can send messages back into the receiver, and those re-entrant calls then
    // find no Source and return at once.
    TDragInfo d = Drag();
    if (!d.Source) return;
    Drag() = TDragInfo();
    if (d.CaptureWnd) {
        if (GetCapture() == d.CaptureWnd) ReleaseCapture();
        DeallocateHWnd(d.CaptureWnd);
    }
    TPoint pos;
    // Position of the last message: screen x in the low word and screen y in the high word.
    DWORD mp = GetMessagePos();
    pos = TPoint(GET_X_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))),
                 GET_Y_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))));
    TControl* target = d.Target;
    // The target always gets dsDragLeave first. Only an accepted drop then reaches DragDrop and
    // reports the target to DoEndDrag; every other ending reports a null target in the source's
    // client coordinates.
    if (target) {
        TPoint p = target->ScreenToClient(pos);
        bool accept = false;
        target->DragOver(d.Source, p.X, p.Y, dsDragLeave, accept);
        if (drop && d.Accepted) {
            target->DragDrop(d.Source, p.X, p.Y);
            d.Source->DoEndDrag(target, p.X, p.Y);
            return;
        }
    }
    TPoint sp = d.Source->ScreenToClient(pos);
    d.Source->DoEndDrag(nullptr, sp.X, sp.Y);
}

}  // namespace

// ---------------------------------------------------------------- free functions

TShiftState KeysToShiftState(WORD Keys) {
    // Builds shift state from the key flags of a mouse message. Those flags carry no Alt bit, so
    // Alt comes from the live key state.
    TShiftState s = 0;
    if (Keys & MK_SHIFT) s |= ssShift;
    if (Keys & MK_CONTROL) s |= ssCtrl;
    if (Keys & MK_LBUTTON) s |= ssLeft;
    if (Keys & MK_RBUTTON) s |= ssRight;
    if (Keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// Bit 29 of a key message's LParam is set when Alt is held, so Alt comes from the message while
// Shift and Ctrl are read live.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (KeyData & (1 << 29)) s |= ssAlt;
    return s;
}

// GetKeyState returns a negative value while a key or button is down.
TShiftState KeyboardStateToShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

// Returns the topmost ancestor when it is a form, and null for a null control or an ancestor chain
// that ends in a non-form.
TCustomForm* GetParentForm(TControl* Control) {
    if (!Control) return nullptr;
    while (Control->Parent()) Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control) {
    TCustomForm* form = GetParentForm(Control);
    if (!form) throw EInvalidOperation("Control '" + (Control ? Control->Name() : AnsiString()) + "' has no parent window");
    return form;
}

// Linear search of the handle table; a handle that has no entry gives null.
TWinControl* FindControl(HWND Handle) {
    if (!Handle) return nullptr;
    for (auto& [h, c] : HandleControls())
        if (h == Handle) return c;
    return nullptr;
}

// A stored windowless capture control is valid only while its owning window still holds the system
// capture. Once that window loses the capture, the entry is cleared and the lookup falls back to
// the control that owns the capture window.
TControl* GetCaptureControl() {
    TControl* c = CaptureControlRef();
    HWND cap = GetCapture();
    if (c) {
        // A graphic control keeps the capture through its parent's window.
        TWinControl* owner = dynamic_cast<TWinControl*>(c) ? static_cast<TWinControl*>(c) : c->Parent();
        if (owner && owner->HandleAllocated() && owner->Handle() == cap) return c;
        CaptureControlRef() = nullptr;
    }
    return FindControl(cap);
}

// Always releases the current capture first. A windowless control with no parent therefore leaves
// nothing captured, while any other windowless control captures through its parent's handle and is
// remembered so GetCaptureControl can return it.
void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    CaptureControlRef() = nullptr;
    if (!Control) return;
    TWinControl* win = dynamic_cast<TWinControl*>(Control);
    if (!win) {
        if (!Control->Parent()) return;
        CaptureControlRef() = Control;
        win = Control->Parent();
    }
    SetCapture(win->Handle());
}

// Finds the windowed control under the screen point, then the child control inside it at that
// point; the windowed control itself is returned when no child covers the point.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    HWND wnd = WindowFromPoint(Pos);
    TWinControl* control = FindControl(wnd);
    if (!control) return nullptr;
    TControl* inner = control->ControlAtPos(control->ScreenToClient(Pos), AllowDisabled);
    return inner ? inner : control;
}

// Releases the DCs of canvases that are not locked, again iterating over a copy because FreeHandle
// edits the list.
void FreeDeviceContexts() {
    auto list = CanvasList();
    for (TControlCanvas* c : list)
        if (c->LockCount() == 0) c->FreeHandle();
}

void SetPopupMenuHooks(const TPopupMenuHooks& H) { Hooks() = H; }
const TPopupMenuHooks& PopupMenuHooks() { return Hooks(); }

// ---------------------------------------------------------------- TMouse

TPoint TMouse::CursorPos() {
    TPoint p;
    GetCursorPos(&p);
    return p;
}

void TMouse::SetCursorPos(TPoint Value) { ::SetCursorPos(Value.X, Value.Y); }

void TMouse::SetCapture(HWND Value) {
    if (Value) ::SetCapture(Value);
    else ReleaseCapture();
}

// ---------------------------------------------------------------- TSizeConstraints

void TSizeConstraints::Assign(TPersistent* Source) {
    // Only another constraints object is copied field by field, with a single change notification;
    // any other source goes to the base class.
    if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
        minHeight_ = s->minHeight_;
        maxHeight_ = s->maxHeight_;
        minWidth_ = s->minWidth_;
        maxWidth_ = s->maxWidth_;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

// Negative values clamp to 0, and 0 means no limit. A maximum below the current minimum pulls the
// minimum down: with a minimum of 50, setting the maximum to 30 makes both 30.
void TSizeConstraints::SetMaxHeight(int Value) {
    if (Value == maxHeight_) return;
    maxHeight_ = std::max(0, Value);
    if (maxHeight_ > 0 && maxHeight_ < minHeight_) minHeight_ = maxHeight_;
    Change();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    if (Value == maxWidth_) return;
    maxWidth_ = std::max(0, Value);
    if (maxWidth_ > 0 && maxWidth_ < minWidth_) minWidth_ = maxWidth_;
    Change();
}

// A minimum above a non-zero maximum pushes the maximum up to match, which keeps the minimum at or
// below any limit that is set.
void TSizeConstraints::SetMinHeight(int Value) {
    if (Value == minHeight_) return;
    minHeight_ = std::max(0, Value);
    if (maxHeight_ > 0 && minHeight_ > maxHeight_) maxHeight_ = minHeight_;
    Change();
}

void TSizeConstraints::SetMinWidth(int Value) {
    if (Value == minWidth_) return;
    minWidth_ = std::max(0, Value);
    if (maxWidth_ > 0 && minWidth_ > maxWidth_) maxWidth_ = minWidth_;
    Change();
}

// Clamps to the minimum and then the maximum, skipping limits that are 0; with a minimum width of
// 50 and a maximum of 200, a width of 10 becomes 50 and a width of 300 becomes 200.
void TSizeConstraints::Apply(int& W, int& H) const {
    if (minWidth_ > 0 && W < minWidth_) W = minWidth_;
    if (maxWidth_ > 0 && W > maxWidth_) W = maxWidth_;
    if (minHeight_ > 0 && H < minHeight_) H = minHeight_;
    if (maxHeight_ > 0 && H > maxHeight_) H = maxHeight_;
}

void TSizeConstraints::Change() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TControlCanvas

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// Switching controls releases any DC taken from the previous control's window.
void TControlCanvas::SetControl(TControl* Value) {
    if (control_ == Value) return;
    FreeHandle();
    control_ = Value;
}

// deviceContext_ is cleared before ReleaseDC, and the base handle is detached only if it still
// points at this DC, so the canvas never keeps a released handle.
void TControlCanvas::FreeHandle() {
    if (!deviceContext_) return;
    auto& list = CanvasList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    HDC dc = deviceContext_;
    deviceContext_ = nullptr;
    if (HandleAllocated() && Handle() == dc) SetHandle(nullptr);
    ReleaseDC(windowHandle_, dc);
    windowHandle_ = nullptr;
}

void TControlCanvas::UpdateTextFlags() {}

// A windowless control draws through its parent's window DC. The viewport origin moves to the
// control's Left and Top, and clipping is set to its Width and Height, so drawing at (0,0) lands
// at the control's corner. A canvas with no control falls back to the base canvas handle.
void TControlCanvas::CreateHandle() {
    if (!control_) {
        TCanvas::CreateHandle();
        return;
    }
    if (!deviceContext_) {
        TWinControl* win = dynamic_cast<TWinControl*>(control_);
        TPoint origin;
        if (!win) {
            win = control_->Parent();
            if (!win)
                throw EInvalidOperation("Control '" + control_->Name() + "' has no parent window");
            origin = TPoint(control_->Left(), control_->Top());
        }
        windowHandle_ = win->Handle();
        deviceContext_ = GetDC(windowHandle_);
        // Failing to get a DC throws, and so does a windowless control without a parent.
        if (!deviceContext_) throw EOutOfResources("Error creating window device context");
        if (origin.X || origin.Y) {
            SetViewportOrgEx(deviceContext_, origin.X, origin.Y, nullptr);
            IntersectClipRect(deviceContext_, 0, 0, control_->Width(), control_->Height());
        }
        CanvasList().push_back(this);
    }
    SetHandle(deviceContext_);
    UpdateTextFlags();
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Messages sent through Perform go through WindowProc, so replacing this hook intercepts every
    // message before WndProc.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    font_ = new TFont();
    font_->OnChange = MakeEvent(this, &TControl::FontChanged);
    // The font and constraints are owned by the control and deleted in the destructor; their
    // change events bring the control back in line.
    constraints_ = new TSizeConstraints(this);
    constraints_->OnChange = MakeEvent(this, &TControl::ConstraintsChanged);
}

// Clears every process-wide reference to this control so no capture or drag record is left
// pointing at freed memory.
TControl::~TControl() {
    if (CaptureControlRef() == this) CaptureControlRef() = nullptr;
    if (Drag().Source == this) Drag() = TDragInfo();
    if (Drag().Target == this) Drag().Target = nullptr;
    if (parent_) parent_->RemoveControl(this);
    delete constraints_;
    delete font_;
}

// Tells the application and releases the mouse capture while the control is still whole, before
// any destructor runs.
void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    if (Application) Application->ControlDestroyed(this);
    if (CaptureControlRef() == this) SetCaptureControl(nullptr);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    if (WindowProc) WindowProc(m);
    else WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    // Without csDoubleClicks, each button's double-click is rewritten to that button's down
    // message, because Win32 spaces the two messages the same way for every button.
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (!(controlStyle_ & csDoubleClicks)) {
            switch (Message.Msg) {
                case WM_LBUTTONDBLCLK:
                case WM_RBUTTONDBLCLK:
                case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
                default: break;
            }
        }
        switch (Message.Msg) {
            case WM_MOUSEMOVE:
                if (Application) Application->HintMouseMessage(this, Message);
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // In automatic drag mode, a left press starts a drag and stops, so the control
                // never sees the press and csLButtonDown stays clear.
                if (dragMode_ == dmAutomatic && !InState(csDesigning)) {
                    BeginDrag(false);
                    return;
                }
                controlState_ |= csLButtonDown;
                break;
            case WM_LBUTTONUP: controlState_ &= ~csLButtonDown; break;
            default: break;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
        case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
        case WM_LBUTTONUP: WMLButtonUp(Message); break;
        case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
        case WM_RBUTTONDBLCLK: WMRButtonDblClk(Message); break;
        case WM_RBUTTONUP: WMRButtonUp(Message); break;
        case WM_MBUTTONDOWN: WMMButtonDown(Message); break;
        case WM_MBUTTONDBLCLK: WMMButtonDblClk(Message); break;
        case WM_MBUTTONUP: WMMButtonUp(Message); break;
        case WM_MOUSEMOVE: WMMouseMove(Message); break;
        case WM_MOUSEWHEEL: WMMouseWheel(Message); break;
        case WM_CANCELMODE: WMCancelMode(Message); break;
        case WM_CONTEXTMENU: WMContextMenu(Message); break;
        case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
        case CM_MOUSEWHEEL: CMMouseWheel(Message); break;
        case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
        case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
        case CM_FONTCHANGED: CMFontChanged(Message); break;
        case CM_COLORCHANGED: CMColorChanged(Message); break;
        case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
        case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
        case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
        case CM_HITTEST: CMHitTest(Message); break;
        case CM_MOUSEENTER: CMMouseEnter(Message); break;
        case CM_MOUSELEAVE: CMMouseLeave(Message); break;
        case CM_HINTSHOW: CMHintShow(Message); break;
        case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
        case CM_TEXTCHANGED: CMTextChanged(Message); break;
        default: DefaultHandler(Message); break;
    }
}

void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(Message.LParam);
            // The buffer holds WParam characters, terminator included. With the text "Hello" and
            // WParam 4, this copies "Hel", writes the terminator and returns 3.
            if (!buffer || Message.WParam == 0) {
                Message.Result = 0;
                return;
            }
            size_t n = std::min<size_t>(text_.size(), Message.WParam - 1);
            std::copy(text_.begin(), text_.begin() + static_cast<long>(n), buffer);
            buffer[n] = 0;
            Message.Result = static_cast<LRESULT>(n);
            return;
        }
        case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(text_.size()); return;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(Message.LParam);
            text_ = text ? text : "";
            // Storing the text raises CM_TEXTCHANGED, which repaints by default.
            Perform(CM_TEXTCHANGED, 0, 0);
            Message.Result = 1;
            return;
        }
        default: break;
    }
}

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    // Leaves the old parent before joining the new one; a null parent just detaches the control.
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        UpdateAnchorRules();
    }
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
    return resize;
}

// Constraints apply first, then OnCanResize may change the size or veto it. A veto keeps the
// current size, but the position still moves.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    constraints_->Apply(AWidth, AHeight);
    if (!CanResize(AWidth, AHeight)) {
        AWidth = width_;
        AHeight = height_;
    }
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    // The old rectangle is invalidated on the parent with erase before the fields change;
    // Invalidate below then covers the new rectangle.
    if (parent_ && visible_ && parent_->HandleAllocated()) {
        TRect old = BoundsRect();
        InvalidateRect(parent_->Handle(), &old, 1);
    }
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    // OnResize is held back while the control is loading.
    if (!InState(csLoading)) Resize();
}

void TControl::UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
}

TRect TControl::GetClientRect() { return TRect(0, 0, width_, height_); }

// Keeps the border difference: with Width 100 and ClientWidth 96, asking for a client width of 200
// gives a Width of 204.
void TControl::SetClientWidth(int Value) { SetBounds(left_, top_, width_ - ClientWidth() + Value, height_); }

void TControl::SetClientHeight(int Value) { SetBounds(left_, top_, width_, height_ - ClientHeight() + Value); }

// Adds this control's offset to its parent's client origin, recursing up the chain; a control with
// no parent throws.
TPoint TControl::ClientOrigin() {
    if (!parent_) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    TPoint p = parent_->ClientOrigin();
    return TPoint(p.X + left_, p.Y + top_);
}

TPoint TControl::ClientToScreen(TPoint Point) {
    TPoint o = ClientOrigin();
    return TPoint(Point.X + o.X, Point.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint Point) {
    TPoint o = ClientOrigin();
    return TPoint(Point.X - o.X, Point.Y - o.Y);
}

// Anchors are reset and then set to the edges that the alignment ties the control to; alTop, for
// example, gives left, top and right.
void TControl::SetAlign(TAlign Value) {
    if (align_ == Value) return;
    align_ = Value;
    anchors_ = akDefault;
    switch (Value) {
        case alTop: anchors_ = AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight); break;
        case alBottom: anchors_ = AnchorBit(akLeft) | AnchorBit(akRight) | AnchorBit(akBottom); break;
        case alLeft: anchors_ = AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akBottom); break;
        case alRight: anchors_ = AnchorBit(akRight) | AnchorBit(akTop) | AnchorBit(akBottom); break;
        case alClient: anchors_ = AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight) | AnchorBit(akBottom); break;
        default: break;
    }
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (anchors_ == Value) return;
    anchors_ = Value;
    if (!InState(csLoading)) UpdateAnchorRules();
}

// Records the distances from the control's right and bottom edges to the parent's client edges.
// With a parent client width of 300, Left 10 and Width 100, anchorRight_ becomes 190.
void TControl::UpdateAnchorRules() {
    if (InState(csLoading) || !parent_) return;
    // Before the parent has a handle, its stored width and height stand in for its client
    // rectangle.
    TRect pc = parent_->HandleAllocated() ? parent_->ClientRect() : TRect(0, 0, parent_->width_, parent_->height_);
    anchorRight_ = pc.Right - (left_ + width_);
    anchorBottom_ = pc.Bottom - (top_ + height_);
    anchorsValid_ = true;
}

// While the parent is loading or has alignment disabled, the request only sets csAlignmentNeeded
// for later. Otherwise the parent lays out its children at once with alignment disabled, and the
// flag is cleared because the layout has just run.
void TControl::RequestAlign() {
    if (parent_) {
        if (parent_->alignLevel_ > 0 || parent_->InState(csLoading)) {
            parent_->controlState_ |= csAlignmentNeeded;
            return;
        }
        TRect r = parent_->GetClientRect();
        parent_->DisableAlign();
        parent_->AlignControls(this, r);
        parent_->controlState_ &= ~csAlignmentNeeded;
        parent_->EnableAlign();
    }
}

// Applies changed constraints to the current size and moves the control only when the size
// actually changes.
void TControl::ConstraintsChanged(TObject*) {
    int w = width_, h = height_;
    constraints_->Apply(w, h);
    if (w != width_ || h != height_) SetBounds(left_, top_, w, h);
}

void TControl::SetVisible(bool Value) {
    if (visible_ == Value) return;
    VisibleChanging();
    visible_ = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show() {
    // The parent gets a chance to reveal the control before it is made visible.
    if (parent_) parent_->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (color_ == Value) return;
    color_ = Value;
    // An explicit colour stops the control following its parent's colour.
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (parentColor_ == Value) return;
    parentColor_ = Value;
    // During reading the message is skipped; Loaded raises it once loading ends.
    if (parent_ && !InState(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (parentFont_ == Value) return;
    parentFont_ = Value;
    if (parent_ && !InState(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCtl3D(bool Value) {
    if (ctl3D_ == Value) return;
    ctl3D_ = Value;
    parentCtl3D_ = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetParentCtl3D(bool Value) {
    if (parentCtl3D_ == Value) return;
    parentCtl3D_ = Value;
    // Turning the flag on copies the parent's value at once, with no message sent.
    if (Value && parent_) ctl3D_ = parent_->Ctl3D();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    biDiMode_ = Value;
    parentBiDiMode_ = false;
}

void TControl::SetParentBiDiMode(bool Value) {
    if (parentBiDiMode_ == Value) return;
    parentBiDiMode_ = Value;
    if (Value && parent_) biDiMode_ = parent_->BiDiMode();
}

// updatingParentFont_ is set only while CMParentFontChanged copies the parent's font. That copy
// keeps parentFont_ on, while any other font change turns it off.
void TControl::FontChanged(TObject*) {
    if (!updatingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetText(const AnsiString& Value) {
    // Only a different text goes through WM_SETTEXT, so setting the same text causes no repaint.
    if (TextDiffersFrom(Value)) SetTextBuf(Value);
}

bool TControl::TextDiffersFrom(const AnsiString& Value) { return GetText() != Value; }

AnsiString TControl::GetText() { return text_; }

void TControl::SetTextBuf(const AnsiString& Value) { Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str())); }

void TControl::SetShowHint(bool Value) {
    if (showHint_ == Value) return;
    showHint_ = Value;
    parentShowHint_ = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (parentShowHint_ == Value) return;
    parentShowHint_ = Value;
    if (parent_ && !InState(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// Asks the menu component for a free notification, so Notification can clear this pointer when the
// menu is removed; without the AsComponent hook, no notification is registered.
void TControl::SetPopupMenu(TPopupMenu* Value) {
    popupMenu_ = Value;
    if (Value && Hooks().AsComponent)
        if (TComponent* c = Hooks().AsComponent(Value)) c->FreeNotification(this);
}

void TControl::SetCursor(TCursor Value) {
    if (cursor_ == Value) return;
    cursor_ = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && popupMenu_ && Hooks().AsComponent && Hooks().AsComponent(popupMenu_) == AComponent)
        popupMenu_ = nullptr;
}

// Ignored while any drag is running, and for a windowless control with no parent, because it
// cannot map screen points. A negative threshold uses the mouse default. A hidden window takes the
// mouse capture so that later moves and releases reach the drag receiver wherever the pointer
// goes.
void TControl::BeginDrag(bool Immediate, int Threshold) {
    TDragInfo& d = Drag();
    if (d.Source) return;
    if (!parent_ && !dynamic_cast<TWinControl*>(this)) return;
    if (Threshold < 0) Threshold = Mouse ? Mouse->DragThreshold() : 5;
    d.Source = this;
    d.Threshold = Threshold;
    d.Started = Immediate;
    DWORD mp = GetMessagePos();
    d.StartPos = TPoint(GET_X_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))),
                        GET_Y_LPARAM(static_cast<LPARAM>(static_cast<int32_t>(mp))));
    d.CaptureWnd = AllocateHWnd(TWndMethod(&DragReceiver(), &TDragReceiver::WndProc));
    SetCapture(d.CaptureWnd);
    // An immediate drag shows a target at once, without waiting for the pointer to move.
    if (Immediate) DragTo(d.StartPos);
}

void TControl::EndDrag(bool DropIt) {
    if (Drag().Source == this) DragDone(DropIt);
}

bool TControl::Dragging() const { return Drag().Source == this; }

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// Without an OnDragOver handler the control refuses drops; with one, Accept starts true and the
// handler may clear it.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    if (MouseCapture() == Value) return;
    if (Value) SetCaptureControl(this);
    else SetCaptureControl(nullptr);
}

void TControl::Invalidate() {
    if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
    TRect r = BoundsRect();
    InvalidateRect(parent_->Handle(), &r, !(controlStyle_ & csOpaque));
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::SetZOrder(bool TopMost) {
    if (!parent_) return;
    // The end of the parent's list is the topmost position.
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (TopMost) list.push_back(this);
    else list.insert(list.begin(), this);
    Invalidate();
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// Scales bounds by M/D with MulDiv; with M 120 and D 96, a width of 100 becomes 125.
void TControl::ChangeScale(int M, int D) {
    if (M == D) return;
    SetBounds(MulDiv(left_, M, D), MulDiv(top_, M, D), MulDiv(width_, M, D), MulDiv(height_, M, D));
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) {
        // The setter returns early when the value is unchanged, so the flag is cleared first to
        // make setting it again raise CM_PARENTCOLORCHANGED, which reading skipped.
        if (parentColor_) {
            parentColor_ = false;
            SetParentColor(true);
        }
        if (parentFont_) Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (parentShowHint_) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    }
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* parent = dynamic_cast<TWinControl*>(Value)) SetParent(parent);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// Returns null when the topmost ancestor is not a windowed control.
TWinControl* TControl::TopParent() {
    TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TWinControl*>(c);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        // Each notch is one call.
        if (WheelDelta < 0) handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0) handled = DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// Sends CM_CANCELMODE to the nearest form in the chain, with the sender in LParam; the chain may
// include this control itself.
void TControl::SendCancelMode(TControl* Sender) {
    TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<TCustomForm*>(c)) {
            form->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
            return;
        }
        c = c->parent_;
    }
}

// Extra shift bits, such as ssDouble for double-clicks, are merged with the key flags from WParam.
void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
    if (controlStyle_ & csNoStdEvents) return;
    TPoint p = MessagePoint(Message);
    MouseDown(Button, KeysToShiftState(static_cast<WORD>(Message.WParam)) | Shift, p.X, p.Y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
    if (controlStyle_ & csNoStdEvents) return;
    TPoint p = MessagePoint(Message);
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.WParam)), p.X, p.Y);
}

// Cancel mode goes out first, so other controls drop their own modes before this one captures.
// csClicked marks the press so that the release can fire Click.
void TControl::WMLButtonDown(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (controlStyle_ & csCaptureMouse) SetMouseCapture(true);
    if (controlStyle_ & csClickEvents) controlState_ |= csClicked;
    DoMouseDown(Message, mbLeft, 0);
}

void TControl::WMLButtonDblClk(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (controlStyle_ & csCaptureMouse) SetMouseCapture(true);
    if (controlStyle_ & csClickEvents) DblClick();
    DoMouseDown(Message, mbLeft, ssDouble);
}

void TControl::WMLButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    if (controlStyle_ & csCaptureMouse) SetMouseCapture(false);
    if (controlState_ & csClicked) {
        controlState_ &= ~csClicked;
        // Click fires only if the button is released inside the client rectangle.
        if (PtInRect(ClientRect(), MessagePoint(Message))) Click();
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, 0);
}

void TControl::WMRButtonDblClk(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, ssDouble);
}

void TControl::WMRButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, 0);
}

void TControl::WMMButtonDblClk(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, ssDouble);
}

void TControl::WMMButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
    DefaultHandler(Message);
    if (controlStyle_ & csNoStdEvents) return;
    TPoint p = MessagePoint(Message);
    MouseMove(KeysToShiftState(static_cast<WORD>(Message.WParam)), p.X, p.Y);
}

// The form gets the first chance at the wheel message; a zero result means nothing handled it.
void TControl::WMMouseWheel(TMessage& Message) {
    MouseWheelHandler(Message);
    if (Message.Result == 0) DefaultHandler(Message);
}

void TControl::MouseWheelHandler(TMessage& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this)) form->MouseWheelHandler(Message);
    else Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::CMMouseWheel(TMessage& Message) {
    Message.Result = 0;
    // The low word of WParam holds the key flags and the high word holds the signed wheel delta.
    TShiftState shift = KeysToShiftState(static_cast<WORD>(Message.WParam & 0xFFFF));
    int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    TPoint pos = MessagePoint(Message);
    // A wheel message no control handles bubbles up through the parents.
    if (DoMouseWheel(shift, delta, pos)) Message.Result = 1;
    else if (parent_) Message.Result = parent_->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::WMCancelMode(TMessage& Message) {
    (void)Message;
    if (MouseCapture()) {
        SetMouseCapture(false);
        // The synthetic release at (-1,-1) lies outside the client rectangle, so it ends the press
        // without firing Click.
        if (controlState_ & csLButtonDown) Perform(WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
    } else {
        controlState_ &= ~csLButtonDown;
    }
}

void TControl::WMContextMenu(TMessage& Message) {
    // A non-zero result means an earlier handler already handled the menu.
    if (Message.Result != 0) return;
    TPoint pt = MessagePoint(Message);
    TPoint temp(-1, -1);
    // A point of (-1,-1) marks a menu requested from the keyboard; the menu then opens at the
    // client origin. A mouse point outside the client area goes to the default handler.
    bool invalid = pt.X == -1 && pt.Y == -1;
    if (!invalid) {
        temp = ScreenToClient(pt);
        if (!PtInRect(ClientRect(), temp)) {
            DefaultHandler(Message);
            return;
        }
    }
    bool handled = false;
    DoContextPopup(temp, handled);
    Message.Result = handled ? 1 : 0;
    if (handled) return;
    TPopupMenu* menu = GetPopupMenu();
    // An AutoPopup hook, if set, can refuse the menu; without a Popup hook no menu is shown.
    if (menu && Hooks().Popup && (!Hooks().AutoPopup || Hooks().AutoPopup(menu))) {
        SendCancelMode(nullptr);
        if (invalid) pt = ClientToScreen(TPoint(0, 0));
        Hooks().Popup(menu, this, pt.X, pt.Y);
        Message.Result = 1;
    }
    if (Message.Result == 0) DefaultHandler(Message);
}

void TControl::WMWindowPosChanged(TMessage& Message) { DefaultHandler(Message); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
    if (parent_ && parent_->HandleAllocated()) {
        TRect r = BoundsRect();
        InvalidateRect(parent_->Handle(), &r, 1);
    }
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage&) {
    if (!parentFont_ || !parent_) return;
    updatingParentFont_ = true;
    font_->Assign(parent_->Font());
    updatingParentFont_ = false;
}

void TControl::CMParentColorChanged(TMessage&) {
    if (!parentColor_ || !parent_) return;
    if (color_ != parent_->Color()) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!parentShowHint_ || !parent_ || showHint_ == parent_->ShowHint()) return;
    showHint_ = parent_->ShowHint();
    // On down to the controls that follow this one.
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

void TControl::CMMouseEnter(TMessage& Message) {
    // Bubbles the notice up with LParam naming the control where it began; OnMouseEnter fires only
    // on that control, where LParam is 0.
    if (parent_) parent_->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (Message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
    // Bubbles the notice up the same way; OnMouseLeave fires only on the control where LParam is
    // 0.
    if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (Message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMHintShow(TMessage& Message) { Message.Result = 0; }

void TControl::CMSysColorChange(TMessage&) {}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::ParentFontOrColorChanged() {
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
}
// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    auto* c = new TControlCanvas();
    c->SetControl(this);
    canvas_ = c;
}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::DoEnter() {
    if (repaintOnFocusChange_) Invalidate();
    TWinControl::DoEnter();
}

void TCustomControl::DoExit() {
    if (repaintOnFocusChange_) Invalidate();
    TWinControl::DoExit();
}

void TCustomControl::WMPaint(TMessage& Message) {
    // csCustomPaint stays set only while the base class paints.
    controlState_ |= csCustomPaint;
    TWinControl::WMPaint(Message);
    controlState_ &= ~csCustomPaint;
}

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(HDC DC) {
    // The scope binds the canvas to the paint DC only while Paint runs.
    TCanvasPaintScope scope(canvas_, DC);
    static_cast<TControlCanvas*>(canvas_)->UpdateTextFlags();
    Paint();
}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    auto* c = new TControlCanvas();
    c->SetControl(this);
    canvas_ = c;
}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::Dispatch(TMessage& Message) {
    // Paint messages go straight to WMPaint and bypass the base dispatch.
    if (Message.Msg == WM_PAINT) {
        WMPaint(Message);
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message) {
    // The parent passes its paint DC in WParam; without a DC there is nothing to draw on.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc) return;
    TCanvasPaintScope scope(canvas_, dc);
    Paint();
}

void TGraphicControl::Paint() {}

// ---------------------------------------------------------------- published properties

#include "platform/rtti/Published.h"

TESK_PUBLISHED(TSizeConstraints) {
    // A default of 0 means no limit, matching Apply.
    Property("MaxHeight", &T::MaxHeight, &T::SetMaxHeight).Default(0);
    Property("MaxWidth", &T::MaxWidth, &T::SetMaxWidth).Default(0);
    Property("MinHeight", &T::MinHeight, &T::SetMinHeight).Default(0);
    Property("MinWidth", &T::MinWidth, &T::SetMinWidth).Default(0);
}

TESK_PUBLISHED(TControl) {
    Property("Left", &T::Left, &T::SetLeft);
    Property("Top", &T::Top, &T::SetTop);
    Property("Width", &T::Width, &T::SetWidth);
    Property("Height", &T::Height, &T::SetHeight);
    Property("Cursor", TypeInfoTCursor(), &T::Cursor, &T::SetCursor).Default(crDefault);
    Property("Hint", &T::Hint, &T::SetHint);
}

TESK_PUBLISHED(TWinControl) {}
TESK_PUBLISHED(TCustomControl) {}
TESK_PUBLISHED(TGraphicControl) {}
