// What the main window saves when it closes, and what the user hears when a
// settings file cannot be written: a full disk at exit, a close while a long
// command runs, keys that cannot be written back at start, stored values the
// views cannot take.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/uCommandGuard.h"
#include "app/uFilterEditor.h"
#include "app/uProgress.h"
#include "platform/classes/ProgramFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/data/DataTestSupport.h"
#include "tests/platform/classes/SmallDisk.h"

using namespace apptest;

namespace {

const char* const kSavedFiles[] = {"Tesk.ini", "Planet.grd", "Tesk.log", "TeskSettings.xml"};

// The program folder on a disk that can be made full: a small tmpfs where the
// tests may mount one, else the fixture's folder under a file-size limit of
// zero, which fails every write as a full disk does.
class FillableFolder {
public:
    explicit FillableFolder(MainWindowFixture& f) : f_(f), disk_(4 << 20) {
        if (!disk_.Available()) return;
        for (const char* name : {"English.lng", "Tesk.mdb"})
            std::filesystem::copy_file(f.folder.File(name), disk_.File(name));
        SetProgramFolderForTests(disk_.File(""));
    }
    ~FillableFolder() {
        limit_.reset();
        f_.Free();
    }
    std::string File(const std::string& name) const {
        return disk_.Available() ? disk_.File(name) : f_.folder.File(name);
    }
    void Fill() {
        if (disk_.Available())
            disk_.Fill();
        else
            limit_ = std::make_unique<FileSizeLimit>(0);
    }
    void Empty() {
        limit_.reset();
        std::filesystem::remove(File("filler"));
    }
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const char* name : kSavedFiles) files[name] = ReadFile(File(name));
        return files;
    }

private:
    MainWindowFixture& f_;
    SmallDisk disk_;
    std::unique_ptr<FileSizeLimit> limit_;
};

std::string IniValue(const std::string& ini, const std::string& key) {
    size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return "<missing>";
    at += key.size() + 2;
    return ini.substr(at, ini.find_first_of("\r\n", at) - at);
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n"); }
    MainWindowFixture f;
};

}  // namespace

// Exit on a full disk: the user is told which files could not be written, the
// program ends, and every file keeps the bytes it had.
TEST_F(SavingTest, ExitOnAFullDiskNamesWhatWasNotSavedEndsAndKeepsTheOldFiles) {
    FillableFolder folder(f);
    WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    Application->SetMainForm(w);  // closing it ends the program
    ASSERT_TRUE(w->Shown);
    w->AddToLog("first run");
    w->Close();
    ASSERT_TRUE(TakeTermination());
    const std::map<std::string, std::string> before = folder.Files();
    for (const auto& [name, bytes] : before) ASSERT_FALSE(bytes.empty()) << name;

    w = f.Start();
    Application->SetMainForm(w);
    ASSERT_TRUE(w->Shown);
    w->edtMetal->SetText("777");
    w->AddToLog("second run");
    folder.Fill();
    f.dialogs->Messages.clear();
    w->actExit->Execute();
    EXPECT_TRUE(TakeTermination()) << "the window stayed open";
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtError);
    const std::string& text = f.dialogs->Messages[0].Text;
    // The planet layout is unchanged: a file that needs no write is no failure.
    for (const char* name : kSavedFiles)
        EXPECT_EQ(text.find(name) != std::string::npos, name != std::string("Planet.grd")) << name << " in " << text;
    EXPECT_EQ(folder.Files(), before);

    // Freeing the window tries nothing the user has not been told of.
    f.Free();
    EXPECT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(folder.Files(), before);
    folder.Empty();
}

