// The matching workspace in the window, on canned answers: the box filled
// from both lists, Run refused without a document or with a bank line going
// the wrong way, the wizard's request sent with 71, the pen left alone on a
// partly matched document, and the suggestions filling the box.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <span>

#include "matching/matching.h"
#include "matching/workspaceRules.h"
#include "protocol/store.h"
#include "shell/recordListView.h"
#include "shell/ribbon.h"
#include "shell/ribbonRules.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora::testing {
namespace {

class MatchingScreen : public ShellTest {
 protected:
  // The login's post 1 is 601000 (an expense).
  TfrmMatching& Open(bool closed = false) {
    RegisterScreen(kScreenMatching, [](ShellServices& s) { return new TfrmMatching(s); });
    TfrmMain& w = Start();
    SignInSubscriber(6, closed);
    Store& store = w.store();
    StoreBuilder(store).Post(2, "706000");
    Document(store, 10, 1, 0, 1, 120.0);   // in the basket
    Document(store, 11, 2, 1, 1, 0);       // an expense, partly matched
    Document(store, 12, 3, 2, 1, 0);       // fully matched: not listed
    Document(store, 13, 4, 0, 1, 0, true); // deleted: not listed
    Document(store, 14, 5, 1, 2, 0);       // a revenue, partly matched
    Line(store, 20, 0, 120.0, 0, "VIR DUPONT");
    Line(store, 21, 45.5, 0, 1, "PRLV EDF");
    Line(store, 22, 80.0, 0, 2, "LOYER");  // fully matched: not listed
    auto* screen = static_cast<TfrmMatching*>(w.screen(kScreenMatching));
    screen->Reload();
    screen->Activate();
    link_.sent.clear();
    return *screen;
  }
  static void Document(Store& store, int id, int number, int status, int post, double amount, bool deleted = false) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = id;
    doc->number = number;
    doc->status = status;
    doc->category_id = post;
    doc->deleted = deleted;
    doc->date_creation = EncodeDate(2012, 11, 2);
    store.AddScandoc(std::move(doc));
    if (amount > 0)
      StoreBuilder(store).Add(&Store::docExtraInfoList, [&](TDocExtraInfo& x) {
        x.doc_id = id;
        x.amount = amount;
        x.name = "Facture Dupont";
        x.date1 = EncodeDate(2012, 11, 2);
        x.date2 = EncodeDate(2012, 12, 2);
      });
  }
  static void Line(Store& store, int id, double debit, double credit, int matched, const char* label) {
    StoreBuilder(store).Add(&Store::bankflowList, [&](TBankflow& b) {
      b.id = id;
      b.debit = debit;
      b.credit = credit;
      b.matched = matched;
      b.label = label;
      b.date1 = EncodeDate(2012, 11, 20);
    });
  }
  // Selects the row from the keyboard side and presses Enter on it.
  static void PutDocument(TfrmMatching& screen, int id) {
    ASSERT_TRUE(screen.SelectRowId(id));
    screen.lwBasket->setFocus();
    QTest::keyClick(screen.lwBasket, Qt::Key_Return);
  }
  static void PutBankLine(TfrmMatching& screen, int id) {
    ASSERT_TRUE(screen.lwBankflow->SelectRowId(id));
    screen.lwBankflow->setFocus();
    QTest::keyClick(screen.lwBankflow, Qt::Key_Return);
  }
  // Fails the test instead of hanging when a modal dialog opens.
  static void CloseAnyModal(bool& opened) {
    QTimer::singleShot(200, [&opened] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = true;
        modal->close();
      }
    });
  }
};

TEST_F(MatchingScreen, ListsTheBasketAndOpenLinesAndFillsTheBox) {
  TfrmMatching& screen = Open();
  ASSERT_EQ(screen.RowCount(), 3);
  EXPECT_EQ(screen.lwBankflow->model()->rowCount(), 2);
  ASSERT_TRUE(screen.SelectRowId(11));
  EXPECT_EQ(screen.RowTint(screen.SelectedRow()), 0x52ACDCu);
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("Pointage"));

  EXPECT_FALSE(screen.tbRun->isEnabled());
  screen.tbRunClick();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Vous avez oublié de sélectionner le document !"));
  EXPECT_TRUE(link_.sent.empty());

  PutDocument(screen, 11);
  EXPECT_EQ(screen.boxDocument(), 11);
  EXPECT_EQ(screen.lblScandoc->text(), QStringLiteral("Numéro 2\nPartiellement pointé 0.00"));
  EXPECT_TRUE(screen.tbRun->isEnabled());
  PutBankLine(screen, 21);
  EXPECT_EQ(screen.boxBankLine(), 21);
  EXPECT_EQ(screen.lblBF->text(), QStringLiteral("Débit: 45.50\nPartiellement\npointé 0.00"));

  QTest::mouseClick(screen.delBF, Qt::LeftButton);
  EXPECT_EQ(screen.boxBankLine(), 0);
  EXPECT_FALSE(screen.imgBF->isVisibleTo(&screen));
  QTest::mouseClick(screen.tbDelDoc, Qt::LeftButton);
  EXPECT_EQ(screen.boxDocument(), 0);
  EXPECT_FALSE(screen.tbRun->isEnabled());

  // A refill replaces the records: the box never outlives them.
  PutDocument(screen, 10);
  screen.FillBankLines();
  EXPECT_EQ(screen.boxDocument(), 0);
}

