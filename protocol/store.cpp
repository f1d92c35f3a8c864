/*
 * Keeps the received records in owning lists and answers lookups by key. The Find methods go
 * through Lookup, which brings a lazily built index up to date with its list, asks it for a
 * position and checks the record there before returning it. Adding a document or an invoice also
 * files a plain pointer in the period list if it belongs there, judged by the period set at that
 * moment. Clearing a list also resets its indexes and drops the period pointers into it.
 */
#include "protocol/store.h"

namespace velmora {
namespace {

// Whether the index still describes the list it was built from: a list that
// shrank, or whose first or last covered record is another object, was
// emptied and refilled behind the index.
template <class Index, class List>
bool IndexStillValid(const Index& index, const List& list) {
  // This test comes first because it keeps list[covered - 1] below within bounds. For an index
  // built over 100 records, a list of 130 can still be valid, as records may only have been
  // appended, while one of 90 cannot.
  if (list.size() < index.covered) return false;
  if (index.covered == 0) return true;
  return list.front().get() == index.firstSeen && list[index.covered - 1].get() == index.lastSeen;
}

// Whole days of the date within the current period, both ends included. The
// period's ends count as whole days too, as InFiscalPeriod counts them: a
// period whose start was sent with a time of day still holds its first day.
bool DayInPeriod(DateTime d, const TFiscalPeriod& period) {
  const int day = d.Day();
  return day >= period.date_start.Day() && day <= period.date_end.Day();
}

template <class T>
void ResetList(OwnedList<T>& list) {
  list.clear();
  list.shrink_to_fit();
}

}  // namespace

Store::Store() = default;

// --- indexes ---

void IntPositionMap::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
  shift_ = 32;
}

// Takes the top bits of the product, as many as the table size needs. With 16 slots shift_ is 28,
// and keys 1, 2 and 3 land in slots 9, 3 and 13. The table must not be empty, since shifting a
// 32-bit value by 32 is undefined: Find returns early and Insert grows first.
size_t IntPositionMap::Home(int key) const {
  // Fibonacci hashing: ids are often consecutive, the multiplication spreads them.
  return static_cast<size_t>((static_cast<uint32_t>(key) * 2654435769u) >> shift_);
}

void IntPositionMap::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size stays a power of two, as the mask in Insert and Find and the shift in Home need.
  const size_t capacity = old.empty() ? 16 : old.size() * 2;
  slots_.assign(capacity, Slot());
  shift_ = 32;
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  used_ = 0;
  // The home slot depends on shift_, so every used entry is placed anew. Insert counts them into
  // used_ again and cannot call Grow, as they fill at most a quarter of the new table.
  for (const Slot& slot : old) {
    if (slot.pos != kEmpty) Insert(slot.key, slot.pos);
  }
}

void IntPositionMap::Insert(int key, size_t pos) {
  // kEmpty marks a free slot and so cannot be stored as a position.
  if (pos >= kEmpty) return;  // beyond any list the service sends
  // At least half of the slots stay free, so the probing here and in Find meets an empty one and
  // ends. A ninth key in a table of 16 makes it 32.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.pos == kEmpty) {
      slot.key = key;
      slot.pos = static_cast<uint32_t>(pos);
      ++used_;
      return;
    }
    if (slot.key == key) return;  // the earlier record stays
  }
}

size_t IntPositionMap::Find(int key) const {
  if (slots_.empty()) return npos;
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    // Single entries are never removed, so a gap proves that the key is not there.
    if (slot.pos == kEmpty) return npos;
    if (slot.key == key) return slot.pos;
  }
}

template <class T, class Map, class Probe, class KeyOf>
T* Store::Lookup(Index<Map>& index, const OwnedList<T>& list, const Probe& key, KeyOf keyOf) {
  // The second pass runs only when the first found a record whose key no longer matches; it works
  // on an index rebuilt from nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!IndexStillValid(index, list)) index.Reset();
    // Only records added since the last lookup are inserted: with covered at 100 and 130 records,
    // positions 100 to 129.
    for (size_t i = index.covered; i < list.size(); ++i) {
      if (list[i]) index.map.Insert(keyOf(*list[i]), i);
    }
    index.covered = list.size();
    index.firstSeen = list.empty() ? nullptr : list.front().get();
    index.lastSeen = list.empty() ? nullptr : list.back().get();

    const size_t pos = index.map.Find(key);
    if (pos == Map::npos) return nullptr;
    if (pos < list.size() && list[pos] && keyOf(*list[pos]) == key) return list[pos].get();
    // A record's key was changed in place since the index was built.
    index.Reset();
  }
  return nullptr;
}

