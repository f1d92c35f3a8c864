/*
 * Answers questions about a command from one constant table, keyed by the command's number. Each
 * query finds its row through FindCommand and reads from it the rule letters, the reach or the
 * transfer code. Rules are strings of single letters tested by membership, and a few rows carry
 * further letters that only ServiceHasRule looks at. An unknown number is not an error: it has no
 * rule, the Account reach and transfer mode 0. Nothing changes at run time, so the calls need no
 * order, but a new row must go in its numeric place.
 */
#include "protocol/commandCatalogue.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

using enum CommandReach;

// Sorted by number (FindCommand searches it by halves).
constexpr CommandInfo kCatalogue[] = {
    {1, "sign in", "", "W0"},
    {11, "create a post", "F", "W0", Period},
    {12, "modify a post", "", "W0", Period},
    {14, "delete a post", "F", "W0", Period},
    {15, "assign account codes to posts", "F", "W0", Period},
    {16, "save an opening balance", "F", "W0", Period},
    {17, "create a category or article", "", "W0", Period},
    {18, "modify a category or article", "", "W0", Period},
    {19, "delete a category or article", "", "W0", Period},
    {21, "create a contact", "", "W0", Period},
    {22, "modify a contact", "", "W0", Period},
    {24, "delete a contact", "", "W0", Period},
    {25, "import contacts", "", "W0", Period},
    {31, "create a budget line", "", "W0", Period},
    {32, "modify a budget line", "", "W0", Period},
    {34, "delete a budget line", "", "W0", Period},
    // The envelope screen offers no classification in a closed period; the
    // service holds to that whatever screen sends it.
    {40, "save a document's extra information", "", "W0", Period, "C"},
    // Sent only by the synchronous UploadDocument, which applies no rule; the
    // closed-period letter answers CommandPermission for it all the same.
    {41, "upload a document (PDF)", "C", "S1", Period},
    {42, "download a document's PDF", "", "W2", Subscriber},
    {44, "validate the matching of a document", "C", "W0", Period},
    {46, "delete a document", "C", "W0", Period},
    {51, "create a proposal", "", "W0", Period},
    {52, "delete a proposal", "", "W0", Period},
    {53, "change a proposal's status", "", "W0", Period},
    {58, "duplicate a proposal", "", "W0", Period},
    {59, "modify a proposal", "", "W0", Period},
    {61, "create an invoice", "", "W0", Period},
    {62, "delete an invoice", "", "W0", Period},
    {64, "upload an invoice's PDF", "", "S1", Period},
    {66, "change an invoice's status", "", "W0", Period},
    {67, "modify an invoice", "", "W0", Period},
    {68, "duplicate an invoice", "", "W0", Period},
    {71, "record a matching, an accounting entry or a lettering", "C", "W0", Period},
    {72, "undo the matching of a document", "C", "W0", Period},
    {81, "import bank lines", "FC", "W0", Period},
    {82, "delete a bank line", "FC", "W0", Period},
    {83, "change a bank line's comment", "", "W0", Period},
    {99, "reload the data of the current fiscal period", "", "W0", Period},
    {101, "create a group", "S", "W0"},
    {102, "create a subscriber", "SF", "W0"},
    {103, "upload a subscriber's logo", "", "W1"},
    {104, "modify a subscriber", "F", "W0"},
    {105, "open a subscriber's data", "", "W0", NamedSubscriber, "F"},
    {106, "download the current subscriber's logo", "", "W2"},
    {107, "download a subscriber's logo for editing", "", "W2"},
    {111, "create a functional support", "S", "W0"},
    {116, "delete a subscriber", "F", "W0"},
    {117, "delete a group", "S", "W0"},
    {118, "delete a functional support", "S", "W0"},
    {131, "get the monitoring figures", "", "W0"},
    {150, "close the current fiscal period", "F", "W0", Period},
    {151, "reopen the current fiscal period", "F", "W0", Period},
    {200, "change the password", "", "W0"},
    {300, "download the what's-new text of this version", "", "W2"},
    {400, "download the folder help file", "", "W2"},
    {401, "modify an account code", "S", "W0"},
    // The client shows the validate button to managers only.
    {402, "flip a document's validated mark", "", "W0", Period, "F"},
    {403, "create an account code", "S", "W0"},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and lists the commands by
// ascending number.
std::span<const CommandInfo> CommandCatalogue() { return kCatalogue; }

// The search stops at the first number not below the one asked for, so equality must still be
// checked: 13 stops at 14 and gives null. A number above 403 stops at the end, which must be
// tested before the row is read.
const CommandInfo* FindCommand(int command) {
  const auto* end = std::end(kCatalogue);
  const auto* it = std::lower_bound(std::begin(kCatalogue), end, command,
                                    [](const CommandInfo& info, int n) { return info.number < n; });
  return it != end && it->number == command ? it : nullptr;
}

bool CommandHasRule(int command, char rule) {
  const CommandInfo* info = FindCommand(command);
  // std::strchr also finds the terminating zero, so without the last test '\0' would count as a
  // rule of each known command.
  return info != nullptr && std::strchr(info->rules, rule) != nullptr && rule != '\0';
}

// Adds the service's own letters to the shared ones. For command 40 and 'C' this is true while
// CommandHasRule is false.
bool ServiceHasRule(int command, char rule) {
  const CommandInfo* info = FindCommand(command);
  return info != nullptr && rule != '\0' &&
         (std::strchr(info->rules, rule) != nullptr || std::strchr(info->serviceRules, rule) != nullptr);
}

// Unknown numbers fall back to Account, so a caller that must tell them apart has to ask
// FindCommand.
CommandReach ReachOf(int command) {
  const CommandInfo* info = FindCommand(command);
  return info != nullptr ? info->reach : CommandReach::Account;
}

// The digit after 'W' is the mode: "W2" gives 2. "S1" gives 0, the same as "W0" or an unknown
// number, so 0 alone does not show that a command goes through the worker.
int WorkerTransferMode(int command) {
  const CommandInfo* info = FindCommand(command);
  if (info == nullptr || info->transfer[0] != 'W') return 0;
  return info->transfer[1] - '0';
}

}  // namespace velmora
