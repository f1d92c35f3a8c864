/*
 * Turns the lines of a proposal or invoice into money totals and into the rows of a text grid.
 * LineTotal, the net amount of one line, feeds BasesByRate, and both DocumentTotals and
 * FillLinesGrid take the VAT from those sums per rate, not line by line. RowsForLines and
 * FillLinesGrid share LayoutDetails, so the height reserved and the rows written agree.
 * ComputeProposalTotals and ComputeInvoiceTotals store the results in the records; an invoice with
 * a proposal_id reads that proposal's jobs, so the proposals must already be in the store.
 */
#include "sales/totals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/utils.h"

namespace velmora {

namespace {

struct RateBase {
  double rate;
  double base;
};

// The bases per rate in order of first appearance, in one pass; each base
// sums its lines in line order, as BaseForRate does.
std::vector<RateBase> BasesByRate(const JobList& lines) {
  std::vector<RateBase> bases;
  for (const auto& line : lines) {
    // Rates match only as equal doubles. Lines of 100 at 20, 50 at 5.5 and 30 at 20 give {20, 130}
    // and {5.5, 50}.
    auto it = std::find_if(bases.begin(), bases.end(), [&](const RateBase& b) { return b.rate == line->vat; });
    if (it == bases.end()) {
      bases.push_back({line->vat, LineTotal(*line)});
    } else {
      it->base += LineTotal(*line);
    }
  }
  return bases;
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts characters instead of
    // bytes, so "é" counts once though it takes two.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The detail rows of a line, and how many of them leave a blank row after
// themselves: a long line other than the last wraps into it in print.
struct DetailLayout {
  std::vector<std::string> lines;
  std::vector<bool> wraps;
  // Three detail lines of which one wraps take four rows.
  int Rows() const {
    int rows = static_cast<int>(lines.size());
    for (bool w : wraps) rows += w ? 1 : 0;
    return rows;
  }
};

DetailLayout LayoutDetails(std::string_view details) {
  DetailLayout layout;
  layout.lines = SplitDetails(details);
  layout.wraps.resize(layout.lines.size(), false);
  // Writing i + 1 on the left keeps an empty list from underflowing size() - 1. The last line is
  // left out because a blank row follows the block anyway.
  for (size_t i = 0; i + 1 < layout.lines.size(); ++i) {
    layout.wraps[i] = CharacterCount(layout.lines[i]) > kDetailWrapLength;
  }
  return layout;
}

}  // namespace

double LineGross(const TProposalJob& line) { return line.num * line.amount; }

double LineDiscount(const TProposalJob& line) {
  // A discount by value is taken once for the whole line, not per unit. With num 3, amount 100 and
  // 10 percent the discount is 30 and LineTotal gives 270.
  switch (line.discount_type) {
    case kDiscountByValue: return line.discount_value;
    case kDiscountByPercent: return LineGross(line) * line.discount_value / 100.0;
    default: return 0.0;
  }
}

double LineTotal(const TProposalJob& line) { return LineGross(line) - LineDiscount(line); }

std::vector<double> DistinctVatRates(const JobList& lines) {
  std::vector<double> rates;
  for (const RateBase& b : BasesByRate(lines)) rates.push_back(b.rate);
  return rates;
}

double BaseForRate(const JobList& lines, double rate) {
  double base = 0.0;
  for (const auto& line : lines) {
    if (line->vat == rate) base += LineTotal(*line);
  }
  return base;
}

DocumentTotalsResult DocumentTotals(const JobList& lines) {
  double sumBase = 0.0;
  double sumVat = 0.0;
  for (const RateBase& b : BasesByRate(lines)) {
    sumBase += b.base;
    sumVat += b.base * b.rate / 100.0;
  }
  DocumentTotalsResult result;
  // One infinite or NaN amount spreads into these sums, so testing them covers all the lines; vat
  // and ttc are still 0 here.
  if (!std::isfinite(sumBase) || !std::isfinite(sumVat)) {
    result.ok = false;
    return result;
  }
  result.vat = Round2(sumVat);
  // The rounded VAT is added, so the total agrees with the VAT stored beside it: a base of 10.01
  // at 5.5 gives 0.55055, hence vat 0.55 and ttc 10.56.
  result.ttc = Round2(sumBase + result.vat);
  // Two finite numbers can still overflow when added, so the results are tested again.
  if (!std::isfinite(result.vat) || !std::isfinite(result.ttc)) return {0.0, 0.0, false};
  return result;
}

double DiscountTotal(const JobList& lines) {
  double sum = 0.0;
  for (const auto& line : lines) {
    if (line->discount_type > 0) sum += LineDiscount(*line);
  }
  return sum;
}

bool HasDiscount(const JobList& lines) {
  for (const auto& line : lines) {
    // The type decides, not the amount: a line with a discount type and a value of 0 still counts.
    if (line->discount_type > 0) return true;
  }
  return false;
}

void ComputeProposalTotals(Store& store) {
  for (const auto& proposal : store.proposalList) {
    const DocumentTotalsResult totals = DocumentTotals(proposal->jobs);
    if (!totals.ok) continue;
    proposal->totalVAT = totals.vat;
    proposal->totalTTC = totals.ttc;
  }
}

// The pointer refers into the invoice or the stored proposal and owns nothing. Callers must test
// it for null and drop it before that record goes away.
const JobList* InvoiceLines(const Store& store, const TInvoice& invoice) {
  if (invoice.proposal_id == 0) return &invoice.jobs;
  const TProposal* proposal = store.FindProposal(invoice.proposal_id);
  return proposal != nullptr ? &proposal->jobs : nullptr;
}

void ComputeInvoiceTotals(Store& store) {
  for (const auto& invoice : store.invoiceList) {
    const JobList* lines = InvoiceLines(store, *invoice);
    // Here ok is not consulted: failed arithmetic writes zeros, whereas ComputeProposalTotals
    // leaves the old totals.
    const DocumentTotalsResult totals = lines != nullptr ? DocumentTotals(*lines) : DocumentTotalsResult{};
    invoice->totalVAT = totals.vat;
    invoice->totalTTC = totals.ttc;
    invoice->totalDiscount = invoice->proposal_id == 0 ? DiscountTotal(invoice->jobs) : 0.0;
  }
}

std::vector<std::string> SplitDetails(std::string_view text) {
  constexpr size_t kMaxDetailLines = 9;
  std::vector<std::string> pieces;
  size_t start = 0;
  // Since start moves to end + 1, it passes text.size() after the last piece and ends the loop. In
  // "a\r\nb" the empty piece between the two breaks is dropped, leaving "a" and "b".
  while (start <= text.size() && pieces.size() < kMaxDetailLines) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

int RowsForLines(const JobList& lines) {
  int rows = 1;
  // The 2 stands for the line's own row and the blank row after its details, so two lines without
  // details give 5.
  for (const auto& line : lines) rows += LayoutDetails(line->details).Rows() + 2;
  return rows;
}

std::string LineLabel(const Store& store, const TProposalJob& line) {
  std::string first;
  std::string second;
  if (line.id1 != 0) {
    first = store.CategoryName(line.id1);
    second = store.CategoryName(line.id2);
  } else {
    first = store.PostName(line.category_id);
    second = store.PostName(line.type_id);
  }
  if (second.empty()) return first;
  return first + " / " + second;
}

std::string FormatFixed2(double x) {
  double rounded = Round2(x);
  if (rounded == 0.0) rounded = 0.0;  // no "-0.00"
  // The first call only measures. "1200.00" needs 7 characters plus one for the terminator, which
  // the last resize removes.
  const int size = std::snprintf(nullptr, 0, "%.2f", rounded);
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.2f", rounded);
  text.resize(static_cast<size_t>(size));
  return text;
}

int FillLinesGrid(const Store& store, const JobList& lines, LinesGrid& grid, int firstRow) {
  if (firstRow < 0) firstRow = 0;
  const std::vector<RateBase> bases = BasesByRate(lines);
  // The 4 covers the two closing totals rows and two spare ones. With firstRow 1, one line without
  // details and one rate, the grid gets 3 + 2 + 1 + 4 = 10 rows; the line sits in row 1 and the
  // totals in rows 4 and 5.
  const size_t rowCount = static_cast<size_t>(RowsForLines(lines)) + 2 * bases.size() +
                          static_cast<size_t>(firstRow) + 4;
  grid.rows.resize(rowCount);
  // resize keeps the texts of existing rows, so without this a refill with fewer lines would show
  // leftovers.
  for (size_t i = static_cast<size_t>(firstRow); i < grid.rows.size(); ++i) grid.rows[i] = LinesGridRow{};

  size_t r = static_cast<size_t>(firstRow);
  for (const auto& line : lines) {
    LinesGridRow& row = grid.rows[r];
    row[kColLabel] = LineLabel(store, *line);
    row[kColRate] = FormatFixed2(line->vat);
    row[kColUnitPrice] = FormatFixed2(line->amount);
    row[kColQuantity] = std::to_string(line->num);
    row[kColLineTotal] = FormatFixed2(LineTotal(*line));
    if (line->discount_type == kDiscountByValue) {
      row[kColDiscount] = FormatFixed2(line->discount_value);
    } else if (line->discount_type == kDiscountByPercent) {
      row[kColDiscount] = FormatFixed2(line->discount_value) + "%";
    }
    const DetailLayout details = LayoutDetails(line->details);
    size_t detailRow = r + 1;
    for (size_t i = 0; i < details.lines.size(); ++i) {
      grid.rows[detailRow][kColLabel] = details.lines[i];
      // This step must match DetailLayout::Rows, which moves r below; otherwise the next line
      // would overwrite details or leave a gap.
      detailRow += details.wraps[i] ? 2 : 1;
    }
    r += static_cast<size_t>(details.Rows()) + 2;
  }
  const int result = static_cast<int>(r) + 1;

  size_t t = r + 1;
  double sumBase = 0.0;
  double sumVat = 0.0;
  for (size_t k = 0; k < bases.size(); ++k) {
    const double vat = bases[k].base * bases[k].rate / 100.0;
    sumBase += bases[k].base;
    sumVat += vat;
    // The sums above must be updated before this skip, because a single rate gets no rows of its
    // own but still counts in the closing totals.
    if (bases.size() < 2) continue;
    const std::string number = std::to_string(k + 1);
    grid.rows[t][kColLabel] = "Total HT" + number + "(€)";
    grid.rows[t][kColLineTotal] = FormatFixed2(bases[k].base);
    grid.rows[t + 1][kColLabel] = "Total TVA" + number;
    grid.rows[t + 1][kColRate] = FormatFixed2(bases[k].rate);
    grid.rows[t + 1][kColLineTotal] = FormatFixed2(vat);
    t += 2;
  }
  // With fewer than two rates t has not moved, so these rows open the totals block.
  grid.rows[t][kColLabel] = "Total TVA";
  grid.rows[t][kColLineTotal] = FormatFixed2(sumVat);
  grid.rows[t + 1][kColLabel] = "Total TTC (€)";
  grid.rows[t + 1][kColLineTotal] = FormatFixed2(sumVat + sumBase);
  return result;
}

}  // namespace velmora
