// What "Caractéristiques" offers, checks and sends, without its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/documentRules.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// These two dates appear again as text in kDates, so a change to one needs the same change in the
// other.
const DateTime kJan15 = EncodeDate(2013, 1, 15);
const DateTime kFeb15 = EncodeDate(2013, 2, 15);

// A basket document with its typed values; each case changes what it tests.
ClassifiedEntries Basket() {
  // Leaves editable, dosier and extraInfoId at their defaults. The unchanged basket must send the
  // full classification with dosier 0 and no id, so the expected strings below rest on those
  // defaults as well as on the values set here.
  ClassifiedEntries e;
  e.docId = 9;
  e.name = "Facture EDF";
  e.comment = "janvier";
  e.docType = kDocTypePurchases;
  e.transtype = kTransToPay;
  e.amountText = "120.50";
  e.contactId = 3;
  e.number = "F-17";
  e.date1 = kJan15;
  e.date2 = kFeb15;
  return e;
}

// Starts the expected request wherever a case leaves name, comment and document id alone. The case
// with escaped texts changes two of them and so spells out its own beginning.
constexpr char kHead[] = "<comment>janvier</comment><name>Facture EDF</name><doc_id>9</doc_id>";
constexpr char kDates[] = "<date1>2013-01-15</date1><date2>2013-02-15</date2>";

// Compares the whole request as one string, so the order of the elements and the absence of those
// left out are checked along with the values. A new element in the request therefore breaks
// several cases at once.
TEST(ClassificationData, WritesTheElementsEachKindOfDocumentSends) {
  struct Case {
    const char* what;
    // A plain function pointer, which a lambda converts to as long as it captures nothing. A case
    // can therefore work on the entries it is given but not on local variables of the test.
    void (*change)(ClassifiedEntries&);
    std::string expected;
  };
  const Case cases[] = {
      {"a purchase to pay", [](ClassifiedEntries&) {},
       std::string(kHead) + "<doc_type>1</doc_type><transtype>1</transtype><dosier>0</dosier><amount>120.5</amount>"
           "<client_id>3</client_id><number>F-17</number>" + kDates},
      {"non-monetary: amount, contact and number are zero whatever the hidden fields hold",
       [](ClassifiedEntries& e) { e.transtype = kTransNonMonetary; },
       std::string(kHead) + "<doc_type>1</doc_type><transtype>0</transtype><dosier>0</dosier><amount>0</amount>"
           "<client_id>0</client_id><number>0</number>" + kDates},
      {"unclassified to pay: no contact group",
       [](ClassifiedEntries& e) {
         // The basket still holds contact 3 and number F-17 here, yet both must go out as 0: the
         // type decides, not what the fields contain. The blanks around 7 must not reach the
         // request.
         e.docType = kDocTypeUnclassified;
         e.amountText = " 7 ";
       },
       std::string(kHead) + "<doc_type>0</doc_type><transtype>1</transtype><dosier>0</dosier><amount>7</amount>"
           "<client_id>0</client_id><number>0</number>" + kDates},
      {"a classification already saved sends its id; the permanent dossier",
       [](ClassifiedEntries& e) {
         // The saved id belongs between doc_id and doc_type. It is what tells this request apart
         // from that of a first classification, which has no id element at all.
         e.extraInfoId = 4;
         e.dosier = true;
         e.transtype = kTransToReceive;
       },
       std::string(kHead) + "<id>4</id><doc_type>1</doc_type><transtype>2</transtype><dosier>1</dosier>"
           "<amount>120.5</amount><client_id>3</client_id><number>F-17</number>" + kDates},
      {"no contact offered: client_id left out",
       [](ClassifiedEntries& e) { e.contactId.reset(); },
       std::string(kHead) + "<doc_type>1</doc_type><transtype>1</transtype><dosier>0</dosier><amount>120.5</amount>"
           "<number>F-17</number>" + kDates},
      {"a matched document sends its name and comment only",
       [](ClassifiedEntries& e) {
         // An amount of -5 is refused when the document is editable. Here the request must still
         // be sendable, which shows that the amount plays no part once the document is matched.
         e.editable = false;
         e.extraInfoId = 4;
         e.amountText = "-5";
       },
       std::string(kHead) + "<id>4</id>"},
      {"a matched document without classification",
       [](ClassifiedEntries& e) { e.editable = false; }, kHead},
      {"texts trimmed and escaped",
       [](ClassifiedEntries& e) {
         // The outer blanks go, while the quotes inside them stay and are escaped. Between them
         // the three texts hold the five characters XML reserves, and the accented letter has to
         // pass through unchanged.
         e.name = " \"A&B\" ";
         e.comment = "<l'été>";
         e.number = " F<1>&'2\" ";
       },
       "<comment>&lt;l&apos;été&gt;</comment><name>&quot;A&amp;B&quot;</name><doc_id>9</doc_id>"
       "<doc_type>1</doc_type><transtype>1</transtype><dosier>0</dosier><amount>120.5</amount><client_id>3</client_id>"
       "<number>F&lt;1&gt;&amp;&apos;2&quot;</number>" + std::string(kDates)},
  };
  for (const Case& c : cases) {
    // A fresh basket for each case keeps one case's changes out of the next.
    ClassifiedEntries e = Basket();
    c.change(e);
    const RequestData data = ClassificationData(e);
    EXPECT_EQ(data.str(), c.expected) << c.what;
    EXPECT_TRUE(data.Sendable()) << c.what;
  }
}

