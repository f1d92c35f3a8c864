#pragma once
// One table per record type the client keeps. The sent columns come from the
// record's description (protocol/recordFields.h), the one the client's parser
// reads: the column names are the XML element (or attribute) names of the
// answer sections, so the same description creates the schema and writes the
// sections.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/answerWriter.h"
#include "service/storage.h"

namespace velmora {

// Blank: always sent empty and not stored (the subscriber's password).
enum class FieldKind { Int, Real, Text, Euro, Date, Bool, Blank };

struct FieldDef {
  const char* name;
  FieldKind kind;
};

struct TableDef {
  const char* table;    // SQL table
  const char* section;  // answer section element
  const char* item;     // item element
  bool attributes;      // item values as attributes instead of child elements
  std::vector<FieldDef> fields;      // sent, in the client's reading order ("id" first when present)
  std::vector<FieldDef> internal;    // kept but never sent (owner, period, file facts)
  // Made once from the above, for the rows written by the thousand: the
  // item's opening markup, the markup before and after each sent value
  // ("<name>" and "</name>", or " name=\"" and "\""), and where "id" is.
  struct Markup {
    std::string before, after;
  };
  std::string itemOpen;
  std::vector<Markup> markup;
  int idField = -1;
};

// The tables of every record type.
const TableDef& FiscalPeriodTable();
const TableDef& AccountCodeTable();
const TableDef& ActivityCodeTable();
const TableDef& PostTable();
const TableDef& CategoryTable();
const TableDef& ClientTable();
const TableDef& BudgetTable();
const TableDef& ScandocTable();
const TableDef& DocinfoTable();
const TableDef& ProposalTable();
const TableDef& InvoiceTable();
const TableDef& JobTable();
const TableDef& BankflowTable();
const TableDef& JournalTable();
const TableDef& MatchTable();
const TableDef& InitialPostTable();
const TableDef& GroupTable();
const TableDef& FuncSupportTable();
const TableDef& SubscriberTable();

// The record tables' definitions in the neutral dialect (SqlDialect::Ddl),
// for the schema's first migration (service/schema.cpp).
std::vector<std::string> RecordTablesDdl();

// Writes <section><item>..</item>...</section> for the rows selected by
// "WHERE <where> ORDER BY <order>", where's "?" bound in order to params.
// The where text is always a literal of the service, never outside input;
// "1" selects every row.
// A row hook may add children to an item before it closes (the lines of a
// proposal or invoice); it gets the row's id and the statement positioned on it.
using RowHook = std::function<void(long long id, const SqlStatement& row, PayloadXml& xml)>;
bool WriteSection(SqlConnection& conn, const TableDef& def, PayloadXml& xml, const char* where,
                  std::initializer_list<long long> params, const char* order = "id",
                  const RowHook& hook = nullptr);
// The items of the selected rows, each appended to the text of its group
// (the row's groupColumn): the lines of many invoices in one query.
bool CollectItems(SqlConnection& conn, const TableDef& def, const char* groupColumn, const char* where,
                  std::initializer_list<long long> params, const char* order,
                  std::unordered_map<long long, std::string>& groups);
// Index of a sent field among the selected columns (for hooks), -1 if none.
int SelectedColumn(const TableDef& def, std::string_view name);

// Inserts rows of one table with one prepared statement. Values are given as
// texts in the order of the named columns; SQLite stores each by its
// column's type.
class RowInserter {
 public:
  RowInserter(SqlConnection& conn, const TableDef& def, std::vector<std::string> columns);
  // The new row's id, 0 on failure.
  long long Insert(const std::vector<std::string>& values);

 private:
  std::vector<std::string> columns_;
  SqlStatement stmt_;
};

}  // namespace velmora
