// Signs in for real: against the service VELMORA_LIVE_SERVER names (HOST:PORT
// of `velmora-service --demo`), else against a demo service started here on a
// free loopback port. With VELMORA_SCREENSHOT_DIR set, it keeps screenshots of
// what it saw.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"
#include "shell/login.h"
#include "shell/ribbon.h"
#include "shell/settingsDialog.h"
#include "shellFixture.h"

namespace velmora::testing {
namespace {

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) QTest::qWait(50);
  return done();
}

class LiveService : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = qgetenv("VELMORA_LIVE_SERVER").toStdString();
    ownService_ = server_.empty();
    App();
    ASSERT_TRUE(dir_.isValid());
    if (server_.empty()) StartDemoService();
    SetFolderOverride(FolderKind::LocalData, std::filesystem::path(dir_.path().toStdString()) / "data");
    SetFolderOverride(FolderKind::Temp, std::filesystem::path(dir_.path().toStdString()));
    shots_ = QString::fromLocal8Bit(qgetenv("VELMORA_SCREENSHOT_DIR"));
  }
  void TearDown() override {
    SetFolderOverride(FolderKind::LocalData, {});
    SetFolderOverride(FolderKind::Temp, {});
    httpServer_.reset();
    service_.reset();
  }
  void StartDemoService() {
    ServiceConfig config;
    config.dbPath = dir_.filePath(QStringLiteral("demo.sqlite")).toStdString();
    std::string error;
    service_ = ServiceCore::Open(config, error);
    ASSERT_TRUE(service_) << error;
    std::vector<DemoLogin> logins;
    ASSERT_TRUE(SeedDemo(*service_, DemoPasswords{}, logins, error)) << error;
    httpServer_ = std::make_unique<ServiceHttpServer>(*service_, false);
    ASSERT_TRUE(httpServer_->Start("127.0.0.1", 0));
    server_ = "127.0.0.1:" + std::to_string(httpServer_->Port());
  }
  void SignIn(TfrmMain& w, const char* user, const char* password) {
    w.login()->edt_username->setText(QString::fromUtf8(user));
    w.login()->edt_password->setText(QString::fromUtf8(password));
    QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return w.session().signedIn; })) << w.statusPanel(0)->text().toStdString();
    // The chained logo and what's-new downloads finish too.
    WaitFor([&] { return w.busyPanel()->value() == 0 && w.login()->btn_Login->isEnabled(); });
    QTest::qWait(300);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 760);
  }
  // The window on the service, started; its message boxes go to messages.
  std::unique_ptr<TfrmMain> StartWindow() {
    MainOptions o;
    o.serverAddress = server_;
    o.displayedVersion = &version_;
    o.checkPdfViewer = false;
    auto w = std::make_unique<TfrmMain>(o);
    w->messageHook = [this](const QString& m) { messages.push_back(m); };
    std::string error;
    if (!w->Startup(error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    w->show();
    return w;
  }
  void Shot(TfrmMain& w, const QString& name) {
    if (shots_.isEmpty()) return;
    QDir().mkpath(shots_);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(shots_ + QLatin1Char('/') + name + QStringLiteral(".png")));
  }
  std::string server_;
  bool ownService_ = false;
  QTemporaryDir dir_;
  std::unique_ptr<ServiceCore> service_;
  std::unique_ptr<ServiceHttpServer> httpServer_;
  QString shots_;
  MemoryDisplayedVersionStore version_;
  std::vector<QString> messages;
};

TEST_F(LiveService, SubscriberThenManager) {
  std::unique_ptr<TfrmMain> window = StartWindow();
  ASSERT_TRUE(window);
  TfrmMain& w = *window;

  SignIn(w, "conseil", "demo-abonne");
  EXPECT_TRUE(w.ribbon()->caption().contains(QString::fromUtf8("Conseil Lefèvre SAS")));
  EXPECT_EQ(w.store().currentSubscriber.accounting_type, 7);
  EXPECT_FALSE(w.ribbon()->button(QStringLiteral("btnSaisie"))->isHidden());
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageFacturation));
  w.ribbon()->setCurrentPage(kPageFacturation);
  Shot(w, QStringLiteral("live-subscriber-fr"));
  w.Logout();

  SignIn(w, "gestionnaire", "demo-gestion");
  EXPECT_TRUE(w.statusPanel(2)->text().startsWith(QStringLiteral("Logged in as ")));
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageAdministration));
  EXPECT_FALSE(w.ribbon()->isPageEnabled(kPageFacturation));
  w.ribbon()->setCurrentPage(kPageAdministration);
  Shot(w, QStringLiteral("live-manager-fr"));
}

// The settings dialog waits for the service's answer and closes on it; the
// new password then signs every command, and the next sign-in needs it.
TEST_F(LiveService, PasswordChangeClosesTheDialogOnTheServicesAnswer) {
  if (!ownService_) GTEST_SKIP() << "changes a password: only against the service started here";
  std::unique_ptr<TfrmMain> window = StartWindow();
  ASSERT_TRUE(window);
  TfrmMain& w = *window;
  SignIn(w, "conseil", "demo-abonne");

  bool stillOpen = false;
  QTimer::singleShot(0, &w, [&] {
    TfrmSettingsDialog* d = w.settingsDialog();
    QTest::keyClicks(d->Edit1, QStringLiteral("demo-abonne"));
    QTest::keyClicks(d->Edit2, QStringLiteral(" n0uveau "));
    QTest::keyClicks(d->Edit3, QStringLiteral(" n0uveau "));
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(d->waitingFor(), 200);
    // A dialog the answer never closed fails the test instead of hanging it.
    QTimer::singleShot(20000, d, [d, &stillOpen] {
      stillOpen = d->isVisible();
      d->reject();
    });
  });
  w.btnSettingsClick();
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(w.session().loginPassword, "n0uveau");
  EXPECT_NE(std::find(messages.begin(), messages.end(), QStringLiteral("Password is successfully changed!")),
            messages.end());

  w.Logout();
  SignIn(w, "conseil", "n0uveau");
  EXPECT_EQ(w.store().currentSubscriber.accounting_type, 7);
}

}  // namespace
}  // namespace velmora::testing
