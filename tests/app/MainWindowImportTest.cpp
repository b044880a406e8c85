// The import commands of the main window over its own controls: a spy report
// and a combat report pasted into their pages, the Enter key (called and
// typed, and the Enter that closes a dialog, which runs nothing behind it),
// the alliance statistics, and a second import refused while one runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>
#include <thread>

#include "app/uAbout.h"
#include "app/uCommandGuard.h"
#include "app/uFind.h"
#include "app/uProgress.h"
#include "app/uShowReport.h"
#include "editor/TeEdit.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

// The window opened on the fixture's database file, the game's words English.
TfrmMain* OpenOnDatabase(MainWindowFixture& f) {
    TfrmMain* w = f.Open();
    EXPECT_TRUE(dmMain->OpenDatabase(f.folder.File("Tesk.mdb"), "Data Source=%s"));
    w->SetActiveLanguage("English");
    return w;
}

// The window started and shown as the program starts it, English chosen by
// its settings file, then opened on the fixture's database file.
TfrmMain* StartOnDatabase(MainWindowFixture& f) {
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    EXPECT_TRUE(w->Shown);
    EXPECT_TRUE(dmMain->OpenDatabase(f.folder.File("Tesk.mdb"), "Data Source=%s"));
    return w;
}

const char* const kSpy =
    "Intel on Homeworld [1:234:5] time 07-23 14:05:09\r\nMetal: 12000\tCrystal: 8000\r\n"
    "Deuterium: 3000\tEnergy: 150\r\nFleet\r\nLight Fighter 50\r\nResearch\r\nWeapon Technology 7\r\n"
    "Counter-espionage chance: 12%";
const char* const kCombat =
    "The following fleets clashed at 07-24 10:00:00:\r\nAttacker Alpha (1:100:5)\r\n"
    "Weapon: 100% Shields: 90% Armour: 110%\r\nDefender Bravo (1:234:5)\r\nWeapon: 80% Shields: 70% Armour: 60%\r\n"
    "Attacker wins. Loot: 1000 metal, 2000 crystal, 500 deuterium.\r\nAttacker losses: 3000 units\r\n"
    "Defender losses: 15000 units\r\nDebris field: 4500 metal and 3000 crystal.";

TEST(MainWindowImportTest, SpyAndCombatReportsThroughTheirPages) {
    MainWindowFixture f;
    TfrmMain* w = OpenOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    ASSERT_TRUE(w->actProcessSpyReport->Enabled());

    w->memSpy->SetText(kSpy);
    w->cmbPlayer->SetText("Bravo");
    w->cmbAlliance->SetText("ABC");
    w->grpRating->SetItemIndex(2);
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:5 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT PlanetName||Metal||'/'||LightFighter||'/'||Rating FROM tblPlanet"),
              "Homeworld12000/50/2");
    EXPECT_EQ(w->memSpy->Text(), "");
    EXPECT_EQ(w->grpRating->ItemIndex(), -1);
    EXPECT_EQ(w->lblPlanetFound->Caption(), "found");
    EXPECT_TRUE(w->actProcessSpyReport->Enabled());

    // The owner preview of the same report finds the stored planet.
    w->memSpy->SetText(kSpy);
    w->cmbPlayer->SetText("");
    w->memSpyExit(nullptr);
    EXPECT_EQ(w->cmbPlayer->Text(), "Bravo");
    EXPECT_EQ(w->grpRating->ItemIndex(), 2);
    // Enter in the memo runs the import: the same report is refused.
    WORD enter = VK_RETURN;
    w->memSpyKeyUp(w->memSpy, enter, TShiftState());
    EXPECT_EQ(LastLog(w), "Error: Spy report on 1:234:5 has already been processed");

    w->edtPlayerName->SetText("Alpha");
    w->memCombat->SetText(kCombat);
    w->actProcessCombatReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Combat report on 1:234:5 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT BattleResult||MetalRaided FROM tblCombat"), "Won1000");
    EXPECT_EQ(QuerySql(db, "SELECT Metal||'/'||LightFighter FROM tblPlanet WHERE PlanetID=5"), "11000/0");
    EXPECT_EQ(w->memCombat->Text(), "");

    w->memAlliance->SetText("12\t-\tSome Name\t \t10\t99\t4321");
    w->actProcessAlliances->Execute();
    EXPECT_EQ(LastLog(w), "Message: Alliance statistics processed successfully: 1 line stored");
    EXPECT_GE(w->cmbAlliance->Items()->IndexOf("Some Name"), 0);
}

// Ten statistics lines pasted with Ctrl+V and processed by a click on the
// button: the eight with a name and numbers are stored, whatever their trend
// and name, the nameless one and the one with a letter inside a number are
// told in the log and stay in the box.
TEST(MainWindowImportTest, AlliancePasteKeepsTheLinesItCouldNotReadInTheBox) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->SetBounds(0, 0, 1000, 700);
    f.ShowPage(w->tsParseAlliances);
    const std::string stats =
        "Place\t\tAlliance\t\tMembers\tPoints\tAverage\r\n"
        "1\t*\tAlpha\t \t41\t12.345.678\t301.114\r\n"
        "2\t+3\tBravo\t \t38\t9.876.543\t259.909\r\n"
        "3\t-\tCharlie\t \t30\t8.765.432\t292.181\r\n"
        "4\t-1\tDelta\t \t12\t765.432\t63.786\r\n"
        "5\t*\t[RED] Legion\t \t9\t54.321\t6.035\r\n"
        "6\t-\tFoxtrot\t \t7\t4.321\t617\r\n"
        "7\t*\t" + std::string(FromUtf8Literal("Северный Альянс")) + "\t \t3\t999\t333\r\n"
        "8\t*\tHotel\t \t2\t1.000\t500\r\n"
        "9\t*\t\t \t5\t1.000\t200\r\n"
        "10\t-\tLyra Nova\t \t1l\t88.000\t8.000\r\n";
    w->memAlliance->SetFocus();
    w->Clipboard->SetAsText(stats);
    SimulateKey(w->memAlliance->Handle(), 'V', ssCtrl);
    Application->ProcessMessages();
    ASSERT_EQ(w->memAlliance->Text(), stats);
    SimulateClick(w->btnProcessAlliances->Handle(), 10, 10);
    Application->ProcessMessages();
    EXPECT_EQ(QuerySql(f.folder.File("Tesk.mdb"),
                       "SELECT group_concat(Name||'='||Ranking||'/'||Members||'/'||AverageScore, ', ') FROM "
                       "(SELECT * FROM tblAlliance WHERE Ranking IS NOT NULL ORDER BY Ranking)"),
              "Alpha=1/41/301114, Bravo=2/38/259909, Charlie=3/30/292181, Delta=4/12/63786, "
              "[RED] Legion=5/9/6035, Foxtrot=6/7/617, Северный Альянс=7/3/333, Hotel=8/2/500");
    EXPECT_EQ(LastLog(w), "Warning: Alliance statistics: 8 lines stored, 2 not read and left in the box");
    EXPECT_EQ(w->memAlliance->Text(), "9 *  5 1.000 200\r\n10 - Lyra Nova  1l 88.000 8.000");
    EXPECT_GE(w->cmbAlliance->Items()->IndexOf("Alpha"), 0);
    SaveWindowImage(w->Handle(), "/tmp/tesk-alliance-partly-read.png");
}

// The label beside the player box speaks of the owner the box shows: after a
// paste of several reports the boxes are empty, and so is the label.
TEST(MainWindowImportTest, TheFoundLabelMatchesThePlayerBoxAfterAPasteOfSeveralReports) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->SetBounds(0, 0, 800, 600);
    f.ShowPage(w->tsProcessSpyReports);
    auto report = [](const char* Place, const char* Second) {
        std::string r = kSpy;
        r.replace(r.find("Homeworld [1:234:5]"), 19, Place);
        r.replace(r.find("14:05:09"), 8, std::string("14:05:") + Second);
        return r;
    };
    for (const auto& one : {report("Homeworld [1:234:5]", "09"), report("Colony [1:234:6]", "10")}) {
        w->memSpy->SetText(one);
        w->cmbPlayer->SetText("Bravo");
        w->actProcessSpyReport->Execute();
        EXPECT_EQ(w->lblPlanetFound->Caption(), "found");
        EXPECT_EQ(w->cmbPlayer->Text(), "Bravo");
    }
    w->memSpy->SetText(report("Homeworld [1:234:5]", "30") + "\r\n" + report("Colony [1:234:6]", "31"));
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:6 processed successfully");
    EXPECT_EQ(w->cmbPlayer->Text(), "");
    EXPECT_EQ(w->lblPlanetFound->Caption(), "");
    SaveWindowImage(w->Handle(), "/tmp/tesk-spy-label-after-two-reports.png");
}

