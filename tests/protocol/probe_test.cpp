#include "tools/probe.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sstream>

#include "tests/support/gzipAnswer.h"
#include "loopbackServer.h"

namespace velmora {
namespace {

using testing::GzipMember;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::SuccessAnswer;

std::string Element(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t a = xml.find(open);
  if (a == std::string::npos) return "<missing>";
  const size_t b = xml.find(close, a);
  return xml.substr(a + open.size(), b - a - open.size());
}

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
// one does: declaration, login, signature over "<cmd>:<password>:".
class FakeService {
 public:
  explicit FakeService(LoopbackServer& server) {
    server.SetAnswer([this](const ReceivedRequest& r, httplib::Response& res) {
      const std::string& b = r.body;
      const std::string cmd = Element(b, "cmd");
      if (b.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><Request><login>", 0) != 0 ||
          Element(b, "login") != "ana" || Element(b, "timestamp") != "" ||
          Element(b, "signature") != Md5Hex(cmd + ":s3cr\xE9t:")) {
        res.set_content("<Answer><Code>5</Code><ErrMsg>Signature invalide</ErrMsg></Answer>", "text/xml");
        return;
      }
      if (cmd == "400") {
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

ProbeRun RunWith(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunProbe(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(Probe, SignsInWithAValidSignature) {
  LoopbackServer server;
  FakeService service(server);
  const auto r = RunWith({"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "<root><cmd>1</cmd><data></data></root>\n");
  ASSERT_EQ(server.Requests().size(), 1u);
}

TEST(Probe, OpensTheSubscriberThenSendsTheCommandInThePeriod) {
  LoopbackServer server;
  FakeService service(server);
  const auto r = RunWith({"--server", server.Address(), "--login", "ana", "--password", "s3cr\xC3\xA9t",
                      "--subscriber", "12", "--period", "7", "22", "<id>3</id><town>Orl\xC3\xA9" "ans</town>"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "<root><cmd>22</cmd><data><fiscal_period_id>7</fiscal_period_id><id>3</id>"
                   "<town>Orl\xE9" "ans</town></data></root>\n");
  const auto requests = server.Requests();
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
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

TEST(Probe, HelpNamesEveryOptionAndTheExitStatuses) {
  const auto r = RunWith({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--server", "--login", "--password", "--subscriber", "--period", "CMD",
                           "DATA", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace velmora
