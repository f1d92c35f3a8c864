/*
 * Builds a read-only six-column table, refills it from rows of texts, and wraps a tall column of
 * fields in a pane that scrolls vertically. The table starts without rows; each fill sets the row
 * count and replaces every cell, so no text of an earlier fill remains. The pane takes its width
 * from the column inside it and announces a new size when that column's layout changes.
 */
#include "sales/linesGridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include "shell/qtText.h"

namespace velmora {

QTableWidget* CreateLinesGrid(QWidget* parent, const std::array<int, 6>& widths) {
  auto* table = new QTableWidget(0, 6, parent);
  table->setObjectName(QStringLiteral("StringGrid1"));
  for (int c = 0; c < 6; ++c) table->setColumnWidth(c, widths[static_cast<size_t>(c)]);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setWordWrap(false);
  return table;
}

void ShowLinesGrid(QTableWidget* table, const LinesGrid& grid) {
  table->setRowCount(static_cast<int>(grid.rows.size()));
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    for (int c = 0; c < 6; ++c) {
      auto* cell = new QTableWidgetItem(Q(grid.rows[r][static_cast<size_t>(c)]));
      // Column 0 keeps the default left alignment; the five after it are right-aligned.
      if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table owns the item from here on and deletes the one it replaces.
      table->setItem(static_cast<int>(r), c, cell);
    }
  }
}

namespace {

// As wide as its column wants, whatever captions the language gives the
// column later; only the height is left to scrolling.
class ColumnScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize minimumSizeHint() const override {
    return widget() ? Widen(QScrollArea::minimumSizeHint(), widget()->minimumSizeHint()) : QScrollArea::minimumSizeHint();
  }
  QSize sizeHint() const override {
    return widget() ? Widen(QScrollArea::sizeHint(), widget()->sizeHint()) : QScrollArea::sizeHint();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // QScrollArea already filters its widget's events. Without this call a column widened by
    // longer captions would keep the pane's old width.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  QSize Widen(QSize own, QSize column) const {
    // The scroll bar's width is counted even while it is hidden, so its appearance does not cover
    // the fields. This matters because horizontal scrolling is switched off.
    own.setWidth(column.width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    return own;
  }
};

}  // namespace

QWidget* ScrollingColumn(QWidget* column, QWidget* parent) {
  if (QLayout* layout = column->layout()) layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new ColumnScroll(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The pane becomes the column's parent and deletes it with itself.
  scroll->setWidget(column);
  return scroll;
}

}  // namespace velmora
