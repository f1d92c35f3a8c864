#pragma once
// "Caractéristiques": what one document is (type, contact, number, amount,
// dates), sent with command 40. The envelope screen and the matching
// workspace open the same dialog.

#include "documents/documentRules.h"
#include "shell/editForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class TfrmClassifiedDlg : public TfrmEditForm {
  Q_OBJECT
 public:
  explicit TfrmClassifiedDlg(ShellServices* shell, QWidget* parent = nullptr);

  // Fills the dialog for a document of the store; false when the store no
  // longer holds it (nothing to show).
  bool Prepare(int documentId);
  // The document being edited; 0 before Prepare.
  int documentId() const { return documentId_; }

  // Captions in the run's language.
  void ApplyLanguage();
  // What the dialog holds now, as typed.
  ClassifiedEntries Entries() const;

  QGroupBox* GroupBox1;
  QLineEdit* edtNom;
  QLineEdit* edtComments;
  QGroupBox* GroupBox2;
  QLineEdit* edtAmountHT;   // the amount including tax
  QGroupBox* RadioGroup1;   // the transaction type
  QButtonGroup* transtypeButtons;
  QGroupBox* GroupBox3;
  QComboBox* cbDocTypes;
  QCheckBox* cbDosier;
  QGroupBox* GroupBox4;
  QLabel* Label1;
  QComboBox* cbClients;     // item data: the contact's id
  QLineEdit* edtFactureNumber;
  QDateEdit* dtDate1;
  QDateEdit* dtDate2;       // the due date
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;

 private:
  void SetDocType(int docType);
  void FillContacts(int docType);
  void UpdateTransactionControls();
  int Transtype() const;

  int documentId_ = 0;
  ClassifiedEntries prepared_;  // the document's own values: id, classification, editable
  QLabel* captions_[8] = {};  // the row captions, in form order
};

}  // namespace velmora
