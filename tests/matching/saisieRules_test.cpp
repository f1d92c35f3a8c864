/*
 * Drives the checks on a typed accounting entry and the XML request built from it, against a small
 * store filled by hand. Most cases start from one valid supplier invoice and alter it through a
 * lambda: the first table expects ValidateSaisie to refuse the result and BuildSaisieXml to give
 * no data, the second expects an exact request text. The multi-post panel has its own path, where
 * Next must accept a line before it counts and Reset clears the panel for another entry. Short
 * tests of date reading and amount formatting close the set.
 */
#include "matching/saisieRules.h"

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "documents/documentRules.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// A small chart: purchases (601, 602 at 5.5 %), sales (706), class 9, the
// staff account a contact of kind 3 books on, and a sub-post.
class SaisieRules : public ::testing::Test {
 protected:
  // The ids come back in the expected XML: a post's id as category_id and the number given with
  // its account as subtype_id, so post 1 on 601000 yields 1 and 10. Contact 13 books on 421000,
  // which post 4 carries; contact 14 names an account that no post here has.
  void SetUp() override {
    StoreBuilder(store_)
        .Account("601000", 10)
        .Account("602000", 11)
        .Account("706000", 40)
        .Account("901000", 52)
        .Account("421000", 71)
        .Post(1, "601000", 0, "Achats", [](TProductAndServices& p) { p.vat = 20; })
        .Post(2, "706000", 0, "Ventes", [](TProductAndServices& p) { p.vat = 20; })
        .Post(3, "901000", 0, "Engagements")
        .Post(4, "421000", 0, "Personnel")
        .Post(5, "602000", 0, "Fournitures", [](TProductAndServices& p) { p.vat = 5.5; })
        .Contact(10, kContactClient, "C10", [](TClient& c) { c.legalName = "Client"; })
        .Contact(11, kContactSupplier, "F11", [](TClient& c) { c.legalName = "Fournisseur"; })
        .Contact(12, kContactBoth, "B12")
        .Contact(13, kContactOther, "S13", [](TClient& c) { c.acc = "421000"; })
        .Contact(14, kContactOther, "S14", [](TClient& c) { c.acc = "999999"; })
        .Add(&Store::scandocList, [](TScandoc& d) {
          // Matches documentId in SupplierInvoice; its invoice_id of 0 is what the requests
          // repeat.
          d.id = 50;
          d.invoice_id = 0;
        })
        .Add(&Store::docExtraInfoList, [](TDocExtraInfo& i) {
          // Tied to the document by doc_id, not by its own id; the requests carry the 70 as
          // extra_info_id.
          i.id = 70;
          i.doc_id = 50;
        });
  }

  // A supplier invoice of 120 on the purchases post, valid as it stands.
  static SaisieInput SupplierInvoice() {
    // The spaces around the name and the number are deliberate input: the requests must carry both
    // trimmed.
    SaisieInput in;
    in.documentId = 50;
    in.contactId = 11;
    in.postChoice = PostChoice::Post;
    in.postId = 1;
    in.transaction = kSaisieSupplierInvoice;
    in.name = " Facture EDF ";
    in.comment = "janvier";
    in.number = " F-001 ";
    in.amountText = "120";
    in.beforeTaxText = "100.00";
    in.vatText = "20.00";
    // The numbering of the rows crosses that of the tags. This first row is written as both date
    // and date2 (2013-03-05), and the second row, the due date, as date1 (2013-04-04).
    in.day1 = 5, in.month1 = 3, in.year1 = "2013";
    in.day2 = 4, in.month2 = 4, in.year2 = "2013";
    return in;
  }

  // GoogleTest builds a new fixture object for each test, so a change to the store cannot reach
  // the next case.
  Store store_;
};

