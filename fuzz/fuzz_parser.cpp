// Every answer parser entry over arbitrary payloads. The first byte chooses
// the entry (low five bits) and whether the account codes (bit 5) and the
// folders (bit 6) count as read already; the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/parser.h"

namespace {

using velmora::Store;

bool Run(Store& s, unsigned entry, std::string_view p) {
  int created = 0;
  switch (entry) {
    case 0: return velmora::ParseAccountCodes(s, p, &created);
    case 1: return velmora::ParsePosts(s, p, &created);
    case 2: return velmora::ParseCategories(s, p, &created);
    case 3: return velmora::ParseClients(s, p, &created);
    case 4: return velmora::ParseBudgets(s, p, &created);
    case 5: return velmora::ParseInitialPosts(s, p, &created);
    case 6: return velmora::ParseSubscribers(s, p, &created);
    case 7: return velmora::ParseGroups(s, p);
    case 8: return velmora::ParseFuncSupports(s, p);
    case 9: return velmora::ParseLoginManager(s, p);
    case 10: return velmora::ParseLoginSubscriber(s, p);
    case 11: return velmora::ParseScandocs(s, p, &created);
    case 12: return velmora::ParseDocinfo(s, p);
    case 13: return velmora::ParseProposals(s, p);
    case 14: return velmora::ParseInvoices(s, p);
    case 15: return velmora::ParseInvoiceNumber(s, p, created);
    case 16: return velmora::ParseBankflows(s, p);
    case 17: return velmora::ParseMatchings(s, p);
    case 18: return velmora::ParseMatchingRefresh(s, p);
    case 19: return velmora::ParsePeriodRefresh(s, p);
    default: return velmora::LoadFolderHelpText(s, p) >= 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  Store store;
  store.accountCodesLoaded = (selector & 0x20) != 0;
  store.foldersLoaded = (selector & 0x40) != 0;
  const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
  Run(store, selector & 0x1F, payload);

  // What the screens do next with what was read: look records up.
  for (const auto& doc : store.scandocList) {
    if (const velmora::TDocExtraInfo* info = store.FindDocExtraInfo(doc->id)) store.FindClient(info->client_id);
    store.FindScandocByInvoice(doc->invoice_id);
  }
  for (const auto& code : store.accountCodeList) store.FolderOfAccountCode(code->code);
  std::vector<velmora::TProductAndServices*> posts;
  store.ListPosts(posts, true);
  return 0;
}
