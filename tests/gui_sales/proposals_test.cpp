// The proposals screen in the window, on canned answers: a proposal made in
// the wizard goes out as typed and its contact is shown once accepted; a
// refusal keeps the lines; a sent proposal is refused through the status
// dialog.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "protocol/store.h"
#include "sales/editProposal.h"
#include "sales/proposal.h"
#include "sales/proposalStatusDlg.h"
#include "sales/proposalWizard.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// Drives the proposals screen, its wizard, editor and status dialog through their own widgets and
// compares the requests they send with literal text. Opening the screen starts the window, signs
// in, feeds it this catalogue and a list of proposals as canned answers, then clears the recorded
// traffic, so a test sees only what it caused itself. A request gets a reply only when the test
// supplies one, which lets a test look at the state in between. Category 1 and article 11 below
// come back as id1 and id2 in the canned proposals and in the expected requests.
const char kCatalogue[] =
    "<Categories>"
    "<category><id>1</id><parent_id>0</parent_id><name>Prestations</name><comment></comment><vat>20</vat>"
    "<retailPrice></retailPrice><unittype>0</unittype></category>"
    "<category><id>11</id><parent_id>1</parent_id><name>Heure de conseil</name><comment></comment><vat>20</vat>"
    "<retailPrice>85.00</retailPrice><unittype>3</unittype></category>"
    "</Categories><created_category_id>0</created_category_id>";

// With no rows it gives an empty list, which is what the tests that start from the wizard use.
std::string ProposalsPayload(const std::string& rows) { return "<Proposals>" + rows + "</Proposals>"; }

// One proposal with a single line of 2 x 85 at 20 %. The line's id is ten times the proposal's,
// 400 for proposal 40, so rows in one list do not share line ids. The number goes in unescaped and
// must be plain text.
std::string ProposalRowXml(int id, int clientId, int status, const std::string& number) {
  return "<proposal><id>" + std::to_string(id) + "</id><client_id>" + std::to_string(clientId) +
         "</client_id><number>" + number + "</number><date>2013-02-05</date><status>" + std::to_string(status) +
         "</status><responsible>Claire</responsible><jobs><job><details>Audit</details><category_id>0"
         "</category_id><type_id>0</type_id><amount>85</amount><vat>20</vat><num>2</num><id>" +
         std::to_string(id * 10) + "</id><discount_type>0</discount_type><discount_value>0</discount_value>"
         "<id1>1</id1><id2>11</id2></job></jobs></proposal>";
}

class ProposalScreen : public ShellTest {
 protected:
  TfrmProposal& Open(const std::string& proposals = "") {
    // Registered before the window starts; the cast at the end is valid because this factory makes
    // a TfrmProposal for that screen.
    RegisterScreen(kScreenProposal, [](ShellServices& s) { return new TfrmProposal(s); });
    TfrmMain& w = Start();
    SignInSubscriber(7);
    link_.session = &w.session();
    // Set by hand ahead of each canned answer to say which request it replies to: 17 for the
    // catalogue, then 52 for the list of proposals. 52 is also the code the delete test sees sent.
    w.session().lastCommand = 17;
    Answer(Success(kCatalogue));
    w.session().lastCommand = 52;
    Answer(Success(ProposalsPayload(proposals)));
    // Start and sign-in may leave requests and messages behind; the tests count from zero.
    link_.sent.clear();
    messages_.clear();
    return *static_cast<TfrmProposal*>(w.screen(kScreenProposal));
  }

  // Changing a combo box from code does not raise Qt's signal for a user's choice, so the two
  // select handlers are called by hand. The price must be typed after the article is chosen,
  // because choosing it fills in the catalogue price.
  static void AddLine(TfrmProposalWizard& wizard, const char* price, int quantity, int discountType,
                      const char* discount) {
    wizard.cbCategories->setCurrentIndex(wizard.cbCategories->findText(QStringLiteral("Prestations")));
    wizard.cbCategoriesSelect(wizard.cbCategories->currentIndex());
    wizard.cbTypes->setCurrentIndex(0);
    wizard.cbTypesSelect(0);
    wizard.edtAmount->setText(QString::fromUtf8(price));
    wizard.spinNumber->setValue(quantity);
    wizard.cbDiscountType->setCurrentIndex(discountType);
    wizard.edtDiscount->setText(QString::fromUtf8(discount));
    wizard.btnAddJob->click();
  }
};

