// The password change (200) keeps only what every later request can be
// signed with: Windows-1252 characters, no control characters, at most 128
// characters however many bytes they take.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/session.h"
#include "service/demoSeed.h"
#include "service/serviceCore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ServicePasswordChange : public ::testing::Test {
 protected:
  fs::path dir;
  std::unique_ptr<ServiceCore> core;

  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("velmora_service_password_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServiceConfig config;
    config.dbPath = (dir / "password.sqlite").string();
    std::string error;
    core = ServiceCore::Open(config, error);
    ASSERT_TRUE(core) << error;
    std::vector<DemoLogin> logins;
    ASSERT_TRUE(SeedDemo(*core, DemoPasswords{}, logins, error)) << error;
  }
  void TearDown() override {
    core.reset();
    fs::remove_all(dir);
  }

  // The answer's code; data is UTF-8 (character references pass as they are).
  int Run(const std::string& password, int command, const std::string& data = "") {
    Session s;
    s.loginName = "boulangerie";
    s.loginPassword = password;
    TAnswerHeader h;
    if (!ParseAnswerHeader(core->HandleCommand(BuildEnvelope(s, nullptr, command, data)).body, h)) return -1;
    return h.code;
  }
};

TEST_F(ServicePasswordChange, KeepsOnlyWhatCanBeSigned) {
  const std::string longest(128, 'a'), eacute = "\xC3\xA9";
  std::string manyBytes;
  for (int i = 0; i < 128; ++i) manyBytes += eacute;  // 128 characters, 256 bytes
  const struct Case {
    const char* what;
    std::string sent;      // as the request carries it
    std::string password;  // what signs afterwards, when kept
  } kept[] = {
      {"accents and the euro sign", "Caf\xC3\xA9-\xE2\x82\xAC-\xC5\x93", "Caf\xC3\xA9-\xE2\x82\xAC-\xC5\x93"},
      {"a real question mark", "?", "?"},
      {"128 characters", longest, longest},
      {"128 characters of two bytes each", manyBytes, manyBytes},
      {"blanks around are trimmed", "  lettres  ", "lettres"},
      {"as a character reference", "&#xE9;t&#233;", "\xC3\xA9t\xC3\xA9"},
  };
  std::string current = DemoPasswords{}.subscriber;
  for (const auto& c : kept) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(current, 200, "<newpassword>" + c.sent + "</newpassword>"), 0);
    EXPECT_EQ(Run(c.password, 1), 0);
    current = c.password;
  }

  const struct Refused {
    const char* what;
    std::string sent;
    std::string wouldSign;  // what would open the account had it been kept
  } refused[] = {
      {"a character outside Windows-1252", "&#x4E2D;&#x6587;&#x5B57;", "???"},
      {"outside the basic plane", "a&#x1F600;", "a?"},
      {"129 characters", std::string(129, 'b'), std::string(129, 'b')},
      {"tab", "a&#9;b", "a\tb"},
      {"DEL", "a&#x7F;b", "a\x7F" "b"},
      {"C1 control", "a&#x85;b", "a\xC2\x85" "b"},
      {"an undefined Windows-1252 byte", "a&#x81;b", "a\xC2\x81" "b"},
      {"blanks only", "   ", ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(current, 200, "<newpassword>" + c.sent + "</newpassword>"), kErrInvalid);
    if (!c.wouldSign.empty()) {
      EXPECT_EQ(Run(c.wouldSign, 1), kErrLogin);
    }
    // The password in force is unchanged.
    ASSERT_EQ(Run(current, 1), 0);
  }
}

}  // namespace
}  // namespace velmora
