/*
 * Runs the proposals screen around one field, editMode_: at 0 the tree, the list and the PDF are
 * in use, at 1 the wizard takes their place and at 3 the editor does. Choosing a contact sets
 * listedClientId_, which the row filter reads, and the list, the buttons and the PDF are then
 * brought into line with it. Delete, duplicate and status changes do not edit the list here: they
 * go out as commands, and the screen is rebuilt when RunOperation is told to reload.
 * rememberedClientId_ is set before that, so the reload can return to the contact the user was
 * working on.
 */
#include "sales/proposal.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "sales/editProposal.h"
#include "sales/pdf.h"
#include "sales/proposalRules.h"
#include "sales/proposalStatusDlg.h"
#include "sales/proposalWizard.h"
#include "sales/totals.h"
#include "shell/dispatcher.h"
#include "shell/folders.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The screen registers itself as a side effect of initialising this constant. The constructor
// mentions it so that the compiler does not report it as unused.
const bool registered = RegisterScreen(kScreenProposal, [](ShellServices& s) { return new TfrmProposal(s); });

// Each tree node keeps its contact's id under this role; the root holds 0, which the filter takes
// as all contacts.
constexpr int kClientRole = Qt::UserRole + 1;

constexpr MessagePair capScreen{"Proposals", "Devis"};
constexpr MessagePair capContacts{"Proposals by customer", "Devis par client"};
constexpr MessagePair capPdf{"Proposal as PDF", "Devis en PDF"};
constexpr MessagePair hintCreate{"Create proposal", "Créer un devis"};
constexpr MessagePair hintPdf{"Display PDF", "Afficher le devis en PDF"};
constexpr MessagePair hintDuplicate{"Duplicate a proposal", "Dupliquer un devis"};
constexpr MessagePair hintModify{"Modify a proposal", "Modifier un devis"};
constexpr MessagePair hintDelete{"Delete Proposal", "Supprimer un devis"};
constexpr MessagePair hintStatus{"Change the proposal's status", "Changer le statut du devis"};
constexpr MessagePair msgCanNotCreate{"Can not create ", "Can not create "};

using P = TProposal;

// The columns keep a reference to the store, so the store must outlive them. The text a cell shows
// and the value it sorts by are given separately where the two could order differently.
std::vector<RecordColumn<P>> ProposalColumns(const Store& store) {
  RecordColumn<P> date = TextColumn<P>(1, "date", {"Date", "Date"}, [](const P& p) { return FormatIsoDate(p.date); }, 85);
  date.sortAs = SortAs::Date;
  date.number = [](const P& p) { return p.date.value; };
  RecordColumn<P> number = TextColumn<P>(2, "number", {"Number", "Numéro"}, [](const P& p) { return p.number; }, 80);
  number.align = ColumnAlign::Right;
  number.sortAs = SortAs::Number;
  number.number = [](const P& p) { return ProposalNumberSortKey(p.number); };
  RecordColumn<P> status = TextColumn<P>(7, "status", {"Status", "Statut"},
                                         [](const P& p) { return std::string(ProposalStatusName(p.status)); }, 80);
  status.sortAs = SortAs::Number;
  // Sorts by the status value, so the order does not change with the wording of the names.
  status.number = [](const P& p) { return static_cast<double>(p.status); };
  // Total HT is worked out as the total with VAT less the VAT, so 120 with 20 of VAT shows 100.
  // Both come from the record, which is why Reload computes the totals before it fills the list.
  return {
      date,
      number,
      TextColumn<P>(3, "client", {"Customer", "Client"},
                    [&store](const P& p) { return ProposalRow(store, p).client; }, 200),
      AmountColumn<P>(4, "totalHT", {"Total HT", "Total HT"}, [](const P& p) { return p.totalTTC - p.totalVAT; }),
      AmountColumn<P>(5, "totalVAT", {"Total TVA", "Total TVA"}, [](const P& p) { return p.totalVAT; }),
      AmountColumn<P>(6, "totalTTC", {"Total TTC", "Total TTC"}, [](const P& p) { return p.totalTTC; }),
      status,
      TextColumn<P>(8, "responsible", {"Responsable", "Responsable"}, [](const P& p) { return p.responsible; }, 130),
  };
}

}  // namespace

