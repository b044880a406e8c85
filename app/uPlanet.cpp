/*
 * Stores one scanned position in the database and reports each difference from what was stored as
 * a warning. Store trims the names to their columns and skips a position with no player. It then
 * stores the planet row and the moon row through StoreOne, or deletes a moon that is no longer
 * shown, while toldInStore_ drops warnings the moon would repeat. StoreOne, inside one
 * transaction, compares the stored name, player and alliance with the page and picks one of
 * several branches. It then writes debris and scan time, updates the player's status and the
 * alliance's figures, and commits. DoLog holds each warning back until the data module reports the
 * commit.
 */
#include "app/uPlanet.h"

#include "app/uGameText.h"
#include "app/uVocabulary.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

const char* const kNoAlliance = "<none>";

AnsiString Text(TDataSet* DataSet, const char* Field) { return DataSet->FieldByName(Field)->AsString(); }

}  // namespace

TPlanet::TPlanet(TdmMain* DataModule) : dm_(DataModule) {}

void TPlanet::DoLog(const AnsiString& Text) {
    if (!OnLog) return;
    if (toldInStore_) {
        // The duplicate key starts at " - ", so the time stamp before it does not count: "12:00 -
        // Warning: X" and "12:01 - Warning: X" share the key " - Warning: X". A text without " - "
        // is used whole.
        const size_t time = Text.find(" - ");
        // A key that is already in the set makes insert return false, and the warning is dropped.
        if (!toldInStore_->insert(time == AnsiString::npos ? Text : Text.substr(time)).second) return;
    }
    if (!dm_) {
        OnLog(this, Text);
        return;
    }
    // A warning speaks of a change: it is logged once the change is stored.
    TPlanetLogEvent log = OnLog;
    TObject* sender = this;
    dm_->WhenCommitted([log, sender, Text] { log(sender, Text); });
}

AnsiString TPlanet::Owner() const {
    // "Ann" with alliance "Red" gives "Ann (Red)"; "Ann" with no alliance gives "Ann".
    return AllianceName.empty() ? PlayerName : PlayerName + " (" + AllianceName + ")";
}

void TPlanet::Store() {
    // The file keeps names cut to their columns; compared in full they would
    // never match again.
    PlanetName = TdmMain::NameInColumn(PlanetName);
    PlayerName = TdmMain::NameInColumn(PlayerName);
    AllianceName = TdmMain::NameInColumn(AllianceName);
    // A name of spaces only counts as empty.
    if (Trim(PlayerName).empty()) {
        // Nobody to give the planet to: what is stored stays, and no
        // nameless player is made.
        DoLog(Format("%s - Warning: Planet \"%s\" at [%s:%s:%s] shows no player; the position was left as stored",
                     {LogTimeStamp(), PlanetName, Galaxy, SolarSystem, Position}));
        return;
    }
    // Duplicate filtering is active only while the planet and moon are stored. The guard clears it
    // even if StoreOne throws, so DoLog calls from outside Store are never filtered.
    toldInStore_.emplace();
    TScopeGuard told([this] { toldInStore_.reset(); });
    // The planet goes first, so when the moon's row finds the same changes, its warnings are the
    // ones dropped.
    StoreOne("0");
    if (HasMoon)
        StoreOne("1");
    else
        dm_->DeleteDestroyedPlanet(Galaxy, SolarSystem, Position, "1");
}

// Leaves qryPlanet in insert state. StoreOne later adds debris and scan time to the same record
// and posts it.
void TPlanet::AppendRow(const AnsiString& IsMoon) {
    TADOQuery* planet = dm_->qryPlanet;
    planet->Append();
    dm_->InitNewPlanetRecord();
    planet->FieldByName("GalaxyID")->SetAsString(Galaxy);
    planet->FieldByName("SolarsystemID")->SetAsString(SolarSystem);
    planet->FieldByName("PlanetID")->SetAsString(Position);
    planet->FieldByName("IsMoon")->SetAsString(IsMoon);
    planet->FieldByName("PlanetName")->SetAsString(PlanetName);
    // The player's own transaction nests in ours and may reopen other data
    // sets, but not the planet query being appended to.
    const int playerID = dm_->FindOrCreatePlayer(PlayerName, AllianceName);
    planet->FieldByName("PlayerID")->SetAsInteger(playerID);
}

