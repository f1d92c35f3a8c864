#pragma once
// What the pieces of the answer parser share: loading a payload, reading the
// fields of an item, and the section readers the entries of parser.cpp
// chain. Only the parser's own files include it; parser.h is its face.
#include <pugixml.hpp>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/recordFields.h"
#include "protocol/store.h"
#include "protocol/textValues.h"

namespace velmora::parser_detail {

// Far beyond the largest answer a subscriber can produce; a payload this big
// is refused before the XML reader allocates several times its size.
constexpr size_t kMaxPayloadBytes = size_t{1} << 30;

inline constexpr char kEmpty[] = "";

// ---------------------------------------------------------------------------
// Payload decoding (payloadDecoding.cpp).

// A loaded payload: the document and, when the bytes had to be converted,
// the UTF-8 buffer the document was parsed in place from.
struct LoadedXml {
  pugi::xml_document doc;
  std::string buffer;
  pugi::xml_node root;
};

// Decodes the payload from its declared encoding and loads it; false with
// the reason in error.
bool LoadXml(std::string_view payload, LoadedXml& out, std::string& error);

// ---------------------------------------------------------------------------
// Field readers (fieldReaders.cpp).

bool ToReal(std::string_view text, double& out);
// An attribute as an integer, 0 when it is missing or not one.
int AttrIntL(pugi::xml_node node, const char* name);

// The text of an element as one string: all text below it, in order. Most
// elements hold a single text node, which is returned without a copy;
// storage keeps the joined ones.
std::string_view ElementText(pugi::xml_node element, std::deque<std::string>& storage);

// One value from its text by the field's kind and rules; false only when a
// strict number cannot be read (the value is then left as it was).
bool ReadValue(std::string_view text, ValueKind kind, unsigned rules, void* value, DateTime now);

// Reading context: the root, the moment of parsing, the first error.
struct Ctx {
  Store& store;
  pugi::xml_node root;
  DateTime now;
  std::string error;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool MissingSection(const char* name) { return Fail(std::string("the section ") + name + " is missing"); }
};

// The items of a section: its first child element named `item`, then every
// following sibling element whatever its name.
template <class Fn>
bool ForEachItem(pugi::xml_node section, const char* item, Fn fn) {
  for (pugi::xml_node node = section.child(item); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (!fn(node)) return false;
  }
  return true;
}

// The wire names of a record's values, in reading order: the slots of Fields.
template <class R>
const std::vector<const char*>& SlotNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> out;
    for (const WireField<R>& w : WireFieldsOf<R>()) out.push_back(w.name.c_str());
    return out;
  }();
  return names;
}

// The fields of an element item. Load collects the text of each field's
// first child element once per item (children usually come in the order of
// the slots, so each name costs one comparison); Read then converts slot by
// slot. Read returns false only for a strict failure, and names it.
class Fields {
 public:
  Fields(Ctx& ctx, const char* where, const std::vector<const char*>& names);

  void Load(pugi::xml_node item);
  pugi::xml_node item() const { return item_; }

  std::string_view Text(size_t slot) const { return texts_[slot].data() ? texts_[slot] : std::string_view(kEmpty); }
  std::string_view Text(const char* name) const;
  bool Read(size_t slot, ValueKind kind, unsigned rules, void* value);

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t SlotOf(const char* name, size_t hint) const;

  Ctx& ctx_;
  std::string where_;
  const std::vector<const char*>& names_;
  std::vector<std::string_view> texts_;
  std::deque<std::string> storage_;
  pugi::xml_node item_;
};

// Reads every value of r from the slots from firstSlot on, in the order of
// its description; stops at the first strict failure.
template <class R>
bool ReadRecord(Fields& f, R& r, size_t firstSlot = 0) {
  const std::vector<WireField<R>>& wire = WireFieldsOf<R>();
  for (size_t i = 0; i < wire.size(); ++i) {
    const WireField<R>& w = wire[i];
    if (!f.Read(firstSlot + i, w.field->kind, w.field->rules, w.field->at(r, w.index))) return false;
  }
  return true;
}

