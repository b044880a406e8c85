/*
 * Mirrors the TMenuItem trees of main and popup menus into Qt: one menu bar widget per form frame,
 * rebuilt when the tree changes shape, and a QMenu, or an installed runner, for popups. Native
 * actions and queued callbacks keep raw item pointers, so each one checks the LiveItems registry
 * before touching an item. Item setters call MenuChanged, which either updates the native action
 * in place or, through the owning TMainMenu, marks the bar dirty and asks the form to lay out its
 * frame, where PlaceMenuBar rebuilds it. Key handling walks an item's ancestors, clicking each
 * one, before the item itself.
 */
#include "platform/gui/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <map>
#include <set>

#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/WinApi_p.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtl/SysUtils.h"

struct TMenuItemNative {
    // A QPointer becomes null when Qt deletes the action, so MenuChanged only updates an action
    // that still exists.
    QPointer<QAction> Action;  // in the menu bar or the menu shown now
};

namespace {

std::set<const TMenuItem*>& LiveItems() {
    // Holds every TMenuItem between its constructor and its destructor.
    static std::set<const TMenuItem*> items;
    return items;
}

TPopupMenuRunner& Runner() {
    // When set, TPopupMenu::Popup asks this runner for the chosen item instead of showing a QMenu.
    static TPopupMenuRunner runner;
    return runner;
}

TMenuItem* ItemOf(QAction* action) {
    if (!action) return nullptr;
    // The item pointer stored by MakeAction is returned only while that item still exists.
    // Otherwise, or for a null action, the result is null.
    auto* item = reinterpret_cast<TMenuItem*>(action->data().value<quintptr>());
    return LiveItems().count(item) ? item : nullptr;
}

// Runs an item's click once the native menu has closed, as the desktop does
// with a menu command.
void QueueClick(TMenuItem* item) {
    // The queued call runs on a later pass of the event loop, after the native menu has closed.
    // The item is checked again there because it may have been freed in between.
    QMetaObject::invokeMethod(
        qApp,
        [item] {
            if (LiveItems().count(item)) FromWidget([item] { item->Click(); });
        },
        Qt::QueuedConnection);
}

void ApplyItem(QAction* action, TMenuItem* item) {
    // A separator takes only its visibility; caption and other state do not apply.
    if (item->IsLine()) {
        action->setSeparator(true);
        action->setVisible(item->Visible());
        return;
    }
    QString text = ToQString(item->Caption());
    // The part after the tab is what Qt shows in a menu's shortcut column.
    if (item->ShortCut()) text += '\t' + ToQString(ShortCutToText(item->ShortCut()));
    action->setText(text);
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // Only items that can carry a mark are made checkable, so plain items leave no room for one.
    bool checkable = item->Checked() || item->RadioItem() || item->AutoCheck();
    action->setCheckable(checkable);
    action->setChecked(item->Checked());
    QFont f = action->font();
    f.setBold(item->Default());
    action->setFont(f);
    // The status tip comes from the long part of the hint.
    action->setStatusTip(ToQString(GetLongHint(item->Hint())));
}

// Declared ahead because FillMenu and MakeAction call each other for submenus.
void FillMenu(QWidget* menu, TMenuItem* parent, bool popup);

// A native action for an item, with its submenu; the bar's and submenus'
// actions run the click later, a popup's through the chosen action.
QAction* MakeAction(QWidget* container, TMenuItem* item, bool popup,
                    std::map<std::pair<TMenuItem*, int>, QActionGroup*>& groups) {
    // The action is parented to its container and is deleted with it. The item's Native()->Action
    // points at the action built most recently.
    auto* action = new QAction(container);
    action->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    item->Native()->Action = action;
    ApplyItem(action, item);
    // Radio items share one exclusive group per parent and GroupIndex, within the groups map
    // passed in. ExclusiveOptional allows the whole group to be unchecked.
    if (item->RadioItem()) {
        auto key = std::make_pair(item->Parent(), item->GroupIndex());
        QActionGroup*& group = groups[key];
        if (!group) {
            group = new QActionGroup(container);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        group->addAction(action);
    }
    QObject::connect(action, &QAction::hovered, action, [item] {
        // Hovering an item sends its long hint to the application, if the item is still alive.
        if (LiveItems().count(item) && Application) Application->SetHint(GetLongHint(item->Hint()));
    });
    // A submenu is filled when it is built. On each opening it re-reads its items' state.
    if (item->Count() > 0) {
        auto* sub = new QMenu(container);
        FillMenu(sub, item, popup);
        action->setMenu(sub);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item, popup] {
            if (!LiveItems().count(item)) return;
            // Opening a submenu is its item's click; its items' actions are brought up to date.
            FromWidget([item] {
                item->Click();
                for (int i = 0; i < item->Count(); ++i) item->Items(i)->InitiateAction();
            });
            // The click above may have freed the item, so its liveness is tested again before the
            // native actions are refreshed.
            if (!LiveItems().count(item)) return;
            for (QAction* a : sub->actions()) {
                if (TMenuItem* child = ItemOf(a)) ApplyItem(a, child);
            }
            (void)popup;
        });
    } else if (!popup) {
        // Only the bar's leaf items react to triggered. A popup's leaves are read from the result
        // of QMenu::exec in Popup.
        QObject::connect(action, &QAction::triggered, action, [action, item] {
            if (!LiveItems().count(item)) return;
            // The item, not the native action, keeps the check mark.
            action->setChecked(item->Checked());
            QueueClick(item);
        });
    }
    return action;
}

