// velmora-service: the local service. Serves the client's protocol from one
// database (a SQLite file, or PostgreSQL shared by several processes) and a
// data folder.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"

namespace {

// Starts the service from its command line and runs it until a signal asks it to stop. Options are
// gathered first, then completed from the settings file, then overridden by the demo update, and
// only the finished configuration opens the core. The HTTP server is bound over that core, the
// demo firm is seeded on request, and the main thread then serves requests while a second thread
// watches for the stop flag. Exit status 2 means a bad command line or settings file, 1 a failure
// to open, bind or seed, and 0 a normal end or the help text.
const char* kUsage =
    "usage: velmora-service --listen HOST:PORT --db FILE|postgresql://USER@HOST/DBNAME [options]\n"
    "  --listen HOST:PORT        address to serve (loopback by default: 127.0.0.1:8080; port 0: any free one)\n"
    "  --db FILE                 SQLite database (created when missing)\n"
    "  --db postgresql://...     PostgreSQL database (several processes may share it; then\n"
    "                            --data-dir and --key-file are required and shared too)\n"
    "  --data-dir DIR            stored files (default: FILE.files)\n"
    "  --key-file FILE           password key, 64 hex digits (default: FILE.key, created when missing)\n"
    "  --settings FILE           settings file (name = value lines, see service/README.md)\n"
    "  --demo                    seed the demo firm into an empty database and print its logins\n"
    "  --demo-super-password P   demo super user password (default demo-super)\n"
    "  --demo-manager-password P demo managers' password (default demo-gestion)\n"
    "  --demo-subscriber-password P  demo subscribers' password (default demo-abonne)\n"
    "  --demo-update FILE        announce build 206 and serve FILE as its update (checksum computed)\n"
    "  --update-signing-key FILE Ed25519 private key (PEM, owner-only) that signs the served update\n"
    "  --quiet                   no request log\n";

// The handler only raises a flag; a watcher thread stops the server, since
// stopping it is not safe inside a signal handler.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  ServiceConfig config;
  std::string listen = "127.0.0.1:8080", settings;
  bool demo = false, quiet = false;
  std::string demoUpdate;
  DemoPasswords demoPasswords;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it: for "--db x.db" at i
    // = 1, out gets "x.db" and the loop resumes at 3. The next argument is taken whatever it looks
    // like, even another option, and a repeated option keeps its last value.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velmora-service: %s needs a value\n%s", a.c_str(), kUsage);
        // A return here would only leave the lambda, so the process is ended directly; nothing has
        // been opened yet.
        std::exit(2);
      }
      out = argv[++i];
    };
    if (a == "--listen") value(listen);
    else if (a == "--db") value(config.dbPath);
    else if (a == "--data-dir") value(config.dataDir);
    else if (a == "--key-file") value(config.keyFile);
    else if (a == "--settings") value(settings);
    else if (a == "--demo") demo = true;
    else if (a == "--demo-super-password") value(demoPasswords.superUser);
    else if (a == "--demo-manager-password") value(demoPasswords.manager);
    else if (a == "--demo-subscriber-password") value(demoPasswords.subscriber);
    else if (a == "--demo-update") value(demoUpdate);
    else if (a == "--update-signing-key") value(config.updateSigningKey);
    else if (a == "--quiet") quiet = true;
    else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "velmora-service: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  std::string error;
  if (!settings.empty()) {
    // Flags given on the command line win over the settings file.
    ServiceConfig fromFile;
    if (!LoadServiceSettings(settings, fromFile, error)) {
      std::fprintf(stderr, "velmora-service: %s\n", error.c_str());
      return 2;
    }
    // An empty string stands for "not given on the command line". The settings without a flag of
    // their own are taken from the file outright. As this runs after the whole command line is
    // read, the position of --settings does not matter.
    if (config.dbPath.empty()) config.dbPath = fromFile.dbPath;
    if (config.dataDir.empty()) config.dataDir = fromFile.dataDir;
    if (config.keyFile.empty()) config.keyFile = fromFile.keyFile;
    config.appVer = fromFile.appVer;
    config.appSum = fromFile.appSum;
    config.updateFile = fromFile.updateFile;
    if (config.updateSigningKey.empty()) config.updateSigningKey = fromFile.updateSigningKey;
    config.maxUploadBytes = fromFile.maxUploadBytes;
    config.maxLogoBytes = fromFile.maxLogoBytes;
  }
  if (!demoUpdate.empty()) {
    // One build past the client's, so that a demo client is offered the
    // update and can run it end to end.
    config.appVer = kDemoUpdateBuild;
    // A checksum read from the settings file would belong to the update named there, not to this
    // one.
    config.appSum.clear();
    config.updateFile = demoUpdate;
  }
  if (config.dbPath.empty()) {
    std::fprintf(stderr, "velmora-service: --db is required\n%s", kUsage);
    return 2;
  }
  // Splitting at the last colon leaves earlier ones in the host: "::1:8080" gives host "::1" and
  // port 8080.
  const size_t colon = listen.rfind(':');
  int port = colon == std::string::npos ? 0 : std::atoi(listen.c_str() + colon + 1);
  std::string host = colon == std::string::npos ? listen : listen.substr(0, colon);
  // Port 0: any free port, printed below (tests and scripts read it there).
  if (colon == std::string::npos || port < 0 || port > 65535 || host.empty()) {
    std::fprintf(stderr, "velmora-service: --listen wants HOST:PORT\n");
    return 2;
  }

  // Declared before the server, which keeps a reference to it, so it is destroyed after the server
  // has stopped.
  auto core = ServiceCore::Open(config, error);
  if (!core) {
    std::fprintf(stderr, "velmora-service: %s\n", error.c_str());
    return 1;
  }
  // The port first: a second service started on a taken port stops here,
  // before it seeds anything.
  ServiceHttpServer server(*core, !quiet);
  if (!server.Bind(host, port)) {
    std::fprintf(stderr,
                 "velmora-service: cannot listen on %s: the port is already in use (another velmora-service?) "
                 "or the address is not one of this machine's\n",
                 listen.c_str());
    return 1;
  }
  if (demo) {
    if (core->IsEmpty()) {
      std::vector<DemoLogin> logins;
      // Seeding also fails when accounts appeared after the check above, so a failure is fatal
      // only if the database is still empty.
      if (SeedDemo(*core, demoPasswords, logins, error)) {
        std::printf("Société de démonstration prête. Identifiants :\n");
        std::fputs(DemoLoginLines(logins).c_str(), stdout);
      } else if (core->IsEmpty()) {
        std::fprintf(stderr, "velmora-service: %s\n", error.c_str());
        return 1;
      } else {
        // Another process over the same server seeded it meanwhile.
        std::printf("La base contient déjà des comptes : démonstration non réinstallée.\n");
      }
    } else {
      std::printf("La base contient déjà des comptes : démonstration non réinstallée.\n");
    }
    std::fflush(stdout);
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::atomic<bool> done{false};
  // Looks at both flags every 200 ms, so a signal takes about that long to be noticed. It uses
  // done and server by reference and must be joined before they go out of scope.
  std::thread watcher([&] {
    while (!done && !g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.Stop();
  });
  // Prints the port actually bound, since port is still 0 when any free one was asked for. The
  // socket already listens, so a client connecting on reading this line waits in the queue until
  // Run accepts it.
  std::printf("velmora-service: http://%s:%d/vesk/index_v200.php\n", host.c_str(), server.Port());
  std::fflush(stdout);
  server.Run();
  // When Run returns without a signal, this is what ends the watcher's loop; without it the join
  // would never return.
  done = true;
  watcher.join();
  return 0;
}
