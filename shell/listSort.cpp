#include "shell/listSort.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Base letters of U+00C0..U+00FF; "" keeps the character as it is.
constexpr const char* kLatin1Fold[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // C0..CF
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // D0..DF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // E0..EF
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",  // F0..FF
};

// Rows are sorted as small records holding what most comparisons need, so
// that the sort walks one array instead of reaching into the key vectors at
// random: the number itself, or the first sixteen bytes of a text key (many
// labels share a first word, so eight would settle too few comparisons).
struct NumberItem {
  double key;
  std::int64_t id;
  int row;
};

struct TextItem {
  std::uint64_t head, next;  // the key's first bytes, big-endian: compare as the bytes do
  std::int64_t id;
  int row;
};

std::uint64_t Bytes(const std::string& key, size_t from) {
  std::uint64_t value = 0;
  for (size_t i = from; i < from + 8; ++i)
    value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return value;
}

std::int64_t IdOf(const std::vector<std::int64_t>& ids, size_t row) { return row < ids.size() ? ids[row] : 0; }

template <class Item>
std::vector<int> RowsOf(std::vector<Item>& items, bool ascending) {
  std::vector<int> order(items.size());
  for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].row;
  if (!ascending) std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace

std::string TextSortKey(std::string_view utf8) {
  std::string key;
  key.reserve(utf8.size() * 2 + 1);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c - 'A' + 'a'));
      continue;
    }
    if (c == 0xC3 && i + 1 < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        const char* base = kLatin1Fold[next - 0x80];
        if (*base != '\0') {
          key += base;
          ++i;
          continue;
        }
      }
    }
    if (c == 0xC5 && i + 1 < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
      if (next == 0x92 || next == 0x93) {  // Œ œ
        key += "oe";
        ++i;
        continue;
      }
      if (next == 0xB8) {  // Ÿ
        key += 'y';
        ++i;
        continue;
      }
    }
    key.push_back(static_cast<char>(c));
  }
  key.push_back('\0');
  key.append(utf8);
  return key;
}

int CompareNumberKeys(double a, double b) {
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? -1 : 1);
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

std::vector<int> SortedRowOrder(const std::vector<double>& keys, const std::vector<std::int64_t>& ids,
                                bool ascending) {
  std::vector<NumberItem> items(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) items[i] = {keys[i], IdOf(ids, i), static_cast<int>(i)};
  std::sort(items.begin(), items.end(), [](const NumberItem& a, const NumberItem& b) {
    if (const int byKey = CompareNumberKeys(a.key, b.key); byKey != 0) return byKey < 0;
    if (a.id != b.id) return a.id < b.id;
    return a.row < b.row;
  });
  return RowsOf(items, ascending);
}

std::vector<int> SortedRowOrder(const std::vector<std::string>& keys, const std::vector<std::int64_t>& ids,
                                bool ascending) {
  std::vector<TextItem> items(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    items[i] = {Bytes(keys[i], 0), Bytes(keys[i], 8), IdOf(ids, i), static_cast<int>(i)};
  std::sort(items.begin(), items.end(), [&keys](const TextItem& a, const TextItem& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    if (const int byKey = keys[static_cast<size_t>(a.row)].compare(keys[static_cast<size_t>(b.row)]); byKey != 0)
      return byKey < 0;
    if (a.id != b.id) return a.id < b.id;
    return a.row < b.row;
  });
  return RowsOf(items, ascending);
}

}  // namespace velmora
