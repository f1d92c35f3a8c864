/*
 * Checks the shell's helpers for amounts, dates, fiscal periods, document texts, PDF files and
 * trimming. Most tests run a table of inputs through one function. The period and document tests
 * first fill a store, because those helpers look up the current period, the classification, the
 * contact or the folder there. The PDF tests work on real files, since the function under test may
 * delete the file it is given.
 */
#include "shell/utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(ShellUtils, FormatAmount) {
  struct Case {
    int decimals;
    double x;
    const char* text;
  };
  // Rounding comes before the sign and the grouping: -0.001 loses its minus sign, and 999.995
  // grows to a fourth digit and so gets a separator. The doubles nearest to 0.995 and 2.675 lie
  // slightly below the half, yet both must round up as the decimal text suggests.
  const Case cases[] = {
      {2, 0.5, "0.50"},
      {2, -0.5, "-0.50"},
      {2, 0.0, "0.00"},
      {2, -0.001, "0.00"},  // rounds to zero: no "-0.00"
      {2, 0.995, "1.00"},
      {2, 1.0, "1.00"},
      {2, 12.3, "12.30"},
      {2, 999.995, "1 000.00"},
      {2, 1234.5, "1 234.50"},
      {2, -1234.5, "-1 234.50"},
      {2, 1234567.891, "1 234 567.89"},
      {2, 123456789012.0, "123 456 789 012.00"},
      {2, 2.675, "2.68"},
      {0, 1234.5, "1 235"},
      {0, -1234.4, "-1 234"},
      {0, 0.4, "0"},
      {3, 0.1235, "0.124"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.decimals, c.x), c.text) << c.x;
}

TEST(ShellUtils, ParseAmount) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks are dropped wherever they stand, and then the whole rest must be a number: "12abc"
  // gives 0, not 12. Exponents are accepted, but "inf" and "nan" are not. A caller cannot tell bad
  // input from a real zero by the result.
  const Case cases[] = {
      {"1 234.50", 1234.5},
      {"  -1 234 567.5 ", -1234567.5},
      {"12", 12.0},
      {".5", 0.5},
      {"+3.25", 3.25},
      {"1e3", 1000.0},
      {"", 0.0},
      {"   ", 0.0},
      {"12abc", 0.0},
      {"abc", 0.0},
      {"1,5", 0.0},  // the decimal separator is "."
      {"1.2.3", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"-", 0.0},
      {"1\t234", 0.0},  // only character 32 is dropped
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseAmount(c.text), c.value) << '"' << c.text << '"';
}

TEST(ShellUtils, RoundHalvesAwayFromZero) {
  struct Case {
    int decimals;
    double x;
    double rounded;
  };
  // 0.125 is an exact half in binary, while 1.005 is stored slightly below its half and must still
  // give 1.01. Multiplying by 100 and rounding without a correction would give 1.00 there.
  const Case cases[] = {
      {2, 0.125, 0.13},   {2, -0.125, -0.13}, {2, 2.675, 2.68},  {2, -2.675, -2.68},
      {2, 1.005, 1.01},   {2, 1.004, 1.0},    {2, 0.005, 0.01},  {2, 0.004, 0.0},
      {2, 99.999, 100.0}, {0, 2.5, 3.0},      {0, -2.5, -3.0},   {1, 0.05, 0.1},
      {2, 1e-20, 0.0},    {2, 123456789.125, 123456789.13},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundAmount(c.decimals, c.x), c.rounded) << c.x;
  EXPECT_DOUBLE_EQ(Round2(0.125), 0.13);
  // The sum is 0.30000000000000004 in binary; converting to cents removes such noise. The next
  // line shows the direction for negatives: -1234.5 cents becomes -1235.
  EXPECT_EQ(AmountToCents(0.1 + 0.2), 30);
  EXPECT_EQ(AmountToCents(-12.345), -1235);
}

TEST(ShellUtils, FormatIsoDate) {
  EXPECT_EQ(FormatIsoDate(EncodeDate(2012, 3, 5)), "2012-03-05");
  EXPECT_EQ(FormatIsoDate(EncodeDateTime(2012, 12, 31, 23, 59, 0)), "2012-12-31");
  // Day zero of DateTime is 30 December 1899, so an unset date formats as this day and not as an
  // empty text.
  EXPECT_EQ(FormatIsoDate(DateTime(0)), "1899-12-30");
}

// Builds a period of twelve whole months. A start in January ends in December of the same year; a
// start in April 2012 gives end month 3 of 2013, so 31 March 2013. The end is midnight at the
// start of that last day.
TFiscalPeriod Period(int year, int month) {
  TFiscalPeriod p;
  p.date_start = EncodeDate(year, month, 1);
  int endYear = month == 1 ? year : year + 1;
  int endMonth = month == 1 ? 12 : month - 1;
  p.date_end = EncodeDate(endYear, endMonth, DaysInMonth(endYear, endMonth));
  return p;
}

