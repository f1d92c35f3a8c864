/*
 * Edits one contact in a modal form, either blank for a creation or filled from a stored contact,
 * and turns what was typed into the XML of a request. ClearEditor and LoadEditor prepare the form
 * and set editedId_, which then decides the title, the command and the id sent. They also fill the
 * account list, which the constructor leaves empty, so one of them has to run before the form is
 * used. Most fields travel through the fields_ bindings; type, code and account are moved by hand
 * in LoadEditor and Typed.
 */
#include "sales/contactEditor.h"
#include "shell/qtText.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/accountRules.h"
#include "protocol/store.h"
#include "sales/contactRules.h"
#include "shell/baseForm.h"
#include "shell/langDesc.h"

namespace velmora {

namespace {

inline constexpr MessagePair msgCleanData{"Clean data", "Effacer les champs"};
inline constexpr MessagePair msgNoAccount{"(no account)", "(aucun compte)"};
inline constexpr MessagePair msgRequired{" (required)", " (obligatoire)"};

// Item data counts from 1, so the third name carries 3. That leaves 0 free to mean that nothing
// was chosen, which is what Typed stores for an empty combo.
template <size_t N>
void AddNames(QComboBox* combo, const std::array<std::string_view, N>& names) {
  for (size_t i = 0; i < N; ++i)
    combo->addItem(Q(names[i]), static_cast<int>(i + 1));
}

}  // namespace

ContactEditor::ContactEditor(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmContactEditor"));
  setModal(true);
  SetMessagePlace(MessagePlace::WarningsPanel);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);

  // Shared by reference with the lambda below, so the order of the calls decides the layout. The
  // third field placed, edtCodeClient, lands in row 1 with its label in grid column 0 and its edit
  // in column 1; the fourth takes columns 2 and 3 of the same row.
  int row = 0, column = 0;
  // Each field beside its caption, in two columns; a screen reader says the
  // caption (without the red star of the required fields).
  auto place = [&](QWidget* field, const char* name, const QString& caption, bool required = false) {
    field->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(required ? caption + QStringLiteral(" <span style=\"color:#c00000\">*</span>") : caption,
                             this);
    // Only a caption with the red star needs markup; the others are shown literally.
    label->setTextFormat(required ? Qt::RichText : Qt::PlainText);
    label->setBuddy(field);
    field->setAccessibleName(caption + (required ? Q(Tr(msgRequired)) : QString()));
    grid->addWidget(label, row, column * 2);
    grid->addWidget(field, row, column * 2 + 1);
    if (++column == 2) column = 0, ++row;
  };
  auto edit = [&](const char* name, const char* caption, bool required = false) {
    auto* e = new QLineEdit(this);
    place(e, name, QString::fromUtf8(caption), required);
    return e;
  };
  auto combo = [&](const char* name, const char* caption) {
    auto* c = new QComboBox(this);
    place(c, name, QString::fromUtf8(caption));
    return c;
  };

  cbClientOrSupplier = combo("cbClientOrSupplier", "Type:");
  edtLegalname = edit("edtLegalname", "Raison sociale:", true);
  edtCodeClient = edit("edtCodeClient", "Code du contact", true);
  // Six letters or digits, shown in capitals; the places not typed stay
  // blank, and a code with a blank is refused before anything is sent.
  edtCodeClient->setInputMask(QStringLiteral(">nnnnnn;_"));
  cbPaymentType = combo("cbPaymentType", "Methode de paiement:");
  AddNames(cbPaymentType, paymentMethodNames);
  edtVAT = edit("edtVAT", "No de TVA:");
  cbOrigin = combo("cbOrigin", "Provenance du client:");
  AddNames(cbOrigin, contactOriginNames);
  edtAddress1 = edit("edtAddress1", "Adresse:");
  edtAddress2 = edit("edtAddress2", "Adresse (suite):");
  edtPostalcode = edit("edtPostalcode", "Code postal:");
  edtTown = edit("edtTown", "Ville:");
  edtCountry = edit("edtCountry", "Pays:");
  cbStatus = combo("cbStatus", "Statut:");
  // Statuses count from 0, unlike the AddNames lists, so each item's index equals its value and
  // index 0 is a real status.
  for (int s = 0; s < 3; ++s) {
    const std::string_view name = ContactStatusName(s);
    cbStatus->addItem(Q(name), s);
  }
  cbClientType = combo("cbClientType", "Nature du client:");
  AddNames(cbClientType, clientTypeNames);
  edtPhone = edit("edtPhone", "Telephone:");
  edtFax = edit("edtFax", "Fax:");
  edtEmail = edit("edtEmail", "Courriel:");
  edtContactname = edit("edtContactname", "Contact (nom):");
  edtContactprename = edit("edtContactprename", "Contact (prenom):");
  edtWebsite = edit("edtWebsite", "Site WEB:");
  edtComments = edit("edtComments", "Commentaires:");
  cbAccountingCodes = combo("cbAccountingCodes", "Code comptable:");
  // The placeholder is what a combo shows at index -1, the state ClearFields gives to three of
  // these: the field looks blank instead of naming a choice.
  for (QComboBox* c : {cbPaymentType, cbOrigin, cbClientType, cbAccountingCodes}) c->setPlaceholderText(QStringLiteral(" "));
  cbAccountingCodes->setMinimumContentsLength(28);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  setMinimumWidth(820);

