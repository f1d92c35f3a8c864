/*
 * Drives the updater's steps by calling the timer handler directly, so no timer or window is
 * needed. RunTicks records result, progress and label after each tick, and the tests compare them
 * with the files in a temporary folder. Three ticks only wait; from the fourth on, each tick tries
 * to install until one succeeds or the sixth try fails. A success is followed by one tick that
 * shows "Finished" and one that asks for the client to be started.
 */
#include "updater/updateSteps.h"

#include <gtest/gtest.h>

#include "tests/updater/failingOps.h"
#include "tests/updater/updaterFolder.h"

namespace velmora {
namespace {

using testing::FailingOps;
using testing::Refuse;
using testing::UpdaterFolder;
using Tick = TUpdateSteps::TickResult;

const std::string kClient(ClientExecutableName());

// The arguments as main gets them, with the program's name first.
struct ArgsCase {
  std::vector<std::string> args;
  bool valid;
};
void PrintTo(const ArgsCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << '"' << a << "\" ";
}

class UpdaterArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(UpdaterArguments, GoesOnOnlyWithNewverAndABuild) {
  EXPECT_EQ(UpdaterArgumentsValid(GetParam().args), GetParam().valid);
}

// The word newver must come second, in lower case, with another argument after it. Further
// arguments are ignored, and an empty list is refused rather than read past its end.
INSTANTIATE_TEST_SUITE_P(
    Updater, UpdaterArguments,
    ::testing::Values(ArgsCase{{"velmora-updater", "newver", "206"}, true},
                      // The build's value is not read, only its presence.
                      ArgsCase{{"velmora-updater", "newver", ""}, true},
                      ArgsCase{{"velmora-updater", "newver", "206", "extra"}, true},
                      ArgsCase{{"velmora-updater", "newver"}, false},
                      ArgsCase{{"velmora-updater"}, false},
                      ArgsCase{{}, false},
                      ArgsCase{{"velmora-updater", "Newver", "206"}, false},
                      ArgsCase{{"velmora-updater", "206", "newver"}, false}));

// One tick at a time, with what the window would show after it.
struct TickSeen {
  Tick result;
  int progress;
  std::string label;
};

// The steps object holds only its current progress and label, so both are copied after each tick.
std::vector<TickSeen> RunTicks(TUpdateSteps& steps, int count) {
  std::vector<TickSeen> seen;
  for (int i = 0; i < count; ++i) {
    Tick r = steps.Timer1Timer();
    seen.push_back({r, steps.progress(), steps.label()});
  }
  return seen;
}

TEST(UpdateSteps, InstallsAfterThreeTicksAndStartsTheClientAtTheSixth) {
  UpdaterFolder dir;
  dir.WriteClient(kClient, "old build");
  dir.Write("newver.dat", "new build");
  TUpdateSteps steps(dir.dir());
  EXPECT_EQ(steps.label(), "Please wait...");
  EXPECT_EQ(steps.progress(), 0);

  std::vector<TickSeen> waiting = RunTicks(steps, 3);
  EXPECT_EQ(waiting[0].progress, 25);
  EXPECT_EQ(waiting[1].progress, 50);
  EXPECT_EQ(waiting[2].progress, 75);
  // The bar has reached 75 but nothing is installed yet; that happens at the fourth tick.
  EXPECT_EQ(dir.Read(kClient), "old build");

  std::vector<TickSeen> rest = RunTicks(steps, 3);
  EXPECT_EQ(rest[0].result, Tick::Running);
  EXPECT_EQ(rest[0].progress, 100);
  // The bar is full one tick before the label changes.
  EXPECT_EQ(rest[0].label, "Please wait...");
  EXPECT_EQ(rest[1].result, Tick::Running);
  EXPECT_EQ(rest[1].label, "Finished");
  EXPECT_EQ(rest[1].progress, 100);
  EXPECT_EQ(rest[2].result, Tick::StartClient);

  EXPECT_EQ(dir.Read(kClient), "new build");
  EXPECT_TRUE(dir.Runnable(kClient));
  EXPECT_EQ(steps.ClientPath(), dir / kClient);
  EXPECT_EQ(steps.failures(), 0);
  // The download stays; the client it came from removes it.
  EXPECT_EQ(dir.Read("newver.dat"), "new build");
}

TEST(UpdateSteps, ADownloadThatArrivesLateIsInstalledAtTheNextTick) {
  UpdaterFolder dir;
  dir.WriteClient(kClient, "old build");
  TUpdateSteps steps(dir.dir());
  // Three waiting ticks and one try that finds no download, hence one failure. The next three
  // ticks install, show "Finished" and start the client: a failed try does not begin the wait
  // again.
  RunTicks(steps, 4);
  EXPECT_EQ(steps.failures(), 1);
  dir.Write("newver.dat", "new build");
  std::vector<TickSeen> rest = RunTicks(steps, 3);
  EXPECT_EQ(rest.back().result, Tick::StartClient);
  EXPECT_EQ(dir.Read(kClient), "new build");
}

// One cause of failure: whether newver.dat is there, and which file operation is refused.
struct FailureCase {
  const char* name;
  bool download;
  Refuse refuse;
  bool copyError;  // the reason names both files; a missing download gives none
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class UpdateFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UpdateFailures, SixFailedInstallsEndWithTheMessageAndTheOldClient) {
  const FailureCase& c = GetParam();
  UpdaterFolder dir;
  dir.WriteClient(kClient, "old build");
  if (c.download) dir.Write("newver.dat", "new build");
  FailingOps ops(dir / kClient, c.refuse);
  // The way of keeping the old client is fixed here, because the ClientLocked row refuses a rename
  // that happens only when the client is moved aside.
  TUpdateSteps steps(dir.dir(), ops, KeepOldBy::RenameAside);

  // Three waiting ticks plus six tries make nine, so the first eight still report Running and the
  // ninth gives up.
  std::vector<TickSeen> seen = RunTicks(steps, 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)].result, Tick::Running) << i;
  // The fourth tick is the first failed try: the bar stays at 75 instead of going to 100.
  EXPECT_EQ(seen[3].progress, 75);
  EXPECT_EQ(seen[7].label, "Please wait...");
  EXPECT_EQ(seen[8].result, Tick::Failed);
  EXPECT_EQ(seen[8].label, "ERROR 2");
  EXPECT_EQ(steps.failures(), 6);

