// Letters typed with Alt and the menu bar by the keyboard, as a user meets
// them in the main window: a letter with Alt is a command and never text (it
// presses the button whose caption underlines it, or does nothing), an open
// menu's item is chosen by its underlined letter, F10 marks the first caption
// of the bar and the arrows move the mark, and Esc in the filter editor's
// memo cancels the dialog as its Cancel button does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/uFilterEditor.h"
#include "app/uKeyValueList.h"
#include "editor/TeEdit.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

struct TCount {
    int Count = 0;
    void Run(TObject*) { ++Count; }
};

// A key pressed and released; a letter carries its character, as the
// keyboard's event does with Alt held too.
void Press(HWND Wnd, WORD Key, TShiftState Shift = 0) {
    const char text[2] = {Key >= 'A' && Key <= 'Z' ? static_cast<char>(Key - 'A' + 'a') : '\0', '\0'};
    SimulateKey(Wnd, Key, Shift, text);
    Application->ProcessMessages();
}

TEST(AltLetters, ALetterTypedWithAltLeavesTheFocusedBoxAsItWas) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    struct Case {
        const char* name;
        TTabSheet* page;
        TCustomEdit* box;
        std::string text;
        std::vector<WORD> letters;
    } const cases[] = {
        {"the empty spy box", w->tsProcessSpyReports, w->memSpy, "", {'P'}},
        {"the combat box", w->tsProcessCombatReports, w->memCombat, "", {'O', 'X'}},
        {"Your ingame name", w->tsProcessCombatReports, w->edtPlayerName, "Vantor", {'Q'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.ShowPage(c.page);
        c.box->SetText(c.text);
        c.box->SetFocus();
        c.box->SetSelStart(static_cast<int>(c.text.size()));
        const std::string log = w->memLog->Text();
        for (WORD letter : c.letters) Press(c.box->Handle(), letter, ssAlt);
        EXPECT_EQ(c.box->Text(), c.text);
        EXPECT_EQ(w->memLog->Text(), log);
        // The box still types what comes without Alt.
        SimulateTyping(c.box->Handle(), "z");
        Application->ProcessMessages();
        EXPECT_EQ(c.box->Text(), c.text + "z");
        c.box->SetText("");
    }
}

// The planet view's keys typed in a paste page's box: the box does with them
// what a text box does (Ctrl+Del deletes the word after the caret,
// Shift+Ctrl+1 types nothing), and no planet, rating or message of the
// planet view is touched.
TEST(PageKeys, AViewsKeysTypedInAPasteBoxGoToTheBox) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn(
        "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
        "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Vega', 1);"
        "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, Rating)"
        " VALUES (1, 1, 2, 3, 0, 'Home', 1, 0);");
    const std::string db = f.folder.File("Tesk.mdb");
    struct Box {
        const char* Name;
        TTabSheet* Page;
        TWinControl* Control;
        std::function<AnsiString()> Text;
        std::function<void(const AnsiString&)> Start;
    };
    auto edit = [](TCustomEdit* E) {
        return std::make_pair(std::function<AnsiString()>([E] { return E->Text(); }),
                              std::function<void(const AnsiString&)>([E](const AnsiString& T) {
                                  E->SetText(T);
                                  E->SetSelStart(0);
                              }));
    };
    TTeMemo* solar = w->memSolarSystem;
    const Box boxes[] = {
        {"solar system", w->tsSolarSystem, solar, [solar] { return solar->Text(); },
         [solar](const AnsiString& T) {
             solar->SetText(T);
             solar->SetSelStart(0);
         }},
        {"spy reports", w->tsProcessSpyReports, w->memSpy, edit(w->memSpy).first, edit(w->memSpy).second},
        {"combat reports", w->tsProcessCombatReports, w->memCombat, edit(w->memCombat).first,
         edit(w->memCombat).second},
        {"alliances", w->tsParseAlliances, w->memAlliance, edit(w->memAlliance).first, edit(w->memAlliance).second},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.Name);
        f.ShowPage(b.Page);
        b.Control->SetFocus();
        b.Start("alpha beta");
        Application->ProcessMessages();
        const std::string log = w->memLog->Text();
        Press(b.Control->Handle(), VK_DELETE, ssCtrl);
        const std::string after = b.Text();
        EXPECT_EQ(after.find("alpha"), std::string::npos) << after;
        EXPECT_NE(after.find("beta"), std::string::npos) << after;
        Press(b.Control->Handle(), '1', ssCtrl | ssShift);
        EXPECT_EQ(b.Text(), after);
        EXPECT_TRUE(f.dialogs->Messages.empty());
        EXPECT_EQ(w->memLog->Text(), log);
        EXPECT_EQ(QuerySql(db, "SELECT count(*) || ' ' || Rating FROM tblPlanet"), "1 0");
        b.Start("");
    }
    // Shown again, the page's keys act on its rows.
    f.ShowPage(w->tsViewSpyReports);
    w->grdPlanet->SetFocus();
    w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
    Application->ProcessMessages();
    Press(w->grdPlanet->Handle(), '1', ssCtrl);
    EXPECT_EQ(QuerySql(db, "SELECT Rating FROM tblPlanet"), "1");
}

