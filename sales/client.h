#pragma once
// TfrmClient: the contacts screen. The list of the subscriber's clients,
// suppliers and fiscal or social bodies (a search box over name, code, town
// and e-mail), the details of the selected one, its editor in create and
// modify mode, deletion after its pre-check and a confirmation, the export
// of the list to a workbook, and the import of a contact file through the
// preview of TfrmClientList.
#include <QPointer>
#include <QString>

#include "protocol/vesk_types.h"
#include "shell/baseForm.h"
#include "shell/recordList.h"

class QAction;
class QFormLayout;
class QLabel;
class QLineEdit;
class QToolBar;

namespace velmora {

class ContactEditor;
class TfrmClientList;

class TfrmClient : public TfrmBase {
  Q_OBJECT
 public:
  explicit TfrmClient(ShellServices& shell);

  void Reload() override;
  void DataChanged(int kind, int id) override;
  void ApplyLanguage(int languageIndex) override;

  // --- the toolbar's handlers ---
  void tbCreateClick();
  void tbModifyClick();
  void tbDeleteClick();
  void tbImportClick();
  void tbExportClick();
  void btnTableSettingsClick();
  // The file the import dialog opens or the export writes, without asking.
  bool ImportFile(const QString& path);
  bool ExportTo(const QString& path);
  // The search box's text as the list's filter.
  void SetSearch(const QString& text);

  // The screen gallery's states: 0 the editor on the first contact, 1 the
  // import preview of a sample file; nullptr once both are closed.
  Q_INVOKABLE QWidget* GalleryState(int index);

  // 0 browse, 1 create, 3 modify.
  int editMode() const { return editMode_; }
  ContactEditor* editor() const { return editor_; }
  TfrmClientList* importDialog() const { return importDialog_; }
  QLabel* detailValue(int index) const;

  QToolBar* ToolBar1;
  QAction* tbImport;
  QAction* tbCreate;
  QAction* tbDelete;
  QAction* tbModify;
  QAction* tbExport;
  QAction* btnTableSettings;
  QLineEdit* edtSearch;
  QWidget* pnlRight;

 private:
  void SetEditMode(int mode);
  // 1 create, 3 modify the selected contact.
  void OpenEditor(int mode);
  void ShowDetails();
  void SelectFirstIfNone();
  const TClient* Selected() const;
  class ScreenHost* Host() const;

  RecordList<TClient> rows_;
  ContactEditor* editor_ = nullptr;
  QPointer<TfrmClientList> importDialog_;
  QFormLayout* details_ = nullptr;
  std::vector<QLabel*> detailValues_;
  int editMode_ = 0;
  int lastModifiedId_ = 0;
};

}  // namespace velmora