// The in-game name is the player's whatever blanks were typed around it: a
// name typed with a blank before or after it imports the combat as the name
// alone does; blanks alone are no name.
TEST(MainWindowImportTest, BlanksAroundTheInGameNameStillMatchTheReport) {
    const struct {
        const char* Typed;
        const char* Log;
    } cases[] = {
        {"Alpha ", "Message: Combat report on 1:234:5 processed successfully"},
        {"  Alpha", "Message: Combat report on 1:234:5 processed successfully"},
        {"   ", "Error processing combat report: Please specify your playername so technologies like weapons, "
                "shielding and armour of opponent can be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Typed + "\"");
        MainWindowFixture f;
        TfrmMain* w = StartOnDatabase(f);
        const std::string db = f.folder.File("Tesk.mdb");
        f.ShowPage(w->tsProcessCombatReports);
        TEdit* name = w->edtPlayerName;
        SimulateClick(name->Handle(), name->Width() / 2, name->Height() / 2);
        name->SelectAll();
        SimulateTyping(name->Handle(), c.Typed);
        Application->ProcessMessages();
        ASSERT_EQ(name->Text(), c.Typed);
        w->memCombat->SetText(kCombat);
        TButton* process = w->btnProcessCombatReport;
        SimulateClick(process->Handle(), process->Width() / 2, process->Height() / 2);
        Application->ProcessMessages();
        EXPECT_EQ(LastLog(w), c.Log);
        const bool imported = std::string(c.Log).starts_with("Message");
        EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), imported ? "1" : "0");
        // The defender's levels went to the defender, not to a player named with blanks.
        if (imported) {
            EXPECT_EQ(QuerySql(db, "SELECT group_concat(Name || ':' || IFNULL(WeaponTechnology, '-'), ',') FROM "
                                   "(SELECT * FROM tblPlayer ORDER BY Name)"),
                      "Alpha:-,Bravo:8");
        }
    }
}

// The cause at the end of a long error line can be read: the log pane
// scrolls sideways to the line's end.
TEST(MainWindowImportTest, TheEndOfALongLogLineCanBeScrolledTo) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->SetBounds(0, 0, 800, 600);
    f.ShowPage(w->tsProcessCombatReports);
    std::string combat = kCombat;
    std::string longName = "Admiral";
    while (longName.size() < 150) longName += " of the Outer Rim";
    combat.replace(combat.find("Attacker Alpha"), 14, "Attacker " + longName);
    w->edtPlayerName->SetText("Nobody");
    w->memCombat->SetText(combat.c_str());
    TButton* process = w->btnProcessCombatReport;
    SimulateClick(process->Handle(), process->Width() / 2, process->Height() / 2);
    Application->ProcessMessages();
    ASSERT_EQ(LastLog(w), "Error processing combat report: This combat took place between " + longName +
                              " and Bravo, your name Nobody doesn't match");
    // The pane's bar dragged to its right end shows other pixels: the line's end.
    const HWND log = w->memLog->Handle();
    const TWindowImage before = GetWindowImage(log);
    SimulateScrollBarDrag(log, SB_HORZ, 2000);
    Application->ProcessMessages();
    const TWindowImage after = GetWindowImage(log);
    ASSERT_EQ(before.Pixels.size(), after.Pixels.size());
    EXPECT_NE(before.Pixels, after.Pixels) << "the pane did not scroll sideways";
    // Looked at by hand: the pane at the end of the line.
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-log-pane-scrolled.png"));
}

TEST(MainWindowImportTest, NoSecondImportStartsInsideTheMoonQuestion) {
    MainWindowFixture f;
    TfrmMain* w = OpenOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    ExecSql(db, "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName) VALUES (1, 234, 5, 1, 'M')");
    // The moon question is answered by a box that, while open, tries a spy
    // import: the spy action is disabled and does nothing.
    bool triedEnabled = true;
    f.dialogs->QueueAnswer(mrNo);
    w->edtPlayerName->SetText("Alpha");
    w->memCombat->SetText(kCombat);
    w->memSpy->SetText(kSpy);
    w->cmbPlayer->SetText("Bravo");
    struct Probe : IDialogService {
        TfrmMain* w;
        bool* enabled;
        int MessageDialog(const TMessageDlgRequest&) override {
            *enabled = w->actProcessSpyReport->Enabled();
            w->actProcessSpyReport->Execute();
            w->actProcessSpyReportExecute(nullptr);
            return mrNo;
        }
        bool FileDialog(TFileDialogRequest&) override { return false; }
    };
    auto probe = std::make_shared<Probe>();
    probe->w = w;
    probe->enabled = &triedEnabled;
    SetDialogService(probe);
    w->actProcessCombatReport->Execute();
    SetDialogService(f.dialogs);
    EXPECT_FALSE(triedEnabled);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), "0");
    EXPECT_EQ(LastLog(w), "Message: Combat report on 1:234:5 processed successfully");
    EXPECT_TRUE(w->actProcessSpyReport->Enabled());
}

// Enter typed into each paste box of the shown window, as the keyboard sends
// it: the key reaches the box once, so its import runs once.
TEST(MainWindowImportTest, EnterTypedInAPasteBoxRunsItsImportOnce) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->edtPlayerName->SetText("Alpha");
    w->cmbPlayer->SetText("Bravo");
    struct Case {
        TTabSheet* page;
        TWinControl* box;
        AnsiString text;
        const char* log;
        size_t minSounds;
    };
    const Case cases[] = {
        {w->tsProcessSpyReports, w->memSpy, kSpy, "Message: Spy report on 1:234:5 processed successfully", 1},
        {w->tsProcessCombatReports, w->memCombat, kCombat, "Message: Combat report on 1:234:5 processed successfully",
         1},
        {w->tsParseAlliances, w->memAlliance, "12\t-\tSome Name\t \t10\t99\t4321",
         "Message: Alliance statistics processed successfully: 1 line stored", 0},
        {w->tsSolarSystem, w->memSolarSystem, "Solar system 2:345\r\nPos\tPlanet\tName\r\n1\t \tHarbour", nullptr, 0},
        // An empty box fails once, with one error sound.
        {w->tsProcessSpyReports, w->memSpy, "", "Error processing spy report: Nothing to process", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->Name());
        w->pcMain->SetActivePage(c.page);
        c.box->SetText(c.text);
        w->SetActiveControl(c.box);
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus(), c.box->Handle());
        const int lines = w->memLog->Lines()->Count();
        f.system->Beeps.clear();
        SimulateKey(c.box->Handle(), VK_RETURN);
        Application->ProcessMessages();
        EXPECT_EQ(w->memLog->Lines()->Count(), lines + 1);
        if (c.log) {
            EXPECT_EQ(LastLog(w), c.log);
        }
        EXPECT_GE(f.system->Beeps.size(), c.minSounds);
        EXPECT_LE(f.system->Beeps.size(), 1u);
    }
}

// Enter typed after a report the import refuses: the box stays as typed, the
// key's line break in it and the caret after that, so typing goes on there.
// Only a paste that stored some of its reports writes the rest back.
TEST(MainWindowImportTest, ARefusedReportKeepsTheTypedLineBreakAndCaretInTheSpyBox) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memSpy->SetText("");
    w->SetActiveControl(w->memSpy);
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), w->memSpy->Handle());
    const AnsiString typed = "Intel on Homeworld [1:234:5] time 07-23 14:05:09";
    SimulateTyping(w->memSpy->Handle(), typed.c_str());
    SimulateKey(w->memSpy->Handle(), VK_RETURN, 0, "\r");
    Application->ProcessMessages();
    EXPECT_EQ(LastLog(w).rfind("Error processing spy report: This spy report is incomplete", 0), 0u) << LastLog(w);
    EXPECT_EQ(w->memSpy->Text(), typed + "\r\n");
    EXPECT_EQ(w->memSpy->SelStart(), static_cast<int>(typed.size()) + 2);
    SimulateTyping(w->memSpy->Handle(), "Metal");
    EXPECT_EQ(w->memSpy->Text(), typed + "\r\nMetal");
}

// Opens the dialog of the shortcut Ctrl+Letter from the focused Box; while it
// shows, the shortcut's keys come up and Enter goes down in it, which closes
// it; Enter comes up after the dialog has gone.
// A dialog shown again is closed by its Cancel result.
template <class Dialog>
void CloseByEnter(HWND Box, WORD Letter, int CancelResult) {
    bool closedByEnter = false;
    ModalDriver<Dialog> driver({[&](Dialog* d) {
                                    SimulateKeyUp(GetFocus(), Letter, ssCtrl);
                                    SimulateKeyUp(GetFocus(), VK_CONTROL);
                                    SimulateKeyDown(GetFocus(), VK_RETURN, 0, "\r");
                                    closedByEnter = d->ModalResult() != mrNone;
                                },
                                [&](Dialog* d) { d->SetModalResult(CancelResult); }});
    SimulateKeyDown(Box, VK_CONTROL, ssCtrl);
    SimulateKeyDown(Box, Letter, ssCtrl);
    EXPECT_GE(driver.StepsRun(), 1u);
    EXPECT_TRUE(closedByEnter);
    // Find searches the planet view and shows itself again when nothing is
    // found; then the release comes to whatever has the focus.
    SimulateKeyUp(GetFocus() ? GetFocus() : Box, VK_RETURN);
    Application->ProcessMessages();
}

