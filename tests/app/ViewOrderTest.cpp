// Title-click orders of the views and the planet view's cell colours, as
// plain rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/uPlanetHighlight.h"
#include "app/uViewOrder.h"

namespace {

// The rows run in order on one TViewOrder, so each expected text depends on the clicks before it.
// A plain click on the primary column toggles it, a Ctrl click adds or toggles the secondary, and
// a plain click on another column drops the secondary and starts ascending. Row five shows the
// coordinate key: three columns in SortText, one caption in Label.
TEST(ViewOrderTest, TitleClicksBuildAndToggleThePrimaryAndSecondaryOrders) {
    // Starting from the coordinate order ascending, the first click on Metal is a new primary, so
    // it begins at ASC rather than toggling.
    TViewOrder order{CoordinateOrderBy, "Coordinates", "ASC", "", "", ""};
    struct {
        const char* OrderBy;
        const char* Caption;
        bool Ctrl;
        const char* Sort;
        const char* Label;
    } const clicks[] = {
        {"Metal", "Metal", false, "Metal ASC", "Metal asc"},
        {"Metal", "Metal", false, "Metal DESC", "Metal desc"},
        {"PlanetName", "Planet", true, "Metal DESC,PlanetName ASC", "Metal desc && Planet asc"},
        {"PlanetName", "Planet", true, "Metal DESC,PlanetName DESC", "Metal desc && Planet desc"},
        {CoordinateOrderBy, "Coordinates", true,
         "Metal DESC,GalaxyID ASC, SolarSystemID ASC, PlanetID ASC", "Metal desc && Coordinates asc"},
        {"Crystal", "Crystal", false, "Crystal ASC", "Crystal asc"},
        {CoordinateOrderBy, "Coordinates", false, "GalaxyID ASC, SolarSystemID ASC, PlanetID ASC", "Coordinates asc"},
        {CoordinateOrderBy, "Coordinates", false, "GalaxyID DESC, SolarSystemID DESC, PlanetID DESC",
         "Coordinates desc"},
    };
    for (const auto& c : clicks) {
        order.TitleClick(c.OrderBy, c.Caption, c.Ctrl);
        // The message names the column and the Ctrl state, so a failing row among the eight can be
        // told apart.
        EXPECT_EQ(order.SortText(), c.Sort) << c.OrderBy << (c.Ctrl ? " with Ctrl" : "");
        EXPECT_EQ(order.Label(), c.Label) << c.OrderBy;
    }
    // A direction that is neither word becomes ascending.
    EXPECT_EQ(ToggledDirection(""), "ASC");
    // DESC flips to ASC; together with the empty case this checks both the toggle and the
    // fallback.
    EXPECT_EQ(ToggledDirection("DESC"), "ASC");
}

// PlayerSortAfterClick takes the whole sort text and the clicked field: the same field toggles its
// direction, while any other field, or an empty text, starts ascending.
TEST(ViewOrderTest, PlayerTitleClicksToggleOneColumn) {
    struct {
        const char* Sort;
        const char* Field;
        const char* After;
    } const cases[] = {
        {"Name", "Name", "Name ASC"},        // no direction yet
        {"Name ASC", "Name", "Name DESC"},   {"Name DESC", "Name", "Name ASC"},
        {"name asc", "Name", "Name DESC"},   // the search ignores case
        {"Name DESC", "Rank", "Rank ASC"},   {"", "Rank", "Rank ASC"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayerSortAfterClick(c.Sort, c.Field), c.After) << c.Sort << " / " << c.Field;
}

// The unit limits are set by hand and every other slot stays zero from the value-initialised
// array; DeriveHighlightLimits must run after them, because it fills the two power slots from
// these counts.
TEST(PlanetHighlightTest, DefaultLimitsGiveTheDerivedPowers) {
    THighlightLimits limits{};
    // THighlightLimits is indexed by size_t, so the enum is cast to reach its slot.
    auto set = [&](TLimit l, int v) { limits[static_cast<size_t>(l)] = v; };
    set(TLimit::LightFighter, 150);
    set(TLimit::HeavyFighter, 90);
    set(TLimit::Cruiser, 70);
    set(TLimit::BattleShip, 50);
    set(TLimit::Destroyer, 5);
    set(TLimit::Bomber, 20);
    set(TLimit::DeathStar, 1);
    set(TLimit::MissileLauncher, 150);
    set(TLimit::SmallLaser, 100);
    set(TLimit::HeavyLaser, 20);
    set(TLimit::GaussCannon, 10);
    set(TLimit::IonCannon, 20);
    set(TLimit::PlasmaCannon, 1);
    DeriveHighlightLimits(limits);
    EXPECT_EQ(limits[static_cast<size_t>(TLimit::DefencePower)], 44002);
    EXPECT_EQ(limits[static_cast<size_t>(TLimit::AssaultPower)], 139000);
}

TEST(PlanetHighlightTest, RulesInTheirOrder) {
    THighlightLimits limits{};
    // Every limit is 100, so a value of 100 fires nothing and 101 fires its column's rule.
    limits.fill(100);
    const TReportAgeBands bands;
    const TCellLook grid{0xFFFFFF, 0x000000, false};
    // LimitOfColumn maps a column name to its limit slot; Limit is optional, and a column without
    // a slot fires no limit.
    auto cell = [](const char* Field, int64_t Value) {
        TPlanetCell c;
        c.Limit = LimitOfColumn(Field);
        c.Value = Value;
        return c;
    };
    struct {
        const char* What;
        TPlanetCell Cell;
        TColor Brush, Font;
        bool Bold, Arrow;
    } cases[] = {
        {"equal to its limit", cell("Metal", 100), 0xFFFFFF, 0x000000, false, true},
        {"metal above", cell("Metal", 101), 0xC0DCC0, 0x000000, false, true},
        {"total above", cell("totalresources", 101), 0xC0DCC0, 0x000000, false, true},
        {"assault above", cell("AssaultPower", 101), 0xFFFFFF, 0x0000FF, true, true},
        {"energy above", cell("Energy", 101), 0x00FFFF, 0x000000, false, true},
        {"unit above", cell("PlasmaCannon", 101), 0xFFFFFF, 0x0000FF, false, true},
        {"death stars are no column's limit", cell("DeathStar", 101), 0xFFFFFF, 0x000000, false, true},
        {"Null counts as 0", cell("Metal", 0), 0xFFFFFF, 0x000000, false, true},
    };
    // Rating 1 and a banned, inactive player: the rating brush and the first status colour,
    // unless a limit fired on the cell.
    cases[0].Cell.Rating = 1, cases[0].Cell.Status[psBanned] = true, cases[0].Cell.Status[psInactive] = true;
    // Case 0 sits exactly at its limit, so rating 1 and the status decide its look; banned is
    // listed first, so its colour is the expected font.
    cases[0].Brush = 0xAACD66, cases[0].Font = 0xFF0000;
    // Case 1 gets rating 4, but its metal of 101 fires the limit, so the expected brush stays the
    // limit brush.
    cases[1].Cell.Rating = 4;
    cases[7].Cell.Rating = 3, cases[7].Cell.Status[psNoob] = true;
    cases[7].Brush = 0x7F7FFF, cases[7].Font = 0x008000;
    // A death-star cell has no limit slot, so rating 4 and the long-inactive status give its brush
    // and font.
    cases[6].Cell.Rating = 4, cases[6].Cell.Status[psLongInactive] = true;
    cases[6].Brush = 0xF0CAA6, cases[6].Font = 0xC4E4FF;
    for (const auto& c : cases) {
        TCellLook look = PlanetCellLook(c.Cell, limits, bands, grid);
        EXPECT_EQ(look.Brush, c.Brush) << c.What;
        // The rule's colour, made readable on the brush where it is not.
        EXPECT_EQ(look.FontColor, ReadableTextColor(c.Font, c.Brush)) << c.What;
        // Whatever colour the rule picks, the text must reach the minimum contrast on its brush.
        EXPECT_GE(ContrastRatio(look.FontColor, look.Brush), MinimumTextContrast) << c.What;
        EXPECT_EQ(look.Bold, c.Bold) << c.What;
        EXPECT_EQ(look.MayDrawArrow, c.Arrow) << c.What;
    }

    // Friendly: the grey font wins over everything but the report age.
    TPlanetCell friendly = cell("Metal", 500);
    friendly.Rating = 2;
    // Rating 2 with a strong owner is Friendly: metal 500 passes the limit of 100, yet the
    // expected brush is the plain or selection one.
    friendly.Status[psStrong] = true;
    // On white and on the selection's brush alike, the grey is darkened just
    // enough to be read, and stays grey.
    for (bool selected : {false, true}) {
        friendly.Selected = selected;
        TCellLook look = PlanetCellLook(friendly, limits, bands, grid);
        EXPECT_EQ(look.Brush, selected ? 0xFFFF00 : 0xFFFFFF);
        EXPECT_GE(ContrastRatio(look.FontColor, look.Brush), MinimumTextContrast);
        // The upper bound shows the grey is darkened no further than needed: within 0.5 of the
        // minimum.
        EXPECT_LT(ContrastRatio(look.FontColor, look.Brush), MinimumTextContrast + 0.5);
        // Red is read from the lowest byte and blue from the third; channels within 4 of each
        // other keep it grey, and green must drop below 0xD1.
        const int red = look.FontColor & 0xFF, green = (look.FontColor >> 8) & 0xFF, blue = (look.FontColor >> 16) & 0xFF;
        EXPECT_LE(std::abs(red - green), 4);
        EXPECT_LE(std::abs(blue - green), 4);
        EXPECT_LT(green, 0xD1);
        EXPECT_FALSE(look.MayDrawArrow);
    }
    friendly.Selected = true;
    // Long-inactive bisque on white keeps its hue: each channel darkened in proportion.
    const TColor bisque = ReadableTextColor(0xC4E4FF, 0xFFFFFF);
    EXPECT_GE(ContrastRatio(bisque, 0xFFFFFF), MinimumTextContrast);
    // Proportional darkening keeps the channel ratios of the source colour, red to blue 0xFF/0xC4
    // and green to blue 0xE4/0xC4, within 0.05.
    EXPECT_NEAR(double(bisque & 0xFF) / ((bisque >> 16) & 0xFF), double(0xFF) / 0xC4, 0.05);
    EXPECT_NEAR(double((bisque >> 8) & 0xFF) / ((bisque >> 16) & 0xFF), double(0xE4) / 0xC4, 0.05);
    // The contrast: 21 for black on white, 1 for a colour on itself, the same either way round.
    EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0xFFFF00, 0xFFFF00), 1.0, 1e-9);
    // Exact equality: the ratio must not depend on the order of its two arguments.
    EXPECT_EQ(ContrastRatio(0x0000FF, 0x808080), ContrastRatio(0x808080, 0x0000FF));
    friendly.Limit.reset();
    friendly.IsLastScanned = true;
    friendly.AgeDays = 2;
    // With the limit cleared and a two-day-old last scan, the age band's brush wins over both
    // Friendly and the selection.
    EXPECT_EQ(PlanetCellLook(friendly, limits, bands, grid).Brush, 0x9EF4A4);

