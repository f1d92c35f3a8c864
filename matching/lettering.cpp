#include "matching/lettering.h"

#include <cstdlib>

#include "shell/utils.h"

namespace velmora {
namespace {

// Each amount is taken to the cent before it is added, so the sum is exact.
template <class Keep>
CentsPair SumMatchLines(const Store& store, Keep keep) {
  CentsPair sum;
  for (const auto& line : store.matchLineList) {
    if (!keep(*line)) continue;
    sum.credit += AmountToCents(line->credit);
    sum.debit += AmountToCents(line->debit);
  }
  return sum;
}

}  // namespace

CentsPair SaisieAmounts(const Store& store, int scandocId) {
  return SumMatchLines(store, [&](const TMatchLine& m) { return m.scandoc_id == scandocId && m.bankflow_id == 0; });
}

CentsPair LetteredAmounts(const Store& store, int scandocId) {
  return SumMatchLines(store, [&](const TMatchLine& m) { return m.scandoc_id == scandocId && m.bankflow_id > 0; });
}

CentsPair BankLetteredAmounts(const Store& store, int bankflowId) {
  return SumMatchLines(store, [&](const TMatchLine& m) { return m.bankflow_id == bankflowId; });
}

CentsPair BankLineAmounts(const TBankflow& line) { return {AmountToCents(line.credit), AmountToCents(line.debit)}; }

SelectionTotals DocumentTotals(const Store& store, const std::vector<const TScandoc*>& documents) {
  SelectionTotals totals;
  for (const TScandoc* doc : documents) {
    const CentsPair entry = SaisieAmounts(store, doc->id);
    totals.credit += entry.credit;
    totals.debit += std::llabs(entry.debit);
  }
  return totals;
}

SelectionTotals BankTotals(const std::vector<const TBankflow*>& lines) {
  SelectionTotals totals;
  for (const TBankflow* line : lines) {
    const CentsPair amounts = BankLineAmounts(*line);
    totals.credit += amounts.credit;
    totals.debit += std::llabs(amounts.debit);
  }
  return totals;
}

bool WrongDocumentSequence(const SelectionTotals& documents) { return documents.credit > 0 && documents.debit > 0; }

bool WrongBankSequence(const SelectionTotals& lines) { return lines.credit > 0 && lines.debit != 0; }

bool SelectionBalances(const SelectionTotals& documents, const SelectionTotals& lines) {
  if (documents.debit > 0) return documents.debit == lines.debit;
  // Documents with nothing entered agree with any debit lines on a credit
  // total of zero; there is nothing to letter then.
  return documents.credit > 0 && documents.credit == lines.credit;
}

LetteringCheck CheckSingleLettering(const Store& store, const TScandoc& document, const TBankflow& line) {
  auto refuse = [](MessagePair message) { return LetteringCheck{false, message}; };
  const CentsPair entry = SaisieAmounts(store, document.id);
  const CentsPair bank = BankLineAmounts(line);
  if (entry.debit != 0 && bank.credit != 0) return refuse(msgRequireDebitBankflow);
  if (entry.credit != 0 && bank.debit != 0) return refuse(msgRequireCreditBankflow);
  const bool documentPartly = document.engage == 2;
  const bool linePartly = line.matched == 1;
  if (documentPartly && linePartly) return refuse(msgBothPartiallyMatched);
  // Either side of a partly lettered item may take no more than what is left
  // of it on that side (its own amount, less what is lettered there, plus
  // what is lettered on the other side).
  auto aboveWhatIsLeft = [&](const CentsPair& asked, const CentsPair& held, const CentsPair& lettered) {
    return (bank.credit != 0 && asked.credit > held.credit - lettered.credit + lettered.debit) ||
           (bank.debit != 0 && asked.debit > held.debit - lettered.debit + lettered.credit);
  };
  if (documentPartly && aboveWhatIsLeft(bank, entry, LetteredAmounts(store, document.id)))
    return refuse(msgLetteringAboveBalance);
  if (linePartly && aboveWhatIsLeft(entry, bank, BankLetteredAmounts(store, line.id)))
    return refuse(msgLetteringAboveBalance);
  return {};
}

}  // namespace velmora
