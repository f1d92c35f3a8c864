// DecodePayload against a bare zlib inflate of the same ~20 MB gzip member.
// The ratio counter of BM_DecodeVsBareInflate is ours / bare, measured in the
// same run on alternating iterations (goal: 1.2 or less).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>

#include "protocol/answer.h"
#include "tests/support/gzipAnswer.h"

namespace {

// An answer-like XML document of about 20 MB: many records, varied values.
const std::string& Payload() {
  // Built once, on the first call, and kept until the program ends. The benchmarks reach it before
  // their timed loops, so generating the text costs no measured time.
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><root><Bankflow>";
    uint32_t x = 12345;
    // The size ends the loop, not a record count, so the last record carries the text a little
    // past 20,000,000 bytes before the closing tags are added.
    for (int i = 0; s.size() < 20'000'000; ++i) {
      x = x * 1103515245u + 12345u;
      // Days stop at 28 so that each date exists in whatever month is drawn. A debit drawn as
      // 12345 is written "123.450000", since to_string gives six decimals.
      s += "<bankflow><id>" + std::to_string(i) + "</id><date>2024-" + std::to_string(1 + x % 12) +
           "-" + std::to_string(1 + (x >> 8) % 28) + "</date><label>PRLV SEPA " +
           std::to_string(x % 100000) + " REF " + std::to_string((x >> 4) % 9973) +
           "</label><debit>" + std::to_string((x >> 3) % 100000 / 100.0) +
           "</debit><credit>0</credit><comment></comment></bankflow>";
    }
    return s + "</Bankflow></root>";
  }();
  return xml;
}

const std::string& Member() {
  static const std::string gz = velmora::testing::GzipMember(Payload());
  return gz;
}

// The baseline: zlib's own gzip reader (which checks the CRC too) into a
// buffer of the known size.
void BareInflate(const std::string& member, std::string& out) {
  out.resize(Payload().size());
  z_stream zs{};
  // 15 is the largest window, 32 KB; adding 16 makes zlib expect a gzip header and trailer in
  // place of its own format.
  inflateInit2(&zs, 15 + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  zs.avail_in = uInt(member.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  // One call is enough because the output already has the full size; Z_STREAM_END comes only once
  // the trailer has been checked too.
  const int rc = inflate(&zs, Z_FINISH);
  inflateEnd(&zs);
  // The buffer has its full size before any byte is decoded, so a failed inflate is emptied to
  // keep it from passing for a result.
  if (rc != Z_STREAM_END) out.clear();
}

void BM_DecodePayload(benchmark::State& state) {
  const std::string& member = Member();
  std::string out;
  for (auto _ : state) {
    if (!velmora::DecodePayload(member, out)) state.SkipWithError("DecodePayload failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Payload().size()));
}

void BM_BareInflate(benchmark::State& state) {
  const std::string& member = Member();
  std::string out;
  for (auto _ : state) {
    BareInflate(member, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Payload().size()));
}

void BM_DecodeVsBareInflate(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& member = Member();
  std::string ours, bare;
  Clock::duration oursTime{}, bareTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    velmora::DecodePayload(member, ours);
    const auto t1 = Clock::now();
    BareInflate(member, bare);
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    bareTime += t2 - t1;
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(bare.data());
  }
  // Compared after the loop, outside both timings; it covers the texts of the last iteration.
  if (ours != bare) state.SkipWithError("outputs differ");
  // Total time over total time, not a mean of ratios: 240 ms against 200 ms gives 1.2.
  state.counters["ratio"] = double(oursTime.count()) / double(bareTime.count());
  state.counters["MB"] = double(Payload().size()) / 1e6;
  state.counters["compressedMB"] = double(member.size()) / 1e6;
}

BENCHMARK(BM_DecodePayload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVsBareInflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
