// The document commands against the seeded demo firm, on each store: who may
// classify, validate and delete which document, what a classification keeps,
// and one round over real HTTP with the client's own sending code.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "protocol/answer.h"
#include "protocol/commandChannel.h"
#include "protocol/cp1252.h"
#include "protocol/envelope.h"
#include "protocol/parser.h"
#include "protocol/requestData.h"
#include "protocol/session.h"
#include "protocol/store.h"
#include "service/recordTables.h"
#include "service/storedFiles.h"
#include "tests/support/demoService.h"
#include "tests/support/pgCluster.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Sends commands to a running service and compares the answer codes, messages and resulting rows
// with what is expected. Three of the cases build envelopes and hand them straight to the service
// through Envelope and Handle; the two HTTP cases sign in with a ClientRound and exchange through
// its channel. SetUp starts the service of a store once and keeps it in a static Run until the
// suite ends, so later cases see rows left by earlier ones. That is why cases add their own
// documents, or take a count or an id before they act.
const DemoPasswords kPasswords;

// Picks the login in Envelope. Manager and Super also carry an active subscriber, because they act
// on somebody else's books.
enum class Who { Subscriber, Manager, Super };

// Folder names of this run, apart from those of other runs.
std::string RunTag() { return std::to_string(::testing::UnitTest::GetInstance()->random_seed()); }

// One demo service per store, started at the store's first case.
class ServiceDocuments : public ::testing::TestWithParam<SqlBackend> {
 protected:
  // Kept apart from the fixture object, which googletest builds anew for each case. A skip reason
  // or failure is stored too, so later cases report the same text without a second attempt at
  // starting.
  struct Run {
    fs::path dir;
    testing::DemoService demo;
    std::string skip, failure;
    bool started;
  };
  // Slot 0 is SQLite and slot 1 PostgreSQL. Both can be live at once, since the stores alternate
  // within one suite. The empty braces leave started false, which SetUp relies on for its first
  // call.
  static inline Run runs[2] = {};
  testing::DemoService* demo = nullptr;

  void SetUp() override {
    Run& run = runs[GetParam() == SqlBackend::Postgres ? 1 : 0];
    // Set before the work begins, so a start that fails is not tried again. A cluster that cannot
    // start gives a skip; a database that cannot be created, or a service that does not start,
    // gives a failure.
    if (!run.started) {
      run.started = true;
      run.dir = fs::temp_directory_path() /
                ("velmora_documents_" + RunTag() + (GetParam() == SqlBackend::Postgres ? "_pg" : ""));
      fs::remove_all(run.dir);
      ServiceConfig config;
      std::string why;
      if (GetParam() == SqlBackend::Postgres) {
        testing::PgCluster* cluster = testing::PgCluster::Shared(why);
        if (cluster == nullptr) run.skip = "PostgreSQL cannot start here: " + why;
        else if ((config.dbPath = cluster->CreateDatabase(why)).empty()) run.failure = why;
      }
      // Start is reached with both texts still empty. For SQLite the config keeps its defaults;
      // for PostgreSQL its dbPath already names the new database.
      if (run.skip.empty() && run.failure.empty() && !run.demo.Start(run.dir, why, config)) run.failure = why;
    }
    // Skipping or failing here leaves demo null, and googletest then does not run the case body,
    // so the cases use demo without a check.
    if (!run.skip.empty()) GTEST_SKIP() << run.skip;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    demo = &run.demo;
  }

  static void TearDownTestSuite() {
    // Runs once, after the cases of both stores. The service is stopped before its folder goes,
    // and the Run is put back to its initial state so that a repeated run in the same process
    // starts again.
    for (Run& run : runs) {
      run.demo.Stop();
      if (!run.dir.empty()) fs::remove_all(run.dir);
      run.dir.clear();
      run.skip.clear();
      run.failure.clear();
      run.started = false;
    }
  }

  // First column of the first row, or -1 when there is no row, which keeps a missing row apart
  // from a stored 0. The parameter is bound when the text holds a question mark, so plain queries
  // can leave it out.
  long long Value(const std::string& sql, long long param = 0) {
    auto conn = demo->core().Pool().Acquire();
    // Declared after the connection and therefore destroyed before it; the statement must not
    // outlive the connection it was prepared on.
    SqlStatement q(*conn, sql);
    if (sql.find('?') != std::string::npos) q.Bind(1, static_cast<int64_t>(param));
    return q.Step() ? q.Int(0) : -1;
  }
  long long SubscriberId(const char* login) {
    auto conn = demo->core().Pool().Acquire();
    SqlStatement q(*conn, "SELECT id FROM subscribers WHERE login = ?");
    q.Bind(1, login);
    return q.Step() ? q.Int(0) : 0;
  }
  // The subscriber's period of that status (1 closed, 0 open).
  long long Period(long long subscriber, int status) {
    // Gives 0 when no such period exists. Passed on to Envelope, that 0 would send no period at
    // all, so a missing period shows up as a different answer.
    auto conn = demo->core().Pool().Acquire();
    SqlStatement q(*conn, "SELECT id FROM fiscal_periods WHERE subscriber_id = ? AND status = ?");
    q.Bind(1, static_cast<int64_t>(subscriber)).Bind(2, status);
    return q.Step() ? q.Int(0) : 0;
  }

