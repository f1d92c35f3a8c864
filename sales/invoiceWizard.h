#pragma once
// TfrmInvoiceWizard: a new invoice or credit note, with its own lines or
// assigned to a proposal chosen in TChooseProposalDialog. It lives in the
// invoices screen's control panel; the invoices screen shows it in create
// mode. InvoiceLineEditor is the line editor it shares with TfrmEditJob.
#include <QWidget>

#include "sales/invoiceRules.h"
#include "shell/baseForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora {

class ScreenHost;

// The fields of one line: category, article, price, quantity, discount and
// details, with the button that adds the line.
class InvoiceLineEditor : public QWidget {
  Q_OBJECT
 public:
  InvoiceLineEditor(const Store& store, QWidget* parent);
  // Categories refilled, the chosen one kept when it still exists.
  void FillCategories();
  // Empties price and details; keeps category, article, quantity and discount.
  void ClearPriceAndDetails();
  // Everything back to its start.
  void Reset();
  void LoadLine(const TProposalJob& line);
  // The typed line when it passes the line rules; else the first problem.
  bool ReadLine(TProposalJob& line, MessagePair& problem) const;
  void ApplyLanguage(int languageIndex);

  QComboBox* cbCategories;
  QComboBox* cbTypes;
  QLineEdit* edtAmount;
  QSpinBox* spinNumber;
  QComboBox* cbDiscountType;
  QLineEdit* edtDiscount;
  QPlainTextEdit* memoDetails;
  QPushButton* btnAddJob;

 private:
  void FillArticles();
  const Store& store_;
  std::vector<QLabel*> labels_;
};

// The six-column lines grid of the sales screens, filled from the lines.
void FillLinesTable(QTableWidget& table, const Store& store, const JobList& lines, std::string_view firstHeader);
QTableWidget* NewLinesTable(QWidget* parent);

// A combo of the contacts (clients first as the store holds them), with the
// hint text as its empty choice.
void FillContactCombo(QComboBox& combo, const Store& store, const QString& hint);
int ComboId(const QComboBox& combo);
bool SelectComboId(QComboBox& combo, int id);

// The head of an invoice, as the wizard and the editor both show it: type,
// date, contact and the three texts.
struct InvoiceHeaderFields {
  QComboBox* cbInoviceType = nullptr;
  QDateEdit* dtDateCreation = nullptr;
  QComboBox* cbClients = nullptr;
  QLineEdit* edtExt1 = nullptr;
  QLineEdit* edtExt2 = nullptr;
  QLineEdit* edtResponsible = nullptr;
  // Creates the fields in parent (the date today, the type "Facture").
  void Create(QWidget* parent);
  // What they hold, into the draft.
  void Read(InvoiceDraft& draft) const;
};

class TfrmInvoiceWizard : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmInvoiceWizard(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;

  // Starts a new invoice: lines, contact, proposal and texts emptied; the
  // check boxes, the type and the date keep their values.
  void Clear();
  void chBoxCreateClick();
  void chboxProposalClick();
  void btnProposalSelectClick();
  // Takes that proposal as the one the invoice is made from.
  void AssignProposal(int proposalId);
  void btnAddJobClick();
  void btnRunClick();
  // What the widgets hold.
  InvoiceDraft Draft() const;
  const JobList& lines() const { return lines_; }

  QCheckBox* chboxProposal;
  QGroupBox* gbProposal;
  QLabel* lblProposalNum;
  QLineEdit* edtProposalNum;
  QPushButton* btnProposalSelect;
  QCheckBox* chBoxCreate;
  QGroupBox* gbCreateJobs;
  InvoiceLineEditor* lineEditor;
  QGroupBox* GroupBox1;
  QGroupBox* gbSubmit;
  InvoiceHeaderFields head;
  QPushButton* btnRun;
  QTableWidget* StringGrid1;

 signals:
  // The invoice went to the service for that contact.
  void submitted(int contactId);

 private:
  void RefillGrid();
  ScreenHost* Host() const;

  JobList lines_;
  int proposalId_ = 0;         // the chosen proposal, 0 none
  int sentProposalId_ = 0;     // the proposal of the last 61 sent
  std::vector<QLabel*> labels_;
};

}  // namespace velmora
