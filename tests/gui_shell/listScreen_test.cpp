/*
 * Runs list screens inside the real main window and checks what the user would see in the table. A
 * test registers a factory for a screen, starts the window, fills the list and reads cells,
 * headers and selection back through the view's model. One screen generates its rows itself, the
 * other shows records of the store through columns and a filter. Column layout comes from a
 * settings file read at start and written on closing, so tests that supply one write it before
 * Start(). The last part drives the column dialog alone, on a plain vector of columns.
 */
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

#include "shell/coumnSettings.h"
#include "shell/recordList.h"
#include "shell/utils.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// A list screen over generated rows: id, a name and an amount.
class RowsScreen : public TfrmBase {
 public:
  RowsScreen(ShellServices& s, int rows) : TfrmBase(s), rows_(rows) {
    moduleTag = 6;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateListView(this));
  }
  // The two flags are numeric, then visible: "comment" starts hidden with width 77, while "amount"
  // is numeric and shown. The settings file repeats both as numeric and checked.
  void DefineColumns() override {
    columns.columns = {NewColumn(1, 1, "name", false, true, 140, "Nom"),
                       NewColumn(2, 2, "comment", false, false, 77, "Commentaire"),
                       NewColumn(3, 3, "amount", true, true, 110, "Montant")};
    columns.hasColumns = true;
  }
  int RowCount() const override { return rows_; }
  // The offset keeps ids and row numbers apart: row 20 has id 1020, so code that confuses the two
  // cannot pass.
  qint64 RowId(int row) const override { return 1000 + row; }
  // Names are padded to six digits, as in "client 099999" for row 99999. Amounts are row × 1.5, so
  // row 2 shows "3.00", unless amounts_ is filled.
  QString CellText(int row, int columnId) const override {
    switch (columnId) {
      case 1: return QStringLiteral("client %1").arg(row, 6, 10, QLatin1Char('0'));
      case 2: return QStringLiteral("c%1").arg(row);
      case 3: return QString::fromStdString(FormatAmount(2, amounts_.empty() ? row * 1.5 : amounts_[row]));
    }
    return {};
  }
  int rows_;
  // Empty, or at least as long as rows_, since CellText indexes it by row without a check.
  std::vector<double> amounts_;
};

// Read in binary, so the \r and \r\n line ends reach the comparison unchanged. A file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using ListScreen = ShellTest;

// The cast is unchecked and holds only if RegisterRows supplied the factory for this screen.
RowsScreen* Rows(TfrmMain& w) { return static_cast<RowsScreen*>(w.screen(kScreenClient)); }

void RegisterRows(int rows) {
  RegisterScreen(kScreenClient, [rows](ShellServices& s) { return new RowsScreen(s, rows); });
}

TEST_F(ListScreen, AHundredThousandRowsOpenScrollAndSort) {
  RegisterRows(100000);
  TfrmMain& w = Start();
  RowsScreen* screen = Rows(w);
  screen->FillList();
  QTableView* view = screen->listView();
  ASSERT_EQ(view->model()->rowCount(), 100000);
  EXPECT_EQ(view->model()->columnCount(), 2);  // the hidden column is not shown
  view->scrollToBottom();
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
  // Descending by amount: the last generated row comes first.
  screen->SetSortColumn(1, Qt::DescendingOrder);
  // Amounts grow with the row, so row 99999 with 149998.5 is the largest.
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("client 099999"));
  // The sort is stored by column id, not by position: position 1 in the view is id 3, because id 2
  // is hidden.
  EXPECT_EQ(screen->columns.sortColumnId, 3);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Montant"));
  EXPECT_EQ(view->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
}