// Each call has its own groups map, so radio groups never span two menus.
void FillMenu(QWidget* menu, TMenuItem* parent, bool popup) {
    std::map<std::pair<TMenuItem*, int>, QActionGroup*> groups;
    for (int i = 0; i < parent->Count(); ++i) menu->addAction(MakeAction(menu, parent->Items(i), popup, groups));
}

// ---- the bar of a form's main menu

class TMenuBarWidget final : public QMenuBar {
public:
    explicit TMenuBarWidget(QWidget* parent) : QMenuBar(parent) {
        setObjectName("TeskMainMenuBar");
        // Keeps the bar inside the form's frame rather than handing it to a platform-wide menu
        // bar. The object name is what BarOf looks for.
        setNativeMenuBar(false);
    }
    // Shown is the menu last built into the bar. Dirty is set when a change to that menu needs a
    // rebuild.
    TMainMenu* Shown = nullptr;
    bool Dirty = true;
    void Rebuild(TMainMenu* menu) {
        // Clearing the bar and freeing the previous holders deletes the old actions, groups and
        // submenus with them.
        clear();
        for (auto& o : owned_)
            if (o) DeleteWhenOutermost(o);
        owned_.clear();
        Shown = menu;
        Dirty = false;
        if (!menu) return;
        // The bar's actions live in a holder of their own, freed at the next build.
        auto* holder = new QWidget(this);
        holder->hide();
        owned_.push_back(holder);
        std::map<std::pair<TMenuItem*, int>, QActionGroup*> groups;
        TMenuItem* root = menu->Items();
        // Top items are built with popup false, so their leaves click through the queued path.
        for (int i = 0; i < root->Count(); ++i) addAction(MakeAction(holder, root->Items(i), false, groups));
    }

