/*
 * Feeds synthetic keyboard, mouse, wheel, input-method and scroll-bar events straight to the Qt
 * widgets behind window handles, and captures what those windows paint. Each entry point turns an
 * HWND into a widget through its handle record, picks the widget Qt itself would deliver to (an
 * open popup or the focused menu bar for keys, the innermost part of the window or the earlier
 * pressed part for the mouse), and delivers synchronously with QApplication::sendEvent. The widget
 * that took the last press is remembered across calls, so a press must come before the moves and
 * release meant to reach it. Image helpers first paint the window and all its children, then grab
 * its frame. Menu helpers work on the active popup menu and match items by caption.
 */
#include "platform/gui/InputSimulation.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <iterator>

#include "platform/gui/Menus.h"
#include "platform/gui/QtText_p.h"
#include "platform/gui/WinApi_p.h"

namespace {

// The client part when the record has one, otherwise the frame; null for a handle with no record,
// which makes every sender below do nothing.
QWidget* ClientWidget(HWND wnd) {
    TWndHandle* rec = HandleRecord(wnd);
    if (!rec) return nullptr;
    return rec->Client ? rec->Client.data() : rec->Frame.data();
}

// Only Shift, Ctrl and Alt are carried over; mouse-button bits in the shift state are ignored
// here.
Qt::KeyboardModifiers Modifiers(TShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift & ssShift) m |= Qt::ShiftModifier;
    if (shift & ssCtrl) m |= Qt::ControlModifier;
    if (shift & ssAlt) m |= Qt::AltModifier;
    return m;
}

// The mouse-button bits of a shift state as Qt's held-buttons set, e.g. ssLeft plus ssShift gives
// just LeftButton.
Qt::MouseButtons HeldButtons(TShiftState shift) {
    Qt::MouseButtons b;
    if (shift & ssLeft) b |= Qt::LeftButton;
    if (shift & ssRight) b |= Qt::RightButton;
    if (shift & ssMiddle) b |= Qt::MiddleButton;
    return b;
}

