/*
 * Reads a contact list from CSV text or a workbook, decides line by line what can be imported, and
 * converts the result to and from the text sent to the service. Both readers feed their records to
 * a LineCollector, which fills ContactImport and marks the lines to skip. ValidateCodes then
 * compares the codes with the store and with each other, and must run before ContactImportData for
 * duplicates to be left out. ParseContactImportText reads back what ContactImportData wrote, so
 * the two must agree on the record layout.
 */
#include "sales/csvContacts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "accounts/accountRules.h"
#include "platform/fileIo.h"
#include "platform/utf8.h"
#include "platform/workbook.h"
#include "protocol/cp1252.h"
#include "protocol/textValues.h"
#include "sales/contactRules.h"

namespace velmora {

namespace {

// A contact file larger than this is not a contact list.
constexpr std::size_t kMaxImportFileBytes = 64u << 20;
// Ends each record of the import text, its leading blank included. The writer and the parser share
// it, which is why a legal name holding ### is skipped.
constexpr std::string_view kRecordMarker = " ###";

inline constexpr MessagePair msgImportLineToImport{"to import", "à importer"};
inline constexpr MessagePair msgImportBadCode{"code not valid", "code non valide"};
inline constexpr MessagePair msgSkipHeader{"skipped: heading line", "ignorée : ligne d'en-tête"};
inline constexpr MessagePair msgSkipTooFew{"skipped: fewer than three fields (name, code, type)",
                                           "ignorée : moins de trois champs (raison sociale, code, type)"};
inline constexpr MessagePair msgSkipNoName{"skipped: no legal name", "ignorée : raison sociale vide"};
inline constexpr MessagePair msgSkipMarker{"skipped: the legal name holds ###",
                                           "ignorée : la raison sociale contient ###"};
inline constexpr MessagePair msgSkipDuplicate{"skipped: same code as an earlier line",
                                              "ignorée : même code qu'une ligne précédente"};
inline constexpr MessagePair msgSkipInUse{"skipped: a contact already has this code",
                                          "ignorée : un contact a déjà ce code"};

// Line breaks and tabs inside a quoted name become blanks: a name is one line.
std::string OneLine(std::string_view text) {
  text = Trim(text);
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }))
    return std::string(text);
  // A run of control characters gives one blank, and none after an existing blank: "A\r\nB"
  // becomes "A B". Ordinary spaces are copied as they are, so "A\n B" keeps two.
  std::string out;
  out.reserve(text.size());
  for (char c : Trim(text)) {
    const bool control = static_cast<unsigned char>(c) < ' ';
    if (control && !out.empty() && out.back() == ' ') continue;
    out.push_back(control ? ' ' : c);
  }
  return out;
}

// Judged by the second column alone, in any ASCII case: a heading such as "Raison sociale;Code
// client;Type" gives the code "Code client", which begins with "code".
bool LooksLikeHeading(const ContactImportLine& line) {
  std::string code;
  for (char c : line.code) code.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return code.starts_with("code");
}

// One record as a line of the import (empty records only counted).
class LineCollector {
 public:
  explicit LineCollector(ContactImport& out) : out_(out) {}
  void Add(int lineNumber, std::span<const std::string_view> fields) {
    bool empty = true;
    for (std::string_view f : fields)
      if (!Trim(f).empty()) {
        empty = false;
        break;
      }
    // Returning here leaves first_ set, so a heading is still recognised after blank lines. It
    // also covers a record with no fields, which makes fields[0] below valid.
    if (empty) {
      ++out_.emptyLines;
      return;
    }
    ContactImportLine& line = out_.lines.emplace_back();
    line.line = lineNumber;
    line.legalName = OneLine(fields[0]);
    if (fields.size() > 1) line.code = std::string(Trim(fields[1]));
    if (fields.size() < 3) {
      line.skip = ImportSkip::TooFewFields;
    } else {
      // Further separators are dropped: only the type text's first character counts.
      std::string_view type;
      // Takes the first non-blank text from the third field on, so "Dupont;ABC123;;F" still gives
      // a supplier. If all are blank the type is a client.
      for (size_t i = 2; i < fields.size() && type.empty(); ++i) type = Trim(fields[i]);
      line.supplier = ContactTypeFromText(type);
      if (first_ && LooksLikeHeading(line))
        line.skip = ImportSkip::Header;
      else if (line.legalName.empty())
        line.skip = ImportSkip::NoName;
      else if (line.legalName.find("###") != std::string::npos)
        line.skip = ImportSkip::NameHasMarker;
    }
    first_ = false;
  }

