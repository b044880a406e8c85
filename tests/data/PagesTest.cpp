// The handlers behind the alliance, player and planet pages: the row writer,
// the delete guards with a scripted dialog, the "<none>" protection, the
// computed fields and the planet view's memory of its row.
#include <gtest/gtest.h>

#include <functional>

#include "data/uDeleteMasterRecord.h"
#include "platform/classes/Strings.h"
#include "platform/gui/Forms.h"
#include "tests/data/DataTestSupport.h"

using namespace datatest;

namespace {

using Lines = std::vector<std::string>;

// What the guard showed, and the scripted answer.
struct MasterDeleteScript {
    // One record per ShowModal call: the prompt, the entries with the ID behind each, and the
    // preselected index and target ID at that moment. The -2 defaults tell a value the guard never
    // set apart from the -1 it can set.
    struct Shown {
        std::string prompt;
        Lines entries;
        std::vector<int> ids;
        int itemIndex = -2;
        int targetID = -2;
    };
    // The user's choice: gets the dialog as shown, answers the modal result.
    std::function<int(IMasterDeleteDialog&)> answer = [](IMasterDeleteDialog&) { return int(mrCancel); };
    // Grows by one for each time the guard opened its dialog, in call order. Tests check its size
    // to count the questions and use back() for the latest one.
    std::vector<Shown> shown;
};

// Stands in for the delete dialog. It keeps what the guard puts into it and leaves the user's
// choice to the script, which it holds by reference, so the script must outlive every dialog the
// factory makes.
class ScriptedMasterDelete : public IMasterDeleteDialog {
public:
    explicit ScriptedMasterDelete(MasterDeleteScript& Script) : script_(Script) {}
    int TargetID() const override { return target_; }
    void SetTargetID(int Value) override { target_ = Value; }
    void SetPrompt(const AnsiString& Text) override { prompt_ = Text; }
    TStrings* Masters() override { return &masters_; }
    void SetItemIndex(int Index) override { index_ = Index; }
    // The snapshot is taken before the answer runs, so a ChooseRedirect that sets the target does
    // not change the recorded targetID.
    int ShowModal() override {
        MasterDeleteScript::Shown s;
        s.prompt = prompt_;
        for (int i = 0; i < masters_.Count(); ++i) {
            s.entries.push_back(masters_.Strings(i));
            // IDs come from the object attached to each list entry, so entries and ids line up
            // index for index.
            s.ids.push_back(MasterIDOf(masters_.Objects(i)));
        }
        s.itemIndex = index_;
        s.targetID = target_;
        script_.shown.push_back(s);
        // The answer gets this same dialog, so it can read the list and set a target before the
        // modal result goes back to the guard.
        return script_.answer(*this);
    }

private:
    MasterDeleteScript& script_;
    int target_ = -2;
    AnsiString prompt_;
    TStringList masters_;
    int index_ = -2;
};

// The Delete and Redirect buttons, and closing the dialog.
int ChooseDelete(IMasterDeleteDialog&) { return mrOk; }
std::function<int(IMasterDeleteDialog&)> ChooseRedirect(int entry) {
    return [entry](IMasterDeleteDialog& d) {
        d.SetTargetID(MasterIDOf(d.Masters()->Objects(entry)));
        return int(mrOk);
    };
}

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each dialog the guard creates writes into this fixture's script. TearDown clears the
        // factory because the lambda captures this.
        SetMasterDeleteDialogFactory(
            [this] { return std::unique_ptr<IMasterDeleteDialog>(new ScriptedMasterDelete(script)); });
    }
    void TearDown() override {
        dm.reset();
        SetMasterDeleteDialogFactory(nullptr);
    }
    // Each test calls this once before touching dm, file or the queries. The extraSql runs on the
    // new game file before the program opens it, so a test can shape the data.
    void Open(const std::string& extraSql = "") {
        file = folder.File("Tesk.mdb");
        MakeGameDatabase(file, extraSql);
        dm = MakeDataModule();
        ASSERT_TRUE(dm->OpenDatabase(file, kDefaultFormat));
        // The log handler is attached after the database opens, so only messages from the test's
        // own writes and deletes are counted in log.lines.
        dm->SetOnLogMessage(MakeEvent(&log, &LogLines::Receive));
        dm->tblAlliance->Open();
        dm->tblPlayer->Open();
    }
    std::string Query(const std::string& sql) const { return QuerySql(file, sql); }
    // Returns the statement the row writer last left in qryTmp, one string per SQL line, so tests
    // can compare the exact text.
    Lines TmpLines() const {
        Lines lines;
        for (int i = 0; i < dm->qryTmp->SQL()->Count(); ++i) lines.push_back(dm->qryTmp->SQL()->Strings(i));
        return lines;
    }
    void Go(TDataSet* ds, int id) { ASSERT_TRUE(ds->Locate("ID", id, TLocateOptions())); }
    // Deletes the current row of the page; answers whether the grid let it go.
    bool Delete(TDataSet* ds) {
        // An EAbort means the guard or a failed write refused the delete, and the grid must still
        // hold the row. Otherwise exactly one row must be gone.
        int before = ds->RecordCount();
        try {
            ds->Delete();
        } catch (const EAbort&) {
            EXPECT_EQ(ds->RecordCount(), before);
            return false;
        }
        EXPECT_EQ(ds->RecordCount(), before - 1);
        return true;
    }

    TempFolder folder;
    std::string file;
    // Queued answers for message boxes, plus a record of each box asked for, which the plain
    // delete confirmation uses.
    ScriptedDialogs dialogs;
    MasterDeleteScript script;
    LogLines log;
    DataModulePtr dm;
};

}  // namespace