    // The bar's own keyboard mode, which Alt pressed alone starts: Qt's
    // focus moves to the bar with its first item marked, and goes back to
    // where it was once a menu is done with or Escape leaves the bar.
    void EnterKeyboardMode() {
        // A bar with no items has nothing to mark, so the keyboard mode is not entered.
        if (actions().isEmpty()) return;
        // Qt's bar learns of Alt from the window's events: the override of the
        // key, then its press and release, which it takes while it waits for them.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        // eventFilter is called directly with the window as the watched object, as if the window
        // had received the override.
        eventFilter(window(), &override);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        SendToQtOnly(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        SendToQtOnly(this, &release);
    }

protected:
    // Alt pressed and released alone while the bar has the keyboard leaves
    // it, as Esc does: the desktop's key events come to the bar itself then,
    // past the window that watches Alt.
    void keyPressEvent(QKeyEvent* e) override {
        // The bar has the keyboard before the press: the Alt that brought
        // the keyboard in does not take it out again on its release. The
        // press is kept from the native bar, which would hand the keyboard
        // back at once and let the release reach the window as a new Alt.
        if (!e->isAutoRepeat()) altAlone_ = e->key() == Qt::Key_Alt && hasFocus();
        if (altAlone_) {
            e->accept();
            return;
        }
        QMenuBar::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // The bar is left only when the release that follows such an Alt press is Alt itself. Any
        // other key in between clears the flag.
        const bool leave = e->key() == Qt::Key_Alt && altAlone_ && hasFocus();
        altAlone_ = false;
        if (!leave) {
            QMenuBar::keyReleaseEvent(e);
            return;
        }
        e->accept();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The base class's handling of Escape is what gives the keyboard back to the previous
        // focus.
        QMenuBar::keyPressEvent(&escape);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Losing focus forgets a pending Alt, so a later release cannot wrongly leave the bar.
        altAlone_ = false;
        QMenuBar::focusOutEvent(e);
    }

    // While the bar has the keyboard its marked caption is drawn as a chosen
    // one: the style marks a caption only while its menu is down, which would
    // leave F10 or Alt without a sign.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenuBar::initStyleOption(option, action);
        // Sunken is added only to the action that is both active and selected, and only while the
        // bar has focus.
        if (hasFocus() && activeAction() == action && (option->state & QStyle::State_Selected))
            option->state |= QStyle::State_Sunken;
    }

private:
    // owned_ holds QPointers, so a holder already deleted is skipped when the bar is rebuilt.
    std::vector<QPointer<QObject>> owned_;
    bool altAlone_ = false;
};

TMenuBarWidget* BarOf(TCustomForm* form, bool create) {
    // There is no bar without the form's handle and its frame widget.
    if (!form || !form->HandleAllocated()) return nullptr;
    TWndHandle* rec = HandleRecord(form->Handle());
    if (!rec || !rec->Frame) return nullptr;
    // Only a direct child of the frame with the bar's object name counts. A new bar is made only
    // when create is true.
    auto* bar = rec->Frame->findChild<TMenuBarWidget*>("TeskMainMenuBar", Qt::FindDirectChildrenOnly);
    if (!bar && create) bar = new TMenuBarWidget(rec->Frame);
    return bar;
}

bool HasVisibleItems(TMenu* menu) {
    // Only the top-level items are checked; a visible top item with hidden children still counts.
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Visible()) return true;
    return false;
}

int PlaceMenuBar(TCustomForm* Form, const TRect& Frame) {
    // Returns the height that the bar takes from the top of Frame, or 0 without a bar. A form
    // whose menu has no visible top item gets its bar hidden and emptied, and no bar is created
    // for it.
    auto* menu = dynamic_cast<TMainMenu*>(Form->Menu());
    bool show = menu && HasVisibleItems(menu) && Frame.Width() > 0;
    TMenuBarWidget* bar = BarOf(Form, show);
    if (!bar) return 0;
    if (!show) {
        bar->hide();
        if (bar->Shown) bar->Rebuild(nullptr);
        return 0;
    }
    // The bar is rebuilt only when another menu is assigned or a change marked it dirty.
    if (bar->Shown != menu || bar->Dirty) bar->Rebuild(menu);
    // The font is set on every placement, so the height below follows the screen's menu font.
    if (Screen) bar->setFont(ToQFont(Screen->MenuFont()));
    int height = bar->sizeHint().height();
    bar->setGeometry(Frame.Left, Frame.Top, Frame.Width(), height);
    bar->show();
    bar->raise();
    return height;
}

void EnterMenuBar(TCustomForm* Form) {
    TMenuBarWidget* bar = BarOf(Form, false);
    // A hidden or disabled bar is not given the keyboard.
    if (bar && bar->isVisible() && bar->isEnabled()) bar->EnterKeyboardMode();
}

// Plain functions adapt TPopupMenu to the hook table, which holds function pointers.
bool PopupIsShortCut(TPopupMenu* Menu, TMessage& Message) { return Menu->IsShortCut(Message); }
bool PopupAutoPopup(TPopupMenu* Menu) { return Menu->AutoPopup(); }
void PopupShow(TPopupMenu* Menu, TControl* Component, int X, int Y) {
    Menu->SetPopupComponent(Component);
    Menu->Popup(X, Y);
}
TComponent* PopupAsComponent(TPopupMenu* Menu) { return Menu; }

}  // namespace

