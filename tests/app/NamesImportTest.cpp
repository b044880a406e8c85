// Names as players write them (clan tags in brackets, apostrophes, "&",
// parentheses, pattern characters, Cyrillic letters, a long name) through
// every importer: the solar system in both forms (the HTML form as a browser
// puts it on the clipboard, header and entities included, taken by the
// clipboard watcher), spy reports, combat reports and alliance statistics.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/uClipboardImport.h"
#include "app/uCombatReportImport.h"
#include "app/uGameText.h"
#include "app/uSolarSystemImport.h"
#include "app/uSpyReportImport.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/ImportTestSupport.h"

using namespace importtest;

namespace {

// In UTF-8, as the database gives them back.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {
        "[NOVA] Prime", "Tesla's Rest", "[X]Zorn", "Star & Co", "Fort (East", "Ray(mond", "Big.Star*", "Q?uinn",
        "[A]|[B]", "Красный Рассвет", "Forty Characters Make A Long Name For Me"};
    return names;
}
constexpr int kNames = 11;

// The name in the program's code page.
AnsiString Cp(const std::string& Utf8) { return Utf8ToAnsi(Utf8); }

// Position i (1..11) shows planet i-1, its owner the name three further on,
// the owner's alliance six further on.
const std::string& PlanetAt(int i) { return Names()[(i - 1) % kNames]; }
const std::string& PlayerAt(int i) { return Names()[(i + 2) % kNames]; }
const std::string& AllianceAt(int i) { return Names()[(i + 5) % kNames]; }

