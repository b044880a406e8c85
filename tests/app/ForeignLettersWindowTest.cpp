// Names with letters the code page lacks through the main window: a galaxy
// view copied in the browser, the players' grid that shows them, the copy
// back to the clipboard, and a name pasted from a program that left a NUL in
// it.
#include <gtest/gtest.h>

#include <string>

#include "grid/DBGridGxImpExp.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

std::string Row(int At, const std::string& Planet, const std::string& Player, const std::string& Alliance) {
    return "<tr>\n<th><a href=\"#\">" + std::to_string(At) + "</a></th>\n<th></th>\n<th>" + Planet +
           "</th>\n<th></th>\n<th></th>\n<th><a href=\"#\" title=\"Player " + Player + " ranked 7.\"><span>" + Player +
           "</span></a></th>\n<th><a href=\"#\" title=\"Alliance " + Alliance + " ranked 3 with 12 members\">" +
           Alliance + "</a></th>\n<th>-</th>\n</tr>\r\n";
}

// In UTF-8, "é" as the entity some browsers write.
const std::string kView =
    "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000009999\r\nStartFragment:0000000141\r\n"
    "EndFragment:0000009963\r\n<html><body>\r\n<!--StartFragment--><table>\r\n"
    "<tr><td colspan=\"8\">Solar system 2:40</td></tr>\r\n"
    "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td><td>Alliance</td>"
    "<td>Action</td></tr>\r\n" +
    Row(3, "Berlin", "Jörg", "Nordlicht") + Row(4, "Malmö", "Søren Caf&eacute;-Müller", "Caf&eacute; Society") +
    Row(5, "Bjørn", "Ω", "Zürich") + Row(6, "Tokyo", "Ace 😀 Pilot", "Nordlicht") +
    Row(7, "Zürich", "Jürg", "Alpenbund") + "</table><!--EndFragment-->\r\n</body></html>";

std::string ClipboardText() {
    std::string text;
    ClipboardBackend().GetData("text/plain", text);
    return text;
}

TEST(ForeignLettersWindowTest, NamesAreShownCopiedAndStoredAsWritten) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');");
    const std::string db = f.folder.File("Tesk.mdb");
    w->mnuWatchClipboard->SetChecked(true);
    ClipboardBackend().SetData(
        {{"text/html", kView}, {"text/plain", "Solar system 2:40\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\n"}});
    w->ClipboardChanged(nullptr);
    Application->ProcessMessages();
    ASSERT_EQ(LastLog(w), "Message: Solar system 2:40 processed successfully");
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(p.Name||'/'||a.Name, ', ') FROM (SELECT * FROM tblPlayer ORDER BY "
                           "ID) p JOIN tblAlliance a ON a.ID=p.AllianceID"),
              "Jörg/Nordlicht, Søren Café-Müller/Café Society, Ω/Zürich, Ace 😀 Pilot/Nordlicht, Jürg/Alpenbund");

    // The players' grid shows them, and copies them back as they were written.
    f.ShowPage(w->tsViewPlayer);
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-foreign-names-players.png"));  // looked at by hand
    GridCopyToClipboard(w->grdPlayer, true);
    const std::string copied = ClipboardText();
    for (const char* name : {"Jörg", "Jürg", "Søren Café-Müller", "Ω", "Ace 😀 Pilot", "Café Society", "Zürich"})
        EXPECT_NE(copied.find(name), std::string::npos) << name << " in " << copied;
    EXPECT_EQ(copied.find("&#"), std::string::npos) << copied;

    // A name another program left a NUL in: "Your ingame name" takes all of it.
    f.ShowPage(w->tsProcessCombatReports);
    w->edtPlayerName->SetText("");
    w->SetActiveControl(w->edtPlayerName);
    Application->ProcessMessages();
    ASSERT_EQ(GetFocus(), w->edtPlayerName->Handle());
    ClipboardBackend().SetData({{"text/plain", std::string("Søren\0 Café-Müller", 21)}});
    SimulateKey(w->edtPlayerName->Handle(), 'V', ssCtrl);
    Application->ProcessMessages();
    EXPECT_EQ(AnsiToUtf8(w->edtPlayerName->Text()), "Søren Café-Müller");
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-foreign-names-combat-page.png"));  // looked at by hand
    // And copied from the box again, it is the name as written.
    SendMessage(w->edtPlayerName->Handle(), EM_SETSEL, 0, -1);
    SimulateKey(w->edtPlayerName->Handle(), 'C', ssCtrl);
    Application->ProcessMessages();
    EXPECT_EQ(ClipboardText(), "Søren Café-Müller");
    // A part of it: the box's positions are its characters.
    w->edtPlayerName->SetSelStart(1);
    w->edtPlayerName->SetSelLength(static_cast<int>(Utf8ToAnsi("øren").size()));
    EXPECT_EQ(AnsiToUtf8(w->edtPlayerName->SelText()), "øren");
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

}  // namespace
