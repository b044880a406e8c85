/*
 * Keeps three code page descriptions, picks one process-wide page, and compares and converts byte
 * strings of that page. Each CodePage wraps shared tables for byte to UTF-16, upper case, lower
 * case and character type. It also builds a sorted reverse table so that a code point finds its
 * byte by binary search. The active page is chosen from the environment on first use unless
 * SetActive came first, and the functions below that use it read it at call time. Characters the
 * page lacks travel inside the program as decimal references, which ReadCharacterReference
 * recognizes and the UTF-8 and UTF-16 conversions produce and undo.
 */
#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/CodePageTables.inc"

namespace {

// Any value other than 1250 or 1252, including an unset or non-numeric variable, gives 1251.
int PageFromEnvironment() {
    const char* v = std::getenv("TESK_CODEPAGE");
    if (!v) return 1251;
    int n = std::atoi(v);
    return (n == 1250 || n == 1252) ? n : 1251;
}

}  // namespace

CodePage::CodePage(int number, const char16_t* toUnicode, const unsigned char* upper,
                   const unsigned char* lower, const unsigned short* type)
    : number_(number), toUnicode_(toUnicode), upper_(upper), lower_(lower), type_(type) {
    int order[256];
    for (int i = 0; i < 256; ++i) order[i] = i;
    // Among bytes mapping to the same code point, the stable sort keeps the lowest byte first, so
    // lower_bound in FromUnicode returns that byte.
    std::stable_sort(order, order + 256, [&](int a, int b) { return toUnicode[a] < toUnicode[b]; });
    for (int i = 0; i < 256; ++i) {
        reverseKeys_[i] = toUnicode[order[i]];
        reverseValues_[i] = static_cast<unsigned char>(order[i]);
    }
}

// The pages are built once, on the first call, and live for the program, so references returned
// here and stored in active_ stay valid.
const CodePage& CodePage::ByNumber(int number) {
    static const CodePage cp1250(1250, kCp1250ToUnicode, kCp1250Upper, kCp1250Lower, kCp1250CharType);
    static const CodePage cp1251(1251, kCp1251ToUnicode, kCp1251Upper, kCp1251Lower, kCp1251CharType);
    static const CodePage cp1252(1252, kCp1252ToUnicode, kCp1252Upper, kCp1252Lower, kCp1252CharType);
    switch (number) {
        case 1250: return cp1250;
        case 1252: return cp1252;
        default: return cp1251;
    }
}

const CodePage& CodePage::FirstActive() {
    // Only a first call with no prior SetActive reads the environment; later calls reuse the
    // pointer.
    if (!active_) active_ = &ByNumber(PageFromEnvironment());
    return *active_;
}

void CodePage::SetActive(int number) { active_ = &ByNumber(number); }

unsigned char CodePage::FromUnicode(char32_t u) const {
    // Code points above the BMP cannot be keys, since reverseKeys_ holds char16_t values.
    if (u > 0xFFFF) return '?';
    auto it = std::lower_bound(reverseKeys_, reverseKeys_ + 256, static_cast<char16_t>(u));
    // The search narrows u to char16_t, so the found key is checked against the full u.
    if (it == reverseKeys_ + 256 || *it != u) return '?';
    return reverseValues_[it - reverseKeys_];
}

AnsiString AnsiUpperCase(const AnsiString& s) {
    AnsiString r(s);
    CharUpperBuff(r.data(), static_cast<unsigned>(r.size()));
    return r;
}

AnsiString AnsiLowerCase(const AnsiString& s) {
    AnsiString r(s);
    CharLowerBuff(r.data(), static_cast<unsigned>(r.size()));
    return r;
}

