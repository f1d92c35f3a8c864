// The contacts screen on the window's canned channel: the editor's refusals
// and what it keeps, a contact's type through an edit, the delete pre-check,
// the import preview and the search and export of the list.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <fstream>

#include "platform/workbook.h"
#include "sales/client.h"
#include "sales/clientList.h"
#include "sales/contactEditor.h"
#include "sales/contactRules.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::Failure;
using testing::FakeLink;
using testing::Success;

// Every test here starts with Open(), then drives the widgets as a user would. Requests the screen
// makes pile up in link_.sent, and Answer() plays the service's reply to the last of them.
class ContactsScreen : public testing::ShellTest {
 protected:
  // Builds the window, signs in and leaves a known store behind. The client and supplier codes set
  // here are the prefixes that contact codes are checked against: CLI050 and FOU052 pass the
  // import, XXX052 does not.
  TfrmClient& Open() {
    RegisterScreen(kScreenClient, [](ShellServices& s) -> TfrmBase* { return new TfrmClient(s); });
    TfrmMain& w = Start();
    SignInSubscriber(2);
    Store& store = w.store();
    store.currentSubscriber.extra.client_code = "CLI";
    store.currentSubscriber.extra.supplier_code = "FOU";
    // Emptied first so that contacts 2 and 3 are the whole list; the search test counts on exactly
    // two rows.
    store.clientList.clear();
    testing::StoreBuilder(store)
        .Account("411000", 41, "no", [](TAccountCode& a) { a.desc = "Clients"; })
        .Post(50, "411000", 0, "Clients")
        .Add(&Store::clientList, [](TClient& c) {
          c.id = 2, c.legalName = "Boulangerie Martin", c.code_of_contact = "CLI001", c.town = "Lyon";
        })
        .Add(&Store::clientList, [](TClient& c) {
          // Type 2 is neither client (0) nor supplier (1) and shows as "Indifférent". The code is
          // an account number instead of a prefix with digits.
          c.id = 3, c.legalName = "Trésor public", c.code_of_contact = "445710", c.supplier = 2;
          c.town = "Évry", c.email = "sie@dgfip.fr";
        });
    auto* screen = static_cast<TfrmClient*>(w.screen(kScreenClient));
    // The store was filled directly, not through an answer, so the screen has to read it again.
    screen->Reload();
    // Drops whatever sign-in and opening sent, so that a test can expect exactly one request after
    // its own click.
    link_.sent.clear();
    return *screen;
  }
};

// One creation goes through three rounds: refused by the editor's own check, refused by the
// service, then accepted. The typed text must survive the first two.
TEST_F(ContactsScreen, EditorKeepsWhatWasTypedUntilTheServiceAccepts) {
  TfrmClient& screen = Open();
  screen.tbCreateClick();
  ContactEditor* editor = screen.editor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(screen.editMode(), 1);
  editor->edtLegalname->setText(QStringLiteral("Café & <Co>"));
  // Two digits after the prefix are too few, while "cli042" passes below. Lower case is therefore
  // not the reason for the refusal.
  editor->edtCodeClient->setText(QStringLiteral("cli04"));
  editor->btnRun->click();
  EXPECT_TRUE(link_.sent.empty());
  ASSERT_FALSE(warningList.empty());
  EXPECT_EQ(warningList[0].text, "Code client n'est pas valide");

  editor->edtCodeClient->setText(QStringLiteral("cli042"));
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 21);
  // The name is escaped for XML on its way out, and the code typed as "cli042" leaves in upper
  // case.
  EXPECT_NE(link_.sent[0].data.find("<legalName>Café &amp; &lt;Co&gt;</legalName>"), std::string::npos);
  EXPECT_NE(link_.sent[0].data.find("<code_of_contact>CLI042</code_of_contact>"), std::string::npos);

  Answer(Failure(4, "Le code contact « CLI042 » est déjà utilisé."));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->edtLegalname->text(), QStringLiteral("Café & <Co>"));

  // The second click follows with no retyping, so the request can only come from what the editor
  // kept after the refusal.
  link_.sent.clear();
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  // The answer carries the whole list along with the new contact's id. That id is what moves the
  // selection to row 9 once the editor closes.
  Answer(Success("<Clients><client><id>2</id><legalName>Boulangerie Martin</legalName><clientType>0</clientType>"
                 "<paymentMethod>0</paymentMethod><origin>0</origin><status>0</status><supplier>0</supplier>"
                 "<code_of_contact>CLI001</code_of_contact></client><client><id>9</id><legalName>Café &amp; "
                 "&lt;Co&gt;</legalName><clientType>0</clientType><paymentMethod>0</paymentMethod><origin>0</origin>"
                 "<status>0</status><supplier>0</supplier><code_of_contact>CLI042</code_of_contact></client>"
                 "</Clients><created_client_id>9</created_client_id>"));
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(screen.editMode(), 0);
  EXPECT_EQ(screen.SelectedId(), 9);
  EXPECT_EQ(screen.detailValue(1)->text(), QStringLiteral("Café & <Co>"));
}