// The filter reads listedClientId_ each time it is called, so setting that field and filling the
// list again is all it takes to change contact.
TfrmProposal::TfrmProposal(ShellServices& shell)
    : TfrmBase(shell),
      rows_(shell.store().proposalList, ProposalColumns(shell.store()),
            [this](const TProposal& p) { return listedClientId_ == 0 || p.client_id == listedClientId_; }) {
  (void)registered;
  setObjectName(QStringLiteral("frmProposal"));
  moduleTag = 8;
  UseRecordList(rows_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Actions start without text; ApplyLanguage gives them their captions and tooltips at the end of
  // the constructor.
  auto action = [this](const char* name, void (TfrmProposal::*handler)()) {
    QAction* a = ToolBar1->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  tbCreate = action("tbCreate", &TfrmProposal::tbCreateClick);
  tbPDFShow = action("tbPDFShow", &TfrmProposal::ShowProposalPdf);
  ToolBar1->addSeparator();
  tbDublicate = action("tbDublicate", &TfrmProposal::tbDublicateClick);
  tbModify = action("tbModify", &TfrmProposal::tbModifyClick);
  tbDelete = action("tbDelete", &TfrmProposal::tbDeleteClick);
  tbStatus = action("tbStatus", &TfrmProposal::tbStatusClick);
  // Qt flips a checkable action before its handler runs, so a handler that refuses the click has
  // to put the button back, as tbModifyClick does.
  for (QAction* a : {tbCreate, tbPDFShow, tbModify}) a->setCheckable(true);
  tbPDFShow->setChecked(true);
  // The buttons can be reached with Tab but take no focus when clicked, so a click leaves the
  // keyboard in the list or the tree.
  for (QAction* a : ToolBar1->actions())
    if (QWidget* button = ToolBar1->widgetForAction(a)) button->setFocusPolicy(Qt::TabFocus);
  outer->addWidget(ToolBar1);

  auto* split = new QSplitter(Qt::Horizontal, this);
  TreeView1 = new QTreeWidget(split);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  split->addWidget(TreeView1);

  centre_ = new QStackedWidget(split);
  auto* browse = new QSplitter(Qt::Horizontal, centre_);
  QTableView* view = CreateListView(browse);
  view->setObjectName(QStringLiteral("ListView1"));
  browse->addWidget(view);
  pnlRight = new QWidget(browse);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(0, 0, 0, 0);
  bool missing = false;
  // The viewer may be null, and the screen then works without a PDF; each use of viewer_ has to
  // test for it.
  viewer_ = PdfViewer::CreateIn(pnlRight, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  if (viewer_) viewer_->Hide();
  browse->addWidget(pnlRight);
  browse->setStretchFactor(0, 3);
  browse->setStretchFactor(1, 2);
  centre_->addWidget(browse);

  // Second page of centre_, after the browsing page. SetEditMode switches by index, 0 or 1, so the
  // order of the two addWidget calls matters.
  pnlMain = new QWidget(centre_);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  auto* main = new QVBoxLayout(pnlMain);
  main->setContentsMargins(0, 0, 0, 0);
  mainStack_ = new QStackedWidget(pnlMain);
  wizard = new TfrmProposalWizard(shell_, mainStack_);
  editor = new TfrmEditProposal(shell_, mainStack_);
  mainStack_->addWidget(wizard);
  mainStack_->addWidget(editor);
  main->addWidget(mainStack_);
  centre_->addWidget(pnlMain);
  split->addWidget(centre_);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 900});
  outer->addWidget(split, 1);

  statusDialog = new TfrmProposalStatusDlg(this);
  statusDialog->setWindowModality(Qt::WindowModal);

  // The keys of the commands, where the user picks a proposal: the tree and
  // the list. Read from their key presses rather than as window shortcuts,
  // so that they hold whether the window is active or not; the wizard's and
  // editor's fields keep their own keys.
  keys_ = {{tbCreate, QKeySequence(Qt::Key_Insert)},
           {tbModify, QKeySequence(Qt::Key_F2)},
           {tbDelete, QKeySequence(Qt::Key_Delete)},
           {tbDublicate, QKeySequence(Qt::CTRL | Qt::Key_D)},
           {tbStatus, QKeySequence(Qt::CTRL | Qt::Key_T)},
           {tbPDFShow, QKeySequence(Qt::CTRL | Qt::Key_P)}};
  // The view and the tree pass their key presses to eventFilter, which looks them up in keys_.
  view->installEventFilter(this);
  TreeView1->installEventFilter(this);
  setTabOrder(TreeView1, view);
  // Escape leaves the wizard or the editor as its toolbar button does; what
  // was typed in the wizard is cleared only when a new proposal starts.
  auto* leave = new QAction(pnlMain);
  leave->setShortcut(QKeySequence(Qt::Key_Escape));
  // Escape works only while the focus is in this panel or one of its children, so it does nothing
  // special in the tree or the list.
  leave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  pnlMain->addAction(leave);
  connect(leave, &QAction::triggered, this, [this] {
    if (editMode_ != 0) SetEditMode(0);
  });

  // Without a current item the list falls back to 0, all contacts.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    ListProposals(item != nullptr ? item->data(0, kClientRole).toInt() : 0);
  });
  // Tied to the selection model the view has at this moment. Giving the view another model would
  // replace it, and this connection would no longer fire.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListView1SelectItem(); });
  // Opening a row does what the Modify button does, but only if that button is enabled, so a
  // proposal that may not be changed stays in the list.
  connect(view, &QTableView::activated, this, [this] {
    if (editMode_ == 0 && tbModify->isEnabled()) tbModifyClick();
  });
  auto remember = [this](int clientId) { rememberedClientId_ = clientId; };
  connect(wizard, &ProposalLinesForm::submitted, this, remember);
  connect(editor, &ProposalLinesForm::submitted, this, remember);
  // The selection is read again when the dialog is accepted, not kept from when it opened. Nothing
  // is sent if no proposal is selected by then or the new status is negative.
  connect(statusDialog, &QDialog::accepted, this, [this] {
    const TProposal* p = Selected();
    const int next = statusDialog->NewStatus();
    if (p == nullptr || next < 0) return;
    rememberedClientId_ = p->client_id;
    shell_.SendCommand(53, ProposalStatusData(p->id, next));
  });

  // Comes after keys_ is filled, because the tooltips quote the shortcuts, and after the child
  // forms exist, because they are translated too.
  ApplyLanguage(LanguageIndex());
  SetEditMode(0);
}