 private:
  ContactImport& out_;
  bool first_ = true;
};

// Line breaks in a quoted stretch: CR LF, LF or a lone CR each count one.
int CountBreaks(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++n;
  return n;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF),
// with ASCII skipped a word at a time: contact files are mostly ASCII.
bool IsUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      // memcpy reads eight bytes at any alignment. The mask tests the top bit of each byte, so one
      // non-ASCII byte sends the whole word to the byte-by-byte path below.
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    // The range allowed for the second byte, narrowed for four lead bytes: E0 and F0 would
    // otherwise admit overlong forms, ED surrogates, and F4 values past U+10FFFF. Later bytes need
    // only be 80 to BF.
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    // The length test comes first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read.
    if (i + len > n || p[i + 1] < low || p[i + 1] > high) return false;
    for (size_t k = 2; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// The codes already met: open addressing over codes of up to seven bytes
// packed into one word (every good code), a plain set for longer ones.
class CodeSet {
 public:
  explicit CodeSet(size_t expected) { Resize(16 < expected * 2 ? expected * 2 : 16); }
  bool Contains(std::string_view code) const {
    if (code.size() > 7) return long_.count(code) > 0;
    const std::uint64_t key = Key(code);
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  // True when the code was not in the set yet.
  bool Insert(std::string_view code) {
    if (code.size() > 7) return long_.insert(code).second;
    // Counted before it is placed, so the table grows in time; Place takes the count back for a
    // code already there. With 16 slots, the ninth code gives 18 > 16 and doubles the table.
    if (++count_ * 2 > slots_.size()) Grow();
    return Place(Key(code));
  }

 private:
  static std::uint64_t Key(std::string_view code) {
    // The length shares the word with the bytes, so codes that differ only by trailing zero bytes
    // stay distinct. Seven bytes is the most that fits beside it.
    std::uint64_t key = code.size() + 1;  // never 0, the empty slot
    std::memcpy(reinterpret_cast<char*>(&key) + 1, code.data(), code.size());
    return key;
  }
  // The product's top bits: every byte of the code counts.
  size_t Slot(std::uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void Resize(size_t atLeast) {
    size_t capacity = 16;
    // Kept at 64 minus the number of bits in a slot index: 60 for 16 slots, one less for each
    // doubling. Capacity stays a power of two, so mask_ can wrap the probe.
    shift_ = 60;
    while (capacity < atLeast) capacity *= 2, --shift_;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
  }
  bool Place(std::uint64_t key) {
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) {
        --count_;
        return false;
      }
      if (slots_[i] == 0) {
        slots_[i] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    // Slots depend on shift_, so the keys must be placed again rather than copied over. They are
    // all distinct, hence Place leaves count_ alone.
    Resize(old.size() * 2);
    for (std::uint64_t key : old)
      if (key != 0) Place(key);
  }
  std::vector<std::uint64_t> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t count_ = 0;
  std::unordered_set<std::string_view> long_;
};

// Commas separate the fields of a sent record and # makes up its end marker, so a code may hold
// neither.
bool GoodWireCode(std::string_view code) {
  return IsCompleteContactCode(code) && code.find(',') == std::string_view::npos &&
         code.find('#') == std::string_view::npos;
}

}  // namespace

// Lines with a bad code are counted too: badCode does not change their skip value.
size_t ContactImport::ImportedCount() const {
  size_t n = 0;
  for (const ContactImportLine& l : lines) n += l.skip == ImportSkip::None ? 1 : 0;
  return n;
}

namespace {

// The text as UTF-8: a view of the bytes when they already are, else the
// converted copy kept in `storage`.
std::string_view DecodeInto(std::string_view bytes, std::string& storage, std::string* encoding) {
  auto named = [encoding](const char* name) {
    if (encoding) *encoding = name;
  };
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    named("UTF-16");
    // A mark beginning with FE means the high byte comes first, which is what the second argument
    // tells the converter.
    return storage = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    named("UTF-8");
    if (IsUtf8(bytes)) return bytes;
    return storage = Cp1252ToUtf8(bytes);
  }
  if (IsUtf8(bytes)) {
    named("UTF-8");
    return bytes;
  }
  named("Windows-1252");
  return storage = Cp1252ToUtf8(bytes);
}

}  // namespace

std::string DecodeImportText(std::string_view bytes, std::string* encoding) {
  std::string storage;
  const std::string_view text = DecodeInto(bytes, storage, encoding);
  // An empty storage means the view lies in `bytes` and must be copied, or that the converted text
  // was itself empty; both give the right string.
  return storage.empty() ? std::string(text) : storage;
}

// A semicolon outside quotes wins at once, even after commas: "A,B;C" gives ';'. Otherwise the
// search ends with the first line holding a comma or a tab, the comma being preferred. A title
// line with no separator does not end it, and text with none at all gives ';'.
char DetectCsvSeparator(std::string_view text) {
  bool quoted = false, comma = false, tab = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ';') return ';';
    if (c == ',') comma = true;
    if (c == '\t') tab = true;
    if ((c == '\n' || c == '\r') && (comma || tab)) break;
  }
  return comma ? ',' : tab ? '\t' : ';';
}

