/*
 * Checks how command data is written as XML: numbers and dates as text, elements nested through
 * chained calls, and comma-separated lists. A value that can't be sent doesn't stop the writing;
 * the writer remembers the first problem, and Sendable() and Problem() report it afterwards. Text
 * stays UTF-8 in the writer and is converted only when BuildEnvelope makes the request, which the
 * last test follows.
 */
#include "protocol/requestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/envelope.h"

namespace velmora {
namespace {

TEST(RequestAmount, ShortestDecimalWithoutExponent) {
  // At most 15 significant digits are kept, then zeros fill up to the decimal point:
  // 1234567890123456789 rounds to 123456789012346 followed by four zeros. Negative zero loses its
  // sign, and NaN and the infinities are written as 0.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1200.0, "1200"},
      {19.6, "19.6"},
      {1250.5, "1250.5"},
      {-1250.5, "-1250.5"},
      {0.1 + 0.2, "0.3"},           // 0.30000000000000004 taken to 15 digits
      {2.675, "2.675"},             // stored as 2.67499999..., read back as typed
      {1.0 / 3.0, "0.333333333333333"},
      {-2.0 / 3.0, "-0.666666666666667"},
      {1e15, "1000000000000000"},
      {1e15 + 1.0, "1000000000000000"},  // the 16th digit is beyond what is sent
      {123456789012345.0, "123456789012345"},
      {1234567890123456789.0, "1234567890123460000"},
      {-1e20, "-100000000000000000000"},
      {0.00001, "0.00001"},
      {1.5e-7, "0.00000015"},
      {999999999999999.9, "1000000000000000"},  // rounding carries into a new digit
      {0.5, "0.5"},
      {100.0, "100"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestAmount(c.value), c.text) << c.value;
}

TEST(RequestAmount, ExtremesStayPlainDecimals) {
  const std::string largest = RequestAmount(std::numeric_limits<double>::max());
  // The largest double is about 1.797e308, so it has 309 digits before the point: 15 significant
  // ones, then zeros.
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.rfind("179769313486232", 0), 0u);
  EXPECT_EQ(largest.find_first_not_of("0123456789"), std::string::npos);
  const std::string tiny = RequestAmount(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.rfind("0.000", 0), 0u);
  // The smallest double is about 4.94e-324; its 15 significant digits must survive at the very
  // end, behind more than 300 zeros.
  EXPECT_EQ(tiny.substr(tiny.size() - 15), "494065645841247");
  EXPECT_EQ(tiny.find_first_of("eE"), std::string::npos);
}

TEST(RequestDate, ServiceFormats) {
  // Fractions of a second are cut, not rounded: 23:59:59.999 stays on 31 December instead of
  // moving to the next year. An unset or out-of-range date is written as zeros.
  const struct {
    DateTime value;
    const char* date;
    const char* dateTime;
  } cases[] = {
      {EncodeDate(2012, 3, 5), "2012-03-05", "2012-03-05 00:00:00"},
      {EncodeDateTime(2024, 12, 31, 23, 59, 59, 999), "2024-12-31", "2024-12-31 23:59:59"},
      {EncodeDateTime(2000, 2, 29, 7, 5, 0), "2000-02-29", "2000-02-29 07:05:00"},
      {EncodeDate(1, 1, 1), "0001-01-01", "0001-01-01 00:00:00"},
      {EncodeDate(1899, 12, 29), "1899-12-29", "1899-12-29 00:00:00"},
      {DateTime(), "0000-00-00", "0000-00-00 00:00:00"},  // no date
      {DateTime(1e9), "0000-00-00", "0000-00-00 00:00:00"},  // beyond 9999
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestDate(c.value), c.date) << c.value.value;
    EXPECT_EQ(RequestDateTime(c.value), c.dateTime) << c.value.value;
  }
}

TEST(RequestData, EachKindOfValue) {
  RequestData data;
  data.Int("id", 0)
      .Text("legalName", "Caf\xC3\xA9 \"Chez L\xC3\xA9o\" & fils <SARL>")
      .Int("big", -9000000000LL)
      .Amount("amount", 0.1 + 0.2)
      .Bool("avoir", true)
      .Bool("keep_in_basket", false)
      .Date("date", EncodeDate(2012, 3, 5))
      .DateAndTime("at", EncodeDateTime(2012, 3, 5, 14, 7, 9))
      .Text("comment", "");
  // Quotes, ampersands and angle brackets are escaped while the accented bytes pass through as
  // UTF-8. An empty text still writes its element, and the big value shows that integers go beyond
  // 32 bits.
  EXPECT_EQ(data.str(),
            "<id>0</id><legalName>Caf\xC3\xA9 &quot;Chez L\xC3\xA9o&quot; &amp; fils &lt;SARL&gt;</legalName>"
            "<big>-9000000000</big><amount>0.3</amount><avoir>1</avoir><keep_in_basket>0</keep_in_basket>"
            "<date>2012-03-05</date><at>2012-03-05 14:07:09</at><comment></comment>");
  EXPECT_TRUE(data.Sendable()) << data.Problem();
}

