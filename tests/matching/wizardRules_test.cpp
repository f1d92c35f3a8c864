/*
 * Tests the rules for filing a document under an accounting post, from the choice of post through
 * the split of amounts to the text of the request. The classification tests run
 * CheckClassification on a small chart, one fiscal period, a document and two bank lines, which
 * the fixture rebuilds for each test. The amount tests start with Prepare, because typed edits,
 * SelectFullyMatched and Validate work from the remaining amount and rate it sets. The request
 * tests fill a MatchingRequest by hand and compare the produced text, so the order of elements
 * matters as much as their values.
 */
#include "matching/wizardRules.h"

#include <ostream>

#include <gtest/gtest.h>

#include "sales/invoiceRules.h"
#include "shell/utils.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// A chart with a post per case: an expense (debit), a revenue (credit), an
// administrative post, one refused for matching, one with a sub-post, one on
// an unknown account and a sales post for internal invoices.
class WizardStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The outer call picks the side: 1 for debit, 2 for credit, 0 for neither. The inner lambda
    // copies debOrCred because that parameter is gone by the time the builder runs it.
    const auto matching = [](int debOrCred) {
      return [debOrCred](TAccountCode& a) {
        a.matching = 1;
        a.debOrCred = debOrCred;
      };
    };
    // Posts reach their account through the code alone: post 7 finds none under 123456, while 5
    // and 6 share 607000, with 5 given as the parent of 6. The number after an account code is its
    // folder, which a passing check must hand back.
    StoreBuilder(store)
        .Account("601000", 11, "any", matching(1))
        .Account("706000", 41, "any", matching(2))
        .Account("900000", 81, "any", matching(0))
        .Account("625000", 21, "any", [](TAccountCode& a) { a.matching = 0; })
        .Account("607000", 12, "any", matching(0))
        .Account("512000", 51, "any", matching(0))
        .Post(1, "601000", 0, "Achats")
        .Post(2, "706000", 0, "Prestations")
        .Post(3, "900000", 0, "Administratif")
        .Post(4, "625000", 0, "Déplacements")
        .Post(5, "607000", 0, "Marchandises")
        .Post(6, "607000", 5, "Marchandises revendues")
        .Post(7, "123456", 0, "Sans compte")
        .Post(8, "512000", 0, "Banque");
    auto period = std::make_unique<TFiscalPeriod>();
    period->date_start = EncodeDate(2012, 10, 1);
    period->date_end = EncodeDate(2013, 9, 30);
    // The store keeps a raw pointer here, so it is taken before the move empties the local. Moving
    // the unique_ptr into the list hands over ownership without relocating the period, so the
    // pointer stays good.
    store.SetCurrentFiscalPeriod(period.get());
    store.fiscalPeriodList.push_back(std::move(period));
    doc.id = 10;
    debitLine.id = 20;
    debitLine.debit = 120;
    debitLine.date1 = EncodeDate(2013, 1, 15);
    creditLine.id = 21;
    creditLine.credit = 80;
    creditLine.date1 = EncodeDate(2013, 1, 16);
  }

  // Runs one attempt with the fixture's document, which a test may alter first. The defaults
  // describe a post at level 2, no folder chosen earlier and a date inside the period, so a test
  // names only what it varies. A null line means filing without a bank line.
  ClassifyResult Check(int postId, const TBankflow* line, int level = 2, int folder = 0,
                       DateTime date = EncodeDate(2013, 2, 1)) {
    ClassifyInput input;
    input.nodeLevel = level;
    input.postId = postId;
    input.operationDate = date;
    input.name = "Facture";
    return CheckClassification(store, doc, line, folder, input);
  }

  Store store;
  TScandoc doc;
  TBankflow debitLine, creditLine;
};

// One row of the table. The suffix is what follows the message in both languages, such as the
// account code 625000. nextStep is compared for passing rows only, so the 0 in refused rows has no
// meaning.
struct ClassifyCase {
  const char* what;
  int postId;
  int level;
  int line;  // 0 none, 1 debit, 2 credit
  int docStatus;
  int docInvoice;
  int chosenFolder;
  DateTime date;
  MessagePair message;  // empty: passes
  std::string suffix;
  int nextStep;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. A failing row is then reported by its name instead of a dump of its bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.what; }

class ClassifyChecks : public WizardStore, public ::testing::WithParamInterface<ClassifyCase> {};

