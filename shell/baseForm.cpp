/*
 * Runs the list screens: TfrmBase joins a QTableView to a BaseListModel, and a registry keeps one
 * factory per screen. Rows come from the record list given to UseRecordList, or else from the
 * screen's own methods. The model holds no cell text, only the visible columns, a row count and a
 * sort order, and asks the screen for a cell when the view wants it. After rows or columns change,
 * the model's Reset must therefore run, which FillList and ApplyColumns see to. Screen methods
 * speak of source rows and the view of view rows; SourceRow and ViewRow translate.
 */
#include "shell/baseForm.h"

#include <QBrush>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

#include <algorithm>

#include "shell/coumnSettings.h"
#include "shell/langDesc.h"
#include "shell/layoutSettings.h"
#include "shell/listSort.h"
#include "shell/recordListView.h"
#include "shell/recordList.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The vector is built on the first call, so a registration made while another file's static
// objects are initialised finds it ready. A slot holds an empty function until its screen
// registers.
std::vector<ScreenFactory>& Factories() {
  static std::vector<ScreenFactory> factories(kScreenCount);
  return factories;
}

}  // namespace

// An id outside 0..kScreenCount-1 is refused; registering the same id again replaces the earlier
// factory.
bool RegisterScreen(ScreenId id, ScreenFactory factory) {
  if (id < 0 || id >= kScreenCount) return false;
  Factories()[static_cast<size_t>(id)] = std::move(factory);
  return true;
}

const std::vector<ScreenFactory>& RegisteredScreenFactories() { return Factories(); }

// --- TfrmBase ---

TfrmBase::TfrmBase(ShellServices& shell, QWidget* parent) : QWidget(parent), shell_(shell) {}

TfrmBase::~TfrmBase() = default;

void TfrmBase::showEvent(QShowEvent* event) {
  wasShown = true;
  QWidget::showEvent(event);
}

void TfrmBase::changeEvent(QEvent* event) {
  // The list may be created before the screen has its title, so its accessible name follows each
  // title change.
  if (event->type() == QEvent::WindowTitleChange && listView_) listView_->setAccessibleName(windowTitle());
  QWidget::changeEvent(event);
}

void TfrmBase::ApplyColumns() {
  if (!model_) return;
  // The reset comes first so that the header has one section per visible column before widths are
  // set. With columns A, B (hidden) and C, visible is {0, 2} and section 1 takes C's width; a
  // width of 0 or less becomes 100.
  model_->Reset();
  if (!listView_) return;
  const auto visible = VisibleColumnIndexes(columns);
  for (size_t i = 0; i < visible.size(); ++i) {
    const auto& col = columns.columns[static_cast<size_t>(visible[i])];
    listView_->horizontalHeader()->resizeSection(static_cast<int>(i), col.width > 0 ? col.width : 100);
  }
}

std::string TfrmBase::ColumnsXml() const {
  if (!columns.hasColumns) return {};
  return WriteColumnsXml(columns, VisibleColumnWidths());
}

// Only the address is kept: the caller owns rows, which must outlive the screen's use of it.
void TfrmBase::UseRecordList(ListRowSource& rows) { recordList_ = &rows; }

void TfrmBase::DefineColumns() {
  if (!recordList_) {
    // With hasColumns false, ColumnsXml answers an empty string and EditColumns does nothing.
    columns.hasColumns = false;
    return;
  }
  columns.columns = recordList_->DefaultColumns(LanguageIndex());
  columns.hasColumns = true;
}

void TfrmBase::ApplyLanguage(int languageIndex) {
  if (!recordList_) return;
  // Only the captions change; widths, order and rows stay, so a header repaint is enough and no
  // model reset is needed.
  for (TVESKColumn& c : columns.columns) c.caption = std::string(recordList_->Caption(c.id, languageIndex));
  if (model_) model_->RetitleColumns();
}

int TfrmBase::RowCount() const { return recordList_ ? recordList_->RowCount() : 0; }

QString TfrmBase::CellText(int row, int columnId) const {
  if (recordList_) return QString::fromStdString(recordList_->CellText(row, columnId));
  return QStringLiteral("a");
}

qint64 TfrmBase::RowId(int row) const { return recordList_ ? recordList_->RowId(row) : row; }

