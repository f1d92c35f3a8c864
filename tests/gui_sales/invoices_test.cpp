// The invoices screen in the window, on canned answers: sending numbers the
// invoice from answer 66, prints it with that number and files it with 64;
// when the upload fails the store goes back to what the service has. The
// wizard keeps its lines when the service refuses them.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTreeWidget>

#include <fstream>

#include "platform/pdfViewer.h"
#include "protocol/store.h"
#include "sales/invoiceStatusDlg.h"
#include "sales/invoiceWizard.h"
#include "sales/chooseProposal.h"
#include "sales/editJob.h"
#include "sales/invoices.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// An invoice of client 2 with a single line, in the form the service sends. Status 0 with an empty
// number makes it provisional; status 2 makes it sent. The proposal id is written as a plain 0,
// which ModifyingSendsTheProposalLinesAsTheInvoiceOwn finds and replaces in the text.
std::string InvoiceXml(int id, const std::string& number, int status) {
  return "<invoice><id>" + std::to_string(id) + "</id><client_id>2</client_id><proposal_id>0</proposal_id><number>" +
         number + "</number><deadline>2013-02-09</deadline><status>" + std::to_string(status) +
         "</status><day_creation>2013-01-10</day_creation><invoice_type>0</invoice_type><ex1></ex1><ex2></ex2>"
         "<responsible></responsible><jobs><job><category_id>0</category_id><type_id>0</type_id><details>Pose"
         "</details><amount>100</amount><vat>20</vat><discount_type>0</discount_type><discount_value>0"
         "</discount_value><num>1</num><id>1</id><id1>1</id1><id2>11</id2></job></jobs></invoice>";
}

// Tests start from two invoices: 5, sent as number 41, and 6, provisional. Printing is replaced by
// a stub that records each number in printedNumbers_, and a test that gets as far as uploading
// supplies its own uploadInvoicePdf.
class InvoicesScreen : public ShellTest {
 protected:
  // Registers the wizard and the line editor along with the list, since the list screen opens
  // both, and does so before the window starts.
  TfrmInvoices& Open() {
    RegisterScreen(kScreenInvoices, [](ShellServices& s) { return new TfrmInvoices(s); });
    RegisterScreen(kScreenInvoiceWizard, [](ShellServices& s) { return new TfrmInvoiceWizard(s); });
    RegisterScreen(kScreenEditJob, [](ShellServices& s) { return new TfrmEditJob(s); });
    TfrmMain& w = Start();
    SignInSubscriber(0);
    w.store().currentSubscriber.internal_invoice = true;
    link_.session = &w.session();
    link_.sent.clear();
    // The period's invoices as an answer to a duplication brings them.
    w.session().lastCommand = 68;
    // An answer is read according to the last command sent. No request was made here, so the
    // command is set by hand just before it.
    Answer(Success("<Invoices>" + InvoiceXml(5, "41", 2) + InvoiceXml(6, "", 0) + "</Invoices>"));
    auto* screen = static_cast<TfrmInvoices*>(w.screen(kScreenInvoices));
    // Stands in for the real printing: it notes the number the invoice has at that moment and
    // leaves a small file at the path, so that the steps after printing find one.
    screen->printInvoice = [this](const std::filesystem::path& path, const TInvoice& inv, std::string*) {
      printedNumbers_.push_back(inv.number);
      std::ofstream(path, std::ios::binary) << "%PDF-1.4 invoice " << inv.number;
      return true;
    };
    return *screen;
  }

  // Selects the provisional invoice and sends it up to the status dialog.
  void StartSending(TfrmInvoices& screen) {
    // An ASSERT failing in here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(screen.SelectRowId(6));
    ASSERT_TRUE(screen.tbStatus->isEnabled());
    screen.tbStatus->trigger();
    ASSERT_FALSE(link_.sent.empty());
    EXPECT_EQ(link_.sent.back().command, 66);
    // The service gives the last number used, not the one to use: 41 here leads to 42 on the
    // printed invoice.
    Answer(Success("<invoice_number>41</invoice_number>"));
    ASSERT_TRUE(screen.statusDialog()->isVisible());
    EXPECT_EQ(screen.statusDialog()->cbNewStatus->currentText(), QStringLiteral("Envoyée"));
  }

