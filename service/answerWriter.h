#pragma once
// What goes back on the wire: the payload XML (built in UTF-8, sent as
// Windows-1252 bytes under an ISO-8859-1 declaration), the gzip member that
// carries it, and the answer envelope around that member.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// Builds the payload document. Texts come in as UTF-8 and are kept as
// Windows-1252 bytes from the start, so a large answer is never converted
// (nor copied) as a whole. A large document is compressed as it grows
// (Spill): a sign-in of tens of megabytes never lies whole in memory, and
// the compressor reads bytes that were just written, still in the cache.
class PayloadXml {
 public:
  // A document starts with the declaration and the root element "Answer"
  // (whose name the client does not examine); a fragment starts empty.
  explicit PayloadXml(bool document = true);
  ~PayloadXml();
  PayloadXml(const PayloadXml&) = delete;
  PayloadXml& operator=(const PayloadXml&) = delete;

  void Open(std::string_view name);
  void Close(std::string_view name);
  // <name>text</name>, the text escaped. A euro-fixed field carries the euro
  // sign as the byte 0xA7, which the client turns back into 0x80 in exactly
  // those fields; everywhere else the euro sign goes as its own byte 0x80.
  void Element(std::string_view name, std::string_view text, bool euroFixed = false);
  void Element(std::string_view name, long long value);
  void ElementReal(std::string_view name, double value);
  // Raw markup, already escaped and in Windows-1252.
  void Raw(std::string_view markup) { out_.append(markup); }
  // The bytes written since the last spill (the whole text of a payload
  // that never spilled).
  std::string& Buffer() { return out_; }
  // Between two items: a document whose buffer has grown past a few hundred
  // kilobytes hands it to its gzip member. The member is the same bytes as
  // GzipMember of the whole document.
  void Spill() {
    if (out_.size() >= kSpillBytes) SpillNow();
  }

  // The document as Windows-1252 bytes, declared ISO-8859-1: the root is
  // closed and the buffer handed over without a copy (a spilled document
  // is decompressed back: meant for small payloads and tests).
  std::string Finish();
  // The document's gzip member, as GzipMember(Finish()) would make it.
  std::string FinishMember();

 private:
  static constexpr size_t kSpillBytes = 256 * 1024;
  struct Deflater;
  void SpillNow();

  std::string out_;
  bool document_;
  std::unique_ptr<Deflater> deflater_;
};

// Escapes the five markup characters and drops the control characters XML
// 1.0 forbids, so no stored text can break the document or end a CDATA.
void AppendEscaped(std::string& out, std::string_view text);
// A UTF-8 text as escaped Windows-1252 bytes; euroFixed as for Element.
void AppendWireText(std::string& out, std::string_view utf8, bool euroFixed);
// "€" replaced by "§" (which the client's euro-fix turns back).
std::string EuroFix(std::string_view utf8);
// Shortest decimal text with "." that reads back as the same double; never
// an exponent.
std::string FormatReal(double value);

// One gzip member (RFC 1952) of the bytes, whose own bytes never contain
// "]]></gzip>": the client cuts the CDATA at the first such text. When a
// compression happens to produce it, other settings are tried, and at last
// blanks are added after the document (harmless after an XML root).
std::string GzipMember(std::string_view bytes);

struct AnswerInfo {
  int appVer = 0;           // newest client build; 0 leaves the element out
  std::string appSum;       // MD5 of that build's installer, upper case
  bool functionalSupport = false;
};

// A success answer: code 0, version, manager flag and the payload's gzip
// member inside a CDATA section.
std::string BuildSuccessAnswer(const AnswerInfo& info, std::string_view payloadBytes);
// The same around a payload already compressed (PayloadXml::FinishMember).
std::string BuildSuccessAnswerWithMember(const AnswerInfo& info, std::string_view member);
// An error answer: code above 0 and its message (UTF-8 here, sent as
// Windows-1252, escaped).
std::string BuildErrorAnswer(int code, std::string_view messageUtf8);

}  // namespace velmora
