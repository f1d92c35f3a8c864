#pragma once
// One seeded demo firm per store (SQLite, PostgreSQL) for a suite whose
// cases take the store as their parameter: each store's firm is started by
// the first case that needs it and stopped with the suite, so the cases
// share it and make the records they change themselves.
#include <filesystem>
#include <random>
#include <string>

#include "service/storage.h"
#include "tests/support/demoService.h"
#include "tests/support/pgCluster.h"

namespace velmora::testing {

class DemoPerStore {
 public:
  explicit DemoPerStore(std::string folderPrefix) : prefix_(std::move(folderPrefix)) {}
  ~DemoPerStore() { Stop(); }

  // "" once the store's firm runs; otherwise why not. A reason beginning
  // with kCannotStart means PostgreSQL cannot run here: skip the case.
  static constexpr const char* kCannotStart = "PostgreSQL cannot start here";
  const std::string& Start(SqlBackend backend) {
    const int i = Index(backend);
    if (!folders_[i].empty()) return failures_[i];
    folders_[i] = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(std::random_device{}()));
    ServiceConfig config;
    std::string why;
    if (backend == SqlBackend::Postgres) {
      PgCluster* cluster = PgCluster::Shared(why);
      if (cluster == nullptr) return failures_[i] = std::string(kCannotStart) + ": " + why;
      config.dbPath = cluster->CreateDatabase(why);
      if (config.dbPath.empty()) return failures_[i] = why;
    }
    if (!demos_[i].Start(folders_[i], why, config)) failures_[i] = why;
    return failures_[i];
  }

  DemoService& operator[](SqlBackend backend) { return demos_[Index(backend)]; }

  void Stop() {
    for (int i = 0; i < 2; ++i) {
      demos_[i].Stop();
      if (!folders_[i].empty()) std::filesystem::remove_all(folders_[i]);
      folders_[i].clear();
      failures_[i].clear();
    }
  }

 private:
  static int Index(SqlBackend backend) { return backend == SqlBackend::Postgres ? 1 : 0; }

  std::string prefix_;
  DemoService demos_[2];
  std::filesystem::path folders_[2];
  std::string failures_[2];
};

}  // namespace velmora::testing
