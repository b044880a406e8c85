// The view pages of the main window on a database file: the shown page's data
// set alone open, title-click orders against SQLite's own ORDER BY, the
// planet grid's colours on the recording device, ratings and deletes, and the
// power page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "app/uFind.h"
#include "app/uPlanetHighlight.h"
#include "app/uShowReport.h"
#include "app/uSpyReportText.h"
#include "app/uReportTemplates.h"
#include "data/uDeleteMasterRecord.h"
#include "platform/gui/InputSimulation.h"
#include "platform/gui/RecordingDevice.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/gui/windows/NativeLoopSupport.h"
#include "text/uHtmlClipbrd.h"

using namespace apptest;

namespace {

// Three alliances ("<none>" among them), four players and eight planets whose
// sort keys are all different, and two combats.
const char* const kViewRows = R"sql(
INSERT INTO tblAlliance(ID, Name) VALUES (1, '<none>'), (2, 'Evil'), (3, 'Good');
INSERT INTO tblPlayer(ID, Name, AllianceID, Banned, Vacation, Inactive, LongInactive, Strong, Noob) VALUES
  (1, 'Vega', 2, 0, 0, 0, 0, 0, 0), (2, 'Altair', 2, 0, 0, 1, 0, 0, 0),
  (3, 'Lone', 1, 1, 0, 1, 0, 0, 0), (4, 'Deneb', 3, 0, 0, 0, 0, 0, 1);
INSERT INTO tblPlanet(ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, Metal, Crystal,
                      Energy, LightFighter, Rating, AssaultPower, LastScanned) VALUES
  (1, 1, 200, 4, 0, 'Home',   1, 5000,  700, 10, 0,    0, 0,      datetime('now', 'localtime', '-2 hours')),
  (2, 1, 100, 9, 0, 'Forge',  1, 90000, 300, 20, 0,    1, 0,      datetime('now', 'localtime', '-2 days')),
  (3, 2, 5,   1, 0, 'abyss',  2, 1200,  800, 30, 9000, 0, 450000, datetime('now', 'localtime', '-4 days')),
  (4, 1, 100, 3, 0, 'Colony', 3, NULL,  100, 40, 0,    4, 0,      datetime('now', 'localtime', '-8 days')),
  (5, 3, 1,   1, 0, 'Zenith', 4, 700,   900, 50, 0,    2, 0,      datetime('now', 'localtime', '-30 days')),
  (6, 1, 100, 3, 1, 'Moon',   3, 300,   200, 60, 0,    3, 0,      NULL),
  (7, 2, 5,   7, 0, 'Bravo',  2, 2500,  600, 70, 0,    0, 0,      datetime('now', 'localtime', '-1 days')),
  (8, 3, 9,   2, 0, 'Delta',  4, 60,    500, 80, 0,    0, 0,      datetime('now', 'localtime', '-12 days'));
INSERT INTO tblCombat(ID, DefenderPlanetID, AttackerPlanetID, DateTime, MetalRaided, CrystalRaided, MetalDebris,
                      CrystalDebris, Report) VALUES
  (1, 2, 1, '2026-07-24 10:00:00', 1000, 50, 2000, 600, 'first battle'),
  (2, 7, 1, '2026-07-25 11:00:00', 2500, 10, 35000, 12000, 'second battle');
)sql";