// Enter that closes a dialog acts in the dialog only: its release, which
// comes once the dialog has gone, runs no import in the paste box behind it.
TEST(MainWindowImportTest, EnterThatClosesADialogLeavesThePasteBoxBehindItAlone) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->cmbPlayer->SetText("Bravo");
    const std::string db = f.folder.File("Tesk.mdb");
    const char* const kView = "Solar system 2:345\r\nPos\tPlanet\tName\r\n1\t \tHarbour";
    struct Case {
        const char* dialog;
        TTabSheet* page;
        TWinControl* box;
        std::function<void(HWND)> open;
    };
    const Case cases[] = {
        {"About", w->tsProcessSpyReports, w->memSpy, [](HWND Box) { CloseByEnter<TfrmAbout>(Box, 'B', mrOk); }},
        {"Find", w->tsSolarSystem, w->memSolarSystem, [](HWND Box) { CloseByEnter<TfrmFind>(Box, 'F', FindResultCancel); }},
        // The desktop's Save dialog takes Enter's press: only its release reaches the window.
        {"Save", w->tsProcessSpyReports, w->memSpy,
         [&](HWND Box) {
             f.dialogs->QueueFile(f.folder.File("Copy.mdb"));
             w->aExportData->Click();
             ASSERT_EQ(f.dialogs->FileDialogs.size(), 1u);
             SimulateKeyUp(Box, VK_RETURN);
             Application->ProcessMessages();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        w->pcMain->SetActivePage(c.page);
        w->SetActiveControl(c.box);
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus(), c.box->Handle());
        w->Clipboard->Open();
        w->Clipboard->Clear();
        w->Clipboard->SetAsText(c.box == w->memSpy ? AnsiString(kSpy) : AnsiString(kView));
        w->Clipboard->Close();
        SimulateKey(c.box->Handle(), 'V', ssCtrl);
        const AnsiString pasted = c.box->Text();
        ASSERT_FALSE(pasted.empty());
        const int lines = w->memLog->Lines()->Count();
        c.open(c.box->Handle());
        EXPECT_EQ(w->memLog->Lines()->Count(), lines) << LastLog(w);
        EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "0");
        EXPECT_EQ(c.box->Text(), pasted);
        c.box->SetText("");
    }
}

// A report on the planet at [1:234:Position]; Mine is the metal mine's level
// as the page shows it.
std::string SpyOn(int Position, const char* Time, const char* Mine = "3") {
    return std::string("Intel on Homeworld [1:234:") + std::to_string(Position) + "] time " + Time +
           "\r\nMetal: 12000\tCrystal: 8000\r\nDeuterium: 3000\tEnergy: 150\r\nFleet\r\nLight Fighter 50\r\n"
           "Buildings\r\nMetal Mine " + Mine + "\r\nResearch\r\nWeapon Technology 7\r\nCounter-espionage chance: 12%\r\n";
}

// Every line of the log pane without its time.
std::vector<std::string> LogLines(TfrmMain* w) {
    std::vector<std::string> lines;
    for (int i = 0; i < w->memLog->Lines()->Count(); ++i) {
        const std::string line = w->memLog->Lines()->Strings(i);
        const size_t p = line.find(" - ");
        lines.push_back(p == std::string::npos ? line : line.substr(p + 3));
    }
    return lines;
}

// Alpha (1) owns positions 1 to 3 and Beta (2) positions 4 and 5.
void StoreOwners(const std::string& db) {
    ExecSql(db,
            "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
            "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Alpha', 1), (2, 'Beta', 1);"
            "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
            "(1, 234, 1, 0, 'P', 1), (1, 234, 2, 0, 'P', 1), (1, 234, 3, 0, 'P', 1), (1, 234, 4, 0, 'P', 2), "
            "(1, 234, 5, 0, 'P', 2);");
}

// The window on the spy-report paste page, the owners stored, the log empty.
TfrmMain* StartOnSpyPaste(MainWindowFixture& f) {
    TfrmMain* w = StartOnDatabase(f);
    StoreOwners(f.folder.File("Tesk.mdb"));
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memLog->Lines()->Clear();
    return w;
}

// A paste's log lines are all in the pane, in the order of the reports, the
// refused ones among them; a report that fails ends the paste with the ones
// before it stored and itself and those after it left in the memo.
TEST(MainWindowImportTest, PasteLogsEveryReportInOrderAndKeepsWhatWasStoredBeforeAFailure) {
    MainWindowFixture f;
    TfrmMain* w = StartOnSpyPaste(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->memSpy->SetText(SpyOn(1, "07-23 14:05:09") + SpyOn(4, "07-23 14:05:09") + SpyOn(1, "07-23 14:05:09") +
                       SpyOn(2, "07-23 14:05:09"));
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LogLines(w), (std::vector<std::string>{"Message: Spy report on 1:234:1 processed successfully",
                                                     "Message: Spy report on 1:234:4 processed successfully",
                                                     "Error: Spy report on 1:234:1 has already been processed",
                                                     "Message: Spy report on 1:234:2 processed successfully"}));
    EXPECT_EQ(w->memSpy->Text(), "");
    // The page with its log pane, looked at by hand.
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-spy-paste-log.png"));

    // The second report's mine level is no number: the first stays stored,
    // the second and third are rolled back or never read.
    w->memLog->Lines()->Clear();
    const std::string failing = SpyOn(5, "07-23 15:00:00", "x1");
    w->memSpy->SetText(SpyOn(3, "07-23 15:00:00") + failing + SpyOn(4, "07-23 15:00:00"));
    w->actProcessSpyReport->Execute();
    const std::vector<std::string> lines = LogLines(w);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Message: Spy report on 1:234:3 processed successfully");
    EXPECT_EQ(lines[1].rfind("Error processing spy report: ", 0), 0u) << lines[1];
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(PlanetID || ':' || IFNULL(Metal, '-'), ' ') FROM tblPlanet"),
              "1:12000 2:12000 3:12000 4:12000 5:-");
    EXPECT_EQ(QuerySql(db, "SELECT LastScanned FROM tblPlanet WHERE PlanetID=4").substr(5), "07-23 14:05:09");
    EXPECT_EQ(w->memSpy->Text().find("[1:234:5]") != AnsiString::npos, true);
    EXPECT_EQ(w->memSpy->Text().find("[1:234:3]"), AnsiString::npos);
}

// A paste with a line a megabyte long whose content a log line quotes: the
// pane holds the line with the quoted piece cut around "...", its start, its
// end and the cause kept; the file and the memo are untouched by the cut.
TEST(MainWindowImportTest, AMegabyteOfPasteQuotedInALogLineIsCutInThePane) {
    MainWindowFixture f;
    TfrmMain* w = StartOnSpyPaste(f);
    const std::string db = f.folder.File("Tesk.mdb");
    std::string paste = SpyOn(1, "07-23 14:05:09");
    paste.replace(paste.find("12000"), 5, "1" + std::string(1 << 20, '7') + "2");
    w->memSpy->SetText(paste);
    w->actProcessSpyReport->Execute();
    ASSERT_EQ(LogLines(w).size(), 1u);
    const std::string line = LogLines(w)[0];
    EXPECT_LE(line.size(), 200u);
    EXPECT_EQ(line.rfind("Error processing spy report: '1777", 0), 0u) << line;
    EXPECT_NE(line.find("777...777"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("7772' is not a valid integer value")) << line;
    EXPECT_EQ(QuerySql(db, "SELECT IFNULL(Metal, '-') FROM tblPlanet WHERE PlanetID=1"), "-");
    // Nothing was taken from the box, which keeps the paste as it was.
    EXPECT_EQ(w->memSpy->Text(), paste);
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-log-cut-spy.png"));

    // Many short words on one line: the line keeps its ends.
    w->pcMain->SetActivePage(w->tsProcessCombatReports);
    w->memLog->Lines()->Clear();
    w->edtPlayerName->SetText("Zed");
    std::string names;
    for (int i = 0; i < 100000; ++i) names += "Alpha ";
    w->memCombat->SetText("The following fleets clashed at 07-24 10:00:00:\r\nAttacker " + names +
                          "(1:100:5)\r\nWeapon: 100% Shields: 90% Armour: 110%\r\nDefender Bravo (1:234:5)\r\n"
                          "Weapon: 80% Shields: 70% Armour: 60%\r\nDefender wins.\r\nAttacker losses: 3000 units\r\n"
                          "Defender losses: 15000 units\r\nDebris field: 4500 metal and 3000 crystal.");
    w->actProcessCombatReport->Execute();
    ASSERT_EQ(w->memLog->Lines()->Count(), 1);
    const std::string combat = w->memLog->Lines()->Strings(0);
    EXPECT_LE(combat.size(), 1000u);
    EXPECT_NE(combat.find(" - Error processing combat report: This combat took place between Alpha Alpha"),
              std::string::npos)
        << combat.substr(0, 200);
    EXPECT_TRUE(combat.ends_with("Alpha and Bravo, your name Zed doesn't match")) << combat.substr(combat.size() - 200);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "0");
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-log-cut.png"));
}

