/*
 * Runs a private PostgreSQL server through shell commands and creates test databases on it. Start
 * either adopts the server named by the environment or runs initdb and then pg_ctl in a new
 * temporary folder. server_ is filled in only when there is a server to use, and CreateDatabase
 * refuses to work without it. owned_ marks a folder made here, so Stop leaves an adopted server
 * alone. Shared keeps one such object per process, behind a mutex.
 */
#include "tests/support/pgCluster.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "service/storage.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace velmora::testing {
namespace fs = std::filesystem;

namespace {

// The newest server programs installed (Debian keeps them per version).
std::string FindServerBin() {
  // The folder name is read as the version, so 16 beats 15. When the parent folder is missing, the
  // error code makes the loop run zero times and the result stays empty, which Start reports.
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    if (!fs::exists(bin / "initdb", ec) || !fs::exists(bin / "pg_ctl", ec)) continue;
    const int version = std::atoi(entry.path().filename().string().c_str());
    if (version > bestVersion) {
      bestVersion = version;
      best = bin.string();
    }
  }
  return best;
}

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

// The folder must exist before the first call, because the shell opens setup.log there before it
// runs the command. Output is appended, so the log keeps initdb and every pg_ctl attempt. The cd
// avoids a working folder that the server's user may not enter.
bool PgCluster::Run(const std::string& command) const {
  return std::system(("cd / && " + asUser_ + command + " >>" + Quote((folder_ / "setup.log").string()) + " 2>&1").c_str()) == 0;
}

bool PgCluster::Start(std::string& error) {
  // A second Start would overwrite folder_ and lose track of the first server, so that one goes
  // first.
  Stop();
  // An empty variable counts as unset. The address is not tried here; a wrong one shows up in
  // CreateDatabase.
  if (const char* given = std::getenv("VELMORA_TEST_POSTGRES"); given != nullptr && *given != '\0') {
    server_ = given;
    return true;
  }
#ifdef _WIN32
  error = "a throw-away PostgreSQL server is started on Unix only; set VELMORA_TEST_POSTGRES";
  return false;
#else
  bin_ = FindServerBin();
  if (bin_.empty()) {
    error = "PostgreSQL server programs not found under /usr/lib/postgresql (scripts/install-deps installs them)";
    return false;
  }
  std::random_device rd;
  folder_ = fs::temp_directory_path() / ("velmora_pg_" + std::to_string(rd()) + std::to_string(rd()));
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    error = "cannot create " + folder_.string();
    return false;
  }
  // Set as soon as the folder exists, so that Stop removes it even when a later step fails.
  owned_ = true;
  // This comes before initdb, which also refuses to run as root and has to create the data folder
  // inside this one.
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (pw == nullptr) pw = ::getpwnam("nobody");
    if (pw == nullptr || ::chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      error = "running as root and no unprivileged user (postgres, nobody) can own " + folder_.string();
      return false;
    }
    asUser_ = "runuser -u " + Quote(pw->pw_name) + " -- ";
    // The log written by the commands is the server user's too.
    std::ofstream(folder_ / "setup.log").close();
    if (::chown((folder_ / "setup.log").c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      error = "cannot hand the log over to " + std::string(pw->pw_name);
      return false;
    }
  }
  const std::string data = (folder_ / "data").string();
  // The role velmora created here is the one server_ names below; trust lets it connect without a
  // password.
  if (!Run(Quote(bin_ + "/initdb") + " -D " + Quote(data) + " -A trust -U velmora -E UTF8 --locale=C.UTF-8 --no-sync")) {
    error = "initdb failed (see " + (folder_ / "setup.log").string() + ")";
    return false;
  }
  // Durability is not what a test checks: no fsync, so that it runs fast.
  std::mt19937 rng(rd());
  // A port already in use makes pg_ctl fail, and the next round draws another for the same data
  // folder. The range is 20000 to 49999: a draw of 31234 gives 1234, hence port 21234.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int port = 20000 + static_cast<int>(rng() % 30000);
    // The Unix socket goes into our folder too, since the server's user may not be able to write
    // to the default one.
    const std::string options = "-p " + std::to_string(port) + " -k " + folder_.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                " -c full_page_writes=off -c max_connections=200";
    // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so server_ is
    // not set too early.
    if (Run(Quote(bin_ + "/pg_ctl") + " -D " + Quote(data) + " -l " + Quote((folder_ / "server.log").string()) +
            " -w -t 60 -o " + Quote(options) + " start")) {
      server_ = "postgresql://velmora@127.0.0.1:" + std::to_string(port);
      // Should this process die (a crash, a kill), the watcher stops the
      // server and removes its folder a second later.
      const std::string stop = asUser_ + Quote(bin_ + "/pg_ctl") + " -D " + Quote(data) + " -m immediate stop";
      // kill -0 sends no signal, it only asks whether the process exists. After a normal Stop the
      // data folder is gone, so test -d skips the stop command. The semicolon lets rm run whether
      // or not stopping worked.
      const std::string watcher = "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " +
                                  "cd / && test -d " + Quote(data) + " && " + stop + "; rm -rf " + Quote(folder_.string());
      // The trailing & lets system return at once. The redirections keep the watcher from holding
      // the test's output open, which would make a reader of that output wait.
      std::system(("(" + watcher + ") </dev/null >/dev/null 2>&1 &").c_str());
      return true;
    }
  }
  error = "the PostgreSQL server did not start (see " + (folder_ / "server.log").string() + ")";
  return false;
#endif
}

void PgCluster::Stop() {
  if (owned_) {
    // The server has to be down before its files are removed. An empty server_ means it never
    // started, and only the folder needs removing.
    if (!server_.empty()) Run(Quote(bin_ + "/pg_ctl") + " -D " + Quote((folder_ / "data").string()) + " -m immediate -w stop");
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  owned_ = false;
  server_.clear();
}

std::string PgCluster::CreateDatabase(std::string& error) {
  if (server_.empty()) {
    error = "no PostgreSQL server";
    return "";
  }
  std::random_device rd;
  // The random part separates processes that use the same server, the counter separates databases
  // made by this object: velmora_t42_1, then velmora_t42_2.
  const std::string name = "velmora_t" + std::to_string(rd() % 1000000000u) + "_" + std::to_string(++databases_);
  // CREATE DATABASE needs a connection to some existing database, here the one named postgres.
  SqlConnection admin(server_ + "/postgres");
  if (!admin.Ok()) {
    error = "cannot reach the PostgreSQL server: " + admin.LastError();
    return "";
  }
  // A name of ours, letters and digits only: no value comes from outside.
  if (!admin.Exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'")) {
    error = "cannot create a database: " + admin.LastError();
    return "";
  }
  return server_ + "/" + name;
}

PgCluster* PgCluster::Shared(std::string& error) {
  static std::mutex mutex;
  static std::unique_ptr<PgCluster> shared;
  static std::string failure;
  std::lock_guard<std::mutex> lock(mutex);
  // A failed start is remembered: later calls return the same reason instead of trying again. That
  // needs a failure text that is not empty, hence the fallback below.
  if (!shared && failure.empty()) {
    auto cluster = std::make_unique<PgCluster>();
    if (cluster->Start(failure)) {
      shared = std::move(cluster);
      // Stopped at exit, after every test of the process.
      std::atexit([] { shared.reset(); });
    } else if (failure.empty()) {
      failure = "PostgreSQL did not start";
    }
  }
  error = failure;
  return shared.get();
}

}  // namespace velmora::testing
