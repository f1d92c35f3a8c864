#pragma once
// The rules of the bank-lines screen, GUI-free: which lines belong to the
// period and to a month, the month-end balances from the opening bank
// balance, the balance tree's texts, the chart figures, the list's cell texts
// and order, what may be deleted, and the data of the delete and comment
// requests.
//
// Every date test works on whole days: a line booked at 15:30 on the last
// day of a month or of the period belongs to that day, wherever it is
// counted (month view, day balances, period view, export).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/vdate.h"
#include "protocol/vesk_types.h"
#include "shell/langDesc.h"

namespace velmora {

class Store;
class WorkbookWriter;

// Figures indexed by calendar month: [0] is January, [11] December.
using MonthFigures = std::array<double, 12>;

// The fiscal month order of a period: its start month, then each following
// calendar month, twelve in all.
std::array<int, 12> FiscalMonthOrder(const TFiscalPeriod& period);

// True when the whole day of `date` lies between the period's first and last
// days, both included.
bool InPeriod(const TFiscalPeriod& period, DateTime date);

// The first and last day (at midnight) of calendar month 1..12 inside the
// period: a month from the start month on falls in the start year, an
// earlier month in the next year; both ends are clamped to the period.
struct MonthRange {
  DateTime first;
  DateTime last;
  int year = 0;
};
MonthRange MonthRangeInPeriod(const TFiscalPeriod& period, int month);
// True when the whole day of `date` lies in the range.
bool InMonthRange(const MonthRange& range, DateTime date);

// The month-end balances over the period's lines: balance(first month of the
// order) = opening + net(first month), then each month adds its own net
// (|credit| - |debit|). One pass over the lines.
MonthFigures ComputeMonthlyBankBalances(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                                        double openingBalance);
MonthFigures ComputeMonthlyBankBalances(const Store& store, double openingBalance);

// The balance a month starts from: the month-end balance of the month before
// it in the fiscal order, or the opening balance for the first month.
double BalanceBeforeMonth(const MonthFigures& balances, const std::array<int, 12>& order, double openingBalance,
                          int month);

// The balance tree: the root (data 0), then the twelve months in fiscal
// order (data: the calendar month). Texts carry the bold and colour marks
// of the tree ("<b>", "<FONT color=\"clBlue\">" or "clRED").
struct BalanceNode {
  int month = 0;  // 0 for the root
  int year = 0;
  bool hasBalance = false;  // the month has begun
  double balance = 0.0;
  std::string text;
};
std::vector<BalanceNode> BalanceTree(const TFiscalPeriod& period, const MonthFigures& balances, DateTime now,
                                     int languageIndex);
// The balance as the tree writes it: fixed, two decimals, no grouping.
std::string BalanceText(double balance);

// The chart figures. The period chart has 13 points: "(n-1)" (the opening
// balance), then the twelve months in fiscal order; the month chart one
// point per day. Credits and debits are the absolute totals of the lines,
// with the starting balance drawn as a bar of the first point after "(n-1)".
struct ChartFigures {
  std::vector<int> keys;  // period: 0 for "(n-1)", then calendar months; month: day numbers
  std::vector<double> credit;
  std::vector<double> debit;
  std::vector<double> balance;
};
struct PeriodView {
  MonthFigures balances{};
  ChartFigures chart;
};
PeriodView BuildPeriodView(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                           double openingBalance);
// The month view of calendar month 1..12: `lines` are all the lines of the
// store (the balance the month starts from is computed over the period).
ChartFigures BuildMonthChart(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                             double openingBalance, int month);

// The lines a tree node lists, in store order: month 0 the whole period,
// 1..12 that month inside the period; -1 none.
std::vector<const TBankflow*> LinesOfNode(const std::vector<const TBankflow*>& lines, const TFiscalPeriod& period,
                                          int month);

// --- the list ---
enum BankflowColumn {
  kColSource = 0,
  kColDate = 1,
  kColDebit = 2,
  kColCredit = 3,
  kColLabel = 4,
  kColMatching = 5,
  kColComment = 6,
};
inline constexpr MessagePair msgBankSource{"Source", "Source"};
inline constexpr MessagePair msgBankComment{"Commentaire", "Commentaire"};
inline constexpr MessagePair msgBankMatchingPartial{"Partial", "Partiel"};
inline constexpr MessagePair msgBankMatchingDone{"Matched", "Pointé"};

// "dd/mm/yyyy", with " hh:mm:ss" only when the time is not midnight.
std::string BankDateText(DateTime date);
// The cell as the list shows it.
std::string BankflowCellText(const TBankflow& line, int column, int languageIndex);
// True for the columns ordered by value (source, date, debit, credit).
bool BankflowNumericColumn(int column);
double BankflowNumberKey(const TBankflow& line, int column);
// The list's order for a column: by value or by folded text, equal keys by
// id. -1, 0 or 1; a strict weak ordering whatever the figures hold.
int CompareBankflows(const TBankflow& a, const TBankflow& b, int column, int languageIndex);

// --- delete and comment ---

// Whether the delete button is offered for that line and that login: an
// unmatched line; a bank-fed one (source above 0) only for the super user
// (group 0); nothing for a subscriber's own login (group -1).
bool CanDeleteBankflow(const TBankflow& line, int signedInGroupId);

inline constexpr MessagePair msgCannotDeleteBankflow{"Matched or EBICS row can not be deleted",
                                                     "Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées"};

struct BankflowDeletion {
  bool allowed = false;
  std::string refusal;   // the message when refused
  std::string question;  // the Yes/No question when allowed
  std::string data;      // the request data of command 82
};
// The selected lines in list order. Refused when there is none, or one is
// matched, or one is bank-fed unless the super user is signed in.
BankflowDeletion PrepareBankflowDelete(const std::vector<const TBankflow*>& selected, int signedInGroupId,
                                       int languageIndex);

// The request data of command 83.
std::string BankflowCommentData(int id, const std::string& comment);

// --- the spreadsheet export ---

// Sheet "Bankflows": headers in row 1, then every line of the period in
// store order from row 2; the columns auto-fitted. The number of lines
// written.
int WriteBankflowSheet(WorkbookWriter& book, const std::vector<const TBankflow*>& lines,
                       const TFiscalPeriod& period);

// --- the matching preview ---

// What matching ties together around one document or one bank line, as the
// preview's three lists show it: documents (number, name, envelope,
// amount), bank lines (date, debit, credit, label) and the documents'
// journal entries (date, document number, debit, credit, label, account).
struct MatchingPreviewRows {
  std::vector<std::vector<std::string>> documents;
  std::vector<std::vector<std::string>> bankLines;
  std::vector<std::vector<std::string>> journal;
};
// The documents tied to the bank line with their journal entries, then the
// line itself.
MatchingPreviewRows MatchingPreviewForBankLine(const Store& store, int bankflowId);
// The bank lines tied to the document, the documents tied to the first of
// them with their journal entries; the document alone when none is tied.
MatchingPreviewRows MatchingPreviewForDocument(const Store& store, int scandocId);
// credit - debit over the document's links.
double MatchedSumOfDocument(const Store& store, int scandocId);

// Every line of the store's bank list, in store order.
std::vector<const TBankflow*> StoreBankLines(const Store& store);

}  // namespace velmora
