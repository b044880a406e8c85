// Files the program meets in a state it did not leave them in: the database
// in the hands of another program or gone while the window runs (each command
// waits a short while in all, tells the user once and stores nothing; the
// close says what became of the file), the leftovers of a killed write, and a
// language file that is no text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/uLanguage.h"
#include "app/uProgress.h"
#include "editor/TeEdit.h"
#include "platform/classes/FileUseMark.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/db/SqliteConnection.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/InputSimulation.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

const char* const kRows =
    "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
    "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Alpha', 1), (2, 'Beta', 1);"
    "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
    "(1, 234, 1, 0, 'Homeworld', 1), (1, 234, 4, 0, 'Colony', 2);";

std::string SpyOn(int Position) {
    return std::string("Intel on Homeworld [1:234:") + std::to_string(Position) +
           "] time 07-23 14:05:09\r\nMetal: 12000\tCrystal: 8000\r\nDeuterium: 3000\tEnergy: 150\r\n"
           "Fleet\r\nLight Fighter 50\r\nBuildings\r\nMetal Mine 3\r\nResearch\r\nWeapon Technology 7\r\n"
           "Counter-espionage chance: 12%\r\n";
}

// Another program's hold on the file: a write transaction that keeps every
// other connection out until it ends (BEGIN EXCLUSIVE), or every other
// writer (BEGIN IMMEDIATE, a write under way).
class HeldFile {
public:
    explicit HeldFile(const std::string& Path, const char* Begin = "BEGIN EXCLUSIVE") {
        EXPECT_EQ(sqlite3_open(Path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, Begin, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    void Release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

size_t Mentions(const std::vector<std::string>& Texts, const std::string& Part) {
    size_t n = 0;
    for (const std::string& t : Texts) n += t.find(Part) != std::string::npos;
    return n;
}

std::vector<std::string> LogLinesFrom(TfrmMain* w, int First) {
    std::vector<std::string> lines;
    for (int i = First; i < w->memLog->Lines()->Count(); ++i) lines.push_back(w->memLog->Lines()->Strings(i));
    return lines;
}

std::vector<std::string> DialogTexts(const MainWindowFixture& f) {
    std::vector<std::string> texts;
    for (const auto& m : f.dialogs->Messages) texts.push_back(m.Text);
    return texts;
}

const char* const kHeld = "is in use by another program";

// A click where the screen shows the page's tab.
void ClickTab(TPageControl* Tabs, TTabSheet* Page) {
    const TRect r = Tabs->TabRect(Page->TabIndex());
    const TPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    SimulateMouseMove(Tabs->Handle(), at.X, at.Y);
    SimulateClick(Tabs->Handle(), at.X, at.Y);
    Application->ProcessMessages();
}

// One pass of the message loop with nothing left to do, as between two
// commands of the user: its idle handlers run.
void LetTheLoopIdle() {
    struct TWake {
        bool Ran = false;
        // The loop waits for a message once idle: one wakes it.
        void Idle() {
            Ran = true;
            PostMessage(Application->Handle(), WM_NULL, 0, 0);
        }
    } wake;
    const Delegate<void()> idle(&wake, &TWake::Idle);
    Application->IdleHandlers.push_back(idle);
    TScopeGuard unhook([&] { std::erase(Application->IdleHandlers, idle); });
    for (int i = 0; i < 1000 && !wake.Ran; ++i) Application->HandleMessage();
    EXPECT_TRUE(wake.Ran) << "the loop never went idle";
    Application->ProcessMessages();
}

// The main window shown on kRows, made the main form unless the test says
// not; where the test holds the file, a command's wait for it is cut to
// 150 ms until the window goes.
class RowsWindow : public MainWindowFixture {
public:
    struct Options {
        bool MainForm = true;
        bool ShortWait = false;
    };
    explicit RowsWindow(Options With) : w(ShowOn(kRows)), db(folder.File("Tesk.mdb")) {
        if (With.MainForm) Application->SetMainForm(w);
        if (With.ShortWait) SetBusyBudget(150);
    }
    ~RowsWindow() { SetBusyBudget(budget_); }

    TfrmMain* const w;
    const std::string db;

private:
    const int budget_ = BusyBudget();
};

}  // namespace

// Every command that meets the held file: the planet, player and combat
// views, a paste of three reports, and Exit. Each waits for the file at most
// once (a statement after the first gives up at once), says once that
// another program holds it, and stores nothing; Exit still saves the
// settings and says the database was left as it was, not that a compaction
// failed.
TEST(HeldDatabaseTest, EachCommandWaitsOnceTellsOnceAndStoresNothing) {
    RowsWindow f({.ShortWait = true});
    const std::string& db = f.db;
    TfrmMain* w = f.w;
    ASSERT_TRUE(w->Shown);
    const std::string stored = QuerySql(db, "SELECT group_concat(ID || '/' || IFNULL(Metal, '-')) FROM tblPlanet");

    HeldFile held(db);
    struct Command {
        const char* Name;
        std::function<void()> Run;
        size_t Boxes;  // the message is a box, else a log line
    };
    const Command commands[] = {
        {"planet view", [&] { ClickTab(w->pcMain, w->tsViewSpyReports); }, 1},
        {"player view", [&] { ClickTab(w->pcMain, w->tsViewPlayer); }, 1},
        {"combat view", [&] { ClickTab(w->pcMain, w->tsViewCombatReports); }, 1},
        {"paste of three reports",
         [&] {
             f.ShowPage(w->tsProcessSpyReports);
             w->memSpy->SetText(SpyOn(1) + SpyOn(4) + SpyOn(1));
             w->actProcessSpyReport->Execute();
         },
         0},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.Name);
        f.ShowPage(w->tsCalculatePower);  // a page that reads nothing
        RefillBusyBudget();               // the loop went idle: a new command
        f.dialogs->Messages.clear();
        const int lines = w->memLog->Lines()->Count();
        const int waits = BusyWaitCount();
        c.Run();
        EXPECT_LE(BusyWaitCount() - waits, 1) << "waits";
        const std::vector<std::string> boxes = DialogTexts(f);
        EXPECT_EQ(boxes.size(), c.Boxes) << (boxes.empty() ? "" : boxes.front());
        EXPECT_EQ(Mentions(boxes, kHeld), c.Boxes);
        const std::vector<std::string> log = LogLinesFrom(w, lines);
        EXPECT_EQ(Mentions(log, kHeld), 1u) << w->memLog->Lines()->Text();
    }

    // Exit: the settings are saved, one box says the file was left as it
    // was, and no compaction is said to have failed.
    w->edtMetal->SetText("777");
    RefillBusyBudget();
    f.dialogs->Messages.clear();
    const int waits = BusyWaitCount();
    w->actExit->Execute();
    EXPECT_TRUE(TakeTermination());
    EXPECT_LE(BusyWaitCount() - waits, 1) << "waits";
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string text = f.dialogs->Messages[0].Text;
    EXPECT_NE(text.find(kHeld), std::string::npos) << text;
    EXPECT_NE(text.find("left it as it was"), std::string::npos) << text;
    EXPECT_EQ(text.find("compact the database"), std::string::npos) << text;
    EXPECT_EQ(text.find("could not save"), std::string::npos) << text;
    EXPECT_NE(ReadFile(f.folder.File("Tesk.ini")).find("777"), std::string::npos);
    f.Free();
    EXPECT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string log = ReadFile(f.folder.File("Tesk.log"));
    EXPECT_EQ(Mentions({log}, "left it as it was"), 1u) << log;

    held.Release();
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(ID || '/' || IFNULL(Metal, '-')) FROM tblPlanet"), stored);
}

// Another program in the middle of its write (BEGIN IMMEDIATE), done a
// moment later: a paste of two reports waits for it, as for any other hold,
// and stores both without a word about the file.
TEST(HeldDatabaseTest, APasteWaitsForAnotherProgramsOpenWrite) {
    RowsWindow f({});
    const std::string& db = f.db;
    TfrmMain* w = f.w;
    ASSERT_TRUE(w->Shown);
    f.ShowPage(w->tsProcessSpyReports);
    w->memSpy->SetText(SpyOn(1) + SpyOn(4));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    TScopeGuard close([other] { sqlite3_close(other); });
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE tblPlayer SET Name='Gamma' WHERE ID=2", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    std::thread done([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    TScopeGuard join([&done] { done.join(); });
    RefillBusyBudget();
    const int lines = w->memLog->Lines()->Count();
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(Mentions(LogLinesFrom(w, lines), kHeld), 0u) << w->memLog->Lines()->Text();
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(PlanetID || '/' || Metal) FROM tblPlanet WHERE Metal IS NOT NULL"),
              "1/12000,4/12000");
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblPlayer WHERE ID=2"), "Gamma");
}

// A solar-system view of fifteen planets against a file another program
// holds, with either lock a write of another program takes: nothing of the
// view is stored, the log says once who holds the file, the box keeps the
// view, and the retry once the file is free stores every position.
TEST(HeldDatabaseTest, ASolarSystemViewIsStoredWholeOrNotAtAll) {
    AnsiString view = "Solar system 1:234\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction";
    for (int p = 1; p <= 15; ++p)
        view += "\r\n" + std::to_string(p) + " \t \tWorld " + std::to_string(p) + "\t\t\t" +
                (p % 2 ? "Alpha" : "Beta") + "\t\t \t";
    const char* const planets = "SELECT group_concat(PlanetName, ',') FROM "
                                "(SELECT PlanetName FROM tblPlanet WHERE SolarsystemID=234 ORDER BY PlanetID)";
    for (const char* lock : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(lock);
        RowsWindow f({.ShortWait = true});
        const std::string& db = f.db;
        TfrmMain* w = f.w;
        ASSERT_TRUE(w->Shown);
        f.ShowPage(w->tsSolarSystem);
        w->memSolarSystem->SetText(view);

        HeldFile held(db, lock);
        RefillBusyBudget();
        f.dialogs->Messages.clear();
        const int lines = w->memLog->Lines()->Count();
        const int waits = BusyWaitCount();
        w->actProcessSolarSystem->Execute();
        EXPECT_EQ(BusyWaitCount() - waits, 1);
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        const std::vector<std::string> log = LogLinesFrom(w, lines);
        EXPECT_EQ(log.size(), 1u) << w->memLog->Lines()->Text();
        EXPECT_EQ(Mentions(log, kHeld), 1u) << w->memLog->Lines()->Text();
        EXPECT_EQ(w->memSolarSystem->GetText(), view);
        held.Release();
        EXPECT_EQ(QuerySql(db, planets), "Homeworld,Colony");

        RefillBusyBudget();
        w->actProcessSolarSystem->Execute();
        EXPECT_NE(LastLog(w).find("Solar system 1:234 processed successfully"), std::string::npos) << LastLog(w);
        EXPECT_EQ(w->memSolarSystem->GetText(), "");
        std::string all;
        for (int p = 1; p <= 15; ++p) all += (p > 1 ? ",World " : "World ") + std::to_string(p);
        EXPECT_EQ(QuerySql(db, planets), all);
    }
}

// The file deleted while the window runs: the paste says it is gone, and so
// does Exit, once, in its box and in the log; no compaction is said to have
// failed.
TEST(HeldDatabaseTest, AFileGoneIsNamedAsGoneAtExit) {
    RowsWindow f({});
    const std::string& db = f.db;
    TfrmMain* w = f.w;
    ASSERT_TRUE(w->Shown);
    ASSERT_EQ(std::remove(db.c_str()), 0);
    f.ShowPage(w->tsProcessSpyReports);
    w->memSpy->SetText(SpyOn(1));
    w->actProcessSpyReport->Execute();
    EXPECT_NE(LastLog(w).find("\" is gone"), std::string::npos) << LastLog(w);

    f.dialogs->Messages.clear();
    w->actExit->Execute();
    EXPECT_TRUE(TakeTermination());
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string text = f.dialogs->Messages[0].Text;
    const std::string gone = "The database \"" + db + "\" is gone: it was deleted or moved while Tesk had it open";
    EXPECT_EQ(Mentions({text}, gone), 1u) << text;
    EXPECT_EQ(text.find("compact"), std::string::npos) << text;
    EXPECT_EQ(text.find("unable to open"), std::string::npos) << text;
    f.Free();
    EXPECT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string log = ReadFile(f.folder.File("Tesk.log"));
    const size_t at = log.find(" - Error: " + gone);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(" - Error: " + gone, at + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("compact"), std::string::npos) << log;
}

// Two programs on one folder: the second start says in one box, naming the
// file, that another program holds the database, and goes on; its own hold
// is seen by a program that starts after it, and a start once the other has
// gone says nothing.
TEST(SharedFolderTest, TheSecondStartIsToldThatAnotherProgramHoldsTheDatabase) {
    MainWindowFixture f;
    const std::string db = f.folder.File("Tesk.mdb");
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TFileUseMark first;  // the program started before
    EXPECT_FALSE(first.Take(db));
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtWarning);
    const std::string told = "Another program holds the database \"" + db + "\"";
    EXPECT_EQ(f.dialogs->Messages[0].Text.rfind(told, 0), 0u) << f.dialogs->Messages[0].Text;

