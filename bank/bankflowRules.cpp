/*
 * Places bank lines in the months of a fiscal period and derives what a bank screen shows or sends
 * from them: running balances, tree nodes, chart series, cell texts, sort order, delete and
 * comment requests, a worksheet and matching previews. The balance path turns lines into net
 * amounts per calendar month, puts the months in fiscal order and carries the opening balance
 * through them. Month arrays are indexed by calendar month minus one, so a separate order array is
 * needed to walk them from the period's start. The functions keep no state between calls and take
 * their lines, period and store as arguments.
 */
#include "bank/bankflowRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/workbook.h"
#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/listSort.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// Dropping the fraction lets a line stamped during the period's last day still count as inside it:
// 45000.75 and 45000.0 both become 45000.
int WholeDay(DateTime d) {
  // Truncated toward zero, as the service compares the period's bounds.
  return static_cast<int>(std::trunc(d.value));
}

// Gives 0 for a date that cannot be decoded; callers then either fall back to January or skip the
// line.
int MonthOf(DateTime d) {
  int y = 0, m = 0, day = 0;
  return DecodeDate(d, y, m, day) ? m : 0;
}

int DayOf(DateTime d) {
  int y = 0, m = 0, day = 0;
  return DecodeDate(d, y, m, day) ? day : 0;
}

int StartYear(const TFiscalPeriod& period) {
  int y = 0, m = 0, d = 0;
  return DecodeDate(period.date_start, y, m, d) ? y : 0;
}

}  // namespace

// Rotates the calendar so that the period's first month leads. With an April start, i = 0 gives 3
// % 12 + 1 = 4, i = 8 gives 12, and i = 9 wraps to 1. An undecodable start date yields January to
// December.
std::array<int, 12> FiscalMonthOrder(const TFiscalPeriod& period) {
  int first = MonthOf(period.date_start);
  if (first < 1) first = 1;
  std::array<int, 12> order{};
  for (int i = 0; i < 12; ++i) order[static_cast<size_t>(i)] = (first - 1 + i) % 12 + 1;
  return order;
}

bool InPeriod(const TFiscalPeriod& period, DateTime date) {
  const int day = WholeDay(date);
  return day >= WholeDay(period.date_start) && day <= WholeDay(period.date_end);
}

// Finds the year a month belongs to and clips its days to the period. Months numbered below the
// start month fall in the following year: for a period starting in April 2023, month 2 is February
// 2024. Callers can detect a month outside 1 to 12 by the untouched default result.
MonthRange MonthRangeInPeriod(const TFiscalPeriod& period, int month) {
  MonthRange r;
  if (month < 1 || month > 12) return r;
  const int startMonth = std::max(MonthOf(period.date_start), 1);
  r.year = StartYear(period) + (month < startMonth ? 1 : 0);
  if (r.year < 1 || r.year > 9999) return r;
  r.first = EncodeDate(r.year, month, 1);
  r.last = EncodeDate(r.year, month, DaysInMonth(r.year, month));
  const DateTime start(WholeDay(period.date_start));
  const DateTime end(WholeDay(period.date_end));
  // Clipping shortens a first or last month that the period covers in part. For a month wholly
  // beyond the end, last drops below first, so InMonthRange matches no date.
  if (r.first < start) r.first = start;
  if (r.last > end) r.last = end;
  return r;
}

bool InMonthRange(const MonthRange& range, DateTime date) {
  const int day = WholeDay(date);
  return day >= WholeDay(range.first) && day <= WholeDay(range.last);
}

namespace {

// Each month's balance includes those before it in fiscal order, not calendar order. Opening 100
// with nets of +50 in April and -30 in May gives 150 and then 120 when April comes first.
MonthFigures BalancesFromNets(const MonthFigures& net, const std::array<int, 12>& order, double opening) {
  MonthFigures balances{};
  double running = opening;
  for (int month : order) {
    running += net[static_cast<size_t>(month - 1)];
    balances[static_cast<size_t>(month - 1)] = running;
  }
  return balances;
}

}  // namespace

