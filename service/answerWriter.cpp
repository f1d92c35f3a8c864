#include "service/answerWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "protocol/cp1252.h"

namespace velmora {
namespace {

constexpr std::string_view kCdataEnd = "]]></gzip>";
// ID1 ID2 CM=deflate FLG=0 MTIME=0 XFL=0 OS=unknown(255)
constexpr unsigned char kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0xFF};
// The settings tried in turn until a member is free of kCdataEnd; the
// first is the one a payload compressed as it grows uses. Level 2 takes
// half the time of level 6 on a large answer for a member about a third
// larger (72 MB of XML: 4.0 MB against 2.9 MB): compressing was half of a
// large sign-in's time.
constexpr int kTries[][2] = {{2, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                             {1, Z_DEFAULT_STRATEGY}, {6, Z_FILTERED},         {6, Z_RLE},
                             {6, Z_HUFFMAN_ONLY}};

// Runs deflate over the stream's pending input, appending its output to out
// a chunk at a time, so that a large answer never needs a second buffer of
// its own size. With Z_FINISH, true once the stream has ended.
bool Pump(z_stream& zs, int flush, size_t chunk, std::string& out) {
  int rc = Z_OK;
  do {
    const size_t used = out.size();
    out.resize(used + chunk);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = static_cast<uInt>(chunk);
    rc = deflate(&zs, flush);
    out.resize(used + chunk - zs.avail_out);
    if (rc == Z_STREAM_ERROR) return false;
  } while (flush == Z_FINISH ? rc == Z_OK : (zs.avail_in > 0 || zs.avail_out == 0));
  return flush != Z_FINISH || rc == Z_STREAM_END;
}

// Appends the raw deflate stream of in to out.
bool DeflateRaw(std::string_view in, int level, int strategy, std::string& out) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  // A small payload's output fits in one chunk of its bound.
  const size_t chunk = std::min<size_t>(256 * 1024, deflateBound(&zs, static_cast<uLong>(in.size())) + 16);
  const bool ok = Pump(zs, Z_FINISH, chunk, out);
  deflateEnd(&zs);
  return ok;
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Member(std::string_view bytes, int level, int strategy) {
  std::string out(reinterpret_cast<const char*>(kGzipHeader), sizeof kGzipHeader);
  if (!DeflateRaw(bytes, level, strategy, out)) return {};
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  PutLe32(out, static_cast<uint32_t>(crc));
  PutLe32(out, static_cast<uint32_t>(bytes.size() & 0xFFFFFFFFu));
  return out;
}

// The bytes of one gzip member ("" when it does not decode).
std::string Gunzip(std::string_view member) {
  z_stream zs{};
  if (inflateInit2(&zs, 16 + 15) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  zs.avail_in = static_cast<uInt>(member.size());
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const size_t used = out.size();
    out.resize(used + 1024 * 1024);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = 1024 * 1024;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(used + 1024 * 1024 - zs.avail_out);
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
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

// The gzip member of a document compressed as it grows: the settings of the
// first try, fed with Z_NO_FLUSH, which gives the same bytes as one call
// over the whole document.
struct PayloadXml::Deflater {
  z_stream zs{};
  std::string member;
  uLong crc = crc32(0L, Z_NULL, 0);
  uint32_t size = 0;  // modulo 2^32, as the trailer keeps it
  bool ok = false;

  Deflater() : member(reinterpret_cast<const char*>(kGzipHeader), sizeof kGzipHeader) {
    ok = deflateInit2(&zs, kTries[0][0], Z_DEFLATED, -15, 8, kTries[0][1]) == Z_OK;
  }
  ~Deflater() {
    if (ok) deflateEnd(&zs);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool Feed(std::string_view bytes, int flush) {
    if (!ok) return false;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    size += static_cast<uint32_t>(bytes.size());
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    ok = Pump(zs, flush, 64 * 1024, member);
    return ok;
  }
};

PayloadXml::~PayloadXml() = default;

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

void PayloadXml::SpillNow() {
  if (!document_) return;  // a fragment is copied into a document whole
  if (!deflater_) deflater_ = std::make_unique<Deflater>();
  deflater_->Feed(out_, Z_NO_FLUSH);
  out_.clear();
}

std::string PayloadXml::Finish() {
  if (deflater_) return Gunzip(FinishMember());
  if (document_) out_.append("</Answer>");
  document_ = false;
  return std::move(out_);
}

std::string PayloadXml::FinishMember() {
  if (!deflater_) return GzipMember(Finish());
  std::string member;
  if (document_) out_.append("</Answer>");
  document_ = false;
  if (deflater_->Feed(out_, Z_FINISH)) {
    member = std::move(deflater_->member);
    PutLe32(member, static_cast<uint32_t>(deflater_->crc));
    PutLe32(member, deflater_->size);
  }
  deflater_.reset();
  out_.clear();
  if (!member.empty() && member.find(kCdataEnd) == std::string::npos) return member;
  // Rare: the first settings wrote the CDATA's end (or failed); the others
  // are tried on the whole document, read back from what was compressed.
  return member.empty() ? std::string() : GzipMember(Gunzip(member));
}

std::string GzipMember(std::string_view bytes) {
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
  return BuildSuccessAnswerWithMember(info, GzipMember(payloadBytes));
}

std::string BuildSuccessAnswerWithMember(const AnswerInfo& info, std::string_view member) {
  std::string out = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Answer><Code>0</Code>";
  if (info.appVer > 0) out += "<AppVer>" + std::to_string(info.appVer) + "</AppVer>";
  if (!info.appSum.empty()) {
    out += "<AppSum>";
    AppendEscaped(out, info.appSum);
    out += "</AppSum>";
  }
  if (info.functionalSupport) out += "<FunctionalSupport>1</FunctionalSupport>";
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
