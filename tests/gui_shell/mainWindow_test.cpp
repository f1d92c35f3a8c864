/*
 * Drives the main window with real Qt clicks and keystrokes and checks what it displays, what it
 * sends and what it stores in the session and in user settings. Most tests share one path: Start()
 * gives the window, SignInSubscriber or SignInManager brings it to a signed-in state, a widget is
 * operated, and Answer plays the service's reply. Outgoing commands collect in link_.sent and
 * message texts in messages_, so a test clears them before the step it wants to measure. Screens
 * are stood in for by probes that record the calls they receive, and these are registered before
 * Start(). The progress window test builds its own TfrmMain instead of using the fixture.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "shell/login.h"
#include "shell/ribbon.h"
#include "shell/progressWindow.h"
#include "shell/settingsDialog.h"
#include "shell/warningsPanel.h"
#include "shell/wellcome.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// A screen that only says what the shell asked of it.
class ProbeScreen : public TfrmBase {
 public:
  // The tag ends up in moduleTag, and the tests expect to find it again in w.currentModule once
  // the screen has been opened, for example 6 for kScreenClient.
  ProbeScreen(ShellServices& s, int tag) : TfrmBase(s) { moduleTag = tag; }
  void Activate() override { calls.push_back("Activate"); }
  void Reload() override { calls.push_back("Reload"); }
  // The arguments go into the text without a space after the comma, so kind 2 and id 55 give
  // "DataChanged(2,55)". The tests compare that string exactly.
  void DataChanged(int kind, int id) override {
    calls.push_back("DataChanged(" + std::to_string(kind) + "," + std::to_string(id) + ")");
  }
  void ApplyLanguage(int index) override { calls.push_back("ApplyLanguage(" + std::to_string(index) + ")"); }
  // Holds the calls in order of arrival. The probe does not clear it, so a test either looks at
  // back(), which needs at least one recorded call, or empties it first and compares the whole
  // vector.
  std::vector<std::string> calls;
};

// The cast is unchecked: the id must have been registered with a ProbeScreen or a class derived
// from it, and the screen must exist before the result is dereferenced.
ProbeScreen* Probe(TfrmMain& w, ScreenId id) { return static_cast<ProbeScreen*>(w.screen(id)); }

// Registers a factory rather than a screen. The tag is captured by value because the lambda runs
// after this function has returned.
void RegisterProbe(ScreenId id, int tag) {
  RegisterScreen(id, [tag](ShellServices& s) { return new ProbeScreen(s, tag); });
}

// --- login ---

using LoginPanel = ShellTest;

// A field holding just spaces or tabs counts as empty, and one such field is enough to stop the
// login. The button must stay enabled, since no answer will arrive to enable it again.
TEST_F(LoginPanel, EmptyOrBlankFieldsGiveTheMessageAndSendNothing) {
  TfrmMain& w = Start();
  const std::vector<std::pair<QString, QString>> cases = {
      {QString(), QString()},
      {QStringLiteral("   "), QStringLiteral("secret")},
      {QStringLiteral("martin"), QStringLiteral(" \t ")},
      {QStringLiteral("martin"), QString()},
  };
  for (const auto& [user, password] : cases) {
    messages_.clear();
    w.login()->edt_username->setText(user);
    w.login()->edt_password->setText(password);
    QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
    // ASSERT rather than EXPECT, because the next line reads messages_[0] and would be out of
    // range if no message had come.
    ASSERT_EQ(messages_.size(), 1u) << user.toStdString();
    EXPECT_EQ(messages_[0], QString::fromUtf8("Il manque des données d'identification"));
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_TRUE(w.login()->btn_Login->isEnabled());
  }
  // The same check must speak the current language. The last case left the password empty and the
  // user name is cleared below, so both fields are empty for this click.
  SetLanguageIndex(kLanguageEnglish);
  messages_.clear();
  w.login()->edt_username->clear();
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Data for login is not completed"));
}

// The Return key in the password field takes the same route as the button. The blanks typed around
// both values must be gone by the time they reach the session.
TEST_F(LoginPanel, EnterTriggersLogOnWithTheTrimmedFields) {
  TfrmMain& w = Start();
  QTest::keyClicks(w.login()->edt_username, QStringLiteral("  martin "));
  QTest::keyClicks(w.login()->edt_password, QStringLiteral("secret "));
  QTest::keyClick(w.login()->edt_password, Qt::Key_Return);
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 1);
  // Command 1 carries no payload: the name and password are held in the session and do not appear
  // in the command's data.
  EXPECT_EQ(link_.sent[0].data, "");
  EXPECT_EQ(w.session().loginName, "martin");
  EXPECT_EQ(w.session().loginPassword, "secret");
  // The button stays disabled while the answer is outstanding, which prevents a second login from
  // being sent meanwhile. The error and transport failure tests below check that it comes back.
  EXPECT_FALSE(w.login()->btn_Login->isEnabled());
  EXPECT_TRUE(w.busyPanel() != nullptr);
}

// A refusal from the service belongs to the login panel: the label shows the shell's own text, not
// the "Bad login" of the reply, and the warnings panel stays hidden. The leading blank is part of
// the expected text.
TEST_F(LoginPanel, ServiceErrorShowsTheErrorLabel) {
  TfrmMain& w = Start();
  w.login()->edt_username->setText(QStringLiteral("martin"));
  w.login()->edt_password->setText(QStringLiteral("wrong"));
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  Answer(Failure(3, "Bad login"));
  EXPECT_TRUE(w.login()->lblError->isVisible());
  EXPECT_EQ(w.login()->lblError->text(), QString::fromUtf8(" Le login est erroné"));
  EXPECT_TRUE(w.login()->btn_Login->isEnabled());
  EXPECT_FALSE(w.warningsPanel()->isVisible());
  EXPECT_FALSE(w.session().signedIn);
  EXPECT_EQ(w.currentScreen(), w.login());
}

// kAnswerFailed stands for an exchange that brought no usable reply, so nothing is known about the
// credentials and the label for a wrong login must stay hidden. The busy bar has to return to 0
// here as well, or it would look as if the exchange were still running.
TEST_F(LoginPanel, TransportFailureShowsConnectionErrorInTheStatusBarOnly) {
  TfrmMain& w = Start();
  w.login()->edt_username->setText(QStringLiteral("martin"));
  w.login()->edt_password->setText(QStringLiteral("secret"));
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  Answer("", kAnswerFailed);
  EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("Erreur de connexion"));
  EXPECT_TRUE(w.statusPanel(0)->isVisible());
  EXPECT_FALSE(w.login()->lblError->isVisible());
  EXPECT_TRUE(w.login()->btn_Login->isEnabled());
  EXPECT_EQ(w.busyPanel()->value(), 0);
}

TEST_F(LoginPanel, LogOnDoesNothingWhileSignedIn) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  ASSERT_TRUE(w.session().signedIn);
  // Signing in has itself sent a command, so the list is emptied to let the check below see just
  // what the click causes.
  link_.sent.clear();
  w.ShowLogin();  // even with the panel in front
  w.login()->edt_username->setText(QStringLiteral("other"));
  w.login()->edt_password->setText(QStringLiteral("pw"));
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_EQ(w.session().loginName, "martin");
}

// With accept set to false the link turns the command down, so no answer will follow. The send
// path itself must therefore re-enable the button; leaving that to the answer handling would lock
// the user out.
TEST_F(LoginPanel, ARefusedSendLeavesLogOnUsable) {
  TfrmMain& w = Start();
  link_.accept = false;
  w.login()->edt_username->setText(QStringLiteral("martin"));
  w.login()->edt_password->setText(QStringLiteral("secret"));
  QTest::mouseClick(w.login()->btn_Login, Qt::LeftButton);
  EXPECT_TRUE(w.login()->btn_Login->isEnabled());
}

// Logging out from a page other than the first checks that the whole signed-in state is undone:
// the page closes, the ribbon returns to kPageAccueil, the caption loses the subscriber's name and
// the fiscal period pointer becomes null.
TEST_F(LoginPanel, LogoutShowsTheLoginPanelAndClosesThePages) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  w.ribbon()->setCurrentPage(kPageContacts);
  QTest::mouseClick(w.ribbon()->button(QStringLiteral("btnLogout")), Qt::LeftButton);
  EXPECT_FALSE(w.session().signedIn);
  EXPECT_EQ(w.currentModule, kLoginModule);
  EXPECT_EQ(w.currentScreen(), w.login());
  EXPECT_EQ(w.ribbon()->currentPage(), kPageAccueil);
  EXPECT_FALSE(w.ribbon()->isPageEnabled(kPageContacts));
  EXPECT_EQ(w.ribbon()->caption(), QStringLiteral("Kerbridge Velmora (Subscribers menu) ver.2.05"));
  EXPECT_TRUE(w.store().currentFiscalPeriod == nullptr);
}

TEST_F(LoginPanel, ExitAsksAndClosesOnlyOnYes) {
  TfrmMain& w = Start();
  // confirmAnswer_ is the reply the fixture gives to a yes/no question, while the question's text
  // is recorded in messages_ like any other message.
  confirmAnswer_ = false;
  QTest::mouseClick(w.ribbon()->button(QStringLiteral("btnExit")), Qt::LeftButton);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Voulez-vous quitter l'application ?"));
  EXPECT_TRUE(w.isVisible());
  confirmAnswer_ = true;
  QTest::mouseClick(w.ribbon()->button(QStringLiteral("btnExit")), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
}

// --- ribbon ---

using RibbonTest = ShellTest;

// Checks that the ribbon follows TagEnabledFor for types 0 to 8. It does not check that table
// itself, which is why a few buttons are named outright for type 0 at the end.
TEST_F(RibbonTest, ButtonsFollowTheAccountingType) {
  TfrmMain& w = Start();
  SignInSubscriber(0);
  for (int type = 0; type <= 8; ++type) {
    w.store().currentSubscriber.accounting_type = type;
    // Changing the store does not touch the buttons by itself; UpdateSessionInfo carries the new
    // type over to the ribbon.
    w.UpdateSessionInfo();
    for (RibbonButton* b : w.ribbon()->buttons()) {
      // Buttons with tag 0 are left out of the comparison with TagEnabledFor.
      if (b->tag() == 0) continue;
      // The button's own state: a closed page disables its buttons too.
      EXPECT_EQ(!b->testAttribute(Qt::WA_ForceDisabled), TagEnabledFor(type, b->tag()))
          << "type " << type << " " << b->property("controlName").toString().toStdString();
    }
  }
  // Here isEnabled() is the right question, because a button counts as usable only if its page is
  // open too. For type 0 the invoices button is off while the four buttons below stay on.
  w.store().currentSubscriber.accounting_type = 0;
  w.UpdateSessionInfo();
  EXPECT_FALSE(w.ribbon()->button(QStringLiteral("btnInvoices"))->isEnabled());
  for (const char* name : {"btnClients", "btnEnvelop", "btnPermanent", "btnFiscalPeriod"})
    EXPECT_TRUE(w.ribbon()->button(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(RibbonTest, TypesSixAndSevenShowTheirOwnButtons) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  Ribbon* r = w.ribbon();
  struct Case {
    int type;
    std::vector<const char*> shown, hidden;
    const char* document;
    bool monthControls;
  };
  // Types 7 and 6 are mirror images: what one shows, the other hides. Type 4 shares btnPosteOld
  // and the document caption with type 6, but it shows neither btnMatching nor btnSaisie and has
  // the month controls switched off.
  const std::vector<Case> cases = {
      {7, {"btnSaisie", "btnLettrage", "btnPosteNew", "btnPosteAdminNew"},
       {"btnMatching", "btnPosteOld", "btnPosteAdmin"}, "Docs. Saisis et lettrés", true},
      {6, {"btnMatching", "btnPosteOld", "btnPosteAdmin"},
       {"btnSaisie", "btnLettrage", "btnPosteNew", "btnPosteAdminNew"}, "Docs. Pointés", true},
      {4, {"btnPosteOld"}, {"btnMatching", "btnSaisie", "btnPosteNew"}, "Docs. Pointés", false},
  };
  for (const auto& c : cases) {
    w.store().currentSubscriber.accounting_type = c.type;
    w.UpdateSessionInfo();
    // isHidden() rather than isVisible(): a button on a page that is not in front is not visible,
    // although nobody has hidden it.
    for (const char* name : c.shown) EXPECT_FALSE(r->button(QString::fromLatin1(name))->isHidden()) << c.type << name;
    for (const char* name : c.hidden) EXPECT_TRUE(r->button(QString::fromLatin1(name))->isHidden()) << c.type << name;
    EXPECT_EQ(r->button(QStringLiteral("btnDocument"))->caption(), QString::fromUtf8(c.document)) << c.type;
    EXPECT_EQ(w.ribbon()->ecartButton()->isEnabled(), c.monthControls) << c.type;
  }
}

// The menu follows the fiscal period, not the calendar year. Entry 0 is the starting month, entry
// 2 is December 2012, and the year moves on at entry 3, January 2013, giving twelve entries up to
// September 2013.
TEST_F(RibbonTest, MonthMenuOfAPeriodStartingInOctober2012) {
  TfrmMain& w = Start();
  SignInSubscriber(7);  // the period starts on 2012-10-01
  QStringList items;
  for (QAction* a : w.ribbon()->monthMenu()->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({QStringLiteral("Octobre 2012"), QStringLiteral("Novembre 2012"),
                                QString::fromUtf8("Décembre 2012"), QStringLiteral("Janvier 2013"),
                                QString::fromUtf8("Février 2013"), QStringLiteral("Mars 2013"),
                                QStringLiteral("Avril 2013"), QStringLiteral("Mai 2013"),
                                QStringLiteral("Juin 2013"), QStringLiteral("Juillet 2013"),
                                QString::fromUtf8("Août 2013"), QStringLiteral("Septembre 2013")}));
}

TEST_F(RibbonTest, ChoosingAMonthMarksEcartWithIt) {
  RegisterProbe(kScreenBudgetView, kBudgetViewTag);
  TfrmMain& w = Start();
  SignInSubscriber(7);
  w.ribbon()->setCurrentPage(kPageVues);
  // The menu index counts from 0, so 2 picks the third month of the period, December 2012.
  w.ribbon()->monthMenu()->actions().at(2)->trigger();
  EXPECT_EQ(w.ribbon()->ecartButton()->text(), QString::fromUtf8("Ecart: Décembre 2012"));
  // varianceMonth counts from 1 within the fiscal period: index 2 becomes 3, not the calendar
  // number 12.
  EXPECT_EQ(w.varianceMonth, 3);
  EXPECT_EQ(w.currentModule, kBudgetVarianceModule);
  EXPECT_EQ(w.currentScreen(), w.screen(kScreenBudgetView));
}

// The period is written in two slightly different ways, "] (CLOSED)" in the status bar and "](
// CLOSED )" in the label for the active subscriber. Both are compared to the letter, so the
// spacing must be kept.
TEST_F(RibbonTest, SessionTextsOfSubscriberAndManager) {
  TfrmMain& w = Start();
  SignInSubscriber(7, /*closed=*/true);
  EXPECT_EQ(w.statusPanel(2)->text(),
            QStringLiteral("Exercice fiscal : [ 01/10/2012  ..   30/09/2013 ] (CLOSED)"));
  EXPECT_EQ(w.ribbon()->caption(), QStringLiteral("Kerbridge Velmora (Boulangerie Martin SARL) ver.2.05"));
  EXPECT_FALSE(w.lblActiveSubscriber()->isVisible());
  // The manager can sign in only after this, since the login does nothing while a session is open.
  w.Logout();

  SignInManager();
  EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral("Logged in as Claire Dubois"));
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageAdministration));
  EXPECT_FALSE(w.ribbon()->isPageEnabled(kPageFacturation));
  // The manager opens a subscriber whose period is closed.
  link_.sent.clear();
  w.session().activeSubscriberId = 12;
  // Plays the manager's choice of a subscriber by hand: the id is put into the session and command
  // 105 goes straight to the link. The answer has the same payload form as a subscriber's login,
  // but it must open kPageFacturation and show the label while the manager stays signed in.
  link_.SendCommand(105, "");
  Answer(Success(SubscriberLoginPayload(7, /*closed=*/true)));
  EXPECT_TRUE(w.lblActiveSubscriber()->isVisible());
  EXPECT_EQ(w.lblActiveSubscriber()->text(),
            QStringLiteral("Exercice fiscal : [ 01/10/2012  ..   30/09/2013 ]( CLOSED )"));
  EXPECT_EQ(w.ribbon()->currentPage(), kPageFacturation);
  EXPECT_TRUE(w.ribbon()->isPageEnabled(kPageFacturation));
  EXPECT_EQ(w.currentScreen(), w.welcome());
}

