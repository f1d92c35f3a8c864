/*
 * Puts a yes or no question to the user and reduces the answer to a bool. ConfirmRequest first
 * looks for a hook on the main window and returns its answer without building a dialog; otherwise
 * it runs TfrmConfirm modally, and the button box's signals end it.
 */
#include "matching/confirm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/baseForm.h"
#include "shell/main.h"
#include "shell/qtText.h"

namespace velmora {

TfrmConfirm::TfrmConfirm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(Tr(msgConfirmCaption)));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(Q(Tr(msgConfirmQuestion)), this);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  ok->setAccessibleName(QStringLiteral("OK"));
  cancel->setAccessibleName(QStringLiteral("Annuler"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

bool ConfirmRequest(ShellServices& shell) {
  // The cast gives null for a window of another class, and an unset hook tests false; both fall
  // through to the dialog.
  if (auto* main = dynamic_cast<TfrmMain*>(shell.window()); main && main->confirmHook)
    return main->confirmHook(Q(Tr(msgConfirmQuestion)));
  TfrmConfirm dialog(shell.window());
  // Escape or closing the window counts as a rejection.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora
