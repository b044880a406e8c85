// Single-line edits and the memo.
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>

#include "platform/gui/Clipboard.h"
#include "platform/gui/ControlProps_p.h"
#include "platform/gui/EditMenu.h"
#include "platform/gui/StdCtrls_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtGraphics.h"
#include "platform/gui/WinApi_p.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------- edits

// What the edit control does with its widget, for a single line (QLineEdit)
// and for a memo (QPlainTextEdit). Positions are those of the program's text.
struct TEditNative : TNativeWidget {
    using TNativeWidget::TNativeWidget;
    // Set by the TCustomEdit constructor to the edit that owns this native.
    TCustomEdit* Owner = nullptr;
    // Raised around the widget's SetText during WM_SETTEXT and lowered again by a scope guard. The
    // change handler in the TCustomEdit constructor reads it to decide whether Modified is raised.
    bool SettingText = false;  // a change made by WM_SETTEXT is not the user's
    // What EM_GETMODIFY answers. Each widget text change outside WM_SETTEXT raises it, and so do
    // replace, cut and a memo's Return or Tab. WM_SETTEXT clears it, and EM_SETMODIFY sets it
    // directly.
    bool Modified = false;
    // Kept as a Qt rect, whose right and bottom are the last pixels inside. EM_GETRECT therefore
    // adds one to give back exclusive edges. A rect of zero width and height counts as null.
    QRect Formatting;          // EM_SETRECTNP, in client coordinates; empty for the whole window

    // The whole text in the program's form. Snapshot, Undo and the copy and cut path all read it.
    virtual AnsiString Text() const = 0;
    // See TCustomEdit::PrepareText; a one-line box reads at once.
    virtual void PrepareText(const std::function<void()>&) {}
    // Replaces the whole text. WM_SETTEXT and Undo call it, and each handles Modified and the undo
    // state itself.
    virtual void SetText(const AnsiString& text) = 0;
    // Start is never after end, whichever way the selection was made; with no selection both are
    // the caret.
    virtual void GetSel(int& start, int& end) const = 0;
    // Anchor and caret; -1 for the caret means the end.
    virtual void SetSel(int anchor, int caret) = 0;
    // Replaces the selection (no limit or case check here).
    virtual void Insert(const AnsiString& text) = 0;
    // Does nothing when there is no selection.
    virtual void DeleteSelection() = 0;
    virtual void Backspace() = 0;
    virtual void DeleteForward() = 0;
    // One level of undo, as the edit control keeps it: what the text was
    // before the last change (a run of typing counts as one change).
    AnsiString UndoText;
    // The selection as it was at the snapshot; Undo restores it with the text.
    int UndoStart = 0, UndoEnd = 0;
    bool HasUndo = false;
    // True while the last snapshot came from typing. A further typed snapshot then keeps the older
    // text, so the whole run undoes at once. Moving the caret, Undo and ClearUndo end the run.
    bool Typing = false;
    // Typing "ab" into an empty box: the 'a' saves "" because Typing is still false, then sets
    // Typing. The 'b' finds all three conditions true and saves nothing, so Undo goes back to "".
    // A paste passes false and always saves.
    void Snapshot(bool typing) {
        if (!(typing && Typing && HasUndo)) {
            UndoText = Text();
            GetSel(UndoStart, UndoEnd);
            HasUndo = true;
        }
        Typing = typing;
    }
    // Swaps the saved and current text and selection. With "abc" now and "ab" saved, Undo shows
    // "ab" and keeps "abc", so a second Undo brings "abc" back. SetText runs outside WM_SETTEXT
    // here, so the widget's change signal raises Modified.
    void Undo() {
        if (!HasUndo) return;
        // Undoing again brings the change back.
        AnsiString now = Text();
        int s = 0, e = 0;
        GetSel(s, e);
        SetText(UndoText);
        SetSel(UndoStart, UndoEnd);
        UndoText = now;
        UndoStart = s;
        UndoEnd = e;
        Typing = false;
    }
    bool CanUndo() const { return HasUndo; }
    // Called by WM_SETTEXT and EM_EMPTYUNDOBUFFER; CanUndo answers false afterwards.
    void ClearUndo() {
        HasUndo = false;
        Typing = false;
    }
    virtual void SetReadOnly(bool value) = 0;
    virtual void SetMaxLength(int value) = 0;
    // x and y are in the widget's coordinates.
    virtual int CharFromPos(int x, int y) const = 0;
    virtual void ApplyMargins() = 0;
    // Moves the caret for a key the widget did not get itself (a sent message).
    virtual bool MoveKey(WORD key, bool shift) = 0;
    // What WM_GETTEXTLENGTH and WM_GETTEXT answer; a memo answers from the
    // text it keeps, without a copy of a long paste for each.
    virtual int Length() const { return static_cast<int>(Text().size()); }
    // Fills the buffer of a WM_GETTEXT through CopyTextOut; DefaultHandler makes its result the
    // message result.
    virtual LRESULT CopyOut(const TMessage& Message) const { return CopyTextOut(Text(), Message); }
};

