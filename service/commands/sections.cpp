/*
 * Builds the answer sections for one subscriber and the reference lists, appending each to a
 * shared PayloadXml. SubscriberSections drives the others: it settles the period in the context
 * first, because the bank, journal, match, opening and budget reads depend on it. Table rows go
 * out through WriteSection, while folders and document lines are put together here. Failure
 * travels as a bool: each call stands before "&& ok", so a failed section is remembered but the
 * later ones are still written, and the caller has to discard the payload when the result is
 * false.
 */
#include "service/commands/sections.h"

#include <string>
#include <unordered_map>

#include "service/recordTables.h"

namespace velmora {

namespace {

// Writes the folder tree two levels deep: rows with parent_id 0, then their direct children. A
// folder nested deeper is not sent.
bool ArchiveSection(SqlConnection& conn, PayloadXml& xml) {
  long long version = 0;
  {
    // The version stays 0 when folder_help has no row with id 1.
    SqlStatement h(conn, "SELECT version FROM folder_help WHERE id = 1");
    if (h.Step()) version = h.Int(0);
  }
  std::string& out = xml.Buffer();
  out += "<Archive helpversion=\"" + std::to_string(version) + "\">";
  SqlStatement top(conn, "SELECT id, \"desc\" FROM folders WHERE parent_id = 0 ORDER BY position, id");
  SqlStatement sub(conn, "SELECT id, \"desc\" FROM folders WHERE parent_id = ? ORDER BY position, id");
  while (top.Step()) {
    out += "<Folder id=\"" + std::to_string(top.Int(0)) + "\" desc=\"";
    AppendWireText(out, top.Text(1), false);
    out += "\">";
    // One prepared statement serves all top folders, so it is reset before the next parent id is
    // bound.
    sub.Reset();
    sub.Bind(1, top.Int(0));
    while (sub.Step()) {
      out += "<Folder id=\"" + std::to_string(sub.Int(0)) + "\" desc=\"";
      AppendWireText(out, sub.Text(1), false);
      out += "\"/>";
    }
    out += "</Folder>";
  }
  out += "</Archive>";
  return !top.Failed();
}

}  // namespace

bool ReferenceSections(CommandContext& ctx, PayloadXml& xml) {
  SqlConnection& conn = ctx.conn;
  bool ok = WriteSection(conn, AccountCodeTable(), xml, "1", {}, "code, id");
  xml.Open("VATLIST");
  SqlStatement v(conn, "SELECT rate FROM vat_rates ORDER BY id");
  while (v.Step()) xml.Element("vat", v.Text(0));
  xml.Close("VATLIST");
  // Step() also ends the loop on an error, so a cut-off list can only be told from a complete one
  // by asking afterwards.
  ok = ok && !v.Failed();
  return ArchiveSection(conn, xml) && ok;
}

namespace {

// The lines of one kind of document, grouped by their owner, in one query.
bool OwnedJobs(CommandContext& ctx, int kind, std::unordered_map<long long, std::string>& lines) {
  // Kind 1 selects the lines of proposals, any other value those of invoices. Both texts have a
  // single placeholder, filled by the subscriber id.
  const char* where = kind == 1
                          ? "owner_kind = 1 AND owner_id IN (SELECT id FROM proposals WHERE subscriber_id = ?)"
                          : "owner_kind = 2 AND owner_id IN (SELECT id FROM invoices WHERE subscriber_id = ?)";
  // Sorting by owner first keeps each document's rows together; num then orders its lines, with id
  // settling equal numbers.
  return CollectItems(ctx.conn, JobTable(), "owner_id", where, {ctx.subscriberId}, "owner_id, num, id", lines);
}

// A document without lines still gets an empty jobs element.
void WriteJobs(const std::unordered_map<long long, std::string>& lines, long long id, PayloadXml& x) {
  x.Raw("<jobs>");
  auto it = lines.find(id);
  if (it != lines.end()) x.Raw(it->second);
  x.Raw("</jobs>");
}

}  // namespace

// The lines are collected before the proposals are written, since the callback looks them up by
// proposal id as each row goes out.
bool ProposalSection(CommandContext& ctx, PayloadXml& xml) {
  std::unordered_map<long long, std::string> jobs;
  bool ok = OwnedJobs(ctx, 1, jobs);
  return WriteSection(ctx.conn, ProposalTable(), xml, "subscriber_id = ?", {ctx.subscriberId}, "id",
                      [&](long long id, const SqlStatement&, PayloadXml& x) { WriteJobs(jobs, id, x); }) && ok;
}

bool InvoiceSection(CommandContext& ctx, PayloadXml& xml) {
  std::unordered_map<long long, std::string> jobs;
  bool ok = OwnedJobs(ctx, 2, jobs);
  // An invoice made from a proposal uses that proposal's lines.
  const int proposalCol = SelectedColumn(InvoiceTable(), "proposal_id");
  return WriteSection(ctx.conn, InvoiceTable(), xml, "subscriber_id = ?", {ctx.subscriberId}, "id",
                      [&](long long id, const SqlStatement& row, PayloadXml& x) {
                        // With proposal_id 0 the invoice carries its own lines. With 12, say, no
                        // jobs element is written at all, and the reader must take the lines of
                        // proposal 12.
                        if (row.Int(proposalCol) == 0) WriteJobs(jobs, id, x);
                      }) && ok;
}

bool SalesSections(CommandContext& ctx, PayloadXml& xml) {
  const bool ok = ProposalSection(ctx, xml);
  return InvoiceSection(ctx, xml) && ok;
}

bool DocumentSections(CommandContext& ctx, PayloadXml& xml) {
  SqlConnection& conn = ctx.conn;
  const long long s = ctx.subscriberId;
  bool ok = WriteSection(conn, ScandocTable(), xml, "subscriber_id = ?", {s});
  return WriteSection(conn, DocinfoTable(), xml, "subscriber_id = ?", {s}) && ok;
}

// Takes the first four characters of the start date, so 2023-07-01 gives 2023 even if the period
// ends in 2024.
int PeriodYear(CommandContext& ctx) {
  SqlStatement q(ctx.conn, "SELECT CAST(substr(date_start, 1, 4) AS INTEGER) FROM fiscal_periods WHERE id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.periodId));
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

bool BankAndJournalSections(CommandContext& ctx, PayloadXml& xml) {
  SqlConnection& conn = ctx.conn;
  const long long s = ctx.subscriberId, p = ctx.periodId;
  // In the order of their index (byte order of the ISO dates).
  const std::string bankOrder = SqlDialect::Ddl(conn.Backend(), "date1{bytes}, id");
  const std::string journalOrder = SqlDialect::Ddl(conn.Backend(), "date{bytes}, id");
  // WriteSection receives a plain pointer into bankOrder, so the string is kept in a local that
  // outlives the call.
  const bool ok = WriteSection(conn, BankflowTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                               bankOrder.c_str());
  return WriteSection(conn, JournalTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p},
                      journalOrder.c_str()) && ok;
}

bool SubscriberSections(CommandContext& ctx, PayloadXml& xml) {
  SqlConnection& conn = ctx.conn;
  const long long s = ctx.subscriberId;
  // Must come before the period id is copied below and before any helper reads ctx.periodId, or
  // the sections would belong to different periods.
  ctx.LatestPeriod();
  const long long p = ctx.periodId;
  bool ok = WriteSection(conn, FiscalPeriodTable(), xml, "subscriber_id = ?", {s}, "date_start, id");
  ok = WriteSection(conn, PostTable(), xml, "subscriber_id = ?", {s}) && ok;
  ok = WriteSection(conn, ClientTable(), xml, "subscriber_id = ?", {s}) && ok;
  ok = WriteSection(conn, BudgetTable(), xml, "subscriber_id = ? AND year = ?", {s, PeriodYear(ctx)}) && ok;
  ok = DocumentSections(ctx, xml) && ok;
  ok = SalesSections(ctx, xml) && ok;
  {
    // The current subscriber: one record, its fields right under the section.
    PayloadXml one(false);
    // Written to a separate payload so that the list wrapper can be cut off before the record
    // joins the answer.
    WriteSection(conn, SubscriberTable(), one, "id = ?", {s});
    std::string text = one.Buffer();
    const std::string open = "<Subscribers><subscriber>", close = "</subscriber></Subscribers>";
    // The wrappers take 25 and 27 characters, so a text of 60 leaves 8 for the fields. The size
    // test keeps the subtraction from wrapping below zero; a text that doesn't fit, such as one
    // without a record, fails the whole answer.
    if (text.rfind(open, 0) == 0 && text.size() >= open.size() + close.size()) {
      xml.Raw("<Subscriber>");
      xml.Raw(std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
      xml.Raw("</Subscriber>");
    } else {
      ok = false;
    }
  }
  ok = BankAndJournalSections(ctx, xml) && ok;
  ok = ReferenceSections(ctx, xml) && ok;
  ok = WriteSection(conn, MatchTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
  ok = WriteSection(conn, InitialPostTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
  ok = WriteSection(conn, CategoryTable(), xml, "subscriber_id = ?", {s}) && ok;
  return ok;
}

}  // namespace velmora
