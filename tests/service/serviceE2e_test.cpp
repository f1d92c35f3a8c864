// End to end: the service runs on a free loopback port over a freshly seeded
// demo database; requests are built and answers read with the client's own
// core (envelope, answer header, parser, store), over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/md5.h"
#include "protocol/parser.h"
#include "protocol/requestData.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoLogo.h"
#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"
#include "tests/support/demoService.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Default-constructed once and alive until the process ends, which is why cases can keep c_str()
// pointers into it.
const DemoPasswords kPasswords;  // the documented demo defaults

// The same cases on each store: SQLite (a file) and PostgreSQL (a database
// on a throw-away server). Each store's service starts at its first case and
// serves the rest of the process's cases on it.
class ServiceE2E : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // What one store's service leaves behind between cases. The fixture object is new for each case,
  // so anything that must outlive a case sits here, one entry for SQLite and one for PostgreSQL.
  struct StoreRun {
    // Working directory handed to the service at start and deleted at teardown. Empty means the
    // store was never tried.
    fs::path dir;
    testing::DemoService demo;
    // Why the start did not succeed; empty while the service is usable. Later cases on the same
    // store read it instead of trying again.
    std::string failure;
    // Set at the first attempt, whether or not it succeeds.
    bool started;
  };
  // Index 0 is SQLite, index 1 PostgreSQL. Both stay alive until the whole suite is over, so cases
  // of the two stores may alternate freely.
  static inline StoreRun runs[2] = {};
  // This and the two pointers below name the store of the running case. SetUp points them again
  // each time, because the previous case may have used the other store.
  static inline fs::path dir;
  static inline ServiceCore* core = nullptr;
  static inline ServiceHttpServer* server = nullptr;

  // Starts the store's service on first use, then selects it for the case. GTEST_SKIP and FAIL
  // return from here and gtest then leaves out the test body, so a body can count on core and
  // server being set.
  void SetUp() override {
    StoreRun& run = runs[GetParam() == SqlBackend::Postgres ? 1 : 0];
    if (!run.started) {
      // Marked before anything can fail: a start that went wrong is not repeated for every later
      // case, which reports the recorded failure instead.
      run.started = true;
      // The "_pg" suffix keeps the two stores' files apart. Without shuffling, gtest's
      // random_seed() is 0, so the same name comes back from run to run and remove_all must clear
      // what an interrupted run left.
      run.dir = fs::temp_directory_path() /
                ("velmora_service_e2e_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 (GetParam() == SqlBackend::Postgres ? "_pg" : ""));
      fs::remove_all(run.dir);
      ServiceConfig config;
      // 65536 bytes, low enough for the refusal of an oversized upload to be tried with a small
      // body. Every file that a case expects to be accepted has to stay under it.
      config.maxUploadBytes = 64 * 1024;
      if (GetParam() == SqlBackend::Postgres) {
        std::string why;
        testing::PgCluster* cluster = testing::PgCluster::Shared(why);
        if (cluster == nullptr) {
          run.failure = "PostgreSQL cannot start here: " + why;
          GTEST_SKIP() << run.failure;
        }
        // For PostgreSQL, dbPath carries what CreateDatabase returned; an empty result means
        // failure, with the reason in why. For SQLite, dbPath keeps its default and Start gets the
        // directory.
        config.dbPath = cluster->CreateDatabase(why);
        if (config.dbPath.empty()) {
          run.failure = why;
          FAIL() << why;
        }
      }
      std::string error;
      if (!run.demo.Start(run.dir, error, config)) {
        run.failure = error;
        FAIL() << error;
      }
    }
    if (!run.failure.empty()) {
      // The prefix must match the text built above. It separates a machine where PostgreSQL cannot
      // run, whose cases are skipped, from a database or service that should have started and did
      // not, whose cases fail.
      if (run.failure.starts_with("PostgreSQL cannot start")) GTEST_SKIP() << run.failure;
      FAIL() << run.failure;
    }
    dir = run.dir;
    core = &run.demo.core();
    server = &run.demo.server();
  }

  // Runs once after the last case of both stores. Each service stops before its directory goes,
  // since files still in use cannot be deleted on every platform. Clearing the state lets a
  // repeated run in the same process, as with --gtest_repeat, start new services.
  static void TearDownTestSuite() {
    for (StoreRun& run : runs) {
      run.demo.Stop();
      if (!run.dir.empty()) fs::remove_all(run.dir);
      run.dir.clear();
      run.started = false;
      run.failure.clear();
    }
    core = nullptr;
    server = nullptr;
  }

  // Posts a body as it stands and returns the raw result, which tests false when no HTTP answer
  // came. Cases use it directly where success is answered with a file rather than an answer
  // header. Each call opens its own client, so no connection state passes between requests.
  static httplib::Result PostRaw(const std::string& body) {
    httplib::Client cli("127.0.0.1", server->Port());
    cli.set_read_timeout(60, 0);
    return cli.Post("/vesk/index_v200.php", body, "text/xml; charset=iso-8859-1");
  }

  // Lets the client's own BuildEnvelope sign and format the request from a throw-away session. A
  // null period names no fiscal period, and activeSubscriber matters for managers, who act on a
  // subscriber other than their own login.
  static std::string Envelope(const std::string& login, const std::string& password, int command,
                              const std::string& data = "", int activeSubscriber = 0,
                              const TFiscalPeriod* period = nullptr) {
    Session s;
    s.loginName = login;
    s.loginPassword = password;
    s.activeSubscriberId = activeSubscriber;
    return BuildEnvelope(s, period, command, data);
  }

  // Sends and reads the envelope; the header's code says how it went.
  static TAnswerHeader Send(const std::string& body) {
    // The code starts at -999 so that a request without an answer cannot pass for success, which
    // is 0, nor for the positive codes expected of unreadable requests. Refusals also travel with
    // HTTP status 200; only the header tells them apart. The checks are EXPECTs because ASSERT
    // cannot be used in a function that returns a value.
    TAnswerHeader h;
    h.code = -999;
    auto res = PostRaw(body);
    EXPECT_TRUE(res);
    if (!res) return h;
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(ParseAnswerHeader(res->body, h)) << res->body.substr(0, 300);
    return h;
  }

  // Runs a query with a single placeholder and returns the first column of its first row.
  // Parameters count from 1, columns from 0. Without a row it gives -1, which becomes a huge
  // number once cast to size_t and so never equals a list's size.
  static long long Count(const std::string& sql, long long param) {
    auto conn = core->Pool().Acquire();
    SqlStatement q(*conn, sql);
    q.Bind(1, static_cast<int64_t>(param));
    return q.Step() ? q.Int(0) : -1;
  }

  // Looks the id up in the database rather than in an answer, so that cases can name a subscriber
  // the signed-in account may not see. An unknown login gives 0.
  static int SubscriberId(const std::string& login) {
    auto conn = core->Pool().Acquire();
    SqlStatement q(*conn, "SELECT id FROM subscribers WHERE login = ?");
    q.Bind(1, login);
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
  }

  // Signs a subscriber in and fills the store the way the dispatcher does.
  static void SignIn(Store& store, const std::string& login, const std::string& password) {
    TAnswerHeader h = Send(Envelope(login, password, 1));
    ASSERT_EQ(h.code, 0) << h.errMsg;
    // The flag tells a manager's answer from a subscriber's, and the two have different parsers:
    // ParseLoginManager for the first, ParseLoginSubscriber for the second.
    ASSERT_FALSE(h.functionalSupport);
    ASSERT_TRUE(ParseLoginSubscriber(store, h.data)) << store.parseErrorText;
  }
};

