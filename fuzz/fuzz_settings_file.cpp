// The layout settings file is read at every start-up from the temporary
// folder, where anything may have written it. Reading must never crash, and
// whatever it applied must be written back as a file that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "shell/layoutSettings.h"

using namespace velmora;

namespace {

ColumnModel Model() {
  ColumnModel m;
  m.hasColumns = true;
  for (int id = 1; id <= 4; ++id) m.columns.push_back(NewColumn(id, id, "k", id == 4, id != 2, 50 * id, "c"));
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LayoutModuleEntry> modules;
  ParseLayoutSettings(text, modules);

  ColumnModel a = Model(), b = Model();
  std::vector<LayoutScreen> screens{{5, &a, {}, {}}, {6, &b, {}, {}}};
  ApplyLayoutSettings(modules, screens);
  if (a.columns.size() != 4 || b.columns.size() != 4) std::abort();

  std::vector<LayoutModuleEntry> again;
  if (!ParseLayoutSettings(BuildLayoutSettings(screens), again) || again.size() != 2) std::abort();
  for (size_t i = 0; i < 4; ++i) {
    const LayoutColumnEntry& col = again[0].cols[i];
    if (col.id != a.columns[i].id || col.width != a.columns[i].width || col.checked != a.columns[i].visible) std::abort();
  }
  return 0;
}
