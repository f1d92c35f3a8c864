// Reading .xlsx files made by other writers: each fixture is built here from
// its XML parts, so it shows one trait of the format.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/fileIo.h"
#include "platform/workbook.h"

namespace velmora {
namespace {

using Parts = std::map<std::string, std::string>;

// Builds an archive in memory and returns its bytes, so a fixture needs no file on disk. The
// archive is written into a growable buffer source, which is then read back like a file.
std::string Zip(const Parts& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
  // alive so that it can be read afterwards, and the zip_source_free below releases it.
  zip_source_keep(src);
  for (const auto& [name, text] : parts) {
    // The last argument, 0, leaves the text owned by the caller: libzip neither copies nor frees
    // it, and reads it only in zip_close. The map must therefore stay unchanged until then, and
    // the loop has to bind its strings by reference.
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  // The finished archive exists only after zip_close. Its size is found by seeking to the end, and
  // the position must go back to the start or the read would return nothing.
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size), '\0');
  zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

const char* kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The pr text goes in front of the sheet list, which is where the format places workbookPr, the
// element that carries the date1904 flag.
std::string WorkbookXml(const std::string& sheets, const std::string& pr = "") {
  return R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         pr + "<sheets>" + sheets + "</sheets></workbook>";
}

// Targets come in both legal forms: rId1 is relative to the xl folder and rId2 is absolute from
// the package root. rId2 and rId3 name parts that Package does not create, so a reader must not
// fail on a relationship that it has no need to follow.
std::string WorkbookRels(const std::string& extra = "") {
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" + ns + R"(worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type=")" + ns + R"(worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
         R"(<Relationship Id="rId3" Type=")" + ns + R"(chartsheet" Target="chartsheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId8" Type=")" + ns + R"(styles" Target="styles.xml"/>)"
         R"(<Relationship Id="rId9" Type=")" + ns + R"(sharedStrings" Target="sharedStrings.xml"/>)" +
         extra + "</Relationships>";
}

// The s attribute of a cell is a zero-based index into cellXfs, not a format number: s="1" is
// dd/mm/yyyy, s="2" the euro format, s="3" the built-in date format 14 and s="4" the built-in
// number format 4. The tests rely on these positions, so a new xf belongs at the end.
const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="#,##0.00\ &quot;€&quot;"/></numFmts>)"
    R"(<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/><xf numFmtId="4"/></cellXfs></styleSheet>)";

std::string SheetXml(const std::string& rows) {
  return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows +
         "</sheetData></worksheet>";
}

// Gives a complete one-sheet workbook keyed by part path. A test that needs a variant overwrites
// or erases single entries of the returned map, which keeps the other parts valid.
Parts Package(const std::string& sheet1, const std::string& strings = "<sst/>",
              const std::string& workbookPr = "") {
  return {{"_rels/.rels", kRootRels},
          {"xl/workbook.xml", WorkbookXml(R"(<sheet name="Relevé" sheetId="1" r:id="rId1"/>)", workbookPr)},
          {"xl/_rels/workbook.xml.rels", WorkbookRels()},
          {"xl/styles.xml", kStyles},
          {"xl/sharedStrings.xml", strings},
          {"xl/worksheets/sheet1.xml", SheetXml(sheet1)}};
}

bool Read(const Parts& parts, Sheet& s, std::string& error, const ReadLimits& limits = {}) {
  return ReadFirstSheetXlsx(Zip(parts), s, error, limits);
}

TEST(XlsxReader, CellKindsFromTypesAndNumberFormats) {
  // String 1 is two formatted runs that join into "Frais bancaires", without the phonetic text in
  // rPh. In string 2, _x000D_ stands for a carriage return and _x005F_ for an underscore, so
  // _x005F_x0041_ reads as the literal _x0041_ and must not be decoded a second time into "A".
  // String 3 is a single blank that has to survive.
  const std::string strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Virement</t></si>)"
      R"(<si><r><rPr><b/></rPr><t xml:space="preserve">Frais </t></r><r><t>bancaires</t></r><rPh><t>ignored</t></rPh></si>)"
      R"(<si><t>line_x000D_break _x005F_x0041_</t></si><si><t xml:space="preserve"> </t></si></sst>)";
  // Row 2 holds plain numbers that only the style tells apart: 40973 is 5 March 2012 under s="1",
  // and the .5 in B2 adds twelve hours. The blanks around 1E3 are ignored. D3 takes the stored
  // result of its formula, while B4 has a formula without a result and counts as empty, like the
  // styled but valueless A4.
  const std::string rows =
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)"
      R"(<row r="2"><c r="A2" s="1"><v>40973</v></c><c r="B2" s="3"><v>40973.5</v></c><c r="C2" s="2"><v>1250.5</v></c><c r="D2" s="4"><v>-3</v></c><c r="E2"><v> 1E3 </v></c></row>)"
      R"(<row r="3"><c r="A3" t="inlineStr"><is><t>inline</t></is></c><c r="B3" t="b"><v>1</v></c><c r="C3" t="e"><v>#DIV/0!</v></c><c r="D3" t="str"><f>A1</f><v>computed</v></c><c r="E3" t="d"><v>2012-03-05T10:30:00</v></c></row>)"
      R"(<row r="4"><c r="A4" s="1"/><c r="B4"><f>1+1</f></c></row>)";
  Sheet s;
  std::string error;
  ASSERT_TRUE(Read(Package(rows, strings), s, error)) << error;
  EXPECT_EQ(s.name, "Relevé");
  struct Expect {
    int row, col;
    Cell::Kind kind;
    std::string text;
  };
  // Both the kind and the text are compared, since a text cell and a number cell can show the same
  // characters.
  const Expect expected[] = {
      {1, 1, Cell::Text, "Virement"},     {1, 2, Cell::Text, "Frais bancaires"},
      {1, 3, Cell::Text, "line\rbreak _x0041_"}, {1, 4, Cell::Text, " "},
      {2, 1, Cell::Date, "05/03/2012"},   {2, 2, Cell::Date, "05/03/2012 12:00:00"},
      {2, 3, Cell::Number, "1250.5"},     {2, 4, Cell::Number, "-3"},
      {2, 5, Cell::Number, "1000"},       {3, 1, Cell::Text, "inline"},
      {3, 2, Cell::Bool, "TRUE"},         {3, 3, Cell::Error, "#DIV/0!"},
      {3, 4, Cell::Text, "computed"},     {3, 5, Cell::Date, "05/03/2012 10:30:00"},
      {4, 1, Cell::Empty, ""},            {4, 2, Cell::Empty, ""},
  };
  for (const Expect& e : expected) {
    const Cell& c = s.At(e.row, e.col);
    EXPECT_EQ(c.kind, e.kind) << e.row << "," << e.col;
    EXPECT_EQ(c.ToText(), e.text) << e.row << "," << e.col;
  }
}

