// ParseAnswerHeader over arbitrary answer texts, and through it DecodePayload.
// The input is also tried as a bare gzip member, so the fuzzer reaches the
// member reader without first having to find the envelope around it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  velmora::TAnswerHeader header;
  velmora::ParseAnswerHeader(text, header);
  std::string out;
  velmora::DecodePayload(text, out);
  return 0;
}
