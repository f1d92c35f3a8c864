/*
 * Tests the rules of the matching workspace: which documents and bank lines are listed, how they
 * are tinted and described, and when a match is refused. WorkspaceStore links documents to posts,
 * and match lines to both sides, so that the box texts, matched sums, direction check and run
 * refusal can be tried on the same data. RunRefusal is expected to turn the direction verdicts
 * into messages, so its cases reuse the pairs of the direction test. Language 0 is English and 1
 * is French throughout.
 */
#include "matching/workspaceRules.h"

#include <gtest/gtest.h>

#include "matching/suggestions.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

TEST(WorkspaceFilters, BasketAndOpenBankLines) {
  struct Doc {
    int status;
    bool deleted;
    bool listed;
  };
  // Deletion overrides the status: states 0 and 1 are listed, but neither is once the document is
  // deleted.
  for (const Doc c : {Doc{0, false, true}, Doc{1, false, true}, Doc{2, false, false}, Doc{3, false, false},
                      Doc{0, true, false}, Doc{1, true, false}}) {
    TScandoc d;
    d.status = c.status;
    d.deleted = c.deleted;
    EXPECT_EQ(InBasket(d), c.listed) << c.status << " " << c.deleted;
  }
  for (const auto& [matched, listed] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    TBankflow b;
    b.matched = matched;
    EXPECT_EQ(InOpenBankLines(b), listed) << matched;
  }
}

// An unknown state gives no tint at all, which callers must tell apart from the white of state 0.
TEST(WorkspaceFilters, RowTintsByState) {
  EXPECT_EQ(MatchingStateTint(0), 0xFFFFFFu);
  EXPECT_EQ(MatchingStateTint(1), 0x52ACDCu);
  EXPECT_EQ(MatchingStateTint(2), 0xB3FFB3u);
  EXPECT_EQ(MatchingStateTint(3), std::nullopt);
  EXPECT_EQ(MatchingStateTint(-1), std::nullopt);
}

class WorkspaceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Post 3 exists without a code and post 99 is never created, so the two ways of having no
    // account class can be told apart.
    StoreBuilder(store).Post(1, "601000").Post(2, "706000").Post(3, "").Post(4, "512000");
    Document(10, 0, 1);
    Document(11, 1, 1);   // an expense, partly matched
    Document(12, 1, 2);   // a revenue, partly matched
    Document(13, 1, 99);  // its post is gone
    Document(14, 1, 3);   // a post without a code
    Document(15, 1, 4);
    Document(16, 0, 99);  // still in the basket: nothing checked
    Line(20, 0, 150.0, 0);    // a credit
    Line(21, 80.0, 0, 1);     // a debit, partly matched
    Line(22, 0, 0, 0);        // nothing either way
    Link(11, 21, 30.0, 0.0);
    Link(11, 0, 5.0, 0.0);     // booked without a bank line: counts for the document
    Link(12, 21, 0.0, 12.5);
  }
  // The number differs from the id by 100, so a text that printed the id by mistake would not
  // match.
  void Document(int id, int status, int post) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = id;
    doc->number = id + 100;
    doc->status = status;
    doc->category_id = post;
    store.AddScandoc(std::move(doc));
  }
  // Debit comes before credit here, while Link takes credit before debit. Swapped arguments would
  // still compile and turn the signs around.
  void Line(int id, double debit, double credit, int matched) {
    StoreBuilder(store).Add(&Store::bankflowList, [&](TBankflow& b) {
      b.id = id;
      b.debit = debit;
      b.credit = credit;
      b.matched = matched;
    });
  }
  void Link(int doc, int line, double credit, double debit) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = doc;
    m->bankflow_id = line;
    m->credit = credit;
    m->debit = debit;
    store.matchLineList.push_back(std::move(m));
  }
  // The document is dereferenced unchecked, so the id must be one added in SetUp. Bank returns the
  // pointer as found, which may be null.
  const TScandoc& Doc(int id) const { return *store.FindScandoc(id); }
  const TBankflow* Bank(int id) const { return store.FindBankflow(id); }
  Store store;
};

// The matched part shows for partly matched items only, as credit less debit: document 11 has 30 +
// 5 = 35.00, and document 12 has 0 - 12.5 = -12.50. A bank line with nothing on either side reads
// as a debit of 0.00.
TEST_F(WorkspaceStore, BoxTextsInBothLanguages) {
  struct Case {
    int doc;
    int lang;
    const char* text;
  };
  for (const Case c : {Case{10, 1, "Numéro 110"}, Case{10, 0, "Number 110"},
                       Case{11, 1, "Numéro 111\nPartiellement pointé 35.00"},
                       Case{12, 0, "Number 112\nPartially matched -12.50"}})
    EXPECT_EQ(BoxDocumentText(store, Doc(c.doc), c.lang), c.text) << c.doc << " " << c.lang;

  struct LineCase {
    int line;
    int lang;
    const char* text;
  };
  for (const LineCase c : {LineCase{20, 1, "Crédit: 150.00"}, LineCase{20, 0, "Credit: 150.00"},
                           LineCase{21, 1, "Débit: 80.00\nPartiellement\npointé 17.50"},
                           LineCase{21, 0, "Debit: 80.00\nPartially\nmatched 17.50"},
                           LineCase{22, 1, "Débit: 0.00"}})
    EXPECT_EQ(BoxBankLineText(store, *Bank(c.line), c.lang), c.text) << c.line << " " << c.lang;
}

