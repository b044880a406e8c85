// Search for the importers' words in spy report texts from 64 bytes to 1 MB,
// and replacement on 1 MB, each against references in the same run; the
// ratios are printed at the end (below 1 means faster than the reference).
// The search tables time each cell's search and its references in rounds
// (see CellRatio); --cells=REGEX limits them to the cells whose "size/word"
// matches (e.g. "^(64|512)/(6|10)$"), --times prints each cell's times.
// --tables=search measures the search table instead: the peers a program
// would use (boost's ifind_first, std::search with a fold, Hyperscan where
// it was built in), the bound, a plain filter on the word's two rarest bytes
// (2-rare) and the three forms, by size, with the cells over each goal; --runs=N measures it N times and keeps each cell's worst
// (tools/search_table.sh runs it so on one CPU).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "text/uQuickStrings.h"
#include "text/ByteRanks.inc"

#include <boost/algorithm/string/find.hpp>
#ifdef TESK_HAVE_HYPERSCAN
#include <hs.h>
#endif

namespace {

// The words the importers look for: the shipped language file's words of 3 to
// 32 bytes (one a length, the importers' own first) and the literals the spy
// import searches throughout.
std::vector<AnsiString> ImporterWords() {
    std::vector<AnsiString> words = {" ", "[", ":", "]", "%", "\r\n"};
    std::map<size_t, AnsiString> byLength;
    const std::string file = ReadFile(std::string(TESK_SOURCE_DIR) + "/resources/lang/English.lng");
    for (bool importers : {true, false}) {
        std::istringstream lines(file);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t eq = line.find('=');
            if (eq == std::string::npos || line[0] == '[') continue;
            const std::string key = line.substr(0, eq);
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            // Patterns of the regular-expression importers are no words.
            if (value.size() < 3 || value.size() > 32 || value.find_first_of("\\()|%") != std::string::npos) continue;
            const bool ofImporter = key.rfind("ES", 0) == 0 || key.rfind("BR", 0) == 0 || key.rfind("SS", 0) == 0;
            if (ofImporter == importers) byLength.emplace(value.size(), value);
        }
    }
    for (const auto& [length, word] : byLength) words.push_back(word);
    return words;
}
const std::vector<AnsiString>& Words() {
    static const std::vector<AnsiString> words = ImporterWords();
    return words;
}

// Each letter in the other case, as a user or a language file may write it.
AnsiString OtherCase(const AnsiString& s) {
    AnsiString out = s;
    for (char& c : out) c = CharUpper(c) != c ? CharUpper(c) : CharLower(c);
    return out;
}

// Spy report lines as the game writes them, Size bytes in all.
AnsiString MakeReportText(size_t Size) {
    const std::vector<AnsiString>& w = Words();
    std::mt19937 rng(7);
    AnsiString t;
    while (t.size() < Size) {
        t += "Resources on Planet" + std::to_string(rng() % 90) + " [" + std::to_string(1 + rng() % 9) + ":" +
             std::to_string(rng() % 500) + ":" + std::to_string(1 + rng() % 15) + "] at 05-21 12:" +
             std::to_string(10 + rng() % 50) + "\r\n";
        t += "Metal: " + std::to_string(rng() % 900000) + "  Crystal: " + std::to_string(rng() % 500000) +
             "\r\nDeuterium: " + std::to_string(rng() % 200000) + "  Energy: " + std::to_string(rng() % 9000) + "\r\n";
        for (int i = 0; i < 3; ++i) t += w[6 + rng() % (w.size() - 6)] + "\t" + std::to_string(rng() % 3000) + "\r\n";
        t += "Chance of counter-espionage: " + std::to_string(rng() % 100) + "%\r\n\r\n";
    }
    t.resize(Size);
    return t;
}

// The report text of Size bytes for word Which: every place that holds the
// word in any case spoilt at its last byte, and the word in the other case
// at the very end, so that every search scans the whole text.
struct WordText {
    AnsiString text, lower;
};
const WordText& TextFor(int64_t Size, int64_t Which) {
    static std::map<std::pair<int64_t, int64_t>, WordText> texts;
    auto it = texts.find({Size, Which});
    if (it != texts.end()) return it->second;
    const AnsiString& word = Words()[static_cast<size_t>(Which)];
    AnsiString t = MakeReportText(static_cast<size_t>(Size) - word.size());
    const AnsiString lowerWord = AnsiLowerCase(word);
    AnsiString lower = AnsiLowerCase(t);
    for (size_t at = 0; (at = lower.find(lowerWord, at)) != AnsiString::npos;) t[at + word.size() - 1] = lower[at + word.size() - 1] = '#';
    t += OtherCase(word);
    return texts.emplace(std::make_pair(Size, Which), WordText{t, AnsiLowerCase(t)}).first->second;
}

