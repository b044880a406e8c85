/*
 * Keeps one process-wide clipboard backend, an in-memory one unless another is installed, and maps
 * format numbers to MIME keys, numbering registered names upwards from a fixed base. TClipboard
 * groups writes between nested Open and Close calls: the first write of a session empties a
 * pending set, and the outermost Close hands that whole set to the backend. Reads during such a
 * session see the pending set. CF_TEXT is converted between program text and UTF-8 with LF line
 * ends on the way in and out.
 */
#include "platform/gui/Clipboard.h"

#include "platform/rtl/ScopeGuard.h"

#include <cctype>
#include <vector>

namespace {

const TClipboardFormat kFirstRegisteredFormat = 0xC000;

std::vector<AnsiString>& RegisteredNames() {
    // Index i holds the name of format kFirstRegisteredFormat + i.
    static std::vector<AnsiString> names;
    return names;
}

std::shared_ptr<TClipboardBackend>& BackendSlot() {
    static std::shared_ptr<TClipboardBackend> backend = std::make_shared<TMemoryClipboardBackend>();
    return backend;
}

// Program text (code page, CR LF) to the system's plain text (UTF-8, LF), and back.
std::string TextToSystem(const std::string& ansi) {
    std::string lf;
    lf.reserve(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i) {
        // Only a CR that is directly followed by LF is dropped: "a\r\nb" becomes "a\nb", while a
        // lone CR is kept.
        if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
        lf += ansi[i];
    }
    return AnsiToUtf8(lf);
}

AnsiString TextFromSystem(const std::string& utf8) {
    const AnsiString ansi = Utf8ToAnsi(utf8);
    AnsiString crlf;
    crlf.reserve(ansi.size() + ansi.size() / 16);
    for (size_t i = 0; i < ansi.size(); ++i) {
        // Adds a CR only before an LF that lacks one: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r')) crlf += '\r';
        crlf += ansi[i];
    }
    return crlf;
}

AnsiString CutAtZero(const std::string& s) {
    const size_t zero = s.find('\0');
    // Keeps the text before the first NUL, such as the terminator SetAsText sends.
    return zero == std::string::npos ? s : s.substr(0, zero);
}

}  // namespace

TClipboardFormat RegisterClipboardFormat(const AnsiString& Name) {
    std::vector<AnsiString>& names = RegisteredNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (AnsiSameText(names[i], Name)) return kFirstRegisteredFormat + static_cast<TClipboardFormat>(i);
    names.push_back(Name);
    return kFirstRegisteredFormat + static_cast<TClipboardFormat>(names.size() - 1);
}

std::string ClipboardFormatMimeType(TClipboardFormat Format) {
    if (Format == CF_TEXT) return "text/plain";
    const std::vector<AnsiString>& names = RegisteredNames();
    if (Format >= kFirstRegisteredFormat && Format - kFirstRegisteredFormat < names.size()) {
        const AnsiString& name = names[Format - kFirstRegisteredFormat];
        if (AnsiSameText(name, "HTML Format")) return "text/html";
        std::string mime = "application/x-tesk-";
        for (char c : name) {
            const bool plain = std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
            // Characters other than ASCII letters and digits and + - . _ become '-', so "My Data"
            // maps to the prefix followed by "My-Data".
            mime += plain || c == '+' || c == '-' || c == '.' || c == '_' ? c : '-';
        }
        return mime;
    }
    // Numbers that are neither text nor registered still get a stable key.
    return "application/x-tesk-format-" + std::to_string(Format);
}

bool TMemoryClipboardBackend::GetData(const std::string& MimeType, std::string& Data) {
    auto it = data_.find(MimeType);
    if (it == data_.end()) return false;
    Data = it->second;
    return true;
}

void TMemoryClipboardBackend::SetData(const std::map<std::string, std::string>& Formats) {
    // Replaces the whole set of formats and counts one change.
    data_ = Formats;
    ++changes_;
}

TClipboardBackend& ClipboardBackend() { return *BackendSlot(); }