// A browser writes "&", "<", ">" and (in some) "'" as entities in the page's
// text, and '"' too in an attribute.
std::string Escaped(const std::string& Text) {
    std::string out;
    for (char c : Text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&#39;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The galaxy page as the clipboard's HTML form holds it: UTF-8, with its
// CF_HTML header, positions 1..11 each a planet and position 12 empty.
std::string HtmlView() {
    std::string table = "<table>\r\n<tr><td colspan=\"8\">Solar system 3:118</td></tr>\r\n"
                        "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td>"
                        "<td>Alliance</td><td>Action</td></tr>\r\n";
    for (int i = 1; i <= kNames; ++i) {
        const std::string n = std::to_string(i);
        table += "<tr>\n<th><a href=\"#\">" + n + "</a></th>\n<th><img src=\"p.gif\"></th>\n<th>&nbsp;" +
                 Escaped(PlanetAt(i)) + "\n</th>\n<th></th>\n<th></th>\n<th><a href=\"#\" title=\"Player " +
                 Escaped(PlayerAt(i)) + " ranked " + std::to_string(100 + i) + ".\"><span class='status_inactive'>" +
                 Escaped(PlayerAt(i)) + "</span></a></th>\n<th><a href=\"#\" title=\"Alliance " +
                 Escaped(AllianceAt(i)) + " ranked " + n + " with " + std::to_string(10 + i) + " members\">" +
                 Escaped(AllianceAt(i)) + "</a></th>\n<th>-</th>\n</tr>\r\n";
    }
    table += "<tr>\n<th><a href=\"#\">12</a></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n"
             "<th></th>\n<th></th>\n</tr>\r\n</table>";
    return "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000009999\r\nStartFragment:0000000141\r\n"
           "EndFragment:0000009963\r\n<html><body>\r\n<!--StartFragment-->" +
           table + "<!--EndFragment-->\r\n</body></html>";
}

// The same page as plain text (in the code page): one TAB-separated line per
// position, the owner's status after his name.
AnsiString TextView() {
    std::string view = "Solar system 3:118\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n";
    for (int i = 1; i <= kNames; ++i)
        view += std::to_string(i) + " \t \t" + PlanetAt(i) + "\t\t \t" + PlayerAt(i) + " (i)\t" + AllianceAt(i) +
                "\t \t\r\n";
    view += "12\t\t\t\t\t\t\t\t\r\n";
    return Cp(view);
}

// Position, planet, owner, alliance, owner's rank and status, alliance rank
// and members: one line per planet, TABs between.
std::string StoredPositions(const ImportDatabase& db) {
    return db.Query(
        "SELECT group_concat(row, char(10)) FROM (SELECT t.PlanetID||char(9)||t.PlanetName||char(9)||p.Name||char(9)||"
        "a.Name||char(9)||IFNULL(p.Rank,'-')||IIF(p.Inactive=1,'i','')||char(9)||IFNULL(a.Ranking,'-')||'/'||"
        "IFNULL(a.Members,'-') AS row FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID JOIN tblAlliance a ON "
        "a.ID=p.AllianceID ORDER BY t.PlanetID, t.IsMoon)");
}

std::string ExpectedPositions(bool WithFigures) {
    std::string rows;
    for (int i = 1; i <= kNames; ++i) {
        rows += (i > 1 ? "\n" : "") + std::to_string(i) + "\t" + PlanetAt(i) + "\t" + PlayerAt(i) + "\t" +
                AllianceAt(i) + "\t" + (WithFigures ? std::to_string(100 + i) : "-") + "i\t" +
                (WithFigures ? std::to_string(i) + "/" + std::to_string(10 + i) : "-/-");
    }
    return rows;
}

TEST(NamesImportTest, TheNamesTableThroughBothFormsOfTheSolarSystem) {
    ASSERT_EQ(Names().back().size(), 40u);
    // The HTML form, copied in the browser and taken by the watcher.
    {
        ImportDatabase db;
        WatchedWindow w(db.dm());
        db.RouteLog(&w.solar.Log);
        const std::string html = HtmlView();
        ClipboardChanged(w, html, TextView());
        EXPECT_EQ(Bodies(w.solar.Log).back(), "Message: Solar system 3:118 processed successfully");
        EXPECT_EQ(StoredPositions(db), ExpectedPositions(true));
        EXPECT_EQ(w.solar.Beeps, std::vector<UINT>{MB_ICONASTERISK});
        // The same view again changes nothing and deletes nothing.
        w.solar.Log.clear();
        ClipboardChanged(w, html, TextView());
        EXPECT_EQ(Bodies(w.solar.Log), std::vector<std::string>{"Message: Solar system 3:118 processed successfully"});
        EXPECT_EQ(StoredPositions(db), ExpectedPositions(true));
        // Then its text form, pasted by hand: the same names, no change told.
        FakeSolarPage page;
        db.RouteLog(&page.Log);
        page.text = TextView();
        ProcessSolarSystem(db.dm(), page);
        EXPECT_EQ(Bodies(page.Log), std::vector<std::string>{"Message: Solar system 3:118 processed successfully"});
        EXPECT_EQ(db.Query("SELECT count(*)||'/'||count(DISTINCT PlayerID) FROM tblPlanet"), "11/11");
    }
    // The text form on its own.
    {
        ImportDatabase db;
        FakeSolarPage page;
        db.RouteLog(&page.Log);
        for (int copy = 0; copy < 2; ++copy) {
            page.Log.clear();
            page.text = TextView();
            ProcessSolarSystem(db.dm(), page);
            EXPECT_EQ(Bodies(page.Log).back(), "Message: Solar system 3:118 processed successfully");
            EXPECT_EQ(StoredPositions(db), ExpectedPositions(false));
        }
        EXPECT_EQ(page.Log.size(), 1u) << "the second copy tells no change";
        EXPECT_EQ(db.Query("SELECT count(*) FROM tblPlayer")
                  , "11");
    }
}

// A name cell that shows no text, whatever its tags and blanks, is an empty
// position: it deletes what is stored there with the box checked and keeps
// it unchecked. A name that shows any text keeps its planet.
TEST(NamesImportTest, OnlyANameCellThatShowsNoTextIsAnEmptyPosition) {
    const char* const stored =
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Zed', 1);"
        "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, Metal) VALUES "
        "(3, 118, 1, 0, 'One', 1, 11), (3, 118, 2, 0, 'Two', 1, 22), (3, 118, 3, 0, 'Three', 1, 33), "
        "(3, 118, 4, 0, 'Four', 1, 44);";
    auto row = [](int i, const std::string& NameCell) {
        return "<tr>\n<th><a href=\"#\">" + std::to_string(i) + "</a></th>\n<th></th>\n<th>" + NameCell +
               "</th>\n<th></th>\n<th></th>\n<th><span>Zed</span></th>\n<th></th>\n<th></th>\n</tr>\n";
    };
    const std::string page = "<table><tr><td>Solar system 3:118</td></tr>\n<tr><td>Pos</td></tr>\n" +
                             row(1, "") + row(2, " &nbsp; \n ") + row(3, "<a href=\"#\"><span> </span></a>") +
                             row(4, "<a href=\"#\" title=\"x\">[NOVA] Prime</a>") + "</table>";
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting);
        ImportDatabase db(stored);
        FakeSolarPage p;
        db.RouteLog(&p.Log);
        p.deletePlanets = deleting;
        p.text = page;
        ProcessSolarSystem(db.dm(), p);
        EXPECT_EQ(Bodies(p.Log).back(), "Message: Solar system 3:118 processed successfully");
        EXPECT_EQ(db.Query("SELECT group_concat(PlanetID||PlanetName||':'||IFNULL(Metal,'-'), ' ') FROM tblPlanet"),
                  deleting ? "4[NOVA] Prime:44" : "1One:11 2Two:22 3Three:33 4[NOVA] Prime:44");
    }
}

