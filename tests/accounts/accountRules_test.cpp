/*
 * Checks the account and post rules on small in-memory stores: how a code is classed, which
 * contacts and VAT rates an account may take, which family name a document gets and how posts are
 * found. The rule tests mostly loop over a table of cases and stream the case's key into the
 * failure message, so a failing row can be told from the others. The post lookup tests share a
 * fixture whose store is built anew for each test, so a test may change it freely.
 */
#include "accounts/accountRules.h"

#include <gtest/gtest.h>

#include "accounts/postLookups.h"
#include "protocol/answer.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// Bank accounts are matched by their first three characters: "512" and "512999" both count, while
// "0512000" does not. The supplier account is matched whole, so "401001" falls to the other kind.
TEST(AccountKind, FixedAccountsInTheOrderTested) {
  const struct {
    const char* code;
    int kind;
  } cases[] = {
      {"401000", kKindSuppliers}, {"411000", kKindCustomers}, {"455000", kKindAssociates},
      {"530000", kKindCash},      {"512999", kKindBank},      {"512100", kKindBank},
      {"512", kKindBank},         {"445710", kKindVat},       {"445620", kKindVat},
      {"445670", kKindOther},     {"401001", kKindOther},     {"601000", kKindOther},
      {"", kKindOther},           {"0512000", kKindOther},
  };
  for (const auto& c : cases) EXPECT_EQ(AccountKind(c.code), c.kind) << c.code;
}

// Three groups: VAT accounts, which are in both lists; accounts only in the combined list; and
// accounts in neither. The combined list does not follow AccountKind: "512999" is a bank account
// there but is absent here, and "445670" is present here although its kind is other.
TEST(AccountKind, VatAndTreasuryListsAreExact) {
  for (const char* code : {"445710", "445720", "445730", "445700", "445740", "445600", "445620"}) {
    EXPECT_TRUE(IsVatAccount(code)) << code;
    EXPECT_TRUE(IsTreasuryOrVatAccount(code)) << code;
  }
  for (const char* code : {"580000", "512100", "512200", "512300", "530000", "445670"}) {
    EXPECT_FALSE(IsVatAccount(code)) << code;
    EXPECT_TRUE(IsTreasuryOrVatAccount(code)) << code;
  }
  for (const char* code : {"4457100", "44571", "512400", "512999", "455000", ""}) {
    EXPECT_FALSE(IsTreasuryOrVatAccount(code)) << code;
  }
}

// The number after each code is the account's folder, and the verdict depends on it. A client
// (kind 0) takes folders 40 and 49 but not 31 or 50. A supplier (kind 1) takes 2, 10 and 31 but
// not 41 or 50. Kinds 2 and 3 take any code that exists, and an unknown code is reported as
// unknown whatever the kind.
TEST(CheckContactAccountCode, KindAndFamily) {
  Store store;
  StoreBuilder(store)
      .Account("411000", 40)  // Ventes
      .Account("706000", 49)  // Ventes, last folder of the family
      .Account("625000", 31)  // Frais de déplacement
      .Account("607000", 10)  // Achats
      .Account("471000", 2)   // Non classés
      .Account("401000", 41)  // Ventes: not a supplier's family
      .Account("512000", 50);  // Banque
  const struct {
    int kind;
    const char* code;
    int expected;
  } cases[] = {
      {0, "411000", kContactAccountValid},
      {0, "706000", kContactAccountValid},
      {0, "625000", kContactAccountClientNotSales},
      {0, "512000", kContactAccountClientNotSales},
      {0, "999999", kContactAccountUnknown},
      {1, "625000", kContactAccountValid},
      {1, "607000", kContactAccountValid},
      {1, "471000", kContactAccountValid},
      {1, "401000", kContactAccountSupplierAboveTravel},
      {1, "512000", kContactAccountSupplierAboveTravel},
      {1, "", kContactAccountUnknown},
      {2, "512000", kContactAccountValid},
      {3, "625000", kContactAccountValid},
      {2, "999999", kContactAccountUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckContactAccountCode(store, c.kind, c.code), c.expected) << c.kind << " " << c.code;
  }
}

