/*
 * Builds one dialog for both kinds of catalogue entry, categories and articles. Prepare copies an
 * EntryEditor into editor_, fills the fields from it and hides the rows that only an article has.
 * Validate and Request later read the fields back through Typed and hand them, with editor_, to
 * ValidateEntry and BuildEntryXml, so the rules and the XML stay outside the dialog. Prepare has
 * to come first, because the title, the visible rows and the command all follow from editor_.
 */
#include "sales/categoryEditor.h"
#include "shell/qtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "protocol/store.h"
#include "shell/baseForm.h"

namespace velmora {

namespace {

constexpr MessagePair capCategory{"Category:", "Catégorie:"};
constexpr MessagePair capLabel{"Label:", "Libellé:"};
constexpr MessagePair capVat{"VAT (%):", "TVA (%):"};
constexpr MessagePair capPrice{"Unit price:", "Prix unitaire:"};
constexpr MessagePair capUnit{"Unit:", "Unité:"};
constexpr MessagePair capCode{"Code:", "Code:"};
constexpr MessagePair capSend{"Send", "Envoyer"};
constexpr MessagePair capCancel{"Cancel", "Annuler"};

// A label and its field, the field named by the label for a screen reader.
void Caption(QLabel* label, QWidget* field, const MessagePair& caption, int language) {
  label->setText(Q(caption[language]));
  label->setBuddy(field);
  QString name = label->text();
  // The colon is for the eye only: "VAT (%):" is announced as "VAT (%)".
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  field->setAccessibleName(name.trimmed());
}

}  // namespace

// Creates the rows of both kinds once; Prepare only shows or hides them. The rate list stays empty
// until then, while the units are filled here.
TfrmCategoryEditor::TfrmCategoryEditor(ShellServices* shell, QWidget* parent) : TfrmEditForm(shell, parent) {
  setObjectName(QStringLiteral("frmCategoryEditor"));
  setMinimumWidth(420);
  auto* outer = new QVBoxLayout(this);
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setStyleSheet(QStringLiteral("color: #1f4e9c; font-weight: bold; font-size: 11pt;"));
  outer->addWidget(lblTitle);

  auto* form = new QFormLayout;
  lblCategorie = new QLabel(this);
  lblCategorieValue = new QLabel(this);
  lblCategorieValue->setObjectName(QStringLiteral("lblCategorieValue"));
  lblCategorieValue->setFocusPolicy(Qt::StrongFocus);  // read by a screen reader on Tab
  lblCategorieValue->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  lblLabel_ = new QLabel(this);
  edtLabel = new QLineEdit(this);
  edtLabel->setObjectName(QStringLiteral("edtLabel"));
  // Counted in UTF-16 units, so the UTF-8 string that Typed returns can be longer than 200 bytes.
  edtLabel->setMaxLength(200);
  lblVat_ = new QLabel(this);
  cbVAT = new QComboBox(this);
  cbVAT->setObjectName(QStringLiteral("cbVAT"));
  lblPrice_ = new QLabel(this);
  edtRetailPrice = new QLineEdit(this);
  edtRetailPrice->setObjectName(QStringLiteral("edtRetailPrice"));
  edtRetailPrice->setPlaceholderText(QStringLiteral("0.00"));
  edtRetailPrice->setMaxLength(static_cast<int>(kMaxPriceLength));
  lblUnit_ = new QLabel(this);
  cbArticleType = new QComboBox(this);
  cbArticleType->setObjectName(QStringLiteral("cbArticleType"));
  // Added in the order of kUnitNames, so the combo's index is the unitIndex that Prepare sets and
  // Typed returns.
  for (std::string_view unit : kUnitNames) cbArticleType->addItem(Q(unit));
  lblComment_ = new QLabel(this);
  edtComment = new QLineEdit(this);
  edtComment->setObjectName(QStringLiteral("edtComment"));
  edtComment->setMaxLength(200);
  form->addRow(lblCategorie, lblCategorieValue);
  form->addRow(lblLabel_, edtLabel);
  form->addRow(lblVat_, cbVAT);
  form->addRow(lblPrice_, edtRetailPrice);
  form->addRow(lblUnit_, cbArticleType);
  form->addRow(lblComment_, edtComment);
  outer->addLayout(form);
  outer->addWidget(messageLabel());

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnRun = new QPushButton(this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  btnRun->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnRun);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);
  SetButtons(btnRun, btnCancel);
  // Has to stay last: it writes to the labels and both buttons, which must exist by then.
  ApplyLanguage(LanguageIndex());
}