TEST_F(ProposalScreen, WizardSendsTheLinesAndTheContactIsShownOnceAccepted) {
  TfrmProposal& screen = Open();
  screen.tbCreate->trigger();
  // Mode 1 stands for the wizard being open; the tests see 0 once the proposal is accepted and 3
  // while one is being edited.
  ASSERT_EQ(screen.editMode(), 1);
  TfrmProposalWizard& wizard = *screen.wizard;
  wizard.cbCategories->setCurrentIndex(0);
  wizard.cbCategoriesSelect(0);
  wizard.cbTypes->setCurrentIndex(0);
  wizard.cbTypesSelect(0);
  // The price comes from the article's retailPrice in the catalogue, not from anything typed.
  EXPECT_EQ(wizard.edtAmount->text(), QStringLiteral("85.00"));
  wizard.spinNumber->setValue(3);
  wizard.memoDetails->setPlainText(QStringLiteral("Audit & conseil"));
  wizard.btnAddJob->click();
  // Only price and details are emptied for the next line.
  EXPECT_EQ(wizard.cbTypes->currentText(), QStringLiteral("Heure de conseil"));
  EXPECT_EQ(wizard.spinNumber->value(), 3);
  EXPECT_TRUE(wizard.edtAmount->text().isEmpty());
  // 100 less a discount of 99.99 leaves 0.01, the smallest line that is still accepted.
  AddLine(wizard, "100", 1, 2, "99.99");
  ASSERT_TRUE(messages_.empty());
  // 255 + 0.01 without VAT, 20 % on it: the totals of the grid.
  QString total;
  // Found by its label because the row depends on how many lines come before it; without such a
  // row the text stays empty and the comparison fails.
  for (int r = 0; r < wizard.StringGrid1->rowCount(); ++r)
    if (wizard.StringGrid1->item(r, 0)->text() == QStringLiteral("Total TTC (€)"))
      total = wizard.StringGrid1->item(r, 4)->text();
  // 255.01 x 1.20 is 306.012, shown as 306.01.
  EXPECT_EQ(total, QStringLiteral("306.01"));

  // The angle brackets here and the ampersand in the details show that typed text is escaped in
  // the request.
  wizard.edtResponsible->setText(QStringLiteral("Claire <CD>"));
  wizard.cbClients->setCurrentIndex(wizard.cbClients->findText(QStringLiteral("Dupont")));
  wizard.btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 51);
  // Compared as a whole, so the order of the elements counts too. The price shown as 85.00 goes
  // out as 85, and the contact chosen by name goes out as its id, 2.
  EXPECT_EQ(link_.sent[0].data,
            "<Proposal><client_id>2</client_id><responsible>Claire &lt;CD&gt;</responsible><jobs>"
            "<job><id1>1</id1><id2>11</id2><amount>85</amount><vat>20</vat><details>Audit &amp; conseil</details>"
            "<num>3</num><discount_type>0</discount_type><discount_value>0</discount_value></job>"
            "<job><id1>1</id1><id2>11</id2><amount>100</amount><vat>20</vat><details></details><num>1</num>"
            "<discount_type>2</discount_type><discount_value>99.99</discount_value></job></jobs></Proposal>");

  // The answer is the new list of proposals, with the id and number given by the service; the
  // wizard closes only now.
  Answer(Success(ProposalsPayload(ProposalRowXml(40, 2, 0, "17"))));
  EXPECT_EQ(screen.editMode(), 0);
  ASSERT_NE(screen.TreeView1->currentItem(), nullptr);
  EXPECT_EQ(screen.TreeView1->currentItem()->text(0), QStringLiteral("Dupont"));
  EXPECT_EQ(screen.RowCount(), 1);
}

