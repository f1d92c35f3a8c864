/*
 * Checks the rules behind the catalogue on a small in-memory store: listing and searching entries,
 * preparing the editor, validating what was typed, building the request text, finding the invoices
 * that use an entry and deciding whether it may be deleted. Categories and articles live in one
 * list and differ by parent_id, where 0 or -1 marks a category. PrepareEditor yields the editor
 * that ValidateEntry, BuildEntryXml and EntryCommand then take along with the store or the typed
 * values. The request texts are compared whole, so the order of the XML elements counts.
 */
#include "sales/catalogueRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "protocol/vdate.h"

namespace velmora {
namespace {

// Categories 1 "Prestations" (19.6 %) with articles 11, 12; category 2
// "Produits" (0 %) with article 21; an article 99 whose category is gone.
// VAT rates "0", "5.5", "19.6". A fiscal period from October 2012 to
// September 2013.
class CatalogueRules : public ::testing::Test {
 protected:
  void SetUp() override {
    store.vatRateList = {"0", "5.5", "19.6"};
    Entry(1, 0, "Prestations", 19.6);
    Entry(11, 1, "Heure de conseil", 0, "85", 3, "CONS");
    Entry(12, 1, "Déplacement", 0, "45.5", 7);
    Entry(2, -1, "Produits", 0);
    Entry(21, 2, "Pain", 0, "4.2", 1);
    Entry(99, 5, "Orphelin", 0, "1", 1);
    auto period = std::make_unique<TFiscalPeriod>();
    period->id = 7;
    period->date_start = EncodeDate(2012, 10, 1);
    period->date_end = EncodeDate(2013, 9, 30);
    store.fiscalPeriodList.push_back(std::move(period));
    // The list owns the period and the store gets a plain pointer to it, so the period is pushed
    // first; after the move the local pointer is empty.
    store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  }
  void Entry(int id, int parent, std::string name, double vat, std::string price = "", int unit = 0,
             std::string comment = "") {
    auto c = std::make_unique<TCategories>();
    c->id = id;
    c->parent_id = parent;
    c->name = std::move(name);
    c->vat = vat;
    c->retailPrice = std::move(price);
    c->unittype = unit;
    c->comment = std::move(comment);
    store.categoryList.push_back(std::move(c));
  }
  // id1 names the category and id2 the article; a line counts for num times amount.
  static std::unique_ptr<TProposalJob> Line(int id1, int id2, int num, double amount) {
    auto line = std::make_unique<TProposalJob>();
    line->id1 = id1;
    line->id2 = id2;
    line->num = num;
    line->amount = amount;
    line->vat = 19.6;
    return line;
  }
  // Status 1 stands for a numbered invoice and 0 for a provisional one; a proposal id other than 0
  // lets a provisional invoice draw its lines from that proposal.
  TInvoice& Invoice(int id, DateTime day, int status = 1, int proposal = 0) {
    auto inv = std::make_unique<TInvoice>();
    inv->id = id;
    inv->number = "F-" + std::to_string(id);
    inv->day_creation = day;
    inv->status = status;
    inv->proposal_id = proposal;
    return *store.AddInvoice(std::move(inv));
  }
  TProposal& Proposal(int id) {
    auto p = std::make_unique<TProposal>();
    p->id = id;
    store.proposalList.push_back(std::move(p));
    return *store.proposalList.back();
  }
  EntryEditor Editor(int mode, int selected) {
    auto e = PrepareEditor(store, mode, selected);
    // The helper returns a value, so a fatal ASSERT isn't possible here: a missing editor is
    // recorded as a failure and an empty one keeps the test going.
    EXPECT_TRUE(e.has_value());
    return e.value_or(EntryEditor{});
  }
  Store store;
};

TEST_F(CatalogueRules, TreeShowsCategoriesThenTheirArticles) {
  const auto rows = CatalogueRows(store);
  ASSERT_EQ(rows.size(), 5u);  // the orphan article appears nowhere
  // Rates are shown with two decimals (19.6 becomes "19.60") and prices as stored. The unit type
  // counts from 1: type 1 is "pièce", 3 "heure" and 7 "Km".
  const struct {
    int id;
    bool article;
    const char *vat, *price, *unit;
  } expected[] = {{1, false, "19.60", "", ""},
                  {11, true, "", "85", "heure"},
                  {12, true, "", "45.5", "Km"},
                  {2, false, "0.00", "", ""},
                  {21, true, "", "4.2", "pièce"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].isArticle, expected[i].article);
    EXPECT_EQ(rows[i].vat, expected[i].vat);
    EXPECT_EQ(rows[i].price, expected[i].price);
    EXPECT_EQ(rows[i].unit, expected[i].unit);
  }
}

TEST_F(CatalogueRules, SearchKeepsMatchesUnderTheirCategory) {
  // A matching article brings its category along, so that it has a row to stand under; a blank
  // search filters nothing.
  const struct {
    const char* search;
    std::vector<int> ids;
  } cases[] = {
      {"deplacement", {1, 12}},      // accents and case folded
      {"PRODUITS", {2, 21}},         // a category brings its articles
      {"cons", {1, 11}},             // the code
      {"4.2", {2, 21}},              // the price
      {"rien", {}},
      {"  ", {1, 11, 12, 2, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    std::vector<int> ids;
    for (const auto& row : CatalogueRows(store, c.search)) ids.push_back(row.id);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(CatalogueRules, NewArticleUnderASelectedArticleGoesIntoItsCategory) {
  // vatIndex is the position of the category's rate in vatRateList: 19.6 is at 2 and 0 at 0. The
  // article takes that rate from its category, so its VAT choice is disabled.
  const struct {
    int selected;
    int parent;
    const char* category;
    int vatIndex;
  } cases[] = {{11, 1, "Prestations", 2}, {1, 1, "Prestations", 2}, {21, 2, "Produits", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    const EntryEditor e = Editor(kModeCreateArticle, c.selected);
    EXPECT_TRUE(e.article);
    EXPECT_EQ(e.parentId, c.parent);
    EXPECT_EQ(e.categoryName, c.category);
    EXPECT_EQ(e.vatIndex, c.vatIndex);
    EXPECT_FALSE(e.vatEnabled);
    // The input holds label, VAT index, price, unit index and comment. Unit index 0 is sent as
    // unittype 1, and no vat element is sent for an article.
    const std::string data = BuildEntryXml(store, e, {"Forfait", 0, "10", 0, ""}).str();
    EXPECT_EQ(data, "<name>Forfait</name><comment></comment><retailprice>10</retailprice><parent_id>" +
                        std::to_string(c.parent) + "</parent_id><unittype>1</unittype>");
  }
  EXPECT_FALSE(PrepareEditor(store, kModeCreateArticle, 0).has_value());
  EXPECT_FALSE(PrepareEditor(store, kModeModify, 404).has_value());
}

TEST_F(CatalogueRules, EditorModesAndTheirRequests) {
  const EntryEditor create = Editor(kModeCreateCategory, 0);
  EXPECT_EQ(create.title.fr, "Créer une catégorie");
  // Label and comment are trimmed and the ampersand is escaped; VAT index 1 selects "5.5". A new
  // category sends parent_id 0 and no id.
  EXPECT_EQ(BuildEntryXml(store, create, {" Pâtisserie & co ", 1, "", -1, " P1 "}).str(),
            "<name>Pâtisserie &amp; co</name><comment>P1</comment><parent_id>0</parent_id><vat>5.5</vat>");
  EXPECT_EQ(EntryCommand(create), 17);

  const EntryEditor category = Editor(kModeModify, 1);
  EXPECT_EQ(category.title.fr, "Modifier une catégorie");
  EXPECT_EQ(category.label, "Prestations");
  EXPECT_TRUE(category.vatEnabled);
  EXPECT_EQ(category.vatIndex, 2);
  EXPECT_EQ(BuildEntryXml(store, category, {"Services", 2, "", -1, ""}).str(),
            "<name>Services</name><comment></comment><id>1</id><vat>19.6</vat>");
  EXPECT_EQ(EntryCommand(category), 18);

  const EntryEditor article = Editor(kModeModify, 11);
  EXPECT_EQ(article.title.fr, "Modifier un article");
  EXPECT_EQ(article.categoryName, "Prestations");
  EXPECT_EQ(article.price, "85");
  EXPECT_EQ(article.unitIndex, 2);
  EXPECT_EQ(article.comment, "CONS");
  EXPECT_EQ(BuildEntryXml(store, article, {"Heure", 2, "90.5", 2, "CONS"}).str(),
            "<name>Heure</name><comment>CONS</comment><id>11</id><retailprice>90.5</retailprice>"
            "<parent_id>1</parent_id><unittype>3</unittype>");
}

TEST_F(CatalogueRules, PriceIsCheckedWhenAnArticleIsCreatedOrModified) {
  // Accepted prices are plain digits with an optional decimal point, spaces around them being
  // ignored; signs, commas, exponents and inner spaces are refused. The last two rows differ by
  // one digit: 17 digits before the point pass, 18 do not.
  const struct {
    const char* price;
    bool valid;
  } prices[] = {{"0", true},     {"12", true},   {" 12.50 ", true}, {".5", true},  {"", false},
                {"abc", false},  {"-1", false},  {"12,5", false},   {"1.2.3", false}, {"12abc", false},
                {"1e3", false},  {"+3", false},  {".", false},      {"1 000", false},
                {"12345678901234567.50", true}, {"123456789012345678.50", false}};
  for (int mode : {kModeCreateArticle, kModeModify}) {
    const EntryEditor e = Editor(mode, 11);
    for (const auto& p : prices) {
      SCOPED_TRACE(std::to_string(mode) + " '" + p.price + "'");
      const auto problems = ValidateEntry(store, e, {"Heure", 2, p.price, 0, ""});
      if (p.valid) {
        EXPECT_TRUE(problems.empty());
      } else {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].field, EntryField::Price);
        EXPECT_EQ(problems[0].message.fr, "Prixx unitaire non valide");
      }
    }
  }
  // A category has no price to check.
  EXPECT_TRUE(ValidateEntry(store, Editor(kModeModify, 1), {"Services", 0, "abc", -1, ""}).empty());
}

TEST_F(CatalogueRules, LabelAndRateAreRequired) {
  // Both problems are reported together, label first: a label of spaces counts as missing, and
  // index -1 means that no rate is chosen.
  const auto problems = ValidateEntry(store, Editor(kModeCreateCategory, 0), {"   ", -1, "", -1, ""});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].message.en, "Libelle is required");
  EXPECT_EQ(problems[1].message.en, "TVA is required");
  // Text that cannot travel is refused before sending, not mangled.
  const auto control = ValidateEntry(store, Editor(kModeCreateCategory, 0), {"Bad\x01name", 0, "", -1, ""});
  ASSERT_EQ(control.size(), 1u);
  EXPECT_EQ(control[0].field, EntryField::Label);
}

TEST_F(CatalogueRules, PeriodInvoicesOfAnEntryAndTheirMonths) {
  // Invoice 1 (numbered) in November 2012 uses article 11 twice.
  TInvoice& a = Invoice(1, EncodeDateTime(2012, 11, 5, 14, 30, 0));
  // Two lines for article 11 give 2 x 85 + 1 x 85 = 255; the line for article 21 must stay out of
  // that sum.
  a.jobs.push_back(Line(1, 11, 2, 85));
  a.jobs.push_back(Line(1, 11, 1, 85));
  a.jobs.push_back(Line(2, 21, 10, 4.2));
  // A provisional credit note in March 2013 names the article with another category.
  TInvoice& b = Invoice(2, EncodeDate(2013, 3, 1), 0);
  b.invoice_type = 1;
  b.jobs.push_back(Line(2, 11, 1, 100));
  // A provisional invoice made from proposal 5 counts the proposal's lines.
  Proposal(5).jobs.push_back(Line(1, 11, 3, 10));
  // Dated on the period's last day, which still counts as inside.
  Invoice(3, EncodeDate(2013, 9, 30), 0, 5);
  // Outside the period: not listed.
  Invoice(4, EncodeDate(2011, 1, 1)).jobs.push_back(Line(1, 11, 1, 1));

  const auto rows = EntryInvoices(store, 11);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].caption, "F-1");
  EXPECT_EQ(rows[0].date, "05/11/2012 14:30:00");
  EXPECT_EQ(rows[0].amountText, "255.00");
  // For a provisional invoice the caption passes over the number field, here "F-2", and is built
  // from a letter and the id: A for the credit note, P for the plain invoice.
  EXPECT_EQ(rows[1].caption, "A_2");
  EXPECT_EQ(rows[1].date, "01/03/2013");
  EXPECT_EQ(rows[2].caption, "P_3");
  EXPECT_EQ(rows[2].amountText, "30.00");