// Fields are views into `text` or into `copies`, and both lists are cleared for the next record,
// so onRecord must copy what it wants to keep. A blank line arrives as one empty field; a final
// line break starts no further record.
void ForEachCsvRecord(std::string_view text, char separator, const CsvRecordSink& onRecord) {
  std::vector<std::string_view> fields;
  // A deque because adding to its end leaves earlier strings where they are; a vector could move
  // them and break the views already in `fields`.
  std::deque<std::string> copies;  // fields whose quotes were doubled
  const size_t n = text.size();
  const auto fieldEnd = [&](size_t i) {
    while (i < n && text[i] != separator && text[i] != '\n' && text[i] != '\r') ++i;
    return i;
  };
  int line = 1;
  size_t i = 0;
  while (i < n) {
    fields.clear();
    copies.clear();
    // Quoted line breaks advance `line` while the record is being read, so its starting line is
    // saved here for onRecord.
    const int first = line;
    for (;;) {
      if (i < n && text[i] == '"') {
        const size_t start = ++i;
        size_t stop = n;  // the closing quote, or the end for an unclosed one
        std::string* copy = nullptr;
        for (;;) {
          const size_t quote = text.find('"', i);
          stop = quote == std::string_view::npos ? n : quote;
          line += CountBreaks(text.substr(i, stop - i));
          if (copy) copy->append(text.substr(i, stop - i));
          if (quote == std::string_view::npos) {
            i = n;
            break;
          }
          if (quote + 1 < n && text[quote + 1] == '"') {
            // The copy begins only at the first doubled quote, with what came before it; plain
            // quoted fields stay views. For "a""b" it starts as a, gains one quote, then b on the
            // next pass.
            if (!copy) copy = &copies.emplace_back(text.substr(start, quote - start));
            copy->push_back('"');
            i = quote + 2;
            continue;
          }
          i = quote + 1;
          break;
        }
        const std::string_view view = text.substr(start, stop - start);
        // Text after the closing quote belongs to the field as it stands.
        const size_t end = fieldEnd(i);
        if (end > i) {
          if (!copy) copy = &copies.emplace_back(view);
          copy->append(text.substr(i, end - i));
        }
        i = end;
        // `view` is the raw stretch between the quotes, doubled ones included, so it serves only
        // when no copy was made.
        fields.push_back(copy ? std::string_view(*copy) : view);
      } else {
        const size_t end = fieldEnd(i);
        fields.push_back(text.substr(i, end - i));
        i = end;
      }
      if (i < n && text[i] == separator) {
        ++i;
        if (i < n) continue;
        // A separator that ends the text still announces a field: "A;B;" has three, the last one
        // empty.
        fields.emplace_back();
        break;
      }
      if (i < n) {
        // CR LF is consumed as one break, so it neither counts two lines nor yields an empty
        // record between them.
        i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        ++line;
      }
      break;
    }
    onRecord(first, fields);
  }
}