void HoldControl(bool Down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = Down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The IDs of the data set's rows in its order, joined by commas.
std::string Order(TDataSet* Data, const char* IDField) {
    std::string ids;
    for (Data->First(); !Data->Eof(); Data->Next()) ids += (ids.empty() ? "" : ",") + Data->FieldByName(IDField)->AsString();
    return ids;
}

// The texts painted in a column's data cells, top down, read back from the
// recording device.
std::vector<std::string> PaintedTexts(TDBGridGx* Grid, const char* FieldName, int Rows) {
    TRecordingDevice* rec = nullptr;
    HDC dc = CreateRecordingDC(&rec, TSize(Grid->Width(), Grid->Height()));
    Grid->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    const int col = ColumnOf(Grid, FieldName)->Index() + Grid->IndicatorOffset();
    std::vector<std::string> texts;
    for (int row = Grid->TitleOffset(); row < Grid->TitleOffset() + Rows; ++row) {
        const TRect cell = Grid->CellRect(col, row);
        std::string text;
        for (const TGdiCall& c : rec->Calls())
            if ((c.Kind == TGdiCallKind::ExtTextOut || c.Kind == TGdiCallKind::DrawText) && c.Rect.Left >= cell.Left &&
                c.Rect.Top >= cell.Top && c.Rect.Right <= cell.Right && c.Rect.Bottom <= cell.Bottom)
                text += c.Text;
        texts.push_back(text);
    }
    DeleteDC(dc);
    return texts;
}

// The sort arrow painted in a column's title: 'u' an upward triangle, 'd' a
// downward one, '-' none, '?' anything else dark at the title's right end.
char ArrowIn(TDBGridGx* Grid, const char* FieldName) {
    const int col = ColumnOf(Grid, FieldName)->Index() + Grid->IndicatorOffset();
    TRect title = Grid->CellRect(col, 0);
    title.Bottom = Grid->CellRect(col, Grid->TitleOffset() - 1).Bottom;
    std::vector<int> widths;  // dark pixels of each line that has any
    for (int y = title.Top; y < title.Bottom; ++y) {
        int dark = 0;
        for (int x = std::max(title.Left, title.Right - 20); x < title.Right; ++x)
            if (GetWindowPixel(Grid->Handle(), x, y) == 0x404040) ++dark;
        if (dark) widths.push_back(dark);
    }
    if (widths.empty()) return '-';
    if (widths == std::vector<int>{1, 3, 5, 7, 9}) return 'u';
    if (widths == std::vector<int>{9, 7, 5, 3, 1}) return 'd';
    return '?';
}

// A mouse click at a point of a control, the mouse moved there first.
void ClickAt(TWinControl* Control, TPoint At, TShiftState Shift = 0) {
    ResetDoubleClick();
    SimulateMouseMove(Control->Handle(), At.X, At.Y, Shift);
    SimulateClick(Control->Handle(), At.X, At.Y, Shift);
    Application->ProcessMessages();
}

// A click on one of the navigator's buttons, named as its component.
void ClickNavigatorButton(TDBNavigator* Navigator, const char* Button) {
    auto* button = dynamic_cast<TControl*>(Navigator->FindComponent(Button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Enabled()) << Button << " is greyed out";
    ClickAt(Navigator, TPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
}

// A click in a grid's cell: the column of FieldName, the data row Record.
void ClickCell(TDBGridGx* Grid, const char* FieldName, int Record, TShiftState Shift = 0) {
    const int col = ColumnOf(Grid, FieldName)->Index() + Grid->IndicatorOffset();
    const TRect cell = Grid->CellRect(col, Grid->TitleOffset() + Record);
    ClickAt(Grid, TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2), Shift);
}

class ViewsTest : public testing::Test {
protected:
    void SetUp() override {
        db = f.folder.File("Tesk.mdb");
        w = f.ShowOn(kViewRows);
        ASSERT_TRUE(w->Shown);
        Show(w->tsViewSpyReports);
    }
    void TearDown() override {
        HoldControl(false);
        w->Hide();
    }
    void Show(TTabSheet* Page) { f.ShowPage(Page); }
    // A view the user edits through its grid and its navigator.
    struct TNavigatedView {
        TTabSheet* Page;
        TDBGridGx* Grid;
        TDataSet* Data;
        TDBNavigator* Navigator;
        std::string Table;
    };
    TNavigatedView AllianceView() const {
        return {w->tsViewAlliance, w->grdAlliance, dmMain->tblAlliance, w->dbnavAlliances, "tblAlliance"};
    }
    TNavigatedView PlayerView() const {
        return {w->tsViewPlayer, w->grdPlayer, dmMain->tblPlayer, w->dbnavPlayers, "tblPlayer"};
    }
    // The planet grid refreshed with the limits typed so far, in ID order from
    // its first record, showing only the columns of Fields.
    TDBGridGx* PlanetsByIdShowing(std::initializer_list<const char*> Fields) {
        w->actRefreshPlanetGrid->Execute();
        HoldControl(false);
        w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblplanet.ID"));
        EXPECT_EQ(Order(dmMain->viewPlanet, "tblplanet.ID"), "1,2,3,4,5,6,7,8");
        dmMain->viewPlanet->First();
        TDBGridGx* g = w->grdPlanet;
        for (int i = 0; i < g->Columns()->Count(); ++i) {
            TColumnGx* c = g->Columns()->Items(i);
            bool keep = false;
            for (const char* name : Fields) keep = keep || SameText(c->FieldName(), name);
            c->SetVisible(keep);
        }
        return g;
    }
    // SQLite's own order of the same rows.
    std::string FileOrder(const std::string& From, const std::string& OrderBy) {
        return QuerySql(db, "SELECT group_concat(ID, ',') FROM (SELECT tblPlanet.ID AS ID FROM " + From +
                                " ORDER BY " + OrderBy + ")");
    }
    std::string PlanetOrderInFile(const std::string& OrderBy) {
        return FileOrder("tblPlanet, tblPlayer, tblAlliance WHERE tblPlanet.PlayerID = tblPlayer.ID AND "
                         "tblPlayer.AllianceID = tblAlliance.ID", OrderBy);
    }
    // Makes a grid's cell current: the record named Name, the column of FieldName.
    void GoTo(TDBGridGx* Grid, TDataSet* Data, const char* Name, const char* FieldName) {
        ASSERT_TRUE(Data->Locate("Name", Variant(AnsiString(Name)), {}));
        Grid->SetSelectedIndex(ColumnOf(Grid, FieldName)->Index());
        Grid->SetFocus();
        Application->ProcessMessages();
    }
    static void Key(WORD VirtKey, TShiftState Shift = 0) {
        SimulateKey(GetFocus(), VirtKey, Shift);
        Application->ProcessMessages();
    }
    static void Type(const char* Text) {
        for (const char* c = Text; *c; ++c) {
            SimulateTyping(GetFocus(), std::string(1, *c).c_str());
            Application->ProcessMessages();
        }
    }
    static bool EditorOpen(TDBGridGx* Grid) { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }
    MainWindowFixture f;
    std::string db;
    TfrmMain* w = nullptr;
};

TEST_F(ViewsTest, OnlyTheShownPagesViewIsOpenAndEachKeepsItsOrder) {
    EXPECT_TRUE(dmMain->viewPlanet->Active());
    EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 8");
    Show(w->tsViewPlayer);
    EXPECT_FALSE(dmMain->viewPlanet->Active());
    EXPECT_TRUE(dmMain->tblPlayer->Active());
    w->grdPlayerTitleClick(ColumnOf(w->grdPlayer, "Name"));
    w->grdPlayerTitleClick(ColumnOf(w->grdPlayer, "Name"));
    EXPECT_EQ(dmMain->PlayerSort, "Name DESC");
    EXPECT_EQ(Order(dmMain->tblPlayer, "ID"), "1,3,4,2");

    Show(w->tsCalculatePower);
    for (TDataSet* d : {static_cast<TDataSet*>(dmMain->viewPlanet), static_cast<TDataSet*>(dmMain->viewCombat),
                        static_cast<TDataSet*>(dmMain->tblAlliance), static_cast<TDataSet*>(dmMain->tblPlayer)})
        EXPECT_FALSE(d->Active()) << d->Name();
    Show(w->tsViewPlayer);
    EXPECT_EQ(dmMain->tblPlayer->Sort(), "Name DESC");
    EXPECT_EQ(Order(dmMain->tblPlayer, "ID"), "1,3,4,2");
    Show(w->tsViewCombatReports);
    EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 2");
    EXPECT_FALSE(dmMain->tblPlayer->Active());
}

// The player view, in its shipped column layout, names each player's
// alliance, looked up in the alliance table, whichever page was shown before
// it, also after a restart.
TEST_F(ViewsTest, ThePlayerViewShowsEachPlayersAlliance) {
    const std::map<std::string, std::string> alliances = {
        {"Vega", "Evil"}, {"Altair", "Evil"}, {"Lone", "<none>"}, {"Deneb", "Good"}};
    auto shown = [&] {
        std::map<std::string, std::string> painted;
        const std::vector<std::string> names = PaintedTexts(w->grdPlayer, "Name", 4);
        const std::vector<std::string> texts = PaintedTexts(w->grdPlayer, "Alliance", 4);
        for (size_t i = 0; i < names.size(); ++i) painted[names[i]] = texts[i];
        return painted;
    };
    WriteFile(f.folder.File("Player.grd"), ShippedFile("layouts/Player.grd"));
    for (int run = 0; run < 2; ++run) {
        w = f.Start();
        ASSERT_TRUE(ColumnOf(w->grdPlayer, "Alliance")->Visible());
        for (TTabSheet* before : {w->tsViewSpyReports, w->tsViewAlliance, w->tsCalculatePower,
                                  w->tsViewCombatReports, w->tsViewPlayer}) {
            Show(before);
            Show(w->tsViewPlayer);
            EXPECT_EQ(shown(), alliances) << "after " << before->Name() << ", run " << run;
        }
    }
}

// The sort arrows of the planet and combat grids, as painted in their titles,
// in every title layout: on the first show and after each title click, the
// planet grid marks its primary column (upward ascending), the combat grid
// every column named in its sort text (upward when that holds no "ASC").
TEST_F(ViewsTest, SortArrowsShowTheOrderInEveryTitleLayout) {
    const struct {
        const char* Name;
        bool MultiTitle;
        int TitleLines;
        bool Levels;
    } layouts[] = {{"as designed", true, -1, false},
                   {"one line", false, 0, false},
                   {"three lines", false, 3, false},
                   {"two levels", true, 0, true}};
    struct TStep {
        const char* Click;  // nullptr: the page as first shown
        std::vector<std::pair<const char*, char>> Arrows;
    };
    const std::vector<TStep> planet = {
        {nullptr, {{"Metal", '-'}, {"Crystal", '-'}, {"GalaxyID", '-'}}},
        {"Metal", {{"Metal", 'u'}, {"Crystal", '-'}}},
        {"Metal", {{"Metal", 'd'}, {"Crystal", '-'}}},
        {"Crystal", {{"Metal", '-'}, {"Crystal", 'u'}}},
        {"GalaxyID", {{"Metal", '-'}, {"Crystal", '-'}, {"GalaxyID", '-'}}},
    };
    const std::vector<TStep> combat = {
        {nullptr, {{"DateTime", 'u'}, {"MetalRaided", '-'}, {"Galaxy", '-'}}},
        {"MetalRaided", {{"DateTime", '-'}, {"MetalRaided", 'd'}}},
        {"MetalRaided", {{"DateTime", '-'}, {"MetalRaided", 'u'}}},
        {"Galaxy", {{"MetalRaided", '-'}, {"Galaxy", 'd'}, {"SolarSystem", 'd'}, {"Planet", 'd'}}},
    };
    // A click on the lowest line of the column's title, where a title of
    // several levels has the column's own caption.
    auto click = [](TDBGridGx* Grid, const char* FieldName) {
        const int col = ColumnOf(Grid, FieldName)->Index() + Grid->IndicatorOffset();
        const TRect title = Grid->CellRect(col, Grid->TitleOffset() - 1);
        ClickAt(Grid, TPoint((title.Left + title.Right) / 2, title.Bottom - 4));
    };
    // The columns as shipped beside the program.
    for (const char* name : {"Planet.grd", "Combat.grd"})
        WriteFile(f.folder.File(name), ShippedFile(std::string("layouts/") + name));
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        w = f.Start();
        w->SetBounds(0, 0, 1100, 700);
        for (TDBGridGx* g : {w->grdPlanet, w->grdCombat}) {
            if (layout.TitleLines < 0) continue;
            g->SetUseMultiTitle(layout.MultiTitle);
            g->SetTitleLines(layout.TitleLines);
        }
        if (layout.Levels) {
            for (const char* field : {"Metal", "Crystal"})
                ColumnOf(w->grdPlanet, field)->Title()->SetCaption(std::string("Resources|") + field);
            for (const char* field : {"Galaxy", "SolarSystem", "Planet"})
                ColumnOf(w->grdCombat, field)->Title()->SetCaption(std::string("Where|") + field);
        }
        for (auto [page, grid, steps] : {std::tuple(w->tsViewSpyReports, w->grdPlanet, &planet),
                                         std::tuple(w->tsViewCombatReports, w->grdCombat, &combat)}) {
            Show(page);
            for (const TStep& step : *steps) {
                if (step.Click) click(grid, step.Click);
                for (auto [field, arrow] : step.Arrows)
                    EXPECT_EQ(ArrowIn(grid, field), arrow)
                        << grid->Name() << " " << field << " after " << (step.Click ? step.Click : "the first show");
            }
        }
        HoldControl(false);
    }
    // A stored order shows its arrow on the first show.
    WriteFile(f.folder.File("Tesk.ini"),
              "[General]\r\nActiveLanguage=English\r\n[ViewPlanets]\r\nPrimaryOrderBy=Metal\r\n"
              "PrimarySortOrder=DESC\r\n[ViewCombats]\r\nCombatSort=MetalRaided ASC\r\n");
    w = f.Start();
    w->SetBounds(0, 0, 1100, 700);
    Show(w->tsViewSpyReports);
    EXPECT_EQ(ArrowIn(w->grdPlanet, "Metal"), 'd');
    Show(w->tsViewCombatReports);
    EXPECT_EQ(ArrowIn(w->grdCombat, "MetalRaided"), 'd');
    EXPECT_EQ(ArrowIn(w->grdCombat, "DateTime"), '-');
}

// The combat grid's one-line titles with their sort arrows, as shipped: after a
// title click, and in a sort by coordinates, every marked title shows its
// caption on its one line, clear of the title's top and bottom and apart from
// the arrow; the caption is whole, or shortened with "...".
TEST_F(ViewsTest, CombatTitlesKeepTheirCaptionsWholeBesideTheArrow) {
    WriteFile(f.folder.File("Combat.grd"), ShippedFile("layouts/Combat.grd"));
    w = f.Start();
    w->SetBounds(0, 0, 1100, 700);
    Show(w->tsViewCombatReports);
    TDBGridGx* g = w->grdCombat;
    auto click = [g](const char* FieldName) {
        const int col = ColumnOf(g, FieldName)->Index() + g->IndicatorOffset();
        const TRect title = g->CellRect(col, 0);
        ClickAt(g, TPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    };
    // The texts the title's paint wrote, line by line, read back from the
    // recording device.
    auto titleTexts = [g](const char* FieldName) {
        TRecordingDevice* rec = nullptr;
        HDC dc = CreateRecordingDC(&rec, TSize(g->Width(), g->Height()));
        g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        const TRect cell = g->CellRect(ColumnOf(g, FieldName)->Index() + g->IndicatorOffset(), 0);
        std::vector<std::string> texts;
        for (const TGdiCall& c : rec->Calls())
            if (c.Kind == TGdiCallKind::ExtTextOut && !c.Text.empty() && PtInRect(cell, TPoint((c.Rect.Left + c.Rect.Right) / 2, (c.Rect.Top + c.Rect.Bottom) / 2)))
                texts.push_back(c.Text);
        DeleteDC(dc);
        return texts;
    };
    // The pixels of a marked title: the caption's letters (any dark pixel but
    // the arrow's) lie inside the title with a blank row above and below
    // them, and end left of the arrow with a blank column between.
    auto expectApart = [&](const char* FieldName) {
        SCOPED_TRACE(FieldName);
        const char arrow = ArrowIn(g, FieldName);
        EXPECT_TRUE(arrow == 'u' || arrow == 'd') << arrow;
        const int col = ColumnOf(g, FieldName)->Index() + g->IndicatorOffset();
        TRect title = g->CellRect(col, 0);
        int arrowLeft = title.Right, inkLeft = title.Right, inkRight = title.Left, inkTop = title.Bottom,
            inkBottom = title.Top;
        for (int y = title.Top + 1; y < title.Bottom - 1; ++y)
            for (int x = title.Left + 1; x < title.Right - 1; ++x) {
                const COLORREF c = GetWindowPixel(g->Handle(), x, y);
                if (c == 0x404040 && x >= title.Right - 20) {
                    arrowLeft = std::min(arrowLeft, x);
                } else if (GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
            }
        ASSERT_LT(inkLeft, inkRight) << "no caption painted";
        EXPECT_GT(inkTop, title.Top + 1) << "letters cut at the top";
        EXPECT_LT(inkBottom, title.Bottom - 2) << "letters cut at the bottom";
        EXPECT_LT(inkRight + 1, arrowLeft) << "caption under the arrow";
        // One line of text: no taller than the title font's line.
        EXPECT_LE(inkBottom - inkTop + 1, std::abs(g->TitleFont()->Height()) + 4);
        const std::string caption = ColumnOf(g, FieldName)->Title()->Caption();
        const std::vector<std::string> texts = titleTexts(FieldName);
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        const std::string& shown = texts[0];
        const bool whole = shown == caption;
        const bool shortened = shown.size() > 3 && shown.ends_with("...") &&
                               caption.starts_with(shown.substr(0, shown.size() - 3));
        EXPECT_TRUE(whole || shortened) << "\"" << shown << "\" for \"" << caption << "\"";

        // The pixels themselves: letters clear of the title's left edge, and
        // a caption narrower on screen than its text is one that ends in
        // "...": its last three marks are dots, low and at the letters' foot.
        EXPECT_GT(inkLeft, title.Left + 1) << "caption across the title's left edge";
        TCanvas* measure = w->Canvas();
        measure->Font()->Assign(g->TitleFont());
        if (inkRight - inkLeft + 1 >= measure->TextWidth(caption) - 2) return;
        std::vector<std::pair<int, int>> marks;  // the rows each run of inked columns covers, right to left
        bool inMark = false;
        for (int x = inkRight; x >= inkLeft && marks.size() <= 3; --x) {
            int top = title.Bottom, bottom = title.Top;
            for (int y = inkTop; y <= inkBottom; ++y) {
                const COLORREF c = GetWindowPixel(g->Handle(), x, y);
                if (GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160 && c != 0x404040) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            const bool inked = top <= bottom;
            if (inked && !inMark) marks.emplace_back(top, bottom);
            if (inked && inMark) marks.back() = {std::min(marks.back().first, top), std::max(marks.back().second, bottom)};
            inMark = inked;
        }
        ASSERT_GE(marks.size(), 3u) << "a cut caption without its dots";
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_LE(marks[i].second - marks[i].first, 2) << "mark " << i << " from the right is no dot";
            EXPECT_GE(marks[i].second, inkBottom - 3) << "mark " << i << " from the right is above the foot";
        }
    };
    for (const char* field : {"MetalRaided", "CrystalRaided", "DeuteriumRaided", "DefenderLostRes"}) {
        click(field);
        expectApart(field);
        if (std::string(field) == "CrystalRaided") {
            EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-combat-sorted-crystal-raided.png"));
        }
    }
    click("Galaxy");
    for (const char* field : {"Galaxy", "SolarSystem", "Planet"}) expectApart(field);
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-combat-sorted-coordinates.png"));
}

// At the window's default size every tab shows its whole caption on the tab
// row, and the combat page's check boxes are as wide as their captions
// within their panel, inside the window.
TEST_F(ViewsTest, TabsAndCheckBoxesShowTheirWholeCaptions) {
    w = f.Start();
    TCanvas* measure = w->Canvas();
    TPageControl* tabs = w->pcMain;
    measure->Font()->Assign(tabs->Font());
    std::vector<TRect> placed;
    for (int i = 0; i < tabs->PageCount(); ++i) {
        TTabSheet* page = tabs->Pages(i);
        const TRect r = tabs->TabRect(page->TabIndex());
        SCOPED_TRACE(page->Caption());
        EXPECT_GE(r.Left, 0);
        EXPECT_LE(r.Right, tabs->ClientWidth());
        EXPECT_GE(r.Width(), measure->TextWidth(page->Caption()));
        EXPECT_LE(r.Bottom, tabs->DisplayRect().Top);
        for (const TRect& other : placed) {
            TRect common;
            EXPECT_FALSE(IntersectRect(&common, r, other)) << "overlaps another tab";
        }
        placed.push_back(r);
        if (page == tabs->ActivePage()) {
            placed.back().Left += 2;
            placed.back().Right -= 2;
        }
    }
    Show(w->tsProcessCombatReports);
    for (TCheckBox* box : {w->cbxSubstractResources, w->cbxSubstractDefences, w->cbxSubstractFleet}) {
        SCOPED_TRACE(box->Caption());
        measure->Font()->Assign(box->Font());
        // The box and its gap take at least 16 pixels before the caption.
        EXPECT_GE(box->Width(), measure->TextWidth(box->Caption()) + 16);
        EXPECT_LE(box->Left() + box->Width(), box->Parent()->ClientWidth());
        TPoint right(box->Width(), 0);
        right = w->ScreenToClient(box->ClientToScreen(right));
        EXPECT_LE(right.X, w->ClientWidth());
    }
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-view-combat-page.png"));
}

// The planet view's bar under the grid shows every age choice whole, and
// the lists and labels after it do not cover one another.
TEST_F(ViewsTest, FilterBarListsShowTheirLongestChoiceWhole) {
    w = f.Start();
    Show(w->tsViewSpyReports);
    TComboBox* age = w->cmbAge;
    for (int i = 0; i < age->Items()->Count(); ++i) {
        SCOPED_TRACE(age->Items()->Strings(i));
        EXPECT_GE(age->Width(), age->WidthToShow(age->Items()->Strings(i)));
    }
    EXPECT_LE(w->cmbPlanetFilter->Left() + w->cmbPlanetFilter->Width(), w->Label37->Left());
    EXPECT_LE(w->cmbAge->Left() + w->cmbAge->Width(), w->pnlPlanetFilterBar->ClientWidth());
    EXPECT_GE(w->lblSorted->Top(), w->cmbAge->Top() + w->cmbAge->Height());
    w->SetBounds(0, 0, 1000, 700);
    w->cmbAge->SetItemIndex(3);
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-view-planet-filter-bar.png"));
}

TEST_F(ViewsTest, TitleClicksSortTheViewsAsTheFileWould) {
    TADOQuery* view = dmMain->viewPlanet;
    struct {
        const char* Field;
        bool Ctrl;
        const char* Label;
        const char* FileOrderBy;
    } const clicks[] = {
        {"Metal", false, "Metal asc", "Metal ASC"},
        {"Metal", false, "Metal desc", "Metal DESC"},
        {"PlanetName", false, "Planet asc", "PlanetName COLLATE NOCASE ASC"},  // text ignores case
        {"SolarsystemID", false, "Coordinates asc", "GalaxyID, SolarsystemID, PlanetID, IsMoon"},
        {"Crystal", true, "Coordinates asc && Crystal asc", "GalaxyID, SolarsystemID, PlanetID, Crystal"},
        {"Crystal", true, "Coordinates asc && Crystal desc", "GalaxyID, SolarsystemID, PlanetID, Crystal DESC"},
        {"RatingExpanded", false, "Rating asc", "Rating, tblPlanet.ID"},
    };
    for (const auto& c : clicks) {
        HoldControl(c.Ctrl);
        w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, c.Field));
        EXPECT_EQ(w->lblSort->Caption(), c.Label) << c.Field;
        EXPECT_EQ(Order(view, "tblplanet.ID"), PlanetOrderInFile(c.FileOrderBy)) << c.Field;
    }
    EXPECT_EQ(dmMain->PlanetSort, "Rating ASC");
    EXPECT_EQ(w->PrimaryOrderBy, "Rating");
    EXPECT_EQ(w->SecondaryOrderBy, "");

    // The order survives a page change and the refresh.
    HoldControl(false);
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Crystal"));
    Show(w->tsViewCombatReports);
    Show(w->tsViewSpyReports);
    EXPECT_EQ(view->Sort(), "Crystal ASC");
    EXPECT_EQ(Order(view, "tblplanet.ID"), PlanetOrderInFile("Crystal"));

    // The combat grid: its coordinate titles give the coordinate order, Ctrl adds a second one.
    Show(w->tsViewCombatReports);
    EXPECT_EQ(dmMain->viewCombat->FieldByName("Galaxy")->AsString(), "2");  // "DateTime DESC"
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "Planet"));
    EXPECT_EQ(dmMain->CombatSort, "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC");
    EXPECT_EQ(Order(dmMain->viewCombat, "tblCombat.ID"), "1,2");
    HoldControl(true);
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
    EXPECT_EQ(dmMain->CombatSort, "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC,MetalRaided DESC");
    TField* raided = dmMain->viewCombat->FieldByName("MetalRaided");
    const AnsiString caption = raided->DisplayLabel().empty() ? raided->FieldName() : raided->DisplayLabel();
    EXPECT_EQ(w->lblCombatSort->Caption(), "Coordinates asc && " + caption + " desc");
    HoldControl(false);
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
    EXPECT_EQ(Order(dmMain->viewCombat, "tblCombat.ID"), "1,2");
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
    EXPECT_EQ(Order(dmMain->viewCombat, "tblCombat.ID"), "2,1");
}

