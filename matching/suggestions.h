#pragma once
// Suggested pairs for the matching box: for a basket document, the open bank
// lines most likely to have paid it, and for a bank line the basket
// documents it most likely pays. Both sides are indexed once by amount in
// cents, so a query looks only at the lines of the same or a close amount,
// never at every pair. A partly matched document or bank line is indexed by
// what is left of it to match, which is what its other half must carry.
//
// Ranking, most likely first: the same amount to the cent before a close
// one; then money moving the document's way (a supplier's document is paid
// by a debit); then a bank date between the document's date and its due
// date; then the contact's name found in the bank label; then the smaller
// amount gap and the nearer date.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/store.h"

namespace velmora {

struct SuggestedPair {
  int scandocId = 0;
  int bankflowId = 0;
  bool sameAmount = false;     // to the cent
  bool sameDirection = false;  // a client's document with a credit, a supplier's with a debit
  bool inDateWindow = false;   // bank date from the document's date to its due date
  bool nameInLabel = false;    // the document's contact named in the bank label
  long long amountGapCents = 0;
  int dayGap = 0;  // days from the window to the bank date; 0 inside it
};

// A close amount differs by at most this share of the amount, and never by
// less than kCloseAmountFloorCents.
inline constexpr double kCloseAmountShare = 0.02;
inline constexpr long long kCloseAmountFloorCents = 100;
inline constexpr std::size_t kDefaultSuggestions = 5;

// Built over the store as it is: basket documents (status 0 or 1, not
// deleted, with a classified amount above 0) and bank lines not fully
// matched. It keeps pointers into the store's lists: build it again after
// they change.
class MatchSuggestions {
 public:
  explicit MatchSuggestions(const Store& store);

  // Most likely first; empty for an id not among the indexed ones.
  std::vector<SuggestedPair> ForDocument(int scandocId, std::size_t most = kDefaultSuggestions) const;
  std::vector<SuggestedPair> ForBankLine(int bankflowId, std::size_t most = kDefaultSuggestions) const;

  std::size_t documentCount() const { return documents_.size(); }
  std::size_t bankLineCount() const { return lines_.size(); }

 private:
  struct Document {
    int id = 0;
    long long cents = 0;  // size of the amount
    bool outgoing = false;
    int firstDay = 0, lastDay = 0;
    std::string contact;  // folded to lower case; empty when too short to tell
  };
  struct Line {
    int id = 0;
    long long cents = 0;
    bool outgoing = false;
    int day = 0;
    std::string label;  // folded to lower case
  };
  // (cents, position) sorted: the amount index of one side.
  using AmountIndex = std::vector<std::pair<long long, std::size_t>>;

  SuggestedPair Pair(const Document& doc, const Line& line) const;
  template <class Make>
  static void Near(const AmountIndex& index, long long cents, Make make);
  static void Rank(std::vector<SuggestedPair>& pairs, std::size_t most);

  std::vector<Document> documents_;
  std::vector<Line> lines_;
  AmountIndex documentsByAmount_;
  AmountIndex linesByAmount_;
  std::unordered_map<int, std::size_t> documentById_;
  std::unordered_map<int, std::size_t> lineById_;
};

}  // namespace velmora
