/*
 * Gives SQLite connections a case-insensitive collation that folds letters through the active code
 * page, and a SQL function that squeezes runs of blanks. Texts are walked one UTF-8 character at a
 * time, and each character is folded to the page's upper case, or left as it is when the page
 * cannot hold it. InstallCodePageCollation registers both on a handle, replacing the engine's
 * NOCASE for that connection. CodePageCollationMark gives the code page number that stored files
 * are checked against.
 */
#include "platform/db/SqliteCollation.h"

#include <sqlite3.h>

#include <string_view>

#include "platform/rtl/CodePage.h"

namespace {

// One character of UTF-8 text; a byte that starts no valid sequence stands
// for itself, so damaged text still orders the same way every time.
char32_t NextChar(std::string_view s, size_t& i) {
    char32_t u;
    DecodeUtf8Char(s, i, u);
    return u;
}

// ASCII characters are folded by the page directly; any other character goes to the page's byte,
// takes that byte's upper case and goes back to Unicode.
char32_t Fold(const CodePage& cp, char32_t u) {
    if (u < 0x80) return cp.Upper(static_cast<unsigned char>(u));
    const unsigned char b = cp.FromUnicode(u);
    if (b == '?') return u;  // not in the page: only equal to itself
    return cp.ToUnicode(cp.Upper(b));
}

int Collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // The engine passes byte lengths, and the texts are not NUL-terminated, so the lengths bound
    // every read.
    return CodePageNoCaseCompare(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

// SINGLEBLANKS(text): each run of blanks one blank; NULL stays NULL.
void SingleBlanks(sqlite3_context* context, int, sqlite3_value** arguments) {
    const unsigned char* text = sqlite3_value_text(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    std::string out = OneBlankPerRun(std::string_view(reinterpret_cast<const char*>(text),
                                                      static_cast<size_t>(sqlite3_value_bytes(arguments[0]))));
    // SQLITE_TRANSIENT makes the engine copy the text, since out is gone once the function
    // returns.
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

// A text that ends first sorts first: "abc" against "ABCD" finds three equal folded characters,
// then gives -1 because only the second text has more left.
int CodePageNoCaseCompare(const char* a, int lengthA, const char* b, int lengthB) {
    const CodePage& cp = CodePage::Active();
    const std::string_view sa(a, static_cast<size_t>(lengthA)), sb(b, static_cast<size_t>(lengthB));
    size_t i = 0, j = 0;
    while (i < sa.size() && j < sb.size()) {
        const char32_t ca = Fold(cp, NextChar(sa, i));
        const char32_t cb = Fold(cp, NextChar(sb, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < sa.size()) return 1;
    if (j < sb.size()) return -1;
    return 0;
}

// Only the space character counts as a blank. "a   b" gives "a b"; a leading or trailing run keeps
// one blank, and tabs stay as they are.
std::string OneBlankPerRun(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (const char c : Text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

bool InstallCodePageCollation(sqlite3* db) {
    // The && means SINGLEBLANKS is not registered when the collation is refused.
    // SQLITE_DETERMINISTIC lets the engine use the function where only deterministic functions are
    // allowed.
    return sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, &Collate, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "SINGLEBLANKS", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &SingleBlanks, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int CodePageCollationMark() { return CodePage::Active().Number(); }