// The type of the answer matters: SortedRows compares numbers when it gets a double and text
// otherwise, so that 9 sorts before 10 in a numeric column.
QVariant TfrmBase::SortKey(int row, int columnId) const {
  const QString text = CellText(row, columnId);
  for (const auto& c : columns.columns) {
    if (c.id == columnId && c.numeric) return ParseAmount(text.toStdString());
  }
  return text;
}

// Answers the source rows in display order: element v is the source row shown at view row v. A
// record list does its own sorting; otherwise one key is computed per row up front, so that
// comparisons do not fetch cells again.
std::vector<int> TfrmBase::SortedRows(int columnId, bool ascending) const {
  if (recordList_) return recordList_->SortedOrder(columnId, ascending);
  const int n = RowCount();
  // RowCount may be negative; without the clamp, the cast to size_t would ask for a huge vector.
  std::vector<std::int64_t> ids(static_cast<size_t>(std::max(0, n)));
  for (int r = 0; r < n; ++r) ids[static_cast<size_t>(r)] = RowId(r);
  // Leaves before SortKey(0) would ask for a row that does not exist.
  if (n <= 0) return {};
  const QVariant first = SortKey(0, columnId);
  // The first row's key decides for the whole column, since numeric is a property of the column
  // and not of the cell.
  if (first.typeId() == QMetaType::Double) {
    std::vector<double> keys(ids.size());
    keys[0] = first.toDouble();
    for (int r = 1; r < n; ++r) keys[static_cast<size_t>(r)] = SortKey(r, columnId).toDouble();
    return SortedRowOrder(keys, ids, ascending);
  }
  std::vector<std::string> keys(ids.size());
  for (int r = 0; r < n; ++r)
    keys[static_cast<size_t>(r)] = TextSortKey((r == 0 ? first : SortKey(r, columnId)).toString().toStdString());
  return SortedRowOrder(keys, ids, ascending);
}

Qt::Alignment TfrmBase::ColumnAlignment(int columnId) const {
  if (recordList_) {
    switch (recordList_->Alignment(columnId)) {
      case ColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
      case ColumnAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
      case ColumnAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    }
  }
  // Without a record list the column's numeric flag decides; an unknown column id ends up
  // left-aligned.
  for (const auto& c : columns.columns)
    if (c.id == columnId) return (c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QString TfrmBase::ColumnCaption(int columnId) const {
  // The record list's caption is looked up in the current language at each call, so the header
  // does not depend on the stored captions.
  if (recordList_) return QString::fromUtf8(recordList_->Caption(columnId, LanguageIndex()));
  for (const auto& c : columns.columns)
    if (c.id == columnId) return QString::fromStdString(c.caption);
  return {};
}

QTableView* TfrmBase::CreateListView(QWidget* parent) {
  // The view is made once; a later call returns the same one and ignores its parent argument.
  if (listView_) return listView_;
  auto* view = new QTableView(parent ? parent : this);
  view->setObjectName(QStringLiteral("ListView"));
  view->setAccessibleName(windowTitle());
  // The view is the model's parent, so Qt deletes the model along with it.
  model_ = new BaseListModel(*this, view);
  view->setModel(model_);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are chosen whole: Tab leaves the list instead of walking its cells,
  // so the buttons beside it are reached from the keyboard.
  view->setTabKeyNavigation(false);
  view->setAlternatingRowColors(true);
  view->setShowGrid(true);
  view->setWordWrap(false);
  view->setSortingEnabled(false);  // the header click sorts through SetSortColumn
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->verticalHeader()->setVisible(false);
  // Uniform rows: the view never measures a row, so any count scrolls freely.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
  QHeaderView* header = view->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // A click on the column already sorted ascending turns it to descending; any other click sorts
  // ascending, so a third click on one column is ascending again.
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    Qt::SortOrder order = Qt::AscendingOrder;
    if (model_->sortSection() == section && model_->sortOrder() == Qt::AscendingOrder) order = Qt::DescendingOrder;
    SetSortColumn(section, order);
  });
  connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint&) { EditColumns(); });
  listView_ = view;
  // Must follow the assignment of listView_: without it ApplyColumns returns before setting the
  // widths.
  ApplyColumns();
  return view;
}

void TfrmBase::FillList() {
  // Selection survives by id: screens keep ids, the rows are rebuilt.
  const qint64 id = SelectedId();
  // The selected id has to be read before this: finding it goes through the old sort order and the
  // old rows, which the refill replaces.
  if (recordList_) recordList_->Refill();
  if (!model_) return;
  // A model reset clears the view's selection, hence the selection by id afterwards. If the id is
  // gone from the new rows, nothing is selected.
  model_->Reset();
  if (id >= 0) SelectRowId(id);
}

