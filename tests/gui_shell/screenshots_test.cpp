// Writes the shell's screenshots when VELMORA_SCREENSHOT_DIR names a folder:
//   VELMORA_SCREENSHOT_DIR=docs/screenshots build/tests/gui_shell/gui_shell_test --gtest_filter='Screenshots.*'
// Skipped otherwise.
#include <QDir>
#include <QPixmap>

#include "shell/ribbon.h"
#include "shell/settingsDialog.h"
#include "shell/styles.h"
#include "shell/warnings.h"

#include <QTabWidget>
#include "shellFixture.h"

namespace velmora::testing {
namespace {

class Screenshots : public ShellTest {
 protected:
  void SetUp() override {
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    // GTEST_SKIP returns from SetUp at once, so the base SetUp is not reached and the test body
    // does not run. googletest still calls TearDown, where resetting the empty window_ does
    // nothing.
    if (dir.isEmpty()) GTEST_SKIP() << "VELMORA_SCREENSHOT_DIR not set";
    out_ = QString::fromLocal8Bit(dir);
    QDir().mkpath(out_);
    ShellTest::SetUp();
  }
  // The fixed size gives the window shots the same dimensions from run to run. Events are
  // processed before the grab so that the resize and pending layout changes reach the picture. A
  // failed save fails the test, but the later shots are still tried.
  void Shot(TfrmMain& w, const QString& name) {
    w.resize(1280, 760);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(out_ + QLatin1Char('/') + name + QStringLiteral(".png")));
  }
  QString out_;
};

TEST_F(Screenshots, LoginPanel) {
  TfrmMain& w = Start();
  Shot(w, QStringLiteral("login-fr"));
  w.SetLanguage(kLanguageEnglish);
  Shot(w, QStringLiteral("login-en"));
}

TEST_F(Screenshots, SubscriberRibbon) {
  TfrmMain& w = Start();
  // Type 7 has no disabled tags in shellRules_test.cpp, so its tagged buttons are not greyed by
  // the contract.
  SignInSubscriber(7);
  w.ribbon()->setCurrentPage(kPageVues);
  Shot(w, QStringLiteral("subscriber-fr"));
  w.ribbon()->setCurrentPage(kPageDocuments);
  Shot(w, QStringLiteral("subscriber-documents-fr"));
  w.SetLanguage(kLanguageEnglish);
  w.ribbon()->setCurrentPage(kPageAccueil);
  Shot(w, QStringLiteral("subscriber-en"));
}

TEST_F(Screenshots, Dialogs) {
  TfrmMain& w = Start();
  // The dialog is grabbed directly instead of through Shot, so it keeps its own size.
  TfrmSettingsDialog* d = w.settingsDialog();
  d->show();
  QApplication::processEvents();
  EXPECT_TRUE(d->grab().save(out_ + QStringLiteral("/settings-dialog.png")));
  d->PageControl1->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_TRUE(d->grab().save(out_ + QStringLiteral("/settings-dialog-security.png")));
  d->hide();
  // These go into a list outside the window, which ShellTest clears before and after each test.
  AddWarning(2, "Le montant TTC n'est pas égal au montant HT plus la TVA");
  AddWarning(1, "Attention le poste choisi n'est pas de la même famille que le précédent pointage");
  AddWarning(3, "Appuyer sur OK pour démarrer");
  w.ShowWarnings(true);
  Shot(w, QStringLiteral("warnings-panel"));
}

TEST_F(Screenshots, DarkStyle) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  w.ApplyStyleIndex(12);  // "AOffice 2010 Black"
  w.ribbon()->setCurrentPage(kPageOutils);
  Shot(w, QStringLiteral("subscriber-dark-fr"));
  // ShellTest::TearDown does not touch the style, so the default is put back here.
  w.ApplyStyleIndex(kDefaultStyle);
}

TEST_F(Screenshots, ManagerRibbon) {
  TfrmMain& w = Start();
  SignInManager();
  w.ribbon()->setCurrentPage(kPageAdministration);
  Shot(w, QStringLiteral("manager-fr"));
  w.SetLanguage(kLanguageEnglish);
  w.ribbon()->setCurrentPage(kPageAccueil);
  Shot(w, QStringLiteral("manager-en"));
}

}  // namespace
}  // namespace velmora::testing
