/*
 * Runs the command channel against a local HTTP server and looks at both ends: what the server
 * received, and what the channel reports or writes to disk. SendCommand returns while the exchange
 * is still running, so tests wait for the completion handler before they read the answer. That
 * answer then occupies the channel until AnswerTaken is called. The synchronous transfers return
 * with their result and do not call the handler.
 */
#include "protocol/commandChannel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "loopbackServer.h"
#include "protocol/envelope.h"
#include "protocol/store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::ReceivedRequest;

// A file that cannot be opened reads as an empty text, so a missing download shows up as a failed
// comparison.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Supplies a signed-in session, an open fiscal period and a channel connected to the loopback
// server. The channel sees later changes to session_ and period_, so a test can alter them before
// sending.
class Channel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("velmora-channel-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    session_.loginName = "marc";
    session_.loginPassword = "pw";
    session_.serverAddress = server_.Address();
    session_.signedIn = true;
    store_.signedInGroupId = 4;
    period_.id = 31;
    store_.currentFiscalPeriod = &period_;
    store_.currentSubscriber.id = 88;
    // Runs while the test thread is blocked in WaitForCompletions, hence on another thread, so the
    // count changes under the mutex.
    channel_.SetCompletionHandler([this] {
      std::lock_guard lock(mutex_);
      ++completions_;
      done_.notify_all();
    });
    channel_.SetRefusalHandler([this](const std::string& text) { refusals_.push_back(text); });
    // Supplies the base name of downloaded files: command 42 gives "501", others "77", so a test
    // can tell which name was asked for.
    channel_.SetDownloadFileResolver([](int command) { return command == 42 ? "501" : "77"; });
    // Echoes what was sent, the name of the first part for a multipart upload and the whole body
    // otherwise. A test can then recognise from the answer which request produced it.
    server_.SetAnswer([](const ReceivedRequest& r, httplib::Response& res) {
      res.set_content("reply to " + (r.parts.empty() ? r.body : r.parts[0].name), "text/plain");
    });
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Takes the total since the start of the test, not the number still to come: a second command
  // waits for 2. The predicate also covers a completion that arrived before the wait began.
  void WaitForCompletions(int n) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(done_.wait_for(lock, std::chrono::seconds(30), [&] { return completions_ >= n; }));
  }

  LoopbackServer server_;
  Session session_;
  Store store_;
  TFiscalPeriod period_;
  fs::path dir_;
  // Declared after session_ and store_ because it is built from them. Its folder is not used by
  // the tests on this channel; those that transfer files make their own channel on dir_.
  CommandChannel channel_{session_, store_, (fs::temp_directory_path() / "unused").string()};
  std::vector<std::string> refusals_;
  std::mutex mutex_;
  std::condition_variable done_;
  int completions_ = 0;
};

TEST_F(Channel, SendCommandSignsAndPostsTheEnvelope) {
  session_.activeSubscriberId = 9;
  ASSERT_TRUE(channel_.SendCommand(21, "<id>0</id>"));
  // Already set when SendCommand returns, before the answer is in.
  EXPECT_EQ(session_.lastCommand, 21);
  WaitForCompletions(1);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, BuildEnvelope(session_, &period_, 21, "<id>0</id>"));
  // The envelope builder cannot vouch for itself, so this looks for the literal text: the
  // subscriber element, then the period as the first thing inside the data.
  EXPECT_NE(requests[0].body.find("<subscriber_id>9</subscriber_id><data><fiscal_period_id>31"),
            std::string::npos);
  EXPECT_EQ(channel_.answerStatus(), kAnswerDone);
  EXPECT_EQ(channel_.answerText(), "reply to " + requests[0].body);
  EXPECT_TRUE(refusals_.empty());
}