// One change to a valid invoice and the full answer it must bring. detail is the variable part of
// the message: the date as typed with day and month padded to two digits, or the number of a
// multi-post line counted from 1. It is empty where the message needs neither.
struct Refusal {
  const char* name;
  std::function<void(SaisieInput&)> change;
  MessagePair message;
  std::string detail;
  SaisieField field;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// SaisieRules already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SaisieRefusals : public SaisieRules, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SaisieRefusals, FirstFailingRuleAnswers) {
  const Refusal& r = GetParam();
  SaisieInput in = SupplierInvoice();
  r.change(in);
  const SaisieCheck check = ValidateSaisie(store_, in);
  // Fatal on purpose: message, detail and field mean nothing for an entry that passed.
  ASSERT_FALSE(check.passed);
  EXPECT_EQ(check.message.fr, r.message.fr);
  EXPECT_EQ(check.detail, r.detail);
  EXPECT_EQ(check.field, r.field);
  // Nothing is built for an entry the checks refuse.
  EXPECT_TRUE(BuildSaisieXml(store_, in).data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entry, SaisieRefusals,
    ::testing::Values(
        Refusal{"no contact", [](SaisieInput& in) { in.contactId = 0; }, msgContactMustBeSelected, "",
                SaisieField::Contact},
        Refusal{"contact gone", [](SaisieInput& in) { in.contactId = 99; }, msgContactMustBeSelected, "",
                SaisieField::Contact},
        Refusal{"kind 3 account without top post", [](SaisieInput& in) { in.contactId = 14; },
                msgContactAccountIncorrect, "", SaisieField::Contact},
        Refusal{"kind 3 unreadable amount",
                [](SaisieInput& in) {
                  // Contact 13 has a usable account, so the amount is left as the reason to
                  // refuse: a decimal comma is not read as a number.
                  in.contactId = 13;
                  in.transaction = kSaisieReceipt;
                  in.amountText = "12,5";
                },
                msgIncorrectAmountTTC, "", SaisieField::Amount},
        Refusal{"no post", [](SaisieInput& in) { in.postChoice = PostChoice::None; }, msgSelectPoste, "",
                SaisieField::Post},
        Refusal{"a family node", [](SaisieInput& in) { in.postChoice = PostChoice::Branch; },
                msgChooseOneOfSubPoste, "", SaisieField::Post},
        Refusal{"post no longer in the chart", [](SaisieInput& in) { in.postId = 77; }, msgPostNoLongerExists, "",
                SaisieField::Post},
        Refusal{"monetary on class 9", [](SaisieInput& in) { in.postId = 3; }, msgTransactionPostMismatch, "",
                SaisieField::Post},
        Refusal{"non-monetary outside class 9", [](SaisieInput& in) { in.transaction = kSaisieNonMonetary; },
                msgTransactionPostMismatch, "", SaisieField::Post},
        Refusal{"client credit note on a 6xx post",
                [](SaisieInput& in) {
                  // The contact is a client, as a client credit note requires, which leaves the
                  // purchases post 1 as the mismatch.
                  in.contactId = 10;
                  in.transaction = kSaisieClientCredit;
                },
                msgNeedSalesPost, "", SaisieField::Post},
        Refusal{"supplier invoice on a 7xx post", [](SaisieInput& in) { in.postId = 2; }, msgNeedPurchasePost, "",
                SaisieField::Post},
        Refusal{"negative amount", [](SaisieInput& in) { in.amountText = "-5"; }, msgIncorrectAmountTTC, "",
                SaisieField::Amount},
        Refusal{"empty amount", [](SaisieInput& in) { in.amountText = ""; }, msgIncorrectAmountTTC, "",
                SaisieField::Amount},
        Refusal{"supplier invoice of a client", [](SaisieInput& in) { in.contactId = 10; }, msgContactTypeMismatch,
                "", SaisieField::Contact},
        Refusal{"client invoice of a supplier",
                [](SaisieInput& in) {
                  // Post 2 is a sales post and so suits a client invoice; what fails is contact
                  // 11, who is a supplier.
                  in.transaction = kSaisieClientInvoice;
                  in.postId = 2;
                },
                msgContactTypeMismatch, "", SaisieField::Contact},
        Refusal{"blank number", [](SaisieInput& in) { in.number = "  "; }, msgInvoiceNumberEmpty, "",
                SaisieField::Number},
        Refusal{"unreadable before-tax", [](SaisieInput& in) { in.beforeTaxText = "cent"; }, msgBeforeTaxIncorrect,
                "", SaisieField::BeforeTax},
        Refusal{"empty VAT", [](SaisieInput& in) { in.vatText = ""; }, msgVatIncorrect, "", SaisieField::Vat},
        Refusal{"31 February", [](SaisieInput& in) { in.day1 = 31, in.month1 = 2; }, msgDateIncorrect,
                "31/02/2013", SaisieField::Date1},
        Refusal{"due year not a number", [](SaisieInput& in) { in.year2 = "20a3"; }, msgDateIncorrect, "04/04/20a3",
                SaisieField::Date2},
        Refusal{"multi-post without a used line",
                [](SaisieInput& in) {
                  in.multiPost = true;
                  // The line is filled in, but lastUsedLine keeps its default because Next was not
                  // called. Content alone does not make a line count.
                  in.multi.lines[0] = {1, "100", "20"};
                },
                msgMultiPostEmpty, "", SaisieField::MultiPost},
        Refusal{"multi-post line whose post left",
                [](SaisieInput& in) {
                  in.multiPost = true;
                  in.multi.lines[0] = {1, "100", "20"};
                  in.multi.lines[1] = {77, "50", "5"};
                  in.multi.lastUsedLine = 1;
                },
                msgMultiPostLinePost, "2", SaisieField::MultiPost},
        Refusal{"multi-post line on a sales post",
                [](SaisieInput& in) {
                  in.multiPost = true;
                  // A multi-post line obeys the same purchase or sales rule as a single post, but
                  // the refusal points at the panel and carries no line number.
                  in.multi.lines[0] = {2, "100", "20"};
                  in.multi.lastUsedLine = 0;
                },
                msgNeedPurchasePost, "", SaisieField::MultiPost},
        Refusal{"multi-post amount changed after Suivant",
                [](SaisieInput& in) {
                  in.multiPost = true;
                  in.multi.lines[0] = {1, "100", "20"};
                  // Setting lastUsedLine by hand stands for a line that Next had accepted before
                  // its amount was edited. Validation therefore has to read the counted lines
                  // again and cannot rely on the earlier acceptance.
                  in.multi.lines[1] = {5, "-50", "5.5"};
                  in.multi.lastUsedLine = 1;
                },
                msgMultiPostLineAmounts, "2", SaisieField::MultiPost}));

// The second check reuses the first entry with another contact; the later ones start again from
// SupplierInvoice, so that no earlier change helps them pass.
TEST_F(SaisieRules, AcceptsWhatTheRulesAllow) {
  SaisieInput in = SupplierInvoice();
  EXPECT_TRUE(ValidateSaisie(store_, in).passed);
  // A contact of both kinds fits either side.
  in.contactId = 12;
  EXPECT_TRUE(ValidateSaisie(store_, in).passed);
  // A non-monetary entry on class 9 needs neither amount nor number.
  in = SupplierInvoice();
  in.transaction = kSaisieNonMonetary;
  in.postId = 3;
  // The same text would be refused for a monetary entry; here the amount is not read as a
  // condition at all.
  in.amountText = "n/a";
  in.number = "";
  EXPECT_TRUE(ValidateSaisie(store_, in).passed);
  // A kind-3 non-monetary entry needs no amount and no post in the tree.
  in = SupplierInvoice();
  // The post is found through this contact's account, 421000, which is why the choice in the tree
  // can stay empty.
  in.contactId = 13;
  in.transaction = kSaisieNonMonetary;
  in.postChoice = PostChoice::None;
  in.amountText = "";
  EXPECT_TRUE(ValidateSaisie(store_, in).passed);
}

// xml is compared as a whole string, so the order of the tags, the spacing and the number format
// are part of what is expected.
struct XmlCase {
  const char* name;
  std::function<void(SaisieInput&)> change;
  std::string xml;
};

void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }

