#include "app/uSpyReportImport.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/uGameText.h"
#include "app/uPasteBox.h"
#include "app/uPower.h"
#include "app/uVocabulary.h"
#include "platform/gui/Services.h"

namespace {

struct UnitColumn {
    const TNoCaseWord* Word;
    const char* Column;
};

const UnitColumn kFleet[] = {
    {&ESSmallCargoShip, "SmallCargoShip"}, {&ESLargeCargoShip, "LargeCargoShip"}, {&ESLightFighter, "LightFighter"},
    {&ESHeavyFighter, "HeavyFighter"},     {&ESCruiser, "Cruiser"},               {&ESBattleShip, "BattleShip"},
    {&ESBomber, "Bomber"},                 {&ESDestroyer, "Destroyer"},           {&ESDeathStar, "DeathStar"},
    {&ESRecycler, "Recycler"},             {&ESColonyShip, "ColonyShip"},         {&ESSolarSatellite, "SolarSatellite"},
    {&ESEspionageProbe, "EspionageProbe"}};

const UnitColumn kDefence[] = {{&ESMissileLauncher, "MissileLauncher"},
                               {&ESSmallLaser, "SmallLaser"},
                               {&ESHeavyLaser, "HeavyLaser"},
                               {&ESIonCannon, "IonCannon"},
                               {&ESGaussCannon, "GaussCannon"},
                               {&ESPlasmaCannon, "PlasmaCannon"},
                               {&ESSmallShieldDome, "SmallShieldDome"},
                               {&ESLargeShieldDome, "LargeShieldDome"},
                               {&ESAntiballisticMissile, "Anti-ballisticMissile"},
                               {&ESInterplanetaryMissiles, "InterplanetaryMissile"}};

const UnitColumn kBuildings[] = {
    {&ESMetalMine, "MetalMine"},         {&ESCrystalMine, "CrystalMine"},
    {&ESDeuteriumSynthesizer, "DeuteriumSynthesizer"}, {&ESSolarPlant, "SolarPlant"},
    {&ESFusionPlant, "FusionPlant"},     {&ESRoboticFactory, "RoboticFactory"},
    {&ESNaniteFactory, "NaniteFactory"}, {&ESShipYard, "ShipYard"},
    {&ESMetalStorage, "MetalStorage"},   {&ESCrystalStorage, "CrystalStorage"},
    {&ESDeuteriumTank, "DeuteriumTank"}, {&ESResearchLab, "ResearchLab"},
    {&ESRocketSilo, "RocketSilo"},       {&ESTerraformer, "Terraformer"},
    {&ESLunarBase, "LunarBase"},         {&ESSensorPhalanx, "SensorPhalanx"},
    {&ESJumpGate, "JumpGate"}};

const UnitColumn kResearch[] = {{&ESEspionageTechnology, "EspionageTechnology"},
                                {&ESComputerTechnology, "ComputerTechnology"},
                                {&ESWeaponTechnology, "WeaponTechnology"},
                                {&ESShieldingTechnology, "ShieldingTechnology"},
                                {&ESArmourTechnology, "ArmourTechnology"},
                                {&ESEnergyTechnology, "EnergyTechnology"},
                                {&ESHyperspaceTechnology, "HyperspaceTechnology"},
                                {&ESCombustionEngine, "CombustionEngine"},
                                {&ESImpulseEngine, "ImpulseEngine"},
                                {&ESHyperspaceEngine, "HyperspaceEngine"},
                                {&ESLaserTechnology, "LaserTechnology"},
                                {&ESIonTechnology, "IonTechnology"},
                                {&ESPlasmaTechnology, "PlasmaTechnology"},
                                {&ESGravitonTechnology, "GravitonTechnology"},
                                {&ESIntergalacticResearchNetwork, "IntergalacticResearchNetwork"}};

// The marks a report is read by, made ready once: a report is read by some
// seventy searches, each of which would otherwise prepare its marks anew.
struct ReportMarks {
    TNoCaseWord Space{" "}, LineEnd{"\r\n"}, Percent{"%"}, Open{"["}, Colon{":"}, Close{"]"};
};
const ReportMarks& Marks() {
    static const ReportMarks marks;
    return marks;
}

AnsiString IncompleteReportMessage() {
    // The closing word may carry its colon already ("chance:").
    const AnsiString& closing = ESCounterEspionage.Text();
    const bool colon = !closing.empty() && closing.back() == ':';
    return Format(colon ? "This spy report is incomplete or badly formatted. Make sure you copy from \"%s ... \" "
                          "untill \"... %sxx%%\""
                        : "This spy report is incomplete or badly formatted. Make sure you copy from \"%s ... \" "
                          "untill \"... %s:xx%%\"",
                  {ESHeaderResources.Text(), closing});
}

// Where the reports begin: each header word with the "[" of its coordinates
// on the same line. Chatter that only holds the word ("I got Intel on you!")
// begins nothing. One pass over the text: a line's end and its last "[" are
// found once, however many header words the line holds.
std::vector<int> FindReportStarts(const AnsiString& Text) {
    std::vector<int> starts;
    size_t lineEnd = 0, lastOpen = AnsiString::npos;
    bool lineRead = false;
    for (int p = FindWord(ESHeaderResources, Text, 1); p > 0; p = FindWord(ESHeaderResources, Text, p + 1)) {
        const size_t after = static_cast<size_t>(p) - 1 + ESHeaderResources.size();
        if (!lineRead || after > lineEnd) {
            lineEnd = std::min(Text.find_first_of("\r\n", after), Text.size());
            const void* open = lineEnd > after ? memrchr(Text.data() + after, '[', lineEnd - after) : nullptr;
            lastOpen = open ? static_cast<size_t>(static_cast<const char*>(open) - Text.data()) : AnsiString::npos;
            lineRead = true;
        }
        if (lastOpen != AnsiString::npos && lastOpen >= after) starts.push_back(p);
    }
    return starts;
}

// The owner line "<header> Name [G:S:P" with the running position. The
// coordinates are plain decimal digits; anything else refuses the report.
struct ReportHeader {
    AnsiString Name, Galaxy, System, Position, IsMoon;
    int G = 0, S = 0, P = 0;
};

// The header line's coordinates are its last "[G:S:P]" and the name is what
// stands between the header word and them, so a name may hold brackets
// ("[NOVA] Prime"). The first header word with such a line is taken; Pos
// ends on the group's "]", where the time's word begins.
bool ReadHeaderLine(const AnsiString& Report, int& Pos, ReportHeader& H) {
    for (int p = FindWord(ESHeaderResources, Report, Pos); p > 0;) {
        const int after = p + static_cast<int>(ESHeaderResources.size());
        const int lineEnd = LineEndFrom(Report, after);
        TCoordinateGroup group;
        if (!FindLastCoordinates(Report, after, lineEnd, '[', ']', group)) {
            // A later header word on the same line has no group either.
            p = FindWord(ESHeaderResources, Report, std::max(lineEnd, p + 1));
            continue;
        }
        H.Name = Trim(Copy(Report, after, group.Open - after));
        H.G = group.Galaxy;
        H.S = group.System;
        H.P = group.Position;
        Pos = group.Close;
        return true;
    }
    return false;
}

ReportHeader ReadHeader(const AnsiString& Report, int& Pos) {
    ReportHeader h;
    if (!ReadHeaderLine(Report, Pos, h)) {
        // No line with whole coordinates: read as far as it goes, to the
        // error it meets.
        const ReportMarks& m = Marks();
        h.Name = ExtractBetween(ESHeaderResources, m.Open, Report, Pos, false);
        const AnsiString g = ExtractBetween(m.Open, m.Colon, Report, Pos, false);
        const AnsiString s = ExtractBetween(m.Colon, m.Colon, Report, Pos, false);
        const AnsiString p = ExtractBetween(m.Colon, m.Close, Report, Pos, false);
        if (!TryReadCoordinate(g, h.G) || !TryReadCoordinate(s, h.S) || !TryReadCoordinate(p, h.P))
            throw ETeskException(IncompleteReportMessage());
    }
    // One value for the lookup, the row and the log.
    h.Galaxy = IntToStr(h.G);
    h.System = IntToStr(h.S);
    h.Position = IntToStr(h.P);
    h.Name = TdmMain::NameAsStored(h.Name);
    h.IsMoon = AnsiString(1, h.Name == ESPlanetMoon ? '1' : '0');
    return h;
}

// The data set shows exactly the one stored row of the header's place.
bool ShowsPlanet(TDataSet* Planet, const ReportHeader& H) {
    if (!Planet->Active() || Planet->State() != dsBrowse || Planet->RecordCount() != 1) return false;
    auto is = [&](const char* Column, int Value) {
        TField* f = Planet->FieldByName(Column);
        return !f->IsNull() && f->AsLargeInt() == Value;
    };
    return is("GalaxyID", H.G) && is("SolarsystemID", H.S) && is("PlanetID", H.P) &&
           is("IsMoon", H.IsMoon == "1" ? 1 : 0);
}

void ClearColumns(TDataSet* DataSet, const UnitColumn* Units, size_t N) {
    for (size_t i = 0; i < N; ++i) DataSet->FieldByName(Units[i].Column)->Clear();
}

// Each unit's number after its word, searched from the section's header;
// a missing word gives 0. AsNumber keeps only integers (else "0").
void ReadUnits(TDataSet* DataSet, const UnitColumn* Units, size_t N, const AnsiString& Report, int Pos,
               bool AsNumber) {
    for (size_t i = 0; i < N; ++i) {
        AnsiString value = AsNumber ? ExtractBetweenInt(*Units[i].Word, Marks().Space, Report, Pos, true)
                                    : ExtractBetween(*Units[i].Word, Marks().Space, Report, Pos, true);
        DataSet->FieldByName(Units[i].Column)->SetAsString(value);
    }
}

bool IsBefore(TField* Stored, TDateTime Time) { return Stored->IsNull() || Stored->AsDateTime() < Time; }

// The "%" that ends the closing line ("Counter-espionage chance: 12%") at or
// after a report's start. The reports are asked in order: a closing line
// found past a report's start serves every report before it, and one not
// found is not searched for again, so that the text is read once however
// many reports lack theirs.
class ClosingLines {
public:
    explicit ClosingLines(const AnsiString& Text) : text_(Text) {}
    // 0 when no closing line with its "%" follows From.
    int PercentAfter(int From) {
        if (!searched_ || (counter_ > 0 && counter_ < From)) {
            counter_ = FindWord(ESCounterEspionage, text_, From);
            searched_ = true;
            if (counter_ > 0 && (percent_ == 0 ? !noPercent_ : percent_ < counter_)) {
                percent_ = FindWord(Marks().Percent, text_, counter_);
                noPercent_ = percent_ == 0;
            }
        }
        return counter_ > 0 ? percent_ : 0;
    }

private:
    const AnsiString& text_;
    int counter_ = 0, percent_ = 0;
    bool searched_ = false, noPercent_ = false;
};

class SpyReportRun {
    static constexpr size_t kLongText = 1 << 20;

public:
    // What the run does not store stays in Left.
    SpyReportRun(TdmMain* dm, ISpyReportPage& Page, TLeftInBox& Left) : dm_(dm), page_(Page), left_(Left) {}

