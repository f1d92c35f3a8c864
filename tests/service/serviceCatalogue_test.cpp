// The catalogue commands (17, 18, 19) on both stores, against the seeded
// demo firm: what a subscriber may change, the checks of names, rates,
// prices and units, and the refusal to delete an entry a document names.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "protocol/answer.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/serviceCore.h"
#include "tests/support/demoService.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Exercises catalogue commands 17 (create), 18 (modify) and 19 (delete) in process, handing
// envelopes straight to the service core. SetUp starts one demo firm per store on first use and
// points core_ at it for the running case. Send checks the answer's header and reads the returned
// catalogue into a Store, while Scalar and Run go to the database directly, to verify what was
// stored or to plant rows. Data stays between cases, so NewEntries gives a case a category and an
// article under a name of its own.
const DemoPasswords kPasswords;

// GoogleTest builds a new fixture object for each case, so the firms and their state are static to
// outlive it, indexed 0 for SQLite and 1 for PostgreSQL.
class ServiceCatalogue : public ::testing::TestWithParam<SqlBackend> {
 protected:
  static inline testing::DemoService demos[2];
  static inline fs::path dirs[2];
  static inline std::string failures[2];
  // Set before the start is tried, so a failing start runs once and later cases only repeat its
  // reason.
  static inline bool started[2] = {false, false};

  void SetUp() override {
    const int k = GetParam() == SqlBackend::Postgres ? 1 : 0;
    if (!started[k]) {
      started[k] = true;
      dirs[k] = fs::temp_directory_path() / ("velmora_catalogue_" + std::to_string(std::random_device()()) + (k ? "_pg" : ""));
      fs::remove_all(dirs[k]);
      ServiceConfig config;
      std::string why;
      if (k == 1) {
        // The cluster is shared, so this suite asks it for a database of its own. For SQLite,
        // config keeps its default dbPath.
        testing::PgCluster* cluster = testing::PgCluster::Shared(why);
        // The opening words are matched below to skip the case; changing them in one place only
        // would turn skips into failures.
        if (cluster == nullptr) failures[k] = "PostgreSQL cannot start here: " + why;
        if (cluster != nullptr) config.dbPath = cluster->CreateDatabase(why);
        // A running cluster that cannot create a database is a real failure: this text lacks the
        // prefix, so the case fails instead of being skipped.
        if (cluster != nullptr && config.dbPath.empty()) failures[k] = why;
      }
      if (failures[k].empty() && !demos[k].Start(dirs[k], why, config)) failures[k] = why;
    }
    if (failures[k].starts_with("PostgreSQL cannot start")) GTEST_SKIP() << failures[k];
    ASSERT_TRUE(failures[k].empty()) << failures[k];
    // Taken again in every SetUp, because the member belongs to the new fixture object.
    core_ = &demos[k].core();
  }

  // Stops the service before deleting its folder, and resets the flags so that a repeated run in
  // the same process starts over.
  static void TearDownTestSuite() {
    for (int k = 0; k < 2; ++k) {
      demos[k].Stop();
      if (!dirs[k].empty()) fs::remove_all(dirs[k]);
      started[k] = false;
      failures[k].clear();
    }
  }

  // The command as a login sends it (a manager working on `subscriber`);
  // the catalogue of a success is read into `store` as the client reads it.
  TAnswerHeader Send(const std::string& login, int command, const std::string& data, int subscriber = 0,
                     Store* store = nullptr, int* created = nullptr) {
    Session s;
    s.loginName = login;
    s.loginPassword = login.starts_with("gestionnaire") ? kPasswords.manager : kPasswords.subscriber;
    s.activeSubscriberId = subscriber;
    const ServiceReply reply = core_->HandleCommand(BuildEnvelope(s, nullptr, command, data));
    TAnswerHeader h;
    // No case expects this value, so an unparsed header is never mistaken for success, which is 0.
    h.code = -999;
    EXPECT_TRUE(ParseAnswerHeader(reply.body, h)) << reply.body.substr(0, 300);
    h.errMsg = Cp1252ToUtf8(h.errMsg);  // the message as the wire's bytes
    if (h.code == 0 && store != nullptr) {
      // The answer holds the whole catalogue, so the previous entries are dropped before it is
      // read.
      store->ClearCategories();
      int id = 0;
      EXPECT_TRUE(ParseCategories(*store, h.data, &id)) << store->parseErrorText;
      // The id of the entry created or changed. It is written only on success, so a caller's
      // initial 0 survives a refusal.
      if (created != nullptr) *created = id;
    }
    return h;
  }

