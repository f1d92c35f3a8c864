/*
 * Joins the subsystems' command lists into one table, built at the first call and kept for the
 * life of the program, and finds a command's handler in it by binary search.
 */
#include "service/commands/commandTable.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// A new subsystem file adds its list here.
constexpr std::span<const CommandHandlerEntry> (*kSubsystems[])() = {
    SessionCommands,
    DocumentCommands,
    FileCommands,
    CatalogueCommands,
    ContactCommands,
    BankCommands,
    SalesCommands,
    MatchingCommands,
};

const std::vector<CommandHandlerEntry>& Table() {
  static const std::vector<CommandHandlerEntry> table = [] {
    std::vector<CommandHandlerEntry> all;
    for (auto list : kSubsystems) {
      const auto entries = list();
      all.insert(all.end(), entries.begin(), entries.end());
    }
    // The binary search in FindHandler needs this order. Should two lists name the same number,
    // the stable sort keeps the one from the earlier subsystem first, and lower_bound finds that
    // one.
    std::stable_sort(all.begin(), all.end(),
                     [](const CommandHandlerEntry& a, const CommandHandlerEntry& b) { return a.number < b.number; });
    return all;
  }();
  return table;
}

}  // namespace

std::span<const CommandHandlerEntry> CommandHandlers() { return Table(); }

const CommandHandlerEntry* FindHandler(int command) {
  const auto& table = Table();
  auto it = std::lower_bound(table.begin(), table.end(), command,
                             [](const CommandHandlerEntry& e, int n) { return e.number < n; });
  return it != table.end() && it->number == command ? &*it : nullptr;
}

}  // namespace velmora
