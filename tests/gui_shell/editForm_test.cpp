// The edit-form base through the settings dialog's password change, and the
// field bindings, against a small fake of the window's services.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "protocol/session.h"
#include "protocol/store.h"
#include "shell/commandOutcome.h"
#include "shell/baseForm.h"
#include "shell/formFields.h"
#include "shell/progress.h"
#include "shell/settingsDialog.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// The window's services as an edit form uses them: sending (recorded, or
// refused), the session and the warnings panel.
class FakeShell : public ShellServices {
 public:
  // The data is kept as an owned string because the view handed to SendCommand need not outlive
  // that call.
  struct Sent {
    int command;
    std::string data;
  };
  Store store_;
  Session session_;
  NullProgressReporter progress_;
  CommandOutcomes outcomes_;
  std::vector<Sent> sent;
  // When set, SendCommand returns false before it records anything, so sent stays as it was.
  bool refuse = false;
  // Counts the calls that ask for the panel to be shown. Hiding it adds nothing and takes nothing
  // away, so this is no on/off state.
  int warningsShown = 0;

  Store& store() override { return store_; }
  Session& session() override { return session_; }
  // True means only that the request was recorded. No answer follows by itself: a test plays the
  // service by calling outcomes_.Report with the same command number.
  bool SendCommand(int command, std::string_view data) override {
    if (refuse) return false;
    sent.push_back({command, std::string(data)});
    return true;
  }
  // One error gives one entry in the warning list, which lives outside this object, and one more
  // in warningsShown.
  void ShowError(std::string_view text) override {
    AddWarning(kWarningKindError, std::string(text));
    ShowWarnings(true);
  }
  void ShowWarnings(bool show) override { warningsShown += show ? 1 : 0; }
  void NotifyDataChanged(int, int) override {}
  CommandOutcomes& commandOutcomes() override { return outcomes_; }
  ProgressReporter& progress() override { return progress_; }
  void ReportPdfViewerMissing() override {}
  bool DownloadDocument(int) override { return false; }
  bool UploadDocument(const std::string&, int) override { return false; }
  bool UploadInvoicePdf(const std::string&, int) override { return false; }
  bool HandleUploadAnswer(const std::string&) override { return false; }
  bool HandleInvoiceUploadAnswer(const std::string&) override { return false; }
  TfrmBase* screen(ScreenId) override { return nullptr; }
  QWidget* window() override { return nullptr; }
};

// Each case gets a fresh fixture: a signed-in session whose password is "secret", nothing sent
// yet, and the dialog on screen and active before the first key or click. A fatal failure in SetUp
// keeps the test body from running.
class PasswordForm : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.session_.signedIn = true;
    shell.session_.loginPassword = "secret";
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // The keys are added to whatever a field already holds, so a test that types twice has to clear
  // the fields in between.
  void Type(const char* current, const char* fresh, const char* confirmation) {
    QTest::keyClicks(dialog.Edit1, QString::fromUtf8(current));
    QTest::keyClicks(dialog.Edit2, QString::fromUtf8(fresh));
    QTest::keyClicks(dialog.Edit3, QString::fromUtf8(confirmation));
  }
  // A real click rather than a direct call: a disabled button ignores it, which the check for a
  // single request at a time depends on.
  void Ok() { QTest::mouseClick(dialog.btnOK, Qt::LeftButton); }
  QStringList Typed() const { return {dialog.Edit1->text(), dialog.Edit2->text(), dialog.Edit3->text()}; }

  QApplication& app = App();  // before any widget: each case may run alone
  FakeShell shell;
  // Declared after shell, whose address it takes. Members are built in this order and destroyed in
  // reverse, so the services outlive the dialog.
  TfrmSettingsDialog dialog{&shell};
};

