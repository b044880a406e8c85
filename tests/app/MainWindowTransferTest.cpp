// The main window's import, export and reprocessing commands: the file
// dialogs, the progress window, the commands switched off while a pass runs,
// and the failures shown to the user.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/uCommandGuard.h"
#include "app/uDatabaseTransfer.h"
#include "app/uProgress.h"
#include "platform/classes/Registry.h"
#include "platform/gui/InputSimulation.h"
#include "tests/app/AppTestSupport.h"
#include "tests/data/DataTestSupport.h"

using namespace apptest;

namespace {

class TransferWindowTest : public ::testing::Test {
public:
    // Each test starts with the window open on the fixture's database, in English, on the alliance
    // view. Every ASSERT here stops the test before its body if the database does not open.
    void SetUp() override {
        w = f.Open();
        ASSERT_TRUE(dmMain->OpenDatabase(db(), "Data Source=%s"));
        w->SetActiveLanguage("English");
        w->pcMain->SetActivePage(w->tsViewAlliance);
    }
    // The test database's path in the fixture folder. It is the same on every call, so a test can
    // compare its bytes, change counter or query results before and after a command.
    std::string db() const { return f.folder.File("Tesk.mdb"); }
    // What a pass sees of the window after each planet row it writes.
    void Watch(TDataSet*) {
        // Pushes true only if a command is marked running and both Find and Export are switched
        // off at that moment. With four planet rows, four trues show the window stayed locked for
        // the whole pass, not just at its start.
        busy.push_back(CommandRunning() && !w->actFind->Enabled() && !w->actExportData->Enabled());
        // Takes every progress form on screen, because the progress window is found only through
        // the screen's form list. Its caption and its label are joined with one blank.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i))) {
                captions.push_back(p->Caption() + " " + p->lblProgress->Caption());
                // The image is written once, right after the second caption has been recorded.
                if (captions.size() == 2) SaveWindowImage(p->Handle(), "/tmp/tesk-progress.png");
            }
    }

    MainWindowFixture f;
    TfrmMain* w = nullptr;
    // One entry per posted planet row, filled by Watch. It stays empty unless AfterPost is hooked.
    std::vector<bool> busy;
    std::vector<std::string> captions;
};

TEST_F(TransferWindowTest, ImportShowsProgressKeepsCommandsOffRefillsTheBoxesAndSaysWhatItDid) {
    const std::string source = f.folder.File("Other.mdb");
    datatest::MakeGameDatabase(source);
    // Watch runs after each row posted through qryPlanet, so the import is observed while it runs,
    // row by row.
    dmMain->qryPlanet->AfterPost = MakeEvent(static_cast<TransferWindowTest*>(this), &TransferWindowTest::Watch);
    f.dialogs->QueueFile(source);
    w->actImportData->Execute();
    // Exactly one file dialog is opened for the queued file. Its filter also offers all files, so
    // the program must check the file's contents itself.
    ASSERT_EQ(f.dialogs->FileDialogs.size(), 1u);
    EXPECT_EQ(f.dialogs->FileDialogs[0].Filter, "Microsoft Access Databases (*.mdb)|*.mdb|All files (*.*)|*.*");
    // It ends by saying what it did, and that it merged planets only.
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtInformation);
    EXPECT_EQ(f.dialogs->Messages[0].Text,
              "Imported from \"" + source + "\". Planets and moons: 4 added, 0 updated, 0 skipped (the stored spy "
              "report was as new or newer).\r\rOnly planets and moons are merged, with the players and alliances "
              "they belong to; combats and attack counts are not imported, and nothing stored here is removed.");
    EXPECT_EQ(QuerySql(db(), "SELECT count(*) FROM tblPlanet"), "4");
    // Four planets added means four posts, and every post saw the commands switched off.
    EXPECT_EQ(busy, std::vector<bool>(4, true));
    ASSERT_EQ(captions.size(), 4u);
    // The second posted row. The caption is the progress window's title followed by its label,
    // which names the row's coordinates and whether it is a moon.
    EXPECT_EQ(captions[1], "Busy importing... 1:2:3 moon");
    EXPECT_GE(w->cmbPlayer->Items()->IndexOf("Rigel"), 0);
    EXPECT_GE(w->cmbAlliance->Items()->IndexOf("Evil"), 0);
    // Afterwards the commands are back and the progress window is gone.
    EXPECT_FALSE(CommandRunning());
    EXPECT_TRUE(w->actFind->Enabled());
    // Every form on screen is checked, so a progress window that is hidden but not freed would
    // also fail here.
    for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_EQ(dynamic_cast<TfrmProgress*>(Screen->Forms(i)), nullptr);

    // A file of another kind is refused with a message.
    const std::string foreign = f.folder.File("song.mdb");
    // The name ends in .mdb, but the contents are plain text. The import must refuse it by what is
    // inside the file.
    WriteFile(foreign, "la la la");
    f.dialogs->QueueFile(foreign);
    w->actImportData->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 2u);
    EXPECT_EQ(f.dialogs->Messages[1].Type, mtError);
    EXPECT_EQ(f.dialogs->Messages[1].Text, "\"" + foreign + "\" is no database of this program");
    EXPECT_TRUE(w->actFind->Enabled());

    // The open database itself is refused, and its file stays as it was.
    const std::string bytes = ReadFile(db());
    // The path of the open database itself. The file's bytes were read first so the check below
    // shows nothing was written to it.
    f.dialogs->QueueFile(dmMain->DatabasePath);
    w->actImportData->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 3u);
    EXPECT_EQ(f.dialogs->Messages[2].Type, mtError);
    EXPECT_EQ(f.dialogs->Messages[2].Text,
              "\"" + dmMain->DatabasePath + "\" is the open database; choose another database file to import from");
    EXPECT_TRUE(ReadFile(db()) == bytes);
    EXPECT_TRUE(w->actFind->Enabled());

    // The same file again: every planet is skipped, and the message says so.
    f.dialogs->QueueFile(source);
    w->actImportData->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 4u);
    // rfind with start 0 is a starts-with check. Only the counts up to "4 skipped" are compared;
    // the rest of the message is not.
    EXPECT_EQ(f.dialogs->Messages[3].Text.rfind("Imported from \"" + source + "\". Planets and moons: 0 added, 0 "
                                                "updated, 4 skipped",
                                                0),
              0u);

    // A cancelled dialog does nothing.
    w->actImportData->Execute();
    // No file is queued, so the dialog comes back cancelled. No message and no import follow, and
    // the count stays at four.
    EXPECT_EQ(f.dialogs->Messages.size(), 4u);
}