class SaisieXml : public SaisieRules, public ::testing::WithParamInterface<XmlCase> {};

TEST_P(SaisieXml, WritesTheRequestExactly) {
  SaisieInput in = SupplierInvoice();
  GetParam().change(in);
  const SaisieRequest request = BuildSaisieXml(store_, in);
  // Stops before the comparison, so that a refused entry reports its problem text instead of a
  // long difference from an empty string.
  ASSERT_TRUE(request.ok()) << request.problem.Text(kLanguageFrench);
  EXPECT_EQ(request.data, GetParam().xml);
}

// The common ending for contact 11. Cases with another contact write their own, since client_id
// and code_of_contact change with it.
const std::string kTail =
    "<invoice_id>0</invoice_id><client_id>11</client_id><code_of_contact>F11</code_of_contact>"
    "<extra_info_id>70</extra_info_id>";

INSTANTIATE_TEST_SUITE_P(
    Entry, SaisieXml,
    ::testing::Values(
        XmlCase{"kind 3 receipt",
                [](SaisieInput& in) {
                  // A contact of kind 3 takes a different layout: category and subtype come first
                  // and are derived from the contact's account, giving 4 and 71, although the
                  // entry still has post 1 selected.
                  in.contactId = 13;
                  in.transaction = kSaisieReceipt;
                  // Rounded to 80.46 and sent whole, with a VAT of 0; the before-tax and VAT texts
                  // of the entry are not used.
                  in.amountText = "80.456";
                  // Angle brackets in typed text must be escaped, or they would be read as tags.
                  in.name = "Avance <Jean>";
                },
                "<category_id>4</category_id><subtype_id>71</subtype_id><matching_type>2</matching_type>"
                "<scandoc_id>50</scandoc_id><name>Avance &lt;Jean&gt;</name><comment>janvier</comment>"
                "<date>2013-03-05</date><transtype>1</transtype><amount>80.46</amount><vat>0</vat>"
                "<accountingcode>421000</accountingcode><invoice_id>0</invoice_id><client_id>13</client_id>"
                "<code_of_contact>S13</code_of_contact><extra_info_id>70</extra_info_id>"},
        XmlCase{"kind 3 non-monetary",
                [](SaisieInput& in) {
                  in.contactId = 13;
                  in.transaction = kSaisieNonMonetary;
                  // Without money the amount and vat tags are left out altogether rather than sent
                  // as zero, and the empty text is no obstacle.
                  in.amountText = "";
                },
                "<category_id>4</category_id><subtype_id>71</subtype_id><matching_type>0</matching_type>"
                "<scandoc_id>50</scandoc_id><name>Facture EDF</name><comment>janvier</comment>"
                "<date>2013-03-05</date><transtype>2</transtype><accountingcode>421000</accountingcode>"
                "<invoice_id>0</invoice_id><client_id>13</client_id><code_of_contact>S13</code_of_contact>"
                "<extra_info_id>70</extra_info_id>"},
        XmlCase{"supplier invoice paid by the partner",
                [](SaisieInput& in) {
                  // The same box gives a different caisse on each side: 2 for this supplier
                  // invoice, but 1 for the client credit note below. The second box gives 3 here.
                  in.checkBox1 = true;
                  // Rounds to 100.00 and is written as 100: trailing zeros are dropped, and the
                  // amount tag holds the before-tax part, not the total of 120.
                  in.beforeTaxText = "100.004";
                },
                "<matching_type>4</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><category_id>1</category_id>"
                "<subtype_id>10</subtype_id><caisse>2</caisse><transtype>1</transtype><date1>2013-04-04</date1>"
                "<date2>2013-03-05</date2><number>F-001</number><amount>100</amount><vat>20</vat>"
                "<accountingcode>601000</accountingcode>" +
                    kTail},
        XmlCase{"supplier invoice from the cash box", [](SaisieInput& in) { in.checkBox2 = true; },
                "<matching_type>4</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><category_id>1</category_id>"
                "<subtype_id>10</subtype_id><caisse>3</caisse><transtype>1</transtype><date1>2013-04-04</date1>"
                "<date2>2013-03-05</date2><number>F-001</number><amount>100</amount><vat>20</vat>"
                "<accountingcode>601000</accountingcode>" +
                    kTail},
        XmlCase{"client credit note received in the cash box",
                [](SaisieInput& in) {
                  in.contactId = 10;
                  in.transaction = kSaisieClientCredit;
                  in.postId = 2;
                  in.checkBox1 = true;
                  // The ampersand must become an entity in the number just as in the name, or the
                  // XML would be malformed.
                  in.number = "A&1";
                },
                "<matching_type>4</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><category_id>2</category_id>"
                "<subtype_id>40</subtype_id><caisse>1</caisse><transtype>4</transtype><date1>2013-04-04</date1>"
                "<date2>2013-03-05</date2><number>A&amp;1</number><amount>100</amount><vat>20</vat>"
                "<accountingcode>706000</accountingcode><invoice_id>0</invoice_id><client_id>10</client_id>"
                "<code_of_contact>C10</code_of_contact><extra_info_id>70</extra_info_id>"},
        XmlCase{"contact of both kinds sends no cash box",
                [](SaisieInput& in) {
                  // With a contact of both kinds the boxes do not tell which side is meant, so the
                  // caisse tag is absent even with both ticked.
                  in.contactId = 12;
                  in.checkBox1 = true;
                  in.checkBox2 = true;
                },
                "<matching_type>4</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><category_id>1</category_id>"
                "<subtype_id>10</subtype_id><transtype>1</transtype><date1>2013-04-04</date1>"
                "<date2>2013-03-05</date2><number>F-001</number><amount>100</amount><vat>20</vat>"
                "<accountingcode>601000</accountingcode><invoice_id>0</invoice_id><client_id>12</client_id>"
                "<code_of_contact>B12</code_of_contact><extra_info_id>70</extra_info_id>"},
        XmlCase{"non-monetary on class 9",
                [](SaisieInput& in) {
                  // The shortest form: transtype, date1, date2, number, amounts and accounting
                  // code are all left out, though the entry still holds values for them.
                  in.transaction = kSaisieNonMonetary;
                  in.postId = 3;
                },
                "<matching_type>0</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><category_id>3</category_id>"
                "<subtype_id>52</subtype_id>" +
                    kTail},
        XmlCase{"two posts",
                [](SaisieInput& in) {
                  in.multiPost = true;
                  in.postChoice = PostChoice::Branch;  // the tree's choice does not count
                  // Each counted line adds one item to five lists, joined by commas in the same
                  // order. The amount 100,50 is thus two amounts, 100 and 50, not a decimal
                  // number, and position two reads 50, 5.5, 5, 11 and 602000 for the second line.
                  in.multi.lines[0] = {1, "100", "20"};
                  in.multi.lines[1] = {5, " 50 ", "5.5"};
                  in.multi.lastUsedLine = 1;
                  // The total over both lines: 100 + 20 + 50 + 5.5.
                  in.amountText = "175.50";
                },
                "<matching_type>4</matching_type><scandoc_id>50</scandoc_id><name>Facture EDF</name>"
                "<comment>janvier</comment><date>2013-03-05</date><transtype>1</transtype>"
                "<date1>2013-04-04</date1><date2>2013-03-05</date2><number>F-001</number>"
                "<multi_post>1</multi_post><amount>100,50</amount><vat>20,5.5</vat><category_id>1,5</category_id>"
                "<subtype_id>10,11</subtype_id><accountingcode>601000,602000</accountingcode>" +
                    kTail}));

