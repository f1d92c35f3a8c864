/*
 * Checks, against a real folder on disk, that a save replaces its target completely or leaves it
 * as it was. The fixture creates a fresh folder for a test and removes it afterwards; the tests
 * compare both the bytes read back and the folder's listing, so a forgotten temporary file fails
 * them too. The streamed form is driven as Open, Write, Commit, and the data stays in a temporary
 * file beside the target until Commit puts it in place.
 */
#include "protocol/saveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that share the system's temp folder apart.
    dir_ = fs::temp_directory_path() / ("velmora-savefile-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the tests compare
    // them with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(SaveFileTest, WritesANewFileOrReplacesTheOldOneWhole) {
  // The explicit length 4 keeps the leading NUL, at which a plain C string would end; the \r\n
  // would reveal text-mode translation.
  const std::string bytes = std::string("\x00\xFF\r\n", 4) + std::string(200000, 'a');
  std::string error;
  ASSERT_TRUE(WriteFileWhole(dir_ / "a.xml", bytes, error)) << error;
  EXPECT_EQ(Read(dir_ / "a.xml"), bytes);
  // The second content is far shorter than the first, so writing over the old bytes without
  // replacing the file would leave a tail of 'a's.
  ASSERT_TRUE(WriteFileWhole(dir_ / "a.xml", "short", error)) << error;
  EXPECT_EQ(Read(dir_ / "a.xml"), "short");
  // A name with accents, held as UTF-8 like every path of the program.
  const fs::path accented = dir_ / fs::path(u8"relev\u00e9.pdf");
  ASSERT_TRUE(CopyFileWhole(dir_ / "a.xml", accented, error)) << error;
  EXPECT_EQ(Read(accented), "short");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.xml", accented.filename().string()}));
}

TEST_F(SaveFileTest, AFailureKeepsTheTargetAndLeavesNoTemporaryFile) {
  Put(dir_ / "kept.pdf", "the good copy");
  std::string error;

  // The final move fails: a folder holds the target's name.
  fs::create_directories(dir_ / "folder.pdf" / "inner");
  EXPECT_FALSE(WriteFileWhole(dir_ / "folder.pdf", "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.pdf" / "inner"));

  // The folder does not exist: nothing can be created.
  error.clear();
  EXPECT_FALSE(WriteFileWhole(dir_ / "missing" / "kept.pdf", "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  // The source of a copy is missing: the target stays.
  EXPECT_FALSE(CopyFileWhole(dir_ / "none.pdf", dir_ / "kept.pdf", error));

  // The writer gives up half way (a transfer that failed): never committed.
  {
    // The block ends without Commit, so the destructor has to drop the temporary file; the listing
    // at the end of the test proves it.
    SaveFile file(dir_ / "kept.pdf");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("%PDF-partial"));
    EXPECT_TRUE(fs::exists(file.tempPath()));
  }
  {
    SaveFile file(dir_ / "kept.pdf");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("%PDF-partial"));
    file.Discard();
    EXPECT_FALSE(file.Write("more"));
    EXPECT_FALSE(file.Commit());
  }

  EXPECT_EQ(Read(dir_ / "kept.pdf"), "the good copy");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.pdf", "kept.pdf"}));
}

TEST_F(SaveFileTest, AFileWrittenByNameByAnotherWriterIsCommittedToo) {
  Put(dir_ / "book.xlsx", "old");
  SaveFile file(dir_ / "book.xlsx");
  ASSERT_TRUE(file.Open());
  // Lets go of the object's own stream so that another writer can open the temporary file by name;
  // Commit then puts in place whatever that file holds.
  file.ReleaseStream();
  Put(file.tempPath(), "written by the library");
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_EQ(Read(dir_ / "book.xlsx"), "written by the library");
  EXPECT_EQ(Listing(), std::vector<std::string>{"book.xlsx"});
}

TEST_F(SaveFileTest, TemporaryNamesAreUniqueAndBesideTheTarget) {
  const fs::path target = dir_ / "velmora_settings.xml";
  std::set<fs::path> names;
  for (int i = 0; i < 2000; ++i) {
    const fs::path temp = UniqueTempPathBeside(target);
    EXPECT_EQ(temp.parent_path(), dir_);
    // rfind with position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(temp.filename().string().rfind("velmora_settings.xml.", 0), 0u) << temp;
    names.insert(temp);
  }
  EXPECT_EQ(names.size(), 2000u);

  // Two writers of one file at once never share a temporary file; each
  // result is whole.
  SaveFile first(target), second(target);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  EXPECT_NE(first.tempPath(), second.tempPath());
  ASSERT_TRUE(first.Write("first writer"));
  ASSERT_TRUE(second.Write("second writer"));
  // The later commit wins: the target goes from the first text to the second, never to a mixture.
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Read(target), "first writer");
  ASSERT_TRUE(second.Commit());
  EXPECT_EQ(Read(target), "second writer");
  EXPECT_EQ(Listing(), std::vector<std::string>{"velmora_settings.xml"});
}

}  // namespace
}  // namespace velmora