// With the period closed, command 46 is refused with text 4. Command 401 is refused with text 2,
// since group 4 is not the super user. Both refusals are known when SendCommand returns, so no
// waiting is needed.
TEST_F(Channel, RefusedCommandSendsNothingAndKeepsLastCommand) {
  session_.lastCommand = 12;
  period_.status = 1;
  EXPECT_FALSE(channel_.SendCommand(46, "<scandoc_id>3</scandoc_id>"));
  EXPECT_FALSE(channel_.SendCommand(401, ""));
  EXPECT_EQ(refusals_, (std::vector<std::string>{PermissionRefusalText(4), PermissionRefusalText(2)}));
  EXPECT_EQ(session_.lastCommand, 12);
  EXPECT_FALSE(channel_.Busy());
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(Channel, SecondCommandWhileOneRunsIsNotSent) {
  // Holds the server's answer back until release is set, which keeps the first command running for
  // as long as the test needs.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server_.SetAnswer([released](const ReceivedRequest&, httplib::Response& res) {
    released.wait();
    res.set_content("first", "text/plain");
  });
  ASSERT_TRUE(channel_.SendCommand(21, ""));
  EXPECT_FALSE(channel_.SendCommand(24, ""));
  EXPECT_EQ(session_.lastCommand, 21);
  release.set_value();
  WaitForCompletions(1);
  EXPECT_EQ(server_.Requests().size(), 1u);

  // The answer is in, but not yet read: nothing may replace it or
  // lastCommand, neither a worker command nor a synchronous transfer.
  EXPECT_TRUE(channel_.Busy());
  EXPECT_FALSE(channel_.SendCommand(24, ""));
  EXPECT_FALSE(channel_.DownloadDocument(5));
  EXPECT_FALSE(channel_.UploadInvoicePdf((dir_ / "none.pdf").string(), 1));
  EXPECT_EQ(session_.lastCommand, 21);
  EXPECT_EQ(channel_.answerText(), "first");
  EXPECT_EQ(server_.Requests().size(), 1u);

  // Once it was taken the next command goes.
  channel_.AnswerTaken();
  EXPECT_FALSE(channel_.Busy());
  ASSERT_TRUE(channel_.SendCommand(24, ""));
  // Two completions in total, one for each command that was really sent; the refused ones add
  // none.
  WaitForCompletions(2);
  EXPECT_EQ(session_.lastCommand, 24);
  EXPECT_EQ(server_.Requests().size(), 2u);
}

// A service that takes the connection and never answers: the user cancels,
// or the answer time-out ends the wait. Either way the command ends as a
// transport failure reported to the window, and the next command goes out.
TEST_F(Channel, AnExchangeWithoutAnswerEndsAndTheNextCommandGoes) {
  TransferLimits limits;
  // Shortens the wait for the start of an answer to 300 ms, so the time-out case ends quickly.
  limits.answerStartTimeout = std::chrono::milliseconds(300);
  struct Case {
    const char* what;
    bool userCancels;
    TransferFailure failure;
  };
  const Case cases[] = {{"the user cancels", true, TransferFailure::kCancelled},
                        {"no answer in time", false, TransferFailure::kNoAnswer}};
  // A running total, because the fixture's counter is not reset: each case adds two, one for the
  // failed exchange and one for the command after it.
  int completions = 0;
  for (const Case& c : cases) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server_.SetAnswer([released](const ReceivedRequest&, httplib::Response& res) {
      released.wait();
      res.set_content("too late", "text/plain");
    });
    // The user's case keeps the product's 60 s: only the cancel ends it.
    channel_.SetTransferLimits(c.userCancels ? TransferLimits{} : limits);
    // The count before sending lets the loop below see the request arrive, so the cancel meets an
    // exchange that is under way.
    const size_t before = server_.Requests().size();
    ASSERT_TRUE(channel_.SendCommand(21, "")) << c.what;
    if (c.userCancels) {
      while (server_.Requests().size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      channel_.CancelExchange();
    }
    WaitForCompletions(++completions);
    // Released only after the channel has given up, so the late answer cannot have ended the wait.
    release.set_value();
    // No answer came, so the status stays at running although the completion handler was called.
    // lastFailure tells the two causes apart.
    EXPECT_EQ(channel_.answerStatus(), kAnswerRunning) << c.what;
    EXPECT_EQ(channel_.lastFailure(), c.failure) << c.what;
    channel_.AnswerTaken();

    server_.SetReply(200, "answer");
    ASSERT_TRUE(channel_.SendCommand(24, "")) << c.what;
    WaitForCompletions(++completions);
    EXPECT_EQ(channel_.answerStatus(), kAnswerDone) << c.what;
    EXPECT_EQ(channel_.answerText(), "answer") << c.what;
    channel_.AnswerTaken();
  }
}

