// Opening a database file: the version check, the upgrade chain and its failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/Version.h"
#include "tests/data/DataTestSupport.h"
#include "text/UtFileUtils.h"

using namespace datatest;

namespace {

// Closing sentence that follows two carriage returns in every warning for a refused or failed
// version check; the tests compare whole texts with it or search for it.
const char* const kWarningTail = "\r\rPlease be warned the database might not be compatible with this version of Tesk";

// Counts firings of the data module's OnUpdateCaption event, so a test can show that only an open
// that reaches the version check updates the caption.
struct CaptionCounter {
    int calls = 0;
    void Update(TObject*) { ++calls; }
};

// One row of the version table: the file's columns come from schema, its registry holds stored,
// accepted is what OpenDatabase must return, and ratingsReset says whether the two planets created
// with rating 3 must read 0 afterwards.
struct UpgradeCase {
    const char* schema;  // the columns the file has
    const char* stored;  // the version text it carries
    bool accepted;
    bool ratingsReset;
};

}  // namespace

// Each case gets its own file and a fresh data module. An accepted file must end with the current
// columns and no dialog. A refused file must raise exactly one warning and keep its columns,
// version text and change counter.
TEST(DatabaseVersion, EachStoredVersionEndsCurrentOrIsRefusedUntouched) {
    // The last four rows differ from an accepted text only by an unknown build number, a trailing
    // space, a missing part or being empty. Each must be refused.
    const UpgradeCase cases[] = {
        {"0.9.0.133", "0.9.0.133", true, true},
        {"1.0.0.0", "1.0.0.0", true, true},
        {"1.0.0.1", "1.0.0.1", true, true},
        {"1.0.0.2", "1.0.0.2", true, true},
        {"1.0.0.3", "1.0.0.3", true, true},
        {"1.1.0.0", "1.1.0.0", true, false},
        {"1.1.1.0", "1.1.1.0", true, false},
        {"1.1.1.0", "1.1.2.1", true, false},
        // Only the exact texts of the table are accepted.
        {"1.1.1.0", "1.1.2.4", false, false},
        {"1.1.1.0", "1.1.1.0 ", false, false},
        {"1.1.1.0", "1.1.1", false, false},
        {"0.9.0.133", "", false, false},
    };
    // The reference file built from the shipped schema; every upgraded file must end with its
    // column sets.
    TempFolder folder;
    const std::string current = folder.File("current.mdb");
    ExecSql(current, SchemaSql());

    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(std::string("schema ") + c.schema + ", stored '" + c.stored + "'");
        const std::string file = folder.File(std::string("v") + c.schema + "-" + std::to_string(&c - cases) + ".mdb");
        MakeDatabase(file, c.schema, c.stored);
        // Snapshots taken before the open let a refused or already current file be shown untouched
        // afterwards.
        const auto columnsBefore = TableColumns(file, "tblPlanet");
        const uint32_t counterBefore = ChangeCounter(file);
        const bool current_ = std::string(c.stored) == "1.1.1.0" || std::string(c.stored) == "1.1.2.1";

        // Built inside the loop, so each case starts with an empty message list and a caption
        // count of zero.
        ScriptedDialogs dialogs;
        CaptionCounter caption;
        auto dm = MakeDataModule();
        dm->OnUpdateCaption = MakeEvent(&caption, &CaptionCounter::Update);
        // Accepted or refused, the caption is updated once and the connection stays open. Only the
        // return value tells the two apart.
        EXPECT_EQ(dm->OpenDatabase(file, kDefaultFormat), c.accepted);
        EXPECT_EQ(caption.calls, 1);
        EXPECT_TRUE(dm->adoConnection->Connected());
        EXPECT_EQ(dm->ProgramVersion, TESK_VERSION);

        // Read straight from the file through the C API, not through the data module, so the row
        // shows what was actually committed.
        const std::string stored = QuerySql(file, "SELECT RegValue FROM tblRegistry WHERE RegKey='ZentaraVersion'");
        // The two planets joined by commas: "3,3" when untouched, "0,0" after a reset.
        const std::string rating = QuerySql(file, "SELECT group_concat(Rating) FROM tblPlanet");
        if (c.accepted) {
            EXPECT_TRUE(dialogs->Messages.empty());
            EXPECT_EQ(stored, current_ ? c.stored : "1.1.1.0");
            // Four tables are compared, so an upgrade that skips a column in any of them fails
            // here.
            for (const char* table : {"tblPlanet", "tblPlayer", "tblAlliance", "tblCombat"})
                EXPECT_EQ(TableColumns(file, table), TableColumns(current, table)) << table;
        } else {
            // A refusal shows one OK-only warning. For the empty stored text, the box reads
            // "Database version  isn't supported" with two spaces, followed by the tail.
            ASSERT_EQ(dialogs->Messages.size(), 1u);
            EXPECT_EQ(dialogs->Messages[0].Type, mtWarning);
            EXPECT_EQ(dialogs->Messages[0].Buttons, MsgDlgButtons({mbOK}));
            EXPECT_EQ(dialogs->Messages[0].Text,
                      std::string("Database version ") + c.stored + " isn't supported" + kWarningTail);
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(TableColumns(file, "tblPlanet"), columnsBefore);
        }
        // Holds in both branches: a refused file keeps its ratings because no step ran.
        EXPECT_EQ(rating, c.ratingsReset ? "0,0" : "3,3");
        // A current or refused file sees no statement at all.
        if (current_ || !c.accepted) {
            // An unchanged change counter proves that no write transaction committed. Upgraded
            // files are left out because their counter moves.
            EXPECT_EQ(ChangeCounter(file), counterBefore);
        }
    }
}

