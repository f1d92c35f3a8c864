#include "service/schema.h"

#include <functional>
#include <vector>

#include "service/recordTables.h"

namespace velmora {
namespace {

// One migration: its statements in the neutral dialect; one that starts with
// "{postgres}" runs on PostgreSQL only. Append only: a released migration is
// never edited, a change is a new one.
using Migration = std::function<std::vector<std::string>()>;

std::vector<std::string> FirstSchema() {
  // "IF NOT EXISTS": files made before the schema had a version take
  // version 1 as they stand.
  std::vector<std::string> out = RecordTablesDdl();
  const char* kExtra[] = {
      // Accounts: one login space for the three kinds; kind 0 super user,
      // 1 functional support (ref_id = func_supports.id), 2 subscriber
      // (ref_id = subscribers.id). The password is sealed, never clear.
      "CREATE TABLE IF NOT EXISTS accounts (id {id}, login TEXT NOT NULL UNIQUE, "
      "kind {int} NOT NULL, ref_id {int} NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', "
      "password_sealed TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS vat_rates (id {id}, rate TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS folders (id {id}, parent_id {int} NOT NULL DEFAULT 0, "
      "\"desc\" TEXT NOT NULL DEFAULT '', position {int} NOT NULL DEFAULT 0)",
      // Texts served as files: the what's-new RTF per client build and the
      // folder help document with its version.
      "CREATE TABLE IF NOT EXISTS whats_new (build {int} PRIMARY KEY, rtf {blob} NOT NULL)",
      "CREATE TABLE IF NOT EXISTS folder_help (id {int} PRIMARY KEY CHECK (id = 1), version {int} NOT NULL, "
      "content {blob} NOT NULL)",
      "CREATE INDEX IF NOT EXISTS ix_periods_sub ON fiscal_periods(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_posts_sub ON posts(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_categories_sub ON categories(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_clients_sub ON clients(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_budgets_sub ON budgets(subscriber_id, year)",
      "CREATE INDEX IF NOT EXISTS ix_scandocs_sub ON scandocs(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_docinfo_sub ON docinfo(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_proposals_sub ON proposals(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_invoices_sub ON invoices(subscriber_id)",
      "CREATE INDEX IF NOT EXISTS ix_jobs_owner ON jobs(owner_kind, owner_id)",
      "CREATE INDEX IF NOT EXISTS ix_bank_period ON bankflows(subscriber_id, fiscal_period_id)",
      "CREATE INDEX IF NOT EXISTS ix_journal_period ON journal(subscriber_id, fiscal_period_id)",
      "CREATE INDEX IF NOT EXISTS ix_match_period ON match_lines(subscriber_id, fiscal_period_id)",
      "CREATE INDEX IF NOT EXISTS ix_initial_period ON initial_posts(subscriber_id, fiscal_period_id)",
      "CREATE INDEX IF NOT EXISTS ix_subscribers_group ON subscribers(group_id)",
  };
  out.insert(out.end(), std::begin(kExtra), std::end(kExtra));
  return out;
}

std::vector<std::string> SharedState() {
  // What several service processes must agree on lives here, not in a
  // process's memory: failed sign-ins (keyed by the login's digest; times
  // in seconds since 1970) and invoice numbering.
  return {
      "CREATE TABLE login_failures (login_key TEXT PRIMARY KEY, failures {int} NOT NULL DEFAULT 0, "
      "locked_until {int} NOT NULL DEFAULT 0, last_failure {int} NOT NULL DEFAULT 0)",
      "CREATE INDEX ix_login_failures_last ON login_failures(last_failure)",
      "CREATE TABLE invoice_numbers (subscriber_id {int} PRIMARY KEY, last_number {int} NOT NULL)",
  };
}

std::vector<std::string> AnswerOrder() {
  // The period's bank lines and journal are answered in date order. The
  // PostgreSQL server sorted a hundred thousand rows on disk for every
  // sign-in; an index in that order hands them out sorted. SQLite sorts
  // them faster in memory than it walks such an index (its rows, stored in
  // id order, are then read out of order), so it keeps its index.
  return {
      "{postgres}DROP INDEX IF EXISTS ix_bank_period",
      "{postgres}CREATE INDEX ix_bank_period ON bankflows(subscriber_id, fiscal_period_id, date1{bytes}, id)",
      "{postgres}DROP INDEX IF EXISTS ix_journal_period",
      "{postgres}CREATE INDEX ix_journal_period ON journal(subscriber_id, fiscal_period_id, date{bytes}, id)",
  };
}

std::vector<std::string> MatchingUndo() {
  // What a document was before its first matching, entry or lettering
  // (its own fields and its extra information; info_id 0: it had none),
  // and its last journal row and match line then, so that undoing them
  // removes what came after and gives it back as it was.
  return {
      "CREATE TABLE IF NOT EXISTS matching_undo (id {id}, subscriber_id {int} NOT NULL, scandoc_id {int} NOT NULL, "
      "status {int} NOT NULL, engage {int} NOT NULL, subtype_id {int} NOT NULL, category_id {int} NOT NULL, "
      "name TEXT NOT NULL, comment TEXT NOT NULL, date TEXT NOT NULL, info_id {int} NOT NULL, "
      "info_client_id {int} NOT NULL, info_comment TEXT NOT NULL, info_name TEXT NOT NULL, "
      "info_doc_type {int} NOT NULL, info_number TEXT NOT NULL, info_amount {real} NOT NULL, "
      "info_vat {real} NOT NULL, info_date1 TEXT NOT NULL, info_date2 TEXT NOT NULL, "
      "info_transtype {int} NOT NULL, journal_mark {int} NOT NULL, match_mark {int} NOT NULL)",
      "CREATE UNIQUE INDEX IF NOT EXISTS ix_matching_undo_doc ON matching_undo(subscriber_id, scandoc_id)",
      "CREATE INDEX IF NOT EXISTS ix_journal_doc ON journal(scandoc_id)",
      "CREATE INDEX IF NOT EXISTS ix_match_doc ON match_lines(scandoc_id)",
      "CREATE INDEX IF NOT EXISTS ix_match_bank ON match_lines(bankflow_id)",
  };
}

const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> kList = {FirstSchema, SharedState, AnswerOrder, MatchingUndo};
  return kList;
}

}  // namespace

