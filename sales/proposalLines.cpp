/*
 * Builds and runs the entry form for proposal lines that the wizard and the editor have in common.
 * Choosing a category fills the articles and choosing an article fills the price; ReadLine then
 * gathers the fields, CheckLine validates them, and FillLinesGrid shows the lines held in lines_
 * with their totals. inEditor_ selects the captions and is passed on to the validation. Requests
 * leave through Send, which reports a failure to the user itself.
 */
#include "sales/proposalLines.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "protocol/store.h"
#include "sales/linesGridView.h"
#include "shell/baseForm.h"
#include "shell/dispatcher.h"
#include "shell/formCheck.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"

namespace velmora {

namespace {

// Qt reads a single ampersand in a title as a shortcut mark, so it is doubled to show one.
constexpr MessagePair capProducts{"Products && services", "Produits && Services"};
constexpr MessagePair capCategory{"Category:", "Catégorie:"};
constexpr MessagePair capArticle{"Article:", "Article:"};
constexpr MessagePair capUnitPrice{"Unit price:", "Prix unitaire:"};
constexpr MessagePair capQuantity{"Quantity:", "Nombre:"};
constexpr MessagePair capDiscountWizard{"Discount:", "Remise:"};
constexpr MessagePair capDiscountValue{"Discount value", "Valeur de la remise"};
constexpr MessagePair capDetails{"Details", "Détails"};
constexpr MessagePair capAddJob{"Add product/service", "Ajouter un produit/service"};
constexpr MessagePair capResponsible{"Responsable", "Responsable"};
constexpr MessagePair capClient{"Client:", "Client:"};
constexpr MessagePair capChooseClient{"Select the client", "Sélectionner le client"};
constexpr MessagePair capChooseCategory{"Select the category", "Sélectionner la catégorie"};
constexpr MessagePair capChooseArticle{"Select the type", "Sélectionner le type"};
constexpr MessagePair capLines{"Lines and totals", "Lignes et totaux"};
// The position is the discount type: 0 none, 1 by value, 2 by percentage. The combo box uses the
// same order, so its index can be stored as the type.
constexpr MessagePair capDiscountTypes[] = {{"None", "Aucune"}, {"By value", "Par valeur"}, {"By %", "En %"}};
constexpr MessagePair capEditorAdd{"Ajouter", "Ajouter"};
constexpr MessagePair hintEditorAdd{"Ajouter produits & services", "Ajouter produits & services"};

QString T(const MessagePair& pair, int language) { return Q(pair[language]); }

void Named(QWidget* w, const QString& name) { w->setAccessibleName(name); }

}  // namespace

// An unknown type gives an empty text instead of reading outside the table.
QString DiscountTypeCaption(int discountType, int languageIndex) {
  if (discountType < 0 || discountType > 2) return {};
  return T(capDiscountTypes[discountType], languageIndex);
}

ProposalLinesForm::ProposalLinesForm(ShellServices& shell, bool inEditor, QWidget* parent)
    : QWidget(parent), shell_(shell), inEditor_(inEditor) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* split = new QSplitter(Qt::Horizontal, this);
  outer->addWidget(split);

  auto* left = new QWidget(split);
  leftColumn_ = new QVBoxLayout(left);
  leftColumn_->setContentsMargins(0, 0, 0, 0);

