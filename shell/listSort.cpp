#include "shell/listSort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {

namespace {

// Base letters of U+00C0..U+00FF; "" keeps the character as it is.
constexpr const char* kLatin1Fold[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // C0..CF
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // D0..DF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // E0..EF
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",  // F0..FF
};

// The row order shared by both key kinds: `compare` gives -1/0/1 for two
// rows' keys.
template <class Compare>
std::vector<int> OrderRows(size_t count, const std::vector<std::int64_t>& ids, bool ascending, Compare compare) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  auto idOf = [&](int row) { return static_cast<size_t>(row) < ids.size() ? ids[static_cast<size_t>(row)] : 0; };
  auto less = [&](int a, int b) {
    const int byKey = compare(a, b);
    if (byKey != 0) return byKey < 0;
    const std::int64_t ia = idOf(a), ib = idOf(b);
    if (ia != ib) return ia < ib;
    return a < b;
  };
  std::sort(order.begin(), order.end(), less);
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
  return OrderRows(keys.size(), ids, ascending, [&](int a, int b) {
    return CompareNumberKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
  });
}

std::vector<int> SortedRowOrder(const std::vector<std::string>& keys, const std::vector<std::int64_t>& ids,
                                bool ascending) {
  return OrderRows(keys.size(), ids, ascending, [&](int a, int b) {
    return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
  });
}

}  // namespace velmora
