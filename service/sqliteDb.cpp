#include "service/sqliteDb.h"

#include <sqlite3.h>

namespace velmora {

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) {
  if (db == nullptr || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    failed_ = true;
  }
}

SqlStatement::~SqlStatement() {
  if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
  if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, double value) {
  if (stmt_ != nullptr && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
  if (stmt_ != nullptr &&
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, std::string_view bytes) {
  if (stmt_ != nullptr &&
      sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
  if (stmt_ != nullptr && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
  return *this;
}

bool SqlStatement::Step() {
  if (stmt_ == nullptr || failed_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool SqlStatement::Run() {
  while (Step()) {
  }
  return !failed_;
}

void SqlStatement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

int SqlStatement::Columns() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
bool SqlStatement::IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
bool SqlStatement::IsInteger(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_INTEGER; }
int64_t SqlStatement::Int(int col) const { return sqlite3_column_int64(stmt_, col); }
double SqlStatement::Real(int col) const { return sqlite3_column_double(stmt_, col); }

std::string SqlStatement::Text(int col) const {
  const void* p = sqlite3_column_blob(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  if (p == nullptr || n <= 0) return {};
  return std::string(static_cast<const char*>(p), static_cast<size_t>(n));
}

std::string_view SqlStatement::TextView(int col) const {
  const void* p = sqlite3_column_blob(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  if (p == nullptr || n <= 0) return {};
  return std::string_view(static_cast<const char*>(p), static_cast<size_t>(n));
}

SqlConnection::SqlConnection(const std::string& path) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 15000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  Exec("PRAGMA foreign_keys=ON");
}

SqlConnection::~SqlConnection() {
  if (db_ != nullptr) sqlite3_close(db_);
}

bool SqlConnection::Exec(std::string_view sql) {
  if (db_ == nullptr) return false;
  std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t SqlConnection::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int SqlConnection::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }
std::string SqlConnection::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

SqlTransaction::SqlTransaction(SqlConnection& conn, bool write) : conn_(conn) {
  open_ = conn_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqlTransaction::~SqlTransaction() {
  if (open_) conn_.Exec("ROLLBACK");
}

bool SqlTransaction::Commit() {
  if (!open_) return false;
  open_ = false;
  if (conn_.Exec("COMMIT")) return true;
  conn_.Exec("ROLLBACK");
  return false;
}

SqlPool::Lease::~Lease() {
  if (pool_ != nullptr && conn_) pool_->Release(std::move(conn_));
}

SqlPool::Lease SqlPool::Acquire() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(conn));
    }
  }
  return Lease(this, std::make_unique<SqlConnection>(path_));
}

void SqlPool::Release(std::unique_ptr<SqlConnection> conn) {
  if (!conn || !conn->Ok()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (idle_.size() < 32) idle_.push_back(std::move(conn));
}

}  // namespace velmora
