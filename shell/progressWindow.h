#pragma once
// TfrmProgress: the small always-on-top window that long work (exports,
// backups, bulk downloads) reports to through ProgressReporter.
#include <QDialog>

#include "shell/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class TfrmProgress : public QDialog, public ProgressReporter {
  Q_OBJECT
 public:
  explicit TfrmProgress(QWidget* parent = nullptr);

  void StartProgress(std::string_view text, int maximum) override;
  void StepProgress(std::string_view text, int position) override;
  void StopProgress() override;
  bool CancelRequested() const override { return cancelRequested_; }

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* btnCancel;

 private:
  bool cancelRequested_ = false;
};

}  // namespace velmora
