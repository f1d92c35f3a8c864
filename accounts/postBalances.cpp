/*
 * Computes balances either by walking the journal on each call or from the maps the PostBalances
 * constructor fills. ComputeTotalBalance is written against an interface that both StoreBalances
 * and PostBalances offer; AccountKind picks the journal sum and the opening balance is added to
 * it. The row rules stand twice, in the free functions and in the constructor, so a change to one
 * must be made in the other or the two forms stop agreeing.
 */
#include "accounts/postBalances.h"

#include <cmath>

#include "accounts/accountRules.h"
#include "accounts/postLookups.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The contact a journal row counts for: a known contact whose own code the
// row is booked on.
const TClient* RowContact(const Store& store, const TJournal& row) {
  // For a client whose own code is 411000, a row on 411000 counts, but a row with the same
  // client_id on 445710 does not.
  const TClient* contact = store.FindClient(row.client_id);
  if (contact == nullptr || row.acc != contact->code_of_contact) return nullptr;
  return contact;
}

template <class Map, class Key>
auto ValueOr(const Map& map, const Key& key, typename Map::mapped_type fallback = {}) {
  // find leaves the map as it is, where operator[] would insert a missing key and is not available
  // on a const map. The default fallback is 0 for a sum and empty totals for a contact.
  auto it = map.find(key);
  return it != map.end() ? it->second : fallback;
}

// The per-call functions behind the interface PostBalances offers, so that
// the total balance is written once for both forms.
struct StoreBalances {
  // Held by reference, so the object must not outlive the store; TotalBalanceOfPost uses it as a
  // temporary within one call.
  const Store& store;
  // The qualified name is needed: inside the struct the plain name finds this member, which takes
  // no store.
  double JournalBalanceOfPost(int id) const { return velmora::JournalBalanceOfPost(store, id); }
  double JournalBalanceOfAccount(std::string_view code) const {
    return velmora::JournalBalanceOfAccount(store, code);
  }
  ContactTotals ContactJournalTotals(std::optional<int> id, int side) const {
    return velmora::ContactJournalTotals(store, id, side);
  }
  bool HasOpeningBalance(int id) const { return FindOpeningBalance(store, id) != nullptr; }
  double OpeningBalanceOfPost(int id) const { return velmora::OpeningBalanceOfPost(store, id); }
};

template <class Source>
PostTotalBalance ComputeTotalBalance(const Source& source, const TProductAndServices& post) {
  PostTotalBalance result;
  // The fixed accounts are summed by code or by contact, whatever post their rows name and with no
  // test on vat. Other posts are summed by post id, which leaves out rows whose vat is not 0.
  switch (AccountKind(post.accountingCode)) {
    case kKindVat:
    case kKindBank:
    case kKindCash:
    case kKindAssociates:
      result.journal = source.JournalBalanceOfAccount(post.accountingCode);
      break;
    case kKindCustomers:
      // nullopt takes the contacts of the whole side. The post's id plays no part, so two posts on
      // the customers account show the same journal figure.
      result.journal = source.ContactJournalTotals(std::nullopt, kSideClients).Balance();
      break;
    case kKindSuppliers:
      result.journal = source.ContactJournalTotals(std::nullopt, kSideSuppliers).Balance();
      break;
    default:
      result.journal = source.JournalBalanceOfPost(post.id);
      break;
  }
  result.hasOpening = source.HasOpeningBalance(post.id);
  result.opening = source.OpeningBalanceOfPost(post.id);
  result.total = result.journal + result.opening;
  if (result.hasOpening) result.openingText = FormatAmount(2, result.opening);
  // A sum of amounts is zero when it is zero in cents: the residue of binary
  // fractions must neither show "0.00" nor colour the post.
  const long long cents = AmountToCents(result.total);
  result.positiveBalance = cents > 0;
  // The sign is dropped here: totals of 45.2 and -45.2 give the same text, and positiveBalance
  // tells them apart.
  if (cents != 0) result.amountText = FormatAmount(2, std::fabs(result.total));
  return result;
}

}  // namespace

double JournalBalanceOfPost(const Store& store, int postId) {
  double sum = 0.0;
  for (const auto& row : store.journalList) {
    if (row->vat != 0) continue;
    // A row on post 12 with parent 5 counts for 12 and for 5, but not for a parent of 5: one level
    // only. The single condition keeps a post that is its own parent from counting a row twice.
    if (row->category_id == postId || ParentOfPost(store, row->category_id) == postId) {
      sum += row->credit - row->debit;
    }
  }
  return sum;
}

double JournalBalanceOfAccount(const Store& store, std::string_view code) {
  double sum = 0.0;
  for (const auto& row : store.journalList) {
    // Unlike the sum by post, this one takes rows with any vat value.
    if (row->acc == code) sum += row->credit - row->debit;
  }
  return sum;
}

double JournalBalanceByDocType(const Store& store, int doctype) {
  double sum = 0.0;
  for (const auto& row : store.journalList) {
    if (row->doctype == doctype) sum += row->credit - row->debit;
  }
  return sum;
}