// The owner is the text the player cell's spans show, however they nest: a
// span that shows nothing (a marker) may stand inside the one that holds the
// name, before it.
TEST(NamesImportTest, TheOwnerIsWhatThePlayerCellsSpansShow) {
    struct Case {
        const char* cell;
        const char* owner;
    } const cases[] = {
        {"<span class='status_inactive'><span class='marker'></span>Zed</span>", "Zed"},
        {"<span class='status_noob'><span class='tag'>[NOVA]</span> Zed</span>", "[NOVA] Zed"},
        {"<span class='marker'></span><a href=\"#\"><span class='status_vacation'>Zed</span></a>", "Zed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        ImportDatabase db;
        FakeSolarPage p;
        db.RouteLog(&p.Log);
        p.text = std::string("<table><tr><td>Solar system 3:118</td></tr>\n<tr><td>Pos</td></tr>\n<tr>\n<th><a "
                             "href=\"#\">1</a></th>\n<th></th>\n<th>Prime</th>\n<th></th>\n<th></th>\n<th>") +
                 c.cell + "</th>\n<th></th>\n<th></th>\n</tr>\n</table>";
        ProcessSolarSystem(db.dm(), p);
        EXPECT_EQ(Bodies(p.Log).back(), "Message: Solar system 3:118 processed successfully");
        EXPECT_EQ(db.Query("SELECT p.Name FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID"), c.owner);
    }
}

// "Report" of one planet: the header, its resources, the closing line.
AnsiString SpyReport(const std::string& Planet, int Position, int Second) {
    char time[32];
    std::snprintf(time, sizeof time, "07-23 14:05:%02d", Second);
    return Cp("Intel on " + Planet + " [3:118:" + std::to_string(Position) + "] time " + time +
              "\r\nMetal: 12000\tCrystal: 8000\r\nDeuterium: 3000\tEnergy: 150\r\nCounter-espionage chance: 12%");
}

std::string ExpectedOwners() {
    std::string rows;
    for (int i = 1; i <= kNames; ++i)
        rows += (i > 1 ? "\n" : "") + std::to_string(i) + "\t" + PlanetAt(i) + "\t" + PlayerAt(i) + "\t" + AllianceAt(i);
    return rows;
}

std::string StoredOwners(const ImportDatabase& db, const char* Where = "1") {
    return db.Query(std::string("SELECT group_concat(row, char(10)) FROM (SELECT t.PlanetID||char(9)||t.PlanetName||"
                                "char(9)||p.Name||char(9)||a.Name AS row FROM tblPlanet t JOIN tblPlayer p ON "
                                "p.ID=t.PlayerID JOIN tblAlliance a ON a.ID=p.AllianceID WHERE ") +
                    Where + " ORDER BY t.PlanetID)");
}

TEST(NamesImportTest, TheNamesTableThroughTheSpyReportImport) {
    ImportDatabase db;
    FakeSpyPage page;
    for (int i = 1; i <= kNames; ++i) {
        page.Log.clear();
        page.memo = SpyReport(PlanetAt(i), i, i);
        page.player = Cp(PlayerAt(i));
        page.alliance = Cp(AllianceAt(i));
        ProcessSpyReports(db.dm(), page);
        EXPECT_EQ(Bodies(page.Log),
                  std::vector<std::string>{"Message: Spy report on 3:118:" + std::to_string(i) +
                                           " processed successfully"});
    }
    EXPECT_EQ(StoredOwners(db), ExpectedOwners());
    // Each report again: its owner is found from its planet, nothing changes.
    for (int i = 1; i <= kNames; ++i) {
        page.Log.clear();
        page.memo = SpyReport(PlanetAt(i), i, i);
        page.player = page.alliance = "";
        PreviewSpyReportOwner(db.dm(), page);
        EXPECT_TRUE(page.found);
        EXPECT_EQ(page.player, Cp(PlayerAt(i)));
        EXPECT_EQ(page.alliance, Cp(AllianceAt(i)));
        ProcessSpyReports(db.dm(), page);
        EXPECT_EQ(Bodies(page.Log), std::vector<std::string>{"Error: Spy report on 3:118:" + std::to_string(i) +
                                                             " has already been processed"});
    }
    EXPECT_EQ(StoredOwners(db), ExpectedOwners());
    EXPECT_TRUE(db.Dialogs().Messages.empty());
}

// A report on "[NOVA] Prime" copied in the browser: the watcher recognises
// it and the import stores it under the planet's stored owner.
TEST(NamesImportTest, ASpyReportOnABracketedNameThroughTheClipboardWatcher) {
    ImportDatabase db(
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'Star & Co');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, '[X]Zorn', 2);"
        "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
        "(3, 118, 4, 0, '[NOVA] Prime', 1);");
    WatchedWindow w(db.dm());
    const AnsiString report = SpyReport("[NOVA] Prime", 4, 9);
    ClipboardChanged(w, "<div>" + Escaped(report) + "</div>", report);
    EXPECT_EQ(Bodies(w.spy.Log), std::vector<std::string>{"Message: Spy report on 3:118:4 processed successfully"});
    EXPECT_EQ(w.spy.player, "[X]Zorn");
    EXPECT_EQ(w.spy.alliance, "Star & Co");
    EXPECT_EQ(StoredOwners(db), "4\t[NOVA] Prime\t[X]Zorn\tStar & Co");
    EXPECT_EQ(db.Query("SELECT Metal||'/'||LastScanned FROM tblPlanet"), "12000/2024-07-23 14:05:09");
    EXPECT_TRUE(db.Dialogs().Messages.empty());
}