// A new owner made inside a report that is rolled back leaves no row behind,
// and no lookup of a later paste answers from it: the player that the next
// paste makes for the same planet is the one stored and written to.
TEST(MainWindowImportTest, OwnerOfARolledBackReportIsNeitherStoredNorFoundLater) {
    MainWindowFixture f;
    TfrmMain* w = OpenOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    StoreOwners(db);

    w->memSpy->SetText(SpyOn(7, "07-23 14:05:09", "x1"));
    w->cmbPlayer->SetText("Newbie");
    w->cmbAlliance->SetText("New Alliance");
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w).rfind("Error processing spy report: ", 0), 0u) << LastLog(w);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlayer WHERE Name='Newbie'"), "0");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblAlliance WHERE Name='New Alliance'"), "0");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE PlanetID=7"), "0");

    w->memSpy->SetText(SpyOn(7, "07-23 14:05:09"));
    w->cmbPlayer->SetText("Other");
    w->cmbAlliance->SetText("");
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:7 processed successfully");
    // A later report on the planet finds its owner through the stored row.
    w->memSpy->SetText(SpyOn(7, "07-23 16:00:00") + SpyOn(1, "07-23 16:00:00"));
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:1 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(Name || '/' || IFNULL(WeaponTechnology, '-'), ' ') FROM "
                           "(SELECT * FROM tblPlayer ORDER BY ID)"),
              "Alpha/7 Beta/- Other/7");
    EXPECT_EQ(QuerySql(db, "SELECT p.Name FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID WHERE t.PlanetID=7"),
              "Other");
}

// The owner of a planet renamed or removed behind the window's back between
// two pastes: the second paste shows and writes what the file holds then.
TEST(MainWindowImportTest, OwnerRenamedOrRemovedBetweenPastesIsReadFromTheFile) {
    struct Case {
        const char* change;
        const char* typed;   // the owner box before the second paste
        const char* owner;   // the planet's owner after it, as the box shows it
        const char* players; // the players and their research
    };
    const Case cases[] = {
        {"UPDATE tblPlayer SET Name='Gamma' WHERE ID=1", "", "Gamma", "Gamma/7 Beta/-"},
        // The stored owner is gone: the typed name makes the player anew.
        {"DELETE FROM tblPlayer WHERE ID=1", "Alpha", "Alpha", "Beta/- Alpha/7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        MainWindowFixture f;
        TfrmMain* w = OpenOnDatabase(f);
        const std::string db = f.folder.File("Tesk.mdb");
        StoreOwners(db);
        w->FillPlayerCombo();

        w->memSpy->SetText(SpyOn(1, "07-23 14:05:09"));
        w->actProcessSpyReport->Execute();
        EXPECT_EQ(w->cmbPlayer->Text(), "Alpha");
        ExecSql(db, c.change);
        w->FillPlayerCombo();
        w->cmbPlayer->SetText(c.typed);
        w->memSpy->SetText(SpyOn(1, "07-23 15:05:09"));
        w->actProcessSpyReport->Execute();
        EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:1 processed successfully");
        EXPECT_EQ(w->cmbPlayer->Text(), c.owner);
        EXPECT_EQ(QuerySql(db, "SELECT p.Name FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID WHERE "
                               "t.PlanetID=1"),
                  c.owner);
        EXPECT_EQ(QuerySql(db, "SELECT group_concat(Name || '/' || IFNULL(WeaponTechnology, '-'), ' ') FROM "
                               "(SELECT * FROM tblPlayer ORDER BY ID)"),
                  c.players);
    }
}

// A paste longer than the log pane leaves every line of it in the pane, in
// order, the newest one in view with the caret on it.
TEST(MainWindowImportTest, LogPaneShowsTheNewestLineOfALongPaste) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    constexpr int kReports = 40;
    std::string planets = "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
                          "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Alpha', 1);";
    std::string paste;
    std::vector<std::string> expected;
    for (int i = 0; i < kReports; ++i) {
        const std::string system = std::to_string(300 + i / 15), position = std::to_string(i % 15 + 1);
        planets += "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
                   "(1, " + system + ", " + position + ", 0, 'P', 1);";
        std::string report = SpyOn(1, "07-23 14:05:09");
        report.replace(report.find("234:1]"), 6, system + ":" + position + "]");
        paste += report;
        expected.push_back("Message: Spy report on 1:" + system + ":" + position + " processed successfully");
    }
    ExecSql(db, planets);
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memLog->Lines()->Clear();
    w->memSpy->SetText(paste);
    w->actProcessSpyReport->Execute();
    Application->ProcessMessages();
    EXPECT_EQ(LogLines(w), expected);
    EXPECT_EQ(w->memLog->CaretPos().Y, kReports - 1);
    const int firstShown = static_cast<int>(w->memLog->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    // The pane is 150 pixels high: its last lines, not its first, are shown.
    EXPECT_GE(firstShown, kReports - 15);
    EXPECT_LT(firstShown, kReports);
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-spy-paste-long-log.png"));
}

// A box in the middle of a paste comes after the log lines of the reports
// before it.
TEST(MainWindowImportTest, LogLinesOfAPasteAreInThePaneBeforeItsBox) {
    MainWindowFixture f;
    TfrmMain* w = OpenOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    StoreOwners(db);
    struct Probe : IDialogService {
        TfrmMain* w;
        std::vector<std::string> seen;
        int MessageDialog(const TMessageDlgRequest&) override {
            seen = LogLines(w);
            return mrOk;
        }
        bool FileDialog(TFileDialogRequest&) override { return false; }
    };
    auto probe = std::make_shared<Probe>();
    probe->w = w;
    SetDialogService(probe);
    w->memLog->Lines()->Clear();
    w->memSpy->SetText(SpyOn(1, "07-23 14:05:09") + SpyOn(2, "07-23 14:05:09") +
                       "Intel on Homeworld [1:2x4:3] time 07-23 14:05:09\r\nCounter-espionage chance: 12%");
    w->actProcessSpyReport->Execute();
    SetDialogService(f.dialogs);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"Message: Spy report on 1:234:1 processed successfully",
                                                     "Message: Spy report on 1:234:2 processed successfully"}));
    EXPECT_EQ(LogLines(w).size(), 3u);
}

// A copy taken by the clipboard watcher is in the spy memo whenever the
// window can be seen during its import, after what the memo held: behind the
// box a refused report shows, the memo holds the whole copy; after the paste
// it holds what was not taken. A copy taken whole leaves the memo as it was.
TEST(MainWindowImportTest, WatchedCopyIsInTheMemoBehindABoxAndItsRestAfterwards) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    StoreOwners(db);
    struct Probe : IDialogService {
        TfrmMain* w;
        std::vector<AnsiString> memoBehindBoxes;
        bool spyPageShown = false;
        int MessageDialog(const TMessageDlgRequest&) override {
            memoBehindBoxes.push_back(w->memSpy->Text());
            spyPageShown = w->pcMain->ActivePage() == w->tsProcessSpyReports;
            return mrOk;
        }
        bool FileDialog(TFileDialogRequest&) override { return false; }
    };
    auto probe = std::make_shared<Probe>();
    probe->w = w;
    SetDialogService(probe);
    auto copy = [&](const std::string& Text) {
        w->Clipboard->Open();
        w->Clipboard->Clear();
        w->Clipboard->SetAsHTML("<pre>" + Text + "</pre>");
        w->Clipboard->SetAsText(Text);
        w->Clipboard->Close();
        w->ClipboardChanged(nullptr);
    };

    const std::string refused = "Intel on Homeworld [1:2x4:3] time 07-23 14:05:09\r\nCounter-espionage chance: 12%";
    const std::string pasted = SpyOn(1, "07-23 14:05:09") + refused + "\r\n" + SpyOn(2, "07-23 14:05:09");
    w->memSpy->SetText("what the user left");
    copy(pasted);
    ASSERT_EQ(probe->memoBehindBoxes.size(), 1u);
    EXPECT_EQ(probe->memoBehindBoxes[0], "what the user left\r\n" + pasted);
    EXPECT_TRUE(probe->spyPageShown);
    // The refused report's coordinates cannot be read, so the paste stops
    // there and says so.
    std::string rest = refused + "\r\n" + SpyOn(2, "07-23 14:05:09");
    rest.erase(rest.size() - 2);
    EXPECT_EQ(w->memSpy->Text(), "what the user left\r\n" + rest);
    EXPECT_EQ(LogLines(w).back(),
              "Error processing spy report: This spy report is incomplete or badly formatted. Make sure you copy from "
              "\"Intel on ... \" untill \"... Counter-espionage chance:xx%\"");
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-spy-watched-rest.png"));

    w->memSpy->SetText("what the user left");
    copy(SpyOn(3, "07-23 14:05:09") + SpyOn(4, "07-23 14:05:09"));
    SetDialogService(f.dialogs);
    EXPECT_EQ(probe->memoBehindBoxes.size(), 1u);
    EXPECT_EQ(w->memSpy->Text(), "what the user left");
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(PlanetID || ':' || IFNULL(Metal, '-'), ' ') FROM tblPlanet"),
              "1:12000 2:- 3:12000 4:12000 5:-");
}

