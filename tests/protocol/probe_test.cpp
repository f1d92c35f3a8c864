/*
 * Runs the command-line probe in process through RunProbe and checks its exit status, its two
 * output streams and the requests it sent. A test that needs the service starts a LoopbackServer,
 * gives it to a FakeService that verifies the signed envelope and picks an answer by command
 * number, then calls RunWith with an argument list. The probe signs in with command 1 before it
 * sends another command, and opens a subscriber with 105 when one is named, so the request counts
 * include these. The FakeService must stay alive for as long as its server may receive requests,
 * because the installed answer points to it.
 */
#include "tools/probe.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/gzipAnswer.h"
#include "loopbackServer.h"

namespace velmora {
namespace {

using testing::GzipMember;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::SuccessAnswer;

// Returns the text between the first <name> and the next </name>, with no real parsing: a tag with
// attributes isn't found, and nested markup comes back as it stands. An absent element gives
// "<missing>", which keeps it apart from an empty one, as the timestamp check below needs.
std::string Element(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t a = xml.find(open);
  if (a == std::string::npos) return "<missing>";
  const size_t b = xml.find(close, a);
  return xml.substr(a + open.size(), b - a - open.size());
}

// Computed with OpenSSL rather than the project's own MD5, so an error in that code can't hide by
// appearing on both sides of the signature check.
std::string Md5Hex(const std::string& s) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(s.data(), s.size(), d, &n, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += hex[d[i] >> 4];
    out += hex[d[i] & 15];
  }
  return out;
}

// A service that knows one account and checks every envelope as the real
// one does: declaration, login, signature over "<cmd>:<password>:". A test
// sets the whole answer of a command in `answers`; the others echo.
class FakeService {
 public:
  // Looked up when a request arrives, without a lock, so a test fills it after building the
  // service and before it calls RunWith.
  std::map<std::string, std::string> answers;

