#pragma once
// TfrmEditForm: the base of the create/modify dialogs. OK validates what was
// typed (problems as message pairs, in the dialog's own label or the
// warnings panel, the first faulty field focused), sends the command with
// its request data, and waits for the answer: the dialog closes only when
// the service accepted; a refusal or a failed exchange shows why and leaves
// everything the user typed in place, ready for another OK.
//
// A dialog derives from it, builds its widgets, calls SetButtons, adds
// messageLabel() to its layout, and implements three hooks:
//
//   void Validate(FormCheck& check) override {
//     check.Require(!Trim(Text(edtName)).empty(), msgNameIsEmpty, edtName);
//   }
//   FormRequest Request() override { return {111, NameData(...)}; }
//   void Succeeded() override { ... }   // optional: after the service accepted
//
// The window's services (sending, the session, the warnings panel, how the
// answer ended) are the ShellServices it is given; without them nothing is
// sent.
#include <QDialog>

#include <string>

#include "shell/commandOutcome.h"
#include "shell/formCheck.h"

class QLabel;
class QPushButton;

namespace velmora {

class ShellServices;

class TfrmEditForm : public QDialog, private CommandOutcomeListener {
  Q_OBJECT
 public:
  enum class MessagePlace { OwnLabel, WarningsPanel };

  explicit TfrmEditForm(ShellServices* shell, QWidget* parent = nullptr);

  // Another window's services; the form then hears that window's answers.
  void SetShell(ShellServices* shell);
  ShellServices* shell() const { return shell_; }
  void SetMessagePlace(MessagePlace place) { place_ = place; }

  // What OK does.
  void Submit();
  // The command whose answer the form waits for; 0 for none.
  int waitingFor() const { return waitingFor_; }
  // The dialog's own message line (hidden while empty).
  QLabel* messageLabel() const { return message_; }

 protected:
  struct FormRequest {
    int command = 0;   // 0: nothing to send, the form closes at once
    std::string data;  // the inner <data> elements, UTF-8
  };
  // Reads the widgets and records every problem; nothing is sent while
  // there is one.
  virtual void Validate(FormCheck& check) = 0;
  // The command and its data, once the validation passed.
  virtual FormRequest Request() = 0;
  // The service accepted the request (or there was nothing to send). Runs
  // even when the user closed the dialog while waiting, so that what the
  // answer means is never lost.
  virtual void Succeeded() {}
  // Asked once the validation passed, before anything is sent: a form with a
  // last question for the user (Yes/No, a confirmation) answers false to
  // stay open with everything as typed.
  virtual bool ConfirmSubmit() { return true; }

  // OK submits (greyed while an answer is awaited); Cancel closes.
  void SetButtons(QPushButton* ok, QPushButton* cancel);
  // The message in its place; "" clears it.
  void ShowFormMessage(const std::string& text);
  void showEvent(QShowEvent* event) override;

 private:
  void CommandEnded(const CommandOutcome& outcome) override;
  void ShowProblems(const FormCheck& check);
  void GoTo(QWidget* field);
  void SetWaiting(int command);

  ShellServices* shell_ = nullptr;
  MessagePlace place_ = MessagePlace::OwnLabel;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
  int waitingFor_ = 0;
};

}  // namespace velmora
