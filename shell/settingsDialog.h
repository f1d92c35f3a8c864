#pragma once
// TfrmSettingsDialog: the language of the run, the colour style (applied at
// once) and the change of the password. An edit form: OK checks the
// password change and, when one is asked for, sends it and closes only once
// the service has accepted it; a wrong or unconfirmed password, or a
// refusal, leaves the dialog open with the message and what was typed.
#include <string>

#include "shell/editForm.h"
#include "shell/langDesc.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class RequestData;

// A new password with a control character the request cannot carry.
inline constexpr MessagePair msgPasswordUnsendable{
    "The new password contains a control character that cannot be sent; please type it again.",
    "Le nouveau mot de passe contient un caractère de contrôle qui ne peut pas être envoyé ; "
    "veuillez le saisir à nouveau."};

class TfrmSettingsDialog : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmSettingsDialog(ShellServices* shell, QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QComboBox* cbLang;     // "Anglais" 0, "Français" 1
  QComboBox* ComboBox1;  // the thirteen styles
  QLineEdit* Edit1;      // current password
  QLineEdit* Edit2;      // new password
  QLineEdit* Edit3;      // confirmation
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  // Signed in, with the three edits filled: the check of the password
  // change. Otherwise (and when every edit is empty) only the language and
  // the style change.
  void Validate(FormCheck& check) override;
  FormRequest Request() override;
  // Answer 200: the trimmed new password signs the next commands; the edits
  // are emptied.
  void Succeeded() override;

 signals:
  // A style was picked in the list: the window takes it at once.
  void styleChosen(int index);

 private:
  bool PasswordChangeAsked() const;
  // The request data of the trimmed new password.
  RequestData NewPasswordData() const;
  std::string sentPassword_;
};

}  // namespace velmora
