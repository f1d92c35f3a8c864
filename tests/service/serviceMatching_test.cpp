// Matching, entry and lettering (71) and their undoing (72) on both stores,
// in-process over the seeded demo firm: after each kind of operation the
// journal balances to the cent and the document and the bank lines are in
// the state their amounts give; what the screens refuse is refused; an
// undo gives back exactly the tables as they were.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/answer.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoSeed.h"
#include "service/recordTables.h"
#include "service/serviceCore.h"
#include "tests/support/demoPerStore.h"

namespace velmora {
namespace {

// Each test runs once per database backend. A test puts its own documents and bank lines straight
// into the tables, sends commands through the core as a client would, then checks both the
// sections that come back and the tables themselves.
class ServiceMatching : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // Static, so the demo services outlive the single test and are stopped only when the suite ends.
  // Tests therefore compare against a dump taken at their own start rather than against fixed
  // contents.
  static inline testing::DemoPerStore stores{"velmora_matching_"};

  testing::DemoService& demo() { return stores[GetParam()]; }

  // Two kinds of trouble are kept apart by the prefix of the message: a backend that cannot be
  // started here skips the test, while any other message is a real failure.
  void SetUp() override {
    const std::string& why = stores.Start(GetParam());
    if (why.starts_with(testing::DemoPerStore::kCannotStart)) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
  }
  static void TearDownTestSuite() { stores.Stop(); }

  struct Reply {
    TAnswerHeader h;
    // The sections the dispatcher reparses after 71 and 72.
    std::unique_ptr<Store> kept = std::make_unique<Store>();
    // Const although the store is not, so helpers and expectations can read it from any Reply. It
    // is filled only when the command succeeded, which is why tests assert code 0 before looking
    // up a document in it.
    Store& store() const { return *kept; }
  };

  // Sends one command as that login; a manager works on `subscriber`.
  // `period`: the fiscal period the envelope names (0: the latest).
  Reply Send(const std::string& login, int command, const std::string& data, long long subscriber = 0,
             long long period = 0) {
    Session s;
    s.loginName = login;
    // Logins that begin with "gestionnaire", the second manager's included, sign with the manager
    // password, and the others with the subscriber's.
    s.loginPassword = login.starts_with("gestionnaire") ? demo().passwords().manager : demo().passwords().subscriber;
    // 0 for a subscriber working on its own books; a manager gives the subscriber it acts for.
    s.activeSubscriberId = static_cast<int>(subscriber);
    TFiscalPeriod p;
    p.id = static_cast<int>(period);
    const ServiceReply reply = demo().core().HandleCommand(BuildEnvelope(s, period ? &p : nullptr, command, data));
    Reply r;
    EXPECT_TRUE(ParseAnswerHeader(reply.body, r.h));
    // The service's messages are not in UTF-8 on the wire. They are converted here so that they
    // compare equal to the accented literals in this file.
    r.h.errMsg = ServiceTextToUtf8(r.h.errMsg);
    // A refusal carries no sections to parse, so the store then stays empty. A success must parse
    // completely, or the test fails here with the parser's own text.
    if (r.h.code == 0) EXPECT_TRUE(ParseMatchingRefresh(r.store(), r.h.data)) << r.store().parseErrorText;
    return r;
  }

  // First column of the first row, or -1 when the query finds none. An id that was not found thus
  // reaches the service as -1 instead of stopping the test at this point. Parameters are bound
  // from 1, hence the shift from the vector's index.
  long long Scalar(const std::string& sql, std::vector<std::string> params = {}) {
    auto conn = demo().core().Pool().Acquire();
    SqlStatement q(*conn, sql);
    for (size_t i = 0; i < params.size(); ++i) q.Bind(static_cast<int>(i + 1), params[i]);
    return q.Step() ? q.Int(0) : -1;
  }
  long long Sub(const std::string& login) {
    return Scalar("SELECT ref_id FROM accounts WHERE login = ?", {login});
  }
  // The tests use status 0 for the period still open and 1 for a closed one; of several, the
  // latest by start date is taken.
  long long Period(long long sub, int status) {
    return Scalar("SELECT id FROM fiscal_periods WHERE subscriber_id = " + std::to_string(sub) +
                  " AND status = " + std::to_string(status) + " ORDER BY date_start DESC LIMIT 1");
  }
  // Looks among top-level posts only. With `leaf` the post must also have no sub-posts, since
  // those with some are refused for booking; tests of that refusal pass false to get one. Equal
  // codes are settled by the lowest id, so both backends choose alike.
  long long PostId(long long sub, const std::string& code, bool leaf = true) {
    return Scalar("SELECT id FROM posts p WHERE subscriber_id = " + std::to_string(sub) +
                      " AND \"accountingCode\" = ? AND parent_id = 0" +
                      (leaf ? " AND NOT EXISTS (SELECT 1 FROM posts c WHERE c.parent_id = p.id)" : "") +
                      " ORDER BY id LIMIT 1",
                  {code});
  }
  // `kind` is 1 for a supplier and 0 for a client, as the entry tests use it.
  long long Contact(long long sub, int kind) {
    return Scalar("SELECT id FROM clients WHERE subscriber_id = " + std::to_string(sub) +
                  " AND supplier = " + std::to_string(kind) + " ORDER BY id LIMIT 1");
  }

