#pragma once
// Every command the client sends, in one table: the permission rule, the
// transport's choice of mode and the local service's checks read it rather
// than lists of literals.
#include <span>

namespace velmora {

// What a command works on: the service settles it before running the command.
enum class CommandReach {
  Account,          // the signed-in account itself, or what it administers
  Subscriber,       // the subscriber chosen in the envelope, in no particular period
  Period,           // the subscriber chosen in the envelope, in one of its fiscal periods
  NamedSubscriber,  // the subscriber named by <subscriber_id> in the data
};

struct CommandInfo {
  int number;             // the value of <cmd>
  const char* operation;  // what the service does
  // Client-side rules that can refuse it: 'S' super user only, 'F' not for a
  // subscriber signed in itself, 'C' refused in a closed fiscal period. The
  // not-signed-in rule applies to every command but 1 and is not listed.
  const char* rules;
  // "W0" worker, answer as text; "W1" worker, multipart upload; "W2" worker,
  // answer saved to a file; "S1"/"S2" synchronous upload/download. Command
  // 42 is "W2" (its synchronous form is DownloadDocument).
  const char* transfer;
  CommandReach reach = CommandReach::Account;
  // Rule letters the service applies on top of `rules`, where the client's
  // own check is looser than what the account may do: 105 opens a
  // subscriber's data, which only a manager does.
  const char* serviceRules = "";
};

std::span<const CommandInfo> CommandCatalogue();

// nullptr for a number the client never sends.
const CommandInfo* FindCommand(int command);

// True when the command's rules include the letter.
bool CommandHasRule(int command, char rule);

// True when the service refuses the command under the rule: the letters of
// `rules` and of `serviceRules`.
bool ServiceHasRule(int command, char rule);

// What the command works on; Account for a number the catalogue lacks.
CommandReach ReachOf(int command);

// The worker's transfer mode for the command: 0 text answer, 1 multipart
// upload, 2 answer saved to a file. Unknown commands are mode 0.
int WorkerTransferMode(int command);

}  // namespace velmora
