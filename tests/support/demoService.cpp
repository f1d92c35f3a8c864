/*
 * Brings up a whole service inside the test process: it opens the core on its database, seeds it,
 * then serves it over HTTP. Each step needs the one before, and a failing step ends the start with
 * false. StartOn() only chooses the database and leaves the rest to Start().
 */
#include "tests/support/demoService.h"

#include "tests/support/pgCluster.h"

namespace velmora::testing {

bool DemoService::Start(const std::filesystem::path& folder, std::string& error, ServiceConfig config) {
  Stop();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (IsPostgresAddress(config.dbPath)) {
    // The server's database holds the records; files and key stay here.
    if (config.dataDir.empty()) config.dataDir = (folder / "files").string();
    // Paths the caller has set are kept.
    if (config.keyFile.empty()) config.keyFile = (folder / "service.key").string();
  } else {
    config.dbPath = (folder / "demo.sqlite").string();
  }
  core_ = ServiceCore::Open(config, error);
  if (!core_) return false;
  logins_.clear();
  if (!SeedDemo(*core_, passwords_, logins_, error)) return false;
  server_ = std::make_unique<ServiceHttpServer>(*core_, false);
  // Port 0 lets the system pick a free port, which port() reports afterwards.
  if (!server_->Start("127.0.0.1", 0)) {
    error = "the demo service cannot listen on a loopback port";
    return false;
  }
  return true;
}

bool DemoService::StartOn(SqlBackend backend, const std::filesystem::path& folder, std::string& error,
                          bool& storeMissing) {
  storeMissing = false;
  ServiceConfig config;
  if (backend == SqlBackend::Postgres) {
    PgCluster* cluster = PgCluster::Shared(error);
    if (cluster == nullptr) {
      storeMissing = true;
      error = "PostgreSQL cannot start here: " + error;
      return false;
    }
    config.dbPath = cluster->CreateDatabase(error);
    // Leaves `storeMissing` false: the server runs, so this counts as a failure, not a reason to
    // skip.
    if (config.dbPath.empty()) return false;
  }
  return Start(folder, error, config);
}

void DemoService::Stop() {
  // The server first: its threads still reach the core.
  server_.reset();
  core_.reset();
}

int DemoService::port() const { return server_ ? server_->Port() : 0; }

}  // namespace velmora::testing
