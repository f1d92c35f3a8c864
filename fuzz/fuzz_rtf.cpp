// The what's-new text comes from the service; whatever it holds must turn
// into HTML or an error, never a crash or an unbounded result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string html, error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (velmora::RtfToHtml(text, html, error)) {
    // Every input byte yields a bounded amount of markup.
    if (html.size() > 64 * size + 64) __builtin_trap();
  }
  return 0;
}