// Only the phone is edited, yet the request carries the type as well. A type box without this
// third choice would turn the contact into a client or a supplier on saving.
TEST_F(ContactsScreen, AnIndifferentContactStaysSoThroughAnEdit) {
  TfrmClient& screen = Open();
  ASSERT_TRUE(screen.SelectRowId(3));
  EXPECT_EQ(screen.detailValue(0)->text(), QString::fromUtf8("Indifférent"));
  screen.tbModifyClick();
  ContactEditor* editor = screen.editor();
  EXPECT_EQ(editor->cbClientOrSupplier->currentText(), QString::fromUtf8("Indifférent"));
  editor->edtPhone->setText(QStringLiteral("01 60 00 00 00"));
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 22);
  // An edit puts the id ahead of the other fields, hence the check on the start of the data.
  EXPECT_TRUE(link_.sent[0].data.starts_with("<id>3</id>"));
  EXPECT_NE(link_.sent[0].data.find("<supplier>2</supplier>"), std::string::npos);
}

// The order matters: the account is chosen first and leaves the code empty, then switching to type
// 3 copies the account already chosen into the code.
TEST_F(ContactsScreen, AFiscalBodyTakesItsAccountAsCode) {
  TfrmClient& screen = Open();
  screen.tbCreateClick();
  ContactEditor* editor = screen.editor();
  editor->cbAccountingCodes->setCurrentIndex(editor->cbAccountingCodes->findData(QStringLiteral("411000")));
  EXPECT_EQ(editor->edtCodeClient->text(), QString());
  editor->cbClientOrSupplier->setCurrentIndex(editor->cbClientOrSupplier->findData(3));
  EXPECT_EQ(editor->edtCodeClient->text(), QStringLiteral("411000"));
}

// Contact 2 has documents and is refused without a question. Contact 3 has none, so it is
// confirmed and then deleted, which shows that the refusal depends on the documents.
TEST_F(ContactsScreen, DeletingAContactWithInvoicesAsksNothingAndSendsNothing) {
  TfrmClient& screen = Open();
  // The documents go into the window's own store after the screen has loaded, so the check has to
  // look there at the moment of the click.
  testing::StoreBuilder(screen.editor()->shell()->store())
      .Add(&Store::proposalList, [](TProposal& p) { p.client_id = 2, p.number = "D-7"; })
      .Add(&Store::invoiceList, [](TInvoice& i) { i.client_id = 2, i.number = "F-12"; });
  ASSERT_TRUE(screen.SelectRowId(2));
  screen.tbDeleteClick();
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_TRUE(messages_.empty());
  // The proposal and the invoice give two warnings; the invoice is named in the second.
  ASSERT_EQ(warningList.size(), 2u);
  EXPECT_NE(warningList[1].text.find("N° de facture :F-12 "), std::string::npos);

  ASSERT_TRUE(screen.SelectRowId(3));
  screen.tbDeleteClick();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QString::fromUtf8("Êtes-vous sûr de vouloir supprimer Trésor public"));
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0], (FakeLink::Sent{24, "<client_id>3</client_id>"}));
}