// The box that tells of a report it cannot read quotes the closing word as
// the language file writes it, colon included, without a second colon.
TEST(NamesImportTest, TheIncompleteReportBoxHasNoDoubledColon) {
    ImportDatabase db;
    EXPECT_EQ(GetSpyReportPlayerID(db.dm(), "Intel on Home [1:2x:3] time 07-23 14:05:09"), -1);
    ASSERT_EQ(db.Dialogs().Messages.size(), 1u);
    EXPECT_EQ(db.Dialogs().Messages[0].Text,
              "This spy report is incomplete or badly formatted. Make sure you copy from \"Intel on ... \" untill "
              "\"... Counter-espionage chance:xx%\"");
}

AnsiString Combat(const std::string& Attacker, const std::string& From, const std::string& Defender,
                  const std::string& To, int Minute) {
    char time[32];
    std::snprintf(time, sizeof time, "07-24 10:%02d:00", Minute);
    return Cp(std::string("The following fleets clashed at ") + time + ":\r\nAttacker " + Attacker + " (" + From +
              ")\r\nWeapon: 100% Shields: 90% Armour: 110%\r\nType\tLight Fighter\r\nNumber\t50\r\nDefender " +
              Defender + " (" + To +
              ")\r\nWeapon: 80% Shields: 70% Armour: 60%\r\nAttacker wins. Loot: 10 metal, 20 crystal, 5 "
              "deuterium.\r\nAttacker losses: 3000 units\r\nDefender losses: 15000 units\r\nDebris field: 4500 metal "
              "and 3000 crystal.");
}

// Attacker i at 1:100:i attacks the next name at 3:118:i; the user is the
// attacker, so the defender's levels go to the defender.
TEST(NamesImportTest, TheNamesTableThroughTheCombatReportImport) {
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    FakeCombatPage page;
    db.RouteLog(&page.Log);
    auto attacker = [](int i) { return Names()[i - 1]; };
    auto defender = [](int i) { return Names()[i % kNames]; };
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 1; i <= kNames; ++i) {
            page.Log.clear();
            page.you = Cp(attacker(i));
            page.text = Combat(attacker(i), "1:100:" + std::to_string(i), defender(i), "3:118:" + std::to_string(i), i);
            ProcessCombatReport(db.dm(), page);
            EXPECT_EQ(Bodies(page.Log).back(), copy == 0 ? "Message: Combat report on 3:118:" + std::to_string(i) +
                                                               " processed successfully"
                                                         : std::string("Error processing combat report: This report "
                                                                       "has already been processed"));
        }
    }
    std::string expected;
    for (int i = 1; i <= kNames; ++i)
        expected += (i > 1 ? "\n" : "") + attacker(i) + "\t1:100:" + std::to_string(i) + "\t" + defender(i) +
                    "\t3:118:" + std::to_string(i) + "\t8/7/6";
    EXPECT_EQ(db.Query("SELECT group_concat(row, char(10)) FROM (SELECT ap.Name||char(9)||a.GalaxyID||':'||"
                       "a.SolarsystemID||':'||a.PlanetID||char(9)||dp.Name||char(9)||d.GalaxyID||':'||d.SolarsystemID||"
                       "':'||d.PlanetID||char(9)||dp.WeaponTechnology||'/'||dp.ShieldingTechnology||'/'||"
                       "dp.ArmourTechnology AS row FROM tblCombat c JOIN tblPlanet a ON a.ID=c.AttackerPlanetID JOIN "
                       "tblPlanet d ON d.ID=c.DefenderPlanetID JOIN tblPlayer ap ON ap.ID=a.PlayerID JOIN tblPlayer dp "
                       "ON dp.ID=d.PlayerID ORDER BY c.DateTime)"),
              expected);
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblPlayer"), "11");
}

