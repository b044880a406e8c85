/*
 * Builds, for each fixture, a six-row Fleet table in a fresh SQLite file under the temporary
 * directory, and a grid fixture that reads it through an ADO connection and a query ordered by ID.
 * FleetGridTest::SetUp creates the connection, the query, the data source and a TDBGridGx with
 * Name, Metal, Debris and Seen columns, all owned by the form. It opens the query only after the
 * grid is bound, then shows the form and pumps messages, so tests start with painted rows.
 * TearDown frees everything with the form. Ids reads the record order and leaves the current
 * record where it was.
 */
#pragma once
// Fixtures of the data-service tests: a small fleet table in a temporary
// SQLite file (texts with quotes, nulls in every kind of column, dates) read
// through a query, and a shown grid over it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grid/DBGridGx.h"
#include "platform/db/AdoDataSets.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputSimulation.h"
#include "tests/support/SqlValue.h"

namespace featuretest {

// ID  Name         Metal  Debris  Seen
//  1  Alpha          100    1.5   2024-03-01
//  2  Beta           250   null   2024-03-08 12:00
//  3  O'Neil         500   3.25   2024-03-09
//  4  Gamma          750    4     null
//  5  null          1000    5     2024-04-01
//  6  Alpha Prime     50   null   2023-12-31
class FleetDatabase {
public:
    FleetDatabase() {
        // The process id plus a per-process counter gives every FleetDatabase its own directory,
        // so a second one created inside a test never shares a file with the fixture's, nor with a
        // parallel test process.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("tesk-features-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "fleet.mdb").string();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        // The doubled quote in 'O''Neil' is SQL escaping, so the stored text is O'Neil with one
        // apostrophe.
        sqltest::Exec(db,
                     "CREATE TABLE Fleet (ID INTEGER PRIMARY KEY, Name VARCHAR(30), Metal INTEGER, Debris REAL, "
                     "Seen DATETIME);"
                     "INSERT INTO Fleet VALUES (1, 'Alpha', 100, 1.5, '2024-03-01 00:00:00');"
                     "INSERT INTO Fleet VALUES (2, 'Beta', 250, NULL, '2024-03-08 12:00:00');"
                     "INSERT INTO Fleet VALUES (3, 'O''Neil', 500, 3.25, '2024-03-09 00:00:00');"
                     "INSERT INTO Fleet VALUES (4, 'Gamma', 750, 4, NULL);"
                     "INSERT INTO Fleet VALUES (5, NULL, 1000, 5, '2024-04-01 00:00:00');"
                     "INSERT INTO Fleet VALUES (6, 'Alpha Prime', 50, NULL, '2023-12-31 00:00:00');");
        sqlite3_close(db);
    }
    // The error_code overload of remove_all reports a failure in ec instead of throwing, so a
    // leftover or locked file cannot throw out of the destructor.
    ~FleetDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    AnsiString ConnectionString() const { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_ + ";"; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

class FleetGridTest : public testing::Test {
protected:
    void SetUp() override {
        form = CreateForm<TForm>(nullptr);
        form->SetName("Form");
        form->SetBounds(40, 40, 560, 300);
        connection = new TADOConnection(form);
        connection->SetLoginPrompt(false);
        connection->SetConnectionString(db.ConnectionString());
        query = new TADOQuery(form);
        query->SetConnection(connection);
        query->SQL()->SetText("SELECT * FROM Fleet ORDER BY ID");
        source = new TDataSource(form);
        source->SetDataSet(query);
        grid = new TDBGridGx(form);
        grid->SetName("Grid");
        grid->SetParent(form);
        grid->SetBorderStyle(bsNone);
        grid->SetBounds(10, 10, 520, 240);
        // The added order fixes the column indices: Name 0, Metal 1, Debris 2, Seen 3.
        for (const char* n : {"Name", "Metal", "Debris", "Seen"}) grid->Columns()->Add()->SetFieldName(n);
        grid->SetDataSource(source);
        query->Open();
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        FreeObject(form);
        Application->ProcessMessages();
    }
    TColumnGx* Column(const char* FieldName) {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Columns()->Items(i)->FieldName() == FieldName) return grid->Columns()->Items(i);
        return nullptr;
    }
    // The IDs of the records the query shows, in order; the current record stays.
    std::vector<int> Ids() {
        std::vector<int> ids;
        // An empty query has no bookmark to take, and an empty TBookmarkStr then means there is
        // nothing to go back to.
        TBookmarkStr bookmark = query->IsEmpty() ? TBookmarkStr() : query->Bookmark();
        // Disabling controls keeps the grid from following the walk through every record.
        query->DisableControls();
        for (query->First(); !query->Eof(); query->Next()) ids.push_back(query->FieldByName("ID")->AsInteger());
        if (!bookmark.empty()) query->GotoBookmark(bookmark);
        query->EnableControls();
        return ids;
    }

    FleetDatabase db;
    TForm* form = nullptr;
    TADOConnection* connection = nullptr;
    TADOQuery* query = nullptr;
    TDataSource* source = nullptr;
    TDBGridGx* grid = nullptr;
};

}  // namespace featuretest
