// Filters and find of the main window on a small game: expressions with
// variables and operators, refused expressions, the age choices, filtering by
// player and alliance, the saved filters with their editor, and the find
// dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/uFilterEditor.h"
#include "app/uFind.h"
#include "app/uKeyValueList.h"
#include "app/uProgram.h"
#include "platform/gui/InputSimulation.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/AppTestSupport.h"

using namespace apptest;

namespace {

// Today is 25 July 2024.
const char* const kGame =
    "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'Red'), (3, 'Blue');"
    "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Alpha', 2), (2, 'O''Neil', 3), (3, 'Bravo', 2);"
    "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, Metal,"
    " AssaultPower, DefencePower, LastScanned, LastAttacked, Rating, NumberOfAttacks) VALUES"
    " (1, 1, 100, 1, 0, 'Ace', 1, 50000, 200000, 1000, '2024-07-25 09:00:00', '2024-07-20 10:00:00', 0, 1),"
    " (2, 1, 234, 5, 0, 'Bay', 1, 2000, 0, 90000, '2024-07-24 08:00:00', NULL, 0, 0),"
    " (3, 2, 50, 7, 0, 'Cove', 2, 30000, 150000, 40000, '2024-07-20 12:00:00', '2024-07-25 08:00:00', 0, 2),"
    " (4, 3, 3, 3, 0, 'Dune', 3, 100, NULL, 0, '2024-06-01 12:00:00', '2024-06-10 12:00:00', 0, 1),"
    " (5, 1, 100, 1, 1, 'Luna', 1, 10, 0, 0, '2024-07-25 10:00:00', NULL, 0, 0);";

// Every planet of kGame, sorted and joined as Shown() returns them: what the view shows when no
// filter is in force.
const char* const kAll = "Ace,Bay,Cove,Dune,Luna";

// Each test gets a main window on a fresh Tesk.mdb holding kGame, the clock fixed at noon on 25
// July 2024, English words, the View Spy Reports page active with its planet view open, and the
// assault, defence and resources edits set to the limits that :ASSAULT, :DEFENCE and :RESOURCES
// are checked against.
class FilterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fraction 0.5 of a date value is half a day, so "now" is 12:00 on the 25th; the date
        // variables and age choices below count back from that day.
        SetClock([] { return EncodeDate(2024, 7, 25) + 0.5; });
        // The game's rows are written into the file and only then is the database opened on it, so
        // the views read them.
        w = f.Open();
        ExecSql(f.folder.File("Tesk.mdb"), kGame);
        ASSERT_TRUE(dmMain->OpenDatabase(f.folder.File("Tesk.mdb"), "Data Source=%s"));
        // The expected texts in these tests ("Records: ", "Player asc", the editor's warnings) are
        // the English words.
        w->SetActiveLanguage("English");
        w->pcMain->SetActivePage(w->tsViewSpyReports);
        // Opened only when not already active.
        if (!dmMain->viewPlanet->Active()) dmMain->viewPlanet->Open();
        // Worked against kGame: AssaultPower > 140000 lets Ace (200000) and Cove (150000) through;
        // DefencePower > 50000 only Bay (90000); Metal > 25000 Ace (50000) and Cove (30000).
        w->edtAP->SetText("140000");
        w->edtDP->SetText("50000");
        w->edtTotalRes->SetText("25000");
    }
    // The fixed clock is cleared so it does not reach tests outside this fixture.
    void TearDown() override { SetClock(nullptr); }

    // The planet names the view shows, in name order.
    static std::string Shown() {
        // Walks the view from First to Eof, so it leaves the cursor past the last row; tests that
        // need a row call GoTo afterwards.
        TDataSet* view = dmMain->viewPlanet;
        std::vector<std::string> names;
        for (view->First(); !view->Eof(); view->Next()) names.push_back(view->FieldByName("PlanetName")->AsString());
        // Sorted here so the result is the same whatever sort the view has; an empty view gives
        // "".
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& n : names) joined += (joined.empty() ? "" : ",") + n;
        return joined;
    }
    // Sets the filter edit's text and sends the key-down handler an Enter, the way a user applies
    // a typed filter.
    void Apply(const std::string& text) {
        w->edtPlanetFilter->SetText(text);
        WORD enter = VK_RETURN;
        w->edtPlanetFilterKeyDown(w->edtPlanetFilter, enter, TShiftState());
    }
    // The second status bar panel holds the record count, e.g. "Records: 5".
    std::string Records() const { return w->sbMain->Panels()->Items(1)->Text(); }
    // Moves the view's cursor to the named planet; the test stops at once if no row has that name.
    static void GoTo(const char* planet) {
        ASSERT_TRUE(dmMain->viewPlanet->Locate("PlanetName", AnsiString(planet), TLocateOptions())) << planet;
    }
    // Sets or clears the high bit (0x80, "pressed") of Shift in the thread's keyboard state, so
    // code that reads the key state sees Shift held with no key event; the other keys keep the
    // state read first.
    static void HoldShift(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // Owns the test folder and the recorded dialogs; w is its main window, set in SetUp.
    MainWindowFixture f;
    TfrmMain* w = nullptr;
};

