// The bank-lines screen in the window, on canned answers: months browsed
// from the keyboard, deletes refused or confirmed, a comment sent and applied
// once accepted, the lines exported.
#include <algorithm>
#include <cmath>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "bank/bankflow.h"
#include "bank/editCommentDlg.h"
#include "bank/matchingPreview.h"
#include "platform/workbook.h"
#include "protocol/store.h"
#include "shell/ribbon.h"
#include "shell/ribbonRules.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora::testing {
namespace {

// Drives TfrmBankflow with key presses and clicks over five bank lines put straight into the
// store, then reads back its rows, chart figures, messages and sent commands. In the canned tests
// Open comes first: it starts the window, signs in, seeds the store, reloads the screen and
// empties link_.sent, so what a test finds there is its own doing. GoToNode then picks a month,
// since the list is empty until a node is chosen, and SelectRow picks a line. Answer plays the
// service's reply, and the store takes a change only then. The last test reads a live service's
// data instead of these seeds.
class BankScreen : public ShellTest {
 protected:
  // The login's period runs from 1 October 2012 to 30 September 2013.
  TfrmBankflow& Open(int group) {
    // Registered before Start. This factory is also what makes the static_cast below valid: the
    // screen under kScreenBankflow is a TfrmBankflow.
    RegisterScreen(kScreenBankflow, [](ShellServices& s) { return new TfrmBankflow(s); });
    TfrmMain& w = Start();
    SignInSubscriber(0);
    Store& store = w.store();
    // Group 3 is a manager and -1 the subscriber's own login. It is set after the sign-in and
    // before Reload, so the screen is filled with that group in place.
    store.signedInGroupId = group;
    Line(store, 1, EncodeDate(2012, 10, 5), 0, 1200, 0, 0, "Virement client");
    Line(store, 2, EncodeDate(2012, 11, 2), 300, 0, 0, 0, "Loyer");
    Line(store, 3, EncodeDate(2012, 11, 9), 45.5, 0, 2, 0, "EDF");
    // The time of day matters: a month filter ending at midnight on the 30th would drop this line
    // from November.
    Line(store, 4, EncodeDateTime(2012, 11, 30, 16, 45, 0), 80, 0, 0, 1, "Prélèvement URSSAF");
    // One day past the period's end, so the whole period lists four of the five lines.
    Line(store, 5, EncodeDate(2013, 10, 1), 0, 999, 0, 0, "Après l'exercice");
    auto* screen = static_cast<TfrmBankflow*>(w.screen(kScreenBankflow));
    screen->Reload();
    link_.sent.clear();
    return *screen;
  }
  // A non-zero matched marks a matched line and a non-zero source a bank-fed one; the unused side
  // of debit and credit is 0. The line goes into the store without any notification, so a caller
  // has to Reload the screen afterwards.
  static void Line(Store& store, int id, DateTime date, double debit, double credit, int matched, int source,
                   const char* label) {
    auto line = std::make_unique<TBankflow>();
    line->id = id;
    line->date1 = date;
    line->debit = debit;
    line->credit = credit;
    line->matched = matched;
    line->source = source;
    line->label = label;
    store.bankflowList.push_back(std::move(line));
  }
  // Walks the tree with the arrow keys to the node of that position.
  static void GoToNode(TfrmBankflow& screen, int position) {
    // Position 0 is the root, meaning the whole period, and 1 to 12 are its months from October,
    // so 2 is November. Starting from the root each time makes the result independent of the node
    // chosen before.
    screen.Treeview1->setFocus();
    screen.Treeview1->setCurrentItem(screen.Treeview1->topLevelItem(0));
    for (int i = 0; i < position; ++i) QTest::keyClick(screen.Treeview1, Qt::Key_Down);
  }
  static void SelectRow(TfrmBankflow& screen, qint64 id) {
    // ASSERT_TRUE leaves only this helper: a missing id fails the test but the caller runs on.
    ASSERT_TRUE(screen.SelectRowId(id));
    screen.listView()->setFocus();
  }
};

TEST_F(BankScreen, ArrowKeysBrowseTheMonthsWithTheirLinesAndChart) {
  TfrmBankflow& screen = Open(3);
  QTreeWidgetItem* root = screen.Treeview1->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 12);
  EXPECT_EQ(root->child(0)->text(0).left(12), QStringLiteral("Octobre 2012"));
  EXPECT_EQ(screen.RowCount(), 0);  // nothing until a node is chosen

  GoToNode(screen, 2);  // November: the line at 16:45 on the 30th is in
  EXPECT_EQ(screen.selectedMonth(), 11);
  EXPECT_EQ(screen.RowCount(), 3);
  ASSERT_EQ(screen.chartFigures().keys.size(), 30u);
  EXPECT_DOUBLE_EQ(screen.chartFigures().balance.back(), 1200 - 300 - 45.5 - 80);

  GoToNode(screen, 0);  // the period: the line after date_end is left out
  EXPECT_EQ(screen.selectedMonth(), 0);
  EXPECT_EQ(screen.RowCount(), 4);
  EXPECT_EQ(screen.chartFigures().keys.size(), 13u);
  EXPECT_TRUE(screen.pnlChart->isVisibleTo(&screen));
}

