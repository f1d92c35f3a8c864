// Matching, entry and lettering in the window against the demo service, as a
// user goes through them: a basket document matched with the bank line that
// paid it through the real wizard, and a supplier invoice entered through the
// entry dialog, then lettered with its bank line on the lettering screen.
// What the service answers must leave the store and the screens agreeing.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

#include "matching/StepClassify.h"
#include "matching/matching.h"
#include "matching/matchingRules.h"
#include "matching/matchingWizard.h"
#include "matching/matching_lettrage.h"
#include "matching/matching_saisie.h"
#include "matching/saisieMatchingDlg.h"
#include "matching/saisieMultiMatching.h"
#include "matching/workspaceRules.h"
#include "protocol/store.h"
#include "shell/recordListView.h"
#include "shell/ribbon.h"
#include "shell/ribbonRules.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

bool Listed(const TfrmBase& screen, int id) {
  for (int row = 0; row < screen.RowCount(); ++row)
    if (screen.RowId(row) == id) return true;
  return false;
}

// Selects the row when there is one.
bool ListedIn(RecordListView& view, int id) { return view.SelectRowId(id); }

// The controls under `root` a user reaches with Tab that a screen reader
// could not name (no name, or only the object's own), as "class objectName".
std::vector<std::string> UnnamedControls(QWidget& root) {
  std::vector<std::string> unnamed;
  for (QWidget* c : root.findChildren<QWidget*>()) {
    if (!c->isVisibleTo(&root) || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy() != nullptr) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    const QString name = a != nullptr ? a->text(QAccessible::Name).trimmed() : QString();
    if (name.isEmpty() || name == c->objectName())
      unnamed.push_back(std::string(c->metaObject()->className()) + " " + c->objectName().toStdString());
  }
  return unnamed;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& i : items) text += i + "; ";
  return text;
}

int PostByCode(const Store& store, const std::string& code) {
  for (const auto& p : store.postList)
    if (p->accountingCode == code) return p->id;
  return 0;
}

int JournalLines(const Store& store, int scandocId) {
  return static_cast<int>(std::count_if(store.journalList.begin(), store.journalList.end(),
                                        [&](const auto& j) { return j->scandoc_id == scandocId; }));
}

class LiveMatching : public LiveShellTest {
 protected:
  void SetUp() override {
    LiveShellTest::SetUp();
    RegisterScreen(kScreenMatching, [](ShellServices& s) { return new TfrmMatching(s); });
    RegisterScreen(kScreenSaisie, [](ShellServices& s) { return new TfrmSaisie(s); });
    RegisterScreen(kScreenLettrage, [](ShellServices& s) { return new TfrmLettrage(s); });
  }

  TfrmBase* OpenFromRibbon(const char* button, ScreenId kind) {
    TfrmMain& w = *window_;
    w.ribbon()->setCurrentPage(kPageOutils);
    QToolButton* b = w.ribbon()->button(QString::fromLatin1(button));
    if (b == nullptr || !b->isEnabled()) {
      ADD_FAILURE() << button << " missing or greyed";
      return nullptr;
    }
    QApplication::setActiveWindow(&w);
    b->click();
    TfrmBase* screen = w.screen(kind);
    EXPECT_EQ(w.currentScreen(), screen);
    // The keyboard goes on in the screen's list, not on the ribbon.
    EXPECT_EQ(QApplication::focusWidget(), screen->listView()) << button;
    return screen;
  }

