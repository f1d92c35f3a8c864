#pragma once
// The demo service run in-process: a freshly seeded demo database in a
// folder of the test's, served over HTTP on a free loopback port, as
// `velmora-service --demo` would serve it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"

namespace velmora::testing {

class DemoService {
 public:
  DemoService() = default;
  ~DemoService() { Stop(); }
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  // Seeds the demo firm into `folder`/demo.sqlite (its files beside it) and
  // starts serving. `config` may set limits; its database path is ours,
  // unless it names a PostgreSQL database, which is then seeded instead.
  // False with the reason when the database or the port cannot be had.
  bool Start(const std::filesystem::path& folder, std::string& error, ServiceConfig config = {});
  // The same over one store: the SQLite file in `folder`, or a new database
  // of the shared throw-away PostgreSQL server. When PostgreSQL cannot run
  // on this machine, `storeMissing` is set beside the reason (a test then
  // skips that store).
  bool StartOn(SqlBackend backend, const std::filesystem::path& folder, std::string& error, bool& storeMissing);
  void Stop();

  ServiceCore& core() { return *core_; }
  ServiceHttpServer& server() { return *server_; }
  int port() const;
  // "127.0.0.1:PORT", as the client's server address.
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  const DemoPasswords& passwords() const { return passwords_; }
  const std::vector<DemoLogin>& logins() const { return logins_; }

 private:
  DemoPasswords passwords_;
  std::vector<DemoLogin> logins_;
  std::unique_ptr<ServiceCore> core_;
  std::unique_ptr<ServiceHttpServer> server_;
};

}  // namespace velmora::testing
