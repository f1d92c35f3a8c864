// "Caractéristiques" in the signed-in window: what it shows for a document,
// how its groups follow the type and the transaction, and command 40.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "documents/classifiedDlg.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora::testing {
namespace {

// Works a TfrmClassifiedDlg with mouse and keyboard over three seeded documents, then checks its
// widgets, the command it sends and the store. The basket document has no extra-info row, the
// classified one has a full row, and the matched one has status 2 and a row with a name and a
// comment. The fixture seeds the store before building the dialog; a test then calls Show, edits
// the fields and presses OK. Answer supplies the service's reply, which decides whether the dialog
// closes and the store changes.
constexpr int kBasketDoc = 50;
constexpr int kClassifiedDoc = 51;
constexpr int kMatchedDoc = 52;

// Holds the dialog and the small gestures the tests are written in. Contact types decide which
// list a contact joins: 1 is a supplier, 2 is both supplier and client, and the signed-in
// subscriber's "Dupont" is a client.
class ClassifiedDialog : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TfrmMain& w = Start();
    SignInSubscriber(0);  // brings the client "Dupont" (id 2)
    StoreBuilder(w.store())
        .Contact(5, 1, "F1", [](TClient& c) { c.legalName = "Fournil SA"; })
        .Contact(6, 2, "M1", [](TClient& c) { c.legalName = "Mixte SARL"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kBasketDoc, d.name = "scan.pdf"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kClassifiedDoc, d.name = "edf.pdf"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kMatchedDoc, d.status = 2; })
        .Add(&Store::docExtraInfoList, [](TDocExtraInfo& i) {
          // The row's own id, 8, differs from its doc_id, 51; command 40 sends both, so mixing
          // them up would show in the expected text.
          i.id = 8, i.doc_id = kClassifiedDoc, i.doc_type = 1, i.client_id = 6, i.transtype = 1;
          i.name = "EDF", i.number = "F-9", i.amount = 80.25;
          i.date1 = EncodeDate(2013, 1, 2), i.date2 = EncodeDate(2013, 2, 2);
        })
        .Add(&Store::docExtraInfoList, [](TDocExtraInfo& i) {
          i.id = 9, i.doc_id = kMatchedDoc, i.doc_type = 1, i.name = "banque", i.comment = "vu";
        });
    dialog = std::make_unique<TfrmClassifiedDlg>(&w, &w);
  }
  void TearDown() override {
    // The dialog was built on the window, so it is destroyed before the base fixture takes its own
    // things down.
    dialog.reset();
    ShellTest::TearDown();
  }
  // Prepare loads the document and returns false for an id the store does not hold. Show may be
  // called again on the open dialog, which then has to replace what the previous document left in
  // the fields. The wait lets the window become active before focus is checked.
  void Show(int id) {
    ASSERT_TRUE(dialog->Prepare(id));
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  // The index is the button's id in the group: 0 is the non-monetary transaction and 1 the one to
  // pay.
  void Transaction(int index) { QTest::mouseClick(dialog->transtypeButtons->button(index), Qt::LeftButton); }
  // A type chosen from the keyboard, as a user does.
  void DocType(int index) {
    dialog->cbDocTypes->setFocus();
    // Goes one entry at a time, so the dialog also reacts to the types in between: from 0 to 4 it
    // passes 1, 2 and 3. The index must be an entry of the combo, or the loop does not end.
    while (dialog->cbDocTypes->currentIndex() != index)
      QTest::keyClick(dialog->cbDocTypes, dialog->cbDocTypes->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  }
  // isHidden looks at the widget's own state, while isVisible would also depend on its parents
  // being shown.
  bool Shown(QWidget* w) const { return !w->isHidden(); }
  QStringList Contacts() const {
    QStringList names;
    for (int i = 0; i < dialog->cbClients->count(); ++i) names << dialog->cbClients->itemText(i);
    return names;
  }
  void Ok() { QTest::mouseClick(dialog->OKBtn, Qt::LeftButton); }

  std::unique_ptr<TfrmClassifiedDlg> dialog;
};

// The amount depends on the transaction, cbDosier on the type, and the contacts on both. With no
// extra-info row, the basket document takes its name from the scan and starts with invoice number
// "0".
TEST_F(ClassifiedDialog, GroupsFollowTheTypeAndTheTransaction) {
  Show(kBasketDoc);
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Caractéristiques"));
  EXPECT_EQ(dialog->edtNom->text(), QStringLiteral("scan.pdf"));
  EXPECT_TRUE(Shown(dialog->GroupBox2) && Shown(dialog->GroupBox3));
  EXPECT_FALSE(Shown(dialog->GroupBox4));
  EXPECT_FALSE(dialog->edtAmountHT->isEnabled());
  EXPECT_FALSE(dialog->cbDosier->isEnabled());
  EXPECT_EQ(dialog->edtFactureNumber->text(), QStringLiteral("0"));

  Transaction(1);  // "a payer": the amount opens, the contacts stay hidden while unclassified
  EXPECT_TRUE(dialog->edtAmountHT->isEnabled());
  EXPECT_FALSE(Shown(dialog->GroupBox4));

  DocType(4);  // "Ventes": clients and contacts of both kinds
  EXPECT_TRUE(Shown(dialog->GroupBox4));
  EXPECT_TRUE(dialog->cbDosier->isEnabled());
  EXPECT_EQ(Contacts(), QStringList({QStringLiteral("Dupont"), QStringLiteral("Mixte SARL")}));
  DocType(1);  // "Achats": suppliers and both
  EXPECT_EQ(Contacts(), QStringList({QStringLiteral("Fournil SA"), QStringLiteral("Mixte SARL")}));
  // Changing the type refills the list, and its first contact ends up chosen.
  EXPECT_EQ(dialog->cbClients->currentIndex(), 0);

  dialog->edtAmountHT->setText(QStringLiteral("12"));
  dialog->cbDosier->setChecked(true);
  Transaction(0);  // "non monétaire": no amount, no contact
  EXPECT_FALSE(Shown(dialog->GroupBox4));
  EXPECT_FALSE(dialog->edtAmountHT->isEnabled());
  // Going back to a non-monetary transaction erases the amount as well as disabling it, so the 12
  // typed above cannot linger. Type 0 does the same to the cbDosier tick.
  EXPECT_TRUE(dialog->edtAmountHT->text().isEmpty());
  DocType(0);
  EXPECT_FALSE(dialog->cbDosier->isEnabled());
  EXPECT_FALSE(dialog->cbDosier->isChecked());

  // A matched document: its name and comment only.
  Show(kMatchedDoc);
  // The name comes from the extra-info row; the scan itself was seeded without one.
  EXPECT_EQ(dialog->edtNom->text(), QStringLiteral("banque"));
  EXPECT_EQ(dialog->edtComments->text(), QStringLiteral("vu"));
  for (QGroupBox* g : {dialog->GroupBox2, dialog->GroupBox3, dialog->GroupBox4}) EXPECT_FALSE(Shown(g));
  EXPECT_FALSE(dialog->Prepare(999));
}

TEST_F(ClassifiedDialog, ShowsTheClassificationAndANewDateMovesTheDueDate) {
  Show(kClassifiedDoc);
  EXPECT_EQ(dialog->cbDocTypes->currentIndex(), 1);
  EXPECT_EQ(dialog->cbClients->currentText(), QStringLiteral("Mixte SARL"));
  EXPECT_EQ(dialog->edtAmountHT->text(), QStringLiteral("80.25"));
  EXPECT_EQ(dialog->edtFactureNumber->text(), QStringLiteral("F-9"));
  EXPECT_TRUE(dialog->transtypeButtons->button(1)->isChecked());
  EXPECT_TRUE(Shown(dialog->GroupBox4));
  EXPECT_EQ(dialog->dtDate2->date(), QDate(2013, 2, 2));

  dialog->dtDate1->setFocus();
  // Home goes to the first section, the day, and Up turns the 2nd into the 3rd.
  QTest::keyClick(dialog->dtDate1, Qt::Key_Home);
  QTest::keyClick(dialog->dtDate1, Qt::Key_Up);  // the day, one up
  EXPECT_EQ(dialog->dtDate1->date(), QDate(2013, 1, 3));
  // The due date is set equal to the new date, not shifted by the same day: it falls from 2
  // February to 3 January. The link works one way, as changing the due date leaves the first date
  // alone.
  EXPECT_EQ(dialog->dtDate2->date(), QDate(2013, 1, 3));
  // The due date may then differ.
  dialog->dtDate2->setDate(QDate(2013, 3, 1));
  EXPECT_EQ(dialog->dtDate1->date(), QDate(2013, 1, 3));
}

TEST_F(ClassifiedDialog, OkSendsCommand40AndClosesOnceTheServiceAccepted) {
  Show(kClassifiedDoc);
  dialog->edtAmountHT->setText(QStringLiteral("12abc"));
  Ok();
  // link_.sent still holds the sign-in's commands, so the test looks at the last one rather than
  // expecting an empty list. The bad amount is caught in the dialog, which puts the focus back on
  // the field.
  EXPECT_NE(link_.sent.back().command, 40);
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Montant TTC incorrect"));
  EXPECT_EQ(dialog->focusWidget(), dialog->edtAmountHT);
  EXPECT_TRUE(dialog->isVisible());

  dialog->edtAmountHT->setText(QStringLiteral("99.9"));
  dialog->edtFactureNumber->setText(QStringLiteral("F<9>"));
  Ok();
  ASSERT_EQ(link_.sent.back().command, 40);
  // The typed number is escaped once on its way out, F<9> becoming F&lt;9&gt;, and the dates go
  // out as year-month-day.
  EXPECT_EQ(link_.sent.back().data,
            "<comment></comment><name>EDF</name><doc_id>51</doc_id><id>8</id><doc_type>1</doc_type>"
            "<transtype>1</transtype><dosier>0</dosier><amount>99.9</amount><client_id>6</client_id>"
            "<number>F&lt;9&gt;</number><date1>2013-01-02</date1><date2>2013-02-02</date2>");

  // Refused: the dialog stays with the reason and what was typed.
  Answer(Failure(5, "Document introuvable"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->messageLabel()->text().contains(QStringLiteral("Document introuvable")));
  EXPECT_EQ(dialog->edtFactureNumber->text(), QStringLiteral("F<9>"));

  Ok();
  ASSERT_EQ(link_.sent.back().command, 40);
  // The store is updated from this reply, and its escaped number is read back as F<9>.
  Answer(Success("<Docinfo><info><id>8</id><doc_id>51</doc_id><doc_type>1</doc_type><client_id>6</client_id>"
                 "<number>F&lt;9&gt;</number><amount>99.9</amount><transtype>1</transtype></info></Docinfo>"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_NE(window_->store().FindDocExtraInfo(kClassifiedDoc), nullptr);
  // The lookup goes by document id, 51, not by the row's id 8.
  EXPECT_EQ(window_->store().FindDocExtraInfo(kClassifiedDoc)->number, "F<9>");
}

TEST_F(ClassifiedDialog, SpeaksTheRunsLanguageAndNamesEveryControl) {
  // The dialog was already built in SetUp, so its texts must be able to change after construction.
  SetLanguageIndex(kLanguageEnglish);
  Show(kClassifiedDoc);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Characteristics"));
  EXPECT_EQ(dialog->edtAmountHT->accessibleName(), QStringLiteral("Amount incl. tax:"));
  EXPECT_EQ(dialog->CancelBtn->text(), QStringLiteral("Cancel"));
  dialog->edtFactureNumber->clear();
  Ok();
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Number (of invoice) is empty"));
  // The language is a setting of the whole run; other tests here compare French texts, so it is
  // put back.
  SetLanguageIndex(kLanguageFrench);
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    // findChildren goes down through all levels and also returns labels and group boxes, which are
    // passed over. Only controls a user can act on need an accessible name.
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractButton*>(w) &&
        !qobject_cast<QDateEdit*>(w))
      continue;
    if (qobject_cast<QLineEdit*>(w) && !w->parentWidget()->inherits("QGroupBox")) continue;  // inside a combo or date
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace velmora::testing