TEST(ShellUtils, MonthOfPeriod) {
  struct Case {
    int startYear, startMonth;
    int year, month, day;
    int fiscalMonth;
  };
  // Months count from the start of the period: with a start in April 2012, January 2013 is month
  // 10. Dates before or after the period give 1, the same as its first month, so the result alone
  // does not show that a date lies outside.
  const Case cases[] = {
      {2012, 4, 2012, 4, 1, 1},   {2012, 4, 2012, 12, 31, 9}, {2012, 4, 2013, 1, 15, 10},
      {2012, 4, 2013, 3, 31, 12}, {2012, 4, 2012, 3, 31, 1},  // before the period
      {2012, 4, 2013, 4, 1, 1},                               // after it
      {2012, 1, 2012, 1, 1, 1},   {2012, 1, 2012, 12, 31, 12}, {2012, 1, 2013, 1, 1, 1},
      {2012, 10, 2013, 9, 30, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonthOfPeriod(Period(c.startYear, c.startMonth), EncodeDate(c.year, c.month, c.day)), c.fiscalMonth)
        << c.startMonth << " " << c.year << "-" << c.month;
  }
}

TEST(ShellUtils, FiscalPeriodRulesFollowTheCurrentPeriod) {
  Store store;
  EXPECT_FALSE(InFiscalPeriod(store, EncodeDate(2012, 6, 1)));  // no period yet
  // Without a current period the calendar month is returned, here 6 for June.
  EXPECT_EQ(MonthOfPeriod(store, EncodeDate(2012, 6, 1)), 6);
  store.fiscalPeriodList.push_back(std::make_unique<TFiscalPeriod>(Period(2012, 4)));
  // The pointer is taken from the list after the push, because the list owns the period.
  store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  EXPECT_TRUE(InFiscalPeriod(store, EncodeDate(2012, 4, 1)));
  // The stored end is midnight of 31 March, so comparing the full value with it would leave out
  // the evening of the last day.
  EXPECT_TRUE(InFiscalPeriod(store, EncodeDateTime(2013, 3, 31, 18, 30, 0)));  // the last day, in the evening
  EXPECT_FALSE(InFiscalPeriod(store, EncodeDate(2013, 4, 1)));
  EXPECT_FALSE(InFiscalPeriod(store, EncodeDateTime(2012, 3, 31, 23, 59, 59)));
  EXPECT_EQ(MonthOfPeriod(store, EncodeDate(2013, 3, 5)), 12);
  EXPECT_EQ(MonthOfPeriod(store, EncodeDate(2012, 3, 5)), 1);
}

TEST(ShellUtils, InvoiceDeadline) {
  Store store;
  const DateTime day = EncodeDate(2012, 1, 1);
  // Types 0 to 3 add 90, 60, 30 and 45 days, in no rising order; other values, such as 4 and -1,
  // add nothing. DateTime counts in days, so the days are simply added to the value.
  const std::pair<int, int> cases[] = {{0, 90}, {1, 60}, {2, 30}, {3, 45}, {4, 0}, {-1, 0}};
  for (auto [type, days] : cases) {
    store.currentSubscriber.invoice_deadline_type = type;
    EXPECT_EQ(InvoiceDeadline(store, day).value, day.value + days) << type;
  }
}

// Prepares two documents: "plain" has no extra information, and "classified" is linked to one
// through doc_id 2, which leads on to the contact with id 3. Tests change the linked record
// through "extra".
class ShellDocTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    auto client = std::make_unique<TClient>();
    client->id = 3;
    client->legalName = "Boulangerie Martin";
    store.clientList.push_back(std::move(client));
    plain.id = 1;
    plain.name = "scan.pdf";
    plain.comment = "scanned";
    classified.id = 2;
    classified.name = "scan2.pdf";
    auto info = std::make_unique<TDocExtraInfo>();
    info->doc_id = 2;
    info->name = "Facture EDF";
    info->comment = "janvier";
    info->number = "F-12";
    info->client_id = 3;
    info->amount = 1234.5;
    info->doc_type = 2;
    // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object in
    // place, so the pointer stays valid while the store keeps the record.
    extra = info.get();
    store.docExtraInfoList.push_back(std::move(info));
  }
  Store store;
  TScandoc plain, classified;
  TDocExtraInfo* extra = nullptr;
};

