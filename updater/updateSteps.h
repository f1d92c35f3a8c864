#pragma once
// What the updater window does, without the window: the argument check, the
// step reached at each tick of its timer, the install step retried on
// failure, and the texts it shows. The window only relays the timer's ticks
// and acts on what Timer1Timer answers.
//
// Everything happens in the folder given at construction: the program gives
// the folder its own executable lives in, never the current directory, which
// is whatever the client (or a shortcut) was started from.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "updater/installFiles.h"

namespace velmora {

inline constexpr std::string_view kUpdaterCaption = "Norvance Update";
inline constexpr std::string_view kUpdateFormLabel = "Please Wait ... ";
inline constexpr std::string_view kUpdatePleaseWait = "Please wait...";
inline constexpr std::string_view kUpdateFinished = "Finished";
inline constexpr std::string_view kUpdateNewVersionFile = "newver.dat";
inline constexpr std::string_view kUpdateArgument = "newver";
// The single argument the new client is started with; it does not read it.
inline constexpr std::string_view kUpdateClientArgument = "shot";
inline constexpr int kUpdateTickMs = 500;
inline constexpr int kUpdateCloseDelayMs = 2000;
inline constexpr int kUpdateMaxFailures = 5;

// The client's executable beside the updater.
std::string_view ClientExecutableName();

// args as the program received them, the program's own name first: the
// updater goes on only with "newver" and a build number after it.
bool UpdaterArgumentsValid(const std::vector<std::string>& args);

class TUpdateSteps {
 public:
  enum class TickResult { Running, StartClient, Failed };

  explicit TUpdateSteps(std::filesystem::path folder, InstallFileOps& ops = RealInstallFileOps(),
                        KeepOldBy keep = DefaultKeepOldBy());

  // One tick of the window's timer.
  TickResult Timer1Timer();
  bool RunStep(int step);
  bool InstallNewVersion();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path NewVersionPath() const;
  std::filesystem::path ClientPath() const;

  int step() const { return step_; }
  int failures() const { return failures_; }
  int progress() const { return progress_; }
  const std::string& label() const { return label_; }
  const std::string& lastError() const { return lastError_; }
  // The message shown once the install has failed too often ("\r" before
  // the reason).
  std::string ErrorMessage() const;

 private:
  std::filesystem::path folder_;
  InstallFileOps& ops_;
  KeepOldBy keep_;
  int step_ = -1;
  int failures_ = 0;
  int progress_ = 0;
  std::string label_{kUpdatePleaseWait};
  std::string lastError_;
  bool stopped_ = false;
};

}  // namespace velmora