// Texts from a line (64 bytes) over a spy report's few hundred bytes to 1 MB.
constexpr int64_t kSizes[] = {64, 128, 256, 512, 1024, 2048, 16 << 10, 1 << 20};

int Len(const AnsiString& s) { return static_cast<int>(s.size()); }

// The plain filter a reader would write: windows whose first and last byte
// agree with the word's, thirty-two at a time, are compared whole.
__attribute__((target("avx2"))) size_t FirstLastFind(std::string_view t, std::string_view w) {
    const size_t m = w.size();
    if (m == 0 || t.size() < m) return std::string_view::npos;
    const size_t windows = t.size() - m + 1, rest = m > 2 ? m - 2 : 0;
    const __m256i first = _mm256_set1_epi8(w[0]), last = _mm256_set1_epi8(w[m - 1]);
    size_t i = 0;
    for (; i + 32 <= windows; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data() + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data() + i + m - 1));
        auto mask = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        for (; mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (std::memcmp(t.data() + at + 1, w.data() + 1, rest) == 0) return at;
        }
    }
    for (; i < windows; ++i)
        if (t[i] == w[0] && t[i + m - 1] == w[m - 1] && std::memcmp(t.data() + i + 1, w.data() + 1, rest) == 0) return i;
    return std::string_view::npos;
}

// The plain case-insensitive filter a reader would write on a word's two
// rarest bytes (by the game's byte ranks, as the search ranks them), made
// once per word with nothing chosen per call: windows whose bytes at the two
// offsets are the word's in either case, thirty-two at a time, are compared
// whole, eight bytes at a time; the windows left over as the last thirty-two
// again, and a text too short for a block window by window. The words are
// ASCII (of at most 32 bytes): a letter's two forms differ in the bit 0x20.
class TRareFilterWord {
public:
    explicit TRareFilterWord(const AnsiString& w) : word_(w) {
        const size_t m = w.size();
        for (size_t j = 0; j < m && j < 32; ++j) {
            mask_[j] = static_cast<unsigned char>(CharLower(w[j]) ^ CharUpper(w[j]));
            folded_[j] = static_cast<unsigned char>(w[j] | mask_[j]);
        }
        auto rank = [&](size_t j) {
            const char c = w[j];
            return std::max(kByteRank[static_cast<unsigned char>(CharLower(c))], kByteRank[static_cast<unsigned char>(CharUpper(c))]);
        };
        at0_ = 0;
        for (size_t j = 1; j < m; ++j)
            if (rank(j) < rank(at0_)) at0_ = j;
        at1_ = at0_;
        for (size_t j = 0; j < m; ++j)
            if (j != at0_ && (at1_ == at0_ || rank(j) < rank(at1_))) at1_ = j;
        auto caseBit = [&](size_t j) { return static_cast<unsigned char>(CharLower(w[j]) ^ CharUpper(w[j])); };
        k0_ = caseBit(at0_), k1_ = caseBit(at1_);
        g0_ = static_cast<unsigned char>(w[at0_] | k0_), g1_ = static_cast<unsigned char>(w[at1_] | k1_);
    }
    __attribute__((target("avx2"))) size_t Find(std::string_view t) const {
        const size_t m = word_.size();
        if (t.size() < m) return std::string_view::npos;
        const size_t windows = t.size() - m + 1;
        size_t i = 0;
        for (; i + 32 <= windows; i += 32)
            if (const size_t at = First(t, i, Passing(t, i)); at != std::string_view::npos) return at;
        // The windows left over as the last thirty-two again, those already seen masked off.
        if (i < windows && windows >= 32) return First(t, windows - 32, Passing(t, windows - 32) & ~0u << (i + 32 - windows));
        for (; i < windows; ++i)
            if ((static_cast<unsigned char>(t[i + at0_]) | k0_) == g0_ && (static_cast<unsigned char>(t[i + at1_]) | k1_) == g1_ && Same(t, i))
                return i;
        return std::string_view::npos;
    }

private:
    // The windows that pass of the thirty-two at i.
    __attribute__((target("avx2"), always_inline)) uint32_t Passing(std::string_view t, size_t i) const {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data() + i + at0_));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.data() + i + at1_));
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(a, _mm256_set1_epi8(static_cast<char>(k0_))), _mm256_set1_epi8(static_cast<char>(g0_))),
            _mm256_cmpeq_epi8(_mm256_or_si256(b, _mm256_set1_epi8(static_cast<char>(k1_))), _mm256_set1_epi8(static_cast<char>(g1_))))));
    }
    // The first window of mask (bit 0: the window at i) that holds the word.
    [[gnu::always_inline]] size_t First(std::string_view t, size_t i, uint32_t mask) const {
        for (; mask; mask &= mask - 1)
            if (const size_t at = i + static_cast<size_t>(__builtin_ctz(mask)); Same(t, at)) return at;
        return std::string_view::npos;
    }
    // The window at at holds the word: eight bytes at a time (four, or one,
    // for a shorter word), the last piece ending with the word, each byte
    // with the bit 0x20 set where the word's byte is a letter.
    [[gnu::always_inline]] bool Same(std::string_view t, size_t at) const {
        const char* w = t.data() + at;
        const size_t m = word_.size();
        auto agree = [&](size_t j, auto v) {
            decltype(v) x, mask, folded;
            std::memcpy(&x, w + j, sizeof x);
            std::memcpy(&mask, mask_ + j, sizeof mask);
            std::memcpy(&folded, folded_ + j, sizeof folded);
            return (x | mask) == folded;
        };
        if (m >= 8) {
            for (size_t j = 0; j + 8 < m; j += 8)
                if (!agree(j, uint64_t{})) return false;
            return agree(m - 8, uint64_t{});
        }
        if (m >= 4) return agree(0, uint32_t{}) && agree(m - 4, uint32_t{});
        for (size_t j = 0; j < m; ++j)
            if ((static_cast<unsigned char>(w[j]) | mask_[j]) != folded_[j]) return false;
        return true;
    }
    AnsiString word_;
    unsigned char mask_[32] = {}, folded_[32] = {};
    size_t at0_, at1_;
    unsigned char k0_, g0_, k1_, g1_;
};

