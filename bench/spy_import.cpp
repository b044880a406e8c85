// A paste as the user makes it: spy reports (100, 1,000 and 3,000) copied at
// once in another program, text and HTML forms, seen by the main window's
// clipboard watcher, classified and imported with the owner boxes and the log
// pane, and the window's waiting messages and paints handled: timed from the
// copy until the window answers again. The window is as a start leaves it:
// its file open and the planet view shown. The reference is a plain sqlite3
// writer of exactly the same rows with prepared statements in the same
// transactions (one per report), on a copy of the same file opened the way
// our connection opens it. Each copy of the file is written to the disk
// before the timing, so that neither pays for the copy's pages; both open their
// file outside the timing. After every run the file is compared with the
// reference's byte for byte, and the fsyncs of both are counted; the end
// prints both beside the ratios. The two sides run in pairs, one right after
// the other, and the goal is on the median of the pairs' ratios. The planets
// are stored already (as a solar-system scan leaves them), since a paste of
// several reports takes no owner from the boxes. Last, the progress window of
// long pastes: its first show, and pastes of 30,000 and 100,000 reports
// stopped by the user while another program writes to the disk, watched from
// the stop until the box holds the rest.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/TeskStartUp.h"
#include "app/uGameText.h"
#include "app/uMain.h"
#include "app/uPower.h"
#include "app/uProgram.h"
#include "app/uProgress.h"
#include "app/uVocabulary.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"
#include "bench/ProgressWatch.h"
#include "data/uDatamodule.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/ClipboardWatch.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Services.h"
#include "platform/gui/Timers.h"
#include "platform/db/SqliteCollation.h"
#include "platform/rtl/DateTime.h"
#include "text/uHtmlClipbrd.h"

// Every fsync and fdatasync of the process is counted on its way to the system.
std::atomic<long> syncs{0};

template <typename TCall>
TCall RealCall(const char* Name) {
    return reinterpret_cast<TCall>(dlsym(RTLD_NEXT, Name));
}

extern "C" int fsync(int Fd) {
    static const auto real = RealCall<int (*)(int)>("fsync");
    ++syncs;
    return real(Fd);
}

extern "C" int fdatasync(int Fd) {
    static const auto real = RealCall<int (*)(int)>("fdatasync");
    ++syncs;
    return real(Fd);
}

namespace {

constexpr int kMostReports = 3000;
constexpr int kReportCounts[] = {100, 1000, kMostReports};
// The paste whose progress window is waited for, and the planets stored for it.
constexpr int kLongPaste = 30000;
constexpr int kPlayers = 100;
namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path dir = BenchFolder("spy");
    return dir;
}
std::string Template() { return (Folder() / "template.mdb").string(); }
std::string LargeTemplate() { return (Folder() / "template-large.mdb").string(); }
// The paste stopped half-way, and the planets stored for it.
constexpr int kHugePaste = 100000;
std::string HugeTemplate() { return (Folder() / "template-huge.mdb").string(); }
std::string Work() { return (Folder() / "Tesk.mdb").string(); }

struct Coord {
    int system, position;
};
Coord CoordOf(int i) { return {i / 15 + 1, i % 15 + 1}; }

// The values of report i; the raw loop writes the same.
int Unit(int i, int k) { return (i * 7 + k * 13) % 500; }