  std::vector<std::string> printedNumbers_;
};

// Runs the whole chain on one click of OK: print with the new number, upload, file the document,
// then take the lists from the answer.
TEST_F(InvoicesScreen, SendingPrintsTheNextNumberAndFilesThePdf) {
  TfrmInvoices& screen = Open();
  int uploadedId = 0;
  screen.uploadInvoicePdf = [&](const std::string&, int id) {
    // Notes the id for the check after the click. The answer is set from inside the upload so that
    // it is in place only once request 66 has been answered and the PDF has gone.
    uploadedId = id;
    // The service files the PDF as document 90 and answers with the lists.
    link_.SetAnswer(Success("<Scandocs><doc><id>90</id><name>Facture 42</name><subtype_id>0</subtype_id>"
                            "<category_id>4</category_id><date_creation>2013-01-10</date_creation><status>0"
                            "</status><comment></comment><number>0</number><accstatus>0</accstatus><deleted>0"
                            "</deleted><validated>0</validated><engage>0</engage><date>2013-01-10</date>"
                            "<invoice_id>6</invoice_id></doc></Scandocs><scanned_doc_id>90</scanned_doc_id><Invoices>" +
                            InvoiceXml(5, "41", 2) + InvoiceXml(6, "42", 2) + "</Invoices>"));
    return true;
  };
  StartSending(screen);
  screen.statusDialog()->OKBtn->click();
  // 41 + 1, and printed only once.
  EXPECT_EQ(printedNumbers_, std::vector<std::string>{"42"});
  EXPECT_EQ(uploadedId, 6);
  // Looked up after the click, when the answer's lists have been taken in. The number and status
  // checked below match what the service returned for invoice 6.
  const TInvoice* sent = window_->store().FindInvoice(6);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->number, "42");
  EXPECT_EQ(sent->status, 2);
  EXPECT_EQ(window_->store().scandocList.size(), 1u);
  // The local copy is named after the document's id, 90, and not after the invoice's id or number.
  EXPECT_TRUE(std::filesystem::exists(LocalDataFolder() / "90.pdf")) << LocalDataFolder();
  // Sent, it is neither modified nor deleted any more.
  ASSERT_TRUE(screen.SelectRowId(6));
  EXPECT_FALSE(screen.tbModify->isEnabled());
  EXPECT_FALSE(screen.tbDelete->isEnabled());
  EXPECT_FALSE(screen.tbStatus->isEnabled());
  // The disabled button explains itself: its hint points to the credit note ("avoir") as the way
  // to correct a sent invoice.
  EXPECT_TRUE(screen.tbModify->toolTip().contains(QStringLiteral("avoir"))) << screen.tbModify->toolTip().toStdString();
}

// Number 42 is already on the printed file when the upload fails. The store must not keep it, or
// the list would show an invoice as sent that the service still holds as provisional.
TEST_F(InvoicesScreen, AFailedUploadLeavesTheInvoiceAsTheServiceHasIt) {
  TfrmInvoices& screen = Open();
  screen.uploadInvoicePdf = [](const std::string&, int) { return false; };
  StartSending(screen);
  // Cleared so that the single message expected below can only come from the failed upload.
  messages_.clear();
  screen.statusDialog()->OKBtn->click();
  EXPECT_EQ(printedNumbers_, std::vector<std::string>{"42"});
  const TInvoice* inv = window_->store().FindInvoice(6);
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->number, "");
  EXPECT_EQ(inv->status, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Can not upload inovice 42"))) << messages_[0].toStdString();
  // An invoice without a number is listed as "P_" followed by its id.
  EXPECT_EQ(screen.CellText(screen.SelectedRow(), kInvColNumber + 1), QStringLiteral("P_6"));
}

TEST_F(InvoicesScreen, CancellingTheStatusDialogChangesNothing) {
  TfrmInvoices& screen = Open();
  bool uploaded = false;
  // The assignment is meant: it sets the flag and returns true, so a call made by mistake would
  // both succeed and be noticed.
  screen.uploadInvoicePdf = [&](const std::string&, int) { return uploaded = true; };
  StartSending(screen);
  screen.statusDialog()->CancelBtn->click();
  // Request 66 had already gone out before the dialog opened, but asking for the number commits
  // nothing: printing and uploading wait for OK.
  EXPECT_TRUE(printedNumbers_.empty());
  EXPECT_FALSE(uploaded);
  EXPECT_EQ(window_->store().FindInvoice(6)->status, 0);
}

