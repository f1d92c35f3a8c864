/*
 * Edits the name, comment and classification of one document in a modal form. Prepare loads a
 * document's values into prepared_ and then into the controls; Entries goes the other way, laying
 * the controls' contents over prepared_. Validate and Request both read through Entries, so
 * checking and sending work from the same source. SetDocType and UpdateTransactionControls keep
 * the dependent controls in step with the document type and transaction type, for user choices as
 * well as for Prepare. The rules themselves come from documentRules.
 */
#include "documents/classifiedDlg.h"
#include "shell/qtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

#include "shell/baseForm.h"
#include "shell/langDesc.h"

namespace velmora {

namespace {

constexpr MessagePair msgCaption{"Characteristics", "Caractéristiques"};
constexpr MessagePair msgNameCaption{"Name:", "Nom:"};
constexpr MessagePair msgCommentCaption{"Comment:", "Commentaire:"};
constexpr MessagePair msgAmountCaption{"Amount incl. tax:", "Montant TTC:"};
constexpr MessagePair msgTranstypeCaption{"Transaction type:", "Type de transaction:"};
constexpr MessagePair msgDocTypeCaption{"Document type:", "Type de document:"};
constexpr MessagePair msgDosierCaption{"Permanent dossier:", "Dossier permanent:"};
constexpr MessagePair msgMandatory{"Warning: the new fields are mandatory",
                                   "Attention les nouveaux champs sont obligatoires"};
constexpr MessagePair msgContactCaption{"Contact:", "Contact:"};
constexpr MessagePair msgNumberCaption{"Number (of invoice):", "Numéro (de facture):"};
constexpr MessagePair msgDateCaption{"Date:", "Date:"};
constexpr MessagePair msgDueDateCaption{"Due date:", "Échéance:"};
constexpr MessagePair msgCancelCaption{"Cancel", "Annuler"};
// Indexed by the transaction type sent: 0 non-monetary, 1 to pay, 2 to receive. The radio buttons
// use the same numbers as ids, so the order must not change.
constexpr std::array<MessagePair, kTransTypeCount> kTranstypeNames{
    MessagePair{"non-monetary", "non monétaire"}, MessagePair{"to pay", "a payer"},
    MessagePair{"to receive", "a recevoir"}};

// The captions of the form rows, in the order captions_ keeps their labels.
constexpr std::array<MessagePair, 8> kRowCaptions{msgNameCaption,    msgCommentCaption, msgAmountCaption,
                                                  msgDocTypeCaption, msgContactCaption, msgNumberCaption,
                                                  msgDateCaption,    msgDueDateCaption};

// A value that does not decode as a date shows as today.
QDate ToQDate(DateTime d) {
  int y = 0, m = 0, day = 0;
  return DecodeDate(d, y, m, day) ? QDate(y, m, day) : QDate::currentDate();
}

DateTime FromQDate(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }

QDateEdit* NewDateEdit(QWidget* parent, const char* name) {
  auto* edit = new QDateEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edit->setDate(QDate::currentDate());
  return edit;
}

}  // namespace

TfrmClassifiedDlg::TfrmClassifiedDlg(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmClassifiedDlg"));
  setModal(true);
  setMinimumWidth(440);
  auto* outer = new QVBoxLayout(this);
  int row = 0;
  // Each call takes the next slot of captions_, so calls must follow the order of kRowCaptions:
  // name, comment, amount, document type, contact, number, date, due date. These eight calls fill
  // the array exactly; another row needs both arrays enlarged.
  auto addRow = [this, &row](QFormLayout* form, QWidget* field) {
    auto* label = new QLabel(field->parentWidget());
    label->setBuddy(field);
    captions_[row++] = label;
    form->addRow(label, field);
  };

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* form1 = new QFormLayout(GroupBox1);
  edtNom = new QLineEdit(GroupBox1);
  edtNom->setObjectName(QStringLiteral("edtNom"));
  edtComments = new QLineEdit(GroupBox1);
  edtComments->setObjectName(QStringLiteral("edtComments"));
  addRow(form1, edtNom);
  addRow(form1, edtComments);
  outer->addWidget(GroupBox1);

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* form2 = new QFormLayout(GroupBox2);
  edtAmountHT = new QLineEdit(GroupBox2);
  edtAmountHT->setObjectName(QStringLiteral("edtAmountHT"));
  addRow(form2, edtAmountHT);
  RadioGroup1 = new QGroupBox(GroupBox2);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  auto* radios = new QHBoxLayout(RadioGroup1);
  transtypeButtons = new QButtonGroup(this);
  for (int i = 0; i < kTransTypeCount; ++i) {
    auto* button = new QRadioButton(RadioGroup1);
    button->setObjectName(QStringLiteral("rbTranstype%1").arg(i));
    // The button id is the transaction type, which lets Transtype return checkedId as it stands.
    transtypeButtons->addButton(button, i);
    radios->addWidget(button);
  }
  form2->addRow(RadioGroup1);
  outer->addWidget(GroupBox2);

  GroupBox3 = new QGroupBox(this);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* form3 = new QFormLayout(GroupBox3);
  cbDocTypes = new QComboBox(GroupBox3);
  cbDocTypes->setObjectName(QStringLiteral("cbDocTypes"));
  // Items are added in type order, so the combo's index is the document type and no item data is
  // needed.
  for (int t = 0; t < kDocTypeCount; ++t) cbDocTypes->addItem(Q(DocTypeCaption(t)));
  addRow(form3, cbDocTypes);
  cbDosier = new QCheckBox(GroupBox3);
  cbDosier->setObjectName(QStringLiteral("cbDosier"));
  // Added directly rather than through addRow: the check box carries its own text and must not use
  // up a slot of captions_.
  form3->addRow(cbDosier);
  outer->addWidget(GroupBox3);

  GroupBox4 = new QGroupBox(this);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* form4 = new QFormLayout(GroupBox4);
  Label1 = new QLabel(GroupBox4);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setStyleSheet(QStringLiteral("color: #c00000;"));
  Label1->setWordWrap(true);
  form4->addRow(Label1);
  cbClients = new QComboBox(GroupBox4);
  cbClients->setObjectName(QStringLiteral("cbClients"));
  edtFactureNumber = new QLineEdit(GroupBox4);
  edtFactureNumber->setObjectName(QStringLiteral("edtFactureNumber"));
  dtDate1 = NewDateEdit(GroupBox4, "dtDate1");
  dtDate2 = NewDateEdit(GroupBox4, "dtDate2");
  addRow(form4, cbClients);
  addRow(form4, edtFactureNumber);
  addRow(form4, dtDate1);
  addRow(form4, dtDate2);
  outer->addWidget(GroupBox4);

  outer->addWidget(messageLabel());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  SetButtons(OKBtn, CancelBtn);

  // Unclassified, no payment, dated today: what Prepare starts from for a
  // document without classification.
  transtypeButtons->button(kTransNonMonetary)->setChecked(true);
  SetDocType(kDocTypeUnclassified);
  UpdateTransactionControls();

  // activated fires for a user's choice, not for setCurrentIndex, so SetDocType can set the combo
  // without calling itself again.
  connect(cbDocTypes, &QComboBox::activated, this, [this](int index) {
    SetDocType(index);
    UpdateTransactionControls();
  });
  // Changing the selection toggles two buttons, one off and one on; reacting only to the one
  // switched on updates the controls once.
  connect(transtypeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) UpdateTransactionControls();
  });
  // A new date moves the due date with it; the user may change that after.
  // Prepare sets the due date after the date, so a document keeps its own.
  connect(dtDate1, &QDateEdit::dateChanged, this, [this](const QDate& d) { dtDate2->setDate(d); });
  ApplyLanguage();
}

