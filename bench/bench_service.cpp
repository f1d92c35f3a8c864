// The local service under the load of one large subscriber (20,000
// documents, 50,000 bank lines, 100,000 journal rows, 5,000 contacts, 2,000
// invoices of 5 lines, 10,000 match lines):
//   - the sign-in answer built by the service, against a bare baseline that
//     only reads the same rows from SQLite;
//   - the same answer read by the client core (envelope, gzip, parser);
//   - answers per second with 8 concurrent clients over loopback HTTP, for a
//     small authenticated answer and for the large sign-in.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const char* kLogin = "grande";
const char* kPassword = "bench-password";

struct World {
  fs::path dir;
  std::unique_ptr<ServiceCore> core;
  std::unique_ptr<ServiceHttpServer> server;
  std::string loginRequest;
  std::string loginAnswer;

  World() {
    dir = fs::temp_directory_path() / "velmora_bench_service";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServiceConfig config;
    config.dbPath = (dir / "large.sqlite").string();
    std::string error;
    core = ServiceCore::Open(config, error);
    if (!core || !SeedLargeSubscriber(*core, LargeSubscriberSize{}, kLogin, kPassword, error)) {
      std::fprintf(stderr, "bench_service: %s\n", error.c_str());
      std::exit(1);
    }
    server = std::make_unique<ServiceHttpServer>(*core, false);
    if (!server->Start("127.0.0.1", 0)) {
      std::fprintf(stderr, "bench_service: cannot listen on loopback\n");
      std::exit(1);
    }
    loginRequest = Request(1, "");
    loginAnswer = core->HandleCommand(loginRequest).body;
  }
  ~World() {
    server.reset();
    core.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  static std::string Request(int command, const std::string& data) {
    Session s;
    s.loginName = kLogin;
    s.loginPassword = kPassword;
    return BuildEnvelope(s, nullptr, command, data);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_LoginAnswer_Service(benchmark::State& state) {
  World& w = TheWorld();
  size_t bytes = 0;
  for (auto _ : state) {
    ServiceReply r = w.core->HandleCommand(w.loginRequest);
    if (r.code != 0) state.SkipWithError("login refused");
    bytes = r.body.size();
    benchmark::DoNotOptimize(r.body.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoginAnswer_Service)->Unit(benchmark::kMillisecond)->MinTime(3);

// The bare baseline: the same rows read from SQLite, no XML, no gzip.
void BM_LoginAnswer_BaselineRowsOnly(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    auto conn = w.core->Pool().Acquire();
    SqlTransaction txn(*conn, false);
    size_t cells = 0;
    for (const char* sql :
         {"SELECT * FROM scandocs", "SELECT * FROM docinfo", "SELECT * FROM bankflows", "SELECT * FROM journal",
          "SELECT * FROM clients", "SELECT * FROM invoices", "SELECT * FROM jobs", "SELECT * FROM match_lines",
          "SELECT * FROM posts", "SELECT * FROM account_codes"}) {
      SqlStatement q(*conn, sql);
      while (q.Step())
        for (int c = 0; c < q.Columns(); ++c) cells += q.Text(c).size();
    }
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(BM_LoginAnswer_BaselineRowsOnly)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LoginAnswer_ClientReads(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    TAnswerHeader h;
    Store store;
    if (!ParseAnswerHeader(w.loginAnswer, h) || !ParseLoginSubscriber(store, h.data))
      state.SkipWithError("answer not readable");
    benchmark::DoNotOptimize(store.journalList.size());
  }
}
BENCHMARK(BM_LoginAnswer_ClientReads)->Unit(benchmark::kMillisecond)->MinTime(3);

// 8 clients, each on its own connection, over loopback.
void ConcurrentAnswers(benchmark::State& state, int command, const std::string& data) {
  World& w = TheWorld();
  const std::string body = World::Request(command, data);
  httplib::Client cli("127.0.0.1", w.server->Port());
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);
  cli.set_read_timeout(120, 0);
  for (auto _ : state) {
    auto res = cli.Post("/vesk/index_v200.php", body, "text/xml; charset=iso-8859-1");
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConcurrentSmallAnswers(benchmark::State& state) { ConcurrentAnswers(state, 300, "<ver>205</ver>"); }
BENCHMARK(BM_ConcurrentSmallAnswers)->Threads(8)->UseRealTime()->MinTime(3);

void BM_ConcurrentLoginAnswers(benchmark::State& state) { ConcurrentAnswers(state, 1, ""); }
BENCHMARK(BM_ConcurrentLoginAnswers)->Threads(8)->UseRealTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
