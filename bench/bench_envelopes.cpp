// The envelope browser over a large subscriber: 20,000 documents in a
// period of twelve months, 30 types with their subtypes, a fifth of the
// processed documents split over match lines. Building either tree and
// listing a month, a type or the whole period must each cost a few passes
// over the documents: the "per_document" counter stays flat as the list
// grows (compare the sizes).
//
//   build/bench/bench_envelopes
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "documents/envelopUtils.h"
#include "shell/langDesc.h"

namespace {

using namespace velmora;

constexpr int kTypes = 30;

// One generator with a fixed seed feeds the draws document by document, so a store of 5,000 holds
// the same documents as the first 5,000 of a larger one. An added draw shifts every document after
// it.
std::unique_ptr<Store> MakeStore(int documents) {
  auto store = std::make_unique<Store>();
  auto period = std::make_unique<TFiscalPeriod>();
  period->id = 1;
  period->date_start = EncodeDate(2024, 4, 1);
  // The end is the last second of the day because the latest documents, at offset 364 plus half a
  // day, are dated 31 March 2025 at noon, later than a plain EncodeDate of that day.
  period->date_end = EncodeDateTime(2025, 3, 31, 23, 59, 59);
  store->fiscalPeriodList.push_back(std::move(period));
  store->SetCurrentFiscalPeriod(store->fiscalPeriodList.back().get());
  for (int t = 1; t <= kTypes; ++t) {
    auto folder = std::make_unique<TFolder>();
    folder->id = t;
    folder->desc = "type " + std::to_string(t);
    for (int s = 1; s <= 4; ++s) {
      auto sub = std::make_unique<TFolder>();
      // The type's id with one digit appended: type 7 owns 71 to 74. The draws below rebuild
      // subtype ids by the same rule, so they must change together.
      sub->id = t * 10 + s;
      sub->desc = "subtype " + std::to_string(sub->id);
      folder->subFolders.push_back(std::move(sub));
    }
    store->folderList.push_back(std::move(folder));
  }
  for (int c = 1; c <= 500; ++c) {
    auto client = std::make_unique<TClient>();
    client->id = c;
    client->legalName = "contact " + std::to_string(c);
    store->clientList.push_back(std::move(client));
  }
  std::mt19937 rng(7);
  const double start = store->fiscalPeriodList[0]->date_start.value;
  for (int i = 1; i <= documents; ++i) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = i;
    doc->number = i;
    doc->name = "scan " + std::to_string(i);
    doc->date_creation = DateTime(start + static_cast<double>(rng() % 365) + 0.5);
    // Status 0, about one document in four, gets neither a subtype nor match lines.
    doc->status = static_cast<int>(rng() % 4);
    if (doc->status > 0) {
      // Of 20,000 documents about 15,000 have a status above 0, and a fifth of those, 3,000, are
      // split, which makes some 6,000 match lines.
      if (rng() % 5 == 0) {
        doc->subtype_id = kSplitSubtypeId;
        for (int k = 0; k < 2; ++k) {
          auto line = std::make_unique<TMatchLine>();
          line->scandoc_id = i;
          // Takes the first subtype of the drawn type, 7 giving 71. The two draws are independent,
          // so both lines of a document can name the same one.
          line->folder_id = static_cast<int>(1 + rng() % kTypes) * 10 + 1;
          store->matchLineList.push_back(std::move(line));
        }
      } else {
        // The last digit runs from 0 to 4, and 0 gives an id such as 70 that no subfolder made
        // above bears.
        doc->subtype_id = static_cast<int>(1 + rng() % kTypes) * 10 + static_cast<int>(rng() % 5);
      }
    }
    if (rng() % 10 < 7) {
      auto info = std::make_unique<TDocExtraInfo>();
      info->id = i;
      info->doc_id = i;
      // Runs from 0 to 30, where 0 is no folder's id. It is drawn apart from the subtype, so the
      // two may disagree.
      info->doc_type = static_cast<int>(rng() % (kTypes + 1));
      info->client_id = static_cast<int>(1 + rng() % 500);
      info->amount = static_cast<double>(rng() % 100000) / 100.0;
      info->name = "facture " + std::to_string(i);
      store->docExtraInfoList.push_back(std::move(info));
    }
    store->AddScandoc(std::move(doc));
  }
  return store;
}

// Inverts the rate of documents over all iterations: 20,000 documents at 2 ms an iteration read as
// 100n.
void PerDocument(benchmark::State& state, int documents) {
  // Seconds per document, printed with its prefix ("4.1n" is 4.1 ns).
  state.counters["per_document"] = benchmark::Counter(
      static_cast<double>(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EnvelopesByType(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(EnvelopesByType(*store, kLanguageFrench));
  PerDocument(state, static_cast<int>(state.range(0)));
}

void BM_EnvelopesByMonth(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(EnvelopesByMonth(*store, kLanguageFrench));
  PerDocument(state, static_cast<int>(state.range(0)));
}

void BM_ListPeriod(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ListPeriodDocuments(*store, *store->fiscalPeriodList[0]));
  PerDocument(state, static_cast<int>(state.range(0)));
}

void BM_ListMonth(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ListMonthDocuments(*store, *store->fiscalPeriodList[0], 5));
  PerDocument(state, static_cast<int>(state.range(0)));
}

// The type chooser builds its match-line index each time, as a fill does.
void BM_ListType(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ListTypeDocuments(*store, *store->fiscalPeriodList[0], 7));
  PerDocument(state, static_cast<int>(state.range(0)));
}

// Every cell of the whole period's rows, as a list drawn once through.
void BM_PeriodRowTexts(benchmark::State& state) {
  const auto store = MakeStore(static_cast<int>(state.range(0)));
  // Listed before the loop, so only the lookups by id and the cell texts are timed.
  const std::vector<int> ids = ListPeriodDocuments(*store, *store->fiscalPeriodList[0]);
  for (auto _ : state) {
    size_t bytes = 0;
    for (int id : ids) {
      const TScandoc* doc = store->FindScandoc(id);
      for (int c = 0; c < kEnvelopeColumnCount; ++c)
        bytes += EnvelopeCellText(*store, *doc, c, kLanguageFrench).size();
    }
    // The summed length depends on each text, which keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(bytes);
  }
  PerDocument(state, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_EnvelopesByType)->Arg(20000);
BENCHMARK(BM_EnvelopesByMonth)->Arg(20000);
// Four times the documents should leave per_document about level; a scan of the whole list for
// each document would make it about four times larger.
BENCHMARK(BM_ListPeriod)->Arg(5000)->Arg(20000);
BENCHMARK(BM_ListMonth)->Arg(5000)->Arg(20000);
BENCHMARK(BM_ListType)->Arg(5000)->Arg(20000);
BENCHMARK(BM_PeriodRowTexts)->Arg(5000)->Arg(20000);

BENCHMARK_MAIN();