// The request itself carries the failure: no ValidateClassification call comes first, so a caller
// that skips the form check can still find out from Sendable().
TEST(ClassificationData, AnAmountThatDoesNotReadCannotBeSent) {
  ClassifiedEntries e = Basket();
  e.amountText = "12abc";
  EXPECT_FALSE(ClassificationData(e).Sendable());
}

TEST(ValidateClassification, StopsAtTheFirstFailedRule) {
  int name = 0, comment = 0, amount = 0, contact = 0, number = 0;
  // The tags are just addresses that identify the fields. The integers stand in for the form's
  // controls and their values play no part; firstField() is compared with these addresses below.
  const ClassifiedFieldTags tags{&name, &comment, &amount, &contact, &number};
  struct Case {
    const char* what;
    void (*change)(ClassifiedEntries&);
    const MessagePair* message;  // null: accepted
    const void* field;
  };
  const Case cases[] = {
      {"complete", [](ClassifiedEntries&) {}, nullptr, nullptr},
      {"zero amount", [](ClassifiedEntries& e) { e.amountText = "0"; }, nullptr, nullptr},
      {"grouped digits", [](ClassifiedEntries& e) { e.amountText = " 1 234.50 "; }, nullptr, nullptr},
      {"minus five", [](ClassifiedEntries& e) { e.amountText = "-5"; }, &msgIncorrectAmountTTC, &amount},
      {"empty amount", [](ClassifiedEntries& e) { e.amountText = "  "; }, &msgIncorrectAmountTTC, &amount},
      {"trailing letters", [](ClassifiedEntries& e) { e.amountText = "12abc"; }, &msgIncorrectAmountTTC, &amount},
      {"comma decimal", [](ClassifiedEntries& e) { e.amountText = "12,5"; }, &msgIncorrectAmountTTC, &amount},
      {"exponent", [](ClassifiedEntries& e) { e.amountText = "1e3"; }, &msgIncorrectAmountTTC, &amount},
      {"amount before contact",
       [](ClassifiedEntries& e) {
         // Both the amount and the contact are wrong. Exactly one problem, the amount's, is
         // expected, which fixes the order of the rules as well as the stop after the first
         // failure.
         e.amountText = "x";
         e.contactId.reset();
       },
       &msgIncorrectAmountTTC, &amount},
      {"no contact", [](ClassifiedEntries& e) { e.contactId.reset(); }, &msgContactMustBeSelected, &contact},
      {"blank number", [](ClassifiedEntries& e) { e.number = "  "; }, &msgInvoiceNumberEmpty, &number},
      {"number with a control character", [](ClassifiedEntries& e) { e.number = "F\x01G"; }, &msgTextUnsendable,
       &number},
      {"unclassified takes any non-negative amount without contact",
       [](ClassifiedEntries& e) {
         // Contact and number are both missing, and the basket's 120.50 is still a valid amount,
         // so nothing is left to refuse for this type.
         e.docType = kDocTypeUnclassified;
         e.contactId.reset();
         e.number.clear();
       },
       nullptr, nullptr},
      {"unclassified still refuses minus five",
       [](ClassifiedEntries& e) {
         e.docType = kDocTypeUnclassified;
         e.amountText = "-5";
       },
       &msgIncorrectAmountTTC, &amount},
      {"non-monetary ignores the hidden fields",
       [](ClassifiedEntries& e) {
         // The number stays F-17 here; the two values that would fail for a purchase to pay are
         // the negative amount and the missing contact.
         e.transtype = kTransNonMonetary;
         e.amountText = "-5";
         e.contactId.reset();
       },
       nullptr, nullptr},
      {"a matched document ignores them too",
       [](ClassifiedEntries& e) {
         e.editable = false;
         e.amountText = "abc";
       },
       nullptr, nullptr},
      {"a name the request cannot carry, even when matched",
       [](ClassifiedEntries& e) {
         // The literal is split because a hex escape takes in all the hex digits that follow:
         // written in one piece, \x02b would be the single character 0x2B. The G in the number
         // case above is no hex digit, so that literal needs no split.
         e.editable = false;
         e.name = "a\x02" "b";
       },
       &msgTextUnsendable, &name},
      {"a comment the request cannot carry", [](ClassifiedEntries& e) { e.comment = "x\x1fy"; }, &msgTextUnsendable,
       &comment},
  };
  for (const Case& c : cases) {
    ClassifiedEntries e = Basket();
    c.change(e);
    FormCheck check;
    ValidateClassification(e, check, tags);
    // Accepted cases must leave the loop here, since the checks below read the text through
    // c.message, which is null for them.
    if (c.message == nullptr) {
      EXPECT_TRUE(check.passed()) << c.what << ": " << check.Text(kLanguageFrench);
      continue;
    }
    EXPECT_EQ(check.problems().size(), 1u) << c.what;
    EXPECT_EQ(check.Text(kLanguageFrench), c.message->fr) << c.what;
    EXPECT_EQ(check.firstField(), c.field) << c.what;
  }
}

