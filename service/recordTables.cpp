#include "service/recordTables.h"

#include <charconv>
#include <deque>

namespace velmora {
namespace {

using K = FieldKind;

// prefix1 .. prefixN. The names must outlive the tables: a deque keeps
// every string where it was put.
std::vector<FieldDef> Numbered(const char* prefix, K kind, int count = 12) {
  static std::deque<std::string> names;
  std::vector<FieldDef> out;
  for (int i = 1; i <= count; ++i) {
    names.push_back(std::string(prefix) + std::to_string(i));
    out.push_back({names.back().c_str(), kind});
  }
  return out;
}

std::vector<FieldDef> Join(std::initializer_list<std::vector<FieldDef>> parts) {
  std::vector<FieldDef> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const char* SqlType(K kind) {
  switch (kind) {
    case K::Int:
    case K::Bool: return "INTEGER NOT NULL DEFAULT 0";
    case K::Real: return "REAL NOT NULL DEFAULT 0";
    default: return "TEXT NOT NULL DEFAULT ''";
  }
}

bool IsStored(const FieldDef& f) { return f.kind != K::Blank; }

std::string CreateSql(const TableDef& def) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + def.table + " (id INTEGER PRIMARY KEY";
  for (const auto* list : {&def.fields, &def.internal})
    for (const auto& f : *list) {
      if (!IsStored(f) || std::string_view(f.name) == "id") continue;
      sql += std::string(", \"") + f.name + "\" " + SqlType(f.kind);
    }
  sql += ")";
  return sql;
}

}  // namespace

const TableDef& FiscalPeriodTable() {
  static const TableDef t{"fiscal_periods", "FiscalPeriod", "row", false,
                          {{"id", K::Int}, {"date_start", K::Date}, {"date_end", K::Date}, {"status", K::Int}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& AccountCodeTable() {
  static const TableDef t{"account_codes", "AccountingCodes", "acc", false,
                          {{"id", K::Int}, {"code", K::Text}, {"desc", K::Text}, {"cname", K::Text},
                           {"folder_id", K::Int}, {"matching", K::Int}, {"budget", K::Int}, {"nosub", K::Int},
                           {"tiers", K::Int}, {"debOrCred", K::Int}, {"vat", K::Text}, {"dosier", K::Text}},
                          {}};
  return t;
}

const TableDef& ActivityCodeTable() {
  static const TableDef t{"naf_codes", "ActivityCodes", "naf", true, {{"code", K::Text}, {"desc", K::Text}}, {}};
  return t;
}

const TableDef& PostTable() {
  static const TableDef t{"posts", "ProductAndServices", "product", false,
                          {{"accountingCode", K::Text}, {"id", K::Int}, {"parent_id", K::Int}, {"name", K::Euro},
                           {"comment", K::Euro}, {"vat", K::Real}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& CategoryTable() {
  static const TableDef t{"categories", "Categories", "category", false,
                          {{"id", K::Int}, {"parent_id", K::Int}, {"name", K::Euro}, {"comment", K::Euro},
                           {"vat", K::Real}, {"retailPrice", K::Text}, {"unittype", K::Int}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& ClientTable() {
  static const TableDef t{"clients", "Clients", "client", false,
                          {{"id", K::Int}, {"legalName", K::Euro}, {"clientType", K::Int}, {"paymentMethod", K::Int},
                           {"address1", K::Euro}, {"address2", K::Euro}, {"postalCode", K::Text}, {"town", K::Text},
                           {"country", K::Text}, {"origin", K::Int}, {"phone", K::Text}, {"fax", K::Text},
                           {"email", K::Text}, {"contactName", K::Text}, {"contactPrename", K::Text},
                           {"webSite", K::Text}, {"status", K::Int}, {"comments", K::Euro}, {"vats", K::Text},
                           {"supplier", K::Int}, {"code_of_contact", K::Text}, {"acc", K::Text}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& BudgetTable() {
  static const TableDef t{
      "budgets", "Budgets", "budget", false,
      Join({{{"id", K::Int}, {"productandservice_id", K::Int}, {"acc", K::Text}, {"total", K::Real}},
            Numbered("amount_", K::Real), Numbered("comment_", K::Euro),
            {{"distrib", K::Int}, {"year", K::Int}, {"debit", K::Bool}}}),
      {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& ScandocTable() {
  static const TableDef t{"scandocs", "Scandocs", "doc", false,
                          {{"id", K::Int}, {"name", K::Euro}, {"subtype_id", K::Int}, {"category_id", K::Int},
                           {"date_creation", K::Date}, {"status", K::Int}, {"comment", K::Euro}, {"number", K::Int},
                           {"accstatus", K::Int}, {"deleted", K::Bool}, {"validated", K::Bool}, {"engage", K::Int},
                           {"date", K::Date}, {"invoice_id", K::Int}},
                          {{"subscriber_id", K::Int}, {"file_size", K::Int}}};
  return t;
}

const TableDef& DocinfoTable() {
  static const TableDef t{"docinfo", "Docinfo", "info", false,
                          {{"id", K::Int}, {"doc_id", K::Int}, {"client_id", K::Int}, {"comment", K::Euro},
                           {"name", K::Euro}, {"doc_type", K::Int}, {"number", K::Text}, {"amount", K::Real},
                           {"vat", K::Real}, {"date1", K::Date}, {"date2", K::Date}, {"transtype", K::Int},
                           {"dosier", K::Int}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& ProposalTable() {
  static const TableDef t{"proposals", "Proposals", "proposal", false,
                          {{"id", K::Int}, {"client_id", K::Int}, {"number", K::Text}, {"date", K::Date},
                           {"status", K::Int}, {"responsible", K::Text}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& InvoiceTable() {
  static const TableDef t{"invoices", "Invoices", "invoice", false,
                          {{"id", K::Int}, {"client_id", K::Int}, {"proposal_id", K::Int}, {"number", K::Text},
                           {"deadline", K::Date}, {"status", K::Int}, {"day_creation", K::Date},
                           {"invoice_type", K::Int}, {"ex1", K::Text}, {"ex2", K::Text}, {"responsible", K::Text}},
                          {{"subscriber_id", K::Int}}};
  return t;
}

const TableDef& JobTable() {
  // owner_kind: 1 a proposal's line, 2 an invoice's line.
  static const TableDef t{"jobs", "jobs", "job", false,
                          {{"details", K::Euro}, {"category_id", K::Int}, {"type_id", K::Int}, {"amount", K::Real},
                           {"vat", K::Real}, {"num", K::Int}, {"id", K::Int}, {"discount_type", K::Int},
                           {"discount_value", K::Real}, {"id1", K::Int}, {"id2", K::Int}},
                          {{"owner_kind", K::Int}, {"owner_id", K::Int}}};
  return t;
}

const TableDef& BankflowTable() {
  static const TableDef t{"bankflows", "Bankflow", "row", false,
                          {{"id", K::Int}, {"date1", K::Date}, {"debit", K::Real}, {"credit", K::Real},
                           {"balance", K::Real}, {"matched", K::Int}, {"source", K::Int}, {"label", K::Euro},
                           {"comment", K::Euro}},
                          {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}}};
  return t;
}

const TableDef& JournalTable() {
  static const TableDef t{"journal", "Journal", "row", false,
                          {{"id", K::Int}, {"date", K::Date}, {"doctype", K::Int}, {"scandoc_id", K::Int},
                           {"category_id", K::Int}, {"credit", K::Real}, {"debit", K::Real}, {"label", K::Euro},
                           {"date_creation", K::Date}, {"vat", K::Int}, {"date_lettrage", K::Date},
                           {"parent_id", K::Int}, {"acc", K::Text}, {"client_id", K::Int},
                           {"transaction_type", K::Int}, {"tier_sasie", K::Bool}},
                          {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}}};
  return t;
}

const TableDef& MatchTable() {
  static const TableDef t{"match_lines", "Matchings", "match", true,
                          {{"debit", K::Real}, {"credit", K::Real}, {"scandoc_id", K::Int}, {"bankflow_id", K::Int},
                           {"folder_id", K::Int}, {"post_id", K::Int}},
                          {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}}};
  return t;
}

const TableDef& InitialPostTable() {
  static const TableDef t{"initial_posts", "InitialPosts", "row", true,
                          {{"id", K::Int}, {"poste_id", K::Int}, {"debit", K::Real}, {"credit", K::Real}},
                          {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}}};
  return t;
}

const TableDef& GroupTable() {
  static const TableDef t{"groups_", "Groups", "group", false, {{"id", K::Int}, {"name", K::Text}}, {}};
  return t;
}

const TableDef& FuncSupportTable() {
  static const TableDef t{"func_supports", "FuncSupports", "fs", false,
                          {{"id", K::Int}, {"group_id", K::Int}, {"name", K::Euro}, {"login", K::Text}},
                          {}};
  return t;
}

const TableDef& SubscriberTable() {
  static const TableDef t{
      "subscribers", "Subscribers", "subscriber", false,
      Join({{{"id", K::Int}, {"group_id", K::Int}, {"vattype", K::Int}, {"company_legal_type", K::Int},
             {"login", K::Text}, {"password", K::Blank}, {"legalname", K::Euro}, {"siret", K::Text},
             {"rcs", K::Text}, {"vat_num", K::Text}, {"capital", K::Real}, {"manager_social_status", K::Int},
             {"naf", K::Text}, {"bank_accounting_number", K::Text}, {"bank_code_number", K::Text},
             {"bank_branch_code_number", K::Text}, {"bank_rib", K::Text}, {"bank_address_street", K::Text},
             {"bank_name", K::Text}, {"bank_address_postalcode", K::Text}, {"bank_address_town", K::Text},
             {"address1", K::Text}, {"address2", K::Text}, {"postalcode", K::Text}, {"town", K::Text},
             {"country", K::Text}, {"phone", K::Text}, {"fax", K::Text}, {"email", K::Text}, {"website", K::Text},
             {"contactname", K::Text}, {"contactprename", K::Text}, {"origin_of_vat", K::Int},
             {"clients_country_type", K::Int}, {"financial_start_date", K::Date}, {"financial_end_date", K::Date},
             {"proposal_num", K::Int}, {"invoice_num", K::Int}, {"invoice_deadline_type", K::Int},
             {"accounting_firm_name", K::Text}, {"accounting_firm_address", K::Text},
             {"accounting_firm_phone", K::Text}, {"status", K::Int}, {"origin", K::Int}, {"comments", K::Euro},
             {"date_creation", K::Date}, {"internal_invoice", K::Bool}, {"accounting_type", K::Int},
             {"contractant", K::Int}, {"logo", K::Bool}, {"iban", K::Text}, {"swift", K::Text}},
            Numbered("ext", K::Text),
            {{"ext13", K::Text}, {"ext14", K::Text}, {"ext15", K::Text}, {"ext16", K::Text},
             {"client_code", K::Text}, {"supplier_code", K::Text}},
            Numbered("journal_code", K::Text, 9)}),
      {}};
  return t;
}

bool CreateSchema(SqlConnection& conn) {
  bool ok = true;
  for (const TableDef* def :
       {&FiscalPeriodTable(), &AccountCodeTable(), &ActivityCodeTable(), &PostTable(), &CategoryTable(),
        &ClientTable(), &BudgetTable(), &ScandocTable(), &DocinfoTable(), &ProposalTable(), &InvoiceTable(),
        &JobTable(), &BankflowTable(), &JournalTable(), &MatchTable(), &InitialPostTable(), &GroupTable(),
        &FuncSupportTable(), &SubscriberTable()})
    ok = conn.Exec(CreateSql(*def)) && ok;
  static const char* kExtra[] = {
      // Accounts: one login space for the three kinds; kind 0 super user,
      // 1 functional support (ref_id = func_supports.id), 2 subscriber
      // (ref_id = subscribers.id). The password is sealed, never clear.
      "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, login TEXT NOT NULL UNIQUE, "
      "kind INTEGER NOT NULL, ref_id INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', "
      "password_sealed TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS vat_rates (id INTEGER PRIMARY KEY, rate TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS folders (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL DEFAULT 0, "
      "\"desc\" TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0)",
      // Texts served as files: the what's-new RTF per client build and the
      // folder help document with its version.
      "CREATE TABLE IF NOT EXISTS whats_new (build INTEGER PRIMARY KEY, rtf BLOB NOT NULL)",
      "CREATE TABLE IF NOT EXISTS folder_help (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL, "
      "content BLOB NOT NULL)",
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
  for (const char* sql : kExtra) ok = conn.Exec(sql) && ok;
  return ok;
}

int SelectedColumn(const TableDef& def, std::string_view name) {
  int col = 0;
  for (const auto& f : def.fields) {
    if (!IsStored(f)) continue;
    if (name == f.name) return col;
    ++col;
  }
  return -1;
}

namespace {

std::string SelectList(const TableDef& def) {
  std::string sql;
  for (const auto& f : def.fields) {
    if (!IsStored(f)) continue;
    if (!sql.empty()) sql += ", ";
    sql += std::string("\"") + f.name + "\"";
  }
  return sql;
}

// One item from the row's columns, starting at column first.
void AppendItem(const TableDef& def, const SqlStatement& stmt, int first, std::string& out, long long& rowId) {
  char num[32];
  std::string real;
  int col = first;
  if (def.attributes) {
    out += '<';
    out += def.item;
  } else {
    out += '<';
    out += def.item;
    out += '>';
  }
  for (const auto& f : def.fields) {
    std::string_view value;
    if (IsStored(f)) {
      switch (f.kind) {
        case K::Int:
        case K::Bool: {
          auto v = stmt.Int(col);
          if (std::string_view(f.name) == "id") rowId = v;
          if (f.kind == K::Bool) v = v != 0 ? 1 : 0;
          const char* end = std::to_chars(num, num + sizeof num, static_cast<long long>(v)).ptr;
          value = std::string_view(num, static_cast<size_t>(end - num));
          break;
        }
        case K::Real:
          real = FormatReal(stmt.Real(col));
          value = real;
          break;
        default: value = stmt.TextView(col); break;
      }
      ++col;
    }
    if (def.attributes) {
      out += ' ';
      out += f.name;
      out += "=\"";
      AppendWireText(out, value, f.kind == K::Euro);
      out += '"';
    } else {
      out += '<';
      out += f.name;
      out += '>';
      AppendWireText(out, value, f.kind == K::Euro);
      out += "</";
      out += f.name;
      out += '>';
    }
  }
  if (def.attributes) out += "/>";
}

}  // namespace

bool WriteSection(SqlConnection& conn, const TableDef& def, PayloadXml& xml, const char* where,
                  std::initializer_list<long long> params, const char* order, const RowHook& hook) {
  const std::string sql =
      "SELECT " + SelectList(def) + " FROM " + def.table + " WHERE " + where + " ORDER BY " + order;
  SqlStatement stmt(conn.Raw(), sql);
  int index = 1;
  for (long long p : params) stmt.Bind(index++, static_cast<int64_t>(p));
  if (!stmt.Ok()) return false;
  xml.Open(def.section);
  while (stmt.Step()) {
    long long rowId = 0;
    AppendItem(def, stmt, 0, xml.Buffer(), rowId);
    if (!def.attributes) {
      if (hook) hook(rowId, stmt, xml);
      xml.Close(def.item);
    }
  }
  xml.Close(def.section);
  return !stmt.Failed();
}

bool CollectItems(SqlConnection& conn, const TableDef& def, const char* groupColumn, const char* where,
                  std::initializer_list<long long> params, const char* order,
                  std::unordered_map<long long, std::string>& groups) {
  const std::string sql = std::string("SELECT \"") + groupColumn + "\", " + SelectList(def) + " FROM " + def.table +
                          " WHERE " + where + " ORDER BY " + order;
  SqlStatement stmt(conn.Raw(), sql);
  int index = 1;
  for (long long p : params) stmt.Bind(index++, static_cast<int64_t>(p));
  if (!stmt.Ok()) return false;
  while (stmt.Step()) {
    long long rowId = 0;
    std::string& out = groups[stmt.Int(0)];
    AppendItem(def, stmt, 1, out, rowId);
    if (!def.attributes) {
      out += "</";
      out += def.item;
      out += '>';
    }
  }
  return !stmt.Failed();
}

namespace {
std::string InsertSql(const TableDef& def, const std::vector<std::string>& columns) {
  std::string sql = std::string("INSERT INTO ") + def.table + " (";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", \"" : "\"") + columns[i] + "\"";
  sql += ") VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
  return sql + ")";
}
}  // namespace

RowInserter::RowInserter(SqlConnection& conn, const TableDef& def, std::vector<std::string> columns)
    : conn_(conn), columns_(std::move(columns)), stmt_(conn.Raw(), InsertSql(def, columns_)) {}

long long RowInserter::Insert(const std::vector<std::string>& values) {
  if (!stmt_.Ok() || values.size() != columns_.size()) return 0;
  stmt_.Reset();
  for (size_t i = 0; i < values.size(); ++i) stmt_.Bind(static_cast<int>(i + 1), values[i]);
  if (!stmt_.Run()) return 0;
  return conn_.LastInsertId();
}

}  // namespace velmora