// Runs Work after each planet row an import stores, while it lives; the
// hook is taken off on every way out of the test.
class AfterEachStoredPlanet {
public:
    explicit AfterEachStoredPlanet(std::function<void()> Work) : work_(std::move(Work)) {
        dmMain->qryPlanet->AfterPost = MakeEvent(this, &AfterEachStoredPlanet::AfterPost);
    }
    ~AfterEachStoredPlanet() { dmMain->qryPlanet->AfterPost = nullptr; }
    AfterEachStoredPlanet(const AfterEachStoredPlanet&) = delete;
    AfterEachStoredPlanet& operator=(const AfterEachStoredPlanet&) = delete;

private:
    void AfterPost(TDataSet*) { work_(); }
    std::function<void()> work_;
};

// Reports on Count planets stored as Alpha's (systems 100 and on), each
// followed by Trailer, as the game's pages list them.
std::vector<std::string> StoreLongPaste(const std::string& db, int Count, const std::string& Trailer = "") {
    std::string planets = "BEGIN; INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
                          "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Alpha', 1);";
    std::vector<std::string> reports;
    for (int i = 0; i < Count; ++i) {
        const std::string system = std::to_string(100 + i / 15), position = std::to_string(i % 15 + 1);
        planets += "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
                   "(1, " + system + ", " + position + ", 0, 'P', 1);";
        std::string report = SpyOn(1, "07-23 14:05:09");
        report.replace(report.find("234:1]"), 6, system + ":" + position + "]");
        reports.push_back(report + Trailer);
    }
    ExecSql(db, planets + "COMMIT;");
    return reports;
}

// A copy of a thousand spy reports: the progress window shows the count done
// of the thousand while the window's commands are off and the paste box is
// read-only; closing it (its close arrives through the message loop, as a
// click on its close box does) stops the paste between two reports, with
// those done stored and the others left in the box.
TEST(MainWindowImportTest, ALongPasteShowsItsProgressAndStopsWhereItsProgressIsClosed) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    constexpr int kReports = 1000;
    const std::vector<std::string> reports = StoreLongPaste(db, kReports);
    std::string paste;
    for (const std::string& r : reports) paste += r;
    auto rest = [&](int From) {
        std::string text;
        for (int i = From; i < kReports; ++i) text += reports[static_cast<size_t>(i)];
        return std::string(Trim(text));
    };

    // What each stored report finds of the window; after the progress
    // window has shown a count past the first, its close is posted.
    int posted = 0, shownDone = -1;
    bool busy = true, progressShown = true, closeSent = false;
    std::vector<std::string> captions;
    {
        AfterEachStoredPlanet hook([&] {
            ++posted;
            busy = busy && CommandRunning() && !w->actProcessSpyReport->Enabled() && w->memSpy->ReadOnly();
            TfrmProgress* progress = nullptr;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i))) progress = p;
            if (!progress || !IsWindowVisible(progress->Handle())) {
                progressShown = false;
                return;
            }
            if (closeSent) return;
            const std::string caption = progress->lblProgress->Caption();
            if (captions.empty() || captions.back() != caption) captions.push_back(caption);
            if (captions.size() < 2) {
                // Time passes as on a slow disk, so that the progress is shown
                // well before the last report.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            EXPECT_EQ(progress->pbRecord->MaxValue(), kReports);
            shownDone = progress->pbRecord->Progress();
            EXPECT_TRUE(SaveWindowsImage({w->Handle(), progress->Handle()}, "/tmp/tesk-spy-paste-progress.png"));
            PostMessage(progress->Handle(), WM_CLOSE, 0, 0);
            closeSent = true;
        });
        w->memLog->Lines()->Clear();
        w->Clipboard->Open();
        w->Clipboard->Clear();
        w->Clipboard->SetAsHTML("<pre>" + paste + "</pre>");
        w->Clipboard->SetAsText(paste);
        w->Clipboard->Close();
        w->ClipboardChanged(nullptr);
    }

    ASSERT_TRUE(closeSent);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(progressShown);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "0 of 1000 spy reports");
    EXPECT_EQ(captions[1], std::to_string(shownDone) + " of 1000 spy reports");
    EXPECT_GT(shownDone, 0);
    // Stopped at the next pass of the message loop, before the last report.
    const int stored = posted;
    EXPECT_GT(stored, shownDone);
    EXPECT_LT(stored, kReports);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), std::to_string(stored));
    EXPECT_EQ(QuerySql(db, "SELECT max(SolarsystemID * 15 + PlanetID - 1501) FROM tblPlanet WHERE Metal IS NOT NULL"),
              std::to_string(stored - 1));
    EXPECT_EQ(w->memSpy->Text(), rest(stored));
    EXPECT_EQ(LogLines(w).back(),
              "Message: Stopped after " + std::to_string(stored) + " of 1000 spy reports; the others are left in the box");
    EXPECT_EQ(LogLines(w).size(), static_cast<size_t>(stored) + 1);
    // The progress window is gone, the box and the commands are back.
    for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_EQ(dynamic_cast<TfrmProgress*>(Screen->Forms(i)), nullptr);
    EXPECT_FALSE(w->memSpy->ReadOnly());
    EXPECT_TRUE(w->actProcessSpyReport->Enabled());
}

// A box asked in the middle of a long paste is not covered by the progress
// window, which stays on top of the main window.
TEST(MainWindowImportTest, ABoxDuringALongPasteIsNotCoveredByItsProgress) {
    MainWindowFixture f;
    TfrmMain* w = StartOnSpyPaste(f);
    struct Probe : IDialogService {
        int boxes = 0, progressShown = 0;
        int MessageDialog(const TMessageDlgRequest&) override {
            ++boxes;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i)); p && IsWindowVisible(p->Handle()))
                    ++progressShown;
            return mrOk;
        }
        bool FileDialog(TFileDialogRequest&) override { return false; }
    };
    auto probe = std::make_shared<Probe>();
    SetDialogService(probe);
    std::string paste = SpyOn(1, "07-23 14:05:09") + SpyOn(2, "07-23 14:05:09") +
                        "Intel on Homeworld [1:2x4:3] time 07-23 14:05:09\r\nCounter-espionage chance: 12%\r\n";
    for (int i = 0; i < 300; ++i) paste += SpyOn(3, "07-23 14:05:09");
    w->memSpy->SetText(paste);
    w->actProcessSpyReport->Execute();
    SetDialogService(f.dialogs);
    EXPECT_EQ(probe->boxes, 1);
    EXPECT_EQ(probe->progressShown, 0);
    EXPECT_EQ(LogLines(w).size(), 3u);
}

// A copy the game's page makes: its text and HTML forms, seen by the watcher.
void CopyFromGame(TfrmMain* w, const std::string& Text) {
    w->Clipboard->Open();
    w->Clipboard->Clear();
    w->Clipboard->SetAsHTML("<pre>" + Text + "</pre>");
    w->Clipboard->SetAsText(Text);
    w->Clipboard->Close();
    w->ClipboardChanged(nullptr);
}

// A player goes on copying while Tesk works: a report copied in the game
// while a paste of 400 reports runs is imported once the paste has ended.
TEST(MainWindowImportTest, AReportCopiedWhileALongPasteRunsIsStoredOnceThePasteEnds) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    std::string paste;
    for (const std::string& r : StoreLongPaste(db, 400)) paste += r;
    ExecSql(db, "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
                "(1, 234, 9, 0, 'P', 1);");
    int posted = 0;
    {
        AfterEachStoredPlanet hook([&] {
            if (++posted == 50) CopyFromGame(w, SpyOn(9, "07-23 15:00:00"));
        });
        w->memLog->Lines()->Clear();
        CopyFromGame(w, paste);
    }

    EXPECT_EQ(posted, 401);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), "401");
    EXPECT_EQ(QuerySql(db, "SELECT LastScanned FROM tblPlanet WHERE SolarsystemID=234").substr(5), "07-23 15:00:00");
    EXPECT_EQ(LogLines(w).back(), "Message: Spy report on 1:234:9 processed successfully");
    EXPECT_EQ(LogLines(w).size(), 401u);
    EXPECT_EQ(w->memSpy->Text(), "");
    EXPECT_TRUE(w->actProcessSpyReport->Enabled());
}

