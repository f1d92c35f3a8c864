#pragma once
// TfrmEditProposal: a provisional proposal modified. Its lines as a tree
// (one node a line, with its gross amount), the line editor to change,
// add or remove them, the contact and the responsible; submitting sends
// the whole proposal again.
#include "sales/proposalLines.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class TfrmEditProposal : public ProposalLinesForm {
  Q_OBJECT
 public:
  explicit TfrmEditProposal(ShellServices& shell, QWidget* parent = nullptr);

  void ApplyLanguage(int languageIndex) override;
  // Working copies of the proposal's lines, its contact ("Client Not Found"
  // when the contact is gone) and responsible; the line editor emptied.
  void LoadProposal(const TProposal& proposal);
  int proposalId() const { return proposalId_; }

  void TreeView1Change(QTreeWidgetItem* item);
  void btnAddJobClick();
  void btnUpdateClick();
  void btnDeleteJobClick();
  void btnRunClick();

  QTreeWidget* TreeView1;
  QPushButton* btnDeleteJob;
  QPushButton* btnUpdate;

 private:
  // The tree again from the working lines, that line (from 0) selected; the
  // root for -1.
  void FillTree(int selectLine);
  // The position of the selected line, -1 for the root or none.
  int SelectedLine() const;
  void EnableLineButtons(bool onLine);

  int proposalId_ = 0;
};

}  // namespace velmora