  // The defaults describe a plain basket document of the demo year: not validated, not deleted,
  // tied to no invoice. A case names just the field it wants different, such as status 2 for a
  // matched document.
  struct Doc {
    int status = 0;
    bool validated = false, deleted = false;
    long long invoiceId = 0;
    int year = DemoYear();
  };
  // A document made for the case, so that the cases do not hang on the seed.
  long long AddDocument(long long subscriber, const Doc& d) {
    auto conn = demo->core().Pool().Acquire();
    // The values below must stay in the order of these columns. The row is written directly, past
    // the service's checks, which is how a case gets a document that is already deleted or
    // validated.
    RowInserter ins(*conn, ScandocTable(),
                    {"subscriber_id", "name", "date_creation", "status", "number", "validated", "deleted",
                     "invoice_id"});
    return ins.Insert({std::to_string(subscriber), "cas.pdf", std::to_string(d.year) + "-03-10 09:00:00",
                       std::to_string(d.status), "900", d.validated ? "1" : "0", d.deleted ? "1" : "0",
                       std::to_string(d.invoiceId)});
  }

  // The demo's accounts, a manager or the super user working on boulangerie.
  std::string Envelope(Who who, int command, const std::string& data, long long period = 0) {
    Session s;
    s.loginName = who == Who::Subscriber ? "boulangerie" : who == Who::Manager ? "gestionnaire" : "superviseur";
    s.loginPassword = who == Who::Subscriber ? kPasswords.subscriber
                      : who == Who::Manager  ? kPasswords.manager
                                             : kPasswords.superUser;
    // The subscriber's own envelope leaves this unset; for the other two it says whose documents
    // the command is about.
    if (who != Who::Subscriber) s.activeSubscriberId = static_cast<int>(SubscriberId("boulangerie"));
    TFiscalPeriod p;
    p.id = static_cast<int>(period);
    // A period of 0 means none: the envelope is then built with a null pointer instead of a period
    // whose id is 0.
    return BuildEnvelope(s, period ? &p : nullptr, command, data);
  }
  TAnswerHeader Handle(const std::string& envelope) {
    TAnswerHeader h;
    // A value no case expects, so an answer whose header cannot be read does not pass for code 0.
    h.code = -999;
    const ServiceReply reply = demo->core().HandleCommand(envelope);
    EXPECT_TRUE(ParseAnswerHeader(reply.body, h)) << reply.body.substr(0, 300);
    // Answers carry Windows-1252 text while the expected messages in this source are UTF-8;
    // without the conversion a word such as "supprimé" would not match.
    h.errMsg = Cp1252ToUtf8(h.errMsg);
    return h;
  }
};

// One element of request data as text, so that calls can join several with a plus sign.
std::string Id(const char* element, long long id) { return RequestData().Int(element, id).str(); }

