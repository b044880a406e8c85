// Long commands of the main window as a user meets them, each watched from
// its start to its end through the window's answers (a timer's ticks): when
// the progress window first shows, the longest wait for an answer begun
// without it (goal: at most 0.5 s), and how the command ends. A 50 MB HTML
// copy of a solar-system view (its table followed by a long page), a 50 MB
// page of nested tables that holds no view, 1.2 million lines of alliance
// statistics (stopped where half is done), and the reports of 20,000 planets
// selected in the planet view copied plain and for a forum. The waits are
// printed at the end, medians of the runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/TeskStartUp.h"
#include "app/uMain.h"
#include "app/uProgram.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"
#include "bench/ProgressWatch.h"
#include "data/uDatamodule.h"
#include "editor/TeEdit.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Services.h"

namespace {

namespace fs = std::filesystem;
// The planets fill distinct coordinates: galaxy 1 + i % 9, system 1 + (i / 9) % 499, position 1 +
// (i / 4491) % 15, and 9 × 499 = 4491, so i = 9 lands at 1:2:1 and no two of the 20,000 share a
// place.
constexpr int kPlanets = 20000;
// 50 << 20 is 52,428,800 bytes; each generated page stops at the first row that reaches this size,
// so it ends a little over it.
constexpr size_t kLargePage = 50u << 20;
constexpr int kStatisticsLines = 1200000;

const fs::path& Folder() {
    static const fs::path dir = BenchFolder("long");
    return dir;
}
std::string Database() { return (Folder() / "Tesk.mdb").string(); }

// 20,000 planets with spy intel, of 1,000 players.
void MakeDatabase() {
    // MakeProgramFolder leaves a transaction open, so the players and planets below go in with the
    // alliances and are committed together by CommitAndClose.
    sqlite3* db = MakeProgramFolder(Folder().string());
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                 "INSERT INTO tblPlayer(ID, Name, AllianceID) SELECT i, 'Player ' || i, 1 + i % 100 FROM n;",
                 nullptr, nullptr, nullptr);
    // PlayerID 1 + i % 1000 points at the 1,000 players above; the scan dates spread over 40 days,
    // and the resources and ships vary with i.
    const std::string planets =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kPlanets) +
        ") INSERT INTO tblPlanet(GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, LastScanned, "
        "Metal, Crystal, Deuterium, Energy, SmallCargoShip, LightFighter, MissileLauncher, MetalMine) "
        "SELECT 1 + i % 9, 1 + (i / 9) % 499, 1 + (i / 4491) % 15, 0, 'Colony ' || i, 1 + i % 1000, "
        "datetime('2026-07-01', '+' || (i % 40) || ' days'), (i * 7919) % 500000, (i * 104729) % 300000, "
        "(i * 1299709) % 100000, i % 3000, i % 50, i % 400, i % 300, i % 30 FROM n;";
    sqlite3_exec(db, planets.c_str(), nullptr, nullptr, nullptr);
    CommitAndClose(db);
}

// The main window on that database, its log empty.
TfrmMain* Window() {
    // Made once and shared by every benchmark; the dialog service is set before the window exists,
    // and the static shared pointer keeps it alive for the whole process.
    static TfrmMain* window = [] {
        static auto dialogs = std::make_shared<TScriptedDialogService>();
        SetDialogService(dialogs);
        return OpenMainWindowOn(Folder(), {.Quiet = true, .WatchClipboard = false});
    }();
    return window;
}

// A galaxy view's table, then the rest of a long page (a board of messages)
// up to Size.
std::string LargeSolarSystemPage(size_t Size) {
    // Fifteen rows, one per position, each with a player and an alliance in title attributes, then
    // board rows that add size but no view.
    std::string page = "<html><body><table>\r\n<tr><td colspan=\"8\">Solar system 4:321</td></tr>\r\n"
                       "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td>"
                       "<td>Alliance</td><td>Action</td></tr>\r\n";
    for (int p = 1; p <= 15; ++p) {
        const std::string n = std::to_string(p);
        page += "<tr>\n<th><a href=\"#\">" + n + "</a></th>\n<th><img src=\"p.gif\"></th>\n<th>Outpost " + n +
                "</th>\n<th></th>\n<th></th>\n<th><a title=\"Player Walker" + n + " ranked " + n +
                ".\"><span class='status_inactive'>Walker" + n + "</span></a></th>\n<th><a title=\"Alliance Band" +
                n + " ranked " + n + " with 4 members\">Band" + n + "</a></th>\n<th>-</th>\n</tr>\r\n";
    }
    page += "</table>\r\n<table>\r\n";
    for (int i = 0; page.size() < Size; ++i)
        page += "<tr><td>Board</td><td>Message " + std::to_string(i) +
                ": the fleet of Walker went home after the raid, and so did the others</td></tr>\r\n";
    return page + "</table></body></html>";
}

