// TClipboard's backend on Qt's clipboard: all formats of one copy in one
// QMimeData, and change notices with the program's own copies recognised.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <vector>

#include "platform/gui/ClipboardWatch.h"

namespace {

// Our copies carry this format with a token of the process, so that a notice
// can tell them from another program's.
const char* const kOwnerFormat = "application/x-tesk-owner";

// Builds the token once per process from the process id and the hex address of kOwnerFormat. A
// copy placed by another process carries a different id, so its token does not match.
QByteArray OwnerToken() {
    static const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + ":" +
                                    QByteArray::number(reinterpret_cast<quintptr>(&kOwnerFormat), 16);
    return token;
}

// Returns null unless the application object is a QGuiApplication. Every caller treats null as "no
// clipboard" and gives up quietly.
QClipboard* SystemClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// The shared notice targets. Connected keeps the dataChanged hookup to a single connection.
struct TWatch {
    std::vector<TClipboardChangeEvent> Listeners;
    std::vector<HWND> Windows;
    bool Connected = false;
};

TWatch& Watch() {
    static TWatch w;
    return w;
}

// True only when the clipboard proper carries the owner format with exactly this process's token.
// Empty or foreign data gives false.
bool IsOwnContent() {
    QClipboard* cb = SystemClipboard();
    if (!cb) return false;
    const QMimeData* data = cb->mimeData(QClipboard::Clipboard);
    return data && data->data(kOwnerFormat) == OwnerToken();
}

// The listeners are copied before the loop, so a listener that adds or removes listeners does not
// break the iteration. Windows that no longer exist are dropped before posting, and wParam is 1
// for our own copy and 0 for another program's.
void Changed() {
    bool own = IsOwnContent();
    auto listeners = Watch().Listeners;
    for (auto& l : listeners) ProtectedCall([&] { l(own); });
    auto& windows = Watch().Windows;
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](HWND w) { return !IsWindow(w); }), windows.end());
    for (HWND w : windows) PostMessage(w, WM_CLIPBOARDUPDATE, own ? 1 : 0, 0);
}

// Safe to call repeatedly. If no GUI application exists yet, it stays unconnected, and the next
// call tries again.
void Connect() {
    TWatch& w = Watch();
    if (w.Connected) return;
    QClipboard* cb = SystemClipboard();
    if (!cb) return;
    // Only the clipboard proper; the X11 selection changes with every mouse selection.
    QObject::connect(cb, &QClipboard::dataChanged, cb, [] { Changed(); });
    w.Connected = true;
}

class TQtClipboardBackend final : public TClipboardBackend {
public:
    // Succeeds only while a GUI clipboard exists. Close has nothing to release.
    bool Open() override { return SystemClipboard() != nullptr; }
    void Close() override {}

    // Plain text and HTML are checked through QMimeData's text and html accessors; every other
    // MIME type is matched by name.
    bool HasFormat(const std::string& MimeType) override {
        const QMimeData* d = Data();
        if (!d) return false;
        if (MimeType == "text/plain") return d->hasText();
        if (MimeType == "text/html") return d->hasHtml();
        return d->hasFormat(QString::fromStdString(MimeType));
    }

    // Text and HTML come back as UTF-8 from QString, and other formats come back as raw bytes. On
    // false, Out is left unchanged.
    bool GetData(const std::string& MimeType, std::string& Out) override {
        const QMimeData* d = Data();
        if (!d) return false;
        if (MimeType == "text/plain") {
            if (!d->hasText()) return false;
            Out = d->text().toStdString();
            return true;
        }
        if (MimeType == "text/html") {
            if (!d->hasHtml()) return false;
            Out = d->html().toStdString();
            return true;
        }
        QString type = QString::fromStdString(MimeType);
        if (!d->hasFormat(type)) return false;
        QByteArray bytes = d->data(type);
        Out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        return true;
    }

    // An empty map clears the clipboard rather than publishing a copy that holds only the owner
    // token.
    void SetData(const std::map<std::string, std::string>& Formats) override {
        QClipboard* cb = SystemClipboard();
        if (!cb) return;
        if (Formats.empty()) {
            cb->clear(QClipboard::Clipboard);
            return;
        }
        auto* md = new QMimeData();
        for (const auto& [mime, bytes] : Formats) {
            if (mime == "text/plain") md->setText(QString::fromStdString(bytes));
            else if (mime == "text/html") md->setHtml(QString::fromStdString(bytes));
            else md->setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
        // Added after the caller's formats, so every copy made through here is recognised as our
        // own.
        md->setData(kOwnerFormat, OwnerToken());
        // QClipboard takes ownership of md.
        cb->setMimeData(md, QClipboard::Clipboard);
    }

private:
    static const QMimeData* Data() {
        QClipboard* cb = SystemClipboard();
        return cb ? cb->mimeData(QClipboard::Clipboard) : nullptr;
    }
};

}  // namespace

// Installs the backend, then hooks change notices, so later copies reach the listeners.
void UseSystemClipboard() {
    SetClipboardBackend(std::make_shared<TQtClipboardBackend>());
    Connect();
}

void AddClipboardListener(TClipboardChangeEvent Listener) {
    // Connects first, so the new listener receives notices even if no backend was installed.
    Connect();
    Watch().Listeners.push_back(Listener);
}

// Removes every entry equal to Listener; it does nothing if none matches.
void RemoveClipboardListener(TClipboardChangeEvent Listener) {
    auto& l = Watch().Listeners;
    l.erase(std::remove(l.begin(), l.end(), Listener), l.end());
}

// Returns 0 for an invalid window. A window added twice is kept once, so it gets one message per
// change.
BOOL AddClipboardFormatListener(HWND Wnd) {
    if (!IsWindow(Wnd)) return 0;
    Connect();
    auto& w = Watch().Windows;
    if (std::find(w.begin(), w.end(), Wnd) == w.end()) w.push_back(Wnd);
    return 1;
}

// Returns 0 when the window was never registered.
BOOL RemoveClipboardFormatListener(HWND Wnd) {
    auto& w = Watch().Windows;
    auto it = std::find(w.begin(), w.end(), Wnd);
    if (it == w.end()) return 0;
    w.erase(it);
    return 1;
}

// Carries no owner token, so change notices report this text as another program's copy. The HTML
// is set only when it is non-empty.
void SetForeignClipboardText(const std::string& Utf8, const std::string& Html) {
    QClipboard* cb = SystemClipboard();
    if (!cb) return;
    auto* md = new QMimeData();
    md->setText(QString::fromStdString(Utf8));
    if (!Html.empty()) md->setHtml(QString::fromStdString(Html));
    cb->setMimeData(md, QClipboard::Clipboard);
}