std::vector<int> TfrmBase::VisibleColumnWidths() const {
  std::vector<int> widths;
  // Before the view exists the stored widths stand in; afterwards the header's sizes count, as the
  // user may have dragged them. Both come in the order of the visible columns.
  if (!listView_) {
    for (int i : VisibleColumnIndexes(columns)) widths.push_back(columns.columns[static_cast<size_t>(i)].width);
    return widths;
  }
  const QHeaderView* header = listView_->horizontalHeader();
  for (int i = 0; i < header->count(); ++i) widths.push_back(header->sectionSize(i));
  return widths;
}

// The namespace picks the free function; the bare name would find this member, which takes no
// arguments.
void TfrmBase::StoreColumnWidths() { velmora::StoreColumnWidths(columns, VisibleColumnWidths()); }

void TfrmBase::SetSortColumn(int visibleIndex, Qt::SortOrder order) {
  velmora::SetSortColumn(columns, visibleIndex);
  if (!model_) return;
  model_->sort(visibleIndex, order);
  // As the view's own sorting is off, this only draws the arrow and does not sort a second time.
  if (listView_) listView_->horizontalHeader()->setSortIndicator(visibleIndex, order);
}

int TfrmBase::SourceRow(int viewRow) const { return model_ ? model_->SourceRow(viewRow) : -1; }

int TfrmBase::SelectedRow() const {
  if (!listView_ || !listView_->selectionModel()) return -1;
  const QModelIndex current = listView_->selectionModel()->currentIndex();
  // The current cell can outlive the selection, for instance after a Ctrl+click deselects the row,
  // so being current is not enough.
  if (!current.isValid() || !listView_->selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
  return SourceRow(current.row());
}

qint64 TfrmBase::SelectedId() const {
  const int row = SelectedRow();
  return row >= 0 ? RowId(row) : -1;
}

// Goes from id to source row to view row, as the view can only select by the last. False means
// that the id is not in the list or that there is no view yet.
bool TfrmBase::SelectRowId(qint64 id) {
  if (!model_ || !listView_) return false;
  int row = -1;
  if (recordList_) {
    row = recordList_->RowOfId(id);
  } else {
    const int n = RowCount();
    for (int r = 0; r < n && row < 0; ++r)
      if (RowId(r) == id) row = r;
  }
  const int viewRow = row >= 0 ? model_->ViewRow(row) : -1;
  if (viewRow < 0) return false;
  listView_->selectRow(viewRow);
  listView_->scrollTo(model_->index(viewRow, 0));
  return true;
}

bool TfrmBase::EditColumns() {
  if (!columns.hasColumns) return false;
  // Widths the user has dragged live only in the header. They are stored before the dialog opens,
  // as ApplyColumns would otherwise put the old ones back.
  StoreColumnWidths();
  if (recordList_)
    for (TVESKColumn& c : columns.columns) c.caption = std::string(recordList_->Caption(c.id, LanguageIndex()));
  TfrmColumnSettings dialog(window());
  dialog.Prepare(columns.columns);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ApplyTo(columns.columns);
  ApplyColumns();
  return true;
}

// --- BaseListModel ---

BaseListModel::BaseListModel(TfrmBase& screen, QObject* parent) : QAbstractTableModel(parent), screen_(screen) {
  RebuildColumns();
  // The count is a snapshot: Qt expects rowCount to stay the same until the model announces a
  // change, even if the screen's rows have already moved on.
  rows_ = std::max(0, screen_.RowCount());
}

// visible_ maps a header section to an index in the screen's columns, so it goes stale as soon as
// those are reordered, hidden or removed.
void BaseListModel::RebuildColumns() { visible_ = VisibleColumnIndexes(screen_.columns); }

// A valid parent is a cell, and the cells of a flat table have no children.
int BaseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int BaseListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int BaseListModel::ColumnIdOf(int section) const {
  if (section < 0 || section >= static_cast<int>(visible_.size())) return 0;
  return screen_.columns.columns[static_cast<size_t>(visible_[static_cast<size_t>(section)])].id;
}

int BaseListModel::SourceRow(int viewRow) const {
  if (viewRow < 0 || viewRow >= rows_) return -1;
  // An empty order_ means unsorted, where view and source rows are the same. With order_ {2, 0,
  // 1}, view row 0 shows source row 2.
  if (order_.empty()) return viewRow;
  return order_[static_cast<size_t>(viewRow)];
}

// The inverse of SourceRow: with order_ {2, 0, 1}, source row 0 is found at view row 1. The search
// is linear, which suits single lookups; sort builds a whole inverse table instead.
int BaseListModel::ViewRow(int sourceRow) const {
  if (sourceRow < 0 || sourceRow >= rows_) return -1;
  if (order_.empty()) return sourceRow;
  const auto it = std::find(order_.begin(), order_.end(), sourceRow);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

QVariant BaseListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= static_cast<int>(visible_.size())) return {};
  const int row = SourceRow(index.row());
  if (row < 0) return {};
  const auto& col = screen_.columns.columns[static_cast<size_t>(visible_[static_cast<size_t>(index.column())])];
  switch (role) {
    case Qt::DisplayRole:
      return screen_.CellText(row, col.id);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(screen_.ColumnAlignment(col.id));
    case Qt::UserRole:
      return screen_.RowId(row);
    case Qt::BackgroundRole:
      if (const auto tint = screen_.RowTint(row)) return QBrush(ColorFromBgr(*tint));
      return {};
    case Qt::ForegroundRole:
      // A tinted row gets black text, since the palette's own text colour may be light and hard to
      // read on the tint.
      if (screen_.RowTint(row)) return QBrush(Qt::black);
      return {};
    default:
      return {};
  }
}

