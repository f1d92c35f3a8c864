// The what's-new notes: RTF to the rich text the popup shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fileIo.h"
#include "platform/rtf.h"

namespace velmora {
namespace {

// Returns the converted HTML. The expectation is not fatal: if the conversion is refused, its
// message is printed and the caller still gets whatever html holds, so its own comparison runs
// too.
std::string Html(std::string_view rtf) {
  std::string html, error;
  EXPECT_TRUE(RtfToHtml(rtf, html, error)) << error;
  return html;
}

TEST(Rtf, TextAndFormattingBecomeHtml) {
  struct Case {
    const char* what;
    const char* rtf;
    const char* html;
  };
  const Case cases[] = {
      {"plain paragraphs", R"({\rtf1\ansi Hello\par World})", "<p>Hello</p>\n<p>World</p>\n"},
      {"empty paragraph kept", R"({\rtf1 a\par\par b\par})", "<p>a</p>\n<p>&nbsp;</p>\n<p>b</p>\n"},
      {"bold, italic, underline", R"({\rtf1 {\b bold} \i it\i0  {\ul u\ulnone n}})",
       "<p><b>bold</b> <i>it</i> <u>u</u>n</p>\n"},
      {"b0 ends bold", R"({\rtf1\b x\b0 y})", "<p><b>x</b>y</p>\n"},
      {"plain resets", R"({\rtf1\b\i x\plain y})", "<p><b><i>x</i></b>y</p>\n"},
      {"font size in half points", R"({\rtf1\fs28 big\fs21 small})",
       "<p><span style=\"font-size:14pt\">big</span><span style=\"font-size:10.5pt\">small</span></p>\n"},
      {"colour from the table", R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue255;}\cf1 red \cf2 blue\cf0  auto})",
       "<p><span style=\"color:#ff0000\">red </span><span style=\"color:#0080ff\">blue</span> auto</p>\n"},
      {"unknown colour index", R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf9 x})", "<p>x</p>\n"},
      {"Windows-1252 escapes", R"({\rtf1\ansi\ansicpg1252 Nouveaut\'e9s \'80 \'93ok\'94})",
       "<p>Nouveautés € “ok”</p>\n"},
      {"unicode with fallback", R"({\rtf1\uc1 \u8364?\u-10179?\u-8704? \u233e})", "<p>€😀 é</p>\n"},
      {"uc0 has no fallback", R"({\rtf1\uc0\u233 x})", "<p>éx</p>\n"},
      {"fallback as an escape", R"({\rtf1\u233\'e9x})", "<p>éx</p>\n"},
      {"lone surrogate", R"({\rtf1\u-10179?x})", "<p>\xEF\xBF\xBDx</p>\n"},
      {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", "<p>a{b}c\\d</p>\n"},
      {"HTML is escaped", R"({\rtf1 <script> & "q"})", "<p>&lt;script&gt; &amp; &quot;q&quot;</p>\n"},
      {"skipped tables and destinations",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator W;}{\*\unknown zz}Body})",
       "<p>Body</p>\n"},
      {"pictures skipped, binary too", "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\pict\\bin4 }}{x}b}",
       "<p>ab</p>\n"},
      {"colour table inside a skipped group", R"({\rtf1{\colortbl;\red0\green0\blue255;}{\*\x{\colortbl;\red1\green1\blue1;}}\cf1 b})",
       "<p><span style=\"color:#0000ff\">b</span></p>\n"},
      {"field shows its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt site}}})", "<p>site</p>\n"},
      {"alignment", R"({\rtf1\qc centre\par\pard left\par\qr right})",
       "<p align=\"center\">centre</p>\n<p>left</p>\n<p align=\"right\">right</p>\n"},
      {"line, tab, specials", R"({\rtf1 a\line b\tab c\~d\emdash e\bullet})",
       "<p>a<br>b&nbsp;&nbsp;&nbsp;&nbsp;c&nbsp;d—e•</p>\n"},
      {"hidden text", R"({\rtf1 a{\v hidden}b})", "<p>ab</p>\n"},
      {"newlines in the source are not text", "{\\rtf1 a\r\nb\\\nc}", "<p>ab</p>\n<p>c</p>\n"},
      {"raw 8-bit as Windows-1252", "{\\rtf1 caf\xe9}", "<p>café</p>\n"},
      {"unbalanced braces", R"({\rtf1 {\b open)", "<p><b>open</b></p>\n"},
      {"extra closing braces", R"({\rtf1 a}}} b)", "<p>a b</p>\n"},
      {"leading BOM and blanks", "\xEF\xBB\xBF \r\n{\\rtf1 x}", "<p>x</p>\n"},
  };
  // A failing row does not stop the loop, and the label tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(Html(c.rtf), c.html) << c.what;
}

TEST(Rtf, DeepNestingIsBoundedAndKeepsText) {
  std::string rtf = "{\\rtf1 ";
  // Each of these groups is closed again below, so " after" belongs to the outermost group, where
  // bold is off. Losing count of the groups past a nesting bound would drop that text or leave it
  // bold.
  for (int i = 0; i < 100000; ++i) rtf += "{\\b ";
  rtf += "deep";
  for (int i = 0; i < 100000; ++i) rtf += "}";
  rtf += " after}";
  const std::string html = Html(rtf);
  EXPECT_NE(html.find("<b>deep</b> after"), std::string::npos) << html.substr(0, 200);
}

TEST(Rtf, NotRtfIsAnError) {
  std::string html, error;
  // The near misses matter most: one stops in the middle of the \rtf keyword, another has the word
  // without its backslash.
  for (const char* text : {"", "hello", "{\\rt", "<html></html>", "{rtf1 x}"}) {
    EXPECT_FALSE(RtfToHtml(text, html, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Rtf, ReadsAFileAndRefusesAnOversizedOne) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_rtf_test";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before it is read.
  std::ofstream(dir / "ver205.rtf", std::ios::binary) << "{\\rtf1\\ansi Nouveaut\\'e9s}";
  std::string html, error;
  EXPECT_TRUE(RtfFileToHtml(PathToUtf8(dir / "ver205.rtf"), html, error)) << error;
  EXPECT_EQ(html, "<p>Nouveautés</p>\n");
  // The file is 26 bytes long and has just been read under the default limit, so the limit of 10
  // is what refuses it.
  EXPECT_FALSE(RtfFileToHtml(PathToUtf8(dir / "ver205.rtf"), html, error, 10));
  EXPECT_FALSE(RtfFileToHtml(PathToUtf8(dir / "missing.rtf"), html, error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
