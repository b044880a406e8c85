/*
 * Computes a planet's total resources, fleet assault power and defence power from unit counts. The
 * weighted sums are worked in 128 bits and narrowed back to int64 by WholeCount, which throws
 * EConvertError when a result does not fit. The Planet* functions read the counts from a data
 * set's columns and then compute inside Figure. Figure replaces the numeric overflow message with
 * one that names the figure.
 */
#include "app/uPower.h"

#include <iterator>
#include <utility>

#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"

namespace {

AnsiString Int128ToStr(__int128 Value) {
    const bool negative = Value < 0;
    // Negating through the unsigned type also works for the most negative value.
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(Value) : Value;
    AnsiString digits;
    do {
        // Digits are prepended from the lowest up; the do-while makes zero give "0".
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

__int128 WeightedSum(std::initializer_list<std::pair<int64_t, int>> Terms) {
    __int128 sum = 0;
    for (auto [count, weight] : Terms) sum += static_cast<__int128>(count) * weight;
    return sum;
}

int64_t Count(TDataSet* Planet, const char* Column) { return Planet->FieldByName(Column)->AsLargeInt(); }

}  // namespace

// 128 bits hold any sum of a few dozen 64-bit counts times small weights.
int64_t WholeCount(__int128 Value) {
    // For example INT64_MAX + 1 throws, and the message quotes that full value in decimal.
    if (Value < INT64_MIN || Value > INT64_MAX)
        throw EConvertError("'" + Int128ToStr(Value) + "' is not a valid integer value");
    return static_cast<int64_t>(Value);
}

int64_t RoundedQuotient(__int128 Numerator, int64_t Denominator) {
    return WholeCount(RoundedDivision(Numerator, Denominator));
}

int64_t SumOfCounts(std::initializer_list<int64_t> Counts) {
    __int128 sum = 0;
    for (int64_t count : Counts) sum += count;
    // Two counts of INT64_MAX fit in the 128-bit sum but fail here.
    return WholeCount(sum);
}

int64_t CalcDefencePower(int64_t MissileLauncher, int64_t SmallLaser, int64_t HeavyLaser, int64_t GaussCannon,
                         int64_t IonCannon, int64_t PlasmaCannon, int64_t SmallShieldDome, int64_t LargeShieldDome) {
    // Two missile launchers and one small laser give 2·80 + 1·100 = 260.
    return WholeCount(WeightedSum({{MissileLauncher, 80},
                                {SmallLaser, 100},
                                {HeavyLaser, 250},
                                {GaussCannon, 1100},
                                {IonCannon, 150},
                                {PlasmaCannon, 3000},
                                {SmallShieldDome, 1},
                                {LargeShieldDome, 1}}));
}

int64_t CalcAssaultPower(int64_t SmallCargoShip, int64_t LargeCargoShip, int64_t LightFighter,
                         int64_t HeavyFighter, int64_t Cruiser, int64_t BattleShip, int64_t Destroyer,
                         int64_t Bomber, int64_t SolarSatellite, int64_t DeathStar, int64_t Recycler,
                         int64_t EspionageProbe, int64_t ColonyShip) {
    // A hundredth of the probes, to the nearest integer with ties to even.
    const int64_t probes = RoundedQuotient(EspionageProbe, 100);
    // Three light fighters and 120 probes give 3·50 + 1 = 151, since 120 / 100 rounds to 1.
    return WholeCount(probes + WeightedSum({{SmallCargoShip, 5},
                                         {LargeCargoShip, 5},
                                         {LightFighter, 50},
                                         {HeavyFighter, 150},
                                         {Cruiser, 400},
                                         {BattleShip, 1000},
                                         {Destroyer, 2000},
                                         {Bomber, 1000},
                                         {SolarSatellite, 1},
                                         {DeathStar, 10000},
                                         {Recycler, 1},
                                         {ColonyShip, 50}}));
}

namespace {

// Each count fitted, their figure does not: the message names the figure
// rather than quote a number the report does not hold.
template <class F>
int64_t Figure(const char* TooLarge, F&& Compute) {
    // Only EConvertError is reworded; any other exception passes through unchanged.
    try {
        return Compute();
    } catch (const EConvertError&) {
        throw EConvertError(AnsiString("The report's ") + TooLarge + " too large to store");
    }
}

}  // namespace

int64_t PlanetTotalResources(TDataSet* Planet) {
    // The counts are read outside Figure, so an error reading a column is not reported as a figure
    // that is too large.
    const int64_t metal = Count(Planet, "Metal"), crystal = Count(Planet, "Crystal"),
                  deuterium = Count(Planet, "Deuterium");
    return Figure("total resources are", [&] { return SumOfCounts({metal, crystal, deuterium}); });
}

int64_t PlanetAssaultPower(TDataSet* Planet) {
    const char* const ships[] = {"SmallCargoShip", "LargeCargoShip", "LightFighter", "HeavyFighter", "Cruiser",
                                 "BattleShip",     "Destroyer",      "Bomber",       "SolarSatellite", "DeathStar",
                                 "Recycler",       "EspionageProbe", "ColonyShip"};
    int64_t n[std::size(ships)];
    // The column order must match CalcAssaultPower's parameter order, because n is passed by
    // position.
    for (size_t i = 0; i < std::size(ships); ++i) n[i] = Count(Planet, ships[i]);
    return Figure("fleet power is", [&] {
        return CalcAssaultPower(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12]);
    });
}

int64_t PlanetDefencePower(TDataSet* Planet) {
    const char* const defences[] = {"MissileLauncher", "SmallLaser",   "HeavyLaser",      "GaussCannon",
                                    "IonCannon",       "PlasmaCannon", "SmallShieldDome", "LargeShieldDome"};
    int64_t n[std::size(defences)];
    for (size_t i = 0; i < std::size(defences); ++i) n[i] = Count(Planet, defences[i]);
    return Figure("defence power is",
                  [&] { return CalcDefencePower(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); });
}
