/*
 * Runs the real main window without a network or a user. Start builds the window on a FakeLink,
 * which records outgoing commands, and Answer places a canned envelope in that link before calling
 * OnAnswer, so a round trip completes synchronously inside the test. The envelope builders supply
 * that text: a login payload is wrapped by Success, which compresses it as the answer's gzip part.
 * Folder overrides, the warning list, the language and the registered screens are process-wide, so
 * SetUp and TearDown reset what one test could leave to the next. Start must come before Answer or
 * a sign-in, since both use window_.
 */
#pragma once
// A main window fed by a fake channel: commands are recorded, answers are
// canned envelopes the test hands to OnAnswer, message boxes are captured.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/dispatcher.h"
#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/layoutSettings.h"
#include "shell/login.h"
#include "shell/main.h"
#include "shell/styles.h"
#include "shell/whatsNew.h"

#include <QLineEdit>
#include <QTextBrowser>
#include "shell/warnings.h"

namespace velmora::testing {

// QApplication keeps referring to argc and argv, so both are static and live as long as it does.
// Test mode sends QStandardPaths locations to separate test folders, away from the user's own
// files.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_shell_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's input devices that QTest creates must not outlive
  // their registry at exit.
  static QApplication* app = new QApplication(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  return *app;
}

// Accepts a command by recording it and noting it as the session's last command. With refuse set
// it returns false first, so a refused command appears neither in sent nor in the session.
class FakeLink : public CommandLink {
 public:
  struct Sent {
    int command;
    std::string data;
  };
  // Borrowed from the window and null until ShellTest::Start sets it, after construction. A
  // command sent before then is recorded but leaves no lastCommand.
  Session* session = nullptr;
  std::vector<Sent> sent;
  std::string text;
  int status = kAnswerCompleted;
  bool refuse = false;

