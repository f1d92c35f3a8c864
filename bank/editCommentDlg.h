#pragma once
// TfrmEditCommentDlg: the comment of one bank line. OK sends the new text
// (command 83) only when it differs from the stored one; the line changes
// when the service has accepted it.
#include <functional>
#include <string>

#include "shell/editForm.h"

class QLineEdit;
class QPushButton;

namespace velmora {

struct TBankflow;

class TfrmEditCommentDlg : public TfrmEditForm {
  Q_OBJECT
 public:
  // Told the line and the text about to be sent, so that the answer can
  // apply them.
  using SendingComment = std::function<void(int id, const std::string& comment)>;

  TfrmEditCommentDlg(ShellServices* shell, QWidget* parent, SendingComment sending);

  // Fills the dialog with the line's comment.
  void Load(const TBankflow& line);
  void ApplyLanguage(int languageIndex);

  QLineEdit* Edit1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;

 private:
  SendingComment sending_;
  int id_ = 0;
  std::string stored_;
};

}  // namespace velmora
