// The entry screen in the signed-in window: the documents waiting, what the
// "Engagement" dialog shows for each, its layouts, its amounts and the
// request of command 71, which leaves only once every check and question
// passed.
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "matching/matching_saisie.h"
#include "matching/saisieMatchingDlg.h"
#include "matching/saisieMultiMatching.h"
#include "tests/support/shellFixture.h"
#include "tests/support/storeBuilder.h"

namespace velmora::testing {
namespace {

constexpr int kSupplierDoc = 50;  // classified: a supplier's invoice of 119.60
constexpr int kInvoiceDoc = 51;   // made from the internal invoice 80
constexpr int kPlainDoc = 52;     // never classified
constexpr int kSupplier = 5;
constexpr int kStaff = 6;  // a contact of kind 3

const std::string kRefresh =
    "<Scandocs></Scandocs><Docinfo></Docinfo><Bankflow></Bankflow><Journal></Journal><Matchings></Matchings>"
    "<Invoices></Invoices>";

class SaisieScreen : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterScreen(kScreenSaisie, [](ShellServices& s) -> TfrmBase* { return new TfrmSaisie(s); });
    TfrmMain& w = Start();
    SignInSubscriber(7);  // post 1 on 601000 at 20 %, the client "Dupont" (id 2)
    Store& store = w.store();
    store.currentSubscriber.internal_invoice = true;
    const auto matching = [](TAccountCode& a) { a.matching = 1; };
    for (auto [id, name] : {std::pair{1, "Achats"}, std::pair{4, "Ventes"}, std::pair{7, "Social"}}) {
      auto folder = std::make_unique<TFolder>();
      folder->id = id;
      folder->desc = name;
      store.folderList.push_back(std::move(folder));
    }
    StoreBuilder(store)
        .Account("601000", 10, "any", matching)
        .Account("602000", 11, "any", matching)
        .Account("706000", 40, "any", matching)
        .Account("421000", 71, "any", matching)
        .Post(5, "602000", 0, "Fournitures", [](TProductAndServices& p) { p.vat = 19.6; })
        .Post(6, "706000", 0, "Ventes", [](TProductAndServices& p) { p.vat = 20; })
        .Post(7, "421000", 0, "Personnel")
        .Contact(kSupplier, 1, "F5", [](TClient& c) { c.legalName = "Fournil SA", c.acc = "602000"; })
        .Contact(kStaff, 3, "S6", [](TClient& c) { c.legalName = "Martin Paul", c.acc = "421000"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kSupplierDoc, d.number = 1, d.name = "edf.pdf"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kInvoiceDoc, d.number = 2, d.invoice_id = 80; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = kPlainDoc, d.number = 3, d.name = "scan.pdf"; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = 53, d.engage = 1; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = 54, d.deleted = true; })
        .Add(&Store::scandocList, [](TScandoc& d) { d.id = 55, d.status = 1; })
        .Add(&Store::docExtraInfoList, [](TDocExtraInfo& i) {
          i.id = 8, i.doc_id = kSupplierDoc, i.doc_type = 1, i.client_id = kSupplier, i.transtype = 1;
          i.name = "EDF", i.number = "F-9", i.amount = 119.6;
          i.date1 = EncodeDate(2013, 1, 2), i.date2 = EncodeDate(2013, 2, 2);
        })
        .Add(&Store::invoiceList, [](TInvoice& v) {
          v.id = 80, v.client_id = 2, v.number = "FA-80", v.totalTTC = 240;
          v.day_creation = EncodeDate(2013, 1, 15), v.deadline = EncodeDate(2013, 3, 15);
        });
    screen = static_cast<TfrmSaisie*>(w.screen(kScreenSaisie));
    ASSERT_NE(screen, nullptr);
    screen->Reload();
    dialog = screen->entryDialog();
  }

