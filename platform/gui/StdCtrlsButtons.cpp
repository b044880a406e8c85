// Buttons, check boxes, radio buttons and group boxes.
#include "platform/gui/StdCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/gui/ActionClients_p.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ControlProps_p.h"
#include "platform/gui/StdCtrls_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/WinApi_p.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------- TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner, TNativeWidget* Native) : TWidgetControl(AOwner, Native) {
    // The click comes from the widget (a press and release over it, or the space bar).
    controlStyle_ = csSetCaption | csDoubleClicks;
    // Buttons, check boxes and radio buttons all start with their parent's colour and as tab
    // stops; TRadioButton turns the tab stop off again in its own constructor.
    SetParentColor(true);
    SetTabStop(true);
}

// The control owns the link made by SetAction's makeLink, so it is deleted here along with the
// control.
TButtonControl::~TButtonControl() { delete actionLink_; }

TBasicAction* TButtonControl::Action() const { return LinkedAction(actionLink_); }

// The new link's OnChange goes to DoActionChange. Properties are taken only when
// LinkClientToAction returns true. While loading, CheckDefaults is true, so ActionChange leaves an
// already checked button checked.
void TButtonControl::SetAction(TBasicAction* Value) {
    auto makeLink = [this] {
        auto* link = new TControlActionLink(this);
        link->OnChange = MakeEvent(this, &TButtonControl::DoActionChange);
        return link;
    };
    if (LinkClientToAction(this, actionLink_, Value, makeLink))
        ActionChange(Value, InState(csLoading));
}

// Changes from anything other than the currently linked action are ignored, so a link that still
// reports an old action cannot overwrite the button.
void TButtonControl::DoActionChange(TObject* Sender) {
    if (actionLink_ && Sender == actionLink_->Action()) ActionChange(Sender, false);
}

// Only a TCustomAction carries properties; any other sender does nothing. The check state is
// copied with clicks disabled. Otherwise SetChecked would call Click, and with no OnClick that
// runs the action again. The saved flag is restored rather than cleared, so a caller that had
// already disabled clicks keeps that setting.
void TButtonControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    TakeActionProperties(this, action, CheckDefaults);
    if (!CheckDefaults || !Checked()) {
        bool saved = clicksDisabled_;
        clicksDisabled_ = true;
        SetChecked(action->Checked());
        clicksDisabled_ = saved;
    }
}

// Once streaming is done, the linked action's properties are applied again with CheckDefaults
// false. The check state then follows the action even if the loaded button is already checked.
void TButtonControl::Loaded() {
    TWidgetControl::Loaded();
    if (actionLink_ && actionLink_->Action()) ActionChange(actionLink_->Action(), false);
}

// When the linked action is being destroyed, the link is dropped so that actionLink_ never refers
// to a freed action.
void TButtonControl::Notification(TComponent* AComponent, TOperation Operation) {
    TWidgetControl::Notification(AComponent, Operation);
    if (Operation == opRemove && actionLink_ && AComponent == actionLink_->Action()) SetAction(nullptr);
}

// Only the flag is stored; nothing here passes it on to the widget.
void TButtonControl::SetWordWrap(bool Value) { wordWrap_ = Value; }

// A push button's own size hint has a least width that short captions never
// need; what matters here is the caption with the frame and margins around it.
int TButtonControl::CaptionFitWidth() const {
    // Without a widget the current width is the answer. For a push button the width is the
    // caption, plus the button margin, plus two frame widths, plus 4. For example, a text of 40, a
    // margin of 6 and a frame of 2 give 40 + 6 + 4 + 4 = 54. Other widgets use their size hint,
    // which includes the check or radio indicator.
    QWidget* widget = native_ ? native_->Widget.data() : nullptr;
    if (!widget) return Width();
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        const QStyle* style = push->style();
        // TextShowMnemonic measures "&OK" as it is drawn, so the ampersand adds no width.
        const int text = push->fontMetrics().size(Qt::TextShowMnemonic, push->text()).width();
        return text + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push) + 4;
    }
    return widget->sizeHint().width();
}

