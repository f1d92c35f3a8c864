// The bank screen's figures over a large period: 50,000 lines through the
// month-end balances, the balance tree's texts and the period chart, each
// one pass over the lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bank/bankflowRules.h"

namespace velmora {
namespace {

struct Lines {
  TFiscalPeriod period;
  std::vector<std::unique_ptr<TBankflow>> owned;
  std::vector<const TBankflow*> lines;

  explicit Lines(int count) {
    period.date_start = EncodeDate(2012, 4, 1);
    period.date_end = EncodeDate(2013, 3, 31);
    const double first = period.date_start.value;
    for (int i = 0; i < count; ++i) {
      auto line = std::make_unique<TBankflow>();
      line->id = i + 1;
      // Spread over the period and a little past both ends, with times.
      line->date1 = DateTime(first - 5 + (i * 37 % 376) + (i % 3) * 0.25);
      if (i % 2 == 0)
        line->credit = 10 + i % 1000;
      else
        line->debit = 5 + i % 700;
      lines.push_back(line.get());
      owned.push_back(std::move(line));
    }
  }
};

void BM_MonthlyBalancesAndTree(benchmark::State& state) {
  const Lines data(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const MonthFigures balances = ComputeMonthlyBankBalances(data.lines, data.period, 1500);
    benchmark::DoNotOptimize(BalanceTree(data.period, balances, EncodeDate(2013, 1, 15), kLanguageFrench));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MonthlyBalancesAndTree)->Arg(50000);

void BM_PeriodView(benchmark::State& state) {
  const Lines data(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BuildPeriodView(data.lines, data.period, -500));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeriodView)->Arg(50000);

void BM_MonthChart(benchmark::State& state) {
  const Lines data(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BuildMonthChart(data.lines, data.period, -500, 2));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MonthChart)->Arg(50000);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