// Every row of every table as SQLite quotes its values, in rowid order: equal
// dumps hold the same values byte for byte.
std::string Dump(const std::string& file) {
    // Each table's rows become one line of quoted values. For columns ID and Name, the built
    // expression is quote("ID")||','||quote("Name"), so 1 and 'Evil' give 1,'Evil'. Rows are
    // joined by newlines in rowid order.
    std::string dump;
    // sqlite_sequence is dumped too, so the counters it keeps take part in every comparison.
    for (const char* table : {"tblAlliance", "tblPlayer", "tblPlanet", "tblCombat", "tblRegistry", "sqlite_sequence"}) {
        const std::string columns = QuerySql(
            file, std::string("SELECT group_concat('quote(\"'||name||'\")', '||'',''||') FROM pragma_table_info('") +
                      table + "')");
        dump += std::string(table) + ": " +
                QuerySql(file, "SELECT group_concat(r, char(10)) FROM (SELECT " + columns + " AS r FROM " + table +
                                   " ORDER BY rowid)") +
                "\n";
    }
    return dump;
}

// The columns as "name type" pairs in declaration order, so two files compare equal only if their
// columns have the same names, order and declared types.
std::string DeclaredTypes(const std::string& file, const char* table) {
    return QuerySql(file, std::string("SELECT group_concat(name||' '||type, ', ') FROM pragma_table_info('") + table +
                              "')");
}

