// The solar-system page of the main window: its editor, the import run by the
// button and by Enter (a text that is no view kept as typed), the Paste
// command into the editor and into an edit control, the clipboard watcher
// taking a copied view, and text views pasted by hand with their empty
// positions cut short and a footer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/TeEdit.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "platform/gui/Timers.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

// Position 1 a planet with a moon, position 2 empty, position 3 a planet
// whose owner's name is "Ivan" in Cyrillic letters (UTF-8, as a browser
// copies it).
const char* const kView =
    "<html><head><meta charset=\"utf-8\"></head><body><table>\r\n"
    "<tr><td colspan=\"8\">Solar system 2:345</td></tr>\r\n"
    "<tr><td>Pos</td><td>Planet</td><td>Name</td><td>Moon</td><td>Debris</td><td>Player</td><td>Alliance</td>"
    "<td>Action</td></tr>\r\n"
    "<tr>\n<th><a href=\"#\">1</a></th>\n<th><img src=\"p.gif\"></th>\n<th>Harbour</th>\n<th><img src=\"m.gif\"></th>\n"
    "<th></th>\n<th><a title=\"Player Bravo ranked 42.\"><span class='status_inactive'>Bravo</span></a></th>\n"
    "<th><a title=\"Alliance ABC ranked 5 with 10 members\">ABC</a></th>\n<th>-</th>\n</tr>\r\n"
    "<tr>\n<th><a href=\"#\">2</a></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n<th></th>\n</tr>\r\n"
    "<tr>\n<th><a href=\"#\">3</a></th>\n<th><img src=\"p.gif\"></th>\n<th>Dacha</th>\n<th></th>\n<th></th>\n"
    "<th><span>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD</span></th>\n<th></th>\n<th>-</th>\n</tr>\r\n"
    "</table></body></html>";
const char* const kViewText = "Solar system 2:345\r\nPos\tPlanet\tName\r\n1\t \tHarbour";

void PutOnClipboard(TfrmMain* w, const AnsiString& Html, const AnsiString& Text) {
    w->Clipboard->Open();
    w->Clipboard->Clear();
    if (!Html.empty()) w->Clipboard->SetAsHTML(Html);
    if (!Text.empty()) w->Clipboard->SetAsText(Text);
    w->Clipboard->Close();
}

const char* const kPlanets = "SELECT group_concat(PlanetID||':'||PlanetName||':'||IsMoon, ' ') FROM "
                             "(SELECT * FROM tblPlanet WHERE GalaxyID=2 AND SolarsystemID=345 "
                             "ORDER BY PlanetID, IsMoon)";

class MainWindowSolarSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = f.Open();
        db = f.folder.File("Tesk.mdb");
        ASSERT_TRUE(dmMain->OpenDatabase(db, "Data Source=%s"));
        w->SetActiveLanguage("English");
    }
    MainWindowFixture f;
    TfrmMain* w = nullptr;
    std::string db;
};

TEST_F(MainWindowSolarSystemTest, TheEditorsViewIsStoredByTheButtonAndByEnter) {
    ASSERT_NE(w->memSolarSystem, nullptr);
    EXPECT_EQ(w->memSolarSystem->Parent(), w->tsSolarSystem);
    ASSERT_TRUE(w->actProcessSolarSystem->Enabled());

    w->actProcessSolarSystem->Execute();
    EXPECT_EQ(LastLog(w), "Error processing solar system: Nothing to process");

    // The raw HTML bytes as a user could paste them by hand: the table is read
    // and the editor emptied.
    w->memSolarSystem->SetText(Utf8ToAnsi(kView));
    w->actProcessSolarSystem->Execute();
    EXPECT_EQ(LastLog(w), "Message: Solar system 2:345 processed successfully");
    EXPECT_EQ(QuerySql(db, kPlanets), "1:Harbour:0 1:Harbour:1 3:Dacha:0");
    EXPECT_EQ(w->memSolarSystem->GetText(), "");
    EXPECT_TRUE(w->actProcessSolarSystem->Enabled());

    // Enter runs the import too; a broken view keeps its text for mending.
    w->memSolarSystem->SetText("Solar system x:y <table>");
    WORD enter = VK_RETURN;
    w->memSolarSystemKeyUp(w->memSolarSystem, enter, TShiftState());
    EXPECT_EQ(LastLog(w), "Error processing solar system: 'Solar system x:x' not found");
    EXPECT_EQ(w->memSolarSystem->GetText(), "Solar system x:y <table>");
    WORD other = 'A';
    w->memSolarSystem->SetText("");
    const int lines = w->memLog->Lines()->Count();
    w->memSolarSystemKeyUp(w->memSolarSystem, other, TShiftState());
    EXPECT_EQ(w->memLog->Lines()->Count(), lines);
}

