#pragma once
// The sending side of the main window, without the window: the permission
// rule, lastCommand, the envelope and the hand-over to the transport, and the
// synchronous file transfers. The shell owns one and marshals its completion
// handler to the window thread, where the dispatcher reads answerText().
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/md5.h"
#include "protocol/requestSender.h"
#include "protocol/session.h"

namespace velmora {

class Store;

class CommandChannel {
 public:
  // localDataFolder: where downloaded files go (documents, logos, help texts).
  CommandChannel(Session& session, Store& store, std::string localDataFolder);
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // Called on the worker thread after every worker exchange. From then on
  // the answer waits for its reader: no other exchange starts (worker or
  // synchronous) until AnswerTaken() says the answer was read, so a command
  // sent in between cannot replace lastCommand and answerText under it.
  void SetCompletionHandler(std::function<void()> handler);
  // The dispatcher has taken the last worker answer (it runs on the window
  // thread, before any command it chains).
  void AnswerTaken() { answerWaiting_ = false; }
  // Shows a refusal (the old ShowError): gets the refusal text.
  void SetRefusalHandler(std::function<void(const std::string&)> handler);
  // The id part of a mode-2 file name: the awaited document for 42, the
  // subscriber being edited for 107. 106 uses store.currentSubscriber.id.
  void SetDownloadFileResolver(std::function<std::string(int command)> resolver);
  // Called about every 20 ms while a synchronous transfer waits, so the
  // caller's window keeps painting (for example processing its events).
  void SetWaitPump(std::function<void()> pump);

  // Checks the permission rule, sets lastCommand, builds the envelope and
  // starts the exchange. False when refused (the refusal handler got the
  // text, lastCommand unchanged) or when an exchange is already running or
  // its answer was not yet taken (nothing changed, nothing shown).
  bool SendCommand(int command, std::string_view dataUtf8);
  // Starts a worker exchange of body, in the mode lastCommand calls for.
  bool StartExchange(const std::string& url, std::string body);

  // MD5 as 32 lower-case hex digits, through this channel's own stream.
  std::string DigestHex(std::string_view bytes);

  // Synchronous transfers: run on the worker while the caller waits (the wait
  // pump keeps its window alive); no completion handler, no permission rule,
  // lastCommand unchanged. True when the exchange completed.
  bool DownloadDocument(int scandocId);  // command 42 into <folder>/<id>.pdf
  bool UploadDocument(const std::string& filePath, int folderId);    // command 41
  bool UploadInvoicePdf(const std::string& filePath, int invoiceId);  // command 64

  // The user gives up on the running exchange (worker or synchronous): it
  // ends as a transport failure of kind kCancelled, reported as any other,
  // and the next command goes out as usual. Nothing happens while idle.
  void CancelExchange() { sender_.Cancel(); }
  // The transport's time-outs and caps (tests shorten them).
  void SetTransferLimits(const TransferLimits& limits) { sender_.SetLimits(limits); }

  std::string answerText() const { return sender_.answerText(); }
  int answerStatus() const { return sender_.answerStatus(); }
  std::string lastError() const { return sender_.lastError(); }
  TransferFailure lastFailure() const { return sender_.lastFailure(); }
  // An exchange runs, or its answer waits for AnswerTaken().
  bool Busy() const { return answerWaiting_ || sender_.Busy(); }

  const std::string& localDataFolder() const { return localDataFolder_; }
  // The file a mode-2 command writes (empty for other modes); public so the
  // dispatcher and screens name the same file.
  std::string DownloadFileFor(int command) const;

  TRequestSender& sender() { return sender_; }

 private:
  std::string LocalPath(const std::string& name) const;
  bool Upload(int command, const std::string& element, int id, const std::string& filePath,
              const std::string& fileField);

  Session& session_;
  Store& store_;
  std::string localDataFolder_;
  std::function<void(const std::string&)> refusalHandler_;
  std::function<std::string(int)> resolver_;
  std::function<void()> pump_;
  TMd5Stream md5_;
  std::atomic<bool> answerWaiting_{false};
  TRequestSender sender_;
};

}  // namespace velmora
