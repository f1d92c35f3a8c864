// The lettering screen in the window, on canned answers: what its lists
// hold, how the selections grow and what they forbid, and Run sending only
// after the confirmation.
#include <memory>
#include <string>

#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QToolButton>

#include "matching/lettering.h"
#include "matching/lettrageRequests.h"
#include "matching/matching_lettrage.h"
#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "shell/recordListView.h"
#include "tests/matching/letteringStore.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

class LettrageScreen : public ShellTest {
 protected:
  // The store is filled directly, so Reload is needed to bring the lists up to date. Requests and
  // messages are cleared last, which lets the tests count from zero.
  TfrmLettrage& Open() {
    RegisterScreen(kScreenLettrage, [](ShellServices& s) { return new TfrmLettrage(s); });
    TfrmMain& w = Start();
    SignInSubscriber(7);
    Store& store = w.store();
    Document(store, 1, 1, 120, 0);
    Document(store, 2, 1, 60, 0);
    Document(store, 3, 2, 120, 0);  // partly lettered for 100
    AddMatchLine(store, 3, 20, 100, 0);
    Document(store, 4, 0, 0, 0);     // not entered yet
    Document(store, 5, 3, 0, 0);     // lettered
    // Has the same state as the listed documents 1 and 2, so the deleted flag alone keeps it out.
    Document(store, 6, 1, 10, 0)->deleted = true;
    Line(store, 10, 120, 0, 0);
    Line(store, 11, 30, 0, 0);
    Line(store, 12, 90, 0, 1);
    Line(store, 20, 100, 0, 2);  // fully matched
    auto* screen = static_cast<TfrmLettrage*>(w.screen(kScreenLettrage));
    screen->Reload();
    link_.sent.clear();
    messages_.clear();
    return *screen;
  }
  // The id doubles as the day in November, and the text puts a 0 before it, so ids must stay
  // between 1 and 9. With both amounts zero no entry line is added, as for documents 4 and 5.
  static TScandoc* Document(Store& store, int id, int engage, double entryCredit, double entryDebit) {
    TScandoc& doc = AddLetteringDocument(store, id, engage);
    doc.number = 40 + id;
    doc.dateText = "2012-11-0" + std::to_string(id);  // as the service writes it
    doc.date = EncodeDate(2012, 11, id);
    if (entryCredit != 0 || entryDebit != 0) AddMatchLine(store, id, 0, entryCredit, entryDebit);
    return &doc;
  }
  static void Line(Store& store, int id, double credit, double debit, int matched) {
    TBankflow& line = AddLetteringBankLine(store, id, credit, debit, matched);
    line.date1 = EncodeDate(2012, 11, 20);
    line.label = "VIR " + std::to_string(id);
  }
  // The button acts on the selected row, so the row is chosen first. A click on a disabled button
  // does nothing, which lets tests use this helper for refused additions too. A failed ASSERT
  // leaves only this helper, not the test that called it.
  static void AddDocument(TfrmLettrage& screen, int id) {
    ASSERT_TRUE(screen.SelectRowId(id));
    QTest::mouseClick(screen.btn_addDoc, Qt::LeftButton);
  }
  static void AddLine(TfrmLettrage& screen, int id) {
    ASSERT_TRUE(screen.lwBankflow->SelectRowId(id));
    QTest::mouseClick(screen.btn_addBank, Qt::LeftButton);
  }
};

TEST_F(LettrageScreen, ListsEnteredDocumentsAndLinesNotFullyMatchedWithTheirTints) {
  TfrmLettrage& screen = Open();
  ASSERT_EQ(screen.RowCount(), 2 + 1);  // documents 1, 2 and the partly lettered 3
  // Each is missing for its own reason: 4 is not entered yet, 5 is fully lettered and 6 is
  // deleted.
  for (int id : {4, 5, 6}) EXPECT_FALSE(screen.SelectRowId(id)) << id;
  ASSERT_TRUE(screen.SelectRowId(3));
  EXPECT_EQ(screen.RowTint(screen.SelectedRow()), std::optional<std::uint32_t>(0x52ACDC));
  ASSERT_TRUE(screen.SelectRowId(1));
  EXPECT_EQ(screen.RowTint(screen.SelectedRow()), std::nullopt);
  EXPECT_EQ(screen.CellText(screen.SelectedRow(), 5), QStringLiteral("120.00"));
  EXPECT_EQ(screen.CellText(screen.SelectedRow(), 2), QStringLiteral("01/11/2012"));
  EXPECT_EQ(screen.lwBankflow->recordModel()->rowCount(), 3);
  EXPECT_FALSE(screen.lwBankflow->SelectRowId(20));
  EXPECT_FALSE(screen.tbRun->isEnabled());
}