// --- appending ---

TScandoc* Store::AddScandoc(std::unique_ptr<TScandoc> doc) {
  if (!doc) return nullptr;
  // Taken before the move empties doc. It stays valid as the list grows, because growing moves
  // only the owning pointers.
  TScandoc* added = doc.get();
  scandocList.push_back(std::move(doc));
  // A document with status 0 is listed whatever its date, and without a current period every
  // document is.
  if (added->status == 0 || currentFiscalPeriod == nullptr ||
      DayInPeriod(added->date, *currentFiscalPeriod)) {
    periodScandocList.push_back(added);
  }
  return added;
}

TInvoice* Store::AddInvoice(std::unique_ptr<TInvoice> invoice) {
  if (!invoice) return nullptr;
  TInvoice* added = invoice.get();
  invoiceList.push_back(std::move(invoice));
  // Compared by whole day like documents: an invoice created on the last day
  // of the period at any hour still belongs to it.
  if (currentFiscalPeriod == nullptr || DayInPeriod(added->day_creation, *currentFiscalPeriod)) {
    periodInvoiceList.push_back(added);
  }
  return added;
}

void Store::SetCurrentFiscalPeriod(TFiscalPeriod* period) {
  currentFiscalPeriod = period;
  int first = 1;
  int year, month, day;
  if (period != nullptr && DecodeDate(period->date_start, year, month, day)) first = month;
  // Counts twelve months from the first one and wraps after December: a period starting in April
  // gives 4 to 12, then 1 to 3. Without a period or a readable start date the order is 1 to 12.
  for (int i = 0; i < 12; ++i) fiscalMonthOrder[i] = (first - 1 + i) % 12 + 1;
}

// --- clear operations ---

void Store::ClearAccountCodes() {
  ResetList(accountCodeList);
  // IndexStillValid compares addresses, and a refilled list may get the same ones again, so the
  // index is reset here rather than left to that check.
  accountCodeIndex_.Reset();
}
void Store::ClearPosts() {
  ResetList(postList);
  postIndex_.Reset();
}
void Store::ClearCategories() {
  ResetList(categoryList);
  categoryIndex_.Reset();
}
void Store::ClearClients() {
  ResetList(clientList);
  clientIndex_.Reset();
}
void Store::ClearBudgets() { ResetList(budgetList); }
void Store::ClearScandocs() {
  // The period list points into scandocList, so it is emptied first; two indexes cover that same
  // list.
  periodScandocList.clear();
  ResetList(scandocList);
  scandocIndex_.Reset();
  scandocByInvoiceIndex_.Reset();
  ClearDocExtraInfo();
}
void Store::ClearDocExtraInfo() {
  ResetList(docExtraInfoList);
  docExtraInfoIndex_.Reset();
}
void Store::ClearProposals() {
  ResetList(proposalList);
  proposalIndex_.Reset();
}
void Store::ClearInvoices() {
  periodInvoiceList.clear();
  ResetList(invoiceList);
  invoiceIndex_.Reset();
}
void Store::ClearBankflows() {
  ResetList(bankflowList);
  bankflowIndex_.Reset();
}
void Store::ClearJournal() { ResetList(journalList); }
void Store::ClearMatchLines() { ResetList(matchLineList); }
void Store::ClearInitialPosts() { ResetList(initialPostList); }
void Store::ClearSubscribers() {
  ResetList(subscriberList);
  subscriberIndex_.Reset();
}
void Store::ClearGroups() { ResetList(groupList); }
void Store::ClearFuncSupports() { ResetList(funcSupportList); }
void Store::ClearNafCodes() { ResetList(nafCodeList); }
void Store::ClearFolderHelp() {
  ResetList(folderHelpList);
  folderHelpIndex_.Reset();
}
void Store::ClearFiscalPeriods() {
  // Set to null before the records it may point to are destroyed; until a new period is set, added
  // records count as inside the period.
  currentFiscalPeriod = nullptr;
  ResetList(fiscalPeriodList);
}

