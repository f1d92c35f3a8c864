// Proposal and invoice commands on both stores, in-process over the seeded
// demo firm: what each status allows, lines checked and totals computed by
// the service, and invoice numbers that are given once, without gaps, and
// always match the number printed on the filed PDF.
#include <gtest/gtest.h>
#include <zlib.h>

#include <latch>
#include <map>
#include <set>
#include <thread>

#include "protocol/answer.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoSeed.h"
#include "service/pdfText.h"
#include "service/serviceCore.h"
#include "tests/support/demoPerStore.h"

namespace velmora {
namespace {

// An invoice page as the client's layout writes one: a Type0 font whose
// glyph codes are numbered in order of first use, a ToUnicode map, and a
// Flate content stream with one text object per drawn text.
std::string InvoicePdf(const std::string& number) {
  // The order of these texts matters: PdfShowsInvoiceNumber looks for the number after the title,
  // so the number stands right behind "Facture", and the total gives the tests an amount that must
  // not pass for it.
  const std::string texts[] = {"Facture", number, "Total TTC", "183.60"};
  std::map<char, int> glyphs;
  std::string content = "q 1 0 0 -1 0 842 cm\n";
  int y = 189;
  for (const std::string& t : texts) {
    content += "BT\n/F1 12 Tf 1 0 0 -1 0 0 Tm\n78 " + std::to_string(y += 20) + " Td";
    for (char c : t) {
      // The size is read before the insertion, so codes start at 1 and a character drawn again
      // keeps its first code. "Facture" takes 1 to 7, then "42" gives '4' code 8 and '2' code 9.
      // The codes say nothing about the characters, so a reader has to go through the ToUnicode
      // map.
      const int id = glyphs.try_emplace(c, static_cast<int>(glyphs.size()) + 1).first->second;
      char hex[16];
      std::snprintf(hex, sizeof hex, " <%04X> Tj 7 0 Td", id);
      content += hex;
    }
    content += "\nET\n";
  }
  content += "Q\n";
  std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange <0000> "
                     "<FFFF> endcodespacerange\n" + std::to_string(glyphs.size()) + " beginbfchar\n";
  // The map runs in character order, not code order, which is fine because each bfchar line stands
  // alone: for "42", '4' with code 8 gives "<0008> <0034>". The cast keeps a byte above 127 from
  // being sign-extended into more than four hex digits.
  for (auto [c, id] : glyphs) {
    char line[32];
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", id, static_cast<unsigned char>(c));
    cmap += line;
  }
  cmap += "endbfchar\nendcmap\nend end\n";
  // compressBound gives the room needed at worst; compress then sets size to the bytes really
  // written. The string is cut to that size because /Length below is taken from it.
  uLongf size = compressBound(content.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
           content.size());
  packed.resize(size);
  // There is no cross-reference table, so a reader has to find the objects by scanning the bytes.
  return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
         "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
         "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
         "/Contents 5 0 R >>\nendobj\n"
         "4 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /Sans /Encoding /Identity-H /ToUnicode 6 0 R >>\nendobj\n"
         "5 0 obj\n<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
         "\nendstream\nendobj\n"
         "6 0 obj\n<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "endstream\nendobj\n"
         "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// InvoicePdf covers text stored as glyph codes in a compressed stream, MakeSimplePdf text in
// literal strings; the same search has to work on both.
TEST(PdfText, FindsTheNumberDrawnOnThePage) {
  const std::string pdf = InvoicePdf("42");
  EXPECT_TRUE(PdfShowsWord(pdf, "42"));
  EXPECT_TRUE(PdfShowsWord(pdf, "Facture"));
  EXPECT_FALSE(PdfShowsWord(pdf, "4"));    // whole words only
  EXPECT_FALSE(PdfShowsWord(pdf, "183"));  // an amount is not a number of the series
  EXPECT_FALSE(PdfShowsWord(InvoicePdf("41"), "42"));
  // The number of the series is the one after the title, not a quantity
  // or an amount that happens to have the same digits.
  EXPECT_TRUE(PdfShowsInvoiceNumber(pdf, "42"));
  // The amount is on the page but not behind the title. In the next check 41 is behind the title,
  // so the 42 of the quantity must not count. "Avoir" is a title as good as "Facture".
  EXPECT_FALSE(PdfShowsInvoiceNumber(pdf, "183.60"));
  EXPECT_FALSE(PdfShowsInvoiceNumber(MakeSimplePdf({"Facture", "41", "Quantité 42"}), "42"));
  EXPECT_TRUE(PdfShowsInvoiceNumber(MakeSimplePdf({"Avoir", "42"}), "42"));
  // Simple fonts with literal strings read too.
  EXPECT_TRUE(PdfShowsWord(MakeSimplePdf({"Facture", "Numéro : 42"}), "42"));
  // A file without any text gives an empty list of runs, not an error.
  EXPECT_TRUE(PdfTextRuns("%PDF-1.4 nothing to read %%EOF").empty());
}

// The store is chosen by the test parameter. Records left by earlier cases stay in it, so a case
// must find its own records, mostly through Newest, and compare numbers with the last one it read
// instead of with fixed values.
class ServiceSales : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // One demo firm per store for the whole suite; each case makes the
  // proposals and invoices it works on.
  static inline testing::DemoPerStore stores{"velmora_sales_"};

  testing::DemoService& demo() { return stores[GetParam()]; }

  // An empty answer means the store is up. A message beginning with kCannotStart skips the case,
  // while any other message fails it, so a broken start is not taken for an absent database.
  void SetUp() override {
    const std::string& why = stores.Start(GetParam());
    if (why.starts_with(testing::DemoPerStore::kCannotStart)) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
  }
  static void TearDownTestSuite() { stores.Stop(); }

  // Sends one command as that login (a manager works on boulangerie) and
  // reads the sections the dispatcher reads into the store.
  TAnswerHeader Send(const std::string& login, int command, const std::string& data, Store* store = nullptr,
                     const std::vector<UploadPart>& parts = {}) {
    // Each call logs in afresh. The password follows from the login's prefix, so gestionnaire and
    // gestionnaire2 both use the manager's and all other logins the subscriber's. A manager also
    // gets boulangerie as active subscriber, whether or not it manages that firm; the refusal of
    // gestionnaire2 depends on this.
    Session s;
    s.loginName = login;
    s.loginPassword = login.starts_with("gestionnaire") ? demo().passwords().manager : demo().passwords().subscriber;
    if (login.starts_with("gestionnaire")) s.activeSubscriberId = static_cast<int>(Scalar(
        "SELECT ref_id FROM accounts WHERE login = 'boulangerie'"));
    const ServiceReply reply = demo().core().HandleCommand(BuildEnvelope(s, nullptr, command, data), parts);
    TAnswerHeader h;
    EXPECT_TRUE(ParseAnswerHeader(reply.body, h));
    // The message is turned into UTF-8 so that it can be compared with the accented literals in
    // the tests.
    h.errMsg = ServiceTextToUtf8(h.errMsg);
    // A refused command leaves the caller's store as the last accepted answer filled it. The
    // command number picks the parser: 1 is the login, others below 60 answer with proposals, the
    // rest with invoices, except 66, whose answer is a number the callers read with
    // ParseInvoiceNumber.
    if (h.code == 0 && store != nullptr) {
      if (command == 1) {
        EXPECT_TRUE(ParseLoginSubscriber(*store, h.data)) << store->parseErrorText;
      } else if (command < 60) {
        // Clearing first leaves just the records of this answer, so a deleted proposal is seen to
        // be gone. Pointers taken from the list earlier must be looked up again afterwards.
        store->ClearProposals();
        EXPECT_TRUE(ParseProposals(*store, h.data)) << store->parseErrorText;
      } else if (command != 66) {
        store->ClearInvoices();
        EXPECT_TRUE(ParseInvoices(*store, h.data)) << store->parseErrorText;
      }
    }
    return h;
  }

  // Gives the first column of the first row, or -1 without a row, which lets callers test for an
  // id above 0. A param of 0 is not bound, so it suits statements without a placeholder and cannot
  // be used to look up id 0.
  long long Scalar(const std::string& sql, long long param = 0) {
    auto conn = demo().core().Pool().Acquire();
    SqlStatement q(*conn, sql);
    if (param) q.Bind(1, static_cast<int64_t>(param));
    return q.Step() ? q.Int(0) : -1;
  }
  // An absent row and an empty column both give "".
  std::string Text(const std::string& sql, long long param) {
    auto conn = demo().core().Pool().Acquire();
    SqlStatement q(*conn, sql);
    q.Bind(1, static_cast<int64_t>(param));
    return q.Step() ? q.Text(0) : "";
  }

  double Real(const std::string& sql, long long param) {
    auto conn = demo().core().Pool().Acquire();
    SqlStatement q(*conn, sql);
    q.Bind(1, static_cast<int64_t>(param));
    return q.Step() ? q.Real(0) : -1;
  }

  // An id of 0 means that none was found. The rate is the category's, which the service is
  // expected to put on the lines whatever the request says.
  struct Catalogue {
    int client = 0, category = 0, article = 0, otherArticle = 0;  // otherArticle: under another category
    double vat = 0;
  };
  // boulangerie's first client and an article of its first category.
  Catalogue Pick(Store& store) {
    Catalogue c;
    EXPECT_EQ(Send("boulangerie", 1, "", &store).code, 0);
    for (const auto& k : store.clientList)
      if (k->supplier == 0 && c.client == 0) c.client = k->id;
    // The comma keeps both assignments under the if, so the rate stays that of the chosen
    // category. The articles need a loop of their own afterwards, since a child may come before
    // its parent in the list.
    for (const auto& k : store.categoryList)
      if (k->parent_id <= 0 && c.category == 0) c.category = k->id, c.vat = k->vat;
    for (const auto& k : store.categoryList) {
      if (k->parent_id == c.category && c.article == 0) c.article = k->id;
      if (k->parent_id > 0 && k->parent_id != c.category && c.otherArticle == 0) c.otherArticle = k->id;
    }
    return c;
  }

  // Amount and discount are passed as text so that a case can send unreadable ones. Discount type
  // 1 takes off a value, type 2 a percentage: 3 x 10 with type 1 and "29.99" leaves 0.01, with
  // type 2 and "99.99" a ten-thousandth of 30.
  static std::string Job(int id1, int id2, const std::string& amount, int num, int type = 0,
                         const std::string& discount = "0") {
    // <vat> 99: whatever a request says, a line takes its category's rate.
    return "<job><id1>" + std::to_string(id1) + "</id1><id2>" + std::to_string(id2) + "</id2><amount>" + amount +
           "</amount><vat>99</vat><details>Ligne</details><num>" + std::to_string(num) + "</num><discount_type>" +
           std::to_string(type) + "</discount_type><discount_value>" + discount + "</discount_value></job>";
  }
  static std::string ProposalXml(int client, const std::string& jobs) {
    return "<Proposal><client_id>" + std::to_string(client) + "</client_id><responsible>Gérant</responsible><jobs>" +
           jobs + "</jobs><totalTTC>999999</totalTTC></Proposal>";
  }
  // The deadline of 2001 and the total of 1 are wrong on purpose, so a service that copied them
  // would fail the checks on the stored values. Proposal 0 makes an invoice with its own lines,
  // and type 1 a credit note. All these invoices share 1 December, because a send is refused for a
  // date before the latest sent invoice but not for the same date.
  static std::string InvoiceXml(int client, const std::string& jobs, int proposal = 0, int type = 0) {
    return "<Proposal><proposal_id>" + std::to_string(proposal) + "</proposal_id><client_id>" +
           std::to_string(client) + "</client_id><invoice_type>" + std::to_string(type) +
           "</invoice_type><acompte>0</acompte><deadline>2001-01-01</deadline><day_creation>" +
           std::to_string(DemoYear()) + "-12-01</day_creation><ex1>Haut</ex1><ex2>Bas</ex2><responsible>Gérant"
           "</responsible><totalTTC>1</totalTTC><jobs>" + jobs + "</jobs></Proposal>";
  }
  static std::string Id(const char* element, long long id) {
    return "<" + std::string(element) + ">" + std::to_string(id) + "</" + element + ">";
  }

  // The newest record of a list.
  template <class List>
  static int Newest(const List& list) {
    // Relies on ids growing with each new record. An empty list gives 0, for which the Find
    // functions return null.
    int id = 0;
    for (const auto& r : list) id = std::max(id, r->id);
    return id;
  }
  // The record belongs to the store, so the pointer is good until the next Send that refills the
  // list.
  static const TInvoice* FindInvoice(const Store& s, int id) {
    for (const auto& r : s.invoiceList)
      if (r->id == id) return r.get();
    return nullptr;
  }
  static const TProposal* FindProposal(const Store& s, int id) {
    for (const auto& r : s.proposalList)
      if (r->id == id) return r.get();
    return nullptr;
  }

  // A new provisional invoice of boulangerie dated in December.
  int NewInvoice(Store& store, const Catalogue& c) {
    // The line is 2 x 85 = 170 less 10 %, so 153 before tax, the figure the filing test starts
    // from.
    EXPECT_EQ(Send("boulangerie", 61, InvoiceXml(c.client, Job(c.category, c.article, "85", 2, 2, "10")), &store).code, 0);
    return Newest(store.invoiceList);
  }

  // 66 then 64 as the client sends them: the number printed is the last
  // one + 1.
  TAnswerHeader SendInvoice(int invoice, long long* printed = nullptr) {
    // The answer of 66 goes into a store of its own, so the caller's lists and pointers stay
    // valid. The number printed is handed back even when the send is refused.
    Store s;
    TAnswerHeader last = Send("boulangerie", 66, "", &s);
    EXPECT_EQ(last.code, 0) << last.errMsg;
    int number = 0;
    EXPECT_TRUE(ParseInvoiceNumber(s, last.data, number));
    if (printed) *printed = number + 1;
    return Send("boulangerie", 64, Id("invoice_id", invoice), nullptr,
                {{"invoice", std::to_string(invoice) + ".pdf", InvoicePdf(std::to_string(number + 1))}});
  }
  // Asking reserves nothing: the tests call this before and after refused sends and expect the
  // same number.
  long long LastNumber() {
    Store s;
    int number = -1;
    EXPECT_TRUE(ParseInvoiceNumber(s, Send("boulangerie", 66, "").data, number));
    return number;
  }
};

TEST_P(ServiceSales, ProposalMovesThroughTheStatusesThePartsAllow) {
  Store store;
  const Catalogue c = Pick(store);
  ASSERT_EQ(Send("boulangerie", 51, ProposalXml(c.client, Job(c.category, c.article, "12.5", 4)), &store).code, 0);
  const int id = Newest(store.proposalList);
  const TProposal* p = FindProposal(store, id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->status, 0);
  ASSERT_EQ(p->jobs.size(), 1u);
  EXPECT_EQ(p->jobs[0]->vat, c.vat);
  long long highest = 0;
  // Numbers are text and may be empty, which stoll would throw on, so an empty one counts as 0.
  // The new proposal must hold the highest number in the list.
  for (const auto& q : store.proposalList) highest = std::max(highest, std::stoll(q->number.empty() ? "0" : q->number));
  EXPECT_EQ(p->number, std::to_string(highest));

  // The steps form a chain, each starting from the status the last accepted one reached, so their
  // order cannot be changed. From 0, 2 and 3 are refused and 1 accepted; from 1, 0 is refused and
  // 2 accepted; from 2, 1 is refused and 3 accepted; from 3, nothing goes back.
  const struct {
    int to;
    bool allowed;
  } steps[] = {{2, false}, {3, false}, {1, true}, {0, false}, {2, true}, {1, false}, {3, true}, {2, false}, {0, false}};
  for (const auto& s : steps) {
    const TAnswerHeader h = Send("boulangerie", 53, Id("proposal_id", id) + Id("status", s.to), &store);
    EXPECT_EQ(h.code == 0, s.allowed) << "to " << s.to << ": " << h.errMsg;
  }
  EXPECT_EQ(FindProposal(store, id)->status, 3);
  // Only a provisional proposal is modified or deleted; any is duplicated.
  EXPECT_EQ(Send("boulangerie", 59, Id("proposal_id", id) + Id("client_id", c.client) + "<jobs>" +
                                        Job(c.category, c.article, "1", 1) + "</jobs>").code,
            kErrInvalid);
  EXPECT_EQ(Send("boulangerie", 52, Id("proposal_id", id)).code, kErrInvalid);
  // The source is at status 3, yet the copy starts again at 0, with the next number and the same
  // lines.
  ASSERT_EQ(Send("boulangerie", 58, Id("proposal_id", id), &store).code, 0);
  const int copyId = Newest(store.proposalList);
  const TProposal* copy = FindProposal(store, copyId);
  EXPECT_EQ(copy->status, 0);
  EXPECT_EQ(copy->number, std::to_string(highest + 1));
  ASSERT_EQ(copy->jobs.size(), 1u);
  EXPECT_EQ(copy->jobs[0]->amount, 12.5);
  // The lines sent replace the old ones: the copy had one, two are sent, and two remain, not
  // three.
  ASSERT_EQ(Send("boulangerie", 59, Id("proposal_id", copyId) + Id("client_id", c.client) + "<jobs>" +
                                        Job(c.category, c.article, "3", 2) + Job(c.category, c.article, "4", 1) +
                                        "</jobs>", &store).code, 0);
  EXPECT_EQ(FindProposal(store, copyId)->jobs.size(), 2u);
  ASSERT_EQ(Send("boulangerie", 52, Id("proposal_id", copyId), &store).code, 0);
  EXPECT_EQ(FindProposal(store, copyId), nullptr);
}

TEST_P(ServiceSales, LinesAreCheckedAsTheEditorsCheckThem) {
  Store store;
  const Catalogue c = Pick(store);
  // The discounts are tried on both sides of their limit: on 3 x 10 = 30, a value of 30 is refused
  // and 29.99 accepted, and 100 % is refused and 99.99 % accepted. The unreadable price ends in
  // the letter O, not a zero.
  const struct {
    const char* what;
    std::string jobs;
    int client;
    bool ok;
  } cases[] = {
      {"discount by value equal to the line", Job(c.category, c.article, "10", 3, 1, "30"), c.client, false},
      {"discount by value below it", Job(c.category, c.article, "10", 3, 1, "29.99"), c.client, true},
      {"discount of 100 %", Job(c.category, c.article, "10", 3, 2, "100"), c.client, false},
      {"discount of 99.99 %", Job(c.category, c.article, "10", 3, 2, "99.99"), c.client, true},
      {"negative discount", Job(c.category, c.article, "10", 3, 2, "-1"), c.client, false},
      {"quantity 0", Job(c.category, c.article, "10", 0), c.client, false},
      {"unreadable price", Job(c.category, c.article, "1O", 1), c.client, false},
      {"article of another category", Job(c.category, c.otherArticle, "10", 1), c.client, false},
      {"article as category", Job(c.article, c.article, "10", 1), c.client, false},
      {"no line", "", c.client, false},
      {"no contact", Job(c.category, c.article, "10", 1), 0, false},
  };
  for (const auto& k : cases) {
    // Proposals and invoices must judge the same lines alike, so each case goes through both
    // commands.
    EXPECT_EQ(Send("boulangerie", 51, ProposalXml(k.client, k.jobs)).code == 0, k.ok) << k.what;
    EXPECT_EQ(Send("boulangerie", 61, InvoiceXml(k.client, k.jobs)).code == 0, k.ok) << k.what;
  }
}

TEST_P(ServiceSales, EachSubscriberReachesOnlyItsOwnSales) {
  Store store;
  const Catalogue c = Pick(store);
  const int invoice = NewInvoice(store, c);
  ASSERT_EQ(Send("boulangerie", 51, ProposalXml(c.client, Job(c.category, c.article, "1", 1)), &store).code, 0);
  const int proposal = Newest(store.proposalList);
  Store other;
  ASSERT_EQ(Send("menuiserie", 1, "", &other).code, 0);
  // A record of another firm is answered as not found. A new invoice that refers to another firm's
  // contact, or pairs an own contact with another firm's category and article, is invalid data
  // instead. The second manager fails on its rights, before the proposal matters.
  const struct {
    const char* login;
    int command;
    std::string data;
    int code;
  } cases[] = {
      {"menuiserie", 52, Id("proposal_id", proposal), kErrNotFound},
      {"menuiserie", 53, Id("proposal_id", proposal) + Id("status", 1), kErrNotFound},
      {"menuiserie", 58, Id("proposal_id", proposal), kErrNotFound},
      {"menuiserie", 62, Id("invoice_id", invoice), kErrNotFound},
      {"menuiserie", 68, Id("invoice_id", invoice), kErrNotFound},
      {"menuiserie", 64, Id("invoice_id", invoice), kErrNotFound},
      {"menuiserie", 61, InvoiceXml(c.client, Job(c.category, c.article, "1", 1)), kErrInvalid},
      {"menuiserie", 61, InvoiceXml(other.clientList[0]->id, Job(c.category, c.article, "1", 1)), kErrInvalid},
      {"gestionnaire2", 52, Id("proposal_id", proposal), kErrRight},
  };
  for (const auto& k : cases) EXPECT_EQ(Send(k.login, k.command, k.data).code, k.code) << k.login << " " << k.command;
  // Its manager works on it.
  EXPECT_EQ(Send("gestionnaire", 53, Id("proposal_id", proposal) + Id("status", 1)).code, 0);
}

TEST_P(ServiceSales, InvoiceFromAProposalMarksItAccepted) {
  Store store;
  const Catalogue c = Pick(store);
  ASSERT_EQ(Send("boulangerie", 51, ProposalXml(c.client, Job(c.category, c.article, "20", 2)), &store).code, 0);
  const int proposal = Newest(store.proposalList);
  // A provisional proposal cannot be invoiced yet.
  EXPECT_EQ(Send("boulangerie", 61, InvoiceXml(0, "", proposal)).code, kErrInvalid);
  ASSERT_EQ(Send("boulangerie", 53, Id("proposal_id", proposal) + Id("status", 1)).code, 0);
  // The same request as the refused one, now that the proposal is at status 1. Contact 0 and no
  // lines are accepted here because the contact comes from the proposal and the lines stay on it.
  ASSERT_EQ(Send("boulangerie", 61, InvoiceXml(0, "", proposal), &store).code, 0);
  const TInvoice* inv = FindInvoice(store, Newest(store.invoiceList));
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->proposal_id, proposal);
  EXPECT_EQ(inv->client_id, c.client);
  EXPECT_TRUE(inv->jobs.empty());
  EXPECT_EQ(inv->status, 0);
  // 1 December plus 30 days is 31 December.
  EXPECT_EQ(inv->number, "");
  // The deadline is the subscriber's terms (30 days), not the request's.
  EXPECT_EQ(ToIsoDate(inv->deadline), std::to_string(DemoYear()) + "-12-31");
  EXPECT_EQ(Scalar("SELECT status FROM proposals WHERE id = ?", proposal), 2);
  // An invoiced proposal is no longer deleted (it is not provisional).
  EXPECT_EQ(Send("boulangerie", 52, Id("proposal_id", proposal)).code, kErrInvalid);
}

TEST_P(ServiceSales, SentInvoiceIsFiledWithItsNumberAndServiceTotals) {
  Store store;
  const Catalogue c = Pick(store);
  const int invoice = NewInvoice(store, c);
  long long printed = 0;
  const TAnswerHeader h = SendInvoice(invoice, &printed);
  ASSERT_EQ(h.code, 0) << h.errMsg;
  // One answer carries both sections, the new document and the invoices, so the same data is
  // parsed twice.
  ASSERT_TRUE(ParseScandocs(store, h.data));
  ASSERT_TRUE(ParseInvoices(store, h.data));
  const long long doc = Scalar("SELECT id FROM scandocs WHERE invoice_id = ?", invoice);
  ASSERT_GT(doc, 0);
  EXPECT_EQ(Text("SELECT number FROM invoices WHERE id = ?", invoice), std::to_string(printed));
  EXPECT_EQ(Scalar("SELECT status FROM invoices WHERE id = ?", invoice), 2);
  // 2 x 85 less 10 %, at the category's rate; the request's totals and rate
  // are not read.
  const double ht = 153, ttc = ht + std::round(ht * c.vat) / 100;
  EXPECT_NEAR(Real("SELECT amount FROM docinfo WHERE doc_id = ?", doc), ttc, 1e-9);
  // The filed file is the one sent, showing the stored number.
  auto bytes = ReadFileBytes(demo().core().DocumentPath(doc));
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(PdfShowsWord(*bytes, std::to_string(printed)));
  EXPECT_EQ(LastNumber(), printed);

  // Sent: no second send, no change, no deletion; a duplicate and a credit
  // note are the way on.
  EXPECT_EQ(SendInvoice(invoice).code, kErrInvalid);
  const std::string modify = Id("invoice_id", invoice) + Id("client_id", c.client) +
                             "<proposal_id>0</proposal_id><invoice_type>0</invoice_type><day_creation>" +
                             std::to_string(DemoYear()) + "-12-01</day_creation><jobs>" +
                             Job(c.category, c.article, "1", 1) + "</jobs>";
  const TAnswerHeader changed = Send("boulangerie", 67, modify);
  EXPECT_EQ(changed.code, kErrInvalid);
  EXPECT_NE(changed.errMsg.find("avoir"), std::string::npos) << changed.errMsg;
  EXPECT_EQ(Send("boulangerie", 62, Id("invoice_id", invoice)).code, kErrInvalid);
  EXPECT_EQ(Send("gestionnaire", 62, Id("invoice_id", invoice)).code, kErrInvalid);
  ASSERT_EQ(Send("boulangerie", 68, Id("invoice_id", invoice), &store).code, 0);
  const TInvoice* copy = FindInvoice(store, Newest(store.invoiceList));
  EXPECT_EQ(copy->status, 0);
  EXPECT_EQ(copy->number, "");
  EXPECT_EQ(copy->jobs.size(), 1u);
  // The copy, still provisional, changes and goes.
  EXPECT_EQ(Send("boulangerie", 67, Id("invoice_id", copy->id) + modify.substr(modify.find("<client_id>"))).code, 0);
  EXPECT_EQ(Send("boulangerie", 62, Id("invoice_id", copy->id)).code, 0);
}

TEST_P(ServiceSales, RefusedSendLeavesNoGapAndNoNumber) {
  Store store;
  const Catalogue c = Pick(store);
  const int invoice = NewInvoice(store, c);
  const long long last = LastNumber();
  // The only number accepted is the last one + 1. With 7 as the last, a page showing 7 or 9 is
  // refused, and so is a file that is no PDF.
  const struct {
    const char* what;
    std::string pdf;
  } cases[] = {
      {"number already given", InvoicePdf(std::to_string(last))},
      {"number ahead of the series", InvoicePdf(std::to_string(last + 2))},
      {"not a PDF", "JFIF"},
  };
  for (const auto& k : cases) {
    const TAnswerHeader h =
        Send("boulangerie", 64, Id("invoice_id", invoice), nullptr, {{"invoice", "x.pdf", k.pdf}});
    EXPECT_NE(h.code, 0) << k.what;
    // A refusal must leave nothing behind: the series has not moved, the invoice has no number and
    // no document is filed.
    EXPECT_EQ(LastNumber(), last) << k.what;
    EXPECT_EQ(Text("SELECT number FROM invoices WHERE id = ?", invoice), "") << k.what;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM scandocs WHERE invoice_id = ?", invoice), 0) << k.what;
  }
  const TAnswerHeader stale =
      Send("boulangerie", 64, Id("invoice_id", invoice), nullptr, {{"invoice", "x.pdf", InvoicePdf(std::to_string(last))}});
  EXPECT_NE(stale.errMsg.find("porte le numéro " + std::to_string(last)), std::string::npos) << stale.errMsg;
  // The invoice refused each time above now goes out, and under the very next number, so the
  // refusals used none up.
  ASSERT_EQ(SendInvoice(invoice).code, 0);
  EXPECT_EQ(LastNumber(), last + 1);
}

TEST_P(ServiceSales, CreditNoteContinuesTheSeriesAsMoneyToPayBack) {
  Store store;
  const Catalogue c = Pick(store);
  ASSERT_EQ(Send("boulangerie", 61, InvoiceXml(c.client, Job(c.category, c.article, "50", 1), 0, 1), &store).code, 0);
  const int note = Newest(store.invoiceList);
  EXPECT_EQ(FindInvoice(store, note)->invoice_type, 1);
  long long printed = 0;
  ASSERT_EQ(SendInvoice(note, &printed).code, 0);
  EXPECT_EQ(Text("SELECT number FROM invoices WHERE id = ?", note), std::to_string(printed));
  const long long doc = Scalar("SELECT id FROM scandocs WHERE invoice_id = ?", note);
  EXPECT_EQ(Scalar("SELECT transtype FROM docinfo WHERE doc_id = ?", doc), 1);
  // The name is made from the invoice's type and number: the upload was called after the invoice
  // id, and its page is titled "Facture".
  EXPECT_EQ(Text("SELECT name FROM scandocs WHERE id = ?", doc), "Avoir " + std::to_string(printed) + ".pdf");
}

TEST_P(ServiceSales, SendIsRefusedWhereTheInvoicesScreenRefusesIt) {
  Store store;
  const Catalogue c = Pick(store);
  const long long last = LastNumber();
  // Dated before the latest sent invoice: numbers follow dates.
  std::string early = InvoiceXml(c.client, Job(c.category, c.article, "5", 1));
  early.replace(early.find("-12-01"), 6, "-07-01");
  ASSERT_EQ(Send("boulangerie", 61, early, &store).code, 0);
  // The early invoice can be created; the order of dates is checked when it is sent. The fiscal
  // period below is checked at creation already.
  const TAnswerHeader h = SendInvoice(Newest(store.invoiceList));
  EXPECT_EQ(h.code, kErrInvalid);
  EXPECT_EQ(h.errMsg, "La date de la facture doit être ultérieure à la dernière facture envoyée");
  // Outside the fiscal period.
  std::string outside = early;
  outside.replace(outside.find("-07-01"), 6, "-07-01").replace(outside.find(std::to_string(DemoYear())), 4,
                                                                std::to_string(DemoYear() + 1));
  EXPECT_EQ(Send("boulangerie", 61, outside).errMsg, "La date choisie n'appartient pas à l'exercice fiscal !");
  // Invoices managed outside the service are not numbered here.
  const int invoice = NewInvoice(store, c);
  {
    // The inner scope gives the connection back to the pool before the commands run.
    auto conn = demo().core().Pool().Acquire();
    ASSERT_TRUE(conn->Exec("UPDATE subscribers SET internal_invoice = 0 WHERE login = 'boulangerie'"));
  }
  const TAnswerHeader asked = Send("boulangerie", 66, "");
  const TAnswerHeader external = Send("boulangerie", 64, Id("invoice_id", invoice), nullptr,
                                      {{"invoice", "x.pdf", InvoicePdf(std::to_string(last + 1))}});
  {
    auto conn = demo().core().Pool().Acquire();
    // The setting is put back before the answers are checked, because the firm is shared with the
    // cases that follow.
    ASSERT_TRUE(conn->Exec("UPDATE subscribers SET internal_invoice = 1 WHERE login = 'boulangerie'"));
  }
  EXPECT_EQ(asked.errMsg, "Cette fonction n'est pas activée car les factures sont gérées en externe.");
  EXPECT_EQ(external.errMsg, asked.errMsg);
  EXPECT_EQ(LastNumber(), last);
}

// Two clients send at the same moment, each having asked the last number
// first: they print the same number, one is refused, prints again and goes
// under the next number.
TEST_P(ServiceSales, ConcurrentSendsGetConsecutiveNumbers) {
  Store store;
  const Catalogue c = Pick(store);
  const int invoices[] = {NewInvoice(store, c), NewInvoice(store, c)};
  const long long first = LastNumber() + 1;
  // Holds each thread until both have read the last number, so that both print the same one. The
  // latch opens once, which is why it is used on the first attempt and not on the retries.
  std::latch asked(2);
  int refusals[2] = {0, 0};
  auto client = [&](int k) {
    // The limit ends the thread if sends keep being refused. Each thread writes its own element of
    // refusals, and the counts are read after the joins, so they need no lock.
    for (int attempt = 0; attempt < 10; ++attempt) {
      Store s;
      int last = 0;
      ParseInvoiceNumber(s, Send("boulangerie", 66, "").data, last);
      if (attempt == 0) asked.arrive_and_wait();
      const TAnswerHeader h = Send("boulangerie", 64, Id("invoice_id", invoices[k]), nullptr,
                                   {{"invoice", "f.pdf", InvoicePdf(std::to_string(last + 1))}});
      if (h.code == 0) return;
      ++refusals[k];
    }
  };
  std::thread a(client, 0), b(client, 1);
  a.join();
  b.join();
  // With 7 as the last number both print 8. One is filed, the other is refused, reads 8 and goes
  // out as 9: one refusal in all.
  EXPECT_EQ(refusals[0] + refusals[1], 1);
  std::set<std::string> numbers;
  for (int id : invoices) {
    const std::string number = Text("SELECT number FROM invoices WHERE id = ?", id);
    numbers.insert(number);
    auto bytes = ReadFileBytes(demo().core().DocumentPath(Scalar("SELECT id FROM scandocs WHERE invoice_id = ?", id)));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(PdfShowsWord(*bytes, number)) << number;
  }
  // A set of two shows that the numbers differ, and its values that they follow the series without
  // a gap, whichever thread came first.
  EXPECT_EQ(numbers, (std::set<std::string>{std::to_string(first), std::to_string(first + 1)}));
  EXPECT_EQ(LastNumber(), first + 1);
}

TEST_P(ServiceSales, DemoInvoicesAreNumberedAsTheClientNumbersThem) {
  Store store;
  // No other case here touches this firm, so its lists are as the seed made them and can be
  // compared exactly.
  ASSERT_EQ(Send("conseil", 1, "", &store).code, 0);
  std::set<int> statuses, types;
  std::vector<long long> numbers;
  for (const auto& inv : store.invoiceList) {
    statuses.insert(inv->status);
    types.insert(inv->invoice_type);
    // Provisional invoices have no number and must be left out, as stoll throws on empty text.
    // Credit notes are kept in, since they share the series.
    if (inv->status != 0) numbers.push_back(std::stoll(inv->number));
  }
  EXPECT_EQ(statuses, (std::set<int>{0, 2, 3}));
  EXPECT_EQ(types, (std::set<int>{0, 1}));
  std::sort(numbers.begin(), numbers.end());
  // After sorting, both a gap and a duplicate break the count: 1, 2, 2 fails at the third place,
  // where 3 is expected.
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<long long>(i + 1));
  std::set<int> proposalStatuses;
  for (const auto& p : store.proposalList) proposalStatuses.insert(p->status);
  EXPECT_EQ(proposalStatuses, (std::set<int>{0, 1, 2, 3}));
  // One paid invoice is paid in part: its document is partly matched.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM scandocs s JOIN invoices i ON i.id = s.invoice_id WHERE i.status = 3 AND "
                   "s.status = 1 AND i.subscriber_id = ?",
                   Scalar("SELECT ref_id FROM accounts WHERE login = 'conseil'")),
            1);
}

// Each case runs once per store. The names end up in the test names, where GoogleTest wants them
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceSales, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const auto& info) { return info.param == SqlBackend::Sqlite ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace velmora
