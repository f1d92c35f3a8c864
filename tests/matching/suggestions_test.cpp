#include "matching/suggestions.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

DateTime Day(int month, int day) { return EncodeDate(2026, month, day); }

// A client's invoice of 120.00 dated 1 March, due 31 March, and bank lines
// that each miss one reason to be its payment.
class Suggestions : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreBuilder(store).Contact(100, 0, "DUPONT", [](TClient& c) { c.legalName = "Dupont"; });
    StoreBuilder(store).Contact(200, 1, "MARTIN", [](TClient& c) { c.legalName = "Martin"; });
    Document(1, 120.00, 0, 100);
    Document(2, 120.00, 1, 200);  // a supplier's: paid by a debit
    Document(3, 121.00, 0, 200);  // close
    Document(4, 150.00, 0, 100);  // too far
    Document(5, 120.00, 0, 100, 2);  // already matched

    BankLine(10, 120.00, 0, Day(3, 10), "VIR SEPA DUPONT SARL");
    BankLine(11, 120.00, 0, Day(5, 2), "VIR SEPA");  // after the due date
    BankLine(12, 119.50, 0, Day(3, 12), "VIR DUPONT");  // close amount
    BankLine(13, 0, 120.00, Day(3, 15), "PRLV DUPONT");  // money going out
    BankLine(14, 200.00, 0, Day(3, 10), "VIR DUPONT");
    BankLine(15, 120.00, 0, Day(3, 10), "VIR DUPONT", 2);  // fully matched
  }
  void Document(int id, double amount, int transtype, int clientId, int status = 0) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = id;
    doc->status = status;
    store.AddScandoc(std::move(doc));
    StoreBuilder(store).Add(&Store::docExtraInfoList, [&](TDocExtraInfo& x) {
      x.doc_id = id;
      x.amount = amount;
      x.transtype = transtype;
      x.client_id = clientId;
      x.date1 = Day(3, 1);
      x.date2 = Day(3, 31);
    });
  }
  void BankLine(int id, double credit, double debit, DateTime date, std::string label, int matched = 0) {
    StoreBuilder(store).Add(&Store::bankflowList, [&](TBankflow& b) {
      b.id = id;
      b.credit = credit;
      b.debit = debit;
      b.date1 = date;
      b.label = label;
      b.matched = matched;
    });
  }
  static std::vector<int> BankIds(const std::vector<SuggestedPair>& pairs) {
    std::vector<int> ids;
    for (const auto& p : pairs) ids.push_back(p.bankflowId);
    return ids;
  }

  Store store;
};

TEST_F(Suggestions, RankOpenBankLinesForADocument) {
  MatchSuggestions suggestions(store);
  std::vector<SuggestedPair> got = suggestions.ForDocument(1, 10);
  EXPECT_EQ(BankIds(got), (std::vector<int>{10, 11, 13, 12}));
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got[0].sameAmount && got[0].sameDirection && got[0].inDateWindow && got[0].nameInLabel);
  EXPECT_EQ(got[1].dayGap, 32);
  EXPECT_EQ(got[3].amountGapCents, 50);

  EXPECT_EQ(BankIds(suggestions.ForDocument(1, 2)), (std::vector<int>{10, 11}));
  EXPECT_TRUE(suggestions.ForDocument(5).empty());   // not in the basket
  EXPECT_TRUE(suggestions.ForDocument(99).empty());  // unknown
}

TEST_F(Suggestions, RankBasketDocumentsForABankLine) {
  MatchSuggestions suggestions(store);
  std::vector<int> ids;
  for (const auto& p : suggestions.ForBankLine(10, 10)) ids.push_back(p.scandocId);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

  ids.clear();
  for (const auto& p : suggestions.ForBankLine(13, 10)) ids.push_back(p.scandocId);
  EXPECT_EQ(ids, (std::vector<int>{2, 1, 3}));  // a debit pays the supplier first
  EXPECT_TRUE(suggestions.ForBankLine(15).empty());
}

// A direct debit of 400.00 that paid 240.00 of one invoice already pays what
// is left, 160.00, of another; an invoice of 300.00 with 180.00 paid is
// suggested the 120.00 transfer that settles it.
TEST_F(Suggestions, PartlyMatchedItemsArePairedOnWhatIsLeft) {
  BankLine(20, 0, 400.00, Day(3, 20), "PRLV SEPA MARTIN", 1);
  Document(6, 160.00, 1, 200);
  Document(7, 300.00, 0, 100, 1);
  const auto link = [&](int doc, int line, double credit, double debit) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = doc, m->bankflow_id = line, m->credit = credit, m->debit = debit;
    store.matchLineList.push_back(std::move(m));
  };
  link(90, 20, 0, 240.00);   // the invoice the debit paid first
  link(7, 16, 180.00, 0);    // the part of document 7 paid earlier
  link(7, 0, 0, 999.00);     // an entry line, not money: left out
  MatchSuggestions suggestions(store);

  const auto forLine = suggestions.ForBankLine(20, 10);
  ASSERT_FALSE(forLine.empty());
  EXPECT_EQ(forLine[0].scandocId, 6);
  EXPECT_TRUE(forLine[0].sameAmount && forLine[0].sameDirection && forLine[0].nameInLabel);

  const auto forDoc = suggestions.ForDocument(7, 10);
  ASSERT_FALSE(forDoc.empty());
  EXPECT_EQ(forDoc[0].bankflowId, 10);
  EXPECT_TRUE(forDoc[0].sameAmount);
}

TEST_F(Suggestions, SkipUnusableAmounts) {
  BankLine(16, std::numeric_limits<double>::quiet_NaN(), 0, Day(3, 10), "VIR");
  BankLine(17, 0, 0, Day(3, 10), "FRAIS");
  MatchSuggestions suggestions(store);
  EXPECT_EQ(suggestions.bankLineCount(), 5u);
  EXPECT_EQ(suggestions.documentCount(), 4u);
}

}  // namespace
}  // namespace velmora