  // Writes the row directly, past the rules of the commands, so that a test can set up exactly the
  // state it needs. Values are text and must come in the order of the columns.
  long long Insert(const TableDef& table, std::vector<std::string> columns, std::vector<std::string> values) {
    auto conn = demo().core().Pool().Acquire();
    RowInserter ins(*conn, table, std::move(columns));
    return ins.Insert(values);
  }
  // A basket document, with its extra information when `amount` is given.
  long long NewDocument(long long sub, const std::string& amount = "", long long contact = 0) {
    // Counts on from one call to the next for the whole run, so documents made by different tests
    // do not share a number.
    static int number = 9000;
    // Status 0 and engage 0: a document that is neither matched nor entered. Without the second
    // insert it has no amount of its own, and matching then treats it differently.
    const long long id = Insert(ScandocTable(),
                                {"subscriber_id", "name", "subtype_id", "category_id", "date_creation", "status",
                                 "number", "engage", "date", "invoice_id"},
                                {std::to_string(sub), "Essai.pdf", "2", "0", Year() + "-06-01 10:00:00", "0",
                                 std::to_string(++number), "0", "", "0"});
    if (!amount.empty())
      Insert(DocinfoTable(),
             {"subscriber_id", "doc_id", "client_id", "name", "comment", "doc_type", "number", "amount", "vat",
              "date1", "date2", "transtype"},
             {std::to_string(sub), std::to_string(id), std::to_string(contact), "Facture essai", "", "2", "E-1",
              amount, "0", Year() + "-06-30", Year() + "-06-01", "1"});
    return id;
  }
  // Placed in the open period with nothing matched yet. One of the two sides is given as "0", and
  // the other one decides whether the line is a debit or a credit.
  long long NewBankLine(long long sub, const std::string& debit, const std::string& credit) {
    return Insert(BankflowTable(),
                  {"subscriber_id", "fiscal_period_id", "date1", "debit", "credit", "balance", "matched", "label"},
                  {std::to_string(sub), std::to_string(Period(sub, 0)), Year() + "-06-10", debit, credit, "0", "0",
                   "PRLV ESSAI"});
  }
  static std::string Year() { return std::to_string(DemoYear()); }
  // The value goes in as it is, without escaping, so it must not contain characters that mean
  // something in XML.
  static std::string E(const char* element, const std::string& value) {
    return "<" + std::string(element) + ">" + value + "</" + element + ">";
  }
  static std::string E(const char* element, long long value) { return E(element, std::to_string(value)); }

  // The matching wizard's request with a bank line, in its order.
  static std::string WithBank(long long doc, long long post, long long bank, const std::string& amount,
                              const std::string& vat, bool keep = false, bool avoir = false) {
    // `amount` is without tax and `vat` comes on top: "50" and "10" ask for 60 of the bank line.
    // The post travels as the category. The credit note mark is left out altogether unless wanted.
    const std::string day = Year() + "-06-10";
    return E("accountingcode", "613200") + E("invoice_id", 0) + E("matching_type", 1) + E("scandoc_id", doc) +
           E("subtype_id", 21) + E("date", day) + E("keep_in_basket", keep ? 1 : 0) + E("amount", amount) +
           E("vat", vat) + E("category_id", post) + E("bankflow_id", bank) + E("name", "Loyer juin") +
           E("comment", "Essai") + E("date", day) + (avoir ? E("avoir", 1) : "");
  }
  // The entry dialog's request for an invoice or credit note.
  static std::string Entry(long long doc, long long contact, int transtype, const std::string& posts,
                           const std::string& amounts, const std::string& vats, const std::string& number = "F-77",
                           const std::string& extra = "") {
    // A comma in `posts` is what selects the form with several posts. Amounts and taxes are then
    // comma lists in the same order, and the subtypes and accounting codes are written for exactly
    // two posts. `extra` slips in further elements, such as the cash box.
    const bool multi = posts.find(',') != std::string::npos;
    return E("matching_type", 4) + E("scandoc_id", doc) + E("name", "Saisie essai") + E("comment", "") +
           E("date", Year() + "-06-01") + (multi ? "" : E("category_id", posts) + E("subtype_id", 21)) + extra +
           E("transtype", transtype) + E("date1", Year() + "-07-01") + E("date2", Year() + "-06-01") +
           E("number", number) +
           (multi ? E("multi_post", 1) + E("amount", amounts) + E("vat", vats) + E("category_id", posts) +
                        E("subtype_id", "21,21") + E("accountingcode", "613200,606100")
                  : E("amount", amounts) + E("vat", vats) + E("accountingcode", "613200")) +
           E("invoice_id", 0) + E("client_id", contact) + E("code_of_contact", "X") + E("extra_info_id", 0);
  }
  // All amounts are sent as 0 and only the two ids matter, so what gets lettered has to come from
  // the service's own tables and not from the request.
  static std::string Lettering(long long doc, long long bank) {
    return E("matching_type", 5) + E("doc_id", doc) + E("invoice_id", 0) + E("saisie_credit", 0) +
           E("saisie_debit", 0) + E("lettrage_doc_credit", 0) + E("lettrage_doc_debit", 0) +
           E("lettrage_bank_credit", 0) + E("lettrage_bank_debit", 0) + E("lettrage_date", Year() + "-06-10") +
           E("bank_id", bank) + E("bank_credit", 0) + E("bank_debit", 0);
  }