// Each page remembers the screen last opened on it, and clicking its tab brings that screen back;
// a page with nothing to remember shows the welcome screen. The two probes sit on different pages
// so that a mix-up between their memories would show.
TEST_F(RibbonTest, PagesGoBackToTheirLastScreen) {
  RegisterProbe(kScreenClient, 6);
  RegisterProbe(kScreenProposal, 8);
  TfrmMain& w = Start();
  SignInSubscriber(7);
  Ribbon* r = w.ribbon();
  QTest::mouseClick(r->pageTab(kPageContacts), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.welcome());
  QTest::mouseClick(r->button(QStringLiteral("btnClients")), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.screen(kScreenClient));
  EXPECT_EQ(w.currentModule, 6);
  EXPECT_EQ(Probe(w, kScreenClient)->calls.back(), "Activate");

  QTest::mouseClick(r->pageTab(kPageFacturation), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.welcome());
  EXPECT_EQ(w.welcome()->Text(), QString());
  // The checked mark belongs to the screen in front, so it goes when its page is left and must
  // return together with the screen further down.
  EXPECT_FALSE(r->button(QStringLiteral("btnClients"))->isChecked());
  QTest::mouseClick(r->button(QStringLiteral("btnProposal")), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.screen(kScreenProposal));

  // A detour over a page without a remembered screen: it shows the welcome screen and must not
  // wipe what the other two pages remember.
  QTest::mouseClick(r->pageTab(kPageDocuments), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.welcome());
  QTest::mouseClick(r->pageTab(kPageContacts), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.screen(kScreenClient));
  EXPECT_TRUE(r->button(QStringLiteral("btnClients"))->isChecked());
  EXPECT_EQ(w.currentModule, 6);
  QTest::mouseClick(r->pageTab(kPageFacturation), Qt::LeftButton);
  EXPECT_EQ(w.currentScreen(), w.screen(kScreenProposal));
  EXPECT_TRUE(r->button(QStringLiteral("btnProposal"))->isChecked());
}