    first.Release();
    TFileUseMark third;
    EXPECT_TRUE(third.Take(db));
    third.Release();
    f.dialogs->Messages.clear();
    w = f.Start();
    ASSERT_TRUE(w->Shown);
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
}

// The wait of about a second is the command's: a command that follows
// another without the loop going idle between them finds it spent and fails
// at once, and the idle moment before the next gives that one its wait again.
TEST(HeldDatabaseTest, TheLoopsIdleMomentGivesTheNextCommandItsWait) {
    RowsWindow f({.MainForm = false, .ShortWait = true});
    TfrmMain* w = f.w;
    HeldFile held(f.db);
    f.ShowPage(w->tsCalculatePower);  // a page that reads nothing
    LetTheLoopIdle();
    const int waits = BusyWaitCount();
    ClickTab(w->pcMain, w->tsViewSpyReports);
    EXPECT_EQ(BusyWaitCount() - waits, 1);
    f.ShowPage(w->tsCalculatePower);
    ClickTab(w->pcMain, w->tsViewPlayer);
    EXPECT_EQ(BusyWaitCount() - waits, 1) << "waited again within one command's allowance";
    f.ShowPage(w->tsCalculatePower);
    LetTheLoopIdle();
    ClickTab(w->pcMain, w->tsViewCombatReports);
    EXPECT_EQ(BusyWaitCount() - waits, 2) << "the idle loop gave the next command no wait";
}

