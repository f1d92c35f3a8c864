// The .xlsx reader: a zip archive of XML parts. We follow the relationships
// from the package to the workbook, to its first worksheet, its shared
// strings and its styles, and read the cells with their kinds.
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/workbook.h"

namespace velmora {
namespace {

// The archive is opened read-only, so it is dropped with zip_discard, which writes nothing back,
// instead of zip_close.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Owns the open archive. Open must have returned true before Read is called. The limits are held
// by reference and the archive bytes are borrowed, so both must outlive the package.
class Package {
 public:
  Package(const ReadLimits& limits) : limits_(limits) {}

  bool Open(std::string_view bytes, std::string& error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, and later reads
    // still fetch from it.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
    if (!src) {
      error = "cannot read the workbook archive";
      zip_error_fini(&zerr);
      return false;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &zerr);
    zip_error_fini(&zerr);
    if (!z) {
      // zip_open_from_source takes over the source only on success. After a failure it is still
      // ours to free; after a success zip_discard releases it.
      zip_source_free(src);
      error = "not a valid workbook archive";
      return false;
    }
    // Ownership is taken before the count is checked, so the early return below still releases the
    // archive.
    zip_.reset(z);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // The sign is tested before the cast, since -1 as a size_t would become a huge count.
    if (n < 0 || static_cast<std::size_t>(n) > limits_.maxParts) {
      error = "the workbook archive has too many parts";
      return false;
    }
    return true;
  }

  // False with an error only when the part exists but cannot be read;
  // `found` tells whether it exists.
  bool Read(const std::string& name, std::string& out, bool& found, std::string& error) {
    out.clear();
    found = false;
    // Part names match whatever their case, so a relationship to "xl/Workbook.xml" finds
    // "xl/workbook.xml".
    const zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return true;
    found = true;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) {
      error = "cannot open the workbook part " + name;
      return false;
    }
    // The sizes the archive declares are not trusted: we count what comes out.
    char buf[65536];
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buf, sizeof buf);
      if (got < 0) {
        error = "the workbook part " + name + " is damaged";
        return false;
      }
      if (got == 0) break;
      // Tested before appending, so `out` does not grow past the limit. With a limit of 100000,
      // blocks of 65536 and 34464 bytes pass, and one byte more is refused.
      if (out.size() + static_cast<std::size_t>(got) > limits_.maxPartBytes) {
        out.clear();
        error = "the workbook part " + name + " is too large";
        return false;
      }
      out.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }

 private:
  const ReadLimits& limits_;
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

// Element names compared without their namespace prefix: some writers use
// "x:c" where others write "c".
const char* LocalName(const pugi::xml_node& node) {
  // The result points into the node's own name, so it lives only as long as the document.
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, const char* local) {
  return std::strcmp(LocalName(node), local) == 0;
}

// Gives the first matching element, or a null node. pugixml accepts calls on null nodes and
// answers with null nodes or empty text, which is why callers chain Child(Child(...)) without
// checks.
pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && Is(n, local)) return n;
  return {};
}

// Attributes like r:id carry a prefix that varies between writers.
pugi::xml_attribute Attr(const pugi::xml_node& node, const char* local) {
  // Whole local names are compared, so "id" matches "r:id" but not "sheetId". With no match the
  // null attribute reads as "" or as the default given to as_int and its like.
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, local) == 0) return a;
  }
  return {};
}

// Parses in place: the document's names and values point into `text`, which is altered by parsing
// and must stay alive and unchanged while the nodes are used. The whitespace flag keeps a lone
// blank, so <t> </t> reads as " " and not as "".
bool ParseXml(std::string& text, pugi::xml_document& doc, const std::string& part,
              std::string& error) {
  const pugi::xml_parse_result r = doc.load_buffer_inplace(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) {
    error = "the workbook part " + part + " is not valid XML";
    return false;
  }
  return true;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
std::string RelsNameOf(const std::string& part) {
  // An empty part name stands for the package itself and gives "_rels/.rels".
  const std::size_t slash = part.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return dir + "_rels/" + file + ".rels";
}

// A relationship target is relative to the folder of the part that names it,
// or absolute from the package root when it begins with "/".
std::string ResolveTarget(const std::string& source, std::string_view target) {
  // Base folder and target are split into segments on one stack, then joined. From
  // "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
  // "/xl/styles.xml" becomes "xl/styles.xml" because the base stays empty.
  std::string base;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    const std::size_t slash = source.rfind('/');
    if (slash != std::string::npos) base = source.substr(0, slash);
  }
  std::vector<std::string> parts;
  auto push = [&](std::string_view path) {
    std::size_t start = 0;
    // After the last segment start becomes size + 1, which ends the loop. An empty path yields one
    // empty segment, which is skipped.
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view seg = path.substr(start, end - start);
      if (seg == "..") {
        // A ".." above the root is ignored: "../../a.xml" seen from "xl/workbook.xml" gives
        // "a.xml".
        if (!parts.empty()) parts.pop_back();
      } else if (!seg.empty() && seg != ".") {
        parts.emplace_back(seg);
      }
      start = end + 1;
    }
  };
  push(base);
  push(target);
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// Holds its own copies, so the list outlives the XML it was read from. The target is already
// resolved to a part name.
struct Relationship {
  std::string id, type, target;
};

