#pragma once
// Text encodings at the edges. Inside the program every text is UTF-8; the
// wire, the settings the service expects and the legacy files are 8-bit
// Windows-1252 (of which ISO-8859-1 is the printable part).
#include <string>
#include <string_view>

namespace velmora {

// UTF-8 to Windows-1252. Characters that have no Windows-1252 byte become '?'.
// Invalid UTF-8 bytes are taken as Windows-1252 bytes already, so text that
// never was UTF-8 passes unchanged.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view cp1252);

// ISO-8859-1 to UTF-8: every byte is the code point of the same value.
std::string Latin1ToUtf8(std::string_view latin1);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// A text the service sends outside the payload (the answer envelope's error
// message) as UTF-8: it comes as Windows-1252 bytes, or already as UTF-8 from
// a service that answers in it, which is taken as it is.
std::string ServiceTextToUtf8(std::string_view wire);

}  // namespace velmora
