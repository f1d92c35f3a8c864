/*
 * Registers the bank transaction screen: a tree of balances by month, the lines of the chosen
 * month, and a pane with two charts or a matched PDF. Choosing a tree node filters the list and
 * redraws the charts through FillLines; selecting one matched line swaps the charts for its
 * document. Store changes arrive in DataChanged and go through ReloadView, which rebuilds the tree
 * and puts the chosen month back. The opening balance must be computed before the tree and charts
 * that start from it. An edited comment waits until RunOperation applies it.
 */
#include "bank/bankflow.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "accounts/postBalances.h"
#include "bank/bankFlowImport.h"
#include "bank/editCommentDlg.h"
#include "bank/matchingPreview.h"
#include "platform/pdfViewer.h"
#include "platform/workbook.h"
#include "protocol/store.h"
#include "shell/dispatcher.h"
#include "shell/folders.h"
#include "shell/langDesc.h"
#include "shell/progress.h"
#include "shell/qtText.h"
#include "shell/screenHost.h"
#include "shell/utils.h"


namespace velmora {

namespace {

const bool registered =
    RegisterScreen(kScreenBankflow, [](ShellServices& s) -> TfrmBase* { return new TfrmBankflow(s); });

constexpr MessagePair kScreenTitle{"Bank transactions", "Transactions bancaires"};
constexpr MessagePair kImportHint{"Import bank report", "Importer le relevé bancaire"};
constexpr MessagePair kImportCaption{"Import", "Importer un relevé"};
constexpr MessagePair kExportHint{"Export to spreadsheet", "Exporter au format Excel"};
constexpr MessagePair kPreviewHint{"Show the matched documents", "Visualiser les caractéristiques des documents pointés"};
constexpr MessagePair kCommentHint{"Saisir un commentaire relatif à la ligne bancaire",
                                   "Saisir un commentaire relatif à la ligne bancaire"};
constexpr MessagePair kLegendMatched{" - Matched", " - Pointé"};
constexpr MessagePair kLegendPartial{" - Partially matched", " - Partiellement pointé"};
constexpr MessagePair kTreeName{"Balance by month", "Solde par mois"};
constexpr MessagePair kChartBars{"Credits and debits", "Crédits et débits"};
constexpr MessagePair kChartBalance{"Balance", "Solde"};
constexpr MessagePair kSeriesCredit{"Credit", "Credit"};
constexpr MessagePair kSeriesDebit{"Debit", "Debit"};
constexpr MessagePair kExportFilter{"Excel File (*.xlsx)", "Fichier Excel (*.xlsx)"};
constexpr MessagePair kExportFailed{"The export failed: ", "L'export a échoué : "};
constexpr MessagePair kExportDone{"Lines exported to ", "Lignes exportées dans "};

const QColor kMatchedColour(179, 255, 179);
const QColor kPartialColour(220, 172, 82);

ScreenHost* HostOf(ShellServices& shell) { return dynamic_cast<ScreenHost*>(shell.window()); }

RecordColumn<TBankflow> Column(int column, const char* key, MessagePair caption, int width) {
  RecordColumn<TBankflow> c;
  // Column ids start at 1, one above the kCol value, so code that compares a ColumnIdOf result has
  // to add 1 as BankRowDelegate does.
  c.id = column + 1;
  c.key = key;
  c.caption = caption;
  c.width = width;
  c.align = column == kColDebit || column == kColCredit ? ColumnAlign::Right : ColumnAlign::Left;
  c.text = [column](const TBankflow& b) { return BankflowCellText(b, column, LanguageIndex()); };
  // Numeric columns sort on a number rather than on the shown text, which would put 100 before 20.
  // The date counts as numeric too, with its own sort kind.
  if (BankflowNumericColumn(column)) {
    c.sortAs = column == kColDate ? SortAs::Date : SortAs::Number;
    c.number = [column](const TBankflow& b) { return BankflowNumberKey(b, column); };
  }
  return c;
}

// The tree's texts carry bold and colour marks; the item's own text is the
// plain version, which a screen reader says.
QString TreeHtml(const std::string& text) {
  QString html = Q(text);
  // The quotes are part of the match, so the word clBlue elsewhere in the text is left alone.
  html.replace(QStringLiteral("\"clBlue\""), QStringLiteral("\"#0000ff\""));
  html.replace(QStringLiteral("\"clRED\""), QStringLiteral("\"#e00000\""));
  return html;
}

// Paints a tree item in two layers: the style draws the background and selection, then a
// QTextDocument draws the HTML on top.
class HtmlTreeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Qt::UserRole itself holds the month number, so the HTML takes the next role.
  static constexpr int kHtmlRole = Qt::UserRole + 1;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString html = index.data(kHtmlRole).toString();
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QTextDocument doc;
    doc.setDefaultFont(opt.font);
    doc.setHtml(html);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = opt.state & QStyle::State_Selected;
    // Sets the default colour, which text on the selection needs to stay readable; marks with a
    // colour of their own keep it.
    context.palette.setColor(QPalette::Text, opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect rect =
        style ? style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget) : opt.rect;
    painter->save();
    painter->translate(rect.topLeft() + QPoint(0, (rect.height() - static_cast<int>(doc.size().height())) / 2));
    doc.documentLayout()->draw(painter, context);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QTextDocument doc;
    doc.setDefaultFont(option.font);
    doc.setHtml(index.data(kHtmlRole).toString());
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return QSize(static_cast<int>(doc.idealWidth()) + 8, std::max(base.height(), static_cast<int>(doc.size().height())));
  }
};

