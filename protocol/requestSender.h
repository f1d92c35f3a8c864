#pragma once
// The transport: one long-lived worker thread that carries one request at a
// time to the service over HTTP (libcurl) and keeps the answer. A completion
// callback runs on the worker after every exchange, completed or failed; the
// shell marshals it to its window thread (the old window message 1125).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velmora {

enum TransferMode {
  kModePost = 0,       // post the body, keep the answer text
  kModeMultipart = 1,  // multipart upload: file part, then "inputmessage"
  kModeDownload = 2,   // post the body, write the answer body to localFile
};

// answerStatus values.
inline constexpr int kAnswerRunning = 2;  // also: the last exchange failed
inline constexpr int kAnswerDone = 1;

// Connect time-out of every exchange.
inline constexpr std::chrono::milliseconds kConnectTimeout{40000};
// A transfer that receives (or sends) nothing for this long is aborted and
// reported like any other failure, so a server that stops answering cannot
// hold the client for ever.
inline constexpr std::chrono::seconds kStallTimeout{120};

struct TransferJob {
  std::string url;
  std::string body;  // the request document, Windows-1252 bytes
  int mode = kModePost;
  std::string localFile;  // mode 1: file to upload; mode 2: file to create
  std::string fileField;  // mode 1: form field of the file part
};

class TRequestSender {
 public:
  // onComplete runs on the worker thread after every worker exchange. It may
  // start the next exchange at once (Busy() is already false when it runs).
  explicit TRequestSender(std::function<void()> onComplete = {});
  ~TRequestSender();  // stops and joins the worker (waits for a running exchange)
  TRequestSender(const TRequestSender&) = delete;
  TRequestSender& operator=(const TRequestSender&) = delete;

  void SetCompletionHandler(std::function<void()> onComplete);

  // Hands a job to the worker and wakes it. False (nothing started) while
  // another exchange runs: one exchange at a time.
  bool Start(TransferJob job);

  // Runs one exchange on the worker and waits for it without posting the
  // completion callback. pump, when given, is called about every 20 ms while
  // waiting so that a caller's window keeps painting. True when the exchange
  // completed; false when it failed or another exchange was running.
  bool RunAndWait(TransferJob job, const std::function<void()>& pump = {});

  bool Busy() const;
  // The text of the last answer received in modes 0 and 1 (mode 2 leaves it).
  std::string answerText() const;
  // kAnswerRunning while an exchange runs and after one failed, kAnswerDone
  // after one completed.
  int answerStatus() const { return answerStatus_.load(); }
  // Why the last exchange failed ("" after success); for logs and the probe.
  std::string lastError() const;

  // Tests shorten the stall time-out; the product keeps kStallTimeout.
  void SetStallTimeout(std::chrono::seconds timeout) { stallTimeout_ = timeout; }

 private:
  void Run();
  void Exchange(const TransferJob& job);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable syncDone_;
  std::function<void()> onComplete_;
  TransferJob job_;
  bool pending_ = false;       // a job waits for the worker
  bool busy_ = false;          // from Start until the exchange ended
  bool synchronous_ = false;   // the pending/running job belongs to RunAndWait
  bool syncFinished_ = false;
  bool stop_ = false;
  std::string answerText_;
  std::string lastError_;
  std::atomic<int> answerStatus_{kAnswerDone};
  std::atomic<bool> stopping_{false};  // aborts a running transfer at destruction
  std::atomic<std::chrono::seconds> stallTimeout_{kStallTimeout};
  std::thread thread_;
};

}  // namespace velmora
