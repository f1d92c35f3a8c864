// Bank commands on both stores, over HTTP against the seeded demo firm:
// who may import and delete, the rows an import refuses whole, the lines a
// delete spares, and the running balances after each change.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <random>
#include <string>

#include "bank/bankImport.h"
#include "protocol/answer.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/serviceCore.h"
#include "tests/support/demoService.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Drives the bank commands 81 (import), 82 (delete) and 83 (comment) as a client would: Send posts
// an envelope to the demo service and the client's parsers read the answer. SetUp starts the firm
// of the tested store on first use and later cases reuse it, so lines imported by one case are
// still there for the next. Cases therefore compare line counts with the one read at sign-in.
// Signing in also gives the subscriber id that a manager's commands need. A Send that refills a
// Store replaces its bank lines, so pointers taken from it earlier must not be used afterwards.
class ServiceBank : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // One demo firm per store for the suite; each case works on a subscriber
  // of its own.
  static inline testing::DemoService demos[2];
  // Index 0 is SQLite, 1 is PostgreSQL. An empty path means that the store's firm has not been
  // started yet.
  static inline fs::path folders[2];
  // Kept from the first start attempt, so later cases on that store report the same reason instead
  // of trying again.
  static inline std::string failures[2];
  // Filled in by StartOn; true turns the cases of that store into skips rather than failures.
  static inline bool missing[2] = {false, false};

  testing::DemoService& demo() { return demos[GetParam() == SqlBackend::Postgres ? 1 : 0]; }

  void SetUp() override {
    const int i = GetParam() == SqlBackend::Postgres ? 1 : 0;
    if (folders[i].empty()) {
      // The folder is set before the start is tried, so a failed start is not repeated by the next
      // case. The random number keeps test processes running side by side out of each other's
      // files.
      folders[i] = fs::temp_directory_path() / ("velmora_bank_" + std::to_string(std::random_device{}()));
      std::string why;
      // A failure without a reason gets a fixed text, because an empty entry in failures counts as
      // a successful start below.
      if (!demos[i].StartOn(GetParam(), folders[i], why, missing[i]))
        failures[i] = why.empty() ? "the demo service did not start" : why;
    }
    // This test comes before the assertion: a store marked missing may also have a failure text,
    // and would otherwise fail the case.
    if (missing[i]) GTEST_SKIP() << failures[i];
    ASSERT_TRUE(failures[i].empty()) << failures[i];
  }

  // The service is stopped before its folder is removed, so that it no longer works on those
  // files. Clearing the paths lets SetUp start fresh firms if the suite runs again in the same
  // process, as with --gtest_repeat.
  static void TearDownTestSuite() {
    for (int i = 0; i < 2; ++i) {
      demos[i].Stop();
      if (!folders[i].empty()) fs::remove_all(folders[i]);
      folders[i].clear();
      failures[i].clear();
      missing[i] = false;
    }
  }

  // Posts the command as that login (a manager working on `subscriber`) to
  // the service's HTTP front end; a success's bank lines are read into
  // `store` as the dispatcher reads them.
  TAnswerHeader Send(const std::string& login, int command, const std::string& data, int subscriber = 0,
                     Store* store = nullptr, const TFiscalPeriod* period = nullptr) {
    Session s;
    s.loginName = login;
    // Matching on the prefix gives "gestionnaire2" the manager password too.
    s.loginPassword = login.starts_with("gestionnaire") ? demo().passwords().manager : demo().passwords().subscriber;
    s.activeSubscriberId = subscriber;
    httplib::Client cli("127.0.0.1", demo().port());
    cli.set_read_timeout(60, 0);
    auto res = cli.Post("/vesk/index_v200.php", BuildEnvelope(s, period, command, data),
                        "text/xml; charset=iso-8859-1");
    TAnswerHeader h;
    // A code that no case expects, so an unreadable answer cannot pass for the success code 0.
    h.code = -999;
    EXPECT_TRUE(res);
    // EXPECT_TRUE only records the failure and lets the method run on; this return keeps the null
    // result from being dereferenced.
    if (!res) return h;
    EXPECT_TRUE(ParseAnswerHeader(res->body, h)) << res->body.substr(0, 300);
    // The expected messages in this file are UTF-8 literals, so the text is converted before it is
    // compared.
    h.errMsg = ServiceTextToUtf8(h.errMsg);
    // A refused command leaves the caller's store as it was, which lets cases go on using its
    // lines after a refusal.
    if (h.code == 0 && store != nullptr) {
      if (command == 1) {
        EXPECT_TRUE(ParseLoginSubscriber(*store, h.data)) << store->parseErrorText;
      } else {
        // The answer carries the full list of lines, not just the new ones, so the old list is
        // dropped first.
        store->ClearBankflows();
        EXPECT_TRUE(ParseBankflows(*store, h.data)) << store->parseErrorText;
      }
    }
    return h;
  }

  // Signs the subscriber in; its id, the store filled as after its login.
  int SignIn(const std::string& login, Store& store) {
    // EXPECT_EQ rather than ASSERT_EQ, since a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(Send(login, 1, "", 0, &store).code, 0);
    return store.currentSubscriber.id;
  }

  // Every line's balance is the previous one's plus its move, in the order
  // the lines are listed.
  static void ExpectRunningBalances(const Store& store) {
    // Starts at the second line because the first has no predecessor; a list of one line or none
    // passes unchecked, and the opening balance is not verified here.
    for (size_t i = 1; i < store.bankflowList.size(); ++i) {
      const TBankflow& before = *store.bankflowList[i - 1];
      const TBankflow& line = *store.bankflowList[i];
      // Half a cent of tolerance absorbs floating-point error. With 100.00 before and a debit of
      // 61.20, the line must show 38.80.
      EXPECT_NEAR(line.balance, before.balance + line.credit - line.debit, 0.005) << "line " << line.id;
    }
  }

  // Returns the first match in list order, or null. The store keeps ownership of the line.
  static const TBankflow* WithLabel(const Store& store, const std::string& label) {
    for (const auto& b : store.bankflowList)
      if (b->label == label) return b.get();
    return nullptr;
  }
};