void InstallMenuHooks() {
    // Puts the popup functions and the main-menu bar functions above into their hook tables.
    TPopupMenuHooks popup;
    popup.IsShortCut = &PopupIsShortCut;
    popup.AutoPopup = &PopupAutoPopup;
    popup.Popup = &PopupShow;
    popup.AsComponent = &PopupAsComponent;
    SetPopupMenuHooks(popup);
    TMainMenuHooks main;
    main.PlaceBar = &PlaceMenuBar;
    main.EnterBar = &EnterMenuBar;
    SetMainMenuHooks(main);
}

// ---------------------------------------------------------------- helpers

AnsiString StripHotkey(const AnsiString& Text) {
    // "&&" becomes a single '&', and any other '&' is dropped along with nothing else. Example:
    // "Save &As && Exit" gives "Save As & Exit".
    AnsiString s;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '&') {
            if (i + 1 < Text.size() && Text[i + 1] == '&') {
                s += '&';
                ++i;
            }
            continue;
        }
        s += Text[i];
    }
    return s;
}

char GetHotkey(const AnsiString& Text) {
    // Returns the upper-cased character after the first '&' that does not belong to a "&&" pair. A
    // final lone '&' yields 0. Example: "A&&B&c" gives 'C'.
    for (size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != '&') continue;
        if (Text[i + 1] == '&') {
            ++i;
            continue;
        }
        return AnsiUpperCase(AnsiString(1, Text[i + 1]))[0];
    }
    return 0;
}

bool IsAccel(WPARAM Key, const AnsiString& Caption) {
    const char hotkey = GetHotkey(Caption);
    // Key is narrowed to its low byte and upper-cased before it is compared. A caption without a
    // hotkey never matches.
    return hotkey != 0 && AnsiUpperCase(AnsiString(1, static_cast<char>(Key)))[0] == hotkey;
}

void SetPopupMenuRunner(TPopupMenuRunner R) { Runner() = std::move(R); }

TMenuItem* NewItem(const AnsiString& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, int AHelpContext, const AnsiString& AName) {
    // The item has no owner and no parent until it is added to a menu.
    auto* item = new TMenuItem(nullptr);
    item->SetName(AName);
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = AOnClick;
    item->SetHelpContext(AHelpContext);
    return item;
}

TMenuItem* NewLine() {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption("-");
    return item;
}

// ---------------------------------------------------------------- TMenuActionLink

TMenuActionLink::TMenuActionLink(TMenuItem* AClient) : TActionLink(AClient), item_(AClient) {}
// Each setter forwards to the item's own setter, which refreshes the native action or requests a
// rebuild.
void TMenuActionLink::SetCaption(const AnsiString& Value) { item_->SetCaption(Value); }
void TMenuActionLink::SetChecked(bool Value) { item_->SetChecked(Value); }
void TMenuActionLink::SetEnabled(bool Value) { item_->SetEnabled(Value); }
void TMenuActionLink::SetHint(const AnsiString& Value) { item_->SetHint(Value); }
void TMenuActionLink::SetShortCut(TShortCut Value) { item_->SetShortCut(Value); }
void TMenuActionLink::SetVisible(bool Value) { item_->SetVisible(Value); }
void TMenuActionLink::SetGroupIndex(int Value) { item_->SetGroupIndex(Value); }
void TMenuActionLink::SetAutoCheck(bool Value) { item_->SetAutoCheck(Value); }
void TMenuActionLink::SetImageIndex(int Value) { item_->SetImageIndex(Value); }

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), native_(new TMenuItemNative()) {
    // The item is registered from construction on, so its pointer is valid in native actions and
    // queued clicks.
    LiveItems().insert(this);
}

