// Several service processes over one PostgreSQL database, as a firm runs
// them behind a load balancer: what one process counts or numbers, the other
// sees, and concurrent clients never get a wrong answer nor a number twice.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "protocol/answer.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/demoSeed.h"
#include "service/pdfText.h"
#include "service/serviceCore.h"
#include "service/storage.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Default passwords. The tests sign in with them once the first process has seeded the demo firm,
// so they have to match what --demo seeds.
const DemoPasswords kPasswords;

// Reads the whole file into a string. A file that can't be opened gives an empty string, which
// lets Start poll an output file that has nothing in it yet.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One velmora-service program on a free port of its choosing.
struct ServiceProcess {
  // Process id as text, ready to paste into the kill commands. Empty means there is nothing to
  // stop.
  std::string pid;
  int port = 0;

  // Starts the program in the background through the shell, then polls its output file until the
  // address line gives the port. Returns false with a reason in error when the shell fails, the
  // process dies or the wait runs out. Both processes of a test get the same database, data
  // directory and key file; only the .out, .err and .pid files carry their own name.
  bool Start(const std::string& db, const fs::path& dir, const std::string& name, bool demo, std::string& error) {
    const fs::path out = dir / (name + ".out"), err = dir / (name + ".err"), pidFile = dir / (name + ".pid");
    // Port 0 lets the system choose a free one, so two processes can't collide. The shell writes
    // $! to the pid file because std::system doesn't return the id of a background process.
    const std::string command = std::string("\"") + VELMORA_SERVICE_PROGRAM + "\" --listen 127.0.0.1:0 --db '" + db +
                                "' --data-dir '" + (dir / "files").string() + "' --key-file '" +
                                (dir / "service.key").string() + "'" + (demo ? " --demo" : "") + " --quiet > '" +
                                out.string() + "' 2> '" + err.string() + "' & echo $! > '" + pidFile.string() + "'";
    // The service runs behind "&", so this status is only that of the shell line. A service that
    // exits at once is noticed in the loop below.
    if (std::system(command.c_str()) != 0) {
      error = "cannot start " + name;
      return false;
    }
    // echo ends its output with a newline, which would cut the kill commands in two if it stayed.
    pid = ReadText(pidFile);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // It prints its address once it serves (after seeding, for --demo).
    const std::string marker = "velmora-service: http://127.0.0.1:";
    // 1200 waits of 100 ms: about two minutes, which leaves time for seeding.
    for (int i = 0; i < 1200; ++i) {
      const std::string text = ReadText(out);
      if (const size_t at = text.find(marker); at != std::string::npos) {
        // atoi stops at the first character after the digits, so the rest of the output doesn't
        // matter.
        port = std::atoi(text.c_str() + at + marker.size());
        return port > 0;
      }
      // Signal 0 delivers nothing and only tests that the process exists. A dead one ends the wait
      // at once instead of after two minutes.
      if (std::system(("kill -0 " + pid + " 2>/dev/null").c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error = name + " did not start: " + ReadText(err);
    return false;
  }

  // Asks the process to end and waits up to ten seconds until it is gone, so that the caller can
  // then delete its files. Clearing pid makes a second call, such as the destructor's after
  // TearDown, do nothing.
  void Stop() {
    if (pid.empty()) return;
    std::system(("kill " + pid + " 2>/dev/null").c_str());
    for (int i = 0; i < 100 && std::system(("kill -0 " + pid + " 2>/dev/null").c_str()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pid.clear();
  }
  ~ServiceProcess() { Stop(); }
};

// Builds a signed-in request; period stays null for the commands sent without a fiscal period.
std::string Envelope(const std::string& login, const std::string& password, int command,
                     const std::string& data = "", const TFiscalPeriod* period = nullptr) {
  Session s;
  s.loginName = login;
  s.loginPassword = password;
  return BuildEnvelope(s, period, command, data);
}

// The answer's header; code -999 when nothing readable came back.
TAnswerHeader Send(int port, const std::string& body) {
  TAnswerHeader h;
  h.code = -999;
  httplib::Client cli("127.0.0.1", port);
  // Longer than the library's default, since several clients wait on the same database at once.
  cli.set_read_timeout(120, 0);
  auto res = cli.Post("/vesk/index_v200.php", body, "text/xml; charset=iso-8859-1");
  if (res && res->status == 200) ParseAnswerHeader(res->body, h);
  return h;
}

// Sends the file and the envelope as two parts of one multipart request. The file part is named
// "scandoc" for a document and "invoice" for an invoice PDF. As in Send, the code stays -999
// without an HTTP 200.
TAnswerHeader Upload(int port, const std::string& envelope, const std::string& pdf, const char* field = "scandoc") {
  TAnswerHeader h;
  h.code = -999;
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(120, 0);
  httplib::MultipartFormDataItems items = {{field, pdf, "piece.pdf", "application/pdf"},
                                           {"inputmessage", envelope, "", ""}};
  auto res = cli.Post("/vesk/index_v200.php", items);
  if (res && res->status == 200) ParseAnswerHeader(res->body, h);
  return h;
}

class ServiceProcesses : public ::testing::Test {
 protected:
  // Runs before each test. A skip leaves dir and both pids empty, and TearDown still runs then, so
  // it has to cope with that.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the processes are started through a POSIX shell";
#endif
    std::string why;
    testing::PgCluster* cluster = testing::PgCluster::Shared(why);
    if (cluster == nullptr) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
    db = cluster->CreateDatabase(why);
    ASSERT_FALSE(db.empty()) << why;
    dir = fs::temp_directory_path() /
          ("velmora_processes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The name depends only on the seed, so another test or an earlier run may have used the same
    // directory.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    // The first seeds the demo firm; the second finds it there.
    ASSERT_TRUE(a.Start(db, dir, "first", true, error)) << error;
    // Start returns only once the first process has printed its address, hence after seeding;
    // started earlier, this one could meet a half-filled database.
    ASSERT_TRUE(b.Start(db, dir, "second", false, error)) << error;
  }
  void TearDown() override {
    // Both processes end before their data directory is removed.
    a.Stop();
    b.Stop();
    if (!dir.empty()) fs::remove_all(dir);
  }

  std::string db;
  fs::path dir;
  ServiceProcess a, b;
};

TEST_F(ServiceProcesses, FailedSignInsCountAcrossProcesses) {
  // Five failures at once, spread over both processes: none is lost.
  std::vector<std::thread> threads;
  // Atomic because the five threads increment it together.
  std::atomic<int> refused{0};
  for (int i = 0; i < 5; ++i)
    threads.emplace_back([&, i] {
      if (Send(i % 2 ? b.port : a.port, Envelope("conseil", "devine-" + std::to_string(i), 1)).code == kErrLogin)
        ++refused;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(refused.load(), 5);
  // Locked on both, whatever password comes.
  EXPECT_EQ(Send(a.port, Envelope("conseil", kPasswords.subscriber, 1)).code, kErrLogin);
  // The processes saw three and two of the failures, so neither reached five alone: the right
  // password is refused only if they share the count.
  EXPECT_EQ(Send(b.port, Envelope("conseil", kPasswords.subscriber, 1)).code, kErrLogin);
  // Four failures on one, then a success on the other, clears the count.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Send(a.port, Envelope("gestionnaire2", "faux", 1)).code, kErrLogin);
  // Had this success not cleared the four failures, the next wrong password would be the fifth and
  // the last sign-in would be refused.
  EXPECT_EQ(Send(b.port, Envelope("gestionnaire2", kPasswords.manager, 1)).code, 0);
  EXPECT_EQ(Send(a.port, Envelope("gestionnaire2", "faux", 1)).code, kErrLogin);
  EXPECT_EQ(Send(b.port, Envelope("gestionnaire2", kPasswords.manager, 1)).code, 0);
}

TEST_F(ServiceProcesses, EightClientsOverTwoProcessesGetEveryAnswerRight) {
  const char* subscribers[] = {"boulangerie", "menuiserie"};
  // Filled before the threads start. Inside them operator[] only finds existing keys; a missing
  // one would be inserted, which is a data race.
  std::map<std::string, size_t> seededDocs;
  for (const char* login : subscribers) {
    Store store;
    TAnswerHeader h = Send(a.port, Envelope(login, kPasswords.subscriber, 1));
    ASSERT_EQ(h.code, 0) << h.errMsg;
    ASSERT_TRUE(ParseLoginSubscriber(store, h.data));
    seededDocs[login] = store.scandocList.size();
  }

  // Four clients per subscriber with six rounds each: 24 uploads for each login.
  constexpr int kClients = 8, kRounds = 6;
  // Guards both wrong and uploaded.
  std::mutex mutex;
  std::vector<std::string> wrong;
  std::map<std::string, std::vector<int>> uploaded;  // login -> new document ids
  // Takes the mutex itself, so it must not be called with the lock held. The messages become test
  // failures after the join.
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    wrong.push_back(what);
  };
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      const std::string login = subscribers[c % 2];
      for (int r = 0; r < kRounds; ++r) {
        // Client 3 uses b in round 0 and a in round 1; "there" is always the other process.
        const int here = (c + r) % 2 ? b.port : a.port, there = here == a.port ? b.port : a.port;
        const std::string tag = login + " client " + std::to_string(c) + " round " + std::to_string(r) + ": ";
        Store store;
        TAnswerHeader h = Send(here, Envelope(login, kPasswords.subscriber, 1));
        // The document count is compared with "less than" because other clients of the same login
        // may already have uploaded more.
        if (h.code != 0 || !ParseLoginSubscriber(store, h.data) || store.currentSubscriber.login != login ||
            store.fiscalPeriodList.size() != 2 || store.scandocList.size() < seededDocs[login]) {
          note(tag + "sign-in " + std::to_string(h.code) + " " + h.errMsg);
          continue;
        }
        TAnswerHeader m = Send(there, Envelope("gestionnaire", kPasswords.manager, 1));
        if (m.code != 0 || !m.functionalSupport) note(tag + "manager sign-in " + std::to_string(m.code));
        // The tag makes each PDF different, so the download check below also catches another
        // client's file.
        const std::string pdf = MakeSimplePdf({tag});
        TAnswerHeader up = Upload(here, Envelope(login, kPasswords.subscriber, 41, "<folder_id>0</folder_id>",
                                                 store.currentFiscalPeriod),
                                  pdf);
        int created = 0;
        // Drops the documents from the sign-in, so that the list holds only what the upload
        // answers.
        store.ClearScandocs();
        if (up.code != 0 || !ParseScandocs(store, up.data, &created) || created <= 0) {
          note(tag + "upload " + std::to_string(up.code) + " " + up.errMsg);
          continue;
        }
        {
          std::lock_guard<std::mutex> lock(mutex);
          uploaded[login].push_back(created);
        }
        // The other process serves the file the first one stored.
        httplib::Client cli("127.0.0.1", there);
        cli.set_read_timeout(120, 0);
        // Posted directly and not through Send, because the raw body has to be compared byte for
        // byte with the PDF.
        auto got = cli.Post("/vesk/index_v200.php",
                            Envelope(login, kPasswords.subscriber, 42,
                                     "<scandoc_id>" + std::to_string(created) + "</scandoc_id>"),
                            "text/xml; charset=iso-8859-1");
        if (!got || got->body != pdf) note(tag + "download differs");
      }
    });
  for (auto& t : clients) t.join();
  for (const std::string& w : wrong) ADD_FAILURE() << w;

  // Nothing lost, no number handed out twice.
  SqlConnection conn(db);
  ASSERT_TRUE(conn.Ok()) << conn.LastError();
  for (const char* login : subscribers) {
    SCOPED_TRACE(login);
    EXPECT_EQ(uploaded[login].size(), size_t(kClients / 2 * kRounds));
    // COUNT(DISTINCT) skips nulls and repeats, so it equals the row count only if each document
    // has a number of its own.
    SqlStatement q(conn,
                   "SELECT COUNT(*), COUNT(DISTINCT number) FROM scandocs WHERE subscriber_id = "
                   "(SELECT id FROM subscribers WHERE login = ?)");
    q.Bind(1, std::string(login));
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Int(0), static_cast<int64_t>(seededDocs[login] + uploaded[login].size()));
    EXPECT_EQ(q.Int(1), q.Int(0));
  }
}

// Clients on both processes send invoices of one subscriber at once, each
// asking the last number (66), printing the next and uploading (64), and
// printing again when refused: every invoice gets its own number, the
// series has no gap and each filed PDF shows its invoice's number.
TEST_F(ServiceProcesses, InvoicesSentThroughTwoProcessesAreNumberedOnce) {
  const std::string login = "boulangerie";
  Store store;
  TAnswerHeader h = Send(a.port, Envelope(login, kPasswords.subscriber, 1));
  ASSERT_EQ(h.code, 0) << h.errMsg;
  ASSERT_TRUE(ParseLoginSubscriber(store, h.data));
  int category = 0, article = 0, client = 0;
  for (const auto& c : store.categoryList)
    if (c->parent_id <= 0 && category == 0) category = c->id;
  // A second pass, since a child may stand before its parent in the list.
  for (const auto& c : store.categoryList)
    if (c->parent_id == category && article == 0) article = c->id;
  client = store.clientList.front()->id;
  // Gives -1 on failure, which makes first 0 and stops the test at the check below.
  auto lastNumber = [&](int port) {
    Store s;
    int number = -1;
    TAnswerHeader last = Send(port, Envelope(login, kPasswords.subscriber, 66));
    if (last.code != 0 || !ParseInvoiceNumber(s, last.data, number)) return -1;
    return number;
  };
  const int first = lastNumber(a.port) + 1;
  ASSERT_GT(first, 0);

  constexpr int kClients = 4, kInvoices = 3;
  std::mutex mutex;
  std::vector<std::string> wrong;
  std::vector<int> sent;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      // Each client stays with one process: 0 and 2 with a, 1 and 3 with b.
      const int port = c % 2 ? b.port : a.port;
      for (int k = 0; k < kInvoices; ++k) {
        // The answer lists every invoice, other clients' new ones too: each
        // creation names itself, so that it finds its own whatever order the
        // two processes committed in.
        const std::string marker = "client " + std::to_string(c) + " invoice " + std::to_string(k);
        const std::string data =
            "<Proposal><proposal_id>0</proposal_id><client_id>" + std::to_string(client) +
            "</client_id><invoice_type>0</invoice_type><acompte>0</acompte><day_creation>" +
            std::to_string(DemoYear()) + "-12-02</day_creation><jobs><job><id1>" + std::to_string(category) +
            "</id1><id2>" + std::to_string(article) + "</id2><amount>10</amount><num>1</num></job></jobs><responsible>" +
            marker + "</responsible></Proposal>";
        Store s;
        TAnswerHeader made = Send(port, Envelope(login, kPasswords.subscriber, 61, data));
        int id = 0;
        if (made.code != 0 || !ParseInvoices(s, made.data)) {
          std::lock_guard<std::mutex> lock(mutex);
          wrong.push_back("create " + std::to_string(made.code) + " " + made.errMsg);
          continue;
        }
        for (const auto& inv : s.invoiceList)
          if (inv->responsible == marker) id = inv->id;
        bool filed = false;
        std::string why;
        // Asking and uploading are two requests, so another client can take the number in between.
        // If two clients both read 7 and print 8, one is filed; the other is refused, reads 8 and
        // prints 9.
        for (int attempt = 0; attempt < 50 && !filed; ++attempt) {
          const int last = lastNumber(port);
          const TAnswerHeader up =
              Upload(port, Envelope(login, kPasswords.subscriber, 64, "<invoice_id>" + std::to_string(id) + "</invoice_id>"),
                     MakeSimplePdf({"Facture", std::to_string(last + 1)}), "invoice");
          filed = up.code == 0;
          why = std::to_string(up.code) + " " + up.errMsg;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (filed) sent.push_back(id);
        else wrong.push_back("invoice " + std::to_string(id) + " never filed: " + why);
      }
    });
  for (auto& t : clients) t.join();
  for (const std::string& w : wrong) ADD_FAILURE() << w;

  SqlConnection conn(db);
  ASSERT_TRUE(conn.Ok()) << conn.LastError();
  std::set<long long> numbers;
  for (int id : sent) {
    // The join gives no row for an invoice without a filed document, so Step fails for it.
    SqlStatement q(conn, "SELECT i.number, s.id FROM invoices i JOIN scandocs s ON s.invoice_id = i.id WHERE i.id = ?");
    q.Bind(1, static_cast<int64_t>(id));
    ASSERT_TRUE(q.Step()) << id;
    const std::string number = q.Text(0);
    numbers.insert(std::stoll(number));
    EXPECT_TRUE(PdfShowsWord(ReadText(dir / "files" / "docs" / (std::to_string(q.Int(1)) + ".pdf")), number)) << id;
  }
  // Must stop the test here when nothing was sent: the lines below dereference the ends of the
  // set.
  ASSERT_EQ(sent.size(), size_t(kClients * kInvoices));
  EXPECT_EQ(numbers.size(), sent.size());
  EXPECT_EQ(*numbers.begin(), first);
  // Twelve distinct numbers whose lowest is first and highest first + 11 leave no room for a gap:
  // from 8, they are 8 to 19.
  EXPECT_EQ(*numbers.rbegin(), first + static_cast<long long>(sent.size()) - 1);
  EXPECT_EQ(lastNumber(b.port), first + static_cast<int>(sent.size()) - 1);
}

}  // namespace
}  // namespace velmora