TEST_F(WorkspaceStore, MatchedSumsAddCreditLessDebitPerSide) {
  EXPECT_DOUBLE_EQ(MatchedSumOfBankLine(store, 21), 17.5);
  EXPECT_DOUBLE_EQ(MatchedSumOfBankLine(store, 20), 0.0);
  // Id 0 is no special case: it adds up the links booked without a bank line, here the 5.0 of
  // document 11.
  EXPECT_DOUBLE_EQ(MatchedSumOfBankLine(store, 0), 5.0);
}

// What is checked first shows in the verdicts. A document in the basket passes before its post is
// looked up, as 16 does with its post missing, and so does one without a bank line, as 13 does.
// Only then does a missing post count, and after it the class of the code against the side of the
// line.
TEST_F(WorkspaceStore, DirectionCheck) {
  struct Case {
    int doc;
    int line;  // 0: none
    DirectionVerdict verdict;
  };
  for (const Case c : {
           Case{11, 20, DirectionVerdict::NeedsDebit},   // expense with a credit
           Case{11, 21, DirectionVerdict::Ok},           // expense with a debit
           Case{11, 22, DirectionVerdict::Ok},           // nothing either way
           Case{12, 21, DirectionVerdict::NeedsCredit},  // revenue with a debit
           Case{12, 20, DirectionVerdict::Ok},
           Case{12, 22, DirectionVerdict::Ok},
           Case{11, 0, DirectionVerdict::Ok},            // no bank line: no direction
           Case{13, 20, DirectionVerdict::UnknownPost},
           Case{13, 0, DirectionVerdict::Ok},
           Case{14, 20, DirectionVerdict::Ok},           // no code: no class to go by
           Case{15, 20, DirectionVerdict::Ok},
           Case{10, 20, DirectionVerdict::Ok},           // still in the basket
           Case{16, 20, DirectionVerdict::Ok},           // in the basket, post gone: not read
       })
    EXPECT_EQ(CheckMatchingDirection(store, Doc(c.doc), c.line ? Bank(c.line) : nullptr), c.verdict)
        << c.doc << " with " << c.line;
}

TEST_F(WorkspaceStore, RunRefusalsNameTheReason) {
  // No refusal becomes an empty text, so a case that wrongly passes fails its comparison instead
  // of dereferencing an empty optional.
  auto text = [](const std::optional<MessagePair>& m, int lang) { return m ? std::string((*m)[lang]) : ""; };
  EXPECT_EQ(text(RunRefusal(store, nullptr, Bank(20)), 1), "Vous avez oublié de sélectionner le document !");
  EXPECT_EQ(text(RunRefusal(store, nullptr, nullptr), 0), "Document is not selected!");
  EXPECT_EQ(text(RunRefusal(store, &Doc(11), Bank(20)), 0), "Document require debit type bankflow");
  EXPECT_EQ(text(RunRefusal(store, &Doc(11), Bank(20)), 1), "Le document sélectionnée nécessite une ligne \"débit\"");
  EXPECT_EQ(text(RunRefusal(store, &Doc(12), Bank(21)), 0), "Document require credit type bankflow");
  EXPECT_EQ(text(RunRefusal(store, &Doc(12), Bank(21)), 1), "Le document sélectionnée nécessite une ligne \"crédit\"");
  for (int lang : {0, 1}) {
    const std::string unknown = text(RunRefusal(store, &Doc(13), Bank(20)), lang);
    // Without this, an empty message on both sides would pass the comparison below.
    EXPECT_FALSE(unknown.empty());
    EXPECT_EQ(unknown, msgMatchingPostUnknown[lang]);
  }
  EXPECT_EQ(RunRefusal(store, &Doc(10), nullptr), std::nullopt);
  EXPECT_EQ(RunRefusal(store, &Doc(11), Bank(21)), std::nullopt);
}

// The boolean picks the side shown: true describes the bank line, false the document. The document
// line takes the name from the extra info, EDF mars, over the document's own. Reasons are listed
// one per line for the flags that are set, and the other two flags add nothing.
TEST(SuggestionTexts, ShowTheOtherSideAndTheReasons) {
  Store store;
  auto doc = std::make_unique<TScandoc>();
  doc->id = 5;
  doc->number = 42;
  doc->name = "Facture EDF";
  store.AddScandoc(std::move(doc));
  StoreBuilder(store).Add(&Store::docExtraInfoList, [](TDocExtraInfo& x) {
    x.doc_id = 5;
    x.amount = 1234.5;
    x.name = "EDF mars";
  });
  StoreBuilder(store).Add(&Store::bankflowList, [](TBankflow& b) {
    b.id = 9;
    b.debit = 1234.5;
    b.date1 = EncodeDate(2026, 3, 10);
    b.label = "PRLV EDF";
  });
  SuggestedPair pair;
  pair.scandocId = 5;
  pair.bankflowId = 9;
  pair.sameAmount = true;
  pair.nameInLabel = true;
  EXPECT_EQ(SuggestionText(store, pair, true, 1), "= Débit 1 234.50  10/03/2026  PRLV EDF");
  EXPECT_EQ(SuggestionText(store, pair, false, 0), "= 1 234.50  Number 42  EDF mars");
  EXPECT_EQ(SuggestionReasons(pair, 0), "Same amount to the cent\nThe contact is named in the bank label");
  pair.sameAmount = false;
  EXPECT_EQ(SuggestionText(store, pair, true, 0).rfind("\xE2\x89\x88 Debit", 0), 0u);
  // Suggestions hold ids rather than pointers, so a bank line that has since gone gives an empty
  // text.
  pair.bankflowId = 77;  // gone since the suggestions were made
  EXPECT_EQ(SuggestionText(store, pair, true, 0), "");
}

}  // namespace
}  // namespace velmora
