#pragma once
// TfrmUploadDlg: where the chosen PDFs go (a type of a period, or nowhere
// in particular) and their upload, one file after the other, with command
// 41. A file that fails is listed with its reason and the others still go;
// Cancel stops before the next file.
#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include "documents/envelopUtils.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace velmora {

class ShellServices;

class TfrmUploadDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUploadDlg(ShellServices& shell, QWidget* parent = nullptr);

  void ApplyLanguage(int languageIndex);
  // Progress to 0, the texts again, the files kept, no failures.
  void Prepare(const QStringList& files);
  // The node offered when the dialog opens (nothing chosen when absent).
  void PresetNode(const EnvelopeNodeData& node);

  void OKBtnClick();
  void CancelBtnClick();
  // The upload loop into that folder; what OK runs after choosing it.
  void UploadFiles(int folderId);

  struct Failure {
    QString file;
    QString reason;
  };
  int folderId() const { return folderId_; }
  int uploadedCount() const { return uploaded_; }
  bool cancelRequested() const { return cancelRequested_; }
  const std::vector<Failure>& failures() const { return failures_; }
  const QStringList& files() const { return files_; }

  QLabel* lblSelectyPlace = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QListWidget* lstFailures = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 public slots:
  void reject() override;

 private:
  QString StartTexts(int languageIndex) const;

  ShellServices& shell_;
  QStringList files_;
  int folderId_ = 0;
  int uploaded_ = 0;
  bool cancelRequested_ = false;
  bool running_ = false;
  bool finished_ = false;  // the loop ran with failures: OK now closes
  std::vector<Failure> failures_;
};

}  // namespace velmora
