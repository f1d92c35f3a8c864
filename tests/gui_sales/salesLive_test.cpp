// The sales path in the window against the demo service, through the
// screens' own handlers: a proposal written, sent and accepted, invoiced
// through the invoice wizard, the invoice sent (numbered, printed, filed),
// then a credit note sent after it. What the service stores must be what
// the filed PDF shows.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

#include "protocol/store.h"
#include "sales/chooseProposal.h"
#include "sales/editJob.h"
#include "sales/invoiceStatusDlg.h"
#include "sales/invoiceWizard.h"
#include "sales/invoices.h"
#include "sales/proposal.h"
#include "sales/proposalStatusDlg.h"
#include "sales/proposalWizard.h"
#include "shell/utils.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// Takes one sale from proposal to filed invoice and on to a credit note, using the screens'
// widgets while a demo service answers. Each step presses a button, then waits until the store
// shows the outcome, because replies arrive later. New records are recognised by an id above the
// highest one noted before the step. The order matters: the proposal must be accepted before it is
// invoiced, and the invoice sent before the credit note, whose number has to follow. This first
// helper returns a PDF's text, one page after another, or nothing when it cannot be loaded.
QString PdfText(const std::filesystem::path& file) {
  QPdfDocument doc;
  if (doc.load(QString::fromStdU16String(file.u16string())) != QPdfDocument::Error::None) return {};
  QString text;
  for (int i = 0; i < doc.pageCount(); ++i) text += doc.getAllText(i).text() + QLatin1Char('\n');
  return text;
}

template <typename T>
int HighestId(const OwnedList<T>& list) {
  int id = 0;
  for (const auto& item : list) id = std::max(id, item->id);
  return id;
}

class LiveSales : public LiveShellTest {
 protected:
  // The base fixture is set up first, and the screens are registered before the test starts the
  // window and asks for them.
  void SetUp() override {
    LiveShellTest::SetUp();
    RegisterScreen(kScreenProposal, [](ShellServices& s) { return new TfrmProposal(s); });
    RegisterScreen(kScreenInvoices, [](ShellServices& s) { return new TfrmInvoices(s); });
    RegisterScreen(kScreenInvoiceWizard, [](ShellServices& s) { return new TfrmInvoiceWizard(s); });
    RegisterScreen(kScreenEditJob, [](ShellServices& s) { return new TfrmEditJob(s); });
  }

  // Added to failed assertions to show why the program held a request back; empty when there was
  // no warning.
  static QString LastWarning() { return warningList.empty() ? QString() : QString::fromStdString(warningList.back().text); }

  // The provisional invoice selected and sent; the number it got.
  std::string Send(TfrmInvoices& screen, int invoiceId) {
    // The helper returns a value, so GoogleTest's ASSERT macros cannot be used in it. A failure is
    // recorded with the last message and an empty string returned, which then fails the caller's
    // check of the number.
    const Store& store = window_->store();
    EXPECT_TRUE(screen.SelectRowId(invoiceId));
    EXPECT_TRUE(screen.tbStatus->isEnabled());
    screen.tbStatus->trigger();
    if (!WaitFor([&] { return screen.statusDialog()->isVisible(); })) {
      ADD_FAILURE() << "no status dialog " << (messages_.empty() ? "" : messages_.back().toStdString());
      return {};
    }
    screen.statusDialog()->OKBtn->click();
    const TInvoice* inv = store.FindInvoice(invoiceId);
    // The invoice is looked up again at every poll, so no pointer is kept across a refresh of the
    // list. Status 2 means sent, and the number is read only after that.
    if (!WaitFor([&] { return (inv = store.FindInvoice(invoiceId)) != nullptr && inv->status == 2; })) {
      ADD_FAILURE() << "not sent " << (messages_.empty() ? "" : messages_.back().toStdString());
      return {};
    }
    return inv->number;
  }