std::string Rows(const std::vector<StatementLine>& lines) { return BuildRowsXml(lines).str(); }

StatementLine Line(DateTime date, std::string label, double debit, double credit, std::string comment = "") {
  StatementLine l;
  l.date1 = date;
  l.label = std::move(label);
  l.debit = debit;
  l.credit = credit;
  l.comment = std::move(comment);
  return l;
}

// Builds the row as raw text, so a case can send what a StatementLine cannot hold, such as "abc"
// for an amount or 30 February. Nothing is escaped: the label must already be valid XML.
std::string Row(const std::string& date, const std::string& label, const std::string& debit,
                const std::string& credit) {
  return "<row><date>" + date + "</date><label>" + label + "</label><debit>" + debit + "</debit><credit>" + credit +
         "</credit><comment></comment></row>";
}

TEST_P(ServiceBank, AnImportIsStoredWholeOrNotAtAll) {
  Store store;
  const int sub = SignIn("boulangerie", store);
  const size_t before = store.bankflowList.size();
  const std::string year = std::to_string(DemoYear());
  // A valid row placed ahead of a bad one shows that the good row is not stored either, and that
  // rows are numbered from 1: the blank label is reported as "ligne 2".
  const std::string good = Row(year + "-05-02", "VIR SEPA", "0", "10");
  const struct {
    const char* what;
    std::string data;
    const char* message;
  } refused[] = {
      {"a date outside the period", "<rows>" + good + Row(std::to_string(DemoYear() + 1) + "-01-01", "X", "1", "0") +
                                        "</rows>",
       "la date"},
      {"a day that does not exist", "<rows>" + Row(year + "-02-30", "X", "1", "0") + "</rows>",
       "Import refusé, aucune ligne bancaire n'a été enregistrée. ligne 1 : la date est illisible."},
      {"a blank label", "<rows>" + good + Row(year + "-05-03", "  ", "1", "0") + "</rows>",
       "Import refusé, aucune ligne bancaire n'a été enregistrée. ligne 2 : le libellé est vide."},
      {"an amount that is not a number", "<rows>" + Row(year + "-05-03", "X", "abc", "0") + "</rows>",
       "Import refusé, aucune ligne bancaire n'a été enregistrée. ligne 1 : le débit est illisible."},
      {"a negative amount", "<rows>" + Row(year + "-05-03", "X", "0", "-5") + "</rows>",
       "Import refusé, aucune ligne bancaire n'a été enregistrée. ligne 1 : le crédit est illisible."},
      {"no rows element", "<lines/>", "Les lignes bancaires à importer sont absentes."},
  };
  for (const auto& r : refused) {
    const TAnswerHeader h = Send("gestionnaire", 81, r.data, sub);
    EXPECT_EQ(h.code, kErrInvalid) << r.what;
    EXPECT_NE(h.errMsg.find(r.message), std::string::npos) << r.what << ": " << h.errMsg;
  }
  std::string tooMany = "<rows>";
  // The <= sends kMaxImportLines + 1 rows, one over the limit, and all of them valid on their own.
  for (int i = 0; i <= kMaxImportLines; ++i) tooMany += good;
  EXPECT_EQ(Send("gestionnaire", 81, tooMany + "</rows>", sub).code, kErrInvalid);
  // A second store filled by a new login shows what the service really holds; the first one was
  // not refilled by the refusals.
  Store unchanged;
  ASSERT_EQ(Send("boulangerie", 1, "", 0, &unchanged).code, 0);
  EXPECT_EQ(unchanged.bankflowList.size(), before);

  const DateTime may = EncodeDate(DemoYear(), 5, 2);
  // The ampersand, angle brackets and quotes must survive the XML builder, the service and the
  // parser unchanged.
  ASSERT_EQ(Send("gestionnaire", 81,
                 Rows({Line(may, "Dupont & Fils <SARL>", 0, 1250.5, "acompte \"mai\""), Line(may, "CB TOTAL", 61.2, 0)}),
                 sub, &store)
                .code,
            0);
  ASSERT_EQ(store.bankflowList.size(), before + 2);
  const TBankflow* dupont = WithLabel(store, "Dupont & Fils <SARL>");
  ASSERT_NE(dupont, nullptr);
  EXPECT_DOUBLE_EQ(dupont->credit, 1250.5);
  EXPECT_EQ(dupont->comment, "acompte \"mai\"");
  // An imported line starts with matched and source at 0, the state in which the delete command
  // accepts it.
  EXPECT_EQ(dupont->matched, 0);
  EXPECT_EQ(dupont->source, 0);
  ExpectRunningBalances(store);
}

