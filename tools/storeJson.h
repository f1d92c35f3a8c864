#pragma once
// What a client would hold after an answer, in a form support can read: the
// store as JSON, a count per list, and the parser entry the main window runs
// for each command's answer. GUI-free.
#include <string>
#include <string_view>

#include "protocol/store.h"

namespace velmora {

// Every list and single value of the store as one JSON object. Keys are the
// record fields' and lists' own names; dates are ISO 8601 text ("" for no
// date); derived lists give the ids of the records they refer to. Passwords
// are masked.
std::string StoreToJson(const Store& store);

// One line per list: its name, a blank, its count.
std::string StoreSummary(const Store& store);

// Runs, on the answer's payload, the parser entry the main window runs for
// that command (managerAnswer: command 1 answered for a functional support),
// after emptying the lists it empties. False when the entry fails or the
// command's answer carries nothing to parse.
bool RunEntryForCommand(Store& store, int command, bool managerAnswer, std::string_view payload);

}  // namespace velmora
