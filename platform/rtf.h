#pragma once
// A small RTF reader for the what's-new notes: it keeps the text and the
// simple character and paragraph formatting, and drops everything a rich-text
// label would not show (font and colour tables, style sheets, pictures,
// fields' instructions, "\*" destinations).
//
// The result is the HTML subset Qt's rich text understands: <p> paragraphs
// (with align), <br>, <b>, <i>, <u> and <span style="font-size;color">.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// False, with the reason in `error`, when the text is not RTF. Damaged RTF
// (unbalanced braces, cut short) gives what could be read.
bool RtfToHtml(std::string_view rtf, std::string& html, std::string& error);

// The same for a file, refused when larger than `maxBytes`.
bool RtfFileToHtml(const std::string& path, std::string& html, std::string& error,
                   std::size_t maxBytes = 8u << 20);

}  // namespace velmora
