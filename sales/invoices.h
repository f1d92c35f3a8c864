#pragma once
// TfrmInvoices: the invoices and credit notes of the fiscal period by
// contact (the tree with each contact's outstanding and invoiced sums), the
// coloured list, the monthly chart and the PDF of the selected invoice. From
// it the user creates (TfrmInvoiceWizard), modifies (TfrmEditJob),
// duplicates, deletes and sends invoices: sending numbers the invoice, prints
// it and files the PDF with the service.
#include <QPointer>

#include <filesystem>
#include <functional>
#include <string>

#include "sales/invoiceRules.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QAction;
class QCheckBox;
class QChartView;
class QLabel;
class QSplitter;
class QToolBar;
class QTreeWidget;

namespace velmora {

class PdfViewer;
class ScreenHost;
class TfrmEditJob;
class TfrmInvoiceStatusDlg;
class TfrmInvoiceWizard;

class TfrmInvoices : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmInvoices(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;
  std::vector<int> SortedRows(int columnId, bool ascending) const override;

  // --- handlers ---
  void tbCreateClick();
  void tbModifyClick();
  void tbDeleteClick();
  void tbDublicateClick();
  void tbStatusClick();
  void tbPdfShowClick();
  void tbShowChartClick();
  void SetContactOrder(int mode);

  void BuildContactTree();
  // The invoices of that contact, 0 for all.
  void ListInvoices(int contactId);
  void ShowInvoicePdf();
  void ShowChart();
  // The last number the service used: the invoice held by the status dialog
  // is numbered, printed and filed.
  void FinishSending(int lastNumber);
  // Selects the remembered contact's node and lists its invoices.
  void SelectRememberedContact();

  // How sending prints and uploads; the window's own unless a test or the
  // gallery replaces them.
  std::function<bool(const std::filesystem::path&, const TInvoice&, std::string*)> printInvoice;
  std::function<bool(const std::string&, int)> uploadInvoicePdf;

  Q_INVOKABLE QWidget* GalleryState(int index);

  int editMode() const { return editMode_; }
  int rememberedContact() const { return rememberedContact_; }
  const TInvoice* SelectedInvoice() const;
  TfrmInvoiceStatusDlg* statusDialog() const { return statusDlg_; }
  TfrmInvoiceWizard* wizard() const;
  TfrmEditJob* editor() const;
  const InvoiceFigures& figures() const { return figures_; }

  QToolBar* ToolBar1;
  QAction* tbCreate;
  QAction* tbPdfShow;
  QAction* tbShowChart;
  QAction* tbDublicate;
  QAction* tbModify;
  QAction* tbDelete;
  QAction* tbStatus;
  QLabel* shapeDelay;
  QLabel* shapePartial;
  QTreeWidget* dxTreeList1;
  QWidget* pnlRight;
  QWidget* pnlChart;
  QChartView* Chart1;
  QCheckBox* cb3D;
  QCheckBox* cbSidebar;
  QCheckBox* cbMark1;
  QCheckBox* cbMark2;
  PdfViewer* viewer = nullptr;
  QWidget* pnlControls;

 private:
  void SetEditMode(int mode);
  void DisableRowButtons();
  void ListView1SelectItem();
  void ArrangeRight();
  void ShowViewer(bool show);
  int NodeContact() const;
  void Embed(TfrmBase* form);
  void ContinueSending();
  void RollBackSending(int invoiceId, const std::string& number, int status, const std::string& why);
  std::filesystem::path InvoicesFolder(std::string& error) const;
  ScreenHost* Host() const;
  void Say(std::string_view text) const;

  RecordList<TInvoice> rows_;
  InvoiceFigures figures_;
  int editMode_ = 0;
  int rememberedContact_ = 0;
  int contactOrder_ = 0;
  int listedContact_ = 0;
  int pendingNumber_ = -1;  // the last number of answer 66 until the dialog closes
  bool embedded_ = false;
  TfrmInvoiceStatusDlg* statusDlg_ = nullptr;
  QWidget* pnlViewer_ = nullptr;
  std::vector<QAction*> orderActions_;
};

}  // namespace velmora
