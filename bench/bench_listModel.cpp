// A list screen over 100,000 bank lines must open, sort and filter at once:
// the rows are taken from the store through the filter, and a sort computes
// one key per row, then orders the rows (equal keys by id).
//
//   build/bench/bench_listModel
// Every run here is a whole user action on 100,000 records; each should stay
// far below the ~100 ms a user notices.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "protocol/store.h"
#include "shell/recordList.h"

namespace {

using velmora::TBankflow;

constexpr int kRows = 100000;

const char* const kWords[] = {"Loyer", "Électricité", "virement", "EDF", "prélèvement", "Assurance", "CB",
                              "chèque", "remise", "URSSAF", "Télécom", "frais"};

// Lines with labels of two words and a number, dates over three years and
// amounts, in no particular order.
std::unique_ptr<velmora::Store> MakeStore() {
  auto store = std::make_unique<velmora::Store>();
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> word(0, 11), day(0, 3 * 365), cents(-500000, 500000);
  const velmora::DateTime start = velmora::EncodeDate(2011, 1, 1);
  for (int i = 0; i < kRows; ++i) {
    auto flow = std::make_unique<TBankflow>();
    flow->id = i + 1;
    flow->label = std::string(kWords[word(rng)]) + " " + kWords[word(rng)] + " " + std::to_string(rng() % 10000);
    flow->date1 = velmora::DateTime(start.value + day(rng));
    flow->debit = cents(rng) / 100.0;
    flow->matched = i % 3 == 0;
    store->bankflowList.push_back(std::move(flow));
  }
  return store;
}

velmora::Store& TheStore() {
  static std::unique_ptr<velmora::Store> store = MakeStore();
  return *store;
}

std::vector<velmora::RecordColumn<TBankflow>> Columns() {
  using namespace velmora;
  return {
      DateColumn<TBankflow>(1, "date", {"Operation date", "Date d'opération"},
                            [](const TBankflow& b) { return b.date1; }),
      TextColumn<TBankflow>(2, "label", {"Label", "Libellé"}, [](const TBankflow& b) { return b.label; }, 240),
      AmountColumn<TBankflow>(3, "debit", {"Debit", "Débit"}, [](const TBankflow& b) { return b.debit; }),
  };
}

// Opening the screen: the rows taken from the store, all of them or through
// a filter keeping two lines in three.
void BM_Refill(benchmark::State& state, bool filtered) {
  velmora::RecordList<TBankflow> list(TheStore().bankflowList, Columns());
  if (filtered) list.SetFilter([](const TBankflow& b) { return b.matched == 0; });
  for (auto _ : state) {
    list.Refill();
    benchmark::DoNotOptimize(list.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_Refill, all, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refill, filtered, true)->Unit(benchmark::kMillisecond);

// A header click: one key per row, then the order; both directions in turn.
void BM_Sort(benchmark::State& state, int columnId) {
  velmora::RecordList<TBankflow> list(TheStore().bankflowList, Columns());
  list.Refill();
  bool ascending = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.SortedOrder(columnId, ascending));
    ascending = !ascending;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_Sort, byDate, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, byText, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, byAmount, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
