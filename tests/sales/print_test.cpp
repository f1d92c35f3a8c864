/*
 * Checks what goes onto a printed proposal or invoice: page count, columns, logo size, text rows,
 * totals box and the assembled document. Most tests call one small function with plain values; the
 * PrintedDocument tests call BuildPrintedDocument, which takes the store and either a proposal or
 * an invoice and brings grid, totals and texts together. The contact, and the lines of an invoice
 * made from a proposal, are looked up in the store by id and may be absent. Positions and sizes
 * are compared as numbers, so no printer is involved.
 */
#include "sales/printLayout.h"

#include <gtest/gtest.h>

#include "protocol/vdate.h"
#include "tests/sales/printSubscriber.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// With num at 1 the line total equals the amount. A line with a discount type gets the value 10,
// read as a percentage or as a sum depending on that type.
TProposalJob Line(double amount, double vat, std::string details = "", int discountType = kDiscountNone) {
  TProposalJob line;
  line.num = 1;
  line.amount = amount;
  line.vat = vat;
  line.details = std::move(details);
  line.discount_type = discountType;
  line.discount_value = discountType == kDiscountNone ? 0.0 : 10.0;
  return line;
}

// The list owns its lines through unique_ptr, and elements of an initializer_list cannot be moved
// out, so each line is copied into a new object.
JobList Lines(std::initializer_list<TProposalJob> lines) {
  JobList list;
  for (const TProposalJob& line : lines) list.push_back(std::make_unique<TProposalJob>(line));
  return list;
}

// Returns a new object on each call, so a test can change its fields without touching another
// test.
TSubscriber Subscriber() { return testing::PrintSubscriber(); }

TEST(PrintPageCount, SixteenGridRowsAPage) {
  // The rows are divided by 16 and rounded up: 32 fit on 2 pages and 33 need 3. An empty grid
  // still takes one page.
  const struct {
    int rows;
    int pages;
  } cases[] = {{0, 1}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {61, 4}, {65, 5}};
  for (const auto& c : cases) EXPECT_EQ(PrintPageCount(c.rows), c.pages) << c.rows;
}

TEST(PrintedDocument, TwentyLinesWithOneDetailEachTakeFourPages) {
  Store store;
  store.currentSubscriber = Subscriber();
  TInvoice invoice;
  invoice.id = 3;
  // Each line takes three grid rows here, and one more brings the total to 20 x 3 + 1 = 61. Row 3
  // therefore opens the second line, whose label is empty, and row 4 holds its detail. 61 rows at
  // 16 a page make 4 pages.
  for (int i = 0; i < 20; ++i) invoice.jobs.push_back(std::make_unique<TProposalJob>(Line(10, 20, "détail")));
  const auto doc = BuildPrintedDocument(store, nullptr, &invoice);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->gridRows, 61);
  EXPECT_EQ(doc->pages, 4);
  EXPECT_EQ(doc->grid.rows[3][kColLabel], "");
  EXPECT_EQ(doc->grid.rows[4][kColLabel], "détail");
}

TEST(PrintColumns, DiscountColumnOnlyWhenALineHasADiscount) {
  struct Expected {
    std::string heading;
    double headingX, valueX;
  };
  // Without the discount column the other four move 40 to the right, for example Quantité from 279
  // to 319, so that TVA ends up at 495 and 498, where Remise stands otherwise.
  const std::vector<Expected> with = {{"Quantité", 279, 295},   {"Prix unitaire", 326, 340}, {"Montant HT", 387, 402},
                                      {"TVA", 455, 458},        {"Remise", 495, 498}};
  const std::vector<Expected> without = {
      {"Quantité", 319, 335}, {"Prix unitaire", 366, 380}, {"Montant HT", 427, 442}, {"TVA", 495, 498}};
  for (const bool discount : {true, false}) {
    const std::vector<PrintColumn> columns = PrintColumns(discount);
    const std::vector<Expected>& expected = discount ? with : without;
    ASSERT_EQ(columns.size(), expected.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].heading, expected[i].heading);
      EXPECT_DOUBLE_EQ(columns[i].headingX, expected[i].headingX) << columns[i].heading;
      EXPECT_DOUBLE_EQ(columns[i].valueX, expected[i].valueX) << columns[i].heading;
    }
  }

  Store store;
  TProposal plain;
  plain.jobs = Lines({Line(10, 20), Line(5, 20)});
  TProposal discounted;
  // One discounted line out of two is enough to bring in the column for the whole document.
  discounted.jobs = Lines({Line(10, 20), Line(5, 20, "", kDiscountByPercent)});
  EXPECT_FALSE(BuildPrintedDocument(store, &plain, nullptr)->withDiscount);
  EXPECT_TRUE(BuildPrintedDocument(store, &discounted, nullptr)->withDiscount);
}

