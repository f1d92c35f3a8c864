// Suggested pairs over a large period: 20,000 basket documents and 50,000
// open bank lines, a third of which pay a document to the cent. The index is
// built once per store; ranking for one item looks only at the lines of a
// close amount, so ranking for every document stays near-linear.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "matching/suggestions.h"

namespace velmora {
namespace {

constexpr int kDocuments = 20000;
constexpr int kBankLines = 50000;
constexpr int kContacts = 500;

struct Period {
  Store store;
  std::uint64_t seed = 88172645463325252ull;

  // The state must not become zero, because shifting and xoring zero gives zero for good. Each
  // call advances the one seed, so adding or reordering a draw changes the figures after it.
  std::uint64_t Next() {  // xorshift: the same figures every run
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  }
  double Amount() { return static_cast<double>(100 + Next() % 500000) / 100.0; }  // 1.00 .. 5000.99

  Period() {
    const DateTime start = EncodeDate(2026, 1, 1);
    for (int c = 1; c <= kContacts; ++c) {
      auto contact = std::make_unique<TClient>();
      contact->id = c;
      contact->legalName = "Contact " + std::to_string(c);
      store.clientList.push_back(std::move(contact));
    }
    std::vector<double> documentAmounts;
    for (int i = 1; i <= kDocuments; ++i) {
      auto doc = std::make_unique<TScandoc>();
      doc->id = i;
      store.AddScandoc(std::move(doc));
      auto info = std::make_unique<TDocExtraInfo>();
      info->id = i;
      info->doc_id = i;
      info->amount = Amount();
      info->transtype = static_cast<int>(Next() % 2);
      info->client_id = 1 + static_cast<int>(Next() % kContacts);
      // Offsets of 0 to 329 days, plus 30 for the second date, end at most 359 days after the
      // start, inside the 365 days over which the bank lines are spread.
      info->date1 = DateTime(start.value + static_cast<double>(Next() % 330));
      info->date2 = DateTime(info->date1.value + 30);
      documentAmounts.push_back(info->amount);
      store.docExtraInfoList.push_back(std::move(info));
    }
    for (int i = 1; i <= kBankLines; ++i) {
      auto line = std::make_unique<TBankflow>();
      line->id = i;
      const double amount = i % 3 == 0 ? documentAmounts[Next() % documentAmounts.size()] : Amount();
      if (Next() % 2 == 0)
        line->credit = amount;
      else
        line->debit = amount;
      line->date1 = DateTime(start.value + static_cast<double>(Next() % 365));
      line->label = "VIR SEPA CONTACT " + std::to_string(1 + Next() % kContacts);
      store.bankflowList.push_back(std::move(line));
    }
  }
};

// Built on the first call and shared by the benchmarks. Each of them calls it before its timed
// loop, so filling the store stays out of the figures.
const Period& Data() {
  static const Period period;
  return period;
}

void BM_BuildIndex(benchmark::State& state) {
  const Period& data = Data();
  // The temporary index is destroyed within the iteration, so the time covers teardown as well as
  // building.
  for (auto _ : state) benchmark::DoNotOptimize(MatchSuggestions(data.store));
  state.counters["items"] = kDocuments + kBankLines;
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_RankForOneDocument(benchmark::State& state) {
  // Built before the loop, so only the ranking is timed.
  const MatchSuggestions suggestions(Data().store);
  int id = 0;
  // The ids wrap from 20,000 back to 1, matching those Period hands out, so each call asks for a
  // document the store holds.
  for (auto _ : state) benchmark::DoNotOptimize(suggestions.ForDocument(1 + id++ % kDocuments));
}
BENCHMARK(BM_RankForOneDocument)->Unit(benchmark::kMicrosecond);

void BM_RankForOneBankLine(benchmark::State& state) {
  const MatchSuggestions suggestions(Data().store);
  int id = 0;
  for (auto _ : state) benchmark::DoNotOptimize(suggestions.ForBankLine(1 + id++ % kBankLines));
}
BENCHMARK(BM_RankForOneBankLine)->Unit(benchmark::kMicrosecond);

// Index and ranking for every document: what a "suggest all" pass costs.
void BM_RankForAllDocuments(benchmark::State& state) {
  const Period& data = Data();
  // Grows over all iterations, which is why the per-document counter also divides by the iteration
  // count.
  std::size_t suggested = 0;
  for (auto _ : state) {
    const MatchSuggestions suggestions(data.store);
    for (int id = 1; id <= kDocuments; ++id) suggested += suggestions.ForDocument(id).size();
  }
  state.counters["documents"] = kDocuments;
  state.counters["suggested_per_document"] =
      static_cast<double>(suggested) / static_cast<double>(kDocuments) / static_cast<double>(state.iterations());
  // The rate is documents times iterations over the measured time, then inverted: 2 iterations in
  // 4 seconds give 4 / 40,000 = 0.0001 seconds per document.
  state.counters["seconds_per_document"] =
      benchmark::Counter(kDocuments, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RankForAllDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