// Status 0 and -1 both count as the basket, while 1 and 3 do not. An invoice id blocks editing
// only together with internal invoicing: invoice 5 stays editable with the setting off and is
// locked with it on.
TEST(DocumentRules, EditableOnlyInTheBasketAndOutsideInternalInvoicing) {
  struct Case {
    int status;
    bool internalInvoicing;
    int invoiceId;
    bool editable;
  };
  const Case cases[] = {{0, false, 0, true},  {-1, false, 0, true}, {1, false, 0, false}, {3, false, 0, false},
                        {0, true, 0, true},   {0, false, 5, true},  {0, true, 5, false}};
  for (const Case& c : cases) {
    Store store;
    store.currentSubscriber.internal_invoice = c.internalInvoicing;
    TScandoc doc;
    doc.status = c.status;
    doc.invoice_id = c.invoiceId;
    EXPECT_EQ(IsEditableDocument(store, doc), c.editable) << c.status << ' ' << c.internalInvoicing << ' ' << c.invoiceId;
  }
}

class OfferedContactsTest : public ::testing::Test {
 protected:
  // Kinds are mixed and a second client comes last, so a result grouped by kind would differ from
  // one in list order.
  void SetUp() override {
    // supplier: 0 client, 1 supplier, 2 both, 3 social or tax body
    StoreBuilder(store).Contact(10, 0, "C1").Contact(11, 1, "F1").Contact(12, 2, "B1").Contact(13, 3, "S1")
        .Contact(14, 0, "C2");
  }
  // Keeps the order OfferedContacts returns, so comparing vectors checks both the choice of
  // contacts and their sequence.
  std::vector<int> Ids(int docType) const {
    std::vector<int> ids;
    for (const TClient* c : OfferedContacts(store, docType)) ids.push_back(c->id);
    return ids;
  }
  Store store;
};

// Contact 12, being both client and supplier, is offered under all three restricted types. For
// sales, kinds 0 and 2 pass, which gives 10, 12, 14. The other types in the loop do not filter at
// all.
TEST_F(OfferedContactsTest, EachTypeOffersItsKindsInListOrder) {
  EXPECT_EQ(Ids(kDocTypePurchases), (std::vector<int>{11, 12}));
  EXPECT_EQ(Ids(kDocTypeSales), (std::vector<int>{10, 12, 14}));
  EXPECT_EQ(Ids(kDocTypeSocial), (std::vector<int>{12, 13}));
  for (int other : {0, 2, 3, 5, 6, 8}) EXPECT_EQ(Ids(other), (std::vector<int>{10, 11, 12, 13, 14})) << other;
}

