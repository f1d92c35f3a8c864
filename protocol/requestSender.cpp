#include "protocol/requestSender.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>

#include "protocol/cp1252.h"
#include "protocol/saveFile.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurlGlobal() {
  // curl_global_init is not thread-safe on every build; do it once, early.
  static CurlGlobal once;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(fs::path(reinterpret_cast<const char8_t*>(path.c_str())), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

using Clock = std::chrono::steady_clock;

// The headers of one answer; ours are a few hundred bytes.
constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;

// Watches one running exchange from curl's callbacks: where the answer goes,
// how much came, and whether the exchange must be abandoned (the program
// ends, the user cancels, a limit is passed). curl calls the progress
// callback about once a second even while nothing arrives, so every time
// limit is seen without a byte moving.
struct ExchangeWatch {
  const std::atomic<bool>* stopping = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  const std::function<void(long long, long long)>* progress = nullptr;
  TransferLimits limits;
  std::string* text = nullptr;  // modes 0 and 1
  SaveFile* file = nullptr;     // mode 2
  std::size_t cap = 0;

  bool answerStarted = false;
  std::size_t received = 0;  // header and body bytes of the answer (for the rate)
  std::size_t headerBytes = 0;
  std::size_t bodyBytes = 0;  // what the cap counts
  TransferFailure failure = TransferFailure::kNone;

  // The request going out: the last time a byte of it moved.
  curl_off_t sent = -1;
  Clock::time_point lastSent = Clock::now();
  // The current rate window: when it began and the bytes counted then.
  bool windowOpen = false;
  bool windowForAnswer = false;
  Clock::time_point windowStart;
  std::size_t windowBytes = 0;

  bool Fail(TransferFailure why) {
    if (failure == TransferFailure::kNone) failure = why;
    return false;
  }

  // True while the bytes counted keep the minimum rate over each window.
  bool KeepsRate(Clock::time_point now, std::size_t bytes, bool forAnswer) {
    if (!windowOpen || windowForAnswer != forAnswer) {
      windowOpen = true;
      windowForAnswer = forAnswer;
      windowStart = now;
      windowBytes = bytes;
      return true;
    }
    const auto elapsed = now - windowStart;
    if (elapsed < limits.rateWindow) return true;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (static_cast<double>(bytes - windowBytes) < static_cast<double>(limits.minBytesPerSecond) * seconds)
      return false;
    windowStart = now;
    windowBytes = bytes;
    return true;
  }

  bool Take(const char* data, std::size_t n) {
    answerStarted = true;
    if (n > cap - bodyBytes) return Fail(TransferFailure::kTooLarge);
    bodyBytes += n;
    received += n;
    if (file != nullptr) return file->Write(std::string_view(data, n)) || Fail(TransferFailure::kLocalFile);
    try {
      text->append(data, n);
    } catch (const std::bad_alloc&) {
      // No exception may cross curl's C frames.
      return Fail(TransferFailure::kTooLarge);
    }
    return true;
  }
};

size_t TakeBody(char* data, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  // Anything but n makes curl fail the transfer.
  return static_cast<ExchangeWatch*>(user)->Take(data, n) ? n : 0;
}

size_t TakeHeader(char* data, size_t size, size_t count, void* user) {
  auto* watch = static_cast<ExchangeWatch*>(user);
  const size_t n = size * count;
  watch->answerStarted = true;
  // A server could send header lines without end as well.
  if (n > kMaxHeaderBytes - watch->headerBytes) {
    watch->Fail(TransferFailure::kTooLarge);
    return 0;
  }
  watch->headerBytes += n;
  watch->received += n;
  return n;
}

int WatchTransfer(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* watch = static_cast<ExchangeWatch*>(user);
  if (watch->stopping->load()) return 1;
  if (watch->progress != nullptr && *watch->progress && watch->answerStarted)
    (*watch->progress)(static_cast<long long>(dlNow), static_cast<long long>(dlTotal));
  if (watch->cancel->load()) {
    watch->Fail(TransferFailure::kCancelled);
    return 1;
  }
  const auto now = Clock::now();
  if (watch->answerStarted) {
    if (!watch->KeepsRate(now, watch->received, true)) {
      watch->Fail(TransferFailure::kTooSlow);
      return 1;
    }
    return 0;
  }
  if (ulNow != watch->sent) {
    watch->sent = ulNow;
    watch->lastSent = now;
  }
  if (ulTotal > 0 && ulNow < ulTotal) {
    // The request is still going out: it must keep the rate as well.
    if (!watch->KeepsRate(now, static_cast<std::size_t>(ulNow), false)) {
      watch->Fail(TransferFailure::kTooSlow);
      return 1;
    }
    return 0;
  }
  // Sent (or still connecting): waiting for the answer to begin.
  if (now - watch->lastSent >= watch->limits.answerStartTimeout) {
    watch->Fail(TransferFailure::kNoAnswer);
    return 1;
  }
  return 0;
}

std::string Millis(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

std::string Describe(TransferFailure failure, const TransferLimits& limits, std::size_t cap) {
  switch (failure) {
    case TransferFailure::kCancelled: return "cancelled";
    case TransferFailure::kNoAnswer: return "no answer within " + Millis(limits.answerStartTimeout);
    case TransferFailure::kTooSlow:
      return "fewer than " + std::to_string(limits.minBytesPerSecond) + " bytes a second over " +
             Millis(limits.rateWindow);
    case TransferFailure::kTooLarge: return "the answer is larger than " + std::to_string(cap) + " bytes";
    default: return {};
  }
}

// One HTTP exchange. True when the server answered 2xx with a whole body,
// which went to watch.text or watch.file. On failure, failure and error say why.
bool Perform(const TransferJob& job, ExchangeWatch& watch, TransferFailure& failure, std::string& error) {
  failure = TransferFailure::kConnection;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = "cannot create the HTTP client";
    return false;
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(watch.limits.connectTimeout.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A declared length past the cap fails before the first byte.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(watch.cap));
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &WatchTransfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TakeHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &watch);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TakeBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &watch);
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);

  // No "Expect: 100-continue" round trip: the service answers the post itself.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  std::string fileBytes;
  if (job.mode == kModeMultipart) {
    if (!ReadWholeFile(job.localFile, fileBytes)) {
      curl_slist_free_all(headers);
      failure = TransferFailure::kLocalFile;
      error = "cannot read " + job.localFile;
      return false;
    }
    mime.reset(curl_mime_init(c));
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_name(file, job.fileField.c_str());
    curl_mime_data(file, fileBytes.data(), fileBytes.size());
    // The name goes out in Windows-1252, as every other text of the wire.
    const std::u8string fileName = PathOf(job.localFile).filename().u8string();
    curl_mime_filename(file, Utf8ToCp1252(std::string(fileName.begin(), fileName.end())).c_str());
    curl_mime_type(file, "image/gif");
    curl_mimepart* message = curl_mime_addpart(mime.get());
    curl_mime_name(message, "inputmessage");
    curl_mime_data(message, job.body.data(), job.body.size());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else {
    const std::string type =
        "Content-Type: " + (job.contentType.empty() ? std::string("text/xml; charset=iso-8859-1") : job.contentType);
    headers = curl_slist_append(headers, type.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, job.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
  }
  std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_FILESIZE_EXCEEDED) watch.Fail(TransferFailure::kTooLarge);
  if (watch.failure != TransferFailure::kNone) {
    failure = watch.failure;
    error = Describe(failure, watch.limits, watch.cap);
    if (failure == TransferFailure::kLocalFile && watch.file != nullptr) error = watch.file->error();
    return false;
  }
  if (rc != CURLE_OK) {
    error = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(rc);
    return false;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    error = "HTTP status " + std::to_string(status);
    return false;
  }
  failure = TransferFailure::kNone;
  return true;
}

}  // namespace

