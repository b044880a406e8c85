/*
 * Moves planet rows between database files, copies the open database out, and refigures the stored
 * planets. An import checks the file's header and schema version, then takes its rows one
 * transaction each: a planet matched by coordinates and moon flag is taken only when its scan is
 * newer, and its alliance and player are found by name or made first. An export copies the open
 * database by backup or by file copy, then counts the written tables back. A reprocessing pass
 * refigures each planet, raises its owner's research from the planet row, and after a full pass
 * drops the planet table's research columns. All of them work through TdmMain's shared queries,
 * which the Find calls position.
 */
#include "app/uDatabaseTransfer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/uPower.h"
#include "app/uSpyReportText.h"
#include "data/uDatamodule.h"
#include "data/uExceptions.h"
#include "platform/classes/Registry.h"
#include "platform/db/AdoDataSets.h"
#include "platform/db/SqliteConnection.h"
#include "text/UtFileUtils.h"

// Shared by the import, the reprocessing pass and the check for research still in the planet
// table.
const char* const ResearchColumns[15] = {
    "EspionageTechnology", "ComputerTechnology", "WeaponTechnology",     "ShieldingTechnology",
    "ArmourTechnology",    "EnergyTechnology",   "HyperspaceTechnology", "CombustionEngine",
    "ImpulseEngine",       "HyperspaceEngine",   "LaserTechnology",      "IonTechnology",
    "PlasmaTechnology",    "GravitonTechnology", "IntergalacticResearchNetwork",
};

namespace {

// Compared as an exact string against the file's registry entry; any other value refuses the
// import.
constexpr const char* SchemaVersion = "1.1.1.0";

AnsiString Position(TDataSet* Rows) {
    AnsiString text = PlanetCoordinates(Rows);
    if (Rows->FieldByName("IsMoon")->AsString() == "1") text += " moon";
    return text;
}

// ---------------------------------------------------------------- import
AnsiString NotOurs(const AnsiString& FileName) {
    return "\"" + FileNameAsText(FileName) + "\" is no database of this program";
}

// Only a database file of ours can be read; anything else is refused before
// the connection opens it.
void CheckImportFileKind(const AnsiString& FileName) {
    // Zero-filled, so a file shorter than 16 bytes fails the compare; the 16 compared bytes
    // include the literal's closing null.
    char header[16] = {};
    std::ifstream(FileName, std::ios::binary).read(header, sizeof header);
    if (std::memcmp(header, "SQLite format 3", 16) != 0) throw ETeskException(NotOurs(FileName));
}

// And only at the current version, whose columns the import reads.
void CheckImportVersion(TADOConnection* Connection, const AnsiString& FileName) {
    AnsiString version;
    try {
        TADOQuery read(nullptr);
        read.SetConnection(Connection);
        // A missing table or failing query becomes the not-ours message; an empty result leaves
        // the version empty and falls through to the version message.
        read.SQL()->Add("SELECT RegValue FROM tblRegistry WHERE RegKey = 'ZentaraVersion'");
        read.Open();
        if (!read.Eof()) version = read.Fields()->Fields(0)->AsString();
    } catch (const Exception&) {
        throw ETeskException(NotOurs(FileName));
    }
    if (version != SchemaVersion)
        throw ETeskException("\"" + FileNameAsText(FileName) + "\" holds database version \"" + version +
                             "\"; open it once with this program before importing it");
}

// A path with a separator in it is quoted, so the connection reads it whole.
AnsiString DataSource(const AnsiString& FileName) {
    // Only ';' triggers the quotes: C:\a;b.db is written as "C:\a;b.db".
    return FileName.find(';') == AnsiString::npos ? FileName : "\"" + FileName + "\"";
}

AnsiString ImportConnectionString(const AnsiString& FileName) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DataSource(FileName) + ";Persist Security Info=False";
}

// An empty local scan time counts as the earliest; a source row without one
// is never newer.
bool SourceIsNewer(TField* Source, TField* Local) {
    if (Source->IsNull()) return false;
    // Times compare as numbers; equal times are not newer, so a row scanned at the same moment is
    // skipped.
    double local = Local->IsNull() ? 0 : Local->AsFloat();
    return Source->AsFloat() > local;
}