// The words searched by turns: one to eight. The text is the one of the
// longest word, which stands at its end; the others stand nowhere or early.
constexpr int64_t kMaxTurnWords = 8;
std::vector<AnsiString> TurnWords(int64_t Count) {
    const std::vector<AnsiString>& w = Words();
    std::vector<AnsiString> words = {w.back()};
    for (size_t k = 6; static_cast<int64_t>(words.size()) < Count; k += 3) words.push_back(w[k]);
    return words;
}
const WordText& TurnText(int64_t Size) { return TextFor(Size, static_cast<int64_t>(Words().size()) - 1); }

// A cell's contenders: its search and its references, each a call made
// again and again on the cell's text.
//
// This machine moves the time of a search of a few hundred bytes by a
// quarter and more from one second to the next, so a cell whose search and
// references each ran for their own ten milliseconds could read 1.6 for a
// search that is the reference's own call. Instead they run in rounds: in
// each round each makes calls for about 20 microseconds, one right after the
// other, the order turning from round to round. A ratio of two contenders is
// the median over the rounds of the one's time per call over the other's.
//
// Where the contenders read different texts (the references a lowered
// copy), each reads a copy of its own: when the two references shared one,
// the second of them found it in the cache the first had just filled,
// while the search's text had been pushed out; at 1 MB, beyond the
// second-level cache, that read 1.5 for a scan that reads 1.0 at 16 KB.
constexpr int kRounds = 301;
// Fewer rounds where a round is long (slow peers on long texts), so that a
// cell takes about this long, but never fewer than kFewestRounds.
constexpr double kCellSeconds = 0.3;
constexpr int kFewestRounds = 31;
constexpr double kBatchSeconds = 20e-6;

// Flattened: each contender's call is inlined into its batch as far as the
// compiler sees it, so that no side pays for a call frame the others do not.
template <class Call>
[[gnu::flatten]] double BatchSeconds(Call& call, int calls) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(call());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}
template <class Call>
double BatchOf(void* call, int calls) {
    return BatchSeconds(*static_cast<Call*>(call), calls);
}
// A contender: its call, timed a batch at a time by its own flattened loop.
struct TContender {
    void* call;
    double (*batch)(void*, int);
};
template <class Call>
TContender Contender(Call& call) {
    return {&call, &BatchOf<Call>};
}

// The times per call of each contender in each round.
struct TRounds {
    std::vector<std::vector<double>> times;  // [contender][round]
    double Time(size_t a) const { return Median(times[a]); }
    // The median over the rounds of a's time over b's.
    double Ratio(size_t a, size_t b) const {
        std::vector<double> r;
        for (size_t i = 0; i < times[a].size(); ++i) r.push_back(times[a][i] / times[b][i]);
        return Median(r);
    }
};
TRounds RunRounds(const std::vector<TContender>& cs) {
    // Calls enough for each contender's batch to last kBatchSeconds (one call
    // of a slow peer may last longer).
    std::vector<int> calls;
    double round = 0;
    for (const TContender& c : cs) {
        int n = 1;
        double seconds;
        while ((seconds = c.batch(c.call, n)) < kBatchSeconds && n < (1 << 24)) n *= 2;
        calls.push_back(n);
        round += seconds;
    }
    const int rounds = std::clamp(static_cast<int>(kCellSeconds / round), kFewestRounds, kRounds);
    TRounds r;
    r.times.resize(cs.size());
    for (int turn = 0; turn < rounds; ++turn)
        for (size_t k = 0; k < cs.size(); ++k) {
            const size_t c = (k + static_cast<size_t>(turn)) % cs.size();
            r.times[c].push_back(cs[c].batch(cs[c].call, calls[c]) / calls[c]);
        }
    return r;
}