std::string ReportText(int i) {
    const Coord c = CoordOf(i);
    char head[128];
    std::snprintf(head, sizeof head, "Intel on Planet%d [1:%d:%d] time 07-23 14:%02d:%02d\r\n", i, c.system,
                  c.position, i / 60 % 60, i % 60);
    std::string s = head;
    s += "Metal: " + std::to_string(Unit(i, 1) * 100) + "\tCrystal: " + std::to_string(Unit(i, 2) * 100) + "\r\n";
    s += "Deuterium: " + std::to_string(Unit(i, 3) * 100) + "\tEnergy: " + std::to_string(Unit(i, 4)) + "\r\n";
    s += "Fleet\r\nSmall Cargo Ship " + std::to_string(Unit(i, 5)) + "\tLarge Cargo Ship " +
         std::to_string(Unit(i, 6)) + "\r\nLight Fighter " + std::to_string(Unit(i, 7)) + "\tEspionage Probe " +
         std::to_string(Unit(i, 8)) + "\r\n";
    s += "Defence\r\nMissile Launcher " + std::to_string(Unit(i, 9)) + "\tSmall Laser " + std::to_string(Unit(i, 10)) +
         "\r\n";
    s += "Buildings\r\nMetal Mine " + std::to_string(Unit(i, 11) % 30) + "\tCrystal Mine " +
         std::to_string(Unit(i, 12) % 30) + "\r\n";
    s += "Research\r\nEspionage Technology " + std::to_string(Unit(i, 13) % 20) + "\tComputer Technology " +
         std::to_string(Unit(i, 14) % 20) + "\r\n";
    s += "Counter-espionage chance: " + std::to_string(Unit(i, 15) % 100) + "%\r\n";
    return s;
}

std::string Paste(int Reports) {
    std::string paste;
    for (int i = 0; i < Reports; ++i) paste += ReportText(i);
    return paste;
}