// An OnClick handler replaces the action's Execute rather than running beside it.
void TButtonControl::Click() {
    // An OnClick of its own goes first; otherwise the action runs.
    if (OnClick) OnClick(this);
    else if (actionLink_ && actionLink_->Action()) actionLink_->Execute(this);
}

// ---------------------------------------------------------------- TButton

namespace {

class TNativePushButton final : public QPushButton {
public:
    // With auto-default off, the widget's default highlight is set only through setDefault in
    // UpdateDefaultLook.
    TNativePushButton() { setAutoDefault(false); }
};

}  // namespace

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner, new TNativeWidget(new TNativePushButton())) {
    auto* button = static_cast<QPushButton*>(native_->Widget.data());
    // The widget's clicked signal is the path by which a user's press, release or space bar
    // reaches Click.
    QObject::connect(button, &QPushButton::clicked, button, [this] { FromWidget([this] { Click(); }); });
    SetBounds(0, 0, 75, 25);
}

// active_ starts out equal to the new Default value. With a window and a parent form, the form is
// then sent CM_FOCUSCHANGED with its current active control, the same message that CMFocusChanged
// below uses to recompute active_.
void TButton::SetDefault(bool Value) {
    if (default_ == Value) return;
    default_ = Value;
    active_ = Value;
    if (HandleAllocated())
        if (TCustomForm* form = GetParentForm(this))
            form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
    UpdateDefaultLook();
}

// The widget shows active_, not default_. So the default button loses its highlight while another
// button has the focus.
void TButton::UpdateDefaultLook() {
    if (auto* b = static_cast<QPushButton*>(native_->Widget.data())) b->setDefault(active_);
}

// The form's ModalResult is written before OnClick or the action runs, even when it is 0.
void TButton::Click() {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

// Enter clicks only the active_ button, and Esc clicks only a cancel button. A held Shift, Ctrl or
// Alt skips the click; for example, Ctrl+Enter leaves shift non-zero. A control that cannot take
// the focus is also skipped. A Result of 1 marks the key as handled; otherwise the base class gets
// it.
void TButton::CMDialogKey(TMessage& Message) {
    bool enter = Message.WParam == VK_RETURN && active_;
    bool escape = Message.WParam == VK_ESCAPE && cancel_;
    TShiftState shift = KeyDataToShiftState(Message.LParam) & (ssShift | ssCtrl | ssAlt);
    if ((enter || escape) && shift == 0 && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogKey(Message);
}

// A matching accelerator clicks the button directly, without moving the focus to it.
void TButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

// LParam is the newly focused control. If it is a button, only that button becomes active.
// Otherwise active_ falls back to default_. For example, with A as the default button, focusing
// button B makes B active and A inactive, and focusing an edit makes A active again.
void TButton::CMFocusChanged(TMessage& Message) {
    auto* sender = reinterpret_cast<TWinControl*>(Message.LParam);
    if (dynamic_cast<TButton*>(sender)) active_ = sender == this;
    else active_ = default_;
    UpdateDefaultLook();
    TButtonControl::CMFocusChanged(Message);
}

void TButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_DIALOGKEY: CMDialogKey(Message); return;
        case CM_DIALOGCHAR: CMDialogChar(Message); return;
        case CM_FOCUSCHANGED: CMFocusChanged(Message); return;
        default: TButtonControl::Dispatch(Message); return;
    }
}

