// Matching (71) and its undoing (72). A document is matched with a bank
// line and booked on a post, or archived on an administrative post without
// one; a subscriber keeping accrual accounts enters it in the books first
// and letters it against the bank lines that settle it. Every operation
// writes journal rows whose debits and credits balance, match lines and the
// states of the document and the bank lines, in the command's transaction.
// Amounts are counted in whole cents and every sum, remaining amount and
// state is the service's own, whatever the request says of them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/vdate.h"
#include "service/answerWriter.h"
#include "service/commands/bank.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/commands/sections.h"
#include "service/recordTables.h"

namespace velmora {

namespace {

using Cents = long long;
using Refusal = std::optional<ServiceReply>;

constexpr const char* kInternal = "Erreur interne du service : pointage non enregistré.";
constexpr const char* kBankAccount = "512100";
// The document's type when its entry spans several types.
constexpr long long kSeveralTypes = 5555;
// The family counterpart of the value above. EnterInvoice stores it as the document type when its
// posts' folders, divided by 10, differ: folders 61 and 63 share family 6, while 61 and 70 give
// two families and so 9.
constexpr int kSeveralFamilies = 9;

// Journal row kinds (`vat`): the client reads 2 as the document's booking
// on the contact's account and 3 as the payment that letters it.
enum RowKind { kAmountRow = 0, kVatRow = 1, kContactRow = 2, kLetteringRow = 3 };

enum class Side { Debit, Credit };  // a debit: money going out
Side Opposite(Side s) { return s == Side::Debit ? Side::Credit : Side::Debit; }

// Rounds to the nearest cent instead of cutting: 0.29 * 100 is 28.999999999999996 in binary, which
// truncation would turn into 28 cents.
Cents ToCents(double amount) { return std::llround(amount * 100.0); }
std::string CentsText(Cents c) { return FormatReal(static_cast<double>(c) / 100.0); }
// The sign is written apart because the whole part loses it for small amounts: -5 cents has a
// whole part of 0 and must read "-0.05".
std::string TwoDecimals(Cents c) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", std::llabs(c) / 100, std::llabs(c) % 100);
  return buf;
}

// A plain decimal amount, 0 or more, to the cent.
bool ReadCents(std::string_view text, Cents& out) {
  text = Trim(text);
  // from_chars accepts a leading number and its end pointer is not looked at below, so the form of
  // the whole text has to be settled by this test.
  if (!IsPlainDecimal(text)) return false;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value) || value > 1e11) return false;
  out = ToCents(value);
  return true;
}

// A comma list of ids above 0, none twice.
bool ReadIdList(std::string_view text, std::vector<long long>& out) {
  std::set<long long> seen;
  for (size_t from = 0; from <= text.size();) {
    size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    long long id = 0;
    if (!ReadInteger(text.substr(from, comma - from), id) || id <= 0 || !seen.insert(id).second) return false;
    out.push_back(id);
    from = comma + 1;
  }
  return !out.empty();
}

// Empty pieces are kept, so that lists can be compared by length: "12,15" gives two pieces, "12,"
// gives two with the last one empty, and an empty text gives one empty piece. The views point into
// the caller's text, which must outlive them.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t from = 0; from <= text.size();) {
    size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    out.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

// An absent element and an empty one both come back as an empty string. Where the difference
// matters, as for the comment in TakeNameAndComment, the element itself has to be tested.
std::string DataText(const CommandContext& ctx, const char* element) {
  return std::string(Trim(ctx.data.child(element).text().get()));
}

// The suffix that makes a SELECT lock its rows, in the form the connection's backend takes. It
// goes at the very end of the statement.
const char* Locked(const CommandContext& ctx) { return SqlDialect::ForUpdate(ctx.conn.Backend()); }

// ---------------------------------------------------------------- records

struct Document {
  // `invoice` is above 0 for a document tied to an invoice, which MatchWithBank then accepts on
  // posts starting with "70" alone. StoreDocument does not write `invoice`, `number` or `deleted`
  // back.
  long long id = 0, subtype = 0, category = 0, invoice = 0, number = 0;
  // `status`: 0 in the basket, 1 partly matched, entered or kept in the basket, 2 fully matched, 3
  // archived. `engage`: 0 not entered in the books, 1 entered, 2 partly lettered, 3 fully
  // lettered. The two move together, so a change to one has to be checked against the other.
  int status = 0, engage = 0;
  bool deleted = false;
  std::string name, comment, date;
};

struct Info {
  // An `id` of 0 means the document has no extra information row; StoreInfo then inserts one
  // instead of updating.
  long long id = 0, client = 0;
  // `transtype` is stored as 1 for a debit and 2 for a credit, which is narrower than the 1 to 4
  // that an invoice request carries under the same name.
  int docType = 0, transtype = 0;
  double amount = 0, vat = 0;
  std::string name, comment, number, date1, date2;
};

struct BankLine {
  long long id = 0;
  Cents debit = 0, credit = 0;
  std::string date;
  // The client reads a line as a credit when its credit is not zero.
  Side side() const { return credit != 0 ? Side::Credit : Side::Debit; }
  // Follows the same choice as side(), so both speak of the same column. The sign is dropped: a
  // line stored with debit -45.00 and credit 0 is a debit of 4500 cents.
  Cents amount() const { return credit != 0 ? std::llabs(credit) : std::llabs(debit); }
};

struct Post {
  long long id = 0, parent = 0;
  std::string code;
  // `accountKnown` tells a code absent from the chart from one whose chart values are 0, since the
  // fields below stay 0 in both cases.
  bool hasChildren = false, accountKnown = false;
  // The folder becomes the document's subtype and the match line's folder_id; divided by 10 it
  // gives the journal's family.
  long long folder = 0;
  // `matching` 0 bars the account from matching. `debOrCred` 1 limits the post to debit bank lines
  // and 2 to credit ones; other values set no limit.
  int matching = 0, debOrCred = 0;
};

struct Contact {
  long long id = 0;
  int kind = 0;  // 0 client, 1 supplier, 2 both, 3 fiscal or social body
  // `code` is the contact's own account, written on its journal rows; `acc` is the account whose
  // top-level post those rows are filed under.
  std::string code, acc;
};

// An empty Refusal means the record was loaded, here and in the other loaders. The row is read
// with a lock, so two commands on the same document cannot both pass the state checks that follow,
// where the backend has row locks.
Refusal LoadDocument(CommandContext& ctx, long long id, Document& d) {
  SqlStatement q(ctx.conn, std::string("SELECT status, engage, subtype_id, category_id, invoice_id, deleted, name, "
                                       "comment, date, number FROM scandocs WHERE id = ? AND subscriber_id = ?") +
                               Locked(ctx));
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  // Step is false both when no row matches and when the query breaks; Failed tells the two apart,
  // so that a database error is not reported as a missing document.
  if (!q.Step()) return q.Failed() ? ctx.Fail(kErrInternal, kInternal) : ctx.Fail(kErrNotFound, "Ce document n'existe pas.");
  d.id = id;
  d.status = static_cast<int>(q.Int(0));
  d.engage = static_cast<int>(q.Int(1));
  d.subtype = q.Int(2);
  d.category = q.Int(3);
  d.invoice = q.Int(4);
  d.deleted = q.Int(5) != 0;
  d.name = q.Text(6);
  d.comment = q.Text(7);
  d.date = q.Text(8);
  d.number = q.Int(9);
  if (d.deleted) return ctx.Fail(kErrInvalid, "Ce document est supprimé.");
  return std::nullopt;
}