// A kill between a whole-file write and its rename leaves the temporary file
// beside the one it was to replace. The next start removes such leftovers of
// its own (not a file of another name, nor one a running write still
// holds) and reads the settings whole, as they were before the write.
TEST(LeftoverWritesTest, TheNextStartRemovesThemAndReadsTheSettingsWhole) {
    MainWindowFixture f;
    const std::string ini = "[General]\r\nActiveLanguage=English\r\n[ViewPlanets]\r\nMetal=555\r\n";
    WriteFile(f.folder.File("Tesk.ini"), ini);
    WriteFile(f.folder.File(".Tesk.ini.3fa9c21b.tmp"), "[General]\r\nActiveLanguage=English\r\n[ViewPla");
    WriteFile(f.folder.File(".Tesk.log.0badf00d.tmp"), "12-07-2026 10:00:00 - Message: half a li");
    const std::vector<std::string> others = {".Tesk.ini.tmp", "Tesk.ini.3fa9c21b.tmp", ".Tesk.ini.3FA9C21B.tmp",
                                             ".Tesk.ini.3fa9c21.tmp", "notes.tmp"};
    for (const std::string& name : others) WriteFile(f.folder.File(name), "kept");
    // A write of another copy of the program, still running.
    const std::string running = f.folder.File(".TeskSettings.xml.12345678.tmp");
    WriteFile(running, "<?xml");
    const int lock = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    EXPECT_FALSE(std::filesystem::exists(f.folder.File(".Tesk.ini.3fa9c21b.tmp")));
    EXPECT_FALSE(std::filesystem::exists(f.folder.File(".Tesk.log.0badf00d.tmp")));
    for (const std::string& name : others) EXPECT_EQ(ReadFile(f.folder.File(name)), "kept") << name;
    EXPECT_TRUE(std::filesystem::exists(running));
    ::close(lock);
    EXPECT_EQ(w->edtMetal->Text(), "555");
    EXPECT_NE(ReadFile(f.folder.File("Tesk.ini")).find("\r\nMetal=555\r\n"), std::string::npos);
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
}