  // The entry dialog opened on a document from the list, as a user does.
  void Open(int id) {
    ASSERT_TRUE(screen->SelectRowId(id));
    Click(screen->tbRun);
    ASSERT_TRUE(dialog->isVisible());
  }
  void Leave(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->setText(text);
    emit edit->editingFinished();
  }
  // Shown or hidden controls take their places once the layouts ran.
  void Click(QWidget* w) {
    QCoreApplication::processEvents();
    // Near the left edge: a radio button or a check box takes clicks on
    // its box and caption only, not on the room left of a wide column.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(8, w->width() / 2), w->height() / 2));
  }
  void Ok() { Click(dialog->btnOk); }
  std::vector<int> SentCommands() const {
    std::vector<int> commands;
    for (const auto& s : link_.sent) commands.push_back(s.command);
    return commands;
  }
  QString Shown(QLineEdit* e) const { return e->text(); }
  bool Visible(QWidget* w) const { return !w->isHidden(); }

  TfrmSaisie* screen = nullptr;
  TfrmSaisieMatchingDlg* dialog = nullptr;
};

TEST_F(SaisieScreen, ListsTheDocumentsWaitingForEntry) {
  std::vector<qint64> ids;
  for (int row = 0; row < screen->RowCount(); ++row) ids.push_back(screen->RowId(row));
  EXPECT_EQ(ids, (std::vector<qint64>{kSupplierDoc, kInvoiceDoc, kPlainDoc}));
  EXPECT_EQ(screen->CellText(0, 4), QStringLiteral("EDF"));
  EXPECT_EQ(screen->CellText(0, 5), QStringLiteral("-119.60"));  // to pay
  EXPECT_EQ(screen->tbRun->accessibleName(), QStringLiteral("Saisir le document sélectionné"));
  // Nothing selected, nothing to run.
  EXPECT_FALSE(screen->tbRun->isEnabled());
  screen->tbRunClick();
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SaisieScreen, PrefillsFromTheInvoiceTheClassificationOrNothing) {
  Open(kInvoiceDoc);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Engagement"));
  EXPECT_EQ(dialog->cbClients->currentText(), QStringLiteral("Dupont"));
  EXPECT_EQ(Shown(dialog->edtFactureNumber), QStringLiteral("FA-80"));
  EXPECT_EQ(Shown(dialog->edtAmountHT), QStringLiteral("240.00"));
  EXPECT_TRUE(dialog->rbClientFacture->isChecked());
  EXPECT_EQ(dialog->cbDay1->currentText() + dialog->cbM1->currentText() + dialog->cbY1->currentText(),
            QStringLiteral("1512013"));
  EXPECT_EQ(dialog->cbD2->currentText() + dialog->cbM2->currentText() + dialog->cbY2->currentText(),
            QStringLiteral("1532013"));
  dialog->reject();

  // The classification: its supplier, its post's split of 119.60 at 19.6 %.
  Open(kSupplierDoc);
  EXPECT_EQ(dialog->cbClients->currentText(), QStringLiteral("Fournil SA"));
  EXPECT_EQ(Shown(dialog->edtNom), QStringLiteral("EDF"));
  EXPECT_EQ(Shown(dialog->edtFactureNumber), QStringLiteral("F-9"));
  EXPECT_EQ(Shown(dialog->edtAmountHT), QStringLiteral("119.6"));
  EXPECT_TRUE(dialog->rbSupplierFacture->isChecked());
  EXPECT_EQ(Shown(dialog->edt1), QStringLiteral("100.00"));
  EXPECT_EQ(Shown(dialog->edt2), QStringLiteral("19.60"));
  EXPECT_EQ(dialog->cbD2->currentText() + dialog->cbM2->currentText(), QStringLiteral("22"));
  dialog->reject();

  // Nothing known: today, no contact, non-monetary.
  Open(kPlainDoc);
  EXPECT_EQ(dialog->cbClients->currentIndex(), -1);
  EXPECT_EQ(Shown(dialog->edtFactureNumber), QStringLiteral("0"));
  EXPECT_TRUE(Shown(dialog->edtAmountHT).isEmpty());
  EXPECT_TRUE(dialog->rbNonMonetare->isChecked());
  EXPECT_EQ(dialog->cbY1->currentText().toInt(), QDate::currentDate().year());
  dialog->reject();

  // Without internal invoicing the invoice's document is just a document.
  window_->store().currentSubscriber.internal_invoice = false;
  Open(kInvoiceDoc);
  EXPECT_EQ(dialog->cbClients->currentIndex(), -1);
  EXPECT_TRUE(dialog->rbNonMonetare->isChecked());
}

