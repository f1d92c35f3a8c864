#include "protocol/parser.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <span>
#include <string>
#include <type_traits>

#include "protocol/cp1252.h"

namespace velmora {
namespace {

// Far beyond the largest answer a subscriber can produce; a payload this big
// is refused before the XML reader allocates several times its size.
constexpr size_t kMaxPayloadBytes = size_t{1} << 30;
// The declaration must sit in the first bytes of the document.
constexpr size_t kDeclarationWindow = 1024;
// How much of an unreadable value an error message quotes.
constexpr size_t kQuotedValueChars = 40;

const char kEmpty[] = "";

// ---------------------------------------------------------------------------
// Loading: the declared encoding decides how the bytes become UTF-8 before
// the XML reader sees them, so that character references and raw bytes end
// up in the same encoding.

enum class PayloadEncoding { Utf8, Cp1252, Unknown };

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

PayloadEncoding EncodingByName(std::string_view name) {
  static constexpr std::string_view kUtf8[] = {"utf-8", "utf8", "us-ascii", "ascii"};
  // ISO-8859-1 is read as Windows-1252, its superset: the service's 8-bit
  // texts are Windows-1252, whatever the declaration says, and the C1
  // controls that ISO-8859-1 would give for 0x80-0x9F are never meant.
  static constexpr std::string_view kCp1252[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                                                 "latin-1",    "l1",        "windows-1252",
                                                 "cp1252",     "x-cp1252"};
  for (std::string_view n : kUtf8)
    if (EqualsNoCase(name, n)) return PayloadEncoding::Utf8;
  for (std::string_view n : kCp1252)
    if (EqualsNoCase(name, n)) return PayloadEncoding::Cp1252;
  return PayloadEncoding::Unknown;
}

// The encoding named by the XML declaration; UTF-8 without one. `bom` gets
// the length of a UTF-8 byte order mark to skip.
PayloadEncoding DeclaredEncoding(std::string_view payload, size_t& bom) {
  bom = 0;
  if (payload.starts_with("\xEF\xBB\xBF")) {
    bom = 3;
    payload.remove_prefix(3);
  } else if (payload.starts_with("\xFE\xFF") || payload.starts_with("\xFF\xFE")) {
    return PayloadEncoding::Unknown;  // UTF-16 is not an encoding the service uses
  }
  if (!payload.starts_with("<?xml") || payload.size() < 6 || !IsXmlSpace(payload[5])) {
    return PayloadEncoding::Utf8;
  }
  const std::string_view head = payload.substr(0, kDeclarationWindow);
  const size_t end = head.find("?>");
  if (end == std::string_view::npos) return PayloadEncoding::Utf8;  // the reader reports it
  const std::string_view decl = head.substr(0, end);
  size_t pos = decl.find("encoding");
  if (pos == std::string_view::npos) return PayloadEncoding::Utf8;
  pos += 8;
  while (pos < decl.size() && IsXmlSpace(decl[pos])) ++pos;
  if (pos >= decl.size() || decl[pos] != '=') return PayloadEncoding::Unknown;
  ++pos;
  while (pos < decl.size() && IsXmlSpace(decl[pos])) ++pos;
  if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return PayloadEncoding::Unknown;
  const char quote = decl[pos++];
  const size_t close = decl.find(quote, pos);
  if (close == std::string_view::npos) return PayloadEncoding::Unknown;
  if (!bom) return EncodingByName(decl.substr(pos, close - pos));
  // A byte order mark says UTF-8 whatever the declaration claims.
  return PayloadEncoding::Utf8;
}

bool HasHighBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The UTF-8 of every Windows-1252 byte from 0x80, built once from the shared
// map: answers run to tens of megabytes.
struct HighBytes {
  std::array<std::array<char, 4>, 128> bytes{};
  std::array<unsigned char, 128> size{};
};

const HighBytes& Cp1252High() {
  static const HighBytes high = [] {
    HighBytes h;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string u = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
      h.size[b - 0x80] = static_cast<unsigned char>(std::min<size_t>(u.size(), 4));
      std::copy_n(u.begin(), h.size[b - 0x80], h.bytes[b - 0x80].begin());
    }
    return h;
  }();
  return high;
}

void AppendCp1252Byte(std::string& out, unsigned char b) {
  const HighBytes& high = Cp1252High();
  out.append(high.bytes[b - 0x80].data(), high.size[b - 0x80]);
}

// An 8-bit payload as UTF-8, sized once and written in place.
std::string Cp1252PayloadToUtf8(std::string_view in) {
  const HighBytes& high = Cp1252High();
  size_t total = 0;
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    total += b < 0x80 ? 1 : high.size[b - 0x80];
  }
  std::string out(total, '\0');
  char* w = out.data();
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *w++ = c;
    } else {
      const auto& u = high.bytes[b - 0x80];
      for (unsigned char k = 0; k < high.size[b - 0x80]; ++k) *w++ = u[k];
    }
  }
  return out;
}

// Length of the well-formed UTF-8 sequence at text[pos], 0 when there is none.
size_t Utf8SequenceAt(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (pos + len > text.size()) return 0;
  if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  return len;
}

// Text declared UTF-8 that is not: the stray bytes are taken as Windows-1252,
// the likeliest origin of a mislabelled answer.
std::string RepairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t pos = 0; pos < text.size();) {
    const size_t len = Utf8SequenceAt(text, pos);
    if (len) {
      out.append(text.substr(pos, len));
      pos += len;
    } else {
      AppendCp1252Byte(out, static_cast<unsigned char>(text[pos]));
      ++pos;
    }
  }
  return out;
}

// A loaded payload: the document and, when the bytes had to be converted,
// the UTF-8 buffer the document was parsed in place from.
struct LoadedXml {
  pugi::xml_document doc;
  std::string buffer;
  pugi::xml_node root;
};

bool LoadXml(std::string_view payload, LoadedXml& out, std::string& error) {
  if (payload.size() > kMaxPayloadBytes) {
    error = "the payload is too large";
    return false;
  }
  size_t bom = 0;
  const PayloadEncoding encoding = DeclaredEncoding(payload, bom);
  if (encoding == PayloadEncoding::Unknown) {
    error = "the payload's encoding is not supported";
    return false;
  }
  payload.remove_prefix(bom);
  // The reader walks the document with a cursor, never recursing, so depth
  // costs memory in proportion to the input only. A text of blanks alone is
  // still the element's text (" " stays " "); only the indentation between
  // elements is dropped.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result result;
  if (encoding == PayloadEncoding::Cp1252 && HasHighBytes(payload)) {
    out.buffer = Cp1252PayloadToUtf8(payload);
  } else if (encoding == PayloadEncoding::Utf8 && HasHighBytes(payload) && !IsValidUtf8(payload)) {
    out.buffer = RepairUtf8(payload);
  }
  if (!out.buffer.empty()) {
    result = out.doc.load_buffer_inplace(out.buffer.data(), out.buffer.size(), options, pugi::encoding_utf8);
  } else {
    result = out.doc.load_buffer(payload.data(), payload.size(), options, pugi::encoding_utf8);
  }
  if (!result) {
    error = std::string("the payload is not well-formed XML (") + result.description() + ")";
    return false;
  }
  out.root = out.doc.document_element();
  if (!out.root) {
    error = "the payload has no root element";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Conversions.

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ToInt(std::string_view text, int& out) {
  text = TrimSpace(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty() || (text.front() == '-' && (text.size() == 1 || text[1] == '+'))) return false;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ToReal(std::string_view text, double& out) {
  text = TrimSpace(text);
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // from_chars would also take "inf" and "nan", which are not amounts.
  if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
    return false;
  }
  const bool negative = text.front() == '-';
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

// The section sign stands for the euro sign in the service's 8-bit texts.
void FixEuro(std::string& text) {
  static constexpr std::string_view kSection = "\xC2\xA7";
  static constexpr std::string_view kEuro = "\xE2\x82\xAC";
  size_t pos = text.find(kSection);
  while (pos != std::string::npos) {
    text.replace(pos, kSection.size(), kEuro);
    pos = text.find(kSection, pos + kEuro.size());
  }
}

std::string Quoted(std::string_view text) {
  std::string q = "'";
  if (text.size() > kQuotedValueChars) {
    size_t cut = kQuotedValueChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    q.append(text.substr(0, cut)).append("...");
  } else {
    q.append(text);
  }
  return q + "'";
}

// The text of an element as one string: all text below it, in order. Most
// elements hold a single text node, which is returned without a copy.
std::string_view ElementText(pugi::xml_node element, std::deque<std::string>& storage) {
  const pugi::xml_node first = element.first_child();
  if (!first) return kEmpty;
  const auto isText = [](pugi::xml_node n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
  };
  if (isText(first) && !first.next_sibling()) return first.value();
  std::string& joined = storage.emplace_back();
  // Walk the subtree without recursion: the element's depth is the sender's.
  pugi::xml_node node = first;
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

// ---------------------------------------------------------------------------
// Reading context: the root, the moment of parsing, the first error.

struct Ctx {
  Store& store;
  pugi::xml_node root;
  DateTime now;
  std::string error;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool MissingSection(const char* name) { return Fail(std::string("the section ") + name + " is missing"); }
};

// The items of a section: its first child element named `item`, then every
// following sibling element whatever its name.
template <class Fn>
bool ForEachItem(pugi::xml_node section, const char* item, Fn fn) {
  for (pugi::xml_node node = section.child(item); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (!fn(node)) return false;
  }
  return true;
}

// Reads the fields of an element item. Load collects the text of each field's
// first child element once per item (children usually come in the order of
// the table, so each name costs one comparison); the getters then convert in
// reading order. Every getter returns false only for a strict failure.
class Fields {
 public:
  Fields(Ctx& ctx, const char* where, std::span<const char* const> names)
      : ctx_(ctx), where_(where), names_(names), texts_(names.size()) {}

  void Load(pugi::xml_node item) {
    item_ = item;
    storage_.clear();
    std::fill(texts_.begin(), texts_.end(), std::string_view());
    size_t hint = 0;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const size_t slot = SlotOf(child.name(), hint);
      if (slot == kNone) continue;
      hint = slot + 1;
      if (texts_[slot].data() == nullptr) texts_[slot] = ElementText(child, storage_);
    }
    getHint_ = 0;
  }

  pugi::xml_node item() const { return item_; }

  std::string_view Text(const char* name) {
    const size_t slot = SlotOf(name, getHint_);
    if (slot == kNone) return kEmpty;
    getHint_ = slot + 1;
    return texts_[slot].data() ? texts_[slot] : std::string_view(kEmpty);
  }

  bool Int(const char* name, int& out) { return Strict(name, out, ToInt, "integer"); }
  bool IntL(const char* name, int& out) { return Lenient(name, out, ToInt); }
  bool Real(const char* name, double& out) { return Strict(name, out, ToReal, "floating point"); }
  bool RealL(const char* name, double& out) { return Lenient(name, out, ToReal); }
  bool Date(const char* name, DateTime& out) {
    out = ParseServiceDate(Text(name), ctx_.now);
    return true;
  }
  bool Bool(const char* name, bool& out) {
    out = Text(name) == "1";
    return true;
  }
  bool Str(const char* name, std::string& out) {
    out.assign(Text(name));
    return true;
  }
  bool Euro(const char* name, std::string& out) {
    Str(name, out);
    FixEuro(out);
    return true;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  template <class V>
  bool Strict(const char* name, V& out, bool (*convert)(std::string_view, V&), const char* kind) {
    const std::string_view text = Text(name);
    if (convert(text, out)) return true;
    return ctx_.Fail(Quoted(text) + " is not a valid " + kind + " value (" + where_ + "/" + name + ")");
  }
  template <class V>
  bool Lenient(const char* name, V& out, bool (*convert)(std::string_view, V&)) {
    if (!convert(Text(name), out)) out = V();
    return true;
  }

  size_t SlotOf(const char* name, size_t hint) const {
    const size_t n = names_.size();
    for (size_t k = 0; k < n; ++k) {
      const size_t i = (hint + k) % n;
      if (std::strcmp(names_[i], name) == 0) return i;
    }
    return kNone;
  }

  Ctx& ctx_;
  std::string where_;
  std::span<const char* const> names_;
  std::vector<std::string_view> texts_;
  std::deque<std::string> storage_;
  pugi::xml_node item_;
  size_t getHint_ = 0;
};

// Reads every item of an element section into new records of type R. The
// record being read when a strict value fails is dropped.
template <class R, class ReadFn, class AppendFn>
bool ReadElementSection(Ctx& c, const char* section, const char* item, bool required,
                        std::span<const char* const> names, ReadFn read, AppendFn append) {
  const pugi::xml_node node = c.root.child(section);
  if (!node) return required ? c.MissingSection(section) : true;
  Fields f(c, section, names);
  return ForEachItem(node, item, [&](pugi::xml_node it) {
    f.Load(it);
    auto record = std::make_unique<R>();
    if (!read(f, *record)) return false;
    append(std::move(record));
    return true;
  });
}

template <class T>
auto AppendTo(OwnedList<T>& list) {
  return [&list](std::unique_ptr<T> r) { list.push_back(std::move(r)); };
}

// The optional root child that names a created record: 0 when missing or not
// an integer.
int CreatedId(const Ctx& c, const char* name) {
  const pugi::xml_node node = c.root.child(name);
  if (!node) return 0;
  std::deque<std::string> storage;
  int id = 0;
  return ToInt(ElementText(node, storage), id) ? id : 0;
}

// ---------------------------------------------------------------------------
// Reference data.

constexpr const char* kAccFields[] = {"id",     "code",  "desc",      "cname", "folder_id", "matching",
                                      "budget", "nosub", "debOrCred", "vat",   "dosier",    "tiers"};

bool ReadAccountCodes(Ctx& c) {
  const bool ok = ReadElementSection<TAccountCode>(
      c, "AccountingCodes", "acc", true, kAccFields,
      [](Fields& f, TAccountCode& r) {
        return f.Int("id", r.id) && f.Str("code", r.code) && f.Str("desc", r.desc) &&
               f.Str("cname", r.cname) && f.Int("folder_id", r.folder_id) && f.Int("matching", r.matching) &&
               f.Int("budget", r.budget) && f.Int("nosub", r.nosub) && f.IntL("tiers", r.tiers) &&
               f.Int("debOrCred", r.debOrCred) && f.Str("vat", r.vat) && f.Str("dosier", r.dosier);
      },
      AppendTo(c.store.accountCodeList));
  if (ok) c.store.accountCodesLoaded = true;
  return ok;
}

bool ReadVatList(Ctx& c) {
  const pugi::xml_node section = c.root.child("VATLIST");
  if (!section) return c.MissingSection("VATLIST");
  std::deque<std::string> storage;
  return ForEachItem(section, "vat", [&](pugi::xml_node item) {
    c.store.vatRateList.emplace_back(ElementText(item, storage));
    storage.clear();
    return true;
  });
}

// Account codes and VAT rates come once per program run. A sign-in that
// failed in them left part of them behind and did not count: the next one
// reads both again from empty lists.
bool ReadAccountCodesOnce(Ctx& c) {
  if (c.store.accountCodesLoaded) return true;
  c.store.ClearAccountCodes();
  c.store.vatRateList.clear();
  const bool ok = ReadAccountCodes(c) && ReadVatList(c);
  c.store.accountCodesLoaded = ok;
  return ok;
}

constexpr const char* kPostFields[] = {"accountingCode", "id", "parent_id", "name", "comment", "vat"};

bool ReadPosts(Ctx& c) {
  return ReadElementSection<TProductAndServices>(
      c, "ProductAndServices", "product", true, kPostFields,
      [](Fields& f, TProductAndServices& r) {
        return f.Str("accountingCode", r.accountingCode) && f.Int("id", r.id) && f.Int("parent_id", r.parent_id) &&
               f.Euro("name", r.name) && f.Euro("comment", r.comment) && f.RealL("vat", r.vat);
      },
      AppendTo(c.store.postList));
}

constexpr const char* kCategoryFields[] = {"id", "parent_id", "name", "comment", "vat", "retailPrice", "unittype"};

bool ReadCategories(Ctx& c) {
  return ReadElementSection<TCategories>(
      c, "Categories", "category", true, kCategoryFields,
      [](Fields& f, TCategories& r) {
        return f.Int("id", r.id) && f.Int("parent_id", r.parent_id) && f.Euro("name", r.name) &&
               f.Euro("comment", r.comment) && f.RealL("vat", r.vat) && f.Str("retailPrice", r.retailPrice) &&
               f.Int("unittype", r.unittype);
      },
      AppendTo(c.store.categoryList));
}

constexpr const char* kClientFields[] = {
    "id",    "legalName", "clientType", "paymentMethod", "address1",       "address2", "postalCode", "town",
    "country", "origin",  "phone",      "fax",           "email",          "contactName", "contactPrename",
    "webSite", "status",  "comments",   "vats",          "supplier",       "code_of_contact", "acc"};

bool ReadClients(Ctx& c) {
  return ReadElementSection<TClient>(
      c, "Clients", "client", true, kClientFields,
      [](Fields& f, TClient& r) {
        return f.Int("id", r.id) && f.Euro("legalName", r.legalName) && f.Int("clientType", r.clientType) &&
               f.Int("paymentMethod", r.paymentMethod) && f.Euro("address1", r.address1) &&
               f.Euro("address2", r.address2) && f.Str("postalCode", r.postalCode) && f.Str("town", r.town) &&
               f.Str("country", r.country) && f.Int("origin", r.origin) && f.Str("phone", r.phone) &&
               f.Str("fax", r.fax) && f.Str("email", r.email) && f.Str("contactName", r.contactName) &&
               f.Str("contactPrename", r.contactPrename) && f.Str("webSite", r.webSite) &&
               f.Int("status", r.status) && f.Euro("comments", r.comments) && f.Str("vats", r.vats) &&
               f.Int("supplier", r.supplier) && f.Str("code_of_contact", r.code_of_contact) && f.Str("acc", r.acc);
      },
      AppendTo(c.store.clientList));
}

constexpr const char* kBudgetFields[] = {
    "id",         "productandservice_id", "acc",        "total",      "amount_1",   "amount_2",   "amount_3",
    "amount_4",   "amount_5",             "amount_6",   "amount_7",   "amount_8",   "amount_9",   "amount_10",
    "amount_11",  "amount_12",            "comment_1",  "comment_2",  "comment_3",  "comment_4",  "comment_5",
    "comment_6",  "comment_7",            "comment_8",  "comment_9",  "comment_10", "comment_11", "comment_12",
    "distrib",    "year",                 "debit"};

bool ReadBudgets(Ctx& c) {
  return ReadElementSection<TBudget>(
      c, "Budgets", "budget", true, kBudgetFields,
      [](Fields& f, TBudget& r) {
        if (!(f.Int("id", r.id) && f.Int("productandservice_id", r.productandservice_id) && f.Str("acc", r.acc) &&
              f.Real("total", r.total))) {
          return false;
        }
        for (int m = 0; m < 12; ++m) {
          if (!f.Real(kBudgetFields[4 + m], r.amounts[m])) return false;
        }
        for (int m = 0; m < 12; ++m) f.Euro(kBudgetFields[16 + m], r.comments[m]);
        return f.Int("distrib", r.distrib) && f.Int("year", r.year) && f.Bool("debit", r.debit);
      },
      AppendTo(c.store.budgetList));
}

// Opening balances never fail: a row that cannot be read keeps what was read
// before the bad value and points at no post.
bool ReadInitialPosts(Ctx& c, bool required) {
  const pugi::xml_node section = c.root.child("InitialPosts");
  if (!section) return required ? c.MissingSection("InitialPosts") : true;
  return ForEachItem(section, "row", [&](pugi::xml_node row) {
    auto r = std::make_unique<TInitialPost>();
    const bool complete = ToInt(row.attribute("id").value(), r->id) &&
                          ToInt(row.attribute("poste_id").value(), r->poste_id) &&
                          ToReal(row.attribute("debit").value(), r->debit) &&
                          ToReal(row.attribute("credit").value(), r->credit);
    if (!complete) r->poste_id = 0;
    c.store.initialPostList.push_back(std::move(r));
    return true;
  });
}

constexpr const char* kFiscalFields[] = {"id", "date_start", "date_end", "status"};

bool ReadFiscalPeriods(Ctx& c) {
  return ReadElementSection<TFiscalPeriod>(
      c, "FiscalPeriod", "row", true, kFiscalFields,
      [](Fields& f, TFiscalPeriod& r) {
        return f.Int("id", r.id) && f.Date("date_start", r.date_start) && f.Date("date_end", r.date_end) &&
               f.IntL("status", r.status);
      },
      AppendTo(c.store.fiscalPeriodList));
}

int AttrIntL(pugi::xml_node node, const char* name) {
  int v = 0;
  return ToInt(node.attribute(name).value(), v) ? v : 0;
}

// The document folders come once per program run, and only when sent.
void ReadArchiveOnce(Ctx& c) {
  if (c.store.foldersLoaded) return;
  const pugi::xml_node archive = c.root.child("Archive");
  if (!archive) return;
  c.store.helpVersion = AttrIntL(archive, "helpversion");
  ForEachItem(archive, "Folder", [&](pugi::xml_node item) {
    auto folder = std::make_unique<TFolder>();
    folder->id = AttrIntL(item, "id");
    folder->desc = item.attribute("desc").value();
    for (pugi::xml_node sub = item.child("Folder"); sub; sub = sub.next_sibling("Folder")) {
      auto subFolder = std::make_unique<TFolder>();
      subFolder->id = AttrIntL(sub, "id");
      subFolder->desc = sub.attribute("desc").value();
      folder->subFolders.push_back(std::move(subFolder));
    }
    c.store.folderList.push_back(std::move(folder));
    return true;
  });
  c.store.foldersLoaded = true;
}

bool ReadActivityCodes(Ctx& c) {
  const pugi::xml_node section = c.root.child("ActivityCodes");
  if (!section) return c.MissingSection("ActivityCodes");
  return ForEachItem(section, "naf", [&](pugi::xml_node item) {
    auto r = std::make_unique<TNafCode>();
    r->code = item.attribute("code").value();
    r->desc = item.attribute("desc").value();
    c.store.nafCodeList.push_back(std::move(r));
    return true;
  });
}

constexpr const char* kGroupFields[] = {"id", "name"};

bool ReadGroups(Ctx& c, bool required) {
  return ReadElementSection<TGroup>(
      c, "Groups", "group", required, kGroupFields,
      [](Fields& f, TGroup& r) { return f.Int("id", r.id) && f.Str("name", r.name); },
      AppendTo(c.store.groupList));
}

constexpr const char* kFuncSupportFields[] = {"id", "group_id", "name", "login"};

bool ReadFuncSupports(Ctx& c, bool required) {
  return ReadElementSection<TFuncSupport>(
      c, "FuncSupports", "fs", required, kFuncSupportFields,
      [](Fields& f, TFuncSupport& r) {
        return f.Int("id", r.id) && f.Int("group_id", r.group_id) && f.Euro("name", r.name) &&
               f.Str("login", r.login);
      },
      AppendTo(c.store.funcSupportList));
}

constexpr const char* kSubscriberFields[] = {
    "id", "group_id", "vattype", "company_legal_type", "login", "password", "legalname", "siret", "rcs",
    "vat_num", "capital", "manager_social_status", "naf", "bank_accounting_number", "bank_code_number",
    "bank_branch_code_number", "bank_rib", "bank_address_street", "bank_name", "bank_address_postalcode",
    "bank_address_town", "address1", "address2", "postalcode", "town", "country", "phone", "fax", "email",
    "website", "contactname", "contactprename", "origin_of_vat", "clients_country_type", "financial_start_date",
    "financial_end_date", "proposal_num", "invoice_num", "invoice_deadline_type", "accounting_firm_name",
    "accounting_firm_address", "accounting_firm_phone", "status", "origin", "comments", "date_creation",
    "internal_invoice", "accounting_type", "contractant", "logo", "iban", "swift", "ext1", "ext2", "ext3",
    "ext4", "ext5", "ext6", "ext7", "ext8", "ext9", "ext10", "ext11", "ext12", "ext13", "ext14", "ext15",
    "ext16", "client_code", "supplier_code", "journal_code1", "journal_code2", "journal_code3",
    "journal_code4", "journal_code5", "journal_code6", "journal_code7", "journal_code8", "journal_code9"};

// Writes field by field into r: the current subscriber is overwritten in
// place and keeps what was read before a failure.
bool ReadSubscriber(Fields& f, TSubscriber& r) {
  if (!(f.Int("id", r.id) && f.IntL("group_id", r.group_id) && f.IntL("vattype", r.vattype) &&
        f.IntL("company_legal_type", r.company_legal_type) && f.Str("login", r.login) &&
        f.Str("password", r.password) && f.Euro("legalname", r.legalname) && f.Str("siret", r.siret) &&
        f.Str("rcs", r.rcs) && f.Str("vat_num", r.vat_num) && f.RealL("capital", r.capital) &&
        f.IntL("manager_social_status", r.manager_social_status) && f.Str("naf", r.naf) &&
        f.Str("bank_accounting_number", r.bank_accounting_number) &&
        f.Str("bank_code_number", r.bank_code_number) &&
        f.Str("bank_branch_code_number", r.bank_branch_code_number) && f.Str("bank_rib", r.bank_rib) &&
        f.Str("bank_address_street", r.bank_address_street) && f.Str("bank_name", r.bank_name) &&
        f.Str("bank_address_postalcode", r.bank_address_postalcode) &&
        f.Str("bank_address_town", r.bank_address_town) && f.Str("address1", r.address1) &&
        f.Str("address2", r.address2) && f.Str("postalcode", r.postalcode) && f.Str("town", r.town) &&
        f.Str("country", r.country) && f.Str("phone", r.phone) && f.Str("fax", r.fax) &&
        f.Str("email", r.email) && f.Str("website", r.website) && f.Str("contactname", r.contactname) &&
        f.Str("contactprename", r.contactprename) && f.IntL("origin_of_vat", r.origin_of_vat) &&
        f.IntL("clients_country_type", r.clients_country_type) &&
        f.Date("financial_start_date", r.financial_start_date) &&
        f.Date("financial_end_date", r.financial_end_date) && f.IntL("proposal_num", r.proposal_num) &&
        f.IntL("invoice_num", r.invoice_num) && f.IntL("invoice_deadline_type", r.invoice_deadline_type) &&
        f.Str("accounting_firm_name", r.accounting_firm_name) &&
        f.Str("accounting_firm_address", r.accounting_firm_address) &&
        f.Str("accounting_firm_phone", r.accounting_firm_phone) && f.IntL("status", r.status) &&
        f.IntL("origin", r.origin) && f.Euro("comments", r.comments) && f.Date("date_creation", r.date_creation) &&
        f.Bool("internal_invoice", r.internal_invoice) && f.IntL("accounting_type", r.accounting_type) &&
        f.IntL("contractant", r.contractant) && f.Bool("logo", r.logo) && f.Str("iban", r.iban) &&
        f.Str("swift", r.swift))) {
    return false;
  }
  TSubscriberExtraInfo& x = r.extra;
  std::string* const extras[] = {&x.ext1,          &x.ext2,          &x.ext3,          &x.ext4,
                                 &x.ext5,          &x.ext6,          &x.ext7,          &x.ext8,
                                 &x.ext9,          &x.ext10,         &x.ext11,         &x.ext12,
                                 &x.ext13,         &x.ext14,         &x.ext15,         &x.ext16,
                                 &x.client_code,   &x.supplier_code, &x.journal_code1, &x.journal_code2,
                                 &x.journal_code3, &x.journal_code4, &x.journal_code5, &x.journal_code6,
                                 &x.journal_code7, &x.journal_code8, &x.journal_code9};
  constexpr size_t kFirstExtra = std::size(kSubscriberFields) - std::extent_v<decltype(extras)>;
  for (size_t i = 0; i < std::size(extras); ++i) f.Str(kSubscriberFields[kFirstExtra + i], *extras[i]);
  return true;
}

bool ReadSubscribers(Ctx& c) {
  return ReadElementSection<TSubscriber>(c, "Subscribers", "subscriber", true, kSubscriberFields, ReadSubscriber,
                                         AppendTo(c.store.subscriberList));
}

// The Subscriber section of a subscriber sign-in, into the current subscriber.
bool ReadCurrentSubscriber(Ctx& c) {
  const pugi::xml_node section = c.root.child("Subscriber");
  if (!section) return c.MissingSection("Subscriber");
  Fields f(c, "Subscriber", kSubscriberFields);
  f.Load(section);
  return ReadSubscriber(f, c.store.currentSubscriber);
}

// ---------------------------------------------------------------------------
// Documents, bank and sales.

constexpr const char* kScandocFields[] = {"id",      "name",   "subtype_id", "category_id", "date_creation",
                                          "status",  "comment", "number",    "accstatus",   "deleted",
                                          "validated", "engage", "date",     "invoice_id"};

bool ReadScandocs(Ctx& c) {
  return ReadElementSection<TScandoc>(
      c, "Scandocs", "doc", true, kScandocFields,
      [](Fields& f, TScandoc& r) {
        if (!(f.Int("id", r.id) && f.Euro("name", r.name) && f.IntL("subtype_id", r.subtype_id) &&
              f.IntL("category_id", r.category_id) && f.Date("date_creation", r.date_creation) &&
              f.Int("status", r.status) && f.Euro("comment", r.comment) && f.IntL("number", r.number) &&
              f.IntL("accstatus", r.accstatus) && f.Bool("deleted", r.deleted) &&
              f.Bool("validated", r.validated) && f.IntL("engage", r.engage))) {
          return false;
        }
        // A document in the basket has no date of its own yet.
        if (r.status >= 1) {
          f.Date("date", r.date);
          f.Str("date", r.dateText);
        }
        return f.IntL("invoice_id", r.invoice_id);
      },
      [&c](std::unique_ptr<TScandoc> r) { c.store.AddScandoc(std::move(r)); });
}

constexpr const char* kDocinfoFields[] = {"id",     "doc_id", "client_id", "comment", "name",     "doc_type",
                                          "number", "amount", "vat",       "date1",   "date2",    "transtype",
                                          "dosier"};

bool ReadDocinfo(Ctx& c, bool required) {
  return ReadElementSection<TDocExtraInfo>(
      c, "Docinfo", "info", required, kDocinfoFields,
      [](Fields& f, TDocExtraInfo& r) {
        return f.Int("id", r.id) && f.Int("doc_id", r.doc_id) && f.Int("client_id", r.client_id) &&
               f.Euro("comment", r.comment) && f.Euro("name", r.name) && f.IntL("doc_type", r.doc_type) &&
               f.Str("number", r.number) && f.RealL("amount", r.amount) && f.RealL("vat", r.vat) &&
               f.Date("date1", r.date1) && f.Date("date2", r.date2) && f.IntL("transtype", r.transtype) &&
               f.IntL("dosier", r.dosier);
      },
      AppendTo(c.store.docExtraInfoList));
}

constexpr const char* kJobFields[] = {"details", "category_id", "type_id", "amount", "vat",
                                      "num",     "id",          "discount_type", "discount_value",
                                      "id1",     "id2"};

// The lines of a proposal or invoice, from its optional child `jobs`.
bool ReadJobs(Ctx& c, pugi::xml_node owner, OwnedList<TProposalJob>& jobs) {
  const pugi::xml_node section = owner.child("jobs");
  if (!section) return true;
  Fields f(c, "jobs", kJobFields);
  return ForEachItem(section, "job", [&](pugi::xml_node item) {
    f.Load(item);
    auto r = std::make_unique<TProposalJob>();
    if (!(f.Euro("details", r->details) && f.Int("category_id", r->category_id) && f.Int("type_id", r->type_id) &&
          f.Real("amount", r->amount) && f.Real("vat", r->vat) && f.Int("num", r->num) && f.Int("id", r->id) &&
          f.IntL("discount_type", r->discount_type) && f.RealL("discount_value", r->discount_value) &&
          f.IntL("id1", r->id1) && f.IntL("id2", r->id2))) {
      return false;
    }
    jobs.push_back(std::move(r));
    return true;
  });
}

constexpr const char* kProposalFields[] = {"id", "client_id", "number", "date", "status", "responsible"};

bool ReadProposals(Ctx& c) {
  return ReadElementSection<TProposal>(
      c, "Proposals", "proposal", true, kProposalFields,
      [&c](Fields& f, TProposal& r) {
        return f.Int("id", r.id) && f.Int("client_id", r.client_id) && f.Str("number", r.number) &&
               f.Date("date", r.date) && f.IntL("status", r.status) && f.Str("responsible", r.responsible) &&
               ReadJobs(c, f.item(), r.jobs);
      },
      AppendTo(c.store.proposalList));
}

constexpr const char* kInvoiceFields[] = {"id",           "client_id",    "proposal_id", "number",
                                          "deadline",     "status",       "day_creation", "invoice_type",
                                          "ex1",          "ex2",          "responsible"};

bool ReadInvoices(Ctx& c, bool required) {
  return ReadElementSection<TInvoice>(
      c, "Invoices", "invoice", required, kInvoiceFields,
      [&c](Fields& f, TInvoice& r) {
        if (!(f.Int("id", r.id) && f.IntL("client_id", r.client_id) && f.IntL("proposal_id", r.proposal_id) &&
              f.Str("number", r.number) && f.Date("deadline", r.deadline) && f.IntL("status", r.status) &&
              f.Date("day_creation", r.day_creation) && f.IntL("invoice_type", r.invoice_type) &&
              f.Str("ex1", r.ex1) && f.Str("ex2", r.ex2) && f.Str("responsible", r.responsible))) {
          return false;
        }
        // An invoice made from a proposal prints the proposal's lines.
        r.hasJobs = r.proposal_id == 0;
        return !r.hasJobs || ReadJobs(c, f.item(), r.jobs);
      },
      [&c](std::unique_ptr<TInvoice> r) { c.store.AddInvoice(std::move(r)); });
}

constexpr const char* kBankflowFields[] = {"id",      "date1",  "debit", "credit", "balance",
                                           "matched", "source", "label", "comment"};

bool ReadBankflows(Ctx& c) {
  return ReadElementSection<TBankflow>(
      c, "Bankflow", "row", true, kBankflowFields,
      [](Fields& f, TBankflow& r) {
        return f.Int("id", r.id) && f.Date("date1", r.date1) && f.RealL("debit", r.debit) &&
               f.RealL("credit", r.credit) && f.RealL("balance", r.balance) && f.IntL("matched", r.matched) &&
               f.IntL("source", r.source) && f.Euro("label", r.label) && f.Euro("comment", r.comment);
      },
      AppendTo(c.store.bankflowList));
}

constexpr const char* kJournalFields[] = {"id",     "date",          "doctype",   "scandoc_id", "category_id",
                                          "credit", "debit",         "label",     "date_creation", "vat",
                                          "date_lettrage", "parent_id", "acc",    "client_id",  "transaction_type",
                                          "tier_sasie"};

bool ReadJournal(Ctx& c) {
  return ReadElementSection<TJournal>(
      c, "Journal", "row", true, kJournalFields,
      [&c](Fields& f, TJournal& r) {
        if (!(f.Int("id", r.id) && f.Date("date", r.date) && f.IntL("doctype", r.doctype) &&
              f.IntL("scandoc_id", r.scandoc_id) && f.IntL("category_id", r.category_id) &&
              f.RealL("credit", r.credit) && f.RealL("debit", r.debit) && f.Euro("label", r.label) &&
              f.Date("date_creation", r.date_creation) && f.IntL("vat", r.vat))) {
          return false;
        }
        // Not lettered yet: no date, rather than the moment of reading.
        const std::string_view lettrage = f.Text("date_lettrage");
        r.date_lettrage = (lettrage.empty() || lettrage == "0000-00-00") ? DateTime()
                                                                          : ParseServiceDate(lettrage, c.now);
        return f.IntL("parent_id", r.parent_id) && f.Str("acc", r.acc) && f.IntL("client_id", r.client_id) &&
               f.IntL("transaction_type", r.transaction_type) && f.Bool("tier_sasie", r.tier_sasie);
      },
      AppendTo(c.store.journalList));
}

// A link that cannot be read whole is dropped; the others are still read.
bool ReadMatchings(Ctx& c) {
  const pugi::xml_node section = c.root.child("Matchings");
  if (!section) return c.MissingSection("Matchings");
  return ForEachItem(section, "match", [&](pugi::xml_node item) {
    auto r = std::make_unique<TMatchLine>();
    if (ToReal(item.attribute("debit").value(), r->debit) && ToReal(item.attribute("credit").value(), r->credit) &&
        ToInt(item.attribute("scandoc_id").value(), r->scandoc_id) &&
        ToInt(item.attribute("bankflow_id").value(), r->bankflow_id) &&
        ToInt(item.attribute("folder_id").value(), r->folder_id) &&
        ToInt(item.attribute("post_id").value(), r->post_id)) {
      c.store.matchLineList.push_back(std::move(r));
    }
    return true;
  });
}

// ---------------------------------------------------------------------------
// Entry plumbing.

template <class Body>
bool RunEntry(Store& store, std::string_view payload, Body body, std::string* errorOut = nullptr) {
  LoadedXml xml;
  Ctx c{store, {}, Now(), {}};
  bool ok = LoadXml(payload, xml, c.error);
  if (ok) {
    c.root = xml.root;
    ok = body(c);
  }
  if (!ok && errorOut) *errorOut = c.error.empty() ? std::string("unknown error") : c.error;
  return ok;
}

template <class Read>
bool RunCreatingEntry(Store& store, std::string_view payload, int* createdId, const char* idName, Read read) {
  if (createdId) *createdId = 0;
  return RunEntry(store, payload, [&](Ctx& c) {
    if (createdId) *createdId = CreatedId(c, idName);
    return read(c);
  });
}

}  // namespace

bool ParseAccountCodes(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_acc_id", ReadAccountCodes);
}

bool ParsePosts(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_product_id", ReadPosts);
}

bool ParseCategories(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_category_id", ReadCategories);
}

bool ParseClients(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_client_id", ReadClients);
}

bool ParseBudgets(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_budget_id", ReadBudgets);
}

bool ParseInitialPosts(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_poste_id",
                          [](Ctx& c) { return ReadInitialPosts(c, true); });
}

bool ParseSubscribers(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "created_subscriber_id", ReadSubscribers);
}

bool ParseGroups(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadGroups(c, true); });
}