QVariant BaseListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(visible_.size())) return {};
  const auto& col = screen_.columns.columns[static_cast<size_t>(visible_[static_cast<size_t>(section)])];
  if (role == Qt::DisplayRole) return screen_.ColumnCaption(col.id);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(screen_.ColumnAlignment(col.id));
  return {};
}

void BaseListModel::Reset() {
  // All the state is changed between begin and end, so the view never sees new columns with an old
  // row count or order.
  beginResetModel();
  RebuildColumns();
  rows_ = std::max(0, screen_.RowCount());
  // If section 4 was sorted and only three columns remain visible, the sort is dropped. Otherwise
  // ApplySort applies the same section and direction to the new rows.
  if (sortSection_ >= static_cast<int>(visible_.size())) sortSection_ = -1;
  ApplySort();
  endResetModel();
}

void BaseListModel::RetitleColumns() {
  // Without visible columns the last section would be -1, which is no valid range.
  if (!visible_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(visible_.size()) - 1);
}

void BaseListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= static_cast<int>(visible_.size())) return;
  sortSection_ = column;
  sortOrder_ = order;
  // Announced before order_ changes, so that the view can save its state as persistent indexes,
  // which are remapped below.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Selections and the current row follow their screen rows through the sort.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> sourceRows;
  sourceRows.reserve(static_cast<size_t>(before.size()));
  // Taken while order_ still holds the old sort; after ApplySort the same view rows would name
  // other records.
  for (const QModelIndex& i : before) sourceRows.push_back(SourceRow(i.row()));
  ApplySort();
  // The inverse of the new order. Going from unsorted to order_ {2, 0, 1} makes viewOf {1, 2, 0},
  // so a selection on source row 0 moves from view row 0 to view row 1.
  std::vector<int> viewOf(static_cast<size_t>(rows_), -1);
  for (int v = 0; v < rows_; ++v) {
    const int src = SourceRow(v);
    if (src >= 0) viewOf[static_cast<size_t>(src)] = v;
  }
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype k = 0; k < before.size(); ++k) {
    const int src = sourceRows[static_cast<size_t>(k)];
    after.append(src >= 0 ? index(viewOf[static_cast<size_t>(src)], before[k].column()) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BaseListModel::ApplySort() {
  // Cleared first, so the early return leaves the rows in source order: that is the case without a
  // sort column, or with too few rows to sort.
  order_.clear();
  if (sortSection_ < 0 || rows_ <= 1) return;
  order_ = screen_.SortedRows(ColumnIdOf(sortSection_), sortOrder_ == Qt::AscendingOrder);
  // A screen that answers another count than RowCount keeps its own order.
  if (static_cast<int>(order_.size()) != rows_) order_.clear();
}

}  // namespace velmora
