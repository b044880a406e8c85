// The desktop's dialogs. The message box: whatever its text, the box lies
// inside the screen's work area with its buttons in view (a long text
// scrolls), and its keys and buttons answer as the request says. The file
// dialog: each file type reads as its description with one list of patterns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Services.h"
#include "tests/platform/gui/windows/NativeLoopSupport.h"
#include "tests/platform/gui/windows/WindowTestSupport.h"

namespace {

// The desktop's dialog open in front, or nullptr.
QDialog* ShownDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Runs Open with the desktop's dialogs and Step on the dialog it shows, once;
// a dialog still open after it is rejected, so a test never waits for a user.
void WithShownDialog(const std::function<void(QDialog*)>& Step, const std::function<void()>& Open) {
    bool stepped = false;
    auto reject = [] {
        if (QDialog* dialog = ShownDialog()) dialog->reject();
    };
    UseNativeServices();
    PollWhileRunning(
        [&] {
            QDialog* dialog = ShownDialog();
            if (!dialog) return false;
            if (!stepped) {
                stepped = true;
                Step(dialog);
            }
            if (dialog->isVisible()) dialog->reject();
            return false;  // any later dialog of Open's is rejected too
        },
        Open, reject);
    SetDialogService(nullptr);
    SetSystemService(nullptr);
    EXPECT_TRUE(stepped) << "no dialog was shown";
}

int WithShownBox(const std::function<void(QDialog*)>& Step, const AnsiString& Text, TMsgDlgButtons Buttons) {
    int answer = 0;
    WithShownDialog(Step, [&] { answer = MessageDlg(Text, mtError, Buttons); });
    return answer;
}

QPushButton* Button(QDialog* box, const QString& caption) {
    for (auto* b : box->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// A key pressed and released where the desktop delivers it: to the box's
// focused button (which passes a letter on to its box).
void PressLetter(QDialog* box, int Key, Qt::KeyboardModifiers Modifiers, const char* Text) {
    QWidget* focus = box->focusWidget();
    ASSERT_NE(qobject_cast<QPushButton*>(focus), nullptr);
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers, QString::fromUtf8(Text));
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers, QString::fromUtf8(Text));
    if (box->isVisible()) QApplication::sendEvent(focus, &release);
}

std::string Repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

}  // namespace

TEST(MessageBox, EveryTextFitsTheScreenWithTheButtonsInView) {
    struct Case {
        const char* name;
        std::string text;
        bool scrolls;
    } const cases[] = {
        {"short", "Nothing to process", false},
        {"many lines", "The following identifiers do not exist or are empty in Empty.lng\r\r" +
                           Repeated("[EspionageIdentifiers] ESMetal\r", 700) + "\rTesk will now be terminated",
         true},
        {"one long word", "Invalid filter: " + std::string(6000, 'x'), true},
        {"long words", Repeated("Incorrect expression: Metal > 100000 AND ", 900), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int answer = WithShownBox(
            [&](QDialog* box) {
                const QRect area = box->screen()->availableGeometry();
                EXPECT_TRUE(area.contains(box->frameGeometry()))
                    << box->frameGeometry().width() << "x" << box->frameGeometry().height() << " on "
                    << area.width() << "x" << area.height();
                const auto buttons = box->findChildren<QPushButton*>();
                ASSERT_EQ(buttons.size(), 1);
                QPushButton* ok = buttons.front();
                const QRect shown(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                EXPECT_TRUE(ok->isVisible());
                EXPECT_TRUE(area.contains(shown));
                EXPECT_TRUE(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(shown));
                auto* text = box->findChild<QScrollArea*>();
                ASSERT_NE(text, nullptr);
                const bool scrolls = text->verticalScrollBar()->maximum() > 0 || text->horizontalScrollBar()->maximum() > 0;
                EXPECT_EQ(scrolls, c.scrolls);
                box->grab().save(QString("/tmp/tesk-message-box-%1.png").arg(QString(c.name).replace(' ', '-')));
                ok->click();
            },
            c.text, MsgDlgButtons({mbOK}));
        EXPECT_EQ(answer, mrOk);
    }
}

TEST(MessageBox, KeysAndButtonsAnswerAsTheRequestSays) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        int answer;
    } const cases[] = {
        {"Enter takes the default button", [](QDialog* box) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(box, &enter);
         }, mrYes},
        {"Escape gives the cancel answer", [](QDialog* box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(box, &escape);
         }, mrCancel},
        {"a click on No", [](QDialog* box) {
             if (QPushButton* no = Button(box, "&No")) no->click();
         }, mrNo},
        // A button's letter alone, while a button has the focus, as the
        // desktop's boxes take it.
        {"N alone", [](QDialog* box) {
             box->grab().save("/tmp/tesk-message-box-yes-no.png");
             PressLetter(box, Qt::Key_N, Qt::NoModifier, "n");
         }, mrNo},
        {"Y alone, with Shift", [](QDialog* box) { PressLetter(box, Qt::Key_Y, Qt::ShiftModifier, "Y"); }, mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithShownBox(c.act, "Save the changes?", mbYesNoCancel), c.answer);
    }
}

