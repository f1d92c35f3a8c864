// The catalogue screen in the window, on canned answers: the editor sends
// its command and closes only when accepted, a bad price never leaves, and a
// used entry is not deleted.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "protocol/store.h"
#include "shell/ribbon.h"
#include "shell/warnings.h"
#include "sales/categories.h"
#include "sales/categoryEditor.h"
#include "tests/support/shellFixture.h"

namespace velmora::testing {
namespace {

// Category 1 "Prestations" (20 %) with article 11; category 2 "Produits"
// with article 21, which a period invoice uses.
const char kCatalogue[] =
    "<Categories>"
    "<category><id>1</id><parent_id>0</parent_id><name>Prestations</name><comment>CONS</comment><vat>20</vat>"
    "<retailPrice></retailPrice><unittype>0</unittype></category>"
    "<category><id>11</id><parent_id>1</parent_id><name>Heure de conseil</name><comment></comment><vat>20</vat>"
    "<retailPrice>85.00</retailPrice><unittype>3</unittype></category>"
    "<category><id>2</id><parent_id>0</parent_id><name>Produits</name><comment></comment><vat>5.5</vat>"
    "<retailPrice></retailPrice><unittype>0</unittype></category>"
    "<category><id>21</id><parent_id>2</parent_id><name>Pain</name><comment></comment><vat>5.5</vat>"
    "<retailPrice>4.20</retailPrice><unittype>1</unittype></category>"
    "</Categories>";

class CatalogueScreen : public ShellTest {
 protected:
  // Call this first in each test. It signs in, feeds the catalogue through the normal answer path,
  // adds one invoice directly to the store and only then reloads the screen, so tree and invoice
  // list are built from complete data.
  TfrmCategories& Open() {
    RegisterScreen(kScreenCategories, [](ShellServices& s) { return new TfrmCategories(s); });
    TfrmMain& w = Start();
    SignInSubscriber(7);
    Store& store = w.store();
    store.vatRateList = {"0", "5.5", "20"};
    // Signing in may leave commands in the list. Emptying it lets the tests count from zero and
    // read their own request at index 0.
    link_.sent.clear();
    // The catalogue as an answer to 17 brings it.
    link_.session = &w.session();
    // No request was sent here, so the session is told by hand which command the next answer
    // belongs to.
    w.session().lastCommand = 17;
    Answer(Success(std::string(kCatalogue) + "<created_category_id>0</created_category_id>"));
    auto invoice = std::make_unique<TInvoice>();
    invoice->id = 40;
    invoice->number = "F2013-001";
    invoice->status = 1;
    invoice->day_creation = EncodeDate(2013, 2, 15);
    auto line = std::make_unique<TProposalJob>();
    // id1 is the category and id2 the article, which makes entry 21 a used one. Ten units at 4.2
    // give the 42.00 expected in the invoice list, before the 5.5 % VAT.
    line->id1 = 2;
    line->id2 = 21;
    line->num = 10;
    line->amount = 4.2;
    line->vat = 5.5;
    invoice->jobs.push_back(std::move(line));
    store.AddInvoice(std::move(invoice));
    auto* screen = static_cast<TfrmCategories*>(w.screen(kScreenCategories));
    screen->Reload();
    return *screen;
  }
};

// The selected entry is itself an article, so the new one becomes its sibling: the request carries
// parent_id 1, the category of article 11, and not 11.
TEST_F(CatalogueScreen, NewArticleUnderAnArticleIsSentAndSelectedOnceAccepted) {
  TfrmCategories& screen = Open();
  ASSERT_EQ(screen.treeModel->rowCount(), 2);
  ASSERT_TRUE(screen.SelectEntry(11));
  screen.tbCreateSub->click();
  TfrmCategoryEditor* editor = screen.editor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->lblCategorieValue->text(), QStringLiteral("Prestations"));
  // An article takes the rate of its category, here 20, so the box shows it but cannot be changed.
  // The request below accordingly carries no VAT.
  EXPECT_FALSE(editor->cbVAT->isEnabled());
  EXPECT_EQ(editor->cbVAT->currentText(), QStringLiteral("20%"));
  // The tree is locked while the editor is open, so the selection the new entry depends on cannot
  // move under it.
  EXPECT_FALSE(screen.dxTreeList1->isEnabled());
  editor->edtLabel->setText(QStringLiteral("Forfait & déplacement"));
  editor->edtRetailPrice->setText(QStringLiteral("120.50"));
  // List positions and unit codes differ: index 0 is sent as unittype 1.
  editor->cbArticleType->setCurrentIndex(0);
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 17);
  EXPECT_EQ(link_.sent[0].data,
            "<name>Forfait &amp; déplacement</name><comment></comment><retailprice>120.50</retailprice>"
            "<parent_id>1</parent_id><unittype>1</unittype>");
  // The service answers with the whole catalogue, so the reply is the original list with entry 12
  // inserted before the closing tag.
  std::string catalogue = kCatalogue;
  catalogue.insert(catalogue.find("</Categories>"),
                   "<category><id>12</id><parent_id>1</parent_id><name>Forfait</name><comment></comment><vat>20</vat>"
                   "<retailPrice>120.50</retailPrice><unittype>1</unittype></category>");
  // The created id tells the screen which entry to select once the tree is rebuilt. Without it the
  // selection could not be expected to move from 11 to 12.
  Answer(Success(catalogue + "<created_category_id>12</created_category_id>"));
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(screen.mode(), kModeBrowse);
  EXPECT_EQ(screen.SelectedEntryId(), 12);
  EXPECT_TRUE(screen.dxTreeList1->isEnabled());
}

