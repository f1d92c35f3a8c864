#pragma once
// The transport: one long-lived worker thread that carries one request at a
// time to the service over HTTP (libcurl) and keeps the answer. A completion
// callback runs on the worker after every exchange, completed or failed; the
// shell marshals it to its window thread (the old window message 1125).
#include <atomic>
#include <chrono>
#include <cstddef>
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

// The limits of one exchange. A server that stops answering, answers too
// slowly or sends without end costs the user a bounded wait and bounded
// memory or disk; each ends the exchange as a transport failure, after which
// the next command goes out as usual. docs/DEVELOPING.md lists them.

// Connect time-out of every exchange.
inline constexpr std::chrono::milliseconds kConnectTimeout{40000};
// From the last byte of the request to the first byte of the answer.
inline constexpr std::chrono::milliseconds kAnswerStartTimeout{60000};
// Once bytes flow (the request going out, the answer coming in), each period
// of kTransferRateWindow must carry at least kMinTransferRate bytes a second:
// a trickle or a silence that long ends the exchange.
inline constexpr std::size_t kMinTransferRate = 1024;
inline constexpr std::chrono::milliseconds kTransferRateWindow{30000};
// The most one answer may bring: a text answer (the envelope with its gzip
// payload) and a downloaded file (documents, logos, help texts).
inline constexpr std::size_t kMaxAnswerTextBytes = std::size_t{64} << 20;   // 64 MiB
inline constexpr std::size_t kMaxAnswerFileBytes = std::size_t{512} << 20;  // 512 MiB

struct TransferLimits {
  std::chrono::milliseconds connectTimeout = kConnectTimeout;
  std::chrono::milliseconds answerStartTimeout = kAnswerStartTimeout;
  std::size_t minBytesPerSecond = kMinTransferRate;
  std::chrono::milliseconds rateWindow = kTransferRateWindow;
  std::size_t maxTextBytes = kMaxAnswerTextBytes;
  std::size_t maxFileBytes = kMaxAnswerFileBytes;
};

// Why the last exchange failed.
enum class TransferFailure {
  kNone,
  kConnection,  // refused, closed, an HTTP error status, connect time-out
  kCancelled,   // Cancel() while it ran
  kNoAnswer,    // the answer did not start within answerStartTimeout
  kTooSlow,     // fewer bytes than the minimum rate over a whole window
  kTooLarge,    // the answer went past its cap
  kLocalFile,   // the file to send or to create could not be read or written
};

struct TransferJob {
  std::string url;
  std::string body;  // the request document, Windows-1252 bytes
  int mode = kModePost;
  std::string localFile;  // mode 1: file to upload; mode 2: file to create
  std::string fileField;  // mode 1: form field of the file part
  // Content-Type of a posted body (modes 0 and 2); "" = the command envelope's
  // "text/xml; charset=iso-8859-1".
  std::string contentType;
  // Called on the worker about once a second and as answer bytes arrive:
  // body bytes received so far and the announced total (0 when unknown).
  std::function<void(long long received, long long total)> progress;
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
  TransferFailure lastFailure() const;

  // Abandons the running exchange (worker or synchronous) at once: it ends
  // as a failure of kind kCancelled, its completion is reported as usual,
  // and the sender takes the next job. Does nothing while idle. Any thread.
  void Cancel();

  // Applies from the next exchange on. Tests shorten the limits; the
  // product keeps the defaults.
  void SetLimits(const TransferLimits& limits);
  TransferLimits limits() const;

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
  TransferFailure lastFailure_ = TransferFailure::kNone;
  TransferLimits limits_;
  std::atomic<int> answerStatus_{kAnswerDone};
  std::atomic<bool> stopping_{false};  // aborts a running transfer at destruction
  std::atomic<bool> cancel_{false};    // aborts the running transfer on request
  std::thread thread_;
};

}  // namespace velmora
