#pragma once
// The service's commands as a table from command number to handler. Each
// subsystem keeps its handlers in its own file of service/commands/ and
// lists them in one function declared here; commandTable.cpp joins the
// lists. A command the catalogue names without a handler here answers
// "not supported yet".
#include <span>

#include "service/serviceCore.h"

namespace velmora {

struct CommandContext;

// Runs one command once the account, its rights and the subscriber and
// fiscal period the command reaches are settled, inside the command's
// transaction. A refusal is an error answer (ctx.Fail), never an exception.
using CommandHandler = ServiceReply (*)(CommandContext& ctx);

struct CommandHandlerEntry {
  int number;
  CommandHandler handler;
  // Runs in a write transaction, committed when the answer is a success.
  bool writes = false;
};

// One list per subsystem file.
std::span<const CommandHandlerEntry> SessionCommands();    // session.cpp
std::span<const CommandHandlerEntry> DocumentCommands();   // documents.cpp
std::span<const CommandHandlerEntry> FileCommands();       // files.cpp
std::span<const CommandHandlerEntry> CatalogueCommands();  // catalogue.cpp
std::span<const CommandHandlerEntry> ContactCommands();    // contacts.cpp
std::span<const CommandHandlerEntry> BankCommands();       // bank.cpp
std::span<const CommandHandlerEntry> SalesCommands();      // sales.cpp
std::span<const CommandHandlerEntry> MatchingCommands();   // matching.cpp

// Every handler, sorted by number.
std::span<const CommandHandlerEntry> CommandHandlers();
// nullptr when no handler runs the command (yet).
const CommandHandlerEntry* FindHandler(int command);

}  // namespace velmora