TMenuItem::~TMenuItem() {
    // The item is removed from the registry first, so a pending click or hover callback skips it
    // from here on. Children are only detached, not freed, and the parent's list is cut without
    // firing MenuChanged.
    LiveItems().erase(this);
    for (TMenuItem* child : items_) child->parent_ = nullptr;
    if (parent_) {
        auto& list = parent_->items_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    delete actionLink_;
    delete native_;
}

void TMenuItem::BeforeDestruction() {
    // The items below go with this one.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        FreeObject(child);
    }
    // Leaving the parent through Remove fires the parent's change notification.
    if (parent_) parent_->Remove(this);
    TComponent::BeforeDestruction();
}

TMenuItem* TMenuItem::Items(int Index) const {
    // Negative or too-large indexes throw EMenuError rather than reading outside the list.
    if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
    return items_[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    // A null item is ignored. An item that still has a parent throws, so it has to be removed
    // first. Index may equal Count, which appends.
    if (!Item) return;
    if (Item->parent_) throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > Count()) throw EMenuError("Menu index out of range");
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
    // The removed item is detached but not freed; the caller now owns it.
    TMenuItem* item = Items(Index);
    items_.erase(items_.begin() + Index);
    item->parent_ = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    // All children are freed, and then a single rebuild notification is sent.
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        items_.pop_back();
        item->parent_ = nullptr;
        FreeObject(item);
    }
    MenuChanged(true);
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    // Matching ignores hotkey marks and letter case, so "&Open" finds an item captioned "open".
    AnsiString wanted = StripHotkey(ACaption);
    for (TMenuItem* item : items_)
        if (SameText(StripHotkey(item->caption_), wanted)) return item;
    return nullptr;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
    if (!parent_) return;
    TMenuItem* parent = parent_;
    int count = parent->Count();
    // The target is clamped to the sibling range: with 3 siblings, 7 becomes 2. After Delete there
    // are 2 items, so Insert at 2 appends.
    Value = std::clamp(Value, 0, count - 1);
    if (Value == MenuIndex()) return;
    parent->Delete(MenuIndex());
    parent->Insert(Value, this);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_) item = item->parent_;
    return item->menu_;
}

void TMenuItem::MenuChanged(bool Rebuild) {
    // A change that keeps the shape updates the existing action in place; the menu is told in
    // either case.
    if (!Rebuild && native_->Action) ApplyItem(native_->Action, this);
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, Rebuild);
}

void TMenuItem::Click() {
    // A disabled item ignores clicks, and that includes the clicks sent through shortcuts.
    if (!enabled_) return;
    auto* action = dynamic_cast<TCustomAction*>(Action());
    // AutoCheck toggles the mark here unless a linked action does its own auto-check.
    if (autoCheck_ && !(action && action->AutoCheck())) SetChecked(!checked_);
    // OnClick, when set, replaces the action's execute rather than adding to it.
    if (OnClick) OnClick(this);
    else if (actionLink_ && actionLink_->Action()) actionLink_->Execute(this);
}

void TMenuItem::InitiateAction() {
    if (actionLink_) actionLink_->Update();
}

void TMenuItem::SetCaption(const AnsiString& Value) {
    if (caption_ == Value) return;
    bool wasLine = IsLine();
    caption_ = Value;
    // Changing between a line and an ordinary item needs a rebuild; any other caption change is
    // applied in place.
    MenuChanged(wasLine != IsLine());
}

void TMenuItem::TurnSiblingsOff() {
    if (!parent_) return;
    for (TMenuItem* item : parent_->items_)
        if (item != this && item->radioItem_ && item->groupIndex_ == groupIndex_) item->SetChecked(false);
}

