// Lists of documents look up each row's extra information and contact; the
// cost of a whole list must grow with its length, not with its square.
//
//   build/bench/bench_lookups
// Compare each size with BM_DirectPointerBaseline of the same size: the
// per-row cost of both rises only as the records leave the caches, and the
// ratio between them stays flat (the "Cold" runs include building the
// indexes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "protocol/store.h"

namespace {

constexpr int kContacts = 5000;

// n documents, their extra information in another order, and the contacts.
std::unique_ptr<velmora::Store> MakeStore(int n) {
  auto store = std::make_unique<velmora::Store>();
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::mt19937 rng(42);
  std::shuffle(order.begin(), order.end(), rng);
  for (int i = 0; i < n; ++i) {
    auto doc = std::make_unique<velmora::TScandoc>();
    doc->id = i + 1;
    store->AddScandoc(std::move(doc));
    auto info = std::make_unique<velmora::TDocExtraInfo>();
    info->id = order[static_cast<size_t>(i)];
    info->doc_id = order[static_cast<size_t>(i)];
    info->client_id = 1 + order[static_cast<size_t>(i)] % (kContacts + 100);  // some without a contact
    store->docExtraInfoList.push_back(std::move(info));
  }
  for (int c = 1; c <= kContacts; ++c) {
    auto client = std::make_unique<velmora::TClient>();
    client->id = c;
    store->clientList.push_back(std::move(client));
  }
  return store;
}

// What a document list does for every row.
long RowLookups(const velmora::Store& store) {
  long found = 0;
  for (const auto& doc : store.scandocList) {
    if (const velmora::TDocExtraInfo* info = store.FindDocExtraInfo(doc->id)) {
      if (store.FindClient(info->client_id)) ++found;
    }
  }
  return found;
}

// The same rows reached through pointers found beforehand: what the walk
// costs in memory traffic alone, without any lookup.
void BM_DirectPointerBaseline(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  std::vector<std::pair<const velmora::TDocExtraInfo*, const velmora::TClient*>> rows;
  for (const auto& doc : store->scandocList) {
    const velmora::TDocExtraInfo* info = store->FindDocExtraInfo(doc->id);
    rows.emplace_back(info, info ? store->FindClient(info->client_id) : nullptr);
  }
  for (auto _ : state) {
    long found = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& [info, client] = rows[i];
      if (info && store->scandocList[i]->id == info->doc_id && client && client->id == info->client_id) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DocumentRowLookupsWarm(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  RowLookups(*store);  // the indexes are built once
  for (auto _ : state) benchmark::DoNotOptimize(RowLookups(*store));
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DocumentRowLookupsCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto store = MakeStore(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(RowLookups(*store));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DirectPointerBaseline)->RangeMultiplier(2)->Range(6250, 400000)->Complexity(benchmark::oN);
BENCHMARK(BM_DocumentRowLookupsWarm)->RangeMultiplier(2)->Range(6250, 400000)->Complexity(benchmark::oN);
BENCHMARK(BM_DocumentRowLookupsCold)->RangeMultiplier(2)->Range(6250, 400000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
