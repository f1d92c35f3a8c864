/*
 * Reads a QIF statement in two passes. The first goes through the rows, whose first character
 * tells what the rest holds, and gathers the raw text of each record; the second turns the records
 * into statement lines. They are separate because the order of day and month is guessed from all
 * the dates together, before any of them is read. The first bad record ends the reading and leaves
 * no lines.
 */
#include <string>
#include <vector>

#include "bank/statementText.h"
#include "bank/statements.h"
#include "sales/csvContacts.h"

namespace velmora {

using namespace statement_detail;

namespace {

struct QifRecord {
  int line = 0;
  std::string date, amount, payee, memo;
};

// Quicken writes the years from 2000 after an apostrophe ("1/25'12"): the
// apostrophe and the blanks around the day and month go.
std::string QifDate(std::string_view text) {
  // For example "1/ 5'12" becomes "1/5/12".
  std::string out;
  for (char c : Trim(text))
    if (c != ' ') out.push_back(c == '\'' ? '/' : c);
  return out;
}

}  // namespace

StatementRead ReadStatementQif(std::string_view bytes) {
  StatementRead read;
  read.format = StatementFormat::Qif;
  const std::string text = DecodeImportText(bytes);
  std::vector<QifRecord> records;
  QifRecord current;
  bool inBank = false;  // within a "!Type:" section of operations
  bool sawType = false;
  bool open = false;  // a record has begun since the last "^"
  int line = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view row = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++line;
    if (row.empty()) continue;
    if (row[0] == '!') {
      // The test of the head must come first, as substr throws when the row is shorter than the
      // offset 6.
      const std::string_view head = row.substr(0, 6);
      inBank = head == "!Type:" && row.substr(6, 4) != "Cat" && row.substr(6, 5) != "Class" &&
               row.substr(6, 4) != "Memo" && row.substr(6, 5) != "Prices" && row.substr(6, 8) != "Security";
      sawType = sawType || inBank;
      continue;
    }
    if (!inBank) continue;
    // The first row after a "^" opens a record and gives the line that errors report.
    if (!open) current = QifRecord{line, {}, {}, {}, {}}, open = true;
    const std::string_view value = row.substr(1);
    switch (row[0]) {
      case '^':
        if (!current.date.empty() || !current.amount.empty() || !current.payee.empty())
          records.push_back(std::move(current));
        open = false;
        break;
      case 'D': current.date = QifDate(value); break;
      case 'T': current.amount = Trim(value); break;
      // "T" wins in either order: it overwrites, while "U" only fills an empty amount.
      case 'U': if (current.amount.empty()) current.amount = Trim(value); break;
      case 'P': current.payee = Trim(value); break;
      case 'M': current.memo = Trim(value); break;
      default: break;
    }
  }
  // The last record may lack its "^". Here a payee alone is not enough to keep it.
  if (open && (!current.date.empty() || !current.amount.empty())) records.push_back(std::move(current));
  if (!sawType) {
    Fail(read, 0, "this file is not a QIF statement (no \"!Type:\" line)",
         "ce fichier n'est pas un relevé QIF (pas de ligne « !Type: »)");
    return read;
  }
  std::vector<std::string_view> dates;
  // These are views into the records, which must stay unchanged until the order is guessed.
  for (const QifRecord& r : records) dates.push_back(r.date);
  read.dateOrder = GuessDateOrder(dates);
  for (const QifRecord& r : records) {
    StatementLine out;
    if (!ReadSignedOperation(read, r.line, r.date, read.dateOrder, r.amount, out)) return read;
    out.label = r.payee.empty() ? r.memo : r.payee;
    if (!r.payee.empty()) out.comment = r.memo;
    read.lines.push_back(std::move(out));
  }
  return read;
}

}  // namespace velmora
