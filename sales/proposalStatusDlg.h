#pragma once
// TfrmProposalStatusDlg: the proposal's status now and the one it moves to.
// A sent proposal is accepted or refused, as the user chooses; the other
// statuses only move to the next one, shown but not chosen.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class TfrmProposalStatusDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProposalStatusDlg(QWidget* parent = nullptr);

  void ApplyLanguage(int languageIndex);
  // The lists for a proposal of that status.
  void Prepare(int status);
  // The status chosen, -1 when the current one cannot change.
  int NewStatus() const;

  QLabel* lblCurrent;
  QComboBox* cbCurrentStatus;
  QLabel* lblNew;
  QComboBox* cbNewStatus;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  int status_ = 0;
};

}  // namespace velmora