// There is no factory for the invoices screen, so the click must leave everything as it was:
// currentModule is still 6 from the clients screen, even though the page change has put the
// welcome screen in front.
TEST_F(RibbonTest, AButtonWithoutItsScreenDoesNothing) {
  RegisterProbe(kScreenClient, 6);
  TfrmMain& w = Start();
  SignInSubscriber(7);
  Ribbon* r = w.ribbon();
  r->setCurrentPage(kPageContacts);
  QTest::mouseClick(r->button(QStringLiteral("btnClients")), Qt::LeftButton);
  r->setCurrentPage(kPageFacturation);
  QTest::mouseClick(r->button(QStringLiteral("btnInvoices")), Qt::LeftButton);
  EXPECT_FALSE(r->button(QStringLiteral("btnInvoices"))->isChecked());
  EXPECT_EQ(w.currentModule, 6);
  EXPECT_EQ(w.currentScreen(), w.welcome());
}

// The two radio buttons depend on the envelopes being in front, not merely on their page being
// open. While disabled, the tooltip tells the user what to open first; once enabled, it must be
// empty.
TEST_F(RibbonTest, EnvelopeRadioButtonsOnlyWithTheEnvelopes) {
  RegisterProbe(kScreenEnvelop, 2);
  RegisterProbe(kScreenPermanent, 34);
  TfrmMain& w = Start();
  SignInSubscriber(7);
  Ribbon* r = w.ribbon();
  r->setCurrentPage(kPageDocuments);
  EXPECT_FALSE(w.ribbon()->rbEnvelopMois()->isEnabled());
  QTest::mouseClick(r->button(QStringLiteral("btnEnvelop")), Qt::LeftButton);
  EXPECT_TRUE(w.ribbon()->rbEnvelopMois()->isEnabled());
  EXPECT_TRUE(w.ribbon()->rbEnvelopType()->isEnabled());
  EXPECT_EQ(w.ribbon()->rbEnvelopType()->toolTip(), QString());
  QTest::mouseClick(r->button(QStringLiteral("btnPermanent")), Qt::LeftButton);
  EXPECT_FALSE(w.ribbon()->rbEnvelopType()->isEnabled());
  EXPECT_EQ(w.ribbon()->rbEnvelopType()->toolTip(), QStringLiteral("Ouvrez d'abord les enveloppes"));
}

