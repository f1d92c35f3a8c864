// Sales: proposals (51 create, 52 delete, 53 status, 58 duplicate, 59
// modify) and invoices (61 create, 62 delete, 64 send with its PDF, 66 the
// last number, 67 modify, 68 duplicate) of the subscriber.
//
// The lines are checked again here whatever the editors checked: each names
// one of the subscriber's catalogue articles and takes its category's VAT
// rate. Totals are never read from a request; where the service needs them
// (the sent invoice's document) they are computed from the stored lines with
// the client's own arithmetic.
//
// Invoice numbers form one unbroken series per subscriber. 66 only tells the
// last number given; the client prints the next one on the PDF. 64 takes the
// next number under the counter's row lock and files the invoice only when
// that number is the one printed on the PDF, so that a number is given once,
// with the file that shows it, or not at all (see service/README.md).
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "protocol/vdate.h"
#include "sales/totals.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/commands/sections.h"
#include "service/pdfText.h"
#include "service/recordTables.h"
#include "service/schema.h"
#include "service/storedFiles.h"

namespace velmora {

namespace {

// Proposals and invoices share the jobs table and may bear the same id, so every query on lines
// here filters on owner_kind as well as owner_id. The values are stored, so changing them would
// detach the existing lines.
constexpr int kProposalLines = 1;  // jobs.owner_kind
constexpr int kInvoiceLines = 2;
// Documents filed by sending an invoice are sales documents (the folder
// "Ventes").
constexpr int kSalesDocumentType = 4;
// Both limits are also written out in the French messages of ReadLines; change them together.
constexpr int kMaxLines = 1000;
constexpr int kMaxQuantity = 100000;

constexpr const char* kUnreadable = "Erreur interne du service : données illisibles.";
constexpr const char* kNotSaved = "Erreur interne du service : données commerciales non enregistrées.";
constexpr const char* kExternal = "Cette fonction n'est pas activée car les factures sont gérées en externe.";
// Shared by ModifyInvoice and DeleteInvoice, which refuse any invoice whose status is not 0.
constexpr const char* kSentInvoice =
    "Une facture envoyée ne peut plus être modifiée ni supprimée : établissez un avoir pour la corriger.";

std::string S(long long v) { return std::to_string(v); }

// Without a format, to_chars writes the shortest text that reads back as the same double, with a
// point whatever the locale: 12.5 gives "12.5" and 100000 gives "1e+05". 32 bytes are enough for
// any double in this form.
std::string R(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// A missing child gives a null node whose text is empty, so an absent element and an empty one
// look the same to the callers.
std::string TextOf(pugi::xml_node node, const char* element) {
  return std::string(Trim(node.child(element).text().get()));
}

// 0 when the element is absent or empty; false when it holds something else.
bool IntOf(pugi::xml_node node, const char* element, long long& out) {
  // Zeroed first, so an absent element leaves 0 and not the caller's old value. Callers that need
  // the element must therefore test for it, as the id checks do by refusing 0.
  out = 0;
  const std::string text = TextOf(node, element);
  return text.empty() || ReadInteger(text, out);
}

// A finite number 0 or more, as the editors write it (a point, maybe an
// exponent).
bool AmountOf(pugi::xml_node node, const char* element, double& out) {
  const std::string text = TextOf(node, element);
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12,5" would give 12 without the
  // test on end. It also accepts "inf" and "nan", which only isfinite refuses. The caller's
  // variable is written only once all of this has passed.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// "yyyy-mm-dd" naming a real day.
std::optional<DateTime> DayOf(std::string_view text) {
  text = Trim(text);
  int y = 0, m = 0, d = 0;
  // The length is tested first because the tests after it index into the text. The digits are read
  // before IsValidDate judges them together, so "2023-02-29" has the right shape but is still
  // refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadInteger(text.substr(0, 4), y) ||
      !ReadInteger(text.substr(5, 2), m) || !ReadInteger(text.substr(8, 2), d) || !IsValidDate(y, m, d))
    return std::nullopt;
  return EncodeDate(y, m, d);
}

// Characters, not bytes, of a UTF-8 text.
size_t Characters(std::string_view utf8) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted: "é" is the two bytes C3 A9, and
  // only C3 adds one.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// As in the other checks returning an optional reply, an empty result means the value is accepted
// and a filled one is the refusal, which the caller returns at once. A text of exactly the given
// length passes.
std::optional<ServiceReply> CheckLength(CommandContext& ctx, const std::string& text, size_t most, const char* what) {
  if (Characters(text) <= most) return std::nullopt;
  return ctx.Fail(kErrInvalid, std::string(what) + " est trop long (" + S(static_cast<long long>(most)) +
                                   " caractères au plus).");
}

// ---------------------------------------------------------------- lines

// Reads the <jobs> of a request. Each line must name one of the
// subscriber's catalogue articles under its category; the rate is the
// category's, whatever the request says; the discount follows the editors'
// limits.
std::optional<ServiceReply> ReadLines(CommandContext& ctx, pugi::xml_node jobs, JobList& lines) {
  // Both statements are prepared once and then reset and bound anew for each line. A category is a
  // row with no parent and an article is a row whose parent is that category, so an article sent
  // under the wrong category is not found.
  SqlStatement category(ctx.conn, "SELECT vat FROM categories WHERE id = ? AND subscriber_id = ? AND parent_id <= 0");
  SqlStatement article(ctx.conn, "SELECT 1 FROM categories WHERE id = ? AND subscriber_id = ? AND parent_id = ?");
  int n = 0;
  for (pugi::xml_node job : jobs.children("job")) {
    const std::string where = " (ligne " + S(++n) + ")";
    // Tested before the lookups, so the line after the last one allowed costs no query.
    if (n > kMaxLines) return ctx.Fail(kErrInvalid, "Un document ne peut pas compter plus de 1000 lignes.");
    auto line = std::make_unique<TProposalJob>();
    long long id1 = 0, id2 = 0, num = 0, type = 0;
    if (!IntOf(job, "id1", id1) || !IntOf(job, "id2", id2) || id1 <= 0)
      return ctx.Fail(kErrInvalid, "Catégorie n'est pas sélectionnée" + where);
    category.Reset();
    category.Bind(1, static_cast<int64_t>(id1)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (!category.Step()) return ctx.Fail(kErrInvalid, "Cette catégorie n'existe pas dans votre catalogue" + where + ".");
    // The rate is copied into the line and stored with it, so a later change to the category
    // leaves the totals of existing documents as they were.
    line->vat = category.Real(0);
    article.Reset();
    article.Bind(1, static_cast<int64_t>(id2)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    article.Bind(3, static_cast<int64_t>(id1));
    // An absent id2 arrives here as 0 and gets the same refusal as an article of another category
    // or subscriber.
    if (id2 <= 0 || !article.Step())
      return ctx.Fail(kErrInvalid, "L'article n'est pas sélectionné ou n'appartient pas à sa catégorie" + where + ".");
    if (!AmountOf(job, "amount", line->amount)) return ctx.Fail(kErrInvalid, "Prix unitaire non valide" + where);
    if (!IntOf(job, "num", num) || num < 1 || num > kMaxQuantity)
      return ctx.Fail(kErrInvalid, "La quantité doit être comprise entre 1 et 100000" + where + ".");
    if (!IntOf(job, "discount_type", type) || type < kDiscountNone || type > kDiscountByPercent)
      return ctx.Fail(kErrInvalid, "Le type de remise n'est pas valide" + where + ".");
    // These fields are set before the discount is checked because LineGross works on the line
    // itself. Quantity and discount type were bounded above, so narrowing them to int loses
    // nothing.
    line->id1 = static_cast<int>(id1);
    line->id2 = static_cast<int>(id2);
    line->num = static_cast<int>(num);
    line->discount_type = static_cast<int>(type);
    // Without a discount the value sent is not even read, and the line keeps its default.
    if (type != kDiscountNone) {
      if (!AmountOf(job, "discount_value", line->discount_value))
        return ctx.Fail(kErrInvalid, "La remise n'est pas valide" + where);
      // The comparison is strict, so a discount equal to the line's gross amount is refused;
      // likewise 99.9 percent passes below and 100 does not. A discount of 0 is accepted.
      if (type == kDiscountByValue && !(line->discount_value < LineGross(*line)))
        return ctx.Fail(kErrInvalid, "Le montant de la remise n'est pas valide" + where);
      if (type == kDiscountByPercent && !(line->discount_value < 100))
        return ctx.Fail(kErrInvalid, "Le pourcentage de la remise n'est pas valide" + where);
    }
    // Read without TextOf, so spaces around the text are not trimmed.
    line->details = job.child("details").text().get();
    if (auto refused = CheckLength(ctx, line->details, 4000, "Le détail d'une ligne")) return refused;
    lines.push_back(std::move(line));
  }
  // A missing or empty <jobs> is no refusal here: the list stays empty, and each caller must test
  // for that itself.
  return std::nullopt;
}

// The rows go in one by one in the order of the list, so a false result can leave earlier lines
// inserted. The caller must then fail the whole command. An empty list inserts nothing and
// succeeds.
bool InsertLines(CommandContext& ctx, int kind, long long owner, const JobList& lines) {
  RowInserter job(ctx.conn, JobTable(),
                  {"owner_kind", "owner_id", "details", "category_id", "type_id", "amount", "vat", "num",
                   "discount_type", "discount_value", "id1", "id2"});
  for (const auto& l : lines)
    if (job.Insert({S(kind), S(owner), l->details, S(l->category_id), S(l->type_id), R(l->amount), R(l->vat),
                    S(l->num), S(l->discount_type), R(l->discount_value), S(l->id1), S(l->id2)}) <= 0)
      return false;
  return true;
}

// Checks no subscriber: the owner's id must already have passed through OwnProposal or OwnInvoice,
// as it has in every caller here.
bool DeleteLines(CommandContext& ctx, int kind, long long owner) {
  SqlStatement d(ctx.conn, "DELETE FROM jobs WHERE owner_kind = ? AND owner_id = ?");
  d.Bind(1, kind).Bind(2, static_cast<int64_t>(owner));
  return d.Run();
}

// The copy is made inside the database, so prices, rates and discounts are carried over as stored,
// without ReadLines checking them against the catalogue again. The kind is taken from the source,
// so a proposal's lines can only become another proposal's.
bool CopyLines(CommandContext& ctx, int kind, long long from, long long to) {
  SqlStatement c(ctx.conn,
                 "INSERT INTO jobs (owner_kind, owner_id, details, category_id, type_id, amount, vat, num, "
                 "discount_type, discount_value, id1, id2) SELECT owner_kind, ?, details, category_id, type_id, "
                 "amount, vat, num, discount_type, discount_value, id1, id2 FROM jobs WHERE owner_kind = ? AND "
                 "owner_id = ? ORDER BY id");
  c.Bind(1, static_cast<int64_t>(to)).Bind(2, kind).Bind(3, static_cast<int64_t>(from));
  return c.Run();
}

// The stored lines of a document, as the totals read them.
bool StoredLines(CommandContext& ctx, int kind, long long owner, JobList& lines) {
  // Fills only the five fields the totals need. Details and catalogue ids keep their defaults, so
  // such a list must not be given to InsertLines.
  SqlStatement q(ctx.conn,
                 "SELECT amount, vat, num, discount_type, discount_value FROM jobs WHERE owner_kind = ? AND "
                 "owner_id = ? ORDER BY num, id");
  q.Bind(1, kind).Bind(2, static_cast<int64_t>(owner));
  while (q.Step()) {
    auto l = std::make_unique<TProposalJob>();
    l->amount = q.Real(0);
    l->vat = q.Real(1);
    l->num = static_cast<int>(q.Int(2));
    l->discount_type = static_cast<int>(q.Int(3));
    l->discount_value = q.Real(4);
    lines.push_back(std::move(l));
  }
  // Step also returns false on an error, so without this test a reading cut short would pass for
  // the full list and give too low a total.
  return !q.Failed();
}

// The subscriber's contact, or a refusal.
std::optional<ServiceReply> CheckContact(CommandContext& ctx, long long id) {
  if (id <= 0) return ctx.Fail(kErrInvalid, "Client doit être sélectionné");
  // With the subscriber in the condition, another subscriber's contact gets the same answer as one
  // that does not exist.
  SqlStatement q(ctx.conn, "SELECT 1 FROM clients WHERE id = ? AND subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return ctx.Fail(kErrInvalid, "Ce contact n'appartient pas à l'abonné.");
  return std::nullopt;
}

// The subscriber's row stays locked until the command ends, so that two
// processes numbering its proposals do so one after the other.
bool LockSubscriber(CommandContext& ctx) {
  // Must come before NextProposalNumber in the same command. The result is also false when the
  // subscriber has no row.
  SqlStatement q(ctx.conn, std::string("SELECT id FROM subscribers WHERE id = ?") +
                               SqlDialect::ForUpdate(ctx.conn.Backend()));
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  return q.Step();
}

// ------------------------------------------------------------ proposals

struct ProposalFacts {
  // Test this before the status: the default status 0 is also that of a provisional proposal, so a
  // proposal not found would pass for one that may be modified.
  bool found = false;
  int status = 0;
  long long client = 0;
};

// The row is read for update, so the status a caller checks still holds when it writes its change.
// A proposal of another subscriber is reported as not found.
ProposalFacts Proposal(CommandContext& ctx, long long id) {
  ProposalFacts p;
  SqlStatement q(ctx.conn, std::string("SELECT status, client_id FROM proposals WHERE id = ? AND subscriber_id = ?") +
                               SqlDialect::ForUpdate(ctx.conn.Backend()));
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (q.Step()) p = {true, static_cast<int>(q.Int(0)), q.Int(1)};
  return p;
}

// First step of the commands on an existing proposal: fills both the id and the facts, and leaves
// the check of the status to the caller, since each command allows different ones.
std::optional<ServiceReply> OwnProposal(CommandContext& ctx, long long& id, ProposalFacts& p) {
  if (!IntOf(ctx.data, "proposal_id", id) || id <= 0)
    return ctx.Fail(kErrInvalid, "L'identifiant du devis est manquant.");
  p = Proposal(ctx, id);
  if (!p.found) return ctx.Fail(kErrNotFound, "Ce devis n'existe pas.");
  return std::nullopt;
}

// Proposals are numbered 1, 2, 3... per subscriber, from its first
// proposal number when one is set; numbers that are not integers (kept
// from elsewhere) are passed over.
std::string NextProposalNumber(CommandContext& ctx) {
  long long last = 0;
  {
    SqlStatement q(ctx.conn, "SELECT proposal_num FROM subscribers WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
    // One less than the first number, because the result is last + 1: with proposal_num 100 and no
    // proposals, last is 99 and the first number given is 100. An unset 0 stays at 0 and gives 1.
    if (q.Step()) last = std::max<long long>(0, q.Int(0) - 1);
  }
  SqlStatement q(ctx.conn, "SELECT number FROM proposals WHERE subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  while (q.Step()) {
    long long n = 0;
    // Compared as integers, since in text order "9" comes after "10". Starting from 99, the
    // numbers "104", "A7" and "101" leave last at 104, and the next is 105.
    if (ReadInteger(q.TextView(0), n)) last = std::max(last, n);
  }
  return S(last + 1);
}

// Called after the writes, so the section sent back already holds the change just made.
ServiceReply ProposalsAnswer(CommandContext& ctx) {
  PayloadXml xml;
  if (!ProposalSection(ctx, xml)) return ctx.Fail(kErrInternal, kUnreadable);
  return ctx.Success(xml);
}

// 51 (create, the fields under <Proposal>) and 59 (modify, the fields in
// the data itself).
ServiceReply SaveProposal(CommandContext& ctx) {
  // Everything in the request is checked before the first write. The two commands then differ only
  // in how the proposal's row is written; the lines are inserted by the same call at the end.
  const bool create = ctx.command == 51;
  const pugi::xml_node fields = create ? ctx.data.child("Proposal") : ctx.data;
  if (!fields) return ctx.Fail(kErrInvalid, "Le devis reçu est vide.");
  long long id = 0;
  ProposalFacts p;
  if (!create) {
    if (auto refused = OwnProposal(ctx, id, p)) return *refused;
    // Besides keeping what the client was sent, this protects invoices made from a proposal: they
    // have no lines of their own and read the proposal's.
    if (p.status != 0) return ctx.Fail(kErrInvalid, "Seul un devis provisoire peut être modifié.");
  }
  long long client = 0;
  if (!IntOf(fields, "client_id", client)) return ctx.Fail(kErrInvalid, "Client doit être sélectionné");
  if (auto refused = CheckContact(ctx, client)) return *refused;
  const std::string responsible = TextOf(fields, "responsible");
  if (auto refused = CheckLength(ctx, responsible, 200, "Le nom du responsable")) return *refused;
  JobList lines;
  if (auto refused = ReadLines(ctx, fields.child("jobs"), lines)) return *refused;
  if (lines.empty()) return ctx.Fail(kErrInvalid, "La liste des produits/services est vide");

  if (create) {
    // Without the lock, two processes could read the same highest number and both give the next
    // one.
    if (!LockSubscriber(ctx)) return ctx.Fail(kErrInternal, kNotSaved);
    // Date, status and number are set here and not taken from the request. The new id goes into
    // the same variable the modify branch uses, so InsertLines below serves both.
    id = RowInserter(ctx.conn, ProposalTable(), {"subscriber_id", "client_id", "number", "date", "status", "responsible"})
             .Insert({S(ctx.subscriberId), S(client), NextProposalNumber(ctx), ToIsoDate(Today()), "0", responsible});
    if (id <= 0) return ctx.Fail(kErrInternal, kNotSaved);
  } else {
    // Number, date and status stay as they are. The request carries the complete list of lines, so
    // the stored ones are all removed and not compared one by one.
    SqlStatement u(ctx.conn, "UPDATE proposals SET client_id = ?, responsible = ? WHERE id = ?");
    u.Bind(1, static_cast<int64_t>(client)).Bind(2, responsible).Bind(3, static_cast<int64_t>(id));
    if (!u.Run() || !DeleteLines(ctx, kProposalLines, id)) return ctx.Fail(kErrInternal, kNotSaved);
  }
  if (!InsertLines(ctx, kProposalLines, id, lines)) return ctx.Fail(kErrInternal, kNotSaved);
  return ProposalsAnswer(ctx);
}

ServiceReply DeleteProposal(CommandContext& ctx) {
  long long id = 0;
  ProposalFacts p;
  if (auto refused = OwnProposal(ctx, id, p)) return *refused;
  if (p.status != 0) return ctx.Fail(kErrInvalid, "Seul un devis provisoire peut être supprimé.");
  // An invoice made from this proposal reads its lines, so deleting them would leave that invoice
  // without an amount.
  SqlStatement used(ctx.conn, "SELECT 1 FROM invoices WHERE proposal_id = ? LIMIT 1");
  used.Bind(1, static_cast<int64_t>(id));
  if (used.Step()) return ctx.Fail(kErrInvalid, "Ce devis est facturé : il ne peut pas être supprimé.");
  SqlStatement d(ctx.conn, "DELETE FROM proposals WHERE id = ?");
  d.Bind(1, static_cast<int64_t>(id));
  if (!DeleteLines(ctx, kProposalLines, id) || !d.Run()) return ctx.Fail(kErrInternal, kNotSaved);
  return ProposalsAnswer(ctx);
}

// Makes no check of its own. ChangeProposalStatus asks ProposalMayBecome first, and CreateInvoice
// has already made sure the proposal is sent or accepted.
bool SetProposalStatus(CommandContext& ctx, long long id, long long status) {
  SqlStatement u(ctx.conn, "UPDATE proposals SET status = ? WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(status)).Bind(2, static_cast<int64_t>(id));
  return u.Run();
}

// 0 "Provisoire" to 1 "Envoyé"; 1 to 2 "Accepté" or 3 "Refusé"; 2 to 3.
bool ProposalMayBecome(int from, int to) {
  // Nothing leads back to 0, and 3 leads nowhere. Once sent, a proposal can thus no longer be
  // modified or deleted, and setting the status it already has is refused.
  return (from == 0 && to == 1) || (from == 1 && (to == 2 || to == 3)) || (from == 2 && to == 3);
}

ServiceReply ChangeProposalStatus(CommandContext& ctx) {
  long long id = 0, status = 0;
  ProposalFacts p;
  if (auto refused = OwnProposal(ctx, id, p)) return *refused;
  // IntOf gives 0 for an absent element, so the element is looked for first; otherwise a request
  // without it would be answered as a forbidden change to status 0.
  if (ctx.data.child("status").empty() || !IntOf(ctx.data, "status", status))
    return ctx.Fail(kErrInvalid, "Le nouveau statut du devis est manquant.");
  if (!ProposalMayBecome(p.status, static_cast<int>(status)))
    return ctx.Fail(kErrInvalid, "Ce changement de statut n'est pas permis pour ce devis.");
  if (!SetProposalStatus(ctx, id, status)) return ctx.Fail(kErrInternal, kNotSaved);
  return ProposalsAnswer(ctx);
}

// A provisional copy with a new number and today's date, whatever the
// original's status.
ServiceReply DuplicateProposal(CommandContext& ctx) {
  long long id = 0;
  ProposalFacts p;
  if (auto refused = OwnProposal(ctx, id, p)) return *refused;
  if (!LockSubscriber(ctx)) return ctx.Fail(kErrInternal, kNotSaved);
  std::string responsible;
  {
    // ProposalFacts does not carry this field, so it is read separately; OwnProposal has already
    // checked whose proposal it is.
    SqlStatement q(ctx.conn, "SELECT responsible FROM proposals WHERE id = ?");
    q.Bind(1, static_cast<int64_t>(id));
    if (q.Step()) responsible = q.Text(0);
  }
  // The contact is the original's and is not checked again. The subscriber's lock taken above
  // covers the number computed here.
  const long long copy =
      RowInserter(ctx.conn, ProposalTable(), {"subscriber_id", "client_id", "number", "date", "status", "responsible"})
          .Insert({S(ctx.subscriberId), S(p.client), NextProposalNumber(ctx), ToIsoDate(Today()), "0", responsible});
  if (copy <= 0 || !CopyLines(ctx, kProposalLines, id, copy)) return ctx.Fail(kErrInternal, kNotSaved);
  return ProposalsAnswer(ctx);
}

// ------------------------------------------------------------- invoices

struct InvoiceFacts {
  // As with proposals, test this before the status, whose default 0 would pass for a provisional
  // invoice.
  bool found = false;
  int status = 0;
  // 0 for an invoice, 1 for a credit note ("Avoir").
  int type = 0;
  long long client = 0;
  // Above 0 when the invoice was made from a proposal, whose lines it then uses; 0 when it has its
  // own lines in jobs.
  long long proposal = 0;
  std::string day, deadline, number;
};

InvoiceFacts Invoice(CommandContext& ctx, long long id) {
  // The row is read for update, so of two sends of the same invoice the second waits and then
  // finds it already sent, before any number is taken for it.
  InvoiceFacts f;
  SqlStatement q(ctx.conn, std::string("SELECT status, invoice_type, client_id, proposal_id, day_creation, deadline, "
                                       "number FROM invoices WHERE id = ? AND subscriber_id = ?") +
                               SqlDialect::ForUpdate(ctx.conn.Backend()));
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return f;
  f.found = true;
  f.status = static_cast<int>(q.Int(0));
  f.type = static_cast<int>(q.Int(1));
  f.client = q.Int(2);
  f.proposal = q.Int(3);
  f.day = q.Text(4);
  f.deadline = q.Text(5);
  f.number = q.Text(6);
  return f;
}

std::optional<ServiceReply> OwnInvoice(CommandContext& ctx, long long& id, InvoiceFacts& f) {
  if (!IntOf(ctx.data, "invoice_id", id) || id <= 0)
    return ctx.Fail(kErrInvalid, "L'identifiant de la facture est manquant.");
  f = Invoice(ctx, id);
  if (!f.found) return ctx.Fail(kErrNotFound, "Cette facture n'existe pas.");
  return std::nullopt;
}

struct SubscriberSales {
  // When false, the invoices are managed outside the service, and commands 64 and 66 refuse. It is
  // also what a subscriber without a row gets.
  bool internal = false;
  int deadlineType = 0;
  long long firstInvoice = 1;
};

SubscriberSales SalesSettings(CommandContext& ctx) {
  SubscriberSales s;
  SqlStatement q(ctx.conn, "SELECT internal_invoice, invoice_deadline_type, invoice_num FROM subscribers WHERE id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  // The first number is at least 1, so an unset 0 starts the series at 1.
  if (q.Step()) s = {q.Int(0) != 0, static_cast<int>(q.Int(1)), std::max<long long>(1, q.Int(2))};
  return s;
}

// The day plus 90, 60, 30 or 45 days by the subscriber's deadline type;
// any other type adds nothing.
std::string PaymentDeadlineOf(DateTime day, int type) {
  // The position in the table is the stored type, so the order must not change. These are calendar
  // days, not months: type 3 adds 45 days, and 2024-01-31 becomes 2024-03-16.
  static constexpr int kDays[] = {90, 60, 30, 45};
  return ToIsoDate(DateTime{day.value + (type >= 0 && type < 4 ? kDays[type] : 0)});
}

// The day must lie in the command's fiscal period, which must be open.
std::optional<ServiceReply> CheckInvoiceDay(CommandContext& ctx, DateTime day) {
  SqlStatement q(ctx.conn, "SELECT date_start, date_end, status FROM fiscal_periods WHERE id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.periodId));
  if (!q.Step()) return ctx.Fail(kErrInvalid, "L'abonné n'a pas d'exercice fiscal.");
  // Only the first ten characters are kept because DayOf wants exactly a date, and the stored
  // value may be longer. Both ends belong to the period, and a bound that cannot be read refuses
  // the day.
  const auto start = DayOf(q.TextView(0).substr(0, 10)), end = DayOf(q.TextView(1).substr(0, 10));
  if (!start || !end || day < *start || day > *end)
    return ctx.Fail(kErrInvalid, "La date choisie n'appartient pas à l'exercice fiscal !");
  // Tested after the dates, so a day outside the period gets the message about the date even when
  // the period is closed.
  if (q.Int(2) == 1) return ctx.Fail(kErrClosed, "L'exercice fiscal est clôturé : la facture ne peut pas y être enregistrée.");
  return std::nullopt;
}

ServiceReply InvoicesAnswer(CommandContext& ctx) {
  PayloadXml xml;
  if (!InvoiceSection(ctx, xml)) return ctx.Fail(kErrInternal, kUnreadable);
  return ctx.Success(xml);
}

// What 61 and 67 carry besides the lines.
struct InvoiceFields {
  // The client is carried as received, not yet checked; day and deadline are already in the form
  // they are stored in.
  long long client = 0, proposal = 0, type = 0;
  std::string day, deadline, ex1, ex2, responsible;
};

std::optional<ServiceReply> ReadInvoiceFields(CommandContext& ctx, pugi::xml_node fields, InvoiceFields& f) {
  // Absent means 0, no proposal. Only CreateInvoice uses the value; ModifyInvoice always detaches
  // the invoice from its proposal.
  if (!IntOf(fields, "proposal_id", f.proposal) || f.proposal < 0)
    return ctx.Fail(kErrInvalid, "Le devis associé n'est pas valide.");
  if (!IntOf(fields, "invoice_type", f.type) || (f.type != 0 && f.type != 1))
    return ctx.Fail(kErrInvalid, "Le type de la facture doit être Facture ou Avoir.");
  const auto day = DayOf(TextOf(fields, "day_creation"));
  if (!day) return ctx.Fail(kErrInvalid, "La date de la facture est manquante ou incorrecte.");
  // Must pass before the deadline is computed, as that starts from the same day.
  if (auto refused = CheckInvoiceDay(ctx, *day)) return refused;
  f.day = ToIsoDate(*day);
  // The deadline follows the subscriber's payment terms, as the wizard
  // computes it; a request cannot set another one.
  f.deadline = PaymentDeadlineOf(*day, SalesSettings(ctx).deadlineType);
  f.ex1 = TextOf(fields, "ex1");
  f.ex2 = TextOf(fields, "ex2");
  f.responsible = TextOf(fields, "responsible");
  if (auto r = CheckLength(ctx, f.ex1, 2000, "Le libellé supérieur")) return r;
  if (auto r = CheckLength(ctx, f.ex2, 2000, "Le libellé inférieur")) return r;
  if (auto r = CheckLength(ctx, f.responsible, 200, "Le nom du responsable")) return r;
  // Only read here, because the check depends on the caller: CreateInvoice replaces it with the
  // proposal's contact when there is one, and otherwise the contact goes through CheckContact.
  if (!IntOf(fields, "client_id", f.client)) return ctx.Fail(kErrInvalid, "Client doit être sélectionné");
  return std::nullopt;
}

ServiceReply CreateInvoice(CommandContext& ctx) {
  // The invoice's fields also arrive under an element named Proposal, as they do for command 51.
  const pugi::xml_node fields = ctx.data.child("Proposal");
  if (!fields) return ctx.Fail(kErrInvalid, "La facture reçue est vide.");
  InvoiceFields f;
  if (auto refused = ReadInvoiceFields(ctx, fields, f)) return *refused;
  JobList lines;
  if (f.proposal > 0) {
    // Made from a proposal: its lines and contact are the proposal's.
    const ProposalFacts p = Proposal(ctx, f.proposal);
    if (!p.found) return ctx.Fail(kErrNotFound, "Ce devis n'existe pas.");
    // A provisional proposal can still be modified, which would change the lines under the
    // invoice; from status 1 on they are fixed. A refused one is not invoiced.
    if (p.status != 1 && p.status != 2)
      return ctx.Fail(kErrInvalid, "Seul un devis envoyé ou accepté peut être facturé.");
    f.client = p.client;
  } else {
    if (auto refused = CheckContact(ctx, f.client)) return *refused;
    if (auto refused = ReadLines(ctx, fields.child("jobs"), lines)) return *refused;
    if (lines.empty()) return ctx.Fail(kErrInvalid, "La liste des produits/services est vide");
  }
  // The number stays empty until SendInvoice gives one, so a provisional invoice that is deleted
  // leaves no gap in the series.
  const long long id =
      RowInserter(ctx.conn, InvoiceTable(),
                  {"subscriber_id", "client_id", "proposal_id", "number", "deadline", "status", "day_creation",
                   "invoice_type", "ex1", "ex2", "responsible"})
          .Insert({S(ctx.subscriberId), S(f.client), S(f.proposal), "", f.deadline, "0", f.day, S(f.type), f.ex1,
                   f.ex2, f.responsible});
  // For an invoice made from a proposal the list is empty and nothing is inserted; the stored
  // proposal_id is what leads to its lines.
  if (id <= 0 || !InsertLines(ctx, kInvoiceLines, id, lines)) return ctx.Fail(kErrInternal, kNotSaved);
  // Invoicing a proposal that was only sent marks it as accepted; one already accepted keeps its
  // status.
  if (f.proposal > 0 && !SetProposalStatus(ctx, f.proposal, 2)) return ctx.Fail(kErrInternal, kNotSaved);
  return InvoicesAnswer(ctx);
}

// Only a provisional invoice changes; the lines sent replace the stored
// ones, and an invoice made from a proposal becomes one with its own lines.
ServiceReply ModifyInvoice(CommandContext& ctx) {
  long long id = 0;
  InvoiceFacts old;
  if (auto refused = OwnInvoice(ctx, id, old)) return *refused;
  if (old.status != 0) return ctx.Fail(kErrInvalid, kSentInvoice);
  InvoiceFields f;
  if (auto refused = ReadInvoiceFields(ctx, ctx.data, f)) return *refused;
  if (auto refused = CheckContact(ctx, f.client)) return *refused;
  JobList lines;
  if (auto refused = ReadLines(ctx, ctx.data.child("jobs"), lines)) return *refused;
  if (lines.empty()) return ctx.Fail(kErrInvalid, "La liste des produits/services est vide");
  // Setting proposal_id to 0 goes with storing the new lines: if it kept its value, SendInvoice
  // would still compute the amount from the proposal's lines.
  SqlStatement u(ctx.conn,
                 "UPDATE invoices SET client_id = ?, proposal_id = 0, deadline = ?, day_creation = ?, invoice_type = ?, "
                 "ex1 = ?, ex2 = ?, responsible = ? WHERE id = ?");
  u.Bind(1, static_cast<int64_t>(f.client)).Bind(2, f.deadline).Bind(3, f.day).Bind(4, static_cast<int64_t>(f.type));
  u.Bind(5, f.ex1).Bind(6, f.ex2).Bind(7, f.responsible).Bind(8, static_cast<int64_t>(id));
  if (!u.Run() || !DeleteLines(ctx, kInvoiceLines, id) || !InsertLines(ctx, kInvoiceLines, id, lines))
    return ctx.Fail(kErrInternal, kNotSaved);
  return InvoicesAnswer(ctx);
}

// A sent invoice stays: only a credit note corrects it.
ServiceReply DeleteInvoice(CommandContext& ctx) {
  long long id = 0;
  InvoiceFacts f;
  if (auto refused = OwnInvoice(ctx, id, f)) return *refused;
  if (f.status != 0) return ctx.Fail(kErrInvalid, kSentInvoice);
  SqlStatement d(ctx.conn, "DELETE FROM invoices WHERE id = ?");
  d.Bind(1, static_cast<int64_t>(id));
  // An invoice made from a proposal has no lines to delete, and the proposal keeps both its own
  // lines and its accepted status.
  if (!DeleteLines(ctx, kInvoiceLines, id) || !d.Run()) return ctx.Fail(kErrInternal, kNotSaved);
  return InvoicesAnswer(ctx);
}

// A provisional copy, without number, of any invoice.
ServiceReply DuplicateInvoice(CommandContext& ctx) {
  long long id = 0;
  InvoiceFacts f;
  if (auto refused = OwnInvoice(ctx, id, f)) return *refused;
  // Day and deadline are the original's, unlike a copied proposal, which takes today's date.
  // RETURNING gives the copy's id, which CopyLines needs.
  SqlStatement c(ctx.conn,
                 "INSERT INTO invoices (subscriber_id, client_id, proposal_id, number, deadline, status, day_creation, "
                 "invoice_type, ex1, ex2, responsible) SELECT subscriber_id, client_id, proposal_id, '', deadline, 0, "
                 "day_creation, invoice_type, ex1, ex2, responsible FROM invoices WHERE id = ? RETURNING id");
  c.Bind(1, static_cast<int64_t>(id));
  if (!c.Step()) return ctx.Fail(kErrInternal, kNotSaved);
  const long long copy = c.Int(0);
  // When the original was made from a proposal there are no lines to copy: the copy has the same
  // proposal_id and reads the same lines.
  if (!c.Run() || !CopyLines(ctx, kInvoiceLines, id, copy)) return ctx.Fail(kErrInternal, kNotSaved);
  return InvoicesAnswer(ctx);
}

// The last number given to the subscriber's invoices. The counter starts
// from the subscriber's first invoice number.
bool EnsureCounter(CommandContext& ctx, const SubscriberSales& s) {
  // The counter holds the last number given, so a first invoice number of 250 is stored as 249. An
  // existing counter is left alone, so changing the subscriber's first number later does not move
  // a series already begun.
  SqlStatement q(ctx.conn,
                 "INSERT INTO invoice_numbers (subscriber_id, last_number) VALUES (?, ?) ON CONFLICT (subscriber_id) "
                 "DO NOTHING");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, static_cast<int64_t>(s.firstInvoice - 1));
  return q.Run();
}

std::optional<long long> LastInvoiceNumber(CommandContext& ctx) {
  SqlStatement q(ctx.conn, "SELECT last_number FROM invoice_numbers WHERE subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  if (q.Step()) return q.Int(0);
  // A failed read is kept apart from a missing counter: falling back to the first number here
  // could announce one that was given long ago.
  if (q.Failed()) return std::nullopt;
  // Before the first send there is no counter yet. This is the value EnsureCounter will start
  // from, so the client prints the number that command 64 will then take.
  return SalesSettings(ctx).firstInvoice - 1;
}

// 66: reserves nothing, so a send the user cancels leaves no gap.
ServiceReply LastNumber(CommandContext& ctx) {
  if (!SalesSettings(ctx).internal) return ctx.Fail(kErrInvalid, kExternal);
  const auto last = LastInvoiceNumber(ctx);
  if (!last) return ctx.Fail(kErrInternal, kUnreadable);
  PayloadXml xml;
  // For a new subscriber whose first number is 1 this is 0, and the client prints 1.
  xml.Element("invoice_number", *last);
  return ctx.Success(xml);
}

// 64: the provisional invoice becomes sent, under the next number, with
// its PDF filed as a sales document; all of it or nothing.
ServiceReply SendInvoice(CommandContext& ctx) {
  const SubscriberSales settings = SalesSettings(ctx);
  if (!settings.internal) return ctx.Fail(kErrInvalid, kExternal);
  long long id = 0;
  InvoiceFacts f;
  if (auto refused = OwnInvoice(ctx, id, f)) return *refused;
  if (f.status != 0) return ctx.Fail(kErrInvalid, "Cette facture est déjà envoyée (numéro " + f.number + ").");
  const UploadPart* part = nullptr;
  if (auto refused = ctx.UploadedPdf("invoice", part)) return *refused;
  {
    // The period is found by the invoice's stored day, not by the command's period as in
    // CheckInvoiceDay, because the period may have been closed after the invoice was created.
    SqlStatement closed(ctx.conn,
                        "SELECT 1 FROM fiscal_periods WHERE subscriber_id = ? AND status = 1 AND date_start <= ? AND "
                        "date_end >= ? LIMIT 1");
    closed.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, f.day).Bind(3, f.day);
    if (closed.Step())
      return ctx.Fail(kErrClosed, "L'exercice fiscal de cette facture est clôturé : elle ne peut pas être envoyée.");
  }

  // From here the counter's row is locked until the command ends: a second
  // send for the subscriber waits, then numbers after this one.
  if (!EnsureCounter(ctx, settings)) return ctx.Fail(kErrInternal, kNotSaved);
  // EnsureCounter must have run, so that there is a row to lock and count up. The refusals below
  // rely on this number being undone with the rest of the command; otherwise each would leave a
  // gap.
  const long long number = NextInvoiceNumber(ctx.conn, ctx.subscriberId);
  if (number <= 0) return ctx.Fail(kErrInternal, kNotSaved);
  {
    // Numbers follow the dates: none goes to an invoice dated before the
    // last one sent.
    SqlStatement later(ctx.conn,
                       "SELECT 1 FROM invoices WHERE subscriber_id = ? AND status <> 0 AND day_creation > ? LIMIT 1");
    // Only a strictly later day blocks: after an invoice of 2024-03-10 another of that day passes
    // and one of 2024-03-09 does not. Credit notes count too. Asked under the counter's lock, so
    // no other send can come in between.
    later.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, f.day);
    if (later.Step())
      return ctx.Fail(kErrInvalid, "La date de la facture doit être ultérieure à la dernière facture envoyée");
  }
  // Example: the client was told 41 and printed 42, but another send took 42 meanwhile. The number
  // here is 43, the PDF does not show it, and the message names 42 as the last and 43 as the one
  // to print.
  if (!PdfShowsInvoiceNumber(part->content, S(number)))
    return ctx.Fail(kErrInvalid, "Le numéro imprimé sur cette facture n'est pas le suivant de la série : la "
                                 "dernière facture envoyée porte le numéro " +
                                     S(number - 1) + ". Envoyez-la de nouveau : elle sera imprimée sous le numéro " +
                                     S(number) + ".");

  // The document's amount comes from the stored lines, never the request;
  // an invoice is money to receive (transaction type 2), a credit note
  // money to pay back (1).
  JobList lines;
  // Kind and owner must be chosen together: the proposal's id with the invoice kind would find no
  // lines, or those of an unrelated invoice.
  const bool fromProposal = f.proposal > 0;
  if (!StoredLines(ctx, fromProposal ? kProposalLines : kInvoiceLines, fromProposal ? f.proposal : id, lines))
    return ctx.Fail(kErrInternal, kUnreadable);
  const DocumentTotalsResult totals = DocumentTotals(lines);

  // From here on every check in this file that asks for status 0 refuses the invoice, so it can no
  // longer be modified, deleted or sent again.
  SqlStatement u(ctx.conn, "UPDATE invoices SET number = ?, status = 2 WHERE id = ?");
  u.Bind(1, S(number)).Bind(2, static_cast<int64_t>(id));
  if (!u.Run()) return ctx.Fail(kErrInternal, kNotSaved);
  long long docNumber = 0;
  {
    SqlStatement lock(ctx.conn, std::string("SELECT id FROM subscribers WHERE id = ?") +
                                    SqlDialect::ForUpdate(ctx.conn.Backend()));
    lock.Bind(1, static_cast<int64_t>(ctx.subscriberId));
    SqlStatement q(ctx.conn, "SELECT COALESCE(MAX(number), 0) + 1 FROM scandocs WHERE subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
    // The lock has to be held before the highest number is read, or two filings could get the same
    // one; the || keeps that order. This number counts the subscriber's documents and is separate
    // from the invoice's.
    if (!lock.Step() || !q.Step()) return ctx.Fail(kErrInternal, kNotSaved);
    docNumber = q.Int(0);
  }
  const std::string sub = S(ctx.subscriberId), name = (f.type != 0 ? "Avoir " : "Facture ") + S(number);
  std::string now = ToIsoDateTime(Now());
  // Index 10 is the separator just after the ten characters of the date; it is replaced with a
  // space before the value is stored.
  if (now.size() > 10) now[10] = ' ';
  const long long doc =
      RowInserter(ctx.conn, ScandocTable(),
                  {"subscriber_id", "name", "subtype_id", "date_creation", "status", "number", "invoice_id", "file_size"})
          .Insert({sub, name + ".pdf", S(kSalesDocumentType), now, "0", S(docNumber), S(id), S(part->content.size())});
  if (doc <= 0) return ctx.Fail(kErrInternal, kNotSaved);
  // This row ties the document to the contact and the amounts. Its number is the invoice's, while
  // the one in scandocs is the document's, and its two dates are the invoice's day and its
  // deadline.
  if (RowInserter(ctx.conn, DocinfoTable(),
                  {"subscriber_id", "doc_id", "client_id", "name", "doc_type", "number", "amount", "vat", "date1",
                   "date2", "transtype"})
          .Insert({sub, S(doc), S(f.client), name, S(kSalesDocumentType), S(number), R(totals.ttc), R(totals.vat),
                   f.day, f.deadline, f.type != 0 ? "1" : "2"}) <= 0)
    return ctx.Fail(kErrInternal, kNotSaved);
  // The file comes after all the rows because its path needs the document's id, and so a failed
  // insert leaves no file behind.
  const std::string path = ctx.core.DocumentPath(doc);
  if (!WriteStoredFile(path, part->content))
    return ctx.Fail(kErrInternal, "Erreur interne du service : fichier non enregistré.");
  // Noted as soon as the file exists, before the answer is built, because the command can still
  // fail below.
  ctx.writtenFile = path;
  PayloadXml xml;
  bool ok = DocumentSections(ctx, xml);
  xml.Element("scanned_doc_id", doc);
  // InvoiceSection stands on the left of && so that it runs even when the document section has
  // failed.
  ok = InvoiceSection(ctx, xml) && ok;
  if (!ok) return ctx.Fail(kErrInternal, kUnreadable);
  return ctx.Success(xml);
}

// The third field is true for each handler that writes; 66 only reads and leaves it out. 51 and 59
// share SaveProposal, which tells them apart by ctx.command, so a new number given to it needs a
// look there.
constexpr CommandHandlerEntry kSales[] = {
    {51, SaveProposal, true},   {52, DeleteProposal, true}, {53, ChangeProposalStatus, true},
    {58, DuplicateProposal, true}, {59, SaveProposal, true},  {61, CreateInvoice, true},
    {62, DeleteInvoice, true},  {64, SendInvoice, true},    {66, LastNumber},
    {67, ModifyInvoice, true},  {68, DuplicateInvoice, true},
};

}  // namespace

// The table has static storage, so the span stays valid for as long as the program runs.
std::span<const CommandHandlerEntry> SalesCommands() { return kSales; }

}  // namespace velmora
