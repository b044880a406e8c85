/*
 * Opens the SQLite file a connection string names, and runs statements and nested transactions on
 * it, with names compared by the code page collation. A busy handler waits for locks held by other
 * programs. Each wait is bounded by the connection's timeout and by a per-thread budget that is
 * refilled between commands. Statements are prepared through TSqliteStatement, which takes an idle
 * prepared statement of the same text from the connection's cache and gives it back when it goes
 * out of scope. It is given back only if the same file is still open. TTransactionScope pairs
 * BeginTrans with a commit or a guaranteed rollback.
 */
#include "platform/db/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/db/AdoDataSets.h"
#include "platform/db/SqliteCollation.h"

namespace {

AnsiString TrimBlanks(const AnsiString& s) {
    // Any byte up to and including the space counts as a blank, control characters among them.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

struct TBusyBudget {
    // Budget is the limit in milliseconds, Spent is what was waited since the last refill, and
    // Waits counts statements that began to wait; only Spent is ever reset.
    int Budget = 1000;
    int Spent = 0;
    int Waits = 0;
};

TBusyBudget& ThreadBudget() {
    // thread_local gives each thread its own budget, so one thread's waits never spend another's.
    static thread_local TBusyBudget budget;
    return budget;
}

}  // namespace

// A negative value is clamped to 0, which makes every statement that finds the file locked fail at
// once.
void SetBusyBudget(int Milliseconds) { ThreadBudget().Budget = std::max(0, Milliseconds); }

int BusyBudget() { return ThreadBudget().Budget; }

void RefillBusyBudget() { ThreadBudget().Spent = 0; }

int BusyWaitCount() { return ThreadBudget().Waits; }

// The engine's busy handler: 1 to try the statement again, 0 to give up.
// Short sleeps first, as most locks are let go of quickly.
int WaitWhileHeld(void* Connection, int Count) {
    auto* connection = static_cast<TADOConnection*>(Connection);
    TBusyBudget& budget = ThreadBudget();
    // Count 0 is the first call for the current lock, so the per-statement total starts over here.
    if (Count == 0) connection->statementWaited_ = 0;
    // Example: with Budget 1000, Spent 990, a timeout of 5000 and nothing waited yet, left is 10
    // ms.
    const int left = std::min(budget.Budget - budget.Spent, connection->busyTimeout_ - connection->statementWaited_);
    if (left <= 0) return 0;
    if (Count == 0) ++budget.Waits;
    // Counts 0 to 3 sleep 1, 2, 4 and 8 ms, and later counts sleep 20 ms, never more than what is
    // left.
    const int step = std::min(left, Count < 4 ? 1 << Count : 20);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_sleep(step);
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The measured time is used when the sleep overran; otherwise the requested step is counted,
    // so each retry spends at least its step.
    const int spent = std::max(step, static_cast<int>(slept.count()));
    budget.Spent += spent;
    connection->statementWaited_ += spent;
    return 1;
}

AnsiString ConnectionStringValue(const AnsiString& connectionString, const AnsiString& key) {
    // Segments without '=' are skipped, and the first key that matches wins. In Data
    // Source="a;b.db" the quotes keep the ';' in the value; text after a closing quote, up to the
    // next ';', is dropped. A quote that is never closed runs to the end.
    size_t pos = 0;
    const AnsiString& s = connectionString;
    while (pos < s.size()) {
        size_t eq = s.find('=', pos);
        size_t semi = s.find(';', pos);
        if (eq == AnsiString::npos || (semi != AnsiString::npos && semi < eq)) {
            if (semi == AnsiString::npos) break;
            pos = semi + 1;
            continue;
        }
        AnsiString name = TrimBlanks(s.substr(pos, eq - pos));
        size_t v = eq + 1;
        while (v < s.size() && (s[v] == ' ' || s[v] == '\t')) ++v;
        AnsiString value;
        size_t next;
        if (v < s.size() && s[v] == '"') {
            size_t close = s.find('"', v + 1);
            if (close == AnsiString::npos) close = s.size();
            value = s.substr(v + 1, close - v - 1);
            next = s.find(';', close);
        } else {
            next = s.find(';', v);
            value = TrimBlanks(s.substr(v, (next == AnsiString::npos ? s.size() : next) - v));
        }
        if (SameText(name, key)) return value;
        if (next == AnsiString::npos) break;
        pos = next + 1;
    }
    return AnsiString();
}

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

void TADOConnection::BeforeDestruction() {
    // Disconnects without the disconnect events.
    if (!InState(csDestroying) && db_) Disconnect(false);
    TComponent::BeforeDestruction();
}

TADOConnection::~TADOConnection() {
    Disconnect(false);
    // The list is copied because a data set may unregister itself while it is told.
    for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(dataSets_)) ds->ConnectionDestroyed();
}

