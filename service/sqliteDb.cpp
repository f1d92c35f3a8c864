// The SQLite store: one file in WAL mode, so that readers run in parallel
// with the one writer.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "service/storage.h"

namespace velmora {
namespace {

// Owns one sqlite3_stmt, finalized in the destructor. A null stmt_ marks a statement that did not
// compile: binds then answer false and Step answers -1. The column readers mean something only
// while a row stands, after Step has returned 1.
class SqliteStatement final : public StatementBackend {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql) {
    // The length is passed, so the view needs no terminating zero. Only the first statement of the
    // text is compiled; blanks or a lone comment give SQLITE_OK with no statement, and Ok is false
    // then too.
    if (db == nullptr ||
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      stmt_ = nullptr;
  }
  ~SqliteStatement() override {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
  }

  bool Ok() const override { return stmt_ != nullptr; }
  bool BindInt(int index, int64_t value) override {
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
  }
  bool BindReal(int index, double value) override {
    return stmt_ && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
  }
  bool BindText(int index, std::string_view text) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a view of a temporary
    // string may be bound.
    return stmt_ &&
           sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool BindBlob(int index, std::string_view bytes) override {
    return stmt_ &&
           sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool BindNull(int index) override { return stmt_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK; }

  int Step() override {
    if (stmt_ == nullptr) return -1;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return 1;
    return rc == SQLITE_DONE ? 0 : -1;
  }
  void Reset() override {
    if (stmt_ == nullptr) return;
    // sqlite3_reset rewinds but keeps the bound values; without the clearing, a parameter left
    // unbound in the next run would reuse the last run's value instead of being NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  int Columns() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
  bool IsNull(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  int64_t Int(int col) const override { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const override { return sqlite3_column_double(stmt_, col); }
  std::string_view TextView(int col) const override {
    // The pointer is fetched before the size: fetching it may convert the value (an integer
    // becomes its text), and the size must be that of the converted form.
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    if (p == nullptr || n <= 0) return {};
    return std::string_view(static_cast<const char*>(p), static_cast<size_t>(n));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection final : public ConnectionBackend {
 public:
  explicit SqliteConnection(const std::string& path) {
    // The file holds the firm's books: readable by the service's user only.
    // SQLite gives its -wal and -shm files the database file's permissions.
    namespace fs = std::filesystem;
    std::error_code ec;
    // An existing file keeps its permissions. Append mode matters if another process creates the
    // file just after the test: opening does not truncate it. SQLite takes an empty file as a new
    // database.
    if (path != ":memory:" && !fs::exists(path, ec)) {
      std::ofstream(path, std::ios::binary | std::ios::app).close();
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    }
    // NOMUTEX drops SQLite's own lock around the connection, so only one thread at a time may use
    // it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // A failed open usually still hands back a handle, which has to be closed.
      if (db_ != nullptr) sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    // In milliseconds: a statement that meets another connection's lock can wait up to 15 seconds
    // before it fails as busy.
    sqlite3_busy_timeout(db_, 15000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // Enforcement is set per connection, not stored in the file, so it is asked for at each
    // opening.
    Exec("PRAGMA foreign_keys=ON");
  }
  ~SqliteConnection() override {
    // sqlite3_close refuses while a statement is unfinalized, so statements must be destroyed
    // before their connection.
    if (db_ != nullptr) sqlite3_close(db_);
  }

  bool Ok() const override { return db_ != nullptr; }
  bool Exec(std::string_view sql) override {
    if (db_ == nullptr) return false;
    const std::string text(sql);
    return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  std::unique_ptr<StatementBackend> Prepare(std::string_view sql) override {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  int64_t LastInsertId() override { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
  int Changes() const override { return db_ ? sqlite3_changes(db_) : 0; }
  std::string LastError() const override { return db_ ? sqlite3_errmsg(db_) : "no database"; }
  // A writer takes the write lock at once, so that it never meets another
  // writer half way (SQLite would then refuse one of them).
  bool Begin(bool write) override { return Exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<ConnectionBackend> OpenSqliteConnection(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace velmora