TEST_F(MainWindowSolarSystemTest, PasteGivesTheEditorTheHtmlFormAndAnEditItsText) {
    // Shown, so that its controls can take the focus.
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    w->Show();
    ASSERT_TRUE(w->actPaste->Enabled());
    w->pcMain->SetActivePage(w->tsSolarSystem);
    w->SetActiveControl(w->memSolarSystem);

    // The HTML form, decoded from UTF-8: the owner keeps his Cyrillic letters.
    PutOnClipboard(w, kView, kViewText);
    w->memSolarSystem->SetText("old text");
    w->actPaste->Execute();
    const AnsiString pasted = w->memSolarSystem->GetText();
    EXPECT_NE(pasted.find("<table>"), AnsiString::npos);
    EXPECT_NE(pasted.find("<span>\xC8\xE2\xE0\xED</span>"), AnsiString::npos);
    EXPECT_EQ(pasted.find("old text"), AnsiString::npos);

    // Text alone is still a view the import reads; nothing on the clipboard
    // leaves the editor as it was.
    PutOnClipboard(w, "", kViewText);
    w->actPaste->Execute();
    EXPECT_EQ(w->memSolarSystem->GetText(), kViewText);
    PutOnClipboard(w, "", "");
    w->actPaste->Execute();
    EXPECT_EQ(w->memSolarSystem->GetText(), kViewText);

    // An edit control pastes the text at its caret.
    w->pcMain->SetActivePage(w->tsProcessCombatReports);
    w->SetActiveControl(w->edtPlayerName);
    w->edtPlayerName->SetText("");
    PutOnClipboard(w, kView, "Alpha");
    w->actPaste->Execute();
    EXPECT_EQ(w->edtPlayerName->Text(), "Alpha");

    // Other controls take nothing.
    w->SetActiveControl(w->cbxSubstractFleet);
    w->actPaste->Execute();
    EXPECT_EQ(w->edtPlayerName->Text(), "Alpha");
    EXPECT_EQ(w->memSolarSystem->GetText(), kViewText);
}