// Both cases fail before anything reaches SendCommand. The dialog must then turn to the page of
// the faulty field, focus that field, show the reason and leave all three texts alone.
TEST_F(PasswordForm, ValidationRefusalKeepsWhatWasTypedAndSendsNothing) {
  struct Case {
    const char* current;
    const char* fresh;
    const char* confirmation;
    QString message;
    // A pointer to member lets the table name a field without a dialog at hand; dialog.*c.focused
    // turns it into the widget.
    QLineEdit* TfrmSettingsDialog::*focused;
  };
  // "secret " with its trailing blank is wrong, so the current password is compared exactly as
  // typed. In the second case it is right, and "n3v" against "n3w" puts the blame on the
  // confirmation.
  const Case cases[] = {
      {"secret ", "n3w", "n3w", QStringLiteral("Password is wrong"), &TfrmSettingsDialog::Edit1},
      {"secret", "n3w", "n3v", QStringLiteral("Confirmed password is not same"), &TfrmSettingsDialog::Edit3},
  };
  for (const Case& c : cases) {
    // The refusal of the previous case left its text in place, and typing would add to it.
    for (QLineEdit* e : {dialog.Edit1, dialog.Edit2, dialog.Edit3}) e->clear();
    Type(c.current, c.fresh, c.confirmation);
    dialog.PageControl1->setCurrentIndex(0);  // OK pressed from the other page
    Ok();
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);  // the faulty field's page
    EXPECT_TRUE(dialog.isVisible()) << c.current;
    EXPECT_TRUE(shell.sent.empty());
    EXPECT_EQ(dialog.messageLabel()->text(), c.message);
    EXPECT_TRUE(dialog.messageLabel()->isVisibleTo(&dialog));
    EXPECT_EQ(Typed(), QStringList({QString::fromUtf8(c.current), QString::fromUtf8(c.fresh),
                                    QString::fromUtf8(c.confirmation)}));
    EXPECT_EQ(dialog.focusWidget(), dialog.*c.focused) << c.current;
  }
  // Corrected, it goes out.
  dialog.Edit1->setText(QStringLiteral("secret"));
  // Edit2 still holds "n3w" from the last case, so correcting the confirmation is enough to make
  // the three fields agree.
  dialog.Edit3->setText(QStringLiteral("n3w"));
  Ok();
  // One entry after three presses of OK: the two refused ones sent nothing.
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0].data, "<newpassword>n3w</newpassword>");
}

TEST_F(PasswordForm, ANewPasswordTheRequestCannotCarryIsRefusedInTheUsersLanguage) {
  // XML 1.0 has no way to write U+0001, not even as a character reference, while a tab is allowed.
  // The trailing blank shows that a refusal leaves the text untrimmed.
  const QString unsendable = QStringLiteral("n3\u0001w ");
  for (const int language : {kLanguageEnglish, kLanguageFrench}) {
    // The same dialog serves both rounds, so the message has to be looked up when the refusal
    // happens, not when the dialog is built.
    SetLanguageIndex(language);
    dialog.Edit1->setText(QStringLiteral("secret"));
    dialog.Edit2->setText(unsendable);
    dialog.Edit3->setText(unsendable);
    dialog.PageControl1->setCurrentIndex(0);
    Ok();
    EXPECT_TRUE(shell.sent.empty());
    EXPECT_EQ(dialog.messageLabel()->text().toStdString(), msgPasswordUnsendable[language]);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit2);
    EXPECT_EQ(Typed(), QStringList({QStringLiteral("secret"), unsendable, unsendable}));
  }
  // The language index outlives this test, and another case compares with the French text, so it
  // is set back to French.
  SetLanguageIndex(kLanguageFrench);
  // A tab the request carries as it is.
  dialog.Edit2->setText(QStringLiteral("n3\tw"));
  dialog.Edit3->setText(QStringLiteral("n3\tw"));
  Ok();
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0].data, "<newpassword>n3\tw</newpassword>");
}

// Follows one dialog through a refusal and then a failed exchange. Neither may close it, lose the
// typed text or block a further try.
TEST_F(PasswordForm, ServiceRefusalKeepsTheDialogOpenWithItsMessage) {
  Type("secret", " n3w&<> ", " n3w&<> ");
  Ok();
  ASSERT_EQ(shell.sent.size(), 1u);
  EXPECT_EQ(shell.sent[0].command, 200);
  // " n3w&<> " first loses its outer blanks, then & becomes &amp;, < becomes &lt; and > becomes
  // &gt;.
  EXPECT_EQ(shell.sent[0].data, "<newpassword>n3w&amp;&lt;&gt;</newpassword>");
  // The number of the command whose answer is awaited; it is 0 when there is none.
  EXPECT_EQ(dialog.waitingFor(), 200);
  EXPECT_FALSE(dialog.btnOK->isEnabled());  // one request at a time
  Ok();
  EXPECT_EQ(shell.sent.size(), 1u);
  // Another command's answer is not this form's.
  shell.outcomes_.Report({21, CommandOutcome::Result::Refused, "Le contact existe"});
  // Answers are matched by command number: one for 21 leaves the wait for 200 untouched.
  EXPECT_EQ(dialog.waitingFor(), 200);
  shell.outcomes_.Report({200, CommandOutcome::Result::Refused, "Mot de passe trop court"});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Mot de passe trop court"));
  // Trimming was done on the way out only; the fields keep their blanks.
  EXPECT_EQ(Typed(), QStringList({QStringLiteral("secret"), QStringLiteral(" n3w&<> "), QStringLiteral(" n3w&<> ")}));
  // The session's password changes on acceptance, so after a refusal the old one still signs.
  EXPECT_EQ(shell.session_.loginPassword, "secret");
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  // A failed exchange says so too, and OK tries again.
  Ok();
  shell.outcomes_.Report({200, CommandOutcome::Result::Failed, "Erreur de connexion"});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Erreur de connexion"));
  // The first request and the retry. The click on the disabled button added none.
  EXPECT_EQ(shell.sent.size(), 2u);
}