// Ctrl+C in a box puts the box on the clipboard as the desktop's boxes do:
// the title, the text and the buttons between lines of dashes, CR LF line
// ends; the box stays open for its answer.
TEST(MessageBox, CtrlCCopiesTheTitleTextAndButtons) {
    SetClipboardBackend(std::make_shared<TMemoryClipboardBackend>());
    bool open = false;
    const int answer = WithShownBox(
        [&](QDialog* box) {
            QWidget* focused = QApplication::focusWidget();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
            QApplication::sendEvent(focused ? focused : box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, "\x03");
            QApplication::sendEvent(focused ? focused : box, &release);
            open = box->isVisible();
            if (QPushButton* no = Button(box, "&No")) no->click();
        },
        "Cannot open the browser.\rPlease visit http://example.org/forum", mbYesNoCancel);
    const std::string dashes = "---------------------------\r\n";
    EXPECT_EQ(Clipboard()->AsText(), dashes + "Error\r\n" + dashes +
                                         "Cannot open the browser.\r\nPlease visit http://example.org/forum\r\n" +
                                         dashes + "Yes   No   Cancel   \r\n" + dashes);
    EXPECT_TRUE(open);
    EXPECT_EQ(answer, mrNo);
    SetClipboardBackend(nullptr);
}

// A box shown just after the active window was freed stands on its own: the
// freed window's remains, which Qt deletes later, must not take it with them.
using MessageBoxAfterAWindow = WindowTest;

TEST_F(MessageBoxAfterAWindow, ABoxAfterTheActiveWindowWasFreedOutlivesItsRemains) {
    auto* a = Add("A", 0, 0, 10, 10);
    Add("B", 0, 20, 10, 10);
    form->Show();
    SimulateKey(a->Handle(), VK_TAB);
    FreeObject(form);
    form = nullptr;
    Application->ProcessMessages();
    bool onHiddenWindow = true;
    const int answer = WithShownBox(
        [&](QDialog* box) { onHiddenWindow = box->parentWidget() && !box->parentWidget()->isVisible(); },
        "The window is gone", MsgDlgButtons({mbOK}));
    EXPECT_FALSE(onHiddenWindow);
    EXPECT_EQ(answer, mrOk);
}

// The export's own filter names its pattern in its description: the type
// reads with that one list, not twice.
TEST(FileDialog, EachFileTypeReadsWithOneListOfPatterns) {
    struct Case {
        const char* Filter;
        QStringList Offered;
    } const cases[] = {
        {"Microsoft Access Databases (*.mdb)|*.mdb|All files (*.*)|*.*",
         {"Microsoft Access Databases (*.mdb)", "All files (*)"}},
        {"Text files|*.txt;*.text|All|*.*", {"Text files (*.txt *.text)", "All (*)"}},
        // A description whose list differs from the patterns shows the patterns.
        {"Layouts (*.grd)|*.grd;*.lay", {"Layouts (*.grd *.lay)"}},
        // Brackets that are no list of patterns stay part of the description.
        {"Reports (old)|*.rep", {"Reports (old) (*.rep)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter);
        QStringList offered;
        WithShownDialog(
            [&](QDialog* dialog) {
                if (auto* files = qobject_cast<QFileDialog*>(dialog)) offered = files->nameFilters();
            },
            [&] {
                TSaveDialog save(nullptr);
                save.SetFilter(c.Filter);
                EXPECT_FALSE(save.Execute());
            });
        EXPECT_EQ(offered.join(";;").toStdString(), c.Offered.join(";;").toStdString());
    }
}

// A value quoted whole in a message (a path or a setting a megabyte long) is
// cut in its middle around "...", so that the box shows the message's start,
// the value's ends and the cause after it; a long list of short lines is
// shown whole.
TEST(MessageBox, AValueOfAMegabyteIsCutToAReadableLength) {
    const std::string path = "/home/user/" + std::string(1 << 20, 'd') + "/Tesk.mdb";
    const std::string words = Repeated("word ", 1 << 18);
    const std::string list = "The following identifiers are missing\r\r" + Repeated("[EspionageIdentifiers] ESMetal\r", 700);
    struct Case {
        const char* name;
        std::string text;
        std::string start, end;  // of the text shown
        size_t longest;          // characters at most
    } const cases[] = {
        {"a path", "Cannot open the database \"" + path + "\": unable to open database file",
         "Cannot open the database \"/home/user/ddd", "ddd/Tesk.mdb\": unable to open database file", 300},
        {"a value of words", "Language file " + words + ".lng not found", "Language file word word",
         "word word .lng not found", 12000},
        {"a long list", list, list, list, list.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialogs = std::make_shared<TScriptedDialogService>();
        SetDialogService(dialogs);
        MessageDlg(c.text, mtError, MsgDlgButtons({mbOK}));
        SetDialogService(nullptr);
        ASSERT_EQ(dialogs->Messages.size(), 1u);
        const std::string shown = dialogs->Messages[0].Text;
        EXPECT_LE(shown.size(), c.longest);
        EXPECT_TRUE(shown.starts_with(c.start)) << shown.substr(0, 200);
        EXPECT_TRUE(shown.ends_with(c.end)) << shown.substr(shown.size() - std::min<size_t>(shown.size(), 200));
        if (c.text != c.start) {
            EXPECT_NE(shown.find("..."), std::string::npos);
        }
    }
    // The desktop's box shows the cut text.
    WithShownBox(
        [&](QDialog* box) {
            const auto* label = box->findChild<QScrollArea*>()->widget();
            const QString text = static_cast<const QLabel*>(label)->text();
            EXPECT_LT(text.size(), 300);
            EXPECT_TRUE(text.contains("...")) << text.toStdString();
            box->grab().save("/tmp/tesk-message-box-cut-path.png");
        },
        cases[0].text, MsgDlgButtons({mbOK}));
}
