#pragma once
// The service's storage: one small interface over two stores. SQLite (a
// file, the default) keeps a laptop or a small firm in one process;
// PostgreSQL ("postgresql://user@host/dbname") lets several service
// processes share one database. Statements are written once with "?"
// parameters, values are only ever bound (never pasted into SQL text), and
// the few places where the two dialects differ live in SqlDialect below.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class SqlBackend { Sqlite, Postgres };

// True for a database setting naming a PostgreSQL server rather than a file.
bool IsPostgresAddress(std::string_view location);

// What one store needs of a prepared statement; implemented per store.
class StatementBackend {
 public:
  virtual ~StatementBackend() = default;
  virtual bool Ok() const = 0;
  // Parameters are numbered from 1.
  virtual bool BindInt(int index, int64_t value) = 0;
  virtual bool BindReal(int index, double value) = 0;
  virtual bool BindText(int index, std::string_view text) = 0;
  virtual bool BindBlob(int index, std::string_view bytes) = 0;
  virtual bool BindNull(int index) = 0;
  // 1 a row is available, 0 done, -1 error.
  virtual int Step() = 0;
  // A hint that the rows are many and read once in order: a server store
  // may hand them over as they come instead of all at once.
  virtual void StreamRows() {}
  virtual void Reset() = 0;
  virtual int Columns() const = 0;
  virtual bool IsNull(int col) const = 0;
  virtual int64_t Int(int col) const = 0;
  virtual double Real(int col) const = 0;
  // The column's bytes (a blob's raw bytes); valid until the next Step or Reset.
  virtual std::string_view TextView(int col) const = 0;
};

class ConnectionBackend {
 public:
  virtual ~ConnectionBackend() = default;
  virtual bool Ok() const = 0;
  virtual bool Exec(std::string_view sql) = 0;
  virtual std::unique_ptr<StatementBackend> Prepare(std::string_view sql) = 0;
  virtual int64_t LastInsertId() = 0;
  virtual int Changes() const = 0;
  virtual std::string LastError() const = 0;
  virtual bool Begin(bool write) = 0;
};

class SqlConnection;

class SqlStatement {
 public:
  SqlStatement(SqlConnection& conn, std::string_view sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool Ok() const { return impl_ != nullptr && impl_->Ok(); }
  SqlStatement& Bind(int index, int64_t value);
  SqlStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  SqlStatement& Bind(int index, double value);
  SqlStatement& Bind(int index, std::string_view text);
  SqlStatement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  SqlStatement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  SqlStatement& BindBlob(int index, std::string_view bytes);
  SqlStatement& BindNull(int index);

  // Before the first Step: the rows are many and read once, in order. On
  // PostgreSQL they then arrive while the first ones are being used; any
  // other statement on the connection still runs (the rest is read in
  // first).
  SqlStatement& StreamRows() {
    if (impl_) impl_->StreamRows();
    return *this;
  }
  // True while a row is available; false at the end or on error (see Failed).
  bool Step();
  // Runs to completion; true when no error occurred.
  bool Run();
  bool Failed() const { return failed_; }
  void Reset();

  int Columns() const { return impl_ ? impl_->Columns() : 0; }
  bool IsNull(int col) const { return impl_->IsNull(col); }
  int64_t Int(int col) const { return impl_->Int(col); }
  double Real(int col) const { return impl_->Real(col); }
  std::string Text(int col) const { return std::string(impl_->TextView(col)); }
  // The column's bytes without a copy; valid until the next Step or Reset.
  std::string_view TextView(int col) const { return impl_->TextView(col); }

 private:
  std::unique_ptr<StatementBackend> impl_;
  bool failed_ = false;
};

// One connection to the store the setting names: a file path (SQLite) or a
// postgresql:// address.
class SqlConnection {
 public:
  explicit SqlConnection(const std::string& location);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  bool Ok() const { return impl_ != nullptr && impl_->Ok(); }
  SqlBackend Backend() const { return backend_; }
  bool Exec(std::string_view sql) { return impl_ != nullptr && impl_->Exec(sql); }
  // The id the store gave the row just inserted (a row whose id it assigned).
  int64_t LastInsertId() { return impl_ ? impl_->LastInsertId() : 0; }
  // Rows changed by the last statement.
  int Changes() const { return impl_ ? impl_->Changes() : 0; }
  std::string LastError() const { return impl_ ? impl_->LastError() : "no database"; }
  ConnectionBackend* Impl() const { return impl_.get(); }
  // Statements take the connection itself; kept for older call sites.
  SqlConnection& Raw() { return *this; }

 private:
  SqlBackend backend_;
  std::unique_ptr<ConnectionBackend> impl_;
};

// One transaction; rolled back unless committed. A write transaction holds
// the SQLite file's write lock from its start; on PostgreSQL it runs at READ
// COMMITTED and takes row locks (SqlDialect::ForUpdate) where a value is
// read to be changed. A read transaction sees one snapshot on both.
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

// Where SQLite and PostgreSQL differ, and nowhere else:
// - placeholders: "?" everywhere in the code; the PostgreSQL statement turns
//   them into $1, $2... (NumberedPlaceholders);
// - types in table definitions: write {id} for the row id the store assigns,
//   {int} for integers (64 bits on both), {real} for doubles, {blob} for
//   bytes; booleans are {int} 0/1 on both, so no query depends on a boolean
//   type or its case. PostgreSQL's identity does not see ids given
//   explicitly: a table whose rows are given their ids (folders) never also
//   gets rows numbered by the store;
// - new ids: "INSERT ... RETURNING id" on both (LastInsertId costs
//   PostgreSQL a second round trip);
// - blobs: bytea on PostgreSQL, bound and read as raw bytes by the statement;
// - row locks: " FOR UPDATE" on PostgreSQL, nothing on SQLite (its write
//   transaction already excludes every other writer);
// - upserts use "INSERT ... ON CONFLICT (key) DO UPDATE ... RETURNING", which
//   both stores understand alike.
struct SqlDialect {
  static std::string Ddl(SqlBackend backend, std::string_view neutral);
  static const char* ForUpdate(SqlBackend backend);
  // Serialises schema upgrades of processes starting at once ("" if the
  // write transaction already does).
  static const char* MigrationLock(SqlBackend backend);
  static std::string NumberedPlaceholders(std::string_view sql);
};

class SqlPool {
 public:
  explicit SqlPool(std::string location) : location_(std::move(location)) {}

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
  const std::string& Location() const { return location_; }

 private:
  friend class Lease;
  void Release(std::unique_ptr<SqlConnection> conn);

  std::string location_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
};

// The two stores' connections (sqliteDb.cpp, postgresDb.cpp).
std::unique_ptr<ConnectionBackend> OpenSqliteConnection(const std::string& path);
std::unique_ptr<ConnectionBackend> OpenPostgresConnection(const std::string& uri);

}  // namespace velmora
