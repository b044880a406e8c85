/*
 * Builds the shared fixture of the clipboard tests. ItemDatabase writes a fresh SQLite file
 * holding an Item table filled from Items() and an empty Copy table with the same columns.
 * ClipboardTest opens both tables through one connection, shows each behind its own grid on one
 * form, and swaps in an in-memory clipboard and scripted dialogs for the length of each test.
 * Export and Import run a writer or reader class over a memory stream. Rows reads a data set back
 * as strings, so a test can compare what was pasted with Items().
 */
#pragma once
// Fixtures of the grid clipboard tests: a table whose texts hold separators,
// quotes, braces and line breaks, an empty table of the same shape to paste
// into, a grid over each on a shown form, the in-memory clipboard and
// scripted dialogs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grid/DBGridGxImpExp.h"
#include "platform/db/AdoDataSets.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Services.h"
#include "tests/support/SqlValue.h"

namespace cliptest {

// Item and Copy: ID, Name, Amount (integer), Price (real), Note. Item holds
// the rows below; Copy is empty.
struct TItem {
    int Id;
    const char* Name;
    int Amount;
    const char* Price;  // SQL literal, "NULL" for none
    // Bound as text, so row 4's empty note is stored as an empty string, not as null.
    const char* Note;
};

// Built once on first call and shared by the constructor and ResetItems, so both write the same
// four rows.
inline const std::vector<TItem>& Items() {
    static const std::vector<TItem> items = {
        {1, "alpha", 10, "1.5", "plain"},
        {2, "b;eta \"q\"", 20, "NULL", "line1\r\nline2"},
        {3, "gam{m}a\\", -30, "2.25", "tab\there"},
        {4, "delta", 40, "0.5", ""},
    };
    return items;
}

class ItemDatabase {
public:
    ItemDatabase() {
        // Counts the databases made in this process. Together with the process id it gives each
        // fixture its own directory, so successive tests and parallel test processes never share a
        // file.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("tesk-clip-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "items.mdb").string();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        const char* shape = " (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Amount INTEGER, Price REAL, Note VARCHAR(80))";
        // Both tables get the same column list, so the grid over Copy has the same fields to paste
        // into as the grid over Item.
        Exec(db, std::string("CREATE TABLE Item") + shape + "; CREATE TABLE Copy" + shape);
        for (const TItem& i : Items()) {
            sqlite3_stmt* st = nullptr;
            // Price is spliced in as SQL text rather than bound, so "NULL" becomes a real null and
            // the other prices become REAL values. Because of that, Note is placeholder 4, not 5.
            const std::string sql = std::string("INSERT INTO Item VALUES (?, ?, ?, ") + i.Price + ", ?)";
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            sqlite3_bind_int(st, 1, i.Id);
            // SQLITE_STATIC is enough here because the texts are literals held by the static
            // Items() vector, which outlives the statement.
            sqlite3_bind_text(st, 2, i.Name, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, i.Amount);
            sqlite3_bind_text(st, 4, i.Note, -1, SQLITE_STATIC);
            // A single step runs the insert. Each row gets its own statement because the SQL
            // differs by its Price literal.
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    ~ItemDatabase() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    AnsiString ConnectionString() const { return "Data Source=" + path_; }

private:
    static void Exec(sqlite3* db, const std::string& sql) { sqltest::Exec(db, sql); }
    std::filesystem::path dir_;
    std::string path_;
};

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        // Installed before any control exists, so the grids' clipboard traffic goes to memory. The
        // pointer is kept so ClipboardBytes can read back what was put.
        clipboard = std::make_shared<TMemoryClipboardBackend>();
        SetClipboardBackend(clipboard);
        dialogs = std::make_shared<TScriptedDialogService>();
        SetDialogService(dialogs);
        // Owns every component made below, so freeing it in TearDown frees the connection,
        // queries, sources and grids.
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(40, 40, 700, 400);
        connection = new TADOConnection(form);
        connection->SetLoginPrompt(false);
        connection->SetConnectionString(db.ConnectionString());
        // ORDER BY ID keeps the row order equal to the order of Items().
        items = MakeQuery("SELECT * FROM Item ORDER BY ID");
        copies = MakeQuery("SELECT * FROM Copy ORDER BY ID");
        // The source grid sits at top 10 and the target at top 300, each 150 high, so both fit the
        // 400-high form without overlapping.
        grid = MakeGrid(items, 10);
        target = MakeGrid(copies, 300);
        // The form is shown before the queries open, and messages are processed afterwards so the
        // grids are laid out when a test starts.
        form->Show();
        items->Open();
        copies->Open();
        Application->ProcessMessages();
    }
    void TearDown() override {
        // The form is freed and messages are pumped before the clipboard and dialog services are
        // removed.
        FreeObject(form);
        Application->ProcessMessages();
        SetClipboardBackend(nullptr);
        SetDialogService(nullptr);
    }
    TADOQuery* MakeQuery(const char* Sql) {
        auto* q = new TADOQuery(form);
        q->SetConnection(connection);
        q->SQL()->SetText(Sql);
        return q;
    }
    // A grid with the Name, Amount, Price and Note columns.
    TDBGridGx* MakeGrid(TDataSet* DataSet, int Top) {
        auto* source = new TDataSource(form);
        source->SetDataSet(DataSet);
        auto* g = new TDBGridGx(form);
        g->SetParent(form);
        g->SetBounds(10, Top, 600, 150);
        g->SetDataSource(source);
        for (const char* n : {"Name", "Amount", "Price", "Note"}) g->Columns()->Add()->SetFieldName(n);
        return g;
    }
    // Puts the Item table back as it started and reads it again.
    void ResetItems() {
        items->Close();
        std::string sql = "DELETE FROM Item;";
        // Values are quoted straight into the SQL here, so this only restores rows whose Name and
        // Note hold no single quote, which none of Items() does. SQLite keeps the backslash and
        // the line breaks literally.
        for (const TItem& i : Items())
            sql += "INSERT INTO Item VALUES (" + std::to_string(i.Id) + ", '" + i.Name + "', " + std::to_string(i.Amount) +
                   ", " + i.Price + ", '" + i.Note + "');";
        connection->Execute(sql);
        items->Open();
    }
    TColumnGx* Column(TCustomDBGridGx* g, int Index) { return g->Columns()->Items(Index); }
    TBookmarkStr BookmarkOf(TDataSet* ds, int Id) {
        // The Locate result is ignored. The call still moves the current record, so after
        // SelectRectangle the current record is Id2.
        ds->Locate("ID", Id, {});
        return ds->Bookmark();
    }
    // The rectangle from column C1 of record Id1 to column C2 of record Id2.
    void SelectRectangle(int C1, int Id1, int C2, int Id2) {
        const TBookmarkStr from = BookmarkOf(items, Id1), to = BookmarkOf(items, Id2);
        // The first call anchors a corner without extending. The second, passing true, extends the
        // selection to the other corner.
        grid->Selection()->Rect()->Select(C1, from, false);
        grid->Selection()->Rect()->Select(C2, to, true);
        ASSERT_EQ(grid->Selection()->SelectionType(), gstRectangle);
    }
    void SelectRecords(std::initializer_list<int> Ids) {
        for (int id : Ids) {
            items->Locate("ID", id, {});
            grid->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    // What a writer gives for the grid's selection (or all of it).
    template <class T>
    std::string Export(bool All = false, TCustomDBGridGx* Grid = nullptr) {
        TMemoryStream s;
        // A null Grid falls back to the source grid.
        WriteGridToExportStream(ExportClassOf<T>(), Grid ? Grid : grid, &s, All);
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
    template <class T>
    void Import(const std::string& Bytes, TCustomDBGridGx* Grid, bool All = false) {
        TMemoryStream s;
        // Empty input leaves the stream empty. The position is reset so the reader starts at the
        // first byte.
        if (!Bytes.empty()) s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        s.SetPosition(0);
        ReadGridFromImportStream(ImportClassOf<T>(), Grid, &s, All);
    }
    // Every row of a data set as text cells, in its order, the position kept.
    static std::vector<std::vector<std::string>> Rows(TDataSet* ds, std::vector<const char*> Fields = {"Name", "Amount", "Price", "Note"}) {
        std::vector<std::vector<std::string>> rows;
        // The bookmark is taken and controls are disabled so the walk neither scrolls the grids
        // nor leaves the cursor on the last row. The bookmark is restored only if one existed and
        // it still points at a record.
        const TBookmarkStr at = ds->Bookmark();
        ds->DisableControls();
        ds->First();
        while (!ds->Eof()) {
            std::vector<std::string> row;
            for (const char* f : Fields) row.push_back(ds->FieldByName(f)->IsNull() ? "<null>" : ds->FieldByName(f)->AsString());
            rows.push_back(row);
            ds->Next();
        }
        if (!at.empty() && ds->BookmarkValid(at)) ds->GotoBookmark(at);
        ds->EnableControls();
        return rows;
    }
    std::string ClipboardBytes(TClipboardFormat Format) {
        std::string data;
        clipboard->GetData(ClipboardFormatMimeType(Format), data);
        return data;
    }

    // Declared first, so it is built before SetUp reads its connection string and destroyed after
    // the other fields.
    ItemDatabase db;
    std::shared_ptr<TMemoryClipboardBackend> clipboard;
    std::shared_ptr<TScriptedDialogService> dialogs;
    TForm* form = nullptr;
    TADOConnection* connection = nullptr;
    TADOQuery* items = nullptr;
    TADOQuery* copies = nullptr;
    TDBGridGx* grid = nullptr;
    TDBGridGx* target = nullptr;
};

}  // namespace cliptest