// "Ray(mond", the user, attacks "[X]Zorn (3:118:4)" and wins: both players
// are stored with their planets, the defender's levels go to "[X]Zorn" and
// the raid lowers his stored metal. Then "[X]Zorn" defends his own planet
// against "Ray(mond": the attacker's levels go to "Ray(mond".
TEST(NamesImportTest, RaymondAttacksZornAndBothPlayersAreStored) {
    ImportDatabase db(
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, '[X]Zorn', 1);"
        "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, LastScanned, "
        "Metal, Crystal, Deuterium) VALUES (1, 3, 118, 4, 0, '[NOVA] Prime', 1, '2024-07-23 10:00:00', 5000, 500, 50);");
    FakeCombatPage page;
    db.RouteLog(&page.Log);
    page.you = " Ray(mond ";
    page.text = Combat("Ray(mond", "1:100:5", "[X]Zorn", "3:118:4", 0);
    ProcessCombatReport(db.dm(), page);
    EXPECT_EQ(Bodies(page.Log).back(), "Message: Combat report on 3:118:4 processed successfully");
    auto combats = [&] {
        return db.Query(
            "SELECT group_concat(row, char(10)) FROM (SELECT c.BattleResult||' '||ap.Name||' ('||a.GalaxyID||':'||"
            "a.SolarsystemID||':'||a.PlanetID||') on '||dp.Name||' ('||d.GalaxyID||':'||d.SolarsystemID||':'||"
            "d.PlanetID||')' AS row FROM tblCombat c JOIN tblPlanet a ON a.ID=c.AttackerPlanetID JOIN tblPlanet d ON "
            "d.ID=c.DefenderPlanetID JOIN tblPlayer ap ON ap.ID=a.PlayerID JOIN tblPlayer dp ON dp.ID=d.PlayerID "
            "ORDER BY c.DateTime)");
    };
    EXPECT_EQ(combats(), "Won Ray(mond (1:100:5) on [X]Zorn (3:118:4)");
    EXPECT_EQ(db.Query("SELECT group_concat(Name||'='||IFNULL(WeaponTechnology,'-')||'/'||"
                       "IFNULL(ShieldingTechnology,'-')||'/'||IFNULL(ArmourTechnology,'-'), ', ') FROM tblPlayer"),
              "[X]Zorn=8/7/6, Ray(mond=-/-/-");
    EXPECT_EQ(db.Query("SELECT Metal||'/'||Crystal||'/'||Deuterium||' '||NumberOfAttacks FROM tblPlanet WHERE ID=1"),
              "4990/480/45 1");

    page.you = "[x]zorn";
    page.text = Combat("Ray(mond", "1:100:5", "[X]Zorn", "3:118:4", 30);
    ProcessCombatReport(db.dm(), page);
    EXPECT_EQ(Bodies(page.Log).back(), "Message: Combat report on 3:118:4 processed successfully");
    EXPECT_EQ(combats(), "Won Ray(mond (1:100:5) on [X]Zorn (3:118:4)\nWon Ray(mond (1:100:5) on [X]Zorn (3:118:4)");
    EXPECT_EQ(db.Query("SELECT group_concat(Name||'='||IFNULL(WeaponTechnology,'-')||'/'||"
                       "IFNULL(ShieldingTechnology,'-')||'/'||IFNULL(ArmourTechnology,'-'), ', ') FROM tblPlayer"),
              "[X]Zorn=8/7/6, Ray(mond=10/9/11");
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblPlanet"), "2");
}