TEST_F(ProposalScreen, TheWindowWithTheWizardOpenFitsASmallScreen) {
  TfrmProposal& screen = Open();
  screen.tbCreate->trigger();
  ASSERT_EQ(screen.editMode(), 1);
  // Read with the wizard open, since its fields add to the height the window cannot go below.
  EXPECT_LE(window_->minimumSizeHint().height(), 720);
}

TEST_F(ProposalScreen, RefusalsKeepTheLinesTyped) {
  TfrmProposal& screen = Open();
  screen.tbCreate->trigger();
  TfrmProposalWizard& wizard = *screen.wizard;
  // A discount equal to the line's amount is refused; nothing is added.
  AddLine(wizard, "50", 2, 1, "100");
  // The refusal of a discount arrives as a message, while the missing contact further down goes to
  // the warnings list.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Le montant de la remise n'est pas valide"));
  AddLine(wizard, "50", 2, 1, "10");
  // A count of one proves that the refused line was not added before the valid one.
  ASSERT_EQ(wizard.lines().size(), 1u);

  // No contact: the warnings panel, nothing sent.
  wizard.btnRun->click();
  EXPECT_TRUE(link_.sent.empty());
  // This list is global and not a member of the fixture, unlike the recorded messages and
  // requests.
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text, "Client doit être sélectionné");

  wizard.cbClients->setCurrentIndex(0);
  wizard.btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  // After a refusal by the service the wizard has to stay open with its lines, grid and contact,
  // so that the user can correct and send again.
  Answer(Failure(4, "Le devis est refusé."));
  EXPECT_EQ(screen.editMode(), 1);
  EXPECT_EQ(wizard.lines().size(), 1u);
  EXPECT_GT(wizard.StringGrid1->rowCount(), 0);
  EXPECT_EQ(wizard.cbClients->currentText(), QStringLiteral("Dupont"));
}

TEST_F(ProposalScreen, SentProposalIsRefusedThroughTheStatusDialog) {
  // Proposal 40 has status 1 and may still change; 41 has status 3 and is closed. Contact 9 of the
  // second is not in the store, hence the "n/a" in its row.
  TfrmProposal& screen = Open(ProposalRowXml(40, 2, 1, "17") + ProposalRowXml(41, 9, 3, "18"));
  ASSERT_EQ(screen.RowCount(), 2);
  ASSERT_TRUE(screen.SelectRowId(41));
  EXPECT_EQ(screen.CellText(screen.SelectedRow(), 3), QStringLiteral("n/a"));
  EXPECT_FALSE(screen.tbStatus->isEnabled());
  EXPECT_FALSE(screen.tbModify->isEnabled());
  ASSERT_TRUE(screen.SelectRowId(40));
  // With status 1 the proposal can change status or be duplicated, but no longer deleted.
  EXPECT_TRUE(screen.tbStatus->isEnabled());
  EXPECT_FALSE(screen.tbDelete->isEnabled());
  EXPECT_TRUE(screen.tbDublicate->isEnabled());
  screen.tbStatus->trigger();
  TfrmProposalStatusDlg& dialog = *screen.statusDialog;
  ASSERT_TRUE(dialog.isVisible());
  ASSERT_EQ(dialog.cbNewStatus->count(), 2);
  EXPECT_EQ(dialog.cbNewStatus->itemText(1), QStringLiteral("Refusé"));
  // The position in the list is not the status: entry 1, "Refusé", is sent as status 3.
  dialog.cbNewStatus->setCurrentIndex(1);
  dialog.OKBtn->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 53);
  EXPECT_EQ(link_.sent[0].data, "<proposal_id>40</proposal_id><status>3</status>");
}

