/*
 * Shows the sales catalogue as a tree and, beside it, where the selected entry is used. A change
 * of current row runs ShowInvoicesOfEntry, which lists the period's invoices and fills two monthly
 * charts; picking an invoice swaps the charts for its lines in the same stack. Editing is governed
 * by mode_: EnterMode prepares and opens the editor, and SetMode aligns the buttons, the tree and
 * the dialog with the mode. Rows carry only ids and the data is read from the shell's store at
 * each refresh, so DataChanged and Reload rebuild the tree rather than patch it.
 */
#include "sales/categories.h"
#include "shell/qtText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "protocol/store.h"
#include "sales/categoryEditor.h"
#include "sales/linesGridView.h"
#include "sales/totals.h"
#include "shell/dispatcher.h"
#include "shell/screenHost.h"

namespace velmora {

namespace {

// Runs during static initialisation and hands RegisterScreen a factory, so the shell need not name
// the class.
const bool registered =
    RegisterScreen(kScreenCategories, [](ShellServices& s) { return new TfrmCategories(s); });

// Holds the entry id in column 0 of a tree row and the invoice id in column 0 of the invoice list;
// the other columns carry none.
constexpr int kIdRole = Qt::UserRole + 1;

constexpr MessagePair capScreen{"Categories and articles", "Catégories et articles"};
constexpr MessagePair capNewCategory{"New category", "Nouvelle catégorie"};
constexpr MessagePair capNewArticle{"New article", "Nouvel article"};
constexpr MessagePair capModify{"Modify", "Modifier"};
constexpr MessagePair capDelete{"Delete", "Supprimer"};
constexpr MessagePair hintCreate{"Create a new category (Ctrl+Shift+N)", "Créer une nouvelle catégorie (Ctrl+Maj+N)"};
constexpr MessagePair hintCreateSub{"Create a new article in the category (Ctrl+N)",
                                    "Créer un nouvel article dans la catégorie (Ctrl+N)"};
constexpr MessagePair hintModify{"Modify a category or an article (F2)",
                                 "Modifier les caractéristiques d'une catégorie ou d'un article (F2)"};
constexpr MessagePair hintDelete{"Delete a category or an article (Del)", "Supprimer une catégorie ou un article (Suppr)"};
constexpr MessagePair capSearch{"Search the catalogue", "Rechercher dans le catalogue"};
constexpr MessagePair capTree{"Catalogue", "Catalogue"};
constexpr MessagePair capInvoices{"Invoices of the period using the entry",
                                  "Factures de l'exercice utilisant l'entrée"};
constexpr MessagePair capLines{"Lines of the invoice", "Lignes de la facture"};
constexpr MessagePair colTree[] = {{"Category/Article", "Catégorie/Article"},
                                   {"VAT", "TVA"},
                                   {"Unit Price", "Prix unitaire"},
                                   {"Unit type", "Unité"},
                                   {"Code", "Code"}};
constexpr MessagePair colInvoices[] = {{"Invoice Reference", "Référence facture"},
                                       {"Date", "Date"},
                                       {"Category/Article Amount", "Montant HT Catégorie/Article"}};
constexpr MessagePair chartCount{"Nombre de factures", "Nombre de factures"};
constexpr MessagePair chartAmount{"Montant par catégorie ou article", "Montant par catégorie ou article"};

QString T(const MessagePair& pair) { return Q(Tr(pair)); }

QToolButton* ToolButton(QToolBar* bar, const char* name, bool checkable) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setCheckable(checkable);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setFocusPolicy(Qt::StrongFocus);
  bar->addWidget(b);
  return b;
}

void Name(QToolButton* b, const MessagePair& caption, const MessagePair& hint) {
  b->setText(T(caption));
  b->setToolTip(T(hint));
  b->setAccessibleName(T(caption));
  b->setAccessibleDescription(T(hint));
}

QChartView* BarChart(QWidget* parent, const char* name) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(2, 2, 2, 2));
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(150);
  view->setFocusPolicy(Qt::TabFocus);
  return view;
}