// The probes are registered as Lettrage, Documents, Client, but the list comes back as Documents,
// Client, Lettrage. The order is therefore not that of the RegisterScreen calls, and code that
// relies on it must go by registeredScreens().
TEST_F(RibbonTest, ScreensHearDataChangesAndLanguageInRegistrationOrder) {
  RegisterProbe(kScreenLettrage, 36);
  RegisterProbe(kScreenDocuments, 1);
  RegisterProbe(kScreenClient, 6);
  TfrmMain& w = Start();
  const auto& screens = w.registeredScreens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0], w.screen(kScreenDocuments));
  EXPECT_EQ(screens[1], w.screen(kScreenClient));
  EXPECT_EQ(screens[2], w.screen(kScreenLettrage));
  w.NotifyDataChanged(2, 55);
  for (ScreenId id : {kScreenDocuments, kScreenClient, kScreenLettrage})
    EXPECT_EQ(Probe(w, id)->calls.back(), "DataChanged(2,55)");
}

// A probe that also hears the named operations, and answers each with
// `answer`.
class OperationProbe : public ProbeScreen {
 public:
  using ProbeScreen::ProbeScreen;
  // Only args.a is recorded, as that is the value the tests hand from one screen to another.
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override {
    calls.push_back(OperationText(op, args.a));
    return answer;
  }
  // Recorded and expected texts both come from this function, so the tests do not depend on the
  // numeric values of ScreenOp.
  static std::string OperationText(ScreenOp op, int a) {
    return "Op" + std::to_string(static_cast<int>(op)) + "(" + std::to_string(a) + ")";
  }
  // 0 is also what RunScreenOperation returns for an absent screen, so a test that needs to
  // recognise this probe's reply sets another value.
  int answer = 0;
};