void TfrmCategoryEditor::ApplyLanguage(int language) {
  lblTitle->setText(Q(editor_.title[language]));
  lblTitle->setAccessibleName(lblTitle->text());
  setWindowTitle(lblTitle->text());
  Caption(lblCategorie, lblCategorieValue, capCategory, language);
  // Replaces the name Caption has just given, so that caption and value are read together. The
  // value must therefore be set before this runs, as Prepare does.
  lblCategorieValue->setAccessibleName(lblCategorie->text() + QLatin1Char(' ') + lblCategorieValue->text());
  Caption(lblLabel_, edtLabel, capLabel, language);
  Caption(lblVat_, cbVAT, capVat, language);
  Caption(lblPrice_, edtRetailPrice, capPrice, language);
  Caption(lblUnit_, cbArticleType, capUnit, language);
  Caption(lblComment_, edtComment, capCode, language);
  btnRun->setText(Q(capSend[language]));
  btnCancel->setText(Q(capCancel[language]));
}

// Read anew at each Prepare; without the clear the rates would pile up. Items keep the order of
// vatRateList, so a position in the combo is a position in that list.
void TfrmCategoryEditor::FillRates() {
  cbVAT->clear();
  if (shell() == nullptr) return;
  // "0" shows as "0%", as every rate is followed by "%".
  for (const std::string& rate : shell()->store().vatRateList) cbVAT->addItem(Q(rate) + QLatin1Char('%'));
}

// The order matters: the rates are filled before vatIndex is selected, and the category name is
// set before ApplyLanguage builds its accessible name.
void TfrmCategoryEditor::Prepare(const EntryEditor& editor) {
  editor_ = editor;
  FillRates();
  const bool article = editor.article;
  for (QWidget* w : {static_cast<QWidget*>(lblCategorie), static_cast<QWidget*>(lblCategorieValue),
                     static_cast<QWidget*>(lblPrice_), static_cast<QWidget*>(edtRetailPrice),
                     static_cast<QWidget*>(lblUnit_), static_cast<QWidget*>(cbArticleType)})
    w->setVisible(article);
  lblCategorieValue->setText(Q(editor.categoryName));
  edtLabel->setText(Q(editor.label));
  cbVAT->setCurrentIndex(editor.vatIndex);
  cbVAT->setEnabled(editor.vatEnabled);
  edtRetailPrice->setText(Q(editor.price));
  // An index outside the list becomes -1, no unit selected: with three units, 0 to 2 are kept and
  // 3 gives -1.
  cbArticleType->setCurrentIndex(editor.unitIndex >= 0 && editor.unitIndex < cbArticleType->count() ? editor.unitIndex
                                                                                                    : -1);
  edtComment->setText(Q(editor.comment));
  ApplyLanguage(LanguageIndex());
  // The rows of the other kind of entry take no room.
  layout()->invalidate();
  // Lays out at once, so that the size hint used next counts only the visible rows. The width is
  // left as it is.
  layout()->activate();
  resize(width(), sizeHint().height());
  edtLabel->setFocus(Qt::OtherFocusReason);
}

// Returns the text as typed, untrimmed. For a category the hidden price and unit are included too,
// with the values Prepare put there.
EntryInput TfrmCategoryEditor::Typed() const {
  EntryInput in;
  in.label = edtLabel->text().toStdString();
  in.vatIndex = cbVAT->currentIndex();
  in.price = edtRetailPrice->text().toStdString();
  in.unitIndex = cbArticleType->currentIndex();
  in.comment = edtComment->text().toStdString();
  return in;
}

// Ties each problem to the widget it concerns; a field other than VAT, price or comment falls to
// the label.
void TfrmCategoryEditor::Validate(FormCheck& check) {
  if (shell() == nullptr) return;
  for (const EntryProblem& p : ValidateEntry(shell()->store(), editor_, Typed())) {
    QWidget* field = p.field == EntryField::Vat     ? static_cast<QWidget*>(cbVAT)
                     : p.field == EntryField::Price ? static_cast<QWidget*>(edtRetailPrice)
                     : p.field == EntryField::Comment ? static_cast<QWidget*>(edtComment)
                                                      : static_cast<QWidget*>(edtLabel);
    check.Add(p.message, field);
  }
}

// The command comes from editor_ alone, the XML from editor_ and a new reading of the fields.
// Without a shell the request is empty.
TfrmEditForm::FormRequest TfrmCategoryEditor::Request() {
  if (shell() == nullptr) return {};
  return {EntryCommand(editor_), BuildEntryXml(shell()->store(), editor_, Typed()).str()};
}

}  // namespace velmora