// Every value other than Right and Middle becomes the left button.
Qt::MouseButton QtButton(TSimButton b) {
    switch (b) {
        case TSimButton::Right: return Qt::RightButton;
        case TSimButton::Middle: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

// Letters, digits and F1 to F24 map by offset, e.g. 'C' gives Key_A + 2. Number-pad digits return
// the same codes as top-row digits, so keypad is the only thing that tells them apart, and the
// caller turns it into KeypadModifier. A key not listed gives 0.
int QtKeyOf(WORD vk, bool& keypad) {
    keypad = false;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        keypad = true;
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    }
    switch (vk) {
        case VK_ESCAPE: return Qt::Key_Escape;
        case VK_TAB: return Qt::Key_Tab;
        case VK_BACK: return Qt::Key_Backspace;
        case VK_RETURN: return Qt::Key_Return;
        case VK_INSERT: return Qt::Key_Insert;
        case VK_DELETE: return Qt::Key_Delete;
        case VK_PAUSE: return Qt::Key_Pause;
        case VK_SNAPSHOT: return Qt::Key_Print;
        case VK_CLEAR: return Qt::Key_Clear;
        case VK_HOME: return Qt::Key_Home;
        case VK_END: return Qt::Key_End;
        case VK_LEFT: return Qt::Key_Left;
        case VK_UP: return Qt::Key_Up;
        case VK_RIGHT: return Qt::Key_Right;
        case VK_DOWN: return Qt::Key_Down;
        case VK_PRIOR: return Qt::Key_PageUp;
        case VK_NEXT: return Qt::Key_PageDown;
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT: return Qt::Key_Shift;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL: return Qt::Key_Control;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU: return Qt::Key_Alt;
        case VK_LWIN: return Qt::Key_Meta;
        case VK_APPS: return Qt::Key_Menu;
        case VK_CAPITAL: return Qt::Key_CapsLock;
        case VK_NUMLOCK: return Qt::Key_NumLock;
        case VK_SCROLL: return Qt::Key_ScrollLock;
        case VK_SPACE: return Qt::Key_Space;
        case VK_OEM_MINUS: return Qt::Key_Minus;
        case VK_OEM_PLUS: return Qt::Key_Equal;
        case VK_OEM_4: return Qt::Key_BracketLeft;
        case VK_OEM_6: return Qt::Key_BracketRight;
        case VK_OEM_5: return Qt::Key_Backslash;
        case VK_OEM_1: return Qt::Key_Semicolon;
        case VK_OEM_7: return Qt::Key_Apostrophe;
        case VK_OEM_COMMA: return Qt::Key_Comma;
        case VK_OEM_PERIOD: return Qt::Key_Period;
        case VK_OEM_2: return Qt::Key_Slash;
        case VK_OEM_3: return Qt::Key_QuoteLeft;
        case VK_MULTIPLY: keypad = true; return Qt::Key_Asterisk;
        case VK_ADD: keypad = true; return Qt::Key_Plus;
        case VK_SUBTRACT: keypad = true; return Qt::Key_Minus;
        case VK_DECIMAL: keypad = true; return Qt::Key_Period;
        case VK_DIVIDE: keypad = true; return Qt::Key_Slash;
        default: return 0;
    }
}

// Where the desktop delivers a key meant for the window: an open menu takes
// it, and so does the window's menu bar while the keyboard is in it.
QWidget* KeyTarget(QWidget* client) {
    // An open popup takes every key, whichever window was aimed at.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    QWidget* focus = QApplication::focusWidget();
    // The menu bar only counts while it sits in the same top-level window as the client.
    if (qobject_cast<QMenuBar*>(focus) && focus->window() == client->window()) return focus;
    return client;
}

void SendKey(HWND wnd, QEvent::Type type, WORD vk, TShiftState shift, const char* text, bool autoRepeat) {
    QWidget* w = ClientWidget(wnd);
    if (!w) return;
    w = KeyTarget(w);
    bool keypad = false;
    int key = QtKeyOf(vk, keypad);
    // Shift+Tab is sent as Key_Backtab, the code Qt reports for that combination.
    if (vk == VK_TAB && (shift & ssShift)) key = Qt::Key_Backtab;
    Qt::KeyboardModifiers mods = Modifiers(shift);
    if (keypad) mods |= Qt::KeypadModifier;
    // Native scan code, virtual key and native modifiers are all 0; a null text is sent as empty.
    QKeyEvent e(type, key, mods, 0, 0, 0, QString::fromUtf8(text ? text : ""), autoRepeat);
    QApplication::sendEvent(w, &e);
}

// The widget that took the last press: Qt gives it the moves and the release
// that follow, wherever the pointer goes.
QPointer<QWidget>& PressedWidget() {
    // A QPointer turns null by itself when its widget is destroyed, so a deleted widget is never
    // handed back.
    static QPointer<QWidget> pressed;
    return pressed;
}

// Where Qt delivers a mouse event of the window: a press to the innermost part
// of the window under the pointer (the text area inside a memo's frame), what
// follows it to the part that took the press.
QWidget* MouseTarget(HWND wnd, QWidget* client, QEvent::Type type, QPoint at) {
    QWidget* pressed = PressedWidget();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // A move or release goes to the pressed widget only if it belongs to the same handle;
    // otherwise it is routed like a press, but without being recorded.
    if (!press && pressed && HandleFromWidget(pressed) == wnd) return pressed;
    QWidget* target = client;
    // Walks up from the deepest child under the point to the first widget that maps back to this
    // handle, stopping at the client; if none does, the client takes the event.
    for (QWidget* inner = client->childAt(at); inner; inner = inner->parentWidget()) {
        if (HandleFromWidget(inner) == wnd) {
            target = inner;
            break;
        }
        if (inner == client) break;
    }
    // A double-click counts as a press here and becomes the new pressed widget too.
    if (press) PressedWidget() = target;
    return target;
}

void SendMouse(HWND wnd, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
               TShiftState shift) {
    QWidget* w = ClientWidget(wnd);
    if (!w) return;
    TPoint screen(x, y);
    // The screen position comes from the handle's own client-to-screen mapping, while the local
    // one is remapped for the chosen target.
    ClientToScreen(wnd, &screen);
    QWidget* target = MouseTarget(wnd, w, type, QPoint(x, y));
    const QPoint local = target == w ? QPoint(x, y) : target->mapFrom(w, QPoint(x, y));
    QMouseEvent e(type, QPointF(local), QPointF(screen.X, screen.Y), button, buttons, Modifiers(shift));
    // Cleared only once no button is held after a release; releasing one of two held buttons keeps
    // the routing to the pressed widget.
    if (type == QEvent::MouseButtonRelease && !buttons) PressedWidget() = nullptr;
    QApplication::sendEvent(target, &e);
}

// Where Part of the scroll bar lies, as its style lays it out.
QRect ScrollBarPartRect(QScrollBar* sb, QStyle::SubControl Part) {
    // The option is filled from the bar's current state so subControlRect works on its present
    // range, position and orientation; State_Horizontal is set by hand for a horizontal bar.
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    opt.subControls = QStyle::SC_All;
    opt.orientation = sb->orientation();
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.sliderPosition = sb->sliderPosition();
    opt.sliderValue = sb->value();
    opt.singleStep = sb->singleStep();
    opt.pageStep = sb->pageStep();
    if (sb->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, Part, sb);
}

}  // namespace

