/*
 * Shows the invoices as a tree of contacts, a list filtered by the chosen contact, and a right
 * side holding a monthly chart or a PDF preview. BuildContactTree rebuilds figures_, the sums that
 * the tree, list columns, row colours, sorting and chart share; choosing a node then refills the
 * list and redraws the chart. editMode_ decides whether the list (0), the wizard (1) or the editor
 * (3) is active. Sending runs in order through tbStatusClick, FinishSending and ContinueSending,
 * with RollBackSending undoing a failure. Delete and duplicate only send a command; RunOperation
 * later refreshes the screen and goes back to rememberedContact_.
 */
#include "sales/invoices.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLegendMarker>
#include <QMenu>
#include <QScatterSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <system_error>

#include "platform/fileIo.h"
#include "platform/pdfViewer.h"
#include "sales/editJob.h"
#include "sales/invoiceStatusDlg.h"
#include "sales/invoiceWizard.h"
#include "sales/pdf.h"
#include "shell/dispatcher.h"
#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

inline constexpr MessagePair msgInvoicesCaption{"Invoices", "Factures"};
inline constexpr MessagePair msgDublicateHint{"Dupliquer la facture", "Dupliquer la facture"};
inline constexpr MessagePair msgStatusHint{"Changer le statut de la facture", "Changer le statut de la facture"};
inline constexpr MessagePair msgExternalInvoicing{
    "Cette fonction n'est pas activée car les factures sont gérées en externe.",
    "Cette fonction n'est pas activée car les factures sont gérées en externe."};
inline constexpr MessagePair msgDeleteQuestion{"Voulez-vous supprimer la facture sélectionnée ?",
                                               "Voulez-vous supprimer la facture sélectionnée ?"};
inline constexpr MessagePair msgDublicateQuestion{"Voulez-vous dupliquer la facture ?",
                                                  "Voulez-vous dupliquer la facture ?"};
inline constexpr MessagePair msgDateBeforeLastSent{"La date de la facture doit être ultérieure à la dernière facture envoyée",
                                                   "La date de la facture doit être ultérieure à la dernière facture envoyée"};
// RollBackSending puts this under the reason for the failure, so it must read well as a second
// line.
inline constexpr MessagePair msgSendingUndone{
    "The invoice stays provisional and keeps no number: send it again once the service can be reached.",
    "La facture reste provisoire et ne garde aucun numéro : envoyez-la de nouveau quand le service répond."};
inline constexpr MessagePair msgOutstanding{"Encours", "Encours"};
inline constexpr MessagePair msgInvoiced{"facturée", "facturée"};
inline constexpr MessagePair msgSentIsFinal{
    "A sent invoice can no longer be modified or deleted: a credit note corrects it.",
    "Une facture envoyée ne peut plus être modifiée ni supprimée : un avoir la corrige."};

// The lowest byte is red and the third is blue, the reverse of the usual RGB order. The chart's
// 16744448 is 0xFF8000, which gives red 0, green 128, blue 255.
QColor FromTColor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The column texts keep references to store and figures, so both must outlive the columns. Each
// cell builds its whole row with InvoiceRow and picks one entry, so the kInvCol constants must
// match the positions in that row.
std::vector<RecordColumn<TInvoice>> InvoiceColumns(const Store& store, const InvoiceFigures& figures) {
  struct Def {
    int col;
    const char* key;
    MessagePair caption;
    int width;
  };
  const Def defs[] = {
      {kInvColNumber, "number", {"Number", "Numéro"}, 80},
      {kInvColClient, "client", {"Customer", "Client"}, 160},
      {kInvColDate, "date", {"Date", "Date"}, 80},
      {kInvColDeadline, "deadline", {"Deadline", "Délai de règlement"}, 80},
      {kInvColProposal, "proposal", {"Proposal", "Devis"}, 60},
      {kInvColHT, "totalHT", {"Total HT", "Total HT"}, 90},
      {kInvColVAT, "totalVAT", {"Total TVA", "Total TVA"}, 80},
      {kInvColTTC, "totalTTC", {"Total TTC", "Total TTC"}, 90},
      {kInvColStatus, "status", {"Status", "Statut"}, 70},
      {kInvColType, "type", {"Type", "Type"}, 52},
      {kInvColOperationDate, "operationDate", {"Date d'operation", "Date d'operation"}, 80},
      {kInvColResponsible, "responsible", {"Responsable", "Responsable"}, 100},
      {kInvColToPay, "toPay", {"A payer ", "A payer "}, 70},
  };
  std::vector<RecordColumn<TInvoice>> out;
  for (const Def& d : defs) {
    const int col = d.col;
    auto text = [&store, &figures, col](const TInvoice& inv) {
      return InvoiceRow(store, inv, figures)[static_cast<size_t>(col)];
    };
    // Column ids are the kInvCol value plus one; SortedRows takes the one off again.
    RecordColumn<TInvoice> c = TextColumn<TInvoice>(col + 1, d.key, d.caption, text, d.width);
    // This is a range test on the constants: renumbering kInvColHT or kInvColTTC changes which
    // columns are right-aligned.
    if (col >= kInvColHT && col <= kInvColTTC) c.align = ColumnAlign::Right;
    if (col == kInvColToPay) c.align = ColumnAlign::Right;
    out.push_back(std::move(c));
  }
  return out;
}

