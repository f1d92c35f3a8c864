// Reading .xls files. The fixture is built here: a BIFF8 workbook in a
// compound file, with the records a spreadsheet writes for texts, numbers
// and dates (a date is a number whose cell format shows a date).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/fileIo.h"
#include "platform/workbook.h"

namespace velmora {
namespace {

// Builds little-endian byte strings by chaining: each appending method returns the same object, so
// a record body reads as one expression in the order of its fields.
class Bytes {
 public:
  // Only the low byte is kept, which lets U16 pass its value unmasked: U16(0x0809) appends 09 and
  // then 08.
  Bytes& U8(unsigned v) { s_ += static_cast<char>(v & 0xFF); return *this; }
  Bytes& U16(unsigned v) { return U8(v).U8(v >> 8); }
  Bytes& U32(unsigned v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // Copies the double in the host's own byte order, so the fixture relies on a little-endian host
  // with 8-byte IEEE doubles, the form in which BIFF stores numbers.
  Bytes& F64(double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    s_.append(b, 8);
    return *this;
  }
  Bytes& Raw(const std::string& r) { s_ += r; return *this; }
  // Latin-1 text as UTF-16LE units.
  Bytes& Wide(const std::string& latin1) {
    // The loop variable is unsigned so that 0xE9 becomes the unit E9 00. A signed char would be
    // extended and give E9 FF.
    for (unsigned char c : latin1) U16(c);
    return *this;
  }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// Frames a body as a BIFF record: 16-bit type, 16-bit length, then the bytes. The length is taken
// from the body, so callers cannot get it out of step, but it has to fit in 16 bits.
std::string Record(unsigned type, const Bytes& body) {
  Bytes r;
  r.U16(type).U16(static_cast<unsigned>(body.size())).Raw(body.str());
  return r.str();
}

// BiffStream reads text for the Text kind only and number for the three others, so the unused
// member can hold anything.
struct XlsCell {
  int row, col;  // from 0
  enum { Text, Number, Date, DateTime } kind;
  std::string text;  // Latin-1
  double number;
};

// Lays out the workbook globals followed by the single sheet. The globals name the sheet's
// position, which is known only once they are complete, so that field is written as zero and
// patched afterwards.
std::string BiffStream(const std::string& sheetName, const std::vector<XlsCell>& cells, bool date1904) {
  // One entry per text cell, in cell order and with duplicates kept. The sheet loop below counts
  // through the same order to find each string's index.
  std::vector<std::string> strings;
  for (const XlsCell& c : cells)
    if (c.kind == XlsCell::Text) strings.push_back(c.text);

  std::string globals;
  globals += Record(0x0809, Bytes().U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0).U32(6));
  globals += Record(0x0042, Bytes().U16(1200));
  globals += Record(0x0022, Bytes().U16(date1904 ? 1 : 0));
  for (int i = 0; i < 5; ++i)  // font 4 does not exist in BIFF; five keeps indexes simple
    globals += Record(0x0031, Bytes().U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).U8(5).U8(0).Raw("Arial"));
  // The number before the text is its length in characters, 10 here and 16 for the longer format.
  // The cell formats below refer to these two by the identifiers 164 and 165.
  globals += Record(0x041E, Bytes().U16(164).U16(10).U8(0).Raw("dd/mm/yyyy"));
  globals += Record(0x041E, Bytes().U16(165).U16(16).U8(0).Raw("dd/mm/yyyy hh:mm"));
  // 15 style formats then the cell formats: 15 general, 16 a date, 17 a date
  // and time.
  for (int i = 0; i < 18; ++i) {
    const unsigned fmt = i == 16 ? 164 : i == 17 ? 165 : 0;
    const unsigned flags = i < 15 ? 0xFFF5 : 0x0001;
    globals += Record(0x00E0, Bytes().U16(0).U16(fmt).U16(flags).U16(0x20).U16(0).U32(0).U32(0).U16(0x20C0));
  }
  Bytes sst;
  // The total and the distinct count are the same number because repeated texts are not merged.
  sst.U32(static_cast<unsigned>(strings.size())).U32(static_cast<unsigned>(strings.size()));
  for (const std::string& s : strings) sst.U16(static_cast<unsigned>(s.size())).U8(1).Wide(s);
  // Remembers where the bound-sheet record starts, since its first body field is the offset to
  // patch.
  const std::size_t boundSheetAt = globals.size();
  Bytes bound;
  bound.U32(0).U8(0).U8(0).U8(static_cast<unsigned>(sheetName.size())).U8(1).Wide(sheetName);
  globals += Record(0x0085, bound);
  globals += Record(0x00FC, sst);
  globals += Record(0x000A, Bytes());