  explicit FakeService(LoopbackServer& server) {
    server.SetAnswer([this](const ReceivedRequest& r, httplib::Response& res) {
      const std::string& b = r.body;
      const std::string cmd = Element(b, "cmd");
      // The prefix fixes the declaration and makes login the first element, and the timestamp must
      // be present but empty. The signed password holds the single byte E9, while the tests pass
      // the same letter as UTF-8 C3 A9: the signature matches only if the probe converts before
      // hashing. For command 1 the hashed text starts with "1:".
      if (b.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><Request><login>", 0) != 0 ||
          Element(b, "login") != "ana" || Element(b, "timestamp") != "" ||
          Element(b, "signature") != Md5Hex(cmd + ":s3cr\xE9t:")) {
        res.set_content("<Answer><Code>5</Code><ErrMsg>Signature invalide</ErrMsg></Answer>", "text/xml");
        return;
      }
      // Looked up after the envelope check, so a wrong signature is refused even for a command
      // with a set answer, and before the built-in answers, so a test can replace those of 400 and
      // 24.
      if (const auto it = answers.find(cmd); it != answers.end()) {
        res.set_content(it->second, "text/xml");
        return;
      }
      if (cmd == "400") {
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end: 6 + 2 + 7 = 15 bytes.
        res.set_content(std::string("<help>\x00\x01</help>", 15), "application/octet-stream");
        return;
      }
      if (cmd == "24") {
        auto client = [](int id, const char* name) {
          std::string c = "<client><id>" + std::to_string(id) + "</id><legalName>" + name + "</legalName>";
          for (const char* f : {"clientType", "paymentMethod", "origin", "status", "supplier"})
            c += std::string("<") + f + ">0</" + f + ">";
          for (const char* f : {"address1", "address2", "postalCode", "town", "country", "phone", "fax",
                                "email", "contactName", "contactPrename", "webSite", "comments", "vats",
                                "code_of_contact", "acc"})
            c += std::string("<") + f + "></" + f + ">";
          return c + "</client>";
        };
        res.set_content(SuccessAnswer(GzipMember("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><Clients>" +
                                                 client(4, "Alpha") + client(5, "Beta") +
                                                 "</Clients></root>")),
                        "text/xml");
        return;
      }
      // The echo returns the data in the bytes that came over the wire, so the probe's output
      // shows both what was added to the data and how its text was converted.
      res.set_content(SuccessAnswer(GzipMember("<root><cmd>" + cmd + "</cmd><data>" +
                                               Element(b, "data") + "</data></root>")),
                      "text/xml");
    });
  }
};

struct ProbeRun {
  int status;
  std::string out, err;
};

// The streams are held in memory, so a test can compare every byte and feed standard input without
// starting a process.
ProbeRun RunWith(std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunProbe(args, out, err, in);
  return {status, out.str(), err.str()};
}

// The account's arguments followed by more.
std::vector<std::string> As(const LoopbackServer& server, std::vector<std::string> more) {
  std::vector<std::string> args = {"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Wraps sections the way the service packs a sign-in or list answer: XML under one root,
// compressed, inside a success answer.
std::string Payload(const std::string& sections) {
  return SuccessAnswer(GzipMember("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + sections + "</root>"));
}

// The id is text, not a number, so that a test can build a client whose id can't be read.
std::string Client(const std::string& id, const std::string& name) {
  return "<client><id>" + id + "</id><legalName>" + name + "</legalName><clientType>0</clientType>"
         "<paymentMethod>0</paymentMethod><origin>0</origin><status>0</status><supplier>0</supplier></client>";
}

// A subscriber's sign-in in fiscal period 7, with a proposal whose line has a
// 10 % discount, an invoice made from it and one with a line of its own.
std::string SubscriberSignIn() {
  // The discount applies to the line total before VAT: 2 x 10.5 = 21, less 10 % is 18.9.
  const std::string job =
      "<job><details>Pose</details><category_id>1</category_id><type_id>2</type_id><amount>10.5</amount>"
      "<vat>20</vat><num>2</num><id>1</id><discount_type>2</discount_type><discount_value>10</discount_value></job>";
  // No discount elements here, so the line counts in full: 3 x 100 = 300 before tax.
  const std::string ownJob =
      "<job><details>Conseil</details><category_id>1</category_id><type_id>2</type_id><amount>100</amount>"
      "<vat>5.5</vat><num>3</num><id>2</id></job>";
  // Invoice 4 names proposal 1 and carries no jobs element, while invoice 5 has proposal_id 0 and
  // its own jobs. This difference is what the totals test relies on. The single client makes
  // clientList start at 1 in the test of failed reads.
  return Payload(
      "<FiscalPeriod><row><id>7</id><date_start>2012-10-01</date_start><date_end>2013-09-30</date_end>"
      "<status>0</status></row></FiscalPeriod>"
      "<ProductAndServices></ProductAndServices><Clients>" + Client("2", "Dupont") + "</Clients>"
      "<Budgets></Budgets><Scandocs></Scandocs><Docinfo></Docinfo>"
      "<Proposals><proposal><id>1</id><client_id>2</client_id><jobs>" + job + "</jobs></proposal></Proposals>"
      "<Invoices><invoice><id>4</id><proposal_id>1</proposal_id><client_id>2</client_id>"
      "<day_creation>2012-11-02</day_creation></invoice>"
      "<invoice><id>5</id><proposal_id>0</proposal_id><client_id>2</client_id>"
      "<day_creation>2012-11-03</day_creation><jobs>" + ownJob + "</jobs></invoice></Invoices>"
      "<Subscriber><id>12</id><legalname>Boulangerie Martin SARL</legalname><logo>0</logo>"
      "<accounting_type>1</accounting_type></Subscriber>"
      "<Bankflow></Bankflow><Journal></Journal><AccountingCodes></AccountingCodes><VATLIST><vat>20</vat>"
      "</VATLIST><Matchings></Matchings><InitialPosts></InitialPosts><Categories></Categories>");
}

// The number after "key": at or after `from` in the JSON text; NaN when absent.
double NumberAfter(const std::string& json, const std::string& key, size_t from = 0) {
  // The quotes around the key keep it from matching inside a longer name. If `from` is npos
  // because an earlier search failed, this search fails too and gives NaN, which equals no
  // expected value, so the test fails instead of passing by chance.
  const size_t at = json.find("\"" + key + "\"", from);
  if (at == std::string::npos) return std::nan("");
  const size_t colon = json.find(':', at);
  return std::strtod(json.c_str() + colon + 1, nullptr);
}

TEST(Probe, SignsInWithAValidSignature) {
  LoopbackServer server;
  FakeService service(server);
  const auto r = RunWith({"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "<root><cmd>1</cmd><data></data></root>\n");
  // Asked for directly, command 1 is the sign-in itself and isn't sent twice.
  ASSERT_EQ(server.Requests().size(), 1u);
}

TEST(Probe, OpensTheSubscriberThenSendsTheCommandInThePeriod) {
  LoopbackServer server;
  FakeService service(server);
  // The literal is split after \xA9 because a hex escape takes all the hex digits that follow, and
  // the "a" of "ans" would be read as one.
  const auto r = RunWith({"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t",
                      "--subscriber", "12", "--period", "7", "22", "<id>3</id><town>Orl\xC3\xA9" "ans</town>"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The period goes in front of the caller's own data, and the two UTF-8 bytes C3 A9 arrive as the
  // single byte E9.
  EXPECT_EQ(r.out, "<root><cmd>22</cmd><data><fiscal_period_id>7</fiscal_period_id><id>3</id>"
                   "<town>Orl\xE9" "ans</town></data></root>\n");
  const auto requests = server.Requests();
  // The sign-in, then 105 to open the subscriber, then command 22.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Element(requests[0].body, "subscriber_id"), "<missing>");
  EXPECT_EQ(Element(requests[1].body, "cmd"), "105");
  EXPECT_EQ(Element(requests[1].body, "subscriber_id"), "12");
  EXPECT_EQ(Element(requests[1].body, "data"), "<subscriber_id>12</subscriber_id>");
  EXPECT_EQ(Element(requests[2].body, "subscriber_id"), "12");
}

TEST(Probe, FileAnswersAreWrittenAsTheyCame) {
  LoopbackServer server;
  FakeService service(server);
  const auto r = RunWith({"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t", "400"});
  EXPECT_EQ(r.status, 0) << r.err;
  // No line break is added, unlike after an XML answer, since that would alter a binary file.
  EXPECT_EQ(r.out, std::string("<help>\x00\x01</help>", 15));
}

TEST(Probe, DumpsTheStoreTheAnswersFill) {
  LoopbackServer server;
  FakeService service(server);
  const std::vector<std::string> base = {"--server", server.Address(), "--login", "ana",
                                         "--password", "s3cr\xC3\xA9t"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return RunWith(args);
  };
  const auto summary = with({"--store", "24", "<client_id>6</client_id>"});
  EXPECT_EQ(summary.status, 0) << summary.err;
  // The summary has one line per list, its name and its count; the service's built-in answer to 24
  // holds two clients.
  EXPECT_NE(summary.out.find("clientList 2\n"), std::string::npos) << summary.out;
  const auto json = with({"--json", "24", "<client_id>6</client_id>"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"Beta\""), std::string::npos) << json.out;
}

TEST(Probe, ExitStatusOfEachFailure) {
  LoopbackServer server;
  FakeService service(server);
  LoopbackServer garbage;
  garbage.SetReply(200, "<html>not the service</html>");
  LoopbackServer broken;
  broken.SetReply(500, "oops");
  const std::string ok = server.Address();
  // Status 1 means the service answered and refused. Status 2 covers the rest: no usable answer,
  // no connection, or arguments the probe rejects, whose messages start with the program's name.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;  // expected start of standard error
  } cases[] = {
      {"wrong password", {"--server", ok, "--login", "ana", "--password", "x", "21"}, 1,
       "Signature invalide"},
      {"unreadable answer", {"--server", garbage.Address(), "--login", "a", "--password", "p", "1"}, 2,
       "parser error"},
      {"HTTP 500", {"--server", broken.Address(), "--login", "a", "--password", "p", "1"}, 2,
       "Connection error"},
      {"nobody listening", {"--server", "127.0.0.1:1", "--login", "a", "--password", "p", "1"}, 2,
       "Connection error"},
      {"no command", {"--server", ok, "--login", "a", "--password", "p"}, 2, "velmora-probe:"},
      {"command not a number", {"--server", ok, "--login", "a", "x1"}, 2, "velmora-probe:"},
      {"upload command", {"--server", ok, "--login", "a", "41"}, 2, "velmora-probe:"},
      {"subscriber not a number", {"--server", ok, "--login", "a", "--subscriber", "z", "1"}, 2,
       "velmora-probe:"},
      {"unknown option", {"--server", ok, "--login", "a", "--verbose", "1"}, 2, "velmora-probe:"},
  };
  for (const auto& c : cases) {
    const auto r = RunWith(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    // rfind with position 0 matches only at the start of the text, so it works as a starts-with
    // test.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << ": " << r.err;
    // Errors leave standard output empty, so a caller that pipes it never takes a message for
    // data.
    EXPECT_EQ(r.out, "") << c.what;
  }
}

TEST(Probe, SendsTheSignInPeriodWithLaterCommandsUnlessToldOtherwise) {
  // With no option the command takes period 7 from the sign-in answer, an explicit 9 wins over it,
  // and 0 leaves the element out altogether.
  const struct {
    std::vector<std::string> options;
    const char* period;  // of the command after the sign-in
  } cases[] = {
      {{}, "7"},
      {{"--period", "9"}, "9"},
      {{"--period", "0"}, "<missing>"},
  };
  for (const auto& c : cases) {
    // A fresh server for each case, so that the request count starts from zero.
    LoopbackServer server;
    FakeService service(server);
    service.answers["1"] = SubscriberSignIn();
    std::vector<std::string> more = c.options;
    more.insert(more.end(), {"24", "<client_id>2</client_id>"});
    const auto r = RunWith(As(server, more));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the sign-in answer reads whole";
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The sign-in can't carry a period: it is the answer to it that supplies one.
    EXPECT_EQ(Element(requests[0].body, "fiscal_period_id"), "<missing>");
    EXPECT_EQ(Element(requests[1].body, "fiscal_period_id"), c.period) << c.period;
    EXPECT_NE(Element(requests[1].body, "data").find("<client_id>2</client_id>"), std::string::npos);
  }
}

TEST(Probe, DataFromAFileOrStandardInput) {
  const std::string rows =
      "<rows><row><date>2012-03-05</date><label>Virement SEPA \xC3\xA9t\xC3\xA9</label><debit>0</debit>"
      "<credit>1250.5</credit><comment></comment></row></rows>";
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "probe_rows.xml";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // probe reads it. Binary mode keeps the line break as exactly \r\n on every platform.
  std::ofstream(file, std::ios::binary) << rows << "\r\n";
  const std::string atFile = "@" + file.string();
  const struct {
    const char* what;
    std::string data, input;
  } cases[] = {
      {"file", atFile, ""},
      {"standard input", "-", rows + "\n"},
      {"standard input without a final line break", "-", rows},
  };
  for (const auto& c : cases) {
    LoopbackServer server;
    FakeService service(server);
    // Period 0 keeps fiscal_period_id out of the data, so the comparison below can cover the whole
    // element.
    const auto r = RunWith(As(server, {"--period", "0", "81", c.data}), c.input);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << c.what;
    // The wire's Windows-1252, nothing after the last element.
    EXPECT_EQ(Element(requests[1].body, "data"),
              "<rows><row><date>2012-03-05</date><label>Virement SEPA \xE9t\xE9</label><debit>0</debit>"
              "<credit>1250.5</credit><comment></comment></row></rows>")
        << c.what;
  }
  LoopbackServer server;
  FakeService service(server);
  // The data is read before the first connection, so a missing file stops even the sign-in.
  const auto missing = RunWith(As(server, {"81", "@" + (file.parent_path() / "no_such_rows.xml").string()}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("velmora-probe: cannot read DATA", 0), 0u) << missing.err;
  EXPECT_TRUE(server.Requests().empty()) << "nothing is sent without its data";
}

TEST(Probe, ServiceMessagesAreWrittenInUtf8) {
  // The first message is Windows-1252, where E9 and 80 are not valid UTF-8 and become C3 A9 and E2
  // 82 AC. The second is already valid UTF-8 and must pass unchanged rather than be converted
  // twice.
  const struct {
    const char* wire;
    const char* printed;
  } cases[] = {
      {"Donn\xE9" "es refus\xE9" "es \x80", "Donn\xC3\xA9" "es refus\xC3\xA9" "es \xE2\x82\xAC\n"},
      {"D\xC3\xA9j\xC3\xA0 en UTF-8", "D\xC3\xA9j\xC3\xA0 en UTF-8\n"},
  };
  for (const auto& c : cases) {
    LoopbackServer server;
    FakeService service(server);
    // The sign-in has to succeed for the refusal to come from command 21.
    service.answers["1"] = SubscriberSignIn();
    service.answers["21"] = std::string("<Answer><Code>3</Code><ErrMsg>") + c.wire + "</ErrMsg></Answer>";
    const auto r = RunWith(As(server, {"21", "<id>0</id>"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.printed);
  }
}

TEST(Probe, FolderHelpIsLoadedFromAnswer400) {
  LoopbackServer server;
  FakeService service(server);
  // This answer is plain XML, neither compressed nor wrapped in an Answer element, and its folders
  // carry id and name as attributes.
  service.answers["400"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><help><version>3</version>"
      "<folder id=\"2\" name=\"ACHATS\"><title>Factures d\xE2\x80\x99" "achat</title><list><item>Classer</item></list>"
      "</folder><folder id=\"3\" name=\"VENTES\"><title>Ventes</title></folder></help>";
  const auto store = RunWith(As(server, {"--store", "400"}));
  EXPECT_EQ(store.status, 0) << store.err;
  EXPECT_NE(store.out.find("folderHelpList 2\n"), std::string::npos) << store.out;
  const auto json = RunWith(As(server, {"--json", "400"}));
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("Factures d\xE2\x80\x99" "achat"), std::string::npos) << json.out;
  // The sign-in got only the echo here, so the check rules out a note about command 400 and not
  // all text on standard error.
  EXPECT_EQ(json.err.find("command 400"), std::string::npos) << json.err;
}

TEST(Probe, TotalsAsTheClientComputesThem) {
  LoopbackServer server;
  FakeService service(server);
  service.answers["1"] = SubscriberSignIn();
  const auto r = RunWith(As(server, {"--json", "1"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // 2 x 10.5 less 10 %: 18.9 before tax, 3.78 VAT.
  const size_t proposal = r.out.find("\"proposalList\"");
  ASSERT_NE(proposal, std::string::npos) << r.out;
  // 18.9 + 3.78 = 22.68. The search begins at the proposal list, so it can't pick up a total from
  // a list written earlier.
  EXPECT_DOUBLE_EQ(NumberAfter(r.out, "totalTTC", proposal), 22.68) << r.out;
  EXPECT_DOUBLE_EQ(NumberAfter(r.out, "totalVAT", proposal), 3.78);
  // Invoice 4 takes the proposal's lines; invoice 5 its own 3 x 100 at 5.5 %.
  const size_t fromProposal = r.out.find("\"id\":4", r.out.find("\"invoiceList\""));
  // The search for "id":4 starts at the invoice list because other lists use the same small ids.
  // It also relies on an invoice's id being written before its totals.
  ASSERT_NE(fromProposal, std::string::npos) << r.out;
  EXPECT_DOUBLE_EQ(NumberAfter(r.out, "totalTTC", fromProposal), 22.68);
  const size_t own = r.out.find("\"id\":5", fromProposal);
  ASSERT_NE(own, std::string::npos);
  // 300 at 5.5 % gives 16.5 of VAT, hence 316.5.
  EXPECT_DOUBLE_EQ(NumberAfter(r.out, "totalTTC", own), 316.5);
  EXPECT_DOUBLE_EQ(NumberAfter(r.out, "totalVAT", own), 16.5);
}

TEST(Probe, TheNoteAfterAFailedReadSaysWhatTheStoreHolds) {
  LoopbackServer server;
  FakeService service(server);
  service.answers["1"] = SubscriberSignIn();
  // Two contacts read, the third has no number for an id: the list the
  // command replaces was emptied and holds the two.
  service.answers["24"] =
      Payload("<Clients>" + Client("4", "Alpha") + Client("5", "Beta") + Client("x", "Gamma") + "</Clients>");
  const auto partial = RunWith(As(server, {"--store", "24", "<client_id>2</client_id>"}));
  // An answer read only in part is no failure: the status stays 0 and the note on standard error
  // is the only sign of it.
  EXPECT_EQ(partial.status, 0) << partial.err;
  EXPECT_NE(partial.out.find("clientList 2\n"), std::string::npos) << partial.out;
  EXPECT_EQ(partial.err.rfind("note: the answer to command 24 could not be read whole", 0), 0u) << partial.err;
  EXPECT_NE(partial.err.find("emptied"), std::string::npos) << partial.err;
  // The count was 1 from the sign-in's client and is 2 after the replacement, so the old client is
  // gone, not kept beside the new ones.
  EXPECT_NE(partial.err.find("clientList 1 -> 2"), std::string::npos) << partial.err;
  // An answer the client reads nothing from leaves the store as it was.
  const auto untouched = RunWith(As(server, {"--json", "83", "<bankflow_id>1</bankflow_id>"}));
  EXPECT_EQ(untouched.status, 0) << untouched.err;
  EXPECT_EQ(untouched.err.rfind("note: nothing of the answer to command 83 went into the store", 0), 0u)
      << untouched.err;
}

TEST(Probe, HelpNamesEveryOptionAndTheExitStatuses) {
  // Help needs no server or login, and it goes to standard output because it was asked for.
  const auto r = RunWith({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--server", "--login", "--password", "--subscriber", "--period", "CMD",
                           "DATA", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace velmora
