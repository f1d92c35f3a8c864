/*
 * Checks the rules of the client's self-update: when a build is offered, what is posted to the
 * service, how the downloaded file is verified and which step follows. Files are real ones in a
 * temporary folder, because the checksum and signature functions read from a path. The checksum
 * leads to an update step, while the signature is judged separately against a public key that the
 * tests generate.
 */
#include "shell/updateRules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/cp1252.h"
#include "protocol/md5.h"
#include "shell/updateSignature.h"
#include "tests/shell/updateTestKey.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Folder that lives as long as one test. It must be created inside a running test, since the path
// uses the current test's name; the random seed is added to keep different runs apart.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("velmora-update-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload does not throw on a file system error, which would end the program
    // if it left a destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }

 private:
  fs::path path_;
};

TEST(UpdateRules, OnlyANewerBuildIsOffered) {
  // The limit lies between 205 and 206: an equal build is not offered again, and zero or negative
  // numbers are refused as well.
  const struct {
    int appVer;
    bool offered;
  } cases[] = {{0, false}, {-1, false}, {204, false}, {205, false}, {206, true}, {1000, true}};
  for (const auto& c : cases) EXPECT_EQ(UpdateOffered(c.appVer), c.offered) << c.appVer;
}

TEST(UpdateRules, PostDataEncodesTheLoginAndSignsWithoutCommandNumber) {
  // In the form a blank becomes "+", "&" becomes %26 and "=" becomes %3D, so the login cannot
  // split the form into extra fields. The digest is made over the unescaped "login:password".
  EXPECT_EQ(UpdatePostData("jean dupont&co=1", "pw"),
            "login=jean+dupont%26co%3D1&signature=" + DigestHex("jean dupont&co=1:pw"));
  // The form carries the login as typed (UTF-8); the digest covers the bytes
  // the service compares, Windows-1252.
  EXPECT_EQ(UpdatePostData("élise", "mot de passé"),
            "login=%C3%A9lise&signature=" + DigestHex(Utf8ToCp1252("élise:mot de passé")));
  EXPECT_EQ(UpdateDownloadUrl("127.0.0.1:8080"), "http://127.0.0.1:8080/vesk/updateAppNewVer.php");
}

TEST(UpdateRules, FileMd5HexIsUpperCaseAndEmptyForAMissingFile) {
  TempFolder dir;
  EXPECT_EQ(FileMd5Hex(dir.Write("abc", "abc")), "900150983CD24FB0D6963F7D28E17F72");
  // An empty file has a real digest, which keeps it distinct from a missing file and its empty
  // result.
  EXPECT_EQ(FileMd5Hex(dir.Write("empty", "")), "D41D8CD98F00B204E9800998ECF8427E");
  // Larger than one read, so the pieces are chained.
  const std::string big(200000, 'v');
  std::string expected = DigestHex(big);
  // The expected digest is brought to upper case, the form FileMd5Hex returns. The cast matters
  // because toupper is undefined for negative char values.
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FileMd5Hex(dir.Write("big", big)), expected);
  EXPECT_EQ(FileMd5Hex(dir.path() / "none"), "");
}

TEST(UpdateRules, StepAfterDownload) {
  TempFolder dir;
  const std::string build = "the executable of build 206";
  const fs::path file = dir.Write("newver.dat", build);
  const fs::path errorPage = dir.Write("error.dat", "<html><body>404 Not Found</body></html>");
  const fs::path updater = dir.Write("velmora-updater", "#!");
  const std::string upper = FileMd5Hex(file);
  std::string lower = upper;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The comparison of checksums minds the case, so the lower-case form is refused. The row with
  // the missing file is the subtle one: its digest is "" and so is the announced sum, so a bare
  // comparison would find them equal and go on to start the updater.
  const struct {
    const char* what;
    bool downloaded;
    fs::path file;
    std::string appSum;
    fs::path updater;
    UpdateStep step;
  } cases[] = {
      {"the announced build", true, file, upper, updater, UpdateStep::kStartUpdater},
      {"lower-case checksum", true, file, lower, updater, UpdateStep::kChecksumError},
      {"an error page instead of the build", true, errorPage, upper, updater, UpdateStep::kChecksumError},
      {"stopped or failed download", false, file, upper, updater, UpdateStep::kChecksumError},
      {"no checksum announced", true, file, "", updater, UpdateStep::kChecksumError},
      {"file gone, no checksum", true, dir.path() / "gone", "", updater, UpdateStep::kChecksumError},
      {"no updater beside the client", true, file, upper, dir.path() / "none", UpdateStep::kUpdaterMissing},
  };
  for (const auto& c : cases) EXPECT_EQ(StepAfterDownload(c.downloaded, c.file, c.appSum, c.updater), c.step) << c.what;
}

