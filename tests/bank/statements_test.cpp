/*
 * Checks the readers that turn a bank's CSV, OFX, QIF or CAMT.053 bytes into dated lines with a
 * positive debit or credit. The small parsers for amounts and dates come first, then each format
 * with good and broken input, then format detection and the comparison with lines already in the
 * store. The readers work on bytes, not on file names, and report the line of the file each
 * operation came from. A file with one unreadable operation gives an error and no lines, so a
 * statement is not taken in by halves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bank/statements.h"
#include "protocol/store.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

// Binary mode keeps line ends and Windows-1252 bytes as they are in the file. A file that cannot
// be opened fails the test but still returns an empty string, since a fatal assertion cannot be
// used in a function that returns a value.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One expected line: its file line, date, label, debit, credit, comment.
struct Expected {
  // Counted from 1 in the file, with preamble and headings included.
  int sourceLine;
  const char* date;
  const char* label;
  double debit;
  double credit;
  const char* comment;
};

// Compares the lines in order. The two fatal assertions guard the indexing below; they leave this
// helper alone, so the calling test goes on after a failure here.
void ExpectLines(const StatementRead& read, const std::vector<Expected>& expected) {
  ASSERT_TRUE(read.ok) << read.error.en;
  ASSERT_EQ(read.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const StatementLine& l = read.lines[i];
    EXPECT_EQ(l.sourceLine, expected[i].sourceLine);
    EXPECT_EQ(ToIsoDate(l.date1), expected[i].date);
    EXPECT_EQ(l.label, expected[i].label);
    EXPECT_DOUBLE_EQ(l.debit, expected[i].debit);
    EXPECT_DOUBLE_EQ(l.credit, expected[i].credit);
    EXPECT_EQ(l.comment, expected[i].comment);
  }
}

TEST(StatementAmount, ReadsWhatBanksWrite) {
  // The mark is the decimal sign, and 0 lets the parser work it out. When both signs occur the
  // later one is the decimal mark, so "1,234.56" is 1234.56. A lone comma before three digits
  // groups thousands, as in "-1,234", while "2150,00" has two digits after it and is 2150. A minus
  // may stand before or after the number, and parentheses mean negative. The literals with byte
  // escapes are split because a hex escape would swallow the digits that follow.
  struct Case {
    const char* text;
    char mark;
    bool ok;
    double value;
  } cases[] = {
      {"1 234,56", ',', true, 1234.56},
      {"1\xC2\xA0" "234,56", ',', true, 1234.56},
      {"1\xE2\x80\xAF" "234,56 \xE2\x82\xAC", ',', true, 1234.56},
      {"1.234,56", ',', true, 1234.56},
      {"-85,20", ',', true, -85.2},
      {"85,20-", ',', true, -85.2},
      {"+312,45", ',', true, 312.45},
      {"(12.50)", '.', true, -12.5},
      {"EUR 10", ',', true, 10},
      {"1,234.56", 0, true, 1234.56},
      {"1.234,56", 0, true, 1234.56},
      {"2150,00", 0, true, 2150},
      {"-1,234", 0, true, -1234},
      {"1000", 0, true, 1000},
      {"", ',', false, 0},
      {"-", ',', false, 0},
      {"abc", ',', false, 0},
      {"12,5,3", ',', false, 0},
      {"12.50", ',', true, 1250},  // the point groups thousands when the comma is the mark
      {"1e5", '.', false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseStatementAmount(c.text, c.mark, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// The order given settles ambiguous dates, but a first part of four digits is taken as the year
// whatever the order says. Two-digit years fall on both sides of the century: 24 is 2024 and 99 is
// 1999. A time after the date is dropped. Days that do not exist are refused rather than rolled
// over, so 31 April does not become 1 May.
TEST(StatementDate, ReadsEachOrder) {
  struct Case {
    const char* text;
    DateOrder order;
    const char* iso;  // "" when unreadable
  } cases[] = {
      {"02/04/2024", DateOrder::DayMonthYear, "2024-04-02"},
      {"02/04/2024", DateOrder::MonthDayYear, "2024-02-04"},
      {"02-04-2024", DateOrder::DayMonthYear, "2024-04-02"},
      {"02.04.2024", DateOrder::DayMonthYear, "2024-04-02"},
      {"2/4/24", DateOrder::DayMonthYear, "2024-04-02"},
      {"02/04/99", DateOrder::DayMonthYear, "1999-04-02"},
      {"02/04/2024 10:30", DateOrder::DayMonthYear, "2024-04-02"},
      {"2024-04-02", DateOrder::DayMonthYear, "2024-04-02"},  // four digits first: year first
      {"20240402", DateOrder::YearMonthDay, "2024-04-02"},
      {"31/04/2024", DateOrder::DayMonthYear, ""},
      {"29/02/2023", DateOrder::DayMonthYear, ""},
      {"29/02/2024", DateOrder::DayMonthYear, "2024-02-29"},
      {"13/01/2024", DateOrder::MonthDayYear, ""},
      {"2/4", DateOrder::DayMonthYear, ""},
      {"", DateOrder::DayMonthYear, ""},
      {"le 2 avril", DateOrder::DayMonthYear, ""},
  };
  for (const Case& c : cases) {
    DateTime d;
    const bool ok = ParseStatementDate(c.text, c.order, d);
    // An empty expected text marks a date that must be refused.
    EXPECT_EQ(ok, *c.iso != 0) << c.text;
    if (ok) {
      EXPECT_EQ(ToIsoDate(d), c.iso) << c.text;
    }
  }
}

// One telling date decides for the whole list: a 13 cannot be a month, so the place where it
// stands is the day. With no such date, or no dates at all, the day comes first.
TEST(StatementDate, GuessesTheOrderFromTheNumbers) {
  EXPECT_EQ(GuessDateOrder({"02/04/2024", "13/04/2024"}), DateOrder::DayMonthYear);
  EXPECT_EQ(GuessDateOrder({"02/04/2024", "04/13/2024"}), DateOrder::MonthDayYear);
  EXPECT_EQ(GuessDateOrder({"02/04/2024", "03/04/2024"}), DateOrder::DayMonthYear);  // French unless shown otherwise
  EXPECT_EQ(GuessDateOrder({"2024-04-13"}), DateOrder::YearMonthDay);
  EXPECT_EQ(GuessDateOrder({}), DateOrder::DayMonthYear);
}

// The lines before the data have to be recognised and passed over. File lines count from 1 and
// columns from 0, so firstDataLine 5 matches the source line of the first operation, while column
// 0 is the first field.
TEST(StatementCsv, GuessesAFrenchBanksExportPastItsPreamble) {
  const std::string bytes = Fixture("two_columns_cp1252.csv");
  const CsvLayout layout = GuessCsvLayout(bytes);
  EXPECT_EQ(layout.separator, ';');
  EXPECT_EQ(layout.decimalMark, ',');
  EXPECT_EQ(layout.dateOrder, DateOrder::DayMonthYear);
  EXPECT_EQ(layout.firstDataLine, 5);
  EXPECT_EQ(layout.dateColumn, 0);
  EXPECT_EQ(layout.labelColumn, 1);
  EXPECT_EQ(layout.debitColumn, 2);
  EXPECT_EQ(layout.creditColumn, 3);
  EXPECT_EQ(layout.encoding, "Windows-1252");
  // Stops the test before an index past the end. The heading comes out in UTF-8 although the file
  // is in Windows-1252.
  ASSERT_GE(layout.headings.size(), 4u);
  EXPECT_EQ(layout.headings[1], "Libellé");

  // The third label contains the separator itself and must come through as one field, with its
  // accent converted.
  ExpectLines(ReadStatementCsv(bytes), {
                                           {5, "2024-04-02", "PRLV SEPA EDF", 85.2, 0, ""},
                                           {6, "2024-04-05", "VIR SALAIRE AVRIL", 0, 2150, ""},
                                           {7, "2024-04-13", "CB CAFÉ DU PORT; TABLE 4", 12.5, 0, ""},
                                           {8, "2024-04-30", "FRAIS TENUE DE COMPTE", 3.9, 0, ""},
                                       });
}

// With a single amount column the credit column is -1, and each amount lands as a positive figure
// on one side: 1250 as debit, 312.45 as credit.
TEST(StatementCsv, ReadsOneSignedAmountColumnAndItsComments) {
  const StatementRead read = ReadStatementCsv(Fixture("signed_amount_utf8.csv"));
  EXPECT_EQ(read.csvLayout.encoding, "UTF-8");
  EXPECT_EQ(read.csvLayout.labelColumn, 2);
  EXPECT_EQ(read.csvLayout.creditColumn, -1);
  EXPECT_EQ(read.csvLayout.commentColumn, 4);
  ExpectLines(read, {
                        {2, "2024-02-01", "CHÈQUE 1234567", 1250, 0, "loyer février"},
                        {3, "2024-02-15", "REMISE CARTE", 0, 312.45, ""},
                    });
}

// Here the comma separates fields and the point marks decimals. Days 14 and 15 cannot be months,
// which reveals the order, and the comma inside "Refund, shop" must not split the label.
TEST(StatementCsv, ReadsAnEnglishExportMonthFirst) {
  const StatementRead read = ReadStatementCsv(Fixture("month_first.csv"));
  EXPECT_EQ(read.csvLayout.separator, ',');
  EXPECT_EQ(read.csvLayout.decimalMark, '.');
  EXPECT_EQ(read.dateOrder, DateOrder::MonthDayYear);
  ExpectLines(read, {
                        {2, "2024-03-14", "Coffee", 4.5, 0, ""},
                        {3, "2024-03-15", "Refund, shop", 0, 19.99, ""},
                    });
}

TEST(StatementCsv, TheUsersCorrectionsRuleTheRead) {
  const std::string bytes = Fixture("month_first.csv");
  CsvLayout layout = GuessCsvLayout(bytes);
  layout.dateOrder = DateOrder::DayMonthYear;  // wrong on purpose: 14 is no month
  const StatementRead read = ReadStatementCsv(bytes, layout);
  ASSERT_FALSE(read.ok);
  EXPECT_EQ(read.error.line, 2);
  EXPECT_TRUE(read.lines.empty());

  // Starts from a fresh guess so that the wrong date order above is gone and the swapped columns
  // alone cause the failure.
  layout = GuessCsvLayout(bytes);
  layout.labelColumn = 2;
  layout.debitColumn = 1;  // amounts where the labels are
  EXPECT_EQ(ReadStatementCsv(bytes, layout).error.line, 2);
}

// The message quotes the text that could not be read and gives its line, in French and in English.
// The lines before the broken one are dropped as well.
TEST(StatementCsv, ABrokenLineFailsTheWholeReadAndIsNamed) {
  struct Case {
    const char* file;
    int line;
    const char* fr;
  } cases[] = {
      {"broken_date.csv", 3, "Ligne 3 : la date « 31/04/2024 » est illisible"},
      {"broken_amount.csv", 3, "Ligne 3 : le montant « deux mille » est illisible"},
  };
  for (const Case& c : cases) {
    const StatementRead read = ReadStatementCsv(Fixture(c.file));
    EXPECT_FALSE(read.ok) << c.file;
    EXPECT_TRUE(read.lines.empty()) << c.file;
    EXPECT_EQ(read.error.line, c.line) << c.file;
    EXPECT_EQ(read.error.fr, c.fr);
    EXPECT_NE(read.error.en.find("Line " + std::to_string(c.line) + ":"), std::string::npos) << read.error.en;
  }
}

TEST(StatementCsv, ShortLinesAndEmptyLabelsAreNamed) {
  const std::string text = "Date;Libellé;Débit;Crédit\n02/04/2024;EDF;1,00;\n\n03/04/2024;GDF\n04/04/2024; ;2,00;\n";
  StatementRead read = ReadStatementCsv(text);
  EXPECT_EQ(read.error.line, 4);
  EXPECT_EQ(read.error.fr, "Ligne 4 : 4 champs attendus, 2 trouvés");
  read = ReadStatementCsv("Date;Libellé;Débit;Crédit\n02/04/2024;EDF;1,00;\n04/04/2024; ;2,00;\n");
  EXPECT_EQ(read.error.line, 3);
  EXPECT_EQ(read.error.en, "Line 3: the label is empty");
}

TEST(StatementCsv, NothingLikeAStatementIsRefused) {
  // The explicit length of 4 keeps the two zero bytes, which would otherwise end the string. For
  // the empty text the test asks for no lines and leaves open whether the read succeeds.
  for (const std::string& text : {std::string(), std::string("bonjour\n"), std::string("\xFF\xFE\x00\x00", 4)}) {
    const StatementRead read = ReadStatementCsv(text);
    EXPECT_TRUE(read.lines.empty());
    if (!text.empty()) {
      EXPECT_FALSE(read.ok);
    }
  }
}

// OFX 1 is SGML, where a value may lack its closing tag, and OFX 2 is XML. Both must give the same
// kind of lines, with entities decoded, as in "VIR M&M SARL" and "Papeterie <Centre>".
TEST(StatementOfx, ReadsSgmlAndXml) {
  ExpectLines(ReadStatementOfx(Fixture("statement_v1.ofx")),
              {
                  {26, "2024-04-02", "PRLV SEPA EDF", 85.2, 0, "Facture 2024-04"},
                  {34, "2024-04-05", "VIR M&M SARL", 0, 2150, ""},
                  {41, "2024-04-13", "CB CAFÉ DU PORT", 12.5, 0, ""},
              });
  ExpectLines(ReadStatementOfx(Fixture("statement_v2.ofx")),
              {
                  {9, "2024-01-02", "Papeterie <Centre>", 42, 0, ""},
                  {16, "2024-01-03", "Client Dupré", 0, 1000, "Facture F-0042"},
              });
}

TEST(StatementOfx, BrokenFilesNameTheOperation) {
  struct Case {
    const char* file;
    int line;
  } cases[] = {{"unclosed.ofx", 11}, {"bad_date.ofx", 3}};
  for (const Case& c : cases) {
    const StatementRead read = ReadStatementOfx(Fixture(c.file));
    EXPECT_FALSE(read.ok) << c.file;
    EXPECT_TRUE(read.lines.empty()) << c.file;
    EXPECT_EQ(read.error.line, c.line) << c.file << ": " << read.error.en;
  }
  const StatementRead notOfx = ReadStatementOfx("Date;Libellé\n");
  EXPECT_FALSE(notOfx.ok);
  EXPECT_EQ(notOfx.error.line, 0);
  EXPECT_EQ(notOfx.error.fr, "ce fichier n'est pas un relevé OFX");
}

// QIF does not say which date order it uses, so the order comes from the dates: 25 April in one
// file and 25 January in the other can each be read in one way only. The source line is where the
// operation begins.
TEST(StatementQif, ReadsDayFirstAndQuickensMonthFirst) {
  const StatementRead french = ReadStatementQif(Fixture("statement.qif"));
  EXPECT_EQ(french.dateOrder, DateOrder::DayMonthYear);
  ExpectLines(french, {
                          {2, "2024-04-02", "PRLV SEPA EDF", 85.2, 0, "Facture avril"},
                          {7, "2024-04-25", "VIR SALAIRE", 0, 2150, ""},
                      });
  const StatementRead us = ReadStatementQif(Fixture("quicken_us.qif"));
  EXPECT_EQ(us.dateOrder, DateOrder::MonthDayYear);
  ExpectLines(us, {
                      {6, "2012-01-25", "Landlord", 1234.56, 0, ""},
                      {12, "2012-02-03", "Deposit", 0, 500, ""},
                  });
}

TEST(StatementQif, BrokenFilesAreNamed) {
  const StatementRead read = ReadStatementQif(Fixture("broken_amount.qif"));
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error.line, 6);
  EXPECT_EQ(read.error.fr, "Ligne 6 : le montant « abc » est illisible");
  const StatementRead notQif = ReadStatementQif("D02/04/2024\nT1\n^\n");
  EXPECT_FALSE(notQif.ok);
  EXPECT_EQ(notQif.error.line, 0);
}

// CAMT.053 amounts carry no sign; a separate debit or credit indicator decides the side on which
// the amount goes.
TEST(StatementCamt, ReadsBookedEntries) {
  ExpectLines(ReadStatementCamt053(Fixture("statement.camt053.xml")),
              {
                  {8, "2024-04-02", "PRLV SEPA EDF Facture 2024-04", 85.2, 0, "PRELEVEMENT"},
                  {17, "2024-04-05", "Dupré & Fils", 0, 2150, ""},
              });
}

TEST(StatementCamt, BrokenFilesAreNamed) {
  const StatementRead side = ReadStatementCamt053(Fixture("camt_bad_side.xml"));
  EXPECT_FALSE(side.ok);
  EXPECT_EQ(side.error.line, 14);
  const StatementRead cut = ReadStatementCamt053(Fixture("camt_truncated.xml"));
  EXPECT_FALSE(cut.ok);
  // For a file cut short the test asks for a lower bound, as the exact line depends on where the
  // XML parser gives up.
  EXPECT_GE(cut.error.line, 9);
  EXPECT_NE(cut.error.fr.find("le XML est illisible"), std::string::npos) << cut.error.fr;
  // Well-formed XML with the same root element but another kind of message inside, so the root
  // alone is not enough to accept a file.
  const StatementRead other = ReadStatementCamt053("<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn/></Document>");
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.error.en, "this file is not a CAMT.053 statement");
}

// Text from the file ends up in labels and in error messages, and both must be valid UTF-8 even
// when the file's bytes are not.
TEST(Statement, MessagesAndLabelsStayUtf8WhateverTheBytes) {
  // A file that says UTF-8 and holds Windows-1252 bytes.
  const StatementRead camt = ReadStatementCamt053(
      "<Document><BkToCstmrStmt><Stmt><Ntry><Amt>1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
      "<BookgDt><Dt>2024-04-02</Dt></BookgDt><AddtlNtryInf>CAF\xC9</AddtlNtryInf></Ntry>"
      "<Ntry><Amt>1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>20\xE9\xE9-04-02</Dt></BookgDt></Ntry>"
      "</Stmt></BkToCstmrStmt></Document>");
  EXPECT_EQ(camt.error.fr, "Ligne 1 : la date « 20éé-04-02 » est illisible");
  // The same first entry alone, without the broken date that failed the read above. Byte C9 is not
  // valid UTF-8 here and is taken as the Windows-1252 letter É.
  const StatementRead ok = ReadStatementCamt053(
      "<Document><BkToCstmrStmt><Stmt><Ntry><Amt>1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
      "<BookgDt><Dt>2024-04-02</Dt></BookgDt><AddtlNtryInf>CAF\xC9</AddtlNtryInf></Ntry></Stmt></BkToCstmrStmt></Document>");
  ASSERT_EQ(ok.lines.size(), 1u);
  EXPECT_EQ(ok.lines[0].label, "CAFÉ");
  // A date cut inside a character.
  const StatementRead ofx = ReadStatementOfx("<OFX><STMTTRN><DTPOSTED>2024040\xC3\xA9<TRNAMT>1</STMTTRN></OFX>");
  EXPECT_FALSE(ofx.ok);
  EXPECT_EQ(ofx.error.fr, "Ligne 1 : la date « 2024040Ã » est illisible");
}

// Detection gets bytes and no file name. ReadStatement must settle on the same format as
// DetectStatementFormat and pass the bytes to the matching reader, which the number of lines
// confirms.
TEST(Statement, TheFormatComesFromTheContent) {
  struct Case {
    const char* file;
    StatementFormat format;
    size_t lines;
  } cases[] = {
      {"two_columns_cp1252.csv", StatementFormat::Csv, 4},
      {"statement_v1.ofx", StatementFormat::Ofx, 3},
      {"statement_v2.ofx", StatementFormat::Ofx, 2},
      {"statement.qif", StatementFormat::Qif, 2},
      {"quicken_us.qif", StatementFormat::Qif, 2},
      {"statement.camt053.xml", StatementFormat::Camt053, 2},
  };
  for (const Case& c : cases) {
    const std::string bytes = Fixture(c.file);
    EXPECT_EQ(DetectStatementFormat(bytes), c.format) << c.file;
    const StatementRead read = ReadStatement(bytes);
    EXPECT_EQ(read.format, c.format) << c.file;
    EXPECT_EQ(read.lines.size(), c.lines) << c.file;
  }
}

// A probable duplicate has the same day, label and amount. The stored line has a time, lower-case
// letters, a double space and a trailing space, and none of these may hide the match.
TEST(Statement, LinesTheStoreHoldsAreProbableDuplicates) {
  Store store;
  testing::StoreBuilder(store).Add(&Store::bankflowList, [](TBankflow& b) {
    b.id = 1;
    b.date1 = EncodeDateTime(2024, 4, 2, 9, 30, 0);
    b.label = "prlv  sepa EDF ";
    b.debit = 85.2;
  });
  std::vector<StatementLine> lines(4);
  // All four lines start as matches. The next statements then change one thing in each of the last
  // three: a cent, a day or a word of the label, and each change alone is enough to clear the
  // flag.
  for (StatementLine& l : lines) l.date1 = EncodeDate(2024, 4, 2), l.label = "PRLV SEPA EDF", l.debit = 85.2;
  lines[1].debit = 85.21;
  lines[2].date1 = EncodeDate(2024, 4, 3);
  lines[3].label = "PRLV SEPA GDF";
  EXPECT_EQ(FlagProbableDuplicates(store, lines), 1);
  EXPECT_TRUE(lines[0].probableDuplicate);
  EXPECT_FALSE(lines[1].probableDuplicate);
  EXPECT_FALSE(lines[2].probableDuplicate);
  EXPECT_FALSE(lines[3].probableDuplicate);
}

}  // namespace
}  // namespace velmora