TEST_F(PagesTest, RowWriterUpdatesTheEditedRow) {
    // The alliance's ID is moved to 7, so the WHERE clause shown below proves the writer uses the
    // row's ID.
    Open("UPDATE tblAlliance SET ID=7 WHERE ID=3;");
    TADOTable* t = dm->tblAlliance;
    Go(t, 7);
    t->Edit();
    t->FieldByName("Name")->SetAsString("A's");
    t->FieldByName("Ranking")->SetAsInteger(12);
    t->FieldByName("Members")->SetAsInteger(3);
    t->Post();
    // Only the fields typed are written; the unknown average stays unknown.
    EXPECT_EQ(TmpLines(), (Lines{"update tblAlliance set", "Name='A''s',", "Ranking=12,", "Members=3", "WHERE ID=7"}));
    EXPECT_EQ(Query("SELECT Name || '|' || IFNULL(AverageScore, 'null') || '|' || Ranking || '|' || Members FROM "
                    "tblAlliance WHERE ID=7"),
              "A's|null|12|3");
    // The average is what the statistics import stored; editing rank or members leaves it.
    Go(t, 2);
    t->Edit();
    t->FieldByName("Members")->SetAsInteger(4);
    t->Post();
    // 500 is the average already stored for alliance 2 in the test data; it stays after Members
    // changes.
    EXPECT_EQ(Query("SELECT AverageScore || '|' || Members FROM tblAlliance WHERE ID=2"), "500|4");
    // Each write must finish its transaction, whether it commits or not.
    EXPECT_FALSE(dm->adoConnection->InTransaction());
}