void TPlanet::StoreOne(const AnsiString& IsMoon) {
    // If any key is empty, nothing is stored and nothing is logged.
    if (Galaxy.empty() || SolarSystem.empty() || Position.empty()) return;
    TTransactionScope transaction(dm_->adoConnection);
    TADOQuery* planet = dm_->qryPlanet;

    // A successful find leaves qryPlanet on the stored row, which the later Edit calls change.
    const bool found = dm_->FindPlanet(Galaxy, SolarSystem, Position, IsMoon);
    bool sameName = false, samePlayer = false, sameAlliance = false;
    AnsiString oldPlayer, oldAlliance;
    int storedPlayerID = 0;
    if (found) {
        // A page name equal to ESDefaultPlanetName never counts as the same, so such a planet is
        // judged by its player alone.
        sameName = AnsiSameText(Text(planet, "PlanetName"), PlanetName) && PlanetName != ESDefaultPlanetName;
        storedPlayerID = planet->FieldByName("PlayerID")->AsInteger();
        // If the stored player ID is not found, oldPlayer stays empty and samePlayer becomes
        // false.
        if (dm_->FindPlayerByID(storedPlayerID)) {
            oldPlayer = Text(dm_->qryPlayer, "Name");
            if (dm_->FindAllianceByID(dm_->qryPlayer->FieldByName("AllianceID")->AsInteger()))
                oldAlliance = Text(dm_->qryAlliance, "Name");
        }
        samePlayer = AnsiSameText(oldPlayer, PlayerName);
        // From here on an empty alliance is compared, and later written, as kNoAlliance.
        if (AllianceName.empty()) AllianceName = kNoAlliance;
        sameAlliance = AnsiSameText(oldAlliance, AllianceName);
    }

    auto switchedAlliance = [&] {
        DoLog(Format("%s - Warning: Player %s switched from alliance %s to alliance %s",
                     {LogTimeStamp(), PlayerName, oldAlliance, AllianceName}));
    };
    auto rename = [&] {
        planet->Edit();
        planet->FieldByName("PlanetName")->SetAsString(PlanetName);
    };

    // Neither the name nor the player matches, so this is a new colony: the old row goes and a new
    // one is appended. For example, stored "Alpha" of Ann against page "Beta" of Bob.
    if (!sameName && !samePlayer) {
        if (found) dm_->DeleteDestroyedPlanet(Galaxy, SolarSystem, Position, IsMoon);
        DoLog(Format("%s - Warning: Player %s established the colony \"%s\" at [%s:%s:%s]",
                     {LogTimeStamp(), Owner(), PlanetName, Galaxy, SolarSystem, Position}));
        AppendRow(IsMoon);
    } else if (!sameName && !sameAlliance) {
        switchedAlliance();
        rename();
        dm_->FindOrCreatePlayer(PlayerName, AllianceName);
    } else if (!sameName) {
        rename();
    } else if (!samePlayer) {
        if (!dm_->FindPlayerByName(PlayerName)) {
            if (!sameAlliance)
                DoLog(Format("%s - Warning: Player renamed himself from %s to %s and switched from alliance %s to "
                             "alliance %s",
                             {LogTimeStamp(), oldPlayer, PlayerName, oldAlliance, AllianceName}));
            else
                DoLog(Format("%s - Warning: Player renamed himself from %s to %s",
                             {LogTimeStamp(), oldPlayer, PlayerName}));
            dm_->SetPlayerName(storedPlayerID, PlayerName);
            if (!sameAlliance) dm_->SetPlayerAlliance(storedPlayerID, AllianceName);
        } else {
            dm_->DeleteDestroyedPlanet(Galaxy, SolarSystem, Position, IsMoon);
            DoLog(Format("%s - Warning: Player %s established a colony at [%s:%s:%s]",
                         {LogTimeStamp(), Owner(), Galaxy, SolarSystem, Position}));
            AppendRow(IsMoon);
        }
    } else if (!sameAlliance) {
        switchedAlliance();
        dm_->SetPlayerAlliance(storedPlayerID, AllianceName);
    }

    // The scan itself: debris and scan time, whatever changed above.
    if (planet->State() != dsEdit && planet->State() != dsInsert) planet->Edit();
    planet->FieldByName("MetalDebris")->SetAsString(MetalDebris);
    planet->FieldByName("CrystalDebris")->SetAsString(CrystalDebris);
    planet->FieldByName("SolarSystemScan")->SetAsDateTime(Now());
    planet->Post();

    // The lookup uses the page's player name, which after a rename is the stored player's new
    // name.
    UpdatePlayerStatus(PlayerName, Strong, LongInactive, Inactive, Banned, Vacation, Noob);
    // Skipped when the view shows no alliance figures or when no alliance of that name is stored.
    if (ShowsAllianceFigures && dm_->FindAllianceByName(AllianceName)) {
        dm_->qryAlliance->Edit();
        dm_->qryAlliance->FieldByName("Ranking")->SetAsString(AllianceRank);
        dm_->qryAlliance->FieldByName("Members")->SetAsString(AllianceMembers);
        dm_->qryAlliance->Post();
    }
    transaction.Commit();
}

