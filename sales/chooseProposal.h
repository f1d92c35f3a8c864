#pragma once
// TChooseProposalDialog: the proposals an invoice can be made from (accepted
// or already invoiced ones), by date, number and contact. OK is enabled once
// a row is chosen; the chosen proposal is the dialog's result.
#include <QDialog>

#include "protocol/store.h"

class QDialogButtonBox;
class QPushButton;
class QTreeWidget;

namespace velmora {

class TChooseProposalDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TChooseProposalDialog(QWidget* parent = nullptr);
  // Lists the proposals of status 1 or 2; nothing chosen.
  void Fill(const Store& store);
  // The chosen proposal's id, 0 for none.
  int proposalId() const { return proposalId_; }
  void ApplyLanguage(int languageIndex);

  QTreeWidget* ListView1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  int proposalId_ = 0;
};

}  // namespace velmora