// A file written by the build whose count columns were 32-bit integers opens
// with its counts 64-bit and every value it held, values past 32 bits put
// there by hand included; a second open finds nothing left to do.
TEST(DatabaseVersion, AFileWith32BitCountColumnsIsWidenedAndKeepsEveryValue) {
    // The reference file's declared types are the ones the widened file must reach.
    TempFolder folder;
    const std::string current = folder.File("current.mdb");
    ExecSql(current, SchemaSql());
    const std::string file = folder.File("Tesk.mdb");
    // 3000000000 and 2147483648 lie just past the 32-bit maximum 2147483647, and
    // 9223372036854775807 is the 64-bit maximum. Planet 3 is inserted and then deleted, leaving a
    // gap and a sequence value that the widening must keep.
    ExecSql(file, OldCountsSchemaSql() +
                      "INSERT INTO tblAlliance (ID, Name, AverageScore) VALUES (1, '<none>', NULL), (2, 'Evil', 7);"
                      "INSERT INTO tblPlayer (ID, Name, AllianceID, WeaponTechnology) VALUES (1, 'Vega', 2, 12), "
                      "(2, '\xD0\x92\xD0\xB5\xD0\xB3\xD0\xB0', 1, NULL);"
                      "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, "
                      "LastScanned, Report, Metal, Crystal, Energy, LightFighter, TotalResources, AssaultPower, "
                      "MetalDebris, Rating) VALUES "
                      "(1, 1, 2, 3, 0, 'Home', 1, '2024-07-23 14:05:09', 'Intel on Home\r\n x', 3000000000, "
                      "-5, -150, 9223372036854775807, 3000000000, 450000000000, 12, 2), "
                      "(2, 1, 2, 3, 1, 'Moon', 2, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, 0), "
                      "(3, 4, 4, 4, 0, 'Gone', 2, NULL, NULL, 1, 1, 1, 1, 2, 3, 4, 0);"
                      "DELETE FROM tblPlanet WHERE ID = 3;"
                      "INSERT INTO tblCombat (ID, DefenderPlanetID, AttackerPlanetID, DateTime, AttackerLostRes, "
                      "MetalRaided, Report, MetalDebris, BattleResult) VALUES (1, 1, 2, '2024-07-24 10:00:00', "
                      "5000000000, 2147483648, 'battle', -9223372036854775807, 'Won');");
    // Taken before any open: the widened file must reproduce it byte for byte.
    const std::string before = Dump(file);
    // Guards the test's premise: if the old schema already had the current types, nothing would be
    // widened.
    ASSERT_NE(DeclaredTypes(file, "tblPlanet"), DeclaredTypes(current, "tblPlanet"));

    {
        ScriptedDialogs dialogs;
        auto dm = MakeDataModule();
        // The widening happens inside this open, with no dialog and no change to any stored value.
        ASSERT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
        EXPECT_TRUE(dialogs->Messages.empty());
        for (const char* table : {"tblPlanet", "tblPlayer", "tblAlliance", "tblCombat", "tblRegistry"})
            EXPECT_EQ(DeclaredTypes(file, table), DeclaredTypes(current, table)) << table;
        EXPECT_EQ(Dump(file), before);
        EXPECT_EQ(QuerySql(file, "PRAGMA integrity_check"), "ok");

        // The counts read and write past 32 bits through the finders and the scratch query.
        ASSERT_TRUE(dm->FindPlanet("1", "2", "3", "0"));
        EXPECT_EQ(dm->qryPlanet->FieldByName("Metal")->AsLargeInt(), 3000000000);
        // The scratch query reads the most negative stored debris, then writes 6000000000 into
        // DefenderLostRes, which the insert left NULL.
        SetQueryStatement(dm->qryTmp, {"select * from tblCombat"});
        dm->qryTmp->Open();
        EXPECT_EQ(dm->qryTmp->FieldByName("MetalDebris")->AsLargeInt(), -INT64_MAX);
        dm->qryTmp->Edit();
        dm->qryTmp->FieldByName("DefenderLostRes")->SetAsLargeInt(6000000000);
        dm->qryTmp->Post();
        dm->qryTmp->Close();
    }
    // The 64-bit write reached the file. Setting the column back to NULL restores the original
    // dump, which shows that the post touched nothing else.
    EXPECT_EQ(QuerySql(file, "SELECT DefenderLostRes FROM tblCombat"), "6000000000");
    ExecSql(file, "UPDATE tblCombat SET DefenderLostRes = NULL");
    EXPECT_EQ(Dump(file), before);

    // A second open with a new data module must find nothing to widen, so the change counter stays
    // where it was.
    const uint32_t counter = ChangeCounter(file);
    ScriptedDialogs dialogs;
    auto dm = MakeDataModule();
    EXPECT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
    EXPECT_EQ(ChangeCounter(file), counter);
}