// Three files in turn: one that cannot be read, one that mixes good, skipped and invalid lines,
// and a corrected one that is sent.
TEST_F(ContactsScreen, ImportPreviewSaysWhatIsSkippedAndRefusesBadCodes) {
  TfrmClient& screen = Open();
  EXPECT_FALSE(screen.ImportFile(QString::fromStdString((root_ / "absent.csv").string())));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8("Le fichier ne peut pas être lu : "))) << messages_[0].toStdString();
  messages_.clear();
  const std::string file = (root_ / "contacts.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    // The lone byte E9 is "é" in Windows-1252 but is not valid UTF-8 before an "r", which settles
    // the encoding named in the summary. The quoted semicolon belongs to the name, and the "Seul"
    // line lacks its type. The inner block closes the stream so that the file is complete before
    // it is read.
    out << "Raison sociale;Code;Type\r\n\"Dupont; Fils\";CLI050;C\r\nMartin;CLI001;C\r\nSeul;CLI051\r\n"
           "Scierie B\xE9raud;XXX052;F\r\n";
  }
  ASSERT_TRUE(screen.ImportFile(QString::fromStdString(file)));
  TfrmClientList* dialog = screen.importDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Every line has a row, the header included. Dupont is to be imported; the header, Martin
  // (CLI001 is contact 2's code) and Seul are skipped; XXX052 is invalid: 1 + 3 + 1 = 5.
  EXPECT_EQ(dialog->StringGrid1->model()->rowCount(), 5);
  EXPECT_EQ(dialog->StringGrid1->model()->index(2, 4).data().toString(),
            QString::fromUtf8("ignorée : un contact a déjà ce code"));
  EXPECT_EQ(dialog->Summary(), QString::fromUtf8("1 ligne(s) à importer, 3 ignorée(s), 1 avec un code non valide, "
                                                 "0 vide(s) (Windows-1252, séparateur ;)."));
  // A single invalid code holds back the whole file: the Dupont line is good but is not sent
  // either.
  dialog->OKBtn->click();
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Code comptabe XXX052  not valid"));

  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // This time there is no header, the text is UTF-8 and the type is a full word, so the first
    // line must be taken as data.
    out << "\"Dupont; Fils\";CLI050;C\nScierie Béraud;FOU052;fournisseur\n";
  }
  ASSERT_TRUE(screen.ImportFile(QString::fromStdString(file)));
  dialog->OKBtn->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  // Fields are joined by commas and each contact ends with " ###". The types "C" and "fournisseur"
  // become 0 and 1.
  EXPECT_EQ(link_.sent[0], (FakeLink::Sent{25, "<csv>Dupont; Fils,CLI050,0 ###Scierie Béraud,FOU052,1 ###</csv>"}));
}

TEST_F(ContactsScreen, AFileTooLargeForOneRequestIsRefusedBeforeSending) {
  TfrmClient& screen = Open();
  const std::string file = (root_ / "large.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    const std::string name(100, 'x');
    // Each line takes 100 + 1 + 6 + 7 = 114 bytes, about 2.28 MB in all. The codes run from T10000
    // to T29999 without a repeat, so no line is skipped as a duplicate. The preview still opens;
    // the refusal comes on OK.
    for (int i = 0; i < 20000; ++i) out << name << ';' << "T" << 10000 + i << ";Tiers\n";
  }
  ASSERT_TRUE(screen.ImportFile(QString::fromStdString(file)));
  screen.importDialog()->OKBtn->click();
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_EQ(screen.importDialog()->messageLabel()->text().toStdString(), std::string(msgImportTooLarge.fr));
}

