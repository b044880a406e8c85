/*
 * Holds the game's words as global variables, plus one table that ties each word to its place in a
 * language file. Each row of Entries gives a section, a key, a built-in default and the address of
 * the variable that row fills. GameVocabulary hands those rows out in table order, and
 * ReadGameVocabulary walks the same rows, storing what the file gives for each key into the
 * matching variable. Only ReadGameVocabulary writes the words here, so it has to run before any
 * importer or report searches for them. The table groups its rows by section: spy-report words
 * first, then combat-report words, then solar-system words.
 */
#include "app/uVocabulary.h"

#include <array>

#include "platform/classes/IniFiles.h"

// Spy-report words: their 69 rows, all in the EspionageIdentifiers section, open the table in this
// same order, so a new word here also needs its row placed among them.
TNoCaseWord ESMetal;
TNoCaseWord ESCrystal;
TNoCaseWord ESDeuterium;
TNoCaseWord ESEnergy;
TNoCaseWord ESSmallCargoShip;
TNoCaseWord ESLargeCargoShip;
TNoCaseWord ESLightFighter;
TNoCaseWord ESHeavyFighter;
TNoCaseWord ESCruiser;
TNoCaseWord ESBattleShip;
TNoCaseWord ESColonyShip;
TNoCaseWord ESRecycler;
TNoCaseWord ESEspionageProbe;
TNoCaseWord ESBomber;
TNoCaseWord ESSolarSatellite;
TNoCaseWord ESDestroyer;
TNoCaseWord ESDeathStar;
TNoCaseWord ESMissileLauncher;
TNoCaseWord ESSmallLaser;
TNoCaseWord ESHeavyLaser;
TNoCaseWord ESGaussCannon;
TNoCaseWord ESIonCannon;
TNoCaseWord ESPlasmaCannon;
TNoCaseWord ESSmallShieldDome;
TNoCaseWord ESLargeShieldDome;
TNoCaseWord ESAntiballisticMissile;
TNoCaseWord ESInterplanetaryMissiles;
TNoCaseWord ESLunarBase;
TNoCaseWord ESSensorPhalanx;
TNoCaseWord ESJumpGate;
TNoCaseWord ESMetalMine;
TNoCaseWord ESCrystalMine;
TNoCaseWord ESDeuteriumSynthesizer;
TNoCaseWord ESSolarPlant;
TNoCaseWord ESFusionPlant;
TNoCaseWord ESRoboticFactory;
TNoCaseWord ESNaniteFactory;
TNoCaseWord ESShipYard;
TNoCaseWord ESMetalStorage;
TNoCaseWord ESCrystalStorage;
TNoCaseWord ESDeuteriumTank;
TNoCaseWord ESResearchLab;
TNoCaseWord ESRocketSilo;
TNoCaseWord ESTerraformer;
TNoCaseWord ESEspionageTechnology;
TNoCaseWord ESComputerTechnology;
TNoCaseWord ESWeaponTechnology;
TNoCaseWord ESShieldingTechnology;
TNoCaseWord ESArmourTechnology;
TNoCaseWord ESEnergyTechnology;
TNoCaseWord ESHyperspaceTechnology;
TNoCaseWord ESCombustionEngine;
TNoCaseWord ESImpulseEngine;
TNoCaseWord ESHyperspaceEngine;
TNoCaseWord ESLaserTechnology;
TNoCaseWord ESIonTechnology;
TNoCaseWord ESPlasmaTechnology;
TNoCaseWord ESGravitonTechnology;
TNoCaseWord ESIntergalacticResearchNetwork;
TNoCaseWord ESCounterEspionage;
// The report and section-header words sit in the same section as the unit names, so the same
// language file section has to supply both.
TNoCaseWord ESReport;
TNoCaseWord ESHeaderResources;
TNoCaseWord ESHeaderFleets;
TNoCaseWord ESHeaderDefence;
TNoCaseWord ESHeaderBuildings;
TNoCaseWord ESHeaderResearch;
TNoCaseWord ESAt;
TNoCaseWord ESPlanetMoon;
TNoCaseWord ESDefaultPlanetName;
// Combat-report words: the next 24 rows of the table, all read from the BattleIdentifiers section,
// in the order declared here.
TNoCaseWord BREachOtherOn;
TNoCaseWord BREachOtherAt;
TNoCaseWord BRDefenderParenthesisOpen;
TNoCaseWord BRDefender;
TNoCaseWord BRWeapon;
TNoCaseWord BRShields;
TNoCaseWord BRArmour;
TNoCaseWord BRPercentage;
TNoCaseWord BRAttackerHasWonBattle;
TNoCaseWord BRDefenderHasWonBattle;
TNoCaseWord BRCaptures;
TNoCaseWord BRAttackerLostTotalRes;
TNoCaseWord BRDefenderLostTotalRes;
TNoCaseWord BRCapturesMetal;
TNoCaseWord BRCapturesCrystal;
TNoCaseWord BRCapturesDeuterium;
TNoCaseWord BRNowFloat;
TNoCaseWord BRFloatMetal;
TNoCaseWord BRFloatCrystal;
TNoCaseWord BRUnits;
TNoCaseWord BRWin;
TNoCaseWord BRLose;
TNoCaseWord BRDraw;
TNoCaseWord BRAttacker;
// Solar-system words: together with the six status letters and the six status names, these fill
// the 23 rows of the SolarSystemIdentifiers section that close the table.
TNoCaseWord SSSolarSystem;
TNoCaseWord SSNoob;
TNoCaseWord SSStrong;
TNoCaseWord SSInactive;
TNoCaseWord SSLongInactive;
TNoCaseWord SSVacation;
TNoCaseWord SSBanned;
// The six status letters live in the data module, whose status column shows them.
TNoCaseWord SSNoobName;
TNoCaseWord SSStrongName;
TNoCaseWord SSInactiveName;
TNoCaseWord SSLongInactiveName;
TNoCaseWord SSVacationName;
TNoCaseWord SSBannedName;
// The last four solar-system rows, like most rows outside the status letters and names, carry an
// empty built-in default.
TNoCaseWord SSPlanet;
TNoCaseWord SSDebris;
TNoCaseWord SSPlayerNameOnRank;
TNoCaseWord SSAllianceNameOnRankWithMembers;