// Ctrl+V leaves the caret after the pasted text, in sight, as the other
// paste boxes do: what the user types next follows the view.
TEST(MainWindowSolarSystemPaste, TheCaretEndsAfterThePastedText) {
    std::string longView = kViewText;
    for (int i = 4; i <= 60; ++i) longView += "\r\n" + std::to_string(i) + "\t \t";
    struct Case {
        const char* what;
        const char* before;  // the editor's text before the paste
        const char* html;
        std::string text;
    } const cases[] = {
        {"empty editor, a click far right on its first line", "", "", kViewText},
        {"an old text, the caret inside it", "old text\r\nsecond line", "", kViewText},
        {"the HTML form", "", kView, kViewText},
        {"more lines than the editor shows", "", "", longView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowFixture f;
        WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
        TfrmMain* w = f.Start();
        w->SetBounds(0, 0, 1000, 700);
        w->pcMain->SetActivePage(w->tsSolarSystem);
        Application->ProcessMessages();
        TTeMemo* memo = w->memSolarSystem;
        memo->SetText(c.before);
        memo->SetFocus();
        ResetDoubleClick();
        SimulateMouseMove(memo->Handle(), memo->ClientWidth() - 40, 8);
        SimulateClick(memo->Handle(), memo->ClientWidth() - 40, 8);
        Application->ProcessMessages();
        PutOnClipboard(w, c.html, c.text.c_str());
        SimulateKey(memo->Handle(), 'V', ssCtrl);
        Application->ProcessMessages();
        const AnsiString pasted = memo->GetText();
        if (c.html[0]) ASSERT_NE(pasted.find("<span>\xC8\xE2\xE0\xED</span>"), AnsiString::npos);
        else ASSERT_EQ(pasted, c.text);
        const TBufferCoord end = BufferCoord(static_cast<int>(memo->Lines()->Strings(memo->Lines()->Count() - 1).size()) + 1,
                                             memo->Lines()->Count());
        EXPECT_EQ(memo->CaretX(), end.Char);
        EXPECT_EQ(memo->CaretY(), end.Line);
        EXPECT_GE(memo->CaretY(), memo->TopLine());
        EXPECT_LT(memo->CaretY(), memo->TopLine() + memo->LinesInWindow());
        SimulateTyping(memo->Handle(), "Q");
        Application->ProcessMessages();
        EXPECT_EQ(memo->GetText(), pasted + "Q");
    }
}

// Enter typed on a text that is no view: the import fails and the editor
// stays as typed, the key's line break in it, the caret after that and the
// undo history whole, as in the spy box.
TEST(MainWindowSolarSystemEnter, AFailedImportKeepsTheTypedLineBreakCaretAndHistory) {
    MainWindowFixture f;
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    w->SetBounds(0, 0, 1000, 700);

    w->pcMain->SetActivePage(w->tsProcessSpyReports);
    w->memSpy->SetFocus();
    Application->ProcessMessages();
    SimulateTyping(w->memSpy->Handle(), "X hello");
    SimulateKey(w->memSpy->Handle(), VK_RETURN, 0, "\r");
    SimulateTyping(w->memSpy->Handle(), "world");
    EXPECT_EQ(LastLog(w), "Error processing spy report: Nothing to process");
    EXPECT_EQ(w->memSpy->Text(), "X hello\r\nworld");

    w->pcMain->SetActivePage(w->tsSolarSystem);
    TTeMemo* memo = w->memSolarSystem;
    memo->SetFocus();
    Application->ProcessMessages();
    SimulateTyping(memo->Handle(), "X hello");
    const int lines = w->memLog->Lines()->Count();
    SimulateKey(memo->Handle(), VK_RETURN, 0, "\r");
    Application->ProcessMessages();
    EXPECT_EQ(w->memLog->Lines()->Count(), lines + 1);
    EXPECT_EQ(memo->GetText(), "X hello\r\n");
    EXPECT_EQ(memo->CaretY(), 2);
    EXPECT_EQ(memo->CaretX(), 1);
    SimulateTyping(memo->Handle(), "world");
    EXPECT_EQ(memo->GetText(), "X hello\r\nworld");
    // Ctrl+Z takes back all that was typed.
    ASSERT_TRUE(memo->CanUndo());
    for (int i = 0; i < 20 && memo->CanUndo(); ++i) SimulateKey(memo->Handle(), 'Z', ssCtrl);
    EXPECT_EQ(memo->GetText(), "");
}

TEST_F(MainWindowSolarSystemTest, TheWatcherStoresACopiedView) {
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    PutOnClipboard(w, kView, kViewText);

    w->mnuWatchClipboard->SetChecked(false);
    w->ClipboardChanged(nullptr);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "0");
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsViewSpyReports);

    // What the user left in the box stays there: the copy is imported on its own.
    w->mnuWatchClipboard->SetChecked(true);
    w->memSolarSystem->SetText("what the user left");
    w->ClipboardChanged(nullptr);
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsSolarSystem);
    EXPECT_EQ(LastLog(w), "Message: Solar system 2:345 processed successfully");
    EXPECT_EQ(QuerySql(db, kPlanets), "1:Harbour:0 1:Harbour:1 3:Dacha:0");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlayer WHERE Name='\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD'"), "1");
    EXPECT_EQ(w->memSolarSystem->GetText(), "what the user left");
}


