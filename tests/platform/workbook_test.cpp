// Writing workbooks and reading them back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/fileIo.h"
#include "platform/workbook.h"

namespace velmora {
namespace {

// Gives each test an empty folder named after it, so that tests do not see each other's files and
// FilesInDir can be compared with exact counts.
class WorkbookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora_wb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left files behind, and they would be counted as output of
    // this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& name) const { return PathToUtf8(dir_ / name); }
  // Counts the direct entries of the folder, subfolders included, so a folder created by mistake
  // shows up as well as a stray file.
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                  std::filesystem::directory_iterator()));
  }
  std::filesystem::path dir_;
};

TEST_F(WorkbookFiles, WrittenWorkbookReadsBackWithSameNameTextsNumbersAndDates) {
  // The texts that look like formulas or numbers must come back as text. XML cannot hold the
  // character \x01, so it has to be escaped, and a text that already looks like an escape, such as
  // _x0041_, has to be protected or it would read back as "A".
  const std::vector<std::string> texts = {
      "Libellé",      "=SUM(A1:A3)", "+33 1 23 45", "-5",        "@home",
      "Frais généraux € “net”", "a\tb\nc", "x\x01y",   "_x0041_",  "  spaced  ",
      "<tag> & \"q\"", "日本語 😀",  "_x00e9__x0041",
      "__x0041_"};
  // The sum 0.1 + 0.2 is 0.30000000000000004, which 16 digits turn into 0.3. That is one step away
  // for a double, within the four that EXPECT_DOUBLE_EQ accepts.
  const std::vector<double> numbers = {0, -1250.5, 1e-7, 123456789012345.0, 0.1 + 0.2, 1e300};
  // 28 February and 1 March 1900 lie on either side of the day that the spreadsheet calendar has
  // in excess, with serials 59 and 61. The last value, 0.75, is a time of day with no whole day.
  const std::vector<DateTime> dates = {EncodeDate(2012, 3, 5), EncodeDateTime(2012, 3, 5, 10, 30, 15),
                                       EncodeDate(1900, 1, 1), EncodeDate(1900, 2, 28),
                                       EncodeDate(1900, 3, 1), EncodeDate(9999, 12, 31),
                                       DateTime(0.75)};

  WorkbookWriter w;
  ASSERT_TRUE(w.AddSheet("Opérations 2012"));
  // Rows and columns count from 1, hence the + 1. Each list fills a column of its own, and the
  // checks below use the same positions.
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(w.WriteText(int(i) + 1, 1, texts[i]));
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_TRUE(w.WriteNumber(int(i) + 1, 2, numbers[i]));
  for (std::size_t i = 0; i < dates.size(); ++i) ASSERT_TRUE(w.WriteDate(int(i) + 1, 3, dates[i]));
  ASSERT_TRUE(w.WriteDate(1, 4, 2024, 2, 29));
  // The last row and the last column are still valid; one step further is refused, as
  // AWriteThatCannotBeKeptFailsTheSave shows.
  ASSERT_TRUE(w.WriteText(kMaxSheetRows, kMaxSheetColumns, "corner"));
  w.AutoFitColumns();
  ASSERT_TRUE(w.AddSheet("Second"));
  // Writes go to the sheet added last. This A1 must leave the A1 of the first sheet alone, which
  // is read back below as "Libellé".
  ASSERT_TRUE(w.WriteText(1, 1, "not the first sheet"));

  std::string error;
  const std::string path = File("export.xlsx");
  ASSERT_TRUE(w.SaveAs(path, error)) << error;
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left behind";

  Sheet s;
  ASSERT_TRUE(ReadFirstSheet(path, s, error)) << error;
  EXPECT_EQ(s.name, "Opérations 2012");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Cell& c = s.At(int(i) + 1, 1);
    EXPECT_EQ(c.kind, Cell::Text) << texts[i];
    EXPECT_EQ(c.text, texts[i]);
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const Cell& c = s.At(int(i) + 1, 2);
    EXPECT_EQ(c.kind, Cell::Number);
    // The file keeps 16 significant digits, as much as a sheet shows.
    EXPECT_DOUBLE_EQ(c.number, numbers[i]);
  }
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const Cell& c = s.At(int(i) + 1, 3);
    ASSERT_EQ(c.kind, Cell::Date) << i;
    // Dates are counted in days, so 1e-9 is less than a tenth of a millisecond: enough for
    // rounding, too little to hide a wrong second.
    EXPECT_NEAR(c.date.value, dates[i].value, 1e-9) << ToIsoDateTime(dates[i]);
  }
  EXPECT_EQ(s.At(1, 4).date, EncodeDate(2024, 2, 29));
  EXPECT_EQ(s.At(kMaxSheetRows, kMaxSheetColumns).text, "corner");
  EXPECT_EQ(s.LastRow(), kMaxSheetRows);
  // The texts end at row 14, so this cell was never written, although the corner cell stretches
  // the sheet to its last row.
  EXPECT_TRUE(s.At(20, 1).IsEmpty());
}

TEST_F(WorkbookFiles, ZeroDateAndEmptyTextLeaveTheCellEmpty) {
  WorkbookWriter w;
  ASSERT_TRUE(w.AddSheet("S"));
  // A zero date and an empty text are accepted, not errors: the calls return true and store
  // nothing, and the 7 is the one cell counted below.
  EXPECT_TRUE(w.WriteDate(1, 1, DateTime()));
  EXPECT_TRUE(w.WriteText(1, 2, ""));
  EXPECT_TRUE(w.WriteNumber(2, 1, 7));
  std::string error;
  ASSERT_TRUE(w.SaveAs(File("e.xlsx"), error)) << error;
  Sheet s;
  ASSERT_TRUE(ReadFirstSheet(File("e.xlsx"), s, error)) << error;
  EXPECT_TRUE(s.At(1, 1).IsEmpty());
  EXPECT_TRUE(s.At(1, 2).IsEmpty());
  EXPECT_EQ(s.CellCount(), 1u);
}

TEST_F(WorkbookFiles, SaveReplacesAnExistingFileWhole) {
  const std::string path = File("same.xlsx");
  std::ofstream(PathFromUtf8(path)) << "old content";
  WorkbookWriter w;
  ASSERT_TRUE(w.AddSheet("New"));
  ASSERT_TRUE(w.WriteNumber(1, 1, 42));
  std::string error;
  ASSERT_TRUE(w.SaveAs(path, error)) << error;
  Sheet s;
  ASSERT_TRUE(ReadFirstSheet(path, s, error)) << error;
  EXPECT_EQ(s.name, "New");
  EXPECT_EQ(s.At(1, 1).number, 42);
  // A count of one shows that the old file was replaced under its own name and that no temporary
  // file remains.
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(WorkbookFiles, SaveIntoMissingFolderFailsAndLeavesNothing) {
  WorkbookWriter w;
  ASSERT_TRUE(w.AddSheet("S"));
  std::string error;
  // SaveAs does not create missing folders. The count of zero below also covers the "missing"
  // folder itself.
  EXPECT_FALSE(w.SaveAs(File("missing/sub/x.xlsx"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FilesInDir(), 0u);
}

TEST(WorkbookWriter, SheetNamesFollowTheSpreadsheetRules) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The longest name has 31 characters. An apostrophe is refused at either end but allowed inside,
  // as in "it's", and \xff\xfe is not valid UTF-8.
  const Case cases[] = {
      {"Banque", true},          {std::string(31, 'x'), true},   {std::string(32, 'x'), false},
      {"", false},               {"a/b", false},                 {"a\\b", false},
      {"a[1]", false},           {"q?", false},                  {"x*", false},
      {"a:b", false},            {"'quoted", false},             {"quoted'", false},
      {"it's", true},            {"Écritures été", true},       {"\xff\xfe", false},
  };
  for (const Case& c : cases) {
    // Each name gets a new writer, because a recorded error stays and would spoil the FirstError
    // check of the next name.
    WorkbookWriter w;
    EXPECT_EQ(w.AddSheet(c.name), c.ok) << c.name;
    EXPECT_EQ(w.FirstError().empty(), c.ok) << c.name;
  }
  WorkbookWriter w;
  ASSERT_TRUE(w.AddSheet("Journal"));
  EXPECT_FALSE(w.AddSheet("JOURNAL")) << "names are unique case aside";
}

TEST_F(WorkbookFiles, AWriteThatCannotBeKeptFailsTheSave) {
  using Write = std::function<bool(WorkbookWriter&)>;
  // Each function returns the result of the one write that must fail, after adding a sheet where
  // the case needs one. The NUL text gives its length, 3, as it would otherwise end at "a"; 32768
  // characters are one more than a cell holds; 2023 has no 29 February.
  const std::pair<const char*, Write> cases[] = {
      {"no sheet", [](WorkbookWriter& w) { return w.WriteText(1, 1, "x"); }},
      {"row 0", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteText(0, 1, "x"); }},
      {"column 0", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteNumber(1, 0, 1); }},
      {"past last row", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteNumber(kMaxSheetRows + 1, 1, 1); }},
      {"past last column", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteNumber(1, kMaxSheetColumns + 1, 1); }},
      {"NaN", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteNumber(1, 1, std::nan("")); }},
      {"infinity", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteNumber(1, 1, std::numeric_limits<double>::infinity()); }},
      {"invalid UTF-8", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteText(1, 1, "caf\xe9"); }},
      {"NUL inside text", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteText(1, 1, std::string_view("a\0b", 3)); }},
      {"text too long", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteText(1, 1, std::string(32768, 'a')); }},
      {"date before 1900", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteDate(1, 1, EncodeDate(1899, 12, 31)); }},
      {"impossible date", [](WorkbookWriter& w) { w.AddSheet("S"); return w.WriteDate(1, 1, 2023, 2, 29); }},
  };
  for (const auto& [what, write] : cases) {
    WorkbookWriter w;
    EXPECT_FALSE(write(w)) << what;
    // A valid sheet and a valid write still succeed after the failure, but they do not clear it:
    // the save is refused, so a caller who ignores a false result cannot end up with an incomplete
    // file.
    w.AddSheet("Other");
    EXPECT_TRUE(w.WriteNumber(1, 1, 1));
    std::string error;
    EXPECT_FALSE(w.SaveAs(File("x.xlsx"), error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(FilesInDir(), 0u) << what;
  }
  // A writer with no sheet has nothing to save, even though no write has failed.
  WorkbookWriter empty;
  std::string error;
  EXPECT_FALSE(empty.SaveAs(File("x.xlsx"), error));
}

TEST(WorkbookDates, SerialsFollowTheSpreadsheetCalendars) {
  struct Case {
    double serial;
    bool date1904;
    int y, m, d;
  };
  // Serial 60 is left out because the 1900 calendar gives it to 29 February, a day that did not
  // exist; this is why 59 and 61 are neighbouring dates. The 1904 calendar starts at 0, not 1.
  const Case cases[] = {
      {1, false, 1900, 1, 1},     {59, false, 1900, 2, 28}, {61, false, 1900, 3, 1},
      {40973, false, 2012, 3, 5}, {0, true, 1904, 1, 1},    {39511, true, 2012, 3, 5},
      {2958465, false, 9999, 12, 31},
  };
  for (const Case& c : cases) {
    const DateTime d = DateFromSerial(c.serial, c.date1904);
    EXPECT_EQ(d, EncodeDate(c.y, c.m, c.d)) << c.serial << (c.date1904 ? " (1904)" : "");
    // SerialFromDate takes no calendar and returns 1900 serials. For the 1904 row with 39511 it
    // would give 40973, so only the 1900 rows can make the round trip.
    if (!c.date1904) {
      double back = -1;
      ASSERT_TRUE(SerialFromDate(d, back));
      EXPECT_EQ(back, c.serial);
    }
  }
  // The fraction of a serial is the time of day and passes through unchanged: .25 is six in the
  // morning.
  EXPECT_EQ(DateFromSerial(40973.25, false).value, EncodeDate(2012, 3, 5).value + 0.25);
  double serial;
  EXPECT_FALSE(SerialFromDate(EncodeDate(1899, 12, 31), serial));
  EXPECT_FALSE(SerialFromDate(DateTime(-3), serial));
  EXPECT_FALSE(SerialFromDate(DateTime(std::nan("")), serial));
}

TEST(WorkbookDates, NumberFormatsThatShowDates) {
  // A date letter counts only where it is a real code. Quoted text, a character after a backslash,
  // an underscore or a star, and brackets such as [Red] or a currency do not count, but [h] does,
  // as elapsed hours.
  const std::pair<const char*, bool> codes[] = {
      {"dd/mm/yyyy", true},       {"yyyy-mm-dd;@", true},     {"h:mm AM/PM", true},
      {"[h]:mm:ss", true},        {"[$-40C]d mmmm yyyy", true}, {"mmm-yy", true},
      {"General", false},         {"0.00", false},            {"#,##0.00 [$€-40C]", false},
      {"[Red]-0.00", false},      {"\"days\" 0", false},      {"0\\d", false},
      {"0.00_m", false},          {"0*s", false},             {"@", false},
      {"0.00E+00", false},        {"[>=100]0;0.0", false},    {"\"unterminated", false},
  };
  for (const auto& [code, isDate] : codes) EXPECT_EQ(IsDateFormatCode(code), isDate) << code;
  for (int id : {14, 15, 17, 20, 22, 45, 47}) EXPECT_TRUE(IsDateFormatId(id)) << id;
  for (int id : {0, 1, 2, 4, 9, 10, 11, 37, 49}) EXPECT_FALSE(IsDateFormatId(id)) << id;
}

TEST(WorkbookCells, TextOfEachKind) {
  EXPECT_EQ(Cell::MakeNumber(1250.5).ToText(), "1250.5");
  // The text is rounded to fewer digits than a double holds, so the error in the last place of 0.1
  // + 0.2 does not show.
  EXPECT_EQ(Cell::MakeNumber(0.1 + 0.2).ToText(), "0.3");
  EXPECT_EQ(Cell::MakeDate(EncodeDate(2012, 3, 5)).ToText(), "05/03/2012");
  // The time appears only when there is one: the date above, at midnight, gives the day alone.
  EXPECT_EQ(Cell::MakeDate(EncodeDateTime(2012, 3, 5, 9, 5, 0)).ToText(), "05/03/2012 09:05:00");
  EXPECT_EQ(Cell::MakeBool(true).ToText(), "TRUE");
  EXPECT_EQ(Cell::MakeError("#N/A").ToText(), "#N/A");
  EXPECT_EQ(Cell().ToText(), "");
}

}  // namespace
}  // namespace velmora
