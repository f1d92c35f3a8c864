// The front end's request reader: what it decides from a request's headers
// and from the first bytes of an envelope, and the same bytes sent raw to a
// running server over loopback.
//
// The first byte chooses the mode:
//   0  the bytes are an envelope: ReadRequestHead must never say "signed"
//      of a document whose full XML reading finds no login, no command
//      number or no 32-digit signature;
//   1  the bytes are a Content-Length value and the flags of JudgeBody: a
//      body it lets through is never over its cap;
//   2  the bytes are sent as they are to a served demo (short deadline,
//      small caps), then a well-formed request must still be answered.
#include <httplib.h>
#include <netinet/in.h>
#include <pugixml.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "protocol/textValues.h"
#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/requestGate.h"
#include "service/serviceCore.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "fuzz_request_gate: %s\n", what);
  std::abort();
}

struct Served {
  fs::path dir;
  std::unique_ptr<ServiceCore> core;
  std::unique_ptr<ServiceHttpServer> server;

  Served() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("velmora_fuzz_gate_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    ServiceConfig config;
    config.dbPath = (dir / "gate.sqlite").string();
    config.maxUploadBytes = 64 * 1024;
    std::string error;
    core = ServiceCore::Open(config, error);
    if (!core) Die("open");
    std::vector<DemoLogin> logins;
    if (!SeedDemo(*core, DemoPasswords{}, logins, error)) Die("seed");
    HttpLimits limits;
    limits.commandBodyBytes = 16 * 1024;
    limits.uploadSlackBytes = 16 * 1024;
    limits.requestDeadline = std::chrono::milliseconds(200);
    server = std::make_unique<ServiceHttpServer>(*core, false, limits);
    if (!server->Start("127.0.0.1", 0)) Die("serve");
  }
  ~Served() {
    server.reset();
    core.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Served& TheServer() {
  static Served* served = [] {
    auto* s = new Served();
    std::atexit([] { delete &TheServer(); });
    return s;
  }();
  return *served;
}

bool HexSignature(std::string_view s) {
  s = Trim(s);
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

void CheckHead(std::string_view body) {
  if (ReadRequestHead(body) != HeadVerdict::kSigned) return;
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_latin1)) return;
  pugi::xml_node req = doc.child("Request");
  if (!req) Die("signed head without a Request root");
  long long cmd = 0;
  if (!ReadInteger(req.child("cmd").text().get(), cmd) || cmd <= 0) Die("signed head without a command number");
  if (std::string_view(req.child("login").text().get()).empty()) Die("signed head without a login");
  if (!HexSignature(req.child("signature").text().get())) Die("signed head without a signature");
}

void CheckBody(std::string_view in) {
  if (in.empty()) return;
  const uint8_t flags = static_cast<uint8_t>(in[0]);
  const std::string_view length = in.substr(1);
  BodyCaps caps;
  caps.command = 1000;
  caps.upload = 5000;
  caps.form = 100;
  const auto kind = static_cast<BodyKind>(flags % 4);
  const BodyVerdict v = JudgeBody(kind, flags & 4, length, flags & 8, caps);
  if (v.status != 0) return;
  const size_t cap = kind == BodyKind::kUpload ? caps.upload : kind == BodyKind::kForm ? caps.form : caps.command;
  if (kind != BodyKind::kNone && (v.length > cap || (flags & 8) || !(flags & 4))) Die("a body let through unbounded");
}

void CheckServed(std::string_view raw) {
  Served& s = TheServer();
  // A raw socket: the library's client would rewrite the request.
  static int count = 0;
  socket_t sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(s.server->Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    ::send(sock, raw.data(), raw.size(), MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_WR);
    char buf[4096];
    while (::recv(sock, buf, sizeof buf, 0) > 0) {
    }
  }
  ::close(sock);
  if (++count % 16 == 0) {
    httplib::Client cli("127.0.0.1", s.server->Port());
    cli.set_read_timeout(5, 0);
    auto res = cli.Get("/kerbridge/GuideUtilisateur.pdf");
    if (!res || res->status != 200) Die("the server stopped answering");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  const std::string_view in(reinterpret_cast<const char*>(bytes), size);
  switch (static_cast<uint8_t>(in[0]) % 3) {
    case 0: CheckHead(in.substr(1)); break;
    case 1: CheckBody(in.substr(1)); break;
    default: CheckServed(in.substr(1)); break;
  }
  return 0;
}
