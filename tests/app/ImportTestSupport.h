#pragma once
// Fixtures of the import tests: the shipped language file's words, a fresh
// database from the shipped schema behind the data module, a clock standing
// at 25 July 2024 12:00:00, fakes of the window's log and sounds, and the
// clipboard watcher with the real imports behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uClipboardImport.h"
#include "app/uCombatReportImport.h"
#include "app/uImportHost.h"
#include "app/uSolarSystemImport.h"
#include "app/uSpyReportImport.h"
#include "tests/data/DataTestSupport.h"

namespace importtest {

// Reads the game words of resources/lang/English.lng into the vocabulary.
void LoadShippedVocabulary();

// A page as the game's pages are copied: "\n" becomes CR LF and "|" a TAB.
AnsiString Crlf(const std::string& Text);

// "07-23 14:05:09"-style texts of the fixtures lie in this year.
TDateTime At(int month, int day, int hour, int minute, int second);

// The log lines without their time stamp ("Message: ...", "Warning: ...").
std::vector<std::string> Bodies(const std::vector<std::string>& lines);

class RecordingHost : public virtual IImportHost {
public:
    void AddToLog(const AnsiString& Line) override { Log.push_back(Line); }
    void Beep(UINT SoundType) override { Beeps.push_back(SoundType); }
    std::vector<std::string> Log;
    std::vector<UINT> Beeps;
};

// The pages of the importers as plain values: what a test sets is what the
// import reads, what the import selects or writes back is kept.
class FakeSpyPage : public ISpyReportPage, public RecordingHost {
public:
    AnsiString ReportText() const override { return memo; }
    void SetReportText(const AnsiString& Text) override { memo = Text; }
    AnsiString PlayerText() const override { return player; }
    AnsiString AllianceText() const override { return alliance; }
    void SelectPlayer(const AnsiString& Name, bool AddWhenMissing) override {
        player = Name;
        added = added || AddWhenMissing;
    }
    void SelectAlliance(const AnsiString& Name) override { alliance = Name; }
    void ClearOwnerSelection() override { player = alliance = ""; }
    int Rating() const override { return rating; }
    void SetRating(int Index) override { rating = Index; }
    bool KeepTech() const override { return keepTech; }
    bool KeepDefences() const override { return keepDefs; }
    bool KeepBuildings() const override { return keepBuilds; }
    void ShowPlanetFound(bool Found) override {
        found = Found;
        foundShown = true;
    }
    void ClearPlanetFound() override { found = foundShown = false; }
    void AddToLog(const AnsiString& Line) override { RecordingHost::AddToLog(Line); }
    void Beep(UINT SoundType) override { RecordingHost::Beep(SoundType); }

    AnsiString memo, player, alliance;
    int rating = -1;
    bool keepTech = true, keepDefs = true, keepBuilds = true, found = false, added = false;
    // Whether the label says "found" or "not found" (false: cleared).
    bool foundShown = false;
};

class FakeCombatPage : public ICombatReportPage, public RecordingHost {
public:
    AnsiString CombatText() const override { return text; }
    void SetCombatText(const AnsiString& Text) override { text = Text; }
    AnsiString PlayerName() const override { return you; }
    bool SubtractResources() const override { return resources; }
    bool SubtractDefences() const override { return defences; }
    bool SubtractFleet() const override { return fleet; }
    void AddToLog(const AnsiString& Line) override { RecordingHost::AddToLog(Line); }
    void Beep(UINT SoundType) override { RecordingHost::Beep(SoundType); }
    AnsiString text, you = "Alpha";
    bool resources = true, defences = true, fleet = true;
};

class FakeSolarPage : public ISolarSystemPage, public RecordingHost {
public:
    AnsiString SolarSystemText() const override { return text; }
    void SetSolarSystemText(const AnsiString& Text) override { text = Text; }
    bool DeletePlanets() const override { return deletePlanets; }
    void AddToLog(const AnsiString& Line) override { RecordingHost::AddToLog(Line); }
    void Beep(UINT SoundType) override { RecordingHost::Beep(SoundType); }
    AnsiString text;
    bool deletePlanets = true;
};

class FakeAlliancePage : public IAlliancePage, public RecordingHost {
public:
    AnsiString AllianceText() const override { return text; }
    void SetAllianceText(const AnsiString& Text) override { text = Text; }
    void RefillAlliances() override { ++refills; }
    void AddToLog(const AnsiString& Line) override { RecordingHost::AddToLog(Line); }
    void Beep(UINT SoundType) override { RecordingHost::Beep(SoundType); }
    AnsiString text;
    int refills = 0;
};

// The clipboard watcher with the real imports behind it.
class WatchedWindow : public IClipboardWindow, public RecordingHost {
public:
    explicit WatchedWindow(TdmMain* dm) : dm_(dm) {}
    bool WatchClipboard() const override { return true; }
    bool Busy() const override { return false; }
    void StartSpyReport(const AnsiString& Text) override {
        spy.memo = Text;
        ProcessSpyReports(dm_, spy);
    }
    void StartSolarSystem(const AnsiString& Text) override {
        solar.text = Text;
        ProcessSolarSystem(dm_, solar);
    }
    void StartCombatReport(const AnsiString&) override { ADD_FAILURE() << "no combat report was copied"; }
    void AddToLog(const AnsiString& Line) override { RecordingHost::AddToLog(Line); }
    void Beep(UINT SoundType) override { RecordingHost::Beep(SoundType); }
    FakeSolarPage solar;
    FakeSpyPage spy;

private:
    TdmMain* dm_;
};

// An empty game database opened by a data module; the data module's own log
// lines go to Log as well.
class ImportDatabase {
public:
    explicit ImportDatabase(const std::string& ExtraSql = "");
    ~ImportDatabase();
    TdmMain* dm() const { return dm_.get(); }
    std::string Query(const std::string& Sql) const { return datatest::QuerySql(file_, Sql); }
    void Exec(const std::string& Sql) const { datatest::ExecSql(file_, Sql); }
    const std::string& File() const { return file_; }
    void RouteLog(std::vector<std::string>* Lines);

private:
    void Receive(TObject*, const AnsiString& Msg) {
        if (lines_) lines_->push_back(Msg);
    }
    datatest::TempFolder folder_;
    std::string file_;
    datatest::ScriptedDialogs dialogs_;
    datatest::DataModulePtr dm_;
    std::vector<std::string>* lines_ = nullptr;

public:
    TScriptedDialogService& Dialogs() { return *dialogs_; }
};

}  // namespace importtest