TEST_F(ShellDocTexts, WithoutClassification) {
  EXPECT_EQ(DocName(store, plain), "scan.pdf");
  EXPECT_EQ(DocComment(store, plain), "scanned");
  EXPECT_EQ(DocContactName(store, plain), "");
  EXPECT_EQ(DocNumber(store, plain), "");
  EXPECT_EQ(DocAmountText(store, plain), "");
  EXPECT_EQ(DocTypeText(store, plain), "Non classés");
  // An invoice id is enough to give an unclassified document the sales type.
  plain.invoice_id = 9;
  EXPECT_EQ(DocTypeText(store, plain), "Ventes");
}

TEST_F(ShellDocTexts, WithClassification) {
  EXPECT_EQ(DocName(store, classified), "Facture EDF");
  EXPECT_EQ(DocComment(store, classified), "janvier");
  EXPECT_EQ(DocContactName(store, classified), "Boulangerie Martin");
  EXPECT_EQ(DocNumber(store, classified), "F-12");
  EXPECT_EQ(DocAmountText(store, classified), "1 234.50");
  EXPECT_EQ(DocTypeText(store, classified), "Frais généraux");
  // Transaction type 1 turns the sign of the shown amount; the stored amount stays positive.
  extra->transtype = 1;
  EXPECT_EQ(DocAmountText(store, classified), "-1 234.50");
  // A zero amount gives an empty text, not "0.00".
  extra->amount = 0;
  EXPECT_EQ(DocAmountText(store, classified), "");
  extra->client_id = 99;  // unknown contact
  EXPECT_EQ(DocContactName(store, classified), "");
  // The valid types are 0 to 8; the values just outside, 9 and -1, share one fallback text.
  const std::pair<int, const char*> types[] = {{0, "Non classés"}, {8, "Juridique"}, {9, "Multi Poste"}, {-1, "Multi Poste"}};
  for (auto [type, text] : types) {
    extra->doc_type = type;
    EXPECT_EQ(DocTypeText(store, classified), text) << type;
  }
}

TEST(ShellUtils, DocTypeNameSearchesFoldersThenSubFolders) {
  Store store;
  auto folder = std::make_unique<TFolder>();
  folder->id = 1;
  folder->desc = "Achats";
  auto sub = std::make_unique<TFolder>();
  sub->id = 11;
  sub->desc = "Fournitures";
  folder->subFolders.push_back(std::move(sub));
  store.folderList.push_back(std::move(folder));
  // Id 0 gives a fixed text without a matching folder. Id 11 exists just below "Achats", so
  // finding it proves that the sub-folders are searched; an unknown id gives an empty text.
  EXPECT_EQ(DocTypeName(store, 0), "Unclassified");
  EXPECT_EQ(DocTypeName(store, 1), "Achats");
  EXPECT_EQ(DocTypeName(store, 11), "Fournitures");
  EXPECT_EQ(DocTypeName(store, 12), "");
}

class ShellPdfCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed and test name together keep the folders of different runs and tests apart.
    dir = fs::temp_directory_path() / ("velmora_pdf_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir;
};

TEST_F(ShellPdfCheck, KeepsPdfAndDeletesTheRest) {
  struct Case {
    const char* bytes;
    bool pdf;
  };
  // The header must match in exact case, and a file of nothing but the 9-byte header line is
  // refused too. The empty file and the cut "%PD" check that short files are handled.
  const Case cases[] = {
      {"%PDF-1.4\n%\xe2\xe3\n1 0 obj", true},
      {"%PDF-1.4\n", false},  // 9 bytes: too short to be a document
      {"<html><body>Erreur 500</body></html>", false},
      {"%PD", false},
      {"", false},
      {"%pdf-1.4 lower case header", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own numbered file, as the check removes those it refuses.
    fs::path p = Write(std::to_string(n++) + ".pdf", c.bytes);
    EXPECT_EQ(IsPdfFile(p), c.pdf) << c.bytes;
    // IsPdfFile has a side effect: a file that is not a PDF is gone after the call. This check
    // must therefore come after the one above, and callers must not pass a file they still need.
    EXPECT_EQ(fs::exists(p), c.pdf) << c.bytes;
  }
  EXPECT_FALSE(IsPdfFile(dir / "missing.pdf"));
  EXPECT_FALSE(IsPdfFile(dir));  // a folder is not a file and is left alone
  EXPECT_TRUE(fs::exists(dir));
}

TEST(ShellUtils, Trim) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("x"), "x");
  // Control characters below 32, including the zero byte, are trimmed, but 0x7F is kept. The
  // accented letters start with a byte above 127, which is negative where char is signed and must
  // not be taken for a control character. The zero byte is added as its own string because a
  // literal would end at it.
  EXPECT_EQ(Trim(std::string("\x01\x1f") + "été\x7f" + std::string(1, '\0')), "été\x7f");
}

}  // namespace
}  // namespace velmora
