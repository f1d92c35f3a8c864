#pragma once
// What every statement reader promises whatever the bytes: either every line
// or none with an error that says why; texts in UTF-8; amounts finite,
// positive and in cents; dates real; and each line read is found again as a
// duplicate once the store holds it.
#include <cmath>
#include <memory>

#include "bank/statements.h"
#include "protocol/cp1252.h"
#include "protocol/store.h"

namespace velmora::fuzzing {

inline bool InCents(double x) { return std::isfinite(x) && x >= 0 && std::fabs(x * 100 - std::round(x * 100)) < 1e-6 * (1 + x); }

inline void CheckStatementRead(const StatementRead& read) {
  if (!read.ok) {
    if (!read.lines.empty() || read.error.en.empty() || read.error.fr.empty() || read.error.line < 0) __builtin_trap();
    if (!IsValidUtf8(read.error.en) || !IsValidUtf8(read.error.fr)) __builtin_trap();
    return;
  }
  Store store;
  int previous = 0;
  for (const StatementLine& line : read.lines) {
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(line.date1, y, m, d)) __builtin_trap();
    if (!InCents(line.debit) || !InCents(line.credit)) __builtin_trap();
    if (!IsValidUtf8(line.label) || !IsValidUtf8(line.comment)) __builtin_trap();
    if (line.sourceLine < previous) __builtin_trap();
    previous = line.sourceLine;
    auto b = std::make_unique<TBankflow>();
    b->id = static_cast<int>(store.bankflowList.size()) + 1;
    b->date1 = line.date1;
    b->label = line.label;
    b->debit = line.debit;
    b->credit = line.credit;
    store.bankflowList.push_back(std::move(b));
  }
  std::vector<StatementLine> again = read.lines;
  if (FlagProbableDuplicates(store, again) != static_cast<int>(again.size())) __builtin_trap();
}

}  // namespace velmora::fuzzing
