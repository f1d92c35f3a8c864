/*
 * Turns pointers to members into compile-time tables that let generic code walk a record without
 * knowing its type. Field and Series deduce the record, the value kind and an accessor from the
 * member pointer, check the rules against the kind, and return a RecordField for the record's
 * table. WireFieldsOf then flattens a table into the list of names that travel, in table order,
 * and keeps pointers back into it. Code using a table gets an untyped address from the accessor
 * and has to pick the C++ type by the field's kind. Since the tables are constant expressions, a
 * description that breaks a rule fails the build.
 */
#pragma once
// Each record's fields, described once: the answer parser reads them, the
// store dump writes them and the local service stores and sends them, all
// from the same line. A new field is one line here (and its member in
// vesk_types.h); a new record is one RecordOf specialisation.
//
// A line names the member, its element (or attribute) in the answers, and
// how it is read. The kind follows from the member's type: int, double
// (amounts and rates), std::string, DateTime, bool, or a std::array of one
// of them (a series sent as numbered elements). Lines are in the order the
// client reads the fields, which is the order the service sends them.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "protocol/vesk_types.h"

namespace velmora {

// The kind is what makes the untyped address from RecordField::at usable: Int means it points to
// an int, Amount to a double, Text to a std::string, Date to a DateTime and Bool to a bool. A new
// kind needs a branch in KindOf, a decision in Checked, and handling wherever kinds are switched
// on.
enum class ValueKind : unsigned char { Int, Amount, Text, Date, Bool };

// How a field is read, sent and shown; combined with |.
enum FieldRule : unsigned {
  // Strict is the absence of bits, so Has(kStrict) is false for any field; test for it with
  // !Has(kLenient).
  kStrict = 0,   // a number that cannot be read fails the section
  kLenient = 1,  // a number that cannot be read is 0; a date empty or all zeros is no date
  // The values are separate bits so that they can be combined: kEuroFix | kSecret is 6, and Has
  // finds both in it. A new rule takes the next free bit, 16.
  kEuroFix = 2,  // text: the section sign of the 8-bit wire stands for the euro sign
  kSecret = 4,   // never sent back by the service, masked in dumps
  // Field turns this rule into a null wire name, and it is that null, not the bit, that makes
  // WireFieldsOf pass the field over.
  kLocal = 8,    // the client's own value: in no answer, shown in dumps only
};

// A plain aggregate of literals and a function pointer, so whole tables can be constexpr. Field
// and Series fill it by position, which ties the order of the members below to their return
// statements.
template <class R>
struct RecordField {
  // Not owned. Tables are static, so the pointer must have static storage too, as the string
  // literals in the records below do.
  const char* name;     // the member's name: the key of dumps
  const char* wire;     // element or attribute name, the stem of a series' names; null when local
  ValueKind kind;
  unsigned rules;
  // Held in one byte, which is why Series refuses arrays of 256 values or more.
  unsigned char count;  // 1, or how many values a series holds (wire stem + 1 .. count)
  // The index counts from 0 and is not checked, so it must stay below count; a single value
  // ignores it. The record is taken as non-const because the address handed out can be written
  // through.
  void* (*at)(R&, size_t);  // the value (of the series, the one at the index)