// One bar per month; the values written on the bars when asked.
template <class Values>
void FillBars(QChartView* view, const QString& title, const Values& values, const std::array<std::string, 12>& labels,
              const QColor& colour, bool marked) {
  QChart* chart = view->chart();
  // removeAllSeries deletes the old series with their bar sets, but removeAxis hands ownership
  // back, so the axes are deleted here; otherwise each refill would leak two.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(title);
  auto* set = new QBarSet(title);
  set->setColor(colour);
  double top = 0;
  QStringList months;
  QString spoken;
  for (size_t i = 0; i < 12; ++i) {
    const double v = static_cast<double>(values[i]);
    *set << v;
    top = std::max(top, v);
    months << Q(labels[i]);
    if (v != 0) spoken += Q(labels[i]) + QStringLiteral(" ") + QString::number(v, 'f', marked ? 2 : 0) + QStringLiteral("; ");
  }
  auto* series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(marked);
  if (marked) {
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    set->setLabelColor(chart->titleBrush().color());
  }
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(months);
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  x->setLabelsFont(small);
  auto* y = new QValueAxis;
  y->setLabelsFont(small);
  y->setLabelFormat(QStringLiteral("%.0f"));
  // With no bar above zero the scale would have no height, so a fixed 0 to 1 is used.
  if (top <= 0) {
    y->setRange(0, 1);
    y->setTickCount(2);
  } else if (marked) {
    // Room above the highest bar for its value.
    y->setRange(0, top * 1.2);
    y->applyNiceNumbers();
  } else {
    // Whole counts: one tick per invoice up to a handful, then nice steps.
    const int most = std::max(1, static_cast<int>(std::ceil(top)));
    // Above 5 the top is rounded up to a multiple of 5 and cut into five steps, which keeps the
    // ticks whole: 7 gives 7 + (5 - 2) % 5 = 10, with ticks at 0, 2, 4, 6, 8 and 10. The outer % 5
    // leaves 10 at 10 instead of raising it to 15. Up to 5 there is one tick per unit: 3 gives 0,
    // 1, 2, 3.
    y->setRange(0, most <= 5 ? most : most + (5 - most % 5) % 5);
    y->setTickCount(most <= 5 ? most + 1 : 6);
  }
  // Both axes, like the series above, must belong to the chart before attachAxis, which refuses an
  // axis or series from outside it.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  // What the bars show, for a screen reader.
  view->setAccessibleName(title);
  view->setAccessibleDescription(spoken.isEmpty() ? QStringLiteral("-") : spoken);
}

}  // namespace

// Builds the widgets first, then connects them, then applies the language and the mode, since both
// act on the widgets created above. The tree is not filled here; it stays empty until Reload,
// DataChanged or a change of the search text.
TfrmCategories::TfrmCategories(ShellServices& shell) : TfrmBase(shell) {
  (void)registered;
  setObjectName(QStringLiteral("frmCategories"));
  moduleTag = 12;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  tbCreate = ToolButton(bar, "tbCreate", true);
  tbCreateSub = ToolButton(bar, "tbCreateSub", true);
  tbModify = ToolButton(bar, "tbModify", true);
  tbDelete = ToolButton(bar, "tbDelete", false);
  bar->addSeparator();
  edtSearch = new QLineEdit(bar);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setClearButtonEnabled(true);
  edtSearch->setMaximumWidth(280);
  bar->addWidget(edtSearch);
  outer->addWidget(bar);

  auto* split = new QSplitter(Qt::Horizontal, this);
  dxTreeList1 = new QTreeView(split);
  dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
  treeModel = new QStandardItemModel(0, 5, dxTreeList1);
  dxTreeList1->setModel(treeModel);
  dxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dxTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
  dxTreeList1->setAlternatingRowColors(true);
  dxTreeList1->setUniformRowHeights(true);
  split->addWidget(dxTreeList1);

  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  lvInvoices = new QTreeWidget(right);
  lvInvoices->setObjectName(QStringLiteral("lvInvoices"));
  lvInvoices->setColumnCount(3);
  lvInvoices->setRootIsDecorated(false);
  lvInvoices->setMaximumHeight(170);
  lvInvoices->setColumnWidth(0, 150);
  lvInvoices->setColumnWidth(1, 130);
  rightLayout->addWidget(lvInvoices);
  rightStack = new QStackedWidget(right);
  pnlChart = new QWidget(rightStack);
  pnlChart->setObjectName(QStringLiteral("pnlChart"));
  auto* charts = new QVBoxLayout(pnlChart);
  charts->setContentsMargins(0, 0, 0, 0);
  Chart1 = BarChart(pnlChart, "Chart1");
  Chart2 = BarChart(pnlChart, "Chart2");
  charts->addWidget(Chart1);
  charts->addWidget(Chart2);
  StringGrid1 = CreateLinesGrid(rightStack, {230, 80, 86, 60, 86, 70});
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Catégorie(Détails)"), QStringLiteral("Taux de TVA"),
                                          QStringLiteral("Prix unitaire"), QStringLiteral("Nombre"),
                                          QStringLiteral("Prix total"), QStringLiteral("Remise")});
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  rightStack->addWidget(pnlChart);
  rightStack->addWidget(StringGrid1);
  rightLayout->addWidget(rightStack, 1);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  outer->addWidget(split, 1);
  pnlChart->hide();
  rightStack->setCurrentWidget(StringGrid1);

  // The buttons use clicked, not toggled: SetMode changes their checked state itself, and toggled
  // would then call the handlers again.
  connect(tbCreate, &QToolButton::clicked, this, &TfrmCategories::tbCreateClick);
  connect(tbCreateSub, &QToolButton::clicked, this, &TfrmCategories::tbCreateSubClick);
  connect(tbModify, &QToolButton::clicked, this, &TfrmCategories::tbModifyClick);
  connect(tbDelete, &QToolButton::clicked, this, &TfrmCategories::tbDeleteClick);
  connect(dxTreeList1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowInvoicesOfEntry(); });
  connect(lvInvoices, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { lvInvoicesSelectItem(item); });
  // SelectedEntryId is read before FillTree removes the rows, so the selection survives typing as
  // long as the entry still matches.
  connect(edtSearch, &QLineEdit::textChanged, this, [this] { FillTree(SelectedEntryId()); });
  connect(dxTreeList1, &QTreeView::doubleClicked, this, [this] { tbModifyClick(); });
  // The keys of the tree and the search box: read from their key presses
  // rather than as window shortcuts, so that they hold wherever the window
  // is, active or not.
  dxTreeList1->installEventFilter(this);
  edtSearch->installEventFilter(this);
  setTabOrder(edtSearch, dxTreeList1);
  ApplyLanguage(LanguageIndex());
  SetMode(kModeBrowse);
}

