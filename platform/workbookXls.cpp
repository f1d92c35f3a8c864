// The .xls reader (BIFF inside an OLE compound file) through libfreexl, and
// the choice between the two formats by the file's first bytes.
#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/fileIo.h"
#include "platform/workbook.h"

namespace velmora {
namespace {

constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Closes the workbook on every way out of ReadXls. Keep it to a single owner: a copy would close
// the same handle twice.
struct XlsHandle {
  const void* handle = nullptr;
  ~XlsHandle() {
    if (handle) freexl_close(handle);
  }
};

// libfreexl gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS",
// already shifted for the 1904 system.
bool ParseFreexlDate(std::string_view s, DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // Reads a field of fixed width. from_chars stops at the first character it cannot use, so the
  // field counts only when the end pointer reaches its last position.
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    return pos + len <= s.size() &&
           std::from_chars(s.data() + pos, s.data() + pos + len, v).ptr == s.data() + pos + len;
  };
  // Where the time begins: 0 for a time alone, 11 after a date and its space.
  std::size_t timeAt = 0;
  double day = 0;
  if (s.size() >= 10 && s[4] == '-') {
    if (!num(0, 4, y) || s[7] != '-' || !num(5, 2, mo) || !num(8, 2, d) ||
        !IsValidDate(y, mo, d))
      return false;
    day = EncodeDate(y, mo, d).value;
    if (s.size() == 10) {
      out = DateTime(day);
      return true;
    }
    if (s[10] != ' ') return false;
    timeAt = 11;
  }
  // The exact length is tested first, which keeps the index reads below inside the text.
  // "2024-03-05 06:00:00" has 11 + 8 characters, and its time adds 21600 / 86400 = 0.25 to the
  // day.
  if (s.size() != timeAt + 8 || !num(timeAt, 2, h) || s[timeAt + 2] != ':' ||
      !num(timeAt + 3, 2, mi) || s[timeAt + 5] != ':' || !num(timeAt + 6, 2, sec) || h > 23 ||
      mi > 59 || sec > 59)
    return false;
  out = DateTime(day + (h * 3600.0 + mi * 60.0 + sec) / 86400.0);
  return true;
}

// Fills a local sheet and moves it to `out` only at the end, so a failure halfway hands over no
// partial sheet.
bool ReadXls(const std::string& path, Sheet& out, std::string& error, const ReadLimits& limits) {
  XlsHandle xls;
  // libfreexl may answer OK with no handle for a file it could not parse.
  if (freexl_open(path.c_str(), &xls.handle) != FREEXL_OK || !xls.handle) {
    error = "cannot read the workbook " + path;
    return false;
  }
  unsigned int info = 0;
  if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED) {
    error = "the workbook is protected by a password";
    return false;
  }
  // The worksheet has to be selected before its dimensions and cells are asked for, since
  // libfreexl answers those for the active sheet.
  if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0 ||
      freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK) {
    error = "the workbook has no worksheet";
    return false;
  }
  Sheet sheet;
  const char* name = nullptr;
  if (freexl_get_worksheet_name(xls.handle, 0, &name) == FREEXL_OK && name) sheet.name = name;
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(xls.handle, &rows, &cols) != FREEXL_OK) {
    error = "cannot read the first worksheet";
    return false;
  }
  // Cells past the limits are left out without an error: with limits of 3000 rows and 5 columns, a
  // sheet of 4000 by 8 is read as 3000 by 5.
  const unsigned lastRow = std::min<unsigned>(rows, static_cast<unsigned>(limits.lastRow));
  const unsigned lastCol = std::min<unsigned>(cols, static_cast<unsigned>(limits.lastColumn));
  for (unsigned r = 0; r < lastRow; ++r) {
    for (unsigned c = 0; c < lastCol; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(xls.handle, r, static_cast<unsigned short>(c), &v) != FREEXL_OK) {
        error = "cannot read a cell of the first worksheet";
        return false;
      }
      Cell cell;
      switch (v.type) {
        case FREEXL_CELL_INT:
          cell = Cell::MakeNumber(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          cell = Cell::MakeNumber(v.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          // A null or empty text leaves the cell Empty, so it is neither stored nor counted.
          if (v.value.text_value && *v.value.text_value)
            cell = Cell::MakeText(v.value.text_value);
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
          DateTime d;
          // One unreadable date fails the whole read instead of leaving a gap in the data.
          if (!v.value.text_value || !ParseFreexlDate(v.value.text_value, d)) {
            error = "an invalid date in the first worksheet";
            return false;
          }
          cell = Cell::MakeDate(d);
          break;
        }
        default:
          break;
      }
      if (cell.IsEmpty()) continue;
      // Tested before storing, so the sheet never holds more than maxCells; empty cells were
      // skipped above and do not use up the limit.
      if (sheet.CellCount() >= limits.maxCells) {
        error = "the sheet holds too many cells";
        return false;
      }
      sheet.Set(static_cast<int>(r) + 1, static_cast<int>(c) + 1, std::move(cell));
    }
  }
  out = std::move(sheet);
  return true;
}

}  // namespace

bool ReadFirstSheet(const std::string& path, Sheet& out, std::string& error,
                    const ReadLimits& limits) {
  // Cleared before anything can fail, so that cells from an earlier read do not remain in `out`.
  out.Clear();
  out.name.clear();
  std::string bytes;
  // Also applies maxFileBytes to an .xls file, before libfreexl gets to open it.
  if (!ReadWholeFile(path, bytes, limits.maxFileBytes, error)) return false;
  const std::string_view head(bytes);
  // For a file shorter than the signature, substr gives what there is, and the comparison fails.
  if (head.substr(0, kZipSignature.size()) == kZipSignature)
    return ReadFirstSheetXlsx(bytes, out, error, limits);
  if (head.substr(0, kOleSignature.size()) == kOleSignature) {
    // libfreexl opens the file again by its path, so this copy is released first. `head` points
    // into it and must not be used from here on.
    bytes.clear();
    bytes.shrink_to_fit();
    return ReadXls(path, out, error, limits);
  }
  error = path + " is not a workbook";
  return false;
}

}  // namespace velmora
