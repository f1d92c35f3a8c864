#pragma once
// A bank statement file read into the lines the import preview shows, and
// the data of the command that imports the lines the user kept.
//
// Nothing of the file is dropped unseen: every row that holds something
// becomes a line, either one that can be imported (checked unless it is
// already in the store, outside the fiscal period or past what one import
// carries) or a skipped one with the reason, in its place in the file. The
// user sees all of them and decides what is sent.
#include <string>
#include <string_view>
#include <vector>

#include "bank/statements.h"
#include "protocol/requestData.h"

namespace velmora {

class Sheet;
class Store;

// The most lines one import sends; the rest of a longer statement goes in a
// second import (the lines already sent are then flagged as duplicates).
inline constexpr int kMaxImportLines = 2000;

struct BankImportLine {
  StatementLine line;
  // False for a row that cannot become a bank line (no date, no label, an
  // amount that is not a number) or a line outside the fiscal period.
  bool importable = true;
  bool checked = true;
  bool outsidePeriod = false;
  // Why the line is skipped or left unchecked; empty for a plain line.
  std::string whyEn;
  std::string whyFr;
  const std::string& Why(int languageIndex) const { return languageIndex == 0 ? whyEn : whyFr; }
};

enum class BankFileKind { Workbook, Csv, Ofx, Qif, Camt053 };

struct BankImport {
  BankFileKind kind = BankFileKind::Workbook;
  CsvLayout csvLayout;  // Csv: the layout the lines were read with
  std::vector<BankImportLine> lines;  // in file order

  int CheckedCount() const;
  int SkippedCount() const;
  // The statement lines as read (skipped rows left out).
  std::vector<StatementLine> Statement() const;
};

// The first worksheet's rows from row 2 down to the last filled one:
// A the operation date (a date, a serial number or a dd/mm/yyyy text),
// B the label, C the debit, D the credit (empty counts as 0), E the comment.
// Blank rows are passed over; any other row that cannot be read is kept as a
// skipped line naming the column at fault.
std::vector<BankImportLine> ReadWorkbook(const Sheet& sheet);

// Reads a statement file of any kind the import takes: .xlsx and .xls by
// their first bytes, the other formats by their content. False, with the
// reason (naming the line when one is at fault), when the file cannot be read.
// `bytes`, when given, receives the file's bytes (a CSV file is read again
// from them with a corrected layout).
bool ReadBankStatementFile(const std::string& path, BankImport& out, StatementError& error,
                           std::string* bytes = nullptr);
// The same for bytes already read (a workbook is read from memory only when
// it is an .xlsx).
bool ReadBankStatementBytes(std::string_view bytes, BankImport& out, StatementError& error);
// A CSV statement read again with the layout the user corrected.
bool ReadBankStatementCsv(std::string_view bytes, const CsvLayout& layout, BankImport& out, StatementError& error);

// True when every line's date lies in the store's current fiscal period; true
// for no line.
bool AllInFiscalPeriod(const Store& store, const std::vector<StatementLine>& lines);

// Decides what is checked: lines outside the fiscal period cannot be
// imported, probable duplicates of the store's bank lines are unchecked,
// and past kMaxImportLines checked lines the rest are unchecked.
void MarkForImport(const Store& store, BankImport& import);

// The data of the import command: <rows> with one <row> per checked line,
// in file order.
RequestData BuildRowsXml(const BankImport& import);
RequestData BuildRowsXml(const std::vector<StatementLine>& lines);

}  // namespace velmora