bool ParseFuncSupports(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadFuncSupports(c, true); });
}

bool ParseLoginManager(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) {
    if (!ReadGroups(c, false) || !ReadFuncSupports(c, false)) return false;
    std::deque<std::string> storage;
    const pugi::xml_node groupId = c.root.child("group_id");
    int group = 0;
    if (!ToInt(groupId ? ElementText(groupId, storage) : kEmpty, group)) {
      return c.Fail("the group_id of the manager is missing or not an integer");
    }
    c.store.signedInGroupId = group;
    const pugi::xml_node fsname = c.root.child("fsname");
    if (!fsname) return c.Fail("the manager's fsname is missing");
    c.store.managerName.assign(ElementText(fsname, storage));
    if (!ReadSubscribers(c) || !ReadAccountCodesOnce(c)) return false;
    ReadArchiveOnce(c);
    ReadActivityCodes(c);  // a missing list of activity codes does not spoil the sign-in
    return true;
  });
}

bool ParseLoginSubscriber(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) {
    if (!ReadFiscalPeriods(c)) return false;
    // The last period sent is the one the session works in, whatever its dates.
    c.store.SetCurrentFiscalPeriod(c.store.fiscalPeriodList.empty() ? nullptr
                                                                    : c.store.fiscalPeriodList.back().get());
    if (!(ReadPosts(c) && ReadClients(c) && ReadBudgets(c) && ReadScandocs(c) && ReadDocinfo(c, true) &&
          ReadProposals(c) && ReadInvoices(c, true))) {
      return false;
    }
    {
      // The subscriber's own record is a convenience: a fault in it must not
      // stop the rest of the session from loading.
      std::string kept = c.error;
      ReadCurrentSubscriber(c);
      c.error = std::move(kept);
    }
    if (!(ReadBankflows(c) && ReadJournal(c) && ReadAccountCodesOnce(c))) return false;
    ReadArchiveOnce(c);
    return ReadMatchings(c) && ReadInitialPosts(c, false) && ReadCategories(c);
  });
}

