#pragma once
// TfrmProposal: the proposals screen. The contacts that have proposals as a
// tree, the proposals of the chosen contact (all under the root), the PDF of
// the selected one beside the list, and over the list the wizard of a new
// proposal or the editor of a provisional one; duplicate, delete and the
// status changes the statuses allow.
#include <QKeySequence>
#include <QString>

#include <utility>
#include <vector>

#include "protocol/vesk_types.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QAction;
class QStackedWidget;
class QToolBar;
class QTreeWidget;

namespace velmora {

class PdfViewer;
class TfrmEditProposal;
class TfrmProposalStatusDlg;
class TfrmProposalWizard;

class TfrmProposal : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmProposal(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;
  int RunOperation(ScreenOp op, const ScreenOpArgs& args) override;

  // The rows of that contact, all for 0.
  void ListProposals(int clientId);
  // The contact tree again from the store, the root selected.
  void FillTree();
  bool SelectContact(int clientId);
  // The selected proposal printed to its file and shown; the viewer hidden
  // without a selection or with the PDF button up.
  void ShowProposalPdf();

  // --- the toolbar ---
  void tbCreateClick();
  void tbModifyClick();
  void tbDeleteClick();
  void tbDublicateClick();
  void tbStatusClick();

  // The gallery's states: 0 the wizard with two lines, 1 the status dialog
  // of a sent proposal, 2 the editor on the first provisional proposal.
  Q_INVOKABLE QWidget* GalleryState(int index);

  // 0 browse, 1 create, 3 modify.
  int editMode() const { return editMode_; }
  int rememberedClientId() const { return rememberedClientId_; }
  const TProposal* Selected() const;

  QToolBar* ToolBar1;
  QAction* tbCreate;
  QAction* tbPDFShow;
  QAction* tbDublicate;
  QAction* tbModify;
  QAction* tbDelete;
  QAction* tbStatus;
  QTreeWidget* TreeView1;
  QWidget* pnlRight;
  QWidget* pnlMain;
  TfrmProposalWizard* wizard;
  TfrmEditProposal* editor;
  TfrmProposalStatusDlg* statusDialog;
  PdfViewer* viewer() const { return viewer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetEditMode(int mode);
  void UpdateButtons();
  void ListView1SelectItem();
  class ScreenHost* Host() const;

  RecordList<TProposal> rows_;
  std::vector<std::pair<QAction*, QKeySequence>> keys_;
  QStackedWidget* centre_ = nullptr;
  QStackedWidget* mainStack_ = nullptr;
  PdfViewer* viewer_ = nullptr;
  int editMode_ = 0;
  int listedClientId_ = 0;
  int rememberedClientId_ = 0;
};

}  // namespace velmora