// The view page shown while the tables change under it shows the new rows:
// what an import brought, what Clear database left.
TEST_F(TransferWindowTest, TheShownViewShowsWhatAnImportOrAClearLeft) {
    const std::string source = f.folder.File("Other.mdb");
    datatest::MakeGameDatabase(source);
    const std::string players = QuerySql(source, "SELECT count(*) FROM tblPlayer");
    ASSERT_NE(players, "0");
    w->pcMain->SetActivePage(w->tsViewPlayer);
    // The page change handler is called directly. The assert after it shows that this is what
    // opens the player table for the view.
    w->pcMainChange(w->pcMain);
    ASSERT_TRUE(dmMain->tblPlayer->Active());
    EXPECT_EQ(dmMain->tblPlayer->RecordCount(), 0);

    f.dialogs->QueueFile(source);
    w->actImportData->Execute();
    // The table still open on the view now counts as many players as the source file holds. The
    // count is compared as text, the form QuerySql returns.
    EXPECT_EQ(std::to_string(dmMain->tblPlayer->RecordCount()), players);

    // The clear command asks first. The Yes answer is queued before the command runs so the clear
    // goes ahead.
    f.dialogs->QueueAnswer(mrYes);
    w->actClearDB->Execute();
    EXPECT_EQ(dmMain->tblPlayer->RecordCount(), 0);
}

// Closing the progress window stops the import after the current row; the
// closing message says where it stopped.
TEST_F(TransferWindowTest, AnImportStoppedByClosingItsProgressSaysWhereItStopped) {
    const std::string source = f.folder.File("Other.mdb");
    datatest::MakeGameDatabase(source);
    // Closes every progress window after the first posted row. The hook is reset right after the
    // import, so later posts in the test close nothing.
    struct Stop {
        void AfterPost(TDataSet*) {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* p = dynamic_cast<TfrmProgress*>(Screen->Forms(i))) p->Close();
        }
    } stop;
    dmMain->qryPlanet->AfterPost = MakeEvent(&stop, &Stop::AfterPost);
    f.dialogs->QueueFile(source);
    w->actImportData->Execute();
    dmMain->qryPlanet->AfterPost = nullptr;
    // Only the row posted before the close is stored. That is why the message reads "1 of 4" and
    // "1 added".
    EXPECT_EQ(QuerySql(db(), "SELECT count(*) FROM tblPlanet"), "1");
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Text.rfind("Import from \"" + source + "\" stopped after 1 of 4 planets and "
                                                "moons. Planets and moons: 1 added, 0 updated, 0 skipped",
                                                0),
              0u);
}

