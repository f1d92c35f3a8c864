#pragma once
// Bank statements as banks hand them out, read into lines the import preview
// shows: CSV exports (any separator, comma or point decimals, day or month
// first, UTF-8 or Windows-1252, one signed amount column or a debit and a
// credit column), OFX (1.x SGML and 2.x XML), QIF and CAMT.053 (ISO 20022).
// Each reader is a pure function over the file's bytes: it never throws and
// never crashes whatever the bytes; it gives every line, or no line and an
// error that names the line of the file at fault, so that a statement is
// never imported in part without the user knowing.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/vdate.h"

namespace velmora {

class Store;

struct StatementLine {
  int sourceLine = 0;  // the file's line where the operation begins, from 1
  DateTime date1;
  std::string label;  // UTF-8
  double debit = 0.0;  // both positive or 0, rounded to the cent
  double credit = 0.0;
  std::string comment;
  // Set by FlagProbableDuplicates: the store already has this line, so the
  // preview leaves it unchecked.
  bool probableDuplicate = false;
};

struct StatementError {
  int line = 0;  // the file's line, from 1; 0 when the file as a whole is at fault
  std::string en;  // the whole message, the line named in it
  std::string fr;
  const std::string& Text(int languageIndex) const { return languageIndex == 0 ? en : fr; }
};

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// How a CSV statement is laid out. GuessCsvLayout proposes one; the preview
// shows it and lets the user change any part before reading again.
struct CsvLayout {
  char separator = ';';
  char decimalMark = ',';
  DateOrder dateOrder = DateOrder::DayMonthYear;
  // Records that begin before this line (the bank's preamble, the column
  // headings) are not read.
  int firstDataLine = 1;
  int dateColumn = 0;  // columns from 0
  int labelColumn = 1;
  // With a credit column, the debits; alone, signed amounts (negative ones
  // are debits).
  int debitColumn = 2;
  int creditColumn = 3;  // -1: one signed amount column
  int commentColumn = -1;  // -1: none
  std::string encoding;  // what the bytes were read as: "UTF-8", "UTF-16", "Windows-1252"
  std::vector<std::string> headings;  // the heading line's titles, when there is one
};

enum class StatementFormat { Csv, Ofx, Qif, Camt053 };

struct StatementRead {
  StatementFormat format = StatementFormat::Csv;
  std::vector<StatementLine> lines;  // empty when the read failed
  bool ok = true;
  StatementError error;
  CsvLayout csvLayout;  // CSV: the layout the lines were read with
  DateOrder dateOrder = DateOrder::DayMonthYear;  // CSV and QIF: the order the dates were read in
};

// The format by the file's content (never by its name).
StatementFormat DetectStatementFormat(std::string_view bytes);
// The reader of the detected format; a CSV file with its guessed layout.
StatementRead ReadStatement(std::string_view bytes);

CsvLayout GuessCsvLayout(std::string_view bytes);
StatementRead ReadStatementCsv(std::string_view bytes, const CsvLayout& layout);
// With the layout GuessCsvLayout proposes (given back in csvLayout).
StatementRead ReadStatementCsv(std::string_view bytes);

StatementRead ReadStatementOfx(std::string_view bytes);
StatementRead ReadStatementQif(std::string_view bytes);
StatementRead ReadStatementCamt053(std::string_view bytes);

// Shared rules of the readers, exposed for their tests and the preview's
// corrections.
//
// An amount as statements write it: blanks (including no-break spaces) and
// the currency ("€", "EUR") ignored, a sign before or after the digits or
// parentheses for a negative, thousands grouped by blanks, "'" or the mark
// that is not the decimal one. decimalMark 0 takes the last "," or "."
// followed by one or two digits as the decimal mark.
bool ParseStatementAmount(std::string_view text, char decimalMark, double& out);
// A date of three numbers separated by "/", "-", "." or "'" in the given
// order (a two-digit year is in 1970..2069), or yyyymmdd for YearMonthDay;
// what follows a blank (a time) is ignored.
bool ParseStatementDate(std::string_view text, DateOrder order, DateTime& out);
// Year first when a date begins with four digits, else day first unless a
// second number above 12 shows the month comes first.
DateOrder GuessDateOrder(const std::vector<std::string_view>& dates);

// Marks the lines the store already holds: same day, same debit and credit
// to the cent, same label once blanks and letter case are set aside. Gives
// how many were marked.
int FlagProbableDuplicates(const Store& store, std::vector<StatementLine>& lines);

}  // namespace velmora
