// A statement is whatever file the user picks: its bytes must give lines or
// a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bank/statements.h"
#include "fuzz/statementChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::fuzzing::CheckStatementRead(velmora::ReadStatementCsv(bytes));
  // The preview lets the user put any column anywhere and change the marks.
  if (size < 2) return 0;
  velmora::CsvLayout layout = velmora::GuessCsvLayout(bytes.substr(2));
  layout.dateColumn = data[0] & 3;
  layout.labelColumn = (data[0] >> 2) & 3;
  layout.debitColumn = (data[0] >> 4) & 3;
  layout.creditColumn = static_cast<int>((data[0] >> 6) & 3) - 1;
  layout.commentColumn = static_cast<int>(data[1] & 3) - 1;
  layout.dateOrder = static_cast<velmora::DateOrder>((data[1] >> 2) % 3);
  layout.decimalMark = data[1] & 0x10 ? '.' : ',';
  layout.firstDataLine = (data[1] >> 5) & 7;
  velmora::fuzzing::CheckStatementRead(velmora::ReadStatementCsv(bytes.substr(2), layout));
  return 0;
}
