#pragma once
// Every command the client sends, in one table: the permission rule and the
// transport's choice of mode read it rather than lists of literals.
#include <span>

namespace velmora {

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
};

std::span<const CommandInfo> CommandCatalogue();

// nullptr for a number the client never sends.
const CommandInfo* FindCommand(int command);

// True when the command's rules include the letter.
bool CommandHasRule(int command, char rule);

// The worker's transfer mode for the command: 0 text answer, 1 multipart
// upload, 2 answer saved to a file. Unknown commands are mode 0.
int WorkerTransferMode(int command);

}  // namespace velmora