// Every name on the statistics page, with trends of one and two characters:
// each is stored whole, a second paste updates the same rows. A line without
// a name and one with a letter inside a number are told, kept and counted.
TEST(NamesImportTest, TheNamesTableThroughTheAllianceStatistics) {
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    FakeAlliancePage page;
    const char* const trends[] = {"+2", "-1", "*"};
    std::string stats = "Place\t\tAlliance\t\tMembers\tPoints\tAverage\r\n";
    std::string expected;
    for (int i = 1; i <= kNames; ++i) {
        stats += std::to_string(i) + "\t" + trends[i % 3] + "\t" + Names()[i - 1] + "\t \t" + std::to_string(i + 1) +
                 "\t1." + std::to_string(100 + i) + ".000\t" + std::to_string(500 + i) + "\r\n";
        expected += (i > 1 ? "\n" : "") + Names()[i - 1] + "\t" + std::to_string(i) + "/" + std::to_string(i + 1) + "/" +
                    std::to_string(500 + i);
    }
    const std::string nameless = "12\t*\t\t \t38\t9.876.543\t259.909\r\n";
    const std::string letter = "13\t-\tLyra Nova\t \t1l\t88000\t8000\r\n";
    auto stored = [&] {
        return db.Query("SELECT group_concat(row, char(10)) FROM (SELECT Name||char(9)||Ranking||'/'||Members||'/'||"
                        "AverageScore AS row FROM tblAlliance WHERE ID > 1 ORDER BY Ranking)");
    };
    for (int copy = 0; copy < 2; ++copy) {
        page.Log.clear();
        page.text = Cp(stats + nameless + letter + "1 - 100\t101 - 200\r\n");
        ProcessAlliances(db.dm(), page);
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(Bodies(page.Log), (std::vector<std::string>{
                                        "Warning: Alliance line not read, no name: 12 *  38 9.876.543 259.909",
                                        "Warning: Alliance line not read, 1l is not a number: 13 - Lyra Nova  1l 88000 "
                                        "8000",
                                        "Warning: Alliance statistics: 11 lines stored, 2 not read and left in the box"}));
        EXPECT_EQ(page.text, "12 *  38 9.876.543 259.909\r\n13 - Lyra Nova  1l 88000 8000");
    }
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblAlliance"), "12");
}

}  // namespace

namespace {

// One position of a solar system page: its planet, owner and alliance.
struct Colony {
    int Position;
    std::string Planet, Player, Alliance;
};

// The galaxy page as a browser's HTML copy (UTF-8) and as its text (the code page).
std::string HtmlPage(const std::vector<Colony>& Colonies) {
    std::string table = "<table>\r\n<tr><td colspan=\"8\">Solar system 3:118</td></tr>\r\n<tr><td>Pos</td></tr>\r\n";
    for (const Colony& c : Colonies)
        table += "<tr>\n<th><a href=\"#\">" + std::to_string(c.Position) + "</a></th>\n<th></th>\n<th>" +
                 Escaped(c.Planet) + "</th>\n<th></th>\n<th></th>\n<th><span>" + Escaped(c.Player) +
                 "</span></th>\n<th><a href=\"#\" title=\"Alliance " + Escaped(c.Alliance) +
                 " ranked 5 with 7 members\">" + Escaped(c.Alliance) + "</a></th>\n<th>-</th>\n</tr>\r\n";
    return "<html><body>" + table + "</table></body></html>";
}
AnsiString TextPage(const std::vector<Colony>& Colonies) {
    std::string view = "Solar system 3:118\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n";
    for (const Colony& c : Colonies)
        view += std::to_string(c.Position) + " \t \t" + c.Planet + "\t\t \t" + c.Player + "\t" + c.Alliance + "\t \t\r\n";
    return Cp(view);
}

}  // namespace