TEST_F(ListScreen, NumericColumnsSortByAmountNotByText) {
  RegisterRows(5);
  TfrmMain& w = Start();
  RowsScreen* screen = Rows(w);
  // Sorted as text, "10 000.00" would come before "99.99"; by value it comes last.
  screen->amounts_ = {1234.5, -2, 99.99, 0.5, 10000};
  screen->FillList();
  QHeaderView* header = screen->listView()->horizontalHeader();
  // A header takes its mouse events on its viewport. The point lies 5 pixels into the second
  // visible column.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
  QStringList shown;
  for (int r = 0; r < 5; ++r) shown << screen->listView()->model()->index(r, 1).data().toString();
  EXPECT_EQ(shown, QStringList({QStringLiteral("-2.00"), QStringLiteral("0.50"), QStringLiteral("99.99"),
                                QStringLiteral("1 234.50"), QStringLiteral("10 000.00")}));
  // A second click turns the order round.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
  EXPECT_EQ(screen->listView()->model()->index(0, 1).data().toString(), QStringLiteral("10 000.00"));
}

// The selection belongs to a record, not to a position. Id 1020 is row 20 of 50, which descending
// order moves to position 29, so a selection kept by position would end on another row.
TEST_F(ListScreen, SelectionFollowsTheRowIdAcrossARefill) {
  RegisterRows(50);
  TfrmMain& w = Start();
  RowsScreen* screen = Rows(w);
  screen->FillList();
  ASSERT_TRUE(screen->SelectRowId(1020));
  screen->SetSortColumn(1, Qt::DescendingOrder);
  screen->FillList();
  // SelectedRow counts in the screen's own rows, whatever the sort, which is why it can be passed
  // to RowId.
  ASSERT_GE(screen->SelectedRow(), 0);
  EXPECT_EQ(screen->RowId(screen->SelectedRow()), 1020);
  // No row has id 5, and the call says so by returning false.
  EXPECT_FALSE(screen->SelectRowId(5));
}

TEST_F(ListScreen, ClosingWritesTheSettingsFileAndHiddenColumnsKeepTheirWidth) {
  RegisterRows(3);
  TfrmMain& w = Start();
  RowsScreen* screen = Rows(w);
  // Section 0 is "name", whose width goes from 140 to 180. The hidden "comment" has no section to
  // read a width from, so its 77 must come from the column record.
  screen->listView()->horizontalHeader()->resizeSection(0, 180);
  w.close();
  // The comparison is byte for byte: a \r after each element, \r\n at the very end and two blanks
  // before checked. No sort was chosen, so sortid is 0.
  EXPECT_EQ(ReadFile(SettingsFile()),
            "<modules>\r<module id=\"6\" sortid=\"0\">\r"
            "<col id=\"1\" width=\"180\"  checked=\"1\" numeric=\"0\"/>\r"
            "<col id=\"2\" width=\"77\"  checked=\"0\" numeric=\"0\"/>\r"
            "<col id=\"3\" width=\"110\"  checked=\"1\" numeric=\"1\"/>\r"
            "</module>\r</modules>\r\n");
}

TEST_F(ListScreen, StartUpTakesColumnsFromTheSettingsFile) {
  {
    // The inner block closes the stream, so the file is complete on disk before Start() reads it.
    std::ofstream out(SettingsFile(), std::ios::binary);
    // The order of the entries sets the order of the columns. Id 3 comes first, id 1 is unchecked
    // and disappears, id 2 becomes visible against its default, and id 99, unknown to the screen,
    // is dropped.
    out << "<modules>\r<module id=\"6\" sortid=\"0\">\r"
           "<col id=\"3\" width=\"95\"  checked=\"1\" numeric=\"1\"/>\r"
           "<col id=\"1\" width=\"60\"  checked=\"0\" numeric=\"0\"/>\r"
           "<col id=\"2\" width=\"130\"  checked=\"1\" numeric=\"0\"/>\r"
           "<col id=\"99\" width=\"5\"  checked=\"1\" numeric=\"0\"/>\r"
           "</module>\r</modules>\r\n";
  }
  RegisterRows(3);
  TfrmMain& w = Start();
  QTableView* view = Rows(w)->listView();
  ASSERT_EQ(view->model()->columnCount(), 2);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Montant"));
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Commentaire"));
  EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 95);
  EXPECT_EQ(view->horizontalHeader()->sectionSize(1), 130);
}

