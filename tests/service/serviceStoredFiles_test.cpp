// What the service stores on disk is readable by its own user only, under
// any umask: the document and logo folders, every file in them, the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/session.h"
#include "service/demoLogo.h"
#include "service/demoSeed.h"
#include "service/serviceCore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool OthersShutOut(const fs::path& p) {
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  return (fs::status(p).permissions() & others) == fs::perms::none;
}

TEST(ServiceStoredFiles, ReadableByTheServicesUserOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files take their folder's access rights";
#endif
  const fs::path dir = fs::temp_directory_path() /
                       ("velmora_service_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ServiceConfig config;
  config.dbPath = (dir / "files.sqlite").string();
  std::string error;
  auto core = ServiceCore::Open(config, error);
  ASSERT_TRUE(core) << error;
  std::vector<DemoLogin> logins;
  ASSERT_TRUE(SeedDemo(*core, DemoPasswords{}, logins, error)) << error;

  // A logo uploaded by a command, besides those the seed wrote.
  Session s;
  s.loginName = "superviseur";
  s.loginPassword = DemoPasswords{}.superUser;
  const std::string jpeg(reinterpret_cast<const char*>(kDemoLogoJpeg), sizeof kDemoLogoJpeg);
  TAnswerHeader h;
  ASSERT_TRUE(ParseAnswerHeader(
      core->HandleCommand(BuildEnvelope(s, nullptr, 103, "<subs_id>2</subs_id>"), {{"logo", "l.jpg", jpeg}}).body, h));
  ASSERT_EQ(h.code, 0) << h.errMsg;

  const fs::path data = core->Config().dataDir;
  EXPECT_TRUE(OthersShutOut(core->Config().keyFile));
  int files = 0;
  for (const char* folder : {"docs", "logos"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(OthersShutOut(data / folder));
    for (const auto& entry : fs::directory_iterator(data / folder)) {
      EXPECT_TRUE(OthersShutOut(entry.path())) << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 2);
  EXPECT_TRUE(fs::exists(core->LogoPath(2)));
  core.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