  // Reads the first column of the first row, or -1 when there is no row. The parameter is bound as
  // text, which is why queries comparing it with an id cast it: PostgreSQL does not compare an
  // integer with text.
  long long Scalar(const std::string& sql, const std::string& param) {
    auto conn = core_->Pool().Acquire();
    SqlStatement q(*conn, sql);
    q.Bind(1, param);
    return q.Step() ? q.Int(0) : -1;
  }
  long long SubscriberId(const std::string& login) { return Scalar("SELECT id FROM subscribers WHERE login = ?", login); }
  // Nothing is bound here, so the text must be complete SQL; callers build it from their own
  // literals and ids.
  bool Run(const std::string& sql) {
    auto conn = core_->Pool().Acquire();
    SqlStatement q(*conn, sql);
    return q.Run();
  }

  // A new category at 20 % and an article in it for that login; their ids.
  std::pair<int, int> NewEntries(const std::string& login, const std::string& name) {
    Store store;
    int category = 0, article = 0;
    EXPECT_EQ(Send(login, 17, "<name>" + name + "</name><comment>T</comment><parent_id>0</parent_id><vat>20</vat>", 0,
                   &store, &category).code, 0);
    // A parent above 0 makes the entry an article. It sends no rate, as it takes its category's.
    EXPECT_EQ(Send(login, 17,
                   "<name>" + name + " article</name><comment></comment><retailprice>12.50</retailprice><parent_id>" +
                       std::to_string(category) + "</parent_id><unittype>3</unittype>",
                   0, &store, &article).code, 0);
    return {category, article};
  }

  // Points into the static firm of the current store and is not owned.
  ServiceCore* core_ = nullptr;
};

TEST_P(ServiceCatalogue, CreateModifyAndDeleteKeepTheCatalogueWhole) {
  Store store;
  int category = 0, article = 0;
  ASSERT_EQ(Send("boulangerie", 17, "<name>Traiteur &amp; co</name><comment>TRAI</comment><parent_id>0</parent_id>"
                 "<vat>10</vat>", 0, &store, &category).code, 0);
  ASSERT_GT(category, 0);
  // The price is sent with blanks around it and must come back as the text "6.80": trimmed, with
  // its last zero kept.
  ASSERT_EQ(Send("boulangerie", 17, "<name>Quiche</name><comment>Q1</comment><retailprice> 6.80 </retailprice>"
                 "<parent_id>" + std::to_string(category) + "</parent_id><unittype>1</unittype>", 0, &store,
                 &article).code, 0);
  const TCategories* a = store.FindCategory(article);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parent_id, category);
  EXPECT_EQ(a->retailPrice, "6.80");
  EXPECT_DOUBLE_EQ(a->vat, 10.0);  // the category's rate
  EXPECT_EQ(store.CategoryName(category), "Traiteur & co");

  // A new rate for the category reaches its articles.
  int changed = 0;
  // Only the category is named in this command; its article must go from 10 to 5.5 all the same.
  // The answer's id is that of the modified entry.
  ASSERT_EQ(Send("boulangerie", 18, "<name>Traiteur</name><comment>TRAI</comment><id>" + std::to_string(category) +
                 "</id><vat>5.5</vat>", 0, &store, &changed).code, 0);
  EXPECT_EQ(changed, category);
  EXPECT_DOUBLE_EQ(store.FindCategory(article)->vat, 5.5);

  // A category with an article is not deleted; once empty it is.
  const std::string deleteCategory = "<category_id>" + std::to_string(category) + "</category_id>";
  TAnswerHeader h = Send("boulangerie", 19, deleteCategory);
  EXPECT_EQ(h.code, kErrInvalid);
  EXPECT_NE(h.errMsg.find("contient encore des articles"), std::string::npos) << h.errMsg;
  // Command 19 takes the id of an article or of a category alike. Removing the article first is
  // what makes the category deletable.
  ASSERT_EQ(Send("boulangerie", 19, "<category_id>" + std::to_string(article) + "</category_id>", 0, &store).code, 0);
  ASSERT_EQ(Send("boulangerie", 19, deleteCategory, 0, &store).code, 0);
  EXPECT_EQ(store.FindCategory(category), nullptr);
  // Compares the parsed list with the table's count for this subscriber, which shows that a
  // delete's answer is the full catalogue.
  EXPECT_EQ(store.categoryList.size(),
            static_cast<size_t>(Scalar("SELECT COUNT(*) FROM categories WHERE subscriber_id = "
                                       "(SELECT id FROM subscribers WHERE login = ?)", "boulangerie")));
}

