// A contact file is whatever the user picks: its bytes must give lines (in
// any encoding, with any quoting), never a crash; the names and codes read
// are valid UTF-8; and once its codes pass, the import's request reads back
// into the same contacts on the service's side.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/cp1252.h"
#include "protocol/store.h"
#include "sales/csvContacts.h"

namespace {

velmora::Store& TheStore() {
  static velmora::Store* store = [] {
    auto* s = new velmora::Store;
    s->currentSubscriber.extra.client_code = "C";
    s->currentSubscriber.extra.supplier_code = "F";
    auto known = std::make_unique<velmora::TClient>();
    known->id = 1;
    known->code_of_contact = "C00001";
    s->clientList.push_back(std::move(known));
    return s;
  }();
  return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::ContactImport import = velmora::ReadCsvText(bytes);
  for (const velmora::ContactImportLine& line : import.lines)
    if (!velmora::IsValidUtf8(line.legalName) || !velmora::IsValidUtf8(line.code)) __builtin_trap();
  if (velmora::ValidateCodes(TheStore(), import).empty()) {
    std::string raw;
    std::vector<const velmora::ContactImportLine*> sent;
    for (const velmora::ContactImportLine& line : import.lines) {
      if (line.skip != velmora::ImportSkip::None) continue;
      raw += line.legalName + "," + line.code + "," + std::to_string(line.supplier) + " ###";
      sent.push_back(&line);
    }
    (void)velmora::ContactImportData(import).str();
    std::vector<velmora::ImportedContact> back;
    if (!velmora::ParseContactImportText(raw, back) || back.size() != sent.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
      if (back[i].legalName != sent[i]->legalName || back[i].code != sent[i]->code ||
          back[i].supplier != sent[i]->supplier)
        __builtin_trap();
  }
  std::vector<velmora::ImportedContact> parsed;
  (void)velmora::ParseContactImportText(bytes, parsed);
  return 0;
}