// Paints the rows of overdue and partly paid invoices in their colours.
class RowColourDelegate : public QStyledItemDelegate {
 public:
  // The callback gets the row as the view shows it, not the row of the record list, and returns an
  // invalid colour for a row that keeps its normal look.
  RowColourDelegate(std::function<QColor(int)> colourOfViewRow, QObject* parent)
      : QStyledItemDelegate(parent), colour_(std::move(colourOfViewRow)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills the option from the model, so it has to come first or it could overwrite
    // the colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = colour_(index.row());
    if (!c.isValid()) return;
    option->backgroundBrush = c;
    // The light colours need dark text in every style.
    option->palette.setColor(QPalette::Text, Qt::black);
  }

 private:
  std::function<QColor(int)> colour_;
};

// Amounts below zero are drawn in red in the tree.
void SetTreeAmount(QTreeWidgetItem* item, int column, double value) {
  // The sign is read from the formatted text, so the red follows what the user sees and not the
  // raw double. The colour is never reset, which works because BuildContactTree makes new items
  // each time.
  const QString text = Q(FormatAmount(2, value));
  item->setText(column, text);
  item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  if (text.startsWith(QLatin1Char('-'))) item->setForeground(column, QColor(Qt::red));
}

}  // namespace

// The columns hold a reference to figures_, so it has to be changed in place, by Build or by
// assignment; the list then shows the new sums when it is next filled.
TfrmInvoices::TfrmInvoices(ShellServices& shell)
    : TfrmBase(shell), rows_(shell.store().periodInvoiceList, InvoiceColumns(shell.store(), figures_)) {
  setObjectName(QStringLiteral("frmInvoices"));
  moduleTag = 9;
  UseRecordList(rows_);
  printInvoice = [this](const fs::path& path, const TInvoice& inv, std::string* error) {
    return TfrmPDF(shell_.store(), LocalDataFolder()).PrintDocument(path, nullptr, &inv, error);
  };
  uploadInvoicePdf = [this](const std::string& path, int id) { return shell_.UploadInvoicePdf(path, id); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Texts stay empty here because ApplyLanguage sets them. The action is added to the screen as
  // well as to the toolbar: its shortcut context covers the widget that owns it and the children,
  // so with the toolbar alone the keys would work only while the focus is there.
  auto action = [this](const char* name, void (TfrmInvoices::*handler)(), QKeySequence key) {
    QAction* a = ToolBar1->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  tbCreate = action("tbCreate", &TfrmInvoices::tbCreateClick, QKeySequence(Qt::Key_Insert));
  tbPdfShow = action("tbPdfShow", &TfrmInvoices::tbPdfShowClick, QKeySequence(Qt::CTRL | Qt::Key_P));
  tbShowChart = action("tbShowChart", &TfrmInvoices::tbShowChartClick, QKeySequence(Qt::CTRL | Qt::Key_G));
  ToolBar1->addSeparator();
  tbDublicate = action("tbDublicate", &TfrmInvoices::tbDublicateClick, QKeySequence(Qt::CTRL | Qt::Key_D));
  tbModify = action("tbModify", &TfrmInvoices::tbModifyClick, QKeySequence(Qt::Key_F2));
  tbDelete = action("tbDelete", &TfrmInvoices::tbDeleteClick, QKeySequence(QKeySequence::Delete));
  tbStatus = action("tbStatus", &TfrmInvoices::tbStatusClick, QKeySequence(Qt::Key_F9));
  // The create and modify buttons mirror editMode_, and SetEditMode corrects their checks; the
  // other two hold the user's choice of preview and chart, which ArrangeRight reads.
  for (QAction* a : {tbCreate, tbPdfShow, tbShowChart, tbModify}) a->setCheckable(true);
  // setChecked does not emit triggered, so no handler runs before the widgets below exist.
  tbShowChart->setChecked(true);
  // With TabFocus the buttons can be reached by keyboard, while a mouse click leaves the focus
  // where it was, for example in the list.
  for (QAction* a : ToolBar1->actions())
    if (QWidget* button = ToolBar1->widgetForAction(a)) button->setFocusPolicy(Qt::TabFocus);
  top->addWidget(ToolBar1, 1);
  auto legend = [this](const char* name, std::uint32_t colour, const char* text) {
    auto* l = new QLabel(Q(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; padding: 2px 6px; }")
                         .arg(FromTColor(colour).name()));
    l->setAccessibleName(l->text());
    return l;
  };
  shapeDelay = legend("shapeDelay", kOverdueColour, "Délai de réglement dépassé");
  shapePartial = legend("shapePartial", kPartiallyPaidColour, "Partiellement payée");
  outer->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  dxTreeList1 = new QTreeWidget(split);
  dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
  dxTreeList1->setColumnCount(3);
  dxTreeList1->setRootIsDecorated(true);
  // With this policy the tree's own actions form its context menu, so adding the three sort orders
  // below is all the menu needs.
  dxTreeList1->setContextMenuPolicy(Qt::ActionsContextMenu);
  dxTreeList1->header()->setStretchLastSection(false);
  dxTreeList1->setColumnWidth(0, 150);
  dxTreeList1->setColumnWidth(1, 85);
  dxTreeList1->setColumnWidth(2, 85);
  dxTreeList1->setMinimumWidth(220);
  const char* orders[] = {"Tri par nom", "Tri par montant (encours)", "Tri par montant (facturée)"};
  for (int i = 0; i < 3; ++i) {
    auto* a = new QAction(Q(orders[i]), dxTreeList1);
    a->setObjectName(QStringLiteral("miOrder%1").arg(i + 1));
    // The modes handed to ContactOrder run from 1 to 3, in the order of the captions above.
    connect(a, &QAction::triggered, this, [this, i] { SetContactOrder(i + 1); });
    dxTreeList1->addAction(a);
    orderActions_.push_back(a);
  }
  // Every change of node made outside BuildContactTree comes through here, by the user or by
  // SelectRememberedContact. BuildContactTree blocks the signal and calls ListInvoices itself.
  connect(dxTreeList1, &QTreeWidget::currentItemChanged, this, [this] {
    ListInvoices(NodeContact());
    ShowChart();
  });
  split->addWidget(dxTreeList1);

  auto* middle = new QSplitter(Qt::Vertical, split);
  QTableView* view = CreateListView(middle);
  view->setObjectName(QStringLiteral("ListView1"));
  view->setItemDelegate(new RowColourDelegate(
      [this](int viewRow) -> QColor {
        // The view may be sorted, so the visible row has to be mapped to its record row first. The
        // colour is worked out with Now() at each paint and is not stored.
        const TInvoice* inv = rows_.Record(SourceRow(viewRow));
        if (inv == nullptr) return {};
        switch (RowColour(*inv, figures_, Now())) {
          case InvoiceRowColour::Overdue:
            return FromTColor(kOverdueColour);
          case InvoiceRowColour::PartiallyPaid:
            return FromTColor(kPartiallyPaidColour);
          default:
            return {};
        }
      },
      view));
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListView1SelectItem(); });
  // The mode test matters because tbModifyClick is a toggle: called in mode 3 it would close the
  // editor.
  connect(view, &QTableView::activated, this, [this] {
    if (editMode_ == 0 && tbModify->isEnabled()) tbModifyClick();
  });
  middle->addWidget(view);
  // Stays hidden until SetEditMode leaves mode 0; Embed moves the wizard or the editor into it.
  pnlControls = new QWidget(middle);
  pnlControls->setObjectName(QStringLiteral("pnlControls"));
  auto* controlsLayout = new QVBoxLayout(pnlControls);
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(pnlControls);
  pnlControls->hide();
  split->addWidget(middle);

  pnlRight = new QWidget(split);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  auto* rightLayout = new QVBoxLayout(pnlRight);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  pnlChart = new QWidget(pnlRight);
  pnlChart->setObjectName(QStringLiteral("pnlChart"));
  auto* chartLayout = new QVBoxLayout(pnlChart);
  Chart1 = new QChartView(new QChart, pnlChart);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);
  Chart1->setMinimumSize(320, 240);
  Chart1->setAccessibleName(Q(Tr(msgShowGraphics)));
  chartLayout->addWidget(Chart1, 1);
  auto* options = new QGroupBox(QStringLiteral("type de graphique"), pnlChart);
  auto* ol = new QHBoxLayout(options);
  auto check = [&](const char* name, const char* text) {
    auto* c = new QCheckBox(Q(text), options);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(c->text());
    ol->addWidget(c);
    return c;
  };
  cb3D = check("cb3D", "3 Dimensions");
  cbSidebar = check("cbSidebar", "Histogramme comparatif");
  cbMark1 = check("cbMark1", "Visualiser les valeurs (CA)");
  cbMark2 = check("cbMark2", "Visualiser les valeurs (encours)");
  connect(cb3D, &QCheckBox::toggled, this, [this] { ShowChart(); });
  connect(cbSidebar, &QCheckBox::toggled, this, [this] { ShowChart(); });
  // The two value options exclude each other. They listen to clicked, which setChecked does not
  // emit, so unticking the other box neither calls its handler nor draws the chart twice.
  connect(cbMark1, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbMark2->setChecked(false);
    ShowChart();
  });
  connect(cbMark2, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbMark1->setChecked(false);
    ShowChart();
  });
  chartLayout->addWidget(options);
  rightLayout->addWidget(pnlChart, 1);
  auto* viewerPanel = new QWidget(pnlRight);
  auto* viewerLayout = new QVBoxLayout(viewerPanel);
  viewerLayout->setContentsMargins(0, 0, 0, 0);
  bool missing = false;
  // viewer can be null from here on, so ShowViewer and ShowInvoicePdf test it before use.
  viewer = PdfViewer::CreateIn(viewerPanel, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  rightLayout->addWidget(viewerPanel, 1);
  pnlViewer_ = viewerPanel;
  pnlViewer_->hide();
  ShowViewer(false);
  split->addWidget(pnlRight);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 3);
  split->setStretchFactor(2, 2);
  split->setSizes({330, 560, 420});
  outer->addWidget(split, 1);
  auto* legendRow = new QHBoxLayout;
  legendRow->addWidget(shapeDelay);
  legendRow->addWidget(shapePartial);
  legendRow->addStretch(1);
  outer->addLayout(legendRow);
  setTabOrder(dxTreeList1, view);

  statusDlg_ = new TfrmInvoiceStatusDlg(this);
  // The dialog does not block: sending goes on in ContinueSending when the user accepts, and a
  // cancel drops the waiting number. -1 means that no number is waiting.
  connect(statusDlg_, &QDialog::accepted, this, [this] { ContinueSending(); });
  connect(statusDlg_, &QDialog::rejected, this, [this] { pendingNumber_ = -1; });

  // These calls come last because they reach the toolbar actions, the list, the tree and the
  // panels created above.
  SetEditMode(0);
  DisableRowButtons();
  ApplyLanguage(LanguageIndex());
}

