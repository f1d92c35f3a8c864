#pragma once
// What the matching workspace decides without its widgets: which documents
// wait in the basket, which bank lines are still open, the row colours, the
// texts of the matching box and the check that the bank line goes the
// document's way before the wizard opens.
#include <cstdint>
#include <optional>
#include <string>

#include <vector>

#include "protocol/store.h"
#include "shell/langDesc.h"
#include "shell/recordList.h"

namespace velmora {

// Not deleted and not fully matched: status 0 (basket) or 1 (partly matched).
bool InBasket(const TScandoc& doc);
// Not fully matched: matched 0 or 1.
bool InOpenBankLines(const TBankflow& line);

// The basket's columns: number, creation date, document type, name, amount
// including tax (sorted by value), comment, invoice number.
std::vector<RecordColumn<TScandoc>> BasketColumns(const Store& store);
// The open bank lines' columns: operation date (with its time when it has
// one), debit and credit (empty when zero), label, comment.
std::vector<RecordColumn<TBankflow>> OpenBankLineColumns();

// The background of a basket row (by status) or of a bank row (by matched),
// as 0x00BBGGRR: 0 white, 1 orange, 2 green; none for other values.
std::optional<std::uint32_t> MatchingStateTint(int state);

// credit - debit over the bank line's links, summed in cents (the document's side is
// MatchedSumOfDocument, bank/bankflowRules.h).
double MatchedSumOfBankLine(const Store& store, int bankflowId);

// The box's text for the document: its number, and for a document already
// partly matched the sum matched so far on a second line.
std::string BoxDocumentText(const Store& store, const TScandoc& doc, int languageIndex);
// The box's text for the bank line: its credit (or its debit when the
// credit is zero), and for a line already partly matched the sum matched so
// far.
std::string BoxBankLineText(const Store& store, const TBankflow& line, int languageIndex);

enum class DirectionVerdict {
  Ok,
  NeedsDebit,   // an expense document with a credit line
  NeedsCredit,  // a revenue document with a debit line
  UnknownPost,  // the document's post is not in the store: nothing to check against
};

// Only a document already partly matched (status above 0) placed with a bank
// line is checked: its post's account class decides the direction of money
// its next payment must have.
DirectionVerdict CheckMatchingDirection(const Store& store, const TScandoc& doc, const TBankflow* line);

// Why Run stops before the wizard, or nothing when the wizard may open: no
// document in the box, or a verdict other than Ok.
std::optional<MessagePair> RunRefusal(const Store& store, const TScandoc* doc, const TBankflow* line);

// One suggested pair as the suggestions list shows it: "=" before an amount
// equal to the cent, "≈" before a close one; for a document's suggestions
// the bank line (amount, date, label), for a bank line's the document
// (amount, number, name).
struct SuggestedPair;
std::string SuggestionText(const Store& store, const SuggestedPair& pair, bool forDocument, int languageIndex);
// Why the pair was suggested, one reason a line.
std::string SuggestionReasons(const SuggestedPair& pair, int languageIndex);

inline constexpr MessagePair msgMatchingPostUnknown{
    "The post of this document cannot be found, so the direction of the bank line cannot be checked. Reload the "
    "data, then try again.",
    "Le poste de ce document est introuvable : le sens de la ligne bancaire ne peut pas être vérifié. Rechargez "
    "les données puis recommencez."};

}  // namespace velmora
