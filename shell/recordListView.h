#pragma once
// A list of a screen beside its main one (the bank lines next to the basket,
// the selections of the lettering screen): a table view over a record list
// with the main list's manners (header click sorts, a refill keeps the
// selection by id, rows may be tinted) but without the layout settings file,
// which knows one list per screen.
#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shell/recordList.h"

class QColor;

namespace velmora {

// 0x00BBGGRR, the colour form of the screens' tables, as a QColor.
QColor ColorFromBgr(std::uint32_t bgr);

class RecordListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The background of a row of the record list, as 0x00BBGGRR, or none.
  using Tint = std::function<std::optional<std::uint32_t>(int row)>;

  RecordListModel(ListRowSource& rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  void SetTint(Tint tint) { tint_ = std::move(tint); }
  void SetLanguage(int languageIndex);
  // The record list is read again (without Refill: the owner refills it).
  void Reset();
  int SourceRow(int viewRow) const;
  int ViewRow(int sourceRow) const;
  int ColumnIdOf(int section) const;
  int sortSection() const { return sortSection_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 private:
  void ApplySort();

  ListRowSource& rows_;
  std::vector<TVESKColumn> columns_;  // the visible ones, in order
  std::vector<int> order_;            // view row -> list row; empty: identity
  Tint tint_;
  int count_ = 0;
  int language_ = 0;
  int sortSection_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

class RecordListView : public QTableView {
  Q_OBJECT
 public:
  // accessibleName: what a screen reader says for the list (its caption).
  RecordListView(ListRowSource& rows, const QString& accessibleName, QWidget* parent = nullptr);

  RecordListModel* recordModel() const { return model_; }
  void SetTint(RecordListModel::Tint tint) { model_->SetTint(std::move(tint)); }
  // Captions in that language (0 English, 1 French).
  void SetLanguage(int languageIndex);
  // Takes the rows again from the store through the filter, keeps the sort
  // and the selected record.
  void Refill();
  // Sorts by the visible column at that position.
  void SortBy(int section, Qt::SortOrder order);

  // The list row of the selection (the record list's row), -1 for none.
  int SelectedRow() const;
  std::int64_t SelectedId() const;
  bool SelectRowId(std::int64_t id);

 signals:
  // The selected row changed (-1: none); it may come twice for one change.
  void selectedRowChanged(int row);

 private:
  // Views move the current row before they select it (a click, selectRow):
  // the selected row is told once both have happened, and once only.
  void EmitSelectedRow();

  ListRowSource& rows_;
  int emittedRow_ = -1;
  RecordListModel* model_ = nullptr;
};

}  // namespace velmora