// A title dragged to another place moves its column, and a border dragged
// sizes one; neither is a click on the title, so the order and its label stay.
TEST_F(ViewsTest, DraggingATitleOrABorderLeavesTheOrder) {
    TDBGridGx* g = PlanetsByIdShowing({"GalaxyID", "PlanetName", "tblplayer.Name", "Metal", "Crystal"});
    ASSERT_FALSE(HasFailure());
    TADOQuery* view = dmMain->viewPlanet;
    const std::string order = Order(view, "tblplanet.ID");
    const AnsiString label = w->lblSort->Caption(), sort = view->Sort();
    ASSERT_EQ(label, "ID asc");
    auto titleOf = [g](const char* Field) {
        return g->CellRect(ColumnOf(g, Field)->Index() + g->IndicatorOffset(), 0);
    };
    auto drag = [g](TPoint From, TPoint To) {
        ResetDoubleClick();
        SimulateMouseMove(g->Handle(), From.X, From.Y);
        SimulateMouseDown(g->Handle(), TSimButton::Left, From.X, From.Y);
        for (int i = 1; i <= 4; ++i)
            SimulateMouseMove(g->Handle(), From.X + (To.X - From.X) * i / 4, From.Y + (To.Y - From.Y) * i / 4, ssLeft);
        SimulateMouseUp(g->Handle(), TSimButton::Left, To.X, To.Y);
        Application->ProcessMessages();
    };
    // "Planet" dropped on "Player": the two change places.
    ASSERT_LT(ColumnOf(g, "PlanetName")->Index(), ColumnOf(g, "tblplayer.Name")->Index());
    const TRect planet = titleOf("PlanetName"), player = titleOf("tblplayer.Name");
    ASSERT_FALSE(IsRectEmpty(planet));
    ASSERT_FALSE(IsRectEmpty(player));
    const int y = planet.Bottom - 4;
    drag(TPoint((planet.Left + planet.Right) / 2, y), TPoint((player.Left + player.Right) / 2, y));
    EXPECT_GT(ColumnOf(g, "PlanetName")->Index(), ColumnOf(g, "tblplayer.Name")->Index());
    EXPECT_EQ(w->lblSort->Caption(), label);
    EXPECT_EQ(view->Sort(), sort);
    EXPECT_EQ(Order(view, "tblplanet.ID"), order);
    EXPECT_NE(w->PrimaryOrderBy, "PlanetName");

    // The border between "Metal" and "Crystal" dragged 40 pixels to the right, let go over "Crystal".
    const TRect metal = titleOf("Metal");
    const int width = ColumnOf(g, "Metal")->Width();
    drag(TPoint(metal.Right, y), TPoint(metal.Right + 40, y));
    EXPECT_EQ(ColumnOf(g, "Metal")->Width(), width + 40);
    EXPECT_EQ(w->lblSort->Caption(), label);
    EXPECT_EQ(Order(view, "tblplanet.ID"), order);

    // A plain click still sorts.
    const TRect crystal = titleOf("Crystal");
    const TPoint middle((crystal.Left + crystal.Right) / 2, y);
    drag(middle, middle);
    EXPECT_EQ(w->lblSort->Caption(), "Crystal asc");
    EXPECT_EQ(Order(view, "tblplanet.ID"), PlanetOrderInFile("Crystal"));
}

// The characters of a recorded text call that lie wholly inside Box: what the
// call leaves in sight once the cell's edges cut it.
std::string VisiblePart(const TGdiCall& Call, const TRect& Box) {
    std::string shown;
    int x = Call.Points.empty() ? Call.Rect.Left : Call.Points.front().X;
    for (size_t i = 0; i < Call.Text.size(); ++i) {
        const int advance = i < Call.Dx.size() ? Call.Dx[i] : 0;
        if (x >= Box.Left && x + advance <= Box.Right) shown += Call.Text[i];
        x += advance;
    }
    return shown;
}

// A count too wide for its cell is never shown as a smaller number: the
// cell shows its leading digits and a mark, all of it inside the cell, and
// the whole value once the column is wide enough. 66 pixels is the shipped
// width of the metal column; 100 is the width the 16-digit figure gets.
TEST_F(ViewsTest, ACountTooWideForItsCellIsMarkedAsCut) {
    ExecSql(db, "UPDATE tblPlanet SET Metal=9876543210123, TotalResources=9876543210123, "
                "AssaultPower=1000000000020000 WHERE ID=2;");
    TDBGridGx* g = PlanetsByIdShowing({"PlanetName", "Metal", "TotalResources", "AssaultPower"});
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* Field;
        std::string Value;
        int Width;
    } cases[] = {{"Metal", "9876543210123", 100},
                 {"Metal", "9876543210123", 66},
                 {"TotalResources", "9876543210123", 66},
                 {"AssaultPower", "1000000000020000", 100}};
    for (const auto& c : cases)
        for (int width : {c.Width, 200}) {
            ColumnOf(g, c.Field)->SetWidth(width);
            TRecordingDevice* rec = nullptr;
            HDC dc = CreateRecordingDC(&rec, TSize(1100, 600));
            g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
            const TRect cell = g->CellRect(ColumnOf(g, c.Field)->Index() + 1, 2);  // Forge, the second row
            std::string recorded, visible;
            bool spills = false;
            for (const TGdiCall& call : rec->Calls(TGdiCallKind::ExtTextOut))
                if (!call.Text.empty() && call.SourceRect.Left >= cell.Left && call.SourceRect.Right <= cell.Right &&
                    call.SourceRect.Top >= cell.Top && call.SourceRect.Bottom <= cell.Bottom) {
                    recorded += call.Text;
                    visible += VisiblePart(call, cell);
                    spills = spills || call.Rect.Left < cell.Left || call.Rect.Right > cell.Right;
                }
            DeleteDC(dc);
            SCOPED_TRACE(std::string(c.Field) + " at " + std::to_string(width) + " pixels: recorded \"" + recorded +
                         "\", in sight \"" + visible + "\"");
            // Nothing painted past the cell's edges, so what was painted is what is seen ...
            EXPECT_FALSE(spills);
            EXPECT_EQ(visible, recorded);
            // ... and no strict suffix of the value stands for the value.
            EXPECT_FALSE(visible.size() < c.Value.size() &&
                         c.Value.compare(c.Value.size() - visible.size(), visible.size(), visible) == 0);
            if (width == 200 || (width == 100 && visible == c.Value)) {
                EXPECT_EQ(visible, c.Value);
            } else {
                // Too narrow for the whole value: its leading digits and the mark.
                ASSERT_GT(visible.size(), 3u);
                EXPECT_EQ(visible.substr(visible.size() - 3), "...");
                EXPECT_EQ(c.Value.substr(0, visible.size() - 3), visible.substr(0, visible.size() - 3));
            }
        }
}

// One painted row of the planet grid per rule, read back from the recording
// device: the cell's fill and the colour and weight of its text.
TEST_F(ViewsTest, PlanetRowsAreDrawnByTheirRules) {
    w->edtMetal->SetText("10000");
    w->edtLF->SetText("5000");
    // Only the columns the rules are read from stay on the screen.
    TDBGridGx* g = PlanetsByIdShowing({"PlanetName", "Metal", "LightFighter", "AssaultPower", "LastScanned"});
    ASSERT_FALSE(HasFailure());
    TRecordingDevice* rec = nullptr;
    HDC dc = CreateRecordingDC(&rec, TSize(1100, 600));
    g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    auto look = [&](int Record, const char* Field) {
        TRect cell = g->CellRect(ColumnOf(g, Field)->Index() + 1, Record);  // after the indicator and the title
        struct {
            COLORREF Fill = 0xFFFFFFFF, Text = 0xFFFFFFFF;
            int Weight = 0;
        } out;
        for (const TGdiCall& c : rec->Calls()) {
            if (c.Depth != 0 || c.Rect.Left < cell.Left || c.Rect.Top < cell.Top || c.Rect.Right > cell.Right ||
                c.Rect.Bottom > cell.Bottom)
                continue;
            // The cell's text comes with its background as one opaque call.
            if (c.Kind == TGdiCallKind::ExtTextOut || c.Kind == TGdiCallKind::DrawText) {
                out.Fill = c.BkColor;
                out.Text = c.Color;
                out.Weight = c.Font.lfWeight;
            }
        }
        return out;
    };
    // Limits: Forge's metal 90000 > 10000 (rating brush lost), abyss's fighters and assault power.
    EXPECT_EQ(look(2, "Metal").Fill, 0xC0DCC0u);
    EXPECT_EQ(look(3, "LightFighter").Text, ReadableTextColor(0x0000FF, look(3, "LightFighter").Fill));
    EXPECT_EQ(look(3, "AssaultPower").Text, ReadableTextColor(0x0000FF, look(3, "AssaultPower").Fill));
    EXPECT_GE(look(3, "AssaultPower").Weight, 700);
    EXPECT_LT(look(3, "LightFighter").Weight, 700);
    // Rating: Forge raidable on its other cells, Colony crashable, Moon dangerous, Zenith friendly.
    EXPECT_EQ(look(2, "PlanetName").Fill, 0xAACD66u);
    EXPECT_EQ(look(4, "PlanetName").Fill, 0xF0CAA6u);
    EXPECT_EQ(look(6, "PlanetName").Fill, 0x7F7FFFu);
    EXPECT_EQ(look(5, "PlanetName").Text, ReadableTextColor(0xCFD1CF, look(5, "PlanetName").Fill));
    // Each text in its rule's colour, darkened where the colour would not be read.
    // Status: abyss's owner inactive, Colony's banned before inactive, Delta's noob.
    EXPECT_EQ(look(3, "PlanetName").Text, ReadableTextColor(0x13458B, look(3, "PlanetName").Fill));
    EXPECT_EQ(look(4, "PlanetName").Text, ReadableTextColor(0xFF0000, look(4, "PlanetName").Fill));
    EXPECT_EQ(look(8, "PlanetName").Text, ReadableTextColor(0x008000, look(8, "PlanetName").Fill));
    // Report age: hours, two days, four, eight, thirty (friendly too), never scanned.
    const std::pair<int, COLORREF> ages[] = {{1, 0x70B2FC}, {2, 0x9EF4A4}, {3, 0xB3F7C0}, {4, 0xE1FDE5},
                                             {5, 0xE0E0E0}, {6, 0xE0E0E0}, {7, 0x6FED6F}};
    for (auto [row, fill] : ages) EXPECT_EQ(look(row, "LastScanned").Fill, fill) << row;
    DeleteDC(dc);
}