bool IsAttackColumn(const AnsiString& Name) {
    AnsiString upper = UpperCase(Name);
    // A substring match on the upper-cased name, so a qualified name such as
    // tblplanet.NumberOfAttacks is caught too; the local attack counts are never overwritten.
    return upper.find("NUMBEROFATTACKS") != AnsiString::npos || upper.find("LASTATTACKED") != AnsiString::npos;
}

// A row the import creates takes these columns from the file; a row that
// exists keeps its own.
void CopyColumns(TDataSet* Source, TDataSet* Row, std::initializer_list<const char*> Columns) {
    for (const char* column : Columns)
        if (TField* source = Source->FindField(column)) Row->FieldByName(column)->SetValue(source->Value());
}

int ImportedAllianceID(TdmMain& Data, TDataSet* Source) {
    // Alliances match by name alone; one that exists keeps its own score, ranking and members.
    AnsiString name = Source->FieldByName("tblalliance.Name")->AsString();
    TDataSet* alliances = Data.qryAlliance;
    if (!Data.FindAllianceByName(name)) {
        alliances->Append();
        alliances->FieldByName("Name")->SetAsString(name);
        CopyColumns(Source, alliances, {"AverageScore", "Ranking", "Members"});
        alliances->Post();
    }
    return alliances->FieldByName("ID")->AsInteger();
}

int ImportedPlayerID(TdmMain& Data, TDataSet* Source, int AllianceID) {
    AnsiString name = Source->FieldByName("tblplayer.Name")->AsString();
    TDataSet* players = Data.qryPlayer;
    if (!Data.FindPlayerByName(name)) {
        players->Append();
        players->FieldByName("Name")->SetAsString(name);
        players->FieldByName("AllianceID")->SetAsInteger(AllianceID);
        CopyColumns(Source, players, {"Noob", "Strong", "Banned", "Inactive", "LongInactive", "Vacation", "Rank"});
        for (const char* column : ResearchColumns) CopyColumns(Source, players, {column});
        players->Post();
    }
    return players->FieldByName("ID")->AsInteger();
}

void CopyPlanetFields(TDataSet* Source, TDataSet* Planet) {
    for (int i = 0; i < Planet->FieldCount(); ++i) {
        TField* field = Planet->Fields()->Fields(i);
        // Only data fields are copied; the local ID and the attack columns stay as they are.
        if (field->FieldKind() != fkData || SameText(field->FieldName(), "ID") || IsAttackColumn(field->FieldName()))
            continue;
        TField* source = Source->FindField(field->FieldName());
        if (!source) continue;
        try {
            field->SetValue(source->Value());
        } catch (const Exception&) {
            // A value the column cannot take is left out.
        }
    }
}

enum class TImportedRow { Added, Updated, Skipped };

// A row that is not newer returns before any edit, so the local planet is left untouched.
TImportedRow ImportRow(TdmMain& Data, TDataSet* Source) {
    TDataSet* planet = Data.qryPlanet;
    TImportedRow result = TImportedRow::Added;
    if (Data.FindPlanet(Source->FieldByName("GalaxyID")->AsString(), Source->FieldByName("SolarsystemID")->AsString(),
                        Source->FieldByName("PlanetID")->AsString(), Source->FieldByName("IsMoon")->AsString())) {
        if (!SourceIsNewer(Source->FieldByName("LastScanned"), planet->FieldByName("LastScanned")))
            return TImportedRow::Skipped;
        planet->Edit();
        result = TImportedRow::Updated;
    } else {
        planet->Append();
    }
    try {
        int allianceID = ImportedAllianceID(Data, Source);
        int playerID = ImportedPlayerID(Data, Source, allianceID);
        CopyPlanetFields(Source, planet);
        // Set after the copy so the file's PlayerID, which counts in the other database's
        // numbering, is replaced by the local player's.
        planet->FieldByName("PlayerID")->SetAsInteger(playerID);
        planet->Post();
    } catch (...) {
        // Leaves qryPlanet out of edit or insert before the failure ends the import.
        planet->Cancel();
        throw;
    }
    return result;
}