TEST(AltLetters, AltAndTheUnderlinedLetterPressesTheButtonOfEditFilters) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    int before = 0, after = 0;
    std::string memo;
    ModalDriver<TfrmFilterEditor> driver({[&](TfrmFilterEditor* e) {
        e->lstFilters->SetRow(1);
        before = e->FilterCount();
        e->memFilter->SetFocus();
        // "&New" from inside the memo: the button is pressed, no "n" typed.
        Press(e->memFilter->Handle(), 'N', ssAlt);
        after = e->FilterCount();
        memo = e->memFilter->Text();
        e->actCancel->Execute();
    }});
    w->actEditFilters->Execute();
    EXPECT_EQ(driver.StepsRun(), 1u);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(memo, "");  // a new filter's expression starts empty
    EXPECT_EQ(w->PlanetFilters->Count(), 1);
}

// ---------------------------------------------------------------- the menu bar by the keyboard

TEST(MenuLetters, AnOpenMenusItemIsChosenByItsUnderlinedLetter) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->grdPlanet->SetFocus();
    const HWND h = w->grdPlanet->Handle();
    struct Case {
        const char* caption;
        TAction* action;
        int menu;  // place in the bar, from 0
        WORD letter;
    } const cases[] = {
        {"&Refresh", w->actRefreshPlanetGrid, 2, 'R'},
        {"&Clear database", w->actClearDB, 4, 'C'},
        {"&Select language...", w->actSelectLanguage, 4, 'S'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_EQ(c.action->Caption(), c.caption);
        TCount ran;
        c.action->OnExecute = MakeEvent(&ran, &TCount::Run);
        Press(h, VK_F10);
        for (int i = 0; i < c.menu; ++i) Press(h, VK_RIGHT);
        Press(h, VK_DOWN);
        Press(h, c.letter);
        EXPECT_EQ(ran.Count, 1);
        // The menu closed and the keyboard is back in the grid.
        EXPECT_EQ(GetFocus(), h);
        c.action->OnExecute = nullptr;
    }
}

// The columns (of the top Rows rows) where two pictures of the window differ,
// as [first, last]; {-1, -1} when they are alike.
std::pair<int, int> ChangedColumns(const TWindowImage& A, const TWindowImage& B, int Rows) {
    std::pair<int, int> span(-1, -1);
    if (A.Width != B.Width || A.Height != B.Height) return {0, A.Width - 1};
    for (int y = 0; y < std::min(Rows, A.Height); ++y)
        for (int x = 0; x < A.Width; ++x)
            if (A.Pixel(x, y) != B.Pixel(x, y)) {
                if (span.first < 0 || x < span.first) span.first = x;
                span.second = std::max(span.second, x);
            }
    return span;
}

