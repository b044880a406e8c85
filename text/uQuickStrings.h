#pragma once
// Byte-string search, replacement and tag filling for game text. Positions are
// 1-based; 0 means not found. Case-insensitive forms fold through UpcaseTable.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/rtl/CodePage.h"
// Included here so that the processor is asked before a file prepares its
// words at start-up (see ProcessorHasAvx2).
#include "platform/rtl/Processor.h"

// The upper-case map of the active code page (256 entries, read-only).
const unsigned char* UpcaseTable();

// Tag is in: the text between the tags; out: what replaces the whole tag.
// UserData is handed through from the caller of FastTagReplace unchanged.
using TFastTagReplaceProc = void (*)(AnsiString& Tag, intptr_t UserData);

namespace QuickStringsDetail {
[[noreturn, gnu::cold]] void StartBelowOne(int Line);
// The exact search on from a first byte found at Hit, where the pattern did
// not hold, up to End bytes of Source.
int FastPosPast(const AnsiString& Source, const AnsiString& Find, const char* Hit, size_t End, size_t FindLen);
// The exact search of Source from index From up to End bytes, of a word
// whose first byte is common: by the block scan from the start where the
// text holds a block of its windows.
int FastPosByBlocks(const AnsiString& Source, const AnsiString& Find, size_t From, size_t End, size_t FindLen);
// Each byte's rank by how often it stands in the game's texts: 0 the
// rarest, 255 the most common.
struct ByteRanks {
    unsigned char rank[256];
};
extern const ByteRanks kByteRanks;
// A first byte this common (a lower-case vowel, n, r, s, t, l, c, p, the
// blank, the line break) stops memchr at a false start every few dozen
// bytes: an exact search of a word that starts with one filters blocks of
// windows from the start instead.
constexpr unsigned char kCommonFirstRank = 238;
inline bool StartsCommon(char First) { return kByteRanks.rank[static_cast<unsigned char>(First)] >= kCommonFirstRank; }
// The case-insensitive search of a word of m bytes given as text in the first
// n bytes at Source from index From (below n, with room for the word), with
// AVX2 and without, as a 1-based position.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int SearchTextAvx2(const char* Source, size_t n, size_t From, const char* Word, size_t m);
#endif
int SearchTextPlain(const char* Source, size_t n, size_t From, const char* Word, size_t m);

// Eight and four bytes at p, as one word.
[[gnu::always_inline]] inline uint64_t Load64(const void* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
[[gnu::always_inline]] inline uint32_t Load32(const void* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
// Up to sixteen bytes equal, compared with no call.
[[gnu::always_inline]] inline bool SameShort(const char* a, const char* b, size_t n) {
    if (n >= 8) return ((Load64(a) ^ Load64(b)) | (Load64(a + n - 8) ^ Load64(b + n - 8))) == 0;
    if (n >= 4) return ((Load32(a) ^ Load32(b)) | (Load32(a + n - 4) ^ Load32(b + n - 4))) == 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
// n bytes equal: up to thirty-two compared inline as two overlapping halves.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n <= 16) return SameShort(a, b, n);
    if (n <= 32) return SameShort(a, b, 16) && SameShort(a + n - 16, b + n - 16, 16);
    return SameShort(a, b, 16) && std::memcmp(a + 16, b + 16, n - 16) == 0;
}
}  // namespace QuickStringsDetail

// The lengths are the callers'; lengths beyond the strings are cut to them.
// Inline, as a search of a line costs little more than the call: memchr on
// the first byte and the candidate compared in place, as the plain search
// does; only past a false start does a loop take over. A word whose first
// byte is common goes to that loop at once.
inline int FastPos(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos) {
    if (StartPos < 1) QuickStringsDetail::StartBelowOne(544);
    const size_t n = SourceLen < 0 ? 0 : std::min(static_cast<size_t>(SourceLen), Source.size());
    const size_t m = FindLen < 0 ? 0 : std::min(static_cast<size_t>(FindLen), Find.size());
    const size_t from = static_cast<size_t>(StartPos) - 1;
    if (m == 0 || from >= n || n - from < m) return 0;
    if (m > 1 && QuickStringsDetail::StartsCommon(Find[0])) return QuickStringsDetail::FastPosByBlocks(Source, Find, from, n, m);
    const char* s = Source.data() + from;
    const char* hit = static_cast<const char*>(std::memchr(s, Find[0], n - from - m + 1));
    if (!hit) return 0;
    if (QuickStringsDetail::SameBytes(hit, Find.data(), m)) return static_cast<int>(hit - Source.data()) + 1;
    return QuickStringsDetail::FastPosPast(Source, Find, hit, n, m);
}
// Inline, so that the search of a short text costs one call, as FastPos's.
inline int FastPosNoCase(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos) {
    if (StartPos < 1) QuickStringsDetail::StartBelowOne(565);
    const size_t n = SourceLen < 0 ? 0 : std::min(static_cast<size_t>(SourceLen), Source.size());
    const size_t m = FindLen < 0 ? 0 : std::min(static_cast<size_t>(FindLen), Find.size());
    const size_t from = static_cast<size_t>(StartPos) - 1;
    if (m == 0 || from >= n || n - from < m) return 0;
#if defined(__x86_64__) || defined(__i386__)
    if (ProcessorHasAvx2()) return QuickStringsDetail::SearchTextAvx2(Source.data(), n, from, Find.data(), m);
#endif
    return QuickStringsDetail::SearchTextPlain(Source.data(), n, from, Find.data(), m);
}

// A word made ready once for many case-insensitive searches of it, as the
// game's words are looked for in text after text. Its text is read-only:
// a new text comes by assignment, which makes it ready again, so a search
// asks only whether the code page is still the one it was made under.
class TNoCaseWord {
public:
    TNoCaseWord() = default;
    explicit TNoCaseWord(AnsiString Word) : text_(std::move(Word)) { MakeReady(); }
    TNoCaseWord(const char* Word) : TNoCaseWord(AnsiString(Word)) {}
    TNoCaseWord& operator=(AnsiString Word) {
        text_ = std::move(Word);
        MakeReady();
        return *this;
    }
    TNoCaseWord& operator=(const char* Word) { return *this = AnsiString(Word); }

    const AnsiString& Text() const { return text_; }
    operator const AnsiString&() const { return text_; }
    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    // Joined and compared as its text, as messages and reports use the words.
    friend AnsiString operator+(const TNoCaseWord& a, const char* b) { return a.text_ + b; }
    friend AnsiString operator+(const TNoCaseWord& a, const AnsiString& b) { return a.text_ + b; }
    friend AnsiString operator+(const char* a, const TNoCaseWord& b) { return a + b.text_; }
    friend AnsiString operator+(const AnsiString& a, const TNoCaseWord& b) { return a + b.text_; }
    friend bool operator==(const TNoCaseWord& a, const AnsiString& b) { return a.text_ == b; }

    // What the search needs of the word, made once: the filter of its two
    // rarest bytes, or of its rarest alone where that byte is rare enough or
    // the word has one byte (a window's byte x at offset at0 passes where
    // (x | k0) == g0, at at1 where (x | k1) == g1; at0 == at1 for one byte);
    // the masks its bytes are compared with (AVX2 only, up to 64 bytes);
    // the search that suits it and this machine; and the code page it was
    // made under (none when not made) with that page's upper-case table.
    struct SearchPlan {
        struct Filter {
            unsigned char k0, g0, k1, g1;
            uint32_t at0, at1;
        };
        // The first n bytes at Source from index From (at most n) searched
        // for the word at Word, as a 1-based position.
        int (*search)(const char* Source, size_t n, size_t From, const char* Word,
                      const SearchPlan& Plan);
        const CodePage* page;
        const unsigned char* up;
        size_t size;
        Filter filter;
        unsigned char mask[64], folded[64];
    };

    // The plan as made, read by the tests of which bytes it filters on.
    const SearchPlan& Plan() const { return plan_; }

private:
    friend int FastPosNoCase(const AnsiString& Source, const TNoCaseWord& Find, int StartPos);
    void MakeReady();
    AnsiString text_;
    SearchPlan plan_{};
};

// The whole of Source from StartPos (at least 1) on. Inline, so that a
// search of a line is one call, as the plain search's memchr is.
inline int FastPosNoCase(const AnsiString& Source, const TNoCaseWord& Find, int StartPos) {
    if (StartPos < 1) QuickStringsDetail::StartBelowOne(565);
    const TNoCaseWord::SearchPlan& p = Find.plan_;
    // Made under another page (or empty): searched as a word given as text,
    // whole (the lengths are cut to the strings).
    if (p.page != &CodePage::Active())
        return FastPosNoCase(Source, Find.text_, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), StartPos);
    return p.search(Source.data(), Source.size(), static_cast<size_t>(StartPos) - 1, Find.text_.data(), p);
}
// Last occurrence starting at or before StartPos (0 = from the end).
int FastPosBack(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos);
int FastPosBackNoCase(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen,
                      int StartPos);

// Every non-overlapping occurrence, left to right; the inserted text is not searched again.
AnsiString FastReplace(const AnsiString& Source, const AnsiString& Find, const AnsiString& Replace,
                       bool CaseSensitive);

// Every span from TagStart to the next TagEnd becomes what Proc makes of the text between.
AnsiString FastTagReplace(const AnsiString& Source, const AnsiString& TagStart, const AnsiString& TagEnd,
                          TFastTagReplaceProc Proc, intptr_t UserData);

// Note the order: the text searched for comes first.
int SmartPos(const AnsiString& SearchStr, const AnsiString& SourceStr, bool CaseSensitive, int StartPos,
             bool ForwardSearch);
