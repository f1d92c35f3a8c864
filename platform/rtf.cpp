/*
 * Converts RTF text to simple HTML paragraphs in a single pass. Run splits the input into braces,
 * control words and plain bytes; a stack of State records holds the formatting in force, copied at
 * an opening brace and dropped at the closing one. Text flows through Byte or Text to Emit, which
 * adds it to the current paragraph and opens or closes tags when the format changes, and
 * EndParagraph moves the finished paragraph into the HTML. Skipped groups still pass through the
 * parser so that their braces stay balanced. RtfToHtml checks the signature before converting.
 */
#include "platform/rtf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fileIo.h"
#include "platform/utf8.h"
#include "protocol/cp1252.h"

namespace velmora {
namespace {

// Deeper groups still show their text, with the formatting of the deepest
// kept level: the bound keeps a hostile file from growing the stack.
constexpr std::size_t kMaxDepth = 128;

// Where text in the current group goes: to the output, nowhere, or to the colour table parser.
enum class Dest { Text, Skip, ColorTable };
enum class Align { Left, Center, Right, Justify };

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;  // 0: the viewer's own size
  int color = 0;       // index in the colour table; 0 is "auto"

  // Emit relies on this comparison to decide whether the open tags still fit, so a field added
  // here takes part without further change.
  bool operator==(const CharFormat&) const = default;
};

struct State {
  CharFormat fmt;
  Align align = Align::Left;
  Dest dest = Dest::Text;
  bool hidden = false;
  int uc = 1;  // fallback characters that follow a \u
};

struct Color {
  int r = -1, g = -1, b = -1;  // -1: the entry names no component ("auto")
  bool Named() const { return r >= 0 || g >= 0 || b >= 0; }
};

// Groups opened by these words hold data or side content, not body text. Word matches the name
// exactly, without its parameter.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::array<std::string_view, 30> kWords = {
      "fonttbl",  "stylesheet", "info",      "pict",        "object",      "header",
      "headerl",  "headerr",    "headerf",   "footer",      "footerl",     "footerr",
      "footerf",  "footnote",   "fldinst",   "themedata",   "colorschememapping",
      "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl",
      "xmlnstbl", "mmathPr",    "generator", "nonshppict",  "shppict",     "filetbl",
      "revtbl",   "pgdsctbl"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

class Converter {
 public:
  // Keeps only a view of the input, which must outlive the converter. The first State is the base
  // level and is never popped.
  explicit Converter(std::string_view in) : in_(in) { stack_.push_back(State{}); }

