#pragma once
// How the exchange of a command ended, told to whoever waits for it: an edit
// form that sent its request stays open until its answer is in, then closes
// on success or shows why not. The dispatcher reports every answer once it
// has handled it (store, screens and warnings already updated).
//
// The main window owns the one CommandOutcomes of the run and lends it to
// the dispatcher and, through ShellServices, to its screens and dialogs.
// Main thread only.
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

class CommandOutcomes;

// Hears the outcomes of the registry it was added to, until it leaves it or
// dies; a registry that dies first lets its listeners go.
class CommandOutcomeListener {
 public:
  CommandOutcomeListener() = default;
  virtual ~CommandOutcomeListener();
  CommandOutcomeListener(const CommandOutcomeListener&) = delete;
  CommandOutcomeListener& operator=(const CommandOutcomeListener&) = delete;

  virtual void CommandEnded(const CommandOutcome& outcome) = 0;

 private:
  friend class CommandOutcomes;
  CommandOutcomes* registry_ = nullptr;
};

class CommandOutcomes {
 public:
  CommandOutcomes() = default;
  ~CommandOutcomes();
  CommandOutcomes(const CommandOutcomes&) = delete;
  CommandOutcomes& operator=(const CommandOutcomes&) = delete;

  // A listener belongs to one registry at a time: adding it here takes it
  // out of any other.
  void Add(CommandOutcomeListener& listener);
  void Remove(CommandOutcomeListener& listener);

  // Every listener heard, in the order they were added; one that ends
  // another's life (or removes it) during the report is safe, and the one
  // removed is not called.
  void Report(const CommandOutcome& outcome);

 private:
  bool Holds(const CommandOutcomeListener* listener) const;

  std::vector<CommandOutcomeListener*> listeners_;
};

}  // namespace velmora
