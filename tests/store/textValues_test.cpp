#include "protocol/textValues.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// The one integer reader of the program: the answer envelope, the parser,
// the layout settings file and the service's requests all read through it.
TEST(TextValues, WholeIntegers) {
  struct Case {
    std::string text;
    bool intOk;
    int intValue;
    bool longOk;
    long long longValue;
  } cases[] = {
      {"42", true, 42, true, 42},
      {" -7\t\r\n", true, -7, true, -7},
      {"+3", true, 3, true, 3},
      {std::string("\x01 9\0", 4), true, 9, true, 9},
      {"+-5", false, 0, false, 0},
      {"-+5", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"   ", false, 0, false, 0},
      {"1.5", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"12 3", false, 0, false, 0},
      {"2147483648", false, 0, true, 2147483648LL},
      {"-9223372036854775809", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    int i = -1;
    long long l = -1;
    EXPECT_EQ(ReadInteger(c.text, i), c.intOk) << '"' << c.text << '"';
    EXPECT_EQ(i, c.intOk ? c.intValue : -1) << "untouched on failure: \"" << c.text << '"';
    EXPECT_EQ(ReadInteger(c.text, l), c.longOk) << '"' << c.text << '"';
    EXPECT_EQ(l, c.longOk ? c.longValue : -1) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace velmora