// Handles the command keys of the tree and the list; other events and other widgets go on to the
// base class.
bool TfrmProposal::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != listView() && watched != TreeView1))
    return TfrmBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Key and modifiers must both match, so Shift+Delete is not taken for Delete.
  const QKeySequence pressed(key->keyCombination());
  for (const auto& [action, sequence] : keys_) {
    if (sequence != pressed) continue;
    // The key is swallowed even when its action is disabled: Delete on a proposal that may not be
    // deleted does nothing and does not reach the view either.
    if (action->isEnabled()) action->trigger();
    return true;
  }
  return TfrmBase::eventFilter(watched, event);
}

// Null when the window is not a ScreenHost. Callers test for it, and a question that cannot be
// asked counts as refused.
ScreenHost* TfrmProposal::Host() const { return dynamic_cast<ScreenHost*>(shell_.window()); }

void TfrmProposal::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  const auto tr = [languageIndex](const MessagePair& p) { return Q(p[languageIndex]); };
  setWindowTitle(tr(capScreen));
  const struct {
    QAction* action;
    MessagePair hint;
  } hints[] = {{tbCreate, hintCreate}, {tbPDFShow, hintPdf},       {tbDublicate, hintDuplicate},
               {tbModify, hintModify}, {tbDelete, hintDelete},     {tbStatus, hintStatus}};
  for (const auto& h : hints) {
    // The shortcut is looked up in keys_ and added in brackets, giving "Modify a proposal (F2)".
    // An action without a key would get the bare caption.
    QString key;
    for (const auto& [action, sequence] : keys_)
      if (action == h.action) key = sequence.toString(QKeySequence::NativeText);
    h.action->setText(tr(h.hint));
    h.action->setToolTip(tr(h.hint) + (key.isEmpty() ? QString() : QStringLiteral(" (") + key + QLatin1Char(')')));
    if (QWidget* button = ToolBar1->widgetForAction(h.action)) button->setAccessibleName(tr(h.hint));
  }
  TreeView1->setAccessibleName(tr(capContacts));
  pnlRight->setAccessibleName(tr(capPdf));
  // The tree is still empty when the constructor calls this; FillTree then writes the caption
  // itself.
  if (QTreeWidgetItem* root = TreeView1->topLevelItem(0)) root->setText(0, tr(msgCustomer));
  wizard->ApplyLanguage(languageIndex);
  editor->ApplyLanguage(languageIndex);
  statusDialog->ApplyLanguage(languageIndex);
}

