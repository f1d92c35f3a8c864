/*
 * Spells typed values as the XML fragments of a request body. The free functions write a single
 * value, CommaList joins several into the content of one element, and RequestData wraps each
 * spelling in tags. A value that cannot travel does not stop the writing: something still goes out
 * in its place, and the first reason stays in problem_. List and Append carry that reason up into
 * the data that takes them.
 */
#include "protocol/requestData.h"

#include <charconv>
#include <cmath>

namespace velmora {

namespace {

constexpr std::string_view kNoDate = "0000-00-00";

// C0 controls other than tab, line feed and carriage return: XML 1.0 has no
// way to carry them, not even as character references.
bool IsForbiddenControl(char c) {
  // Where char is signed, the bytes of a UTF-8 multibyte character are negative and would pass as
  // below 0x20 without the cast.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

bool HasForbiddenControl(std::string_view text) {
  for (char c : text)
    if (IsForbiddenControl(c)) return true;
  return false;
}

bool IsWritableDate(DateTime d) {
  int y, m, dd;
  // The zero date passes because RequestDate has a spelling for it; of the decoding only its
  // success counts.
  return d.IsZero() || DecodeDate(d, y, m, dd);
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is fine for UTF-8, whose multibyte sequences hold no ASCII byte. Text must
  // come here once only: a second pass turns "&amp;" into "&amp;amp;".
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string RequestAmount(double x) {
  // Zero first: its sign is not written, and -0.0 would keep it.
  if (!std::isfinite(x) || x == 0.0) return "0";
  // 15 significant digits, correctly rounded and free of the locale:
  // "-d.dddddddddddddde+XX".
  char buf[32];
  // One digit before the point and 14 after make the 15. The longest result, with sign and a
  // three-digit exponent, is 22 characters, so buf always suffices.
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = sci.find('e');
  const bool negative = sci.front() == '-';
  // 1250.5 arrives as "1.25050000000000e+03" and leaves digits "12505" with exponent 3.
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::string_view exp = sci.substr(e + 1);
  // from_chars accepts a minus but no plus; with the plus left in, exponent would stay 0.
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);

  std::string out;
  if (negative) out += '-';
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) {
    out += "0.";
    // 0.00001 has digits "1" and exponent -5: four zeros, then the digit.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent >= n - 1) {
    out += digits;
    // 1e15 has the single digit "1", so 15 zeros follow.
    out.append(static_cast<size_t>(exponent - (n - 1)), '0');
  } else {
    // Here exponent lies between 0 and n - 2, so both sides of the point get a digit: "12505" with
    // exponent 3 splits into "1250" and "5".
    out.append(digits, 0, static_cast<size_t>(exponent) + 1);
    out += '.';
    out.append(digits, static_cast<size_t>(exponent) + 1);
  }
  return out;
}

std::string RequestDate(DateTime d) {
  std::string text = ToIsoDate(d);
  return text.empty() ? std::string(kNoDate) : text;
}

std::string RequestDateTime(DateTime d) {
  std::string text = ToIsoDateTime(d);
  // Returning here also keeps the index below within the text.
  if (text.empty()) return std::string(kNoDate) + " 00:00:00";
  text[10] = ' ';  // the service separates the time by a blank, not ISO's T
  return text;
}

// --- CommaList ---

void CommaList::Next() {
  // Counts values instead of testing text_, so an empty text keeps its place: "" followed by 5
  // gives ",5".
  if (count_++ > 0) text_ += ',';
}

CommaList& CommaList::Int(long long value) {
  Next();
  text_ += std::to_string(value);
  return *this;
}

CommaList& CommaList::Amount(double value) {
  if (problem_.empty() && !std::isfinite(value)) problem_ = "an amount that is not a number";
  Next();
  text_ += RequestAmount(value);
  return *this;
}

CommaList& CommaList::Date(DateTime value) {
  if (problem_.empty() && !IsWritableDate(value)) problem_ = "a date outside years 1 to 9999";
  Next();
  text_ += RequestDate(value);
  return *this;
}

CommaList& CommaList::Text(std::string_view utf8) {
  if (problem_.empty() && utf8.find(',') != std::string_view::npos) problem_ = "a text holding a comma";
  if (problem_.empty() && HasForbiddenControl(utf8)) problem_ = "a control character";
  Next();
  text_ += XmlEscape(utf8);
  return *this;
}

// --- RequestData ---

void RequestData::Element(std::string_view name, std::string_view value) {
  // Writes value as it stands, so it must already be escaped.
  text_ += '<';
  text_ += name;
  text_ += '>';
  text_ += value;
  text_ += "</";
  text_ += name;
  text_ += '>';
}

void RequestData::Flag(std::string_view name, std::string_view reason) {
  if (!problem_.empty()) return;
  problem_.assign(name);
  problem_ += ": ";
  problem_ += reason;
}

RequestData& RequestData::Text(std::string_view name, std::string_view utf8) {
  if (HasForbiddenControl(utf8)) Flag(name, "a control character");
  Element(name, XmlEscape(utf8));
  return *this;
}

RequestData& RequestData::Int(std::string_view name, long long value) {
  Element(name, std::to_string(value));
  return *this;
}

RequestData& RequestData::Amount(std::string_view name, double value) {
  if (!std::isfinite(value)) Flag(name, "an amount that is not a number");
  Element(name, RequestAmount(value));
  return *this;
}

RequestData& RequestData::Bool(std::string_view name, bool value) {
  Element(name, value ? "1" : "0");
  return *this;
}

RequestData& RequestData::Date(std::string_view name, DateTime value) {
  if (!IsWritableDate(value)) Flag(name, "a date outside years 1 to 9999");
  Element(name, RequestDate(value));
  return *this;
}

RequestData& RequestData::DateAndTime(std::string_view name, DateTime value) {
  if (!IsWritableDate(value)) Flag(name, "a date outside years 1 to 9999");
  Element(name, RequestDateTime(value));
  return *this;
}

RequestData& RequestData::List(std::string_view name, const CommaList& list) {
  // The list knows only the reason; Flag puts the element's name before it.
  if (!list.problem_.empty()) Flag(name, list.problem_);
  Element(name, list.str());
  return *this;
}

RequestData& RequestData::Open(std::string_view name) {
  text_ += '<';
  text_ += name;
  text_ += '>';
  // Keeps its own copy of the name, since the end tag may be written after the caller's text is
  // gone.
  open_.emplace_back(name);
  return *this;
}

RequestData& RequestData::Close() {
  if (open_.empty()) return *this;
  text_ += "</" + open_.back() + '>';
  open_.pop_back();
  return *this;
}

RequestData& RequestData::Append(const RequestData& other) {
  // str() closes what other left open, while this object's own open elements stay open around the
  // added content.
  text_ += other.str();
  if (!other.problem_.empty() && problem_.empty()) problem_ = other.problem_;
  return *this;
}

std::string RequestData::str() const {
  // Closes on a copy, innermost first, so writing can go on afterwards.
  std::string out = text_;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) out += "</" + *it + '>';
  return out;
}

}  // namespace velmora