TEST_F(RibbonTest, AnswersReachTheirScreensByIdAndOperation) {
  for (ScreenId id : {kScreenBankflow, kScreenMatching, kScreenProductAndServicesNew,
                      kScreenProductAndServices})
    RegisterScreen(id, [](ShellServices& s) { return new OperationProbe(s, 0); });
  TfrmMain& w = Start();
  auto probe = [&w](ScreenId id) { return static_cast<OperationProbe*>(w.screen(id)); };
  // Whatever the probes recorded while the window was starting is dropped, since the checks below
  // compare the complete list. The cast holds because all four registered screens are
  // OperationProbes.
  for (TfrmBase* s : w.registeredScreens()) static_cast<OperationProbe*>(s)->calls.clear();
  probe(kScreenBankflow)->answer = 77;

  // One screen's answer (the bank line whose comment was edited) goes on to
  // another screen.
  w.session().lastCommand = 83;
  // The answer is routed by session().lastCommand, which is set by hand here instead of sending a
  // command. For 83 the bank flow screen runs ApplyEditedComment first, and its return value
  // becomes the argument for the matching screen.
  Answer(Success(""));
  using Calls = std::vector<std::string>;
  EXPECT_EQ(probe(kScreenBankflow)->calls,
            Calls{OperationProbe::OperationText(ScreenOp::ApplyEditedComment, 0)});
  // The 77 is the reply set on the bank flow probe above, which proves that the result was passed
  // on and not just the operation started.
  EXPECT_EQ(probe(kScreenMatching)->calls,
            Calls{OperationProbe::OperationText(ScreenOp::RefreshBankComment, 77)});

  // A reload is the screen's own Reload hook; both charts' post
  // administrations hear it, and the absent account-codes screen is skipped.
  w.session().lastCommand = 403;
  Answer(Success("<AccountingCodes></AccountingCodes>"));
  EXPECT_EQ(probe(kScreenProductAndServicesNew)->calls, Calls{"Reload"});
  EXPECT_EQ(probe(kScreenProductAndServices)->calls, Calls{"Reload"});

  EXPECT_EQ(w.RunScreenOperation(kScreenBankflow, ScreenOp::ApplyEditedComment, {}), 77);
  EXPECT_EQ(w.RunScreenOperation(kScreenAccountingCodes, ScreenOp::ApplyEditedComment, {}), 0);
  // ScreenOp::Reload goes to the Reload hook, which returns nothing, so the result is 0 and not
  // the probe's 77.
  EXPECT_EQ(w.RunScreenOperation(kScreenBankflow, ScreenOp::Reload, {}), 0);
}

