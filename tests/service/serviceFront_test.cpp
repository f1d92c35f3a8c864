// The HTTP front end as a hostile or broken client meets it, over real
// loopback connections: bodies the client never sends, envelopes that are
// no signed request, slow clients and bursts of clients. Deadlines are the
// test's own, short ones.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/session.h"
#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/requestGate.h"
#include "service/serviceCore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// The decisions, without a network.

TEST(ServiceRequestGate, BodiesAreJudgedByTheirDeclaredLength) {
  // The three caps differ so that a case shows which one was applied: 5000 bytes pass as an upload
  // though they are five times the command cap, and 101 bytes fail as a form though a command
  // could carry them. The command and upload caps are inclusive: 1000 passes and 1001 gets 413.
  BodyCaps caps;
  caps.command = 1000;
  caps.upload = 5000;
  caps.form = 100;
  // `hasLength` is kept apart from `length` because a missing header and an empty one are judged
  // differently, 411 against 400 for a command. Status 0 stands for a request that may go on.
  struct Case {
    const char* what;
    BodyKind kind;
    bool hasLength;
    const char* length;
    bool chunked;
    int status;
  } cases[] = {
      {"command within the cap", BodyKind::kCommand, true, "1000", false, 0},
      {"command over the cap", BodyKind::kCommand, true, "1001", false, 413},
      {"upload over the command cap, within its own", BodyKind::kUpload, true, "5000", false, 0},
      {"upload over its cap", BodyKind::kUpload, true, "5001", false, 413},
      {"form over its cap", BodyKind::kForm, true, "101", false, 413},
      {"chunked command", BodyKind::kCommand, false, "", true, 411},
      {"chunked with a length too", BodyKind::kUpload, true, "10", true, 411},
      {"no length", BodyKind::kCommand, false, "", false, 411},
      {"length with a sign", BodyKind::kCommand, true, "+10", false, 400},
      {"length in hex", BodyKind::kCommand, true, "0x10", false, 400},
      {"length past 64 bits", BodyKind::kCommand, true, "99999999999999999999", false, 400},
      {"empty length", BodyKind::kCommand, true, "", false, 400},
      {"GET without body", BodyKind::kNone, false, "", false, 0},
      {"GET with an empty body", BodyKind::kNone, true, "0", false, 0},
      {"GET with a body", BodyKind::kNone, true, "5", false, 400},
      {"GET chunked", BodyKind::kNone, false, "", true, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeBody(c.kind, c.hasLength, c.length, c.chunked, caps).status, c.status);
  }
}