struct TCell {
    double ratio;                // against the faster reference
    double ours, refA, refB;     // median seconds per call
};
template <class Ours, class RefA, class RefB>
TCell CellRatio(Ours ours, RefA refA, RefB refB) {
    const TRounds r = RunRounds({Contender(ours), Contender(refA), Contender(refB)});
    return {std::max(r.Ratio(0, 1), r.Ratio(0, 2)), r.Time(0), r.Time(1), r.Time(2)};
}

// The searches a C++ program would use instead of the case-insensitive
// search, each answering the 0-based place of the word or npos.
// boost's ifind_first, with the default locale's fold.
size_t BoostFind(std::string_view t, std::string_view w) {
    auto input = boost::make_iterator_range(t.data(), t.data() + t.size());
    const auto hit = boost::algorithm::ifind_first(input, boost::make_iterator_range(w.data(), w.data() + w.size()));
    return hit.empty() ? std::string_view::npos : static_cast<size_t>(hit.begin() - t.data());
}
// std::search with the code page's fold.
size_t FoldSearch(std::string_view t, std::string_view w) {
    const unsigned char* up = UpcaseTable();
    const auto hit = std::search(t.begin(), t.end(), w.begin(), w.end(), [up](char a, char b) {
        return up[static_cast<unsigned char>(a)] == up[static_cast<unsigned char>(b)];
    });
    return hit == t.end() ? std::string_view::npos : static_cast<size_t>(hit - t.begin());
}
#ifdef TESK_HAVE_HYPERSCAN
// Hyperscan in block mode, the word as a literal with the caseless flag; the
// scan stops at the first match.
class THyperscanWord {
public:
    explicit THyperscanWord(const AnsiString& w) : size_(w.size()) {
        hs_compile_error_t* error = nullptr;
        if (hs_compile_lit(w.data(), HS_FLAG_CASELESS, w.size(), HS_MODE_BLOCK, nullptr, &db_, &error) != HS_SUCCESS) {
            std::fprintf(stderr, "Hyperscan: %s\n", error ? error->message : "?");
            std::abort();
        }
        hs_alloc_scratch(db_, &scratch_);
    }
    ~THyperscanWord() {
        hs_free_scratch(scratch_);
        hs_free_database(db_);
    }
    THyperscanWord(const THyperscanWord&) = delete;
    THyperscanWord& operator=(const THyperscanWord&) = delete;
    size_t Find(std::string_view t) const {
        unsigned long long end = 0;
        auto first = [](unsigned, unsigned long long, unsigned long long to, unsigned, void* at) {
            *static_cast<unsigned long long*>(at) = to;
            return 1;
        };
        hs_scan(db_, t.data(), static_cast<unsigned>(t.size()), 0, scratch_, first, &end);
        return end ? static_cast<size_t>(end) - size_ : std::string_view::npos;
    }

private:
    size_t size_;
    hs_database_t* db_ = nullptr;
    hs_scratch_t* scratch_ = nullptr;
};
constexpr bool kWithHyperscan = true;
#else
constexpr bool kWithHyperscan = false;
#endif

// The tables: a row a word (or a count of words by turns), a column a size.
enum TTable { kExact, kNoCasePrepared, kNoCaseText, kByTurns };
TCell MeasureCell(TTable Table, int64_t Size, int64_t Row) {
    if (Table == kByTurns) {
        // One to eight words searched by turns, as an importer looks for one
        // word after another in a report: each prepared once, as the game's
        // words are when a language loads.
        const AnsiString& t = TurnText(Size).text;
        const std::string_view lower = TurnText(Size).lower;
        const AnsiString lowerAgain(lower);
        const std::vector<AnsiString> texts = TurnWords(Row);
        const std::vector<TNoCaseWord> words(texts.begin(), texts.end());
        std::vector<AnsiString> lowered = texts;
        for (AnsiString& w : lowered) w = AnsiLowerCase(w);
        auto byTurns = [](const auto& list, auto search) {
            return [&list, search, turn = size_t(0)]() mutable {
                const auto found = search(list[turn]);
                if (++turn == list.size()) turn = 0;
                return found;
            };
        };
        return CellRatio(byTurns(words, [&](const TNoCaseWord& w) { return FastPosNoCase(t, w, 1); }),
                         byTurns(lowered, [&](const AnsiString& w) { return lower.find(w); }),
                         byTurns(lowered, [&](const AnsiString& w) { return FirstLastFind(lowerAgain, w); }));
    }
    const WordText& text = TextFor(Size, Row);
    const AnsiString& t = text.text;
    const std::string_view view = text.text, lower = text.lower;
    const AnsiString& word = Words()[static_cast<size_t>(Row)];
    if (Table == kExact) {
        // The word in the case it stands in, searched exactly.
        const AnsiString p = OtherCase(word);
        return CellRatio([&] { return FastPos(t, p, Len(t), Len(p), 1); }, [&] { return view.find(p); },
                         [&] { return FirstLastFind(view, p); });
    }
    // The references of the case-insensitive search run on the text and word
    // already in lower case, each on a copy of its own (see CellRatio).
    const AnsiString lowerWord = AnsiLowerCase(word);
    const AnsiString lowerAgain(lower);
    auto lowerFind = [&] { return lower.find(lowerWord); };
    auto lowerFirstLast = [&] { return FirstLastFind(lowerAgain, lowerWord); };
    if (Table == kNoCasePrepared) {
        // The word as the language file writes it, prepared once as the importers' words are.
        const TNoCaseWord p(word);
        return CellRatio([&] { return FastPosNoCase(t, p, 1); }, lowerFind, lowerFirstLast);
    }
    // The word given as text, as a user's search is.
    return CellRatio([&] { return FastPosNoCase(t, word, Len(t), Len(word), 1); }, lowerFind, lowerFirstLast);
}

