// What the file holds changes only where the user or a report says so: a name
// typed over another in the player or alliance grid (with a report imported
// by the clipboard watcher before the Enter), a player added in his grid, a
// solar-system view pasted as text, and one combat report imported twice.
// Each case shows the rows it concerns before and after, read straight from
// the file.
#include <gtest/gtest.h>

#include <functional>

#include "editor/TeEdit.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

// Tarnow and his alliance know only their names; Evil's rank and members
// came from the alliance statistics; Tarnow's planet at 1:234:5 has a moon.
const char* const kRows = R"sql(
INSERT INTO tblAlliance(ID, Name, AverageScore, Ranking, Members) VALUES
  (1, '<none>', NULL, NULL, NULL), (2, 'Evil', 2, 5, 3), (3, 'Unknown', NULL, NULL, NULL);
INSERT INTO tblPlayer(ID, Name, AllianceID) VALUES (1, 'Tarnow', 3), (2, 'Alpha', 1), (3, 'Bravo', 2);
INSERT INTO tblPlanet(ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, NumberOfAttacks) VALUES
  (1, 1, 234, 5, 0, 'Home', 3, 2), (2, 1, 234, 5, 1, 'Moon', 3, NULL), (3, 1, 234, 1, 0, 'Keep', 3, 0);
)sql";

const char* const kCombat =
    "The following fleets clashed at 07-24 10:00:00:\r\nAttacker Alpha (1:100:5)\r\n"
    "Weapon: 100% Shields: 90% Armour: 110%\r\nDefender Bravo (1:234:5)\r\nWeapon: 80% Shields: 70% Armour: 60%\r\n"
    "Attacker wins. Loot: 1000 metal, 2000 crystal, 500 deuterium.\r\nAttacker losses: 3000 units\r\n"
    "Defender losses: 15000 units\r\nDebris field: 4500 metal and 3000 crystal.";

// The text form of the view: position 1 shows Bravo's planet, alliance Evil.
const char* const kTextView =
    "Solar system 1:234\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n"
    "1 \t \tKeep\t\t\tBravo\tEvil\t \t\r\n";

// A spy report on Bravo's planet at 1:234:5 that knows his weapons.
const char* const kSpyWithResearch =
    "Intel on Home [1:234:5] time 07-23 14:05:09\r\nMetal: 12000\tCrystal: 8000\r\n"
    "Deuterium: 3000\tEnergy: 150\r\nResearch\r\nWeapon Technology 7\r\nCounter-espionage chance: 12%";

const char* const kMoonQuestion = "Did the combat take place on the moon of 1:234:5 ?";

// Every column of one row, as SQLite quotes it, joined by commas.
std::string Row(const std::string& db, const std::string& table, int id) {
    const std::string select = QuerySql(
        db, "SELECT 'SELECT ' || group_concat('quote(\"' || name || '\")', '||'',''||') || ' FROM " + table +
                " WHERE ID=" + std::to_string(id) + "' FROM pragma_table_info('" + table + "')");
    return QuerySql(db, select);
}

// The planet and the moon at 1:234:5: "moon flag:attacks:combats stored there".
std::string CombatPlaces(const std::string& db) {
    return QuerySql(db,
                    "SELECT group_concat(place, ' ') FROM (SELECT IsMoon||':'||IFNULL(NumberOfAttacks,'-')||':'||"
                    "(SELECT count(*) FROM tblCombat c WHERE c.DefenderPlanetID=p.ID) AS place FROM tblPlanet p "
                    "WHERE GalaxyID=1 AND SolarsystemID=234 AND PlanetID=5 ORDER BY IsMoon)");
}

class Session {
public:
    Session() : db(f.folder.File("Tesk.mdb")), w(f.ShowOn(kRows)) {}
    ~Session() { w->Hide(); }
    void Show(TTabSheet* Page) { f.ShowPage(Page); }
    // Types Text over the named row's cell of the column, then Enter and Down
    // (or the keys of Then).
    void TypeOver(TDBGridGx* Grid, TDataSet* Data, const char* Name, const char* FieldName, const char* Text,
                  std::initializer_list<WORD> Then = {VK_RETURN, VK_DOWN}) {
        ASSERT_TRUE(Data->Locate("Name", Variant(AnsiString(Name)), {}));
        Grid->SetSelectedIndex(ColumnOf(Grid, FieldName)->Index());
        Grid->SetFocus();
        Application->ProcessMessages();
        for (const char* c = Text; *c; ++c) {
            SimulateTyping(GetFocus(), std::string(1, *c).c_str());
            Application->ProcessMessages();
        }
        for (WORD key : Then) {
            SimulateKey(GetFocus(), key);
            Application->ProcessMessages();
        }
    }
    // A copy the clipboard watcher takes and imports.
    void CopyWatched(const char* Text) {
        w->mnuWatchClipboard->SetChecked(true);
        w->Clipboard->Open();
        w->Clipboard->Clear();
        w->Clipboard->SetAsHTML(std::string("<pre>") + Text + "</pre>");
        w->Clipboard->SetAsText(Text);
        w->Clipboard->Close();
        w->ClipboardChanged(nullptr);
    }
    void ImportCombat(int Answer) {
        f.dialogs->QueueAnswer(Answer);
        w->edtPlayerName->SetText("Alpha");
        w->memCombat->SetText(kCombat);
        w->actProcessCombatReport->Execute();
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& m : f.dialogs->Messages) texts.push_back(m.Text);
        return texts;
    }

    MainWindowFixture f;
    std::string db;
    TfrmMain* w;
};

