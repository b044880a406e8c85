/*
 * Shared helpers for the data tests: a temporary folder deleted with its contents, database files
 * built from the schema resource plus fixed test rows, direct SQL access to those files, and
 * scoped replacements for the clock and the dialog service. ExecSql, QuerySql and TableColumns
 * each open their own connection and close it before returning, so a test can inspect a file
 * between data module calls. Those connections install the program's code-page collation unless
 * ExecSql is asked for the engine's own. MakeDatabase drops the columns that later schema versions
 * added, so it can build files shaped like older ones.
 */
#include "tests/data/DataTestSupport.h"

#include "platform/db/SqliteCollation.h"
#include "platform/gui/InputSimulation.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace datatest {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, because the failed stream supplies no
// characters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tesk-data-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the path of the
    // folder it created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Sorting makes listings comparable no matter what order the directory returns entries in.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string& SchemaSql() {
    // The schema text is read once per process and cached; a missing resource throws on the first
    // call.
    static const std::string text = [] {
        std::ifstream in(TESK_SOURCE_DIR "/resources/schema.sql", std::ios::binary);
        if (!in) throw std::runtime_error("resources/schema.sql not found");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return text;
}

namespace {

// A raw connection; names compare as the program compares them unless the
// engine's own collation is asked for.
struct Db {
    explicit Db(const std::string& file, bool plainCollation = false) {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
        if (!plainCollation) InstallCodePageCollation(db);
    }
    // The destructor closes the connection even when the SQL call inside ExecSql or QuerySql
    // throws.
    ~Db() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

void ExecSql(const std::string& file, const std::string& sql, bool plainCollation) {
    Db d(file, plainCollation);
    sqltest::Exec(d.db, sql);
}

std::string QuerySql(const std::string& file, const std::string& sql) {
    Db d(file);
    return sqltest::FirstValue(d.db, sql);
}

std::set<std::string> TableColumns(const std::string& file, const std::string& table) {
    Db d(file);
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "PRAGMA table_info(" + table + ")";
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(d.db));
    std::set<std::string> names;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Column 1 of table_info is the column name; it is uppercased so that callers' comparisons
        // ignore case.
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.insert(name);
    }
    sqlite3_finalize(stmt);
    return names;
}

uint32_t ChangeCounter(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[28] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    // The SQLite header stores the file change counter big-endian at offsets 24 to 27, so bytes 00
    // 00 01 02 give 258. A file shorter than 28 bytes leaves the buffer's zeros in place.
    return (uint32_t(b[24]) << 24) | (uint32_t(b[25]) << 16) | (uint32_t(b[26]) << 8) | b[27];
}

const std::vector<std::string>& StoredVersions() {
    // The order matters, because VersionRank treats a version's position in this list as its age.
    static const std::vector<std::string> versions = {"0.9.0.133", "1.0.0.0", "1.0.0.1", "1.0.0.2",
                                                      "1.0.0.3",   "1.1.0.0", "1.1.1.0", "1.1.2.1"};
    return versions;
}

namespace {

int VersionRank(const std::string& version) {
    const auto& all = StoredVersions();
    auto it = std::find(all.begin(), all.end(), version);
    if (it == all.end()) throw std::runtime_error("unknown schema version " + version);
    return static_cast<int>(it - all.begin());
}

// The columns that a schema version added, by table.
struct Added {
    const char* version;
    const char* table;
    std::vector<const char*> columns;
};

const std::vector<Added>& AddedColumns() {
    static const std::vector<Added> added = {
        {"1.0.0.0", "tblPlanet", {"AssaultPower", "DefencePower", "TotalResources"}},
        {"1.0.0.0", "tblAlliance", {"AverageScore", "Ranking", "Members"}},
        {"1.0.0.0",
         "tblPlayer",
         {"EspionageTechnology", "ComputerTechnology", "WeaponTechnology", "ShieldingTechnology", "ArmourTechnology",
          "EnergyTechnology", "HyperspaceTechnology", "CombustionEngine", "ImpulseEngine", "HyperspaceEngine",
          "LaserTechnology", "IonTechnology", "PlasmaTechnology", "GravitonTechnology", "TimesAttacked"}},
        {"1.0.0.3", "tblPlayer", {"IntergalacticResearchNetwork"}},
        {"1.0.0.3", "tblPlanet", {"Terraformer"}},
        {"1.1.0.0", "tblPlayer", {"Noob", "Strong", "Banned", "Inactive", "LongInactive", "Vacation", "Rank"}},
        {"1.1.1.0", "tblPlanet", {"SolarSystemScan", "MetalDebris", "CrystalDebris"}},
    };
    return added;
}

}  // namespace