  gbCreateJobs = new QGroupBox(left);
  gbCreateJobs->setObjectName(QStringLiteral("gbCreateJobs"));
  auto* form = new QFormLayout(gbCreateJobs);
  // Creates the label and stores it in the member passed by reference; the field has to exist
  // already.
  auto row = [&](QLabel*& label, QWidget* field, const char* labelName) {
    label = new QLabel(gbCreateJobs);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setBuddy(field);
    form->addRow(label, field);
  };
  cbCategories = new QComboBox(gbCreateJobs);
  cbCategories->setObjectName(QStringLiteral("cbCategories"));
  row(lblCategories, cbCategories, "lblCategories");
  cbTypes = new QComboBox(gbCreateJobs);
  cbTypes->setObjectName(QStringLiteral("cbTypes"));
  row(lblArticle, cbTypes, "lblArticle");
  edtAmount = new QLineEdit(gbCreateJobs);
  edtAmount->setObjectName(QStringLiteral("edtAmount"));
  row(lblAmount, edtAmount, "lblAmount");
  spinNumber = new QSpinBox(gbCreateJobs);
  spinNumber->setObjectName(QStringLiteral("spinNumber"));
  // The spin box cannot go below 1, so a quantity of zero or less cannot be entered.
  spinNumber->setRange(1, 100000);
  spinNumber->setValue(1);
  row(lblNumber, spinNumber, "lblNumber");
  auto* discount = new QWidget(gbCreateJobs);
  auto* discountRow = new QHBoxLayout(discount);
  discountRow->setContentsMargins(0, 0, 0, 0);
  cbDiscountType = new QComboBox(discount);
  cbDiscountType->setObjectName(QStringLiteral("cbDiscountType"));
  // Three empty entries hold the positions; ApplyLanguage writes their texts.
  for (int i = 0; i < 3; ++i) cbDiscountType->addItem(QString());
  cbDiscountType->setCurrentIndex(0);
  edtDiscount = new QLineEdit(discount);
  edtDiscount->setObjectName(QStringLiteral("edtDiscount"));
  discountRow->addWidget(cbDiscountType);
  discountRow->addWidget(edtDiscount, 1);
  row(lblDiscountType, discount, "lblDiscountType");
  // The row made the plain container the label's buddy, so it is pointed at the combo box, which
  // can take the focus.
  lblDiscountType->setBuddy(cbDiscountType);
  memoDetails = new QPlainTextEdit(gbCreateJobs);
  memoDetails->setObjectName(QStringLiteral("memoDetails"));
  // Tab moves to the next field instead of being typed into the text.
  memoDetails->setTabChangesFocus(true);
  memoDetails->setMaximumHeight(110);
  row(lblDetails, memoDetails, "lblDetails");
  jobButtons_ = new QHBoxLayout;
  btnAddJob = new QPushButton(gbCreateJobs);
  btnAddJob->setObjectName(QStringLiteral("btnAddJob"));
  jobButtons_->addWidget(btnAddJob);
  jobButtons_->addStretch(1);
  form->addRow(jobButtons_);
  leftColumn_->addWidget(gbCreateJobs);

  GroupBox1 = new QGroupBox(left);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* responsible = new QVBoxLayout(GroupBox1);
  edtResponsible = new QLineEdit(GroupBox1);
  edtResponsible->setObjectName(QStringLiteral("edtResponsible"));
  responsible->addWidget(edtResponsible);
  leftColumn_->addWidget(GroupBox1);

  gbSubmit = new QGroupBox(left);
  gbSubmit->setObjectName(QStringLiteral("gbSubmit"));
  auto* submit = new QHBoxLayout(gbSubmit);
  cbClients = new QComboBox(gbSubmit);
  cbClients->setObjectName(QStringLiteral("cbClients"));
  cbClients->setMinimumWidth(200);
  btnRun = new QPushButton(gbSubmit);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  submit->addWidget(cbClients, 1);
  submit->addWidget(btnRun);
  leftColumn_->addWidget(gbSubmit);
  leftColumn_->addStretch(1);
  split->addWidget(ScrollingColumn(left, split));

  // Six widths, one for each of the six headings set in ApplyLanguage.
  StringGrid1 = CreateLinesGrid(split, {301, 104, 101, 86, 82, 101});
  split->addWidget(StringGrid1);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);

  // activated is emitted only when the user picks an entry. Code that sets an index has to call
  // the handler itself, as SetCategory does.
  connect(cbCategories, &QComboBox::activated, this, &ProposalLinesForm::cbCategoriesSelect);
  connect(cbTypes, &QComboBox::activated, this, &ProposalLinesForm::cbTypesSelect);
  // This signal also comes when code changes the type, so the value field follows in both cases.
  connect(cbDiscountType, &QComboBox::currentIndexChanged, this, [this] { ShowDiscount(); });
  // Index 0 was set before the connection existed, so the field is hidden here for the first time.
  ShowDiscount();
}