// The text of every row, plain, selected (Friendly ones among them) or
// current, keeps a contrast of at least 4.5:1 with its cell on every rating,
// status, limit and report-age colour, whether or not the grid has the focus.
TEST_F(ViewsTest, EveryRowStaysReadableOnEveryColour) {
    w->edtMetal->SetText("10000");
    w->edtEnergy->SetText("45");
    w->edtLF->SetText("5000");
    TDBGridGx* g = PlanetsByIdShowing({"PlanetName", "Metal", "Energy", "LightFighter", "AssaultPower", "LastScanned"});
    ASSERT_FALSE(HasFailure());
    TADOQuery* view = dmMain->viewPlanet;
    // The least contrast of the texts painted in the rows, and where it is.
    auto leastContrast = [&](std::initializer_list<int> Records) {
        TRecordingDevice* rec = nullptr;
        HDC dc = CreateRecordingDC(&rec, TSize(1100, 600));
        g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        std::pair<double, std::string> least{21.0, ""};
        int texts = 0;
        for (int record : Records) {
            const TRect row = g->CellRect(ColumnOf(g, "PlanetName")->Index() + 1, record);
            for (const TGdiCall& c : rec->Calls())
                if ((c.Kind == TGdiCallKind::ExtTextOut || c.Kind == TGdiCallKind::DrawText) && c.Depth == 0 &&
                    !c.Text.empty() && c.Rect.Top >= row.Top && c.Rect.Bottom <= row.Bottom) {
                    ++texts;
                    const double ratio = ContrastRatio(static_cast<TColor>(c.Color), static_cast<TColor>(c.BkColor));
                    if (ratio < least.first) {
                        char where[160];
                        std::snprintf(where, sizeof where, "row %d \"%s\": text %06X on %06X", record, c.Text.c_str(),
                                      static_cast<unsigned>(c.Color), static_cast<unsigned>(c.BkColor));
                        least = {ratio, where};
                    }
                }
        }
        DeleteDC(dc);
        EXPECT_GE(texts, static_cast<int>(Records.size()) * 5);
        return least;
    };
    for (bool focused : {true, false}) {
        if (focused) g->SetFocus();
        else w->edtMetal->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(g->Focused(), focused);
        SCOPED_TRACE(focused ? "focused" : "not focused");
        // Every row selected: each rating, Friendly (Zenith, row 5) among them.
        g->SelectedRows()->Clear();
        for (view->First(); !view->Eof(); view->Next()) g->SelectedRows()->SetCurrentRowSelected(true);
        auto selected = leastContrast({1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_GE(selected.first, MinimumTextContrast) << selected.second;
        // Each row in turn the current one, nothing selected.
        g->SelectedRows()->Clear();
        for (int record = 1; record <= 8; ++record) {
            view->First();
            view->MoveBy(record - 1);
            auto current = leastContrast({record});
            EXPECT_GE(current.first, MinimumTextContrast) << current.second;
        }
    }
    // Rows neither selected nor current: readable too, Friendly's grey still a grey.
    view->First();
    g->SelectedRows()->Clear();
    w->edtMetal->SetFocus();
    Application->ProcessMessages();
    auto plain = leastContrast({2, 3, 4, 5, 6, 7, 8});
    EXPECT_GE(plain.first, MinimumTextContrast) << plain.second;
    TRecordingDevice* rec = nullptr;
    HDC dc = CreateRecordingDC(&rec, TSize(1100, 600));
    g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    const TRect zenith = g->CellRect(ColumnOf(g, "PlanetName")->Index() + 1, 5);
    COLORREF friendly = 0;
    for (const TGdiCall& c : rec->Calls(TGdiCallKind::ExtTextOut))
        if (c.Text == "Zenith" && c.Rect.Top >= zenith.Top && c.Rect.Bottom <= zenith.Bottom) friendly = c.Color;
    EXPECT_EQ(friendly, ReadableTextColor(0xCFD1CF, 0xFFFFFF));
    DeleteDC(dc);
}

// The rows as the user sees them, measured from the grid's pixels: the
// long-inactive owner's rows on white and on each rating's brush, a Friendly
// row, plain, all selected, and each current in turn. A cell's fill is its
// commonest pixel, its text the pixel that stands out most from it. The
// pictures are kept for a look.
TEST_F(ViewsTest, RowTextContrastMeasuredFromThePixels) {
    ExecSql(db, "UPDATE tblPlayer SET Banned = 0, Inactive = 0, LongInactive = 1 WHERE Name IN ('Vega', 'Lone')");
    TDBGridGx* g = PlanetsByIdShowing({"PlanetName", "tblplayer.Name", "Metal", "LastScanned"});
    ASSERT_FALSE(HasFailure());
    TADOQuery* view = dmMain->viewPlanet;
    const int column = ColumnOf(g, "PlanetName")->Index() + 1;
    auto measured = [&](int Record) {
        // The name's part of the cell, clear of the cell's lines.
        const TRect cell = g->CellRect(column, Record);
        std::map<COLORREF, int> counts;
        for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
            for (int x = cell.Left + 2; x < std::min(cell.Right - 2, cell.Left + 60); ++x)
                ++counts[GetWindowPixel(g->Handle(), x, y)];
        COLORREF fill = 0, text = 0;
        int most = 0;
        for (auto [colour, n] : counts)
            if (n > most) most = n, fill = colour;
        text = fill;
        for (auto [colour, n] : counts)
            if (ContrastRatio(colour, fill) > ContrastRatio(text, fill)) text = colour;
        char where[160];
        std::snprintf(where, sizeof where, "row %d (x %d-%d, y %d-%d): text %06X on %06X, %.2f:1", Record, cell.Left,
                      cell.Right, cell.Top, cell.Bottom, static_cast<unsigned>(text), static_cast<unsigned>(fill),
                      ContrastRatio(text, fill));
        return std::make_pair(ContrastRatio(text, fill), std::string(where));
    };
    // Home and Forge (long inactive, plain and raidable), Colony and Moon (long
    // inactive, crashable and dangerous), Zenith (Friendly).
    const int rows[] = {1, 2, 4, 5, 6};
    auto check = [&](const char* State, std::initializer_list<int> Records) {
        for (int record : Records) {
            auto [ratio, where] = measured(record);
            std::printf("%s %s\n", State, where.c_str());
            EXPECT_GE(ratio, MinimumTextContrast) << State << " " << where;
        }
    };
    w->edtMetal->SetFocus();
    Application->ProcessMessages();
    check("plain", {2, 4, 5, 6});
    EXPECT_TRUE(SaveWindowImage(g->Handle(), "/tmp/tesk-rows-plain.png"));

    g->SetFocus();
    for (view->First(); !view->Eof(); view->Next()) g->SelectedRows()->SetCurrentRowSelected(true);
    view->First();
    Application->ProcessMessages();
    check("selected", {1, 2, 4, 5, 6});
    EXPECT_TRUE(SaveWindowImage(g->Handle(), "/tmp/tesk-rows-selected.png"));

    g->SelectedRows()->Clear();
    for (int record : rows) {
        view->First();
        view->MoveBy(record - 1);
        Application->ProcessMessages();
        check("current", {record});
        if (record == 2) {
            EXPECT_TRUE(SaveWindowImage(g->Handle(), "/tmp/tesk-rows-current-forge.png"));
        }
    }
}

// Report commands over four planets picked with the mouse in a grid sorted
// by name, Target list chosen from the grid's menu as a user does: the view
// keeps its order, its current row and the four selected rows, and the log
// tells what went to the clipboard. The combat summary tells it too.
TEST_F(ViewsTest, ReportCommandsKeepTheViewAndTellTheLog) {
    for (const char* name : {"Target list.erh", "Target list.erb", "Target list.erf", "combatsummary1header.ot",
                             "combatsummary1body.ot", "combatsummary1footer.ot"})
        WriteFile(f.folder.File(name), ShippedFile(std::string("templates/") + name));
    w->actPopulateEspionageReports->Execute();
    TDBGridGx* g = w->grdPlanet;
    TADOQuery* view = dmMain->viewPlanet;
    w->actRefreshPlanetGrid->Execute();
    w->grdPlanetTitleClick(ColumnOf(g, "PlanetName"));
    view->First();
    Application->ProcessMessages();
    ClickCell(g, "PlanetName", 1);
    for (int record : {2, 4, 3}) ClickCell(g, "PlanetName", record, ssCtrl);
    ASSERT_EQ(g->SelectedRows()->Count(), 4);
    // What the user sees: the current row, the picked rows, the order.
    auto state = [&] {
        std::string seen = "current " + std::string(view->FieldByName("PlanetName")->AsString()) + "; picked";
        TBookmarkListGx* picked = g->SelectedRows();
        std::vector<std::string> names;
        for (int i = 0; i < picked->Count(); ++i) {
            view->GotoBookmark(picked->Items(i));
            names.push_back(view->FieldByName("PlanetName")->AsString());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) seen += " " + n;
        return seen + "; order " + Order(view, "tblplanet.ID") + "; sort " + std::string(view->Sort());
    };
    auto restore = [&](const std::string& Current) {
        ASSERT_TRUE(view->Locate("PlanetName", Variant(AnsiString(Current)), {}));
    };
    const std::string current = view->FieldByName("PlanetName")->AsString();
    const std::string before = state();
    restore(current);
    EXPECT_EQ(before.substr(0, before.find(';')), "current " + current);

    const int col = ColumnOf(g, "PlanetName")->Index() + g->IndicatorOffset();
    // On the current row: a right click moves the current row, as it does in every grid.
    const TRect cell = g->CellRect(col, g->TitleOffset() + 3);
    const TPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    bool chosen = false;
    PollWhileRunning(
        [&] {
            if (OpenMenuItems().empty()) return false;
            SaveOpenMenuImage("/tmp/tesk-planet-menu-target-list.png");
            chosen = SimulateOpenMenuClick("Target list");
            return true;
        },
        [&] {
            ResetDoubleClick();
            SimulateMouseMove(g->Handle(), at.X, at.Y);
            SimulateClick(g->Handle(), at.X, at.Y, 0, TSimButton::Right);
        },
        [&] { SimulateKey(GetFocus(), VK_ESCAPE); });
    Application->ProcessMessages();
    ASSERT_TRUE(chosen);
    const AnsiString targets = w->Clipboard->AsText();
    EXPECT_EQ(targets.rfind("[b]Targets[/b]", 0), 0u) << targets;
    const std::string afterTargets = state();
    EXPECT_EQ(afterTargets, before);
    restore(current);
    EXPECT_NE(w->memLog->Text().find("Message: Target list of 4 planet(s) copied to the clipboard"), std::string::npos)
        << w->memLog->Text();

    w->actCopyReportPlainText->Execute();
    EXPECT_EQ(state(), before);
    restore(current);
    EXPECT_NE(w->memLog->Text().find("Message: Spy reports of 4 planet(s) copied to the clipboard"), std::string::npos);
    w->actCopyReportEnhanced->Execute();
    EXPECT_EQ(state(), before);
    EXPECT_NE(w->memLog->Text().find("Message: Forum spy reports of 4 planet(s) copied to the clipboard"),
              std::string::npos);

    Show(w->tsViewCombatReports);
    for (dmMain->viewCombat->First(); !dmMain->viewCombat->Eof(); dmMain->viewCombat->Next())
        w->grdCombat->SelectedRows()->SetCurrentRowSelected(true);
    w->actGenerateCombatSummary->Execute();
    EXPECT_EQ(w->grdCombat->SelectedRows()->Count(), 2);
    EXPECT_NE(w->memLog->Text().find("Message: Combat summary of 2 combat report(s) copied to the clipboard"),
              std::string::npos)
        << w->memLog->Text();
}

// Neither a count past 32 bits nor a row whose colours cannot be worked out
// stops the planet grid: every row paints its cells at every paint, and the
// cell whose colouring failed is told once in the log.
TEST_F(ViewsTest, EveryRowPaintsWhateverOneRowHolds) {
    ExecSql(db, "UPDATE tblPlanet SET Metal=3000000000 WHERE ID=2; UPDATE tblPlanet SET Rating=3000000000 WHERE ID=5;");
    w->edtMetal->SetText("10000");
    TDBGridGx* g = PlanetsByIdShowing({"PlanetName", "Metal"});
    ASSERT_FALSE(HasFailure());
    const char* const names[] = {"Home", "Forge", "abyss", "Colony", "Zenith", "Moon", "Bravo", "Delta"};
    const char* const metals[] = {"5000", "3000000000", "1200", "", "700", "300", "2500", "60"};
    for (int paint = 0; paint < 2; ++paint) {
        TRecordingDevice* rec = nullptr;
        HDC dc = CreateRecordingDC(&rec, TSize(1100, 600));
        g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        // The text painted in a cell, and the background it came with.
        auto painted = [&](int Record, const char* Field) {
            const TRect cell = g->CellRect(ColumnOf(g, Field)->Index() + 1, Record);
            std::pair<std::string, COLORREF> out{"", 0xFFFFFFFF};
            for (const TGdiCall& c : rec->Calls())
                if ((c.Kind == TGdiCallKind::ExtTextOut || c.Kind == TGdiCallKind::DrawText) && c.Depth == 0 &&
                    c.Rect.Left >= cell.Left && c.Rect.Top >= cell.Top && c.Rect.Right <= cell.Right &&
                    c.Rect.Bottom <= cell.Bottom) {
                    out.first += c.Text;
                    out.second = c.BkColor;
                }
            return out;
        };
        for (int record = 1; record <= 8; ++record) {
            EXPECT_EQ(painted(record, "PlanetName").first, names[record - 1]) << "paint " << paint;
            EXPECT_EQ(painted(record, "Metal").first, metals[record - 1]) << "paint " << paint;
        }
        // Forge's metal is past the limit; Zenith's cells keep the grid's own look.
        EXPECT_EQ(painted(2, "Metal").second, 0xC0DCC0u);
        EXPECT_EQ(painted(5, "PlanetName").second, painted(8, "PlanetName").second);
        DeleteDC(dc);
    }
    std::vector<std::string> faults;
    for (int i = 0; i < w->memLog->Lines()->Count(); ++i) {
        const std::string line = w->memLog->Lines()->Strings(i);
        if (line.find(" - Error processing planet view: ") != std::string::npos) faults.push_back(line.substr(line.find(" - ")));
    }
    EXPECT_EQ(faults, std::vector<std::string>{" - Error processing planet view: 3000000000 is not a valid integer value"});
}

TEST_F(ViewsTest, RatingsWriteInOneTransactionAndRollBackOnFailure) {
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblplanet.ID"));
    TADOQuery* view = dmMain->viewPlanet;
    auto select = [&](std::initializer_list<int> IDs) {
        w->grdPlanet->SelectedRows()->Clear();
        for (int id : IDs) {
            ASSERT_TRUE(view->Locate("tblplanet.ID", id, TLocateOptions()));
            w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
        }
    };
    auto ratings = [&] { return QuerySql(db, "SELECT group_concat(Rating, '') FROM (SELECT Rating FROM tblPlanet ORDER BY ID)"); };
    ASSERT_EQ(ratings(), "01042300");

    // Planets: one transaction each; a row that fails is rolled back and the others are rated.
    ExecSql(db, "CREATE TRIGGER refuse BEFORE UPDATE OF Rating ON tblPlanet WHEN NEW.ID = 7 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    select({1, 7, 8});
    w->actRateDangerous->Execute();
    EXPECT_EQ(ratings(), "31042303");
    EXPECT_FALSE(dmMain->adoConnection->InTransaction());

    // A player: exactly one row must be selected.
    select({1, 3});
    w->actRatePlayerCrashable->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages.back().Text, "To rate a player make sure you select one planet");
    EXPECT_EQ(ratings(), "31042303");
    select({3});  // Altair: abyss and Bravo, Bravo refuses: neither changes
    EXPECT_THROW(w->actRatePlayerCrashable->Execute(), Exception);
    EXPECT_FALSE(dmMain->adoConnection->InTransaction());
    EXPECT_EQ(ratings(), "31042303");
    select({8});  // Deneb: Zenith and Delta
    w->actRatePlayerRaidable->Execute();
    EXPECT_EQ(ratings(), "31041301");

    // An alliance: all its players' planets in one transaction; Evil holds Bravo, which refuses.
    select({1});
    EXPECT_THROW(w->actRateAllianceNormal->Execute(), Exception);
    EXPECT_FALSE(dmMain->adoConnection->InTransaction());
    EXPECT_EQ(ratings(), "31041301");
    ExecSql(db, "DROP TRIGGER refuse");
    w->actRateAllianceNormal->Execute();
    EXPECT_EQ(ratings(), "00041301");
    // The "<none>" alliance is refused with a warning, not spread over every lone player.
    select({4});
    w->actRateAllianceFriendly->Execute();
    EXPECT_EQ(f.dialogs->Messages.back().Type, mtWarning);
    EXPECT_EQ(ratings(), "00041301");
    // The view shows what the file holds.
    ASSERT_TRUE(view->Locate("tblplanet.ID", 5, TLocateOptions()));
    EXPECT_EQ(view->FieldByName("Rating")->AsInteger(), 1);
}

TEST_F(ViewsTest, DeletesAskAndRemoveTheSelectedRows) {
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblplanet.ID"));
    TADOQuery* view = dmMain->viewPlanet;
    for (int id : {2, 5}) {
        ASSERT_TRUE(view->Locate("tblplanet.ID", id, TLocateOptions()));
        w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
    }
    f.dialogs->QueueAnswer(mrNo);
    w->actDeletePlanet->Execute();
    EXPECT_EQ(f.dialogs->Messages.back().Text,
              "Sure you want to delete 2 selected planet(s)?\r\rForge [1:100:9]\rZenith [3:1:1]");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "8");
    f.dialogs->QueueAnswer(mrYes);
    w->actDeletePlanet->Execute();
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(ID, ',') FROM (SELECT ID FROM tblPlanet ORDER BY ID)"), "1,3,4,6,7,8");
    EXPECT_EQ(view->RecordCount(), 6);

    // The combat command acts on its own page only.
    w->actDeleteCombat->Execute();
    Show(w->tsViewCombatReports);
    dmMain->viewCombat->First();
    w->grdCombat->SelectedRows()->SetCurrentRowSelected(true);
    f.dialogs->QueueAnswer(mrYes);
    w->actDeleteCombat->Execute();
    EXPECT_EQ(f.dialogs->Messages.back().Text.rfind("Sure you want to delete 1 selected combatreport(s)?\r\r[2:5:7] ", 0),
              0u);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "1");
    // Forge, the other combat's defender, went above: the view shows none.
    EXPECT_EQ(dmMain->viewCombat->RecordCount(), 0);
}

