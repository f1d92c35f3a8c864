#pragma once
// Balances of posts, account codes and contacts, from the journal and the
// opening balances. Every sum is credit minus debit: a positive result is a
// credit balance.
//
// Two forms give the same figures. The free functions walk the journal once
// per call, which suits a screen that needs one balance. PostBalances walks it
// once for every balance at a time, for screens that show a balance per post
// or per contact: a ledger of 2,000 posts must not cost 2,000 passes over the
// journal.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/store.h"

namespace velmora {

struct ContactTotals {
  double credit = 0.0;
  double debit = 0.0;
  double Balance() const { return credit - debit; }
};

// Contact sides of ContactJournalTotals: the contact's supplier value.
inline constexpr int kSideClients = 0;
inline constexpr int kSideSuppliers = 1;

// The journal rows with vat 0 booked on the post or on one of its sub-posts.
double JournalBalanceOfPost(const Store& store, int postId);
// The journal rows booked on the account code (their acc).
double JournalBalanceOfAccount(const Store& store, std::string_view code);
double JournalBalanceByDocType(const Store& store, int doctype);
// The rows booked on a known contact's own code (acc = code_of_contact) whose
// contact is on that side; with a contact id, only that contact's rows.
// Contacts of the other two types (supplier 2 and 3) never count.
ContactTotals ContactJournalTotals(const Store& store, std::optional<int> contactId, int side);

// The first opening-balance record of the post, or none.
TInitialPost* FindOpeningBalance(const Store& store, int postId);
// Its credit - debit, 0 when there is none.
double OpeningBalanceOfPost(const Store& store, int postId);
// The opening balances of the posts of the bank accounts 512100, 512200 and
// 512300 (a code without post adds nothing).
double OpeningBankBalance(const Store& store);

// Every balance above, computed in one pass over the journal, the opening
// balances and the contacts. Holds no pointer into the store once built, so it
// stays valid (if stale) when the store's lists are refilled.
class PostBalances {
 public:
  explicit PostBalances(const Store& store);

  double JournalBalanceOfPost(int postId) const;
  double JournalBalanceOfAccount(std::string_view code) const;
  double JournalBalanceByDocType(int doctype) const;
  ContactTotals ContactJournalTotals(std::optional<int> contactId, int side) const;
  bool HasOpeningBalance(int postId) const;
  double OpeningBalanceOfPost(int postId) const;
  double OpeningBankBalance() const { return openingBank_; }

 private:
  std::unordered_map<int, double> byPost_;
  std::unordered_map<std::string, double> byAccount_;
  std::unordered_map<int, double> byDocType_;
  std::unordered_map<int, ContactTotals> byContact_;
  std::unordered_map<int, int> contactSide_;  // supplier value of each known contact
  std::unordered_map<int, ContactTotals> bySide_;
  std::unordered_map<int, double> opening_;  // first record of each post
  double openingBank_ = 0.0;
};

// The total balance of a top-level post as the posts screens show it.
struct PostTotalBalance {
  double journal = 0.0;      // journal part, chosen by AccountKind
  double opening = 0.0;      // OpeningBalanceOfPost
  double total = 0.0;        // journal + opening
  bool hasOpening = false;   // the post has an opening-balance record
  bool positiveBalance = false;  // total above 0 (blue), else red
  std::string openingText;   // "A nouveau" column: shown also when 0, empty without a record
  std::string amountText;    // |total|, empty when the total is 0
};

PostTotalBalance TotalBalanceOfPost(const Store& store, const TProductAndServices& post);
PostTotalBalance TotalBalanceOfPost(const PostBalances& balances, const TProductAndServices& post);

}  // namespace velmora