bool ParseScandocs(Store& store, std::string_view payload, int* createdId) {
  return RunCreatingEntry(store, payload, createdId, "scanned_doc_id",
                          [](Ctx& c) { return ReadScandocs(c) && ReadDocinfo(c, false); });
}

bool ParseDocinfo(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadDocinfo(c, true); });
}

bool ParseProposals(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadProposals);
}

bool ParseInvoices(Store& store, std::string_view payload) {
  return RunEntry(store, payload, [](Ctx& c) { return ReadInvoices(c, true); });
}

bool ParseInvoiceNumber(Store& store, std::string_view payload, int& number) {
  return RunEntry(store, payload, [&number](Ctx& c) {
    const pugi::xml_node node = c.root.child("invoice_number");
    std::deque<std::string> storage;
    int value = 0;
    if (!ToInt(node ? ElementText(node, storage) : kEmpty, value)) {
      return c.Fail("the invoice_number is missing or not an integer");
    }
    number = value;
    return true;
  });
}

bool ParseBankflows(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadBankflows);
}

bool ParseMatchings(Store& store, std::string_view payload) {
  return RunEntry(store, payload, ReadMatchings);
}

bool ParseMatchingRefresh(Store& store, std::string_view payload) {
  return RunEntry(
      store, payload,
      [](Ctx& c) {
        return ReadScandocs(c) && ReadDocinfo(c, true) && ReadBankflows(c) && ReadJournal(c) &&
               ReadMatchings(c) && ReadInvoices(c, false);
      },
      &store.parseErrorText);
}

