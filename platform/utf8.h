#pragma once
#include <string>
#include <string_view>

namespace velmora {

// Appends one Unicode code point as UTF-8. The readers that decode escapes
// (RTF's \u, the workbook's _xHHHH_) build their text with it.
void AppendUtf8(std::string& out, unsigned codePoint);

// UTF-16 bytes (a pair of units for a code point above U+FFFF) as UTF-8; a
// lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace velmora
