// The window as a new user meets it: what it remembers between runs, the
// login panel after a logout, Qt's own texts in the chosen language, why a
// greyed control is greyed, the what's-new notes in any form, and a window
// that fits a small screen.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>

#include "shell/displayedVersionStore.h"
#include "shell/elidedLabel.h"
#include "shell/ribbon.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

using WindowTest = ShellTest;

std::string LongName() {
  return "Boulangerie Pâtisserie Traiteur Martin et Fils Société à Responsabilité Limitée du Grand Ouest "
         "Établissement Principal de la Rue des Trois Moulins";
}

// The payload is a copy, changed in place and handed back; without the old name in it, it returns
// as it came.
std::string WithName(std::string payload, const std::string& name) {
  const std::string old = "Boulangerie Martin SARL";
  // The search resumes after the inserted name: a new name that itself held the old one would
  // otherwise be replaced again without end.
  for (size_t at = payload.find(old); at != std::string::npos; at = payload.find(old, at + name.size()))
    payload.replace(at, old.size(), name);
  return payload;
}

// --- a small screen ---

TEST_F(WindowTest, FitsA1280By720ScreenWhateverTheCompanyName) {
  TfrmMain& w = Start();
  const QSize screen(1280, 720);
  // Pending events run first so that the layout has settled. Width and height each take the larger
  // of the layout's hint and the minimum set on the window: a hint of 900 by 700 with a set
  // minimum of 1000 by 600 counts as 1000 by 700.
  auto fits = [&](const char* when) {
    QApplication::processEvents();
    const QSize min = w.minimumSizeHint().expandedTo(w.minimumSize());
    EXPECT_LE(min.width(), screen.width()) << when;
    EXPECT_LE(min.height(), screen.height()) << when;
  };
  fits("login panel");

  // A subscriber with a very long name, signed in itself.
  w.login()->edt_username->setText(QStringLiteral("martin"));
  w.login()->edt_password->setText(QStringLiteral("secret"));
  // The sign-in is played step by step here, because the answer has to carry the long name.
  w.btn_loginClick();
  Answer(Success(WithName(SubscriberLoginPayload(7, true), LongName())));
  // The first sign-in leaves the window maximised, so it goes back to the normal state before it
  // is given a size.
  w.setWindowState(Qt::WindowNoState);
  w.resize(screen);
  fits("subscriber");
  // Qt holds resize() to the window's minimum, so a greater width here would mean that the content
  // had refused 1280 pixels.
  EXPECT_LE(w.width(), screen.width());
  // The caption keeps the whole name for whoever reads it, and shows it cut.
  EXPECT_TRUE(w.ribbon()->caption().contains(QString::fromStdString(LongName())));
  for (int page = 0; page < kRibbonPageCount; ++page) {
    w.ribbon()->setCurrentPage(page);
    fits("each ribbon page");
  }
  w.Logout();

  // A manager who opened that subscriber: the period label shows too.
  SignInManager();
  // The subscriber is opened without the administration screen: its id is set on the session and
  // the reply to the command is the same login payload.
  w.session().activeSubscriberId = 12;
  link_.SendCommand(105, "");
  Answer(Success(WithName(SubscriberLoginPayload(7, true), LongName())));
  w.resize(screen);
  // If the label were hidden, the measure below would pass without covering the wider case.
  ASSERT_TRUE(w.lblActiveSubscriber()->isVisible());
  fits("manager with a subscriber open");
}

TEST_F(WindowTest, ElidedLabelGivesWayAndKeepsItsText) {
  App();
  ElidedLabel label(QString::fromStdString(LongName()));
  EXPECT_LT(label.minimumSizeHint().width(), 120);
  label.resize(100, 20);
  EXPECT_TRUE(label.isElided());
  EXPECT_EQ(label.text(), QString::fromStdString(LongName()));
  // The hint is the room the whole text asks for; ten pixels more leave no reason to cut it.
  label.resize(label.sizeHint().width() + 10, 20);
  EXPECT_FALSE(label.isElided());
}

// --- logout ---

TEST_F(WindowTest, LogoutClearsThePasswordAndKeepsTheLoginName) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  w.Logout();
  EXPECT_EQ(w.login()->edt_password->text(), QString());
  EXPECT_EQ(w.login()->edt_username->text(), QStringLiteral("martin"));
  EXPECT_EQ(w.currentScreen(), w.login());
}

// --- what is remembered between runs ---