// Each case against kGame: ":TODAY" is midnight of the 25th (Ace 09:00, Luna 10:00); ":yesterday"
// adds Bay scanned 24th 08:00; ":Week" is the 18th, so only Dune (1 June) is older; ":MONTH" drops
// only Dune; name comparisons ignore case ('alpha' finds Alpha's three planets); NULL LastAttacked
// never passes.
TEST_F(FilterWindowTest, ExpressionsWithEachVariableAndOperator) {
    struct Case {
        const char* Text;
        const char* Rows;
    } cases[] = {
        {"LastScanned > :TODAY", "Ace,Luna"},
        {"LastScanned > :yesterday", "Ace,Bay,Luna"},
        {"LastScanned < :Week", "Dune"},
        {"LastScanned > :MONTH", "Ace,Bay,Cove,Luna"},
        {"LastAttacked > :WEEK", "Ace,Cove"},
        {"AssaultPower > :ASSAULT", "Ace,Cove"},
        {"DefencePower > :DEFENCE", "Bay"},
        {"Metal > :RESOURCES", "Ace,Cove"},
        {"tblPlayer.Name = 'alpha'", "Ace,Bay,Luna"},
        {"tblAlliance.Name <> 'Red'", "Cove"},
        {"(Metal < 1000) OR (PlanetName = 'Bay')", "Bay,Dune,Luna"},
        {"(GalaxyID = 1) AND (IsMoon = 0)", "Ace,Bay"},
    };
    // Month first and day first: the same rows are expected in both, so the variables' dates are
    // written in whichever format is set.
    for (const char* format : {"m\"/\"d\"/\"yyyy", "d\"/\"m\"/\"yyyy"}) {
        w->AccessDateFormat = format;
        for (const Case& c : cases) {
            Apply(c.Text);
            EXPECT_TRUE(dmMain->viewPlanet->Filtered()) << c.Text;
            EXPECT_EQ(Shown(), c.Rows) << c.Text << " in " << format;
            // The record count follows the rows the filter lets through.
            EXPECT_EQ(Records(), "Records: " + std::to_string(std::count(c.Rows, c.Rows + strlen(c.Rows), ',') + 1));
            // The edit keeps the variables.
            EXPECT_EQ(w->edtPlanetFilter->Text(), c.Text);
        }
    }
    // After the loop the view holds the last case's expression.
    EXPECT_EQ(dmMain->viewPlanet->Filter(), "(GalaxyID = 1) AND (IsMoon = 0)");
    EXPECT_TRUE(f.dialogs->Messages.empty());

    // An empty edit and Enter switch filtering off; the text stays on the view.
    Apply("");
    EXPECT_FALSE(dmMain->viewPlanet->Filtered());
    EXPECT_EQ(dmMain->viewPlanet->Filter(), "(GalaxyID = 1) AND (IsMoon = 0)");
    EXPECT_EQ(Shown(), kAll);
    EXPECT_EQ(Records(), "Records: 5");

    // The combat page filters the combat view with its own edit.
    w->AccessDateFormat = "m\"/\"d\"/\"yyyy";
    dmMain->viewCombat->Open();
    w->pcMain->SetActivePage(w->tsViewCombatReports);
    w->edtCombatFilter->SetText("DateTime > :week");
    w->actApplyFilter->Execute();
    EXPECT_EQ(dmMain->viewCombat->Filter(), "DateTime > 7/18/2024");
    EXPECT_TRUE(dmMain->viewCombat->Filtered());
}

