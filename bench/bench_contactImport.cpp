// Importing a contact file of 50,000 lines: decoding, splitting (quotes
// included), the skip marks, the code checks against the store and the
// request data must stay within 3 times a bare read-and-split of the same
// file (read whole, lines cut at line breaks and fields at ";", kept as
// strings).
//
//   build/bench/bench_contactImport
// The counter x_bare of BM_ContactImport is that ratio (the goal: at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/store.h"
#include "sales/csvContacts.h"

namespace {

constexpr int kLines = 50000;

// A file as users export it: a heading, names with accents, some quoted
// with a separator inside, clients and suppliers, CR LF line ends.
const std::string& File() {
  static const std::string file = [] {
    const char* const names[] = {"Boulangerie Lefèvre", "\"Dupont; Fils & Cie\"", "Garage de l'Étang",
                                 "Hôtel du Parc",       "\"Transports \"\"Rapides\"\"\"", "Café des Sports"};
    std::string out = "Raison sociale;Code;Type\r\n";
    out.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
      const bool supplier = i % 4 == 3;
      std::string code = std::to_string(100000 + i).substr(1);
      out += names[i % 6];
      out += ';';
      out += (supplier ? "F" : "C") + code;
      out += supplier ? ";Fournisseur\r\n" : ";Client\r\n";
    }
    return out;
  }();
  return file;
}

std::unique_ptr<velmora::Store> MakeStore() {
  auto store = std::make_unique<velmora::Store>();
  store->currentSubscriber.extra.client_code = "C";
  store->currentSubscriber.extra.supplier_code = "F";
  for (int i = 0; i < 30; ++i) {
    auto c = std::make_unique<velmora::TClient>();
    c->id = i + 1;
    c->code_of_contact = "K" + std::to_string(10000 + i);
    store->clientList.push_back(std::move(c));
  }
  return store;
}

// The file on disk, written once.
const std::string& Path() {
  static const std::string path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "velmora_bench_contacts.csv";
    std::ofstream(p, std::ios::binary) << File();
    return p.string();
  }();
  return path;
}

// The floor: the file read, every line cut into its fields, kept.
size_t BareReadAndSplit() {
  std::ifstream in(Path(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<std::string>> records;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::vector<std::string>& fields = records.emplace_back();
    for (size_t start = 0;;) {
      const size_t cut = line.find(';', start);
      fields.emplace_back(line.substr(start, cut - start));
      if (cut == std::string_view::npos) break;
      start = cut + 1;
    }
  }
  return records.size();
}

std::string Import(const velmora::Store& store) {
  velmora::ContactImport import;
  std::string error;
  if (!velmora::ReadContactFile(Path(), import, error)) return {};
  if (!velmora::ValidateCodes(store, import).empty()) return {};
  return velmora::ContactImportData(import).str();
}

double Seconds(const std::function<void()>& run, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

void BM_BareReadAndSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BareReadAndSplit());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_BareReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_ContactImport(benchmark::State& state) {
  const auto store = MakeStore();
  if (Import(*store).empty()) state.SkipWithError("the sample file did not pass its checks");
  for (auto _ : state) benchmark::DoNotOptimize(Import(*store));
  const double bare = Seconds([] { benchmark::DoNotOptimize(BareReadAndSplit()); }, 10);
  const double full = Seconds([&] { benchmark::DoNotOptimize(Import(*store)); }, 5);
  state.counters["x_bare"] = full / bare;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ContactImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
