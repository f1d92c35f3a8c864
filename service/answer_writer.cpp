/*
 * Builds service answers: XML elements are gathered as text, compressed into a gzip member and set
 * inside an XML envelope. PayloadXml keeps escaped UTF-8 in out_ until Finish adds the root and
 * converts everything to Windows-1252 in one go. BuildSuccessAnswer passes such bytes to
 * GzipMember and places the result unescaped in a CDATA section, so the member must not contain
 * the text that closes it. BuildErrorAnswer takes a separate path, with a plain message and no
 * compression.
 */
#include "service/answer_writer.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "protocol/cp1252.h"

namespace velmora {
namespace {

// GzipMember refuses a member holding this whole text; "]]>" alone does not count.
constexpr std::string_view kCdataEnd = "]]></gzip>";

bool DeflateRaw(std::string_view in, int level, int strategy, std::string& out) {
  z_stream zs{};
  // Negative window bits ask zlib for a raw deflate stream without header or trailer, since Member
  // writes the gzip ones itself.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
  // deflateBound gives the worst-case size for the settings just initialised, so one Z_FINISH call
  // can complete the stream. Any result but Z_STREAM_END is therefore a failure.
  out.resize(deflateBound(&zs, static_cast<uLong>(in.size())) + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return rc == Z_STREAM_END;
}

// Gzip stores its trailer numbers low byte first: 0x12345678 goes out as 78 56 34 12.
void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An empty result means that compression failed, as a finished member has at least its 18 bytes of
// header (10) and trailer (8).
std::string Member(std::string_view bytes, int level, int strategy) {
  std::string deflated;
  if (!DeflateRaw(bytes, level, strategy, deflated)) return {};
  std::string out;
  out.reserve(deflated.size() + 18);
  // ID1 ID2 CM=deflate FLG=0 MTIME=0 XFL=0 OS=unknown(255)
  const unsigned char header[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0xFF};
  out.append(reinterpret_cast<const char*>(header), sizeof header);
  out.append(deflated);
  uLong crc = crc32(0L, Z_NULL, 0);
  // The checksum and the length describe the uncompressed bytes, which a reader compares after
  // inflating.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  PutLe32(out, static_cast<uint32_t>(crc));
  PutLe32(out, static_cast<uint32_t>(bytes.size() & 0xFFFFFFFFu));
  return out;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&apos;"); break;
      default:
        // The cast matters: where char is signed, the bytes of a multi-byte UTF-8 character are
        // negative and would be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out.push_back(c);
    }
  }
}

std::string EuroFix(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // Near the end compare sees fewer than three bytes and simply does not match. Three bytes
    // become two, so the reserved size is enough.
    if (utf8.compare(i, 3, "\xE2\x82\xAC") == 0) {
      out.append("\xC2\xA7");
      i += 3;
    } else {
      out.push_back(utf8[i++]);
    }
  }
  return out;
}

std::string FormatReal(double value) {
  if (!std::isfinite(value)) return "0";
  // Negative zero also compares equal to 0, which avoids "-0".
  if (value == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  // Fixed notation can outgrow the buffer: 1e100 needs 101 digits and is written as "0".
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

PayloadXml::PayloadXml() { out_.reserve(4096); }

// The name is written unescaped and nothing tracks nesting, so callers must pass a valid name and
// pair each Open with a Close.
void PayloadXml::Open(std::string_view name) {
  out_.push_back('<');
  out_.append(name);
  out_.push_back('>');
}

void PayloadXml::Close(std::string_view name) {
  out_.append("</");
  out_.append(name);
  out_.push_back('>');
}

void PayloadXml::Element(std::string_view name, std::string_view text, bool euroFixed) {
  Open(name);
  // The swap has to happen here, field by field, because Finish converts the document as a whole
  // and no longer knows which fields asked for it.
  if (euroFixed && text.find("\xE2\x82\xAC") != std::string_view::npos)
    AppendEscaped(out_, EuroFix(text));
  else
    AppendEscaped(out_, text);
  Close(name);
}

void PayloadXml::Element(std::string_view name, long long value) {
  // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  Open(name);
  out_.append(buf, res.ptr);
  Close(name);
}

void PayloadXml::ElementReal(std::string_view name, double value) {
  Open(name);
  out_.append(FormatReal(value));
  Close(name);
}

// out_ is only read, so it keeps its elements after the call.
std::string PayloadXml::Finish(std::string_view root) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><";
  doc.append(root);
  doc.push_back('>');
  doc.append(out_);
  doc.append("</");
  doc.append(root);
  doc.push_back('>');
  return Utf8ToCp1252(doc);
}

std::string GzipMember(std::string_view bytes) {
  static const int kTries[][2] = {{6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY},
                                  {6, Z_FILTERED},         {6, Z_RLE},              {6, Z_HUFFMAN_ONLY}};
  std::string padded(bytes);
  // The first round compresses the bytes unchanged. Each later round has one more blank at the
  // end, which changes the compressed output and is harmless after an XML root. After 64 rounds of
  // six settings the result is empty.
  for (int round = 0; round < 64; ++round) {
    for (const auto& t : kTries) {
      std::string member = Member(padded, t[0], t[1]);
      if (!member.empty() && member.find(kCdataEnd) == std::string::npos) return member;
    }
    padded.push_back(' ');
  }
  return {};
}

std::string BuildSuccessAnswer(const AnswerInfo& info, std::string_view payloadBytes) {
  std::string out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Answer><Code>0</Code>";
  if (info.appVer > 0) out += "<AppVer>" + std::to_string(info.appVer) + "</AppVer>";
  if (!info.appSum.empty()) {
    out += "<AppSum>";
    AppendEscaped(out, info.appSum);
    out += "</AppSum>";
  }
  if (info.functionalSupport) out += "<FunctionalSupport>1</FunctionalSupport>";
  out += "<gzip><![CDATA[";
  out += GzipMember(payloadBytes);
  out += "]]></gzip></Answer>";
  return out;
}

std::string BuildErrorAnswer(int code, std::string_view messageUtf8) {
  // The client takes the message as it stands, without decoding entities, so
  // it is kept free of markup rather than escaped.
  std::string msg;
  // Each replaced character becomes one blank, so "a<b" turns into "a b". Tabs and line breaks are
  // blanked too, unlike in AppendEscaped.
  for (char c : messageUtf8) {
    if (c == '<' || c == '>' || c == '&') c = ' ';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    msg.push_back(c);
  }
  return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Answer><Code>" + std::to_string(code) +
         "</Code><ErrMsg>" + Utf8ToCp1252(msg) + "</ErrMsg></Answer>";
}

}  // namespace velmora
