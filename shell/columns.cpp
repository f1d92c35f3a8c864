/*
 * Keeps the columns of a list in one vector whose sequence is the display order. Some functions
 * take a position among the visible columns only, as a list view numbers them, and map it to a
 * place in the whole vector by skipping hidden entries. Changing a column's order field moves
 * nothing until SortColumnsByOrder runs.
 */
#include "shell/columns.h"

#include <algorithm>
#include <utility>

namespace velmora {

TVESKColumn NewColumn(int id, int order, std::string key, bool numeric, bool visible, int width,
                      std::string caption) {
  TVESKColumn column;
  column.id = id;
  column.key = std::move(key);
  column.caption = std::move(caption);
  column.width = width;
  column.visible = visible;
  column.order = order;
  column.numeric = numeric;
  return column;
}

void SetColumn(ColumnModel& model, int id, bool visible, bool numeric, int order, int width) {
  if (!model.hasColumns) return;
  auto it = std::find_if(model.columns.begin(), model.columns.end(), [id](const TVESKColumn& c) { return c.id == id; });
  if (it == model.columns.end()) return;
  it->visible = visible;
  it->numeric = numeric;
  it->order = order;
  it->width = width;
}

void SortColumnsByOrder(ColumnModel& model) {
  std::stable_sort(model.columns.begin(), model.columns.end(),
                   [](const TVESKColumn& a, const TVESKColumn& b) { return a.order < b.order; });
}

std::vector<int> VisibleColumnIndexes(const ColumnModel& model) {
  std::vector<int> out;
  for (size_t i = 0; i < model.columns.size(); ++i)
    if (model.columns[i].visible) out.push_back(static_cast<int>(i));
  return out;
}

// With ids 5 (hidden), 7 and 9, visibleIndex 1 passes over 5, counts 7 as position 0 and returns
// 9. Since 0 means none, a real column needs a non-zero id to be sortable through SetSortColumn.
int ColumnIdAt(const ColumnModel& model, int visibleIndex) {
  if (visibleIndex < 0) return 0;
  int seen = 0;
  for (const TVESKColumn& c : model.columns) {
    if (!c.visible) continue;
    if (seen++ == visibleIndex) return c.id;
  }
  return 0;
}

void SetSortColumn(ColumnModel& model, int visibleIndex) {
  int id = ColumnIdAt(model, visibleIndex);
  if (id != 0) model.sortColumnId = id;
}

void StoreColumnWidths(ColumnModel& model, const std::vector<int>& listViewWidths) {
  size_t next = 0;
  for (TVESKColumn& c : model.columns) {
    if (!c.visible) continue;
    if (next >= listViewWidths.size()) break;
    c.width = listViewWidths[next++];
  }
}

}  // namespace velmora