int NewestSchemaVersion() { return static_cast<int>(Migrations().size()); }

bool CreateSchema(SqlConnection& conn, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + conn.LastError();
    return false;
  };
  SqlTransaction txn(conn, true);
  if (!txn.Ok()) return fail("cannot begin the schema upgrade");
  if (const char* lock = SqlDialect::MigrationLock(conn.Backend()); *lock && !conn.Exec(lock))
    return fail("cannot lock the schema");
  if (!conn.Exec(SqlDialect::Ddl(conn.Backend(), "CREATE TABLE IF NOT EXISTS schema_version (version {int} NOT NULL)")))
    return fail("cannot create schema_version");
  int version = 0;
  bool hasRow = false;
  {
    SqlStatement q(conn, "SELECT version FROM schema_version");
    if (q.Step()) {
      version = static_cast<int>(q.Int(0));
      hasRow = true;
    }
    if (q.Failed()) return fail("cannot read the schema version");
  }
  if (version > NewestSchemaVersion()) {
    if (error)
      *error = "the database has schema version " + std::to_string(version) + ", newer than this service's " +
               std::to_string(NewestSchemaVersion());
    return false;
  }
  for (int v = version; v < NewestSchemaVersion(); ++v) {
    for (std::string_view neutral : Migrations()[static_cast<size_t>(v)]()) {
      constexpr std::string_view kPostgresOnly = "{postgres}";
      if (neutral.starts_with(kPostgresOnly)) {
        if (conn.Backend() != SqlBackend::Postgres) continue;
        neutral.remove_prefix(kPostgresOnly.size());
      }
      if (!conn.Exec(SqlDialect::Ddl(conn.Backend(), neutral)))
        return fail("schema migration " + std::to_string(v + 1) + " failed");
    }
  }
  if (version != NewestSchemaVersion()) {
    SqlStatement u(conn, hasRow ? "UPDATE schema_version SET version = ?" : "INSERT INTO schema_version (version) VALUES (?)");
    u.Bind(1, NewestSchemaVersion());
    if (!u.Run()) return fail("cannot record the schema version");
  }
  if (!txn.Commit()) return fail("cannot commit the schema upgrade");
  return true;
}

long long NextInvoiceNumber(SqlConnection& conn, long long subscriberId) {
  SqlStatement q(conn,
                 "INSERT INTO invoice_numbers (subscriber_id, last_number) VALUES (?, 1) "
                 "ON CONFLICT (subscriber_id) DO UPDATE SET last_number = invoice_numbers.last_number + 1 "
                 "RETURNING last_number");
  q.Bind(1, static_cast<int64_t>(subscriberId));
  if (!q.Step()) return 0;
  const long long n = q.Int(0);
  return q.Run() ? n : 0;
}

}  // namespace velmora