// The account's rule is compared with the rate found at an index of vatRateList. "any" accepts
// even index 99, which has no entry. "no" accepts only a rate of 0, which is also what unreadable
// text and a missing entry count as. A numeric rule needs its own rate, so "5.5" refuses index 99.
// The unreadable rule "x" behaves as 0: it takes index 0 and refuses 19.6 at index 3.
TEST(AccountAcceptsVat, RuleAgainstRateEntry) {
  Store store;
  store.vatRateList = {"0", "5.5", "7.0", "19.6", "5.50", "abc", ""};
  StoreBuilder accounts(store);
  // The list holds its accounts through pointers, so these references stay valid while later
  // accounts are added.
  const TAccountCode& any = accounts.Account("706000", 40, "any").Last(&Store::accountCodeList);
  const TAccountCode& none = accounts.Account("706100", 40, "no").Last(&Store::accountCodeList);
  const TAccountCode& reduced = accounts.Account("706200", 40, "5.5").Last(&Store::accountCodeList);
  const TAccountCode& normal = accounts.Account("706300", 40, "19.6").Last(&Store::accountCodeList);
  const TAccountCode& broken = accounts.Account("706400", 40, "x").Last(&Store::accountCodeList);
  const struct {
    const TAccountCode* account;
    int index;
    bool accepted;
  } cases[] = {
      {&any, 0, true},      {&any, 3, true},       {&any, 99, true},
      {&none, 0, true},     {&none, 1, false},     {&none, 3, false},
      {&none, 5, true},  // not a number: rate 0
      {&none, 6, true},     {&none, 99, true},     {&none, -1, true},  // missing: rate 0
      {&reduced, 1, true},  {&reduced, 4, true},  // 5.50 within 0.0001
      {&reduced, 0, false}, {&reduced, 3, false},  {&reduced, 99, false},
      {&normal, 3, true},   {&normal, 2, false},
      {&broken, 0, true},   {&broken, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountAcceptsVat(store, *c.account, c.index), c.accepted)
        << c.account->vat << " at " << c.index;
  }
}