// The text messages read and write the push button's caption. WM_GETDLGCODE reports a default or a
// non-default push button according to active_.
void TButton::DefaultHandler(TMessage& Message) {
    auto* button = static_cast<QPushButton*>(native_->Widget.data());
    if (HandleTextMessage(this, Message, [&] { return FromQString(button->text()); },
                          [&](const AnsiString& t) { button->setText(ToQString(t)); }))
        return;
    switch (Message.Msg) {
        case WM_GETDLGCODE:
            Message.Result = DLGC_BUTTON | (active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
            return;
        case BM_CLICK: Click(); return;
        default: TButtonControl::DefaultHandler(Message); return;
    }
}

// ---------------------------------------------------------------- TCustomCheckBox

namespace {

class TNativeCheckBox final : public QCheckBox {
public:
    explicit TNativeCheckBox(TCustomCheckBox* owner) : owner_(owner) {}

protected:
    // A click asks the control; it sets the new state itself.
    void nextCheckState() override {
        FromWidget([this] { owner_->Toggle(); });
    }

private:
    TCustomCheckBox* owner_;
};

class TNativeRadioButton final : public QRadioButton {
public:
    // Qt's own exclusivity is off; TRadioButton::SetChecked unchecks the sibling buttons itself.
    explicit TNativeRadioButton(TRadioButton* owner) : owner_(owner) { setAutoExclusive(false); }

protected:
    // A click on a button that is already checked does nothing, so the user can never uncheck a
    // radio button by clicking it.
    void nextCheckState() override {
        FromWidget([this] {
            if (!owner_->Checked()) owner_->SetChecked(true);
        });
    }

private:
    TRadioButton* owner_;
};

// Right-to-left layout moves the indicator to the right of the caption. taCenter is treated like
// taRightJustify.
void SetButtonDirection(QAbstractButton* b, TAlignment alignment) {
    // taLeftJustify puts the caption on the left of the box.
    b->setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner)
    : TButtonControl(AOwner, new TNativeWidget(new TNativeCheckBox(this))) {
    native_->Background = true;
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    SetButtonDirection(static_cast<QAbstractButton*>(native_->Widget.data()), Value);
}

// Setting the current state again returns early and fires no click. Tristate is switched on for
// cbGrayed or AllowGrayed so the widget can show the partial state. Its signals are blocked while
// its state is written.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (state_ == Value) return;
    state_ = Value;
    if (auto* box = static_cast<QCheckBox*>(native_->Widget.data())) {
        QSignalBlocker block(box);
        box->setTristate(Value == cbGrayed || allowGrayed_);
        box->setCheckState(Value == cbChecked ? Qt::Checked : Value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    if (!ClicksDisabled()) Click();
}

// Without AllowGrayed the cycle is unchecked, checked, unchecked. With AllowGrayed it is
// unchecked, grayed, checked, unchecked.
void TCustomCheckBox::Toggle() {
    switch (state_) {
        case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}


// The box toggles only if the focus actually arrived. The key counts as handled either way.
void TCustomCheckBox::CMDialogChar(TMessage& Message) {
    if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(Message);
        return;
    }
    TButtonControl::Dispatch(Message);
}

// BM_CLICK toggles and so fires a click. Under BM_SETCHECK, any WParam other than BST_CHECKED or
// BST_INDETERMINATE unchecks the box.
void TCustomCheckBox::DefaultHandler(TMessage& Message) {
    auto* box = static_cast<QCheckBox*>(native_->Widget.data());
    if (HandleTextMessage(this, Message, [&] { return FromQString(box->text()); },
                          [&](const AnsiString& t) { box->setText(ToQString(t)); }))
        return;
    switch (Message.Msg) {
        case WM_GETDLGCODE: Message.Result = DLGC_BUTTON; return;
        case BM_GETCHECK:
            Message.Result = static_cast<LRESULT>(state_ == cbChecked ? BST_CHECKED
                                                  : state_ == cbGrayed ? BST_INDETERMINATE
                                                                       : BST_UNCHECKED);
            return;
        case BM_SETCHECK: {
            // The window's own check mark, without a click.
            bool saved = ClicksDisabled();
            SetClicksDisabled(true);
            SetState(Message.WParam == BST_CHECKED ? cbChecked : Message.WParam == BST_INDETERMINATE ? cbGrayed : cbUnchecked);
            SetClicksDisabled(saved);
            return;
        }
        case BM_CLICK: Toggle(); return;
        default: TButtonControl::DefaultHandler(Message); return;
    }
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner)
    : TButtonControl(AOwner, new TNativeWidget(new TNativeRadioButton(this))) {
    native_->Background = true;
    SetBounds(0, 0, 113, 17);
    // Tab stops at the chosen button of a group only; the arrows reach the others.
    SetTabStop(false);
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    SetButtonDirection(static_cast<QAbstractButton*>(native_->Widget.data()), Value);
}

// The tab stop follows the check state. Siblings are unchecked through SetChecked(false), which
// returns before its own loop and click. So only this button fires OnClick, and the recursion goes
// one level deep. Only TRadioButton children of the same parent are affected.
void TRadioButton::SetChecked(bool Value) {
    if (checked_ == Value) return;
    checked_ = Value;
    SetTabStop(Value);
    if (auto* b = static_cast<QRadioButton*>(native_->Widget.data())) {
        QSignalBlocker block(b);
        b->setChecked(Value);
    }
    if (!Value) return;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    if (!ClicksDisabled()) Click();
}

void TRadioButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        SetFocus();
        // The button is checked only if the focus arrived and it was not already checked.
        if (Focused() && !checked_) SetChecked(true);
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

void TRadioButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(Message);
        return;
    }
    TButtonControl::Dispatch(Message);
}

void TRadioButton::DefaultHandler(TMessage& Message) {
    auto* b = static_cast<QRadioButton*>(native_->Widget.data());
    if (HandleTextMessage(this, Message, [&] { return FromQString(b->text()); },
                          [&](const AnsiString& t) { b->setText(ToQString(t)); }))
        return;
    switch (Message.Msg) {
        case WM_GETDLGCODE: Message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; return;
        case BM_GETCHECK: Message.Result = checked_ ? BST_CHECKED : BST_UNCHECKED; return;
        case BM_SETCHECK: {
            bool saved = ClicksDisabled();
            SetClicksDisabled(true);
            // Any WParam other than BST_CHECKED unchecks the button, without a click.
            SetChecked(Message.WParam == BST_CHECKED);
            SetClicksDisabled(saved);
            return;
        }
        case BM_CLICK:
            if (!checked_) SetChecked(true);
            return;
        default: TButtonControl::DefaultHandler(Message); return;
    }
}

// ---------------------------------------------------------------- TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWidgetControl(AOwner, new TNativeWidget(new QGroupBox())) {
    // csAcceptsControls lets the group box hold child controls.
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csReplicatable;
    native_->Background = true;
    // With auto-fill on, the group box widget paints its own background in the control's colour.
    static_cast<QGroupBox*>(native_->Widget.data())->setAutoFillBackground(true);
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

// Children sit one text line below the top, inset by 1 pixel, or by 2 with Ctl3D. For example, if
// the base gives (0,0,185,105) and the text height is 13, the result with Ctl3D is (2,15,183,103).
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TWidgetControl::AdjustClientRect(Rect);
    Rect.Top += FontTextHeight(Font());
    InflateRect(&Rect, -1, -1);
    if (Ctl3D()) InflateRect(&Rect, -1, -1);
}

// The widget's contents rectangle top, as its style lays it out; 0 without a widget.
int TCustomGroupBox::FrameContentTop() const {
    auto* box = static_cast<QGroupBox*>(native_->Widget.data());
    return box ? box->contentsRect().top() : 0;
}

void TCustomGroupBox::CMDialogChar(TMessage& Message) {
    if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        // The group box passes the focus on with SelectNext instead of taking it itself.
        SelectNext(nullptr, true, true);
        Message.Result = 1;
        return;
    }
    TWidgetControl::CMDialogChar(Message);
}

void TCustomGroupBox::CMTextChanged(TMessage& Message) {
    TWidgetControl::CMTextChanged(Message);
    // A new caption can change the text height that AdjustClientRect subtracts, so the children
    // are realigned.
    Realign();
}

void TCustomGroupBox::DefaultHandler(TMessage& Message) {
    auto* box = static_cast<QGroupBox*>(native_->Widget.data());
    // For a group box, the window text is the widget's title.
    if (HandleTextMessage(this, Message, [&] { return FromQString(box->title()); },
                          [&](const AnsiString& t) { box->setTitle(ToQString(t)); }))
        return;
    TWidgetControl::DefaultHandler(Message);
}