  // The document of the period the service filed for that invoice, and the
  // text of its local copy.
  QString FiledPdfText(int invoiceId) {
    // If several documents carry the invoice's id, the last one in the list is taken.
    const TScandoc* filed = nullptr;
    for (const TScandoc* doc : window_->store().periodScandocList)
      if (doc->invoice_id == invoiceId) filed = doc;
    if (filed == nullptr) {
      ADD_FAILURE() << "invoice " << invoiceId << " filed as no document";
      return {};
    }
    // The local copy is named after the document's id, not the invoice's.
    return PdfText(LocalDataFolder() / (std::to_string(filed->id) + ".pdf"));
  }
};

TEST_F(LiveSales, ProposalToSentInvoiceThenCreditNote) {
  TfrmMain& w = Start();
  // A contract with invoicing.
  SignIn(QStringLiteral("conseil"), QStringLiteral("demo-abonne"));
  Store& store = w.store();
  // Takes the first contact whose supplier field is 0.
  const TClient* client = nullptr;
  for (const auto& c : store.clientList)
    if (c->supplier == 0 && client == nullptr) client = c.get();
  ASSERT_NE(client, nullptr);
  // Name and id are copied now, because the contact object may be replaced when the store is
  // refreshed.
  const QString clientName = QString::fromStdString(client->legalName);
  const int clientId = client->id;

  // A proposal of one line, sent, then accepted.
  auto* proposals = static_cast<TfrmProposal*>(w.screen(kScreenProposal));
  proposals->Reload();
  // Noted after the reload, so that older proposals arriving with it are not taken for the new
  // one.
  const int before = HighestId(store.proposalList);
  proposals->tbCreate->trigger();
  TfrmProposalWizard& pw = *proposals->wizard;
  ASSERT_GT(pw.cbCategories->count(), 0);
  pw.cbCategories->setCurrentIndex(0);
  pw.cbCategoriesSelect(0);
  ASSERT_GT(pw.cbTypes->count(), 0);
  pw.cbTypes->setCurrentIndex(0);
  pw.cbTypesSelect(0);
  // Typed after the article is chosen, so that the catalogue price does not overwrite it.
  pw.edtAmount->setText(QStringLiteral("123.45"));
  pw.spinNumber->setValue(3);
  pw.btnAddJob->click();
  pw.cbClients->setCurrentIndex(pw.cbClients->findText(clientName));
  pw.btnRun->click();
  ASSERT_TRUE(WaitFor([&] { return HighestId(store.proposalList) > before; })) << LastWarning().toStdString();
  const int proposalId = HighestId(store.proposalList);
  // Two passes, each taking the first choice and raising the status by one: 0 to 1 for sent, then
  // 1 to 2 for accepted.
  for (int choice : {0, 0}) {
    // The wizard, or the previous change, must be finished before the row can be selected.
    ASSERT_TRUE(WaitFor([&] { return proposals->editMode() == 0; }));
    ASSERT_TRUE(proposals->SelectRowId(proposalId));
    const int was = store.FindProposal(proposalId)->status;
    proposals->tbStatus->trigger();
    ASSERT_TRUE(proposals->statusDialog->isVisible());
    if (proposals->statusDialog->cbNewStatus->isEnabled()) proposals->statusDialog->cbNewStatus->setCurrentIndex(choice);
    proposals->statusDialog->OKBtn->click();
    ASSERT_TRUE(WaitFor([&] { return store.FindProposal(proposalId)->status == was + 1; })) << was;
  }

  // Invoiced through the wizard, from the accepted proposal.
  auto* invoices = static_cast<TfrmInvoices*>(w.screen(kScreenInvoices));
  invoices->Reload();
  const int beforeInvoice = HighestId(store.invoiceList);
  invoices->tbCreate->trigger();
  TfrmInvoiceWizard* wizard = invoices->wizard();
  ASSERT_NE(wizard, nullptr);
  wizard->chboxProposal->click();
  // The picker is filled and read without being shown, and its choice is then handed to the wizard
  // directly.
  TChooseProposalDialog picker;
  picker.Fill(store);
  for (int i = 0; i < picker.ListView1->topLevelItemCount(); ++i)
    if (picker.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == proposalId)
      picker.ListView1->setCurrentItem(picker.ListView1->topLevelItem(i));
  // Stops here if the row was not found, since the wizard would otherwise be given another
  // proposal.
  ASSERT_EQ(picker.proposalId(), proposalId);
  wizard->AssignProposal(picker.proposalId());
  wizard->btnRun->click();
  ASSERT_TRUE(WaitFor([&] { return HighestId(store.invoiceList) > beforeInvoice; })) << LastWarning().toStdString();
  const int invoiceId = HighestId(store.invoiceList);
  EXPECT_EQ(store.FindInvoice(invoiceId)->proposal_id, proposalId);
  // Invoicing leaves the proposal's status at 2, accepted.
  EXPECT_EQ(store.FindProposal(proposalId)->status, 2);
  ASSERT_TRUE(WaitFor([&] { return invoices->editMode() == 0; }));

  // Sent: 66's last number plus one, printed on the filed PDF.
  long long last = 0;
  for (const auto& inv : store.invoiceList)
    if (inv->status != 0 && !inv->number.empty()) last = std::max(last, std::stoll(inv->number));
  const std::string number = Send(*invoices, invoiceId);
  ASSERT_EQ(number, std::to_string(last + 1));
  const QString text = FiledPdfText(invoiceId);
  // The space after the number matters: without it, 104 would also match a document numbered 1042.
  EXPECT_TRUE(text.startsWith(QString::fromStdString("Facture " + number + " "))) << text.toStdString();
  // 3 × 123.45 HT at the article's rate, the same cent listed and printed.
  const double ttc = store.FindInvoice(invoiceId)->totalTTC;
  // The total must be carried over from the proposal unchanged; the tolerance only absorbs
  // floating-point noise.
  EXPECT_NEAR(ttc, store.FindProposal(proposalId)->totalTTC, 0.001);
  EXPECT_TRUE(text.contains(QStringLiteral("Total HT (€) 370.35"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString("Total TTC (€) " + FormatAmount(2, ttc)))) << text.toStdString();

  // A credit note with its own line, sent under the next number.
  const int beforeCredit = HighestId(store.invoiceList);
  invoices->tbCreate->trigger();
  wizard = invoices->wizard();
  // The wizard may still hold the choices of the previous invoice, and a click toggles, so each
  // box is clicked only when it is not already in the wanted state.
  if (wizard->chboxProposal->isChecked()) wizard->chboxProposal->click();
  if (!wizard->chBoxCreate->isChecked()) wizard->chBoxCreate->click();
  wizard->head.cbInoviceType->setCurrentIndex(1);
  InvoiceLineEditor* line = wizard->lineEditor;
  // A reference into the store, used only before the request goes out, as the reply may replace
  // the proposal's lines.
  const TProposalJob& article = *store.FindProposal(proposalId)->jobs.at(0);
  ASSERT_TRUE(SelectComboId(*line->cbCategories, article.id1));
  ASSERT_TRUE(SelectComboId(*line->cbTypes, article.id2));
  line->edtAmount->setText(QStringLiteral("50"));
  line->btnAddJob->click();
  ASSERT_EQ(wizard->lines().size(), 1u) << LastWarning().toStdString();
  ASSERT_TRUE(SelectComboId(*wizard->head.cbClients, clientId));
  wizard->btnRun->click();
  ASSERT_TRUE(WaitFor([&] { return HighestId(store.invoiceList) > beforeCredit; })) << LastWarning().toStdString();
  const int creditId = HighestId(store.invoiceList);
  // The second entry of the type list is stored as type 1, a credit note.
  EXPECT_EQ(store.FindInvoice(creditId)->invoice_type, 1);
  ASSERT_TRUE(WaitFor([&] { return invoices->editMode() == 0; }));
  const std::string creditNumber = Send(*invoices, creditId);
  // Credit notes share the invoices' number sequence, so this one comes right after the invoice
  // just sent.
  EXPECT_EQ(creditNumber, std::to_string(last + 2));
  const QString creditText = FiledPdfText(creditId);
  EXPECT_TRUE(creditText.startsWith(QString::fromStdString("Avoir " + creditNumber + " "))) << creditText.toStdString();
}

}  // namespace
}  // namespace velmora::testing