namespace {

// Qt's own context menu is turned off; DefaultHandler answers WM_CONTEXTMENU with EditContextMenu
// instead.
class TNativeLineEdit final : public QLineEdit {
public:
    TNativeLineEdit() { setContextMenuPolicy(Qt::NoContextMenu); }
};

// Without a limit of ours the box holds what the system's edit holds (Qt's
// own default of 32,767 characters would cut a longer text set into it).
constexpr int kSystemEditLimit = 0x7FFFFFFE;

// A single line in a QLineEdit. Selection positions are mapped between Qt's UTF-16 indexes and the
// bytes of the program's text.
struct TLineEditNative final : TEditNative {
    TLineEditNative() : TEditNative(new TNativeLineEdit()) {
        TextBox = true;
        Background = true;
        // The limit is lifted at once, so a text set before any MaxLength is not cut. SetMaxLength
        // returns to this limit for zero or a negative value.
        Edit()->setMaxLength(kSystemEditLimit);
    }
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget.data()); }

    AnsiString Text() const override { return FromQString(Edit()->text()); }
    // As the system's edit does, a text set shows from its start with the
    // caret before it (Qt's own box would show its end, cutting numbers and
    // filters to their last letters).
    void SetText(const AnsiString& text) override {
        Edit()->setText(ToQString(text));
        Edit()->setCursorPosition(0);
    }
    // Program positions count a character the code page lacks as the bytes
    // of its reference; the box counts it as one.
    static bool SamePositions(const QString& text) {
        // Only ASCII characters other than '&' are taken to keep one byte per character. Any other
        // character makes both conversions walk the text.
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'&'; });
    }
    // Counts the bytes FromQString makes of the first pos characters. If the first character
    // becomes three bytes, Qt position 1 is program position 3.
    int ToProgram(int pos) const {
        const QString text = Edit()->text();
        return SamePositions(text) ? pos : static_cast<int>(FromQString(text.left(pos)).size());
    }
    // Adds up each character's bytes until the sum passes pos. With characters of 1, 3 and 1
    // bytes, the running sums are 1, 4 and 5. Program position 2 gives Qt index 1, so a position
    // inside a character's bytes lands on that character. Program position 4 gives index 2.
    int FromProgram(int pos) const {
        const QString text = Edit()->text();
        if (SamePositions(text) || pos <= 0) return pos;
        // The box's character whose bytes hold the position, or the end.
        int bytes = 0;
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair is converted as one character, so its bytes are counted together. A
            // high surrogate at the very end is taken alone.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += static_cast<int>(FromQString(text.mid(i, n)).size());
            if (bytes > pos) return static_cast<int>(i);
            i += n;
        }
        // A position past the last byte maps to the end of the text.
        return static_cast<int>(text.size());
    }
    void GetSel(int& start, int& end) const override {
        QLineEdit* e = Edit();
        if (e->hasSelectedText()) {
            start = ToProgram(e->selectionStart());
            end = ToProgram(e->selectionEnd());
        } else {
            start = end = ToProgram(e->cursorPosition());
        }
    }
    // A caret of -1 means the end. A negative anchor stays negative in FromProgram and is clamped
    // to 0. setSelection takes a length that can be negative, so anchor 5 with caret 2 becomes
    // setSelection(5, -3), a backward selection.
    void SetSel(int anchor, int caret) override {
        QLineEdit* e = Edit();
        int len = static_cast<int>(e->text().size());
        caret = caret < 0 ? len : std::min(FromProgram(caret), len);
        anchor = std::clamp(FromProgram(anchor), 0, len);
        e->setSelection(anchor, caret - anchor);
        // When anchor and caret are equal, the caret is placed explicitly at that position.
        if (anchor == caret) e->setCursorPosition(caret);
    }
    void Insert(const AnsiString& text) override { Edit()->insert(ToQString(text)); }
    void DeleteSelection() override {
        if (Edit()->hasSelectedText()) Edit()->del();
    }
    void Backspace() override { Edit()->backspace(); }
    void DeleteForward() override { Edit()->del(); }
    void SetReadOnly(bool value) override { Edit()->setReadOnly(value); }
    // Zero or a negative value means no limit of ours.
    void SetMaxLength(int value) override { Edit()->setMaxLength(value > 0 ? value : kSystemEditLimit); }
    int CharFromPos(int x, int y) const override { return Edit()->cursorPositionAt(QPoint(x, y)); }
    // Turns Formatting into margins measured from each edge, using the widget's size at the time
    // of the call. For a 121x25 box and a rect from (2,2) to (118,22), the margins are 2, 2,
    // 121-118-1 = 2 and 25-22-1 = 2.
    void ApplyMargins() override {
        QLineEdit* e = Edit();
        if (Formatting.isNull()) {
            e->setTextMargins(0, 0, 0, 0);
            return;
        }
        e->setTextMargins(Formatting.left(), Formatting.top(), std::max(0, e->width() - Formatting.right() - 1),
                          std::max(0, e->height() - Formatting.bottom() - 1));
    }
    // Left, Right, Home and End extend the selection when shift is true. Delete deletes unless the
    // box is read-only. Any other key, including Up and Down, is left to the caller by returning
    // false.
    bool MoveKey(WORD key, bool shift) override {
        QLineEdit* e = Edit();
        switch (key) {
            case VK_LEFT: e->cursorBackward(shift); return true;
            case VK_RIGHT: e->cursorForward(shift); return true;
            case VK_HOME: e->home(shift); return true;
            case VK_END: e->end(shift); return true;
            case VK_DELETE:
                if (!e->isReadOnly()) e->del();
                return true;
            default: return false;
        }
    }
};

// Exposes setViewportMargins, which QAbstractScrollArea keeps protected, so ApplyMargins can set
// the memo's text rect.
class TNativePlainTextEdit final : public QPlainTextEdit {
public:
    void SetMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
};