// Closing the window while an import runs: the pass goes on to its end (or
// until its progress window is closed), and then the settings, the layouts
// and the log are saved with what the import added.
TEST_F(SavingTest, ClosingDuringAnImportSavesWhenTheImportEnds) {
    const std::string source = f.folder.File("Other.mdb");
    datatest::MakeGameDatabase(source);
    TfrmMain* w = f.Start();
    Application->SetMainForm(w);
    ASSERT_TRUE(w->Shown);
    w->edtMetal->SetText("777");
    int rows = 0;
    bool savedTooEarly = false;
    struct Watch {
        std::function<void()> Run;
        void AfterPost(TDataSet*) { Run(); }
    } watch{[&] {
        if (++rows != 1) return;
        w->Close();
        savedTooEarly = IniValue(ReadFile(f.folder.File("Tesk.ini")), "Metal") == "777";
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i))) p->Close();
    }};
    dmMain->qryPlanet->AfterPost = MakeEvent(&watch, &Watch::AfterPost);
    f.dialogs->QueueFile(source);
    w->actImportData->Execute();
    dmMain->qryPlanet->AfterPost = nullptr;
    EXPECT_EQ(rows, 1);  // the closed progress window stopped the pass
    EXPECT_FALSE(savedTooEarly);
    EXPECT_TRUE(TakeTermination());
    const std::string ini = ReadFile(f.folder.File("Tesk.ini"));
    EXPECT_EQ(IniValue(ini, "Metal"), "777") << ini;
    EXPECT_TRUE(std::filesystem::exists(f.folder.File("Planet.grd")));
    EXPECT_TRUE(std::filesystem::exists(f.folder.File("Tesk.log")));
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
}

// A stored order a view cannot take is logged once with its value, the view
// takes its default order, and the close saves as always.
TEST_F(SavingTest, AStoredOrderTheViewCannotTakeFallsBackToItsDefault) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        int page;  // the page whose view takes it
        const char* fallback;
    } const cases[] = {
        {"ViewPlanets", "Sort", "Bogus ASC", 0, "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC"},
        {"ViewPlanets", "Sort", "GalaxyID ASC,,", 0, "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC"},
        {"ViewCombats", "CombatSort", "Nothing DESC", 3, "DateTime DESC"},
        {"ViewAlliances", "AllianceSort", "Missing", 5, "AverageScore DESC"},
        {"ViewPlayers", "PlayerSort", "Nobody ASC", 7, "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        WriteFile(f.folder.File("Tesk.ini"), std::string("[General]\r\nActiveLanguage=English\r\nActivePageIndex=") +
                                                 std::to_string(c.page) + "\r\n[" + c.section + "]\r\n" + c.key +
                                                 "=" + c.value + "\r\n");
        std::filesystem::remove(f.folder.File("Tesk.log"));
        f.dialogs->Messages.clear();
        TfrmMain* w = f.Start();
        EXPECT_TRUE(w->Shown);
        EXPECT_FALSE(w->ErrorRecorded);
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        const AnsiString log = w->memLog->Lines()->Text();
        EXPECT_NE(log.find(std::string("[") + c.section + "] " + c.key + "=" + c.value), std::string::npos) << log;
        EXPECT_EQ(w->memLog->Lines()->Count(), 1) << log;
        TDataSet* views[] = {dmMain->viewPlanet, dmMain->viewCombat, dmMain->tblAlliance, dmMain->tblPlayer};
        TDataSet* shown = views[c.page == 0 ? 0 : c.page == 3 ? 1 : c.page == 5 ? 2 : 3];
        EXPECT_TRUE(shown->Active());
        EXPECT_EQ(shown->Sort(), c.fallback);
        w->Close();
        EXPECT_EQ(IniValue(ReadFile(f.folder.File("Tesk.ini")), c.key), c.fallback);
        EXPECT_EQ(IniValue(ReadFile(f.folder.File("Tesk.ini")), "Metal"), "100000");
    }
}

