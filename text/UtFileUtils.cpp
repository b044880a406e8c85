/*
 * Provides path helpers for backslash-separated paths, file checks built on stat, and a reader for
 * version resources. GetFileVersionResource yields a resource only for the running program, which
 * OwnVersionResource builds from the build's version numbers. TUtFileVersionInfo passes that
 * buffer to Parse, which walks the entry tree with TreeReader. Parse fills the fixed info, a
 * language list, per-language "Key=Value" lines and translations. FillItems then copies into
 * items_ only the lines of the current language index, and SetLanguageIndex calls it again.
 */
#include "text/UtFileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/classes/Strings.h"
#include "platform/rtl/Version.h"

namespace {

// All helpers except PathAddExtension treat only the backslash as a separator.
const char kSeparator = '\\';

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Runs to the next "\" or the end; at least one character, none of the forbidden ones.
bool IsShareName(const AnsiString& path, size_t from) {
    // find gives npos when no separator follows, so min clamps the end to the path's size and the
    // name runs to the end.
    const size_t end = std::min(path.find(kSeparator, from), path.size());
    if (end == from) return false;
    for (size_t i = from; i < end; ++i)
        if (std::strchr("\"'*+,/:;<=>?[]|", path[i]) && path[i] != '\0') return false;
    return true;
}

bool IsUncPath(const AnsiString& path) {
    if (path.compare(0, 2, "\\\\") != 0) return false;
    // In the "\\?\UNC\" form only the first name after the prefix is checked, for example "server"
    // in "\\?\UNC\server\share".
    if (path.compare(0, 7, "\\\\?\\UNC") == 0) return path.size() > 7 && path[7] == kSeparator && IsShareName(path, 8);
    // A machine name: letters, digits, "-", "_", "."; not digits only.
    size_t i = 2;
    bool nonDigit = false;
    for (; i < path.size() && path[i] != kSeparator; ++i) {
        const char c = path[i];
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '_' && c != '.') return false;
        if (!IsDigit(c)) nonDigit = true;
    }
    // Rejected cases are an empty machine name ("\\\x"), a name of digits only ("\\123\x") and no
    // separator after the name ("\\host"). An empty share, as in "\\host\", fails in IsShareName.
    if (i == 2 || !nonDigit || i >= path.size()) return false;
    return IsShareName(path, i + 1);
}

[[noreturn]] void NoVersionInformation() { throw EUtFileVersionInfoError("File contains no version information"); }

bool SameFile(const AnsiString& a, const char* b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b, &sb) != 0) return false;
    // Device and inode are compared, so two different paths or hard links to one file match. A
    // failed stat on either side gives false.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Little-endian: the low byte comes first.
void Put16(std::string& r, uint16_t v) {
    r += static_cast<char>(v & 0xFF);
    r += static_cast<char>(v >> 8);
}
void Put32(std::string& r, uint32_t v) {
    Put16(r, static_cast<uint16_t>(v & 0xFFFF));
    Put16(r, static_cast<uint16_t>(v >> 16));
}

// The running program's resource: a 32-bit form root with the build's version.
std::string OwnVersionResource() {
    std::string r;
    // This is a placeholder. The real total is written into bytes 0 and 1 once the size is known.
    Put16(r, 0);   // total length, set below
    Put16(r, 52);  // value length
    Put16(r, 0);   // binary
    // The key goes in as 16-bit units, one per ASCII character, which makes this the 32-bit form.
    // Header 6 plus 16 units of 32 bytes gives 38, and padding makes it 40.
    for (const char* k = "VS_VERSION_INFO"; *k; ++k) Put16(r, static_cast<uint16_t>(*k));
    Put16(r, 0);
    while (r.size() % 4) r += '\0';
    const uint32_t ms = (uint32_t{TESK_VERSION_MAJOR} << 16) | TESK_VERSION_MINOR;
    const uint32_t ls = (uint32_t{TESK_VERSION_PATCH} << 16) | TESK_VERSION_BUILD;
    // The flags word is zero, so Parse derives no file flags from this resource.
    const uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0, 1 /* application */, 0, 0, 0};
    for (uint32_t v : fixed) Put32(r, v);
    // 40 bytes of header and key plus 52 bytes of value give 92. There are no children, so Parse
    // finds no strings or translations.
    r[0] = static_cast<char>(r.size() & 0xFF);
    r[1] = static_cast<char>(r.size() >> 8);
    return r;
}

// One entry of the version tree: total length, value length, type (32-bit
// form only), key, padding, value, padding, children.
struct Entry {
    // All offsets count from the start of the buffer.
    size_t end = 0;  // offset behind the entry
    uint16_t valueLength = 0;
    uint16_t type = 0;
    AnsiString key;
    size_t value = 0;  // offset of the value
};

