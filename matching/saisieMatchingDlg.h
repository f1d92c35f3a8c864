#pragma once
// "Engagement": enters one document in the books, with its contact, its
// dates and its amounts, on one post or split over up to five, and sends the
// entry with command 71. The dialog stays open until the service took it;
// a refusal leaves everything as typed.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "matching/saisieRules.h"
#include "shell/editForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class PdfViewer;
class TfrmSaisieMultiMatching;

class TfrmSaisieMatchingDlg : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmSaisieMatchingDlg(ShellServices& shell, QWidget* parent = nullptr);

  // Fills the dialog for the document of that id; false when the store no
  // longer holds it.
  bool Prepare(int documentId);
  int documentId() const { return documentId_; }
  // The contacts and the posts tree, again from the store (the entry screen
  // calls them when contacts or posts changed); the choices stay when their
  // records do.
  void FillContacts();
  void RebuildPosts();
  void ApplyLanguage();

  // What the dialog holds now, as typed.
  SaisieInput Input() const;
  // The request of the last OK that passed the checks.
  const std::string& pendingXml() const { return pending_; }

  // --- what the user does, callable by the tests ---
  void cbClientsChange();
  void btnMultimatchClick();
  void btnApplyMultiMatchingClick();
  void btnCancelMultiMatchingClick();
  // Selects the post node of that id in the tree; false when none.
  bool SelectPost(int postId);
  // Selects the first post node booked on that account code; false when none.
  bool SelectPostByCode(const std::string& code);
  // The posts of the tree, in tree order.
  std::vector<int> TreePostIds() const;
  // Leaving the amount including tax, the before-tax amount, the VAT.
  void edtAmountHTExit();
  void edt1Exit();
  void edt2Exit();
  bool multiPostOn() const { return multiPostOn_; }
  bool multiPostEditing() const { return multiPostEditing_; }
  TfrmSaisieMultiMatching* multiPanel() const { return multi_; }
  PdfViewer* viewer() const { return viewer_; }

  QComboBox* cbClients = nullptr;  // item data: the contact's id
  QLineEdit* edtNom = nullptr;
  QLineEdit* edtComments = nullptr;
  QComboBox* cbDay1 = nullptr;
  QComboBox* cbM1 = nullptr;
  QComboBox* cbY1 = nullptr;
  QComboBox* cbD2 = nullptr;
  QComboBox* cbM2 = nullptr;
  QComboBox* cbY2 = nullptr;
  QLineEdit* edtFactureNumber = nullptr;
  QGroupBox* gbNonMonetary = nullptr;
  QRadioButton* rbNonMonetare = nullptr;
  QRadioButton* rbEncassment = nullptr;
  QRadioButton* rbDecassment = nullptr;
  QGroupBox* gbSupplier = nullptr;
  QRadioButton* rbSupplierFacture = nullptr;
  QRadioButton* rbSupplierAvoir = nullptr;
  QGroupBox* gbClient = nullptr;
  QRadioButton* rbClientFacture = nullptr;
  QRadioButton* rbClientAvoir = nullptr;
  QLineEdit* edtAmountHT = nullptr;  // the amount including tax
  QGroupBox* gbAmount = nullptr;
  QLineEdit* edt1 = nullptr;  // before tax
  QLineEdit* edt2 = nullptr;  // VAT
  QCheckBox* cbModify = nullptr;
  QPushButton* btnMultimatch = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QWidget* pnlTree = nullptr;
  QTreeWidget* TreeViewNew = nullptr;
  QSplitter* splitter = nullptr;
  QWidget* pnlPDF = nullptr;
  QWidget* pnlMultiMatch = nullptr;
  QPushButton* btnApplyMultiMatching = nullptr;
  QPushButton* btnCancelMultiMatching = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblDate1 = nullptr;
  QLabel* lblDate2 = nullptr;
  QLabel* lblAmount = nullptr;
  QLabel* lbl1 = nullptr;
  QLabel* lbl2 = nullptr;

 protected:
  void Validate(FormCheck& check) override;
  bool ConfirmSubmit() override;
  FormRequest Request() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyContactLayout(int kind);
  bool SelectPostWhere(const std::function<bool(const QTreeWidgetItem&)>& fits);
  void UpdateButtons();
  void TreeSelectionChanged(QTreeWidgetItem* item);
  void ShowPostDescription();
  void SetDateRow(int row, DateTime date);
  void YearLeft(int row);
  void SplitFromChosenPost();
  void ShowNotice(const MessagePair& message);
  int SelectedContactKind() const;
  // The post of the chosen tree node; 0 for none or a branch.
  int ChosenPostId() const;
  QWidget* FieldWidget(SaisieField field) const;

  ShellServices& shellRef_;
  int documentId_ = 0;
  bool multiPostOn_ = false;
  bool multiPostEditing_ = false;
  std::string pending_;
  TfrmSaisieMultiMatching* multi_ = nullptr;
  PdfViewer* viewer_ = nullptr;
  QButtonGroup* transactions_ = nullptr;
  QFormLayout* form_ = nullptr;
  QWidget* dateRow2_ = nullptr;
  QMenu* treeMenu_ = nullptr;
  QLabel* lblContact_ = nullptr;
  QLabel* lblNom_ = nullptr;
  QLabel* lblComments_ = nullptr;
  QLabel* lblNumber_ = nullptr;
};

}  // namespace velmora