TEST_F(ListScreen, ADamagedSettingsFileLeavesTheDefaultColumns) {
  {
    std::ofstream out(SettingsFile(), std::ios::binary);
    // Cut off inside a tag, with nothing closed, so no entry can be used.
    out << "<modules><module id=\"6\"><col id=\"x\"";
  }
  RegisterRows(3);
  TfrmMain& w = Start();
  QTableView* view = Rows(w)->listView();
  // The defaults stand whole: "Nom" and "Montant" shown, "Commentaire" hidden.
  ASSERT_EQ(view->model()->columnCount(), 2);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nom"));
}

// --- a screen over a record list: columns and a filter, nothing else ---

class FlowsScreen : public TfrmBase {
 public:
  explicit FlowsScreen(ShellServices& s) : TfrmBase(s) {
    moduleTag = 9;
    // rows_ is a member with an initializer, so it is already built when the constructor body
    // passes it on.
    UseRecordList(rows_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateListView(this));
  }
  void ApplyLanguage(int languageIndex) override {
    // The base class handles the columns' language; this override adds only the window title,
    // which the list also uses as its accessible name.
    TfrmBase::ApplyLanguage(languageIndex);
    setWindowTitle(languageIndex == kLanguageEnglish ? QStringLiteral("Bank lines") : QStringLiteral("Lignes bancaires"));
  }
  // Tied to the store's own list rather than to a snapshot. Each column takes its value from a
  // record through a function, and the last function is the filter: records with matched other
  // than 0 are left out.
  RecordList<TBankflow> rows_{shell_.store().bankflowList,
                              {
                                  DateColumn<TBankflow>(1, "date", msgOperationDate,
                                                        [](const TBankflow& b) { return b.date1; }),
                                  TextColumn<TBankflow>(2, "label", msgLabel,
                                                        [](const TBankflow& b) { return b.label; }, 200),
                                  AmountColumn<TBankflow>(3, "debit", msgDebit,
                                                          [](const TBankflow& b) { return b.debit; }),
                              },
                              [](const TBankflow& b) { return b.matched == 0; }};
};

// Hands the new record over to the store. The screen is not told, so FillList has to follow before
// the row is shown.
void AddFlow(Store& store, int id, const char* label, double debit, DateTime date, int matched = 0) {
  auto flow = std::make_unique<TBankflow>();
  flow->id = id;
  flow->label = label;
  flow->debit = debit;
  flow->date1 = date;
  flow->matched = matched;
  store.bankflowList.push_back(std::move(flow));
}

FlowsScreen* Flows(TfrmMain& w) { return static_cast<FlowsScreen*>(w.screen(kScreenBankflow)); }

// Reads a column from top to bottom as displayed, so the result reflects sort and filter.
QStringList ColumnTexts(QTableView* view, int column) {
  QStringList out;
  for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, column).data().toString();
  return out;
}

using RecordListScreen = ShellTest;