void TADOConnection::SetConnectionString(const AnsiString& Value) { connectionString_ = Value; }

void TADOConnection::SetConnected(bool Value) {
    if (Value)
        Open();
    else
        Close();
}

void TADOConnection::SetBusyTimeout(int Milliseconds) { busyTimeout_ = Milliseconds; }

void TADOConnection::Open() {
    if (db_) return;
    // BeforeConnect runs before the path is read, so its handler can still change the connection
    // string.
    if (BeforeConnect) BeforeConnect(this);
    AnsiString path = FilePath();
    if (path.empty()) throw EDatabaseError("The connection string names no Data Source");
    // One thread uses a connection, so the engine's own locking is not needed.
    int flags = (mode_ == cmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);  // a file name is the system's bytes
    if (rc != SQLITE_OK) {
        AnsiString message = db ? Utf8ToAnsi(sqlite3_errmsg(db)) : AnsiString("out of memory");
        // A failed open may still have made a handle, which must be closed too.
        sqlite3_close(db);
        throw EDatabaseError("Cannot open the database \"" + FileNameAsText(path) + "\": " + message);
    }
    // Name indexes are built with the code page's fold; the engine's own
    // NOCASE must never touch them.
    if (!InstallCodePageCollation(db)) {
        AnsiString message = Utf8ToAnsi(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EDatabaseError("Cannot open the database \"" + FileNameAsText(path) + "\": " + message);
    }
    // db_ is set only once the collation is in place, so any failure above leaves the connection
    // closed.
    db_ = db;
    level_ = 0;
    // Extended codes are turned on here; other methods mask them with 0xff where only the primary
    // code matters.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &WaitWhileHeld, this);
    // A file that is no database fails at its first real statement, not here.
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    if (AfterConnect) AfterConnect(this);
}

void TADOConnection::Close() { Disconnect(true); }

void TADOConnection::Disconnect(bool fireEvents) {
    if (!db_) return;
    if (fireEvents && BeforeDisconnect) BeforeDisconnect(this);
    for (TCustomADODataSet* ds : std::vector<TCustomADODataSet*>(dataSets_)) ds->Close();
    // Kept statements are finalised before the close. Bumping opened_ makes any statement still in
    // use finalise itself rather than join the cache of a later file.
    FinalizeCached();
    ++opened_;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    const int open = level_;
    level_ = 0;
    // Closing with a transaction open loses it, so AfterRollback reports level 1.
    if (open > 0) EndedByRollback(1);
    if (fireEvents && AfterDisconnect) AfterDisconnect(this);
}

void TADOConnection::BackupTo(const AnsiString& FileName) {
    sqlite3* source = Handle();
    const std::string target = FileName;
    const std::string temporary = target + ".tmp";
    AnsiString failure;
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main")) {
            // A step of -1 copies every page in one go; the outcome is read from
            // sqlite3_backup_finish.
            sqlite3_backup_step(backup, -1);
            if (sqlite3_backup_finish(backup) != SQLITE_OK) failure = Utf8ToAnsi(sqlite3_errmsg(copy));
        } else {
            failure = Utf8ToAnsi(sqlite3_errmsg(copy));
        }
    } else {
        failure = copy ? Utf8ToAnsi(sqlite3_errmsg(copy)) : AnsiString("out of memory");
    }
    sqlite3_close(copy);
    // The rename happens only after the copy is closed and found complete. On any failure the
    // temporary file is removed, so the target stays as it was.
    if (failure.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) failure = std::strerror(errno);
    if (!failure.empty()) {
        std::remove(temporary.c_str());
        throw EDatabaseError("Cannot copy the database to \"" + FileNameAsText(FileName) + "\": " + failure);
    }
}

sqlite3* TADOConnection::Handle() const {
    if (!db_) throw EDatabaseError("Connection is not open");
    return db_;
}

// The mask reduces an extended code to its primary code.
bool TADOConnection::LastErrorIsDamage() const { return db_ && (sqlite3_errcode(db_) & 0xff) == SQLITE_CORRUPT; }

