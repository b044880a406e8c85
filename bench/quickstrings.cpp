// Search for the importers' words in spy report texts from 64 bytes to 1 MB,
// and replacement on 1 MB, each against references in the same run; the
// ratios are printed at the end (below 1 means faster than the reference).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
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

const AnsiString& WordOf(const benchmark::State& state) { return Words()[static_cast<size_t>(state.range(1))]; }

// The word in the case it stands in, searched exactly, against the references on the same text.
void BM_FastPos(benchmark::State& state) {
    const AnsiString& t = TextFor(state.range(0), state.range(1)).text;
    const AnsiString p = OtherCase(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(FastPos(t, p, Len(t), Len(p), 1));
}
void BM_StdFind(benchmark::State& state) {
    const std::string_view t = TextFor(state.range(0), state.range(1)).text;
    const AnsiString p = OtherCase(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(t.find(p));
}
void BM_FirstLast(benchmark::State& state) {
    const std::string_view t = TextFor(state.range(0), state.range(1)).text;
    const AnsiString p = OtherCase(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(FirstLastFind(t, p));
}
// The word as the language file writes it, prepared once as the importers' words are.
void BM_FastPosNoCase(benchmark::State& state) {
    const AnsiString& t = TextFor(state.range(0), state.range(1)).text;
    const TNoCaseWord p(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(FastPosNoCase(t, p, 1));
}
// The word given as text, as a user's search is.
void BM_FastPosNoCaseText(benchmark::State& state) {
    const AnsiString& t = TextFor(state.range(0), state.range(1)).text;
    const AnsiString& p = WordOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(FastPosNoCase(t, p, Len(t), Len(p), 1));
}
// The references of the case-insensitive search run on the text and word already in lower case.
void BM_LowerStdFind(benchmark::State& state) {
    const std::string_view t = TextFor(state.range(0), state.range(1)).lower;
    const AnsiString p = AnsiLowerCase(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(t.find(p));
}
void BM_LowerFirstLast(benchmark::State& state) {
    const std::string_view t = TextFor(state.range(0), state.range(1)).lower;
    const AnsiString p = AnsiLowerCase(WordOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(FirstLastFind(t, p));
}

// One to eight words searched by turns, as an importer looks for one word
// after another in a report: each prepared once, as the game's words are when
// a language loads. The text is the one of the longest word, which stands at
// its end; the others stand nowhere or early.
constexpr int64_t kMaxTurnWords = 8;
std::vector<AnsiString> TurnWords(int64_t Count) {
    const std::vector<AnsiString>& w = Words();
    std::vector<AnsiString> words = {w.back()};
    for (size_t k = 6; static_cast<int64_t>(words.size()) < Count; k += 3) words.push_back(w[k]);
    return words;
}
const WordText& TurnText(int64_t Size) { return TextFor(Size, static_cast<int64_t>(Words().size()) - 1); }

template <class Word, class Search>
void ByTurns(benchmark::State& state, const std::vector<Word>& words, const Search& search) {
    size_t turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(search(words[turn]));
        if (++turn == words.size()) turn = 0;
    }
}
void BM_FastPosNoCaseTurns(benchmark::State& state) {
    const AnsiString& t = TurnText(state.range(0)).text;
    const std::vector<AnsiString> texts = TurnWords(state.range(1));
    const std::vector<TNoCaseWord> words(texts.begin(), texts.end());
    ByTurns(state, words, [&](const TNoCaseWord& w) { return FastPosNoCase(t, w, 1); });
}
void BM_LowerStdFindTurns(benchmark::State& state) {
    const std::string_view t = TurnText(state.range(0)).lower;
    std::vector<AnsiString> words = TurnWords(state.range(1));
    for (AnsiString& w : words) w = AnsiLowerCase(w);
    ByTurns(state, words, [&](const AnsiString& w) { return t.find(w); });
}
void BM_LowerFirstLastTurns(benchmark::State& state) {
    const std::string_view t = TurnText(state.range(0)).lower;
    std::vector<AnsiString> words = TurnWords(state.range(1));
    for (AnsiString& w : words) w = AnsiLowerCase(w);
    ByTurns(state, words, [&](const AnsiString& w) { return FirstLastFind(t, w); });
}

// Each search and its references run one after the other for every size and
// word, so that a machine slowing down in the middle of a run shifts both
// sides of a ratio alike.
void RegisterSearches() {
    using TSearch = void (*)(benchmark::State&);
    const std::pair<const char*, TSearch> searches[] = {
        {"BM_FastPos", BM_FastPos},           {"BM_StdFind", BM_StdFind},
        {"BM_FirstLast", BM_FirstLast},       {"BM_FastPosNoCase", BM_FastPosNoCase},
        {"BM_FastPosNoCaseText", BM_FastPosNoCaseText}, {"BM_LowerStdFind", BM_LowerStdFind},
        {"BM_LowerFirstLast", BM_LowerFirstLast}};
    const std::pair<const char*, TSearch> turns[] = {{"BM_FastPosNoCaseTurns", BM_FastPosNoCaseTurns},
                                                     {"BM_LowerStdFindTurns", BM_LowerStdFindTurns},
                                                     {"BM_LowerFirstLastTurns", BM_LowerFirstLastTurns}};
    for (int64_t size : kSizes) {
        for (int64_t w = 0; w < static_cast<int64_t>(Words().size()); ++w)
            for (const auto& [name, fn] : searches) benchmark::RegisterBenchmark(name, fn)->Args({size, w})->MinTime(0.01);
        for (int64_t k = 1; k <= kMaxTurnWords; ++k)
            for (const auto& [name, fn] : turns) benchmark::RegisterBenchmark(name, fn)->Args({size, k})->MinTime(0.01);
    }
}

// A table of ratios to the faster reference, a row a word and a column a
// size, and whether each meets its goal.
void PrintTable(const RatioReporter& reporter, const char* title, const std::string& ours, const std::string& ref1,
                const std::string& ref2, int64_t rows, double goal, bool turns) {
    std::printf("\n%s / the faster of %s and %s (goal: at most %.1f)\n%-26s", ours.c_str(), ref1.c_str(), ref2.c_str(),
                goal, title);
    for (int64_t size : kSizes) std::printf("%8lld", static_cast<long long>(size));
    std::printf("\n");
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
            const std::string arg = "/" + std::to_string(size) + "/" + std::to_string(row);
            auto a = reporter.times.find(ours + arg), b = reporter.times.find(ref1 + arg), c = reporter.times.find(ref2 + arg);
            if (a == reporter.times.end() || b == reporter.times.end() || c == reporter.times.end()) {
                std::printf("%8s", "-");
                continue;
            }
            const double ratio = a->second / std::min(b->second, c->second);
            missed += ratio > goal;
            std::printf("%7.2f%s", ratio, ratio > goal ? "!" : " ");
        }
        std::printf("\n");
    }
    std::printf("%d cells over the goal (marked !)\n", missed);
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
    RegisterSearches();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (time / the faster reference's time; medians of the repetitions), a row a word, a column a text size:\n");
    const auto words = static_cast<int64_t>(Words().size());
    PrintTable(reporter, "word (length)", "BM_FastPos", "BM_StdFind", "BM_FirstLast", words, 1.2, false);
    PrintTable(reporter, "word (length)", "BM_FastPosNoCase", "BM_LowerStdFind", "BM_LowerFirstLast", words, 1.5, false);
    PrintTable(reporter, "word (length)", "BM_FastPosNoCaseText", "BM_LowerStdFind", "BM_LowerFirstLast", words, 1.5, false);
    PrintTable(reporter, "words by turns", "BM_FastPosNoCaseTurns", "BM_LowerStdFindTurns", "BM_LowerFirstLastTurns",
               kMaxTurnWords + 1, 1.5, true);
    std::printf("\n");
    reporter.PrintRatio("BM_FastReplace", "BM_NaiveReplace", "for comparison", 30);
    reporter.PrintRatio("BM_FastReplaceNoCase", "BM_NaiveReplaceNoCase", "for comparison", 30);
    benchmark::Shutdown();
    return 0;
}