// Next(i) checks line i and, when it passes, counts it and moves activeLine on by one. Totals adds
// up the counted lines: 100 + 50 = 150 before tax and 20 + 5.5 = 25.5 VAT.
TEST_F(SaisieRules, MultiPostLinesCountOnceEachThroughSuivant) {
  SaisieMultiPost panel;
  panel.lines[0] = {1, "100", "20"};
  EXPECT_TRUE(panel.Next(0));
  EXPECT_EQ(panel.activeLine, 1);
  panel.lines[1] = {5, "50", "5.5"};
  EXPECT_TRUE(panel.Next(1));
  const MultiPostTotals totals = panel.Totals();
  EXPECT_EQ(totals.lines, 2);
  EXPECT_EQ(MultiPostBeforeTaxTotalText(totals), "TOTAL HT:  150");
  EXPECT_EQ(MultiPostVatTotalText(totals), "TOTAL TVA: 25.5");
  // A line without a post or with a word for an amount does not pass.
  panel.lines[2] = {0, "10", "2"};
  EXPECT_FALSE(panel.Next(2));
  panel.lines[2] = {1, "dix", "2"};
  EXPECT_FALSE(panel.Next(2));
  // A refused line changes neither index: the count stays at the second line, and the third
  // remains open for correction.
  EXPECT_EQ(panel.lastUsedLine, 1);
  EXPECT_EQ(panel.activeLine, 2);
  // The last line stays active after its Suivant.
  panel.activeLine = 4;
  panel.lines[4] = {1, "1", "0.2"};
  EXPECT_TRUE(panel.Next(4));
  EXPECT_EQ(panel.activeLine, 4);
}