// Null when the main window is not a ScreenHost. Messages are then dropped, and delete and
// duplicate do nothing because they cannot be confirmed.
ScreenHost* TfrmInvoices::Host() const { return dynamic_cast<ScreenHost*>(shell_.window()); }

void TfrmInvoices::Say(std::string_view text) const {
  if (ScreenHost* host = Host()) host->ShowMessage(text);
}

// Null when the shell has no such screen, so callers have to test the result, as they do for
// editor().
TfrmInvoiceWizard* TfrmInvoices::wizard() const {
  return dynamic_cast<TfrmInvoiceWizard*>(shell_.screen(kScreenInvoiceWizard));
}
TfrmEditJob* TfrmInvoices::editor() const { return dynamic_cast<TfrmEditJob*>(shell_.screen(kScreenEditJob)); }

void TfrmInvoices::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(msgInvoicesCaption[languageIndex]));
  const struct {
    QAction* action;
    MessagePair hint;
  } hints[] = {{tbShowChart, msgShowGraphics}, {tbCreate, msgCreateFacture},   {tbPdfShow, msgShowInvoicePdf},
               {tbDelete, msgDeleteInvoice},   {tbModify, msgModifyInvoice},   {tbDublicate, msgDublicateHint},
               {tbStatus, shell_.store().currentSubscriber.internal_invoice ? msgStatusHint : msgExternalInvoicing}};
  for (const auto& h : hints) {
    const QString key = h.action->shortcut().toString(QKeySequence::NativeText);
    h.action->setText(Q(h.hint[languageIndex]));
    h.action->setToolTip(Q(h.hint[languageIndex]) + (key.isEmpty() ? QString() : QStringLiteral(" (") + key + QLatin1Char(')')));
  }
  // The caption stays the normal one even for external invoicing; only the tooltip set in the loop
  // explains why the function is not available.
  tbStatus->setText(Q(msgStatusHint[languageIndex]));
  dxTreeList1->setHeaderLabels({Q(msgCustomer[languageIndex]), Q(msgOutstanding[languageIndex]),
                                Q(msgInvoiced[languageIndex])});
  dxTreeList1->setAccessibleName(Q(msgCustomer[languageIndex]));
  if (QTreeWidgetItem* root = dxTreeList1->topLevelItem(0)) root->setText(0, Q(msgCustomer[languageIndex]));
}

