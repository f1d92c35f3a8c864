#include "service/httpServer.h"

#include <httplib.h>

#include <cstring>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <semaphore>
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>
#endif

#include "service/answerWriter.h"

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kCommandPath = "/vesk/index_v200.php";
const char* const kUpdatePath = "/vesk/updateAppNewVer.php";
const char* const kGuidePath = "/kerbridge/GuideUtilisateur.pdf";

// A connection's socket read and written against one deadline for the whole
// request (then for the whole answer), where the library's own stream counts
// its time-outs per read: a client sending a byte now and then would keep
// its connection, and a thread, for ever.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, Clock::time_point deadline) : sock_(sock), deadline_(deadline) {}

  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  bool is_readable() const override { return pos_ < len_ || WaitFor(POLLIN); }
  bool is_writable() const override { return WaitFor(POLLOUT); }

  // The request line and headers are read a byte at a time: they come out
  // of a buffer, not one poll and one recv each.
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ < len_) {
      const size_t n = std::min(size, len_ - pos_);
      std::memcpy(ptr, buffer_ + pos_, n);
      pos_ += n;
      return static_cast<ssize_t>(n);
    }
    if (size >= sizeof buffer_) return Receive(ptr, size);
    const ssize_t got = Receive(buffer_, sizeof buffer_);
    if (got <= 0) return got;
    len_ = static_cast<size_t>(got);
    pos_ = std::min(size, len_);
    std::memcpy(ptr, buffer_, pos_);
    return static_cast<ssize_t>(pos_);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!WaitFor(POLLOUT)) return -1;
#ifdef _WIN32
    return ::send(sock_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
#elif defined(MSG_NOSIGNAL)
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);  // a peer gone away is an error, not a signal
#else
    return ::send(sock_, ptr, size, 0);
#endif
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return sock_; }

  // Closes without losing the answer: a client still sending a body that was
  // refused unread would otherwise get a reset in place of the answer. What
  // it still sends is read and dropped, a little and briefly.
  void Close() {
#ifdef _WIN32
    ::shutdown(sock_, SD_SEND);
#else
    ::shutdown(sock_, SHUT_WR);
#endif
    deadline_ = std::min(deadline_, Clock::now() + std::chrono::milliseconds(500));
    char sink[4096];
    for (int i = 0; i < 64 && read(sink, sizeof sink) > 0; ++i) {
    }
#ifdef _WIN32
    ::closesocket(sock_);
#else
    ::close(sock_);
#endif
  }

 private:
  ssize_t Receive(char* ptr, size_t size) {
    if (!WaitFor(POLLIN)) return -1;
#ifdef _WIN32
    return ::recv(sock_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
#else
    return ::recv(sock_, ptr, size, 0);
#endif
  }

  bool WaitFor(short events) const {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{};
      p.fd = sock_;
      p.events = events;
#ifdef _WIN32
      const int r = ::WSAPoll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
#else
      const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
#endif
      if (r > 0) return true;  // ready, or hung up: the read or write says which
      if (r < 0 && errno != EINTR) return false;
    }
  }

  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                         : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r != 0) return;
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  socket_t sock_;
  Clock::time_point deadline_;
  char buffer_[4096];
  size_t pos_ = 0, len_ = 0;  // what of buffer_ was received and not yet read
};

// One thread per connection, at most `limit` at once: a connection waiting
// on a slow client holds only its own thread, never one another client
// needs. Past the limit the accepting loop waits, and new connections wait
// in the listen queue.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(int limit) : limit_(limit < 1 ? 1 : limit) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return running_ < limit_; });
    JoinFinished();
    auto worker = workers_.emplace(workers_.end());
    ++running_;
    // Shared, so that it is still there to run should no thread start.
    auto task = std::make_shared<std::function<void()>>(std::move(fn));
    try {
      worker->thread = std::thread([this, worker, task] {
        (*task)();
        std::lock_guard<std::mutex> guard(mutex_);
        worker->finished = true;
        --running_;
        done_.notify_all();
      });
    } catch (const std::system_error&) {
      // No thread to be had: served on the accepting thread, late but served.
      workers_.erase(worker);
      --running_;
      lock.unlock();
      (*task)();
    }
  }

  void shutdown() override {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
    JoinFinished();
  }

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };
  // Under the lock; a finished worker only has to return.
  void JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished && it->thread.joinable()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  const int limit_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::list<Worker> workers_;
  int running_ = 0;
};

