#pragma once
// TfrmBase: the base of every screen shown in the main window's central
// panel, with the hooks the shell calls, and for list screens a column model
// and a ready-made list view over RowCount/CellText.
//
// A screen registers a factory under its place in the registration order
// (ScreenId); the main window creates the registered screens at start-up, in
// that order, which is also the order of DataChanged, ApplyLanguage and the
// layout settings file:
//
//   // sales/client.cpp
//   static const bool registered = velmora::RegisterScreen(
//       velmora::kScreenClient, [](velmora::ShellServices& s) { return new TfrmClient(s); });
//
// The folder's Qt library is linked whole into the program, so the
// registration runs without the shell naming the screen.
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/columns.h"
#include "shell/screenOps.h"

#include <QTableView>

namespace velmora {

class Store;
struct Session;
class ProgressReporter;
class CommandOutcomes;

// What the main window lends its screens.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  virtual Store& store() = 0;
  virtual Session& session() = 0;
  // TfrmMain.SendCommand: false when refused or while another exchange runs.
  virtual bool SendCommand(int command, std::string_view dataUtf8) = 0;
  // TfrmMain.ShowError: AddWarning(2, text) and the warnings panel shown.
  virtual void ShowError(std::string_view text) = 0;
  // TfrmMain.ShowWarnings: the panel refilled from warningList, or hidden.
  virtual void ShowWarnings(bool show) = 0;
  // TfrmMain.NotifyDataChanged.
  virtual void NotifyDataChanged(int kind, int id) = 0;
  // How each answer ended, for a form that waits for its own (the
  // dispatcher reports into it).
  virtual CommandOutcomes& commandOutcomes() = 0;
  // The progress window.
  virtual ProgressReporter& progress() = 0;
  // A screen that cannot create its PDF viewer says so while being created;
  // the program then refuses to start.
  virtual void ReportPdfViewerMissing() = 0;
  // Synchronous transfers (the window keeps painting while they run).
  virtual bool DownloadDocument(int scandocId) = 0;
  virtual bool UploadDocument(const std::string& filePath, int folderId) = 0;
  virtual bool UploadInvoicePdf(const std::string& filePath, int invoiceId) = 0;
  virtual bool HandleUploadAnswer(const std::string& filePath) = 0;
  virtual bool HandleInvoiceUploadAnswer(const std::string& filePath) = 0;
  // The registered screen at that place, nullptr when it does not exist.
  virtual class TfrmBase* screen(ScreenId id) = 0;
  virtual QWidget* window() = 0;
};

class TfrmBase;
using ScreenFactory = std::function<TfrmBase*(ShellServices&)>;

// Registers the screen of that place; a second registration replaces the
// first. Returns true so that it can initialise a static.
bool RegisterScreen(ScreenId id, ScreenFactory factory);
// The factories registered so far, indexed by ScreenId (empty: none).
const std::vector<ScreenFactory>& RegisteredScreenFactories();

class BaseListModel;
class ListRowSource;

