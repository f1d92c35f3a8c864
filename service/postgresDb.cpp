// The PostgreSQL store, through libpq. Every statement is sent with its
// values as separate parameters (PQexecParams); results come as text, a
// bytea column as its raw bytes. A statement asked to stream its rows
// receives them one by one (single-row mode), so that the service writes
// the first rows of a large answer while the server still reads the rest.
#include <libpq-fe.h>

#include <charconv>
#include <deque>
#include <cstdlib>
#include <cstring>

#include "service/storage.h"

namespace velmora {
namespace {

// Type ids of the server's built-in types (pg_type), fixed by PostgreSQL.
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kBytea = 17;

class PostgresConnection;

class PostgresStatement final : public StatementBackend {
 public:
  PostgresStatement(PostgresConnection& conn, std::string_view sql);
  ~PostgresStatement() override { Clear(); }

  bool Ok() const override { return true; }
  bool BindInt(int index, int64_t value) override { return Set(index, std::to_string(value), kInt8, 0); }
  bool BindReal(int index, double value) override {
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return Set(index, std::string(buf, end), kFloat8, 0);
  }
  // Text goes untyped: the server takes the type the statement expects there.
  bool BindText(int index, std::string_view text) override { return Set(index, std::string(text), 0, 0); }
  bool BindBlob(int index, std::string_view bytes) override { return Set(index, std::string(bytes), kBytea, 1); }
  bool BindNull(int index) override {
    if (!Set(index, {}, 0, 0)) return false;
    params_[static_cast<size_t>(index - 1)].null = true;
    return true;
  }

  int Step() override;
  void StreamRows() override { stream_ = true; }
  void Reset() override {
    Clear();
    params_.clear();
  }
  // Another statement is about to use the connection: the rows still on
  // their way are read in and kept, in order.
  void BufferRest();

  int Columns() const override { return result_ ? PQnfields(result_) : 0; }
  bool IsNull(int col) const override { return PQgetisnull(result_, row_, col) != 0; }
  int64_t Int(int col) const override {
    const std::string_view v = Raw(col);
    int64_t out = 0;
    if (std::from_chars(v.data(), v.data() + v.size(), out).ec != std::errc()) {
      // A real where an integer was asked: its integer part, as SQLite gives it.
      return static_cast<int64_t>(Real(col));
    }
    return out;
  }
  double Real(int col) const override {
    const std::string_view v = Raw(col);
    double out = 0;
    std::from_chars(v.data(), v.data() + v.size(), out);
    return out;
  }
  std::string_view TextView(int col) const override {
    if (PQftype(result_, col) != kBytea) return Raw(col);
    // bytea comes as "\x" and hex digits; decoded once per row and column.
    auto& slot = decoded_[static_cast<size_t>(col)];
    if (slot.first != serial_) {
      slot.first = serial_;
      size_t n = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row_, col)), &n);
      slot.second.assign(reinterpret_cast<const char*>(bytes), bytes ? n : 0);
      if (bytes) PQfreemem(bytes);
    }
    return slot.second;
  }

 private:
  struct Param {
    std::string value;
    Oid type = 0;
    int format = 0;
    bool null = false;
  };
  bool Set(int index, std::string value, Oid type, int format) {
    if (index < 1 || index > 65535) return false;
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    params_[static_cast<size_t>(index - 1)] = Param{std::move(value), type, format, false};
    return true;
  }
  std::string_view Raw(int col) const {
    if (result_ == nullptr || PQgetisnull(result_, row_, col)) return {};
    return std::string_view(PQgetvalue(result_, row_, col), static_cast<size_t>(PQgetlength(result_, row_, col)));
  }
  void Clear();
  int NextStreamedRow();
  int StartStream(const char* const* values, const int* lengths, const int* formats, const Oid* types);

  PostgresConnection& conn_;
  std::string sql_;
  std::vector<Param> params_;
  PGresult* result_ = nullptr;
  int row_ = -1;
  long long serial_ = -1;  // counts rows across a stream's one-row results
  bool executed_ = false;
  bool stream_ = false;
  bool streaming_ = false;            // results still due from the server
  std::deque<PGresult*> buffered_;    // streamed rows read in early
  mutable std::vector<std::pair<long long, std::string>> decoded_;
};