// Each refused text follows a working "Metal > 1000" (Ace 50000, Bay 2000, Cove 30000); exactly
// one error is expected, the three rows and "Records: 3" stay, and the edit keeps what was typed.
TEST_F(FilterWindowTest, RefusedExpressionShowsTheErrorAndKeepsTheFilterInForce) {
    // 16,000 nested brackets typed into the filter edit.
    const std::string deep = std::string(16000, '(') + "Metal > 1" + std::string(16000, ')');
    for (const std::string& bad : {std::string("Metal >"), std::string("Nonsense = 1"), std::string("(Metal > 1"), deep}) {
        Apply("Metal > 1000");
        ASSERT_EQ(Shown(), "Ace,Bay,Cove");
        f.dialogs->Messages.clear();
        Apply(bad);
        // Only the first 20 characters go into a failure message, as the deep case is 32,000
        // characters long.
        ASSERT_EQ(f.dialogs->Messages.size(), 1u) << bad.substr(0, 20);
        EXPECT_EQ(f.dialogs->Messages[0].Type, mtError);
        EXPECT_FALSE(f.dialogs->Messages[0].Text.empty());
        // The rows stay those of the filter in force; the box keeps the text to mend.
        EXPECT_TRUE(dmMain->viewPlanet->Filtered()) << bad.substr(0, 20);
        EXPECT_EQ(Shown(), "Ace,Bay,Cove") << bad.substr(0, 20);
        EXPECT_EQ(Records(), "Records: 3");
        // Compared with == inside EXPECT_TRUE so a failure does not print the long strings.
        EXPECT_TRUE(w->edtPlanetFilter->Text() == bad) << bad.substr(0, 20);
    }
    // A saved filter of 100,000 nested brackets, chosen in the list.
    w->PlanetFilters->AddKeyValue("Deep", std::string(100000, '(') + "Metal > 1" + std::string(100000, ')'));
    w->cmbPlanetFilter->SetItemIndex(0);
    f.dialogs->Messages.clear();
    w->cmbPlanetFilterClick(nullptr);
    EXPECT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(Shown(), "Ace,Bay,Cove");
}

// A saved filter that does not parse, chosen after one that works: the error
// is shown and the grid, the count, the list and the box all stay on the
// working one, on either view page.
TEST_F(FilterWindowTest, ABrokenSavedFilterLeavesTheWorkingOneChosen) {
    // "Nothing" matches no row (no planet has negative Metal), so the grid is empty and no message
    // is shown.
    w->PlanetFilters->AddKeyValue("Nothing", "Metal < 0");
    w->PlanetFilters->AddKeyValue("Broken", "Metal >> 5 AND (");
    const int nothing = w->cmbPlanetFilter->Items()->IndexOf("Nothing");
    w->cmbPlanetFilter->SetItemIndex(nothing);
    w->cmbPlanetFilterClick(nullptr);
    ASSERT_EQ(Shown(), "");
    ASSERT_TRUE(f.dialogs->Messages.empty());
    w->cmbPlanetFilter->SetItemIndex(w->cmbPlanetFilter->Items()->IndexOf("Broken"));
    w->cmbPlanetFilterClick(nullptr);
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtError);
    EXPECT_EQ(Shown(), "");
    // With no rows the count panel shows "Records: " and no number.
    EXPECT_EQ(Records(), "Records: ");
    // Unlike a refused typed text, which stays in the edit, a refused saved filter puts the list
    // and the edit back on the one in force.
    EXPECT_EQ(w->cmbPlanetFilter->ItemIndex(), nothing);
    EXPECT_EQ(w->cmbPlanetFilter->Text(), "Nothing");
    EXPECT_EQ(w->edtPlanetFilter->Text(), "Metal < 0");
    // Cleared first: the list shows no choice again.
    w->actClearFilter->Execute();
    w->cmbPlanetFilter->SetItemIndex(w->cmbPlanetFilter->Items()->IndexOf("Broken"));
    w->cmbPlanetFilterClick(nullptr);
    EXPECT_EQ(w->cmbPlanetFilter->ItemIndex(), -1);
    EXPECT_EQ(Shown(), kAll);

    // The combat page keeps its own saved filters and list, and a refused choice there leaves
    // "Raids" in force too.
    dmMain->viewCombat->Open();
    w->pcMain->SetActivePage(w->tsViewCombatReports);
    w->CombatFilters->AddKeyValue("Raids", "MetalRaided > 0");
    w->CombatFilters->AddKeyValue("Broken", "MetalRaided >> 5 AND (");
    const int raids = w->cmbCombatFilter->Items()->IndexOf("Raids");
    w->cmbCombatFilter->SetItemIndex(raids);
    w->cmbCombatFilterClick(nullptr);
    w->cmbCombatFilter->SetItemIndex(w->cmbCombatFilter->Items()->IndexOf("Broken"));
    w->cmbCombatFilterClick(nullptr);
    EXPECT_EQ(w->cmbCombatFilter->ItemIndex(), raids);
    EXPECT_EQ(dmMain->viewCombat->Filter(), "MetalRaided > 0");
    EXPECT_TRUE(dmMain->viewCombat->Filtered());
}