// The tolerance lies between the cases: 19.6005 is 0.0005 away from 19.6 and matches, 19.602 is
// 0.002 away and does not. Entries 3 and 4 are the same number, and the lower index wins.
TEST(VatRateIndex, FindsTheFirstEntryWithinTolerance) {
  Store store;
  store.vatRateList = {"0", "5.5", "x", "19.6", "19.60", "7.0"};
  const struct {
    double rate;
    int index;
  } cases[] = {
      {19.6, 3}, {19.6005, 3}, {19.5995, 3}, {19.602, -1}, {5.5, 1},
      {0.0, 0},  {0.0009, 0},  {7.0, 5},     {8.0, -1},    {-5.5, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(VatRateIndex(store, c.rate), c.index) << c.rate;

  Store empty;
  // Without entries even a rate of 0 has no index, so callers must handle -1.
  EXPECT_EQ(VatRateIndex(empty, 0.0), -1);
}

// Spaces around the number are accepted, but the whole text must be a finite number. "19.6%" is
// refused instead of being read up to the percent sign, and "1e400" because it exceeds the range
// of a double.
TEST(ParseVatRate, OnlyPlainDecimalNumbers) {
  EXPECT_EQ(ParseVatRate("19.6"), 19.6);
  EXPECT_EQ(ParseVatRate(" 5.5 "), 5.5);
  EXPECT_EQ(ParseVatRate("0"), 0.0);
  for (const char* text : {"", "abc", "19,6", "19.6%", "nan", "inf", "1e400", "--1"}) {
    EXPECT_FALSE(ParseVatRate(text).has_value()) << text;
  }
}

// An invoice decides before the classification does: documents 2 and 6 both have type 1, but
// document 6 has invoice 12 and so reads "Ventes", not "Achats". Document 1 has no extra record
// and is unclassified.
TEST(DocumentFamilyName, InvoiceThenClassification) {
  Store store;
  auto addExtra = [&](int docId, int docType) {
    auto extra = std::make_unique<TDocExtraInfo>();
    extra->doc_id = docId;
    extra->doc_type = docType;
    store.docExtraInfoList.push_back(std::move(extra));
  };
  addExtra(2, 1);
  addExtra(3, 8);
  addExtra(4, 9);
  addExtra(5, -1);
  addExtra(6, 1);
  const struct {
    int id;
    int invoiceId;
    const char* name;
  } cases[] = {
      {1, 0, "Non classés"}, {2, 0, "Achats"},      {3, 0, "Juridique"},
      {4, 0, "Multi Poste"}, {5, 0, "Multi Poste"}, {6, 12, "Ventes"},
  };
  for (const auto& c : cases) {
    TScandoc doc;
    doc.id = c.id;
    doc.invoice_id = c.invoiceId;
    EXPECT_EQ(DocumentFamilyName(store, doc), c.name) << c.id;
  }
  EXPECT_EQ(DocumentFamilyName(2), "Frais généraux");
  // The overload taking a bare number gives an empty name for 9 and -1, whereas a document
  // classified with either reads "Multi Poste".
  EXPECT_EQ(DocumentFamilyName(9), "");
  EXPECT_EQ(DocumentFamilyName(-1), "");
}

// --- post lookups ---

class PostLookups : public ::testing::Test {
 protected:
  // The third argument of Post is the parent: 0 for posts 1 to 4, post 1 for post 5, and -1 for
  // post 6. Posts 4 and 6 use codes that have no account.
  void SetUp() override {
    StoreBuilder(store)
        .Account("601000", 10, "any", [](TAccountCode& a) { a.budget = 1; })
        .Account("627000", 50, "any", [](TAccountCode& a) { a.matching = 1; })
        .Account("455000", 20)
        .Post(1, "601000", 0, "Achats divers")
        .Post(2, "627000", 0, "Frais bancaires")
        .Post(3, "455000", 0, "Associés")
        .Post(4, "999999", 0, "Inconnu")  // account missing from the list
        .Post(5, "627000", 1, "Sous-poste")
        .Post(6, "900000", -1, "Hors bilan");
  }
  static std::vector<int> Ids(const std::vector<TProductAndServices*>& posts) {
    std::vector<int> ids;
    for (const auto* post : posts) ids.push_back(post->id);
    return ids;
  }
  Store store;
};

// The unfiltered list keeps post 4 although its account is missing, but the other filters need the
// account. Post 6 is left out because its parent is -1, not 0, and post 5 is not listed for
// matching, despite its matching account, because it is a sub-post.
TEST_F(PostLookups, ListTopPostsFilters) {
  EXPECT_EQ(Ids(ListTopPosts(store, kTopPostsAll)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Ids(ListTopPosts(store, kTopPostsWithBudget)), (std::vector<int>{1}));
  EXPECT_EQ(Ids(ListTopPosts(store, kTopPostsForMatching)), (std::vector<int>{2}));
  EXPECT_EQ(Ids(ListTopPosts(store, kTopPostsAssociates)), (std::vector<int>{3}));
  // Without its account, even the associates' post goes.
  Store fresh;
  StoreBuilder(fresh).Post(3, "455000");
  EXPECT_TRUE(ListTopPosts(fresh, kTopPostsAssociates).empty());
}

TEST_F(PostLookups, FirstMatchAtAnyLevelOrTopOnly) {
  // Post 7 goes in front of post 1 with the same code but as a sub-post, so the two searches must
  // give different answers.
  store.postList.insert(store.postList.begin(), std::make_unique<TProductAndServices>());
  store.postList.front()->id = 7;
  store.postList.front()->parent_id = 2;
  store.postList.front()->accountingCode = "601000";
  EXPECT_EQ(FindPostByAccountCode(store, "601000")->id, 7);
  EXPECT_EQ(FindTopPostByAccountCode(store, "601000")->id, 1);
  EXPECT_EQ(FindTopPostByAccountCode(store, "900000")->id, 6);  // parent_id below 1
  EXPECT_EQ(FindPostByAccountCode(store, "706000"), nullptr);
  EXPECT_TRUE(PostAccountCodeExists(store, "627000"));
  // Codes are compared whole, so the first five characters of an existing code find nothing.
  EXPECT_FALSE(PostAccountCodeExists(store, "62700"));
  EXPECT_TRUE(PostNameExists(store, "Sous-poste"));
  EXPECT_FALSE(PostNameExists(store, "sous-poste"));
  EXPECT_EQ(ParentOfPost(store, 5), 1);
  // An unknown post gives 0, the same answer as a top-level post, so 0 does not prove that the
  // post exists.
  EXPECT_EQ(ParentOfPost(store, 42), 0);
  EXPECT_TRUE(AccountCodeExists(store, "455000"));
  EXPECT_FALSE(AccountCodeExists(store, "999999"));
}

TEST_F(PostLookups, UsedInJournalByCategoryOnly) {
  // The row is booked on post 5 but carries the code of post 1, so a lookup by account code would
  // wrongly report post 1 as used.
  StoreBuilder(store).Journal(5, 10, 0, [](TJournal& r) { r.acc = "601000"; });
  EXPECT_TRUE(PostUsedInJournal(store, 5));
  EXPECT_FALSE(PostUsedInJournal(store, 1));  // its sub-post's row is not its own
}

// The indexes follow the order in SetUp: accounts 0 and 1 belong to posts 0 and 1, and post 3 is
// the one without an account. Reordering SetUp breaks these pairings.
TEST_F(PostLookups, DossierTextDecodedFromTheAccount) {
  store.accountCodeList[0]->dosier = Base64Encode("{\\rtf1 Notes du poste}");
  EXPECT_EQ(PostDossierText(store, *store.postList[0]), "{\\rtf1 Notes du poste}");
  EXPECT_EQ(PostDossierText(store, *store.postList[1]), "");  // empty notes
  EXPECT_EQ(PostDossierText(store, *store.postList[3]), "");  // unknown account
  store.accountCodeList[1]->dosier = "QUI";                    // shorter than four characters
  EXPECT_EQ(PostDossierText(store, *store.postList[1]), "");
}

}  // namespace
}  // namespace velmora
