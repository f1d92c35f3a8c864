/*
 * Splits and checks amounts in whole cents and turns them back into euros for the result. A split
 * fixes one part by rounding and takes the other as the remainder. ComputeSplit builds the amount
 * step's starting figures from that, and CheckMatchedAmounts tests the three entered figures
 * against what is left of the bank line. Nothing is kept between calls.
 */
#include "matching/matchingRules.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "shell/utils.h"

namespace velmora {
namespace {

// A rate above -100 keeps the divisor ratePercent + 100 positive in SplitBy. Callers without a
// rate pass 0, which leaves only the amount tests.
bool Splittable(double amount, double ratePercent) {
  return std::isfinite(amount) && std::isfinite(ratePercent) && std::fabs(amount) <= kMaxSplitAmount &&
         ratePercent > -100.0;
}

double FromCents(long long cents) { return static_cast<double>(cents) / 100.0; }

// `first` is the share of the amount rounded on its own; the other part is
// what is left of the amount, counted in cents so nothing is lost.
AmountSplit SplitBy(double amount, double ratePercent, double firstShare, bool firstIsVat) {
  AmountSplit out;
  if (!Splittable(amount, ratePercent)) {
    out.ok = false;
    return out;
  }
  const long long total = AmountToCents(amount);
  // 100.00 at 20 % with VAT first: 100 x 20 / 120 rounds to 1667 cents, and the rest is 10000 -
  // 1667 = 8333.
  const long long first = AmountToCents(amount * firstShare / (ratePercent + 100.0));
  const long long rest = total - first;
  out.vat = FromCents(firstIsVat ? first : rest);
  out.beforeTax = FromCents(firstIsVat ? rest : first);
  return out;
}

}  // namespace

double AmountSplit::Total() const { return FromCents(AmountToCents(beforeTax) + AmountToCents(vat)); }

AmountSplit SplitFromVat(double amount, double ratePercent) {
  return SplitBy(amount, ratePercent, ratePercent, true);
}

AmountSplit SplitFromBeforeTax(double amount, double ratePercent) {
  return SplitBy(amount, ratePercent, 100.0, false);
}

AmountSplit SplitWithBeforeTax(double amount, double beforeTax) {
  AmountSplit out;
  if (!Splittable(amount, 0) || !Splittable(beforeTax, 0)) {
    out.ok = false;
    return out;
  }
  const long long part = AmountToCents(beforeTax);
  out.beforeTax = FromCents(part);
  out.vat = FromCents(AmountToCents(amount) - part);
  return out;
}

AmountSplit SplitWithVat(double amount, double vat) {
  // The VAT goes in as the fixed part and the swap puts both names right. A refused split has two
  // zeros, so swapping changes nothing.
  AmountSplit swapped = SplitWithBeforeTax(amount, vat);
  std::swap(swapped.beforeTax, swapped.vat);
  return swapped;
}

bool BeforeTaxFits(double amount, double beforeTax) {
  return Splittable(amount, 0) && Splittable(beforeTax, 0) && AmountToCents(amount) >= AmountToCents(beforeTax);
}

bool VatFits(double amount, double vat) {
  return Splittable(amount, 0) && Splittable(vat, 0) && AmountToCents(amount) > AmountToCents(vat);
}

double VatOfBeforeTax(double beforeTax, double ratePercent) {
  if (!Splittable(beforeTax, ratePercent)) return 0.0;
  return Round2(beforeTax * ratePercent / 100.0);
}

bool IsAdministrativeCode(std::string_view accountingCode) {
  // The length test must come first: front() on an empty view is undefined.
  return accountingCode.size() < 3 || accountingCode.front() == '9';
}

MatchingSplit ComputeSplit(double bankAmount, double alreadyMatched, double ratePercent, bool avoirVisible,
                           double documentAmount) {
  MatchingSplit out;
  if (!Splittable(bankAmount, ratePercent) || !Splittable(alreadyMatched, ratePercent)) {
    out.split.ok = false;
    return out;
  }
  // With 50.00 in the bank and 80.00 already matched this is -3000 cents: remaining becomes 30.00,
  // and the sign survives only in checkAvoir.
  const long long remaining = AmountToCents(bankAmount) - AmountToCents(alreadyMatched);
  if (remaining < 0 && avoirVisible) out.checkAvoir = true;
  out.remaining = FromCents(std::llabs(remaining));
  out.split = SplitFromVat(out.remaining, ratePercent);
  out.bankAmountAbove = documentAmount >= 0 && std::llabs(remaining) > AmountToCents(documentAmount);
  return out;
}

AmountCheck CheckMatchedAmounts(double beforeTax, double vat, double ttc, bool avoir, double bankAmount,
                                double alreadyMatched) {
  AmountCheck out;
  auto refuse = [&out](MessagePair message) {
    out.passed = false;
    out.message = message;
    return out;
  };
  for (double x : {beforeTax, vat, ttc, bankAmount, alreadyMatched})
    if (!Splittable(x, 0)) return refuse(msgAmountNotValid);
  if (beforeTax < 0 || vat < 0 || ttc < 0) return refuse(msgAmountNegative);
  // Compared as doubles, 0.1 + 0.2 differs from 0.3; in cents 10 + 20 equals 30.
  if (AmountToCents(beforeTax) + AmountToCents(vat) != AmountToCents(ttc)) return refuse(msgTtcNotSum);
  // The sign is kept here, so an overmatched line refuses every amount unless avoir is set.
  const long long left = AmountToCents(bankAmount) - AmountToCents(alreadyMatched);
  out.limit = FromCents(left);
  if (!avoir && AmountToCents(ttc) > left) return refuse(msgTtcTooGreat);
  return out;
}

}  // namespace velmora