// A saved filter longer than an edit box's usual 32,767 characters is applied
// whole when chosen, on either page, and the filter box shows all of it: cut,
// it would be another filter (here the one before its OR).
TEST_F(FilterWindowTest, ALongSavedFilterIsAppliedWhole) {
    // 40,000 spaces push the OR past 32,767 characters; a text cut there would hold only the Ace
    // condition and show Ace alone.
    const std::string planets = "(PlanetName = 'Ace')" + std::string(40000, ' ') + "OR (PlanetName = 'Dune')";
    w->PlanetFilters->AddKeyValue("Long", planets);
    w->cmbPlanetFilter->SetItemIndex(0);
    w->cmbPlanetFilterClick(nullptr);
    EXPECT_TRUE(f.dialogs->Messages.empty());
    EXPECT_EQ(Shown(), "Ace,Dune");
    EXPECT_TRUE(dmMain->viewPlanet->Filter() == planets);
    EXPECT_TRUE(w->edtPlanetFilter->Text() == planets);
    // Enter on the edit's own text must give the same rows, so the edit holds the whole
    // expression.
    Apply(w->edtPlanetFilter->Text());  // Enter in the box applies the same
    EXPECT_EQ(Shown(), "Ace,Dune");

    const std::string combats = "(MetalRaided = 1)" + std::string(40000, ' ') + "OR (MetalRaided = 2)";
    dmMain->viewCombat->Open();
    w->pcMain->SetActivePage(w->tsViewCombatReports);
    w->CombatFilters->AddKeyValue("Long", combats);
    w->cmbCombatFilter->SetItemIndex(0);
    w->cmbCombatFilterClick(nullptr);
    EXPECT_TRUE(f.dialogs->Messages.empty());
    EXPECT_TRUE(dmMain->viewCombat->Filter() == combats);
    EXPECT_TRUE(w->edtCombatFilter->Text() == combats);
}

// A saved filter is chosen first; each age choice then replaces it in the edit and the view and
// clears the list's choice.
TEST_F(FilterWindowTest, AgeChoicesReplaceTheFilter) {
    w->PlanetFilters->AddKeyValue("Rich", "Metal > :RESOURCES");
    w->cmbPlanetFilter->SetItemIndex(0);
    w->cmbPlanetFilterClick(nullptr);
    EXPECT_EQ(w->edtPlanetFilter->Text(), "Metal > :RESOURCES");
    EXPECT_EQ(Shown(), "Ace,Cove");

    // Dates are month first here and count from the 25th; choice 5 is three days back, the 22nd.
    // LastAttacked: Cove (25th) passes 4 and 5, Ace (20th) and Dune (10 June) pass 6; Bay and
    // Luna, never attacked, pass none. Choice 0 is last so the view ends unfiltered with all five
    // rows.
    struct Case {
        int Choice;
        const char* Text;
        const char* Rows;
    } cases[] = {
        {1, "(LastScanned > 7/25/2024)", "Ace,Luna"},
        {2, "(LastScanned > 7/22/2024)", "Ace,Bay,Luna"},
        {3, "(LastScanned < 7/22/2024)", "Cove,Dune"},
        {4, "(LastAttacked > 7/25/2024)", "Cove"},
        {5, "(LastAttacked > 7/22/2024)", "Cove"},
        {6, "(LastAttacked < 7/22/2024)", "Ace,Dune"},
        {0, "", kAll},
    };
    for (const Case& c : cases) {
        w->cmbAge->SetItemIndex(c.Choice);
        w->FilterChange(w->cmbAge);
        EXPECT_EQ(w->edtPlanetFilter->Text(), c.Text);
        EXPECT_EQ(dmMain->viewPlanet->Filter(), c.Text);
        EXPECT_EQ(dmMain->viewPlanet->Filtered(), c.Choice != 0);
        EXPECT_EQ(w->cmbPlanetFilter->ItemIndex(), -1);
        EXPECT_EQ(Shown(), c.Rows) << c.Choice;
    }
}

// Cove's player is O'Neil: the filter doubles the quote inside the SQL string.
TEST_F(FilterWindowTest, FilterByPlayerAndAllianceShiftAppends) {
    GoTo("Cove");
    w->actFilterByPlayer->Execute();
    EXPECT_EQ(w->edtPlanetFilter->Text(), "(tblPlayer.Name = 'O''Neil')");
    EXPECT_EQ(Shown(), "Cove");

    w->actClearFilter->Execute();
    EXPECT_EQ(w->edtPlanetFilter->Text(), "");
    EXPECT_FALSE(dmMain->viewPlanet->Filtered());
    GoTo("Ace");
    // Ace's alliance is Red, held by Alpha (Ace, Bay, Luna) and Bravo (Dune).
    w->actFilterByAlliance->Execute();
    EXPECT_EQ(w->edtPlanetFilter->Text(), "(tblAlliance.Name = 'Red')");
    EXPECT_EQ(Shown(), "Ace,Bay,Dune,Luna");

    GoTo("Dune");
    // With Shift held, the player condition is joined to the edit's text with "and" instead of
    // replacing it; Shift is let go at once so later steps see it up.
    HoldShift(true);
    w->actFilterByPlayer->Execute();
    HoldShift(false);
    EXPECT_EQ(w->edtPlanetFilter->Text(), "(tblAlliance.Name = 'Red') and (tblPlayer.Name = 'Bravo')");
    EXPECT_EQ(Shown(), "Dune");

    // Without Shift the condition replaces the edit's text.
    w->actFilterByAlliance->Execute();
    EXPECT_EQ(w->edtPlanetFilter->Text(), "(tblAlliance.Name = 'Red')");
}

