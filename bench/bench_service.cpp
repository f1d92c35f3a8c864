// The local service under the load of one large subscriber (20,000
// documents, 50,000 bank lines, 100,000 journal rows, 5,000 contacts, 2,000
// invoices of 5 lines, 10,000 match lines):
//   - the sign-in answer built by the service, against a bare baseline that
//     only reads the same rows from the store (the ratio is the counter
//     x_rows of the service's line);
//   - the same answer read by the client core (envelope, gzip, parser);
//   - answers per second with 8 concurrent clients over loopback HTTP, for a
//     small authenticated answer and for the large sign-in.
// Each runs on SQLite (/store:0) and on PostgreSQL (/store:1, a throw-away
// server; skipped when it cannot start).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoSeed.h"
#include "service/httpServer.h"
#include "service/serviceCore.h"
#ifdef VELMORA_BENCH_POSTGRES
#include "tests/support/pgCluster.h"
#endif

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
  std::string failure;  // why this store's world could not be made

  explicit World(SqlBackend backend) {
    dir = fs::temp_directory_path() /
          (backend == SqlBackend::Postgres ? "velmora_bench_service_pg" : "velmora_bench_service");
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServiceConfig config;
    config.dbPath = (dir / "large.sqlite").string();
    if (backend == SqlBackend::Postgres) {
#ifdef VELMORA_BENCH_POSTGRES
      testing::PgCluster* cluster = testing::PgCluster::Shared(failure);
      if (cluster == nullptr) return;
      config.dbPath = cluster->CreateDatabase(failure);
      if (config.dbPath.empty()) return;
      config.dataDir = (dir / "files").string();
      config.keyFile = (dir / "service.key").string();
#else
      failure = "built without the tests' PostgreSQL helper";
      return;
#endif
    }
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

  // The rows the sign-in answer carries, read as text, no XML, no gzip.
  size_t ReadRows() {
    auto conn = core->Pool().Acquire();
    SqlTransaction txn(*conn, false);
    size_t cells = 0;
    for (const char* sql :
         {"SELECT * FROM scandocs", "SELECT * FROM docinfo", "SELECT * FROM bankflows", "SELECT * FROM journal",
          "SELECT * FROM clients", "SELECT * FROM invoices", "SELECT * FROM jobs", "SELECT * FROM match_lines",
          "SELECT * FROM posts", "SELECT * FROM account_codes"}) {
      SqlStatement q(*conn, sql);
      while (q.Step())
        for (int c = 0; c < q.Columns(); ++c) cells += q.TextView(c).size();
    }
    return cells;
  }

  static std::string Request(int command, const std::string& data) {
    Session s;
    s.loginName = kLogin;
    s.loginPassword = kPassword;
    return BuildEnvelope(s, nullptr, command, data);
  }
};

// The store's world, made at first use; nullptr (and the reason in the
// state) when that store is not available.
World* TheWorld(benchmark::State& state) {
  static std::mutex mutex;  // the 8 client threads ask at once
  static std::unique_ptr<World> worlds[2];
  std::lock_guard<std::mutex> lock(mutex);
  const int store = static_cast<int>(state.range(0));
  if (!worlds[store]) worlds[store] = std::make_unique<World>(store == 1 ? SqlBackend::Postgres : SqlBackend::Sqlite);
  if (!worlds[store]->failure.empty()) {
    state.SkipWithError(("PostgreSQL unavailable: " + worlds[store]->failure).c_str());
    return nullptr;
  }
  return worlds[store].get();
}

void BM_LoginAnswer_Service(benchmark::State& state) {
  World* w = TheWorld(state);
  if (w == nullptr) return;
  using Clock = std::chrono::steady_clock;
  size_t bytes = 0;
  Clock::duration service{}, rows{};
  for (auto _ : state) {
    const auto start = Clock::now();
    ServiceReply r = w->core->HandleCommand(w->loginRequest);
    service += Clock::now() - start;
    if (r.code != 0) state.SkipWithError("login refused");
    bytes = r.body.size();
    benchmark::DoNotOptimize(r.body.data());
    // The baseline beside it, under the same load, out of the timing.
    state.PauseTiming();
    const auto rowsStart = Clock::now();
    benchmark::DoNotOptimize(w->ReadRows());
    rows += Clock::now() - rowsStart;
    state.ResumeTiming();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  // The goal: within 2x of reading the same rows.
  if (rows.count() > 0)
    state.counters["x_rows"] = std::chrono::duration<double>(service) / std::chrono::duration<double>(rows);
}
BENCHMARK(BM_LoginAnswer_Service)->ArgName("store")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

// The bare baseline: the same rows read from the store, no XML, no gzip.
void BM_LoginAnswer_BaselineRowsOnly(benchmark::State& state) {
  World* w = TheWorld(state);
  if (w == nullptr) return;
  for (auto _ : state) benchmark::DoNotOptimize(w->ReadRows());
}
BENCHMARK(BM_LoginAnswer_BaselineRowsOnly)->ArgName("store")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LoginAnswer_ClientReads(benchmark::State& state) {
  World* w = TheWorld(state);
  if (w == nullptr) return;
  for (auto _ : state) {
    TAnswerHeader h;
    Store store;
    if (!ParseAnswerHeader(w->loginAnswer, h) || !ParseLoginSubscriber(store, h.data))
      state.SkipWithError("answer not readable");
    benchmark::DoNotOptimize(store.journalList.size());
  }
}
BENCHMARK(BM_LoginAnswer_ClientReads)->ArgName("store")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

// 8 clients, each on its own connection, over loopback.
void ConcurrentAnswers(benchmark::State& state, int command, const std::string& data) {
  World* w = TheWorld(state);
  if (w == nullptr) return;
  const std::string body = World::Request(command, data);
  httplib::Client cli("127.0.0.1", w->server->Port());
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
BENCHMARK(BM_ConcurrentSmallAnswers)->ArgName("store")->Arg(0)->Arg(1)->Threads(8)->UseRealTime()->MinTime(3);

void BM_ConcurrentLoginAnswers(benchmark::State& state) { ConcurrentAnswers(state, 1, ""); }
BENCHMARK(BM_ConcurrentLoginAnswers)
    ->ArgName("store")
    ->Arg(0)
    ->Arg(1)
    ->Threads(8)
    ->UseRealTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