// Find moves the grid off the row clicked before it: the row found is then
// the only one selected, Ctrl+Del asks about it by name and deletes it, not
// the row clicked. With no row selected the commands for rows act on the
// current row: rating its alliance, showing its generated report, and the
// combat page's Delete.
TEST_F(ViewsTest, CommandsForRowsActOnTheRowFindMovedToOrTheCurrentOne) {
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblplanet.ID"));
    TADOQuery* view = dmMain->viewPlanet;
    ClickCell(w->grdPlanet, "PlanetName", 0);
    ASSERT_EQ(view->FieldByName("PlanetName")->AsString(), "Home");
    ASSERT_TRUE(w->grdPlanet->SelectedRows()->CurrentRowSelected());

    ModalDriver<TfrmFind> find({[](TfrmFind* d) {
        d->grpField->SetItemIndex(1);
        d->edtValue->SetFocus();
        SimulateTyping(d->edtValue->Handle(), "Deneb");
        SimulateKey(d->edtValue->Handle(), VK_RETURN);
    }});
    SimulateKey(w->grdPlanet->Handle(), 'F', ssCtrl);
    Application->ProcessMessages();
    ASSERT_EQ(find.StepsRun(), 1u);
    ASSERT_EQ(view->FieldByName("tblplayer.Name")->AsString(), "Deneb");
    const std::string found = view->FieldByName("PlanetName")->AsString();
    const std::string place = "[" + std::string(PlanetCoordinates(view)) + "]";
    EXPECT_EQ(w->grdPlanet->SelectedRows()->Count(), 1);
    EXPECT_TRUE(w->grdPlanet->SelectedRows()->CurrentRowSelected());
    Application->ProcessMessages();
    SaveWindowImage(w->Handle(), "/tmp/tesk-found-row-selected.png");

    f.dialogs->QueueAnswer(mrYes);
    w->grdPlanet->SetFocus();
    SimulateKey(w->grdPlanet->Handle(), VK_DELETE, ssCtrl);
    Application->ProcessMessages();
    ASSERT_FALSE(f.dialogs->Messages.empty());
    EXPECT_EQ(f.dialogs->Messages.back().Text, "Sure you want to delete 1 selected planet(s)?\r\r" + found + " " + place);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE PlanetName='Home'"), "1");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet WHERE PlanetName='" + found + "'"), "0");

    // None selected: the current row is the one acted on.
    w->grdPlanet->SelectedRows()->Clear();
    ASSERT_TRUE(view->Locate("PlanetName", AnsiString("abyss"), TLocateOptions()));
    const size_t messages = f.dialogs->Messages.size();
    w->actRateAllianceDangerous->Execute();
    EXPECT_EQ(f.dialogs->Messages.size(), messages);
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(Rating, '') FROM (SELECT Rating FROM tblPlanet WHERE PlayerID IN "
                           "(1, 2) ORDER BY ID)"),
              "3333");
    ASSERT_TRUE(view->Locate("PlanetName", AnsiString("abyss"), TLocateOptions()));
    AnsiString caption;
    ModalDriver<TfrmShowReport> report({[&](TfrmShowReport* r) {
        caption = r->Caption();
        r->actClose->Execute();
    }});
    w->actShowGeneratedEspionageReport->Execute();
    EXPECT_EQ(report.StepsRun(), 1u);
    EXPECT_EQ(caption, "Planet 2:5:1");

    // A filter by the current row's player moves the grid as Find does.
    for (const char* name : {"Home", "abyss"}) {
        ASSERT_TRUE(view->Locate("PlanetName", AnsiString(name), TLocateOptions()));
        w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
    }
    w->actFilterByPlayer->Execute();
    EXPECT_EQ(view->FieldByName("tblplayer.Name")->AsString(), "Altair");
    EXPECT_EQ(w->grdPlanet->SelectedRows()->Count(), 1);
    EXPECT_TRUE(w->grdPlanet->SelectedRows()->CurrentRowSelected());

    Show(w->tsViewCombatReports);
    ASSERT_EQ(w->grdCombat->SelectedRows()->Count(), 0);
    const std::string combat = dmMain->viewCombat->FieldByName("tblCombat.ID")->AsString();
    f.dialogs->QueueAnswer(mrYes);
    ClickAt(w->btnDeleteCombat, TPoint(w->btnDeleteCombat->Width() / 2, w->btnDeleteCombat->Height() / 2));
    EXPECT_EQ(f.dialogs->Messages.back().Text.rfind("Sure you want to delete 1 selected combatreport(s)?\r\r[", 0),
              0u);
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat WHERE ID=" + combat), "0");
}

// The delete question names five rows, then how many more.
TEST_F(ViewsTest, TheDeleteQuestionNamesFiveRowsThenHowManyMore) {
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblplanet.ID"));
    for (int record = 0; record < 7; ++record) ClickCell(w->grdPlanet, "PlanetName", record, ssCtrl);
    ASSERT_EQ(w->grdPlanet->SelectedRows()->Count(), 7);
    f.dialogs->QueueAnswer(mrNo);
    w->actDeletePlanet->Execute();
    EXPECT_EQ(f.dialogs->Messages.back().Text,
              "Sure you want to delete 7 selected planet(s)?\r\rHome [1:200:4]\rForge [1:100:9]\rabyss [2:5:1]\r"
              "Colony [1:100:3]\rZenith [3:1:1]\rand 2 more");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "8");
}

// The status bar counts the combats left after the page's Delete button, with
// and without a filter narrowing the view.
TEST_F(ViewsTest, DeletingCombatsCountsTheRowsLeft) {
    ExecSql(db, "INSERT INTO tblCombat(ID, DefenderPlanetID, AttackerPlanetID, DateTime, MetalRaided, Report) VALUES "
                "(3, 7, 1, '2026-07-20 08:00:00', 300, 'a'), (4, 7, 1, '2026-07-21 09:00:00', 4400, 'b');");
    Show(w->tsViewCombatReports);
    ASSERT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 4");
    auto deleteTheFirstRow = [&] {
        ClickCell(w->grdCombat, "MetalRaided", 0);
        f.dialogs->QueueAnswer(mrYes);
        ClickAt(w->btnDeleteCombat, TPoint(w->btnDeleteCombat->Width() / 2, w->btnDeleteCombat->Height() / 2));
    };
    deleteTheFirstRow();
    ASSERT_EQ(f.dialogs->Messages.back().Text.rfind("Sure you want to delete 1 selected combatreport(s)?\r\r[", 0),
              0u);
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "3");
    EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 3");

    w->edtCombatFilter->SetText("MetalRaided > 500");
    w->actApplyFilter->Execute();
    ASSERT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 2");
    deleteTheFirstRow();
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "2");
    EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 1");
}

// "Records:" in the status bar counts the rows the page's grid shows after
// whatever changed them: Options > Clear database on each view page, Ctrl+Del
// of a row in a filtered planet or combat view, and a row added with the
// navigator on the alliance and player views. No rows read "Records: ".
TEST_F(ViewsTest, RecordsCountsTheRowsTheGridShowsAfterEveryChange) {
    auto rowsShown = [&](TDataSet* Data) {
        EXPECT_EQ(Data->State(), dsBrowse);
        int rows = 0;
        if (Data->Active())
            for (Data->First(); !Data->Eof(); Data->Next()) ++rows;
        return "Records: " + (rows == 0 ? std::string() : std::to_string(rows));
    };
    auto records = [&] { return std::string(w->sbMain->Panels()->Items(1)->Text()); };
    auto ctrlDelete = [&](TDBGridGx* Grid, const char* FieldName) {
        ClickCell(Grid, FieldName, 0);
        f.dialogs->QueueAnswer(mrYes);
        Key(VK_DELETE, ssCtrl);
    };
    auto filter = [&](TEdit* Box, const char* Text) {
        ClickAt(Box, TPoint(Box->Width() / 2, Box->Height() / 2));
        Box->SelectAll();
        Type(Text);
        Key(VK_RETURN);
    };

    // The filtered deletes.
    filter(w->edtPlanetFilter, "GalaxyID = 1");
    ASSERT_EQ(records(), "Records: 4");
    ctrlDelete(w->grdPlanet, "PlanetName");
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "7");
    EXPECT_EQ(records(), rowsShown(dmMain->viewPlanet));
    EXPECT_EQ(records(), "Records: 3");

    Show(w->tsViewCombatReports);
    filter(w->edtCombatFilter, "MetalRaided > 1500");
    ASSERT_EQ(records(), "Records: 1");
    ctrlDelete(w->grdCombat, "MetalRaided");
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "1");
    EXPECT_EQ(records(), rowsShown(dmMain->viewCombat));

    // The navigators' inserts.
    for (const TNavigatedView& v : {AllianceView(), PlayerView()}) {
        SCOPED_TRACE(v.Table);
        Show(v.Page);
        const std::string before = records();
        ClickNavigatorButton(v.Navigator, "Insert");
        ClickCell(v.Grid, "Name", v.Grid->Row() - v.Grid->TitleOffset());
        Type("Rigel");
        Key(VK_RETURN);
        ClickNavigatorButton(v.Navigator, "Post");
        ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM " + v.Table + " WHERE Name = 'Rigel'"), "1");
        EXPECT_NE(records(), before);
        EXPECT_EQ(records(), rowsShown(v.Data));
    }

    // Clear database, from each view page over its full grid.
    const struct {
        TTabSheet* Page;
        TDataSet* Data;
    } pages[] = {{w->tsViewSpyReports, dmMain->viewPlanet},
                 {w->tsViewCombatReports, dmMain->viewCombat},
                 {w->tsViewAlliance, dmMain->tblAlliance},
                 {w->tsViewPlayer, dmMain->tblPlayer}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Page->Name());
        ExecSql(db, std::string("DELETE FROM tblCombat; DELETE FROM tblPlanet; DELETE FROM tblPlayer; "
                                "DELETE FROM tblAlliance;") + kViewRows);
        Show(p.Page);
        ASSERT_NE(records(), "Records: ");
        f.dialogs->QueueAnswer(mrYes);
        Key(VK_DELETE, ssCtrl | ssShift);
        ASSERT_EQ(f.dialogs->Messages.back().Text, "Are you sure you want to clear all tables?");
        ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlanet"), "0");
        EXPECT_EQ(records(), "Records: ");
        EXPECT_EQ(rowsShown(p.Data), "Records: ");
    }
}

// The sums under the combat grid, and the summary's tags, add the rows the
// grid shows selected: none once a delete or a return to the page has
// emptied the selection, never a deleted combat's loot.
TEST_F(ViewsTest, TheCombatSumsFollowTheSelectionTheGridShows) {
    auto sums = [&] {
        AnsiString count = "selectioncount", metal = "summetalraided";
        ResolveCombatTag(count, reinterpret_cast<intptr_t>(dmMain));
        ResolveCombatTag(metal, reinterpret_cast<intptr_t>(dmMain));
        return w->edtMetalRaided->Text() + "|" + w->edtCrystalDebris->Text() + "|" + count + "|" + metal;
    };
    auto selectBothRows = [&] {
        ClickCell(w->grdCombat, "MetalRaided", 0);
        ClickCell(w->grdCombat, "MetalRaided", 1, ssCtrl);
        ASSERT_EQ(w->grdCombat->SelectedRows()->Count(), 2);
        ASSERT_EQ(sums(), "3 500|12 600|2|3,500");
    };
    Show(w->tsViewCombatReports);
    selectBothRows();
    Show(w->tsViewSpyReports);
    Show(w->tsViewCombatReports);
    EXPECT_EQ(w->grdCombat->SelectedRows()->Count(), 0);
    EXPECT_EQ(sums(), "||0|0");

    selectBothRows();
    f.dialogs->QueueAnswer(mrYes);
    ClickAt(w->btnDeleteCombat, TPoint(w->btnDeleteCombat->Width() / 2, w->btnDeleteCombat->Height() / 2));
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "0");
    EXPECT_EQ(sums(), "||0|0");
}

