/*
 * Checks the sorting of list rows and the record list built on top of it. The first part tests
 * text keys, number comparison and the row order made from keys and ids. The second part fills a
 * store with bank flows, shows them through a record list and reads back cells in sorted order. A
 * record list takes its rows at Refill, so a test that changes the store or the filter refills
 * before it expects new rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/store.h"
#include "shell/listSort.h"
#include "shell/recordList.h"

namespace velmora {
namespace {

// --- the comparison ---

TEST(ListSort, TextsSortWithoutCaseAndAccentsThenByTheirOwnBytes) {
  // Keys compare folded text first and the original bytes second. "Zoe" and "zoé" both fold to
  // "zoe", and then "Z" (0x5A) comes before "z" (0x7A). "Müller" comes before "Muller " because
  // its folded form is a prefix of the other.
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"apple", "Banana"},     // case does not count first
      {"Élise", "Emile"},      // É sorts as e, not after every ASCII letter
      {"école", "Ecoles"},     //
      {"Zoe", "zoé"},          // equal once folded: the text itself decides
      {"oeuvre", "Œuvre"},     // Œ is oe
      {"garçon", "garcons"},   // ç is c
      {"", "a"},               // empty first
      {"a", "a b"},            // a prefix first
      {"Müller", "Muller "},   // ü is u
  };
  for (const Case& c : cases) {
    EXPECT_LT(TextSortKey(c.before), TextSortKey(c.after)) << c.before << " / " << c.after;
    // The reverse check makes sure the order is strict, so that two different texts never each
    // come before the other.
    EXPECT_FALSE(TextSortKey(c.after) < TextSortKey(c.before)) << c.before << " / " << c.after;
  }
  EXPECT_EQ(TextSortKey("Zoé"), TextSortKey("Zoé"));
}

TEST(ListSort, NumbersCompareAsNumbersWithNanFirst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CompareNumberKeys(-2, 10), -1);
  EXPECT_EQ(CompareNumberKeys(10, -2), 1);
  EXPECT_EQ(CompareNumberKeys(0.0, -0.0), 0);
  // NaN is placed below all numbers and equal to itself. With the plain < operator it would be
  // neither below nor above anything, and a sort needs a consistent order.
  EXPECT_EQ(CompareNumberKeys(nan, -1e300), -1);
  EXPECT_EQ(CompareNumberKeys(-1e300, nan), 1);
  EXPECT_EQ(CompareNumberKeys(nan, nan), 0);
}

// Rows given in any order come out in one order: equal keys by id, equal ids
// by position. Keys with NaNs and repeats, ids with repeats.
TEST(ListSort, EqualKeysAreOrderedByIdWhateverTheInputOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double key;
    std::int64_t id;
  };
  // Expected order by hand: the two NaNs with ids 2 and 9, then -1 with 6 and 7, 0 with 4, 0.5
  // with 8, and 5 with 1, 2 and 3. Id 2 occurs under two different keys, so the id must not
  // outrank the key.
  std::vector<Row> rows = {{5, 3}, {nan, 9}, {5, 1}, {-1, 7}, {nan, 2}, {5, 2}, {0, 4}, {-1, 6}, {0.5, 8}};
  std::vector<std::pair<double, std::int64_t>> first;
  // The fixed seed repeats the same shuffles in later runs with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(rows.begin(), rows.end(), random);
    std::vector<double> keys;
    std::vector<std::int64_t> ids;
    for (const Row& r : rows) {
      keys.push_back(r.key);
      ids.push_back(r.id);
    }
    // The result holds indexes into keys and ids, not ids, and those two vectors must stay in
    // step.
    const std::vector<int> order = SortedRowOrder(keys, ids, true);
    std::vector<std::pair<double, std::int64_t>> seen;
    for (int i : order) seen.emplace_back(keys[static_cast<size_t>(i)], ids[static_cast<size_t>(i)]);
    // Round 0 serves as the reference for the other rounds; its own order is checked against
    // literal ids after the loop.
    if (round == 0) {
      first = seen;
      continue;
    }
    ASSERT_EQ(seen.size(), first.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      // Compares the ids alone, because a NaN key is not equal to itself and a comparison of whole
      // pairs would fail on it.
      EXPECT_EQ(seen[i].second, first[i].second) << "round " << round << " place " << i;
    }
  }
  std::vector<std::int64_t> ids;
  for (const auto& p : first) ids.push_back(p.second);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 9, 6, 7, 4, 8, 1, 2, 3}));
}

TEST(ListSort, DescendingIsTheExactReverse) {
  const std::vector<std::string> keys = {TextSortKey("b"), TextSortKey("a"), TextSortKey("B"), TextSortKey("a")};
  const std::vector<std::int64_t> ids = {1, 5, 2, 3};
  const std::vector<int> up = SortedRowOrder(keys, ids, true);
  EXPECT_EQ(up, (std::vector<int>{3, 1, 2, 0}));  // "a"#3, "a"#5, "B", "b"
  // Ties are reversed as well: descending gives 0, 2, 1, 3, so "a"#5 comes before "a"#3. Sorting
  // descending by key with ids still ascending would fail here.
  std::vector<int> down = SortedRowOrder(keys, ids, false);
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(down, up);
}

// --- the record list ---

TBankflow& AddFlow(Store& store, int id, std::string label, double debit, DateTime date, int matched = 0) {
  auto flow = std::make_unique<TBankflow>();
  flow->id = id;
  flow->label = std::move(label);
  flow->debit = debit;
  flow->date1 = date;
  flow->matched = matched;
  store.bankflowList.push_back(std::move(flow));
  // The store list holds the record through a unique_ptr, so this reference stays valid when later
  // calls make the list grow; clearing the list ends it.
  return *store.bankflowList.back();
}

constexpr MessagePair kLabel{"Label", "Libellé"};

// The ids 1, 2 and 3 are what SortedOrder, CellText, Alignment and Caption take, while
// DefaultColumns returns a vector indexed from 0. The date column starts hidden.
std::vector<RecordColumn<TBankflow>> FlowColumns() {
  return {
      TextColumn<TBankflow>(1, "label", kLabel, [](const TBankflow& b) { return b.label; }),
      AmountColumn<TBankflow>(2, "debit", {"Debit", "Débit"}, [](const TBankflow& b) { return b.debit; }),
      DateColumn<TBankflow>(3, "date", {"Date", "Date"}, [](const TBankflow& b) { return b.date1; }, 85, false),
  };
}

// SortedOrder gives row numbers and leaves the list itself unsorted, so each cell is read through
// the row it names.
std::vector<std::string> Column(const RecordList<TBankflow>& list, int columnId, bool ascending) {
  std::vector<std::string> out;
  for (int row : list.SortedOrder(columnId, ascending)) out.push_back(list.CellText(row, columnId));
  return out;
}

TEST(RecordList, ColumnsSortAsTextAmountAndDate) {
  Store store;
  AddFlow(store, 1, "loyer", 1234.5, EncodeDate(2013, 2, 1));
  AddFlow(store, 2, "Électricité", 99.99, EncodeDate(2012, 1, 15));
  AddFlow(store, 3, "eau", -2, DateTime());
  AddFlow(store, 4, "assurance", 10000, EncodeDateTime(2012, 1, 15, 9, 30, 0));
  RecordList<TBankflow> list(store.bankflowList, FlowColumns());
  list.Refill();
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(Column(list, 1, true), (std::vector<std::string>{"assurance", "eau", "Électricité", "loyer"}));
  // As text, "1 234.50" and "10 000.00" would come before "99.99"; the order shows that the
  // amounts are compared and not their formatted cells.
  EXPECT_EQ(Column(list, 2, true), (std::vector<std::string>{"-2.00", "99.99", "1 234.50", "10 000.00"}));
  // By date, not by the text "dd/mm/yyyy"; no date first and shown empty;
  // the time of day counts.
  EXPECT_EQ(Column(list, 3, true), (std::vector<std::string>{"", "15/01/2012", "15/01/2012", "01/02/2013"}));
  // Rows 1 and 3 show the same day, so the texts above cannot tell them apart. Row 3 carries 09:30
  // and must come after row 1 at midnight.
  EXPECT_EQ(list.SortedOrder(3, true)[2], 3);
}

TEST(RecordList, DefaultColumnsFollowTheTableAndTheLanguage) {
  Store store;
  RecordList<TBankflow> list(store.bankflowList, FlowColumns());
  const std::vector<TVESKColumn> fr = list.DefaultColumns(kLanguageFrench);
  ASSERT_EQ(fr.size(), 3u);
  EXPECT_EQ(fr[0].caption, "Libellé");
  EXPECT_EQ(fr[1].order, 2);
  EXPECT_TRUE(fr[1].numeric);
  EXPECT_FALSE(fr[2].visible);
  EXPECT_EQ(list.DefaultColumns(kLanguageEnglish)[1].caption, "Debit");
  EXPECT_EQ(list.Alignment(2), ColumnAlign::Right);
  // An unknown column id gives an empty caption, not an error.
  EXPECT_EQ(list.Caption(99, kLanguageFrench), "");
}

TEST(RecordList, TheFilterChoosesRowsAndIdsFindThem) {
  Store store;
  // The last argument marks odd numbers as matched, so the filter keeps ids 102, 104 and 106 as
  // rows 0, 1 and 2.
  for (int i = 1; i <= 6; ++i) AddFlow(store, 100 + i, "f" + std::to_string(i), i, DateTime(), i % 2);
  RecordList<TBankflow> list(store.bankflowList, FlowColumns(), [](const TBankflow& b) { return b.matched == 0; });
  list.Refill();
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.RowId(0), 102);
  EXPECT_EQ(list.RowOfId(106), 2);
  EXPECT_EQ(list.RowOfId(101), -1);  // filtered out
  // Row 3 is one past the end and gives -1, the same value RowOfId uses for an id that is not
  // found.
  EXPECT_EQ(list.RowId(3), -1);
  // An empty filter accepts all records, and the refill then brings the matched ones back.
  list.SetFilter({});
  list.Refill();
  EXPECT_EQ(list.RowCount(), 6);
}

// The store list was emptied and refilled by an answer before the screen
// refilled: rows read as empty, never as another record or freed memory.
TEST(RecordList, RowsOfAChangedStoreListReadEmptyUntilTheRefill) {
  Store store;
  AddFlow(store, 1, "one", 1, DateTime());
  AddFlow(store, 2, "two", 2, DateTime());
  RecordList<TBankflow> list(store.bankflowList, FlowColumns());
  list.Refill();
  store.ClearBankflows();
  // The new record takes position 0, where row 0 used to find id 1. Returning it there would show
  // "seven" in a row that still has id 1; row 1 now points past the end of the list.
  AddFlow(store, 7, "seven", 7, DateTime());
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.RowId(1), 2);  // the id kept from the refill
  EXPECT_EQ(list.Record(0), nullptr);
  EXPECT_EQ(list.CellText(0, 1), "");
  EXPECT_EQ(list.CellText(1, 1), "");
  // Sorting must cope with rows that have lost their record and still return both of them.
  EXPECT_EQ(list.SortedOrder(2, true).size(), 2u);
  list.Refill();
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.CellText(0, 1), "seven");
}

TEST(RecordList, AListOfRecordPointersWorksTheSame) {
  Store store;
  TBankflow& a = AddFlow(store, 1, "b", 1, DateTime());
  TBankflow& b = AddFlow(store, 2, "a", 2, DateTime());
  std::vector<TBankflow*> some = {&a, &b};
  RecordList<TBankflow> list(some, FlowColumns());
  list.Refill();
  EXPECT_EQ(Column(list, 1, true), (std::vector<std::string>{"a", "b"}));
  // Row 1 was the dropped pointer. It reads empty without a refill, so the list looks at the
  // caller's vector itself and that vector must outlive it. The record is still alive in the
  // store.
  some.pop_back();
  EXPECT_EQ(list.CellText(1, 1), "");
}

}  // namespace
}  // namespace velmora