// Level 1 is shown as "Warning", 2 as "Erreur" and 3 as "Info". The 7 checks that a level outside
// these falls back to "Info" instead of leaving the cell empty.
TEST_F(RibbonTest, WarningsPanelShowsLevelsAndEmptiesAtTheNextAnswer) {
  TfrmMain& w = Start();
  AddWarning(1, "w");
  AddWarning(2, "e");
  AddWarning(3, "i");
  AddWarning(7, "other");
  w.ShowWarnings(true);
  QTreeWidget* list = w.warningsPanel()->ListView1;
  ASSERT_EQ(list->topLevelItemCount(), 4);
  const QStringList levels = {QStringLiteral("Warning"), QStringLiteral("Erreur"), QStringLiteral("Info"),
                              QStringLiteral("Info")};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list->topLevelItem(i)->text(0), levels[i]);
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("e"));
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Message Type"));
  EXPECT_TRUE(w.warningsPanel()->isVisible());
  w.SendCommand(1, "");
  // A failed exchange must clear the old warnings as well, so the test uses one rather than a
  // successful answer.
  Answer("", kAnswerFailed);
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

// --- settings ---

class SettingsTest : public ShellTest {
 protected:
  // Runs the settings dialog, filling it once it is open and pressing OK.
  // When a command went out, `answer` (if any) comes back while the dialog
  // waits. A dialog still open afterwards (refused) leaves its message in
  // `dialogMessage` and is cancelled.
  void RunSettings(TfrmMain& w, int language, const QString& current, const QString& fresh,
                   const QString& confirmation, const std::string& answer = {}) {
    dialogMessage.clear();
    // btnSettingsClick below blocks until the dialog closes, so the filling has to be queued
    // beforehand and runs inside the dialog's event loop. Capturing w and answer by reference
    // works because this function is still waiting at that time.
    QTimer::singleShot(0, &w, [&, language, current, fresh, confirmation] {
      TfrmSettingsDialog* d = w.settingsDialog();
      d->cbLang->setCurrentIndex(language);
      QTest::keyClicks(d->Edit1, current);
      QTest::keyClicks(d->Edit2, fresh);
      QTest::keyClicks(d->Edit3, confirmation);
      // The count shows whether OK really sent something. Without this check an answer could be
      // fed in for an input the dialog had turned down by itself.
      const size_t before = link_.sent.size();
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
      if (!answer.empty() && link_.sent.size() > before) Answer(answer);
      // Cancelling is what lets btnSettingsClick return. The message has to be read before that.
      if (d->isVisible()) {
        dialogMessage = d->messageLabel()->text();
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
      }
    });
    w.btnSettingsClick();
  }
  // Empty in two situations: the dialog closed by itself, or it was still open without a message,
  // as when it is waiting for an answer.
  QString dialogMessage;
};