// Tables inside tables inside tables, and no view.
std::string NestedTables(size_t Size) {
    // The first half of Size opens tables and cells, the second half closes them, so the page
    // nests deeply.
    std::string page = "<html><body>";
    for (int i = 0; page.size() < Size / 2; ++i) page += "<table><tr><td>cell " + std::to_string(i) + " ";
    while (page.size() < Size) page += "</td></tr></table>";
    return page + "</body></html>";
}

std::string StatisticsLines(int Lines) {
    std::string text;
    text.reserve(static_cast<size_t>(Lines) * 44);
    for (int i = 1; i <= Lines; ++i)
        text += std::to_string(i) + " + Alliance" + std::to_string(i) + " " + std::to_string(1 + i % 60) + " " +
                std::to_string(1000000 - i % 999999) + " " + std::to_string(1 + i % 9000) + "\r\n";
    return text;
}

// One iteration's timings and the text it ended with.
struct TRun {
    TCommandWatchResult watch;
    std::string end;  // the last log line, or what the clipboard holds
};
// Keyed by the printed name; every iteration appends, and Print takes medians over them.
std::map<std::string, std::vector<TRun>> runs;

// The last line of the log pane without its time stamp.
std::string LastLog(TfrmMain* W) {
    // The stamp is dropped up to the first " - "; lines over 120 characters are cut and marked
    // with "...".
    TStrings* lines = W->memLog->Lines();
    if (lines->Count() == 0) return "(no log line)";
    std::string line = lines->Strings(lines->Count() - 1);
    const size_t p = line.find(" - ");
    line = p == std::string::npos ? line : line.substr(p + 3);
    return line.size() > 120 ? line.substr(0, 120) + "..." : line;
}

// Each iteration clears the log, prepares, lets pending events run so that their work is not
// timed, and only then starts the watch around Command alone.
void Watched(benchmark::State& State, const std::string& Name, bool StopAtHalf, const std::function<void()>& Prepare,
             const std::function<void()>& Command, const std::function<std::string()>& End) {
    TfrmMain* w = Window();
    for (auto _ : State) {
        w->memLog->Lines()->Clear();
        Prepare();
        Application->ProcessMessages();
        TRun run;
        {
            // The watch lives in this block so that its timer is gone before End reads the log or
            // the clipboard.
            TCommandWatch watch(run.watch, StopAtHalf ? TStopAt::Half : TStopAt::Never);
            watch.Start();
            Command();
            watch.End();
        }
        run.end = End();
        runs[Name].push_back(run);
        // The benchmarks use manual time, so the reported time is the watch's seconds to the
        // command's end.
        State.SetIterationTime(run.watch.ended);
    }
}

// Closed first so that the file is not replaced while open; copying the template back gives every
// run the same 20,000 planets, whatever the last command stored.
void OpenDatabase() {
    dmMain->CloseDatabase();
    fs::copy_file(Folder() / "Tesk.mdb.template", Database(), fs::copy_options::overwrite_existing);
    dmMain->OpenDatabase(Database(), "Data Source=%s");
}

void SolarSystem(benchmark::State& State, const std::string& Name, const std::string* Page) {
    TfrmMain* w = Window();
    Watched(
        State, Name, false,
        [&] {
            OpenDatabase();
            // The tab's change handler is called directly after the page is set, as the command
            // expects its page prepared.
            w->pcMain->SetActivePage(w->tsSolarSystem);
            w->pcMainChange(nullptr);
            w->memSolarSystem->SetText(*Page);
        },
        [&] { w->actProcessSolarSystem->Execute(); }, [&] { return LastLog(w); });
}