void SetClipboardBackend(std::shared_ptr<TClipboardBackend> Backend) {
    // Passing null installs a fresh, empty memory backend.
    BackendSlot() = Backend ? std::move(Backend) : std::make_shared<TMemoryClipboardBackend>();
}

TClipboard::~TClipboard() {
    if (openCount_ == 0) return;
    // Forces the count to 1 so that one Close ends even a nested session.
    openCount_ = 1;
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the backend has been released either way.
    }
}

void TClipboard::Open() {
    if (openCount_ == 0) {
        // Only the outermost Open takes the backend, and holds it for the session even if another
        // backend is installed meanwhile; if opening fails, the count does not rise.
        std::shared_ptr<TClipboardBackend> backend = BackendSlot();
        if (!backend->Open()) throw EOSError("Cannot open clipboard");
        backend_ = std::move(backend);
        emptied_ = false;
        pending_.clear();
    }
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ == 0) return;
    // Only the outermost Close writes anything.
    if (--openCount_ > 0) return;
    std::shared_ptr<TClipboardBackend> backend = std::move(backend_);
    backend_.reset();
    std::map<std::string, std::string> formats;
    // State is moved out before the backend is called, so a throwing SetData still leaves this
    // object closed and empty, while the guard still closes the backend.
    formats.swap(pending_);
    const bool emptied = emptied_;
    emptied_ = false;
    TScopeGuard close([&backend] { backend->Close(); });
    // A session that only read data writes nothing.
    if (emptied) backend->SetData(formats);
}

void TClipboard::Adding() {
    // The first write of a session throws away what is pending, so a session replaces the
    // clipboard rather than merging with it.
    if (!emptied_) {
        pending_.clear();
        emptied_ = true;
    }
}

void TClipboard::Clear() {
    Open();
    Adding();
    // Marking the session as written with nothing pending makes Close store an empty set.
    pending_.clear();
    Close();
}

bool TClipboard::HasFormat(TClipboardFormat Format) {
    const std::string mime = ClipboardFormatMimeType(Format);
    // Once this session has written, the pending set is the only answer.
    if (openCount_ > 0 && emptied_) return pending_.count(mime) != 0;
    return (openCount_ > 0 ? *backend_ : ClipboardBackend()).HasFormat(mime);
}

bool TClipboard::GetBuffer(TClipboardFormat Format, std::string& Data) {
    const std::string mime = ClipboardFormatMimeType(Format);
    std::string raw;
    bool found;
    // Inside a written session reads come from the pending set; otherwise a short session of its
    // own is opened.
    if (openCount_ > 0 && emptied_) {
        auto it = pending_.find(mime);
        found = it != pending_.end();
        if (found) raw = it->second;
    } else {
        Open();
        TScopeGuard close([this] { Close(); });
        found = backend_->GetData(mime, raw);
    }
    if (!found) return false;
    Data = Format == CF_TEXT ? TextFromSystem(raw) : raw;
    return true;
}

void TClipboard::SetBuffer(TClipboardFormat Format, const void* Buffer, size_t Size) {
    std::string bytes(static_cast<const char*>(Buffer), Size);
    // Two SetBuffer calls outside Open and Close are two sessions, so the second replaces the
    // first; inside one session they add up.
    if (Format == CF_TEXT) bytes = TextToSystem(CutAtZero(bytes));
    Open();
    Adding();
    pending_[ClipboardFormatMimeType(Format)] = std::move(bytes);
    Close();
}

AnsiString TClipboard::AsText() {
    std::string text;
    if (!GetBuffer(CF_TEXT, text)) return AnsiString();
    // Another program's text may hold a NUL, which no page shows: it is
    // dropped rather than ending the text there.
    std::erase(text, '\0');
    return text;
}

// The size counts the terminator, which CutAtZero strips.
void TClipboard::SetAsText(const AnsiString& Value) { SetBuffer(CF_TEXT, Value.c_str(), Value.size() + 1); }

TClipboard* Clipboard() {
    // A single clipboard object serves the whole program.
    static TClipboard clipboard;
    return &clipboard;
}
