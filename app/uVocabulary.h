#pragma once
// The game's words: every word the importers, the clipboard classifier and
// the generated reports look for or write. Only the language load writes them;
// they stay empty until a language file has been read. Each is made ready for
// case-insensitive searches when it is read, as it is searched for in text
// after text.
#include <span>

#include "platform/rtl/SysUtils.h"
#include "text/uQuickStrings.h"

class TIniFile;

// Spy reports.
extern TNoCaseWord ESMetal;
extern TNoCaseWord ESCrystal;
extern TNoCaseWord ESDeuterium;
extern TNoCaseWord ESEnergy;
extern TNoCaseWord ESSmallCargoShip;
extern TNoCaseWord ESLargeCargoShip;
extern TNoCaseWord ESLightFighter;
extern TNoCaseWord ESHeavyFighter;
extern TNoCaseWord ESCruiser;
extern TNoCaseWord ESBattleShip;
extern TNoCaseWord ESColonyShip;
extern TNoCaseWord ESRecycler;
extern TNoCaseWord ESEspionageProbe;
extern TNoCaseWord ESBomber;
extern TNoCaseWord ESSolarSatellite;
extern TNoCaseWord ESDestroyer;
extern TNoCaseWord ESDeathStar;
extern TNoCaseWord ESMissileLauncher;
extern TNoCaseWord ESSmallLaser;
extern TNoCaseWord ESHeavyLaser;
extern TNoCaseWord ESGaussCannon;
extern TNoCaseWord ESIonCannon;
extern TNoCaseWord ESPlasmaCannon;
extern TNoCaseWord ESSmallShieldDome;
extern TNoCaseWord ESLargeShieldDome;
extern TNoCaseWord ESAntiballisticMissile;
extern TNoCaseWord ESInterplanetaryMissiles;
extern TNoCaseWord ESLunarBase;
extern TNoCaseWord ESSensorPhalanx;
extern TNoCaseWord ESJumpGate;
extern TNoCaseWord ESMetalMine;
extern TNoCaseWord ESCrystalMine;
extern TNoCaseWord ESDeuteriumSynthesizer;
extern TNoCaseWord ESSolarPlant;
extern TNoCaseWord ESFusionPlant;
extern TNoCaseWord ESRoboticFactory;
extern TNoCaseWord ESNaniteFactory;
extern TNoCaseWord ESShipYard;
extern TNoCaseWord ESMetalStorage;
extern TNoCaseWord ESCrystalStorage;
extern TNoCaseWord ESDeuteriumTank;
extern TNoCaseWord ESResearchLab;
extern TNoCaseWord ESRocketSilo;
extern TNoCaseWord ESTerraformer;
extern TNoCaseWord ESEspionageTechnology;
extern TNoCaseWord ESComputerTechnology;
extern TNoCaseWord ESWeaponTechnology;
extern TNoCaseWord ESShieldingTechnology;
extern TNoCaseWord ESArmourTechnology;
extern TNoCaseWord ESEnergyTechnology;
extern TNoCaseWord ESHyperspaceTechnology;
extern TNoCaseWord ESCombustionEngine;
extern TNoCaseWord ESImpulseEngine;
extern TNoCaseWord ESHyperspaceEngine;
extern TNoCaseWord ESLaserTechnology;
extern TNoCaseWord ESIonTechnology;
extern TNoCaseWord ESPlasmaTechnology;
extern TNoCaseWord ESGravitonTechnology;
extern TNoCaseWord ESIntergalacticResearchNetwork;
extern TNoCaseWord ESCounterEspionage;
extern TNoCaseWord ESReport;
extern TNoCaseWord ESHeaderResources;
extern TNoCaseWord ESHeaderFleets;
extern TNoCaseWord ESHeaderDefence;
extern TNoCaseWord ESHeaderBuildings;
extern TNoCaseWord ESHeaderResearch;
extern TNoCaseWord ESAt;
extern TNoCaseWord ESPlanetMoon;
extern TNoCaseWord ESDefaultPlanetName;
// Combat reports.
extern TNoCaseWord BREachOtherOn;
extern TNoCaseWord BREachOtherAt;
extern TNoCaseWord BRDefenderParenthesisOpen;
extern TNoCaseWord BRDefender;
extern TNoCaseWord BRWeapon;
extern TNoCaseWord BRShields;
extern TNoCaseWord BRArmour;
extern TNoCaseWord BRPercentage;
extern TNoCaseWord BRAttackerHasWonBattle;
extern TNoCaseWord BRDefenderHasWonBattle;
extern TNoCaseWord BRCaptures;
extern TNoCaseWord BRAttackerLostTotalRes;
extern TNoCaseWord BRDefenderLostTotalRes;
extern TNoCaseWord BRCapturesMetal;
extern TNoCaseWord BRCapturesCrystal;
extern TNoCaseWord BRCapturesDeuterium;
extern TNoCaseWord BRNowFloat;
extern TNoCaseWord BRFloatMetal;
extern TNoCaseWord BRFloatCrystal;
extern TNoCaseWord BRUnits;
extern TNoCaseWord BRWin;
extern TNoCaseWord BRLose;
extern TNoCaseWord BRDraw;
extern TNoCaseWord BRAttacker;
// Solar-system views.
extern TNoCaseWord SSSolarSystem;
extern TNoCaseWord SSNoob;
extern TNoCaseWord SSStrong;
extern TNoCaseWord SSInactive;
extern TNoCaseWord SSLongInactive;
extern TNoCaseWord SSVacation;
extern TNoCaseWord SSBanned;
extern TNoCaseWord SSNoobIndicator;
extern TNoCaseWord SSStrongIndicator;
extern TNoCaseWord SSInactiveIndicator;
extern TNoCaseWord SSLongInactiveIndicator;
extern TNoCaseWord SSVacationIndicator;
extern TNoCaseWord SSBannedIndicator;
// The statuses as the game's legend names them, for the log.
extern TNoCaseWord SSNoobName;
extern TNoCaseWord SSStrongName;
extern TNoCaseWord SSInactiveName;
extern TNoCaseWord SSLongInactiveName;
extern TNoCaseWord SSVacationName;
extern TNoCaseWord SSBannedName;
extern TNoCaseWord SSPlanet;
extern TNoCaseWord SSDebris;
extern TNoCaseWord SSPlayerNameOnRank;
extern TNoCaseWord SSAllianceNameOnRankWithMembers;

// One word of the language file: its section, key, built-in default (empty
// where there is none) and the variable it fills.
struct TVocabularyEntry {
    const char* Section;
    const char* Key;
    const char* Default;
    TNoCaseWord* Value;
};

// The 116 words in the order the language load reads them.
std::span<const TVocabularyEntry> GameVocabulary();
// Fills every word from a language file, in that order (through the file's own
// reader, so the settings reader writes back and lists what is missing).
void ReadGameVocabulary(TIniFile& Ini);