// Takes the two creation keys from either widget, but F2 and Delete only from the tree, so Delete
// still edits text in the search box. A handled key returns true even when its command did
// nothing, so it goes no further.
bool TfrmCategories::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != dxTreeList1 && watched != edtSearch))
    return TfrmBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Dropping the other modifier bits lets the keypad's Delete key count as unmodified.
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (key->key() == Qt::Key_N && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    tbCreateClick();
  } else if (key->key() == Qt::Key_N && mods == Qt::ControlModifier) {
    tbCreateSubClick();
  } else if (watched == dxTreeList1 && key->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
    tbModifyClick();
  } else if (watched == dxTreeList1 && key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
    tbDeleteClick();
  } else {
    return TfrmBase::eventFilter(watched, event);
  }
  return true;
}

// Creates the dialog on first use and keeps it; as a child of the screen it is destroyed with it.
// The finished connection is made once, here, so the screen returns to browsing whether the dialog
// is accepted or rejected.
TfrmCategoryEditor* TfrmCategories::editor() {
  if (editor_ == nullptr) {
    editor_ = new TfrmCategoryEditor(&shell_, this);
    editor_->setWindowModality(Qt::WindowModal);
    connect(editor_, &QDialog::finished, this, [this] { SetMode(kModeBrowse); });
  }
  return editor_;
}

void TfrmCategories::Retitle() {
  const int language = LanguageIndex();
  QStringList tree, invoices;
  for (const MessagePair& c : colTree) tree << Q(c[language]);
  for (const MessagePair& c : colInvoices) invoices << Q(c[language]);
  treeModel->setHorizontalHeaderLabels(tree);
  lvInvoices->setHeaderLabels(invoices);
  // The tree's header items exist only once setHorizontalHeaderLabels has created them, so the
  // alignment must follow it.
  for (int c : {1, 2}) treeModel->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lvInvoices->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void TfrmCategories::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(T(capScreen));
  Name(tbCreate, capNewCategory, hintCreate);
  Name(tbCreateSub, capNewArticle, hintCreateSub);
  Name(tbModify, capModify, hintModify);
  Name(tbDelete, capDelete, hintDelete);
  edtSearch->setPlaceholderText(T(capSearch));
  edtSearch->setAccessibleName(T(capSearch));
  dxTreeList1->setAccessibleName(T(capTree));
  lvInvoices->setAccessibleName(T(capInvoices));
  StringGrid1->setAccessibleName(T(capLines));
  Retitle();
  if (editor_ != nullptr) editor_->ApplyLanguage(languageIndex);
  // The charts hold month names in the chosen language, so they are rebuilt, but only when they
  // are the page in front; ShowInvoicesOfEntry refills them before it shows them.
  if (rightStack->currentWidget() == pnlChart) FillCharts(SelectedEntryId());
}