void MakeDatabase(const std::string& file, const std::string& schemaVersion, const std::string& stored) {
    std::string sql = SchemaSql();
    const int rank = VersionRank(schemaVersion);
    for (const Added& a : AddedColumns())
        if (VersionRank(a.version) > rank)
            for (const char* c : a.columns) sql += std::string("ALTER TABLE ") + a.table + " DROP COLUMN " + c + ";\n";
    // The stored version is written separately from the column set, so a test can pair any shape
    // with any version claim.
    sql += "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');\n"
           "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Vega', 1);\n"
           "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, Rating, "
           "NumberOfAttacks) VALUES (1, 2, 3, 0, 'Home', 1, 3, 0), (1, 2, 3, 1, 'Moon', 1, 3, 0);\n"
           "UPDATE tblRegistry SET RegValue='" + stored + "' WHERE RegKey='ZentaraVersion';\n" +
           MarkIndexedSql();
    ExecSql(file, sql);
}

void MakeGameDatabase(const std::string& file, const std::string& extraSql) {
    // Rows use fixed IDs so tests can refer to them; extraSql runs last, after the rows and the
    // user_version mark.
    ExecSql(file, SchemaSql() +
                      "INSERT INTO tblAlliance (ID, Name, AverageScore, Ranking, Members) VALUES "
                      "(1, '<none>', NULL, NULL, NULL), (2, 'Evil', 500, 4, 2), (3, 'A''s', NULL, 9, 1);"
                      "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Vega', 2), (2, 'Altair', 1), "
                      "(3, 'Rigel', 2);"
                      "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, "
                      "Rating, NumberOfAttacks) VALUES (1, 1, 2, 3, 0, 'Home', 1, 0, 0), (2, 1, 2, 3, 1, 'Moon', 1, 0, 0), "
                      "(3, 2, 5, 7, 0, 'Far', 2, 0, 0), (4, 3, 3, 3, 0, 'Rig', 3, 0, 0);" +
                      MarkIndexedSql() + extraSql);
}

std::string OldCountsSchemaSql() {
    return ReadFile(TESK_SOURCE_DIR "/tests/fixtures/schema-32-bit-counts.sql") + MarkIndexedSql();
}

// Stamps user_version with CodePageCollationMark().
std::string MarkIndexedSql() { return "PRAGMA user_version=" + std::to_string(CodePageCollationMark()) + ";"; }

// For example, RefuseSql("tblPlanet", "INSERT") creates trigger refuse_tblPlanet_INSERT, which
// aborts every insert into that table with the message 'refused'.
std::string RefuseSql(const std::string& table, const std::string& kind) {
    return "CREATE TRIGGER refuse_" + table + "_" + kind + " BEFORE " + kind + " ON " + table +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
}

FixedClock::FixedClock() {
    // The replacement clock stays installed until the destructor resets it to nullptr.
    SetClock([] { return Time(); });
}

FixedClock::~FixedClock() { SetClock(nullptr); }

// The time of day is a fraction of a day: 14:05:09 is 50709 seconds, and 50709 / 86400 ≈ 0.5869.
TDateTime FixedClock::Time() { return EncodeDate(2024, 3, 8) + (14 * 3600 + 5 * 60 + 9) / 86400.0; }

void ClickCentre(TWinControl* Control) {
    // The click lands at the centre of the control, so a 100×30 control is clicked at (50, 15).
    SimulateClick(Control->Handle(), Control->Width() / 2, Control->Height() / 2);
}

ScriptedDialogs::ScriptedDialogs() : service_(std::make_shared<TScriptedDialogService>()) {
    // The scripted service replaces dialogs for this object's lifetime, and the destructor clears
    // it.
    SetDialogService(service_);
}

ScriptedDialogs::~ScriptedDialogs() { SetDialogService(nullptr); }

}  // namespace datatest
