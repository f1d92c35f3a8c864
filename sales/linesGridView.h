#pragma once
// The six-column lines grid as a table widget: read-only rows, right-aligned
// figures, compact rows, and its cells filled from the rows of texts the
// totals arithmetic lays out. The catalogue, the proposal and the invoice
// screens show their lines through it.
#include <array>

#include "sales/totals.h"

class QTableWidget;
class QWidget;

namespace velmora {

QTableWidget* CreateLinesGrid(QWidget* parent, const std::array<int, 6>& widths);
// The grid's rows become those texts (none: no row).
void ShowLinesGrid(QTableWidget* table, const LinesGrid& grid);

// The tall column of fields beside the grid, in a pane that scrolls down
// rather than making the window taller than a small screen.
QWidget* ScrollingColumn(QWidget* column, QWidget* parent);

}  // namespace velmora
