#include "accounts/postBalances.h"

#include <gtest/gtest.h>

#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// A journal with the rows that trip balance rules: VAT rows, sub-posts, a
// post that names itself as parent, rows on unknown posts and contacts,
// contacts of the two sides and of neither, rows on a contact's other codes.
class Balances : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreBuilder(store)
        .Post(1, "601000")
        .Post(2, "601100", 1)
        .Post(3, "601200", 1)
        .Post(4, "512100")
        .Post(5, "411000")
        .Post(6, "401000")
        .Post(7, "445710")
        .Post(8, "706000", 8)  // names itself as parent
        .Post(9, "512300")
        .Post(10, "455000")
        .Post(11, "530000")
        .Contact(100, 0, "411ALPHA")
        .Contact(101, 0, "411BETA")
        .Contact(200, 1, "401GAMMA")
        .Contact(300, 2, "467DELTA")   // neither client nor supplier
        .Contact(100, 1, "401ALPHA");  // same id: the first contact wins

    auto row = [&](int post, double credit, double debit, const char* acc, int vat = 0, int doctype = 0,
                   int client = 0) {
      StoreBuilder(store).Journal(post, credit, debit, [&](TJournal& r) {
        r.acc = acc;
        r.vat = vat;
        r.doctype = doctype;
        r.client_id = client;
      });
    };
    row(1, 100.0, 0.0, "601000");
    row(2, 0.0, 30.0, "601100");
    row(3, 0.0, 20.5, "601200", 0, 2);
    row(1, 50.0, 0.0, "445710", 1, 2);  // a VAT row: not the post's
    row(7, 0.0, 19.6, "445710", 1, 2);
    row(8, 12.0, 0.0, "706000", 0, 3);
    row(42, 7.0, 0.0, "758000");  // unknown post: counts for "no parent"
    row(4, 0.0, 250.0, "512100", 0, 1);
    row(4, 1000.0, 0.0, "512100", 0, 1);
    row(5, 120.0, 0.0, "411ALPHA", 0, 4, 100);
    row(5, 0.0, 20.0, "411ALPHA", 0, 4, 100);
    row(5, 3.0, 0.0, "411000", 0, 4, 100);  // not the contact's own code
    row(5, 0.0, 40.0, "411BETA", 0, 4, 101);
    row(6, 0.0, 80.0, "401GAMMA", 0, 1, 200);
    row(6, 0.0, 9.0, "401ALPHA", 0, 1, 100);  // the first contact 100 has another code
    row(6, 5.0, 0.0, "467DELTA", 0, 1, 300);
    row(6, 5.0, 0.0, "401GAMMA", 0, 1, 999);  // unknown contact
    row(10, 0.0, 60.0, "455000");
    row(11, 15.0, 0.0, "530000");

    StoreBuilder(store)
        .Opening(1, 0.0, 40.0)
        .Opening(1, 999.0, 0.0)  // a second record of the same post is never read
        .Opening(4, 500.0, 0.0)
        .Opening(9, 0.0, 25.0)
        .Opening(11, 0.0, 0.0);
  }
  Store store;
};

