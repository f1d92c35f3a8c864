/*
 * Collects sheets of typed cells in memory, writes them as an .xlsx file through libxlsxwriter,
 * and converts between DateTime and spreadsheet serial numbers. AddSheet has to come first, since
 * writes go to the sheet added last, and a write checks its place and value before it stores a
 * Cell. The first refusal stays in firstError_ and blocks SaveAs. Otherwise SaveAs passes the
 * sheets to WriteSheet, lets the library fill a temporary file and commits it once the workbook
 * has closed without an error.
 */
#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/fileIo.h"
#include "protocol/cp1252.h"
#include "protocol/saveFile.h"

namespace velmora {
namespace {

// Excel counts a sheet name's length in UTF-16 units.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte of 0xF0 or more starts a code point above U+FFFF, which takes two UTF-16 units:
    // an emoji counts 2, an accented letter 1.
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// Changes A to Z only; the bytes of multi-byte UTF-8 characters pass through as they are.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool InSheet(int row, int col) {
  return row >= 1 && row <= kMaxSheetRows && col >= 1 && col <= kMaxSheetColumns;
}

std::string Place(int row, int col) {
  return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

bool HasTime(DateTime d) { return d.value != std::floor(d.value); }

// Readers take "_xHHHH_" in a text for an escaped character; a text that
// holds those letters itself gets its underscore escaped so it reads back
// as written.
std::string EscapeLiteralEscapes(const std::string& text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The pattern is seven characters long, so i + 6 must still be inside the text before the
    // digits are looked at.
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 4])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 5]))) {
      // The underscore itself follows from the line below, which completes the escape: "_x0041_"
      // becomes "_x005F_x0041_", and a reader turns "_x005F_" back into "_" and leaves "x0041_"
      // alone.
      out += "_x005F";
    }
    out += text[i];
  }
  return out;
}

}  // namespace

// ---- Cell and Sheet --------------------------------------------------------

Cell Cell::MakeText(std::string value) {
  Cell c;
  c.kind = Text;
  c.text = std::move(value);
  return c;
}

Cell Cell::MakeNumber(double value) {
  Cell c;
  c.kind = Number;
  c.number = value;
  return c;
}

Cell Cell::MakeDate(DateTime value) {
  Cell c;
  c.kind = Date;
  c.date = value;
  return c;
}

Cell Cell::MakeBool(bool value) {
  Cell c;
  c.kind = Bool;
  c.number = value ? 1 : 0;
  return c;
}

Cell Cell::MakeError(std::string code) {
  Cell c;
  c.kind = Error;
  c.text = std::move(code);
  return c;
}

std::string Cell::ToText() const {
  switch (kind) {
    case Empty:
      return {};
    case Text:
    case Error:
      return text;
    case Bool:
      return number != 0 ? "TRUE" : "FALSE";
    case Number: {
      char buf[40];
      // Fifteen digits hide binary rounding: the sum 0.1 + 0.2 shows as 0.3.
      std::snprintf(buf, sizeof buf, "%.15g", number);
      return buf;
    }
    case Date: {
      if (!HasTime(date)) return ToShortDate(date);
      int h, mi, s, ms;
      DecodeTime(date, h, mi, s, ms);
      char buf[16];
      std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, mi, s);
      return ToShortDate(date) + buf;
    }
  }
  return {};
}

const Cell& Sheet::At(int row, int col) const {
  // Static, so the reference returned for an empty place outlives the call.
  static const Cell kEmpty;
  const auto it = cells_.find({row, col});
  return it == cells_.end() ? kEmpty : it->second;
}

bool Sheet::Set(int row, int col, Cell cell) {
  if (!InSheet(row, col)) return false;
  // Empty cells are erased rather than stored, so Cells() and CellCount() cover filled places
  // only.
  if (cell.kind == Cell::Empty) {
    cells_.erase({row, col});
    // The extent only shrinks on Clear: keeping it is cheaper than a rescan
    // and an empty edge cell is harmless to every reader.
    return true;
  }
  cells_[{row, col}] = std::move(cell);
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, col);
  return true;
}