TEST_P(ServiceBank, OnlyManagersImportAndDeleteAndAClosedPeriodRefusesBoth) {
  Store store;
  const int sub = SignIn("menuiserie", store);
  const std::string one = Rows({Line(EncodeDate(DemoYear(), 6, 1), "VIR", 0, 1)});
  // The loop ends on the last line with both fields at 0. Such a line could be deleted, so the
  // refusals below can only come from the caller's rights or the closed period.
  const TBankflow* free = nullptr;
  for (const auto& b : store.bankflowList)
    if (b->matched == 0 && b->source == 0) free = b.get();
  ASSERT_NE(free, nullptr);
  const std::string freeId = "<bankflow_id>" + std::to_string(free->id) + "</bankflow_id>";

  EXPECT_EQ(Send("menuiserie", 81, one).code, kErrRight);
  EXPECT_EQ(Send("menuiserie", 82, freeId).code, kErrRight);
  // Another group's manager reaches none of this subscriber's lines.
  EXPECT_EQ(Send("gestionnaire2", 81, one, sub).code, kErrRight);
  EXPECT_EQ(Send("gestionnaire2", 83, freeId + "<comment>x</comment>", sub).code, kErrRight);
  // The subscriber comments its own lines.
  EXPECT_EQ(Send("menuiserie", 83, freeId + "<comment>vu avec la banque</comment>").code, 0);

  ASSERT_GE(store.fiscalPeriodList.size(), 2u);
  const TFiscalPeriod* closed = store.fiscalPeriodList.front().get();
  ASSERT_EQ(closed->status, 1);
  // Dated on the first day of the closed period, so the date itself fits and only the closing can
  // refuse the import.
  EXPECT_EQ(Send("gestionnaire", 81, Rows({Line(closed->date_start, "VIR", 0, 1)}), sub, nullptr, closed).code,
            kErrClosed);
  EXPECT_EQ(Send("gestionnaire", 82, freeId, sub, nullptr, closed).code, kErrClosed);

  Store after;
  ASSERT_EQ(Send("menuiserie", 1, "", 0, &after).code, 0);
  // No command since sign-in refilled the first store, so it still has the original count.
  EXPECT_EQ(after.bankflowList.size(), store.bankflowList.size());
  EXPECT_EQ(after.FindBankflow(free->id)->comment, "vu avec la banque");
}

