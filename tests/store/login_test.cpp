/*
 * Parses whole sign-in payloads into a Store and checks what each one leaves there.
 * SubscriberLogin and ManagerLogin hold one string per section, so a test blanks or edits a
 * section, calls Payload() and hands the result to ParseLoginSubscriber or ParseLoginManager.
 * State that outlives a sign-in is the delicate part: account codes, VAT rates and folders stay in
 * the Store after Logout, and a later sign-in reads them again only if they were not loaded
 * before. Other tests pin which sections may be absent and how far a failed read gets.
 */
#include <gtest/gtest.h>

#include "protocol/parser.h"
#include "tests/store/payloads.h"

namespace velmora {
namespace {

using testing_payloads::ManagerLogin;
using testing_payloads::SubscriberLogin;

// Keeps the list order, so comparing the result checks the sequence of the documents as well as
// which ones are present.
std::vector<int> Ids(const std::vector<TScandoc*>& list) {
  std::vector<int> ids;
  for (const TScandoc* d : list) ids.push_back(d->id);
  return ids;
}

TEST(LoginSubscriber, FillsTheSessionInOrder) {
  Store s;
  // Stops the test on failure, since the checks below dereference records that exist only after a
  // successful read; the parser's own error text is printed with it.
  ASSERT_TRUE(ParseLoginSubscriber(s, SubscriberLogin().Payload())) << s.parseErrorText;
  ASSERT_NE(s.currentFiscalPeriod, nullptr);
  EXPECT_EQ(s.currentFiscalPeriod->id, 3) << "the last row, not the latest dates";
  // The months run from 4 and wrap after 12, so month m stands at index (m + 8) % 12: month 4 at
  // 0, month 3 at 11.
  EXPECT_EQ(s.fiscalMonthOrder, (std::array<int, 12>{4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}));
  EXPECT_EQ(s.fiscalPeriodList.size(), 3u);
  EXPECT_EQ(s.fiscalPeriodList[1]->status, 0) << "a period without status is open";
  EXPECT_EQ(Ids(s.periodScandocList), (std::vector<int>{1, 3}));
  EXPECT_EQ(s.periodInvoiceList.size(), 1u);
  EXPECT_EQ(s.currentSubscriber.id, 3);
  EXPECT_EQ(s.currentSubscriber.legalname, "ACME \xE2\x82\xAC");
  EXPECT_TRUE(s.currentSubscriber.logo);
  EXPECT_DOUBLE_EQ(s.currentSubscriber.capital, 1000.5);
  EXPECT_EQ(s.currentSubscriber.financial_start_date, EncodeDate(2012, 4, 1));
  EXPECT_EQ(s.currentSubscriber.extra.ext16, "x16");
  EXPECT_EQ(s.currentSubscriber.extra.journal_code9, "J9");
  EXPECT_EQ(s.bankflowList.size(), 1u);
  EXPECT_EQ(s.journalList.size(), 1u);
  EXPECT_EQ(s.matchLineList.size(), 1u);
  EXPECT_EQ(s.initialPostList.size(), 1u);
  EXPECT_EQ(s.categoryList.size(), 1u);
  EXPECT_EQ(s.FindDocExtraInfo(1)->client_id, 5);
  EXPECT_EQ(s.FindClient(5)->legalName, "Dupont");
  EXPECT_TRUE(s.accountCodesLoaded);
  EXPECT_EQ(s.vatRateList, (std::vector<std::string>{"20", "5.5"}));
  EXPECT_TRUE(s.foldersLoaded);
  EXPECT_EQ(s.helpVersion, 4);
  ASSERT_EQ(s.folderList.size(), 2u);
  ASSERT_EQ(s.folderList[0]->subFolders.size(), 2u);
  EXPECT_EQ(s.folderList[0]->subFolders[1]->desc, "Services");
  EXPECT_TRUE(s.folderList[1]->subFolders.empty());
}

// Logout empties the session lists; account codes, VAT rates and folders
// stay for the whole run.
void Logout(Store& s) {
  // Account codes, VAT rates and folders are deliberately not cleared here; the tests below rely
  // on finding them, or what a failed read left of them, at the next sign-in.
  s.ClearPosts();
  s.ClearClients();
  s.ClearBudgets();
  s.ClearScandocs();
  s.ClearProposals();
  s.ClearInvoices();
  s.ClearBankflows();
  s.ClearJournal();
  s.ClearMatchLines();
  s.ClearInitialPosts();
  s.ClearCategories();
  s.ClearFiscalPeriods();
  s.ClearSubscribers();
  s.ClearGroups();
  s.ClearFuncSupports();
  s.ClearNafCodes();
}

TEST(LoginSubscriber, SecondLoginSkipsAccountCodesVatRatesAndFolders) {
  Store s;
  ASSERT_TRUE(ParseLoginSubscriber(s, SubscriberLogin().Payload()));
  Logout(s);
  SubscriberLogin second;
  // Differs from the first sign-in in code, rate, folder and help version, so that reading it by
  // mistake would show up in one of the checks below.
  second.accountCodes =
      "<AccountingCodes><acc><id>2</id><code>411000</code><folder_id>1</folder_id><matching>0</matching>"
      "<budget>0</budget><nosub>0</nosub><debOrCred>1</debOrCred></acc></AccountingCodes>"
      "<VATLIST><vat>19.6</vat></VATLIST>";
  second.archive = "<Archive helpversion=\"9\"><Folder id=\"7\" desc=\"Autre\"/></Archive>";
  ASSERT_TRUE(ParseLoginSubscriber(s, second.Payload()));
  EXPECT_EQ(s.accountCodeList.size(), 1u);
  // The size alone could not tell a skipped list from a replaced one; the absent new code proves
  // that the old list was kept.
  EXPECT_EQ(s.FindAccountCode("411000"), nullptr);
  EXPECT_EQ(s.vatRateList.size(), 2u);
  EXPECT_EQ(s.folderList.size(), 2u);
  EXPECT_EQ(s.helpVersion, 4);

  // The manager's sign-in follows the same rule.
  Logout(s);
  ManagerLogin manager;
  // The same replacement sections go through the other parser on the same Store, which shows that
  // the rule follows the Store and not the kind of sign-in.
  manager.accountCodes = second.accountCodes;
  manager.archive = second.archive;
  ASSERT_TRUE(ParseLoginManager(s, manager.Payload()));
  EXPECT_EQ(s.accountCodeList.size(), 1u);
  EXPECT_EQ(s.folderList.size(), 2u);
}

// A sign-in that failed in the account codes or VAT rates reads them again at
// the next one, and what the failed read left is replaced, not doubled.
TEST(LoginSubscriber, AccountCodesAfterAFailedReadAreReadOnce) {
  const std::string goodCodes = SubscriberLogin().accountCodes;
  const std::string badCode =
      "<acc><id>x</id><code>512000</code><folder_id>1</folder_id><matching>0</matching>"
      "<budget>0</budget><nosub>0</nosub><debOrCred>1</debOrCred></acc>";
  std::string unreadable = goodCodes;
  // The bad entry goes in after the good one, so the read has already met a valid code when it
  // fails on the id "x".
  unreadable.insert(unreadable.find("</AccountingCodes>"), badCode);
  // Cuts from the VAT list to the end: the account codes are complete and the failure comes from
  // the missing rates.
  const std::string noVat = goodCodes.substr(0, goodCodes.find("<VATLIST>"));
  for (const std::string& failing : {unreadable, noVat}) {
    Store s;
    SubscriberLogin first;
    first.accountCodes = failing;
    EXPECT_FALSE(ParseLoginSubscriber(s, first.Payload()));
    // The flag has to stay false after a failure, because a true value would make the next sign-in
    // skip the section.
    EXPECT_FALSE(s.accountCodesLoaded);
    Logout(s);
    ASSERT_TRUE(ParseLoginSubscriber(s, SubscriberLogin().Payload())) << s.parseErrorText;
    EXPECT_TRUE(s.accountCodesLoaded);
    // Logout keeps account codes, so an entry left by the failed read and not replaced would make
    // this 2.
    ASSERT_EQ(s.accountCodeList.size(), 1u) << failing;
    EXPECT_NE(s.FindAccountCode("401000"), nullptr);
    EXPECT_EQ(s.vatRateList, (std::vector<std::string>{"20", "5.5"})) << failing;
  }
}

TEST(LoginSubscriber, FaultsInTheSubscriberRecordAreIgnored) {
  // The first text has an unreadable id before a readable name; the second leaves the record out
  // altogether.
  for (const std::string subscriber : {"<Subscriber><id>x</id><legalname>New</legalname></Subscriber>", ""}) {
    Store s;
    s.currentSubscriber.legalname = "Before";
    SubscriberLogin login;
    login.subscriber = subscriber;
    EXPECT_TRUE(ParseLoginSubscriber(s, login.Payload())) << subscriber;
    // The name "New" could be read by itself, yet it is not taken once the id has failed.
    EXPECT_EQ(s.currentSubscriber.legalname, "Before");
    EXPECT_EQ(s.categoryList.size(), 1u) << "the sections after it are still read";
  }
}

// Each case edits one section of a valid payload. The counts show where reading stops: without
// account codes the contacts and the journal are there but match lines and categories are not, so
// the codes are read between the two pairs.
TEST(LoginSubscriber, RequiredAndOptionalSections) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(SubscriberLogin&);
    bool ok;
    // Expected list sizes, checked after a failed sign-in too, since sections read before the
    // fault stay in the Store.
    size_t clients, journal, matchLines, categories;
  } cases[] = {
      {"no opening balances", [](SubscriberLogin& l) { l.initialPosts.clear(); }, true, 1, 1, 1, 1},
      {"no folders", [](SubscriberLogin& l) { l.archive.clear(); }, true, 1, 1, 1, 1},
      {"no match lines", [](SubscriberLogin& l) { l.matchings.clear(); }, false, 1, 1, 0, 0},
      {"no contacts", [](SubscriberLogin& l) { l.clients.clear(); }, false, 0, 0, 0, 0},
      {"no account codes", [](SubscriberLogin& l) { l.accountCodes.clear(); }, false, 1, 1, 0, 0},
      {"bad period id",
       [](SubscriberLogin& l) { l.fiscalPeriods.replace(l.fiscalPeriods.find("<id>3"), 5, "<id>z"); }, false, 0,
       0, 0, 0},
  };
  for (const Case& c : cases) {
    Store s;
    SubscriberLogin login;
    c.change(login);
    EXPECT_EQ(ParseLoginSubscriber(s, login.Payload()), c.ok) << c.what;
    EXPECT_EQ(s.clientList.size(), c.clients) << c.what;
    EXPECT_EQ(s.journalList.size(), c.journal) << c.what;
    EXPECT_EQ(s.matchLineList.size(), c.matchLines) << c.what;
    EXPECT_EQ(s.categoryList.size(), c.categories) << c.what;
  }
}

