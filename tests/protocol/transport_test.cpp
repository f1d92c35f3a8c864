/*
 * Runs the request sender against an HTTP server on the loopback address and checks what went over
 * the wire, what the sender reports afterwards and which files remain. Asynchronous tests go
 * through Start and wait for the completion handler, which in the fixture counts under a mutex and
 * wakes the waiting test; RunAndWait is the blocking form and takes a callback that it calls while
 * it waits. A failed exchange leaves the status at kAnswerRunning, so the tests tell failures
 * apart by lastFailure and lastError. Several tests hold the server's answer back with a promise,
 * which must be released before the server's handler can return.
 */
#include "protocol/requestSender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "loopbackServer.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;

// A file that can't be opened reads as an empty string, so a lost target also fails the comparison
// with its expected content.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora-transport-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    sender_.SetCompletionHandler([this] {
      // The count changes under the mutex that waiters hold while they test it, so a completion
      // can't slip in between the test and the sleep.
      std::lock_guard lock(mutex_);
      ++completions_;
      done_.notify_all();
    });
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts one worker exchange and waits for its completion callback.
  int Exchange(TransferJob job) {
    // The count is taken before Start: a very fast exchange may complete before the wait begins,
    // and the predicate then holds at once instead of waiting 30 seconds for another callback.
    int before;
    {
      std::lock_guard lock(mutex_);
      before = completions_;
    }
    EXPECT_TRUE(sender_.Start(std::move(job)));
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(done_.wait_for(lock, std::chrono::seconds(30), [&] { return completions_ > before; }));
    return sender_.answerStatus();
  }

  TransferJob Job(int mode = kModePost, std::string body = "<Request/>") {
    TransferJob job;
    job.url = server_.Url();
    job.body = std::move(body);
    job.mode = mode;
    return job;
  }

  // Files left in the folder, by name.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  LoopbackServer server_;
  TRequestSender sender_;
  fs::path dir_;
  std::mutex mutex_;
  std::condition_variable done_;
  int completions_ = 0;
};

TEST_F(Transport, PostKeepsTheAnswerText) {
  server_.SetReply(200, "<Answer><Code>0</Code></Answer>");
  // \xE9 is one raw iso-8859-1 byte and not valid UTF-8 here; the body must arrive byte for byte,
  // without re-encoding.
  const std::string body = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><Request>\xE9</Request>";
  EXPECT_EQ(Exchange(Job(kModePost, body)), kAnswerDone);
  EXPECT_EQ(sender_.answerText(), "<Answer><Code>0</Code></Answer>");
  EXPECT_FALSE(sender_.Busy());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/vesk/index_v200.php");
  EXPECT_EQ(requests[0].contentType, "text/xml; charset=iso-8859-1");
  EXPECT_EQ(requests[0].body, body);
}

TEST_F(Transport, MultipartSendsTheFileFirstAsGifThenTheMessage) {
  server_.SetReply(200, "uploaded");
  // The 14 bytes are the 9 of the header line, the four binary ones and the literal's own
  // terminating NUL, so the content holds zero bytes in two places.
  const std::string pdf = std::string("%PDF-1.4\n\x00\xFF\r\n", 14) + std::string(5000, 'x');
  const fs::path local = dir_ / fs::path(u8"relev\u00e9 12.pdf");
  WriteFile(local, pdf);
  TransferJob job = Job(kModeMultipart, "<Request><cmd>41</cmd></Request>");
  // u8string yields char8_t in C++20, which std::string does not accept directly; copying through
  // the iterators keeps the UTF-8 bytes unchanged.
  const std::u8string localUtf8 = local.u8string();
  job.localFile.assign(localUtf8.begin(), localUtf8.end());
  job.fileField = "scandoc";
  EXPECT_EQ(Exchange(job), kAnswerDone);
  EXPECT_EQ(sender_.answerText(), "uploaded");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_EQ(requests[0].parts.size(), 2u);
  const auto& file = requests[0].parts[0];
  EXPECT_EQ(file.name, "scandoc");
  EXPECT_EQ(file.filename, "relev\xE9 12.pdf");  // Windows-1252, as every text of the wire
  EXPECT_EQ(file.contentType, "image/gif");
  EXPECT_EQ(file.content, pdf);
  EXPECT_EQ(requests[0].parts[1].name, "inputmessage");
  EXPECT_EQ(requests[0].parts[1].content, "<Request><cmd>41</cmd></Request>");
}

TEST_F(Transport, DownloadWritesTheFileAndLeavesTheAnswerText) {
  // A completed text exchange comes first so that there is an answer text for the download to
  // leave alone.
  server_.SetReply(200, "previous answer");
  ASSERT_EQ(Exchange(Job()), kAnswerDone);
  const std::string pdf = std::string("%PDF\x00\x01\x02", 7) + std::string(100000, 'p');
  server_.SetReply(200, pdf);
  WriteFile(dir_ / "42.pdf", "old content");
  TransferJob job = Job(kModeDownload);
  job.localFile = (dir_ / "42.pdf").string();
  EXPECT_EQ(Exchange(job), kAnswerDone);
  EXPECT_EQ(ReadFile(dir_ / "42.pdf"), pdf);
  EXPECT_EQ(sender_.answerText(), "previous answer");
  EXPECT_EQ(Listing(), std::vector<std::string>{"42.pdf"});
  EXPECT_EQ(server_.Requests().back().contentType, "text/xml; charset=iso-8859-1");
}

TEST_F(Transport, FailuresLeaveStatusTwoAndNoPartialFile) {
  TransferLimits limits;
  // One second, against the three that the stalling server below sleeps.
  limits.answerStartTimeout = std::chrono::seconds(1);
  sender_.SetLimits(limits);
  WriteFile(dir_ / "7.pdf", "the good copy");
  struct Case {
    const char* what;
    int mode;
    std::string url;  // empty: the loopback server
    LoopbackServer::Answer answer;
    std::string localFile;
  };
  const auto http500 = [](const testing::ReceivedRequest&, httplib::Response& res) {
    res.status = 500;
    res.set_content("<html>Internal error</html>", "text/html");
  };
  const auto closesMidBody = [](const testing::ReceivedRequest&, httplib::Response& res) {
    // Promises 100000 bytes but delivers 12 before dropping the connection, so the client sees a
    // body shorter than its declared length.
    res.set_content_provider(100000, "application/pdf",
                             [](size_t, size_t, httplib::DataSink& sink) {
                               sink.write("%PDF-partial", 12);
                               return false;  // drop the connection
                             });
  };
  const auto stalls = [](const testing::ReceivedRequest&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    res.set_content("too late", "text/plain");
  };
  const std::string target = (dir_ / "7.pdf").string();
  const Case cases[] = {
      {"HTTP 500, text", kModePost, "", http500, ""},
      {"HTTP 500, download", kModeDownload, "", http500, target},
      {"connection refused", kModePost, "http://127.0.0.1:1/vesk/index_v200.php", nullptr, ""},
      {"closed mid-body, text", kModePost, "", closesMidBody, ""},
      {"closed mid-body, download", kModeDownload, "", closesMidBody, target},
      {"no answer within the answer time-out", kModeDownload, "", stalls, target},
      {"upload of a missing file", kModeMultipart, "", http500, (dir_ / "missing.pdf").string()},
      {"download into a missing folder", kModeDownload, "", nullptr,
       (dir_ / "no such folder" / "7.pdf").string()},
  };
  for (const Case& c : cases) {
    // Each case starts from a completed exchange, so kAnswerRunning and the empty text found below
    // come from the failure and are not left over from the case before.
    server_.SetReply(200, "a completed answer");
    ASSERT_EQ(Exchange(Job()), kAnswerDone);
    server_.SetAnswer(c.answer);
    TransferJob job = Job(c.mode);
    if (!c.url.empty()) job.url = c.url;
    job.localFile = c.localFile;
    job.fileField = "logo";
    EXPECT_EQ(Exchange(job), kAnswerRunning) << c.what;
    EXPECT_FALSE(sender_.lastError().empty()) << c.what;
    // Downloads are left out because they don't touch the answer text: it still holds the earlier
    // answer.
    if (c.mode != kModeDownload) {
      EXPECT_EQ(sender_.answerText(), "") << c.what;
    }
    EXPECT_EQ(ReadFile(dir_ / "7.pdf"), "the good copy") << c.what;
    EXPECT_EQ(Listing(), std::vector<std::string>{"7.pdf"}) << c.what;
  }
}

TEST_F(Transport, ExchangeStartedFromTheCompletionHandlerIsNotLost) {
  server_.SetAnswer([](const testing::ReceivedRequest& r, httplib::Response& res) {
    res.set_content("answer to " + r.body, "text/xml");
  });
  std::promise<std::vector<std::string>> finished;
  std::vector<std::string> answers;
  // Three exchanges in all: the first completion lowers the count to 2 and sends "chained 2", the
  // second lowers it to 1 and sends "chained 1", and the third reaches 0 and fulfils the promise.
  // The handler set below replaces the fixture's, so completions_ no longer moves and the test
  // waits on the future instead.
  int remaining = 3;
  // Each completion immediately starts the next exchange, as the sign-in
  // answer chains the logo and the what's-new text.
  sender_.SetCompletionHandler([&] {
    answers.push_back(sender_.answerText());
    if (--remaining > 0) {
      // The sender must already be idle when it calls the handler, otherwise the Start below would
      // be refused.
      EXPECT_FALSE(sender_.Busy());
      EXPECT_TRUE(sender_.Start(Job(kModePost, "chained " + std::to_string(remaining))));
    } else {
      finished.set_value(answers);
    }
  });
  ASSERT_TRUE(sender_.Start(Job(kModePost, "first")));
  auto result = finished.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(result.get(), (std::vector<std::string>{"answer to first", "answer to chained 2",
                                                     "answer to chained 1"}));
}

TEST_F(Transport, OneExchangeAtATime) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server_.SetAnswer([released](const testing::ReceivedRequest&, httplib::Response& res) {
    released.wait();
    res.set_content("slow", "text/plain");
  });
  ASSERT_TRUE(sender_.Start(Job()));
  EXPECT_TRUE(sender_.Busy());
  EXPECT_EQ(sender_.answerStatus(), kAnswerRunning);
  // While one exchange runs, both entry points refuse at once and queue nothing; the request count
  // of 1 at the end confirms that neither job reached the server.
  EXPECT_FALSE(sender_.Start(Job(kModePost, "second")));
  EXPECT_FALSE(sender_.RunAndWait(Job(kModePost, "third")));
  release.set_value();
  std::unique_lock lock(mutex_);
  ASSERT_TRUE(done_.wait_for(lock, std::chrono::seconds(30), [&] { return completions_ == 1; }));
  EXPECT_EQ(sender_.answerText(), "slow");
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(Transport, SynchronousRunPumpsAndPostsNoCompletion) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server_.SetAnswer([released](const testing::ReceivedRequest&, httplib::Response& res) {
    released.wait();
    res.set_content("sync answer", "text/plain");
  });
  int pumps = 0;
  // The caller's window keeps working while it waits; here it lets the
  // server answer after a few turns.
  const bool ok = sender_.RunAndWait(Job(), [&] {
    // Equality rather than >= matters: a promise can be fulfilled once, and a second set_value on
    // the fourth turn would throw.
    if (++pumps == 3) release.set_value();
  });
  EXPECT_TRUE(ok);
  EXPECT_GE(pumps, 3);
  EXPECT_EQ(sender_.answerText(), "sync answer");
  EXPECT_FALSE(sender_.Busy());
  std::lock_guard lock(mutex_);
  // A synchronous run reports through its return value, so the fixture's handler must not have
  // been called.
  EXPECT_EQ(completions_, 0);
}