// Totals come first because the list shows them. FillTree updates the buttons while editMode_ may
// still be 1 or 3, so SetEditMode(0) runs last and sets them for browsing.
void TfrmProposal::Reload() {
  if (wasShown && viewer_) viewer_->Hide();
  ComputeProposalTotals(shell_.store());
  wizard->FillClients();
  wizard->FillCategories();
  editor->FillClients();
  editor->FillCategories();
  FillTree();
  SetEditMode(0);
}

void TfrmProposal::DataChanged(int kind, int) {
  wizard->DataChanged(kind);
  editor->DataChanged(kind);
  // A contact renamed or deleted shows so in the tree and the list.
  if (kind == kChangedClients) {
    // FillTree resets the listed contact to 0, so it is saved first. If that contact has left the
    // tree, SelectContact changes nothing and the root stays selected with all rows.
    const int listed = listedClientId_;
    FillTree();
    SelectContact(listed);
  }
}

// Returns 1 for an operation this screen handles and 0 for the others.
int TfrmProposal::RunOperation(ScreenOp op, const ScreenOpArgs&) {
  switch (op) {
    case ScreenOp::ReloadFromTop:
      Reload();
      // Has to follow Reload, which selects the root. The id is kept afterwards, so later reloads
      // come back to the same contact until another is remembered.
      if (rememberedClientId_ != 0) SelectContact(rememberedClientId_);
      return 1;
    case ScreenOp::SessionCleared:
      // Forgotten before the reload, so that the next session does not open on a contact of the
      // last one.
      rememberedClientId_ = 0;
      wizard->Clear();
      Reload();
      return 1;
    default:
      return 0;
  }
}

void TfrmProposal::FillTree() {
  // Clearing the tree and choosing the root would each signal a new current item and list the
  // proposals again. With signals blocked, the list is filled once, by the call at the end.
  const QSignalBlocker quiet(TreeView1);
  TreeView1->clear();
  auto* root = new QTreeWidgetItem(TreeView1, {Q(Tr(msgCustomer))});
  root->setData(0, kClientRole, 0);
  root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  for (const TClient* c : ContactsWithProposals(shell_.store())) {
    auto* node = new QTreeWidgetItem(root, {Q(c->legalName)});
    node->setData(0, kClientRole, c->id);
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
  }
  TreeView1->expandAll();
  TreeView1->setCurrentItem(root);
  ListProposals(0);
}

// False when the tree is empty or the contact has no node; tree and list are then left as they
// were.
bool TfrmProposal::SelectContact(int clientId) {
  QTreeWidgetItem* root = TreeView1->topLevelItem(0);
  if (root == nullptr) return false;
  QTreeWidgetItem* found = clientId == 0 ? root : nullptr;
  for (int i = 0; found == nullptr && i < root->childCount(); ++i)
    if (root->child(i)->data(0, kClientRole).toInt() == clientId) found = root->child(i);
  if (found == nullptr) return false;
  // ListProposals is called directly instead of through the signal, so the rows are refreshed even
  // if the node was already current, when Qt would signal nothing.
  const QSignalBlocker quiet(TreeView1);
  TreeView1->setCurrentItem(found);
  ListProposals(clientId);
  return true;
}

// Ends with no row selected, so the buttons that need a proposal go off and the viewer is hidden
// until a row is chosen.
void TfrmProposal::ListProposals(int clientId) {
  listedClientId_ = clientId;
  FillList();
  listView()->clearSelection();
  listView()->setCurrentIndex(QModelIndex());
  UpdateButtons();
  ShowProposalPdf();
}

const TProposal* TfrmProposal::Selected() const { return rows_.Record(SelectedRow()); }