// A part without a relationships part succeeds with an empty list; the caller decides whether that
// matters.
bool ReadRelationships(Package& pkg, const std::string& source, std::vector<Relationship>& out,
                       std::string& error) {
  out.clear();
  const std::string name = RelsNameOf(source);
  std::string text;
  bool found;
  if (!pkg.Read(name, text, found, error)) return false;
  if (!found) return true;
  pugi::xml_document doc;
  if (!ParseXml(text, doc, name, error)) return false;
  for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    // External targets lie outside the archive, so they must not be resolved to part names.
    if (!Is(r, "Relationship") || Attr(r, "TargetMode").value() == std::string_view("External"))
      continue;
    out.push_back({Attr(r, "Id").value(), Attr(r, "Type").value(),
                   ResolveTarget(source, Attr(r, "Target").value())});
  }
  return true;
}

// Only the end of the type URI is compared, because its beginning differs between the transitional
// and strict forms of the format. The first match wins, and the pointer is valid while the vector
// is unchanged.
const Relationship* FindByType(const std::vector<Relationship>& rels, std::string_view tail) {
  for (const Relationship& r : rels)
    if (EndsWith(r.type, tail)) return &r;
  return nullptr;
}

// _xHHHH_ stands for a character XML cannot carry (a control character, or
// "_x" itself when written as _x005F_x...).
std::string DecodeEscapes(std::string_view s) {
  // Text without "_x" cannot hold an escape and skips the decoding loop.
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  // A high surrogate waiting for its low half; 0 means none, which cannot be mistaken for one
  // since they start at 0xD800.
  unsigned pendingHigh = 0;
  auto put = [&](unsigned cp) { AppendUtf8(out, cp); };
  auto flushHigh = [&] {
    if (pendingHigh) put(0xFFFD);
    pendingHigh = 0;
  };
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned unit = 0;
    // All four digits must be hexadecimal, otherwise the underscore is copied as ordinary text. In
    // "_x005F_x000D_" the first seven characters give "_" and the remaining "x000D_" no longer
    // starts an escape, so the result is the literal "_x000D_".
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        std::from_chars(s.data() + i + 2, s.data() + i + 6, unit, 16).ptr == s.data() + i + 6) {
      i += 7;
      if (unit >= 0xD800 && unit < 0xDC00) {
        flushHigh();
        pendingHigh = unit;
      } else if (unit >= 0xDC00 && unit < 0xE000) {
        // A pair is joined into one code point: "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A low half on its own becomes U+FFFD.
        if (pendingHigh)
          put(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
        else
          put(0xFFFD);
        pendingHigh = 0;
      } else {
        flushHigh();
        put(unit);
      }
      continue;
    }
    // An ordinary character means the waiting half has no partner; its U+FFFD must be written
    // first to keep the order of the text.
    flushHigh();
    out += s[i++];
  }
  flushHigh();
  return out;
}

// The text of an <si> or <is>: a plain <t>, or the runs' <t> joined. The
// phonetic guides (<rPh>) are not part of the value.
std::string RichText(const pugi::xml_node& node) {
  // Only direct children are visited, so a <t> inside <rPh> is not reached. Runs are joined before
  // decoding, which lets an escape or a surrogate pair split between two runs still decode.
  std::string out;
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (Is(n, "t")) {
      out += n.text().get();
    } else if (Is(n, "r")) {
      out += Child(n, "t").text().get();
    }
  }
  return DecodeEscapes(out);
}

