#pragma once
// What the benchmarks share: a reporter that keeps each benchmark's time per
// iteration, so that a run can print its ratios against the reference it ran with,
// the offscreen display of the benchmarks that show windows, reading a
// fixture file whole, and keeping a benchmark's memory resident.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The value at fraction q of the sorted values (0.5: the median; 0 when none).
inline double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return 0;
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}
inline double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A benchmark's time (and each of its counters) is the median of its
    // repetitions: the reported median aggregate when there is one (also when
    // only aggregates are reported), else the median of the repetitions seen
    // so far.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = NameOf(r);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name != "median") continue;
                times[name] = r.GetAdjustedRealTime();
                for (const auto& [counter, value] : r.counters) counters_[name][counter] = value.value;
                fromAggregate_.insert(name);
            } else if (!fromAggregate_.count(name)) {
                times[name] = Median(samples_[name], r.GetAdjustedRealTime());
                for (const auto& [counter, value] : r.counters)
                    counters_[name][counter] = Median(counterSamples_[name][counter], value.value);
            }
        }
    }

    // The median of a counter over a benchmark's repetitions, or -1 when it has none.
    double CounterOf(const std::string& name, const std::string& counter) const {
        auto b = counters_.find(name);
        if (b == counters_.end()) return -1;
        auto c = b->second.find(counter);
        return c == b->second.end() ? -1 : c->second;
    }

    // Prints "a / b = ratio   (goal)" when both ran; answers the ratio, or -1.
    double PrintRatio(const std::string& a, const std::string& b, const char* goal, int nameWidth = 24) const {
        auto ia = times.find(a), ib = times.find(b);
        if (ia == times.end() || ib == times.end() || ib->second <= 0) return -1;
        double ratio = ia->second / ib->second;
        std::printf("%-*s / %-*s = %5.2f   (%s)\n", nameWidth, a.c_str(), nameWidth, b.c_str(), ratio, goal);
        return ratio;
    }

    std::map<std::string, double> times;

private:
    // The name without its repetition count and time settings, so that every
    // run of a benchmark has one key: its function and arguments.
    static std::string NameOf(const Run& r) {
        benchmark::BenchmarkName name = r.run_name;
        name.repetitions.clear();
        name.min_time.clear();
        name.min_warmup_time.clear();
        return name.str();
    }
    // Adds a sample and answers the median of all so far.
    static double Median(std::vector<double>& samples, double sample) {
        samples.push_back(sample);
        return ::Median(samples);
    }
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counterSamples_;
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> fromAggregate_;
};

// A whole file's bytes (empty when it cannot be read).
inline std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder (made when missing) with the shipped English language file and
// a Tesk.ini that chooses it.
inline void WriteLanguageAndSettings(const std::string& Folder) {
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder + "/English.lng", std::ios::binary)
        << ReadFile(std::string(TESK_SOURCE_DIR) + "/resources/lang/English.lng");
    std::ofstream(Folder + "/Tesk.ini", std::ios::binary) << "[General]\r\nActiveLanguage=English\r\n";
}

// A program folder as a start finds it: the language and settings files, and
// a Tesk.mdb of the shipped schema with 100 alliances (the first the "<none>"
// one). Answers the database open inside a transaction for the caller's own
// rows; CommitAndClose ends it.
inline sqlite3* MakeProgramFolder(const std::string& Folder) {
    WriteLanguageAndSettings(Folder);
    sqlite3* db = nullptr;
    sqlite3_open((Folder + "/Tesk.mdb").c_str(), &db);
    sqlite3_exec(db, ReadFile(std::string(TESK_SOURCE_DIR) + "/resources/schema.sql").c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                 "INSERT INTO tblAlliance(ID, Name) SELECT i, CASE i WHEN 1 THEN '<none>' ELSE 'Ally ' || i END FROM n;",
                 nullptr, nullptr, nullptr);
    return db;
}

inline void CommitAndClose(sqlite3* db) {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Windows draw offscreen unless a platform is named; the display wants a
// private runtime folder, made when the environment names none.
inline void UseOffscreenDisplay() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) {
        std::string runtime = "/tmp/tesk-bench-runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

// Keeps every page of the process in memory from here on. A machine that
// reclaims cold pages between runs would otherwise make a search of a large
// text now and then pay for faulting it back in, on one side of a ratio only.
// Where locking is not allowed, nothing changes.
inline void KeepPagesResident() { mlockall(MCL_CURRENT | MCL_FUTURE); }