// 0 means all contacts. It comes from the root node and also when nothing is current.
int TfrmInvoices::NodeContact() const {
  const QTreeWidgetItem* item = dxTreeList1->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

const TInvoice* TfrmInvoices::SelectedInvoice() const { return rows_.Record(SelectedRow()); }

// The order matters: the totals are computed in the store before BuildContactTree derives figures_
// from it, and the chart comes last because it needs a current node and those figures.
void TfrmInvoices::Reload() {
  if (wasShown) ShowViewer(false);
  ComputeInvoiceTotals(shell_.store());
  BuildContactTree();
  SetEditMode(0);
  DisableRowButtons();
  ApplyLanguage(LanguageIndex());
  ArrangeRight();
  ShowChart();
}

// Only a change of clients matters here, as it can alter the names and their order; recomputed
// invoice totals arrive through RunOperation.
void TfrmInvoices::DataChanged(int kind, int) {
  if (kind != kChangedClients) return;
  BuildContactTree();
}

// Rebuilds the sums, the tree and the list, but not the chart: a caller that needs the chart fresh
// calls ShowChart afterwards.
void TfrmInvoices::BuildContactTree() {
  const Store& store = shell_.store();
  figures_.Build(store);
  // Read before clear() removes the item that holds the id.
  const int keep = NodeContact();
  // Without the block, clearing the tree and setting the current item would each refill the list
  // and redraw the chart while the tree is half built.
  dxTreeList1->blockSignals(true);
  dxTreeList1->clear();
  auto* root = new QTreeWidgetItem(dxTreeList1, {Q(Tr(msgCustomer))});
  root->setData(0, Qt::UserRole, 0);
  SetTreeAmount(root, 1, TreeOutstanding(figures_.Sums(0)));
  SetTreeAmount(root, 2, TreeInvoiced(figures_.Sums(0)));
  QTreeWidgetItem* current = root;
  for (const TClient* c : ContactOrder(store, contactOrder_, figures_)) {
    const auto& sums = figures_.Sums(c->id);
    // Contacts without invoices get no node. If the contact chosen before is now one of them,
    // current stays on the root and the list shows all invoices.
    if (sums.count == 0) continue;
    auto* item = new QTreeWidgetItem(root, {Q(c->legalName)});
    item->setData(0, Qt::UserRole, c->id);
    SetTreeAmount(item, 1, TreeOutstanding(sums));
    SetTreeAmount(item, 2, TreeInvoiced(sums));
    if (c->id == keep) current = item;
  }
  dxTreeList1->expandAll();
  dxTreeList1->setCurrentItem(current);
  dxTreeList1->blockSignals(false);
  // Does by hand what the blocked signal would have done for the list.
  ListInvoices(NodeContact());
}

void TfrmInvoices::SetContactOrder(int mode) {
  contactOrder_ = mode;
  BuildContactTree();
  ShowChart();
}

// Refilling changes the rows, so the row buttons are switched off until an invoice is selected
// again. The filter keeps its own copy of the id and does not depend on the tree item.
void TfrmInvoices::ListInvoices(int contactId) {
  listedContact_ = contactId;
  if (contactId == 0)
    rows_.SetFilter({});
  else
    rows_.SetFilter([contactId](const TInvoice& inv) { return inv.client_id == contactId; });
  FillList();
  DisableRowButtons();
}

// Returns the order as positions in the current rows. A row without a record is given the empty
// invoice instead of being left out, so position i in records is still row i; dropping one would
// shift all later rows.
std::vector<int> TfrmInvoices::SortedRows(int columnId, bool ascending) const {
  std::vector<const TInvoice*> records(static_cast<size_t>(rows_.RowCount()), nullptr);
  // Static, so that the pointers put into records stay valid, and never changed.
  static const TInvoice gone{};
  for (int i = 0; i < rows_.RowCount(); ++i) {
    const TInvoice* r = rows_.Record(i);
    records[static_cast<size_t>(i)] = r ? r : &gone;
  }
  return SortInvoices(shell_.store(), records, columnId - 1, ascending, figures_);
}

void TfrmInvoices::DisableRowButtons() {
  for (QAction* a : {tbDelete, tbStatus, tbModify, tbDublicate}) a->setEnabled(false);
  // In mode 3 this button is the way back to the list, so it has to stay usable.
  if (editMode_ == 3) tbModify->setEnabled(true);
}

void TfrmInvoices::ListView1SelectItem() {
  // While a form is open the buttons belong to SetEditMode, and a change of selection must not
  // alter them.
  if (editMode_ != 0) return;
  const TInvoice* inv = SelectedInvoice();
  if (inv == nullptr) {
    DisableRowButtons();
    return;
  }
  tbPdfShow->setEnabled(true);
  tbDelete->setEnabled(CanDeleteInvoice(*inv));
  // Both conditions are needed: with external invoicing the button stays off whatever the state of
  // the invoice.
  tbStatus->setEnabled(shell_.store().currentSubscriber.internal_invoice && CanSendInvoice(*inv));
  tbModify->setEnabled(CanModifyInvoice(*inv));
  tbDublicate->setEnabled(true);
  // A greyed button says why.
  const bool final = !CanModifyInvoice(*inv);
  tbModify->setToolTip(Q(final ? Tr(msgSentIsFinal) : Tr(msgModifyInvoice)));
  tbDelete->setToolTip(Q(final ? Tr(msgSentIsFinal) : Tr(msgDeleteInvoice)));
  // Does nothing unless the preview button is checked, so moving through the list prints no files
  // when the preview is off.
  ShowInvoicePdf();
}

// 0 is the list, 1 the wizard, 3 the editor. It shows or hides the panel but puts no form in it;
// tbCreateClick and tbModifyClick do that with Embed just after.
void TfrmInvoices::SetEditMode(int mode) {
  editMode_ = mode;
  // The wizard and the editor need the width of the chart and the preview.
  ArrangeRight();
  // Sets the checks from the mode whatever the click did to them. setChecked emits no triggered,
  // so the click handlers are not called again.
  tbCreate->setChecked(mode == 1);
  tbModify->setChecked(mode == 3);
  tbCreate->setEnabled(mode != 3);
  // The sizes are set only when the panel comes up from hidden, so going straight from one form to
  // the other keeps a split the user has moved.
  if (mode != 0 && pnlControls->isHidden()) {
    // Most of the height to the form, a few rows of the list above it.
    pnlControls->show();
    // A height of 801 gives 200 for the list and 601 for the form; taking the second from the
    // first keeps the sum exact despite the integer division.
    if (auto* column = qobject_cast<QSplitter*>(pnlControls->parentWidget()))
      column->setSizes({column->height() / 4, column->height() - column->height() / 4});
  }
  if (mode == 0) pnlControls->hide();
  // List and tree are locked while a form is open, so the user cannot change the selected invoice
  // or contact under it.
  if (QTableView* view = listView()) view->setEnabled(mode == 0);
  dxTreeList1->setEnabled(mode == 0);
}

// Moves the form into the panel on its first use and leaves it there. setParent hides a widget,
// which is why show() has to follow.
void TfrmInvoices::Embed(TfrmBase* form) {
  if (form == nullptr) return;
  if (form->parentWidget() != pnlControls) {
    form->setParent(pnlControls);
    pnlControls->layout()->addWidget(form);
  }
  // The first call connects both forms, and the flag keeps later calls from connecting them again.
  // The contact they report is the one SelectRememberedContact looks for.
  if (!embedded_) {
    embedded_ = true;
    if (TfrmInvoiceWizard* w = wizard())
      connect(w, &TfrmInvoiceWizard::submitted, this, [this](int contact) { rememberedContact_ = contact; });
    if (TfrmEditJob* e = editor())
      connect(e, &TfrmEditJob::submitted, this, [this](int contact) { rememberedContact_ = contact; });
  }
  // Both forms end up in the same layout, so the other one is hidden or they would share the
  // height.
  for (QWidget* other : {static_cast<QWidget*>(wizard()), static_cast<QWidget*>(editor())})
    if (other && other != form && other->parentWidget() == pnlControls) other->hide();
  form->show();
}

// A second click while the wizard is open closes it, so callers that want it open have to start
// from mode 0.
void TfrmInvoices::tbCreateClick() {
  if (editMode_ == 1) {
    SetEditMode(0);
    return;
  }
  TfrmInvoiceWizard* w = wizard();
  if (w == nullptr) return;
  SetEditMode(1);
  Embed(w);
  // Clear keeps the check boxes, so the focus goes to the categories when the invoice has its own
  // lines, and otherwise to the button that selects a proposal.
  w->Clear();
  (w->chBoxCreate->isChecked() ? static_cast<QWidget*>(w->lineEditor->cbCategories)
                               : static_cast<QWidget*>(w->btnProposalSelect))
      ->setFocus();
}

void TfrmInvoices::tbModifyClick() {
  if (editMode_ == 3) {
    SetEditMode(0);
    return;
  }
  const TInvoice* inv = SelectedInvoice();
  TfrmEditJob* e = editor();
  if (inv == nullptr || e == nullptr || !CanModifyInvoice(*inv)) {
    // The click has already checked the button, so it is unchecked by hand when no editor opens.
    tbModify->setChecked(false);
    return;
  }
  rememberedContact_ = inv->client_id;
  SetEditMode(3);
  Embed(e);
  e->LoadInvoice(*inv);
  e->lineEditor->cbCategories->setFocus();
}

void TfrmInvoices::tbDeleteClick() {
  const TInvoice* inv = SelectedInvoice();
  if (inv == nullptr || editMode_ != 0 || !CanDeleteInvoice(*inv)) return;
  // Copied before the question so that inv is not used after it: a pointer into the store could go
  // stale if the data changes while the question is open.
  const int id = inv->id;
  const int contact = inv->client_id;
  ScreenHost* host = Host();
  if (host == nullptr || !host->Confirm(Tr(msgDeleteQuestion))) return;
  rememberedContact_ = contact;
  // Nothing is removed here; the row stays in the list until the screen is refreshed.
  shell_.SendCommand(62, InvoiceIdData(id));
}

void TfrmInvoices::tbDublicateClick() {
  const TInvoice* inv = SelectedInvoice();
  // Unlike delete and modify there is no test of the invoice's state, so a sent one can be
  // duplicated too.
  if (inv == nullptr || editMode_ != 0) return;
  const int id = inv->id;
  const int contact = inv->client_id;
  ScreenHost* host = Host();
  if (host == nullptr || !host->Confirm(Tr(msgDublicateQuestion))) return;
  rememberedContact_ = contact;
  shell_.SendCommand(68, InvoiceIdData(id));
}

// First step of sending. The dialog is only prepared with the invoice; it opens in FinishSending,
// once the last number is known, because the new number is derived from it.
void TfrmInvoices::tbStatusClick() {
  if (!shell_.store().currentSubscriber.internal_invoice) {
    Say(Tr(msgExternalInvoicing));
    return;
  }
  const TInvoice* inv = SelectedInvoice();
  if (inv == nullptr || !CanSendInvoice(*inv)) return;
  if (!DateAfterLastSent(shell_.store(), *inv)) {
    Say(Tr(msgDateBeforeLastSent));
    return;
  }
  statusDlg_->Prepare(*inv);
  shell_.SendCommand(66, "");
}

// Returns an empty path and fills error on failure, so callers test the path. The result of
// create_directories is not used: is_directory decides, which also covers a folder that was
// already there.
fs::path TfrmInvoices::InvoicesFolder(std::string& error) const {
  const fs::path folder = LocalDataFolder() / "invoices";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    error = "Can not create " + PathToUtf8(folder);
    return {};
  }
  return folder;
}