    // True when every report was stored or rejected as stale; a report
    // refused as incomplete is logged, kept for the user and the run goes on.
    bool Run() {
        AnsiString memo = page_.ReportText();
        // A text of megabytes takes a moment before its first report.
        if (memo.size() >= kLongText) page_.Working("Reading the spy reports", true);
        if (Trim(memo).empty()) throw ETeskException("Nothing to process");
        const std::vector<int> starts = FindReportStarts(memo);
        const int count = static_cast<int>(starts.size());
        if (count == 0) throw ETeskException("Nothing to process");
        initialCount_ = count;
        const AnsiString& text = left_.Read(std::move(memo));
        // A report's part of the text runs to the next report's start (the
        // lines a mail page shows between two messages go with it).
        auto partEnd = [&](int I) { return I + 1 < count ? starts[I + 1] : static_cast<int>(text.size()) + 1; };
        ClosingLines closing(text);
        bool refused = false;
        int done = 0;
        page_.BeginItems(count);
        // Stopped between two reports: each is its own transaction.
        for (; done < count && !page_.StopRequested(); page_.ItemsDone(++done)) {
            const int start = starts[done], end = partEnd(done);
            const int percent = closing.PercentAfter(start);
            // A report ends at its own closing line; one that reaches into
            // the next report's header was cut short.
            if (percent == 0 || percent > end) {
                page_.LogError("spy report", ETeskException(IncompleteReportMessage()));
                left_.Leave(start - 1, end - 1);
                refused = true;
                continue;
            }
            ImportReport(NormaliseGameText(Copy(text, start, percent + 1 - start)));
            left_.Taken(start - 1, end - 1);
            if (initialCount_ > 1) page_.ClearOwnerSelection();
        }
        if (done < count)
            page_.AddToLog(Format("%s - Message: Stopped after %d of %d spy reports; the others are left in the box",
                                  {LogTimeStamp(), done, count}));
        // The label speaks of the owner in the box: a paste of several
        // reports leaves the box empty, and "found" beside it would say
        // nothing true.
        if (page_.PlayerText().empty())
            page_.ClearPlanetFound();
        else
            page_.ShowPlanetFound(true);
        page_.SetRating(-1);
        return !refused;
    }

private:
    void ImportReport(const AnsiString& Report) {
        TTransactionScope transaction(dm_->adoConnection);
        int playerID = GetSpyReportPlayerID(dm_, Report, &page_);
        // Coordinates that cannot be read fail the report for what they are,
        // before an empty player box could be named as the cause.
        int pos = 1;
        const ReportHeader h = ReadHeader(Report, pos);
        TdmMain::RefuseLongName(h.Name, "Planet");
        if (dm_->FindPlayerByID(playerID)) {
            page_.ShowPlanetFound(true);
            page_.SelectPlayer(dm_->qryPlayer->FieldByName("Name")->AsString(), false);
            if (dm_->FindAllianceByID(dm_->qryPlayer->FieldByName("AllianceID")->AsInteger()))
                page_.SelectAlliance(dm_->qryAlliance->FieldByName("Name")->AsString());
        } else {
            if (page_.PlayerText().empty()) throw ENoPlayerException("No player selected or entered");
            // Inside the report's transaction, so a failed report leaves no new player behind.
            playerID = dm_->FindOrCreatePlayer(page_.PlayerText(), page_.AllianceText());
        }

        const TDateTime reportTime = ParseReportDateTime(ExtractBetween(ESAt, Marks().LineEnd, Report, pos, false));

        TADOQuery* planet = dm_->qryPlanet;
        // The owner lookup found the planet inside this transaction and left
        // the planet query on it: no second query for the same row.
        const bool found = ShowsPlanet(planet, h) || dm_->FindPlanet(h.Galaxy, h.System, h.Position, h.IsMoon);
        if (found) {
            planet->Edit();
        } else {
            planet->Append();
            planet->FieldByName("GalaxyID")->SetAsInteger(h.G);
            planet->FieldByName("SolarsystemID")->SetAsInteger(h.S);
            planet->FieldByName("PlanetID")->SetAsInteger(h.P);
        }
        TField* lastAttacked = planet->FieldByName("LastAttacked");
        const bool accepted = !found || (IsBefore(lastAttacked, reportTime) &&
                                         (IsBefore(planet->FieldByName("LastScanned"), reportTime) ||
                                          planet->FieldByName("Metal")->IsNull()));
        if (!accepted) {
            const bool olderThanCombat = !lastAttacked->IsNull() && lastAttacked->AsDateTime() > reportTime;
            page_.AddToLog(Format(olderThanCombat ? "%s - Error: Spy report on %s:%s:%s is older than the latest "
                                                    "combat report"
                                                  : "%s - Error: Spy report on %s:%s:%s has already been processed",
                                  {LogTimeStamp(), h.Galaxy, h.System, h.Position}));
            planet->Cancel();
            transaction.Rollback();
            return;
        }

        planet->FieldByName("PlanetName")->SetAsString(h.Name);
        planet->FieldByName("IsMoon")->SetAsString(h.IsMoon);
        planet->FieldByName("LastScanned")->SetAsDateTime(reportTime);
        planet->FieldByName("PlayerID")->SetAsInteger(playerID);
        WriteResources(Report, pos);
        WriteFleet(Report);
        WriteDefence(Report);
        WriteBuildings(Report);
        pos = WriteResearch(Report, playerID);
        planet->FieldByName("CounterEspionage")
            ->SetAsString(ExtractBetween(ESCounterEspionage, Marks().Percent, Report, pos, true));
        planet->FieldByName("Report")->SetAsString(Report);
        TField* rating = planet->FieldByName("Rating");
        if (initialCount_ == 1 && page_.Rating() >= 0) rating->SetAsInteger(page_.Rating());
        if (rating->IsNull()) rating->SetAsInteger(0);
        planet->Post();
        transaction.Commit();
        page_.AddToLog(Format("%s - Message: Spy report on %s:%s:%s processed successfully",
                              {LogTimeStamp(), h.Galaxy, h.System, h.Position}));
    }

