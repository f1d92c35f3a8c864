#pragma once
// TfrmAddMultiPDF: the chosen PDF files with a preview, over the envelope
// screen while it shows; "Submit document" opens the upload dialog.
#include <QStringList>
#include <QWidget>

class QToolButton;
class QTreeWidget;

namespace velmora {

class PdfViewer;
class ShellServices;
class TfrmUploadDlg;

class TfrmAddMultiPDF : public QWidget {
  Q_OBJECT
 public:
  TfrmAddMultiPDF(ShellServices& shell, TfrmUploadDlg& upload, QWidget* parent = nullptr);

  void ApplyLanguage(int languageIndex);
  void SetFiles(const QStringList& files);
  const QStringList& files() const { return files_; }
  void ListView1SelectItem();
  void tbRunClick();
  void tbCancelClick();

  QTreeWidget* ListView1 = nullptr;
  QToolButton* tbRun = nullptr;
  QToolButton* tbCancel = nullptr;
  QWidget* pnlRight = nullptr;
  PdfViewer* viewer() const { return viewer_; }

 signals:
  void closed();

 private:
  ShellServices& shell_;
  TfrmUploadDlg& upload_;
  QStringList files_;
  PdfViewer* viewer_ = nullptr;
};

}  // namespace velmora