// The connection the current thread serves, for the handlers to move its
// deadline (one thread per connection, one request per connection).
thread_local DeadlineStream* tlConnection = nullptr;

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(std::chrono::milliseconds deadline) : deadline_(deadline) {}
  socket_t ListenSocket() const { return svr_sock_; }

 private:
  // Each connection is read through a DeadlineStream, for one request: a
  // body refused unread must never be taken for a next request, and the
  // deadline is then the connection's.
  bool process_and_close_socket(socket_t sock) override {
    int yes = 1;
    // Answers go out as soon as they are written, without Nagle's delay.
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
    DeadlineStream stream(sock, Clock::now() + deadline_);
    tlConnection = &stream;
    bool closed = false;
    const bool ok = process_request(stream, true, closed, nullptr);
    tlConnection = nullptr;
    stream.Close();
    return ok;
  }

  std::chrono::milliseconds deadline_;
};

const char* RefusalText(int status) {
  switch (status) {
    case 400: return "Bad request\n";
    case 404: return "Not found\n";
    case 411: return "A Content-Length is required; chunked bodies are not accepted\n";
    case 413: return "Request body too large\n";
    default: return "Refused\n";
  }
}

}  // namespace

struct ServiceHttpServer::Impl {
  ServiceCore& core;
  bool log;
  HttpLimits limits;
  BodyCaps caps;
  GuardedServer server;
  std::mutex logMutex;
  static constexpr size_t kSmallCommandBytes = 64 * 1024;
  static constexpr int kLargeCommandsAtOnce = 4;
  std::counting_semaphore<kLargeCommandsAtOnce> largeCommands{kLargeCommandsAtOnce};

  Impl(ServiceCore& c, bool l, const HttpLimits& lim) : core(c), log(l), limits(lim), server(lim.requestDeadline) {
    caps.command = limits.commandBodyBytes;
    caps.upload = core.Config().maxUploadBytes + limits.uploadSlackBytes;
  }

  // Time for bytes at the slowest rate served.
  std::chrono::milliseconds TimeFor(size_t bytes) const {
    const size_t rate = limits.minBytesPerSecond == 0 ? 1 : limits.minBytesPerSecond;
    return std::chrono::milliseconds(static_cast<long long>(bytes / rate) * 1000);
  }
  // The request is in: the deadline now covers writing the answer.
  void Answering(size_t bytes) {
    // Outside a connection (no stream) there is nothing to move.
    if (tlConnection != nullptr) tlConnection->SetDeadline(Clock::now() + limits.requestDeadline + TimeFor(bytes));
  }

  void Send(httplib::Response& res, const ServiceReply& reply) {
    Answering(reply.body.size());
    res.status = reply.httpStatus;
    res.set_content(reply.body, reply.contentType.c_str());
  }

  static ServiceReply Refusal(int code, std::string_view message) {
    ServiceReply r;
    r.code = code;
    r.body = BuildErrorAnswer(code, message);
    return r;
  }

  // One line per request: command, account kind is not known here, so the
  // command and result only. Logins, passwords and signatures never appear.
  void Log(const char* path, const ServiceReply& reply, double ms) {
    if (!log) return;
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s cmd=%d code=%d http=%d bytes=%zu %.1fms\n", path, reply.command, reply.code,
                 reply.httpStatus, reply.body.size(), ms);
  }
  void LogRefusal(const std::string& path, int status) {
    if (!log) return;
    std::lock_guard<std::mutex> lock(logMutex);
    // The path as sent may be anything: only its first characters, printable.
    std::string shown = path.substr(0, 64);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    std::fprintf(stderr, "%s refused http=%d\n", shown.c_str(), status);
  }

  // Decides from the request line and headers, before any body is read.
  httplib::Server::HandlerResponse BeforeBody(const httplib::Request& req, httplib::Response& res) {
    BodyKind kind;
    if (req.path == kCommandPath && req.method == "POST")
      kind = req.is_multipart_form_data() ? BodyKind::kUpload : BodyKind::kCommand;
    else if (req.path == kUpdatePath && req.method == "POST")
      kind = BodyKind::kForm;
    else if (req.path == kGuidePath && (req.method == "GET" || req.method == "HEAD"))
      kind = BodyKind::kNone;
    else
      return Refuse(req, res, 404);
    const BodyVerdict verdict = JudgeBody(kind, req.has_header("Content-Length"), req.get_header_value("Content-Length"),
                                          req.has_header("Transfer-Encoding"), caps);
    if (verdict.status != 0) return Refuse(req, res, verdict.status);
    if (kind == BodyKind::kUpload && tlConnection != nullptr)
      tlConnection->SetDeadline(Clock::now() + limits.requestDeadline + TimeFor(verdict.length));
    return httplib::Server::HandlerResponse::Unhandled;
  }

  httplib::Server::HandlerResponse Refuse(const httplib::Request& req, httplib::Response& res, int status) {
    res.status = status;
    res.set_content(RefusalText(status), "text/plain; charset=us-ascii");
    LogRefusal(req.path, status);
    return httplib::Server::HandlerResponse::Handled;
  }

  ServiceReply Command(const httplib::Request& req) {
    std::string_view body = req.body;
    std::vector<UploadPart> parts;
    if (req.is_multipart_form_data()) {
      body = {};
      for (const auto& [name, part] : req.files) {
        if (name == "inputmessage")
          body = part.content;
        else
          parts.push_back({name, part.filename, part.content});
      }
    }
    if (body.size() > caps.command) {
      ServiceReply r;
      r.httpStatus = 413;
      r.contentType = "text/plain; charset=us-ascii";
      r.body = RefusalText(413);
      return r;
    }
    // Only an envelope that opens as a signed request is read as a tree.
    switch (ReadRequestHead(body)) {
      case HeadVerdict::kUnreadable:
        return Refusal(kErrMalformed, "Requête illisible : le document XML n'est pas valide.");
      case HeadVerdict::kUnsigned:
        return Refusal(kErrLogin, "Identifiant ou mot de passe incorrect.");
      case HeadVerdict::kSigned:
        break;
    }
    // A request document of the largest size can take twenty times its
    // bytes once read as a tree: only a few such are read at once.
    if (body.size() <= kSmallCommandBytes) return core.HandleCommand(body, parts);
    largeCommands.acquire();
    struct Release {
      std::counting_semaphore<kLargeCommandsAtOnce>& s;
      ~Release() { s.release(); }
    } release{largeCommands};
    return core.HandleCommand(body, parts);
  }
};