// Runs the refusals first, checks that the documents are unchanged, then repeats some of the same
// commands with an account that may do them. That order matters because the permitted commands
// change the rows.
TEST_P(ServiceDocuments, RightsAreCheckedOnTheService) {
  const long long sid = SubscriberId("boulangerie"), other = SubscriberId("conseil");
  const long long open = Period(sid, 0), closed = Period(sid, 1);
  const long long invoice = Value("SELECT MIN(id) FROM invoices WHERE subscriber_id = ?", sid);
  // Each document differs from the basket one in a single respect, so a refusal can be traced to
  // that respect: status, validation, invoice, deletion, year or owner.
  const long long basket = AddDocument(sid, {}), matched = AddDocument(sid, {.status = 2}),
                  validated = AddDocument(sid, {.validated = true}),
                  internal = AddDocument(sid, {.invoiceId = invoice}), deleted = AddDocument(sid, {.deleted = true}),
                  old = AddDocument(sid, {.year = DemoYear() - 1}), foreign = AddDocument(other, {});
  const long long foreignContact = Value("SELECT MIN(id) FROM clients WHERE subscriber_id = ?", other);
  const long long ownContact = Value("SELECT MIN(id) FROM clients WHERE subscriber_id = ?", sid);
  // Information that belongs to the matched document. A case later sends its id along with the
  // basket document, to show that one document's classification cannot overwrite another's.
  long long otherInfo = 0;
  {
    // The inner block gives up the connection before the commands below run.
    auto conn = demo->core().Pool().Acquire();
    RowInserter info(*conn, DocinfoTable(), {"subscriber_id", "doc_id", "name"});
    otherInfo = info.Insert({std::to_string(sid), std::to_string(matched), "autre"});
  }
  // A full classification of a basket document, as the dialog writes it.
  auto classify = [&](long long doc, long long contact, const char* amount = "120.5", int docType = 1) {
    return RequestData()
        .Text("comment", "")
        .Text("name", "Facture")
        .Int("doc_id", doc)
        .Int("doc_type", docType)
        .Int("transtype", 1)
        .Int("dosier", 0)
        .Text("amount", amount)
        .Int("client_id", contact)
        .Text("number", "A-1")
        .Text("date1", "2026-03-10")
        .Text("date2", "2026-04-10")
        .str();
  };
  // Code and message are both compared, because many refusals share kErrInvalid and only the
  // wording tells which check answered.
  struct Case {
    const char* what;
    Who who;
    int command;
    std::string data;
    long long period;
    int code;
    const char* message;  // part of the refusal
  };
  // Two limits differ in kind. A matched document stays for everyone, shown here by the super user
  // getting kErrInvalid, while an internal invoice is a matter of rights and gives kErrRight to
  // subscriber and manager. The document of the closed year is sent with the open period, so its
  // own date has to cause the refusal.
  const Case cases[] = {
      {"classify another subscriber's document", Who::Subscriber, 40, classify(foreign, ownContact), open, kErrNotFound,
       "n'existe pas"},
      {"delete another subscriber's document", Who::Subscriber, 46, Id("scandoc_id", foreign), open, kErrNotFound,
       "n'existe pas"},
      {"validate another subscriber's document", Who::Manager, 402,
       "<validated>1</validated>" + Id("scandoc_id", foreign), open, kErrNotFound, "n'existe pas"},
      {"subscriber flips validated", Who::Subscriber, 402, "<validated>1</validated>" + Id("scandoc_id", basket), open,
       kErrRight, "gestionnaire"},
      {"validate a deleted document", Who::Manager, 402, "<validated>1</validated>" + Id("scandoc_id", deleted), open,
       kErrInvalid, "supprimé"},
      {"super user deletes a matched document", Who::Super, 46, Id("scandoc_id", matched), open, kErrInvalid,
       "Un document pointé ne peut pas être supprimé"},
      {"subscriber deletes an internal invoice", Who::Subscriber, 46, Id("scandoc_id", internal), open, kErrRight,
       "La facture ne peut pas être supprimée"},
      {"manager deletes an internal invoice", Who::Manager, 46, Id("scandoc_id", internal), open, kErrRight,
       "La facture ne peut pas être supprimée"},
      {"subscriber deletes a validated document", Who::Subscriber, 46, Id("scandoc_id", validated), open, kErrRight,
       "Un document saisie comptable ne peut pas être supprimé"},
      {"subscriber classifies a matched document", Who::Subscriber, 40, classify(matched, ownContact), open, kErrRight,
       "gestionnaire"},
      {"classify a deleted document", Who::Manager, 40, classify(deleted, ownContact), open, kErrInvalid, "supprimé"},
      {"classify in the closed period", Who::Subscriber, 40, classify(basket, ownContact), closed, kErrClosed,
       "clôturé"},
      {"delete in the closed period", Who::Manager, 46, Id("scandoc_id", basket), closed, kErrClosed, "clôturé"},
      {"classify a document of the closed year", Who::Manager, 40, classify(old, ownContact), open, kErrClosed,
       "clôturé"},
      {"another subscriber's contact", Who::Subscriber, 40, classify(basket, foreignContact), open, kErrInvalid,
       "contact"},
      {"no contact for a typed payment", Who::Subscriber, 40, classify(basket, 0), open, kErrInvalid,
       "Contact doit être sélectionné"},
      {"another document's information", Who::Subscriber, 40, classify(basket, ownContact) + Id("id", otherInfo), open,
       kErrInvalid, "pas celles de ce document"},
      {"amount with letters", Who::Subscriber, 40, classify(basket, ownContact, "12abc"), open, kErrInvalid,
       "Montant TTC incorrect"},
      {"negative amount", Who::Subscriber, 40, classify(basket, ownContact, "-5"), open, kErrInvalid,
       "Montant TTC incorrect"},
      {"unknown document type", Who::Subscriber, 40, classify(basket, ownContact, "1", 9), open, kErrInvalid,
       "type de document"},
  };
  // Taken after otherInfo was inserted, so that row is counted on both sides of the comparison. A
  // refused classification that had already written its information would raise the later count.
  const long long infos = Value("SELECT COUNT(*) FROM docinfo WHERE subscriber_id = ?", sid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TAnswerHeader h = Handle(Envelope(c.who, c.command, c.data, c.period));
    EXPECT_EQ(h.code, c.code) << h.errMsg;
    EXPECT_NE(h.errMsg.find(c.message), std::string::npos) << h.errMsg;
  }
  // Nothing of the refused commands stayed.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM docinfo WHERE subscriber_id = ?", sid), infos);
  // Both flags must still be as AddDocument wrote them: for the basket document 0 and 0, for the
  // validated one deleted 0 and validated 1.
  for (long long doc : {basket, matched, validated, internal, deleted, old, foreign}) {
    EXPECT_EQ(Value("SELECT deleted FROM scandocs WHERE id = ?", doc), doc == deleted ? 1 : 0) << doc;
    EXPECT_EQ(Value("SELECT validated FROM scandocs WHERE id = ?", doc), doc == validated ? 1 : 0) << doc;
  }

  // Uploads go into a type, never a subtype: the basket lists by type.
  const std::vector<UploadPart> pdf = {{"scandoc", "sous-type.pdf", MakeSimplePdf({"x"})}};
  // Folder 11 is a subtype of type 1, the type being the folder number divided by ten. The service
  // is called directly because Handle has no argument for files.
  const ServiceReply upload =
      demo->core().HandleCommand(Envelope(Who::Subscriber, 41, Id("folder_id", 11), open), pdf);
  EXPECT_EQ(upload.code, kErrInvalid);

  // What the refusals left to others is allowed.
  EXPECT_EQ(Handle(Envelope(Who::Manager, 46, Id("scandoc_id", validated), open)).code, 0);
  // The same document was refused to the subscriber and the manager above, so the account alone
  // makes the difference here.
  EXPECT_EQ(Handle(Envelope(Who::Super, 46, Id("scandoc_id", internal), open)).code, 0);
  EXPECT_EQ(Handle(Envelope(Who::Manager, 40, classify(matched, ownContact), open)).code, 0);
  // Reads the row as well, since a code of 0 does not prove that the deletion was stored.
  EXPECT_EQ(Value("SELECT deleted FROM scandocs WHERE id = ?", internal), 1);
}