// ---------------------------------------------------------------- the filter editor
using EditorStep = ModalDriver<TfrmFilterEditor>::Step;

// Each step runs while the editor is open modally; the second runs only because OK on "a=b" is
// refused and leaves the dialog open.
TEST_F(FilterWindowTest, EditorRefusesNamesTheSettingsFileWouldLose) {
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    const std::string cyrillic = "\xCA\xEB\xE0\xE4";  // in the code page
    ModalDriver<TfrmFilterEditor> driver({
        [&](TfrmFilterEditor* e) {
            EXPECT_GE(e->lstFields->Items()->IndexOf("PlanetName"), 0);
            EXPECT_GE(e->lstFields->Items()->IndexOf("tblplayer.Name"), 0);
            // The operator list holds 15 entries.
            EXPECT_EQ(e->lstOperators->Items()->Count(), 15);
            ASSERT_EQ(e->FilterCount(), 1);
            // Row 1 is the first saved filter, so rows are counted from 1 in this grid.
            e->lstFilters->SetRow(1);
            EXPECT_EQ(e->edtName->Text(), "Rich");
            e->actNewFilter->Execute();
            EXPECT_EQ(e->FilterName(2), "<New filter>");
            e->edtName->SetText("a=b");
            // Double spaces and the line break are saved as single spaces: "Metal > 1".
            e->memFilter->SetText("Metal  >\r\n1");
            e->actOK->Execute();
        },
        [&](TfrmFilterEditor* e) {
            // Refused: the row is still the one edited, the dialog still open.
            EXPECT_EQ(e->FilterName(2), "<New filter>");
            EXPECT_EQ(e->CurrentRow, 2);
            // While the edited row is refused, selecting row 1 is vetoed through canSelect.
            bool canSelect = true;
            e->grdFiltersSelectCell(e->lstFilters, 0, 1, canSelect);
            EXPECT_FALSE(canSelect);
            // The name's outer spaces are trimmed when saved, and its code-page letters are kept
            // as they are.
            e->edtName->SetText("  Big " + cyrillic + " planets ");
            SaveWindowImage(e->Handle(), "/tmp/tesk-filter-editor.png");
            e->actOK->Execute();
        },
    });
    w->actEditFilters->Execute();
    EXPECT_EQ(driver.StepsRun(), 2u);
    ASSERT_GE(f.dialogs->Messages.size(), 2u);
    EXPECT_EQ(f.dialogs->Messages[0].Text, "The filter name \"a=b\" may not hold \"=\".");
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtWarning);
    EXPECT_EQ(w->PlanetFilters->Count(), 2);
    // The saved name has no outer spaces and the expression is collapsed to "Metal > 1".
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("Big " + cyrillic + " planets"), "Metal > 1");
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("Rich"), "Metal > 25000");
    EXPECT_EQ(w->cmbPlanetFilter->Items()->Count(), 2);
}

// Copy puts Rich's expression into a new row 2 named "<New filter>"; New keeps that row; deleting
// the row New added leaves CurrentRow past the end with an empty name, and Save then adds nothing.
// A second New makes another "<New filter>", so OK warns once about the duplicate.
TEST_F(FilterWindowTest, EditorCopyNewDeleteAndTheUniqueNameWarning) {
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    ModalDriver<TfrmFilterEditor> driver({
        [&](TfrmFilterEditor* e) {
            e->lstFilters->SetRow(1);
            e->actCopy->Execute();
            EXPECT_EQ(e->CurrentRow, 2);
            EXPECT_EQ(e->edtName->Text(), "<New filter>");
            EXPECT_EQ(e->memFilter->Text(), "Metal > 25000");
            e->actNewFilter->Execute();  // keeps the copy's expression in its row
            EXPECT_EQ(e->FilterText(2), "Metal > 25000");
            EXPECT_EQ(e->FilterCount(), 3);
            e->actDeleteFilter->Execute();  // the last row: nothing left to load
            EXPECT_EQ(e->FilterCount(), 2);
            EXPECT_EQ(e->CurrentRow, 3);
            EXPECT_EQ(e->edtName->Text(), "");
            e->actSaveFilter->Execute();
            EXPECT_EQ(e->FilterCount(), 2);
            e->actNewFilter->Execute();
            e->actOK->Execute();
        },
    });
    w->actEditFilters->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Text, "Name of filter needs to be unique");
    // The first of the namesakes stays.
    EXPECT_EQ(w->PlanetFilters->Count(), 2);
    // Of the two "<New filter>" rows, the copy of Rich's expression is the one kept.
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("<New filter>"), "Metal > 25000");
}

// "&New" in the editor: the name box holds its placeholder selected and has
// the focus, the expression box is empty, so what the user types is all
// either holds.
TEST_F(FilterWindowTest, ANewFilterHoldsOnlyWhatIsTyped) {
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    ModalDriver<TfrmFilterEditor> driver({
        [&](TfrmFilterEditor* e) {
            TButton* add = e->btnNew;
            // A mouse click at the button's middle, so focus moves as a user's click moves it.
            SimulateClick(add->Handle(), add->Width() / 2, add->Height() / 2);
            Application->ProcessMessages();
            EXPECT_EQ(e->memFilter->Text(), "");
            EXPECT_EQ(e->edtName->Text(), "<New filter>");
            EXPECT_TRUE(e->edtName->Focused());
            SimulateTyping(GetFocus(), "Big");
            Application->ProcessMessages();
            e->memFilter->SetFocus();
            Application->ProcessMessages();
            SimulateTyping(GetFocus(), "Metal > 500000");
            Application->ProcessMessages();
            EXPECT_EQ(e->edtName->Text(), "Big");
            EXPECT_EQ(e->memFilter->Text(), "Metal > 500000");
            SaveWindowImage(e->Handle(), "/tmp/tesk-filter-editor-new.png");
            e->actOK->Execute();
        },
    });
    w->actEditFilters->Execute();
    EXPECT_TRUE(f.dialogs->Messages.empty());
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("Big"), "Metal > 500000");
    EXPECT_EQ(w->PlanetFilters->IndexOf("<New filter>"), -1);
}

// The caret at 7 is the end of "Metal >"; each double-click inserts the chosen word with a space
// on each side, so the text grows to "Metal > :RESOURCES " then "… AND " then "… Crystal ". The
// one handler serves both lists and reads the sender's chosen item.
TEST_F(FilterWindowTest, EditorInsertsFieldsAndOperatorsAndCancelKeepsTheList) {
    w->PlanetFilters->AddKeyValue("Rich", "Metal > 25000");
    ModalDriver<TfrmFilterEditor> driver({
        [&](TfrmFilterEditor* e) {
            e->lstFilters->SetRow(1);
            e->memFilter->SetText("Metal >");
            e->memFilter->SetSelStart(7);
            e->lstOperators->SetItemIndex(e->lstOperators->Items()->IndexOf(":RESOURCES"));
            e->lstFieldsDblClick(e->lstOperators);
            e->lstOperators->SetItemIndex(e->lstOperators->Items()->IndexOf("AND"));
            e->lstFieldsDblClick(e->lstOperators);
            e->lstFields->SetItemIndex(e->lstFields->Items()->IndexOf("Crystal"));
            e->lstFieldsDblClick(e->lstFields);
            EXPECT_EQ(e->memFilter->Text(), "Metal > :RESOURCES  AND  Crystal ");
            e->actCancel->Execute();
        },
    });
    w->actEditFilters->Execute();
    // Cancel discards the edits: Rich keeps its expression and no filter is added.
    EXPECT_EQ(driver.StepsRun(), 1u);
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("Rich"), "Metal > 25000");
    EXPECT_EQ(w->PlanetFilters->Count(), 1);

    // Only the two view pages have saved filters.
    w->pcMain->SetActivePage(w->tsCalculatePower);
    // On the power page the editor is not shown, so a driver with no steps runs none.
    ModalDriver<TfrmFilterEditor> none({});
    w->actEditFilters->Execute();
    EXPECT_EQ(none.StepsRun(), 0u);
}

