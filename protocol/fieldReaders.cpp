/*
 * Turns the text of XML elements and attributes into typed values for the section parsers.
 * Fields::Load gathers the texts of one item into slots, one per expected name, and Fields::Read
 * then passes a slot's text through ReadValue, reporting an unreadable strict number with its
 * section and field name. The texts are views into the XML document or into the storage_ of the
 * Fields object, so they last only until the next Load and while the document lives.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "protocol/parserInternal.h"

namespace velmora::parser_detail {
namespace {

// How much of an unreadable value an error message quotes.
constexpr size_t kQuotedValueChars = 40;

// The section sign stands for the euro sign in the service's 8-bit texts.
void FixEuro(std::string& text) {
  static constexpr std::string_view kSection = "\xC2\xA7";
  static constexpr std::string_view kEuro = "\xE2\x82\xAC";
  size_t pos = text.find(kSection);
  while (pos != std::string::npos) {
    text.replace(pos, kSection.size(), kEuro);
    // The search resumes behind the inserted sign, which is one byte longer than the one it
    // replaced.
    pos = text.find(kSection, pos + kEuro.size());
  }
}

std::string Quoted(std::string_view text) {
  std::string q = "'";
  if (text.size() > kQuotedValueChars) {
    // The cut moves back while the first dropped byte is a continuation byte, so no character is
    // split. If a two-byte character occupies bytes 39 and 40, the quote ends after 39 bytes.
    size_t cut = kQuotedValueChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    q.append(text.substr(0, cut)).append("...");
  } else {
    q.append(text);
  }
  return q + "'";
}

// A strict number that cannot be read fails; a lenient one becomes 0.
template <class V>
bool Settle(bool read, unsigned rules, V& out) {
  if (read) return true;
  if (!(rules & kLenient)) return false;
  out = V();
  return true;
}

}  // namespace

// Leaves out untouched on failure. "-12.5" gives -12.5, while "12,5" fails because parsing stops
// at the comma.
bool ToReal(std::string_view text, double& out) {
  text = Trim(text);
  std::string_view digits = text;
  // from_chars does not accept a leading plus, so the sign is taken off here and applied at the
  // end. A second sign, as in "+-5", fails the next test.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // from_chars would also take "inf" and "nan", which are not amounts.
  if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
    return false;
  }
  const bool negative = text.front() == '-';
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // The whole text must be consumed, and a number too large for a double is refused through ec.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

int AttrIntL(pugi::xml_node node, const char* name) {
  int v = 0;
  // A missing attribute has an empty value in pugixml, so it ends as 0 like an unreadable one.
  return ReadInteger(node.attribute(name).value(), v) ? v : 0;
}

std::string_view ElementText(pugi::xml_node element, std::deque<std::string>& storage) {
  const pugi::xml_node first = element.first_child();
  if (!first) return kEmpty;
  const auto isText = [](pugi::xml_node n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
  };
  // The usual case, a single text node, is returned as a view into the document without copying.
  if (isText(first) && !first.next_sibling()) return first.value();
  // A deque keeps references to its strings valid when more are added, so views returned for
  // earlier elements survive this.
  std::string& joined = storage.emplace_back();
  // Walk the subtree without recursion: the element's depth is the sender's.
  pugi::xml_node node = first;
  // Visits nodes in document order, going down first and then climbing to the nearest ancestor
  // with a next sibling. Text in nested elements is joined too: <a>1<b>2</b>3</a> gives "123".
  while (node && node != element) {
    if (isText(node)) joined += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != element && !node.next_sibling()) node = node.parent();
    if (node != element) node = node.next_sibling();
  }
  return joined;
}

// The caller must pass a pointer to the type that kind stands for, since the casts cannot check
// it. Only Int and Amount can return false.
bool ReadValue(std::string_view text, ValueKind kind, unsigned rules, void* value, DateTime now) {
  switch (kind) {
    case ValueKind::Int: {
      auto& out = *static_cast<int*>(value);
      return Settle(ReadInteger(text, out), rules, out);
    }
    case ValueKind::Amount: {
      auto& out = *static_cast<double*>(value);
      return Settle(ToReal(text, out), rules, out);
    }
    case ValueKind::Text: {
      auto& out = *static_cast<std::string*>(value);
      out.assign(text);
      if (rules & kEuroFix) FixEuro(out);
      return true;
    }
    case ValueKind::Date:
      *static_cast<DateTime*>(value) = (rules & kLenient) && (text.empty() || text == "0000-00-00")
                                           ? DateTime()
                                           : ParseServiceDate(text, now);
      return true;
    // Any text other than exactly "1" counts as false, an empty one included.
    case ValueKind::Bool: *static_cast<bool*>(value) = text == "1"; return true;
  }
  return true;
}

Fields::Fields(Ctx& ctx, const char* where, const std::vector<const char*>& names)
    : ctx_(ctx), where_(where), names_(names), texts_(names.size()) {}

void Fields::Load(pugi::xml_node item) {
  item_ = item;
  // Texts kept from the previous item may point into this storage, so all slots are reset along
  // with it.
  storage_.clear();
  std::fill(texts_.begin(), texts_.end(), std::string_view());
  size_t hint = 0;
  for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const size_t slot = SlotOf(child.name(), hint);
    if (slot == kNone) continue;
    // Elements that arrive in the order of names_ are then found at the first comparison.
    hint = slot + 1;
    // Null data marks a slot not yet filled, so a repeated element does not replace the first one.
    if (texts_[slot].data() == nullptr) texts_[slot] = ElementText(child, storage_);
  }
}

std::string_view Fields::Text(const char* name) const {
  const size_t slot = SlotOf(name, 0);
  return slot == kNone ? std::string_view(kEmpty) : Text(slot);
}

bool Fields::Read(size_t slot, ValueKind kind, unsigned rules, void* value) {
  const std::string_view text = Text(slot);
  if (ReadValue(text, kind, rules, value, ctx_.now)) return true;
  // Two wordings are enough because the other kinds never fail in ReadValue.
  const char* what = kind == ValueKind::Int ? "integer" : "floating point";
  return ctx_.Fail(Quoted(text) + " is not a valid " + what + " value (" + where_ + "/" + names_[slot] + ")");
}

size_t Fields::SlotOf(const char* name, size_t hint) const {
  const size_t n = names_.size();
  for (size_t k = 0; k < n; ++k) {
    // Starts at the hint and wraps round, so order affects only speed. With 3 names and hint 3 the
    // search begins at slot 0; with no names the loop is not entered and nothing is divided by
    // zero.
    const size_t i = (hint + k) % n;
    if (std::strcmp(names_[i], name) == 0) return i;
  }
  return kNone;
}

// Gives 0 both when the root has no such child and when its text is not an integer, so callers
// cannot tell the two apart.
int CreatedId(const Ctx& c, const char* name) {
  const pugi::xml_node node = c.root.child(name);
  if (!node) return 0;
  std::deque<std::string> storage;
  int id = 0;
  return ReadInteger(ElementText(node, storage), id) ? id : 0;
}

}  // namespace velmora::parser_detail