// Several lines may go with one document, or several documents with one line, but not several with
// several. The test checks it from both sides: two lines block a second document, and later two
// documents block a second line.
TEST_F(LettrageScreen, WithTwoBankLinesSelectedASecondDocumentCannotBeAdded) {
  TfrmLettrage& screen = Open();
  AddDocument(screen, 1);
  AddLine(screen, 10);
  AddLine(screen, 11);
  EXPECT_EQ(screen.selectedBankLineIds(), (std::vector<int>{10, 11}));
  EXPECT_FALSE(screen.btn_addDoc->isEnabled());
  EXPECT_FALSE(screen.btn_addDoc->toolTip().isEmpty());
  // The click leaves document 2 selected in the basket even though the button is off, so the Enter
  // that follows has a row it could add. Both ways in must respect the limit.
  AddDocument(screen, 2);
  // Enter in the basket adds as the button does, and is refused alike.
  QTest::keyClick(screen.listView(), Qt::Key_Return);
  EXPECT_EQ(screen.selectedDocumentIds(), std::vector<int>{1});
  EXPECT_EQ(screen.lblBankInfo->text(), QStringLiteral("Credit 150"));
  EXPECT_FALSE(screen.tbRun->isEnabled());  // 120 against 150

  // Removing a line lets a second document in again.
  ASSERT_TRUE(screen.lvBanks->SelectRowId(11));
  QTest::keyClick(screen.lvBanks, Qt::Key_Delete);
  EXPECT_TRUE(screen.btn_addDoc->isEnabled());
  AddDocument(screen, 2);
  EXPECT_EQ(screen.selectedDocumentIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(screen.lblDocInfo->text(), QStringLiteral("Saisie TTC: credit 180"));
  EXPECT_FALSE(screen.btn_addBank->isEnabled());
}

TEST_F(LettrageScreen, RunSendsTheLetteringOnlyWhenTheConfirmationIsAccepted) {
  TfrmLettrage& screen = Open();
  AddDocument(screen, 1);
  AddDocument(screen, 1);  // no duplicate
  AddLine(screen, 10);
  EXPECT_EQ(screen.selectedDocumentIds(), std::vector<int>{1});
  EXPECT_EQ(screen.lblDocInfo->text(), QStringLiteral("Saisie TTC: credit 120"));
  EXPECT_EQ(screen.lblBankInfo->text(), QStringLiteral("Credit 120"));
  ASSERT_TRUE(screen.tbRun->isEnabled());

  confirmAnswer_ = false;
  QTest::mouseClick(screen.tbRun, Qt::LeftButton);
  EXPECT_TRUE(link_.sent.empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Etes vous sûr de vouloir valider ?"));

  confirmAnswer_ = true;
  QTest::mouseClick(screen.tbRun, Qt::LeftButton);
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 71);
  // Built after the sending, from the screen's own selection, so it matches only if Run leaves the
  // selection in place. The literal amount checked below does not depend on this builder.
  const LettrageRequest expected = BuildLettrageXml(window_->store(), screen.Selection(), LanguageIndex());
  ASSERT_TRUE(expected.ok);
  EXPECT_EQ(link_.sent[0].data, expected.data);
  EXPECT_NE(link_.sent[0].data.find("<saisie_credit>120</saisie_credit>"), std::string::npos);
}

// Unlike 120 against 150 in the earlier test, where the button is off, this pair gets as far as
// the click and is refused there. The single message is the refusal, so the confirmation was never
// asked.
TEST_F(LettrageScreen, ARefusalSaysWhySendsNothingAndKeepsTheSelection) {
  TfrmLettrage& screen = Open();
  AddDocument(screen, 3);  // 20 left of 120
  AddLine(screen, 11);     // 30
  EXPECT_EQ(screen.lblDocInfo->text(), QStringLiteral("Saisie TTC: credit 120\nPartiellement pointé 100"));
  QTest::mouseClick(screen.tbRun, Qt::LeftButton);
  EXPECT_TRUE(link_.sent.empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].toStdString(), msgLetteringAboveBalance.fr);
  EXPECT_EQ(screen.selectedDocumentIds(), std::vector<int>{3});
  EXPECT_EQ(screen.selectedBankLineIds(), std::vector<int>{11});
}

TEST_F(LettrageScreen, RefreshAndChangeNoticesEmptyTheSelections) {
  TfrmLettrage& screen = Open();
  AddDocument(screen, 1);
  AddLine(screen, 10);
  screen.DataChanged(7, 0);
  EXPECT_TRUE(screen.selectedDocumentIds().empty());
  EXPECT_TRUE(screen.selectedBankLineIds().empty());
  // The list on screen is checked as well as the ids, since both have to be emptied together.
  EXPECT_EQ(screen.lvDocs->recordModel()->rowCount(), 0);
  EXPECT_TRUE(screen.lblDocInfo->text().isEmpty());

  AddDocument(screen, 2);
  // Removes the documents from the store while one is still selected. Reload has to drop that
  // selection, as its id no longer leads to a document.
  window_->store().ClearScandocs();
  screen.Reload();
  EXPECT_TRUE(screen.selectedDocumentIds().empty());
  EXPECT_EQ(screen.RowCount(), 0);
}

TEST_F(LettrageScreen, AnAddedDocumentShowsItsPdfUntilItIsRemoved) {
  TfrmLettrage& screen = Open();
  window_->show();
  {
    // The inner block matters: at its end the painter goes first and then the writer, which
    // completes the file before the viewer opens it.
    QPdfWriter writer(QString::fromStdWString((LocalDataFolder() / "1.pdf").wstring()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Facture 41"));
  }
  ASSERT_NE(screen.viewer(), nullptr);
  AddDocument(screen, 1);
  EXPECT_FALSE(screen.pnlPDF->isHidden());
  EXPECT_TRUE(screen.viewer()->FileName().endsWith(QStringLiteral("1.pdf")));

  // Only 1.pdf was written, so the preview follows the document last added or chosen and closes
  // for one without a file.
  AddDocument(screen, 2);  // no file: the preview goes
  EXPECT_TRUE(screen.pnlPDF->isHidden());
  ASSERT_TRUE(screen.lvDocs->SelectRowId(1));  // choosing it in the selection shows it again
  EXPECT_FALSE(screen.pnlPDF->isHidden());
  // Removes document 1, the row chosen in the selection just above. Document 2 remains and has no
  // file, so the preview closes.
  QTest::mouseClick(screen.btn_delDoc, Qt::LeftButton);
  EXPECT_TRUE(screen.pnlPDF->isHidden());
  EXPECT_EQ(screen.selectedDocumentIds(), std::vector<int>{2});
}

}  // namespace
}  // namespace velmora::testing