// Here SendCommand itself returns false, so no answer will ever be reported.
TEST_F(PasswordForm, ARequestThatCannotStartSaysSoAndKeepsTheDialog) {
  shell.refuse = true;
  Type("secret", "n3w", "n3w");
  Ok();
  EXPECT_TRUE(dialog.isVisible());
  // Left at 200, the form would go on waiting for an answer that cannot come.
  EXPECT_EQ(dialog.waitingFor(), 0);
  EXPECT_EQ(dialog.messageLabel()->text().toStdString(), msgRequestNotSent.fr);
  EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("n3w"));
}

TEST_F(PasswordForm, SuccessClosesTheDialogAndTheNewPasswordSignsFromNowOn) {
  Type("secret", " n3w ", " n3w ");
  Ok();
  // Sending alone does not close the dialog; the accepted answer does.
  EXPECT_TRUE(dialog.isVisible());
  shell.outcomes_.Report({200, CommandOutcome::Result::Accepted, ""});
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The session stores the trimmed text, the same form that is sent. With the blanks kept, it
  // would differ from what the service was given.
  EXPECT_EQ(shell.session_.loginPassword, "n3w");
  // Acceptance empties the three fields, whereas a refusal keeps them.
  EXPECT_EQ(Typed(), QStringList({QString(), QString(), QString()}));
}

// Cancel closes the dialog but cannot call back a request already sent. If the answer were
// dropped, the session would go on using a password the service has just replaced.
TEST_F(PasswordForm, ClosedWhileWaitingTheAnswerStillCounts) {
  Type("secret", "n3w", "n3w");
  Ok();
  QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  shell.outcomes_.Report({200, CommandOutcome::Result::Accepted, ""});
  EXPECT_EQ(shell.session_.loginPassword, "n3w");
  // The late answer updates the session but does not turn the dialog's Rejected result into
  // Accepted.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PasswordForm, NothingToChangeClosesAtOnce) {
  struct Case {
    bool signedIn;
    const char* current;
    const char* fresh;
  };
  // Three ways of having nothing to send: all fields empty, a new password that is only blanks,
  // and no signed-in session. In the last one "wrong" is not even checked, or the dialog would
  // stay open with a message.
  for (const Case c : {Case{true, "", ""}, Case{true, "secret", "  "}, Case{false, "wrong", "x"}}) {
    shell.session_.signedIn = c.signedIn;
    // The previous case closed the dialog, so it is opened again.
    dialog.show();
    for (QLineEdit* e : {dialog.Edit1, dialog.Edit2, dialog.Edit3}) e->clear();
    // The new password doubles as its confirmation, so a mismatch cannot play a part here.
    Type(c.current, c.fresh, c.fresh);
    Ok();
    EXPECT_FALSE(dialog.isVisible()) << c.current;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(shell.sent.empty());
  }
}

TEST_F(PasswordForm, ProblemsCanGoToTheWarningsPanel) {
  dialog.SetMessagePlace(TfrmEditForm::MessagePlace::WarningsPanel);
  // The warning list is shared with other tests. It is emptied here so that the count of one
  // holds, and again at the end so that nothing is left behind.
  ClearWarnings();
  Type("bad", "n3w", "n3w");
  Ok();
  EXPECT_TRUE(dialog.isVisible());
  // The message goes to one place only: with the panel chosen, the label stays hidden.
  EXPECT_FALSE(dialog.messageLabel()->isVisibleTo(&dialog));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text, "Password is wrong");
  EXPECT_EQ(shell.warningsShown, 1);
  ClearWarnings();
}

