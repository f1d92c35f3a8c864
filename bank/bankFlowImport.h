#pragma once
// TfrmBankFlowImport: the preview of a bank statement before its import.
// Every line of the file is listed with a check box; lines the store already
// holds are flagged and unchecked, lines that cannot be imported are listed
// with the reason. A CSV file shows how it was read (separator, decimal
// mark, date order, columns), and any change reads it again. "Importer
// données" sends the checked lines; the dialog closes once the service took
// them and keeps everything on a refusal.
#include <QString>

#include <string>

#include "bank/bankImport.h"
#include "shell/editForm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TfrmBankFlowImport : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmBankFlowImport(ShellServices* shell, QWidget* parent = nullptr);

  // Reads a statement file of any kind the import takes; false, with the
  // reason, when it cannot be read (the preview then keeps what it showed).
  bool ReadWorkbook(const QString& path, std::string& error);
  // The lines of a file already read; a CSV file's bytes let the user
  // correct how it is read.
  void Show(BankImport import, const QString& fileName, std::string csvBytes = {});
  // The lines checked against the store and listed.
  void FillPreview();
  const BankImport& import() const { return import_; }
  // The line above the list: how many lines are checked, flagged, skipped.
  QString Summary() const;

  QLabel* lblSummary;
  QGroupBox* gbCsv;
  QComboBox* cbSeparator;
  QComboBox* cbDecimal;
  QComboBox* cbDateOrder;
  QSpinBox* seFirstLine;
  QComboBox* cbDateColumn;
  QComboBox* cbLabelColumn;
  QComboBox* cbDebitColumn;
  QComboBox* cbCreditColumn;
  QComboBox* cbCommentColumn;
  QTableWidget* ListView1;
  QPushButton* tbRun;
  QPushButton* tbCancel;

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowLayout();
  void LayoutChanged();
  void CheckChanged(int row, int column);
  // Space on the list checks the selected lines, or unchecks them when all
  // are checked, whichever cell of the row has the focus.
  void ToggleSelectedChecks();

  BankImport import_;
  std::string csvBytes_;
  QString fileName_;
  bool filling_ = false;
};

// Asks for a statement file, previews it and sends the lines the user kept;
// true once the service took them.
bool RunBankFlowImport(ShellServices& s, QWidget* parent);

}  // namespace velmora