void TfrmInvoices::FinishSending(int lastNumber) {
  pendingNumber_ = lastNumber;
  // The invoice can be gone from the store by the time the number arrives; the dialog then does
  // not open.
  if (shell_.store().FindInvoice(statusDlg_->invoiceId()) == nullptr) return;
  statusDlg_->open();
}

void TfrmInvoices::ContinueSending() {
  const int lastNumber = pendingNumber_;
  // Taken and reset at once, so one number serves one attempt and a later accept cannot use it
  // again.
  pendingNumber_ = -1;
  const int id = statusDlg_->invoiceId();
  // Looked up and tested again because the dialog does not block, and the store may have changed
  // while it was open.
  TInvoice* inv = shell_.store().FindInvoice(id);
  if (inv == nullptr || lastNumber < 0 || !CanSendInvoice(*inv)) return;
  std::string error;
  const fs::path folder = InvoicesFolder(error);
  if (folder.empty()) {
    Say(error);
    return;
  }
  // Filed by id and not by number, under the name ShowInvoicePdf uses, so a new print replaces the
  // earlier file.
  const fs::path path = folder / (std::to_string(id) + ".pdf");
  // Kept for RollBackSending. Number and status go into the store record before the upload is
  // known to succeed, because printInvoice reads them from that record.
  const std::string oldNumber = inv->number;
  const int oldStatus = inv->status;
  // The PDF must carry the number it is filed under.
  inv->number = NextInvoiceNumber(lastNumber);
  inv->status = kInvoiceSent;
  rememberedContact_ = inv->client_id;
  if (!printInvoice(path, *inv, &error)) {
    RollBackSending(id, oldNumber, oldStatus, error);
    return;
  }
  if (!uploadInvoicePdf(PathToUtf8(path), id)) {
    RollBackSending(id, oldNumber, oldStatus, "Can not upload inovice " + NextInvoiceNumber(lastNumber));
    return;
  }
  // Reached only when both print and upload worked; the new number and status then stay in the
  // record.
  shell_.HandleInvoiceUploadAnswer(PathToUtf8(path));
}