TEST_F(TransferWindowTest, ExportSaysWhatItWroteWarnsOnTheDatabaseItselfAndShowsAFailure) {
    // The single alliance row makes the export's counts read alliances 1 and everything else 0.
    ExecSql(db(), "INSERT INTO tblAlliance (Name) VALUES ('Evil');");
    const std::string copy = f.folder.File("Export.mdb");
    f.dialogs->QueueFile(copy);
    w->actExportData->Execute();
    EXPECT_EQ(QuerySql(copy, "SELECT Name FROM tblAlliance"), "Evil");
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtInformation);
    EXPECT_EQ(f.dialogs->Messages[0].Text,
              "Database exported to \"" + copy + "\": alliances 1, players 0, planets and moons 0, combats 0.");

    // Onto itself: the warning only, nothing written and nothing said done.
    f.dialogs->QueueFile(dmMain->DatabasePath);
    // The database file's change counter is read before the export onto itself. An equal value
    // afterwards shows nothing was written to the file.
    const uint32_t counter = datatest::ChangeCounter(db());
    w->actExportData->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 2u);
    EXPECT_EQ(f.dialogs->Messages[1].Text, "You can export to the source database dummy");
    EXPECT_EQ(f.dialogs->Messages[1].Type, mtWarning);
    EXPECT_EQ(datatest::ChangeCounter(db()), counter);

    // A path inside a folder that does not exist. The error text must name the path, and no file
    // may be left there.
    const std::string nowhere = f.folder.File("gone/Export.mdb");
    f.dialogs->QueueFile(nowhere);
    w->actExportData->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 3u);
    EXPECT_EQ(f.dialogs->Messages[2].Type, mtError);
    EXPECT_NE(f.dialogs->Messages[2].Text.find(nowhere), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A backup and its restore: the file exported, the database cleared and the
// file imported give back every player's status, rank and research and
// every alliance's figures. A player or alliance that is stored already
// keeps its own.
TEST_F(TransferWindowTest, ExportClearImportGivesBackPlayersAndAlliancesAsTheyWere) {
    // Two alliances, and two players in them. Vega has NULL research, to check that NULLs come
    // back as NULL and not as 0. There are also two planets, so the export has rows under both
    // players.
    ExecSql(db(),
            "INSERT INTO tblAlliance (ID, Name, AverageScore, Ranking, Members) VALUES (1, 'Evil', 900, 7, 12),"
            " (2, 'Good', 50, 80, 3);"
            "INSERT INTO tblPlayer (ID, Name, AllianceID, Inactive, Vacation, LongInactive, Noob, Strong, Banned,"
            " Rank, WeaponTechnology, IntergalacticResearchNetwork) VALUES"
            " (1, 'Rigel', 1, 1, 0, 0, 0, 0, 0, 7609, 12, 3), (2, 'Vega', 2, 0, 1, 0, 0, 1, 0, 2871, NULL, NULL);"
            "INSERT INTO tblPlanet (GalaxyID, SolarsystemID, PlanetID, IsMoon, PlanetName, PlayerID, LastScanned)"
            " VALUES (4, 212, 7, 0, 'Zurich', 1, '2026-07-23 14:05:09'), (4, 212, 9, 0, 'Farm', 2, NULL);");
    // One entry per player in name order: name, then Inactive, Vacation and Strong as three
    // digits, then rank, then weapon and network levels. Each NULL shows as '-'. For example,
    // Rigel gives "Rigel 100 7609 12/3".
    const char* const players =
        "SELECT group_concat(Name||' '||IFNULL(Inactive,'-')||IFNULL(Vacation,'-')||IFNULL(Strong,'-')||' '||"
        "IFNULL(Rank,'-')||' '||IFNULL(WeaponTechnology,'-')||'/'||IFNULL(IntergalacticResearchNetwork,'-'), ', ')"
        " FROM (SELECT * FROM tblPlayer ORDER BY Name)";
    // One entry per alliance in name order: average score, ranking and members joined by slashes,
    // for example "Evil 900/7/12".
    const char* const alliances =
        "SELECT group_concat(Name||' '||AverageScore||'/'||Ranking||'/'||Members, ', ')"
        " FROM (SELECT * FROM tblAlliance ORDER BY Name)";
    const std::string playersBefore = QuerySql(db(), players), alliancesBefore = QuerySql(db(), alliances);
    ASSERT_EQ(playersBefore, "Rigel 100 7609 12/3, Vega 011 2871 -/-");

    const std::string backup = f.folder.File("Backup.mdb");
    f.dialogs->QueueFile(backup);
    w->actExportData->Execute();
    f.dialogs->QueueAnswer(mrYes);
    w->actClearDB->Execute();
    ASSERT_EQ(QuerySql(db(), "SELECT count(*) FROM tblPlayer"), "0");
    f.dialogs->QueueFile(backup);
    w->actImportData->Execute();
    EXPECT_EQ(QuerySql(db(), players), playersBefore);
    EXPECT_EQ(QuerySql(db(), alliances), alliancesBefore);

    // Stored ones keep their own columns.
    ExecSql(db(), "UPDATE tblPlayer SET Rank=1, Inactive=0 WHERE Name='Rigel'; UPDATE tblAlliance SET Members=40"
                  " WHERE Name='Evil'; DELETE FROM tblPlanet;");
    f.dialogs->QueueFile(backup);
    w->actImportData->Execute();
    // Before the second import Rigel was set to rank 1 and active. "10" is Rank 1 followed by
    // Inactive 0, so the backup's rank 7609 did not overwrite the stored row.
    EXPECT_EQ(QuerySql(db(), "SELECT Rank||Inactive FROM tblPlayer WHERE Name='Rigel'"), "10");
    EXPECT_EQ(QuerySql(db(), "SELECT Members FROM tblAlliance WHERE Name='Evil'"), "40");
}

TEST_F(TransferWindowTest, ReprocessingRunsWithItsOwnCaption) {
    // Settings go to the fixture folder during this test and are reset to "" at its end, so later
    // tests do not see them.
    SetRegistryFolderForTests(f.folder.File(""));
    // One planet with Metal 5 and Crystal 6. Reprocessing is expected to store their total, 11.
    ExecSql(db(),
            "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
            "INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (1, 'Vega', 1);"
            "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlayerID, Metal, Crystal)"
            " VALUES (1, 1, 2, 3, 0, 1, 5, 6);");
    dmMain->qryPlanet->AfterPost = MakeEvent(static_cast<TransferWindowTest*>(this), &TransferWindowTest::Watch);
    w->actReprocessPlanets->Execute();
    EXPECT_EQ(QuerySql(db(), "SELECT TotalResources FROM tblPlanet"), "11");
    // One caption for one planet. The pass posts through qryPlanet, so Watch sees it like an
    // import, but with the reprocessing caption.
    EXPECT_EQ(captions, std::vector<std::string>{"Reprocessing data 1:2:3"});
    EXPECT_EQ(busy, std::vector<bool>{true});
    EXPECT_TRUE(f.dialogs->Messages.empty());
    SetRegistryFolderForTests("");
}

// A database of an older version with research left in its planet table
// (all fifteen columns, the network's too): the planet view says why it stays
// empty, and reprocessing leaves a file it opens.
TEST_F(TransferWindowTest, ResearchLeftInThePlanetTableIsNamedAndReprocessingClearsIt) {
    SetRegistryFolderForTests(f.folder.File(""));
    std::string sql;
    // Adds every research column to tblPlanet, giving it the layout of an older database.
    for (const char* column : ResearchColumns) sql += std::string("ALTER TABLE tblPlanet ADD COLUMN ") + column + " INTEGER;";
    ExecSql(db(), sql +
                      "INSERT INTO tblAlliance (ID, Name) VALUES (1, '<none>');"
                      "INSERT INTO tblPlayer (ID, Name, AllianceID, WeaponTechnology) VALUES (1, 'Vega', 1, 3);"
                      "INSERT INTO tblPlanet (ID, GalaxyID, SolarsystemID, PlanetID, IsMoon, PlayerID, Metal,"
                      " WeaponTechnology, IntergalacticResearchNetwork) VALUES (1, 1, 2, 3, 0, 1, 5, 7, 2);");
    w->pcMain->SetActivePage(w->tsViewSpyReports);
    f.dialogs->Messages.clear();
    // The warning is itself the question. Answering No leaves the research columns in place and
    // the planet view closed.
    f.dialogs->QueueAnswer(mrNo);
    w->actRefreshPlanetGrid->Execute();
    ASSERT_EQ(f.dialogs->Messages.size(), 1u);
    EXPECT_EQ(f.dialogs->Messages[0].Type, mtWarning);
    EXPECT_NE(f.dialogs->Messages[0].Text.find("research"), std::string::npos);
    EXPECT_FALSE(dmMain->viewPlanet->Active());

    f.dialogs->QueueAnswer(mrYes);
    w->actRefreshPlanetGrid->Execute();
    EXPECT_EQ(f.dialogs->Messages.size(), 2u);
    ASSERT_TRUE(dmMain->viewPlanet->Active());
    EXPECT_EQ(dmMain->viewPlanet->RecordCount(), 1);
    // Yes moves the planet's research to its owner. The planet's levels 7 and 2 replace the
    // player's stored weapon level of 3.
    EXPECT_EQ(QuerySql(db(), "SELECT WeaponTechnology || '/' || IntergalacticResearchNetwork FROM tblPlayer"), "7/2");
    // Column names are compared in upper case. The streamed column name says which one failed.
    for (const char* column : ResearchColumns)
        EXPECT_EQ(datatest::TableColumns(db(), "tblPlanet").count(UpperCase(column)), 0u) << column;
    SetRegistryFolderForTests("");
}

}  // namespace