    void WriteResources(const AnsiString& Report, int& Pos) {
        TADOQuery* planet = dm_->qryPlanet;
        const TNoCaseWord* words[] = {&ESMetal, &ESCrystal, &ESDeuterium, &ESEnergy, &Marks().LineEnd};
        const char* columns[] = {"Metal", "Crystal", "Deuterium", "Energy"};
        for (int i = 0; i < 4; ++i) {
            // The column refuses a count it cannot hold.
            planet->FieldByName(columns[i])->SetAsString(ExtractBetweenInt(*words[i], *words[i + 1], Report, Pos, false));
        }
        planet->FieldByName("TotalResources")->SetAsLargeInt(PlanetTotalResources(planet));
    }

    void WriteFleet(const AnsiString& Report) {
        TADOQuery* planet = dm_->qryPlanet;
        const int pos = FindWord(ESHeaderFleets, Report);
        if (pos == 0) {
            ClearColumns(planet, kFleet, std::size(kFleet));
            planet->FieldByName("AssaultPower")->Clear();
            return;
        }
        ReadUnits(planet, kFleet, std::size(kFleet), Report, pos, true);
        planet->FieldByName("AssaultPower")->SetAsLargeInt(PlanetAssaultPower(planet));
    }

    void WriteDefence(const AnsiString& Report) {
        TADOQuery* planet = dm_->qryPlanet;
        const int pos = FindWord(ESHeaderDefence, Report);
        if (pos == 0) {
            if (page_.KeepDefences()) return;
            ClearColumns(planet, kDefence, std::size(kDefence));
            planet->FieldByName("DefencePower")->Clear();
            return;
        }
        ReadUnits(planet, kDefence, std::size(kDefence), Report, pos, true);
        planet->FieldByName("DefencePower")->SetAsLargeInt(PlanetDefencePower(planet));
    }