void ProposalLinesForm::ApplyLanguage(int language) {
  gbCreateJobs->setTitle(T(capProducts, language));
  // The accessible name is spoken, not drawn, so the doubled ampersand goes back to a single one.
  gbCreateJobs->setAccessibleName(QString(T(capProducts, language)).replace(QStringLiteral("&&"), QStringLiteral("&")));
  lblCategories->setText(T(capCategory, language));
  lblArticle->setText(T(capArticle, language));
  lblAmount->setText(T(capUnitPrice, language));
  lblNumber->setText(T(capQuantity, language));
  lblDiscountType->setText(T(capDiscountWizard, language));
  lblDetails->setText(T(capDetails, language));
  // Only the texts are replaced, so the chosen discount type survives a change of language.
  for (int i = 0; i < 3; ++i) cbDiscountType->setItemText(i, DiscountTypeCaption(i, language));
  if (inEditor_) {
    btnAddJob->setText(T(capEditorAdd, language));
    btnAddJob->setToolTip(T(hintEditorAdd, language));
  } else {
    btnAddJob->setText(T(capAddJob, language));
    btnAddJob->setToolTip(QString());
  }
  GroupBox1->setTitle(T(capResponsible, language));
  btnRun->setText(T(msgSubmit, language));
  cbClients->setPlaceholderText(T(capChooseClient, language));
  cbCategories->setPlaceholderText(T(capChooseCategory, language));
  cbTypes->setPlaceholderText(T(capChooseArticle, language));
  // What a screen reader says for each field: its caption.
  Named(cbCategories, T(capCategory, language).chopped(1));
  // Drops the colon at the end of the caption: "Article:" is announced as "Article". Captions
  // without a colon are passed whole.
  Named(cbTypes, T(capArticle, language).chopped(1));
  Named(edtAmount, T(capUnitPrice, language).chopped(1));
  Named(spinNumber, T(capQuantity, language).chopped(1));
  Named(cbDiscountType, T(capDiscountWizard, language).chopped(1));
  Named(edtDiscount, T(capDiscountValue, language));
  Named(memoDetails, T(capDetails, language));
  // Takes the text set above for the wizard or the editor, so it has to come after it.
  Named(btnAddJob, btnAddJob->text());
  Named(edtResponsible, T(capResponsible, language));
  Named(cbClients, T(capClient, language).chopped(1));
  Named(btnRun, btnRun->text());
  Named(StringGrid1, T(capLines, language));
  const QString first = inEditor_ ? QStringLiteral("Details") : QStringLiteral("Catégorie(Détails)");
  StringGrid1->setHorizontalHeaderLabels({first, QStringLiteral("Taux de TVA"), QStringLiteral("Prix unitaire"),
                                          QStringLiteral("Nombre"), QStringLiteral("Prix total"),
                                          QStringLiteral("Remise")});
}

// Fills the list again and keeps the choice by id, since a client's position may have changed. A
// client that is gone leaves nothing selected.
void ProposalLinesForm::FillClients() {
  const int chosen = SelectedClientId();
  cbClients->clear();
  for (const auto& c : shell_.store().clientList) cbClients->addItem(Q(c->legalName), c->id);
  // Qt makes the first entry added to an empty combo box current. Undoing that brings back the
  // placeholder and keeps the first client from being chosen by accident.
  cbClients->setCurrentIndex(-1);
  if (chosen != 0) SelectClient(chosen);
}

// The chosen category is restored by id, but its article is not, and restoring it also clears the
// price. The user then has to pick the article again.
void ProposalLinesForm::FillCategories() {
  const int chosen = SelectedCategoryId();
  cbCategories->clear();
  cbTypes->clear();
  for (const TCategories* c : CatalogueCategories(shell_.store())) cbCategories->addItem(Q(c->name), c->id);
  cbCategories->setCurrentIndex(-1);
  if (chosen != 0) SetCategory(chosen);
}

void ProposalLinesForm::DataChanged(int kind) {
  if (kind == kChangedClients) FillClients();
  if (kind == kChangedCategories) FillCategories();
}

// Ignores its argument and reads the combo box, so the index must be set before the call. The
// price is cleared because it belonged to the article chosen before.
void ProposalLinesForm::cbCategoriesSelect(int) {
  cbTypes->clear();
  for (const TCategories* a : CategoryArticles(shell_.store(), SelectedCategoryId()))
    cbTypes->addItem(Q(a->name), a->id);
  cbTypes->setCurrentIndex(-1);
  edtAmount->clear();
}

void ProposalLinesForm::cbTypesSelect(int) {
  // Articles are stored as categories too, hence this lookup. If none is found, the price already
  // typed stays.
  if (const TCategories* article = shell_.store().FindCategory(SelectedArticleId()))
    edtAmount->setText(Q(article->retailPrice));
}

void ProposalLinesForm::SetCategory(int categoryId) {
  cbCategories->setCurrentIndex(cbCategories->findData(categoryId));
  cbCategoriesSelect(cbCategories->currentIndex());
}