  // The text is compared exactly, with the two spaces after "copy" and the carriage return below.
  // Without a download the message ends right after that carriage return.
  const std::string reason = c.copyError ? "Can not copy  " + (dir / "newver.dat").string() + " to " +
                                               (dir / kClient).string()
                                         : "";
  EXPECT_EQ(steps.ErrorMessage(), "Error during update \r" + reason);

  // Ticks still queued once it gave up change nothing.
  EXPECT_EQ(steps.Timer1Timer(), Tick::Running);
  EXPECT_EQ(steps.failures(), 6);

  // Six tries must leave no trace. In the ReplaceRefused row each try moves the client aside and
  // has to bring it back, and in the Copy row each leaves part of a staging file to remove.
  EXPECT_EQ(dir.Read(kClient), "old build");
  EXPECT_TRUE(dir.Runnable(kClient));
  EXPECT_FALSE(dir.Has(kClient + ".new"));
  EXPECT_FALSE(dir.Has(kClient + ".old"));
}

INSTANTIATE_TEST_SUITE_P(
    Updater, UpdateFailures,
    ::testing::Values(FailureCase{"MissingDownload", false, Refuse::Nothing, false},
                      FailureCase{"ClientLocked", true, Refuse::RenameClientAside, true},
                      FailureCase{"FolderRefusesTheNewFile", true, Refuse::Copy, true},
                      FailureCase{"ReplaceRefused", true, Refuse::RenameIntoClient, true}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace velmora
