/*
 * Finds likely pairs by looking up one side's amount in the other side's sorted list. The
 * constructor reduces the store to two arrays, each with a hash from id to position and a list of
 * (cents, position). Both queries then run the same way: id to item, Near for the neighbours in
 * amount, Pair to measure each one, Rank to order and cut. These structures share positions, so
 * the arrays must not be reordered once filled.
 */
#include "matching/suggestions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <unordered_map>

#include "shell/utils.h"

namespace velmora {
namespace {

// ASCII letters only: the labels banks print are upper-case ASCII, and a
// contact's accented name rarely survives them anyway.
std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Shorter names ("SA", "B") would be found in almost every label.
constexpr std::size_t kShortestContactName = 3;

// 2% with a floor of 1.00: 3000 cents would give 60 and get 100, while 50000 cents give 1000. The
// floor stops mattering above 5000 cents.
long long Tolerance(long long cents) {
  const auto share = static_cast<long long>(std::llabs(cents) * kCloseAmountShare);
  return std::max(share, kCloseAmountFloorCents);
}

// Keeps NaN, infinities and huge values away from the conversion to integer cents; below 1e13 the
// result stays around 1e15 at most, well within long long.
bool Indexable(double amount) { return std::isfinite(amount) && std::fabs(amount) < 1e13; }

// In cents, credit - debit of the bank links of each document and of each
// bank line: what a partly matched item has matched already.
struct MatchedCents {
  std::unordered_map<int, long long> byDocument, byBankLine;
  explicit MatchedCents(const Store& store) {
    for (const auto& link : store.matchLineList) {
      if (link->bankflow_id <= 0 || !Indexable(link->credit) || !Indexable(link->debit)) continue;
      const long long cents = AmountToCents(link->credit) - AmountToCents(link->debit);
      byDocument[link->scandoc_id] += cents;
      byBankLine[link->bankflow_id] += cents;
    }
  }
};

// A partly matched item is paired on what is left of it; an item whose
// links say nothing is left (inconsistent data) keeps its whole amount.
long long LeftToMatch(long long cents, bool partly, const std::unordered_map<int, long long>& matched, int id) {
  if (!partly) return cents;
  const auto it = matched.find(id);
  if (it == matched.end()) return cents;
  // Links of either sign count by size: 12000 cents with links totalling -5000 leave 7000. With
  // links of -12000 nothing would be left, so 12000 is returned.
  const long long left = cents - std::llabs(it->second);
  return left > 0 ? left : cents;
}

}  // namespace

MatchSuggestions::MatchSuggestions(const Store& store) {
  const MatchedCents matched(store);
  for (const auto& doc : store.scandocList) {
    if (doc->deleted || (doc->status != 0 && doc->status != 1)) continue;
    const TDocExtraInfo* info = store.FindDocExtraInfo(doc->id);
    if (info == nullptr || !(info->amount > 0) || !Indexable(info->amount)) continue;
    Document d;
    d.id = doc->id;
    d.cents = LeftToMatch(AmountToCents(info->amount), doc->status == 1, matched.byDocument, doc->id);
    d.outgoing = info->transtype == 1;
    d.firstDay = info->date1.Day();
    // A due date before the document's date shrinks the window to the first day instead of
    // inverting it.
    d.lastDay = std::max(d.firstDay, info->date2.Day());
    if (const TClient* contact = store.FindClient(info->client_id);
        contact != nullptr && contact->legalName.size() >= kShortestContactName)
      d.contact = Folded(contact->legalName);
    // size() is the position the document is about to take, so both entries go in before the
    // push_back. For a repeated id emplace keeps the first position.
    documentById_.emplace(d.id, documents_.size());
    documentsByAmount_.emplace_back(d.cents, documents_.size());
    documents_.push_back(std::move(d));
  }
  for (const auto& line : store.bankflowList) {
    if (line->matched == 2 || !Indexable(line->credit) || !Indexable(line->debit)) continue;
    Line l;
    l.id = line->id;
    l.outgoing = line->credit == 0;
    l.cents = std::llabs(AmountToCents(l.outgoing ? line->debit : line->credit));
    if (l.cents == 0) continue;
    l.cents = LeftToMatch(l.cents, line->matched == 1, matched.byBankLine, line->id);
    l.day = line->date1.Day();
    l.label = Folded(line->label);
    lineById_.emplace(l.id, lines_.size());
    linesByAmount_.emplace_back(l.cents, lines_.size());
    lines_.push_back(std::move(l));
  }
  std::sort(documentsByAmount_.begin(), documentsByAmount_.end());
  std::sort(linesByAmount_.begin(), linesByAmount_.end());
}

SuggestedPair MatchSuggestions::Pair(const Document& doc, const Line& line) const {
  SuggestedPair p;
  p.scandocId = doc.id;
  p.bankflowId = line.id;
  p.amountGapCents = std::llabs(doc.cents - line.cents);
  p.sameAmount = p.amountGapCents == 0;
  p.sameDirection = doc.outgoing == line.outgoing;
  // With a window from day 10 to day 20, day 7 gives 3, day 25 gives 5 and day 15 gives 0.
  p.dayGap = line.day < doc.firstDay ? doc.firstDay - line.day : line.day > doc.lastDay ? line.day - doc.lastDay : 0;
  p.inDateWindow = p.dayGap == 0;
  // An empty contact has to be ruled out first, as find would report it in every label.
  p.nameInLabel = !doc.contact.empty() && line.label.find(doc.contact) != std::string::npos;
  return p;
}

// Walks the amounts within the tolerance, both ends included; position 0 in the search key keeps
// the first entry of the lowest amount. The tolerance comes from the item asked about, so the two
// queries can differ: a line of 10000 reaches a document of 9800 (tolerance 200), but that
// document stops at 9996 (tolerance 196).
template <class Make>
void MatchSuggestions::Near(const AmountIndex& index, long long cents, Make make) {
  const long long tolerance = Tolerance(cents);
  auto it = std::lower_bound(index.begin(), index.end(), std::pair{cents - tolerance, std::size_t{0}});
  for (; it != index.end() && it->first <= cents + tolerance; ++it) make(it->second);
}

void MatchSuggestions::Rank(std::vector<SuggestedPair>& pairs, std::size_t most) {
  // false sorts before true, hence the negations. The two ids at the end settle ties, so equal
  // candidates come out in a fixed order.
  auto key = [](const SuggestedPair& p) {
    return std::tuple(!p.sameAmount, !p.sameDirection, !p.inDateWindow, !p.nameInLabel, p.amountGapCents, p.dayGap,
                      p.scandocId, p.bankflowId);
  };
  auto better = [&](const SuggestedPair& a, const SuggestedPair& b) { return key(a) < key(b); };
  if (pairs.size() > most) {
    std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(most), pairs.end(), better);
    pairs.resize(most);
  } else {
    std::sort(pairs.begin(), pairs.end(), better);
  }
}

std::vector<SuggestedPair> MatchSuggestions::ForDocument(int scandocId, std::size_t most) const {
  std::vector<SuggestedPair> pairs;
  auto found = documentById_.find(scandocId);
  if (found == documentById_.end()) return pairs;
  const Document& doc = documents_[found->second];
  Near(linesByAmount_, doc.cents, [&](std::size_t i) { pairs.push_back(Pair(doc, lines_[i])); });
  Rank(pairs, most);
  return pairs;
}

std::vector<SuggestedPair> MatchSuggestions::ForBankLine(int bankflowId, std::size_t most) const {
  std::vector<SuggestedPair> pairs;
  auto found = lineById_.find(bankflowId);
  if (found == lineById_.end()) return pairs;
  const Line& line = lines_[found->second];
  Near(documentsByAmount_, line.cents, [&](std::size_t i) { pairs.push_back(Pair(documents_[i], line)); });
  Rank(pairs, most);
  return pairs;
}

}  // namespace velmora
