// Combo boxes and list boxes.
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
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/gui/Clipboard.h"
#include "platform/gui/ControlProps_p.h"
#include "platform/gui/Controls_p.h"
#include "platform/gui/EditMenu.h"
#include "platform/gui/StdCtrls_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/WinApi_p.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------- TCustomComboBox

namespace {

// Forwards the popup's opening and closing to the two callbacks, each run through FromWidget:
// DroppingDown before the list is shown, ClosedUp after it is hidden, so a handler for the opening
// can still change the items about to be listed.
class TNativeComboBox final : public QComboBox {
public:
    TNativeComboBox() { setContextMenuPolicy(Qt::NoContextMenu); }
    std::function<void()> DroppingDown;
    std::function<void()> ClosedUp;
    void showPopup() override {
        if (DroppingDown) FromWidget(DroppingDown);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (ClosedUp) FromWidget(ClosedUp);
    }
};

}  // namespace

// Couples the Qt combo box with copies of its item texts and objects, kept in the same order as
// the widget's rows; every TComboBoxStrings edit changes all three together.
struct TComboNative final : TNativeWidget {
    TComboNative() : TNativeWidget(new TNativeComboBox()) {
        TextBox = true;
        Background = true;
    }
    QComboBox* Combo() const { return static_cast<QComboBox*>(Widget.data()); }
    // Beside the items, in their order: their texts as the program gave them
    // (sorted inserts search these, no item is converted back from the
    // widget's text) and their objects.
    std::vector<AnsiString> Texts;
    std::vector<TObject*> Objects;
};

namespace {

// Exposes the combo box's items as a TStrings, keeping the widget rows and the native Texts and
// Objects vectors in step; every edit blocks the widget's signals so the program's own changes
// never reach the user events.
class TComboBoxStrings final : public TStrings {
public:
    TComboBoxStrings(TCustomComboBox* owner, TComboNative* native) : owner_(owner), native_(native) {}
    const char* ClassName() const override { return "TComboBoxStrings"; }