// Waits until the server has received n requests, so a test acts while the
// exchange really runs.
void WaitForRequests(const LoopbackServer& server, size_t n) {
  // Gives up after 3000 turns of 5 ms, about 15 seconds. The ASSERT that follows returns from this
  // helper alone; the calling test goes on.
  for (int i = 0; i < 3000 && server.Requests().size() < n; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(server.Requests().size(), n);
}

TEST_F(Transport, CancelAbandonsTheRunningExchangeAndTheNextOneWorks) {
  sender_.Cancel();  // idle: nothing to cancel, and nothing left armed
  server_.SetReply(200, "first");
  ASSERT_EQ(Exchange(Job()), kAnswerDone);

  WriteFile(dir_ / "7.pdf", "the good copy");
  for (const int mode : {kModePost, kModeDownload}) {
    // A fresh promise for each mode, since a promise can be fulfilled just once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server_.SetAnswer([released](const testing::ReceivedRequest&, httplib::Response& res) {
      released.wait();
      res.set_content("too late", "text/plain");
    });
    // Earlier exchanges may already be in the request list, so the wait is for one more than it
    // holds now.
    const size_t before = server_.Requests().size();
    TransferJob job = Job(mode);
    job.localFile = (dir_ / "7.pdf").string();
    ASSERT_TRUE(sender_.Start(job));
    WaitForRequests(server_, before + 1);
    sender_.Cancel();
    std::unique_lock lock(mutex_);
    const int expected = completions_ + 1;
    ASSERT_TRUE(done_.wait_for(lock, std::chrono::seconds(30), [&] { return completions_ >= expected; }));
    lock.unlock();
    // The server is released after the completion has arrived, which shows that Cancel ends the
    // exchange without waiting for the answer.
    release.set_value();
    EXPECT_EQ(sender_.answerStatus(), kAnswerRunning) << mode;
    EXPECT_EQ(sender_.lastFailure(), TransferFailure::kCancelled) << mode;
    EXPECT_EQ(ReadFile(dir_ / "7.pdf"), "the good copy") << mode;
    EXPECT_EQ(Listing(), std::vector<std::string>{"7.pdf"}) << mode;

    server_.SetReply(200, "next");
    // The next exchange has to succeed and bring lastFailure back to kNone; a cancel request left
    // armed would end it too.
    EXPECT_EQ(Exchange(Job()), kAnswerDone) << mode;
    EXPECT_EQ(sender_.answerText(), "next") << mode;
    EXPECT_EQ(sender_.lastFailure(), TransferFailure::kNone) << mode;
  }
}

TEST_F(Transport, CancelEndsASynchronousRun) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server_.SetAnswer([released](const testing::ReceivedRequest&, httplib::Response& res) {
    released.wait();
    res.set_content("too late", "text/plain");
  });
  // The window's cancel button is pressed while the caller waits.
  const bool ok = sender_.RunAndWait(Job(), [&] {
    // Waiting for a request in the list makes sure the exchange is really under way. The callback
    // may run again before the wait ends, so Cancel can be called more than once in a run.
    if (!server_.Requests().empty()) sender_.Cancel();
  });
  // The server's handler is still blocked when RunAndWait returns; it is let go here, before the
  // test asks for another answer.
  release.set_value();
  EXPECT_FALSE(ok);
  EXPECT_EQ(sender_.lastFailure(), TransferFailure::kCancelled);
  EXPECT_FALSE(sender_.Busy());
  server_.SetReply(200, "next");
  EXPECT_TRUE(sender_.RunAndWait(Job()));
  EXPECT_EQ(sender_.answerText(), "next");
}

// A hostile or broken server: each way of holding the client ends as a
// transport failure of its kind, leaves any previous file as it was, and the
// sender takes the next command. The limits are shortened for the test; the
// product's are documented beside their constants.
TEST_F(Transport, LimitsEndHostileAnswers) {
  TransferLimits limits;
  limits.answerStartTimeout = std::chrono::milliseconds(500);
  // Together with the next limit this asks for 200 bytes per second over 600 ms, which is 120
  // bytes; the dripping server below sends one byte every 150 ms, about four in that time.
  limits.rateWindow = std::chrono::milliseconds(600);
  limits.minBytesPerSecond = 200;
  // The servers below send 64 KiB chunks: the fifth passes the 256 KiB text cap, the ninth the 512
  // KiB file cap.
  limits.maxTextBytes = 256 * 1024;
  limits.maxFileBytes = 512 * 1024;
  sender_.SetLimits(limits);
  WriteFile(dir_ / "7.pdf", "the good copy");

  const auto silent = [](const testing::ReceivedRequest&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    res.set_content("too late", "text/plain");
  };
  // Headers at once, then one byte now and then: never a silent window, yet
  // far below the minimum rate.
  const auto drips = [](const testing::ReceivedRequest&, httplib::Response& res) {
    res.set_content_provider(1000, "application/pdf", [](size_t, size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      return sink.write("x", 1);
    });
  };
  // A body without a length that never ends.
  const auto endless = [](const testing::ReceivedRequest&, httplib::Response& res) {
    res.set_chunked_content_provider("application/pdf", [](size_t, httplib::DataSink& sink) {
      const std::string chunk(64 * 1024, 'z');
      return sink.write(chunk.data(), chunk.size());
    });
  };
  // A declared length past the cap.
  const auto huge = [](const testing::ReceivedRequest&, httplib::Response& res) {
    res.set_content_provider(size_t{1} << 30, "application/pdf", [](size_t, size_t, httplib::DataSink& sink) {
      const std::string chunk(64 * 1024, 'z');
      return sink.write(chunk.data(), chunk.size());
    });
  };
  struct Case {
    const char* what;
    int mode;
    LoopbackServer::Answer answer;
    TransferFailure failure;
  };
  const Case cases[] = {
      {"silent server, text", kModePost, silent, TransferFailure::kNoAnswer},
      {"silent server, download", kModeDownload, silent, TransferFailure::kNoAnswer},
      {"dripping body, text", kModePost, drips, TransferFailure::kTooSlow},
      {"dripping body, download", kModeDownload, drips, TransferFailure::kTooSlow},
      {"endless body, text", kModePost, endless, TransferFailure::kTooLarge},
      {"endless body, download", kModeDownload, endless, TransferFailure::kTooLarge},
      {"declared too large, text", kModePost, huge, TransferFailure::kTooLarge},
      {"declared too large, download", kModeDownload, huge, TransferFailure::kTooLarge},
  };
  for (const Case& c : cases) {
    server_.SetAnswer(c.answer);
    TransferJob job = Job(c.mode);
    job.localFile = (dir_ / "7.pdf").string();
    EXPECT_EQ(Exchange(job), kAnswerRunning) << c.what;
    EXPECT_EQ(sender_.lastFailure(), c.failure) << c.what << ": " << sender_.lastError();
    EXPECT_FALSE(sender_.lastError().empty()) << c.what;
    if (c.mode == kModePost) {
      EXPECT_EQ(sender_.answerText(), "") << c.what;
    }
    EXPECT_EQ(ReadFile(dir_ / "7.pdf"), "the good copy") << c.what;
    EXPECT_EQ(Listing(), std::vector<std::string>{"7.pdf"}) << c.what;

    server_.SetReply(200, "still here");
    EXPECT_EQ(Exchange(Job()), kAnswerDone) << c.what;
    EXPECT_EQ(sender_.answerText(), "still here") << c.what;
  }
  // An answer just under the cap is whole.
  const std::string big(limits.maxTextBytes - 1, 'b');
  server_.SetReply(200, big);
  EXPECT_EQ(Exchange(Job()), kAnswerDone);
  EXPECT_EQ(sender_.answerText().size(), big.size());
}

// The request side of the rate rule: a server that takes the headers of an
// upload and then stops reading it.
TEST_F(Transport, AnUploadTheServerStopsReadingIsDropped) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  httplib::Server deaf;
  // The overload with a ContentReader leaves reading the body to the handler; the plain overload
  // would have read the upload before calling it.
  deaf.Post(R"(/.*)", [released](const httplib::Request&, httplib::Response& res, const httplib::ContentReader&) {
    released.wait();  // never reads the body
    res.set_content("too late", "text/plain");
  });
  // 0 seconds plus 200000 microseconds, so 200 ms: the server's own socket waits stay short and it
  // does not linger on the dropped upload when it is stopped.
  deaf.set_read_timeout(0, 200000);
  deaf.set_write_timeout(0, 200000);
  const int port = deaf.bind_to_any_port("127.0.0.1");
  // The port is bound before the thread starts, so the test already knows it, and the loop below
  // waits until the server is running.
  std::thread serving([&] { deaf.listen_after_bind(); });
  while (!deaf.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  TransferLimits limits;
  limits.rateWindow = std::chrono::milliseconds(500);
  // 64 KiB per second over 500 ms asks for 32 KiB in a window; once the socket buffers are full,
  // nothing more moves.
  limits.minBytesPerSecond = 64 * 1024;
  sender_.SetLimits(limits);
  // Larger than the socket buffers on the way, so the upload must stall.
  WriteFile(dir_ / "scan.pdf", std::string(std::size_t{32} << 20, 's'));
  TransferJob job = Job(kModeMultipart);
  job.url = "http://127.0.0.1:" + std::to_string(port) + "/vesk/index_v200.php";
  job.localFile = (dir_ / "scan.pdf").string();
  job.fileField = "scandoc";
  EXPECT_EQ(Exchange(job), kAnswerRunning);
  EXPECT_EQ(sender_.lastFailure(), TransferFailure::kTooSlow) << sender_.lastError();
  // Order matters: the handler waits on this promise, so joining the serving thread without
  // releasing it first would hang.
  release.set_value();
  deaf.stop();
  serving.join();

  server_.SetReply(200, "next");
  EXPECT_EQ(Exchange(Job()), kAnswerDone);
}

}  // namespace
}  // namespace velmora
