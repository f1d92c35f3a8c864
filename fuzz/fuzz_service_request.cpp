// The service's request handling, in-process, over the demo firm: the outside
// input is the request text (Windows-1252 XML), the upload parts of a
// multipart post and every command's data elements.
//
// The first byte chooses the mode:
//   0     the raw bytes are the whole request text;
//   1     a correctly signed envelope (command and demo login chosen by the
//         next bytes) with the remaining bytes inside <data>;
//   2, 3  the same, with an upload part as a multipart post brings it: the
//         bytes are split into <data>, the part's file name and its content.
// A correctly signed request must never be refused as a bad login, every XML
// answer must read back as the client reads it, and nothing may escape as an
// exception.
//
// The database is created and seeded once per process in a temporary folder.
// After a command that changed it (upload, delete, logo, password) the
// database and the stored files are put back as seeded, so every input
// starts from the same state and uploads cannot accumulate on disk.
#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/answer.h"
#include "protocol/md5.h"
#include "service/demoSeed.h"
#include "service/serviceCore.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Commands the service runs, those it only names, and numbers it does not know.
const int kCommands[] = {1, 41, 42, 46, 99, 103, 105, 106, 107, 200, 300, 400, 11, 12, 101, 401, 402, 77};
// What <subscriber_id> of the envelope says ("" = no element).
const char* const kSubscribers[] = {"", "1", "2", "3", "4", "0", "-1", " 2 ", "x"};
// Field names of the upload part.
const char* const kPartNames[] = {"scandoc", "logo", "other", ""};

struct Fixture {
  fs::path dir;
  ServiceConfig config;
  std::unique_ptr<ServiceCore> core;     // signed requests
  std::unique_ptr<ServiceCore> rawCore;  // raw requests
  std::vector<DemoLogin> logins;
  sqlite3* snapshot = nullptr;  // the seeded database, in memory
  sqlite3* live = nullptr;      // the service's database file
  std::map<fs::path, std::string> seededLogos;
  long long lastSeededDoc = 0;

  Fixture() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("velmora_fuzz_service_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    config.dbPath = (dir / "fuzz.sqlite").string();
    // Small caps: an input is never larger than a few kilobytes anyway.
    config.maxUploadBytes = 256 * 1024;
    config.maxLogoBytes = 64 * 1024;
    std::string error;
    core = ServiceCore::Open(config, error);
    if (!core) Die("open: " + error);
    if (!SeedDemo(*core, DemoPasswords{}, logins, error)) Die("seed: " + error);
    rawCore = ServiceCore::Open(config, error);
    if (!rawCore) Die("open again: " + error);
    config = core->Config();

    auto conn = core->Pool().Acquire();
    if (!conn) Die("no connection");
    SqlStatement q(*conn, "SELECT COALESCE(MAX(id), 0) FROM scandocs");
    if (!q.Step()) Die("no scandocs");
    lastSeededDoc = q.Int(0);
    if (sqlite3_open(":memory:", &snapshot) != SQLITE_OK) Die("no memory database");
    // The store's own handle is not reachable through the storage
    // interface: the backup goes through a handle of the fuzzer's.
    if (sqlite3_open(config.dbPath.c_str(), &live) != SQLITE_OK) Die("cannot open the database file");
    Copy(live, snapshot);
    for (const auto& entry : fs::directory_iterator(fs::path(config.dataDir) / "logos"))
      seededLogos[entry.path()] = *ReadFileBytes(entry.path().string());
  }

  ~Fixture() {
    rawCore.reset();
    core.reset();
    if (snapshot != nullptr) sqlite3_close(snapshot);
    if (live != nullptr) sqlite3_close(live);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  [[noreturn]] static void Die(const std::string& what) {
    std::fprintf(stderr, "fuzz_service_request: %s\n", what.c_str());
    std::abort();
  }

  static void Copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (b == nullptr) Die(std::string("backup: ") + sqlite3_errmsg(to));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) Die("backup step " + std::to_string(rc));
  }

  // Puts the database and the stored files back as seeded.
  void Restore() {
    Copy(snapshot, live);
    std::error_code ec;
    for (long long id = lastSeededDoc + 1; id <= lastSeededDoc + 8; ++id) fs::remove(core->DocumentPath(id), ec);
    for (const auto& entry : fs::directory_iterator(fs::path(config.dataDir) / "logos", ec))
      if (!seededLogos.count(entry.path())) fs::remove(entry.path(), ec);
    for (const auto& [path, bytes] : seededLogos) WriteFileWhole(path.string(), bytes);
  }
};