// Buckets carry the calendar month without its year, so one bucket means one month only while the
// period spans at most twelve calendar months.
MonthFigures ComputeMonthlyBankBalances(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                                        double openingBalance) {
  MonthFigures net{};
  for (const TBankflow* line : lines) {
    if (line == nullptr || !InPeriod(period, line->date1)) continue;
    const int month = MonthOf(line->date1);
    // Month 0 would index before the start of the array.
    if (month < 1) continue;
    // Absolute values make the result independent of the sign an amount is stored with: a debit of
    // 30 or of -30 lowers the net by 30.
    net[static_cast<size_t>(month - 1)] += std::fabs(line->credit) - std::fabs(line->debit);
  }
  return BalancesFromNets(net, FiscalMonthOrder(period), openingBalance);
}

// Without a current fiscal period the result is twelve zeros, whatever the opening balance.
MonthFigures ComputeMonthlyBankBalances(const Store& store, double openingBalance) {
  if (store.currentFiscalPeriod == nullptr) return MonthFigures{};
  return ComputeMonthlyBankBalances(StoreBankLines(store), *store.currentFiscalPeriod, openingBalance);
}

// Looks up the month that precedes this one in fiscal order, so with an April start January takes
// December's balance. The first month, or a month not in the order, takes the opening balance.
double BalanceBeforeMonth(const MonthFigures& balances, const std::array<int, 12>& order, double openingBalance,
                          int month) {
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] != month) continue;
    return i == 0 ? openingBalance : balances[static_cast<size_t>(order[i - 1] - 1)];
  }
  return openingBalance;
}

std::string BalanceText(double balance) {
  if (!std::isfinite(balance)) return "0.00";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", balance);
  std::string text = buffer;
  // A tiny negative such as -0.004 rounds to "-0.00"; the sign is dropped so that a zero balance
  // never looks negative.
  if (text == "-0.00") text = "0.00";
  return text;
}