// ---------------------------------------------------------------- export
// The written file is read back on a read-only connection of its own.
TExportedRows CountExportedRows(const AnsiString& FileName) {
    TADOConnection file(nullptr);
    // The copy is only counted, so it is opened for reading only.
    file.SetMode(cmRead);
    file.SetConnectionString("Data Source=" + DataSource(FileName));
    file.Open();
    auto count = [&](const char* Table) {
        TADOQuery rows(nullptr);
        rows.SetConnection(&file);
        rows.SQL()->Add(AnsiString("SELECT count(*) FROM ") + Table);
        rows.Open();
        return rows.Fields()->Fields(0)->AsLargeInt();
    };
    TExportedRows written;
    written.Written = true;
    written.Alliances = count("tblAlliance");
    written.Players = count("tblPlayer");
    written.Planets = count("tblPlanet");
    written.Combats = count("tblCombat");
    return written;
}

// ---------------------------------------------------------------- reprocessing
// A figure beyond 64 bits is cleared; the pass goes on.
void RecomputeFigures(TDataSet* Planet) {
    TField* total = Planet->FieldByName("TotalResources");
    // Each figure has its own try, so one that overflows is cleared while the other two are still
    // figured.
    try {
        total->SetAsLargeInt(PlanetTotalResources(Planet));
    } catch (const Exception&) {
        total->Clear();
    }
    TField* assault = Planet->FieldByName("AssaultPower");
    try {
        assault->SetAsLargeInt(PlanetAssaultPower(Planet));
    } catch (const Exception&) {
        assault->Clear();
    }
    TField* defence = Planet->FieldByName("DefencePower");
    try {
        defence->SetAsLargeInt(PlanetDefencePower(Planet));
    } catch (const Exception&) {
        defence->Clear();
    }
}

// The player keeps the higher level of each research; an empty planet level
// changes nothing, an empty player level counts as none. A research column
// the planet table does not have is passed over (older files lack the last).
void RaisePlayerResearch(TdmMain& Data, TDataSet* Planet, TDataSet* PlanetColumns) {
    if (!Data.FindPlayerByID(Planet->FieldByName("PlayerID")->AsInteger())) return;
    // The planet's research is read from the second query over the same table, found by the
    // planet's ID.
    if (!PlanetColumns->Locate("ID", Planet->FieldByName("ID")->Value(), TLocateOptions())) return;
    TDataSet* player = Data.qryPlayer;
    try {
        player->Edit();
        for (const char* column : ResearchColumns) {
            TField* level = PlanetColumns->FindField(column);
            if (!level) continue;
            TField* own = player->FieldByName(column);
            // Planet 5 over player 3 gives 5; planet 2 over player 3 keeps 3; an empty player
            // level takes any planet level.
            if (!level->IsNull() && (own->IsNull() || level->AsInteger() > own->AsInteger()))
                own->SetAsInteger(level->AsInteger());
        }
        player->Post();
    } catch (const Exception&) {
        // A failure undoes this player's edit only; the pass goes on to the next planet.
        player->Cancel();
    }
}

// Every research column the planet table still holds goes, the network's
// included: one left behind names a field of the planet view twice, and the
// view then cannot open. All or none.
void DropPlanetResearch(TdmMain& Data) {
    static const char* const dropped[] = {
        "EspionageTechnology", "ComputerTechnology", "WeaponTechnology", "ArmourTechnology",
        "EnergyTechnology",    "HyperspaceTechnology", "CombustionEngine", "ImpulseEngine",
        "HyperspaceEngine",    "LaserTechnology",    "IonTechnology",    "PlasmaTechnology",
        "GravitonTechnology",  "ShieldingTechnology", "IntergalacticResearchNetwork",
    };
    // The field list comes from qryTmp, which the pass left open on the planet table; it is
    // collected before the query closes.
    std::vector<const char*> held;
    for (const char* column : dropped)
        if (Data.qryTmp->FindField(column)) held.push_back(column);
    Data.qryTmp->Close();
    try {
        // One transaction for all the drops, so a failing one rolls back those before it.
        TTransactionScope transaction(Data.adoConnection);
        for (const char* column : held) {
            SetQueryStatement(Data.qryTmp, {AnsiString("alter table tblPlanet drop ") + column});
            Data.qryTmp->ExecSQL();
        }
        transaction.Commit();
    } catch (const Exception&) {
        // All or none: the table keeps what it had.
    }
}

void NotePlanetResearchDropped() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The key is created when missing.
    if (registry.OpenKey("Software\\Tesk", true)) registry.WriteBool("DeletedPlanetTechs", true);
}

}  // namespace