TEST_F(WindowTest, TheNextRunTakesBackLanguageStyleLoginAndWindowButNeverThePassword) {
  {
    // The block keeps the first run's reference from being used after the second Start(), which
    // stands for the next run.
    TfrmMain& w = Start();
    SignInSubscriber(7);
    w.SetLanguage(kLanguageEnglish);
    w.ApplyStyleIndex(3);
    // Signing in may have maximised the window, and the geometry below is meant for a normal one.
    w.setWindowState(Qt::WindowNoState);
    w.setGeometry(40, 50, 1000, 650);
    QApplication::processEvents();
    w.close();
  }
  // A run in between leaves the language and the style as they were.
  SetLanguageIndex(kLanguageFrench);

  TfrmMain& next = Start();
  // The language was put back to French just before Start(), so English here has to come from what
  // the first run saved.
  EXPECT_EQ(LanguageIndex(), kLanguageEnglish);
  EXPECT_EQ(next.ribbon()->button(QStringLiteral("btnExit"))->caption(), QStringLiteral("Exit"));
  EXPECT_EQ(CurrentStyleIndex(), 3);
  EXPECT_EQ(next.login()->edt_username->text(), QStringLiteral("martin"));
  EXPECT_EQ(next.login()->edt_password->text(), QString());
  EXPECT_EQ(next.size(), QSize(1000, 650));
  EXPECT_FALSE(next.isMaximized());
  // The window left smaller stays so when its user signs in again.
  SignInSubscriber(7);
  EXPECT_EQ(next.size(), QSize(1000, 650));

  // The raw bytes are searched, so the key under which the password might sit does not matter.
  QFile file(QString::fromStdString((root_ / "user.ini").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("secret"));
  // The style belongs to the whole process, not to this window, so it is put back for the tests
  // that follow.
  next.ApplyStyleIndex(kDefaultStyle);
}

TEST_F(WindowTest, AWindowLeftMaximisedOpensMaximised) {
  {
    TfrmMain& w = Start();
    SignInManager();
    w.showMaximized();
    QApplication::processEvents();
    w.close();
  }
  TfrmMain& next = Start();
  QApplication::processEvents();
  EXPECT_TRUE(next.isMaximized());
}

TEST_F(WindowTest, NothingRememberedIsTheFirstRun) {
  TfrmMain& w = Start();
  // A test screen can be smaller than the window's minimum, which the window cannot go below. With
  // 800 by 600 available and a minimum of 1000 by 500, the room allowed is 1000 by 600.
  const QSize room = w.QWidget::screen()->availableGeometry().size().expandedTo(w.minimumSizeHint());
  EXPECT_LE(w.width(), room.width());
  EXPECT_LE(w.height(), room.height());
  EXPECT_EQ(LanguageIndex(), kLanguageFrench);
  EXPECT_EQ(CurrentStyleIndex(), kDefaultStyle);
  EXPECT_EQ(w.login()->edt_username->text(), QString());
  // The first sign-in maximises the window.
  w.login()->edt_username->setText(QStringLiteral("martin"));
  w.login()->edt_password->setText(QStringLiteral("secret"));
  w.btn_loginClick();
  Answer(Success(SubscriberLoginPayload(7)));
  EXPECT_TRUE(w.isMaximized());
}

// --- Qt's own texts ---

TEST_F(WindowTest, StandardButtonsFollowTheLanguage) {
  TfrmMain& w = Start();
  // A new box is built on each call because its button texts are fetched when the buttons are
  // made. The box is not shown, so nothing blocks.
  auto yes = [] {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
  };
  EXPECT_EQ(yes(), QStringLiteral("&Oui"));
  w.SetLanguage(kLanguageEnglish);
  EXPECT_EQ(yes(), QStringLiteral("&Yes"));
  // Going back to the first language shows that the switch also works a second time, not just away
  // from the language at start.
  w.SetLanguage(kLanguageFrench);
  EXPECT_EQ(yes(), QStringLiteral("&Oui"));
}

TEST_F(WindowTest, MessageBoxesCarryTheApplicationTitle) {
  TfrmMain& w = Start();
  // With both hooks cleared, ShowMessage() and Confirm() open real modal boxes, whose titles can
  // then be read.
  w.messageHook = nullptr;
  w.confirmHook = nullptr;
  QStringList titles;
  // This has to be called before the box opens: the call that opens it blocks, and the zero timer
  // fires inside the box's own event loop. Queued afterwards, it would come too late to close
  // anything.
  auto answerNextBox = [&titles] {
    QTimer::singleShot(0, [&titles] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      titles << box->windowTitle();
      box->reject();
    });
  };
  answerNextBox();
  w.ShowMessage("Bonjour");
  answerNextBox();
  w.Confirm("Continuer ?");
  EXPECT_EQ(titles, QStringList({QStringLiteral("Kerbridge Velmora,"), QStringLiteral("Kerbridge Velmora,")}));
}