    void WriteBuildings(const AnsiString& Report) {
        TADOQuery* planet = dm_->qryPlanet;
        const int pos = FindWord(ESHeaderBuildings, Report);
        if (pos == 0) {
            if (!page_.KeepBuildings()) ClearColumns(planet, kBuildings, std::size(kBuildings));
            return;
        }
        // Levels go through the column's own conversion: a level that is no
        // number fails the report.
        ReadUnits(planet, kBuildings, std::size(kBuildings), Report, pos, false);
    }

    // The owner's research; answers the position the counter-espionage scan starts from.
    int WriteResearch(const AnsiString& Report, int PlayerID) {
        int pos = FindWord(researchHeader_, Report);
        if (pos == 0) pos = FindWord(bareResearchHeader_, Report);
        if (pos == 0 && page_.KeepTech()) return 1;
        if (!dm_->FindPlayerByID(PlayerID))
            throw ETeskException(Format("Player %d is supposed to exist", {PlayerID}));
        TADOQuery* player = dm_->qryPlayer;
        player->Edit();
        if (pos == 0)
            ClearColumns(player, kResearch, std::size(kResearch));
        else
            ReadUnits(player, kResearch, std::size(kResearch), Report, pos, true);
        player->Post();
        return pos == 0 ? 1 : pos;
    }

