#include "sales/totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

TProposalJob Line(int num, double amount, double vat, int discountType = kDiscountNone, double discount = 0.0,
                  std::string details = "") {
  TProposalJob line;
  line.num = num;
  line.amount = amount;
  line.vat = vat;
  line.discount_type = discountType;
  line.discount_value = discount;
  line.details = std::move(details);
  return line;
}

JobList Lines(std::initializer_list<TProposalJob> lines) {
  JobList list;
  for (const TProposalJob& line : lines) list.push_back(std::make_unique<TProposalJob>(line));
  return list;
}

TEST(LineTotal, GrossLessDiscount) {
  const struct {
    TProposalJob line;
    double gross;
    double discount;
    double total;
  } cases[] = {
      {Line(3, 10.0, 19.6, kDiscountByValue, 5.0), 30.0, 5.0, 25.0},
      {Line(3, 10.0, 19.6, kDiscountByPercent, 10.0), 30.0, 3.0, 27.0},
      {Line(3, 10.0, 19.6, kDiscountNone, 5.0), 30.0, 0.0, 30.0},  // a stray value without type
      {Line(3, 10.0, 19.6, 3, 5.0), 30.0, 0.0, 30.0},              // unknown type
      {Line(0, 10.0, 19.6), 0.0, 0.0, 0.0},
      {Line(2, -15.5, 5.5), -31.0, 0.0, -31.0},  // a credit note's line
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LineGross(c.line), c.gross);
    EXPECT_DOUBLE_EQ(LineDiscount(c.line), c.discount);
    EXPECT_DOUBLE_EQ(LineTotal(c.line), c.total);
  }
  EXPECT_EQ(FormatFixed2(LineTotal(cases[0].line)), "25.00");
  EXPECT_EQ(FormatFixed2(LineTotal(cases[1].line)), "27.00");
}

TEST(DocumentTotals, RoundedVatAndTtc) {
  const struct {
    JobList lines;
    double vat;
    double ttc;
  } cases[] = {
      {Lines({Line(1, 100.0, 19.6)}), 19.60, 119.60},
      {Lines({Line(1, 1.25, 10.0)}), 0.13, 1.38},
      {Lines({Line(1, 0.625, 20.0)}), 0.13, 0.76},  // a VAT sum of 0.125 is stored as 0.13
      {Lines({Line(2, 50.0, 19.6), Line(1, 200.0, 5.5), Line(1, 100.0, 19.6)}), 50.20, 450.20},
      {Lines({Line(3, 10.0, 20.0, kDiscountByPercent, 10.0), Line(1, 10.0, 0.0)}), 5.40, 42.40},
      {Lines({}), 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const DocumentTotalsResult totals = DocumentTotals(c.lines);
    EXPECT_TRUE(totals.ok);
    EXPECT_DOUBLE_EQ(totals.vat, c.vat);
    EXPECT_DOUBLE_EQ(totals.ttc, c.ttc);
  }
}

TEST(DocumentTotals, ArithmeticFailureGivesZero) {
  const double huge = std::numeric_limits<double>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const JobList& lines : {Lines({Line(10, huge, 19.6)}), Lines({Line(1, 10.0, nan)}),
                               Lines({Line(1, nan, 19.6), Line(1, 10.0, 5.5)})}) {
    const DocumentTotalsResult totals = DocumentTotals(lines);
    EXPECT_FALSE(totals.ok);
    EXPECT_EQ(totals.vat, 0.0);
    EXPECT_EQ(totals.ttc, 0.0);
  }
}

TEST(DistinctVatRates, FirstAppearanceExactComparison) {
  const JobList lines = Lines({Line(1, 1.0, 19.6), Line(1, 2.0, 5.5), Line(1, 4.0, 19.6),
                               Line(1, 8.0, 19.6000001), Line(1, 16.0, 0.0)});
  EXPECT_EQ(DistinctVatRates(lines), (std::vector<double>{19.6, 5.5, 19.6000001, 0.0}));
  EXPECT_DOUBLE_EQ(BaseForRate(lines, 19.6), 5.0);
  EXPECT_DOUBLE_EQ(BaseForRate(lines, 19.6000001), 8.0);
  EXPECT_DOUBLE_EQ(BaseForRate(lines, 7.0), 0.0);
}

