/*
 * Fixes the exact bytes of a request envelope and the rules that decide whether a command may be
 * sent. The envelope tests compare whole texts, because element order, escaping and the change of
 * encoding all matter to the receiver. The permission tests feed session, group and period into
 * CommandPermission, whose result is 0 or the number of a refusal text. The catalogue tests check
 * the table behind those decisions, so a new command with a malformed entry fails here.
 */
#include "protocol/envelope.h"

#include <gtest/gtest.h>

#include <optional>

#include "protocol/commandCatalogue.h"

namespace velmora {
namespace {

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";

// Subscriber 0 and an absent period each leave their element out, while the timestamp and data
// elements are present even when empty. The login is escaped but the data is inserted as markup,
// so callers must escape values themselves. Text arrives as UTF-8 and leaves as Windows-1252: C3
// A9 becomes E9, and the euro sign E2 82 AC becomes 80.
TEST(Envelope, BytesForEachSessionShape) {
  struct Case {
    const char* what;
    std::string login, password;
    int subscriber;
    std::optional<int> periodId;
    int command;
    std::string data;
    std::string expected;
  };
  const std::string d = kDecl;
  const Case cases[] = {
      {"sign-in: no subscriber, no period, empty data", "alice", "secret", 0, std::nullopt, 1, "",
       d + "<Request><login>alice</login><cmd>1</cmd><signature>36b89a524ba77c4b38730fd385624d2e"
           "</signature><timestamp></timestamp><data></data></Request>"},
      {"manager on a subscriber, period first inside data", "bob", "secret", 17, 5, 21,
       "<id>0</id><legalName>A</legalName>",
       d + "<Request><login>bob</login><cmd>21</cmd><signature>d2f2ca8fe0271d5929bcb1189bee05b0"
           "</signature><timestamp></timestamp><subscriber_id>17</subscriber_id><data>"
           "<fiscal_period_id>5</fiscal_period_id><id>0</id><legalName>A</legalName></data></Request>"},
      {"login escaped, UTF-8 sent as Windows-1252, password signed in Windows-1252",
       "Zo\xC3\xA9 & <\"co'>", "n\xC3\xA9w pw", 0, 9, 200, "<newpassword>\xE2\x82\xAC</newpassword>",
       d + "<Request><login>Zo\xE9 &amp; &lt;&quot;co&apos;&gt;</login><cmd>200</cmd><signature>"
           "7ef25060d815d7495b0dda0a115e459a</signature><timestamp></timestamp><data>"
           "<fiscal_period_id>9</fiscal_period_id><newpassword>\x80</newpassword></data></Request>"},
  };
  for (const Case& c : cases) {
    Session s;
    s.loginName = c.login;
    s.loginPassword = c.password;
    s.activeSubscriberId = c.subscriber;
    TFiscalPeriod period;
    if (c.periodId) period.id = *c.periodId;
    // Without a period id the pointer is null, which differs from passing a period whose id was
    // not set.
    EXPECT_EQ(BuildEnvelope(s, c.periodId ? &period : nullptr, c.command, c.data), c.expected)
        << c.what;
  }
}

// Replacement has to be a single pass: escaping quotes first and ampersands afterwards would turn
// &quot; into &amp;quot;. Accented letters, line feeds and tabs pass through as they are.
TEST(Envelope, XmlEscapeReplacesTheFiveCharactersOnly) {
  EXPECT_EQ(XmlEscape("a\"b&c'd<e>f"), "a&quot;b&amp;c&apos;d&lt;e&gt;f");
  EXPECT_EQ(XmlEscape("&amp;"), "&amp;amp;");  // not idempotent: escape once
  EXPECT_EQ(XmlEscape("\xC3\xA9t\xC3\xA9\n\t"), "\xC3\xA9t\xC3\xA9\n\t");
  EXPECT_EQ(XmlEscape(""), "");
}

TEST(Envelope, FiscalPeriodElement) {
  EXPECT_EQ(FiscalPeriodElement(nullptr), "");
  TFiscalPeriod p;
  p.id = 1234;
  p.status = 1;  // closed periods are sent the same way
  EXPECT_EQ(FiscalPeriodElement(&p), "<fiscal_period_id>1234</fiscal_period_id>");
}

TEST(Permission, TableOfSessions) {
  // kNone is passed on as a null pointer, kOpen as a period with status 0 and kClosed as one with
  // status 1.
  enum Period { kNone, kOpen, kClosed };
  // A group of 0 is the super user, 3 functional support, and -1 a subscriber signed in itself.
  // The expected value is 0 for allowed, or else the number that PermissionRefusalText takes.
  struct Case {
    bool signedIn;
    int group;
    Period period;
    int command;
    int expected;
  };
  // Where several rules fail, the highest number is the one reported. Command 11 before sign-in
  // breaks rules 1 and 3 and gives 3; with group 0 rule 3 is met, so the same command gives 1.
  // Command 102 gives 3 for a subscriber but 2 for functional support, who pass the third rule and
  // fail the second.
  const Case cases[] = {
      // Before sign-in only command 1 passes; rule 4 overrides rule 1.
      {false, -1, kNone, 1, 0},
      {false, -1, kNone, 21, 1},
      {false, -1, kNone, 11, 3},
      {false, 0, kNone, 11, 1},
      {false, -1, kClosed, 81, 4},
      // Super user sends everything (except in a closed period).
      {true, 0, kNone, 101, 0},
      {true, 0, kOpen, 403, 0},
      {true, 0, kClosed, 71, 4},
      {true, 0, kClosed, 150, 0},
      // Functional support: everything but the super-user commands.
      {true, 3, kOpen, 11, 0},
      {true, 3, kOpen, 102, 2},
      {true, 3, kOpen, 401, 2},
      {true, 3, kOpen, 118, 2},
      {true, 3, kOpen, 150, 0},
      // Subscriber signed in itself.
      {true, -1, kOpen, 102, 3},
      {true, -1, kOpen, 101, 2},
      {true, -1, kOpen, 403, 2},
      {true, -1, kOpen, 151, 3},
      {true, -1, kOpen, 21, 0},
      {true, -1, kClosed, 81, 4},
      // The closed-period list, and its neighbours that stay allowed.
      {true, -1, kClosed, 41, 4},
      {true, -1, kClosed, 44, 4},
      {true, -1, kClosed, 46, 4},
      {true, -1, kClosed, 72, 4},
      {true, -1, kClosed, 42, 0},
      {true, -1, kClosed, 64, 0},
      {true, -1, kClosed, 83, 0},
      {true, -1, kOpen, 46, 0},
      // Numbers the catalogue does not know obey only the sign-in rule.
      {true, -1, kClosed, 999, 0},
      {false, 0, kNone, 999, 1},
  };
  for (const Case& c : cases) {
    TFiscalPeriod period;
    period.id = 7;
    period.status = c.period == kClosed ? 1 : 0;
    EXPECT_EQ(CommandPermission(c.signedIn, c.group, c.period == kNone ? nullptr : &period, c.command),
              c.expected)
        << "signedIn=" << c.signedIn << " group=" << c.group << " period=" << c.period
        << " command=" << c.command;
  }
}

TEST(Permission, RefusalTexts) {
  EXPECT_STREQ(PermissionRefusalText(1), "Only Login command is allowed!");
  EXPECT_STREQ(PermissionRefusalText(2), "Only Super user can run this command!");
  EXPECT_STREQ(PermissionRefusalText(3), "Only Functional Support can run this command!");
  EXPECT_STREQ(PermissionRefusalText(4), "Fiscal year is colosed. This command is not allowed!");
  // Numbers outside 1 to 4 give an empty text and not a null pointer, so the result can be used as
  // a string without a check.
  EXPECT_STREQ(PermissionRefusalText(0), "");
  EXPECT_STREQ(PermissionRefusalText(5), "");
}

TEST(Catalogue, SortedUniqueAndWellFormed) {
  // Starting from 0 requires the first number to be positive, and the strict comparison then
  // proves order and uniqueness together.
  int previous = 0;
  for (const CommandInfo& info : CommandCatalogue()) {
    EXPECT_GT(info.number, previous);
    previous = info.number;
    // Compares addresses: the lookup must return the catalogue's own entry, not a copy of it.
    EXPECT_EQ(FindCommand(info.number), &info);
    // Finds the first letter other than S, F or C, so an entry without rules passes too.
    EXPECT_EQ(std::string(info.rules).find_first_not_of("SFC"), std::string::npos) << info.number;
    const std::string t = info.transfer;
    EXPECT_TRUE(t == "W0" || t == "W1" || t == "W2" || t == "S1" || t == "S2") << info.number;
  }
  EXPECT_EQ(FindCommand(0), nullptr);
  // 2 is a gap between known numbers, so the lookup must not settle for a neighbouring entry.
  EXPECT_EQ(FindCommand(2), nullptr);
  EXPECT_EQ(FindCommand(1000), nullptr);
}

TEST(Catalogue, ServiceRulesAddToTheClientsWithoutChangingThem) {
  // 105 is a manager's command for the service; the client lets it go.
  EXPECT_TRUE(ServiceHasRule(105, 'F'));
  EXPECT_FALSE(CommandHasRule(105, 'F'));
  EXPECT_EQ(CommandPermission(true, -1, nullptr, 105), 0);
  // A rule the client applies must also be one of the service's, while the reverse is not
  // required: 105 has F on the service side only.
  for (const CommandInfo& info : CommandCatalogue()) {
    EXPECT_EQ(std::string(info.serviceRules).find_first_not_of("SFC"), std::string::npos) << info.number;
    for (char rule : std::string("SFC")) {
      if (CommandHasRule(info.number, rule)) {
        EXPECT_TRUE(ServiceHasRule(info.number, rule)) << info.number;
      }
    }
  }
  EXPECT_FALSE(ServiceHasRule(999, 'F'));
  // A search through a C string can match its terminator, so the zero character must not count as
  // a rule, even for a command that has some.
  EXPECT_FALSE(ServiceHasRule(105, '\0'));
}

// Covers each kind of reach, and shows that a number missing from the catalogue falls back to
// Account.
TEST(Catalogue, WhatEachCommandReaches) {
  const struct {
    int command;
    CommandReach reach;
  } cases[] = {{1, CommandReach::Account},   {200, CommandReach::Account},
               {106, CommandReach::Account}, {42, CommandReach::Subscriber},
               {41, CommandReach::Period},   {99, CommandReach::Period},
               {150, CommandReach::Period},  {105, CommandReach::NamedSubscriber},
               {999, CommandReach::Account}};
  for (const auto& c : cases) EXPECT_EQ(ReachOf(c.command), c.reach) << c.command;
}

// Mode 1 is the logo upload and mode 2 the commands whose answer is written to a file. The uploads
// 41 and 64 have mode 0 because UploadDocument and UploadInvoicePdf carry them instead, and an
// unknown number also gives 0.
TEST(Catalogue, WorkerModes) {
  const struct {
    int command, mode;
  } cases[] = {{1, 0}, {21, 0}, {103, 1}, {42, 2}, {106, 2}, {107, 2}, {300, 2}, {400, 2},
               {41, 0}, {64, 0}, {999, 0}};
  for (const auto& c : cases) EXPECT_EQ(WorkerTransferMode(c.command), c.mode) << c.command;
}

}  // namespace
}  // namespace velmora