TEST(LogoPrintSize, NaturalSizeOrScaledIntoTheBox) {
  // The natural size is pixels x 72 / density: 600 pixels at 300 give 144. A logo that exceeds 284
  // wide or 180 high is scaled down from its pixels with its proportions kept: 400 x 200 at 96
  // would be 300 wide, so it becomes 284 x 142.
  const struct {
    int pw, ph, dx, dy;
    double width, height;
  } cases[] = {
      {100, 50, 72, 72, 100, 50},      // natural size equals pixel size
      {600, 300, 300, 300, 144, 72},   // a print-density logo shrinks to its natural size
      {100, 100, 144, 72, 50, 100},    // densities apply per axis
      {1000, 500, 72, 72, 284, 142},   // too wide: brought to 284 wide
      {200, 400, 72, 72, 90, 180},     // too high: brought to 180 high
      {400, 200, 96, 96, 284, 142},    // natural 300 wide: scaled by its pixels
  };
  for (const auto& c : cases) {
    const auto size = LogoPrintSize(c.pw, c.ph, c.dx, c.dy);
    ASSERT_TRUE(size) << c.pw << "x" << c.ph;
    EXPECT_NEAR(size->width, c.width, 1e-9) << c.pw << "x" << c.ph;
    EXPECT_NEAR(size->height, c.height, 1e-9) << c.pw << "x" << c.ph;
  }
  // A density of 0 cannot be divided by, and a width of 0 leaves nothing to scale. Both give no
  // size, which the caller has to check before using the result.
  EXPECT_FALSE(LogoPrintSize(100, 50, 0, 72));
  EXPECT_FALSE(LogoPrintSize(0, 50, 72, 72));
}

TEST(BankRows, IbanAndSwiftOnlyWhenOneIsKnown) {
  TSubscriber s = Subscriber();
  s.bank_code_number = "30004";
  // Only the bank code is set, yet all four rows of the account number are returned.
  std::vector<PrintTextRow> rows = BankRows(s);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].caption, "Code banque :");
  EXPECT_EQ(rows[0].value, "30004");
  EXPECT_EQ(rows[3].caption, "Clé RIB :");

  // A SWIFT code alone brings in both extra rows, so the IBAN row appears with an empty value.
  s.swift = "BNPAFRPP";
  rows = BankRows(s);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4].caption, "IBAN :");
  EXPECT_EQ(rows[4].value, "");
  EXPECT_EQ(rows[5].caption, "SWIFT");
  EXPECT_EQ(rows[5].value, "BNPAFRPP");
}

TEST(PaymentTerms, OnReceiptOrByTheDeadline) {
  TSubscriber s = Subscriber();
  TInvoice invoice;
  invoice.deadline = EncodeDate(2012, 2, 9);
  // Type 4 and a value outside the range such as 9 both mean payment on receipt, and the invoice's
  // deadline is then not printed although it is set. For other types the date is the one stored in
  // the invoice.
  const struct {
    int deadlineType;
    const TInvoice* invoice;
    std::string caption;
    std::string date;
  } cases[] = {
      {4, &invoice, "Paiement dès réception de facture", ""},
      {9, &invoice, "Paiement dès réception de facture", ""},
      {2, &invoice, "En votre aimable règlement le :", "09/02/2012"},
      {0, nullptr, "En votre aimable règlement le :", ""},  // a proposal has no deadline
  };
  for (const auto& c : cases) {
    s.invoice_deadline_type = c.deadlineType;
    const PrintTextRow terms = PaymentTerms(s, c.invoice);
    EXPECT_EQ(terms.caption, c.caption) << c.deadlineType;
    EXPECT_EQ(terms.value, c.date) << c.deadlineType;
  }
}

TEST(VatMention, RegimeNameAndExemption) {
  TSubscriber s = Subscriber();
  // The regime name is part of the caption in each case, while the exemption text is filled for
  // regime 3 only. An unknown regime prints "undefined" and does not fail.
  const struct {
    int origin;
    std::string line;
    std::string exemption;
  } cases[] = {
      {1, "TVA acquitée selon les Débits", ""},
      {2, "TVA acquitée selon les Encaissements", ""},
      {3, "TVA acquitée selon les Franchises en base", "TVA non applicable, article 293B du CGI"},
      {0, "TVA acquitée selon les undefined", ""},
  };
  for (const auto& c : cases) {
    s.origin_of_vat = c.origin;
    EXPECT_EQ(VatMention(s).caption, c.line);
    EXPECT_EQ(VatMention(s).value, c.exemption);
  }
}

