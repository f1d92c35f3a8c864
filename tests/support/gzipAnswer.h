#pragma once
// Answers as the service sends them, for tests that feed the client canned
// envelopes: gzip members built byte by byte (so a test can set each header
// flag and damage each trailer field on its own), and the success and
// failure envelopes around them.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::testing {

struct GzipOptions {
  std::string name;     // FNAME when not empty
  std::string comment;  // FCOMMENT when not empty
  std::string extra;    // FEXTRA when not empty
  bool headerCrc = false;
  int level = 6;  // 0 = stored blocks: the payload's bytes appear as they are
  int crcDelta = 0;
  int lengthDelta = 0;
};

inline std::string RawDeflate(std::string_view data, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, uLong(data.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

inline void PutLe32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

inline std::string GzipMember(std::string_view payload, const GzipOptions& o = {}) {
  unsigned char flags = 0;
  if (o.headerCrc) flags |= 0x02;
  if (!o.extra.empty()) flags |= 0x04;
  if (!o.name.empty()) flags |= 0x08;
  if (!o.comment.empty()) flags |= 0x10;
  std::string m = {char(0x1F), char(0x8B), char(0x08), char(flags), 0, 0, 0, 0, 0, char(0x03)};
  if (!o.extra.empty()) {
    m += char(o.extra.size() & 0xFF);
    m += char(o.extra.size() >> 8);
    m += o.extra;
  }
  if (!o.name.empty()) m += o.name + '\0';
  if (!o.comment.empty()) m += o.comment + '\0';
  if (o.headerCrc) m += "\x12\x34";
  m += RawDeflate(payload, o.level);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(payload.data()), uInt(payload.size()));
  PutLe32(m, uint32_t(crc) + uint32_t(o.crcDelta));
  PutLe32(m, uint32_t(payload.size()) + uint32_t(o.lengthDelta));
  return m;
}

// A successful answer envelope around a member.
inline std::string SuccessAnswer(std::string_view member, std::string_view extra = "") {
  return "<Answer><Code>0</Code>" + std::string(extra) + "<gzip><![CDATA[" + std::string(member) +
         "]]></gzip></Answer>";
}

// The payload document around the answer's sections.
inline std::string RootPayload(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + std::string(body) + "</root>";
}

// A successful answer carrying `body` in its payload, with the header of a
// service at build `appVer`; `manager` marks a functional support's sign-in.
inline std::string Success(std::string_view body, int appVer = 205, bool manager = false) {
  GzipOptions best;
  best.level = 9;
  return SuccessAnswer(GzipMember(RootPayload(body), best),
                       "<AppVer>" + std::to_string(appVer) + "</AppVer><AppSum>0123456789ABCDEF0123456789ABCDEF</AppSum>" +
                           (manager ? "<FunctionalSupport>1</FunctionalSupport>" : ""));
}

// A bool where the build is expected is a mistake (a manager's sign-in is
// Success(body, 205, true)).
std::string Success(std::string_view body, bool manager) = delete;

// A refusal: the code above 0 and the service's message.
inline std::string Failure(int code, std::string_view message) {
  return "<Answer><Code>" + std::to_string(code) + "</Code><ErrMsg>" + std::string(message) + "</ErrMsg></Answer>";
}

}  // namespace velmora::testing