    int Add(const AnsiString& S) override { return AddObject(S, nullptr); }
    // With Sorted set, upper_bound puts S after any equal items, so equal texts keep the order
    // they were added in; for example, adding "b" to "a", "b", "c" gives index 2.
    int AddObject(const AnsiString& S, TObject* AObject) override {
        int index = GetCount();
        if (owner_->Sorted()) {
            // The first place whose item sorts after S: the items stay in order.
            const auto& texts = native_->Texts;
            index = static_cast<int>(std::upper_bound(texts.begin(), texts.end(), S,
                                                      [](const AnsiString& s, const AnsiString& item) {
                                                          return AnsiCompareText(s, item) < 0;
                                                      }) -
                                     texts.begin());
        }
        InsertObject(index, S, AObject);
        return index;
    }
    // All in one change of the widget's list: a sorted box sorts once, not
    // an insert at a time, so a list of a million names fills at once.
    void AddStrings(TStrings* Strings) override {
        // An empty source returns at once, so it neither clears nor refills the widget.
        const int added = Strings->Count();
        if (added == 0) return;
        QSignalBlocker block(Combo());
        const QString text = Combo()->isEditable() ? Combo()->currentText() : QString();
        const int current = Combo()->currentIndex();
        // Was holds an item's index before the merge, or -1 for a new one, so the old choice can
        // be found again after sorting.
        struct Item {
            AnsiString Text;
            TObject* Object;
            int Was;
        };
        std::vector<Item> all;
        all.reserve(native_->Texts.size() + static_cast<size_t>(added));
        for (size_t i = 0; i < native_->Texts.size(); ++i)
            all.push_back({native_->Texts[i], native_->Objects[i], static_cast<int>(i)});
        for (int i = 0; i < added; ++i) all.push_back({Strings->Strings(i), Strings->Objects(i), -1});
        // A stable sort over old items followed by new ones keeps old items ahead of new ones that
        // compare equal, as AddObject does; for example, old "b", "d" with index 1 chosen, plus
        // new "a", "c", gives "a", "b", "c", "d" with index 3 chosen.
        if (owner_->Sorted())
            std::stable_sort(all.begin(), all.end(),
                             [](const Item& a, const Item& b) { return AnsiCompareText(a.Text, b.Text) < 0; });
        QStringList shown;
        shown.reserve(static_cast<qsizetype>(all.size()));
        native_->Texts.clear();
        native_->Objects.clear();
        int chosen = -1;
        for (size_t i = 0; i < all.size(); ++i) {
            shown.push_back(ToQString(all[i].Text));
            native_->Texts.push_back(std::move(all[i].Text));
            native_->Objects.push_back(all[i].Object);
            if (current >= 0 && all[i].Was == current) chosen = static_cast<int>(i);
        }
        // Rebuilding the widget's list in one clear and one addItems call avoids a separate insert
        // and row shift for each added item.
        Combo()->clear();
        Combo()->addItems(shown);
        // Adding items changes neither the choice nor the text.
        Combo()->setCurrentIndex(chosen);
        // Reapplies the text typed before the rebuild, in case clear() or setCurrentIndex() left
        // the edit showing something else.
        if (Combo()->isEditable() && Combo()->currentText() != text) Combo()->setEditText(text);
    }
    void Clear() override {
        QSignalBlocker block(Combo());
        Combo()->clear();
        native_->Texts.clear();
        native_->Objects.clear();
    }
    void Delete(int Index) override {
        CheckIndex(Index);
        QSignalBlocker block(Combo());
        Combo()->removeItem(Index);
        native_->Texts.erase(native_->Texts.begin() + Index);
        native_->Objects.erase(native_->Objects.begin() + Index);
    }
    void Insert(int Index, const AnsiString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const AnsiString& S, TObject* AObject) override {
        // Index may equal the count, which appends.
        if (Index < 0 || Index > GetCount()) Error("List index out of bounds (%d)", Index);
        QSignalBlocker block(Combo());
        // Adding an item changes neither the choice nor the text.
        QString text = Combo()->isEditable() ? Combo()->currentText() : QString();
        int current = Combo()->currentIndex();
        Combo()->insertItem(Index, ToQString(S));
        native_->Texts.insert(native_->Texts.begin() + Index, S);
        native_->Objects.insert(native_->Objects.begin() + Index, AObject);
        // A Qt combo box makes the first item inserted into an empty list current, so a box with
        // no choice is reset to none here.
        if (current < 0) Combo()->setCurrentIndex(-1);
        if (Combo()->isEditable() && Combo()->currentText() != text) Combo()->setEditText(text);
    }

protected:
    // Reads the stored text rather than the widget's row, so a string comes back exactly as it was
    // given, with no round trip through QString.
    AnsiString Get(int Index) const override {
        CheckIndex(Index);
        return native_->Texts[static_cast<size_t>(Index)];
    }
    void Put(int Index, const AnsiString& S) override {
        CheckIndex(Index);
        QSignalBlocker block(Combo());
        Combo()->setItemText(Index, ToQString(S));
        native_->Texts[static_cast<size_t>(Index)] = S;
    }
    TObject* GetObject(int Index) const override {
        CheckIndex(Index);
        return native_->Objects[static_cast<size_t>(Index)];
    }
    // Objects live only in the vector, so no widget call is needed here.
    void PutObject(int Index, TObject* AObject) override {
        CheckIndex(Index);
        native_->Objects[static_cast<size_t>(Index)] = AObject;
    }
    // The widget's row count is the count; Texts and Objects are kept at the same length.
    int GetCount() const override { return Combo()->count(); }

private:
    QComboBox* Combo() const { return native_->Combo(); }
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
    }
    TCustomComboBox* owner_;
    TComboNative* native_;
};

}  // namespace

// Starts editable with NoInsert, so pressing Enter never adds the typed text to the list. Only
// activated, a pick by the user, and textEdited, typing by the user, are connected, so changes
// made in code raise no events.
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWidgetControl(AOwner, new TComboNative()) {
    auto* native = static_cast<TComboNative*>(native_);
    items_ = new TComboBoxStrings(this, native);
    auto* combo = static_cast<TNativeComboBox*>(native->Combo());
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // dropDownCount_ is applied as it stands here; later changes go through SetDropDownCount,
    // which keeps the value at 1 or more.
    combo->setMaxVisibleItems(dropDownCount_);
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                     [this](int index) { FromWidget([this, index] { UserChose(index); }); });
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this] { FromWidget([this] { UserTyped(); }); });
    combo->DroppingDown = [this] { DropDown(); };
    combo->ClosedUp = [this] { CloseUp(); };
    // OnClick is a choice from the list, not a press of the mouse.
    controlStyle_ = csCaptureMouse | csSetCaption | csDoubleClicks | csFixedHeight;
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox() { delete items_; }

void TCustomComboBox::SetItems(TStrings* Value) { items_->Assign(Value); }

// Switching between editable and non-editable makes Qt replace the line edit, so the new edit
// needs its own textEdited connection. If the window already exists, it is also passed to
// InstallEventBridge with the handle.
void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    auto* native = static_cast<TComboNative*>(native_);
    QComboBox* combo = native->Combo();
    QSignalBlocker block(combo);
    bool editable = Value == csDropDown || Value == csSimple;
    if (combo->isEditable() != editable) {
        combo->setEditable(editable);
        if (editable) {
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                             [this] { FromWidget([this] { UserTyped(); }); });
            if (HandleAllocated()) InstallEventBridge(combo->lineEdit(), Handle());
        }
    }
}