TEST(CompanyLines, FaxAndWebSiteOnlyWhenLongEnough) {
  TSubscriber s = Subscriber();
  const std::string base = "Atelier Morel 4 rue des Lilas 69003 Lyon - Tél. : 04 78 00 00 00";
  // A fax needs at least two characters ("0" is dropped, "01" is printed) and a web site at least
  // four ("www" is dropped, "a.fr" is printed). The two blanks before "- Fax" are part of the
  // expected line.
  const struct {
    std::string fax, web, line;
  } cases[] = {
      {"", "", base},
      {"0", "a.fr", base + " - a.fr"},
      {"04 78 00 00 01", "", base + "  - Fax : 04 78 00 00 01"},
      {"01", "www", base + "  - Fax : 01"},
  };
  for (const auto& c : cases) {
    s.fax = c.fax;
    s.website = c.web;
    EXPECT_EQ(CompanyLine1(s), c.line);
  }
  EXPECT_EQ(CompanyLine2(s),
            "SARL au capital de 7 500.00 € - SIRET : 123 456 789 00012 - N° de TVA Intracommunautaire :FR12123456789");
  // 12 is no known legal type and prints as "undefined". The 24 characters compared are exactly
  // the length of that beginning.
  s.company_legal_type = 12;
  EXPECT_EQ(CompanyLine2(s).substr(0, 24), "undefined au capital de ");
}

TEST(TotalsBox, ABlockForEachOfTheFirstThreeRates) {
  // The total stands 25 below the last block, at 5 + 25 x blocks: 30, 55 and 80. In the second
  // case the two lines at 19.6 share a block, so three lines give two blocks and a total of 179.40
  // + 105.50 = 284.90. In the last case the total is 335.50 + 102.10 = 437.60.
  const struct {
    JobList lines;
    size_t blocks;
    double ttcY;
    double ttc;
  } cases[] = {
      {Lines({Line(100, 19.6)}), 1, 30, 119.60},
      {Lines({Line(100, 19.6), Line(100, 5.5), Line(50, 19.6)}), 2, 55, 150 * 1.196 + 105.5},
      {Lines({Line(100, 20), Line(100, 10), Line(100, 5.5)}), 3, 80, 335.5},
      // a fourth rate has no block but counts in the total
      {Lines({Line(100, 20), Line(100, 10), Line(100, 5.5), Line(100, 2.1)}), 3, 80, 437.6},
  };
  // Taken by reference, because a JobList owns its lines and a case therefore cannot be copied.
  for (const auto& c : cases) {
    const TotalsBox box = BuildTotalsBox(c.lines);
    ASSERT_EQ(box.blocks.size(), c.blocks);
    EXPECT_DOUBLE_EQ(box.ttcY, c.ttcY);
    EXPECT_EQ(FormatFixed2(box.ttc), FormatFixed2(c.ttc));
    // The bold total stays inside its box, however many blocks there are.
    EXPECT_GE(box.height, kTotalsBoxMinHeight);
    // Leaves at least 12 below the position of the total, so a third block has to make the box
    // grow if the minimum height is too small.
    EXPECT_GE(box.height, box.ttcY + 12.0);
    for (size_t k = 0; k < box.blocks.size(); ++k) EXPECT_DOUBLE_EQ(box.blocks[k].y, 5.0 + 25.0 * k);
  }
  const TotalsBox two = BuildTotalsBox(cases[1].lines);
  EXPECT_DOUBLE_EQ(two.blocks[0].rate, 19.6);
  // The lines of 100 and 50 at the same rate are added before the tax is worked out: 150 x 19.6 %
  // = 29.40.
  EXPECT_DOUBLE_EQ(two.blocks[0].base, 150.0);
  EXPECT_EQ(FormatFixed2(two.blocks[0].vat), "29.40");
  EXPECT_DOUBLE_EQ(two.blocks[1].rate, 5.5);
  EXPECT_EQ(FormatFixed2(two.blocks[1].vat), "5.50");
}

TEST(TotalsBox, TotalIsTheRoundedOneTheListsShow) {
  // 0.625 at 20 %: VAT 0.125, rounded to 0.13 before it is added.
  const JobList lines = Lines({Line(0.625, 20)});
  // 0.625 + 0.13 = 0.755, shown as 0.76; with the tax left unrounded the sum would be 0.75. Box
  // and list have to show the same figure for the same lines.
  EXPECT_EQ(FormatFixed2(BuildTotalsBox(lines).ttc), FormatFixed2(DocumentTotals(lines).ttc));
  EXPECT_EQ(FormatFixed2(BuildTotalsBox(lines).ttc), "0.76");
}

