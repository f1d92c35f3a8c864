// Signs in for real: against the service VELMORA_LIVE_SERVER names (HOST:PORT
// of `velmora-service --demo`), else against a demo service started here on a
// free loopback port.
#include <QLabel>

#include "shell/ribbon.h"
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

}  // namespace
}  // namespace velmora::testing
