#pragma once
// Workbooks without a spreadsheet application: the exports write .xlsx
// files, the bank statement import reads the first worksheet of an .xlsx or
// .xls file. Rows and columns count from 1, as the spreadsheet shows them.
//
// The old open/write/save/quit sequence maps onto: build a WorkbookWriter,
// AddSheet, Write*, SaveAs (the file exists under its name when it answers
// true, else nothing was written). Reading is one call, ReadFirstSheet.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/vdate.h"

namespace velmora {

// The largest sheet the .xlsx format holds.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

struct Cell {
  enum Kind { Empty, Text, Number, Date, Bool, Error };

  Kind kind = Empty;
  std::string text;   // Text; for Error the code shown in the cell ("#N/A")
  double number = 0;  // Number; 1 or 0 for Bool
  DateTime date;      // Date (days since 1899-12-30, time as fraction)

  static Cell MakeText(std::string value);
  static Cell MakeNumber(double value);
  static Cell MakeDate(DateTime value);
  static Cell MakeBool(bool value);
  static Cell MakeError(std::string code);

  bool IsEmpty() const { return kind == Empty; }
  // The value as the spreadsheet would show it in a General column: numbers
  // in at most 15 significant digits with "." as separator, dates as
  // dd/mm/yyyy (with hh:mm:ss when there is a time), booleans TRUE/FALSE.
  std::string ToText() const;
};

class Sheet {
 public:
  std::string name;

  // An empty cell for any place that holds nothing, inside or outside.
  const Cell& At(int row, int col) const;
  // False for a place outside the sheet's limits. An Empty cell erases.
  bool Set(int row, int col, Cell cell);

  int LastRow() const { return lastRow_; }
  int LastColumn() const { return lastColumn_; }
  std::size_t CellCount() const { return cells_.size(); }
  // Every stored cell, by row then column.
  const std::map<std::pair<int, int>, Cell>& Cells() const { return cells_; }
  void Clear();

 private:
  std::map<std::pair<int, int>, Cell> cells_;
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

// Writes .xlsx files. Texts are always stored as texts (one that begins with
// "=" is not a formula), numbers as numbers, dates as numbers with a date
// format. A sheet or a write that cannot be kept (a name the format refuses,
// no sheet yet, a place outside the sheet, invalid UTF-8, a NaN, a date
// before 1900) answers false and also makes SaveAs fail with that reason, so
// nothing is lost silently. Numbers keep the 15 to 16 significant digits a
// spreadsheet shows.
class WorkbookWriter {
 public:
  // Adds a sheet and makes it the one the writes go to. False when the name
  // is not a valid sheet name (1 to 31 characters, none of []:*?/\, not
  // beginning or ending with an apostrophe) or is already taken, case aside.
  bool AddSheet(const std::string& name);
  bool WriteText(int row, int col, std::string_view text);
  bool WriteNumber(int row, int col, double value);
  // A zero date is "no date" and leaves the cell empty.
  bool WriteDate(int row, int col, DateTime date);
  bool WriteDate(int row, int col, int year, int month, int day);
  // The current sheet's columns get the width of their widest value.
  void AutoFitColumns();

  // Writes the file whole or not at all (temporary file beside it, then
  // rename over any previous file).
  bool SaveAs(const std::string& path, std::string& error) const;

  const std::vector<Sheet>& Sheets() const { return sheets_; }
  // The first failed write's reason; empty while all writes were kept.
  const std::string& FirstError() const { return firstError_; }

 private:
  bool Fail(std::string reason);
  Sheet* Current();

  std::vector<Sheet> sheets_;
  std::vector<bool> autoFit_;
  std::string firstError_;
};

// Bounds on what a read may cost, so that a hostile or broken file (a zip
// bomb, a sheet of millions of cells) ends in an error instead of exhausting
// memory.
struct ReadLimits {
  // Cells beyond this block are skipped, not read: the bank statement import
  // reads A1:E3000.
  int lastRow = kMaxSheetRows;
  int lastColumn = kMaxSheetColumns;
  std::size_t maxFileBytes = 256u << 20;
  std::size_t maxPartBytes = 64u << 20;  // one uncompressed part of an .xlsx
  std::size_t maxParts = 10000;           // entries of the .xlsx archive
  std::size_t maxCells = 2000000;         // stored cells and shared strings
};

// Reads the first worksheet (name and cells) of an .xlsx or .xls file; the
// format is told from the file's first bytes, not its extension. False, with
// the reason in `error`, when the file cannot be read whole.
bool ReadFirstSheet(const std::string& path, Sheet& out, std::string& error,
                    const ReadLimits& limits = {});

// The same for an .xlsx file held in memory.
bool ReadFirstSheetXlsx(std::string_view bytes, Sheet& out, std::string& error,
                        const ReadLimits& limits = {});

// Spreadsheet serial numbers (days since 1900-01-00 with the phantom
// 1900-02-29, or since 1904-01-01) to and from DateTime.
DateTime DateFromSerial(double serial, bool date1904);
// False for a date the 1900 system cannot hold (before 1900-01-01).
bool SerialFromDate(DateTime date, double& serial);

// Whether a cell's number format shows its number as a date or a time: the
// built-in format ids, or a format code with day, month, year, hour or second
// parts outside quoted and bracketed text.
bool IsDateFormatId(int numFmtId);
bool IsDateFormatCode(std::string_view code);

}  // namespace velmora