// The position counts within the filtered contacts, not within the store. Position 2 for sales is
// contact 14, although the third contact in the store is 12. Position 3 is one past the end and,
// like -1, gives null.
TEST_F(OfferedContactsTest, APositionNamesTheOfferedContact) {
  EXPECT_EQ(FindOfferedContact(store, 0, kDocTypeSales)->id, 10);
  EXPECT_EQ(FindOfferedContact(store, 2, kDocTypeSales)->id, 14);
  EXPECT_EQ(FindOfferedContact(store, 1, kDocTypeSocial)->id, 13);
  EXPECT_EQ(FindOfferedContact(store, 3, kDocTypeSales), nullptr);
  EXPECT_EQ(FindOfferedContact(store, -1, kDocTypeSales), nullptr);
}

TEST_F(OfferedContactsTest, EntriesStartFromTheClassificationOrAnUnclassifiedBasketDocument) {
  StoreBuilder b(store);
  b.Add(&Store::scandocList, [](TScandoc& d) {
    d.id = 50;
    d.name = "scan 50";
    d.comment = "own comment";
  });
  const TScandoc& doc = b.Last(&Store::scandocList);
  const DateTime today = EncodeDate(2013, 3, 1);

  // No classification exists yet, so name and comment come from the document itself and both dates
  // from the day passed in.
  ClassifiedEntries bare = EntriesForDocument(store, doc, today);
  EXPECT_EQ(bare.name, "scan 50");
  EXPECT_EQ(bare.comment, "own comment");
  EXPECT_FALSE(bare.extraInfoId);
  EXPECT_EQ(bare.docType, kDocTypeUnclassified);
  EXPECT_EQ(bare.transtype, kTransNonMonetary);
  EXPECT_EQ(bare.contactId, 10);  // the first contact: every one is offered
  EXPECT_EQ(bare.number, "0");
  EXPECT_EQ(bare.amountText, "");
  EXPECT_EQ(bare.date1, today);
  EXPECT_EQ(bare.date2, today);

  // The values are picked to tell a fallback from a copy: the comment is empty while the document
  // has one, the number is blank, and the dates differ from today.
  b.Add(&Store::docExtraInfoList, [](TDocExtraInfo& i) {
    i.id = 7;
    i.doc_id = 50;
    i.doc_type = kDocTypeSales;
    i.client_id = 11;  // a supplier, not offered for sales
    i.name = "classified";
    i.comment = "";
    i.number = "  ";
    i.amount = 1234.5;
    i.transtype = kTransToReceive;
    i.dosier = 1;
    i.date1 = EncodeDate(2013, 1, 2);
    i.date2 = EncodeDate(2013, 2, 2);
  });
  // An empty comment in the classification wins over the document's own comment, whereas a blank
  // number is replaced by "0". The amount comes back as 1234.5, without grouping or padded
  // decimals.
  ClassifiedEntries e = EntriesForDocument(store, doc, today);
  EXPECT_EQ(e.name, "classified");
  EXPECT_EQ(e.comment, "");
  EXPECT_EQ(e.extraInfoId, 7);
  EXPECT_EQ(e.docType, kDocTypeSales);
  EXPECT_EQ(e.contactId, 10);  // the first offered instead
  EXPECT_EQ(e.number, "0");
  EXPECT_EQ(e.amountText, "1234.5");
  EXPECT_TRUE(e.dosier);
  EXPECT_EQ(e.transtype, kTransToReceive);
  EXPECT_EQ(e.date1, EncodeDate(2013, 1, 2));

  // Changes the stored record in place, so the next call reads the new values without adding a
  // second classification. Contact 14 is a client and is kept for sales, and an amount of 0 must
  // give an empty field rather than "0".
  TDocExtraInfo& info = b.Last(&Store::docExtraInfoList);
  info.client_id = 14;
  info.number = "F9";
  info.amount = 0;
  e = EntriesForDocument(store, doc, today);
  EXPECT_EQ(e.contactId, 14);
  EXPECT_EQ(e.number, "F9");
  EXPECT_EQ(e.amountText, "");
}

}  // namespace
}  // namespace velmora