// The same file of the build before 64-bit counts, but read-only: each open
// says in one box that the file, by its name, cannot be written; it shows
// every value whole and is left as it is, and a write the user asks for
// tells again that it cannot be written.
TEST(DatabaseVersion, AnOldFileThatCannotBeWrittenOpensAndShowsEveryValueWhole) {
    TempFolder folder;
    const std::string file = folder.File("Tesk.mdb");
    ExecSql(file, OldCountsSchemaSql() +
                      "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>'), (2, 'Evil');"
                      "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Vega', 2);"
                      "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, "
                      "Metal, LightFighter, TotalResources, MetalDebris) VALUES "
                      "(1, 1, 2, 3, 0, 'Home', 1, 3000000000, 9223372036854775807, -5, 450000000000);"
                      "INSERT INTO tblCombat (ID, DefenderPlanetID, AttackerPlanetID, DateTime, MetalRaided, "
                      "MetalDebris) VALUES (1, 1, 1, '2024-07-24 10:00:00', 2147483648, -9223372036854775807);");
    // Mode 0444 alone does not stop the superuser, which is why ReadOnlyMedium is also installed
    // below.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string before = Dump(file);
    const uint32_t counter = ChangeCounter(file);
    {
        // Registered as the default file system for this scope, so the data module's main database
        // opens read-only whoever runs the test.
        ReadOnlyMedium medium;
        ScriptedDialogs dialogs;
        LogLines log;
        auto dm = MakeDataModule();
        dm->SetOnLogMessage(MakeEvent(&log, &LogLines::Receive));
        // The same data module opens the file twice. Each open must raise exactly one warning
        // whose text starts with the quoted path and "cannot be written"; rfind at position 0
        // checks for that prefix.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "first start" : "second start");
            ASSERT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
            ASSERT_EQ(dialogs->Messages.size(), 1u);
            EXPECT_EQ(dialogs->Messages[0].Type, mtWarning);
            EXPECT_EQ(dialogs->Messages[0].Text.rfind("The database \"" + file + "\" cannot be written", 0), 0u)
                << dialogs->Messages[0].Text;
            // Cleared so that the second pass again expects exactly one message.
            dialogs->Messages.clear();
            dm->viewPlanet->Open();
            const struct {
                const char* field;
                const char* shown;
            } planet[] = {{"Metal", "3000000000"},
                          {"LightFighter", "9223372036854775807"},
                          {"TotalResources", "-5"},
                          {"MetalDebris", "450000000000"}};
            // The views must show each count as its full decimal text, including the 64-bit
            // maximum and a negative value.
            for (const auto& c : planet) EXPECT_EQ(dm->viewPlanet->FieldByName(c.field)->AsString(), c.shown) << c.field;
            dm->viewCombat->Open();
            EXPECT_EQ(dm->viewCombat->FieldByName("MetalRaided")->AsString(), "2147483648");
            EXPECT_EQ(dm->viewCombat->FieldByName("tblCombat.MetalDebris")->AsString(), "-9223372036854775807");
        }
        // The read-only warnings go to the dialog only, never to the log.
        EXPECT_TRUE(log.lines.empty());

        // A name typed in the player grid cannot be stored: that is told.
        dm->tblPlayer->Open();
        // Post must end in EAbort and write exactly one log line mentioning "readonly"; that line
        // is how the failed write is reported.
        dm->tblPlayer->Edit();
        dm->tblPlayer->FieldByName("Name")->SetAsString("Vera");
        EXPECT_THROW(dm->tblPlayer->Post(), EAbort);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("readonly"), std::string::npos) << log.lines[0];
        // Freeing the data module after the failed post must show no box and log nothing more.
        dm.reset();
        EXPECT_TRUE(dialogs->Messages.empty());
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // Both opens and the refused post leave the file's contents and change counter as they were.
    EXPECT_EQ(Dump(file), before);
    EXPECT_EQ(ChangeCounter(file), counter);
}

TEST(DatabaseVersion, FileWithoutVersionRowOrNoDatabaseAtAllIsRefused) {
    TempFolder folder;
    const std::string noRow = folder.File("norow.mdb");
    // The shipped schema with its registry emptied, so the version row is missing.
    ExecSql(noRow, SchemaSql() + "DELETE FROM tblRegistry;");
    const std::string garbage = folder.File("garbage.mdb");
    {
        // A plain text file, so the open fails with the engine's "file is not a database".
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("Standard Jet DB, not what this program reads\n", f);
        std::fclose(f);
    }
    ScriptedDialogs dialogs;
    auto dm = MakeDataModule();
    // The refused file still leaves the connection open; only the return value and the warning
    // report the failure.
    EXPECT_FALSE(dm->OpenDatabase(noRow, kDefaultFormat));
    EXPECT_TRUE(dm->adoConnection->Connected());
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Type, mtWarning);
    EXPECT_EQ(dialogs->Messages[0].Text,
              std::string("Your database doesn't contain the correct regvalue in tblPlanet") + kWarningTail);

    // No database at all: the box names the file and says what it is not.
    EXPECT_FALSE(dm->OpenDatabase(garbage, kDefaultFormat));
    // The second open adds an error rather than a warning. Its text names the file and carries the
    // engine's reason in parentheses.
    ASSERT_EQ(dialogs->Messages.size(), 2u);
    EXPECT_EQ(dialogs->Messages[1].Type, mtError);
    EXPECT_EQ(dialogs->Messages[1].Text, "\"" + garbage + "\" is not a Tesk database (file is not a database)");
}