void Sheet::Clear() {
  cells_.clear();
  lastRow_ = lastColumn_ = 0;
}

// ---- Dates -----------------------------------------------------------------

DateTime DateFromSerial(double serial, bool date1904) {
  // Day 0 of the 1904 system is 1904-01-01, which lies 1462 days after DateTime's day zero,
  // 1899-12-30.
  if (date1904) return DateTime(serial + 1462.0);
  // The 1900 system counts a 29 February 1900 that never was: serials before
  // it are one day behind the true calendar.
  if (serial >= 1.0 && serial < 60.0) return DateTime(serial + 1.0);
  return DateTime(serial);
}

bool SerialFromDate(DateTime date, double& serial) {
  const double v = date.value;
  if (!std::isfinite(v)) return false;
  // The reverse of DateFromSerial for the 1900 system: day 61, 1900-03-01, keeps its number, while
  // day 60, 28 February, becomes serial 59.
  if (v >= 61.0) {
    serial = v;
  } else if (v >= 2.0) {
    serial = v - 1.0;
  } else if (v >= 0.0 && v < 1.0) {
    serial = v;  // a time of day alone
  } else {
    // Reached for negative values and for 1899-12-31, the day from 1.0 up to 2.0, which has no
    // serial of its own.
    return false;
  }
  return serial < 2958466.0;  // 9999-12-31 is the last day a sheet shows
}

bool IsDateFormatId(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// Looks for the first date or time letter that is not literal. "dd/mm/yyyy" answers true at once;
// in a code such as 0.0" days" the letters sit inside quotes and do not count. An unclosed quote
// or bracket gives false.
bool IsDateFormatCode(std::string_view code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    switch (c) {
      case '"': {
        const std::size_t end = code.find('"', i + 1);
        if (end == std::string_view::npos) return false;
        // Stops on the closing quote; the loop's increment then steps past it.
        i = end;
        break;
      }
      case '\\':
      case '_':
      case '*':
        ++i;  // the next character is literal, a padding or a fill
        break;
      case '[': {
        const std::size_t end = code.find(']', i + 1);
        if (end == std::string_view::npos) return false;
        // [h], [mm], [ss]: elapsed time. Everything else in brackets is a
        // colour, a condition or a locale.
        const std::string inner = AsciiLower(code.substr(i + 1, end - i - 1));
        // Elapsed time is one letter repeated, so "hh" passes, while "red" fails and its "d" is
        // skipped with the bracket.
        if (!inner.empty() && inner.find_first_not_of(inner[0]) == std::string::npos &&
            (inner[0] == 'h' || inner[0] == 'm' || inner[0] == 's'))
          return true;
        i = end;
        break;
      }
      default:
        switch (c) {
          case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
          case 'h': case 'H': case 's': case 'S':
            return true;
          default:
            break;
        }
    }
  }
  return false;
}

// ---- Writer ----------------------------------------------------------------

bool WorkbookWriter::Fail(std::string reason) {
  // Later failures do not replace the first reason, the one SaveAs reports. The result is always
  // false so that callers can return it directly.
  if (firstError_.empty()) firstError_ = std::move(reason);
  return false;
}

// The pointer goes into the sheets_ vector and may dangle after the next AddSheet, so each write
// asks for it anew.
Sheet* WorkbookWriter::Current() { return sheets_.empty() ? nullptr : &sheets_.back(); }

bool WorkbookWriter::AddSheet(const std::string& name) {
  const std::size_t len = Utf16Length(name);
  // The length test has to precede front() and back(), which need a name that is not empty.
  if (!IsValidUtf8(name) || len == 0 || len > 31 ||
      name.find_first_of("[]:*?/\\") != std::string::npos || name.front() == '\'' ||
      name.back() == '\'')
    return Fail("invalid sheet name \"" + name + "\"");
  const std::string lower = AsciiLower(name);
  for (const Sheet& s : sheets_)
    if (AsciiLower(s.name) == lower) return Fail("sheet name \"" + name + "\" is already used");
  sheets_.emplace_back();
  sheets_.back().name = name;
  // Runs parallel to sheets_: SaveAs uses the same index for both, so they must grow together.
  autoFit_.push_back(false);
  return true;
}

