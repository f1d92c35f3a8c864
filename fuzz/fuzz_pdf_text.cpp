// The PDF text reader over hostile files: the service runs it on every
// invoice sent, under the subscriber's numbering lock.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/pdfText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pdf(reinterpret_cast<const char*>(data), size);
  velmora::PdfShowsWord(pdf, "42");
  return 0;
}
