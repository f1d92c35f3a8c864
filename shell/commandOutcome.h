#pragma once
// How the exchange of a command ended, told to whoever waits for it: an edit
// form that sent its request stays open until its answer is in, then closes
// on success or shows why not. The dispatcher reports every answer once it
// has handled it (store, screens and warnings already updated).
// Main thread only, like the warnings list.
#include <string>
#include <vector>

namespace velmora {

struct CommandOutcome {
  enum class Result {
    Accepted,  // the service did it
    Refused,   // the service answered with an error code
    Failed,    // no readable answer: transport failure or damaged envelope
  };
  int command = 0;
  Result result = Result::Failed;
  std::string message;  // UTF-8; the service's or the client's text, "" on success
};

// Registered for its whole life.
class CommandOutcomeListener {
 public:
  CommandOutcomeListener();
  virtual ~CommandOutcomeListener();
  CommandOutcomeListener(const CommandOutcomeListener&) = delete;
  CommandOutcomeListener& operator=(const CommandOutcomeListener&) = delete;

  virtual void CommandEnded(const CommandOutcome& outcome) = 0;
};

// Every listener alive hears it, in the order they were made; one that ends
// another's life during the report is safe.
void ReportCommandOutcome(const CommandOutcome& outcome);

}  // namespace velmora