bool WorkbookWriter::WriteText(int row, int col, std::string_view text) {
  Sheet* sheet = Current();
  if (!sheet) return Fail("no sheet to write to");
  if (!InSheet(row, col)) return Fail("cell outside the sheet at " + Place(row, col));
  // WriteSheet passes the text as a C string, which would end at an embedded NUL and lose the
  // rest.
  if (!IsValidUtf8(text) || text.find('\0') != std::string_view::npos)
    return Fail("text that is not valid UTF-8 at " + Place(row, col));
  if (CodePointCount(text) > 32767)
    return Fail("text longer than a cell holds at " + Place(row, col));
  // An empty text clears whatever the cell held before.
  return sheet->Set(row, col, text.empty() ? Cell() : Cell::MakeText(std::string(text)));
}

bool WorkbookWriter::WriteNumber(int row, int col, double value) {
  Sheet* sheet = Current();
  if (!sheet) return Fail("no sheet to write to");
  if (!InSheet(row, col)) return Fail("cell outside the sheet at " + Place(row, col));
  if (!std::isfinite(value)) return Fail("number that is not finite at " + Place(row, col));
  return sheet->Set(row, col, Cell::MakeNumber(value));
}

bool WorkbookWriter::WriteDate(int row, int col, DateTime date) {
  Sheet* sheet = Current();
  if (!sheet) return Fail("no sheet to write to");
  if (!InSheet(row, col)) return Fail("cell outside the sheet at " + Place(row, col));
  if (date.IsZero()) return sheet->Set(row, col, Cell());
  double serial;
  // Only a test here: the cell keeps the DateTime and WriteSheet converts it again. Refusing the
  // date now is what lets WriteSheet ignore the result of that second conversion.
  if (!SerialFromDate(date, serial))
    return Fail("date a sheet cannot hold at " + Place(row, col));
  return sheet->Set(row, col, Cell::MakeDate(date));
}

bool WorkbookWriter::WriteDate(int row, int col, int year, int month, int day) {
  // Checked before EncodeDate, so that only a real calendar date is encoded.
  if (!IsValidDate(year, month, day)) return Fail("invalid date at " + Place(row, col));
  return WriteDate(row, col, EncodeDate(year, month, day));
}

void WorkbookWriter::AutoFitColumns() {
  // Only sets a mark. The widths are worked out when saving, so cells written after this call
  // count too; without a sheet it does nothing.
  if (!autoFit_.empty()) autoFit_.back() = true;
}

namespace {

// The workbook owns these formats and frees them when it closes, so they must not be used after
// workbook_close.
struct Formats {
  lxw_format* date = nullptr;
  lxw_format* dateTime = nullptr;
  lxw_format* time = nullptr;
};

// Writes the cells in row order and notes the widest value of each column on the way. Stops at the
// first library error and returns it.
lxw_error WriteSheet(lxw_worksheet* ws, const Sheet& sheet, const Formats& fmt, bool autoFit) {
  std::map<int, std::size_t> widths;
  for (const auto& [place, cell] : sheet.Cells()) {
    // The library counts rows and columns from 0, Sheet from 1.
    const lxw_row_t r = static_cast<lxw_row_t>(place.first - 1);
    const lxw_col_t c = static_cast<lxw_col_t>(place.second - 1);
    lxw_error rc = LXW_NO_ERROR;
    std::size_t shown = 0;
    switch (cell.kind) {
      case Cell::Text:
        rc = worksheet_write_string(ws, r, c, EscapeLiteralEscapes(cell.text).c_str(), nullptr);
        // Counts the text before escaping, since that is what the reader will see.
        shown = CodePointCount(cell.text);
        break;
      case Cell::Number:
        rc = worksheet_write_number(ws, r, c, cell.number, nullptr);
        shown = cell.ToText().size();
        break;
      case Cell::Date: {
        double serial = 0;
        SerialFromDate(cell.date, serial);
        // A value below 1 is a time alone: 0.5 is shown as 12:00:00, 8 characters. A plain date
        // takes 10 characters and a date with time 19, the widths set below.
        lxw_format* f = cell.date.value < 1.0 ? fmt.time : HasTime(cell.date) ? fmt.dateTime : fmt.date;
        rc = worksheet_write_number(ws, r, c, serial, f);
        shown = cell.date.value < 1.0 ? 8 : HasTime(cell.date) ? 19 : 10;
        break;
      }
      case Cell::Bool:
        rc = worksheet_write_boolean(ws, r, c, cell.number != 0, nullptr);
        shown = 5;
        break;
      case Cell::Empty:
      case Cell::Error:
        break;
    }
    if (rc != LXW_NO_ERROR) return rc;
    std::size_t& w = widths[place.second];
    w = std::max(w, shown);
  }
  if (autoFit) {
    for (const auto& [col, chars] : widths) {
      // Two characters of margin, kept between 8.43 and 100: a column of plain dates gets 10 + 2 =
      // 12, one whose longest text has 3 characters gets 8.43. Columns without cells are not
      // touched.
      const double width = std::min(100.0, std::max(8.43, static_cast<double>(chars) + 2.0));
      const lxw_col_t c = static_cast<lxw_col_t>(col - 1);
      const lxw_error rc = worksheet_set_column(ws, c, c, width, nullptr);
      if (rc != LXW_NO_ERROR) return rc;
    }
  }
  return LXW_NO_ERROR;
}

}  // namespace