// A pass must return the post and its account's folder, not the folder chosen before: the basket
// row goes in with 41 and post 1 comes out with 11. A refusal must give the exact text in both
// languages.
TEST_P(ClassifyChecks, StopAtTheFirstFailureWithItsMessage) {
  const ClassifyCase& c = GetParam();
  doc.status = c.docStatus;
  doc.invoice_id = c.docInvoice;
  const TBankflow* line = c.line == 1 ? &debitLine : c.line == 2 ? &creditLine : nullptr;
  const ClassifyResult got = Check(c.postId, line, c.level, c.chosenFolder, c.date);
  if (c.message.en.empty()) {
    EXPECT_TRUE(got.check.passed) << got.check.Text(kLanguageEnglish);
    EXPECT_EQ(got.nextStep, c.nextStep);
    EXPECT_EQ(got.chosenPostId, c.postId);
    // Both lookups are dereferenced unchecked, so a row expected to pass needs a post that exists
    // on an account that exists.
    EXPECT_EQ(got.chosenFolderId, store.FindAccountCode(store.FindPost(c.postId)->accountingCode)->folder_id);
    return;
  }
  EXPECT_FALSE(got.check.passed);
  EXPECT_EQ(got.check.Text(kLanguageEnglish), std::string(c.message.en) + c.suffix);
  EXPECT_EQ(got.check.Text(kLanguageFrench), std::string(c.message.fr) + c.suffix);
  // Nothing of a refused attempt is kept for the next one.
  EXPECT_EQ(got.chosenPostId, 0);
  EXPECT_EQ(got.chosenFolderId, 0);
}

const DateTime kInPeriod = EncodeDate(2013, 2, 1);
// The first day after the period, which ends on 30 September 2013, so an end bound that is one day
// too generous makes the date row fail.
const DateTime kOutOfPeriod = EncodeDate(2013, 10, 1);

// Rows come in pairs that change one condition. Folder 41 against post 1's 11 is refused at status
// 1 and accepted at status 0; the late date is refused without a bank line and accepted with one.
// Posts 3 and 8 both have debOrCred 0, yet only 3 is refused with a bank line, so that value alone
// cannot decide the case. Passing rows lead to step 3 with a bank line and to step 5 without.
INSTANTIATE_TEST_SUITE_P(
    Steps, ClassifyChecks,
    ::testing::Values(
        ClassifyCase{"nothing selected", 0, -1, 0, 0, 0, 0, kInPeriod, msgSelectPoste, "", 0},
        ClassifyCase{"a folder node", 1, 1, 0, 0, 0, 0, kInPeriod, msgSelectPoste, "", 0},
        ClassifyCase{"a post with a sub-post", 5, 2, 1, 0, 0, 0, kInPeriod, msgChooseOneOfSubPoste, "", 0},
        ClassifyCase{"an unknown account", 7, 2, 1, 0, 0, 0, kInPeriod, msgSelectedProductIsNotContainsValid, "", 0},
        ClassifyCase{"an account closed to matching", 4, 2, 1, 0, 0, 0, kInPeriod, msgCannotMatchWithAccountingCode,
                     "625000", 0},
        ClassifyCase{"another family for a partly matched document", 1, 2, 1, 1, 0, 41, kInPeriod,
                     msgAttentionLePosteChoisiNEst, "", 0},
        ClassifyCase{"the same family for a partly matched document", 1, 2, 1, 1, 0, 11, kInPeriod, {}, "", 3},
        ClassifyCase{"another family while still in the basket", 1, 2, 1, 0, 0, 41, kInPeriod, {}, "", 3},
        ClassifyCase{"a date out of the period without a bank line", 3, 2, 0, 0, 0, 0, kOutOfPeriod,
                     msgSelectedOperationDateOutOfFiscal, "", 0},
        ClassifyCase{"a date out of the period with a bank line", 1, 2, 1, 0, 0, 0, kOutOfPeriod, {}, "", 3},
        ClassifyCase{"an internal invoice on an expense", 1, 2, 1, 0, 9, 0, kInPeriod, msgInvoiceCanNotBeMatchedWith,
                     "", 0},
        ClassifyCase{"an internal invoice on a sale", 2, 2, 2, 0, 9, 0, kInPeriod, {}, "", 3},
        ClassifyCase{"a debit post with a credit line", 1, 2, 2, 0, 0, 0, kInPeriod,
                     msgSelectedItemContainsDebitTypeAccounting, "", 0},
        ClassifyCase{"a credit post with a debit line", 2, 2, 1, 0, 0, 0, kInPeriod,
                     msgSelectedItemContainsCreditTypeAccounting, "", 0},
        ClassifyCase{"an administrative post with a bank line", 3, 2, 1, 0, 0, 0, kInPeriod,
                     msgBankLineNeedsFinancialPost, "", 0},
        ClassifyCase{"a financial post without a bank line", 1, 2, 0, 0, 0, 0, kInPeriod, msgYouDontChooseBankRowSo,
                     "", 0},
        ClassifyCase{"an administrative post without a bank line", 3, 2, 0, 0, 0, 0, kInPeriod, {}, "", 5},
        ClassifyCase{"a sub-post", 6, 3, 1, 0, 0, 0, kInPeriod, {}, "", 3},
        ClassifyCase{"a post of both sides with a credit line", 8, 2, 2, 0, 0, 0, kInPeriod, {}, "", 3}));

