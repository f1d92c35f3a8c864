// Bank lines: import a statement (81), delete lines (82), comment a line
// (83). An import is stored whole or not at all; a delete spares the lines
// that documents are matched with and those the bank itself fed. Each change
// of the lines sets their running balances again, so that the balance of
// every line stays the one after it.
#include "service/commands/bank.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "accounts/accountRules.h"
#include "bank/bankImport.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/recordTables.h"

namespace velmora {

namespace {

// Shared by the steps that fail in storage. The error answer it goes into keeps the command's
// transaction from being committed, so rows already written by the same command are dropped with
// it.
constexpr const char* kInternal = "Erreur interne du service : lignes bancaires non enregistrées.";
constexpr const char* kNotDeletable = "Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées";
// A refused import names this many of its faulty rows.
constexpr int kImportProblemsShown = 5;

// The period's bank lines in the order the client lists them.
ServiceReply BankAnswer(CommandContext& ctx) {
  PayloadXml xml;
  // Date then id is also the order in which RunningBalances adds up the lines; the id settles the
  // order of lines of one day. Listed otherwise, the balances would not follow from one line to
  // the next.
  const std::string order = SqlDialect::Ddl(ctx.conn.Backend(), "date1{bytes}, id");
  if (!WriteSection(ctx.conn, BankflowTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?",
                    {ctx.subscriberId, ctx.periodId}, order.c_str()))
    return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

// The balance before the period's first line: taken back from that line's
// balance while there is one, else the opening balance of the bank accounts.
bool BalanceBeforeLines(CommandContext& ctx, double& balance) {
  // Only sound while the stored balances are right, so callers ask before they insert or delete. A
  // first line with balance 1150, credit 200 and debit 50 gives 1150 - 150 = 1000.
  SqlStatement first(ctx.conn,
                     "SELECT balance, credit - debit FROM bankflows WHERE subscriber_id = ? AND fiscal_period_id = ? "
                     "ORDER BY date1, id LIMIT 1");
  first.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, static_cast<int64_t>(ctx.periodId));
  if (first.Step()) {
    balance = first.Real(0) - first.Real(1);
    return true;
  }
  // Step is false both for no line and for a failed query; only the first may go on to the opening
  // balance.
  if (first.Failed()) return false;
  std::string sql =
      "SELECT SUM(i.credit - i.debit) FROM initial_posts i JOIN posts p ON p.id = i.poste_id "
      "WHERE i.subscriber_id = ? AND i.fiscal_period_id = ? AND p.\"accountingCode\" IN (";
  // One placeholder per account code, so three codes give "?, ?, ?". Their values are bound from 3
  // on, after the subscriber and the period.
  for (size_t k = 0; k < kNamedBankAccounts.size(); ++k) sql += k ? ", ?" : "?";
  SqlStatement opening(ctx.conn, sql + ")");
  opening.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, static_cast<int64_t>(ctx.periodId));
  int n = 3;
  for (std::string_view code : kNamedBankAccounts) opening.Bind(n++, std::string(code));
  balance = opening.Step() ? opening.Real(0) : 0.0;
  return !opening.Failed();
}

// A plain decimal amount, 0 or more, kept to the cent.
bool ReadRowAmount(std::string_view text, double& out) {
  text = Trim(text);
  if (!IsPlainDecimal(text)) return false;
  double value = 0;
  // from_chars ignores the locale, so the point is the decimal sign everywhere. It refuses empty
  // text, so a row must carry both debit and credit, 0 included.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  // 12.346 becomes 1234.6, then 1235, then 12.35.
  out = std::round(value * 100.0) / 100.0;
  return true;
}

// A row as read, held in memory until every row of the import has been checked.
struct ImportRow {
  std::string date, label, comment;
  double debit = 0, credit = 0;
};

// Why the row cannot be stored; "" when it can.
std::string RowRefusal(pugi::xml_node row, const std::string& start, const std::string& end, ImportRow& out) {
  if (!ReadRowDate(row.child("date").text().get(), out.date)) return "la date est illisible";
  // Both dates are yyyy-mm-dd, so comparing them as text compares the days. The first and the last
  // day of the period are accepted.
  if (out.date < start || out.date > end) return "la date " + out.date + " est hors de l'exercice fiscal";
  out.label = std::string(Trim(row.child("label").text().get()));
  if (out.label.empty()) return "le libellé est vide";
  if (!ReadRowAmount(row.child("debit").text().get(), out.debit)) return "le débit est illisible";
  if (!ReadRowAmount(row.child("credit").text().get(), out.credit)) return "le crédit est illisible";
  out.comment = std::string(Trim(row.child("comment").text().get()));
  return {};
}

// False when the period is not the subscriber's, as when the subscriber has none and periodId is
// 0.
bool PeriodBounds(CommandContext& ctx, std::string& start, std::string& end) {
  SqlStatement q(ctx.conn, "SELECT date_start, date_end FROM fiscal_periods WHERE id = ? AND subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.periodId)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return false;
  // Only the day is kept. With a time behind it, a start of "2024-01-01 00:00:00" would sort after
  // "2024-01-01" and shut out the first day.
  start = q.Text(0).substr(0, 10);
  end = q.Text(1).substr(0, 10);
  return true;
}

// All the rows or none: any faulty row refuses the whole import.
ServiceReply ImportBankflows(CommandContext& ctx) {
  pugi::xml_node rows = ctx.data.child("rows");
  if (!rows) return ctx.Fail(kErrInvalid, "Les lignes bancaires à importer sont absentes.");
  std::string start, end;
  if (!PeriodBounds(ctx, start, end)) return ctx.Fail(kErrNotFound, "L'exercice fiscal n'existe pas.");
  std::vector<ImportRow> lines;
  std::string problems;
  int count = 0, number = 0;
  for (pugi::xml_node row : rows.children("row")) {
    // Rows are numbered from 1, faulty ones included, so the number in a message is the row's
    // place in the request.
    if (++number > kMaxImportLines)
      return ctx.Fail(kErrInvalid, "Un import compte au plus " + std::to_string(kMaxImportLines) +
                                       " lignes bancaires : aucune ligne n'a été enregistrée.");
    ImportRow r;
    std::string why = RowRefusal(row, start, end, r);
    if (why.empty()) {
      lines.push_back(std::move(r));
    } else if (count++ < kImportProblemsShown) {
      // `count` goes on past the shown ones: with 7 faulty rows, five are named and count ends at
      // 7. It has already been raised here, so the first problem gets a space and the later ones "
      // ; ".
      problems += (count > 1 ? " ; " : " ") + std::string("ligne ") + std::to_string(number) + " : " + why;
    }
  }
  if (count > 0)
    return ctx.Fail(kErrInvalid, "Import refusé, aucune ligne bancaire n'a été enregistrée." + problems + ".");
  double balance = 0;
  // Must come before the inserts. Say the first line is 10 January, credit 200, balance 1200: the
  // start is 1000. A debit of 50 imported for 5 January then gets 950, and 10 January becomes
  // 1150. Asked afterwards, the new line with its balance of 0 would come first and give a start
  // of 50.
  if (!BalanceBeforeLines(ctx, balance)) return ctx.Fail(kErrInternal, kInternal);
  RowInserter insert(ctx.conn, BankflowTable(),
                     {"subscriber_id", "fiscal_period_id", "date1", "debit", "credit", "balance", "matched", "source",
                      "label", "comment"});
  const std::string sub = std::to_string(ctx.subscriberId), per = std::to_string(ctx.periodId);
  for (const ImportRow& r : lines) {
    // The balance goes in as 0 and is set by RunningBalances below. With matched and source at 0
    // the line can be deleted by command 82 until a document is matched with it.
    if (insert.Insert({sub, per, r.date, FormatReal(r.debit), FormatReal(r.credit), "0", "0", "0", r.label,
                       r.comment}) <= 0)
      return ctx.Fail(kErrInternal, kInternal);
  }
  if (!RunningBalances(ctx.conn, ctx.periodId, balance)) return ctx.Fail(kErrInternal, kInternal);
  return BankAnswer(ctx);
}

// Works in three passes: read all the ids, check every line, then delete. One unreadable id or one
// protected line refuses the whole list.
ServiceReply DeleteBankflows(CommandContext& ctx) {
  const std::string list = ctx.data.child("bankflow_id").text().get();
  std::vector<long long> ids;
  // The bound is <= so that an empty list still gets one pass, where id stays 0 and is refused.
  // "12,15" gives "12", then "15", and ends with from at 6, past the size of 5.
  for (size_t from = 0; from <= list.size();) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    long long id = 0;
    if (!ReadInteger(std::string_view(list).substr(from, comma - from), id) || id <= 0)
      return ctx.Fail(kErrInvalid, "La liste des lignes bancaires à supprimer est illisible.");
    ids.push_back(id);
    from = comma + 1;
  }
  for (long long id : ids) {
    SqlStatement q(ctx.conn,
                   "SELECT matched, source, (SELECT COUNT(*) FROM match_lines m WHERE m.bankflow_id = b.id) "
                   "FROM bankflows b WHERE b.id = ? AND b.subscriber_id = ? AND b.fiscal_period_id = ?");
    q.Bind(1, static_cast<int64_t>(id))
        .Bind(2, static_cast<int64_t>(ctx.subscriberId))
        .Bind(3, static_cast<int64_t>(ctx.periodId));
    if (!q.Step())
      return ctx.Fail(kErrNotFound, "La ligne bancaire " + std::to_string(id) + " n'existe pas dans cet exercice.");
    // What the bank fed stays, but for the super user, who mends the feed.
    const bool bankFed = q.Int(1) > 0 && ctx.kind != 0;
    // A line is held by its own matched flag or by a row of match_lines; either is enough, and for
    // the super user too.
    if (q.Int(0) != 0 || q.Int(2) > 0 || bankFed) return ctx.Fail(kErrInvalid, kNotDeletable);
  }
  double balance = 0;
  // Read before the deletes, since the first line may be among them. With 1000 at the start, +100
  // (1100) then -30 (1070), deleting the first must leave 970; asked afterwards, the remaining
  // line would give 1070 + 30 = 1100 as the start.
  if (!BalanceBeforeLines(ctx, balance)) return ctx.Fail(kErrInternal, kInternal);
  SqlStatement d(ctx.conn, "DELETE FROM bankflows WHERE id = ? AND subscriber_id = ?");
  for (long long id : ids) {
    // The statement is prepared once and must be reset before it is bound to the next id.
    d.Reset();
    d.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (!d.Run()) return ctx.Fail(kErrInternal, kInternal);
  }
  if (!RunningBalances(ctx.conn, ctx.periodId, balance)) return ctx.Fail(kErrInternal, kInternal);
  return BankAnswer(ctx);
}

// The client changes its copy of the line when the answer comes; nothing
// else is sent back.
ServiceReply CommentBankflow(CommandContext& ctx) {
  long long id = 0;
  if (!ctx.HasDataInt("bankflow_id", id)) return ctx.Fail(kErrInvalid, "L'identifiant de la ligne bancaire est manquant.");
  SqlStatement u(ctx.conn,
                 "UPDATE bankflows SET comment = ? WHERE id = ? AND subscriber_id = ? AND fiscal_period_id = ?");
  // An absent or empty comment element reads as "", which clears the line's comment.
  u.Bind(1, std::string(ctx.data.child("comment").text().get()))
      .Bind(2, static_cast<int64_t>(id))
      .Bind(3, static_cast<int64_t>(ctx.subscriberId))
      .Bind(4, static_cast<int64_t>(ctx.periodId));
  if (!u.Run()) return ctx.Fail(kErrInternal, kInternal);
  // An UPDATE that finds no line is no failure for Run, so the count of changed rows is what tells
  // an unknown id.
  if (ctx.conn.Changes() == 0) return ctx.Fail(kErrNotFound, "Cette ligne bancaire n'existe pas dans cet exercice.");
  PayloadXml xml;
  return ctx.Success(xml);
}

// All three are marked as writing, so each runs in a write transaction; the handlers rely on it to
// undo a half-done change.
constexpr CommandHandlerEntry kBank[] = {
    {81, ImportBankflows, true},
    {82, DeleteBankflows, true},
    {83, CommentBankflow, true},
};

}  // namespace