// Keys missing from "Tesk.ini" on a full disk: one message, the start goes on
// with the defaults and opens the database, and the file keeps its bytes.
TEST_F(SavingTest, AStartThatCannotWriteBackItsKeysSaysSoOnceAndOpensTheDatabase) {
    FillableFolder folder(f);
    WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();  // a first start marks the database as indexed
    ASSERT_TRUE(w->Shown);
    f.Free();
    const std::string ini = "[General]\r\nActiveLanguage=English\r\n[ViewPlanets]\r\nMetal=555\r\n";
    WriteFile(folder.File("Tesk.ini"), ini);
    folder.Fill();
    f.dialogs->Messages.clear();
    w = f.Start();
    EXPECT_TRUE(w->Shown);
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    const std::string text = f.dialogs->Messages[0].Text;
    EXPECT_EQ(text.rfind("Unable to write to " + folder.File("Tesk.ini") + ". ", 0), 0u) << text;
    EXPECT_NE(text.find("take their default values"), std::string::npos) << text;
    EXPECT_TRUE(dmMain->viewPlanet->Active());
    EXPECT_EQ(w->edtMetal->Text(), "555");
    EXPECT_EQ(w->edtCrystal->Text(), "60000");
    EXPECT_NE(w->memLog->Lines()->Text().find(" - Error: " + text), std::string::npos);
    EXPECT_EQ(ReadFile(folder.File("Tesk.ini")), ini);
    f.Free();
    folder.Empty();
}