TEST(UpdateRules, UpdaterStartsBesideTheClientWithNewverAndTheBuild) {
  EXPECT_EQ(UpdateDownloadFile("/opt/v"), fs::path("/opt/v") / "newver.dat");
  EXPECT_EQ(UpdaterProgram("/opt/v").parent_path(), fs::path("/opt/v"));
  EXPECT_EQ(UpdaterArguments(206), (std::vector<std::string>{"newver", "206"}));
}

TEST(UpdateRules, FolderWritableLeavesNothingBehind) {
  TempFolder dir;
  EXPECT_TRUE(FolderWritable(dir.path()));
  // Whatever the function does to test the folder, no file may remain in it afterwards.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_FALSE(FolderWritable(dir.path() / "missing"));
}

TEST(UpdateRules, ProgressText) {
  const struct {
    // A maximum of 0 or -1 means that the total size is not known, and the text then leaves out
    // the "of" part.
    long long count, max;
    const char* text;
  } cases[] = {{0, 0, "0 bytes."}, {512, -1, "512 bytes."}, {512, 2048, "512 bytes of 2048 bytes."}};
  for (const auto& c : cases) EXPECT_EQ(DownloadProgressText(c.count, c.max), c.text);
}

TEST(UpdateSignature, OnlyTheWholeFileSignedByTheBuiltInKeyPasses) {
  TempFolder dir;
  const std::string bytes = std::string(5000, 'b') + "build 206";
  const fs::path file = dir.Write("newver.dat", bytes);
  std::string flipped = bytes;
  // Flips one bit in the middle of the 5009 bytes, turning a "b" into a "c". A check that covered
  // just the start or the end of the file would miss it.
  flipped[2500] ^= 1;
  const fs::path tampered = dir.Write("tampered.dat", flipped);
  testing::TestUpdateKey key, other;
  const std::string good = key.SignHex(bytes);
  // An Ed25519 signature has 64 bytes, hence 128 digits. SignHex returns an empty text on failure,
  // so this also stops the test before the table is built on a useless signature.
  ASSERT_EQ(good.size(), 128u);
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  using C = UpdateSignatureCheck;
  // An empty signature is told apart from a wrong one, and an empty public key gives kNotRequired
  // even without a signature. Digits may be in either case and a line end is ignored. The cut text
  // has 126 digits, one byte short, while the row of "z" has the right length but no hexadecimal
  // digit.
  const struct {
    const char* what;
    fs::path file;
    std::string signature;
    std::string publicKey;
    C expected;
  } cases[] = {
      {"good", file, good, key.PublicHex(), C::kGood},
      {"upper case, a line end", file, upper + "\r\n", key.PublicHex(), C::kGood},
      {"another key", file, good, other.PublicHex(), C::kBad},
      {"signed by another key", file, other.SignHex(bytes), key.PublicHex(), C::kBad},
      {"one byte flipped", tampered, good, key.PublicHex(), C::kBad},
      {"truncated", file, good.substr(0, 126), key.PublicHex(), C::kBad},
      {"empty", file, "", key.PublicHex(), C::kMissing},
      {"an error page", file, "no signature", key.PublicHex(), C::kBad},
      {"garbage", file, std::string(128, 'z'), key.PublicHex(), C::kBad},
      {"no file", dir.path() / "absent.dat", good, key.PublicHex(), C::kBad},
      {"no key configured", file, "", "", C::kNotRequired},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckUpdateSignature(c.file, c.signature, c.publicKey), c.expected) << c.what;
  EXPECT_FALSE(UpdateSignatureAccepted(C::kMissing));
  EXPECT_FALSE(UpdateSignatureAccepted(C::kBad));
}

}  // namespace
}  // namespace velmora