// Which cells and tables a run measures, and whether it prints their times.
struct TChoice {
    std::regex cells{""};
    bool anyCell = true;
    std::string tables = "exact,prepared,text,turns";
    bool times = false;
    int runs = 1;
    bool Measures(int64_t Size, int64_t Row) const {
        return anyCell || std::regex_search(std::to_string(Size) + "/" + std::to_string(Row), cells);
    }
};

std::string RowLabel(int64_t Row) {
    const AnsiString& w = Words()[static_cast<size_t>(Row)];
    std::string label = std::to_string(w.size()) + " '";
    for (char c : w) label += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return label + "'";
}

// A table of ratios to the faster reference, a row a word and a column a
// size, whether each meets its goal, and the median of each column.
void PrintTable(TTable Table, const char* Name, const char* Title, double Goal, const TChoice& Choice) {
    if (Choice.tables.find(Name) == std::string::npos) return;
    std::printf("\n%s / the faster of a find and a first/last filter%s (goal: at most %.1f)\n%-26s", Title,
                Table == kExact ? "" : ", both on the text in lower case", Goal, Table == kByTurns ? "words by turns" : "word (length)");
    for (int64_t size : kSizes) std::printf("%8lld", static_cast<long long>(size));
    std::printf("\n");
    const bool turns = Table == kByTurns;
    const int64_t rows = turns ? kMaxTurnWords + 1 : static_cast<int64_t>(Words().size());
    std::map<int64_t, std::vector<double>> columns;
    std::string times;
    int missed = 0;
    for (int64_t row = turns ? 1 : 0; row < rows; ++row) {
        const std::string label = turns ? std::to_string(row) + (row == 1 ? " word" : " words") : RowLabel(row);
        std::printf("%-26.26s", label.c_str());
        for (int64_t size : kSizes) {
            if (!Choice.Measures(size, row)) {
                std::printf("%8s", "-");
                continue;
            }
            const TCell c = MeasureCell(Table, size, row);
            missed += c.ratio > Goal;
            columns[size].push_back(c.ratio);
            std::printf("%7.2f%s", c.ratio, c.ratio > Goal ? "!" : " ");
            std::fflush(stdout);
            char line[160];
            std::snprintf(line, sizeof line, "  %-10s %-26.26s ours %10.2f ns, find %10.2f ns, first/last %10.2f ns\n",
                          (std::to_string(size) + "/" + std::to_string(row)).c_str(), label.c_str(), c.ours * 1e9,
                          c.refA * 1e9, c.refB * 1e9);
            times += line;
        }
        std::printf("\n");
    }
    std::printf("%-26s", "median");
    for (int64_t size : kSizes)
        columns.count(size) ? std::printf("%8.2f", Median(columns[size])) : std::printf("%8s", "-");
    std::printf("\n%d cells over the goal (marked !)\n", missed);
    if (Choice.times) std::printf("Median times per call:\n%s", times.c_str());
}

// The search table: the project's three forms beside the bound and the
// peers. The contenders' times, and the ratios each goal is about.
enum TTimed { kPrepared, kText, kLowerFind, kLowerFirstLast, kBoost, kFoldSearch, kHyperscan, kRareFilter, kFastPos, kFind, kFirstLast, kTimed };
const char* const kTimedNames[kTimed] = {"prepared", "as text", "find*", "f/l*", "boost", "std::srch", "Hyperscan",
                                        "2-rare", "FastPos", "find", "f/l"};