TEST_F(WizardStore, TextsTheServiceCannotReadAreRefused) {
  ClassifyInput input;
  input.nodeLevel = 2;
  input.postId = 1;
  // The hex escape ends before the t, which is no hex digit, so the name holds one control
  // character, 0x01. XML 1.0 has no way to carry it, even escaped. Post 1 with the debit line
  // passes in the table above, which leaves the name as the reason for refusal.
  input.name = std::string("Fac\x01ture");
  const ClassifyResult got = CheckClassification(store, doc, &debitLine, 0, input);
  EXPECT_FALSE(got.check.passed);
  EXPECT_EQ(got.check.message.en, msgTextCannotBeSent.en);
}

// Accounts in folders 11 and 12 come out under the folder with id 1. Folder 2 is absent from the
// outline, as is post 4, whose account is closed to matching. Posts are expected right after their
// folder and a sub-post right after its post.
TEST_F(WizardStore, TheTreeShowsSubPostsUnderTheirPost) {
  for (int id : {1, 2}) {
    auto folder = std::make_unique<TFolder>();
    folder->id = id;
    folder->desc = id == 1 ? "Achats" : "Frais généraux";
    store.folderList.push_back(std::move(folder));
  }
  const PostsTree tree = MatchingPostsTree(store, "Poste");
  std::vector<std::string> outline;
  for (const PostsTreeNode& node : tree.nodes) outline.push_back(std::to_string(node.level) + " " + node.label);
  EXPECT_EQ(outline, (std::vector<std::string>{"0 Poste", "1 Achats", "2 Achats", "2 Marchandises",
                                               "3 Marchandises revendues"}));
  // Children and parent hold positions in tree.nodes, not post ids: Marchandises is post 5 at
  // position 3, and its sub-post 6 is at position 4. Reordering the nodes would break these links.
  EXPECT_EQ(tree.nodes[3].children, std::vector<int>{4});
  EXPECT_EQ(tree.nodes[4].parent, 3);
}

// --- the amount step ---

struct AmountCase {
  const char* what;
  double debit;
  double credit;
  double matchedDebit;  // links already on the bank line
  double rate;
  const char* code;
  double beforeTax;
  double vat;
  double remaining;
  bool avoirVisible;
  bool avoirChecked;
  bool modifyEnabled;
};

void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.what; }

class AmountPrepare : public ::testing::TestWithParam<AmountCase> {};