  // Every row the operations touch, as text: what an undo must give back.
  std::string Dump(long long sub) {
    // Compared as one text before and after. Ordering by id makes the text repeatable, and the
    // number beside each query must equal the number of columns it selects. Rows the test adds for
    // this subscriber must exist before the first dump, or the comparison fails because of them.
    auto conn = demo().core().Pool().Acquire();
    std::string out;
    const std::pair<const char*, int> tables[] = {
        {"SELECT id, status, engage, subtype_id, category_id, name, comment, date FROM scandocs", 8},
        {"SELECT id, doc_id, client_id, name, comment, doc_type, number, amount, vat, date1, date2, transtype FROM "
         "docinfo", 12},
        {"SELECT id, matched, debit, credit FROM bankflows", 4},
        {"SELECT id, date, scandoc_id, category_id, debit, credit, vat, acc, date_lettrage FROM journal", 9},
        {"SELECT id, scandoc_id, bankflow_id, debit, credit FROM match_lines", 5}};
    for (const auto& [select, columns] : tables) {
      SqlStatement q(*conn, std::string(select) + " WHERE subscriber_id = ? ORDER BY id");
      q.Bind(1, static_cast<int64_t>(sub));
      while (q.Step()) {
        for (int c = 0; c < columns; ++c) out += q.Text(c) + "|";
        out += "\n";
      }
    }
    return out;
  }

