/*
 * Checks that InstallBuild either puts the new build in place or leaves the old client as it was.
 * Each table row picks how the old client is kept and which file operation FailingOps refuses,
 * then one test body checks the folder for success and failure alike. Two further tests use the
 * real file operations, for a first install and for leftovers of an interrupted run.
 */
#include "updater/installFiles.h"

#include <gtest/gtest.h>

#include "tests/updater/failingOps.h"
#include "tests/updater/updaterFolder.h"

namespace velmora {
namespace {

using testing::FailingOps;
using testing::Refuse;
using testing::UpdaterFolder;

// One row: how the old client is kept, the step that is refused, and the result InstallBuild must
// return.
struct InstallCase {
  const char* name;
  KeepOldBy keep;
  Refuse refuse;
  bool staleBackup;  // a backup left by an earlier run that could not remove it
  bool installed;
};
void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class InstallBuildCases : public ::testing::TestWithParam<InstallCase> {};

TEST_P(InstallBuildCases, NewClientInPlaceOrOldOneIntact) {
  const InstallCase& c = GetParam();
  UpdaterFolder dir;
  dir.WriteClient("velmora", "old build");
  dir.Write("newver.dat", "new build");
  if (c.staleBackup) dir.Write("velmora.old", "older build");
  // FailingOps recognises the renames to refuse by comparing paths, so it needs the same client
  // path as InstallBuild.
  FailingOps ops(dir / "velmora", c.refuse);

  EXPECT_EQ(InstallBuild(dir / "newver.dat", dir / "velmora", ops, c.keep), c.installed);

  EXPECT_EQ(dir.Read("velmora"), c.installed ? "new build" : "old build");
  // These checks hold for both outcomes. The client must be runnable, the download must still be
  // there because it is copied and not moved, and no staging file may remain, even when a refused
  // copy left part of one.
  EXPECT_TRUE(dir.Runnable("velmora"));
  EXPECT_EQ(dir.Read("newver.dat"), "new build");
  EXPECT_FALSE(dir.Has("velmora.new"));
  // The old client is kept only where it could not be removed.
  EXPECT_EQ(dir.Has("velmora.old"), c.refuse == Refuse::RemoveOldBackup);
}

// A refused hard link is no failure, since the install falls back to renaming. RenameIntoClient
// refuses only the move from the staging path, so the backup can still be renamed back. In the
// last row the stale backup cannot be removed, so the install fails and velmora keeps "old build".
INSTANTIATE_TEST_SUITE_P(
    Updater, InstallBuildCases,
    ::testing::Values(
        InstallCase{"LinkedBackup", KeepOldBy::HardLink, Refuse::Nothing, false, true},
        InstallCase{"RenamedAside", KeepOldBy::RenameAside, Refuse::Nothing, false, true},
        InstallCase{"StaleBackupReplaced", KeepOldBy::RenameAside, Refuse::Nothing, true, true},
        InstallCase{"NoHardLinksFallsBackToRename", KeepOldBy::HardLink, Refuse::Link, false, true},
        InstallCase{"CopyFailsLinked", KeepOldBy::HardLink, Refuse::Copy, false, false},
        InstallCase{"CopyFailsAside", KeepOldBy::RenameAside, Refuse::Copy, false, false},
        InstallCase{"PermissionsRefused", KeepOldBy::HardLink, Refuse::Permissions, false, false},
        InstallCase{"ClientLockedAgainstRename", KeepOldBy::RenameAside, Refuse::RenameClientAside, false, false},
        InstallCase{"ReplaceRefusedLinked", KeepOldBy::HardLink, Refuse::RenameIntoClient, false, false},
        InstallCase{"ReplaceRefusedAsideRestores", KeepOldBy::RenameAside, Refuse::RenameIntoClient, false, false},
        InstallCase{"OldBackupStillInUse", KeepOldBy::RenameAside, Refuse::RemoveOldBackup, true, false}),
    [](const ::testing::TestParamInfo<InstallCase>& i) { return std::string(i.param.name); });

// There is no old client to take permissions from, yet the new one must be runnable.
TEST(InstallBuild, FirstInstallIsRunnable) {
  UpdaterFolder dir;
  dir.Write("newver.dat", "new build");
  ASSERT_TRUE(InstallBuild(dir / "newver.dat", dir / "velmora", RealInstallFileOps(), DefaultKeepOldBy()));
  EXPECT_EQ(dir.Read("velmora"), "new build");
  EXPECT_TRUE(dir.Runnable("velmora"));
  // Just newver.dat and velmora: neither a staging file nor a backup stays behind.
  EXPECT_EQ(dir.FileCount(), 2u);
}

TEST(InstallBuild, HalfWrittenStagingFromAnInterruptedRunIsReplaced) {
  UpdaterFolder dir;
  dir.WriteClient("velmora", "old build");
  dir.Write("newver.dat", "new build");
  // A cut-off "new build". The install must write the whole file again rather than use or extend
  // this one.
  dir.Write("velmora.new", "new bu");
  ASSERT_TRUE(InstallBuild(dir / "newver.dat", dir / "velmora", RealInstallFileOps(), DefaultKeepOldBy()));
  EXPECT_EQ(dir.Read("velmora"), "new build");
  EXPECT_EQ(dir.FileCount(), 2u);
}

}  // namespace
}  // namespace velmora
