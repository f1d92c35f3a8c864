/*
 * Trims text and reads whole signed integers from it; both ReadInteger overloads share ReadWhole,
 * which sets out only on success.
 */
#include "protocol/textValues.h"

#include <charconv>

namespace velmora {
namespace {

// Without the cast, bytes above 127 would be negative where char is signed and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

template <class T>
bool ReadWhole(std::string_view text, T& out) {
  text = Trim(text);
  // from_chars takes no leading plus, so it is removed here; "+-5" must then be refused or it
  // would read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  if (text.empty()) return false;
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool ReadInteger(std::string_view text, int& out) { return ReadWhole(text, out); }
bool ReadInteger(std::string_view text, long long& out) { return ReadWhole(text, out); }

}  // namespace velmora
