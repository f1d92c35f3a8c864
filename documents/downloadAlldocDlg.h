#pragma once
// TfrmDownloadAlldoc: every document's PDF fetched into the local data
// folder (only the missing ones by default), or just the selected one.
// Cancel is heard between two documents.
#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ShellServices;

class TfrmDownloadAlldoc : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDownloadAlldoc(ShellServices& shell, QWidget* parent = nullptr);

  void Prepare();
  void OKBtnClick();
  void CancelBtnClick();
  void DownloadAll();

  bool singleDocRequested = false;
  bool cancelRequested = false;
  int downloaded = 0;  // documents fetched by the last DownloadAll

  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* cb_downloadSingleDoc = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 public slots:
  void reject() override;

 private:
  ShellServices& shell_;
  bool running_ = false;
};

}  // namespace velmora