TEST_F(CatalogueScreen, BadPriceStaysAndARefusalKeepsWhatWasTyped) {
  TfrmCategories& screen = Open();
  ASSERT_TRUE(screen.SelectEntry(11));
  screen.tbModify->click();
  TfrmCategoryEditor* editor = screen.editor();
  EXPECT_EQ(editor->edtRetailPrice->text(), QStringLiteral("85.00"));
  EXPECT_EQ(editor->cbArticleType->currentText(), QStringLiteral("heure"));
  // A negative number, a decimal comma and a word are each stopped in the editor, before a request
  // is built.
  for (const char* bad : {"-5", "12,5", "douze"}) {
    editor->edtRetailPrice->setText(QString::fromUtf8(bad));
    editor->btnRun->click();
    EXPECT_TRUE(link_.sent.empty()) << bad;
    EXPECT_EQ(editor->messageLabel()->text(), QStringLiteral("Prixx unitaire non valide"));
    // Qt gives a widget focus only while its window is active, which a test run cannot count on,
    // so the focus is checked only when the editor's window is active.
    EXPECT_TRUE(editor->edtRetailPrice->hasFocus() || !editor->isActiveWindow());
  }
  editor->edtRetailPrice->setText(QStringLiteral("90"));
  editor->btnRun->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  // Saving a change goes out as command 18, where creating an entry uses 17.
  EXPECT_EQ(link_.sent[0].command, 18);
  // A refusal from the service must leave the editor open with the typed 90, not the stored 85.00,
  // and show the service's own text.
  Answer(Failure(4, "Le libellé est obligatoire."));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->edtRetailPrice->text(), QStringLiteral("90"));
  EXPECT_EQ(editor->messageLabel()->text(), QStringLiteral("Le libellé est obligatoire."));
  // The button of the current mode returns to browse mode.
  screen.tbModifyClick();
  EXPECT_EQ(screen.mode(), kModeBrowse);
  EXPECT_FALSE(editor->isVisible());
}

// Usage is checked before the question is asked: a used entry gives a single refusal and no
// request, while an unused one is sent as command 19 only after Yes.
TEST_F(CatalogueScreen, UsedEntryIsNotDeletedAndAnUnusedOneIsAfterYes) {
  TfrmCategories& screen = Open();
  ASSERT_TRUE(screen.SelectEntry(21));
  // The period invoice that uses it, with its charts.
  ASSERT_EQ(screen.lvInvoices->topLevelItemCount(), 1);
  EXPECT_EQ(screen.lvInvoices->topLevelItem(0)->text(0), QStringLiteral("F2013-001"));
  EXPECT_EQ(screen.lvInvoices->topLevelItem(0)->text(2), QStringLiteral("42.00"));
  // With no invoice selected the right side shows the charts. Selecting one switches it to the
  // grid of that invoice's lines.
  EXPECT_EQ(screen.rightStack->currentWidget(), screen.pnlChart);
  screen.lvInvoices->setCurrentItem(screen.lvInvoices->topLevelItem(0));
  EXPECT_EQ(screen.rightStack->currentWidget(), screen.StringGrid1);
  // The cell joins the names found through the line's two ids, 2 for "Produits" and 21 for "Pain".
  EXPECT_EQ(screen.StringGrid1->item(0, 0)->text(), QStringLiteral("Produits / Pain"));

  messages_.clear();
  screen.tbDelete->click();
  EXPECT_TRUE(link_.sent.empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            QStringLiteral("Vous ne pouvez pas supprimer cette catégorie ou cet article car il a déjà été utilisé."));

  ASSERT_TRUE(screen.SelectEntry(11));
  messages_.clear();
  confirmAnswer_ = false;
  screen.tbDelete->click();
  EXPECT_TRUE(link_.sent.empty());
  confirmAnswer_ = true;
  screen.tbDelete->click();
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].command, 19);
  EXPECT_EQ(link_.sent[0].data, "<category_id>11</category_id>");
  // Questions are recorded in messages_ along with plain messages, so the last one is the
  // confirmation, naming the entry to be deleted.
  EXPECT_EQ(messages_.back(),
            QStringLiteral("Souhaitez-vous supprimer cette catégorie ou cet article Heure de conseil ?"));
}