enum TRatio { kPreparedPeer, kTextPeer, kPreparedBound, kTextBound, kFastPosBound, kPreparedRare, kRatios };
struct TGoal {
    const char* title;
    double cell, median;  // 0: none
    int64_t upTo;         // the largest size the cell and median goals hold for
    double cellSmall;     // the cell goal at 64-128 B, where it differs
    double medianLarge;   // the median goal beyond upTo (0: none)
};
const TGoal kGoals[kRatios] = {
    {"the prepared word / the best peer", 1.0, 0.5, 2048, 0, 0.8},
    {"the word given as text / the best peer", 1.0, 0.5, 1 << 20, 0, 0},
    {"the prepared word / the bound", 1.5, 0, 2048, 0, 0},
    {"the word given as text / the bound", 1.5, 0, 2048, 2.0, 0},
    {"FastPos / the bound (exact)", 1.5, 1.2, 1 << 20, 0, 0},
    {"the prepared word / the two-rarest-byte filter (2-rare)", 1.25, 0, 2048, 0, 0},
};
double CellGoal(TRatio r, int64_t Size) {
    const TGoal& g = kGoals[r];
    if (Size > g.upTo) return 0;
    return Size <= 128 && g.cellSmall > 0 ? g.cellSmall : g.cell;
}
double MedianGoal(TRatio r, int64_t Size) {
    const TGoal& g = kGoals[r];
    return Size > g.upTo ? g.medianLarge : g.median;
}
struct TSearchCell {
    double time[kTimed] = {};
    double ratio[kRatios] = {};
};
TSearchCell MeasureSearchCell(int64_t Size, int64_t Row) {
    const WordText& text = TextFor(Size, Row);
    const AnsiString& t = text.text;
    const std::string_view view = text.text, lower = text.lower;
    const AnsiString& word = Words()[static_cast<size_t>(Row)];
    const AnsiString lowerWord = AnsiLowerCase(word), lowerAgain(lower);
    const TNoCaseWord prepared(word);
    // Each peer reads a copy of the text of its own (see CellRatio).
    const AnsiString forBoost(view), forFold(view), forHyperscan(view);
    auto ofPrepared = [&] { return FastPosNoCase(t, prepared, 1); };
    auto ofText = [&] { return FastPosNoCase(t, word, Len(t), Len(word), 1); };
    auto ofLowerFind = [&] { return lower.find(lowerWord); };
    auto ofLowerFirstLast = [&] { return FirstLastFind(lowerAgain, lowerWord); };
    auto ofBoost = [&] { return BoostFind(forBoost, word); };
    auto ofFold = [&] { return FoldSearch(forFold, word); };
    std::vector<TContender> cs = {Contender(ofPrepared), Contender(ofText), Contender(ofLowerFind),
                                  Contender(ofLowerFirstLast), Contender(ofBoost), Contender(ofFold)};
#ifdef TESK_HAVE_HYPERSCAN
    const THyperscanWord hs(word);
    auto ofHyperscan = [&] { return hs.Find(forHyperscan); };
    cs.push_back(Contender(ofHyperscan));
#else
    // Its place kept, so that the contenders' places are their names'.
    auto ofHyperscan = [&] { return size_t(0); };
    cs.push_back(Contender(ofHyperscan));
#endif
    const AnsiString forRare(view);
    const TRareFilterWord rare(word);
    auto ofRare = [&] { return rare.Find(forRare); };
    cs.push_back(Contender(ofRare));
    // Every contender finds the word where the others do.
    const size_t want = t.size() - word.size();
    const size_t found[] = {static_cast<size_t>(ofPrepared() - 1), static_cast<size_t>(ofText() - 1), ofLowerFind(),
                            ofLowerFirstLast(), ofBoost(), ofFold(), kWithHyperscan ? ofHyperscan() : want, ofRare()};
    for (size_t k = 0; k < std::size(found); ++k)
        if (found[k] != want)
            std::printf("\n%s finds %s at %zu in %lld bytes, not at %zu\n", kTimedNames[k], RowLabel(Row).c_str(),
                        found[k], static_cast<long long>(Size), want);

    TSearchCell cell;
    const TRounds r = RunRounds(cs);
    for (size_t k = 0; k < cs.size(); ++k) cell.time[k] = r.Time(k);
    auto overBest = [&](size_t ours, size_t first, size_t last) {
        double worst = 0;
        for (size_t k = first; k <= last; ++k)
            if (k != kHyperscan || kWithHyperscan) worst = std::max(worst, r.Ratio(ours, k));
        return worst;
    };
    cell.ratio[kPreparedPeer] = overBest(kPrepared, kBoost, kHyperscan);
    cell.ratio[kTextPeer] = overBest(kText, kBoost, kHyperscan);
    cell.ratio[kPreparedBound] = overBest(kPrepared, kLowerFind, kLowerFirstLast);
    cell.ratio[kTextBound] = overBest(kText, kLowerFind, kLowerFirstLast);
    cell.ratio[kPreparedRare] = r.Ratio(kPrepared, kRareFilter);
    const TCell exact = MeasureCell(kExact, Size, Row);
    cell.time[kFastPos] = exact.ours;
    cell.time[kFind] = exact.refA;
    cell.time[kFirstLast] = exact.refB;
    cell.ratio[kFastPosBound] = exact.ratio;
    return cell;
}