TEST_F(BankScreen, BankFedAndMatchedLinesAreNotDeleted) {
  TfrmBankflow& screen = Open(3);
  GoToNode(screen, 2);
  SelectRow(screen, 4);  // bank-fed, a group's manager
  EXPECT_FALSE(screen.tbDelete->isEnabled());
  // The key reaches the screen even though the button is disabled, so the key's own path has to
  // refuse the line and say why.
  QTest::keyClick(screen.listView(), Qt::Key_Delete);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées"));
  SelectRow(screen, 3);  // matched
  QTest::keyClick(screen.listView(), Qt::Key_Delete);
  EXPECT_TRUE(link_.sent.empty());

  SelectRow(screen, 2);
  EXPECT_TRUE(screen.tbDelete->isEnabled());
  confirmAnswer_ = false;
  QTest::keyClick(screen.listView(), Qt::Key_Delete);
  EXPECT_TRUE(link_.sent.empty());
  confirmAnswer_ = true;
  screen.tbDelete->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 82);
  EXPECT_EQ(link_.sent[0].data, "<bankflow_id>2</bankflow_id>");
  // Confirmation questions are recorded in messages_ along with plain notices. The two spaces
  // before the 1 are part of the expected text.
  EXPECT_EQ(messages_.back(), QStringLiteral("Êtes-vous sûr de vouloir supprimer  1 ligne ?"));
}

TEST_F(BankScreen, SubscribersOwnLoginDeletesNothingAndImportsNothing) {
  TfrmBankflow& screen = Open(-1);
  EXPECT_FALSE(screen.tbImport->isEnabled());
  GoToNode(screen, 2);
  SelectRow(screen, 2);
  EXPECT_FALSE(screen.tbDelete->isEnabled());
}

TEST_F(BankScreen, CommentIsSentEscapedAndStoredOnceAccepted) {
  TfrmBankflow& screen = Open(3);
  GoToNode(screen, 2);
  SelectRow(screen, 2);
  QTest::keyClick(screen.listView(), Qt::Key_F2);
  // The pointer is taken once and used again after the dialog has closed and F2 has reopened it,
  // so the screen must keep the same dialog object.
  TfrmEditCommentDlg* dialog = screen.commentDialog();
  ASSERT_TRUE(dialog->isVisible());
  dialog->OKBtn->click();  // unchanged: nothing sent
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_FALSE(dialog->isVisible());

  QTest::keyClick(screen.listView(), Qt::Key_F2);
  dialog->Edit1->setText(QStringLiteral("Loyer <novembre> & charges"));
  QTest::keyClick(dialog->Edit1, Qt::Key_Return);
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 83);
  EXPECT_EQ(link_.sent[0].data,
            "<bankflow_id>2</bankflow_id><comment>Loyer &lt;novembre&gt; &amp; charges</comment>");
  EXPECT_TRUE(window_->store().bankflowList[1]->comment.empty());  // not before the answer

  Answer(Success(""));
  EXPECT_EQ(window_->store().bankflowList[1]->comment, "Loyer <novembre> & charges");
  // CellText is given the column one past kColComment, whereas SetSortColumn takes the column
  // constants unshifted.
  EXPECT_EQ(screen.CellText(screen.SelectedRow(), kColComment + 1), QStringLiteral("Loyer <novembre> & charges"));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(BankScreen, NewLinesKeepTheChosenMonth) {
  TfrmBankflow& screen = Open(3);
  GoToNode(screen, 2);
  link_.session = &window_->session();
  // No request went out in this test, so the session is told that 82 was the last command and the
  // answer is handled as its reply. The answer's single line takes the place of November's three.
  window_->session().lastCommand = 82;
  Answer(Success("<Bankflow><row><id>7</id><date1>2012-11-15</date1><debit>10</debit><credit>0</credit>"
                 "<matched>0</matched><source>0</source><label>Frais</label><comment></comment></row></Bankflow>"));
  EXPECT_EQ(screen.selectedMonth(), 11);
  ASSERT_EQ(screen.RowCount(), 1);
  EXPECT_EQ(screen.RowId(0), 7);
  EXPECT_EQ(screen.Treeview1->currentItem()->data(0, Qt::UserRole).toInt(), 11);

  // New opening balances move every balance, on the same month.
  const double before = screen.chartFigures().balance.back();
  // The builder writes straight into the store, so the screen has to be notified. The opening
  // balance was 0 until now, which is why the closing balance rises by the full 250.
  StoreBuilder(window_->store()).Post(90, "512100").Opening(90, 250, 0);
  window_->NotifyDataChanged(kChangedInitialPosts, 0);
  EXPECT_EQ(screen.selectedMonth(), 11);
  EXPECT_DOUBLE_EQ(screen.openingBalance(), 250);
  EXPECT_DOUBLE_EQ(screen.chartFigures().balance.back(), before + 250);
}