void TPlanet::UpdatePlayerStatus(const AnsiString& Name, bool AStrong, bool ALongInactive, bool AInactive,
                                 bool ABanned, bool AVacation, bool ANoob) {
    // An unknown player changes nothing and logs nothing.
    if (!dm_->FindPlayerByName(Name)) return;
    TADOQuery* player = dm_->qryPlayer;
    player->Edit();
    if (ShowsPlayerRank) player->FieldByName("Rank")->SetAsString(PlayerRank);
    // The log names a status as the game's legend does, not by the page's mark for it.
    struct Flag {
        const char* Column;
        // A reference to the status word: the array lives only for this call.
        const AnsiString& Word;
        bool Value;
    };
    const Flag flags[] = {{"Strong", SSStrongName, AStrong},       {"Noob", SSNoobName, ANoob},
                          {"Vacation", SSVacationName, AVacation}, {"Banned", SSBannedName, ABanned},
                          {"Inactive", SSInactiveName, AInactive}, {"LongInactive", SSLongInactiveName, ALongInactive}};
    AnsiString changes;
    for (const Flag& f : flags) {
        TField* column = player->FieldByName(f.Column);
        // Null counts as unset, so the first scan that shows a flag set reports it as a change.
        const bool old = !column->IsNull() && column->AsInteger() == 1;
        // Changed words are comma-joined in table order, for example SSStrongName, then ", ", then
        // SSInactiveName.
        if (old != f.Value) changes += (changes.empty() ? "" : ", ") + f.Word;
        // Every flag is written even when unchanged, so a Null column becomes 0 or 1.
        column->SetAsInteger(f.Value ? 1 : 0);
    }
    if (!changes.empty())
        DoLog(Format("%s - Warning: Status of player %s changed to %s", {LogTimeStamp(), Owner(), changes}));
    player->Post();
}

void TPlanet::CheckDestroyedColony() {
    // With no stored planet there is nothing to delete and nothing is logged.
    if (!dm_->FindPlanet(Galaxy, SolarSystem, Position, "0")) return;
    // One transaction, so the warning is logged only with the deletions.
    TTransactionScope transaction(dm_->adoConnection);
    // The owner stays empty when the stored player is not found; an empty alliance name adds no
    // parentheses.
    AnsiString owner;
    if (dm_->FindPlayerByID(dm_->qryPlanet->FieldByName("PlayerID")->AsInteger())) {
        owner = Text(dm_->qryPlayer, "Name");
        if (dm_->FindAllianceByID(dm_->qryPlayer->FieldByName("AllianceID")->AsInteger())) {
            const AnsiString alliance = Text(dm_->qryAlliance, "Name");
            if (!alliance.empty()) owner += " (" + alliance + ")";
        }
    }
    DoLog(Format("%s - Warning: Player %s has destroyed colony [%s:%s:%s]",
                 {LogTimeStamp(), owner, Galaxy, SolarSystem, Position}));
    dm_->DeleteDestroyedPlanet(Galaxy, SolarSystem, Position, "0");
    // The moon at the same position goes with the planet.
    dm_->DeleteDestroyedPlanet(Galaxy, SolarSystem, Position, "1");
    transaction.Commit();
}