  // The sheet's offset goes into the bound-sheet record.
  const unsigned sheetAt = static_cast<unsigned>(globals.size());
  // The added 4 skips the record's type and length. The offset goes in low byte first: 0x0456
  // would be stored as 56 04 00 00.
  for (int i = 0; i < 4; ++i) globals[boundSheetAt + 4 + i] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);

  // The extent is stored as one past the last used row and column, so kStatement gives 3 rows and
  // 4 columns, and an empty list gives 0 and 0.
  int rows = 0, cols = 0;
  for (const XlsCell& c : cells) {
    rows = std::max(rows, c.row + 1);
    cols = std::max(cols, c.col + 1);
  }
  std::string sheet;
  sheet += Record(0x0809, Bytes().U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6));
  sheet += Record(0x0200, Bytes().U32(0).U32(static_cast<unsigned>(rows)).U16(0).U16(static_cast<unsigned>(cols)).U16(0));
  // Advances on text cells only. In kStatement "Date" gets 0, "Libellé" 1, the transfer label 2
  // and "=SUM(A1)" 3.
  unsigned sstIndex = 0;
  for (const XlsCell& c : cells) {
    const unsigned r = static_cast<unsigned>(c.row), col = static_cast<unsigned>(c.col);
    if (c.kind == XlsCell::Text)
      sheet += Record(0x00FD, Bytes().U16(r).U16(col).U16(15).U32(sstIndex++));
    else
      sheet += Record(0x0203, Bytes().U16(r).U16(col)
                                  .U16(c.kind == XlsCell::Date ? 16 : c.kind == XlsCell::DateTime ? 17 : 15)
                                  .F64(c.number));
  }
  sheet += Record(0x000A, Bytes());
  return globals + sheet;
}

// A version 3 compound file holding one "Workbook" stream, kept above the
// 4096 bytes under which a stream would go to the mini stream.
std::string CompoundFile(std::string stream) {
  // The size is raised to 4096 first and then rounded up to whole 512-byte sectors: 5000 bytes
  // take (5000 + 511) / 512 = 10 sectors, or 5120 bytes.
  const std::size_t streamSize = std::max<std::size_t>(stream.size(), 4096);
  stream.resize((streamSize + 511) / 512 * 512, '\0');
  const unsigned streamSectors = static_cast<unsigned>(stream.size() / 512);
  constexpr unsigned kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;

  // The header has to fill exactly 512 bytes, because sector 0 begins right after it: 76 bytes of
  // fields and then 109 FAT sector slots of 4 bytes each.
  Bytes header;
  header.Raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).Raw(std::string(16, '\0'));
  header.U16(0x3E).U16(3).U16(0xFFFE).U16(9).U16(6).Raw(std::string(6, '\0'));
  header.U32(0).U32(1).U32(1).U32(0).U32(4096).U32(kEnd).U32(0).U32(kEnd).U32(0);
  header.U32(0);  // the FAT is sector 0
  for (int i = 1; i < 109; ++i) header.U32(kFree);

  Bytes fat;
  fat.U32(kFatSect).U32(kEnd);  // sector 1: the directory
  // Stream sectors start at 2, so entry 2 + i points to the next sector and the last one ends the
  // chain. With 8 sectors, entries 2 to 8 hold 3 to 9 and entry 9 holds the end mark. The single
  // FAT sector has 128 entries, which limits the stream to 126 sectors.
  for (unsigned i = 0; i < streamSectors; ++i) fat.U32(i + 1 == streamSectors ? kEnd : 2 + i + 1);
  while (fat.size() < 512) fat.U32(kFree);

  // Makes one 128-byte directory entry. The name field is 64 bytes with its terminator, so a name
  // may have at most 31 characters; the stored length counts bytes including the terminator, 18
  // for "Workbook".
  auto entry = [](const std::string& name, unsigned type, unsigned child, unsigned start, unsigned size) {
    Bytes e;
    e.Wide(name).U16(0);
    e.Raw(std::string(64 - e.size(), '\0'));
    e.U16(static_cast<unsigned>(name.size() * 2 + 2)).U8(type).U8(1);
    e.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(child);
    e.Raw(std::string(16 + 4 + 16, '\0'));
    e.U32(start).U32(size).U32(0);
    return e.str();
  };
  // The root's child is entry 1, the stream, whose chain starts at sector 2. Its size is the one
  // before rounding up to sectors.
  std::string dir = entry("Root Entry", 5, 1, kEnd, 0) +
                    entry("Workbook", 2, 0xFFFFFFFF, 2, static_cast<unsigned>(streamSize));
  dir.resize(512, '\0');
  // Unused directory entries have no sibling or child.
  for (std::size_t at = 256; at < 512; at += 128)
    for (std::size_t k : {68u, 72u, 76u}) std::memset(&dir[at + k], 0xFF, 4);
  // This order must match the numbers used above: FAT in sector 0, directory in sector 1, stream
  // from sector 2.
  return header.str() + fat.str() + dir + stream;
}