TEST_F(BankScreen, ListOrderIsTheComparatorsOrder) {
  TfrmBankflow& screen = Open(3);
  Store& store = window_->store();
  Line(store, 8, EncodeDate(2012, 11, 3), 300, 0, 0, 0, "loyer");  // same debit and label as line 2, case aside
  screen.Reload();
  GoToNode(screen, 0);
  std::vector<const TBankflow*> lines;
  for (int row = 0; row < screen.RowCount(); ++row)
    for (const auto& line : store.bankflowList)
      if (line->id == screen.RowId(row)) lines.push_back(line.get());
  for (int column : {kColDebit, kColLabel, kColSource}) {
    SCOPED_TRACE(column);
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      screen.SetSortColumn(column, order);
      std::vector<const TBankflow*> expected = lines;
      std::sort(expected.begin(), expected.end(), [&](const TBankflow* a, const TBankflow* b) {
        const int c = CompareBankflows(*a, *b, column, LanguageIndex());
        // Flipping the sign for descending order also reverses the lines that tie on the column.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
      });
      for (size_t i = 0; i < expected.size(); ++i) {
        // The list model's row is the displayed position; SourceRow turns it into the unsorted row
        // that RowId expects.
        const QModelIndex index = screen.listModel()->index(static_cast<int>(i), 0);
        EXPECT_EQ(screen.RowId(screen.SourceRow(index.row())), expected[i]->id) << i;
      }
    }
  }
}

TEST_F(BankScreen, EnterOnAMatchedLineOpensItsMatching) {
  TfrmBankflow& screen = Open(3);
  GoToNode(screen, 2);
  SelectRow(screen, 2);
  EXPECT_FALSE(screen.tbMatchingPreview->isEnabled());
  SelectRow(screen, 3);
  EXPECT_TRUE(screen.tbMatchingPreview->isEnabled());
  QTest::keyClick(screen.listView(), Qt::Key_Return);
  TfrmMatcingPreview* preview = screen.matchingPreview();
  ASSERT_TRUE(preview->isVisible());
  ASSERT_EQ(preview->lwBankflow->topLevelItemCount(), 1);
  EXPECT_EQ(preview->lwBankflow->topLevelItem(0)->text(3), QStringLiteral("EDF"));
  preview->reject();
}

TEST_F(BankScreen, ExportWritesTheWorkbookWhole) {
  TfrmBankflow& screen = Open(3);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("banque.xlsx"));
  ASSERT_TRUE(screen.ExportToSpreadsheet(path));
  Sheet sheet;
  std::string error;
  ASSERT_TRUE(ReadFirstSheet(path.toStdString(), sheet, error)) << error;
  EXPECT_EQ(sheet.name, "Bankflows");
  EXPECT_EQ(sheet.LastRow(), 5);  // four lines of the period under the headers
  EXPECT_EQ(sheet.At(5, 6).text, "EBICS");

  // The folder "absent" was not created in the temporary directory, so the file cannot be opened
  // there.
  EXPECT_FALSE(screen.ExportToSpreadsheet(dir.filePath(QStringLiteral("absent/banque.xlsx"))));
  EXPECT_TRUE(messages_.back().startsWith(QStringLiteral("L'export a échoué")));
}

// Over HTTP against the demo service: the ribbon opens the screen and the
// seeded year reads month by month, the last month-end balance being the
// opening balance plus every line of the period.
using LiveBankScreen = LiveShellTest;

TEST_F(LiveBankScreen, SeededYearReadsMonthByMonth) {
  RegisterScreen(kScreenBankflow, [](ShellServices& s) { return new TfrmBankflow(s); });
  TfrmMain& w = Start();
  SignIn(QStringLiteral("menuiserie"), QStringLiteral("demo-abonne"));
  w.ribbon()->setCurrentPage(kPageBanque);
  w.ribbon()->button(QStringLiteral("btnBankflow"))->click();
  auto* screen = static_cast<TfrmBankflow*>(w.screen(kScreenBankflow));
  ASSERT_EQ(w.currentScreen(), screen);
  const Store& store = w.store();
  ASSERT_NE(store.currentFiscalPeriod, nullptr);

  ASSERT_TRUE(screen->SelectMonth(0));
  screen->FillLines(0);
  ASSERT_GT(screen->RowCount(), 0);
  double net = 0;
  // Absolute values make the sum independent of the sign the amounts are stored with.
  for (const auto& line : store.bankflowList)
    if (InPeriod(*store.currentFiscalPeriod, line->date1)) net += std::fabs(line->credit) - std::fabs(line->debit);
  // Half a cent absorbs the rounding of doubles added up in a different order.
  EXPECT_NEAR(screen->chartFigures().balance.back(), screen->openingBalance() + net, 0.005);

  int listed = 0;
  for (int month = 1; month <= 12; ++month) {
    screen->FillLines(month);
    listed += screen->RowCount();
  }
  // FillLines replaces the rows, so the period must be filled again before its count can be
  // compared with the months' total.
  screen->FillLines(0);
  EXPECT_EQ(listed, screen->RowCount());  // every line in exactly one month
}

}  // namespace
}  // namespace velmora::testing