TEST_F(InvoicesScreen, WizardKeepsItsLinesWhenTheServiceRefuses) {
  TfrmInvoices& screen = Open();
  // Command 17 makes the next answer be read as the categories. Category 11 has 1 as its parent,
  // so the two boxes of the line editor have something to offer.
  window_->session().lastCommand = 17;
  Answer(Success("<Categories><category><id>1</id><parent_id>0</parent_id><name>Prestations</name><comment>"
                 "</comment><vat>20</vat><retailPrice></retailPrice><unittype>0</unittype></category><category>"
                 "<id>11</id><parent_id>1</parent_id><name>Conseil</name><comment></comment><vat>20</vat>"
                 "<retailPrice>85</retailPrice><unittype>3</unittype></category></Categories>"
                 "<created_category_id>0</created_category_id>"));
  screen.tbCreate->trigger();
  TfrmInvoiceWizard* wizard = screen.wizard();
  ASSERT_FALSE(wizard->isHidden());
  ASSERT_TRUE(screen.pnlControls->isAncestorOf(wizard));
  InvoiceLineEditor* line = wizard->lineEditor;
  // The parent category is chosen before the type, since 11 is a child of 1.
  SelectComboId(*line->cbCategories, 1);
  SelectComboId(*line->cbTypes, 11);
  line->edtAmount->setText(QStringLiteral("85"));
  line->btnAddJob->click();
  ASSERT_EQ(wizard->lines().size(), 1u);
  SelectComboId(*wizard->head.cbClients, 2);
  wizard->head.dtDateCreation->setDate(QDate(2013, 1, 10));
  // Clears earlier requests so that the one counted below is the wizard's own.
  link_.sent.clear();
  wizard->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 61);
  EXPECT_NE(link_.sent[0].data.find("<jobs><job><id1>1</id1><id2>11</id2><amount>85</amount>"), std::string::npos);
  // After the refusal the line is still there and the screen is still in creation mode, so the
  // user can correct the invoice and submit again.
  Answer(Failure(3, "Refus"));
  EXPECT_EQ(wizard->lines().size(), 1u);
  EXPECT_EQ(screen.editMode(), 1);
}

// Proposal 8 (accepted, for Dupont) with one line; proposal 9 is provisional.
const char kProposals[] =
    "<Proposals><proposal><id>8</id><client_id>2</client_id><number>D12</number><date>2013-01-05</date>"
    "<status>1</status><responsible></responsible><jobs><job><category_id>0</category_id><type_id>0</type_id>"
    "<details>Audit</details><amount>500</amount><vat>20</vat><discount_type>0</discount_type><discount_value>0"
    "</discount_value><num>2</num><id>3</id><id1>1</id1><id2>11</id2></job></jobs></proposal>"
    "<proposal><id>9</id><client_id>2</client_id><number>D13</number><date>2013-01-06</date><status>0</status>"
    "<responsible></responsible></proposal></Proposals>";