// A start that finds every key only reads "Tesk.ini": a file that cannot be
// written (a full disk here, as for a read-only one) gives no message, and no
// start rewrites it, so its inode and times stay as they were.
TEST_F(SavingTest, AStartThatFindsEveryKeyWritesNothing) {
    const struct Case {
        const char* name;
        bool full;
    } cases[] = {{"writable", false}, {"full disk", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillableFolder folder(f);
        WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
        TfrmMain* w = f.Start();
        ASSERT_TRUE(w->Shown);
        w->Close();  // the close fills in every saved key
        f.Free();
        const std::string ini = ReadFile(folder.File("Tesk.ini"));
        struct stat before {};
        ASSERT_EQ(stat(folder.File("Tesk.ini").c_str(), &before), 0);
        if (c.full) folder.Fill();
        f.dialogs->Messages.clear();
        w = f.Start();
        EXPECT_TRUE(w->Shown);
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        EXPECT_EQ(w->memLog->Lines()->Text().find("Tesk.ini"), std::string::npos) << w->memLog->Lines()->Text();
        struct stat after {};
        ASSERT_EQ(stat(folder.File("Tesk.ini").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(ReadFile(folder.File("Tesk.ini")), ini);
        f.Free();
        folder.Empty();
    }
}

// A compaction that cannot run at Exit is no file lost. On a full disk the
// close's one box names only what was not saved (here the log, which had new
// lines), never the compaction; a file gone from under the program is named
// as gone, once, in the box and in the log file. Either way the database
// keeps the bytes it had.
TEST_F(SavingTest, ACompactionThatCannotRunIsToldForWhatItIsAndTheDatabaseKept) {
    const struct Case {
        const char* name;
        bool full;  // else the file goes away
    } cases[] = {{"full disk", true}, {"file gone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillableFolder folder(f);
        WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
        const std::string db = folder.File("Tesk.mdb");
        TfrmMain* w = f.Start();
        ASSERT_TRUE(w->Shown);
        ASSERT_EQ(dmMain->DatabasePath, db);
        w->AddToLog("before the close");
        const std::string bytes = ReadFile(db);
        if (c.full)
            folder.Fill();
        else
            std::filesystem::remove(db);
        f.dialogs->Messages.clear();
        w->Close();
        ASSERT_EQ(f.dialogs->Messages.size(), 1u);
        const std::string text = f.dialogs->Messages[0].Text;
        EXPECT_EQ(text.find("compact"), std::string::npos) << text;
        const std::string gone = "The database \"" + db + "\" is gone: it was deleted or moved while Tesk had it open";
        if (c.full) {
            EXPECT_NE(text.find("Tesk.log"), std::string::npos) << text;
        } else {
            const size_t at = text.find(gone);
            EXPECT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find(gone, at + 1), std::string::npos) << text;
        }
        f.Free();
        EXPECT_EQ(f.dialogs->Messages.size(), 1u);
        if (c.full) {
            folder.Empty();
            EXPECT_TRUE(ReadFile(db) == bytes);
        } else {
            EXPECT_FALSE(std::filesystem::exists(db));
            const std::string log = ReadFile(folder.File("Tesk.log"));
            const size_t line = log.find(" - Error: " + gone);
            EXPECT_NE(line, std::string::npos) << log;
            EXPECT_EQ(log.find(gone, line + 10 + gone.size()), std::string::npos) << log;
        }
    }
}

// Exit of a session that changed nothing, on a full disk: there is nothing
// to save, and the compaction that finds no room loses nothing, so no box
// comes up and every file keeps its bytes. Once there is room again, the
// log tells why the file was not compacted.
TEST_F(SavingTest, ExitOfAnUnchangedSessionOnAFullDiskShowsNoBox) {
    FillableFolder folder(f);
    WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    Application->SetMainForm(w);
    ASSERT_TRUE(w->Shown);
    w->Close();  // the first close writes every file
    ASSERT_TRUE(TakeTermination());
    f.Free();
    // A second start and close that change nothing write nothing.
    w = f.Start();
    Application->SetMainForm(w);
    ASSERT_TRUE(w->Shown);
    w->Close();
    ASSERT_TRUE(TakeTermination());
    f.Free();
    const std::map<std::string, std::string> before = folder.Files();
    const std::string bytes = ReadFile(folder.File("Tesk.mdb"));

    w = f.Start();
    Application->SetMainForm(w);
    ASSERT_TRUE(w->Shown);
    folder.Fill();
    f.dialogs->Messages.clear();
    w->actExit->Execute();
    EXPECT_TRUE(TakeTermination()) << "the window stayed open";
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
    f.Free();
    EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
    EXPECT_EQ(folder.Files(), before);
    folder.Empty();
    EXPECT_TRUE(ReadFile(folder.File("Tesk.mdb")) == bytes);
}

// The group switch writes the log pane first; when it cannot, the user is
// told, the open database stays and the pane keeps its lines.
TEST_F(SavingTest, AGroupSwitchThatCannotWriteTheLogKeepsTheOpenDatabase) {
    FillableFolder folder(f);
    MakeEmptyDatabase(folder.File("side.mdb"));
    WriteFile(folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n[DBGroup]\r\nGroupName1=Side\r\n"
                                       "Side_User=Bob\r\nSide_Path=" + folder.File("side.mdb") + "\r\n");
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    w->AddToLog("main line");
    const AnsiString path = dmMain->DatabasePath;
    dmMain->LoadGroups("DBGroup");
    ASSERT_TRUE(dmMain->viewGroup->Locate("GroupName", AnsiString("Side"), TLocateOptions()));
    folder.Fill();
    f.dialogs->Messages.clear();
    w->SwitchToSelectedGroup();
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_NE(f.dialogs->Messages[0].Text.find("Tesk.log"), std::string::npos) << f.dialogs->Messages[0].Text;
    EXPECT_EQ(dmMain->DatabasePath, path);
    EXPECT_EQ(ActiveGroup, "");
    EXPECT_NE(w->memLog->Lines()->Text().find("main line"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Tesk.log")));
    f.Free();
    folder.Empty();
}

// Other damaged values never stop the start either: the window is shown, the
// database is open and the close saves.
TEST_F(SavingTest, DamagedValuesNeverStopTheStart) {
    const char* const lines[] = {
        "[ViewPlanets]\r\nMetal=lots",          "[ViewPlanets]\r\nVeryOldReport=old",
        "[ViewPlanets]\r\nSelectedPlanetID=x",  "[ViewPlanets]\r\nPrimaryOrderBy=Nowhere",
        "[ViewPlanets]\r\nSecondaryOrderBy=,",  "[ViewPlanets]\r\nPrimarySortOrder=SIDEWAYS",
        "[General]\r\nActivePageIndex=99",      "[General]\r\nActivePageIndex=-5",
        "[General]\r\nAccessDateFormat=%s%d",   "[General]\r\nShowHints=maybe",
        "[Power]\r\nLightFighter=-",            "[Filter]\r\nBroken=Metal >>> (",
        "[CombatFilter]\r\n=no name",           "[DataBase]\r\nConnectionString=%s%s%n",
        "[DataBase]\r\nConnectionString=Provider=X;Data Source=;",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        WriteFile(f.folder.File("Tesk.ini"), std::string("[General]\r\nActiveLanguage=English\r\n") + line + "\r\n");
        f.dialogs->Messages.clear();
        TfrmMain* w = f.Start();
        EXPECT_TRUE(w->Shown);
        EXPECT_FALSE(w->ErrorRecorded);
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        EXPECT_TRUE(dmMain->viewPlanet->Active());
        w->edtCrystal->SetText("4321");
        w->Close();
        EXPECT_EQ(IniValue(ReadFile(f.folder.File("Tesk.ini")), "Crystal"), "4321");
    }
}

namespace {

const char kFilteredSettings[] =
    "[General]\r\nActiveLanguage=English\r\n"
    "[Filter]\r\nRich=Metal > 100000\r\nNear=GalaxyID = 1\r\nBig=TotalResources > 5\r\n"
    "[CombatFilter]\r\nWon=Result = 1\r\nLost=Result = 2\r\n"
    "[ViewPlayers]\r\nPlayerSort=Name\r\n";

// The saved filters a start shows in the two boxes.
std::string ShownFilters(TfrmMain* w) {
    return std::string(w->cmbPlanetFilter->Items()->CommaText()) + " / " + w->cmbCombatFilter->Items()->CommaText();
}

bool IsSettingsFile(const AnsiString& FileName) { return FileName.ends_with("/Tesk.ini"); }

struct WriteFaultScope {
    explicit WriteFaultScope(TWriteFault Fault) { SetWriteFaultForTests(std::move(Fault)); }
    ~WriteFaultScope() { SetWriteFaultForTests(nullptr); }
};

// The saved filters a start on this "Tesk.ini" shows.
std::string FiltersAtStart(MainWindowFixture& f, const std::string& Ini) {
    WriteFile(f.folder.File("Tesk.ini"), Ini);
    TfrmMain* again = f.Start();
    return again->Shown ? ShownFilters(again) : std::string("<no start>");
}

// Starts on Settled, makes Change and closes, once with each write of
// "Tesk.ini" failing in turn (a full disk, a refused rename, or the program
// killed there) until a close no longer reaches the failing write. Check
// sees the file as each write found it, the file the close left, and
// whether the failing write was reached.
void CloseFailingAtEachWrite(
    MainWindowFixture& f, const std::string& Settled, const std::function<void(TfrmMain*, int Failing)>& Change,
    const std::function<void(const std::vector<std::string>& States, const std::string& Last, bool Failed)>& Check) {
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " fails");
        WriteFile(f.folder.File("Tesk.ini"), Settled);
        TfrmMain* w = f.Start();
        ASSERT_TRUE(w->Shown);
        Change(w, failing);
        int writes = 0;
        std::vector<std::string> states;  // the file as each write finds it
        {
            WriteFaultScope fault([&](const AnsiString& name) {
                if (!IsSettingsFile(name)) return 0;
                states.push_back(ReadFile(name));
                return ++writes == failing ? EIO : 0;
            });
            f.dialogs->Messages.clear();
            w->Close();
        }
        Check(states, ReadFile(f.folder.File("Tesk.ini")), writes >= failing);
        if (writes < failing) break;
    }
}

}  // namespace

// A close that fails at any one write of "Tesk.ini" (a full disk, a refused
// rename, or the program killed there: the file is then as that write found
// it) loses no saved filter: the next start shows every one.
TEST_F(SavingTest, EverySavedFilterOutlivesAFailureAtAnyWriteOfTheClose) {
    WriteFile(f.folder.File("Tesk.ini"), kFilteredSettings);
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    const std::string filters = ShownFilters(w);
    ASSERT_EQ(filters, "Big,Near,Rich / Lost,Won");
    w->Close();  // fills in every other key
    const std::string settled = ReadFile(f.folder.File("Tesk.ini"));

    CloseFailingAtEachWrite(
        f, settled, [](TfrmMain* w, int failing) { w->edtMetal->SetText(std::to_string(1000 + failing)); },
        [&](std::vector<std::string> states, const std::string& last, bool failed) {
            if (failed) {
                ASSERT_EQ(f.dialogs->Messages.size(), 1u);
                EXPECT_NE(f.dialogs->Messages[0].Text.find("Tesk.ini"), std::string::npos)
                    << f.dialogs->Messages[0].Text;
            }
            states.push_back(last);
            for (size_t i = 0; i < states.size(); ++i)
                EXPECT_EQ(FiltersAtStart(f, states[i]), filters) << "killed before write " << i + 1 << ":\n" << states[i];
        });
}

// A close after the saved filters changed (one added, one deleted in the
// filter editor), failing at any one write of "Tesk.ini": each state the
// file passes through starts with the old filters or the new ones, never a
// mix and never fewer.
TEST_F(SavingTest, ChangedSavedFiltersOutliveAFailureAtAnyWriteOfTheClose) {
    WriteFile(f.folder.File("Tesk.ini"), kFilteredSettings);
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    const std::string before = ShownFilters(w);
    ASSERT_EQ(before, "Big,Near,Rich / Lost,Won");
    const std::string after = "Big,Far,Rich / Lost,Won";
    w->Close();  // fills in every other key
    const std::string settled = ReadFile(f.folder.File("Tesk.ini"));

    CloseFailingAtEachWrite(
        f, settled,
        [&](TfrmMain* w, int) {
            w->pcMain->SetActivePage(w->tsViewSpyReports);
            w->pcMainChange(nullptr);
            ModalDriver<TfrmFilterEditor> driver({
                [](TfrmFilterEditor* e) {
                    for (int row = 1; row <= e->FilterCount(); ++row)
                        if (e->FilterName(row) == "Near") e->lstFilters->SetRow(row);
                    e->actDeleteFilter->Execute();
                    e->actNewFilter->Execute();
                    e->edtName->SetText("Far");
                    e->memFilter->SetText("GalaxyID > 5");
                    e->actOK->Execute();
                },
            });
            w->actEditFilters->Execute();
            ASSERT_EQ(driver.StepsRun(), 1u);
            ASSERT_EQ(ShownFilters(w), after);
        },
        [&](const std::vector<std::string>& states, const std::string& last, bool failed) {
            for (size_t i = 0; i < states.size(); ++i) {
                const std::string shown = FiltersAtStart(f, states[i]);
                EXPECT_TRUE(shown == before || shown == after) << "killed before write " << i + 1 << ": " << shown;
            }
            EXPECT_EQ(FiltersAtStart(f, last), failed ? before : after);
        });
}

// A close that changes no setting leaves "Tesk.ini" as it was: same inode,
// size and times, wherever its filters stand in it, and a file that refuses
// every write (immutable, read-only) gives no message at Exit.
TEST_F(SavingTest, ACloseThatChangesNothingLeavesTheSettingsFileAlone) {
    WriteFile(f.folder.File("Tesk.ini"), kFilteredSettings);
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    w->Close();  // fills in every other key
    const std::string settled = ReadFile(f.folder.File("Tesk.ini"));
    // The same settings with the filter sections moved to the top of the file.
    std::string filtersFirst = settled, moved;
    for (const char* header : {"[Filter]\r\n", "[CombatFilter]\r\n"}) {
        const size_t from = filtersFirst.find(header);
        ASSERT_NE(from, std::string::npos) << settled;
        const size_t to = std::min(filtersFirst.find("\r\n[", from) + 2, filtersFirst.size());
        moved += filtersFirst.substr(from, to - from);
        filtersFirst.erase(from, to - from);
    }
    filtersFirst = moved + filtersFirst;
    const struct Case {
        const char* name;
        std::string ini;
        bool refused;
    } cases[] = {{"writable", settled, false},
                 {"refusing writes", settled, true},
                 {"filters at the top", filtersFirst, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(f.folder.File("Tesk.ini"), c.ini);
        struct stat before {};
        ASSERT_EQ(stat(f.folder.File("Tesk.ini").c_str(), &before), 0);
        w = f.Start();
        ASSERT_TRUE(w->Shown);
        EXPECT_EQ(ShownFilters(w), "Big,Near,Rich / Lost,Won");
        Application->SetMainForm(w);
        f.dialogs->Messages.clear();
        {
            WriteFaultScope fault([&](const AnsiString& name) { return c.refused && IsSettingsFile(name) ? EPERM : 0; });
            w->actExit->Execute();
        }
        EXPECT_TRUE(TakeTermination());
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        struct stat after {};
        ASSERT_EQ(stat(f.folder.File("Tesk.ini").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(ReadFile(f.folder.File("Tesk.ini")), c.ini);
    }
}

// A start and Exit that change nothing leave every file the close would
// write as it was (inode, bytes and times), and a file that refuses every
// write (immutable, read-only) gives no message.
TEST_F(SavingTest, ACloseThatChangesNothingRewritesNoFile) {
    const char* const files[] = {"Tesk.ini",     "Planet.grd", "Combat.grd", "Alliance.grd",
                                 "Player.grd",   "Tesk.log",   "TeskSettings.xml"};
    // A close on each view's page writes its layout, which every later close
    // then has to write again or leave alone.
    TfrmMain* w = nullptr;
    for (TTabSheet* TfrmMain::*view : {&TfrmMain::tsViewCombatReports, &TfrmMain::tsViewAlliance,
                                       &TfrmMain::tsViewPlayer, &TfrmMain::tsViewSpyReports}) {
        w = f.Start();
        ASSERT_TRUE(w->Shown);
        f.ShowPage(w->*view);
        w->Close();
    }
    for (const char* name : files) ASSERT_TRUE(std::filesystem::exists(f.folder.File(name))) << name;

    for (const char* refusing : files) {
        SCOPED_TRACE(refusing);
        std::map<std::string, struct stat> before;
        std::map<std::string, std::string> bytes;
        for (const char* name : files) {
            ASSERT_EQ(stat(f.folder.File(name).c_str(), &before[name]), 0);
            bytes[name] = ReadFile(f.folder.File(name));
        }
        w = f.Start();
        ASSERT_TRUE(w->Shown);
        Application->SetMainForm(w);
        f.dialogs->Messages.clear();
        std::vector<std::string> written;
        {
            WriteFaultScope fault([&](const AnsiString& name) {
                written.push_back(name.substr(name.rfind('/') + 1));
                return name.ends_with(std::string("/") + refusing) ? EPERM : 0;
            });
            w->actExit->Execute();
        }
        EXPECT_TRUE(TakeTermination());
        EXPECT_TRUE(f.dialogs->Messages.empty()) << f.dialogs->Messages[0].Text;
        EXPECT_TRUE(written.empty()) << written.front();
        for (const char* name : files) {
            SCOPED_TRACE(name);
            struct stat after {};
            ASSERT_EQ(stat(f.folder.File(name).c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before[name].st_ino);
            EXPECT_EQ(after.st_mtim.tv_nsec, before[name].st_mtim.tv_nsec);
            EXPECT_EQ(after.st_ctim.tv_nsec, before[name].st_ctim.tv_nsec);
            EXPECT_EQ(ReadFile(f.folder.File(name)), bytes[name]);
        }
    }
}

// The power page shows the figures of the counts a start brings back, and the
// counts typed before a close come back with their figures.
TEST_F(SavingTest, ThePowerPageShowsTheFiguresOfTheCountsItBringsBack) {
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n"
                                         "[Power]\r\nLightFighter=10\r\nDeathStar=1\r\nMissileLauncher=5\r\n");
    TfrmMain* w = f.Start();
    ASSERT_TRUE(w->Shown);
    f.ShowPage(w->tsCalculatePower);
    EXPECT_EQ(w->edtoLF->Text(), "10");
    EXPECT_EQ(w->edtoAssault->Text(), "10500");
    EXPECT_EQ(w->edtoDefence->Text(), "400");

    w->edtoHF->SetText("2");
    w->edtoGC->SetText("1");
    w->Close();
    w = f.Start();
    EXPECT_EQ(w->edtoAssault->Text(), "10800");
    EXPECT_EQ(w->edtoDefence->Text(), "1500");
}
