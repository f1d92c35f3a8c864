#pragma once
// RecordList<T>: the rows of a list screen over one store list, described by
// a column table and a row filter. What a list screen declares:
//
//   RecordList<TBankflow> rows_{shell.store().bankflowList, {
//       DateColumn<TBankflow>(1, "date", msgOperationDate, [](const TBankflow& b) { return b.date1; }),
//       TextColumn<TBankflow>(2, "label", msgLabel, [](const TBankflow& b) { return b.label; }, 240),
//       AmountColumn<TBankflow>(3, "debit", msgDebit, [](const TBankflow& b) { return b.debit; }),
//   }, [](const TBankflow& b) { return b.matched == 0; }};
//   ... UseRecordList(rows_); layout->addWidget(CreateListView(this));
//
// TfrmBase turns it into the list view: default columns (which the layout
// settings file then reorders, hides and sizes), captions in the run's
// language, alignment, sorting by a header click and refills that keep the
// selection by id.
//
// Rows are positions in the store list with the record's id beside them, so
// a row never holds a pointer across answers: when the store list changed
// and the screen has not refilled yet, a row whose position no longer holds
// its record reads as empty instead of reading freed memory.
// GUI-free: the Qt list model reads it through ListRowSource.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/vdate.h"
#include "protocol/vesk_types.h"
#include "shell/columns.h"
#include "shell/langDesc.h"
#include "shell/listSort.h"
#include "shell/utils.h"

namespace velmora {

enum class ColumnAlign { Left, Right, Center };

// One column of a record list.
template <class T>
struct RecordColumn {
  int id = 0;           // unique within the screen; the settings file's col id
  std::string key;      // fixed name of the column
  MessagePair caption;  // the title, in both languages
  ColumnAlign align = ColumnAlign::Left;
  SortAs sortAs = SortAs::Text;
  std::function<std::string(const T&)> text;  // the cell as shown (UTF-8)
  std::function<double(const T&)> number;     // the key of Number and Date columns
  int width = 100;                            // default width in pixels
  bool visible = true;                        // shown by default
};

// A text column: sorted by its text, case and accents folded.
template <class T>
RecordColumn<T> TextColumn(int id, std::string key, MessagePair caption, std::function<std::string(const T&)> text,
                           int width = 150, bool visible = true) {
  return {id, std::move(key), caption, ColumnAlign::Left, SortAs::Text, std::move(text), {}, width, visible};
}

// An amount with `decimals` decimals and grouped digits, right-aligned,
// sorted by value.
template <class T>
RecordColumn<T> AmountColumn(int id, std::string key, MessagePair caption, std::function<double(const T&)> value,
                             int width = 100, bool visible = true, int decimals = 2) {
  RecordColumn<T> c{id, std::move(key), caption, ColumnAlign::Right, SortAs::Number, {}, value, width, visible};
  c.text = [value, decimals](const T& r) { return FormatAmount(decimals, value(r)); };
  return c;
}

// A whole number, right-aligned, sorted by value.
template <class T>
RecordColumn<T> IntegerColumn(int id, std::string key, MessagePair caption,
                              std::function<long long(const T&)> value, int width = 70, bool visible = true) {
  RecordColumn<T> c{id, std::move(key), caption, ColumnAlign::Right, SortAs::Number, {}, {}, width, visible};
  c.text = [value](const T& r) { return std::to_string(value(r)); };
  c.number = [value](const T& r) { return static_cast<double>(value(r)); };
  return c;
}

// A date shown "dd/mm/yyyy" (empty for no date), sorted by date.
template <class T>
RecordColumn<T> DateColumn(int id, std::string key, MessagePair caption, std::function<DateTime(const T&)> value,
                           int width = 85, bool visible = true) {
  RecordColumn<T> c{id, std::move(key), caption, ColumnAlign::Center, SortAs::Date, {}, {}, width, visible};
  c.text = [value](const T& r) {
    const DateTime d = value(r);
    return d.IsZero() ? std::string() : ToShortDate(d);
  };
  c.number = [value](const T& r) { return value(r).value; };
  return c;
}

// What the Qt list model needs of a record list, without its record type.
class ListRowSource {
 public:
  virtual ~ListRowSource() = default;
  // The column model's defaults, captions in that language.
  virtual std::vector<TVESKColumn> DefaultColumns(int languageIndex) const = 0;
  // "" for an unknown column.
  virtual std::string_view Caption(int columnId, int languageIndex) const = 0;
  virtual ColumnAlign Alignment(int columnId) const = 0;
  // Takes the rows again from the store list, through the filter.
  virtual void Refill() = 0;
  virtual int RowCount() const = 0;
  // The record id of a row (kept from the last refill); -1 out of range.
  virtual std::int64_t RowId(int row) const = 0;
  virtual std::string CellText(int row, int columnId) const = 0;
  // The rows in view order for that column (see SortedRowOrder).
  virtual std::vector<int> SortedOrder(int columnId, bool ascending) const = 0;

