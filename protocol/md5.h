#pragma once
// MD5 (RFC 1321) as a write-only byte stream. Every request signature is the
// MD5 of "<command>:<password>:<timestamp>", and the update checksum is the
// MD5 of an installer file; both feed bytes in and take a digest out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class TMd5Stream {
 public:
  TMd5Stream();

  // Stream interface. Write adds every byte and returns the count taken (0
  // adds nothing); Read never yields anything; Seek reports how many bytes
  // were taken since the last reset, whatever it is asked.
  size_t Write(const void* buffer, size_t count);
  size_t Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  size_t Read(void* buffer, size_t count);
  uint64_t Seek(int64_t offset, int origin);

  void AddByte(uint8_t byte);
  // Pads, appends the length in bits and returns the four chaining words as
  // 16 bytes. Always leaves the stream reset, so each digest covers only what
  // was written since the previous one.
  std::array<uint8_t, 16> Finish();
  // Finish, as a 16-byte string.
  std::string Digest();
  void Reset();

 private:
  void ProcessBlock();

  uint32_t state_[4];
  uint8_t buffer_[64];
  size_t bufferCount_ = 0;
  uint64_t blockCount_ = 0;
};

// The MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string DigestHex(std::string_view bytes);

// 16 raw bytes as 32 lower-case hexadecimal digits.
std::string HexLower(std::string_view raw);

}  // namespace velmora