TEST_F(RecordListScreen, ShowsTheFilteredRecordsAndSortsDatesAsDates) {
  RegisterScreen(kScreenBankflow, [](ShellServices& s) { return new FlowsScreen(s); });
  TfrmMain& w = Start();
  AddFlow(w.store(), 1, "loyer", 800, EncodeDate(2013, 2, 1));
  AddFlow(w.store(), 2, "EDF", 99.5, EncodeDate(2012, 1, 15));
  // The only record with matched set to 1: three of the four remain.
  AddFlow(w.store(), 3, "matched", 1, EncodeDate(2012, 1, 1), 1);
  AddFlow(w.store(), 4, "assurance", 1234.5, EncodeDate(2012, 12, 31));
  FlowsScreen* screen = Flows(w);
  screen->FillList();
  QTableView* view = screen->listView();
  ASSERT_EQ(view->model()->rowCount(), 3);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Date d'opération"));
  EXPECT_EQ(view->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  QHeaderView* header = view->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
  // Compared as text, "01/02/2013" would come first; compared as dates it is the latest and comes
  // last.
  EXPECT_EQ(ColumnTexts(view, 0),
            QStringList({QStringLiteral("15/01/2012"), QStringLiteral("31/12/2012"), QStringLiteral("01/02/2013")}));
  screen->SetSortColumn(2, Qt::DescendingOrder);
  // By debit, largest first: 1234.5, 800, 99.5.
  EXPECT_EQ(ColumnTexts(view, 1), QStringList({QStringLiteral("assurance"), QStringLiteral("loyer"),
                                               QStringLiteral("EDF")}));
  EXPECT_EQ(screen->columns.sortColumnId, 3);
  // A screen reader announces the list by the screen's caption.
  EXPECT_EQ(view->accessibleName(), QStringLiteral("Lignes bancaires"));
  // The language switch retitles the columns, and the list's name follows.
  w.SetLanguage(kLanguageEnglish);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Label"));
  EXPECT_EQ(screen->columns.columns[1].caption, "Label");
  EXPECT_EQ(view->accessibleName(), QStringLiteral("Bank lines"));
}

TEST_F(RecordListScreen, TheSelectionFollowsItsRecordWhenAnAnswerReplacesTheList) {
  RegisterScreen(kScreenBankflow, [](ShellServices& s) { return new FlowsScreen(s); });
  TfrmMain& w = Start();
  // Id, debit and day share one number, so the amount in a row tells which record it is.
  for (int i = 1; i <= 20; ++i) AddFlow(w.store(), i, "line", i, EncodeDate(2012, 1, i));
  FlowsScreen* screen = Flows(w);
  screen->FillList();
  screen->SetSortColumn(2, Qt::DescendingOrder);
  ASSERT_TRUE(screen->SelectRowId(7));
  // The answer empties the list and brings it back in another order, one
  // line fewer; until the screen refills, the old rows read as empty.
  w.store().ClearBankflows();
  // Brings back ids 20 down to 2: 19 records in the opposite order, with id 1 missing.
  for (int i = 20; i >= 2; --i) AddFlow(w.store(), i, "line", i, EncodeDate(2012, 1, i));
  // The record selected before has been destroyed, so the id must be remembered apart from the
  // rows to survive until the refill.
  EXPECT_EQ(screen->SelectedId(), 7);
  screen->FillList();
  EXPECT_EQ(screen->SelectedId(), 7);
  EXPECT_EQ(screen->listView()->model()->rowCount(), 19);
  // Checks the view's current row too, not just the remembered id: the row it stands on shows
  // 7.00, the debit of record 7.
  EXPECT_EQ(screen->listView()->model()->index(screen->listView()->currentIndex().row(), 2).data().toString(),
            QStringLiteral("7.00"));
  EXPECT_FALSE(screen->SelectRowId(1));  // gone
}

TEST_F(RecordListScreen, TheSettingsFileHidesReordersAndSizesItsColumns) {
  {
    std::ofstream out(SettingsFile(), std::ios::binary);
    // Debit moves to the front, the date is hidden and the label comes second, so cell (0, 0)
    // reads "800.00" and (0, 1) "loyer".
    out << "<modules>\r<module id=\"9\" sortid=\"0\">\r"
           "<col id=\"3\" width=\"95\"  checked=\"1\" numeric=\"1\"/>\r"
           "<col id=\"1\" width=\"60\"  checked=\"0\" numeric=\"0\"/>\r"
           "<col id=\"2\" width=\"130\"  checked=\"1\" numeric=\"0\"/>\r"
           "</module>\r</modules>\r\n";
  }
  RegisterScreen(kScreenBankflow, [](ShellServices& s) { return new FlowsScreen(s); });
  TfrmMain& w = Start();
  AddFlow(w.store(), 1, "loyer", 800, EncodeDate(2013, 2, 1));
  Flows(w)->FillList();
  QTableView* view = Flows(w)->listView();
  ASSERT_EQ(view->model()->columnCount(), 2);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Débit"));
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("800.00"));
  EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("loyer"));
  EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 95);
  EXPECT_EQ(view->horizontalHeader()->sectionSize(1), 130);
  w.close();
  // The hidden date column was never laid out, yet its width of 60 is written back unchanged.
  EXPECT_NE(ReadFile(SettingsFile()).find("<col id=\"1\" width=\"60\"  checked=\"0\" numeric=\"0\"/>"),
            std::string::npos);
}