TEST_P(ServiceDocuments, ClassificationKeepsWhatTheDocumentAllows) {
  const long long sid = SubscriberId("boulangerie");
  const long long open = Period(sid, 0);
  const long long contact = Value("SELECT MAX(id) FROM clients WHERE subscriber_id = ?", sid);
  const long long basket = AddDocument(sid, {}), matched = AddDocument(sid, {.status = 2});
  // Sends a classification and returns the answer parsed into a fresh store, so whatever is found
  // there came from this answer. The store owns the information it finds; callers must hold on to
  // it as long as they use the pointer.
  auto send = [&](Who who, const RequestData& data) {
    TAnswerHeader h = Handle(Envelope(who, 40, data.str(), open));
    EXPECT_EQ(h.code, 0) << h.errMsg;
    auto store = std::make_unique<Store>();
    EXPECT_TRUE(ParseDocinfo(*store, h.data)) << store->parseErrorText;
    return store;
  };
  // Every field is filled, whatever the transtype, so a field that comes back empty was dropped by
  // the service. The comment holds angle brackets, an ampersand and quotes to prove that escaping
  // survives the round trip.
  auto full = [&](long long doc, int transtype) {
    RequestData d;
    d.Text("comment", "Livraison <mars> & \"avril\"").Text("name", "Moulins Bourgeois").Int("doc_id", doc);
    d.Int("doc_type", 1).Int("transtype", transtype).Int("dosier", 1).Text("amount", "1250.40");
    d.Int("client_id", contact).Text("number", "F-2026-118").Text("date1", "2026-03-02").Text("date2", "2026-04-01");
    return d;
  };

  auto first = send(Who::Subscriber, full(basket, 1));
  const TDocExtraInfo* info = first->FindDocExtraInfo(static_cast<int>(basket));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->comment, "Livraison <mars> & \"avril\"");
  EXPECT_EQ(info->doc_type, 1);
  EXPECT_EQ(info->transtype, 1);
  EXPECT_EQ(info->dosier, 1);
  EXPECT_DOUBLE_EQ(info->amount, 1250.4);
  EXPECT_EQ(info->client_id, contact);
  EXPECT_EQ(info->number, "F-2026-118");
  EXPECT_EQ(ToIsoDate(info->date2), "2026-04-01");

  // Sent again with its id: replaced, not doubled. No payment: whatever the
  // hidden fields hold, no amount, contact or number is kept.
  auto second = send(Who::Subscriber, full(basket, 0).Int("id", info->id));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM docinfo WHERE doc_id = ?", basket), 1);
  info = second->FindDocExtraInfo(static_cast<int>(basket));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->transtype, 0);
  EXPECT_DOUBLE_EQ(info->amount, 0);
  EXPECT_EQ(info->client_id, 0);
  // The number is text, and without a payment it reads "0", not an empty string.
  EXPECT_EQ(info->number, "0");

  // A matched document: only its name and comment change, even when a
  // manager sends more.
  auto third = send(Who::Manager, full(matched, 2));
  info = third->FindDocExtraInfo(static_cast<int>(matched));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "Moulins Bourgeois");
  EXPECT_EQ(info->doc_type, 0);
  EXPECT_EQ(info->client_id, 0);
  EXPECT_DOUBLE_EQ(info->amount, 0);
}

