/*
 * Shows a record list as a sortable table in which one row can be selected. The model reads cell
 * texts, captions and ids from the row source on demand and keeps the visible columns, the row
 * count and the sort order; the view adds header clicks, selection and refilling. Two row numbers
 * are in play, view rows as the table shows them and list rows as the source counts them, and
 * SourceRow and ViewRow convert between them. Once the source has changed, the model must be reset
 * before row numbers are used again.
 */
#include "shell/recordListView.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace velmora {

// The lowest byte is red and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColorFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// --- RecordListModel ---

RecordListModel::RecordListModel(ListRowSource& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {
  SetLanguage(0);
  count_ = std::max(0, rows_.RowCount());
}

// With an unchanged number of visible columns only the headers are announced, so the view keeps
// its selection and scroll position; a model reset would drop the selection.
void RecordListModel::SetLanguage(int languageIndex) {
  language_ = languageIndex;
  const bool first = columns_.empty();
  std::vector<TVESKColumn> all = rows_.DefaultColumns(languageIndex);
  std::vector<TVESKColumn> shown;
  for (TVESKColumn& c : all)
    if (c.visible) shown.push_back(std::move(c));
  if (first || shown.size() != columns_.size()) {
    beginResetModel();
    columns_ = std::move(shown);
    endResetModel();
    return;
  }
  columns_ = std::move(shown);
  if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int RecordListModel::ColumnIdOf(int section) const {
  if (section < 0 || section >= static_cast<int>(columns_.size())) return 0;
  return columns_[static_cast<size_t>(section)].id;
}

static Qt::Alignment AlignmentOf(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= static_cast<int>(columns_.size())) return {};
  // The source and the tint both count in list rows, so the view row is translated before either
  // is asked.
  const int row = SourceRow(index.row());
  if (row < 0) return {};
  const int id = columns_[static_cast<size_t>(index.column())].id;
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(rows_.CellText(row, id));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(rows_.Alignment(id)));
    case Qt::UserRole:
      return static_cast<qint64>(rows_.RowId(row));
    case Qt::BackgroundRole:
      if (tint_)
        if (const auto t = tint_(row)) return QBrush(ColorFromBgr(*t));
      return {};
    case Qt::ForegroundRole:
      // Tinted rows get black text whatever the palette's own text colour is.
      if (tint_ && tint_(row)) return QBrush(Qt::black);
      return {};
    default:
      return {};
  }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) return {};
  const int id = columns_[static_cast<size_t>(section)].id;
  if (role == Qt::DisplayRole) return QString::fromUtf8(rows_.Caption(id, language_));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(rows_.Alignment(id)));
  return {};
}

void RecordListModel::Reset() {
  beginResetModel();
  // The count comes before ApplySort, which checks the new order against it.
  count_ = std::max(0, rows_.RowCount());
  ApplySort();
  endResetModel();
}

void RecordListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  sortSection_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes, among them the selection, must follow their records. Their list rows are
  // noted while the old order still holds: with order_ {2, 0, 1}, view row 0 is list row 2; if the
  // new order is {1, 2, 0}, that index moves to view row 1.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> listRows;
  listRows.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& i : before) listRows.push_back(SourceRow(i.row()));
  ApplySort();
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype k = 0; k < before.size(); ++k) {
    const int v = ViewRow(listRows[static_cast<size_t>(k)]);
    after.append(v >= 0 ? index(v, before[k].column()) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordListModel::ApplySort() {
  order_.clear();
  if (sortSection_ < 0 || count_ <= 1) return;
  order_ = rows_.SortedOrder(ColumnIdOf(sortSection_), sortOrder_ == Qt::AscendingOrder);
  // SourceRow indexes order_ by any view row below count_, so an order of another length is
  // dropped and the rows show in list order.
  if (static_cast<int>(order_.size()) != count_) order_.clear();
}

int RecordListModel::SourceRow(int viewRow) const {
  if (viewRow < 0 || viewRow >= count_) return -1;
  return order_.empty() ? viewRow : order_[static_cast<size_t>(viewRow)];
}

int RecordListModel::ViewRow(int sourceRow) const {
  if (sourceRow < 0 || sourceRow >= count_) return -1;
  if (order_.empty()) return sourceRow;
  const auto it = std::find(order_.begin(), order_.end(), sourceRow);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

// --- RecordListView ---

RecordListView::RecordListView(ListRowSource& rows, const QString& accessibleName, QWidget* parent)
    : QTableView(parent), rows_(rows) {
  setAccessibleName(accessibleName);
  model_ = new RecordListModel(rows_, this);
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // As the screens' own lists: Tab goes on to the next control.
  setTabKeyNavigation(false);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  QHeaderView* header = horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    Qt::SortOrder order = Qt::AscendingOrder;
    // The first click on a column sorts ascending, the second descending, the third ascending
    // again; another column starts ascending.
    if (model_->sortSection() == section && model_->sortOrder() == Qt::AscendingOrder) order = Qt::DescendingOrder;
    SortBy(section, order);
  });
  // Hidden columns don't advance section, so it stays in step with the model's columns, which hold
  // the visible ones alone.
  const std::vector<TVESKColumn> defaults = rows_.DefaultColumns(0);
  int section = 0;
  for (const TVESKColumn& c : defaults)
    if (c.visible) header->resizeSection(section++, c.width > 0 ? c.width : 100);
  // These connections come after setModel, because that call creates the selection model they
  // listen to.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { EmitSelectedRow(); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { EmitSelectedRow(); });
}

// Both selection signals end here; a row equal to the last one told is dropped.
void RecordListView::EmitSelectedRow() {
  const int row = SelectedRow();
  if (row == emittedRow_) return;
  emittedRow_ = row;
  emit selectedRowChanged(row);
}

void RecordListView::SetLanguage(int languageIndex) { model_->SetLanguage(languageIndex); }

void RecordListView::Refill() {
  // The id is taken first, since a refill may give the record another row. Reset follows the
  // source's refill because it counts the new rows.
  const std::int64_t id = SelectedId();
  rows_.Refill();
  model_->Reset();
  emittedRow_ = -2;  // the rows were read again: whatever is selected next is news
  if (id < 0 || !SelectRowId(id)) {
    emittedRow_ = -1;
    emit selectedRowChanged(-1);
  }
}

void RecordListView::SortBy(int section, Qt::SortOrder order) {
  model_->sort(section, order);
  // Sorting is not enabled on the view itself, so the indicator just draws the arrow and starts no
  // second sort.
  horizontalHeader()->setSortIndicator(section, order);
}

int RecordListView::SelectedRow() const {
  if (!selectionModel()) return -1;
  const QModelIndex current = selectionModel()->currentIndex();
  // A current row that is not selected counts as no selection.
  if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
  return model_->SourceRow(current.row());
}

std::int64_t RecordListView::SelectedId() const {
  const int row = SelectedRow();
  return row >= 0 ? rows_.RowId(row) : -1;
}

// Returns false and leaves the selection as it was when the id has no row.
bool RecordListView::SelectRowId(std::int64_t id) {
  const int row = rows_.RowOfId(id);
  const int viewRow = row >= 0 ? model_->ViewRow(row) : -1;
  if (viewRow < 0) return false;
  selectRow(viewRow);
  scrollTo(model_->index(viewRow, 0));
  return true;
}

}  // namespace velmora
