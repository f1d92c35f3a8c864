// The envelope screen against the demo service: a PDF uploaded into a type
// lands in that type with a local copy, then deleting it marks it deleted.
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

#include "documents/addMultiPdf.h"
#include "documents/envelop.h"
#include "documents/folderHelp.h"
#include "documents/uploadDlg.h"
#include "shell/folders.h"
#include "shell/ribbon.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// The baker's envelopes, signed in through the login panel.
class LiveEnvelope : public LiveShellTest {
 protected:
  TfrmEnvelop* OpenEnvelopes() {
    RegisterScreen(kScreenEnvelop, [](ShellServices& s) -> TfrmBase* { return new TfrmEnvelop(s); });
    TfrmMain& w = Start();
    SignIn(QStringLiteral("boulangerie"), QStringLiteral("demo-abonne"));
    w.ribbon()->setCurrentPage(kPageDocuments);
    w.tbButtonClick(w.ribbon()->button(QStringLiteral("btnEnvelop")));
    return static_cast<TfrmEnvelop*>(w.screen(kScreenEnvelop));
  }
};

TEST_F(LiveEnvelope, UploadIntoATypeThenDelete) {
  TfrmEnvelop* screen = OpenEnvelopes();
  TfrmMain& w = *window_;
  w.ribbon()->rbEnvelopType()->click();
  ASSERT_NE(w.store().currentFiscalPeriod, nullptr);
  const int period = w.store().currentFiscalPeriod->id;
  ASSERT_TRUE(screen->SelectNode({EnvelopeNodeKind::Type, period, 2}));
  const size_t before = screen->ListedIds().size();
  // The service announced help sheets this computer does not have yet: they
  // are fetched, and the type's sheet drawn once they are in.
  ASSERT_TRUE(WaitFor([&] { return w.store().FindFolderHelp(2) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return !screen->helpPanel()->Memo1->toPlainText().isEmpty(); }));
  EXPECT_TRUE(std::filesystem::exists(LocalDataFolder() / "folder_help.xml"));

  const std::filesystem::path file = root_ / "note de frais.pdf";
  std::ofstream(file, std::ios::binary) << "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
  const QStringList files{QString::fromStdU16String(file.u16string())};
  screen->AddFiles(files);
  TfrmUploadDlg& dlg = *screen->uploadDlg();
  dlg.Prepare(files);
  dlg.UploadFiles(2);
  ASSERT_EQ(dlg.uploadedCount(), 1) << (dlg.failures().empty() ? "" : dlg.failures()[0].reason.toStdString());
  // What the add window does after the dialog: the document screens again.
  w.RefreshDocumentScreens();

  const std::vector<int> listed = screen->ListedIds();
  ASSERT_EQ(listed.size(), before + 1);
  int added = 0;
  for (const auto& d : w.store().scandocList) added = std::max(added, d->id);
  EXPECT_NE(std::find(listed.begin(), listed.end(), added), listed.end());
  EXPECT_TRUE(std::filesystem::exists(LocalDataFolder() / (std::to_string(added) + ".pdf")));

  ASSERT_TRUE(screen->SelectRowId(added));
  ASSERT_TRUE(screen->tbDeleteDoc->isEnabled());
  screen->tbDeleteDoc->click();
  ASSERT_TRUE(WaitFor([&] {
    const TScandoc* d = w.store().FindScandoc(added);
    return d != nullptr && d->deleted;
  }));
  EXPECT_TRUE(std::find(messages_.begin(), messages_.end(),
                        QStringLiteral("Voulez-vous supprimer le document %1 ?")
                            .arg(w.store().FindScandoc(added)->number)) != messages_.end());
}

// Cancel after the first of three files: the dialog ends as cancelled, yet
// the document that went is listed, since the screens are refreshed.
TEST_F(LiveEnvelope, CancelledUploadStillShowsWhatWent) {
  TfrmEnvelop* screen = OpenEnvelopes();
  TfrmMain& w = *window_;
  ASSERT_NE(w.store().currentFiscalPeriod, nullptr);
  ASSERT_TRUE(screen->SelectNode({EnvelopeNodeKind::Period, w.store().currentFiscalPeriod->id, 0}));
  const size_t before = screen->ListedIds().size();

  QStringList files;
  for (int i = 1; i <= 3; ++i) {
    const std::filesystem::path file = root_ / ("scan" + std::to_string(i) + ".pdf");
    std::ofstream(file, std::ios::binary) << "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
    files << QString::fromStdU16String(file.u16string());
  }
  screen->AddFiles(files);
  TfrmUploadDlg& dlg = *screen->uploadDlg();
  QTimer start;
  start.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, &dlg, [&] { dlg.OKBtnClick(); });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &dlg, [&] {
    if (dlg.uploadedCount() >= 1 && !dlg.cancelRequested()) dlg.CancelBtnClick();
  });
  // A dialog left open (every file refused) fails the test instead of
  // hanging it.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.done(QDialog::Accepted); });
  start.start(0);
  watch.start(5);
  guard.start(30000);
  screen->addMultiPdf()->tbRunClick();
  watch.stop();

  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  ASSERT_GE(dlg.uploadedCount(), 1) << (dlg.failures().empty() ? "" : dlg.failures()[0].reason.toStdString());
  EXPECT_LT(dlg.uploadedCount(), 3);
  EXPECT_EQ(screen->ListedIds().size(), before + static_cast<size_t>(dlg.uploadedCount()));
}

}  // namespace
}  // namespace velmora::testing
