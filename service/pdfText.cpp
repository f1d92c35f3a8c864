/*
 * Pulls the drawn text out of a PDF by scanning its bytes for objects instead of following its
 * cross-reference table. PdfTextRuns drives the work: ReadObjects indexes the objects, ReadFonts
 * builds a code-to-text map per font name, and ReadContent interprets each page's drawing
 * operators and appends the finished runs. Fonts must be read before contents, because strings are
 * decoded while the operators are walked. One inflate budget is passed by reference through both
 * steps. The two PdfShows functions split the runs into words and compare them exactly.
 */
#include "service/pdfText.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/utf8.h"
#include "protocol/cp1252.h"

namespace velmora {

namespace {

// A file's streams together never inflate past this: a small compressed
// stream cannot make the service allocate without bound.
constexpr size_t kMaxInflated = 64u * 1024 * 1024;
// A font has at most this many codes (two-byte codes: 65536).
constexpr size_t kMaxCodes = 65536;

// Both views point into the caller's PDF bytes, so an object is usable only while that buffer
// lives.
struct PdfObject {
  std::string_view dict;    // the text before "stream" (or the whole body)
  std::string_view stream;  // raw stream bytes, empty when none
};

// Marks where a name or keyword ends. Key searches test the character after a match with it, so
// "/Font" is not taken for the start of "/FontDescriptor".
bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']' || c == '<' ||
         c == '>' || c == '(' || c == ')' || c == '%' || c == '{' || c == '}';
}

// Reads a non-negative integer at pos, skipping blanks before it.
std::optional<long> NumberAt(std::string_view text, size_t& pos) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  // from_chars accepts a minus sign, so a negative value has to be turned down here.
  if (ec != std::errc() || value < 0) return std::nullopt;
  // Leaving pos just after the digits lets calls be chained: on "12 0 R" the first gives 12, the
  // second 0, and pos then stands before " R".
  pos = static_cast<size_t>(end - text.data());
  return value;
}

// Every "N G obj ... endobj" of the file, by object number (the last one
// of a number wins, as an incremental update would have it).
std::unordered_map<long, PdfObject> ReadObjects(std::string_view pdf) {
  // The scan looks for the keyword "obj" and then reads backwards for the two numbers before it; a
  // match without them is passed over.
  std::unordered_map<long, PdfObject> out;
  size_t at = 0;
  while ((at = pdf.find("obj", at)) != std::string_view::npos) {
    const size_t keyword = at;
    at += 3;
    if (keyword == 0 || (at < pdf.size() && !IsDelimiter(pdf[at]))) continue;
    // Back over " G" and "N ".
    size_t p = keyword;
    // Steps q back over blanks, then digits, and is false when there were no digits. For "12 0
    // obj" the first call stops at the 0 and the second at the 1 of 12, where NumberAt then reads
    // the object number.
    auto back = [&](size_t& q) {
      while (q > 0 && std::isspace(static_cast<unsigned char>(pdf[q - 1]))) --q;
      const size_t end = q;
      while (q > 0 && std::isdigit(static_cast<unsigned char>(pdf[q - 1]))) --q;
      return q < end;
    };
    if (!back(p)) continue;
    const size_t genStart = p;
    if (!back(p)) continue;
    (void)genStart;
    size_t numPos = p;
    const auto number = NumberAt(pdf, numPos);
    if (!number) continue;
    const size_t end = pdf.find("endobj", at);
    // With no "endobj" ahead, no later object can be complete either.
    if (end == std::string_view::npos) break;
    std::string_view body = pdf.substr(at, end - at);
    PdfObject obj{body, {}};
    const size_t s = body.find("stream");
    // The first "stream" in the body must be the opening keyword, not the tail of "endstream".
    if (s != std::string_view::npos && (s < 3 || body.substr(s - 3, 3) != "end")) {
      size_t data = s + 6;
      // The data starts after the keyword's line end, which may be CR LF or a single one of them;
      // leaving it in would put stray bytes before the zlib header.
      if (data < body.size() && body[data] == '\r') ++data;
      if (data < body.size() && body[data] == '\n') ++data;
      // The stream's end is found by its last "endstream", without consulting /Length. When there
      // is none after the data starts, the stream runs to the end of the body.
      size_t stop = body.rfind("endstream");
      if (stop == std::string_view::npos || stop < data) stop = body.size();
      obj.dict = body.substr(0, s);
      obj.stream = body.substr(data, stop - data);
    }
    out[*number] = obj;
    // Resuming after "endobj" keeps the letters "obj" inside a body or in the end keyword itself
    // from being examined as a new object.
    at = end + 6;
  }
  return out;
}

