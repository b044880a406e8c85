// Names from an international server, with letters the code page (1251)
// cannot hold, through every importer: "Jörg" and "Jürg" stay two players
// with their own alliances, and every name is stored in the database file
// as the page wrote it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uClipboardImport.h"
#include "app/uCombatReportImport.h"
#include "app/uSolarSystemImport.h"
#include "app/uSpyReportImport.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/ImportTestSupport.h"

using namespace importtest;

namespace {

// One row of the solar system: its position also becomes the planet's ID (Stored orders and prints
// by PlanetID) and the alliance's ranking (the title at 411 writes "ranked " plus the position,
// giving Nordlicht=3 up to A & B=8).
struct Position {
    int at;
    std::string planet, player, alliance;
};

// In UTF-8, as the database gives them back. "Jörg" and "Jürg" read "J?rg"
// alike where the letters are lost.
const std::vector<Position>& View() {
    // Built once on first call and returned by reference, so every helper walks the same six rows
    // in the same order. The row at 8 holds "&#246;" and "&" as literal text; Expected keeps them
    // so, so an importer must undo the page's escaping exactly once.
    static const std::vector<Position> view = {
        {3, "Berlin", "Jörg", "Nordlicht"},
        {4, "Malmö", "Søren Café-Müller", "Café Society"},
        {5, "Bjørn", "Ω", "Zürich"},
        {6, "Tokyo 東京", "Ace 😀 Pilot", "Øresund"},
        {7, "Zürich", "Jürg", "Alpenbund"},
        {8, "Home &#246; Base", "Tom &#38; Jerry", "A & B"},
    };
    return view;
}

// The importers take AnsiString, so every text input passes through Utf8ToAnsi here; letters the
// code page cannot hold are lost at this step.
AnsiString Cp(const std::string& Utf8) { return Utf8ToAnsi(Utf8); }

// Replaces each '&' with "&amp;" one character at a time: "A & B" becomes "A &amp; B" and "&#246;"
// becomes "&amp;#246;", which decodes back to the literal.
std::string Escaped(const std::string& Text) {
    std::string out;
    for (char c : Text) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// A browser writes some letters as entities: "é" as "&eacute;".
std::string AsBrowserWrites(const std::string& Text) {
    // Escapes before replacing é; the other way round, the '&' of "&eacute;" would itself become
    // "&amp;eacute;". Each search restarts at the front, and the loop ends because the replacement
    // holds no é.
    std::string out = Escaped(Text);
    for (size_t at; (at = out.find("é")) != std::string::npos;) out.replace(at, std::string("é").size(), "&eacute;");
    return out;
}

// Shaped like an HTML clipboard copy: header lines, then the table between the StartFragment and
// EndFragment markers. Each name is written twice, in a title attribute and in the link or span
// text; the player's title carries the ranking 10 plus the position.
std::string HtmlView() {
    std::string table = "<table>\r\n<tr><td colspan=\"8\">Solar system 2:40</td></tr>\r\n"
                        "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td>"
                        "<td>Alliance</td><td>Action</td></tr>\r\n";
    for (const Position& p : View()) {
        const std::string n = std::to_string(p.at);
        table += "<tr>\n<th><a href=\"#\">" + n + "</a></th>\n<th></th>\n<th>" + AsBrowserWrites(p.planet) +
                 "</th>\n<th></th>\n<th></th>\n<th><a href=\"#\" title=\"Player " + AsBrowserWrites(p.player) +
                 " ranked " + std::to_string(10 + p.at) + ".\"><span>" + AsBrowserWrites(p.player) +
                 "</span></a></th>\n<th><a href=\"#\" title=\"Alliance " + AsBrowserWrites(p.alliance) + " ranked " +
                 n + " with 9 members\">" + AsBrowserWrites(p.alliance) + "</a></th>\n<th>-</th>\n</tr>\r\n";
    }
    table += "</table>";
    return "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000009999\r\nStartFragment:0000000141\r\n"
           "EndFragment:0000009963\r\n<html><body>\r\n<!--StartFragment-->" +
           table + "<!--EndFragment-->\r\n</body></html>";
}

AnsiString TextView() {
    // Tab-separated in the header's column order, with blank or space cells for Name, Moon, Debris
    // and Action.
    std::string view = "Solar system 2:40\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n";
    for (const Position& p : View())
        view += std::to_string(p.at) + " \t \t" + p.planet + "\t\t \t" + p.player + "\t" + p.alliance + "\t \t\r\n";
    // The whole view is converted at once, so this form carries the lossy names.
    return Cp(view);
}

// Rows are joined by "\n" with no trailing one, and fields by tabs, matching group_concat with
// char(10) and the char(9) joins in Stored.
std::string Expected() {
    std::string rows;
    for (const Position& p : View())
        rows += (rows.empty() ? "" : "\n") + std::to_string(p.at) + "\t" + p.planet + "\t" + p.player + "\t" +
                p.alliance;
    return rows;
}

// The inner joins drop any planet whose player or alliance row is missing, so a lost link shows as
// a shorter string rather than an error.
std::string Stored(const ImportDatabase& db) {
    return db.Query(
        "SELECT group_concat(row, char(10)) FROM (SELECT t.PlanetID||char(9)||t.PlanetName||char(9)||p.Name||char(9)||"
        "a.Name AS row FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID JOIN tblAlliance a ON a.ID=p.AllianceID "
        "ORDER BY t.PlanetID)");
}

TEST(ForeignLettersImportTest, TheSolarSystemInBothFormsKeepsEveryLetter) {
    // The browser's UTF-8 copy, taken by the watcher, then the text form.
    ImportDatabase db;
    WatchedWindow w(db.dm());
    db.RouteLog(&w.solar.Log);
    // Passes both forms together, as a browser copy places them on the clipboard.
    ClipboardChanged(w, HtmlView(), TextView());
    EXPECT_EQ(Bodies(w.solar.Log).back(), "Message: Solar system 2:40 processed successfully");
    EXPECT_EQ(Stored(db), Expected());
    EXPECT_EQ(db.Query("SELECT group_concat(Name||'='||Ranking, ' ') FROM (SELECT * FROM tblAlliance ORDER BY ID)"),
              "Nordlicht=3 Café Society=4 Zürich=5 Øresund=6 Alpenbund=7 A & B=8");

    // The text form runs over the same database: an unchanged Stored and a player count of 6 mean
    // its lossy names matched the existing rows instead of adding new players.
    w.solar.Log.clear();
    w.solar.text = TextView();
    ProcessSolarSystem(db.dm(), w.solar);
    EXPECT_EQ(Bodies(w.solar.Log), std::vector<std::string>{"Message: Solar system 2:40 processed successfully"})
        << "the text form names the same players and alliances";
    EXPECT_EQ(Stored(db), Expected());
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblPlayer"), "6");

    // The text form alone, into an empty database.
    ImportDatabase text;
    FakeSolarPage page;
    page.text = TextView();
    ProcessSolarSystem(text.dm(), page);
    EXPECT_EQ(Stored(text), Expected());
}

// Jörg's planet is reported, then Jürg's: each keeps his own alliance.
TEST(ForeignLettersImportTest, SpyReportsAndCombatsKeepJoergAndJuergApart) {
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    FakeSpyPage spy;
    for (const Position& p : View()) {
        spy.Log.clear();
        const AnsiString report = Cp("Intel on " + p.planet + " [2:40:" + std::to_string(p.at) +
                                     "] time 07-23 14:05:09\r\nMetal: 12000\tCrystal: 8000\r\nDeuterium: "
                                     "3000\tEnergy: 150\r\nCounter-espionage chance: 12%");
        spy.memo = report;
        spy.player = Cp(p.player);
        spy.alliance = Cp(p.alliance);
        ProcessSpyReports(db.dm(), spy);
        EXPECT_EQ(Bodies(spy.Log), std::vector<std::string>{"Message: Spy report on 2:40:" + std::to_string(p.at) +
                                                            " processed successfully"});
        // The report again finds its owner by the planet.
        spy.memo = report;
        // Cleared so that the preview must fill the owner in from the database by the planet's
        // coordinates.
        spy.player = spy.alliance = "";
        PreviewSpyReportOwner(db.dm(), spy);
        EXPECT_TRUE(spy.found);
        EXPECT_EQ(AnsiToUtf8(spy.player), p.player);
        EXPECT_EQ(AnsiToUtf8(spy.alliance), p.alliance);
    }
    EXPECT_EQ(Stored(db), Expected());

    // Jörg (the user) attacks Jürg: the defender's levels go to Jürg alone.
    FakeCombatPage combat;
    db.RouteLog(&combat.Log);
    combat.you = Cp("Jörg");
    combat.text = Cp("The following fleets clashed at 07-24 10:00:00:\r\nAttacker Jörg (2:40:3)\r\nWeapon: 100% "
                     "Shields: 90% Armour: 110%\r\nType\tLight Fighter\r\nNumber\t50\r\nDefender Jürg (2:40:7)\r\n"
                     "Weapon: 80% Shields: 70% Armour: 60%\r\nAttacker wins. Loot: 10 metal, 20 crystal, 5 "
                     "deuterium.\r\nAttacker losses: 3000 units\r\nDefender losses: 15000 units\r\nDebris field: 4500 "
                     "metal and 3000 crystal.");
    ProcessCombatReport(db.dm(), combat);
    EXPECT_EQ(Bodies(combat.Log).back(), "Message: Combat report on 2:40:7 processed successfully");
    // LIKE 'J%rg' matches both players. The attacker's Weapon: 100% leaves Jörg without a value
    // ("-"), while the defender's Weapon: 80% is stored for Jürg alone as 8.
    EXPECT_EQ(db.Query("SELECT group_concat(Name||'='||IFNULL(WeaponTechnology,'-'), ' ') FROM (SELECT * FROM "
                       "tblPlayer WHERE Name LIKE 'J%rg' ORDER BY ID)"),
              "Jörg=- Jürg=8");
    EXPECT_EQ(Stored(db), Expected());
}

TEST(ForeignLettersImportTest, AllianceStatisticsStoreEachNameAsWritten) {
    ImportDatabase db("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    FakeAlliancePage page;
    // "Z?rich" stands beside "Zürich" and must stay a separate alliance, not merge with it where
    // the letter is lost.
    const std::vector<std::string> names = {"Malmö", "Zürich", "Ω", "Café Society", "Ace 😀", "Z?rich"};
    std::string stats;
    for (size_t i = 0; i < names.size(); ++i)
        stats += std::to_string(i + 1) + "\t*\t" + names[i] + "\t \t" + std::to_string(i + 2) + "\t1.000\t500\r\n";
    // Imported twice: the second pass must update the same rows, and the query result is checked
    // after each pass.
    for (int copy = 0; copy < 2; ++copy) {
        page.Log.clear();
        page.text = Cp(stats);
        ProcessAlliances(db.dm(), page);
        EXPECT_EQ(db.Query("SELECT group_concat(Name||'='||Ranking, ' ') FROM (SELECT * FROM tblAlliance WHERE ID > 1 "
                           "ORDER BY Ranking)"),
                  "Malmö=1 Zürich=2 Ω=3 Café Society=4 Ace 😀=5 Z?rich=6");
    }
    EXPECT_EQ(db.Query("SELECT count(*) FROM tblAlliance"), "7");
}

}  // namespace