TEST_F(ContactsScreen, SearchNarrowsTheListAndTheExportWritesWhatIsShown) {
  TfrmClient& screen = Open();
  // Finds the town "Évry", so the search ignores both case and accents.
  screen.edtSearch->setText(QStringLiteral("EVRY"));
  ASSERT_EQ(screen.RowCount(), 1);
  EXPECT_EQ(screen.RowId(0), 3);
  screen.edtSearch->setText(QStringLiteral("cli0"));
  ASSERT_EQ(screen.RowCount(), 1);
  EXPECT_EQ(screen.RowId(0), 2);
  const std::string file = (root_ / "contacts.xlsx").string();
  // Exported with the search still on: row 1 holds the captions and row 2 the one contact shown.
  // Sheet rows and columns count from 1.
  ASSERT_TRUE(screen.ExportTo(QString::fromStdString(file)));
  Sheet sheet;
  std::string error;
  ASSERT_TRUE(ReadFirstSheet(file, sheet, error)) << error;
  EXPECT_EQ(sheet.LastRow(), 2);
  EXPECT_EQ(sheet.At(1, 1).text, "Raison sociale du client");
  EXPECT_EQ(sheet.At(2, 1).text, "Boulangerie Martin");
  screen.edtSearch->clear();
  EXPECT_EQ(screen.RowCount(), 2);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Over HTTP against the demo service: a contact file imported through the
// preview, then one of its contacts modified in the editor.
using LiveContacts = testing::LiveShellTest;

TEST_F(LiveContacts, ImportAFileThenModifyOneOfItsContacts) {
  RegisterScreen(kScreenClient, [](ShellServices& s) -> TfrmBase* { return new TfrmClient(s); });
  TfrmMain& w = Start();
  SignIn(QStringLiteral("menuiserie"), QStringLiteral("demo-abonne"));
  auto* screen = static_cast<TfrmClient*>(w.screen(kScreenClient));
  screen->Reload();
  // The demo service has contacts of its own, so the test compares with this count instead of a
  // fixed total.
  const size_t before = w.store().clientList.size();
  const std::string file = (root_ / "import.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    // The file opens with a UTF-8 byte order mark and ends with a blank line; neither may add a
    // contact or spoil the first field. The comma inside the quoted name matters because the
    // import request itself separates fields with commas.
    out << "\xEF\xBB\xBFRaison sociale;Code;Type\r\n\"Ébénisterie Rolland, SARL\";CLT701;Client\r\n"
           "Scierie du Vercors;FRN702;Fournisseur\r\n\r\n";
  }
  ASSERT_TRUE(screen->ImportFile(QString::fromStdString(file)));
  TfrmClientList* dialog = screen->importDialog();
  dialog->OKBtn->click();
  // The reply arrives over HTTP, so the test waits for the dialog to close, which marks success.
  // On a timeout the dialog's own message explains why.
  ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); })) << dialog->messageLabel()->text().toStdString();
  ASSERT_EQ(w.store().clientList.size(), before + 2);

  const TClient* imported = ContactWithCode(w.store(), "CLT701", 0);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->legalName, "Ébénisterie Rolland, SARL");
  // Kept by value, because the pointer leads into the store's list, which the next answer may
  // replace. The contact is looked up again by id afterwards.
  const int id = imported->id;
  ASSERT_TRUE(screen->SelectRowId(id));
  screen->tbModifyClick();
  ContactEditor* editor = screen->editor();
  editor->edtTown->setText(QStringLiteral("Grenoble"));
  editor->edtEmail->setText(QStringLiteral("contact@rolland.fr"));
  editor->btnRun->click();
  ASSERT_TRUE(WaitFor([&] { return !editor->isVisible(); })) << (warningList.empty() ? "" : warningList[0].text);
  const TClient* modified = w.store().FindClient(id);
  ASSERT_NE(modified, nullptr);
  EXPECT_EQ(modified->town, "Grenoble");
  // Neither the file nor the edit names an account, yet the contact ends up with this one.
  EXPECT_EQ(modified->acc, "411000");
  EXPECT_EQ(screen->SelectedId(), id);
}

}  // namespace
}  // namespace velmora