ContactTotals ContactJournalTotals(const Store& store, std::optional<int> contactId, int side) {
  ContactTotals totals;
  // Refused up front, because the comparison with contact->supplier below would otherwise accept 2
  // or 3 and total those contacts.
  if (side != kSideClients && side != kSideSuppliers) return totals;
  for (const auto& row : store.journalList) {
    // The side still applies when an id is given: a supplier's id asked for on the client side
    // gives zero totals.
    if (contactId && row->client_id != *contactId) continue;
    const TClient* contact = RowContact(store, *row);
    if (contact == nullptr || contact->supplier != side) continue;
    totals.credit += row->credit;
    totals.debit += row->debit;
  }
  return totals;
}

TInitialPost* FindOpeningBalance(const Store& store, int postId) {
  for (const auto& record : store.initialPostList) {
    // The store's list keeps ownership, so the pointer must not be used after that list is
    // refilled.
    if (record->poste_id == postId) return record.get();
  }
  return nullptr;
}

double OpeningBalanceOfPost(const Store& store, int postId) {
  const TInitialPost* record = FindOpeningBalance(store, postId);
  return record != nullptr ? record->credit - record->debit : 0.0;
}

double OpeningBankBalance(const Store& store) {
  double sum = 0.0;
  for (std::string_view code : kNamedBankAccounts) {
    // The first post on the code is taken, at any level; the opening balance of a second post on
    // 512100 is not added.
    if (const TProductAndServices* post = FindPostByAccountCode(store, code)) {
      sum += OpeningBalanceOfPost(store, post->id);
    }
  }
  return sum;
}

PostBalances::PostBalances(const Store& store) {
  for (const auto& row : store.journalList) {
    const double amount = row->credit - row->debit;
    if (row->vat == 0) {
      // A row counts for its post and for that post's parent, as the per-post
      // rule reads it; a post that names itself as parent counts once.
      byPost_[row->category_id] += amount;
      const int parent = ParentOfPost(store, row->category_id);
      // An unknown post has parent 0, so its rows also build up entry 0, just as
      // JournalBalanceOfPost would sum them for post 0.
      if (parent != row->category_id) byPost_[parent] += amount;
    }
    byAccount_[row->acc] += amount;
    byDocType_[row->doctype] += amount;
    // Both maps also collect contacts of types 2 and 3; ContactJournalTotals refuses those sides
    // when it is asked.
    if (const TClient* contact = RowContact(store, *row)) {
      ContactTotals& mine = byContact_[row->client_id];
      mine.credit += row->credit;
      mine.debit += row->debit;
      ContactTotals& side = bySide_[contact->supplier];
      side.credit += row->credit;
      side.debit += row->debit;
    }
  }
  for (const auto& contact : store.clientList) contactSide_.emplace(contact->id, contact->supplier);
  for (const auto& record : store.initialPostList) {
    // emplace keeps the first record of a post and ignores later ones, which matches
    // FindOpeningBalance. Adding them up would make the two forms differ.
    opening_.emplace(record->poste_id, record->credit - record->debit);
  }
  // Must follow the loop above: OpeningBalanceOfPost is here the member that reads opening_, and
  // it would give 0 while that map is empty.
  for (std::string_view code : kNamedBankAccounts) {
    if (const TProductAndServices* post = FindPostByAccountCode(store, code)) {
      openingBank_ += OpeningBalanceOfPost(post->id);
    }
  }
}

double PostBalances::JournalBalanceOfPost(int postId) const { return ValueOr(byPost_, postId); }

double PostBalances::JournalBalanceOfAccount(std::string_view code) const {
  // The map is keyed by std::string and has no lookup by string_view, so the code is copied for
  // the search.
  return ValueOr(byAccount_, std::string(code));
}

double PostBalances::JournalBalanceByDocType(int doctype) const { return ValueOr(byDocType_, doctype); }

ContactTotals PostBalances::ContactJournalTotals(std::optional<int> contactId, int side) const {
  if (side != kSideClients && side != kSideSuppliers) return {};
  if (!contactId) return ValueOr(bySide_, side);
  auto known = contactSide_.find(*contactId);
  // byContact_ holds totals whatever the side, so the contact's side is checked here before they
  // are handed out.
  if (known == contactSide_.end() || known->second != side) return {};
  return ValueOr(byContact_, *contactId);
}

bool PostBalances::HasOpeningBalance(int postId) const { return opening_.contains(postId); }

double PostBalances::OpeningBalanceOfPost(int postId) const { return ValueOr(opening_, postId); }

PostTotalBalance TotalBalanceOfPost(const Store& store, const TProductAndServices& post) {
  return ComputeTotalBalance(StoreBalances{store}, post);
}

PostTotalBalance TotalBalanceOfPost(const PostBalances& balances, const TProductAndServices& post) {
  return ComputeTotalBalance(balances, post);
}

}  // namespace velmora