class TreeReader {
public:
    // In the 32-bit form offset 4 holds the type word, 0 or 1. In the 16-bit form the key starts
    // there, so a value below 2 is taken as the 32-bit form. Buffers under 6 bytes count as the
    // 16-bit form.
    explicit TreeReader(const std::string& b) : b_(b), wide_(b.size() >= 6 && U16(4) < 2) {}

    bool Wide() const { return wide_; }
    size_t HeaderSize() const { return wide_ ? 6 : 4; }
    // Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
    static size_t Align(size_t p) { return (p + 3) & ~size_t{3}; }

    // Neither reader checks bounds, so callers must keep `at` inside the buffer.
    uint16_t U16(size_t at) const {
        return static_cast<uint16_t>(static_cast<unsigned char>(b_[at]) | static_cast<unsigned char>(b_[at + 1]) << 8);
    }
    uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }

    // The entry at `at`, which must lie wholly before `limit`.
    Entry Read(size_t at, size_t limit) const {
        if (at + HeaderSize() > limit) NoVersionInformation();
        Entry e;
        const uint16_t length = U16(at);
        // A zero length is rejected because the loops in Parse advance to Align(end), which would
        // then never move past an aligned entry.
        if (length == 0 || at + length > limit) NoVersionInformation();
        e.end = at + length;
        e.valueLength = U16(at + 2);
        size_t p = at + 4;
        if (wide_) {
            e.type = U16(p);
            p += 2;
        }
        size_t keyEnd;
        e.key = Text(p, e.end, keyEnd);
        if (keyEnd > e.end) NoVersionInformation();  // no terminator inside the entry
        e.value = Align(keyEnd);
        return e;
    }

    // A zero-terminated text from `at`, read at most up to `limit`; `next` is
    // set behind its terminator (beyond `limit` when there is none).
    AnsiString Text(size_t at, size_t limit, size_t& next) const {
        if (wide_) {
            WideString w;
            size_t p = at;
            // The loop stops at a zero unit or when no full unit fits before `limit`. In the
            // second case `next` lands past `limit`, which Read treats as a missing terminator.
            for (; p + 2 <= limit && U16(p) != 0; p += 2) w += static_cast<char16_t>(U16(p));
            next = p + 2;
            return WideToAnsi(w);
        }
        size_t p = at;
        while (p < limit && b_[p] != '\0') ++p;
        next = p + 1;
        return b_.substr(at, p - at);
    }

private:
    const std::string& b_;
    bool wide_;
};

AnsiString HexKey(const AnsiString& key) {
    AnsiString k = key;
    // Every "0x" or "0X" is removed, even one formed by an earlier removal. After that only hex
    // digits are kept, so "0x0409 04b0" becomes "040904b0".
    for (size_t at; (at = k.find("0x")) != AnsiString::npos || (at = k.find("0X")) != AnsiString::npos;)
        k.erase(at, 2);
    AnsiString hex;
    for (char c : k)
        if (IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) hex += c;
    return hex;
}

}  // namespace

AnsiString PathAddSeparator(const AnsiString& Path) {
    // An empty path becomes a lone separator.
    if (!Path.empty() && Path.back() == kSeparator) return Path;
    return Path + kSeparator;
}

AnsiString PathRemoveSeparator(const AnsiString& Path) {
    // Only one trailing separator is removed.
    if (!Path.empty() && Path.back() == kSeparator) return Path.substr(0, Path.size() - 1);
    return Path;
}

AnsiString PathAddExtension(const AnsiString& Path, const AnsiString& Extension) {
    if (Path.empty() || Extension.empty()) return Path;
    // The extension is what follows the last dot of the last name ("/" counts
    // as a separator too, for the native file names that come this way).
    const size_t mark = Path.find_last_of(".\\/:");
    if (mark != AnsiString::npos && Path[mark] == '.') return Path;
    // "txt" and ".txt" both give "file.txt".
    return Extension[0] == '.' ? Path + Extension : Path + "." + Extension;
}

bool PathIsAbsolute(const AnsiString& Path) {
    if (Path.empty()) return false;
    if (IsUncPath(Path)) return true;
    // An optional "\\.\" prefix is skipped before the drive test. "C:\x" and "\\.\C:\x" are
    // absolute, but "C:" is not, because it has no separator after the colon.
    const size_t offset = Path.compare(0, 4, "\\\\.\\") == 0 ? 4 : 0;
    return Path.size() > offset + 2 && IsAsciiLetter(Path[offset]) && Path[offset + 1] == ':' &&
           Path[offset + 2] == kSeparator;
}