// The invoice refers to the proposal instead of copying its lines, and the proposal passes from
// accepted (1) to invoiced (2).
TEST_F(InvoicesScreen, InvoiceFromAProposalMarksItInvoiced) {
  TfrmInvoices& screen = Open();
  window_->session().lastCommand = 53;
  Answer(Success(kProposals));
  screen.tbCreate->trigger();
  TfrmInvoiceWizard* wizard = screen.wizard();
  // click() behaves as a user's click and emits clicked(), which setChecked() would not. The two
  // boxes exclude each other, so the other one goes off.
  wizard->chboxProposal->click();
  EXPECT_FALSE(wizard->chBoxCreate->isChecked());
  EXPECT_TRUE(wizard->gbProposal->isEnabled());

  // The dialog is filled and read without being executed, so no modal loop holds up the test. Its
  // OK button stays off until a row is chosen.
  TChooseProposalDialog picker;
  picker.Fill(window_->store());
  ASSERT_EQ(picker.ListView1->topLevelItemCount(), 1);  // only the accepted one
  EXPECT_FALSE(picker.OKBtn->isEnabled());
  picker.ListView1->setCurrentItem(picker.ListView1->topLevelItem(0));
  EXPECT_TRUE(picker.OKBtn->isEnabled());
  wizard->AssignProposal(picker.proposalId());
  EXPECT_EQ(wizard->edtProposalNum->text(), QStringLiteral("D12"));
  // The client comes from the proposal and can no longer be changed; the request below still
  // carries client 2.
  EXPECT_FALSE(wizard->head.cbClients->isEnabled());

  wizard->head.dtDateCreation->setDate(QDate(2013, 1, 10));
  link_.sent.clear();
  wizard->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_NE(link_.sent[0].data.find("<proposal_id>8</proposal_id><client_id>2</client_id>"), std::string::npos);
  // The lines are left out, as proposal 8 in the same request stands for them.
  EXPECT_NE(link_.sent[0].data.find("<jobs></jobs>"), std::string::npos);
  Answer(Success("<Invoices>" + InvoiceXml(5, "41", 2) + InvoiceXml(6, "", 0) + "</Invoices>"));
  // The answer brought only invoices, so the new status was set on this side and not read from the
  // service.
  EXPECT_EQ(window_->store().FindProposal(8)->status, 2);
  EXPECT_EQ(screen.editMode(), 0);
}

// The stored invoice has a line "Pose" and the proposal a line "Audit". Finding "Audit" in the
// request shows that the editor loaded the proposal's lines.
TEST_F(InvoicesScreen, ModifyingSendsTheProposalLinesAsTheInvoiceOwn) {
  TfrmInvoices& screen = Open();
  window_->session().lastCommand = 53;
  Answer(Success(kProposals));
  window_->session().lastCommand = 68;
  std::string fromProposal = InvoiceXml(7, "", 0);
  // The 14 characters replaced are "<proposal_id>" and its 0, which links invoice 7 to proposal 8.
  // The proposals were loaded before it so that the link can be followed.
  fromProposal.replace(fromProposal.find("<proposal_id>0"), 14, "<proposal_id>8");
  Answer(Success("<Invoices>" + fromProposal + "</Invoices>"));
  ASSERT_TRUE(screen.SelectRowId(7));
  ASSERT_TRUE(screen.tbModify->isEnabled());
  screen.tbModify->trigger();
  TfrmEditJob* editor = screen.editor();
  ASSERT_EQ(editor->lines().size(), 1u);
  link_.sent.clear();
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 67);
  // The link is cut with proposal id 0, since the request now carries the lines themselves.
  EXPECT_NE(link_.sent[0].data.find("<invoice_id>7</invoice_id><client_id>2</client_id><proposal_id>0</proposal_id>"),
            std::string::npos);
  EXPECT_NE(link_.sent[0].data.find("<details>Audit</details><num>2</num>"), std::string::npos);
}

