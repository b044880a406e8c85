// The planet view's cell colours.
#include "app/uPlanetHighlight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/uPower.h"

namespace {

constexpr TColor SelectedBrush = 0xFFFF00;
constexpr TColor FriendlyFont = 0xCFD1CF;
constexpr TColor ResourceBrush = 0xC0DCC0;
constexpr TColor EnergyBrush = 0x00FFFF;
constexpr TColor UnitFont = 0x0000FF;
// Rating 2 is handled in PlanetCellLook before limits, so ApplyRatingAndStatus has no case for it.
constexpr int FriendlyRating = 2;

struct TColumnLimit {
    const char* FieldName;
    TLimit Limit;
};
// Matched case-insensitively by LimitOfColumn. DeathStar has no entry here.
constexpr TColumnLimit ColumnLimits[] = {
    {"TotalResources", TLimit::TotalResources}, {"Metal", TLimit::Metal},
    {"Crystal", TLimit::Crystal},               {"Deuterium", TLimit::Deuterium},
    {"Energy", TLimit::Energy},                 {"LightFighter", TLimit::LightFighter},
    {"HeavyFighter", TLimit::HeavyFighter},     {"Cruiser", TLimit::Cruiser},
    {"BattleShip", TLimit::BattleShip},         {"Bomber", TLimit::Bomber},
    {"Destroyer", TLimit::Destroyer},           {"MissileLauncher", TLimit::MissileLauncher},
    {"SmallLaser", TLimit::SmallLaser},         {"HeavyLaser", TLimit::HeavyLaser},
    {"GaussCannon", TLimit::GaussCannon},       {"IonCannon", TLimit::IonCannon},
    {"PlasmaCannon", TLimit::PlasmaCannon},     {"AssaultPower", TLimit::AssaultPower},
    {"DefencePower", TLimit::DefencePower},
};

int64_t At(const THighlightLimits& Limits, TLimit L) { return Limits[static_cast<size_t>(L)]; }

// Rule of the limits: true when the value is above its limit, with the look it gives.
bool ApplyLimit(const TPlanetCell& Cell, const THighlightLimits& Limits, TCellLook& Look) {
    // Only a value strictly above the limit highlights: a value equal to its limit, or a cell with
    // no limit, leaves the look unchanged.
    if (!Cell.Limit || Cell.Value <= At(Limits, *Cell.Limit)) return false;
    switch (*Cell.Limit) {
        case TLimit::TotalResources:
        case TLimit::Metal:
        case TLimit::Crystal:
        case TLimit::Deuterium:
            Look.Brush = ResourceBrush;
            break;
        // Only the two power columns make the text bold.
        case TLimit::AssaultPower:
        case TLimit::DefencePower:
            Look.FontColor = UnitFont;
            Look.Bold = true;
            break;
        case TLimit::Energy:
            Look.Brush = EnergyBrush;
            break;
        // Every remaining limit is a ship or defence unit column.
        default:
            Look.FontColor = UnitFont;
            break;
    }
    return true;
}

void ApplyRatingAndStatus(const TPlanetCell& Cell, TCellLook& Look) {
    // Ratings other than 1, 3 and 4 keep the brush given so far.
    switch (Cell.Rating) {
        case 1: Look.Brush = 0xAACD66; break;
        case 4: Look.Brush = 0xF0CAA6; break;
        case 3: Look.Brush = 0x7F7FFF; break;
        default: break;
    }
    // Indexed by TPlayerStatus. The first set flag in enum order decides, so a row flagged both
    // banned and inactive gets the banned colour.
    static constexpr TColor StatusFont[psCount] = {0xFF0000, 0xFF0000, 0x13458B, 0xC4E4FF, 0x0000FF, 0x008000};
    for (int s = 0; s < psCount; ++s)
        if (Cell.Status[s]) {
            Look.FontColor = StatusFont[s];
            break;
        }
}

double Luminance(TColor C) {
    // Turns an 8-bit channel into linear light before the channels are weighted.
    auto channel = [](int Value) {
        const double c = Value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The low byte is red, because colours are stored as $BBGGRR.
    return 0.2126 * channel(C & 0xFF) + 0.7152 * channel((C >> 8) & 0xFF) + 0.0722 * channel((C >> 16) & 0xFF);
}

}  // namespace

double ContrastRatio(TColor A, TColor B) {
    const double a = Luminance(A), b = Luminance(B);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TColor ReadableTextColor(TColor Font, TColor Brush) {
    if (ContrastRatio(Font, Brush) >= MinimumTextContrast) return Font;
    const double brush = Luminance(Brush);
    // Picks whichever of black or white contrasts more with the brush. The value 0x00 moves the
    // font toward black, 0xFF toward white.
    const int target = (brush + 0.05) / 0.05 >= 1.05 / (brush + 0.05) ? 0x00 : 0xFF;
    constexpr int Steps = 32;
    // Each channel moves step/32 of its distance to the target, and the first mix that reaches the
    // threshold is returned. At step 16 toward black, a channel of 207 becomes 207 + (-207 * 16 /
    // 32) = 104, since integer division truncates.
    for (int step = 1; step <= Steps; ++step) {
        TColor mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int own = (Font >> shift) & 0xFF;
            mixed |= static_cast<TColor>(own + (target - own) * step / Steps) << shift;
        }
        if (ContrastRatio(mixed, Brush) >= MinimumTextContrast) return mixed;
    }
    // If no mix was returned, the pure target colour is the fallback.
    return target ? 0xFFFFFF : 0x000000;
}

std::optional<TLimit> LimitOfColumn(const AnsiString& FieldName) {
    for (const TColumnLimit& c : ColumnLimits)
        if (strcasecmp(c.FieldName, FieldName.c_str()) == 0) return c.Limit;
    return std::nullopt;
}

// A failing figure gives a limit of 0; the arithmetic itself wraps and cannot fail.
void DeriveHighlightLimits(THighlightLimits& L) {
    auto at = [&](TLimit x) { return L[static_cast<size_t>(x)]; };
    // Both shield-dome counts are passed as 1, which adds 2 to the defence limit. A
    // missile-launcher limit of 10 with the other defence limits at 0 gives 800 + 2 = 802.
    L[static_cast<size_t>(TLimit::DefencePower)] =
        CalcDefencePower(at(TLimit::MissileLauncher), at(TLimit::SmallLaser), at(TLimit::HeavyLaser),
                         at(TLimit::GaussCannon), at(TLimit::IonCannon), at(TLimit::PlasmaCannon), 1, 1);
    // The cargo ships, solar satellites, recyclers, probes and colony ships count as 0 here.
    L[static_cast<size_t>(TLimit::AssaultPower)] =
        CalcAssaultPower(0, 0, at(TLimit::LightFighter), at(TLimit::HeavyFighter), at(TLimit::Cruiser),
                         at(TLimit::BattleShip), at(TLimit::Destroyer), at(TLimit::Bomber), 0, at(TLimit::DeathStar), 0,
                         0, 0);
}

TColor ReportAgeColor(std::optional<int> Days, const TReportAgeBands& B) {
    // Never scanned uses the same grey as a report older than VeryOld.
    if (!Days) return 0xE0E0E0;
    const int n = *Days;
    // Each band includes its upper bound. With the default bands, 2 days is above New (1) and
    // within Aging (3), so it gets the Aging colour.
    if (n <= B.Fresh) return 0x70B2FC;
    if (n <= B.New) return 0x6FED6F;
    if (n <= B.Aging) return 0x9EF4A4;
    if (n <= B.Old) return 0xB3F7C0;
    if (n <= B.VeryOld) return 0xE1FDE5;
    return 0xE0E0E0;
}

TCellLook PlanetCellLook(const TPlanetCell& Cell, const THighlightLimits& Limits, const TReportAgeBands& Bands,
                         TCellLook Look) {
    // Selection is applied first, so every later rule can override its font or brush.
    if (Cell.Selected) {
        Look.Brush = SelectedBrush;
        Look.FontColor = 0x000000;
    }
    // A friendly row skips both the limit colours and the rating and status colours, and hides the
    // sort arrow.
    if (Cell.Rating == FriendlyRating) {
        Look.FontColor = FriendlyFont;
        Look.MayDrawArrow = false;
    } else if (!ApplyLimit(Cell, Limits, Look)) {
        ApplyRatingAndStatus(Cell, Look);
    }
    // The age brush replaces any brush set earlier, including the selection brush.
    if (Cell.IsLastScanned) Look.Brush = ReportAgeColor(Cell.AgeDays, Bands);
    // The rules' colours are hues: every row's text stays readable on its cell
    // (long-inactive bisque and Friendly grey would vanish on white).
    Look.FontColor = ReadableTextColor(Look.FontColor, Look.Brush);
    return Look;
}
