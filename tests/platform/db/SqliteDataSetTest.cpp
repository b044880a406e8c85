// The SQLite connection and data sets: what the file sees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "DbTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"

using namespace dbtest;

namespace {

const char* kSchema =
    "CREATE TABLE tblAlliance (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, Members INT);"
    "CREATE TABLE tblPlayer (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, AllianceID INT,"
    " Rank INT, Seen DATETIME, Note MEMO, IsNew BYTE);"
    "CREATE UNIQUE INDEX tblPlayer_Name ON tblPlayer (Name);"
    "INSERT INTO tblAlliance (Name, Members) VALUES ('<none>', 0), ('Wolves', 2);"
    "INSERT INTO tblPlayer (Name, AllianceID, Rank) VALUES ('bob', 2, 5), ('Ann', 2, 9), ('carl', 1, 7);";

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = new TADOConnection(owner.get());
        conn->SetConnectionString(db.ConnectionString());
        conn->Open();
    }
    void TearDown() override { owner.reset(); }

    TADOQuery* Query(const std::string& sql) {
        auto* q = new TADOQuery(owner.get());
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        return q;
    }
    std::string Count(const std::string& table) { return db.Scalar("SELECT COUNT(*) FROM " + table); }

    TempDatabase db{kSchema};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TADOConnection* conn = nullptr;
};

TEST_F(SqliteTest, NestedTransactionsBecomeFinalOnlyWithTheOutermost) {
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(conn->BeginTrans(), 1);
    conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('outer')");
    EXPECT_EQ(conn->BeginTrans(), 2);
    conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('inner')");
    conn->CommitTrans();
    EXPECT_TRUE(conn->InTransaction());
    conn->RollbackTrans();  // takes the committed inner work with it
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Count("tblAlliance"), "2");

    // An inner rollback undoes only its own part.
    conn->BeginTrans();
    conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('kept')");
    conn->BeginTrans();
    conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('dropped')");
    conn->RollbackTrans();
    conn->CommitTrans();
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name) FROM tblAlliance WHERE ID > 2"), "kept");
    EXPECT_THROW(conn->CommitTrans(), EDatabaseError);
}

// BEGIN and COMMIT are kept prepared between transactions: a commit the
// file refuses (another reader holds it) still raises, leaves the transaction
// open, and the same commit goes through once the reader is done.
TEST_F(SqliteTest, RefusedCommitKeepsTheTransactionAndSucceedsLater) {
    conn->SetBusyTimeout(0);
    for (const char* name : {"first", "second"}) {
        conn->BeginTrans();
        conn->Execute(std::string("INSERT INTO tblAlliance (Name) VALUES ('") + name + "')");
        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open(db.Path().c_str(), &reader), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(reader, "SELECT Name FROM tblAlliance", -1, &read, nullptr);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);  // holds the file's shared lock
        EXPECT_THROW(conn->CommitTrans(), EDatabaseError);
        EXPECT_EQ(conn->TransactionLevel(), 1);
        sqlite3_finalize(read);
        sqlite3_close(reader);
        conn->CommitTrans();
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(db.Scalar(std::string("SELECT COUNT(*) FROM tblAlliance WHERE Name='") + name + "'"), "1");
    }
}

// A file another program holds: the statements of one command share one
// wait. The first waits out the budget (not its own longer timeout), every
// later one, on any connection, gives up at once with the words that say
// who holds the file; a refill (the next command) waits once more, and a
// file let go of meanwhile is read at once.
TEST_F(SqliteTest, StatementsOfOneCommandShareOneWaitForAHeldFile) {
    const int budget = BusyBudget();
    SetBusyBudget(200);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.Path().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TADOConnection other(nullptr);
    other.SetConnectionString(db.ConnectionString());
    other.Open();

    RefillBusyBudget();
    const int waits = BusyWaitCount();
    const auto start = std::chrono::steady_clock::now();
    try {
        conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('first')");
        ADD_FAILURE() << "the write went through";
    } catch (const EDatabaseUnavailable& e) {
        EXPECT_NE(std::string(e.Message()).find("is in use by another program"), std::string::npos) << e.Message();
    }
    for (TADOConnection* c : {conn, &other, conn})
        EXPECT_THROW(c->Execute("SELECT COUNT(*) FROM tblPlayer"), EDatabaseUnavailable);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(BusyWaitCount() - waits, 1);
    EXPECT_GE(waited, std::chrono::milliseconds(190));

    RefillBusyBudget();
    EXPECT_THROW(other.Execute("SELECT COUNT(*) FROM tblPlayer"), EDatabaseUnavailable);
    EXPECT_EQ(BusyWaitCount() - waits, 2);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(conn->Execute("INSERT INTO tblAlliance (Name) VALUES ('later')"), 1);
    EXPECT_EQ(Count("tblAlliance"), "3");
    RefillBusyBudget();
    SetBusyBudget(budget);
}