TEST_F(Channel, WorkerFileCommandsWriteTheirFiles) {
  CommandChannel channel(session_, store_, dir_.string());
  channel.SetDownloadFileResolver([](int command) { return command == 42 ? "501" : "77"; });
  std::mutex m;
  std::condition_variable cv;
  int done = 0;
  channel.SetCompletionHandler([&] {
    std::lock_guard lock(m);
    ++done;
    cv.notify_all();
  });
  // The upload of command 103 takes this file from the channel's folder, so it must exist before
  // the loop reaches that row.
  std::ofstream(dir_ / "vesk_logo.jpg", std::ios::binary) << "JPEGDATA";
  // The 501 and 77 in the names come from the resolver, and the 88 in logo88.jpg is the current
  // subscriber's id set in the fixture.
  const struct {
    int command;
    const char* file;  // written by the download, or "" for the logo upload
  } cases[] = {{42, "501.pdf"}, {106, "logo88.jpg"}, {107, "logo77.jpg"},
               {300, "ver205.rtf"}, {400, "folder_help.xml"}, {103, ""}};
  for (const auto& c : cases) {
    // No command is running at this point, so the count is stable and the wait below is for
    // exactly one more completion.
    const int before = done;
    channel.AnswerTaken();  // as the dispatcher does with each answer
    ASSERT_TRUE(channel.SendCommand(c.command, "<x/>")) << c.command;
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done > before; }));
    EXPECT_EQ(channel.answerStatus(), kAnswerDone) << c.command;
    const ReceivedRequest last = server_.Requests().back();
    if (*c.file != '\0') {
      // The server echoes the envelope, so equal content shows that the answer's body went to the
      // file unchanged.
      EXPECT_EQ(ReadFile(dir_ / c.file), "reply to " + last.body) << c.command;
      EXPECT_EQ(channel.DownloadFileFor(c.command), (dir_ / c.file).string());
    } else {
      ASSERT_EQ(last.parts.size(), 2u);
      EXPECT_EQ(last.parts[0].name, "logo");
      EXPECT_EQ(last.parts[0].filename, "vesk_logo.jpg");
      EXPECT_EQ(last.parts[0].content, "JPEGDATA");
      EXPECT_EQ(channel.answerText(), "reply to logo");
    }
  }
}

TEST_F(Channel, SynchronousTransfers) {
  CommandChannel channel(session_, store_, dir_.string());
  // An empty pump is enough, as the test has no window to keep alive during the transfer.
  channel.SetWaitPump([] {});
  bool completed = false;
  channel.SetCompletionHandler([&] { completed = true; });
  // Neither the permission rule nor lastCommand applies to these transfers.
  session_.signedIn = false;
  // A closed period would stop command 41 in SendCommand, yet UploadDocument sends that command
  // below and succeeds.
  period_.status = 1;
  session_.lastCommand = 5;

  ASSERT_TRUE(channel.DownloadDocument(640));
  std::string body = server_.Requests().back().body;
  EXPECT_EQ(ReadFile(dir_ / "640.pdf"), "reply to " + body);
  // The store has a current period, but the download's envelope is built without one. The two
  // uploads below do include it.
  EXPECT_EQ(body, BuildEnvelope(session_, nullptr, 42, "<scandoc_id>640</scandoc_id>"));

  const fs::path pdf = dir_ / "scan.pdf";
  std::ofstream(pdf, std::ios::binary) << "%PDF-1.7 body";
  ASSERT_TRUE(channel.UploadDocument(pdf.string(), 3));
  auto parts = server_.Requests().back().parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "scandoc");
  EXPECT_EQ(parts[0].content, "%PDF-1.7 body");
  EXPECT_EQ(parts[1].content,
            BuildEnvelope(session_, &period_, 41, "<folder_id>3</folder_id>"));
  EXPECT_EQ(channel.answerText(), "reply to scandoc");

  ASSERT_TRUE(channel.UploadInvoicePdf(pdf.string(), 19));
  parts = server_.Requests().back().parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "invoice");
  EXPECT_EQ(parts[1].content, BuildEnvelope(session_, &period_, 64, "<invoice_id>19</invoice_id>"));

  // A file that does not exist makes the upload return false.
  EXPECT_FALSE(channel.UploadDocument((dir_ / "missing.pdf").string(), 3));
  EXPECT_EQ(session_.lastCommand, 5);
  EXPECT_FALSE(completed);
}

// The digests are the known MD5 values. Asking for "abc" again after the empty text shows that no
// state is carried from one call to the next.
TEST_F(Channel, DigestHexUsesItsOwnResettingStream) {
  EXPECT_EQ(channel_.DigestHex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(channel_.DigestHex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(channel_.DigestHex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace velmora
