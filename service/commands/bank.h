#pragma once
// The running balance of a period's bank lines, kept by the bank commands
// and by the demo seed alike, and the days the client writes.
#include <string>
#include <string_view>

#include "service/storage.h"

namespace velmora {

// Sets the balance of each bank line of the period, in the order the lines
// are listed (date, then id), from `balance`, the balance before the first
// line; `balance` ends as the closing one.
bool RunningBalances(SqlConnection& conn, long long period, double& balance);

// "yyyy-mm-dd" naming a real day, as the client writes dates; out is the
// day as stored.
bool ReadRowDate(std::string_view text, std::string& out);

}  // namespace velmora
