// The folder help file is written by the transport from whatever the
// service sent, and read at start-up and after each refresh. Reading must
// never crash; a file refused appends nothing, and every sheet appended is
// found again by its id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::Store store;
  const int version = velmora::LoadFolderHelpText(store, std::string_view(reinterpret_cast<const char*>(data), size));
  if (version < 0 && !store.folderHelpList.empty()) std::abort();
  for (const auto& help : store.folderHelpList) {
    const velmora::TFolderHelp* found = store.FindFolderHelp(help->id);
    if (found == nullptr || found->id != help->id) std::abort();
  }
  return 0;
}