// Whether an edit box paints its whole text: its dark pixels span at least
// the text's width in the box's font, less the glyphs' side bearings.
void ExpectTextPaintedWhole(TForm* Form, TEdit* Box) {
    SCOPED_TRACE(Box->Name() + " \"" + Box->Text() + "\"");
    TCanvas* measure = Form->Canvas();
    measure->Font()->Assign(Box->Font());
    const int wanted = measure->TextWidth(Box->Text());
    const TWindowImage image = GetWindowImage(Form->Handle());
    TRect frame;
    GetWindowRect(Form->Handle(), &frame);
    TPoint origin = Box->ClientToScreen(TPoint(0, 0));
    origin.X -= frame.Left;
    origin.Y -= frame.Top;
    // Inside the box's border.
    int left = Box->Width(), right = -1;
    for (int y = 2; y < Box->Height() - 2; ++y)
        for (int x = 2; x < Box->Width() - 2; ++x) {
            const COLORREF c = image.Pixel(origin.X + x, origin.Y + y);
            if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GE(right - left + 1, wanted - 3) << "ink from " << left << " to " << right << " of " << Box->Width();
}

// The sum boxes under the combat grid over the rows selected by a click and a
// Ctrl+click: each sum worked out whole and grouped as the grid groups its
// cells, a total past 64 bits told as "Overflow" in its box, the boxes and the
// summary's tags always of the same rows, and every box showing its text
// whole (the widest 64-bit totals too) inside an 800-pixel window.
TEST_F(ViewsTest, TheCombatSumBoxesShowWholeSumsOfTheSelectedRows) {
    w->SetBounds(0, 0, 800, 600);
    TEdit* boxes[] = {w->edtMetalRaided, w->edtCrystalRaided, w->edtDeutRaided, w->edtMetalDebris,
                      w->edtCrystalDebris};
    const auto tags = [] {
        std::string all;
        for (const char* name : {"selectioncount", "summetalraided", "sumcrystalraided", "sumDeuteriumraided",
                                 "summetaldebris", "sumcrystaldebris"}) {
            AnsiString tag = name;
            ResolveCombatTag(tag, reinterpret_cast<intptr_t>(dmMain));
            all += (all.empty() ? "" : "|") + tag;
        }
        return all;
    };
    const auto shown = [&] {
        std::string all;
        for (TEdit* box : boxes) all += (all.empty() ? "" : "|") + box->Text();
        return all;
    };
    const auto selectBothRows = [&](const std::string& RowsSql) {
        Show(w->tsViewSpyReports);
        ExecSql(db, RowsSql);
        Show(w->tsViewCombatReports);
        ClickCell(w->grdCombat, "MetalRaided", 0);
        ClickCell(w->grdCombat, "MetalRaided", 1, ssCtrl);
        ASSERT_EQ(w->grdCombat->SelectedRows()->Count(), 2);
    };

    selectBothRows("UPDATE tblCombat SET MetalDebris = 3000000000, CrystalDebris = 3000000000 WHERE ID = 1;"
                   "UPDATE tblCombat SET MetalDebris = 700000000, CrystalDebris = 100000000 WHERE ID = 2;");
    EXPECT_EQ(shown(), "3 500|60|0|3 700 000 000|3 100 000 000");
    EXPECT_EQ(tags(), "2|3,500|60|0|3,700,000,000|3,100,000,000");
    for (TEdit* box : boxes) ExpectTextPaintedWhole(w, box);

    selectBothRows("UPDATE tblCombat SET MetalDebris = 5000000000000000000, CrystalDebris = 6000;");
    EXPECT_EQ(shown(), "3 500|60|0|Overflow|12 000");
    EXPECT_EQ(tags(), "2|3,500|60|0|Overflow|12,000");
    EXPECT_TRUE(f.dialogs->Messages.empty());

    // The widest totals: the largest and the smallest 64-bit numbers.
    selectBothRows("UPDATE tblCombat SET MetalRaided = 9223372036854775000, CrystalRaided = -9223372036854775000,"
                   " DeuteriumRaided = -9223372036854775000, MetalDebris = 9223372036854775000,"
                   " CrystalDebris = -9223372036854775000 WHERE ID = 1;"
                   "UPDATE tblCombat SET MetalRaided = 807, CrystalRaided = -808, DeuteriumRaided = -808,"
                   " MetalDebris = 807, CrystalDebris = -808 WHERE ID = 2;");
    EXPECT_EQ(shown(), "9 223 372 036 854 775 807|-9 223 372 036 854 775 808|-9 223 372 036 854 775 808|"
                       "9 223 372 036 854 775 807|-9 223 372 036 854 775 808");
    for (TEdit* box : boxes) {
        ExpectTextPaintedWhole(w, box);
        TPoint right(box->Width(), box->Height());
        right = w->ScreenToClient(box->ClientToScreen(right));
        EXPECT_LE(right.X, w->ClientWidth()) << box->Name();
    }
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-combat-sum-boxes-800.png"));
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

// The grids as their window defines them; the combat grid keeps the sums of
// its debris columns up to date while its footer row stays hidden.
TEST_F(ViewsTest, TheGridsAsDefinedAndTheCombatGridsDebrisSums) {
    const struct {
        TDBGridGx* Grid;
        int TitleLines;
    } grids[] = {{w->grdPlanet, 3}, {w->grdCombat, 0}, {w->grdAlliance, 0}, {w->grdPlayer, 0}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.Grid->Name());
        EXPECT_FALSE(g.Grid->Flat());
        EXPECT_TRUE(g.Grid->UseMultiTitle());
        EXPECT_TRUE(g.Grid->SortLocal());
        EXPECT_EQ(g.Grid->TitleLines(), g.TitleLines);
        EXPECT_EQ(g.Grid->FooterRowCount(), 0);
        EXPECT_EQ(g.Grid->SumList()->Active(), g.Grid == w->grdCombat);
    }
    TDBGridGx* g = w->grdCombat;
    EXPECT_EQ(g->OddRowColor(), clInfoBk);
    // Three older combats without debris.
    ExecSql(db, "INSERT INTO tblCombat(DefenderPlanetID, AttackerPlanetID, DateTime, MetalRaided, Report) VALUES "
                "(1, 3, '2026-07-20 08:00:00', 300, 'a'), (3, 1, '2026-07-21 09:00:00', 0, 'b'), "
                "(7, 1, '2026-07-22 10:00:00', 4400, 'c');");
    Show(w->tsViewCombatReports);
    ASSERT_EQ(dmMain->viewCombat->RecordCount(), 5);
    // The combat view as defined (looked at by hand): odd rows in the info
    // colour and no footer row.
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-view-combat-as-defined.png"));
    TColumnGx* metal = ColumnOf(g, "tblCombat.MetalDebris");
    TColumnGx* crystal = ColumnOf(g, "tblCombat.CrystalDebris");
    ASSERT_TRUE(metal && crystal);
    EXPECT_EQ(g->GetFooterValue(0, metal), "37 000");
    EXPECT_EQ(g->GetFooterValue(0, crystal), "12 600");
    EXPECT_EQ(g->GetFooterValue(0, ColumnOf(g, "MetalRaided")), "");
    // Deleting the newer combat leaves the older one's debris.
    dmMain->viewCombat->First();
    g->SelectedRows()->SetCurrentRowSelected(true);
    f.dialogs->QueueAnswer(mrYes);
    w->actDeleteCombat->Execute();
    ASSERT_EQ(QuerySql(db, "SELECT count(*) FROM tblCombat"), "4");
    EXPECT_EQ(g->GetFooterValue(0, metal), "2 000");
    EXPECT_EQ(g->GetFooterValue(0, crystal), "600");
}

// Debris sums are whole 64-bit numbers: every digit of a sum past what a
// double or a currency holds, and a sum past 64 bits told in its footer cell
// while the page opens sorted and counted as any other. Two more combats join
// the two whose debris sums to 37 000 metal and 12 600 crystal; digits past
// the mask's "# ### ### ### ##0" go on in its groups, as in the cells.
TEST_F(ViewsTest, TheCombatGridsDebrisSumsAreWholeAndNeverRaise) {
    TDBGridGx* g = w->grdCombat;
    const struct {
        const char* metal[2];
        const char* crystal[2];
        const char* metalSum;
        const char* crystalSum;
    } cases[] = {
        {{"500000000000000", "500000000000000"}, {"1", "1"}, "1 000 000 000 037 000", "12 602"},
        {{"1000000000000000000", "0"}, {"0", "0"}, "1 000 000 000 000 037 000", "12 600"},
        {{"4503599627370497", "4503599627370497"}, {"-6300", "-6300"}, "9 007 199 254 777 994", "0"},
        {{"9223372036854738806", "1"}, {"-9223372036854775807", "-12601"}, "9 223 372 036 854 775 807",
         "-9 223 372 036 854 775 808"},
        {{"9223372036854775807", "1"}, {"-9223372036854775807", "-20000"}, "Overflow", "Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metal[0]);
        Show(w->tsViewSpyReports);
        ExecSql(db, "DELETE FROM tblCombat WHERE ID > 2;"
                    "INSERT INTO tblCombat(ID, DefenderPlanetID, AttackerPlanetID, DateTime, MetalDebris, CrystalDebris,"
                    " Report) VALUES (3, 3, 1, '2026-07-23 09:00:00', " + std::string(c.metal[0]) + ", " +
                        c.crystal[0] + ", 'third battle'), (4, 7, 1, '2026-07-22 09:00:00', " + c.metal[1] + ", " +
                        c.crystal[1] + ", 'fourth battle');");
        Show(w->tsViewCombatReports);
        EXPECT_EQ(w->sbMain->Panels()->Items(1)->Text(), "Records: 4");
        EXPECT_EQ(Order(dmMain->viewCombat, "tblCombat.ID"), "2,1,3,4");
        EXPECT_EQ(g->GetFooterValue(0, ColumnOf(g, "tblCombat.MetalDebris")), c.metalSum);
        EXPECT_EQ(g->GetFooterValue(0, ColumnOf(g, "tblCombat.CrystalDebris")), c.crystalSum);
        // Looked at by hand: the page with the combats' whole debris.
        EXPECT_TRUE(SaveWindowImage(
            w->Handle(), ("/tmp/tesk-view-combat-debris-" + std::to_string(&c - cases) + ".png").c_str()));
    }
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

// A count of 16 digits and more is grouped in every digit, in the combat
// grid's cell (once the column is wide enough for it) and in its sum box, as
// the copied summary groups it; the power page's totals show any 64-bit
// figure whole.
TEST_F(ViewsTest, LongCountsAreGroupedWholeInTheCombatGridItsSumBoxAndThePowerTotals) {
    ExecSql(db, "UPDATE tblCombat SET MetalDebris = 5000000000000000000, CrystalDebris = -9223372036854775807,"
                " MetalRaided = 1234567890123456 WHERE ID = 1;");
    Show(w->tsViewCombatReports);
    TDBGridGx* g = w->grdCombat;
    TADOQuery* view = dmMain->viewCombat;
    ASSERT_TRUE(view->Locate("tblCombat.ID", Variant(1), {}));
    const int record = view->RecNo() - 1;
    const struct {
        const char* Field;
        std::string Shown;
        TEdit* Box;
    } cases[] = {{"tblCombat.MetalDebris", "5 000 000 000 000 000 000", w->edtMetalDebris},
                 {"tblCombat.CrystalDebris", "-9 223 372 036 854 775 807", w->edtCrystalDebris},
                 {"MetalRaided", "1 234 567 890 123 456", w->edtMetalRaided}};
    // Only these columns in sight, each wide enough for its count.
    for (int i = 0; i < g->Columns()->Count(); ++i) g->Columns()->Items(i)->SetVisible(false);
    for (const auto& c : cases) {
        ColumnOf(g, c.Field)->SetVisible(true);
        ColumnOf(g, c.Field)->SetWidth(220);
    }
    ClickCell(g, "MetalRaided", record);
    ASSERT_EQ(g->SelectedRows()->Count(), 1);
    TRecordingDevice* rec = nullptr;
    HDC dc = CreateRecordingDC(&rec, TSize(g->Width(), g->Height()));
    g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        const TRect cell = g->CellRect(ColumnOf(g, c.Field)->Index() + g->IndicatorOffset(), g->TitleOffset() + record);
        std::string visible;
        for (const TGdiCall& call : rec->Calls(TGdiCallKind::ExtTextOut))
            if (!call.Text.empty() && call.SourceRect.Left >= cell.Left && call.SourceRect.Right <= cell.Right &&
                call.SourceRect.Top >= cell.Top && call.SourceRect.Bottom <= cell.Bottom)
                visible += VisiblePart(call, cell);
        EXPECT_EQ(visible, c.Shown);
        EXPECT_EQ(c.Box->Text(), c.Shown);
        ExpectTextPaintedWhole(w, c.Box);
    }
    DeleteDC(dc);
    AnsiString tag = "summetaldebris";
    ResolveCombatTag(tag, reinterpret_cast<intptr_t>(dmMain));
    EXPECT_EQ(tag, "5,000,000,000,000,000,000");
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-combat-long-counts.png"));

    // The widest totals the power page can give, the largest and the smallest.
    Show(w->tsCalculatePower);
    w->edtoDS->SetText("922337203685477");
    EXPECT_EQ(w->edtoAssault->Text(), "9223372036854770000");
    w->edtoSSD->SetText("-9223372036854775807");
    w->edtoLSD->SetText("-1");
    EXPECT_EQ(w->edtoDefence->Text(), "-9223372036854775808");
    ExpectTextPaintedWhole(w, w->edtoAssault);
    ExpectTextPaintedWhole(w, w->edtoDefence);
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-power-long-totals.png"));
}

// While a row is inserted in the middle of the player view, every other row's
// Status cell shows that row's own status, as its other cells do, and the
// new row's none; typing into the new row and leaving it unposted changes
// nothing of that.
TEST_F(ViewsTest, EveryPlayerRowShowsItsOwnStatusWhileARowIsInserted) {
    Show(w->tsViewPlayer);
    TDBGridGx* g = w->grdPlayer;
    ASSERT_NE(ColumnOf(g, "Status"), nullptr);
    // The status in sight, beside the name.
    for (int i = 0; i < g->Columns()->Count(); ++i) {
        TColumnGx* c = g->Columns()->Items(i);
        c->SetVisible(SameText(c->FieldName(), "Name") || SameText(c->FieldName(), "Status"));
    }
    const std::vector<std::string> names = PaintedTexts(g, "Name", 4), statuses = PaintedTexts(g, "Status", 4);
    std::map<std::string, std::string> own;
    for (size_t i = 0; i < names.size(); ++i) own[names[i]] = statuses[i];
    // Neighbours differ: Vega none, Altair inactive, Lone banned and inactive, Deneb a noob.
    ASSERT_EQ(own.size(), 4u);
    ASSERT_EQ(std::set<std::string>(statuses.begin(), statuses.end()).size(), 4u);
    auto expectOwnStatuses = [&](const char* When) {
        SCOPED_TRACE(When);
        const std::vector<std::string> shownNames = PaintedTexts(g, "Name", 5);
        const std::vector<std::string> shown = PaintedTexts(g, "Status", 5);
        int newRows = 0;
        for (size_t i = 0; i < shownNames.size(); ++i) {
            if (own.count(shownNames[i])) {
                EXPECT_EQ(shown[i], own[shownNames[i]]) << "row " << i << ", " << shownNames[i];
            } else {
                ++newRows;
                EXPECT_EQ(i, 1u) << shownNames[i];
                EXPECT_EQ(shown[i], "") << "the new row";
            }
        }
        EXPECT_EQ(newRows, 1);
    };
    GoTo(g, dmMain->tblPlayer, names[1].c_str(), "Name");
    ClickNavigatorButton(w->dbnavPlayers, "Insert");
    ASSERT_EQ(dmMain->tblPlayer->State(), dsInsert);
    expectOwnStatuses("inserted");
    Type("Rigel");
    expectOwnStatuses("a name typed");
    ClickNavigatorButton(w->dbnavPlayers, "Cancel");
    ASSERT_EQ(dmMain->tblPlayer->State(), dsBrowse);
    EXPECT_EQ(PaintedTexts(g, "Name", 4), names);
    EXPECT_EQ(PaintedTexts(g, "Status", 4), statuses);
}

TEST_F(ViewsTest, PowerPageAndSelectAll) {
    Show(w->tsCalculatePower);
    struct {
        TEdit* TfrmMain::*Box;
        const char* Text;
        const char* Assault;
    } const fleet[] = {
        {&TfrmMain::edtoLF, "10", "500"},
        {&TfrmMain::edtoLF, "0", "0"},
        {&TfrmMain::edtoBmbr, "1", "1000"},  // as the stored figure weighs them
        {&TfrmMain::edtoDest, "1", "3000"},
        {&TfrmMain::edtoDS, "x", "3000"},  // not a number: the result stays
        {&TfrmMain::edtoDS, "1", "13000"},
    };
    for (const auto& c : fleet) {
        (w->*c.Box)->SetText(c.Text);
        EXPECT_EQ(w->edtoAssault->Text(), c.Assault) << c.Text;
    }
    w->edtoGC->SetText("1");
    w->edtoSSD->SetText("2");
    EXPECT_EQ(w->edtoDefence->Text(), "1102");

    // Select All on the combat grid selects every row and sums them.
    Show(w->tsViewCombatReports);
    w->SetActiveControl(w->grdCombat);
    w->actSelectAll->Execute();
    EXPECT_EQ(w->grdCombat->SelectedRows()->Count(), 2);
    EXPECT_TRUE(dmMain->viewCombat->Eof() || dmMain->viewCombat->RecNo() == 2);
}

// Screenshots of the four views with their rows (looked at by hand).
// The alliance and player pages edit their cells in place: a typed text goes
// into the file through the data module's row writer once the row is left (or
// the page changes); "<none>", the ID and the computed status refuse; a text
// the field cannot take is shown to the user and kept.
TEST_F(ViewsTest, AllianceAndPlayerCellsAreEditedInPlace) {
    Show(w->tsViewAlliance);
    GoTo(w->grdAlliance, dmMain->tblAlliance, "Evil", "Name");
    Type("Wicked");
    EXPECT_TRUE(EditorOpen(w->grdAlliance));
    Key(VK_RETURN);
    Key(VK_DOWN);
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblAlliance WHERE ID = 2"), "Wicked");
    GoTo(w->grdAlliance, dmMain->tblAlliance, "Good", "Members");
    Type("12");
    Key(VK_RETURN);
    Show(w->tsViewPlayer);  // the page change writes the row
    EXPECT_EQ(QuerySql(db, "SELECT Members FROM tblAlliance WHERE ID = 3"), "12");

    Show(w->tsViewAlliance);
    GoTo(w->grdAlliance, dmMain->tblAlliance, "<none>", "Name");
    Type("Some");
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblAlliance WHERE ID = 1"), "<none>");
    EXPECT_EQ(dmMain->tblAlliance->State(), dsBrowse);
    GoTo(w->grdAlliance, dmMain->tblAlliance, "Wicked", "ID");
    Key(VK_F2);
    EXPECT_FALSE(EditorOpen(w->grdAlliance));

    Show(w->tsViewPlayer);
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Deneb", "WeaponTechnology");
    Type("1x");
    Key(VK_RETURN);
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_NE(f.dialogs->Messages[0].Text.find("1x"), std::string::npos);
    EXPECT_TRUE(EditorOpen(w->grdPlayer));
    EXPECT_EQ(w->grdPlayer->InplaceEditor()->Text(), "1x");
    EXPECT_EQ(dmMain->tblPlayer->State(), dsEdit);
    Key(VK_BACK);
    Type("4");
    Key(VK_RETURN);
    Key(VK_UP);
    EXPECT_EQ(QuerySql(db, "SELECT WeaponTechnology FROM tblPlayer WHERE ID = 4"), "14");
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Deneb", "Status");
    Key(VK_F2);
    EXPECT_FALSE(EditorOpen(w->grdPlayer));
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Vega", "Name");
    Key(VK_F2);
    EXPECT_TRUE(EditorOpen(w->grdPlayer));
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-view-player-editing.png"));
    Key(VK_ESCAPE);
}

// After an edit in one row, a key that changes nothing in another row's cell
// (Backspace at its start, Delete at its end) leaves that cell's value in the
// file: no name is erased, no alliance takes another's member count.
TEST_F(ViewsTest, KeysThatChangeNothingKeepTheCellsValue) {
    Show(w->tsViewPlayer);
    // Before any edit, and after one in another row's other column.
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Lone", "Name");
    Key(VK_F2);
    Key(VK_LEFT);
    Key(VK_BACK);
    Key(VK_DOWN);
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblPlayer WHERE ID = 3"), "Lone");
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Altair", "WeaponTechnology");
    Type("9");
    Key(VK_RETURN);
    Key(VK_DOWN);
    ASSERT_EQ(QuerySql(db, "SELECT WeaponTechnology FROM tblPlayer WHERE ID = 2"), "9");
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Lone", "Name");
    Key(VK_F2);
    Key(VK_LEFT);
    Key(VK_BACK);
    Key(VK_RETURN);
    Show(w->tsViewAlliance);  // the page change writes the row
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblPlayer WHERE ID = 3"), "Lone");

    GoTo(w->grdAlliance, dmMain->tblAlliance, "Evil", "Members");
    Type("7");
    Key(VK_RETURN);
    Key(VK_DOWN);
    ASSERT_EQ(QuerySql(db, "SELECT Members FROM tblAlliance WHERE ID = 2"), "7");
    const std::string members = QuerySql(db, "SELECT ifnull(Members, 'null') FROM tblAlliance WHERE ID = 3");
    GoTo(w->grdAlliance, dmMain->tblAlliance, "Good", "Members");
    Key(VK_F2);
    Key(VK_RIGHT);
    Key(VK_DELETE);
    Key(VK_RETURN);
    Show(w->tsViewPlayer);
    EXPECT_EQ(QuerySql(db, "SELECT ifnull(Members, 'null') FROM tblAlliance WHERE ID = 3"), members);
    EXPECT_EQ(QuerySql(db, "SELECT Members FROM tblAlliance WHERE ID = 2"), "7");
}

// A text cell's editor holds what its field holds: a player name typed past
// its 50 characters stops at the 50th, and the file gets what the cell showed.
TEST_F(ViewsTest, ANameTypedPastItsFieldsSizeStopsAtTheSize) {
    std::string typed;
    for (int i = 0; typed.size() < 76; ++i) typed += static_cast<char>('a' + i % 26);
    Show(w->tsViewPlayer);
    GoTo(w->grdPlayer, dmMain->tblPlayer, "Vega", "Name");
    Type(typed.c_str());
    ASSERT_TRUE(EditorOpen(w->grdPlayer));
    EXPECT_EQ(w->grdPlayer->InplaceEditor()->Text(), typed.substr(0, 50));
    Key(VK_RETURN);
    Key(VK_DOWN);
    EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblPlayer WHERE ID = 1"), typed.substr(0, 50));
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

// Ctrl+V while a cell is edited pastes into the cell's editor over what F2
// selected, as Shift+Insert does, and no further than the column's size; the
// file gets what the cell showed.
TEST_F(ViewsTest, CtrlVPastesIntoTheEditedCellWithinTheColumnsSize) {
    const std::string pasted = "Nova Concord and the long line of its fleets beyond the rim";
    struct Case {
        const char* What;
        TShiftState Shift;
        WORD Key;
    } const cases[] = {{"Ctrl+V", ssCtrl, 'V'}, {"Shift+Insert", ssShift, VK_INSERT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Show(w->tsViewAlliance);
        ExecSql(db, "UPDATE tblAlliance SET Name = 'Good' WHERE ID = 3");
        dmMain->tblAlliance->Refresh();
        GoTo(w->grdAlliance, dmMain->tblAlliance, "Good", "Name");
        Key(VK_F2);
        ASSERT_TRUE(EditorOpen(w->grdAlliance));
        ASSERT_EQ(w->grdAlliance->InplaceEditor()->SelLength(), 4);  // F2 selects the name
        w->Clipboard->SetAsText(pasted);
        SimulateKey(GetFocus(), c.Key, c.Shift);
        Application->ProcessMessages();
        const std::string shown = pasted.substr(0, 50);
        EXPECT_EQ(w->grdAlliance->InplaceEditor()->Text(), shown);
        Key(VK_RETURN);
        Key(VK_UP);
        EXPECT_EQ(QuerySql(db, "SELECT Name FROM tblAlliance WHERE ID = 3"), shown);
    }
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

// The player grid selects no records: a drag moves its current row with the
// pointer and, below the rows, scrolls on the grid's timer.
TEST_F(ViewsTest, DraggingInThePlayerGridMovesTheCurrentRowAndScrolls) {
    ExecSql(db, "WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO tblPlayer(ID, Name, AllianceID) SELECT i, printf('Player %02d', i), 2 FROM n;");
    DWORD tick = 1000000;
    SetTickSource([&tick] { return tick; });
    TScopeGuard realClock([] { SetTickSource(nullptr); });
    auto wait = [&tick](DWORD Ms) {
        tick += Ms;
        Application->ProcessMessages();
    };
    Show(w->tsViewPlayer);
    TDBGridGx* g = w->grdPlayer;
    g->SetFocus();
    Application->ProcessMessages();
    auto center = [g](int Row) {
        TRect r = g->CellRect(g->IndicatorOffset(), Row);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    auto name = [] { return dmMain->tblPlayer->FieldByName("Name")->AsString(); };
    const int top = g->TitleOffset();
    wait(1000);
    TPoint p = center(top + 1);
    SimulateMouseDown(g->Handle(), TSimButton::Left, p.X, p.Y);
    EXPECT_EQ(name(), "Deneb");
    p = center(top + 4);
    SimulateMouseMove(g->Handle(), p.X, p.Y, ssLeft);
    EXPECT_EQ(name(), "Player 06");
    // 30 pixels below the rows: 5 rows at once, then 5 more at every tick.
    const int below = g->DataBox().Bottom + 29;
    SimulateMouseMove(g->Handle(), p.X, below, ssLeft);
    const int first = dmMain->tblPlayer->RecNo();
    wait(10);
    EXPECT_EQ(dmMain->tblPlayer->RecNo(), first + 5);
    wait(10);
    EXPECT_EQ(dmMain->tblPlayer->RecNo(), first + 10);
    SimulateMouseUp(g->Handle(), TSimButton::Left, p.X, below);
    const int released = dmMain->tblPlayer->RecNo();
    wait(100);
    EXPECT_EQ(dmMain->tblPlayer->RecNo(), released);
    EXPECT_EQ(g->SelectedRows()->Count(), 0);
}

// The rows whose indicator cell shows a mark, read back from the grid's
// window as last painted (so a cell left out of the repaint shows its old picture).
std::vector<int> MarkedRows(TDBGridGx* Grid, int Rows) {
    std::vector<int> marked;
    for (int row = Grid->TitleOffset(); row < Grid->TitleOffset() + Rows; ++row) {
        const TRect cell = Grid->CellRect(0, row);
        int dark = 0;
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left; x < cell.Right; ++x) {
                const COLORREF c = GetWindowPixel(Grid->Handle(), x, y);
                if (GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64) ++dark;
            }
        if (dark > 0) marked.push_back(row - Grid->TitleOffset());
    }
    return marked;
}

// Clicks on the rows of a focused view move the row marker with them, as the
// keys do: the pointer moves in, then presses and lets go.
TEST_F(ViewsTest, TheRowMarkerFollowsEveryClickedRow) {
    struct Case {
        TTabSheet* Page;
        TDBGridGx* Grid;
        int Rows;
    } const cases[] = {{w->tsViewAlliance, w->grdAlliance, 3}, {w->tsViewPlayer, w->grdPlayer, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page->Name());
        Show(c.Page);
        TDBGridGx* g = c.Grid;
        g->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(MarkedRows(g, c.Rows), std::vector<int>{0});
        for (int record : {1, 2, 0, 2}) {
            ClickCell(g, "Name", record);
            ASSERT_EQ(g->Row(), g->TitleOffset() + record);
            EXPECT_EQ(MarkedRows(g, c.Rows), std::vector<int>{record}) << "after a click on record " << record;
        }
    }
}

// A cell edit closed with Enter is written by the navigator's post button.
TEST_F(ViewsTest, TheNavigatorsPostButtonWritesTheEditedRow) {
    struct Case {
        TNavigatedView View;
        const char* Name;
        const char* NewName;
    } const cases[] = {{AllianceView(), "Evil", "Wicked"}, {PlayerView(), "Vega", "Rigel"}};
    for (const Case& c : cases) {
        const TNavigatedView& v = c.View;
        SCOPED_TRACE(v.Table);
        Show(v.Page);
        GoTo(v.Grid, v.Data, c.Name, "Name");
        Type(c.NewName);
        Key(VK_RETURN);
        ASSERT_EQ(v.Data->State(), dsEdit);
        ClickNavigatorButton(v.Navigator, "Post");
        EXPECT_EQ(v.Data->State(), dsBrowse);
        const std::string written = "SELECT count(*) FROM " + v.Table + " WHERE Name = '" + c.NewName + "'";
        EXPECT_EQ(QuerySql(db, written), "1");
    }
}

// Players and alliances are what the game names: the navigator's Insert
// and then its Post with nothing typed, a name of blanks, or a name cleared
// and posted, write no row without a name. The refusal is logged, as a
// write the file refuses is, and the grid shows the rows as the file holds
// them.
TEST_F(ViewsTest, TheNavigatorsPostWritesNoRowWithoutAName) {
    struct Page {
        TNavigatedView View;
        const char* Named;  // the row whose name is cleared
        std::string Refusal, Rows;
        std::vector<std::string> Painted;
    } const pages[] = {
        {PlayerView(), "Vega", "A player without a name cannot be stored", "1:Vega,2:Altair,3:Lone,4:Deneb",
         {"Altair", "Deneb", "Lone", "Vega", ""}},
        {AllianceView(), "Evil", "An alliance without a name cannot be stored", "1:<none>,2:Evil,3:Good",
         {"<none>", "Evil", "Good", ""}},
    };
    for (const Page& page : pages) {
        const TNavigatedView& p = page.View;
        struct Case {
            const char* What;
            std::function<void()> Act;
        } const cases[] = {
            {"a new row left empty", [&] { ClickNavigatorButton(p.Navigator, "Insert"); }},
            {"a new row given blanks",
             [&] {
                 ClickNavigatorButton(p.Navigator, "Insert");
                 Type("  ");
                 Key(VK_RETURN);
             }},
            {"a name cleared",
             [&] {
                 GoTo(p.Grid, p.Data, page.Named, "Name");
                 Key(VK_F2);
                 Key(VK_DELETE);
                 Key(VK_RETURN);
             }},
        };
        const std::string rows = "SELECT group_concat(ID || ':' || Name, ',') FROM (SELECT * FROM " + p.Table + " ORDER BY ID)";
        Show(p.Page);
        for (const Case& c : cases) {
            SCOPED_TRACE(p.Table + ": " + c.What);
            c.Act();
            ASSERT_NE(p.Data->State(), dsBrowse);
            ClickNavigatorButton(p.Navigator, "Post");
            EXPECT_EQ(QuerySql(db, rows), page.Rows);
            EXPECT_EQ(LastLog(w), "Error processing " + p.Table + ": " + page.Refusal);
            EXPECT_EQ(p.Data->State(), dsBrowse);
            EXPECT_EQ(p.Data->RecordCount(), static_cast<int>(page.Painted.size()) - 1);
            EXPECT_EQ(PaintedTexts(p.Grid, "Name", static_cast<int>(page.Painted.size())), page.Painted);
            w->memLog->Lines()->Clear();
        }
    }
    EXPECT_TRUE(f.dialogs->Messages.empty());
}

// The navigators' Delete asks first, then the page's guard asks what becomes
// of the rows that name the deleted one; answered Delete, no row of the file
// is left naming an alliance or a player that is gone.
TEST_F(ViewsTest, TheNavigatorsDeleteLeavesNoRowNamingWhatIsGone) {
    struct Case {
        TNavigatedView View;
        const char* Name;
        const char* Orphans;
    } const cases[] = {
        {AllianceView(), "Evil",
         "SELECT count(*) FROM tblPlayer WHERE AllianceID IS NULL OR AllianceID NOT IN (SELECT ID FROM tblAlliance)"},
        {PlayerView(), "Vega",
         "SELECT count(*) FROM tblPlanet WHERE PlayerID NOT IN (SELECT ID FROM tblPlayer)"}};
    for (const Case& c : cases) {
        const TNavigatedView& v = c.View;
        SCOPED_TRACE(v.Table);
        Show(v.Page);
        GoTo(v.Grid, v.Data, c.Name, "Name");
        f.dialogs->QueueAnswer(mrOk);
        ModalDriver<TfmMasterDelete> driver({[](TfmMasterDelete* d) {
            SimulateClick(d->btnDelete->Handle(), d->btnDelete->Width() / 2, d->btnDelete->Height() / 2);
        }});
        ClickNavigatorButton(v.Navigator, "Delete");
        EXPECT_EQ(driver.StepsRun(), 1u);
        EXPECT_EQ(f.dialogs->Messages.back().Text, "Delete record?");
        EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM " + v.Table + " WHERE Name = '" + c.Name + "'"), "0");
        EXPECT_EQ(QuerySql(db, c.Orphans), "0");
    }
    EXPECT_EQ(QuerySql(db, "SELECT group_concat(Name, ',') FROM (SELECT Name FROM tblPlayer ORDER BY ID)"),
              "Altair,Lone,Deneb");
    EXPECT_EQ(QuerySql(db, "SELECT AllianceID FROM tblPlayer WHERE Name = 'Altair'"), "1");
}

// At 800 x 600 and at the default 1000 pixels every visible control of every
// page lies inside its panel, its page and the window, so that each can be
// reached, and the sort orders of the planet and combat views read whole.
TEST_F(ViewsTest, EveryControlOfEveryPageLiesInsideTheWindowAt800x600) {
    for (const char* name : {"Planet.grd", "Combat.grd", "Alliance.grd", "Player.grd"})
        WriteFile(f.folder.File(name), ShippedFile(std::string("layouts/") + name));
    w = f.Start();
    // A long order of two columns.
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    HoldControl(true);
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "tblalliance.Name"));
    HoldControl(false);
    Show(w->tsViewCombatReports);
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
    HoldControl(true);
    w->grdCombatTitleClick(ColumnOf(w->grdCombat, "DateTime"));
    HoldControl(false);
    auto screenRect = [](TControl* c) {
        const TPoint at = c->Parent()->ClientToScreen(TPoint(c->Left(), c->Top()));
        return TRect(at.X, at.Y, at.X + c->Width(), at.Y + c->Height());
    };
    auto clientOnScreen = [](TWinControl* c) {
        const TPoint at = c->ClientToScreen(TPoint(0, 0));
        return TRect(at.X, at.Y, at.X + c->ClientWidth(), at.Y + c->ClientHeight());
    };
    // Text the label would need to show its caption whole.
    auto textWidth = [](TLabel* Label) {
        TLabel probe(nullptr);
        probe.SetParent(Label->Parent());
        probe.SetCaption(Label->Caption());
        const int width = probe.Width();
        probe.SetParent(nullptr);
        return width;
    };
    std::function<void(TWinControl*)> walk = [&](TWinControl* Parent) {
        for (int i = 0; i < Parent->ControlCount(); ++i) {
            TControl* c = Parent->Controls(i);
            if (!c->Visible()) continue;
            SCOPED_TRACE(c->Name());
            const TRect r = screenRect(c);
            for (TWinControl* p = Parent; p; p = p->Parent()) {
                const TRect room = clientOnScreen(p);
                EXPECT_TRUE(r.Left >= room.Left && r.Top >= room.Top && r.Right <= room.Right && r.Bottom <= room.Bottom)
                    << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ") outside "
                    << p->Name() << " (" << room.Left << "," << room.Top << ")-(" << room.Right << ","
                    << room.Bottom << ")";
            }
            if (auto* wc = dynamic_cast<TWinControl*>(c)) walk(wc);
        }
    };
    for (const TSize size : {TSize(800, 600), TSize(1000, 700)}) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        w->SetBounds(0, 0, size.cx, size.cy);
        Application->ProcessMessages();
        for (int i = 0; i < w->pcMain->PageCount(); ++i) {
            TTabSheet* page = w->pcMain->Pages(i);
            SCOPED_TRACE(page->Name());
            Show(page);
            walk(page);
        }
        for (TLabel* sort : {w->lblSort, w->lblCombatSort}) {
            SCOPED_TRACE(sort->Name());
            ASSERT_FALSE(sort->Caption().empty());
            EXPECT_GE(sort->Width(), textWidth(sort)) << sort->Caption();
        }
        const std::string size_ = std::to_string(size.cx);
        for (TTabSheet* page : {w->tsViewSpyReports, w->tsViewCombatReports}) {
            Show(page);
            // Looked at by hand.
            EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-" + size_ + "-" + std::string(page->Name()) + ".png"));
        }
    }
}

// Screenshots at the window's default size, with the shipped column layouts,
// of the four views and the combat page (looked at by hand): every tab,
// caption and sort arrow in sight.
TEST_F(ViewsTest, ScreenshotsAtTheDefaultSize) {
    for (const char* name : {"Planet.grd", "Combat.grd", "Alliance.grd", "Player.grd"})
        WriteFile(f.folder.File(name), ShippedFile(std::string("layouts/") + name));
    w = f.Start();
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    for (TTabSheet* page : {w->tsViewSpyReports, w->tsViewCombatReports, w->tsViewAlliance, w->tsViewPlayer,
                            w->tsProcessCombatReports}) {
        Show(page);
        EXPECT_TRUE(SaveWindowImage(w->Handle(), ("/tmp/tesk-default-" + std::string(page->Name()) + ".png").c_str()));
    }
}

// The planet page at 1000 pixels with the shipped layout (looked at by hand):
// a 13-digit metal cut with a mark in its narrow column, and a selection over
// Friendly rows, the current row among them, that reads.
TEST_F(ViewsTest, ScreenshotOfACutCountAndASelectionOverFriendlyRows) {
    ExecSql(db, "UPDATE tblPlanet SET Metal=9876543210123, TotalResources=9876543210123 WHERE ID=2;"
                "UPDATE tblPlanet SET Rating=2 WHERE ID IN (1, 7);");
    for (const char* name : {"Planet.grd", "Combat.grd", "Alliance.grd", "Player.grd"})
        WriteFile(f.folder.File(name), ShippedFile(std::string("layouts/") + name));
    w = f.Start();
    w->SetBounds(0, 0, 1000, 700);
    Show(w->tsViewSpyReports);
    w->edtMetal->SetText("10000");
    w->actRefreshPlanetGrid->Execute();
    TADOQuery* view = dmMain->viewPlanet;
    TBookmarkListGx* rows = w->grdPlanet->SelectedRows();
    for (const char* name : {"Home", "Forge", "Zenith", "Bravo"}) {
        ASSERT_TRUE(view->Locate("PlanetName", Variant(AnsiString(name)), {}));
        rows->SetCurrentRowSelected(true);
    }
    ASSERT_TRUE(view->Locate("PlanetName", Variant(AnsiString("Zenith")), {}));
    w->grdPlanet->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-planet-1000-cut-and-friendly.png"));
}

TEST_F(ViewsTest, ScreenshotsOfTheFourViews) {
    w->edtMetal->SetText("10000");
    w->edtLF->SetText("5000");
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    w->grdPlanetTitleClick(ColumnOf(w->grdPlanet, "Metal"));
    dmMain->viewPlanet->Last();
    w->grdPlanet->SelectedRows()->SetCurrentRowSelected(true);
    for (TTabSheet* page : {w->tsViewSpyReports, w->tsViewCombatReports, w->tsViewAlliance, w->tsViewPlayer}) {
        Show(page);
        if (page == w->tsViewCombatReports) {
            w->grdCombatTitleClick(ColumnOf(w->grdCombat, "MetalRaided"));
            w->grdCombat->Repaint();
        }
        Application->ProcessMessages();
        EXPECT_TRUE(SaveWindowImage(w->Handle(), ("/tmp/tesk-view-" + std::string(page->Name()) + ".png").c_str()));
    }
}

// With more planets than the grid shows, the planet view opens at the first
// row of the order its label names, not at whichever row the file returned
// first (the order is applied after the open).
TEST(PlanetViewOfManyPlanets, OpensAtTheFirstRowOfItsOrder) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn(R"sql(
INSERT INTO tblAlliance(ID, Name) VALUES (1, '<none>');
INSERT INTO tblPlayer(ID, Name, AllianceID) VALUES (1, 'Vega', 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO tblPlanet(ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID)
  SELECT i + 1, 1 + (i + 1) % 9, 1 + (i / 9) % 499, 1 + i / 4491, 0, 'P' || i, 1 FROM n;
)sql");
    const std::string db = f.folder.File("Tesk.mdb");
    ASSERT_EQ(QuerySql(db, "SELECT GalaxyID FROM tblPlanet WHERE ID = 1"), "2");
    f.ShowPage(w->tsViewSpyReports);
    ASSERT_EQ(dmMain->viewPlanet->RecordCount(), 100000);
    EXPECT_EQ(w->lblSort->Caption(), "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC");
    TDBGridGx* g = w->grdPlanet;
    std::string firstShown;
    for (const char* field : {"GalaxyID", "SolarsystemID", "PlanetID"})
        firstShown += (firstShown.empty() ? "" : ":") + PaintedTexts(g, field, 1).front();
    EXPECT_EQ(firstShown, QuerySql(db, "SELECT GalaxyID || ':' || SolarsystemID || ':' || PlanetID FROM tblPlanet "
                                       "ORDER BY GalaxyID, SolarsystemID, PlanetID LIMIT 1"));
    EXPECT_EQ(dmMain->viewPlanet->RecNo(), 1);
}

// A player typed into the blank row of the empty player view is stored, and,
// given no alliance, joins "<none>" as every player without one does, so that
// his planets and combats will show in the views that join the alliances.
TEST(ViewsOfAnEmptyFile, APlayerTypedIntoTheEmptyPlayerViewJoinsNoAlliance) {
    MainWindowFixture f;
    TfrmMain* w = f.ShowOn("");
    const std::string db = f.folder.File("Tesk.mdb");
    f.ShowPage(w->tsViewPlayer);
    ASSERT_EQ(dmMain->tblPlayer->RecordCount(), 0);
    ClickCell(w->grdPlayer, "Name", 0);
    for (const char* c : {"Z", "o", "r", "g"}) {
        SimulateTyping(GetFocus(), c);
        Application->ProcessMessages();
    }
    SimulateKey(GetFocus(), VK_RETURN);
    Application->ProcessMessages();
    ClickNavigatorButton(w->dbnavPlayers, "Post");
    EXPECT_EQ(QuerySql(db, "SELECT count(*) FROM tblPlayer WHERE Name = 'Zorg'"), "1");
    EXPECT_EQ(QuerySql(db, "SELECT 'in ' || tblAlliance.Name FROM tblPlayer, tblAlliance WHERE tblPlayer.AllianceID = "
                           "tblAlliance.ID AND tblPlayer.Name = 'Zorg'"),
              "in <none>");
}

}  // namespace

// Every control of the combat page's bar under the grid lies inside the
// page as the window shows it, at the smallest window and at larger ones:
// the bar grows by a line when its sums wrap, and nothing is pushed below
// the page's edge.
TEST_F(ViewsTest, TheCombatBarShowsEveryControlInsideThePage) {
    TTabSheet* page = w->tsViewCombatReports;
    for (const TPoint size : {TPoint(800, 600), TPoint(1000, 698), TPoint(1280, 900)}) {
        SCOPED_TRACE(std::to_string(size.X) + "x" + std::to_string(size.Y));
        w->SetBounds(0, 0, size.X, size.Y);
        Show(w->tsViewSpyReports);
        Show(page);
        Application->ProcessMessages();
        const TPoint pageOrigin = page->ClientToScreen(TPoint(0, 0));
        for (TControl* c : std::initializer_list<TControl*>{
                 w->lblMetalRaided, w->edtMetalRaided, w->lblCrystalRaided, w->edtCrystalRaided, w->lblDeutRaided,
                 w->edtDeutRaided, w->lblMetalDebris, w->edtMetalDebris, w->lblCrystalDebris, w->edtCrystalDebris,
                 w->Label5, w->edtCombatFilter, w->Label6, w->cmbCombatFilter}) {
            SCOPED_TRACE(c->Name());
            const TPoint topLeft = c->ClientToScreen(TPoint(0, 0));
            EXPECT_GE(topLeft.X - pageOrigin.X, 0);
            EXPECT_GE(topLeft.Y - pageOrigin.Y, 0);
            EXPECT_LE(topLeft.X - pageOrigin.X + c->Width(), page->ClientWidth());
            EXPECT_LE(topLeft.Y - pageOrigin.Y + c->Height(), page->ClientHeight());
        }
        EXPECT_GT(w->grdCombat->Height(), 100);
    }
    EXPECT_TRUE(SaveWindowImage(w->Handle(), "/tmp/tesk-combat-bar-1280.png"));
}