// The verdict rests on the elements before the data: a login, a positive command number and a
// signature of 32 hex digits found there make a signed request. An envelope with a command but no
// usable login or signature is kUnsigned; one that cannot be parsed, or has no valid command, is
// kUnreadable.
TEST(ServiceRequestGate, OnlyEnvelopesOpeningAsSignedRequestsAreRead) {
  // 32 digits in both cases of letter, so upper and lower case hex must both be accepted.
  const std::string sig = "0123456789abcdefABCDEF0123456789";
  // As long as the whole head allowance by itself, so with the root and the command in front of it
  // the end of the login falls beyond that limit.
  const std::string big(kMaxHeadBytes, 'x');
  struct Case {
    const char* what;
    std::string body;
    HeadVerdict verdict;
  } cases[] = {
      {"the client's form",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><Request><login>a&amp;b</login><cmd>1</cmd><signature>" + sig +
           "</signature><timestamp></timestamp><subscriber_id>3</subscriber_id><data><x/></data></Request>",
       HeadVerdict::kSigned},
      {"blanks and empty elements", " \n<Request >\n <cmd> 41 </cmd> <login>x</login><timestamp/><signature> " + sig +
                                        " </signature></Request>",
       HeadVerdict::kSigned},
      {"no signature", "<Request><login>x</login><cmd>1</cmd><data/></Request>", HeadVerdict::kUnsigned},
      {"signature too short", "<Request><login>x</login><cmd>1</cmd><signature>abc</signature></Request>",
       HeadVerdict::kUnsigned},
      {"signature not hex", "<Request><login>x</login><cmd>1</cmd><signature>" + std::string(32, 'g') + "</signature></Request>",
       HeadVerdict::kUnsigned},
      {"empty login", "<Request><login></login><cmd>1</cmd><signature>" + sig + "</signature><data/></Request>",
       HeadVerdict::kUnsigned},
      {"signature after the data",
       "<Request><login>x</login><cmd>1</cmd><data/><signature>" + sig + "</signature></Request>",
       HeadVerdict::kUnsigned},
      {"a login longer than any header", "<Request><cmd>1</cmd><login>" + big + "</login>", HeadVerdict::kUnsigned},
      {"a megabyte of data, unsigned", "<Request><cmd>1</cmd><data>" + std::string(1 << 20, 'y') + "</data>",
       HeadVerdict::kUnsigned},
      {"empty", "", HeadVerdict::kUnreadable},
      {"not XML", "not xml", HeadVerdict::kUnreadable},
      {"another root", "<Other><cmd>1</cmd></Other>", HeadVerdict::kUnreadable},
      {"no command", "<Request><login>x</login><signature>" + sig + "</signature></Request>",
       HeadVerdict::kUnreadable},
      {"command not a number", "<Request><cmd>abc</cmd></Request>", HeadVerdict::kUnreadable},
      {"command zero", "<Request><login>x</login><cmd>0</cmd><signature>" + sig + "</signature>",
       HeadVerdict::kUnreadable},
      {"nested element in the header", "<Request><login><b>x</b></login><cmd>1</cmd>", HeadVerdict::kUnreadable},
      {"mismatched close", "<Request><login>x</cmd><cmd>1</cmd>", HeadVerdict::kUnreadable},
      {"cut in the declaration", "<?xml version=", HeadVerdict::kUnreadable},
      {"self-closed root", "<Request/>", HeadVerdict::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some of these bodies stop before the root is closed, the unsigned megabyte among them, and
    // still have a definite verdict: it does not depend on a well-formed end.
    EXPECT_EQ(ReadRequestHead(c.body), c.verdict);
  }
}

// ---------------------------------------------------------------------------
// Over loopback.

// A client that writes and reads raw bytes, to send what no HTTP library sends.
class RawClient {
 public:
  // A failed connect is only remembered here, since a constructor has no result to give; tests ask
  // connected() before they go on.
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // The descriptor belongs to this object, and closing it also ends the connection as the service
  // sees it. A test that needs many clients holds them by pointer, so that no copy closes a
  // descriptor twice.
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // False once the service has closed the connection.
  bool Send(std::string_view bytes) {
    // MSG_NOSIGNAL matters: writing to a connection the other side has closed would otherwise
    // raise SIGPIPE and end the whole test process. A short write counts as a failure too.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the service closes (or `patience` passes).
  std::string ReadAll(std::chrono::milliseconds patience = 10s) {
    std::string got;
    // One deadline for the whole read on a clock that never jumps. The time left is worked out
    // again on each round, so a service sending a few bytes at a time cannot stretch the wait.
    const auto until = std::chrono::steady_clock::now() + patience;
    char buf[4096];
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      // Must stop before poll() is reached with a negative time-out, which it would take as
      // waiting without end.
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both mean the
      // connection is over. Running out of patience leaves `closed_` false, which is how a test
      // tells a silent service from one that hung up.
      if (n <= 0) {
        closed_ = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  bool closedByPeer() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
  return std::atoi(response.c_str() + 9);
}

// The core and its seeded database are shared by the tests of the suite, because opening and
// seeding are needed once only; the HTTP server is made anew in each test, with the limits that
// test wants. The server works on the shared core, so it has to go first.
class ServiceFront : public ::testing::Test {
 protected:
  static inline fs::path dir;
  static inline std::unique_ptr<ServiceCore> core;
  static inline std::vector<DemoLogin> logins;
  std::unique_ptr<ServiceHttpServer> server;

  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() /
          ("velmora_service_front_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an interrupted run may have left under the same name, so that the core does not
    // open an old database and seed it a second time.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServiceConfig config;
    config.dbPath = (dir / "front.sqlite").string();
    config.maxUploadBytes = 64 * 1024;
    std::string error;
    core = ServiceCore::Open(config, error);
    ASSERT_TRUE(core) << error;
    ASSERT_TRUE(SeedDemo(*core, DemoPasswords{}, logins, error)) << error;
  }
  static void TearDownTestSuite() {
    // The core is released before its directory is deleted, so the database file is no longer in
    // use when it disappears.
    core.reset();
    fs::remove_all(dir);
  }
  void TearDown() override { server.reset(); }

  // Small caps and a short deadline unless the test says otherwise.
  static HttpLimits TestLimits() {
    // The command cap comes to 16384 bytes, which is why the refused requests below announce
    // 16385. The deadline of 400 ms keeps the tests of stuck clients short; tests with many or
    // slow clients raise it.
    HttpLimits limits;
    limits.commandBodyBytes = 16 * 1024;
    limits.uploadSlackBytes = 16 * 1024;
    limits.requestDeadline = 400ms;
    return limits;
  }
  int Serve(const HttpLimits& limits) {
    server = std::make_unique<ServiceHttpServer>(*core, false, limits);
    // Port 0 lets the system pick a free port, and Port() then tells which one it was. EXPECT is
    // used because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(server->Start("127.0.0.1", 0));
    return server->Port();
  }

  // The password is the default the demo was seeded with, so the signature matches the stored
  // account. No fiscal period is named.
  static std::string Signed(int command, const std::string& data = "") {
    Session s;
    s.loginName = "boulangerie";
    s.loginPassword = DemoPasswords{}.subscriber;
    return BuildEnvelope(s, nullptr, command, data);
  }
  static httplib::Result Post(int port, const std::string& body) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(20, 0);
    return cli.Post("/vesk/index_v200.php", body, "text/xml; charset=iso-8859-1");
  }
};

// Each head announces a body that is not delivered in full. A service that waited for it would run
// into the deadline and hang up without a status, so the exact status shows that the decision was
// taken on the headers alone.
TEST_F(ServiceFront, BodiesTheClientNeverSendsAreRefusedBeforeTheyAreRead) {
  const int port = Serve(TestLimits());
  // Left without the blank line that ends the headers, so that each case can add its own before
  // closing them.
  const std::string command = "POST /vesk/index_v200.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // Two cases also fix which rule applies: the form's 9000 bytes would fit under the command cap
  // but exceed the form's own, and the unknown path answers 404 although its 100000 bytes would be
  // too many for a command.
  const struct Case {
    const char* what;
    std::string head;
    int status;
  } cases[] = {
      {"chunked", command + "Transfer-Encoding: chunked\r\n\r\n10000\r\n<Request>", 411},
      {"no length", command + "Content-Type: text/xml\r\n\r\n<Request>", 411},
      {"chunked, asking before sending", command + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n", 411},
      {"too large, asking before sending", command + "Content-Length: 16385\r\nExpect: 100-continue\r\n\r\n", 413},
      {"command over its cap", command + "Content-Length: 16385\r\n\r\n<Request>", 413},
      {"upload over its cap",
       command + "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 999999999\r\n\r\n--b\r\n", 413},
      {"unreadable length", command + "Content-Length: 12abc\r\n\r\n", 400},
      {"form over its cap", "POST /vesk/updateAppNewVer.php HTTP/1.1\r\nContent-Length: 9000\r\n\r\nlogin=", 413},
      {"unknown path", "POST /admin.php HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", 404},
      {"guide with a body", "GET /kerbridge/GuideUtilisateur.pdf HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(c.head));
    // The answer comes without the rest of the body, and the connection ends.
    const std::string response = client.ReadAll();
    EXPECT_EQ(StatusOf(response), c.status) << response.substr(0, 80);
    EXPECT_TRUE(client.closedByPeer());
  }
}

TEST_F(ServiceFront, ARequestOfAnUploadIsCappedLikeACommand) {
  const int port = Serve(TestLimits());
  httplib::Client cli("127.0.0.1", port);
  // A little over 20 KiB, so the upload as a whole stays below the 64 KiB allowed for files while
  // the envelope inside it exceeds the 16 KiB of a command. The 413 can therefore come only from
  // the check on that part.
  std::string big = Signed(41, "<folder_id>0</folder_id><x>" + std::string(20 * 1024, 'y') + "</x>");
  httplib::MultipartFormDataItems items = {{"scandoc", "%PDF-1.4 %%EOF", "a.pdf", "image/gif"},
                                           {"inputmessage", big, "", ""}};
  auto res = cli.Post("/vesk/index_v200.php", items);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
}

TEST_F(ServiceFront, EnvelopesAreCheckedBeforeTheyAreReadWhole) {
  const int port = Serve(TestLimits());
  // Code 0 marks the case that must be let through. The two others are 15 KiB, just inside the cap
  // of 16, so the size check cannot be what stops them.
  const struct Case {
    const char* what;
    std::string body;
    int code;
  } cases[] = {
      {"signed", Signed(300), 0},
      {"unsigned, just under the cap",
       "<Request><login>boulangerie</login><cmd>1</cmd><data>" + std::string(15 * 1024, 'z') + "</data></Request>",
       kErrLogin},
      {"no envelope", std::string(15 * 1024, '<'), kErrMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = Post(port, c.body);
    ASSERT_TRUE(res);
    // A refused envelope still travels as HTTP 200; the refusal is the code in the answer's
    // header.
    EXPECT_EQ(res->status, 200);
    TAnswerHeader h;
    if (c.code == 0) {
      EXPECT_EQ(res->body.find("<Code>"), std::string::npos);  // a file answer, not an error envelope
    } else {
      ASSERT_TRUE(ParseAnswerHeader(res->body, h));
      EXPECT_EQ(h.code, c.code);
    }
  }
}

TEST_F(ServiceFront, AClientThatNeverFinishesItsRequestIsDropped) {
  const int port = Serve(TestLimits());
  // Headers a byte at a time, each well within any per-read time-out.
  RawClient trickle(port);
  ASSERT_TRUE(trickle.connected());
  // The bytes are sent round and round. After the last one the text starts again as part of the
  // padding header, and since it nowhere holds two line ends in a row, the headers never finish.
  const std::string head = "POST /vesk/index_v200.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
  bool dropped = false;
  // At 25 ms a byte the loop lasts about 10 seconds at most, far more than the 400 ms deadline, so
  // a service that only timed single reads would still be connected at the end.
  for (int i = 0; i < 400 && !dropped; ++i) {
    dropped = !trickle.Send(std::string(1, head[i % head.size()]));
    std::this_thread::sleep_for(25ms);
    if (!dropped) {
      // A closed connection shows as readable with nothing to read.
      dropped = trickle.ReadAll(0ms).empty() && trickle.closedByPeer();
    }
  }
  EXPECT_TRUE(dropped);

  // A body that stops half way.
  RawClient stalled(port);
  // Nine of the 500 announced bytes are sent, then nothing more.
  ASSERT_TRUE(stalled.Send("POST /vesk/index_v200.php HTTP/1.1\r\nContent-Length: 500\r\n\r\n<Request>"));
  const std::string response = stalled.ReadAll();
  // Status 0: the connection is closed without any HTTP answer.
  EXPECT_EQ(StatusOf(response), 0) << response;
  EXPECT_TRUE(stalled.closedByPeer());
}

TEST_F(ServiceFront, SlowClientsDoNotHoldUpTheOthers) {
  HttpLimits limits = TestLimits();
  limits.requestDeadline = 60s;  // the slow ones stay connected for the whole test
  const int port = Serve(limits);
  std::vector<std::unique_ptr<RawClient>> slow;
  // Sixteen connections each hold back 96 of 100 body bytes. If a waiting body occupied one of a
  // small number of workers, these would use them up and the requests below would go unanswered.
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(slow.back()->connected());
    ASSERT_TRUE(slow.back()->Send("POST /vesk/index_v200.php HTTP/1.1\r\nContent-Length: 100\r\n\r\n<Req"));
  }
  for (int i = 0; i < 8; ++i) {
    auto res = Post(port, Signed(300));
    ASSERT_TRUE(res) << "request " << i << " was not answered while slow clients were connected";
    EXPECT_EQ(res->status, 200);
  }
}

TEST_F(ServiceFront, ABurstOfConnectionsIsQueuedNotDropped) {
  // Bound but not yet serving: every connection waits in the listen queue,
  // which must hold them all (the library's own would hold 5).
  server = std::make_unique<ServiceHttpServer>(*core, false, TestLimits());
  ASSERT_TRUE(server->Bind("127.0.0.1", 0));
  constexpr int kClients = 50;
  std::vector<int> fds;
  for (int i = 0; i < kClients; ++i) {
    // Non-blocking, so connect() returns while the handshake is still under way and the loop can
    // start all 50 without waiting for any of them.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server->Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fds.push_back(fd);
  }
  int established = 0;
  for (int fd : fds) {
    // A dropped handshake would only be retried after a second: well past
    // what a queued one takes, but no measure of speed.
    pollfd p{fd, POLLOUT, 0};
    int err = -1;
    socklen_t len = sizeof err;
    // A socket turns writable when its connect has ended, well or badly, so SO_ERROR must be read
    // as well: 0 means the connection stands. `err` starts at -1 so that it cannot pass for
    // success by default.
    if (::poll(&p, 1, 900) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
      ++established;
    ::close(fd);
  }
  EXPECT_EQ(established, kClients);
}

TEST_F(ServiceFront, FiftyClientsAtOnceAreAllAnswered) {
  HttpLimits limits = TestLimits();
  limits.requestDeadline = 20s;
  const int port = Serve(limits);
  constexpr int kClients = 50;
  // Atomic because the client threads add to it at the same time; they count successes and leave
  // the checking to the main thread.
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&] {
      auto res = Post(port, Signed(300));
      if (res && res->status == 200) ++answered;
    });
  // Joined before the count is read, and before the locals the threads use by reference go out of
  // scope.
  for (auto& t : clients) t.join();
  EXPECT_EQ(answered.load(), kClients);
}

}  // namespace
}  // namespace velmora