bool ParsePeriodRefresh(Store& store, std::string_view payload) {
  return RunEntry(
      store, payload,
      [](Ctx& c) {
        return ReadScandocs(c) && ReadDocinfo(c, true) && ReadBankflows(c) && ReadJournal(c) &&
               ReadBudgets(c) && ReadInitialPosts(c, true) && ReadInvoices(c, true);
      },
      &store.parseErrorText);
}

int LoadFolderHelpText(Store& store, std::string_view content) {
  int version = -1;
  RunEntry(store, content, [&version](Ctx& c) {
    const pugi::xml_node versionNode = c.root.child("version");
    std::deque<std::string> storage;
    int value = 0;
    if (!versionNode || !ToInt(ElementText(versionNode, storage), value)) return false;
    for (pugi::xml_node folder = c.root.child("folder"); folder; folder = folder.next_sibling("folder")) {
      auto help = std::make_unique<TFolderHelp>();
      help->id = AttrIntL(folder, "id");
      help->name = folder.attribute("name").value();
      storage.clear();
      if (const pugi::xml_node title = folder.child("title")) help->title.assign(ElementText(title, storage));
      for (pugi::xml_node item = folder.child("list").child("item"); item; item = item.next_sibling("item")) {
        help->items.emplace_back(ElementText(item, storage));
      }
      for (pugi::xml_node p = folder.child("content").child("p"); p; p = p.next_sibling("p")) {
        help->paragraphs.emplace_back(ElementText(p, storage));
      }
      c.store.folderHelpList.push_back(std::move(help));
    }
    version = value;
    return true;
  });
  return version;
}

int LoadFolderHelp(Store& store, const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxPayloadBytes) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  std::string content(static_cast<size_t>(size), '\0');
  if (!in.read(content.data(), static_cast<std::streamsize>(content.size()))) return -1;
  return LoadFolderHelpText(store, content);
}

}  // namespace velmora