TEST(XlsxReader, Date1904WorkbooksShiftTheirDates) {
  Sheet s;
  std::string error;
  // The 1904 calendar starts 1462 days after the 1900 one, so 39511 stands for 39511 + 1462 =
  // 40973, again 5 March 2012. B1 has the same value without a date style.
  ASSERT_TRUE(Read(Package(R"(<row r="1"><c r="A1" s="1"><v>39511</v></c><c r="B1"><v>39511</v></c></row>)",
                           "<sst/>", R"(<workbookPr date1904="1"/>)"),
                   s, error))
      << error;
  EXPECT_EQ(s.At(1, 1).date, EncodeDate(2012, 3, 5));
  EXPECT_EQ(s.At(1, 2).kind, Cell::Number) << "plain numbers are not shifted";
  EXPECT_EQ(s.At(1, 2).number, 39511);
}

TEST(XlsxReader, PositionsWithoutReferencesFollowThePreviousCell) {
  Sheet s;
  std::string error;
  // A row without r is one below the previous row, and a cell without r is one to the right of the
  // previous cell. The first two cells are thus A1 and B1; c5, in lower case, sets column 3 and
  // its neighbour gets 4; the last row becomes 6 and starts again at column 1.
  ASSERT_TRUE(Read(Package(R"(<row><c><v>1</v></c><c><v>2</v></c></row><row r="5"><c r="c5"><v>3</v></c><c><v>4</v></c></row><row><c><v>5</v></c></row>)"),
                   s, error))
      << error;
  EXPECT_EQ(s.At(1, 1).number, 1);
  EXPECT_EQ(s.At(1, 2).number, 2);
  EXPECT_EQ(s.At(5, 3).number, 3);
  EXPECT_EQ(s.At(5, 4).number, 4);
  EXPECT_EQ(s.At(6, 1).number, 5);
}