// The text form pasted by hand, "|" standing for a TAB. The copying program
// drops the trailing empty cells of an empty position, and the page may end
// with a footer that begins with a number.
AnsiString TextView(const std::string& Lines) {
    AnsiString out = "Solar system 2:345\r\nPos\tPlanet\tName\tMoon\tDebris\tPlayer\tAlliance\tAction\r\n";
    for (char c : Lines) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c == '|' ? '\t' : c;
    }
    // The editor keeps no empty last line.
    if (out.ends_with("\r\n")) out.resize(out.size() - 2);
    return out;
}

// The log pane's lines from the index on, without their time stamps.
std::vector<std::string> LogFrom(TfrmMain* w, int First) {
    std::vector<std::string> lines;
    for (int i = First; i < w->memLog->Lines()->Count(); ++i) {
        const std::string line = w->memLog->Lines()->Strings(i);
        const size_t p = line.find(" - ");
        lines.push_back(p == std::string::npos ? line : line.substr(p + 3));
    }
    return lines;
}

const char* const kAllStored = "1:Harbour:0 1:Harbour:1 2:Gone:0 3:Dacha:0 4:Far:0 6:Quiet:0";

TEST(MainWindowSolarSystemTextTest, PastedTextViewsAndTheRowsTheyLeave) {
    // Bravo's planet with its moon at 1 and Ivan's at 3, which the views
    // show as they are; Zed's colonies at 2, 4 and 6, which they show empty
    // or leave out.
    const char* const stored =
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'ABC');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Zed', 1), (2, 'Bravo', 2), (3, 'Ivan', 1);"
        "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID) VALUES "
        "(2, 345, 1, 0, 'Harbour', 2), (2, 345, 1, 1, 'Harbour', 2), (2, 345, 3, 0, 'Dacha', 3), "
        "(2, 345, 2, 0, 'Gone', 1), (2, 345, 4, 0, 'Far', 1), (2, 345, 6, 0, 'Quiet', 1);";
    const std::string planets = "1 | |Harbour (*)| | |Bravo|ABC (*)| |\n";
    const std::string zed = "Warning: Player Zed (<none>) has destroyed colony [2:345:";
    const std::string gone = "Warning: Planet Gone [2:345:2] has been destroyed";
    const std::string far = "Warning: Planet Far [2:345:4] has been destroyed";
    const std::string quiet = "Warning: Planet Quiet [2:345:6] has been destroyed";
    const std::string success = "Message: Solar system 2:345 processed successfully";
    struct Case {
        const char* what;
        AnsiString view;
        std::vector<std::string> log;
        const char* rows;
    } const cases[] = {
        {"empty positions with seven TABs, planets with eight",
         TextView(planets + "2|||||||\n3 | |Dacha|||Ivan|| |\n4 \t\n5||||||||\n6|\t \t\n"),
         {zed + "2]", gone, zed + "4]", far, zed + "6]", quiet, success},
         "1:Harbour:0 1:Harbour:1 3:Dacha:0"},
        {"a footer after every position",
         TextView(planets + "2|||||||\n3 | |Dacha|||Ivan|| |\n4|||||||\n5|||||||\n6|||||||\n7|||||||\n8|||||||\n"
                            "9|||||||\n10|||||||\n11|||||||\n12|||||||\n13|||||||\n14|||||||\n15|||||||\n"
                            "3 planets populated\n"),
         {zed + "2]", gone, zed + "4]", far, zed + "6]", quiet, success},
         "1:Harbour:0 1:Harbour:1 3:Dacha:0"},
        {"a footer after a view that lacks positions",
         TextView(planets + "2|||||||\n5|||||||\n3 planets populated\n1 more line\n"),
         {zed + "2]", gone, success},
         "1:Harbour:0 1:Harbour:1 3:Dacha:0 4:Far:0 6:Quiet:0"},
        {"a view whose TABs were lost", TextView("1   Harbour (*)   Bravo ABC (*)\n2\n4\n6\n"),
         {"Error processing solar system: Line of position 1 does not have the solar system view's layout: "
          "1   Harbour (*)   Bravo ABC (*)"},
         kAllStored},
        {"a planet's line short of its empty cells",
         TextView(planets + "2|||||||\n3 | |Dacha|||Ivan|\n"),
         {"Error processing solar system: Line of position 3 does not have the solar system view's layout: "
          "3 \t \tDacha\t\t\tIvan\t"},
         kAllStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowFixture f;
        const std::string db = f.folder.File("Tesk.mdb");
        ExecSql(db, stored);
        WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
        TfrmMain* w = f.Start();
        w->pcMain->SetActivePage(w->tsSolarSystem);
        w->SetActiveControl(w->memSolarSystem);
        PutOnClipboard(w, "", c.view);
        w->memSolarSystem->SetText("");
        w->actPaste->Execute();
        ASSERT_EQ(w->memSolarSystem->GetText(), c.view);
        const int first = w->memLog->Lines()->Count();
        w->actProcessSolarSystem->Execute();
        EXPECT_EQ(LogFrom(w, first), c.log);
        EXPECT_EQ(QuerySql(db, kPlanets), c.rows);
        // A refused view stays in the editor for mending.
        EXPECT_EQ(w->memSolarSystem->GetText(), c.log.back().starts_with("Error") ? c.view : AnsiString());
    }
}