// -1 when no item is chosen; typed text that matches no item also leaves -1.
int TCustomComboBox::ItemIndex() { return static_cast<TComboNative*>(native_)->Combo()->currentIndex(); }

void TCustomComboBox::SetItemIndex(int Value) {
    // During loading only the value is stored; Loaded applies it after the items have been read.
    if (InState(csLoading)) {
        // A definition may name the choice before the items: it is made once all is read.
        loadedIndex_ = Value;
        return;
    }
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    // Anything outside -1 to count - 1 becomes -1; for example, 5 in a box of 3 items clears the
    // choice and, in an editable box, the text.
    if (Value < -1 || Value >= combo->count()) Value = -1;
    QSignalBlocker block(combo);
    // The line edit's own signals are blocked as well, so emptying the text below does not come
    // back as typing.
    QSignalBlocker blockEdit(combo->lineEdit());
    combo->setCurrentIndex(Value);
    if (Value < 0 && combo->isEditable()) combo->setEditText(QString());
}

void TCustomComboBox::SetSorted(bool Value) {
    if (sorted_ == Value) return;
    sorted_ = Value;
    // Turning Sorted off leaves the items in their present order.
    if (!Value) return;
    // The items already there take their places.
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    QSignalBlocker block(combo);
    // The chosen item is remembered by its text, because its index changes with the sort.
    AnsiString chosen = ItemIndex() >= 0 ? items_->Strings(ItemIndex()) : AnsiString();
    bool hadChoice = ItemIndex() >= 0;
    std::vector<std::pair<AnsiString, TObject*>> all;
    for (int i = 0; i < items_->Count(); ++i) all.emplace_back(items_->Strings(i), items_->Objects(i));
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    items_->Clear();
    // Inserts at the end rather than calling Add: the list is already in order, so no sorted
    // search is needed.
    for (auto& [s, o] : all) items_->InsertObject(items_->Count(), s, o);
    // IndexOf finds the item again by text, so when texts are repeated the choice is whichever
    // match IndexOf returns.
    if (hadChoice) SetItemIndex(items_->IndexOf(chosen));
}

void TCustomComboBox::SetDropDownCount(int Value) {
    // Stores the value as given, but the widget shows at least one row, so 0 or a negative value
    // lists one row.
    dropDownCount_ = Value;
    static_cast<TComboNative*>(native_)->Combo()->setMaxVisibleItems(std::max(1, Value));
}

void TCustomComboBox::SetMaxLength(int Value) {
    maxLength_ = Value;
    // 0 or a negative value means no limit set by the program, and the edit gets 32767 characters.
    if (QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit()) e->setMaxLength(Value > 0 ? Value : 32767);
}

// Reports whether the popup's view is on screen, not a flag kept by this class.
bool TCustomComboBox::DroppedDown() {
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    return combo->view() && combo->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    if (Value) combo->showPopup();
    else combo->hidePopup();
}

int TCustomComboBox::SelStart() {
    QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit();
    if (!e) return 0;
    // With no selection the caret position counts as the start, so SelLength is 0 and SelStart is
    // where typing would go.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomComboBox::SetSelStart(int Value) {
    if (QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit()) e->setCursorPosition(Value);
}