void TMenuItem::SetChecked(bool Value) {
    if (checked_ == Value) return;
    // Unchecking the siblings comes after the new value is stored, so this item is not touched by
    // that pass.
    checked_ = Value;
    if (Value && radioItem_) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetDefault(bool Value) {
    if (default_ == Value) return;
    // At most one sibling is Default: setting one clears the others.
    if (Value && parent_)
        for (TMenuItem* item : parent_->items_)
            if (item != this) item->SetDefault(false);
    default_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(int Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    if (checked_ && radioItem_) TurnSiblingsOff();
    // Radio grouping is fixed when the actions are built, so changing the group needs a rebuild.
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value) {
    if (radioItem_ == Value) return;
    radioItem_ = Value;
    if (checked_ && radioItem_) TurnSiblingsOff();
    // The same holds for RadioItem itself.
    MenuChanged(true);
}

void TMenuItem::SetAutoCheck(bool Value) {
    if (autoCheck_ == Value) return;
    autoCheck_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (shortCut_ == Value) return;
    shortCut_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    // A top item of a bar that appears or goes may change the window's client area.
    MenuChanged(parent_ && !parent_->parent_);
}

void TMenuItem::SetHint(const AnsiString& Value) {
    // There is no equality guard here, so every call notifies.
    hint_ = Value;
    MenuChanged(false);
}

// ImageIndex and Break send no change notification.
void TMenuItem::SetImageIndex(int Value) { imageIndex_ = Value; }

void TMenuItem::SetBreak(TMenuBreak Value) { break_ = Value; }

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* Value) {
    // A null action drops the link, but the item keeps the values it copied from that action.
    if (!Value) {
        delete actionLink_;
        actionLink_ = nullptr;
        return;
    }
    if (!actionLink_) {
        actionLink_ = new TMenuActionLink(this);
        // The link's OnChange leads back here, so later changes to the action are copied again.
        actionLink_->OnChange = MakeEvent(this, &TMenuItem::DoActionChange);
    }
    actionLink_->SetAction(Value);
    // The free notification lets Notification clear the link when the action is destroyed.
    Value->FreeNotification(this);
    ActionChange(Value, false);
}

void TMenuItem::DoActionChange(TObject* Sender) {
    // Changes reported by anything other than the linked action are ignored.
    if (actionLink_ && Sender == actionLink_->Action()) ActionChange(Sender, false);
}

void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
    // Only TCustomAction carries these values; other actions copy nothing. With CheckDefaults,
    // only fields still at their default are taken from the action.
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    if (!CheckDefaults || caption_.empty()) SetCaption(action->Caption());
    if (!CheckDefaults || !checked_) SetChecked(action->Checked());
    if (!CheckDefaults || enabled_) SetEnabled(action->Enabled());
    if (!CheckDefaults || hint_.empty()) SetHint(action->Hint());
    if (!CheckDefaults || shortCut_ == 0) SetShortCut(action->ShortCut());
    if (!CheckDefaults || visible_) SetVisible(action->Visible());
    if (!CheckDefaults || groupIndex_ == 0) SetGroupIndex(action->GroupIndex());
    if (!CheckDefaults || !autoCheck_) SetAutoCheck(action->AutoCheck());
    if (!CheckDefaults || imageIndex_ < 0) SetImageIndex(action->ImageIndex());
}

void TMenuItem::Loaded() {
    TComponent::Loaded();
    // After streaming, the linked action's values are applied once more over the values that were
    // loaded.
    if (actionLink_ && actionLink_->Action()) ActionChange(actionLink_->Action(), false);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && actionLink_ && AComponent == actionLink_->Action()) SetAction(nullptr);
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (parent_) parent_->Remove(this);
    // A menu target receives the item under its root item. Any other target leaves the item
    // detached.
    if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
    else if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
    // A top item reports its menu rather than the root item, which is its stored parent.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root item is owned by the menu and marked as its root through menu_.
    items_ = new TMenuItem(this);
    items_->menu_ = this;
}

TMenu::~TMenu() = default;

void TMenu::BeforeDestruction() {
    if (items_) {
        TMenuItem* root = items_;
        // items_ and menu_ are cleared before the root is freed, so changes made during that
        // teardown reach no menu.
        items_ = nullptr;
        root->menu_ = nullptr;
        FreeObject(root);
    }
    TComponent::BeforeDestruction();
}

void TMenu::MenuChanged(TMenuItem*, bool) {
    // The base menu only raises OnChange; TMainMenu adds the bar update on top of this.
    if (OnChange) OnChange(this);
}

void TMenu::SetImages(TCustomImageList* Value) {
    images_ = Value;
    // Notification clears images_ when the list is destroyed.
    if (Value) Value->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

namespace {
TMenuItem* FindShortCut(TMenuItem* parent, TShortCut shortCut) {
    // The search is depth-first in item order, and the first match wins, even a disabled or hidden
    // item.
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->ShortCut() == shortCut) return item;
        if (TMenuItem* found = FindShortCut(item, shortCut)) return found;
    }
    return nullptr;
}

