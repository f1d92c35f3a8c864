/*
 * Puts names on a contact's stored numbers, finds the account kind and code prefix its type calls
 * for, checks a contact before sending, builds its request data and reports what blocks its
 * deletion. ValidateContact is the centre: it gathers account, code and legal name problems into
 * one FormCheck with the help of the small functions before it, then tries ContactData to see
 * whether the result can be sent. Nothing here keeps state: the functions work only on the Store
 * and the arguments they are given.
 */
#include "sales/contactRules.h"

#include <array>

#include "accounts/accountRules.h"
#include "protocol/textValues.h"
#include "shell/listSort.h"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 3> kStatusNames{"Non Actif", "Actif", "Prospect"};

}  // namespace

std::string_view ContactTypeName(int supplier) { return ValueAt(contactKindNames, supplier); }
// These vocabularies count from 1, so value 1 reads entry 0, and an unset 0 becomes index -1, for
// which ValueAt has to answer "". Types and statuses count from 0 and go in unshifted.
std::string_view PaymentMethodName(int value) { return ValueAt(paymentMethodNames, value - 1); }
std::string_view ClientTypeName(int value) { return ValueAt(clientTypeNames, value - 1); }
std::string_view OriginName(int value) { return ValueAt(contactOriginNames, value - 1); }
std::string_view ContactStatusName(int status) { return ValueAt(kStatusNames, status); }

std::vector<int> EditorContactTypes(int storedType) {
  std::vector<int> types{kContactClient, kContactSupplier, kContactFiscalBody};
  if (storedType == kContactEither) types.push_back(kContactEither);
  return types;
}

int ContactAccountKind(int supplier) {
  if (supplier == kContactClient) return 0;
  if (supplier == kContactSupplier) return 1;
  return 2;
}

std::string_view ContactCodePrefix(const TSubscriberExtraInfo& settings, int supplier) {
  if (supplier == kContactClient) return settings.client_code;
  if (supplier == kContactSupplier) return settings.supplier_code;
  return {};
}

bool HasContactCodePrefix(std::string_view code, std::string_view prefix) { return code.starts_with(prefix); }

bool IsCompleteContactCode(std::string_view code) {
  if (code.size() != kContactCodeLength) return false;
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
  // for a blank. Control characters are refused along with the space.
  for (char c : code)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

// The comparison is exact, case included. Passing the edited contact's own id as `exceptId` lets
// it keep its code; the pointer returned still belongs to the store.
const TClient* ContactWithCode(const Store& store, std::string_view code, int exceptId) {
  for (const auto& c : store.clientList)
    if (c->id != exceptId && c->code_of_contact == code) return c.get();
  return nullptr;
}

bool ContactMatches(const TClient& c, std::string_view query) {
  for (const std::string* field : {&c.legalName, &c.code_of_contact, &c.town, &c.email}) {
    const std::string key = TextSortKey(*field);
    // Only the part of the key before the '\0' is searched, so a query cannot match what follows
    // it. A key without one is searched whole, and an empty query matches any contact.
    if (std::string_view(key).substr(0, key.find('\0')).find(query) != std::string_view::npos) return true;
  }
  return false;
}

void ValidateContact(const Store& store, const TClient& typed, int editedId, FormCheck& check,
                     const ContactFields& fields) {
  const std::string& code = typed.code_of_contact;
  // The account is optional except for a fiscal or social body. The chosen text is "code   desc",
  // so its first six characters are the code to look up.
  if (!typed.acc.empty()) {
    switch (CheckContactAccountCode(store, ContactAccountKind(typed.supplier), typed.acc.substr(0, 6))) {
      case kContactAccountUnknown: check.Add(msgAccountCodeNotValid, fields.account); break;
      case kContactAccountClientNotSales: check.Add(msgAccountCodeNotSales, fields.account); break;
      case kContactAccountSupplierAboveTravel: check.Add(msgAccountCodeNotPurchases, fields.account); break;
      default: break;
    }
  } else if (typed.supplier == kContactFiscalBody) {
    check.Add(msgAccountCodeNotSelected, fields.account);
  }
  check.Require(IsCompleteContactCode(code), msgContactCodeNotValid, fields.code);
  // The prefix and the uniqueness only mean something for a whole code.
  if (check.passed()) {
    const std::string_view prefix = ContactCodePrefix(store.currentSubscriber.extra, typed.supplier);
    if (!HasContactCodePrefix(code, prefix))
      check.Add(msgContactCodeMustBegin, fields.code, "\"" + std::string(prefix) + "\"");
  }
  // Looked up only once the prefix is right too, so a wrong code gets one message at a time.
  // Passing `editedId` keeps a modified contact from clashing with itself.
  if (check.passed() && ContactWithCode(store, code, editedId) != nullptr)
    check.Add(msgContactCodeUsed, fields.code, "\"" + code + "\" est déjà utilisé");
  check.Require(!Trim(typed.legalName).empty(), msgLegalNameRequired, fields.legalName);
  // Tried last, on a contact with no other problem. The field at fault is named by Problem(); the
  // focus goes to the legal name whichever text it was.
  if (check.passed()) {
    const RequestData data = ContactData(typed, editedId);
    if (!data.Sendable()) check.Add(msgContactUnsendable, fields.legalName, data.Problem());
  }
}

RequestData ContactData(const TClient& c, int id) {
  RequestData d;
  // A creation carries no id element at all, rather than an id of 0.
  if (id > 0) d.Int("id", id);
  d.Text("legalName", c.legalName)
      .Int("paymentMethod", c.paymentMethod)
      .Text("address1", c.address1)
      .Text("address2", c.address2)
      .Text("postalCode", c.postalCode)
      .Text("town", c.town)
      .Text("country", c.country)
      .Text("phone", c.phone)
      .Text("fax", c.fax)
      .Text("email", c.email)
      .Text("webSite", c.webSite)
      .Text("contactName", c.contactName)
      .Text("contactPrename", c.contactPrename)
      .Text("vats", c.vats)
      .Int("status", c.status)
      .Text("comments", c.comments)
      .Int("clientType", c.clientType)
      .Int("origin", c.origin)
      .Int("supplier", c.supplier)
      .Text("code_of_contact", c.code_of_contact);
  if (!c.acc.empty()) d.Text("acc", c.acc.substr(0, 6));
  return d;
}

std::string BuildContactXml(const TClient& typed, int id) { return ContactData(typed, id).str(); }

void CheckContactDeletion(const Store& store, int contactId, FormCheck& check) {
  // The two lists are gathered separately, so a contact with both proposals and invoices gets two
  // messages. No field is attached, as there is none to go back to.
  std::string proposals, invoices;
  for (const auto& p : store.proposalList)
    if (p->client_id == contactId) proposals += p->number + " ";
  for (const auto& i : store.invoiceList)
    if (i->client_id == contactId) invoices += i->number + " ";
  if (proposals.size() > 1) check.Add(msgClientCanNotBeDeletedThere, nullptr, proposals);
  if (invoices.size() > 1) check.Add(msgClientCanNotBeDeletedThere2, nullptr, invoices);
}

}  // namespace velmora