// Only the first character decides, in either case: "Fournisseur" and "f" are both suppliers.
// Empty or unknown text means a client, so the result is one of the four types, a single digit
// when sent.
int ContactTypeFromText(std::string_view typeText) {
  typeText = Trim(typeText);
  if (typeText.empty()) return kContactClient;
  switch (typeText.front()) {
    case 'F': case 'f': return kContactSupplier;
    case 'I': case 'i': return kContactEither;
    case 'T': case 't': return kContactFiscalBody;
    default: return kContactClient;
  }
}

ContactImport ReadCsvText(std::string_view bytes) {
  std::string encoding, storage;
  // `text` may point into `storage` or `bytes`, which therefore stay alive until the records are
  // read; the collector copies what it keeps.
  const std::string_view text = DecodeInto(bytes, storage, &encoding);
  const char separator = DetectCsvSeparator(text);
  ContactImport out;
  out.lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  LineCollector lines(out);
  ForEachCsvRecord(text, separator, [&lines](int line, std::span<const std::string_view> fields) {
    lines.Add(line, fields);
  });
  out.separator = separator;
  out.encoding = encoding;
  return out;
}

ContactImport ReadContactSheet(const Sheet& sheet) {
  ContactImport out;
  LineCollector lines(out);
  // At least one column, so that the collector gets a first field even from an empty sheet. Rows
  // and columns count from 1, the vectors from 0.
  const int columns = std::max(sheet.LastColumn(), 1);
  std::vector<std::string> texts(static_cast<size_t>(columns));
  std::vector<std::string_view> fields(static_cast<size_t>(columns));
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    for (int col = 1; col <= columns; ++col) {
      // The strings are reused from row to row and the view is taken after the assignment, since
      // assigning can move the characters.
      texts[static_cast<size_t>(col - 1)] = sheet.At(row, col).ToText();
      fields[static_cast<size_t>(col - 1)] = texts[static_cast<size_t>(col - 1)];
    }
    lines.Add(row, fields);
  }
  return out;
}

bool ReadContactFile(const std::string& path, ContactImport& out, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxImportFileBytes, error)) return false;
  // The content decides, not the file extension: a ZIP signature means xlsx, the compound file
  // signature xls, and anything else is read as CSV. On failure `out` is left as it was.
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0")) {
    Sheet sheet;
    if (!ReadFirstSheet(path, sheet, error)) return false;
    out = ReadContactSheet(sheet);
    out.encoding = bytes[0] == 'P' ? "xlsx" : "xls";
    return true;
  }
  out = ReadCsvText(bytes);
  return true;
}

