/*
 * Checks the shell's decision functions as plain calls, without a window or a Qt application. The
 * ribbon tests cover which buttons and pages a session opens, the reason given for a greyed one,
 * and the captions and session texts; the application tests cover the command line, server
 * addresses and login fields. Most are tables of cases run through one loop, with the case printed
 * on failure. Some tests also compare two functions with each other, so a rule changed in one
 * place, such as PagesForSession, must be matched in its counterpart, PageGreyedReason.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/appRules.h"
#include "shell/ribbonRules.h"

namespace velmora {
namespace {

TEST(RibbonRules, AvailabilityByAccountingType) {
  struct Case {
    int type;
    std::set<int> disabled;
  };
  // Each row lists the tags that are off for a type; a tag not listed must be on. For type 0, tag
  // 9 is in the set, so its count is 1 and TagEnabledFor must return false. Types 6, 7, 8 and the
  // unknown -1 switch nothing off.
  const std::vector<Case> cases = {
      {0, {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 20, 24, 25, 35, 36, 241}},
      {1, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 20, 24, 34, 35, 36, 241}},
      {2, {1, 2, 3, 4, 5, 7, 10, 11, 14, 20, 24, 25, 34, 35, 36, 241}},
      {3, {1, 3, 4, 7, 8, 9, 10, 11, 12, 14, 20, 24, 35, 36, 241}},
      {4, {1, 3, 4, 5, 7, 10, 11, 14, 20, 24, 25, 35, 36, 241}},
      {5, {1, 2, 3, 4, 7, 10, 11, 14, 20, 24, 34, 35, 36, 241}},
      {6, {}},
      {7, {}},
      {8, {}},
      {-1, {}},
  };
  std::set<int> tags;
  // Tag 0 means the button has no rule of its own and is left out. Only tags carried by a ribbon
  // button are tried, so a number in a set above that no button uses goes unchecked.
  for (const auto& b : RibbonButtons())
    if (b.tag) tags.insert(b.tag);
  for (const auto& c : cases) {
    for (int tag : tags)
      EXPECT_EQ(TagEnabledFor(c.type, tag), c.disabled.count(tag) == 0) << "type " << c.type << " tag " << tag;
  }
}

TEST(RibbonRules, TypeZeroOpensContactsEnvelopesDossierAndPeriodButNotInvoices) {
  // These tags are passed directly, so the check does not depend on the button table. Tags 6, 2
  // and 34 also tell type 0 from type 1, which disables all three.
  for (int tag : {6, 2, 34, 26, 71}) EXPECT_TRUE(TagEnabledFor(0, tag)) << tag;
  EXPECT_FALSE(TagEnabledFor(0, 9));
}

TEST(RibbonRules, ViewsOfTypesSixAndSeven) {
  struct Case {
    int type;
    bool month, saisie, matching, newChart;
    std::string document;
  };
  // Types 6 and 7 have views of their own; 0, 5 and the unknown 42 share the fallback, with
  // everything off and the same document caption as type 6.
  const std::vector<Case> cases = {
      {7, true, true, false, true, "Docs. Saisis et lettrés"},
      {6, true, false, true, false, "Docs. Pointés"},
      {0, false, false, false, false, "Docs. Pointés"},
      {5, false, false, false, false, "Docs. Pointés"},
      {42, false, false, false, false, "Docs. Pointés"},
  };
  for (const auto& c : cases) {
    const AccountingTypeView v = ViewForAccountingType(c.type);
    EXPECT_EQ(v.budgetMonthControls, c.month) << c.type;
    EXPECT_EQ(v.saisieVisible, c.saisie) << c.type;
    EXPECT_EQ(v.matchingVisible, c.matching) << c.type;
    EXPECT_EQ(v.newChart, c.newChart) << c.type;
    EXPECT_EQ(v.documentCaption, c.document) << c.type;
  }
}

TEST(RibbonRules, MonthMenuForAPeriodStartingInOctober2012) {
  // The twelve captions start at the period's first month and move to the next year after
  // December: index 2 is December 2012 and index 3 is January 2013.
  const auto items = MonthMenuCaptions(EncodeDate(2012, 10, 1));
  const std::array<std::string, 12> expected = {
      "Octobre 2012", "Novembre 2012", "Décembre 2012", "Janvier 2013", "Février 2013", "Mars 2013",
      "Avril 2013",   "Mai 2013",      "Juin 2013",     "Juillet 2013", "Août 2013",    "Septembre 2013"};
  EXPECT_EQ(items, expected);
  // The day within the month does not matter. Starting on 15 January 2013, the twelfth caption is
  // still in 2013, as no year boundary is crossed.
  EXPECT_EQ(MonthMenuCaptions(EncodeDate(2013, 1, 15)).back(), "Décembre 2013");
  // An unset date gives empty captions instead of a made-up month.
  EXPECT_EQ(MonthMenuCaptions(DateTime()).front(), "");
}

TEST(RibbonRules, SessionTexts) {
  // Holds what the cases share; the loop overwrites the group, the subscriber, the closed flag and
  // the signed-in flag. The manager's name is always filled in, so the super user cases also show
  // that group 0 does not use it.
  SessionInfoInput base;
  base.signedIn = true;
  base.managerName = "Anne";
  base.subscriberLegalName = "ACME";
  base.hasPeriod = true;
  base.periodStart = EncodeDate(2012, 4, 1);
  base.periodEnd = EncodeDate(2013, 3, 31);
  base.periodLabel = "Exercice fiscal ";
  // The period label ends in a space, which is the one seen before the colon.
  const std::string period = "Exercice fiscal : [ 01/04/2012  ..   31/03/2013 ]";
  struct Case {
    const char* what;
    // Group -1 is a subscriber's own login, 0 the super user and a positive number a manager.
    // Subscriber 0 means that none is open.
    int group, subscriber;
    bool closed, signedIn;
    std::string caption, session, label;
    bool labelVisible;
  };
  const std::string withSubscriber = "Kerbridge Velmora (ACME) ver.2.05";
  const std::string menu = "Kerbridge Velmora (Subscribers menu) ver.2.05";
  // A subscriber sees the period in the session text and has no label. A manager sees a name
  // there, and the period moves to the label, which stays visible but empty while nobody is open.
  // The closed marks differ in spacing between the two places: " (CLOSED)" against "( CLOSED )"
  // with no space before it. Signed out overrides the closed flag and falls back to the menu
  // caption.
  const std::vector<Case> cases = {
      {"subscriber, open", -1, 0, false, true, withSubscriber, period, "", false},
      {"subscriber, closed", -1, 0, true, true, withSubscriber, period + " (CLOSED)", "", false},
      {"super user, nobody open", 0, 0, false, true, menu, "Logged in as SUPER USER", "", true},
      {"manager, nobody open", 3, 0, false, true, menu, "Logged in as Anne", "", true},
      {"manager, subscriber open", 3, 9, false, true, withSubscriber, "Logged in as Anne", period, true},
      {"manager, closed period", 3, 9, true, true, withSubscriber, "Logged in as Anne", period + "( CLOSED )", true},
      {"super user, closed period", 0, 9, true, true, withSubscriber, "Logged in as SUPER USER",
       period + "( CLOSED )", true},
      {"signed out", -1, 0, true, false, menu, "", "", false},
  };
  for (const auto& c : cases) {
    SessionInfoInput in = base;
    in.signedInGroupId = c.group;
    in.activeSubscriberId = c.subscriber;
    in.periodClosed = c.closed;
    in.signedIn = c.signedIn;
    const SessionInfoTexts t = ComputeSessionInfo(in);
    EXPECT_EQ(t.ribbonCaption, c.caption) << c.what;
    EXPECT_EQ(t.sessionText, c.session) << c.what;
    EXPECT_EQ(t.activeSubscriberLabel, c.label) << c.what;
    EXPECT_EQ(t.activeSubscriberVisible, c.labelVisible) << c.what;
  }
}

TEST(RibbonRules, PagesForSession) {
  // The arguments are the signed-in flag, the group and the open subscriber. A subscriber's own
  // login passes 0 for the last and still gets the subscriber pages.
  const auto subscriber = PagesForSession(true, -1, 0);
  const auto managerAlone = PagesForSession(true, 4, 0);
  const auto managerWithSubscriber = PagesForSession(true, 4, 12);
  const auto signedOut = PagesForSession(false, -1, 0);
  // The pages in this range need a subscriber, either the one signed in or one a manager has
  // opened. Accueil and Administration follow other rules and are checked separately below.
  for (int page = kPageContacts; page <= kPageOutils; ++page) {
    EXPECT_TRUE(subscriber.pageEnabled[page]);
    EXPECT_FALSE(managerAlone.pageEnabled[page]);
    EXPECT_TRUE(managerWithSubscriber.pageEnabled[page]);
    EXPECT_FALSE(signedOut.pageEnabled[page]);
  }
  EXPECT_FALSE(subscriber.pageEnabled[kPageAdministration]);
  EXPECT_TRUE(managerAlone.pageEnabled[kPageAdministration]);
  EXPECT_TRUE(signedOut.pageEnabled[kPageAccueil]);
  EXPECT_TRUE(signedOut.goToFirstPage);
  EXPECT_FALSE(signedOut.logoutEnabled);
  // Functional support belongs to group 0: manager group 4 gets the manager tools but not this.
  EXPECT_TRUE(PagesForSession(true, 0, 0).funcSupportEnabled);
  EXPECT_FALSE(managerAlone.funcSupportEnabled);
  EXPECT_TRUE(managerAlone.managerToolsEnabled);
  EXPECT_FALSE(subscriber.managerToolsEnabled);
}

// A page has a reason exactly when the session closes it, and the reason
// names what is missing.
TEST(RibbonRules, GreyedPagesSayWhy) {
  struct Case {
    RibbonSession session;
    GreyedReason subscriberPages;
    GreyedReason administration;
  };
  // A session lists the signed-in flag, the group, the open subscriber and the accounting type.
  // The second row keeps a group and a subscriber while signed out, and being signed out must
  // still be the reason reported.
  const std::vector<Case> cases = {
      {{false, -1, 0, 7}, GreyedReason::NotSignedIn, GreyedReason::NotSignedIn},
      {{false, 0, 12, 7}, GreyedReason::NotSignedIn, GreyedReason::NotSignedIn},
      {{true, -1, 0, 0}, GreyedReason::None, GreyedReason::ManagersOnly},
      {{true, 4, 0, 0}, GreyedReason::NoSubscriberOpen, GreyedReason::None},
      {{true, 0, 0, 0}, GreyedReason::NoSubscriberOpen, GreyedReason::None},
      {{true, 4, 12, 0}, GreyedReason::None, GreyedReason::None},
  };
  for (const Case& c : cases) {
    const RibbonSession& s = c.session;
    const SessionPages open = PagesForSession(s.signedIn, s.signedInGroupId, s.activeSubscriberId);
    for (int page = 0; page < kRibbonPageCount; ++page) {
      const GreyedReason reason = PageGreyedReason(page, s);
      // Ties the two functions together: a reason of None must coincide with an enabled page, so
      // neither can change alone.
      EXPECT_EQ(reason == GreyedReason::None, open.pageEnabled[static_cast<size_t>(page)])
          << page << " group " << s.signedInGroupId;
      // Accueil is never greyed, whatever the session.
      const GreyedReason expected = page == kPageAccueil          ? GreyedReason::None
                                    : page == kPageAdministration ? c.administration
                                                                  : c.subscriberPages;
      EXPECT_EQ(reason, expected) << page << " group " << s.signedInGroupId;
    }
  }
}

// A button has a reason exactly when the rules grey it: for every
// accounting type, the module buttons left out of the contract, the budget
// view's month controls, and logout before a session.
TEST(RibbonRules, GreyedButtonsSayWhy) {
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 42}) {
    const RibbonSession s{true, -1, 0, type};
    for (const RibbonButtonDef& b : RibbonButtons()) {
      const GreyedReason reason = ButtonGreyedReason(b.name, b.tag, s);
      // Mirrors the rule for a signed-in subscriber: an untagged button is always enabled, and a
      // tagged one follows its accounting type.
      const bool enabled = b.tag == 0 || TagEnabledFor(type, b.tag);
      EXPECT_EQ(reason, enabled ? GreyedReason::None : GreyedReason::NotInContract) << b.name << " type " << type;
    }
    const bool monthControls = ViewForAccountingType(type).budgetMonthControls;
    // These controls are passed with tag 0, so the function has to recognise them by name. Their
    // reason follows the month controls of the view: None for types 6 and 7, NotInContract for the
    // other types tried.
    for (const char* name : {"btnMois", "btnSum", "AdvGlowMenuButton1"})
      EXPECT_EQ(ButtonGreyedReason(name, 0, s), monthControls ? GreyedReason::None : GreyedReason::NotInContract)
          << name << " type " << type;
  }
  const RibbonSession out{false, -1, 0, 0};
  EXPECT_EQ(ButtonGreyedReason("btnLogout", 0, out), GreyedReason::NotSignedIn);
  EXPECT_EQ(ButtonGreyedReason("btnLogout", 0, RibbonSession{true, -1, 0, 0}), GreyedReason::None);
  // Both sessions are signed out and differ only in the group, so it is group 0 that opens this
  // button, not the signed-in flag.
  EXPECT_EQ(ButtonGreyedReason("btnFuncSupport", 31, out), GreyedReason::NotSignedIn);
  EXPECT_EQ(ButtonGreyedReason("btnFuncSupport", 31, RibbonSession{false, 0, 0, 0}), GreyedReason::None);
  EXPECT_EQ(ButtonGreyedReason("btnExit", 0, out), GreyedReason::None);
}

// Every reason reads in both languages; none for an enabled control.
TEST(RibbonRules, GreyedReasonTexts) {
  EXPECT_EQ(GreyedReasonText(GreyedReason::None, 1), "");
  // The list is written by hand, so a new reason has to be added here to be tested. Language 0 is
  // English and 1 French, the same numbers the command line test expects.
  for (GreyedReason r : {GreyedReason::NotSignedIn, GreyedReason::NotInContract, GreyedReason::NoSubscriberOpen,
                         GreyedReason::ManagersOnly, GreyedReason::PeriodClosed, GreyedReason::EnvelopesNotShown}) {
    EXPECT_FALSE(GreyedReasonText(r, 0).empty());
    EXPECT_NE(GreyedReasonText(r, 0), GreyedReasonText(r, 1));
  }
}

TEST(RibbonRules, PageMemory) {
  // Pages 1 and 7 are remembered, while 8 and -1 are dropped without an error. A page with nothing
  // remembered, or one outside the ribbon, reads as tag 0. Clearing the subscriber pages forgets
  // page 1 but keeps page 7.
  PageMemory m;
  m.Remember(1, 6);
  m.Remember(7, 30);
  m.Remember(8, 99);   // outside the ribbon: ignored
  m.Remember(-1, 99);
  EXPECT_EQ(m.TagFor(1), 6);
  EXPECT_EQ(m.TagFor(2), 0);
  EXPECT_EQ(m.TagFor(8), 0);
  m.ClearSubscriberPages();
  EXPECT_EQ(m.TagFor(1), 0);
  EXPECT_EQ(m.TagFor(7), 30);
}

TEST(AppRules, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string server;
    // -1 means no language was given, which keeps it apart from 0 for English.
    int language;
    std::string dataDir;
    bool version, help, error;
  };
  // Options take their value either as the next argument or after an equals sign. The bare word
  // "shot" must be accepted, because the updater starts the new client with it. The last five rows
  // fail on an unknown language, a missing value, an invalid address, an empty folder and an
  // unknown option.
  const std::vector<Case> cases = {
      {{}, "", -1, "", false, false, false},
      {{"--server", "127.0.0.1:18080"}, "127.0.0.1:18080", -1, "", false, false, false},
      {{"--server=example.org"}, "example.org", -1, "", false, false, false},
      {{"--lang", "en"}, "", 0, "", false, false, false},
      {{"--lang=fr", "--data-dir", "/tmp/x"}, "", 1, "/tmp/x", false, false, false},
      {{"--version"}, "", -1, "", true, false, false},
      {{"shot"}, "", -1, "", false, false, false},
      {{"--help"}, "", -1, "", false, true, false},
      {{"--lang", "de"}, "", -1, "", false, false, true},
      {{"--server"}, "", -1, "", false, false, true},
      {{"--server", "http://x/y"}, "", -1, "", false, false, true},
      {{"--data-dir="}, "", -1, "", false, false, true},
      {{"--frobnicate"}, "", -1, "", false, false, true},
  };
  for (const auto& c : cases) {
    const AppOptions o = ParseCommandLine(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.error.empty(), !c.error) << what << ": " << o.error;
    // After an error the other fields are not compared, so their content is left open.
    if (c.error) continue;
    EXPECT_EQ(o.server, c.server) << what;
    EXPECT_EQ(o.language, c.language) << what;
    EXPECT_EQ(o.dataDir, c.dataDir) << what;
    EXPECT_EQ(o.showVersion, c.version) << what;
    EXPECT_EQ(o.showHelp, c.help) << what;
  }
}

TEST(AppRules, ServerAddresses) {
  // A port is optional but must lie between 1 and 65535 when a colon announces one, so 0, 65536
  // and an empty port fail. An IPv6 address needs both brackets and something between them.
  // Schemes, paths, user names, spaces and a 300-character host are rejected.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1", true},      {"127.0.0.1:8080", true}, {"service.example.fr:80", true},
      {"[::1]:8080", true},     {"[::1]", true},          {"host:0", false},
      {"host:65536", false},    {"host:", false},         {":8080", false},
      {"", false},              {"a b", false},           {"host/path", false},
      {"user@host", false},     {"host:80x", false},      {"[::1", false},
      {"[]:80", false},         {"http://host", false},   {std::string(300, 'a'), false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(IsValidServerAddress(address), valid) << address;
}

TEST(AppRules, ServerResolution) {
  // The first address wins over the second when it is given. An empty one falls through, and an
  // invalid second one gives the default instead of an error.
  EXPECT_EQ(ResolveServerAddress("a:1", "b:2"), "a:1");
  EXPECT_EQ(ResolveServerAddress("", "b:2"), "b:2");
  EXPECT_EQ(ResolveServerAddress("", "bad address"), kDefaultServerAddress);
  EXPECT_EQ(ResolveServerAddress("", ""), "127.0.0.1:8080");
  EXPECT_EQ(UserGuideUrl("h:81"), "http://h:81/kerbridge/GuideUtilisateur.pdf");
}

TEST(AppRules, LoginFields) {
  struct Case {
    std::string user, password;
    bool complete;
    std::string trimmedUser, trimmedPassword;
  };
  // Spaces and tabs are trimmed at both ends but kept inside, for the password as well as the
  // name. Both must be non-empty after trimming to be complete; the trimmed values come back even
  // when they are not.
  const std::vector<Case> cases = {
      {"", "", false, "", ""},
      {"   ", "pw", false, "", "pw"},
      {"anne", " \t ", false, "anne", ""},
      {"  anne ", " pw\t", true, "anne", "pw"},
      {"a b", "p w", true, "a b", "p w"},
  };
  for (const auto& c : cases) {
    const LoginFields f = CheckLoginFields(c.user, c.password);
    EXPECT_EQ(f.complete, c.complete) << "[" << c.user << "]";
    EXPECT_EQ(f.user, c.trimmedUser);
    EXPECT_EQ(f.password, c.trimmedPassword);
  }
}

}  // namespace
}  // namespace velmora
