/*
 * Feeds a table of texts to ParseServiceDate and compares the raw value with the expected one. The
 * second argument is the fallback: a text that is too short, or that does not give a real date and
 * time, returns it unchanged.
 */
#include "protocol/vdate.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ServiceDate, TextsReadAsTheServiceWritesThem) {
  // A fixed moment instead of the clock, so a fallback result can be compared exactly.
  const DateTime now = EncodeDateTime(2020, 2, 2, 8, 9, 10);
  struct Case {
    const char* text;
    DateTime expected;
  } cases[] = {
      {"2012-03-05", EncodeDate(2012, 3, 5)},
      {"2012-03-05 14:07", EncodeDate(2012, 3, 5)},        // 16 characters: the day only
      {"2012-03-05 14:07:0", EncodeDate(2012, 3, 5)},      // 18 characters
      {"2012-03-05 14:07:09", EncodeDateTime(2012, 3, 5, 14, 7, 9)},
      {"2012-03-05T14:07:09.123+01:00", EncodeDateTime(2012, 3, 5, 14, 7, 9)},
      {"2012/03/05", EncodeDate(2012, 3, 5)},              // separators are not examined
      {"0000-00-00", now},
      {"0000-00-00 00:00:00", now},
      {"", now},
      {"2012-3-5", now},
      {"2012-02-30", now},
      {"2012-13-01", now},
      {"abcd-ef-gh", now},
      {"2012-03-05 25:00:00", now},
      {"2012-03-05 1x:00:00", now},
      {"-012-03-05", now},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseServiceDate(c.text, now).value, c.expected.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace velmora
