#pragma once
// TfrmEnvelop: the subscriber's document browser. The periods' envelopes on
// the left (by month or by type), the documents of the chosen envelope in
// the middle, the PDF preview or the type's help sheet on the right.
// Documents are added from the file dialog or dropped from the desktop,
// classified with "Caractéristiques", deleted, marked as entered in the
// books, downloaded, and a period is listed for printing.
#include <QStringList>
#include <QStyle>

#include "documents/envelopUtils.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QLabel;
class QLineEdit;
class QSplitter;
class QStackedLayout;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class PdfViewer;
class TfrmAddMultiPDF;
class TfrmDownloadAlldoc;
class TfrmHelp;
class TfrmUploadDlg;

class TfrmEnvelop : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmEnvelop(ShellServices& shell);
  ~TfrmEnvelop() override;

  // --- hooks ---
  void Reload() override;
  void Activate() override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;
  std::vector<int> SortedRows(int columnId, bool ascending) const override;

  // --- operations ---
  void SetGrouping(bool byMonth);
  void UpdateButtons();
  void RefreshDocumentRow();
  void ShowDownloadedPdf();
  void ToggleValidated();
  void ShowSelectedPdf();
  void DownloadSelected();
  // Enter on a row: the preview, fetched first when there is no local copy.
  void PreviewSelected();
  // The multi-PDF window with these files; the upload dialog offers the
  // type chosen here.
  void AddFiles(const QStringList& files);

  void tbRetriveClick();
  void tbAddClick();
  void tbEditStatusClick();
  void tbDeleteDocClick();
  void tbPrintClick();
  void btnValidateClick();

  // The selected document, nullptr for none (or when the store dropped it).
  const TScandoc* SelectedDocument() const;
  EnvelopeNodeData SelectedNode() const;
  // Selects the node standing for that data; false when there is none.
  bool SelectNode(const EnvelopeNodeData& data);
  // The documents listed, in view order.
  std::vector<int> ListedIds() const;

  bool byMonth = true;
  int pendingPdfDocument = 0;
  int lastEditedDocumentId = 0;

  QTreeWidget* TreeView1 = nullptr;
  QWidget* pnlRight = nullptr;
  QLabel* pnlRightCaption = nullptr;
  QToolButton* tbRetrive = nullptr;
  QToolButton* btnPDF = nullptr;
  QToolButton* tbAdd = nullptr;
  QToolButton* tbEditStatus = nullptr;
  QToolButton* tbDeleteDoc = nullptr;
  QToolButton* tbPrint = nullptr;
  QToolButton* btnValidate = nullptr;
  QLineEdit* edtSearch = nullptr;

  PdfViewer* viewer() const { return viewer_; }
  TfrmHelp* helpPanel() const { return help_; }
  // The help sheets from the local file, and the newer file asked for when
  // the service announces one.
  void EnsureFolderHelp();
  TfrmAddMultiPDF* addMultiPdf() const { return addMulti_; }
  TfrmUploadDlg* uploadDlg() const { return upload_; }
  TfrmDownloadAlldoc* downloadDlg() const { return download_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void TreeView1Change(QTreeWidgetItem* current);
  void FillDocuments();
  void HideViewer();
  void UpdateRightPanel();
  void ShowSortDirection();
  void ClearSession();
  void CloseAddMultiPdf();
  QToolButton* NewButton(const char* name, QStyle::StandardPixmap icon);

  RecordList<TScandoc> rows_;
  DocumentChooser chooser_;
  std::string search_;
  QStackedLayout* stack_ = nullptr;
  QWidget* pnlMain = nullptr;
  QSplitter* splitter_ = nullptr;
  PdfViewer* viewer_ = nullptr;
  TfrmHelp* help_ = nullptr;
  // The version of the help file read into the store; -1 until it is read.
  int helpFileVersion_ = -1;
  // The announced version last asked for (command 400), so that a file the
  // service cannot bring up to date is asked for once, not at every click.
  int helpAskedFor_ = -1;
  TfrmAddMultiPDF* addMulti_ = nullptr;
  TfrmUploadDlg* upload_ = nullptr;
  TfrmDownloadAlldoc* download_ = nullptr;
};

// PDF files among dropped or chosen paths (by their extension, any case).
QStringList PdfFilesOf(const QStringList& paths);

}  // namespace velmora