TEST_F(PagesTest, RowWriterInsertsANewRowAndKeepsItsID) {
    Open();
    TADOTable* t = dm->tblPlayer;
    t->Append();
    t->FieldByName("Name")->SetAsString("O'Neil");
    t->FieldByName("AllianceID")->SetAsInteger(2);
    t->FieldByName("Rank")->SetAsInteger(17);
    t->Post();
    Lines sql = TmpLines();
    // The insert has three lines: the statement head, the column list and the values.
    ASSERT_EQ(sql.size(), 3u);
    EXPECT_EQ(sql[0], "INSERT INTO tblPlayer");
    // ID is absent from the column list, so the file assigns it. The check below expects the grid
    // to hold that same ID after Post.
    EXPECT_EQ(sql[1],
              "(Name,AllianceID,EspionageTechnology,ComputerTechnology,WeaponTechnology,ShieldingTechnology,"
              "ArmourTechnology,EnergyTechnology,HyperspaceTechnology,CombustionEngine,ImpulseEngine,"
              "HyperspaceEngine,LaserTechnology,IonTechnology,PlasmaTechnology,GravitonTechnology,"
              "IntergalacticResearchNetwork,TimesAttacked,Noob,Strong,Banned,Inactive,LongInactive,Vacation,Rank)");
    // Numbers nobody gave stay unknown.
    EXPECT_EQ(sql[2], "VALUES ('O''Neil',2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                      "NULL,NULL,NULL,NULL,NULL,NULL,NULL,17)");
    EXPECT_EQ(Query("SELECT IFNULL(WeaponTechnology, 'null') FROM tblPlayer WHERE Name='O''Neil'"), "null");

    const std::string id = Query("SELECT ID FROM tblPlayer WHERE Name='O''Neil'");
    EXPECT_EQ(t->FieldByName("ID")->AsString(), id);
    // A second edit of the new row finds it in the file.
    t->Edit();
    t->FieldByName("Rank")->SetAsInteger(3);
    t->Post();
    // Because the grid knows the assigned ID, the second Post is an update keyed on it rather than
    // another insert.
    EXPECT_EQ(TmpLines().back(), "WHERE ID=" + id);
    EXPECT_EQ(Query("SELECT Rank FROM tblPlayer WHERE ID=" + id), "3");
}

// A player written from the grid without an alliance joins "<none>", made
// again when it is gone, whether he is new or his alliance was cleared.
TEST_F(PagesTest, APlayerGivenNoAllianceJoinsTheNoneAlliance) {
    Open("DELETE FROM tblAlliance WHERE ID=1;");
    TADOTable* t = dm->tblPlayer;
    t->Append();
    t->FieldByName("Name")->SetAsString("Nomad");
    t->Post();
    const std::string none = Query("SELECT ID FROM tblAlliance WHERE Name='<none>'");
    EXPECT_EQ(Query("SELECT 'in ' || AllianceID FROM tblPlayer WHERE Name='Nomad'"), "in " + none);
    EXPECT_EQ(t->FieldByName("AllianceID")->AsString(), none);

    Go(t, 3);
    t->Edit();
    t->FieldByName("AllianceID")->Clear();
    t->Post();
    EXPECT_EQ(Query("SELECT 'in ' || AllianceID FROM tblPlayer WHERE ID=3"), "in " + none);
    EXPECT_EQ(Query("SELECT Count(*) FROM tblAlliance WHERE Name='<none>'"), "1");
    EXPECT_FALSE(dm->adoConnection->InTransaction());
}

TEST_F(PagesTest, AFailedWriteIsLoggedAndTheGridShowsTheStoredRow) {
    // The extra SQL makes the file refuse updates of tblAlliance, which the log's "refused" text
    // reflects.
    Open(RefuseSql("tblAlliance", "UPDATE"));
    TADOTable* t = dm->tblAlliance;
    Go(t, 2);
    t->Edit();
    t->FieldByName("Name")->SetAsString("Good");
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->State(), dsBrowse);
    // The typed name is dropped, and the grid shows the stored "Evil" again.
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "Evil");
    EXPECT_EQ(Query("SELECT Name FROM tblAlliance WHERE ID=2"), "Evil");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(" - Error processing tblAlliance: "), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];

    // A refused insert (the name is taken) leaves no row in the grid.
    const int rows = t->RecordCount();
    t->Append();
    // "evil" clashes with the stored "Evil", so the name check ignores case.
    t->FieldByName("Name")->SetAsString("evil");
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->RecordCount(), rows);
    // Each refused write adds exactly one log line.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_FALSE(dm->adoConnection->InTransaction());
}

TEST_F(PagesTest, TheNoneAllianceCannotBeEditedOrDeleted) {
    Open();
    Go(dm->tblAlliance, 1);
    EXPECT_THROW(dm->tblAlliance->Edit(), EAbort);
    EXPECT_EQ(dm->tblAlliance->State(), dsBrowse);
    EXPECT_FALSE(Delete(dm->tblAlliance));
    EXPECT_TRUE(script.shown.empty());
    EXPECT_TRUE(dialogs->Messages.empty());
    EXPECT_EQ(Query("SELECT Count(*) FROM tblAlliance WHERE ID=1"), "1");
}

TEST_F(PagesTest, AllianceGuardAsksAboutItsPlayers) {
    // Duplicate names, as older files may hold them: the namesake is offered first.
    Open("DROP INDEX tblAlliance_Name; INSERT INTO tblAlliance (ID, Name) VALUES (5, 'Evil'), (6, 'Blue');");
    const std::string prompt =
        "The alliance you want to delete is linked to several players, do you want to delete the alliance or "
        "redirect the linked players to a different alliance?";

    // Cancel: nothing happens.
    Go(dm->tblAlliance, 2);
    EXPECT_FALSE(Delete(dm->tblAlliance));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].prompt, prompt);
    // The list is sorted by name and leaves out the alliance being deleted (ID 2). Index 3, "Evil
    // (5)", is preselected as the namesake, and no target is preset (-1).
    EXPECT_EQ(script.shown[0].entries, (Lines{"<none> (1)", "A's (3)", "Blue (6)", "Evil (5)"}));
    EXPECT_EQ(script.shown[0].ids, (std::vector<int>{1, 3, 6, 5}));
    EXPECT_EQ(script.shown[0].itemIndex, 3);
    EXPECT_EQ(script.shown[0].targetID, -1);
    // After Cancel, players 1 and 3 are still in alliance 2.
    EXPECT_EQ(Query("SELECT group_concat(AllianceID, ',') FROM (SELECT AllianceID FROM tblPlayer ORDER BY ID)"),
              "2,1,2");

    // Redirect to the chosen alliance.
    script.answer = ChooseRedirect(2);
    EXPECT_TRUE(Delete(dm->tblAlliance));
    EXPECT_EQ(Query("SELECT group_concat(AllianceID, ',') FROM (SELECT AllianceID FROM tblPlayer ORDER BY ID)"),
              "6,1,6");
    EXPECT_EQ(Query("SELECT Count(*) FROM tblAlliance WHERE ID=2"), "0");

    // Delete: the players join "<none>", which is made again when it is gone.
    ExecSql(file, "DELETE FROM tblAlliance WHERE ID=1; UPDATE tblPlayer SET AllianceID=6;");
    script.answer = ChooseDelete;
    Go(dm->tblAlliance, 6);
    EXPECT_TRUE(Delete(dm->tblAlliance));
    // With no namesake left, nothing is preselected.
    EXPECT_EQ(script.shown.back().itemIndex, -1);
    const std::string none = Query("SELECT ID FROM tblAlliance WHERE Name='<none>'");
    EXPECT_NE(none, sqltest::kNoRow);
    EXPECT_EQ(Query("SELECT group_concat(DISTINCT AllianceID) FROM tblPlayer"), none);
    EXPECT_EQ(Query("SELECT Count(*) FROM tblAlliance WHERE ID=6"), "0");
    EXPECT_TRUE(dialogs->Messages.empty());
    EXPECT_FALSE(dm->adoConnection->InTransaction());
}

