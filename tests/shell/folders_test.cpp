#include "shell/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ShellFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("velmora_folders_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    SetFolderOverride(FolderKind::LocalData, {});
    SetFolderOverride(FolderKind::Temp, {});
    SetFolderOverride(FolderKind::Program, {});
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(ShellFolders, OverridesWin) {
  SetFolderOverride(FolderKind::LocalData, root / "data");
  SetFolderOverride(FolderKind::Temp, root / "tmp");
  SetFolderOverride(FolderKind::Program, root / "bin");
  EXPECT_EQ(LocalDataFolder(), root / "data");
  EXPECT_EQ(TempFolder(), root / "tmp");
  EXPECT_EQ(ProgramFolder(), root / "bin");
  SetFolderOverride(FolderKind::LocalData, {});
  EXPECT_NE(LocalDataFolder(), root / "data");
}

TEST_F(ShellFolders, DefaultLocalDataFolderEndsInKerbridge) {
  EXPECT_EQ(LocalDataFolder().filename(), "Kerbridge");
  EXPECT_FALSE(TempFolder().empty());
  EXPECT_FALSE(ProgramFolder().empty());
}

#ifndef _WIN32
TEST_F(ShellFolders, XdgDataHomeIsUsedOnLinux) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  EXPECT_EQ(LocalDataFolder(), root / "xdg" / "Kerbridge");
  setenv("VELMORA_DATA_DIR", (root / "env").c_str(), 1);
  EXPECT_EQ(LocalDataFolder(), root / "env");
  unsetenv("VELMORA_DATA_DIR");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}
#endif

TEST_F(ShellFolders, EnsureLocalDataFolderCreatesOrReports) {
  std::string error;
  SetFolderOverride(FolderKind::LocalData, root / "a" / "b");
  EXPECT_TRUE(EnsureLocalDataFolder(error));
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  EXPECT_TRUE(EnsureLocalDataFolder(error));  // already there

  std::ofstream(root / "plainfile") << "x";
  SetFolderOverride(FolderKind::LocalData, root / "plainfile" / "sub");
  EXPECT_FALSE(EnsureLocalDataFolder(error));
  EXPECT_EQ(error, "Can not create " + (root / "plainfile" / "sub").string());
}

}  // namespace
}  // namespace velmora
