/*
 * Turns a bank statement file into preview lines, marks which of them to import and builds the
 * rows that are sent. The first bytes pick the path: a workbook goes through ReadWorkbook row by
 * row, other content through the statement readers, and both end in a BankImport. Reading judges a
 * line on its own content; MarkForImport must follow, because the fiscal period and the duplicates
 * need the store. BuildRowsXml then takes the lines that are still both importable and checked.
 */
#include "bank/bankImport.h"

#include <cmath>

#include "platform/fileIo.h"
#include "platform/workbook.h"
#include "protocol/store.h"
#include "protocol/textValues.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// A statement file larger than this is not a statement.
constexpr std::size_t kMaxStatementBytes = 256u << 20;

bool IsXlsx(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }
bool IsXls(std::string_view bytes) { return bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0", 4)); }

void Why(BankImportLine& l, std::string en, std::string fr) {
  l.whyEn = std::move(en);
  l.whyFr = std::move(fr);
}

// Clears both flags, so the line stays in the preview with its reason but CheckedCount and
// BuildRowsXml leave it out.
void Skip(BankImportLine& l, std::string en, std::string fr) {
  l.importable = false;
  l.checked = false;
  Why(l, std::move(en), std::move(fr));
}

bool CellDate(const Cell& c, DateTime& out) {
  switch (c.kind) {
    case Cell::Date: out = c.date; return true;
    // The date is written even when the serial is below 1; the return value tells the caller to
    // reject it.
    case Cell::Number: out = DateFromSerial(c.number, false); return c.number >= 1;
    // A text date is read day first: 03/04/2024 is 3 April.
    case Cell::Text: return ParseStatementDate(Trim(c.text), DateOrder::DayMonthYear, out);
    default: return false;
  }
}

// Debits and credits are kept positive and to the cent, as the readers of
// the other formats give them.
bool CellAmount(const Cell& c, double& out) {
  // An empty or blank cell leaves this 0 and counts as a valid amount.
  double value = 0;
  switch (c.kind) {
    case Cell::Empty: break;
    case Cell::Number: value = c.number; break;
    case Cell::Text:
      if (Trim(c.text).empty()) break;
      if (!ParseStatementAmount(c.text, 0, value)) return false;
      break;
    default: return false;
  }
  if (!std::isfinite(value)) return false;
  // The sign is dropped before rounding: -12.346 becomes 1234.6 cents, then 1235, and gives 12.35.
  out = std::round(std::fabs(value) * 100.0) / 100.0;
  return true;
}

std::string CellText(const Cell& c) { return std::string(Trim(c.kind == Cell::Text ? c.text : c.ToText())); }

BankFileKind KindOf(StatementFormat f) {
  switch (f) {
    case StatementFormat::Csv: return BankFileKind::Csv;
    case StatementFormat::Ofx: return BankFileKind::Ofx;
    case StatementFormat::Qif: return BankFileKind::Qif;
    default: return BankFileKind::Camt053;
  }
}

bool FromStatement(StatementRead read, BankImport& out, StatementError& error) {
  // On failure out is left as it was, so the caller's earlier lines survive.
  if (!read.ok) {
    error = std::move(read.error);
    return false;
  }
  out = BankImport{};
  out.kind = KindOf(read.format);
  out.csvLayout = std::move(read.csvLayout);
  out.lines.reserve(read.lines.size());
  for (StatementLine& l : read.lines) {
    out.lines.emplace_back();
    out.lines.back().line = std::move(l);
  }
  return true;
}

bool FromSheet(bool read, const Sheet& sheet, const std::string& why, BankImport& out, StatementError& error) {
  if (!read) {
    error = StatementError{0, "The workbook cannot be read: " + why, "Le classeur est illisible : " + why};
    return false;
  }
  out = BankImport{};
  out.kind = BankFileKind::Workbook;
  out.lines = ReadWorkbook(sheet);
  return true;
}

ReadLimits StatementColumns() {
  ReadLimits limits;
  // Matches columns A to E, the last one ReadWorkbook looks at; a further column there needs this
  // raised too.
  limits.lastColumn = 5;
  return limits;
}

}  // namespace

int BankImport::CheckedCount() const {
  int n = 0;
  for (const BankImportLine& l : lines) n += l.checked && l.importable ? 1 : 0;
  return n;
}

int BankImport::SkippedCount() const {
  int n = 0;
  for (const BankImportLine& l : lines) n += l.importable ? 0 : 1;
  return n;
}

std::vector<StatementLine> BankImport::Statement() const {
  std::vector<StatementLine> out;
  for (const BankImportLine& l : lines)
    if (l.importable) out.push_back(l.line);
  return out;
}