void TfrmInvoices::RollBackSending(int invoiceId, const std::string& number, int status, const std::string& why) {
  // The service did not file the PDF: a number kept here would be one the
  // service does not have, and the next send would skip or repeat it.
  if (TInvoice* inv = shell_.store().FindInvoice(invoiceId)) {
    inv->number = number;
    inv->status = status;
  }
  // figures_ is derived from the store, so it is rebuilt before the list is filled from it.
  // Filling can lose the selection, so the invoice is selected again afterwards.
  figures_.Build(shell_.store());
  FillList();
  SelectRowId(invoiceId);
  Say(why + "\n" + std::string(Tr(msgSendingUndone)));
}

// Setting a new current item fires the tree's signal, which fills the list and draws the chart. Qt
// emits nothing if that item is already current. When the contact has no node, the current node's
// list is filled again instead.
void TfrmInvoices::SelectRememberedContact() {
  for (int i = 0; QTreeWidgetItem* root = dxTreeList1->topLevelItem(0); ++i) {
    if (i >= root->childCount()) break;
    if (root->child(i)->data(0, Qt::UserRole).toInt() == rememberedContact_) {
      dxTreeList1->setCurrentItem(root->child(i));
      return;
    }
  }
  ListInvoices(NodeContact());
}

// Returns 1 when the operation was handled here and 0 when it was not.
int TfrmInvoices::RunOperation(ScreenOp op, const ScreenOpArgs& args) {
  switch (op) {
    case ScreenOp::RecomputeAndFill:
      ComputeInvoiceTotals(shell_.store());
      BuildContactTree();
      return 1;
    case ScreenOp::RefreshDetails:
    case ScreenOp::RefreshButtons:
      // Closes an open form first, which unlocks the list and tree before the contact is selected.
      SetEditMode(0);
      SelectRememberedContact();
      ShowChart();
      return 1;
    case ScreenOp::FinishSending:
      // args.a carries the last invoice number, from which the next one is made.
      FinishSending(args.a);
      return 1;
    case ScreenOp::SessionCleared:
      dxTreeList1->clear();
      rememberedContact_ = 0;
      // Assigned in place because the list columns keep a reference to this object; FillList comes
      // after it so that no old sums are shown.
      figures_ = InvoiceFigures();
      FillList();
      ShowViewer(false);
      return 1;
    default:
      return 0;
  }
}

