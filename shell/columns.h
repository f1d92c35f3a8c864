#pragma once
// The column model of a list screen: which columns exist, in which order,
// which are shown, their widths and which are numeric. The Qt base screen
// holds one ColumnModel and builds its list view from the visible columns;
// the layout settings file saves and restores it.
#include <string>
#include <vector>

namespace velmora {

struct TVESKColumn {
  int id = 0;           // unique within the screen
  std::string key;      // fixed name of the column
  std::string caption;  // title shown (follows the language)
  int width = 0;        // pixels
  bool visible = true;
  int order = 0;
  bool numeric = false;  // right-aligned
};

struct ColumnModel {
  std::vector<TVESKColumn> columns;  // in display order
  bool hasColumns = false;           // the screen defined a model
  int sortColumnId = 0;              // id of the column the list is sorted by
};

TVESKColumn NewColumn(int id, int order, std::string key, bool numeric, bool visible, int width,
                      std::string caption);

// Only for a model with hasColumns: the first column with that id takes the
// four values; an unknown id changes nothing.
void SetColumn(ColumnModel& model, int id, bool visible, bool numeric, int order, int width);

// Reorders the columns by ascending order; equal orders keep their relative
// position.
void SortColumnsByOrder(ColumnModel& model);

// The id of the visible column at that position, counting visible columns
// only; 0 when there is none.
int ColumnIdAt(const ColumnModel& model, int visibleIndex);

// sortColumnId = ColumnIdAt(visibleIndex); unchanged when there is no such
// column.
void SetSortColumn(ColumnModel& model, int visibleIndex);

// Indexes into model.columns of the visible columns, in model order.
std::vector<int> VisibleColumnIndexes(const ColumnModel& model);

// Copies the list view's current column widths into the visible columns, in
// order; extra widths are ignored, missing ones leave the stored width.
void StoreColumnWidths(ColumnModel& model, const std::vector<int>& listViewWidths);

}  // namespace velmora