  // Runs `drive` on the modal dialog once it shows; a dialog still open after
  // it is rejected, so a stuck step fails the test instead of hanging it.
  static void OnModal(std::function<void(QWidget&)> drive) {
    QTimer::singleShot(0, [drive] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        ADD_FAILURE() << "no modal dialog";
        return;
      }
      drive(*modal);
      if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
      }
    });
  }

  std::string LastMessage() const { return messages_.empty() ? std::string() : messages_.back().toStdString(); }

  // The first basket row whose document passes `fits`; 0 for none.
  static int FirstBasketDocument(const TfrmMatching& screen, const Store& store,
                                 const std::function<bool(const TScandoc&)>& fits) {
    for (int row = 0; row < screen.RowCount(); ++row) {
      const TScandoc* doc = store.FindScandoc(static_cast<int>(screen.RowId(row)));
      if (doc != nullptr && fits(*doc)) return doc->id;
    }
    return 0;
  }

  TfrmMatching* OpenWorkspace() {
    Start();
    SignIn(QStringLiteral("menuiserie"), QStringLiteral("demo-abonne"));
    return static_cast<TfrmMatching*>(OpenFromRibbon("btnMatching", kScreenMatching));
  }

  // Run pressed on the workspace: the wizard goes on with Next, from the
  // keyboard, on that post, until it closes. The steps it went through, one
  // bit each; a step it stayed on leaves its error in `stuck`.
  static int RunWizard(TfrmMatching& screen, int postId, std::string& stuck) {
    int steps = 0;
    OnModal([&](QWidget& modal) {
      auto* wizard = qobject_cast<TfrmMatchingWizard*>(&modal);
      ASSERT_NE(wizard, nullptr);
      ASSERT_TRUE(wizard->classifyStep()->SelectPost(postId));
      auto* next = wizard->findChild<QPushButton*>(QStringLiteral("btnNext"));
      for (int guard = 0; guard < 4 && wizard->isVisible(); ++guard) {
        steps |= 1 << wizard->step();
        const auto unnamed = UnnamedControls(*wizard);
        EXPECT_TRUE(unnamed.empty()) << "step " << wizard->step() << ": " << Joined(unnamed);
        QTest::keyClick(next, Qt::Key_Space);
      }
      if (wizard->isVisible())
        stuck = wizard->classifyStep()->findChild<QLabel*>(QStringLiteral("errLabel"))->text().toStdString();
    });
    QTest::mouseClick(screen.tbRun, Qt::LeftButton);
    return steps;
  }
};

// The workspace's suggestion for a basket document, run through the real
// wizard from the keyboard: the document leaves the basket fully matched,
// the bank line leaves the bank list, and the journal books the document.
TEST_F(LiveMatching, ASuggestedPairGoesThroughTheWizardAndLeavesBothLists) {
  TfrmMatching* screen = OpenWorkspace();
  ASSERT_NE(screen, nullptr);
  const Store& store = window_->store();

  const int docId = FirstBasketDocument(*screen, store, [&](const TScandoc& doc) {
    return doc.status == 0 && screen->SelectRowId(doc.id) && screen->lstSuggestions->count() > 0;
  });
  ASSERT_GT(docId, 0) << "no basket document with a suggestion";
  screen->lstSuggestions->setFocus();
  screen->lstSuggestions->setCurrentRow(0);
  QTest::keyClick(screen->lstSuggestions, Qt::Key_Return);
  ASSERT_EQ(screen->boxDocument(), docId);
  const int lineId = screen->boxBankLine();
  ASSERT_GT(lineId, 0);
  EXPECT_TRUE(UnnamedControls(*screen).empty()) << Joined(UnnamedControls(*screen));
  const bool credit = store.FindBankflow(lineId)->credit != 0;
  const int journalBefore = JournalLines(store, docId);

  // A sale is booked on a revenue post, a purchase on an expense one.
  const int postId = PostByCode(store, credit ? "707000" : "601000");
  ASSERT_GT(postId, 0);
  std::string stuck;
  const int steps = RunWizard(*screen, postId, stuck);
  EXPECT_TRUE(stuck.empty()) << stuck;
  EXPECT_EQ(steps, (1 << 0) | (1 << 3) | (1 << 5)) << "classification, amount and finish";

  ASSERT_TRUE(WaitFor([&] {
    const TScandoc* doc = store.FindScandoc(docId);
    return doc != nullptr && doc->status == 2;
  })) << LastMessage();
  const TBankflow* line = store.FindBankflow(lineId);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->matched, 2);
  EXPECT_FALSE(Listed(*screen, docId));
  EXPECT_FALSE(ListedIn(*screen->lwBankflow, lineId));
  EXPECT_GT(JournalLines(store, docId), journalBefore);
  EXPECT_EQ(screen->boxDocument(), 0);
  EXPECT_EQ(screen->boxBankLine(), 0);
}