// A memo in a QPlainTextEdit. Program positions add one for each line break, and the program's
// form of the text is kept until the document next changes or the active code page changes.
struct TMemoNative final : TEditNative {
    TMemoNative() : TEditNative(new TNativePlainTextEdit()) {
        TextBox = true;
        Background = true;
        Memo()->setContextMenuPolicy(Qt::NoContextMenu);
        Memo()->setTabChangesFocus(false);
        // Any change of the document drops the kept text. The string is swapped out for an empty
        // one, so the old text's storage goes with the temporary.
        docChanged_ = QObject::connect(Doc(), &QTextDocument::contentsChanged, [this] {
            textKept_ = false;
            AnsiString().swap(keptText_);
        });
    }
    // The lambda captures this, so it is disconnected before the object goes, even if the document
    // outlives it.
    ~TMemoNative() override { QObject::disconnect(docChanged_); }
    QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(Widget.data()); }
    QTextDocument* Doc() const { return Memo()->document(); }

    // Program positions count each line break as two.
    int ToProgram(int pos) const { return pos + Doc()->findBlock(pos).blockNumber(); }
    // Each block starts at its position plus its block number in program terms. With "ab" and
    // "cd", program 4 lands in block 1 at Qt 3. Program 3, between CR and LF, maps to the end of
    // "ab", which is Qt 2. A position past all lines gives the end.
    int FromProgram(int pos) const {
        if (pos <= 0) return 0;
        for (QTextBlock b = Doc()->begin(); b.isValid(); b = b.next()) {
            int start = b.position() + b.blockNumber();
            int len = static_cast<int>(b.text().size());
            if (pos <= start + len) return b.position() + (pos - start);
            if (pos == start + len + 1) return b.position() + len;  // between CR and LF
        }
        // characterCount includes the document's final separator, so one less is the last caret
        // position.
        return std::max(0, Doc()->characterCount() - 1);
    }

    // A read of the text asks for its length first, and a text set compares
    // with the old one: the program's form of a long paste is made once per
    // change of the document, not for each of those.
    AnsiString Text() const override { return KeptText(); }
    // The program's form made a run of lines at a time, Between asked after
    // each: toPlainText's form of each run, its line ends as CR LF. A change
    // of the document meanwhile leaves the text to be made again when read.
    void PrepareText(const std::function<void()>& Between) override {
        // The kept text belongs to one code page; a change of the active page makes it again.
        const int page = CodePage::Active().Number();
        if (textKept_ && keptPage_ == page) return;
        constexpr int kLinesAtATime = 4096;
        bool changed = false;
        // Between may let the document change. This flag then stops the loop, and nothing is kept.
        const QMetaObject::Connection watch =
            QObject::connect(Doc(), &QTextDocument::contentsChanged, [&changed] { changed = true; });
        AnsiString text;
        QString run;
        int lines = 0;
        for (QTextBlock b = Doc()->begin(); b.isValid() && !changed; b = b.next()) {
            // The break before each line after the first. At the start of a new run, the cleared
            // run begins with the break that follows the previous run's last line.
            if (lines > 0) run += u'\n';
            run += b.text();
            if (++lines % kLinesAtATime != 0 && b.next().isValid()) continue;
            for (QChar& c : run) {
                if (c == QChar::Nbsp) c = u' ';
                else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
                         c == QChar(0xFDD1))
                    c = u'\n';
            }
            // Only one run at a time exists as a QString, and its program form is appended to the
            // growing text.
            text += FromQText(run);
            run.clear();
            Between();
        }
        QObject::disconnect(watch);
        // A changed document leaves the cache empty; the next read through KeptText converts the
        // whole text at once.
        if (changed) return;
        keptText_ = std::move(text);
        keptPage_ = page;
        textKept_ = true;
    }
    // Answered from the kept text, so asking the length and then reading the text converts the
    // document only once.
    int Length() const override { return static_cast<int>(KeptText().size()); }
    LRESULT CopyOut(const TMessage& Message) const override { return CopyTextOut(KeptText(), Message); }
    void SetText(const AnsiString& text) override { Memo()->setPlainText(ToQText(text)); }
    // The cursor's selection bounds are already ordered; each goes through ToProgram.
    void GetSel(int& start, int& end) const override {
        QTextCursor c = Memo()->textCursor();
        start = ToProgram(c.selectionStart());
        end = ToProgram(c.selectionEnd());
    }
    // Both ends are clamped to the last caret position, and a caret of -1 selects up to the end.
    void SetSel(int anchor, int caret) override {
        int last = std::max(0, Doc()->characterCount() - 1);
        QTextCursor c(Doc());
        c.setPosition(std::clamp(FromProgram(anchor), 0, last));
        int to = caret < 0 ? last : std::clamp(FromProgram(caret), 0, last);
        c.setPosition(to, QTextCursor::KeepAnchor);
        Memo()->setTextCursor(c);
    }
    // Inserts at the widget's own cursor, replacing its selection.
    void Insert(const AnsiString& text) override { Memo()->insertPlainText(ToQText(text)); }
    void DeleteSelection() override {
        QTextCursor c = Memo()->textCursor();
        if (c.hasSelection()) {
            c.removeSelectedText();
            Memo()->setTextCursor(c);
        }
    }
    void Backspace() override {
        QTextCursor c = Memo()->textCursor();
        // The cursor is a copy, so it is set back after the edit to move the widget's caret.
        c.deletePreviousChar();
        Memo()->setTextCursor(c);
    }
    void DeleteForward() override {
        QTextCursor c = Memo()->textCursor();
        c.deleteChar();
        Memo()->setTextCursor(c);
    }
    void SetReadOnly(bool value) override { Memo()->setReadOnly(value); }
    // The widget has no limit. DefaultHandler's typed path cuts what the user puts in to MaxLength
    // instead.
    void SetMaxLength(int) override {}
    // Unlike the line box, the answer is converted to a program position.
    int CharFromPos(int x, int y) const override { return ToProgram(Memo()->cursorForPosition(QPoint(x, y)).position()); }
    // The same edge arithmetic as the line box, applied as viewport margins.
    void ApplyMargins() override {
        auto* m = static_cast<TNativePlainTextEdit*>(Memo());
        if (Formatting.isNull()) {
            m->SetMargins(0, 0, 0, 0);
            return;
        }
        m->SetMargins(Formatting.left(), Formatting.top(), std::max(0, m->width() - Formatting.right() - 1),
                              std::max(0, m->height() - Formatting.bottom() - 1));
    }
    // Adds Up and Down to the line box's keys. Home and End go to the start and end of the line as
    // laid out, and the moved cursor is set back on the widget.
    bool MoveKey(WORD key, bool shift) override {
        QTextCursor c = Memo()->textCursor();
        QTextCursor::MoveMode mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        switch (key) {
            case VK_LEFT: c.movePosition(QTextCursor::Left, mode); break;
            case VK_RIGHT: c.movePosition(QTextCursor::Right, mode); break;
            case VK_UP: c.movePosition(QTextCursor::Up, mode); break;
            case VK_DOWN: c.movePosition(QTextCursor::Down, mode); break;
            case VK_HOME: c.movePosition(QTextCursor::StartOfLine, mode); break;
            case VK_END: c.movePosition(QTextCursor::EndOfLine, mode); break;
            case VK_DELETE:
                if (!Memo()->isReadOnly()) c.deleteChar();
                break;
            default: return false;
        }
        Memo()->setTextCursor(c);
        return true;
    }