// The amount left is what the bank line holds less what its links took, without its sign: 100 less
// 40 leaves 60, and 100 less 150 gives 50. It is then split by the rate, so 60 at 20 % becomes 50
// and 10. Going past the line's amount ticks the credit-note box on 601000, but not on 512000,
// where the box is hidden.
TEST_P(AmountPrepare, SplitsWhatIsLeftOfTheBankLine) {
  const AmountCase& c = GetParam();
  Store store;
  TBankflow line;
  line.id = 3;
  line.debit = c.debit;
  line.credit = c.credit;
  line.label = "PRLV EDF";
  // The partly matched state and the link are set together, so the line's state agrees with the
  // links that the remaining amount is worked out from.
  if (c.matchedDebit != 0) {
    line.matched = 1;
    auto link = std::make_unique<TMatchLine>();
    link->bankflow_id = 3;
    link->debit = c.matchedDebit;
    store.matchLineList.push_back(std::move(link));
  }
  TScandoc doc;
  doc.id = 1;
  TProductAndServices post;
  post.accountingCode = c.code;
  post.vat = c.rate;
  AmountStepModel m;
  m.Prepare(store, line, doc, post);
  // Amounts are compared as whole cents, so binary noise in a quotient such as 100 / 1.196 cannot
  // fail a row.
  EXPECT_EQ(AmountToCents(m.shown.beforeTax), AmountToCents(c.beforeTax));
  EXPECT_EQ(AmountToCents(m.shown.vat), AmountToCents(c.vat));
  EXPECT_EQ(AmountToCents(m.shown.ttc), AmountToCents(c.remaining));
  EXPECT_EQ(AmountToCents(m.remaining), AmountToCents(c.remaining));
  EXPECT_EQ(AmountToCents(m.ttcReference), AmountToCents(c.remaining));
  EXPECT_EQ(m.avoirVisible, c.avoirVisible);
  EXPECT_EQ(m.avoirChecked, c.avoirChecked);
  EXPECT_EQ(m.modifyEnabled, c.modifyEnabled);
  // The document has no extra info record, hence no amount of its own for the bank line to exceed.
  EXPECT_TRUE(m.warning.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountPrepare,
    ::testing::Values(AmountCase{"120 at 20 %", 120, 0, 0, 20, "601000", 100, 20, 120, true, false, true},
                      AmountCase{"100 at 19.6 %", 100, 0, 0, 19.6, "601000", 83.61, 16.39, 100, true, false, true},
                      AmountCase{"a credit line", 0, 50, 0, 0, "706000", 50, 0, 50, true, false, false},
                      AmountCase{"40 of 100 already matched", 100, 0, 40, 20, "601000", 50, 10, 60, true, false, true},
                      AmountCase{"150 of 100 already matched", 100, 0, 150, 20, "601000", 41.67, 8.33, 50, true, true,
                                 true},
                      AmountCase{"over-matched without the credit-note box", 100, 0, 150, 0, "512000", 50, 0, 50,
                                 false, false, true}));

// The rate defaults to 0, which leaves the whole amount before tax, for tests that are not about
// the split.
AmountStepModel PrepareOn(const Store& store, const TBankflow& line, const TScandoc& doc, const char* code,
                          double rate = 0) {
  TProductAndServices post;
  post.accountingCode = code;
  post.vat = rate;
  AmountStepModel m;
  m.Prepare(store, line, doc, post);
  return m;
}

// Codes starting with 7 are refused except those starting with 76 or 77. A bare 7 is refused too,
// so a short code must not be read past its end, and an empty code is allowed.
TEST(AmountStep, ModifyIsRefusedOnlyForRevenuesOtherThanFinancialAndExceptional) {
  for (const char* code : {"706000", "701000", "7"}) EXPECT_FALSE(ModifyAllowed(code)) << code;
  for (const char* code : {"761000", "771000", "601000", "445710", "900000", ""}) EXPECT_TRUE(ModifyAllowed(code)) << code;
}

TEST(AmountStep, TheMemoTellsTheLineAndWhatIsMatched) {
  Store store;
  auto link = std::make_unique<TMatchLine>();
  link->bankflow_id = 3;
  link->debit = 40;
  store.matchLineList.push_back(std::move(link));
  TBankflow line;
  line.id = 3;
  line.debit = 100;
  line.label = "CB STATION";
  line.matched = 1;
  const AmountStepModel m = PrepareOn(store, line, TScandoc(), "606000");
  // The debit and the credit are both listed with two decimals, even the one that is zero. The
  // last line sets the 40.00 already linked against the 100.00 of the bank line.
  EXPECT_EQ(m.memoLines, (std::vector<std::string>{"Libellé: CB STATION", "Débit: 100.00", "Crédit: 0.00",
                                                   "40.00 / 100.00 is matched"}));
}

TEST(AmountStep, WarnsOnlyWhenTheBankPaysMoreThanTheDocument) {
  // The limit is strict: 120 from the bank warns against a document of 100, but not against one of
  // exactly 120. The first pair spells out its type so that the bare braces after it can be
  // deduced.
  for (const auto& [documentAmount, warned] : {std::pair{100.0, true}, {120.0, false}, {150.0, false}}) {
    Store store;
    StoreBuilder(store).Add(&Store::docExtraInfoList, [documentAmount](TDocExtraInfo& i) {
      i.doc_id = 1;
      i.amount = documentAmount;
    });
    TBankflow line;
    line.debit = 120;
    TScandoc doc;
    doc.id = 1;
    const AmountStepModel m = PrepareOn(store, line, doc, "601000");
    EXPECT_EQ(!m.warning.passed, warned) << documentAmount;
    if (warned) {
      EXPECT_EQ(m.warning.Text(kLanguageFrench), "Attention le montant de la banque est supérieur");
    }
  }
}

// An ordinary internal invoice locks the box as well, only unticked. The lock follows from the
// document having an invoice, and the tick from that invoice's type.
TEST(AmountStep, AnInternalCreditNoteChecksTheBoxAndLocksIt) {
  for (int type : {kInvoiceTypeInvoice, kInvoiceTypeCreditNote}) {
    Store store;
    StoreBuilder(store).Add(&Store::invoiceList, [type](TInvoice& i) {
      i.id = 9;
      i.invoice_type = type;
    });
    TBankflow line;
    line.credit = 60;
    TScandoc doc;
    doc.invoice_id = 9;
    const AmountStepModel m = PrepareOn(store, line, doc, "706000");
    EXPECT_EQ(m.avoirChecked, type == kInvoiceTypeCreditNote);
    EXPECT_FALSE(m.avoirEnabled);
  }
}

// The store, bank line and document are gone once this returns, so tests that go on using the
// model rely on it holding no pointer or reference to them.
AmountStepModel Prepared(double bankAmount, double rate) {
  TBankflow line;
  line.debit = bankAmount;
  return PrepareOn(Store(), line, TScandoc(), "601000", rate);
}

TEST(AmountStep, FullyMatchedAgainSplitsWithoutLosingACent) {
  AmountStepModel m = Prepared(100, 19.6);
  m.SelectFullyMatched();
  EXPECT_EQ(Fixed2(m.shown.beforeTax), "83.61");
  EXPECT_EQ(Fixed2(m.shown.vat), "16.39");
  // Each part rounded on its own would make 100.06 of 100.05.
  m = Prepared(100.05, 20);
  m.SelectFullyMatched();
  // 100.05 / 1.2 is 83.375, rounded to 83.38, and the tax is the rest, 100.05 - 83.38 = 16.67.
  // Worked out alone the tax would be 16.675 and round up to 16.68.
  EXPECT_EQ(Fixed2(m.shown.beforeTax), "83.38");
  EXPECT_EQ(Fixed2(m.shown.vat), "16.67");
  EXPECT_EQ(Fixed2(m.shown.ttc), "100.05");
}

// Typing a total moves the reference, and the other two edits keep it and adjust the opposite
// part: with 60.00 fixed, 55 before tax leaves 5.00 of tax, and 12.5 of tax leaves 47.50.
TEST(AmountStep, EditsRecomputeFromWhatWasTyped) {
  AmountStepModel m = Prepared(120, 20);
  EXPECT_TRUE(m.TtcTyped("60.004"));
  EXPECT_EQ(Fixed2(m.ttcReference), "60.00");
  EXPECT_EQ(Fixed2(m.shown.beforeTax), "50.00");
  EXPECT_EQ(Fixed2(m.shown.vat), "10.00");
  EXPECT_TRUE(m.BeforeTaxTyped("55"));
  EXPECT_EQ(Fixed2(m.shown.vat), "5.00");
  EXPECT_TRUE(m.VatTyped("12.5"));
  EXPECT_EQ(Fixed2(m.shown.beforeTax), "47.50");
  const AmountFigures before = m.shown;
  // A word, a decimal comma and a number beyond the range of a double are each refused by all
  // three edits, and must leave the earlier figures as they were.
  for (const char* bad : {"abc", "12,5", "1e400"}) {
    EXPECT_FALSE(m.TtcTyped(bad)) << bad;
    EXPECT_FALSE(m.BeforeTaxTyped(bad)) << bad;
    EXPECT_FALSE(m.VatTyped(bad)) << bad;
  }
  EXPECT_EQ(m.shown.beforeTax, before.beforeTax);
  EXPECT_EQ(Fixed2(m.ttcReference), "60.00");
}

struct ValidateCase {
  const char* ht;
  const char* vat;
  const char* ttc;
  bool avoir;
  std::string message;  // French; "" passes
};

// The limit is the 120.00 left on the line, and ticking the credit note lifts it, which is also
// why 1 000.00 passes. The row with 121 breaks both the sum and the limit, so its message shows
// that the sum is checked first. In the negative row -1 + 21 does equal 20, so only the sign is at
// fault.
TEST(AmountStep, ValidateChecksTheTypedAmounts) {
  const AmountStepModel m = Prepared(120, 20);
  const ValidateCase cases[] = {
      {"100.00", "20.00", "120.00", false, ""},
      {"100.01", "20.00", "120.01", false, "Le montant TTC est trop grand 120.00"},
      {"100.01", "20.00", "120.01", true, ""},
      {"100", "20", "121", false, "Le montant TTC n'est pas égal au montant HT plus la TVA"},
      {"-1", "21", "20", false, "Amount can not be negative"},
      {"cent", "20", "120", false, "Montant non valide"},
      {"1 000.00", "0", "1 000.00", true, ""},
  };
  for (const ValidateCase& c : cases) {
    AmountFigures read;
    const StepCheck got = m.Validate(c.ht, c.vat, c.ttc, c.avoir, read);
    EXPECT_EQ(got.Text(kLanguageFrench), c.message) << c.ht << " " << c.vat << " " << c.ttc;
  }
}

// --- the request ---

TEST(MatchingRequestData, WithoutABankLine) {
  MatchingRequest r;
  r.accountingCode = "900000";
  r.invoiceId = 0;
  r.scandocId = 12;
  r.chosenFolderId = 81;
  r.chosenPostId = 3;
  r.name = "Bail <commercial>";
  r.comment = "Loyers & charges";
  r.pickerDate = EncodeDate(2013, 3, 5);
  r.operationDate = EncodeDate(2013, 3, 5);
  r.keepInBasket = true;  // never sent in this form
  EXPECT_EQ(MatchingRequestData(r).str(),
            "<accountingcode>900000</accountingcode><invoice_id>0</invoice_id><matching_type>0</matching_type>"
            "<scandoc_id>12</scandoc_id><subtype_id>81</subtype_id><category_id>3</category_id>"
            "<name>Bail &lt;commercial&gt;</name><comment>Loyers &amp; charges</comment><date>2013-03-05</date>");
}

TEST(MatchingRequestData, WithABankLine) {
  MatchingRequest r;
  r.withBankLine = true;
  r.accountingCode = "601000";
  r.invoiceId = 4;
  r.scandocId = 12;
  r.chosenFolderId = 11;
  r.chosenPostId = 1;
  r.bankflowId = 20;
  r.name = "EDF";
  r.comment = "";
  r.pickerDate = EncodeDate(2013, 1, 15);
  r.operationDate = EncodeDate(2013, 1, 15);
  r.keepInBasket = false;
  r.matchedAmount = 83.61;
  r.matchedVat = 16.39;
  // With a bank line the date element appears twice, after the folder and again at the end. The
  // avoir element is left out while the flag is false, rather than sent as 0.
  const std::string common =
      "<accountingcode>601000</accountingcode><invoice_id>4</invoice_id><matching_type>1</matching_type>"
      "<scandoc_id>12</scandoc_id><subtype_id>11</subtype_id><date>2013-01-15</date>"
      "<keep_in_basket>0</keep_in_basket><amount>83.61</amount><vat>16.39</vat><category_id>1</category_id>"
      "<bankflow_id>20</bankflow_id><name>EDF</name><comment></comment><date>2013-01-15</date>";
  EXPECT_EQ(MatchingRequestData(r).str(), common);
  r.avoir = true;
  r.keepInBasket = true;
  r.matchedAmount = 100;
  r.matchedVat = 0;
  std::string withAvoir = common + "<avoir>1</avoir>";
  // Each count is the length of the text being searched for, so it must change along with that
  // text. Whole amounts are expected without decimals: 100 and 0, not 100.00 and 0.00.
  withAvoir.replace(withAvoir.find("<keep_in_basket>0"), 17, "<keep_in_basket>1");
  withAvoir.replace(withAvoir.find("<amount>83.61"), 13, "<amount>100");
  withAvoir.replace(withAvoir.find("<vat>16.39"), 10, "<vat>0");
  EXPECT_EQ(MatchingRequestData(r).str(), withAvoir);
}

TEST(MatchingRequestData, AnUnknownPostSendsAccountZero) {
  MatchingRequest r;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: an empty account code is sent as 0.
  EXPECT_EQ(MatchingRequestData(r).str().rfind("<accountingcode>0</accountingcode><invoice_id>0</invoice_id>", 0), 0u);
}

TEST(WizardHelp, EightTexts) {
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(WizardHelpText(n).empty()) << n;
  EXPECT_TRUE(WizardHelpText(0).empty());
  EXPECT_TRUE(WizardHelpText(9).empty());
  // Eleven letters and the tab make the 12 characters, so the title must be followed directly by a
  // tab.
  EXPECT_EQ(WizardHelpText(3).substr(0, 12), "Commentaire\t");
}

}  // namespace
}  // namespace velmora