TEST_P(ServiceCatalogue, BadValuesAreRefusedInFrench) {
  const auto [category, article] = NewEntries("menuiserie", "Checks");
  const std::string c = std::to_string(category), a = std::to_string(article);
  // Each row has one bad value, and says is a part of the message that names it. Among the limits:
  // a 201-character name is one over the 200 allowed, "1,5" fails because prices take a decimal
  // point, and an article's id is refused as a parent.
  const struct {
    int command;
    std::string data;
    const char* says;
  } cases[] = {
      {17, "<name>  </name><parent_id>0</parent_id><vat>20</vat>", "libellé est obligatoire"},
      {17, "<name>X</name><parent_id>0</parent_id><vat>7</vat>", "n'est pas un taux connu"},
      {17, "<name>X</name><parent_id>0</parent_id>", "taux de TVA"},
      {17, "<name>X</name><parent_id>" + c + "</parent_id><retailprice>-1</retailprice>", "prix unitaire"},
      {17, "<name>X</name><parent_id>" + c + "</parent_id><retailprice>douze</retailprice>", "prix unitaire"},
      {17, "<name>X</name><parent_id>" + c + "</parent_id><retailprice>1</retailprice><unittype>9</unittype>",
       "unité"},
      {17, "<name>X</name><parent_id>" + a + "</parent_id><retailprice>1</retailprice>", "catégorie de cet article"},
      {18, "<name>X</name><id>" + a + "</id><retailprice>1,5</retailprice>", "prix unitaire"},
      {18, "<name>X</name><id>" + a + "</id><retailprice></retailprice>", "prix unitaire"},
      {18, "<name>X</name><id>" + a + "</id><retailprice>123456789012345678.50</retailprice>", "prix unitaire"},
      {18, "<name>" + std::string(201, 'x') + "</name><id>" + a + "</id><retailprice>1</retailprice>",
       "200 caractères"},
      {18, "<name>X</name><id>999999</id>", "n'existe pas"},
      {19, "<category_id>abc</category_id>", "manquant"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.data);
    const TAnswerHeader h = Send("menuiserie", t.command, t.data);
    // Only a positive code is required, as the rows are not refused for the same kind of reason.
    EXPECT_GT(h.code, 0);
    EXPECT_NE(h.errMsg.find(t.says), std::string::npos) << h.errMsg;
  }
  // Nothing of it was stored.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM categories WHERE name = ?", "X"), 0);
  // The article still has its first price. The count spans all subscribers, so it relies on this
  // being the first case to call NewEntries on that store. The quotes keep PostgreSQL from folding
  // the column name to lower case.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM categories WHERE \"retailPrice\" = ?", "12.50"), 1);
}

TEST_P(ServiceCatalogue, ASubscriberReachesOnlyItsOwnEntries) {
  const auto [category, article] = NewEntries("boulangerie", "Owned");
  const std::string c = std::to_string(category), a = std::to_string(article);
  // Another subscriber: the entries do not exist for it, and it cannot
  // file an article under them.
  for (const auto& [command, data] : std::initializer_list<std::pair<int, std::string>>{
           {18, "<name>Pris</name><id>" + a + "</id><retailprice>1</retailprice>"},
           {19, "<category_id>" + a + "</category_id>"},
           {17, "<name>Intrus</name><parent_id>" + c + "</parent_id><retailprice>1</retailprice>"}}) {
    SCOPED_TRACE(data);
    EXPECT_GT(Send("conseil", command, data).code, 0);
  }
  // Nor by naming the other subscriber in its envelope.
  const long long boulangerie = SubscriberId("boulangerie");
  EXPECT_EQ(Send("conseil", 19, "<category_id>" + a + "</category_id>", static_cast<int>(boulangerie)).code,
            kErrRight);
  // The group's manager works on it; the other group's cannot.
  EXPECT_EQ(Send("gestionnaire2", 19, "<category_id>" + a + "</category_id>", static_cast<int>(boulangerie)).code,
            kErrRight);
  Store store;
  // The same delete refused to the callers above now succeeds, so the article was still there and
  // only the caller made the difference.
  EXPECT_EQ(Send("gestionnaire", 19, "<category_id>" + a + "</category_id>", static_cast<int>(boulangerie), &store)
                .code,
            0);
  EXPECT_EQ(store.FindCategory(article), nullptr);
  // Deleting the article leaves its category in place.
  EXPECT_NE(store.FindCategory(category), nullptr);
}

