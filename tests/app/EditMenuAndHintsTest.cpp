// The right mouse button and the hints in the main window, as a user meets
// them: a right click in the spy paste box or the log opens the edit menu
// (its items greyed where they cannot act) and its Paste only pastes; with
// Help > Hints checked the pointer resting on a navigator button, a button or
// a grid shows that control's hint, and nothing once Hints is unchecked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Clipboard.h"
#include "platform/gui/InputSimulation.h"
#include "platform/gui/Menus.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

// The menu's items as "Caption" or "Caption(grey)", lines left out.
std::string ItemsOf(TPopupMenu* Menu) {
    std::string out;
    for (int i = 0; i < Menu->Items()->Count(); ++i) {
        TMenuItem* item = Menu->Items()->Items(i);
        if (item->IsLine()) continue;
        if (!out.empty()) out += " ";
        out += StripHotkey(item->Caption());
        if (!item->Enabled()) out += "(grey)";
    }
    return out;
}

// A right click at the box's point; the menu it opens is answered with the
// item of that caption ("" dismisses it). Answers the items shown, "" when
// no menu opened.
std::string RightClick(TWinControl* Box, TPoint At, const std::string& Choose) {
    std::string shown;
    SetPopupMenuRunner([&](TPopupMenu* Menu, TPoint) -> TMenuItem* {
        shown = ItemsOf(Menu);
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            if (!Choose.empty() && StripHotkey(Menu->Items()->Items(i)->Caption()) == Choose)
                return Menu->Items()->Items(i);
        return nullptr;
    });
    ResetDoubleClick();
    SimulateClick(Box->Handle(), At.X, At.Y, 0, TSimButton::Right);
    Application->ProcessMessages();
    SetPopupMenuRunner(nullptr);
    return shown;
}

TEST(MainWindowEditMenu, TheSpyBoxPastesFromItsMenuAndTheLogOnlyCopies) {
    MainWindowFixture fx;
    TfrmMain* w = fx.ShowOn("");
    fx.ShowPage(w->tsProcessSpyReports);
    const std::string log = w->memLog->Text();
    const std::string report = "Resources on Homeworld [1:2:3] (Player 'Someone')\r\nMetal: 1.000";
    Clipboard()->SetAsText(report);
    w->memSpy->SetFocus();
    EXPECT_EQ(RightClick(w->memSpy, TPoint(40, 30), "Paste"),
              "Undo(grey) Cut(grey) Copy(grey) Paste Delete(grey) Select All(grey)");
    EXPECT_EQ(w->memSpy->Text(), report);
    // Pasted, not processed: no planet and the log as it was.
    EXPECT_EQ(QuerySql(fx.folder.File("Tesk.mdb"), "select count(*) from tblPlanet"), "0");
    EXPECT_EQ(w->memLog->Text(), log);
    // Its Undo takes the paste back.
    EXPECT_EQ(RightClick(w->memSpy, TPoint(40, 30), "Undo"), "Undo Cut(grey) Copy(grey) Paste Delete(grey) Select All");
    EXPECT_EQ(w->memSpy->Text(), "");

    // The log is read-only: it copies and selects, nothing more.
    w->memLog->Lines()->Add("12-13 07:00:00 - Nothing to process");
    Clipboard()->Clear();
    EXPECT_EQ(RightClick(w->memLog, TPoint(40, 10), "Select All"),
              "Undo(grey) Cut(grey) Copy(grey) Paste(grey) Delete(grey) Select All");
    EXPECT_EQ(RightClick(w->memLog, TPoint(40, 10), "Copy"),
              "Undo(grey) Cut(grey) Copy Paste(grey) Delete(grey) Select All(grey)");
    EXPECT_EQ(Clipboard()->AsText(), w->memLog->Text());
}

