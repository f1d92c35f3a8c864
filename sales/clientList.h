#pragma once
// TfrmClientList: the preview of a contact file before its import. The grid
// shows every line that holds something (legal name, code, type) with what
// becomes of it: imported, skipped and why, or a code that refuses the
// import. "Import..." checks the codes and sends command 25 with the lines
// to import; the dialog closes once the service accepted them all, and
// stays open with the reason otherwise.
#include <QAbstractTableModel>
#include <QString>

#include "sales/csvContacts.h"
#include "shell/editForm.h"

class QLabel;
class QPushButton;
class QTableView;

namespace velmora {

class ContactImportModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetImport(const ContactImport* import);
  void Refresh();
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const ContactImport* import_ = nullptr;
};

class TfrmClientList : public TfrmEditForm {
  Q_OBJECT
 public:
  TfrmClientList(ShellServices* shell, QWidget* parent = nullptr);

  // Reads the file (CSV, .xlsx or .xls) into the grid, checked against the
  // store; false, with the reason, when it cannot be read (the grid then
  // keeps what it showed).
  bool ReadCsvFile(const QString& path, std::string& error);
  // The lines read from that file, checked against the store.
  void Show(ContactImport import, const QString& path);
  const ContactImport& import() const { return import_; }
  // The summary line above the grid.
  QString Summary() const;

  QTableView* StringGrid1;
  QLabel* lblSummary;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;

 private:
  void Check();

  ContactImport import_;
  ContactImportModel model_;
  std::string codesRefusal_;
};

}  // namespace velmora
