// Reading a bank statement of 100,000 lines must stay close to the cost of
// merely getting at its text: a CSV statement (guess of its layout, dates,
// amounts, labels) within 3 times a bare read-and-split of the same file
// (read whole, cut at line breaks and at ";", the fields kept as strings),
// and a CAMT.053 statement within 2 times a bare pugixml load of it.
//
//   build/bench/bench_statements
// The counter x_bare of each reader's benchmark is its ratio.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/statements.h"
#include "platform/fileIo.h"

namespace {

constexpr int kLines = 100000;
constexpr size_t kMaxBytes = size_t{1} << 30;

// The second label is quoted and contains a ";", so a reader has to honour the quotes to keep it
// whole, while the bare split cuts it in two.
const char* const kLabels[] = {"PRLV SEPA EDF", "\"CB CAFÉ DU PORT; TABLE 4\"", "VIR SALAIRE",
                               "FRAIS TENUE DE COMPTE", "CHQ 1234567", "REMISE CARTE"};

// Days stop at 28, so each date is valid in every month: i = 30 gives "03/02/2024". The dates
// repeat after 336 lines.
std::string Day(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/2024", 1 + i % 28, 1 + (i / 28) % 12);
  return text;
}

// Binary mode keeps the line breaks as written. The stream is a temporary, so the file is flushed
// and closed before the path is returned.
std::string WriteOnce(const char* name, const std::string& content) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

// A French bank's export: a preamble, headings, a debit and a credit column.
const std::string& CsvPath() {
  // The file is written at the first call only; later calls just return its path.
  static const std::string path = [] {
    std::string out = "Compte courant 00012345678;;;\r\nDate;Libellé;Débit euros;Crédit euros\r\n";
    out.reserve(kLines * 48);
    for (int i = 0; i < kLines; ++i) {
      const std::string amount = std::to_string(1 + i % 5000) + "," + std::to_string(10 + i % 90);
      // Both forms give four fields, with the amount in the debit column unless i is a multiple of
      // 3: i = 3 ends in ";;4,13". Cents run from 10 to 99, so they always have two digits.
      out += Day(i) + ';' + kLabels[i % 6] + (i % 3 ? ";" + amount + ";\r\n" : ";;" + amount + "\r\n");
    }
    return WriteOnce("velmora_bench_statement.csv", out);
  }();
  return path;
}

const std::string& CamtPath() {
  static const std::string path = [] {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt><Id>1</Id>\n";
    out.reserve(kLines * 300);
    for (int i = 0; i < kLines; ++i) {
      const std::string day = Day(i);
      // Day's text is turned round for XML, "03/02/2024" becoming 2024-02-03. The quoted label is
      // replaced, since its quotes belong to CSV.
      out += "<Ntry><Amt Ccy=\"EUR\">" + std::to_string(1 + i % 5000) + "." + std::to_string(10 + i % 90) +
             "</Amt><CdtDbtInd>" + (i % 3 ? "DBIT" : "CRDT") + "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-" +
             day.substr(3, 2) + "-" + day.substr(0, 2) + "</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>" +
             (i % 6 == 1 ? std::string("CB CAFE DU PORT") : kLabels[i % 6]) +
             "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    }
    out += "</Stmt></BkToCstmrStmt></Document>\n";
    return WriteOnce("velmora_bench_statement.xml", out);
  }();
  return path;
}

// Reads the file afresh at each call, so both sides of a ratio include the same file access.
std::string ReadAll(const std::string& path) {
  std::string bytes, error;
  velmora::ReadWholeFile(path, bytes, kMaxBytes, error);
  return bytes;
}

size_t BareReadAndSplit() {
  const std::string text = ReadAll(CsvPath());
  std::vector<std::vector<std::string>> records;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // The last line may have no line break: npos + 1 would wrap to 0 and the loop would never end,
    // so the rest is dropped whole.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::vector<std::string>& fields = records.emplace_back();
    for (size_t start = 0;;) {
      const size_t cut = line.find(';', start);
      // When no ";" is left, cut - start is still larger than what remains, and substr stops at
      // the end of the line.
      fields.emplace_back(line.substr(start, cut - start));
      if (cut == std::string_view::npos) break;
      start = cut + 1;
    }
  }
  return records.size();
}

size_t BarePugixmlLoad() {
  const std::string bytes = ReadAll(CamtPath());
  pugi::xml_document doc;
  return doc.load_buffer(bytes.data(), bytes.size()) ? 1 : 0;
}

size_t ReadCsv() { return velmora::ReadStatementCsv(ReadAll(CsvPath())).lines.size(); }
size_t ReadCamt() { return velmora::ReadStatementCamt053(ReadAll(CamtPath())).lines.size(); }

// Mean wall-clock seconds of one run; times must be above zero.
double Seconds(const std::function<size_t()>& run, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(run());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

void BM_BareReadAndSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BareReadAndSplit());
}
BENCHMARK(BM_BareReadAndSplit)->Unit(benchmark::kMillisecond);

void BM_StatementCsv(benchmark::State& state) {
  // This first read also writes the sample file, which keeps that work out of the timed loop.
  if (ReadCsv() != kLines) state.SkipWithError("the sample statement did not read whole");
  for (auto _ : state) benchmark::DoNotOptimize(ReadCsv());
  // Both sides are timed here, one after the other in the same process, so the ratio does not
  // depend on which other benchmarks were selected.
  const double read = Seconds(ReadCsv, 5), bare = Seconds(BareReadAndSplit, 5);
  state.counters["x_bare"] = read / bare;
  state.counters["ms_read"] = read * 1000;
  state.counters["ms_bare"] = bare * 1000;
}
BENCHMARK(BM_StatementCsv)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BarePugixmlLoad());
}
BENCHMARK(BM_BarePugixmlLoad)->Unit(benchmark::kMillisecond);

void BM_StatementCamt053(benchmark::State& state) {
  // As for CSV, checks the line count and creates the sample before timing starts.
  if (ReadCamt() != kLines) state.SkipWithError("the sample statement did not read whole");
  for (auto _ : state) benchmark::DoNotOptimize(ReadCamt());
  state.counters["x_bare"] = Seconds(ReadCamt, 5) / Seconds(BarePugixmlLoad, 5);
}
BENCHMARK(BM_StatementCamt053)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
