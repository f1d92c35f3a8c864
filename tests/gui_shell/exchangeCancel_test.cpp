// A service that takes the connection and never answers: the busy area
// offers a cancel button, which ends the exchange, and the window works on.
#include <httplib.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "shell/exchangeCancelButton.h"
#include "shell/progressWindow.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// Polls for up to 400 × 25 ms, about ten seconds. qWait runs the event loop meanwhile, so the
// window's own events are handled. The last call to done decides, which also covers a condition
// that comes true during the final wait.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) QTest::qWait(25);
  return done();
}

// Accepts every request and answers only once released.
class SilentServer {
 public:
  // The handler is set before the server listens, and the port is known as soon as it is bound.
  // The constructor returns once the server runs, so a test can connect at once and stop() acts on
  // a running server.
  SilentServer() {
    released_ = release_.get_future().share();
    server_.Post(R"(/.*)", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the wait, so a test can tell that a request has arrived while it is still
      // unanswered.
      ++requests_;
      released_.wait();
      res.set_content("too late", "text/xml");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: handlers blocked on the future must be released first, or the server could
  // not finish them and join() would hang.
  ~SilentServer() {
    release_.set_value();
    server_.stop();
    thread_.join();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  std::promise<void> release_;
  // Shared, so that several held requests can wait for the same release.
  std::shared_future<void> released_;
  // Raised on the server's threads and read on the test's thread.
  std::atomic<int> requests_{0};
  int port_ = 0;
  std::thread thread_;
};

class ExchangeCancel : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
    // Both folders are redirected into the temporary directory before the window is built, so the
    // files looked for below can be found there.
    SetFolderOverride(FolderKind::LocalData, std::filesystem::path(dir_.path().toStdString()) / "data");
    SetFolderOverride(FolderKind::Temp, std::filesystem::path(dir_.path().toStdString()));
    MainOptions o;
    o.serverAddress = server_.Address();
    o.displayedVersion = &version_;
    o.checkPdfViewer = false;
    o.userSettingsFile = (std::filesystem::path(dir_.path().toStdString()) / "user.ini").string();
    window_ = std::make_unique<TfrmMain>(o);
    std::string error;
    ASSERT_TRUE(window_->Startup(error)) << error;
    window_->show();
  }
  void TearDown() override {
    // The window goes first, while its folders and the server still exist. The overrides are
    // process-wide, so they are emptied for the tests that follow.
    window_.reset();
    SetFolderOverride(FolderKind::LocalData, {});
    SetFolderOverride(FolderKind::Temp, {});
  }

  QTemporaryDir dir_;
  SilentServer server_;
  MemoryDisplayedVersionStore version_;
  std::unique_ptr<TfrmMain> window_;
};

TEST_F(ExchangeCancel, TheBusyAreaCancelsASignInThatGetsNoAnswer) {
  TfrmMain& w = *window_;
  ExchangeCancelButton* cancel = w.cancelExchangeButton();
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isHidden());

  // The second round shows that a cancelled exchange leaves the window able to start another. Each
  // attempt adds one request, so the count equals the attempt number.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    w.login()->edt_username->setText(QStringLiteral("conseil"));
    w.login()->edt_password->setText(QStringLiteral("secret"));
    QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return server_.requests() == attempt; })) << attempt;
    EXPECT_FALSE(w.login()->btn_Login->isEnabled());
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Annuler"));
    // Not to be taken for the login panel's "Annuler", which ends the program.
    EXPECT_EQ(cancel->toolTip(), QString::fromUtf8("Ne plus attendre la réponse du service"));
    EXPECT_TRUE(cancel->focusPolicy() & Qt::TabFocus);

    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancelling ends the exchange through the event loop, not within the click, so the enabled
    // login button is awaited before the rest is checked.
    ASSERT_TRUE(WaitFor([&] { return w.login()->btn_Login->isEnabled(); })) << attempt;
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("Erreur de connexion"));
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_EQ(w.busyPanel()->value(), 0);
  }
  // The caption follows the language.
  w.SetLanguage(kLanguageEnglish);
  EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Cancel"));
  w.SetLanguage(kLanguageFrench);
}

TEST_F(ExchangeCancel, ASynchronousTransferTakesOnlyTheCancel) {
  TfrmMain& w = *window_;
  ExchangeCancelButton* cancel = w.cancelExchangeButton();
  auto* progress = dynamic_cast<TfrmProgress*>(&w.progress());
  ASSERT_NE(progress, nullptr);
  int loginClicks = 0;
  // Counts clicks that really reach the login button; it has to stay at 0 while a transfer runs.
  QObject::connect(w.login()->btn_Login, &QPushButton::clicked, [&] { ++loginClicks; });
  // The status bar's button, or the progress window's when long work (a
  // backup of many documents) shows it.
  for (const bool fromProgressWindow : {false, true}) {
    if (fromProgressWindow) progress->StartProgress("Backup", 3);
    QAbstractButton* button = fromProgressWindow ? static_cast<QAbstractButton*>(progress->btnCancel) : cancel;
    // The count carries over from one round to the next, so arrival is judged against its value at
    // the start of the round.
    const int before = server_.requests();
    bool offered = false;
    // While the download waits, a click elsewhere is not taken; one on a
    // cancel button ends the transfer.
    std::function<void()> poll;
    // DownloadDocument returns only when the transfer is over, so the clicks must come from a
    // timer that fires inside it. The function rearms itself every 20 ms until the request has
    // reached the server.
    poll = [&] {
      if (server_.requests() == before) {
        QTimer::singleShot(20, poll);
        return;
      }
      // Noted during the wait, because the button is hidden again by the time the download
      // returns.
      offered = cancel->isVisible();
      QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
      QTest::mouseClick(button, Qt::LeftButton);
    };
    QTimer::singleShot(20, poll);
    EXPECT_FALSE(w.DownloadDocument(12)) << fromProgressWindow;
    EXPECT_TRUE(offered) << fromProgressWindow;
    EXPECT_EQ(loginClicks, 0) << fromProgressWindow;
    EXPECT_TRUE(cancel->isHidden()) << fromProgressWindow;
    // A cancelled transfer leaves no file for document 12, not even a partial one.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(dir_.path().toStdString()) / "data" / "12.pdf"));
  }
  // Cancelling the transfer from the progress window also leaves its request to stop standing, for
  // the work around the transfer to read.
  EXPECT_TRUE(progress->CancelRequested());  // the long work stops too
  progress->StopProgress();
}

}  // namespace
}  // namespace velmora::testing