// std::from_chars ignores the locale but refuses leading blanks and "+", hence the trimming. The
// whole text must be used up: "12abc" fails, "1e999" fails as out of range, and "inf" or "nan"
// fails the finite test.
bool ParseNumber(std::string_view s, double& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// "2012-03-05" or "2012-03-05T10:20:30[.fff][Z]", as cells of type "d" hold.
bool ParseIsoDate(std::string_view s, DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  // Reads a fixed-width field, checking the length first so that a short text fails instead of
  // being read past its end.
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    if (pos + len > s.size()) return false;
    return std::from_chars(s.data() + pos, s.data() + pos + len, v).ptr == s.data() + pos + len;
  };
  if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' ||
      !num(8, 2, d) || !IsValidDate(y, mo, d))
    return false;
  if (s.size() > 10) {
    if (s[10] != 'T' || s.size() < 16 || !num(11, 2, h) || s[13] != ':' || !num(14, 2, mi))
      return false;
    if (s.size() > 16 && s[16] == ':') {
      std::size_t end = 17;
      // Takes the digits and points of the seconds. What follows them is not read, so a trailing
      // "Z" does not shift the time.
      while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.'))
        ++end;
      if (std::from_chars(s.data() + 17, s.data() + end, sec).ptr != s.data() + end) return false;
    }
    if (h > 23 || mi > 59 || !(sec >= 0 && sec < 61)) return false;
  }
  // The time is added as a fraction of a day: 06:00:00 is 21600 / 86400 = 0.25. A leap second at
  // 23:59:60 is let through and comes to a full day.
  out = DateTime(EncodeDate(y, mo, d).value + (h * 3600.0 + mi * 60.0 + sec) / 86400.0);
  return true;
}

// "B12" -> row 12, column 2.
bool ParseCellRef(std::string_view ref, int& row, int& col) {
  // Letters count in base 26 without a zero: "AA" is 1 * 26 + 1 = 27. Both loops stop once the
  // value passes the sheet's limit, so long input cannot overflow. The row and column are written
  // only on success.
  std::size_t i = 0;
  long c = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && c <= kMaxSheetColumns)
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
  long r = 0;
  const std::size_t digits = i;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMaxSheetRows)
    r = r * 10 + (ref[i++] - '0');
  // Refuses leftover characters, as in "$B$12", and references that lack letters or digits.
  if (i != ref.size() || digits == 0 || digits == ref.size()) return false;
  if (c < 1 || c > kMaxSheetColumns || r < 1 || r > kMaxSheetRows) return false;
  row = static_cast<int>(r);
  col = static_cast<int>(c);
  return true;
}

// Index i belongs to the i-th <xf> of cellXfs. An index outside the list is not a date, so without
// a styles part numbers stay numbers.
struct Styles {
  std::vector<bool> dateXf;  // by cell style index
  bool IsDate(unsigned index) const { return index < dateXf.size() && dateXf[index]; }
};