TRequestSender::TRequestSender(std::function<void()> onComplete) : onComplete_(std::move(onComplete)) {
  EnsureCurlGlobal();
  thread_ = std::thread([this] { Run(); });
}

TRequestSender::~TRequestSender() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_ = true;
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TRequestSender::SetCompletionHandler(std::function<void()> onComplete) {
  std::lock_guard lock(mutex_);
  onComplete_ = std::move(onComplete);
}

bool TRequestSender::Start(TransferJob job) {
  {
    std::lock_guard lock(mutex_);
    if (busy_ || stop_) return false;
    job_ = std::move(job);
    busy_ = true;
    pending_ = true;
    synchronous_ = false;
    cancel_ = false;
    answerStatus_ = kAnswerRunning;
  }
  wake_.notify_one();
  return true;
}

bool TRequestSender::RunAndWait(TransferJob job, const std::function<void()>& pump) {
  std::unique_lock lock(mutex_);
  if (busy_ || stop_) return false;
  job_ = std::move(job);
  busy_ = true;
  pending_ = true;
  synchronous_ = true;
  syncFinished_ = false;
  cancel_ = false;
  answerStatus_ = kAnswerRunning;
  wake_.notify_one();
  while (!syncFinished_) {
    if (pump) {
      syncDone_.wait_for(lock, std::chrono::milliseconds(20));
      if (syncFinished_) break;
      // The pump may start work of its own; never hold our lock across it.
      lock.unlock();
      pump();
      lock.lock();
    } else {
      syncDone_.wait(lock);
    }
  }
  return answerStatus_ == kAnswerDone;
}

