// The update path against a demo service that announces build 206: the
// question, the download window, the checksum and the updater started with
// "newver" and the build from the program folder.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/update.h"
#include "shell/updateRules.h"
#include "shell/updateSignature.h"
#include "tests/shell/updateTestKey.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class UpdateDownload : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    sawWindow_ = false;
    app_ = root_ / "app";
    fs::create_directories(app_);
    SetFolderOverride(FolderKind::Program, app_);
    build_ = root_ / "build206.bin";
    std::ofstream(build_, std::ios::binary) << std::string(300000, 'x') << "build 206";
  }
  void TearDown() override {
    ShellTest::TearDown();
    SetFolderOverride(FolderKind::Program, {});
    demo_.Stop();
  }

  void StartService(const std::string& appSum = {}, const TestUpdateKey* signer = nullptr) {
    ServiceConfig config;
    config.appVer = 206;
    config.updateFile = build_.string();
    config.appSum = appSum;
    if (signer) config.updateSigningKey = WriteKey(*signer).string();
    std::string error;
    ASSERT_TRUE(demo_.Start(root_ / "service", error, config)) << error;
  }

  // The service's private key file, readable by its owner only.
  fs::path WriteKey(const TestUpdateKey& key) {
    const fs::path file = root_ / "update-signing.pem";
    std::ofstream(file, std::ios::binary) << key.PrivatePem();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    return file;
  }

  // An updater that notes its arguments beside itself.
  void PlaceUpdater() {
#ifndef _WIN32
    const fs::path updater = UpdaterProgram(app_);
    std::ofstream(updater) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/updater-args.txt\"\n";
    fs::permissions(updater, fs::perms::owner_all);
#endif
  }

  // The window signs in; its first answer announces 206. `press` runs in the
  // update window once it shows.
  void SignInAndUpdate(const std::function<void(TfrmUpdate&)>& press) {
    MainOptions o;
    o.serverAddress = demo_.address();
    TfrmMain& w = StartWith(o);
    w.updatePublicKey = publicKey_;
    w.updateDialogHook = [press](TfrmUpdate& d) {
      sawWindow_ = true;
      QTimer::singleShot(0, &d, [&d, press] { press(d); });
    };
    w.login()->edt_username->setText(QStringLiteral("conseil"));
    w.login()->edt_password->setText(QStringLiteral("demo-abonne"));
    QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
    for (int i = 0; i < 400 && w.isVisible(); ++i) QTest::qWait(50);
    EXPECT_FALSE(w.isVisible()) << "the window closes after the offer";
  }

  bool Said(const MessagePair& pair) const {
    for (const QString& m : messages_)
      if (m == QString::fromUtf8(Tr(pair).data(), static_cast<qsizetype>(Tr(pair).size()))) return true;
    return false;
  }

  enum class SignedBy { kClientsKey, kAnotherKey, kNobody };
  // A client built with a key, against a service that signs the build as
  // told: whether the updater was started.
  bool KeyedUpdateStarts(SignedBy by) {
    TestUpdateKey clientsKey, anotherKey;
    publicKey_ = clientsKey.PublicHex();
    StartService({}, by == SignedBy::kClientsKey   ? &clientsKey
                     : by == SignedBy::kAnotherKey ? &anotherKey
                                                   : nullptr);
    PlaceUpdater();
    SignInAndUpdate([](TfrmUpdate& d) { QTest::mouseClick(d.btnGo, Qt::LeftButton); });
    if (Said(msgUpdateSignatureRefused)) return false;
    for (int i = 0; i < 100 && !fs::exists(app_ / "updater-args.txt"); ++i) QTest::qWait(50);
    return fs::exists(app_ / "updater-args.txt");
  }

  static inline bool sawWindow_ = false;
  std::string publicKey_;  // as the client was built: none unless a test says
  DemoService demo_;
  fs::path app_, build_;
};