TEST(XlsxReader, PrefixedNamesAndTheFirstWorksheetInTabOrder) {
  // The chart sheet comes first in the tabs, then sheet2, then sheet1.
  Parts parts = Package(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
  // Neither the relationship id nor the sheetId decides the order: "Un" has the lowest of both and
  // still comes last. The chart sheet is passed over because of its relationship type, which
  // leaves "Deux".
  parts["xl/workbook.xml"] =
      R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets>)"
      R"(<x:sheet name="Chart" sheetId="3" r:id="rId3"/><x:sheet name="Deux" sheetId="2" r:id="rId2"/><x:sheet name="Un" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)";
  parts["xl/worksheets/sheet2.xml"] =
      R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="2"><x:c r="B2" t="inlineStr"><x:is><x:t>deux</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)";
  Sheet s;
  std::string error;
  ASSERT_TRUE(Read(parts, s, error)) << error;
  EXPECT_EQ(s.name, "Deux");
  EXPECT_EQ(s.At(2, 2).text, "deux");
  // Only sheet1 has a value in A1, so an empty A1 shows that the other worksheet was not read.
  EXPECT_TRUE(s.At(1, 1).IsEmpty());
}

TEST(XlsxReader, CellsOutsideTheAskedBlockAreSkipped) {
  ReadLimits block;
  block.lastRow = 3000;
  block.lastColumn = 5;
  Sheet s;
  std::string error;
  // F1 is column 6 and A3001 is one row too far. Row 2 comes after row 3001 in the file, so
  // reading cannot stop at the first row outside the block; A1 and E2 are the two cells kept.
  ASSERT_TRUE(Read(Package(R"(<row r="1"><c r="A1"><v>1</v></c><c r="F1"><v>2</v></c></row><row r="3001"><c r="A3001"><v>3</v></c></row><row r="2"><c r="E2"><v>4</v></c></row>)"),
                   s, error, block))
      << error;
  EXPECT_EQ(s.CellCount(), 2u);
  EXPECT_EQ(s.At(2, 5).number, 4);
}

