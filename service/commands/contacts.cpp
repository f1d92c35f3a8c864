// Contacts: create (21), modify (22), delete (24) and import (25) the
// subscriber's clients and suppliers. The client checks the same rules
// before sending; they are checked again here because nothing the client
// sends is trusted: the code's form, prefix and uniqueness, and the account
// a contact is booked on.
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "accounts/accountRules.h"
#include "sales/contactRules.h"
#include "sales/csvContacts.h"
#include "service/answerWriter.h"
#include "service/commands/commandContext.h"
#include "service/commands/commandTable.h"
#include "service/recordTables.h"

namespace velmora {

namespace {

// Shared by the failed lock, the failed read of existing codes and the failed writes; the answer's
// own read failure has another text.
constexpr const char* kInternal = "Erreur interne du service : contacts non enregistrés.";
// A refused import names this many of its faulty lines.
constexpr int kImportProblemsShown = 5;

// A missing element reads as "", the same as an empty one. Nothing is trimmed here, so each caller
// decides whether blanks count.
std::string DataText(const CommandContext& ctx, const char* element) {
  return ctx.data.child(element).text().get();
}

// The subscriber's row stays locked until the command ends, so that two
// processes cannot give one code to two contacts at once.
bool LockSubscriber(CommandContext& ctx, TSubscriberExtraInfo& prefixes) {
  // The lock holds back a second command only if it is taken before the codes are read.
  // SaveContact therefore calls this before CodeTaken, and ImportContacts before it loads the
  // existing codes.
  SqlStatement q(ctx.conn, std::string("SELECT client_code, supplier_code FROM subscribers WHERE id = ?") +
                               SqlDialect::ForUpdate(ctx.conn.Backend()));
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return false;
  prefixes.client_code = q.Text(0);
  prefixes.supplier_code = q.Text(1);
  return true;
}

// The account of that code; false when the chart has none.
bool FindAccount(CommandContext& ctx, const std::string& code, TAccountCode& account) {
  // The chart is searched by code alone, without a subscriber.
  SqlStatement q(ctx.conn, "SELECT folder_id FROM account_codes WHERE code = ?");
  q.Bind(1, code);
  if (!q.Step()) return false;
  // Filled in only on a match; after false the caller's account is untouched and must not be read.
  account.code = code;
  account.folder_id = static_cast<int>(q.Int(0));
  return true;
}

// Why the code cannot be that type's: "" when it can.
std::string CodeRefusal(const std::string& code, int type, const TSubscriberExtraInfo& prefixes) {
  // The form is judged before the prefix, so the prefix message is given only for a code that is
  // otherwise well formed.
  if (!IsCompleteContactCode(code) || code.find(',') != std::string::npos || code.find('#') != std::string::npos)
    return "Le code contact doit compter six caractères, sans blanc ni virgule.";
  const std::string_view prefix = ContactCodePrefix(prefixes, type);
  if (!HasContactCodePrefix(code, prefix))
    return "Le code contact doit commencer par la valeur « " + std::string(prefix) + " ».";
  return {};
}

// Returns "" when the account suits the type. CheckContactAccount decides; this function looks the
// account up and turns the verdict into the message.
std::string AccountRefusal(CommandContext& ctx, const std::string& acc, int type) {
  TAccountCode account;
  const bool known = FindAccount(ctx, acc, account);
  // A null pointer stands for an account the chart does not have.
  switch (CheckContactAccount(ContactAccountKind(type), known ? &account : nullptr)) {
    case kContactAccountUnknown: return "Le code comptable " + acc + " n'existe pas dans le plan comptable.";
    case kContactAccountClientNotSales: return "Le code comptable d'un client doit appartenir à la famille Ventes.";
    case kContactAccountSupplierAboveTravel:
      return "Le code comptable d'un fournisseur doit appartenir aux familles Achats, Frais généraux ou Frais de "
             "déplacement.";
    default: return {};
  }
}

// A code is unique within one subscriber, so two subscribers may use the same one. exceptId is the
// contact being modified, which may keep its own code; a new contact passes 0, which excludes no
// row because real ids are above 0.
bool CodeTaken(CommandContext& ctx, const std::string& code, long long exceptId) {
  SqlStatement q(ctx.conn, "SELECT 1 FROM clients WHERE subscriber_id = ? AND code_of_contact = ? AND id <> ?");
  q.Bind(1, static_cast<int64_t>(ctx.subscriberId)).Bind(2, code).Bind(3, static_cast<int64_t>(exceptId));
  return q.Step();
}

// The answer every contact command gives: the subscriber's contacts.
ServiceReply ContactsAnswer(CommandContext& ctx, long long created) {
  // Read after the command's own write on the same connection, so the list already shows the
  // change. Only a creation passes an id above 0; modify, delete and import pass 0 and the
  // created_client_id element is left out.
  PayloadXml xml;
  if (!WriteSection(ctx.conn, ClientTable(), xml, "subscriber_id = ?", {ctx.subscriberId}))
    return ctx.Fail(kErrInternal, "Erreur interne du service : données illisibles.");
  if (created > 0) xml.Element("created_client_id", created);
  return ctx.Success(xml);
}

// A numeric field and its highest accepted value; the lowest is always 0. With last = 3,
// paymentMethod takes 0 to 3 and 4 is refused.
struct Vocabulary {
  const char* element;
  int last;
};
// These columns go first in SaveContact's lists, and its UPDATE relies on that: indexes 0 to 4 are
// bound as integers, the rest as text.
constexpr Vocabulary kVocabularies[] = {
    {"paymentMethod", 3}, {"clientType", 4}, {"origin", 8}, {"status", 2}, {"supplier", 3}};

// Each name is both the request's element and the table's column. "acc" must stay last, because
// SaveContact replaces the last value with the shortened account.
const char* kTextColumns[] = {"legalName", "address1", "address2", "postalCode", "town",  "country",
                              "phone",     "fax",      "email",    "contactName", "contactPrename",
                              "webSite",   "vats",     "comments", "code_of_contact", "acc"};

// Serves both 21 and 22. A modification replaces the whole record: a text element left out is
// stored as "" and a numeric one as 0, so the request must carry every field. All the checks come
// before the first write.
ServiceReply SaveContact(CommandContext& ctx) {
  const bool create = ctx.command == 21;
  long long id = 0;
  if (!create && !ctx.HasDataInt("id", id)) return ctx.Fail(kErrInvalid, "L'identifiant du contact est manquant.");
  std::vector<std::string> columns, values;
  for (const Vocabulary& v : kVocabularies) {
    long long value = 0;
    const bool given = ctx.HasDataInt(v.element, value);
    // An absent element counts as 0, but one that is present and does not read as an integer is
    // refused instead of silently becoming 0.
    if ((!given && !ctx.data.child(v.element).empty()) || value < 0 || value > v.last)
      return ctx.Fail(kErrInvalid, std::string("La valeur de ") + v.element + " n'est pas valide.");
    columns.push_back(v.element);
    values.push_back(std::to_string(value));
  }
  // Already checked by the loop above, so it lies between 0 and 3 here.
  const int type = static_cast<int>(ctx.DataInt("supplier", 0));
  for (const char* c : kTextColumns) {
    columns.push_back(c);
    values.push_back(DataText(ctx, c));
  }
  const std::string name = DataText(ctx, "legalName");
  const std::string code = DataText(ctx, "code_of_contact");
  // Cut to six bytes before it is checked, so the account looked up is exactly the one stored:
  // "1234567" is checked and saved as "123456".
  const std::string acc = DataText(ctx, "acc").substr(0, 6);
  values.back() = acc;

  TSubscriberExtraInfo prefixes;
  if (!LockSubscriber(ctx, prefixes)) return ctx.Fail(kErrInternal, kInternal);
  if (!create) {
    // Another subscriber's contact gets the same answer as one that does not exist.
    SqlStatement q(ctx.conn, "SELECT 1 FROM clients WHERE id = ? AND subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
    if (!q.Step()) return ctx.Fail(kErrNotFound, "Ce contact n'existe pas.");
  }
  // Trimming serves the test only; the name is stored as it was sent.
  if (Trim(name).empty()) return ctx.Fail(kErrInvalid, "Raison sociale exigée");
  // An empty account is accepted for every type but kContactFiscalBody.
  if (!acc.empty()) {
    if (std::string why = AccountRefusal(ctx, acc, type); !why.empty()) return ctx.Fail(kErrInvalid, why);
  } else if (type == kContactFiscalBody) {
    return ctx.Fail(kErrInvalid, "Un tiers fiscal ou social doit avoir un code comptable.");
  }
  if (std::string why = CodeRefusal(code, type, prefixes); !why.empty()) return ctx.Fail(kErrInvalid, why);
  // id is still 0 for a creation, so every contact of the subscriber is compared.
  if (CodeTaken(ctx, code, id)) return ctx.Fail(kErrInvalid, "Le code contact « " + code + " » est déjà utilisé.");

  long long created = 0;
  if (create) {
    // Put at the front of both lists so that names and values stay paired. The value comes from
    // the context, not from the request's data.
    columns.insert(columns.begin(), "subscriber_id");
    values.insert(values.begin(), std::to_string(ctx.subscriberId));
    created = RowInserter(ctx.conn, ClientTable(), columns).Insert(values);
    if (created <= 0) return ctx.Fail(kErrInternal, kInternal);
  } else {
    std::string sql = "UPDATE clients SET ";
    // Builds "paymentMethod" = ?, "clientType" = ? and so on. The names come from the two constant
    // tables, never from the request; the quotes preserve their mixed case on databases that fold
    // unquoted names.
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", \"" : "\"") + columns[i] + "\" = ?";
    sql += " WHERE id = ? AND subscriber_id = ?";
    SqlStatement u(ctx.conn, sql);
    int n = 1;
    for (size_t i = 0; i < columns.size(); ++i) {
      // These strings were made by std::to_string above, so std::stoll cannot throw on them.
      if (i < std::size(kVocabularies))
        u.Bind(n++, static_cast<int64_t>(std::stoll(values[i])));
      else
        u.Bind(n++, values[i]);
    }
    // The 5 numeric and 16 text columns took parameters 1 to 21, so n is 22 here and the
    // subscriber is 23.
    u.Bind(n, static_cast<int64_t>(id));
    u.Bind(n + 1, static_cast<int64_t>(ctx.subscriberId));
    if (!u.Run()) return ctx.Fail(kErrInternal, kInternal);
  }
  return ContactsAnswer(ctx, created);
}

// Ownership is settled first, which lets the usage queries below search by contact id alone.
ServiceReply DeleteContact(CommandContext& ctx) {
  long long id = 0;
  if (!ctx.HasDataInt("client_id", id)) return ctx.Fail(kErrInvalid, "L'identifiant du contact est manquant.");
  SqlStatement q(ctx.conn, "SELECT 1 FROM clients WHERE id = ? AND subscriber_id = ?");
  q.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!q.Step()) return ctx.Fail(kErrNotFound, "Ce contact n'existe pas.");
  // Whatever the period: a proposal, an invoice or a booking keeps its contact.
  const struct {
    const char* sql;
    const char* what;
  } uses[] = {{"SELECT 1 FROM proposals WHERE client_id = ? LIMIT 1", "des devis"},
              {"SELECT 1 FROM invoices WHERE client_id = ? LIMIT 1", "des factures"},
              {"SELECT 1 FROM journal WHERE client_id = ? LIMIT 1", "des écritures comptables"}};
  // The first use found ends the command, so a contact with both proposals and invoices is refused
  // for its proposals only.
  for (const auto& use : uses) {
    SqlStatement u(ctx.conn, use.sql);
    u.Bind(1, static_cast<int64_t>(id));
    if (u.Step())
      return ctx.Fail(kErrInvalid, std::string("Ce contact ne peut pas être supprimé : ") + use.what +
                                       " lui sont attachés.");
  }
  SqlStatement d(ctx.conn, "DELETE FROM clients WHERE id = ? AND subscriber_id = ?");
  d.Bind(1, static_cast<int64_t>(id)).Bind(2, static_cast<int64_t>(ctx.subscriberId));
  if (!d.Run()) return ctx.Fail(kErrInternal, kInternal);
  return ContactsAnswer(ctx, 0);
}

// All the lines or none: the first faulty line refuses the whole import.
ServiceReply ImportContacts(CommandContext& ctx) {
  std::vector<ImportedContact> lines;
  if (!ParseContactImportText(DataText(ctx, "csv"), lines))
    return ctx.Fail(kErrInvalid, "La liste de contacts reçue n'est pas lisible : aucun contact n'a été importé.");
  if (lines.empty()) return ctx.Fail(kErrInvalid, "La liste de contacts reçue est vide.");
  TSubscriberExtraInfo prefixes;
  if (!LockSubscriber(ctx, prefixes)) return ctx.Fail(kErrInternal, kInternal);
  // Starts with the stored codes and grows with each accepted line, so a code repeated inside the
  // list is caught as well as one already in the table.
  std::unordered_set<std::string> taken;
  {
    SqlStatement q(ctx.conn, "SELECT code_of_contact FROM clients WHERE subscriber_id = ?");
    q.Bind(1, static_cast<int64_t>(ctx.subscriberId));
    while (q.Step()) taken.insert(q.Text(0));
    // Step returns false both at the end and on an error. Without this test a broken read would
    // leave the set incomplete and let duplicates through.
    if (q.Failed()) return ctx.Fail(kErrInternal, kInternal);
  }
  std::string problems;
  int count = 0;
  // Stops once five faulty lines are found. Reaching the inserts with count at 0 therefore means
  // that every line was checked.
  for (size_t i = 0; i < lines.size() && count < kImportProblemsShown; ++i) {
    const ImportedContact& c = lines[i];
    std::string why;
    if (Trim(c.legalName).empty()) {
      why = "raison sociale vide";
    } else if (c.supplier == kContactEither) {
      // For this type the code is itself the account, so it must be in the chart; the form and
      // prefix rules are not applied.
      TAccountCode account;
      if (!FindAccount(ctx, c.code, account)) why = "le code " + c.code + " n'est pas un code comptable";
    } else {
      why = CodeRefusal(c.code, c.supplier, prefixes);
    }
    if (why.empty() && !taken.insert(c.code).second) why = "le code " + c.code + " est déjà utilisé";
    if (why.empty()) continue;
    // CodeRefusal's sentences end with a full stop, which would break the list joined by " ; ".
    if (!why.empty() && why.back() == '.') why.pop_back();
    // Positions count from 1 among the parsed contacts, as in " contact 2 : raison sociale vide ;
    // contact 5 : ...".
    problems += (count ? " ; " : " ") + std::string("contact ") + std::to_string(i + 1) + " : " + why;
    ++count;
  }
  if (count > 0) return ctx.Fail(kErrInvalid, "Import refusé, aucun contact n'a été enregistré." + problems + ".");
  // Insert below passes its values in exactly this order; change both together.
  RowInserter insert(ctx.conn, ClientTable(),
                     {"subscriber_id", "legalName", "code_of_contact", "supplier", "acc", "paymentMethod",
                      "clientType", "origin", "status"});
  const std::string subscriber = std::to_string(ctx.subscriberId);
  for (const ImportedContact& c : lines) {
    // The account the contact is booked on follows its type.
    const std::string acc = c.supplier == kContactClient     ? std::string(kCustomersAccount)
                            : c.supplier == kContactSupplier ? std::string(kSuppliersAccount)
                            : c.supplier == kContactEither   ? c.code
                                                             : std::string();
    // The list gives no payment method, client type or origin, so these are stored as 0 and the
    // status as 1.
    if (insert.Insert({subscriber, std::string(Trim(c.legalName)), c.code, std::to_string(c.supplier), acc, "0", "0",
                       "0", "1"}) <= 0)
      return ctx.Fail(kErrInternal, kInternal);
  }
  return ContactsAnswer(ctx, 0);
}

// 21 and 22 share a handler, which tells them apart by ctx.command.
constexpr CommandHandlerEntry kContacts[] = {
    {21, SaveContact, true},
    {22, SaveContact, true},
    {24, DeleteContact, true},
    {25, ImportContacts, true},
};

}  // namespace

// The span points at a constant of static lifetime, so it stays valid for the whole run.
std::span<const CommandHandlerEntry> ContactCommands() { return kContacts; }

}  // namespace velmora