TEST_F(CatalogueScreen, CaptionsFollowTheLanguage) {
  TfrmCategories& screen = Open();
  const struct {
    int language;
    const char *tree, *invoices, *button, *title;
  } cases[] = {{kLanguageEnglish, "Category/Article", "Invoice Reference", "New category", "Create Category"},
               {kLanguageFrench, "Catégorie/Article", "Référence facture", "Nouvelle catégorie", "Créer une catégorie"}};
  // The language changes while the screen is open, so captions already built must be refreshed.
  // French comes last, which also proves the way back from English.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    window_->SetLanguage(c.language);
    EXPECT_EQ(screen.treeModel->horizontalHeaderItem(0)->text(), QString::fromUtf8(c.tree));
    EXPECT_EQ(screen.lvInvoices->headerItem()->text(0), QString::fromUtf8(c.invoices));
    EXPECT_EQ(screen.tbCreate->accessibleName(), QString::fromUtf8(c.button));
    screen.tbCreate->click();
    EXPECT_EQ(screen.editor()->lblTitle->text(), QString::fromUtf8(c.title));
    // Cancelling leaves create mode, so the next pass opens the editor anew in the other language.
    screen.editor()->btnCancel->click();
  }
}

TEST_F(CatalogueScreen, SearchNarrowsTheTreeAndEveryControlIsNamed) {
  TfrmCategories& screen = Open();
  screen.edtSearch->setText(QStringLiteral("pain"));
  // The match ignores case, and "Produits" stays although its own name does not match, because its
  // article "Pain" needs a parent to hang from.
  ASSERT_EQ(screen.treeModel->rowCount(), 1);
  EXPECT_EQ(screen.treeModel->item(0)->rowCount(), 1);
  screen.edtSearch->clear();
  EXPECT_EQ(screen.treeModel->rowCount(), 2);
  ASSERT_TRUE(screen.SelectEntry(1));
  // Hidden controls are skipped in the loop, so an entry is started first to bring the editor's
  // controls into view.
  screen.tbCreate->click();
  for (QWidget* w : screen.findChildren<QWidget*>()) {
    // Header views derive from QAbstractItemView too, and are left out because they are part of a
    // table or tree, not controls of their own.
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractButton*>(w) ||
                         (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w));
    if (!control || !w->isVisible()) continue;
    // A button's caption is what a screen reader says of it.
    auto* button = qobject_cast<QAbstractButton*>(w);
    const QString said = !w->accessibleName().isEmpty() ? w->accessibleName() : button ? button->text() : QString();
    EXPECT_FALSE(said.isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
}


// F2 modifies, Ctrl+N creates an article, Ctrl+Shift+N a category, and Delete deletes. The
// category shortcut is pressed in the search box to show that it does not depend on the tree
// having the focus.
TEST_F(CatalogueScreen, KeysOfTheTreeOpenTheEditorAndDelete) {
  TfrmCategories& screen = Open();
  ASSERT_TRUE(screen.SelectEntry(11));
  QTest::keyClick(screen.dxTreeList1, Qt::Key_F2);
  ASSERT_TRUE(screen.editor()->isVisible());
  EXPECT_EQ(screen.mode(), kModeModify);
  // Each Cancel is needed before the next key, because the tree is disabled while the editor is
  // open and a disabled widget ignores key presses.
  screen.editor()->btnCancel->click();
  EXPECT_EQ(screen.mode(), kModeBrowse);
  QTest::keyClick(screen.dxTreeList1, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(screen.mode(), kModeCreateArticle);
  EXPECT_EQ(screen.editor()->lblCategorieValue->text(), QStringLiteral("Prestations"));
  screen.editor()->btnCancel->click();
  QTest::keyClick(screen.edtSearch, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(screen.mode(), kModeCreateCategory);
  screen.editor()->btnCancel->click();
  QTest::keyClick(screen.dxTreeList1, Qt::Key_Delete);
  // Exactly one request in total also proves that opening and cancelling the editor three times
  // sent nothing. The id shows that the selection stayed on 11 throughout.
  ASSERT_EQ(link_.sent.size(), 1u);
  EXPECT_EQ(link_.sent[0].data, "<category_id>11</category_id>");
}

// Over HTTP against the demo service: the ribbon opens the catalogue, a
// category and an article in it are created through the editor, and the
// service refuses to delete an entry the seeded invoices use even when the
// client is made to send it.
using LiveCatalogue = LiveShellTest;

TEST_F(LiveCatalogue, BuildsACatalogueAndKeepsUsedEntries) {
  // A non-empty variable means a server set from outside, whose catalogue this test must not
  // alter, so it runs only when the variable is unset or empty.
  if (!qEnvironmentVariableIsEmpty("VELMORA_LIVE_SERVER")) GTEST_SKIP() << "changes the catalogue";
  RegisterScreen(kScreenCategories, [](ShellServices& s) { return new TfrmCategories(s); });
  TfrmMain& w = Start();
  SignIn(QStringLiteral("menuiserie"), QStringLiteral("demo-abonne"));
  w.ribbon()->setCurrentPage(kPageFacturation);
  w.ribbon()->button(QStringLiteral("btnCategories"))->click();
  auto* screen = static_cast<TfrmCategories*>(w.screen(kScreenCategories));
  ASSERT_EQ(w.currentScreen(), screen);
  ASSERT_GT(screen->treeModel->rowCount(), 0);

  screen->tbCreate->click();
  TfrmCategoryEditor* editor = screen->editor();
  editor->edtLabel->insert(QStringLiteral("Escaliers & rampes"));
  // The rate is looked up by its caption because its position depends on the list the service
  // provides.
  editor->cbVAT->setCurrentIndex(editor->cbVAT->findText(QStringLiteral("10%")));
  QTest::keyClicks(editor->edtComment, QStringLiteral("ESC"));
  editor->btnRun->click();
  // The editor closes only once the service accepts, so this waits for the reply. Reading the
  // selected id earlier would give the entry selected before.
  ASSERT_TRUE(WaitFor([&] { return !editor->isVisible(); }));
  const int category = screen->SelectedEntryId();
  ASSERT_GT(category, 0);
  EXPECT_EQ(w.store().CategoryName(category), "Escaliers & rampes");

  // The category just created is still selected, which makes it the parent of the new article. The
  // parent_id check below relies on this.
  screen->tbCreateSub->click();
  editor->edtLabel->insert(QStringLiteral("Marche en chêne"));
  QTest::keyClicks(editor->edtRetailPrice, QStringLiteral("-3"));
  editor->btnRun->click();
  EXPECT_EQ(editor->messageLabel()->text(), QStringLiteral("Prixx unitaire non valide"));
  // setText replaces the refused "-3" entirely, whereas further key clicks would add to it.
  editor->edtRetailPrice->setText(QStringLiteral("89.90"));
  editor->cbArticleType->setCurrentIndex(0);
  editor->btnRun->click();
  ASSERT_TRUE(WaitFor([&] { return !editor->isVisible(); }));
  const TCategories* article = w.store().FindCategory(screen->SelectedEntryId());
  ASSERT_NE(article, nullptr);
  EXPECT_EQ(article->parent_id, category);
  EXPECT_EQ(article->retailPrice, "89.90");
  // No rate was chosen for the article, so 10 can only come from its category.
  EXPECT_DOUBLE_EQ(article->vat, 10.0);

  // A seeded article the invoices use: the screen refuses at once, and the
  // service too when the request is sent all the same.
  int used = 0;
  // Takes the first invoice line that names an article. Lines whose id2 is 0 are passed over, and
  // once used is set the condition keeps it from changing.
  for (const auto& invoice : w.store().invoiceList)
    for (const auto& line : invoice->jobs)
      if (used == 0 && line->id2 > 0) used = line->id2;
  ASSERT_GT(used, 0);
  ASSERT_TRUE(screen->SelectEntry(used));
  messages_.clear();
  screen->tbDelete->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Vous ne pouvez pas supprimer")));
  const size_t before = w.store().categoryList.size();
  // Sent directly through the window, bypassing the screen's own usage check, so the refusal that
  // follows comes from the service.
  ASSERT_TRUE(w.SendCommand(19, "<category_id>" + std::to_string(used) + "</category_id>"));
  // The refusal arrives asynchronously as an entry in the warning list, so the text and the
  // unchanged category count can be checked only after this wait.
  ASSERT_TRUE(WaitFor([&] { return !warningList.empty(); }));
  EXPECT_NE(warningList.front().text.find("utilisé dans un devis ou une facture"), std::string::npos);
  EXPECT_EQ(w.store().categoryList.size(), before);
}

}  // namespace
}  // namespace velmora::testing