bool TADOConnection::LastErrorIsFullDisk() const {
    if (!db_) return false;
    const int code = sqlite3_errcode(db_) & 0xff;
    // A write cut short by a quota or a size limit is told as an I/O error.
    const int error = sqlite3_system_errno(db_);
    return code == SQLITE_FULL || (code == SQLITE_IOERR && (error == ENOSPC || error == EFBIG || error == EDQUOT));
}

bool TADOConnection::FileReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void TADOConnection::RaiseError(const AnsiString& context) const {
    // A file another program holds, or one that is gone, is told as such:
    // the engine's own words ("database is locked", "attempt to write a
    // readonly database") read like a fault of the data.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_OK;
    // Lock conflicts are checked first. The moved-file case then compares the full extended code,
    // because SQLITE_READONLY_DBMOVED shares its primary code with the plain read-only case
    // handled below.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw EDatabaseUnavailable("The database \"" + FileNameAsText(FilePath()) +
                                   "\" is in use by another program; try again once it has let go of the file");
    if (code == SQLITE_READONLY_DBMOVED)
        throw EDatabaseUnavailable("The database \"" + FileNameAsText(FilePath()) +
                                   "\" is gone: it was deleted or moved while Tesk had it open");
    AnsiString message = db_ ? Utf8ToAnsi(sqlite3_errmsg(db_)) : AnsiString("Connection is not open");
    // The engine's words name no file.
    if ((code & 0xff) == SQLITE_READONLY)
        message = "The database \"" + FileNameAsText(FilePath()) + "\" cannot be written (" + message + ")";
    // The context goes before every message, including the damaged case.
    if (!context.empty()) message = context + ": " + message;
    if (LastErrorIsDamage()) throw EDatabaseDamaged(message);
    throw EDatabaseError(message);
}

AnsiString TADOConnection::FilePath() const { return ConnectionStringValue(connectionString_, "Data Source"); }

// BEGIN and COMMIT run once per imported report: kept prepared, not parsed
// each time.
void TADOConnection::RunKeptStatement(const std::string& Sql) {
    // The constructor raises when preparing fails, and Step raises when running fails, so a failed
    // BEGIN or COMMIT never reaches the level bookkeeping of the caller.
    TSqliteStatement statement(*this, Sql);
    statement.Step();
}

int TADOConnection::BeginTrans() {
    // A file opened for reading only refuses the write lock; its
    // transactions read, and a write among them fails with its own reason.
    if (level_ == 0)
        RunKeptStatement(FileReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE");
    else
        RunKeptStatement("SAVEPOINT t" + std::to_string(level_ + 1));
    return ++level_;
}

void TADOConnection::CommitTrans() {
    sqlite3* db = Handle();
    if (level_ == 0) throw EDatabaseError("No transaction is active");
    // Autocommit while level_ is above 0 means the engine already ended the transaction.
    if (sqlite3_get_autocommit(db)) {
        // The engine rolled the whole transaction back after an earlier error.
        level_ = 0;
        EndedByRollback(1);
        throw EDatabaseError("The transaction was rolled back by the database");
    }
    // Level 1 commits and deeper levels release their savepoint. AfterCommit receives the level
    // that ended.
    RunKeptStatement(level_ == 1 ? std::string("COMMIT") : "RELEASE t" + std::to_string(level_));
    --level_;
    if (AfterCommit) AfterCommit(this, level_ + 1);
}

void TADOConnection::RollbackTrans() {
    sqlite3* db = Handle();
    if (level_ == 0) throw EDatabaseError("No transaction is active");
    // The level counts as ended before the SQL runs, so a failed rollback still leaves level_
    // lowered and AfterRollback fired.
    int level = level_--;
    if (sqlite3_get_autocommit(db)) {  // nothing left to undo
        EndedByRollback(level);
        return;
    }
    AnsiString sql = level == 1 ? AnsiString("ROLLBACK")
                                : "ROLLBACK TO t" + std::to_string(level) + "; RELEASE t" + std::to_string(level);
    const bool undone = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    EndedByRollback(level);
    if (!undone) RaiseError();
}

TTransactionScope::TTransactionScope(TADOConnection* Connection)
    : connection_(Connection), level_(Connection->BeginTrans()) {}

TTransactionScope::~TTransactionScope() {
    if (!open_) return;
    try {
        Rollback();
    } catch (const Exception&) {
        // The error that ended the scope is the one worth reporting.
    }
}

void TTransactionScope::Commit() {
    connection_->CommitTrans();
    // If CommitTrans raises, open_ stays true and the destructor rolls the level back.
    open_ = false;
}

void TTransactionScope::Rollback() {
    // open_ is cleared first so the destructor never tries again. Every level at or above the
    // scope's own is undone: a scope at 2 with level 4 open rolls back 4, 3 and 2. The loop stops
    // if the connection has closed.
    open_ = false;
    while (connection_->Connected() && connection_->TransactionLevel() >= level_) connection_->RollbackTrans();
}

int TADOConnection::Execute(const AnsiString& CommandText) {
    sqlite3* db = Handle();
    std::string sql = AnsiToUtf8(CommandText);
    // Counts rows through the engine's running total, so rows changed by every statement of the
    // text are summed.
    const int before = sqlite3_total_changes(db);
    const char* p = sql.c_str();
    while (p && *p) {
        const char* tail = nullptr;
        // Each pass prepares the next statement and moves p past it through tail. A stretch of
        // only blanks or comments gives an empty statement, which is skipped.
        TSqliteStatement stmt(*this, p, &tail);
        if (!stmt.Empty())
            while (stmt.Step()) {
            }
        p = tail;
    }
    return sqlite3_total_changes(db) - before;
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* DataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), DataSet) == dataSets_.end()) dataSets_.push_back(DataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* DataSet) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), DataSet), dataSets_.end());
}