// A lock let go of while a statement waits: the statement goes through, and
// the wait it took is given back, so that brief locks now and then never add
// up to a refusal.
TEST_F(SqliteTest, AStatementThatGotThroughAfterWaitingGivesItsWaitBack) {
    const int budget = BusyBudget();
    SetBusyBudget(300);
    TScopeGuard restore([budget] { SetBusyBudget(budget); });
    RefillBusyBudget();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.Path().c_str(), &holder), SQLITE_OK);
    TScopeGuard close([holder] { sqlite3_close(holder); });
    for (const char* name : {"first", "second"}) {
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Joined on every way out: a statement that raises fails this test
        // alone, not the whole program on a thread left running.
        std::jthread release([holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        const int waits = BusyWaitCount();
        EXPECT_EQ(conn->Execute(std::string("INSERT INTO tblAlliance (Name) VALUES ('") + name + "')"), 1) << name;
        release.join();
        EXPECT_EQ(BusyWaitCount() - waits, 1) << name;
    }
    EXPECT_EQ(Count("tblAlliance"), "4");
}

TEST_F(SqliteTest, ConnectionOpensOnlyExistingFilesAndClosesItsDataSets) {
    struct Events {
        int before = 0, after = 0;
        void Before(TObject*) { ++before; }
        void After(TObject*) { ++after; }
    } events;
    auto* other = new TADOConnection(owner.get());
    other->BeforeConnect = MakeEvent(&events, &Events::Before);
    other->AfterDisconnect = MakeEvent(&events, &Events::After);
    std::string missing = db.Path() + ".missing";
    other->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + missing + "\";Mode=Share Deny None");
    EXPECT_THROW(other->Open(), EDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(missing));
    other->Close();
    EXPECT_EQ(events.after, 0);  // was never open

    other->SetConnectionString(db.ConnectionString());
    other->Open();
    EXPECT_EQ(events.before, 2);
    EXPECT_EQ(db.Scalar("PRAGMA journal_mode"), "delete");
    auto* q = new TADOQuery(owner.get());
    q->SetConnection(other);
    q->SQL()->Add("select * from tblPlayer");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    other->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(events.after, 1);
    other->Close();
    EXPECT_EQ(events.after, 1);

    EXPECT_EQ(conn->Execute("UPDATE tblPlayer SET Rank = Rank + 1 WHERE AllianceID = 2"), 2);
    EXPECT_EQ(conn->Execute("CREATE TABLE x (a INT)"), 0);
}

TEST_F(SqliteTest, JoinNamesSharedColumnsAfterTheirTablesAndIsReadOnly) {
    TADOQuery* q = Query(
        "select * from tblplayer, tblAlliance where (tblplayer.allianceid=tblalliance.id) order by tblplayer.ID");
    q->Open();
    std::vector<std::string> names;
    for (int i = 0; i < q->FieldCount(); ++i) names.push_back(q->Fields()->Fields(i)->FieldName());
    EXPECT_EQ(names, (std::vector<std::string>{"tblplayer.ID", "tblplayer.Name", "AllianceID", "Rank", "Seen", "Note",
                                               "IsNew", "tblAlliance.ID", "tblAlliance.Name", "Members"}));
    EXPECT_EQ(q->FieldByName("TBLALLIANCE.name")->AsString(), "Wolves");
    EXPECT_EQ(q->FieldByName("tblPlayer.Name")->AsString(), "bob");
    EXPECT_EQ(q->FieldByName("IsNew")->DataType(), ftWord);
    EXPECT_EQ(q->FieldByName("Note")->DataType(), ftMemo);
    EXPECT_EQ(q->FieldByName("tblplayer.Name")->DataType(), ftWideString);
    EXPECT_EQ(q->FieldByName("tblplayer.Name")->Size(), 50);
    EXPECT_FALSE(q->CanModify());
    EXPECT_THROW(q->Edit(), EDatabaseError);

    // Filters and sorts name the joined columns either way.
    q->SetSort("tblAlliance.Name DESC, tblPlayer.Name");
    q->SetFilter("tblAlliance.Name <> 'x'");
    q->SetFiltered(true);
    EXPECT_EQ(Column(q, "tblplayer.Name"), (std::vector<std::string>{"Ann", "bob", "carl"}));
}