AnsiString FileOfTitle(const AnsiString& Folder, const AnsiString& Title, const AnsiString& Extension) {
    // Folder is joined as given, so it must already end in a separator.
    const AnsiString usual = Folder + AnsiToUtf8(Title) + "." + Extension;
    if (IsRegularFile(usual)) return usual;
    std::vector<AnsiString> found;
    std::error_code error;
    // With the error_code overload a folder that cannot be opened gives an empty loop instead of a
    // throw.
    for (const auto& entry : std::filesystem::directory_iterator(Folder.empty() ? "." : Folder.c_str(), error)) {
        if (!entry.is_regular_file(error)) continue;
        const AnsiString name = entry.path().filename().string();
        // Example: with extension "txt", "a.txt" puts the dot at index 1. Names shorter than the
        // extension plus its dot are skipped.
        if (name.size() < Extension.size() + 1) continue;
        const size_t dot = name.size() - Extension.size() - 1;
        if (name[dot] == '.' && SameText(name.substr(dot + 1), Extension) &&
            FileNameAsText(name.substr(0, dot)) == Title)
            found.push_back(name);
    }
    if (found.empty()) return usual;
    // Of several matches the smallest name wins, so the choice does not depend on directory order.
    // With no match the usual path comes back even though that file does not exist.
    return Folder + *std::min_element(found.begin(), found.end());
}

