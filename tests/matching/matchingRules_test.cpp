/*
 * Checks how an amount with tax is divided into before-tax and VAT parts, and when such parts are
 * accepted against what a bank line still has open. Table rows run the two rate-based splits, then
 * plain tests cover a part typed by hand, the guards on it, and ComputeSplit, which takes the
 * matched sum off the bank amount before splitting. CheckMatchedAmounts comes last. Sums are
 * mostly compared as whole cents, because doubles carry binary noise.
 */
#include "matching/matchingRules.h"

#include <cmath>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "shell/utils.h"

namespace velmora {
namespace {

using SplitFunction = AmountSplit (*)(double, double);

struct SplitCase {
  SplitFunction split;
  double amount;
  double rate;
  double beforeTax;
  double vat;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; otherwise a failing case prints as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << (c.split == &SplitFromVat ? "VAT first " : "before-tax first ") << c.amount << " at " << c.rate << " %";
}

class Splits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splits, RoundOnePartAndDeriveTheOther) {
  const SplitCase& c = GetParam();
  const AmountSplit got = c.split(c.amount, c.rate);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(AmountToCents(got.beforeTax), AmountToCents(c.beforeTax));
  EXPECT_EQ(AmountToCents(got.vat), AmountToCents(c.vat));
  // The parts always add up to the amount split, to the cent.
  EXPECT_EQ(AmountToCents(got.beforeTax) + AmountToCents(got.vat), AmountToCents(c.amount));
  EXPECT_EQ(AmountToCents(got.Total()), AmountToCents(c.amount));
}

// The name tells which part is rounded from the rate; the other is what remains. For 100.05 at 20
// %, the VAT of 16.675 rounds to 16.68 and leaves 83.37, while the before-tax 83.375 rounds to
// 83.38 and leaves 16.67.
constexpr SplitFunction kVat = &SplitFromVat;
constexpr SplitFunction kHt = &SplitFromBeforeTax;

// The smallest amounts show the rounding best: -0.05 / 1.2 rounds to -0.04 and leaves -0.01, and
// the VAT in 0.01 rounds to nothing, so the whole cent stays before tax.
INSTANTIATE_TEST_SUITE_P(
    Rates, Splits,
    ::testing::Values(
        SplitCase{kVat, 120.00, 20, 100.00, 20.00}, SplitCase{kHt, 120.00, 20, 100.00, 20.00},
        // Each part rounded on its own would give 83.38 + 16.68.
        SplitCase{kVat, 100.05, 20, 83.37, 16.68}, SplitCase{kHt, 100.05, 20, 83.38, 16.67},
        SplitCase{kVat, 100.00, 19.6, 83.61, 16.39}, SplitCase{kHt, 100.00, 19.6, 83.61, 16.39},
        SplitCase{kVat, 119.60, 19.6, 100.00, 19.60}, SplitCase{kHt, 119.60, 19.6, 100.00, 19.60},
        SplitCase{kVat, 105.50, 5.5, 100.00, 5.50}, SplitCase{kHt, 105.50, 5.5, 100.00, 5.50},
        SplitCase{kVat, 10.00, 5.5, 9.48, 0.52}, SplitCase{kHt, 10.00, 5.5, 9.48, 0.52},
        SplitCase{kVat, 99.99, 0, 99.99, 0.00}, SplitCase{kHt, 99.99, 0, 99.99, 0.00},
        // Credit notes: negative amounts split the same way, both parts negative.
        SplitCase{kVat, -120.00, 20, -100.00, -20.00}, SplitCase{kVat, -100.05, 20, -83.37, -16.68},
        SplitCase{kHt, -119.60, 19.6, -100.00, -19.60}, SplitCase{kHt, -0.05, 20, -0.04, -0.01},
        SplitCase{kVat, 0.01, 20, 0.01, 0.00}, SplitCase{kVat, 0, 20, 0, 0}));

TEST(Split, RefusesWhatCannotBeSplit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A rate of -100 % makes the divisor 1 + rate / 100 zero, and 1e300 is finite but far beyond a
  // 64-bit count of cents. The parts of a refused split must be zero, not NaN.
  for (auto [amount, rate] : {std::pair{nan, 20.0}, {inf, 20.0}, {100.0, nan}, {100.0, -100.0}, {1e300, 20.0}}) {
    for (const AmountSplit& s : {SplitFromVat(amount, rate), SplitFromBeforeTax(amount, rate)}) {
      EXPECT_FALSE(s.ok) << amount << " at " << rate;
      EXPECT_EQ(s.beforeTax, 0.0);
      EXPECT_EQ(s.vat, 0.0);
    }
  }
}

TEST(Split, APartTypedByHandLeavesTheRestToTheCent) {
  AmountSplit s = SplitWithBeforeTax(100.05, 83.38);
  EXPECT_EQ(AmountToCents(s.beforeTax), 8338);
  EXPECT_EQ(AmountToCents(s.vat), 1667);
  s = SplitWithVat(0.3, 0.1);  // 0.3 - 0.1 is 0.19999999999999998 in floating point
  EXPECT_EQ(AmountToCents(s.vat), 10);
  EXPECT_EQ(AmountToCents(s.beforeTax), 20);
  EXPECT_DOUBLE_EQ(s.beforeTax, 0.20);
  EXPECT_FALSE(SplitWithVat(std::numeric_limits<double>::infinity(), 1).ok);
}

// The guards differ at the limit: before tax may equal the whole amount, while VAT must stay below
// it.
TEST(Split, EntryGuardsOnAPartTypedByHand) {
  EXPECT_TRUE(BeforeTaxFits(100, 100));  // no VAT at all
  EXPECT_FALSE(BeforeTaxFits(100, 100.01));
  // The sum of two doubles can differ from 120.30 in its last bits, which must not count as
  // exceeding it.
  EXPECT_TRUE(BeforeTaxFits(120.30, 60.10 + 60.20));
  EXPECT_FALSE(VatFits(100, 100));
  EXPECT_TRUE(VatFits(100, 99.99));
  EXPECT_FALSE(VatFits(std::numeric_limits<double>::quiet_NaN(), 1));
}

// The rate is applied on top here: 83.61 x 19.6 % = 16.38756, rounded to 16.39. The result has no
// ok flag, so a NaN amount comes back as 0.
TEST(Split, VatOfABeforeTaxAmount) {
  EXPECT_DOUBLE_EQ(VatOfBeforeTax(100, 20), 20.00);
  EXPECT_DOUBLE_EQ(VatOfBeforeTax(50, 5.5), 2.75);
  EXPECT_DOUBLE_EQ(VatOfBeforeTax(83.61, 19.6), 16.39);
  EXPECT_DOUBLE_EQ(VatOfBeforeTax(std::numeric_limits<double>::quiet_NaN(), 20), 0.0);
}

// Besides class 9, a two-character code and an empty one count as administrative; 706 shows that
// three characters can be enough for an ordinary code.
TEST(MatchingPosts, AdministrativeCodes) {
  EXPECT_TRUE(IsAdministrativeCode("901000"));
  EXPECT_TRUE(IsAdministrativeCode("60"));
  EXPECT_TRUE(IsAdministrativeCode(""));
  EXPECT_FALSE(IsAdministrativeCode("601000"));
  EXPECT_FALSE(IsAdministrativeCode("706"));
}

// Arguments are the bank amount, the sum already matched, the rate, a flag that allows the
// credit-note offer, and the document's amount, negative when unknown.
TEST(ComputeSplit, SplitsWhatIsLeftOfTheBankLine) {
  MatchingSplit s = ComputeSplit(120.00, 0, 20, true, -1);
  EXPECT_DOUBLE_EQ(s.remaining, 120.00);
  EXPECT_DOUBLE_EQ(s.split.vat, 20.00);
  EXPECT_DOUBLE_EQ(s.split.beforeTax, 100.00);
  EXPECT_FALSE(s.checkAvoir);
  EXPECT_FALSE(s.bankAmountAbove);

  s = ComputeSplit(300.30, 200.20, 20, true, -1);  // 100.10 left, exactly
  EXPECT_EQ(AmountToCents(s.remaining), 10010);
  EXPECT_EQ(AmountToCents(s.split.Total()), 10010);
}

// 100 - 150 = -50 comes back as 50 with checkAvoir set; with the flag false, the same figures make
// no offer.
TEST(ComputeSplit, OverMatchedBankLineTurnsPositiveAndOffersTheCreditNote) {
  MatchingSplit s = ComputeSplit(100, 150, 20, true, -1);
  EXPECT_DOUBLE_EQ(s.remaining, 50.00);
  EXPECT_TRUE(s.checkAvoir);
  EXPECT_FALSE(ComputeSplit(100, 150, 20, false, -1).checkAvoir);
}

TEST(ComputeSplit, RefusesABankAmountThatIsNotANumber) {
  EXPECT_FALSE(ComputeSplit(std::numeric_limits<double>::quiet_NaN(), 0, 20, true, -1).split.ok);
  EXPECT_FALSE(ComputeSplit(100, std::numeric_limits<double>::infinity(), 20, true, -1).split.ok);
}

TEST(ComputeSplit, WarnsOnlyWhenTheBankPaysMoreThanTheDocument) {
  EXPECT_TRUE(ComputeSplit(120.00, 0, 20, true, 119.99).bankAmountAbove);
  EXPECT_FALSE(ComputeSplit(120.00, 0, 20, true, 120.00).bankAmountAbove);
  EXPECT_FALSE(ComputeSplit(120.00, 0, 20, true, 150.00).bankAmountAbove);
  EXPECT_FALSE(ComputeSplit(120.00, 0, 20, true, -1).bankAmountAbove);  // no amount known
}

struct AmountCase {
  double beforeTax, vat, ttc;
  bool avoir;
  double bank, matched;
  const MessagePair* refusal;  // null: accepted
};

void PrintTo(const AmountCase& c, std::ostream* os) {
  *os << c.beforeTax << " + " << c.vat << " = " << c.ttc << (c.avoir ? " (avoir)" : "") << " of " << c.bank
      << " - " << c.matched;
}

class MatchedAmounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(MatchedAmounts, AreCheckedInCents) {
  const AmountCase& c = GetParam();
  AmountCheck got = CheckMatchedAmounts(c.beforeTax, c.vat, c.ttc, c.avoir, c.bank, c.matched);
  if (!c.refusal) {
    EXPECT_TRUE(got.passed) << got.message.fr;
  } else {
    EXPECT_FALSE(got.passed);
    EXPECT_EQ(got.message.fr, c.refusal->fr);
  }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchedAmounts,
    ::testing::Values(AmountCase{100.00, 20.00, 120.00, false, 120.00, 0, nullptr},
                      AmountCase{83.38, 16.67, 100.05, false, 100.05, 0, nullptr},
                      AmountCase{83.38, 16.68, 100.05, false, 100.05, 0, &msgTtcNotSum},
                      AmountCase{100.01, 20.00, 120.01, false, 120.00, 0, &msgTtcTooGreat},
                      AmountCase{100.01, 20.00, 120.01, true, 120.00, 0, nullptr},
                      AmountCase{50.10, 10.00, 60.10, false, 100.30, 40.20, nullptr},  // 60.10 left
                      AmountCase{50.11, 10.00, 60.11, false, 100.30, 40.20, &msgTtcTooGreat},
                      AmountCase{-1.00, 0.00, -1.00, false, 120.00, 0, &msgAmountNegative},
                      AmountCase{kNan, 0.00, 1.00, false, 120.00, 0, &msgAmountNotValid}));

// limit returns what the line has left, 150.00 - 30.00 = 120.00, so the message can be completed
// with the figure.
TEST(AmountStep, ATooGreatAmountNamesWhatIsLeft) {
  AmountCheck got = CheckMatchedAmounts(100.01, 20.00, 120.01, false, 150.00, 30.00);
  EXPECT_FALSE(got.passed);
  EXPECT_EQ(got.message.fr, msgTtcTooGreat.fr);
  EXPECT_EQ(AmountToCents(got.limit), 12000);
}

}  // namespace
}  // namespace velmora
