#pragma once
// Turns each answer into store changes and screen updates: the one place
// where command numbers meet screens. Reaches the window only through
// ScreenHost and the sending side only through CommandLink, so the whole
// routing runs in tests with canned answers and no network.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "protocol/answer.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "shell/commandOutcome.h"
#include "shell/layoutSettings.h"
#include "shell/screenHost.h"

namespace velmora {

// What the dispatcher needs of the sending side: send a (chained) command
// and read the result of the last exchange.
class CommandLink {
 public:
  virtual ~CommandLink() = default;
  // False when the command was refused or could not start.
  virtual bool SendCommand(int command, std::string_view data) = 0;
  virtual std::string answerText() const = 0;
  // 1 completed, 2 failed.
  virtual int answerStatus() const = 0;
  // The answer of the last worker exchange is being read: the sending side
  // may start the next exchange (until now it holds every other one back, so
  // that nothing replaces the answer before it is read).
  virtual void AnswerTaken() {}
};

// Adapts any channel with SendCommand/answerText/answerStatus (the shell's
// CommandChannel) without the core depending on it.
template <class Channel>
class CommandLinkTo final : public CommandLink {
 public:
  explicit CommandLinkTo(Channel& channel) : channel_(channel) {}
  bool SendCommand(int command, std::string_view data) override { return channel_.SendCommand(command, data); }
  std::string answerText() const override { return channel_.answerText(); }
  int answerStatus() const override { return channel_.answerStatus(); }
  void AnswerTaken() override { channel_.AnswerTaken(); }

 private:
  Channel& channel_;
};

// Kinds passed to DataChanged.
enum DataChangedKind {
  kChangedPosts = 0,
  kChangedCategories = 1,
  kChangedClients = 2,
  kChangedBudgets = 3,
  kChangedBankflows = 7,
  kChangedSubscribers = 10,
  kChangedGroups = 11,
  kChangedFuncSupports = 12,
  kChangedInitialPosts = 13,
};

inline constexpr int kAnswerCompleted = 1;
inline constexpr int kAnswerFailed = 2;

// This client's build and the version text of its what's-new file.
inline constexpr int kClientBuild = 205;
inline constexpr std::string_view kClientVersionText = "2.05";

// The data of the what's-new download: "<ver>205</ver>".
std::string WhatsNewRequestData();

class Dispatcher {
 public:
  // `outcomes` hears how each answer ended (the window's, lent to its
  // forms).
  Dispatcher(Store& store, Session& session, CommandLink& link, ScreenHost& host,
             DisplayedVersionStore& displayedVersion, CommandOutcomes& outcomes);

  // Where uploaded documents are copied as <id>.pdf; LocalDataFolder() unless
  // set.
  void SetLocalDataFolder(std::filesystem::path folder) { localDataFolder_ = std::move(folder); }

  // The handler of a finished worker exchange, for session.lastCommand;
  // ends by reporting how it went to the outcomes.
  void OnAnswer();

  // After a completed synchronous upload of command 41 / 64: reads the
  // answer, reloads the documents (and invoices) and keeps a copy of the
  // uploaded file as <scanned_doc_id>.pdf in the local data folder. True when
  // the answer was a readable success.
  bool HandleUploadAnswer(const std::filesystem::path& filePath);
  bool HandleInvoiceUploadAnswer(const std::filesystem::path& filePath);

  // DataChanged(kind, id) on every registered screen.
  void NotifyDataChanged(int kind, int id);

  // 103 (logo upload) and 106 (logo download) answer nothing worth showing.
  static bool IsSilentCommand(int command);

  // The header of the last answer read.
  const TAnswerHeader& header() const { return header_; }
  // 1 while command 300 waits for the answer of the logo download.
  int pendingWhatsNew() const { return pendingWhatsNew_; }

 private:
  // The screen's operation through the host; the screen's answer, 0 when
  // the screen does not exist.
  int Run(ScreenId screen, ScreenOp op, const ScreenOpArgs& args = {});
  CommandOutcome HandleAnswer();
  // The same operation on each screen, in order.
  void RunEach(std::span<const ScreenId> screens, ScreenOp op, const ScreenOpArgs& args = {});
  void ShowError(std::string text);
  void RunCommandStep(int command);
  void LoginStep();
  void SubscriberOpenedStep();
  void SubscriberListStep(int command);
  void ReportCorruptedData();
  bool ReadUploadAnswer(const std::filesystem::path& filePath);
  bool SendLogoDownload();
  // A command chained from an answer: sent, and the busy animation started
  // as for any other exchange. False when it did not start.
  bool SendChained(int command, const std::string& data);

  Store& store_;
  Session& session_;
  CommandLink& link_;
  ScreenHost& host_;
  DisplayedVersionStore& displayedVersion_;
  CommandOutcomes& outcomes_;
  std::filesystem::path localDataFolder_;
  TAnswerHeader header_;
  int pendingWhatsNew_ = 0;
};

// Logout and a manager opening another subscriber: the store's subscriber
// lists emptied (the current fiscal period becomes none), then their screens
// hidden.
void ClearSubscriberSession(Store& store, ScreenHost& host);
// Logout: the store's manager lists emptied, then their screens hidden.
void ClearManagerSession(Store& store, ScreenHost& host);

}  // namespace velmora