enum TClickResult { crDisabled, crClicked, crShortCutMoved };

// The items above run their clicks first, as when their menus are opened.
TClickResult ClickChain(TMenuItem* item, TShortCut shortCut, bool top) {
    if (!item) return crClicked;
    TClickResult r = ClickChain(item->Parent(), shortCut, false);
    if (r != crClicked) return r;
    if (!item->Parent()) return crClicked;  // the root
    if (!item->Enabled()) return crDisabled;
    item->InitiateAction();
    if (top && item->ShortCut() != shortCut) return crShortCutMoved;
    // The action update may have disabled the item, so Enabled is tested again before the click.
    if (!item->Enabled()) return crDisabled;
    item->Click();
    return crClicked;
}
}  // namespace

TMenuItem* TMenu::FindItem(int Value, TFindItemKind Kind) const {
    if (Kind != fkShortCut || !items_) return nullptr;
    return FindShortCut(items_, static_cast<TShortCut>(Value));
}

bool TMenu::IsShortCut(TMessage& Message) {
    // Only key-down messages can be shortcuts.
    if (Message.Msg != CN_KEYDOWN && Message.Msg != CN_SYSKEYDOWN && Message.Msg != WM_KEYDOWN &&
        Message.Msg != WM_SYSKEYDOWN)
        return false;
    TShortCut shortCut = ShortCutFromMessage(Message);
    if (shortCut == 0) return false;
    // A disabled item leaves the key to the focused control.
    for (int tries = 0; tries < 8; ++tries) {
        TMenuItem* item = FindItem(shortCut, fkShortCut);
        if (!item) return false;
        const TClickResult result = ClickChain(item, shortCut, true);
        // A disabled item returns false, so the key goes on to the focused control.
        if (result != crShortCutMoved) return result == crClicked;
    }
    return true;
}

// ---------------------------------------------------------------- TMainMenu

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {
    // Only a menu owned by a form hooks the form's shortcut handling.
    owningForm_ = dynamic_cast<TCustomForm*>(AOwner);
    if (owningForm_) owningForm_->AddShortCutHandler(Delegate<bool(TMessage&)>(this, &TMainMenu::FormShortCut));
}

void TMainMenu::BeforeDestruction() {
    // A form that is being destroyed is not called back.
    if (owningForm_ && !owningForm_->InState(csDestroying)) {
        owningForm_->RemoveShortCutHandler(Delegate<bool(TMessage&)>(this, &TMainMenu::FormShortCut));
        if (owningForm_->Menu() == this) owningForm_->SetMenu(nullptr);
    }
    owningForm_ = nullptr;
    TMenu::BeforeDestruction();
}

TCustomForm* TMainMenu::Form() const {
    // A form on its way out answers nothing more.
    if (!owningForm_ || owningForm_->InState(csDestroying)) return nullptr;
    // A menu owned by a form but not assigned to it gives null.
    return owningForm_->Menu() == this ? owningForm_ : nullptr;
}

bool TMainMenu::FormShortCut(TMessage& Message) {
    // Only the menu the form shows answers its keys.
    if (!Form()) return false;
    return IsShortCut(Message);
}

bool TMainMenu::IsShortCut(TMessage& Message) {
    if (TMenu::IsShortCut(Message)) return true;
    TShortCut shortCut = ShortCutFromMessage(Message);
    // Only Alt with no other modifier, plus a key, is looked at here. The low byte is compared
    // with the upper-cased hotkey of each visible, enabled top item.
    if ((shortCut & ~0xFF) != scAlt || !Items()) return false;
    // Alt with the accelerator of an item of the bar opens it.
    char key = static_cast<char>(shortCut & 0xFF);
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* item = Items()->Items(i);
        if (!item->Visible() || !item->Enabled() || GetHotkey(item->Caption()) != key) continue;
        if (TMenuBarWidget* bar = BarOf(Form(), false)) {
            // Marks that item on the bar when the bar exists. A top item without children is
            // clicked directly, and the key counts as handled even without a bar.
            if (item->Native()->Action) bar->setActiveAction(item->Native()->Action);
        }
        if (item->Count() == 0) item->Click();
        return true;
    }
    return false;
}