AnsiString UpperCase(const AnsiString& s) {
    AnsiString r(s);
    // char may be signed, so bytes 0x80 and above fall outside the range and stay unchanged; only
    // a-z move, by 32.
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

AnsiString LowerCase(const AnsiString& s) {
    AnsiString r(s);
    // Only A-Z move, by 32; every other byte stays.
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    const unsigned char* up = CodePage::Active().UpperTable();
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Both bytes go through the page's upper table and are compared as unsigned values.
        int ca = up[static_cast<unsigned char>(a[i])], cb = up[static_cast<unsigned char>(b[i])];
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one string is a prefix of the other, the shorter sorts first: "ab" against "ABC" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
    // The sign of std::string's comparison is squeezed to -1, 0 or 1.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
    // Unequal lengths answer false before any folding.
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }

int CompareText(const AnsiString& a, const AnsiString& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        // Returns the raw difference, not -1 or 1: "a" against "B" folds to 65 and 66 and gives
        // -1. Bytes above 0x7F never fold.
        if (ca != cb) return ca - cb;
    }
    // A prefix gives the length difference, so "ab" against "abcd" gives -2.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) == 0; }

unsigned CharUpperBuff(char* buffer, unsigned length) {
    const unsigned char* up = CodePage::Active().UpperTable();
    // Each byte is replaced by its table entry, so buffer must hold at least length bytes.
    for (unsigned i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(up[static_cast<unsigned char>(buffer[i])]);
    return length;
}

unsigned CharLowerBuff(char* buffer, unsigned length) {
    const unsigned char* lo = CodePage::Active().LowerTable();
    for (unsigned i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(lo[static_cast<unsigned char>(buffer[i])]);
    return length;
}

char CharUpper(char c) { return static_cast<char>(CodePage::Active().Upper(static_cast<unsigned char>(c))); }
char CharLower(char c) { return static_cast<char>(CodePage::Active().Lower(static_cast<unsigned char>(c))); }
bool IsCharAlpha(char c) { return CodePage::Active().CharType(static_cast<unsigned char>(c)) & C1_ALPHA; }
bool IsCharUpper(char c) { return CodePage::Active().CharType(static_cast<unsigned char>(c)) & C1_UPPER; }
bool IsCharLower(char c) { return CodePage::Active().CharType(static_cast<unsigned char>(c)) & C1_LOWER; }
bool IsCharAlphaNumeric(char c) {
    // True when the type carries either the alpha bit or the digit bit.
    return CodePage::Active().CharType(static_cast<unsigned char>(c)) & (C1_ALPHA | C1_DIGIT);
}

bool DecodeUtf8Char(std::string_view s, size_t& i, char32_t& u) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    u = c;
    if (c < 0x80) { ++i; return true; }
    // Bytes 80-C1, which are stray continuation bytes and overlong two-byte leads, give -1.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    // A sequence cut off by the end of s fails like a bad lead byte and consumes only the lead.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) { ++i; return false; }
    // The mask keeps the lead's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07 for
    // three. C3 B6 gives 3 << 6 | 0x36 = 0xF6.
    char32_t code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        // On a bad continuation byte, i moves only past the lead, so the next call starts again at
        // the following byte.
        if ((d & 0xC0) != 0x80) { ++i; return false; }
        code = (code << 6) | (d & 0x3F);
    }
    i += extra + 1;
    u = code;
    return true;
}

namespace {

// Surrogate values are encoded like any other; U+00F6 becomes C3 B6.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

namespace {

// A character the page has no byte for, or the value no byte stands for.
constexpr int kNoByte = -1;

int ByteOf(const CodePage& cp, char32_t u) {
    // FromUnicode signals failure with '?', so a real '?' must be answered before that signal is
    // read.
    if (u == '?') return '?';
    const unsigned char b = cp.FromUnicode(u);
    return b == '?' ? kNoByte : b;
}

void AppendReference(AnsiString& out, char32_t u) {
    char digits[12];
    int n = 0;
    // Digits are gathered least significant first and written back reversed, so 246 gives
    // "&#246;". Twelve places hold any 32-bit value, and zero still writes one digit.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    out += "&#";
    while (n) out += digits[--n];
    out += ';';
}

// UTF-8 onto the program's text; each malformed byte is one "?".
template <bool EscapeAmpersand>
void ConvertUtf8(std::string_view utf8, AnsiString& out, bool& Lost) {
    Lost = false;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // With EscapeAmpersand, an ASCII '&' that would read as a reference becomes "&#38;". The
        // rest, such as "#246;", is copied on later passes, giving "&#38;#246;". Without it, every
        // ASCII byte is copied.
        if (c < 0x80) {
            char32_t u;
            size_t length;
            // The text after "&" is ASCII, the same in both forms.
            if (EscapeAmpersand && c == '&' && ReadCharacterReference(utf8, i, u, length))
                AppendReference(out, '&');
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t u;
        // A failed decode has consumed one byte and a surrogate its whole sequence; either case
        // yields one '?' and sets Lost.
        if (!DecodeUtf8Char(utf8, i, u) || (u >= 0xD800 && u <= 0xDFFF)) {
            Lost = true;
            out += '?';
            continue;
        }
        // ASCII never reaches here, so AppendCharacter writes the page byte or a reference.
        AppendCharacter(out, u);
    }
}

}  // namespace

bool ReadCharacterReference(std::string_view Text, size_t i, char32_t& u, size_t& Length) {
    // "&#" digits ";" as AppendReference writes it: at most seven digits.
    if (i + 3 >= Text.size() || Text[i] != '&' || Text[i + 1] != '#' || Text[i + 2] < '1' || Text[i + 2] > '9')
        return false;
    char32_t value = 0;
    size_t k = i + 2;
    // The first digit is 1-9, so "&#0" and leading zeros never match; digits are read only up to
    // Text[i + 8].
    for (; k < Text.size() && k - i <= 8 && Text[k] >= '0' && Text[k] <= '9'; ++k) value = value * 10 + (Text[k] - '0');
    if (k >= Text.size() || Text[k] != ';' || k - i > 9) return false;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    // A character the page holds as a byte is never written as a reference, so "&#65;" on a page
    // holding 'A' is plain text. Among held characters only "&#38;" is accepted.
    if (value != '&' && ByteOf(CodePage::Active(), value) != kNoByte) return false;
    u = value;
    // Length runs from '&' to ';', so it is 6 for "&#246;".
    Length = k - i + 1;
    return true;
}

void AppendCharacter(AnsiString& Out, char32_t u) {
    // ASCII, '&' included, goes out as its own byte; EscapeAmpersands deals with the '&'s
    // afterwards.
    if (u < 0x80) {
        Out += static_cast<char>(u);
        return;
    }
    const int b = ByteOf(CodePage::Active(), u);
    if (b == kNoByte)
        AppendReference(Out, u);
    else
        Out += static_cast<char>(b);
}

AnsiString EscapeAmpersands(const AnsiString& Text, const std::vector<size_t>& Ampersands) {
    AnsiString out;
    out.reserve(Text.size());
    size_t from = 0;
    for (size_t at : Ampersands) {
        char32_t u;
        size_t length;
        // Positions must ascend. Any position behind the last one replaced, past the end, not on
        // '&', or not starting a reference is skipped, so duplicates are harmless.
        if (at < from || at >= Text.size() || Text[at] != '&' || !ReadCharacterReference(Text, at, u, length))
            continue;
        // Text "a&#246;" with Ampersands {1} becomes "a&#38;#246;".
        out.append(Text, from, at - from);
        AppendReference(out, '&');
        from = at + 1;
    }
    out.append(Text, from, AnsiString::npos);
    return out;
}

namespace {

// The end of the first Count characters of Text, and how many there were.
size_t CharactersEnd(std::string_view Text, size_t Count, size_t& Counted) {
    size_t i = 0;
    // Each pass consumes one character, either a whole reference or one byte; a Count of 0 returns
    // 0.
    for (Counted = 0; i < Text.size() && Counted < Count; ++Counted) {
        char32_t u;
        size_t length;
        i += Text[i] == '&' && ReadCharacterReference(Text, i, u, length) ? length : 1;
    }
    return i;
}

}  // namespace

size_t CharacterCount(std::string_view Text) {
    size_t n;
    // Text.size() bounds the count, since no character is shorter than one byte.
    CharactersEnd(Text, Text.size(), n);
    return n;
}

AnsiString FirstCharacters(std::string_view Text, size_t Count) {
    size_t n;
    // The cut falls after a whole reference, never inside one.
    return AnsiString(Text.substr(0, CharactersEnd(Text, Count, n)));
}

AnsiString Utf8ToAnsi(const std::string& utf8) {
    bool lost;
    // Lost is discarded.
    return Utf8ToAnsi(std::string_view(utf8), lost);
}

AnsiString Utf8ToAnsi(std::string_view utf8, bool& Lost) {
    AnsiString out;
    ConvertUtf8<true>(utf8, out, Lost);
    return out;
}

AnsiString Utf8MarkupToAnsi(std::string_view utf8) {
    AnsiString out;
    bool lost;
    ConvertUtf8<false>(utf8, out, lost);
    return out;
}

bool IsValidUtf8(std::string_view s) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow;
        char32_t u;
        // Leads C0, C1 and F5-FF, and stray continuation bytes, fail at once.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            u = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            u = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            u = c & 0x07;
        } else {
            return false;
        }
        // A sequence running past the end fails.
        if (n - i <= static_cast<size_t>(follow)) return false;
        // For example, ED A0 80 decodes to 0xD800 and is rejected below.
        for (int k = 1; k <= follow; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            u = (u << 6) | (b[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((follow == 2 && u < 0x800) || (follow == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
            (u >= 0xD800 && u <= 0xDFFF))
            return false;
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

bool HoldsUtf8Letters(std::string_view s) {
    // ASCII-only text gives false, though it is valid UTF-8.
    return !IsAscii(s) && IsValidUtf8(s);
}

AnsiString FileNameAsText(const AnsiString& FileName) {
    // Any byte DecodeUtf8Char rejects leaves the name as given; only a name that decodes
    // throughout is converted.
    char32_t u;
    for (size_t i = 0; i < FileName.size();)
        if (!DecodeUtf8Char(FileName, i, u)) return FileName;
    return Utf8ToAnsi(FileName);
}

std::string AnsiToUtf8(std::string_view ansi) {
    const CodePage& cp = CodePage::Active();
    // Every page here holds ASCII as Unicode does: runs without a reference
    // are copied whole.
    std::string out;
    out.reserve(ansi.size() * 2);
    size_t i = 0;
    while (i < ansi.size()) {
        size_t ascii = i;
        while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80 && ansi[ascii] != '&') ++ascii;
        out.append(ansi, i, ascii - i);
        // Next, each byte that is non-ASCII or '&' is handled on its own until the next plain
        // ASCII byte.
        for (i = ascii; i < ansi.size() && (static_cast<unsigned char>(ansi[i]) >= 0x80 || ansi[i] == '&'); ++i) {
            char32_t u;
            size_t length;
            if (ansi[i] != '&')
                AppendUtf8(out, cp.ToUnicode(static_cast<unsigned char>(ansi[i])));
            else if (ReadCharacterReference(ansi, i, u, length)) {
                // A reference, "&#38;" included, becomes its character; a '&' that starts none
                // stays literal.
                AppendUtf8(out, u);
                // Skips the rest of the reference; the loop's ++i passes its last byte.
                i += length - 1;
            } else
                out += '&';
        }
    }
    return out;
}

WideString AnsiToWide(const AnsiString& ansi) {
    const CodePage& cp = CodePage::Active();
    WideString out;
    out.reserve(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i) {
        char32_t u;
        size_t length;
        if (ansi[i] == '&' && ReadCharacterReference(ansi, i, u, length)) {
            i += length - 1;
            if (u >= 0x10000) {
                // Above the BMP a reference becomes a surrogate pair: U+1F600 gives D83D DE00.
                out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
                out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
            } else {
                out += static_cast<char16_t>(u);
            }
            continue;
        }
        // Other bytes, a literal '&' among them, map through the page table.
        out += cp.ToUnicode(static_cast<unsigned char>(ansi[i]));
    }
    return out;
}

AnsiString WideToAnsi(const WideString& wide) {
    // Through UTF-8, so that "&" is kept apart from a reference the same way.
    std::string utf8;
    utf8.reserve(wide.size() * 3);
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t u = wide[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < wide.size()) {
            char32_t lo = wide[i + 1];
            // Only a high surrogate followed by a low one combines; D83D DE00 gives U+1F600.
            if (lo >= 0xDC00 && lo < 0xE000) { u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00); ++i; }
        }
        // Any surrogate left unpaired becomes '?'.
        AppendUtf8(utf8, u >= 0xD800 && u < 0xE000 ? U'?' : u);
    }
    return Utf8ToAnsi(utf8);
}