// A direct debit that paid part of one invoice is suggested for the invoice
// it still owes, on what is left of it: the wizard matches that rest, and the
// debit ends fully matched with the invoice.
TEST_F(LiveMatching, APartlyMatchedDebitIsSuggestedAndSettledForWhatIsLeft) {
  TfrmMatching* screen = OpenWorkspace();
  ASSERT_NE(screen, nullptr);
  const Store& store = window_->store();
  int lineId = 0;
  const int docId = FirstBasketDocument(*screen, store, [&](const TScandoc& doc) {
    if (doc.status != 0 || !screen->SelectRowId(doc.id) || screen->lstSuggestions->count() == 0) return false;
    screen->lstSuggestions->setFocus();
    screen->lstSuggestions->setCurrentRow(0);
    QTest::keyClick(screen->lstSuggestions, Qt::Key_Return);
    const TBankflow* line = store.FindBankflow(screen->boxBankLine());
    lineId = line != nullptr && line->matched == 1 ? line->id : 0;
    return lineId != 0;
  });
  ASSERT_GT(docId, 0) << "no basket document suggested a partly matched bank line";
  const TBankflow& line = *store.FindBankflow(lineId);
  ASSERT_NE(line.debit, 0);
  const double left = line.debit - std::fabs(MatchedSumOfBankLine(store, lineId));
  EXPECT_EQ(AmountToCents(left), AmountToCents(store.FindDocExtraInfo(docId)->amount));

  std::string stuck;
  const int steps = RunWizard(*screen, store.FindScandoc(docId)->category_id, stuck);
  EXPECT_TRUE(stuck.empty()) << stuck;
  EXPECT_EQ(steps, (1 << 0) | (1 << 3) | (1 << 5));
  ASSERT_TRUE(WaitFor([&] {
    const TBankflow* l = store.FindBankflow(lineId);
    return l != nullptr && l->matched == 2;
  })) << LastMessage();
  EXPECT_EQ(store.FindScandoc(docId)->status, 2);
}

// A document with no money to match (minutes of a meeting) is filed on an
// administrative post, without a bank line: the wizard skips the amount and
// the document leaves the basket with nothing booked.
TEST_F(LiveMatching, WithoutABankLineADocumentIsFiledOnAnAdministrativePost) {
  TfrmMatching* screen = OpenWorkspace();
  ASSERT_NE(screen, nullptr);
  const Store& store = window_->store();
  const int docId = FirstBasketDocument(*screen, store, [&](const TScandoc& doc) {
    const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
    return doc.status == 0 && doc.invoice_id == 0 && info != nullptr && info->amount == 0;
  });
  ASSERT_GT(docId, 0) << "no basket document without an amount";
  ASSERT_TRUE(screen->SelectRowId(docId));
  screen->lwBasket->setFocus();
  QTest::keyClick(screen->lwBasket, Qt::Key_Return);
  ASSERT_EQ(screen->boxDocument(), docId);
  ASSERT_EQ(screen->boxBankLine(), 0);
  const int postId = PostByCode(store, "900000");
  ASSERT_GT(postId, 0) << "the demo has no administrative post";

  std::string stuck;
  const int steps = RunWizard(*screen, postId, stuck);
  EXPECT_TRUE(stuck.empty()) << stuck;
  EXPECT_EQ(steps, (1 << 0) | (1 << 5)) << "no amount step without a bank line";
  ASSERT_TRUE(WaitFor([&] { return !Listed(*screen, docId); })) << LastMessage();
  const TScandoc* doc = store.FindScandoc(docId);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->category_id, postId);
  EXPECT_GE(doc->status, 2);
  EXPECT_EQ(JournalLines(store, docId), 0);
}

