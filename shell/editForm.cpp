/*
 * Runs a dialog through one request at a time: Submit validates, asks for confirmation, builds the
 * request and sends it, and CommandEnded finishes the work when the matching outcome arrives. The
 * member waitingFor_ links the two halves: it is nonzero from a successful send until that
 * outcome, and meanwhile it blocks another Submit and greys OK. Outcomes arrive only while the
 * form is registered with a shell, which SetShell takes care of.
 */
#include "shell/editForm.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

#include "shell/baseForm.h"
#include "shell/langDesc.h"
#include "shell/warnings.h"

namespace velmora {

TfrmEditForm::TfrmEditForm(ShellServices* shell, QWidget* parent) : QDialog(parent) {
  SetShell(shell);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("lblFormMessage"));
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setStyleSheet(QStringLiteral("color: #c00000;"));
  message_->hide();
}

// The form leaves the old window's listeners before joining the new one's, so it is never
// registered with both. A null shell leaves it unregistered.
void TfrmEditForm::SetShell(ShellServices* shell) {
  if (shell_ != nullptr) shell_->commandOutcomes().Remove(*this);
  shell_ = shell;
  if (shell_ != nullptr) shell_->commandOutcomes().Add(*this);
}

void TfrmEditForm::SetButtons(QPushButton* ok, QPushButton* cancel) {
  ok_ = ok;
  if (ok) connect(ok, &QPushButton::clicked, this, &TfrmEditForm::Submit);
  if (cancel) connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditForm::showEvent(QShowEvent* event) {
  // A dialog opened again starts without the last time's message.
  if (waitingFor_ == 0) ShowFormMessage({});
  QDialog::showEvent(event);
}

void TfrmEditForm::ShowFormMessage(const std::string& text) {
  message_->setText(QString::fromStdString(text));
  message_->setAccessibleName(message_->text());
  message_->setVisible(!text.empty());
}

void TfrmEditForm::ShowProblems(const FormCheck& check) {
  if (place_ == MessagePlace::WarningsPanel && shell_ != nullptr) {
    check.ToWarnings(LanguageIndex());
    shell_->ShowWarnings(true);
  } else {
    ShowFormMessage(check.Text(LanguageIndex()));
  }
  // The field tags are the form's own widgets: found among its children,
  // never cast blindly.
  if (const void* field = check.firstField()) {
    for (QWidget* w : findChildren<QWidget*>()) {
      if (w == field) {
        GoTo(w);
        break;
      }
    }
  }
}

// QTabWidget keeps its pages in an inner stacked widget, so a page's tab widget is its
// grandparent. The walk goes on up to the dialog, which also brings nested tabs to the front.
void TfrmEditForm::GoTo(QWidget* field) {
  // A field on another page of a tabbed form: that page comes to the front.
  for (QWidget* w = field; w != nullptr && w != this; w = w->parentWidget()) {
    QWidget* stack = w->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr && tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
  }
  field->setFocus(Qt::OtherFocusReason);
}

void TfrmEditForm::SetWaiting(int command) {
  waitingFor_ = command;
  if (ok_) ok_->setEnabled(command == 0);
}

void TfrmEditForm::Submit() {
  if (waitingFor_ != 0) return;
  FormCheck check;
  Validate(check);
  if (!check.passed()) {
    ShowProblems(check);
    return;
  }
  ShowFormMessage({});
  if (place_ == MessagePlace::WarningsPanel && shell_ != nullptr) shell_->ShowWarnings(false);
  if (!ConfirmSubmit()) return;
  const FormRequest request = Request();
  // Command 0 has no answer to wait for, so the form succeeds and closes at once.
  if (request.command == 0) {
    Succeeded();
    accept();
    return;
  }
  if (shell_ == nullptr || !shell_->SendCommand(request.command, request.data)) {
    ShowFormMessage(std::string(Tr(msgRequestNotSent)));
    return;
  }
  // Set only after the send was taken up; after a refused send OK stays enabled for another try.
  SetWaiting(request.command);
}

void TfrmEditForm::CommandEnded(const CommandOutcome& outcome) {
  // Every listener hears every outcome: a form waiting for 111 ignores one for 102.
  if (waitingFor_ == 0 || outcome.command != waitingFor_) return;
  SetWaiting(0);
  if (outcome.result == CommandOutcome::Result::Accepted) {
    Succeeded();
    // A dialog the user closed while waiting still runs Succeeded but is not accepted afterwards.
    if (isVisible()) accept();
    return;
  }
  // The dispatcher has put a refusal into the warnings panel already; a
  // failed exchange only reached the status bar.
  if (place_ == MessagePlace::WarningsPanel && shell_ != nullptr) {
    if (warningList.empty()) shell_->ShowError(outcome.message);
  } else {
    ShowFormMessage(outcome.message);
  }
}

}  // namespace velmora