TEST_F(PagesTest, PlayerGuardDeletesOrRedirectsThePlanets) {
    Open();
    const std::string prompt =
        "The player you want to delete is linked to several planets, do you want to delete those planets or "
        "redirect the ownership of those planets to a different player?";
    // Entry 1 is "Rigel - Evil(3)", so the planets go to player 3. Each entry reads as player,
    // alliance name and player ID.
    script.answer = ChooseRedirect(1);  // Rigel
    Go(dm->tblPlayer, 1);
    EXPECT_TRUE(Delete(dm->tblPlayer));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].prompt, prompt);
    EXPECT_EQ(script.shown[0].entries, (Lines{"Altair - <none>(2)", "Rigel - Evil(3)"}));
    EXPECT_EQ(script.shown[0].itemIndex, -1);
    // Player 1's planets now belong to player 3; planet 3 stays with player 2.
    EXPECT_EQ(Query("SELECT group_concat(PlayerID, ',') FROM (SELECT PlayerID FROM tblPlanet ORDER BY ID)"),
              "3,3,2,3");
    EXPECT_EQ(Query("SELECT Count(*) FROM tblPlayer WHERE ID=1"), "0");

    // Delete takes the planets with the player, as the question says.
    script.answer = ChooseDelete;
    Go(dm->tblPlayer, 3);
    EXPECT_TRUE(Delete(dm->tblPlayer));
    // Deleting player 3 takes planets 1, 2 and 4 with him. Only planet 3 remains, because it
    // belongs to player 2.
    EXPECT_EQ(Query("SELECT group_concat(ID, ',') FROM tblPlanet"), "3");
    EXPECT_EQ(Query("SELECT group_concat(ID, ',') FROM tblPlayer"), "2");
    EXPECT_TRUE(dialogs->Messages.empty());
}

