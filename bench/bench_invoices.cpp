// The invoices list of a busy subscriber: 20,000 invoices of the period, a
// document for each sent one and matching lines for the paid ones. Filling
// the list (the figures, then every row's texts), the contact tree's sums and
// a sort by number must not scan another list per row.
//
//   build/bench/bench_invoices
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "protocol/store.h"
#include "sales/invoiceRules.h"

namespace {

using namespace velmora;

constexpr int kInvoices = 20000;
constexpr int kContacts = 400;

std::unique_ptr<Store> MakeStore() {
  auto store = std::make_unique<Store>();
  auto period = std::make_unique<TFiscalPeriod>();
  period->id = 1;
  period->date_start = EncodeDate(2012, 1, 1);
  period->date_end = EncodeDate(2012, 12, 31);
  store->fiscalPeriodList.push_back(std::move(period));
  store->SetCurrentFiscalPeriod(store->fiscalPeriodList.back().get());
  for (int c = 1; c <= kContacts; ++c) {
    auto client = std::make_unique<TClient>();
    client->id = c;
    client->legalName = "Client " + std::to_string(c);
    store->clientList.push_back(std::move(client));
  }
  std::mt19937 rng(7);
  // 2012 has 366 days, so offsets up to 364 stop at 30 December, within the period. Amounts are
  // drawn in cents, from 10.00 to 50,000.00.
  std::uniform_int_distribution<int> day(0, 364), cents(1000, 5000000), contact(1, kContacts), status(0, 3);
  for (int i = 1; i <= kInvoices; ++i) {
    auto inv = std::make_unique<TInvoice>();
    inv->id = i;
    inv->client_id = contact(rng);
    inv->day_creation = DateTime(EncodeDate(2012, 1, 1).value + day(rng));
    inv->deadline = DateTime(inv->day_creation.value + 30);
    inv->status = status(rng);
    // Folding 1 into 2 leaves about a quarter of the invoices at 0, half at 2 and a quarter at 3.
    if (inv->status == 1) inv->status = 2;
    // Status 0 carries no number, so the sort by number meets about 5,000 empty texts.
    inv->number = inv->status != 0 ? std::to_string(i) : std::string();
    inv->totalTTC = cents(rng) / 100.0;
    // The VAT held in a total at 20%: 120.00 contains 20.00 on a net 100.00. The result is not
    // rounded to the cent.
    inv->totalVAT = inv->totalTTC / 6.0;
    inv->invoice_type = i % 17 == 0 ? 1 : 0;
    // Read now, because the move on the next line leaves inv empty while the status still decides
    // on the document and the match line.
    const int st = inv->status;
    store->AddInvoice(std::move(inv));
    if (st != 0) {
      auto doc = std::make_unique<TScandoc>();
      // Gives ids from 100001 to 120000; the match line below must carry the same id to reach this
      // document.
      doc->id = 100000 + i;
      doc->invoice_id = i;
      doc->status = i % 3 == 0 ? 1 : 2;
      // Drawn apart from the invoice's own day, so a document may be dated before its invoice.
      doc->date = DateTime(EncodeDate(2012, 1, 1).value + day(rng));
      store->AddScandoc(std::move(doc));
      if (st == 3) {
        auto m = std::make_unique<TMatchLine>();
        m->scandoc_id = 100000 + i;
        m->bankflow_id = i;
        // The smallest total that can be drawn, so a match does not exceed its invoice.
        m->credit = 10.0;
        store->matchLineList.push_back(std::move(m));
      }
    }
  }
  return store;
}

void BM_FillInvoiceList(benchmark::State& state) {
  auto store = MakeStore();
  for (auto _ : state) {
    InvoiceFigures figures;
    // Fresh in each iteration, so building the figures counts as part of the fill; the rows, the
    // contact order and the sums then read from it.
    figures.Build(*store);
    size_t chars = 0;
    for (const TInvoice* inv : store->periodInvoiceList)
      for (const std::string& cell : InvoiceRow(*store, *inv, figures)) chars += cell.size();
    for (const TClient* c : ContactOrder(*store, 2, figures)) chars += static_cast<size_t>(figures.Sums(c->id).count);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kInvoices);
}
BENCHMARK(BM_FillInvoiceList)->Unit(benchmark::kMillisecond);

void BM_SortInvoicesByNumber(benchmark::State& state) {
  auto store = MakeStore();
  // Built once before the loop, so the time measured is that of the sort.
  InvoiceFigures figures;
  figures.Build(*store);
  std::vector<const TInvoice*> rows(store->periodInvoiceList.begin(), store->periodInvoiceList.end());
  for (auto _ : state) benchmark::DoNotOptimize(SortInvoices(*store, rows, kInvColNumber, true, figures));
}
BENCHMARK(BM_SortInvoicesByNumber)->Unit(benchmark::kMillisecond);

void BM_SortInvoicesByClient(benchmark::State& state) {
  auto store = MakeStore();
  InvoiceFigures figures;
  figures.Build(*store);
  std::vector<const TInvoice*> rows(store->periodInvoiceList.begin(), store->periodInvoiceList.end());
  for (auto _ : state) benchmark::DoNotOptimize(SortInvoices(*store, rows, kInvColClient, false, figures));
}
BENCHMARK(BM_SortInvoicesByClient)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