// --- column settings dialog ---

std::vector<TVESKColumn> ThreeColumns() {
  // In a caption "&&" stands for one plain ampersand, so the dialog must list the third column as
  // "C & D".
  return {NewColumn(1, 1, "a", false, true, 50, "A"), NewColumn(2, 2, "b", false, false, 60, "B"),
          NewColumn(3, 3, "c", true, true, 70, "C && D")};
}

QStringList Entries(const TfrmColumnSettings& d) {
  QStringList out;
  for (int i = 0; i < d.CheckListBox1->count(); ++i) out << d.CheckListBox1->item(i)->text();
  return out;
}

TEST(ColumnSettings, MonterAndDescendreFollowTheSelection) {
  App();
  TfrmColumnSettings d;
  d.Prepare(ThreeColumns());
  EXPECT_EQ(Entries(d), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C & D")}));
  // Prepare selects nothing, and without a selection there is nothing to move.
  EXPECT_FALSE(d.btnMoveUp->isEnabled());
  EXPECT_FALSE(d.btnMoveDown->isEnabled());
  struct Case {
    int row;
    bool up, down;
  };
  // The first entry can only go down, the last only up, the middle one both ways.
  for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
    d.CheckListBox1->setCurrentRow(c.row);
    EXPECT_EQ(d.btnMoveUp->isEnabled(), c.up) << c.row;
    EXPECT_EQ(d.btnMoveDown->isEnabled(), c.down) << c.row;
  }
  // Enter presses the default button, so it cancels rather than applies.
  EXPECT_TRUE(d.btnCancel->isDefault());
}

// Prepare copies the columns, and the vector changes only in ApplyTo. Checks, moves and the click
// on the apply button all happen on the dialog's own list first.
TEST(ColumnSettings, MovingTakesTheChecksAlongAndOkWritesTheCopy) {
  App();
  std::vector<TVESKColumn> columns = ThreeColumns();
  TfrmColumnSettings d;
  d.Prepare(columns);
  d.CheckListBox1->item(1)->setCheckState(Qt::Checked);   // B shown
  d.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);  // A hidden
  d.CheckListBox1->setCurrentRow(2);
  QTest::mouseClick(d.btnMoveUp, Qt::LeftButton);
  // The selection goes with the moved entry, from row 2 to row 1, so repeated clicks keep moving
  // the same one.
  EXPECT_EQ(d.CheckListBox1->currentRow(), 1);
  EXPECT_EQ(Entries(d), QStringList({QStringLiteral("A"), QStringLiteral("C & D"), QStringLiteral("B")}));
  d.CheckListBox1->setCurrentRow(0);
  QTest::mouseClick(d.btnMoveUp, Qt::LeftButton);  // the first one cannot go up
  EXPECT_EQ(Entries(d).front(), QStringLiteral("A"));
  QTest::mouseClick(d.btnApply, Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  d.ApplyTo(columns);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].id, 1);
  EXPECT_FALSE(columns[0].visible);
  EXPECT_EQ(columns[1].id, 3);
  EXPECT_EQ(columns[1].order, 3);  // order travels with its record
  EXPECT_EQ(columns[2].id, 2);
  // B was ticked at row 1 and then pushed to row 2 by the move; its tick went along.
  EXPECT_TRUE(columns[2].visible);
}

TEST(ColumnSettings, CancelChangesNothing) {
  App();
  std::vector<TVESKColumn> columns = ThreeColumns();
  TfrmColumnSettings d;
  d.Prepare(columns);
  d.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  QTest::mouseClick(d.btnCancel, Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Unticking A touched only the dialog's list. The Rejected result tells a caller not to go on to
  // ApplyTo.
  EXPECT_TRUE(columns[0].visible);
}

}  // namespace
}  // namespace velmora::testing