bool ReadStyles(Package& pkg, const std::string& part, Styles& out, std::string& error) {
  std::string text;
  bool found;
  if (!pkg.Read(part, text, found, error)) return false;
  if (!found) return true;
  pugi::xml_document doc;
  if (!ParseXml(text, doc, part, error)) return false;
  const pugi::xml_node root = Child(doc, "styleSheet");
  // Filled before the cell styles are read, since those refer to formats by id. A code defined in
  // the workbook takes precedence over the built-in meaning of the same id.
  std::map<int, bool> custom;
  for (pugi::xml_node f = Child(Child(root, "numFmts"), "numFmt"); f; f = f.next_sibling())
    if (Is(f, "numFmt"))
      custom[Attr(f, "numFmtId").as_int(-1)] = IsDateFormatCode(Attr(f, "formatCode").value());
  for (pugi::xml_node xf = Child(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
    // Only <xf> elements may add an entry; counting any other node would shift the indexes that
    // cells use.
    if (!Is(xf, "xf")) continue;
    const int id = Attr(xf, "numFmtId").as_int(0);
    const auto it = custom.find(id);
    out.dateXf.push_back(it != custom.end() ? it->second : IsDateFormatId(id));
  }
  return true;
}

bool ReadSharedStrings(Package& pkg, const std::string& part, const ReadLimits& limits,
                       std::vector<std::string>& out, std::string& error) {
  std::string text;
  bool found;
  if (!pkg.Read(part, text, found, error)) return false;
  // Unlike missing styles, this is an error: the cells hold only indexes, and their text would be
  // lost.
  if (!found) {
    error = "the workbook's shared strings are missing";
    return false;
  }
  pugi::xml_document doc;
  if (!ParseXml(text, doc, part, error)) return false;
  for (pugi::xml_node si = Child(doc, "sst").first_child(); si; si = si.next_sibling()) {
    if (!Is(si, "si")) continue;
    if (out.size() >= limits.maxCells) {
      error = "the workbook holds too many strings";
      return false;
    }
    // Empty strings are kept too, because a cell finds its text by position.
    out.push_back(RichText(si));
  }
  return true;
}

// Turns the rows and cells of one worksheet into a Sheet in a single pass. Styles and strings must
// be loaded beforehand, and like the limits they are borrowed, so they must outlive the reader.
class SheetReader {
 public:
  SheetReader(const ReadLimits& limits, const Styles& styles,
              const std::vector<std::string>* strings, bool date1904)
      : limits_(limits), styles_(styles), strings_(strings), date1904_(date1904) {}

  bool Read(const pugi::xml_node& worksheet, Sheet& out, std::string& error) {
    int row = 0;
    for (pugi::xml_node r = Child(Child(worksheet, "sheetData"), "row"); r; r = r.next_sibling()) {
      if (!Is(r, "row")) continue;
      const pugi::xml_attribute rAttr = Attr(r, "r");
      // A row without a number follows the previous one: after row 5 comes row 6. An unreadable
      // number turns into 0 and is refused below, before the value is narrowed to int.
      const long long rowNumber = rAttr ? rAttr.as_llong(0) : row + 1LL;
      if (rowNumber < 1 || rowNumber > kMaxSheetRows) {
        error = "a row number is outside the sheet";
        return false;
      }
      row = static_cast<int>(rowNumber);
      if (row > limits_.lastRow) continue;  // rows may come in any order
      int col = 0;
      for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
        if (!Is(c, "c")) continue;
        int cellRow = row;
        const pugi::xml_attribute ref = Attr(c, "r");
        if (ref) {
          // This also moves `col`, so a cell without a reference that comes after "D3" lands in
          // column 5.
          if (!ParseCellRef(ref.value(), cellRow, col)) {
            error = std::string("invalid cell reference \"") + ref.value() + "\"";
            return false;
          }
        } else if (++col > kMaxSheetColumns) {
          error = "a row has more cells than a sheet holds";
          return false;
        }
        // Checked once the position has advanced, so later cells without a reference still land
        // correctly. A cell outside the window is not parsed, and a bad value there does not fail
        // the read.
        if (cellRow > limits_.lastRow || col > limits_.lastColumn) continue;
        Cell cell;
        if (!ReadCell(c, cell, error)) {
          error += " at " + std::string(ref ? ref.value() : "a cell");
          return false;
        }
        // Blanks are neither stored nor counted towards the cell limit.
        if (cell.IsEmpty()) continue;
        if (out.CellCount() >= limits_.maxCells) {
          error = "the sheet holds too many cells";
          return false;
        }
        out.Set(cellRow, col, std::move(cell));
      }
    }
    return true;
  }

 private:
  // Leaves the cell untouched when there is no value. On failure the error names only the problem;
  // Read appends the place, as in "an invalid number at C7".
  bool ReadCell(const pugi::xml_node& c, Cell& cell, std::string& error) {
    const std::string_view type = Attr(c, "t").value();
    // Handled before <v> is looked up, because inline text sits in <is> and would otherwise pass
    // for a blank.
    if (type == "inlineStr") {
      cell = Cell::MakeText(RichText(Child(c, "is")));
      return true;
    }
    const pugi::xml_node v = Child(c, "v");
    if (!v) return true;  // a formatted blank, or a formula never computed
    const std::string_view value = v.text().get();
    if (type == "s") {
      unsigned long long index = 0;
      const auto r = std::from_chars(value.data(), value.data() + value.size(), index);
      // With three strings the valid indexes are 0 to 2, so "3" fails. The null test must come
      // first, as a workbook without shared strings passes no list.
      if (!strings_ || r.ec != std::errc() || r.ptr != value.data() + value.size() ||
          index >= strings_->size()) {
        error = "a shared string is missing";
        return false;
      }
      cell = Cell::MakeText((*strings_)[index]);
    } else if (type == "str") {
      // The text result of a formula, held in the cell itself and not in the shared strings.
      cell = Cell::MakeText(DecodeEscapes(value));
    } else if (type == "b") {
      cell = Cell::MakeBool(value == "1" || value == "true");
    } else if (type == "e") {
      cell = Cell::MakeError(std::string(value));
    } else if (type == "d") {
      DateTime d;
      if (!ParseIsoDate(value, d)) {
        error = "an invalid date";
        return false;
      }
      cell = Cell::MakeDate(d);
    } else if (type.empty() || type == "n") {
      double n;
      if (!ParseNumber(value, n)) {
        error = "an invalid number";
        return false;
      }
      // A date is stored as a plain serial number, and only the cell's style tells it apart. A
      // missing "s" means style 0. The date system matters because the 1900 and 1904 serials of
      // one day differ by 1462.
      if (styles_.IsDate(Attr(c, "s").as_uint(0)))
        cell = Cell::MakeDate(DateFromSerial(n, date1904_));
      else
        cell = Cell::MakeNumber(n);
    } else {
      error = "an unknown cell type";
      return false;
    }
    return true;
  }

  const ReadLimits& limits_;
  const Styles& styles_;
  const std::vector<std::string>* strings_;
  bool date1904_;
};