// A copy made during a paste that is then stopped is imported on its own
// once the paste has ended, and so is a copy made after the stop: every
// report the stop left stays in the box, and the log tells both. Of several
// copies made meanwhile only the last is looked at, and the others are told.
TEST(MainWindowImportTest, CopiesDuringAndAfterAStoppedPasteAreImportedAndTheBoxKeepsWhatTheStopLeft) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    const std::vector<std::string> reports = StoreLongPaste(db, 400);
    ExecSql(db, "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
                "(1, 234, 8, 0, 'P', 1), (1, 234, 7, 0, 'P', 1);");
    std::string paste;
    for (const std::string& r : reports) paste += r;
    int posted = 0;
    {
        AfterEachStoredPlanet hook([&] {
            if (++posted == 50) {
                CopyFromGame(w, SpyOn(9, "07-23 15:00:00"));
                CopyFromGame(w, kCombat);
                CopyFromGame(w, SpyOn(8, "07-23 15:00:00"));
                CopyFromGame(w, "a line of chat");
                if (TfrmProgress* p = ShownProgress()) PostMessage(p->Handle(), WM_CLOSE, 0, 0);
            }
        });
        w->memLog->Lines()->Clear();
        CopyFromGame(w, paste);
    }

    ASSERT_LT(posted, 401);
    const int stored = posted - 1;
    std::string left;
    for (size_t i = static_cast<size_t>(stored); i < reports.size(); ++i) left += reports[i];
    left = Trim(left);
    std::vector<std::string> lines = LogLines(w);
    ASSERT_EQ(lines.size(), static_cast<size_t>(posted) + 2);
    EXPECT_EQ(lines[lines.size() - 3], "Message: Stopped after " + std::to_string(stored) +
                                           " of 400 spy reports; the others are left in the box");
    EXPECT_EQ(lines[lines.size() - 2],
              "Warning: 2 earlier copies of game pages made while Tesk was busy were passed over");
    EXPECT_EQ(lines.back(), "Message: Spy report on 1:234:8 processed successfully");
    EXPECT_EQ(w->memSpy->Text(), left);

    // After the stop: a copy is imported and the box still holds every report left.
    CopyFromGame(w, SpyOn(7, "07-23 15:00:00"));
    EXPECT_EQ(LogLines(w).back(), "Message: Spy report on 1:234:7 processed successfully");
    EXPECT_EQ(w->memSpy->Text(), left);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), std::to_string(stored + 2));
    // The page with the box and the log, looked at by hand.
    Application->ProcessMessages();
    SaveWindowImage(w->Handle(), "/tmp/tesk-copy-after-stop.png");

    // The box's reports are still there to be pasted: Enter in the box imports them.
    w->memSpy->SetFocus();
    SimulateClick(w->memSpy->Handle(), 5, 5);
    SimulateKey(w->memSpy->Handle(), VK_RETURN);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), "402");
    EXPECT_EQ(w->memSpy->Text(), "");
}

// The copy being pasted, copied again while its paste runs (a second
// Ctrl+C), is passed over: the reports are imported once.
TEST(MainWindowImportTest, TheCopyBeingPastedCopiedAgainIsImportedOnce) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    std::string paste;
    for (const std::string& r : StoreLongPaste(db, 300)) paste += r;
    int posted = 0;
    {
        AfterEachStoredPlanet hook([&] {
            if (++posted == 50) CopyFromGame(w, paste);
        });
        w->memLog->Lines()->Clear();
        CopyFromGame(w, paste);
    }
    EXPECT_EQ(posted, 300);
    const std::vector<std::string> lines = LogLines(w);
    EXPECT_EQ(lines.size(), 300u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("already been processed") != l.npos; }),
              0);
    EXPECT_EQ(w->memSpy->Text(), "");
}

// A copy the watcher recognises but its page's import refuses stays in the
// box, after what the box held, on each watched page.
TEST(MainWindowImportTest, ARefusedCopyStaysInItsBoxAfterWhatTheBoxHeld) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    w->mnuWatchClipboard->SetChecked(true);
    struct Case {
        TTabSheet* page;
        TControl* box;
        std::string copy, kept;
    } const cases[] = {
        // The header line ends right after its word: no report begins.
        {w->tsProcessSpyReports, w->memSpy, "Intel on \r\nHomeworld [1:234:5] time 07-23 14:05:09\r\nMetal: 1", ""},
        {w->tsProcessSpyReports, w->memSpy, "Intel on \r\nHomeworld [1:234:5] time 07-23 14:05:09\r\nMetal: 1",
         "Intel on Farm [1:234:6] time 07-23 14:05:09"},
        {w->tsSolarSystem, w->memSolarSystem, "Solar system 1:234\r\n3 \t \tA line without its layout", ""},
        {w->tsSolarSystem, w->memSolarSystem, "Solar system 1:234\r\n3 \t \tA line without its layout",
         "a note typed here"},
        {w->tsProcessCombatReports, w->memCombat, "The following fleets clashed at 07-24 10:00:00:\r\nAttacker", ""},
        {w->tsProcessCombatReports, w->memCombat, "The following fleets clashed at 07-24 10:00:00:\r\nAttacker",
         "a report mended by hand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy + " / " + c.kept);
        c.box->SetText(c.kept);
        w->memLog->Lines()->Clear();
        CopyFromGame(w, c.copy);
        EXPECT_EQ(w->pcMain->ActivePage(), c.page);
        ASSERT_FALSE(LogLines(w).empty());
        EXPECT_EQ(LogLines(w).back().rfind("Error processing ", 0), 0u) << LogLines(w).back();
        const std::string copy = c.box == w->memSolarSystem ? "<pre>" + c.copy + "</pre>" : c.copy;
        EXPECT_EQ(std::string(c.box->Text()), c.kept.empty() ? copy : c.kept + "\r\n" + copy);
        c.box->SetText("");
    }
}

// A paste of a few reports that take long each (long reports, a slow disk)
// shows its progress window once it has run for a moment, as a long one does
// at once; the count done is where it has got to.
TEST(MainWindowImportTest, AShortPasteOfSlowReportsShowsItsProgressToo) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    std::string paste;
    for (const std::string& r : StoreLongPaste(db, 12)) paste += r;
    int posted = 0, shownAt = 0;
    std::string caption;
    {
        AfterEachStoredPlanet hook([&] {
            ++posted;
            if (TfrmProgress* p = ShownProgress(); p && shownAt == 0) {
                shownAt = posted;
                caption = p->lblProgress->Caption();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        });
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->memSpy->SetText(paste);
        w->actProcessSpyReport->Execute();
    }

    EXPECT_EQ(posted, 12);
    ASSERT_GT(shownAt, 1);
    EXPECT_EQ(caption, std::to_string(shownAt - 1) + " of 12 spy reports");
    EXPECT_EQ(ShownProgress(), nullptr);
    EXPECT_EQ(w->memSpy->Text(), "");
    EXPECT_FALSE(w->memSpy->ReadOnly());
}

// The main window closed while a long paste runs: the paste goes on (the
// program ends after it), and its progress window says so from its next
// show of the count on, until the paste ends.
TEST(MainWindowImportTest, ACloseDuringALongPasteIsToldInItsProgressWindow) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    Application->SetMainForm(w);
    const std::string db = f.folder.File("Tesk.mdb");
    std::string paste;
    for (const std::string& r : StoreLongPaste(db, 1000)) paste += r;
    int posted = 0, closedAt = 0;
    std::vector<std::string> captions;
    {
        AfterEachStoredPlanet hook([&] {
            ++posted;
            TfrmProgress* progress = ShownProgress();
            if (!progress) return;
            const std::string caption = progress->lblProgress->Caption();
            if (captions.empty() || captions.back() != caption) captions.push_back(caption);
            if (closedAt == 0 && captions.size() >= 2) {
                // As a click on the window's close box sends it.
                PostMessage(w->Handle(), WM_CLOSE, 0, 0);
                closedAt = posted;
            } else if (closedAt > 0 && caption.find("\r") != std::string::npos) {
                Application->ProcessMessages();
                EXPECT_TRUE(SaveWindowsImage({w->Handle(), progress->Handle()}, "/tmp/tesk-spy-paste-closing.png"));
                PostMessage(progress->Handle(), WM_CLOSE, 0, 0);
            }
            // Time passes as on a slow disk, so that the count is shown often.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        });
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->memSpy->SetText(paste);
        w->actProcessSpyReport->Execute();
    }

    ASSERT_GT(closedAt, 0);
    ASSERT_FALSE(captions.empty());
    const std::string told = captions.back();
    const size_t note = told.find('\r');
    ASSERT_NE(note, std::string::npos) << told;
    EXPECT_EQ(told.substr(note), "\rClosing when the paste ends");
    EXPECT_NE(told.find(" of 1000 spy reports"), std::string::npos) << told;
    // Before the close nothing was said.
    EXPECT_EQ(captions.front(), "0 of 1000 spy reports");
    EXPECT_LT(posted, 1000);
    EXPECT_TRUE(TakeTermination());
    EXPECT_TRUE(std::filesystem::exists(f.folder.File("Tesk.log")));
}

// A copy of a mail page's spy reports, each with the lines the page shows
// below a message: a paste stopped where its progress window is closed
// leaves in the box the first report it did not store and what follows it,
// not the lines below the reports it stored.
TEST(MainWindowImportTest, AStoppedPasteLeavesTheBoxFromTheFirstReportNotStored) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    const std::vector<std::string> reports = StoreLongPaste(db, 1000, "Delete message\r\nReply\r\n\r\n");
    std::string paste = "Messages\r\nFolder: Espionage\r\n";
    for (const std::string& r : reports) paste += "From: Fleet command\r\n" + r;
    int posted = 0;
    {
        AfterEachStoredPlanet hook([&] {
            if (++posted == 405)
                if (TfrmProgress* p = ShownProgress()) PostMessage(p->Handle(), WM_CLOSE, 0, 0);
        });
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->memSpy->SetText(paste);
        w->actProcessSpyReport->Execute();
    }

    ASSERT_GE(posted, 405);
    ASSERT_LT(posted, 1000);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), std::to_string(posted));
    const AnsiString box = w->memSpy->Text();
    const std::string first = reports[static_cast<size_t>(posted)];
    EXPECT_EQ(box.substr(0, box.find("\r\n")), first.substr(0, first.find("\r\n")));
    EXPECT_EQ(box.find("[1:100:1]"), AnsiString::npos);
    EXPECT_NE(box.find(reports.back().substr(0, 40)), AnsiString::npos);
}

