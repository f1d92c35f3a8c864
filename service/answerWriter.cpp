#include "service/answerWriter.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "protocol/cp1252.h"

namespace velmora {
namespace {

constexpr std::string_view kCdataEnd = "]]></gzip>";

// Appends the raw deflate stream of in to out, a chunk at a time, so that a
// large answer never needs a second buffer of its own size.
bool DeflateRaw(std::string_view in, int level, int strategy, std::string& out) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  constexpr size_t kChunk = 256 * 1024;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const size_t used = out.size();
    out.resize(used + kChunk);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = static_cast<uInt>(kChunk);
    rc = deflate(&zs, Z_FINISH);
    out.resize(used + kChunk - zs.avail_out);
  }
  deflateEnd(&zs);
  return rc == Z_STREAM_END;
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Member(std::string_view bytes, int level, int strategy) {
  std::string out;
  // ID1 ID2 CM=deflate FLG=0 MTIME=0 XFL=0 OS=unknown(255)
  const unsigned char header[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0xFF};
  out.append(reinterpret_cast<const char*>(header), sizeof header);
  if (!DeflateRaw(bytes, level, strategy, out)) return {};
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  PutLe32(out, static_cast<uint32_t>(crc));
  PutLe32(out, static_cast<uint32_t>(bytes.size() & 0xFFFFFFFFu));
  return out;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  // Plain runs are appended whole; only the characters that need it are
  // replaced one by one.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* entity = nullptr;
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') continue;
        entity = "";  // a control character XML 1.0 forbids: dropped
    }
    out.append(text.data() + start, i - start);
    out.append(entity);
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

void AppendWireText(std::string& out, std::string_view utf8, bool euroFixed) {
  bool high = false;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      high = true;
      break;
    }
  if (!high) {
    AppendEscaped(out, utf8);
    return;
  }
  AppendEscaped(out, Utf8ToCp1252(euroFixed ? EuroFix(utf8) : std::string(utf8)));
}

std::string EuroFix(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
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
  if (value == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

PayloadXml::PayloadXml(bool document) : document_(document) {
  out_.reserve(4096);
  if (document_) out_.append("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Answer>");
}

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
  AppendWireText(out_, text, euroFixed);
  Close(name);
}

void PayloadXml::Element(std::string_view name, long long value) {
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

std::string PayloadXml::Finish() {
  if (document_) out_.append("</Answer>");
  document_ = false;
  return std::move(out_);
}

std::string GzipMember(std::string_view bytes) {
  static const int kTries[][2] = {{6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY},
                                  {6, Z_FILTERED},         {6, Z_RLE},              {6, Z_HUFFMAN_ONLY}};
  for (const auto& t : kTries) {
    std::string member = Member(bytes, t[0], t[1]);
    if (!member.empty() && member.find(kCdataEnd) == std::string::npos) return member;
  }
  std::string padded(bytes);
  for (int round = 0; round < 64; ++round) {
    padded.push_back(' ');
    for (const auto& t : kTries) {
      std::string member = Member(padded, t[0], t[1]);
      if (!member.empty() && member.find(kCdataEnd) == std::string::npos) return member;
    }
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
  std::string member = GzipMember(payloadBytes);
  out.reserve(out.size() + member.size() + 32);
  out += "<gzip><![CDATA[";
  out += member;
  out += "]]></gzip></Answer>";
  return out;
}

std::string BuildErrorAnswer(int code, std::string_view messageUtf8) {
  // The client takes the message as it stands, without decoding entities, so
  // it is kept free of markup rather than escaped.
  std::string msg;
  for (char c : messageUtf8) {
    if (c == '<' || c == '>' || c == '&') c = ' ';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    msg.push_back(c);
  }
  return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Answer><Code>" + std::to_string(code) +
         "</Code><ErrMsg>" + Utf8ToCp1252(msg) + "</ErrMsg></Answer>";
}

}  // namespace velmora
