#pragma once
// The inner content of a request's <data> element, written one value at a
// time so that every screen spells values the way the service reads them:
// free texts escaped, integers in decimal, amounts as plain decimals with a
// point, dates as the service writes its own, booleans as 0 or 1 and lists
// joined by commas. The result is UTF-8 XML without line breaks; the envelope
// turns the whole document into the wire's Windows-1252 bytes.
//
//   RequestData data;
//   data.Int("id", 0).Text("legalName", name).Amount("amount", 1250.5)
//       .Date("date", day).Bool("avoir", true);
//   channel.SendCommand(21, data.str());
#include <string>
#include <string_view>
#include <vector>

#include "protocol/vdate.h"

namespace velmora {

// Replaces " & ' < > by their entities; every other character is copied.
// Every free text a screen puts into a command's data goes through it.
std::string XmlEscape(std::string_view text);

// An amount as requests carry it: rounded to 15 significant digits, trailing
// zeros dropped, a point as decimal separator, never an exponent and never a
// sign on zero ("0.3" for 0.1 + 0.2, "1250.5", "1000000000000000" for 1e15,
// "0.00001"). "0" for a value that is not a finite number.
std::string RequestAmount(double x);

// "yyyy-mm-dd". The zero date, the store's "no date", is written as the
// service writes it, "0000-00-00"; so is a value outside years 1..9999.
std::string RequestDate(DateTime d);
// "yyyy-mm-dd hh:mm:ss" (seconds truncated), the service's date with a time;
// "0000-00-00 00:00:00" where RequestDate gives "0000-00-00".
std::string RequestDateTime(DateTime d);

// The values of one list element, joined by commas ("4,17,23"). Values are
// written as RequestData writes single ones.
class CommaList {
 public:
  CommaList& Int(long long value);
  CommaList& Amount(double value);
  CommaList& Date(DateTime value);
  // A text holding a comma cannot be told apart from two values: it makes the
  // request data that takes the list unsendable.
  CommaList& Text(std::string_view utf8);

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  const std::string& str() const { return text_; }

 private:
  friend class RequestData;
  void Next();
  std::string text_;
  size_t count_ = 0;
  std::string problem_;  // why a value cannot travel as given; "" when all can
};

class RequestData {
 public:
  // <name>escaped text</name>
  RequestData& Text(std::string_view name, std::string_view utf8);
  RequestData& Int(std::string_view name, long long value);
  // RequestAmount; a value that is not a finite number makes the data unsendable.
  RequestData& Amount(std::string_view name, double value);
  // 1 or 0.
  RequestData& Bool(std::string_view name, bool value);
  // RequestDate / RequestDateTime; a value outside years 1..9999 (other than
  // the zero date) makes the data unsendable.
  RequestData& Date(std::string_view name, DateTime value);
  RequestData& DateAndTime(std::string_view name, DateTime value);
  RequestData& List(std::string_view name, const CommaList& list);

  // An element holding elements (<rows><row>...</row></rows>): Open writes the
  // start tag, Close the end tag of the innermost element still open (nothing
  // when none is).
  RequestData& Open(std::string_view name);
  RequestData& Close();
  // The elements another writer built, as they are.
  RequestData& Append(const RequestData& other);

  // The data written so far, with every element still open closed.
  std::string str() const;
  bool empty() const { return text_.empty(); }

  // False once a value could not be written as the service would read it
  // back: an amount that is not a number, a date outside years 1..9999, a
  // text with a control character XML cannot carry (tab and line breaks can),
  // a list text holding a comma. What was written stands; a sender checks
  // this before sending and tells the user what Problem() names.
  bool Sendable() const { return problem_.empty(); }
  // "element: reason" for the first value that could not be written as given.
  const std::string& Problem() const { return problem_; }

 private:
  void Element(std::string_view name, std::string_view value);
  void Flag(std::string_view name, std::string_view reason);
  std::string text_;
  std::vector<std::string> open_;
  std::string problem_;
};

}  // namespace velmora