// The panel is copied with three counted lines in it. After Reset a single line is entered, and
// the request must hold a plain 40, not a list that still carries the tens of the first entry.
TEST_F(SaisieRules, TwoEntriesInARowDoNotShareLines) {
  SaisieInput first = SupplierInvoice();
  first.multiPost = true;
  for (int i = 0; i < 3; ++i) {
    first.multi.lines[static_cast<size_t>(i)] = {1, "10", "2"};
    ASSERT_TRUE(first.multi.Next(i));
  }
  ASSERT_NE(BuildSaisieXml(store_, first).data.find("<amount>10,10,10</amount>"), std::string::npos);

  SaisieInput second = SupplierInvoice();
  second.multiPost = true;
  second.multi = first.multi;  // the panel of the dialog, reused
  second.multi.Reset();
  second.multi.lines[0] = {5, "40", "2.2"};
  ASSERT_TRUE(second.multi.Next(0));
  const std::string xml = BuildSaisieXml(store_, second).data;
  // Searching for the five tags as one run proves that none of them kept an item from the earlier
  // lines.
  EXPECT_NE(xml.find("<amount>40</amount><vat>2.2</vat><category_id>5</category_id><subtype_id>11</subtype_id>"
                     "<accountingcode>602000</accountingcode>"),
            std::string::npos)
      << xml;
}