// Signs in as each seeded subscriber and collects what the login answer contains, then compares
// the collected sets and flags in one go. A kind that vanishes from the seed fails here.
TEST_P(ServiceDocuments, TheDemoShowsEveryKindOfDocument) {
  for (const char* login : {"boulangerie", "menuiserie", "conseil"}) {
    SCOPED_TRACE(login);
    Session s;
    s.loginName = login;
    s.loginPassword = kPasswords.subscriber;
    TAnswerHeader h = Handle(BuildEnvelope(s, nullptr, 1, ""));
    ASSERT_EQ(h.code, 0) << h.errMsg;
    Store store;
    ASSERT_TRUE(ParseLoginSubscriber(store, h.data)) << store.parseErrorText;
    // Sets, so that repeated values do not matter. The statuses must be exactly 0 to 3: a missing
    // value and an unexpected one both fail.
    std::set<int> statuses, engages, types;
    bool deleted = false, validatedBasket = false, internal = false, unclassified = false, permanent = false;
    for (const auto& d : store.scandocList) {
      statuses.insert(d->status);
      engages.insert(d->engage);
      deleted |= d->deleted;
      validatedBasket |= d->status == 0 && d->validated && !d->deleted;
      // A positive invoice id is not enough; the invoice itself must be in the same answer.
      internal |= d->status == 0 && d->invoice_id > 0 && store.FindInvoice(d->invoice_id) != nullptr;
      const TDocExtraInfo* info = store.FindDocExtraInfo(d->id);
      unclassified |= d->status == 0 && d->invoice_id == 0 && info == nullptr;
      // The comma keeps both updates under the one condition, so a document without information
      // touches neither.
      if (info != nullptr) types.insert(info->doc_type), permanent |= info->dosier == 1;
    }
    EXPECT_EQ(statuses, (std::set<int>{0, 1, 2, 3}));
    // The engage values are compared for this accounting type alone; other subscribers need not
    // show all four.
    if (store.currentSubscriber.accounting_type == 7) {
      EXPECT_EQ(engages, (std::set<int>{0, 1, 2, 3}));
    }
    for (int type = 1; type <= 8; ++type) EXPECT_TRUE(types.count(type)) << type;
    EXPECT_TRUE(deleted && validatedBasket && internal && unclassified && permanent);
    // One document split over two types, each named by a match line.
    std::set<int> splitTypes;
    for (const auto& m : store.matchLineList) {
      const TScandoc* d = store.FindScandoc(m->scandoc_id);
      // Integer division turns a subtype into its type: folders 21 and 23 would both count as 2,
      // so two subtypes of one type do not pass for a split.
      if (d != nullptr && d->subtype_id == 5555) splitTypes.insert(m->folder_id / 10);
    }
    EXPECT_EQ(splitTypes.size(), 2u);
  }
  // A help sheet per type.
  Store store;
  const ServiceReply help = demo->core().HandleCommand(Envelope(Who::Subscriber, 400, ""));
  // Reads the whole body, without ParseAnswerHeader first, unlike the other answers in this case.
  EXPECT_EQ(LoadFolderHelpText(store, help.body), 1);
  ASSERT_EQ(store.folderHelpList.size(), 8u);
  for (const auto& sheet : store.folderHelpList) {
    EXPECT_FALSE(sheet->title.empty()) << sheet->id;
    EXPECT_GE(sheet->items.size(), 3u) << sheet->id;
    EXPECT_GE(sheet->paragraphs.size(), 2u) << sheet->id;
  }
}

// The client's channel over real HTTP: what it sends is what its screens send.
class ClientRound {
 public:
  // The session is filled in after the channel is built but before the first command. The
  // completion handler sets done_ under the mutex and wakes Exchange; the refusal handler turns
  // anything the client itself declines into a test failure.
  ClientRound(const std::string& address, const char* login, const std::string& password, const fs::path& folder)
      : channel_(session_, store_, folder.string()) {
    session_.loginName = login;
    session_.loginPassword = password;
    session_.serverAddress = address;
    channel_.SetCompletionHandler([this] {
      std::lock_guard lock(mutex_);
      done_ = true;
      wake_.notify_all();
    });
    channel_.SetRefusalHandler([](const std::string& text) { ADD_FAILURE() << "refused by the client: " << text; });
  }