#ifndef _WIN32
TEST_F(UpdateDownload, TheAnnouncedBuildIsCheckedAndHandedToTheUpdater) {
  StartService();
  PlaceUpdater();
  SignInAndUpdate([](TfrmUpdate& d) { QTest::mouseClick(d.btnGo, Qt::LeftButton); });
  EXPECT_TRUE(sawWindow_);
  EXPECT_EQ(ReadAll(app_ / "newver.dat"), ReadAll(build_));
  EXPECT_FALSE(Said(msgUpdateIsFailedWrongFileChecksum));
  for (int i = 0; i < 100 && !fs::exists(app_ / "updater-args.txt"); ++i) QTest::qWait(50);
  EXPECT_EQ(ReadAll(app_ / "updater-args.txt"), "newver 206\n");
}
#endif

#ifndef _WIN32
// A client built with a key runs only what that key signed: the checksum
// alone, which travels with the file, proves nothing about its origin.
TEST_F(UpdateDownload, AKeyedClientStartsABuildSignedWithItsKey) {
  EXPECT_TRUE(KeyedUpdateStarts(SignedBy::kClientsKey));
  EXPECT_FALSE(Said(msgUpdateSignatureRefused));
  EXPECT_EQ(ReadAll(app_ / "updater-args.txt"), "newver 206\n");
}

TEST_F(UpdateDownload, AKeyedClientRefusesABuildSignedWithAnotherKey) {
  EXPECT_FALSE(KeyedUpdateStarts(SignedBy::kAnotherKey));
  EXPECT_TRUE(Said(msgUpdateSignatureRefused));
  EXPECT_FALSE(fs::exists(app_ / "newver.dat"));
}

TEST_F(UpdateDownload, AKeyedClientRefusesAnUnsignedBuild) {
  EXPECT_FALSE(KeyedUpdateStarts(SignedBy::kNobody));
  EXPECT_TRUE(Said(msgUpdateSignatureRefused));
  EXPECT_FALSE(fs::exists(app_ / "newver.dat"));
}

// The whole path: the real updater puts the downloaded build in place of a
// copy of the client and starts it.
TEST_F(UpdateDownload, TheUpdaterReplacesTheClientAndStartsTheNewBuild) {
  TestUpdateKey key;
  fs::copy_file(VELMORA_STANDIN_CLIENT, build_, fs::copy_options::overwrite_existing);
  StartService({}, &key);
  publicKey_ = key.PublicHex();
  fs::copy_file(VELMORA_UPDATER_PROGRAM, UpdaterProgram(app_));
  const std::string oldClient = "#!/bin/sh\necho old > \"$(dirname \"$0\")/old-client-started.txt\"\n";
  std::ofstream(app_ / "velmora") << oldClient;
  fs::permissions(app_ / "velmora", fs::perms::owner_all);
  SignInAndUpdate([](TfrmUpdate& d) { QTest::mouseClick(d.btnGo, Qt::LeftButton); });
  EXPECT_FALSE(Said(msgUpdateIsFailedWrongFileChecksum));
  EXPECT_FALSE(Said(msgUpdateSignatureRefused));
  // The updater takes a few of its ticks before it starts the client, which
  // may have made its note and not yet written it.
  for (int i = 0; i < 600 && !ReadAll(app_ / "client-started.txt").ends_with('\n'); ++i) QTest::qWait(50);
  EXPECT_EQ(ReadAll(app_ / "client-started.txt"), "shot\n");
  EXPECT_EQ(ReadAll(app_ / "velmora"), ReadAll(build_));
  EXPECT_FALSE(fs::exists(app_ / "old-client-started.txt"));
}

// The signing key is a secret: a key file others may read stops the service.
TEST_F(UpdateDownload, AServiceKeyOthersCanReadIsRefused) {
  TestUpdateKey key;
  ServiceConfig config;
  config.updateFile = build_.string();
  config.updateSigningKey = WriteKey(key).string();
  fs::permissions(config.updateSigningKey, fs::perms::others_read, fs::perm_options::add);
  std::string error;
  EXPECT_FALSE(demo_.Start(root_ / "service", error, config));
  EXPECT_NE(error.find("other users"), std::string::npos) << error;
  EXPECT_EQ(error.find("PRIVATE KEY"), std::string::npos) << "the key itself is never told";
}
#endif