// More than 32 rates: every line still counts, in the totals and in the grid.
TEST(DistinctVatRates, NoRateIsDroppedPastThirtyTwo) {
  JobList lines;
  for (int k = 1; k <= 40; ++k) lines.push_back(std::make_unique<TProposalJob>(Line(1, 100.0, k)));
  const std::vector<double> rates = DistinctVatRates(lines);
  ASSERT_EQ(rates.size(), 40u);
  EXPECT_EQ(rates.back(), 40.0);

  const DocumentTotalsResult totals = DocumentTotals(lines);
  EXPECT_DOUBLE_EQ(totals.vat, 820.0);  // 1 + 2 + ... + 40 percent of 100
  EXPECT_DOUBLE_EQ(totals.ttc, 4820.0);

  LinesGrid grid;
  const int totalsRow = FillLinesGrid(Store{}, lines, grid, 0);
  EXPECT_EQ(grid.rows.size(), static_cast<size_t>(RowsForLines(lines) + 2 * 40 + 4));
  const size_t last = static_cast<size_t>(totalsRow) + 2 * 39;
  EXPECT_EQ(grid.rows[last][kColLabel], "Total HT40(€)");
  EXPECT_EQ(grid.rows[last + 1][kColLabel], "Total TVA40");
  EXPECT_EQ(grid.rows[last + 1][kColLineTotal], "40.00");
  EXPECT_EQ(grid.rows[last + 2][kColLineTotal], "820.00");
  EXPECT_EQ(grid.rows[last + 3][kColLabel], "Total TTC (€)");
  EXPECT_EQ(grid.rows[last + 3][kColLineTotal], "4820.00");
}

TEST(Discounts, TotalAndPresence) {
  const JobList none = Lines({Line(1, 10.0, 19.6), Line(2, 5.0, 5.5, kDiscountNone, 3.0)});
  EXPECT_FALSE(HasDiscount(none));
  EXPECT_DOUBLE_EQ(DiscountTotal(none), 0.0);
  const JobList some = Lines({Line(3, 10.0, 19.6, kDiscountByValue, 5.0), Line(1, 10.0, 19.6),
                              Line(3, 10.0, 19.6, kDiscountByPercent, 10.0)});
  EXPECT_TRUE(HasDiscount(some));
  EXPECT_DOUBLE_EQ(DiscountTotal(some), 8.0);
}

TEST(SplitDetails, CutAtLineBreaksAtMostNine) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\n\n\rtwo\r", {"one", "two"}},
      {"\r\n", {}},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"1\n2\n3\n4\n5\n6\n7\n8\n\n\n9\n10\n11", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDetails(c.text), c.lines) << c.text;
}

TEST(RowsForLines, DetailsAndWrappedLines) {
  const std::string long51(51, 'x');
  const std::string accented50 = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "é";  // 50 characters, 100 bytes
    return s;
  }();
  const struct {
    std::string details;
    int rows;
  } cases[] = {
      {"", 1 + 2},
      {"a", 1 + 1 + 2},
      {long51 + "\nb", 1 + 2 + 1 + 2},  // the long line wraps into a blank row
      {"b\n" + long51, 1 + 2 + 2},      // last: no blank row
      {accented50 + "\nb", 1 + 2 + 2},  // characters, not bytes
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 1 + 9 + 2},
  };
  for (const auto& c : cases) {
    const JobList lines = Lines({Line(1, 1.0, 19.6, kDiscountNone, 0.0, c.details)});
    EXPECT_EQ(RowsForLines(lines), c.rows) << c.details;
  }
  EXPECT_EQ(RowsForLines(JobList{}), 1);
}

class LinesGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCategory(10, "Conseil");
    AddCategory(11, "Audit");
    AddCategory(12, "");
    auto post = std::make_unique<TProductAndServices>();
    post->id = 5;
    post->name = "Prestations";
    store.postList.push_back(std::move(post));
  }
  void AddCategory(int id, std::string name) {
    auto category = std::make_unique<TCategories>();
    category->id = id;
    category->name = std::move(name);
    store.categoryList.push_back(std::move(category));
  }
  Store store;
};

