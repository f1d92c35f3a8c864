// Signs in for real: against the service VELMORA_LIVE_SERVER names (HOST:PORT
// of `velmora-service --demo`), else against a demo service started here on a
// free loopback port.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "shell/ribbon.h"
#include "shell/settingsDialog.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

using LiveService = LiveShellTest;

TEST_F(LiveService, SubscriberThenManager) {
  TfrmMain& w = Start();

  SignIn(QStringLiteral("conseil"), QStringLiteral("demo-abonne"));
  EXPECT_TRUE(w.ribbon()->caption().contains(QString::fromUtf8("Conseil Lefèvre SAS")));
  EXPECT_EQ(w.store().currentSubscriber.accounting_type, 7);
  EXPECT_FALSE(w.ribbon()->button(QStringLiteral("btnSaisie"))->isHidden());
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageFacturation));
  w.Logout();

  SignIn(QStringLiteral("gestionnaire"), QStringLiteral("demo-gestion"));
  EXPECT_TRUE(w.statusPanel(2)->text().startsWith(QStringLiteral("Logged in as ")));
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageAdministration));
  EXPECT_FALSE(w.ribbon()->isPageEnabled(kPageFacturation));
}

// The settings dialog waits for the service's answer and closes on it; the
// new password then signs every command, and the next sign-in needs it.
TEST_F(LiveService, PasswordChangeClosesTheDialogOnTheServicesAnswer) {
  if (!qEnvironmentVariableIsEmpty("VELMORA_LIVE_SERVER"))
    GTEST_SKIP() << "changes a password: only against the service started here";
  TfrmMain& w = Start();
  SignIn(QStringLiteral("conseil"), QStringLiteral("demo-abonne"));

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
  EXPECT_NE(std::find(messages_.begin(), messages_.end(), QStringLiteral("Password is successfully changed!")),
            messages_.end());

  w.Logout();
  SignIn(QStringLiteral("conseil"), QStringLiteral("n0uveau"));
  EXPECT_EQ(w.store().currentSubscriber.accounting_type, 7);
}

}  // namespace
}  // namespace velmora::testing