TEST_F(MatchingScreen, RefusesABankLineGoingTheWrongWay) {
  TfrmMatching& screen = Open();
  int wizardRuns = 0;
  screen.runWizard = [&](int, int) -> std::optional<std::string> {
    ++wizardRuns;
    return std::nullopt;
  };
  PutDocument(screen, 11);  // an expense
  PutBankLine(screen, 20);  // a credit
  screen.tbRunClick();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Le document sélectionnée nécessite une ligne \"débit\""));
  EXPECT_EQ(screen.boxDocument(), 11);
  EXPECT_EQ(screen.boxBankLine(), 20);

  PutDocument(screen, 14);  // a revenue
  PutBankLine(screen, 21);  // a debit
  screen.tbRunClick();
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1], QStringLiteral("Le document sélectionnée nécessite une ligne \"crédit\""));

  // A post the store no longer has cannot be checked: refused, not guessed.
  window_->store().FindScandoc(11)->category_id = 99;
  PutDocument(screen, 11);
  PutBankLine(screen, 20);
  screen.tbRunClick();
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[2].toStdString(), msgMatchingPostUnknown[1]);
  EXPECT_EQ(wizardRuns, 0);
  EXPECT_TRUE(link_.sent.empty());

  // Still in the basket, the document goes to the wizard whatever the line.
  PutDocument(screen, 10);
  screen.tbRunClick();
  EXPECT_EQ(wizardRuns, 1);
  EXPECT_EQ(messages_.size(), 3u);
}

TEST_F(MatchingScreen, SendsTheWizardsRequestWith71) {
  TfrmMatching& screen = Open();
  std::vector<std::pair<int, int>> runs;
  std::optional<std::string> answer = "<matching_type>1</matching_type><scandoc_id>11</scandoc_id>";
  screen.runWizard = [&](int doc, int line) {
    runs.emplace_back(doc, line);
    return answer;
  };
  PutDocument(screen, 11);
  PutBankLine(screen, 21);
  QTest::mouseClick(screen.tbRun, Qt::LeftButton);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::make_pair(11, 21));
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 71);
  EXPECT_EQ(link_.sent[0].data, *answer);

  // Cancelled, or nothing built: nothing leaves.
  link_.sent.clear();
  for (std::optional<std::string> a : {std::optional<std::string>(), std::optional<std::string>("")}) {
    answer = a;
    screen.tbRunClick();
  }
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MatchingScreen, PenLeavesAPartlyMatchedDocumentAlone) {
  TfrmMatching& screen = Open();
  ASSERT_TRUE(screen.SelectRowId(11));
  EXPECT_TRUE(screen.btnPen->isEnabled());
  bool opened = false;
  CloseAnyModal(opened);
  screen.btnPenClick();
  QTest::qWait(300);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(link_.sent.empty());

  // A sales document of a subscriber with internal invoices is refused.
  Store& store = window_->store();
  store.currentSubscriber.internal_invoice = true;
  store.FindScandoc(10)->invoice_id = 3;
  ASSERT_TRUE(screen.SelectRowId(10));
  screen.btnPenClick();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Vous ne pouvez pas choisir le type de document")));
}