void SimulateKeyDown(HWND Wnd, WORD VirtKey, TShiftState Shift, const char* TextUtf8, bool AutoRepeat) {
    SendKey(Wnd, QEvent::KeyPress, VirtKey, Shift, TextUtf8, AutoRepeat);
}

void SimulateKeyUp(HWND Wnd, WORD VirtKey, TShiftState Shift, bool AutoRepeat) {
    SendKey(Wnd, QEvent::KeyRelease, VirtKey, Shift, "", AutoRepeat);
}

void SimulateKey(HWND Wnd, WORD VirtKey, TShiftState Shift, const char* TextUtf8) {
    // The modifier keys go down first and come up last, as on a keyboard.
    static const struct {
        TShiftState Bit;
        WORD Key;
    } modifiers[] = {{ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}, {ssShift, VK_SHIFT}};
    // held grows as each modifier goes down, so Ctrl is sent with Ctrl, then Alt with Ctrl and
    // Alt, then Shift with all three.
    TShiftState held = 0;
    for (const auto& m : modifiers) {
        // A modifier that is itself the key is skipped so it is not pressed twice:
        // SimulateKey(VK_SHIFT, ssShift) sends one Shift press and one release.
        if (!(Shift & m.Bit) || m.Key == VirtKey) continue;
        held |= m.Bit;
        SendKey(Wnd, QEvent::KeyPress, m.Key, held, "", false);
    }
    SimulateKeyDown(Wnd, VirtKey, Shift, TextUtf8);
    SimulateKeyUp(Wnd, VirtKey, Shift);
    // Released in reverse order (Shift, Alt, Ctrl), each with the state still held after it is
    // dropped.
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
        if (!(held & it->Bit)) continue;
        held &= static_cast<TShiftState>(~it->Bit);
        SendKey(Wnd, QEvent::KeyRelease, it->Key, held, "", false);
    }
}