bool TRequestSender::Busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

std::string TRequestSender::answerText() const {
  std::lock_guard lock(mutex_);
  return answerText_;
}

std::string TRequestSender::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

TransferFailure TRequestSender::lastFailure() const {
  std::lock_guard lock(mutex_);
  return lastFailure_;
}

void TRequestSender::Cancel() {
  // Only the exchange that runs now: the flag is cleared when the next one
  // is handed over, so a late click never cancels a later command.
  std::lock_guard lock(mutex_);
  if (busy_) cancel_ = true;
}

void TRequestSender::SetLimits(const TransferLimits& limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
}

TransferLimits TRequestSender::limits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

void TRequestSender::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    if (stop_) return;
    pending_ = false;
    const TransferJob job = job_;
    const bool synchronous = synchronous_;
    lock.unlock();
    Exchange(job);
    lock.lock();
    busy_ = false;
    if (synchronous) {
      syncFinished_ = true;
      syncDone_.notify_all();
      continue;
    }
    // Idle again before the handler runs: a handler that starts the next
    // exchange sets pending_, which the wait above sees, so it is never lost.
    std::function<void()> handler = onComplete_;
    lock.unlock();
    if (handler) handler();
    lock.lock();
  }
}

void TRequestSender::Exchange(const TransferJob& job) {
  answerStatus_ = kAnswerRunning;
  ExchangeWatch watch;
  watch.stopping = &stopping_;
  watch.cancel = &cancel_;
  watch.progress = &job.progress;
  {
    std::lock_guard lock(mutex_);
    if (job.mode != kModeDownload) answerText_.clear();
    watch.limits = limits_;
  }
  std::string error;
  TransferFailure failure = TransferFailure::kConnection;
  bool ok = false;
  try {
    if (job.mode == kModeDownload) {
      // Into a temporary file beside the target, which replaces it only when
      // the whole body arrived: a failed transfer never leaves a partial file
      // that would later read as the real document.
      SaveFile file(PathOf(job.localFile));
      watch.file = &file;
      watch.cap = watch.limits.maxFileBytes;
      if (!file.Open()) {
        failure = TransferFailure::kLocalFile;
        error = file.error();
      } else if (Perform(job, watch, failure, error)) {
        ok = file.Commit();
        if (!ok) {
          failure = TransferFailure::kLocalFile;
          error = file.error();
        }
      }
    } else {
      std::string text;
      watch.text = &text;
      watch.cap = watch.limits.maxTextBytes;
      ok = Perform(job, watch, failure, error);
      if (ok) {
        std::lock_guard lock(mutex_);
        answerText_ = std::move(text);
      }
    }
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  } catch (...) {
    ok = false;
    error = "unexpected failure";
  }
  {
    std::lock_guard lock(mutex_);
    lastError_ = ok ? std::string() : error;
    lastFailure_ = ok ? TransferFailure::kNone : failure;
  }
  answerStatus_ = ok ? kAnswerDone : kAnswerRunning;
}

}  // namespace velmora
