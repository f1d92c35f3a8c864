#include "protocol/answer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "protocol/textValues.h"

namespace velmora {

namespace {

// The text between the first open and the first close of the whole text,
// when both occur and that close comes after the open: a close tag that
// precedes its open tag makes the element unreadable.
bool Between(std::string_view text, std::string_view open, std::string_view close,
             std::string_view& out) {
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return false;
  const size_t from = start + open.size();
  const size_t end = text.find(close);
  if (end == std::string_view::npos || end < from) return false;
  out = text.substr(from, end - from);
  return true;
}

uint32_t ReadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

namespace {

bool DecodeMember(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 10) return false;
  if (p[0] != 0x1F || p[1] != 0x8B || p[2] != 0x08 || p[3] >= 32) return false;
  const unsigned flags = p[3];
  size_t pos = 10;
  if (flags & 0x04) {  // FEXTRA
    if (n - pos < 2) return false;
    const size_t len = size_t(p[pos]) | size_t(p[pos + 1]) << 8;
    pos += 2;
    if (n - pos < len) return false;
    pos += len;
  }
  for (unsigned bit : {0x08u, 0x10u}) {  // FNAME, FCOMMENT: zero-terminated
    if (flags & bit) {
      const void* zero = std::memchr(p + pos, 0, n - pos);
      if (zero == nullptr) return false;
      pos = size_t(static_cast<const unsigned char*>(zero) - p) + 1;
    }
  }
  if (flags & 0x02) {  // FHCRC, not verified
    if (n - pos < 2) return false;
    pos += 2;
  }
  if (n - pos < 8) return false;
  const size_t deflateSize = n - pos - 8;
  const uint32_t wantCrc = ReadLe32(p + n - 8);
  const uint32_t wantLength = ReadLe32(p + n - 4);

  // The trailer announces the size; trust it only within the limits, and only
  // as a first guess: the CRC and length checks decide.
  const size_t ratioLimit = std::max(kPayloadRatioFloor, deflateSize * kMaxPayloadRatio);
  const size_t limit = std::min(kMaxPayloadBytes, ratioLimit);
  if (wantLength > limit) return false;

  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return false;
  struct InflateEnd {
    z_stream* zs;
    ~InflateEnd() { inflateEnd(zs); }
  } end{&zs};
  // Starts at the announced size when it is plausible for this input (a
  // trailer can lie) and grows geometrically, so a large answer costs a few
  // reallocations rather than one per input-sized step.
  const size_t plausible = std::max<size_t>(64 * 1024, deflateSize * 16);
  std::string buffer;
  buffer.resize(std::max<size_t>(256, std::min(plausible, (size_t(wantLength) + 255) / 256 * 256)));
  zs.next_in = const_cast<Bytef*>(p + pos);
  size_t inLeft = deflateSize;
  size_t produced = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  bool ok = false;
  for (;;) {
    if (produced == buffer.size()) {
      if (buffer.size() >= limit) break;  // would pass the limit: refused
      buffer.resize(std::min(limit, buffer.size() * 2));
    }
    // Output in slices small enough to stay in cache for the CRC that follows.
    const uInt inChunk = uInt(std::min<size_t>(inLeft, 1u << 30));
    const uInt outChunk = uInt(std::min<size_t>(buffer.size() - produced, 256u * 1024u));
    auto* slice = reinterpret_cast<Bytef*>(buffer.data() + produced);
    zs.avail_in = inChunk;
    zs.next_out = slice;
    zs.avail_out = outChunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    inLeft -= inChunk - zs.avail_in;
    const uInt got = outChunk - zs.avail_out;
    crc = crc32(crc, slice, got);
    produced += got;
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) break;  // input ended early
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  if (!ok) return false;
  buffer.resize(produced);
  if (uint32_t(produced) != wantLength) return false;
  if (uint32_t(crc) != wantCrc) return false;
  out = std::move(buffer);
  return true;
}

}  // namespace

bool DecodePayload(std::string_view bytes, std::string& out) {
  out.clear();
  try {
    if (DecodeMember(bytes, out)) return true;
  } catch (const std::bad_alloc&) {
    // Within the limits, yet more than this machine can give: refused too.
  }
  out.clear();
  return false;
}

bool ParseAnswerHeader(std::string_view text, TAnswerHeader& header) {
  header.functionalSupport = false;
  std::string_view field;
  if (!Between(text, "<Code>", "</Code>", field)) return false;
  int code = 0;
  if (!ReadInteger(field, code)) return false;
  header.code = code;

  if (code != 0) {
    if (!Between(text, "<ErrMsg>", "</ErrMsg>", field)) return false;
    header.errMsg.assign(field);
    header.data.clear();
    return true;
  }

  header.appVer = 0;
  if (Between(text, "<AppVer>", "</AppVer>", field)) {
    int ver = 0;
    if (ReadInteger(field, ver)) header.appVer = ver;
  }
  header.appSum.clear();
  if (Between(text, "<AppSum>", "</AppSum>", field)) header.appSum.assign(field);
  header.functionalSupport =
      text.find("<FunctionalSupport>1</FunctionalSupport>") != std::string_view::npos;
  header.data.clear();
  if (!Between(text, "<gzip><![CDATA[", "]]></gzip>", field)) return false;
  std::string payload;
  if (!DecodePayload(field, payload)) return false;
  header.data = std::move(payload);
  return true;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  if (text.size() <= 3) return {};
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace velmora
