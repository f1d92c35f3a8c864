#pragma once
// The answer envelope and its gzip payload. The envelope is read by plain text
// search; the payload is one gzip member inside a CDATA section.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

struct TAnswerHeader {
  int code = 0;                    // 0 success, anything else an error
  bool functionalSupport = false;  // a manager account signed in
  std::string errMsg;              // only when code is not 0
  std::string data;                // the inflated payload, only when code is 0
  int appVer = 0;                  // newest client build; 0 when missing
  std::string appSum;              // MD5 of the newest installer; "" when missing
};

// True when the envelope was read. False when there is no readable code, an
// error code without its message, a success without a gzip member, or a member
// that does not decode. Never throws.
bool ParseAnswerHeader(std::string_view text, TAnswerHeader& header);

// What one payload may inflate to. A member that would inflate past either
// limit is refused like a damaged one, so a hostile or broken answer costs a
// "parser error", never the memory of the machine. The largest real answers
// (a whole fiscal period of documents, bank lines and journal) stay far below
// both.
inline constexpr size_t kMaxPayloadBytes = 256u * 1024u * 1024u;  // absolute: 256 MiB
// Inflated size / compressed size. Answer XML compresses 5 to 30 times;
// deflate itself cannot pass about 1032, which only a bomb approaches.
inline constexpr size_t kMaxPayloadRatio = 250;
// Outputs up to this size are allowed whatever the ratio: small members of
// very repetitive XML legitimately compress far better than large ones.
inline constexpr size_t kPayloadRatioFloor = 4u * 1024u * 1024u;

// Inflates one gzip member (RFC 1952: header, optional fields, raw deflate,
// CRC-32 and length). False, with out emptied, when the member is not valid or
// exceeds the limits above.
bool DecodePayload(std::string_view bytes, std::string& out);

// Base64 (RFC 4648, standard alphabet, "=" padding) over 8-bit strings.
std::string Base64Encode(std::string_view bytes);
// A text of 3 characters or fewer decodes to "". Characters outside the
// alphabet are skipped; decoding stops at the first "=".
std::string Base64Decode(std::string_view text);

}  // namespace velmora