    TdmMain* dm_;
    ISpyReportPage& page_;
    TLeftInBox& left_;
    int initialCount_ = 0;
    // The research header with the blank the game may leave after it, and without.
    const TNoCaseWord researchHeader_{ESHeaderResearch + " \r\n"}, bareResearchHeader_{ESHeaderResearch + "\r\n"};
};

}  // namespace

int GetSpyReportPlayerID(TdmMain* dm, const AnsiString& Text, IImportHost* Host) {
    if (Text.empty()) return -1;
    try {
        int pos = 1;
        const ReportHeader h = ReadHeader(Text, pos);
        if (dm->FindPlanet(h.Galaxy, h.System, h.Position, h.IsMoon))
            return dm->qryPlanet->FieldByName("PlayerID")->AsInteger();
    } catch (const EDatabaseError&) {
        // A file that cannot be read is no badly formatted report, nor a
        // planet not found: taken for one, the report would be stored under
        // the owner the boxes kept from the report before.
        throw;
    } catch (const Exception&) {
        if (Host) Host->MakeWayForBox();
        MessageDlg(IncompleteReportMessage(), mtError, MsgDlgButtons({mbOK}));
    }
    return -1;
}

void ProcessSpyReports(TdmMain* dm, ISpyReportPage& Page) {
    TLeftInBox left(TLeftInBox::lfAsCut, [&Page](const AnsiString& Text) { Page.SetReportText(Text); });
    try {
        dm->ForgetFinderRows();
        const bool allRead = SpyReportRun(dm, Page, left).Run();
        left.Put();
        // A report refused as incomplete was logged; only the error sound then.
        Page.Beep(allRead ? MB_ICONASTERISK : MB_ICONHAND);
    } catch (const std::exception& e) {
        left.Put();
        dm->qryPlanet->Cancel();
        dm->qryPlayer->Cancel();
        Page.ReportError("spy report", e);
    }
}

void PreviewSpyReportOwner(TdmMain* dm, ISpyReportPage& Page) {
    const int playerID = GetSpyReportPlayerID(dm, Page.ReportText());
    // The lookup leaves the planet query on the planet it found.
    const int rating = playerID >= 0 ? dm->qryPlanet->FieldByName("Rating")->AsInteger() : -1;
    if (playerID >= 0 && dm->FindPlayerByID(playerID)) {
        Page.ShowPlanetFound(true);
        Page.SelectPlayer(dm->qryPlayer->FieldByName("Name")->AsString(), true);
        if (dm->FindAllianceByID(dm->qryPlayer->FieldByName("AllianceID")->AsInteger()))
            Page.SelectAlliance(dm->qryAlliance->FieldByName("Name")->AsString());
        Page.SetRating(rating);
    } else {
        Page.ShowPlanetFound(false);
        Page.SetRating(-1);
    }
}