private:
    // Converts the whole document on demand when nothing is kept or the code page differs. The
    // fields are mutable, so const readers such as Length can fill the cache.
    const AnsiString& KeptText() const {
        const int page = CodePage::Active().Number();
        if (!textKept_ || keptPage_ != page) {
            keptText_ = FromQText(Memo()->toPlainText());
            keptPage_ = page;
            textKept_ = true;
        }
        return keptText_;
    }
    QMetaObject::Connection docChanged_;
    mutable AnsiString keptText_;
    mutable bool textKept_ = false;
    mutable int keptPage_ = 0;
};

// Creates the memo's or the line box's native from the flag, for TWidgetControl's constructor.
TEditNative* MakeEditNative(bool multiLine) {
    if (multiLine) return new TMemoNative();
    return new TLineEditNative();
}

}  // namespace

// A plain edit is single-line.
TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner, false) {}

TCustomEdit::TCustomEdit(TComponent* AOwner, bool MultiLine)
    : TWidgetControl(AOwner, MakeEditNative(MultiLine)), multiLine_(MultiLine) {
    // Single-line edits keep a fixed height; a memo drops csFixedHeight.
    controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight;
    if (MultiLine) controlStyle_ &= ~csFixedHeight;
    auto* native = static_cast<TEditNative*>(native_);
    native->Owner = this;
    QWidget* widget = native->Widget;
    // Runs on every text change of the widget. It raises Modified unless WM_SETTEXT is running,
    // then reports through TextChanged.
    auto changed = [this, native] {
        if (!native->SettingText) native->Modified = true;
        FromWidget([this] { TextChanged(); });
    };
    if (MultiLine) {
        // The widget is the connection's context, so Qt drops the connection when the widget is
        // destroyed.
        QObject::connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged, widget, changed);
    } else {
        QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, widget, changed);
    }
    // Default size 121x25, white window colour and a tab stop.
    SetBounds(0, 0, 121, 25);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// With a parent window, the notice goes to the parent as WM_COMMAND with EN_CHANGE and this edit's
// handle in lParam. Without one, Change runs at once.
void TCustomEdit::TextChanged() {
    // EN_CHANGE comes from a window: before it exists, or while loading, nothing is told.
    if (!HandleAllocated() || InState(csLoading) || creating_) return;
    TWinControl* parent = Parent();
    if (parent && parent->HandleAllocated())
        SendMessage(parent->Handle(), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(Handle()));
    else
        Change();
}

// Raises OnChange, if it is set.
void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// CN_COMMAND ends here: EN_CHANGE calls Change unless the edit is still being created, and other
// notices are dropped. CM_ENTER goes to CMEnter.
void TCustomEdit::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        if (HIWORD(Message.WParam) == EN_CHANGE && !creating_) Change();
        return;
    }
    if (Message.Msg == CM_ENTER) {
        CMEnter(Message);
        return;
    }
    TWidgetControl::Dispatch(Message);
}

// Selects all on entry only when focus did not come with a left mouse press, and never in a memo.
void TCustomEdit::CMEnter(TMessage& Message) {
    if (autoSelect_ && !(controlState_ & csLButtonDown) && !multiLine_) SelectAll();
    TWidgetControl::CMEnter(Message);
}

// bsNone removes the frame from both the line and the memo widget.
void TCustomEdit::UpdateNativeLook() {
    TWidgetControl::UpdateNativeLook();
    auto* native = static_cast<TEditNative*>(native_);
    if (multiLine_) static_cast<QPlainTextEdit*>(native->Widget.data())->setFrameShape(
        borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    else static_cast<QLineEdit*>(native->Widget.data())->setFrame(borderStyle_ != bsNone);
}

// AdjustHeight does nothing while loading, so it runs here once the stored properties are all in.
void TCustomEdit::Loaded() {
    TWidgetControl::Loaded();
    AdjustHeight();
}

// Only for an auto-sized single line. A font 13 pixels high gives a height of 21 with a border and
// 15 without.
void TCustomEdit::AdjustHeight() {
    if (!autoSize_ || multiLine_ || InState(csLoading)) return;
    // The font's height and room for the border and the text's margins.
    int h = FontTextHeight(Font()) + (borderStyle_ == bsNone ? 2 : 8);
    if (h != Height()) SetHeight(h);
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    // Turning AutoSize off keeps the current height.
    if (Value) AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    UpdateNativeLook();
    // The border decides the extra height, so the height is recomputed.
    AdjustHeight();
}

// Converts the existing text once; ecNormal leaves it as it is. SetText is called only when the
// case really changes something, so no needless change notice goes out. Later input is converted
// in DefaultHandler's typed path.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (charCase_ == Value) return;
    charCase_ = Value;
    if (Value == ecNormal) return;
    AnsiString t = Text();
    AnsiString converted = Value == ecUpperCase ? AnsiUpperCase(t) : AnsiLowerCase(t);
    if (converted != t) SetText(converted);
}