TEST_F(SaisieScreen, ContactOfKindThreeHasItsOwnLayout) {
  Open(kPlainDoc);
  dialog->cbClients->setCurrentIndex(dialog->cbClients->findData(kStaff));
  EXPECT_FALSE(Visible(dialog->pnlTree));
  EXPECT_EQ(dialog->lblDate1->text(), QStringLiteral("Date:"));
  EXPECT_EQ(dialog->lblAmount->text(), QStringLiteral("Montant:"));
  EXPECT_FALSE(dialog->cbD2->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->edtFactureNumber->isVisibleTo(dialog));
  EXPECT_FALSE(Visible(dialog->gbSupplier) || Visible(dialog->gbClient));
  EXPECT_TRUE(Visible(dialog->rbEncassment) && Visible(dialog->rbDecassment));
  EXPECT_FALSE(Visible(dialog->btnMultimatch) || Visible(dialog->gbAmount) || Visible(dialog->cbModify) ||
               Visible(dialog->GroupBox4));
  EXPECT_TRUE(dialog->rbNonMonetare->isChecked());

  // A receipt of 80.5 goes on the contact's own post.
  Click(dialog->rbEncassment);
  Leave(dialog->edtAmountHT, QStringLiteral("80.5"));
  Ok();
  ASSERT_EQ(SentCommands().back(), 71);
  EXPECT_NE(link_.sent.back().data.find("<category_id>7</category_id><subtype_id>71</subtype_id><matching_type>2"
                                        "</matching_type>"),
            std::string::npos)
      << link_.sent.back().data;
  EXPECT_NE(link_.sent.back().data.find("<transtype>1</transtype><amount>80.5</amount><vat>0</vat>"),
            std::string::npos);
  dialog->reject();

  // A supplier brings the usual layout back, with the partner's account.
  Open(kPlainDoc);
  dialog->cbClients->setCurrentIndex(dialog->cbClients->findData(kSupplier));
  EXPECT_TRUE(Visible(dialog->pnlTree) && Visible(dialog->gbSupplier) && Visible(dialog->GroupBox4));
  EXPECT_EQ(dialog->lblDate1->text(), QStringLiteral("Date de facture:"));
  EXPECT_FALSE(Visible(dialog->rbEncassment));
  EXPECT_TRUE(dialog->rbSupplierFacture->isChecked());
  EXPECT_TRUE(Visible(dialog->CheckBox2));
  EXPECT_EQ(dialog->CheckBox1->text(), QStringLiteral("Compte courant (payée personnellement par l'associé)"));

  // In English the captions and what a screen reader says follow.
  SetLanguageIndex(kLanguageEnglish);
  dialog->ApplyLanguage();
  EXPECT_EQ(dialog->lblDate1->text(), QStringLiteral("Invoice date:"));
  EXPECT_EQ(dialog->cbDay1->accessibleName(), QStringLiteral("Invoice date day"));
  EXPECT_EQ(dialog->rbSupplierAvoir->accessibleName(), QStringLiteral("Supplier Credit note"));
  EXPECT_EQ(dialog->CheckBox1->text(), QStringLiteral("Current account (paid personally by the partner)"));
  SetLanguageIndex(kLanguageFrench);
}