    // A default cell with only Selected set matches no rule, so it gets the selection brush with
    // black text.
    TPlanetCell selected;
    selected.Selected = true;
    const TCellLook look = PlanetCellLook(selected, limits, bands, grid);
    EXPECT_EQ(look.Brush, 0xFFFF00);
    EXPECT_EQ(look.FontColor, 0x000000);
}

TEST(PlanetHighlightTest, ReportAgeBands) {
    const TReportAgeBands bands;  // 0, 1, 3, 5, 10
    struct {
        std::optional<int> Days;
        TColor Brush;
    } const cases[] = {{0, 0x70B2FC}, {1, 0x6FED6F}, {2, 0x9EF4A4}, {3, 0x9EF4A4}, {4, 0xB3F7C0},
                       {5, 0xB3F7C0}, {6, 0xE1FDE5}, {10, 0xE1FDE5}, {11, 0xE0E0E0}, {std::nullopt, 0xE0E0E0}};
    for (const auto& c : cases) EXPECT_EQ(ReportAgeColor(c.Days, bands), c.Brush) << (c.Days ? *c.Days : -1);
    // With the first band at 3, day 3 takes the colour that day 0 gets under the default bands.
    EXPECT_EQ(ReportAgeColor(3, TReportAgeBands{3, 4, 5, 6, 7}), 0x70B2FC);
}

}  // namespace