// Years 0 to 99 are moved into the 2000s, so 99 means 2099; from 100 on the number is kept.
TEST(SaisieDates, YearsAndImpossibleDays) {
  EXPECT_EQ(ExpandYear(15), 2015);
  EXPECT_EQ(ExpandYear(0), 2000);
  EXPECT_EQ(ExpandYear(99), 2099);
  EXPECT_EQ(ExpandYear(100), 100);
  EXPECT_EQ(ExpandYear(2013), 2013);
  DateTime d;
  // Spaces are trimmed and 12 becomes 2012, a leap year, so 29 February exists; the same day in
  // 2013 is refused. The assertion is fatal because d is read right after.
  ASSERT_TRUE(ReadDateRow(29, 2, " 12 ", d));
  EXPECT_EQ(d, EncodeDate(2012, 2, 29));
  EXPECT_FALSE(ReadDateRow(29, 2, "2013", d));
  EXPECT_FALSE(ReadDateRow(31, 4, "2013", d));
  EXPECT_FALSE(ReadDateRow(1, 1, "", d));
  // A year must be a whole number, and five digits are already too many.
  EXPECT_FALSE(ReadDateRow(1, 1, "2013.5", d));
  EXPECT_FALSE(ReadDateRow(1, 1, "12345", d));
}

TEST(SaisieAmounts, WrittenBackWithTwoDecimals) {
  EXPECT_EQ(TwoDecimals(100), "100.00");
  EXPECT_EQ(TwoDecimals(19.6), "19.60");
  // The double nearest to 2.675 lies slightly below it, so plain rounding would give 2.67; the
  // expected 2.68 follows the decimal figure as typed.
  EXPECT_EQ(TwoDecimals(2.675), "2.68");
  // Rounds to zero, which must be written without the minus sign that a negative zero would keep
  // in printf-style formatting.
  EXPECT_EQ(TwoDecimals(-0.001), "0.00");
}

}  // namespace
}  // namespace velmora