int TCustomComboBox::SelLength() {
    QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit();
    return e && e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(int Value) {
    // The new length is measured from SelStart, so setting SelStart first and then SelLength
    // selects that range.
    if (QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit()) e->setSelection(SelStart(), Value);
}

AnsiString TCustomComboBox::SelText() {
    QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit();
    return e ? FromQString(e->selectedText()) : AnsiString();
}

void TCustomComboBox::SelectAll() {
    if (QLineEdit* e = static_cast<TComboNative*>(native_)->Combo()->lineEdit()) e->selectAll();
}

// Returns the whole box's width (frame and arrow included) that the current style needs to show
// Text at the font's line height.
int TCustomComboBox::WidthToShow(const AnsiString& Text) {
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = ToQString(Text);
    const QSize text(combo->fontMetrics().horizontalAdvance(option.currentText), combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
}

// Clearing the items alone can leave typed text in the edit, so the text is emptied too.
void TCustomComboBox::Clear() {
    items_->Clear();
    SetText(AnsiString());
}

// A pick from the list fires OnClick and then OnSelect, or OnChange when there is no OnSelect.
void TCustomComboBox::UserChose(int Index) {
    (void)Index;
    Click();
    Select();
}

void TCustomComboBox::UserTyped() { Change(); }

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::UpdateNativeLook() { TWidgetControl::UpdateNativeLook(); }

// Runs after the base class so that the items read during loading exist before the stored choice
// is applied; the reset to -1 stops a later load from reusing it.
void TCustomComboBox::Loaded() {
    TWidgetControl::Loaded();
    if (loadedIndex_ >= 0) SetItemIndex(loadedIndex_);
    loadedIndex_ = -1;
}

void TCustomComboBox::Dispatch(TMessage& Message) { TWidgetControl::Dispatch(Message); }

void TCustomComboBox::DefaultHandler(TMessage& Message) {
    QComboBox* combo = static_cast<TComboNative*>(native_)->Combo();
    // get and set let HandleTextMessage read and write the box's text for the text messages.
    auto get = [&] { return FromQString(combo->currentText()); };
    auto set = [&](const AnsiString& t) {
        QSignalBlocker block(combo);
        if (combo->isEditable()) {
            QSignalBlocker blockEdit(combo->lineEdit());
            // findText with MatchFixedString ignores case, so the exact comparison below chooses
            // an item only when the case matches as well; "apple" with an item "Apple" sets the
            // text but chooses nothing.
            int i = combo->findText(ToQString(t), Qt::MatchFixedString);
            if (i >= 0 && combo->itemText(i) == ToQString(t)) combo->setCurrentIndex(i);
            combo->setEditText(ToQString(t));
        } else {
            // A list without an edit shows the item of that text, if there is one.
            combo->setCurrentIndex(combo->findText(ToQString(t), Qt::MatchFixedString));
        }
    };
    if (HandleTextMessage(this, Message, get, set)) return;
    switch (Message.Msg) {
        case WM_GETDLGCODE:
            // Arrow keys always go to the box; characters and selection messages only when it has
            // an edit.
            Message.Result = DLGC_WANTARROWS | (combo->isEditable() ? DLGC_WANTCHARS | DLGC_HASSETSEL : 0);
            return;
        case WM_PASTE:
            if (QLineEdit* e = combo->lineEdit()) {
                AnsiString text = Clipboard()->AsText();
                // Only the clipboard's first line is pasted, cut at the first CR or LF: "ab\r\ncd"
                // pastes "ab".
                size_t brk = text.find_first_of("\r\n");
                if (brk != AnsiString::npos) text.resize(brk);
                e->insert(ToQString(text));
                // The edit's insert does not emit textEdited, so OnChange is raised here by hand.
                Change();
            }
            return;
        case WM_COPY:
        case WM_CUT:
            if (QLineEdit* e = combo->lineEdit(); e && e->hasSelectedText()) {
                Clipboard()->SetAsText(FromQString(e->selectedText()));
                if (Message.Msg == WM_CUT) {
                    e->del();
                    Change();
                }
            }
            return;
        // The edit's own messages, which its menu sends.
        case EM_GETSEL:
            if (QLineEdit* e = combo->lineEdit()) {
                const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
                const int end = e->hasSelectedText() ? e->selectionEnd() : start;
                StoreSel(Message, start, end);
                // The result packs start and end into the low and high 16 bits, each capped at
                // 0xFFFF; larger positions reach the caller only through StoreSel.
                Message.Result = MAKELPARAM(std::min(start, 0xFFFF), std::min(end, 0xFFFF));
                return;
            }
            break;
        case EM_SETSEL:
            if (QLineEdit* e = combo->lineEdit()) {
                const int length = static_cast<int>(e->text().size());
                // WParam is read as a signed 32-bit start and LParam as the end, both clamped to
                // the text; a negative end selects up to the end, so start 2, end -1 in "hello"
                // selects "llo".
                const int start = std::clamp(static_cast<int>(static_cast<int32_t>(Message.WParam)), 0, length);
                const int end = Message.LParam < 0 ? length : std::clamp(static_cast<int>(Message.LParam), 0, length);
                e->setSelection(start, end - start);
                return;
            }
            break;
        case EM_CANUNDO:
            Message.Result = combo->lineEdit() && combo->lineEdit()->isUndoAvailable() ? 1 : 0;
            return;
        case EM_UNDO:
        case WM_UNDO:
            if (QLineEdit* e = combo->lineEdit(); e && e->isUndoAvailable()) {
                e->undo();
                Change();
            }
            // Result is 1 whether or not there was anything to undo.
            Message.Result = 1;
            return;
        case WM_CLEAR:
            if (QLineEdit* e = combo->lineEdit(); e && e->hasSelectedText()) {
                e->del();
                Change();
            }
            return;
        case WM_CONTEXTMENU:
            // Over the edit, the edit's menu; over the arrow, what any window does.
            if (QLineEdit* e = combo->lineEdit()) {
                const TPoint p = MessagePoint(Message);
                // A point of (-1, -1) comes from the keyboard, so the edit's menu is shown without
                // a test of the mouse position.
                const bool keyboard = p.X == -1 && p.Y == -1;
                if (keyboard || e->rect().contains(e->mapFromGlobal(QPoint(p.X, p.Y)))) {
                    EditContextMenu(this, Message, {});
                    return;
                }
            }
            break;
        case WM_CHAR:
            // The clipboard characters go through the program's clipboard.
            if (combo->isEditable()) {
                // 3, 22 and 24 are the control codes of Ctrl+C, Ctrl+V and Ctrl+X; they are turned
                // into the clipboard messages above, so pasting also keeps to the first line.
                switch (Message.WParam & 0xFF) {
                    case 3: Perform(WM_COPY, 0, 0); return;
                    case 22: Perform(WM_PASTE, 0, 0); return;
                    case 24: Perform(WM_CUT, 0, 0); return;
                    default: break;
                }
            }
            break;
        default: break;
    }
    TWidgetControl::DefaultHandler(Message);
}

// ---------------------------------------------------------------- TCustomListBox

class TListBoxStrings final : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox* owner) : owner_(owner) {}
    const char* ClassName() const override { return "TListBoxStrings"; }

    int Add(const AnsiString& S) override { return AddObject(S, nullptr); }
    int AddObject(const AnsiString& S, TObject* AObject) override {
        int index = GetCount();
        // upper_bound places S after equal texts, so equal items keep the order they were added
        // in.
        if (owner_->Sorted()) {
            // The first place whose item sorts after S.
            index = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), S,
                                                      [](const AnsiString& s, const auto& item) {
                                                          return AnsiCompareText(s, item.first) < 0;
                                                      }) -
                                     items_.begin());
        }
        InsertObject(index, S, AObject);
        return index;
    }
    void Clear() override {
        items_.clear();
        // An empty list has no choice and shows from its first row.
        owner_->itemIndex_ = -1;
        owner_->topIndex_ = 0;
        Changed();
    }
    void Delete(int Index) override {
        CheckIndex(Index);
        items_.erase(items_.begin() + Index);
        // Removing the chosen item leaves none chosen; removing one above it moves the index down,
        // so with index 3 chosen, deleting 1 leaves 2.
        if (owner_->itemIndex_ == Index) owner_->itemIndex_ = -1;
        else if (owner_->itemIndex_ > Index) --owner_->itemIndex_;
        Changed();
    }
    void Insert(int Index, const AnsiString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const AnsiString& S, TObject* AObject) override {
        if (Index < 0 || Index > GetCount()) Error("List index out of bounds (%d)", Index);
        items_.insert(items_.begin() + Index, {S, AObject});
        // Inserting at or above the chosen item moves the index down a row: with 2 chosen,
        // inserting at 2 makes it 3. A choice of -1 never moves, since Index is never negative
        // here.
        if (owner_->itemIndex_ >= Index) ++owner_->itemIndex_;
        Changed();
    }
    // Called only by SetSorted; a stable sort keeps items with equal texts in their present order.
    void Sort() {
        std::stable_sort(items_.begin(), items_.end(),
                         [](auto& a, auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
        Changed();
    }

protected:
    AnsiString Get(int Index) const override {
        CheckIndex(Index);
        return items_[static_cast<size_t>(Index)].first;
    }
    void Put(int Index, const AnsiString& S) override {
        CheckIndex(Index);
        items_[static_cast<size_t>(Index)].first = S;
        Changed();
    }
    TObject* GetObject(int Index) const override {
        CheckIndex(Index);
        return items_[static_cast<size_t>(Index)].second;
    }
    void PutObject(int Index, TObject* AObject) override {
        CheckIndex(Index);
        items_[static_cast<size_t>(Index)].second = AObject;
    }
    int GetCount() const override { return static_cast<int>(items_.size()); }
    void SetUpdateState(bool Updating) override {
        // When the last BeginUpdate is ended, one Changed call stands for all the changes made
        // during the update.
        if (!Updating) Changed();
    }

private:
    void Changed() {
        // Inside BeginUpdate/EndUpdate, changes do not repaint; SetUpdateState sends one call at
        // the end.
        if (UpdateCount() == 0) owner_->ItemsChanged();
    }
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
    }
    TCustomListBox* owner_;
    std::vector<std::pair<AnsiString, TObject*>> items_;
};

