#pragma once
// A thin layer over SQLite: prepared statements with bound parameters only
// (no value is ever pasted into SQL text), a pool of connections so that the
// HTTP worker threads read in parallel under WAL, and one transaction per
// command.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, std::string_view sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  // Parameters are numbered from 1, as SQLite numbers them.
  SqlStatement& Bind(int index, int64_t value);
  SqlStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  SqlStatement& Bind(int index, double value);
  SqlStatement& Bind(int index, std::string_view text);
  SqlStatement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  SqlStatement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  SqlStatement& BindBlob(int index, std::string_view bytes);
  SqlStatement& BindNull(int index);

  // True while a row is available; false at the end or on error (see Failed).
  bool Step();
  // Runs to completion; true when no error occurred.
  bool Run();
  bool Failed() const { return failed_; }
  void Reset();

  int Columns() const;
  bool IsNull(int col) const;
  bool IsInteger(int col) const;
  int64_t Int(int col) const;
  double Real(int col) const;
  std::string Text(int col) const;
  // The column's bytes without a copy; valid until the next Step or Reset.
  std::string_view TextView(int col) const;

  sqlite3_stmt* Raw() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

class SqlConnection {
 public:
  explicit SqlConnection(const std::string& path);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  bool Ok() const { return db_ != nullptr; }
  bool Exec(std::string_view sql);
  int64_t LastInsertId() const;
  int Changes() const;
  std::string LastError() const;
  sqlite3* Raw() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One transaction; rolled back unless committed.
class SqlTransaction {
 public:
  SqlTransaction(SqlConnection& conn, bool write);
  ~SqlTransaction();
  bool Ok() const { return open_; }
  bool Commit();

 private:
  SqlConnection& conn_;
  bool open_ = false;
};

class SqlPool {
 public:
  explicit SqlPool(std::string path) : path_(std::move(path)) {}

  class Lease {
   public:
    Lease(SqlPool* pool, std::unique_ptr<SqlConnection> conn) : pool_(pool), conn_(std::move(conn)) {}
    Lease(Lease&& other) noexcept = default;
    ~Lease();
    SqlConnection* operator->() const { return conn_.get(); }
    SqlConnection& operator*() const { return *conn_; }
    explicit operator bool() const { return conn_ && conn_->Ok(); }

   private:
    SqlPool* pool_;
    std::unique_ptr<SqlConnection> conn_;
  };

  Lease Acquire();
  const std::string& Path() const { return path_; }

 private:
  friend class Lease;
  void Release(std::unique_ptr<SqlConnection> conn);

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace velmora
