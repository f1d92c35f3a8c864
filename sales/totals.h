#pragma once
// The arithmetic of proposal and invoice lines, once for every screen and for
// the printed page: a line's amount and discount, the grouping by VAT rate,
// the document totals and the six-column lines grid as rows of texts.
// Plain functions without state; nothing here talks to the service.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/store.h"

namespace velmora {

using JobList = std::vector<std::unique_ptr<TProposalJob>>;

// Discount types of a line.
inline constexpr int kDiscountNone = 0;
inline constexpr int kDiscountByValue = 1;
inline constexpr int kDiscountByPercent = 2;

// num x amount.
double LineGross(const TProposalJob& line);
// discount_value (by value) or LineGross x discount_value / 100 (by percent); else 0.
double LineDiscount(const TProposalJob& line);
// The line's amount without VAT: LineGross - LineDiscount.
double LineTotal(const TProposalJob& line);

// The rates of the lines in order of first appearance, compared exactly.
// Every rate is kept, however many there are, so that no line's amount is
// ever left out of the totals.
std::vector<double> DistinctVatRates(const JobList& lines);
// The sum of LineTotal over the lines at exactly that rate.
double BaseForRate(const JobList& lines, double rate);

struct DocumentTotalsResult {
  double vat = 0.0;  // Round2 of the sum of base x rate / 100 over the rates
  double ttc = 0.0;  // Round2 of the sum of the bases + vat
  bool ok = true;    // false when the arithmetic failed (overflow, not a number): both 0
};
DocumentTotalsResult DocumentTotals(const JobList& lines);

double DiscountTotal(const JobList& lines);
bool HasDiscount(const JobList& lines);

// totalVAT and totalTTC of every proposal in the store. A proposal whose
// arithmetic fails keeps its previous totals.
void ComputeProposalTotals(Store& store);
// totalVAT, totalTTC and totalDiscount of every invoice in the store. An
// invoice made from a proposal takes the proposal's lines (totals 0 when the
// proposal is not in the store) and no discount total.
void ComputeInvoiceTotals(Store& store);

// The lines a document's line counts: its own, or those of its proposal for an
// invoice made from one (none when that proposal is not in the store).
const JobList* InvoiceLines(const Store& store, const TInvoice& invoice);

// At most nine text lines: cut at every carriage return or line feed, empty
// pieces dropped, anything after the ninth line dropped.
std::vector<std::string> SplitDetails(std::string_view text);
// A detail line longer than this many characters wraps into the row below it
// in print.
inline constexpr size_t kDetailWrapLength = 50;

// 1 + the rows each line takes in the grid.
int RowsForLines(const JobList& lines);

// The category label of a line: catalogue names (id1, id2) or, for a line
// without catalogue category, post names (category_id, type_id): "a / b",
// or "a" alone when b's name is empty.
std::string LineLabel(const Store& store, const TProposalJob& line);

// Grid columns, in the order of the captions the screens set in row 0.
enum LinesGridColumn : int {
  kColLabel = 0,
  kColRate = 1,
  kColUnitPrice = 2,
  kColQuantity = 3,
  kColLineTotal = 4,
  kColDiscount = 5,
};
using LinesGridRow = std::array<std::string, 6>;
struct LinesGrid {
  std::vector<LinesGridRow> rows;
};

// Fills the grid from firstRow on: one block per line (its row, its detail
// lines, a blank row), then the totals (per rate when there are several, then
// "Total TVA" and "Total TTC (€)"). Rows before firstRow are kept; the grid
// gets RowsForLines + 2 x rates + firstRow + 4 rows. Returns the first row of
// the totals block.
int FillLinesGrid(const Store& store, const JobList& lines, LinesGrid& grid, int firstRow);

// A number in fixed notation with two decimals, no grouping ("1200.00"),
// rounded as Round2 rounds.
std::string FormatFixed2(double x);

}  // namespace velmora
