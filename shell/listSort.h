#pragma once
// The order of a list screen's rows. Keys are computed once per sort, then
// rows are ordered by key, equal keys by record id and equal ids by their
// position: a total order, so a sort never depends on the algorithm or on
// the order the rows came in, and a refill shows the same order again.
// Descending is the exact reverse of ascending.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// How a column's cells compare: as their text, as numbers (amounts,
// counts), or as dates (DateTime values: the day, then the time).
enum class SortAs { Text, Number, Date };

// The key a text sorts by: ASCII letters in lower case, the accented Latin
// letters of French names on their base letter ("É" and "é" as "e", "Œ" as
// "oe"), then a zero byte and the text itself, so that texts equal once
// folded still have one order. Keys compare bytewise (std::string's <).
std::string TextSortKey(std::string_view utf8);

// -1, 0 or 1. A NaN sorts before every number and equals another NaN, so a
// damaged figure cannot break the ordering.
int CompareNumberKeys(double a, double b);

// The view order of the rows: row numbers 0..n-1 sorted by their keys, equal
// keys by ids, equal ids by row number. keys and ids have one entry per row.
std::vector<int> SortedRowOrder(const std::vector<double>& keys, const std::vector<std::int64_t>& ids,
                                bool ascending);
std::vector<int> SortedRowOrder(const std::vector<std::string>& keys, const std::vector<std::int64_t>& ids,
                                bool ascending);

}  // namespace velmora