  // Type, code and account are left out of these bindings: the type list depends on the contact,
  // the code has to be padded with blanks, and the account is found by its first six characters.
  fields_.Text(edtLegalname, &TClient::legalName)
      .ComboData(cbPaymentType, &TClient::paymentMethod)
      .Text(edtVAT, &TClient::vats)
      .ComboData(cbOrigin, &TClient::origin)
      .Text(edtAddress1, &TClient::address1)
      .Text(edtAddress2, &TClient::address2)
      .Text(edtPostalcode, &TClient::postalCode)
      .Text(edtTown, &TClient::town)
      .Text(edtCountry, &TClient::country)
      .Combo(cbStatus, &TClient::status)
      .ComboData(cbClientType, &TClient::clientType)
      .Text(edtPhone, &TClient::phone)
      .Text(edtFax, &TClient::fax)
      .Text(edtEmail, &TClient::email)
      .Text(edtContactname, &TClient::contactName)
      .Text(edtContactprename, &TClient::contactPrename)
      .Text(edtWebsite, &TClient::webSite)
      .Text(edtComments, &TClient::comments);

  // "Clean data" on the editor's context menu, as on the old panel.
  auto* clean = new QAction(this);
  // ApplyLanguage finds the action by this name to set its text, so the two have to stay the same.
  clean->setObjectName(QStringLiteral("Cleandata1"));
  connect(clean, &QAction::triggered, this, &ContactEditor::ClearFields);
  addAction(clean);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  outer->addWidget(messageLabel());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnRun = new QPushButton(QStringLiteral("Envoyer"), this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  btnRun->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnRun);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);
  SetButtons(btnRun, btnCancel);

  // Both combos are connected because a fiscal body and its account can be chosen in either order;
  // the copy happens once both are set.
  connect(cbClientOrSupplier, &QComboBox::currentIndexChanged, this, &ContactEditor::CopyAccountIntoCode);
  connect(cbAccountingCodes, &QComboBox::currentIndexChanged, this, &ContactEditor::CopyAccountIntoCode);
  FillTypes(kContactClient);
  ApplyLanguage(LanguageIndex());
}

// The title depends on editedId_, so this has to run again whenever that id changes, as
// ClearEditor and LoadEditor do. The account list is still empty when the constructor calls it,
// hence the test on the count before item 0 is renamed.
void ContactEditor::ApplyLanguage(int languageIndex) {
  btnRun->setText(Q(msgSubmit[languageIndex]));
  btnCancel->setText(Q(msgCancel[languageIndex]));
  const MessagePair& title = editedId_ > 0 ? msgModifyClient : msgCreateNewClient;
  setWindowTitle(Q(title[languageIndex]));
  for (QAction* a : actions())
    if (a->objectName() == QLatin1String("Cleandata1")) a->setText(Q(msgCleanData[languageIndex]));
  if (cbAccountingCodes->count() > 0)
    cbAccountingCodes->setItemText(0, Q(msgNoAccount[languageIndex]));
}

// Rebuilds the list for the given type and selects it. Signals are blocked so that clearing and
// refilling do not run CopyAccountIntoCode. A type that EditorContactTypes does not return is not
// found, which leaves no selection.
void ContactEditor::FillTypes(int storedType) {
  const QSignalBlocker block(cbClientOrSupplier);
  cbClientOrSupplier->clear();
  for (int type : EditorContactTypes(storedType)) {
    const std::string_view name = ContactTypeName(type);
    cbClientOrSupplier->addItem(Q(name), type);
  }
  cbClientOrSupplier->setCurrentIndex(cbClientOrSupplier->findData(storedType));
}