bool WorkbookWriter::SaveAs(const std::string& path, std::string& error) const {
  // One refused write is enough to stop the save before any file is opened.
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  if (sheets_.empty()) {
    error = "the workbook has no sheet";
    return false;
  }
  // libxlsxwriter writes the file by name: it gets the temporary one.
  SaveFile file(PathFromUtf8(path));
  if (!file.Open()) {
    error = file.error();
    return false;
  }
  file.ReleaseStream();
  std::error_code ec;
  std::string tmpdir = PathToUtf8(std::filesystem::temp_directory_path(ec));
  lxw_workbook_options options{};
  // The option takes a char*, hence the non-const string. Null leaves the choice of the temporary
  // folder to the library.
  options.tmpdir = ec || tmpdir.empty() ? nullptr : tmpdir.data();
  lxw_workbook* wb = workbook_new_opt(PathToUtf8(file.tempPath()).c_str(), &options);
  if (!wb) {
    error = "cannot create " + path;
    return false;
  }
  Formats fmt;
  fmt.date = workbook_add_format(wb);
  fmt.dateTime = workbook_add_format(wb);
  fmt.time = workbook_add_format(wb);
  lxw_error rc = LXW_NO_ERROR;
  // A format that could not be created counts as lack of memory, but control still goes on to
  // workbook_close, which has to free the workbook.
  if (fmt.date && fmt.dateTime && fmt.time) {
    format_set_num_format(fmt.date, "dd/mm/yyyy");
    format_set_num_format(fmt.dateTime, "dd/mm/yyyy hh:mm:ss");
    format_set_num_format(fmt.time, "hh:mm:ss");
    for (std::size_t i = 0; i < sheets_.size() && rc == LXW_NO_ERROR; ++i) {
      lxw_worksheet* ws = workbook_add_worksheet(wb, sheets_[i].name.c_str());
      rc = ws ? WriteSheet(ws, sheets_[i], fmt, autoFit_[i]) : LXW_ERROR_SHEETNAME_ALREADY_USED;
    }
  } else {
    rc = LXW_ERROR_MEMORY_MALLOC_FAILED;
  }
  // Closing frees the workbook whatever happened; its own failure (a full
  // disk, a folder that cannot be written) comes from here.
  const lxw_error closed = workbook_close(wb);
  // An earlier error wins over the one from closing, as it is nearer to the cause.
  if (rc == LXW_NO_ERROR) rc = closed;
  if (rc != LXW_NO_ERROR) {
    error = "cannot write " + path + ": " + lxw_strerror(rc);
    return false;
  }
  // Only reached when all sheets were written and the workbook closed well; the earlier returns
  // leave the file uncommitted.
  if (file.Commit()) return true;
  error = file.error();
  return false;
}

}  // namespace velmora