TEST_F(SqliteTest, ParametersMatchByNameIgnoringCaseAndByPosition) {
    TADOQuery* q = Query("select * from tblPlayer\nwhere (AllianceID=:ALL) and (Rank >= :minRank) and (Rank <> :all)");
    ASSERT_EQ(q->Parameters()->Count(), 2);
    EXPECT_EQ(q->Parameters()->Items(0)->Name(), "ALL");
    q->Parameters()->ParamByName("all")->SetValue(2);
    q->Parameters()->Items(1)->SetValue("6");  // text compared with an integer column
    q->Open();
    EXPECT_EQ(Column(q), (std::vector<std::string>{"Ann"}));
    EXPECT_THROW(q->Parameters()->ParamByName("nope"), EDatabaseError);

    // New text: the query closes and the parameters are made anew, quotes skipped.
    q->SQL()->Clear();
    q->SQL()->Add("select * from tblPlayer where Name = :Name and Name <> ':skip'");
    EXPECT_FALSE(q->Active());
    ASSERT_EQ(q->Parameters()->Count(), 1);
    q->Parameters()->ParamByName("NAME")->SetValue("BOB");  // NOCASE column
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);

    // Text changed inside BeginUpdate is read as it stands, and after it.
    q->Close();
    q->SQL()->BeginUpdate();
    q->SQL()->SetStrings(0, "select * from tblPlayer where Rank = :Rank");
    ASSERT_EQ(q->Parameters()->Count(), 1);
    EXPECT_EQ(q->Parameters()->Items(0)->Name(), "Rank");
    q->Parameters()->Items(0)->SetValue(7);
    q->Open();
    EXPECT_EQ(Column(q), (std::vector<std::string>{"carl"}));
    q->SQL()->SetStrings(0, "select * from tblPlayer where Rank > :Low");
    q->SQL()->EndUpdate();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->Parameters()->Items(0)->Name(), "Low");
    q->Parameters()->Items(0)->SetValue(6);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    q->SQL()->SetStrings(0, "select * from tblPlayer where Name = :Who");
    q->Parameters()->Items(0)->SetValue("ann");
    q->Open();
    EXPECT_EQ(Column(q), (std::vector<std::string>{"Ann"}));

    TADOQuery* upd = Query("update tblPlayer set Rank = :r where ID = :id");
    upd->Parameters()->ParamByName("R")->SetValue(1);
    upd->Parameters()->ParamByName("ID")->SetValue(1);
    EXPECT_EQ(upd->ExecSQL(), 1);
    EXPECT_EQ(db.Scalar("SELECT Rank FROM tblPlayer WHERE ID = 1"), "1");
}

// An empty text is bound as empty, not as NULL; text of the page's own
// letters reaches the file as its Unicode letters.
TEST_F(SqliteTest, TextParametersReachTheFileAsTheyStand) {
    conn->Execute("INSERT INTO tblAlliance (Name, Members) VALUES ('', 3), (NULL, 4)");
    TADOQuery* q = Query("select Members from tblAlliance where Name = :Name");
    q->Parameters()->ParamByName("Name")->SetValue(AnsiString());
    q->Open();
    EXPECT_EQ(Column(q, "Members"), (std::vector<std::string>{"3"}));
    const int page = CodePage::Active().Number();
    CodePage::SetActive(1252);
    TADOQuery* upd = Query("update tblAlliance set Name = :Name where Members = 4");
    upd->Parameters()->ParamByName("Name")->SetValue(AnsiString("Caf\xE9 L\xF6we"));
    EXPECT_EQ(upd->ExecSQL(), 1);
    CodePage::SetActive(page);
    EXPECT_EQ(db.Scalar("SELECT Name FROM tblAlliance WHERE Members = 4"), "Café Löwe");
}

