#pragma once
#include <string>

namespace velmora {

// Appends one Unicode code point as UTF-8. The readers that decode escapes
// (RTF's \u, the workbook's _xHHHH_) build their text with it.
void AppendUtf8(std::string& out, unsigned codePoint);

}  // namespace velmora