// The right side shows only in list mode and when at least one of its two buttons is checked. This
// can hide the viewer but never shows it: ShowInvoicePdf does that once a file is loaded.
void TfrmInvoices::ArrangeRight() {
  const bool pdf = tbPdfShow->isChecked(), chart = tbShowChart->isChecked();
  pnlRight->setVisible((pdf || chart) && editMode_ == 0);
  pnlChart->setVisible(chart);
  if (!pdf) ShowViewer(false);
}

void TfrmInvoices::ShowViewer(bool show) {
  if (viewer) viewer->setVisible(show);
  // Without a viewer its panel stays hidden and leaves the room to the chart.
  if (pnlViewer_) pnlViewer_->setVisible(show && viewer != nullptr);
}

void TfrmInvoices::tbPdfShowClick() {
  ArrangeRight();
  if (tbPdfShow->isChecked()) ShowInvoicePdf();
}

void TfrmInvoices::tbShowChartClick() {
  ArrangeRight();
  if (tbShowChart->isChecked()) ShowChart();
}

void TfrmInvoices::ShowInvoicePdf() {
  if (!tbPdfShow->isChecked() || viewer == nullptr) return;
  const TInvoice* inv = SelectedInvoice();
  if (inv == nullptr) return;
  std::string error;
  const fs::path folder = InvoicesFolder(error);
  if (folder.empty()) {
    Say(error);
    return;
  }
  // The preview takes the chart's place; ShowChart makes the opposite switch.
  pnlChart->hide();
  const TScandoc* doc = shell_.store().FindScandocByInvoice(inv->id);
  fs::path path;
  // A provisional invoice, or one without a stored document, is printed anew from the current
  // data. Otherwise the stored document is shown: invoice 12 gives invoices/12.pdf in the first
  // case, and with document 40 it gives 40.pdf in the data folder.
  if (inv->status == kInvoiceProvisional || doc == nullptr) {
    path = folder / (std::to_string(inv->id) + ".pdf");
    printInvoice(path, *inv, &error);
  } else {
    path = LocalDataFolder() / (std::to_string(doc->id) + ".pdf");
  }
  // The result of printInvoice is not tested, so this check is what keeps a missing or unusable
  // file from being loaded.
  if (!IsPdfFile(path)) {
    ShowViewer(false);
    return;
  }
  viewer->Load(PathToUtf8(path));
  ShowViewer(true);
}

