/*
 * Writes a Store as JSON or as one count per list, and fills a Store from the answer to a command.
 * For JSON, Records and Object walk the field descriptions of each record, and WriteParts leads
 * back into them for nested lists and parts, all through one Json writer that places commas and
 * line breaks. The summary takes its names from ForEachListCount, a separate enumeration that must
 * be kept in step with StoreToJson by hand. RunEntryForCommand goes the other way: it clears the
 * lists a command replaces, then calls the matching parser.
 */
#include "tools/storeJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "protocol/cp1252.h"
#include "protocol/parser.h"
#include "protocol/recordFields.h"

namespace velmora {
namespace {

// A small JSON writer: objects and arrays nest, commas come by themselves.
class Json {
 public:
  // Moves the text out and so ends the writer's use; call it after the outermost End.
  std::string Take() { return std::move(out_); }

  // Must be followed by exactly one value or Begin: afterKey_ tells the next Separate to write no
  // comma between the colon and that value.
  Json& Key(std::string_view name) {
    Separate();
    String(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }

  // Separate has to run before the push, because the comma belongs to the enclosing container and
  // not to the one being opened.
  void Begin(char open) {
    Separate(open == '{');
    out_ += open;
    first_.push_back(true);
  }
  // After the pop, first_ is empty only when the outermost container closes, which puts its
  // closing brace on a line of its own.
  void End(char close) {
    first_.pop_back();
    if (first_.empty()) out_ += '\n';
    out_ += close;
  }

  void Value(int v) {
    Separate();
    out_ += std::to_string(v);
  }
  void Value(bool v) {
    Separate();
    out_ += v ? "true" : "false";
  }
  void Value(double v) {
    Separate();
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // with a point in any locale: 18.5 stays 18.5. Such a text fits well within 32 bytes.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
  }
  void Value(DateTime d) { Value(std::string_view(ToIsoDateTime(d))); }
  void Value(std::string_view s) {
    Separate();
    String(s);
  }
  void Value(const std::string& s) { Value(std::string_view(s)); }
  // Needed because a plain pointer would otherwise prefer the built-in conversion to bool and
  // print true instead of the text.
  void Value(const char* s) { Value(std::string_view(s)); }
  void Null() {
    Separate();
    out_ += "null";
  }

  template <class V>
  void Field(std::string_view name, const V& v) {
    Key(name);
    Value(v);
  }

 private:
  // Top-level keys and the records of top-level lists start a line.
  void Separate(bool objectStart = false) {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (first_.empty()) return;
    // In [1,2] the first value finds the flag true, writes no comma and clears it; the second
    // finds it false and writes one.
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    // The size is the nesting depth before the new element. An invoice opens at depth 2 and gets a
    // new line; a job inside it opens at depth 4 and stays on the invoice's line.
    if (first_.size() == 1 || (first_.size() == 2 && objectStart)) out_ += '\n';
  }

  void String(std::string_view s) {
    // Texts are UTF-8; anything else is shown as the Windows-1252 it most
    // likely was rather than producing invalid JSON.
    std::string repaired;
    // s may end up viewing repaired, which is why that string is declared outside this block.
    if (!IsValidUtf8(s)) {
      repaired = Cp1252ToUtf8(s);
      s = repaired;
    }
    out_ += '"';
    for (char c : s) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out_ += buf;
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
  // One flag per open container, innermost last: true until that container has received its first
  // element.
  std::vector<bool> first_;
  bool afterKey_ = false;
};

template <class Range>
void Array(Json& j, std::string_view name, const Range& values) {
  j.Key(name);
  j.Begin('[');
  for (const auto& v : values) j.Value(v);
  j.End(']');
}

// One value of a record, by its kind.
void WriteValue(Json& j, ValueKind kind, unsigned rules, const void* value) {
  // value is untyped, so kind must match the member's real type; nothing checks these casts.
  switch (kind) {
    case ValueKind::Int: j.Value(*static_cast<const int*>(value)); return;
    case ValueKind::Amount: j.Value(*static_cast<const double*>(value)); return;
    case ValueKind::Date: j.Value(*static_cast<const DateTime*>(value)); return;
    case ValueKind::Bool: j.Value(*static_cast<const bool*>(value)); return;
    case ValueKind::Text: {
      const auto& text = *static_cast<const std::string*>(value);
      // A support dump is read and passed around; secrets are not its business.
      if (rules & kSecret) j.Value(text.empty() ? "" : "********");
      else j.Value(text);
      return;
    }
  }
}

// Declared ahead because the templates are mutually recursive: Object reaches WriteParts through
// Write, and the jobs of a proposal lead back to Records and Object.
template <class T>
void Object(Json& j, const T& record);
template <class T>
void Records(Json& j, std::string_view name, const OwnedList<T>& list);

// What a record holds besides its described fields: lists and parts.
template <class T>
void WriteParts(Json&, const T&) {}
// These overloads win over the empty template above. A record type that gains a nested list or
// part needs one too, or that content is missing from the JSON without any error.
void WriteParts(Json& j, const TProposal& r) { Records(j, "jobs", r.jobs); }
void WriteParts(Json& j, const TInvoice& r) { Records(j, "jobs", r.jobs); }
void WriteParts(Json& j, const TFolder& r) { Records(j, "subFolders", r.subFolders); }
void WriteParts(Json& j, const TSubscriber& r) {
  j.Key("extra");
  Object(j, r.extra);
}
void WriteParts(Json& j, const TFolderHelp& r) {
  Array(j, "items", r.items);
  Array(j, "paragraphs", r.paragraphs);
}

// Every field of the record's description under its member's name, a
// series as an array.
template <class T>
void Write(Json& j, const T& r) {
  T& record = const_cast<T&>(r);  // the accessors serve reading and writing alike
  for (const RecordField<T>& f : RecordOf<T>::fields) {
    j.Key(f.name);
    // A single field is written bare and a series in brackets: a count of 12 gives an array with
    // the values at index 0 to 11.
    if (f.count == 1) {
      WriteValue(j, f.kind, f.rules, f.at(record, 0));
      continue;
    }
    j.Begin('[');
    for (size_t i = 0; i < f.count; ++i) WriteValue(j, f.kind, f.rules, f.at(record, i));
    j.End(']');
  }
  // Runs before Object closes the brace, so the parts become the last keys of the same JSON
  // object.
  WriteParts(j, r);
}

template <class T>
void Object(Json& j, const T& record) {
  j.Begin('{');
  Write(j, record);
  j.End('}');
}

template <class T>
void Records(Json& j, std::string_view name, const OwnedList<T>& list) {
  j.Key(name);
  j.Begin('[');
  for (const auto& r : list) {
    // Writing null instead of skipping the entry keeps the other records at their index in the
    // list.
    if (r) Object(j, *r);
    else j.Null();
  }
  j.End(']');
}

// For lists of plain pointers: each record is reduced to its id instead of being written out in
// full.
template <class T>
void Ids(Json& j, std::string_view name, const std::vector<T*>& list) {
  j.Key(name);
  j.Begin('[');
  for (const T* r : list) {
    if (r) j.Value(r->id);
    else j.Null();
  }
  j.End(']');
}

// Calls fn(name, count) for every list, in the order the store declares them.
template <class Fn>
void ForEachListCount(const Store& s, Fn fn) {
  fn("accountCodeList", s.accountCodeList.size());
  fn("postList", s.postList.size());
  fn("categoryList", s.categoryList.size());
  fn("clientList", s.clientList.size());
  fn("budgetList", s.budgetList.size());
  fn("scandocList", s.scandocList.size());
  fn("docExtraInfoList", s.docExtraInfoList.size());
  fn("proposalList", s.proposalList.size());
  fn("invoiceList", s.invoiceList.size());
  fn("subscriberList", s.subscriberList.size());
  fn("funcSupportList", s.funcSupportList.size());
  fn("groupList", s.groupList.size());
  fn("nafCodeList", s.nafCodeList.size());
  fn("bankflowList", s.bankflowList.size());
  fn("journalList", s.journalList.size());
  fn("folderList", s.folderList.size());
  fn("folderHelpList", s.folderHelpList.size());
  fn("matchLineList", s.matchLineList.size());
  fn("initialPostList", s.initialPostList.size());
  fn("fiscalPeriodList", s.fiscalPeriodList.size());
  fn("vatRateList", s.vatRateList.size());
  fn("periodScandocList", s.periodScandocList.size());
  fn("periodInvoiceList", s.periodInvoiceList.size());
}

}  // namespace

std::string StoreToJson(const Store& s) {
  Json j;
  j.Begin('{');
  Records(j, "accountCodeList", s.accountCodeList);
  Records(j, "postList", s.postList);
  Records(j, "categoryList", s.categoryList);
  Records(j, "clientList", s.clientList);
  Records(j, "budgetList", s.budgetList);
  Records(j, "scandocList", s.scandocList);
  Records(j, "docExtraInfoList", s.docExtraInfoList);
  Records(j, "proposalList", s.proposalList);
  Records(j, "invoiceList", s.invoiceList);
  Records(j, "subscriberList", s.subscriberList);
  Records(j, "funcSupportList", s.funcSupportList);
  Records(j, "groupList", s.groupList);
  Records(j, "nafCodeList", s.nafCodeList);
  Records(j, "bankflowList", s.bankflowList);
  Records(j, "journalList", s.journalList);
  Records(j, "folderList", s.folderList);
  Records(j, "folderHelpList", s.folderHelpList);
  Records(j, "matchLineList", s.matchLineList);
  Records(j, "initialPostList", s.initialPostList);
  Records(j, "fiscalPeriodList", s.fiscalPeriodList);
  Array(j, "vatRateList", s.vatRateList);
  Ids(j, "periodScandocList", s.periodScandocList);
  Ids(j, "periodInvoiceList", s.periodInvoiceList);
  j.Key("currentSubscriber");
  Object(j, s.currentSubscriber);
  j.Key("currentFiscalPeriod");
  // The current period is a pointer that may be null, unlike currentSubscriber, which is a part of
  // the store.
  if (s.currentFiscalPeriod) Object(j, *s.currentFiscalPeriod);
  else j.Null();
  Array(j, "fiscalMonthOrder", s.fiscalMonthOrder);
  j.Field("signedInGroupId", s.signedInGroupId);
  j.Field("managerName", s.managerName);
  j.Field("helpVersion", s.helpVersion);
  j.Field("accountCodesLoaded", s.accountCodesLoaded);
  j.Field("foldersLoaded", s.foldersLoaded);
  j.Field("parseErrorText", s.parseErrorText);
  j.End('}');
  std::string out = j.Take();
  out += '\n';
  return out;
}

std::string StoreSummary(const Store& s) {
  std::string out;
  ForEachListCount(s, [&out](const char* name, size_t count) {
    out.append(name).append(" ").append(std::to_string(count)).append("\n");
  });
  return out;
}

// Returns whether the parser succeeded. Most cases clear before they parse, so that records do not
// pile up on those of an earlier answer; the price is that a failed parse leaves the old records
// gone.
bool RunEntryForCommand(Store& s, int command, bool managerAnswer, std::string_view payload) {
  switch (command) {
    case 1:
      // managerAnswer counts for command 1 alone; command 105 takes the subscriber parser whatever
      // its value.
      return managerAnswer ? ParseLoginManager(s, payload) : ParseLoginSubscriber(s, payload);
    case 105:
      return ParseLoginSubscriber(s, payload);
    case 11: case 12: case 14: case 15:
      s.ClearPosts();
      return ParsePosts(s, payload);
    case 16:
      s.ClearInitialPosts();
      return ParseInitialPosts(s, payload);
    case 17: case 18: case 19:
      s.ClearCategories();
      return ParseCategories(s, payload);
    case 21: case 22: case 24: case 25:
      s.ClearClients();
      return ParseClients(s, payload);
    case 31: case 32: case 34:
      s.ClearBudgets();
      return ParseBudgets(s, payload);
    case 40:
      s.ClearDocExtraInfo();
      return ParseDocinfo(s, payload);
    case 41: case 46:
      s.ClearScandocs();
      return ParseScandocs(s, payload);
    case 64:
      s.ClearScandocs();
      // Both parsers get the same payload. A failure here returns before ClearInvoices, so the
      // invoices are not emptied for an answer whose first part could not be read.
      if (!ParseScandocs(s, payload)) return false;
      s.ClearInvoices();
      return ParseInvoices(s, payload);
    case 51: case 52: case 53: case 58: case 59:
      s.ClearProposals();
      return ParseProposals(s, payload);
    case 61: case 62: case 67: case 68:
      s.ClearInvoices();
      return ParseInvoices(s, payload);
    case 66: {
      // The number goes to a local and is dropped on return; no list is cleared, and the caller
      // learns only whether it could be parsed.
      int number = 0;
      return ParseInvoiceNumber(s, payload, number);
    }
    case 71: case 72:
      // Five lists are emptied ahead of a single parser call. Command 99 empties six, with budgets
      // and initial posts in place of the match lines.
      s.ClearScandocs();
      s.ClearBankflows();
      s.ClearJournal();
      s.ClearMatchLines();
      s.ClearInvoices();
      return ParseMatchingRefresh(s, payload);
    case 81: case 82:
      s.ClearBankflows();
      return ParseBankflows(s, payload);
    case 99:
      s.ClearScandocs();
      s.ClearBankflows();
      s.ClearJournal();
      s.ClearBudgets();
      s.ClearInitialPosts();
      s.ClearInvoices();
      return ParsePeriodRefresh(s, payload);
    case 101: case 117:
      s.ClearGroups();
      return ParseGroups(s, payload);
    case 102: case 104: case 116:
      s.ClearSubscribers();
      return ParseSubscribers(s, payload);
    case 111: case 118:
      s.ClearFuncSupports();
      return ParseFuncSupports(s, payload);
    case 400:
      s.ClearFolderHelp();
      // This loader returns a number instead of a bool: zero still counts as success and a
      // negative result as failure.
      return LoadFolderHelpText(s, payload) >= 0;
    case 401: case 403:
      s.ClearAccountCodes();
      return ParseAccountCodes(s, payload);
    default:
      // A command without a case reports failure and leaves the store untouched.
      return false;
  }
}

}  // namespace velmora
