#include "shell/commandOutcome.h"

#include <algorithm>

namespace velmora {

namespace {

std::vector<CommandOutcomeListener*>& Listeners() {
  static std::vector<CommandOutcomeListener*> listeners;
  return listeners;
}

}  // namespace

CommandOutcomeListener::CommandOutcomeListener() { Listeners().push_back(this); }

CommandOutcomeListener::~CommandOutcomeListener() {
  auto& all = Listeners();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ReportCommandOutcome(const CommandOutcome& outcome) {
  const std::vector<CommandOutcomeListener*> snapshot = Listeners();
  for (CommandOutcomeListener* listener : snapshot) {
    const auto& alive = Listeners();
    if (std::find(alive.begin(), alive.end(), listener) == alive.end()) continue;
    listener->CommandEnded(outcome);
  }
}

}  // namespace velmora