// Draws its rows itself on the control's canvas, scrolling by whole rows from topIndex_; the row
// height starts from the font's text height.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), items_(new TListBoxStrings(this)) {
    controlStyle_ = csSetCaption | csDoubleClicks | csOpaque | csCaptureMouse | csClickEvents;
    repaintOnFocusChange_ = true;
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    itemHeight_ = FontTextHeight(Font());
}

TCustomListBox::~TCustomListBox() { delete items_; }

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // The sunken client edge comes from the window's creation style, which is why SetBorderStyle
    // recreates the window.
    if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // UpdateScrollBar does nothing until there is a handle, so the new window gets its range and
    // position here.
    UpdateScrollBar();
}

void TCustomListBox::SetItems(TStrings* Value) { items_->Assign(Value); }

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    // Going back to the standard style drops any custom height and uses the font's height again.
    if (Value == lbStandard) itemHeight_ = FontTextHeight(Font());
    ItemsChanged();
}

// In virtual mode the count is set through SetCount and the item strings are ignored.
int TCustomListBox::Count() const { return IsVirtual() ? virtualCount_ : items_->Count(); }

void TCustomListBox::SetCount(int Value) {
    if (!IsVirtual()) return;
    // A negative count becomes 0, and a choice beyond the new end is cleared.
    virtualCount_ = std::max(0, Value);
    if (itemIndex_ >= virtualCount_) itemIndex_ = -1;
    ItemsChanged();
}

