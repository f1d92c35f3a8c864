#pragma once
// The progress window, as the core sees it: long work (exports, backups,
// downloads of many documents) reports its progress through this interface
// and the Qt shell shows it in its progress dialog. Calls come from the main
// thread; an implementation repaints at once so the text is seen even when
// the caller does not return to the event loop between steps.
#include <string_view>

namespace velmora {

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // Position 0, the given maximum, the text as label; the window is shown.
  virtual void StartProgress(std::string_view text, int maximum) = 0;
  // New label and position.
  virtual void StepProgress(std::string_view text, int position) = 0;
  // The window is hidden.
  virtual void StopProgress() = 0;
  // True once the user asked to stop; long work checks it between steps.
  virtual bool CancelRequested() const { return false; }
};

// Reports nowhere: for callers that run without a window (tests, tools).
class NullProgressReporter final : public ProgressReporter {
 public:
  void StartProgress(std::string_view, int) override {}
  void StepProgress(std::string_view, int) override {}
  void StopProgress() override {}
};

}  // namespace velmora
