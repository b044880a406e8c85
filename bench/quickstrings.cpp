// Search for the importers' words in spy report texts from 64 bytes to 1 MB,
// and replacement on 1 MB, each against references in the same run; the
// ratios are printed at the end (below 1 means faster than the reference).
// The search tables time each cell's search and its references in rounds
// (see CellRatio); --cells=REGEX limits them to the cells whose "size/word"
// matches (e.g. "^(64|512)/(6|10)$"), --times prints each cell's times.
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

// A cell's contenders: its search and the two plain references, each a call
// made again and again on the cell's text.
//
// This machine moves the time of a search of a few hundred bytes by a
// quarter and more from one second to the next, so a cell whose search and
// references each ran for their own ten milliseconds could read 1.6 for a
// search that is the reference's own call. Instead the three run in rounds:
// in each round each makes the same number of calls (about 20 microseconds'
// worth of the fastest), one right after the other, in turns of order. A
// cell's ratio is the larger of the medians over the rounds of the search's
// time over each reference's: the ratio against the faster reference.
//
// Where the contenders read different texts (the references a lowered
// copy), each reads a copy of its own: when the two references shared one,
// the second of them found it in the cache the first had just filled,
// while the search's text had been pushed out; at 1 MB, beyond the
// second-level cache, that read 1.5 for a scan that reads 1.0 at 16 KB.
constexpr int kRounds = 301;
constexpr double kBatchSeconds = 20e-6;

// Flattened: each contender's call is inlined into its batch as far as the
// compiler sees it, so that no side pays for a call frame the others do not.
template <class Call>
[[gnu::flatten]] double BatchSeconds(Call& call, int calls) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(call());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}
// Calls enough for each batch of each contender to last kBatchSeconds.
template <class... Calls>
int CallsPerBatch(Calls&... calls) {
    int most = 1;
    auto enough = [&](auto& call) {
        int n = 1;
        while (n < (1 << 24) && BatchSeconds(call, n) < kBatchSeconds) n *= 2;
        most = std::max(most, n);
    };
    (enough(calls), ...);
    return most;
}

struct TCell {
    double ratio;                // against the faster reference
    double ours, refA, refB;     // median seconds per call
};
template <class Ours, class RefA, class RefB>
TCell CellRatio(Ours ours, RefA refA, RefB refB) {
    const int calls = CallsPerBatch(ours, refA, refB);
    std::vector<double> vsA, vsB, tOurs, tA, tB;
    for (int round = 0; round < kRounds; ++round) {
        double o = 0, a = 0, b = 0;
        switch (round % 3) {
            case 0: o = BatchSeconds(ours, calls), a = BatchSeconds(refA, calls), b = BatchSeconds(refB, calls); break;
            case 1: a = BatchSeconds(refA, calls), b = BatchSeconds(refB, calls), o = BatchSeconds(ours, calls); break;
            default: b = BatchSeconds(refB, calls), o = BatchSeconds(ours, calls), a = BatchSeconds(refA, calls); break;
        }
        vsA.push_back(o / a);
        vsB.push_back(o / b);
        tOurs.push_back(o / calls);
        tA.push_back(a / calls);
        tB.push_back(b / calls);
    }
    return {std::max(Median(vsA), Median(vsB)), Median(tOurs), Median(tA), Median(tB)};
}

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
};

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
        std::string label;
        if (turns) {
            label = std::to_string(row) + (row == 1 ? " word" : " words");
        } else {
            const AnsiString& w = Words()[static_cast<size_t>(row)];
            label = std::to_string(w.size()) + " '";
            for (char c : w) label += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
            label += "'";
        }
        std::printf("%-26.26s", label.c_str());
        for (int64_t size : kSizes) {
            const std::string cell = std::to_string(size) + "/" + std::to_string(row);
            if (!Choice.anyCell && !std::regex_search(cell, Choice.cells)) {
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
                          cell.c_str(), label.c_str(), c.ours * 1e9, c.refA * 1e9, c.refB * 1e9);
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
    std::printf("\n");
    reporter.PrintRatio("BM_FastReplace", "BM_NaiveReplace", "for comparison", 30);
    reporter.PrintRatio("BM_FastReplaceNoCase", "BM_NaiveReplaceNoCase", "for comparison", 30);
    benchmark::Shutdown();
    return 0;
}
