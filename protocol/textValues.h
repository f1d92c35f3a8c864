#pragma once
// Reading plain values out of text, one rule for the whole program: what the
// user types, what the service sends, what the settings files hold. Inline:
// the parser reads millions of values through them.
#include <charconv>
#include <string_view>
#include <system_error>

namespace velmora {

// The text without the blanks and control characters around it (every byte
// up to the space: tabs, line ends, NULs), as login names and passwords have
// always been trimmed. The view points into text.
inline std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal integer, optionally signed ("+" or "-", not both), with
// blanks around it tolerated: the service pads some values. False, and out
// untouched, for anything else or a value out of range.
template <class Integer>
bool ReadInteger(std::string_view text, Integer& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  Integer value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

}  // namespace velmora

namespace velmora {

// A plain decimal number that is 0 or more, the whole trimmed text of it:
// digits with at most one point ("12", "12.50", ".5"); no sign, exponent,
// comma or grouping blank. A unit price is typed and kept so.
inline bool IsPlainDecimal(std::string_view text) {
  text = Trim(text);
  bool digits = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits = true;
    else if (c == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

}  // namespace velmora
