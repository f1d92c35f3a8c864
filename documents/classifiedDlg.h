#pragma once
// "Caractéristiques": what one document is (type, contact, number, amount,
// dates), sent with command 40. The envelope screen and the matching
// workspace open the same dialog.

#include "shell/editForm.h"

namespace velmora {

class TfrmClassifiedDlg : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmClassifiedDlg(ShellServices* shell, QWidget* parent = nullptr);

  // Fills the dialog for a document of the store; false when the store no
  // longer holds it (nothing to show).
  bool Prepare(int documentId);
  // The document being edited; 0 before Prepare.
  int documentId() const { return documentId_; }

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;

 private:
  int documentId_ = 0;
};

}  // namespace velmora