// A name shown with two blanks on one page and one or three on another is one
// name: whichever importer stores it first, the others find the same row,
// rename nothing and tell no change. A file of an earlier build that holds
// the name with two blanks is found the same way.
TEST(NamesImportTest, ANameWithTwoBlanksIsOneRowWhicheverImporterCameFirst) {
    const std::vector<Colony> shown = {{1, "Two  Spaces", "Ann  Bee", "Two  Spaces Guild"}};
    struct Importer {
        const char* Name;
        std::function<void(ImportDatabase&, std::vector<std::string>&)> Run;
    };
    auto solar = [](const AnsiString& Text) {
        return [Text](ImportDatabase& db, std::vector<std::string>& log) {
            FakeSolarPage page;
            db.RouteLog(&page.Log);
            page.text = Text;
            ProcessSolarSystem(db.dm(), page);
            log = Bodies(page.Log);
        };
    };
    const Importer importers[] = {
        {"solar system HTML", solar(Cp(HtmlPage(shown)))},
        {"solar system text", solar(TextPage({{1, "Two Spaces", "Ann   Bee", "Two   Spaces Guild"}}))},
        {"spy report",
         [](ImportDatabase& db, std::vector<std::string>& log) {
             FakeSpyPage page;
             db.RouteLog(&page.Log);
             page.memo = SpyReport("Two   Spaces", 1, 1);
             page.player = "Ann Bee";
             page.alliance = "Two  Spaces Guild";
             ProcessSpyReports(db.dm(), page);
             log = Bodies(page.Log);
         }},
        {"statistics",
         [](ImportDatabase& db, std::vector<std::string>& log) {
             FakeAlliancePage page;
             page.text = "4 +1 Two   Spaces Guild 7 1.000 500\r\n5\t-\tTwo  Spaces Guild \t \t7\t1.000\t500";
             ProcessAlliances(db.dm(), page);
             log = Bodies(page.Log);
         }},
        {"combat report",
         [](ImportDatabase& db, std::vector<std::string>& log) {
             FakeCombatPage page;
             db.RouteLog(&page.Log);
             page.you = "Ann  Bee";
             page.text = Combat("Ann   Bee", "1:100:5", "Zed", "3:118:9", 1);
             ProcessCombatReport(db.dm(), page);
             log = Bodies(page.Log);
         }},
    };
    const char* const earlierBuild =
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'Two  Spaces Guild');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Ann  Bee', 2);"
        "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
        "(3, 118, 1, 0, 'Two  Spaces', 1);";
    for (int first = -1; first < static_cast<int>(std::size(importers)); ++first) {
        SCOPED_TRACE(first < 0 ? "a file of an earlier build" : importers[first].Name);
        ImportDatabase db(first < 0 ? earlierBuild : "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
        std::vector<std::string> log;
        if (first >= 0) importers[first].Run(db, log);
        for (int i = 0; i < static_cast<int>(std::size(importers)); ++i) {
            if (i == first) continue;
            SCOPED_TRACE(importers[i].Name);
            importers[i].Run(db, log);
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().rfind("Message: ", 0), 0u) << log.back();
            for (const std::string& line : log)
                EXPECT_TRUE(line.find("renamed") == std::string::npos && line.find("switched") == std::string::npos)
                    << line;
        }
        EXPECT_EQ(db.Query("SELECT count(*)||' '||max(SINGLEBLANKS(Name)) FROM tblAlliance WHERE Name LIKE 'Two%'"),
                  "1 Two Spaces Guild");
        EXPECT_EQ(db.Query("SELECT count(*)||' '||max(SINGLEBLANKS(Name)) FROM tblPlayer WHERE Name LIKE 'Ann%'"),
                  "1 Ann Bee");
        // The spy report writes the planet's name as the rows hold names now.
        EXPECT_EQ(StoredOwners(db, "t.PlanetID=1"),
                  "1\tTwo Spaces\t" + std::string(first < 0 ? "Ann  Bee" : "Ann Bee") + "\tTwo Spaces Guild");
        EXPECT_EQ(db.Query("SELECT Ranking||'/'||Members||'/'||AverageScore FROM tblAlliance WHERE Name LIKE 'Two%'"),
                  "5/7/500");
    }
}

