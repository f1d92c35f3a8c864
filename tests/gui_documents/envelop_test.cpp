/*
 * Drives the envelope screen inside the test window on canned answers. Each test goes through
 * Open, which signs a subscriber in, opens the screen from the ribbon and feeds it five documents;
 * most then pick a tree node and a row and check lists, buttons and messages. Requests land in
 * link_.sent, texts shown to the user in messages_, and confirmAnswer_ decides the reply to a
 * question. A node is chosen before a row, since the rows are those of the node.
 */
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>

#include "documents/addMultiPdf.h"
#include "documents/envelop.h"
#include "documents/envelopPRN.h"
#include "documents/envelopTree.h"
#include "documents/uploadDlg.h"
#include "shell/ribbon.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// The number is 100 + id, so "104" finds document 4 and the delete question calls document 1
// "101". The date element is the same in every record; the creation time is what places a document
// in a month. No record starts out deleted: a test that needs one sets the flag in the store.
std::string Doc(int id, const std::string& created, int status, int subtype = 0, int invoice = 0,
                bool validated = false) {
  return "<doc><id>" + std::to_string(id) + "</id><name>scan " + std::to_string(id) + "</name><subtype_id>" +
         std::to_string(subtype) + "</subtype_id><category_id>0</category_id><date_creation>" + created +
         "</date_creation><status>" + std::to_string(status) + "</status><comment></comment><number>" +
         std::to_string(100 + id) + "</number><accstatus>0</accstatus><deleted>0</deleted><validated>" +
         (validated ? "1" : "0") + "</validated><engage>0</engage><date>2013-01-05</date><invoice_id>" +
         std::to_string(invoice) + "</invoice_id></doc>";
}

// Five documents of the period from October 2012: two basket ones, one of
// them an internal invoice, two matched ones of subtypes 43 and 21, and one
// basket document validated.
std::string DocumentsAnswer() {
  // Creation times fall one in October, two in January and two in February, so a month's list
  // differs from the whole period's.
  return Success("<Scandocs>" + Doc(1, "2012-10-04 10:00:00", 0) + Doc(2, "2013-01-10 09:00:00", 0, 0, 8) +
                 Doc(3, "2013-01-11 09:00:00", 2, 43) + Doc(4, "2013-02-01 09:00:00", 2, 21) +
                 Doc(5, "2013-02-02 09:00:00", 0, 0, 0, true) + "</Scandocs><Docinfo></Docinfo>");
}

class EnvelopeScreen : public ShellTest {
 protected:
  // The order matters: the factory is registered before the window starts, and folder 4 is in the
  // store before the button opens the screen, so that the tree by type can have a node for it.
  TfrmEnvelop& Open(int accountingType = 0, bool closed = false) {
    RegisterScreen(kScreenEnvelop, [](ShellServices& s) -> TfrmBase* { return new TfrmEnvelop(s); });
    TfrmMain& w = Start();
    SignInSubscriber(accountingType, closed);
    // The raw pointer passes to folderList, which owns its folders, so nothing here deletes it.
    auto* folder = new TFolder;
    folder->id = 4;
    folder->desc = "Ventes";
    w.store().folderList.emplace_back(folder);
    auto* screen = static_cast<TfrmEnvelop*>(w.screen(kScreenEnvelop));
    w.tbButtonClick(w.ribbon()->button(QStringLiteral("btnEnvelop")));
    // The documents arrive as after a delete: every document screen reloads.
    link_.session->lastCommand = 46;
    Answer(DocumentsAnswer());
    return *screen;
  }
  // Fills in 7, the id of the signed-in period. What value means follows the kind: a fiscal month
  // counted from 1, a folder id or UnclassifiedTypeId, and 0 for the period itself.
  bool Select(TfrmEnvelop& s, EnvelopeNodeKind kind, int value) {
    return s.SelectNode({kind, 7, value});
  }
  bool SelectDocument(TfrmEnvelop& s, int id) { return s.SelectRowId(id); }
};

// With October as month 1, January is month 4. Documents 2 and 3 were created on 10 and 11
// January; going by the shared date element would list all five.
TEST_F(EnvelopeScreen, MonthsAndTypesListTheirDocuments) {
  TfrmEnvelop& s = Open();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Month, 4));  // January, the fourth fiscal month
  EXPECT_EQ(s.ListedIds(), (std::vector<int>{2, 3}));
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  EXPECT_EQ(s.ListedIds().size(), 5u);
  EXPECT_TRUE(s.tbPrint->isEnabled());

  // "Type" on the ribbon: the tree by type, the invoice and subtype 43 under 4.
  window_->ribbon()->rbEnvelopType()->click();
  EXPECT_FALSE(s.byMonth);
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Type, 4));
  EXPECT_EQ(s.ListedIds(), (std::vector<int>{2, 3}));
  EXPECT_FALSE(s.tbPrint->isEnabled());
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Type, UnclassifiedTypeId));
  EXPECT_EQ(s.ListedIds(), (std::vector<int>{1, 5}));

  // The search box narrows the listed documents.
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  s.edtSearch->setText(QStringLiteral("104"));
  EXPECT_EQ(s.ListedIds(), std::vector<int>{4});
  s.edtSearch->clear();
}

