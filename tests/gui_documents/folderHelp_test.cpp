// The help panel: the sheet's text, what a second look at the same type
// does, and the compact layout of a small panel.
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "documents/folderHelp.h"
#include "protocol/parser.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

constexpr char kHelpFile[] =
    "<help><version>4</version>"
    "<folder id=\"5\" name=\"BANQUE\"><title>Relevés &amp; avis</title>"
    "<list><item>Relevés mensuels</item><item>Avis de prélèvement</item></list>"
    "<content><p>Classer les relevés</p><p>Pointer les lignes</p></content></folder>"
    "<folder id=\"6\" name=\"IMPÔTS\"><title>Impôts</title></folder>"
    "</help>";

class HelpPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_EQ(LoadFolderHelpText(store, kHelpFile), 4);
    panel = std::make_unique<TfrmHelp>(store);
  }
  QString Sheet() const { return panel->Memo1->toPlainText(); }

  Store store;
  std::unique_ptr<TfrmHelp> panel;
};

TEST_F(HelpPanel, ShowsTheTitleTheBulletsAndWhatIsToDo) {
  EXPECT_EQ(panel->shownFolder(), -1);
  panel->ShowFolder(5);
  EXPECT_EQ(Sheet(), QString::fromUtf8("     Relevés & avis\n\n  •  Relevés mensuels\n  •  Avis de prélèvement"));
  EXPECT_EQ(panel->lblTitle->text(), QStringLiteral("BANQUE"));
  EXPECT_EQ(panel->Memo2->toPlainText(), QStringLiteral("Classer les relevés\nPointer les lignes"));

  // Without a list: the title line and an empty line.
  panel->ShowFolder(6);
  EXPECT_EQ(Sheet(), QString::fromUtf8("     Impôts\n"));
  EXPECT_TRUE(panel->Memo2->toPlainText().isEmpty());

  // A type without a sheet empties the texts and keeps the title.
  panel->ShowFolder(99);
  EXPECT_TRUE(Sheet().isEmpty());
  EXPECT_TRUE(panel->Memo2->toPlainText().isEmpty());
  EXPECT_EQ(panel->lblTitle->text(), QString::fromUtf8("IMPÔTS"));
}

TEST_F(HelpPanel, TheSameTypeAgainLeavesThePanelAsItIs) {
  panel->ShowFolder(5);
  store.FindFolderHelp(5)->title = "changed";
  panel->Memo2->moveCursor(QTextCursor::End);
  const int cursor = panel->Memo2->textCursor().position();
  panel->ShowFolder(5);
  EXPECT_TRUE(Sheet().startsWith(QString::fromUtf8("     Relevés")));
  EXPECT_EQ(panel->Memo2->textCursor().position(), cursor);
  panel->ShowFolder(6);
  panel->ShowFolder(5);
  EXPECT_TRUE(Sheet().startsWith(QStringLiteral("     changed")));
}

TEST_F(HelpPanel, TakesTheCompactSizesWhereTheLargeOnesDoNotFit) {
  panel->resize(800, 600);
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
  EXPECT_FALSE(panel->compactLayout());
  EXPECT_EQ(panel->pnlLeft->width(), 75);
  EXPECT_EQ(panel->Shape2->size(), QSize(387, 43));
  EXPECT_EQ(panel->lblTitle->font().pointSize(), 20);
  // Under 400 pixels either way, and where the large title box would be cut.
  for (const QSize size : {QSize(399, 600), QSize(800, 399), QSize(440, 600)}) {
    panel->resize(size);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->compactLayout()) << size.width() << 'x' << size.height();
    EXPECT_EQ(panel->pnlLeft->width(), 49);
    EXPECT_EQ(panel->Shape2->size(), QSize(323, 32));
    EXPECT_EQ(panel->Memo1->font().pointSize(), 8);
    EXPECT_EQ(panel->Image1->size(), QSize(101, 175));
  }
  panel->resize(480, 400);
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->compactLayout());
}

}  // namespace
}  // namespace velmora::testing