TEST_F(SaisieScreen, RefusalsKeepTheDialogOpenWithWhatWasTyped) {
  Open(kSupplierDoc);
  const size_t before = link_.sent.size();
  // A client's credit note on a purchases post.
  Click(dialog->rbClientAvoir);
  Ok();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Le type de transaction requiert un poste de vente"));
  EXPECT_EQ(link_.sent.size(), before);

  // An impossible date is named; every field stays as typed.
  Click(dialog->rbSupplierFacture);
  dialog->cbDay1->setCurrentIndex(30);
  dialog->cbM1->setCurrentIndex(1);
  dialog->edtComments->setText(QStringLiteral("à garder"));
  Ok();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Cette date n'existe pas : 31/02/2013"));
  EXPECT_EQ(dialog->edtComments->text(), QStringLiteral("à garder"));
  EXPECT_EQ(link_.sent.size(), before);

  // Outside the fiscal period: No keeps the dialog open, nothing sent.
  dialog->cbDay1->setCurrentIndex(4);
  dialog->cbY1->setCurrentText(QStringLiteral("2015"));
  confirmAnswer_ = false;
  messages_.clear();
  Ok();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Attention la date n'est pas dans la période fiscale en cours !"));
  EXPECT_EQ(link_.sent.size(), before);

  // Inside it, the confirmation alone is asked; Annuler there sends nothing.
  dialog->cbY1->setCurrentText(QStringLiteral("2013"));
  messages_.clear();
  Ok();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QStringLiteral("Etes vous sûr de vouloir valider ?"));
  EXPECT_EQ(link_.sent.size(), before);

  confirmAnswer_ = true;
  Ok();
  ASSERT_EQ(link_.sent.size(), before + 1);
  EXPECT_EQ(link_.sent.back().command, 71);
  EXPECT_EQ(link_.sent.back().data.find("<caisse>"), std::string::npos) << "no cash box chosen";
  EXPECT_NE(link_.sent.back().data.find("<transtype>1</transtype><date1>2013-02-02</date1><date2>2013-02-05</date2>"
                                        "<number>F-9</number><amount>100</amount><vat>19.6</vat>"
                                        "<accountingcode>602000</accountingcode>"),
            std::string::npos)
      << link_.sent.back().data;
  // The dialog waits for the answer, and closes once the service took it.
  EXPECT_TRUE(dialog->isVisible());
  Answer(Success(kRefresh));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SaisieScreen, AmountsFollowThePostAndTheHandTypedParts) {
  Open(kPlainDoc);
  dialog->cbClients->setCurrentIndex(dialog->cbClients->findData(kSupplier));
  Leave(dialog->edtAmountHT, QStringLiteral("119.60"));
  EXPECT_EQ(Shown(dialog->edt1), QStringLiteral("100.00"));
  EXPECT_EQ(Shown(dialog->edt2), QStringLiteral("19.60"));
  // Another post splits again at its rate.
  ASSERT_TRUE(dialog->SelectPost(1));
  EXPECT_EQ(Shown(dialog->edt1), QStringLiteral("99.67"));
  EXPECT_EQ(Shown(dialog->edt2), QStringLiteral("19.93"));

  EXPECT_FALSE(dialog->edt1->isEnabled());
  Click(dialog->cbModify);
  EXPECT_TRUE(dialog->edt1->isEnabled() && dialog->edt2->isEnabled());
  Leave(dialog->edtAmountHT, QStringLiteral("100"));
  Leave(dialog->edt1, QStringLiteral("100"));
  EXPECT_EQ(Shown(dialog->edt2), QStringLiteral("0.00"));  // equal is allowed
  Leave(dialog->edt2, QStringLiteral("100"));
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Attention la valeur TVA est supérieure à la valeur TTC"));
  EXPECT_EQ(Shown(dialog->edt1), QStringLiteral("100"));

  // An amount that is no number is said, and left as typed.
  Leave(dialog->edtAmountHT, QStringLiteral("12,50"));
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Montant TTC incorrect"));
  EXPECT_EQ(Shown(dialog->edtAmountHT), QStringLiteral("12,50"));

  // A two-digit year is this century's, and the due date's too.
  dialog->cbY1->lineEdit()->setText(QStringLiteral("15"));
  emit dialog->cbY1->lineEdit()->editingFinished();
  EXPECT_EQ(dialog->cbY1->currentText(), QStringLiteral("2015"));
  EXPECT_EQ(dialog->cbY2->currentText(), QStringLiteral("2015"));
  // Enter in the amount goes on to "Modifier", not to OK.
  dialog->edtAmountHT->setFocus();
  const size_t before = link_.sent.size();
  QTest::keyClick(dialog->edtAmountHT, Qt::Key_Return);
  EXPECT_EQ(link_.sent.size(), before);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SaisieScreen, MultiPostLinesAreSentAndNeverReachTheNextEntry) {
  Open(kSupplierDoc);
  dialog->btnMultimatchClick();
  EXPECT_TRUE(dialog->multiPostEditing());
  EXPECT_FALSE(dialog->btnOk->isEnabled());
  EXPECT_EQ(dialog->btnMultimatch->text(), QStringLiteral("Annuler MultiPoste"));
  EXPECT_FALSE(dialog->edtAmountHT->isEnabled());
  TfrmSaisieMultiMatching* panel = dialog->multiPanel();

  // The post chosen before starts the first line; another one replaces it.
  EXPECT_EQ(panel->line(0).post->text(), QStringLiteral("Fournitures"));
  ASSERT_TRUE(dialog->SelectPost(1));
  EXPECT_EQ(panel->line(0).post->text(), QStringLiteral("Achats"));
  Leave(panel->line(0).beforeTax, QStringLiteral("100"));
  EXPECT_EQ(panel->line(0).vat->text(), QStringLiteral("20.00"));
  Click(panel->line(0).next);
  EXPECT_EQ(panel->activeLine(), 1);
  EXPECT_FALSE(panel->line(0).beforeTax->isEnabled());
  // A click on the post still chosen gives it to the new line as well.
  emit dialog->TreeViewNew->itemClicked(dialog->TreeViewNew->currentItem(), 0);
  EXPECT_EQ(panel->line(1).post->text(), QStringLiteral("Achats"));

  ASSERT_TRUE(dialog->SelectPost(5));
  Leave(panel->line(1).beforeTax, QStringLiteral("50"));
  EXPECT_EQ(panel->line(1).vat->text(), QStringLiteral("9.80"));
  Leave(panel->line(1).vat, QStringLiteral("5.5"));
  Click(panel->line(1).next);
  EXPECT_EQ(panel->lblTotalHT->text(), QStringLiteral("TOTAL HT:  150"));
  EXPECT_EQ(panel->lblTotalTVA->text(), QStringLiteral("TOTAL TVA: 25.5"));

  Click(dialog->btnApplyMultiMatching);
  EXPECT_FALSE(dialog->multiPostEditing());
  EXPECT_TRUE(dialog->multiPostOn());
  EXPECT_TRUE(dialog->btnOk->isEnabled());
  EXPECT_EQ(Shown(dialog->edtAmountHT), QStringLiteral("175.50"));
  EXPECT_EQ(Shown(dialog->edt1), QStringLiteral("150.00"));
  EXPECT_EQ(Shown(dialog->edt2), QStringLiteral("25.50"));
  Ok();
  ASSERT_EQ(SentCommands().back(), 71);
  EXPECT_NE(link_.sent.back().data.find("<multi_post>1</multi_post><amount>100,50</amount><vat>20,5.5</vat>"
                                        "<category_id>1,5</category_id>"),
            std::string::npos)
      << link_.sent.back().data;
  Answer(Success(kRefresh));
  EXPECT_FALSE(dialog->isVisible());

  // The next entry starts with five empty lines and no split.
  screen->Reload();
  StoreBuilder(window_->store()).Add(&Store::scandocList, [](TScandoc& d) { d.id = 60; });
  screen->FillEntryBasket();
  Open(60);
  EXPECT_FALSE(dialog->multiPostOn());
  EXPECT_EQ(dialog->btnMultimatch->text(), QStringLiteral("Multi Poste ..."));
  EXPECT_TRUE(panel->line(0).beforeTax->text().isEmpty());
  EXPECT_EQ(panel->line(0).post->text(), QStringLiteral("Le poste n'est pas sélectionné"));
  EXPECT_EQ(panel->activeLine(), 0);
  EXPECT_EQ(panel->Lines().lastUsedLine, -1);
}

}  // namespace
}  // namespace velmora::testing