// Runs at construction and again in each successful Prepare, so a language changed in between
// shows at the next opening. Field names for accessibility are reached through the label's buddy,
// which addRow sets.
void TfrmClassifiedDlg::ApplyLanguage() {
  const int lang = LanguageIndex();
  setWindowTitle(Q(msgCaption[lang]));
  for (size_t i = 0; i < kRowCaptions.size(); ++i) {
    const QString text = Q(kRowCaptions[i][lang]);
    captions_[i]->setText(text);
    captions_[i]->buddy()->setAccessibleName(text);
  }
  RadioGroup1->setTitle(Q(msgTranstypeCaption[lang]));
  RadioGroup1->setAccessibleName(RadioGroup1->title());
  for (int i = 0; i < kTransTypeCount; ++i) {
    QAbstractButton* b = transtypeButtons->button(i);
    b->setText(Q(kTranstypeNames[static_cast<size_t>(i)][lang]));
    b->setAccessibleName(b->text());
  }
  cbDosier->setText(Q(msgDosierCaption[lang]));
  cbDosier->setAccessibleName(cbDosier->text());
  Label1->setText(Q(msgMandatory[lang]));
  Label1->setAccessibleName(Label1->text());
  OKBtn->setAccessibleName(OKBtn->text());
  CancelBtn->setText(Q(msgCancelCaption[lang]));
  CancelBtn->setAccessibleName(CancelBtn->text());
}

