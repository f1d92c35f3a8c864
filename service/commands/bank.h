#pragma once
// The running balance of a period's bank lines, kept by the bank commands
// and by the demo seed alike.
#include "service/storage.h"

namespace velmora {

// Sets the balance of each bank line of the period, in the order the lines
// are listed (date, then id), from `balance`, the balance before the first
// line; `balance` ends as the closing one.
bool RunningBalances(SqlConnection& conn, long long period, double& balance);

}  // namespace velmora
