#pragma once
// TfrmInvoiceStatusDlg: asks before an invoice moves to its next status
// (a provisional one to "Envoyée"), showing the current and the new status.
#include <QDialog>

class QComboBox;
class QPushButton;

namespace velmora {

struct TInvoice;

class TfrmInvoiceStatusDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInvoiceStatusDlg(QWidget* parent = nullptr);
  // The current status and the one after it; remembers the invoice's id.
  void Prepare(const TInvoice& invoice);
  int invoiceId() const { return invoiceId_; }

  QComboBox* cbCurrentStatus;
  QComboBox* cbNewStatus;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  int invoiceId_ = 0;
};

}  // namespace velmora