TEST_F(SqliteTest, EditableQueriesWriteBackAndPutTheNewRowidInTheKey) {
    TADOQuery* q = Query("select * from tblAlliance");
    q->Open();
    EXPECT_TRUE(q->CanModify());
    EXPECT_EQ(q->UpdateTable(), "tblAlliance");
    q->Append();
    q->FieldByName("Name")->SetAsString("A's");
    q->Post();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(db.Scalar("SELECT Name FROM tblAlliance WHERE ID = 3"), "A's");

    // An edit writes only the changed fields: a change made meanwhile survives.
    db.Exec("UPDATE tblAlliance SET Members = 42 WHERE ID = 3");
    q->Edit();
    q->FieldByName("Name")->SetAsString("Bears");
    q->Post();
    EXPECT_EQ(db.Scalar("SELECT Name || '/' || Members FROM tblAlliance WHERE ID = 3"), "Bears/42");
    EXPECT_EQ(q->FieldByName("Members")->AsString(), "");  // the snapshot, until read again
    q->Refresh();
    EXPECT_EQ(q->FieldByName("Name")->AsString(), "Bears");
    EXPECT_EQ(q->FieldByName("Members")->AsInteger(), 42);

    // The row is gone from the file: the post fails and the edit stays.
    db.Exec("DELETE FROM tblAlliance WHERE ID = 3");
    q->Edit();
    q->FieldByName("Members")->SetAsInteger(1);
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();

    q->First();
    q->Delete();
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name) FROM tblAlliance"), "Wolves");

    // A refused insert (the unique index) leaves the record being inserted.
    TADOQuery* players = Query("select * from tblPlayer");
    players->Open();
    players->Append();
    players->FieldByName("Name")->SetAsString("BOB");
    EXPECT_THROW(players->Post(), EDatabaseError);
    EXPECT_EQ(players->State(), dsInsert);
    players->Cancel();
    EXPECT_EQ(players->RecordCount(), 3);
}

// Each write names the columns it changes, also when the one before changed
// others, and a data set opened on another table writes that table.
TEST_F(SqliteTest, SuccessiveWritesOfOtherColumnsOrTablesWriteOnlyTheirOwn) {
    TADOQuery* q = Query("select * from tblAlliance where ID=2");
    q->Open();
    auto edit = [&](const char* Field, const std::string& Value) {
        q->Edit();
        q->FieldByName(Field)->SetAsString(Value);
        q->Post();
    };
    edit("Name", "Bears");
    edit("Members", "7");
    edit("Name", "Owls");
    q->Edit();
    q->FieldByName("Name")->SetAsString("Cats");
    q->FieldByName("Members")->SetAsString("8");
    q->Post();
    edit("Members", "9");
    EXPECT_EQ(db.Scalar("SELECT Name || '/' || Members FROM tblAlliance WHERE ID = 2"), "Cats/9");
    q->Append();
    q->FieldByName("Name")->SetAsString("Foxes");
    q->Post();
    edit("Name", "Hares");
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name || '/' || ifnull(Members, '-')) FROM tblAlliance"),
              "<none>/0,Cats/9,Hares/-");

    q->SQL()->SetText("select * from tblPlayer where ID=1");
    q->Open();
    edit("Name", "Bobby");
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name) FROM (SELECT Name FROM tblPlayer ORDER BY ID)"), "Bobby,Ann,carl");
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name) FROM tblAlliance"), "<none>,Cats,Hares");
}

// The tests' reading of one value tells a missing row from a stored name:
// "<none>" is the name of the alliance of players without one. Neither it
// nor the fixtures' writing takes a statement that fails for an answer.
TEST_F(SqliteTest, OneValueReadForATestTellsNoRowFromAStoredName) {
    EXPECT_EQ(db.Scalar("SELECT Name FROM tblAlliance WHERE ID = 1"), "<none>");
    EXPECT_EQ(db.Scalar("SELECT Members FROM tblAlliance WHERE ID = 1"), "0");
    EXPECT_EQ(db.Scalar("SELECT Note FROM tblPlayer WHERE ID = 1"), "<null>");
    for (const char* missing : {"SELECT Name FROM tblAlliance WHERE ID = 9", "SELECT Name FROM tblPlayer WHERE 0"}) {
        EXPECT_EQ(db.Scalar(missing), sqltest::kNoRow) << missing;
        EXPECT_NE(db.Scalar(missing), "<none>") << missing;
    }
    // A statement that fails is no answer either.
    EXPECT_THROW(db.Scalar("SELECT Name FROM tblAliance"), std::runtime_error);
    EXPECT_THROW(db.Exec("INSERT INTO tblAliance (Name) VALUES ('Evil')"), std::runtime_error);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblAlliance WHERE Name = 'Evil'"), "0");
}

// A field is found by the name it has now, among the fields the data set has now.
TEST_F(SqliteTest, FieldsAreFoundByTheirCurrentNamesAfterRenamesAndReopens) {
    TADOQuery* q = Query("select ID, Name, Rank from tblPlayer");
    q->Open();
    TField* name = q->FieldByName("Name");
    EXPECT_EQ(q->FindField("NAME"), name);
    name->SetFieldName("Title");
    EXPECT_EQ(q->FindField("Name"), nullptr);
    EXPECT_EQ(q->FindField("NAME"), nullptr);
    EXPECT_EQ(q->FindField("title"), name);
    name->SetFieldName("Name");
    EXPECT_EQ(q->FindField("NAME"), name);

    q->Close();
    q->SQL()->SetText("select Rank, Name from tblPlayer");
    q->Open();
    TField* reopened = q->FieldByName("Name");
    EXPECT_EQ(q->Fields()->IndexOf(reopened), 1);
    EXPECT_EQ(q->FindField("ID"), nullptr);
    EXPECT_EQ(reopened->AsString(), "bob");
}

