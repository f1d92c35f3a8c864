#pragma once
// TfrmMatching: the matching workspace. The basket of documents still to be
// matched on the left, the open bank lines on the right, and between them
// the matching box: one document and, if the user wants, the bank line that
// paid it. Run checks the pair and hands it to the matching wizard, whose
// request leaves with command 71. Below the box, the bank lines most likely
// to have paid the selected document (or the documents the selected bank
// line most likely pays) fill the box in one click, and the selected
// document's PDF is shown.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "protocol/vesk_types.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QToolButton;

namespace velmora {

class PdfViewer;
class RecordListView;
class TfrmMatchingWizard;

class TfrmMatching : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmMatching(ShellServices& shell);
  ~TfrmMatching() override;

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
  void UpdateBox();
  void RefreshBasketRow(int documentId);
  void RefreshBankComment(int bankflowId);

  void tbAddDocClick();
  void tbDelDocClick();
  void addBFClick();
  void delBFClick();
  void tbRunClick();
  void btnPenClick();

  // The box's content by id, 0 for an empty slot.
  int boxDocument() const { return boxDocument_; }
  int boxBankLine() const { return boxBankLine_; }
  // Puts a suggested pair into the box.
  void TakeSuggestion(int scandocId, int bankflowId);

  // Runs the wizard for the box's document and bank line (0: none) and gives
  // the data of command 71, or nothing when the user cancelled. The default
  // shows TfrmMatchingWizard modally; tests stand in for it.
  std::function<std::optional<std::string>(int scandocId, int bankflowId)> runWizard;

  Q_INVOKABLE QWidget* GalleryState(int n);

  QTabWidget* pgLeft = nullptr;
  QWidget* tabSheetBasket = nullptr;
  QTableView* lwBasket = nullptr;
  QToolButton* tbAddDoc = nullptr;
  QToolButton* tbDelDoc = nullptr;
  QTabWidget* pgRight = nullptr;
  QWidget* tabSheetBankflow = nullptr;
  RecordListView* lwBankflow = nullptr;
  QToolButton* addBF = nullptr;
  QToolButton* delBF = nullptr;
  QWidget* pnlCenter = nullptr;
  QLabel* lblMatchingBox = nullptr;
  QLabel* imgScanDoc = nullptr;
  QLabel* lblScandoc = nullptr;
  QLabel* imgBF = nullptr;
  QLabel* lblBF = nullptr;
  QToolButton* tbRun = nullptr;
  QToolButton* btnPen = nullptr;
  QLabel* lblSuggestions = nullptr;
  QListWidget* lstSuggestions = nullptr;
  QWidget* pnlPDF = nullptr;
  PdfViewer* viewer() const { return viewer_; }
  TfrmMatchingWizard* wizard() const { return wizard_; }

 private:
  const TScandoc* BoxedDocument() const;
  const TBankflow* BoxedBankLine() const;
  const TScandoc* SelectedBasketDocument() const;
  const TBankflow* SelectedBankLine() const;
  void EmptyBox();
  void BasketSelectionChanged();
  void BankSelectionChanged();
  void HideViewer();
  void UpdateBoxButtons();
  // Suggestions for the side the user chose last.
  void FillSuggestions();
  void SuggestionActivated(QListWidgetItem* item);
  void ShowMessage(const std::string& text);
  std::optional<std::string> ShowWizard(int scandocId, int bankflowId);

  enum class Side { None, Document, BankLine };

  RecordList<TScandoc> basket_;
  RecordList<TBankflow> bankRows_;
  int boxDocument_ = 0;
  int boxBankLine_ = 0;
  int penDocumentId_ = 0;  // the document whose characteristics were sent last
  Side suggestionSide_ = Side::None;
  PdfViewer* viewer_ = nullptr;
  TfrmMatchingWizard* wizard_ = nullptr;
};

}  // namespace velmora
