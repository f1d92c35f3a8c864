#pragma once
// The rules of a contact (a client, a supplier, a fiscal or social body):
// its type and the editor's list of types, the checks of what the editor
// holds before anything is sent, its request data, and what keeps a contact
// from being deleted. Plain functions over the store; GUI-free, so the
// service checks the same codes the editor does.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/formCheck.h"
#include "shell/langDesc.h"

namespace velmora {

// Contact types: the stored `supplier` value.
inline constexpr int kContactClient = 0;
inline constexpr int kContactSupplier = 1;
inline constexpr int kContactEither = 2;
inline constexpr int kContactFiscalBody = 3;

// Codes of contacts are six characters.
inline constexpr size_t kContactCodeLength = 6;

// "Client", "Fournisseur", "Indifférent", "Tiers fiscal-Social"; "" for any
// other value.
std::string_view ContactTypeName(int supplier);
// The name of a 1-based vocabulary value (payment method, client type,
// origin), "" for 0 or out of range.
std::string_view PaymentMethodName(int value);
std::string_view ClientTypeName(int value);
std::string_view OriginName(int value);
// Status 0..2 by name, "" out of range.
std::string_view ContactStatusName(int status);

// The types the editor offers, in list order, for a contact stored with
// that type (a new contact: kContactClient). "Indifférent" is listed only
// for a contact that already is one, so that opening it and sending it back
// never changes its type.
std::vector<int> EditorContactTypes(int storedType);

// The kind CheckContactAccountCode takes for a type: 0 client, 1 supplier,
// 2 (no family check) for the other types.
int ContactAccountKind(int supplier);

// The prefix the subscriber wants codes of that type to begin with; none
// (empty) for the types without one. An empty prefix accepts every code.
std::string_view ContactCodePrefix(const TSubscriberExtraInfo& settings, int supplier);
bool HasContactCodePrefix(std::string_view code, std::string_view prefix);
// Six characters, none of them blank.
bool IsCompleteContactCode(std::string_view code);
// The first contact other than `exceptId` whose code is that one; nullptr
// for none.
const TClient* ContactWithCode(const Store& store, std::string_view code, int exceptId);

// Validation messages, word for word as users know them.
inline constexpr MessagePair msgAccountCodeNotValid{"Code comptable is not valid", "Code comptable is not valid"};
inline constexpr MessagePair msgAccountCodeNotSales{"Code comptable is not belonging to \"Ventes\"",
                                                    "Code comptable is not belonging to \"Ventes\""};
inline constexpr MessagePair msgAccountCodeNotPurchases{
    "Code comptable is not belonging to \"Achats\" or \"Frais généraux\" or \"Frais de déplacement\" ",
    "Code comptable is not belonging to \"Achats\" or \"Frais généraux\" or \"Frais de déplacement\" "};
inline constexpr MessagePair msgAccountCodeNotSelected{"Code comptable is not selected",
                                                       "Code comptable is not selected"};
inline constexpr MessagePair msgContactCodeNotValid{"Code client n'est pas valide", "Code client n'est pas valide"};
inline constexpr MessagePair msgContactCodeMustBegin{"Le code contact doit commencer par la valeur ",
                                                     "Le code contact doit commencer par la valeur "};
inline constexpr MessagePair msgContactCodeUsed{"Le code contact ", "Le code contact "};
inline constexpr MessagePair msgLegalNameRequired{"Raison sociale exigée", "Raison sociale exigée"};
inline constexpr MessagePair msgContactUnsendable{"A field holds a character that cannot be sent: ",
                                                  "Un champ contient un caractère qui ne peut pas être envoyé : "};

// Whether the contact's name, code, town or e-mail holds the query, both
// folded as the list sorts them (case and accents aside); `foldedQuery` is
// the folded part of TextSortKey of what was typed.
bool ContactMatches(const TClient& contact, std::string_view foldedQuery);

// The editor's widgets, so that each problem takes the user back to its
// field (null: none).
struct ContactFields {
  const void* type = nullptr;
  const void* legalName = nullptr;
  const void* code = nullptr;
  const void* account = nullptr;
};

// Every problem of the contact as typed: `typed.supplier` its type,
// `typed.code_of_contact` the six places of the code (a blank where nothing
// was typed), `typed.acc` the chosen account ("" for none). `editedId` is the
// contact being modified, 0 when creating.
void ValidateContact(const Store& store, const TClient& typed, int editedId, FormCheck& check,
                     const ContactFields& fields = {});

// The data of commands 21 (id 0) and 22: every text escaped, the code
// included; <acc> only when an account was chosen.
RequestData ContactData(const TClient& typed, int id);
std::string BuildContactXml(const TClient& typed, int id);

// Why the contact cannot be deleted: the numbers of its proposals and of its
// invoices, each message followed by the numbers. Passed when it has none.
void CheckContactDeletion(const Store& store, int contactId, FormCheck& check);
inline std::string ContactDeleteData(int contactId) { return RequestData().Int("client_id", contactId).str(); }

}  // namespace velmora