TEST(PrintedDocument, TitleAndNumberOfEachKind) {
  Store store;
  store.currentSubscriber = Subscriber();
  StoreBuilder(store).Contact(9, 0, "C9", [](TClient& c) {
    c.legalName = "Boulangerie Petit";
    c.address1 = "1 place Bellecour";
    c.postalCode = "69002";
    c.town = "Lyon";
  });
  TInvoice invoice;
  invoice.id = 7;
  invoice.number = "42";
  invoice.client_id = 9;
  invoice.day_creation = EncodeDate(2012, 1, 10);
  invoice.ex1 = "Chantier Bellecour";
  invoice.ex2 = "Merci de votre confiance";
  // Status 0 prints the id 7 behind P_ or A_, the later statuses print the number 42. The title
  // depends on the type alone.
  const struct {
    int status;
    int type;
    std::string title;
    std::string number;
  } cases[] = {
      {0, 0, "Facture", "P_7"}, {0, 1, "Avoir", "A_7"}, {1, 0, "Facture", "42"}, {2, 1, "Avoir", "42"}};
  for (const auto& c : cases) {
    invoice.status = c.status;
    invoice.invoice_type = c.type;
    const auto doc = BuildPrintedDocument(store, nullptr, &invoice);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, c.title);
    EXPECT_EQ(doc->number, c.number);
  }
  // The invoice still has the values of the last case, a paid credit note, and prints its two
  // labels all the same.
  const auto doc = BuildPrintedDocument(store, nullptr, &invoice);
  EXPECT_EQ(doc->placeAndDate, "Lyon, le 10/01/2012");
  EXPECT_EQ(doc->upperLabel, "Chantier Bellecour");
  EXPECT_EQ(doc->lowerLabel, "Merci de votre confiance");
  ASSERT_TRUE(doc->hasContact);
  EXPECT_EQ(doc->contactName, "Boulangerie Petit");
  // The empty second address line keeps its place, so the town stays on the third line.
  EXPECT_EQ(doc->contactLines, (std::vector<std::string>{"1 place Bellecour", "", "69002 Lyon"}));

  // An unknown contact takes away only the address; the document is still built.
  invoice.client_id = 99;
  EXPECT_FALSE(BuildPrintedDocument(store, nullptr, &invoice)->hasContact);
  // With neither a proposal nor an invoice there is no document, so callers must test the result.
  EXPECT_FALSE(BuildPrintedDocument(store, nullptr, nullptr));
}

TEST(PrintedDocument, ProposalPrintsDevisWithoutLabels) {
  Store store;
  store.currentSubscriber = Subscriber();
  TProposal proposal;
  proposal.id = 3;
  proposal.number = "12";
  proposal.date = EncodeDate(2012, 3, 5);
  proposal.jobs = Lines({Line(80, 20)});
  const auto doc = BuildPrintedDocument(store, &proposal, nullptr);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->title, "Devis");
  EXPECT_EQ(doc->number, "N° 12");
  // This proposal has no contact in the store, so the town before the date can only be the
  // subscriber's.
  EXPECT_EQ(doc->placeAndDate, "Lyon, le 05/03/2012");
  EXPECT_EQ(doc->upperLabel, "");
  EXPECT_EQ(doc->lowerLabel, "");
  // 80 plus 20 % tax of 16.
  EXPECT_EQ(FormatFixed2(doc->totals.ttc), "96.00");
}

TEST(PrintedDocument, InvoiceFromAProposalPrintsTheProposalsLines) {
  Store store;
  StoreBuilder(store).Add(&Store::proposalList, [](TProposal& p) {
    p.id = 4;
    p.jobs = Lines({Line(10, 20), Line(5, 5.5, "", kDiscountByValue)});
  });
  // The invoice has no lines of its own, so what the grid, the discount column and the two tax
  // blocks show comes from proposal 4.
  TInvoice invoice;
  invoice.proposal_id = 4;
  const auto doc = BuildPrintedDocument(store, nullptr, &invoice);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->grid.rows[0][kColLineTotal], "10.00");
  EXPECT_TRUE(doc->withDiscount);
  EXPECT_EQ(doc->totals.blocks.size(), 2u);

  // The missing proposal does not stop the printing: one page remains, and the totals box has no
  // blocks.
  invoice.proposal_id = 8;  // no longer in the store: nothing to print but the frame
  const auto gone = BuildPrintedDocument(store, nullptr, &invoice);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->pages, 1);
  EXPECT_TRUE(gone->totals.blocks.empty());
}

}  // namespace
}  // namespace velmora