TEST_F(LinesGridTest, ThreeLinesTwoRates) {
  JobList lines = Lines({Line(2, 50.0, 19.6), Line(1, 200.0, 5.5, kDiscountNone, 0.0, "Détail"),
                         Line(1, 100.0, 19.6, kDiscountByValue, 5.0)});
  lines[0]->id1 = 10;
  lines[0]->id2 = 11;
  lines[1]->category_id = 5;
  LinesGrid grid;
  grid.rows.resize(1);
  grid.rows[0] = {"Catégorie(Détails)", "Taux de TVA", "Prix unitaire", "Nombre", "Prix total", "Remise"};

  const int totalsRow = FillLinesGrid(store, lines, grid, 1);
  EXPECT_EQ(totalsRow, 9);
  ASSERT_EQ(grid.rows.size(), static_cast<size_t>(RowsForLines(lines) + 2 * 2 + 1 + 4));
  EXPECT_EQ(grid.rows[0][0], "Catégorie(Détails)");  // the captions stay
  const std::vector<LinesGridRow> expected = {
      {"Conseil / Audit", "19.60", "50.00", "2", "100.00", ""},
      {},
      {"Prestations", "5.50", "200.00", "1", "200.00", ""},
      {"Détail", "", "", "", "", ""},
      {},
      {"", "19.60", "100.00", "1", "95.00", "5.00"},
      {},
      {},
      {"Total HT1(€)", "", "", "", "195.00", ""},
      {"Total TVA1", "19.60", "", "", "38.22", ""},
      {"Total HT2(€)", "", "", "", "200.00", ""},
      {"Total TVA2", "5.50", "", "", "11.00", ""},
      {"Total TVA", "", "", "", "49.22", ""},
      {"Total TTC (€)", "", "", "", "444.22", ""},
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(grid.rows[1 + i], expected[i]) << "row " << 1 + i;
  for (size_t i = 1 + expected.size(); i < grid.rows.size(); ++i) EXPECT_EQ(grid.rows[i], LinesGridRow{});
}

TEST_F(LinesGridTest, WorkedExampleTotals) {
  const JobList lines = Lines({Line(2, 50.0, 19.6), Line(1, 200.0, 5.5), Line(1, 100.0, 19.6)});
  LinesGrid grid;
  const int t = FillLinesGrid(store, lines, grid, 1);
  const auto at = [&](int row) { return grid.rows[static_cast<size_t>(row)]; };
  EXPECT_EQ(at(t)[kColLabel], "Total HT1(€)");
  EXPECT_EQ(at(t)[kColLineTotal], "200.00");
  EXPECT_EQ(at(t + 1)[kColLabel], "Total TVA1");
  EXPECT_EQ(at(t + 1)[kColLineTotal], "39.20");
  EXPECT_EQ(at(t + 2)[kColLabel], "Total HT2(€)");
  EXPECT_EQ(at(t + 2)[kColLineTotal], "200.00");
  EXPECT_EQ(at(t + 3)[kColLineTotal], "11.00");
  EXPECT_EQ(at(t + 4)[kColLabel], "Total TVA");
  EXPECT_EQ(at(t + 4)[kColLineTotal], "50.20");
  EXPECT_EQ(at(t + 5)[kColLabel], "Total TTC (€)");
  EXPECT_EQ(at(t + 5)[kColLineTotal], "450.20");
}

TEST_F(LinesGridTest, SingleRateShowsOnlyTheTwoTotals) {
  const JobList lines = Lines({Line(1, 100.0, 19.6, kDiscountByPercent, 10.0), Line(1, 0.625, 19.6)});
  LinesGrid grid;
  const int t = FillLinesGrid(store, lines, grid, 0);
  EXPECT_EQ(grid.rows[0][kColDiscount], "10.00%");
  EXPECT_EQ(t, 5);
  EXPECT_EQ(grid.rows[5][kColLabel], "Total TVA");
  EXPECT_EQ(grid.rows[5][kColLineTotal], "17.76");  // 17.7625: the grid shows it unrounded, to two decimals
  EXPECT_EQ(grid.rows[6][kColLabel], "Total TTC (€)");
  EXPECT_EQ(grid.rows[6][kColLineTotal], "108.39");
  for (const LinesGridRow& row : grid.rows) EXPECT_EQ(row[kColLabel].find("Total HT"), std::string::npos);
}

TEST_F(LinesGridTest, DetailRowsAndWrapGaps) {
  const std::string long51(51, 'x');
  const JobList lines = Lines({Line(1, 1.0, 0.0, kDiscountNone, 0.0, long51 + "\nsuite\n" + long51)});
  LinesGrid grid;
  const int t = FillLinesGrid(store, lines, grid, 0);
  EXPECT_EQ(grid.rows[1][kColLabel], long51);
  EXPECT_EQ(grid.rows[2][kColLabel], "");  // the long line wraps here in print
  EXPECT_EQ(grid.rows[3][kColLabel], "suite");
  EXPECT_EQ(grid.rows[4][kColLabel], long51);  // last: no gap after it
  EXPECT_EQ(t, 7);  // main row, four detail rows, a blank row, then the totals
}

TEST_F(LinesGridTest, TwentyLinesFillFourPages) {
  JobList lines;
  for (int i = 0; i < 20; ++i) lines.push_back(std::make_unique<TProposalJob>(Line(1, 10.0, 20.0, 0, 0.0, "d")));
  LinesGrid grid;
  EXPECT_EQ(FillLinesGrid(store, lines, grid, 0), 61);
}

TEST_F(LinesGridTest, LineLabelNames) {
  const struct {
    int id1, id2, category, type;
    const char* label;
  } cases[] = {
      {10, 11, 0, 0, "Conseil / Audit"},
      {10, 0, 0, 0, "Conseil"},
      {10, 12, 0, 0, "Conseil"},   // an empty article name
      {10, 99, 0, 0, "Conseil"},   // an unknown article
      {99, 11, 0, 0, " / Audit"},  // an unknown category keeps the article
      {0, 11, 5, 0, "Prestations"},
      {0, 0, 5, 99, "Prestations"},
      {0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    TProposalJob line;
    line.id1 = c.id1;
    line.id2 = c.id2;
    line.category_id = c.category;
    line.type_id = c.type;
    EXPECT_EQ(LineLabel(store, line), c.label) << c.id1 << "/" << c.id2 << "/" << c.category;
  }
}

TEST(FormatFixed2, TwoDecimalsNoGrouping) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0.00"}, {19.6, "19.60"}, {1200.0, "1200.00"}, {0.125, "0.13"}, {2.675, "2.68"},
      {-0.004, "0.00"}, {-1234.5, "-1234.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed2(c.x), c.text) << c.x;
}

class DocumentTotalsInStore : public ::testing::Test {
 protected:
  TProposal& AddProposal(int id, JobList jobs) {
    auto proposal = std::make_unique<TProposal>();
    proposal->id = id;
    proposal->jobs = std::move(jobs);
    store.proposalList.push_back(std::move(proposal));
    return *store.proposalList.back();
  }
  TInvoice& AddInvoice(int id, int proposalId, JobList jobs) {
    auto invoice = std::make_unique<TInvoice>();
    invoice->id = id;
    invoice->proposal_id = proposalId;
    invoice->hasJobs = proposalId == 0;
    invoice->jobs = std::move(jobs);
    invoice->totalTTC = invoice->totalVAT = invoice->totalDiscount = -1.0;  // stale values
    return *store.AddInvoice(std::move(invoice));
  }
  Store store;
};

TEST_F(DocumentTotalsInStore, ProposalTotalsKeepPreviousOnFailure) {
  TProposal& good = AddProposal(1, Lines({Line(1, 100.0, 19.6)}));
  TProposal& bad = AddProposal(2, Lines({Line(10, std::numeric_limits<double>::max(), 19.6)}));
  bad.totalTTC = 7.0;
  bad.totalVAT = 1.0;
  ComputeProposalTotals(store);
  EXPECT_DOUBLE_EQ(good.totalVAT, 19.6);
  EXPECT_DOUBLE_EQ(good.totalTTC, 119.6);
  EXPECT_DOUBLE_EQ(bad.totalTTC, 7.0);
  EXPECT_DOUBLE_EQ(bad.totalVAT, 1.0);
}

TEST_F(DocumentTotalsInStore, InvoiceTotalsFromOwnOrProposalLines) {
  AddProposal(1, Lines({Line(2, 50.0, 19.6, kDiscountByValue, 10.0)}));
  TInvoice& own = AddInvoice(10, 0, Lines({Line(3, 10.0, 20.0, kDiscountByValue, 5.0), Line(1, 10.0, 20.0)}));
  TInvoice& fromProposal = AddInvoice(11, 1, {});
  TInvoice& orphan = AddInvoice(12, 77, {});
  ComputeInvoiceTotals(store);
  EXPECT_DOUBLE_EQ(own.totalVAT, 7.0);
  EXPECT_DOUBLE_EQ(own.totalTTC, 42.0);
  EXPECT_DOUBLE_EQ(own.totalDiscount, 5.0);
  EXPECT_DOUBLE_EQ(fromProposal.totalVAT, 17.64);
  EXPECT_DOUBLE_EQ(fromProposal.totalTTC, 107.64);
  EXPECT_DOUBLE_EQ(fromProposal.totalDiscount, 0.0);
  EXPECT_EQ(orphan.totalVAT, 0.0);
  EXPECT_EQ(orphan.totalTTC, 0.0);
  EXPECT_EQ(orphan.totalDiscount, 0.0);
  EXPECT_EQ(InvoiceLines(store, orphan), nullptr);
  EXPECT_EQ(InvoiceLines(store, own), &own.jobs);
}

}  // namespace
}  // namespace velmora