// The list starts out rising by number, so a first click, passed on as ascending, has to turn it
// round to have a visible effect. The order shown is the reverse of the one passed: ascending
// gives 105 down to 101, descending 101 up to 105.
TEST_F(EnvelopeScreen, FirstClickOnAColumnReversesIt) {
  TfrmEnvelop& s = Open();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  s.SetSortColumn(0, Qt::AscendingOrder);  // the first click on "Number"
  EXPECT_EQ(s.ListedIds(), (std::vector<int>{5, 4, 3, 2, 1}));
  QCoreApplication::processEvents();
  // The arrow shows the numbers falling.
  EXPECT_EQ(s.listView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  s.SetSortColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(s.ListedIds(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(EnvelopeScreen, DeleteFollowsTheChecksAndAsks) {
  TfrmEnvelop& s = Open();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  // A matched document: the button is off and the key does nothing.
  ASSERT_TRUE(SelectDocument(s, 3));
  EXPECT_FALSE(s.tbDeleteDoc->isEnabled());
  // The internal invoice: refused for a subscriber.
  ASSERT_TRUE(SelectDocument(s, 2));
  ASSERT_TRUE(s.tbDeleteDoc->isEnabled());
  link_.sent.clear();
  QTest::keyClick(s.listView(), Qt::Key_Delete);
  // Exactly one message means the refusal ended the delete; going on to the question would have
  // added a second.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_.back(), QStringLiteral("La facture ne peut pas être supprimée"));
  // The validated one: refused for a subscriber too.
  ASSERT_TRUE(SelectDocument(s, 5));
  s.tbDeleteDoc->click();
  EXPECT_EQ(messages_.back(), QStringLiteral("Un document saisie comptable ne peut pas être supprimé"));
  EXPECT_TRUE(link_.sent.empty());
  // A plain basket document: the question, then command 46.
  ASSERT_TRUE(SelectDocument(s, 1));
  // The same document is tried with a no and then a yes, so the reply alone decides whether
  // command 46 goes out.
  confirmAnswer_ = false;
  QTest::keyClick(s.listView(), Qt::Key_Delete);
  EXPECT_EQ(messages_.back(), QStringLiteral("Voulez-vous supprimer le document 101 ?"));
  EXPECT_TRUE(link_.sent.empty());
  confirmAnswer_ = true;
  s.tbDeleteDoc->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 46);
  EXPECT_EQ(link_.sent[0].data, "<scandoc_id>1</scandoc_id>");
}

// Document 1 can be deleted in an open period, so here the closed period alone turns Delete off.
// Validation does not depend on it: that button stays enabled, though a subscriber does not see
// it.
TEST_F(EnvelopeScreen, ButtonsFollowTheSelectionAndTheClosedPeriod) {
  TfrmEnvelop& s = Open(0, true);
  EXPECT_FALSE(s.tbAdd->isEnabled());
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  EXPECT_FALSE(s.tbEditStatus->isEnabled());
  ASSERT_TRUE(SelectDocument(s, 1));
  EXPECT_FALSE(s.tbEditStatus->isEnabled());
  EXPECT_FALSE(s.tbDeleteDoc->isEnabled());
  EXPECT_TRUE(s.btnValidate->isEnabled());
  EXPECT_FALSE(s.btnValidate->isVisible());  // a subscriber signed in
  EXPECT_EQ(s.tbDeleteDoc->accessibleName(), QStringLiteral("Supprimer document"));
  // A greyed button says why.
  EXPECT_EQ(s.tbDeleteDoc->toolTip(), QString::fromUtf8("L'exercice fiscal est clôturé"));
}

// The request carries the opposite of the document's present mark, here 1 for an unvalidated one.
// The answer brings no document data, so the mark in the store is turned only because command 402
// succeeded.
TEST_F(EnvelopeScreen, ValidatedMarkGoesOutAndTurnsRound) {
  TfrmEnvelop& s = Open();
  window_->store().signedInGroupId = 3;
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  ASSERT_TRUE(SelectDocument(s, 1));
  link_.sent.clear();
  s.btnValidateClick();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 402);
  EXPECT_EQ(link_.sent[0].data, "<validated>1</validated><scandoc_id>1</scandoc_id>");
  link_.session->lastCommand = 402;
  Answer(Success(""));
  EXPECT_TRUE(window_->store().FindScandoc(1)->validated);
}

TEST_F(EnvelopeScreen, UploadListsFailuresAndKeepsGoing) {
  TfrmEnvelop& s = Open();
  window_->ribbon()->rbEnvelopType()->click();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Type, 4));
  const std::filesystem::path file = root_ / "a.pdf";
  std::ofstream(file) << "%PDF-1.4 test";
  const QStringList files{QString::fromStdString(file.string()), QString::fromStdString((root_ / "gone.pdf").string())};
  s.AddFiles(files);
  TfrmUploadDlg& dlg = *s.uploadDlg();
  // The dialog offers the type chosen on the screen.
  EXPECT_EQ(NodeDataOf(dlg.TreeView1->currentItem()).value, 4);
  dlg.Prepare(files);
  dlg.UploadFiles(4);  // the test window has no channel: every send fails
  ASSERT_EQ(dlg.failures().size(), 2u);
  EXPECT_EQ(dlg.uploadedCount(), 0);
  // isHidden reports whether the list itself was hidden, whereas isVisible would also be false
  // whenever the dialog is not on screen.
  EXPECT_FALSE(dlg.lstFailures->isHidden());
  EXPECT_EQ(dlg.lstFailures->count(), 2);
  EXPECT_TRUE(dlg.Label1->text().contains(QStringLiteral("2 non envoyé")));
}