// Styles and strings are read before the sheet because cells are resolved as they are met. The
// sheet is built in a local and moved out at the end, so a failure leaves no half-filled result in
// `out`.
bool ReadXlsx(std::string_view bytes, Sheet& out, std::string& error, const ReadLimits& limits) {
  Package pkg(limits);
  if (!pkg.Open(bytes, error)) return false;

  std::vector<Relationship> rels;
  if (!ReadRelationships(pkg, "", rels, error)) return false;
  const Relationship* office = FindByType(rels, "/officeDocument");
  // Without the package relationship, the customary location is tried.
  const std::string workbookPart = office ? office->target : "xl/workbook.xml";

  std::string text;
  bool found;
  if (!pkg.Read(workbookPart, text, found, error)) return false;
  if (!found) {
    error = "the archive holds no workbook";
    return false;
  }
  pugi::xml_document workbook;
  if (!ParseXml(text, workbook, workbookPart, error)) return false;
  const pugi::xml_node wbRoot = Child(workbook, "workbook");
  const std::string_view d1904 = Attr(Child(wbRoot, "workbookPr"), "date1904").value();
  // Turned into a bool now, since the view points into `text`, which is reused for the worksheet
  // further down.
  const bool date1904 = d1904 == "1" || d1904 == "true";

  std::vector<Relationship> wbRels;
  if (!ReadRelationships(pkg, workbookPart, wbRels, error)) return false;

  // The first worksheet in tab order; chart sheets and dialog sheets are not
  // worksheets.
  std::string sheetName, sheetPart;
  for (pugi::xml_node s = Child(Child(wbRoot, "sheets"), "sheet"); s; s = s.next_sibling()) {
    if (!Is(s, "sheet")) continue;
    // The r:id attribute, which links the sheet to a relationship of the workbook. A sheet whose
    // id leads to no worksheet is passed over for the next one.
    const std::string_view id = Attr(s, "id").value();
    for (const Relationship& r : wbRels) {
      if (r.id == id && EndsWith(r.type, "/worksheet")) {
        sheetName = Attr(s, "name").value();
        sheetPart = r.target;
        break;
      }
    }
    if (!sheetPart.empty()) break;
  }
  if (sheetPart.empty()) {
    error = "the workbook has no worksheet";
    return false;
  }

  Styles styles;
  if (const Relationship* r = FindByType(wbRels, "/styles"))
    if (!ReadStyles(pkg, r->target, styles, error)) return false;
  std::vector<std::string> strings;
  const Relationship* sst = FindByType(wbRels, "/sharedStrings");
  // A workbook need not have shared strings, but once it names the part, that part must be
  // readable.
  if (sst && !ReadSharedStrings(pkg, sst->target, limits, strings, error)) return false;

  // Overwrites the buffer under the `workbook` tree, whose nodes must not be used from here on.
  // What is still needed, such as the sheet's name and part, was copied out earlier.
  if (!pkg.Read(sheetPart, text, found, error)) return false;
  if (!found) {
    error = "the first worksheet is missing";
    return false;
  }
  pugi::xml_document sheetDoc;
  if (!ParseXml(text, sheetDoc, sheetPart, error)) return false;

  Sheet sheet;
  sheet.name = sheetName;
  SheetReader reader(limits, styles, sst ? &strings : nullptr, date1904);
  if (!reader.Read(Child(sheetDoc, "worksheet"), sheet, error)) return false;
  out = std::move(sheet);
  return true;
}

}  // namespace

// Empties the sheet and its name first, so a failed read does not leave the caller with the
// contents of an earlier one.
bool ReadFirstSheetXlsx(std::string_view bytes, Sheet& out, std::string& error,
                        const ReadLimits& limits) {
  out.Clear();
  out.name.clear();
  return ReadXlsx(bytes, out, error, limits);
}

}  // namespace velmora
