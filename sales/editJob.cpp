/*
 * Builds the form that edits an invoice on private copies of its lines, so nothing in the store
 * changes until the service accepts the request. LoadInvoice fills the header fields and lines_;
 * the tree, the line editor and the grid are then views of lines_, and the selected tree node
 * tells which line the buttons act on. A button handler changes lines_ first and refreshes the
 * views afterwards. Submitting gathers a draft, validates it, builds the request and sends it as
 * command 67.
 */
#include "sales/editJob.h"

#include "sales/linesGridView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/dispatcher.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {
// A date that cannot be decoded becomes today, so the date field shows a valid day even for an
// invoice without one.
QDate ToQDate(DateTime d) {
  int y = 0, m = 0, day = 0;
  if (!DecodeDate(d, y, m, day)) return QDate::currentDate();
  return QDate(y, m, day);
}
}  // namespace

TfrmEditJob::TfrmEditJob(ShellServices& shell) : TfrmBase(shell) {
  setObjectName(QStringLiteral("frmEditJob"));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setAccessibleName(QStringLiteral("Produits & Services"));
  TreeView1->setMaximumHeight(140);
  left->addWidget(TreeView1);
  lineEditor = new InvoiceLineEditor(shell_.store(), this);
  left->addWidget(lineEditor);
  auto* buttons = new QHBoxLayout;
  btnDeleteJob = new QPushButton(QStringLiteral("Supprimer"), this);
  btnDeleteJob->setObjectName(QStringLiteral("btnDeleteJob"));
  btnDeleteJob->setToolTip(QStringLiteral(" Supprimer produits & services"));
  btnUpdate = new QPushButton(QStringLiteral("Mise à jour"), this);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  btnUpdate->setToolTip(QStringLiteral(" Mise à jour produits & services"));
  lineEditor->btnAddJob->setText(QStringLiteral("Ajouter"));
  lineEditor->btnAddJob->setToolTip(QStringLiteral("Ajouter produits & services"));
  // Both buttons act on a selected line, so they start disabled and TreeView1Change enables them.
  // The tooltips begin with a blank, which is trimmed off for screen readers.
  for (QPushButton* b : {btnDeleteJob, btnUpdate}) {
    b->setAccessibleName(b->toolTip().trimmed());
    b->setEnabled(false);
    buttons->addWidget(b);
  }
  left->addLayout(buttons);

  auto* form = new QFormLayout;
  head.Create(this);
  const struct {
    const char* caption;
    QWidget* field;
  } rows[] = {{"Type (Facture, Avoir)", head.cbInoviceType}, {"Date de création:", head.dtDateCreation},
              {"Client:", head.cbClients},                  {"Libellé supérieur", head.edtExt1},
              {"Libellé inférieur", head.edtExt2},          {"Responsable", head.edtResponsible}};
  for (const auto& r : rows) {
    auto* label = new QLabel(Q(r.caption), this);
    label->setBuddy(r.field);
    // The colon belongs to the visible label only: "Client:" is announced as "Client".
    r.field->setAccessibleName(Q(r.caption).remove(QLatin1Char(':')).trimmed());
    form->addRow(label, r.field);
  }
  btnRun = new QPushButton(QStringLiteral("Submit"), this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  form->addRow(btnRun);
  left->addLayout(form);
  left->addStretch(1);
  auto* leftPane = new QWidget(this);
  leftPane->setLayout(left);
  outer->addWidget(ScrollingColumn(leftPane, this));
  StringGrid1 = NewLinesTable(this);
  outer->addWidget(StringGrid1, 1);

  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
  connect(lineEditor->btnAddJob, &QPushButton::clicked, this, &TfrmEditJob::btnAddJobClick);
  connect(btnUpdate, &QPushButton::clicked, this, &TfrmEditJob::btnUpdateClick);
  connect(btnDeleteJob, &QPushButton::clicked, this, &TfrmEditJob::btnDeleteJobClick);
  connect(btnRun, &QPushButton::clicked, this, &TfrmEditJob::btnRunClick);
  // Run once all widgets exist, because the rebuild ends in TreeView1Change, which uses the
  // buttons and the line editor.
  RebuildTree(-1);
  Refill();
  ApplyLanguage(LanguageIndex());
}

void TfrmEditJob::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(msgModifyInvoice[languageIndex]));
  lineEditor->ApplyLanguage(languageIndex);
  // Set again after the editor's own language pass, so that this form's caption is the one that
  // stands.
  lineEditor->btnAddJob->setText(QStringLiteral("Ajouter"));
  lineEditor->btnAddJob->setAccessibleName(QStringLiteral("Ajouter produits & services"));
  btnRun->setText(Q(msgSubmit[languageIndex]));
  btnRun->setAccessibleName(btnRun->text());
}

void TfrmEditJob::Reload() {
  lineEditor->FillCategories();
  FillContactCombo(*head.cbClients, shell_.store(), QStringLiteral("Client Not Found"));
}

// Only the choices in the combos are refreshed; the lines being edited are left as they are.
void TfrmEditJob::DataChanged(int kind, int) {
  if (kind == kChangedClients) FillContactCombo(*head.cbClients, shell_.store(), QStringLiteral("Client Not Found"));
  if (kind == kChangedCategories) lineEditor->FillCategories();
}