Fixture& TheFixture() {
  static Fixture* fixture = [] {
    auto* f = new Fixture();
    std::atexit([] { delete &TheFixture(); });
    return f;
  }();
  return *fixture;
}

void CheckReply(const ServiceReply& reply, bool signedRequest) {
  // An exception caught at the top: a defect below, not an answer.
  if (reply.code == kErrInternal && reply.command == 0) Fixture::Die("exception escaped the command");
  if (reply.code < 0 || reply.code > kErrMalformed) Fixture::Die("unknown error code");
  if (signedRequest && reply.code == kErrLogin) Fixture::Die("a correctly signed request was refused");
  if (reply.httpStatus != 200) Fixture::Die("HTTP status " + std::to_string(reply.httpStatus));
  const bool envelope = reply.code != 0 || (reply.contentType.rfind("text/xml", 0) == 0 && reply.command != 400);
  if (envelope) {
    TAnswerHeader header;
    if (!ParseAnswerHeader(reply.body, header)) Fixture::Die("answer the client cannot read");
    if (header.code != reply.code) Fixture::Die("answer code differs from the reply's");
    if (reply.code == 0) {
      pugi::xml_document doc;
      if (!doc.load_buffer(header.data.data(), header.data.size(), pugi::parse_default, pugi::encoding_latin1))
        Fixture::Die("payload that is not well-formed XML");
    }
  }
}

std::string SignedRequest(int command, const DemoLogin& login, std::string_view subscriber, std::string_view data) {
  std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Request><login>" + login.login + "</login><cmd>" +
                     std::to_string(command) + "</cmd><signature>" +
                     DigestHex(std::to_string(command) + ":" + login.password + ":") +
                     "</signature><timestamp></timestamp>";
  if (!subscriber.empty()) text += "<subscriber_id>" + std::string(subscriber) + "</subscriber_id>";
  text += "<data>";
  text += data;
  text += "</data></Request>";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Fixture& f = TheFixture();
  if (size < 1) return 0;
  const std::string_view in(reinterpret_cast<const char*>(bytes), size);
  const int mode = static_cast<uint8_t>(in[0]) & 3;

  if (mode == 0) {
    const ServiceReply reply = f.rawCore->HandleCommand(in.substr(1));
    CheckReply(reply, false);
    if (reply.code == 0) f.Restore();
    // Failed sign-ins are counted in the database: the raw requests' must
    // not lock the demo logins for the signed ones.
    sqlite3_exec(f.live, "DELETE FROM login_failures", nullptr, nullptr, nullptr);
    return 0;
  }

  if (size < 4) return 0;
  const int command = kCommands[static_cast<uint8_t>(in[1]) % std::size(kCommands)];
  const uint8_t who = static_cast<uint8_t>(in[2]);
  const DemoLogin& login = f.logins[(who & 7) % f.logins.size()];
  const char* subscriber = kSubscribers[(who >> 3) % std::size(kSubscribers)];
  std::string_view rest = in.substr(3);

  std::vector<UploadPart> parts;
  std::string_view data = rest;
  if (mode >= 2) {
    // [part name][data length][file name length] data, file name, content.
    if (rest.size() < 3) return 0;
    UploadPart part;
    part.name = kPartNames[static_cast<uint8_t>(rest[0]) % std::size(kPartNames)];
    size_t dataLen = static_cast<uint8_t>(rest[1]), nameLen = static_cast<uint8_t>(rest[2]) % 64;
    rest.remove_prefix(3);
    dataLen = std::min(dataLen, rest.size());
    data = rest.substr(0, dataLen);
    rest.remove_prefix(dataLen);
    nameLen = std::min(nameLen, rest.size());
    part.fileName = std::string(rest.substr(0, nameLen));
    part.content = std::string(rest.substr(nameLen));
    parts.push_back(std::move(part));
  }

  const ServiceReply reply = f.core->HandleCommand(SignedRequest(command, login, subscriber, data), parts);
  CheckReply(reply, true);
  if (reply.code == 0 && (command == 41 || command == 46 || command == 103 || command == 200)) f.Restore();
  return 0;
}