namespace {

// Counts the whole-file writes of one file while it lives.
class WriteCounter {
public:
    explicit WriteCounter(std::string Name) : name_(std::move(Name)) {
        SetWriteFaultForTests([this](const AnsiString& FileName) {
            if (FileName.size() >= name_.size() && FileName.compare(FileName.size() - name_.size(), name_.size(), name_) == 0)
                ++writes_;
            return 0;
        });
    }
    ~WriteCounter() { SetWriteFaultForTests(nullptr); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;
    int Writes() const { return writes_; }

private:
    std::string name_;
    int writes_ = 0;
};

}  // namespace

// A language file that is no language file: bytes that are text in neither
// encoding. The start tells it once, in the box of a language file without
// its words, writes nothing into it and ends; a text file that lacks keys
// gets them all back in one write.
TEST(LanguageFileTest, ABinaryFileIsToldOnceAndNothingIsWrittenIntoIt) {
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random bytes", [] {
             std::string bytes(1 << 20, '\0');
             unsigned state = 12345;
             for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
             return bytes;
         }()},
        {"a page of text behind a NUL", std::string("[EspionageIdentifiers]\r\n\0\r\nESMetal=Metal:\r\n", 43)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowFixture f;
        WriteFile(f.folder.File("English.lng"), c.bytes);
        WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
        WriteCounter counter("English.lng");
        f.Start();
        EXPECT_EQ(counter.Writes(), 0);
        ASSERT_EQ(f.dialogs->Messages.size(), 1u);
        const std::string text = f.dialogs->Messages[0].Text;
        EXPECT_EQ(f.dialogs->Messages[0].Type, mtError);
        EXPECT_EQ(text.rfind("English.lng holds no words: it is not text", 0), 0u) << text;
        EXPECT_NE(text.find("Tesk will now be terminated"), std::string::npos) << text;
        EXPECT_TRUE(TakeTermination());
        EXPECT_TRUE(ReadFile(f.folder.File("English.lng")) == c.bytes);
    }
}