  // Sends as the dispatcher's screens do and reads the answer's header.
  TAnswerHeader Exchange(int command, const std::string& data) {
    TAnswerHeader h;
    // Stays in place when the command is not sent or no answer comes within 60 seconds, so callers
    // that expect 0 fail instead of reading an old answer.
    h.code = -999;
    {
      std::lock_guard lock(mutex_);
      // Cleared before sending. Left true from the previous exchange, it would end the wait at
      // once; cleared after sending, it could wipe out a quick completion.
      done_ = false;
    }
    if (!channel_.SendCommand(command, data)) return h;
    std::unique_lock lock(mutex_);
    // The predicate covers an answer that arrived before the wait began, as well as spurious
    // wake-ups.
    if (!wake_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return h;
    channel_.AnswerTaken();
    EXPECT_TRUE(ParseAnswerHeader(channel_.answerText(), h)) << channel_.lastError();
    h.errMsg = Cp1252ToUtf8(h.errMsg);
    return h;
  }
  // A subscriber's login answer already holds the books. A manager's holds the manager's own data,
  // so command 105 then opens one subscriber and its answer replaces h; the last parse serves both
  // paths. A failed assertion leaves just this method, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void SignIn(int openSubscriber = 0) {
    TAnswerHeader h = Exchange(1, "");
    ASSERT_EQ(h.code, 0) << h.errMsg;
    session_.signedIn = true;
    if (h.functionalSupport) {
      ASSERT_TRUE(ParseLoginManager(store_, h.data)) << store_.parseErrorText;
      session_.activeSubscriberId = openSubscriber;
      h = Exchange(105, RequestData().Int("subscriber_id", openSubscriber).str());
      ASSERT_EQ(h.code, 0) << h.errMsg;
    } else {
      store_.signedInGroupId = -1;
    }
    ASSERT_TRUE(ParseLoginSubscriber(store_, h.data)) << store_.parseErrorText;
  }
  // The synchronous upload, the answer read as HandleUploadAnswer reads it.
  int Upload(const fs::path& file, int folder) {
    EXPECT_TRUE(channel_.UploadDocument(file.string(), folder));
    TAnswerHeader h;
    EXPECT_TRUE(ParseAnswerHeader(channel_.answerText(), h));
    EXPECT_EQ(h.code, 0) << h.errMsg;
    // Emptied so that documents found afterwards come from this answer. Information on documents
    // is not cleared, and the id of the new document is returned through created.
    store_.ClearScandocs();
    int created = 0;
    EXPECT_TRUE(ParseScandocs(store_, h.data, &created)) << store_.parseErrorText;
    return created;
  }
  // 64 as the invoices screen sends a printed invoice; the answer's header.
  TAnswerHeader UploadInvoice(const fs::path& file, int invoice) {
    TAnswerHeader h;
    h.code = -999;
    if (!channel_.UploadInvoicePdf(file.string(), invoice)) return h;
    EXPECT_TRUE(ParseAnswerHeader(channel_.answerText(), h));
    h.errMsg = Cp1252ToUtf8(h.errMsg);
    return h;
  }
  Store& store() { return store_; }

