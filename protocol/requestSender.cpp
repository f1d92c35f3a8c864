#include "protocol/requestSender.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>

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

size_t AppendToString(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

size_t AppendToFile(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::ofstream*>(user);
  out->write(data, std::streamsize(size * count));
  return out->good() ? size * count : 0;  // 0 makes curl fail the transfer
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

// A name beside the target that no other download uses at the same time.
fs::path TemporaryBeside(const fs::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = target;
  tmp += ".part" + std::to_string(rng() % 1000000000u);
  return tmp;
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

// One HTTP exchange. True when the server answered 2xx with a whole body.
// Watches a running transfer: aborts it when the program ends, or when not
// one byte moved either way for the stall time-out (curl calls this about
// once a second even while nothing arrives).
struct TransferWatch {
  const std::atomic<bool>* stopping;
  std::chrono::seconds stallTimeout;
  curl_off_t moved = -1;
  std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
  bool stalled = false;
};

int WatchTransfer(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                  curl_off_t ulNow) {
  auto* watch = static_cast<TransferWatch*>(user);
  if (watch->stopping->load()) return 1;
  const auto now = std::chrono::steady_clock::now();
  if (dlNow + ulNow != watch->moved) {
    watch->moved = dlNow + ulNow;
    watch->lastMove = now;
  } else if (now - watch->lastMove >= watch->stallTimeout) {
    watch->stalled = true;
    return 1;
  }
  return 0;
}

bool Perform(const TransferJob& job, std::chrono::seconds stallTimeout,
             const std::atomic<bool>& stopping, std::string* textOut, std::ofstream* fileOut,
             std::string& error) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = "cannot create the HTTP client";
    return false;
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(kConnectTimeout.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  TransferWatch watch{&stopping, stallTimeout};
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &WatchTransfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);

  // No "Expect: 100-continue" round trip: the service answers the post itself.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  std::string fileBytes;
  if (job.mode == kModeMultipart) {
    if (!ReadWholeFile(job.localFile, fileBytes)) {
      curl_slist_free_all(headers);
      error = "cannot read " + job.localFile;
      return false;
    }
    mime.reset(curl_mime_init(c));
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_name(file, job.fileField.c_str());
    curl_mime_data(file, fileBytes.data(), fileBytes.size());
    // The name as UTF-8 on every platform (path::string() would convert it
    // to the ANSI code page on Windows and fail on other characters).
    const std::u8string fileName = PathOf(job.localFile).filename().u8string();
    curl_mime_filename(file, std::string(fileName.begin(), fileName.end()).c_str());
    curl_mime_type(file, "image/gif");
    curl_mimepart* message = curl_mime_addpart(mime.get());
    curl_mime_name(message, "inputmessage");
    curl_mime_data(message, job.body.data(), job.body.size());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else {
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=iso-8859-1");
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, job.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
  }
  std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  if (fileOut != nullptr) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, fileOut);
  } else {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendToString);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, textOut);
  }

  const CURLcode rc = curl_easy_perform(c);
  if (watch.stalled) {
    error = "no data for " + std::to_string(stallTimeout.count()) + " s";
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
  if (job.mode != kModeDownload) {
    std::lock_guard lock(mutex_);
    answerText_.clear();
  }
  std::string error;
  bool ok = false;
  try {
    if (job.mode == kModeDownload) {
      // Into a temporary file beside the target, renamed into place only when
      // the whole body arrived: a failed transfer never leaves a partial file
      // that would later read as the real document.
      const fs::path target = PathOf(job.localFile);
      const fs::path tmp = TemporaryBeside(target);
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      if (!out) {
        error = "cannot create " + job.localFile;
      } else {
        ok = Perform(job, stallTimeout_.load(), stopping_, nullptr, &out, error);
        out.close();
        if (ok && !out) {
          ok = false;
          error = "cannot write " + job.localFile;
        }
        std::error_code ec;
        if (ok) {
          fs::rename(tmp, target, ec);
          if (ec) {
            ok = false;
            error = "cannot replace " + job.localFile + ": " + ec.message();
          }
        }
        if (!ok) fs::remove(tmp, ec);
      }
    } else {
      std::string text;
      ok = Perform(job, stallTimeout_.load(), stopping_, &text, nullptr, error);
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
  }
  answerStatus_ = ok ? kAnswerDone : kAnswerRunning;
}

}  // namespace velmora
