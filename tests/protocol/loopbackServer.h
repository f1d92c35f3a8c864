/*
 * Each POST is read whole, logged under the mutex, then answered by a copy of whatever answer is
 * set at that moment, so a test can read the log or swap the answer while requests run. The
 * constructor binds the port before it starts the listening thread and returns once the server
 * runs, so the address can be used at once. The destructor stops the server before it joins the
 * thread.
 */
#pragma once
// A loopback HTTP server for transport tests: records every request (plain
// body or multipart parts in arrival order) and answers through a handler the
// test sets.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

struct ReceivedPart {
  std::string name, filename, contentType, content;
};

struct ReceivedRequest {
  std::string path, contentType, body;
  std::vector<ReceivedPart> parts;
};

class LoopbackServer {
 public:
  using Answer = std::function<void(const ReceivedRequest&, httplib::Response&)>;

  LoopbackServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
      ReceivedRequest r;
      r.path = req.path;
      r.contentType = req.get_header_value("Content-Type");
      if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData& f) {
              // The reader announces a part here before it delivers that part's bytes, so back()
              // in the next callback is the part being filled.
              r.parts.push_back({f.name, f.filename, f.content_type, ""});
              return true;
            },
            [&](const char* d, size_t n) {
              r.parts.back().content.append(d, n);
              return true;
            });
      } else {
        reader([&](const char* d, size_t n) {
          r.body.append(d, n);
          return true;
        });
      }
      // The answer is copied out and called after the lock is released: one that itself calls
      // Requests() or SetAnswer() would otherwise deadlock on this non-recursive mutex.
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        answer = answer_;
      }
      if (answer) answer(r, res);
    };
    server_.Post(R"(/.*)", handler);
    // The system picks a free port, so several servers can run in one test.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind() return; without it join() would wait forever.
    server_.stop();
    thread_.join();
  }

  void SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  // Answers every request with this status and text.
  void SetReply(int status, std::string text) {
    SetAnswer([status, text](const ReceivedRequest&, httplib::Response& res) {
      res.status = status;
      res.set_content(text, "text/xml");
    });
  }
  std::vector<ReceivedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url() const { return "http://" + Address() + "/vesk/index_v200.php"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Answer answer_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace velmora::testing
