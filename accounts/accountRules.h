#pragma once
// The rules every screen applies to the chart of accounts: the document
// families, the account numbers of the French general chart that have a fixed
// meaning here, how an account code is classified and which VAT rates it
// accepts. Plain functions over the store; none sends a request.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/store.h"

namespace velmora {

// The nine document families (docFamilyNames, index 0 to 8) name account
// codes (folder_id div 10), the top-level folders of folderList (their id)
// and documents (doc_type).
inline constexpr int kFamilyUnclassified = 0;
inline constexpr int kFamilyTravel = 3;
inline constexpr int kFamilySales = 4;

// The name of family 0..8, "" for any other index.
std::string DocumentFamilyName(int family);
// The family of an account: its folder_id div 10.
inline int AccountFamily(const TAccountCode& account) { return account.folder_id / 10; }

// Fixed account numbers.
inline constexpr std::string_view kSuppliersAccount = "401000";
inline constexpr std::string_view kCustomersAccount = "411000";
inline constexpr std::string_view kAssociatesAccount = "455000";
inline constexpr std::string_view kCashAccount = "530000";
inline constexpr std::string_view kBankAccountPrefix = "512";
inline constexpr std::array<std::string_view, 3> kNamedBankAccounts = {"512100", "512200", "512300"};
inline constexpr std::array<std::string_view, 7> kVatAccounts = {"445710", "445720", "445730", "445700",
                                                                 "445740", "445600", "445620"};
inline constexpr std::array<std::string_view, 6> kTreasuryAccounts = {"580000", "512100", "512200",
                                                                      "512300", "530000", "445670"};

// What AccountKind answers, in the order it tests.
enum AccountKindValue : int {
  kKindOther = 0,
  kKindVat = 1,
  kKindBank = 2,
  kKindCash = 3,
  kKindAssociates = 4,
  kKindCustomers = 5,
  kKindSuppliers = 6,
};

bool AccountCodeExists(const Store& store, std::string_view code);
bool IsVatAccount(std::string_view code);
bool IsTreasuryOrVatAccount(std::string_view code);
// True for every code that begins with "9" (left out of the opening balances).
bool IsClassNineAccount(std::string_view code);
int AccountKind(std::string_view code);

// CheckContactAccountCode results; contact kind 0 is a client, 1 a supplier.
enum ContactAccountCheck : int {
  kContactAccountValid = 0,
  kContactAccountUnknown = 1,
  kContactAccountClientNotSales = 2,
  kContactAccountSupplierAboveTravel = 3,
};
int CheckContactAccountCode(const Store& store, int contactKind, std::string_view code);
// The same rule for an account already looked up (nullptr: unknown code), so
// that the service applies it to the rows it reads.
int CheckContactAccount(int contactKind, const TAccountCode* account);

// A VAT rate text of the service ("19.6", "5.5", "0") read as a number; none
// when it is not one. "." is the only decimal separator.
std::optional<double> ParseVatRate(std::string_view text);

// Whether an account accepts the rate at that index of vatRateList: "any"
// takes every rate, "no" only a rate of 0, a number only that rate (within
// 0.0001). A missing entry or one that is no number counts as the rate 0.
bool AccountAcceptsVat(const Store& store, const TAccountCode& account, int rateIndex);

// The index in vatRateList of the first rate within 0.001 of rate; -1 when
// none is. Entries that are no number never match.
int VatRateIndex(const Store& store, double rate);

// The family name of a document: "Ventes" for a document made from an
// invoice, else from its extra information: none "Non classés", doc_type
// 0..8 its family, anything else "Multi Poste".
std::string DocumentFamilyName(const Store& store, const TScandoc& document);

}  // namespace velmora
