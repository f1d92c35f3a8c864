#pragma once
// A throw-away PostgreSQL server for tests: initdb and pg_ctl in a temporary
// folder, on a free loopback port, stopped and removed with the object.
// Run as root, the server runs as an unprivileged user (postgres, else
// nobody) that owns the folder, since PostgreSQL refuses to run as root.
// A watcher stops the server and removes the folder should the test
// process die without doing it.
// When VELMORA_TEST_POSTGRES names a server (postgresql://user@host:port),
// that one is used instead and nothing is started.
#include <filesystem>
#include <ostream>
#include <string>

#include "service/storage.h"

namespace velmora {
// Test names and messages say the store, not its bytes.
inline void PrintTo(SqlBackend backend, std::ostream* os) {
  *os << (backend == SqlBackend::Postgres ? "PostgreSQL" : "SQLite");
}
}  // namespace velmora

namespace velmora::testing {

class PgCluster {
 public:
  PgCluster() = default;
  ~PgCluster() { Stop(); }
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // False, with the reason, when PostgreSQL is missing or cannot start here.
  bool Start(std::string& error);
  void Stop();
  bool Running() const { return !server_.empty(); }

  // A new, empty database on the server; its postgresql:// address, "" (and
  // the reason) on failure.
  std::string CreateDatabase(std::string& error);

  // The server the process shares between its tests: started at first use,
  // stopped at exit. nullptr, with the reason, when it cannot start.
  static PgCluster* Shared(std::string& error);

 private:
  bool Run(const std::string& command) const;

  std::string server_;  // postgresql://user@127.0.0.1:port
  std::filesystem::path folder_;
  std::string bin_;
  std::string asUser_;  // the prefix that runs a command as the server's user
  bool owned_ = false;
  int databases_ = 0;
};

}  // namespace velmora::testing
