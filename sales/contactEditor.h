#pragma once
// The contact editor of the contacts screen, in create or modify mode: an
// edit form, so "Envoyer" checks every field (the problems in the warnings
// panel), sends 21 or 22 itself, and closes only once the service accepted;
// a refusal leaves everything typed in place.
#include <QString>

#include "protocol/vesk_types.h"
#include "shell/editForm.h"
#include "shell/formFields.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora {

class ContactEditor : public TfrmEditForm {
  Q_OBJECT
 public:
  ContactEditor(ShellServices* shell, QWidget* parent = nullptr);

  // Every field emptied (status "Non Actif", type "Client", no account),
  // then create mode.
  void ClearEditor();
  // Each field from the contact, then modify mode on it.
  void LoadEditor(const TClient& contact);
  // The contact id being modified, 0 when creating.
  int editedId() const { return editedId_; }
  // TfrmClient.FillAccountCodes: the account of each top-level post whose
  // code the chart knows, "code   desc".
  void FillAccountCodes();
  // The first account item whose code is that one, or none.
  void SelectAccountCode(const std::string& code);
  // "Clean data": every field emptied.
  void ClearFields();
  // What the fields hold, as a contact.
  TClient Typed() const;
  void ApplyLanguage(int languageIndex);

  QComboBox* cbClientOrSupplier;
  QLineEdit* edtLegalname;
  QLineEdit* edtCodeClient;
  QComboBox* cbPaymentType;
  QLineEdit* edtVAT;
  QComboBox* cbOrigin;
  QLineEdit* edtAddress1;
  QLineEdit* edtAddress2;
  QLineEdit* edtPostalcode;
  QLineEdit* edtTown;
  QLineEdit* edtCountry;
  QComboBox* cbStatus;
  QComboBox* cbClientType;
  QLineEdit* edtPhone;
  QLineEdit* edtFax;
  QLineEdit* edtEmail;
  QLineEdit* edtContactname;
  QLineEdit* edtContactprename;
  QLineEdit* edtWebsite;
  QLineEdit* edtComments;
  QComboBox* cbAccountingCodes;
  QPushButton* btnRun;
  QPushButton* btnCancel;

 signals:
  // The service accepted: the id modified (0 for a creation).
  void contactSaved(int modifiedId);

 protected:
  void Validate(FormCheck& check) override;
  FormRequest Request() override;
  void Succeeded() override;

 private:
  void FillTypes(int storedType);
  // A fiscal or social body's code is its account's.
  void CopyAccountIntoCode();

  FormFields<TClient> fields_;
  int editedId_ = 0;
  int sentId_ = 0;
};

}  // namespace velmora