 private:
  // Session and store are declared before the channel because its constructor receives them; they
  // also outlive it, as members are destroyed in reverse order.
  Session session_;
  Store store_;
  CommandChannel channel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

TEST_P(ServiceDocuments, UploadClassifyValidateAndDeleteOverHttp) {
  const fs::path folder = fs::temp_directory_path() / ("velmora_documents_client_" + RunTag());
  fs::create_directories(folder);
  const fs::path first = folder / "Facture EDF mars.pdf", second = folder / "Ticket restaurant.pdf";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before it is uploaded.
  std::ofstream(first, std::ios::binary) << MakeSimplePdf({"EDF Entreprises", "Total TTC : 84,20 €"});
  std::ofstream(second, std::ios::binary) << MakeSimplePdf({"Café de la Gare", "Total TTC : 23,50 €"});

  ClientRound subscriber(demo->address(), "menuiserie", kPasswords.subscriber, folder);
  ASSERT_NO_FATAL_FAILURE(subscriber.SignIn());
  Store& store = subscriber.store();
  // Counted after signing in, because the seed and earlier cases have left documents. The second
  // upload's list must then hold exactly two more.
  const size_t before = store.scandocList.size();
  // Folder 2 files the document under type 2 at once and creates its information; folder 0 below
  // leaves it unclassified, with no information.
  const int edf = subscriber.Upload(first, 2);
  const int meal = subscriber.Upload(second, 0);
  ASSERT_GT(edf, 0);
  ASSERT_GT(meal, edf);
  EXPECT_EQ(store.scandocList.size(), before + 2);
  ASSERT_NE(store.FindScandoc(meal), nullptr);
  EXPECT_EQ(store.FindScandoc(meal)->name, "Ticket restaurant.pdf");
  ASSERT_NE(store.FindDocExtraInfo(edf), nullptr);  // filed under its type
  EXPECT_EQ(store.FindDocExtraInfo(edf)->doc_type, 2);
  EXPECT_EQ(store.FindDocExtraInfo(meal), nullptr);  // unclassified

  // Classification, as the dialog writes it for a document with information.
  const long long supplier = [&] {
    for (const auto& c : store.clientList)
      if (c->supplier == 1) return static_cast<long long>(c->id);
    return 0LL;
  }();
  ASSERT_GT(supplier, 0);
  RequestData data;
  data.Text("comment", "Électricité de mars").Text("name", "EDF mars").Int("doc_id", edf);
  // The upload already created information for this document, so its id goes along and the record
  // is replaced, not added a second time.
  data.Int("id", store.FindDocExtraInfo(edf)->id).Int("doc_type", 2).Int("transtype", 1).Int("dosier", 0);
  data.Text("amount", "84.20").Int("client_id", supplier).Text("number", "EDF-0326");
  data.Date("date1", EncodeDate(DemoYear(), 3, 5)).Date("date2", EncodeDate(DemoYear(), 3, 20));
  TAnswerHeader h = subscriber.Exchange(40, data.str());
  ASSERT_EQ(h.code, 0) << h.errMsg;
  // Clearing frees the information read so far, so pointers from before are dead and the lookup is
  // made again.
  store.ClearDocExtraInfo();
  ASSERT_TRUE(ParseDocinfo(store, h.data)) << store.parseErrorText;
  const TDocExtraInfo* info = store.FindDocExtraInfo(edf);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "EDF mars");
  EXPECT_EQ(info->comment, "Électricité de mars");
  EXPECT_DOUBLE_EQ(info->amount, 84.2);
  EXPECT_EQ(info->client_id, supplier);
  EXPECT_EQ(info->number, "EDF-0326");

  // The manager of the group marks it entered in the books.
  ClientRound manager(demo->address(), "gestionnaire", kPasswords.manager, folder);
  // The manager has a store of its own, filled by opening the same subscriber. The document is
  // checked there as not yet validated, so the 1 read later comes from command 402.
  ASSERT_NO_FATAL_FAILURE(manager.SignIn(store.currentSubscriber.id));
  ASSERT_NE(manager.store().FindScandoc(edf), nullptr);
  EXPECT_FALSE(manager.store().FindScandoc(edf)->validated);
  h = manager.Exchange(402, RequestData().Int("validated", 1).Int("scandoc_id", edf).str());
  ASSERT_EQ(h.code, 0) << h.errMsg;
  EXPECT_EQ(Value("SELECT validated FROM scandocs WHERE id = ?", edf), 1);
  // From now on the subscriber cannot delete it.
  h = subscriber.Exchange(46, RequestData().Int("scandoc_id", edf).str());
  EXPECT_EQ(h.code, kErrRight);
  EXPECT_EQ(h.errMsg, "Un document saisie comptable ne peut pas être supprimé");

  // The other one goes: marked deleted, its record and file kept.
  h = subscriber.Exchange(46, RequestData().Int("scandoc_id", meal).str());
  ASSERT_EQ(h.code, 0) << h.errMsg;
  store.ClearScandocs();
  ASSERT_TRUE(ParseScandocs(store, h.data)) << store.parseErrorText;
  ASSERT_NE(store.FindScandoc(meal), nullptr);
  EXPECT_TRUE(store.FindScandoc(meal)->deleted);
  // The answer to the other document's deletion also lists this one: the manager's mark has
  // reached the subscriber, and the refused deletion left it in place.
  ASSERT_NE(store.FindScandoc(edf), nullptr);
  EXPECT_TRUE(store.FindScandoc(edf)->validated);
  EXPECT_FALSE(store.FindScandoc(edf)->deleted);
  EXPECT_TRUE(fs::exists(demo->core().DocumentPath(meal)));
  fs::remove_all(folder);
}

