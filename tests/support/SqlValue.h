#pragma once
// SQL run and one value read straight through the C API, for tests that
// set up and check what a file holds. A query that finds no row answers kNoRow, which holds a
// zero byte: no text read from SQLite can, so a stored name such as "<none>"
// (the alliance of players without one) is never taken for a missing row.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace sqltest {

// Runs the statements; one that fails raises, so that a fixture whose SQL is
// wrong cannot pass for one that holds its rows.
inline void Exec(sqlite3* Db, const std::string& Sql) {
    char* error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(Db);
        sqlite3_free(error);
        throw std::runtime_error(Sql + ": " + message);
    }
}

inline const std::string kNoRow{"\0(no row)", 9};

// The first column of the first row as text, NullText for NULL, kNoRow
// without a row. A statement that fails raises, so that a typo in a query
// cannot pass for an answer.
inline std::string FirstValue(sqlite3* Db, const std::string& Sql, const char* NullText = "<null>") {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(Sql + ": " + sqlite3_errmsg(Db));
    const int step = sqlite3_step(stmt);
    std::string value = kNoRow;
    if (step == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        value = text ? reinterpret_cast<const char*>(text) : NullText;
    }
    sqlite3_finalize(stmt);
    if (step != SQLITE_ROW && step != SQLITE_DONE) throw std::runtime_error(Sql + ": " + sqlite3_errmsg(Db));
    return value;
}

}  // namespace sqltest