// Row colours by matching state, and the bank-fed lines' mark.
class BankRowDelegate : public QStyledItemDelegate {
 public:
  // Holds references to the screen and its rows, so both must exist for as long as the list
  // paints.
  BankRowDelegate(QObject* parent, const TfrmBankflow& screen, const RecordList<TBankflow>& rows)
      : QStyledItemDelegate(parent), screen_(screen), rows_(rows) {}

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The index is a row of the view; sorting or filtering can put another record there, so it
    // goes through SourceRow first.
    const TBankflow* line = rows_.Record(screen_.SourceRow(index.row()));
    if (line == nullptr) return;
    if (line->matched == 1 || line->matched == 2) {
      option->backgroundBrush = line->matched == 1 ? kPartialColour : kMatchedColour;
      option->palette.setColor(QPalette::Text, Qt::black);
    }
    if (line->source != 0 && screen_.listModel()->ColumnIdOf(index.column()) == kColSource + 1) {
      option->features |= QStyleOptionViewItem::HasDecoration;
      option->icon = screen_.style()->standardIcon(QStyle::SP_DriveNetIcon);
      option->decorationSize = QSize(14, 14);
    }
  }

 private:
  const TfrmBankflow& screen_;
  const RecordList<TBankflow>& rows_;
};

QChart* EmptyChart() {
  auto* chart = new QChart;
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QChartView* NewChart(QWidget* parent, const char* name) {
  auto* view = new QChartView(EmptyChart(), parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(120);
  view->setFocusPolicy(Qt::TabFocus);
  return view;
}

// A new chart each time: axes taken off a chart in place leave their
// labels drawn until the scene is laid out again.
QChart* ClearChart(QChartView* view) {
  QChart* old = view->chart();
  view->setChart(EmptyChart());
  // setChart hands the former chart back to the caller, so it must be deleted here. Pointers to
  // its series or axes are invalid from then on.
  delete old;
  return view->chart();
}

QString Figure(double x) { return Q(FormatAmount(2, x)); }

}  // namespace

// The rows start with a filter that lets nothing through, so the list is empty until a month is
// chosen. ApplyLanguage comes last because it reaches into the buttons, the tree and both dialogs,
// which must exist by then.
TfrmBankflow::TfrmBankflow(ShellServices& shell)
    : TfrmBase(shell),
      rows_(shell.store().bankflowList,
            {Column(kColSource, "source", msgBankSource, 60), Column(kColDate, "date", msgOperationDate, 115),
             Column(kColDebit, "debit", msgDebit, 80), Column(kColCredit, "credit", msgCredit, 80),
             Column(kColLabel, "label", msgLabel, 260), Column(kColMatching, "matching", msgMatchingStatus, 110),
             Column(kColComment, "comment", msgBankComment, 200)},
            [](const TBankflow&) { return false; }) {
  setObjectName(QStringLiteral("frmBankflow"));
  moduleTag = 5;
  UseRecordList(rows_);

  auto button = [this](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
  };
  tbImport = button("tbImport", QStyle::SP_DialogOpenButton);
  tbImport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnExport = button("btnExport", QStyle::SP_DialogSaveButton);
  tbDelete = button("tbDelete", QStyle::SP_TrashIcon);
  tbMatchingPreview = button("tbMatchingPreview", QStyle::SP_FileDialogContentsView);
  tbComment = button("tbComment", QStyle::SP_FileDialogDetailedView);
  connect(tbImport, &QToolButton::clicked, this, [this] { tbImportClick(); });
  connect(btnExport, &QToolButton::clicked, this, [this] { btnExportClick(); });
  connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(); });
  connect(tbMatchingPreview, &QToolButton::clicked, this, [this] { tbMatchingPreviewClick(); });
  connect(tbComment, &QToolButton::clicked, this, [this] { EditCommentaire1Click(); });

  auto legend = [this](const QColor& colour, const char* name) {
    auto* swatch = new QLabel(this);
    swatch->setFixedSize(14, 14);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080;").arg(colour.name()));
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    return std::make_pair(swatch, label);
  };
  const auto matched = legend(kMatchedColour, "lblMatched");
  const auto partial = legend(kPartialColour, "lblPartial");
  lblMatched = matched.second;
  lblPartial = partial.second;

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  for (QToolButton* b : {tbImport, btnExport, tbDelete, tbMatchingPreview, tbComment}) bar->addWidget(b);
  bar->addSpacing(16);
  bar->addWidget(matched.first);
  bar->addWidget(lblMatched);
  bar->addSpacing(8);
  bar->addWidget(partial.first);
  bar->addWidget(lblPartial);
  bar->addStretch(1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  Treeview1 = new QTreeWidget(splitter);
  Treeview1->setObjectName(QStringLiteral("Treeview1"));
  Treeview1->setHeaderHidden(true);
  Treeview1->setMinimumWidth(300);
  // Long period captions scroll rather than being cut.
  Treeview1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The single column is also the last section; stretching it would override the resize to
  // contents.
  Treeview1->header()->setStretchLastSection(false);
  Treeview1->setItemDelegate(new HtmlTreeDelegate(Treeview1));
  connect(Treeview1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
  splitter->addWidget(Treeview1);

  QTableView* list = CreateListView(splitter);
  list->setObjectName(QStringLiteral("ListView1"));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setItemDelegate(new BankRowDelegate(list, *this, rows_));
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  splitter->addWidget(list);
  // Bound to the selection model the view has now. Setting another model on the view would bring a
  // new selection model, and these connections would have to be made again.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateButtons();
    ShowLineDocument();
  });
  // A model reset clears the selection without a selectionChanged signal, so the buttons need this
  // second trigger.
  connect(listModel(), &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
  connect(list, &QTableView::activated, this, [this] { tbMatchingPreviewClick(); });

  PopupMenu1 = new QMenu(this);
  EditCommentaire1 = PopupMenu1->addAction(QString());
  EditCommentaire1->setObjectName(QStringLiteral("EditCommentaire1"));
  connect(EditCommentaire1, &QAction::triggered, this, [this] { EditCommentaire1Click(); });
  // The position is relative to the viewport, not to the view with its header, hence the mapping
  // through viewport().
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, list](const QPoint& at) { PopupMenu1->popup(list->viewport()->mapToGlobal(at)); });

  pnlRight = new QWidget(splitter);
  pnlRight->setObjectName(QStringLiteral("pnlRight"));
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(0, 0, 0, 0);
  pnlChart = new QWidget(pnlRight);
  pnlChart->setObjectName(QStringLiteral("pnlChart"));
  auto* charts = new QVBoxLayout(pnlChart);
  charts->setContentsMargins(0, 0, 0, 0);
  Chart1 = NewChart(pnlChart, "Chart1");
  Chart2 = NewChart(pnlChart, "Chart2");
  charts->addWidget(Chart1, 1);
  charts->addWidget(Chart2, 1);
  right->addWidget(pnlChart);
  pnlChart->hide();
  bool missing = false;
  viewer_ = PdfViewer::CreateIn(pnlRight, missing);
  if (missing) shell_.ReportPdfViewerMissing();
  if (viewer_) viewer_->Hide();
  // The right-hand pane only takes room while it shows the charts or a
  // document; empty, the lines get the whole width.
  pnlChart->installEventFilter(this);
  if (viewer_) viewer_->installEventFilter(this);
  // The charts and the viewer were hidden before their event filters were in place, so the pane
  // has to be hidden by hand this once.
  pnlRight->hide();
  splitter->addWidget(pnlRight);
  // Indexes follow the order in which the panes were added: tree, list, right pane. With stretch 0
  // the tree keeps its width and the other two share the extra room.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 3);
  splitter->setStretchFactor(2, 2);
  splitter->setSizes({300, 600, 380});

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(2);
  main->addLayout(bar);
  main->addWidget(splitter, 1);

  // The dialog's result is parked here, not written to the store; ApplyEditedComment does that
  // when RunOperation is called for it.
  comment_ = new TfrmEditCommentDlg(&shell_, this, [this](int id, const std::string& text) {
    editedId_ = id;
    editedComment_ = text;
  });
  preview_ = new TfrmMatcingPreview(shell_.store(), this);

  // The keyboard: Delete deletes, F2 comments, Enter previews the matching.
  list->installEventFilter(this);

  tbImport->setEnabled(false);
  tbDelete->setEnabled(false);
  tbMatchingPreview->setEnabled(false);
  ApplyLanguage(LanguageIndex());
}