TEST(XlsxReader, BrokenWorkbooksAreErrors) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each broken package starts as a whole one and loses or changes a single part, so the failure
  // has one possible cause.
  Parts noWorkbook = Package("");
  noWorkbook.erase("xl/workbook.xml");
  Parts noSheet = Package("");
  noSheet["xl/workbook.xml"] = WorkbookXml("");
  Parts missingSheetPart = Package("");
  missingSheetPart.erase("xl/worksheets/sheet1.xml");
  Parts badXml = Package("");
  badXml["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row>";
  // The cell refers to string 0, which makes the erased part necessary.
  Parts noStrings = Package(R"(<row><c t="s"><v>0</v></c></row>)");
  noStrings.erase("xl/sharedStrings.xml");
  // The limits are tested one step past the edge: XFD is column 16384, so XFE is 16385, and
  // 1048577 is one more than the 1048576 rows of a sheet. The default string table has no entries,
  // so index 7 is out of range, and 1e999 is too big for a double.
  const Case cases[] = {
      {"empty", ""},
      {"not a zip", "PK\x03\x04 this is not really an archive"},
      {"no workbook", Zip(noWorkbook)},
      {"no sheet", Zip(noSheet)},
      {"missing sheet part", Zip(missingSheetPart)},
      {"bad XML", Zip(badXml)},
      {"shared strings missing", Zip(noStrings)},
      {"string index out of range", Zip(Package(R"(<row><c t="s"><v>7</v></c></row>)"))},
      {"negative string index", Zip(Package(R"(<row><c t="s"><v>-1</v></c></row>)"))},
      {"text in a number cell", Zip(Package(R"(<row><c r="C2"><v>abc</v></c></row>)"))},
      {"infinite number", Zip(Package(R"(<row><c><v>1e999</v></c></row>)"))},
      {"bad reference", Zip(Package(R"(<row><c r="2A"><v>1</v></c></row>)"))},
      {"column past XFD", Zip(Package(R"(<row><c r="XFE1"><v>1</v></c></row>)"))},
      {"row past the last", Zip(Package(R"(<row r="1048577"><c><v>1</v></c></row>)"))},
      {"invalid ISO date", Zip(Package(R"(<row><c t="d"><v>2012-02-30</v></c></row>)"))},
      {"unknown cell type", Zip(Package(R"(<row><c t="zz"><v>1</v></c></row>)"))},
  };
  for (const Case& c : cases) {
    Sheet s;
    s.name = "stale";
    // The sheet starts with a cell in it, so that a reader which fails without clearing its output
    // is caught by the count below.
    s.Set(1, 1, Cell::MakeText("stale"));
    std::string error;
    EXPECT_FALSE(ReadFirstSheetXlsx(c.bytes, s, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(s.CellCount(), 0u) << c.what << ": nothing of an earlier read stays";
  }
}

TEST(XlsxReader, ZipBombsAndGiantSheetsEndInAnError) {
  ReadLimits small;
  small.maxPartBytes = 1 << 20;
  small.maxCells = 100;
  std::string huge = SheetXml("");
  // The closing tags take 24 characters, so size - 25 falls just before the end of the opening
  // sheetData tag, where XML allows blanks. The part stays well formed at over 8 MiB, against a
  // limit of 1 MiB, and only its unpacked size can be refused.
  huge.insert(huge.size() - 25, std::string(8 << 20, ' '));  // compresses to almost nothing
  Parts bomb = Package("");
  bomb["xl/worksheets/sheet1.xml"] = huge;
  Sheet s;
  std::string error;
  EXPECT_FALSE(Read(bomb, s, error, small));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  std::string rows;
  // 101 rows of one cell each are one more than maxCells allows.
  for (int r = 1; r <= 101; ++r) rows += "<row><c><v>1</v></c></row>";
  EXPECT_FALSE(Read(Package(rows), s, error, small));
  EXPECT_NE(error.find("too many"), std::string::npos) << error;

  ReadLimits fewParts;
  // Package makes six parts, twice what is allowed here.
  fewParts.maxParts = 3;
  EXPECT_FALSE(Read(Package(""), s, error, fewParts));
}

TEST(WorkbookFile, FormatIsToldByContentNotExtension) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_wb_format";
  std::filesystem::create_directories(dir);
  const std::string misnamed = PathToUtf8(dir / "statement.xls");
  {
    // The inner block closes the stream, so the archive is complete on disk before ReadFirstSheet
    // opens it.
    std::ofstream out(dir / "statement.xls", std::ios::binary);
    out << Zip(Package(R"(<row><c><v>12</v></c></row>)"));
  }
  // This is the opposite case: plain text under a spreadsheet extension, which has to be refused.
  std::ofstream(dir / "notes.xlsx") << "Date;Libellé\n";
  // After its first eight bytes the file is only filler, so a check of the start alone is not
  // enough to accept it.
  std::ofstream(dir / "damaged.xls", std::ios::binary)
      << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\x7f');
  Sheet s;
  std::string error;
  EXPECT_TRUE(ReadFirstSheet(misnamed, s, error)) << error;
  EXPECT_EQ(s.At(1, 1).number, 12);
  EXPECT_FALSE(ReadFirstSheet(PathToUtf8(dir / "notes.xlsx"), s, error));
  EXPECT_FALSE(ReadFirstSheet(PathToUtf8(dir / "damaged.xls"), s, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadFirstSheet(PathToUtf8(dir / "absent.xlsx"), s, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