TEST(MenuLetters, F10MarksTheFirstCaptionOfTheBarAndTheArrowsMoveTheMark) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->grdPlanet->SetFocus();
    const HWND h = w->grdPlanet->Handle();
    const HWND form = w->Handle();
    // The bar lies above the client area, in the window's top rows.
    TPoint client(0, 0);
    ClientToScreen(form, &client);
    const int barRows = client.Y - w->Top();
    ASSERT_GT(barRows, 10);
    const TWindowImage plain = GetWindowImage(form);

    Press(h, VK_F10);
    const TWindowImage first = GetWindowImage(form);
    SaveWindowImage(form, "/tmp/tesk-menu-bar-f10.png");
    const auto firstMark = ChangedColumns(plain, first, barRows);
    EXPECT_GE(firstMark.first, 0) << "no caption marked";
    EXPECT_LT(firstMark.first, 20);
    // The rest of the window is as it was.
    EXPECT_EQ(ChangedColumns(plain, first, first.Height).first, firstMark.first);

    Press(h, VK_RIGHT);
    const auto secondMark = ChangedColumns(plain, GetWindowImage(form), barRows);
    EXPECT_GE(secondMark.first, firstMark.second - 2);
    EXPECT_GT(secondMark.second, firstMark.second);

    // Esc leaves the bar, unmarked, with the keyboard back in the grid.
    Press(h, VK_ESCAPE);
    EXPECT_EQ(ChangedColumns(plain, GetWindowImage(form), barRows).first, -1);
    EXPECT_EQ(GetFocus(), h);

    // Alt alone marks it too, and a second Alt leaves it. The keyboard's
    // press of Alt carries the Alt state already, its release no more.
    auto alt = [&] {
        SimulateKeyDown(h, VK_MENU, ssAlt);
        SimulateKeyUp(h, VK_MENU);
        Application->ProcessMessages();
    };
    alt();
    EXPECT_EQ(ChangedColumns(plain, GetWindowImage(form), barRows), firstMark);
    alt();
    EXPECT_EQ(ChangedColumns(plain, GetWindowImage(form), barRows).first, -1);
    EXPECT_EQ(GetFocus(), h);
}

// ---------------------------------------------------------------- Esc in a dialog

TEST(DialogEscape, EscInTheFilterMemoCancelsEditFiltersAndChangesNoFilter) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    int result = -1;
    ModalDriver<TfrmFilterEditor> driver({[&](TfrmFilterEditor* e) {
        e->lstFilters->SetRow(1);
        e->memFilter->SetFocus();
        SimulateKey(e->memFilter->Handle(), VK_END, ssCtrl);
        SimulateTyping(e->memFilter->Handle(), " AND Crystal > 1");
        Press(e->memFilter->Handle(), VK_ESCAPE);
        result = e->ModalResult();
    }});
    w->actEditFilters->Execute();
    EXPECT_EQ(driver.StepsRun(), 1u);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(w->PlanetFilters->Count(), 1);
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("Rich"), "Metal > 25000");
}

TEST(DialogEscape, EscCancelsEditFiltersFromEachOfItsControls) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    f.ShowPage(w->tsViewSpyReports);
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    using TPick = TWinControl* (*)(TfrmFilterEditor*);
    const struct {
        const char* name;
        TPick control;
    } cases[] = {
        {"the list of filters", [](TfrmFilterEditor* e) -> TWinControl* { return e->lstFilters; }},
        {"Name", [](TfrmFilterEditor* e) -> TWinControl* { return e->edtName; }},
        {"Filter", [](TfrmFilterEditor* e) -> TWinControl* { return e->memFilter; }},
        {"the fields", [](TfrmFilterEditor* e) -> TWinControl* { return e->lstFields; }},
        {"New", [](TfrmFilterEditor* e) -> TWinControl* { return e->btnNew; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        ModalDriver<TfrmFilterEditor> driver({[&](TfrmFilterEditor* e) {
            TWinControl* control = c.control(e);
            control->SetFocus();
            Press(control->Handle(), VK_ESCAPE);
            result = e->ModalResult();
        }});
        w->actEditFilters->Execute();
        EXPECT_EQ(driver.StepsRun(), 1u);
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(w->PlanetFilters->Count(), 1);
    }
}

}  // namespace
