/*
 * Drives the matching wizard inside a signed-in window and checks which step it stands on, what it
 * tells the user and the XML it builds. The fixture fills the store with posts, one document and
 * one bank line, then prepares the wizard on that document with or without the line. The tests
 * then move with direct step calls, button clicks or key presses. Step 0 is classification, 3 the
 * amounts and 5 the finish; a run without a bank line goes from 0 straight to 5. The request is
 * read only once the finish step is reached.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "matching/StepClassify.h"
#include "matching/Step_Finish.h"
#include "matching/matchingWizard.h"
#include "matching/step3.h"
#include "protocol/store.h"
#include "shell/main.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

// A subscriber with an expense post, an administrative one, a post with a
// sub-post, a basket document and a debit bank line of 120.
class MatchingWizard : public testing::ShellTest {
 protected:
  // Pass 200 for the bank line built here, or 0 to open the wizard without one. The caller owns
  // the wizard, which therefore goes at the end of the test body, before the fixture is torn down.
  std::unique_ptr<TfrmMatchingWizard> Open(int bankflowId) {
    TfrmMain& w = Start();
    SignInSubscriber(7);
    Store& store = w.store();
    // The folder "Achats" has to come out as the first child of the tree's root, because a later
    // test picks it by position.
    for (int id : {1, 8}) {
      auto folder = std::make_unique<TFolder>();
      folder->id = id;
      folder->desc = id == 1 ? "Achats" : "Juridique";
      store.folderList.push_back(std::move(folder));
    }
    // Shared by the two expense accounts. The administrative account sets only the matching flag
    // and leaves debOrCred at its default.
    const auto matching = [](TAccountCode& a) {
      a.matching = 1;
      a.debOrCred = 1;
    };
    testing::StoreBuilder(store)
        .Account("601000", 11, "any", matching)
        .Account("606000", 12, "any",
                 [&matching](TAccountCode& a) {
                   matching(a);
                   a.dosier = "Tm90ZXMgZHUgcG9zdGU=";  // "Notes du poste"
                 })
        .Account("900000", 81, "any", [](TAccountCode& a) { a.matching = 1; })
        .Post(30, "606000", 0, "Fournitures")
        .Post(31, "606000", 30, "Petit équipement")
        .Post(40, "900000", 0, "Statuts")
        .Add(&Store::scandocList,
             [](TScandoc& d) {
               d.id = 100;
               d.name = "facture-edf.pdf";
             })
        .Add(&Store::bankflowList, [](TBankflow& b) {
          b.id = 200;
          // At 20 % this splits into 100 before tax and 20 of VAT, the figures expected in the
          // request.
          b.debit = 120;
          b.label = "PRLV EDF";
          b.date1 = EncodeDate(2013, 1, 15);
        });
    auto wizard = std::make_unique<TfrmMatchingWizard>(w, &w);
    // The store must be filled by now: the document and line are passed as bare ids, and the tests
    // expect their name, date and amount in the request.
    wizard->Prepare(100, bankflowId);
    wizard->show();
    return wizard;
  }

  static QPushButton* Next(TfrmMatchingWizard& wizard) {
    return wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
  }
  static QLabel* KeepWarning(TfrmMatchingWizard& wizard) {
    return wizard.findChild<QLabel*>(QStringLiteral("lblWarningInKeep"));
  }
  static QString ClassifyError(TfrmMatchingWizard& wizard) {
    return wizard.classifyStep()->findChild<QLabel*>(QStringLiteral("errLabel"))->text();
  }
};

TEST_F(MatchingWizard, KeepInBasketWarnsOncePerRunAndAgainAfterBack) {
  auto wizard = Open(200);
  ASSERT_TRUE(wizard->classifyStep()->SelectPost(1));  // "Achats", 601000 at 20 %
  wizard->NextStep();
  ASSERT_EQ(wizard->step(), 3) << ClassifyError(*wizard).toStdString();
  wizard->amountStep()->findChild<QCheckBox*>(QStringLiteral("cbKeepInBasket"))->setChecked(true);

  // The first Next with the box ticked only shows the warning; the second one counts as the
  // confirmation and moves on.
  wizard->NextStep();
  EXPECT_EQ(wizard->step(), 3);
  EXPECT_TRUE(KeepWarning(*wizard)->isVisible());
  EXPECT_EQ(KeepWarning(*wizard)->text(),
            QStringLiteral("Vous avez décidé de garder le document dans le panier, êtes-vous sûr ?"));
  wizard->NextStep();
  EXPECT_EQ(wizard->step(), 5);
  EXPECT_FALSE(KeepWarning(*wizard)->isVisible());
  EXPECT_EQ(wizard->finishStep()->result(), QStringLiteral("Pointage terminé"));

  wizard->PreviousStep();
  EXPECT_EQ(wizard->step(), 3);
  wizard->NextStep();
  EXPECT_EQ(wizard->step(), 3) << "Back starts the warning over";
  EXPECT_TRUE(KeepWarning(*wizard)->isVisible());
  wizard->NextStep();
  ASSERT_EQ(wizard->step(), 5);

  // The 120 debit appears as amount 100 and vat 20, and the date is the bank line's, since none
  // was entered in the wizard.
  const std::string xml = wizard->BuildXml();
  EXPECT_NE(xml.find("<matching_type>1</matching_type><scandoc_id>100</scandoc_id><subtype_id>11</subtype_id>"
                     "<date>2013-01-15</date><keep_in_basket>1</keep_in_basket><amount>100</amount><vat>20</vat>"
                     "<category_id>1</category_id><bankflow_id>200</bankflow_id><name>facture-edf.pdf</name>"),
            std::string::npos)
      << xml;
  // On the finish step the same button closes the dialog as accepted.
  Next(*wizard)->click();
  EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

// Post 30 is the parent of 31, so only 31 may be chosen. Both the greyed button and the step's own
// refusal are checked.
TEST_F(MatchingWizard, APostWithSubPostsCannotBeChosen) {
  auto wizard = Open(200);
  QPushButton* next = Next(*wizard);
  ASSERT_TRUE(wizard->classifyStep()->SelectPost(30));
  EXPECT_FALSE(next->isEnabled());
  wizard->NextStep();  // as Enter would, were the button not greyed
  EXPECT_EQ(wizard->step(), 0);
  EXPECT_EQ(ClassifyError(*wizard), QStringLiteral("Choisissez l'une des \"sous-poste\""));

  ASSERT_TRUE(wizard->classifyStep()->SelectPost(31));
  EXPECT_TRUE(next->isEnabled());
  auto* tree = wizard->classifyStep()->findChild<QTreeWidget*>(QStringLiteral("TreeViewNew"));
  // A folder groups posts without being one, so Next must grey again after the valid choice of 31;
  // an empty selection must do the same.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));  // the folder "Achats"
  EXPECT_FALSE(next->isEnabled());
  tree->setCurrentItem(nullptr);
  EXPECT_FALSE(next->isEnabled());
}

TEST_F(MatchingWizard, WithoutABankLineAnAdministrativePostArchivesTheDocument) {
  auto wizard = Open(0);
  auto* date = wizard->classifyStep()->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
  ASSERT_TRUE(date->isEnabled());
  // With no bank line to supply a date, the one entered here is what the request must carry.
  date->setDate(QDate(2013, 2, 1));
  ASSERT_TRUE(wizard->classifyStep()->SelectPost(1));
  wizard->NextStep();
  EXPECT_EQ(wizard->step(), 0);
  // Only the first 50 characters are compared, so the rest of the message may change freely.
  EXPECT_EQ(ClassifyError(*wizard).left(50), QStringLiteral("Vous n'avez pas selectionné de ligne bancaire, par"));

  ASSERT_TRUE(wizard->classifyStep()->SelectPost(40));
  wizard->NextStep();
  ASSERT_EQ(wizard->step(), 5);
  EXPECT_EQ(wizard->finishStep()->result(), QStringLiteral("Le document sera archivé"));
  EXPECT_EQ(Next(*wizard)->text(), QStringLiteral("&Terminer"));
  // Compared whole, so field order counts too. There is no amount, vat or bankflow_id field, and
  // matching_type is 0 where the run with a bank line gives 1.
  EXPECT_EQ(wizard->BuildXml(),
            "<accountingcode>900000</accountingcode><invoice_id>0</invoice_id><matching_type>0</matching_type>"
            "<scandoc_id>100</scandoc_id><subtype_id>81</subtype_id><category_id>40</category_id>"
            "<name>facture-edf.pdf</name><comment></comment><date>2013-02-01</date>");
  // Back and Next answer their Alt shortcuts.
  wizard->activateWindow();
  // Alt shortcuts reach only an active window, and activation is asynchronous, hence the wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
  // A mnemonic clicks its button the way a click animates, a moment later.
  QTest::keyClick(wizard.get(), Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 0; }, 2000));
  QTest::keyClick(wizard.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 5; }, 2000));
}

TEST_F(MatchingWizard, HelpAndThePostDescriptionOpenBesideTheStep) {
  auto wizard = Open(200);
  QToolButton* help = nullptr;
  // The help button is found by the name a screen reader would announce, so renaming it breaks
  // this lookup.
  for (QToolButton* b : wizard->classifyStep()->findChildren<QToolButton*>())
    if (b->accessibleName() == QStringLiteral("Aide : Nom")) help = b;
  ASSERT_NE(help, nullptr);
  help->click();
  auto* memo = wizard->findChild<QLabel*>(QStringLiteral("memoHelp"));
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->text(), QStringLiteral("Indiquez ici les références du client ou du fournisseur (nom, numéro …)"));

  auto* tree = wizard->classifyStep()->findChild<QTreeWidget*>(QStringLiteral("TreeViewNew"));
  // Guards the front() calls below, which are undefined on an empty list.
  ASSERT_EQ(tree->actions().size(), 1);
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_FALSE(tree->actions().front()->isEnabled()) << "the root has no description";
  ASSERT_TRUE(wizard->classifyStep()->SelectPost(31));
  ASSERT_TRUE(tree->actions().front()->isEnabled());
  // The trigger must return with the description still open, as the viewer is looked up right
  // after it; a blocking dialog would hang here.
  tree->actions().front()->trigger();
  auto* text = wizard->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  // Post 31 sits on account 606000, whose stored text is Base64 and must be shown decoded.
  EXPECT_EQ(text->toPlainText(), QStringLiteral("Notes du poste"));
  EXPECT_EQ(text->window()->windowTitle(), QStringLiteral("Description du poste"));
}

TEST_F(MatchingWizard, EnterWalksTheAmountsAndLeavingAnEditRecomputes) {
  auto wizard = Open(200);
  ASSERT_TRUE(wizard->classifyStep()->SelectPost(1));
  wizard->NextStep();
  ASSERT_EQ(wizard->step(), 3);
  TfrmStep3& amounts = *wizard->amountStep();
  auto* modify = amounts.findChild<QCheckBox*>(QStringLiteral("cbModify"));
  auto* ht = amounts.findChild<QLineEdit*>(QStringLiteral("edt1"));
  auto* vat = amounts.findChild<QLineEdit*>(QStringLiteral("edt2"));
  auto* keep = amounts.findChild<QCheckBox*>(QStringLiteral("cbKeepInBasket"));
  EXPECT_FALSE(ht->isEnabled());
  modify->setChecked(true);
  ASSERT_TRUE(ht->isEnabled());
  // hasFocus() is true only in the active window, so the focus checks below depend on this.
  wizard->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
  ht->setFocus();
  ht->selectAll();
  QTest::keyClicks(ht, QStringLiteral("90"));
  QTest::keyClick(ht, Qt::Key_Return);
  EXPECT_TRUE(vat->hasFocus());
  EXPECT_EQ(ht->text(), QStringLiteral("90.00"));
  // The total stays at the line's 120, so 90 before tax leaves 120 - 90 = 30 of VAT, no longer 20
  // %.
  EXPECT_EQ(vat->text(), QStringLiteral("30.00"));
  // Key_Enter is the keypad key and Key_Return the main one; both must move to the next field.
  QTest::keyClick(vat, Qt::Key_Enter);
  EXPECT_TRUE(keep->hasFocus());
  EXPECT_EQ(wizard->step(), 3) << "Enter in the amounts never leaves the step";

  // A value typed and not yet left is the one Next checks.
  vat->setFocus();
  vat->selectAll();
  QTest::keyClicks(vat, QStringLiteral("abc"));
  // Focus is still in the VAT edit, so no leave event has checked "abc" yet; Next has to read the
  // text itself rather than rely on the last valid 30.00.
  wizard->NextStep();
  EXPECT_EQ(wizard->step(), 3);
  EXPECT_EQ(amounts.findChild<QLabel*>(QStringLiteral("errLabel"))->text(), QStringLiteral("Montant non valide"));
  EXPECT_EQ(vat->text(), QStringLiteral("abc")) << "what was typed stays";
}

}  // namespace
}  // namespace velmora
