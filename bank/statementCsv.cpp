/*
 * Turns a CSV bank statement into statement lines in two steps: a guess of the layout from the
 * head of the text, then a reading of the whole text with that layout. The guess finds where the
 * bank lines begin, takes the columns from the headings where they name them, and settles the rest
 * by what the values of each column look like. The reader follows the layout it is given, so a
 * caller may pass one of its own; the overload without a layout chains the two steps. The first
 * record that cannot be read leaves an error and no lines.
 */
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "bank/statementText.h"
#include "bank/statements.h"
#include "sales/csvContacts.h"

namespace velmora {

using namespace statement_detail;

namespace {

// Enough of the file to see its shape; a guess never reads the whole of a
// large statement.
constexpr size_t kGuessBytes = 64 * 1024;
// Blank records do not count towards this limit.
constexpr size_t kGuessRecords = 200;

// A record of the sample, its fields trimmed and copied so that they outlive the views handed to
// the callback. The line goes with it because the guess must give the first data line as a line of
// the file, not as an index into the records.
struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// The order of day and month is not known yet, so both are tried: "25/01/2012" passes with the day
// first, "01/25/2012" with the month first.
bool AnyDate(std::string_view text) {
  DateTime d;
  return ParseStatementDate(text, DateOrder::DayMonthYear, d) || ParseStatementDate(text, DateOrder::MonthDayYear, d);
}

// The 0 lets the parser guess the decimal mark of this value alone. Plain digits pass too, even a
// date such as "20120125", so callers must test for a date first.
bool AnyAmount(std::string_view text) {
  double v = 0;
  return ParseStatementAmount(text, 0, v);
}

// Lower case, the accents of French headings dropped, so that "Débit",
// "DEBIT" and "débit" match alike.
std::string FoldHeading(std::string_view text) {
  std::string out;
  text = Trim(text);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In UTF-8 these accented letters are 0xC3 and a second byte, where the bit 0x20 tells the
    // cases apart: "É" is C3 89, which becomes A9 and gives "e" as "é" does. A letter of this
    // block outside the ranges below is dropped.
    if (c == 0xC3 && i + 1 < text.size()) {
      const unsigned char n = static_cast<unsigned char>(text[++i]) | 0x20;  // upper case to lower
      if (n >= 0xA8 && n <= 0xAB) out.push_back('e');
      else if (n >= 0xA0 && n <= 0xA5) out.push_back('a');
      else if (n == 0xA7) out.push_back('c');
      else if (n >= 0xAC && n <= 0xAF) out.push_back('i');
      else if (n >= 0xB2 && n <= 0xB6) out.push_back('o');
      else if (n >= 0xB9 && n <= 0xBC) out.push_back('u');
      continue;
    }
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  return out;
}

bool Has(const std::string& s, std::string_view word) { return s.find(word) != std::string::npos; }

// The date and the other word must come from two different fields: "Date debit" counts as a date
// only, so alone it does not make a heading line.
bool IsHeadingLine(const std::vector<std::string>& fields) {
  bool date = false, other = false;
  for (const std::string& f : fields) {
    const std::string h = FoldHeading(f);
    // A sentence of the preamble may hold the same words; its length gives it away.
    if (h.size() > 40) return false;
    if (Has(h, "date")) date = true;
    else if (Has(h, "libelle") || Has(h, "label") || Has(h, "description") || Has(h, "montant") ||
             Has(h, "amount") || Has(h, "debit") || Has(h, "credit"))
      other = true;
  }
  return date && other;
}

// What the sample shows of one column. Empty cells are not counted, so a debit column that is
// blank on the credit lines still passes for amounts. The samples are views into the strings of
// the records, which must not change while they are in use.
struct ColumnShape {
  int filled = 0;
  int dates = 0;
  int amounts = 0;
  size_t textLength = 0;
  std::vector<std::string_view> samples;
};

// The columns the headings name, each -1 when none does.
void ColumnsFromHeadings(const std::vector<std::string>& headings, CsvLayout& layout, int& amountColumn) {
  int date = -1, label = -1, debit = -1, credit = -1, comment = -1;
  for (int c = 0; c < static_cast<int>(headings.size()); ++c) {
    const std::string h = FoldHeading(headings[c]);
    // Each heading gets one kind, by the order of these tests, and the first column of a kind
    // wins. "Debit amount" is thus a debit, and of "Date" and "Value date" the one further left is
    // kept.
    if (Has(h, "date")) {
      if (date < 0) date = c;
    } else if (Has(h, "debit") || Has(h, "withdrawal")) {
      if (debit < 0) debit = c;
    } else if (Has(h, "credit") || Has(h, "deposit")) {
      if (credit < 0) credit = c;
    } else if (Has(h, "montant") || Has(h, "amount") || Has(h, "somme")) {
      if (amountColumn < 0) amountColumn = c;
    } else if (Has(h, "libelle") || Has(h, "label") || Has(h, "description") || Has(h, "intitule") ||
               Has(h, "operation") || Has(h, "detail")) {
      if (label < 0) label = c;
    } else if (Has(h, "comment") || Has(h, "memo") || Has(h, "note") || Has(h, "info")) {
      if (comment < 0) comment = c;
    }
  }
  if (date >= 0) layout.dateColumn = date;
  if (label >= 0) layout.labelColumn = label;
  if (comment >= 0) layout.commentColumn = comment;
  // Debit and credit count only as a pair, and then win over an amount column. One of them alone
  // is ignored, and the caller chooses by the amount heading or by the values.
  if (debit >= 0 && credit >= 0) {
    layout.debitColumn = debit;
    layout.creditColumn = credit;
    amountColumn = -2;  // settled
  }
}

}  // namespace

// The order of the steps matters: the separator is needed to split the records, the first data
// line to measure the columns, and the columns to tell the date order and the decimal mark. When
// no data line is found, the layout comes back with its default columns.
CsvLayout GuessCsvLayout(std::string_view bytes) {
  CsvLayout layout;
  std::string sample = DecodeImportText(bytes.substr(0, kGuessBytes + 4), &layout.encoding);
  if (bytes.size() > kGuessBytes + 4) {
    // The sample was probably cut inside a record, whose last field would be misjudged, so it ends
    // at its last newline. Without a newline it is kept as it is.
    const size_t cut = sample.find_last_of('\n');
    if (cut != std::string::npos) sample.resize(cut + 1);
  }
  layout.separator = DetectCsvSeparator(sample);
  std::vector<Record> records;
  ForEachCsvRecord(sample, layout.separator, [&](int line, std::span<const std::string_view> fields) {
    if (records.size() >= kGuessRecords) return;
    Record r{line, {}};
    bool blank = true;
    for (std::string_view f : fields) {
      r.fields.emplace_back(Trim(f));
      blank = blank && r.fields.back().empty();
    }
    if (!blank) records.push_back(std::move(r));
  });

  // A line of headings (one names a date, another a label or an amount)
  // ends the bank's preamble, whose balances would pass for bank lines. Else
  // the first record with a date and an amount begins the lines, and the one
  // before it, when it has as many fields, holds the headings.
  size_t first = records.size();
  // While first equals the number of records, nothing has been found; this is also what stops both
  // loops. The last record is not tried as headings, since no data could follow it.
  for (size_t i = 0; i + 1 < records.size() && first == records.size(); ++i)
    if (IsHeadingLine(records[i].fields)) first = i + 1;
  for (size_t i = 0; i < records.size() && first == records.size(); ++i) {
    int dates = 0, amounts = 0;
    for (const std::string& f : records[i].fields) {
      if (f.empty()) continue;
      if (AnyDate(f)) ++dates;
      else if (AnyAmount(f)) ++amounts;
    }
    if (dates > 0 && amounts > 0) first = i;
  }
  if (first == records.size()) return layout;
  layout.firstDataLine = records[first].line;
  if (first > 0 && (IsHeadingLine(records[first - 1].fields) ||
                    records[first - 1].fields.size() >= records[first].fields.size()))
    layout.headings = records[first - 1].fields;

  size_t columns = 0;
  // Records may differ in length, so the longest one sets the number of columns.
  for (size_t i = first; i < records.size(); ++i) columns = std::max(columns, records[i].fields.size());
  std::vector<ColumnShape> shape(columns);
  for (size_t i = first; i < records.size(); ++i)
    for (size_t c = 0; c < records[i].fields.size(); ++c) {
      const std::string& f = records[i].fields[c];
      if (f.empty()) continue;
      ColumnShape& s = shape[c];
      ++s.filled;
      s.textLength += f.size();
      if (AnyDate(f)) ++s.dates;
      else if (AnyAmount(f)) ++s.amounts;
      if (s.samples.size() < 50) s.samples.push_back(f);
    }
  // Nine values in ten make a column's kind: one mistyped value is the
  // reader's to report with its line, not a reason to misplace the column.
  auto isDates = [&](size_t c) { return shape[c].filled > 0 && shape[c].dates * 10 >= shape[c].filled * 9; };
  // Of 10 filled cells, 9 amounts are enough (90 >= 90) and 8 are not (80 < 90). A single date
  // rules the column out.
  auto isAmounts = [&](size_t c) {
    return shape[c].filled > 0 && shape[c].amounts * 10 >= shape[c].filled * 9 && shape[c].dates == 0;
  };

  // Here -1 means that no heading names an amount, and -2 that the debit and credit columns are
  // already set.
  int amountColumn = -1;
  // Cleared first, so that a column no heading names shows as -1 and not as a default.
  layout.dateColumn = -1;
  layout.labelColumn = -1;
  ColumnsFromHeadings(layout.headings, layout, amountColumn);
  // A named date column is kept only if its values are dates. Otherwise the leftmost column of
  // dates is taken, or column 0 when there is none.
  if (layout.dateColumn < 0 || layout.dateColumn >= static_cast<int>(columns) || !isDates(layout.dateColumn)) {
    layout.dateColumn = 0;
    for (size_t c = 0; c < columns; ++c)
      if (isDates(c)) {
        layout.dateColumn = static_cast<int>(c);
        break;
      }
  }
  if (amountColumn != -2) {
    std::vector<int> numeric;
    for (size_t c = 0; c < columns; ++c)
      if (isAmounts(c) && !isDates(c)) numeric.push_back(static_cast<int>(c));
    // A named amount wins over the values. Without one, numeric columns 3 and 4 become debit and
    // credit because they touch, while 3 and 5 leave column 3 as a single signed amount.
    if (amountColumn >= 0) {
      layout.debitColumn = amountColumn;
      layout.creditColumn = -1;
    } else if (numeric.size() >= 2 && numeric[1] == numeric[0] + 1) {
      layout.debitColumn = numeric[0];
      layout.creditColumn = numeric[1];
    } else if (!numeric.empty()) {
      layout.debitColumn = numeric[0];
      layout.creditColumn = -1;
    }
  }
  if (layout.labelColumn < 0) {
    size_t longest = 0;
    for (size_t c = 0; c < columns; ++c) {
      const int ci = static_cast<int>(c);
      if (isDates(c) || isAmounts(c) || ci == layout.debitColumn || ci == layout.creditColumn) continue;
      // Long text marks the label: averages of 6, 31 and 12 bytes choose the second column, and a
      // tie keeps the leftmost. An empty column counts as 0, which also avoids a division by zero.
      const size_t average = shape[c].filled ? shape[c].textLength / shape[c].filled : 0;
      if (layout.labelColumn < 0 || average > longest) layout.labelColumn = ci, longest = average;
    }
    if (layout.labelColumn < 0) layout.labelColumn = layout.dateColumn + 1;
  }

  if (layout.dateColumn < static_cast<int>(columns)) layout.dateOrder = GuessDateOrder(shape[layout.dateColumn].samples);
  // A "," between fields leaves the point for the decimals; else the last
  // mark of the amounts followed by one or two digits tells.
  int commas = 0, points = 0;
  for (int c : {layout.debitColumn, layout.creditColumn}) {
    if (c < 0 || c >= static_cast<int>(columns)) continue;
    for (std::string_view f : shape[c].samples) {
      const size_t mark = f.find_last_of(",.");
      if (mark == std::string_view::npos) continue;
      const std::string_view after = Trim(f.substr(mark + 1));
      // Only the digits right after the mark count, so "12,50 EUR" still shows two decimals.
      // "1,234" has three and is no evidence either way.
      const size_t digits = after.find_first_not_of("0123456789");
      const size_t n = digits == std::string_view::npos ? after.size() : digits;
      if (n >= 1 && n <= 2) (f[mark] == ',' ? commas : points) += 1;
    }
  }
  // A tie, or no evidence at all, gives the comma.
  layout.decimalMark = layout.separator == ',' || points > commas ? '.' : ',';
  return layout;
}

StatementRead ReadStatementCsv(std::string_view bytes, const CsvLayout& layout) {
  StatementRead read;
  read.format = StatementFormat::Csv;
  read.csvLayout = layout;
  read.dateOrder = layout.dateOrder;
  const std::string text = DecodeImportText(bytes, &read.csvLayout.encoding);
  // The rightmost column in use sets the least number of fields: with columns 0, 2, 3 and 4 it is
  // 5. Past that check the fields are indexed freely; an absent column, at -1, does not raise the
  // number.
  const int needed = 1 + std::max({layout.dateColumn, layout.labelColumn, layout.debitColumn, layout.creditColumn,
                                   layout.commentColumn});
  if (layout.dateColumn < 0 || layout.labelColumn < 0 || layout.debitColumn < 0) {
    Fail(read, 0, "the columns of the date, the label and the amount must be given",
         "les colonnes de la date, du libellé et du montant doivent être indiquées");
    return read;
  }
  // One line a record at most: the lines never move as they are added.
  read.lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ForEachCsvRecord(text, layout.separator, [&](int line, std::span<const std::string_view> fields) {
    // A failure does not end the walk over the records. Without this test, later records would add
    // lines again behind the error.
    if (!read.ok || line < layout.firstDataLine) return;
    if (std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return Trim(f).empty(); })) return;
    if (static_cast<int>(fields.size()) < needed) {
      const std::string n = std::to_string(needed), found = std::to_string(fields.size());
      Fail(read, line, "expected " + n + " fields, found " + found,
           n + " champs attendus, " + found + " trouvés");
      return;
    }
    StatementLine out;
    out.sourceLine = line;
    const std::string_view date = Trim(fields[layout.dateColumn]);
    if (!ParseStatementDate(date, layout.dateOrder, out.date1)) {
      FailDate(read, line, date);
      return;
    }
    out.label = Trim(fields[layout.labelColumn]);
    if (out.label.empty()) {
      Fail(read, line, "the label is empty", "le libellé est vide");
      return;
    }
    // An empty cell is 0, since a line may fill only its debit or only its credit. On false the
    // error is already in read.
    auto amount = [&](int column, double& value) {
      const std::string_view f = Trim(fields[column]);
      value = 0;
      if (f.empty() || ParseStatementAmount(f, layout.decimalMark, value)) return true;
      FailAmount(read, line, f);
      return false;
    };
    double first = 0, second = 0;
    if (!amount(layout.debitColumn, first)) return;
    if (layout.creditColumn >= 0) {
      if (!amount(layout.creditColumn, second)) return;
      // Some banks write their debits negative in the debit column.
      out.debit = Cents(first < 0 ? -first : first);
      out.credit = Cents(second < 0 ? -second : second);
    } else {
      // With a single column the sign decides: -12.50 is a debit of 12.50, and 12.50 a credit.
      SetSignedAmount(out, first);
    }
    if (layout.commentColumn >= 0) out.comment = Trim(fields[layout.commentColumn]);
    read.lines.push_back(std::move(out));
  });
  return read;
}

StatementRead ReadStatementCsv(std::string_view bytes) {
  return ReadStatementCsv(bytes, GuessCsvLayout(bytes));
}

}  // namespace velmora