// Inflates zlib data in 16 KiB pieces and charges each piece to the shared budget. What was
// produced before a data error or a truncation is kept, whereas running over the budget discards
// this stream's whole output.
std::string Inflate(std::string_view in, size_t& budget) {
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t got = sizeof buffer - z.avail_out;
    // Tested before the subtraction, since budget is unsigned and would wrap to a huge allowance.
    if (got > budget) {
      out.clear();
      break;
    }
    budget -= got;
    out.append(buffer, got);
    if (got == 0 && rc == Z_OK) break;  // no progress: truncated input
  }
  inflateEnd(&z);
  return out;
}

// Unfiltered bytes are not charged to the budget because they can be no larger than the file
// itself.
std::string StreamBytes(const PdfObject& obj, size_t& budget) {
  if (obj.dict.find("/FlateDecode") != std::string_view::npos) return Inflate(obj.stream, budget);
  if (obj.dict.find("/Filter") != std::string_view::npos) return {};  // a filter this reader does not know
  return std::string(obj.stream);
}

// The object a "/Key N 0 R" of that dictionary names, -1 when none.
long Reference(std::string_view dict, std::string_view key) {
  size_t p = dict.find(key);
  while (p != std::string_view::npos) {
    size_t q = p + key.size();
    // The match was only the start of a longer key, so the search goes on behind it.
    if (q < dict.size() && !IsDelimiter(dict[q])) {
      p = dict.find(key, q);
      continue;
    }
    const auto n = NumberAt(dict, q);
    const auto g = n ? NumberAt(dict, q) : std::nullopt;
    while (q < dict.size() && std::isspace(static_cast<unsigned char>(dict[q]))) ++q;
    // Both numbers and the R are required: "/Contents 12 0 R" gives 12, while a direct value such
    // as "/Contents 12" gives -1. The first exact match of the key decides; later ones are not
    // tried.
    if (n && g && q < dict.size() && dict[q] == 'R') return *n;
    return -1;
  }
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unlike a strict decoder, this skips whatever is not a digit, as PDF hex strings may contain
// blanks.
std::string HexBytes(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    const int v = HexValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  // A missing last digit counts as 0, as PDF defines it: "414" becomes the bytes 0x41 and 0x40.
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  return out;
}

// Joins a code's bytes with the high one first: 0x01 0x2C gives 300. The cast to unsigned char
// stops bytes from 0x80 up being sign-extended over the earlier ones.
unsigned CodeOf(std::string_view bytes) {
  unsigned v = 0;
  for (char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

// One font's codes: their width in bytes and what each shows.
struct FontMap {
  // Must stay at least 1, because Decode advances by it; ReadCmap therefore ignores empty codes
  // when it sets the width.
  size_t width = 1;
  std::unordered_map<unsigned, std::string> text;
};

// The hex strings and brackets of a ToUnicode CMap, in order.
std::vector<std::string_view> CmapTokens(std::string_view cmap) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < cmap.size();) {
    const char c = cmap[i];
    if (c == '<' && i + 1 < cmap.size() && cmap[i + 1] != '<') {
      const size_t end = cmap.find('>', i);
      if (end == std::string_view::npos) break;
      // The angle brackets stay in the token, so ReadCmap can tell a hex string from a word by its
      // first character.
      out.push_back(cmap.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '[' || c == ']') {
      out.push_back(cmap.substr(i, 1));
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t end = i;
      while (end < cmap.size() && std::isalpha(static_cast<unsigned char>(cmap[end]))) ++end;
      out.push_back(cmap.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

// Walks the tokens with a small state machine: the begin and end words set the mode, and hex
// strings are read as pairs or triples according to it. Tokens that fit neither are stepped over
// one at a time.
FontMap ReadCmap(std::string_view cmap) {
  FontMap map;
  const auto tokens = CmapTokens(cmap);
  auto hex = [](std::string_view t) { return HexBytes(t.substr(1, t.size() - 2)); };
  bool widthSet = false;
  auto noteWidth = [&](const std::string& code) {
    // The first code seen fixes the width for the whole font: <0003> makes it 2.
    if (!widthSet && !code.empty()) map.width = code.size(), widthSet = true;
  };
  enum { None, Char, Range } mode = None;
  for (size_t i = 0; i < tokens.size();) {
    const std::string_view t = tokens[i];
    if (t == "beginbfchar") mode = Char, ++i;
    else if (t == "beginbfrange") mode = Range, ++i;
    else if (t == "endbfchar" || t == "endbfrange") mode = None, ++i;
    else if (mode == Char && t.front() == '<' && i + 1 < tokens.size() && tokens[i + 1].front() == '<') {
      const std::string src = hex(t);
      noteWidth(src);
      // Inside bfchar, <01> <0041> maps code 1 to "A".
      if (map.text.size() < kMaxCodes) map.text[CodeOf(src)] = Utf16ToUtf8(hex(tokens[i + 1]), true);
      i += 2;
    } else if (mode == Range && t.front() == '<' && i + 2 < tokens.size() && tokens[i + 1].front() == '<') {
      const std::string lo = hex(t), hi = hex(tokens[i + 1]);
      noteWidth(lo);
      const unsigned from = CodeOf(lo), to = CodeOf(hi);
      // A reversed range or one spanning more than 65536 codes is skipped as a whole triple, which
      // keeps the reading in step with the next one.
      if (to < from || to - from > 65535) {
        i += 3;
        continue;
      }
      if (tokens[i + 2] == "[") {
        size_t k = i + 3;
        // The array form lists one text per code: <01> <03> [<0041> <0042> <0043>] maps 1, 2 and 3
        // to A, B and C. Surplus entries are passed over until the bracket closes.
        for (unsigned code = from; k < tokens.size() && tokens[k] != "]"; ++k, ++code)
          if (code <= to && map.text.size() < kMaxCodes) map.text[code] = Utf16ToUtf8(hex(tokens[k]), true);
        i = k + 1;
      } else {
        std::string dst = hex(tokens[i + 2]);
        // The other form gives only the first text: <03> <05> <0041> maps 3 to A, 4 to B and 5 to
        // C. The increment below works on bytes from the end and carries when one wraps, so 00 FF
        // is followed by 01 00.
        for (unsigned code = from; code <= to && !dst.empty() && map.text.size() < kMaxCodes; ++code) {
          map.text[code] = Utf16ToUtf8(dst, true);
          // The last UTF-16 unit counts up with the code.
          for (size_t b = dst.size(); b-- > 0;)
            if (++dst[b] != 0) break;
        }
        i += 3;
      }
    } else {
      ++i;
    }
  }
  return map;
}

// Resource names (/F7) to font maps, from every /Font dictionary of the file.
std::map<std::string, FontMap, std::less<>> ReadFonts(const std::unordered_map<long, PdfObject>& objects,
                                                      size_t& budget) {
  std::map<std::string, FontMap, std::less<>> fonts;
  // Each font object is read once, however many names point at it.
  std::unordered_map<long, FontMap> byObject;
  // try_emplace leaves an empty entry even for an unknown object, so a second request returns at
  // once. The returned reference remains valid as the table grows, because unordered_map does not
  // move its elements.
  auto fontMap = [&](long id) -> const FontMap& {
    auto [known, added] = byObject.try_emplace(id);
    FontMap& map = known->second;
    auto it = objects.find(id);
    if (!added || it == objects.end()) return map;
    const long cmap = Reference(it->second.dict, "/ToUnicode");
    auto c = cmap >= 0 ? objects.find(cmap) : objects.end();
    if (c != objects.end()) map = ReadCmap(StreamBytes(c->second, budget));
    else if (it->second.dict.find("/Type0") != std::string_view::npos) map.width = 2;
    return map;
  };
  for (const auto& [id, obj] : objects) {
    std::string_view dict = obj.dict;
    size_t at = dict.find("/Font");
    while (at != std::string_view::npos) {
      size_t p = at + 5;
      // Only the exact key counts. A "/Type /Font" entry also passes, but normally yields no
      // pairs, since neither "<<" nor a reference follows it.
      if (p < dict.size() && !IsDelimiter(dict[p])) {
        at = dict.find("/Font", p);
        continue;
      }
      while (p < dict.size() && std::isspace(static_cast<unsigned char>(dict[p]))) ++p;
      std::string_view entries;
      // The fonts may be listed in place or in an object of their own; both end up as the same
      // kind of text for the loop below.
      if (dict.substr(p, 2) == "<<") {
        const size_t end = dict.find(">>", p);
        entries = dict.substr(p + 2, end == std::string_view::npos ? std::string_view::npos : end - p - 2);
      } else if (const long ref = Reference(dict, "/Font"); ref >= 0) {
        auto it = objects.find(ref);
        if (it != objects.end()) entries = it->second.dict;
      }
      // "/Name N 0 R" pairs.
      for (size_t q = entries.find('/'); q != std::string_view::npos; q = entries.find('/', q + 1)) {
        size_t e = q + 1;
        while (e < entries.size() && !IsDelimiter(entries[e])) ++e;
        const std::string name(entries.substr(q + 1, e - q - 1));
        const long ref = Reference(entries.substr(q), "/" + name);
        // In "/F7 12 0 R" the name is F7 and the reference 12. The first map stored under a name
        // is kept, and names whose value is no reference are left out.
        if (!name.empty() && ref >= 0 && !fonts.contains(name)) fonts[name] = fontMap(ref);
      }
      at = dict.find("/Font", p);
    }
  }
  return fonts;
}

std::string Decode(std::string_view bytes, const FontMap* font) {
  if (font == nullptr || font->text.empty()) return Latin1ToUtf8(bytes);  // enough for digits
  std::string out;
  // Steps through whole codes only, so with two-byte codes a lone last byte is ignored. A code
  // missing from the map shows nothing.
  for (size_t i = 0; i + font->width <= bytes.size(); i += font->width) {
    auto it = font->text.find(CodeOf(bytes.substr(i, font->width)));
    if (it != font->text.end()) out += it->second;
  }
  return out;
}

// A literal string "(...)" from pos (at its "("); pos ends after it.
std::string LiteralString(std::string_view s, size_t& pos) {
  std::string out;
  // Counts parentheses opened inside the string: "(a(b)c)" yields "a(b)c", and only the closing
  // one met at depth 0 ends it.
  int depth = 0;
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '\\' && pos + 1 < s.size()) {
      c = s[++pos];
      switch (c) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        // A backslash at a line's end continues the string, so the line break is not part of it.
        case '\r':
        case '\n': break;
        default:
          if (c >= '0' && c <= '7') {
            int v = 0;
            // Reads up to three octal digits, so \101 gives 65, the letter A. The step back
            // afterwards makes up for the loop's own increment, which would otherwise skip the
            // next character.
            for (int k = 0; k < 3 && pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++k) v = v * 8 + (s[pos++] - '0');
            --pos;
            out.push_back(static_cast<char>(v));
          } else {
            out.push_back(c);
          }
      }
    } else if (c == '(') {
      ++depth;
      out.push_back(c);
    } else if (c == ')') {
      if (depth-- == 0) {
        ++pos;
        return out;
      }
      out.push_back(c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// PDF puts operands before their operator, so strings, numbers and the last name are collected
// until a word arrives to use them. Each call starts with no font and no open text object.
void ReadContent(std::string_view s, const std::map<std::string, FontMap, std::less<>>& fonts,
                 std::vector<std::string>& runs) {
  const FontMap* font = nullptr;
  std::string lastName;
  std::vector<std::string> strings;  // operands that are strings
  std::vector<double> numbers;       // operands that are numbers
  std::string run;
  bool inText = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (c == '(') {
      strings.push_back(LiteralString(s, i));
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
      const size_t end = s.find('>', i);
      if (end == std::string_view::npos) break;
      strings.push_back(HexBytes(s.substr(i + 1, end - i - 1)));
      i = end + 1;
    } else if (c == '/') {
      size_t e = i + 1;
      while (e < s.size() && !IsDelimiter(s[e])) ++e;
      lastName.assign(s.substr(i + 1, e - i - 1));
      i = e;
    } else if (c == '[' || c == ']' || c == '<' || c == '>' || c == '{' || c == '}' || c == ')') {
      // Array brackets are dropped, so the pieces of a TJ array simply gather in strings: [(12)
      // -20 (34)] TJ draws "1234", its spacing number unused.
      ++i;
    } else {
      size_t e = i;
      while (e < s.size() && !IsDelimiter(s[e])) ++e;
      // Guarantees progress by at least one character, so the loop cannot stand still.
      if (e == i) e = i + 1;
      const std::string_view word = s.substr(i, e - i);
      i = e;
      double number = 0;
      const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
      // The whole word must be a number; otherwise it is treated as an operator.
      if (ec == std::errc() && end == word.data() + word.size()) {
        numbers.push_back(number);
        continue;
      }
      if (word == "BT") {
        inText = true;
        run.clear();
      } else if (word == "ET") {
        if (inText && !run.empty()) runs.push_back(run);
        inText = false;
        run.clear();
      } else if (word == "Tf") {
        // The name before Tf, as in "/F7 12 Tf", selects the map. An unknown name clears the font,
        // and Decode then falls back to Latin-1.
        auto it = fonts.find(lastName);
        font = it == fonts.end() ? nullptr : &it->second;
      } else if (word == "Tj" || word == "TJ" || word == "'" || word == "\"") {
        // The two quote operators move to the next line before drawing, so words on both sides
        // must not run together.
        if (word != "Tj" && word != "TJ" && !run.empty()) run.push_back(' ');
        for (const std::string& t : strings) run += Decode(t, font);
      } else if ((word == "Td" || word == "TD") && numbers.size() >= 2 && numbers.back() != 0 && !run.empty()) {
        run.push_back(' ');  // another line
      } else if (word == "T*" && !run.empty()) {
        run.push_back(' ');
      }
      // Operands belong to one operator only, so they are dropped after any word, including those
      // not handled here.
      strings.clear();
      numbers.clear();
    }
  }
}

}  // namespace

std::vector<std::string> PdfTextRuns(std::string_view pdf) {
  std::vector<std::string> runs;
  const auto objects = ReadObjects(pdf);
  // Fonts draw on this allowance first, and the page contents get what is left.
  size_t budget = kMaxInflated;
  const auto fonts = ReadFonts(objects, budget);
  // Page contents, in page-object order (enough for a file written at once).
  std::map<long, const PdfObject*> pages;
  // Pages may share a content stream, and its text should appear only once in the result.
  std::set<long> read;
  for (const auto& [id, obj] : objects)
    if (obj.dict.find("/Contents") != std::string_view::npos) pages[id] = &obj;
  for (const auto& [id, page] : pages) {
    const std::string_view dict = page->dict;
    size_t p = dict.find("/Contents") + 9;
    while (p < dict.size() && std::isspace(static_cast<unsigned char>(dict[p]))) ++p;
    std::vector<long> parts;
    if (p < dict.size() && dict[p] == '[') {
      const size_t end = dict.find(']', p);
      // An array without its closing bracket is treated as empty.
      std::string_view list = dict.substr(p + 1, end == std::string_view::npos ? 0 : end - p - 1);
      size_t q = 0;
      while (true) {
        const auto n = NumberAt(list, q);
        const auto g = n ? NumberAt(list, q) : std::nullopt;
        // Ends the list at the first entry that lacks its two numbers; "[12 0 R 13 0 R]" gives 12
        // and 13.
        if (!g) break;
        while (q < list.size() && (std::isspace(static_cast<unsigned char>(list[q])) || list[q] == 'R')) ++q;
        parts.push_back(*n);
      }
    } else if (const long ref = Reference(dict, "/Contents"); ref >= 0) {
      parts.push_back(ref);
    }
    for (long part : parts) {
      if (!read.insert(part).second) continue;  // a content stream is read once
      auto it = objects.find(part);
      if (it != objects.end()) ReadContent(StreamBytes(it->second, budget), fonts, runs);
    }
  }
  return runs;
}

namespace {
// The blank-separated words of every text of the file, in drawing order.
std::vector<std::string_view> PdfWords(const std::vector<std::string>& runs) {
  // The words are views into runs, so the caller has to keep that vector alive and unchanged while
  // using them. A word never spans two runs, since each is split on its own.
  std::vector<std::string_view> words;
  for (const std::string& run : runs) {
    size_t i = 0;
    while (i < run.size()) {
      while (i < run.size() && std::isspace(static_cast<unsigned char>(run[i]))) ++i;
      size_t e = i;
      while (e < run.size() && !std::isspace(static_cast<unsigned char>(run[e]))) ++e;
      if (e > i) words.push_back(std::string_view(run).substr(i, e - i));
      i = e;
    }
  }
  return words;
}
}  // namespace

bool PdfShowsWord(std::string_view pdf, std::string_view word) {
  if (word.empty()) return false;
  const std::vector<std::string> runs = PdfTextRuns(pdf);
  for (std::string_view w : PdfWords(runs))
    if (w == word) return true;
  return false;
}

bool PdfShowsInvoiceNumber(std::string_view pdf, std::string_view number) {
  if (number.empty()) return false;
  // Held in a named variable because the words below point into it.
  const std::vector<std::string> runs = PdfTextRuns(pdf);
  const std::vector<std::string_view> words = PdfWords(runs);
  // The list is flat across runs, so title and number may come from separate text objects as long
  // as nothing is drawn between them. Writing k + 1 < size avoids the wrap that size - 1 would
  // have on an empty list.
  for (size_t k = 0; k + 1 < words.size(); ++k)
    if ((words[k] == "Facture" || words[k] == "Avoir") && words[k + 1] == number) return true;
  return false;
}

}  // namespace velmora