// A file the connection cannot open is shown to the user before the open
// fails; nothing about it goes unsaid.
TEST(DatabaseVersion, AFileThatCannotBeOpenedIsShownAndTheOpenFails) {
    datatest::TempFolder folder;
    const std::string file = folder.File("locked.mdb");
    ExecSql(file, SchemaSql());
    // Mode 0 makes the file unreadable. The folder gets 0755 so the other user can still reach it.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod(std::filesystem::path(file).parent_path().c_str(), 0755), 0);
    ScriptedDialogs dialogs;
    auto dm = MakeDataModule();
    {
        // Root reads any file: the open runs as nobody, where the test runs as root.
        struct OtherUser {
            // Only a root run switches identity. A non-root run already lacks read access to a
            // mode-0 file.
            const bool root = ::geteuid() == 0;
            OtherUser() {
                // The group is switched before the user because once the effective user leaves
                // root, setegid would fail. Any failure aborts rather than running the test as the
                // wrong user.
                if (root && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) std::abort();
            }
            ~OtherUser() {
                // The reverse order: the user must be root again before the group can be restored.
                if (root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
            }
        } other;
        // If the file can still be read here, the premise fails, so the test is skipped rather
        // than giving a false result.
        if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
            std::fclose(f);
            GTEST_SKIP() << "the file cannot be made unreadable here";
        }
        // Unlike a missing file, an unreadable one surfaces as EDatabaseError from the connection.
        EXPECT_THROW(dm->OpenDatabase(file, kDefaultFormat), EDatabaseError);
    }
    // The single error box must contain the file's path, and the connection must end closed.
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0].Type, mtError);
    EXPECT_NE(dialogs->Messages[0].Text.find(file), std::string::npos) << dialogs->Messages[0].Text;
    EXPECT_FALSE(dm->adoConnection->Connected());
}

// A step that fails for any reason but an existing column is rolled back as a
// whole and the check answers False; the steps before it stay, and the version
// they left lets the next start go on from there.
TEST(DatabaseVersion, FailingStepRollsBackAndTheNextOpenResumes) {
    TempFolder folder;
    const std::string file = folder.File("old.mdb");
    MakeDatabase(file, "1.0.0.1", "1.0.0.1");
    ExecSql(file,
            "CREATE TRIGGER refuse BEFORE UPDATE ON tblRegistry WHEN NEW.RegValue='1.0.0.3' "
            "BEGIN SELECT RAISE(ABORT, 'registry is locked'); END;");

    ScriptedDialogs dialogs;
    auto dm = MakeDataModule();
    // The abort message reaches the user inside the version warning, and the open reports false.
    EXPECT_FALSE(dm->OpenDatabase(file, kDefaultFormat));
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_NE(dialogs->Messages[0].Text.find("registry is locked"), std::string::npos);
    EXPECT_NE(dialogs->Messages[0].Text.find(kWarningTail), std::string::npos);
    // The data module is released before the file is read directly.
    dm.reset();

    // Step C stood and step D left nothing behind, not even the column it added first.
    EXPECT_EQ(QuerySql(file, "SELECT RegValue FROM tblRegistry"), "1.0.0.2");
    EXPECT_EQ(TableColumns(file, "tblPlayer").count("INTERGALACTICRESEARCHNETWORK"), 0u);
    // The ratings still read 3, so no reset has been committed.
    EXPECT_EQ(QuerySql(file, "SELECT group_concat(Rating) FROM tblPlanet"), "3,3");

    ExecSql(file, "DROP TRIGGER refuse;");
    dm = MakeDataModule();
    EXPECT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
    dm.reset();
    EXPECT_EQ(QuerySql(file, "SELECT RegValue FROM tblRegistry"), "1.1.1.0");
    EXPECT_EQ(TableColumns(file, "tblPlayer").count("INTERGALACTICRESEARCHNETWORK"), 1u);
    EXPECT_EQ(QuerySql(file, "SELECT group_concat(Rating) FROM tblPlanet"), "0,0");
}