sqlite3_stmt* TADOConnection::TakeCached(const char* Sql, std::string& Text) const {
    const std::string_view sql(Sql);  // measured once, not per kept statement
    // Searches from the newest entry. A hit is removed from the cache while in use, so two
    // statements never share one handle.
    for (size_t i = cached_.size(); i-- > 0;)
        if (cached_[i].Sql == sql) {
            sqlite3_stmt* stmt = cached_[i].Stmt;
            Text = std::move(cached_[i].Sql);
            cached_.erase(cached_.begin() + static_cast<std::ptrdiff_t>(i));
            return stmt;
        }
    return nullptr;
}

void TADOConnection::KeepCached(std::string Sql, sqlite3_stmt* Stmt) const {
    constexpr size_t kKept = 48;
    // Reset and unbound, so the next user starts with a statement that has not run and has no
    // values.
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
    for (const CachedStatement& c : cached_)
        if (c.Sql == Sql) {
            sqlite3_finalize(Stmt);  // a twin was in use at the same time
            return;
        }
    // The cache holds at most kKept entries; the oldest is finalised to make room.
    if (cached_.size() == kKept) {
        sqlite3_finalize(cached_.front().Stmt);
        cached_.erase(cached_.begin());
    }
    cached_.push_back({std::move(Sql), Stmt});
}

void TADOConnection::FinalizeCached() const {
    for (const CachedStatement& c : cached_) sqlite3_finalize(c.Stmt);
    cached_.clear();
}

TSqliteStatement::TSqliteStatement(const TADOConnection& connection, const char* utf8Sql, const char** tail)
    : connection_(connection), opened_(connection.opened_) {
    sqlite3* db = connection.Handle();
    if ((stmt_ = connection.TakeCached(utf8Sql, sql_))) {
        // A cached text is exactly the whole input, so tail points at its terminating NUL.
        if (tail) *tail = utf8Sql + sql_.size();
        return;
    }
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db, utf8Sql, -1, &stmt_, &rest) != SQLITE_OK) {
        stmt_ = nullptr;
        // Preparing may have waited on a lock; the total is cleared before RaiseError reads the
        // error.
        connection.statementWaited_ = 0;
        connection.RaiseError();
    }
    if (tail) *tail = rest;
    // Only a text that is this one statement alone is kept for later.
    if (stmt_ && rest && std::all_of(rest, rest + std::strlen(rest), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        sql_ = utf8Sql;
}

TSqliteStatement::~TSqliteStatement() {
    if (!stmt_) return;
    // A statement goes back to the cache only while the same file is still open; otherwise it is
    // finalised.
    if (!sql_.empty() && connection_.Connected() && opened_ == connection_.opened_)
        connection_.KeepCached(std::move(sql_), stmt_);
    else
        sqlite3_finalize(stmt_);
}

void TSqliteStatement::BindInt64(int Index, long long Value) {
    sqlite3_bind_int64(stmt_, Index, Value);
}

bool TSqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    // Cleared after every step, so the next statement's waits start from zero.
    connection_.statementWaited_ = 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection_.RaiseError();
    return rc == SQLITE_ROW;
}
