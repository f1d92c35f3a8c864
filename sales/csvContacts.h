#pragma once
// Contacts imported from a file: a CSV text as French users have them (UTF-8
// with or without a byte-order mark, Windows-1252, UTF-16 from a
// spreadsheet's "Unicode text"; ";" or "," or tab between fields; quoted
// fields holding separators, quotes or line breaks; empty lines), or the
// first sheet of an .xlsx or .xls workbook. Each line gives a legal name, a
// contact code and a type; the checks say, before anything is sent, which
// lines will be skipped and why, and which codes refuse the whole import.
// Then the request of command 25, and the service's reading of it back.
// GUI-free; reading a text never fails, whatever its bytes.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

class Sheet;

// Why a line is left out of the import.
enum class ImportSkip {
  None,
  Header,          // the first line names the columns
  TooFewFields,    // fewer than two separators
  NoName,          // no legal name
  NameHasMarker,   // the name holds the request's record marker
  DuplicateInFile, // an earlier line has the same code
  CodeInUse,       // a contact already has that code
};

struct ContactImportLine {
  int line = 0;  // the file's line (or the sheet's row) where it begins, from 1
  std::string legalName;
  std::string code;
  int supplier = 0;  // the contact type
  ImportSkip skip = ImportSkip::None;
  bool badCode = false;  // set by ValidateCodes: the import is refused while one is
};

struct ContactImport {
  std::vector<ContactImportLine> lines;  // every line that holds something
  int emptyLines = 0;
  char separator = ';';
  std::string encoding;  // "UTF-8", "UTF-16", "Windows-1252", or the workbook format

  size_t ImportedCount() const;
};

// The bytes as UTF-8: a UTF-8 or UTF-16 byte-order mark is honoured, valid
// UTF-8 is taken as it is, anything else is read as Windows-1252.
std::string DecodeImportText(std::string_view bytes, std::string* encoding = nullptr);
// The separator of the first record that holds one, outside quotes: ";"
// before ",", "," before a tab; ";" when none does.
char DetectCsvSeparator(std::string_view utf8);
// Calls onRecord with each record's first line (from 1) and its fields.
// Records end at a line break outside quotes (CR LF, LF or CR). A field that
// begins with a quote runs to the closing quote, a doubled quote standing for
// one; an unclosed quote runs to the end of the text. The fields view the
// text (or, for a field whose quotes were doubled, a copy), valid during the
// call.
using CsvRecordSink = std::function<void(int line, std::span<const std::string_view> fields)>;
void ForEachCsvRecord(std::string_view utf8, char separator, const CsvRecordSink& onRecord);

// The type of a line from the first character of its type text: C 0,
// F 1, I 2, T 3 (either case); anything else, or nothing, 0.
int ContactTypeFromText(std::string_view typeText);

// TfrmClientList.ReadCsvFile over bytes: the text decoded and split, each
// record a line (name, code, then the rest as the type text), lines with
// fewer than three fields and a heading line marked as skipped.
ContactImport ReadCsvText(std::string_view bytes);
// The same over the first sheet of a workbook: one row a line, its cells as
// the spreadsheet shows them.
ContactImport ReadContactSheet(const Sheet& sheet);
// The file by its content: an .xlsx or .xls workbook, else a CSV text. False
// with the reason when it cannot be read whole.
bool ReadContactFile(const std::string& path, ContactImport& out, std::string& error);

// Marks the lines the store makes pointless (a code a contact already has,
// or one an earlier line took), then checks the codes of the lines to
// import: a client's must begin with the subscriber's client prefix, a
// supplier's with its supplier prefix, an "Indifférent" contact's must be a
// known account code; every code is six characters without blank or comma.
// "" when every code is good, else the refusal: "Code comptabe " and the bad
// codes joined by ", ", then "  not valid".
std::string ValidateCodes(const Store& store, ContactImport& import);

// The data of command 25: <csv> holding, for each line imported, the escaped
// name, ",", the code, ",", the type and " ###".
RequestData ContactImportData(const ContactImport& import);

// The most request data one import may carry: services take command
// documents of up to 2 MiB, envelope included. A larger file is imported in
// several parts, each whole or not at all.
inline constexpr size_t kMaxImportDataBytes = 1900u * 1024u;
inline constexpr MessagePair msgImportTooLarge{
    "This file is too large for one import; please split it into several files of fewer lines.",
    "Ce fichier est trop volumineux pour un seul import ; répartissez ses lignes sur plusieurs fichiers."};

// What a line's status column says.
MessagePair ImportLineStatus(const ContactImportLine& line);

// The service's reading of the <csv> text: records end with " ###"; the
// code and the type follow the last two commas of a record (a name may hold
// commas). False when a record is not of that form.
struct ImportedContact {
  std::string legalName;
  std::string code;
  int supplier = 0;
};
bool ParseContactImportText(std::string_view text, std::vector<ImportedContact>& out);

}  // namespace velmora