TEST_F(PagesTest, RowsWithoutDependantsAreDeletedAfterAQuestion) {
    // Player 4 owns no planets, and alliance 3 has no players, so neither guard has dependants to
    // offer.
    Open("INSERT INTO tblPlayer (ID, Name, AllianceID) VALUES (4, 'Idle', 1);");
    struct {
        TADOTable* table;
        int id;
        const char* question;
        const char* remaining;
    } const cases[] = {
        {dm->tblAlliance, 3, "Are you sure you want to delete alliance A's?", "SELECT Count(*) FROM tblAlliance"},
        {dm->tblPlayer, 4, "Are you sure you want to delete player Idle?", "SELECT Count(*) FROM tblPlayer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const std::string before = Query(c.remaining);
        Go(c.table, c.id);
        // No keeps the row; the Yes queued next lets the same delete go through.
        dialogs->QueueAnswer(mrNo);
        EXPECT_FALSE(Delete(c.table));
        EXPECT_EQ(Query(c.remaining), before);
        dialogs->QueueAnswer(mrYes);
        EXPECT_TRUE(Delete(c.table));
        EXPECT_EQ(Query(c.remaining), std::to_string(std::stoi(before) - 1));
        ASSERT_EQ(dialogs->Messages.size(), 2u);
        for (const TMessageDlgRequest& m : dialogs->Messages) {
            EXPECT_EQ(m.Text, c.question);
            EXPECT_EQ(m.Type, mtConfirmation);
            EXPECT_EQ(m.Buttons, mbYesNo);
        }
        dialogs->Messages.clear();
    }
    // Without dependants, the guard's own dialog is never opened.
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(PagesTest, AFailedDeleteIsLoggedAndKeepsTheRow) {
    Open(RefuseSql("tblAlliance", "DELETE"));
    // A redirect is chosen so that the players are moved before the delete is refused.
    script.answer = ChooseRedirect(1);
    Go(dm->tblAlliance, 2);
    EXPECT_FALSE(Delete(dm->tblAlliance));
    // The players' move is undone with the delete.
    EXPECT_EQ(Query("SELECT group_concat(AllianceID, ',') FROM (SELECT AllianceID FROM tblPlayer ORDER BY ID)"),
              "2,1,2");
    // The failed delete is logged once, with the same prefix as a failed write.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(" - Error processing tblAlliance: "), std::string::npos) << log.lines[0];
    EXPECT_FALSE(dm->adoConnection->InTransaction());
}

TEST_F(PagesTest, StatusShowsTheFlagsSetToOne) {
    // Only a flag equal to 1 counts: player 2's Noob=2 and Strong=0 give an empty status.
    Open("UPDATE tblPlayer SET Inactive=1, Vacation=1 WHERE ID=1;"
         "UPDATE tblPlayer SET Noob=1, Strong=1, Banned=1, Inactive=1, LongInactive=1, Vacation=1 WHERE ID=3;"
         "UPDATE tblPlayer SET Noob=2, Strong=0 WHERE ID=2;");
    struct {
        int player;
        const char* status;
    } const cases[] = {{1, "(i v)"}, {2, ""}, {3, "(n s b i I v)"}};
    dm->viewPlanet->Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        Go(dm->tblPlayer, c.player);
        EXPECT_EQ(dm->tblPlayer->FieldByName("Status")->AsString(), c.status);
        // The planet view computes the same status for the owning player.
        ASSERT_TRUE(dm->viewPlanet->Locate("PlayerID", c.player, TLocateOptions()));
        EXPECT_EQ(dm->viewPlanet->FieldByName("Status")->AsString(), c.status);
    }
    const AnsiString saved = SSInactiveIndicator;
    SSInactiveIndicator = "ina";
    // The table is reopened before the check, and the status then shows "ina" where "i" stood.
    dm->tblPlayer->Close();
    dm->tblPlayer->Open();
    Go(dm->tblPlayer, 1);
    EXPECT_EQ(dm->tblPlayer->FieldByName("Status")->AsString(), "(ina v)");
    SSInactiveIndicator = saved;
}

TEST_F(PagesTest, RatingShowsItsCaption) {
    Open("UPDATE tblPlanet SET Rating=ID-1; INSERT INTO tblPlanet (ID, PlayerID, Rating) VALUES (5, 1, 4), "
         "(6, 1, 7), (7, 1, NULL);");
    dm->RatingCaptions = {"No", "Ra", "Fr", "In", "Da", "nO", "Cr", "Bl"};
    const char* expected[] = {"No", "Ra", "Fr", "Da", "Cr", "No", "No"};
    dm->viewPlanet->Open();
    // Planet 7 has no rating and shows the same caption as planet 1.
    for (int id = 1; id <= 7; ++id) {
        ASSERT_TRUE(dm->viewPlanet->Locate("tblplanet.ID", id, TLocateOptions()));
        EXPECT_EQ(dm->viewPlanet->FieldByName("RatingExpanded")->DisplayText(), expected[id - 1]) << id;
    }
}

TEST_F(PagesTest, PlanetViewReturnsToItsRowAndSort) {
    Open();
    TADOQuery* v = dm->viewPlanet;
    // The sort is set before Open, and the view applies it when it opens.
    dm->PlanetSort = "PlanetName DESC";
    v->Open();
    EXPECT_EQ(v->Sort(), "PlanetName DESC");
    v->First();
    EXPECT_EQ(v->FieldByName("PlanetName")->AsString(), "Rig");
    ASSERT_TRUE(v->Locate("tblplanet.ID", 3, TLocateOptions()));
    // Closing stores the current row's planet ID in SelectedPlanetID, and the next Open returns to
    // that row under the new sort.
    v->Close();
    EXPECT_EQ(dm->SelectedPlanetID, 3);
    dm->PlanetSort = "PlanetName";
    v->Open();
    EXPECT_EQ(v->Sort(), "PlanetName");
    EXPECT_EQ(v->FieldByName("tblplanet.ID")->AsInteger(), 3);

    // A row that is gone leaves the view where it opened; an empty view remembers 0.
    v->Close();
    ExecSql(file, "DELETE FROM tblPlanet WHERE ID=3;");
    v->Open();
    // When the remembered planet is gone, the view stays on its first row.
    EXPECT_EQ(v->RecNo(), 1);
    ExecSql(file, "DELETE FROM tblPlanet;");
    v->Close();
    v->Open();
    v->Close();
    // Closing an empty view stores 0.
    EXPECT_EQ(dm->SelectedPlanetID, 0);
}
