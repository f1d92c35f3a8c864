/*
 * Turns a CAMT.053 XML statement into statement lines. ReadStatementCamt053 parses the whole
 * buffer, checks the root, then walks the Ntry elements of each Stmt in file order, while the
 * helpers find elements by local name and pick the date and label. The first entry with an
 * unreadable date, amount or side ends the reading with a failure. Absent elements need no test on
 * the way, because a null pugixml node gives null children and empty text. The text views point
 * into the parsed document and are valid only while it lives.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "bank/statementText.h"
#include "bank/statements.h"

namespace velmora {

using namespace statement_detail;

namespace {

// ISO 20022 files carry their schema's namespace, with or without a prefix:
// elements are matched by their local name.
std::string_view LocalName(const pugi::xml_node& n) {
  // "camt:Ntry" gives "Ntry"; a name without a colon comes back whole.
  std::string_view name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == name) return c;
  return {};
}

// Takes the first match at each level and does not go back: if the first NtryDtls has no TxDtls, a
// second NtryDtls is not tried.
pugi::xml_node Path(pugi::xml_node n, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (!n) return {};
    n = Child(n, name);
  }
  return n;
}

std::string_view Text(const pugi::xml_node& n) { return Trim(n.child_value()); }

// The line of an offset; entries come in the file's order, so each count
// goes on from the last one instead of from the start of a large file.
class LineCounter {
 public:
  explicit LineCounter(std::string_view bytes) : bytes_(bytes) {}
  // For "a\nb\nc", At(2) counts one line break and gives 2; At(4) then counts only from offset 2,
  // finds one more and gives 3. A negative offset means the position is unknown and gives 0.
  int At(ptrdiff_t offset) {
    if (offset < 0) return 0;
    const size_t end = std::min(static_cast<size_t>(offset), bytes_.size());
    if (end < counted_) counted_ = 0, line_ = 1;
    line_ += static_cast<int>(std::count(bytes_.begin() + static_cast<ptrdiff_t>(counted_),
                                         bytes_.begin() + static_cast<ptrdiff_t>(end), '\n'));
    counted_ = end;
    return line_;
  }

 private:
  std::string_view bytes_;
  size_t counted_ = 0;
  int line_ = 1;
};

// The entry's booking date, else its value date; each as a date or a
// date-time.
std::string_view EntryDate(const pugi::xml_node& entry) {
  // A BookgDt holding neither Dt nor DtTm falls through to ValDt.
  for (std::string_view which : {"BookgDt", "ValDt"}) {
    const pugi::xml_node d = Child(entry, which);
    if (!d) continue;
    if (pugi::xml_node day = Child(d, "Dt")) return Text(day);
    if (pugi::xml_node moment = Child(d, "DtTm")) return Text(moment);
  }
  return {};
}

// The unstructured remittance lines of every transaction, else the entry's
// additional information, else the other party's name.
std::string EntryLabel(const pugi::xml_node& entry, bool debit) {
  std::string label;
  // An entry may group several transactions, in one NtryDtls or more; their texts are joined with
  // spaces, so "INV 12" and "INV 13" become "INV 12 INV 13".
  for (pugi::xml_node details = Child(entry, "NtryDtls"); details; details = details.next_sibling()) {
    if (LocalName(details) != "NtryDtls") continue;
    for (pugi::xml_node tx = details.first_child(); tx; tx = tx.next_sibling()) {
      if (LocalName(tx) != "TxDtls") continue;
      for (pugi::xml_node u = Child(tx, "RmtInf").first_child(); u; u = u.next_sibling()) {
        if (LocalName(u) != "Ustrd" || Text(u).empty()) continue;
        if (!label.empty()) label += ' ';
        label += Text(u);
      }
    }
  }
  if (!label.empty()) return label;
  if (std::string_view info = Text(Child(entry, "AddtlNtryInf")); !info.empty()) return std::string(info);
  const pugi::xml_node tx = Path(entry, {"NtryDtls", "TxDtls", "RltdPties"});
  // On a debit the money went to the creditor, so that name is tried first; on a credit, the
  // debtor's. The opposite side serves only when the first has no name.
  for (std::string_view party : {debit ? "Cdtr" : "Dbtr", debit ? "Dbtr" : "Cdtr"}) {
    const pugi::xml_node p = Child(tx, party);
    if (std::string_view name = Text(Child(p, "Nm")); !name.empty()) return std::string(name);
    if (std::string_view name = Text(Path(p, {"Pty", "Nm"})); !name.empty()) return std::string(name);
  }
  return {};
}

}  // namespace

StatementRead ReadStatementCamt053(std::string_view bytes) {
  StatementRead read;
  read.format = StatementFormat::Camt053;
  read.dateOrder = DateOrder::YearMonthDay;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
  if (!parsed) {
    Fail(read, LineCounter(bytes).At(parsed.offset), std::string("the XML cannot be read (") + parsed.description() + ")",
         "le XML est illisible (" + std::string(parsed.description()) + ")");
    return read;
  }
  const pugi::xml_node statement = Path(doc.document_element(), {"BkToCstmrStmt"});
  if (LocalName(doc.document_element()) != "Document" || !statement) {
    Fail(read, 0, "this file is not a CAMT.053 statement", "ce fichier n'est pas un relevé CAMT.053");
    return read;
  }
  // One counter serves all statements of the file, so the offsets keep rising across them.
  LineCounter lines(bytes);
  for (pugi::xml_node stmt = statement.first_child(); stmt; stmt = stmt.next_sibling()) {
    if (LocalName(stmt) != "Stmt") continue;
    for (pugi::xml_node entry = stmt.first_child(); entry; entry = entry.next_sibling()) {
      if (LocalName(entry) != "Ntry") continue;
      // Booked entries only: a pending one may still change or vanish.
      const pugi::xml_node status = Child(entry, "Sts");
      // The status is either the text of Sts itself or that of a Cd element inside it. An entry
      // without a status is kept.
      std::string_view code = Text(status);
      if (code.empty()) code = Text(Child(status, "Cd"));
      if (code == "PDNG" || code == "INFO") continue;
      StatementLine out;
      out.sourceLine = lines.At(entry.offset_debug());
      const std::string_view date = EntryDate(entry);
      // The first ten characters are the day: "2024-03-31T15:30:00" is read as "2024-03-31". The
      // failure below still quotes the full text.
      if (!ParseStatementDate(date.substr(0, 10), DateOrder::YearMonthDay, out.date1)) {
        FailDate(read, out.sourceLine, date);
        return read;
      }
      const std::string_view amountText = Text(Child(entry, "Amt"));
      double amount = 0;
      // The amount must come unsigned, because the direction is given by CdtDbtInd alone.
      if (!ParseStatementAmount(amountText, '.', amount) || amount < 0) {
        FailAmount(read, out.sourceLine, amountText);
        return read;
      }
      const std::string_view side = Text(Child(entry, "CdtDbtInd"));
      if (side != "CRDT" && side != "DBIT") {
        Fail(read, out.sourceLine, "the entry says neither credit nor debit (" + QuotedEn(side) + ")",
             "l'écriture n'indique ni crédit ni débit (" + QuotedFr(side) + ")");
        return read;
      }
      const bool debit = side == "DBIT";
      // A DBIT entry of 125.50 is passed on as -125.50, a CRDT one as 125.50.
      SetSignedAmount(out, debit ? -amount : amount);
      out.label = ValidUtf8(EntryLabel(entry, debit));
      // When the label was itself taken from this information the two are equal, and the comment
      // is left unset rather than repeating it.
      if (std::string info = ValidUtf8(Text(Child(entry, "AddtlNtryInf"))); !info.empty() && info != out.label)
        out.comment = std::move(info);
      read.lines.push_back(std::move(out));
    }
  }
  return read;
}

}  // namespace velmora
