/*
 * Builds a form with a display page and a security page, and carries a password change through the
 * steps behind OK. Validate compares the three edits with the session's login password and reports
 * what is wrong. Request repeats that comparison, keeps the trimmed new password in sentPassword_
 * and returns the command. Succeeded then moves the kept copy into the session. An empty
 * sentPassword_ means that no change is under way, so the steps depend on this order. A picked
 * style takes no part in this and goes out at once as a signal.
 */
#include "shell/settingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "protocol/requestData.h"
#include "protocol/session.h"
#include "shell/baseForm.h"
#include "shell/layoutSettings.h"
#include "shell/styles.h"
#include "shell/utils.h"

namespace velmora {

namespace {

std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TfrmSettingsDialog::TfrmSettingsDialog(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmSettingsDialog"));
  setWindowTitle(QString::fromUtf8("Paramètres"));
  setModal(true);
  setMinimumWidth(420);

  auto* outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  // "Affichage"
  auto* display = new QWidget;
  auto* displayLayout = new QVBoxLayout(display);
  auto* langGroup = new QGroupBox(QStringLiteral("Langue"), display);
  auto* langLayout = new QVBoxLayout(langGroup);
  cbLang = new QComboBox(langGroup);
  cbLang->setObjectName(QStringLiteral("cbLang"));
  cbLang->addItems({QStringLiteral("Anglais"), QString::fromUtf8("Français")});
  cbLang->setCurrentIndex(1);
  cbLang->setAccessibleName(QStringLiteral("Langue"));
  langLayout->addWidget(cbLang);
  displayLayout->addWidget(langGroup);

  auto* lookGroup = new QGroupBox(QStringLiteral("Apparence"), display);
  auto* lookLayout = new QFormLayout(lookGroup);
  ComboBox1 = new QComboBox(lookGroup);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(StyleNames());
  // The entries keep the order of the style table, so a list index is a style index and needs no
  // mapping.
  ComboBox1->setCurrentIndex(kDefaultStyle);
  ComboBox1->setAccessibleName(QStringLiteral("Style:"));
  lookLayout->addRow(new QLabel(QStringLiteral("Style:"), lookGroup), ComboBox1);
  displayLayout->addWidget(lookGroup);
  displayLayout->addStretch(1);
  PageControl1->addTab(display, QStringLiteral("Affichage"));

  // "Sécurité"
  auto* security = new QWidget;
  auto* securityLayout = new QVBoxLayout(security);
  auto* pwGroup = new QGroupBox(QStringLiteral("Changer mot de passe"), security);
  auto* pwLayout = new QFormLayout(pwGroup);
  Edit1 = new QLineEdit(pwGroup);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(pwGroup);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit3 = new QLineEdit(pwGroup);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  const QString captions[] = {QStringLiteral("Mot de passe actuel:"), QStringLiteral("Nouveau mot de passe:"),
                              QStringLiteral("Confirmer mot de passe:")};
  int row = 0;
  // The captions stand in the same order as the edits; row pairs them, so a reordering must touch
  // both lists.
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
    e->setEchoMode(QLineEdit::Password);
    e->setAccessibleName(captions[row]);
    auto* label = new QLabel(captions[row], pwGroup);
    label->setBuddy(e);
    pwLayout->addRow(label, e);
    ++row;
  }
  securityLayout->addWidget(pwGroup);
  securityLayout->addStretch(1);
  PageControl1->addTab(security, QString::fromUtf8("Sécurité"));
  // The pages change with a click on their tab, with the arrow keys once the
  // tab row has the focus (Tab reaches it), and with Ctrl+Tab or
  // Ctrl+PgDown (Shift+Ctrl+Tab, Ctrl+PgUp back) from anywhere in the dialog:
  // as shortcuts, since a focused combo box would take Ctrl+Tab's tab
  // character for its type-ahead search before the pages see it.
  PageControl1->tabBar()->setFocusPolicy(Qt::StrongFocus);
  // Wraps at both ends. Adding n keeps the left side of the modulo from going negative: with 2
  // pages, step -1 from page 0 gives (0 - 1 + 2) % 2 = 1, and step 1 from page 1 gives 4 % 2 = 0.
  auto turnPage = [this](int step) {
    const int n = PageControl1->count();
    if (n > 1) PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + n) % n);
  };
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, [turnPage] { turnPage(1); });
  // Qt usually reports Tab with Shift held as Key_Backtab, so the backward shortcut is registered
  // under both key codes.
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, [turnPage] { turnPage(-1); });
  PageControl1->tabBar()->setAccessibleName(QStringLiteral("Pages"));
  outer->addWidget(PageControl1, 1);
  // Placed outside the pages, so that a message shows whichever page is open.
  outer->addWidget(messageLabel());

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);

  SetButtons(btnOK, btnCancel);
  // QComboBox emits activated for a pick by the user only; the setCurrentIndex above announces no
  // style.
  connect(ComboBox1, &QComboBox::activated, this, &TfrmSettingsDialog::styleChosen);
}

// Tells whether a change is possible at all, not whether the edits are filled: that is left to
// CheckPasswordChange. True also guarantees a non-null shell(), which the callers then use without
// a test of their own.
bool TfrmSettingsDialog::PasswordChangeAsked() const { return shell() != nullptr && shell()->session().signedIn; }

void TfrmSettingsDialog::Validate(FormCheck& check) {
  if (!PasswordChangeAsked()) return;
  const PasswordCheck result =
      CheckPasswordChange(Utf8(Edit1), Utf8(Edit2), Utf8(Edit3), shell()->session().loginPassword);
  const std::string_view message = PasswordCheckMessage(result);
  if (!message.empty()) {
    // The check has one text, so it fills both languages of the pair. A wrong current password
    // points to Edit1, every other complaint to the confirmation.
    check.Add(MessagePair{message, message}, result == PasswordCheck::WrongCurrent ? Edit1 : Edit3);
    return;
  }
  // Pasted text can bring characters the request cannot carry: sent, they
  // would make the password one the user never typed.
  if (result == PasswordCheck::Passed) check.Require(NewPasswordData().Sendable(), msgPasswordUnsendable, Edit2);
}

RequestData TfrmSettingsDialog::NewPasswordData() const {
  return RequestData().Text("newpassword", Trim(Utf8(Edit2)));
}

TfrmEditForm::FormRequest TfrmSettingsDialog::Request() {
  // Cleared before any early return: a password left from a refused attempt would otherwise be
  // taken by Succeeded as the accepted one.
  sentPassword_.clear();
  if (!PasswordChangeAsked()) return {};
  if (CheckPasswordChange(Utf8(Edit1), Utf8(Edit2), Utf8(Edit3), shell()->session().loginPassword) !=
      PasswordCheck::Passed)
    return {};
  // Trimmed in the same way as in NewPasswordData, so the session later holds exactly the text
  // that was sent.
  sentPassword_ = Trim(Utf8(Edit2));
  return {200, NewPasswordData().str()};
}

void TfrmSettingsDialog::Succeeded() {
  if (sentPassword_.empty()) return;
  // The answer's own step has already shown the message; the password the
  // dialog sent is the one the service now expects.
  if (shell() != nullptr) shell()->session().loginPassword = sentPassword_;
  // Forgotten once used, so a later success without a password change leaves the session alone.
  sentPassword_.clear();
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
}

}  // namespace velmora