// Each character gets one press and one release carrying it as text; the key code is its
// upper-case character code, so 'a' and 'A' share a code and only upper-case letters add Shift.
// Events go straight to the client, not through KeyTarget, and the handle is looked up again per
// character so typing stops if the window goes away.
void SimulateTyping(HWND Wnd, const char* TextUtf8, TShiftState Shift) {
    QString text = QString::fromUtf8(TextUtf8);
    for (QChar c : text) {
        QWidget* w = ClientWidget(Wnd);
        if (!w) return;
        QChar upper = c.toUpper();
        int key = upper.unicode();
        if (c == ' ') key = Qt::Key_Space;
        Qt::KeyboardModifiers mods = Modifiers(Shift);
        if (c.isUpper()) mods |= Qt::ShiftModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The text arrives as one committed input-method event with no preedit text.
void SimulateInputMethodCommit(HWND Wnd, const char* TextUtf8) {
    QWidget* w = ClientWidget(Wnd);
    if (!w) return;
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(TextUtf8));
    QApplication::sendEvent(w, &event);
}

void SimulateMouseMove(HWND Wnd, int X, int Y, TShiftState Shift) {
    SendMouse(Wnd, QEvent::MouseMove, Qt::NoButton, HeldButtons(Shift), X, Y, Shift);
}

void SimulateMouseDown(HWND Wnd, TSimButton Button, int X, int Y, TShiftState Shift) {
    Qt::MouseButton b = QtButton(Button);
    // The pressed button is added to the held set, as Qt reports it during a press.
    SendMouse(Wnd, QEvent::MouseButtonPress, b, HeldButtons(Shift) | b, X, Y, Shift);
}

void SimulateMouseUp(HWND Wnd, TSimButton Button, int X, int Y, TShiftState Shift) {
    Qt::MouseButton b = QtButton(Button);
    // The released button is removed from the held set; with no others held, the release clears
    // the pressed widget.
    SendMouse(Wnd, QEvent::MouseButtonRelease, b, HeldButtons(Shift) & ~Qt::MouseButtons(b), X, Y, Shift);
}

void SimulateClick(HWND Wnd, int X, int Y, TShiftState Shift, TSimButton Button) {
    SimulateMouseDown(Wnd, Button, X, Y, Shift);
    SimulateMouseUp(Wnd, Button, X, Y, Shift);
}

void SimulateDoubleClick(HWND Wnd, int X, int Y, TShiftState Shift) {
    // Cleared first so the first press starts a fresh click sequence rather than pairing with an
    // earlier click.
    ResetDoubleClick();
    SimulateClick(Wnd, X, Y, Shift);
    // The second press arrives as Qt's double-click event, as on the desktop.
    SendMouse(Wnd, QEvent::MouseButtonDblClick, Qt::LeftButton, HeldButtons(Shift) | Qt::LeftButton, X, Y, Shift);
    SimulateMouseUp(Wnd, TSimButton::Left, X, Y, Shift);
}

// Delta is the vertical angle delta, with no pixel delta and no inversion; the event goes to the
// client without MouseTarget routing and does not touch the pressed widget.
void SimulateWheel(HWND Wnd, int Delta, int X, int Y, TShiftState Shift) {
    QWidget* w = ClientWidget(Wnd);
    if (!w) return;
    TPoint screen(X, Y);
    ClientToScreen(Wnd, &screen);
    QWheelEvent e(QPointF(X, Y), QPointF(screen.X, screen.Y), QPoint(), QPoint(0, Delta), HeldButtons(Shift),
                  Modifiers(Shift), Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void SimulateScrollBarClick(HWND Wnd, int Bar, TScrollBarPart Part) {
    QScrollBar* sb = ScrollBarWidget(Wnd, Bar);
    // Only a bar shown within its parent is clicked.
    if (!sb || !sb->isVisibleTo(sb->parentWidget())) return;
    // The default stands for any part not named in the switch.
    QStyle::SubControl sc = QStyle::SC_ScrollBarAddLine;
    switch (Part) {
        case TScrollBarPart::LineUp: sc = QStyle::SC_ScrollBarSubLine; break;
        case TScrollBarPart::LineDown: sc = QStyle::SC_ScrollBarAddLine; break;
        case TScrollBarPart::PageUp: sc = QStyle::SC_ScrollBarSubPage; break;
        case TScrollBarPart::PageDown: sc = QStyle::SC_ScrollBarAddPage; break;
    }
    // Presses and releases the left button at the centre of the part's rectangle.
    QPointF p = ScrollBarPartRect(sb, sc).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, sb->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sb, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, sb->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(sb, &release);
}

// One press on the thumb's centre, one move of Pixels along the bar's orientation, then a release
// at the new point.
void SimulateScrollBarDrag(HWND Wnd, int Bar, int Pixels) {
    QScrollBar* sb = ScrollBarWidget(Wnd, Bar);
    // A bar the window does not show (a scroll area's sits in a container) cannot be dragged.
    if (!sb || !sb->isVisibleTo(sb->window())) return;
    QRect thumb = ScrollBarPartRect(sb, QStyle::SC_ScrollBarSlider);
    QPointF from = thumb.center();
    QPointF to = sb->orientation() == Qt::Vertical ? from + QPointF(0, Pixels) : from + QPointF(Pixels, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, sb->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(sb, &press);
    QMouseEvent move(QEvent::MouseMove, to, sb->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sb, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, sb->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(sb, &release);
}

void ResetDoubleClick() { ResetDoubleClickTracking(); }

// Recursive: each window paints before its children, and each child's whole subtree before the
// next child.
void PaintWindowNow(HWND Wnd) {
    PaintWindowPixels(Wnd);
    std::vector<HWND> kids;
    ChildWindows(Wnd, kids);
    for (HWND k : kids) PaintWindowNow(k);
}

// Reads the image PaintWindowPixels returns; CLR_INVALID when it is null or the point lies outside
// it.
COLORREF GetWindowPixel(HWND Wnd, int X, int Y) {
    const QImage& image = PaintWindowPixels(Wnd);
    if (image.isNull() || !image.rect().contains(X, Y)) return CLR_INVALID;
    QRgb c = image.pixel(X, Y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Unlike GetWindowPixel, this paints the whole tree and then grabs the frame, so child windows
// show in the result.
COLORREF GetWindowImagePixel(HWND Wnd, int X, int Y) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return CLR_INVALID;
    PaintWindowNow(Wnd);
    QImage image = rec->Frame->grab().toImage();
    if (!image.rect().contains(X, Y)) return CLR_INVALID;
    QRgb c = image.pixel(X, Y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Pixels run row by row from the top, Width times Height entries; an unknown handle gives a shot
// with its default fields.
TWindowImage GetWindowImage(HWND Wnd) {
    TWindowImage shot;
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return shot;
    PaintWindowNow(Wnd);
    // Converted to RGB32 so each scan line can be read as an array of QRgb.
    const QImage image = rec->Frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.Width = image.width();
    shot.Height = image.height();
    shot.Pixels.reserve(static_cast<size_t>(shot.Width) * static_cast<size_t>(shot.Height));
    for (int y = 0; y < shot.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < shot.Width; ++x) shot.Pixels.push_back(RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    return shot;
}

bool SaveWindowImage(HWND Wnd, const AnsiString& FileName) {
    TWndHandle* rec = HandleRecord(Wnd);
    if (!rec || !rec->Frame) return false;
    PaintWindowNow(Wnd);
    QPixmap picture = rec->Frame->grab();
    return picture.save(ToQPath(FileName), "PNG");
}

// Returns false at the first handle without a frame, before anything is written.
bool SaveWindowsImage(const std::vector<HWND>& Windows, const AnsiString& FileName) {
    // Each window where it stands on the screen, later ones on top.
    QRect area;
    std::vector<std::pair<QRect, QPixmap>> shots;
    for (HWND wnd : Windows) {
        TWndHandle* rec = HandleRecord(wnd);
        if (!rec || !rec->Frame) return false;
        PaintWindowNow(wnd);
        // Each frame is placed by its global top-left corner.
        QRect place(rec->Frame->mapToGlobal(QPoint(0, 0)), rec->Frame->size());
        shots.emplace_back(place, rec->Frame->grab());
        area = area.united(place);
    }
    if (area.isEmpty()) return false;
    QImage image(area.size(), QImage::Format_RGB32);
    // Parts of the bounding area that no window covers stay grey.
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    for (auto& [place, pixmap] : shots) painter.drawPixmap(place.topLeft() - area.topLeft(), pixmap);
    painter.end();
    return image.save(ToQPath(FileName), "PNG");
}

namespace {

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Keeps the text before the first tab, which drops a shortcut shown after it, then passes it
// through StripHotkey.
AnsiString CaptionOf(const QAction* Action) {
    QString text = Action->text();
    text = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
    return StripHotkey(FromQString(text));
}

}  // namespace

// Captions joined with '|', disabled ones marked, e.g. "Open|Save (grey)"; separators and hidden
// actions are skipped, and with no open menu the result is empty.
AnsiString OpenMenuItems() {
    QMenu* menu = OpenMenu();
    if (!menu) return AnsiString();
    AnsiString items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        if (!items.empty()) items += "|";
        items += CaptionOf(a);
        if (!a->isEnabled()) items += " (grey)";
    }
    return items;
}

// The first non-separator action whose caption matches gets a hover move, then a press and release
// at its centre. Hidden or disabled actions are not skipped here, and true is returned once the
// events are sent, whatever the menu did with them.
bool SimulateOpenMenuClick(const AnsiString& Caption) {
    QMenu* menu = OpenMenu();
    if (!menu) return false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || CaptionOf(a) != Caption) continue;
        const QPoint at = menu->actionGeometry(a).center();
        const QPoint screen = menu->mapToGlobal(at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(screen), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(screen), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(screen), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(menu, &release);
        return true;
    }
    return false;
}

// False when no popup menu is open or the PNG cannot be saved.
bool SaveOpenMenuImage(const AnsiString& FileName) {
    QMenu* menu = OpenMenu();
    return menu && menu->grab().save(ToQPath(FileName), "PNG");
}
