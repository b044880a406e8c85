// Names with brackets and "&" through the main window: a solar-system view
// copied in the browser makes a player and an alliance after the program
// started, and the spy page's owner preview of a report on "[NOVA] Prime"
// then finds both when the box is left.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

// Position 4 "[NOVA] Prime" of "[X]Zorn" in "Star & Co", in UTF-8 with the
// entities a browser writes.
const char* const kView =
    "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000001400\r\nStartFragment:0000000141\r\n"
    "EndFragment:0000001364\r\n<html><body>\r\n<!--StartFragment--><table>\r\n"
    "<tr><td colspan=\"8\">Solar system 3:118</td></tr>\r\n"
    "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td><td>Alliance</td>"
    "<td>Action</td></tr>\r\n"
    "<tr>\n<th><a href=\"#\">4</a></th>\n<th><img src=\"p.gif\"></th>\n<th>[NOVA] Prime</th>\n<th></th>\n<th></th>\n"
    "<th><a href=\"#\" title=\"Player [X]Zorn ranked 7.\"><span class='status_noob'>[X]Zorn</span></a></th>\n"
    "<th><a href=\"#\" title=\"Alliance Star &amp; Co ranked 3 with 12 members\">Star &amp; Co</a></th>\n"
    "<th>-</th>\n</tr>\r\n</table><!--EndFragment-->\r\n</body></html>";
const char* const kViewText =
    "Solar system 3:118\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n"
    "4 \t \t[NOVA] Prime\t\t \t[X]Zorn (n)\tStar & Co\t \t\r\n";
const char* const kReport =
    "Intel on [NOVA] Prime [3:118:4] time 07-23 14:05:09\r\nMetal: 12.000\tCrystal: 8000\r\n"
    "Deuterium: 3000\tEnergy: 150\r\nCounter-espionage chance: 12%";

TEST(MainWindowNamesTest, TheOwnerPreviewFindsAPlayerAndAnAllianceMadeAfterStart) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    ASSERT_LT(w->cmbAlliance->Items()->IndexOf("Star & Co"), 0);

    w->Clipboard->Open();
    w->Clipboard->Clear();
    w->Clipboard->SetAsHTML(kView);
    w->Clipboard->SetAsText(kViewText);
    w->Clipboard->Close();
    w->ClipboardChanged(nullptr);
    Application->ProcessMessages();
    ASSERT_EQ(LastLog(w), "Message: Solar system 3:118 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT t.PlanetName||'/'||p.Name||'/'||p.Rank||'/'||a.Name||'/'||a.Ranking||'/'||a.Members "
                           "FROM tblPlanet t JOIN tblPlayer p ON p.ID=t.PlayerID JOIN tblAlliance a ON "
                           "a.ID=p.AllianceID"),
              "[NOVA] Prime/[X]Zorn/7/Star & Co/3/12");

    // The report pasted into the spy box; leaving the box shows its owner.
    f.ShowPage(w->tsProcessSpyReports);
    w->cmbPlayer->SetText("");
    w->cmbAlliance->SetText("");
    w->memSpy->SetFocus();
    Application->ProcessMessages();
    w->Clipboard->SetAsText(kReport);
    SimulateKey(w->memSpy->Handle(), 'V', ssCtrl);
    Application->ProcessMessages();
    ASSERT_EQ(w->memSpy->Text(), kReport);
    w->grpRating->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(w->lblPlanetFound->Caption(), "found");
    EXPECT_EQ(w->cmbPlayer->Text(), "[X]Zorn");
    EXPECT_EQ(w->cmbAlliance->Text(), "Star & Co");
    EXPECT_TRUE(f.dialogs->Messages.empty());

    SimulateClick(w->btnProcessSpyReport->Handle(), 10, 10);
    Application->ProcessMessages();
    EXPECT_EQ(LastLog(w), "Message: Spy report on 3:118:4 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT t.PlanetName||'/'||t.Metal||'/'||p.Name||'/'||a.Name FROM tblPlanet t JOIN "
                           "tblPlayer p ON p.ID=t.PlayerID JOIN tblAlliance a ON a.ID=p.AllianceID"),
              "[NOVA] Prime/12000/[X]Zorn/Star & Co");
    EXPECT_EQ(w->memSpy->Text(), "");
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

}  // namespace