// Amounts are compared as whole cents, because sums of doubles drift. Rounding matters as well:
// 0.29 * 100 is slightly under 29 in binary floating point, so a plain cast would give 28 where
// llround gives 29.
long long Cents(double v) { return std::llround(v * 100.0); }

TEST_P(ServiceE2E, EachSubscriberSignsInWithItsSeededData) {
  const std::pair<const char*, int> cases[] = {{"boulangerie", 0}, {"menuiserie", 6}, {"conseil", 7}};
  for (const auto& [login, accountingType] : cases) {
    SCOPED_TRACE(login);
    Store store;
    SignIn(store, login, kPasswords.subscriber);
    const int sid = SubscriberId(login);
    EXPECT_EQ(store.currentSubscriber.id, sid);
    EXPECT_EQ(store.currentSubscriber.login, login);
    EXPECT_EQ(store.currentSubscriber.password, "");  // never sent
    EXPECT_EQ(store.currentSubscriber.accounting_type, accountingType);
    ASSERT_EQ(store.fiscalPeriodList.size(), 2u);
    // The list runs from the older period to the newer: entry 0 is closed (status 1), and the
    // current one is open (status 0). Other cases rely on this order when they take entry 0 as the
    // closed period.
    EXPECT_EQ(store.fiscalPeriodList[0]->status, 1);
    ASSERT_NE(store.currentFiscalPeriod, nullptr);
    EXPECT_EQ(store.currentFiscalPeriod->status, 0);
    const int period = store.currentFiscalPeriod->id;

    // The expected sizes are counted in the database at this moment, not written down, so
    // documents added by other cases on the same store do not upset them. Lists up to the
    // proposals belong to the subscriber; bank lines, journal and match lines belong to the
    // current period alone.
    EXPECT_EQ(store.postList.size(), size_t(Count("SELECT COUNT(*) FROM posts WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.clientList.size(), size_t(Count("SELECT COUNT(*) FROM clients WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.categoryList.size(),
              size_t(Count("SELECT COUNT(*) FROM categories WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.scandocList.size(), size_t(Count("SELECT COUNT(*) FROM scandocs WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.docExtraInfoList.size(),
              size_t(Count("SELECT COUNT(*) FROM docinfo WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.invoiceList.size(), size_t(Count("SELECT COUNT(*) FROM invoices WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.proposalList.size(), size_t(Count("SELECT COUNT(*) FROM proposals WHERE subscriber_id = ?", sid)));
    EXPECT_EQ(store.bankflowList.size(),
              size_t(Count("SELECT COUNT(*) FROM bankflows WHERE fiscal_period_id = ?", period)));
    EXPECT_EQ(store.journalList.size(), size_t(Count("SELECT COUNT(*) FROM journal WHERE fiscal_period_id = ?", period)));
    EXPECT_EQ(store.matchLineList.size(),
              size_t(Count("SELECT COUNT(*) FROM match_lines WHERE fiscal_period_id = ?", period)));
    EXPECT_EQ(store.initialPostList.size(), 2u);
    EXPECT_EQ(store.budgetList.size(), 4u);
    EXPECT_EQ(store.vatRateList, (std::vector<std::string>{"0", "2.1", "5.5", "10", "20"}));
    EXPECT_EQ(store.folderList.size(), 8u);
    EXPECT_EQ(store.helpVersion, 1);
    // Lower bounds only: they make sure that the equalities above did not compare one empty list
    // with another.
    EXPECT_GE(store.accountCodeList.size(), 40u);
    EXPECT_GE(store.clientList.size(), 24u);
    EXPECT_GE(store.scandocList.size(), 30u);
    EXPECT_GE(store.bankflowList.size(), 20u);
  }
}

TEST_P(ServiceE2E, SeededBooksAgreeWithTheBank) {
  Store store;
  SignIn(store, "menuiserie", kPasswords.subscriber);
  long long debit = 0, credit = 0;
  // Double entry: over the whole journal, the debits must equal the credits to the cent.
  for (const auto& j : store.journalList) debit += Cents(j->debit), credit += Cents(j->credit);
  EXPECT_EQ(debit, credit);
  ASSERT_FALSE(store.matchLineList.empty());
  // A bank line may pay a document split over several types: the match
  // lines of a fully matched line add up to it, those of a partly matched
  // one to less.
  std::map<int, std::pair<long long, long long>> matchedOf;
  for (const auto& m : store.matchLineList) {
    const TBankflow* bank = store.FindBankflow(m->bankflow_id);
    ASSERT_NE(bank, nullptr);
    EXPECT_GT(bank->matched, 0);
    // Debit and credit are summed apart and added together below, so the comparison holds for
    // money going out and money coming in alike.
    matchedOf[bank->id].first += Cents(m->debit);
    matchedOf[bank->id].second += Cents(m->credit);
    const TScandoc* doc = store.FindScandoc(m->scandoc_id);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->status == 1 || doc->status == 2) << doc->id;
  }
  int partly = 0;
  for (const auto& [id, sums] : matchedOf) {
    const TBankflow* bank = store.FindBankflow(id);
    // For example, a bank line of 120.00 is 12000 cents. Match lines of 70.00 and 50.00 give 7000
    // + 5000 = 12000, as status 2 requires; the 70.00 alone gives 7000, which fits only status 1.
    const long long amount = Cents(bank->debit) + Cents(bank->credit), paid = sums.first + sums.second;
    if (bank->matched == 2) EXPECT_EQ(paid, amount) << id;
    if (bank->matched == 1) {
      ++partly;
      EXPECT_LT(paid, amount) << id;
    }
  }
  // The seed holds exactly one partly matched line for this subscriber. Without this count, the
  // check on partial matches could pass by never running.
  EXPECT_EQ(partly, 1);
  // The running balance of the bank lines follows their amounts.
  for (size_t i = 1; i < store.bankflowList.size(); ++i) {
    // Previous balance plus credit minus debit gives this line's balance: 1000.00 followed by a
    // debit of 84.20 is 100000 - 8420 = 91580 cents, or 915.80. This needs the list in statement
    // order, and the first line has no predecessor to be checked against.
    const auto& b = *store.bankflowList[i];
    EXPECT_EQ(Cents(store.bankflowList[i - 1]->balance) + Cents(b.credit) - Cents(b.debit), Cents(b.balance));
  }
}

TEST_P(ServiceE2E, ManagersAndSuperUserSignInWithTheirScope) {
  struct Case {
    const char* login;
    const char* password;
    int group;
    size_t subscribers;
    size_t groups;
  };
  // The super user belongs to group 0 and sees the three subscribers and two groups; the managers
  // split those between them, two subscribers in group 1 and one in group 2.
  const Case cases[] = {{"superviseur", kPasswords.superUser.c_str(), 0, 3, 2},
                        {"gestionnaire", kPasswords.manager.c_str(), 1, 2, 1},
                        {"gestionnaire2", kPasswords.manager.c_str(), 2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    TAnswerHeader h = Send(Envelope(c.login, c.password, 1));
    ASSERT_EQ(h.code, 0) << h.errMsg;
    EXPECT_TRUE(h.functionalSupport);
    EXPECT_EQ(h.appVer, 205);
    Store store;
    ASSERT_TRUE(ParseLoginManager(store, h.data)) << store.parseErrorText;
    EXPECT_EQ(store.signedInGroupId, c.group);
    EXPECT_EQ(store.subscriberList.size(), c.subscribers);
    EXPECT_EQ(store.groupList.size(), c.groups);
    EXPECT_FALSE(store.managerName.empty());
    EXPECT_EQ(store.nafCodeList.size(), 10u);
    EXPECT_EQ(store.folderList.size(), 8u);
    for (const auto& s : store.subscriberList) EXPECT_EQ(s->password, "");
  }
}

TEST_P(ServiceE2E, WrongPasswordOrSignatureIsRefused) {
  // Writes a request by hand so that the signed text and the command can disagree, which
  // BuildEnvelope would not produce. The text that passes is the command, a colon, the password
  // and a colon, here "1:<password>:" for a sign-in.
  auto signedBy = [](const std::string& login, const std::string& signed_text, int command) {
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><Request><login>" + login + "</login><cmd>" +
           std::to_string(command) + "</cmd><signature>" + DigestHex(signed_text) +
           "</signature><timestamp></timestamp><data></data></Request>";
  };
  // Four of these name boulangerie, one short of the five failures after which a login is locked.
  // One more could make the correct request at the end of the case fail too.
  const std::pair<const char*, std::string> cases[] = {
      {"wrong password", Envelope("boulangerie", "pas-le-bon", 1)},
      {"unknown login", Envelope("inconnu", kPasswords.subscriber, 1)},
      {"signature of another command", signedBy("boulangerie", "2:" + kPasswords.subscriber + ":", 1)},
      {"signature without the last colon", signedBy("boulangerie", "1:" + kPasswords.subscriber, 1)},
      {"manager with a subscriber's password", Envelope("gestionnaire", kPasswords.subscriber, 1)},
      {"empty signature", "<Request><login>boulangerie</login><cmd>1</cmd><signature></signature></Request>"}};
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    TAnswerHeader h = Send(body);
    EXPECT_EQ(h.code, kErrLogin);
    // The message is the same for an unknown login and a wrong password, so the answer does not
    // show which logins exist.
    EXPECT_EQ(h.errMsg, "Identifiant ou mot de passe incorrect.");
  }
  // The right signature in the same hand-made form passes.
  EXPECT_EQ(Send(signedBy("boulangerie", "1:" + kPasswords.subscriber + ":", 1)).code, 0);
}

TEST_P(ServiceE2E, UnreadableRequestsAreAnsweredNotCrashed) {
  // In turn: no body, no XML, a command that is not a number, a wrong root element, and bytes that
  // are not valid UTF-8, the encoding XML assumes when none is declared. Send also checks that
  // each still gets status 200 and a readable header.
  const std::string bodies[] = {"", "not xml", "<Request><cmd>abc</cmd></Request>", "<Other><cmd>1</cmd></Other>",
                                "<Request><cmd>1</cmd><login>\xFF\xFE</login></Request>"};
  for (const std::string& body : bodies) {
    TAnswerHeader h = Send(body);
    EXPECT_GT(h.code, 0) << body;
  }
}

TEST_P(ServiceE2E, ManagerOpensOnlyItsGroupsSubscribers) {
  // boulangerie is in gestionnaire's group and conseil in gestionnaire2's, so the four calls below
  // cover each manager with a subscriber inside and outside its scope.
  const int own = SubscriberId("boulangerie"), other = SubscriberId("conseil");
  // The subscriber is named twice, in the command's data and as the envelope's active subscriber.
  // The last check of the case names it in the envelope alone, which must be enough for a refusal.
  auto open = [](const char* login, int subscriber) {
    return Send(Envelope(login, kPasswords.manager, 105,
                         "<subscriber_id>" + std::to_string(subscriber) + "</subscriber_id>", subscriber));
  };
  TAnswerHeader h = open("gestionnaire", own);
  ASSERT_EQ(h.code, 0) << h.errMsg;
  Store store;
  ASSERT_TRUE(ParseLoginSubscriber(store, h.data)) << store.parseErrorText;
  EXPECT_EQ(store.currentSubscriber.legalname, "Boulangerie Martin SARL");
  EXPECT_GT(store.scandocList.size(), 0u);

  EXPECT_EQ(open("gestionnaire", other).code, kErrRight);
  EXPECT_EQ(open("gestionnaire2", own).code, kErrRight);
  EXPECT_EQ(open("gestionnaire2", other).code, 0);
  EXPECT_EQ(Send(Envelope("superviseur", kPasswords.superUser, 105,
                          "<subscriber_id>" + std::to_string(other) + "</subscriber_id>", other))
                .code,
            0);
  // A manager's data command on another group's subscriber, named only in the envelope.
  EXPECT_EQ(Send(Envelope("gestionnaire", kPasswords.manager, 99, "", other)).code, kErrRight);
}

TEST_P(ServiceE2E, SubscriberCannotCraftAManagersCommand) {
  const int own = SubscriberId("boulangerie"), other = SubscriberId("conseil");
  const std::string p = kPasswords.subscriber;
  struct Case {
    const char* what;
    std::string body;
  };
  // The second entry uses the subscriber's own id: command 105 is refused because of who sends it,
  // not because of what it points at. Commands 99 and 106 are open to subscribers, so there it is
  // the foreign id that brings the refusal.
  const Case cases[] = {
      {"open another subscriber", Envelope("boulangerie", p, 105,
                                           "<subscriber_id>" + std::to_string(other) + "</subscriber_id>", other)},
      {"open itself as a manager would", Envelope("boulangerie", p, 105,
                                                  "<subscriber_id>" + std::to_string(own) + "</subscriber_id>", own)},
      {"reload another subscriber's period", Envelope("boulangerie", p, 99, "", other)},
      {"close the fiscal period", Envelope("boulangerie", p, 150)},
      {"create a subscriber", Envelope("boulangerie", p, 102, "<login>x</login>")},
      {"create a group", Envelope("boulangerie", p, 101, "<groupname>x</groupname>")},
      {"another subscriber's logo", Envelope("boulangerie", p, 106, "<subs_id>" + std::to_string(other) + "</subs_id>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Send(c.body).code, kErrRight);
  }
  // A period id of another subscriber is refused too.
  const long long foreignPeriod = Count("SELECT MAX(id) FROM fiscal_periods WHERE subscriber_id = ?", other);
  // Command 99 is allowed here and the active subscriber is not overridden, so the period is
  // looked for among the caller's own and answered as invalid rather than as a missing right.
  // MAX(id) simply picks a period that really exists for the other subscriber.
  EXPECT_EQ(Send(Envelope("boulangerie", p, 99,
                          "<fiscal_period_id>" + std::to_string(foreignPeriod) + "</fiscal_period_id>"))
                .code,
            kErrInvalid);
}

TEST_P(ServiceE2E, PasswordChangeReplacesTheOldOne) {
  const std::string old = kPasswords.subscriber, fresh = "Nouveau-Mdp-2026";
  TAnswerHeader h = Send(Envelope("menuiserie", old, 200, "<newpassword>" + fresh + "</newpassword>"));
  ASSERT_EQ(h.code, 0) << h.errMsg;
  EXPECT_EQ(Send(Envelope("menuiserie", old, 1)).code, kErrLogin);
  EXPECT_EQ(Send(Envelope("menuiserie", fresh, 1)).code, 0);
  // A password made only of spaces counts as empty and leaves the current one in force.
  EXPECT_EQ(Send(Envelope("menuiserie", fresh, 200, "<newpassword>  </newpassword>")).code, kErrInvalid);
  // Stored sealed, never in clear.
  auto conn = core->Pool().Acquire();
  SqlStatement q(*conn, "SELECT password_sealed FROM accounts WHERE login = 'menuiserie'");
  ASSERT_TRUE(q.Step());
  EXPECT_EQ(q.Text(0).find(fresh), std::string::npos);
  // Puts the default back: the service and its database are shared, and other cases sign in to
  // this account with it.
  ASSERT_EQ(Send(Envelope("menuiserie", fresh, 200, "<newpassword>" + old + "</newpassword>")).code, 0);
}

// A multipart upload, read back as the client reads it.
TAnswerHeader Upload(int port, const std::string& envelope, const std::string& bytes, const std::string& field,
                     const std::string& name) {
  // Sends the file and the envelope as two parts of one form, the envelope in the field
  // "inputmessage". It stands outside the fixture, so the caller passes the port, and it uses the
  // same -999 start value as Send.
  httplib::Client cli("127.0.0.1", port);
  // The file part first, then the request, as the client's transport sends them.
  httplib::MultipartFormDataItems items = {{field, bytes, name, "image/gif"}, {"inputmessage", envelope, "", ""}};
  TAnswerHeader h;
  h.code = -999;
  auto res = cli.Post("/vesk/index_v200.php", items);
  EXPECT_TRUE(res);
  if (res) {
    EXPECT_TRUE(ParseAnswerHeader(res->body, h));
  }
  return h;
}

TEST_P(ServiceE2E, UploadedPdfDownloadsWithTheSameBytes) {
  Store store;
  SignIn(store, "boulangerie", kPasswords.subscriber);
  const std::string pdf = MakeSimplePdf({"Facture EDF", "Total : 84,20 €"});
  TAnswerHeader h = Upload(server->Port(),
                           Envelope("boulangerie", kPasswords.subscriber, 41, "<folder_id>2</folder_id>", 0,
                                    store.currentFiscalPeriod),
                           pdf, "scandoc", "C:\\Scans\\facture \xE9t\xE9 edf.pdf");  // Windows-1252, as sent
  ASSERT_EQ(h.code, 0) << h.errMsg;
  // The answer to an upload holds the full document list, not just the new entry. The old size is
  // noted and the list cleared first, so that exactly one more document can be expected.
  const size_t before = store.scandocList.size();
  store.ClearScandocs();
  int created = 0;
  ASSERT_TRUE(ParseScandocs(store, h.data, &created));
  ASSERT_GT(created, 0);
  EXPECT_EQ(store.scandocList.size(), before + 1);
  const TScandoc* doc = store.FindScandoc(created);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->status, 0);
  // Two changes to the name sent: the folder "C:\Scans\" is dropped, and each Windows-1252 byte E9
  // becomes the UTF-8 pair C3 A9.
  EXPECT_EQ(doc->name, "facture \xC3\xA9t\xC3\xA9 edf.pdf");
  ASSERT_NE(store.FindDocExtraInfo(created), nullptr);
  // The type comes from the folder_id 2 sent with the upload.
  EXPECT_EQ(store.FindDocExtraInfo(created)->doc_type, 2);

  // The synchronous download carries no fiscal period element.
  auto got = PostRaw(Envelope("boulangerie", kPasswords.subscriber, 42,
                              "<scandoc_id>" + std::to_string(created) + "</scandoc_id>"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, pdf);
  // Another subscriber cannot fetch it.
  TAnswerHeader refused = Send(Envelope("conseil", kPasswords.subscriber, 42,
                                        "<scandoc_id>" + std::to_string(created) + "</scandoc_id>"));
  // The answer is "not found" and not a missing right, so it does not reveal that a document with
  // this id exists for someone else.
  EXPECT_EQ(refused.code, kErrNotFound);
}

TEST_P(ServiceE2E, UploadsThatAreNotPdfFilesAreRefused) {
  Store store;
  SignIn(store, "conseil", kPasswords.subscriber);
  const long long before = Count("SELECT COUNT(*) FROM scandocs WHERE subscriber_id = ?", store.currentSubscriber.id);
  std::string big = MakeSimplePdf({"gros"});
  // 70 * 1024 = 71680 bytes of spaces, above the cap of 65536. They go in at offset 20, behind the
  // "%PDF-" mark, leaving the start and the end of the file as they were, so that size is the only
  // reason for refusal.
  big.insert(20, std::string(70 * 1024, ' '));  // over the test's 64 KiB cap, still a PDF
  const std::pair<const char*, std::string> cases[] = {
      {"jpeg", "\xFF\xD8\xFF\xE0 not a pdf at all, just bytes"},
      {"text", "Bonjour, ceci est un texte.\n"},
      {"pdf header without end", "%PDF-1.4\n1 0 obj << >> endobj\n"},
      {"empty", ""},
      {"too large", big}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(Upload(server->Port(),
                     Envelope("conseil", kPasswords.subscriber, 41, "<folder_id>0</folder_id>", 0,
                              store.currentFiscalPeriod),
                     bytes, "scandoc", "x.pdf")
                  .code,
              kErrInvalid);
  }
  // A refusal must leave nothing behind, so the number of documents is the same as before the five
  // attempts.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM scandocs WHERE subscriber_id = ?", store.currentSubscriber.id), before);
}

TEST_P(ServiceE2E, ClosedPeriodRefusesDeletingAndUploading) {
  Store store;
  SignIn(store, "boulangerie", kPasswords.subscriber);
  const TFiscalPeriod* closed = store.fiscalPeriodList[0].get();
  ASSERT_EQ(closed->status, 1);
  // Looks for a document that may normally be deleted: still in the basket, not yet marked deleted
  // and not tied to an invoice. The same one is first refused under the closed period and later
  // deleted under the open one, so only the period differs.
  const TScandoc* basket = nullptr;
  for (const auto& d : store.scandocList)
    if (d->status == 0 && !d->deleted && d->invoice_id == 0) basket = d.get();
  ASSERT_NE(basket, nullptr);
  const std::string del = "<scandoc_id>" + std::to_string(basket->id) + "</scandoc_id>";

  EXPECT_EQ(Send(Envelope("boulangerie", kPasswords.subscriber, 46, del, 0, closed)).code, kErrClosed);
  EXPECT_EQ(Upload(server->Port(), Envelope("boulangerie", kPasswords.subscriber, 41, "", 0, closed),
                   MakeSimplePdf({"x"}), "scandoc", "x.pdf")
                .code,
            kErrClosed);

  // A basket document dated in the closed year stays, even when the request
  // names the open period.
  const int sid = store.currentSubscriber.id;
  long long oldDoc = 0;
  {
    auto conn = core->Pool().Acquire();
    // Written straight into the table, since an upload into the closed year is refused. With a
    // demo year of 2026 the date is 2025-06-15, inside the closed period. The surrounding block
    // ends the use of the statement and connection before the service gets the next request.
    SqlStatement ins(*conn,
                     "INSERT INTO scandocs (subscriber_id, name, date_creation, status, number) VALUES (?, 'ancien.pdf', "
                     "?, 0, 999)");
    ins.Bind(1, sid).Bind(2, std::to_string(DemoYear() - 1) + "-06-15 10:00:00");
    ASSERT_TRUE(ins.Run());
    oldDoc = conn->LastInsertId();
  }
  EXPECT_EQ(Send(Envelope("boulangerie", kPasswords.subscriber, 46,
                          "<scandoc_id>" + std::to_string(oldDoc) + "</scandoc_id>", 0, store.currentFiscalPeriod))
                .code,
            kErrClosed);

  // In the open period the same basket document is deleted (marked so).
  TAnswerHeader ok = Send(Envelope("boulangerie", kPasswords.subscriber, 46, del, 0, store.currentFiscalPeriod));
  ASSERT_EQ(ok.code, 0) << ok.errMsg;
  Store after;
  ASSERT_TRUE(ParseScandocs(after, ok.data));
  ASSERT_NE(after.FindScandoc(basket->id), nullptr);
  // Deletion keeps the row: the document still comes back in the list, with its flag set.
  EXPECT_TRUE(after.FindScandoc(basket->id)->deleted);
  // A matched document is never deleted.
  const TScandoc* matched = nullptr;
  for (const auto& d : store.scandocList)
    if (d->status == 2) matched = d.get();
  ASSERT_NE(matched, nullptr);
  EXPECT_EQ(Send(Envelope("boulangerie", kPasswords.subscriber, 46,
                          "<scandoc_id>" + std::to_string(matched->id) + "</scandoc_id>", 0, store.currentFiscalPeriod))
                .code,
            kErrInvalid);
}

TEST_P(ServiceE2E, DownloadsOfTextsLogoAndGuide) {
  const std::string p = kPasswords.subscriber;
  auto whatsNew = PostRaw(Envelope("boulangerie", p, 300, "<ver>205</ver>"));
  ASSERT_TRUE(whatsNew);
  // rfind with position 0 can match only at the very start, so this tests for a prefix: the body
  // is the RTF text itself, with no answer header before it.
  EXPECT_EQ(whatsNew->body.rfind("{\\rtf1", 0), 0u);

  auto help = PostRaw(Envelope("boulangerie", p, 400));
  ASSERT_TRUE(help);
  Store store;
  EXPECT_EQ(LoadFolderHelpText(store, help->body), 1);
  EXPECT_EQ(store.folderHelpList.size(), 8u);

  const int sid = SubscriberId("boulangerie");
  auto logo = PostRaw(Envelope("boulangerie", p, 106, "<subs_id>" + std::to_string(sid) + "</subs_id>"));
  ASSERT_TRUE(logo);
  EXPECT_TRUE(LooksLikeJpeg(logo->body));
  // A manager of the group may fetch it for editing; the other group's may not.
  EXPECT_TRUE(LooksLikeJpeg(
      PostRaw(Envelope("gestionnaire", kPasswords.manager, 107, "<subs_id>" + std::to_string(sid) + "</subs_id>"))
          ->body));
  // Sent through Send, because a refusal comes as an answer header, whereas the successful calls
  // above return the bare JPEG.
  EXPECT_EQ(Send(Envelope("gestionnaire2", kPasswords.manager, 107, "<subs_id>" + std::to_string(sid) + "</subs_id>"))
                .code,
            kErrRight);

  httplib::Client cli("127.0.0.1", server->Port());
  auto guide = cli.Get("/kerbridge/GuideUtilisateur.pdf");
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->status, 200);
  EXPECT_TRUE(LooksLikePdf(guide->body));
}

TEST_P(ServiceE2E, LogoUploadAcceptsOnlyJpeg) {
  const int sid = SubscriberId("menuiserie");
  const std::string env =
      Envelope("gestionnaire", kPasswords.manager, 103, "<subs_id>" + std::to_string(sid) + "</subs_id>");
  EXPECT_EQ(Upload(server->Port(), env, MakeSimplePdf({"pas une image"}), "logo", "vesk_logo.jpg").code, kErrInvalid);
  // The length is given explicitly, because image data may hold zero bytes and a plain C string
  // would stop at the first.
  const std::string jpeg(reinterpret_cast<const char*>(kDemoLogoJpeg), sizeof kDemoLogoJpeg);
  TAnswerHeader h = Upload(server->Port(), env, jpeg, "logo", "vesk_logo.jpg");
  EXPECT_EQ(h.code, 0) << h.errMsg;
  auto back = PostRaw(Envelope("menuiserie", kPasswords.subscriber, 106, "<subs_id>" + std::to_string(sid) + "</subs_id>"));
  ASSERT_TRUE(back);
  // Uploaded by the manager and fetched by the subscriber, byte for byte the same: the picture is
  // stored without being encoded again.
  EXPECT_EQ(back->body, jpeg);
}

TEST_P(ServiceE2E, OtherCommandsAnswerNotSupportedYet) {
  for (int command : {31, 44, 131}) {
    TAnswerHeader h = Send(Envelope("boulangerie", kPasswords.subscriber, command, "<x>1</x>"));
    EXPECT_EQ(h.code, kErrUnsupported) << command;
    EXPECT_NE(h.errMsg.find("pas encore prise en charge"), std::string::npos) << command;
  }
  // A command number that means nothing gets the same code as those listed above.
  EXPECT_EQ(Send(Envelope("boulangerie", kPasswords.subscriber, 9999)).code, kErrUnsupported);
}

// A basket document of the demo and the open bank line of its amount,
// matched as the matching wizard sends it, then unmatched as the matched
// documents' view does.
TEST_P(ServiceE2E, MatchingABasketDocumentAndUndoingIt) {
  Store store;
  SignIn(store, "boulangerie", kPasswords.subscriber);
  // The last of the two periods is the open one; a match in the closed period would not be
  // accepted.
  const TFiscalPeriod* period = store.fiscalPeriodList.back().get();
  const TScandoc* doc = nullptr;
  const TBankflow* line = nullptr;
  const TProductAndServices* post = nullptr;
  for (const auto& d : store.scandocList) {
    const TDocExtraInfo* info = store.FindDocExtraInfo(d->id);
    if (doc || d->status != 0 || d->deleted || info == nullptr || info->transtype != 1) continue;
    for (const auto& p : store.postList) {
      // A post is a leaf when no post in the list names it as parent. Its code must also begin
      // with 6, the class of charges in the French chart of accounts, which fits a payment that
      // shows as a debit at the bank.
      bool leaf = true;
      for (const auto& c : store.postList) leaf &= c->parent_id != p->id;
      if (p->id == d->category_id && leaf && p->accountingCode.starts_with("6")) post = p.get();
    }
    for (const auto& b : store.bankflowList)
      if (post && b->matched == 0 && std::llround(b->debit * 100) == std::llround(info->amount * 100)) line = b.get();
    if (post && line) doc = d.get();
  }
  ASSERT_NE(doc, nullptr);
  const int docId = doc->id, lineId = line->id;
  const long long ttc = std::llround(line->debit * 100);
  // Takes the tax out of an amount that includes it: at 20 percent, 12000 cents give 12000 * 20 /
  // 120 = 2000 of tax. The net amount is sent as the difference, 10000, so the two always add up
  // to the bank line whatever the rounding.
  const long long vat = std::llround(ttc * post->vat / (100 + post->vat));
  // The date goes in twice with the same value. The ampersand in the name and the accent in the
  // comment also check that such text survives the trip as XML.
  const std::string data = RequestData()
                               .Text("accountingcode", post->accountingCode)
                               .Int("invoice_id", 0)
                               .Int("matching_type", 1)
                               .Int("scandoc_id", docId)
                               .Int("subtype_id", doc->subtype_id)
                               .Date("date", line->date1)
                               .Int("keep_in_basket", 0)
                               .Amount("amount", static_cast<double>(ttc - vat) / 100)
                               .Amount("vat", static_cast<double>(vat) / 100)
                               .Int("category_id", post->id)
                               .Int("bankflow_id", lineId)
                               .Text("name", "Facture & avoir")
                               .Text("comment", "Pointée")
                               .Date("date", line->date1)
                               .str();
  TAnswerHeader h = Send(Envelope("boulangerie", kPasswords.subscriber, 71, data, 0, period));
  ASSERT_EQ(h.code, 0) << h.errMsg;
  Store matched;
  ASSERT_TRUE(ParseMatchingRefresh(matched, h.data)) << matched.parseErrorText;
  EXPECT_EQ(matched.FindScandoc(docId)->status, 2);
  // The entries written for this document must balance among themselves and cover at least the
  // full amount paid. How many entries there are is left open.
  long long debit = 0, credit = 0;
  for (const auto& j : matched.journalList)
    if (j->scandoc_id == docId) {
      debit += std::llround(j->debit * 100);
      credit += std::llround(j->credit * 100);
    }
  EXPECT_EQ(debit, credit);
  EXPECT_GE(debit, ttc);
  for (const auto& b : matched.bankflowList)
    if (b->id == lineId) EXPECT_EQ(b->matched, 2);

  // Only the document is named; the service has to find the bank line and the journal entries that
  // belong to it. Afterwards all three are as they were before the match.
  h = Send(Envelope("boulangerie", kPasswords.subscriber, 72, RequestData().Int("scandoc_id", docId).str(), 0, period));
  ASSERT_EQ(h.code, 0) << h.errMsg;
  Store undone;
  ASSERT_TRUE(ParseMatchingRefresh(undone, h.data)) << undone.parseErrorText;
  EXPECT_EQ(undone.FindScandoc(docId)->status, 0);
  for (const auto& j : undone.journalList) EXPECT_NE(j->scandoc_id, docId);
  for (const auto& b : undone.bankflowList)
    if (b->id == lineId) EXPECT_EQ(b->matched, 0);
}

TEST_P(ServiceE2E, PeriodReloadCarriesWhatTheClientNeeds) {
  Store store;
  SignIn(store, "conseil", kPasswords.subscriber);
  TAnswerHeader h = Send(Envelope("conseil", kPasswords.subscriber, 99, "", 0, store.fiscalPeriodList[0].get()));
  ASSERT_EQ(h.code, 0) << h.errMsg;
  Store reloaded;
  ASSERT_TRUE(ParsePeriodRefresh(reloaded, h.data)) << reloaded.parseErrorText;
  const long long closedPeriod = store.fiscalPeriodList[0]->id;
  EXPECT_EQ(reloaded.bankflowList.size(),
            size_t(Count("SELECT COUNT(*) FROM bankflows WHERE fiscal_period_id = ?", closedPeriod)));
  // Sign-in delivered two of these; the reload of the single closed period brings one.
  EXPECT_EQ(reloaded.initialPostList.size(), 1u);
  for (const auto& b : reloaded.bankflowList) EXPECT_EQ(b->matched, 2);  // a closed period is fully matched
}

TEST_P(ServiceE2E, ASecondServerCannotTakeATakenPort) {
  // Shares the running core, so the port is the only thing the two servers compete for. Bind has
  // to report failure rather than share the port or move to another.
  ServiceHttpServer second(*core, false);
  EXPECT_FALSE(second.Bind("127.0.0.1", server->Port()));
  // The first one still answers.
  EXPECT_EQ(Send(Envelope("menuiserie", kPasswords.subscriber, 1)).code, 0);
}

TEST_P(ServiceE2E, TheProgramRefusesToStartOnATakenPort) {
  const fs::path db = dir / "second.sqlite", err = dir / "second.err";
  const std::string listen = "127.0.0.1:" + std::to_string(server->Port());
  // Paths are quoted because a temporary directory may contain spaces. Output and errors go to
  // separate files, so the message can be searched on its own. All of them lie in the store's
  // directory and disappear with it at teardown.
  std::string command = std::string("\"") + VELMORA_SERVICE_PROGRAM + "\" --listen " + listen + " --db \"" +
                        db.string() + "\" --demo --quiet > \"" + (dir / "second.out").string() + "\" 2> \"" +
                        err.string() + "\"";
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd /c takes off one pair of quotes
#endif
  // std::system returns only when the program has ended, so this also shows that it gave up
  // instead of going on to serve.
  EXPECT_NE(std::system(command.c_str()), 0);
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("cannot listen on " + listen + ": the port is already in use"), std::string::npos)
      << text.str();
  // It stopped before seeding the demo into its database.
  ServiceConfig config;
  // Opens the same file the program was given. With --demo it would have filled an empty database,
  // so an empty one shows that the port was tried first. This is an SQLite file in the PostgreSQL
  // run as well.
  config.dbPath = db.string();
  std::string error;
  auto other = ServiceCore::Open(config, error);
  ASSERT_TRUE(other) << error;
  EXPECT_TRUE(other->IsEmpty());
}

TEST_P(ServiceE2E, UpdateDownloadNeedsTheAccountSignature) {
  httplib::Client cli("127.0.0.1", server->Port());
  // This address signs "login:password", unlike the command envelope, and answers with plain HTTP
  // statuses: 403 for a wrong signature, while a right one gets past that check to the 404 below.
  httplib::Params bad = {{"login", "boulangerie"}, {"signature", DigestHex("boulangerie:faux")}};
  auto r1 = cli.Post("/vesk/updateAppNewVer.php", bad);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->status, 403);
  httplib::Params good = {{"login", "boulangerie"}, {"signature", DigestHex("boulangerie:" + kPasswords.subscriber)}};
  auto r2 = cli.Post("/vesk/updateAppNewVer.php", good);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->status, 404);  // no update configured for the demo
}

TEST_P(ServiceE2E, RepeatedFailuresLockTheLoginForAWhile) {
  // Five failures are the limit: each of them is still answered as an ordinary wrong password, and
  // the lock shows only on the correct attempt that follows. It leaves conseil refused for a time,
  // so cases that sign in as conseil belong above this one.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Send(Envelope("conseil", "devine-" + std::to_string(i), 1)).code, kErrLogin);
  // Now even the right password is refused, with the same message.
  TAnswerHeader h = Send(Envelope("conseil", kPasswords.subscriber, 1));
  EXPECT_EQ(h.code, kErrLogin);
  EXPECT_EQ(h.errMsg, "Identifiant ou mot de passe incorrect.");
  // Other accounts are not affected.
  EXPECT_EQ(Send(Envelope("menuiserie", kPasswords.subscriber, 1)).code, 0);
}

TEST_P(ServiceE2E, ASuccessClearsEarlierFailures) {
  // Four failures stay one below the limit, and the success resets the count. Were it not reset,
  // the second round's first failure would be the fifth and that round's sign-in would be refused.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Send(Envelope("gestionnaire2", "faux", 1)).code, kErrLogin);
    EXPECT_EQ(Send(Envelope("gestionnaire2", kPasswords.manager, 1)).code, 0) << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceE2E, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const ::testing::TestParamInfo<SqlBackend>& info) {
                           return info.param == SqlBackend::Postgres ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
}  // namespace velmora
