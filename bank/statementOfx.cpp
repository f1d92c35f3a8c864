/*
 * Reads an OFX statement by going from one tag to the next, without building a tree. A value runs
 * from its tag to the next "<", so elements with and without a closing tag read alike. The values
 * met inside an operation are gathered, then checked and added as a line when the operation
 * closes. The first failure ends the reading and leaves no lines.
 */
#include <string>

#include "bank/statementText.h"
#include "bank/statements.h"
#include "platform/utf8.h"
#include "sales/csvContacts.h"

namespace velmora {

using namespace statement_detail;

namespace {

// The five XML entities and numeric references; OFX 1.x files use the first
// three only, and an unknown "&" is kept as written.
std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(';', i);
    // A ";" further off than this belongs to the text after a plain "&". Only the "&" is copied
    // here; the loop then copies what follows.
    if (end == std::string_view::npos || end - i > 10) {
      out.push_back('&');
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else if (name.size() > 1 && name[0] == '#') {
      unsigned code = 0;
      const bool hex = name[1] == 'x' || name[1] == 'X';
      bool good = name.size() > (hex ? 2u : 1u);
      for (char c : name.substr(hex ? 2 : 1)) {
        int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // Testing the code before each digit keeps the multiplication from overflowing: 0x10FFFF *
        // 16 + 15 still fits in 32 bits.
        if (d < 0 || code > 0x10FFFF) { good = false; break; }
        code = code * (hex ? 16 : 10) + static_cast<unsigned>(d);
      }
      // Surrogates and codes above 0x10FFFF have no UTF-8 form, and a zero would put a NUL in the
      // text, so such references stay as written.
      if (!good || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out.push_back('&');
        continue;
      }
      AppendUtf8(out, code);
    } else {
      out.push_back('&');
      continue;
    }
    // Stops on the ";", which the loop then steps over. The branches that keep the "&" avoid this
    // line, or the name would be lost.
    i = end;
  }
  return out;
}

struct Transaction {
  int line = 0;
  std::string date, amount, name, memo;
};

}  // namespace

StatementRead ReadStatementOfx(std::string_view bytes) {
  StatementRead read;
  read.format = StatementFormat::Ofx;
  read.dateOrder = DateOrder::YearMonthDay;
  const std::string text = DecodeImportText(bytes);
  int line = 1;
  size_t counted = 0;  // the newlines before this offset are in `line`
  // Counts on from the previous call, so offsets must be asked for in rising order.
  auto lineAt = [&](size_t offset) {
    for (; counted < offset && counted < text.size(); ++counted) line += text[counted] == '\n';
    return line;
  };
  bool sawOfx = false;
  bool inTransaction = false;
  Transaction t;
  auto finish = [&]() {
    StatementLine out;
    // yyyymmdd, then a time and a zone the day does not need.
    if (!ReadSignedOperation(read, t.line, t.date.substr(0, 8), DateOrder::YearMonthDay, t.amount, out))
      return false;
    // A memo stands in for a missing name, and is not repeated as a comment when it equals the
    // name.
    out.label = t.name.empty() ? t.memo : t.name;
    if (!t.name.empty() && t.memo != t.name) out.comment = t.memo;
    read.lines.push_back(std::move(out));
    return true;
  };
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    const size_t close = text.find('>', pos);
    if (close == std::string::npos) break;
    std::string_view tag(text.data() + pos + 1, close - pos - 1);
    const size_t tagStart = pos;
    pos = close + 1;
    // Passes over declarations and comments. The test for an empty tag comes first because the
    // others read its first character.
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    const size_t blank = tag.find_first_of(" \t\r\n");
    if (blank != std::string_view::npos) tag = tag.substr(0, blank);
    if (tag == "OFX") sawOfx = true;
    if (tag == "STMTTRN") {
      if (inTransaction) {
        Fail(read, t.line, "the operation is not closed before the next one", "l'opération n'est pas fermée avant la suivante");
        return read;
      }
      inTransaction = true;
      t = Transaction{lineAt(tagStart), {}, {}, {}, {}};
      continue;
    }
    if (tag == "/STMTTRN") {
      if (!inTransaction) continue;
      inTransaction = false;
      if (!finish()) return read;
      continue;
    }
    if (!inTransaction || tag[0] == '/') continue;
    // The position stays after the tag, so the next turn of the loop finds this same "<".
    const size_t next = text.find('<', pos);
    const std::string_view raw(text.data() + pos, (next == std::string::npos ? text.size() : next) - pos);
    // Any other element is ignored, and a repeated one replaces the earlier value.
    std::string* field = tag == "DTPOSTED" ? &t.date : tag == "TRNAMT" ? &t.amount : tag == "NAME" ? &t.name
                         : tag == "MEMO" ? &t.memo : nullptr;
    if (field) *field = DecodeEntities(Trim(raw));
  }
  // Operations may have been read without the root tag; Fail drops them.
  if (!sawOfx) {
    Fail(read, 0, "this file is not an OFX statement", "ce fichier n'est pas un relevé OFX");
  } else if (inTransaction) {
    Fail(read, t.line, "the operation is not closed before the end of the file",
         "l'opération n'est pas fermée avant la fin du fichier");
  }
  return read;
}

}  // namespace velmora
