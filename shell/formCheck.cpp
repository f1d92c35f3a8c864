/*
 * Collects the problems of a form in the order they are added and turns them into one text or into
 * warnings; it also reads typed amounts. ToWarnings replaces whatever the warnings list held, even
 * when there are no problems.
 */
#include "shell/formCheck.h"

#include <charconv>
#include <cmath>

namespace velmora {

bool FormCheck::Require(bool ok, MessagePair message, const void* field) {
  if (!ok) Add(message, field);
  return ok;
}

void FormCheck::Add(MessagePair message, const void* field, std::string detail, int kind) {
  problems_.push_back(FormProblem{message, std::move(detail), field, kind});
}

const void* FormCheck::firstField() const {
  for (const FormProblem& p : problems_)
    if (p.field != nullptr) return p.field;
  return nullptr;
}

std::string FormCheck::Text(int languageIndex) const {
  std::string out;
  for (const FormProblem& p : problems_) {
    if (!out.empty()) out += '\n';
    out += p.Text(languageIndex);
  }
  return out;
}

void FormCheck::ToWarnings(int languageIndex) const {
  ClearWarnings();
  for (const FormProblem& p : problems_) AddWarning(p.kind, p.Text(languageIndex));
}

// The characters are checked by hand before from_chars converts them: "1 234.50" becomes "1234.50"
// and reads as 1234.5, while "-", "." and "1.2.3" are refused.
bool ReadAmountText(std::string_view text, double& value) {
  std::string digits;
  for (char c : text)
    if (c != ' ') digits.push_back(c);
  if (digits.empty()) {
    value = 0;
    return true;
  }
  size_t i = 0;
  if (digits[i] == '-' || digits[i] == '+') ++i;
  bool seenDigit = false, seenPoint = false;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return false;
    }
  }
  if (!seenDigit) return false;
  // from_chars takes a leading minus but no plus, so the plus is stepped over.
  const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
  double read = 0;
  const auto [end, ec] = std::from_chars(first, digits.data() + digits.size(), read, std::chars_format::fixed);
  // A number too large for a double is refused here, with value still untouched.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace velmora