TEST_F(PasswordForm, PagesSwitchWithTheMouseAndTheKeyboard) {
  QTabBar* tabs = dialog.PageControl1->tabBar();
  dialog.PageControl1->setCurrentIndex(0);
  // tabRect gives coordinates within the tab bar, so the click has to be sent to the bar and not
  // to the tab widget.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
  // Tab reaches the tab row; the arrows move between pages.
  EXPECT_NE(tabs->focusPolicy() & Qt::TabFocus, 0);
  tabs->setFocus();
  QTest::keyClick(tabs, Qt::Key_Right);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
  QTest::keyClick(tabs, Qt::Key_Left);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
  // Ctrl+Tab from a field of the page.
  dialog.cbLang->setFocus();
  QTest::keyClick(dialog.cbLang, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
  // Qt reports Shift+Tab as Key_Backtab, so going back is that key with both modifiers.
  QTest::keyClick(dialog.Edit1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
  // The key goes to a field on the page shown, not to the tab row, so the shortcut has to work
  // from inside a page.
  QTest::keyClick(dialog.cbLang, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
  QTest::keyClick(dialog.Edit1, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
}

TEST_F(PasswordForm, EveryControlHasAnAccessibleName) {
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QPushButton*>(w) &&
        !qobject_cast<QTabBar*>(w))
      continue;
    // An editable combo box contains a line edit of its own; the name is expected on the combo
    // box.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
    // A push button without an accessible name may fall back on its caption. The other kinds need
    // an explicit name.
    const QString name = w->accessibleName().isEmpty() && qobject_cast<QPushButton*>(w)
                             ? qobject_cast<QPushButton*>(w)->text()
                             : w->accessibleName();
    EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
  }
}

// --- field bindings ---

struct Values {
  std::string name;
  int kind = 0;
  int groupId = 0;
  bool active = false;
  DateTime start;
  double capital = 0;
};

// Runs one set of bindings both ways: record to widgets, then edited widgets to a new record, and
// last an amount that cannot be read.
TEST(FormFields, LoadShowsTheValuesAndSaveReadsWhatWasTyped) {
  App();
  QWidget form;
  auto* name = new QLineEdit(&form);
  auto* kind = new QComboBox(&form);
  kind->addItems({QStringLiteral("SARL"), QStringLiteral("SA"), QStringLiteral("EI")});
  auto* group = new QComboBox(&form);
  // The data values 3 and 8 differ from the rows 0 and 1, so mixing up row and data would show.
  group->addItem(QStringLiteral("Paris"), 3);
  group->addItem(QStringLiteral("Lyon"), 8);
  auto* active = new QCheckBox(&form);
  auto* start = new QDateEdit(&form);
  start->setMinimumDate(QDate(1900, 1, 1));
  auto* capital = new QLineEdit(&form);
  FormFields<Values> fields;
  // Each call binds a widget to a pointer to member and returns the object for the next call. No
  // record is held, so Load and Save can be given different ones.
  fields.Text(name, &Values::name)
      .Combo(kind, &Values::kind)
      .ComboData(group, &Values::groupId)
      .Check(active, &Values::active)
      .Date(start, &Values::start)
      .Amount(capital, &Values::capital);

  // Kind 2 is a row, the third entry "EI". Group 8 is looked up in the item data and found at row
  // 1, "Lyon".
  Values shown{"Boulangerie Martin", 2, 8, true, EncodeDate(2012, 10, 1), 15000.5};
  fields.Load(shown);
  EXPECT_EQ(name->text(), QStringLiteral("Boulangerie Martin"));
  EXPECT_EQ(kind->currentText(), QStringLiteral("EI"));
  EXPECT_EQ(group->currentText(), QStringLiteral("Lyon"));
  EXPECT_TRUE(active->isChecked());
  EXPECT_EQ(start->date(), QDate(2012, 10, 1));
  EXPECT_EQ(capital->text(), QStringLiteral("15 000.50"));

  name->setText(QString::fromUtf8("  Café  "));
  group->setCurrentIndex(0);
  start->setDate(QDate(1900, 1, 1));  // the minimum: no date
  capital->setText(QStringLiteral("-1 234.5"));
  // Starts from the defaults, so whatever differs from them afterwards was written by Save.
  Values typed;
  fields.Save(typed);
  EXPECT_EQ(typed.name, "  Café  ");  // as typed: the validation trims
  EXPECT_EQ(typed.kind, 2);
  EXPECT_EQ(typed.groupId, 3);
  EXPECT_TRUE(typed.start.IsZero());
  // The blank that groups the thousands is skipped on reading: "-1 234.5" gives -1234.5.
  EXPECT_DOUBLE_EQ(typed.capital, -1234.5);
  EXPECT_TRUE(fields.BadAmounts().empty());

  // A decimal comma is not accepted, so this text counts as unreadable.
  capital->setText(QStringLiteral("12,5"));
  Values again;
  // Neither the default 0 nor 12.5, so any write to the field would be noticed.
  again.capital = 7;
  fields.Save(again);
  EXPECT_DOUBLE_EQ(again.capital, 7);  // unreadable: left as it was
  EXPECT_EQ(fields.BadAmounts(), std::vector<QLineEdit*>{capital});
  EXPECT_EQ(fields.widgets().size(), 6u);
}

}  // namespace
}  // namespace velmora::testing
