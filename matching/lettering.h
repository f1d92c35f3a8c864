#pragma once
// The sums lettering works with, taken from the match lines, and the checks
// that decide whether a selection of documents and bank lines may be
// lettered. Every sum and comparison is made in whole cents: sums of
// decimal amounts in floating point are not exact (60.10 + 60.20 is not
// 120.30 there), and lettering must agree to the cent, never "nearly".
#include <vector>

#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

// A credit and a debit, in cents, with the signs they were stored with.
struct CentsPair {
  long long credit = 0;
  long long debit = 0;
  double Credit() const { return static_cast<double>(credit) / 100.0; }
  double Debit() const { return static_cast<double>(debit) / 100.0; }
};

// The document's entry: its match lines without a bank line.
CentsPair SaisieAmounts(const Store& store, int scandocId);
// What is lettered of the document: its match lines with a bank line.
CentsPair LetteredAmounts(const Store& store, int scandocId);
// What is lettered of the bank line: the match lines that name it.
CentsPair BankLetteredAmounts(const Store& store, int bankflowId);
// The bank line's own credit and debit.
CentsPair BankLineAmounts(const TBankflow& line);

// Totals over a selection: credit the sum of the credits, debit the sum of
// the debits taken positive.
struct SelectionTotals {
  long long credit = 0;
  long long debit = 0;
};
SelectionTotals DocumentTotals(const Store& store, const std::vector<const TScandoc*>& documents);
SelectionTotals BankTotals(const std::vector<const TBankflow*>& lines);

// Documents with credits and debits mixed cannot be lettered together.
bool WrongDocumentSequence(const SelectionTotals& documents);
bool WrongBankSequence(const SelectionTotals& lines);
// Several documents or bank lines may be lettered only when the documents'
// total equals the bank lines' total exactly, on the debit side when the
// documents carry debits, else on the credit side; a total of zero letters
// nothing.
bool SelectionBalances(const SelectionTotals& documents, const SelectionTotals& lines);

inline constexpr MessagePair msgRequireDebitBankflow{"Document require debit type bankflow",
                                                     "Le document sélectionnée nécessite une ligne \"débit\""};
inline constexpr MessagePair msgRequireCreditBankflow{"Document require credit type bankflow",
                                                      "Le document sélectionnée nécessite une ligne \"crédit\""};
inline constexpr MessagePair msgBothPartiallyMatched{"Document and Bankflow partialy matched",
                                                     "Document and Bankflow partialy matched"};
inline constexpr MessagePair msgLetteringAboveBalance{
    "Lettrage impossible car le montant de l'élément à lettrer est supérieur au montant du solde de l'élément "
    "partiellement lettré",
    "Lettrage impossible car le montant de l'élément à lettrer est supérieur au montant du solde de l'élément "
    "partiellement lettré"};

// The checks before one document is lettered with one bank line, in the
// order the user meets them: the direction, then what is left of a partly
// lettered document or a partly matched bank line. passed, or the message.
struct LetteringCheck {
  bool passed = true;
  MessagePair message{};
};
LetteringCheck CheckSingleLettering(const Store& store, const TScandoc& document, const TBankflow& line);

}  // namespace velmora