// Only the native's limit changes, and the memo ignores it; text already longer than the limit is
// not cut here.
void TCustomEdit::SetMaxLength(int Value) {
    if (maxLength_ == Value) return;
    maxLength_ = Value;
    static_cast<TEditNative*>(native_)->SetMaxLength(Value);
}

// Only a single line hides its text. In a memo the field still changes, and it still keeps WM_COPY
// and WM_CUT from the clipboard.
void TCustomEdit::SetPasswordChar(char Value) {
    if (passwordChar_ == Value) return;
    passwordChar_ = Value;
    if (!multiLine_)
        static_cast<QLineEdit*>(native_->Widget.data())->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    static_cast<TEditNative*>(native_)->SetReadOnly(Value);
}

// These properties go through messages, so an override of DefaultHandler sees them.
bool TCustomEdit::Modified() { return Perform(EM_GETMODIFY, 0, 0) != 0; }
void TCustomEdit::SetModified(bool Value) { Perform(EM_SETMODIFY, Value ? 1 : 0, 0); }
bool TCustomEdit::CanUndo() { return Perform(EM_CANUNDO, 0, 0) != 0; }

// EM_GETSEL fills both DWORDs through its pointers, which hold full positions beyond the packed
// 16-bit result.
int TCustomEdit::SelStart() {
    DWORD start = 0, end = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

// Anchor and caret both at Value, which collapses any selection.
void TCustomEdit::SetSelStart(int Value) { Perform(EM_SETSEL, static_cast<WPARAM>(Value), Value); }

int TCustomEdit::SelLength() {
    DWORD start = 0, end = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

// The anchor stays at the current start. Start 3 with Value 4 sends EM_SETSEL(3, 7).
void TCustomEdit::SetSelLength(int Value) {
    int start = SelStart();
    Perform(EM_SETSEL, static_cast<WPARAM>(start), start + Value);
}

// Cuts the program text by program positions. A start outside the text gives an empty string, and
// substr shortens a length that runs past the end.
AnsiString TCustomEdit::SelText() {
    int start = SelStart();
    int length = SelLength();
    AnsiString t = Text();
    if (start < 0 || start > static_cast<int>(t.size())) return AnsiString();
    return t.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

// EM_REPLACESEL inserts directly rather than through the typed path, so CharCase is not applied.
void TCustomEdit::SetSelText(const AnsiString& Value) {
    Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

// A caret of -1 selects to the end of the text.
void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::Clear() { SetText(AnsiString()); }

// Only the memo converts ahead here; the line box's native does nothing.
void TCustomEdit::PrepareText(const std::function<void()>& Between) {
    static_cast<TEditNative*>(native_)->PrepareText(Between);
}
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER, 0, 0); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

// Answers the edit control's messages from the native and sends every other message to
// TWidgetControl.
void TCustomEdit::DefaultHandler(TMessage& Message) {
    auto* native = static_cast<TEditNative*>(native_);
    // Used by WM_CHAR and WM_PASTE; read-only drops the input. With MaxLength 10, a length of 8
    // and 2 selected characters, room is 10 - (8 - 2) = 4, so at most four characters go in. With
    // no room, nothing is snapshotted or inserted.
    auto typed = [&](AnsiString text, bool typing) {
        // What the user puts in: the letter case and the length limit apply.
        if (readOnly_) return;
        if (charCase_ == ecUpperCase) text = AnsiUpperCase(text);
        else if (charCase_ == ecLowerCase) text = AnsiLowerCase(text);
        if (maxLength_ > 0) {
            int s = 0, e = 0;
            native->GetSel(s, e);
            int room = maxLength_ - (native->Length() - (e - s));
            if (room <= 0) return;
            text = FirstCharacters(text, static_cast<size_t>(room));
        }
        // The snapshot is taken before inserting, so Undo returns to the text as it was.
        native->Snapshot(typing);
        native->Insert(text);
    };
    switch (Message.Msg) {
        case WM_GETTEXT: Message.Result = native->CopyOut(Message); return;
        case WM_GETTEXTLENGTH: Message.Result = native->Length(); return;
        // SetText runs while SettingText is raised, so the change signal leaves Modified alone.
        // Modified and the undo state are then cleared, and CM_TEXTCHANGED is sent after that.
        case WM_SETTEXT: {
            native->SettingText = true;
            TScopeGuard done([native] { native->SettingText = false; });
            native->SetText(TextIn(Message));
            native->Modified = false;
            native->ClearUndo();
            Message.Result = 1;
            Perform(CM_TEXTCHANGED, 0, 0);
            return;
        }
        case WM_GETDLGCODE: Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL; return;
        // Each position is capped at 0xFFFF in the packed result, so 70000 reads as 0xFFFF there
        // and in full only through the pointers.
        case EM_GETSEL: {
            int s = 0, e = 0;
            native->GetSel(s, e);
            StoreSel(Message, s, e);
            Message.Result = MAKELPARAM(std::min(s, 0xFFFF), std::min(e, 0xFFFF));
            return;
        }
        case EM_SETSEL: {
            // Read through int32_t, so a WPARAM of 0xFFFFFFFF becomes -1.
            int start = static_cast<int>(static_cast<int32_t>(Message.WParam));
            int end = static_cast<int>(Message.LParam);
            if (start == -1) {
                // No selection: the caret stays where it is.
                int s = 0, e = 0;
                native->GetSel(s, e);
                // The selection collapses to its end, which GetSel reports whichever way it was
                // made.
                native->SetSel(e, e);
                return;
            }
            native->SetSel(start, end);
            return;
        }
        // A read-only edit ignores the replacement. Otherwise it is its own undo step and marks
        // the text modified.
        case EM_REPLACESEL:
            if (!readOnly_) {
                native->Snapshot(false);
                native->Insert(TextIn(Message));
                native->Modified = true;
            }
            return;
        case EM_GETMODIFY: Message.Result = native->Modified ? 1 : 0; return;
        case EM_SETMODIFY: native->Modified = Message.WParam != 0; return;
        case EM_CANUNDO: Message.Result = native->CanUndo() ? 1 : 0; return;
        // The result is 1 even when read-only or when there is nothing to undo.
        case EM_UNDO:
        case WM_UNDO:
            if (!readOnly_) native->Undo();
            Message.Result = 1;
            return;
        case EM_EMPTYUNDOBUFFER: native->ClearUndo(); return;
        // Zero goes to SetMaxLength and means no limit of ours.
        case EM_LIMITTEXT: SetMaxLength(static_cast<int>(Message.WParam)); return;
        case EM_GETLIMITTEXT: Message.Result = maxLength_ > 0 ? maxLength_ : kSystemEditLimit; return;
        case EM_SETREADONLY:
            SetReadOnly(Message.WParam != 0);
            Message.Result = 1;
            return;
        // Without a stored rect, the answer is the client area inset by one: a 121x25 box gives
        // (1, 1, 119, 23). A null pointer is ignored.
        case EM_GETRECT: {
            auto* r = reinterpret_cast<TRect*>(Message.LParam);
            if (!r) return;
            if (native->Formatting.isNull()) *r = TRect(1, 1, Width() - 2, Height() - 2);
            else *r = TRect(native->Formatting.left(), native->Formatting.top(), native->Formatting.right() + 1,
                            native->Formatting.bottom() + 1);
            return;
        }
        case EM_SETRECT:
        // A rect given is stored in client coordinates and applied as margins at once. A null
        // pointer goes back to the whole window.
        case EM_SETRECTNP: {
            auto* r = reinterpret_cast<const TRect*>(Message.LParam);
            native->Formatting = r ? QRect(r->Left, r->Top, r->Width(), r->Height()) : QRect();
            native->ApplyMargins();
            return;
        }
        // A single line does nothing; the memo scrolls instead.
        case EM_SCROLLCARET: return;
        case EM_CHARFROMPOS: {
            // The signed macros keep negative coordinates.
            int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
            Message.Result = native->CharFromPos(x, y);
            return;
        }
        // A box with a password character puts nothing on the clipboard. A cut still deletes the
        // selection unless the box is read-only, as one undo step.
        case WM_COPY:
        case WM_CUT: {
            int s = 0, e = 0;
            native->GetSel(s, e);
            if (e > s && passwordChar_ == 0) Clipboard()->SetAsText(native->Text().substr(static_cast<size_t>(s),
                                                                                         static_cast<size_t>(e - s)));
            if (Message.Msg == WM_CUT && !readOnly_ && e > s) {
                native->Snapshot(false);
                native->DeleteSelection();
                native->Modified = true;
            }
            Message.Result = 1;
            return;
        }
        // The text goes through typed, so letter case and MaxLength apply and it is a single undo
        // step. "ab\r\ncd" pasted into a single line becomes "ab".
        case WM_PASTE: {
            if (readOnly_) return;
            AnsiString text = Clipboard()->AsText();
            if (!multiLine_) {
                // A single line takes the clipboard up to its first line break.
                size_t brk = text.find_first_of("\r\n");
                if (brk != AnsiString::npos) text.resize(brk);
            }
            typed(text, false);
            Message.Result = 1;
            return;
        }
        // No Modified here; the widget's change signal raises it.
        case WM_CLEAR:
            if (!readOnly_) {
                native->Snapshot(false);
                native->DeleteSelection();
            }
            return;
        case WM_CONTEXTMENU: EditContextMenu(this, Message, {readOnly_, passwordChar_ != 0}); return;
        case WM_CHAR: {
            // Only the low byte counts. Codes 32 to 255, except 127, are typed as one program
            // byte.
            auto c = static_cast<unsigned char>(Message.WParam & 0xFF);
            if (c >= 32 && c != 127) {
                typed(AnsiString(1, static_cast<char>(c)), true);
                return;
            }
            switch (c) {
                // 1, 3, 22, 24 and 26 are the codes of Ctrl+A, C, V, X and Z.
                case 1: SelectAll(); return;
                case 3: Perform(WM_COPY, 0, 0); return;
                case 22: Perform(WM_PASTE, 0, 0); return;
                case 24: Perform(WM_CUT, 0, 0); return;
                case 26: Perform(WM_UNDO, 0, 0); return;
                // Snapshotted as typing, so a run of letters and backspaces undoes at once.
                // Backspace runs here only when the native widget does not take the message.
                case 8:
                    if (readOnly_) return;
                    native->Snapshot(true);
                    if (!(HandleAllocated() && PassToNativeWidget(Handle(), WM_CHAR))) native->Backspace();
                    return;
                default: break;
            }
            // Other control codes go on to TWidgetControl.
            break;
        }
        case WM_KEYDOWN: {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            bool ctrl = GetKeyState(VK_CONTROL) < 0;
            // The clipboard keys of the edit control, through the program's clipboard.
            if (Message.WParam == VK_INSERT && ctrl && !shift) {
                Perform(WM_COPY, 0, 0);
                return;
            }
            if (Message.WParam == VK_INSERT && shift && !ctrl) {
                Perform(WM_PASTE, 0, 0);
                return;
            }
            if (Message.WParam == VK_DELETE && shift && !ctrl) {
                Perform(WM_CUT, 0, 0);
                return;
            }
            // Delete is an undo step of its own; any other key ends a run of typing.
            bool deleting = Message.WParam == VK_DELETE && !readOnly_;
            if (deleting) native->Snapshot(false);
            else native->Typing = false;  // moving the caret ends a run of typing
            if (HandleAllocated() && PassToNativeWidget(Handle(), WM_KEYDOWN)) return;
            // Keys with Ctrl held are not moved here when the widget does not handle them.
            if (!ctrl) native->MoveKey(static_cast<WORD>(Message.WParam), shift);
            return;
        }
        default: break;
    }
    TWidgetControl::DefaultHandler(Message);
}

// ---------------------------------------------------------------- TCustomMemo

namespace {

// The lines of a memo, read from and written to its text.
class TMemoStrings final : public TStrings {
public:
    // Neither the memo nor the native belongs to these strings.
    explicit TMemoStrings(TCustomMemo* memo, TMemoNative* native) : memo_(memo), native_(native) {}
    const char* ClassName() const override { return "TMemoStrings"; }

    // Goes through the memo's SetText like any text set.
    void Clear() override { memo_->SetText(AnsiString()); }
    // A line with a line after it is removed with its own break. The last line is removed with the
    // break before it, so deleting 1 from "a", "b" leaves "a". The only line empties the document.
    void Delete(int Index) override {
        CheckIndex(Index);
        QTextDocument* doc = native_->Doc();
        QTextBlock b = doc->findBlockByNumber(Index);
        QTextCursor c(doc);
        if (b.next().isValid()) {
            c.setPosition(b.position());
            c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
        } else if (b.previous().isValid()) {
            c.setPosition(b.previous().position() + b.previous().length() - 1);
            c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        } else {
            c.select(QTextCursor::Document);
        }
        c.removeSelectedText();
    }
    // Index may equal the count, which appends.
    void Insert(int Index, const AnsiString& S) override {
        int count = GetCount();
        if (Index < 0 || Index > count) Error("List index out of bounds (%d)", Index);
        QTextDocument* doc = native_->Doc();
        QTextCursor c(doc);
        QString line = ToQText(S);
        if (Index < count) {
            c.setPosition(doc->findBlockByNumber(Index).position());
            // The line and a break go in before the line now at Index.
            c.insertText(line + '\n');
            return;
        }
        // An empty memo has count 0, so inserting "x" puts "x\n" into the empty last line, and the
        // count becomes 1. With "a" and no final break, inserting at 1 adds "\nb".
        QTextBlock last = doc->lastBlock();
        c.setPosition(last.position() + last.length() - 1);
        // The last line of the text is empty (an empty memo, or a final line
        // break): the new line goes there and ends with a break; otherwise it
        // goes after a new break.
        if (last.text().isEmpty()) c.insertText(line + '\n');
        else c.insertText('\n' + line);
    }

protected:
    // Uses FromQString on the line's own text, without any break.
    AnsiString Get(int Index) const override {
        CheckIndex(Index);
        return FromQString(native_->Doc()->findBlockByNumber(Index).text());
    }
    // Replaces only the line's text. The selection stops one short of the block's length, so the
    // line's break stays.
    void Put(int Index, const AnsiString& S) override {
        CheckIndex(Index);
        QTextBlock b = native_->Doc()->findBlockByNumber(Index);
        QTextCursor c(native_->Doc());
        c.setPosition(b.position());
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        c.insertText(ToQText(S));
    }
    // "a\nb\n" has three blocks and counts two, "a\nb" counts two, and an empty memo counts zero.
    int GetCount() const override {
        QTextDocument* doc = native_->Doc();
        int n = doc->blockCount();
        // A last empty line (after a final break, or of an empty memo) is not a line.
        if (doc->lastBlock().text().isEmpty()) --n;
        return n;
    }
    void SetTextStr(const AnsiString& Value) override { memo_->SetText(Value); }
    // Repaints are held off while a batch of updates runs.
    void SetUpdateState(bool Updating) override { native_->Memo()->setUpdatesEnabled(!Updating); }

private:
    // Raises the list error for any index outside 0 to count - 1.
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
    }
    TCustomMemo* memo_;
    TMemoNative* native_;
};

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner, true) {
    // The strings work on the memo's native document.
    lines_ = new TMemoStrings(this, static_cast<TMemoNative*>(native_));
    SetBounds(0, 0, 185, 89);
    SetAutoSize(false);
    auto* memo = static_cast<QPlainTextEdit*>(native_->Widget.data());
    // A memo starts wrapped at the widget's width, with no scroll bars and no auto height.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TCustomMemo::~TCustomMemo() { delete lines_; }

// Copies the given lines in through Assign.
void TCustomMemo::SetLines(TStrings* Value) { lines_->Assign(Value); }

// Applies to the whole document as its default option.
void TCustomMemo::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    auto* memo = static_cast<QPlainTextEdit*>(native_->Widget.data());
    QTextOption opt = memo->document()->defaultTextOption();
    opt.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    memo->document()->setDefaultTextOption(opt);
}

// Each bar is either always shown or never shown.
void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    auto* memo = static_cast<QPlainTextEdit*>(native_->Widget.data());
    bool v = Value == ssVertical || Value == ssBoth;
    bool h = Value == ssHorizontal || Value == ssBoth;
    memo->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    static_cast<QPlainTextEdit*>(native_->Widget.data())
        ->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// X is the column within the line and Y the line number, both in the document's characters rather
// than program bytes.
TPoint TCustomMemo::CaretPos() {
    QTextCursor c = static_cast<QPlainTextEdit*>(native_->Widget.data())->textCursor();
    return TPoint(c.positionInBlock(), c.blockNumber());
}

// A negative Y goes to the first line and a Y past the end to the last. X is clamped between 0 and
// the line's length without its separator.
void TCustomMemo::SetCaretPos(TPoint Value) {
    auto* memo = static_cast<QPlainTextEdit*>(native_->Widget.data());
    QTextBlock b = memo->document()->findBlockByNumber(std::max(0, Value.Y));
    if (!b.isValid()) b = memo->document()->lastBlock();
    QTextCursor c(memo->document());
    c.setPosition(b.position() + std::clamp(Value.X, 0, b.length() - 1));
    memo->setTextCursor(c);
}

// The same placement as TMemoStrings::Insert at the end, done in one insertText. An empty memo
// with "a" and "b" becomes "a\nb\n", and a memo holding "x" becomes "x\na\nb".
void TCustomMemo::AppendLines(const std::vector<AnsiString>& NewLines) {
    if (NewLines.empty()) return;
    QTextDocument* doc = static_cast<TMemoNative*>(native_)->Doc();
    QTextBlock last = doc->lastBlock();
    // As Lines()->Add: an empty last line takes the lines and a break after
    // them; otherwise they go after a new break. Joined in one buffer, made
    // large enough at once.
    const bool emptyLast = last.text().isEmpty();
    // The estimate is one per break plus the lines' byte counts.
    qsizetype size = 1;
    for (const AnsiString& line : NewLines) size += static_cast<qsizetype>(line.size()) + 1;
    QString joined;
    joined.reserve(size);
    if (!emptyLast) joined += '\n';
    for (size_t i = 0; i < NewLines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += ToQText(NewLines[i]);
    }
    if (emptyLast) joined += '\n';
    QTextCursor c(doc);
    c.setPosition(last.position() + last.length() - 1);
    c.insertText(joined);
}

void TCustomMemo::ScrollCaret() { static_cast<QPlainTextEdit*>(native_->Widget.data())->ensureCursorVisible(); }

// Forwards to TCustomEdit::Dispatch.
void TCustomMemo::Dispatch(TMessage& Message) { TCustomEdit::Dispatch(Message); }

namespace {
// What the user does to the text or the caret, after which the box shows the caret.
bool IsCaretInput(UINT Msg) {
    // Every case here, including WM_IME_COMPOSITION, makes the memo handler scroll to the caret.
    switch (Msg) {
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO:
        case EM_REPLACESEL:
        case WM_IME_COMPOSITION: return true;
        default: return false;
    }
}
}  // namespace

void TCustomMemo::DefaultHandler(TMessage& Message) {
    // The guard runs on every return path, including messages passed on to TCustomEdit, and
    // scrolls only once a handle exists.
    TScopeGuard followCaret([this, msg = Message.Msg] {
        if (IsCaretInput(msg) && HandleAllocated()) ScrollCaret();
    });
    auto* native = static_cast<TMemoNative*>(native_);
    switch (Message.Msg) {
        case WM_GETDLGCODE: {
            // WantReturns asks for all keys except Esc, and WantTabs adds Tab.
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
            // Esc does nothing in the text: it goes on to cancel the dialog.
            if (wantReturns_ && Message.WParam != VK_ESCAPE) code |= DLGC_WANTALLKEYS;
            if (wantTabs_) code |= DLGC_WANTTAB;
            Message.Result = code;
            return;
        }
        case WM_CHAR: {
            auto c = static_cast<unsigned char>(Message.WParam & 0xFF);
            // Return, as CR or LF, inserts a CR LF pair as typing. It goes in directly, outside
            // the typed path's case and length rules.
            if (c == 13 || c == 10) {
                if (!ReadOnly()) {
                    native->Snapshot(true);
                    native->Insert("\r\n");
                    native->Modified = true;
                }
                return;
            }
            // Tab goes in the same way when the memo gets it as a character.
            if (c == 9) {
                if (!ReadOnly()) {
                    native->Snapshot(true);
                    native->Insert("\t");
                    native->Modified = true;
                }
                return;
            }
            break;
        }
        // An empty document still has one line.
        case EM_GETLINECOUNT: Message.Result = std::max(1, native->Doc()->blockCount()); return;
        // A negative wParam asks for the line of the selection's start. The position is a program
        // position, mapped with FromProgram.
        case EM_LINEFROMCHAR: {
            int pos = static_cast<int>(static_cast<int32_t>(Message.WParam));
            if (pos < 0) {
                int s = 0, e = 0;
                native->GetSel(s, e);
                pos = s;
            }
            Message.Result = native->Doc()->findBlock(native->FromProgram(pos)).blockNumber();
            return;
        }
        // The program offset of a line's start is its position plus its number. The third line
        // after "ab" and "cd" starts at 6 + 2 = 8. A line that does not exist gives -1, and a
        // negative wParam means the caret's line.
        case EM_LINEINDEX: {
            int line = static_cast<int>(static_cast<int32_t>(Message.WParam));
            if (line < 0) line = native->Memo()->textCursor().blockNumber();
            QTextBlock b = native->Doc()->findBlockByNumber(line);
            Message.Result = b.isValid() ? b.position() + b.blockNumber() : -1;
            return;
        }
        // The length of the line holding that position, without its break. A negative wParam means
        // the caret's line.
        case EM_LINELENGTH: {
            int pos = static_cast<int>(static_cast<int32_t>(Message.WParam));
            QTextBlock b = pos < 0 ? native->Memo()->textCursor().block() : native->Doc()->findBlock(native->FromProgram(pos));
            Message.Result = b.isValid() ? b.text().size() : 0;
            return;
        }
        case EM_GETFIRSTVISIBLELINE:
            // The block under the point (1, 1) of the viewport.
            Message.Result = native->Memo()->cursorForPosition(QPoint(1, 1)).blockNumber();
            return;
        // Unlike the single line, the memo really scrolls to the caret.
        case EM_SCROLLCARET: ScrollCaret(); return;
        default: break;
    }
    TCustomEdit::DefaultHandler(Message);
}
