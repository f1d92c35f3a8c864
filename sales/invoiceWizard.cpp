/*
 * Collects a new invoice or credit note, either from lines typed here or from an existing
 * proposal, and sends it as command 61. The line editor turns its fields into a checked line, the
 * wizard gathers such lines in lines_, and Draft() joins them with the head fields for validation
 * and for building the request. The two check boxes act as one switch between the modes, and the
 * grid shows lines_ or the lines of the assigned proposal accordingly. The combo and table helpers
 * share one convention: item 0 is a hint that carries id 0, meaning nothing chosen.
 */
#include "sales/invoiceWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "sales/chooseProposal.h"
#include "sales/linesGridView.h"
#include "sales/proposalLines.h"
#include "shell/dispatcher.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"
#include "shell/warnings.h"

namespace velmora {

namespace {

// One caption for each of the six columns that NewLinesTable() creates; FillLinesTable() replaces
// the first with the text its caller passes.
constexpr std::string_view kLinesHeader[] = {"Catégorie(Détails)", "Taux de TVA", "Prix unitaire",
                                             "Nombre",             "Prix total",  "Remise"};

// The accessible name is the caption without mnemonic marks, colons and outer spaces, so "Date: "
// is announced as "Date".
QLabel* BuddyLabel(const QString& text, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(field);
  field->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
  return label;
}

// Changes the caption and the accessible name of the buddy field together, so that a screen reader
// follows a language change too.
void Relabel(QLabel* label, const QString& text) {
  label->setText(text);
  if (QWidget* field = label->buddy()) field->setAccessibleName(QString(text).remove(QLatin1Char(':')).trimmed());
}


}  // namespace

// --- the line editor ---

InvoiceLineEditor::InvoiceLineEditor(const Store& store, QWidget* parent) : QWidget(parent), store_(store) {
  auto* form = new QFormLayout(this);
  cbCategories = new QComboBox(this);
  cbCategories->setObjectName(QStringLiteral("cbCategories"));
  cbTypes = new QComboBox(this);
  cbTypes->setObjectName(QStringLiteral("cbTypes"));
  edtAmount = new QLineEdit(this);
  edtAmount->setObjectName(QStringLiteral("edtAmount"));
  spinNumber = new QSpinBox(this);
  spinNumber->setObjectName(QStringLiteral("spinNumber"));
  spinNumber->setRange(1, 100000);
  spinNumber->setValue(1);
  cbDiscountType = new QComboBox(this);
  cbDiscountType->setObjectName(QStringLiteral("cbDiscountType"));
  cbDiscountType->addItems({QStringLiteral("None"), QStringLiteral("By value"), QStringLiteral("By %")});
  edtDiscount = new QLineEdit(this);
  edtDiscount->setObjectName(QStringLiteral("edtDiscount"));
  edtDiscount->setVisible(false);
  memoDetails = new QPlainTextEdit(this);
  memoDetails->setObjectName(QStringLiteral("memoDetails"));
  memoDetails->setTabChangesFocus(true);
  memoDetails->setMaximumHeight(80);
  btnAddJob = new QPushButton(QStringLiteral("Add job"), this);
  btnAddJob->setObjectName(QStringLiteral("btnAddJob"));
  auto* discount = new QHBoxLayout;
  discount->addWidget(cbDiscountType);
  discount->addWidget(edtDiscount);
  const struct {
    const char* caption;
    QWidget* field;
  } rows[] = {{"Catégorie:", cbCategories}, {"Article:", cbTypes},     {"Prix unitaire:", edtAmount},
              {"Nombre:", spinNumber},      {"Remise:", cbDiscountType}, {"Détails:", memoDetails}};
  // labels_ takes the order of this table, and ApplyLanguage() picks labels by position (0
  // category, 1 article, 5 details). Moving or inserting a row means adapting those indices.
  for (const auto& r : rows) {
    QLabel* label = BuddyLabel(Q(r.caption), r.field, this);
    labels_.push_back(label);
    if (r.field == cbDiscountType)
      form->addRow(label, discount);
    else
      form->addRow(label, r.field);
  }
  // The value field shares its row with the discount type, whose label has the combo as buddy, so
  // it needs a name of its own.
  edtDiscount->setAccessibleName(QStringLiteral("Remise"));
  form->addRow(btnAddJob);
  connect(cbCategories, &QComboBox::currentIndexChanged, this, [this] { FillArticles(); });
  connect(cbDiscountType, &QComboBox::currentIndexChanged, this,
          [this](int index) { edtDiscount->setVisible(index > 0); });
}

// Signals are blocked while the list is rebuilt, because clear(), the first addItem() and the
// selection would each refill the articles for a passing category. The single FillArticles() at
// the end then works with the final one. A chosen category that no longer exists falls back to the
// hint.
void InvoiceLineEditor::FillCategories() {
  const int keep = ComboId(*cbCategories);
  cbCategories->blockSignals(true);
  cbCategories->clear();
  cbCategories->addItem(QStringLiteral("Sélectionner la catégorie"), 0);
  std::vector<TCategories*> top;
  store_.ListTopCategories(top);
  for (const TCategories* c : top) cbCategories->addItem(Q(c->name), c->id);
  SelectComboId(*cbCategories, keep);
  cbCategories->blockSignals(false);
  FillArticles();
}

// Keeps the chosen article if the current category still lists it, otherwise returns to the hint.
// With no category chosen the hint is the only item.
void InvoiceLineEditor::FillArticles() {
  const int keep = ComboId(*cbTypes);
  cbTypes->clear();
  cbTypes->addItem(QStringLiteral("Sélectionner le article"), 0);
  std::vector<TCategories*> articles;
  if (const int category = ComboId(*cbCategories); category > 0) store_.ListSubCategories(articles, category);
  for (const TCategories* a : articles) {
    cbTypes->addItem(Q(a->name), a->id);
    // A chosen article brings its price, as the catalogue lists it.
  }
  SelectComboId(*cbTypes, keep);
}

void InvoiceLineEditor::ClearPriceAndDetails() {
  edtAmount->clear();
  memoDetails->clear();
}

void InvoiceLineEditor::Reset() {
  SelectComboId(*cbCategories, 0);
  FillArticles();
  ClearPriceAndDetails();
  spinNumber->setValue(1);
  cbDiscountType->setCurrentIndex(0);
  edtDiscount->clear();
}

// The order matters: the category decides which articles are listed, so the article can be
// selected only after FillArticles(). An id that is not listed leaves its combo on the hint.
void InvoiceLineEditor::LoadLine(const TProposalJob& line) {
  SelectComboId(*cbCategories, line.id1);
  FillArticles();
  SelectComboId(*cbTypes, line.id2);
  QStringList details;
  for (const std::string& d : SplitDetails(line.details)) details << Q(d);
  memoDetails->setPlainText(details.join(QLatin1Char('\n')));
  edtAmount->setText(Q(RequestAmount(line.amount)));
  // The spin box limits the value to its range of 1 to 100000, so a line with a number of 0 is
  // shown with 1.
  spinNumber->setValue(line.num);
  // The items stand for discount types 0, 1 and 2 by position, which is also how ReadLine() reads
  // them back; a type outside that range is shown as None.
  cbDiscountType->setCurrentIndex(line.discount_type >= 0 && line.discount_type <= 2 ? line.discount_type : 0);
  edtDiscount->setText(Q(RequestAmount(line.discount_value)));
}

// Passes the price and the discount on as typed; parsing and checking are left to
// ValidateInvoiceLine(). On false, `problem` holds the first failure and `line` is not to be used.
bool InvoiceLineEditor::ReadLine(TProposalJob& line, MessagePair& problem) const {
  InvoiceLineInput input;
  input.priceText = edtAmount->text().toStdString();
  input.categoryId = ComboId(*cbCategories);
  input.articleId = ComboId(*cbTypes);
  input.num = spinNumber->value();
  input.discountType = cbDiscountType->currentIndex();
  input.discountText = edtDiscount->text().toStdString();
  input.details = memoDetails->toPlainText().toStdString();
  return ValidateInvoiceLine(store_, input, line, problem);
}

// Language index 0 selects English and other values French for the button text. The labels of the
// price, the number and the discount keep their captions.
void InvoiceLineEditor::ApplyLanguage(int languageIndex) {
  Relabel(labels_[0], Q(msgCategory[languageIndex]) + QLatin1Char(':'));
  Relabel(labels_[1], Q(msgArticle[languageIndex]) + QLatin1Char(':'));
  Relabel(labels_[5], Q(msgDetails[languageIndex]) + QLatin1Char(':'));
  // Items are renamed in place instead of being refilled, which keeps the chosen discount type.
  for (int i = 0; i < cbDiscountType->count(); ++i) cbDiscountType->setItemText(i, DiscountTypeCaption(i, languageIndex));
  btnAddJob->setText(Q(languageIndex == 0 ? "Add product/service" : "Ajouter un produit/service"));
  btnAddJob->setAccessibleName(btnAddJob->text());
}

// --- shared helpers ---


QTableWidget* NewLinesTable(QWidget* parent) {
  auto* table = new QTableWidget(0, 6, parent);
  table->setObjectName(QStringLiteral("StringGrid1"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  const int widths[] = {180, 90, 100, 70, 90, 90};
  for (int c = 0; c < 6; ++c) table->setColumnWidth(c, widths[c]);
  table->setAccessibleName(QStringLiteral("Produits & Services"));
  return table;
}

void FillLinesTable(QTableWidget& table, const Store& store, const JobList& lines, std::string_view firstHeader) {
  QStringList header;
  for (std::string_view h : kLinesHeader) header << Q(h);
  header[0] = Q(firstHeader);
  table.setHorizontalHeaderLabels(header);
  LinesGrid grid;
  FillLinesGrid(store, lines, grid, 1);
  // Row 0 of the grid is not data and is skipped here, as the table has its own header: a grid of
  // 4 rows gives 3 table rows, read from grid rows 1 to 3. An empty grid gives -1, which becomes 0
  // rows.
  const int rows = static_cast<int>(grid.rows.size()) - 1;
  table.setRowCount(rows < 0 ? 0 : rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(Q(grid.rows[static_cast<size_t>(r + 1)][static_cast<size_t>(c)]));
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one it replaces, so refilling needs
      // no cleanup.
      table.setItem(r, c, item);
    }
}

// Rebuilds the list but keeps the chosen contact by id, not by position, as the contacts may have
// moved. If that contact is gone, the hint is selected.
void FillContactCombo(QComboBox& combo, const Store& store, const QString& hint) {
  const int keep = ComboId(combo);
  combo.clear();
  combo.addItem(hint, 0);
  for (const auto& c : store.clientList) combo.addItem(Q(c->legalName), c->id);
  SelectComboId(combo, keep);
}

// An empty combo has index -1 and reads as 0, the same as the hint, so callers need to test for
// one value only.
int ComboId(const QComboBox& combo) { return combo.currentIndex() < 0 ? 0 : combo.currentData().toInt(); }

// Returns whether the id was found. If not, the first item is selected, so an earlier choice never
// stays behind unnoticed.
bool SelectComboId(QComboBox& combo, int id) {
  const int index = combo.findData(id);
  combo.setCurrentIndex(index < 0 ? 0 : index);
  return index >= 0;
}

// --- the head of an invoice ---

void InvoiceHeaderFields::Create(QWidget* parent) {
  cbInoviceType = new QComboBox(parent);
  cbInoviceType->setObjectName(QStringLiteral("cbInoviceType"));
  cbInoviceType->addItems({QStringLiteral("Facture"), QStringLiteral("Avoir")});
  dtDateCreation = new QDateEdit(QDate::currentDate(), parent);
  dtDateCreation->setObjectName(QStringLiteral("dtDateCreation"));
  dtDateCreation->setCalendarPopup(true);
  dtDateCreation->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  cbClients = new QComboBox(parent);
  cbClients->setObjectName(QStringLiteral("cbClients"));
  edtExt1 = new QLineEdit(parent);
  edtExt1->setObjectName(QStringLiteral("edtExt1"));
  edtExt2 = new QLineEdit(parent);
  edtExt2->setObjectName(QStringLiteral("edtExt2"));
  edtResponsible = new QLineEdit(parent);
  edtResponsible->setObjectName(QStringLiteral("edtResponsible"));
}

// Sets only the head of the draft; the proposal and the lines are left for the caller to fill in.
void InvoiceHeaderFields::Read(InvoiceDraft& d) const {
  const QDate day = dtDateCreation->date();
  d.date = EncodeDate(day.year(), day.month(), day.day());
  d.clientId = ComboId(*cbClients);
  d.invoiceType = cbInoviceType->currentIndex() == 1 ? kInvoiceTypeCreditNote : kInvoiceTypeInvoice;
  d.ex1 = edtExt1->text().toStdString();
  d.ex2 = edtExt2->text().toStdString();
  d.responsible = edtResponsible->text().toStdString();
}

// --- the wizard ---

TfrmInvoiceWizard::TfrmInvoiceWizard(ShellServices& shell) : TfrmBase(shell) {
  setObjectName(QStringLiteral("frmInvoiceWizard"));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;

  chboxProposal = new QCheckBox(QStringLiteral("Assigne To Proposal"), this);
  chboxProposal->setObjectName(QStringLiteral("chboxProposal"));
  gbProposal = new QGroupBox(this);
  gbProposal->setObjectName(QStringLiteral("gbProposal"));
  auto* pl = new QHBoxLayout(gbProposal);
  edtProposalNum = new QLineEdit(gbProposal);
  edtProposalNum->setObjectName(QStringLiteral("edtProposalNum"));
  edtProposalNum->setReadOnly(true);
  lblProposalNum = BuddyLabel(QStringLiteral("Référence de la proposition:"), edtProposalNum, gbProposal);
  btnProposalSelect = new QPushButton(QStringLiteral("..."), gbProposal);
  btnProposalSelect->setObjectName(QStringLiteral("btnProposalSelect"));
  btnProposalSelect->setAccessibleName(QStringLiteral("Associer à un devis"));
  pl->addWidget(lblProposalNum);
  pl->addWidget(edtProposalNum, 1);
  pl->addWidget(btnProposalSelect);
  // Matches the initial state, in which chBoxCreate is checked and the wizard works with its own
  // lines.
  gbProposal->setEnabled(false);
  left->addWidget(chboxProposal);
  left->addWidget(gbProposal);

  chBoxCreate = new QCheckBox(QStringLiteral("Créer les produits && les services"), this);
  chBoxCreate->setObjectName(QStringLiteral("chBoxCreate"));
  chBoxCreate->setChecked(true);
  gbCreateJobs = new QGroupBox(this);
  gbCreateJobs->setObjectName(QStringLiteral("gbCreateJobs"));
  auto* jl = new QVBoxLayout(gbCreateJobs);
  lineEditor = new InvoiceLineEditor(shell_.store(), gbCreateJobs);
  jl->addWidget(lineEditor);
  left->addWidget(chBoxCreate);
  left->addWidget(gbCreateJobs);

  GroupBox1 = new QGroupBox(QStringLiteral("Autres paramètres de la facture "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* gf = new QFormLayout(GroupBox1);
  gbSubmit = new QGroupBox(this);
  gbSubmit->setObjectName(QStringLiteral("gbSubmit"));
  head.Create(gbSubmit);
  // Binds the names by the order of the members in InvoiceHeaderFields, not by their names.
  // Reordering members there would put widgets under the wrong names here, and adding one stops
  // this line from compiling.
  auto& [cbInoviceType, dtDateCreation, cbClients, edtExt1, edtExt2, edtResponsible] = head;
  // These three fields were created as children of gbSubmit; adding them to this layout moves them
  // into GroupBox1.
  gf->addRow(BuddyLabel(QStringLiteral("Libellé supérieur"), edtExt1, GroupBox1), edtExt1);
  gf->addRow(BuddyLabel(QStringLiteral("Libellé inférieur"), edtExt2, GroupBox1), edtExt2);
  gf->addRow(BuddyLabel(QStringLiteral("Responsable"), edtResponsible, GroupBox1), edtResponsible);
  left->addWidget(GroupBox1);

  auto* sf = new QFormLayout(gbSubmit);
  btnRun = new QPushButton(QStringLiteral("Submit"), gbSubmit);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  sf->addRow(BuddyLabel(QStringLiteral("Type (Facture, Avoir)"), cbInoviceType, gbSubmit), cbInoviceType);
  sf->addRow(BuddyLabel(QStringLiteral("Date: "), dtDateCreation, gbSubmit), dtDateCreation);
  sf->addRow(BuddyLabel(QStringLiteral("Client:"), cbClients, gbSubmit), cbClients);
  sf->addRow(btnRun);
  left->addWidget(gbSubmit);
  left->addStretch(1);
  auto* leftPane = new QWidget(this);
  leftPane->setLayout(left);
  outer->addWidget(ScrollingColumn(leftPane, this));

  StringGrid1 = NewLinesTable(this);
  outer->addWidget(StringGrid1, 1);

  // The boxes are connected by clicked, not toggled: setChecked() in the handlers emits no clicked
  // signal, so neither handler triggers the other.
  connect(chBoxCreate, &QCheckBox::clicked, this, &TfrmInvoiceWizard::chBoxCreateClick);
  connect(chboxProposal, &QCheckBox::clicked, this, &TfrmInvoiceWizard::chboxProposalClick);
  connect(btnProposalSelect, &QPushButton::clicked, this, &TfrmInvoiceWizard::btnProposalSelectClick);
  connect(lineEditor->btnAddJob, &QPushButton::clicked, this, &TfrmInvoiceWizard::btnAddJobClick);
  connect(btnRun, &QPushButton::clicked, this, &TfrmInvoiceWizard::btnRunClick);
  RefillGrid();
  ApplyLanguage(LanguageIndex());
}

// Null when the shell's window is not a ScreenHost, so the result must be tested before use.
ScreenHost* TfrmInvoiceWizard::Host() const { return dynamic_cast<ScreenHost*>(shell_.window()); }

void TfrmInvoiceWizard::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(msgCreateFacture[languageIndex]));
  chboxProposal->setText(Q(msgAssignToProposal[languageIndex]));
  Relabel(lblProposalNum, Q(msgProposalNumber[languageIndex]));
  chBoxCreate->setText(Q(languageIndex == 0 ? "Create products && Services" : "Créer les produits && les services"));
  btnRun->setText(Q(msgSubmit[languageIndex]));
  lineEditor->ApplyLanguage(languageIndex);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chboxProposal, chBoxCreate, btnRun})
    b->setAccessibleName(b->text().remove(QLatin1Char('&')));
}

void TfrmInvoiceWizard::Reload() {
  lineEditor->FillCategories();
  FillContactCombo(*head.cbClients, shell_.store(), QStringLiteral("Sélectionner le client"));
}

void TfrmInvoiceWizard::DataChanged(int kind, int) {
  if (kind == kChangedClients) FillContactCombo(*head.cbClients, shell_.store(), QStringLiteral("Sélectionner le client"));
  if (kind == kChangedCategories) lineEditor->FillCategories();
}

// WizardProposalId returns the proposal of the last request sent, or 0 if it had none.
// SessionCleared drops the lines and both proposal ids and returns 1; other operations return 0.
int TfrmInvoiceWizard::RunOperation(ScreenOp op, const ScreenOpArgs&) {
  if (op == ScreenOp::WizardProposalId) return sentProposalId_;
  if (op == ScreenOp::SessionCleared) {
    lines_.clear();
    proposalId_ = sentProposalId_ = 0;
    RefillGrid();
    return 1;
  }
  return 0;
}

// Starts a fresh entry in the current mode, as the check boxes are not touched. sentProposalId_ is
// kept as well, so the proposal of the last request can still be asked for afterwards.
void TfrmInvoiceWizard::Clear() {
  lines_.clear();
  proposalId_ = 0;
  Reload();
  // Reload() keeps the chosen contact, so the choice has to be reset after it.
  SelectComboId(*head.cbClients, 0);
  // While working from a proposal the contact comes from that proposal and is not chosen by hand.
  head.cbClients->setEnabled(!chboxProposal->isChecked());
  lineEditor->Reset();
  edtProposalNum->clear();
  const TSubscriberExtraInfo& extra = shell_.store().currentSubscriber.extra;
  head.edtExt1->setText(Q(extra.ext15));
  head.edtExt2->setText(Q(extra.ext16));
  head.edtResponsible->clear();
  RefillGrid();
}

void TfrmInvoiceWizard::chBoxCreateClick() {
  // A click on the box that is already checked would clear it; setting it again makes the pair
  // behave like radio buttons, with one mode always active.
  chBoxCreate->setChecked(true);
  chboxProposal->setChecked(false);
  gbCreateJobs->setEnabled(true);
  gbProposal->setEnabled(false);
  edtProposalNum->clear();
  proposalId_ = 0;
  head.cbClients->setEnabled(true);
  // lines_ survives the time spent in proposal mode, so the lines typed earlier reappear here in
  // place of the proposal's.
  RefillGrid();
}

// Only switches the mode. The grid and lines_ stay as they are until AssignProposal() shows the
// lines of the chosen proposal.
void TfrmInvoiceWizard::chboxProposalClick() {
  chboxProposal->setChecked(true);
  chBoxCreate->setChecked(false);
  gbCreateJobs->setEnabled(false);
  gbProposal->setEnabled(true);
  btnProposalSelect->setFocus();
}

void TfrmInvoiceWizard::btnProposalSelectClick() {
  auto* dialog = new TChooseProposalDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->Fill(shell_.store());
  connect(dialog, &QDialog::accepted, this, [this, dialog] { AssignProposal(dialog->proposalId()); });
  // open() returns at once, so the result arrives through the accepted signal. The dialog deletes
  // itself after closing, which is why no pointer to it is kept.
  dialog->open();
}

// An id that the store does not know changes nothing, so an earlier assignment stays. Otherwise
// the contact is taken from the proposal and locked, and the grid shows the proposal's own lines
// without copying them into lines_.
void TfrmInvoiceWizard::AssignProposal(int proposalId) {
  const TProposal* p = shell_.store().FindProposal(proposalId);
  if (p == nullptr) return;
  proposalId_ = p->id;
  edtProposalNum->setText(Q(p->number));
  SelectComboId(*head.cbClients, p->client_id);
  head.cbClients->setEnabled(false);
  FillLinesTable(*StringGrid1, shell_.store(), p->jobs, kLinesHeader[0]);
}

void TfrmInvoiceWizard::RefillGrid() { FillLinesTable(*StringGrid1, shell_.store(), lines_, kLinesHeader[0]); }

void TfrmInvoiceWizard::btnAddJobClick() {
  TProposalJob line;
  MessagePair problem;
  if (!lineEditor->ReadLine(line, problem)) {
    if (ScreenHost* host = Host()) host->ShowMessage(Tr(problem));
    return;
  }
  lines_.push_back(std::make_unique<TProposalJob>(line));
  // Category, article, number and discount stay, ready for a similar next line. After a failed
  // check nothing is cleared, so the input can be corrected.
  lineEditor->ClearPriceAndDetails();
  RefillGrid();
}

InvoiceDraft TfrmInvoiceWizard::Draft() const {
  InvoiceDraft d;
  head.Read(d);
  d.fromProposal = chboxProposal->isChecked();
  d.ownLines = chBoxCreate->isChecked();
  d.proposalId = proposalId_;
  d.proposalNumber = edtProposalNum->text().toStdString();
  // Points to the wizard's own list and copies nothing: the draft must be used before lines_
  // changes and must not outlive the wizard.
  d.lines = &lines_;
  return d;
}

// Runs in two stages before anything is sent: broken rules go to the warnings list all together,
// then a request that cannot be sent is reported as one error. In both cases the entered data
// stays in place.
void TfrmInvoiceWizard::btnRunClick() {
  const InvoiceDraft draft = Draft();
  FormCheck check;
  ValidateInvoice(shell_.store(), draft, check);
  if (!check.passed()) {
    check.ToWarnings(LanguageIndex());
    shell_.ShowWarnings(true);
    return;
  }
  const RequestData data = BuildInvoiceXml(shell_.store(), draft);
  if (!data.Sendable()) {
    shell_.ShowError(data.Problem());
    return;
  }
  // Recorded before the send, from the draft and not from proposalId_, which Clear() resets. An
  // invoice with its own lines stores 0, so an earlier proposal is not reported for it.
  sentProposalId_ = draft.fromProposal ? draft.proposalId : 0;
  int contact = draft.clientId;
  // For a proposal the contact is looked up in the store again; if the proposal is no longer
  // there, the one from the combo is used.
  if (draft.fromProposal)
    if (const TProposal* p = shell_.store().FindProposal(draft.proposalId)) contact = p->client_id;
  // submitted is emitted only if SendCommand() returns true.
  if (shell_.SendCommand(61, data.str())) emit submitted(contact);
}

// Registers the factory during static initialization, so the wizard can be created by its screen
// id without other code naming the class. The variable exists only for this side effect.
static const bool registered = RegisterScreen(
    kScreenInvoiceWizard, [](ShellServices& s) -> TfrmBase* { return new TfrmInvoiceWizard(s); });

}  // namespace velmora