// The schema with the players and the planets of a paste of Planets reports, made once.
void MakeTemplate(const std::string& File, int Planets) {
    sqlite3* db = nullptr;
    sqlite3_open(File.c_str(), &db);
    sqlite3_exec(db, ReadFile(std::string(TESK_SOURCE_DIR) + "/resources/schema.sql").c_str(), nullptr, nullptr,
                 nullptr);
    std::string sql = "BEGIN; INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');";
    for (int p = 1; p <= kPlayers; ++p)
        sql += "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (" + std::to_string(p) + ", 'Player" +
               std::to_string(p) + "', 1);";
    for (int i = 0; i < Planets; ++i)
        sql += "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES (1, " +
               std::to_string(CoordOf(i).system) + ", " + std::to_string(CoordOf(i).position) + ", 0, 'P', " +
               std::to_string(i % kPlayers + 1) + ");";
    sql += "COMMIT;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // Indexed with the program's name fold and marked so, as a file the
    // program has opened once: its open does not rebuild the indexes of the
    // window's copy alone, and both copies start from the same pages.
    InstallCodePageCollation(db);
    sql = "REINDEX; PRAGMA user_version=" + std::to_string(CodePageCollationMark()) + ";";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void MakeTemplates() {
    WriteLanguageAndSettings(Folder().string());
    MakeTemplate(Template(), kMostReports);
    MakeTemplate(LargeTemplate(), kLongPaste);
    MakeTemplate(HugeTemplate(), kHugePaste);
}

// A fresh copy of the template, on the disk before the timing starts: its
// pages are not written back by the first commit of whoever runs next.
void FreshCopy(const std::string& From = Template()) {
    fs::copy_file(From, Work(), fs::copy_options::overwrite_existing);
    const int fd = open(Work().c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        close(fd);
    }
}

// What a run leaves behind, for the comparison at the end: the file's bytes
// (as a hash) and the fsyncs of one paste, by count of reports.
struct TRunResult {
    size_t fileHash = 0;
    long syncs = -1;
    bool varied = false;  // two runs of the same count left different files
};
std::map<int, TRunResult> windowRuns, referenceRuns;

void Record(std::map<int, TRunResult>& Runs, int Reports, long Syncs) {
    const size_t hash = std::hash<std::string>()(ReadFile(Work()));
    TRunResult& r = Runs[Reports];
    if (r.syncs >= 0 && (r.fileHash != hash || r.syncs != Syncs)) r.varied = true;
    r.fileHash = hash;
    r.syncs = Syncs;
}

// Message boxes are answered at once and kept: a paste that asks something
// did not run as it should.
std::shared_ptr<TScriptedDialogService> Dialogs() {
    static auto dialogs = std::make_shared<TScriptedDialogService>();
    return dialogs;
}

// The first message box shown since the last call, or empty.
AnsiString TakeMessage() {
    auto& messages = Dialogs()->Messages;
    AnsiString text = messages.empty() ? AnsiString() : messages.front().Text;
    messages.clear();
    return text;
}

// The main window as a start leaves it (its file open, the planet view shown,
// the log loaded), watching the clipboard.
TfrmMain* Window() {
    static TfrmMain* window = [] {
        SetDialogService(Dialogs());
        UseSystemClipboard();  // as the program's start chooses it
        FreshCopy();
        return OpenMainWindowOn(Folder(), {.Quiet = true, .WatchClipboard = true});
    }();
    return window;
}

// A fresh file opened by the window on the planet view, the log and the paste
// page empty and every waiting message handled.
bool ReadyForPaste(TfrmMain* W, const std::string& From = Template()) {
    dmMain->CloseDatabase();
    FreshCopy(From);
    if (!dmMain->OpenDatabase(Work(), "Data Source=%s")) return false;
    W->pcMain->SetActivePage(W->tsViewSpyReports);
    W->pcMainChange(nullptr);
    W->memLog->Lines()->Clear();
    W->memSpy->SetText("");
    Application->ProcessMessages();
    return true;
}

// The copy as a browser makes it: the page's text and the same text as HTML.
std::string HtmlOf(const std::string& Paste) { return "<html><body><pre>" + Paste + "</pre></body></html>"; }

// Wall and processor seconds since a start.
struct TTimes {
    double wall = 0, cpu = 0;
};
class TStopwatch {
public:
    TTimes Elapsed() const { return {Wall() - wall_, Cpu() - cpu_}; }

private:
    static double Wall() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    static double Cpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    double wall_ = Wall(), cpu_ = Cpu();
};

// One paste through the window: the copy seen by its watcher, imported, and
// every waiting message handled; timed from the copy until the window answers
// again. Answers its times; Error says why when the import did not take
// every report as it should.
TTimes TimedWindowPaste(TfrmMain* W, int Reports, const std::string& Paste, const std::string& Html, std::string& Error) {
    if (!ReadyForPaste(W)) {
        Error = "the database did not open: " + TakeMessage();
        return {};
    }
    syncs = 0;
    const TStopwatch watch;
    SetForeignClipboardText(Paste, Html);
    Application->ProcessMessages();
    const TTimes times = watch.Elapsed();
    const long pasteSyncs = syncs;
    const int logged = W->memLog->Lines()->Count();
    bool refused = false;
    for (int i = 0; i < logged; ++i)
        refused = refused || W->memLog->Lines()->Strings(i).find("Error") != AnsiString::npos;
    const AnsiString asked = TakeMessage();
    if (refused || logged != Reports || !W->memSpy->Text().empty() || !asked.empty()) {
        Error = "the import did not take every report (" + std::to_string(logged) + " logged) " + asked;
        return {};
    }
    Record(windowRuns, Reports, pasteSyncs);
    return times;
}

// What the window stores of report i, column by column, in the order of its
// statements; the reference binds these. Made before the timing: the
// reference parses nothing.
struct StoredReport {
    std::vector<int64_t> research;  // the 15 technologies, then the player's ID
    std::string name, scanned, report;
    std::vector<int64_t> counts;  // the planet's numeric columns after Report
};

const char* const kResearchColumns[] = {
    "EspionageTechnology", "ComputerTechnology", "WeaponTechnology", "ShieldingTechnology", "ArmourTechnology",
    "EnergyTechnology",    "HyperspaceTechnology", "CombustionEngine", "ImpulseEngine",     "HyperspaceEngine",
    "LaserTechnology",     "IonTechnology",        "PlasmaTechnology", "GravitonTechnology", "IntergalacticResearchNetwork"};
// The planet columns an accepted report writes: PlanetName, IsMoon,
// LastScanned, PlayerID and Report first, then these numbers.
const char* const kPlanetCounts[] = {
    "Metal", "Crystal", "Deuterium", "Energy", "TotalResources", "SmallCargoShip", "LargeCargoShip", "LightFighter",
    "HeavyFighter", "Cruiser", "BattleShip", "ColonyShip", "Recycler", "EspionageProbe", "Bomber", "SolarSatellite",
    "Destroyer", "DeathStar", "AssaultPower", "MissileLauncher", "SmallLaser", "HeavyLaser", "GaussCannon",
    "IonCannon", "PlasmaCannon", "SmallShieldDome", "LargeShieldDome", "\"Anti-ballisticMissile\"",
    "InterplanetaryMissile", "DefencePower", "MetalMine", "CrystalMine", "DeuteriumSynthesizer", "SolarPlant",
    "FusionPlant", "RoboticFactory", "NaniteFactory", "ShipYard", "MetalStorage", "CrystalStorage", "DeuteriumTank",
    "ResearchLab", "Terraformer", "RocketSilo", "LunarBase", "SensorPhalanx", "JumpGate", "CounterEspionage",
    "Rating"};

int CurrentYear() {
    int year, month, day;
    DecodeDate(Now(), year, month, day);
    return year;
}

StoredReport Stored(int i) {
    StoredReport r;
    r.research.assign(15, 0);
    r.research[0] = Unit(i, 13) % 20;
    r.research[1] = Unit(i, 14) % 20;
    r.research.push_back(i % kPlayers + 1);
    r.name = "Planet" + std::to_string(i);
    char scanned[32];
    std::snprintf(scanned, sizeof scanned, "%04d-07-23 14:%02d:%02d", CurrentYear(), i / 60 % 60, i % 60);
    r.scanned = scanned;
    const std::string text = ReportText(i);
    r.report = NormaliseGameText(text.substr(0, text.rfind('%') + 1));  // a report ends at its "%"
    const int64_t metal = Unit(i, 1) * 100, crystal = Unit(i, 2) * 100, deuterium = Unit(i, 3) * 100;
    const int small = Unit(i, 5), large = Unit(i, 6), light = Unit(i, 7), probe = Unit(i, 8);
    const int launcher = Unit(i, 9), laser = Unit(i, 10);
    r.counts = {metal, crystal, deuterium, Unit(i, 4), metal + crystal + deuterium, small, large, light,
                0, 0, 0, 0, 0, probe, 0, 0, 0, 0,
                CalcAssaultPower(small, large, light, 0, 0, 0, 0, 0, 0, 0, 0, probe, 0),
                launcher, laser, 0, 0, 0, 0, 0, 0, 0, 0,
                CalcDefencePower(launcher, laser, 0, 0, 0, 0, 0, 0),
                Unit(i, 11) % 30, Unit(i, 12) % 30};
    r.counts.resize(std::size(kPlanetCounts) - 2, 0);  // the other buildings
    r.counts.push_back(Unit(i, 15) % 100);
    r.counts.push_back(0);
    return r;
}

// The reference, a plain writer: the same rows, the same columns and values
// as the window writes, one transaction per report, on a connection set up
// as ours is (journal, foreign keys); the player row first, as the window
// writes it. Nothing more: the planet is updated where its coordinates are.
class TPlainWriter {
public:
    explicit TPlainWriter(int Reports) : reports_(Reports) {
        update_ = "UPDATE tblPlanet SET PlanetName=?, IsMoon=0, LastScanned=?, PlayerID=?, Report=?";
        for (const char* column : kPlanetCounts) update_ += std::string(", ") + column + "=?";
        update_ += " WHERE GalaxyID=1 AND SolarsystemID=? AND PlanetID=? AND IsMoon=0";
        research_ = "UPDATE tblPlayer SET ";
        for (const char* column : kResearchColumns)
            research_ += std::string(column == kResearchColumns[0] ? "" : ", ") + column + "=?";
        research_ += " WHERE ID=?";
        for (int i = 0; i < Reports; ++i) stored_.push_back(Stored(i));
    }

    // The rows written into a fresh copy of the file, opened outside the
    // timing. Answers its times; Error says why when a row was not written.
    TTimes TimedWrite(std::string& Error) {
        FreshCopy();
        sqlite3* db = nullptr;
        sqlite3_open_v2(Work().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
        syncs = 0;
        const TStopwatch watch;
        const bool written = Write(db);
        const TTimes times = watch.Elapsed();
        const long writeSyncs = syncs;
        sqlite3_close(db);
        if (!written) Error = "the reference did not write every report";
        Record(referenceRuns, reports_, writeSyncs);
        return times;
    }

private:
    bool Write(sqlite3* db) const {
        sqlite3_stmt *planet = nullptr, *player = nullptr;
        sqlite3_prepare_v2(db, update_.c_str(), -1, &planet, nullptr);
        sqlite3_prepare_v2(db, research_.c_str(), -1, &player, nullptr);
        bool failed = false;
        for (int i = 0; i < reports_; ++i) {
            const StoredReport& r = stored_[static_cast<size_t>(i)];
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (size_t c = 0; c < r.research.size(); ++c)
                sqlite3_bind_int64(player, static_cast<int>(c) + 1, r.research[c]);
            failed |= sqlite3_step(player) != SQLITE_DONE;
            sqlite3_reset(player);
            int c = 1;
            sqlite3_bind_text(planet, c++, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(planet, c++, r.scanned.data(), static_cast<int>(r.scanned.size()), SQLITE_STATIC);
            sqlite3_bind_int64(planet, c++, r.research.back());
            sqlite3_bind_text(planet, c++, r.report.data(), static_cast<int>(r.report.size()), SQLITE_STATIC);
            for (int64_t v : r.counts) sqlite3_bind_int64(planet, c++, v);
            sqlite3_bind_int(planet, c++, CoordOf(i).system);
            sqlite3_bind_int(planet, c++, CoordOf(i).position);
            failed |= sqlite3_step(planet) != SQLITE_DONE || sqlite3_changes(db) != 1;
            sqlite3_reset(planet);
            failed |= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK;
        }
        sqlite3_finalize(planet);
        sqlite3_finalize(player);
        return !failed;
    }

    int reports_;
    std::string update_, research_;
    std::vector<StoredReport> stored_;
};

// The two sides timed in pairs: each pass pastes through the window and
// writes the same rows plainly, one right after the other (in turns of
// which goes first), so that the disk's and the processor's drift over a
// run, which moves an fsync-bound time by a tenth and more, falls on both
// sides of a pair alike. The goal is on the median of the pairs' ratios.
struct TPair {
    TTimes window, writer;
};
std::map<int, std::vector<TPair>> pairs;

void BM_PastePairs(benchmark::State& state) {
    const int reports = static_cast<int>(state.range(0));
    const std::string paste = Paste(reports), html = HtmlOf(paste);
    TPlainWriter writer(reports);
    TfrmMain* w = Window();
    TakeMessage();
    std::vector<TPair>& done = pairs[reports];
    for (auto _ : state) {
        std::string error;
        TPair pair{};
        if (done.size() % 2 == 0) {
            pair.window = TimedWindowPaste(w, reports, paste, html, error);
            if (error.empty()) pair.writer = writer.TimedWrite(error);
        } else {
            pair.writer = writer.TimedWrite(error);
            if (error.empty()) pair.window = TimedWindowPaste(w, reports, paste, html, error);
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        done.push_back(pair);
        state.SetIterationTime(pair.window.wall);
    }
    state.counters["reports"] = reports;
}

// Each repetition runs some seconds of pairs: ten of a hundred reports,
// three of a thousand, two of three thousand. A median of seven pairs (one
// a repetition) still moved from 1.13 to 1.40 between runs of one binary;
// one of twenty and more is what a run's drift cannot carry off.
int PairsPerRepetition(int Reports) { return Reports < 1000 ? 10 : Reports < 3000 ? 3 : 2; }
void RegisterPastes() {
    for (int reports : kReportCounts)
        benchmark::RegisterBenchmark("BM_PastePairs", BM_PastePairs)->Arg(reports)->Unit(benchmark::kMillisecond)
            ->Iterations(PairsPerRepetition(reports))->UseManualTime();
}

// Per count of reports: the medians of both sides, the median of the pairs'
// ratios (the goal) with its middle half, the files and fsyncs compared.
// Answers whether both sides wrote the same.
bool PrintPairs() {
    std::printf("\nPairs (the window's paste through its clipboard watcher, then or before the plain writer of the "
                "same rows; reports copied at once in another program):\n");
    bool same = true;
    std::map<int, double> windowMedian;
    for (int count : kReportCounts) {
        auto found = pairs.find(count);
        if (found == pairs.end() || found->second.empty()) continue;
        std::vector<double> window, writer, windowCpu, writerCpu, ratio;
        for (const TPair& p : found->second) {
            window.push_back(p.window.wall);
            writer.push_back(p.writer.wall);
            windowCpu.push_back(p.window.cpu);
            writerCpu.push_back(p.writer.cpu);
            ratio.push_back(p.window.wall / p.writer.wall);
        }
        windowMedian[count] = Median(window);
        std::printf("%5d reports, %3zu pairs: ratio of a pair: median %5.2f, middle half %4.2f-%4.2f   (goal: median "
                    "at most 1.3)\n",
                    count, ratio.size(), Median(ratio), Quantile(ratio, 0.25), Quantile(ratio, 0.75));
        std::printf("               medians: window %.1f ms (processor %.1f), writer %.1f ms (processor %.1f)\n",
                    windowMedian[count] * 1e3, Median(windowCpu) * 1e3, Median(writer) * 1e3, Median(writerCpu) * 1e3);
        auto w = windowRuns.find(count), r = referenceRuns.find(count);
        if (w == windowRuns.end() || r == referenceRuns.end()) continue;
        const bool equal = w->second.fileHash == r->second.fileHash && !w->second.varied && !r->second.varied;
        std::printf("               files %s, fsyncs %ld (window) and %ld (writer)\n", equal ? "equal" : "DIFFER",
                    w->second.syncs, r->second.syncs);
        same = same && equal && w->second.syncs == r->second.syncs;
    }
    // Linear in the count: the time per report stays as it was from 100 on.
    for (int count : {1000, kMostReports})
        if (windowMedian.count(100) && windowMedian.count(count))
            std::printf("Time per report at %d / at 100 = %5.2f   (goal: flat, about 1)\n", count,
                        windowMedian[count] / count / (windowMedian[100] / 100));
    return same;
}

// ---------------------------------------------------------------- the progress window's first show
// A long paste copied in another program: timed from the copy until the
// window first answers (a timer's tick) with its progress window shown, and
// the longest the window goes without answering until then. The progress
// window is closed at once (as a user stops the paste), so the rest of the
// paste is not timed. Two shapes: 30,000 reports, and two reports around a
// line of 10 MB (a chat log copied with them, which names "Intel on" now and
// then); the reports also pasted into the box by hand and processed there.
std::map<std::string, std::vector<TCommandWatchResult>> firstShows;

std::string LongLinePaste() {
    std::string line;
    line.reserve(10 << 20);
    for (int i = 0; line.size() < (10u << 20); ++i)
        line += (i % 3000 == 0 ? "who has Intel on us " : "and then the fleet went home ") + std::to_string(i) + " ";
    return ReportText(0) + line + "\r\n" + ReportText(1);
}

// Copied: seen by the watcher; else in the box, processed by its command.
void BM_ProgressShown(benchmark::State& state, const std::string& Name, const std::string& Paste, bool Copied) {
    const std::string html = HtmlOf(Paste);
    TfrmMain* w = Window();
    TakeMessage();
    for (auto _ : state) {
        if (!ReadyForPaste(w, LargeTemplate())) {
            state.SkipWithError("the database did not open");
            break;
        }
        TCommandWatchResult result;
        {
            if (!Copied) {
                w->pcMain->SetActivePage(w->tsProcessSpyReports);
                w->memSpy->SetText(Paste);
                Application->ProcessMessages();
            }
            TCommandWatch watch(result, TStopAt::Show);
            watch.Start();
            if (Copied) {
                SetForeignClipboardText(Paste, html);
            } else {
                w->actProcessSpyReport->Execute();
            }
            Application->ProcessMessages();
            watch.End();
        }
        const AnsiString asked = TakeMessage();
        if (!asked.empty()) {
            state.SkipWithError(("the paste asked: " + asked).c_str());
            break;
        }
        firstShows[Name].push_back(result);
        state.SetIterationTime(result.shown >= 0 ? result.shown : result.ended);
    }
}

void RegisterProgressShown() {
    static const std::string reports = Paste(kLongPaste), line = LongLinePaste();
    struct Row {
        const char* name;
        const char* label;
        const std::string* paste;
        bool copied;
    };
    static const Row rows[] = {{"BM_ProgressShown/copied/reports:30000", "30,000 reports copied", &reports, true},
                               {"BM_ProgressShown/copied/line:10MB", "a 10 MB line copied", &line, true},
                               {"BM_ProgressShown/box/reports:30000", "30,000 reports in the box", &reports, false},
                               {"BM_ProgressShown/box/line:10MB", "a 10 MB line in the box", &line, false}};
    for (const Row& r : rows)
        benchmark::RegisterBenchmark(r.name,
                                     [&r](benchmark::State& s) { BM_ProgressShown(s, r.label, *r.paste, r.copied); })
            ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
}

void PrintProgressShown() {
    if (firstShows.empty()) return;
    std::printf("\nThe progress window of a long paste (from the copy or the command; goal: shown within 0.5 s, and no "
                "wait for an answer longer than that before it, or the paste ended by then):\n");
    for (const auto& [name, runs] : firstShows) {
        std::vector<double> shown, longest, ended;
        int never = 0;
        for (const TCommandWatchResult& r : runs) {
            if (r.shown >= 0)
                shown.push_back(r.shown);
            else
                ++never;
            longest.push_back(r.longestBare);
            ended.push_back(r.ended);
        }
        // A paste that ends before the goal needs no window.
        if (never == 0)
            std::printf("  %-26s shown after %6.0f ms (median of %zu), longest wait before %6.0f ms\n", name.c_str(),
                        Median(shown) * 1e3, runs.size(), Median(longest) * 1e3);
        else
            std::printf("  %-26s not shown in %d of %zu runs; the paste ended after %6.0f ms, longest wait %6.0f ms\n",
                        name.c_str(), never, runs.size(), Median(ended) * 1e3, Median(longest) * 1e3);
    }
}

// ---------------------------------------------------------------- a long paste stopped by the user
// A long paste in the box, processed by its command and stopped by closing
// its progress window once its first reports are stored, while another
// program writes to the same disk: from the stop until the box holds the
// rest (nearly all of the paste, the most there is to put back), and the
// longest the window goes without answering (a timer's tick) after the stop.
// Goal: never over 0.5 s. Each report is a transaction of its own, whose
// commits wait behind the other program's writes: a stop half-way would
// spend most of an hour storing reports before the part that is measured.

struct TStoppedPaste {
    TCommandWatchResult watch;
    int left = 0;  // reports left in the box
};
std::map<std::string, std::vector<TStoppedPaste>> stoppedPastes;

int CountReports(const AnsiString& Text) {
    int n = 0;
    for (size_t at = Text.find("Intel on "); at != AnsiString::npos; at = Text.find("Intel on ", at + 1)) ++n;
    return n;
}

void BM_StoppedPaste(benchmark::State& state, const std::string& Name, int Reports, const std::string& Paste,
                     const std::string& From) {
    TfrmMain* w = Window();
    TakeMessage();
    std::vector<TStoppedPaste>& done = stoppedPastes[Name];
    for (auto _ : state) {
        if (!ReadyForPaste(w, From)) {
            state.SkipWithError("the database did not open");
            break;
        }
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->memSpy->SetText(Paste);
        Application->ProcessMessages();
        TStoppedPaste run;
        {
            TDiskWriter other((Folder() / "other-program.dat").string());
            TCommandWatch watch(run.watch, TStopAt::Started);
            watch.Start();
            w->actProcessSpyReport->Execute();
            watch.End();
        }
        const AnsiString asked = TakeMessage();
        run.left = CountReports(w->memSpy->Text());
        if (!asked.empty() || !run.watch.stopped || run.left == 0 || run.left >= Reports) {
            state.SkipWithError(("the paste was not stopped with reports left: " + std::to_string(run.left) +
                                 " left; " + asked)
                                    .c_str());
            break;
        }
        done.push_back(run);
        state.SetIterationTime(run.watch.toEnd);
    }
    if (done.empty()) return;
    std::vector<double> toEnd, afterStop;
    for (const TStoppedPaste& r : done) {
        toEnd.push_back(r.watch.toEnd * 1e3);
        afterStop.push_back(r.watch.longestAfterStop * 1e3);
    }
    state.counters["stop_to_rest_ms"] = Median(toEnd);
    state.counters["stop_to_rest_worst_ms"] = *std::max_element(toEnd.begin(), toEnd.end());
    state.counters["wait_after_stop_ms"] = Median(afterStop);
    state.counters["wait_after_stop_worst_ms"] = *std::max_element(afterStop.begin(), afterStop.end());
    state.counters["left"] = done.back().left;
}

void RegisterStoppedPastes() {
    static const std::string long_ = Paste(kLongPaste), huge = Paste(kHugePaste);
    benchmark::RegisterBenchmark("BM_StoppedPaste/reports:30000", [](benchmark::State& s) {
        BM_StoppedPaste(s, "30,000 reports", kLongPaste, long_, LargeTemplate());
    })->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::RegisterBenchmark("BM_StoppedPaste/reports:100000", [](benchmark::State& s) {
        BM_StoppedPaste(s, "100,000 reports", kHugePaste, huge, HugeTemplate());
    })->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
}

void PrintStoppedPastes() {
    if (stoppedPastes.empty()) return;
    std::printf("\nA long paste stopped by the user while another program writes to the disk (from the stop until the "
                "box holds the rest; goal: no wait for an answer over 0.5 s after the stop):\n");
    for (const auto& [name, runs] : stoppedPastes) {
        if (runs.empty()) continue;
        std::vector<double> shown, stoppedAt, toEnd, afterStop;
        for (const TStoppedPaste& r : runs) {
            shown.push_back(r.watch.shown);
            stoppedAt.push_back(r.watch.ended - r.watch.toEnd);
            toEnd.push_back(r.watch.toEnd);
            afterStop.push_back(r.watch.longestAfterStop);
        }
        std::printf("  %-16s progress shown after %5.0f ms, stopped after %6.0f ms with %d reports left; from the stop: "
                    "rest in the box after %6.0f ms (worst %6.0f), longest wait %5.0f ms (worst %5.0f) "
                    "(medians of %zu)\n",
                    name.c_str(), Median(shown) * 1e3, Median(stoppedAt) * 1e3, runs.back().left,
                    Median(toEnd) * 1e3, *std::max_element(toEnd.begin(), toEnd.end()) * 1e3,
                    Median(afterStop) * 1e3, *std::max_element(afterStop.begin(), afterStop.end()) * 1e3,
                    runs.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartBench(argc, argv);
    MakeTemplates();
    RegisterPastes();
    RegisterProgressShown();
    RegisterStoppedPastes();
    benchmark::RunSpecifiedBenchmarks();
    const bool same = PrintPairs();
    PrintProgressShown();
    PrintStoppedPastes();
    benchmark::Shutdown();
    CloseMainWindow(Window());
    RemoveBenchFolder(Folder());
    if (!same) std::printf("The window's files or fsyncs differ from the reference's.\n");
    return same ? 0 : 1;
}