TEST_F(MatchingScreen, ASuggestionPutsThePairIntoTheBox) {
  TfrmMatching& screen = Open();
  ASSERT_TRUE(screen.SelectRowId(10));
  ASSERT_GE(screen.lstSuggestions->count(), 1);
  EXPECT_TRUE(screen.lstSuggestions->item(0)->text().contains(QStringLiteral("VIR DUPONT")));
  EXPECT_FALSE(screen.lstSuggestions->accessibleName().isEmpty());
  QListWidgetItem* first = screen.lstSuggestions->item(0);
  QTest::mouseClick(screen.lstSuggestions->viewport(), Qt::LeftButton, {},
                    screen.lstSuggestions->visualItemRect(first).center());
  EXPECT_EQ(screen.boxDocument(), 10);
  EXPECT_EQ(screen.boxBankLine(), 20);
  EXPECT_TRUE(screen.tbRun->isEnabled());

  // The other way round, from the keyboard: the bank line's documents.
  QTest::mouseClick(screen.tbDelDoc, Qt::LeftButton);
  QTest::mouseClick(screen.delBF, Qt::LeftButton);
  ASSERT_TRUE(screen.lwBankflow->SelectRowId(20));
  ASSERT_GE(screen.lstSuggestions->count(), 1);
  EXPECT_TRUE(screen.lstSuggestions->item(0)->text().contains(QStringLiteral("Facture Dupont")))
      << screen.lstSuggestions->item(0)->text().toStdString();
  screen.lstSuggestions->setFocus();
  screen.lstSuggestions->setCurrentRow(0);
  QTest::keyClick(screen.lstSuggestions, Qt::Key_Return);
  EXPECT_EQ(screen.boxDocument(), 10);
  EXPECT_EQ(screen.boxBankLine(), 20);
}

TEST_F(MatchingScreen, AClosedPeriodGreysTheBoxButtons) {
  TfrmMatching& screen = Open(true);
  for (QToolButton* b : {screen.tbAddDoc, screen.tbDelDoc, screen.addBF, screen.delBF}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
  ASSERT_TRUE(screen.SelectRowId(10));
  screen.tbAddDocClick();
  EXPECT_EQ(screen.boxDocument(), 0);
}

// From the keyboard alone, Tab goes left to right: from the basket (not
// through the cells of its rows) to the box, its content before its buttons,
// then on to the bank lines, and out of them.
TEST_F(MatchingScreen, TabGoesFromTheBasketThroughTheBoxToTheBankLines) {
  TfrmMatching& screen = Open();
  window_->ribbon()->setCurrentPage(kPageOutils);
  window_->ribbon()->button(QStringLiteral("btnMatching"))->click();
  ASSERT_EQ(window_->currentScreen(), &screen);
  QApplication::setActiveWindow(window_.get());
  PutDocument(screen, 10);
  PutBankLine(screen, 20);

  QWidget* order[] = {screen.lwBasket, screen.lblScandoc, screen.lblBF, screen.tbRun, screen.btnPen,
                      screen.lstSuggestions};
  order[0]->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), order[0]);
  for (QWidget* next : std::span(order).subspan(1)) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString() << " after Tab";
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(screen.pgRight->isAncestorOf(QApplication::focusWidget()));

  screen.lwBankflow->setFocus();
  QTest::keyClick(screen.lwBankflow, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), screen.lwBankflow);
}

// Over HTTP against the demo service: the matching subscriber's ribbon
// button opens the workspace, and a client's transfer waiting on the bank is
// suggested for its invoice in the basket and taken into the box.
using LiveMatchingScreen = LiveShellTest;

TEST_F(LiveMatchingScreen, TheRibbonOpensItAndTheSeededTransferIsSuggested) {
  RegisterScreen(kScreenMatching, [](ShellServices& s) { return new TfrmMatching(s); });
  TfrmMain& w = Start();
  SignIn(QStringLiteral("menuiserie"), QStringLiteral("demo-abonne"));
  w.ribbon()->setCurrentPage(kPageOutils);
  w.ribbon()->button(QStringLiteral("btnMatching"))->click();
  auto* screen = static_cast<TfrmMatching*>(w.screen(kScreenMatching));
  ASSERT_EQ(w.currentScreen(), screen);
  ASSERT_GT(screen->RowCount(), 0);

  const Store& store = w.store();
  int taken = 0;
  for (int row = 0; row < screen->RowCount() && taken == 0; ++row) {
    const qint64 id = screen->RowId(row);
    ASSERT_TRUE(screen->SelectRowId(id));
    if (screen->lstSuggestions->count() == 0) continue;
    screen->lstSuggestions->setFocus();
    screen->lstSuggestions->setCurrentRow(0);
    QTest::keyClick(screen->lstSuggestions, Qt::Key_Return);
    taken = static_cast<int>(id);
  }
  ASSERT_GT(taken, 0);
  EXPECT_EQ(screen->boxDocument(), taken);
  const TBankflow* line = store.FindBankflow(screen->boxBankLine());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->matched, 0);
  EXPECT_EQ(AmountToCents(line->credit), AmountToCents(store.FindDocExtraInfo(taken)->amount));
  EXPECT_TRUE(screen->tbRun->isEnabled());
}

}  // namespace
}  // namespace velmora::testing