AnsiString TCustomListBox::ItemText(int Index) {
    // Out-of-range indexes give an empty string; in virtual mode each text is asked of OnData on
    // every call, with no caching.
    if (Index < 0 || Index >= Count()) return AnsiString();
    if (IsVirtual()) {
        AnsiString data;
        if (OnData) OnData(this, Index, data);
        return data;
    }
    return items_->Strings(Index);
}

void TCustomListBox::SetItemIndex(int Value) {
    // Values outside -1 to Count() - 1 become -1; a new choice is scrolled into view.
    if (Value < -1 || Value >= Count()) Value = -1;
    if (itemIndex_ == Value) return;
    itemIndex_ = Value;
    if (Value >= 0) MakeVisible(Value);
    Invalidate();
}

void TCustomListBox::SetItemHeight(int Value) {
    if (Value <= 0 || itemHeight_ == Value) return;
    // Standard lists take their height from the font, so a height set here only counts in the
    // other styles.
    if (style_ == lbStandard) return;  // the font decides
    itemHeight_ = Value;
    ItemsChanged();
}

void TCustomListBox::SetTopIndex(int Value) {
    // Keeps the last page full: with 50 items and 10 visible rows the top can be 0 to 40, so
    // SB_BOTTOM's Count() lands on 40.
    int maxTop = std::max(0, Count() - VisibleRows());
    Value = std::clamp(Value, 0, maxTop);
    if (topIndex_ == Value) return;
    topIndex_ = Value;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
    if (sorted_ == Value) return;
    sorted_ = Value;
    // Turning Sorted off keeps the present order.
    if (Value) static_cast<TListBoxStrings*>(items_)->Sort();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

// Counts only whole rows, at least one: a client height of 97 with 16-pixel rows gives 6; a zero
// height is read as 1 to avoid dividing by zero.
int TCustomListBox::VisibleRows() { return std::max(1, ClientHeight() / std::max(1, itemHeight_)); }

// With Existing set, points outside the client area or past the last item give -1. Otherwise a
// point above gives the row before the top, and a row past the end gives Count(), the place after
// the last item. For example, with top 5 and 16-pixel rows, Y = 40 gives 7.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    TRect client = ClientRect();
    if (!PtInRect(client, Pos) && Existing) return -1;
    int index = topIndex_ + Pos.Y / std::max(1, itemHeight_);
    if (Pos.Y < 0) index = topIndex_ - 1;
    if (index < Count() && index >= 0) return index;
    return Existing ? -1 : std::max(0, Count());
}

TRect TCustomListBox::ItemRect(int Index) {
    // Rows above topIndex_ get negative tops and rows below the window fall past the client
    // height.
    int top = (Index - topIndex_) * itemHeight_;
    return TRect(0, top, ClientWidth(), top + itemHeight_);
}

void TCustomListBox::Clear() {
    if (IsVirtual()) SetCount(0);
    else items_->Clear();
}

// Runs after any change to the count, the row height or the size: it pulls the top back so the
// last page stays full, drops a choice that no longer exists and refreshes the scroll bar and the
// picture.
void TCustomListBox::ItemsChanged() {
    int maxTop = std::max(0, Count() - VisibleRows());
    if (topIndex_ > maxTop) topIndex_ = maxTop;
    if (itemIndex_ >= Count()) itemIndex_ = -1;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    int rows = VisibleRows();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range runs over item indexes and the page is the visible rows, so the thumb covers
    // exactly the rows shown; with 50 items and 10 rows it moves from 0 to 40.
    si.nMax = std::max(0, Count() - 1);
    si.nPage = static_cast<UINT>(rows);
    si.nPos = topIndex_;
    SetScrollInfo(Handle(), SB_VERT, &si, 1);
    // The bar shows only when some items do not fit.
    ShowScrollBar(Handle(), SB_VERT, Count() > rows);
}