void TfrmInvoices::ShowChart() {
  // The current item is missing when the tree is empty, as after the session is cleared.
  if (!tbShowChart->isChecked() || dxTreeList1->currentItem() == nullptr) return;
  const MonthlySeries s = InvoiceMonthlySeries(shell_.store(), NodeContact(), figures_);
  QChart* chart = Chart1->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    // removeAxis hands the axis back to the caller, so it has to be deleted here, whereas
    // removeAllSeries deletes the series itself.
    chart->removeAxis(axis);
    delete axis;
  }
  auto* paid = new QBarSet(QStringLiteral("Payee"));
  paid->setColor(FromTColor(16744448));
  auto* sent = new QBarSet(QStringLiteral("Envoyee"));
  sent->setColor(Qt::red);
  auto* sum = new QScatterSeries;
  sum->setName(QStringLiteral("CA"));
  sum->setColor(Qt::darkGreen);
  sum->setMarkerSize(7);
  QStringList months;
  // Both start at zero, so the axis always includes the zero line.
  double top = 0.0, bottom = 0.0;
  for (size_t m = 0; m < 12; ++m) {
    *paid << s.paid[m];
    *sent << s.outstanding[m];
    // The category axis centres its categories on whole numbers from 0, so x = m puts the dot over
    // the bars of that month.
    sum->append(static_cast<qreal>(m), s.total[m]);
    months << Q(ShortMonthName(s.calendarMonth[m], LanguageIndex()));
    top = std::max({top, s.total[m], s.paid[m], s.outstanding[m]});
    bottom = std::min({bottom, s.paid[m], s.outstanding[m], s.total[m]});
  }
  // Ticked, the two sets stand side by side; otherwise they are stacked.
  QAbstractBarSeries* bars = cbSidebar->isChecked() ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                                    : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
  bars->append(paid);
  bars->append(sent);
  if (cbMark2->isChecked()) {
    bars->setLabelsVisible(true);
    // Labels are switched on for the whole series, so those of the paid set are made transparent
    // to leave only the outstanding values readable.
    paid->setLabelColor(Qt::transparent);
    sent->setLabelColor(Qt::black);
  }
  sum->setPointLabelsVisible(cbMark1->isChecked());
  sum->setPointLabelsFormat(QStringLiteral("@yPoint"));
  chart->addSeries(bars);
  chart->addSeries(sum);
  auto* axisX = new QBarCategoryAxis;
  axisX->append(months);
  auto* axisY = new QValueAxis;
  // With values from 0 to 1000 the axis runs to 1100, leaving room above the highest mark. If
  // everything is zero it runs from 0 to 1, since an empty range could not be drawn.
  axisY->setRange(bottom, top > bottom ? top * 1.1 : bottom + 1.0);
  axisY->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(sum)}) {
    // A series can be attached only to an axis the chart already has, so this follows addAxis and
    // addSeries.
    series->attachAxis(axisX);
    series->attachAxis(axisY);
  }
  // The sum's dots stay out of the legend.
  const auto markers = chart->legend()->markers(sum);
  for (auto* marker : markers) marker->setVisible(false);
  chart->setDropShadowEnabled(cb3D->isChecked());
  chart->setAnimationOptions(QChart::NoAnimation);
  // The chart replaces the preview although the preview button may stay checked; the next selected
  // invoice brings the preview back.
  ShowViewer(false);
  pnlChart->show();
  ArrangeRight();
}

// Puts the screen in a given state and returns the widget to look at: 0 the wizard, 1 the status
// dialog, 2 the editor. Null for another index, and for 2 when no provisional invoice is listed.
// It starts from mode 0 because the create and modify handlers are toggles and would otherwise
// close an open form.
QWidget* TfrmInvoices::GalleryState(int index) {
  SetEditMode(0);
  statusDlg_->hide();
  // A provisional invoice when there is one: the one a user sends or edits.
  int provisional = -1;
  // Stops at the first match; -1 remains when there is none.
  for (int row = 0; row < RowCount() && provisional < 0; ++row)
    if (const TInvoice* inv = rows_.Record(row); inv && inv->status == kInvoiceProvisional) provisional = row;
  if (index == 0) {
    tbCreateClick();
    return this;
  }
  if (index == 1) {
    // Falls back to the first row, so the dialog can be prepared with some invoice whenever the
    // list has one.
    if (RowCount() > 0) SelectRowId(RowId(provisional >= 0 ? provisional : 0));
    if (const TInvoice* inv = SelectedInvoice()) statusDlg_->Prepare(*inv);
    statusDlg_->show();
    return statusDlg_;
  }
  if (index == 2 && provisional >= 0) {
    SelectRowId(RowId(provisional));
    tbModifyClick();
    return editor();
  }
  return nullptr;
}

// Runs during static initialisation, so the screen is known before main starts; the variable
// exists only to make that call. The factory creates the screen later, when the shell services are
// there to pass in.
static const bool registered =
    RegisterScreen(kScreenInvoices, [](ShellServices& s) -> TfrmBase* { return new TfrmInvoices(s); });

}  // namespace velmora