TfrmBankflow::~TfrmBankflow() = default;

bool TfrmBankflow::eventFilter(QObject* watched, QEvent* event) {
  // ShowToParent and HideToParent come even while the pane itself is hidden, when a plain Show
  // event would not; without them the pane could not reopen.
  if ((watched == pnlChart || (viewer_ && watched == viewer_)) &&
      (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
    // isVisibleTo asks whether the child would show if the pane did. isVisible would be false for
    // as long as the pane is hidden.
    pnlRight->setVisible(pnlChart->isVisibleTo(pnlRight) || (viewer_ && viewer_->isVisibleTo(pnlRight)));
  }
  if (watched == listView() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys with a modifier are passed on to the base class. A handled key returns true, which
    // keeps the list from seeing it as well.
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      tbDeleteClick();
      return true;
    }
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F2) {
      EditCommentaire1Click();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

void TfrmBankflow::ApplyLanguage(int languageIndex) {
  TfrmBase::ApplyLanguage(languageIndex);
  setWindowTitle(Q(kScreenTitle[languageIndex]));
  auto hint = [](QWidget* w, const QString& text) {
    w->setToolTip(text);
    w->setAccessibleName(text);
  };
  hint(tbImport, Q(kImportHint[languageIndex]));
  tbImport->setText(Q(kImportCaption[languageIndex]));
  hint(btnExport, Q(kExportHint[languageIndex]));
  hint(tbDelete, Q(msgDeleteBankFlow[languageIndex]));
  hint(tbMatchingPreview, Q(kPreviewHint[languageIndex]));
  hint(tbComment, Q(kCommentHint[languageIndex]));
  EditCommentaire1->setText(Q(kCommentHint[languageIndex]));
  EditCommentaire1->setShortcut(QKeySequence(Qt::Key_F2));
  lblMatched->setText(Q(kLegendMatched[languageIndex]));
  lblPartial->setText(Q(kLegendPartial[languageIndex]));
  Treeview1->setAccessibleName(Q(kTreeName[languageIndex]));
  pnlChart->setAccessibleName(Q(kChartBars[languageIndex]));
  comment_->ApplyLanguage(languageIndex);
  preview_->ApplyLanguage(languageIndex);
  // Node texts, chart titles and month names are built in one language, so they are rebuilt here.
  // An empty tree means there is nothing to redo.
  if (Treeview1->topLevelItemCount() > 0) ReloadView();
}

// --- hooks ---

void TfrmBankflow::Reload() {
  // -1 stands for no month chosen: ReloadView then leaves the list and charts empty. 0 is the
  // whole period and 1 to 12 a month.
  selectedMonth_ = -1;
  if (wasShown) HideViewer();
  pnlChart->hide();
  const Store& store = shell_.store();
  const bool closed = store.currentFiscalPeriod != nullptr && store.currentFiscalPeriod->status == 1;
  tbImport->setEnabled(store.signedInGroupId >= 0 && !closed);
  tbDelete->setEnabled(false);
  tbMatchingPreview->setEnabled(false);
  // Must come before ReloadView, whose tree and charts build on this balance.
  opening_ = OpeningBankBalance(store);
  ReloadView();
}

void TfrmBankflow::Activate() { Treeview1->setFocus(); }

void TfrmBankflow::DataChanged(int kind, int) {
  if (kind == kChangedBankflows) {
    ReloadView();
  } else if (kind == kChangedInitialPosts) {
    opening_ = OpeningBankBalance(shell_.store());
    ReloadView();
  }
}

int TfrmBankflow::RunOperation(ScreenOp op, const ScreenOpArgs&) {
  if (op == ScreenOp::ApplyEditedComment) return ApplyEditedComment();
  if (op == ScreenOp::SessionCleared) {
    // The month is forgotten first and the filter shut, so nothing of the old session is listed or
    // brought back by a later ReloadView.
    selectedMonth_ = -1;
    rows_.SetFilter([](const TBankflow&) { return false; });
    FillList();
    Treeview1->clear();
    pnlChart->hide();
    HideViewer();
    return 1;
  }
  return 0;
}

// --- the tree and the list ---

void TfrmBankflow::ReloadView() {
  // Remembered so that the rebuilt tree can be put back on the same month; FillLines then brings
  // the charts to the front, even if a document was showing.
  const int month = selectedMonth_;
  rows_.SetFilter([](const TBankflow&) { return false; });
  FillList();
  chart_ = {};
  ClearChart(Chart1);
  ClearChart(Chart2);
  BuildBalanceTree();
  if (month != -1) {
    SelectMonth(month);
    FillLines(month);
  }
}

void TfrmBankflow::BuildBalanceTree() {
  // Without the block, filling the tree could fire currentItemChanged and run FillLines half way
  // through.
  const QSignalBlocker block(Treeview1);
  Treeview1->clear();
  const Store& store = shell_.store();
  if (store.currentFiscalPeriod == nullptr) return;
  const TFiscalPeriod& period = *store.currentFiscalPeriod;
  const MonthFigures balances = ComputeMonthlyBankBalances(store, opening_);
  QTreeWidgetItem* root = nullptr;
  for (const BalanceNode& node : BalanceTree(period, balances, Now(), LanguageIndex())) {
    // The first node becomes the root, and those after it its children, so BalanceTree has to give
    // the whole-period node first.
    auto* item = root == nullptr ? new QTreeWidgetItem(Treeview1) : new QTreeWidgetItem(root);
    const QString html = TreeHtml(node.text);
    QTextDocument plain;
    plain.setHtml(html);
    item->setText(0, plain.toPlainText());
    item->setData(0, HtmlTreeDelegate::kHtmlRole, html);
    item->setData(0, Qt::UserRole, node.month);
    if (root == nullptr) root = item;
  }
  if (root) root->setExpanded(true);
}

// Moves the tree's mark and selectedMonth_ with signals blocked, so the lines are not refilled:
// callers follow it with FillLines. When the month has no node it returns false and changes
// nothing.
bool TfrmBankflow::SelectMonth(int month) {
  QTreeWidgetItem* root = Treeview1->topLevelItem(0);
  if (root == nullptr) return false;
  QTreeWidgetItem* target = month == 0 ? root : nullptr;
  for (int i = 0; target == nullptr && i < root->childCount(); ++i)
    if (root->child(i)->data(0, Qt::UserRole).toInt() == month) target = root->child(i);
  if (target == nullptr) return false;
  const QSignalBlocker block(Treeview1);
  Treeview1->setCurrentItem(target);
  selectedMonth_ = month;
  return true;
}

void TfrmBankflow::TreeView1Change(QTreeWidgetItem* current) {
  if (current == nullptr) return;
  // The root is known by having no parent, and stands for the whole period as month 0.
  selectedMonth_ = current->parent() ? current->data(0, Qt::UserRole).toInt() : 0;
  FillLines(selectedMonth_);
}

void TfrmBankflow::FillLines(int month) {
  const Store& store = shell_.store();
  if (store.currentFiscalPeriod == nullptr || month < 0 || month > 12) return;
  // Copied, and captured by value below, because the filter stays in rows_ after this method
  // returns and must not depend on the store's period object.
  const TFiscalPeriod period = *store.currentFiscalPeriod;
  const MonthRange range = month == 0 ? MonthRange{} : MonthRangeInPeriod(period, month);
  rows_.SetFilter([period, range, month](const TBankflow& b) {
    // For month 0 the range is a blank one and is never looked at, as the || stops before it.
    return InPeriod(period, b.date1) && (month == 0 || InMonthRange(range, b.date1));
  });
  FillList();
  // The charts work from StoreBankLines and the opening balance, not from the filtered list: a
  // running balance needs the lines before the month too.
  const std::vector<const TBankflow*> lines = StoreBankLines(store);
  if (month == 0)
    chart_ = BuildPeriodView(lines, period, opening_).chart;
  else
    chart_ = BuildMonthChart(lines, period, opening_, month);
  ShowChart(month == 0);
}

// Draws what FillLines has put in chart_. Its credit, debit and balance must have as many entries
// as keys, since one index reads all four.
void TfrmBankflow::ShowChart(bool period) {
  const int lang = LanguageIndex();
  QChart* bars = ClearChart(Chart1);
  QChart* line = ClearChart(Chart2);
  auto* credit = new QBarSet(Q(kSeriesCredit[lang]));
  credit->setColor(QColor(0, 128, 255));
  auto* debit = new QBarSet(Q(kSeriesDebit[lang]));
  debit->setColor(Qt::red);
  auto* balance = new QLineSeries;
  balance->setName(Q(kChartBalance[lang]));
  balance->setColor(QColor(0, 0, 64));
  QStringList labels;
  QString spoken;
  double low = 0, high = 0;
  for (size_t i = 0; i < chart_.keys.size(); ++i) {
    const int key = chart_.keys[i];
    const QString label = !period ? QString::number(key)
                          : key == 0 ? QStringLiteral("(n-1)")
                                     : Q(ShortMonthName(key, lang));
    labels << label;
    *credit << chart_.credit[i];
    *debit << chart_.debit[i];
    // Months are placed by position, not by number: keys 0, 4, 5 go to 0, 1, 2, so the line still
    // runs left to right when the period does not start in January. Days are placed by their own
    // number.
    const double x = period ? static_cast<double>(i) : static_cast<double>(key);
    balance->append(x, chart_.balance[i]);
    low = std::min({low, chart_.credit[i], chart_.debit[i]});
    high = std::max({high, chart_.credit[i], chart_.debit[i]});
    spoken += label + QStringLiteral(": ") + Figure(chart_.credit[i]) + QStringLiteral(" / ") +
              Figure(chart_.debit[i]) + QStringLiteral(" / ") + Figure(chart_.balance[i]) + QStringLiteral("; ");
  }
  auto* series = new QBarSeries;
  series->append(credit);
  series->append(debit);
  bars->addSeries(series);
  bars->setTitle(Q(kChartBars[lang]));
  auto* x = new QBarCategoryAxis;
  x->append(labels);
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  x->setLabelsFont(small);
  // Thirteen month names fit upright; a month's days are read on the
  // balance line's axis below.
  x->setLabelsAngle(-90);
  x->setLabelsVisible(period);
  auto* y = new QValueAxis;
  y->setLabelFormat(QStringLiteral("%.0f"));
  // Leaves 5% above the tallest bar, so 2000 gives a top of 2100. With nothing but zeros the range
  // would be empty, so it becomes 0 to 1.
  y->setRange(std::min(0.0, low), high > low ? high * 1.05 : low + 1);
  y->setTickCount(6);
  bars->addAxis(x, Qt::AlignBottom);
  bars->addAxis(y, Qt::AlignLeft);
  // An axis has to be on the chart before a series can be attached to it, and the series too.
  series->attachAxis(x);
  series->attachAxis(y);

  line->addSeries(balance);
  line->setTitle(Q(kChartBalance[lang]));
  line->legend()->hide();
  auto* lx = new QValueAxis;
  lx->setLabelFormat(QStringLiteral("%.0f"));
  if (period) {
    lx->setRange(0, 12);
    lx->setTickCount(13);
  } else {
    // 31 days give 1 to 31 with ticks at 1, 6, 11 and so on; the floor of 2 keeps the range from
    // collapsing to a point.
    lx->setRange(1, std::max<double>(2, static_cast<double>(chart_.keys.size())));
    lx->setTickType(QValueAxis::TicksDynamic);
    lx->setTickAnchor(1);
    lx->setTickInterval(5);
  }
  auto* ly = new QValueAxis;
  ly->setLabelFormat(QStringLiteral("%.0f"));
  // Seeded with the first balance rather than 0, so the axis follows the balances and need not
  // include zero.
  double bl = chart_.balance.empty() ? 0 : chart_.balance.front();
  double bh = bl;
  for (double v : chart_.balance) {
    bl = std::min(bl, v);
    bh = std::max(bh, v);
  }
  // Balances from 1000 to 3000 give a pad of 100 and an axis from 900 to 3100; a flat 500 gives
  // 499 to 501, where 5% of nothing would leave no height.
  const double pad = std::max(1.0, (bh - bl) * 0.05);
  ly->setRange(bl - pad, bh + pad);
  ly->setTickCount(6);
  line->addAxis(lx, Qt::AlignBottom);
  line->addAxis(ly, Qt::AlignLeft);
  balance->attachAxis(lx);
  balance->attachAxis(ly);

  Chart1->setAccessibleName(Q(kChartBars[lang]));
  Chart1->setAccessibleDescription(spoken);
  Chart2->setAccessibleName(Q(kChartBalance[lang]));
  Chart2->setAccessibleDescription(spoken);
  // The pane holds one view at a time. These two calls reach eventFilter, which opens the pane
  // again when it was hidden.
  HideViewer();
  pnlChart->show();
}

void TfrmBankflow::HideViewer() {
  if (viewer_) viewer_->Hide();
}

// --- the selection ---

std::vector<const TBankflow*> TfrmBankflow::SelectedLines() const {
  std::vector<const TBankflow*> out;
  QTableView* list = listView();
  if (list == nullptr || list->selectionModel() == nullptr) return out;
  QModelIndexList selected = list->selectionModel()->selectedRows();
  // selectedRows promises no order. Sorted, front() is the topmost selected line, which the
  // buttons, the comment and the matching preview act on.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : selected)
    if (const TBankflow* line = rows_.Record(SourceRow(index.row()))) out.push_back(line);
  return out;
}

const TBankflow* TfrmBankflow::FindLine(int id) const {
  for (const auto& line : shell_.store().bankflowList)
    if (line->id == id) return line.get();
  return nullptr;
}

void TfrmBankflow::UpdateButtons() {
  const std::vector<const TBankflow*> selected = SelectedLines();
  const TBankflow* line = selected.empty() ? nullptr : selected.front();
  const int group = shell_.store().signedInGroupId;
  tbMatchingPreview->setEnabled(line != nullptr && line->matched > 0);
  // The topmost line decides whether Delete is offered; PrepareBankflowDelete judges the whole
  // selection on the click.
  tbDelete->setEnabled(line != nullptr && CanDeleteBankflow(*line, group));
  tbComment->setEnabled(line != nullptr);
  EditCommentaire1->setEnabled(line != nullptr);
}

void TfrmBankflow::ShowLineDocument() {
  const std::vector<const TBankflow*> selected = SelectedLines();
  if (selected.size() != 1 || selected.front()->matched == 0 || viewer_ == nullptr) {
    HideViewer();
    return;
  }
  // Hidden even if the document then fails to load: the pane closes, and the charts return with
  // the next FillLines.
  pnlChart->hide();
  const Store& store = shell_.store();
  int docId = 0;
  // Takes the first link whose document the store knows; further matched documents are not shown
  // here.
  for (const auto& link : store.matchLineList) {
    if (link->bankflow_id == selected.front()->id && store.FindScandoc(link->scandoc_id) != nullptr) {
      docId = link->scandoc_id;
      break;
    }
  }
  // Document 42 is looked for as 42.pdf. With no document found the id stays 0 and the test below
  // stops before the path is used.
  const std::filesystem::path file = LocalDataFolder() / (std::to_string(docId) + ".pdf");
  if (docId != 0 && IsPdfFile(file) && viewer_->Load(QString::fromStdWString(file.wstring()))) {
    viewer_->Show();
  } else {
    HideViewer();
  }
}

// --- the actions ---

void TfrmBankflow::tbImportClick() {
  RunBankFlowImport(shell_, this);
}

void TfrmBankflow::btnExportClick() {
  const QString path = QFileDialog::getSaveFileName(this, Q(Tr(kExportHint)), QStringLiteral("bankflows.xlsx"),
                                                    Q(Tr(kExportFilter)));
  if (!path.isEmpty()) ExportToSpreadsheet(path);
}

bool TfrmBankflow::ExportToSpreadsheet(const QString& path) {
  const Store& store = shell_.store();
  if (store.currentFiscalPeriod == nullptr) return false;
  ProgressReporter& progress = shell_.progress();
  progress.StartProgress("Starting ... ", RowCount());
  WorkbookWriter book;
  // Exports from the store's lines and the current period, so the month filter and the selection
  // have no effect.
  WriteBankflowSheet(book, StoreBankLines(store), *store.currentFiscalPeriod);
  progress.StepProgress("Saving...", 99);
  std::string error;
  const bool saved = book.SaveAs(path.toStdString(), error);
  progress.StopProgress();
  ScreenHost* host = HostOf(shell_);
  if (host != nullptr)
    host->ShowMessage(saved ? std::string(Tr(kExportDone)) + path.toStdString()
                            : std::string(Tr(kExportFailed)) + error);
  return saved;
}

void TfrmBankflow::tbDeleteClick() {
  const std::vector<const TBankflow*> selected = SelectedLines();
  if (selected.empty()) return;
  // The refusal, question and command data are made before the dialog opens; the selected pointers
  // are not used after it, so they need not outlive it.
  const BankflowDeletion deletion = PrepareBankflowDelete(selected, shell_.store().signedInGroupId, LanguageIndex());
  ScreenHost* host = HostOf(shell_);
  if (!deletion.allowed) {
    if (!deletion.refusal.empty() && host) host->ShowMessage(deletion.refusal);
    return;
  }
  if (host && !host->Confirm(deletion.question)) return;
  shell_.SendCommand(82, deletion.data);
}

void TfrmBankflow::tbMatchingPreviewClick() {
  const std::vector<const TBankflow*> selected = SelectedLines();
  if (selected.empty() || selected.front()->matched <= 0) return;
  preview_->ShowForBankLine(selected.front()->id);
  preview_->open();
}

void TfrmBankflow::EditCommentaire1Click() {
  const std::vector<const TBankflow*> selected = SelectedLines();
  if (selected.empty()) return;
  comment_->Load(*selected.front());
  comment_->open();
}

int TfrmBankflow::ApplyEditedComment() {
  if (editedId_ == 0) return 0;
  const int id = editedId_;
  for (const auto& line : shell_.store().bankflowList)
    if (line->id == id) line->comment = editedComment_;
  // Cleared so that a second call cannot apply the same text again; 0 means no edit is waiting.
  editedId_ = 0;
  editedComment_.clear();
  // A repaint is enough: the list is not refilled, so the selection and the scroll position stay.
  if (listView()) listView()->viewport()->update();
  return id;
}

// Puts the screen in the numbered state and returns the widget that shows it, or null when the
// data cannot give that state, such as state 3 with no matched line. Dialogs left open by an
// earlier state are closed first.
QWidget* TfrmBankflow::GalleryState(int n) {
  if (comment_->isVisible()) comment_->reject();
  if (preview_->isVisible()) preview_->reject();
  const Store& store = shell_.store();
  // The month with the most lines so far, for a full list and chart.
  int busiest = 0;
  if (store.currentFiscalPeriod != nullptr) {
    // Indexed by month number, with slot 0 unused. It stays 0, so busiest stays 0 when the period
    // has no lines, and on a tie the earlier month wins.
    std::array<int, 13> counts{};
    for (const auto& line : store.bankflowList) {
      if (!InPeriod(*store.currentFiscalPeriod, line->date1)) continue;
      int y = 0, m = 0, d = 0;
      if (DecodeDate(line->date1, y, m, d)) ++counts[static_cast<size_t>(m)];
    }
    for (int m = 1; m <= 12; ++m)
      if (counts[static_cast<size_t>(m)] > counts[static_cast<size_t>(busiest)]) busiest = m;
  }
  if (n == 0) {
    SelectMonth(0);
    FillLines(0);
    return this;
  }
  if (n == 1 && busiest > 0) {
    SelectMonth(busiest);
    FillLines(busiest);
    return pnlChart;
  }
  if (n == 2 && RowCount() > 0) {
    SelectRowId(RowId(SourceRow(0)));
    EditCommentaire1Click();
    return comment_;
  }
  if (n == 3) {
    for (int row = 0; row < RowCount(); ++row) {
      const TBankflow* line = rows_.Record(row);
      if (line != nullptr && line->matched > 0) {
        SelectRowId(line->id);
        tbMatchingPreviewClick();
        return preview_;
      }
    }
  }
  return nullptr;
}

}  // namespace velmora