class PostgresConnection final : public ConnectionBackend {
 public:
  explicit PostgresConnection(const std::string& uri) {
    conn_ = PQconnectdb(uri.c_str());
    if (conn_ == nullptr) return;
    if (PQstatus(conn_) != CONNECTION_OK) {
      error_ = PQerrorMessage(conn_);
      return;
    }
    // The server's notices ("relation already exists, skipping") are not
    // the service's to print.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
  }
  ~PostgresConnection() override {
    if (conn_ != nullptr) PQfinish(conn_);
  }

  bool Ok() const override { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }
  bool Exec(std::string_view sql) override {
    if (!Ok()) return false;
    Settle();
    PGresult* r = PQexec(conn_, std::string(sql).c_str());
    return Finish(r, sql == "COMMIT");
  }
  std::unique_ptr<StatementBackend> Prepare(std::string_view sql) override {
    return std::make_unique<PostgresStatement>(*this, sql);
  }
  int64_t LastInsertId() override {
    // The identity column's sequence, as this session last advanced it.
    Settle();
    PGresult* r = PQexec(conn_, "SELECT lastval()");
    int64_t id = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
      const char* v = PQgetvalue(r, 0, 0);
      std::from_chars(v, v + std::strlen(v), id);
    } else {
      error_ = PQresultErrorMessage(r);
    }
    PQclear(r);
    return id;
  }
  int Changes() const override { return changes_; }
  std::string LastError() const override { return error_.empty() && conn_ ? PQerrorMessage(conn_) : error_; }
  bool Begin(bool write) override {
    // A reader sees one snapshot; a writer reads what is committed and locks
    // the rows it is about to change (SqlDialect::ForUpdate).
    return Exec(write ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                      : "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
  }

  PGconn* Raw() const { return conn_; }
  bool Reconnect() {
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    PQsetClientEncoding(conn_, "UTF8");
    return true;
  }
  // Takes the result's outcome; true for success. A COMMIT of a transaction
  // that had failed answers "ROLLBACK": that is a failure.
  bool Finish(PGresult* r, bool commit) {
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok) {
      const char* tuples = PQcmdTuples(r);
      changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
      if (commit && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
        error_ = "the transaction was rolled back";
        PQclear(r);
        return false;
      }
      error_.clear();
    } else {
      error_ = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
    }
    PQclear(r);
    return ok;
  }
  void NoteResult(PGresult* r) {
    const char* tuples = PQcmdTuples(r);
    changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
  }
  void NoteError(PGresult* r) { error_ = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_); }

  // The statement whose rows are still arriving: the connection takes no
  // other query until they are all read.
  void SetStreaming(PostgresStatement* s) { streaming_ = s; }
  PostgresStatement* Streaming() const { return streaming_; }
  void Settle() {
    if (streaming_ != nullptr) streaming_->BufferRest();
  }

 private:
  PostgresStatement* streaming_ = nullptr;
  PGconn* conn_ = nullptr;
  std::string error_;
  int changes_ = 0;
};

PostgresStatement::PostgresStatement(PostgresConnection& conn, std::string_view sql)
    : conn_(conn), sql_(SqlDialect::NumberedPlaceholders(sql)) {}

void PostgresStatement::BufferRest() {
  while (streaming_) {
    PGresult* r = PQgetResult(conn_.Raw());
    if (r == nullptr) {
      streaming_ = false;
      conn_.SetStreaming(nullptr);
    } else {
      buffered_.push_back(r);
    }
  }
}

