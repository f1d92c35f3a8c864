#include <algorithm>
#include <array>
#include <string>

#include "protocol/cp1252.h"
#include "protocol/parserInternal.h"

namespace velmora::parser_detail {
namespace {

// The declaration must sit in the first bytes of the document.
constexpr size_t kDeclarationWindow = 1024;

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

}  // namespace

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

}  // namespace velmora::parser_detail
