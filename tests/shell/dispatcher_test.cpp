/*
 * Feeds canned service answers to a Dispatcher and checks what they do to the Store, the warning
 * list, the windows and the next command sent. The builders make XML sections, Success or Failure
 * puts them in an envelope, and Answer hands the result to OnAnswer as the reply to a given
 * command. RecordingHost turns the calls it gets into strings, so a test compares one ordered
 * list. The language and the warning list live outside the fixture, so SetUp puts them in a known
 * state. The upload tests call the two upload handlers directly instead of OnAnswer.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/langDesc.h"
#include "shell/warnings.h"
#include "tests/support/fakeLink.h"
#include "tests/support/gzipAnswer.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using testing::Failure;
using testing::FakeLink;
using testing::Success;
using Sent = FakeLink::Sent;

// --- canned answers -------------------------------------------------------

std::string Section(const std::string& name, const std::string& items) { return "<" + name + ">" + items + "</" + name + ">"; }
std::string Id(int id) { return "<id>" + std::to_string(id) + "</id>"; }
std::string Post(int id) { return "<product><accountingCode>601000</accountingCode>" + Id(id) + "<parent_id>0</parent_id><name>P</name><vat>20</vat></product>"; }
std::string Category(int id) { return "<category>" + Id(id) + "<parent_id>0</parent_id><name>C</name><unittype>0</unittype></category>"; }
// The fields besides the id matter: a client sent with its id alone is dropped by the reader, as
// the test with the unreadable payload shows.
std::string Client(int id) {
  return "<client>" + Id(id) +
         "<legalName>L</legalName><clientType>0</clientType><paymentMethod>0</paymentMethod><origin>0</origin>"
         "<status>0</status><supplier>0</supplier></client>";
}
std::string Budget(int id) {
  std::string s = "<budget>" + Id(id) + "<productandservice_id>1</productandservice_id><total>12</total>";
  for (int m = 1; m <= 12; ++m) s += "<amount_" + std::to_string(m) + ">1</amount_" + std::to_string(m) + ">";
  return s + "<distrib>0</distrib><year>2012</year></budget>";
}
std::string InitialPost(int id) { return "<row id=\"" + std::to_string(id) + "\" poste_id=\"4\" debit=\"10\" credit=\"0\"/>"; }
std::string Doc(int id) { return "<doc>" + Id(id) + "<name>D</name><status>0</status></doc>"; }
std::string Info(int id, int docId) { return "<info>" + Id(id) + "<doc_id>" + std::to_string(docId) + "</doc_id><client_id>0</client_id></info>"; }
std::string Proposal(int id) { return "<proposal>" + Id(id) + "<client_id>1</client_id><number>D1</number><status>0</status></proposal>"; }
std::string Invoice(int id) { return "<invoice>" + Id(id) + "<proposal_id>0</proposal_id><number>F1</number></invoice>"; }
std::string BankRow(int id) { return "<row>" + Id(id) + "<date1>2012-04-02</date1><debit>5</debit></row>"; }
std::string JournalRow(int id) { return "<row>" + Id(id) + "<date>2012-04-02</date></row>"; }
std::string Match() { return "<match debit=\"1\" credit=\"0\" scandoc_id=\"1\" bankflow_id=\"2\" folder_id=\"0\" post_id=\"0\"/>"; }
std::string Group(int id) { return "<group>" + Id(id) + "<name>G</name></group>"; }
std::string FuncSupport(int id) { return "<fs>" + Id(id) + "<group_id>1</group_id><name>N</name><login>l</login></fs>"; }
std::string Subscriber(int id) { return "<subscriber>" + Id(id) + "<legalname>S</legalname></subscriber>"; }
std::string AccountCode(int id) {
  return "<acc>" + Id(id) +
         "<code>401000</code><folder_id>0</folder_id><matching>0</matching><budget>0</budget><nosub>0</nosub>"
         "<debOrCred>0</debOrCred></acc>";
}
// Stands beside a list section and names the record just added, for example created_client_id with
// 5. Steps that read it pass the number on, as in DataChanged(2,5).
std::string Created(const std::string& name, int id) { return "<" + name + ">" + std::to_string(id) + "</" + name + ">"; }

// One payload with the lists of a subscriber's session. The logo flag decides whether the
// dispatcher goes on to command 106, and Info(5, 4) belongs to Doc(4). The accounting codes also
// come with a manager's login.
std::string SubscriberLogin(int subscriberId, bool logo) {
  return Section("FiscalPeriod", "<row><id>7</id><date_start>2012-04-01</date_start><date_end>2013-03-31</date_end><status>0</status></row>") +
         Section("ProductAndServices", Post(1)) + Section("Clients", Client(2)) + Section("Budgets", Budget(3)) +
         Section("Scandocs", Doc(4)) + Section("Docinfo", Info(5, 4)) + Section("Proposals", Proposal(6)) +
         Section("Invoices", Invoice(7)) + "<Subscriber>" + Id(subscriberId) + "<logo>" + (logo ? "1" : "0") +
         "</logo><accounting_type>7</accounting_type></Subscriber>" + Section("Bankflow", BankRow(8)) +
         Section("Journal", JournalRow(9)) + Section("AccountingCodes", AccountCode(10)) +
         Section("VATLIST", "<vat>20</vat>") + Section("Matchings", Match()) +
         Section("InitialPosts", InitialPost(11)) + Section("Categories", Category(12));
}

std::string ManagerLogin() {
  return Section("Groups", Group(1)) + Section("FuncSupports", FuncSupport(2)) + "<group_id>3</group_id><fsname>Anne</fsname>" +
         Section("Subscribers", Subscriber(4) + Subscriber(5)) + Section("AccountingCodes", AccountCode(10)) +
         Section("VATLIST", "<vat>20</vat>") + Section("ActivityCodes", "<naf code=\"01.11Z\" desc=\"Culture\"/>");
}

// Has no Budgets or InitialPosts section, which is why the period reload test can also use it as
// an answer that fails.
std::string MatchingRefresh() {
  return Section("Scandocs", Doc(1) + Doc(2)) + Section("Docinfo", Info(3, 1)) + Section("Bankflow", BankRow(4)) +
         Section("Journal", JournalRow(5)) + Section("Matchings", Match()) + Section("Invoices", Invoice(6));
}

// Holds what command 99 needs to succeed. There is no Matchings section in it, and the reload goes
// through without one.
std::string PeriodRefresh() {
  return Section("Scandocs", Doc(1)) + Section("Docinfo", Info(3, 1)) + Section("Bankflow", BankRow(4)) +
         Section("Journal", JournalRow(5)) + Section("Budgets", Budget(6)) + Section("InitialPosts", InitialPost(7)) +
         Section("Invoices", Invoice(8));
}

// --- fakes ----------------------------------------------------------------

// One screen operation as the recording host writes it down.
std::string Op(ScreenId screen, ScreenOp op, const ScreenOpArgs& args = {}) {
  // Writes the screen, the operation and the three numbers, for example Screen5.Op3(2,0,0), and
  // adds the text when there is one. Expected and recorded calls both go through here, so they can
  // be compared as strings.
  std::string s = "Screen" + std::to_string(screen) + ".Op" + std::to_string(static_cast<int>(op)) +
                  "(" + std::to_string(args.a) + "," + std::to_string(args.b) + "," +
                  std::to_string(args.c);
  if (!args.text.empty()) s += ",\"" + std::string(args.text) + "\"";
  return s + ")";
}

ScreenOpArgs Text(std::string_view text) {
  ScreenOpArgs args;
  args.text = text;
  return args;
}

// Records every call in order: the window's own by name, every screen
// operation (queries included) through Op. A screen operation answers what
// the test set for that screen and operation, 0 otherwise, as for a screen
// that does not exist.
class RecordingHost : public ScreenHost {
 public:
  Calls calls;
  // Keyed by screen and operation, so the same operation on two screens can give different
  // results. An entry stays set for the rest of the test, over several answers, until the test
  // changes it.
  std::map<std::pair<ScreenId, ScreenOp>, int> answers;

  void Add(std::string s) { calls.push_back(std::move(s)); }
  static std::string B(bool b) { return b ? "1" : "0"; }

  void SetStatusText(std::string_view t) override { Add("SetStatusText(" + std::string(t) + ")"); }
  void StopBusyAnimation() override { Add("StopBusyAnimation"); }
  void StartBusyAnimation() override { Add("StartBusyAnimation"); }
  void EnableLoginButton(bool e) override { Add("EnableLoginButton(" + B(e) + ")"); }
  void ShowLoginError(bool v) override { Add("ShowLoginError(" + B(v) + ")"); }
  void ShowWarnings(bool s) override { Add("ShowWarnings(" + B(s) + ")"); }
  void WarningsCleared() override { Add("WarningsCleared"); }
  void ShowMessage(std::string_view t) override { Add("ShowMessage(" + std::string(t) + ")"); }
  bool Confirm(std::string_view q) override {
    Add("Confirm(" + std::string(q) + ")");
    return true;
  }
  void RunVersionCheck(const TAnswerHeader& h) override { Add("RunVersionCheck(" + std::to_string(h.appVer) + ")"); }
  void ShowSignedInWindow() override { Add("ShowSignedInWindow"); }
  void ShowWelcome(std::string_view t) override { Add("ShowWelcome(" + std::string(t) + ")"); }
  void UpdateSessionInfo() override { Add("UpdateSessionInfo"); }
  void ShowWhatsNew() override { Add("ShowWhatsNew"); }
  void ResetRibbonButtons() override { Add("ResetRibbonButtons"); }
  void ClearPageModules(int f, int l) override { Add("ClearPageModules(" + std::to_string(f) + "," + std::to_string(l) + ")"); }
  void ShowRibbonPage(int i) override { Add("ShowRibbonPage(" + std::to_string(i) + ")"); }
  void DataChanged(int k, int id) override { Add("DataChanged(" + std::to_string(k) + "," + std::to_string(id) + ")"); }
  void RefreshSubscriberScreens() override { Add("RefreshSubscriberScreens"); }
  void RefreshManagerScreens() override { Add("RefreshManagerScreens"); }
  void RefreshDocumentScreens() override { Add("RefreshDocumentScreens"); }
  void RefreshAfterMatching() override { Add("RefreshAfterMatching"); }
  void SubscriberSessionCleared() override { Add("SubscriberSessionCleared"); }
  void ManagerSessionCleared() override { Add("ManagerSessionCleared"); }
  int RunScreenOperation(ScreenId screen, ScreenOp op, const ScreenOpArgs& args) override {
    Add(Op(screen, op, args));
    const auto answer = answers.find({screen, op});
    return answer == answers.end() ? 0 : answer->second;
  }
};

// What every answer starts with, and what a readable success adds.
const Calls kStart{"WarningsCleared", "StopBusyAnimation"};
// Terminé is the French wording, so the list holds while SetUp's language is in force. The login
// answers cannot use it, since EnableLoginButton(1) comes before WarningsCleared there.
const Calls kSuccess{"WarningsCleared", "StopBusyAnimation", "SetStatusText(Terminé)", "ShowWarnings(0)"};

Calls Join(const Calls& a, const Calls& b) {
  Calls out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

class ShellDispatcher : public ::testing::Test {
 protected:
  // The language and the warnings are shared between tests, so each test starts by resetting them.
  // The displayed version is set to 2.05, the running one: a login then asks for no what's-new
  // text unless a test changes the value.
  void SetUp() override {
    SetLanguageIndex(kLanguageFrench);
    ClearWarnings();
    session.signedIn = true;
    shown.value = "2.05";
    link.chainOnlyAfterTaken = true;
  }
  // A test may switch to English; French comes back even when one of its checks failed.
  void TearDown() override { SetLanguageIndex(kLanguageFrench); }

  // The answer to `command` arrives.
  void Answer(int command, const std::string& text, int status = kAnswerCompleted) {
    // OnAnswer learns the command from the session, not from the answer, so lastCommand has to be
    // set before it runs. host.calls is emptied here but link.sent is not: a test that sends
    // several answers clears link.sent itself or keeps counting.
    session.lastCommand = command;
    link.SetAnswer(text, status);
    host.calls.clear();
    dispatcher.OnAnswer();
    // Every answer, whatever its path, frees the channel exactly once.
    EXPECT_EQ(link.taken, 1) << "command " << command;
  }

  Store store;
  Session session;
  FakeLink link;
  RecordingHost host;
  MemoryDisplayedVersionStore shown;
  CommandOutcomes outcomes;
  // Declared last because it is built from the members above. Members are destroyed in reverse
  // order, so it also goes before the objects it refers to.
  Dispatcher dispatcher{store, session, link, host, shown, outcomes};
};

// --- the list-reloading steps ---------------------------------------------

struct ListStep {
  int command;
  std::string body;
  std::function<void(Store&)> seed;   // a stale record the answer must replace
  std::function<std::vector<int>(const Store&)> ids;  // the ids left in the list
  std::vector<int> expectedIds;
  Calls step;
};

// Takes a pointer to the Store's list and returns a function, so the table can name a list without
// having a store yet. The record type needs an id field.
template <class T>
std::function<std::vector<int>(const Store&)> IdsOf(OwnedList<T> Store::*list) {
  return [list](const Store& s) {
    std::vector<int> ids;
    for (const auto& r : s.*list) ids.push_back(r->id);
    return ids;
  };
}

// 999 is used by none of the canned answers, so if the old record survives it shows up among the
// ids.
template <class T>
std::function<void(Store&)> Stale(OwnedList<T> Store::*list) {
  return [list](Store& s) { testing::StoreBuilder(s).Add(list, [](T& r) { r.id = 999; }); };
}

// Commands that replace one main list share this table. Each starts with a stale record 999 in its
// list and must end with the answer's ids alone, then the success calls and the step's own. The id
// in DataChanged comes from the created element: command 11 with created_product_id 2 gives
// DataChanged(0,2), and command 14 without one gives DataChanged(0,0).
TEST_F(ShellDispatcher, ListStepsReplaceTheirListAndNotify) {
  const std::string posts = Section("ProductAndServices", Post(1) + Post(2)) + Created("created_product_id", 2);
  const std::string cats = Section("Categories", Category(3)) + Created("created_category_id", 3);
  const std::string clients = Section("Clients", Client(4) + Client(5)) + Created("created_client_id", 5);
  const std::string budgets = Section("Budgets", Budget(6)) + Created("created_budget_id", 6);
  const std::string initial = Section("InitialPosts", InitialPost(7)) + Created("created_poste_id", 7);
  const std::string banks = Section("Bankflow", BankRow(8) + BankRow(9));
  const std::string groups = Section("Groups", Group(10));
  const std::string fs = Section("FuncSupports", FuncSupport(11));
  const std::string accs = Section("AccountingCodes", AccountCode(12)) + Created("created_acc_id", 12);
  auto postIds = IdsOf(&Store::postList);
  const ListStep cases[] = {
      {11, posts, Stale(&Store::postList), postIds, {1, 2},
       {"DataChanged(0,2)", Op(kScreenProductAndServicesNew, ScreenOp::SelectPost, {2}),
        Op(kScreenProductAndServices, ScreenOp::SelectPost, {2})}},
      {12, posts, Stale(&Store::postList), postIds, {1, 2},
       {"DataChanged(0,2)", Op(kScreenProductAndServicesNew, ScreenOp::SelectEditedPost),
        Op(kScreenProductAndServices, ScreenOp::SelectEditedPost),
        Op(kScreenPosteView, ScreenOp::LedgerSelectEditedPost),
        Op(kScreenPosteViewNew, ScreenOp::LedgerSelectEditedPost)}},
      {14, Section("ProductAndServices", Post(1)), Stale(&Store::postList), postIds, {1}, {"DataChanged(0,0)"}},
      {15, Section("ProductAndServices", Post(1)), Stale(&Store::postList), postIds, {1}, {"DataChanged(0,0)"}},
      {16, initial, Stale(&Store::initialPostList), IdsOf(&Store::initialPostList), {7}, {"DataChanged(13,7)"}},
      {17, cats, Stale(&Store::categoryList), IdsOf(&Store::categoryList), {3}, {"DataChanged(1,3)"}},
      {18, cats, Stale(&Store::categoryList), IdsOf(&Store::categoryList), {3}, {"DataChanged(1,3)"}},
      {19, Section("Categories", ""), Stale(&Store::categoryList), IdsOf(&Store::categoryList), {}, {"DataChanged(1,0)"}},
      {21, clients, Stale(&Store::clientList), IdsOf(&Store::clientList), {4, 5}, {"DataChanged(2,5)"}},
      {22, clients, Stale(&Store::clientList), IdsOf(&Store::clientList), {4, 5}, {"DataChanged(2,5)"}},
      {24, Section("Clients", Client(4)), Stale(&Store::clientList), IdsOf(&Store::clientList), {4}, {"DataChanged(2,0)"}},
      {25, clients, Stale(&Store::clientList), IdsOf(&Store::clientList), {4, 5}, {"DataChanged(2,5)"}},
      {31, budgets, Stale(&Store::budgetList), IdsOf(&Store::budgetList), {6}, {"DataChanged(3,6)"}},
      {32, budgets, Stale(&Store::budgetList), IdsOf(&Store::budgetList), {6}, {"DataChanged(3,6)"}},
      {34, Section("Budgets", ""), Stale(&Store::budgetList), IdsOf(&Store::budgetList), {}, {"DataChanged(3,0)"}},
      {81, banks, Stale(&Store::bankflowList), IdsOf(&Store::bankflowList), {8, 9}, {"DataChanged(7,0)"}},
      {82, banks, Stale(&Store::bankflowList), IdsOf(&Store::bankflowList), {8, 9}, {"DataChanged(7,0)"}},
      {101, groups, Stale(&Store::groupList), IdsOf(&Store::groupList), {10}, {"DataChanged(11,0)"}},
      {117, groups, Stale(&Store::groupList), IdsOf(&Store::groupList), {10}, {"DataChanged(11,0)"}},
      {111, fs, Stale(&Store::funcSupportList), IdsOf(&Store::funcSupportList), {11}, {"DataChanged(12,0)"}},
      {118, fs, Stale(&Store::funcSupportList), IdsOf(&Store::funcSupportList), {11}, {"DataChanged(12,0)"}},
      {401, accs, Stale(&Store::accountCodeList), IdsOf(&Store::accountCodeList), {12},
       {Op(kScreenAccountingCodes, ScreenOp::Reload)}},
      {403, accs, Stale(&Store::accountCodeList), IdsOf(&Store::accountCodeList), {12},
       {Op(kScreenAccountingCodes, ScreenOp::Reload), Op(kScreenProductAndServicesNew, ScreenOp::Reload),
        Op(kScreenProductAndServices, ScreenOp::Reload)}},
      {46, Section("Scandocs", Doc(13)) + Section("Docinfo", Info(14, 13)), Stale(&Store::scandocList),
       IdsOf(&Store::scandocList), {13}, {"RefreshDocumentScreens"}},
      {51, Section("Proposals", Proposal(15)), Stale(&Store::proposalList), IdsOf(&Store::proposalList), {15},
       {Op(kScreenProposal, ScreenOp::ReloadFromTop)}},
      {52, Section("Proposals", ""), Stale(&Store::proposalList), IdsOf(&Store::proposalList), {},
       {Op(kScreenProposal, ScreenOp::ReloadFromTop)}},
      {53, Section("Proposals", Proposal(15)), Stale(&Store::proposalList), IdsOf(&Store::proposalList), {15},
       {Op(kScreenProposal, ScreenOp::ReloadFromTop)}},
      {58, Section("Proposals", Proposal(15)), Stale(&Store::proposalList), IdsOf(&Store::proposalList), {15},
       {Op(kScreenProposal, ScreenOp::ReloadFromTop)}},
      {59, Section("Proposals", Proposal(15)), Stale(&Store::proposalList), IdsOf(&Store::proposalList), {15},
       {Op(kScreenProposal, ScreenOp::ReloadFromTop)}},
  };
  for (const ListStep& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    // The store lives on from row to row, so the list may still hold records of an earlier row
    // besides the stale one. The answer has to replace those as well.
    c.seed(store);
    Answer(c.command, Success(c.body));
    EXPECT_EQ(c.ids(store), c.expectedIds);
    EXPECT_EQ(host.calls, Join(kSuccess, c.step));
    EXPECT_TRUE(link.sent.empty());
  }
}

TEST_F(ShellDispatcher, UnreadableListPayloadLeavesWhatWasReadAndStillNotifies) {
  Stale(&Store::clientList)(store);
  // The second client lacks its status: the first stays, the second is dropped.
  Answer(21, Success(Section("Clients", Client(4) + "<client><id>5</id></client>")));
  EXPECT_EQ(IdsOf(&Store::clientList)(store), (std::vector<int>{4}));
  EXPECT_EQ(host.calls, Join(kSuccess, {"DataChanged(2,0)"}));
  // A damaged list is passed over without a warning here, and the step runs as after a good
  // answer. The refreshes of several lists, such as 71 and 99, do report it.
  EXPECT_TRUE(warningList.empty());
}

TEST_F(ShellDispatcher, DocinfoStepRefreshesEveryDocumentScreen) {
  auto stale = std::make_unique<TDocExtraInfo>();
  stale->id = 999;
  store.docExtraInfoList.push_back(std::move(stale));
  // The number makes a round trip: the step asks the envelop screen for its last edited document
  // and hands the 31 to the matching screen's RefreshBasketRow. With no entry the host would
  // answer 0.
  host.answers[{kScreenEnvelop, ScreenOp::LastEditedDocumentId}] = 31;
  Answer(40, Success(Section("Docinfo", Info(1, 31))));
  ASSERT_EQ(store.docExtraInfoList.size(), 1u);
  EXPECT_EQ(store.docExtraInfoList[0]->doc_id, 31);
  EXPECT_EQ(host.calls, Join(kSuccess, {Op(kScreenDocTypeView, ScreenOp::Reload),
                                        Op(kScreenEnvelop, ScreenOp::RefreshDocumentRow),
                                        Op(kScreenEnvelop, ScreenOp::LastEditedDocumentId),
                                        Op(kScreenMatching, ScreenOp::RefreshBasketRow, {31}),
                                        Op(kScreenPermanent, ScreenOp::Reload),
                                        Op(kScreenSaisie, ScreenOp::Reload)}));
}

TEST_F(ShellDispatcher, StepsThatOnlyCallAScreen) {
  // The bank screen's return value is the link between the two calls of command 83: the 77 it
  // gives back is what the matching screen is asked to refresh.
  host.answers[{kScreenBankflow, ScreenOp::ApplyEditedComment}] = 77;
  const std::pair<int, Calls> cases[] = {
      {44, {Op(kScreenDocuments, ScreenOp::ToggleChecked)}},
      {402, {Op(kScreenEnvelop, ScreenOp::ToggleValidated)}},
      {83,
       {Op(kScreenBankflow, ScreenOp::ApplyEditedComment),
        Op(kScreenMatching, ScreenOp::RefreshBankComment, {77})}},
      // The monitoring screen reads the payload itself.
      {131, {Op(kScreenMonitoring, ScreenOp::MonitoringAnswer, Text(testing::RootPayload("<Monitoring/>")))}},
      {9999, {}},  // a command without a step
  };
  for (const auto& [command, step] : cases) {
    SCOPED_TRACE(command);
    // The commands get the same payload, and one of them, 131, passes it on to a screen. The
    // others show no trace of it; 9999 has no step and still gets the ordinary success calls.
    Answer(command, Success("<Monitoring/>"));
    EXPECT_EQ(host.calls, Join(kSuccess, step));
  }
}

TEST_F(ShellDispatcher, FileDownloadsGoOnToTheirStepWithoutReadingAnEnvelope) {
  // answerText still holds an older answer (here, none at all): a completed
  // download goes on to its step.
  auto help = std::make_unique<TFolderHelp>();
  store.folderHelpList.push_back(std::move(help));
  const std::pair<int, Calls> cases[] = {
      {42,
       {Op(kScreenEnvelop, ScreenOp::ShowDownloadedPdf),
        Op(kScreenDocTypeView, ScreenOp::ShowDownloadedPdf)}},
      {107, {Op(kScreenSubscribers, ScreenOp::ShowLogo)}},
      {300, {"ShowWhatsNew"}},
      {400,
       {Op(kScreenDocuments, ScreenOp::ReadFolderHelpVersion), Op(kScreenEnvelop, ScreenOp::ReadFolderHelpVersion)}},
  };
  for (const auto& [command, step] : cases) {
    SCOPED_TRACE(command);
    // An empty text is no valid envelope, so reaching the step with Terminé shows that the text is
    // not parsed for these commands. A transport failure is still caught, and then the step does
    // not run.
    Answer(command, "");
    EXPECT_EQ(host.calls, Join(kSuccess, step));
    EXPECT_TRUE(warningList.empty());
    Answer(command, "", kAnswerFailed);
    EXPECT_EQ(host.calls, Join(kStart, {"SetStatusText(Erreur de connexion)"}));
  }
  EXPECT_TRUE(store.folderHelpList.empty());
}

// The invoice screens' steps, as the recording host writes them.
const std::string kWizardProposal = Op(kScreenInvoiceWizard, ScreenOp::WizardProposalId);
const std::string kReloadProposals = Op(kScreenProposal, ScreenOp::Reload);
const std::string kFillInvoices = Op(kScreenInvoices, ScreenOp::RecomputeAndFill);
const std::string kInvoiceDetails = Op(kScreenInvoices, ScreenOp::RefreshDetails);

// Command 61 first asks the wizard which proposal the invoice came from. With 999 that proposal
// goes to status 2 and the proposal screen reloads; with 0 there is no proposal and the reload is
// left out. The invoices are replaced and shown in both cases.
TEST_F(ShellDispatcher, InvoiceFromAProposalMarksItAndReloadsInvoices) {
  Stale(&Store::proposalList)(store);
  Stale(&Store::invoiceList)(store);
  host.answers[{kScreenInvoiceWizard, ScreenOp::WizardProposalId}] = 999;
  Answer(61, Success(Section("Invoices", Invoice(20))));
  EXPECT_EQ(store.FindProposal(999)->status, 2);
  EXPECT_EQ(IdsOf(&Store::invoiceList)(store), (std::vector<int>{20}));
  EXPECT_EQ(host.calls, Join(kSuccess, {kWizardProposal, kReloadProposals, kFillInvoices, kInvoiceDetails}));

  host.answers[{kScreenInvoiceWizard, ScreenOp::WizardProposalId}] = 0;
  Answer(61, Success(Section("Invoices", Invoice(21))));
  EXPECT_EQ(host.calls, Join(kSuccess, {kWizardProposal, kFillInvoices, kInvoiceDetails}));

  // A proposal the store no longer holds: the proposals are still reloaded.
  host.answers[{kScreenInvoiceWizard, ScreenOp::WizardProposalId}] = 555;
  Answer(61, Success(Section("Invoices", Invoice(22))));
  EXPECT_EQ(host.calls, Join(kSuccess, {kWizardProposal, kReloadProposals, kFillInvoices, kInvoiceDetails}));
}

// These commands skip the wizard even when it holds a proposal, so the status stays 0. If the
// Invoices section is missing the old list is emptied all the same; RecomputeAndFill is then left
// out and RefreshDetails still runs.
TEST_F(ShellDispatcher, OtherInvoiceStepsRefreshDetailsEvenWhenParsingFails) {
  for (int command : {62, 67, 68}) {
    SCOPED_TRACE(command);
    // Only 61 asks the wizard for its proposal.
    host.answers[{kScreenInvoiceWizard, ScreenOp::WizardProposalId}] = 999;
    Stale(&Store::proposalList)(store);
    Answer(command, Success(Section("Invoices", Invoice(30))));
    EXPECT_EQ(store.FindProposal(999)->status, 0);
    EXPECT_EQ(IdsOf(&Store::invoiceList)(store), (std::vector<int>{30}));
    EXPECT_EQ(host.calls, Join(kSuccess, {kFillInvoices, kInvoiceDetails}));
    // The next round adds a proposal 999 again; without this the store would hold two.
    store.ClearProposals();

    Answer(command, Success("<nothing/>"));
    EXPECT_TRUE(store.invoiceList.empty());
    EXPECT_EQ(host.calls, Join(kSuccess, {kInvoiceDetails}));
  }
}

TEST_F(ShellDispatcher, InvoiceNumberFinishesSending) {
  Answer(66, Success("<invoice_number>42</invoice_number>"));
  EXPECT_EQ(host.calls, Join(kSuccess, {Op(kScreenInvoices, ScreenOp::FinishSending, {42})}));
  // A number that cannot be read ends the step quietly: no FinishSending and no warning panel.
  Answer(66, Success("<invoice_number>x</invoice_number>"));
  EXPECT_EQ(host.calls, kSuccess);
}

TEST_F(ShellDispatcher, MatchingRefreshReplacesFiveListsOrReportsCorruption) {
  for (int command : {71, 72}) {
    SCOPED_TRACE(command);
    Stale(&Store::scandocList)(store);
    Stale(&Store::bankflowList)(store);
    Stale(&Store::journalList)(store);
    Stale(&Store::invoiceList)(store);
    // The match line is not checked by an id, so its list is checked by size: one old line goes
    // in, and one line, the answer's, must be left.
    store.matchLineList.push_back(std::make_unique<TMatchLine>());
    Answer(command, Success(MatchingRefresh()));
    EXPECT_EQ(IdsOf(&Store::scandocList)(store), (std::vector<int>{1, 2}));
    EXPECT_EQ(IdsOf(&Store::bankflowList)(store), (std::vector<int>{4}));
    EXPECT_EQ(IdsOf(&Store::journalList)(store), (std::vector<int>{5}));
    EXPECT_EQ(IdsOf(&Store::invoiceList)(store), (std::vector<int>{6}));
    EXPECT_EQ(store.matchLineList.size(), 1u);
    EXPECT_EQ(host.calls, Join(kSuccess, {"RefreshAfterMatching"}));

    // Without Docinfo the refresh fails, yet the bank rows loaded a moment before are gone as
    // well. A failed refresh therefore empties lists instead of keeping old data, and
    // RefreshAfterMatching is not called.
    Answer(command, Success(Section("Scandocs", Doc(1))));  // Docinfo missing
    EXPECT_TRUE(store.bankflowList.empty());
    ASSERT_EQ(warningList.size(), 1u);
    EXPECT_EQ(warningList[0].kind, kWarningKindError);
    EXPECT_EQ(warningList[0].text,
              "Some data is corrupted " + store.parseErrorText + " Please contact to System administrator");
    EXPECT_FALSE(store.parseErrorText.empty());
    EXPECT_EQ(host.calls, Join(kSuccess, {"ShowWarnings(1)"}));
  }
}

TEST_F(ShellDispatcher, PeriodReloadReplacesSixLists) {
  Stale(&Store::scandocList)(store);
  Stale(&Store::budgetList)(store);
  Stale(&Store::initialPostList)(store);
  Stale(&Store::clientList)(store);  // not part of a period reload
  // UpdateSessionInfo is expected twice, before the lists are judged and at the end of the
  // refresh. The failing answer below shows the first one on its own, so it does not depend on the
  // payload.
  Answer(99, Success(PeriodRefresh()));
  EXPECT_EQ(IdsOf(&Store::scandocList)(store), (std::vector<int>{1}));
  EXPECT_EQ(IdsOf(&Store::budgetList)(store), (std::vector<int>{6}));
  EXPECT_EQ(IdsOf(&Store::initialPostList)(store), (std::vector<int>{7}));
  EXPECT_EQ(IdsOf(&Store::invoiceList)(store), (std::vector<int>{8}));
  EXPECT_EQ(IdsOf(&Store::clientList)(store), (std::vector<int>{999}));
  EXPECT_EQ(host.calls, Join(kSuccess, {"UpdateSessionInfo", "RefreshAfterMatching",
                                        Op(kScreenFiscalPeriod, ScreenOp::FillPeriods),
                                        Op(kScreenInitialPosts, ScreenOp::Reload),
                                        Op(kScreenProductAndServicesNew, ScreenOp::Reload),
                                        Op(kScreenProductAndServices, ScreenOp::Reload),
                                        Op(kScreenPosteView, ScreenOp::Reload),
                                        Op(kScreenPosteViewNew, ScreenOp::Reload), "UpdateSessionInfo"}));

  Answer(99, Success(MatchingRefresh()));  // no Budgets section
  EXPECT_EQ(host.calls, Join(kSuccess, {"UpdateSessionInfo", "ShowWarnings(1)"}));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text.rfind("Some data is corrupted ", 0), 0u);
}

// Adding or changing a subscriber can be followed by command 103, the upload of the logo chosen in
// the form. It needs the subscriber's id, which has two sources: a new subscriber's comes from
// created_subscriber_id, 50 here, and a changed one's is asked from the form, 44.
TEST_F(ShellDispatcher, SubscriberStepsAndTheLogoUpload) {
  const std::string editedId = Op(kScreenSubscribers, ScreenOp::EditedSubscriberId);
  const std::string logoPending = Op(kScreenSubscribers, ScreenOp::LogoPending);
  host.answers[{kScreenSubscribers, ScreenOp::LogoPending}] = 1;
  host.answers[{kScreenSubscribers, ScreenOp::EditedSubscriberId}] = 44;
  Stale(&Store::subscriberList)(store);
  Answer(102, Success(Section("Subscribers", Subscriber(50)) + Created("created_subscriber_id", 50)));
  EXPECT_EQ(IdsOf(&Store::subscriberList)(store), (std::vector<int>{50}));
  EXPECT_EQ(host.calls, Join(kSuccess, {"DataChanged(10,0)", logoPending, "StartBusyAnimation"}));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (Sent{103, "<subs_id>50</subs_id>"}));

  link.sent.clear();
  Answer(104, Success(Section("Subscribers", Subscriber(44))));
  // The edited id is asked before the screens hear of the change, and it also goes into
  // DataChanged, where a new subscriber gives 0.
  EXPECT_EQ(host.calls, Join(kSuccess, {editedId, "DataChanged(10,44)", logoPending, "StartBusyAnimation"}));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (Sent{103, "<subs_id>44</subs_id>"}));

  // Deleting carries no logo, even with one still pending in the form.
  link.sent.clear();
  Answer(116, Success(Section("Subscribers", "")));
  EXPECT_TRUE(store.subscriberList.empty());
  EXPECT_EQ(host.calls, Join(kSuccess, {"DataChanged(10,0)"}));
  EXPECT_TRUE(link.sent.empty());

  // With no logo waiting, saving sends nothing more, even though the answer names a created id.
  host.answers[{kScreenSubscribers, ScreenOp::LogoPending}] = 0;
  Answer(102, Success(Section("Subscribers", Subscriber(51)) + Created("created_subscriber_id", 51)));
  EXPECT_TRUE(link.sent.empty());
}

// Command 105 brings a subscriber's lists into a manager's session. The previous subscriber's
// lists are cleared first and the manager's own subscriber list stays. The logo then goes out as
// 106, as after a login, but nothing is left pending behind it.
TEST_F(ShellDispatcher, ManagerOpensASubscriber) {
  Stale(&Store::clientList)(store);
  Stale(&Store::subscriberList)(store);  // the manager's lists stay
  Answer(105, Success(SubscriberLogin(60, true)));
  EXPECT_EQ(IdsOf(&Store::clientList)(store), (std::vector<int>{2}));
  EXPECT_EQ(IdsOf(&Store::subscriberList)(store), (std::vector<int>{999}));
  EXPECT_EQ(store.currentSubscriber.id, 60);
  ASSERT_NE(store.currentFiscalPeriod, nullptr);
  EXPECT_EQ(store.currentFiscalPeriod->id, 7);
  EXPECT_EQ(host.calls, Join(kSuccess, {"SubscriberSessionCleared", "ResetRibbonButtons", "ClearPageModules(0,6)",
                                        "RefreshSubscriberScreens", "UpdateSessionInfo", "ShowRibbonPage(2)",
                                        "ShowWelcome()", "StartBusyAnimation"}));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (Sent{106, "<subs_id>60</subs_id>"}));
  // No what's-new text waits on this logo.
  EXPECT_EQ(dispatcher.pendingWhatsNew(), 0);

  link.sent.clear();
  Answer(105, Success(SubscriberLogin(61, false)));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ShellDispatcher, ClosingAndReopeningThePeriod) {
  // The same calls are expected with and without a current period, and for closing and reopening
  // alike; just the status in the store differs.
  const Calls kPeriodStatusStep =
      Join(kSuccess, {"UpdateSessionInfo", Op(kScreenFiscalPeriod, ScreenOp::FillPeriods),
                      Op(kScreenEnvelop, ScreenOp::UpdateButtons), Op(kScreenBudget, ScreenOp::SetMode, {0})});
  Answer(150, Success(""));  // no current period: nothing to mark, no crash
  EXPECT_EQ(host.calls, kPeriodStatusStep);
  store.fiscalPeriodList.push_back(std::make_unique<TFiscalPeriod>());
  // SetCurrentFiscalPeriod takes a bare pointer to a record owned by the list, so the period has
  // to be in the list first and stay there as long as it is current.
  store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  // The payload is not read for this step: an envelope that says success is enough to set status
  // 1, and 151 sets it back to 0.
  Answer(150, Success("<this payload is not even XML"));
  EXPECT_EQ(store.currentFiscalPeriod->status, 1);
  Answer(151, Success(""));
  EXPECT_EQ(store.currentFiscalPeriod->status, 0);
  EXPECT_EQ(host.calls, kPeriodStatusStep);
}

TEST_F(ShellDispatcher, PasswordChangeAnswer) {
  session.loginPassword = "old";
  Answer(200, Success(""));
  EXPECT_EQ(host.calls, Join(kSuccess, {"ShowMessage(Password is successfully changed!)"}));
  // The new password is the form's to set, once it hears the outcome.
  EXPECT_EQ(session.loginPassword, "old");
}

// --- how an answer ended, for the form that sent the command ---------------

class OutcomeRecorder : public CommandOutcomeListener {
 public:
  // Runs after the outcome is stored, so a test can look at the world at the moment of the report.
  // Left empty, it is skipped.
  std::function<void(const CommandOutcome&)> onEnd;
  std::vector<CommandOutcome> heard;
  void CommandEnded(const CommandOutcome& outcome) override {
    heard.push_back(outcome);
    if (onEnd) onEnd(outcome);
  }
};

// Each answer gives one report. A negative code counts as accepted and its text is dropped; a
// refusal carries the service's text, turned from Windows-1252 into UTF-8; a failure carries the
// program's own wording. Command 106 reports its failure here too, though it shows nothing in the
// status line.
TEST_F(ShellDispatcher, EveryAnswerTellsHowItEnded) {
  using R = CommandOutcome::Result;
  struct Case {
    int command;
    std::string text;
    int status;
    R result;
    std::string message;
  };
  const std::vector<Case> cases = {
      {21, Success(Section("Clients", Client(4))), kAnswerCompleted, R::Accepted, ""},
      {21, Failure(5, "D\xe9j\xe0 l\xe0"), kAnswerCompleted, R::Refused, "Déjà là"},
      {21, Failure(-1, "ignored"), kAnswerCompleted, R::Accepted, ""},
      {21, "", kAnswerFailed, R::Failed, "Erreur de connexion"},
      {21, "garbage", kAnswerCompleted, R::Failed, "parser error"},
      {1, Failure(3, "bad login"), kAnswerCompleted, R::Refused, "bad login"},
      {106, "", kAnswerFailed, R::Failed, "Erreur de connexion"},
      {106, "", kAnswerCompleted, R::Accepted, ""},
  };
  OutcomeRecorder recorder;
  outcomes.Add(recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    recorder.heard.clear();
    Answer(c.command, c.text, c.status);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].command, c.command);
    EXPECT_EQ(recorder.heard[0].result, c.result);
    EXPECT_EQ(recorder.heard[0].message, c.message);
  }
}

TEST_F(ShellDispatcher, TheOutcomeComesAfterTheAnswerWasHandled) {
  Stale(&Store::clientList)(store);
  std::vector<int> clientsWhenTold;
  size_t callsWhenTold = 0;
  auto second = std::make_unique<OutcomeRecorder>();
  OutcomeRecorder first;
  outcomes.Add(first);
  outcomes.Add(*second);
  // A listener may end another's life while hearing: that one is not called.
  first.onEnd = [&](const CommandOutcome&) {
    clientsWhenTold = IdsOf(&Store::clientList)(store);
    callsWhenTold = host.calls.size();
    second.reset();
  };
  Answer(21, Success(Section("Clients", Client(4))));
  EXPECT_EQ(clientsWhenTold, std::vector<int>{4});
  // As many calls as when the listener was told means the host heard nothing after the report; the
  // client list was already the new one by then.
  EXPECT_EQ(callsWhenTold, host.calls.size());
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_EQ(second, nullptr);
}

// The count tells which registry reached the form: 1 after its own report, 2 once it has moved to
// the other and both have reported, still 2 after it moved back and the first registry ended.
TEST(CommandOutcomes, AWindowTellsOnlyItsOwnListeners) {
  const CommandOutcome accepted{21, CommandOutcome::Result::Accepted, ""};
  OutcomeRecorder form;
  auto mine = std::make_unique<CommandOutcomes>();
  CommandOutcomes other;
  mine->Add(form);
  other.Report(accepted);
  EXPECT_TRUE(form.heard.empty());
  mine->Report(accepted);
  EXPECT_EQ(form.heard.size(), 1u);
  // Added to another window's, it leaves the first.
  other.Add(form);
  mine->Report(accepted);
  other.Report(accepted);
  EXPECT_EQ(form.heard.size(), 2u);
  // A registry that ends first lets its listeners go: the form ends safely
  // after it, and hears nothing more.
  mine->Add(form);
  mine.reset();
  other.Report(accepted);
  EXPECT_EQ(form.heard.size(), 2u);
}

// --- envelope and transport failures ---------------------------------------

TEST_F(ShellDispatcher, TransportFailureOfLoginReenablesLogOn) {
  // Command 1 is the login. Its button comes back before anything else, even when the connection
  // failed, so the user can try again; the session stays signed out.
  session.signedIn = false;
  Answer(1, "", kAnswerFailed);
  EXPECT_EQ(host.calls, Calls({"EnableLoginButton(1)", "WarningsCleared", "StopBusyAnimation",
                               "SetStatusText(Erreur de connexion)"}));
  EXPECT_FALSE(session.signedIn);
  // The status text is taken in the language in force when the answer is handled, so a switch
  // between two answers shows at once.
  SetLanguageIndex(kLanguageEnglish);
  Answer(21, "", kAnswerFailed);
  EXPECT_EQ(host.calls, Join(kStart, {"SetStatusText(Connection error)"}));
}

TEST_F(ShellDispatcher, ServiceErrorOnLoginShowsTheLoginLabelOnly) {
  session.signedIn = false;
  Answer(1, Failure(3, "bad login"));
  // A refused login gets ShowLoginError in place of the warnings panel. There is no ShowWarnings
  // call of either kind, and no window opens.
  EXPECT_EQ(host.calls, Calls({"EnableLoginButton(1)", "WarningsCleared", "StopBusyAnimation", "SetStatusText(Terminé)",
                               "ShowLoginError(1)"}));
  EXPECT_TRUE(warningList.empty());
  EXPECT_FALSE(session.signedIn);
}

TEST_F(ShellDispatcher, ServiceErrorOnOtherCommandsGoesToTheWarningsPanel) {
  Stale(&Store::clientList)(store);
  Answer(21, Failure(5, "Le contact existe déjà"));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].kind, kWarningKindError);
  EXPECT_EQ(warningList[0].text, "Le contact existe déjà");
  EXPECT_EQ(host.calls, Join(kStart, {"SetStatusText(Terminé)", "ShowWarnings(1)"}));
  EXPECT_EQ(store.clientList.size(), 1u);  // nothing cleared

  // The wire's Windows-1252 reaches the panel as UTF-8.
  Answer(22, Failure(5, "D\xe9j\xe0 supprim\xe9"));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text, "Déjà supprimé");

  // The next answer empties the list again.
  Answer(44, Success(""));
  EXPECT_TRUE(warningList.empty());
}

TEST_F(ShellDispatcher, UnreadableEnvelopeShowsParserError) {
  // Four ways to be unreadable: no envelope, success without data, data that is no gzip, and a
  // code that is no number. Terminé is still shown, since the transfer itself went through; the
  // fault shows in the panel.
  for (const std::string& text : {std::string("garbage"), std::string("<Code>0</Code>"),  // success without gzip
                                  std::string("<Code>0</Code><gzip><![CDATA[not gzip]]></gzip>"),
                                  std::string("<Code>x</Code>")}) {
    SCOPED_TRACE(text);
    Answer(21, text);
    ASSERT_EQ(warningList.size(), 1u);
    EXPECT_EQ(warningList[0].text, "parser error");
    EXPECT_EQ(host.calls, Join(kStart, {"SetStatusText(Terminé)", "ShowWarnings(1)"}));
  }
}

TEST_F(ShellDispatcher, NegativeCodeCountsAsSuccess) {
  Stale(&Store::clientList)(store);
  // With -1 the text is ignored and the step runs on an answer without a Clients section, so the
  // old client goes and DataChanged reports id 0.
  Answer(21, Failure(-1, "ignored"));
  EXPECT_TRUE(store.clientList.empty());
  EXPECT_TRUE(warningList.empty());
  EXPECT_EQ(host.calls, Join(kSuccess, {"DataChanged(2,0)"}));
}

TEST_F(ShellDispatcher, NewerBuildRunsTheVersionCheckAndStillDispatches) {
  // The running build is 205, the number sent along with command 300. An answer naming 206
  // triggers the check before the step; one naming the same 205 does not.
  Answer(21, Success(Section("Clients", Client(4)), 206));
  EXPECT_EQ(host.calls, Join(kSuccess, {"RunVersionCheck(206)", "DataChanged(2,0)"}));
  Answer(21, Success(Section("Clients", Client(4)), 205));
  EXPECT_EQ(host.calls, Join(kSuccess, {"DataChanged(2,0)"}));
  EXPECT_EQ(dispatcher.header().appSum, "0123456789ABCDEF0123456789ABCDEF");
}

TEST_F(ShellDispatcher, SilentCommandsNeverTouchTheStatus) {
  EXPECT_TRUE(Dispatcher::IsSilentCommand(103));
  EXPECT_TRUE(Dispatcher::IsSilentCommand(106));
  EXPECT_FALSE(Dispatcher::IsSilentCommand(300));
  for (int command : {103, 106}) {
    for (int status : {kAnswerCompleted, kAnswerFailed}) {
      // A warning put in by hand, so the check below proves that a silent command still clears the
      // list. Neither a refusal nor a lost connection adds one: the calls stay at kStart.
      AddWarning(2, "old");
      Answer(command, Failure(9, "refused"), status);
      EXPECT_EQ(host.calls, kStart) << command << " " << status;
      EXPECT_TRUE(warningList.empty());
      EXPECT_TRUE(link.sent.empty());
    }
  }
}

// --- the login step and its chain ------------------------------------------

TEST_F(ShellDispatcher, SubscriberLoginWithLogoChains106ThenWhatsNewOnce) {
  session.signedIn = false;
  shown.value = "";  // the what's-new text of this version was never shown
  // The login answer carries a logo, so 106 goes out first and the what's-new request waits:
  // pendingWhatsNew is 1 until 106 has been answered. The answer to 106 then sends 300 with the
  // version and puts the value back to 0.
  Answer(1, Success(SubscriberLogin(70, true)));
  EXPECT_TRUE(session.signedIn);
  // -1 marks a subscriber's session; a manager's login stores its group there instead.
  EXPECT_EQ(store.signedInGroupId, -1);
  EXPECT_EQ(store.currentSubscriber.id, 70);
  EXPECT_EQ(store.clientList.size(), 1u);
  EXPECT_EQ(host.calls, Calls({"EnableLoginButton(1)", "WarningsCleared", "StopBusyAnimation", "SetStatusText(Terminé)",
                               "ShowWarnings(0)", "ShowLoginError(0)", "ShowSignedInWindow", "RefreshSubscriberScreens",
                               "StartBusyAnimation", "ShowWelcome()", "UpdateSessionInfo"}));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (Sent{106, "<subs_id>70</subs_id>"}));
  EXPECT_EQ(dispatcher.pendingWhatsNew(), 1);

  // The logo download fails: the what's-new text follows all the same, with
  // the busy animation running again for it.
  Answer(106, "", kAnswerFailed);
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[1], (Sent{300, "<ver>205</ver>"}));
  EXPECT_EQ(host.calls, Join(kStart, {"StartBusyAnimation"}));
  EXPECT_EQ(dispatcher.pendingWhatsNew(), 0);

  // A second answer to 106 finds nothing pending, so the count of sent commands stays at 2.
  Answer(106, "");
  EXPECT_EQ(link.sent.size(), 2u);  // only once
  Answer(300, "");
  EXPECT_EQ(host.calls, Join(kSuccess, {"ShowWhatsNew"}));
}

TEST_F(ShellDispatcher, LoginWhatsNewChoices) {
  struct Case {
    bool logo;
    const char* displayed;
    std::vector<int> sent;
    int pending;
  };
  // Each case gives the logo flag, the version last displayed, the commands sent at once and what
  // is left pending. The stored text must equal 2.05 to the letter: an older version, an empty
  // value or a trailing blank all count as not shown yet.
  const Case cases[] = {
      {true, "2.05", {106}, 0},       // already shown: only the logo
      {false, "2.05", {}, 0},         // nothing to fetch
      {false, "", {300}, 0},          // no logo: the text at once
      {false, "2.04", {300}, 0},
      {true, "2.05 ", {106}, 1},      // exact comparison
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.displayed) + (c.logo ? " logo" : ""));
    link.sent.clear();
    shown.value = c.displayed;
    session.signedIn = false;
    Answer(1, Success(SubscriberLogin(71, c.logo)));
    std::vector<int> sent;
    for (const auto& s : link.sent) sent.push_back(s.command);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(dispatcher.pendingWhatsNew(), c.pending);
    // In the last case this sends 300 and brings the pending value back to 0; in the others it has
    // nothing to do.
    Answer(106, "");  // settle the chain between cases
  }
}

TEST_F(ShellDispatcher, RefusedLogoDownloadDoesNotHoldTheWhatsNewBack) {
  shown.value = "";
  // A refused 106 will bring no answer that could start the waiting request, so 300 has to be
  // tried at once. Both attempts are in link.sent, as the fake notes a command even when it
  // refuses it.
  link.accept = false;  // e.g. the channel is still busy
  Answer(1, Success(SubscriberLogin(72, true)));
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[1].command, 300);
  EXPECT_EQ(dispatcher.pendingWhatsNew(), 0);
  // Nothing started, so no busy animation either.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "StartBusyAnimation"), 0);
}

TEST_F(ShellDispatcher, ManagerLogin) {
  session.signedIn = false;
  shown.value = "";
  // Were this flag looked at, the login would send 106 and hold the what's-new text back. A
  // manager's login has to ignore it.
  store.currentSubscriber.logo = true;  // left over from an earlier subscriber session
  Answer(1, Success(ManagerLogin(), 205, true));
  EXPECT_TRUE(session.signedIn);
  EXPECT_EQ(store.signedInGroupId, 3);
  EXPECT_EQ(store.managerName, "Anne");
  EXPECT_EQ(IdsOf(&Store::subscriberList)(store), (std::vector<int>{4, 5}));
  // The busy animation comes last here because 300 goes out after the welcome. In a subscriber's
  // login the logo request starts it before ShowWelcome.
  EXPECT_EQ(host.calls, Calls({"EnableLoginButton(1)", "WarningsCleared", "StopBusyAnimation", "SetStatusText(Terminé)",
                               "ShowWarnings(0)", "ShowLoginError(0)", "ShowSignedInWindow", "RefreshManagerScreens",
                               "ShowWelcome()", "UpdateSessionInfo", "StartBusyAnimation"}));
  // No logo download for a manager, so the what's-new text goes at once.
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (Sent{300, "<ver>205</ver>"}));
  EXPECT_EQ(dispatcher.pendingWhatsNew(), 0);
}

// --- synchronous uploads ---------------------------------------------------

class ShellUploadAnswer : public ShellDispatcher {
 protected:
  void SetUp() override {
    ShellDispatcher::SetUp();
    // The folder is named after the running test, so two tests do not share files, and is emptied
    // first in case an earlier run stopped halfway.
    dir = fs::temp_directory_path() /
          ("velmora_upload_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    dispatcher.SetLocalDataFolder(dir / "data");
    upload = dir / "scan.pdf";
    std::ofstream(upload, std::ios::binary) << "%PDF-1.4 uploaded";
  }
  void TearDown() override {
    fs::remove_all(dir);
    ShellDispatcher::TearDown();
  }
  // A missing file gives an empty string, so compare with a known content and not with nothing.
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir, upload;
};

TEST_F(ShellUploadAnswer, KeepsACopyNamedAfterTheNewDocument) {
  // A file with the new document's number is already there; the copy has to overwrite it.
  std::ofstream(dir / "data" / "80.pdf", std::ios::binary) << "old copy";
  Stale(&Store::scandocList)(store);
  // The answer goes straight into link.text and OnAnswer is not used, so none of the status or
  // busy calls appear: a good upload leaves host.calls empty. The id that names the copy comes
  // from scanned_doc_id, 80 giving 80.pdf.
  link.text = Success(Section("Scandocs", Doc(80)) + Section("Docinfo", Info(1, 80)) + Created("scanned_doc_id", 80));
  EXPECT_TRUE(dispatcher.HandleUploadAnswer(upload));
  EXPECT_EQ(IdsOf(&Store::scandocList)(store), (std::vector<int>{80}));
  EXPECT_EQ(store.docExtraInfoList.size(), 1u);
  EXPECT_EQ(Read(dir / "data" / "80.pdf"), "%PDF-1.4 uploaded");
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ShellUploadAnswer, NoIdNoCopyAndFailuresAreReported) {
  // Without scanned_doc_id there is no name for the copy, so none is made, and the upload still
  // counts as good. The document's own id 81 is not used in its place.
  link.text = Success(Section("Scandocs", Doc(81)));
  EXPECT_TRUE(dispatcher.HandleUploadAnswer(upload));
  EXPECT_FALSE(fs::exists(dir / "data" / "81.pdf"));

  // A page that is no envelope gives Parser Error here, with capitals, where an answer through
  // OnAnswer gives parser error in small letters.
  link.text = "<html>502</html>";
  EXPECT_FALSE(dispatcher.HandleUploadAnswer(upload));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text, "Parser Error");

  ClearWarnings();
  link.text = Failure(4, "Fichier refusé");
  EXPECT_FALSE(dispatcher.HandleUploadAnswer(upload));
  ASSERT_EQ(warningList.size(), 1u);
  EXPECT_EQ(warningList[0].text, "Fichier refusé");
  EXPECT_EQ(host.calls, Calls({"ShowWarnings(1)", "ShowWarnings(1)"}));

  // A copy that cannot be made is no failure of the upload.
  ClearWarnings();
  link.text = Success(Section("Scandocs", Doc(82)) + Created("scanned_doc_id", 82));
  // The source file does not exist, so the copy fails. That brings neither a warning nor a false
  // result, because the document did reach the service.
  EXPECT_TRUE(dispatcher.HandleUploadAnswer(dir / "vanished.pdf"));
  EXPECT_TRUE(warningList.empty());
}

TEST_F(ShellUploadAnswer, InvoiceUploadAlsoReloadsInvoices) {
  Stale(&Store::invoiceList)(store);
  // After an invoice upload the invoices are refilled first, then the document screens, and the
  // buttons last. When the section is missing the list is emptied and the refill left out, as with
  // command 62.
  link.text = Success(Section("Scandocs", Doc(90)) + Section("Invoices", Invoice(91)) + Created("scanned_doc_id", 90));
  EXPECT_TRUE(dispatcher.HandleInvoiceUploadAnswer(upload));
  EXPECT_EQ(IdsOf(&Store::invoiceList)(store), (std::vector<int>{91}));
  EXPECT_TRUE(fs::exists(dir / "data" / "90.pdf"));
  const std::string fill = Op(kScreenInvoices, ScreenOp::RecomputeAndFill);
  const std::string buttons = Op(kScreenInvoices, ScreenOp::RefreshButtons);
  EXPECT_EQ(host.calls, Calls({fill, "RefreshDocumentScreens", buttons}));

  link.text = Success(Section("Scandocs", Doc(92)));  // no Invoices section
  EXPECT_TRUE(dispatcher.HandleInvoiceUploadAnswer(upload));
  EXPECT_TRUE(store.invoiceList.empty());
  EXPECT_EQ(host.calls, Calls({fill, "RefreshDocumentScreens", buttons, "RefreshDocumentScreens", buttons}));

  host.calls.clear();
  link.text = Failure(2, "no");
  EXPECT_FALSE(dispatcher.HandleInvoiceUploadAnswer(upload));
  EXPECT_EQ(host.calls, Calls({"ShowWarnings(1)"}));
}

// --- session clearing ------------------------------------------------------

TEST_F(ShellDispatcher, ClearingSessionsEmptiesTheirLists) {
  // A login fills the lists, so the checks for empty ones below mean something. The stale
  // subscriber stands for the manager's data, which this clearing must leave alone.
  Answer(1, Success(SubscriberLogin(70, false)));
  ASSERT_FALSE(store.clientList.empty());
  Stale(&Store::subscriberList)(store);
  host.calls.clear();
  ClearSubscriberSession(store, host);
  EXPECT_TRUE(store.clientList.empty());
  EXPECT_TRUE(store.proposalList.empty());
  EXPECT_TRUE(store.invoiceList.empty());
  EXPECT_TRUE(store.scandocList.empty());
  EXPECT_TRUE(store.docExtraInfoList.empty());
  EXPECT_TRUE(store.journalList.empty());
  EXPECT_TRUE(store.postList.empty());
  EXPECT_TRUE(store.bankflowList.empty());
  EXPECT_TRUE(store.matchLineList.empty());
  EXPECT_TRUE(store.budgetList.empty());
  EXPECT_TRUE(store.fiscalPeriodList.empty());
  // The periods are freed with their list, so a pointer left set would refer to a deleted record.
  EXPECT_EQ(store.currentFiscalPeriod, nullptr);
  EXPECT_TRUE(store.initialPostList.empty());
  EXPECT_TRUE(store.categoryList.empty());
  EXPECT_FALSE(store.accountCodeList.empty());  // kept for the next login
  EXPECT_EQ(store.subscriberList.size(), 1u);
  EXPECT_EQ(host.calls, Calls({"SubscriberSessionCleared"}));

  store.nafCodeList.push_back(std::make_unique<TNafCode>());
  Stale(&Store::groupList)(store);
  Stale(&Store::funcSupportList)(store);
  // The subscriber kept by the first clearing goes with this one, along with the groups, the
  // support logins and the activity codes.
  ClearManagerSession(store, host);
  EXPECT_TRUE(store.subscriberList.empty());
  EXPECT_TRUE(store.groupList.empty());
  EXPECT_TRUE(store.funcSupportList.empty());
  EXPECT_TRUE(store.nafCodeList.empty());
  EXPECT_EQ(host.calls.back(), "ManagerSessionCleared");
}

}  // namespace
}  // namespace velmora
