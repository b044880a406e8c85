// The right mouse button in a text box: an edit, a memo or a combo box's
// edit without a menu of its own opens the desktop's edit menu, whose items
// are greyed when they cannot act and do what they say when clicked; a box
// with its own popup menu shows that one. The menu is the one shown on the
// screen, clicked with the mouse.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Clipboard.h"
#include "tests/platform/gui/controls/ControlsTestForm.h"
#include "tests/platform/gui/windows/NativeLoopSupport.h"

namespace {

// The items of a shown menu: the text without its '&', "-" for a line, and
// "(grey)" after an item that cannot be chosen.
std::string Items(QMenu* menu) {
    std::string out;
    for (QAction* a : menu->actions()) {
        if (!out.empty()) out += " ";
        if (a->isSeparator()) {
            out += "-";
            continue;
        }
        out += a->text().remove('&').section('\t', 0, 0).toStdString();
        if (!a->isEnabled()) out += "(grey)";
    }
    return out;
}

// A click with the left button on the item of that text (without its '&').
void ClickItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (QString(a->text()).remove('&') != text) continue;
        const QPoint p = menu->actionGeometry(a).center();
        const QPointF global = menu->mapToGlobal(QPointF(p));
        QMouseEvent move(QEvent::MouseMove, QPointF(p), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(menu, &release);
        return;
    }
    ADD_FAILURE() << "no item " << text.toStdString() << " in " << Items(menu);
}

// The menu shown on the screen, or nullptr.
QMenu* ShownMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

class EditMenuTest : public ControlsFormTest {
protected:
    void SetUp() override {
        ControlsFormTest::SetUp();
        SetClipboardBackend(std::make_shared<TMemoryClipboardBackend>());
    }
    void TearDown() override {
        SetClipboardBackend(nullptr);
        ControlsFormTest::TearDown();
    }
    // A right click at the box's point; Step runs on the menu it shows (then
    // the menu is closed if still open). Answers the items shown, or "" when
    // no menu opened. The box has the focus already: a click that gives it
    // the focus selects an edit's whole text first.
    std::string RightClick(TWinControl* box, TPoint at, const std::function<void(QMenu*)>& Step = nullptr) {
        std::string shown;
        PollWhileRunning(
            [&] {
                QMenu* menu = ShownMenu();
                if (!menu) return false;
                shown = Items(menu);
                if (Step) Step(menu);
                if (menu->isVisible()) menu->close();
                return true;
            },
            [&] {
                ResetDoubleClick();
                SimulateClick(box->Handle(), at.X, at.Y, 0, TSimButton::Right);
                Application->ProcessMessages();
            },
            [] {
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            });
        return shown;
    }
};

TEST_F(EditMenuTest, AnEditsMenuGreysWhatCannotActAndPastes) {
    TEdit* edit = form->edtName;
    edit->SetFocus();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string items;
    } const cases[] = {
        {"caret only, text on the clipboard",
         [&] {
             Clipboard()->SetAsText("Beta ");
             edit->SetReadOnly(false);
             edit->Perform(EM_SETSEL, 6, 6);
         },
         "Undo(grey) - Cut(grey) Copy(grey) Paste Delete(grey) - Select All"},
        {"a selection, the clipboard empty",
         [&] {
             Clipboard()->Clear();
             edit->Perform(EM_SETSEL, 0, 5);
         },
         "Undo(grey) - Cut Copy Paste(grey) Delete - Select All"},
        {"everything selected", [&] { edit->Perform(EM_SETSEL, 0, -1); },
         "Undo(grey) - Cut Copy Paste(grey) Delete - Select All(grey)"},
        {"read-only with a selection",
         [&] {
             Clipboard()->SetAsText("x");
             edit->SetReadOnly(true);
             edit->Perform(EM_SETSEL, 0, 5);
         },
         "Undo(grey) - Cut(grey) Copy Paste(grey) Delete(grey) - Select All"},
        {"a password box", [&] {
             edit->SetReadOnly(false);
             edit->SetPasswordChar('*');
         },
         "Undo(grey) - Cut(grey) Copy(grey) Paste Delete - Select All"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(RightClick(edit, TPoint(20, 8)), c.items);
    }
    edit->SetPasswordChar(0);

    // Paste at the caret, then Undo takes it back.
    Clipboard()->SetAsText("Beta ");
    edit->Perform(EM_SETSEL, 6, 6);
    RightClick(edit, TPoint(20, 8), [](QMenu* menu) { ClickItem(menu, "Paste"); });
    EXPECT_EQ(edit->Text(), "Alpha Beta Centauri");
    std::string items;
    RightClick(edit, TPoint(20, 8), [&](QMenu* menu) {
        items = Items(menu);
        ClickItem(menu, "Undo");
    });
    EXPECT_EQ(items, "Undo - Cut(grey) Copy(grey) Paste Delete(grey) - Select All");
    EXPECT_EQ(edit->Text(), "Alpha Centauri");
    // Select All, then Cut.
    RightClick(edit, TPoint(20, 8), [](QMenu* menu) { ClickItem(menu, "Select All"); });
    EXPECT_EQ(edit->SelLength(), 14);
    RightClick(edit, TPoint(20, 8), [](QMenu* menu) { ClickItem(menu, "Cut"); });
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(Clipboard()->AsText(), "Alpha Centauri");
}

TEST_F(EditMenuTest, AMemoAndAComboBoxEditShowItAndABoxWithItsOwnMenuShowsThat) {
    // The memo with a popup menu of its own shows that menu.
    form->memNotes->SetFocus();
    EXPECT_EQ(RightClick(form->memNotes, TPoint(20, 20)), "Clear");

    // Without it, the edit menu; a paste keeps the clipboard's lines.
    form->memNotes->SetPopupMenu(nullptr);
    form->memNotes->Clear();
    Clipboard()->SetAsText("one\r\ntwo");
    EXPECT_EQ(RightClick(form->memNotes, TPoint(20, 20), [](QMenu* menu) { ClickItem(menu, "Paste"); }),
              "Undo(grey) - Cut(grey) Copy(grey) Paste Delete(grey) - Select All(grey)");
    EXPECT_EQ(form->memNotes->Text(), "one\r\ntwo");

    // A combo box's edit: its first line pasted, its selection deleted.
    auto* combo = new TComboBox(form);
    combo->SetParent(form->tsGeneral);
    combo->SetBounds(300, 130, 180, 21);
    combo->SetStyle(csDropDown);
    combo->SetText("Moon");
    combo->SetFocus();
    Application->ProcessMessages();
    combo->SetSelStart(4);
    combo->SetSelLength(0);
    EXPECT_EQ(RightClick(combo, TPoint(10, 8), [](QMenu* menu) { ClickItem(menu, "Paste"); }),
              "Undo(grey) - Cut(grey) Copy(grey) Paste Delete(grey) - Select All");
    EXPECT_EQ(combo->Text(), "Moonone");
    combo->SetSelStart(0);
    combo->SetSelLength(4);
    EXPECT_EQ(RightClick(combo, TPoint(10, 8), [](QMenu* menu) { ClickItem(menu, "Delete"); }),
              "Undo - Cut Copy Paste Delete - Select All");
    EXPECT_EQ(combo->Text(), "one");
    // A list without an edit has no edit menu.
    EXPECT_EQ(RightClick(form->cmbKind, TPoint(10, 8)), "");
}

}  // namespace