class MainWindowHints : public testing::Test {
protected:
    void SetUp() override {
        SetTickSource([this] { return tick; });
        w = fx.ShowOn("");
    }
    void TearDown() override { SetTickSource(nullptr); }
    // The hint shown after the pointer rests on the control's point; "" for none.
    std::string HintAfterRest(TControl* Control, TPoint At) {
        // From elsewhere first, so that each rest starts a new hint.
        SimulateMouseMove(w->sbMain->Handle(), 5, 5);
        tick += 5000;
        Application->ProcessMessages();
        TPoint p = Control->ClientToScreen(At);
        auto* window = dynamic_cast<TWinControl*>(Control);
        TWinControl* target = window ? window : Control->Parent();
        p = target->ScreenToClient(p);
        SimulateMouseMove(target->Handle(), p.X, p.Y);
        tick += static_cast<DWORD>(Application->HintPause()) + 50;
        Application->ProcessMessages();
        THintWindow* hint = Application->HintWindow();
        if (!hint || !hint->HandleAllocated() || !IsWindowVisible(hint->Handle())) return "";
        return hint->Caption();
    }
    DWORD tick = 1000000;
    MainWindowFixture fx;
    TfrmMain* w = nullptr;
};

TEST_F(MainWindowHints, AControlsHintShowsWhileHintsIsCheckedAndNotOnceUnchecked) {
    ASSERT_TRUE(w->mnuHints->Checked());
    struct Case {
        const char* name;
        TTabSheet* page;
        TControl* control;
        TPoint at;
        std::string hint;
    } const cases[] = {
        {"a navigator button", w->tsViewAlliance, w->dbnavAlliances->Buttons(nbFirst), TPoint(5, 5), "First record"},
        {"the alliances' Next record", w->tsViewAlliance, w->dbnavAlliances->Buttons(nbNext), TPoint(10, 8),
         "Next record"},
        {"the players' Insert record", w->tsViewPlayer, w->dbnavPlayers->Buttons(nbInsert), TPoint(10, 8),
         "Insert record"},
        {"the combat grid", w->tsViewCombatReports, w->grdCombat, TPoint(300, 120),
         "Doubleclick to view the combat report"},
        // These two have a hint only as the language file gives one.
        {"the alliance grid", w->tsViewAlliance, w->grdAlliance, TPoint(200, 100), "Edit alliances in place"},
        {"the player grid", w->tsViewPlayer, w->grdPlayer, TPoint(200, 100), "Click a title to sort by it"},
        {"the spy page's Process button", w->tsProcessSpyReports, w->btnProcessSpyReport, TPoint(10, 10),
         w->actProcessSpyReport->Hint()},
        {"the planet grid", w->tsViewSpyReports, w->grdPlanet, TPoint(60, 60), "Rightmouse click to choose an action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx.ShowPage(c.page);
        EXPECT_FALSE(c.hint.empty());
        EXPECT_EQ(HintAfterRest(c.control, c.at), c.hint);
    }
    w->mnuHints->Click();
    ASSERT_FALSE(w->mnuHints->Checked());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", Hints unchecked");
        fx.ShowPage(c.page);
        EXPECT_EQ(HintAfterRest(c.control, c.at), "");
    }
}

// A language file that gives the alliance and player grids no hint text.
class MainWindowHintsWithoutGridTexts : public MainWindowHints {
protected:
    void SetUp() override {
        std::string lang = ReadFile(fx.folder.File("English.lng"));
        for (const char* key : {"ihAllianceTable=", "ihPlayerTable="}) {
            const size_t at = lang.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            lang.erase(at, lang.find('\n', at) + 1 - at);
        }
        WriteFile(fx.folder.File("English.lng"), lang);
        MainWindowHints::SetUp();
    }
};

TEST_F(MainWindowHintsWithoutGridTexts, GridsShowNoHintTheLanguageFileDoesNotGive) {
    for (TDBGridGx* grid : {w->grdAlliance, w->grdPlayer}) {
        SCOPED_TRACE(grid->Name());
        fx.ShowPage(static_cast<TTabSheet*>(grid->Parent()));
        EXPECT_EQ(HintAfterRest(grid, TPoint(200, 100)), "");
    }
    // The navigator above still has its own.
    fx.ShowPage(w->tsViewPlayer);
    EXPECT_EQ(HintAfterRest(w->dbnavPlayers->Buttons(nbNext), TPoint(10, 8)), "Next record");
}

}  // namespace