bool ReadRowDate(std::string_view text, std::string& out) {
  text = Trim(text);
  // A value no real date takes, so that a failed parse can be told from a day.
  constexpr DateTime kUnread(-1e9);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const DateTime d = ParseServiceDate(text, kUnread);
  if (d == kUnread) return false;
  out = ToIsoDate(d);
  // Writing the day back must give the same text. If the parser rolled 2024-02-30 over to
  // 2024-03-01, the two would differ and the date would be refused.
  return out == text;
}

// Rewrites the whole period, since one line added or removed shifts every later balance. On false
// some lines may already be changed, so the caller must not commit.
bool RunningBalances(SqlConnection& conn, long long period, double& balance) {
  // The moves are read in full and the query closed before the same table is updated.
  std::vector<std::pair<long long, double>> moves;
  {
    SqlStatement q(conn, "SELECT id, credit - debit FROM bankflows WHERE fiscal_period_id = ? ORDER BY date1, id");
    q.Bind(1, static_cast<int64_t>(period));
    while (q.Step()) moves.push_back({q.Int(0), q.Real(1)});
    if (q.Failed()) return false;
  }
  SqlStatement u(conn, "UPDATE bankflows SET balance = ? WHERE id = ?");
  for (const auto& [id, move] : moves) {
    // Rounded at each step so that binary fractions do not pile up over a long period: from 1000,
    // +200.10 gives 1200.10, then -50 gives 1150.10.
    balance = std::round((balance + move) * 100.0) / 100.0;
    u.Reset();
    u.Bind(1, balance).Bind(2, static_cast<int64_t>(id));
    if (!u.Run()) return false;
  }
  return true;
}

std::span<const CommandHandlerEntry> BankCommands() { return kBank; }

}  // namespace velmora
