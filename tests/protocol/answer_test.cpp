/*
 * Checks how a service answer is taken apart: ParseAnswerHeader finds the fields by their tags and
 * unpacks the gzip member inside the envelope, DecodePayload inflates one member, and the Base64
 * pair converts binary text. The tests build members and envelopes with the support helpers, then
 * damage or vary one thing at a time. Refusal is part of the contract: a damaged or oversized
 * member must give false and an empty output, so a caller cannot mistake leftovers for an answer.
 */
#include "protocol/answer.h"

#include <gtest/gtest.h>

#include "tests/support/gzipAnswer.h"

namespace velmora {
namespace {

using testing::GzipMember;
using testing::GzipOptions;
using testing::SuccessAnswer;

// The payload carries its own encoding declaration, and the tests expect these bytes back
// unchanged, declaration included.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><root><Clients/></root>";

TEST(AnswerHeader, TableOfEnvelopes) {
  const std::string member = GzipMember(kXml);
  // One envelope with the header expected from it. For refused texts only the ok flag is compared.
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int code;
    std::string errMsg;
    std::string data;
    int appVer;
    std::string appSum;
    bool functionalSupport;
  };
  // Code 0 needs a gzip element that can be unpacked, while another code needs an ErrMsg element,
  // which may be empty. Optional fields do not cause a refusal: a missing or malformed AppVer
  // reads as 0 and a missing AppSum as an empty text. Entities in the message stay as they were
  // sent. In the row with a stray code end, the first end tag is at position 0 and the start tag
  // at 7, so no value lies between them.
  const Case cases[] = {
      {"success with every field",
       SuccessAnswer(member, "<AppVer>206</AppVer><AppSum>0123456789ABCDEF0123456789ABCDEF</AppSum>"
                             "<FunctionalSupport>1</FunctionalSupport>"),
       true, 0, "", kXml, 206, "0123456789ABCDEF0123456789ABCDEF", true},
      {"missing AppVer and AppSum", SuccessAnswer(member), true, 0, "", kXml, 0, "", false},
      {"AppVer not a number", SuccessAnswer(member, "<AppVer>2.06</AppVer>"), true, 0, "", kXml, 0,
       "", false},
      {"FunctionalSupport 0", SuccessAnswer(member, "<FunctionalSupport>0</FunctionalSupport>"),
       true, 0, "", kXml, 0, "", false},
      {"code 0 without gzip element", "<Answer><Code>0</Code></Answer>", false, 0, "", "", 0, "",
       false},
      {"code 0, gzip element never closed",
       "<Answer><Code>0</Code><gzip><![CDATA[" + member + "</Answer>", false, 0, "", "", 0, "",
       false},
      {"error with message", "<Answer><Code>7</Code><ErrMsg>Mot de passe &amp; login</ErrMsg></Answer>",
       true, 7, "Mot de passe &amp; login", "", 0, "", false},
      {"error with empty message", "<Answer><Code>3</Code><ErrMsg></ErrMsg></Answer>", true, 3, "",
       "", 0, "", false},
      {"error without message", "<Answer><Code>3</Code></Answer>", false, 3, "", "", 0, "", false},
      {"negative code reads like an error", "<A><Code>-2</Code><ErrMsg>x</ErrMsg>" + SuccessAnswer(member) + "</A>",
       true, -2, "x", "", 0, "", false},
      {"negative code without message", "<Code>-1</Code>", false, -1, "", "", 0, "", false},
      {"no code", "<Answer><ErrMsg>x</ErrMsg></Answer>", false, 0, "", "", 0, "", false},
      {"code not a number", "<Code>zero</Code><ErrMsg>x</ErrMsg>", false, 0, "", "", 0, "", false},
      {"code empty", "<Code></Code><ErrMsg>x</ErrMsg>", false, 0, "", "", 0, "", false},
      {"code out of range", "<Code>99999999999</Code><ErrMsg>x</ErrMsg>", false, 0, "", "", 0, "",
       false},
      {"closing tag before opening tag", "</Code>1<Code>", false, 0, "", "", 0, "", false},
      // Each end tag is the first one of the whole text, not the first after
      // its start tag.
      {"stray code end before the code", "</Code><Code>0</Code>" + SuccessAnswer(member), false, 0,
       "", "", 0, "", false},
      {"stray message end before the message", "<Code>3</Code></ErrMsg><ErrMsg>x</ErrMsg>", false,
       3, "", "", 0, "", false},
      {"stray version end before the version",
       SuccessAnswer(member, "</AppVer><AppVer>206</AppVer></AppSum><AppSum>AB</AppSum>"), true, 0,
       "", kXml, 0, "", false},
      {"stray gzip end before the member", SuccessAnswer(member, "<x>]]></gzip></x>"), false, 0,
       "", "", 0, "", false},
      {"empty text", "", false, 0, "", "", 0, "", false},
  };
  for (const Case& c : cases) {
    // A fresh header for each row keeps a value parsed from one envelope from satisfying the next.
    TAnswerHeader h;
    EXPECT_EQ(ParseAnswerHeader(c.text, h), c.ok) << c.what;
    // After a refusal the header's content is left open, so nothing more is compared.
    if (!c.ok) continue;
    EXPECT_EQ(h.code, c.code) << c.what;
    EXPECT_EQ(h.errMsg, c.errMsg) << c.what;
    EXPECT_EQ(h.data, c.data) << c.what;
    EXPECT_EQ(h.appVer, c.appVer) << c.what;
    EXPECT_EQ(h.appSum, c.appSum) << c.what;
    EXPECT_EQ(h.functionalSupport, c.functionalSupport) << c.what;
  }
}

// The same header goes through two answers on purpose. The second is an error without a
// FunctionalSupport element, so the flag and the payload of the first would survive if parsing
// wrote only the fields it finds.
TEST(AnswerHeader, FunctionalSupportIsResetByEveryAnswer) {
  TAnswerHeader h;
  ASSERT_TRUE(ParseAnswerHeader(
      SuccessAnswer(GzipMember(kXml), "<FunctionalSupport>1</FunctionalSupport>"), h));
  ASSERT_TRUE(h.functionalSupport);
  ASSERT_TRUE(ParseAnswerHeader("<Code>4</Code><ErrMsg>no</ErrMsg>", h));
  EXPECT_FALSE(h.functionalSupport);
  EXPECT_TRUE(h.data.empty());
}

TEST(AnswerHeader, PayloadContainingTheCdataEndIsCutAndRefused) {
  // Stored blocks copy the payload as it is, so the terminator shows up inside
  // the member and the search stops there.
  const std::string xml = "<root><note>a ]]></gzip> b</note></root>";
  const std::string member = GzipMember(xml, {.level = 0});
  // Confirms the premise: if the terminator were not visible in the member, a refusal below would
  // have another cause.
  ASSERT_NE(member.find("]]></gzip>"), std::string::npos);
  TAnswerHeader h;
  EXPECT_FALSE(ParseAnswerHeader(SuccessAnswer(member), h));
}

TEST(DecodePayload, HeaderFieldsAreSkipped) {
  // Each option inserts an optional field between the fixed 10-byte gzip header and the deflate
  // data. The row with all four checks that they are skipped one after the other, since a wrong
  // step over one would misplace the rest.
  const struct {
    const char* what;
    GzipOptions options;
  } cases[] = {
      {"plain", {}},
      {"FNAME", {.name = "answer.xml"}},
      {"FCOMMENT", {.comment = "made by the service"}},
      {"FEXTRA", {.extra = std::string("AB\x04\x00zzzz", 8)}},
      {"FHCRC", {.headerCrc = true}},
      {"all four", {.name = "a", .comment = "b", .extra = "xyz", .headerCrc = true}},
      {"stored blocks", {.level = 0}},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(DecodePayload(GzipMember(kXml, c.options), out)) << c.what;
    EXPECT_EQ(out, kXml) << c.what;
  }
  // An empty payload is a success, not a failure, and it still has to replace what the output held
  // before.
  std::string out = "stale";
  EXPECT_TRUE(DecodePayload(GzipMember(""), out));
  EXPECT_EQ(out, "");
}

TEST(DecodePayload, DamagedMembersAreRefused) {
  // The one-letter name fixes the offsets used below: bytes 0 to 9 are the header, 10 is the
  // letter, 11 its terminator, and the deflate data starts at 12. Cutting at 11 therefore loses
  // just the terminator, and byte 14 falls inside the compressed data.
  const std::string good = GzipMember(kXml, {.name = "n"});
  // Works on a copy, so each row has exactly one changed byte.
  auto with = [&](size_t at, char byte) {
    std::string m = good;
    m[at] = byte;
    return m;
  };
  // The rows go through the trailer, the header and the data. Flag byte 0x28 is the name bit 0x08
  // plus the reserved bit 0x20. The row cut short drops the 4 bytes before the 8-byte trailer, so
  // checksum and length are still in place but the data is incomplete.
  const struct {
    const char* what;
    std::string member;
  } cases[] = {
      {"wrong CRC", GzipMember(kXml, {.crcDelta = 1})},
      {"wrong length", GzipMember(kXml, {.lengthDelta = -1})},
      {"length announcing 4 GiB", GzipMember(kXml, {.lengthDelta = -int(kXml.size()) - 1})},
      {"fewer than 10 bytes", good.substr(0, 9)},
      {"header only", good.substr(0, 10)},
      {"first magic byte", with(0, 0x1E)},
      {"second magic byte", with(1, 0x00)},
      {"not deflate", with(2, 0x07)},
      {"reserved flag bit", with(3, char(0x28))},
      {"name never terminated", good.substr(0, 11)},
      {"extra longer than the member", [] {
         std::string m = GzipMember(kXml, {.extra = "x"});
         m[10] = m[11] = char(0xFF);
         return m;
       }()},
      {"deflate data cut short", good.substr(0, good.size() - 12) + good.substr(good.size() - 8)},
      {"deflate data garbled", with(14, char(0xFF))},
  };
  for (const auto& c : cases) {
    // The old text must be gone after a refusal, including one made before any inflating starts.
    std::string out = "stale";
    EXPECT_FALSE(DecodePayload(c.member, out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(DecodePayload, LargeAnswerWithinTheLimits) {
  // About 6 MB of varied XML: above the ratio floor, compressed well under
  // the ratio limit, and far larger than its compressed size (many growths).
  std::string xml = "<root>";
  for (int i = 0; xml.size() < 6'000'000; ++i)
    xml += "<Bankflow><id>" + std::to_string(i * 7919) + "</id><label>VIR " +
           std::to_string(i * 104729 % 99991) + "</label></Bankflow>";
  xml += "</root>";
  const std::string member = GzipMember(xml);
  // Confirms that this payload lies under the limit; above it, a refusal would be the right result
  // and the test would prove nothing.
  ASSERT_LT(xml.size() / member.size(), kMaxPayloadRatio);
  std::string out;
  ASSERT_TRUE(DecodePayload(member, out));
  EXPECT_EQ(out, xml);
}

TEST(DecodePayload, InflationBombIsRefused) {
  // 64 MiB of zeros deflate to about 64 KiB: a ratio near 1000, far beyond any
  // answer. Refused without inflating it all, whatever the trailer claims.
  const std::string zeros(64u << 20, '\0');
  const std::string bomb = GzipMember(zeros);
  // The opposite premise: the member must really exceed the limit for its refusal to mean
  // anything.
  ASSERT_GT(zeros.size() / bomb.size(), kMaxPayloadRatio);
  std::string out;
  EXPECT_FALSE(DecodePayload(bomb, out));
  EXPECT_TRUE(out.empty());
  // The same bomb with a trailer that lies about its length.
  std::string lying = bomb;
  lying.replace(lying.size() - 4, 4, std::string("\x00\x10\x00\x00", 4));  // 1 MiB
  EXPECT_FALSE(DecodePayload(lying, out));
  TAnswerHeader h;
  // The limit must also hold when the member arrives inside an envelope, where the envelope is
  // refused as a whole.
  EXPECT_FALSE(ParseAnswerHeader(SuccessAnswer(bomb), h));
}

TEST(Base64, Rfc4648VectorsAndShortTexts) {
  // The last row covers bytes above 0x7F and an embedded zero, which is why its length is given:
  // FF FE 00 encodes to "//4A" and the remaining 80 to "gA==".
  const struct {
    std::string plain, encoded;
  } cases[] = {{"", ""},        {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00\x80", 4), "//4AgA=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    // Skips just the empty row, whose decoding is covered by the short texts below.
    if (c.encoded.size() > 3) {
      EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
    }
  }
  // Three characters or fewer decode to nothing, whatever they hold.
  for (const char* shortText : {"", "Z", "Zg", "Zm9"}) EXPECT_EQ(Base64Decode(shortText), "");
  // Line breaks inside stored notes are skipped.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
  // Every byte value goes through both directions. 256 is 85 groups of three plus one byte, so the
  // encoded text also ends in padding.
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

}  // namespace
}  // namespace velmora