TEST(LanguageFileTest, TheKeysATextFileLacksAreWrittenBackInOneWrite) {
    MainWindowFixture f;
    WriteFile(f.folder.File("English.lng"), "[EspionageIdentifiers]\r\nESMetal=Ore:\r\n");
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    WriteCounter counter("English.lng");
    f.Start();
    EXPECT_EQ(counter.Writes(), 1);
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_NE(f.dialogs->Messages[0].Text.find("[EspionageIdentifiers] ESCrystal"), std::string::npos);
    EXPECT_TRUE(TakeTermination());
    const std::string written = ReadFile(f.folder.File("English.lng"));
    EXPECT_EQ(written.rfind("[EspionageIdentifiers]\r\nESMetal=Ore:\r\n", 0), 0u);
    EXPECT_NE(written.find("\r\nESCrystal="), std::string::npos);
}

// The language dialog too puts the keys its file lacks back in one write.
TEST(LanguageFileTest, TheLanguageDialogWritesTheKeysItsFileLacksInOneWrite) {
    MainWindowFixture f;
    WriteFile(f.folder.File("English.lng"), "[Interfase]\r\niLangOk=Ok\r\n");
    WriteCounter counter("English.lng");
    auto* dialog = CreateForm<TfrmLanguage>(nullptr);
    ApplyLanguageToLanguageForm(dialog, "English");
    FreeObject(dialog);
    EXPECT_EQ(counter.Writes(), 1);
    const std::string written = ReadFile(f.folder.File("English.lng"));
    EXPECT_EQ(written.rfind("[Interfase]\r\niLangOk=Ok\r\n", 0), 0u) << written;
    for (const char* key : {"ifrmLangName=", "ihfrmLangName=", "iLangCancel=", "ihLangCancel=", "ihLangOk="})
        EXPECT_NE(written.find(std::string("\r\n") + key), std::string::npos) << key << " in " << written;
}