// Reload comes first because the contact can only be selected once the combo has been filled. Each
// line is copied into a new object, so edits that are never submitted leave the store's lines
// alone. An invoice for which InvoiceLines gives null opens with an empty list.
void TfrmEditJob::LoadInvoice(const TInvoice& invoice) {
  Reload();
  invoiceId_ = invoice.id;
  lines_.clear();
  if (const JobList* source = InvoiceLines(shell_.store(), invoice))
    for (const auto& line : *source) lines_.push_back(std::make_unique<TProposalJob>(*line));
  head.dtDateCreation->setDate(ToQDate(invoice.day_creation));
  head.cbInoviceType->setCurrentIndex(invoice.invoice_type == kInvoiceTypeCreditNote ? 1 : 0);
  SelectComboId(*head.cbClients, invoice.client_id);
  head.edtExt1->setText(Q(invoice.ex1));
  head.edtExt2->setText(Q(invoice.ex2));
  head.edtResponsible->setText(Q(invoice.responsible));
  RebuildTree(-1);
  Refill();
}

void TfrmEditJob::RebuildTree(int selectLine) {
  TreeView1->blockSignals(true);
  TreeView1->clear();
  auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Produits & Services")});
  root->setData(0, Qt::UserRole, -1);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const TProposalJob& l = *lines_[i];
    auto* item = new QTreeWidgetItem(
        root, {Q(" P&S_" + std::to_string(i + 1) + " (" + FormatFixed2(l.num * l.amount) + ")")});
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    if (static_cast<int>(i) == selectLine) TreeView1->setCurrentItem(item);
  }
  TreeView1->expandAll();
  if (selectLine < 0) TreeView1->setCurrentItem(root);
  TreeView1->blockSignals(false);
  TreeView1Change();
}

// The stored position is checked against lines_, so callers may index with any result that is not
// -1.
int TfrmEditJob::SelectedLine() const {
  const QTreeWidgetItem* item = TreeView1->currentItem();
  const int line = item ? item->data(0, Qt::UserRole).toInt() : -1;
  return line >= 0 && static_cast<size_t>(line) < lines_.size() ? line : -1;
}

void TfrmEditJob::TreeView1Change() {
  const int line = SelectedLine();
  btnDeleteJob->setEnabled(line >= 0);
  btnUpdate->setEnabled(line >= 0);
  if (line >= 0)
    lineEditor->LoadLine(*lines_[static_cast<size_t>(line)]);
  else
    lineEditor->Reset();
}

void TfrmEditJob::Refill() { FillLinesTable(*StringGrid1, shell_.store(), lines_, "Details"); }

// The message is shown only when the shell's window is a ScreenHost; with another window the call
// does nothing.
void TfrmEditJob::Say(const MessagePair& message) {
  if (auto* host = dynamic_cast<ScreenHost*>(shell_.window())) host->ShowMessage(Tr(message));
}

// The line is read into a local first, so refused input leaves lines_ untouched. The new line
// becomes the selected one: after a third is added, position 2 is selected.
void TfrmEditJob::btnAddJobClick() {
  TProposalJob line;
  MessagePair problem;
  if (!lineEditor->ReadLine(line, problem)) return Say(problem);
  lines_.push_back(std::make_unique<TProposalJob>(line));
  RebuildTree(static_cast<int>(lines_.size()) - 1);
  Refill();
}

void TfrmEditJob::btnUpdateClick() {
  const int index = SelectedLine();
  if (index < 0) return;
  TProposalJob line;
  MessagePair problem;
  if (!lineEditor->ReadLine(line, problem)) return Say(problem);
  *lines_[static_cast<size_t>(index)] = line;
  Refill();
}

// Later lines move down by one, so the positions in the old nodes no longer fit and the tree must
// be rebuilt. Selecting the root disables the button, so a second click cannot remove the next
// line.
void TfrmEditJob::btnDeleteJobClick() {
  const int index = SelectedLine();
  if (index < 0) return;
  lines_.erase(lines_.begin() + index);
  RebuildTree(-1);
  Refill();
}

// The draft borrows lines_ rather than copying it; it must not outlive the form, and later edits
// show through it.
InvoiceDraft TfrmEditJob::Draft() const {
  InvoiceDraft d;
  head.Read(d);
  d.lines = &lines_;
  return d;
}

void TfrmEditJob::btnRunClick() {
  const InvoiceDraft draft = Draft();
  FormCheck check;
  ValidateInvoiceUpdate(shell_.store(), draft, check);
  // ValidateInvoiceUpdate stops at its first failure, so the front problem is the only one.
  if (!check.passed()) return Say(check.problems().front().message);
  const RequestData data = BuildInvoiceUpdateXml(shell_.store(), invoiceId_, draft);
  if (!data.Sendable()) {
    shell_.ShowError(data.Problem());
    return;
  }
  // The signal is emitted only when SendCommand reports success, with the contact that was in the
  // draft.
  if (shell_.SendCommand(67, data.str())) emit submitted(draft.clientId);
}

// Registers the factory during static initialisation, so the screen can be created from its id
// without its class being named.
static const bool registered =
    RegisterScreen(kScreenEditJob, [](ShellServices& s) -> TfrmBase* { return new TfrmEditJob(s); });

}  // namespace velmora