// A text view of a system a browser copy stored before shows no ranks: the
// players' and alliances' ranks stay as stored. With "Delete planets which
// do not longer exist" unticked, a position the text shows empty keeps its
// planet, as it does in the browser's form.
TEST(MainWindowSolarSystemTextTest, ATextViewKeepsTheRanksAndTheDeleteBoxGovernsIt) {
    MainWindowFixture f;
    const std::string db = f.folder.File("Tesk.mdb");
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    w->mnuWatchClipboard->SetChecked(true);
    PutOnClipboard(w, kView, kViewText);
    w->ClipboardChanged(nullptr);
    ASSERT_EQ(QuerySql(db, kPlanets), "1:Harbour:0 1:Harbour:1 3:Dacha:0");
    ExecSql(db, "UPDATE tblPlayer SET Rank=2871 WHERE Name<>'Bravo';");
    const char* const ranks = "SELECT group_concat(Name||':'||IFNULL(Rank,'-'), ' ') FROM "
                              "(SELECT Name, Rank FROM tblPlayer ORDER BY Name)";
    const std::string before = QuerySql(db, ranks);
    ASSERT_NE(before.find("Bravo:42"), std::string::npos);

    // The box unticked by a click, the text view pasted with Ctrl+V and stored with Enter.
    ASSERT_TRUE(w->cbxDeletePlanets->Checked());
    SimulateClick(w->cbxDeletePlanets->Handle(), 5, 5);
    ASSERT_FALSE(w->cbxDeletePlanets->Checked());
    w->mnuWatchClipboard->SetChecked(false);
    PutOnClipboard(w, "", TextView("1 | |Harbour| | |Bravo|ABC| |\n2|||||||\n3|||||||\n"));
    w->memSolarSystem->SetFocus();
    SimulateKey(w->memSolarSystem->Handle(), 'V', ssCtrl);
    SimulateKey(w->memSolarSystem->Handle(), VK_RETURN);
    EXPECT_EQ(LastLog(w), "Message: Solar system 2:345 processed successfully");
    EXPECT_EQ(QuerySql(db, ranks), before);
    EXPECT_EQ(QuerySql(db, "SELECT Ranking||'/'||Members FROM tblAlliance WHERE Name='ABC'"), "5/10");
    EXPECT_EQ(QuerySql(db, kPlanets), "1:Harbour:0 1:Harbour:1 3:Dacha:0");
}