std::vector<BankImportLine> ReadWorkbook(const Sheet& sheet) {
  std::vector<BankImportLine> out;
  for (int row = 2; row <= sheet.LastRow(); ++row) {
    const Cell& a = sheet.At(row, 1);
    const Cell& b = sheet.At(row, 2);
    const Cell& c = sheet.At(row, 3);
    const Cell& d = sheet.At(row, 4);
    const Cell& e = sheet.At(row, 5);
    const std::string dateText = CellText(a), label = CellText(b);
    // A row with nothing but a comment is not blank: it is kept and skipped for its missing date.
    if (dateText.empty() && label.empty() && CellText(c).empty() && CellText(d).empty() && CellText(e).empty())
      continue;
    BankImportLine l;
    l.line.sourceLine = row;
    l.line.label = label;
    l.line.comment = CellText(e);
    // The tests stop at the first fault, so a row with a bad date and a bad debit names column A
    // alone. Label and comment are set beforehand and still show on a skipped row.
    if (dateText.empty()) {
      Skip(l, "No operation date in column A", "Pas de date d'opération en colonne A");
    } else if (!CellDate(a, l.line.date1)) {
      Skip(l, "The date \"" + dateText + "\" in column A cannot be read",
           "La date « " + dateText + " » en colonne A est illisible");
    } else if (label.empty()) {
      Skip(l, "No label in column B", "Pas de libellé en colonne B");
    } else if (!CellAmount(c, l.line.debit)) {
      Skip(l, "The debit \"" + CellText(c) + "\" in column C is not a number",
           "Le débit « " + CellText(c) + " » en colonne C n'est pas un nombre");
    } else if (!CellAmount(d, l.line.credit)) {
      Skip(l, "The credit \"" + CellText(d) + "\" in column D is not a number",
           "Le crédit « " + CellText(d) + " » en colonne D n'est pas un nombre");
    }
    out.push_back(std::move(l));
  }
  return out;
}

bool ReadBankStatementFile(const std::string& path, BankImport& out, StatementError& error, std::string* kept) {
  std::string bytes, why;
  if (!ReadWholeFile(path, kept != nullptr ? *kept : bytes, kMaxStatementBytes, why)) {
    error = StatementError{0, "The file cannot be read: " + why, "Le fichier est illisible : " + why};
    return false;
  }
  const std::string& read = kept != nullptr ? *kept : bytes;
  // An .xls must be caught here, where the path is known: ReadBankStatementBytes refuses it.
  if (IsXls(read)) {
    Sheet sheet;
    const bool ok = ReadFirstSheet(path, sheet, why, StatementColumns());
    return FromSheet(ok, sheet, why, out, error);
  }
  return ReadBankStatementBytes(read, out, error);
}

bool ReadBankStatementBytes(std::string_view bytes, BankImport& out, StatementError& error) {
  if (IsXlsx(bytes) || IsXls(bytes)) {
    Sheet sheet;
    std::string why = "this workbook format is read from its file only";
    // For an .xls the && stops before the reader is called, so the text set above is the reason
    // reported.
    const bool read = IsXlsx(bytes) && ReadFirstSheetXlsx(bytes, sheet, why, StatementColumns());
    return FromSheet(read, sheet, why, out, error);
  }
  return FromStatement(ReadStatement(bytes), out, error);
}

bool ReadBankStatementCsv(std::string_view bytes, const CsvLayout& layout, BankImport& out, StatementError& error) {
  return FromStatement(ReadStatementCsv(bytes, layout), out, error);
}

bool AllInFiscalPeriod(const Store& store, const std::vector<StatementLine>& lines) {
  for (const StatementLine& l : lines)
    if (!InFiscalPeriod(store, l.date1)) return false;
  return true;
}

void MarkForImport(const Store& store, BankImport& import) {
  std::vector<StatementLine> candidates;
  // Each entry points at the line whose copy sits at the same index in candidates. The pointers
  // hold because import.lines is not resized here.
  std::vector<BankImportLine*> places;
  for (BankImportLine& l : import.lines) {
    if (!l.importable) continue;
    // Running this again checks importable lines afresh, so choices the user made in between are
    // lost.
    l.checked = true;
    l.line.probableDuplicate = false;
    Why(l, "", "");
    if (!InFiscalPeriod(store, l.line.date1)) {
      l.outsidePeriod = true;
      Skip(l, "Outside the fiscal period", "Hors de l'exercice fiscal");
      continue;
    }
    candidates.push_back(l.line);
    places.push_back(&l);
  }
  FlagProbableDuplicates(store, candidates);
  // Counts checked lines, not lines seen, so duplicates use up no place: of 2,100 candidates with
  // 50 duplicates, 2,000 stay checked and the last 50 that are no duplicates wait for the next
  // import.
  int checked = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    BankImportLine& l = *places[i];
    if (candidates[i].probableDuplicate) {
      l.line.probableDuplicate = true;
      l.checked = false;
      Why(l, "Probably imported already", "Probablement déjà importée");
    } else if (checked == kMaxImportLines) {
      l.checked = false;
      Why(l, "Past the " + std::to_string(kMaxImportLines) + " lines of one import: import it next time",
          "Au-delà des " + std::to_string(kMaxImportLines) + " lignes d'un import : à importer la fois suivante");
    } else {
      ++checked;
    }
  }
}

// Sends what it is given without looking at any flag; the choice is made by the overload below.
// The first Close ends a row, the last one ends rows.
RequestData BuildRowsXml(const std::vector<StatementLine>& lines) {
  RequestData data;
  data.Open("rows");
  for (const StatementLine& l : lines) {
    data.Open("row").Date("date", l.date1).Text("label", l.label).Amount("debit", l.debit);
    data.Amount("credit", l.credit).Text("comment", l.comment).Close();
  }
  data.Close();
  return data;
}

RequestData BuildRowsXml(const BankImport& import) {
  std::vector<StatementLine> kept;
  for (const BankImportLine& l : import.lines)
    if (l.importable && l.checked) kept.push_back(l.line);
  return BuildRowsXml(kept);
}

}  // namespace velmora