ServiceHttpServer::ServiceHttpServer(ServiceCore& core, bool logRequests, const HttpLimits& limits)
    : impl_(std::make_unique<Impl>(core, logRequests, limits)) {
  Impl* impl = impl_.get();
  auto& srv = impl->server;
  srv.new_task_queue = [impl] { return new ConnectionThreads(impl->limits.maxConnections); };
  // A second guard behind the decision before the body.
  srv.set_payload_max_length(impl->caps.upload);
  // One service per port: a second one started on a taken port fails to
  // bind instead of sharing it. The library's default would let two
  // listeners share the port (SO_REUSEPORT) or leave it open to takeover
  // (SO_REUSEADDR on Windows).
  srv.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    // A restart may bind while the last run's connections wait out their
    // close; that lets no second listener in.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });
  srv.set_pre_routing_handler(
      [impl](const httplib::Request& req, httplib::Response& res) { return impl->BeforeBody(req, res); });
  // A client that asks before sending its body ("Expect: 100-continue") is
  // refused there, rather than told to go on and then refused.
  srv.set_expect_100_continue_handler([impl](const httplib::Request& req, httplib::Response& res) {
    return impl->BeforeBody(req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
  });

  srv.Post(kCommandPath, [impl](const httplib::Request& req, httplib::Response& res) {
    const auto start = Clock::now();
    const ServiceReply reply = impl->Command(req);
    impl->Send(res, reply);
    impl->Log(kCommandPath, reply, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  });
  srv.Post(kUpdatePath, [impl](const httplib::Request& req, httplib::Response& res) {
    ServiceReply reply = impl->core.HandleUpdateDownload(
        req.get_param_value("login"), req.get_param_value("signature"), req.get_param_value("sig") == "1");
    impl->Send(res, reply);
    impl->Log(kUpdatePath, reply, 0);
  });
  srv.Get(kGuidePath, [impl](const httplib::Request&, httplib::Response& res) {
    impl->Send(res, impl->core.UserGuide());
  });
}

ServiceHttpServer::~ServiceHttpServer() { Stop(); }

bool ServiceHttpServer::Bind(const std::string& host, int port) {
  if (port == 0) {
    port_ = impl_->server.bind_to_any_port(host);
    if (port_ <= 0) return false;
  } else {
    if (!impl_->server.bind_to_port(host, port)) return false;
    port_ = port;
  }
  // The library listens with a queue of 5: under a burst of clients the
  // rest would see their connection attempts dropped and retried a second
  // later. Listening again on the bound socket sets the queue to the
  // system's largest (Linux and the BSDs take the new length; Windows keeps
  // its own).
  ::listen(impl_->server.ListenSocket(), SOMAXCONN);
  return true;
}

bool ServiceHttpServer::Run() { return impl_->server.listen_after_bind(); }

bool ServiceHttpServer::Start(const std::string& host, int port) {
  if (!Bind(host, port)) return false;
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return impl_->server.is_running();
}

void ServiceHttpServer::Stop() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmora
