#pragma once
// TfrmEditJob: a provisional invoice's editor, in the invoices screen's
// control panel in modify mode. It works on a copy of the lines (the
// proposal's, for an invoice made from one) and sends them as the invoice's
// own.
#include "sales/invoiceWizard.h"

class QTreeWidget;

namespace velmora {

class TfrmEditJob : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmEditJob(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;

  void LoadInvoice(const TInvoice& invoice);
  void btnAddJobClick();
  void btnUpdateClick();
  void btnDeleteJobClick();
  void btnRunClick();
  InvoiceDraft Draft() const;
  int invoiceId() const { return invoiceId_; }
  const JobList& lines() const { return lines_; }

  QTreeWidget* TreeView1;
  InvoiceLineEditor* lineEditor;
  QPushButton* btnDeleteJob;
  QPushButton* btnUpdate;
  InvoiceHeaderFields head;
  QPushButton* btnRun;
  QTableWidget* StringGrid1;

 signals:
  void submitted(int contactId);

 private:
  void RebuildTree(int selectLine);
  void TreeView1Change();
  int SelectedLine() const;
  void Refill();
  void Say(const MessagePair& message);

  JobList lines_;
  int invoiceId_ = 0;
};

}  // namespace velmora
