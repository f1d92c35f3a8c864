#pragma once
// The main window under test, offscreen, with its own data and temporary
// folders and a fresh window per test:
//   - ShellTest feeds it through a fake channel: commands are recorded,
//     answers are canned envelopes the test hands to OnAnswer, message boxes
//     are captured;
//   - LiveShellTest gives it the real channel to the demo service, started
//     here (or the one VELMORA_LIVE_SERVER names, HOST:PORT of
//     `velmora-service --demo`), and signs in through the login panel.
// A screen's test registers its screen, starts the window and keeps to its
// cases.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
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
#include "tests/support/demoService.h"
#include "tests/support/fakeLink.h"
#include "tests/support/gzipAnswer.h"

#include <QLineEdit>
#include <QTextBrowser>
#include "shell/warnings.h"

namespace velmora::testing {

// The one application of the test program, created on first use.
QApplication& App();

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

inline std::string ManagerLoginPayload() {
  return "<Groups><group><id>3</id><name>Paris</name></group></Groups><group_id>3</group_id>"
         "<fsname>Claire Dubois</fsname>"
         "<Subscribers><subscriber><id>12</id><legalname>Boulangerie Martin SARL</legalname></subscriber>"
         "</Subscribers>";
}

// Every test gets its own data and temporary folders and a fresh window.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and starts the window (after the test registered its screens).
  TfrmMain& Start();

  // The answer to the last command arrives.
  void Answer(const std::string& text, int status = kAnswerCompleted);

  // Signs in through the login panel and the dispatcher.
  void SignInSubscriber(int accountingType, bool closed = false);
  void SignInManager();

  std::filesystem::path SettingsFile() const { return root_ / "temp" / "velmora_settings.xml"; }

  // Builds and starts the window with these options, message boxes
  // captured.
  TfrmMain& StartWith(MainOptions options);

  QTemporaryDir dir_;
  std::filesystem::path root_;
  FakeLink link_;
  MemoryDisplayedVersionStore version_;
  std::unique_ptr<TfrmMain> window_;
  std::vector<QString> messages_;
  bool confirmAnswer_ = true;
};

// The window on its real channel to a demo service.
class LiveShellTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and starts the window against the service.
  TfrmMain& Start();
  // Signs in through the login panel, as a user does, and waits until the
  // answers chained to the sign-in (logo, what's new) are in too.
  void SignIn(const QString& login, const QString& password);

  // Runs the event loop until `done` holds, at most about 20 s.
  static bool WaitFor(const std::function<bool()>& done);

  std::string server_;  // HOST:PORT
  DemoService demo_;
};

}  // namespace velmora::testing