TEST_P(ServiceCatalogue, AnEntryAnyDocumentNamesIsNotDeleted) {
  const long long sid = SubscriberId("conseil");
  const std::string s = std::to_string(sid);
  // Lines of every kind of document the subscriber keeps: an invoice of
  // the closed period (last year's), a proposal alone, and a seeded
  // invoice's own line naming only the category.
  const auto [c1, a1] = NewEntries("conseil", "Closed period");
  const auto [c2, a2] = NewEntries("conseil", "Proposal only");
  const auto [c3, a3] = NewEntries("conseil", "Category only");
  // Written by SQL to get an invoice dated 2001. Its number is what finds its id again just below.
  ASSERT_TRUE(Run("INSERT INTO invoices (subscriber_id, client_id, proposal_id, number, status, day_creation) "
                  "VALUES (" + s + ", 0, 0, 'F-ANCIENNE', 1, '2001-03-01')"));
  const long long oldInvoice = Scalar("SELECT id FROM invoices WHERE number = ?", "F-ANCIENNE");
  const long long proposal = Scalar("SELECT MIN(id) FROM proposals WHERE subscriber_id = CAST(? AS INTEGER)", s);
  // Takes an invoice tied to no proposal, and leaves out the one just inserted so that a seeded
  // one is used.
  const long long invoice =
      Scalar("SELECT MIN(id) FROM invoices WHERE proposal_id = 0 AND number <> 'F-ANCIENNE' AND subscriber_id = "
             "CAST(? AS INTEGER)", s);
  // Scalar gives -1 for no row, so these checks stop the case before lines are attached to a
  // document that does not exist.
  ASSERT_GT(oldInvoice, 0);
  ASSERT_GT(proposal, 0);
  ASSERT_GT(invoice, 0);
  // Kind 1 files the line under a proposal and 2 under an invoice; id1 names the category and id2
  // the article, with 0 for none.
  auto line = [&](int kind, long long owner, int id1, int id2) {
    return Run("INSERT INTO jobs (owner_kind, owner_id, details, num, amount, vat, id1, id2) VALUES (" +
               std::to_string(kind) + ", " + std::to_string(owner) + ", 'x', 1, 1, 20, " + std::to_string(id1) +
               ", " + std::to_string(id2) + ")");
  };
  ASSERT_TRUE(line(2, oldInvoice, c1, a1));
  ASSERT_TRUE(line(1, proposal, c2, a2));
  ASSERT_TRUE(line(2, invoice, c3, 0));
  // Categories c1, c2 and c3 still hold an article as well, yet the message must speak of
  // documents: that reason is reported ahead of "contient encore des articles".
  for (int id : {a1, c1, a2, c2, c3}) {
    SCOPED_TRACE(id);
    const TAnswerHeader h = Send("conseil", 19, "<category_id>" + std::to_string(id) + "</category_id>");
    EXPECT_EQ(h.code, kErrInvalid);
    EXPECT_NE(h.errMsg.find("utilisé dans un devis ou une facture"), std::string::npos) << h.errMsg;
  }
  // The article no line names goes.
  EXPECT_EQ(Send("conseil", 19, "<category_id>" + std::to_string(a3) + "</category_id>").code, 0);
  // The seeded catalogue is used by the seeded documents.
  const long long seeded = Scalar(
      "SELECT MIN(id2) FROM jobs WHERE owner_kind = 2 AND id2 > 0 AND owner_id IN "
      "(SELECT id FROM invoices WHERE subscriber_id = CAST(? AS INTEGER))", s);
  ASSERT_GT(seeded, 0);
  EXPECT_EQ(Send("conseil", 19, "<category_id>" + std::to_string(seeded) + "</category_id>").code, kErrInvalid);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceCatalogue, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const ::testing::TestParamInfo<SqlBackend>& p) {
                           return p.param == SqlBackend::Postgres ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
}  // namespace velmora