  // Moves the result out at the end, so a converter serves for one run only.
  std::string Run() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          ucPending_ = 0;
          if (stack_.size() < kMaxDepth)
            stack_.push_back(stack_.back());
          else
            ++overflow_;
          break;
        case '}':
          ucPending_ = 0;
          // Groups beyond the depth bound were only counted, so their closing braces must be
          // counted off before a real level is popped.
          if (overflow_ > 0) {
            --overflow_;
          } else if (stack_.size() > 1) {
            if (stack_.back().dest == Dest::ColorTable) EndColorEntry(true);
            stack_.pop_back();
          }
          break;
        case '\\':
          ControlWord();
          break;
        case '\r':
        // Bare line breaks in RTF are only layout of the source; a paragraph needs \par.
        case '\n':
          break;
        default:
          if (Skipping()) break;
          Byte(static_cast<unsigned char>(c));
          break;
      }
    }
    // Text after the last \par still becomes a paragraph, but no empty one is added.
    EndParagraph(false);
    return std::move(html_);
  }

 private:
  State& Cur() { return stack_.back(); }
  // Uses up one pending fallback character and tells the caller to drop what it has just read. It
  // changes the count, so it must be called exactly once for an item.
  bool Skipping() {
    if (ucPending_ > 0) {
      --ucPending_;
      return true;
    }
    return false;
  }

  void ControlWord() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    // Cut at 32 characters, longer than any word known here, so a longer word simply matches
    // nothing; the scan has still passed over the whole of it.
    const std::string_view word = in_.substr(start, std::min<std::size_t>(pos_ - start, 32));
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      hasParam = true;
      // Further digits are consumed but no longer added, which prevents overflow; the clamp below
      // then brings the value into the range of int.
      if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    // One space after a control word is its delimiter, not text; a second space would be shown.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    param = std::clamp<long long>(param, -2147483647LL, 2147483647LL);
    Word(word, hasParam, static_cast<int>(param));
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        unsigned value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
          const char h = in_[pos_++];
          value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                         ? h - '0'
                                                         : (std::tolower(h) - 'a' + 10));
          ++digits;
        }
        // Tested after the digits are read, so that a skipped \'e9 counts as one fallback
        // character and leaves no stray "e9" behind.
        if (Skipping() || digits == 0) return;
        Byte(static_cast<unsigned char>(value));
        return;
      }
      case '*':
        // Marks the whole group as skipped; the closing brace restores the outer destination.
        Cur().dest = Dest::Skip;
        return;
      case '\\':
      case '{':
      case '}':
        if (!Skipping()) Byte(static_cast<unsigned char>(c));
        return;
      case '~':
        if (!Skipping()) Text(0xA0);
        return;
      case '_':
        if (!Skipping()) Text(0x2011);
        return;
      case '\r':
      case '\n':
        // A backslash before a line break means the same as \par.
        if (!Skipping()) Word("par", false, 0);
        return;
      default:
        // An unknown symbol prints nothing but still counts as one fallback character.
        Skipping();
        return;
    }
  }

  void Word(std::string_view w, bool hasParam, int param) {
    // Comes before the skip tests, because raw bytes must be jumped over even in a skipped
    // picture, where a stray brace would unbalance the groups. The jump is limited to the input
    // that remains.
    if (w == "bin") {
      // Binary data of that many bytes follows, braces and all.
      if (hasParam && param > 0)
        pos_ += std::min<std::size_t>(static_cast<std::size_t>(param), in_.size() - pos_);
      return;
    }
    // A control word counts as one fallback character, whatever its length.
    if (Skipping()) return;
    State& s = Cur();
    if (s.dest == Dest::Skip) return;  // a table inside a skipped group stays skipped
    if (IsSkippedDestination(w)) {
      s.dest = Dest::Skip;
      return;
    }
    if (w == "colortbl") {
      s.dest = Dest::ColorTable;
      // A new table replaces the earlier one, so indexes always refer to the last table read.
      colors_.clear();
      entry_ = Color{};
      return;
    }
    if (s.dest == Dest::ColorTable) {
      // Components go into the entry being built, which the next ";" stores.
      const int v = std::clamp(param, 0, 255);
      if (w == "red") entry_.r = v;
      else if (w == "green") entry_.g = v;
      else if (w == "blue") entry_.b = v;
      return;
    }
    // Toggle words are on without a number or with a nonzero one: \b and \b1 turn bold on, \b0
    // turns it off.
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "sect" || w == "page" || w == "row") {
      EndParagraph(true);
    } else if (w == "line") {
      Raw("<br>");
    } else if (w == "tab" || w == "cell") {
      Raw("&nbsp;&nbsp;&nbsp;&nbsp;");
    } else if (w == "b") {
      s.fmt.bold = on;
    } else if (w == "i") {
      s.fmt.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash") {
      s.fmt.underline = on;
    } else if (w == "ulnone") {
      s.fmt.underline = false;
    } else if (w == "fs") {
      // Sizes are in half points: \fs25 is written as 12.5pt. A missing or out-of-range value
      // falls back to the viewer's own size.
      s.fmt.halfPoints = hasParam && param > 0 && param <= 3276 ? param : 0;
    } else if (w == "cf") {
      s.fmt.color = std::max(param, 0);
    } else if (w == "plain") {
      // Resets character formatting and hidden text but leaves the alignment, which belongs to the
      // paragraph.
      s.fmt = CharFormat{};
      s.hidden = false;
    } else if (w == "v") {
      s.hidden = on;
    } else if (w == "pard") {
      s.align = Align::Left;
    } else if (w == "ql") {
      s.align = Align::Left;
    } else if (w == "qc") {
      s.align = Align::Center;
    } else if (w == "qr") {
      s.align = Align::Right;
    } else if (w == "qj") {
      s.align = Align::Justify;
    } else if (w == "uc") {
      s.uc = std::clamp(param, 0, 16);
    } else if (w == "u") {
      Unicode(param);
      ucPending_ = s.uc;
    } else if (w == "emdash") {
      Text(0x2014);
    } else if (w == "endash") {
      Text(0x2013);
    } else if (w == "bullet") {
      Text(0x2022);
    } else if (w == "lquote") {
      Text(0x2018);
    } else if (w == "rquote") {
      Text(0x2019);
    } else if (w == "ldblquote") {
      Text(0x201C);
    } else if (w == "rdblquote") {
      Text(0x201D);
    } else if (w == "emspace" || w == "enspace") {
      Text(0xA0);
    }
  }

  void Unicode(int param) {
    // RTF writes the unit as a signed 16-bit number, so values above 32767 arrive negative: -10179
    // becomes 55357, or 0xD83D.
    unsigned unit = static_cast<unsigned>(param < 0 ? param + 65536 : param) & 0xFFFF;
    if (unit >= 0xD800 && unit < 0xDC00) {
      FlushSurrogate();
      // Held back until the low half arrives, as the two only make a character together.
      high_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      if (high_ == 0) {
        Text(0xFFFD);
        return;
      }
      // For example 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const unsigned cp = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
      high_ = 0;
      Text(cp);
      return;
    }
    Text(unit);
  }

  void FlushSurrogate() {
    if (high_ == 0) return;
    // Cleared before the call because Text calls back here; otherwise the two would recurse
    // without end. The lone half is shown as the replacement character.
    high_ = 0;
    Text(0xFFFD);
  }

  // One byte of text in the document's code page (Windows-1252).
  void Byte(unsigned char b) {
    State& s = Cur();
    if (s.dest == Dest::ColorTable) {
      // In the colour table only ";" has a meaning. The usual leading ";" stores an unnamed entry
      // at index 0, so the first real colour gets index 1.
      if (b == ';') EndColorEntry(false);
      return;
    }
    if (s.dest != Dest::Text) return;
    if (b < 0x80) {
      Text(b);
      return;
    }
    // This path goes straight to Emit, so it must flush the pending surrogate itself, as Text does
    // for its own callers.
    FlushSurrogate();
    const char raw = static_cast<char>(b);
    Emit(Cp1252ToUtf8(std::string_view(&raw, 1)));
  }

  void Text(unsigned cp) {
    FlushSurrogate();
    if (Cur().dest != Dest::Text) return;
    // Other control characters are dropped; a tab becomes four fixed spaces, since HTML would
    // collapse it.
    if (cp < 0x20 && cp != '\t') return;
    if (cp == '\t') {
      Raw("&nbsp;&nbsp;&nbsp;&nbsp;");
      return;
    }
    std::string escaped;
    // Escaping happens here, so document text cannot turn into markup; Raw is for the converter's
    // own tags.
    switch (cp) {
      case '&': escaped = "&amp;"; break;
      case '<': escaped = "&lt;"; break;
      case '>': escaped = "&gt;"; break;
      case '"': escaped = "&quot;"; break;
      case 0xA0: escaped = "&nbsp;"; break;
      default: AppendUtf8(escaped, cp);
    }
    Emit(escaped);
  }

  void Raw(const char* markup) {
    if (Cur().dest != Dest::Text) return;
    Emit(markup);
  }

  void Emit(const std::string& markup) {
    if (Cur().hidden) return;
    // Remembered with the text because the group that set the alignment may be closed before the
    // paragraph ends.
    paraAlign_ = Cur().align;
    const CharFormat& want = Cur().fmt;
    // Tags are opened only when text needs them, so formatting changes without text leave no empty
    // tags. "\b x\b0 y" gives <b>x</b>y.
    if (!tagsOpen_ || !(want == open_)) {
      CloseTags();
      OpenTags(want);
    }
    para_ += markup;
  }

  void OpenTags(const CharFormat& f) {
    std::string style;
    if (f.halfPoints > 0) {
      char buf[32];
      if (f.halfPoints % 2)
        std::snprintf(buf, sizeof buf, "font-size:%d.5pt", f.halfPoints / 2);
      else
        std::snprintf(buf, sizeof buf, "font-size:%dpt", f.halfPoints / 2);
      style += buf;
    }
    // An index outside the table, or an entry without components, adds no colour, so the viewer's
    // own applies.
    if (f.color > 0 && static_cast<std::size_t>(f.color) < colors_.size() &&
        colors_[f.color].Named()) {
      const Color& c = colors_[f.color];
      char buf[32];
      std::snprintf(buf, sizeof buf, "color:#%02x%02x%02x", std::max(c.r, 0), std::max(c.g, 0),
                    std::max(c.b, 0));
      if (!style.empty()) style += ';';
      style += buf;
    }
    closing_.clear();
    if (!style.empty()) {
      para_ += "<span style=\"" + style + "\">";
      closing_ = "</span>";
    }
    if (f.bold) {
      para_ += "<b>";
      // Prepending keeps the closing tags in the reverse of the opening order, so the nesting
      // stays valid.
      closing_ = "</b>" + closing_;
    }
    if (f.italic) {
      para_ += "<i>";
      closing_ = "</i>" + closing_;
    }
    if (f.underline) {
      para_ += "<u>";
      closing_ = "</u>" + closing_;
    }
    open_ = f;
    tagsOpen_ = true;
  }

  void CloseTags() {
    if (!tagsOpen_) return;
    para_ += closing_;
    closing_.clear();
    tagsOpen_ = false;
  }

  void EndParagraph(bool force) {
    FlushSurrogate();
    // Tags never span paragraphs; the next Emit opens them again for the same format.
    CloseTags();
    if (para_.empty() && !force) return;
    static constexpr const char* kAlign[] = {"", " align=\"center\"", " align=\"right\"",
                                             " align=\"justify\""};
    html_ += "<p";
    // A paragraph ended by \par takes the alignment in force there; the last
    // one, which no \par ends, the alignment of its text (the groups that set
    // it may be closed by then).
    html_ += kAlign[static_cast<int>(force ? Cur().align : paraAlign_)];
    html_ += '>';
    // The filler gives an empty paragraph its height, so two \par in a row keep a blank line.
    html_ += para_.empty() ? "&nbsp;" : para_;
    html_ += "</p>\n";
    para_.clear();
  }

  void EndColorEntry(bool atGroupEnd) {
    // A table closed without its last ";" still keeps a named colour.
    if (atGroupEnd && !entry_.Named()) return;
    // Bounds the memory a long table can take; colours past the limit are treated as an index
    // outside the table.
    if (colors_.size() < 4096) colors_.push_back(entry_);
    entry_ = Color{};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<State> stack_;
  std::size_t overflow_ = 0;
  int ucPending_ = 0;
  // Zero means that no high surrogate is waiting, which is unambiguous because real ones start at
  // 0xD800.
  unsigned high_ = 0;
  std::vector<Color> colors_;
  Color entry_;
  std::string html_;
  std::string para_;
  CharFormat open_;
  Align paraAlign_ = Align::Left;
  bool tagsOpen_ = false;
  std::string closing_;
};

}  // namespace

// html is emptied first, so it stays empty on refusal; error is written only then.
bool RtfToHtml(std::string_view rtf, std::string& html, std::string& error) {
  html.clear();
  std::string_view body = rtf;
  // A byte order mark and leading blanks are tolerated before the signature, which must then come
  // first.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  while (!body.empty() && (body.front() == ' ' || body.front() == '\t' || body.front() == '\r' ||
                           body.front() == '\n'))
    body.remove_prefix(1);
  if (body.substr(0, 5) != "{\\rtf") {
    error = "not RTF text";
    return false;
  }
  html = Converter(body).Run();
  return true;
}

bool RtfFileToHtml(const std::string& path, std::string& html, std::string& error,
                   std::size_t maxBytes) {
  std::string bytes;
  // On a read failure error holds the reader's reason and html is left as it was.
  if (!ReadWholeFile(path, bytes, maxBytes, error)) return false;
  return RtfToHtml(bytes, html, error);
}

}  // namespace velmora