  bool SendCommand(int command, std::string_view data) override {
    if (refuse) return false;
    sent.push_back({command, std::string(data)});
    if (session) session->lastCommand = command;
    return true;
  }
  std::string answerText() const override { return text; }
  int answerStatus() const override { return status; }
};

inline std::string Gzip(std::string_view text) {
  z_stream z{};
  // The window bits are 15 for a 32 KB window plus 16, which makes zlib write a gzip header and
  // trailer instead of its own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream. A buffer of at least that size lets the single
  // Z_FINISH call below complete, and total_out then cuts off the unused tail.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The compressed bytes go into the CDATA section raw, so the result may hold zero bytes and must
// be handled by length, not as a C string. Body needs no root element, because one is added here.
inline std::string Success(const std::string& body, bool manager = false) {
  return std::string("<Answer><Code>0</Code><AppVer>205</AppVer><AppSum>0123456789ABCDEF0123456789ABCDEF</AppSum>") +
         (manager ? "<FunctionalSupport>1</FunctionalSupport>" : "") + "<gzip><![CDATA[" +
         Gzip("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + body + "</root>") + "]]></gzip></Answer>";
}

// Message is inserted without escaping, so it must not contain markup characters such as < or &.
inline std::string Failure(int code, const std::string& message) {
  return "<Answer><Code>" + std::to_string(code) + "</Code><ErrMsg>" + message + "</ErrMsg></Answer>";
}

// Returns sibling elements without a root, for Success to wrap. The default dates span twelve
// months across two calendar years, and closed writes status 1 instead of 0.
inline std::string SubscriberLoginPayload(int accountingType, bool closed = false,
                                          const std::string& start = "2012-10-01",
                                          const std::string& end = "2013-09-30") {
  return "<FiscalPeriod><row><id>7</id><date_start>" + start + "</date_start><date_end>" + end +
         "</date_end><status>" + (closed ? "1" : "0") +
         "</status></row></FiscalPeriod>"
         "<ProductAndServices><product><accountingCode>601000</accountingCode><id>1</id><parent_id>0</parent_id>"
         "<name>Achats</name><vat>20</vat></product></ProductAndServices>"
         "<Clients><client><id>2</id><legalName>Dupont</legalName><clientType>0</clientType><paymentMethod>0"
         "</paymentMethod><origin>0</origin><status>0</status><supplier>0</supplier></client></Clients>"
         "<Budgets></Budgets><Scandocs></Scandocs><Docinfo></Docinfo><Proposals></Proposals><Invoices></Invoices>"
         "<Subscriber><id>12</id><legalname>Boulangerie Martin SARL</legalname><logo>0</logo><accounting_type>" +
         std::to_string(accountingType) +
         "</accounting_type></Subscriber>"
         "<Bankflow></Bankflow><Journal></Journal><AccountingCodes></AccountingCodes><VATLIST><vat>20</vat>"
         "</VATLIST><Matchings></Matchings><InitialPosts></InitialPosts><Categories></Categories>";
}

// Lists the subscriber with id 12 but carries no Subscriber or FiscalPeriod element, unlike the
// subscriber's own login.
inline std::string ManagerLoginPayload() {
  return "<Groups><group><id>3</id><name>Paris</name></group></Groups><group_id>3</group_id>"
         "<fsname>Claire Dubois</fsname>"
         "<Subscribers><subscriber><id>12</id><legalname>Boulangerie Martin SARL</legalname></subscriber>"
         "</Subscribers>";
}

// Every test gets its own data and temporary folders and a fresh window.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, so this precedes everything else.
    App();
    ASSERT_TRUE(dir_.isValid());
    root_ = std::filesystem::path(dir_.path().toStdString());
    SetFolderOverride(FolderKind::LocalData, root_ / "data");
    SetFolderOverride(FolderKind::Temp, root_ / "temp");
    // Only the temporary folder is created; the data folder is merely named.
    std::filesystem::create_directories(root_ / "temp");
    ClearWarnings();
    SetLanguageIndex(kLanguageFrench);
  }

  void TearDown() override {
    // The window goes first, while the folder overrides still hold, so its destruction cannot
    // reach the real folders through them.
    window_.reset();
    // An empty entry for each screen id removes whatever the test registered.
    for (int id = 0; id < kScreenCount; ++id) RegisterScreen(static_cast<ScreenId>(id), {});
    SetFolderOverride(FolderKind::LocalData, {});
    SetFolderOverride(FolderKind::Temp, {});
    ClearWarnings();
    SetLanguageIndex(kLanguageFrench);
  }

  // Builds and starts the window (after the test registered its screens).
  TfrmMain& Start() {
    MainOptions o;
    o.link = &link_;
    o.displayedVersion = &version_;
    o.checkPdfViewer = false;
    o.userSettingsFile = (root_ / "user.ini").string();
    window_ = std::make_unique<TfrmMain>(o);
    link_.session = &window_->session();
    // The hooks are set before Startup, so its messages land in messages_ instead of waiting for a
    // click.
    window_->messageHook = [this](const QString& text) { messages_.push_back(text); };
    window_->confirmHook = [this](const QString& text) {
      messages_.push_back(text);
      return confirmAnswer_;
    };
    std::string error;
    // A failed startup is recorded as a test failure, but the window is still shown and returned.
    EXPECT_TRUE(window_->Startup(error)) << error;
    window_->show();
    return *window_;
  }

  // The answer to the last command arrives.
  void Answer(const std::string& text, int status = kAnswerCompleted) {
    // Text and status must be set before OnAnswer, because the window reads them back through the
    // link.
    link_.text = text;
    link_.status = status;
    window_->OnAnswer();
  }

  // Signs in through the login panel and the dispatcher.
  void SignInSubscriber(int accountingType, bool closed = false) {
    // The credentials are arbitrary, since FakeLink checks nothing. The answer is delivered right
    // after the click, with no event loop in between.
    window_->login()->edt_username->setText(QStringLiteral("martin"));
    window_->login()->edt_password->setText(QStringLiteral("secret"));
    window_->btn_loginClick();
    Answer(Success(SubscriberLoginPayload(accountingType, closed)));
    window_->setWindowState(Qt::WindowNoState);
  }
  void SignInManager() {
    window_->login()->edt_username->setText(QStringLiteral("claire"));
    window_->login()->edt_password->setText(QStringLiteral("secret"));
    window_->btn_loginClick();
    Answer(Success(ManagerLoginPayload(), true));
    window_->setWindowState(Qt::WindowNoState);
  }

  std::filesystem::path SettingsFile() const { return root_ / "temp" / "velmora_settings.xml"; }

  QTemporaryDir dir_;
  std::filesystem::path root_;
  FakeLink link_;
  MemoryDisplayedVersionStore version_;
  // Declared after link_ and version_, which it points to, so it is destroyed before them.
  std::unique_ptr<TfrmMain> window_;
  std::vector<QString> messages_;
  // Read when a question is asked, so a test can change it after Start.
  bool confirmAnswer_ = true;
};

}  // namespace velmora::testing
