#pragma once
// The validation of an edit form: every problem found, in the order the form
// checks its fields, each a message pair (with an optional text after it,
// such as a list of field names) and the field to go back to. The form shows
// them in its own label or, through the warnings list, in the warnings
// panel; nothing is sent while there is one.
#include <string>
#include <string_view>
#include <vector>

#include "shell/langDesc.h"
#include "shell/warnings.h"

namespace velmora {

// The request could not start (another exchange runs, or the session may
// not send it); what the user typed stays.
inline constexpr MessagePair msgRequestNotSent{"The request could not be sent; please try again.",
                                               "La demande n'a pas pu être envoyée ; veuillez réessayer."};

struct FormProblem {
  MessagePair message;
  std::string detail;           // appended to the message as it is
  const void* field = nullptr;  // the form's widget to go back to; none when null
  int kind = kWarningKindError;

  std::string Text(int languageIndex) const { return std::string(message[languageIndex]) + detail; }
};

class FormCheck {
 public:
  // Records the problem when ok is false; returns ok, so that checks read
  // as conditions.
  bool Require(bool ok, MessagePair message, const void* field = nullptr);
  void Add(MessagePair message, const void* field = nullptr, std::string detail = {}, int kind = kWarningKindError);

  bool passed() const { return problems_.empty(); }
  const std::vector<FormProblem>& problems() const { return problems_; }
  // The field of the first problem that names one; null for none.
  const void* firstField() const;

  // The problems, one per line.
  std::string Text(int languageIndex) const;
  // The warnings list emptied, then one warning per problem, in order.
  void ToWarnings(int languageIndex) const;

 private:
  std::vector<FormProblem> problems_;
};

// An amount as typed: blanks ignored (the thousands groups of FormatAmount),
// "." as decimal separator, an optional sign; an empty text is 0. False for
// anything else, the value then unchanged.
bool ReadAmountText(std::string_view text, double& value);

}  // namespace velmora
