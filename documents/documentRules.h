#pragma once
// GUI-free rules of the document dialogs: the document types a user
// classifies into, the contacts offered for each, and what
// "Caractéristiques" checks and sends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/formCheck.h"

namespace velmora {

// The index is the `doc_type` sent and also the id of the top-level folder.
inline constexpr int kDocTypeCount = 9;
inline constexpr int kDocTypeUnclassified = 0;
inline constexpr int kDocTypePurchases = 1;
inline constexpr int kDocTypeSales = 4;
inline constexpr int kDocTypeSocial = 7;

// "Non classés", "Achats", ... ; empty outside 0..8.
std::string_view DocTypeCaption(int docType);

// The `transtype` sent: the index of the transaction type.
inline constexpr int kTransNonMonetary = 0;
inline constexpr int kTransToPay = 1;
inline constexpr int kTransToReceive = 2;
inline constexpr int kTransTypeCount = 3;

// --- contacts offered for a document type ---

// Purchases offer suppliers, sales clients, social documents the social
// and tax bodies; contacts marked both fit all three; the other types take
// every contact.
bool ContactFitsDocType(const TClient& contact, int docType);
// The fitting contacts, in the order of the contact list.
std::vector<const TClient*> OfferedContacts(const Store& store, int docType);
// The offered contact at that position (the combo's index); none outside.
const TClient* FindOfferedContact(const Store& store, int position, int docType);

// --- the document ---

// Type, amount, contact and dates may change only while the document is in
// the basket and is not an invoice of the subscriber's internal invoicing;
// otherwise only its name and comment.
bool IsEditableDocument(const Store& store, const TScandoc& doc);

// What "Caractéristiques" holds, as typed.
struct ClassifiedEntries {
  int docId = 0;
  std::optional<int> extraInfoId;  // the document's classification, when it has one
  bool editable = true;
  std::string name;
  std::string comment;
  int docType = kDocTypeUnclassified;
  int transtype = kTransNonMonetary;
  bool dosier = false;
  std::string amountText;
  std::optional<int> contactId;  // the selected offered contact
  std::string number;
  DateTime date1;
  DateTime date2;
};

// The dialog's contents for a document: its classification when it has
// one, else an unclassified basket document dated `today`.
ClassifiedEntries EntriesForDocument(const Store& store, const TScandoc& doc, DateTime today);

// The contact group (contact, number, dates) is shown for a classified type
// with a payment.
bool ContactGroupShown(int docType, int transtype);
// The amount is typed only for a payment.
inline bool AmountEnabled(int transtype) { return transtype != kTransNonMonetary; }
// The permanent dossier is offered for a classified type only.
inline bool DosierEnabled(int docType) { return docType != kDocTypeUnclassified; }

// The amount including tax, read whole: blanks, "." as the decimal separator
// and an optional sign; false for an empty text and for anything else
// ("12abc" is no amount, not 12).
bool ReadClassifiedAmount(std::string_view text, double& value);

inline constexpr MessagePair msgIncorrectAmountTTC{"Incorrect amount including tax", "Montant TTC incorrect"};
inline constexpr MessagePair msgContactMustBeSelected{"A contact must be selected", "Contact doit être sélectionné"};
inline constexpr MessagePair msgInvoiceNumberEmpty{"Number (of invoice) is empty", "Numéro (de facture) is empty"};
inline constexpr MessagePair msgTextUnsendable{
    "This text contains a control character that cannot be sent; please type it again.",
    "Ce texte contient un caractère de contrôle qui ne peut pas être envoyé ; veuillez le saisir à nouveau."};

// The widgets a problem sends the user back to (any tags; null for none).
struct ClassifiedFieldTags {
  const void* name = nullptr;
  const void* comment = nullptr;
  const void* amount = nullptr;
  const void* contact = nullptr;
  const void* number = nullptr;
};

// The first problem of the entries, if any, in the order the dialog checks
// them: a text the request cannot carry, then the amount, the contact and
// the invoice number of a basket document with a payment.
void ValidateClassification(const ClassifiedEntries& e, FormCheck& check, const ClassifiedFieldTags& tags = {});

// The data of command 40. The amount goes out as validation read it; an
// amount that does not read makes the data unsendable.
RequestData ClassificationData(const ClassifiedEntries& e);

}  // namespace velmora