// The category must be set first, because cbTypes holds only the articles of one category. The
// price is left alone; cbTypesSelect is what copies it from the catalogue.
void ProposalLinesForm::SetArticle(int articleId) { cbTypes->setCurrentIndex(cbTypes->findData(articleId)); }

// 0 stands for no choice here and in the two methods below, and CheckLine relies on it.
int ProposalLinesForm::SelectedCategoryId() const {
  return cbCategories->currentIndex() < 0 ? 0 : cbCategories->currentData().toInt();
}

int ProposalLinesForm::SelectedArticleId() const {
  return cbTypes->currentIndex() < 0 ? 0 : cbTypes->currentData().toInt();
}

int ProposalLinesForm::SelectedClientId() const {
  return cbClients->currentIndex() < 0 ? 0 : cbClients->currentData().toInt();
}

// An unknown id gives position -1, which clears the selection and returns false.
bool ProposalLinesForm::SelectClient(int clientId) {
  cbClients->setCurrentIndex(cbClients->findData(clientId));
  return cbClients->currentIndex() >= 0;
}

// Hiding the field does not empty it: after a return to "None", ReadLine still passes on the old
// text beside type 0.
void ProposalLinesForm::ShowDiscount() { edtDiscount->setVisible(cbDiscountType->currentIndex() > kDiscountNone); }

LineInput ProposalLinesForm::ReadLine() const {
  LineInput in;
  // Price and discount are handed over as typed, so that the validation can refuse what is not a
  // number.
  in.price = edtAmount->text().toStdString();
  in.categoryId = SelectedCategoryId();
  in.articleId = SelectedArticleId();
  // With no entry selected the index is -1, which is taken as 0, no discount.
  in.discountType = std::max(0, cbDiscountType->currentIndex());
  in.discount = edtDiscount->text().toStdString();
  in.quantity = spinNumber->value();
  in.details = memoDetails->toPlainText().toStdString();
  return in;
}

// True when the line may be added. Otherwise the user sees the problem and the focus goes to the
// field to correct.
bool ProposalLinesForm::CheckLine() {
  const LineInput in = ReadLine();
  const std::optional<MessagePair> problem = ValidateLine(in, inEditor_);
  if (!problem) return true;
  ShowMessage(*problem);
  // The fields are tested again in the order price, category, article, and the discount is what
  // remains. A price of "abc" leads to edtAmount, while a valid price and category without an
  // article lead to cbTypes.
  QWidget* back = edtDiscount;
  double unused = 0;
  if (!ReadNumber(in.price, unused))
    back = edtAmount;
  else if (in.categoryId == 0)
    back = cbCategories;
  else if (in.articleId == 0)
    back = cbTypes;
  back->setFocus(Qt::OtherFocusReason);
  return false;
}

// This method hides the function of the same name that does the layout, so that one is called with
// its namespace.
void ProposalLinesForm::FillLinesGrid() {
  LinesGrid grid;
  // No line, no totals: the grid is empty below its header.
  if (!lines_.empty()) velmora::FillLinesGrid(shell_.store(), lines_, grid, 0);
  ShowLinesGrid(StringGrid1, grid);
}

// Makes the form ready for another line. With keepDiscount the type and value stay, so they apply
// to the next line as well.
void ProposalLinesForm::ClearLineEditor(bool keepDiscount) {
  cbCategories->setCurrentIndex(-1);
  cbTypes->clear();
  cbTypes->setCurrentIndex(-1);
  edtAmount->clear();
  memoDetails->clear();
  spinNumber->setValue(1);
  if (!keepDiscount) {
    cbDiscountType->setCurrentIndex(kDiscountNone);
    edtDiscount->clear();
  }
}

// Without a ScreenHost as window the message is dropped.
void ProposalLinesForm::ShowMessage(const MessagePair& message) {
  if (auto* host = dynamic_cast<ScreenHost*>(shell_.window())) host->ShowMessage(Tr(message));
}

// True only when the command was accepted for sending. Data that cannot be sent is refused before
// the dispatcher is called, and the message names the problem; a refusal by the dispatcher gets a
// message of its own.
bool ProposalLinesForm::Send(int command, const RequestData& data) {
  if (!data.Sendable()) {
    if (auto* host = dynamic_cast<ScreenHost*>(shell_.window()))
      host->ShowMessage(std::string(Tr(msgLineUnsendable)) + data.Problem());
    return false;
  }
  if (!shell_.SendCommand(command, data.str())) {
    ShowMessage(msgRequestNotSent);
    return false;
  }
  return true;
}

}  // namespace velmora