// The same from the attributes of an item.
template <class R>
bool ReadAttributes(pugi::xml_node item, R& r, DateTime now) {
  for (const WireField<R>& w : WireFieldsOf<R>()) {
    if (!ReadValue(item.attribute(w.name.c_str()).value(), w.field->kind, w.field->rules, w.field->at(r, w.index),
                   now)) {
      return false;
    }
  }
  return true;
}

// Reads every item of the record's section into new records; read(f, r)
// fills one and returns false for a strict failure, which drops the record
// and stops the section. A missing section fails only when required.
template <class R, class ReadFn, class AppendFn>
bool ReadElementSection(Ctx& c, bool required, const std::vector<const char*>& names, ReadFn read,
                        AppendFn append) {
  const RecordSection& where = RecordOf<R>::where;
  const pugi::xml_node node = c.root.child(where.section);
  if (!node) return required ? c.MissingSection(where.section) : true;
  Fields f(c, where.section, names);
  return ForEachItem(node, where.item, [&](pugi::xml_node it) {
    f.Load(it);
    auto record = std::make_unique<R>();
    if (!read(f, *record)) return false;
    append(std::move(record));
    return true;
  });
}

// The same for a record read by its description alone.
template <class R, class AppendFn>
bool ReadElementSection(Ctx& c, bool required, AppendFn append) {
  return ReadElementSection<R>(c, required, SlotNames<R>(), [](Fields& f, R& r) { return ReadRecord(f, r); },
                               append);
}

// Reads every item of an attribute section into new records; take(r,
// complete) decides what becomes of each, complete false when a strict
// value could not be read. A missing section fails only when required.
template <class R, class TakeFn>
bool ReadAttributeSection(Ctx& c, bool required, TakeFn take) {
  const RecordSection& where = RecordOf<R>::where;
  const pugi::xml_node section = c.root.child(where.section);
  if (!section) return required ? c.MissingSection(where.section) : true;
  return ForEachItem(section, where.item, [&](pugi::xml_node item) {
    auto record = std::make_unique<R>();
    const bool complete = ReadAttributes(item, *record, c.now);
    take(std::move(record), complete);
    return true;
  });
}

template <class T>
auto AppendTo(OwnedList<T>& list) {
  return [&list](std::unique_ptr<T> r) { list.push_back(std::move(r)); };
}

// The optional root child that names a created record: 0 when missing or not
// an integer.
int CreatedId(const Ctx& c, const char* name);

// ---------------------------------------------------------------------------
// Reference sections (referenceSections.cpp).

bool ReadAccountCodes(Ctx& c);
// Account codes and VAT rates, once per program run.
bool ReadAccountCodesOnce(Ctx& c);
bool ReadPosts(Ctx& c);
bool ReadCategories(Ctx& c);
bool ReadClients(Ctx& c);
bool ReadBudgets(Ctx& c);
bool ReadInitialPosts(Ctx& c, bool required);
bool ReadFiscalPeriods(Ctx& c);
// The document folders, once per program run and only when sent.
void ReadArchiveOnce(Ctx& c);
bool ReadActivityCodes(Ctx& c);
bool ReadGroups(Ctx& c, bool required);
bool ReadFuncSupports(Ctx& c, bool required);
bool ReadSubscribers(Ctx& c);
// The Subscriber section of a subscriber sign-in, into the current subscriber.
bool ReadCurrentSubscriber(Ctx& c);
// The sheets of the folder help document; false when it has no integer version.
bool ReadFolderHelp(Ctx& c, int& version);

// ---------------------------------------------------------------------------
// Documents, bank and sales (documentSections.cpp).

bool ReadScandocs(Ctx& c);
bool ReadDocinfo(Ctx& c, bool required);
bool ReadProposals(Ctx& c);
bool ReadInvoices(Ctx& c, bool required);
bool ReadBankflows(Ctx& c);
bool ReadJournal(Ctx& c);
bool ReadMatchings(Ctx& c);

}  // namespace velmora::parser_detail