// --- why a control is greyed ---

TEST_F(WindowTest, GreyedPagesAndButtonsSayWhy) {
  TfrmMain& w = Start();
  Ribbon* r = w.ribbon();
  EXPECT_EQ(r->pageTab(kPageContacts)->toolTip(), QStringLiteral("Connectez-vous d'abord"));
  // The button's own description comes first and the reason follows on a new line, as the full
  // text of btnInvoices shows below; hence the comparison of the end alone.
  EXPECT_TRUE(r->button(QStringLiteral("btnLogout"))->toolTip().endsWith(QStringLiteral("Connectez-vous d'abord")));
  EXPECT_EQ(r->pageTab(kPageAccueil)->toolTip(), QString());

  SignInSubscriber(0);
  RibbonButton* invoices = r->button(QStringLiteral("btnInvoices"));
  ASSERT_FALSE(invoices->isEnabled());
  EXPECT_EQ(invoices->toolTip(),
            QString::fromUtf8("Gérer les factures\nNon compris dans le contrat de cet abonné"));
  // An enabled button keeps its description alone, with no reason after it.
  EXPECT_EQ(r->button(QStringLiteral("btnClients"))->toolTip(), QString::fromUtf8("Gérer les clients & fournisseurs"));
  EXPECT_EQ(r->pageTab(kPageAdministration)->toolTip(), QString::fromUtf8("Réservé aux gestionnaires"));
  EXPECT_EQ(r->pageTab(kPageContacts)->toolTip(), QString());
  EXPECT_TRUE(r->ecartButton()->toolTip().endsWith(QString::fromUtf8("Non compris dans le contrat de cet abonné")));
  EXPECT_EQ(r->rbEnvelopMois()->toolTip(), QStringLiteral("Ouvrez d'abord les enveloppes"));
  w.Logout();

  SignInManager();
  // The reason depends on the session: a page greyed before sign-in asks for a sign-in, while a
  // manager without an open subscriber is told to open one.
  EXPECT_EQ(r->pageTab(kPageFacturation)->toolTip(),
            QString::fromUtf8("Ouvrez d'abord un abonné (Administration, Abonné)"));
  // The language changes while the page stays greyed, so the tooltip has to be renewed at once and
  // not at the next sign-in.
  w.SetLanguage(kLanguageEnglish);
  EXPECT_EQ(r->pageTab(kPageFacturation)->toolTip(),
            QStringLiteral("Open a subscriber first (Administration, Subscriber)"));
}

// --- the keyboard alone ---

TEST_F(WindowTest, AltAndANumberOpenAPageOnItsFirstButton) {
  TfrmMain& w = Start();
  SignInSubscriber(0);
  w.activateWindow();
  // QApplication::focusWidget() is null while no window of the application is active, so the focus
  // checks below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  Ribbon* r = w.ribbon();
  QTest::keyClick(&w, Qt::Key_4, Qt::AltModifier);
  EXPECT_EQ(r->currentPage(), kPageDocuments);
  EXPECT_EQ(QApplication::focusWidget(), r->button(QStringLiteral("btnEnvelop")));
  // A page the session has greyed stays closed.
  QTest::keyClick(&w, Qt::Key_8, Qt::AltModifier);
  EXPECT_EQ(r->currentPage(), kPageDocuments);
  // F6 goes to the screen area (here the welcome panel) and back: the
  // keyboard is never lost on the way.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  // The first F6 may leave no widget with the focus, and keyClick() needs one; the window itself
  // then takes the key.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F6);
  EXPECT_EQ(QApplication::focusWidget(), r->button(QStringLiteral("btnEnvelop")));
}

// --- what a screen reader says ---

TEST_F(WindowTest, EveryRibbonControlHasANameToSay) {
  TfrmMain& w = Start();
  SignInSubscriber(7);
  QList<QWidget*> controls;
  for (QAbstractButton* b : w.ribbon()->findChildren<QAbstractButton*>()) controls << b;
  for (QLabel* l : w.statusBar()->findChildren<QLabel*>()) controls << l;
  // An empty or short list would let the loop pass without having checked much.
  ASSERT_GT(controls.size(), 40);
  for (QWidget* c : controls) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    ASSERT_NE(a, nullptr);
    const QString name = a->text(QAccessible::Name);
    // A control without this property gives an empty string, which the non-empty name then differs
    // from anyway. With it, an identifier such as btnInvoices must not be what is read aloud.
    const QString controlName = c->property("controlName").toString();
    EXPECT_FALSE(name.trimmed().isEmpty()) << c->objectName().toStdString() << " " << controlName.toStdString();
    EXPECT_NE(name, controlName) << controlName.toStdString();
    if (!c->objectName().isEmpty()) {
      EXPECT_NE(name, c->objectName());
    }
  }
}

