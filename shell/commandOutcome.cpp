/*
 * Passes a command's outcome to registered listeners and keeps both ends of each link in step. The
 * registry's list and the listener's registry_ pointer change together, so whichever side dies
 * first can clear the other's reference.
 */
#include "shell/commandOutcome.h"

#include <algorithm>

namespace velmora {

CommandOutcomeListener::~CommandOutcomeListener() {
  if (registry_ != nullptr) registry_->Remove(*this);
}

CommandOutcomes::~CommandOutcomes() {
  for (CommandOutcomeListener* listener : listeners_) listener->registry_ = nullptr;
}

void CommandOutcomes::Add(CommandOutcomeListener& listener) {
  if (listener.registry_ == this) return;
  if (listener.registry_ != nullptr) listener.registry_->Remove(listener);
  listeners_.push_back(&listener);
  listener.registry_ = this;
}

void CommandOutcomes::Remove(CommandOutcomeListener& listener) {
  if (listener.registry_ != this) return;
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
  listener.registry_ = nullptr;
}

bool CommandOutcomes::Holds(const CommandOutcomeListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void CommandOutcomes::Report(const CommandOutcome& outcome) {
  // Iterating over a copy lets CommandEnded add or remove listeners. Holds compares addresses
  // without dereferencing them, and a listener added meanwhile waits for the next report.
  const std::vector<CommandOutcomeListener*> snapshot = listeners_;
  for (CommandOutcomeListener* listener : snapshot)
    if (Holds(listener)) listener->CommandEnded(outcome);
}

}  // namespace velmora