TImportedPlanets ImportDatabaseFile(TdmMain& Data, const AnsiString& FileName, ITransferProgress& Progress) {
    if (!IsRegularFile(FileName)) throw ETeskException("Access database doesn't exist");
    // Its rows would be read while they are written; not one would be newer.
    if (SameDatabaseFile(FileName, Data.DatabasePath))
        throw ETeskException("\"" + FileNameAsText(FileName) +
                             "\" is the open database; choose another database file to import from");
    TADOConnection* source = Data.ImportConnection;
    TDataSet* rows = Data.qryImport;
    // Closes the import connection on every way out of the function, a thrown refusal included.
    struct CloseSource {
        TADOConnection* connection;
        ~CloseSource() {
            connection->Close();
        }
    } closeSource{source};
    CheckImportFileKind(FileName);
    source->SetConnectionString(ImportConnectionString(FileName));
    source->Open();
    CheckImportVersion(source, FileName);
    rows->Open();
    TImportedPlanets planets;
    planets.Total = rows->RecordCount();
    Progress.Start(planets.Total);
    // A stop ends the loop between rows; the rows already committed stay imported.
    while (!rows->Eof() && !Progress.Stopped()) {
        TTransactionScope transaction(Data.adoConnection);
        Progress.ShowRow(Position(rows));
        const TImportedRow row = ImportRow(Data, rows);
        Progress.RowDone();
        rows->Next();
        transaction.Commit();
        // Counted after the commit, so a row whose import threw is counted nowhere.
        int& count = row == TImportedRow::Added     ? planets.Added
                     : row == TImportedRow::Updated ? planets.Updated
                                                    : planets.Skipped;
        ++count;
    }
    return planets;
}

bool SameDatabaseFile(const AnsiString& A, const AnsiString& B) {
    if (A == B) return true;
    std::error_code error;
    // With an error code, a path that does not exist gives false rather than an exception.
    return std::filesystem::equivalent(A, B, error);
}

TExportedRows ExportDatabase(TdmMain& Data, const AnsiString& FileName) {
    // Exporting onto the open database does nothing and returns an empty result.
    if (SameDatabaseFile(FileName, Data.DatabasePath)) return {};
    if (Data.adoConnection->Connected()) {
        Data.adoConnection->BackupTo(FileName);
        return CountExportedRows(FileName);
    }
    const std::filesystem::path target = FileName;
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    std::error_code error;
    // The copy goes to a .tmp beside the target (x.db.tmp for x.db) and is renamed only once it is
    // complete; on any error the temporary is removed and the export refused.
    if (std::filesystem::copy_file(Data.DatabasePath, temporary,
                                   std::filesystem::copy_options::overwrite_existing, error))
        std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw ETeskException("Cannot copy the database to \"" + FileNameAsText(FileName) + "\": " + error.message());
    }
    return CountExportedRows(FileName);
}

bool PlanetTableHoldsResearch(TdmMain& Data) {
    TADOQuery* columns = Data.qryTmp;
    // No row can match, so only the table's columns are read.
    SetQueryStatement(columns, {"select * from tblPlanet where 0 = 1"});
    columns->Open();
    bool held = false;
    for (const char* column : ResearchColumns) held = held || columns->FindField(column);
    columns->Close();
    return held;
}

bool ReprocessPlanets(TdmMain& Data, ITransferProgress& Progress) {
    TADOQuery* planet = Data.qryPlanet;
    TADOQuery* columns = Data.qryTmp;
    SetQueryStatement(planet, {"select * from tblPlanet"});
    planet->Open();
    planet->First();
    // This second query stays open through the pass: it supplies each planet's research and, at
    // the end, the column list DropPlanetResearch reads.
    SetQueryStatement(columns, {"Select * from tblPlanet"});
    columns->Open();
    Progress.Start(planet->RecordCount());
    while (!planet->Eof() && !Progress.Stopped()) {
        TTransactionScope transaction(Data.adoConnection);
        Progress.ShowRow(Position(planet));
        // Each planet is edited and committed in its own transaction, so a stopped pass keeps the
        // planets already done.
        planet->Edit();
        RecomputeFigures(planet);
        planet->Post();
        RaisePlayerResearch(Data, planet, columns);
        Progress.RowDone();
        planet->Next();
        transaction.Commit();
    }
    // Stopped early, the planets not yet seen still hold research that would be lost.
    if (!planet->Eof()) return false;
    DropPlanetResearch(Data);
    // Reached only after every planet has been seen.
    NotePlanetResearchDropped();
    return true;
}
