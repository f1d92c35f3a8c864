#include "documents/classifiedDlg.h"

namespace velmora {

TfrmClassifiedDlg::TfrmClassifiedDlg(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {}

bool TfrmClassifiedDlg::Prepare(int documentId) {
  documentId_ = documentId;
  return false;
}

void TfrmClassifiedDlg::Validate(FormCheck&) {}

TfrmEditForm::FormRequest TfrmClassifiedDlg::Request() { return {}; }

}  // namespace velmora
