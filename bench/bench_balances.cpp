// Post balances for a whole ledger: the one-pass batch form against one
// journal pass per post, on 2,000 posts. Both are timed in the same run; the
// counters give the ratio and the batch form's cost per journal row, which
// stays flat as the journal grows.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <memory>
#include <string>

#include "accounts/postBalances.h"
#include "protocol/store.h"

namespace {

using velmora::Store;

constexpr int kPosts = 2000;

// A chart of 500 top-level posts with three sub-posts each, 300 contacts,
// opening balances for one post in four, and `rows` journal rows spread over
// posts, accounts, contacts and document types by a fixed pseudo-random walk.
std::unique_ptr<Store> MakeLedger(int rows) {
  auto store = std::make_unique<Store>();
  const char* kinds[] = {"601000", "512100", "411000", "401000", "445710", "706000", "455000", "530000"};
  for (int id = 1; id <= kPosts; ++id) {
    auto post = std::make_unique<velmora::TProductAndServices>();
    post->id = id;
    post->parent_id = id <= 500 ? 0 : 1 + (id % 500);
    post->accountingCode = id <= 8 ? kinds[id - 1] : std::to_string(600000 + id);
    post->name = "Poste " + std::to_string(id);
    store->postList.push_back(std::move(post));
    if (id % 4 == 0) {
      auto opening = std::make_unique<velmora::TInitialPost>();
      opening->poste_id = id;
      opening->credit = id;
      store->initialPostList.push_back(std::move(opening));
    }
  }
  for (int id = 1; id <= 300; ++id) {
    auto contact = std::make_unique<velmora::TClient>();
    contact->id = id;
    contact->supplier = id % 2;
    contact->code_of_contact = (id % 2 ? "401C" : "411C") + std::to_string(id);
    store->clientList.push_back(std::move(contact));
  }
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_unique<velmora::TJournal>();
    row->id = i + 1;
    row->category_id = 1 + static_cast<int>(next() % (kPosts + 10));  // a few unknown posts
    row->vat = next() % 5 == 0 ? 1 : 0;
    row->doctype = static_cast<int>(next() % 9);
    row->client_id = static_cast<int>(next() % 400);
    const uint32_t code = next() % 3;
    row->acc = code == 0 ? store->postList[static_cast<size_t>(row->category_id % kPosts)]->accountingCode
               : row->client_id >= 1 && row->client_id <= 300
                   ? store->clientList[static_cast<size_t>(row->client_id - 1)]->code_of_contact
                   : "471000";
    (next() % 2 ? row->credit : row->debit) = static_cast<double>(next() % 100000) / 100.0;
    store->journalList.push_back(std::move(row));
  }
  return store;
}

double BatchLedger(const Store& store) {
  const velmora::PostBalances balances(store);
  double sum = 0.0;
  for (const auto& post : store.postList) sum += velmora::TotalBalanceOfPost(balances, *post).total;
  return sum;
}

double PerPostLedger(const Store& store) {
  double sum = 0.0;
  for (const auto& post : store.postList) sum += velmora::TotalBalanceOfPost(store, *post).total;
  return sum;
}

// The batch form alone, at growing journal sizes: its time per row is the
// counter to watch, and the fitted complexity should read O(N).
void BM_BatchBalances(benchmark::State& state) {
  const auto store = MakeLedger(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BatchLedger(*store));
  state.SetComplexityN(state.range(0));
  state.counters["time_per_row"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatchBalances)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN);

// Both forms on the same ledger in one run; per_post_over_batch is how many
// times slower one pass per post is.
void BM_PerPostOverBatch(benchmark::State& state) {
  const auto store = MakeLedger(static_cast<int>(state.range(0)));
  double batchSeconds = 0.0;
  double perPostSeconds = 0.0;
  for (auto _ : state) {
    // Processor time: the machine is shared, and waiting is not work.
    const std::clock_t t0 = std::clock();
    const double a = BatchLedger(*store);
    const std::clock_t t1 = std::clock();
    const double b = PerPostLedger(*store);
    const std::clock_t t2 = std::clock();
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    if (a != b) state.SkipWithError("the two forms disagree");
    batchSeconds += static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
    perPostSeconds += static_cast<double>(t2 - t1) / CLOCKS_PER_SEC;
  }
  state.counters["batch_ms"] = 1000.0 * batchSeconds / static_cast<double>(state.iterations());
  state.counters["per_post_ms"] = 1000.0 * perPostSeconds / static_cast<double>(state.iterations());
  state.counters["per_post_over_batch"] = perPostSeconds / batchSeconds;
}
BENCHMARK(BM_PerPostOverBatch)->Arg(25000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