TEST_F(Balances, PostSumsItsRowsAndItsSubPostsWithoutVat) {
  const struct {
    int post;
    double balance;
  } cases[] = {
      {1, 100.0 - 30.0 - 20.5}, {2, -30.0}, {3, -20.5}, {7, 0.0}, {8, 12.0}, {4, 750.0}, {77, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(JournalBalanceOfPost(store, c.post), c.balance) << c.post;
  }
}

TEST_F(Balances, AccountAndDocTypeSums) {
  EXPECT_DOUBLE_EQ(JournalBalanceOfAccount(store, "445710"), 50.0 - 19.6);
  EXPECT_DOUBLE_EQ(JournalBalanceOfAccount(store, "512100"), 750.0);
  EXPECT_DOUBLE_EQ(JournalBalanceOfAccount(store, "5121"), 0.0);
  EXPECT_DOUBLE_EQ(JournalBalanceByDocType(store, 2), -20.5 + 50.0 - 19.6);
  EXPECT_DOUBLE_EQ(JournalBalanceByDocType(store, 9), 0.0);
}

TEST_F(Balances, ContactTotalsOnTheContactsOwnCodesAndSide) {
  const struct {
    std::optional<int> contact;
    int side;
    double credit;
    double debit;
  } cases[] = {
      {std::nullopt, kSideClients, 120.0, 20.0 + 40.0},
      {std::nullopt, kSideSuppliers, 0.0, 80.0},
      {std::nullopt, 2, 0.0, 0.0},  // other contact types never count
      {100, kSideClients, 120.0, 20.0},
      {100, kSideSuppliers, 0.0, 0.0},
      {101, kSideClients, 0.0, 40.0},
      {200, kSideSuppliers, 0.0, 80.0},
      {200, kSideClients, 0.0, 0.0},
      {300, 2, 0.0, 0.0},
      {999, kSideSuppliers, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const ContactTotals totals = ContactJournalTotals(store, c.contact, c.side);
    EXPECT_DOUBLE_EQ(totals.credit, c.credit) << c.contact.value_or(-1) << "/" << c.side;
    EXPECT_DOUBLE_EQ(totals.debit, c.debit) << c.contact.value_or(-1) << "/" << c.side;
  }
}

TEST_F(Balances, OpeningBalancesFirstRecordAndBankAccounts) {
  ASSERT_NE(FindOpeningBalance(store, 1), nullptr);
  EXPECT_EQ(FindOpeningBalance(store, 1)->id, 1);
  EXPECT_DOUBLE_EQ(OpeningBalanceOfPost(store, 1), -40.0);
  EXPECT_DOUBLE_EQ(OpeningBalanceOfPost(store, 2), 0.0);
  EXPECT_EQ(FindOpeningBalance(store, 2), nullptr);
  // 512100 and 512300 have posts, 512200 none.
  EXPECT_DOUBLE_EQ(OpeningBankBalance(store), 500.0 - 25.0);
}

// The batch form must give exactly what the per-call form gives, for every
// key, including keys nothing is booked on.
TEST_F(Balances, BatchFormAgreesWithPerCallForm) {
  const PostBalances batch(store);
  for (int post : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 42, 77}) {
    EXPECT_EQ(batch.JournalBalanceOfPost(post), JournalBalanceOfPost(store, post)) << post;
    EXPECT_EQ(batch.OpeningBalanceOfPost(post), OpeningBalanceOfPost(store, post)) << post;
    EXPECT_EQ(batch.HasOpeningBalance(post), FindOpeningBalance(store, post) != nullptr) << post;
  }
  for (const char* acc : {"601000", "445710", "512100", "411ALPHA", "", "nothing"}) {
    EXPECT_EQ(batch.JournalBalanceOfAccount(acc), JournalBalanceOfAccount(store, acc)) << acc;
  }
  for (int doctype : {0, 1, 2, 3, 4, 5}) {
    EXPECT_EQ(batch.JournalBalanceByDocType(doctype), JournalBalanceByDocType(store, doctype)) << doctype;
  }
  for (std::optional<int> contact : {std::optional<int>{}, std::optional<int>{100}, std::optional<int>{101},
                                     std::optional<int>{200}, std::optional<int>{300}, std::optional<int>{999}}) {
    for (int side : {0, 1, 2, 3}) {
      const ContactTotals a = batch.ContactJournalTotals(contact, side);
      const ContactTotals b = ContactJournalTotals(store, contact, side);
      EXPECT_EQ(a.credit, b.credit) << contact.value_or(-1) << "/" << side;
      EXPECT_EQ(a.debit, b.debit) << contact.value_or(-1) << "/" << side;
    }
  }
  EXPECT_EQ(batch.OpeningBankBalance(), OpeningBankBalance(store));
}

TEST_F(Balances, TotalBalanceByAccountKind) {
  const struct {
    int post;
    double journal;
    double total;
    const char* openingText;
    const char* amountText;
    bool positive;
  } cases[] = {
      {1, 49.5, 9.5, "-40.00", "9.50", true},            // kind 0: post and sub-posts, opening
      {4, 750.0, 1250.0, "500.00", "1 250.00", true},    // bank: by account code
      {5, 60.0, 60.0, "", "60.00", true},                // customers: all clients' own codes
      {6, -80.0, -80.0, "", "80.00", false},             // suppliers
      {7, 30.4, 30.4, "", "30.40", true},                // VAT: by account code, VAT rows too
      {10, -60.0, -60.0, "", "60.00", false},            // associates
      {11, 15.0, 15.0, "0.00", "15.00", true},           // cash; an opening record of 0 still shows
      {9, 0.0, -25.0, "-25.00", "25.00", false},
  };
  const PostBalances batch(store);
  for (const auto& c : cases) {
    const TProductAndServices& post = *store.FindPost(c.post);
    for (const PostTotalBalance& total : {TotalBalanceOfPost(store, post), TotalBalanceOfPost(batch, post)}) {
      EXPECT_NEAR(total.journal, c.journal, 1e-9) << c.post;
      EXPECT_NEAR(total.total, c.total, 1e-9) << c.post;
      EXPECT_EQ(total.openingText, c.openingText) << c.post;
      EXPECT_EQ(total.amountText, c.amountText) << c.post;
      EXPECT_EQ(total.positiveBalance, c.positive) << c.post;
    }
  }
}

TEST(TotalBalance, ZeroInCentsShowsNothingAndIsNotPositive) {
  Store store;
  StoreBuilder(store)
      .Post(1, "601000")
      .Post(2, "602000")
      .Journal(1, 100.0, 0.0)
      .Journal(1, 0.0, 100.0)
      // 0.1 + 0.2 - 0.3 leaves a binary residue above zero.
      .Journal(2, 0.1, 0.0)
      .Journal(2, 0.2, 0.0)
      .Journal(2, 0.0, 0.3);
  for (int id : {1, 2}) {
    const PostTotalBalance total = TotalBalanceOfPost(store, *store.FindPost(id));
    EXPECT_EQ(total.amountText, "") << id;
    EXPECT_FALSE(total.positiveBalance) << id;
    EXPECT_EQ(total.openingText, "") << id;
  }
}

}  // namespace
}  // namespace velmora