void TfrmProposal::UpdateButtons() {
  // Outside browsing the selection counts as none, which switches off delete, status and duplicate
  // in one go.
  const TProposal* p = editMode_ == 0 ? Selected() : nullptr;
  tbDelete->setEnabled(p != nullptr && CanModifyProposal(p->status));
  // Stays enabled in mode 3 because the same button leaves the editor.
  tbModify->setEnabled(editMode_ == 3 || (p != nullptr && CanModifyProposal(p->status)));
  tbStatus->setEnabled(p != nullptr && CanChangeStatus(p->status));
  tbDublicate->setEnabled(p != nullptr);
}

void TfrmProposal::ListView1SelectItem() {
  // The list is covered by the wizard or the editor then, and a change of selection must not touch
  // their buttons.
  if (editMode_ != 0) return;
  UpdateButtons();
  ShowProposalPdf();
}

// The one place that changes editMode_, so that buttons, tree and visible page stay in step.
// Create stays enabled in mode 1, where a second click leaves the wizard.
void TfrmProposal::SetEditMode(int mode) {
  editMode_ = mode;
  tbCreate->setChecked(mode == 1);
  tbModify->setChecked(mode == 3);
  tbCreate->setEnabled(mode != 3);
  tbPDFShow->setEnabled(mode == 0);
  TreeView1->setEnabled(mode == 0);
  centre_->setCurrentIndex(mode == 0 ? 0 : 1);
  if (mode == 1) mainStack_->setCurrentWidget(wizard);
  if (mode == 3) mainStack_->setCurrentWidget(editor);
  UpdateButtons();
  // Skipped while the screen is hidden, as during construction, so that it does not claim the
  // focus.
  if (mode == 0 && isVisible()) listView()->setFocus(Qt::OtherFocusReason);
}

void TfrmProposal::ShowProposalPdf() {
  const std::filesystem::path folder = LocalDataFolder() / "proposals";
  // With an error code these calls report failure instead of throwing. The test is whether the
  // folder exists afterwards, so one that was already there is fine.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    if (ScreenHost* host = Host()) host->ShowMessage(std::string(Tr(msgCanNotCreate)) + QString::fromStdU16String(folder.u16string()).toStdString());
    return;
  }
  if (viewer_ == nullptr) return;
  const TProposal* p = Selected();
  // All three conditions are needed for a page: button down, a proposal selected and browsing
  // mode.
  if (!tbPDFShow->isChecked() || p == nullptr || editMode_ != 0) {
    viewer_->Hide();
    return;
  }
  // Named by the proposal's id, so proposal 42 goes to proposals/42.pdf each time it is shown.
  const std::filesystem::path path = folder / (std::to_string(p->id) + ".pdf");
  // A page that cannot be drawn or shown leaves the list as it is.
  if (TfrmPDF(shell_.store(), LocalDataFolder()).PrintDocument(path, p, nullptr) && viewer_->Load(QString::fromStdU16String(path.u16string())))
    viewer_->Show();
  else
    viewer_->Hide();
}

// Works as a switch: from the wizard it returns to browsing, from the editor it does nothing.
void TfrmProposal::tbCreateClick() {
  if (editMode_ == 1) {
    SetEditMode(0);
    return;
  }
  if (editMode_ != 0) return;
  wizard->Clear();
  SetEditMode(1);
  wizard->cbCategories->setFocus(Qt::OtherFocusReason);
}

void TfrmProposal::tbModifyClick() {
  if (editMode_ == 3) {
    SetEditMode(0);
    return;
  }
  const TProposal* p = Selected();
  if (editMode_ != 0 || p == nullptr || !CanModifyProposal(p->status)) {
    // The click has already pressed the button down, so a refusal has to release it.
    tbModify->setChecked(false);
    return;
  }
  rememberedClientId_ = p->client_id;
  // The fields are loaded before the editor is brought to the front.
  editor->LoadProposal(*p);
  SetEditMode(3);
  editor->TreeView1->setFocus(Qt::OtherFocusReason);
}

void TfrmProposal::tbDeleteClick() {
  const TProposal* p = Selected();
  if (editMode_ != 0 || p == nullptr || !CanModifyProposal(p->status)) return;
  // Id and contact are copied so that nothing below depends on p after the question has been
  // answered.
  const int id = p->id;
  const int clientId = p->client_id;
  ScreenHost* host = Host();
  if (host == nullptr || !host->Confirm(Tr(msgAskDeleteProposal))) return;
  // Set before sending, so that the reload that follows finds the contact to return to.
  rememberedClientId_ = clientId;
  shell_.SendCommand(52, ProposalIdData(id));
}

