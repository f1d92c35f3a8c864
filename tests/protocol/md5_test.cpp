/*
 * Checks the MD5 code against published digests, against OpenSSL on random bytes, and through the
 * stream class when the text arrives in pieces. The random generator has a fixed seed, so a
 * failure repeats on the next run with the same bytes.
 */
#include "protocol/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

namespace velmora {
namespace {

// An independent MD5 to compare with.
std::string OpenSslMd5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // EVP_Digest sets len to the digest's real size, 16 bytes for MD5, so the larger buffer's tail
  // stays out of the hex text.
  EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
  return HexLower(std::string_view(reinterpret_cast<const char*>(digest), len));
}

TEST(Md5, Rfc1321TestSuite) {
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestHex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, AgreesWithOpenSslAcrossBlockBoundaries) {
  // Every length from 0 to 300 crosses the padding cases (55, 56, 63, 64...);
  // bytes above 0x7F check that nothing is sign-extended.
  std::mt19937 rng(1321);
  std::string data;
  // The comparison comes before the append, so the first round hashes the empty string and the
  // last one 300 bytes.
  for (size_t len = 0; len <= 300; ++len) {
    EXPECT_EQ(DigestHex(data), OpenSslMd5Hex(data)) << "length " << len;
    data += char(rng() & 0xFF);
  }
  std::string big(1 << 20, '\0');
  for (auto& c : big) c = char(rng() & 0xFF);
  EXPECT_EQ(DigestHex(big), OpenSslMd5Hex(big));
}

TEST(Md5, StreamWritesInPiecesAndResetsOnDigest) {
  const std::string text = "The quick brown fox jumps over the lazy dog, twice over, to pass one block.";
  TMd5Stream md5;
  EXPECT_EQ(md5.Write(text.data(), 0), 0u);
  // The 75 characters go in as ten pieces of 7 and a last one of 5, which substr clips; no piece
  // ends at byte 64, so one must be split between two blocks.
  for (size_t i = 0; i < text.size(); i += 7) md5.Write(std::string_view(text).substr(i, 7));
  // Seek(0, 0) reports the count of bytes written so far.
  EXPECT_EQ(md5.Seek(0, 0), text.size());
  char sink[4];
  EXPECT_EQ(md5.Read(sink, sizeof sink), 0u);
  EXPECT_EQ(HexLower(md5.Digest()), OpenSslMd5Hex(text));
  // The digest left the stream reset: the next one covers only new bytes.
  EXPECT_EQ(md5.Seek(0, 0), 0u);
  md5.Write("abc");
  EXPECT_EQ(HexLower(md5.Digest()), "900150983cd24fb0d6963f7d28e17f72");
  // With nothing written since the last digest, the result is that of empty input.
  EXPECT_EQ(HexLower(md5.Digest()), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace velmora
