/*
 * Shows a proposal's current status beside the status it can move to, and works out the result
 * without changing the proposal or sending anything. Prepare must run before the dialog is shown:
 * it fills both lists and remembers the status that NewStatus later combines with the selected
 * row. NewStatus answers the same after OK or Cancel, so the caller has to check the dialog's
 * result first.
 */
#include "sales/proposalStatusDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sales/proposalRules.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

// The two label captions must end in exactly one colon, because ApplyLanguage cuts their last
// character to make the accessible names.
constexpr MessagePair capTitle{"Change the status", "Changez le statut"};
constexpr MessagePair capCurrent{"Current status:", "Statut actuel:"};
constexpr MessagePair capNew{"New status:", "Nouveau statut:"};
constexpr MessagePair capOk{"OK", "OK"};

}  // namespace

TfrmProposalStatusDlg::TfrmProposalStatusDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProposalStatusDlg"));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbCurrentStatus = new QComboBox(this);
  cbCurrentStatus->setObjectName(QStringLiteral("cbCurrentStatus"));
  cbCurrentStatus->setEnabled(false);
  cbNewStatus = new QComboBox(this);
  cbNewStatus->setObjectName(QStringLiteral("cbNewStatus"));
  lblCurrent = new QLabel(this);
  lblCurrent->setBuddy(cbCurrentStatus);
  lblNew = new QLabel(this);
  lblNew->setBuddy(cbNewStatus);
  form->addRow(lblCurrent, cbCurrentStatus);
  form->addRow(lblNew, cbNewStatus);
  outer->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(320);
  // Comes last because it writes to the labels, lists and buttons created above.
  ApplyLanguage(LanguageIndex());
}

void TfrmProposalStatusDlg::ApplyLanguage(int language) {
  setWindowTitle(Q(capTitle[language]));
  lblCurrent->setText(Q(capCurrent[language]));
  lblNew->setText(Q(capNew[language]));
  cbCurrentStatus->setAccessibleName(Q(capCurrent[language]).chopped(1));
  cbNewStatus->setAccessibleName(Q(capNew[language]).chopped(1));
  OKBtn->setText(Q(capOk[language]));
  OKBtn->setAccessibleName(OKBtn->text());
  CancelBtn->setText(Q(msgCancel[language]));
  CancelBtn->setAccessibleName(CancelBtn->text());
}

void TfrmProposalStatusDlg::Prepare(int status) {
  status_ = status;
  cbCurrentStatus->clear();
  // Rows are added in status order from 0, so a status value is also its row number and can be
  // selected directly.
  for (int s = kProposalProvisional; s <= kProposalRefused; ++s) cbCurrentStatus->addItem(Q(ProposalStatusName(s)));
  cbCurrentStatus->setCurrentIndex(status);
  const StatusChoices choices = ProposalStatusChoices(status);
  // The list is emptied first because the dialog can be prepared again for another proposal, with
  // two rows instead of four.
  cbNewStatus->clear();
  for (int s : choices.items) cbNewStatus->addItem(Q(ProposalStatusName(s)), s);
  cbNewStatus->setCurrentIndex(choices.selected);
  // A disabled list cannot take the focus, so OK gets it when there is nothing to choose. The cast
  // gives both branches of the conditional a common pointer type.
  cbNewStatus->setEnabled(choices.enabled);
  (choices.enabled ? static_cast<QWidget*>(cbNewStatus) : OKBtn)->setFocus(Qt::OtherFocusReason);
}

// Passes the row number, not the status stored with the item: for a sent proposal row 1 gives 3,
// while a provisional one gives 1 whatever the row.
int TfrmProposalStatusDlg::NewStatus() const { return NextProposalStatus(status_, cbNewStatus->currentIndex()); }

}  // namespace velmora