TEST(RequestData, NestedElementsAndLists) {
  // Close() takes no name and ends the innermost open element, so the order of calls alone decides
  // the nesting.
  RequestData data;
  data.Open("rows");
  for (int i = 1; i <= 2; ++i)
    data.Open("row").Date("date", EncodeDate(2012, 3, i)).Amount("credit", 1250.5 * i).Close();
  data.Close().Close();  // one Close too many changes nothing
  // Items are joined with bare commas and escaped like other text, so "411<X>" becomes
  // 411&lt;X&gt;. An empty list gives an empty element.
  CommaList ids, credits, dates, codes;
  ids.Int(4).Int(17);
  credits.Amount(10).Amount(0.1 + 0.2);
  dates.Date(EncodeDate(2012, 3, 5)).Date(EncodeDate(2012, 4, 1));
  codes.Text("401DUP").Text("411<X>");
  data.List("bank_id", ids).List("bank_credit", credits).List("lettrage_date", dates)
      .List("code_of_contact", codes).List("none", CommaList());
  EXPECT_EQ(data.str(),
            "<rows><row><date>2012-03-01</date><credit>1250.5</credit></row>"
            "<row><date>2012-03-02</date><credit>2501</credit></row></rows>"
            "<bank_id>4,17</bank_id><bank_credit>10,0.3</bank_credit>"
            "<lettrage_date>2012-03-05,2012-04-01</lettrage_date>"
            "<code_of_contact>401DUP,411&lt;X&gt;</code_of_contact><none></none>");
  EXPECT_TRUE(data.Sendable()) << data.Problem();
  EXPECT_EQ(ids.size(), 2u);

  RequestData open;
  open.Open("Proposal").Open("jobs").Open("job").Int("id1", 3);
  // str() closes in its result whatever is still open, innermost first.
  EXPECT_EQ(open.str(), "<Proposal><jobs><job><id1>3</id1></job></jobs></Proposal>");
  RequestData whole;
  // Append takes the other writer's content in this closed form, so elements left open there can't
  // swallow what follows.
  whole.Int("id", 0).Append(open);
  EXPECT_EQ(whole.str(), "<id>0</id>" + open.str());
}

TEST(RequestData, ValuesThatCannotTravelAsGiven) {
  // Problem() gives the element's name, then the reason. A comma is refused only inside a list,
  // where it would split one item into two.
  const struct {
    const char* what;
    RequestData data;
    const char* problem;
  } cases[] = {
      {"amount not a number", RequestData().Amount("amount", std::nan("")), "amount: an amount that is not a number"},
      {"infinite amount", RequestData().Amount("vat", HUGE_VAL), "vat: an amount that is not a number"},
      {"year 10000", RequestData().Date("date1", DateTime(EncodeDate(9999, 12, 31).value + 1.0)),
       "date1: a date outside years 1 to 9999"},
      {"control character", RequestData().Text("comment", "a\x01" "b"), "comment: a control character"},
      {"comma inside a listed text", RequestData().List("acc", CommaList().Text("411,2")),
       "acc: a text holding a comma"},
      {"listed amount not a number", RequestData().List("debit", CommaList().Amount(1).Amount(NAN)),
       "debit: an amount that is not a number"},
      {"the first problem is named", RequestData().Amount("a", NAN).Text("b", "\x02"), "a: an amount that is not a number"},
      {"carried by Append", RequestData().Int("id", 1).Append(RequestData().Amount("x", NAN)),
       "x: an amount that is not a number"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.data.Sendable()) << c.what;
    EXPECT_EQ(c.data.Problem(), c.problem) << c.what;
  }
  // Tab and line breaks are ordinary text; the value is still written.
  RequestData fine;
  fine.Text("details", "line 1\r\nline 2\tend");
  EXPECT_TRUE(fine.Sendable());
  EXPECT_EQ(fine.str(), "<details>line 1\r\nline 2\tend</details>");
  // The unusable amount is written as 0, which looks like a real value, so a caller must ask
  // Sendable() before it sends str().
  RequestData flagged;
  flagged.Amount("amount", NAN);
  EXPECT_EQ(flagged.str(), "<amount>0</amount>");
}

// The envelope converts what the writer builds, and nothing else changes.
TEST(RequestData, TextReachesTheWireAsWindows1252) {
  Session s;
  s.loginName = "ana";
  s.loginPassword = "pw";
  const std::string body =
      BuildEnvelope(s, nullptr, 21, RequestData().Text("town", "Orl\xC3\xA9" "ans \xE2\x82\xAC & \xC5\x81\xC3\xB3" "d\xC5\xBA").str());
  // The euro sign becomes byte 80 and the accented letters E9 and F3. The two Polish letters that
  // Windows-1252 lacks become question marks, and the ampersand is escaped only once.
  EXPECT_NE(body.find("<town>Orl\xE9" "ans \x80 &amp; ?\xF3" "d?</town>"), std::string::npos) << body;
}

}  // namespace
}  // namespace velmora