namespace {

// The 116 must equal the number of rows. One row too many does not compile. One row too few leaves
// a trailing entry whose pointers are all null, which ReadGameVocabulary would dereference. Adding
// a word therefore takes four steps: a global above, its extern in the header, a row in the right
// section, and a raised count. The rows hold only string literals and addresses of static
// variables, so the table is constant-initialised and ready before any dynamic initialisation
// runs.
const std::array<TVocabularyEntry, 116> Entries = {{
    {"EspionageIdentifiers", "ESMetal", "", &ESMetal},
    {"EspionageIdentifiers", "ESCrystal", "", &ESCrystal},
    {"EspionageIdentifiers", "ESDeuterium", "", &ESDeuterium},
    {"EspionageIdentifiers", "ESEnergy", "", &ESEnergy},
    {"EspionageIdentifiers", "ESSmallCargoShip", "", &ESSmallCargoShip},
    {"EspionageIdentifiers", "ESLargeCargoShip", "", &ESLargeCargoShip},
    {"EspionageIdentifiers", "ESLightFighter", "", &ESLightFighter},
    {"EspionageIdentifiers", "ESHeavyFighter", "", &ESHeavyFighter},
    {"EspionageIdentifiers", "ESCruiser", "", &ESCruiser},
    {"EspionageIdentifiers", "ESBattleShip", "", &ESBattleShip},
    {"EspionageIdentifiers", "ESColonyShip", "", &ESColonyShip},
    {"EspionageIdentifiers", "ESRecycler", "", &ESRecycler},
    {"EspionageIdentifiers", "ESEspionageProbe", "", &ESEspionageProbe},
    {"EspionageIdentifiers", "ESBomber", "", &ESBomber},
    {"EspionageIdentifiers", "ESSolarSatellite", "", &ESSolarSatellite},
    {"EspionageIdentifiers", "ESDestroyer", "", &ESDestroyer},
    {"EspionageIdentifiers", "ESDeathStar", "", &ESDeathStar},
    {"EspionageIdentifiers", "ESMissileLauncher", "", &ESMissileLauncher},
    {"EspionageIdentifiers", "ESSmallLaser", "", &ESSmallLaser},
    {"EspionageIdentifiers", "ESHeavyLaser", "", &ESHeavyLaser},
    {"EspionageIdentifiers", "ESGaussCannon", "", &ESGaussCannon},
    {"EspionageIdentifiers", "ESIonCannon", "", &ESIonCannon},
    {"EspionageIdentifiers", "ESPlasmaCannon", "", &ESPlasmaCannon},
    {"EspionageIdentifiers", "ESSmallShieldDome", "", &ESSmallShieldDome},
    {"EspionageIdentifiers", "ESLargeShieldDome", "", &ESLargeShieldDome},
    {"EspionageIdentifiers", "ESAntiballisticMissile", "", &ESAntiballisticMissile},
    {"EspionageIdentifiers", "ESInterplanetaryMissiles", "", &ESInterplanetaryMissiles},
    {"EspionageIdentifiers", "ESLunarBase", "", &ESLunarBase},
    {"EspionageIdentifiers", "ESSensorPhalanx", "", &ESSensorPhalanx},
    {"EspionageIdentifiers", "ESJumpGate", "", &ESJumpGate},
    {"EspionageIdentifiers", "ESMetalMine", "", &ESMetalMine},
    {"EspionageIdentifiers", "ESCrystalMine", "", &ESCrystalMine},
    {"EspionageIdentifiers", "ESDeuteriumSynthesizer", "", &ESDeuteriumSynthesizer},
    {"EspionageIdentifiers", "ESSolarPlant", "", &ESSolarPlant},
    {"EspionageIdentifiers", "ESFusionPlant", "", &ESFusionPlant},
    {"EspionageIdentifiers", "ESRoboticFactory", "", &ESRoboticFactory},
    {"EspionageIdentifiers", "ESNaniteFactory", "", &ESNaniteFactory},
    {"EspionageIdentifiers", "ESShipYard", "", &ESShipYard},
    {"EspionageIdentifiers", "ESMetalStorage", "", &ESMetalStorage},
    {"EspionageIdentifiers", "ESCrystalStorage", "", &ESCrystalStorage},
    {"EspionageIdentifiers", "ESDeuteriumTank", "", &ESDeuteriumTank},
    {"EspionageIdentifiers", "ESResearchLab", "", &ESResearchLab},
    {"EspionageIdentifiers", "ESRocketSilo", "", &ESRocketSilo},
    {"EspionageIdentifiers", "ESTerraformer", "", &ESTerraformer},
    {"EspionageIdentifiers", "ESEspionageTechnology", "", &ESEspionageTechnology},
    {"EspionageIdentifiers", "ESComputerTechnology", "", &ESComputerTechnology},
    {"EspionageIdentifiers", "ESWeaponTechnology", "", &ESWeaponTechnology},
    {"EspionageIdentifiers", "ESShieldingTechnology", "", &ESShieldingTechnology},
    {"EspionageIdentifiers", "ESArmourTechnology", "", &ESArmourTechnology},
    {"EspionageIdentifiers", "ESEnergyTechnology", "", &ESEnergyTechnology},
    {"EspionageIdentifiers", "ESHyperspaceTechnology", "", &ESHyperspaceTechnology},
    {"EspionageIdentifiers", "ESCombustionEngine", "", &ESCombustionEngine},
    {"EspionageIdentifiers", "ESImpulseEngine", "", &ESImpulseEngine},
    {"EspionageIdentifiers", "ESHyperspaceEngine", "", &ESHyperspaceEngine},
    {"EspionageIdentifiers", "ESLaserTechnology", "", &ESLaserTechnology},
    {"EspionageIdentifiers", "ESIonTechnology", "", &ESIonTechnology},
    {"EspionageIdentifiers", "ESPlasmaTechnology", "", &ESPlasmaTechnology},
    {"EspionageIdentifiers", "ESGravitonTechnology", "", &ESGravitonTechnology},
    {"EspionageIdentifiers", "ESIntergalacticResearchNetwork", "", &ESIntergalacticResearchNetwork},
    {"EspionageIdentifiers", "ESCounterEspionage", "", &ESCounterEspionage},
    {"EspionageIdentifiers", "ESReport", "", &ESReport},
    {"EspionageIdentifiers", "ESHeaderResources", "", &ESHeaderResources},
    {"EspionageIdentifiers", "ESHeaderFleets", "", &ESHeaderFleets},
    {"EspionageIdentifiers", "ESHeaderDefence", "", &ESHeaderDefence},
    {"EspionageIdentifiers", "ESHeaderBuildings", "", &ESHeaderBuildings},
    {"EspionageIdentifiers", "ESHeaderResearch", "", &ESHeaderResearch},
    {"EspionageIdentifiers", "ESAt", "", &ESAt},
    {"EspionageIdentifiers", "ESPlanetMoon", "", &ESPlanetMoon},
    {"EspionageIdentifiers", "ESDefaultPlanetName", "", &ESDefaultPlanetName},
    {"BattleIdentifiers", "BREachOtherOn", "", &BREachOtherOn},
    {"BattleIdentifiers", "BREachOtherAt", "", &BREachOtherAt},
    {"BattleIdentifiers", "BRDefenderParenthesisOpen", "", &BRDefenderParenthesisOpen},
    {"BattleIdentifiers", "BRDefender", "", &BRDefender},
    {"BattleIdentifiers", "BRWeapon", "", &BRWeapon},
    {"BattleIdentifiers", "BRShields", "", &BRShields},
    {"BattleIdentifiers", "BRArmour", "", &BRArmour},
    {"BattleIdentifiers", "BRPercentage", "", &BRPercentage},
    {"BattleIdentifiers", "BRAttackerHasWonBattle", "", &BRAttackerHasWonBattle},
    {"BattleIdentifiers", "BRDefenderHasWonBattle", "", &BRDefenderHasWonBattle},
    {"BattleIdentifiers", "BRCaptures", "", &BRCaptures},
    {"BattleIdentifiers", "BRAttackerLostTotalRes", "", &BRAttackerLostTotalRes},
    {"BattleIdentifiers", "BRDefenderLostTotalRes", "", &BRDefenderLostTotalRes},
    {"BattleIdentifiers", "BRCapturesMetal", "", &BRCapturesMetal},
    {"BattleIdentifiers", "BRCapturesCrystal", "", &BRCapturesCrystal},
    {"BattleIdentifiers", "BRCapturesDeuterium", "", &BRCapturesDeuterium},
    {"BattleIdentifiers", "BRNowFloat", "", &BRNowFloat},
    {"BattleIdentifiers", "BRFloatMetal", "", &BRFloatMetal},
    {"BattleIdentifiers", "BRFloatCrystal", "", &BRFloatCrystal},
    {"BattleIdentifiers", "BRUnits", "", &BRUnits},
    {"BattleIdentifiers", "BRWin", "", &BRWin},
    {"BattleIdentifiers", "BRLose", "", &BRLose},
    {"BattleIdentifiers", "BRDraw", "", &BRDraw},
    {"BattleIdentifiers", "BRAttacker", "", &BRAttacker},
    {"SolarSystemIdentifiers", "SSSolarSystem", "", &SSSolarSystem},
    {"SolarSystemIdentifiers", "SSNoob", "", &SSNoob},
    {"SolarSystemIdentifiers", "SSStrong", "", &SSStrong},
    {"SolarSystemIdentifiers", "SSInactive", "", &SSInactive},
    {"SolarSystemIdentifiers", "SSLongInactive", "", &SSLongInactive},
    {"SolarSystemIdentifiers", "SSVacation", "", &SSVacation},
    {"SolarSystemIdentifiers", "SSBanned", "", &SSBanned},
    {"SolarSystemIdentifiers", "SSNoobIndicator", "n", &SSNoobIndicator},
    {"SolarSystemIdentifiers", "SSStrongIndicator", "s", &SSStrongIndicator},
    {"SolarSystemIdentifiers", "SSInactiveIndicator", "i", &SSInactiveIndicator},
    {"SolarSystemIdentifiers", "SSLongInactiveIndicator", "I", &SSLongInactiveIndicator},
    {"SolarSystemIdentifiers", "SSVacationIndicator", "v", &SSVacationIndicator},
    {"SolarSystemIdentifiers", "SSBannedIndicator", "b", &SSBannedIndicator},
    {"SolarSystemIdentifiers", "SSNoobName", "noob", &SSNoobName},
    {"SolarSystemIdentifiers", "SSStrongName", "strong", &SSStrongName},
    {"SolarSystemIdentifiers", "SSInactiveName", "inactive", &SSInactiveName},
    {"SolarSystemIdentifiers", "SSLongInactiveName", "long inactive", &SSLongInactiveName},
    {"SolarSystemIdentifiers", "SSVacationName", "vacation", &SSVacationName},
    {"SolarSystemIdentifiers", "SSBannedName", "banned", &SSBannedName},
    {"SolarSystemIdentifiers", "SSPlanet", "", &SSPlanet},
    {"SolarSystemIdentifiers", "SSDebris", "", &SSDebris},
    {"SolarSystemIdentifiers", "SSPlayerNameOnRank", "", &SSPlayerNameOnRank},
    {"SolarSystemIdentifiers", "SSAllianceNameOnRankWithMembers", "", &SSAllianceNameOnRankWithMembers},
}};

}  // namespace

// Returns a view of the static table itself, not a copy, so the span stays valid for the whole run
// and lists the rows in exactly the order the language load reads them.
std::span<const TVocabularyEntry> GameVocabulary() { return Entries; }

// Overwrites every word on each call, so a second language load replaces all 116 values instead of
// merging with the first. Where the file lacks a key, ReadString yields the row's default. For
// example, a file whose SolarSystemIdentifiers section has no SSBannedIndicator key leaves
// SSBannedIndicator holding "b", and one without SSLongInactiveName leaves that word as "long
// inactive".
void ReadGameVocabulary(TIniFile& Ini) {
    // Each value is written through the row's pointer, so the named variables change in place. Any
    // code holding a reference to one of them sees the new word without asking again.
    for (const TVocabularyEntry& e : Entries) *e.Value = Ini.ReadString(e.Section, e.Key, e.Default);
}