// Measures the search table Choice.runs times over, all cells a run, and
// prints the worst of the runs: per size the median time of each contender
// over the words, then per goal the median and largest ratio per size and
// the cells over it, then each ratio word by word.
void PrintSearchTable(const TChoice& Choice) {
    if (Choice.tables.find("search") == std::string::npos) return;
    const int64_t rows = static_cast<int64_t>(Words().size());
    std::map<std::pair<int64_t, int64_t>, TSearchCell> worst;
    for (int run = 1; run <= Choice.runs; ++run) {
        std::fprintf(stderr, "search table: run %d of %d\n", run, Choice.runs);
        for (int64_t row = 0; row < rows; ++row)
            for (int64_t size : kSizes) {
                if (!Choice.Measures(size, row)) continue;
                const TSearchCell c = MeasureSearchCell(size, row);
                TSearchCell& w = worst[{size, row}];
                for (int k = 0; k < kTimed; ++k) w.time[k] = std::max(w.time[k], c.time[k]);
                for (int k = 0; k < kRatios; ++k) w.ratio[k] = std::max(w.ratio[k], c.ratio[k]);
            }
    }
    std::printf("\nSearch table, the worst of %d run%s; %s\n", Choice.runs, Choice.runs == 1 ? "" : "s",
                kWithHyperscan ? "the peers: boost's ifind_first, std::search with the page's fold, Hyperscan (block mode, caseless)"
                           : "the peers: boost's ifind_first, std::search with the page's fold (Hyperscan not built in: "
                             "its package was missing when this was built)");
    std::printf("Median time per call over the words, ns (* on the text and word in lower case: the bound is the "
                "faster of find* and f/l*; FastPos's the faster of find and f/l)\n%-8s", "size");
    for (int k = 0; k < kTimed; ++k)
        if (k != kHyperscan || kWithHyperscan) std::printf("%11s", kTimedNames[k]);
    std::printf("\n");
    for (int64_t size : kSizes) {
        std::vector<double> times[kTimed];
        for (const auto& [at, c] : worst)
            if (at.first == size)
                for (int k = 0; k < kTimed; ++k) times[k].push_back(c.time[k] * 1e9);
        if (times[0].empty()) continue;
        std::printf("%-8lld", static_cast<long long>(size));
        for (int k = 0; k < kTimed; ++k)
            if (k != kHyperscan || kWithHyperscan) std::printf("%11.1f", Median(times[k]));
        std::printf("\n");
    }
    for (int g = 0; g < kRatios; ++g) {
        const TGoal& goal = kGoals[g];
        std::printf("\n%s: goal at most %g a cell", goal.title, goal.cell);
        if (goal.cellSmall > 0) std::printf(" (%.1f at 64-128 B)", goal.cellSmall);
        if (goal.upTo < (1 << 20)) std::printf(" up to %lld B", static_cast<long long>(goal.upTo));
        if (goal.median > 0) std::printf(", %.1f the median", goal.median);
        if (goal.medianLarge > 0) std::printf(" (%.1f beyond)", goal.medianLarge);
        std::printf("\n%-8s%8s%8s%8s\n", "size", "median", "worst", "over");
        int over = 0;
        for (int64_t size : kSizes) {
            std::vector<double> ratios;
            int overHere = 0;
            const double cellGoal = CellGoal(static_cast<TRatio>(g), size);
            for (const auto& [at, c] : worst)
                if (at.first == size) {
                    ratios.push_back(c.ratio[g]);
                    overHere += cellGoal > 0 && c.ratio[g] > cellGoal;
                }
            if (ratios.empty()) continue;
            over += overHere;
            const double median = Median(ratios);
            const double medianGoal = MedianGoal(static_cast<TRatio>(g), size);
            std::printf("%-8lld%7.2f%s%7.2f %7d\n", static_cast<long long>(size), median,
                        medianGoal > 0 && median > medianGoal ? "!" : " ", *std::max_element(ratios.begin(), ratios.end()),
                        overHere);
        }
        std::printf("%d cells over the goal\n", over);
    }
    for (int g = 0; g < kRatios; ++g) {
        std::printf("\n%s, word by word (! over the goal)\n%-26s", kGoals[g].title, "word (length)");
        for (int64_t size : kSizes) std::printf("%8lld", static_cast<long long>(size));
        std::printf("\n");
        for (int64_t row = 0; row < rows; ++row) {
            std::printf("%-26.26s", RowLabel(row).c_str());
            for (int64_t size : kSizes) {
                const auto it = worst.find({size, row});
                if (it == worst.end()) {
                    std::printf("%8s", "-");
                    continue;
                }
                const double ratio = it->second.ratio[g], cellGoal = CellGoal(static_cast<TRatio>(g), size);
                std::printf("%7.2f%s", ratio, cellGoal > 0 && ratio > cellGoal ? "!" : " ");
            }
            std::printf("\n");
        }
    }
    if (!Choice.times) return;
    std::printf("\nMedian times per call, ns (the worst of the runs)\n%-10s %-26s", "cell", "word");
    for (int k = 0; k < kTimed; ++k) std::printf("%11s", kTimedNames[k]);
    std::printf("\n");
    for (const auto& [at, c] : worst) {
        std::printf("%-10s %-26.26s", (std::to_string(at.first) + "/" + std::to_string(at.second)).c_str(),
                    RowLabel(at.second).c_str());
        for (int k = 0; k < kTimed; ++k) std::printf("%11.1f", c.time[k] * 1e9);
        std::printf("\n");
    }
}

