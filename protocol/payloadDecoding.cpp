#include <algorithm>
#include <array>
#include <string>
#include <utility>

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

enum class PayloadEncoding { Utf8, Cp1252, Cp1250, Latin2, Latin9, Unknown };

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Encoding names are compared without case, hyphens, underscores or blanks,
// so that "ISO_8859-15", "iso-8859-15" and "ISO885915" are one name.
std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

struct EncodingName {
  std::string_view key;
  PayloadEncoding encoding;
};

// ISO-8859-1 is read as Windows-1252, its superset: the service's 8-bit
// texts are Windows-1252, whatever the declaration says, and the C1
// controls that ISO-8859-1 would give for 0x80-0x9F are never meant.
// US-ASCII is the first half of UTF-8, and a stray 8-bit byte in it is
// repaired as in UTF-8.
constexpr EncodingName kEncodingNames[] = {
    {"utf8", PayloadEncoding::Utf8},           {"usascii", PayloadEncoding::Utf8},
    {"ascii", PayloadEncoding::Utf8},          {"us", PayloadEncoding::Utf8},
    {"iso646us", PayloadEncoding::Utf8},       {"ansix3.41968", PayloadEncoding::Utf8},
    {"cp367", PayloadEncoding::Utf8},          {"ibm367", PayloadEncoding::Utf8},
    {"windows1252", PayloadEncoding::Cp1252},  {"cp1252", PayloadEncoding::Cp1252},
    {"xcp1252", PayloadEncoding::Cp1252},      {"iso88591", PayloadEncoding::Cp1252},
    {"iso88591:1987", PayloadEncoding::Cp1252}, {"latin1", PayloadEncoding::Cp1252},
    {"l1", PayloadEncoding::Cp1252},           {"isoir100", PayloadEncoding::Cp1252},
    {"cp819", PayloadEncoding::Cp1252},        {"ibm819", PayloadEncoding::Cp1252},
    {"iso885915", PayloadEncoding::Latin9},    {"latin9", PayloadEncoding::Latin9},
    {"l9", PayloadEncoding::Latin9},           {"latin0", PayloadEncoding::Latin9},
    {"windows1250", PayloadEncoding::Cp1250},  {"cp1250", PayloadEncoding::Cp1250},
    {"xcp1250", PayloadEncoding::Cp1250},      {"iso88592", PayloadEncoding::Latin2},
    {"iso88592:1987", PayloadEncoding::Latin2}, {"latin2", PayloadEncoding::Latin2},
    {"l2", PayloadEncoding::Latin2},           {"isoir101", PayloadEncoding::Latin2},
};

PayloadEncoding EncodingByName(std::string_view name) {
  const std::string key = NameKey(name);
  for (const EncodingName& n : kEncodingNames)
    if (key == n.key) return n.encoding;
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

// Code points of the Central European bytes: ISO-8859-2 and Windows-1250
// agree from 0xC0 on and differ below.
constexpr char16_t kCentralFromC0[64] = {
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
    0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E,
    0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107,
    0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
constexpr char16_t kLatin2FromA0[32] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179,
    0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161,
    0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C};
// The five bytes Windows-1250 leaves undefined map to the C1 control of the
// same value, as for Windows-1252.
constexpr char16_t kCp1250From80[64] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C};
// ISO-8859-15 is ISO-8859-1 but for eight bytes.
constexpr std::pair<unsigned char, char16_t> kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

// The UTF-8 of every byte from 0x80 of an 8-bit encoding, built once:
// answers run to tens of megabytes.
struct HighBytes {
  std::array<std::array<char, 4>, 128> bytes{};
  std::array<unsigned char, 128> size{};

  void Set(unsigned char b, std::string_view utf8) {
    size[b - 0x80] = static_cast<unsigned char>(std::min<size_t>(utf8.size(), 4));
    std::copy_n(utf8.begin(), size[b - 0x80], bytes[b - 0x80].begin());
  }
  void SetCodePoint(unsigned char b, char16_t cp) {
    char u[3];
    if (cp < 0x800) {
      u[0] = static_cast<char>(0xC0 | (cp >> 6));
      u[1] = static_cast<char>(0x80 | (cp & 0x3F));
      Set(b, std::string_view(u, 2));
    } else {
      u[0] = static_cast<char>(0xE0 | (cp >> 12));
      u[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      u[2] = static_cast<char>(0x80 | (cp & 0x3F));
      Set(b, std::string_view(u, 3));
    }
  }
};

// Windows-1252 from the program's shared map, the others from the tables.
HighBytes BuildHighBytes(PayloadEncoding encoding) {
  HighBytes h;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    switch (encoding) {
      case PayloadEncoding::Cp1250:
        h.SetCodePoint(byte, b < 0xC0 ? kCp1250From80[b - 0x80] : kCentralFromC0[b - 0xC0]);
        break;
      case PayloadEncoding::Latin2:
        h.SetCodePoint(byte, b < 0xA0 ? static_cast<char16_t>(b)
                             : b < 0xC0 ? kLatin2FromA0[b - 0xA0] : kCentralFromC0[b - 0xC0]);
        break;
      case PayloadEncoding::Latin9: h.SetCodePoint(byte, static_cast<char16_t>(b)); break;
      default: h.Set(byte, Cp1252ToUtf8(std::string(1, static_cast<char>(b)))); break;
    }
  }
  if (encoding == PayloadEncoding::Latin9) {
    for (const auto& [b, cp] : kLatin9Changes) h.SetCodePoint(b, cp);
  }
  return h;
}

const HighBytes& HighBytesOf(PayloadEncoding encoding) {
  static const HighBytes cp1252 = BuildHighBytes(PayloadEncoding::Cp1252);
  static const HighBytes cp1250 = BuildHighBytes(PayloadEncoding::Cp1250);
  static const HighBytes latin2 = BuildHighBytes(PayloadEncoding::Latin2);
  static const HighBytes latin9 = BuildHighBytes(PayloadEncoding::Latin9);
  switch (encoding) {
    case PayloadEncoding::Cp1250: return cp1250;
    case PayloadEncoding::Latin2: return latin2;
    case PayloadEncoding::Latin9: return latin9;
    default: return cp1252;
  }
}

void AppendCp1252Byte(std::string& out, unsigned char b) {
  const HighBytes& high = HighBytesOf(PayloadEncoding::Cp1252);
  out.append(high.bytes[b - 0x80].data(), high.size[b - 0x80]);
}

// An 8-bit payload as UTF-8, sized once and written in place.
std::string EightBitPayloadToUtf8(std::string_view in, const HighBytes& high) {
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
  if (encoding != PayloadEncoding::Utf8 && HasHighBytes(payload)) {
    out.buffer = EightBitPayloadToUtf8(payload, HighBytesOf(encoding));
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
