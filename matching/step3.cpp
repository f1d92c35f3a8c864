/*
 * Builds the amount page and passes what the user does on to model_, which does the arithmetic and
 * holds the figures. Prepare has to run first: it loads the model and resets the controls from it.
 * Afterwards a finished edit hands its text to the model, and ShowFigures writes the model's
 * figures back, so the three amounts change together. Validate reads the edits rather than the
 * model, so text still being typed has to go through CommitFocusedEdit beforehand if the other
 * amounts are to follow it.
 */
#include "matching/step3.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/qtText.h"

namespace velmora {

namespace {

// The amount step exists in French only.
const QString kBankMovement = QStringLiteral("Mouvement bancaire");
const QString kMatchedAmount = QStringLiteral("Montant pointé");
const QString kFullyMatched = QStringLiteral("Totalement pointé");
const QString kDifferentAmount = QStringLiteral("Montant différent");
const QString kTtc = QStringLiteral("Montant TTC:");
const QString kModify = QStringLiteral("Modifier");
const QString kBeforeTax = QStringLiteral("Montant HT:");
const QString kVat = QStringLiteral("TVA:");
const QString kKeepInBasket = QStringLiteral("Garder le document dans le panier");
const QString kAvoir = QStringLiteral("Avoir");
const QString kHelp = QStringLiteral("Aide : ");

// Makes an accessible name out of a field label: "Montant TTC:" gives "Montant TTC", and text
// without a final colon is just trimmed.
QString Caption(const QString& labelText) {
  QString out = labelText;
  if (out.endsWith(QLatin1Char(':'))) out.chop(1);
  return out.trimmed();
}

}  // namespace

TfrmStep3::TfrmStep3(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TfrmStep3"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  gbBankFlow = new QGroupBox(kBankMovement, this);
  auto* bankLayout = new QVBoxLayout(gbBankFlow);
  memoBankFlow = new QPlainTextEdit(gbBankFlow);
  memoBankFlow->setObjectName(QStringLiteral("memoBankFlow"));
  memoBankFlow->setReadOnly(true);
  memoBankFlow->setAccessibleName(kBankMovement);
  memoBankFlow->setMaximumHeight(96);
  memoBankFlow->setTabChangesFocus(true);
  bankLayout->addWidget(memoBankFlow);
  layout->addWidget(gbBankFlow);

  auto* middle = new QHBoxLayout;
  RadioGroup1 = new QGroupBox(kMatchedAmount, this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  auto* radioLayout = new QGridLayout(RadioGroup1);
  rbFull = new QRadioButton(kFullyMatched, RadioGroup1);
  rbFull->setObjectName(QStringLiteral("rbFull"));
  rbDifferent = new QRadioButton(kDifferentAmount, RadioGroup1);
  rbDifferent->setObjectName(QStringLiteral("rbDifferent"));
  radioButtons = new QButtonGroup(this);
  // RadioGroup1Click tells the choices apart by these ids, 1 being the different amount.
  radioButtons->addButton(rbFull, 0);
  radioButtons->addButton(rbDifferent, 1);
  // The numbers follow the 1-based texts of WizardHelpText, not the screen order: 7 explains a
  // full amount, 6 a differing one.
  QToolButton* helpFull = HelpButton(7, kFullyMatched);
  QToolButton* helpDifferent = HelpButton(6, kDifferentAmount);
  lblTtc = new QLabel(kTtc, RadioGroup1);
  edt3 = new QLineEdit(RadioGroup1);
  edt3->setObjectName(QStringLiteral("edt3"));
  edt3->setAccessibleName(Caption(kTtc));
  lblTtc->setBuddy(edt3);
  radioLayout->addWidget(rbFull, 0, 0, 1, 2);
  radioLayout->addWidget(helpFull, 0, 2);
  radioLayout->addWidget(rbDifferent, 1, 0, 1, 2);
  radioLayout->addWidget(helpDifferent, 1, 2);
  radioLayout->addWidget(lblTtc, 2, 0);
  radioLayout->addWidget(edt3, 2, 1);
  middle->addWidget(RadioGroup1, 1);

  auto* amountColumn = new QVBoxLayout;
  cbModify = new QCheckBox(kModify, this);
  cbModify->setObjectName(QStringLiteral("cbModify"));
  amountColumn->addWidget(cbModify);
  gbAmount = new QGroupBox(this);
  gbAmount->setObjectName(QStringLiteral("gbAmount"));
  auto* amountLayout = new QGridLayout(gbAmount);
  lblHt = new QLabel(kBeforeTax, gbAmount);
  edt1 = new QLineEdit(gbAmount);
  edt1->setObjectName(QStringLiteral("edt1"));
  edt1->setAccessibleName(Caption(kBeforeTax));
  lblHt->setBuddy(edt1);
  lblVat = new QLabel(kVat, gbAmount);
  edt2 = new QLineEdit(gbAmount);
  edt2->setObjectName(QStringLiteral("edt2"));
  edt2->setAccessibleName(Caption(kVat));
  lblVat->setBuddy(edt2);
  QToolButton* helpVat = HelpButton(8, Caption(kVat));
  amountLayout->addWidget(lblHt, 0, 0);
  amountLayout->addWidget(edt1, 0, 1);
  amountLayout->addWidget(lblVat, 1, 0);
  amountLayout->addWidget(edt2, 1, 1);
  amountLayout->addWidget(helpVat, 1, 2);
  amountColumn->addWidget(gbAmount);
  middle->addLayout(amountColumn, 1);
  layout->addLayout(middle);

  auto* options = new QGridLayout;
  cbKeepInBasket = new QCheckBox(kKeepInBasket, this);
  cbKeepInBasket->setObjectName(QStringLiteral("cbKeepInBasket"));
  QToolButton* helpKeep = HelpButton(4, kKeepInBasket);
  cbAvoir = new QCheckBox(kAvoir, this);
  cbAvoir->setObjectName(QStringLiteral("cbAvoir"));
  helpAvoir = HelpButton(5, kAvoir);
  options->addWidget(cbKeepInBasket, 0, 0);
  options->addWidget(helpKeep, 0, 1);
  options->addWidget(cbAvoir, 1, 0);
  options->addWidget(helpAvoir, 1, 1);
  options->setColumnStretch(2, 1);
  layout->addLayout(options);

  errLabel = new QLabel(this);
  errLabel->setObjectName(QStringLiteral("errLabel"));
  errLabel->setWordWrap(true);
  errLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
  errLabel->setAccessibleName(QStringLiteral("Alerte"));
  layout->addWidget(errLabel);
  layout->addStretch(1);

  // Keyboard order follows the page: the movement, the radio group with the
  // amount including tax, the split, then the options.
  setTabOrder(memoBankFlow, rbFull);
  // Each call starts from the widget the previous one ended on; a link left out or moved would
  // break the chain.
  setTabOrder(rbFull, helpFull);
  setTabOrder(helpFull, rbDifferent);
  setTabOrder(rbDifferent, helpDifferent);
  setTabOrder(helpDifferent, edt3);
  setTabOrder(edt3, cbModify);
  setTabOrder(cbModify, edt1);
  setTabOrder(edt1, edt2);
  setTabOrder(edt2, helpVat);
  setTabOrder(helpVat, cbKeepInBasket);
  setTabOrder(cbKeepInBasket, helpKeep);
  setTabOrder(helpKeep, cbAvoir);
  setTabOrder(cbAvoir, helpAvoir);

  // idClicked comes from user clicks, not from setChecked, whereas toggled below fires on both.
  connect(radioButtons, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
  connect(cbModify, &QCheckBox::toggled, this, [this] { cbModifyClick(); });
  // editingFinished comes with Return or with the loss of focus. The event filter takes Return
  // away from these edits, so moving the focus is what commits a typed amount.
  connect(edt3, &QLineEdit::editingFinished, this, [this] { edt3Exit(); });
  connect(edt1, &QLineEdit::editingFinished, this, [this] { edt1Exit(); });
  connect(edt2, &QLineEdit::editingFinished, this, [this] { edt2Exit(); });
  for (QLineEdit* e : {edt1, edt2, edt3}) e->installEventFilter(this);
}

QToolButton* TfrmStep3::HelpButton(int number, const QString& about) {
  auto* button = new QToolButton(this);
  button->setText(QStringLiteral("?"));
  button->setFocusPolicy(Qt::StrongFocus);
  button->setAccessibleName(kHelp + about);
  button->setToolTip(button->accessibleName());
  connect(button, &QToolButton::clicked, this, [this, button, number] { emit helpRequested(button, number); });
  return button;
}

void TfrmStep3::Prepare(const Store& store, const TBankflow& bankLine, const TScandoc& doc,
                        const TProductAndServices& post) {
  model_.Prepare(store, bankLine, doc, post);
  {
    // Without the blocker, clearing a ticked cbModify would run cbModifyClick in the middle of the
    // reset. The enabled states that handler looks after are set by hand further down.
    const QSignalBlocker b1(radioButtons), b2(cbModify);
    rbFull->setChecked(true);
    cbModify->setChecked(false);
  }
  QStringList lines;
  for (const std::string& line : model_.memoLines) lines << Q(line);
  memoBankFlow->setPlainText(lines.join(QLatin1Char('\n')));
  cbAvoir->setVisible(model_.avoirVisible);
  helpAvoir->setVisible(model_.avoirVisible);
  cbAvoir->setChecked(model_.avoirChecked);
  cbAvoir->setEnabled(model_.avoirEnabled);
  cbKeepInBasket->setChecked(false);
  // Matches the two choices just reset: a full match closes the TTC edit, an unticked cbModify
  // closes the before-tax and VAT edits.
  for (QWidget* w : std::initializer_list<QWidget*>{lblTtc, edt3, lblHt, edt1, lblVat, edt2}) w->setEnabled(false);
  ShowFigures();
  errLabel->setText(Q(model_.warning.Text(LanguageIndex())));
  cbModify->setEnabled(model_.modifyEnabled);
}

void TfrmStep3::ShowFigures() {
  edt1->setText(Q(Fixed2(model_.shown.beforeTax)));
  edt2->setText(Q(Fixed2(model_.shown.vat)));
  edt3->setText(Q(Fixed2(model_.shown.ttc)));
  // From here a modified flag means typing since the last display, which is what CommitFocusedEdit
  // looks for.
  for (QLineEdit* e : {edt1, edt2, edt3}) e->setModified(false);
}

// Choosing the different amount just opens the TTC edit and leaves the figures as they are. Going
// back to the full match drops typed amounts and restores the split of the remaining amount.
// Either choice clears the message, including a warning set by Prepare.
void TfrmStep3::RadioGroup1Click() {
  const bool different = radioButtons->checkedId() == 1;
  lblTtc->setEnabled(different);
  edt3->setEnabled(different);
  errLabel->clear();
  if (!different) {
    model_.SelectFullyMatched();
    ShowFigures();
  }
}

void TfrmStep3::cbModifyClick() {
  const bool on = cbModify->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblHt, edt1, lblVat, edt2}) w->setEnabled(on);
}

// A refused text stays in the edit for correction and the model keeps its last figures; an
// accepted one is shown again with two decimals.
void TfrmStep3::edt3Exit() {
  if (!model_.TtcTyped(edt3->text().toStdString())) {
    errLabel->setText(Q(Tr(msgAmountNotValid)));
    return;
  }
  ShowFigures();
}

// Fails silently, unlike edt3Exit: unreadable text is left in place, and Validate refuses it when
// it reads the edit again.
void TfrmStep3::edt1Exit() {
  if (model_.BeforeTaxTyped(edt1->text().toStdString())) ShowFigures();
}

void TfrmStep3::edt2Exit() {
  if (model_.VatTyped(edt2->text().toStdString())) ShowFigures();
}

// An edit that still has the focus has not sent editingFinished, so its handler is called here.
// The modified test matters: splitting an untouched TTC again at the post's rate would overwrite a
// before-tax and VAT pair entered by hand.
void TfrmStep3::CommitFocusedEdit() {
  QWidget* focused = focusWidget();
  if (focused == edt3 && edt3->isModified()) edt3Exit();
  if (focused == edt1 && edt1->isModified()) edt1Exit();
  if (focused == edt2 && edt2->isModified()) edt2Exit();
}

// Return moves on instead of submitting: from before-tax to VAT, and from VAT or TTC to
// cbKeepInBasket. The focus change commits the typed value through editingFinished. Returning true
// stops the key, which could otherwise go on to the default button of an enclosing dialog.
bool TfrmStep3::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edt1) {
        edt2->setFocus(Qt::TabFocusReason);
        return true;
      }
      if (watched == edt2 || watched == edt3) {
        cbKeepInBasket->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

StepCheck TfrmStep3::Validate(AmountFigures& read) {
  return model_.Validate(edt1->text().toStdString(), edt2->text().toStdString(), edt3->text().toStdString(), avoir(),
                         read);
}

bool TfrmStep3::keepInBasket() const { return cbKeepInBasket->isChecked(); }
// Prepare can leave the box ticked while hidden: a credit-note invoice on a post outside classes 6
// and 7 gives avoirChecked true and avoirVisible false, which counts as no avoir. The model's flag
// is asked because isVisible() would also be false whenever the page itself is hidden.
bool TfrmStep3::avoir() const { return cbAvoir->isChecked() && model_.avoirVisible; }
void TfrmStep3::SetError(const QString& text) { errLabel->setText(text); }

}  // namespace velmora