// Lists the accounts used by the top-level posts, each code once, and selects the previous choice
// again if it is still there. Signals are blocked so that the rebuild does not overwrite the
// contact's code.
void ContactEditor::FillAccountCodes() {
  const QSignalBlocker block(cbAccountingCodes);
  const QString current = cbAccountingCodes->currentData().toString();
  cbAccountingCodes->clear();
  // The first item chooses no account.
  cbAccountingCodes->addItem(Q(Tr(msgNoAccount)), QString());
  if (shell() == nullptr) return;
  const Store& store = shell()->store();
  for (const auto& post : store.postList) {
    // Posts below another post are passed over; only those without a parent supply an account.
    if (post->parent_id > 0) continue;
    const TAccountCode* account = store.FindAccountCode(post->accountingCode);
    if (account == nullptr || cbAccountingCodes->findData(QString::fromStdString(account->code)) >= 0) continue;
    // The text has to begin with the code: SelectAccountCode and CopyAccountIntoCode both read its
    // first six characters. The full code is kept as the item's data for Typed.
    cbAccountingCodes->addItem(QString::fromStdString(account->code + "   " + account->desc),
                               QString::fromStdString(account->code));
  }
  SelectAccountCode(current.toStdString());
}

// Compares only the first six characters, so a stored "41100000" selects an item reading "411000
// Clients". The search starts at 1 because item 0 stands for no account; an empty or unknown code
// falls back to it.
void ContactEditor::SelectAccountCode(const std::string& code) {
  int found = 0;
  for (int i = 1; i < cbAccountingCodes->count(); ++i)
    if (!code.empty() && cbAccountingCodes->itemText(i).left(6).toStdString() == code.substr(0, 6)) {
      found = i;
      break;
    }
  cbAccountingCodes->setCurrentIndex(found);
}

// For a fiscal body, the code of the contact is taken from the chosen account and replaces
// whatever was typed. Index 0 is the "no account" item and -1 an empty selection, so neither
// changes the code.
void ContactEditor::CopyAccountIntoCode() {
  if (cbClientOrSupplier->currentData().toInt() != kContactFiscalBody || cbAccountingCodes->currentIndex() <= 0) return;
  edtCodeClient->setText(cbAccountingCodes->currentText().left(6));
}

// Empties the fields but leaves the type and editedId_ alone: after "Clean data" on a stored
// contact, sending still modifies that contact. Status goes to its first item rather than to none.
void ContactEditor::ClearFields() {
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
  for (QComboBox* c : {cbPaymentType, cbOrigin, cbClientType}) c->setCurrentIndex(-1);
  cbStatus->setCurrentIndex(0);
  cbAccountingCodes->setCurrentIndex(0);
}

// Prepares a creation. FillAccountCodes restores the previous account, so ClearFields has to come
// after it to reset the choice.
void ContactEditor::ClearEditor() {
  editedId_ = 0;
  FillAccountCodes();
  FillTypes(kContactClient);
  ClearFields();
  ApplyLanguage(LanguageIndex());
}

// Prepares a modification. The lists are filled before anything is selected in them, and the type
// list is built from the contact's own stored type.
void ContactEditor::LoadEditor(const TClient& contact) {
  editedId_ = contact.id;
  FillAccountCodes();
  FillTypes(contact.supplier);
  fields_.Load(contact);
  edtCodeClient->setText(QString::fromStdString(contact.code_of_contact));
  SelectAccountCode(contact.acc);
  ApplyLanguage(LanguageIndex());
}

// Builds a new contact from the form alone; values of the stored contact that have no field here
// are not carried over.
TClient ContactEditor::Typed() const {
  TClient c;
  fields_.Save(c);
  // A combo without a choice must not send a negative value; 0 is the number that AddNames gives
  // to no item.
  for (int* value : {&c.paymentMethod, &c.origin, &c.clientType})
    if (*value < 0) *value = 0;
  if (c.status < 0) c.status = 0;
  c.supplier = cbClientOrSupplier->currentData().toInt();
  // The masked edit drops the places not typed: they are blanks of the code.
  c.code_of_contact = edtCodeClient->text().leftJustified(static_cast<int>(kContactCodeLength), QLatin1Char(' ')).toStdString();
  c.acc = cbAccountingCodes->currentData().toString().toStdString();
  return c;
}

// Checks the same Typed() contact that Request sends. The four widgets go along so that a refusal
// can be tied to its field. Without a shell there is no store to check against, so nothing is
// added.
void ContactEditor::Validate(FormCheck& check) {
  if (shell() == nullptr) return;
  ValidateContact(shell()->store(), Typed(), editedId_, check,
                  {cbClientOrSupplier, edtLegalname, edtCodeClient, cbAccountingCodes});
}

// Sends 22 for a contact that has an id and 21 for a new one. The id is copied to sentId_ so that
// Succeeded reports the contact that was sent, even if the editor has since been loaded with
// another.
TfrmEditForm::FormRequest ContactEditor::Request() {
  sentId_ = editedId_;
  return {editedId_ > 0 ? 22 : 21, BuildContactXml(Typed(), editedId_)};
}

// The signal carries 0 after a creation, since the editor has no id for the new contact.
void ContactEditor::Succeeded() { emit contactSaved(sentId_); }

}  // namespace velmora
