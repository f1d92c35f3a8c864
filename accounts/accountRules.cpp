/*
 * Classifies account codes by comparing them as text, turns VAT rate texts into numbers, and
 * checks a contact's account against its document family. The classifying tests need the code
 * alone; the checks that take a store first look up an account or a rate there. Rates pass through
 * ParseVatRate before they are compared, so "5.5" and "5.50" are the same rate.
 */
#include "accounts/accountRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/langDesc.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// Two rates are the same entry of the rate list within this distance: the
// list holds texts such as "19.6", the screens compute rates as doubles.
constexpr double kRateLookupTolerance = 0.001;
// An account's own rate against a list entry ("5.5" against "5.50").
constexpr double kAccountRateTolerance = 0.0001;

template <size_t N>
bool InList(const std::array<std::string_view, N>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::string DocumentFamilyName(int family) {
  // Tested before the cast: a negative index turned into size_t would read far outside the array.
  if (family < 0 || family >= static_cast<int>(docFamilyNames.size())) return {};
  return std::string(docFamilyNames[static_cast<size_t>(family)]);
}

bool AccountCodeExists(const Store& store, std::string_view code) {
  return store.FindAccountCode(code) != nullptr;
}

bool IsVatAccount(std::string_view code) { return InList(kVatAccounts, code); }

bool IsTreasuryOrVatAccount(std::string_view code) {
  return InList(kTreasuryAccounts, code) || IsVatAccount(code);
}

bool IsClassNineAccount(std::string_view code) { return code.starts_with('9'); }

int AccountKind(std::string_view code) {
  if (code == kSuppliersAccount) return kKindSuppliers;
  if (code == kCustomersAccount) return kKindCustomers;
  if (code == kAssociatesAccount) return kKindAssociates;
  if (code == kCashAccount) return kKindCash;
  // A prefix test, so 512900 is a bank account too although kNamedBankAccounts does not list it.
  if (code.starts_with(kBankAccountPrefix)) return kKindBank;
  if (IsVatAccount(code)) return kKindVat;
  return kKindOther;
}

int CheckContactAccountCode(const Store& store, int contactKind, std::string_view code) {
  return CheckContactAccount(contactKind, store.FindAccountCode(code));
}

int CheckContactAccount(int contactKind, const TAccountCode* account) {
  if (account == nullptr) return kContactAccountUnknown;
  const int family = AccountFamily(*account);
  // folder_id 47 gives family 4, right for a client but refused for a supplier, whose limit is 3.
  // A contact kind other than 0 and 1 passes with any known account.
  if (contactKind == 0 && family != kFamilySales) return kContactAccountClientNotSales;
  if (contactKind == 1 && family > kFamilyTravel) return kContactAccountSupplierAboveTravel;
  return kContactAccountValid;
}

std::optional<double> ParseVatRate(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // The whole text must be the number: "19,6" stops at the comma and "1e3" at the e, so both give
  // none. from_chars also reads "inf" and "nan", hence the isfinite test.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool AccountAcceptsVat(const Store& store, const TAccountCode& account, int rateIndex) {
  if (account.vat == "any") return true;
  double rate = 0.0;
  // An index outside the list, such as the -1 of VatRateIndex, leaves the rate at 0.
  if (rateIndex >= 0 && static_cast<size_t>(rateIndex) < store.vatRateList.size()) {
    rate = ParseVatRate(store.vatRateList[static_cast<size_t>(rateIndex)]).value_or(0.0);
  }
  // "no" and a rule that is no number both allow only the rate 0.
  const double allowed = account.vat == "no" ? 0.0 : ParseVatRate(account.vat).value_or(0.0);
  return std::fabs(rate - allowed) < kAccountRateTolerance;
}

int VatRateIndex(const Store& store, double rate) {
  for (size_t i = 0; i < store.vatRateList.size(); ++i) {
    const std::optional<double> value = ParseVatRate(store.vatRateList[i]);
    // A computed 19.6004 finds "19.6", while 19.602 is too far away.
    if (value && std::fabs(*value - rate) < kRateLookupTolerance) return static_cast<int>(i);
  }
  return -1;
}

std::string DocumentFamilyName(const Store& store, const TScandoc& document) {
  // The same rule names a document in the envelopes; one implementation.
  return DocTypeText(store, document);
}

}  // namespace velmora