int64_t GetSizeOfFile(const AnsiString& FileName) {
    struct stat st;
    // stat also succeeds for directories, so they report their st_size, and FileExists is true for
    // them as well.
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileExists(const AnsiString& FileName) { return GetSizeOfFile(FileName) != -1; }

bool IsRegularFile(const AnsiString& FileName) {
    struct stat st;
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The module handle is ignored, and the result is always the running program's path.
AnsiString GetModulePath(HMODULE /*Module*/) {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return AnsiString();
        // readlink does not terminate its output, and a result that fills the whole buffer may be
        // cut short. In that case the buffer doubles (256, 512, and so on) and the read is
        // repeated.
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool GetFileVersionResource(const AnsiString& FileName, std::string& Resource) {
    // The running program is the file of /proc/self/exe or the one its link
    // names: a tool that runs the program in its own process (valgrind) gives
    // the program's path as the link but its own file to a look at the file.
    if (!SameFile(FileName, "/proc/self/exe") && !SameFile(FileName, GetModulePath(nullptr).c_str())) return false;
    // Any other file gives false, so only the running program has a version resource here.
    Resource = OwnVersionResource();
    return true;
}

bool VersionResourceAvailable(const AnsiString& FileName, TVSFixedFileInfo& FixedInfo) {
    try {
        std::string resource;
        // An Exception thrown while parsing ends in false rather than propagating.
        if (!GetFileVersionResource(FileName, resource)) return false;
        std::unique_ptr<TUtFileVersionInfo> info = TUtFileVersionInfo::FromResource(resource);
        FixedInfo = info->FixedInfo();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// items_ is a raw pointer, and a throwing constructor never reaches the destructor, so the catch
// frees it before rethrowing.
TUtFileVersionInfo::TUtFileVersionInfo(const AnsiString& FileName) : items_(new TStringList) {
    try {
        if (!GetFileVersionResource(FileName, buffer_)) NoVersionInformation();
        Parse();
    } catch (...) {
        delete items_;
        throw;
    }
}

TUtFileVersionInfo::TUtFileVersionInfo(FromBuffer, const std::string& Resource)
    : buffer_(Resource), items_(new TStringList) {
    try {
        Parse();
    } catch (...) {
        delete items_;
        throw;
    }
}

std::unique_ptr<TUtFileVersionInfo> TUtFileVersionInfo::FromResource(const std::string& Resource) {
    return std::unique_ptr<TUtFileVersionInfo>(new TUtFileVersionInfo(FromBuffer{}, Resource));
}

TUtFileVersionInfo::~TUtFileVersionInfo() { delete items_; }

void TUtFileVersionInfo::Parse() {
    AssertAt(reinterpret_cast<uintptr_t>(buffer_.data()) % 4 == 0, "UtFileUtils", 4475);
    const TreeReader r(buffer_);
    // The root must carry the fixed info as its value: the right key, a value length equal to the
    // struct size, fitting inside the root, and starting with the signature word.
    const Entry root = r.Read(0, buffer_.size());
    if (root.key != "VS_VERSION_INFO" || root.valueLength != sizeof(TVSFixedFileInfo) ||
        root.value + sizeof(TVSFixedFileInfo) > root.end || r.U32(root.value) != 0xFEEF04BD)
        NoVersionInformation();
    // The 13 words are written in order from dwSignature on, so this depends on the struct being
    // 13 consecutive 32-bit fields.
    uint32_t* fields = &fixed_.dwSignature;
    for (size_t i = 0; i < 13; ++i) fields[i] = r.U32(root.value + 4 * i);

    // Children start after the root's aligned value. An entry that is neither StringFileInfo nor
    // VarFileInfo ends the walk, and any later children are ignored.
    for (size_t at = TreeReader::Align(root.value + root.valueLength); at + r.HeaderSize() <= root.end;) {
        const Entry child = r.Read(at, root.end);
        if (child.key == "StringFileInfo") {
            for (size_t t = TreeReader::Align(child.value + child.valueLength); t + r.HeaderSize() <= child.end;) {
                const Entry table = r.Read(t, child.end);
                const AnsiString hex = HexKey(table.key);
                if (hex.size() != 8 || table.valueLength != 0) NoVersionInformation();
                // Eight hex digits always fit stoul. Example: "040904B0" becomes the pair {0x0409,
                // 0x04B0}, and its position in languages_ is the index stored with each line.
                const uint32_t id = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
                languages_.push_back({static_cast<uint16_t>(id >> 16), static_cast<uint16_t>(id & 0xFFFF)});
                const int language = static_cast<int>(languages_.size()) - 1;
                // Strings start directly at table.value, since a table must have no value of its
                // own.
                for (size_t s = table.value; s + r.HeaderSize() <= table.end;) {
                    const Entry str = r.Read(s, table.end);
                    AnsiString value;
                    if (r.Wide() && str.type == 0) {
                        // A binary value of 1 to 4 16-bit words, as hex digits.
                        const size_t words = str.valueLength;
                        if (words >= 1 && words <= 4 && str.value + 2 * words <= str.end) {
                            uint64_t v = 0;
                            for (size_t w = 0; w < words; ++w) v |= uint64_t{r.U16(str.value + 2 * w)} << (16 * w);
                            char digits[24];
                            // Example: the words 0x1234 and 0x5678 give v = 0x56781234 and
                            // "$56781234". Precision 4×words pads with zeros, and at most 18
                            // characters are written. A word count out of range leaves the value
                            // empty.
                            std::snprintf(digits, sizeof digits, "$%.*llX", static_cast<int>(4 * words),
                                          static_cast<unsigned long long>(v));
                            value = digits;
                        }
                    } else {
                        // In the 32-bit form valueLength counts 16-bit characters, so it is
                        // doubled into bytes. The read is also capped at the entry's end.
                        const size_t bytes = r.Wide() ? 2u * str.valueLength : str.valueLength;
                        size_t next;
                        value = r.Text(str.value, std::min(str.value + bytes, str.end), next);
                    }
                    itemList_.push_back({str.key + "=" + value, language});
                    s = TreeReader::Align(str.end);
                }
                t = TreeReader::Align(table.end);
            }
        } else if (child.key == "VarFileInfo") {
            for (size_t v = TreeReader::Align(child.value + child.valueLength); v + r.HeaderSize() <= child.end;) {
                const Entry var = r.Read(v, child.end);
                if (var.key == "Translation")
                    for (size_t i = 0; i < var.valueLength / 4u && var.value + 4 * i + 4 <= var.end; ++i)
                        translations_.push_back(r.U32(var.value + 4 * i));
                v = TreeReader::Align(var.end);
            }
        } else {
            break;
        }
        at = TreeReader::Align(child.end);
    }

    // Only bits that are both set and inside the mask count.
    const uint32_t flags = fixed_.dwFileFlags & fixed_.dwFileFlagsMask;
    const struct {
        uint32_t bit;
        TUtFileFlag flag;
    } map[] = {{0x01, ffDebug},        {0x10, ffInfoInferred}, {0x04, ffPatched},
               {0x02, ffPreRelease},   {0x08, ffPrivateBuild}, {0x20, ffSpecialBuild}};
    for (const auto& m : map)
        if (flags & m.bit) fileFlags_ |= m.flag;
    // This fills items_ with the lines of the current language index.
    FillItems();
}

void TUtFileVersionInfo::FillItems() {
    items_->BeginUpdate();
    items_->Clear();
    for (const TItem& item : itemList_)
        if (item.LanguageIndex == languageIndex_) items_->Add(item.Line);
    items_->EndUpdate();
}

void TUtFileVersionInfo::SetLanguageIndex(int Index) {
    // The index is not range-checked, and the list is rebuilt at once.
    languageIndex_ = Index;
    FillItems();
}

AnsiString TUtFileVersionInfo::GetFileVersion() const {
    return std::to_string(fixed_.dwFileVersionMS >> 16) + "." + std::to_string(fixed_.dwFileVersionMS & 0xFFFF) +
           "." + std::to_string(fixed_.dwFileVersionLS >> 16) + "." + std::to_string(fixed_.dwFileVersionLS & 0xFFFF);
}
