// The cost of filling the store from a large subscriber sign-in, against the
// bare XML load of the same payload, and the memory the filled store keeps.
//
//   build/bench/bench_parse_login
// Counters: ratio = ParseLoginSubscriber / bare load (same run); payload_MB,
// store_MB (kept after the parse), peak_MB (highest while parsing, XML
// document included).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <new>
#include <string>

#include "protocol/parser.h"

namespace {

// --- counting every allocation, the XML reader's included ---

std::atomic<long long> g_current{0};
// Highest value g_current has reached since this was last set. BM_ParseToBareRatio sets it back to
// the current level before each parse, so the peak it reports belongs to that parse alone.
std::atomic<long long> g_peak{0};
constexpr size_t kHeader = 16;  // keeps malloc's alignment

// The requested size is stored in front of the block, so that CountedFree can subtract it without
// being told: a request for 100 bytes takes 116 from malloc, adds 100 to the count and returns the
// address 16 bytes in. Failure gives null, which operator new turns into bad_alloc.
void* CountedAlloc(size_t n) {
  auto* block = static_cast<char*>(std::malloc(n + kHeader));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = n;
  // fetch_add returns the total before the addition, so n is added once more to get the total this
  // call produced. Reading g_current again could pick up another thread's change.
  const long long now = g_current.fetch_add(static_cast<long long>(n)) + static_cast<long long>(n);
  long long peak = g_peak.load();
  // A failed exchange reloads peak with the stored value, hence the empty body: the loop ends once
  // this total is recorded or another thread has recorded one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return block + kHeader;
}

// Takes only pointers handed out by CountedAlloc, since it steps back 16 bytes to find the header.
// Null is accepted, as delete requires.
void CountedFree(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  // The size must be read before the free, because it lies inside the block being released.
  g_current.fetch_sub(static_cast<long long>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

}  // namespace

// Replaces the allocator of the whole program, so the store's strings and lists are counted
// wherever they are allocated. The new and delete forms below belong together: a block from
// CountedAlloc passed to a plain free would be an address inside the malloc block, not its start.
void* operator new(size_t n) {
  if (void* p = CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
// The size given by the compiler is ignored; the header already holds it.
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

// --- the payload: one subscriber's busy year, as the service writes it ---

struct Sizes {
  int documents = 20000;
  int bankLines = 50000;
  int journalRows = 100000;
  int contacts = 5000;
  int invoices = 2000;
  int linesPerInvoice = 5;
  int matchLines = 10000;
};

// Every i from 0 up gives a valid date between April and December 2012, inside the fiscal period
// of the payload, because days stop at 28. For i = 30 the result is "2012-07-03 06:30:00".
std::string Date(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2012-%02d-%02d %02d:%02d:00", 4 + i % 9, 1 + i % 28, i % 24, i % 60);
  return buf;
}

// Appends one element named item to out, with the parts inside it in the order given. The parts go
// in as they are, so they must already be XML.
template <class... Parts>
void Elements(std::string& out, const char* item, Parts... parts) {
  out += '<';
  out += item;
  out += '>';
  ((out += parts), ...);
  out += "</";
  out += item;
  out += '>';
}

// The value is not escaped: it must hold no bare "&" or "<" unless it is markup itself, as the
// invoice's "jobs" is.
std::string E(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

// Ids run from 1 in each large list, and references wrap with a modulo so that they stay within
// the list they point to; the contact and document counts must therefore not be zero. Accented
// letters are written as single ISO-8859-1 bytes, to match the encoding declared in the first
// line.
std::string MakeLoginPayload(const Sizes& n) {
  std::string p = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><answer>";
  p += "<FiscalPeriod><row><id>1</id><date_start>2012-04-01</date_start><date_end>2013-03-31</date_end>"
       "<status>0</status></row></FiscalPeriod>";
  p += "<ProductAndServices>";
  // The first 20 rows have parent 0 and the others hang under one of those: i = 45 has id 46 and
  // parent 6.
  for (int i = 0; i < 200; ++i) {
    Elements(p, "product", E("accountingCode", std::to_string(600000 + i)), E("id", std::to_string(i + 1)),
             E("parent_id", std::to_string(i < 20 ? 0 : 1 + i % 20)), E("name", "Poste g\xE9n\xE9ral"),
             E("comment", ""), E("vat", "20"));
  }
  p += "</ProductAndServices><Clients>";
  for (int i = 0; i < n.contacts; ++i) {
    Elements(p, "client", E("id", std::to_string(i + 1)), E("legalName", "Soci\xE9t\xE9 " + std::to_string(i)),
             E("clientType", "1"), E("paymentMethod", "2"), E("address1", "12 rue de la Paix"), E("address2", ""),
             E("postalCode", "75002"), E("town", "Paris"), E("country", "France"), E("origin", "0"),
             E("phone", "0102030405"), E("fax", ""), E("email", "contact@example.fr"), E("contactName", "Martin"),
             E("contactPrename", "Jean"), E("webSite", ""), E("status", "1"), E("comments", "R\xE8glement \xA7"),
             E("vats", "FR00123456789"), E("supplier", std::to_string(i % 2)),
             E("code_of_contact", "C" + std::to_string(i)), E("acc", "411000"));
  }
  p += "</Clients><Budgets/><Scandocs>";
  // One document in ten names an invoice: i = 50 gives invoice 6. With 20,000 documents the last
  // one named is 2000, exactly the number of invoices, so changing one size means checking the
  // other.
  for (int i = 0; i < n.documents; ++i) {
    Elements(p, "doc", E("id", std::to_string(i + 1)), E("name", "Facture " + std::to_string(i) + ".pdf"),
             E("subtype_id", "11"), E("category_id", "1"), E("date_creation", Date(i)),
             E("status", std::to_string(i % 4)), E("comment", ""), E("number", std::to_string(i)),
             E("accstatus", "0"), E("deleted", "0"), E("validated", "1"), E("engage", "1"), E("date", Date(i + 3)),
             E("invoice_id", std::to_string(i % 10 == 0 ? i / 10 + 1 : 0)));
  }
  p += "</Scandocs><Docinfo>";
  for (int i = 0; i < n.documents; ++i) {
    Elements(p, "info", E("id", std::to_string(i + 1)), E("doc_id", std::to_string(i + 1)),
             E("client_id", std::to_string(1 + i % n.contacts)), E("comment", "Achat mat\xE9riel"),
             E("name", "Fournisseur"), E("doc_type", "1"), E("number", "F" + std::to_string(i)),
             E("amount", std::to_string(100 + i % 1000) + ".25"), E("vat", "20"), E("date1", Date(i)),
             E("date2", Date(i + 30)), E("transtype", "1"), E("dosier", "0"));
  }
  p += "</Docinfo><Proposals/><Invoices>";
  for (int i = 0; i < n.invoices; ++i) {
    std::string jobs;
    for (int j = 0; j < n.linesPerInvoice; ++j) {
      Elements(jobs, "job", E("details", "Prestation \xA7"), E("category_id", "1"), E("type_id", "2"),
               E("amount", "150.5"), E("vat", "20"), E("num", std::to_string(j + 1)),
               E("id", std::to_string(i * 10 + j)), E("discount_type", "0"), E("discount_value", "0"),
               E("id1", "0"), E("id2", "0"));
    }
    Elements(p, "invoice", E("id", std::to_string(i + 1)), E("client_id", std::to_string(1 + i % n.contacts)),
             E("proposal_id", "0"), E("number", "F2012-" + std::to_string(i)), E("deadline", Date(i + 30)),
             E("status", "1"), E("day_creation", Date(i)), E("invoice_type", "0"), E("ex1", ""), E("ex2", ""),
             E("responsible", "J. Martin"), E("jobs", jobs));
  }
  p += "</Invoices><Subscriber><id>3</id><legalname>ACME</legalname><logo>1</logo></Subscriber><Bankflow>";
  // Even rows carry a debit and odd rows a credit, the other side being "0": i = 500 debits 0.10
  // and i = 501 credits 501.90.
  for (int i = 0; i < n.bankLines; ++i) {
    Elements(p, "row", E("id", std::to_string(i + 1)), E("date1", Date(i)),
             E("debit", i % 2 ? "0" : std::to_string(i % 500) + ".10"),
             E("credit", i % 2 ? std::to_string(i % 700) + ".90" : "0"), E("balance", "1234.56"),
             E("matched", std::to_string(i % 3)), E("source", "0"), E("label", "PRLV SEPA OPERATEUR " + std::to_string(i)),
             E("comment", ""));
  }
  p += "</Bankflow><Journal>";
  for (int i = 0; i < n.journalRows; ++i) {
    // The label is split into two literals because a hex escape takes every hex digit that
    // follows: joined, the "c" of "criture" would become part of the escape. Two rows in three
    // carry the all-zero date in date_lettrage.
    Elements(p, "row", E("id", std::to_string(i + 1)), E("date", Date(i)), E("doctype", "1"),
             E("scandoc_id", std::to_string(1 + i % n.documents)), E("category_id", "1"),
             E("credit", i % 2 ? "0" : "120.5"), E("debit", i % 2 ? "120.5" : "0"), E("label", "\xC9" "criture"),
             E("date_creation", Date(i)), E("vat", "20"), E("date_lettrage", i % 3 ? "0000-00-00" : Date(i + 5)),
             E("parent_id", "0"), E("acc", "401000"), E("client_id", std::to_string(1 + i % n.contacts)),
             E("transaction_type", "1"), E("tier_sasie", "0"));
  }
  p += "</Journal><AccountingCodes>";
  for (int i = 0; i < 300; ++i) {
    Elements(p, "acc", E("id", std::to_string(i + 1)), E("code", std::to_string(401000 + i)), E("desc", "Compte"),
             E("cname", ""), E("folder_id", std::to_string(1 + i % 8)), E("matching", "0"), E("budget", "0"),
             E("nosub", "0"), E("tiers", "0"), E("debOrCred", "1"), E("vat", "20"), E("dosier", ""));
  }
  p += "</AccountingCodes><VATLIST><vat>20</vat><vat>10</vat><vat>5.5</vat></VATLIST>";
  p += "<Archive helpversion=\"3\"><Folder id=\"1\" desc=\"Achats\"><Folder id=\"11\" desc=\"Fournitures\"/>"
       "</Folder></Archive><Matchings>";
  // Match i points to document i + 1 and bank line i + 1, so matchLines must not exceed either
  // count.
  for (int i = 0; i < n.matchLines; ++i) {
    p += "<match debit=\"" + std::to_string(i % 300) + ".5\" credit=\"0\" scandoc_id=\"" + std::to_string(i + 1) +
         "\" bankflow_id=\"" + std::to_string(i + 1) + "\" folder_id=\"1\" post_id=\"2\"/>";
  }
  p += "</Matchings><InitialPosts><row id=\"1\" poste_id=\"2\" debit=\"100\" credit=\"0\"/></InitialPosts>";
  p += "<Categories><category><id>1</id><parent_id>0</parent_id><name>Services</name><unittype>1</unittype>"
       "</category></Categories></answer>";
  return p;
}

// Built at the first call and then shared, so the benchmarks read the same bytes. Each fetches it
// before its loop, which keeps the building out of the timings and the memory counts.
const std::string& Payload() {
  static const std::string payload = MakeLoginPayload(Sizes());
  return payload;
}

// Processor time: the machine is shared, and the ratio should not depend on
// what else runs.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void BM_BarePugixmlLoad(benchmark::State& state) {
  const std::string& payload = Payload();
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer works on its own copy, so the shared payload stays intact for the next
    // iteration.
    benchmark::DoNotOptimize(doc.load_buffer(payload.data(), payload.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}

void BM_ParseLoginSubscriber(benchmark::State& state) {
  const std::string& payload = Payload();
  for (auto _ : state) {
    // Making and destroying the store happen with the timer stopped; only the parse is timed.
    state.PauseTiming();
    auto store = std::make_unique<velmora::Store>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(velmora::ParseLoginSubscriber(*store, payload));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}

// Both in the same run, alternating, so that the ratio compares like with like.
void BM_ParseToBareRatio(benchmark::State& state) {
  const std::string& payload = Payload();
  double bare = 0.0, parse = 0.0;
  long long storeBytes = 0, peakBytes = 0;
  bool ok = true;
  for (auto _ : state) {
    double t0 = CpuSeconds();
    {
      // The inner block destroys the document before memory is measured, so its blocks do not
      // enter the store's figures. The time is taken before that destruction.
      pugi::xml_document doc;
      benchmark::DoNotOptimize(doc.load_buffer(payload.data(), payload.size()));
      bare += CpuSeconds() - t0;
    }
    auto store = std::make_unique<velmora::Store>();
    // Read after the empty store is made, so the figures cover only what the parse adds to it.
    const long long before = g_current.load();
    g_peak.store(before);
    t0 = CpuSeconds();
    // The call stands left of && so that the parse still runs after an earlier failure, and one
    // failure is enough to keep ok false.
    ok = velmora::ParseLoginSubscriber(*store, payload) && ok;
    parse += CpuSeconds() - t0;
    // Must be read while the store is alive. The memory figures are those of the last iteration,
    // while the two times add up over all of them.
    storeBytes = g_current.load() - before;
    peakBytes = g_peak.load() - before;
    store.reset();
  }
  if (!ok) state.SkipWithError("the generated answer did not parse");
  state.counters["ratio"] = parse / bare;
  state.counters["payload_MB"] = static_cast<double>(payload.size()) / 1e6;
  state.counters["store_MB"] = static_cast<double>(storeBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakBytes) / 1e6;
  state.counters["store_per_payload"] = static_cast<double>(storeBytes) / static_cast<double>(payload.size());
}

}  // namespace

// The allocation functions are set before any XML document exists; otherwise a block from the
// reader's default allocator could end up in CountedFree, which would look for a header that is
// not there.
int main(int argc, char** argv) {
  // The XML reader's own blocks are counted too.
  pugi::set_memory_management_functions(CountedAlloc, CountedFree);
  benchmark::RegisterBenchmark("BM_BarePugixmlLoad", BM_BarePugixmlLoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ParseLoginSubscriber", BM_ParseLoginSubscriber)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ParseToBareRatio", BM_ParseToBareRatio)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