  // The row of that record id, -1 for none.
  int RowOfId(std::int64_t id) const {
    const int n = RowCount();
    for (int row = 0; row < n; ++row)
      if (RowId(row) == id) return row;
    return -1;
  }
};

template <class T>
class RecordList final : public ListRowSource {
 public:
  using Filter = std::function<bool(const T&)>;
  using IdOf = std::function<std::int64_t(const T&)>;

  RecordList(const OwnedList<T>& records, std::vector<RecordColumn<T>> columns, Filter filter = {})
      : owned_(&records), columns_(std::move(columns)), filter_(std::move(filter)) {}
  RecordList(const std::vector<T*>& records, std::vector<RecordColumn<T>> columns, Filter filter = {})
      : raw_(&records), columns_(std::move(columns)), filter_(std::move(filter)) {}

  // For records whose id is not their `id` member.
  void SetIdOf(IdOf idOf) { idOf_ = std::move(idOf); }
  // A new filter applies at the next Refill.
  void SetFilter(Filter filter) { filter_ = std::move(filter); }
  const std::vector<RecordColumn<T>>& columns() const { return columns_; }

  // The record of a row; nullptr out of range or when the store list no
  // longer holds it at its position (the list changed since Refill).
  const T* Record(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
    const Row& r = rows_[static_cast<size_t>(row)];
    const T* record = At(r.pos);
    if (record == nullptr || Id(*record) != r.id) return nullptr;
    return record;
  }

  // --- ListRowSource ---
  std::vector<TVESKColumn> DefaultColumns(int languageIndex) const override {
    std::vector<TVESKColumn> out;
    out.reserve(columns_.size());
    int order = 0;
    for (const RecordColumn<T>& c : columns_)
      out.push_back(NewColumn(c.id, ++order, c.key, c.align == ColumnAlign::Right, c.visible, c.width,
                              std::string(c.caption[languageIndex])));
    return out;
  }
  std::string_view Caption(int columnId, int languageIndex) const override {
    const RecordColumn<T>* c = Column(columnId);
    return c ? c->caption[languageIndex] : std::string_view();
  }
  ColumnAlign Alignment(int columnId) const override {
    const RecordColumn<T>* c = Column(columnId);
    return c ? c->align : ColumnAlign::Left;
  }
  void Refill() override {
    rows_.clear();
    const size_t n = Size();
    rows_.reserve(n);
    for (size_t pos = 0; pos < n; ++pos) {
      const T* record = At(pos);
      if (record == nullptr || (filter_ && !filter_(*record))) continue;
      rows_.push_back(Row{pos, Id(*record)});
    }
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::int64_t RowId(int row) const override {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return -1;
    return rows_[static_cast<size_t>(row)].id;
  }
  std::string CellText(int row, int columnId) const override {
    const RecordColumn<T>* c = Column(columnId);
    const T* record = Record(row);
    if (c == nullptr || record == nullptr || !c->text) return {};
    return c->text(*record);
  }
  std::vector<int> SortedOrder(int columnId, bool ascending) const override {
    const RecordColumn<T>* c = Column(columnId);
    const size_t n = rows_.size();
    std::vector<std::int64_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = rows_[i].id;
    if (c != nullptr && c->sortAs != SortAs::Text && c->number) {
      std::vector<double> keys(n, 0.0);
      for (size_t i = 0; i < n; ++i)
        if (const T* record = Record(static_cast<int>(i))) keys[i] = c->number(*record);
      return SortedRowOrder(keys, ids, ascending);
    }
    std::vector<std::string> keys(n);
    if (c != nullptr && c->text) {
      for (size_t i = 0; i < n; ++i)
        if (const T* record = Record(static_cast<int>(i))) keys[i] = TextSortKey(c->text(*record));
    }
    return SortedRowOrder(keys, ids, ascending);
  }

 private:
  struct Row {
    size_t pos;
    std::int64_t id;
  };

  size_t Size() const { return owned_ ? owned_->size() : raw_->size(); }
  const T* At(size_t pos) const {
    if (pos >= Size()) return nullptr;
    return owned_ ? (*owned_)[pos].get() : (*raw_)[pos];
  }
  std::int64_t Id(const T& record) const {
    if (idOf_) return idOf_(record);
    if constexpr (requires { record.id; }) {
      return static_cast<std::int64_t>(record.id);
    } else {
      return 0;
    }
  }
  const RecordColumn<T>* Column(int id) const {
    for (const RecordColumn<T>& c : columns_)
      if (c.id == id) return &c;
    return nullptr;
  }

  const OwnedList<T>* owned_ = nullptr;
  const std::vector<T*>* raw_ = nullptr;
  std::vector<RecordColumn<T>> columns_;
  Filter filter_;
  IdOf idOf_;
  std::vector<Row> rows_;
};

}  // namespace velmora
