#pragma once
// TfrmCategories: the sales catalogue. The tree of categories and their
// articles (searchable), the editor in its three modes, the delete with its
// check, and beside the tree the invoices of the period that use the
// selected entry, with two monthly bar charts of that use, or the lines of
// the invoice chosen in that list.
#include <QString>

#include "sales/catalogueRules.h"
#include "shell/baseForm.h"

class QChart;
class QChartView;
class QLineEdit;
class QStackedWidget;
class QStandardItemModel;
class QTableWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class TfrmCategoryEditor;

class TfrmCategories : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmCategories(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;

  // The tree again from the store, that entry selected (none for 0).
  void FillTree(int selectId);
  void ShowInvoicesOfEntry();
  // The id of the selected entry, 0 for none.
  int SelectedEntryId() const;
  bool SelectEntry(int id);
  int mode() const { return mode_; }

  // Pressing the button of the current mode returns to browse mode.
  void tbCreateClick();
  void tbCreateSubClick();
  void tbModifyClick();
  void tbDeleteClick();
  void lvInvoicesSelectItem(QTreeWidgetItem* item);

  QToolButton* tbCreate;
  QToolButton* tbCreateSub;
  QToolButton* tbModify;
  QToolButton* tbDelete;
  QLineEdit* edtSearch;
  QTreeView* dxTreeList1;
  QStandardItemModel* treeModel;
  QTreeWidget* lvInvoices;
  QStackedWidget* rightStack;
  QWidget* pnlChart;
  QTableWidget* StringGrid1;
  QChartView* Chart1;
  QChartView* Chart2;
  TfrmCategoryEditor* editor();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetMode(int mode);
  void EnterMode(int mode);
  void FillCharts(int entryId);
  void Retitle();
  TfrmCategoryEditor* editor_ = nullptr;
  int mode_ = kModeBrowse;
};

}  // namespace velmora
