/*
 * Builds the main window for a test, plays answers to it and clears up afterwards. SetUp redirects
 * the folders, StartWith creates the window with its message boxes captured, and Answer passes a
 * canned envelope through the fake link to OnAnswer. The live variant uses a server address
 * instead and runs the event loop until a condition holds. Folder overrides, language, warnings
 * and registered screens outlive a single window, so TearDown resets them.
 */
#include "tests/support/shellFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace velmora::testing {

QApplication& App() {
  // QApplication keeps references to argc and argv for as long as it lives, so both are static.
  static int argc = 1;
  static char name[] = "velmora_shell_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's input devices that QTest creates must not outlive
  // their registry at exit.
  static QApplication* app = new QApplication(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  return *app;
}

// --- ShellTest ---

void ShellTest::SetUp() {
  App();
  ASSERT_TRUE(dir_.isValid());
  root_ = std::filesystem::path(dir_.path().toStdString());
  SetFolderOverride(FolderKind::LocalData, root_ / "data");
  SetFolderOverride(FolderKind::Temp, root_ / "temp");
  std::filesystem::create_directories(root_ / "temp");
  ClearWarnings();
  SetLanguageIndex(kLanguageFrench);
}

void ShellTest::TearDown() {
  // The window goes first, while its folders and screens are still set. The loop then clears every
  // screen id, so that a registration does not reach the next test.
  window_.reset();
  for (int id = 0; id < kScreenCount; ++id) RegisterScreen(static_cast<ScreenId>(id), {});
  SetFolderOverride(FolderKind::LocalData, {});
  SetFolderOverride(FolderKind::Temp, {});
  ClearWarnings();
  SetLanguageIndex(kLanguageFrench);
}

TfrmMain& ShellTest::StartWith(MainOptions options) {
  options.displayedVersion = &version_;
  options.checkPdfViewer = false;
  // Without its own file a test window would share Qt's test-mode settings,
  // and a language or login one test saved would carry into the next.
  if (options.userSettingsFile.empty()) options.userSettingsFile = (root_ / "user.ini").string();
  window_ = std::make_unique<TfrmMain>(options);
  // The hooks are set before Startup, so a message raised there is captured too.
  window_->messageHook = [this](const QString& text) { messages_.push_back(text); };
  window_->confirmHook = [this](const QString& text) {
    messages_.push_back(text);
    return confirmAnswer_;
  };
  std::string error;
  // An ASSERT macro cannot be used in a function that returns a value.
  EXPECT_TRUE(window_->Startup(error)) << error;
  window_->show();
  return *window_;
}

TfrmMain& ShellTest::Start() {
  MainOptions o;
  o.link = &link_;
  TfrmMain& w = StartWith(o);
  // The session exists only once the window does. Commands sent during Startup are therefore
  // recorded without setting lastCommand.
  link_.session = &w.session();
  return w;
}

void ShellTest::Answer(const std::string& text, int status) {
  link_.SetAnswer(text, status);
  window_->OnAnswer();
}

void ShellTest::SignInSubscriber(int accountingType, bool closed) {
  window_->login()->edt_username->setText(QStringLiteral("martin"));
  window_->login()->edt_password->setText(QStringLiteral("secret"));
  window_->btn_loginClick();
  // The canned answer decides who is signed in, not the name and password typed above.
  Answer(Success(SubscriberLoginPayload(accountingType, closed)));
  window_->setWindowState(Qt::WindowNoState);
}

void ShellTest::SignInManager() {
  window_->login()->edt_username->setText(QStringLiteral("claire"));
  window_->login()->edt_password->setText(QStringLiteral("secret"));
  window_->btn_loginClick();
  // The last argument adds the mark that makes this a manager's sign-in.
  Answer(Success(ManagerLoginPayload(), kClientBuild, true));
  window_->setWindowState(Qt::WindowNoState);
}

// --- LiveShellTest ---

void LiveShellTest::SetUp() {
  ShellTest::SetUp();
  // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked here.
  if (HasFatalFailure()) return;
  server_ = qgetenv("VELMORA_LIVE_SERVER").toStdString();
  if (server_.empty()) {
    std::string error;
    ASSERT_TRUE(demo_.Start(root_ / "service", error)) << error;
    server_ = demo_.address();
  }
}

void LiveShellTest::TearDown() {
  // The window closes before the service it talks to stops.
  ShellTest::TearDown();
  demo_.Stop();
}

TfrmMain& LiveShellTest::Start() {
  MainOptions o;
  o.serverAddress = server_;
  return StartWith(o);
}

bool LiveShellTest::WaitFor(const std::function<bool()>& done) {
  // 400 waits of 50 ms make the 20 seconds. A condition that already holds costs no wait, and the
  // last wait is followed by one more check.
  for (int i = 0; i < 400 && !done(); ++i) QTest::qWait(50);
  return done();
}

void LiveShellTest::SignIn(const QString& login, const QString& password) {
  TfrmMain& w = *window_;
  w.login()->edt_username->setText(login);
  w.login()->edt_password->setText(password);
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return w.session().signedIn; })) << w.statusPanel(0)->text().toStdString();
  // signedIn may turn true while chained commands are still running, so this also waits for an
  // idle busy panel and an enabled button.
  WaitFor([&] { return w.busyPanel()->value() == 0 && w.login()->btn_Login->isEnabled(); });
  QTest::qWait(300);
  w.setWindowState(Qt::WindowNoState);
}

}  // namespace velmora::testing
