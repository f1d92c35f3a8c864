/*
 * Turns a stream of bytes into a 16-byte MD5 digest, and raw bytes into hexadecimal text. Input
 * gathers in a 64-byte buffer; each time it fills, the block is mixed into four state words and
 * the buffer starts over. Finish sends its padding down the same path, reads the digest from the
 * state and resets, so one object can serve several messages in turn.
 */
#include "protocol/md5.h"

#include <cstring>

namespace velmora {

namespace {

constexpr uint32_t kInit[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// Per-round shift amounts and the sine table of RFC 1321.
constexpr uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay between 1 and 31, because shifting a 32-bit value by 32 is undefined; kShift runs
// from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

TMd5Stream::TMd5Stream() { Reset(); }

void TMd5Stream::Reset() {
  std::memcpy(state_, kInit, sizeof state_);
  std::memset(buffer_, 0, sizeof buffer_);
  bufferCount_ = 0;
  blockCount_ = 0;
}

size_t TMd5Stream::Write(const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i) AddByte(bytes[i]);
  return count;
}

size_t TMd5Stream::Read(void*, size_t) { return 0; }

uint64_t TMd5Stream::Seek(int64_t, int) { return blockCount_ * 64 + bufferCount_; }

void TMd5Stream::AddByte(uint8_t byte) {
  buffer_[bufferCount_++] = byte;
  if (bufferCount_ == 64) {
    ProcessBlock();
    bufferCount_ = 0;
    ++blockCount_;
  }
}

void TMd5Stream::ProcessBlock() {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Assembling by shifts makes the first byte the lowest on any host: 01 02 03 04 gives
    // 0x04030201.
    m[i] = uint32_t(buffer_[i * 4]) | uint32_t(buffer_[i * 4 + 1]) << 8 |
           uint32_t(buffer_[i * 4 + 2]) << 16 | uint32_t(buffer_[i * 4 + 3]) << 24;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // The multipliers 5, 3 and 7 are odd, so each round uses all 16 words once; here i = 16, 17,
      // 18 pick words 1, 6, 11.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Computed before the four variables move along, because it needs the old a and b.
    const uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

std::array<uint8_t, 16> TMd5Stream::Finish() {
  // Taken before padding, since AddByte counts padding bytes too. A 3-byte message gives 24 bits,
  // and 0x80, 52 zeros and 8 length bytes complete its block; a 56-byte message spills into a
  // second block.
  const uint64_t bits = (blockCount_ * 64 + bufferCount_) * 8;
  AddByte(0x80);
  while (bufferCount_ != 56) AddByte(0);
  // The eighth length byte fills the buffer, so the last block is mixed in before state_ is read
  // below.
  for (int i = 0; i < 8; ++i) AddByte(uint8_t(bits >> (8 * i)));
  std::array<uint8_t, 16> out{};
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 4; ++i) out[w * 4 + i] = uint8_t(state_[w] >> (8 * i));
  Reset();
  return out;
}

std::string TMd5Stream::Digest() {
  const auto raw = Finish();
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

std::string HexLower(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(raw.size() * 2);
  // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before kDigits.
  for (unsigned char c : raw) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string DigestHex(std::string_view bytes) {
  TMd5Stream md5;
  md5.Write(bytes);
  return HexLower(md5.Digest());
}

}  // namespace velmora