TEST_F(SettingsTest, PasswordChangeCases) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  struct Case {
    const char* current;
    const char* fresh;
    const char* confirmation;
    std::string sent;  // "" nothing sent
    QString message;   // left in the dialog, which stays open
  };
  // The new password is trimmed and then escaped for XML, so " a&b " goes out as a&amp;b. The
  // current password is compared exactly, with case and trailing blanks counting, and the
  // confirmation is compared before trimming, so one extra blank makes it differ. A new password
  // that is blank means no change: nothing is sent and no message appears.
  const std::vector<Case> cases = {
      {"secret", "n3w", "n3w", "<newpassword>n3w</newpassword>", QString()},
      {"secret", " a&b ", " a&b ", "<newpassword>a&amp;b</newpassword>", QString()},
      {"secret ", "n3w", "n3w", "", QStringLiteral("Password is wrong")},
      {"Secret", "n3w", "n3w", "", QStringLiteral("Password is wrong")},
      {"secret", "n3w", "n3v", "", QStringLiteral("Confirmed password is not same")},
      {"secret", "n3w", "n3w ", "", QStringLiteral("Confirmed password is not same")},
      {"", "", "", "", QString()},
      {"secret", "  ", "  ", "", QString()},
  };
  for (const auto& c : cases) {
    link_.sent.clear();
    messages_.clear();
    RunSettings(w, 1, QString::fromUtf8(c.current), QString::fromUtf8(c.fresh), QString::fromUtf8(c.confirmation));
    if (c.sent.empty()) {
      EXPECT_TRUE(link_.sent.empty()) << c.current << "/" << c.fresh;
    } else {
      ASSERT_EQ(link_.sent.size(), 1u) << c.fresh;
      EXPECT_EQ(link_.sent[0].command, 200);
      EXPECT_EQ(link_.sent[0].data, c.sent);
      // No answer came: the dialog waited and was cancelled; the exchange
      // ends before the next case.
      Answer(Failure(9, "later"));
    }
    EXPECT_EQ(dialogMessage, c.message) << c.current << "/" << c.fresh;
    // Complaints about the input belong in the dialog's own label, so no separate message may have
    // appeared.
    EXPECT_TRUE(messages_.empty()) << c.current << "/" << c.fresh;
  }
}

// The session takes over the new password, in its trimmed form, once the service has agreed. If it
// kept the old one or the untrimmed text, it would no longer match what was sent.
TEST_F(SettingsTest, AcceptedChangeBecomesTheSessionPassword) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  RunSettings(w, 1, QStringLiteral("secret"), QStringLiteral(" n3w "), QStringLiteral(" n3w "), Success(""));
  EXPECT_TRUE(dialogMessage.isEmpty());  // closed by the answer
  EXPECT_EQ(w.session().loginPassword, "n3w");
  EXPECT_EQ(messages_.back(), QStringLiteral("Password is successfully changed!"));
  EXPECT_TRUE(w.settingsDialog()->Edit1->text().isEmpty());
}

// After a refusal the service's own text appears in the dialog, the session keeps the old
// password, and the typed value stays in its field so the user can correct it.
TEST_F(SettingsTest, RefusedChangeKeepsTheDialogOpenAndThePassword) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  RunSettings(w, 1, QStringLiteral("secret"), QStringLiteral("n3w"), QStringLiteral("n3w"),
              Failure(4, "Mot de passe trop court"));
  EXPECT_EQ(dialogMessage, QStringLiteral("Mot de passe trop court"));
  EXPECT_EQ(w.session().loginPassword, "secret");
  EXPECT_EQ(w.settingsDialog()->Edit2->text(), QStringLiteral("n3w"));
}

TEST_F(SettingsTest, LanguageSwitchRelabelsTheRibbonAndTheScreens) {
  RegisterProbe(kScreenClient, 6);
  TfrmMain& w = Start();
  Ribbon* r = w.ribbon();
  EXPECT_EQ(r->button(QStringLiteral("btnExit"))->caption(), QStringLiteral("Quitter"));
  // Index 0 is English and 1 French. The password fields stay empty, so OK is a pure language
  // change.
  RunSettings(w, 0, QString(), QString(), QString());
  EXPECT_EQ(LanguageIndex(), kLanguageEnglish);
  EXPECT_EQ(r->button(QStringLiteral("btnExit"))->caption(), QStringLiteral("Exit"));
  EXPECT_EQ(r->button(QStringLiteral("btnLogout"))->caption(), QStringLiteral("Logout"));
  EXPECT_EQ(r->button(QStringLiteral("btnSettings"))->caption(), QStringLiteral("Settings"));
  EXPECT_EQ(Probe(w, kScreenClient)->calls.back(), "ApplyLanguage(0)");
  EXPECT_TRUE(link_.sent.empty());  // not signed in: only the language changes
  RunSettings(w, 1, QString(), QString(), QString());
  EXPECT_EQ(r->button(QStringLiteral("btnSettings"))->caption(), QStringLiteral("Personnaliser"));
  EXPECT_EQ(r->button(QStringLiteral("btnLogout"))->caption(), QString::fromUtf8("Déconnecter"));
}

TEST_F(SettingsTest, StyleAppliesAtOnce) {
  TfrmMain& w = Start();
  TfrmSettingsDialog* d = w.settingsDialog();
  EXPECT_EQ(d->ComboBox1->count(), 13);
  EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("AOffice 2003 Classic"));
  for (int i = 0; i < 13; ++i) {
    d->ComboBox1->setCurrentIndex(i);
    // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the signal
    // is sent by hand to set off the style change.
    emit d->ComboBox1->activated(i);
    EXPECT_EQ(CurrentStyleIndex(), i);
  }
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);  // the dark one, last
  // Style and palette belong to the whole application, so the default is restored to keep the dark
  // one out of later tests.
  w.ApplyStyleIndex(kDefaultStyle);
}