// Gives each test a folder named after it, created before the test and removed with its files
// afterwards.
class XlsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs each case in its own process at the same time as the
    // others: a folder shared by name would be removed under a running case.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("velmora_xls_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return PathToUtf8(dir_ / name);
  }
  std::filesystem::path dir_;
};

// Positions count from 0 here and from 1 in the Sheet read back. Serial 40973 is 5 March 2012, and
// the fraction .4375 of a day is 10:30. The text starting with an equals sign must stay text.
const std::vector<XlsCell> kStatement = {
    {0, 0, XlsCell::Text, "Date", 0},          {0, 1, XlsCell::Text, "Libell\xe9", 0},
    {1, 0, XlsCell::Date, "", 40973},          {1, 1, XlsCell::Text, "Virement re\xe7u", 0},
    {1, 2, XlsCell::Number, "", 1250.5},       {1, 3, XlsCell::Number, "", -3},
    {2, 0, XlsCell::DateTime, "", 40974.4375},     {2, 1, XlsCell::Text, "=SUM(A1)", 0},
};

TEST_F(XlsFile, FirstSheetWithTextsNumbersAndDates) {
  Sheet s;
  std::string error;
  ASSERT_TRUE(ReadFirstSheet(Write("statement.xls", CompoundFile(BiffStream("Relev\xe9", kStatement, false))), s,
                             error))
      << error;
  EXPECT_EQ(s.name, "Relevé");
  EXPECT_EQ(s.At(1, 1).text, "Date");
  EXPECT_EQ(s.At(1, 2).text, "Libellé");
  EXPECT_EQ(s.At(2, 1).kind, Cell::Date);
  EXPECT_EQ(s.At(2, 1).date, EncodeDate(2012, 3, 5));
  EXPECT_EQ(s.At(2, 2).text, "Virement reçu");
  EXPECT_EQ(s.At(2, 3).kind, Cell::Number);
  EXPECT_EQ(s.At(2, 3).number, 1250.5);
  EXPECT_EQ(s.At(2, 4).number, -3);
  EXPECT_EQ(s.At(3, 1).ToText(), "06/03/2012 10:30:00");
  EXPECT_EQ(s.At(3, 2).kind, Cell::Text);
  EXPECT_EQ(s.At(3, 2).text, "=SUM(A1)");
  EXPECT_TRUE(s.At(3, 3).IsEmpty());

  ReadLimits block;
  // The block keeps two texts from row 1 and the date and label from row 2, hence 4 cells. Reusing
  // the same Sheet also shows that the cells of the first read are gone.
  block.lastRow = 2;
  block.lastColumn = 2;
  ASSERT_TRUE(ReadFirstSheet(PathToUtf8(dir_ / "statement.xls"), s, error, block)) << error;
  EXPECT_EQ(s.CellCount(), 4u);
}

// The 1904 date system starts 1462 days later, so 39511 here is the same day as 40973 in the other
// test: 39511 + 1462 = 40973.
TEST_F(XlsFile, Date1904WorkbooksShiftTheirDates) {
  Sheet s;
  std::string error;
  const std::vector<XlsCell> cells = {{0, 0, XlsCell::Date, "", 39511}};
  ASSERT_TRUE(ReadFirstSheet(Write("d1904.xls", CompoundFile(BiffStream("S", cells, true))), s, error)) << error;
  EXPECT_EQ(s.At(1, 1).date, EncodeDate(2012, 3, 5));
}

}  // namespace
}  // namespace velmora
