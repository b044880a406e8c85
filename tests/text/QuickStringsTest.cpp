#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "text/uQuickStrings.h"

// Strings placed right before an unreadable page: while a size is armed,
// the next allocation of that many bytes (a string's bytes with the zero
// that closes them) ends where a page begins that may not be read, so a
// search that reads a byte past its text or its word faults. With atFront,
// it starts right after such a page instead, so that a read before it faults.
namespace guarded {
thread_local size_t armed = 0;
thread_local bool atFront = false;
struct Block {
    char* base = nullptr;
    size_t bytes = 0;
    void* user = nullptr;
};
Block blocks[8];

void* Place(size_t n) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = (n + page - 1) / page * page + page;
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    char* end = static_cast<char*>(base) + bytes - page;
    mprotect(atFront ? base : end, page, PROT_NONE);
    for (Block& b : blocks)
        if (!b.base) {
            b = {static_cast<char*>(base), bytes, atFront ? static_cast<char*>(base) + page : end - n};
            return b.user;
        }
    std::abort();  // more guarded strings alive than a test needs
}
bool Release(void* p) {
    for (Block& b : blocks)
        if (p && b.user == p) {
            munmap(b.base, b.bytes);
            b = {};
            return true;
        }
    return false;
}
}  // namespace guarded