TEST(DatabaseVersion, MissingFileShowsTheErrorAndRaisesBeforeTouchingTheConnection) {
    TempFolder folder;
    const std::string file = folder.File("Tesk.mdb");
    ExecSql(file, SchemaSql());
    ScriptedDialogs dialogs;
    CaptionCounter caption;
    auto dm = MakeDataModule();
    dm->OnUpdateCaption = MakeEvent(&caption, &CaptionCounter::Update);
    // A good open first, so the failing opens below can be shown not to disturb its connection
    // string.
    ASSERT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
    const AnsiString connectionString = dm->adoConnection->ConnectionString();

    // Three causes, each with its own wording: a missing file, a path ending in "/" that names the
    // folder itself, and a missing parent folder.
    const struct {
        std::string path, cause;
    } cases[] = {{folder.File("nowhere.mdb"), "\"" + folder.File("nowhere.mdb") + "\" does not exist"},
                 {folder.File(""), "\"" + folder.File("") + "\" is a folder, not a database file"},
                 {folder.File("no/such/Tesk.mdb"), "The folder \"" + folder.File("no/such") + "\" of the database \"" +
                                                       folder.File("no/such/Tesk.mdb") + "\" does not exist"}};
    for (const auto& [missing, cause] : cases) {
        SCOPED_TRACE(missing);
        dialogs->Messages.clear();
        try {
            // A format other than the default, so the test can show it is stored even though the
            // open fails.
            dm->OpenDatabase(missing, "Data Source=%s");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // Whatever the cause, the exception is the plain Exception class with a fixed message,
            // and the cause appears only in the dialog.
            EXPECT_STREQ(e.ClassName(), "Exception");
            EXPECT_EQ(e.Message(), "Tesk.mdb not found");
        }
        ASSERT_EQ(dialogs->Messages.size(), 1u);
        EXPECT_EQ(dialogs->Messages[0].Type, mtError);
        EXPECT_EQ(dialogs->Messages[0].Buttons, MsgDlgButtons({mbOK}));
        // The cause sits between two fixed paragraphs and gets a full stop of its own.
        EXPECT_EQ(dialogs->Messages[0].Text,
                  "Tesk cannot function without a database\r\r" + cause + ".\r\r"
                  "Please specificy a valid PathName and ConnectionString in Tesk.ini");
        // The connection ends closed yet keeps the good open's string, while DatabasePath and
        // ConnectionFormat take the failing values.
        EXPECT_FALSE(dm->adoConnection->Connected());
        EXPECT_EQ(dm->adoConnection->ConnectionString(), connectionString);
        EXPECT_EQ(dm->DatabasePath, missing);
        EXPECT_EQ(dm->ConnectionFormat, "Data Source=%s");
    }
    // Only the first, good open updated the caption; none of the three failures did.
    EXPECT_EQ(caption.calls, 1);
}

// The program's version is read from its own file; a file that carries no
// version (as the program's looks to a tool that runs it in its own process)
// gives the build's version, never an error that stops the start.
TEST(DatabaseVersion, TheProgramsVersionIsTheBuildsWhenItsFileCarriesNone) {
    TempFolder folder;
    const std::string noVersion = folder.File("other.exe");
    // Two bytes: a file far too short to carry version information.
    WriteFile(noVersion, "MZ");
    // The program's own file, the two-byte file, a missing path and an empty path must all give
    // the build's version without throwing.
    for (const std::string& file : {std::string(GetModulePath(nullptr)), noVersion, folder.File("missing"),
                                    std::string()}) {
        std::string version;
        EXPECT_NO_THROW(version = ProgramFileVersionOrBuild(file)) << file;
        EXPECT_EQ(version, TESK_VERSION) << file;
    }
}

TEST(DatabaseVersion, ConnectionFormatTakesThePathAsTextOnly) {
    struct {
        const char* format;
        const char* path;
        const char* expected;
    } const cases[] = {
        {kDefaultFormat, "/data/Tesk.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Tesk.mdb;Persist Security Info=False"},
        // The path is never read as a format, and nothing but the first %s is filled.
        {"Data Source=%s", "/data/100%s %d.mdb", "Data Source=/data/100%s %d.mdb"},
        {"Data Source=%s;X=%s;Y=%d", "/a", "Data Source=/a;X=%s;Y=%d"},
        {"Pct=%%;Data Source=%s", "/a", "Pct=%;Data Source=/a"},
        {"Data Source=/fixed.mdb", "/a", "Data Source=/fixed.mdb"},
        {"Data Source=%s%", "/a", "Data Source=/a%"},
    };
    // Only the first %s takes the path, copied as plain text. %% becomes %, a trailing lone %
    // stays, later %s and %d stay literal, and a format without %s comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(FillConnectionFormat(c.format, c.path), c.expected) << c.format;
}