void TCustomListBox::MakeVisible(int Index) {
    // Scrolls just enough: above the top it becomes the top row, below the last visible row it
    // becomes the bottom one; with top 0 and 6 rows, index 8 sets the top to 3.
    if (Index < topIndex_) SetTopIndex(Index);
    else if (Index >= topIndex_ + VisibleRows()) SetTopIndex(Index - VisibleRows() + 1);
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    // Owner-draw styles with no OnDrawItem are drawn like a standard list.
    bool owner = style_ == lbOwnerDrawFixed || style_ == lbOwnerDrawVariable || style_ == lbVirtualOwnerDraw;
    if (owner && OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas* canvas = Canvas();
    // Paint has already set the brush and font for this row's state, so this fill gives the
    // highlight or the normal background.
    canvas->FillRect(Rect);
    if (Index < Count()) {
        AnsiString text = ItemText(Index);
        TRect r = Rect;
        r.Left += 2;
        // A clear brush lets the text go onto the row's fill without painting its own background;
        // DT_NOPREFIX shows '&' as it is.
        canvas->Brush()->SetStyle(bsClear);
        DrawText(TextDC(canvas), text.c_str(), static_cast<int>(text.size()), &r,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void TCustomListBox::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    TRect client = ClientRect();
    canvas->FillRect(client);
    // One extra row is drawn so that a partly visible row at the bottom is painted too.
    int rows = VisibleRows() + 1;
    for (int i = topIndex_; i < Count() && i < topIndex_ + rows; ++i) {
        TRect r = ItemRect(i);
        TOwnerDrawState state = 0;
        bool selected = i == itemIndex_;
        if (selected) state |= odSelected;
        if (selected && Focused()) state |= odFocused;
        if (!Enabled()) state |= odDisabled;
        // The font is reset for every row, because a previous row or OnDrawItem may have changed
        // it.
        canvas->Font()->Assign(Font());
        if (selected) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        } else {
            canvas->Brush()->SetColor(Color());
            if (!Enabled()) canvas->Font()->SetColor(clGrayText);
        }
        canvas->Brush()->SetStyle(bsSolid);
        DrawItem(i, r, state);
        // The focus frame is drawn after the item, so it shows for owner-drawn items as well.
        if (state & odFocused) canvas->DrawFocusRect(r);
    }
}

void TCustomListBox::SelectFromUser(int Index) {
    if (Index < 0 || Index >= Count()) return;
    // OnClick fires only when the choice really changes, so clicking or dragging over the chosen
    // item does not repeat it.
    bool changed = Index != itemIndex_;
    SetItemIndex(Index);
    if (changed) Click();
}

int TCustomListBox::SelectString(int Start, const AnsiString& Prefix) {
    int count = Count();
    if (count == 0) return -1;
    // The search starts after Start and wraps round; with 4 items and Start 2 it tries 3, 0, 1, 2,
    // and Start -1 tries 0 to 3.
    if (Start < -1 || Start >= count) Start = -1;
    AnsiString p = AnsiUpperCase(Prefix);
    for (int n = 1; n <= count; ++n) {
        int i = (Start + n) % count;
        AnsiString t = AnsiUpperCase(ItemText(i));
        // Both sides are upper-cased, so the prefix test ignores case; an empty prefix matches the
        // first item tried.
        if (t.compare(0, p.size(), p) == 0) {
            SetItemIndex(i);
            return i;
        }
    }
    return -1;
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        int index = ItemAtPos(TPoint(X, Y), true);
        if (index >= 0) SelectFromUser(index);
        // tracking_ lets MouseMove keep choosing while the left button is held, even when the
        // press was below the last item.
        tracking_ = true;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (tracking_ && (Shift & ssLeft)) {
        int index = ItemAtPos(TPoint(X, Y), false);
        // Dragging above the list chooses the row before the top, which MakeVisible then scrolls
        // into view, one row per mouse move.
        if (Y < 0) index = std::max(0, topIndex_ - 1);
        // Dragging below the items chooses the last one.
        if (index >= Count()) index = Count() - 1;
        if (index >= 0) SelectFromUser(index);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    tracking_ = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomListBox::DblClick() { TCustomControl::DblClick(); }

void TCustomListBox::WMKeyDown(TMessage& Message) {
    if (DoKeyDown(Message)) return;
    int count = Count();
    // An empty list ignores navigation keys; keys already handled by OnKeyDown never get here.
    if (count == 0) return;
    int rows = VisibleRows();
    int i = itemIndex_;
    switch (Message.WParam) {
        // With nothing chosen (-1), Up and Down both choose 0.
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(count - 1, i + 1); break;
        case VK_PRIOR: i = std::max(0, i - (rows - 1)); break;
        // PageDown moves one page less a row, so the old bottom row becomes the new top: with 6
        // rows, from 2 it goes to 7; -1 is counted as 0.
        case VK_NEXT: i = std::min(count - 1, std::max(0, i) + (rows - 1)); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = count - 1; break;
        default: return;
    }
    SelectFromUser(i);
}

void TCustomListBox::WMVScroll(TMessage& Message) {
    int rows = VisibleRows();
    switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
        case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
        case SB_PAGEUP: SetTopIndex(topIndex_ - rows); break;
        case SB_PAGEDOWN: SetTopIndex(topIndex_ + rows); break;
        case SB_THUMBTRACK:
        // The thumb position comes from the high word, so only 16 bits of it are used.
        case SB_THUMBPOSITION: SetTopIndex(HIWORD(Message.WParam)); break;
        case SB_TOP: SetTopIndex(0); break;
        case SB_BOTTOM: SetTopIndex(Count()); break;
        default: break;
    }
}

void TCustomListBox::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    // A new height changes how many rows fit, and so the largest top and the scroll bar.
    ItemsChanged();
}

void TCustomListBox::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    // Only a standard list follows the font's height; the other styles keep their set height.
    if (style_ == lbStandard) {
        itemHeight_ = FontTextHeight(Font());
        ItemsChanged();
    }
}

void TCustomListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
        case WM_CHAR: {
            if (DoKeyPress(Message)) return;
            auto c = static_cast<unsigned char>(Message.WParam & 0xFF);
            // Type-ahead: the next item that starts with the letter.
            if (c >= 32) {
                int i = SelectString(itemIndex_, AnsiString(1, static_cast<char>(c)));
                if (i >= 0) Click();
            }
            return;
        }
        case WM_MOUSEWHEEL: {
            int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
            // Each 120 units of wheel movement scroll three rows the other way: -240 moves the top
            // down 6. Less than 120 scrolls nothing, since the division drops the remainder.
            SetTopIndex(topIndex_ - delta / 120 * 3);
            Message.Result = 1;
            return;
        }
        case LB_GETCOUNT: Message.Result = Count(); return;
        case LB_GETCURSEL: Message.Result = itemIndex_; return;
        case LB_SETCURSEL:
            // WParam is read as a signed 32-bit value, so -1 clears the choice; the result is the
            // index actually set.
            SetItemIndex(static_cast<int>(static_cast<int32_t>(Message.WParam)));
            Message.Result = itemIndex_;
            return;
        case LB_GETTOPINDEX: Message.Result = topIndex_; return;
        case LB_SETTOPINDEX: SetTopIndex(static_cast<int>(Message.WParam)); return;
        case LB_SELECTSTRING: {
            // The low word is read as a signed 16-bit start, so 0xFFFF searches from the first
            // item.
            int start = static_cast<int>(static_cast<int16_t>(Message.WParam & 0xFFFF));
            if ((Message.WParam & 0xFFFF) == 0xFFFF) start = -1;
            Message.Result = SelectString(start, TextIn(Message));
            return;
        }
        case LB_FINDSTRING: {
            AnsiString p = AnsiUpperCase(TextIn(Message));
            int count = Count();
            // Unlike LB_SELECTSTRING, this only finds the item, without choosing it; adding count
            // keeps the start of -1 within range. An empty list gives -1.
            int start = (Message.WParam & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(Message.WParam);
            Message.Result = -1;
            for (int n = 1; n <= count; ++n) {
                int i = (start + n + count) % count;
                if (AnsiUpperCase(ItemText(i)).compare(0, p.size(), p) == 0) {
                    Message.Result = i;
                    break;
                }
            }
            return;
        }
        case LB_GETITEMRECT:
            // Result is 1 whether or not a rectangle pointer was given.
            if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) *r = ItemRect(static_cast<int>(Message.WParam));
            Message.Result = 1;
            return;
        case LB_ITEMFROMPOINT: {
            TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            int i = ItemAtPos(p, true);
            // The low word holds the item index and the high word is 1 when the point is on no
            // item; then the low word holds the last item's index.
            Message.Result = MAKELPARAM(i < 0 ? std::max(0, Count() - 1) : i, i < 0 ? 1 : 0);
            return;
        }
        case LB_SETCOUNT: SetCount(static_cast<int>(Message.WParam)); return;
        case LB_ADDSTRING: Message.Result = items_->Add(TextIn(Message)); return;
        case LB_RESETCONTENT: Clear(); return;
        default: break;
    }
    TCustomControl::Dispatch(Message);
}