  // Meant for one rule at a time: given a value with several bits, it would be true as soon as one
  // of them is set.
  bool Has(FieldRule rule) const { return (rules & rule) != 0; }
};

// Where a record travels: its section element, its items, and whether an
// item's values are attributes rather than child elements.
struct RecordSection {
  // Two records below leave it null: TFolderHelp, whose items sit right under the root and still
  // have an item name, and TSubscriberExtraInfo, which has neither name because it is read out of
  // the subscriber's item.
  const char* section;  // null: read by hand or part of another record
  const char* item;
  bool attributes;
};

// Specialised below per record: `static constexpr RecordSection where` and
// `static constexpr RecordField<R> fields[]`.
template <class R>
struct RecordOf;

namespace record_fields_detail {

// Left without a definition, so that anything other than a pointer to a data member fails to
// compile.
template <auto M>
struct Member;
// Takes the pointer's type apart: &TBudget::comments gives Record = TBudget and Value = the
// std::array of strings. A member inherited from a base yields the base as Record, and the
// resulting RecordField would not fit the derived record's table, so described members have to be
// declared in the record itself.
template <class R, class V, V R::*M>
struct Member<M> {
  using Record = R;
  using Value = V;
};

// Tells how many values a member holds and of what type. This general case treats the member as
// one value of its own type, which includes std::string.
template <class V>
struct Values {
  using Element = V;
  static constexpr size_t count = 1;
};
// Chosen over the general case for std::array, so that the kind is worked out from the element and
// not from the array.
template <class E, size_t N>
struct Values<std::array<E, N>> {
  using Element = E;
  static constexpr size_t count = N;
};

// Matches types exactly, with no conversions: a long, a float, an enum or a const member is
// refused. That exactness matters because the address from At is later read as the type the kind
// stands for.
template <class V>
constexpr ValueKind KindOf() {
  // The if constexpr chain has to stay unbroken: the static_assert in the last branch is dropped
  // for a type matched earlier, and would stop the build for an int if it stood after the chain.
  if constexpr (std::is_same_v<V, int>) return ValueKind::Int;
  else if constexpr (std::is_same_v<V, double>) return ValueKind::Amount;
  else if constexpr (std::is_same_v<V, std::string>) return ValueKind::Text;
  else if constexpr (std::is_same_v<V, DateTime>) return ValueKind::Date;
  else {
    static_assert(std::is_same_v<V, bool>, "a record field is int, double, std::string, DateTime or bool");
    return ValueKind::Bool;
  }
}

// One function is generated per member, with the member fixed in the template argument. All of
// those for one record share a signature, which lets a single table hold members of different
// types.
template <auto M>
void* At(typename Member<M>::Record& r, size_t index) {
  // Must be decided at compile time, since indexing an int or a double in the other branch's place
  // would not compile.
  if constexpr (Values<typename Member<M>::Value>::count > 1) {
    return &(r.*M)[index];
  } else {
    return &(r.*M);
  }
}

// Rules that do not fit the kind stop the build: a description is checked
// where it is written.
constexpr ValueKind Checked(ValueKind kind, unsigned rules) {
  // Tables are constant expressions, and reaching a throw while one is evaluated is a compile
  // error that shows this line. An int declared with kEuroFix stops here; nothing is thrown in the
  // running program for the tables below.
  if ((rules & (kEuroFix | kSecret)) && kind != ValueKind::Text) throw "the euro fix and secrecy are for texts";
  // An unreadable number has 0 and a date has "no date" to fall back on. Putting kLenient on a
  // std::string member, rules 1 with kind Text, stops the build here. As a result, a field marked
  // lenient below cannot be changed to a string without dropping the rule.
  if ((rules & kLenient) && (kind == ValueKind::Text || kind == ValueKind::Bool)) {
    throw "only numbers and dates are read leniently";
  }
  // Hands the kind back so that the check can sit inside the initialiser of a RecordField.
  return kind;
}

}  // namespace record_fields_detail

// One field: Field<&TClient::legalName>("legalName", kEuroFix).
template <auto M>
constexpr RecordField<typename record_fields_detail::Member<M>::Record> Field(const char* name,
                                                                              unsigned rules = kStrict) {
  using Values = record_fields_detail::Values<typename record_fields_detail::Member<M>::Value>;
  // Without this, a std::array given to Field would be described as one value, and its other
  // elements would be neither read nor sent.
  static_assert(Values::count == 1, "a series is declared with Series");
  // The one string serves as dump key and wire name, so the string passed has to be spelled
  // exactly as the service spells the element.
  return {name, (rules & kLocal) ? nullptr : name,
          record_fields_detail::Checked(record_fields_detail::KindOf<typename Values::Element>(), rules), rules, 1,
          &record_fields_detail::At<M>};
}

// A series sent as stem1 .. stemN: Series<&TBudget::amounts>("amounts", "amount_").
template <auto M>
constexpr RecordField<typename record_fields_detail::Member<M>::Record> Series(const char* name, const char* stem,
                                                                               unsigned rules = kStrict) {
  using Values = record_fields_detail::Values<typename record_fields_detail::Member<M>::Value>;
  // The upper bound protects the cast to unsigned char below: a count of 256 would wrap to 0 and
  // the series would vanish from the wire list. The lower bound sends single values to Field.
  static_assert(Values::count > 1 && Values::count < 256, "a series is a std::array");
  // The stem is stored as given and the numbers are appended directly, so a separator belongs in
  // the stem: "amount_" leads to amount_1, while "amount" would lead to amount1.
  return {name, stem, record_fields_detail::Checked(record_fields_detail::KindOf<typename Values::Element>(), rules),
          rules, static_cast<unsigned char>(Values::count), &record_fields_detail::At<M>};
}

// One value as an answer carries it: series unrolled, local fields left out.
template <class R>
struct WireField {
  // An owned string, because the numbered names of a series exist nowhere else.
  std::string name;
  // Points into RecordOf<R>::fields, which lives as long as the program; nothing has to be freed.
  const RecordField<R>* field;
  // Counts from 0 while the name counts from 1: comment_1 goes with index 0. It can be passed to
  // RecordField::at as it is.
  size_t index;  // within the series
};

// The values of a record in the order they travel, built once.
template <class R>
const std::vector<WireField<R>>& WireFieldsOf() {
  // A function-local static: each record type gets its own list, filled on the first call, with
  // the language guarding against two threads filling it at once. The list is const and is not
  // rebuilt, so references and pointers into it stay valid.
  static const std::vector<WireField<R>> list = [] {
    std::vector<WireField<R>> out;
    for (const RecordField<R>& f : RecordOf<R>::fields) {
      // Because local fields drop out, a position in this list need not match one in the table:
      // TInvoice has 15 lines but 11 entries here.
      if (!f.wire) continue;
      if (f.count == 1) {
        // The loop takes f by reference, so &f is the address of the table's own entry; with a
        // copy, the pointer would dangle after the loop.
        out.push_back({f.wire, &f, 0});
        continue;
      }
      // For the stem "comment_", i = 0 gives the name comment_1 with index 0, i = 1 gives
      // comment_2 with index 1, and so on up to the array's length. All entries of the series
      // share the same RecordField.
      for (size_t i = 0; i < f.count; ++i) out.push_back({f.wire + std::to_string(i + 1), &f, i});
    }
    return out;
  }();
  return list;
}

// ---------------------------------------------------------------------------
// The records.

template <>
struct RecordOf<TFiscalPeriod> {
  // Three records use "row" as their child-element item, so the section name is what tells
  // periods, bank lines and journal lines apart.
  static constexpr RecordSection where{"FiscalPeriod", "row", false};
  static constexpr RecordField<TFiscalPeriod> fields[] = {
      Field<&TFiscalPeriod::id>("id"),
      Field<&TFiscalPeriod::date_start>("date_start"),
      Field<&TFiscalPeriod::date_end>("date_end"),
      Field<&TFiscalPeriod::status>("status", kLenient),
  };
};

// Strict numbers have a wide effect here: one that cannot be read fails the section,
// ReadAccountCodesOnce then leaves the list marked as not loaded, and the next attempt clears and
// rereads both the codes and the VAT rates. An unreadable tiers becomes 0 instead.
template <>
struct RecordOf<TAccountCode> {
  static constexpr RecordSection where{"AccountingCodes", "acc", false};
  static constexpr RecordField<TAccountCode> fields[] = {
      Field<&TAccountCode::id>("id"),
      Field<&TAccountCode::code>("code"),
      Field<&TAccountCode::desc>("desc"),
      Field<&TAccountCode::cname>("cname"),
      Field<&TAccountCode::folder_id>("folder_id"),
      Field<&TAccountCode::matching>("matching"),
      Field<&TAccountCode::budget>("budget"),
      Field<&TAccountCode::nosub>("nosub"),
      Field<&TAccountCode::tiers>("tiers", kLenient),
      Field<&TAccountCode::debOrCred>("debOrCred"),
      Field<&TAccountCode::vat>("vat"),
      Field<&TAccountCode::dosier>("dosier"),
  };
};

template <>
struct RecordOf<TNafCode> {
  // Values are attributes, which matches the ReadAttributeSection call in ReadActivityCodes; that
  // function keeps a row even when it was not read completely.
  static constexpr RecordSection where{"ActivityCodes", "naf", true};
  static constexpr RecordField<TNafCode> fields[] = {
      Field<&TNafCode::code>("code"),
      Field<&TNafCode::desc>("desc"),
  };
};

template <>
struct RecordOf<TProductAndServices> {
  static constexpr RecordSection where{"ProductAndServices", "product", false};
  // accountingCode stands before id because the order of lines follows the answer, not importance.
  // Move a line only if the service moves the element.
  static constexpr RecordField<TProductAndServices> fields[] = {
      Field<&TProductAndServices::accountingCode>("accountingCode"),
      Field<&TProductAndServices::id>("id"),
      Field<&TProductAndServices::parent_id>("parent_id"),
      Field<&TProductAndServices::name>("name", kEuroFix),
      Field<&TProductAndServices::comment>("comment", kEuroFix),
      Field<&TProductAndServices::vat>("vat", kLenient),
      Field<&TProductAndServices::positiveBalance>("positiveBalance", kLocal),
  };
};

template <>
struct RecordOf<TCategories> {
  static constexpr RecordSection where{"Categories", "category", false};
  // Of the numbers, vat alone may be unreadable and count as 0; any other one that cannot be read
  // fails the whole section.
  static constexpr RecordField<TCategories> fields[] = {
      Field<&TCategories::id>("id"),
      Field<&TCategories::parent_id>("parent_id"),
      Field<&TCategories::name>("name", kEuroFix),
      Field<&TCategories::comment>("comment", kEuroFix),
      Field<&TCategories::vat>("vat", kLenient),
      Field<&TCategories::retailPrice>("retailPrice"),
      Field<&TCategories::unittype>("unittype"),
  };
};

template <>
struct RecordOf<TClient> {
  static constexpr RecordSection where{"Clients", "client", false};
  // The euro fix is set per text: legalName, the two address lines and comments get it, while a
  // section sign in town or contactName stays as received.
  static constexpr RecordField<TClient> fields[] = {
      Field<&TClient::id>("id"),
      Field<&TClient::legalName>("legalName", kEuroFix),
      Field<&TClient::clientType>("clientType"),
      Field<&TClient::paymentMethod>("paymentMethod"),
      Field<&TClient::address1>("address1", kEuroFix),
      Field<&TClient::address2>("address2", kEuroFix),
      Field<&TClient::postalCode>("postalCode"),
      Field<&TClient::town>("town"),
      Field<&TClient::country>("country"),
      Field<&TClient::origin>("origin"),
      Field<&TClient::phone>("phone"),
      Field<&TClient::fax>("fax"),
      Field<&TClient::email>("email"),
      Field<&TClient::contactName>("contactName"),
      Field<&TClient::contactPrename>("contactPrename"),
      Field<&TClient::webSite>("webSite"),
      Field<&TClient::status>("status"),
      Field<&TClient::comments>("comments", kEuroFix),
      Field<&TClient::vats>("vats"),
      Field<&TClient::supplier>("supplier"),
      Field<&TClient::code_of_contact>("code_of_contact"),
      Field<&TClient::acc>("acc"),
      Field<&TClient::positiveAsClient>("positiveAsClient", kLocal),
      Field<&TClient::positiveAsSupplier>("positiveAsSupplier", kLocal),
  };
};

template <>
struct RecordOf<TBudget> {
  static constexpr RecordSection where{"Budgets", "budget", false};
  // The two series unroll in place, so later positions depend on the array lengths. With arrays of
  // 12, total would be at position 3, amount_1 at 4, comment_1 at 16 and distrib at 28. Resizing
  // an array in the record changes which names are expected, with no edit here.
  static constexpr RecordField<TBudget> fields[] = {
      Field<&TBudget::id>("id"),
      Field<&TBudget::productandservice_id>("productandservice_id"),
      Field<&TBudget::acc>("acc"),
      Field<&TBudget::total>("total"),
      Series<&TBudget::amounts>("amounts", "amount_"),
      Series<&TBudget::comments>("comments", "comment_", kEuroFix),
      Field<&TBudget::distrib>("distrib"),
      Field<&TBudget::year>("year"),
      Field<&TBudget::debit>("debit"),
  };
};

template <>
struct RecordOf<TScandoc> {
  static constexpr RecordSection where{"Scandocs", "doc", false};
  // Fifteen lines give fourteen values on the wire, as dateText is not sent. The lenient numbers
  // let a document through with 0 in them, where a bad strict number would fail the section.
  static constexpr RecordField<TScandoc> fields[] = {
      Field<&TScandoc::id>("id"),
      Field<&TScandoc::name>("name", kEuroFix),
      Field<&TScandoc::subtype_id>("subtype_id", kLenient),
      Field<&TScandoc::category_id>("category_id", kLenient),
      Field<&TScandoc::date_creation>("date_creation"),
      Field<&TScandoc::status>("status"),
      Field<&TScandoc::comment>("comment", kEuroFix),
      Field<&TScandoc::number>("number", kLenient),
      Field<&TScandoc::accstatus>("accstatus", kLenient),
      Field<&TScandoc::deleted>("deleted"),
      Field<&TScandoc::validated>("validated"),
      Field<&TScandoc::engage>("engage", kLenient),
      Field<&TScandoc::date>("date"),
      Field<&TScandoc::invoice_id>("invoice_id", kLenient),
      Field<&TScandoc::dateText>("dateText", kLocal),  // the date as sent
  };
};

template <>
struct RecordOf<TDocExtraInfo> {
  static constexpr RecordSection where{"Docinfo", "info", false};
  // Rules belong to the record and not to the name: dosier is lenient here but strict in
  // TAccountCode, so a line copied between records needs its rules checked.
  static constexpr RecordField<TDocExtraInfo> fields[] = {
      Field<&TDocExtraInfo::id>("id"),
      Field<&TDocExtraInfo::doc_id>("doc_id"),
      Field<&TDocExtraInfo::client_id>("client_id"),
      Field<&TDocExtraInfo::comment>("comment", kEuroFix),
      Field<&TDocExtraInfo::name>("name", kEuroFix),
      Field<&TDocExtraInfo::doc_type>("doc_type", kLenient),
      Field<&TDocExtraInfo::number>("number"),
      Field<&TDocExtraInfo::amount>("amount", kLenient),
      Field<&TDocExtraInfo::vat>("vat", kLenient),
      Field<&TDocExtraInfo::date1>("date1"),
      Field<&TDocExtraInfo::date2>("date2"),
      Field<&TDocExtraInfo::transtype>("transtype", kLenient),
      Field<&TDocExtraInfo::dosier>("dosier", kLenient),
  };
};

// The lines of a proposal or an invoice, under its element.
template <>
struct RecordOf<TProposalJob> {
  // One description serves both parents, so a change to a line affects proposals and invoices
  // alike. XML names are case-sensitive, and this section is in lower case unlike the others.
  static constexpr RecordSection where{"jobs", "job", false};
  static constexpr RecordField<TProposalJob> fields[] = {
      Field<&TProposalJob::details>("details", kEuroFix),
      Field<&TProposalJob::category_id>("category_id"),
      Field<&TProposalJob::type_id>("type_id"),
      Field<&TProposalJob::amount>("amount"),
      Field<&TProposalJob::vat>("vat"),
      Field<&TProposalJob::num>("num"),
      Field<&TProposalJob::id>("id"),
      Field<&TProposalJob::discount_type>("discount_type", kLenient),
      Field<&TProposalJob::discount_value>("discount_value", kLenient),
      Field<&TProposalJob::id1>("id1", kLenient),
      Field<&TProposalJob::id2>("id2", kLenient),
  };
};

template <>
struct RecordOf<TProposal> {
  static constexpr RecordSection where{"Proposals", "proposal", false};
  // The job lines are not a field here; they have their own record, read under the proposal's
  // element. The two totals are missing from the answer and so have to be set by the client.
  static constexpr RecordField<TProposal> fields[] = {
      Field<&TProposal::id>("id"),
      Field<&TProposal::client_id>("client_id"),
      Field<&TProposal::number>("number"),
      Field<&TProposal::date>("date"),
      Field<&TProposal::status>("status", kLenient),
      Field<&TProposal::responsible>("responsible"),
      Field<&TProposal::totalTTC>("totalTTC", kLocal),
      Field<&TProposal::totalVAT>("totalVAT", kLocal),
  };
};

template <>
struct RecordOf<TInvoice> {
  static constexpr RecordSection where{"Invoices", "invoice", false};
  // client_id is lenient here though strict in TProposal: an invoice whose client cannot be read
  // is kept with 0, while a proposal in that state fails its section.
  static constexpr RecordField<TInvoice> fields[] = {
      Field<&TInvoice::id>("id"),
      Field<&TInvoice::client_id>("client_id", kLenient),
      Field<&TInvoice::proposal_id>("proposal_id", kLenient),
      Field<&TInvoice::number>("number"),
      Field<&TInvoice::deadline>("deadline"),
      Field<&TInvoice::status>("status", kLenient),
      Field<&TInvoice::day_creation>("day_creation"),
      Field<&TInvoice::invoice_type>("invoice_type", kLenient),
      Field<&TInvoice::ex1>("ex1"),
      Field<&TInvoice::ex2>("ex2"),
      Field<&TInvoice::responsible>("responsible"),
      Field<&TInvoice::hasJobs>("hasJobs", kLocal),
      Field<&TInvoice::totalTTC>("totalTTC", kLocal),
      Field<&TInvoice::totalVAT>("totalVAT", kLocal),
      Field<&TInvoice::totalDiscount>("totalDiscount", kLocal),
  };
};

template <>
struct RecordOf<TBankflow> {
  static constexpr RecordSection where{"Bankflow", "row", false};
  // All amounts are lenient, so an empty debit on a credit line, or the reverse, is read as 0 and
  // does not fail the section.
  static constexpr RecordField<TBankflow> fields[] = {
      Field<&TBankflow::id>("id"),
      Field<&TBankflow::date1>("date1"),
      Field<&TBankflow::debit>("debit", kLenient),
      Field<&TBankflow::credit>("credit", kLenient),
      Field<&TBankflow::balance>("balance", kLenient),
      Field<&TBankflow::matched>("matched", kLenient),
      Field<&TBankflow::source>("source", kLenient),
      Field<&TBankflow::label>("label", kEuroFix),
      Field<&TBankflow::comment>("comment", kEuroFix),
  };
};

template <>
struct RecordOf<TJournal> {
  static constexpr RecordSection where{"Journal", "row", false};
  // date_lettrage is the one date marked lenient. Checked allows this because a date is neither a
  // text nor a bool.
  static constexpr RecordField<TJournal> fields[] = {
      Field<&TJournal::id>("id"),
      Field<&TJournal::date>("date"),
      Field<&TJournal::doctype>("doctype", kLenient),
      Field<&TJournal::scandoc_id>("scandoc_id", kLenient),
      Field<&TJournal::category_id>("category_id", kLenient),
      Field<&TJournal::credit>("credit", kLenient),
      Field<&TJournal::debit>("debit", kLenient),
      Field<&TJournal::label>("label", kEuroFix),
      Field<&TJournal::date_creation>("date_creation"),
      Field<&TJournal::vat>("vat", kLenient),
      Field<&TJournal::date_lettrage>("date_lettrage", kLenient),  // not lettered yet: no date
      Field<&TJournal::parent_id>("parent_id", kLenient),
      Field<&TJournal::acc>("acc"),
      Field<&TJournal::client_id>("client_id", kLenient),
      Field<&TJournal::transaction_type>("transaction_type", kLenient),
      Field<&TJournal::tier_sasie>("tier_sasie"),
  };
};

template <>
struct RecordOf<TMatchLine> {
  // Each match is one element with its values as attributes. None of its lines is lenient, so a
  // number that cannot be read is not quietly taken as 0.
  static constexpr RecordSection where{"Matchings", "match", true};
  static constexpr RecordField<TMatchLine> fields[] = {
      Field<&TMatchLine::debit>("debit"),
      Field<&TMatchLine::credit>("credit"),
      Field<&TMatchLine::scandoc_id>("scandoc_id"),
      Field<&TMatchLine::bankflow_id>("bankflow_id"),
      Field<&TMatchLine::folder_id>("folder_id"),
      Field<&TMatchLine::post_id>("post_id"),
  };
};

template <>
struct RecordOf<TInitialPost> {
  static constexpr RecordSection where{"InitialPosts", "row", true};
  // The order matters when a row is bad: values before the unreadable one are kept, and
  // ReadInitialPosts then sets poste_id to 0. A row with id 7, poste_id 3, debit 100 and an
  // unreadable credit is stored with id 7, debit 100 and poste_id 0.
  static constexpr RecordField<TInitialPost> fields[] = {
      Field<&TInitialPost::id>("id"),
      Field<&TInitialPost::poste_id>("poste_id"),
      Field<&TInitialPost::debit>("debit"),
      Field<&TInitialPost::credit>("credit"),
  };
};

template <>
struct RecordOf<TGroup> {
  // ReadGroups lets its caller say whether the section is required, so its absence need not be an
  // error; the same goes for FuncSupports.
  static constexpr RecordSection where{"Groups", "group", false};
  static constexpr RecordField<TGroup> fields[] = {
      Field<&TGroup::id>("id"),
      Field<&TGroup::name>("name"),
  };
};

template <>
struct RecordOf<TFuncSupport> {
  static constexpr RecordSection where{"FuncSupports", "fs", false};
  // The euro fix is on name but not on login, which is kept exactly as received.
  static constexpr RecordField<TFuncSupport> fields[] = {
      Field<&TFuncSupport::id>("id"),
      Field<&TFuncSupport::group_id>("group_id"),
      Field<&TFuncSupport::name>("name", kEuroFix),
      Field<&TFuncSupport::login>("login"),
  };
};

// The items of the Subscribers section; the Subscriber section of a
// subscriber's sign-in holds one, its fields right under it. The extra
// information follows the subscriber's own fields in the same item.
template <>
struct RecordOf<TSubscriber> {
  static constexpr RecordSection where{"Subscribers", "subscriber", false};
  // ReadSubscriber starts the extra information at the number of names in this table, so a line
  // added here shifts that start by itself. The extra part is read only after these fields
  // succeed. The password is read like other texts; kSecret concerns sending and dumping.
  static constexpr RecordField<TSubscriber> fields[] = {
      Field<&TSubscriber::id>("id"),
      Field<&TSubscriber::group_id>("group_id", kLenient),
      Field<&TSubscriber::vattype>("vattype", kLenient),
      Field<&TSubscriber::company_legal_type>("company_legal_type", kLenient),
      Field<&TSubscriber::login>("login"),
      Field<&TSubscriber::password>("password", kSecret),
      Field<&TSubscriber::legalname>("legalname", kEuroFix),
      Field<&TSubscriber::siret>("siret"),
      Field<&TSubscriber::rcs>("rcs"),
      Field<&TSubscriber::vat_num>("vat_num"),
      Field<&TSubscriber::capital>("capital", kLenient),
      Field<&TSubscriber::manager_social_status>("manager_social_status", kLenient),
      Field<&TSubscriber::naf>("naf"),
      Field<&TSubscriber::bank_accounting_number>("bank_accounting_number"),
      Field<&TSubscriber::bank_code_number>("bank_code_number"),
      Field<&TSubscriber::bank_branch_code_number>("bank_branch_code_number"),
      Field<&TSubscriber::bank_rib>("bank_rib"),
      Field<&TSubscriber::bank_address_street>("bank_address_street"),
      Field<&TSubscriber::bank_name>("bank_name"),
      Field<&TSubscriber::bank_address_postalcode>("bank_address_postalcode"),
      Field<&TSubscriber::bank_address_town>("bank_address_town"),
      Field<&TSubscriber::address1>("address1"),
      Field<&TSubscriber::address2>("address2"),
      Field<&TSubscriber::postalcode>("postalcode"),
      Field<&TSubscriber::town>("town"),
      Field<&TSubscriber::country>("country"),
      Field<&TSubscriber::phone>("phone"),
      Field<&TSubscriber::fax>("fax"),
      Field<&TSubscriber::email>("email"),
      Field<&TSubscriber::website>("website"),
      Field<&TSubscriber::contactname>("contactname"),
      Field<&TSubscriber::contactprename>("contactprename"),
      Field<&TSubscriber::origin_of_vat>("origin_of_vat", kLenient),
      Field<&TSubscriber::clients_country_type>("clients_country_type", kLenient),
      Field<&TSubscriber::financial_start_date>("financial_start_date"),
      Field<&TSubscriber::financial_end_date>("financial_end_date"),
      Field<&TSubscriber::proposal_num>("proposal_num", kLenient),
      Field<&TSubscriber::invoice_num>("invoice_num", kLenient),
      Field<&TSubscriber::invoice_deadline_type>("invoice_deadline_type", kLenient),
      Field<&TSubscriber::accounting_firm_name>("accounting_firm_name"),
      Field<&TSubscriber::accounting_firm_address>("accounting_firm_address"),
      Field<&TSubscriber::accounting_firm_phone>("accounting_firm_phone"),
      Field<&TSubscriber::status>("status", kLenient),
      Field<&TSubscriber::origin>("origin", kLenient),
      Field<&TSubscriber::comments>("comments", kEuroFix),
      Field<&TSubscriber::date_creation>("date_creation"),
      Field<&TSubscriber::internal_invoice>("internal_invoice"),
      Field<&TSubscriber::accounting_type>("accounting_type", kLenient),
      Field<&TSubscriber::contractant>("contractant", kLenient),
      Field<&TSubscriber::logo>("logo"),
      Field<&TSubscriber::iban>("iban"),
      Field<&TSubscriber::swift>("swift"),
  };
};

template <>
struct RecordOf<TSubscriberExtraInfo> {
  // Without a section or item name, this record cannot be looked up on its own; ReadSubscriber
  // reads it into the subscriber's extra member.
  static constexpr RecordSection where{nullptr, nullptr, false};
  // These names sit beside the TSubscriber names in the same element, so a new one must not repeat
  // a name from that table.
  static constexpr RecordField<TSubscriberExtraInfo> fields[] = {
      Field<&TSubscriberExtraInfo::ext1>("ext1"),
      Field<&TSubscriberExtraInfo::ext2>("ext2"),
      Field<&TSubscriberExtraInfo::ext3>("ext3"),
      Field<&TSubscriberExtraInfo::ext4>("ext4"),
      Field<&TSubscriberExtraInfo::ext5>("ext5"),
      Field<&TSubscriberExtraInfo::ext6>("ext6"),
      Field<&TSubscriberExtraInfo::ext7>("ext7"),
      Field<&TSubscriberExtraInfo::ext8>("ext8"),
      Field<&TSubscriberExtraInfo::ext9>("ext9"),
      Field<&TSubscriberExtraInfo::ext10>("ext10"),
      Field<&TSubscriberExtraInfo::ext11>("ext11"),
      Field<&TSubscriberExtraInfo::ext12>("ext12"),
      Field<&TSubscriberExtraInfo::ext13>("ext13"),
      Field<&TSubscriberExtraInfo::ext14>("ext14"),
      Field<&TSubscriberExtraInfo::ext15>("ext15"),
      Field<&TSubscriberExtraInfo::ext16>("ext16"),
      Field<&TSubscriberExtraInfo::client_code>("client_code"),
      Field<&TSubscriberExtraInfo::supplier_code>("supplier_code"),
      Field<&TSubscriberExtraInfo::journal_code1>("journal_code1"),
      Field<&TSubscriberExtraInfo::journal_code2>("journal_code2"),
      Field<&TSubscriberExtraInfo::journal_code3>("journal_code3"),
      Field<&TSubscriberExtraInfo::journal_code4>("journal_code4"),
      Field<&TSubscriberExtraInfo::journal_code5>("journal_code5"),
      Field<&TSubscriberExtraInfo::journal_code6>("journal_code6"),
      Field<&TSubscriberExtraInfo::journal_code7>("journal_code7"),
      Field<&TSubscriberExtraInfo::journal_code8>("journal_code8"),
      Field<&TSubscriberExtraInfo::journal_code9>("journal_code9"),
  };
};

// A document type of the Archive section; its subtypes are Folder elements
// inside it.
template <>
struct RecordOf<TFolder> {
  // ReadArchiveOnce takes both names from here and uses the item name for types and subtypes
  // alike, so renaming it changes both levels. It reads two levels; a Folder nested deeper is not
  // visited.
  static constexpr RecordSection where{"Archive", "Folder", true};
  // An unreadable id becomes 0 and the folder is still added. reserved has no wire name, so
  // reading an answer does not set it.
  static constexpr RecordField<TFolder> fields[] = {
      Field<&TFolder::id>("id", kLenient),
      Field<&TFolder::desc>("desc"),
      Field<&TFolder::reserved>("reserved", kLocal),
  };
};

// A sheet of the folder help file, read by hand: its items and paragraphs
// are lists.
template <>
struct RecordOf<TFolderHelp> {
  // ReadFolderHelp takes just the item name from this description and looks for it directly under
  // the root.
  static constexpr RecordSection where{nullptr, "folder", false};
  // ReadFolderHelp spells out its own names: id and name come from attributes, title from a child
  // element. A line changed here therefore does not change how the help file is read; both places
  // have to be edited.
  static constexpr RecordField<TFolderHelp> fields[] = {
      Field<&TFolderHelp::id>("id", kLenient),
      Field<&TFolderHelp::name>("name"),
      Field<&TFolderHelp::title>("title"),
  };
};

}  // namespace velmora