// ---------------------------------------------------------------- find
TEST_F(FilterWindowTest, FindByEachFieldWithAndWithoutClearingTheFilter) {
    struct Case {
        int Field;
        const char* Value;
        bool ClearFilter;
        const char* FilterBefore;
        const char* Found;  // nullptr: not found, the dialog comes back
        const char* Sort;
    } cases[] = {
        {0, "blu", true, "", "Cove", "tblAlliance.Name"},
        {1, "BRAVO", true, "", "Dune", "tblPlayer.Name"},
        {2, "co", true, "", "Cove", "PlanetName"},
        {3, "1:234:5", true, "", "Bay", "GalaxyID, SolarSystemID, PlanetID"},
        {3, " 1 : 100 : 1 ", true, "", "Ace", "GalaxyID, SolarSystemID, PlanetID"},
        {3, "1:234", true, "", nullptr, ""},
        {3, "1:234:5:0", true, "", nullptr, ""},
        {2, "Zzz", true, "", nullptr, ""},
        {1, "Bravo", false, "tblPlayer.Name = 'Alpha'", nullptr, ""},
        {1, "Bravo", true, "tblPlayer.Name = 'Alpha'", "Dune", "tblPlayer.Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + (c.ClearFilter ? " clearing" : " keeping"));
        // Each case starts with no sort and the age choice 2, so the checks see what the find
        // itself changed.
        dmMain->viewPlanet->SetSort("");
        Apply(c.FilterBefore);
        w->cmbAge->SetItemIndex(2);
        GoTo(std::string(c.FilterBefore).empty() ? "Luna" : "Ace");
        std::vector<ModalDriver<TfrmFind>::Step> steps = {[&](TfrmFind* d) {
            // The dialog opens on the player field with "clear filter" ticked.
            EXPECT_EQ(d->grpField->ItemIndex(), 1);
            EXPECT_TRUE(d->cbxClearFilter->Checked());
            d->edtValue->SetText(c.Value);
            d->grpField->SetItemIndex(c.Field);
            d->cbxClearFilter->SetChecked(c.ClearFilter);
            if (c.Field == 3) SaveWindowImage(d->Handle(), "/tmp/tesk-find.png");
            d->SetModalResult(FindResultFind);
        }};
        // When nothing is found the dialog comes back with the value still typed; this second step
        // cancels it.
        if (!c.Found)
            steps.push_back([&](TfrmFind* d) {
                EXPECT_EQ(d->edtValue->Text(), c.Value);
                d->SetModalResult(FindResultCancel);
            });
        ModalDriver<TfrmFind> driver(steps);
        w->actFindExecute(nullptr);
        EXPECT_EQ(driver.StepsRun(), steps.size());
        if (c.Found) {
            EXPECT_EQ(dmMain->viewPlanet->FieldByName("PlanetName")->AsString(), c.Found);
            EXPECT_EQ(dmMain->viewPlanet->Sort(), c.Sort);
        } else {
            EXPECT_EQ(dmMain->viewPlanet->Sort(), "");
        }
        // Clearing happens even when nothing is found: the edit is emptied and the age choice
        // reset to none.
        if (c.ClearFilter) {
            EXPECT_FALSE(dmMain->viewPlanet->Filtered());
            EXPECT_EQ(w->edtPlanetFilter->Text(), "");
            EXPECT_EQ(w->cmbAge->ItemIndex(), -1);
        } else {
            EXPECT_TRUE(dmMain->viewPlanet->Filtered());
            EXPECT_EQ(w->edtPlanetFilter->Text(), c.FilterBefore);
        }
    }
}

TEST_F(FilterWindowTest, FindNamesTheNewOrderAndShowsThePlanetPageFromAnother) {
    using Step = ModalDriver<TfrmFind>::Step;
    // Finds once and cancels if the dialog comes back; 1 step run means the row was found.
    auto find = [&](int Field, const char* Value) {
        ModalDriver<TfrmFind> driver({[&](TfrmFind* d) {
                                          d->grpField->SetItemIndex(Field);
                                          d->edtValue->SetText(Value);
                                          d->SetModalResult(FindResultFind);
                                      },
                                      Step([](TfrmFind* d) { d->SetModalResult(FindResultCancel); })});
        w->actFindExecute(nullptr);
        return driver.StepsRun();
    };
    // The label names the coordinates by this caption.
    w->iCoordinates = "Coordinates";
    EXPECT_EQ(find(1, "bravo"), 1u);
    EXPECT_EQ(w->lblSort->Caption(), "Player asc");
    EXPECT_EQ(w->PrimaryOrderBy, dmMain->viewPlanet->FieldByName("tblPlayer.Name")->FieldName());
    EXPECT_EQ(find(3, "1:234:5"), 1u);
    EXPECT_EQ(w->lblSort->Caption(), "Coordinates asc");
    EXPECT_EQ(w->PrimaryOrderBy, "GalaxyID, SolarSystemID, PlanetID");
    // The label names the column by its title, as a click on the title does.
    EXPECT_EQ(find(2, "Ace"), 1u);
    EXPECT_EQ(w->lblSort->Caption(), "Planet asc");
    EXPECT_EQ(w->PrimaryOrderBy, "PlanetName");
    // A refresh and coming back from another page keep the view in the
    // order found; the label then shows the view's sort text.
    w->actRefreshPlanetGrid->Execute();
    EXPECT_EQ(w->lblSort->Caption(), "PlanetName");
    EXPECT_EQ(dmMain->viewPlanet->Sort(), "PlanetName");
    w->pcMain->SetActivePage(w->tsViewCombatReports);
    w->pcMainChange(w->pcMain);
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    w->pcMainChange(w->pcMain);
    EXPECT_EQ(w->lblSort->Caption(), "PlanetName");
    EXPECT_EQ(dmMain->viewPlanet->Sort(), "PlanetName");

    // The planet view is closed on the combat page: Find shows the planet
    // page with the row it found.
    w->pcMain->SetActivePage(w->tsViewCombatReports);
    w->pcMainChange(w->pcMain);
    // Leaving for the combat page closes the planet view; Find opens it again and shows the planet
    // page.
    ASSERT_FALSE(dmMain->viewPlanet->Active());
    EXPECT_EQ(find(2, "Ace"), 1u);
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsViewSpyReports);
    ASSERT_TRUE(dmMain->viewPlanet->Active());
    EXPECT_EQ(dmMain->viewPlanet->FieldByName("PlanetName")->AsString(), "Ace");
}