bool TfrmClassifiedDlg::Prepare(int documentId) {
  // Cleared first, so a failed Prepare leaves 0 and not the previous document's id.
  documentId_ = 0;
  const TScandoc* doc = shell() != nullptr ? shell()->store().FindScandoc(documentId) : nullptr;
  if (doc == nullptr) return false;
  documentId_ = documentId;
  ApplyLanguage();
  prepared_ = EntriesForDocument(shell()->store(), *doc, Today());
  const ClassifiedEntries& e = prepared_;
  edtNom->setText(Q(e.name));
  edtComments->setText(Q(e.comment));
  for (QGroupBox* g : {GroupBox2, GroupBox3, GroupBox4}) g->setVisible(e.editable);
  // The hidden groups keep whatever the last document left in them. That does no harm to the
  // request, since ClassificationData stops after the name, comment and ids when editable is
  // false.
  if (!e.editable) return true;
  transtypeButtons->button(e.transtype)->setChecked(true);
  // Refills the contact combo and selects its first entry, so the document's own contact has to be
  // looked up after this. The dossier box is also set later, because an unclassified type unchecks
  // it here.
  SetDocType(e.docType);
  // findData gives -1 for a contact that is not offered, which leaves the combo without a
  // selection.
  const int contact = e.contactId ? cbClients->findData(*e.contactId) : -1;
  cbClients->setCurrentIndex(contact);
  edtFactureNumber->setText(Q(e.number));
  edtAmountHT->setText(Q(e.amountText));
  dtDate1->setDate(ToQDate(e.date1));
  dtDate2->setDate(ToQDate(e.date2));
  cbDosier->setChecked(e.dosier);
  // Runs last to settle the final state: for a non-monetary document it clears the amount text
  // just filled in and hides GroupBox4.
  UpdateTransactionControls();
  return true;
}

// checkedId is -1 when no button is checked; that counts as non-monetary.
int TfrmClassifiedDlg::Transtype() const {
  const int id = transtypeButtons->checkedId();
  return id < 0 ? kTransNonMonetary : id;
}

// Rebuilds the list for the type and selects the first contact, so a choice made under another
// type is not kept. Without a shell, or with no fitting contact, nothing is selected and Entries
// reports no contact.
void TfrmClassifiedDlg::FillContacts(int docType) {
  cbClients->clear();
  if (shell() == nullptr) return;
  for (const TClient* c : OfferedContacts(shell()->store(), docType)) cbClients->addItem(Q(c->legalName), c->id);
  cbClients->setCurrentIndex(cbClients->count() > 0 ? 0 : -1);
}

void TfrmClassifiedDlg::SetDocType(int docType) {
  cbDocTypes->setCurrentIndex(docType);
  FillContacts(docType);
  GroupBox4->setVisible(ContactGroupShown(docType, Transtype()));
  cbDosier->setEnabled(DosierEnabled(docType));
  // Disabling a check box does not uncheck it, and Entries would still read it as set.
  if (!DosierEnabled(docType)) cbDosier->setChecked(false);
}

// Leaving a payment type discards the typed amount: going from to pay to non-monetary and back
// gives an empty field.
void TfrmClassifiedDlg::UpdateTransactionControls() {
  const int transtype = Transtype();
  GroupBox4->setVisible(ContactGroupShown(cbDocTypes->currentIndex(), transtype));
  edtAmountHT->setEnabled(AmountEnabled(transtype));
  if (!AmountEnabled(transtype)) edtAmountHT->clear();
}

ClassifiedEntries TfrmClassifiedDlg::Entries() const {
  // Starts from the prepared values because the document id, the classification id and the
  // editable flag have no control of their own.
  ClassifiedEntries e = prepared_;
  e.name = edtNom->text().toStdString();
  e.comment = edtComments->text().toStdString();
  e.docType = cbDocTypes->currentIndex();
  e.transtype = Transtype();
  e.dosier = cbDosier->isChecked();
  e.amountText = edtAmountHT->text().toStdString();
  // Dropped first, so that an empty selection is reported as none instead of as the contact the
  // document came with.
  e.contactId.reset();
  if (cbClients->currentIndex() >= 0) e.contactId = cbClients->currentData().toInt();
  e.number = edtFactureNumber->text().toStdString();
  e.date1 = FromQDate(dtDate1->date());
  e.date2 = FromQDate(dtDate2->date());
  return e;
}

// The widgets themselves serve as tags, tying a reported problem to the field that caused it.
void TfrmClassifiedDlg::Validate(FormCheck& check) {
  ValidateClassification(Entries(), check,
                         {.name = edtNom,
                          .comment = edtComments,
                          .amount = edtAmountHT,
                          .contact = cbClients,
                          .number = edtFactureNumber});
}

// Reads the controls anew rather than keeping what Validate saw; trimming is left to
// ClassificationData.
TfrmEditForm::FormRequest TfrmClassifiedDlg::Request() {
  return {40, ClassificationData(Entries()).str()};
}

}  // namespace velmora
