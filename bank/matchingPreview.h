#pragma once
// TfrmMatcingPreview: what matching ties together around one document or
// one bank line: the documents, the bank lines and the documents' journal
// entries, each in its own list.
#include <QDialog>

class QTreeWidget;

namespace velmora {

class Store;
struct MatchingPreviewRows;

class TfrmMatcingPreview : public QDialog {
  Q_OBJECT
 public:
  TfrmMatcingPreview(const Store& store, QWidget* parent = nullptr);

  void ShowForDocument(int scandocId);
  void ShowForBankLine(int bankflowId);
  void ApplyLanguage(int languageIndex);

  QTreeWidget* lwDoc = nullptr;
  QTreeWidget* lwBankflow = nullptr;
  QTreeWidget* lwJournal = nullptr;

 private:
  void Fill(const MatchingPreviewRows& rows);
  const Store& store_;
};

}  // namespace velmora
