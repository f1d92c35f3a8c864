/*
 * Checks where documents are placed by type and month within a fiscal period, which actions they
 * allow, and how they are sorted, searched, coloured and listed as text. Tests on the Envelopes
 * fixture fill a fresh store through its helpers, then compare the ids, captions or texts computed
 * from it. The link between records is the document id, so a classification or match line must
 * name the id given to Doc. The remaining tests need no store and build their few records by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "documents/envelopUtils.h"
#include "protocol/requestData.h"
#include "shell/langDesc.h"
#include "tests/support/storeBuilder.h"

namespace velmora::testing {
namespace {

// A period of twelve months from October 2012, the current one.
class Envelopes : public ::testing::Test {
 protected:
  // The end carries the time 23:59:59 so that a document created during the last day, such as the
  // one at 18:00 in MonthPlacement, still falls inside the period. The list keeps ownership of the
  // period; the store is handed a plain pointer to it.
  void SetUp() override {
    StoreBuilder(store).Add(&Store::fiscalPeriodList, [](TFiscalPeriod& p) {
      p.id = 7;
      p.date_start = EncodeDate(2012, 10, 1);
      p.date_end = EncodeDateTime(2013, 9, 30, 23, 59, 59);
    });
    store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  }
  // Reads the first entry, so the period made in SetUp must stay at the front if a test adds
  // another.
  const TFiscalPeriod& period() const { return *store.fiscalPeriodList.front(); }

  // The number is set equal to the id, so tests that look at numbers overwrite it. The returned
  // reference is to the stored record, which lets a test fill in further fields after the call.
  TScandoc& Doc(int id, DateTime created, int status = 0, int subtype = 0) {
    StoreBuilder(store).Add(&Store::scandocList, [&](TScandoc& d) {
      d.id = id;
      d.number = id;
      d.date_creation = created;
      d.status = status;
      d.subtype_id = subtype;
    });
    return *store.scandocList.back();
  }
  // Returns nothing; tests that need more fields reach the new record through
  // docExtraInfoList.back(), which is right only until the next Info call.
  void Info(int docId, int docType) {
    StoreBuilder(store).Add(&Store::docExtraInfoList, [&](TDocExtraInfo& i) {
      i.doc_id = docId;
      i.doc_type = docType;
    });
  }
  // Adds the line alone and leaves the document's status as it is, so the test has to create the
  // document with a matching status itself.
  void Match(int docId, int folderId) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = docId;
    m->folder_id = folderId;
    store.matchLineList.push_back(std::move(m));
  }

  Store store;
};

// A basket document is placed by its invoice or classification, a processed one by its subtype or
// its match lines. Document 6 is also expected under 2, which neither of its match lines names,
// much as subtype 43 also lists document 5 under 4. Document 7 has a subtype but lies outside the
// period, so it appears nowhere.
TEST_F(Envelopes, TypePlacement) {
  const DateTime in = EncodeDate(2013, 2, 3);
  Doc(1, in);                          // basket, no classification
  Doc(2, in).invoice_id = 9;           // basket internal invoice
  Doc(3, in);                          // basket classified as 2
  Info(3, 2);
  Doc(4, in);                          // basket classified 0
  Info(4, 0);
  Doc(5, in, 2, 43);                   // matched, subtype 43: types 43 and 4
  Doc(6, in, 2, kSplitSubtypeId);      // split: match lines 21 and 6
  Match(6, 21);
  Match(6, 6);
  Doc(7, EncodeDate(2013, 10, 1), 2, 4);  // after the period
  Doc(8, in, 1, 4);

  struct Case {
    int type;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {UnclassifiedTypeId, {1, 4}},
      {4, {2, 5, 8}},
      {2, {3, 6}},
      {43, {5}},
      {6, {6}},
      {21, {6}},
      {5, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListTypeDocuments(store, period(), c.type), c.ids) << "type " << c.type;
}

// Months are counted from the start of the period, not by the calendar: with an October start,
// October is 1, January is 4 and September is 12. Document 5 also dates from an October, so the
// period's limits must be tested before the month is worked out.
TEST_F(Envelopes, MonthPlacement) {
  Doc(1, EncodeDate(2012, 10, 1));                  // first day: month 1
  Doc(2, EncodeDateTime(2013, 9, 30, 18, 0, 0));    // last day: month 12
  Doc(3, EncodeDate(2013, 1, 15));                  // month 4
  Doc(4, EncodeDate(2012, 9, 30));                  // before: in no month
  Doc(5, EncodeDate(2013, 10, 2));                  // after: in no month, not month 1
  EXPECT_EQ(ListMonthDocuments(store, period(), 1), std::vector<int>{1});
  EXPECT_EQ(ListMonthDocuments(store, period(), 4), std::vector<int>{3});
  EXPECT_EQ(ListMonthDocuments(store, period(), 12), std::vector<int>{2});
  EXPECT_EQ(ListPeriodDocuments(store, period()), (std::vector<int>{1, 2, 3}));

  // A first period of eighteen months: its last six months show under the
  // first one.
  TFiscalPeriod longer = period();
  // Changes a copy, so the store's own period keeps its twelve months. October 2013 is the
  // thirteenth month of the longer period and wraps round to 1, which brings document 5 in beside
  // document 1.
  longer.date_end = EncodeDate(2014, 3, 31);
  EXPECT_EQ(ListMonthDocuments(store, longer, 1), (std::vector<int>{1, 5}));
  EXPECT_EQ(ListMonthDocuments(store, longer, 12), std::vector<int>{2});
}

// The order is matched, invoice, validated, then the question. Group 0 passes the invoice check
// and group 3 does not, but group 3 does pass the validated check, which stops the subscriber at
// -1. No group gets past the matched check.
TEST_F(Envelopes, DeleteChecksInTheirOrder) {
  struct Case {
    int status;
    int invoice;
    bool validated;
    int group;
    DeleteStep step;
  };
  const Case cases[] = {
      {1, 0, false, 0, DeleteStep::Matched},       // even the super user
      {1, 5, true, -1, DeleteStep::Matched},       // matched comes first
      {0, 5, false, -1, DeleteStep::Invoice},      // subscriber
      {0, 5, false, 3, DeleteStep::Invoice},       // manager
      {0, 5, false, 0, DeleteStep::Confirm},       // super user
      {0, 0, true, -1, DeleteStep::Validated},     // subscriber, validated
      {0, 0, true, 3, DeleteStep::Confirm},        // a manager may
      {0, 0, false, -1, DeleteStep::Confirm},
  };
  for (const Case& c : cases) {
    TScandoc d;
    // The number has no effect on the verdict's step; it only shows up in the confirmation
    // question checked further down.
    d.number = 42;
    d.status = c.status;
    d.invoice_id = c.invoice;
    d.validated = c.validated;
    const DeleteVerdict v = CheckDocumentDelete(d, c.group);
    EXPECT_EQ(v.step, c.step) << c.status << " " << c.invoice << " " << c.validated << " " << c.group;
  }
  // A new record with no invoice and no validated mark reaches the question even for a subscriber.
  // Status 2 then counts as matched just as 1 does in the table.
  TScandoc d;
  d.number = 42;
  EXPECT_EQ(CheckDocumentDelete(d, -1).message, "Voulez-vous supprimer le document 42 ?");
  d.status = 2;
  EXPECT_EQ(CheckDocumentDelete(d, 0).message, "Un document pointé ne peut pas être supprimé");
}

// Moves through the conditions one after another on the same store and document, so each block
// starts from what the previous one left behind. The order of the blocks matters when one is
// added.
TEST_F(Envelopes, ButtonRules) {
  TScandoc d;
  store.signedInGroupId = -1;
  EnvelopeButtonStates s = EnvelopeButtons(store, false, nullptr);
  // Adding needs no selected document, while the other actions are refused with a null one.
  EXPECT_TRUE(s.add);
  EXPECT_FALSE(s.print || s.editStatus || s.deleteDoc || s.validate || s.validateVisible);

  d.status = 1;
  s = EnvelopeButtons(store, true, &d);
  EXPECT_TRUE(s.print);
  EXPECT_FALSE(s.editStatus);  // a subscriber cannot edit a processed document
  EXPECT_FALSE(s.deleteDoc);
  EXPECT_TRUE(s.validate);

  // The same processed document, seen by a manager: editing its status becomes possible and the
  // validate button is shown.
  store.signedInGroupId = 3;
  s = EnvelopeButtons(store, false, &d);
  EXPECT_TRUE(s.editStatus);
  EXPECT_TRUE(s.validateVisible);

  d.status = 0;
  // The document goes back to the basket first, so the refusals come from the closed period and
  // not from the document's status. Validating stays possible in a closed period.
  store.currentFiscalPeriod->status = 1;
  s = EnvelopeButtons(store, false, &d);
  EXPECT_FALSE(s.add || s.editStatus || s.deleteDoc);
  EXPECT_TRUE(s.validate);

  EXPECT_EQ(s.addWhy, "L'exercice fiscal est clôturé");

  // The period is reopened before the document is marked deleted, so the deleted mark alone
  // accounts for the refusals that follow.
  store.currentFiscalPeriod->status = 0;
  d.deleted = true;
  s = EnvelopeButtons(store, false, &d);
  EXPECT_FALSE(s.editStatus || s.deleteDoc || s.validate);
  EXPECT_EQ(s.deleteDocWhy, "Le document est supprimé");
  EXPECT_EQ(EnvelopeButtons(store, false, nullptr, kLanguageEnglish).printWhy,
            "Choose a fiscal period in the tree first");
}

// A type node passes on its own value, here 3. The unclassified type, the period, the root and no
// selection at all give 0, so the caller needs no null check of its own.
TEST(EnvelopeRequests, UploadFolderChoice) {
  const EnvelopeNodeData unclassified{EnvelopeNodeKind::Type, 7, UnclassifiedTypeId};
  const EnvelopeNodeData type{EnvelopeNodeKind::Type, 7, 3};
  const EnvelopeNodeData periodNode{EnvelopeNodeKind::Period, 7, 0};
  const EnvelopeNodeData root{EnvelopeNodeKind::Root, 0, 0};
  EXPECT_EQ(UploadFolderId(nullptr), 0);
  EXPECT_EQ(UploadFolderId(&unclassified), 0);
  EXPECT_EQ(UploadFolderId(&type), 3);
  EXPECT_EQ(UploadFolderId(&periodNode), 0);
  EXPECT_EQ(UploadFolderId(&root), 0);
}

// The request carries the opposite of the current mark: an unvalidated document sends 1, a
// validated one 0. The test flips the field by hand between the two calls.
TEST(EnvelopeRequests, ValidatedMarkTurnsRound) {
  TScandoc d;
  d.id = 31;
  EXPECT_EQ(ValidatedMarkData(d), "<validated>1</validated><scandoc_id>31</scandoc_id>");
  d.validated = true;
  EXPECT_EQ(ValidatedMarkData(d), "<validated>0</validated><scandoc_id>31</scandoc_id>");
  EXPECT_EQ(ScandocIdData(31), "<scandoc_id>31</scandoc_id>");
}

// The result holds positions in rows, not document ids. Ids rise from 10 with the position, so for
// the equal numbers in rows 0 and 2 the tie can be read straight from the expected order.
TEST(EnvelopeSort, VisibleOrderAndTies) {
  std::vector<TScandoc> docs(4);
  const int numbers[] = {3, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    docs[static_cast<size_t>(i)].id = 10 + i;
    docs[static_cast<size_t>(i)].number = numbers[i];
  }
  // These pointers lead into docs, which must not grow afterwards or they would dangle.
  std::vector<const TScandoc*> rows;
  for (const TScandoc& d : docs) rows.push_back(&d);
  // The first click (reversed) puts the largest number first; ties by id.
  EXPECT_EQ(EnvelopeRowOrder(rows, {}, kColNumber, true), (std::vector<int>{2, 0, 3, 1}));
  // The exact mirror of the reversed order, ties included: row 0 comes before row 2 here and after
  // it above.
  EXPECT_EQ(EnvelopeRowOrder(rows, {}, kColNumber, false), (std::vector<int>{1, 3, 0, 2}));
  // Amounts: larger first in natural order; unreadable reads as 0.
  const std::vector<std::string> amounts{"1 200.00", "abc", "99.50", "1 200.00"};
  // Rows 0 and 3 both read as 1200, row 2 as 99.5 and row 1 as 0. Between equal amounts the larger
  // id comes first, the other way round from the number column in its natural order.
  EXPECT_EQ(EnvelopeRowOrder(rows, amounts, kColAmount, false), (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(EnvelopeRowOrder(rows, amounts, kColAmount, true), (std::vector<int>{1, 2, 0, 3}));
  // Texts without case or accents.
  const std::vector<std::string> names{"éric", "Bernard", "alain", "Eric"};
  // "Eric" and "éric" compare as equal, so the id decides and row 3, with the larger id, precedes
  // row 0.
  EXPECT_EQ(EnvelopeRowOrder(rows, names, kColName, false), (std::vector<int>{2, 1, 3, 0}));
  // A row whose record is gone still sorts.
  rows[1] = nullptr;
  // The number is read from the record itself, which is null for this row. Just the count is
  // checked, so the test leaves open where such a row ends up.
  EXPECT_EQ(EnvelopeRowOrder(rows, {}, kColNumber, false).size(), 4u);
}

// With true the padding goes on the left, as suits numbers; with false it goes on the right. Text
// longer than the width is cut at the end, and text that fits exactly is left alone.
TEST(EnvelopeListing, PadField) {
  EXPECT_EQ(PadField("12", 5, true), "   12");
  EXPECT_EQ(PadField("ab", 4, false), "ab  ");
  EXPECT_EQ(PadField("abcdef", 4, false), "abcd");
  EXPECT_EQ(PadField("abcd", 4, true), "abcd");
  EXPECT_EQ(PadField("Été réglé", 5, false), "Été r");  // characters, not bytes
  // In UTF-8 this letter takes two bytes but one column, so two blanks are needed to reach a width
  // of 3.
  EXPECT_EQ(PadField("é", 3, true), "  é");
}

// Expects a title, an empty line, the column headings, a rule and a single row, since document 2
// lies after the period. In the row the name loses its last word to the column width. The first
// date is dateText as it stands, the second the creation date.
TEST_F(Envelopes, ListingLines) {
  TScandoc& d = Doc(1, EncodeDateTime(2013, 2, 3, 10, 0, 0), 2, 0);
  d.number = 17;
  d.dateText = "01/02/2013";
  d.name = "Facture EDF de février";
  d.comment = "à payer";
  Doc(2, EncodeDate(2014, 1, 1));
  const std::vector<std::string> lines = EnvelopeListingLines(store, period(), kLanguageFrench);
  // Must stop the test on a mismatch, because the lines are read by index below.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Exercice fiscal : [ 01/10/2012  ..   30/09/2013 ]");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], std::string(84, '-'));
  EXPECT_EQ(lines[4], "   17   Facture EDF de  01/02/2013  2013-02-03  Unclassified        à payer             ");
}

TEST_F(Envelopes, TreesAndRows) {
  StoreBuilder(store).Add(&Store::folderList, [](TFolder& f) {
    f.id = 1;
    f.desc = "Achats";
  });
  // Begins with October to agree with the fixture's period. The captions follow this order while
  // the node values count from 1 to 12, so the last child has value 12 although it stands for
  // September.
  store.fiscalMonthOrder = {10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const EnvelopeTreeNode byType = EnvelopesByType(store, kLanguageFrench);
  ASSERT_EQ(byType.children.size(), 1u);
  EXPECT_TRUE(byType.children[0].expanded);
  ASSERT_EQ(byType.children[0].children.size(), 2u);
  // The unclassified node comes ahead of the folders and is added even though no folder describes
  // it.
  EXPECT_EQ(byType.children[0].children[0].caption, "Non classés");
  EXPECT_EQ(byType.children[0].children[0].data.value, UnclassifiedTypeId);
  EXPECT_EQ(byType.children[0].children[1].caption, "Achats");
  const EnvelopeTreeNode byMonth = EnvelopesByMonth(store, kLanguageEnglish);
  ASSERT_EQ(byMonth.children[0].children.size(), 12u);
  EXPECT_EQ(byMonth.children[0].children[0].caption, "Oct");
  EXPECT_EQ(byMonth.children[0].children[11].data.value, 12);
  // The permanent tree has neither a period level nor an unclassified node: the folder hangs
  // directly from the root.
  const EnvelopeTreeNode permanent = PermanentTree(store);
  EXPECT_EQ(permanent.caption, "Dossier permanent");
  ASSERT_EQ(permanent.children.size(), 1u);
  EXPECT_EQ(permanent.children[0].data.value, 1);

  TScandoc& d = Doc(5, EncodeDate(2013, 1, 1));
  // The deleted mark takes precedence in the status text and must be cleared below before the
  // status shows through.
  d.deleted = true;
  d.name = "scan";
  EXPECT_EQ(EnvelopeCellText(store, d, kColStatus, kLanguageFrench), "Supprimé");
  EXPECT_EQ(EnvelopeCellText(store, d, kColName, kLanguageFrench), "scan");
  EXPECT_EQ(EnvelopeRowImage(d), 4);
  d.deleted = false;
  d.status = 1;
  EXPECT_EQ(EnvelopeCellText(store, d, kColStatus, kLanguageFrench), "Partiel");
  EXPECT_EQ(EnvelopeRowColour(d, 0).bgr, 0x52ACDCu);
  // The same status 1 that read as "Partiel" now reads as "P. lettrée", with another row colour,
  // once engage is set and 7 is passed.
  d.engage = 2;
  EXPECT_EQ(DocStatusText(d, 7, kLanguageFrench), "P. lettrée");
  EXPECT_EQ(EnvelopeRowColour(d, 7).bgr, 0x75E0FBu);
  d.status = 3;
  EXPECT_EQ(EnvelopeRowColour(d, 7).kind, RowColour::ButtonFace);
}

// Number, amount and contact come from the invoice, the contact by way of its client_id, while the
// name comes from the classification. The number "ignored" is there to show that the invoice's own
// number wins.
TEST_F(Envelopes, DisplayInfoOfAnInternalInvoice) {
  StoreBuilder(store).Contact(3, 0, "C3", [](TClient& c) { c.legalName = "Dupont"; });
  StoreBuilder(store).Add(&Store::invoiceList, [](TInvoice& i) {
    i.id = 8;
    i.number = "F-0008";
    i.client_id = 3;
    i.totalTTC = 1234.5;
  });
  TScandoc& d = Doc(5, EncodeDate(2013, 1, 1));
  d.invoice_id = 8;
  Info(5, 4);
  store.docExtraInfoList.back()->name = "Facture Dupont";
  store.docExtraInfoList.back()->number = "ignored";
  const TDocDisplayInfo info = DocDisplayInfoOf(store, d);
  EXPECT_EQ(info.invoiceNumber, "F-0008");
  EXPECT_EQ(info.amount, "1 234.50");
  EXPECT_EQ(info.contact, "Dupont");
  EXPECT_EQ(info.name, "Facture Dupont");
  EXPECT_EQ(EnvelopeCellText(store, d, kColSource, kLanguageFrench), "Interne");

  // A classified document: its own number, a refund shown negative.
  TScandoc& e = Doc(6, EncodeDate(2013, 1, 1));
  // This document has no invoice, so its classification supplies number and amount. With transtype
  // 1 the stored 12 is shown as -12.00.
  Info(6, 2);
  store.docExtraInfoList.back()->number = "A-17";
  store.docExtraInfoList.back()->amount = 12;
  store.docExtraInfoList.back()->transtype = 1;
  EXPECT_EQ(DocDisplayInfoOf(store, e).invoiceNumber, "A-17");
  EXPECT_EQ(DocDisplayInfoOf(store, e).amount, "-12.00");
}

// An empty search accepts the document. Case and accents are disregarded, and the amount is found
// both as 1500.50 and with its thousands set apart. "ÉLEC 1 500" mixes a piece of the name with a
// piece of the amount, so a search need not fit within one field.
TEST_F(Envelopes, SearchFindsNumberNameAndAmount) {
  TScandoc& d = Doc(5, EncodeDate(2013, 1, 1));
  d.number = 1234;
  Info(5, 2);
  TDocExtraInfo& info = *store.docExtraInfoList.back();
  info.name = "Électricité";
  info.amount = 1500.5;
  EXPECT_TRUE(DocMatchesSearch(store, d, ""));
  EXPECT_TRUE(DocMatchesSearch(store, d, "1234"));
  EXPECT_TRUE(DocMatchesSearch(store, d, "electri"));
  EXPECT_TRUE(DocMatchesSearch(store, d, "1500.50"));
  EXPECT_TRUE(DocMatchesSearch(store, d, "ÉLEC 1 500"));
  EXPECT_FALSE(DocMatchesSearch(store, d, "gaz"));
}

}  // namespace
}  // namespace velmora::testing
