// A statement is whatever file the user picks: its bytes must give lines or
// a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bank/statements.h"
#include "fuzz/statementChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::fuzzing::CheckStatementRead(velmora::ReadStatementOfx(bytes));
  return 0;
}