// The extension is matched without regard to case: ticket.PDF is kept and notes.txt left out. One
// PDF among the files is enough for the drag to be accepted.
TEST_F(EnvelopeScreen, DroppedPdfsGoToTheAddWindowWithTheChosenType) {
  TfrmEnvelop& s = Open();
  window_->ribbon()->rbEnvelopType()->click();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Type, 4));
  const std::filesystem::path pdf = root_ / "ticket.PDF";
  const std::filesystem::path text = root_ / "notes.txt";
  std::ofstream(pdf) << "%PDF-1.4";
  std::ofstream(text) << "notes";
  // Declared before the two events, which hold only a pointer to it, so it outlives both.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(pdf.string())),
                QUrl::fromLocalFile(QString::fromStdString(text.string()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &drop);
  EXPECT_EQ(s.addMultiPdf()->files(), QStringList{QString::fromStdString(pdf.string())});
  EXPECT_TRUE(s.addMultiPdf()->isVisible());
  EXPECT_EQ(NodeDataOf(s.uploadDlg()->TreeView1->currentItem()).value, 4);
  // Leaving the screen and coming back puts the envelopes back.
  s.Activate();
  EXPECT_FALSE(s.addMultiPdf()->isVisible());
}

// No 3.pdf lies in the local folder, so Enter has to request it. Document 3 is matched, which bars
// deleting it but not viewing it.
TEST_F(EnvelopeScreen, EnterFetchesAMissingPdfForThePreview) {
  TfrmEnvelop& s = Open();
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  ASSERT_TRUE(SelectDocument(s, 3));
  link_.sent.clear();
  QTest::keyClick(s.listView(), Qt::Key_Return);
  EXPECT_TRUE(s.btnPDF->isChecked());
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 42);
  EXPECT_EQ(link_.sent[0].data, "<scandoc_id>3</scandoc_id>");
  // The transport names the downloaded file after the awaited document.
  EXPECT_EQ(s.RunOperation(ScreenOp::PendingPdfDocument, {}), 3);
}

TEST_F(EnvelopeScreen, PeriodListingShownAndSavedAsPdf) {
  Open();
  TfrmEnvelopPRN prn;
  prn.BuildListing(window_->store(), *window_->store().fiscalPeriodList.front());
  const QStringList lines = prn.listing().split(QLatin1Char('\n'));
  // Nine parts come out only if the listing ends without a line break, as a final one would add an
  // empty tenth. The first document is lines[4].
  ASSERT_EQ(lines.size(), 9);  // caption, blank, header, rule, five documents
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Exercice fiscal : [ 01/10/2012")));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("  101   scan 1")));
  const std::filesystem::path out = root_ / "listing.pdf";
  QString error;
  ASSERT_TRUE(prn.SavePdf(QString::fromStdString(out.string()), error)) << error.toStdString();
  std::ifstream in(out, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  EXPECT_EQ(std::string(head, 4), "%PDF");
  // A folder that does not exist: refused, nothing left behind.
  EXPECT_FALSE(prn.SavePdf(QString::fromStdString((root_ / "none" / "x.pdf").string()), error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(EnvelopeScreen, DeletedDocumentSaysSoInsteadOfAPreview) {
  TfrmEnvelop& s = Open();
  // Set before the node is chosen, so the list is built with the mark in place. A deleted document
  // stays listed and selectable; only its preview gives way to the caption.
  window_->store().FindScandoc(4)->deleted = true;
  ASSERT_TRUE(Select(s, EnvelopeNodeKind::Period, 0));
  s.btnPDF->setChecked(true);
  ASSERT_TRUE(SelectDocument(s, 4));
  EXPECT_FALSE(s.pnlRightCaption->isHidden());
  EXPECT_EQ(s.pnlRightCaption->text(), QStringLiteral("Document supprimé"));
  EXPECT_FALSE(s.tbEditStatus->isEnabled());
  ASSERT_TRUE(SelectDocument(s, 1));
  EXPECT_TRUE(s.pnlRightCaption->isHidden());
}

}  // namespace
}  // namespace velmora::testing