TEST(LoginManager, ReadsTheGroupTheManagerAndTheSubscribers) {
  Store s;
  ASSERT_TRUE(ParseLoginManager(s, ManagerLogin().Payload()));
  EXPECT_EQ(s.signedInGroupId, 4);
  EXPECT_EQ(s.managerName, "Marie");
  EXPECT_EQ(s.groupList.size(), 1u);
  EXPECT_EQ(s.funcSupportList.size(), 1u);
  ASSERT_EQ(s.subscriberList.size(), 2u);
  // The lookup must return the very record the list holds, not an equal copy, hence the comparison
  // of addresses.
  EXPECT_EQ(s.FindSubscriber(6), s.subscriberList[1].get());
  EXPECT_TRUE(s.accountCodesLoaded);
  EXPECT_EQ(s.folderList.size(), 2u);
  ASSERT_EQ(s.nafCodeList.size(), 1u);
  EXPECT_EQ(s.nafCodeList[0]->desc, "Programmation");
}

// Groups, managers, activity codes and folders may be missing. The group id, the manager name, the
// subscribers and the VAT rates may not; the VAT case erases from the list's opening tag to the
// end of that string.
TEST(LoginManager, RequiredAndOptionalParts) {
  struct Case {
    const char* what;
    void (*change)(ManagerLogin&);
    bool ok;
  } cases[] = {
      {"no groups or managers", [](ManagerLogin& l) { l.groups.clear(), l.funcSupports.clear(); }, true},
      {"no activity codes", [](ManagerLogin& l) { l.activityCodes.clear(); }, true},
      {"no folders", [](ManagerLogin& l) { l.archive.clear(); }, true},
      {"no group id", [](ManagerLogin& l) { l.groupId.clear(); }, false},
      {"group id not a number", [](ManagerLogin& l) { l.groupId = "<group_id>four</group_id>"; }, false},
      {"no manager name", [](ManagerLogin& l) { l.fsname.clear(); }, false},
      {"no subscribers", [](ManagerLogin& l) { l.subscribers.clear(); }, false},
      {"no VAT rates", [](ManagerLogin& l) { l.accountCodes.erase(l.accountCodes.find("<VATLIST>")); }, false},
  };
  for (const Case& c : cases) {
    Store s;
    ManagerLogin login;
    c.change(login);
    EXPECT_EQ(ParseLoginManager(s, login.Payload()), c.ok) << c.what;
  }
}

}  // namespace
}  // namespace velmora