// --- lookups ---

TAccountCode* Store::FindAccountCode(std::string_view code) const {
  return Lookup(accountCodeIndex_, accountCodeList, code,
                [](const TAccountCode& r) -> std::string_view { return r.code; });
}

int Store::FolderOfAccountCode(std::string_view code) const {
  const TAccountCode* found = FindAccountCode(code);
  return found ? found->folder_id : 0;
}

TProductAndServices* Store::FindPost(int id) const {
  return Lookup(postIndex_, postList, id, [](const TProductAndServices& r) { return r.id; });
}

std::string Store::PostName(int id) const {
  const TProductAndServices* found = FindPost(id);
  return found ? found->name : std::string();
}

TCategories* Store::FindCategory(int id) const {
  return Lookup(categoryIndex_, categoryList, id, [](const TCategories& r) { return r.id; });
}

std::string Store::CategoryName(int id) const {
  const TCategories* found = FindCategory(id);
  return found ? found->name : std::string();
}

TClient* Store::FindClient(int id) const {
  return Lookup(clientIndex_, clientList, id, [](const TClient& r) { return r.id; });
}

TScandoc* Store::FindScandoc(int id) const {
  return Lookup(scandocIndex_, scandocList, id, [](const TScandoc& r) { return r.id; });
}

TScandoc* Store::FindScandocByInvoice(int invoiceId) const {
  return Lookup(scandocByInvoiceIndex_, scandocList, invoiceId,
                [](const TScandoc& r) { return r.invoice_id; });
}

TDocExtraInfo* Store::FindDocExtraInfo(int docId) const {
  return Lookup(docExtraInfoIndex_, docExtraInfoList, docId,
                [](const TDocExtraInfo& r) { return r.doc_id; });
}

TProposal* Store::FindProposal(int id) const {
  return Lookup(proposalIndex_, proposalList, id, [](const TProposal& r) { return r.id; });
}

TInvoice* Store::FindInvoice(int id) const {
  return Lookup(invoiceIndex_, invoiceList, id, [](const TInvoice& r) { return r.id; });
}

TBankflow* Store::FindBankflow(int id) const {
  return Lookup(bankflowIndex_, bankflowList, id, [](const TBankflow& r) { return r.id; });
}

TSubscriber* Store::FindSubscriber(int id) const {
  return Lookup(subscriberIndex_, subscriberList, id, [](const TSubscriber& r) { return r.id; });
}

TFolderHelp* Store::FindFolderHelp(int id) const {
  return Lookup(folderHelpIndex_, folderHelpList, id, [](const TFolderHelp& r) { return r.id; });
}

// --- lists built on request ---

void Store::ListPosts(std::vector<TProductAndServices*>& out, bool withoutNines) const {
  out.clear();
  for (const auto& post : postList) {
    if (!post || post->parent_id != 0) continue;
    // A post without an accounting code is kept; the test for empty also guards front().
    if (withoutNines && !post->accountingCode.empty() && post->accountingCode.front() == '9') continue;
    out.push_back(post.get());
  }
}

void Store::ListSubPosts(std::vector<TProductAndServices*>& out, int parentId) const {
  out.clear();
  for (const auto& post : postList) {
    if (post && post->parent_id == parentId) out.push_back(post.get());
  }
}

void Store::ListTopCategories(std::vector<TCategories*>& out) const {
  out.clear();
  for (const auto& category : categoryList) {
    // A negative parent_id counts as top level here too, while ListPosts accepts only 0.
    if (category && category->parent_id <= 0) out.push_back(category.get());
  }
}

void Store::ListSubCategories(std::vector<TCategories*>& out, int parentId) const {
  out.clear();
  for (const auto& category : categoryList) {
    if (category && category->parent_id == parentId) out.push_back(category.get());
  }
}

}  // namespace velmora
