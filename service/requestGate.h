#pragma once
// What the HTTP front end decides before it reads or parses anything large:
// whether a body may be read at all (its declared length against the caps,
// framing the client never uses refused), and whether a command's envelope
// opens as a signed request does, read from its first bytes without
// building an XML tree.
#include <cstddef>
#include <string_view>

namespace velmora {

// The largest bodies read, by what the path takes.
struct BodyCaps {
  size_t command = 2u * 1024u * 1024u;  // a request document posted alone (and the "inputmessage" field)
  size_t upload = 24u * 1024u * 1024u;  // a multipart post: the file, the request and the framing
  size_t form = 8u * 1024u;             // the update download's two form fields
};

enum class BodyKind {
  kNone,     // GET: no body at all
  kCommand,  // a request document
  kUpload,   // multipart/form-data with a file part
  kForm,     // application/x-www-form-urlencoded
};

struct BodyVerdict {
  int status = 0;     // 0: read it; otherwise the HTTP status that refuses it unread
  size_t length = 0;  // the declared length, when it is read
};

// The client always sends a Content-Length and never a Transfer-Encoding;
// a body without a length could only be read by reading it whole, so it is
// refused (411) before a byte of it is read, as is a length above the cap
// (413) or one that is no plain decimal number (400).
BodyVerdict JudgeBody(BodyKind kind, bool hasContentLength, std::string_view contentLength, bool hasTransferEncoding,
                      const BodyCaps& caps);

// The envelope's header: the elements before <data>, as the client writes
// them (<login>, <cmd>, <signature>, <timestamp>, <subscriber_id>).
enum class HeadVerdict {
  kSigned,      // a login, a command number and a signature of 32 hex digits
  kUnreadable,  // not an envelope, or no command number: answered as unreadable
  kUnsigned,    // no login or no well-formed signature: answered as a failed sign-in
};
// Reads at most the first kMaxHeadBytes bytes of body.
HeadVerdict ReadRequestHead(std::string_view body);
inline constexpr size_t kMaxHeadBytes = 16 * 1024;

}  // namespace velmora