void Alliances(benchmark::State& State, const std::string* Text) {
    TfrmMain* w = Window();
    Watched(
        State, "1.2 million statistics lines, stopped half-way", true,
        [&] {
            OpenDatabase();
            w->pcMain->SetActivePage(w->tsParseAlliances);
            w->pcMainChange(nullptr);
            w->memAlliance->SetText(*Text);
        },
        [&] { w->actProcessAlliances->Execute(); }, [&] { return LastLog(w); });
}

// A pointer to the TAction* member of the window, so one body serves both copy commands.
void CopyReports(benchmark::State& State, const std::string& Name, TAction* TfrmMain::*Command) {
    TfrmMain* w = Window();
    Watched(
        State, Name, false,
        [&] {
            w->pcMain->SetActivePage(w->tsViewSpyReports);
            w->pcMainChange(nullptr);
            // Every row, as Ctrl+A selects them.
            TDataSet* view = dmMain->viewPlanet;
            // No database copy here: the selection runs over the planets the view holds at that
            // moment.
            for (view->First(); !view->Eof(); view->Next()) w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
        },
        [&] { (w->*Command)->Execute(); },
        [&] {
            // The clipboard's size shows whether the copy finished or was cut short.
            const size_t size = Clipboard()->AsText().size();
            return std::to_string(w->grdPlanet->SelectedRows()->Count()) + " rows selected, " +
                   std::to_string(size) + " bytes on the clipboard; " + LastLog(w);
        });
}

void Register() {
    // Built once and kept for the process, since the registered lambdas capture nothing and reach
    // them by address.
    static const std::string page = LargeSolarSystemPage(kLargePage), nested = NestedTables(kLargePage),
                             statistics = StatisticsLines(kStatisticsLines);
    auto add = [](const char* Name, std::function<void(benchmark::State&)> F) {
        // Three iterations each, timed by the watch, not by the library's clock.
        benchmark::RegisterBenchmark(Name, F)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    };
    add("BM_SolarSystem/html:50MB", [](benchmark::State& s) { SolarSystem(s, "50 MB solar-system page", &page); });
    add("BM_SolarSystem/nested:50MB", [](benchmark::State& s) { SolarSystem(s, "50 MB of nested tables", &nested); });
    add("BM_Alliances/lines:1200000", [](benchmark::State& s) { Alliances(s, &statistics); });
    add("BM_CopyReports/plain:20000",
        [](benchmark::State& s) { CopyReports(s, "20,000 reports copied plain", &TfrmMain::actCopyReportPlainText); });
    add("BM_CopyReports/enhanced:20000", [](benchmark::State& s) {
        CopyReports(s, "20,000 reports copied enhanced", &TfrmMain::actCopyReportEnhanced);
    });
}

// Medians of each run's numbers; a command whose progress window never showed gives -1 s, printed
// as -1000 ms.
void Print() {
    std::printf("\nLong commands (goal: the progress window within 0.5 s, no wait for an answer over 0.5 s without "
                "it; medians of the runs):\n");
    for (const auto& [name, list] : runs) {
        std::vector<double> shown, bare, longest, ended;
        for (const TRun& r : list) {
            shown.push_back(r.watch.shown);
            bare.push_back(r.watch.longestBare);
            longest.push_back(r.watch.longest);
            ended.push_back(r.watch.ended);
        }
        // The worst bare wait is the maximum over the runs, and the ending text is the last run's.
        std::printf("  %-46s shown after %5.0f ms, longest wait without it %5.0f ms (worst %5.0f), longest wait "
                    "%5.0f ms, ended after %6.0f ms: %s\n",
                    name.c_str(), Median(shown) * 1e3, Median(bare) * 1e3,
                    *std::max_element(bare.begin(), bare.end()) * 1e3, Median(longest) * 1e3, Median(ended) * 1e3,
                    list.back().end.c_str());
    }
}

}  // namespace

// The order matters: the database is made and copied to the template before the window opens
// anything, the window creates dmMain, which OpenDatabase needs, and after the runs the window is
// freed unsaved before the folder is removed.
int main(int argc, char** argv) {
    StartBench(argc, argv);
    MakeDatabase();
    fs::copy_file(Database(), Folder() / "Tesk.mdb.template", fs::copy_options::overwrite_existing);
    Window();
    OpenDatabase();
    Register();
    benchmark::RunSpecifiedBenchmarks();
    Print();
    benchmark::Shutdown();
    CloseMainWindow(Window());
    RemoveBenchFolder(Folder());
    return 0;
}