TEST_F(ProposalScreen, DeleteAndDuplicateFromTheKeyboardOnlyAfterYes) {
  TfrmProposal& screen = Open(ProposalRowXml(40, 2, 0, "17"));
  ASSERT_TRUE(screen.SelectRowId(40));
  QTableView* list = screen.listView();
  list->setFocus();
  // A command of 0 marks the case answered with no, where nothing may be sent.
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool yes;
    int command;
  };
  const Case cases[] = {{Qt::Key_Delete, Qt::NoModifier, false, 0},
                        {Qt::Key_Delete, Qt::NoModifier, true, 52},
                        {Qt::Key_D, Qt::ControlModifier, true, 58}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // No answer is given to any of these requests, so proposal 40 stays in the list and serves all
    // three cases; only the record of requests has to be emptied.
    link_.sent.clear();
    confirmAnswer_ = c.yes;
    QTest::keyClick(list, static_cast<Qt::Key>(c.key), c.modifiers);
    if (c.command == 0) {
      EXPECT_TRUE(link_.sent.empty());
      continue;
    }
    ASSERT_EQ(link_.sent.size(), 1u);
    EXPECT_EQ(link_.sent[0].command, c.command);
    EXPECT_EQ(link_.sent[0].data, "<proposal_id>40</proposal_id>");
  }
}

TEST_F(ProposalScreen, EditorSendsTheChangedLinesOfAProvisionalProposal) {
  TfrmProposal& screen = Open(ProposalRowXml(40, 9, 0, "17"));
  ASSERT_TRUE(screen.SelectRowId(40));
  screen.tbModify->trigger();
  ASSERT_EQ(screen.editMode(), 3);
  TfrmEditProposal& editor = *screen.editor;
  // The contact is gone: none chosen, and the editor says so.
  EXPECT_EQ(editor.cbClients->currentIndex(), -1);
  EXPECT_EQ(editor.cbClients->placeholderText(), QStringLiteral("Client Not Found"));
  QTreeWidgetItem* root = editor.TreeView1->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 1);
  // 2 x 85 from the canned line; after the quantity is set to 3 the label must read 255.00.
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral(" P&S_1 (170.00)"));
  EXPECT_FALSE(editor.btnUpdate->isEnabled());
  // Selecting a line fills the fields and enables the update button, so the quantity must be
  // changed after this.
  editor.TreeView1->setCurrentItem(root->child(0));
  EXPECT_TRUE(editor.btnUpdate->isEnabled());
  EXPECT_EQ(editor.edtAmount->text(), QStringLiteral("85"));
  EXPECT_EQ(editor.cbTypes->currentText(), QStringLiteral("Heure de conseil"));
  EXPECT_EQ(editor.memoDetails->toPlainText(), QStringLiteral("Audit"));
  editor.spinNumber->setValue(3);
  editor.btnUpdate->click();
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral(" P&S_1 (255.00)"));

  editor.btnRun->click();
  EXPECT_TRUE(link_.sent.empty());
  // Unlike the wizard, the editor reports a missing contact as a message and not in the warnings
  // list.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Client doit être sélectionné"));
  editor.cbClients->setCurrentIndex(editor.cbClients->findText(QStringLiteral("Dupont")));
  editor.btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 59);
  // The proposal's id comes first and no Proposal element surrounds the content, unlike the
  // request that creates one.
  EXPECT_EQ(link_.sent[0].data,
            "<proposal_id>40</proposal_id><client_id>2</client_id><responsible>Claire</responsible><jobs>"
            "<job><id1>1</id1><id2>11</id2><amount>85</amount><vat>20</vat><details>Audit</details><num>3</num>"
            "<discount_type>0</discount_type><discount_value>0</discount_value></job></jobs>");
  // The store keeps its lines until the service answers.
  ASSERT_NE(screen.Selected(), nullptr);
  // Still the 2 of the canned row although 3 has been sent, so a refusal would leave nothing to
  // undo.
  EXPECT_EQ(screen.Selected()->jobs[0]->num, 2);
}

}  // namespace
}  // namespace velmora::testing
