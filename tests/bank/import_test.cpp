/*
 * Checks the way from a bank file to the rows sent to the service. A sheet or a statement is read
 * into import lines, MarkForImport compares them with the store's current period and the bank
 * lines it already holds, and BuildRowsXml writes the checked ones. A line has two separate marks:
 * whether it can be imported at all and whether it is checked now. Reading comes before marking,
 * and marking needs a store with a current period.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bank/bankImport.h"
#include "platform/workbook.h"
#include "protocol/store.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

// A period of April 2012 to March 2013, current in the store.
void OpenPeriod(Store& store) {
  // The current period is a plain pointer into the store's own list, so the period has to be added
  // first and must stay in the list while it is current.
  testing::StoreBuilder(store).Add(&Store::fiscalPeriodList, [](TFiscalPeriod& p) {
    p.date_start = EncodeDate(2012, 4, 1);
    p.date_end = EncodeDate(2013, 3, 31);
  });
  store.currentFiscalPeriod = store.fiscalPeriodList.back().get();
}

// Fills columns A to E of one row: date, label, debit, credit and comment. Cells left out are set
// as empty ones.
void Row(Sheet& sheet, int row, Cell a, Cell b, Cell c = {}, Cell d = {}, Cell e = {}) {
  sheet.Set(row, 1, std::move(a));
  sheet.Set(row, 2, std::move(b));
  sheet.Set(row, 3, std::move(c));
  sheet.Set(row, 4, std::move(d));
  sheet.Set(row, 5, std::move(e));
}

// Each row fails for one reason or passes, and the reason names the column to correct. The
// headings in row 1 and the untouched row 4 give no line at all, so eight lines come from ten
// rows.
TEST(BankImport, EveryRowOfTheSheetIsALineOrASkippedLineWithItsReason) {
  Sheet sheet;
  Row(sheet, 1, Cell::MakeText("Date"), Cell::MakeText("Libellé"), Cell::MakeText("Débit"), Cell::MakeText("Crédit"));
  Row(sheet, 2, Cell::MakeDate(EncodeDate(2012, 3, 5)), Cell::MakeText("VIR SEPA CLIENT"), {},
      Cell::MakeNumber(1250.5));
  // A row with a date and a blank label no longer ends the reading.
  Row(sheet, 3, Cell::MakeNumber(41000), Cell::MakeText("   "), Cell::MakeNumber(10));
  // A date and an amount typed as text are read too: "06/03/2012" is 6 March and "12,30" is 12.3.
  Row(sheet, 5, Cell::MakeText("06/03/2012"), Cell::MakeText("CB CARREFOUR"), Cell::MakeText("12,30"), {},
      Cell::MakeText("courses"));
  Row(sheet, 6, Cell::MakeText("lundi"), Cell::MakeText("PRLV EDF"), Cell::MakeNumber(85.2));
  Row(sheet, 7, Cell::MakeDate(EncodeDate(2012, 3, 7)), Cell::MakeText("PRLV GDF"), Cell::MakeText("abc"));
  Row(sheet, 8, {}, Cell::MakeText("sans date"), Cell::MakeNumber(1));
  Row(sheet, 9, Cell::MakeDate(EncodeDate(2012, 3, 9)), Cell::MakeText("REMISE CHQ"), {}, Cell::MakeText("xyz"));
  // A number serves as label "42", the negative debit becomes 7.5, and the time does not alter the
  // day.
  Row(sheet, 10, Cell::MakeDate(EncodeDateTime(2012, 3, 10, 14, 30, 0)), Cell::MakeNumber(42), Cell::MakeNumber(-7.5));

  const std::vector<BankImportLine> lines = ReadWorkbook(sheet);
  // Row 3 shows that a bare number is taken as a spreadsheet day count: 41000 is 1 April 2012. The
  // zero amounts of the refused rows are fillers that are not compared.
  const struct {
    int row;
    bool importable;
    const char* date;
    const char* label;
    double debit, credit;
    const char* comment;
    const char* why;
  } expected[] = {
      {2, true, "2012-03-05", "VIR SEPA CLIENT", 0, 1250.5, "", ""},
      {3, false, "2012-04-01", "", 0, 0, "", "Pas de libellé en colonne B"},
      {5, true, "2012-03-06", "CB CARREFOUR", 12.3, 0, "courses", ""},
      {6, false, "", "PRLV EDF", 0, 0, "", "La date « lundi » en colonne A est illisible"},
      {7, false, "2012-03-07", "PRLV GDF", 0, 0, "", "Le débit « abc » en colonne C n'est pas un nombre"},
      {8, false, "", "sans date", 0, 0, "", "Pas de date d'opération en colonne A"},
      {9, false, "2012-03-09", "REMISE CHQ", 0, 0, "", "Le crédit « xyz » en colonne D n'est pas un nombre"},
      {10, true, "2012-03-10", "42", 7.5, 0, "", ""},
  };
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(expected[i].row));
    const BankImportLine& l = lines[i];
    EXPECT_EQ(l.line.sourceLine, expected[i].row);
    EXPECT_EQ(l.importable, expected[i].importable);
    EXPECT_EQ(l.checked, expected[i].importable);
    // An empty date here means the cell gave none, and whatever date1 then holds is left
    // unchecked.
    if (*expected[i].date) {
      EXPECT_EQ(ToIsoDate(l.line.date1), expected[i].date);
    }
    EXPECT_EQ(l.line.label, expected[i].label);
    EXPECT_EQ(l.whyFr, expected[i].why);
    if (!l.importable) {
      EXPECT_FALSE(l.whyEn.empty());
      continue;
    }
    EXPECT_DOUBLE_EQ(l.line.debit, expected[i].debit);
    EXPECT_DOUBLE_EQ(l.line.credit, expected[i].credit);
    EXPECT_EQ(l.line.comment, expected[i].comment);
  }
}

// Rows 2 to 2501 give 2500 lines, more than one import takes. All of them are kept, but marking
// checks the first 2000 and leaves the rest for another time.
TEST(BankImport, ALongSheetIsReadWholeAndOneImportCarriesTheFirstLinesOnly) {
  Store store;
  OpenPeriod(store);
  Sheet sheet;
  // The day runs from 1 to 28 May, so each date exists and lies in the period, and the limit is
  // the one thing that can uncheck a line.
  for (int row = 2; row <= 2501; ++row)
    Row(sheet, row, Cell::MakeDate(EncodeDate(2012, 5, 1 + row % 28)), Cell::MakeText("LIGNE " + std::to_string(row)),
        Cell::MakeNumber(row));
  BankImport import;
  import.lines = ReadWorkbook(sheet);
  ASSERT_EQ(import.lines.size(), 2500u);
  MarkForImport(store, import);
  EXPECT_EQ(import.CheckedCount(), kMaxImportLines);
  EXPECT_TRUE(import.lines[1999].checked);
  // Indexes count from 0 and the data starts on row 2, so index 2000 is the 2001st line and stands
  // on row 2002.
  const BankImportLine& past = import.lines[2000];
  EXPECT_FALSE(past.checked);
  EXPECT_TRUE(past.importable);  // the user may check it instead of another
  EXPECT_EQ(past.line.sourceLine, 2002);
  EXPECT_EQ(past.whyFr, "Au-delà des 2000 lignes d'un import : à importer la fois suivante");
  EXPECT_EQ(import.lines.back().line.label, "LIGNE 2501");
}

// Being outside the period rules a line out, while a probable duplicate is unchecked but can still
// be checked by the user.
TEST(BankImport, LinesOutsideThePeriodCannotBeSentAndDuplicatesAreUnchecked) {
  Store store;
  OpenPeriod(store);
  testing::StoreBuilder(store).Add(&Store::bankflowList, [](TBankflow& b) {
    b.date1 = EncodeDate(2012, 6, 4);
    b.label = "PRLV SEPA EDF";
    b.debit = 85.2;
  });
  BankImport import;
  // The first line has a time on the last day and still counts as inside. The third differs from
  // the stored label by case and a double space, and is recognised all the same.
  for (auto [date, label] : {std::pair{EncodeDateTime(2013, 3, 31, 18, 0, 0), "last day, with a time"},
                             std::pair{EncodeDate(2013, 4, 1), "day after the end"},
                             std::pair{EncodeDate(2012, 6, 4), "prlv sepa  edf"},
                             std::pair{EncodeDate(2012, 3, 31), "day before the start"}}) {
    BankImportLine l;
    l.line.date1 = date;
    l.line.label = label;
    l.line.debit = 85.2;
    import.lines.push_back(l);
  }
  // One line outside is enough to fail the whole list, the two lines inside pass together, and an
  // empty list passes.
  EXPECT_FALSE(AllInFiscalPeriod(store, import.Statement()));
  EXPECT_TRUE(AllInFiscalPeriod(store, {import.lines[0].line, import.lines[2].line}));
  EXPECT_TRUE(AllInFiscalPeriod(store, {}));
  MarkForImport(store, import);
  EXPECT_TRUE(import.lines[0].checked);
  for (int i : {1, 3}) {
    EXPECT_FALSE(import.lines[i].importable) << i;
    EXPECT_EQ(import.lines[i].whyFr, "Hors de l'exercice fiscal");
  }
  EXPECT_TRUE(import.lines[2].importable);
  EXPECT_FALSE(import.lines[2].checked);
  EXPECT_TRUE(import.lines[2].line.probableDuplicate);
  EXPECT_EQ(import.lines[2].whyFr, "Probablement déjà importée");
  // Only the checked line is sent.
  EXPECT_EQ(BuildRowsXml(import).str(),
            "<rows><row><date>2013-03-31</date><label>last day, with a time</label><debit>85.2</debit>"
            "<credit>0</credit><comment></comment></row></rows>");
}

// Dates go out as year-month-day and amounts with a point and no padding zeros, so a million is
// written 1000000 and not with an exponent. An empty comment keeps its tag, and all five XML
// special characters are escaped. No lines still give a sendable request.
TEST(BankImport, RowsAreWrittenAsTheServiceReadsThem) {
  StatementLine credit;
  credit.date1 = EncodeDate(2012, 3, 5);
  credit.label = "VIR SEPA";
  credit.credit = 1250.5;
  StatementLine escaped;
  escaped.date1 = EncodeDate(2012, 12, 31);
  escaped.label = "Dupont & Fils <SARL>";
  escaped.debit = 1000000;
  escaped.comment = "\"payé\" d'avance";
  const struct {
    std::vector<StatementLine> lines;
    const char* xml;
  } cases[] = {
      {{}, "<rows></rows>"},
      {{credit},
       "<rows><row><date>2012-03-05</date><label>VIR SEPA</label><debit>0</debit><credit>1250.5</credit>"
       "<comment></comment></row></rows>"},
      {{escaped},
       "<rows><row><date>2012-12-31</date><label>Dupont &amp; Fils &lt;SARL&gt;</label><debit>1000000</debit>"
       "<credit>0</credit><comment>&quot;payé&quot; d&apos;avance</comment></row></rows>"},
  };
  for (const auto& c : cases) {
    const RequestData data = BuildRowsXml(c.lines);
    EXPECT_TRUE(data.Sendable());
    EXPECT_EQ(data.str(), c.xml);
  }
}

TEST(BankImport, WorkbooksAndStatementsAreToldByTheirContent) {
  // A random suffix keeps runs that happen at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora_bankimport_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  WorkbookWriter writer;
  ASSERT_TRUE(writer.AddSheet("Relevé"));
  writer.WriteText(1, 1, "Date");
  writer.WriteDate(2, 1, 2012, 4, 2);
  writer.WriteText(2, 2, "VIR SEPA LOYER");
  writer.WriteNumber(2, 3, 950);
  const std::string xlsx = (dir / "releve.csv").string();  // the name does not decide
  std::string why;
  ASSERT_TRUE(writer.SaveAs(xlsx, why)) << why;
  // The same import object goes through all the reads below, so each successful read must replace
  // the kind and lines left by the one before.
  BankImport import;
  StatementError error;
  ASSERT_TRUE(ReadBankStatementFile(xlsx, import, error)) << error.en;
  EXPECT_EQ(import.kind, BankFileKind::Workbook);
  ASSERT_EQ(import.lines.size(), 1u);
  EXPECT_EQ(import.lines[0].line.label, "VIR SEPA LOYER");
  EXPECT_DOUBLE_EQ(import.lines[0].line.debit, 950);

  ASSERT_TRUE(ReadBankStatementFile(std::string(VELMORA_TEST_DATA) + "/two_columns_cp1252.csv", import, error))
      << error.en;
  EXPECT_EQ(import.kind, BankFileKind::Csv);
  EXPECT_FALSE(import.lines.empty());
  ASSERT_TRUE(ReadBankStatementFile(std::string(VELMORA_TEST_DATA) + "/statement.camt053.xml", import, error));
  EXPECT_EQ(import.kind, BankFileKind::Camt053);

  // A broken statement names its line; what was shown before stays as it was.
  const size_t shown = import.lines.size();
  EXPECT_FALSE(ReadBankStatementFile(std::string(VELMORA_TEST_DATA) + "/broken_amount.csv", import, error));
  EXPECT_GT(error.line, 0);
  EXPECT_NE(error.fr.find("Ligne"), std::string::npos);
  EXPECT_EQ(import.lines.size(), shown);
  EXPECT_FALSE(ReadBankStatementFile((dir / "absent.xlsx").string(), import, error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