// --- the what's-new notes ---

TEST_F(WindowTest, NotesThatAreNotRtfShowAsPlainTextAndAreRemembered) {
  struct Case {
    const char* what;
    std::string bytes;
    QString shown;
  };
  // The third case is not valid UTF-8, since the byte E9 is followed by a plain letter, so it has
  // to be read as Windows-1252. There E9 is é and 80 is the euro sign, which Latin-1 would not
  // give.
  const std::vector<Case> cases = {
      {"UTF-8 text", "Nouveautés :\nles factures", QString::fromUtf8("Nouveautés :\nles factures")},
      {"UTF-8 with a mark", "\xEF\xBB\xBFR\xC3\xA9sum\xC3\xA9", QString::fromUtf8("Résumé")},
      {"Windows text", "Nouveaut\xE9s \x80", QString::fromUtf8("Nouveautés €")},
      {"empty file", "", QString()},
  };
  TfrmMain& w = Start();
  for (const Case& c : cases) {
    // The previous pass left the version stored and the panel open; either would make the checks
    // below pass without this pass having done anything.
    version_.value.clear();
    w.whatsNew()->hide();
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // ShowWhatsNew() reads them. Binary mode keeps the line feed as it is on Windows.
    std::ofstream(root_ / "data" / "ver205.rtf", std::ios::binary) << c.bytes;
    w.ShowWhatsNew();
    EXPECT_TRUE(w.whatsNew()->isVisible()) << c.what;
    EXPECT_EQ(w.whatsNew()->RichEdit1->toPlainText(), c.shown) << c.what;
    EXPECT_EQ(version_.value, "2.05") << c.what;
  }
}

TEST_F(WindowTest, EscapeClosesTheNotesFromAnywhereInTheWindow) {
  TfrmMain& w = Start();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  std::ofstream(root_ / "data" / "ver205.rtf", std::ios::binary) << "Nouveautés";
  w.ShowWhatsNew();
  ASSERT_TRUE(w.whatsNew()->isVisible());
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
  EXPECT_FALSE(w.whatsNew()->isVisible());
}

TEST(DisplayedVersionStore, TheValueSitsDirectlyUnderItsKey) {
  App();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kerbridge.ini"));
  QSettingsDisplayedVersionStore store(file);
  EXPECT_EQ(store.ReadDisplayedVersion(), "");
  EXPECT_TRUE(store.WriteDisplayedVersion("2.05"));
  EXPECT_EQ(store.ReadDisplayedVersion(), "2.05");
  EXPECT_TRUE(DisplayedVersionIs(store, "2.05"));
  // No group in between (an organisation-only QSettings would add
  // "OrganizationDefaults").
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("DisplayedVersion")});
}

// --- the dark style on the login panel ---

TEST_F(WindowTest, LoginEditsStandOutOfTheirCardInEveryStyle) {
  TfrmMain& w = Start();
  w.resize(1000, 700);
  QLineEdit* edit = w.login()->edt_password;
  w.login()->btn_Login->setFocus();  // the frame without the focus colour
  for (int style = 0; style < kStyleCount; ++style) {
    w.ApplyStyleIndex(style);
    QApplication::processEvents();
    const QImage card = w.login()->Panel1->grab().toImage();
    // Three pixels are read at half the height of the edit. With the edit at x 40 and 200 wide,
    // they lie at 34 on the card, 40 on the frame and 234 in the fill, clear of the right-hand
    // frame.
    const QPoint at = edit->mapTo(w.login()->Panel1, QPoint(0, 0));
    const QColor cardColour = card.pixelColor(at.x() - 6, at.y() + edit->height() / 2);
    const QColor frame = card.pixelColor(at.x(), at.y() + edit->height() / 2);
    const QColor fill = card.pixelColor(at.x() + edit->width() - 6, at.y() + edit->height() / 2);
    EXPECT_GE(std::abs(frame.lightness() - cardColour.lightness()), 20) << StyleAt(style).name.toStdString();
    // Light styles may give edit and card the same fill, as the frame sets them apart. In a dark
    // style the fill must differ too: on a card of lightness 40 it has to be at most 32 or at
    // least 48.
    if (StyleAt(style).dark) {
      EXPECT_GE(std::abs(fill.lightness() - cardColour.lightness()), 8) << StyleAt(style).name.toStdString();
    }
  }
  w.ApplyStyleIndex(kDefaultStyle);
}

}  // namespace
}  // namespace velmora::testing