// First the captions are compared in both languages, then every visible control is checked for a
// name that a screen reader can announce. The wizard is opened beforehand so that its controls are
// covered too.
TEST_F(InvoicesScreen, CaptionsFollowTheLanguageAndEveryControlIsNamed) {
  TfrmInvoices& screen = Open();
  screen.tbCreate->trigger();
  const struct {
    int language;
    const char* number;
    const char* create;
    const char* submit;
    const char* noDiscount;
  } cases[] = {{kLanguageEnglish, "Number", "Create facture", "Submit", "None"},
               {kLanguageFrench, "Numéro", "Créer une facture", "Envoyer", "Aucune"}};
  // The loop ends on French, so the check of names below runs in that language.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    window_->SetLanguage(c.language);
    EXPECT_EQ(screen.ColumnCaption(kInvColNumber + 1), QString::fromUtf8(c.number));
    EXPECT_EQ(screen.tbCreate->text(), QString::fromUtf8(c.create));
    EXPECT_EQ(screen.wizard()->btnRun->accessibleName(), QString::fromUtf8(c.submit));
    EXPECT_EQ(screen.wizard()->lineEditor->cbDiscountType->itemText(0), QString::fromUtf8(c.noDiscount));
  }
  for (QWidget* w : screen.findChildren<QWidget*>()) {
    // Headers are item views too, but they are not controls to be named, so they are taken out.
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w));
    // Edit fields inside a combo or spin box are passed over, because the box around them carries
    // the name. isVisibleTo() asks whether the widget would show along with the screen, whatever
    // the state of the window.
    if (!control || !w->isVisibleTo(&screen) || qobject_cast<QComboBox*>(w->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
      continue;
    auto* button = qobject_cast<QAbstractButton*>(w);
    // A button may rely on its text; other controls need an accessible name.
    const QString said = !w->accessibleName().isEmpty() ? w->accessibleName() : button ? button->text() : QString();
    EXPECT_FALSE(said.isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
}

TEST_F(InvoicesScreen, TheWindowWithTheWizardOpenFitsASmallScreen) {
  TfrmInvoices& screen = Open();
  screen.tbCreate->trigger();
  // A hidden widget takes no room in a Qt layout, so the sizes below would prove little if the
  // wizard were not open.
  ASSERT_TRUE(screen.wizard()->isVisibleTo(&screen));
  // Taller, the window would hide the wizard's submit button below a
  // 1280 x 720 screen's edge.
  EXPECT_LE(window_->minimumSizeHint().height(), 720);
  EXPECT_LE(window_->minimumSizeHint().width(), 1280);
}

// Each case picks an invoice, an action and the user's reply. Declining sends nothing, and neither
// does deleting the sent invoice 5 even with a yes, though it can still be duplicated.
TEST_F(InvoicesScreen, DeleteAndDuplicateAskFirstAndSendTheId) {
  TfrmInvoices& screen = Open();
  const struct {
    int invoice;
    // A pointer to a member, so that one loop can trigger different actions of the screen.
    QAction* TfrmInvoices::*button;
    bool yes;
    int command;  // 0: nothing sent
  } cases[] = {
      {6, &TfrmInvoices::tbDelete, false, 0},
      {6, &TfrmInvoices::tbDelete, true, 62},
      {5, &TfrmInvoices::tbDelete, true, 0},  // a sent invoice is corrected by a credit note
      {5, &TfrmInvoices::tbDublicate, true, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invoice);
    link_.sent.clear();
    // Set before the action is triggered, as the question is answered from it during the call.
    confirmAnswer_ = c.yes;
    ASSERT_TRUE(screen.SelectRowId(c.invoice));
    (screen.*c.button)->trigger();
    if (c.command == 0) {
      EXPECT_TRUE(link_.sent.empty());
      continue;
    }
    ASSERT_EQ(link_.sent.size(), 1u);
    EXPECT_EQ(link_.sent[0].command, c.command);
    EXPECT_EQ(link_.sent[0].data, "<invoice_id>" + std::to_string(c.invoice) + "</invoice_id>");
    // Puts the same two invoices back, so that the next case finds both ids again.
    Answer(Success("<Invoices>" + InvoiceXml(5, "41", 2) + InvoiceXml(6, "", 0) + "</Invoices>"));
  }
}

TEST_F(InvoicesScreen, PreviewPrintsAProvisionalInvoiceAndHidesAMissingDocument) {
  TfrmInvoices& screen = Open();
  // The viewer needs a real page to open, and the fixture's stub writes only a line of text. The
  // painter is declared after the writer, so it is destroyed first and ends the page while the
  // writer still exists.
  screen.printInvoice = [](const std::filesystem::path& path, const TInvoice&, std::string*) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Facture"));
    return true;
  };
  screen.tbPdfShow->trigger();
  ASSERT_TRUE(screen.SelectRowId(6));
  ASSERT_NE(screen.viewer, nullptr);
  EXPECT_TRUE(screen.viewer->isVisibleTo(&screen));
  // A provisional invoice has no number yet, so its preview file is named after its id.
  EXPECT_TRUE(screen.viewer->FileName().endsWith(QStringLiteral("invoices/6.pdf")))
      << screen.viewer->FileName().toStdString();
  // Sent and filed as document 90, whose PDF is not here: nothing to show.
  window_->store().AddScandoc([] {
    auto doc = std::make_unique<TScandoc>();
    doc->id = 90;
    doc->invoice_id = 5;
    return doc;
  }());
  // The viewer was showing invoice 6. It has to be hidden here, or that page would stay beside
  // invoice 5.
  ASSERT_TRUE(screen.SelectRowId(5));
  EXPECT_FALSE(screen.viewer->isVisibleTo(&screen));
}

}  // namespace
}  // namespace velmora::testing
