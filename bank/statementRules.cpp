/*
 * Holds what the statement readers share, and the entry point that chooses a reader by the content
 * of the file. Dates and amounts go through the parsers here, which return false on bad text; the
 * helpers above them turn that into an error in both languages and drop the lines read so far.
 * Probable duplicates are marked in a separate step, on lines already read, by comparing keys with
 * those of the bank entries in the store.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_set>

#include "bank/statementText.h"
#include "bank/statements.h"
#include "protocol/cp1252.h"
#include "protocol/store.h"

namespace velmora {

namespace statement_detail {

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The choice is made for the text as a whole: one invalid byte and all of it is read as
// Windows-1252.
std::string ValidUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

void Fail(StatementRead& read, int line, std::string_view en, std::string_view fr) {
  read.ok = false;
  read.lines.clear();
  read.error.line = line;
  read.error.en.clear();
  read.error.fr.clear();
  if (line > 0) {
    read.error.en = "Line " + std::to_string(line) + ": ";
    read.error.fr = "Ligne " + std::to_string(line) + " : ";
  }
  read.error.en += en;
  read.error.fr += fr;
}

// Shortens a value quoted in a message. The recursion relies on the conversion giving valid UTF-8,
// or it would not end.
static std::string Cut(std::string_view text) {
  constexpr size_t kShown = 40;
  if (!IsValidUtf8(text)) return Cut(Cp1252ToUtf8(text));
  if (text.size() <= kShown) return std::string(text);
  // Looks at the first byte left out: if it continues a character, the cut moves back. With "é" on
  // bytes 39 and 40, n goes from 40 to 39 and the letter is left out whole.
  size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters only
  return std::string(text.substr(0, n)) + "...";
}

std::string QuotedEn(std::string_view text) { return "\"" + Cut(text) + "\""; }
std::string QuotedFr(std::string_view text) { return "« " + Cut(text) + " »"; }

void FailDate(StatementRead& read, int line, std::string_view text) {
  Fail(read, line, "the date " + QuotedEn(text) + " cannot be read", "la date " + QuotedFr(text) + " est illisible");
}

void FailAmount(StatementRead& read, int line, std::string_view text) {
  Fail(read, line, "the amount " + QuotedEn(text) + " cannot be read",
       "le montant " + QuotedFr(text) + " est illisible");
}

// For formats with one signed amount. Sets the source line, the date and the amount; the label and
// the comment are left to the caller. On false the error is already in read, and the caller only
// has to return it.
bool ReadSignedOperation(StatementRead& read, int line, std::string_view date, DateOrder order,
                         std::string_view amount, StatementLine& out) {
  out.sourceLine = line;
  if (!ParseStatementDate(date, order, out.date1)) {
    FailDate(read, line, date);
    return false;
  }
  double value = 0;
  // The 0 has the decimal mark guessed for each amount by itself.
  if (!ParseStatementAmount(amount, 0, value)) {
    FailAmount(read, line, amount);
    return false;
  }
  SetSignedAmount(out, value);
  return true;
}

// Parsed decimals carry small binary errors, since tenths are not exact in a double; this brings
// them back to the nearest cent.
double Cents(double x) { return std::round(x * 100.0) / 100.0; }

// Zero counts as a credit. The other side is not touched, so the line passed in should be a fresh
// one.
void SetSignedAmount(StatementLine& line, double amount) {
  if (amount < 0) line.debit = Cents(-amount);
  else line.credit = Cents(amount);
}

}  // namespace statement_detail

using statement_detail::Trim;

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Drops the blanks and the currency marks an amount may carry.
std::string AmountCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The apostrophe groups thousands in some countries: "1'234.50" becomes "1234.50".
    if (c == ' ' || c == '\t' || c == '\'') { ++i; continue; }
    // The no-break space in UTF-8. Its bytes are matched together, as either one may be part of
    // another character.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) { i += 2; continue; }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0xAF) { i += 3; continue; }  // narrow no-break space
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x82 &&
        static_cast<unsigned char>(text[i + 2]) == 0xAC) { i += 3; continue; }  // euro sign
    if (text.substr(i, 3) == "EUR" || text.substr(i, 3) == "eur") { i += 3; continue; }
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

char GuessDecimalMark(std::string_view s) {
  const size_t last = s.find_last_of(",.");
  // Without a mark the answer does not matter, as there are only digits to read.
  if (last == std::string_view::npos) return ',';
  const size_t after = s.size() - last - 1;
  if (after >= 1 && after <= 2) return s[last];
  // "1.234" or "1,234": a lone mark followed by three digits groups thousands
  // only when another kind of mark comes before it.
  const size_t first = s.find_first_of(",.");
  // For "1.234" the answer is the comma, so the point groups and the value is 1234. "1.2345" and
  // "1,234.567" both give the point.
  if (first != last || after != 3) return s[last];
  return s[last] == ',' ? '.' : ',';
}

// Four digits are enough for a year and cannot overflow. The result is written only on success.
bool ReadNumber(std::string_view s, int& out) {
  if (s.empty() || s.size() > 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// The three numbers of a date and the length of its first one.
bool SplitDate(std::string_view text, int parts[3], size_t lengths[3]) {
  text = Trim(text);
  const size_t blank = text.find_first_of(" T");
  // Drops a time, as in "2012-01-25T10:30". The shortest date, "1/1/12", has six characters, so an
  // earlier blank lies inside the date, as in "1/ 5/12", and stays.
  if (blank != std::string_view::npos && blank >= 6) text = text.substr(0, blank);
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    // A first length of 4 makes the callers read the year first, whatever order they expect.
    lengths[0] = 4, lengths[1] = 2, lengths[2] = 2;
    return ReadNumber(text.substr(0, 4), parts[0]) && ReadNumber(text.substr(4, 2), parts[1]) &&
           ReadNumber(text.substr(6, 2), parts[2]);
  }
  int n = 0;
  size_t start = 0;
  // Runs one step past the end, so that the last part closes as if a separator followed. Two
  // separators in a row leave an empty part, which ReadNumber refuses.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.' || text[i] == '\'') {
      if (n == 3) return false;
      std::string_view part = Trim(text.substr(start, i - start));
      if (!ReadNumber(part, parts[n])) return false;
      lengths[n] = part.size();
      ++n;
      start = i + 1;
    }
  }
  return n == 3;
}

// Two digits turn at 70: 69 gives 2069 and 70 gives 1970. The digits written decide, not the
// value.
int FullYear(int y, size_t digits) {
  if (digits > 2) return y;
  return y < 70 ? 2000 + y : 1900 + y;
}

// Runs of blanks become one space and the case is folded, so that a label laid out differently
// still matches. The space is added only once another character follows.
std::string FoldedLabel(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  bool blank = false;
  for (char c : Trim(label)) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { blank = true; continue; }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// Amounts enter as whole cents, so tiny differences between doubles do not matter. The label comes
// last, where a "|" inside it cannot be taken for a separator of the other parts.
std::string DuplicateKey(DateTime date, double debit, double credit, std::string_view label) {
  return std::to_string(date.Day()) + '|' + std::to_string(std::llround(debit * 100.0)) + '|' +
         std::to_string(std::llround(credit * 100.0)) + '|' + FoldedLabel(label);
}

}  // namespace

bool ParseStatementAmount(std::string_view text, char decimalMark, double& out) {
  std::string s = AmountCharacters(Trim(text));
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    // A minus inside parentheses cancels them: "(-5)" reads as 5. A sign may also trail, as in
    // "12.50-".
    negative = negative != (s.front() == '-');
    s.erase(0, 1);
  } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
    negative = negative != (s.back() == '-');
    s.pop_back();
  }
  if (s.empty()) return false;
  if (decimalMark == 0) decimalMark = GuessDecimalMark(s);
  const char grouping = decimalMark == ',' ? '.' : ',';
  double value = 0;
  double scale = 0;  // 0 before the decimal mark, then the place of the next digit
  bool digits = false;
  // With the comma as decimal mark, "1.234,56" skips the point, builds 1234, then adds 5 * 0.1 and
  // 6 * 0.01. A grouping mark is refused before the first digit and after the decimal mark, and so
  // is a second decimal mark.
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) value = value * 10 + (c - '0');
      else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == decimalMark && scale == 0) {
      scale = 0.1;
    } else if (c == grouping && scale == 0 && digits) {
      continue;
    } else {
      return false;
    }
  }
  // Refuses a lone mark, and a run of digits so long that the value becomes infinite.
  if (!digits || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

bool ParseStatementDate(std::string_view text, DateOrder order, DateTime& out) {
  int p[3] = {0, 0, 0};
  size_t lengths[3] = {0, 0, 0};
  if (!SplitDate(text, p, lengths)) return false;
  int y = 0, m = 0, d = 0;
  // A first part of four digits is a year even when another order is asked for.
  if (lengths[0] == 4 || order == DateOrder::YearMonthDay) {
    y = FullYear(p[0], lengths[0]), m = p[1], d = p[2];
  } else {
    y = FullYear(p[2], lengths[2]);
    if (order == DateOrder::DayMonthYear) d = p[0], m = p[1];
    else m = p[0], d = p[1];
  }
  if (!IsValidDate(y, m, d)) return false;
  out = EncodeDate(y, m, d);
  return true;
}

// A first part of four digits or above 12 settles the order at once. A second part above 12 is
// only noted, since a later date may still decide otherwise. When no date tells, as with
// "01/02/2012" alone, the day comes first. Unreadable dates are passed over, for the reader to
// report.
DateOrder GuessDateOrder(const std::vector<std::string_view>& dates) {
  bool monthFirst = false;
  for (std::string_view text : dates) {
    int p[3] = {0, 0, 0};
    size_t lengths[3] = {0, 0, 0};
    if (!SplitDate(text, p, lengths)) continue;
    if (lengths[0] == 4) return DateOrder::YearMonthDay;
    if (p[0] > 12) return DateOrder::DayMonthYear;
    if (p[1] > 12) monthFirst = true;
  }
  return monthFirst ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

// Lines are compared with the store, not with each other, so two equal lines of one statement are
// not marked on that ground. Each mark is set afresh, and the number of marked lines is returned.
int FlagProbableDuplicates(const Store& store, std::vector<StatementLine>& lines) {
  std::unordered_set<std::string> known;
  known.reserve(store.bankflowList.size());
  for (const auto& b : store.bankflowList) known.insert(DuplicateKey(b->date1, b->debit, b->credit, b->label));
  int marked = 0;
  for (StatementLine& line : lines) {
    line.probableDuplicate = known.count(DuplicateKey(line.date1, line.debit, line.credit, line.label)) > 0;
    marked += line.probableDuplicate;
  }
  return marked;
}

// The XML and OFX marks may stand anywhere in the first 4096 bytes, but a QIF mark must open the
// text, after a byte order mark and blanks. Whatever is not recognised goes to the CSV reader,
// which then reports what it cannot read.
StatementFormat DetectStatementFormat(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 4096);
  if (head.find("BkToCstmrStmt") != std::string_view::npos || head.find("camt.053") != std::string_view::npos)
    return StatementFormat::Camt053;
  if (head.find("OFXHEADER") != std::string_view::npos || head.find("<OFX>") != std::string_view::npos)
    return StatementFormat::Ofx;
  std::string_view start = head;
  if (StartsWith(start, "\xEF\xBB\xBF")) start.remove_prefix(3);
  start = Trim(start);
  if (StartsWith(start, "!Type") || StartsWith(start, "!Account") || StartsWith(start, "!Option"))
    return StatementFormat::Qif;
  return StatementFormat::Csv;
}

StatementRead ReadStatement(std::string_view bytes) {
  switch (DetectStatementFormat(bytes)) {
    case StatementFormat::Camt053: return ReadStatementCamt053(bytes);
    case StatementFormat::Ofx: return ReadStatementOfx(bytes);
    case StatementFormat::Qif: return ReadStatementQif(bytes);
    case StatementFormat::Csv: break;
  }
  return ReadStatementCsv(bytes);
}

}  // namespace velmora
