#include "sales/csvContacts.h"

#include <algorithm>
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

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> unsigned {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    unsigned u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const unsigned low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
  }
  return out;
}

// Line breaks and tabs inside a quoted name become blanks: a name is one line.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : Trim(text)) {
    const bool control = static_cast<unsigned char>(c) < ' ';
    if (control && !out.empty() && out.back() == ' ') continue;
    out.push_back(control ? ' ' : c);
  }
  return out;
}

bool LooksLikeHeading(const ContactImportLine& line) {
  std::string code;
  for (char c : line.code) code.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return code.starts_with("code");
}

ContactImport FromRecords(std::vector<CsvRecord> records) {
  ContactImport out;
  bool first = true;
  for (CsvRecord& r : records) {
    bool empty = true;
    for (const std::string& f : r.fields)
      if (!Trim(f).empty()) empty = false;
    if (empty) {
      ++out.emptyLines;
      continue;
    }
    ContactImportLine line;
    line.line = r.line;
    line.legalName = OneLine(r.fields[0]);
    if (r.fields.size() < 3) {
      line.skip = ImportSkip::TooFewFields;
      if (r.fields.size() > 1) line.code = std::string(Trim(r.fields[1]));
    } else {
      line.code = std::string(Trim(r.fields[1]));
      // Further separators are dropped: only the type text's first character counts.
      std::string type;
      for (size_t i = 2; i < r.fields.size() && type.empty(); ++i) type = std::string(Trim(r.fields[i]));
      line.supplier = ContactTypeFromText(type);
      if (first && LooksLikeHeading(line))
        line.skip = ImportSkip::Header;
      else if (line.legalName.empty())
        line.skip = ImportSkip::NoName;
      else if (line.legalName.find("###") != std::string::npos)
        line.skip = ImportSkip::NameHasMarker;
    }
    first = false;
    out.lines.push_back(std::move(line));
  }
  return out;
}

bool GoodWireCode(std::string_view code) {
  return IsCompleteContactCode(code) && code.find(',') == std::string_view::npos &&
         code.find('#') == std::string_view::npos;
}

}  // namespace

size_t ContactImport::ImportedCount() const {
  size_t n = 0;
  for (const ContactImportLine& l : lines) n += l.skip == ImportSkip::None ? 1 : 0;
  return n;
}

std::string DecodeImportText(std::string_view bytes, std::string* encoding) {
  auto named = [encoding](const char* name) {
    if (encoding) *encoding = name;
  };
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    named("UTF-8");
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    named("UTF-16");
    return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
  }
  if (IsValidUtf8(bytes)) {
    named("UTF-8");
    return std::string(bytes);
  }
  named("Windows-1252");
  return Cp1252ToUtf8(bytes);
}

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

std::vector<CsvRecord> SplitCsvRecords(std::string_view text, char separator) {
  std::vector<CsvRecord> records;
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    CsvRecord record;
    record.line = line;
    std::string field;
    bool atFieldStart = true, ended = false;
    while (i < n && !ended) {
      const char c = text[i];
      if (atFieldStart && c == '"') {
        ++i;
        while (i < n) {
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
          field.push_back(text[i++]);
        }
        atFieldStart = false;
        continue;
      }
      atFieldStart = false;
      if (c == separator) {
        record.fields.push_back(std::move(field));
        field.clear();
        atFieldStart = true;
        ++i;
      } else if (c == '\n' || c == '\r') {
        i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        ++line;
        ended = true;
      } else {
        field.push_back(c);
        ++i;
      }
    }
    record.fields.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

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
  std::string encoding;
  const std::string text = DecodeImportText(bytes, &encoding);
  const char separator = DetectCsvSeparator(text);
  ContactImport out = FromRecords(SplitCsvRecords(text, separator));
  out.separator = separator;
  out.encoding = encoding;
  return out;
}

ContactImport ReadContactSheet(const Sheet& sheet) {
  std::vector<CsvRecord> records;
  const int columns = sheet.LastColumn();
  records.reserve(static_cast<size_t>(sheet.LastRow()));
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    CsvRecord r;
    r.line = row;
    for (int col = 1; col <= std::max(columns, 1); ++col) r.fields.push_back(sheet.At(row, col).ToText());
    records.push_back(std::move(r));
  }
  return FromRecords(std::move(records));
}

bool ReadContactFile(const std::string& path, ContactImport& out, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxImportFileBytes, error)) return false;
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
  std::unordered_set<std::string_view> used, seen;
  used.reserve(store.clientList.size());
  for (const auto& c : store.clientList) used.insert(c->code_of_contact);
  const TSubscriberExtraInfo& settings = store.currentSubscriber.extra;
  std::string bad;
  bool anyBad = false;
  for (ContactImportLine& line : import.lines) {
    line.badCode = false;
    if (line.skip == ImportSkip::DuplicateInFile || line.skip == ImportSkip::CodeInUse) line.skip = ImportSkip::None;
    if (line.skip != ImportSkip::None) continue;
    if (used.count(line.code)) {
      line.skip = ImportSkip::CodeInUse;
      continue;
    }
    if (!seen.insert(line.code).second) {
      line.skip = ImportSkip::DuplicateInFile;
      continue;
    }
    bool good = GoodWireCode(line.code);
    if (good && line.supplier == kContactEither)
      good = CheckContactAccountCode(store, 2, line.code) == kContactAccountValid;
    else if (good && line.supplier != kContactFiscalBody)
      good = HasContactCodePrefix(line.code, ContactCodePrefix(settings, line.supplier));
    if (good) continue;
    line.badCode = true;
    if (anyBad) bad += ", ";
    anyBad = true;
    bad += line.code;
  }
  return anyBad ? "Code comptabe " + bad + "  not valid" : std::string();
}

RequestData ContactImportData(const ContactImport& import) {
  std::string csv;
  for (const ContactImportLine& line : import.lines) {
    if (line.skip != ImportSkip::None) continue;
    csv += line.legalName;
    csv += ',';
    csv += line.code;
    csv += ',';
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
  return line.badCode ? msgImportBadCode : msgImportLineToImport;
}

bool ParseContactImportText(std::string_view text, std::vector<ImportedContact>& out) {
  out.clear();
  while (!Trim(text).empty()) {
    const size_t end = text.find(kRecordMarker);
    if (end == std::string_view::npos) return false;
    const std::string_view record = text.substr(0, end);
    text.remove_prefix(end + kRecordMarker.size());
    const size_t typeComma = record.rfind(',');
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