  // Debits and credits of the document's journal rows, in cents.
  std::pair<long long, long long> Journal(const Store& store, long long doc) {
    // Each row is rounded to whole cents before it is added, so the totals can be compared
    // exactly; summing the floating amounts first could leave a tiny difference.
    long long debit = 0, credit = 0;
    for (const auto& j : store.journalList)
      if (j->scandoc_id == doc) debit += std::llround(j->debit * 100), credit += std::llround(j->credit * 100);
    return {debit, credit};
  }
  static const TScandoc* Doc(const Store& s, long long id) { return s.FindScandoc(static_cast<int>(id)); }
  // Null when the reply does not contain the line. Callers use the result at once, so they ask
  // only for lines the command has touched.
  static const TBankflow* Bank(const Store& s, long long id) {
    for (const auto& b : s.bankflowList)
      if (b->id == id) return b.get();
    return nullptr;
  }
};

TEST_P(ServiceMatching, MatchingWithABankLineBooksBalancedRowsAndUndoesExactly) {
  const long long sub = Sub("boulangerie");
  const long long post = PostId(sub, "613200"), supplier = Contact(sub, 1);
  // The document owes 120 and the bank line holds 200, so the two run out at different moments:
  // the document can be finished while the line stays partly matched.
  const long long doc = NewDocument(sub, "120", supplier), bank = NewBankLine(sub, "200", "0");
  const std::string before = Dump(sub);

  // 60 of the 120 owed: the document and the bank line are partly matched.
  Reply first = Send("boulangerie", 71, WithBank(doc, post, bank, "50", "10"));
  ASSERT_EQ(first.h.code, 0) << first.h.errMsg;
  EXPECT_EQ(Doc(first.store(), doc)->status, 1);
  EXPECT_EQ(Bank(first.store(), bank)->matched, 1);
  // 50 + 10 is 60, yet each side shows 120.00: with a contact on the document the sum is booked
  // once against the supplier's account and once more when that account is settled.
  EXPECT_EQ(Journal(first.store(), doc), std::make_pair(12000LL, 12000LL));  // through the supplier's account
  // The rest of the document and the bank line may take no more than is left.
  Reply tooMuch = Send("boulangerie", 71, WithBank(doc, post, bank, "120.01", "20"));
  // 120.01 + 20 is 140.01, one cent above the 140 left of the bank line after the first 60. The
  // figure in the message is that remainder, not the line's full 200.
  EXPECT_EQ(tooMuch.h.code, kErrInvalid);
  EXPECT_EQ(tooMuch.h.errMsg, "Le montant TTC est trop grand 140.00");
  // 50.01 + 9.99 must count as exactly 60, the remainder of the document. A comparison of raw
  // floating sums could miss by a fraction of a cent and leave the document open.
  Reply second = Send("boulangerie", 71, WithBank(doc, post, bank, "50.01", "9.99"));
  ASSERT_EQ(second.h.code, 0) << second.h.errMsg;
  EXPECT_EQ(Doc(second.store(), doc)->status, 2);
  EXPECT_EQ(Bank(second.store(), bank)->matched, 1);  // 120 of 200
  EXPECT_EQ(Journal(second.store(), doc), std::make_pair(24000LL, 24000LL));
  // Two matchings against the same bank line stay two separate match lines of 60; the second does
  // not merge into the first.
  int lines = 0;
  for (const auto& m : second.store().matchLineList)
    if (m->scandoc_id == doc) {
      ++lines;
      EXPECT_EQ(m->bankflow_id, bank);
      EXPECT_DOUBLE_EQ(m->debit, 60);
    }
  EXPECT_EQ(lines, 2);

  // Names only the document, and takes back both matchings in one go.
  Reply undo = Send("boulangerie", 72, E("scandoc_id", doc));
  ASSERT_EQ(undo.h.code, 0) << undo.h.errMsg;
  // The dump also holds the bank line's state and the document's extra information, so equality
  // means these went back too, and not just the journal.
  EXPECT_EQ(Dump(sub), before);
  EXPECT_EQ(Send("boulangerie", 72, E("scandoc_id", doc)).h.code, kErrInvalid);  // nothing left to undo
}

TEST_P(ServiceMatching, KeptInTheBasketAndCreditNotes) {
  const long long sub = Sub("boulangerie");
  const long long post = PostId(sub, "613200");
  // No amount is given, so nothing says what the document owes; the first matching alone would
  // finish it if it were not kept.
  const long long doc = NewDocument(sub), bank = NewBankLine(sub, "100", "0");
  // Without an amount of its own a document is matched whole, unless kept.
  Reply kept = Send("boulangerie", 71, WithBank(doc, post, bank, "50", "10", true));
  ASSERT_EQ(kept.h.code, 0) << kept.h.errMsg;
  EXPECT_EQ(Doc(kept.store(), doc)->status, 1);
  // A credit note goes the other way: the bank line has more left to match.
  const long long note = NewDocument(sub);
  // The note's 120 is more than the 40 left on the line, and more than the line itself. It is
  // accepted because a credit note frees room instead of using it.
  Reply avoir = Send("boulangerie", 71, WithBank(note, post, bank, "100", "20", false, true));
  ASSERT_EQ(avoir.h.code, 0) << avoir.h.errMsg;
  EXPECT_EQ(Doc(avoir.store(), note)->status, 2);
  // 120.00 on each side, counted once: this document has no contact, so there is no passage
  // through a supplier's account to double it.
  EXPECT_EQ(Journal(avoir.store(), note), std::make_pair(12000LL, 12000LL));
  const long long last = NewDocument(sub);
  // 133.33 + 26.67 is exactly the 160 then available, so the line must end up completely matched.
  Reply rest = Send("boulangerie", 71, WithBank(last, post, bank, "133.33", "26.67"));
  ASSERT_EQ(rest.h.code, 0) << rest.h.errMsg;  // 100 - 60 + 120 = 160 left
  EXPECT_EQ(Bank(rest.store(), bank)->matched, 2);
  // Undone from the oldest to the latest, which shows that one undo does not depend on the later
  // matchings of the same bank line having been removed first.
  for (long long d : {doc, note, last}) EXPECT_EQ(Send("boulangerie", 72, E("scandoc_id", d)).h.code, 0);
  // A document that was never matched has nothing to undo, and that is an error rather than a
  // silent success.
  Reply after = Send("boulangerie", 72, E("scandoc_id", NewDocument(sub)));
  EXPECT_EQ(after.h.code, kErrInvalid);
}

TEST_P(ServiceMatching, MatchingRefusals) {
  const long long sub = Sub("boulangerie"), other = Sub("menuiserie");
  const long long post = PostId(sub, "613200"), doc = NewDocument(sub), bank = NewBankLine(sub, "100", "0");
  const long long credit = NewBankLine(sub, "0", "100");
  // Taken before the table of cases, which itself creates rows. Those belong to the other
  // subscriber, so they do not show in this dump.
  const std::string before = Dump(sub);
  // A null message means that only the code is checked. Things of another subscriber answer "not
  // found", the same as things that do not exist, so a caller learns nothing about them.
  const struct {
    const char* what;
    std::string data;
    int code;
    const char* message;
  } cases[] = {
      {"above the bank line", WithBank(doc, post, bank, "90", "10.01"), kErrInvalid,
       "Le montant TTC est trop grand 100.00"},
      {"unreadable amount", WithBank(doc, post, bank, "1e3", "0"), kErrInvalid, "Montant non valide"},
      {"negative amount", WithBank(doc, post, bank, "-5", "0"), kErrInvalid, "Montant non valide"},
      {"an expense post with a credit line", WithBank(doc, post, credit, "50", "10"), kErrInvalid,
       "Vous avez sélectionné un poste qui correspond à un débit alors que la ligne bancaire est un crédit"},
      {"another subscriber's document", WithBank(NewDocument(other), post, bank, "50", "10"), kErrNotFound, nullptr},
      {"another subscriber's bank line", WithBank(doc, post, NewBankLine(other, "100", "0"), "50", "10"),
       kErrNotFound, nullptr},
      {"another subscriber's post", WithBank(doc, PostId(other, "613200"), bank, "50", "10"), kErrNotFound, nullptr},
      {"a post with sub-posts", WithBank(doc, PostId(sub, "607000", false), bank, "50", "10"), kErrInvalid,
       "Choisissez l'une des \"sous-poste\""},
      {"an account closed to matching", WithBank(doc, PostId(sub, "411000"), bank, "50", "10"), kErrInvalid,
       "Pointage impossible avec ce code comptable :411000"},
      {"no bank line", WithBank(doc, post, 0, "50", "10"), kErrNotFound, nullptr},
      {"a financial post without bank line",
       E("matching_type", 0) + E("scandoc_id", doc) + E("category_id", post) + E("date", Year() + "-06-10"),
       kErrInvalid, nullptr},
      {"an unknown kind", E("matching_type", 3) + E("scandoc_id", doc), kErrInvalid, nullptr},
  };
  for (const auto& c : cases) {
    Reply r = Send("boulangerie", 71, c.data);
    // The codes come from different checks, so each case changes one thing in a request that is
    // otherwise valid; the accepted request at the end of the test confirms that the base is good.
    EXPECT_EQ(r.h.code, c.code) << c.what << ": " << r.h.errMsg;
    if (c.message) EXPECT_EQ(r.h.errMsg, c.message) << c.what;
  }
  // A closed period refuses both commands; a manager reaches only its group.
  EXPECT_EQ(Send("boulangerie", 71, WithBank(doc, post, bank, "50", "10"), 0, Period(sub, 1)).h.code, kErrClosed);
  // This manager is not in charge of the subscriber, so the refusal is about rights although the
  // login and the request are in order.
  EXPECT_EQ(Send("gestionnaire2", 71, WithBank(doc, post, bank, "50", "10"), sub).h.code, kErrRight);
  EXPECT_EQ(Dump(sub), before);
  // The same request from the right manager goes through. It comes after the dump has been
  // compared, since it does change the tables.
  EXPECT_EQ(Send("gestionnaire", 71, WithBank(doc, post, bank, "50", "10"), sub).h.code, 0);
}

TEST_P(ServiceMatching, AnAdministrativePostArchivesTheDocument) {
  const long long sub = Sub("boulangerie");
  // A code made for this test: its folder number is the subtype the document must end up with, and
  // posts that carry the code are not financial ones.
  ASSERT_GT(Insert(AccountCodeTable(), {"code", "desc", "folder_id", "matching", "debOrCred", "vat"},
                   {"901000", "Engagements hors bilan", "83", "1", "0", "no"}), 0);
  const long long post = Insert(PostTable(), {"subscriber_id", "accountingCode", "parent_id", "name", "vat"},
                                {std::to_string(sub), "901000", "0", "Engagements", "0"});
  const long long doc = NewDocument(sub, "300");
  const long long other = NewDocument(sub), bank = NewBankLine(sub, "5", "0");
  // Taken once the documents and the bank line exist. The new code and post are in tables the dump
  // does not read.
  const std::string before = Dump(sub);
  // Matching type 0 with neither a bank line nor an amount: this files the document and books
  // nothing.
  const std::string data = E("accountingcode", "901000") + E("invoice_id", 0) + E("matching_type", 0) +
                           E("scandoc_id", doc) + E("subtype_id", 83) + E("category_id", post) +
                           E("name", "Caution") + E("comment", "Bail") + E("date", Year() + "-03-04");
  Reply r = Send("boulangerie", 71, data);
  ASSERT_EQ(r.h.code, 0) << r.h.errMsg;
  // Status 3 sets the archived document apart from one that is partly (1) or wholly (2) matched.
  // Its 300 never reach the journal, as the zero sums below show.
  EXPECT_EQ(Doc(r.store(), doc)->status, 3);
  EXPECT_EQ(Doc(r.store(), doc)->subtype_id, 83);
  EXPECT_EQ(r.store().FindDocExtraInfo(static_cast<int>(doc))->name, "Caution");
  EXPECT_EQ(Journal(r.store(), doc), std::make_pair(0LL, 0LL));
  // A bank line needs a financial post.
  EXPECT_EQ(Send("boulangerie", 71, WithBank(other, post, bank, "5", "0")).h.code, kErrInvalid);
  ASSERT_EQ(Send("boulangerie", 72, E("scandoc_id", doc)).h.code, 0);
  // Archiving replaced the subtype and the texts, so the undo must have found the earlier values
  // again to make the dumps equal.
  EXPECT_EQ(Dump(sub), before);
}

TEST_P(ServiceMatching, AnEntryIsLetteredInPartsThenUndoneWhole) {
  const long long sub = Sub("conseil");
  const long long supplier = Contact(sub, 1), doc = NewDocument(sub);
  const long long rent = PostId(sub, "613200"), energy = PostId(sub, "606100");
  // 50 + 100 + 30 makes up the 180 of the entry, while 40 is there to overshoot the last 30.
  const long long first = NewBankLine(sub, "50", "0"), second = NewBankLine(sub, "100", "0");
  const long long third = NewBankLine(sub, "40", "0"), exact = NewBankLine(sub, "30", "0");
  const std::string before = Dump(sub);

  // Two posts: 100 + 20 and 50 + 10, owed to the supplier.
  Reply entry = Send("conseil", 71, Entry(doc, supplier, 1, std::to_string(rent) + "," + std::to_string(energy),
                                          "100,50", "20,10"));
  ASSERT_EQ(entry.h.code, 0) << entry.h.errMsg;
  const TScandoc* d = Doc(entry.store(), doc);
  EXPECT_EQ(d->engage, 1);
  EXPECT_EQ(d->status, 1);
  // The entry alone books its 180.00 once. Lettering will add as much again, which is how the
  // total reaches 360.00 further down.
  EXPECT_EQ(Journal(entry.store(), doc), std::make_pair(18000LL, 18000LL));
  const TDocExtraInfo* info = entry.store().FindDocExtraInfo(static_cast<int>(doc));
  ASSERT_NE(info, nullptr);
  EXPECT_DOUBLE_EQ(info->amount, 180);
  EXPECT_EQ(info->name, "Saisie essai");  // on the extra information, the file keeps its name
  EXPECT_EQ(d->name, "Essai.pdf");
  EXPECT_EQ(info->number, "F-77");
  EXPECT_EQ(ToIsoDate(info->date1), Year() + "-07-01");  // the due date
  EXPECT_EQ(ToIsoDate(info->date2), Year() + "-06-01");  // the invoice date
  long long entered = 0;
  for (const auto& m : entry.store().matchLineList)
    if (m->scandoc_id == doc && m->bankflow_id == 0) entered += std::llround(m->debit * 100);
  EXPECT_EQ(entered, 18000);
  // An entered document is lettered, not matched.
  EXPECT_EQ(Send("conseil", 71, WithBank(doc, rent, first, "10", "0")).h.code, kErrInvalid);

  Reply part = Send("conseil", 71, Lettering(doc, first));
  ASSERT_EQ(part.h.code, 0) << part.h.errMsg;
  // Engage tells how far an entered document has come: 1 entered, 2 partly lettered, 3 settled.
  // The bank line of 50 is used up at the same time, hence its state 2.
  EXPECT_EQ(Doc(part.store(), doc)->engage, 2);
  EXPECT_EQ(Bank(part.store(), first)->matched, 2);
  // A whole bank line takes no more than what is left of a partly
  // lettered document.
  Reply rest = Send("conseil", 71, Lettering(doc, second));
  ASSERT_EQ(rest.h.code, 0) << rest.h.errMsg;
  EXPECT_EQ(Doc(rest.store(), doc)->engage, 2);  // 150 of 180
  Reply over = Send("conseil", 71, Lettering(doc, third));
  // 50 and 100 have been taken from 180. The refusal must leave that remainder alone, or the exact
  // 30 that follows would no longer fit.
  EXPECT_EQ(over.h.code, kErrInvalid);  // 40 above the 30 left
  EXPECT_EQ(over.h.errMsg.find("Lettrage impossible"), 0u);
  Reply whole = Send("conseil", 71, Lettering(doc, exact));
  ASSERT_EQ(whole.h.code, 0) << whole.h.errMsg;
  EXPECT_EQ(Doc(whole.store(), doc)->engage, 3);
  // The status becomes 2, wholly matched, only together with the last lettering; until then it
  // stayed at 1 from the entry.
  EXPECT_EQ(Doc(whole.store(), doc)->status, 2);
  EXPECT_EQ(Journal(whole.store(), doc), std::make_pair(36000LL, 36000LL));
  int letteringRows = 0;
  for (const auto& j : whole.store().journalList)
    if (j->scandoc_id == doc && j->vat == 3) {
      ++letteringRows;
      EXPECT_FALSE(j->date_lettrage.IsZero());
    }
  // Two rows for each of the three accepted letterings. The refused one of 40 must have left none,
  // and each row must carry its lettering date.
  EXPECT_EQ(letteringRows, 6);

  Reply undo = Send("conseil", 72, E("scandoc_id", doc));
  ASSERT_EQ(undo.h.code, 0) << undo.h.errMsg;
  // A single undo removes the three letterings and the entry beneath them, and sets the three bank
  // lines free.
  EXPECT_EQ(Dump(sub), before);
  // The document had no extra information before the entry, so the one the entry created must be
  // gone and not merely emptied.
  EXPECT_EQ(undo.store().FindDocExtraInfo(static_cast<int>(doc)), nullptr);
}

TEST_P(ServiceMatching, EntryThenUndoGivesTheTablesBack) {
  const long long sub = Sub("conseil");
  // Here the document already has extra information of its own, with 99 as its amount. The entry
  // replaces that by its own figures, so the undo has to bring the old ones back rather than
  // delete them.
  const long long client = Contact(sub, 0), doc = NewDocument(sub, "99", client);
  const long long bank = NewBankLine(sub, "0", "240");
  const std::string before = Dump(sub);
  // Asks for the post together with its sub-posts on purpose, by passing false. The refusal must
  // change nothing, as the same document is entered again just below.
  Reply entry = Send("conseil", 71, Entry(doc, client, 2, std::to_string(PostId(sub, "706000", false)), "200", "40"));
  // 706000 has sub-posts: an entry goes on one of them.
  EXPECT_EQ(entry.h.code, kErrInvalid);
  const long long sale = Scalar("SELECT id FROM posts WHERE subscriber_id = " + std::to_string(sub) +
                                " AND parent_id > 0 AND \"accountingCode\" = '706000' ORDER BY id LIMIT 1");
  // A client's invoice of 200 + 40, to be met by the bank credit of 240: the mirror image of the
  // supplier's case, with transaction type 2 and money coming in.
  entry = Send("conseil", 71, Entry(doc, client, 2, std::to_string(sale), "200", "40"));
  ASSERT_EQ(entry.h.code, 0) << entry.h.errMsg;
  EXPECT_EQ(Journal(entry.store(), doc), std::make_pair(24000LL, 24000LL));
  Reply lettered = Send("conseil", 71, Lettering(doc, bank));
  ASSERT_EQ(lettered.h.code, 0) << lettered.h.errMsg;
  EXPECT_EQ(Doc(lettered.store(), doc)->engage, 3);
  EXPECT_EQ(Bank(lettered.store(), bank)->matched, 2);
  ASSERT_EQ(Send("conseil", 72, E("scandoc_id", doc)).h.code, 0);
  EXPECT_EQ(Dump(sub), before);
}

TEST_P(ServiceMatching, EntryRefusals) {
  const long long sub = Sub("conseil");
  const long long client = Contact(sub, 0), supplier = Contact(sub, 1), doc = NewDocument(sub);
  const std::string rent = std::to_string(PostId(sub, "613200"));
  const std::string before = Dump(sub);
  // Each case is refused with the same code, so the message is what tells the reasons apart. A
  // null one leaves the wording open.
  const struct {
    const char* what;
    std::string data;
    const char* message;
  } cases[] = {
      {"a client's invoice on an expense", Entry(doc, client, 2, rent, "100", "20"),
       "Le type de transaction requiert un poste de vente"},
      {"a supplier's invoice from a client", Entry(doc, client, 1, rent, "100", "20"),
       "Le type de contact (Client ou Fournisseur) ne correspond pas au type de transaction"},
      {"no number", Entry(doc, supplier, 1, rent, "100", "20", "  "), "Numéro (de facture) is empty"},
      {"no contact", Entry(doc, 0, 1, rent, "100", "20"), "Contact doit être sélectionné"},
      {"no amount", Entry(doc, supplier, 1, rent, "0", "0"), "Montant TTC incorrect"},
      {"unreadable amount", Entry(doc, supplier, 1, rent, "douze", "0"), "Montant TTC incorrect"},
      {"lists of unequal length", Entry(doc, supplier, 1, rent + "," + rent, "10,20", "2"), nullptr},
      {"a client's cash box for a supplier", Entry(doc, supplier, 1, rent, "100", "20", "F-1", E("caisse", 1)),
       nullptr},
  };
  for (const auto& c : cases) {
    Reply r = Send("conseil", 71, c.data);
    EXPECT_EQ(r.h.code, kErrInvalid) << c.what << ": " << r.h.errMsg;
    if (c.message) EXPECT_EQ(r.h.errMsg, c.message) << c.what;
  }
  EXPECT_EQ(Dump(sub), before);
  // Paid from the cash box: entered and settled at once, balanced.
  Reply cash = Send("conseil", 71, Entry(doc, supplier, 1, rent, "100", "20", "F-1", E("caisse", 3)));
  // 120 is booked as an entry and 120 again as its settlement, which gives 240.00 on each side
  // without any bank line. Engage therefore jumps straight to 3.
  ASSERT_EQ(cash.h.code, 0) << cash.h.errMsg;
  EXPECT_EQ(Doc(cash.store(), doc)->engage, 3);
  EXPECT_EQ(Journal(cash.store(), doc), std::make_pair(24000LL, 24000LL));
  // A document can be entered once only; to change it, the entry has to be undone first, as the
  // next step does.
  EXPECT_EQ(Send("conseil", 71, Entry(doc, supplier, 1, rent, "100", "20")).h.code, kErrInvalid);  // entered once
  ASSERT_EQ(Send("conseil", 72, E("scandoc_id", doc)).h.code, 0);
  EXPECT_EQ(Dump(sub), before);
}

TEST_P(ServiceMatching, SeveralBankLinesOrSeveralDocuments) {
  const long long sub = Sub("conseil");
  const long long supplier = Contact(sub, 1);
  const std::string rent = std::to_string(PostId(sub, "613200"));
  // Makes a document and enters it for the supplier, ready for lettering. It checks with EXPECT
  // because it has to return the id.
  auto entered = [&](const std::string& ht, const std::string& vat) {
    const long long doc = NewDocument(sub);
    EXPECT_EQ(Send("conseil", 71, Entry(doc, supplier, 1, rent, ht, vat)).h.code, 0);
    return doc;
  };
  // One document of 120 settled by 70 + 50.
  const long long one = entered("100", "20");
  // 70 + 50 meets the 120 exactly, while 70 + 49.99 stays one cent short.
  const long long b1 = NewBankLine(sub, "70", "0"), b2 = NewBankLine(sub, "50", "0"), b3 = NewBankLine(sub, "49.99", "0");
  const std::string head = E("matching_type", 5) + E("multi_lettrage", 1);
  // The lists belong together by position: one date, one credit and one debit for each bank line,
  // against a single document. The amounts of the lines are sent as 0, so the sums that decide are
  // the stored ones.
  auto multi1 = [&](const std::string& banks) {
    return head + E("lettrage_date", Year() + "-06-10,") + E("bank_id", banks) + E("bank_credit", "0,0") +
           E("bank_debit", "0,0") + E("invoice_id", 0) + E("doc_id", one) + E("saisie_credit", 0) +
           E("saisie_debit", 120);
  };
  // With several lines the sum must equal what the document owes. A remainder of one cent is
  // refused here, whereas a single line may settle a part.
  EXPECT_EQ(Send("conseil", 71, multi1(std::to_string(b1) + "," + std::to_string(b3))).h.code, kErrInvalid);
  // The same line named twice is refused; otherwise its 70 would be counted as 140.
  EXPECT_EQ(Send("conseil", 71, multi1(std::to_string(b1) + "," + std::to_string(b1))).h.code, kErrInvalid);
  Reply r1 = Send("conseil", 71, multi1(std::to_string(b1) + "," + std::to_string(b2)));
  ASSERT_EQ(r1.h.code, 0) << r1.h.errMsg;
  EXPECT_EQ(Doc(r1.store(), one)->engage, 3);
  EXPECT_EQ(Bank(r1.store(), b1)->matched, 2);
  EXPECT_EQ(Bank(r1.store(), b2)->matched, 2);
  // The entry's 120 plus the lettering's 120, however many bank lines shared it.
  EXPECT_EQ(Journal(r1.store(), one), std::make_pair(24000LL, 24000LL));

  // Two documents of 60.10 and 60.20 settled by one line of 120.30.
  const long long d1 = entered("50.10", "10"), d2 = entered("50.20", "10");
  const long long line = NewBankLine(sub, "120.30", "0");
  // The other way round: lists of documents against a single bank line. The line's amount in the
  // request is fixed at 120.3 whatever line is passed, so a refusal below must come from the
  // stored line.
  auto multi2 = [&](long long bank) {
    return E("matching_type", 5) + E("multi_lettrage", 2) + E("doc_id", std::to_string(d1) + "," + std::to_string(d2)) +
           E("saisie_credit", "0,0") + E("saisie_debit", "60.1,60.2") + E("lettrage_date", Year() + "-06-10") +
           E("bank_id", bank) + E("bank_credit", 0) + E("bank_debit", "120.3") + E("invoice_id", "0,0");
  };
  EXPECT_EQ(Send("conseil", 71, multi2(NewBankLine(sub, "0", "120.30"))).h.code, kErrInvalid);  // a credit
  // The request claims 120.3 but the line holds 120.31. With several documents the line has to be
  // used up to the cent, and 60.10 + 60.20 leaves 0.01 over.
  EXPECT_EQ(Send("conseil", 71, multi2(NewBankLine(sub, "120.31", "0"))).h.code, kErrInvalid);  // a cent more
  Reply r2 = Send("conseil", 71, multi2(line));
  ASSERT_EQ(r2.h.code, 0) << r2.h.errMsg;
  EXPECT_EQ(Doc(r2.store(), d1)->engage, 3);
  EXPECT_EQ(Doc(r2.store(), d2)->engage, 3);
  EXPECT_EQ(Bank(r2.store(), line)->matched, 2);
  // Undoing one of them leaves the bank line partly lettered by the other.
  Reply undo = Send("conseil", 72, E("scandoc_id", d1));
  ASSERT_EQ(undo.h.code, 0) << undo.h.errMsg;
  // 60.20 of the 120.30 is still lettered by the second document, so the line falls back from 2 to
  // 1 and not to 0.
  EXPECT_EQ(Bank(undo.store(), line)->matched, 1);
  // The shared bank line does not tie the two documents together: undoing the first leaves the
  // second settled.
  EXPECT_EQ(Doc(undo.store(), d2)->engage, 3);
  EXPECT_EQ(Doc(undo.store(), d1)->engage, 0);
}

TEST_P(ServiceMatching, TheDemoBooksAgreeAndItsClosedPeriodStaysAsItIs) {
  for (const char* login : {"boulangerie", "conseil"}) {
    SCOPED_TRACE(login);
    const long long sub = Sub(login);
    // Every seeded document's journal rows balance to the cent; an entry's
    // match lines agree with its amount.
    auto conn = demo().core().Pool().Acquire();
    // Each row is turned into whole cents inside the query before it is summed. The sums are then
    // integers, which both backends compare exactly.
    SqlStatement q(*conn,
                   "SELECT scandoc_id, SUM(CAST(ROUND(debit * 100) AS BIGINT)), SUM(CAST(ROUND(credit * 100) AS BIGINT)) "
                   "FROM journal WHERE "
                   "subscriber_id = ? AND scandoc_id > 0 GROUP BY scandoc_id");
    q.Bind(1, static_cast<int64_t>(sub));
    int docs = 0;
    while (q.Step()) {
      ++docs;
      EXPECT_EQ(q.Int(1), q.Int(2)) << "document " << q.Int(0);
    }
    // Guards against a loop that passed because it found hardly anything to check.
    EXPECT_GT(docs, 10);
    // Each open bank line's state is what its match lines leave of it.
    SqlStatement b(*conn,
                   "SELECT b.id, b.matched, b.debit, b.credit, SUM(m.debit), SUM(m.credit), COUNT(m.id) FROM "
                   "bankflows b LEFT JOIN match_lines m ON m.bankflow_id = b.id WHERE b.subscriber_id = ? AND "
                   "b.fiscal_period_id = ? GROUP BY b.id, b.matched, b.debit, b.credit");
    b.Bind(1, static_cast<int64_t>(sub)).Bind(2, static_cast<int64_t>(Period(sub, 0)));
    std::set<long long> states;
    while (b.Step()) {
      const bool credit = b.Real(3) != 0;
      const long long amount = std::llround((credit ? b.Real(3) : b.Real(2)) * 100);
      // Match lines on the opposite side, as a credit note makes them, are subtracted, so the net
      // may even be negative. A debit line of 200 with 120 of matched debits gives 12000 against
      // 20000 cents and must be in state 1.
      const long long net = std::llround((credit ? b.Real(5) - b.Real(4) : b.Real(4) - b.Real(5)) * 100);
      // No match line gives 0, a net that reaches the amount gives 2, and anything between gives
      // 1. A negative net also ends at 1, since there is something to undo.
      const long long expected = b.Int(6) == 0 ? 0 : net >= amount ? 2 : 1;
      EXPECT_EQ(b.Int(1), expected) << "bank line " << b.Int(0);
      states.insert(b.Int(1));
    }
    // All three states must occur, otherwise the rule above would have been tried on a part of its
    // cases only.
    EXPECT_EQ(states, (std::set<long long>{0, 1, 2}));
    // A matched document of the closed period cannot be unmatched.
    const long long closed = Scalar("SELECT scandoc_id FROM match_lines WHERE fiscal_period_id = " +
                                    std::to_string(Period(sub, 1)) + " ORDER BY id LIMIT 1");
    ASSERT_GT(closed, 0);
    // The envelope names no period, so the refusal must come from the period the document itself
    // was matched in.
    EXPECT_EQ(Send(login, 72, E("scandoc_id", closed)).h.code, kErrClosed);
  }
  // conseil's entered documents wait for lettering with their entry.
  const long long sub = Sub("conseil");
  // Makes sure there are such documents at all; the zero expected by the next query would
  // otherwise prove nothing.
  EXPECT_GT(Scalar("SELECT COUNT(*) FROM scandocs s WHERE subscriber_id = " + std::to_string(sub) +
                   " AND engage = 1 AND EXISTS (SELECT 1 FROM match_lines m WHERE m.scandoc_id = s.id AND "
                   "m.bankflow_id = 0)"),
            0);
  // Engage 1 and 2 both still wait for money, so both must have their entry line, the match line
  // without a bank line, for a lettering to work against.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM scandocs s WHERE subscriber_id = " + std::to_string(sub) +
                   " AND engage IN (1, 2) AND NOT EXISTS (SELECT 1 FROM match_lines m WHERE m.scandoc_id = s.id "
                   "AND m.bankflow_id = 0)"),
            0);
}

// The lambda supplies the last part of each test's name, so that a filter can pick one backend and
// a report says which one failed. Google Test allows only letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceMatching, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const auto& info) { return info.param == SqlBackend::Sqlite ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace velmora
