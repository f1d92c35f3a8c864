#pragma once
// The arithmetic behind matching a document with a bank line and entering it
// in the books: splitting an amount including tax into its before-tax part
// and its VAT, and the checks of the amount step. One part is always derived
// from the other in cents, so the two add up to the amount whatever the rate:
// rounding each on its own can leave a cent over (100.05 at 20 % would give
// 83.38 + 16.68), which the amount check then refuses.
#include <string_view>

#include "shell/langDesc.h"

namespace velmora {

// The largest amount, in euros, the splits handle; beyond it cents no longer
// fit the arithmetic and the split is refused.
inline constexpr double kMaxSplitAmount = 1e13;

struct AmountSplit {
  double beforeTax = 0.0;
  double vat = 0.0;
  // false for an amount or rate that is not a number, an amount beyond
  // kMaxSplitAmount or a rate of -100 % or less: both parts 0.
  bool ok = true;
  // before-tax + VAT, to the cent: the amount split.
  double Total() const;
};

// VAT first: VAT = Round2(amount x r / (r + 100)), before-tax = the rest.
AmountSplit SplitFromVat(double amount, double ratePercent);
// Before-tax first: before-tax = Round2(amount x 100 / (r + 100)), VAT = the rest.
AmountSplit SplitFromBeforeTax(double amount, double ratePercent);

// One part typed by hand, the other is what is left of the amount including
// tax, to the cent: the wizard's amount step takes it whatever its sign.
AmountSplit SplitWithBeforeTax(double amount, double beforeTax);
AmountSplit SplitWithVat(double amount, double vat);

inline constexpr MessagePair msgBeforeTaxAboveTtc{"Attention la valeur HT est supérieure à la valeur TTC",
                                                  "Attention la valeur HT est supérieure à la valeur TTC"};
inline constexpr MessagePair msgVatAboveTtc{"Attention la valeur TVA est supérieure à la valeur TTC",
                                            "Attention la valeur TVA est supérieure à la valeur TTC"};
// The entry dialog's guards on a part typed by hand: the before-tax amount
// may equal the amount including tax (no VAT), the VAT must stay below it.
bool BeforeTaxFits(double amount, double beforeTax);
bool VatFits(double amount, double vat);

// The VAT of a before-tax amount at the rate: Round2(beforeTax x r / 100);
// 0 when either is not a number.
double VatOfBeforeTax(double beforeTax, double ratePercent);

// A post whose accounting code begins with "9" or is shorter than 3
// characters books without money moving; every other one is financial.
bool IsAdministrativeCode(std::string_view accountingCode);

// What the amount step starts from: what is left of the bank line to match,
// split at the post's rate.
struct MatchingSplit {
  double remaining = 0.0;   // bank amount - already matched, made positive
  AmountSplit split;        // of remaining, VAT first
  bool checkAvoir = false;  // remaining was negative and the credit-note box is offered
  // The document's own amount is known and the bank line pays more than it.
  bool bankAmountAbove = false;
};
// documentAmount: the document's classified amount, or a negative value when
// it has none. A bank amount that cannot be split gives split.ok false.
MatchingSplit ComputeSplit(double bankAmount, double alreadyMatched, double ratePercent, bool avoirVisible,
                           double documentAmount);

inline constexpr MessagePair msgAmountNegative{"Amount can not be negative", "Amount can not be negative"};
inline constexpr MessagePair msgTtcNotSum{"Montant TTC <> Montant HT + TVA",
                                          "Le montant TTC n'est pas égal au montant HT plus la TVA"};
inline constexpr MessagePair msgTtcTooGreat{"Montant TTC is great then required", "Le montant TTC est trop grand"};
inline constexpr MessagePair msgBankAmountAbove{"Attention le montant de la banque est supérieur",
                                                "Attention le montant de la banque est supérieur"};

// The amount step's check of the three amounts, compared in cents: passed,
// or the message saying why not. A TTC above what is left of the bank line
// is shown followed by a blank and `limit` with two decimals.
struct AmountCheck {
  bool passed = true;
  MessagePair message{};
  double limit = 0.0;  // bank amount - already matched
};
AmountCheck CheckMatchedAmounts(double beforeTax, double vat, double ttc, bool avoir, double bankAmount,
                                double alreadyMatched);

}  // namespace velmora
