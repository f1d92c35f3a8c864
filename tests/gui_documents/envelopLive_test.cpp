// The envelope screen against the demo service: a PDF uploaded into a type
// lands in that type with a local copy, then deleting it marks it deleted.
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "documents/envelop.h"
#include "documents/uploadDlg.h"
#include "shell/folders.h"
#include "shell/ribbon.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

using LiveEnvelope = LiveShellTest;

TEST_F(LiveEnvelope, UploadIntoATypeThenDelete) {
  RegisterScreen(kScreenEnvelop, [](ShellServices& s) -> TfrmBase* { return new TfrmEnvelop(s); });
  TfrmMain& w = Start();
  SignIn(QStringLiteral("boulangerie"), QStringLiteral("demo-abonne"));
  auto* screen = static_cast<TfrmEnvelop*>(w.screen(kScreenEnvelop));
  w.ribbon()->setCurrentPage(kPageDocuments);
  w.tbButtonClick(w.ribbon()->button(QStringLiteral("btnEnvelop")));
  w.ribbon()->rbEnvelopType()->click();
  ASSERT_NE(w.store().currentFiscalPeriod, nullptr);
  const int period = w.store().currentFiscalPeriod->id;
  ASSERT_TRUE(screen->SelectNode({EnvelopeNodeKind::Type, period, 2}));
  const size_t before = screen->ListedIds().size();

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

}  // namespace
}  // namespace velmora::testing