// What the progress window showed when a box first changed after the watch
// stopped the command; the window and it are saved to Image then.
class BoxChangeWatch {
public:
    BoxChangeWatch(TForm* Window, TMemo* Box, const ProgressWatch& Watch, std::string Image)
        : window_(Window), box_(Box), watch_(Watch), image_(std::move(Image)) {
        box_->OnChange = TNotifyEvent(this, &BoxChangeWatch::Changed);
    }
    ~BoxChangeWatch() { box_->OnChange = nullptr; }
    BoxChangeWatch(const BoxChangeWatch&) = delete;
    BoxChangeWatch& operator=(const BoxChangeWatch&) = delete;
    std::string ShownAtFirstChange = "(no change after the stop)";

private:
    void Changed(TObject*) {
        if (seen_ || !watch_.Stopped) return;
        seen_ = true;
        TfrmProgress* p = ShownProgress();
        ShownAtFirstChange = p ? std::string(p->lblProgress->Caption()) : "(no progress window)";
        if (p) {
            EXPECT_TRUE(SaveWindowsImage({window_->Handle(), p->Handle()}, image_));
        }
    }
    TForm* window_;
    TMemo* box_;
    const ProgressWatch& watch_;
    std::string image_;
    bool seen_ = false;
};

// A paste of megabytes shows its progress before its first report is read;
// stopped, it puts the reports not stored back into the box a piece at a
// time under its progress window (the window answering meanwhile), and the
// box then holds exactly them, writable again.
TEST(MainWindowImportTest, AStoppedPasteOfMegabytesPutsTheRestBackUnderItsProgress) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    const std::vector<std::string> reports = StoreLongPaste(db, 6000);
    std::string paste;
    for (const std::string& r : reports) paste += r;
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memSpy->SetText(paste);
    {
        ProgressWatch watch([&](TfrmProgress* p) {
            if (p->pbRecord->Progress() == 0) return false;
            EXPECT_TRUE(SaveWindowsImage({w->Handle(), p->Handle()}, "/tmp/tesk-spy-paste-stopping.png"));
            return true;
        });
        // The window shows the put-back's words before the box first changes
        // after the stop: the rest is made, then the window answers, then the
        // box's old text goes.
        BoxChangeWatch change(w, w->memSpy, watch, "/tmp/tesk-spy-paste-putting-back.png");
        w->actProcessSpyReport->Execute();
        ASSERT_TRUE(watch.Stopped);
        EXPECT_EQ(change.ShownAtFirstChange, "Putting the spy reports not stored back in the box");
        EXPECT_EQ(watch.Captions.back(), "Putting the spy reports not stored back in the box");
    }
    const int stored = std::stoi(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"));
    ASSERT_GT(stored, 0);
    std::string rest;
    for (size_t i = static_cast<size_t>(stored); i < reports.size(); ++i) rest += reports[i];
    ASSERT_GT(rest.size(), 1u << 20);
    const AnsiString box = w->memSpy->Text();
    EXPECT_EQ(box.size(), Trim(rest).size());
    EXPECT_TRUE(box == Trim(rest)) << box.substr(0, 200);
    EXPECT_FALSE(w->memSpy->ReadOnly());
    EXPECT_EQ(ShownProgress(), nullptr);
}

// A paste of megabytes stopped while its text is read, before its first
// report: the box keeps what the user had there as it was, the caret where
// it was and the typing still to undo.
TEST(MainWindowImportTest, AStoppedPasteOfMegabytesThatStoredNothingLeavesTheBoxAsItWas) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    std::string paste;
    for (const std::string& r : StoreLongPaste(db, 6000)) paste += r;
    ASSERT_GT(paste.size(), 1u << 20);
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memSpy->SetText(paste);
    w->SetActiveControl(w->memSpy);
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), w->memSpy->Handle());
    w->memSpy->SetSelStart(static_cast<int>(paste.size()));
    SimulateTyping(w->memSpy->Handle(), "Moon");
    const int caret = w->memSpy->SelStart();
    {
        ProgressWatch watch([](TfrmProgress* p) { return p->lblProgress->Caption() == "Reading the spy reports"; });
        w->actProcessSpyReport->Execute();
        ASSERT_TRUE(watch.Stopped);
    }
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE Metal IS NOT NULL"), "0");
    EXPECT_NE(LastLog(w).find("Stopped after 0 of 6000 spy reports"), std::string::npos) << LastLog(w);
    EXPECT_TRUE(w->memSpy->Text() == paste + "Moon");
    EXPECT_EQ(w->memSpy->SelStart(), caret);
    EXPECT_TRUE(w->memSpy->CanUndo());
    EXPECT_FALSE(w->memSpy->ReadOnly());
}

// A statistics paste of megabytes shows its progress at once and can be
// stopped: the lines before the stop are stored, the box holds the others as
// they were pasted, and the spy page's alliance box lists every alliance.
TEST(MainWindowImportTest, ALongStatisticsPasteShowsItsProgressAndStopsWithTheRestInTheBox) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    ExecSql(db, "INSERT INTO tblAlliance(ID, Name) VALUES (1, '<none>');");
    f.ShowPage(w->tsParseAlliances);
    constexpr int kLines = 60000;
    std::vector<std::string> lines;
    for (int i = 1; i <= kLines; ++i)
        lines.push_back(std::to_string(i) + " + Band " + std::to_string(i) + " 4 1.000 " + std::to_string(i % 900 + 1));
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\r\n") + l;
    w->memAlliance->SetText(text);
    {
        ProgressWatch watch([](TfrmProgress* p) { return p->pbRecord->Progress() > 0; });
        w->actProcessAlliances->Execute();
        ASSERT_TRUE(watch.Stopped);
        EXPECT_NE(std::find(watch.Captions.begin(), watch.Captions.end(),
                            "Putting the lines not stored back in the box"),
                  watch.Captions.end());
    }
    const int stored = std::stoi(QuerySql(db, "SELECT count(*) FROM tblAlliance WHERE Name <> '<none>'"));
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, kLines);
    EXPECT_EQ(QuerySql(db, "SELECT max(Ranking) FROM tblAlliance"), std::to_string(stored));
    std::string rest;
    for (size_t i = static_cast<size_t>(stored); i < lines.size(); ++i) rest += (rest.empty() ? "" : "\r\n") + lines[i];
    const AnsiString box = w->memAlliance->Text();
    EXPECT_EQ(box.size(), rest.size());
    EXPECT_TRUE(box == rest) << box.substr(0, 200);
    EXPECT_FALSE(w->memAlliance->ReadOnly());
    EXPECT_EQ(LastLog(w), "Message: Stopped after " + std::to_string(stored) + " of " + std::to_string(kLines) +
                              " lines; the others are left in the box");
    TStrings* listed = w->cmbAlliance->Items();
    ASSERT_EQ(listed->Count(), stored + 1);
    for (int i = 1; i < listed->Count(); ++i) EXPECT_LT(AnsiCompareText(listed->Strings(i - 1), listed->Strings(i)), 0);
}