const AnsiString& GameText() {
    static const AnsiString text = MakeReportText(1 << 20);
    return text;
}

// Cleaning a copied page: line breaks to blanks, then double blanks to one.
AnsiString NaiveReplace(const AnsiString& s, const AnsiString& find, const AnsiString& repl) {
    AnsiString out;
    size_t from = 0;
    for (size_t at; (at = s.find(find, from)) != AnsiString::npos; from = at + find.size()) {
        out.append(s, from, at - from);
        out += repl;
    }
    out.append(s, from, AnsiString::npos);
    return out;
}
AnsiString NaiveReplaceNoCase(const AnsiString& s, const AnsiString& find, const AnsiString& repl) {
    const AnsiString upper = AnsiUpperCase(s);
    const AnsiString f = AnsiUpperCase(find);
    AnsiString out;
    size_t from = 0;
    for (size_t at; (at = upper.find(f, from)) != AnsiString::npos; from = at + f.size()) {
        out.append(s, from, at - from);
        out += repl;
    }
    out.append(s, from, AnsiString::npos);
    return out;
}

void BM_FastReplace(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FastReplace(FastReplace(GameText(), "\r\n", " ", true), "  ", " ", true));
}
void BM_NaiveReplace(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(NaiveReplace(NaiveReplace(GameText(), "\r\n", " "), "  ", " "));
}
void BM_FastReplaceNoCase(benchmark::State& state) {
    const AnsiString find = AnsiString("metal:");
    for (auto _ : state) benchmark::DoNotOptimize(FastReplace(GameText(), find, "Metal:", false));
}
void BM_NaiveReplaceNoCase(benchmark::State& state) {
    const AnsiString find = AnsiString("metal:");
    for (auto _ : state) benchmark::DoNotOptimize(NaiveReplaceNoCase(GameText(), find, "Metal:"));
}

BENCHMARK(BM_FastReplace);
BENCHMARK(BM_NaiveReplace);
BENCHMARK(BM_FastReplaceNoCase);
BENCHMARK(BM_NaiveReplaceNoCase);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    KeepPagesResident();
    CodePage::SetActive(1252);
    for (int64_t size : kSizes)
        for (size_t w = 0; w < Words().size(); ++w) TextFor(size, static_cast<int64_t>(w));
    TChoice choice;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--cells=", 0) == 0) {
            choice.cells = std::regex(arg.substr(8));
            choice.anyCell = false;
        } else if (arg.rfind("--tables=", 0) == 0) {
            choice.tables = arg.substr(9);
        } else if (arg == "--times") {
            choice.times = true;
        } else if (arg.rfind("--runs=", 0) == 0) {
            choice.runs = std::max(1, std::stoi(arg.substr(7)));
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (the search's time / the faster reference's; medians over %d rounds of calls in turns), "
                "a row a word, a column a text size:\n", kRounds);
    PrintTable(kExact, "exact", "FastPos", 1.2, choice);
    PrintTable(kNoCasePrepared, "prepared", "FastPosNoCase, the word prepared", 1.5, choice);
    PrintTable(kNoCaseText, "text", "FastPosNoCase, the word given as text", 1.5, choice);
    PrintTable(kByTurns, "turns", "FastPosNoCase, words by turns", 1.5, choice);
    PrintSearchTable(choice);
    std::printf("\n");
    reporter.PrintRatio("BM_FastReplace", "BM_NaiveReplace", "for comparison", 30);
    reporter.PrintRatio("BM_FastReplaceNoCase", "BM_NaiveReplaceNoCase", "for comparison", 30);
    benchmark::Shutdown();
    return 0;
}