// A statement as a bank exports it, read by the client's reader, checked
// against the store, imported; then a line commented, one deleted, and a
// matched one refused.
TEST_P(ServiceBank, AStatementIsImportedCommentedAndPrunedOverHttp) {
  Store store;
  const int sub = SignIn("conseil", store);
  const size_t before = store.bankflowList.size();
  const std::string y = std::to_string(DemoYear());
  // Semicolons, decimal commas, a blank between thousands and CRLF line ends: "1 500,00" must be
  // read as 1500.
  const std::string csv = "Date;Libellé;Débit;Crédit\r\n"
                          "03/07/" + y + ";PRLV SEPA ORANGE;45,99;\r\n"
                          "04/07/" + y + ";VIR SEPA CLIENT DURAND & CIE;;1 500,00\r\n"
                          "05/07/" + y + ";CB LIBRAIRIE <CENTRALE>;23,40;\r\n";
  BankImport import;
  StatementError error;
  ASSERT_TRUE(ReadBankStatementBytes(csv, import, error)) << error.en;
  MarkForImport(store, import);
  ASSERT_EQ(import.CheckedCount(), 3);
  // The answer refills the store with the three new lines, which the second MarkForImport needs to
  // recognise them.
  ASSERT_EQ(Send("gestionnaire2", 81, BuildRowsXml(import).str(), sub, &store).code, 0);
  ASSERT_EQ(store.bankflowList.size(), before + 3);
  const TBankflow* durand = WithLabel(store, "VIR SEPA CLIENT DURAND & CIE");
  ASSERT_NE(durand, nullptr);
  EXPECT_DOUBLE_EQ(durand->credit, 1500);
  ExpectRunningBalances(store);

  // The same statement again: every line is a probable duplicate.
  MarkForImport(store, import);
  EXPECT_EQ(import.CheckedCount(), 0);

  const std::string id = "<bankflow_id>" + std::to_string(durand->id) + "</bankflow_id>";
  // Without a store argument the local lines keep their old comment; the new one is read from the
  // delete's answer further down.
  ASSERT_EQ(Send("gestionnaire2", 83, id + "<comment>Facture F-2031 &amp; acompte</comment>", sub).code, 0);
  const TBankflow* orange = WithLabel(store, "PRLV SEPA ORANGE");
  ASSERT_NE(orange, nullptr);
  // The id is copied into the request before the answer replaces the list, after which orange and
  // durand are no longer usable.
  ASSERT_EQ(Send("gestionnaire2", 82, "<bankflow_id>" + std::to_string(orange->id) + "</bankflow_id>", sub, &store)
                .code,
            0);
  EXPECT_EQ(WithLabel(store, "PRLV SEPA ORANGE"), nullptr);
  EXPECT_EQ(WithLabel(store, "VIR SEPA CLIENT DURAND & CIE")->comment, "Facture F-2031 & acompte");
  // The deleted line was a debit of 45.99, so the balances listed after it must have risen by that
  // amount.
  ExpectRunningBalances(store);

  const TBankflow* matched = nullptr;
  for (const auto& b : store.bankflowList)
    if (b->matched == 2) matched = b.get();
  ASSERT_NE(matched, nullptr);
  const size_t kept = store.bankflowList.size();
  // One refused line refuses the whole list.
  const TAnswerHeader h = Send("gestionnaire2", 82,
                               "<bankflow_id>" + std::to_string(WithLabel(store, "CB LIBRAIRIE <CENTRALE>")->id) + "," +
                                   std::to_string(matched->id) + "</bankflow_id>",
                               sub);
  EXPECT_EQ(h.code, kErrInvalid);
  EXPECT_EQ(h.errMsg, "Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées");
  Store after;
  ASSERT_EQ(Send("conseil", 1, "", 0, &after).code, 0);
  EXPECT_EQ(after.bankflowList.size(), kept);
}

TEST_P(ServiceBank, ADeleteSparesBankFedLinesAndNamesWhatItCannotFind) {
  Store store;
  const int sub = SignIn("boulangerie", store);
  ASSERT_EQ(Send("gestionnaire", 81, Rows({Line(EncodeDate(DemoYear(), 8, 1), "VIR EBICS", 0, 300)}), sub, &store)
                .code,
            0);
  const TBankflow* fed = WithLabel(store, "VIR EBICS");
  ASSERT_NE(fed, nullptr);
  {
    auto conn = demo().core().Pool().Acquire();
    // An import stores source 0, so the bank-fed state is written straight to the table. The
    // enclosing block destroys the statement and the connection handle before the next requests
    // are sent.
    SqlStatement u(*conn, "UPDATE bankflows SET source = 2 WHERE id = ?");
    u.Bind(1, static_cast<int64_t>(fed->id));
    ASSERT_TRUE(u.Run());
  }
  // A known but protected id is invalid, an unknown one is not found, and a list with a gap or
  // with nothing in it is refused as invalid rather than taken as nothing to do.
  const struct {
    std::string list;
    int code;
  } cases[] = {
      {std::to_string(fed->id), kErrInvalid},
      {"999999", kErrNotFound},
      {"12,,13", kErrInvalid},
      {"", kErrInvalid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Send("gestionnaire", 82, "<bankflow_id>" + c.list + "</bankflow_id>", sub).code, c.code) << c.list;
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceBank, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const ::testing::TestParamInfo<SqlBackend>& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must differ.
                           return p.param == SqlBackend::Postgres ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
}  // namespace velmora