struct Case {
    const char* what;
    std::function<std::string(Session&)> rows;
    std::function<void(Session&)> steps;
    std::string before, after;
    std::vector<std::string> questions;
    std::string lastLog;
};

TEST(KeptValuesTest, OnlyWhatTheUserOrTheReportSaysChanges) {
    const std::string noneOfTwentyThree = [] {
        std::string s;
        for (int i = 0; i < 23; ++i) s += ",NULL";
        return s;
    }();
    const Case cases[] = {
        {"a player renamed in his grid keeps every unknown number",
         [](Session& s) { return Row(s.db, "tblPlayer", 1); },
         [](Session& s) {
             s.Show(s.w->tsViewPlayer);
             s.TypeOver(s.w->grdPlayer, dmMain->tblPlayer, "Tarnow", "Name", "Tarnowski");
         },
         "1,'Tarnow',3" + noneOfTwentyThree, "1,'Tarnowski',3" + noneOfTwentyThree, {}, ""},
        {"a player renamed in his grid keeps the research the watcher imported between the typing and Enter",
         [](Session& s) { return Row(s.db, "tblPlayer", 3); },
         [](Session& s) {
             // The new name typed, and the report copied before Enter.
             s.Show(s.w->tsViewPlayer);
             s.TypeOver(s.w->grdPlayer, dmMain->tblPlayer, "Bravo", "Name", "Bravissimo", {});
             s.CopyWatched(kSpyWithResearch);
             ASSERT_EQ(LastLog(s.w), "Message: Spy report on 1:234:5 processed successfully");
             s.Show(s.w->tsViewPlayer);
             s.w->grdPlayer->SetFocus();
             for (WORD key : {WORD(VK_RETURN), WORD(VK_DOWN)}) {
                 SimulateKey(GetFocus(), key);
                 Application->ProcessMessages();
             }
         },
         "3,'Bravo',2" + noneOfTwentyThree,
         // The research the report names, and none of the others.
         "3,'Bravissimo',2,0,0,7,0,0,0,0,0,0,0,0,0,0,0,0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL", {}, ""},
        {"a player added in his view knows only his name and joins <none>",
         [](Session& s) { return Row(s.db, "tblPlayer", 4); },
         [](Session& s) {
             s.Show(s.w->tsViewPlayer);
             dmMain->tblPlayer->Append();
             dmMain->tblPlayer->FieldByName("Name")->SetAsString("Charlie");
             dmMain->tblPlayer->Post();
         },
         std::string("\0(no row)", 9), "4,'Charlie',1" + noneOfTwentyThree, {}, ""},
        {"an alliance renamed in its grid keeps its unknown ranking and members",
         [](Session& s) { return Row(s.db, "tblAlliance", 3); },
         [](Session& s) {
             s.Show(s.w->tsViewAlliance);
             s.TypeOver(s.w->grdAlliance, dmMain->tblAlliance, "Unknown", "Name", "Known");
         },
         "3,'Unknown',NULL,NULL,NULL", "3,'Known',NULL,NULL,NULL", {}, ""},
        {"a solar-system view pasted as text keeps the alliance's rank and members",
         [](Session& s) { return Row(s.db, "tblAlliance", 2); },
         [](Session& s) {
             s.w->memSolarSystem->SetText(kTextView);
             s.w->actProcessSolarSystem->Execute();
         },
         "2,'Evil',2,5,3", "2,'Evil',2,5,3", {}, "Message: Solar system 1:234 processed successfully"},
        {"a combat report imported twice, No then Yes, is stored once on the planet",
         [](Session& s) { return CombatPlaces(s.db); },
         [](Session& s) {
             s.ImportCombat(mrNo);
             s.ImportCombat(mrYes);
         },
         "0:2:0 1:-:0", "0:3:1 1:-:0", {kMoonQuestion},
         "Error processing combat report: This report has already been processed"},
        {"a combat report imported twice, Yes then No, is stored once on the moon",
         [](Session& s) { return CombatPlaces(s.db); },
         [](Session& s) {
             s.ImportCombat(mrYes);
             s.ImportCombat(mrNo);
         },
         "0:2:0 1:-:0", "0:2:0 1:1:1", {kMoonQuestion},
         "Error processing combat report: This report has already been processed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ASSERT_TRUE(s.w->Shown);
        EXPECT_EQ(c.rows(s), c.before);
        c.steps(s);
        // Looked at by hand: the window after the case's steps.
        EXPECT_TRUE(SaveWindowImage(s.w->Handle(),
                                    ("/tmp/tesk-kept-values-" + std::to_string(&c - cases) + ".png").c_str()));
        EXPECT_EQ(c.rows(s), c.after);
        EXPECT_EQ(s.Questions(), c.questions);
        if (!c.lastLog.empty()) {
            EXPECT_EQ(LastLog(s.w), c.lastLog);
        }
    }
}

}  // namespace
