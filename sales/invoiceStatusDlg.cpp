/*
 * Builds a read-only confirmation: both status boxes are filled from the invoice, and the user can
 * only accept or cancel. Prepare() has to run before the dialog is shown, since it sets the two
 * boxes and the id that invoiceId() returns. Nothing here changes the invoice; accepting only
 * closes the dialog with its result.
 */
#include "sales/invoiceStatusDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include "protocol/vesk_types.h"

namespace velmora {

namespace {
// The list's items stand for statuses 0, 2 and 3.
int ItemOfStatus(int status) { return status <= 0 ? 0 : (status == 2 ? 1 : 2); }
}  // namespace

TfrmInvoiceStatusDlg::TfrmInvoiceStatusDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmInvoiceStatusDlg"));
  setWindowTitle(QStringLiteral("Changer statut"));
  auto* form = new QFormLayout(this);
  // The order must match ItemOfStatus(), which returns positions in this list and not status
  // values: status 2 is item 1 and status 3 is item 2.
  const QStringList names{QStringLiteral("Provisoire"), QStringLiteral("Envoyée"), QStringLiteral("Payée")};
  cbCurrentStatus = new QComboBox(this);
  cbCurrentStatus->setObjectName(QStringLiteral("cbCurrentStatus"));
  cbNewStatus = new QComboBox(this);
  cbNewStatus->setObjectName(QStringLiteral("cbNewStatus"));
  for (QComboBox* box : {cbCurrentStatus, cbNewStatus}) {
    box->addItems(names);
    box->setEnabled(false);
  }
  cbCurrentStatus->setAccessibleName(QStringLiteral("Statut actuel"));
  cbNewStatus->setAccessibleName(QStringLiteral("Nouveau statut"));
  auto* current = new QLabel(QStringLiteral("Statut actuel:"), this);
  current->setBuddy(cbCurrentStatus);
  auto* next = new QLabel(QStringLiteral("Nouveau statut:"), this);
  next->setBuddy(cbNewStatus);
  form->addRow(current, cbCurrentStatus);
  form->addRow(next, cbNewStatus);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  OKBtn->setAccessibleName(OKBtn->text());
  CancelBtn->setAccessibleName(CancelBtn->text());
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  setMinimumWidth(320);
}

void TfrmInvoiceStatusDlg::Prepare(const TInvoice& invoice) {
  invoiceId_ = invoice.id;
  const int item = ItemOfStatus(invoice.status);
  cbCurrentStatus->setCurrentIndex(item);
  // The next item, stopping at the last one: status 0 shows Provisoire then Envoyée, status 2
  // shows Envoyée then Payée, and status 3 shows Payée in both boxes.
  cbNewStatus->setCurrentIndex(item < 2 ? item + 1 : 2);
}

}  // namespace velmora