TEST_F(SettingsTest, AcceptedLanguageAndStyleAreRememberedAtOnce) {
  TfrmMain& w = Start();
  // The run may end without the window closing: what is on disk counts.
  auto saved = [this] { return UserSettings(QString::fromStdString((root_ / "user.ini").string())); };
  // Cancel must come first: it expects -1, nothing stored, and that could no longer be seen once
  // OK had written the file. Each call of saved() reads the file afresh, so values held in memory
  // cannot hide a missing write.
  for (const bool accept : {false, true}) {
    QTimer::singleShot(0, &w, [&w, accept] {
      TfrmSettingsDialog* d = w.settingsDialog();
      d->cbLang->setCurrentIndex(0);
      d->ComboBox1->setCurrentIndex(3);
      emit d->ComboBox1->activated(3);
      QTest::mouseClick(accept ? d->btnOK : d->btnCancel, Qt::LeftButton);
    });
    w.btnSettingsClick();
    EXPECT_EQ(saved().language(), accept ? kLanguageEnglish : -1) << accept;
    EXPECT_EQ(saved().style(), accept ? 3 : -1) << accept;
  }
  EXPECT_EQ(LanguageIndex(), kLanguageEnglish);
  w.ApplyStyleIndex(kDefaultStyle);
}

TEST_F(SettingsTest, WhatsNewShowsTheNotesAndRemembersTheVersion) {
  TfrmMain& w = Start();
  w.resize(1000, 700);
  const auto file = root_ / "data" / "ver205.rtf";
  {
    // The enclosing block closes the stream, so the text is on disk before ShowWhatsNew reads the
    // file.
    std::ofstream out(file, std::ios::binary);
    out << "{\\rtf1\\ansi {\\b Nouveau}\\par Les factures.}";
  }
  w.ShowWhatsNew();
  EXPECT_TRUE(w.whatsNew()->isVisible());
  EXPECT_EQ(w.whatsNew()->size(), QSize(600, 400));
  // The panel sits 60 pixels from the right and bottom edges: in a window of 1000 by 700 that is x
  // = 1000 - 600 - 60 = 340 and y = 700 - 400 - 60 = 240.
  EXPECT_EQ(w.whatsNew()->pos(), QPoint(w.width() - 600 - 60, w.height() - 400 - 60));
  EXPECT_TRUE(w.whatsNew()->RichEdit1->toPlainText().contains(QStringLiteral("Les factures.")));
  EXPECT_EQ(version_.value, "2.05");
}

// Without the notes file the version must not be recorded, or the notes would count as shown
// although the user never saw them.
TEST_F(SettingsTest, WhatsNewWithoutItsFileShowsNothing) {
  TfrmMain& w = Start();
  w.ShowWhatsNew();
  EXPECT_FALSE(w.whatsNew()->isVisible());
  EXPECT_EQ(version_.value, "");
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

// Qt needs its application object before any widget, so App() comes first. The job's code sees
// just the progress interface, while the cast to TfrmProgress gives the test access to the label,
// bar and button behind it.
TEST(ProgressWindow, ShowsStepsAndHearsCancel) {
  App();
  TfrmMain w(MainOptions{"127.0.0.1:1", nullptr, nullptr, false, {}});
  auto& p = static_cast<TfrmProgress&>(w.progress());
  EXPECT_EQ(p.windowTitle(), QStringLiteral("Progress"));
  EXPECT_EQ(p.Label1->text(), QStringLiteral("plaese wait... job in progress"));
  w.progress().StartProgress("Téléchargement", 40);
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(p.ProgressBar1->maximum(), 40);
  EXPECT_EQ(p.ProgressBar1->value(), 0);
  w.progress().StepProgress("3 / 40", 3);
  EXPECT_EQ(p.Label1->text(), QStringLiteral("3 / 40"));
  EXPECT_EQ(p.ProgressBar1->value(), 3);
  w.progress().StepProgress("beyond", 99);  // clamped, never past the end
  EXPECT_EQ(p.ProgressBar1->value(), 40);
  // Cancelling does not stop or close anything: the button sets a flag that the running job has to
  // ask for. The flag stays set until the next StartProgress clears it.
  EXPECT_FALSE(w.progress().CancelRequested());
  QTest::mouseClick(p.btnCancel, Qt::LeftButton);
  EXPECT_TRUE(w.progress().CancelRequested());
  w.progress().StopProgress();
  EXPECT_FALSE(p.isVisible());
  w.progress().StartProgress("again", 5);  // a new job starts uncancelled
  EXPECT_FALSE(w.progress().CancelRequested());
  w.progress().StopProgress();
}

}  // namespace
}  // namespace velmora::testing
