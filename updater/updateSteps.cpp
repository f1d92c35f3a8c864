#include "updater/updateSteps.h"

#include <algorithm>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// string() would throw on Windows for a name outside the ANSI code page.
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::string_view ClientExecutableName() {
#ifdef _WIN32
  return "Velmora.exe";
#else
  return "velmora";
#endif
}

bool UpdaterArgumentsValid(const std::vector<std::string>& args) {
  return args.size() >= 3 && args[1] == kUpdateArgument;
}

TUpdateSteps::TUpdateSteps(fs::path folder, InstallFileOps& ops, KeepOldBy keep)
    : folder_(std::move(folder)), ops_(ops), keep_(keep) {}

fs::path TUpdateSteps::NewVersionPath() const { return folder_ / fs::path(kUpdateNewVersionFile); }

fs::path TUpdateSteps::ClientPath() const { return folder_ / fs::path(ClientExecutableName()); }

std::string TUpdateSteps::ErrorMessage() const { return "Error during update \r" + lastError_; }

bool TUpdateSteps::InstallNewVersion() {
  const fs::path source = NewVersionPath();
  const fs::path target = ClientPath();
  // Not there yet: tried again at the next tick, with no reason to give.
  if (!ops_.Exists(source)) return false;
  if (InstallBuild(source, target, ops_, keep_)) return true;
  lastError_ = "Can not copy  " + Utf8(source) + " to " + Utf8(target);
  return false;
}

bool TUpdateSteps::RunStep(int step) {
  if (step == 2) return InstallNewVersion();
  return true;
}

TUpdateSteps::TickResult TUpdateSteps::Timer1Timer() {
  // A tick queued before the timer stopped changes nothing.
  if (stopped_) return TickResult::Running;
  if (RunStep(step_)) {
    ++step_;
    if (step_ > 3) label_ = kUpdateFinished;
    if (step_ > 4) {
      stopped_ = true;
      return TickResult::StartClient;
    }
    // Once the install is done the bar stays full.
    progress_ = std::min(100, step_ * 25 + 25);
    return TickResult::Running;
  }
  ++failures_;
  if (failures_ > kUpdateMaxFailures) {
    stopped_ = true;
    label_ = "ERROR " + std::to_string(step_);
    return TickResult::Failed;
  }
  return TickResult::Running;
}

}  // namespace velmora