// Unlike delete and modify, this asks nothing of the status: a proposal that may no longer be
// changed can still be copied.
void TfrmProposal::tbDublicateClick() {
  const TProposal* p = Selected();
  if (editMode_ != 0 || p == nullptr) return;
  const int id = p->id;
  const int clientId = p->client_id;
  ScreenHost* host = Host();
  if (host == nullptr || !host->Confirm(Tr(msgAskDuplicateProposal))) return;
  rememberedClientId_ = clientId;
  shell_.SendCommand(58, ProposalIdData(id));
}

void TfrmProposal::tbStatusClick() {
  const TProposal* p = Selected();
  if (editMode_ != 0 || p == nullptr || !CanChangeStatus(p->status)) return;
  statusDialog->Prepare(p->status);
  // open() returns at once; the answer arrives through the accepted connection made in the
  // constructor.
  statusDialog->open();
}

// Leaves any dialog or edit mode first, so the states can be asked for in any order. Returns the
// widget to show, or null for an unknown index or when no proposal fits.
QWidget* TfrmProposal::GalleryState(int index) {
  if (statusDialog->isVisible()) statusDialog->reject();
  if (editMode_ != 0) SetEditMode(0);
  const Store& store = shell_.store();
  // Goes through the rows as listed, so "first" depends on the current filter and order.
  auto selectFirst = [this](auto wanted) {
    for (int row = 0; row < RowCount(); ++row) {
      const TProposal* p = rows_.Record(row);
      if (p != nullptr && wanted(*p)) return SelectRowId(p->id);
    }
    return false;
  };
  if (index == 0) {
    tbCreateClick();
    // Two lines of the catalogue's first articles, one with a discount.
    const std::vector<const TCategories*> categories = CatalogueCategories(store);
    int added = 0;
    for (const TCategories* category : categories) {
      for (const TCategories* article : CategoryArticles(store, category->id)) {
        if (added == 2) break;
        wizard->cbCategories->setCurrentIndex(wizard->cbCategories->findData(category->id));
        // Setting the index from code does not emit activated, so the handler is called by hand.
        // It fills cbTypes, which has to happen before the article is looked up there.
        wizard->cbCategoriesSelect(wizard->cbCategories->currentIndex());
        wizard->cbTypes->setCurrentIndex(wizard->cbTypes->findData(article->id));
        wizard->cbTypesSelect(wizard->cbTypes->currentIndex());
        wizard->spinNumber->setValue(added == 0 ? 3 : 1);
        // The first line is 3 units without discount, the second 1 unit with type 2, a percentage,
        // of 10.
        wizard->cbDiscountType->setCurrentIndex(added == 0 ? 0 : 2);
        wizard->edtDiscount->setText(QStringLiteral("10"));
        wizard->memoDetails->setPlainText(added == 0 ? QStringLiteral("Première visite\nRapport écrit")
                                                     : QString());
        // An article whose line is refused is not counted, so the next one is tried until two
        // lines are in.
        if (wizard->CheckLine()) {
          wizard->btnAddJobClick();
          ++added;
        }
      }
    }
    wizard->edtResponsible->setText(QStringLiteral("Claire Dubois"));
    if (wizard->cbClients->count() > 0) wizard->cbClients->setCurrentIndex(0);
    return wizard;
  }
  if (index == 1) {
    if (selectFirst([](const TProposal& p) { return p.status == kProposalSent; }) ||
        selectFirst([](const TProposal& p) { return CanChangeStatus(p.status); })) {
      tbStatusClick();
      return statusDialog;
    }
    // With no proposal whose status can change, the editor is shown instead of the dialog.
    index = 2;
  }
  if (index == 2) {
    if (selectFirst([](const TProposal& p) { return CanModifyProposal(p.status); })) {
      tbModifyClick();
      return editor;
    }
    // Without a provisional proposal the editor is shown on the first one,
    // for its picture only: nothing can be sent from it in the gallery.
    if (const TProposal* first = rows_.Record(0)) {
      editor->LoadProposal(*first);
      SetEditMode(3);
      return editor;
    }
  }
  return nullptr;
}

}  // namespace velmora
