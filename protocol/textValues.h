#pragma once
// Reading plain values out of text, one rule for the whole program: what the
// user types, what the service sends, what the settings files hold.
#include <string_view>

namespace velmora {

// The text without the blanks and control characters around it (every byte
// up to the space: tabs, line ends, NULs), as login names and passwords have
// always been trimmed. The view points into text.
std::string_view Trim(std::string_view text);

// A whole decimal integer, optionally signed ("+" or "-", not both), with
// blanks around it tolerated: the service pads some values. False, and out
// untouched, for anything else or a value out of range.
bool ReadInteger(std::string_view text, int& out);
bool ReadInteger(std::string_view text, long long& out);

}  // namespace velmora