void* operator new(std::size_t n) {
    if (guarded::armed != 0 && n == guarded::armed) {
        guarded::armed = 0;
        return guarded::Place(n);
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (!guarded::Release(p)) std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// The other plain forms go the same way, so that every block is freed as it was taken.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

// A copy of s whose last byte lies right before an unreadable page (strings
// of sixteen bytes and more: shorter ones live inside the string object).
AnsiString Guarded(const AnsiString& s, bool atFront = false) {
    guarded::armed = s.size() + 1;
    guarded::atFront = atFront;
    AnsiString copy(s);
    guarded::armed = 0;
    guarded::atFront = false;
    return copy;
}

class QuickStrings : public testing::Test {
protected:
    void SetUp() override { CodePage::SetActive(1251); }
};

int Len(const AnsiString& s) { return static_cast<int>(s.size()); }

// Plain references, written without skip tables.
bool SameAt(const AnsiString& s, int p0, const AnsiString& f, bool cs) {
    for (size_t j = 0; j < f.size(); ++j) {
        char a = s[p0 + j], b = f[j];
        if (cs ? a != b : CharUpper(a) != CharUpper(b)) return false;
    }
    return true;
}

int NaiveForward(const AnsiString& s, const AnsiString& f, int start, bool cs) {
    if (f.empty()) return 0;
    for (int p = start; p + Len(f) - 1 <= Len(s); ++p)
        if (SameAt(s, p - 1, f, cs)) return p;
    return 0;
}

int NaiveBackward(const AnsiString& s, const AnsiString& f, int start, bool cs) {
    if (f.empty() || f.size() > s.size()) return 0;
    int last = Len(s) - Len(f) + 1;
    int from = start == 0 ? last : std::min(start, last);
    for (int p = from; p >= 1; --p)
        if (SameAt(s, p - 1, f, cs)) return p;
    return 0;
}

AnsiString NaiveReplace(const AnsiString& s, const AnsiString& f, const AnsiString& r, bool cs) {
    AnsiString out;
    size_t i = 0;
    while (i < s.size()) {
        if (i + f.size() <= s.size() && SameAt(s, static_cast<int>(i), f, cs)) {
            out += r;
            i += f.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The case-insensitive search for a word given as text, checked against the
// same word prepared (over the whole text, as a prepared word searches).
int NoCase(const AnsiString& text, const AnsiString& word, int start, const TNoCaseWord& ready) {
    const int plain = FastPosNoCase(text, word, Len(text), Len(word), start);
    EXPECT_EQ(FastPosNoCase(text, ready, start), plain) << "prepared word '" << word << "' in '" << text << "' from " << start;
    return plain;
}
int NoCase(const AnsiString& text, const AnsiString& word, int start = 1) { return NoCase(text, word, start, TNoCaseWord(word)); }

AnsiString Bytes(std::initializer_list<int> bytes) {
    AnsiString s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST_F(QuickStrings, RandomisedCrossCheckAgainstNaiveSearchAndReplace) {
    // Per code page, letters whose two forms differ in one bit (a/A, b/B and the
    // page's own), pairs that differ in more bits, bytes without a pair that lie
    // one bit from a letter (the page's multiplication and division signs), a
    // digit and a blank, so that every way of folding is met.
    const struct {
        int page;
        AnsiString alphabet;
    } pages[] = {
        // ya/YA, yo/YO; short u (A1/A2), je (A3/BC), ghe (A5/B4) and dze (BD/BE) are more than one bit apart.
        {1251, "aAbB1 " + Bytes({0xFF, 0xDF, 0xB8, 0xA8, 0xA1, 0xA2, 0xA3, 0xBC, 0xA5, 0xB4, 0xBD, 0xBE})},
        // A with ogonek (A5/B9) is more than one bit apart; the signs D7/F7 have no pair.
        {1250, "aAbB1 " + Bytes({0xC1, 0xE1, 0xA5, 0xB9, 0xD7, 0xF7, 0xDF})},
        // Y with diaeresis (9F/FF) is more than one bit apart; D7/F7 and sharp s DF have no pair.
        {1252, "aAbB1 " + Bytes({0xC9, 0xE9, 0x9F, 0xFF, 0xD7, 0xF7, 0xDF})},
    };
    std::mt19937 rng(20240521);
    for (const auto& cp : pages) {
        CodePage::SetActive(cp.page);
        const AnsiString& alphabet = cp.alphabet;
        auto randomText = [&](size_t len) {
            AnsiString s;
            for (size_t i = 0; i < len; ++i) s += alphabet[rng() % alphabet.size()];
            return s;
        };
        // Each byte in upper or lower case at random, as a user might type a word.
        auto mixCase = [&](AnsiString s) {
            for (char& c : s) c = rng() % 2 ? CharUpper(c) : CharLower(c);
            return s;
        };
        // Short texts check the scan's ends; lines of up to 96 bytes with words of
        // eight to sixteen the scan of a line; longer ones the sixteen-window
        // blocks, and the longest the scans meant for long texts.
        const struct {
            size_t minSource, maxSource, minPiece, maxPiece;
            int rounds;
        } sizes[] = {{0, 20, 1, 6, 20000}, {0, 70, 1, 20, 10000}, {30, 96, 8, 16, 10000}, {0, 1500, 1, 40, 1000}};
        for (const auto& size : sizes) {
            for (int round = 0; round < size.rounds; ++round) {
                const AnsiString src =
                    randomText(size.minSource + rng() % (size.maxSource - size.minSource + 1));
                AnsiString find;
                switch (rng() % 4) {
                    case 0: find = randomText(1); break;
                    case 1: find = randomText(size.minPiece > 1 ? size.minPiece : rng() % 5); break;
                    default:
                        // A piece of the source, often its very start or end.
                        if (src.size() >= size.minPiece) {
                            const size_t most = std::min(src.size(), size.maxPiece) - size.minPiece;
                            const size_t len = size.minPiece + rng() % (most + 1);
                            const size_t at = rng() % 3 == 0   ? 0
                                              : rng() % 2 == 0 ? src.size() - len
                                                               : rng() % (src.size() - len + 1);
                            find = src.substr(at, len);
                            if (rng() % 2) find = rng() % 2 ? AnsiLowerCase(find) : mixCase(find);
                        }
                }
                const int fwdStart = 1 + static_cast<int>(rng() % (src.size() + 2));
                const int backStart = static_cast<int>(rng() % (src.size() + 3));
                SCOPED_TRACE("page " + std::to_string(cp.page) + " source '" + src + "' find '" + find +
                             "' starts " + std::to_string(fwdStart) + "/" + std::to_string(backStart));

                ASSERT_EQ(FastPos(src, find, Len(src), Len(find), fwdStart), NaiveForward(src, find, fwdStart, true));
                // Twice, as a search of many lines for one word asks: the second
                // call must answer as the first.
                for (int again = 0; again < 2; ++again)
                    ASSERT_EQ(FastPosNoCase(src, find, Len(src), Len(find), fwdStart),
                              NaiveForward(src, find, fwdStart, false));
                ASSERT_EQ(FastPosBack(src, find, Len(src), Len(find), backStart),
                          NaiveBackward(src, find, backStart, true));
                ASSERT_EQ(FastPosBackNoCase(src, find, Len(src), Len(find), backStart),
                          NaiveBackward(src, find, backStart, false));
                for (bool cs : {true, false}) {
                    ASSERT_EQ(SmartPos(find, src, cs, fwdStart, true), NaiveForward(src, find, fwdStart, cs));
                    ASSERT_EQ(SmartPos(find, src, cs, backStart, false), NaiveBackward(src, find, backStart, cs));
                }
                if (!find.empty()) {
                    const AnsiString repl = randomText(rng() % 4);
                    ASSERT_EQ(FastReplace(src, find, repl, true), NaiveReplace(src, find, repl, true));
                    ASSERT_EQ(FastReplace(src, find, repl, false), NaiveReplace(src, find, repl, false));
                }
            }
        }
    }
}

TEST_F(QuickStrings, PreparedWordFollowsTheCodePage) {
    // D7/F7 are CHE/che in 1251 but the multiplication and division signs,
    // which have no case, in 1252: the same word searched in the same line
    // must follow the page, also when it was prepared under the other one.
    const AnsiString word = "abcdefg" + Bytes({0xD7});
    const AnsiString line = AnsiString(40, '.') + "ABCDEFG" + Bytes({0xF7}) + AnsiString(20, '.');
    const TNoCaseWord readyUnder1251(word);
    for (int page : {1251, 1252, 1251}) {
        CodePage::SetActive(page);
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(NoCase(line, word), page == 1251 ? 41 : 0) << page;
            EXPECT_EQ(FastPosNoCase(line, readyUnder1251, 1), page == 1251 ? 41 : 0) << page;
        }
    }
}

// A prepared word's text is read-only: a search trusts what was made of it.
static_assert(!std::is_convertible_v<TNoCaseWord&, AnsiString&>, "a prepared word cannot be changed behind its back");
static_assert(std::is_convertible_v<const TNoCaseWord&, const AnsiString&>, "a prepared word reads as its text");

TEST_F(QuickStrings, APreparedWordGivenANewTextIsSearchedAsItNowStands) {
    // A new text, assigned over the old one, finds what it now says, in a
    // line and beyond one, and is read back as that text.
    const AnsiString line = AnsiString(30, '.') + "XLEET REPORT, METAL CRYSTL" + AnsiString(30, '.');
    const AnsiString longText = AnsiString(300, '-') + line;
    struct Case {
        const char* name;
        void (*change)(AnsiString&);
        int inLine;
    };
    const Case cases[] = {
        {"a letter", [](AnsiString& s) { s[0] = 'x'; }, 31},
        {"its case", [](AnsiString& s) { s[0] = 'F'; }, 0},
        {"the whole text, same length", [](AnsiString& s) { s = "metal crystl"; }, 45},
        {"a longer text", [](AnsiString& s) { s = "xleet report, metal"; }, 31},
        {"a shorter text", [](AnsiString& s) { s.resize(5); }, 0},
        {"no text", [](AnsiString& s) { s.clear(); }, 0},
    };
    for (const Case& c : cases) {
        TNoCaseWord word("fleet report");
        AnsiString now = word;
        c.change(now);
        word = now;
        EXPECT_EQ(word.Text(), now) << c.name;
        EXPECT_EQ(FastPosNoCase(line, word, 1), c.inLine) << c.name;
        EXPECT_EQ(FastPosNoCase(line, word, 1), NaiveForward(line, now, 1, false)) << c.name;
        EXPECT_EQ(FastPosNoCase(longText, word, 1), NaiveForward(longText, now, 1, false)) << c.name;
    }
}

// Prepared as the program's own words are, before main runs: possibly
// before the search has read which vector instructions the processor has.
const TNoCaseWord preparedAtStartUp("fleet report");

TEST_F(QuickStrings, AWordPreparedAtStartUpIsFound) {
    const AnsiString line = AnsiString(40, '.') + "FLEET REPORT" + AnsiString(60, '-');
    const AnsiString longText = AnsiString(300, '-') + line;
    for (int page : {1251, 1252}) {
        CodePage::SetActive(page);
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(FastPosNoCase(line, preparedAtStartUp, 1), 41) << page;
            EXPECT_EQ(FastPosNoCase(longText, preparedAtStartUp, 1), 341) << page;
        }
    }
}

TEST_F(QuickStrings, PreparedWordsOfOneByteWithAndWithoutCase) {
    // A byte without case is found as exactly, a letter in either case, from
    // every start, prepared as given as text; yo (B8) has case in 1251.
    const AnsiString text = "x:A1 a" + Bytes({0xA8}) + ":" + AnsiString(70, '-') + "a:" + Bytes({0xB8});
    for (const AnsiString& word : {AnsiString(":"), AnsiString("a"), AnsiString("A"), AnsiString("1"), Bytes({0xB8}), AnsiString("z")}) {
        const TNoCaseWord ready(word);
        for (int start = 1; start <= Len(text) + 1; ++start)
            ASSERT_EQ(NoCase(text, word, start, ready), NaiveForward(text, word, start, false))
                << "word '" << word << "' from " << start;
    }
}

TEST_F(QuickStrings, APreparedWordFiltersOnItsRarestBytesOrItsRarestAlone) {
    // Which bytes a prepared word filters on changes its speed only: a lost
    // choice finds the same, slower, so the choice itself is held here. Two
    // bytes, the rarest first (of equals the later); one alone where it is
    // rare in the game's texts (W, _, z) or the word has one byte.
    CodePage::SetActive(1252);
    struct Case {
        const char* word;
        uint32_t at0, at1;
    };
    const Case cases[] = {
        {"Metal:", 0, 5},       {"Crystal:", 2, 7},    {"Deuterium:", 7, 2},
        {"Battle Ship ", 0, 8}, {"\r\n", 1, 0},         {"Won", 0, 0},
        {"status_longinactive", 6, 6},                 {"Deuterium Synthesizer ", 18, 18},
        {"a", 0, 0},            {":", 0, 0},
    };
    for (const Case& c : cases) {
        const TNoCaseWord word(c.word);
        const TNoCaseWord::SearchPlan& plan = word.Plan();
        EXPECT_EQ(plan.filter.at0, c.at0) << c.word;
        EXPECT_EQ(plan.filter.at1, c.at1) << c.word;
        // A letter passes in either case, a byte without case as itself.
        const unsigned char rare = static_cast<unsigned char>(c.word[c.at0]);
        EXPECT_EQ(plan.filter.k0, CharUpper(static_cast<char>(rare)) != CharLower(static_cast<char>(rare)) ? 0x20 : 0) << c.word;
        EXPECT_EQ(plan.filter.g0, rare | plan.filter.k0) << c.word;
        // The AVX2 compare reads each byte's case bit from the plan's masks.
        // (A word of one byte is found by its filter alone.)
        if (!ProcessorHasAvx2() || std::strlen(c.word) == 1) continue;
        for (size_t j = 0; c.word[j]; ++j) {
            const char b = c.word[j];
            ASSERT_EQ(plan.mask[j], CharUpper(b) != CharLower(b) ? 0x20 : 0) << c.word << " " << j;
            ASSERT_EQ(plan.folded[j], static_cast<unsigned char>(b) | plan.mask[j]) << c.word << " " << j;
        }
    }
    // The choice reaches the search the plan names: one for the words on one
    // byte, another for those on two (the same without AVX2).
    const TNoCaseWord won("Won"), inactive("status_longinactive"), metal("Metal:"), crystal("Crystal:");
    EXPECT_EQ(won.Plan().search, inactive.Plan().search);
    EXPECT_EQ(metal.Plan().search, crystal.Plan().search);
    if (ProcessorHasAvx2()) {
        EXPECT_NE(won.Plan().search, metal.Plan().search);
    }
    // A word the masks cannot hold (longer than they are, or with a byte
    // whose other case differs in more than one bit, as 0xFF and 0x9F on
    // this page) is compared by the table, window by window, and found.
    const AnsiString longWord(70, 'q'), text = AnsiString(200, '.') + AnsiString(70, 'Q') + Bytes({0x9F, 'A'});
    const TNoCaseWord longer(longWord), odd(Bytes({0xFF, 'a'}));
    EXPECT_EQ(longer.Plan().search, odd.Plan().search);
    EXPECT_EQ(FastPosNoCase(text, longer, 1), 201);
    EXPECT_EQ(FastPosNoCase(text, odd, 1), 271);
}

TEST_F(QuickStrings, AnExactWordStartingWithACommonByteIsScannedByBlocksFromTheStart) {
    // FastPos's choice per call, from its first byte's rank: memchr first
    // for a rare first byte, the block scan first for a common one (there a
    // memchr stops every few bytes at a false start); a word of one byte
    // always goes to memchr. Both find what the plain search finds.
    for (char common : {'e', 't', 'a', 's', ' ', '\n'}) EXPECT_TRUE(QuickStringsDetail::StartsCommon(common)) << common;
    for (char rare : {'W', 'M', 'D', '[', 'z', '\x9F'}) EXPECT_FALSE(QuickStringsDetail::StartsCommon(rare)) << rare;
    const AnsiString line = "Resources on Planet12 [3:123:4] at 05-21 12:34 energy: 12 ENERGY:";
    for (const AnsiString& word : {AnsiString("energy:"), AnsiString("ENERGY:"), AnsiString("e"), AnsiString("es on"), AnsiString("12 e")})
        for (int start = 1; start <= Len(line) + 1; ++start)
            ASSERT_EQ(FastPos(line, word, Len(line), Len(word), start), NaiveForward(line, word, start, true)) << word << " from " << start;
}

TEST_F(QuickStrings, WordsSearchedByTurnsEachFindTheirOwnPlace) {
    // An importer looks for one word after another in each line: words of
    // the same length and the same first eight bytes, more words than are
    // kept prepared, and a change of code page between turns must each find
    // their own place. D7/F7 have case in 1251 only.
    const AnsiString words[] = {"fleet report", "FLEET REPORX", "Fleet Repo" + Bytes({0xD7, 0xD7}),
                                "metal crystal", "ally members", "SOLAR SYSTEM"};
    const AnsiString lines[] = {
        AnsiString(30, '.') + "FLEET REPORT" + AnsiString(30, '-'),
        "solar system " + AnsiString(20, ' ') + "fleet repo" + Bytes({0xF7, 0xF7}) + " ally MEMBERS" +
            AnsiString(20, '+'),
        AnsiString(10, '=') + "Metal Crystal, fleet reporx and fleet report" + AnsiString(12, '='),
    };
    for (int page : {1251, 1252, 1251}) {
        CodePage::SetActive(page);
        for (int turn = 0; turn < 3; ++turn)
            for (const AnsiString& line : lines)
                for (const AnsiString& word : words)
                    ASSERT_EQ(NoCase(line, word), NaiveForward(line, word, 1, false))
                        << "page " << page << " word '" << word << "' line '" << line << "'";
    }
}

TEST_F(QuickStrings, ManyWordsByTurnsInLinesEachFindTheirOwnPlace) {
    // More words than a line search keeps ready side by side: words of one
    // length that share their second and last byte, and words whose end
    // letters' two forms differ in other bits than the usual (1251: i/I B3/B2
    // one bit 0x01 apart, dje 90/80 0x10 apart, short u A2/A1 more bits
    // apart), each searched in lines that hold it in the other case, in
    // rounds, so every word meets a table filled by the others.
    std::vector<AnsiString> words;
    for (const char* middle : {"bcdef", "BCDEF", "xyzzy", "fleet", "metal", "cryst", "ally ", "spy r", "moons", "total"})
        words.push_back(AnsiString("qa") + middle + "az");
    words.push_back(Bytes({0xB3}) + "ncoming fleet" + Bytes({0xB3}));
    words.push_back(Bytes({0x90}) + "ebris field" + Bytes({0x90}));
    words.push_back(Bytes({0xA2}) + "niverse name" + Bytes({0xA2}));
    auto otherCase = [](AnsiString s) {
        for (char& c : s) c = CharUpper(c) != c ? CharUpper(c) : CharLower(c);
        return s;
    };
    std::vector<AnsiString> lines;
    for (size_t i = 0; i < words.size(); ++i)
        lines.push_back(AnsiString(i % 7 + 3, '.') + otherCase(words[i]) + " then " + otherCase(words[(i + 1) % words.size()]) +
                        AnsiString(40, '-'));
    for (int round = 0; round < 3; ++round)
        for (const AnsiString& line : lines)
            for (const AnsiString& word : words)
                ASSERT_EQ(NoCase(line, word), NaiveForward(line, word, 1, false))
                    << "round " << round << " word '" << word << "' line '" << line << "'";
}

TEST_F(QuickStrings, WordOfEveryLengthAtEveryOffset) {
    // Words of 1 to 40 letters planted in the other case at every offset of
    // texts of up to 300 bytes (fewer windows than one block, a block and an
    // overlapping last one, and many blocks); the rest of the text holds
    // digits and blanks, so the word stands nowhere else, and one more copy
    // with a byte spoilt to its non-letter partner 0x20 away ('`' for '@')
    // lies before it.
    std::mt19937 rng(9103);
    const AnsiString letters = "abcdefghijklmnopqrstuvwxyz" + Bytes({0xE0, 0xE5, 0xEE, 0xFF, 0xB8});
    for (size_t m = 1; m <= 40; ++m) {
        AnsiString word;
        for (size_t j = 0; j < m; ++j) word += letters[rng() % letters.size()];
        AnsiString planted = word;
        for (char& c : planted) c = rng() % 3 ? CharUpper(c) : c;
        AnsiString spoilt = planted;
        spoilt[rng() % m] = '`';
        AnsiString wordWithAt = word;
        wordWithAt[m / 2] = '@';
        const TNoCaseWord ready(word), readyWithAt(wordWithAt);
        // Every length of text up to 130 bytes, every third one beyond.
        for (size_t n = m; n <= 300; n += n < 130 ? 1 : 3) {
            AnsiString filler;
            for (size_t i = 0; i < n; ++i) filler += "0123456789 "[rng() % 11];
            for (size_t at = 0; at + m <= n; ++at) {
                AnsiString text = filler;
                text.replace(at, m, planted);
                if (at >= m) text.replace(at - m, m, spoilt);
                ASSERT_EQ(NoCase(text, word, 1, ready), static_cast<int>(at) + 1) << "m " << m << " n " << n << " at " << at;
                // The word at its own place is found from there, and not from one past it.
                ASSERT_EQ(NoCase(text, word, static_cast<int>(at) + 1, ready), static_cast<int>(at) + 1);
                ASSERT_EQ(NoCase(text, word, static_cast<int>(at) + 2, ready), 0);
                // '@' and '`' are 0x20 apart but no letter: a word with '@' finds no '`'.
                if (at >= m) {
                    ASSERT_EQ(NoCase(text, wordWithAt, 1, readyWithAt), 0);
                }
            }
        }
    }
}

TEST_F(QuickStrings, NothingIsReadPastTheTextOrTheWord) {
    // Texts and words whose last byte lies right before an unreadable page:
    // a word of every length at the very end of the text, or missing its
    // last letter there, searched exactly, prepared and given as text.
    std::mt19937 rng(5150);
    for (size_t n = 16; n <= 300; n += n < 100 ? 1 : 31) {
        AnsiString filler;
        for (size_t i = 0; i < n; ++i) filler += "0123456789 :%[]"[rng() % 15];
        for (size_t m = 1; m <= std::min<size_t>(n, 40); ++m) {
            AnsiString word;
            for (size_t j = 0; j < m; ++j) word += "abcdefgh"[rng() % 8];
            for (bool there : {true, false}) {
                AnsiString content = filler;
                content.replace(n - m, m, AnsiUpperCase(word));
                if (!there) content[n - 1] = ':';
                const AnsiString text = Guarded(content);
                const AnsiString upper = m >= 16 ? Guarded(AnsiUpperCase(word)) : AnsiUpperCase(word);
                const AnsiString lower = m >= 16 ? Guarded(word) : word;
                const int want = there ? static_cast<int>(n - m) + 1 : 0;
                SCOPED_TRACE("n " + std::to_string(n) + " m " + std::to_string(m) + (there ? " there" : " missing"));
                ASSERT_EQ(NoCase(text, lower), want);
                ASSERT_EQ(FastPos(text, upper, Len(text), Len(upper), 1), want);
                ASSERT_EQ(FastReplace(text, lower, "", false).size(), there ? n - m : n);
            }
        }
    }
}

TEST_F(QuickStrings, NothingIsReadBeforeTheText) {
    // Texts whose first byte lies right after an unreadable page, searched
    // from every start: the last block of a scan may reach back past its
    // start into the text, and never further. The word stands at the start
    // and near the end, and is missing from a copy of the text.
    std::mt19937 rng(4242);
    for (size_t n = 16; n <= 120; n += 3) {
        AnsiString filler;
        for (size_t i = 0; i < n; ++i) filler += "0123456789 :%[]eE"[rng() % 17];
        for (size_t m : {size_t{1}, size_t{2}, size_t{5}, size_t{16}, size_t{17}, n / 2, n}) {
            AnsiString word;
            for (size_t j = 0; j < m; ++j) word += "abcdefgh"[rng() % 8];
            AnsiString content = filler;
            content.replace(0, m, AnsiUpperCase(word));
            if (n >= 2 * m + 3) content.replace(n - m - 3, m, word);
            for (const AnsiString& shown : {content, AnsiString(n, '.')}) {
                const AnsiString text = Guarded(shown, true);
                const TNoCaseWord ready(word);
                for (int start = 1; start <= static_cast<int>(n) + 1; ++start) {
                    SCOPED_TRACE("n " + std::to_string(n) + " m " + std::to_string(m) + " from " + std::to_string(start));
                    ASSERT_EQ(NoCase(text, word, start, ready), NaiveForward(text, word, start, false));
                    ASSERT_EQ(FastPos(text, word, Len(text), Len(word), start), NaiveForward(text, word, start, true));
                }
            }
        }
    }
}

TEST_F(QuickStrings, LineCaseVariants) {
    // Lines of 64 bytes with the word in them in another form; each page's
    // letters paired 0x20 apart, 0x10 apart (Ё/ё), further apart (Ў/ў,
    // Ą/ą, Ÿ/ÿ), and byte pairs 0x20 apart that are not one letter.
    struct Case {
        int page;
        AnsiString word, inText;
        bool same;
    };
    const Case cases[] = {
        {1251, "l" + Bytes({0xB8}) + "gkij lazer", "L" + Bytes({0xA8}) + "GKIJ LAZER", true},
        {1251, Bytes({0xEB, 0xB8, 0xE3, 0xEA, 0xE8, 0xE9, 0x20, 0xEB, 0xE0, 0xE7, 0xE5, 0xF0}),
         Bytes({0xCB, 0xA8, 0xC3, 0xCA, 0xC8, 0xC9, 0x20, 0xCB, 0xC0, 0xC7, 0xC5, 0xD0}), true},
        {1251, Bytes({0xB8}) + "lkin field" + Bytes({0xB8}), Bytes({0xA8}) + "LKIN FIELD" + Bytes({0xA8}), true},
        {1251, "short " + Bytes({0xA2}) + " vowel", "SHORT " + Bytes({0xA1}) + " VOWEL", true},
        {1251, "dje " + Bytes({0x90}) + "letter", "DJE " + Bytes({0x80}) + "LETTER", true},
        {1250, "ogonek " + Bytes({0xB9}) + " here", "OGONEK " + Bytes({0xA5}) + " HERE", true},
        {1252, "diaeresis " + Bytes({0xFF}) + "!", "DIAERESIS " + Bytes({0x9F}) + "!", true},
        {1252, "e acute " + Bytes({0xE9}) + " and more", "E ACUTE " + Bytes({0xC9}) + " AND MORE", true},
        {1252, "times " + Bytes({0xD7}) + " sign", "TIMES " + Bytes({0xF7}) + " SIGN", false},
        {1250, "sharp " + Bytes({0xDF}) + " s here", "SHARP " + Bytes({0xFF}) + " S HERE", false},
        {1251, "mail@host.example", "MAIL`HOST.EXAMPLE", false},
        {1252, "[bracketed] text", "{BRACKETED} TEXT", false},
        {1251, "digits 0123456789", "DIGITS " + Bytes({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}), false},
        {1251, "a blank between", "A" + Bytes({0}) + "BLANK" + Bytes({0}) + "BETWEEN", false},
        {1251, "high symbols " + Bytes({0xA0, 0xA7, 0xB1}), "HIGH SYMBOLS " + Bytes({0x80, 0x87, 0x91}), false},
    };
    for (const Case& c : cases) {
        CodePage::SetActive(c.page);
        for (size_t before : {size_t{0}, size_t{5}, size_t{17}, size_t{32}, 63 - c.inText.size(), 64 - c.inText.size()}) {
            AnsiString line = AnsiString(before, '.') + c.inText;
            line += AnsiString(64 - line.size(), '-');
            SCOPED_TRACE("page " + std::to_string(c.page) + " word '" + c.word + "' at " + std::to_string(before));
            ASSERT_EQ(NoCase(line, c.word), c.same ? static_cast<int>(before) + 1 : 0);
            ASSERT_EQ(NoCase(line, c.word), NaiveForward(line, c.word, 1, false));
        }
    }
}

TEST_F(QuickStrings, LinesAgreeWithThePlainFoldOnRandomTexts) {
    // Texts of 39 to 300 bytes drawn from an alphabet where most bytes have a
    // partner 0x20, 0x10 or 0x01 away (letter or not), with words cut from them and
    // changed a little, compared with the plain fold on every page.
    std::mt19937 rng(4711);
    AnsiString alphabet = "aAbB@`[{]}0" + Bytes({0x10, 0x20, 0x00, 0xA8, 0xB8, 0xA1, 0xA2, 0x80, 0x90, 0xC0, 0xE0,
                                                   0xD7, 0xF7, 0xDF, 0xFF, 0x9F, 0xA5, 0xB9, 0xC9, 0xE9, 0xB2, 0xB3});
    for (int page : {1250, 1251, 1252}) {
        CodePage::SetActive(page);
        for (int round = 0; round < 20000; ++round) {
            const size_t n = 39 + rng() % 262;
            AnsiString text;
            for (size_t i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
            const size_t m = 8 + rng() % 25;
            AnsiString word = text.substr(rng() % (n - m + 1), m);
            // A byte 0x20 or 0x10 away (the same letter or not), or its other case.
            for (int flips = static_cast<int>(rng() % 4); flips > 0; --flips) {
                char& c = word[rng() % m];
                switch (rng() % 3) {
                    case 0: c = static_cast<char>(c ^ 0x20); break;
                    case 1: c = static_cast<char>(c ^ 0x10); break;
                    default: c = CharUpper(c) != c ? CharUpper(c) : CharLower(c);
                }
            }
            const int start = 1 + static_cast<int>(rng() % 8);
            SCOPED_TRACE("page " + std::to_string(page) + " round " + std::to_string(round));
            ASSERT_EQ(NoCase(text, word, start), NaiveForward(text, word, start, false))
                << "text '" << text << "' word '" << word << "'";
        }
    }
}

TEST_F(QuickStrings, LongTextsAgreeWithThePlainFold) {
    // Texts of eight to twenty kilobytes, on which a word given as text is
    // filtered on its rarest bytes as a prepared word is: words cut from the
    // text (so their bytes are common and rare alike) and changed a little,
    // from starts before and past their first place, on every page.
    std::mt19937 rng(8191);
    const AnsiString alphabet = "eeetaoin  :0\r\nWQz" + Bytes({0xA8, 0xB8, 0xC9, 0xE9, 0xFF, 0x9F, 0xA5, 0xB9});
    for (int page : {1250, 1251, 1252}) {
        CodePage::SetActive(page);
        for (int round = 0; round < 150; ++round) {
            const size_t n = 8192 + rng() % 12000;
            AnsiString text;
            for (size_t i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
            const size_t m = 1 + rng() % 40;
            AnsiString word = text.substr(rng() % (n - m + 1), m);
            if (rng() % 2) word[rng() % m] = alphabet[rng() % alphabet.size()];
            if (rng() % 2) word = AnsiUpperCase(word);
            const int start = 1 + static_cast<int>(rng() % (n / 2));
            SCOPED_TRACE("page " + std::to_string(page) + " round " + std::to_string(round) + " word '" + word + "'");
            ASSERT_EQ(NoCase(text, word, start), NaiveForward(text, word, start, false));
            const AnsiString exact = text.substr(n - m - rng() % 100, m);
            ASSERT_EQ(FastPos(text, exact, Len(text), Len(exact), start), NaiveForward(text, exact, start, true));
        }
    }
}

TEST_F(QuickStrings, SearchCases) {
    struct Case {
        const char* what;
        int got, want;
    };
    const AnsiString abc = "abcabc";
    const Case cases[] = {
        {"nocase forward from 1", SmartPos("ABC", "xxabcxx", false, 1, true), 3},
        {"nocase forward from 4", SmartPos("ABC", "xxabcxx", false, 4, true), 0},
        {"case-sensitive from 1", SmartPos("ABC", "xxabcxx", true, 1, true), 0},
        {"back from the end", FastPosBack(abc, "abc", 6, 3, 0), 4},
        {"back from 3", FastPosBack(abc, "abc", 6, 3, 3), 1},
        {"back from 5", FastPosBack(abc, "abc", 6, 3, 5), 4},
        {"pattern longer than source", FastPos("ab", "abc", 2, 3, 1), 0},
        {"empty pattern", FastPos(abc, "", 6, 0, 1), 0},
        {"start past the end", FastPos(abc, "c", 6, 1, 7), 0},
        {"start at the last byte", FastPos(abc, "c", 6, 1, 6), 6},
        {"caller's length limits the area", FastPos(abc, "bc", 4, 2, 1), 2},
        {"caller's length hides a match", FastPos(abc, "ca", 2, 2, 1), 0},
        {"length beyond the string is cut", FastPos(abc, "c", 100, 1, 4), 6},
        {"back beyond the string is cut", FastPosBack(abc, "a", 100, 1, 0), 4},
        {"negative back start finds nothing", FastPosBack(abc, "a", 6, 1, -3), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(QuickStrings, CyrillicFoldsLikeLatin) {
    // "privet" in lower case, found in its upper-case spelling; yo folds to YO.
    const AnsiString lower = Bytes({0xEF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2});
    const AnsiString text = "xx " + AnsiUpperCase(lower) + " " + Bytes({0xA8});
    EXPECT_EQ(FastPosNoCase(text, lower, Len(text), Len(lower), 1), 4);
    EXPECT_EQ(FastPos(text, lower, Len(text), Len(lower), 1), 0);
    EXPECT_EQ(SmartPos(Bytes({0xB8}), text, false, 1, true), Len(text));
    EXPECT_EQ(FastReplace(text, lower, "hi", false), "xx hi " + Bytes({0xA8}));
}

TEST_F(QuickStrings, ForwardSearchAssertsOnStartBelowOne) {
    struct Case {
        int (*fn)(const AnsiString&, const AnsiString&, int, int, int);
        const char* message;
    };
    for (const Case& c : {Case{FastPos, "Assertion failure (uQuickStrings, line 544)"},
                          Case{FastPosNoCase, "Assertion failure (uQuickStrings, line 565)"}}) {
        for (const AnsiString& src : {AnsiString(), AnsiString("abc")}) {
            try {
                c.fn(src, "a", Len(src), 1, 0);
                ADD_FAILURE() << "no assertion for '" << src << "'";
            } catch (const EAssertionFailed& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
    }
}

TEST_F(QuickStrings, ReplaceCases) {
    struct Case {
        AnsiString src, find, repl;
        bool cs;
        AnsiString want;
    };
    const Case cases[] = {
        {"aaaa", "aa", "a", true, "aa"},
        {"  two    blanks ", "  ", " ", true, " two  blanks "},
        {"a&b&&c&", "&", "", true, "abc"},
        {"no match here", "zz", "y", true, "no match here"},
        {"", "a", "b", true, ""},
        {"x", "x", AnsiString(100, 'r'), true, AnsiString(100, 'r')},
        {"AbA", "a", "-", false, "-b-"},
        {"AbA", "a", "-", true, "AbA"},
        {"abc", "", "z", true, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastReplace(c.src, c.find, c.repl, c.cs), c.want) << "'" << c.src << "' '" << c.find << "'";

    // Growth far beyond the first estimate.
    const AnsiString many(1000, 'x');
    AnsiString expected;
    for (int i = 0; i < 1000; ++i) expected += AnsiString(100, 'r');
    EXPECT_EQ(FastReplace(many, "x", AnsiString(100, 'r'), true), expected);
}

// Tag callbacks; UserData counts the calls and keeps the tags seen.
struct TagLog {
    std::vector<AnsiString> seen;
};

void UpperTag(AnsiString& tag, intptr_t data) {
    reinterpret_cast<TagLog*>(data)->seen.push_back(tag);
    tag = AnsiUpperCase(tag);
}

void EmptyTag(AnsiString& tag, intptr_t data) {
    reinterpret_cast<TagLog*>(data)->seen.push_back(tag);
    tag.clear();
}

void LongTag(AnsiString& tag, intptr_t data) {
    reinterpret_cast<TagLog*>(data)->seen.push_back(tag);
    tag = AnsiString(50, '*');
}

TEST_F(QuickStrings, TagReplaceCases) {
    struct Case {
        AnsiString src;
        TFastTagReplaceProc proc;
        AnsiString want;
        std::vector<AnsiString> seen;
    };
    const AnsiString zeroBefore = AnsiString("a") + '\0' + "[#x#]";
    const AnsiString zeroInside = AnsiString("[#x") + '\0' + "#]";
    const Case cases[] = {
        {"a[#x#]b[#y#]c", UpperTag, "aXbYc", {"x", "y"}},
        {"a[#x#]b[#y#]c", EmptyTag, "abc", {"x", "y"}},
        {"a[#x", UpperTag, "a[#x", {}},
        {"a[#x#]b[#y", UpperTag, "aXb[#y", {"x"}},
        {"a[#[#x#]#]", UpperTag, "a[#X#]", {"[#x"}},
        {"[##]", UpperTag, "", {""}},
        {"[#]", UpperTag, "[#]", {}},
        {"#][#x#]", UpperTag, "#]X", {"x"}},
        {zeroBefore, UpperTag, zeroBefore, {}},
        {zeroInside, UpperTag, zeroInside, {}},
        {"[#a#][#b#][#c#]", LongTag, AnsiString(150, '*'), {"a", "b", "c"}},
        {"plain", UpperTag, "plain", {}},
    };
    for (const Case& c : cases) {
        TagLog log;
        EXPECT_EQ(FastTagReplace(c.src, "[#", "#]", c.proc, reinterpret_cast<intptr_t>(&log)), c.want) << c.src;
        EXPECT_EQ(log.seen, c.seen) << c.src;
    }
    // Empty tags or source: unchanged, the callback is not called.
    TagLog log;
    const intptr_t data = reinterpret_cast<intptr_t>(&log);
    EXPECT_EQ(FastTagReplace("a[#x#]", "", "#]", UpperTag, data), "a[#x#]");
    EXPECT_EQ(FastTagReplace("a[#x#]", "[#", "", UpperTag, data), "a[#x#]");
    EXPECT_EQ(FastTagReplace("", "[#", "#]", UpperTag, data), "");
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(QuickStrings, TagReplaceWithoutCallbackAsserts) {
    try {
        FastTagReplace("", "[#", "#]", nullptr, 0);
        ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (uQuickStrings, line 1060)");
    }
}

}  // namespace