// Ctrl+F typed on a page without a grid: the paste pages reached by their
// tab (the planet view closed) or by a watched copy (the view left open out
// of sight), and the power page. Find shows the planet page on the row found.
TEST(FindFromAPageWithoutAGridTest, CtrlFShowsThePlanetPageOnTheRowFound) {
    // Unlike the fixture, this test shows the window on kGame through ShowOn and pages through
    // ShowPage.
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn(kGame);
    struct Case {
        TTabSheet* Page;
        bool ByTab;
    } cases[] = {
        {w->tsProcessSpyReports, true}, {w->tsProcessSpyReports, false}, {w->tsSolarSystem, true},
        {w->tsProcessCombatReports, false}, {w->tsParseAlliances, true}, {w->tsCalculatePower, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page->Name() + (c.ByTab ? " by its tab" : " by a watched copy"));
        f.ShowPage(w->tsViewSpyReports);
        // The cursor starts on Ace so finding Cove has to move it.
        ASSERT_TRUE(dmMain->viewPlanet->Locate("PlanetName", AnsiString("Ace"), TLocateOptions()));
        if (c.ByTab)
            f.ShowPage(c.Page);
        else
            w->pcMain->SetActivePage(c.Page);
        ModalDriver<TfrmFind> driver({[](TfrmFind* d) {
            d->grpField->SetItemIndex(2);
            d->edtValue->SetText("Cove");
            d->SetModalResult(FindResultFind);
        }});
        // Ctrl+F goes to the focused window, or to the main window when nothing has focus.
        SimulateKey(GetFocus() ? GetFocus() : w->Handle(), 'F', ssCtrl);
        Application->ProcessMessages();
        EXPECT_EQ(driver.StepsRun(), 1u);
        EXPECT_EQ(w->pcMain->ActivePage(), w->tsViewSpyReports);
        EXPECT_TRUE(w->grdPlanet->Showing());
        ASSERT_TRUE(dmMain->viewPlanet->Active());
        EXPECT_EQ(dmMain->viewPlanet->FieldByName("PlanetName")->AsString(), "Cove");
        // All five rows are counted on the planet page after the find.
        EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 5");
    }
    SaveWindowImage(w->Handle(), "/tmp/tesk-find-from-paste-page.png");
}

// ---------------------------------------------------------------- restart
TEST(SavedFilterTest, SavedFiltersSurviveARestart) {
    // Filters are added, the window closed, and a second start must read them back from the
    // settings.
    PrepareProgram();
    MainWindowFixture f;
    const std::string cyrillic = "\xCA\xEB\xE0\xE4 \xF1 \xEC\xE5\xF2\xE0\xEB\xEB\xEE\xEC";
    WriteFile(f.folder.File("Tesk.ini"), "[General]\r\nActiveLanguage=English\r\n");
    TfrmMain* w = f.Start();
    w->PlanetFilters->AddKeyValue("Big fleets", "(AssaultPower > :ASSAULT) and (LastScanned > :WEEK)");
    w->PlanetFilters->AddKeyValue(cyrillic, "tblPlayer.Name = 'O''Neil'");
    w->CombatFilters->AddKeyValue("Raids of this week", "DateTime > :WEEK");
    w->Close();
    w = f.Start();
    EXPECT_EQ(w->PlanetFilters->Count(), 2);
    // Looked up in lower case: the key lookup ignores case, and "Big fleets" is found.
    EXPECT_EQ(w->PlanetFilters->GetValueByKey("big fleets"), "(AssaultPower > :ASSAULT) and (LastScanned > :WEEK)");
    EXPECT_EQ(w->PlanetFilters->GetValueByKey(cyrillic), "tblPlayer.Name = 'O''Neil'");
    EXPECT_EQ(w->cmbPlanetFilter->Items()->Count(), 2);
    EXPECT_EQ(w->CombatFilters->GetValueByKey("Raids of this week"), "DateTime > :WEEK");
    w->Close();
}

}  // namespace
