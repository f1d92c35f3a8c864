#include "service/requestGate.h"

#include <cctype>

#include "protocol/textValues.h"

namespace velmora {

namespace {

bool PlainDecimal(std::string_view text, size_t& out) {
  // 19 digits always fit a 64-bit size; no sign, no blanks, no hex.
  if (text.empty() || text.size() > 19) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  out = static_cast<size_t>(v);
  return true;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Walks the envelope's opening: the declaration, <Request>, then simple
// elements up to <data> or </Request>.
class HeadReader {
 public:
  explicit HeadReader(std::string_view text) : s_(text) {}

  bool AtEnd() const { return p_ >= s_.size(); }
  void SkipBlanks() {
    while (p_ < s_.size() && Blank(s_[p_])) ++p_;
  }
  bool Take(std::string_view what) {
    if (s_.substr(p_, what.size()) != what) return false;
    p_ += what.size();
    return true;
  }
  bool Peek(std::string_view what) const { return s_.substr(p_, what.size()) == what; }
  // Past the next occurrence of what.
  bool SkipPast(std::string_view what) {
    const size_t at = s_.find(what, p_);
    if (at == std::string_view::npos) return false;
    p_ = at + what.size();
    return true;
  }
  std::string_view Name() {
    const size_t from = p_;
    while (p_ < s_.size() && NameChar(s_[p_])) ++p_;
    return s_.substr(from, p_ - from);
  }
  // The rest of a start tag: blanks, then ">" (false) or "/>" (true: empty).
  // Attributes are not part of the client's header elements.
  bool EndOfStartTag(bool& empty) {
    SkipBlanks();
    empty = Take("/");
    return Take(">");
  }
  std::string_view TextUpToTag() {
    const size_t from = p_;
    while (p_ < s_.size() && s_[p_] != '<') ++p_;
    return s_.substr(from, p_ - from);
  }

 private:
  std::string_view s_;
  size_t p_ = 0;
};

bool IsHexSignature(std::string_view text) {
  text = Trim(text);
  if (text.size() != 32) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

BodyVerdict JudgeBody(BodyKind kind, bool hasContentLength, std::string_view contentLength, bool hasTransferEncoding,
                      const BodyCaps& caps) {
  BodyVerdict v;
  size_t length = 0;
  if (kind == BodyKind::kNone) {
    if (hasTransferEncoding || (hasContentLength && (!PlainDecimal(contentLength, length) || length != 0)))
      v.status = 400;
    return v;
  }
  if (hasTransferEncoding || !hasContentLength) {
    v.status = 411;
    return v;
  }
  if (!PlainDecimal(contentLength, length)) {
    v.status = 400;
    return v;
  }
  const size_t cap = kind == BodyKind::kUpload ? caps.upload : kind == BodyKind::kForm ? caps.form : caps.command;
  if (length > cap) {
    v.status = 413;
    return v;
  }
  v.length = length;
  return v;
}

HeadVerdict ReadRequestHead(std::string_view body) {
  const bool cut = body.size() > kMaxHeadBytes;
  HeadReader r(body.substr(0, kMaxHeadBytes));
  // A header that does not end within the first bytes carries a login or
  // signature no account has: unsigned, whatever follows.
  const HeadVerdict tooLong = cut ? HeadVerdict::kUnsigned : HeadVerdict::kUnreadable;
  r.SkipBlanks();
  if (r.Take("<?xml") && !r.SkipPast("?>")) return tooLong;
  r.SkipBlanks();
  bool empty = false;
  if (!r.Take("<Request")) return HeadVerdict::kUnreadable;
  if (!r.EndOfStartTag(empty)) return r.AtEnd() ? tooLong : HeadVerdict::kUnreadable;
  if (empty) return HeadVerdict::kUnreadable;

  std::string_view login, command, signature;
  bool haveLogin = false, haveCommand = false, haveSignature = false;
  for (;;) {
    r.SkipBlanks();
    if (r.AtEnd()) return tooLong;
    if (!r.Take("<")) return HeadVerdict::kUnreadable;
    if (r.Peek("/")) break;  // </Request>: an envelope without data
    const std::string_view name = r.Name();
    if (name.empty()) return HeadVerdict::kUnreadable;
    if (name == "data") break;
    if (!r.EndOfStartTag(empty)) return r.AtEnd() ? tooLong : HeadVerdict::kUnreadable;
    std::string_view text;
    if (!empty) {
      text = r.TextUpToTag();
      if (r.AtEnd()) return tooLong;
      if (!r.Take("</") || r.Name() != name) return HeadVerdict::kUnreadable;
      bool closingEmpty = false;
      if (!r.EndOfStartTag(closingEmpty) || closingEmpty) return r.AtEnd() ? tooLong : HeadVerdict::kUnreadable;
    }
    // The first of each counts, as for the reader of the whole document.
    if (name == "login" && !haveLogin) {
      login = text;
      haveLogin = true;
    } else if (name == "cmd" && !haveCommand) {
      command = text;
      haveCommand = true;
    } else if (name == "signature" && !haveSignature) {
      signature = text;
      haveSignature = true;
    }
  }
  long long number = 0;
  if (!ReadInteger(command, number) || number <= 0 || number > 100000) return HeadVerdict::kUnreadable;
  if (login.empty() || !IsHexSignature(signature)) return HeadVerdict::kUnsigned;
  return HeadVerdict::kSigned;
}

}  // namespace velmora
