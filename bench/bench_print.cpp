// A 200-line invoice printed to PDF: each line with a detail, three VAT
// rates, some discounts, so 38 pages. "file_bytes" is the size of the PDF
// written; the time is one whole print, from the store to the file renamed.
//
//   build/bench/bench_print
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "protocol/vdate.h"
#include "sales/pdf.h"
#include "tests/sales/printSubscriber.h"

namespace {

using namespace velmora;

// The client's id 9 is the one MakeInvoice puts in client_id, so the two must change together.
void FillStore(Store& store) {
  store.currentSubscriber = testing::PrintSubscriber();
  auto client = std::make_unique<TClient>();
  client->id = 9;
  client->legalName = "Boulangerie Petit";
  client->address1 = "1 place Bellecour";
  client->postalCode = "69002";
  client->town = "Lyon";
  store.clientList.push_back(std::move(client));
}

// VAT rates alternate line by line and every fifth line has a discount, so 200 lines give 40
// discounted ones. Line i = 10 has num 4, amount 22.5, VAT 10 and a discount.
TInvoice MakeInvoice(int lines) {
  TInvoice invoice;
  invoice.id = 1;
  invoice.number = "1042";
  invoice.status = 1;
  invoice.client_id = 9;
  invoice.day_creation = EncodeDate(2026, 1, 10);
  invoice.deadline = EncodeDate(2026, 2, 9);
  invoice.hasJobs = true;
  const double rates[] = {20.0, 10.0, 5.5};
  for (int i = 0; i < lines; ++i) {
    auto line = std::make_unique<TProposalJob>();
    line->num = 1 + i % 7;
    line->amount = 12.5 + i;
    line->vat = rates[i % 3];
    line->details = "Intervention sur site, ligne " + std::to_string(i + 1);
    if (i % 5 == 0) {
      line->discount_type = 2;
      line->discount_value = 5;
    }
    invoice.jobs.push_back(std::move(line));
  }
  return invoice;
}

void BM_PrintInvoice(benchmark::State& state) {
  Store store;
  FillStore(store);
  const TInvoice invoice = MakeInvoice(static_cast<int>(state.range(0)));
  // Holds the PDF until its size has been read, and removes the directory when the function ends.
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdU16String()) / "1.pdf";
  const TfrmPDF pdf(store, std::filesystem::path(dir.path().toStdU16String()));
  for (auto _ : state) {
    std::string error;
    if (!pdf.PrintDocument(file, nullptr, &invoice, &error)) {
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      state.SkipWithError(error.c_str());
      break;
    }
  }
  // With an error code, file_size does not throw if a failed print left no file.
  std::error_code ec;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
}
BENCHMARK(BM_PrintInvoice)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object is made, because that is when Qt chooses its platform
  // plugin; a value given by the user is kept. The run then needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
