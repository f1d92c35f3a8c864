#pragma once
// TfrmSaisie: the documents waiting to be entered in the books, with the
// selected one's PDF beside them. "Run" (or Enter) opens the entry dialog
// for the selected document.
#include <QString>

#include "shell/baseForm.h"
#include "shell/recordList.h"

class QToolButton;

namespace velmora {

class PdfViewer;
class TfrmSaisieMatchingDlg;

class TfrmSaisie : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmSaisie(ShellServices& shell);

  // --- hooks ---
  void Reload() override;
  void Activate() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;

  // --- operations ---
  void FillEntryBasket();
  // Opens the entry dialog for the selected document (nothing without one).
  void tbRunClick();
  void ShowSelectedDocument();

  QToolButton* tbRun = nullptr;
  QWidget* pnlPDF = nullptr;
  PdfViewer* viewer() const { return viewer_; }
  TfrmSaisieMatchingDlg* entryDialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideViewer();

  RecordList<TScandoc> rows_;
  PdfViewer* viewer_ = nullptr;
  TfrmSaisieMatchingDlg* dialog_ = nullptr;
};

}  // namespace velmora