// A spy report that Tesk generates, taken from the report window as a player
// hands it to an ally, reads back in through Paste Spy Reports: on a file
// that lacks the planet and its owner's research it is stored with the values
// it was generated from.
TEST(MainWindowImportTest, AGeneratedSpyReportReadsBack) {
    MainWindowFixture f;
    TfrmMain* w = OpenOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    const char* const game =
        "Intel on Homeworld [1:234:5] time 07-23 14:05:09\r\nMetal: 12000\tCrystal: 8000\r\n"
        "Deuterium: 3000\tEnergy: 150\r\nFleet\r\nLarge Cargo Ship 5\tLight Fighter 50\r\nDeath Star 1\r\n"
        "Defence\r\nMissile Launcher 10\tPlasma Cannon 1\r\nInterplanetary Missile 2\r\n"
        "Buildings\r\nMetal Mine 20\tCrystal Mine 18\r\nJump Gate 1\r\n"
        "Research\r\nWeapon Technology 7\tArmour Technology 8\r\nIntergalactic Research Network 2\r\n"
        "Counter-espionage chance: 12%";
    auto paste = [&](const AnsiString& Report) {
        w->pcMain->SetActivePage(w->tsProcessSpyReports);
        w->memSpy->SetText(Report);
        w->cmbPlayer->SetText("Bravo");
        w->actProcessSpyReport->Execute();
        EXPECT_EQ(w->memSpy->Text(), "") << Report;
    };
    // Each column's value quoted (NULL as such), joined.
    auto row = [](const std::string& Columns, const std::string& From) {
        std::string sql;
        size_t at = 0;
        while (at < Columns.size()) {
            size_t comma = Columns.find(',', at);
            if (comma == std::string::npos) comma = Columns.size();
            sql += (sql.empty() ? "" : " || '|' || ") + std::string("quote(") + Columns.substr(at, comma - at) + ")";
            at = comma + 1;
        }
        return "SELECT " + sql + " FROM " + From;
    };
    const std::string planetColumns = row(
        "GalaxyID,SolarsystemID,PlanetID,IsMoon,PlanetName,LastScanned,Metal,Crystal,Deuterium,Energy,"
        "TotalResources,SmallCargoShip,LargeCargoShip,LightFighter,HeavyFighter,Cruiser,BattleShip,Recycler,"
        "EspionageProbe,Bomber,SolarSatellite,Destroyer,DeathStar,AssaultPower,MissileLauncher,SmallLaser,"
        "HeavyLaser,GaussCannon,IonCannon,PlasmaCannon,SmallShieldDome,LargeShieldDome,"
        "\"Anti-ballisticMissile\",InterplanetaryMissile,DefencePower,MetalMine,CrystalMine,"
        "DeuteriumSynthesizer,SolarPlant,FusionPlant,RoboticFactory,NaniteFactory,ShipYard,MetalStorage,"
        "CrystalStorage,DeuteriumTank,ResearchLab,RocketSilo,Terraformer,LunarBase,SensorPhalanx,JumpGate,"
        "CounterEspionage",
        "tblPlanet");
    const std::string research = row(
        "EspionageTechnology,ComputerTechnology,WeaponTechnology,ShieldingTechnology,ArmourTechnology,"
        "EnergyTechnology,HyperspaceTechnology,CombustionEngine,ImpulseEngine,HyperspaceEngine,"
        "LaserTechnology,IonTechnology,PlasmaTechnology,GravitonTechnology,IntergalacticResearchNetwork",
        "tblPlayer WHERE Name = 'Bravo'");
    paste(game);
    const std::string planet = QuerySql(db, planetColumns), levels = QuerySql(db, research);
    ASSERT_NE(planet.find("Homeworld"), std::string::npos) << planet;

    // The report window's text, as the player copies it.
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    w->pcMainChange(nullptr);
    dmMain->viewPlanet->First();
    w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
    AnsiString generated;
    ModalDriver<TfrmShowReport> driver({[&](TfrmShowReport* r) {
        generated = r->memReport->Text();
        r->actClose->Execute();
    }});
    w->actShowGeneratedEspionageReport->Execute();
    ASSERT_NE(generated.find("Generated by Tesk"), AnsiString::npos) << generated;

    // The ally's file knows the owner, not the planet nor the research.
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->pcMainChange(nullptr);
    ExecSql(db, "DELETE FROM tblPlanet; UPDATE tblPlayer SET EspionageTechnology = NULL, WeaponTechnology = NULL,"
                " ArmourTechnology = NULL, IntergalacticResearchNetwork = NULL");
    paste(generated);
    EXPECT_EQ(QuerySql(db, planetColumns), planet);
    EXPECT_EQ(QuerySql(db, research), levels);
    EXPECT_NE(w->memLog->Text().find("Spy report on 1:234:5 processed successfully"), AnsiString::npos);
    EXPECT_EQ(w->memLog->Text().find("incomplete or badly formatted"), AnsiString::npos) << w->memLog->Text();
}

}  // namespace

// After alliance statistics are imported the view opens on its first row, as
// on every visit, not on a row the import or the order left current; a click
// on another row then moves there, as do the arrow keys.
TEST(MainWindowImportTest, TheAllianceViewAfterAnImportOpensOnItsFirstRowAndFollowsTheClickedRow) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("INSERT INTO tblAlliance(ID, Name) VALUES (1, '<none>');");
    ASSERT_TRUE(dmMain->OpenDatabase(f.folder.File("Tesk.mdb"), "Data Source=%s"));
    f.ShowPage(w->tsParseAlliances);
    w->memAlliance->SetText("12\t-\tSome Name\t \t10\t99\t4321\r\n13\t-\tOther Guild\t \t8\t50\t1234");
    w->actProcessAlliances->Execute();
    ASSERT_EQ(LastLog(w), "Message: Alliance statistics processed successfully: 2 lines stored");
    TDBGridGx* g = w->grdAlliance;
    auto nameAt = [&] { return std::string(dmMain->tblAlliance->FieldByName("Name")->AsString()); };
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        f.ShowPage(w->tsViewAlliance);
        EXPECT_EQ(nameAt(), "Some Name");
        EXPECT_EQ(g->Row(), g->TitleOffset());
        f.ShowPage(w->tsParseAlliances);
    }
    f.ShowPage(w->tsViewAlliance);

    const int col = ColumnOf(g, "Name")->Index() + g->IndicatorOffset();
    const TRect cell = g->CellRect(col, g->TitleOffset() + 1);
    const TPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    ResetDoubleClick();
    SimulateMouseMove(g->Handle(), at.X, at.Y);
    SimulateClick(g->Handle(), at.X, at.Y);
    Application->ProcessMessages();
    EXPECT_EQ(nameAt(), "Other Guild");
    EXPECT_EQ(g->Row(), g->TitleOffset() + 1);

    SimulateKey(g->Handle(), VK_UP);
    Application->ProcessMessages();
    EXPECT_EQ(nameAt(), "Some Name");
    SimulateKey(g->Handle(), VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(nameAt(), "Other Guild");
}

// Ctrl+A in a box the user types into selects its text, so a name typed next
// replaces the old one: the spy paste page's owner boxes are editable combo
// boxes, and a report pasted after Ctrl+A and a new name is stored for that
// name, not for the two names run together.
TEST(MainWindowImportTest, CtrlAInAnOwnerBoxSelectsItsTextSoATypedNameReplacesIt) {
    MainWindowFixture f;
    TfrmMain* w = StartOnDatabase(f);
    const std::string db = f.folder.File("Tesk.mdb");
    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    Application->ProcessMessages();
    struct {
        TWinControl* Box;
        const char* Old;
        const char* Typed;
    } const cases[] = {
        {w->cmbPlayer, "Bravo", "Charlie"},
        {w->cmbAlliance, "ABC", "XYZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        c.Box->SetText(c.Old);
        c.Box->SetFocus();
        Application->ProcessMessages();
        SimulateKey(GetFocus(), 'A', ssCtrl);
        Application->ProcessMessages();
        SimulateTyping(GetFocus(), c.Typed);
        Application->ProcessMessages();
        EXPECT_EQ(c.Box->Text(), c.Typed);
    }
    w->memSpy->SetText(kSpy);
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:5 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT p.Name || '/' || a.Name FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID "
                           "JOIN tblAlliance a ON a.ID=p.AllianceID"),
              "Charlie/XYZ");
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-spy-owner-ctrl-a.png"));
}

// Messages shown, and a hook run at each: the other program lets go of the
// file while a box is up, as a user's wait at a box gives it time to.
class DialogsThatWait : public TScriptedDialogService {
public:
    int MessageDialog(const TMessageDlgRequest& Request) override {
        if (AtEach) AtEach();
        return TScriptedDialogService::MessageDialog(Request);
    }
    std::function<void()> AtEach;
};

// A file another program holds, or one deleted while the window runs: the
// paste fails for that cause and stores nothing of the report; it is neither
// a badly formatted report nor a planet not found, whose owner the boxes
// would then name.
TEST(MainWindowImportTest, AFileHeldByAnotherProgramOrGoneFailsThePasteForThatAndChangesNoOwner) {
    MainWindowFixture f;
    TfrmMain* w = StartOnSpyPaste(f);
    const std::string db = f.folder.File("Tesk.mdb");
    dmMain->adoConnection->SetBusyTimeout(50);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto dialogs = std::make_shared<DialogsThatWait>();
    dialogs->AtEach = [&] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); };
    SetDialogService(dialogs);

    // Position 4 is Beta's; the boxes name another player.
    const std::string report = SpyOn(4, "07-23 14:05:09");
    w->memSpy->SetText(report);
    w->cmbPlayer->SetText("Alpha");
    w->actProcessSpyReport->Execute();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(dialogs->Messages.empty()) << dialogs->Messages.front().Text;
    EXPECT_EQ(LastLog(w), "Error processing spy report: The database \"" + db +
                              "\" is in use by another program; try again once it has let go of the file");
    EXPECT_EQ(QuerySql(db, "SELECT PlayerID || '/' || IFNULL(Metal, '-') FROM tblPlanet WHERE PlanetID=4"), "2/-");
    EXPECT_EQ(w->memSpy->Text(), report);

    // Once it is free, the same paste stores the report under the planet's owner.
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 1:234:4 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT PlayerID || '/' || IFNULL(Metal, '-') FROM tblPlanet WHERE PlanetID=4"),
              "2/12000");

    // The file deleted behind the window's back: the cause names its path.
    const std::string kept = ReadFile(db);
    ASSERT_EQ(std::remove(db.c_str()), 0);
    w->memSpy->SetText(SpyOn(5, "07-23 15:00:00"));
    w->actProcessSpyReport->Execute();
    EXPECT_EQ(LastLog(w), "Error processing spy report: The database \"" + db +
                              "\" is gone: it was deleted or moved while Tesk had it open");
    EXPECT_TRUE(dialogs->Messages.empty());
    EXPECT_NE(w->memSpy->Text().find("[1:234:5]"), AnsiString::npos);
    WriteFile(db, kept);
}
