// The real velmora-updater, copied into a temporary program folder beside a
// stand-in client (a script that notes how it was started), run from another
// current directory. Shell scripts stand in for the client, so these cases
// need a POSIX shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/updater/updaterFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::UpdaterFolder;

#ifndef _WIN32

// A client build that writes its arguments to a file named after the build.
std::string ClientScript(const std::string& build) {
  return "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started-" + build + "\"\n";
}

class UpdaterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(VELMORA_UPDATER_PROGRAM, dir_ / "velmora-updater");
    fs::permissions(dir_ / "velmora-updater", fs::perms::owner_all);
    dir_.WriteClient("velmora", ClientScript("old"));
  }

  // Runs the updater from the other folder, as the client's own start-up
  // folder would be, and waits for it to end.
  int Run(const std::string& args) {
    const std::string command = "cd '" + elsewhere_.dir().string() + "' && QT_QPA_PLATFORM=offscreen '" +
                                (dir_ / "velmora-updater").string() + "' " + args + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // The stand-in client runs detached from the updater: wait for its note,
  // whole (the shell creates the file before it writes the line).
  bool WaitFor(const std::string& name) {
    auto written = [&] { return dir_.Has(name) && dir_.Read(name).ends_with('\n'); };
    for (int i = 0; i < 200 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return written();
  }

  UpdaterFolder dir_;
  UpdaterFolder elsewhere_;
};

TEST_F(UpdaterProgram, ReplacesTheClientBesideItAndStartsIt) {
  dir_.Write("newver.dat", ClientScript("206"));
  ASSERT_EQ(Run("newver 206"), 0);
  ASSERT_TRUE(WaitFor("started-206"));
  EXPECT_EQ(dir_.Read("started-206"), "shot\n");
  EXPECT_EQ(dir_.Read("velmora"), ClientScript("206"));
  EXPECT_TRUE(dir_.Has("newver.dat"));
  EXPECT_FALSE(dir_.Has("started-old"));
  EXPECT_EQ(elsewhere_.FileCount(), 0u);
}

TEST_F(UpdaterProgram, WrongArgumentsEndItAtOnceChangingNothing) {
  dir_.Write("newver.dat", ClientScript("206"));
  for (const char* args : {"", "newver", "update 206"}) {
    EXPECT_EQ(Run(args), 0) << args;
    EXPECT_EQ(dir_.Read("velmora"), ClientScript("old")) << args;
  }
  EXPECT_EQ(dir_.FileCount(), 3u);
}

#endif

}  // namespace
}  // namespace velmora
