#pragma once
// TfrmLettrage: lettering ties the entry of documents already entered in the
// books to the bank lines that settled them. The entered documents (the
// basket) and the bank lines not fully matched are listed side by side; the
// user gathers documents and bank lines into two selections, each with its
// summary, and Run sends one lettering request after a last confirmation.
// The selections keep record ids: a refill of the store never leaves them
// pointing at records it has dropped.
#include <QString>

#include <vector>

#include "matching/lettrageRequests.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QLabel;
class QSplitter;
class QTabWidget;
class QToolButton;
class QWidget;

namespace velmora {

class PdfViewer;
class RecordListView;

class TfrmLettrage : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmLettrage(ShellServices& shell);
  ~TfrmLettrage() override;

  // --- hooks ---
  void Reload() override;
  void Activate() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;
  std::optional<std::uint32_t> RowTint(int row) const override;

  // --- operations ---
  void FillBasket();
  void FillBankLines();
  void UpdateSelection();

  void btn_addDocClick();
  void btn_delDocClick();
  void btn_addBankClick();
  void btn_delBankClick();
  void tbRunClick();

  // The selections as records, in the order they were made (records the
  // store no longer holds are left out).
  LettrageSelection Selection() const;
  const std::vector<int>& selectedDocumentIds() const { return selectedDocuments_; }
  const std::vector<int>& selectedBankLineIds() const { return selectedBankLines_; }

  Q_INVOKABLE QWidget* GalleryState(int n);

  QToolButton* tbRun = nullptr;
  QTabWidget* pgLeft = nullptr;
  QTabWidget* pgRight = nullptr;
  QWidget* tabSheetBasket = nullptr;
  QWidget* tabSheetBankflow = nullptr;
  RecordListView* lwBankflow = nullptr;
  QToolButton* btn_addDoc = nullptr;
  QToolButton* btn_delDoc = nullptr;
  QToolButton* btn_addBank = nullptr;
  QToolButton* btn_delBank = nullptr;
  QWidget* pnlDocTitle = nullptr;
  QLabel* lblDocTitle = nullptr;
  QLabel* lblDocInfo = nullptr;
  RecordListView* lvDocs = nullptr;
  QWidget* pnlBankTitle = nullptr;
  QLabel* lblBankTitle = nullptr;
  QLabel* lblBankInfo = nullptr;
  RecordListView* lvBanks = nullptr;
  QWidget* pnlPDF = nullptr;
  PdfViewer* viewer() const { return viewer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClearSelections();
  // Empty selections and no PDF shown.
  void StartOver();
  void ShowDocumentPdf(int scandocId);
  void HideViewer();

  RecordList<TScandoc> basket_;
  RecordList<TBankflow> bankLines_;
  RecordList<TScandoc> docsRows_;
  RecordList<TBankflow> banksRows_;
  std::vector<int> selectedDocuments_;
  std::vector<int> selectedBankLines_;
  PdfViewer* viewer_ = nullptr;
  QSplitter* splitter_ = nullptr;
};

}  // namespace velmora