// Having no row is a success that leaves `info` at its defaults, with id 0; false is kept for a
// failed query. When several rows exist the one with the lowest id is used, so reading and
// rewriting concern the same row.
bool LoadInfo(CommandContext& ctx, long long docId, Info& info) {
  SqlStatement q(ctx.conn,
                 "SELECT id, client_id, name, comment, number, date1, date2, doc_type, transtype, amount, vat "
                 "FROM docinfo WHERE doc_id = ? AND subscriber_id = ? ORDER BY id LIMIT 1");
  q.Bind(1, static_cast<int64_t>(docId)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return !q.Failed();
  info.id = q.Int(0);
  info.client = q.Int(1);
  info.name = q.Text(2);
  info.comment = q.Text(3);
  info.number = q.Text(4);
  info.date1 = q.Text(5);
  info.date2 = q.Text(6);
  info.docType = static_cast<int>(q.Int(7));
  info.transtype = static_cast<int>(q.Int(8));
  info.amount = q.Real(9);
  info.vat = q.Real(10);
  return true;
}

// The line must belong to the period the command works in. It is read with a lock because its
// remaining amount is worked out from the match lines next, and two commands computing it side by
// side could both use up the same cents.
Refusal LoadBank(CommandContext& ctx, long long id, BankLine& b) {
  SqlStatement q(ctx.conn, std::string("SELECT debit, credit, date1 FROM bankflows WHERE id = ? AND subscriber_id = ? "
                                       "AND fiscal_period_id = ?") +
                               Locked(ctx));
  q.Bind(1, static_cast<int64_t>(id))
      .Bind(2, static_cast<int64_t>(ctx.subscriberId))
      .Bind(3, static_cast<int64_t>(ctx.periodId));
  if (!q.Step())
    return q.Failed() ? ctx.Fail(kErrInternal, kInternal)
                      : ctx.Fail(kErrNotFound, "Cette ligne bancaire n'existe pas dans cet exercice.");
  b.id = id;
  b.debit = ToCents(q.Real(0));
  b.credit = ToCents(q.Real(1));
  // Keeps the day part of the column, the first ten characters, since this date is copied to the
  // journal rows and to the document.
  b.date = q.Text(2).substr(0, 10);
  // A line of amount 0 would have nothing left from the start and could be given no meaningful
  // matched state.
  if (b.amount() == 0) return ctx.Fail(kErrInvalid, "Cette ligne bancaire n'a pas de montant.");
  return std::nullopt;
}

// Loads the post, then looks its code up in the chart of accounts, which is not divided by
// subscriber. A code missing from the chart is no refusal here: it leaves accountKnown false, for
// BookablePost or the caller to judge.
Refusal LoadPost(CommandContext& ctx, long long id, Post& p) {
  {
    SqlStatement q(ctx.conn,
                   "SELECT p.parent_id, p.\"accountingCode\", (SELECT COUNT(*) FROM posts c WHERE c.parent_id = p.id "
                   "AND c.subscriber_id = p.subscriber_id) FROM posts p WHERE p.id = ? AND p.subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (!q.Step()) return q.Failed() ? ctx.Fail(kErrInternal, kInternal) : ctx.Fail(kErrNotFound, "Sélectionner un poste");
    p.id = id;
    p.parent = q.Int(0);
    p.code = q.Text(1);
    p.hasChildren = q.Int(2) > 0;
  }
  SqlStatement a(ctx.conn, "SELECT folder_id, matching, \"debOrCred\" FROM account_codes WHERE code = ? ORDER BY id LIMIT 1");
  a.Bind(1, p.code);
  if (a.Step()) {
    p.accountKnown = true;
    p.folder = a.Int(0);
    p.matching = static_cast<int>(a.Int(1));
    p.debOrCred = static_cast<int>(a.Int(2));
  }
  if (a.Failed()) return ctx.Fail(kErrInternal, kInternal);
  return std::nullopt;
}

// The checks every post a document is booked on passes: a leaf of the tree,
// on an account of the chart that may be used for matching.
Refusal BookablePost(CommandContext& ctx, const Post& p) {
  if (p.hasChildren) return ctx.Fail(kErrInvalid, "Choisissez l'une des \"sous-poste\"");
  if (!p.accountKnown)
    return ctx.Fail(kErrInvalid, "Le produit sélectionné ne contient pas un code comptable valide");
  if (p.matching == 0) return ctx.Fail(kErrInvalid, "Pointage impossible avec ce code comptable :" + p.code);
  return std::nullopt;
}

// Books without money moving.
bool IsAdministrative(std::string_view code) { return code.size() < 3 || code.front() == '9'; }

// A contact that is not found is answered as an invalid choice rather than as a missing record,
// because the id comes from a selection in the dialog.
Refusal LoadContact(CommandContext& ctx, long long id, Contact& c) {
  SqlStatement q(ctx.conn, "SELECT supplier, code_of_contact, acc FROM clients WHERE id = ? AND subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return q.Failed() ? ctx.Fail(kErrInternal, kInternal) : ctx.Fail(kErrInvalid, "Contact doit être sélectionné");
  c.id = id;
  c.kind = static_cast<int>(q.Int(0));
  c.code = q.Text(1);
  c.acc = q.Text(2);
  return std::nullopt;
}

// The subscriber's top-level post on that account, 0 when it has none.
long long TopPost(CommandContext& ctx, const std::string& code) {
  // Restricted to parent_id 0 because sub-posts may carry the same code; the lowest id settles the
  // choice between several top-level posts.
  SqlStatement q(ctx.conn,
                 "SELECT id FROM posts WHERE subscriber_id = ? AND \"accountingCode\" = ? AND parent_id = 0 "
                 "ORDER BY id LIMIT 1");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, code);
  return q.Step() ? q.Int(0) : 0;
}

// A day of a closed period of the subscriber takes no booking.
bool InClosedPeriod(CommandContext& ctx, const std::string& day) {
  // The days are compared as text, which orders them properly as long as they are written year
  // first with fixed width. Both ends of the period belong to it.
  SqlStatement q(ctx.conn,
                 "SELECT COUNT(*) FROM fiscal_periods WHERE subscriber_id = ? AND status = 1 AND "
                 "substr(date_start, 1, 10) <= ? AND substr(date_end, 1, 10) >= ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, day).Bind(3, day);
  return q.Step() && q.Int(0) > 0;
}

// ------------------------------------------------------------- match lines

struct Sums {
  // Gross totals of both columns. Net(s) turns them into one signed amount seen from side s: with
  // debit 6000 and credit 1000, Net(Debit) is 5000 and Net(Credit) is -5000.
  Cents credit = 0, debit = 0;
  bool any = false;
  Cents Net(Side s) const { return s == Side::Credit ? credit - debit : debit - credit; }
};

// The match lines of a document (entry: those without a bank line; else
// those with one) or of a bank line.
bool SumLines(CommandContext& ctx, const char* where, long long id, Sums& out) {
  // `where` becomes part of the SQL text, so it must stay a literal such as the three wrappers
  // below pass, with exactly one placeholder, bound second to `id`.
  SqlStatement q(ctx.conn, std::string("SELECT debit, credit FROM match_lines WHERE subscriber_id = ? AND ") + where);
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, static_cast<int64_t>(id));
  while (q.Step()) {
    // Each row is turned into cents before it is added, so the total does not gather binary
    // rounding errors. The values are added to what `out` already holds, hence the fresh Sums at
    // the call sites.
    out.debit += ToCents(q.Real(0));
    out.credit += ToCents(q.Real(1));
    out.any = true;
  }
  return !q.Failed();
}
// A bankflow_id of 0 marks a line written when the document was entered in the books, before money
// moved. Keeping those apart from the lines with a bank line is what lets LoadEntered compare what
// is owed with what has been settled.
bool EntrySums(CommandContext& ctx, long long doc, Sums& s) { return SumLines(ctx, "scandoc_id = ? AND bankflow_id = 0", doc, s); }
bool PaidSums(CommandContext& ctx, long long doc, Sums& s) { return SumLines(ctx, "scandoc_id = ? AND bankflow_id > 0", doc, s); }
bool BankSums(CommandContext& ctx, long long bank, Sums& s) { return SumLines(ctx, "bankflow_id = ?", bank, s); }

// One of the two amount columns gets the amount and the other 0. `bank` is 0 for an entry. The
// line carries the command's period, which UndoMatching later checks for closure.
bool InsertMatchLine(CommandContext& ctx, Side side, Cents amount, long long doc, long long bank, long long folder,
                     long long post) {
  RowInserter ins(ctx.conn, MatchTable(),
                  {"subscriber_id", "fiscal_period_id", "debit", "credit", "scandoc_id", "bankflow_id", "folder_id",
                   "post_id"});
  return ins.Insert({std::to_string(ctx.subscriberId), std::to_string(ctx.periodId),
                     CentsText(side == Side::Debit ? amount : 0), CentsText(side == Side::Credit ? amount : 0),
                     std::to_string(doc), std::to_string(bank), std::to_string(folder), std::to_string(post)}) > 0;
}

// What is left of a bank line: its amount less the match lines in its
// direction (a credit note matched the other way adds to it).
bool BankLeft(CommandContext& ctx, const BankLine& b, Cents& left, bool& touched) {
  // For a debit line of 100.00 with match lines of 60.00 debit and 10.00 credit, the net debit is
  // 50.00 and 50.00 is left. `touched` is reported apart because match lines in opposite
  // directions can cancel out and leave the full amount on a line that is nevertheless in use.
  Sums s;
  if (!BankSums(ctx, b.id, s)) return false;
  left = b.amount() - s.Net(b.side());
  touched = s.any;
  return true;
}

// `matched` from what is left: 0 untouched, 1 partly, 2 fully.
bool StoreBankState(CommandContext& ctx, long long bankId) {
  BankLine b;
  {
    // Locked first, so that the match lines read next are all committed.
    SqlStatement q(ctx.conn,
                   std::string("SELECT debit, credit FROM bankflows WHERE id = ? AND subscriber_id = ?") + Locked(ctx));
    q.Bind(1, static_cast<int64_t>(bankId)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    // A line that cannot be read, whether missing or because of a failed query, makes the whole
    // command fail.
    if (!q.Step()) return false;
    b.id = bankId;
    b.debit = ToCents(q.Real(0));
    b.credit = ToCents(q.Real(1));
  }
  Cents left = 0;
  bool touched = false;
  if (!BankLeft(ctx, b, left, touched)) return false;
  SqlStatement u(ctx.conn, "UPDATE bankflows SET matched = ? WHERE id = ?");
  // With a line of 100.00: no match line gives 0, 40.00 matched leaves 60.00 and gives 1, 100.00
  // matched leaves 0 and gives 2. The subscriber was already checked by the SELECT above.
  u.Bind(1, !touched ? 0 : left <= 0 ? 2 : 1).Bind(2, static_cast<int64_t>(bankId));
  return u.Run();
}

// ----------------------------------------------------------------- journal

// One booking: rows added in order, written only when they balance.
class Booking {
 public:
  Booking(CommandContext& ctx, long long doc, long long family, std::string label, int transaction)
      : ctx_(ctx), doc_(doc), family_(family), label_(std::move(label)), transaction_(transaction) {}

  // Callers fill this by position in braces, so reordering the fields or inserting one in the
  // middle would shift values without a compile error in some cases. New fields belong at the end,
  // with a default.
  struct Row {
    std::string acc;
    long long post = 0;
    Side side = Side::Debit;
    Cents amount = 0;
    // The kind is stored in the journal's `vat` column. Letter relies on it to find the contact
    // rows it has to date once a document is settled.
    int kind = kAmountRow;
    long long client = 0;
    // An empty `lettering` means the row is not lettered yet; Write then stores the all-zero date.
    std::string date, lettering;
    // -1 means no parent. The index must be that of a row added earlier, because Write knows a
    // row's id only once that row has been inserted.
    int parent = -1;  // index of the row a VAT row belongs to
  };
  // Returns the index of the row, which a VAT row takes as its `parent`. It is not a database id;
  // those appear in Write.
  int Add(Row r) {
    rows_.push_back(std::move(r));
    return static_cast<int>(rows_.size()) - 1;
  }
  // A row on the contact's account.
  int AddContact(const Contact& c, Side side, Cents amount, int kind, const std::string& date,
                 const std::string& lettering = {}) {
    // The row shows the contact's own account but is filed under the top-level post of its
    // collective account, and carries the contact's id.
    return Add({c.code, TopPost(ctx_, c.acc), side, amount, kind, c.id, date, lettering});
  }
  int AddAccount(const std::string& acc, Side side, Cents amount, int kind, const std::string& date,
                 const std::string& lettering = {}) {
    return Add({acc, TopPost(ctx_, acc), side, amount, kind, 0, date, lettering});
  }

  // The sum is exact because it is in whole cents, so a plain comparison with 0 is enough. A
  // booking with no rows also counts as balanced.
  bool Balanced() const {
    Cents sum = 0;
    for (const Row& r : rows_) sum += r.side == Side::Debit ? r.amount : -r.amount;
    return sum == 0;
  }

  bool Write() {
    // Checked before the first insert, so an unbalanced booking writes no row at all and makes the
    // command fail.
    if (!Balanced()) return false;
    RowInserter ins(ctx_.conn, JournalTable(),
                    {"subscriber_id", "fiscal_period_id", "date", "doctype", "scandoc_id", "category_id", "credit",
                     "debit", "label", "date_creation", "vat", "date_lettrage", "parent_id", "acc", "client_id",
                     "transaction_type", "tier_sasie"});
    std::string created = ToIsoDateTime(Now());
    // Replaces the separator between day and time in the ISO text by a space. The text is made
    // once, so the rows of a booking share one creation time.
    created[10] = ' ';
    // The database id of each row at the same index, 0 while not inserted. It turns the `parent`
    // index of a VAT row into a real parent_id.
    std::vector<long long> ids(rows_.size(), 0);
    for (size_t i = 0; i < rows_.size(); ++i) {
      const Row& r = rows_[i];
      // A skipped row keeps id 0, so a VAT row whose amount row was 0 is stored without a parent.
      // Leaving out zero amounts cannot upset the balance.
      if (r.amount == 0) continue;  // a VAT row at rate 0
      const long long parent = r.parent >= 0 ? ids[static_cast<size_t>(r.parent)] : 0;
      ids[i] = ins.Insert({std::to_string(ctx_.subscriberId), std::to_string(ctx_.periodId), r.date,
                           std::to_string(family_), std::to_string(doc_), std::to_string(r.post),
                           CentsText(r.side == Side::Credit ? r.amount : 0),
                           CentsText(r.side == Side::Debit ? r.amount : 0), label_, created, std::to_string(r.kind),
                           r.lettering.empty() ? "0000-00-00" : r.lettering, std::to_string(parent), r.acc,
                           std::to_string(r.client), std::to_string(transaction_), r.client ? "1" : "0"});
      if (ids[i] <= 0) return false;
    }
    return true;
  }

 private:
  CommandContext& ctx_;
  long long doc_, family_;
  std::string label_;
  int transaction_;
  std::vector<Row> rows_;
};

// The VAT account of a post: collected on sales, deductible otherwise.
std::string VatAccount(const std::string& postCode) { return postCode.starts_with("7") ? "445710" : "445660"; }

// ---------------------------------------------------------- the document

// The document's last journal row and match line: what an undo keeps.
bool RowMarks(CommandContext& ctx, long long doc, long long& journal, long long& match) {
  SqlStatement q(ctx.conn,
                 "SELECT (SELECT COALESCE(MAX(id), 0) FROM journal WHERE scandoc_id = ? AND subscriber_id = ?), "
                 "(SELECT COALESCE(MAX(id), 0) FROM match_lines WHERE scandoc_id = ? AND subscriber_id = ?)");
  q.Bind(1, static_cast<int64_t>(doc)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  q.Bind(3, static_cast<int64_t>(doc)).Bind(4, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return false;
  journal = q.Int(0);
  match = q.Int(1);
  return true;
}

// What the document was before its first operation, kept once.
bool Remember(CommandContext& ctx, const Document& d, const Info& info) {
  long long journalMark = 0, matchMark = 0;
  // Say the last journal row is 40. A first matching adds 41 to 43 and a second 44 to 46; the
  // second call finds the record in place and leaves the mark at 40, so an undo removes 41 to 46
  // together. The conflict clause needs a unique key on the subscriber and the document.
  if (!RowMarks(ctx, d.id, journalMark, matchMark)) return false;
  SqlStatement q(ctx.conn,
                 "INSERT INTO matching_undo (subscriber_id, scandoc_id, status, engage, subtype_id, category_id, name, "
                 "comment, date, info_id, info_client_id, info_comment, info_name, info_doc_type, info_number, "
                 "info_amount, info_vat, info_date1, info_date2, info_transtype, journal_mark, match_mark) VALUES (?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (subscriber_id, "
                 "scandoc_id) DO NOTHING");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId))
      .Bind(2, static_cast<int64_t>(d.id))
      .Bind(3, d.status)
      .Bind(4, d.engage)
      .Bind(5, static_cast<int64_t>(d.subtype))
      .Bind(6, static_cast<int64_t>(d.category))
      .Bind(7, d.name)
      .Bind(8, d.comment)
      .Bind(9, d.date)
      .Bind(10, static_cast<int64_t>(info.id))
      .Bind(11, static_cast<int64_t>(info.client))
      .Bind(12, info.comment)
      .Bind(13, info.name)
      .Bind(14, info.docType)
      .Bind(15, info.number)
      .Bind(16, info.amount)
      .Bind(17, info.vat)
      .Bind(18, info.date1)
      .Bind(19, info.date2)
      .Bind(20, info.transtype)
      .Bind(21, static_cast<int64_t>(journalMark))
      .Bind(22, static_cast<int64_t>(matchMark));
  return q.Run();
}

// Writes the fields that matching changes, the same ones matching_undo keeps. Because the rest of
// the row is left alone, UndoMatching can pass it a document rebuilt from that record, which has
// no invoice id.
bool StoreDocument(CommandContext& ctx, const Document& d) {
  SqlStatement u(ctx.conn,
                 "UPDATE scandocs SET status = ?, engage = ?, subtype_id = ?, category_id = ?, name = ?, comment = ?, "
                 "date = ? WHERE id = ? AND subscriber_id = ?");
  u.Bind(1, d.status)
      .Bind(2, d.engage)
      .Bind(3, static_cast<int64_t>(d.subtype))
      .Bind(4, static_cast<int64_t>(d.category))
      .Bind(5, d.name)
      .Bind(6, d.comment)
      .Bind(7, d.date)
      .Bind(8, static_cast<int64_t>(d.id))
      .Bind(9, static_cast<int64_t>(ctx.subscriberId));
  return u.Run();
}

// Creates the document's extra information or rewrites it.
bool StoreInfo(CommandContext& ctx, long long docId, const Info& info) {
  if (info.id == 0) {
    RowInserter ins(ctx.conn, DocinfoTable(),
                    {"subscriber_id", "doc_id", "client_id", "comment", "name", "doc_type", "number", "amount", "vat",
                     "date1", "date2", "transtype", "dosier"});
    return ins.Insert({std::to_string(ctx.subscriberId), std::to_string(docId), std::to_string(info.client),
                       info.comment, info.name, std::to_string(info.docType), info.number, FormatReal(info.amount),
                       FormatReal(info.vat), info.date1, info.date2, std::to_string(info.transtype), "0"}) > 0;
  }
  SqlStatement u(ctx.conn,
                 "UPDATE docinfo SET client_id = ?, comment = ?, name = ?, doc_type = ?, number = ?, amount = ?, "
                 "vat = ?, date1 = ?, date2 = ?, transtype = ? WHERE id = ? AND subscriber_id = ?");
  u.Bind(1, static_cast<int64_t>(info.client))
      .Bind(2, info.comment)
      .Bind(3, info.name)
      .Bind(4, info.docType)
      .Bind(5, info.number)
      .Bind(6, info.amount)
      .Bind(7, info.vat)
      .Bind(8, info.date1)
      .Bind(9, info.date2)
      .Bind(10, info.transtype)
      .Bind(11, static_cast<int64_t>(info.id))
      .Bind(12, static_cast<int64_t>(ctx.subscriberId));
  return u.Run();
}

// The name and comment typed in the dialog go where the client reads them:
// the extra information when the document has one (an entry writes one).
void TakeNameAndComment(const CommandContext& ctx, Document& d, Info& info, bool entry = false) {
  const std::string name = DataText(ctx, "name"), comment = DataText(ctx, "comment");
  // An entry writes into the extra information even before its row exists, since EnterInvoice and
  // EnterBodyAmount store `info` unconditionally afterwards. Without an entry and without a row,
  // the text would be lost there, so it goes to the document.
  const bool intoInfo = entry || info.id != 0;
  std::string& n = intoInfo ? info.name : d.name;
  std::string& c = intoInfo ? info.comment : d.comment;
  if (!name.empty()) n = name;
  // An empty name leaves the old one in place, but a comment element that is present and empty
  // clears the comment. An absent element changes nothing.
  if (ctx.data.child("comment")) c = comment;
}

// Takes the name from the extra information, then the document's own, then its number.
// "facture.pdf" becomes "facture"; the ending is compared in lower case only. Called after
// TakeNameAndComment where a newly typed name should show in the journal.
std::string BookingLabel(const Document& d, const Info& info) {
  if (!info.name.empty()) return info.name;
  if (!d.name.empty()) return d.name.ends_with(".pdf") ? d.name.substr(0, d.name.size() - 4) : d.name;
  return "Document " + std::to_string(d.number);
}

// The period's sections the client reloads after 71 and 72.
ServiceReply MatchingAnswer(CommandContext& ctx) {
  SqlConnection& conn = ctx.conn;
  const long long s = ctx.subscriberId, p = ctx.periodId;
  PayloadXml xml;
  bool ok = DocumentSections(ctx, xml);
  // The call stands to the left of `&& ok` so that it runs even when an earlier section failed;
  // swapping the two would skip it. One failure is enough to refuse the whole answer.
  ok = BankAndJournalSections(ctx, xml) && ok;
  ok = WriteSection(conn, MatchTable(), xml, "subscriber_id = ? AND fiscal_period_id = ?", {s, p}) && ok;
  ok = InvoiceSection(ctx, xml) && ok;
  if (!ok) return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  return ctx.Success(xml);
}

// ---------------------------------------------------- 0: without bank line

// An administrative post archives the document without money; a fiscal or
// social body's entry without amount books it on the body's own post.
ServiceReply Archive(CommandContext& ctx) {
  Document d;
  if (auto r = LoadDocument(ctx, ctx.DataInt("scandoc_id"), d)) return *r;
  // A document in the books is settled by lettering, and archiving it would leave its entry open.
  // A status of 1 still passes: a partly matched document may be archived.
  if (d.engage > 0) return ctx.Fail(kErrInvalid, "Ce document est déjà saisi en comptabilité.");
  if (d.status >= 2) return ctx.Fail(kErrInvalid, "Ce document est déjà pointé.");
  Post post;
  if (auto r = LoadPost(ctx, ctx.DataInt("category_id"), post)) return *r;
  if (auto r = BookablePost(ctx, post)) return *r;
  const long long clientId = ctx.DataInt("client_id");
  Contact contact;
  if (clientId > 0)
    if (auto r = LoadContact(ctx, clientId, contact)) return *r;
  // A fiscal or social body is not held to administrative posts. Its post must instead be
  // top-level and carry the very account named on the contact.
  if (clientId > 0 && contact.kind == 3) {
    if (post.parent > 0 || post.code != contact.acc) return ctx.Fail(kErrInvalid, "Contact Code comptable incorrect");
  } else if (!IsAdministrative(post.code)) {
    return ctx.Fail(kErrInvalid,
                    clientId > 0 ? "Le type de transaction ne correspond pas au poste choisi"
                                 : "Vous n'avez pas selectionné de ligne bancaire, par conséquent le document devra "
                                   "être pointé uniquement avec des postes administratifs.");
  }
  std::string day;
  if (!ReadRowDate(DataText(ctx, "date"), day)) return ctx.Fail(kErrInvalid, "La date est illisible.");
  if (InClosedPeriod(ctx, day)) return ctx.Fail(kErrClosed, "La date choisie appartient à un exercice clôturé.");
  Info info;
  // The record is made even though archiving writes neither match lines nor journal rows: it is
  // what gives UndoMatching the earlier state to return to.
  if (!LoadInfo(ctx, d.id, info) || !Remember(ctx, d, info)) return ctx.Fail(kErrInternal, kInternal);
  TakeNameAndComment(ctx, d, info);
  d.status = 3;
  d.subtype = post.folder;
  d.category = post.id;
  d.date = day;
  // The extra information is stored when a row already exists and is not created for an archived
  // document; the name and comment went to the document itself in that case.
  if (!StoreDocument(ctx, d) || (info.id && !StoreInfo(ctx, d.id, info))) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// ------------------------------------------------------ 1: with a bank line

ServiceReply MatchWithBank(CommandContext& ctx) {
  Document d;
  if (auto r = LoadDocument(ctx, ctx.DataInt("scandoc_id"), d)) return *r;
  if (d.engage > 0)
    return ctx.Fail(kErrInvalid, "Ce document est saisi en comptabilité : il se lettre avec ses lignes bancaires.");
  if (d.status >= 2) return ctx.Fail(kErrInvalid, "Ce document est déjà pointé.");
  BankLine bank;
  // The document is locked before the bank line and LoadBank locks the line, so the remaining
  // amount read next still holds when the match line is inserted.
  if (auto r = LoadBank(ctx, ctx.DataInt("bankflow_id"), bank)) return *r;
  Cents left = 0;
  bool touched = false;
  if (!BankLeft(ctx, bank, left, touched)) return ctx.Fail(kErrInternal, kInternal);
  Post post;
  if (auto r = LoadPost(ctx, ctx.DataInt("category_id"), post)) return *r;
  if (auto r = BookablePost(ctx, post)) return *r;
  const bool bankCredit = bank.side() == Side::Credit;
  // A status above 0 here means an earlier partial matching. From then on the class of the post
  // and the direction of the bank line have to agree, and a credit note on such a document meets
  // the same test.
  if (d.status > 0 && post.code.starts_with("6") && bankCredit)
    return ctx.Fail(kErrInvalid, "Le document sélectionnée nécessite une ligne \"débit\"");
  if (d.status > 0 && post.code.starts_with("7") && !bankCredit)
    return ctx.Fail(kErrInvalid, "Le document sélectionnée nécessite une ligne \"crédit\"");
  // Further matchings of the same document must stay in the folder of the first, because the
  // document has a single subtype and StoreDocument would overwrite it.
  if (d.subtype >= 1 && d.status >= 1 && post.folder != d.subtype)
    return ctx.Fail(kErrInvalid, "Attention le poste choisi n'est pas de la même famille que le précédent pointage");
  if (d.invoice > 0 && !(post.code.size() > 2 && post.code.starts_with("70")))
    return ctx.Fail(kErrInvalid, "La facture ne peux pas être pointée avec le produit sélectionné !");
  if (post.debOrCred == 1 && bankCredit)
    return ctx.Fail(kErrInvalid,
                    "Vous avez sélectionné un poste qui correspond à un débit alors que la ligne bancaire est un crédit");
  if (post.debOrCred == 2 && !bankCredit)
    return ctx.Fail(kErrInvalid,
                    "Vous avez sélectionné un poste qui correspond à un crédit alors que la ligne bancaire est un débit");
  if (IsAdministrative(post.code))
    return ctx.Fail(kErrInvalid,
                    "Vous avez selectionné une ligne bancaire et un document, par conséquent vous devez choisir un "
                    "poste correspondant à une transaction financière");
  Cents beforeTax = 0, vat = 0;
  // A document without VAT must send "0", unless the reader accepts an empty text. The two parts
  // may each be 0, but not their sum.
  if (!ReadCents(DataText(ctx, "amount"), beforeTax) || !ReadCents(DataText(ctx, "vat"), vat) || beforeTax + vat <= 0)
    return ctx.Fail(kErrInvalid, "Montant non valide");
  const Cents ttc = beforeTax + vat;
  const bool avoir = ctx.DataInt("avoir") == 1;
  if (avoir && !post.code.starts_with("6") && !post.code.starts_with("7"))
    return ctx.Fail(kErrInvalid, "Un avoir se pointe sur un poste de charge ou de produit.");
  // The amount is not limited for a credit note, since it goes against the bank line and raises
  // what is left: with 50.00 left, a normal 60.00 is refused, while a credit note of 60.00 brings
  // the remainder to 110.00.
  if (!avoir && left <= 0) return ctx.Fail(kErrInvalid, "Cette ligne bancaire est déjà entièrement pointée.");
  if (!avoir && ttc > left) return ctx.Fail(kErrInvalid, "Le montant TTC est trop grand " + TwoDecimals(left));

  Info info;
  if (!LoadInfo(ctx, d.id, info) || !Remember(ctx, d, info)) return ctx.Fail(kErrInternal, kInternal);
  TakeNameAndComment(ctx, d, info);
  // A credit note moves money the other way than the bank line.
  const Side side = avoir ? Opposite(bank.side()) : bank.side();
  // Inserted before PaidSums and StoreBankState run further down, as both count this line.
  if (!InsertMatchLine(ctx, side, ttc, d.id, bank.id, post.folder, post.id)) return ctx.Fail(kErrInternal, kInternal);

  // Money out: the post and the VAT are debited, the bank credited (through
  // the contact's account when the document names one).
  Booking book(ctx, d.id, post.folder / 10, BookingLabel(d, info), side == Side::Debit ? 1 : 2);
  const int amountRow = book.Add({post.code, post.id, side, beforeTax, kAmountRow, 0, bank.date, {}});
  Booking::Row vatRow{VatAccount(post.code), TopPost(ctx, VatAccount(post.code)), side, vat, kVatRow, 0, bank.date, {}};
  // Ties the VAT to its amount row by index; Write replaces it by that row's id. At rate 0 the VAT
  // row is dropped there, so no test is needed here.
  vatRow.parent = amountRow;
  book.Add(vatRow);
  Contact contact;
  // An empty Refusal means the contact was loaded, hence the negation. The contact is credited and
  // debited with the same 120.00, so its account closes at once while keeping a trace of the
  // payment: debits and credits then both come to 240.00.
  if (info.client > 0 && !LoadContact(ctx, info.client, contact)) {
    book.AddContact(contact, Opposite(side), ttc, kContactRow, bank.date, bank.date);
    book.AddAccount(kBankAccount, Opposite(side), ttc, kAmountRow, bank.date);
    book.AddContact(contact, side, ttc, kAmountRow, bank.date, bank.date);
  } else {
    book.AddAccount(kBankAccount, Opposite(side), ttc, kAmountRow, bank.date);
  }
  if (!book.Write()) return ctx.Fail(kErrInternal, kInternal);

  // Fully matched once the document's own amount is paid, or when it has
  // none; kept in the basket when the user asked for it.
  Sums paid;
  if (!PaidSums(ctx, d.id, paid)) return ctx.Fail(kErrInternal, kInternal);
  const Cents own = ToCents(info.amount);
  // The sums include the match line just written. With an own amount of 120.00, a payment of 50.00
  // leaves the document partly matched and a further 70.00 completes it. Taking the difference of
  // the columns lets a credit note reduce what counts as paid.
  const bool whole = own <= 0 || std::llabs(paid.credit - paid.debit) >= own;
  // The condition groups as (kept or not whole), so a document kept in the basket has status 1
  // even when it is fully paid and can be matched again.
  d.status = ctx.DataInt("keep_in_basket") == 1 || !whole ? 1 : 2;
  d.subtype = post.folder;
  d.category = post.id;
  d.date = bank.date;
  // The bank line's state comes from its match lines, so it is stored once the new one is there.
  // The extra information is rewritten when it exists and not created.
  if (!StoreDocument(ctx, d) || (info.id && !StoreInfo(ctx, d.id, info)) || !StoreBankState(ctx, bank.id))
    return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// --------------------------------------------------- 4 and 2: entries

struct EntryLine {
  Post post;
  Cents beforeTax = 0, vat = 0;
};

// The posts and amounts of an entry: one post, or the lists of a
// multi-post entry, one value a line.
Refusal ReadEntryLines(CommandContext& ctx, std::vector<EntryLine>& lines) {
  const bool multi = ctx.DataInt("multi_post") == 1;
  // These strings are held in named variables because the lists below are views into them.
  // Splitting the result of DataText directly would leave the views pointing at freed text.
  const std::string postText = DataText(ctx, "category_id"), amountText = DataText(ctx, "amount"),
                    vatText = DataText(ctx, "vat");
  const auto posts = SplitList(postText), amounts = SplitList(amountText), vats = SplitList(vatText);
  // With multi_post off a list of posts is refused, and the length test below then refuses a list
  // of amounts as well.
  if (!multi && posts.size() != 1) return ctx.Fail(kErrInvalid, "Sélectionner un poste");
  // Posts "12,15" with amounts "100,50" and VAT "20,10" give two lines of 120.00 and 60.00. The
  // comma separates the values, so amounts need a point for their decimals.
  if (posts.size() > 5 || amounts.size() != posts.size() || vats.size() != posts.size())
    return ctx.Fail(kErrInvalid, "Les lignes de la saisie multi-poste sont incomplètes.");
  for (size_t i = 0; i < posts.size(); ++i) {
    EntryLine line;
    long long postId = 0;
    if (!ReadInteger(posts[i], postId)) return ctx.Fail(kErrInvalid, "Sélectionner un poste");
    // The same post may appear on two lines; each becomes its own match line and journal rows.
    if (auto r = LoadPost(ctx, postId, line.post)) return *r;
    if (auto r = BookablePost(ctx, line.post)) return *r;
    if (!ReadCents(amounts[i], line.beforeTax) || !ReadCents(vats[i], line.vat))
      return ctx.Fail(kErrInvalid, "Montant TTC incorrect");
    lines.push_back(std::move(line));
  }
  return std::nullopt;
}

// The document waits in the entry basket.
Refusal EntryDocument(CommandContext& ctx, Document& d, Info& info) {
  if (auto r = LoadDocument(ctx, ctx.DataInt("scandoc_id"), d)) return *r;
  // An entry needs both states at 0. A document already matched in part with a bank line has
  // status 1 and cannot be entered as well, which keeps the two ways of booking apart.
  if (d.status != 0 || d.engage != 0) return ctx.Fail(kErrInvalid, "Ce document n'est plus dans le panier de saisie.");
  if (!LoadInfo(ctx, d.id, info)) return ctx.Fail(kErrInternal, kInternal);
  const long long known = ctx.DataInt("extra_info_id");
  // The id tells whether the client worked from the extra information the document has now; an id
  // of 0 or less skips the test. Without it an entry could overwrite details the user has not
  // seen.
  if (known > 0 && known != info.id)
    return ctx.Fail(kErrInvalid, "Les informations du document ont changé : rechargez l'exercice.");
  return std::nullopt;
}

// Invoice or credit note of a client or a supplier: the posts and the VAT
// against the contact's account; paid at once from the cash box or by the
// associate when the dialog says so.
ServiceReply EnterInvoice(CommandContext& ctx) {
  Document d;
  Info info;
  if (auto r = EntryDocument(ctx, d, info)) return *r;
  Contact contact;
  if (auto r = LoadContact(ctx, ctx.DataInt("client_id"), contact)) return *r;
  const long long transtype = ctx.DataInt("transtype");
  if (transtype < 1 || transtype > 4) return ctx.Fail(kErrInvalid, "Le type de transaction est inconnu.");
  // 2 and 4 concern a client, 1 and 3 a supplier. A contact of kind 2 is accepted for both.
  const bool client = transtype == 2 || transtype == 4;
  if (client ? (contact.kind != 0 && contact.kind != 2) : (contact.kind != 1 && contact.kind != 2))
    return ctx.Fail(kErrInvalid, "Le type de contact (Client ou Fournisseur) ne correspond pas au type de transaction");
  const std::string number = DataText(ctx, "number");
  if (number.empty()) return ctx.Fail(kErrInvalid, "Numéro (de facture) is empty");
  std::string due, day;
  // date1 is kept as the due date and date2 is the invoice's own day. The journal rows and the
  // document take the second, so it is the one tested against closed periods.
  if (!ReadRowDate(DataText(ctx, "date1"), due) || !ReadRowDate(DataText(ctx, "date2"), day))
    return ctx.Fail(kErrInvalid, "La date est illisible.");
  if (InClosedPeriod(ctx, day)) return ctx.Fail(kErrClosed, "La date de facture appartient à un exercice clôturé.");
  std::vector<EntryLine> lines;
  if (auto r = ReadEntryLines(ctx, lines)) return *r;
  Cents ttc = 0, vat = 0;
  // Sets, so that their size tells whether the posts share one folder and one family. Otherwise
  // the stored types become the special values declared at the top.
  std::set<long long> folders, families;
  for (const EntryLine& l : lines) {
    if (IsAdministrative(l.post.code))
      return ctx.Fail(kErrInvalid, "Le type de transaction ne correspond pas au poste choisi");
    if (client && !l.post.code.starts_with("7"))
      return ctx.Fail(kErrInvalid, "Le type de transaction requiert un poste de vente");
    if (!client && l.post.code.starts_with("7"))
      return ctx.Fail(kErrInvalid, "Le type de transaction requiert un poste d'achat");
    ttc += l.beforeTax + l.vat;
    vat += l.vat;
    folders.insert(l.post.folder);
    families.insert(l.post.folder / 10);
  }
  // Tested on the total, so a single line of an entry may be 0 as long as the whole is not.
  if (ttc <= 0) return ctx.Fail(kErrInvalid, "Montant TTC incorrect");
  // 1: received in the company's cash box (a client); 2: paid by the
  // associate, 3: from the cash box (a supplier).
  const long long caisse = ctx.DataInt("caisse");
  // The mode must agree with the contact's kind, and a contact of kind 2 fits none of the three. A
  // null pointer with mode 0 is the ordinary case: the invoice stays open until it is lettered.
  const char* settledOn = caisse == 1 && contact.kind == 0   ? "530000"
                          : caisse == 2 && contact.kind == 1 ? "455000"
                          : caisse == 3 && contact.kind == 1 ? "530000"
                                                             : nullptr;
  if (caisse != 0 && settledOn == nullptr)
    return ctx.Fail(kErrInvalid, "Ce mode de règlement ne convient pas à ce contact.");
  if (!Remember(ctx, d, info)) return ctx.Fail(kErrInternal, kInternal);

  // A supplier's invoice and a client's credit note cost money.
  const Side side = transtype == 1 || transtype == 4 ? Side::Debit : Side::Credit;
  info.client = contact.id;
  TakeNameAndComment(ctx, d, info, true);
  // Runs after the typed name was taken, so the fallback to the document's name or number applies
  // when neither the dialog nor the old information gives one. The journal uses this name as its
  // label.
  if (info.name.empty()) info.name = BookingLabel(d, info);
  info.number = number;
  info.amount = static_cast<double>(ttc) / 100.0;
  info.vat = static_cast<double>(vat) / 100.0;
  info.date1 = due;
  info.date2 = day;
  info.transtype = side == Side::Debit ? 1 : 2;
  info.docType = families.size() == 1 ? static_cast<int>(*families.begin()) : kSeveralFamilies;

  Booking book(ctx, d.id, info.docType, info.name, static_cast<int>(transtype));
  for (const EntryLine& l : lines) {
    const int row = book.Add({l.post.code, l.post.id, side, l.beforeTax, kAmountRow, 0, day, {}});
    Booking::Row v{VatAccount(l.post.code), TopPost(ctx, VatAccount(l.post.code)), side, l.vat, kVatRow, 0, day, {}};
    v.parent = row;
    book.Add(v);
    if (!InsertMatchLine(ctx, side, l.beforeTax + l.vat, d.id, 0, l.post.folder, l.post.id))
      return ctx.Fail(kErrInternal, kInternal);
  }
  // A supplier's invoice of 100.00 plus 20.00 debits the post and the VAT and credits the contact
  // with 120.00. Paid from the cash box, it further debits the contact and credits 530000 with
  // 120.00. The contact row is dated as lettered in that case and left open otherwise.
  book.AddContact(contact, Opposite(side), ttc, kContactRow, day, settledOn ? day : "");
  if (settledOn) {
    book.AddContact(contact, side, ttc, kLetteringRow, day, day);
    book.AddAccount(settledOn, Opposite(side), ttc, kLetteringRow, day, day);
  }
  if (!book.Write()) return ctx.Fail(kErrInternal, kInternal);
  // A document settled on the spot gets 2 and 3, the same states Letter gives a fully paid one, so
  // lettering refuses it afterwards. An open one gets 1 and 1.
  d.status = settledOn ? 2 : 1;
  d.engage = settledOn ? 3 : 1;
  d.subtype = folders.size() == 1 ? *folders.begin() : kSeveralTypes;
  // The document has room for one post, so a multi-post entry shows the first; the full list lives
  // in its match lines.
  d.category = lines.front().post.id;
  d.date = day;
  if (!StoreDocument(ctx, d) || !StoreInfo(ctx, d.id, info)) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// A receipt from or a payment to a fiscal or social body: the amount is
// owed on the body's account and booked against the bank when lettered.
ServiceReply EnterBodyAmount(CommandContext& ctx) {
  Document d;
  Info info;
  if (auto r = EntryDocument(ctx, d, info)) return *r;
  Contact contact;
  if (auto r = LoadContact(ctx, ctx.DataInt("client_id"), contact)) return *r;
  if (contact.kind != 3)
    return ctx.Fail(kErrInvalid, "Le type de contact (Client ou Fournisseur) ne correspond pas au type de transaction");
  Post post;
  if (auto r = LoadPost(ctx, ctx.DataInt("category_id"), post)) return *r;
  // Stands in for BookablePost: the post must be top-level, carry the body's own account and exist
  // in the chart. Whether that account may be used for matching, or the post has sub-posts, is not
  // asked.
  if (post.parent > 0 || post.code != contact.acc || !post.accountKnown)
    return ctx.Fail(kErrInvalid, "Contact Code comptable incorrect");
  const long long transtype = ctx.DataInt("transtype");
  if (transtype != 1 && transtype != 2) return ctx.Fail(kErrInvalid, "Le type de transaction est inconnu.");
  Cents amount = 0;
  if (!ReadCents(DataText(ctx, "amount"), amount) || amount <= 0) return ctx.Fail(kErrInvalid, "Montant TTC incorrect");
  std::string day;
  if (!ReadRowDate(DataText(ctx, "date"), day)) return ctx.Fail(kErrInvalid, "La date est illisible.");
  if (InClosedPeriod(ctx, day)) return ctx.Fail(kErrClosed, "La date choisie appartient à un exercice clôturé.");
  if (!Remember(ctx, d, info)) return ctx.Fail(kErrInternal, kInternal);
  // In this request 2 is the debit and 1 the credit, the reverse of what info.transtype stores
  // below. The conversion has to go through `side`; copying the number would turn the direction
  // round when the document is lettered.
  const Side side = transtype == 2 ? Side::Debit : Side::Credit;
  if (!InsertMatchLine(ctx, side, amount, d.id, 0, post.folder, post.id)) return ctx.Fail(kErrInternal, kInternal);
  info.client = contact.id;
  TakeNameAndComment(ctx, d, info, true);
  if (info.name.empty()) info.name = BookingLabel(d, info);
  info.amount = static_cast<double>(amount) / 100.0;
  info.vat = 0;
  // There is one date in this dialog, so it serves as both due date and document day.
  info.date1 = info.date2 = day;
  info.transtype = side == Side::Debit ? 1 : 2;
  info.docType = static_cast<int>(post.folder / 10);
  d.status = 1;
  d.engage = 1;
  d.subtype = post.folder;
  d.category = post.id;
  d.date = day;
  if (!StoreDocument(ctx, d) || !StoreInfo(ctx, d.id, info)) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// --------------------------------------------------------- 5: lettering

// An entered document as lettering sees it: the side and amount of its
// entry, what bank lines have lettered of it, and its contact.
struct Entered {
  Document doc;
  Info info;
  Contact contact;
  Side side = Side::Debit;
  Cents amount = 0, lettered = 0;
  // In the direction of the entry: an entry of 120.00 with 50.00 lettered has 70.00 left. Letter
  // raises `lettered` as it goes, so this stays right over several calls on the same object.
  Cents Left() const { return amount - lettered; }
};

Refusal LoadEntered(CommandContext& ctx, long long id, Entered& e) {
  if (auto r = LoadDocument(ctx, id, e.doc)) return *r;
  // Tested ahead of the general test so that a settled document gets its own message. What passes
  // is engage 1 or 2, entered and not fully lettered.
  if (e.doc.engage == 3) return ctx.Fail(kErrInvalid, "Le document " + std::to_string(e.doc.number) + " est déjà lettré.");
  if (e.doc.engage != 1 && e.doc.engage != 2)
    return ctx.Fail(kErrInvalid, "Le document " + std::to_string(e.doc.number) + " n'est pas saisi en comptabilité.");
  Sums entry, paid;
  if (!EntrySums(ctx, id, entry) || !PaidSums(ctx, id, paid) || !LoadInfo(ctx, id, e.info))
    return ctx.Fail(kErrInternal, kInternal);
  // Equal sums, including no entry lines at all, give neither a side nor an amount to letter, so
  // the document is refused. Past this point `amount` is above 0.
  if (entry.debit == entry.credit) return ctx.Fail(kErrInvalid, "Sasie inforamtion is missed in journal ");
  e.side = entry.debit > entry.credit ? Side::Debit : Side::Credit;
  e.amount = entry.Net(e.side);
  // The bank lines' match lines are netted on the side of the entry, so that both amounts can be
  // compared and subtracted.
  e.lettered = paid.Net(e.side);
  if (e.info.client <= 0) return ctx.Fail(kErrInvalid, "Le contact de la saisie du document est introuvable.");
  return LoadContact(ctx, e.info.client, e.contact);
}

// Letter books the payment on the document's side, and BankLeft subtracts it on the bank line's
// side. If the two differed, the lettering would raise the bank line's remainder instead of
// lowering it.
Refusal SameDirection(CommandContext& ctx, const Entered& e, const BankLine& b) {
  if (e.side == Side::Debit && b.side() == Side::Credit)
    return ctx.Fail(kErrInvalid, "Le document sélectionnée nécessite une ligne \"débit\"");
  if (e.side == Side::Credit && b.side() == Side::Debit)
    return ctx.Fail(kErrInvalid, "Le document sélectionnée nécessite une ligne \"crédit\"");
  return std::nullopt;
}

// Letters `amount` of the document with the bank line: the payment moves
// from the contact's account to the bank, dated as the bank line.
bool Letter(CommandContext& ctx, Entered& e, const BankLine& b, Cents amount) {
  // Usually the entry has already left a record and this changes nothing. For an entered document
  // without one, the marks fall after its entry, so an undo takes back the lettering and leaves
  // the entry.
  if (!Remember(ctx, e.doc, e.info)) return false;
  if (!InsertMatchLine(ctx, e.side, amount, e.doc.id, b.id, e.doc.subtype, e.doc.category)) return false;
  Booking book(ctx, e.doc.id, e.doc.subtype / 10, BookingLabel(e.doc, e.info), e.info.transtype);
  // For a supplier's invoice of 120.00 this debits the contact and credits the bank, which cancels
  // the credit left on the contact by the entry. Both rows are dated as lettered at once, even
  // when the payment is partial.
  book.AddContact(e.contact, e.side, amount, kLetteringRow, b.date, b.date);
  book.AddAccount(kBankAccount, Opposite(e.side), amount, kLetteringRow, b.date, b.date);
  if (!book.Write()) return false;
  // For a document of 120.00 settled by lines of 70.00 and 50.00, the first call leaves 50.00 and
  // sets the states to 2 and 1, and the second leaves 0 and sets them to 3 and 2.
  e.lettered += amount;
  const bool whole = e.Left() <= 0;
  if (whole) {
    // The contact row of the entry receives its lettering date once the document is fully paid,
    // which is the day of the bank line that completes it. An entry of a fiscal or social body has
    // no such row, and then the update changes nothing.
    SqlStatement u(ctx.conn,
                   "UPDATE journal SET date_lettrage = ? WHERE scandoc_id = ? AND subscriber_id = ? AND vat = 2");
    u.Bind(1, b.date).Bind(2, static_cast<int64_t>(e.doc.id)).Bind(3, static_cast<int64_t>(ctx.subscriberId));
    if (!u.Run()) return false;
  }
  e.doc.engage = whole ? 3 : 2;
  e.doc.status = whole ? 2 : 1;
  // The bank line's state is worked out again from its match lines, which include the one inserted
  // above.
  return StoreDocument(ctx, e.doc) && StoreBankState(ctx, b.id);
}

constexpr const char* kAboveWhatIsLeft =
    "Lettrage impossible car le montant de l'élément à lettrer est supérieur au montant du solde de l'élément "
    "partiellement lettré";
constexpr const char* kTotalsDiffer =
    "Lettrage impossible : le total des documents n'est pas égal au total des lignes bancaires.";

ServiceReply LetterOne(CommandContext& ctx) {
  Entered e;
  if (auto r = LoadEntered(ctx, ctx.DataInt("doc_id"), e)) return *r;
  BankLine b;
  if (auto r = LoadBank(ctx, ctx.DataInt("bank_id"), b)) return *r;
  if (auto r = SameDirection(ctx, e, b)) return *r;
  Cents left = 0;
  bool touched = false;
  if (!BankLeft(ctx, b, left, touched)) return ctx.Fail(kErrInternal, kInternal);
  if (left <= 0) return ctx.Fail(kErrInvalid, "Cette ligne bancaire est déjà entièrement pointée.");
  // The document counts as partly lettered by its amount, the bank line by the presence of any
  // match line, even if those cancel out.
  const bool docPartly = e.lettered > 0, bankPartly = touched;
  if (docPartly && bankPartly) return ctx.Fail(kErrInvalid, "Document and Bankflow partialy matched");
  // A partly used item has to absorb the other whole. With 70.00 left on a document, a fresh line
  // of 50.00 passes and one of 100.00 is refused, which keeps a single operation from leaving both
  // items partly settled.
  if ((docPartly && left > e.Left()) || (bankPartly && e.Left() > left)) return ctx.Fail(kErrInvalid, kAboveWhatIsLeft);
  // When both are fresh the smaller amount is lettered: a document of 120.00 and a line of 100.00
  // letter 100.00 and leave the document partly settled, while 80.00 against 100.00 leaves the
  // line partly used.
  if (!Letter(ctx, e, b, std::min(left, e.Left()))) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// One document settled by several bank lines, none of them touched yet.
ServiceReply LetterWithSeveralLines(CommandContext& ctx) {
  Entered e;
  if (auto r = LoadEntered(ctx, ctx.DataInt("doc_id"), e)) return *r;
  // Several lines may settle a document from its start, not complete one already begun; that goes
  // through LetterOne.
  if (e.lettered != 0) return ctx.Fail(kErrInvalid, "Document partialy matched");
  std::vector<long long> ids;
  const std::string list = DataText(ctx, "bank_id");
  if (!ReadIdList(list, ids))
    return ctx.Fail(kErrInvalid, "La liste des lignes bancaires est illisible.");
  std::vector<BankLine> lines(ids.size());
  Cents total = 0;
  // Loads, locks and checks the lines before the first one is lettered, so a refusal on the last
  // line comes before a write. The message names the line by its place in the request, counted
  // from 1.
  for (size_t i = 0; i < ids.size(); ++i) {
    if (auto r = LoadBank(ctx, ids[i], lines[i])) return *r;
    Cents left = 0;
    bool touched = false;
    if (!BankLeft(ctx, lines[i], left, touched)) return ctx.Fail(kErrInternal, kInternal);
    if (touched) return ctx.Fail(kErrInvalid, "Bankflow " + std::to_string(i + 1) + "  is partialy matched");
    if (auto r = SameDirection(ctx, e, lines[i])) return *r;
    // The full amount is what is left, since the lines have just been found untouched.
    total += lines[i].amount();
  }
  // Equality is required to the cent, so the loop below finishes the document on its last line and
  // uses each line up.
  if (total != e.Left()) return ctx.Fail(kErrInvalid, kTotalsDiffer);
  for (const BankLine& b : lines)
    if (!Letter(ctx, e, b, b.amount())) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// Several documents settled by one bank line not touched yet.
ServiceReply LetterSeveralDocuments(CommandContext& ctx) {
  BankLine b;
  // The bank line is checked first, as one refusal there spares loading the documents. Its
  // remainder is not used further: an untouched line has its full amount.
  if (auto r = LoadBank(ctx, ctx.DataInt("bank_id"), b)) return *r;
  Cents left = 0;
  bool touched = false;
  if (!BankLeft(ctx, b, left, touched)) return ctx.Fail(kErrInternal, kInternal);
  if (touched) return ctx.Fail(kErrInvalid, "Bankflow partialy matched");
  std::vector<long long> ids;
  const std::string list = DataText(ctx, "doc_id");
  if (!ReadIdList(list, ids)) return ctx.Fail(kErrInvalid, "La liste des documents est illisible.");
  // Each element is filled by LoadEntered and kept, since Letter needs the document, contact and
  // side again once the total has been checked.
  std::vector<Entered> docs(ids.size());
  Cents total = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (auto r = LoadEntered(ctx, ids[i], docs[i])) return *r;
    if (auto r = SameDirection(ctx, docs[i], b)) return *r;
    // Tested document by document, before anything is written, so the total adds up full entries.
    if (docs[i].lettered != 0)
      return ctx.Fail(kErrInvalid, "Document " + std::to_string(docs[i].doc.number) + " is partialy matched");
    total += docs[i].Left();
  }
  if (total != b.amount()) return ctx.Fail(kErrInvalid, kTotalsDiffer);
  // A line of 150.00 settles documents of 100.00 and 50.00. Each call letters the document
  // entirely, and the bank line goes from partly matched to fully matched on the last. The amount
  // is passed by value, so Letter changing `e` does not affect it.
  for (Entered& e : docs)
    if (!Letter(ctx, e, b, e.Left())) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

// ---------------------------------------------------------------- 71, 72

ServiceReply RecordMatching(CommandContext& ctx) {
  long long type = -1;
  // Asks whether the field is there, because 0 is itself a valid type, the archiving one.
  if (!ctx.HasDataInt("matching_type", type)) return ctx.Fail(kErrInvalid, "Le type de pointage est manquant.");
  switch (type) {
    case 0: return Archive(ctx);
    case 1: return MatchWithBank(ctx);
    case 2: return EnterBodyAmount(ctx);
    case 4: return EnterInvoice(ctx);
    case 5:
      // Chooses which side of a lettering may be a list: neither, the bank lines or the documents.
      // Two lists at once are not offered, since the amounts could then be shared out in several
      // ways.
      switch (ctx.DataInt("multi_lettrage")) {
        case 0: return LetterOne(ctx);
        case 1: return LetterWithSeveralLines(ctx);
        case 2: return LetterSeveralDocuments(ctx);
        default: break;
      }
      return ctx.Fail(kErrInvalid, "Ce type de lettrage est inconnu.");
    default: break;
  }
  return ctx.Fail(kErrInvalid, "Le type de pointage " + std::to_string(type) + " est inconnu.");
}

// What the document was before its first recorded operation.
struct Before {
  // False when no record exists. The marks are then 0, which makes UndoMatching take the
  // document's rows from the first one on.
  bool known = false;
  Document doc;
  Info info;
  long long journalMark = 0, matchMark = 0;
};

// Finding no record is a success with `known` left false; a failed query returns false. The
// document's id, number and invoice are not in the record, so `b.doc` is incomplete until the
// caller fills in what it needs.
bool LoadBefore(CommandContext& ctx, long long doc, Before& b) {
  SqlStatement q(ctx.conn,
                 "SELECT status, engage, subtype_id, category_id, name, comment, date, info_id, info_client_id, "
                 "info_comment, info_name, info_doc_type, info_number, info_amount, info_vat, info_date1, "
                 "info_date2, info_transtype, journal_mark, match_mark FROM matching_undo WHERE scandoc_id = ? AND "
                 "subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(doc)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return !q.Failed();
  b.known = true;
  b.doc.status = static_cast<int>(q.Int(0));
  b.doc.engage = static_cast<int>(q.Int(1));
  b.doc.subtype = q.Int(2);
  b.doc.category = q.Int(3);
  b.doc.name = q.Text(4);
  b.doc.comment = q.Text(5);
  b.doc.date = q.Text(6);
  b.info.id = q.Int(7);
  b.info.client = q.Int(8);
  b.info.comment = q.Text(9);
  b.info.name = q.Text(10);
  b.info.docType = static_cast<int>(q.Int(11));
  b.info.number = q.Text(12);
  b.info.amount = q.Real(13);
  b.info.vat = q.Real(14);
  b.info.date1 = q.Text(15);
  b.info.date2 = q.Text(16);
  b.info.transtype = static_cast<int>(q.Int(17));
  b.journalMark = q.Int(18);
  b.matchMark = q.Int(19);
  return true;
}

// Gives the document back as it was before its first matching, entry or
// lettering: all of them go at once (an entry with its letterings), and
// the bank lines they touched take the state of what still names them. A
// document matched before the service kept what documents were goes back
// to the basket with all its rows, its classification kept.
ServiceReply UndoMatching(CommandContext& ctx) {
  Document d;
  if (auto r = LoadDocument(ctx, ctx.DataInt("scandoc_id"), d)) return *r;
  const int64_t doc = d.id, sub = ctx.subscriberId;
  Before before;
  if (!LoadBefore(ctx, d.id, before)) return ctx.Fail(kErrInternal, kInternal);
  const int64_t journalMark = before.journalMark, matchMark = before.matchMark;
  // Collected before the deletes, because afterwards nothing would tell which bank lines the
  // document had used.
  std::vector<long long> banks;
  std::set<long long> periods;
  long long rows = 0;
  {
    // The match lines give bank lines and periods, the journal rows their periods with 0 in place
    // of a bank line. Both have to be looked at, as an operation of one period can follow an entry
    // made in another.
    SqlStatement q(ctx.conn,
                   "SELECT bankflow_id, fiscal_period_id FROM match_lines WHERE scandoc_id = ? AND subscriber_id = ? "
                   "AND id > ? UNION ALL SELECT 0, fiscal_period_id FROM journal WHERE scandoc_id = ? AND "
                   "subscriber_id = ? AND id > ?");
    q.Bind(1, doc).Bind(2, sub).Bind(3, matchMark).Bind(4, doc).Bind(5, sub).Bind(6, journalMark);
    while (q.Step()) {
      ++rows;
      // Keeps a bank line once even if several match lines name it, so its state is recomputed a
      // single time, and skips the 0 of entry lines and journal rows.
      if (q.Int(0) > 0 && std::find(banks.begin(), banks.end(), q.Int(0)) == banks.end()) banks.push_back(q.Int(0));
      periods.insert(q.Int(1));
    }
    if (q.Failed()) return ctx.Fail(kErrInternal, kInternal);
  }
  // A record alone is reason enough to go on: an archived document has one without having rows. A
  // document without record or rows may still carry a state to be cleared.
  if (!before.known && rows == 0 && d.status == 0 && d.engage == 0)
    return ctx.Fail(kErrInvalid, "Ce document n'est ni pointé ni saisi : il n'y a rien à annuler.");
  SqlStatement period(ctx.conn, "SELECT status FROM fiscal_periods WHERE id = ?");
  // Runs before the first delete. One closed period among those touched blocks the whole undo,
  // since taking back part of it would leave the document's rows and states at odds.
  for (long long p : periods) {
    period.Reset();
    period.Bind(1, static_cast<int64_t>(p));
    if (period.Step() && period.Int(0) == 1)
      return ctx.Fail(kErrClosed,
                      "Ce document est pointé dans un exercice clôturé : son pointage ne peut plus être annulé.");
  }
  // The two tables have separate id sequences, hence a mark for each. Rows at or below the mark
  // were there before the first recorded operation and stay.
  const std::pair<const char*, int64_t> deletes[] = {
      {"DELETE FROM journal WHERE scandoc_id = ? AND subscriber_id = ? AND id > ?", journalMark},
      {"DELETE FROM match_lines WHERE scandoc_id = ? AND subscriber_id = ? AND id > ?", matchMark}};
  for (const auto& [sql, mark] : deletes) {
    SqlStatement del(ctx.conn, sql);
    del.Bind(1, doc).Bind(2, sub).Bind(3, mark);
    if (!del.Run()) return ctx.Fail(kErrInternal, kInternal);
  }
  if (before.known) {
    // The record lacks these two, so they are carried over from the loaded document. Without the
    // id, StoreDocument would update no row.
    before.doc.id = d.id;
    before.doc.number = d.number;
    d = before.doc;
    if (before.info.id > 0) {
      if (!StoreInfo(ctx, doc, before.info)) return ctx.Fail(kErrInternal, kInternal);
    } else {
      // The entry made the document's extra information: it goes with it.
      SqlStatement del(ctx.conn, "DELETE FROM docinfo WHERE doc_id = ? AND subscriber_id = ?");
      del.Bind(1, doc).Bind(2, sub);
      if (!del.Run()) return ctx.Fail(kErrInternal, kInternal);
    }
    // Must go with the undo: Remember does not replace an existing record, so the next operation
    // would otherwise keep the old state and the old marks.
    SqlStatement forget(ctx.conn, "DELETE FROM matching_undo WHERE scandoc_id = ? AND subscriber_id = ?");
    forget.Bind(1, doc).Bind(2, sub);
    if (!forget.Run()) return ctx.Fail(kErrInternal, kInternal);
  } else {
    // With no record the former values are unknown. The states go back to the basket's and the
    // date is emptied, while name, comment, subtype and post stay as they are.
    d.status = 0;
    d.engage = 0;
    d.date.clear();
  }
  if (!StoreDocument(ctx, d)) return ctx.Fail(kErrInternal, kInternal);
  // Comes after the deletes, so that each line is judged by the match lines other documents still
  // have on it: it may return to 0, or to 1 if some remain.
  for (long long b : banks)
    if (!StoreBankState(ctx, b)) return ctx.Fail(kErrInternal, kInternal);
  return MatchingAnswer(ctx);
}

constexpr CommandHandlerEntry kMatching[] = {
    {71, RecordMatching, true},
    {72, UndoMatching, true},
};

}  // namespace

// The span points at a constant array with static storage, so it stays valid for as long as the
// program runs.
std::span<const CommandHandlerEntry> MatchingCommands() { return kMatching; }

}  // namespace velmora