// A name longer than its column's 50 characters is told and the text kept,
// through every importer; nothing is stored cut, and a stored player whose
// name is the first 50 of it keeps his planets and his alliance.
TEST(NamesImportTest, ANameOfFiftyOneCharactersIsToldAndKeptNothingStoredCut) {
    const std::string fifty = "Lord " + std::string(45, 'x'), long51 = fifty + "y";
    ASSERT_EQ(long51.size(), 51u);
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'Keepers');"
                      "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, '" + fifty + "', 2);");
    auto told = [&](const std::vector<std::string>& Log, const char* What) {
        ASSERT_FALSE(Log.empty());
        EXPECT_NE(Log.back().find(std::string(What) + " name longer than 50 characters (51), not stored: " + fifty +
                                  "..."),
                  std::string::npos)
            << Log.back();
    };
    struct SolarCase {
        const char* Form;
        AnsiString Text;
        const char* What;
    } const solarCases[] = {
        {"text, owner", TextPage({{4, "Home", long51, "Other"}}), "Player"},
        {"HTML, owner", Cp(HtmlPage({{4, "Home", long51, "Other"}})), "Player"},
        {"HTML, alliance", Cp(HtmlPage({{4, "Home", "Vera", long51}})), "Alliance"},
        {"text, planet", TextPage({{4, long51, "Vera", ""}}), "Planet"},
    };
    for (const SolarCase& c : solarCases) {
        SCOPED_TRACE(c.Form);
        FakeSolarPage page;
        db.RouteLog(&page.Log);
        page.text = c.Text;
        ProcessSolarSystem(db.dm(), page);
        told(Bodies(page.Log), c.What);
        EXPECT_EQ(page.text, c.Text);
    }
    {
        SCOPED_TRACE("spy report on a planet of that name, then with that owner");
        FakeSpyPage page;
        db.RouteLog(&page.Log);
        page.memo = SpyReport(long51, 4, 1);
        page.player = "Vera";
        ProcessSpyReports(db.dm(), page);
        told(Bodies(page.Log), "Planet");
        EXPECT_EQ(page.memo, SpyReport(long51, 4, 1));
        page.Log.clear();
        page.memo = SpyReport("Home", 4, 2);
        page.player = Cp(long51);
        ProcessSpyReports(db.dm(), page);
        told(Bodies(page.Log), "Player");
        EXPECT_EQ(page.memo, SpyReport("Home", 4, 2));
    }
    {
        SCOPED_TRACE("combat report");
        FakeCombatPage page;
        db.RouteLog(&page.Log);
        page.you = "Vera";
        page.text = Combat(long51, "1:100:5", "Vera", "3:118:4", 1);
        ProcessCombatReport(db.dm(), page);
        told(Bodies(page.Log), "Player");
        EXPECT_FALSE(page.text.empty());
    }
    {
        SCOPED_TRACE("statistics");
        FakeAlliancePage page;
        page.text = Cp("1\t*\t" + long51 + "\t \t3\t1.000\t300\r\n2\t*\tShort\t \t2\t900\t450");
        ProcessAlliances(db.dm(), page);
        EXPECT_EQ(Bodies(page.Log),
                  (std::vector<std::string>{
                      "Warning: Alliance line not read, name longer than 50 characters: 1 * " + long51 + "  3 1.000 300",
                      "Warning: Alliance statistics: 1 line stored, 1 not read and left in the box"}));
        EXPECT_EQ(page.text, Cp("1 * " + long51 + "  3 1.000 300"));
    }
    EXPECT_EQ(db.Query("SELECT group_concat(Name, ',') FROM tblAlliance"), "<none>,Keepers,Short");
    EXPECT_EQ(db.Query("SELECT group_concat(Name||'/'||AllianceID, ',') FROM tblPlayer"), fifty + "/2");
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblPlanet"), "0");
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblCombat"), "0");
}

// The statistics page as copied in a hurry: an empty trend cell, a line cut
// after its name, and a paste of 15 lines of which one holds a number too
// large for its column.
TEST(NamesImportTest, StatisticsLinesThatCannotBeStoredAreToldWithTheirReasonAndKept) {
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name, Ranking, Members, AverageScore) VALUES "
                      "(1, '<none>', NULL, NULL, NULL), (2, 'Legion', 9, 4, 100);");
    auto alliances = [&] {
        return db.Query("SELECT group_concat(Name||'='||Ranking||'/'||Members||'/'||AverageScore, ', ') FROM "
                        "(SELECT * FROM tblAlliance WHERE ID > 1 ORDER BY Ranking, Name)");
    };
    FakeAlliancePage page;
    page.text = "5\t\tRed Legion\t3\t1.000\t300\r\n3 +2 Lonely\r\n6 - 1337 Crew 2 80 40";
    ProcessAlliances(db.dm(), page);
    EXPECT_EQ(Bodies(page.Log), (std::vector<std::string>{
                                    "Warning: Alliance line not read, no numbers: 3 +2 Lonely",
                                    "Warning: Alliance statistics: 2 lines stored, 1 not read and left in the box"}));
    EXPECT_EQ(page.text, "3 +2 Lonely");
    EXPECT_EQ(alliances(), "Red Legion=5/3/300, 1337 Crew=6/2/40, Legion=9/4/100");

    page.Log.clear();
    std::string paste;
    for (int i = 1; i <= 14; ++i)
        paste += std::to_string(i) + " * Guild " + std::to_string(i) + " " + std::to_string(i + 1) + " 12.345 " +
                 std::to_string(100 * i) + "\r\n";
    const std::string huge = "15 - Huge Points Inc 9 1.234.567.890.123 137.174.210.013";
    page.text = paste + huge;
    ProcessAlliances(db.dm(), page);
    EXPECT_EQ(Bodies(page.Log),
              (std::vector<std::string>{
                  "Warning: Alliance line not read, 137.174.210.013 is too large for its column: " + huge,
                  "Warning: Alliance statistics: 14 lines stored, 1 not read and left in the box"}));
    EXPECT_EQ(page.text, huge);
    EXPECT_EQ(db.Query("SELECT count(*)||'/'||sum(AverageScore) FROM tblAlliance WHERE Name LIKE 'Guild %'"),
              "14/10500");
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblAlliance WHERE Name LIKE 'Huge%'"), "0");
}