void PostgresStatement::Clear() {
  BufferRest();
  for (PGresult* r : buffered_) PQclear(r);
  buffered_.clear();
  if (result_ != nullptr) PQclear(result_);
  result_ = nullptr;
  row_ = -1;
  executed_ = false;
  decoded_.clear();
}

// The next one-row result: from those read in early, else from the server.
int PostgresStatement::NextStreamedRow() {
  for (;;) {
    PGresult* r = nullptr;
    if (!buffered_.empty()) {
      r = buffered_.front();
      buffered_.pop_front();
    } else if (streaming_) {
      r = PQgetResult(conn_.Raw());
      if (r == nullptr) {
        streaming_ = false;
        conn_.SetStreaming(nullptr);
      }
    }
    if (r == nullptr) return 0;
    switch (PQresultStatus(r)) {
      case PGRES_SINGLE_TUPLE:
        if (result_ != nullptr) PQclear(result_);
        result_ = r;
        row_ = 0;
        ++serial_;
        return 1;
      case PGRES_TUPLES_OK:
      case PGRES_COMMAND_OK:
        // The end of the rows; the server's null result follows.
        PQclear(r);
        continue;
      default:
        conn_.NoteError(r);
        PQclear(r);
        BufferRest();
        for (PGresult* rest : buffered_) PQclear(rest);
        buffered_.clear();
        return -1;
    }
  }
}

int PostgresStatement::StartStream(const char* const* values, const int* lengths, const int* formats,
                                   const Oid* types) {
  if (!PQsendQueryParams(conn_.Raw(), sql_.c_str(), static_cast<int>(params_.size()), types, values, lengths,
                         formats, 0)) {
    conn_.NoteError(nullptr);
    return -1;
  }
  PQsetSingleRowMode(conn_.Raw());  // refused only after the first result: never here
  streaming_ = true;
  conn_.SetStreaming(this);
  if (result_ != nullptr) PQclear(result_);
  result_ = nullptr;
  return NextStreamedRow();
}

int PostgresStatement::Step() {
  if (executed_ && stream_) return NextStreamedRow();
  if (!executed_) {
    executed_ = true;
    conn_.Settle();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    for (const Param& p : params_) {
      values.push_back(p.null ? nullptr : p.value.data());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.format);
      types.push_back(p.type);
    }
    // Outside a transaction nothing is lost by reconnecting: a connection
    // the server dropped (a restart, an administrator) is opened again and
    // the statement sent once more.
    const bool idle = PQtransactionStatus(conn_.Raw()) == PQTRANS_IDLE;
    if (PQstatus(conn_.Raw()) == CONNECTION_BAD && idle) conn_.Reconnect();
    if (stream_) {
      decoded_.clear();
      const int first = StartStream(values.data(), lengths.data(), formats.data(), types.data());
      if (first == 1) decoded_.assign(static_cast<size_t>(PQnfields(result_)), {-1, std::string()});
      return first;
    }
    auto send = [&] {
      return PQexecParams(conn_.Raw(), sql_.c_str(), static_cast<int>(params_.size()), types.data(), values.data(),
                          lengths.data(), formats.data(), 0);
    };
    result_ = send();
    if (PQstatus(conn_.Raw()) == CONNECTION_BAD && idle && conn_.Reconnect()) {
      PQclear(result_);
      result_ = send();
    }
    const ExecStatusType status = PQresultStatus(result_);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      conn_.NoteError(result_);
      return -1;
    }
    conn_.NoteResult(result_);
    decoded_.assign(static_cast<size_t>(PQnfields(result_)), {-1, std::string()});
    row_ = -1;
  }
  if (result_ == nullptr) return -1;
  if (row_ + 1 < PQntuples(result_)) {
    ++row_;
    ++serial_;
    return 1;
  }
  return 0;
}

}  // namespace

std::unique_ptr<ConnectionBackend> OpenPostgresConnection(const std::string& uri) {
  return std::make_unique<PostgresConnection>(uri);
}

}  // namespace velmora
