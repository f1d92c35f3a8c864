/*
 * Turns record descriptions into SQL tables and XML answer sections. Table() combines a record
 * type's sent fields with internal columns and prepares the markup once; the accessors keep each
 * result in a static. CreateSql, SelectList and AppendItem then work from the same TableDef, so
 * the schema, the selected columns and the written items stay in step. They must agree on one
 * rule: Blank fields have markup but no column. WriteSection streams rows straight into the
 * answer, CollectItems gathers them as text per group, and RowInserter fills the tables.
 */
#include "service/recordTables.h"

#include <charconv>

#include "protocol/recordFields.h"

namespace velmora {
namespace {

using K = FieldKind;

// The secret rule is tested first and wins over the value's kind, so a secret Int is Blank too.
// kEuroFix matters for Text values only, because the other kinds return from the switch.
K KindOnTheWire(ValueKind kind, unsigned rules) {
  if (rules & kSecret) return K::Blank;
  switch (kind) {
    case ValueKind::Int: return K::Int;
    case ValueKind::Amount: return K::Real;
    case ValueKind::Date: return K::Date;
    case ValueKind::Bool: return K::Bool;
    case ValueKind::Text: break;
  }
  return (rules & kEuroFix) ? K::Euro : K::Text;
}

// The columns a record's answers carry, from its description. The names
// live as long as the description's own list, built once.
template <class R>
std::vector<FieldDef> Sent() {
  std::vector<FieldDef> out;
  for (const WireField<R>& w : WireFieldsOf<R>()) {
    out.push_back({w.name.c_str(), KindOnTheWire(w.field->kind, w.field->rules)});
  }
  return out;
}

template <class R>
TableDef Table(const char* table, std::vector<FieldDef> internal, std::vector<FieldDef> sent = Sent<R>()) {
  const RecordSection& where = RecordOf<R>::where;
  // Initialised by position: a member added to or moved in TableDef must be matched here.
  TableDef t{table, where.section, where.item, where.attributes, std::move(sent), std::move(internal), {}, {}, -1};
  // With attributes the tag stays open ("<item"), since the values follow inside it and AppendItem
  // ends it with "/>".
  t.itemOpen = std::string("<") + t.item + (t.attributes ? "" : ">");
  for (const FieldDef& f : t.fields) {
    if (t.attributes)
      t.markup.push_back({std::string(" ") + f.name + "=\"", "\""});
    else
      t.markup.push_back({std::string("<") + f.name + ">", std::string("</") + f.name + ">"});
    // An index into fields and markup, counting Blank fields, so it is not a column number of the
    // SELECT. The first "id" wins; -1 means the record has none.
    if (t.idField < 0 && std::string_view(f.name) == "id") t.idField = static_cast<int>(t.markup.size() - 1);
  }
  return t;
}

// Dates and euro texts are stored as TEXT. The defaults let an insert name only some of the
// columns. The braces are placeholders that SqlDialect::Ddl replaces.
const char* SqlType(K kind) {
  switch (kind) {
    case K::Int:
    case K::Bool: return "{int} NOT NULL DEFAULT 0";
    case K::Real: return "{real} NOT NULL DEFAULT 0";
    default: return "TEXT NOT NULL DEFAULT ''";
  }
}

bool IsStored(const FieldDef& f) { return f.kind != K::Blank; }

std::string CreateSql(const TableDef& def) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + def.table + " (id {id}";
  for (const auto* list : {&def.fields, &def.internal})
    for (const auto& f : *list) {
      // The key column is already declared above, so a sent "id" must not add a second one. Any
      // other name has to be unique across both lists.
      if (!IsStored(f) || std::string_view(f.name) == "id") continue;
      sql += std::string(", \"") + f.name + "\" " + SqlType(f.kind);
    }
  sql += ")";
  return sql;
}

}  // namespace

