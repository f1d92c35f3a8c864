/*
 * Checks how column layouts are written to and read from an XML file, then the rules for changing
 * a password and for comparing the displayed version. The layout tests build column models in
 * memory, save or hand-write a file in a folder of their own, load it back and compare the models.
 * The bytes are pinned exactly, and a damaged file must leave the columns it did not reach as they
 * were.
 */
#include "shell/layoutSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Common starting model: "label" is hidden while "date" and "amount" are visible, which decides
// the columns that take a width from the list view. Callers change their own copy.
ColumnModel BankColumns() {
  ColumnModel m;
  m.hasColumns = true;
  m.sortColumnId = 2;
  m.columns.push_back(NewColumn(1, 1, "date", false, true, 80, "Date"));
  m.columns.push_back(NewColumn(2, 2, "label", false, false, 200, "Libellé"));
  m.columns.push_back(NewColumn(3, 3, "amount", true, true, 90, "Montant"));
  return m;
}

// Returns null for an unknown id. The pointer aims into the model's own vector, so it must not be
// kept across a change of the columns.
const TVESKColumn* Find(const ColumnModel& m, int id) {
  for (const auto& c : m.columns)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<int> Ids(const ColumnModel& m) {
  std::vector<int> ids;
  for (const auto& c : m.columns) ids.push_back(c.id);
  return ids;
}

TEST(ShellLayoutSettings, FileBytesAreExact) {
  ColumnModel bank = BankColumns();
  ColumnModel none;  // a screen without a column model writes nothing
  ColumnModel clients;
  clients.hasColumns = true;
  clients.columns.push_back(NewColumn(4, 1, "name", false, true, 150, "Nom"));
  // The widths in braces belong to the visible columns in order, skipping hidden ones: 85 goes to
  // column 1 and 95 to column 3, while hidden column 2 keeps its stored 200. Screen 8 passes no
  // widths, so its column is written with the stored 150.
  std::vector<LayoutScreen> screens{{5, &bank, {85, 95}, {}}, {6, &none, {}, {}}, {7, nullptr, {}, {}},
                                    {8, &clients, {}, {}}};
  EXPECT_EQ(BuildLayoutSettings(screens),
            "<modules>\r"
            "<module id=\"5\" sortid=\"2\">\r"
            "<col id=\"1\" width=\"85\"  checked=\"1\" numeric=\"0\"/>\r"
            "<col id=\"2\" width=\"200\"  checked=\"0\" numeric=\"0\"/>\r"
            "<col id=\"3\" width=\"95\"  checked=\"1\" numeric=\"1\"/>\r"
            "</module>\r"
            "<module id=\"8\" sortid=\"0\">\r"
            "<col id=\"4\" width=\"150\"  checked=\"1\" numeric=\"0\"/>\r"
            "</module>\r"
            "</modules>\r\n");
  // Even without screens the root element is written, so the file stays well formed.
  EXPECT_EQ(BuildLayoutSettings({}), "<modules>\r</modules>\r\n");
}

class ShellLayoutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests of this fixture apart when they run side by side.
    // Clearing the folder first drops what an aborted run may have left.
    dir = fs::temp_directory_path() /
          ("velmora_layout_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / std::string(kLayoutSettingsFileName);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // bytes are there for the load that follows.
  void WriteRaw(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string ReadRaw() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir, file;
};

TEST_F(ShellLayoutFile, RoundTripRestoresVisibilityWidthAndOrder) {
  ColumnModel saved = BankColumns();
  // The user moved "amount" first and hid "date".
  std::swap(saved.columns[0], saved.columns[2]);
  saved.columns[2].visible = false;
  // After the swap and the hiding, "amount" is the one visible column, so the single width 111 is
  // meant for it, not for the first column of the original model.
  std::vector<LayoutScreen> out{{5, &saved, {111}, {}}};
  ASSERT_TRUE(SaveLayoutSettings(file, out));

  ColumnModel fresh = BankColumns();
  int applied = 0;
  std::vector<LayoutScreen> in{{5, &fresh, {}, [&] { ++applied; }}};
  EXPECT_TRUE(LoadLayoutSettings(file, in));
  EXPECT_EQ(applied, 1);
  // The order comes from the position of the col elements in the file, as no order attribute is
  // written.
  EXPECT_EQ(Ids(fresh), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(fresh.columns[0].width, 111);  // the list view's width of the visible column
  EXPECT_TRUE(fresh.columns[0].numeric);
  EXPECT_FALSE(fresh.columns[1].visible);
  EXPECT_FALSE(fresh.columns[2].visible);
  EXPECT_EQ(fresh.columns[2].width, 80);  // hidden: its stored width
  EXPECT_EQ(fresh.sortColumnId, 2);       // sortid is written, never read back

  // Saving again gives the same bytes: nothing drifts between runs.
  std::string first = ReadRaw();
  // The loaded model is passed with the same width list as the first save; otherwise the
  // comparison of bytes would test different input.
  std::vector<LayoutScreen> again{{5, &fresh, {111}, {}}};
  ASSERT_TRUE(SaveLayoutSettings(file, again));
  EXPECT_EQ(ReadRaw(), first);
  // Saving goes through a neighbouring temporary file, which must be gone once the save has
  // succeeded.
  EXPECT_FALSE(fs::exists(dir / (std::string(kLayoutSettingsFileName) + ".tmp~")));
}

TEST_F(ShellLayoutFile, UnknownModulesAndColumnsChangeNothing) {
  WriteRaw(
      "<modules>\r<module id=\"99\" sortid=\"0\">\r<col id=\"x\" width=\"?\"/>\r</module>\r"
      "<module id=\"5\" sortid=\"0\">\r<col id=\"42\" width=\"10\"  checked=\"1\" numeric=\"1\"/>\r"
      "<col id=\"3\" width=\"70\"  checked=\"0\" numeric=\"1\"/>\r</module>\r</modules>\r\n");
  ColumnModel m = BankColumns();
  std::vector<LayoutScreen> screens{{5, &m, {}, {}}};
  // The damaged column of the unknown module is never read.
  EXPECT_TRUE(LoadLayoutSettings(file, screens));
  // Column 3 is second in the file: order 2, which sorts it beside "label".
  ASSERT_EQ(m.columns.size(), 3u);
  // Column 42 takes the first place in the file although the model has no such id. The orders end
  // up as 1, 2, 2, and the tie leaves "label" ahead of "amount".
  EXPECT_EQ(Ids(m), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(m.columns[2].visible);
  EXPECT_EQ(m.columns[2].width, 70);
  EXPECT_EQ(m.columns[0].width, 80);
}

TEST_F(ShellLayoutFile, ADamagedPieceStopsTheReadingKeepingWhatCameBefore) {
  // The width "wide" is not a number and is the damage here; module 6 behind it is well formed,
  // which shows that the reader stops instead of skipping ahead.
  WriteRaw(
      "<modules>\r<module id=\"5\" sortid=\"0\">\r<col id=\"3\" width=\"70\"  checked=\"1\" numeric=\"1\"/>\r"
      "<col id=\"1\" width=\"wide\"  checked=\"0\" numeric=\"0\"/>\r</module>\r"
      "<module id=\"6\" sortid=\"0\">\r<col id=\"1\" width=\"33\"  checked=\"0\" numeric=\"0\"/>\r</module>\r"
      "</modules>\r\n");
  ColumnModel bank = BankColumns(), other = BankColumns();
  std::vector<LayoutScreen> screens{{5, &bank, {}, {}}, {6, &other, {}, {}}};
  EXPECT_FALSE(LoadLayoutSettings(file, screens));
  // The column read before the damage was applied.
  ASSERT_NE(Find(bank, 3), nullptr);
  // Looked up by id because applying a column can also move it within the model.
  EXPECT_EQ(Find(bank, 3)->width, 70);
  EXPECT_EQ(Find(bank, 1)->width, 80);
  EXPECT_TRUE(other.columns[0].visible);  // the module after it was not read
  EXPECT_EQ(other.columns[0].width, 80);
}

TEST_F(ShellLayoutFile, MissingOrUnreadableFileLeavesDefaults) {
  ColumnModel m = BankColumns();
  std::vector<LayoutScreen> screens{{5, &m, {}, {}}};
  // SetUp creates the folder but not the file, so this is the case of a first run.
  EXPECT_FALSE(LoadLayoutSettings(file, screens));
  for (const char* text : {"", "not xml at all", "<modules><module", "\xff\xfe<\x00m"}) {
    WriteRaw(text);
    EXPECT_FALSE(LoadLayoutSettings(file, screens)) << text;
  }
  EXPECT_EQ(Ids(m), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(m.columns[1].visible);
}

TEST_F(ShellLayoutFile, WritingIsWholeOrNothing) {
  ColumnModel m = BankColumns();
  std::vector<LayoutScreen> screens{{5, &m, {}, {}}};
  // An existing file must be replaced entirely, not appended to or left as it is.
  WriteRaw("previous");
  EXPECT_TRUE(SaveLayoutSettings(file, screens));
  EXPECT_NE(ReadRaw(), "previous");
  // A missing parent folder is an error and is not created on the way.
  EXPECT_FALSE(SaveLayoutSettings(dir / "no_such_folder" / "x.xml", screens));
  EXPECT_FALSE(fs::exists(dir / "no_such_folder"));
  // A folder in the way of the file: the write fails and the folder stays.
  fs::create_directories(dir / "blocked.xml" / "inner");
  EXPECT_FALSE(SaveLayoutSettings(dir / "blocked.xml", screens));
  EXPECT_TRUE(fs::is_directory(dir / "blocked.xml" / "inner"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before comparing. The exact
  // list also proves that the failed saves left no temporary file behind.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"blocked.xml", std::string(kLayoutSettingsFileName)}));
}

TEST(ShellLayoutSettings, ParseListsModulesAndColumns) {
  std::vector<LayoutModuleEntry> modules;
  ASSERT_TRUE(ParseLayoutSettings(
      "<modules><module id=\"2\" sortid=\"1\"><col id=\"1\" width=\"50\"  checked=\"1\" numeric=\"0\"/>"
      "<col id=\"2\" width=\"60\"/></module><module id=\"4\"/></modules>",
      modules));
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].id, 2);
  ASSERT_EQ(modules[0].cols.size(), 2u);
  EXPECT_TRUE(modules[0].cols[0].checked);
  EXPECT_FALSE(modules[0].cols[1].checked);  // no checked attribute: hidden
  EXPECT_EQ(modules[0].cols[1].width, 60);
  // A self-closed module still yields an entry, with an empty column list.
  EXPECT_TRUE(modules[1].cols.empty());
}

// Blank fields are tested before the current password: the all-empty row gives Incomplete although
// "" is not the session's "old". A new password of spaces counts as blank, yet the comparisons do
// not trim, so "new " and "old " are refused. Passed and Incomplete both have an empty message, so
// the message alone cannot tell success from failure.
TEST(ShellPasswordCheck, Rules) {
  struct Case {
    const char *current, *fresh, *confirm, *session;
    PasswordCheck result;
    const char* message;
  };
  const Case cases[] = {
      {"old", "new", "new", "old", PasswordCheck::Passed, ""},
      {"", "", "", "old", PasswordCheck::Incomplete, ""},
      {"old", "  ", "  ", "old", PasswordCheck::Incomplete, ""},
      {"old", "new", "new ", "old", PasswordCheck::NotConfirmed, "Confirmed password is not same"},
      {"old ", "new", "new", "old", PasswordCheck::WrongCurrent, "Password is wrong"},
      {"bad", "new", "new", "old", PasswordCheck::WrongCurrent, "Password is wrong"},
  };
  for (const Case& c : cases) {
    PasswordCheck r = CheckPasswordChange(c.current, c.fresh, c.confirm, c.session);
    EXPECT_EQ(r, c.result) << c.current << "/" << c.fresh << "/" << c.confirm;
    EXPECT_EQ(PasswordCheckMessage(r), c.message);
  }
}

TEST(ShellDisplayedVersion, ExactComparison) {
  // A new store holds no version, so nothing matches until one is set. The comparison is on text:
  // "2.05" and "2.5" differ, and a trailing blank counts.
  MemoryDisplayedVersionStore store;
  EXPECT_FALSE(DisplayedVersionIs(store, "2.05"));
  SetDisplayedVersion(store, "2.05");
  EXPECT_TRUE(DisplayedVersionIs(store, "2.05"));
  EXPECT_FALSE(DisplayedVersionIs(store, "2.05 "));
  EXPECT_FALSE(DisplayedVersionIs(store, "2.5"));
}

}  // namespace
}  // namespace velmora