TEST_F(UpdateDownload, ALowerCaseChecksumFailsAndStartsNothing) {
  std::string sum = FileMd5Hex(build_);
  for (char& c : sum) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  StartService(sum);
  PlaceUpdater();
  SignInAndUpdate([](TfrmUpdate& d) { QTest::mouseClick(d.btnGo, Qt::LeftButton); });
  EXPECT_TRUE(Said(msgUpdateIsFailedWrongFileChecksum));
  QTest::qWait(200);
  EXPECT_FALSE(fs::exists(app_ / "updater-args.txt"));
}

TEST_F(UpdateDownload, NoStillClosesAndDownloadsNothing) {
  StartService();
  confirmAnswer_ = false;
  SignInAndUpdate([](TfrmUpdate& d) { d.reject(); });
  EXPECT_TRUE(Said(msgTheSoftwareVersionMustBeUpdated));
  EXPECT_FALSE(sawWindow_);
  EXPECT_FALSE(fs::exists(app_ / "newver.dat"));
}

// A folder the client cannot write (an installed client) gets no download:
// the user is told where the update comes from instead.
TEST_F(UpdateDownload, AFolderThatCannotBeWrittenIsToldPlainly) {
  StartService();
  SetFolderOverride(FolderKind::Program, root_ / "not-there");
  SignInAndUpdate([](TfrmUpdate& d) { d.reject(); });
  EXPECT_FALSE(sawWindow_);
  EXPECT_TRUE(Said(msgUpdateFolderNotWritable));
  EXPECT_FALSE(Said(msgUpdateIsFailedWrongFileChecksum));
}

TEST_F(UpdateDownload, StopLeavesNoFileAndReportsTheFailure) {
  StartService();
  // A download of an earlier attempt does not survive the new one.
  std::ofstream(app_ / "newver.dat") << "stale";
  SignInAndUpdate([](TfrmUpdate& d) {
    d.btnGoClick();
    d.btnStopClick();
  });
  EXPECT_TRUE(Said(msgUpdateIsFailedWrongFileChecksum));
  EXPECT_TRUE(fs::is_empty(app_)) << "neither the file nor a temporary piece of it";
}

// The account proves itself; a refused form is a failed download.
TEST_F(UpdateDownload, ARefusedSignatureLeavesNoFile) {
  StartService();
  TfrmUpdate d(nullptr, UpdateDownloadUrl(demo_.address()));
  d.Prepare(UpdatePostData("conseil", "not the password"), app_);
  QTimer::singleShot(0, &d, [&d] { d.btnGoClick(); });
  QTimer::singleShot(20000, &d, [&d] { d.reject(); });
  d.exec();
  EXPECT_FALSE(d.downloaded);
  EXPECT_TRUE(d.btnGo->isEnabled());
  EXPECT_FALSE(d.btnStop->isEnabled());
  EXPECT_TRUE(fs::is_empty(app_));
}

TEST_F(UpdateDownload, TheWindowSpeaksItsCaptions) {
  TfrmUpdate d(nullptr, UpdateDownloadUrl("127.0.0.1:1"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Velmora Update"));
  EXPECT_EQ(d.Label1->text(), QString::fromUtf8("Appuyez sur Go pour commencer la mise à jour"));
  EXPECT_EQ(d.btnGo->accessibleName(), QStringLiteral("Go!"));
  EXPECT_EQ(d.btnStop->accessibleName(), QStringLiteral("Stop"));
  EXPECT_FALSE(d.ProgressBar1->accessibleName().isEmpty());
  EXPECT_TRUE(d.btnGo->isDefault());
}

}  // namespace
}  // namespace velmora::testing