// FillTree(0) leaves no entry selected, so charts of the former selection no longer apply and the
// emptied lines grid replaces them.
void TfrmCategories::Reload() {
  FillTree(0);
  pnlChart->hide();
  rightStack->setCurrentWidget(StringGrid1);
}

// The id names the entry to select after the rebuild; one that is gone, or filtered out by the
// search, leaves nothing selected. SetMode then ends the edit and closes the editor, unless its
// waitingFor is not 0.
void TfrmCategories::DataChanged(int kind, int id) {
  if (kind != kChangedCategories) return;
  FillTree(id);
  SetMode(kModeBrowse);
}

int TfrmCategories::RunOperation(ScreenOp op, const ScreenOpArgs&) {
  if (op == ScreenOp::SessionCleared) {
    SetMode(kModeBrowse);
    // Clearing the box refills the tree through textChanged, yet only if it held text, and that
    // refill may keep the selection; the explicit FillTree(0) covers both cases.
    edtSearch->clear();
    FillTree(0);
    return 1;
  }
  return 0;
}

// Rebuilds the tree from CatalogueRows, which lists each category just before its articles; that
// order is what lets `category` serve as the parent of the article rows that follow.
void TfrmCategories::FillTree(int selectId) {
  lvInvoices->clear();
  treeModel->removeRows(0, treeModel->rowCount());
  QStandardItem* category = nullptr;
  QModelIndex selected;
  for (const CatalogueRow& row : CatalogueRows(shell_.store(), edtSearch->text().toStdString())) {
    QList<QStandardItem*> cells;
    for (const std::string* text : {&row.name, &row.vat, &row.price, &row.unit, &row.comment})
      cells << new QStandardItem(Q(*text));
    cells[0]->setData(row.id, kIdRole);
    cells[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells[3]->setTextAlignment(Qt::AlignCenter);
    if (!row.isArticle) {
      treeModel->appendRow(cells);
      category = cells[0];
    } else if (category != nullptr) {
      category->appendRow(cells);
    }
    // An item has a valid index only once it is in the model, so this comes after the append. Rows
    // added later go below it, so the plain index stays good until it is used.
    if (row.id == selectId && selectId != 0) selected = cells[0]->index();
  }
  dxTreeList1->expandAll();
  for (int c = 0; c < treeModel->columnCount(); ++c) dxTreeList1->resizeColumnToContents(c);
  if (selected.isValid()) {
    dxTreeList1->setCurrentIndex(selected);
    dxTreeList1->scrollTo(selected);
  }
  // Needed when nothing was selected, as no selection change then refreshes the right side. After
  // setCurrentIndex it may run a second time, without doubling the rows because it clears its
  // lists first.
  ShowInvoicesOfEntry();
}

int TfrmCategories::SelectedEntryId() const {
  const QModelIndex current = dxTreeList1->currentIndex();
  if (!current.isValid()) return 0;
  // The current cell may be in any column, while the id sits in column 0 alone.
  return current.siblingAtColumn(0).data(kIdRole).toInt();
}

bool TfrmCategories::SelectEntry(int id) {
  const QModelIndexList found =
      treeModel->match(treeModel->index(0, 0), kIdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  dxTreeList1->setCurrentIndex(found.first());
  return true;
}

void TfrmCategories::ShowInvoicesOfEntry() {
  lvInvoices->clear();
  StringGrid1->setRowCount(0);
  const int id = SelectedEntryId();
  // Stops after the clearing but before EntryInvoices, where an id of 0 would match lines with
  // unset ids.
  if (id == 0) return;
  for (const EntryInvoiceRow& row : EntryInvoices(shell_.store(), id)) {
    auto* item = new QTreeWidgetItem(lvInvoices, {Q(row.caption), Q(row.date), Q(row.amountText)});
    item->setData(0, kIdRole, row.invoiceId);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  FillCharts(id);
  rightStack->setCurrentWidget(pnlChart);
  pnlChart->show();
}

void TfrmCategories::FillCharts(int entryId) {
  if (entryId == 0) return;
  const EntryMonthFigures f = EntryMonths(shell_.store(), entryId, LanguageIndex());
  FillBars(Chart1, T(chartCount), f.lines, f.labels, QColor(0, 128, 255), false);
  FillBars(Chart2, T(chartAmount), f.amounts, f.labels, QColor(0, 0, 128), true);
}

void TfrmCategories::lvInvoicesSelectItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  StringGrid1->setRowCount(0);
  const Store& store = shell_.store();
  const TInvoice* invoice = store.FindInvoice(item->data(0, kIdRole).toInt());
  const JobList* lines = invoice != nullptr ? InvoiceLines(store, *invoice) : nullptr;
  if (lines == nullptr) return;  // its proposal is no longer in the store
  LinesGrid grid;
  FillLinesGrid(store, *lines, grid, 0);
  ShowLinesGrid(StringGrid1, grid);
  pnlChart->hide();
  rightStack->setCurrentWidget(StringGrid1);
}

// Changes of mode pass through here so that mode_ and the widgets agree. Within a mode only its
// own button stays enabled, so clicking it again cancels, and the tree is locked so that the user
// cannot move the selection the editor was prepared from.
void TfrmCategories::SetMode(int mode) {
  mode_ = mode;
  tbCreate->setChecked(mode == kModeCreateCategory);
  tbCreateSub->setChecked(mode == kModeCreateArticle);
  tbModify->setChecked(mode == kModeModify);
  tbCreate->setEnabled(mode == kModeBrowse || mode == kModeCreateCategory);
  tbCreateSub->setEnabled(mode == kModeBrowse || mode == kModeCreateArticle);
  tbModify->setEnabled(mode == kModeBrowse || mode == kModeModify);
  tbDelete->setEnabled(mode == kModeBrowse);
  dxTreeList1->setEnabled(mode == kModeBrowse);
  // reject emits finished, which calls SetMode(kModeBrowse) again. QDialog hides itself before
  // that signal, so the isVisible test ends the recursion after one extra pass.
  if (mode == kModeBrowse && editor_ != nullptr && editor_->isVisible() && editor_->waitingFor() == 0)
    editor_->reject();
  if (mode == kModeBrowse && isVisible()) dxTreeList1->setFocus(Qt::OtherFocusReason);
}

void TfrmCategories::EnterMode(int mode) {
  // Asking for the current mode again leaves it, as when a pressed button is clicked a second
  // time. From another mode the request is dropped; keys pressed in the search box can still make
  // it while the buttons are disabled.
  if (mode_ == mode) {
    SetMode(kModeBrowse);
    return;
  }
  if (mode_ != kModeBrowse) return;
  const std::optional<EntryEditor> prepared = PrepareEditor(shell_.store(), mode, SelectedEntryId());
  // Qt checks a button before clicked fires, so a refused mode must release it. tbCreate is not
  // among them because creating a category needs no selection and PrepareEditor always gives an
  // editor for it.
  if (!prepared) {
    tbCreateSub->setChecked(false);
    tbModify->setChecked(false);
    return;
  }
  SetMode(mode);
  TfrmCategoryEditor* e = editor();
  e->Prepare(*prepared);
  // open returns at once; the end of the dialog arrives later through finished.
  e->open();
}

void TfrmCategories::tbCreateClick() { EnterMode(kModeCreateCategory); }
void TfrmCategories::tbCreateSubClick() { EnterMode(kModeCreateArticle); }
void TfrmCategories::tbModifyClick() { EnterMode(kModeModify); }

void TfrmCategories::tbDeleteClick() {
  if (mode_ != kModeBrowse) return;
  const int id = SelectedEntryId();
  if (id == 0) return;
  const DeleteCheck check = CheckEntryDelete(shell_.store(), id, LanguageIndex());
  // The window's message boxes, which tests answer.
  auto* host = dynamic_cast<ScreenHost*>(shell_.window());
  if (host == nullptr) return;
  if (!check.allowed) {
    // An empty refusal means the id was not found in the store, so nothing is shown.
    if (!check.refusal.en.empty()) host->ShowMessage(Tr(check.refusal));
    return;
  }
  // Only the command is sent here; the row stays in the tree until a later FillTree no longer
  // finds the entry in the store.
  if (host->Confirm(check.question)) shell_.SendCommand(19, check.data);
}

}  // namespace velmora