std::string ValidateCodes(const Store& store, ContactImport& import) {
  // `used` holds the codes of existing contacts, `seen` those of lines accepted so far. Both may
  // keep views of the strings, so neither list's codes may change during this function.
  CodeSet used(store.clientList.size()), seen(import.lines.size());
  for (const auto& c : store.clientList) used.Insert(c->code_of_contact);
  const TSubscriberExtraInfo& settings = store.currentSubscriber.extra;
  std::string bad;
  bool anyBad = false;
  for (ContactImportLine& line : import.lines) {
    line.badCode = false;
    // The two reasons found here are cleared first, so the check can run again on the same import.
    // Reasons set by the collector stay, and such lines do not reserve their code for later ones.
    if (line.skip == ImportSkip::DuplicateInFile || line.skip == ImportSkip::CodeInUse) line.skip = ImportSkip::None;
    if (line.skip != ImportSkip::None) continue;
    if (used.Contains(line.code)) {
      line.skip = ImportSkip::CodeInUse;
      continue;
    }
    // The first line with a code keeps it and later ones are skipped, even when that first code
    // turns out bad; a bad code is thus reported once.
    if (!seen.Insert(line.code)) {
      line.skip = ImportSkip::DuplicateInFile;
      continue;
    }
    // Beyond the form of the code, type 2 needs a valid account code, clients and suppliers their
    // prefix, and a fiscal body nothing more.
    bool good = GoodWireCode(line.code);
    if (good && line.supplier == kContactEither)
      good = CheckContactAccountCode(store, 2, line.code) == kContactAccountValid;
    else if (good && line.supplier != kContactFiscalBody)
      good = HasContactCodePrefix(line.code, ContactCodePrefix(settings, line.supplier));
    if (good) continue;
    line.badCode = true;
    if (anyBad) bad += ", ";
    // A flag rather than a test of `bad`, because a line without a code is bad too and adds no
    // text to the list.
    anyBad = true;
    bad += line.code;
  }
  return anyBad ? "Code comptabe " + bad + "  not valid" : std::string();
}

RequestData ContactImportData(const ContactImport& import) {
  std::string csv;
  size_t size = 0;
  // Seven more bytes per record: two commas, the type digit and the four of the marker. Skipped
  // lines are included, so this is an upper bound.
  for (const ContactImportLine& line : import.lines) size += line.legalName.size() + line.code.size() + 7;
  csv.reserve(size);
  for (const ContactImportLine& line : import.lines) {
    if (line.skip != ImportSkip::None) continue;
    csv += line.legalName;
    csv += ',';
    csv += line.code;
    csv += ',';
    // The type goes as one digit, giving records such as "Dupont,ABC123,0 ###".
    csv += static_cast<char>('0' + line.supplier);
    csv += kRecordMarker;
  }
  return RequestData().Text("csv", csv);
}

MessagePair ImportLineStatus(const ContactImportLine& line) {
  switch (line.skip) {
    case ImportSkip::Header: return msgSkipHeader;
    case ImportSkip::TooFewFields: return msgSkipTooFew;
    case ImportSkip::NoName: return msgSkipNoName;
    case ImportSkip::NameHasMarker: return msgSkipMarker;
    case ImportSkip::DuplicateInFile: return msgSkipDuplicate;
    case ImportSkip::CodeInUse: return msgSkipInUse;
    case ImportSkip::None: break;
  }
  // badCode only matters for a line that is not skipped; a reason to skip is shown in its place.
  return line.badCode ? msgImportBadCode : msgImportLineToImport;
}

// Returns false at the first malformed record, with the records before it already in `out`. Empty
// or blank text is accepted and gives no contact.
bool ParseContactImportText(std::string_view text, std::vector<ImportedContact>& out) {
  out.clear();
  while (!Trim(text).empty()) {
    const size_t end = text.find(kRecordMarker);
    if (end == std::string_view::npos) return false;
    const std::string_view record = text.substr(0, end);
    text.remove_prefix(end + kRecordMarker.size());
    // Split from the right, because a legal name may hold commas while the code and type may not:
    // "Dupont, SA,ABC123,0" gives the name "Dupont, SA".
    const size_t typeComma = record.rfind(',');
    // A comma at position 0 is refused here, as typeComma - 1 would wrap round and make the next
    // rfind search the whole record.
    if (typeComma == std::string_view::npos || typeComma == 0) return false;
    const size_t codeComma = record.rfind(',', typeComma - 1);
    if (codeComma == std::string_view::npos) return false;
    ImportedContact c;
    if (!ReadInteger(record.substr(typeComma + 1), c.supplier) || c.supplier < 0 || c.supplier > 3) return false;
    c.legalName = std::string(Trim(record.substr(0, codeComma)));
    c.code = std::string(Trim(record.substr(codeComma + 1, typeComma - codeComma - 1)));
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace velmora