// Answers the next popup menu as a user does: once it is open, its items are
// noted (and its picture saved when asked), the pointer goes onto the item of
// the caption and clicks it; a menu still open after that is closed with Esc.
// The timer lives in the test's frame and is stopped when the click returns.
class TMenuChooser {
public:
    explicit TMenuChooser(TWinControl* Box) : box_(Box), timer_(nullptr) {
        timer_.SetEnabled(false);
        timer_.SetInterval(10);
        timer_.SetOnTimer(MakeEvent(this, &TMenuChooser::Tick));
    }
    // A right click at the box's point, the item of Caption chosen from the
    // menu it opens. Answers the menu's items, "" when no menu opened.
    std::string RightClick(TPoint At, const AnsiString& Caption, const AnsiString& Picture = "") {
        caption_ = Caption;
        picture_ = Picture;
        shown_.clear();
        clicked_ = false;
        timer_.SetEnabled(true);
        ResetDoubleClick();
        SimulateMouseMove(box_->Handle(), At.X, At.Y);
        SimulateClick(box_->Handle(), At.X, At.Y, 0, TSimButton::Right);
        timer_.SetEnabled(false);
        Application->ProcessMessages();
        return shown_;
    }

private:
    void Tick(TObject*) {
        const AnsiString items = OpenMenuItems();
        if (items.empty()) return;
        if (clicked_) {
            SimulateKey(box_->Handle(), VK_ESCAPE);
            return;
        }
        clicked_ = true;
        shown_ = items;
        if (!picture_.empty()) SaveOpenMenuImage(picture_);
        if (!SimulateOpenMenuClick(caption_)) SimulateKey(box_->Handle(), VK_ESCAPE);
    }
    TWinControl* box_;
    TTimer timer_;
    AnsiString caption_, picture_;
    std::string shown_;
    bool clicked_ = false;
};

// The solar-system box has the edit menu of every other text box: a right
// click opens it over the box, its items greyed where they cannot act, and
// the item clicked acts on the box's text and its undo history.
TEST(MainWindowSolarSystemEditMenu, ItsItemsActOnTheTextAndItsHistory) {
    MainWindowFixture f;
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    w->SetBounds(0, 0, 1000, 700);
    w->pcMain->SetActivePage(w->tsSolarSystem);
    Application->ProcessMessages();
    TTeMemo* memo = w->memSolarSystem;
    memo->SetFocus();
    Application->ProcessMessages();
    const AnsiString copied = "Harbour 2:345:1\r\nDacha 2:345:3";
    PutOnClipboard(w, "", copied);
    TMenuChooser menu(memo);
    const TPoint at(60, 10);

    EXPECT_EQ(menu.RightClick(at, "Paste", "/tmp/tesk-solar-box-edit-menu.png"),
              "Undo (grey)|Cut (grey)|Copy (grey)|Paste|Delete (grey)|Select All (grey)");
    EXPECT_EQ(memo->GetText(), copied);
    // Pasted, not processed.
    EXPECT_EQ(QuerySql(f.folder.File("Tesk.mdb"), "select count(*) from tblPlanet"), "0");

    EXPECT_EQ(menu.RightClick(at, "Undo"), "Undo|Cut (grey)|Copy (grey)|Paste|Delete (grey)|Select All");
    EXPECT_EQ(memo->GetText(), "");

    SimulateTyping(memo->Handle(), "Harbour");
    EXPECT_EQ(menu.RightClick(at, "Select All"), "Undo|Cut (grey)|Copy (grey)|Paste|Delete (grey)|Select All");
    EXPECT_EQ(memo->SelText(), "Harbour");
    EXPECT_EQ(menu.RightClick(at, "Cut"), "Undo|Cut|Copy|Paste|Delete|Select All (grey)");
    EXPECT_EQ(memo->GetText(), "");
    EXPECT_EQ(Clipboard()->AsText(), "Harbour");
    // The cut goes back as one step, and so does the typing before it.
    menu.RightClick(at, "Undo");
    EXPECT_EQ(memo->GetText(), "Harbour");
    for (int i = 0; i < 20 && memo->CanUndo(); ++i) menu.RightClick(at, "Undo");
    EXPECT_EQ(memo->GetText(), "");

    // A read-only box offers what leaves its text as it is.
    memo->SetText("Harbour");
    memo->SetReadOnly(true);
    EXPECT_EQ(menu.RightClick(at, "Select All"),
              "Undo (grey)|Cut (grey)|Copy (grey)|Paste (grey)|Delete (grey)|Select All");
    EXPECT_EQ(menu.RightClick(at, "Copy"),
              "Undo (grey)|Cut (grey)|Copy|Paste (grey)|Delete (grey)|Select All (grey)");
    EXPECT_EQ(memo->GetText(), "Harbour");
}

}  // namespace