  const EntryMonthFigures f = EntryMonths(store, 11, kLanguageFrench);
  // Index 0 is the period's first month, October, so November is 1, March 5 and September 11. The
  // lines figure counts invoice lines, not quantities: 2 and 1 units in November make two lines.
  EXPECT_EQ(f.labels[0], "oct.");
  EXPECT_EQ(f.labels[11], "sept.");
  EXPECT_EQ(f.lines[1], 2);  // November
  EXPECT_DOUBLE_EQ(f.amounts[1], 255.0);
  EXPECT_EQ(f.lines[5], 1);  // March
  EXPECT_EQ(f.lines[11], 1); // September
  EXPECT_EQ(EntryMonths(store, 11, kLanguageEnglish).labels[0], "Oct");
  // The category counts every line that names it.
  EXPECT_EQ(EntryInvoices(store, 2).size(), 2u);
}

TEST_F(CatalogueRules, AnEntryUsedByAnyDocumentCannotBeDeleted) {
  // Used only outside the current period, or only by a proposal: still in use.
  Invoice(4, EncodeDate(2011, 1, 1)).jobs.push_back(Line(2, 21, 1, 1));
  Proposal(6).jobs.push_back(Line(1, 12, 1, 1));
  // Article 21 and category 2 are held by the invoice line, article 12 and category 1 by the
  // proposal line; article 11 is used by neither, so it alone may go.
  const struct {
    int id;
    bool allowed;
  } cases[] = {{21, false}, {2, false}, {12, false}, {1, false}, {11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const DeleteCheck check = CheckEntryDelete(store, c.id, kLanguageFrench);
    EXPECT_EQ(check.allowed, c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(check.refusal.fr, msgYouCanNotDeleteThisCategory.fr);
    }
  }
  const DeleteCheck ok = CheckEntryDelete(store, 11, kLanguageFrench);
  EXPECT_EQ(ok.question, "Souhaitez-vous supprimer cette catégorie ou cet article Heure de conseil ?");
  EXPECT_EQ(ok.data, "<category_id>11</category_id>");
}

}  // namespace
}  // namespace velmora
