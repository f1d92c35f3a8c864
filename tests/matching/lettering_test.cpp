/*
 * Checks the arithmetic and the rules for lettering documents against bank lines. Each test fills
 * the fixture's store with documents, bank lines and match lines, then asks for sums, for the
 * balance of a selection or for a verdict on a single pair. Sums are compared as whole cents, so
 * that decimal fractions cannot tip a result. The two parameterised suites cover a selection's
 * totals and the single pair, whose remainders come from the match lines.
 */
#include "matching/lettering.h"

#include <ostream>

#include <gtest/gtest.h>

#include "tests/matching/letteringStore.h"

namespace velmora {
namespace {

using Lettering = LetteringStore;

// Document 1 is entered in two parts, 6010 + 6020 = 12030 cents, and lettered in two, 10 + 20 =
// 30. The lines with bank id 7 stay out of the entry, and those with 0 out of the lettered sum.
TEST_F(Lettering, SumsSplitEntryLetteredAndBankSidesExactly) {
  Match(1, 0, 60.10, 0);
  Match(1, 0, 60.20, 0);
  Match(1, 7, 0.10, 0);
  Match(1, 7, 0.20, 0);
  Match(2, 7, 0, 5.05);
  Match(2, 0, 0, 99.99);

  EXPECT_EQ(SaisieAmounts(store, 1).credit, 12030);
  EXPECT_DOUBLE_EQ(SaisieAmounts(store, 1).Credit(), 120.30);
  EXPECT_EQ(LetteredAmounts(store, 1).credit, 30);  // 0.1 + 0.2, not 0.30000000000000004
  EXPECT_EQ(SaisieAmounts(store, 2).debit, 9999);
  // The bank side gathers across documents: 30 cents of credit from document 1 and 505 of debit
  // from document 2.
  CentsPair bank = BankLetteredAmounts(store, 7);
  EXPECT_EQ(bank.credit, 30);
  EXPECT_EQ(bank.debit, 505);
  // A document without match lines sums to zero and is not an error.
  EXPECT_EQ(SaisieAmounts(store, 3).credit, 0);
}

struct SelectionCase {
  std::vector<double> documentCredits;
  double bankCredit;
  bool balances;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
  for (double credit : c.documentCredits) *os << credit << " ";
  *os << "against " << c.bankCredit;
}

class LetteringSelection : public Lettering, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(LetteringSelection, RunsOnlyWhenTheTotalsAgreeToTheCent) {
  const SelectionCase& c = GetParam();
  std::vector<const TScandoc*> docs;
  int id = 1;
  for (double credit : c.documentCredits) {
    docs.push_back(&Document(id, 1));
    Match(id++, 0, credit, 0);
  }
  std::vector<const TBankflow*> lines{&BankLine(50, c.bankCredit, 0)};
  EXPECT_EQ(SelectionBalances(DocumentTotals(store, docs), BankTotals(lines)), c.balances);
}

INSTANTIATE_TEST_SUITE_P(Cases, LetteringSelection,
                         ::testing::Values(SelectionCase{{60, 60}, 120.00, true},
                                           SelectionCase{{60, 60}, 119.99, false},
                                           SelectionCase{{60.10, 60.20}, 120.30, true},
                                           SelectionCase{{0.1, 0.2}, 0.3, true},
                                           SelectionCase{{33.33, 33.33, 33.34}, 100.00, true},
                                           SelectionCase{{33.33, 33.33, 33.33}, 100.00, false},
                                           SelectionCase{{0, 0}, 0.00, false}));

TEST_F(Lettering, DebitDocumentsBalanceOnTheDebitSide) {
  Match(1, 0, 0, -60.10);  // debits may be stored negative: their size counts
  Match(2, 0, 0, 60.20);
  std::vector<const TScandoc*> docs{&Document(1, 1), &Document(2, 1)};
  SelectionTotals totals = DocumentTotals(store, docs);
  EXPECT_EQ(totals.debit, 12030);
  // The bank line's -12030 counts by its size as well, so it meets the 6010 + 6020 of the
  // documents. The same amount as a credit does not, because the sides must agree too.
  EXPECT_TRUE(SelectionBalances(totals, BankTotals({&BankLine(10, 0, -120.30)})));
  EXPECT_FALSE(SelectionBalances(totals, BankTotals({&BankLine(11, 120.30, 0)})));
}

TEST_F(Lettering, MixedSidesAreAWrongSequence) {
  Match(1, 0, 60, 0);
  Match(2, 0, 0, 60);
  EXPECT_TRUE(WrongDocumentSequence(DocumentTotals(store, {&Document(1, 1), &Document(2, 1)})));
  // Document 1 is looked up here, since calling Document() again would add a second one with the
  // same id.
  EXPECT_FALSE(WrongDocumentSequence(DocumentTotals(store, {store.FindScandoc(1)})));
  EXPECT_TRUE(WrongBankSequence(BankTotals({&BankLine(1, 10, 0), &BankLine(2, 0, -10)})));
  EXPECT_FALSE(WrongBankSequence(BankTotals({&BankLine(3, 10, 0), &BankLine(4, 5, 0)})));
}

struct SingleCase {
  const char* what;
  double entryCredit, entryDebit;
  int engage;
  double docLettered;  // credit already lettered of the document
  double bankCredit, bankDebit;
  int matched;
  double bankLettered;  // credit already lettered of the bank line
  // Null means that the pair is accepted.
  const MessagePair* refusal;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.what; }

class SingleLettering : public Lettering, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleLettering, ChecksDirectionAndWhatIsLeft) {
  const SingleCase& c = GetParam();
  TScandoc& doc = Document(1, c.engage);
  TBankflow& line = BankLine(9, c.bankCredit, c.bankDebit, c.matched);
  Match(1, 0, c.entryCredit, c.entryDebit);
  if (c.docLettered != 0) Match(1, 8, c.docLettered, 0);
  if (c.bankLettered != 0) Match(2, 9, c.bankLettered, 0);
  LetteringCheck got = CheckSingleLettering(store, doc, line);
  if (!c.refusal) {
    EXPECT_TRUE(got.passed) << c.what << ": " << got.message.en;
  } else {
    EXPECT_FALSE(got.passed) << c.what;
    EXPECT_EQ(got.message.fr, c.refusal->fr) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLettering,
    ::testing::Values(
        SingleCase{"whole", 120, 0, 1, 0, 120, 0, 0, 0, nullptr},
        SingleCase{"debit entry, credit line", 0, 120, 1, 0, 120, 0, 0, 0, &msgRequireDebitBankflow},
        SingleCase{"credit entry, debit line", 120, 0, 1, 0, 0, 120, 0, 0, &msgRequireCreditBankflow},
        SingleCase{"both partly", 120, 0, 2, 100, 20, 0, 1, 10, &msgBothPartiallyMatched},
        SingleCase{"above what is left", 120, 0, 2, 100, 30, 0, 0, 0, &msgLetteringAboveBalance},
        SingleCase{"what is left", 120, 0, 2, 100, 20, 0, 0, 0, nullptr},
        SingleCase{"left in cents", 100.30, 0, 2, 50.10, 50.20, 0, 0, 0, nullptr},
        SingleCase{"a cent above", 100.30, 0, 2, 50.10, 50.21, 0, 0, 0, &msgLetteringAboveBalance},
        SingleCase{"line partly, fits", 50.20, 0, 1, 0, 100.30, 0, 1, 50.10, nullptr},
        SingleCase{"line partly, above", 50.21, 0, 1, 0, 100.30, 0, 1, 50.10, &msgLetteringAboveBalance},
        SingleCase{"a cent short", 120.00, 0, 2, 0.01, 119.99, 0, 0, 0, nullptr},
        SingleCase{"a cent over", 120.00, 0, 2, 0.02, 119.99, 0, 0, 0, &msgLetteringAboveBalance}));

}  // namespace
}  // namespace velmora