// A supplier invoice entered on the entry screen for the amount of an open
// debit bank line, then lettered with that line: the document ends lettered
// and the line fully matched, and neither is offered again.
TEST_F(LiveMatching, AnEntryThenItsLetteringEndsWithTheDocumentLettered) {
  TfrmMain& w = Start();
  SignIn(QStringLiteral("conseil"), QStringLiteral("demo-abonne"));
  const Store& store = w.store();
  auto* saisie = static_cast<TfrmSaisie*>(OpenFromRibbon("btnSaisie", kScreenSaisie));
  ASSERT_NE(saisie, nullptr);
  ASSERT_GT(saisie->RowCount(), 0);
  const int docId = static_cast<int>(saisie->RowId(0));

  const TBankflow* line = nullptr;
  for (const auto& b : store.bankflowList)
    if (line == nullptr && b->matched == 0 && b->debit > 0 && b->credit == 0) line = b.get();
  ASSERT_NE(line, nullptr) << "no open debit bank line";
  const int lineId = line->id;
  const double amount = line->debit;
  int year = 0, month = 0, day = 0;
  ASSERT_TRUE(DecodeDate(line->date1, year, month, day));
  const TClient* supplier = nullptr;
  for (const auto& c : store.clientList)
    if (supplier == nullptr && c->supplier == 1) supplier = c.get();
  ASSERT_NE(supplier, nullptr);

  ASSERT_TRUE(saisie->SelectRowId(docId));
  QTest::mouseClick(saisie->tbRun, Qt::LeftButton);
  TfrmSaisieMatchingDlg& dialog = *saisie->entryDialog();
  ASSERT_TRUE(dialog.isVisible());
  dialog.cbClients->setCurrentIndex(dialog.cbClients->findData(supplier->id));
  dialog.rbSupplierFacture->setChecked(true);
  ASSERT_TRUE(dialog.SelectPostByCode("601000"));
  dialog.edtFactureNumber->setText(QStringLiteral("F-LIVE-1"));
  for (auto [d, m, y] : {std::tuple{dialog.cbDay1, dialog.cbM1, dialog.cbY1}, {dialog.cbD2, dialog.cbM2, dialog.cbY2}}) {
    d->setCurrentIndex(day - 1);
    m->setCurrentIndex(month - 1);
    y->setCurrentText(QString::number(year));
  }
  dialog.edtAmountHT->setFocus();
  dialog.edtAmountHT->setText(QString::number(amount, 'f', 2));
  dialog.edtAmountHTExit();
  EXPECT_TRUE(UnnamedControls(dialog).empty()) << Joined(UnnamedControls(dialog));
  QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }))
      << dialog.messageLabel()->text().toStdString() << " / " << LastMessage();
  const TScandoc* doc = store.FindScandoc(docId);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->engage, 1);
  EXPECT_FALSE(Listed(*saisie, docId));
  EXPECT_GT(JournalLines(store, docId), 0);

  auto* lettrage = static_cast<TfrmLettrage*>(OpenFromRibbon("btnLettrage", kScreenLettrage));
  ASSERT_NE(lettrage, nullptr);
  ASSERT_TRUE(lettrage->SelectRowId(docId));
  lettrage->btn_addDocClick();
  ASSERT_TRUE(lettrage->lwBankflow->SelectRowId(lineId));
  lettrage->btn_addBankClick();
  ASSERT_TRUE(lettrage->tbRun->isEnabled());
  EXPECT_TRUE(UnnamedControls(*lettrage).empty()) << Joined(UnnamedControls(*lettrage));
  messages_.clear();
  QTest::mouseClick(lettrage->tbRun, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] {
    const TScandoc* d = store.FindScandoc(docId);
    return d != nullptr && d->engage == 3;
  })) << LastMessage();
  EXPECT_EQ(store.FindBankflow(lineId)->matched, 2);
  EXPECT_FALSE(Listed(*lettrage, docId));
  EXPECT_FALSE(ListedIn(*lettrage->lwBankflow, lineId));
  EXPECT_TRUE(lettrage->selectedDocumentIds().empty());
}

}  // namespace
}  // namespace velmora::testing