void TMainMenu::MenuChanged(TMenuItem* Item, bool Rebuild) {
    TMenu::MenuChanged(Item, Rebuild);
    TCustomForm* form = Form();
    // Changes in place, menus not shown by the form, and forms without a handle stop here.
    if (!Rebuild || !form || !form->HandleAllocated()) return;
    if (TMenuBarWidget* bar = BarOf(form, false)) bar->Dirty = true;
    // The bar is built again as the window lays out its frame.
    UpdateWindowFrame(form->Handle());
}

// ---------------------------------------------------------------- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (popupComponent_ == Value) return;
    // The free notification moves to the new component, so popupComponent_ is cleared if it is
    // freed.
    if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::Popup(int X, int Y) {
    // The order is: OnPopup, update the top items' actions, show the menu and wait, OnClose, and
    // only then click the chosen item.
    DoPopup(this);
    for (int i = 0; Items() && i < Items()->Count(); ++i) Items()->Items(i)->InitiateAction();
    TMenuItem* chosen = nullptr;
    if (Runner()) {
        chosen = Runner()(this, TPoint(X, Y));
    } else {
        QMenu menu;
        if (Screen) menu.setFont(ToQFont(Screen->MenuFont()));
        // popup true means that leaves have no trigger handler, and the choice comes back from
        // exec.
        FillMenu(&menu, Items(), true);
        int width = menu.sizeHint().width();
        // Alignment moves X by the menu's width: with width 120 and X 300, paRight gives 180 and
        // paCenter gives 240.
        if (alignment_ == paRight) X -= width;
        else if (alignment_ == paCenter) X -= width / 2;
        chosen = ItemOf(menu.exec(QPoint(X, Y)));
    }
    if (OnClose) OnClose(this);
    // The chosen item is clicked only if OnClose, or anything before it, has not freed it.
    if (chosen && LiveItems().count(chosen)) chosen->Click();
}

// ---------------------------------------------------------------- published

#include "platform/rtti/Published.h"

TESK_PUBLISHED(TMenuItem) {
    // Each property is registered with its getter and setter, and most with the default that a new
    // item starts with.
    Property("Action", &T::Action, &T::SetAction);
    Property("AutoCheck", &T::AutoCheck, &T::SetAutoCheck).Default(false);
    Property("Break", &T::Break, &T::SetBreak).Default(mbNone);
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("Checked", &T::Checked, &T::SetChecked).Default(false);
    Property("Default", &T::Default, &T::SetDefault).Default(false);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    Property("HelpContext", &T::HelpContext, &T::SetHelpContext).Default(0);
    Property("Hint", &T::Hint, &T::SetHint);
    Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    Property("RadioItem", &T::RadioItem, &T::SetRadioItem).Default(false);
    Property("ShortCut", TypeInfoTShortCut(), &T::ShortCut, &T::SetShortCut).Default(0);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    Property("OnClick", &T::OnClick, &T::OnClick);
}

TESK_PUBLISHED(TMenu) {}

TESK_PUBLISHED(TMainMenu) {
    Property("AutoMerge", &T::AutoMerge, &T::SetAutoMerge).Default(false);
    Property("Images", &T::Images, &T::SetImages);
    Property("OnChange", &T::OnChange, &T::OnChange);
}

TESK_PUBLISHED(TPopupMenu) {
    Property("Alignment", &T::Alignment, &T::SetAlignment).Default(paLeft);
    Property("AutoPopup", &T::AutoPopup, &T::SetAutoPopup).Default(true);
    Property("Images", &T::Images, &T::SetImages);
    Property("TrackButton", &T::TrackButton, &T::SetTrackButton).Default(tbRightButton);
    Property("OnChange", &T::OnChange, &T::OnChange);
    Property("OnClose", &T::OnClose, &T::OnClose);
    Property("OnPopup", &T::OnPopup, &T::OnPopup);
}
