/*
 * Checks the list columns of a screen: building one, changing one by id, sorting by order, and
 * turning positions on the screen into columns. All but the first test start from the same
 * three-column model and alter their own copy. The hidden column in the middle makes a screen
 * position differ from the vector index, which the id lookup, the sort column and the stored
 * widths must allow for.
 */
#include "shell/columns.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The label column is hidden, so the visible positions 0 and 1 stand for indexes 0 and 2, ids 10
// and 30. Position 2 is already out of range.
ColumnModel ThreeColumns() {
  ColumnModel m;
  m.hasColumns = true;
  m.columns.push_back(NewColumn(10, 1, "date", false, true, 80, "Date"));
  m.columns.push_back(NewColumn(20, 2, "label", false, false, 200, "Libellé"));
  m.columns.push_back(NewColumn(30, 3, "amount", true, true, 90, "Montant"));
  return m;
}

TEST(ShellColumns, NewColumnKeepsEveryField) {
  TVESKColumn c = NewColumn(7, 3, "key", true, false, 120, "Caption");
  EXPECT_EQ(c.id, 7);
  EXPECT_EQ(c.order, 3);
  EXPECT_EQ(c.key, "key");
  EXPECT_TRUE(c.numeric);
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.width, 120);
  EXPECT_EQ(c.caption, "Caption");
}

TEST(ShellColumns, SetColumnTouchesOnlyTheFirstMatchOfAModel) {
  ColumnModel m = ThreeColumns();
  m.columns.push_back(NewColumn(30, 9, "dup", false, true, 5, "Dup"));
  SetColumn(m, 30, false, false, 7, 55);
  EXPECT_FALSE(m.columns[2].visible);
  EXPECT_FALSE(m.columns[2].numeric);
  EXPECT_EQ(m.columns[2].order, 7);
  EXPECT_EQ(m.columns[2].width, 55);
  EXPECT_EQ(m.columns[3].width, 5);
  SetColumn(m, 99, false, false, 1, 1);  // unknown id: nothing happens
  m.hasColumns = false;
  SetColumn(m, 10, false, true, 4, 4);  // a screen without a model is left alone
  EXPECT_TRUE(m.columns[0].visible);
}

TEST(ShellColumns, SortByOrderIsStable) {
  ColumnModel m = ThreeColumns();
  // Columns 10 and 30 share order 2 and must keep their places relative to each other: 10, 20, 30
  // becomes 20, 10, 30.
  m.columns[0].order = 2;
  m.columns[1].order = 1;
  m.columns[2].order = 2;
  SortColumnsByOrder(m);
  EXPECT_EQ(m.columns[0].id, 20);
  EXPECT_EQ(m.columns[1].id, 10);
  EXPECT_EQ(m.columns[2].id, 30);
}

TEST(ShellColumns, VisiblePositionsSkipHiddenColumns) {
  ColumnModel m = ThreeColumns();
  EXPECT_EQ(ColumnIdAt(m, 0), 10);
  EXPECT_EQ(ColumnIdAt(m, 1), 30);
  EXPECT_EQ(ColumnIdAt(m, 2), 0);
  EXPECT_EQ(ColumnIdAt(m, -1), 0);
  SetSortColumn(m, 1);
  EXPECT_EQ(m.sortColumnId, 30);
  SetSortColumn(m, 5);
  EXPECT_EQ(m.sortColumnId, 30);
  EXPECT_EQ(VisibleColumnIndexes(m), (std::vector<int>{0, 2}));
}

TEST(ShellColumns, StoreWidthsGoToVisibleColumnsInOrder) {
  ColumnModel m = ThreeColumns();
  StoreColumnWidths(m, {81, 91});
  EXPECT_EQ(m.columns[0].width, 81);
  EXPECT_EQ(m.columns[1].width, 200);  // hidden: keeps its last width
  EXPECT_EQ(m.columns[2].width, 91);
  StoreColumnWidths(m, {70});  // fewer widths than columns
  EXPECT_EQ(m.columns[0].width, 70);
  EXPECT_EQ(m.columns[2].width, 91);
}

}  // namespace
}  // namespace velmora
