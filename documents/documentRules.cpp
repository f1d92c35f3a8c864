/*
 * Decides what the classification dialog offers, checks and sends, without touching any widget.
 * EntriesForDocument turns the stored records into entries, ValidateClassification checks them
 * once edited, and ClassificationData turns them into request data. The last two read the amount
 * through the same function, so they agree on what a text means. The store is only read, and the
 * contact pointers handed out belong to it.
 */
#include "documents/documentRules.h"

#include <limits>

#include "shell/langDesc.h"
#include "shell/utils.h"

namespace velmora {

std::string_view DocTypeCaption(int docType) {
  if (docType < 0 || docType >= kDocTypeCount) return {};
  return docFamilyNames[static_cast<size_t>(docType)];
}

bool ContactFitsDocType(const TClient& contact, int docType) {
  // supplier: 0 a client, 1 a supplier, 2 both, 3 a social or tax body.
  constexpr int kBoth = 2;
  switch (docType) {
    case kDocTypePurchases:
      return contact.supplier == 1 || contact.supplier == kBoth;
    case kDocTypeSales:
      return contact.supplier == 0 || contact.supplier == kBoth;
    case kDocTypeSocial:
      return contact.supplier == 3 || contact.supplier == kBoth;
    default:
      return true;
  }
}

std::vector<const TClient*> OfferedContacts(const Store& store, int docType) {
  std::vector<const TClient*> out;
  for (const auto& c : store.clientList)
    if (ContactFitsDocType(*c, docType)) out.push_back(c.get());
  return out;
}

// Counts down over fitting contacts only. For sales with suppliers, in list order, 1, 0 and 2,
// position 1 skips the first, drops to 0 at the second and returns the third.
const TClient* FindOfferedContact(const Store& store, int position, int docType) {
  if (position < 0) return nullptr;
  for (const auto& c : store.clientList) {
    if (!ContactFitsDocType(*c, docType)) continue;
    if (position-- == 0) return c.get();
  }
  return nullptr;
}

bool IsEditableDocument(const Store& store, const TScandoc& doc) {
  return doc.status <= 0 && !(store.currentSubscriber.internal_invoice && doc.invoice_id > 0);
}

ClassifiedEntries EntriesForDocument(const Store& store, const TScandoc& doc, DateTime today) {
  ClassifiedEntries e;
  e.docId = doc.id;
  e.editable = IsEditableDocument(store, doc);
  e.name = DocName(store, doc);
  e.comment = DocComment(store, doc);
  e.number = std::string(1, '0');  // (a literal here trips a false -Wrestrict of GCC 12)
  e.date1 = e.date2 = today;
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  if (info != nullptr) e.extraInfoId = info->id;
  // A locked document keeps the defaults even when it has a classification; its name, comment and
  // ids are already set, and nothing else of it is sent.
  if (info == nullptr || !e.editable) {
    if (const TClient* first = FindOfferedContact(store, 0, e.docType)) e.contactId = first->id;
    return e;
  }
  // The type becomes a combo index, so a stored value outside 0..8 falls back to unclassified.
  e.docType = info->doc_type >= 0 && info->doc_type < kDocTypeCount ? info->doc_type : kDocTypeUnclassified;
  const std::vector<const TClient*> offered = OfferedContacts(store, e.docType);
  for (const TClient* c : offered)
    if (c->id == info->client_id) e.contactId = c->id;
  // A stored contact that is gone or no longer fits the type is replaced by the first one offered.
  if (!e.contactId && !offered.empty()) e.contactId = offered.front()->id;
  if (!Trim(info->number).empty()) e.number = info->number;
  if (info->amount > 0) e.amountText = RequestAmount(info->amount);
  e.date1 = info->date1;
  e.date2 = info->date2;
  e.transtype = info->transtype >= 0 && info->transtype < kTransTypeCount ? info->transtype : kTransNonMonetary;
  e.dosier = info->dosier == 1 && DosierEnabled(e.docType);
  return e;
}

bool ContactGroupShown(int docType, int transtype) {
  return docType != kDocTypeUnclassified && transtype != kTransNonMonetary;
}

bool ReadClassifiedAmount(std::string_view text, double& value) {
  return !Trim(text).empty() && ReadAmountText(Trim(text), value);
}

namespace {

// Tries the trimmed text in a throwaway request, so the check follows the request's own rule.
bool Sendable(std::string_view text) { return RequestData().Text("text", Trim(text)).Sendable(); }

}  // namespace

// Stops at the first failure. A locked or non-monetary document needs only a sendable name and
// comment; an unclassified payment also needs its amount, but no contact or number, as that group
// is hidden.
void ValidateClassification(const ClassifiedEntries& e, FormCheck& check, const ClassifiedFieldTags& tags) {
  if (!check.Require(Sendable(e.name), msgTextUnsendable, tags.name) ||
      !check.Require(Sendable(e.comment), msgTextUnsendable, tags.comment))
    return;
  if (!e.editable || e.transtype == kTransNonMonetary) return;
  double amount = 0;
  if (!check.Require(ReadClassifiedAmount(e.amountText, amount) && amount >= 0, msgIncorrectAmountTTC, tags.amount))
    return;
  if (e.docType == kDocTypeUnclassified) return;
  if (!check.Require(e.contactId.has_value(), msgContactMustBeSelected, tags.contact) ||
      !check.Require(!Trim(e.number).empty(), msgInvoiceNumberEmpty, tags.number))
    return;
  check.Require(Sendable(e.number), msgTextUnsendable, tags.number);
}

RequestData ClassificationData(const ClassifiedEntries& e) {
  RequestData data;
  data.Text("comment", Trim(e.comment)).Text("name", Trim(e.name)).Int("doc_id", e.docId);
  if (e.extraInfoId) data.Int("id", *e.extraInfoId);
  if (!e.editable) return data;
  data.Int("doc_type", e.docType).Int("transtype", e.transtype).Bool("dosier", e.dosier);
  if (e.transtype == kTransNonMonetary) {
    data.Int("amount", 0);
  } else {
    // Blank text returns from the reader before the value is written, so NaN and not 0 reaches the
    // request.
    double amount = std::numeric_limits<double>::quiet_NaN();
    ReadClassifiedAmount(e.amountText, amount);
    data.Amount("amount", amount);
  }
  if (ContactGroupShown(e.docType, e.transtype)) {
    if (e.contactId) data.Int("client_id", *e.contactId);
    data.Text("number", Trim(e.number));
  } else {
    // Zeros are sent explicitly when the contact group is hidden, while the dates below go out
    // either way.
    data.Int("client_id", 0).Int("number", 0);
  }
  return data.Date("date1", e.date1).Date("date2", e.date2);
}

}  // namespace velmora
