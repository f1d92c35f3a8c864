/*
 * Feeds canned sign-in answers through RunEntryForCommand() into a Store and checks the text that
 * StoreToJson() and StoreSummary() make of it. JsonChecker confirms the form of the JSON, while
 * substring searches confirm single keys and values. The checker's methods share one cursor, and
 * each reads on from where the last one stopped, so their order of calls is the grammar. The last
 * test turns to the command numbers and which answers they accept.
 */
#include "tools/storeJson.h"

#include <gtest/gtest.h>

#include "tests/store/payloads.h"

namespace velmora {
namespace {

// Just enough of a JSON reader to say whether the text is one valid value.
class JsonChecker {
 public:
  // Keeps a view, not a copy, so the text must outlive the checker.
  explicit JsonChecker(std::string_view text) : t_(text) {}
  bool Valid() {
    Space();
    if (!Value()) return false;
    Space();
    // Text left over after the first value makes the whole invalid.
    return p_ == t_.size();
  }

 private:
  void Space() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\t' || t_[p_] == '\r')) ++p_;
  }
  // Moves the cursor only on a match, so after a miss the caller can try something else at the
  // same place.
  bool Literal(std::string_view word) {
    if (t_.substr(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  bool String() {
    if (!Literal("\"")) return false;
    while (p_ < t_.size() && t_[p_] != '"') {
      // Without the cast, UTF-8 bytes such as \xE2 would be negative where char is signed and be
      // refused as control characters.
      if (static_cast<unsigned char>(t_[p_]) < 0x20) return false;
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      p_ += t_[p_] == '\\' ? 2 : 1;
    }
    return Literal("\"");
  }
  // Takes a run of number characters without checking their order. An empty run fails, which is
  // how Value() refuses a character it does not know.
  bool Number() {
    const size_t start = p_;
    while (p_ < t_.size() && std::string_view("+-0123456789.eE").find(t_[p_]) != std::string_view::npos) ++p_;
    return p_ > start;
  }
  // Expects the opening bracket to be consumed already. An item must follow each comma, so `[]`
  // passes and `[1,]` fails.
  template <class Item>
  bool Sequence(char close, Item item) {
    Space();
    if (Literal(std::string(1, close))) return true;
    do {
      Space();
      if (!item()) return false;
      Space();
    } while (Literal(","));
    return Literal(std::string(1, close));
  }
  bool Value() {
    if (p_ >= t_.size()) return false;
    switch (t_[p_]) {
      case '{':
        ++p_;
        return Sequence('}', [this] {
          if (!String()) return false;
          Space();
          if (!Literal(":")) return false;
          Space();
          return Value();
        });
      case '[':
        ++p_;
        return Sequence(']', [this] { return Value(); });
      case '"': return String();
      case 't': return Literal("true");
      case 'f': return Literal("false");
      case 'n': return Literal("null");
      default: return Number();
    }
  }
  std::string_view t_;
  size_t p_ = 0;
};

TEST(StoreJson, ShowsEveryListWithTheRecordsOwnNames) {
  Store s;
  ASSERT_TRUE(RunEntryForCommand(s, 1, false, testing_payloads::SubscriberLogin().Payload()));
  auto c = std::make_unique<TClient>();
  c->id = 8;
  c->legalName = "Quote \" back\\slash \x01 \xE2\x82\xAC";
  s.clientList.push_back(std::move(c));
  const std::string json = StoreToJson(s);
  EXPECT_TRUE(JsonChecker(json).Valid()) << json;
  for (const char* expected : {
           "\"clientList\":[", "\"legalName\":\"Quote \\\" back\\\\slash \\u0001 \xE2\x82\xAC\"",
           "\"code_of_contact\":\"\"", "\"date\":\"2012-05-01T00:00:00\"", "\"dateText\":\"2012-05-01\"",
           "\"periodScandocList\":[1,3]", "\"currentFiscalPeriod\":{", "\"date_start\":\"2012-04-01T00:00:00\"",
           "\"fiscalMonthOrder\":[4,5,6,7,8,9,10,11,12,1,2,3]", "\"vatRateList\":[\"20\",\"5.5\"]",
           "\"journal_code9\":\"J9\"", "\"subFolders\":[", "\"capital\":1000.5", "\"signedInGroupId\":-1",
           "\"matchLineList\":[", "\"accountCodesLoaded\":true"}) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  }
}

TEST(StoreJson, MasksPasswords) {
  Store s;
  ASSERT_TRUE(RunEntryForCommand(s, 1, true, testing_payloads::ManagerLogin().Payload()));
  const std::string json = StoreToJson(s);
  EXPECT_TRUE(JsonChecker(json).Valid());
  EXPECT_EQ(json.find("secret"), std::string::npos);
  EXPECT_NE(json.find("\"managerName\":\"Marie\""), std::string::npos);
}

TEST(StoreJson, SummaryCountsEachList) {
  Store s;
  // Three documents arrive but two count for the period: 1 by its date and 3 by its status 0. The
  // newline in each expected line keeps a count of 3 from matching 30.
  ASSERT_TRUE(RunEntryForCommand(s, 105, false, testing_payloads::SubscriberLogin().Payload()));
  const std::string summary = StoreSummary(s);
  for (const char* line : {"scandocList 3\n", "periodScandocList 2\n", "fiscalPeriodList 3\n", "vatRateList 2\n",
                           "subscriberList 0\n"}) {
    EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
  }
}

TEST(StoreJson, CommandsRunTheirOwnEntry) {
  using testing_payloads::Xml;
  const std::string groups = Xml("<Groups><group><id>1</id><name>G</name></group></Groups>");
  Store s;
  EXPECT_TRUE(RunEntryForCommand(s, 101, false, groups));
  EXPECT_TRUE(RunEntryForCommand(s, 117, false, groups));
  EXPECT_EQ(s.groupList.size(), 1u) << "the list is emptied before it is read again";
  EXPECT_FALSE(RunEntryForCommand(s, 21, false, groups)) << "a contacts answer without contacts";
  EXPECT_FALSE(RunEntryForCommand(s, 150, false, groups)) << "nothing to parse";
  EXPECT_TRUE(RunEntryForCommand(s, 66, false, Xml("<invoice_number>12</invoice_number>")));
}

}  // namespace
}  // namespace velmora
