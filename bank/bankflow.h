#pragma once
// TfrmBankflow: the bank lines of the fiscal period, month by month. The
// balance tree on the left (the period, then each month with its month-end
// balance), the chosen node's lines in the middle, and on the right the
// charts of credits, debits and balance, or the PDF of the document a
// selected line was matched with. Lines are deleted, commented, exported to
// a workbook, and their matching previewed; a manager imports statements.
#include <QString>

#include <string>
#include <vector>

#include "bank/bankflowRules.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QChartView;
class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class PdfViewer;
class TfrmEditCommentDlg;
class TfrmMatcingPreview;

class TfrmBankflow : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmBankflow(ShellServices& shell);
  ~TfrmBankflow() override;

  // --- hooks ---
  void Reload() override;
  void Activate() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;

  // --- operations ---
  void ReloadView();
  void FillLines(int month);
  // Selects the tree node of that month (0 the period); false when none.
  bool SelectMonth(int month);
  // Stores the comment sent with 83 in its line; the line's id, 0 for none.
  int ApplyEditedComment();
  void UpdateButtons();
  void ShowLineDocument();

  void tbImportClick();
  void btnExportClick();
  void tbDeleteClick();
  void tbMatchingPreviewClick();
  void EditCommentaire1Click();
  // Writes the period's lines to that .xlsx file, whole or not at all.
  bool ExportToSpreadsheet(const QString& path);

  // The selected lines in list order.
  std::vector<const TBankflow*> SelectedLines() const;
  double openingBalance() const { return opening_; }
  int selectedMonth() const { return selectedMonth_; }
  const ChartFigures& chartFigures() const { return chart_; }

  Q_INVOKABLE QWidget* GalleryState(int n);

  QTreeWidget* Treeview1 = nullptr;
  QWidget* pnlRight = nullptr;
  QWidget* pnlChart = nullptr;
  QChartView* Chart1 = nullptr;
  QChartView* Chart2 = nullptr;
  QToolButton* tbImport = nullptr;
  QToolButton* btnExport = nullptr;
  QToolButton* tbDelete = nullptr;
  QToolButton* tbMatchingPreview = nullptr;
  QToolButton* tbComment = nullptr;
  QLabel* lblMatched = nullptr;
  QLabel* lblPartial = nullptr;
  QAction* EditCommentaire1 = nullptr;
  PdfViewer* viewer() const { return viewer_; }
  TfrmEditCommentDlg* commentDialog() const { return comment_; }
  TfrmMatcingPreview* matchingPreview() const { return preview_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildBalanceTree();
  void TreeView1Change(QTreeWidgetItem* current);
  void ShowChart(bool period);
  void HideViewer();
  const TBankflow* FindLine(int id) const;

  RecordList<TBankflow> rows_;
  int selectedMonth_ = -1;
  double opening_ = 0.0;
  ChartFigures chart_;
  int editedId_ = 0;
  std::string editedComment_;
  PdfViewer* viewer_ = nullptr;
  TfrmEditCommentDlg* comment_ = nullptr;
  TfrmMatcingPreview* preview_ = nullptr;
  QMenu* PopupMenu1 = nullptr;
};

}  // namespace velmora