// A proposal accepted, invoiced and sent (numbered, its PDF filed as a
// sales document), then a credit note, through the client's own channel.
TEST_P(ServiceDocuments, ProposalToSentInvoiceAndCreditNoteOverHttp) {
  const fs::path folder = fs::temp_directory_path() / ("velmora_sales_client_" + RunTag());
  fs::create_directories(folder);
  ClientRound subscriber(demo->address(), "menuiserie", kPasswords.subscriber, folder);
  ASSERT_NO_FATAL_FAILURE(subscriber.SignIn());
  Store& store = subscriber.store();
  // The first top-level category and the first article under it, taken from the signed-in data so
  // that the job line refers to existing ids.
  int category = 0, article = 0;
  for (const auto& c : store.categoryList)
    if (c->parent_id <= 0 && category == 0) category = c->id;
  for (const auto& c : store.categoryList)
    if (c->parent_id == category && article == 0) article = c->id;
  const int client = store.clientList.front()->id;
  const std::string job = "<jobs><job><id1>" + std::to_string(category) + "</id1><id2>" + std::to_string(article) +
                          "</id2><amount>120</amount><vat>20</vat><details>Pose</details><num>2</num>"
                          "<discount_type>0</discount_type><discount_value>0</discount_value></job></jobs>";
  TAnswerHeader h = subscriber.Exchange(51, "<Proposal><client_id>" + std::to_string(client) +
                                                "</client_id><responsible>Gérant</responsible>" + job + "</Proposal>");
  ASSERT_EQ(h.code, 0) << h.errMsg;
  store.ClearProposals();
  ASSERT_TRUE(ParseProposals(store, h.data));
  int proposal = 0;
  // The new proposal is taken to be the one with the highest id, so the order of the list does not
  // matter.
  for (const auto& p : store.proposalList) proposal = std::max(proposal, p->id);
  // Moves the proposal through status 1 to 2, one command each, before it is invoiced.
  for (int status : {1, 2}) {
    h = subscriber.Exchange(53, RequestData().Int("proposal_id", proposal).Int("status", status).str());
    ASSERT_EQ(h.code, 0) << h.errMsg;
  }
  // Creates an invoice, type 0 for a sale and 1 for a credit note, and returns the highest id.
  // From a proposal the jobs element is sent empty; without one it carries the job line. It
  // returns a value, so its checks are EXPECT, as ASSERT needs a void function.
  auto invoice = [&](int type, int fromProposal) {
    const std::string day = std::to_string(DemoYear()) + "-12-03";
    TAnswerHeader made = subscriber.Exchange(
        61, "<Proposal><proposal_id>" + std::to_string(fromProposal) + "</proposal_id><client_id>" +
                std::to_string(client) + "</client_id><invoice_type>" + std::to_string(type) +
                "</invoice_type><acompte>0</acompte><deadline>" + day + "</deadline><day_creation>" + day +
                "</day_creation><ex1></ex1><ex2></ex2><responsible></responsible>" + (fromProposal ? "<jobs></jobs>" : job) +
                "</Proposal>");
    EXPECT_EQ(made.code, 0) << made.errMsg;
    store.ClearInvoices();
    EXPECT_TRUE(ParseInvoices(store, made.data));
    int id = 0;
    for (const auto& i : store.invoiceList) id = std::max(id, i->id);
    return id;
  };
  // Sends it as the invoices screen does: the last number, the print, 64.
  auto send = [&](int id) {
    TAnswerHeader last = subscriber.Exchange(66, "");
    int number = 0;
    EXPECT_TRUE(ParseInvoiceNumber(store, last.data, number));
    const fs::path pdf = folder / (std::to_string(id) + ".pdf");
    std::ofstream(pdf, std::ios::binary) << MakeSimplePdf({"Facture", std::to_string(number + 1)});
    TAnswerHeader up = subscriber.UploadInvoice(pdf, id);
    EXPECT_EQ(up.code, 0) << up.errMsg;
    store.ClearScandocs();
    store.ClearInvoices();
    EXPECT_TRUE(ParseScandocs(store, up.data));
    EXPECT_TRUE(ParseInvoices(store, up.data));
    return number + 1;
  };
  const int sale = invoice(0, proposal);
  EXPECT_EQ(Value("SELECT status FROM proposals WHERE id = ?", proposal), 2);
  const int number = send(sale);
  const int note = invoice(1, 0);
  // Credit notes share the number series with sales, so this one must get the number right after
  // the sale sent just before.
  EXPECT_EQ(send(note), number + 1);
  // Both invoices are looked up in the lists of the last answer, so sending the credit note must
  // not have lost the sale or its filed PDF.
  for (const auto& [id, expected] : {std::pair{sale, number}, std::pair{note, number + 1}}) {
    const TInvoice* inv = nullptr;
    for (const auto& i : store.invoiceList)
      if (i->id == id) inv = i.get();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->status, 2);
    EXPECT_EQ(inv->number, std::to_string(expected));
    const TScandoc* doc = nullptr;
    for (const auto& d : store.scandocList)
      if (d->invoice_id == id) doc = d.get();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->subtype_id, 4);
  }
  fs::remove_all(folder);
}

// Runs each case once per store. The generator gives readable case names and must keep to letters
// and digits, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceDocuments, ::testing::Values(SqlBackend::Sqlite, SqlBackend::Postgres),
                         [](const auto& p) { return p.param == SqlBackend::Postgres ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace velmora