// Here and in the accessors below, the table is built on the first call and lives until the
// program ends, so callers may keep the reference.
const TableDef& FiscalPeriodTable() {
  static const TableDef t = Table<TFiscalPeriod>("fiscal_periods", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& AccountCodeTable() {
  static const TableDef t = Table<TAccountCode>("account_codes", {});
  return t;
}

const TableDef& ActivityCodeTable() {
  static const TableDef t = Table<TNafCode>("naf_codes", {});
  return t;
}

const TableDef& PostTable() {
  static const TableDef t = Table<TProductAndServices>("posts", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& CategoryTable() {
  static const TableDef t = Table<TCategories>("categories", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& ClientTable() {
  static const TableDef t = Table<TClient>("clients", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& BudgetTable() {
  static const TableDef t = Table<TBudget>("budgets", {{"subscriber_id", K::Int}});
  return t;
}

// file_size gets a column from CreateSql, but SelectList reads sent fields only, so a row hook
// cannot find it in its statement.
const TableDef& ScandocTable() {
  static const TableDef t = Table<TScandoc>("scandocs", {{"subscriber_id", K::Int}, {"file_size", K::Int}});
  return t;
}

const TableDef& DocinfoTable() {
  static const TableDef t = Table<TDocExtraInfo>("docinfo", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& ProposalTable() {
  static const TableDef t = Table<TProposal>("proposals", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& InvoiceTable() {
  static const TableDef t = Table<TInvoice>("invoices", {{"subscriber_id", K::Int}});
  return t;
}

const TableDef& JobTable() {
  // owner_kind: 1 a proposal's line, 2 an invoice's line.
  static const TableDef t = Table<TProposalJob>("jobs", {{"owner_kind", K::Int}, {"owner_id", K::Int}});
  return t;
}

// Both internal columns are named in the ix_bank_period index of service/schema.cpp; renaming one
// here makes that migration fail.
const TableDef& BankflowTable() {
  static const TableDef t =
      Table<TBankflow>("bankflows", {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}});
  return t;
}

const TableDef& JournalTable() {
  static const TableDef t = Table<TJournal>("journal", {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}});
  return t;
}

const TableDef& MatchTable() {
  static const TableDef t =
      Table<TMatchLine>("match_lines", {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}});
  return t;
}

const TableDef& InitialPostTable() {
  static const TableDef t =
      Table<TInitialPost>("initial_posts", {{"subscriber_id", K::Int}, {"fiscal_period_id", K::Int}});
  return t;
}

const TableDef& GroupTable() {
  // Table names go into the SQL unquoted, unlike column names, so a reserved word cannot be used
  // here.
  static const TableDef t = Table<TGroup>("groups_", {});
  return t;
}

const TableDef& FuncSupportTable() {
  static const TableDef t = Table<TFuncSupport>("func_supports", {});
  return t;
}

const TableDef& SubscriberTable() {
  // The extra information travels in the subscriber's own item.
  static const TableDef t = [] {
    std::vector<FieldDef> sent = Sent<TSubscriber>();
    for (const FieldDef& f : Sent<TSubscriberExtraInfo>()) sent.push_back(f);
    return Table<TSubscriber>("subscribers", {}, std::move(sent));
  }();
  return t;
}

// Runs as part of the first migration. A field added to a record description therefore reaches new
// databases only; one already at version 1 or later needs a migration of its own to get the
// column.
std::vector<std::string> RecordTablesDdl() {
  std::vector<std::string> out;
  for (const TableDef* def :
       {&FiscalPeriodTable(), &AccountCodeTable(), &ActivityCodeTable(), &PostTable(), &CategoryTable(),
        &ClientTable(), &BudgetTable(), &ScandocTable(), &DocinfoTable(), &ProposalTable(), &InvoiceTable(),
        &JobTable(), &BankflowTable(), &JournalTable(), &MatchTable(), &InitialPostTable(), &GroupTable(),
        &FuncSupportTable(), &SubscriberTable()})
    out.push_back(CreateSql(*def));
  return out;
}

// Counts stored fields only: with id, a Blank field and name, in that order, name is column 1. A
// Blank field gives -1. The result fits WriteSection's rows; in CollectItems' rows the group
// column shifts everything by one.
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

// The order and the skipping of Blank fields must match AppendItem, which reads the columns by
// position.
std::string SelectList(const TableDef& def) {
  std::string sql;
  for (const auto& f : def.fields) {
    if (!IsStored(f)) continue;
    if (!sql.empty()) sql += ", ";
    sql += std::string("\"") + f.name + "\"";
  }
  return sql;
}

// "1" (every row) is not a condition PostgreSQL takes: no WHERE then.
std::string WhereClause(std::string_view where) {
  if (where == "1") return {};
  return " WHERE " + std::string(where);
}

// One item from the row's columns, starting at column first. Numbers are
// digits, "-" and ".": nothing in them needs escaping.
void AppendItem(const TableDef& def, const SqlStatement& stmt, int first, std::string& out, long long& rowId) {
  char num[32];
  // col moves on stored fields only, while i follows fields and markup; a Blank field thus yields
  // an empty element or attribute without shifting later values.
  int col = first;
  out += def.itemOpen;
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    const TableDef::Markup& m = def.markup[i];
    out += m.before;
    if (IsStored(f)) {
      switch (f.kind) {
        case K::Int:
        case K::Bool: {
          auto v = stmt.Int(col);
          if (static_cast<int>(i) == def.idField) rowId = v;
          if (f.kind == K::Bool) v = v != 0 ? 1 : 0;
          out.append(num, std::to_chars(num, num + sizeof num, static_cast<long long>(v)).ptr);
          break;
        }
        case K::Real: out += FormatReal(stmt.Real(col)); break;
        default: AppendWireText(out, stmt.TextView(col), f.kind == K::Euro); break;
      }
      ++col;
    }
    out += m.after;
  }
  // Without attributes the item is left open, so that the caller can add children before closing
  // it.
  if (def.attributes) out += "/>";
}

}  // namespace

// Hooks run only for items written as elements. A statement that cannot be prepared or bound
// returns false before the section opens; a failure while stepping also returns false, but the
// rows already written stay in xml.
bool WriteSection(SqlConnection& conn, const TableDef& def, PayloadXml& xml, const char* where,
                  std::initializer_list<long long> params, const char* order, const RowHook& hook) {
  const std::string sql = "SELECT " + SelectList(def) + " FROM " + def.table + WhereClause(where) + " ORDER BY " + order;
  SqlStatement stmt(conn, sql);
  stmt.StreamRows();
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
    xml.Spill();
  }
  xml.Close(def.section);
  return !stmt.Failed();
}

bool CollectItems(SqlConnection& conn, const TableDef& def, const char* groupColumn, const char* where,
                  std::initializer_list<long long> params, const char* order,
                  std::unordered_map<long long, std::string>& groups) {
  const std::string sql = std::string("SELECT \"") + groupColumn + "\", " + SelectList(def) + " FROM " + def.table +
                          WhereClause(where) + " ORDER BY " + order;
  SqlStatement stmt(conn, sql);
  stmt.StreamRows();
  int index = 1;
  for (long long p : params) stmt.Bind(index++, static_cast<int64_t>(p));
  if (!stmt.Ok()) return false;
  while (stmt.Step()) {
    long long rowId = 0;
    // Creates the group's text on its first row and appends afterwards: owners 7, 9, 7 give two
    // items under 7 and one under 9. A group without rows gets no entry, so callers must allow for
    // a missing key.
    std::string& out = groups[stmt.Int(0)];
    // Column 0 is the group column, so the fields start at 1.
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
// Columns a and b give ("a", "b") VALUES (?, ?). The names become SQL text and only the values are
// bound; an empty list makes no valid statement.
std::string InsertSql(const TableDef& def, const std::vector<std::string>& columns) {
  std::string sql = std::string("INSERT INTO ") + def.table + " (";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", \"" : "\"") + columns[i] + "\"";
  sql += ") VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
  // The new id comes with the insert (both stores): no second round trip.
  return sql + ") RETURNING id";
}
}  // namespace

// The SQL is built from the member because the parameter has been moved from. This relies on
// columns_ being declared before stmt_.
RowInserter::RowInserter(SqlConnection& conn, const TableDef& def, std::vector<std::string> columns)
    : columns_(std::move(columns)), stmt_(conn, InsertSql(def, columns_)) {}

long long RowInserter::Insert(const std::vector<std::string>& values) {
  // A count that differs from the columns is refused before anything is bound.
  if (!stmt_.Ok() || values.size() != columns_.size()) return 0;
  stmt_.Reset();
  for (size_t i = 0; i < values.size(); ++i) stmt_.Bind(static_cast<int>(i + 1), values[i]);
  if (!stmt_.Step()) return 0;
  const long long id = stmt_.Int(0);
  // The id is read while its row is current, then handed back only if the statement also finishes
  // without error.
  return stmt_.Run() ? id : 0;
}

}  // namespace velmora
