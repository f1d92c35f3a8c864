// The sections of documents, bank and sales: scanned documents and their
// classification, proposals and invoices with their lines, bank lines,
// journal rows and the links between documents and bank lines.
#include "protocol/parserInternal.h"

namespace velmora::parser_detail {
namespace {

// The lines of a proposal or invoice, from its optional child `jobs`.
bool ReadJobs(Ctx& c, pugi::xml_node owner, OwnedList<TProposalJob>& jobs) {
  const RecordSection& where = RecordOf<TProposalJob>::where;
  const pugi::xml_node section = owner.child(where.section);
  if (!section) return true;
  Fields f(c, where.section, SlotNames<TProposalJob>());
  return ForEachItem(section, where.item, [&](pugi::xml_node item) {
    f.Load(item);
    auto r = std::make_unique<TProposalJob>();
    if (!ReadRecord(f, *r)) return false;
    jobs.push_back(std::move(r));
    return true;
  });
}

}  // namespace

bool ReadScandocs(Ctx& c) {
  return ReadElementSection<TScandoc>(
      c, true, SlotNames<TScandoc>(),
      [](Fields& f, TScandoc& r) {
        if (!ReadRecord(f, r)) return false;
        // A document in the basket has no date of its own yet.
        if (r.status >= 1) {
          r.dateText.assign(f.Text("date"));
        } else {
          r.date = DateTime();
        }
        return true;
      },
      [&c](std::unique_ptr<TScandoc> r) { c.store.AddScandoc(std::move(r)); });
}

bool ReadDocinfo(Ctx& c, bool required) {
  return ReadElementSection<TDocExtraInfo>(c, required, AppendTo(c.store.docExtraInfoList));
}

bool ReadProposals(Ctx& c) {
  return ReadElementSection<TProposal>(
      c, true, SlotNames<TProposal>(),
      [&c](Fields& f, TProposal& r) { return ReadRecord(f, r) && ReadJobs(c, f.item(), r.jobs); },
      AppendTo(c.store.proposalList));
}

bool ReadInvoices(Ctx& c, bool required) {
  return ReadElementSection<TInvoice>(
      c, required, SlotNames<TInvoice>(),
      [&c](Fields& f, TInvoice& r) {
        if (!ReadRecord(f, r)) return false;
        // An invoice made from a proposal prints the proposal's lines.
        r.hasJobs = r.proposal_id == 0;
        return !r.hasJobs || ReadJobs(c, f.item(), r.jobs);
      },
      [&c](std::unique_ptr<TInvoice> r) { c.store.AddInvoice(std::move(r)); });
}

bool ReadBankflows(Ctx& c) { return ReadElementSection<TBankflow>(c, true, AppendTo(c.store.bankflowList)); }

bool ReadJournal(Ctx& c) { return ReadElementSection<TJournal>(c, true, AppendTo(c.store.journalList)); }

// A link that cannot be read whole is dropped; the others are still read.
bool ReadMatchings(Ctx& c) {
  return ReadAttributeSection<TMatchLine>(c, true, [&c](std::unique_ptr<TMatchLine> r, bool complete) {
    if (complete) c.store.matchLineList.push_back(std::move(r));
  });
}

}  // namespace velmora::parser_detail
