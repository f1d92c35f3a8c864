/*
 * Checks which folder the shell picks when an override, an environment variable or a default could
 * each decide it. The fixture gives each test an empty scratch directory, and the expected paths
 * are mostly built below it. Overrides outlive the call that sets them, so the fixture clears them
 * after each test. Tests that depend on environment variables change them through a scope guard
 * and are built only outside Windows.
 */
#include "shell/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Sets an environment variable for one scope, then puts back what was there.
class ScopedEnv {
 public:
  // The old value is copied before set() runs, because setenv may invalidate the pointer getenv
  // returned. Only the pointer to the name is kept, so the name must outlive the object; string
  // literals do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    set(value);
  }
  ~ScopedEnv() {
    // A variable that was unset is removed again rather than left as an empty string.
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  void set(const std::string& value) { setenv(name_, value.c_str(), 1); }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};
#endif

class ShellFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests do not share a directory; remove_all then
    // clears what an interrupted run left there.
    root = fs::temp_directory_path() /
           ("velmora_folders_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    // An empty path drops the override.
    SetFolderOverride(FolderKind::LocalData, {});
    SetFolderOverride(FolderKind::Temp, {});
    SetFolderOverride(FolderKind::Program, {});
    SetFolderOverride(FolderKind::User, {});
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

TEST_F(ShellFolders, UpdatesGoBesideTheProgramWhateverTheStartingFolder) {
  // Started from elsewhere: the current directory is not where the program is.
  EXPECT_EQ(UpdateFolder(root / "install"), root / "install");
  // With a Program override the argument no longer counts: "install" goes in and "portable" comes
  // out.
  SetFolderOverride(FolderKind::Program, root / "portable");
  EXPECT_EQ(UpdateFolder(root / "install"), root / "portable");
}

TEST_F(ShellFolders, DefaultLocalDataFolderEndsInKerbridge) {
  EXPECT_EQ(LocalDataFolder().filename(), "Kerbridge");
  EXPECT_FALSE(TempFolder().empty());
  EXPECT_FALSE(ProgramFolder().empty());
}

#ifndef _WIN32
TEST_F(ShellFolders, XdgDataHomeIsUsedOnLinux) {
  ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());
  EXPECT_EQ(LocalDataFolder(), root / "xdg" / "Kerbridge");
  // XDG_DATA_HOME is still set here, so this shows VELMORA_DATA_DIR taking precedence. Its value
  // is used whole, without "Kerbridge" appended.
  ScopedEnv data("VELMORA_DATA_DIR", (root / "env").string());
  EXPECT_EQ(LocalDataFolder(), root / "env");
}

// The layout settings file stays out of a temporary folder that every user
// of the machine may write into.
TEST_F(ShellFolders, LayoutSettingsLeaveASharedTemporaryFolder) {
  fs::create_directories(root / "shared");
  fs::create_directories(root / "private");
  // Permissions are set explicitly because the umask can narrow what create_directories grants.
  fs::permissions(root / "shared", fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(root / "private", fs::perms::owner_all);
  EXPECT_TRUE(IsSharedWithOtherUsers(root / "shared"));
  EXPECT_FALSE(IsSharedWithOtherUsers(root / "private"));
  SetFolderOverride(FolderKind::User, root / "user");

  ScopedEnv tmp("TMPDIR", (root / "shared").string());
  EXPECT_EQ(LayoutSettingsFolder(), root / "user");
  tmp.set((root / "private").string());
  EXPECT_EQ(LayoutSettingsFolder(), root / "private");
  // A folder the user chose is used as it is.
  tmp.set((root / "shared").string());
  // TMPDIR names the same shared folder, so only the override explains the result changing from
  // "user" to "shared".
  SetFolderOverride(FolderKind::Temp, root / "shared");
  EXPECT_EQ(LayoutSettingsFolder(), root / "shared");
}

TEST_F(ShellFolders, TheUserFolderIsTheUsersConfiguration) {
  ScopedEnv config("XDG_CONFIG_HOME", (root / "config").string());
  EXPECT_EQ(UserFolder(), root / "config" / "Kerbridge");
}
#endif

TEST_F(ShellFolders, EnsureLocalDataFolderCreatesOrReports) {
  std::string error;
  SetFolderOverride(FolderKind::LocalData, root / "a" / "b");
  EXPECT_TRUE(EnsureLocalDataFolder(error));
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  EXPECT_TRUE(EnsureLocalDataFolder(error));  // already there

  // The unnamed stream closes at the end of the statement. A regular file as parent makes creating
  // "sub" fail whatever the user's rights.
  std::ofstream(root / "plainfile") << "x";
  SetFolderOverride(FolderKind::LocalData, root / "plainfile" / "sub");
  EXPECT_FALSE(EnsureLocalDataFolder(error));
  EXPECT_EQ(error, "Can not create " + (root / "plainfile" / "sub").string());
}

}  // namespace
}  // namespace velmora