TEST_F(SqliteTest, BatchModeChangesOnlyTheRowsHeld) {
    auto* t = new TADOTable(owner.get());
    t->SetConnection(conn);
    t->SetTableName("tblPlayer");
    t->SetIndexName("Name");
    t->SetLockType(ltBatchOptimistic);
    t->Open();
    EXPECT_EQ(Column(t), (std::vector<std::string>{"Ann", "bob", "carl"}));  // ordered by the Name index
    t->First();
    t->Edit();
    t->FieldByName("Rank")->SetAsInteger(100);
    t->Post();
    t->Last();
    t->Delete();
    t->Append();
    t->FieldByName("Name")->SetAsString("dan");
    t->Post();
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(db.Scalar("SELECT group_concat(Name || Rank) FROM tblPlayer ORDER BY ID"), "bob5,Ann9,carl7");

    t->SetIndexName("Rank");  // no such index: the column itself
    EXPECT_EQ(Column(t), (std::vector<std::string>{"bob", "carl", "Ann"}));
}

TEST_F(SqliteTest, DatesAndTextRoundTripExactly) {
    TADOQuery* q = Query("select * from tblPlayer where ID = :ID");
    q->Parameters()->ParamByName("ID")->SetValue(1);
    q->Open();
    const TDateTime when = EncodeDate(2024, 3, 8) + EncodeTime(14, 5, 9, 0);
    const TDateTime old = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));  // -1.25
    AnsiString cyrillic = FromUtf8Literal("Пётр");
    q->Edit();
    q->FieldByName("Seen")->SetAsDateTime(when);
    q->FieldByName("Note")->SetAsString(cyrillic);
    q->Post();
    EXPECT_EQ(db.Scalar("SELECT Seen FROM tblPlayer WHERE ID = 1"), "2024-03-08 14:05:09");
    EXPECT_EQ(db.Scalar("SELECT Note FROM tblPlayer WHERE ID = 1"), "Пётр");

    TADOQuery* back = Query("select * from tblPlayer where Seen = :DT");
    back->Parameters()->ParamByName("dt")->SetValue(VarFromDateTime(when));
    back->Open();
    ASSERT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(back->FieldByName("Seen")->AsDateTime(), when);
    EXPECT_EQ(back->FieldByName("Note")->AsString(), cyrillic);

    q->Edit();
    q->FieldByName("Seen")->SetAsDateTime(old);
    q->Post();
    EXPECT_EQ(db.Scalar("SELECT Seen FROM tblPlayer WHERE ID = 1"), "1899-12-29 06:00:00");
    q->Refresh();
    EXPECT_EQ(q->FieldByName("Seen")->AsDateTime(), old);
}

TEST_F(SqliteTest, AQueryIsReadUnderTheCodePageOfTheMoment) {
    // The same bytes of a statement are other letters under another page.
    const int page = CodePage::Active().Number();
    TADOQuery* q = Query("select unicode('\xE9') as U");
    CodePage::SetActive(1251);
    q->Open();
    EXPECT_EQ(q->FieldByName("U")->AsInteger(), 0x439);
    CodePage::SetActive(1252);
    q->Refresh();
    EXPECT_EQ(q->FieldByName("U")->AsInteger(), 0xE9);
    CodePage::SetActive(page);
}

TEST_F(SqliteTest, PersistentFieldsBindByNameAndAMissingColumnFailsTheOpen) {
    TADOQuery* q = Query("select * from tblAlliance");
    auto* name = new TStringField(owner.get());
    name->SetFieldName("name");
    name->SetSize(50);
    name->SetDisplayLabel("Alliance");
    name->SetDataSet(q);
    q->Open();
    EXPECT_EQ(q->FieldCount(), 1);
    EXPECT_EQ(q->FieldByName("Name")->DisplayLabel(), "Alliance");
    EXPECT_EQ(Column(q), (std::vector<std::string>{"<none>", "Wolves"}));
    q->Close();

    auto* gone = new TIntegerField(owner.get());
    gone->SetFieldName("Score");
    gone->SetDataSet(q);
    try {
        q->Open();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Score' not found");
    }
    EXPECT_FALSE(q->Active());
}

}  // namespace