class TfrmBase : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBase(ShellServices& shell, QWidget* parent = nullptr);
  ~TfrmBase() override;

  int moduleTag = 0;      // the screen's ribbon tag; 0 for none
  bool wasShown = false;  // set once the screen has been shown
  ColumnModel columns;    // hasColumns and sortColumnId inside

  // --- hooks ---
  // A list screen fills `columns` with its default columns and sets
  // hasColumns. The base takes them from the record list (UseRecordList), or
  // leaves hasColumns false without one.
  virtual void DefineColumns();
  // Refill the screen from the store.
  virtual void Reload() {}
  // Called each time the screen's ribbon button opens it.
  virtual void Activate() {}
  // A store list changed (kinds of DataChangedKind).
  virtual void DataChanged(int kind, int id) {}
  // Captions, hints and column titles from the message pairs. The base
  // retitles the columns of the record list; a screen that overrides it
  // calls the base first.
  virtual void ApplyLanguage(int languageIndex);
  // Rebuilds the list view's columns from `columns` (the base does it for
  // the list view of CreateListView).
  virtual void ApplyColumns();
  // The text of a cell: row 0..RowCount()-1 in the screen's own order, the
  // column by its id. With a record list the base answers from it.
  virtual QString CellText(int row, int columnId) const;
  virtual int RowCount() const;
  // The `col` lines of the layout settings file for this screen.
  virtual std::string ColumnsXml() const;
  // The operations named by the answers and the ribbon; 0 when not handled.
  // ScreenOp::Reload does not come here: the window calls Reload() for it.
  virtual int RunOperation(ScreenOp op, const ScreenOpArgs& args) { return 0; }

  // What a row stands for (a record id): screens keep ids, not pointers,
  // across answers. The base gives the record list's id, else the row number.
  virtual qint64 RowId(int row) const;
  // The background of a screen row as a 0x00BBGGRR colour, or none for the
  // list's own. Tinted rows are drawn with dark text so they read in every
  // style.
  virtual std::optional<std::uint32_t> RowTint(int row) const { return std::nullopt; }
  // The sort key of a cell for screens without a record list: numeric
  // columns sort by amount, the others by text (case and accents folded).
  virtual QVariant SortKey(int row, int columnId) const;
  // The screen rows in view order for that column: the record list's order,
  // else the keys of SortKey; equal keys by RowId (see SortedRowOrder).
  virtual std::vector<int> SortedRows(int columnId, bool ascending) const;
  // The alignment and title of a column: the record list's, else numeric
  // columns to the right and the column model's caption.
  Qt::Alignment ColumnAlignment(int columnId) const;
  QString ColumnCaption(int columnId) const;

  // --- the record list ---
  // The screen's rows come from that list (owned by the screen, living as
  // long as it): columns, texts, ids, sorting and the filter.
  void UseRecordList(ListRowSource& rows);
  ListRowSource* recordList() const { return recordList_; }

  // --- the list view ---
  // Creates the screen's list view (once) over RowCount/CellText. A screen
  // reader announces it by the screen's caption (windowTitle), which it
  // follows when the caption changes (the language, say).
  QTableView* CreateListView(QWidget* parent);
  QTableView* listView() const { return listView_; }
  BaseListModel* listModel() const { return model_; }
  // Refills the list from the store (the record list through its filter,
  // then a model reset; rows are drawn on demand, so 100,000 rows cost
  // nothing until seen), sorts it again and selects the same record.
  void FillList();
  // The list view's current widths of the visible columns, in order.
  std::vector<int> VisibleColumnWidths() const;
  // Copies them into the model's visible columns.
  void StoreColumnWidths();
  // Sorts the list by the visible column at that position.
  void SetSortColumn(int visibleIndex, Qt::SortOrder order = Qt::AscendingOrder);
  // The screen row under a view row, -1 for none.
  int SourceRow(int viewRow) const;
  // The screen row of the current selection, -1 for none.
  int SelectedRow() const;
  // The RowId of the selected row, -1 for none.
  qint64 SelectedId() const;
  // Selects the row whose RowId is id; false when there is none.
  bool SelectRowId(qint64 id);
  // TfrmColumnSettings on a copy of the columns; OK applies them.
  bool EditColumns();

 protected:
  ShellServices& shell_;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QPointer<QTableView> listView_;
  BaseListModel* model_ = nullptr;
  ListRowSource* recordList_ = nullptr;
};

// The generic table model of a list screen: one row per screen row, one
// column per visible model column, texts from CellText. Sorting keeps a
// permutation of the screen's rows (SortedRows); keys are computed once per
// sort.
class BaseListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit BaseListModel(TfrmBase& screen, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  // The store changed: rows and columns are read again.
  void Reset();
  // The language changed: the header reads its titles again.
  void RetitleColumns();
  int SourceRow(int viewRow) const;
  int ViewRow(int sourceRow) const;
  int ColumnIdOf(int section) const;
  int sortSection() const { return sortSection_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 private:
  void RebuildColumns();
  void ApplySort();

  TfrmBase& screen_;
  std::vector<int> visible_;  // indexes into columns.columns
  std::vector<int> order_;    // view row -> screen row; empty: identity
  int rows_ = 0;
  int sortSection_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace velmora