// Returns the period's root node followed by twelve month nodes in fiscal order. The balances must
// be indexed by calendar month, as ComputeMonthlyBankBalances returns them.
std::vector<BalanceNode> BalanceTree(const TFiscalPeriod& period, const MonthFigures& balances, DateTime now,
                                     int languageIndex) {
  std::vector<BalanceNode> nodes;
  BalanceNode root;
  root.text = "<b>" + std::string(msgFiscalPeriod[languageIndex]) + ": [ " + ToShortDate(period.date_start) +
              "  ..   " + ToShortDate(period.date_end) + " ]</b>";
  nodes.push_back(root);
  const int startYear = StartYear(period);
  const int startMonth = std::max(MonthOf(period.date_start), 1);
  for (int month : FiscalMonthOrder(period)) {
    BalanceNode node;
    node.month = month;
    const bool nextYear = month < startMonth;
    node.year = startYear + (nextYear ? 1 : 0);
    node.text = std::string(monthNames[static_cast<size_t>(month - 1)]) + " " + std::to_string(node.year);
    node.balance = balances[static_cast<size_t>(month - 1)];
    // A balance is shown once now is later than midnight on the month's first day, so future
    // months carry just their name and year. The year test comes first to keep EncodeDate within
    // years 1 to 9999.
    node.hasBalance = node.year >= 1 && node.year <= 9999 && now > EncodeDate(node.year, month, 1);
    if (node.hasBalance) {
      node.text += nextYear ? "  " : " ";
      node.text += std::string("(<b>Solde <FONT color=\"") + (node.balance >= 0 ? "clBlue" : "clRED") + "\">" +
                   BalanceText(node.balance) + "</FONT></b>)";
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// Month 0 selects the whole period and 1 to 12 one month; other values, such as -1, give an empty
// list. The input order is kept, and the result borrows the caller's pointers.
std::vector<const TBankflow*> LinesOfNode(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                                          int month) {
  std::vector<const TBankflow*> kept;
  if (month < 0 || month > 12) return kept;
  const MonthRange range = month == 0 ? MonthRange{} : MonthRangeInPeriod(period, month);
  for (const TBankflow* line : lines) {
    if (line == nullptr || !InPeriod(period, line->date1)) continue;
    if (month != 0 && !InMonthRange(range, line->date1)) continue;
    kept.push_back(line);
  }
  return kept;
}

// Gathers credits, debits and nets in one pass, so the balances and the chart come from the same
// set of lines.
PeriodView BuildPeriodView(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                           double openingBalance) {
  PeriodView view;
  MonthFigures credit{};
  MonthFigures debit{};
  MonthFigures net{};
  for (const TBankflow* line : lines) {
    if (line == nullptr || !InPeriod(period, line->date1)) continue;
    const int month = MonthOf(line->date1);
    if (month < 1) continue;
    const size_t i = static_cast<size_t>(month - 1);
    credit[i] += std::fabs(line->credit);
    debit[i] += std::fabs(line->debit);
    net[i] += std::fabs(line->credit) - std::fabs(line->debit);
  }
  const std::array<int, 12> order = FiscalMonthOrder(period);
  view.balances = BalancesFromNets(net, order, openingBalance);
  const size_t first = static_cast<size_t>(order[0] - 1);
  // The opening balance joins the first month's bars. The balances are built from net, which
  // already starts from it, so it is not counted twice there.
  if (openingBalance > 0)
    credit[first] += openingBalance;
  else
    debit[first] += std::fabs(openingBalance);

  ChartFigures& c = view.chart;
  // Key 0 is a column for the opening balance ahead of the twelve months; the four vectors stay
  // parallel, with thirteen entries each.
  c.keys.push_back(0);
  c.credit.push_back(openingBalance < 0 ? openingBalance : 0.0);
  c.debit.push_back(openingBalance >= 0 ? openingBalance : 0.0);
  c.balance.push_back(openingBalance);
  for (int month : order) {
    const size_t i = static_cast<size_t>(month - 1);
    c.keys.push_back(month);
    c.credit.push_back(credit[i]);
    c.debit.push_back(debit[i]);
    c.balance.push_back(view.balances[i]);
  }
  return view;
}

// Charts one month by day, with a balance that starts from what the earlier fiscal months left.
ChartFigures BuildMonthChart(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                             double openingBalance, int month) {
  ChartFigures c;
  const MonthRange range = MonthRangeInPeriod(period, month);
  if (range.year == 0) return c;
  const int days = DaysInMonth(range.year, month);
  // One extra slot lets the day number serve directly as index; slot 0 stays unused.
  std::vector<double> credit(static_cast<size_t>(days) + 1, 0.0);
  std::vector<double> debit(static_cast<size_t>(days) + 1, 0.0);
  MonthFigures net{};
  for (const TBankflow* line : lines) {
    if (line == nullptr || !InPeriod(period, line->date1)) continue;
    const int lineMonth = MonthOf(line->date1);
    if (lineMonth < 1) continue;
    // Nets are gathered for the whole period before the month filter below, because the starting
    // balance depends on lines of earlier months.
    net[static_cast<size_t>(lineMonth - 1)] += std::fabs(line->credit) - std::fabs(line->debit);
    if (!InMonthRange(range, line->date1)) continue;
    const int day = DayOf(line->date1);
    if (day < 1 || day > days) continue;
    credit[static_cast<size_t>(day)] += std::fabs(line->credit);
    debit[static_cast<size_t>(day)] += std::fabs(line->debit);
  }
  const std::array<int, 12> order = FiscalMonthOrder(period);
  const double start = BalanceBeforeMonth(BalancesFromNets(net, order, openingBalance), order, openingBalance, month);
  double running = start;
  for (int day = 1; day <= days; ++day) {
    const size_t i = static_cast<size_t>(day);
    running += credit[i] - debit[i];
    c.keys.push_back(day);
    c.credit.push_back(credit[i]);
    c.debit.push_back(debit[i]);
    c.balance.push_back(running);
  }
  // Element 0 here is day 1. The carried balance is added to its bar after the running balance is
  // done: with 100 carried, 20 in and 5 out, day 1 shows a credit of 120 and a balance of 115.
  if (start > 0)
    c.credit[0] += start;
  else
    c.debit[0] += std::fabs(start);
  return c;
}

// The time is appended only when hours, minutes or seconds are set, so a line dated at midnight
// shows the date alone.
std::string BankDateText(DateTime date) {
  if (date.IsZero()) return {};
  std::string text = ToShortDate(date);
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(date, h, m, s, ms);
  if (h != 0 || m != 0 || s != 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", h, m, s);
    text += buffer;
  }
  return text;
}

// Zero amounts give an empty cell instead of "0.00", and a matched value other than 1 or 2 gives
// no matching text.
std::string BankflowCellText(const TBankflow& line, int column, int languageIndex) {
  switch (column) {
    case kColSource:
      return line.source != 0 ? "Ebics" : "";
    case kColDate:
      return BankDateText(line.date1);
    case kColDebit:
      return line.debit != 0 ? FormatAmount(2, line.debit) : "";
    case kColCredit:
      return line.credit != 0 ? FormatAmount(2, line.credit) : "";
    case kColLabel:
      return line.label;
    case kColMatching:
      if (line.matched == 1) return std::string(msgBankMatchingPartial[languageIndex]);
      if (line.matched == 2) return std::string(msgBankMatchingDone[languageIndex]);
      return {};
    case kColComment:
      return line.comment;
    default:
      return {};
  }
}

bool BankflowNumericColumn(int column) {
  return column == kColSource || column == kColDate || column == kColDebit || column == kColCredit;
}

// Must cover the same columns as BankflowNumericColumn; a column missing here would compare as 0
// for every line and sort by id alone.
double BankflowNumberKey(const TBankflow& line, int column) {
  switch (column) {
    case kColSource:
      return line.source;
    case kColDate:
      return line.date1.value;
    case kColDebit:
      return line.debit;
    case kColCredit:
      return line.credit;
    default:
      return 0.0;
  }
}

// Numeric columns compare by value, since their display text would sort dates and amounts wrongly;
// the others compare by text key.
int CompareBankflows(const TBankflow& a, const TBankflow& b, int column, int languageIndex) {
  int c = 0;
  if (BankflowNumericColumn(column)) {
    c = CompareNumberKeys(BankflowNumberKey(a, column), BankflowNumberKey(b, column));
  } else {
    const std::string ka = TextSortKey(BankflowCellText(a, column, languageIndex));
    const std::string kb = TextSortKey(BankflowCellText(b, column, languageIndex));
    c = ka < kb ? -1 : (kb < ka ? 1 : 0);
  }
  if (c != 0) return c;
  // Breaking ties by id gives lines with equal keys a fixed order.
  return a.id < b.id ? -1 : (b.id < a.id ? 1 : 0);
}

// A line with any matching is refused to everyone. Group 0 may delete any other line, the
// remaining groups only those whose source is not positive, and a negative group id none.
bool CanDeleteBankflow(const TBankflow& line, int signedInGroupId) {
  if (line.matched != 0 || signedInGroupId < 0) return false;
  return signedInGroupId == 0 || line.source <= 0;
}

// All or nothing: one line that may not be deleted refuses the whole selection. Allowed is set
// only after the loop, so an early return never carries a request. An empty selection, a negative
// group or a null line returns without a refusal text.
BankflowDeletion PrepareBankflowDelete(const std::vector<const TBankflow*>& selected, int signedInGroupId,
                                       int languageIndex) {
  BankflowDeletion out;
  if (selected.empty() || signedInGroupId < 0) return out;
  CommaList ids;
  for (const TBankflow* line : selected) {
    if (line == nullptr) return out;
    if (!CanDeleteBankflow(*line, signedInGroupId)) {
      out.refusal = std::string(msgCannotDeleteBankflow[languageIndex]);
      return out;
    }
    ids.Int(line->id);
  }
  out.allowed = true;
  out.question = std::string(languageIndex == kLanguageEnglish ? "Do you want to delete "
                                                                : "Êtes-vous sûr de vouloir supprimer ") +
                 " " + std::to_string(selected.size()) + " ligne ?";
  out.data = RequestData().List("bankflow_id", ids).str();
  return out;
}

std::string BankflowCommentData(int id, const std::string& comment) {
  return RequestData().Int("bankflow_id", id).Text("comment", comment).str();
}

// Writes the period's lines below a header row and returns how many were written.
int WriteBankflowSheet(WorkbookWriter& book, const std::vector<const TBankflow*>& lines,
                       const TFiscalPeriod& period) {
  book.AddSheet("Bankflows");
  const char* headers[] = {"N", "Date d'opération", "Débit", "Crédit", "Libellé", "Source", "Comment"};
  for (int col = 1; col <= 7; ++col) book.WriteText(1, col, headers[col - 1]);
  int row = 1;
  for (const TBankflow* line : lines) {
    if (line == nullptr || !InPeriod(period, line->date1)) continue;
    // Advanced after the filter, so skipped lines leave no blank rows. Three written lines end at
    // row 4, and row - 1 returns 3.
    ++row;
    book.WriteText(row, 1, std::to_string(row));
    book.WriteDate(row, 2, line->date1);
    if (line->debit != 0) book.WriteNumber(row, 3, std::fabs(line->debit));
    if (line->credit != 0) book.WriteNumber(row, 4, std::fabs(line->credit));
    book.WriteText(row, 5, line->label);
    if (line->source > 0) book.WriteText(row, 6, "EBICS");
    book.WriteText(row, 7, line->comment);
  }
  book.AutoFitColumns();
  return row - 1;
}

namespace {

std::string Fixed2(double x) { return x != 0 ? BalanceText(x) : std::string(); }

void AddDocument(const Store& store, const TScandoc& doc, MatchingPreviewRows& rows) {
  // The sum covers all of the document's matching links, including those to bank lines other than
  // the one previewed.
  rows.documents.push_back(
      {std::to_string(doc.number), doc.name, "", BalanceText(MatchedSumOfDocument(store, doc.id))});
  for (const auto& entry : store.journalList) {
    if (entry->scandoc_id != doc.id) continue;
    rows.journal.push_back({BankDateText(entry->date), std::to_string(doc.number), Fixed2(entry->debit),
                            Fixed2(entry->credit), entry->label, entry->acc});
  }
}

void AddBankLine(const TBankflow& line, MatchingPreviewRows& rows) {
  rows.bankLines.push_back({BankDateText(line.date1), Fixed2(line.debit), Fixed2(line.credit), line.label});
}

const TBankflow* FindBankLine(const Store& store, int id) {
  for (const auto& line : store.bankflowList)
    if (line->id == id) return line.get();
  return nullptr;
}

// A document linked to the line several times is listed once; otherwise its journal entries would
// repeat with each link. Links whose document is not in the store add nothing.
void AddDocumentsOfBankLine(const Store& store, int bankflowId, MatchingPreviewRows& rows) {
  std::vector<int> seen;
  for (const auto& link : store.matchLineList) {
    if (link->bankflow_id != bankflowId) continue;
    if (std::find(seen.begin(), seen.end(), link->scandoc_id) != seen.end()) continue;
    seen.push_back(link->scandoc_id);
    if (const TScandoc* doc = store.FindScandoc(link->scandoc_id)) AddDocument(store, *doc, rows);
  }
}

}  // namespace

double MatchedSumOfDocument(const Store& store, int scandocId) {
  double sum = 0;
  for (const auto& link : store.matchLineList)
    if (link->scandoc_id == scandocId) sum += link->credit - link->debit;
  return sum;
}

// Documents are found through the links, so they are still listed when the bank line itself is not
// in the store.
MatchingPreviewRows MatchingPreviewForBankLine(const Store& store, int bankflowId) {
  MatchingPreviewRows rows;
  AddDocumentsOfBankLine(store, bankflowId, rows);
  if (const TBankflow* line = FindBankLine(store, bankflowId)) AddBankLine(*line, rows);
  return rows;
}

// Goes from the document to its bank lines, then back to the documents of the first of them. An
// unknown document gives empty rows.
MatchingPreviewRows MatchingPreviewForDocument(const Store& store, int scandocId) {
  MatchingPreviewRows rows;
  const TScandoc* doc = store.FindScandoc(scandocId);
  if (doc == nullptr) return rows;
  std::vector<const TBankflow*> lines;
  for (const auto& link : store.matchLineList) {
    if (link->scandoc_id != scandocId) continue;
    const TBankflow* line = FindBankLine(store, link->bankflow_id);
    if (line != nullptr && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  // With no bank line to go through, the document is shown on its own with its journal entries.
  if (lines.empty()) {
    AddDocument(store, *doc, rows);
    return rows;
  }
  for (const TBankflow* line : lines) AddBankLine(*line, rows);
  // This list includes the requested document, because the first line was reached through a link
  // to it.
  AddDocumentsOfBankLine(store, lines.front()->id, rows);
  return rows;
}

// Returns every line, without a period filter, as pointers the store still owns; they must not be
// used after the store drops those lines.
std::vector<const TBankflow*> StoreBankLines(const Store& store) {
  std::vector<const TBankflow*> lines;
  lines.reserve(store.bankflowList.size());
  for (const auto& line : store.bankflowList) lines.push_back(line.get());
  return lines;
}

}  // namespace velmora
