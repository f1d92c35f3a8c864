/*
 * Turns the store's documents and bank lines into the matching workspace's filters, row colours,
 * column definitions and texts, holding no state of its own. Run's path goes through RunRefusal,
 * which rejects a missing document and then maps the verdict of CheckMatchingDirection to a
 * message. The box texts append the sum matched so far only once an item has been partly matched.
 * The suggestion texts look their records up again by id, so they come back empty when a record
 * has left the store.
 */
#include "matching/workspaceRules.h"

#include "bank/bankflowRules.h"
#include "matching/lettering.h"
#include "matching/suggestions.h"
#include "shell/utils.h"

namespace velmora {

// Negative statuses would also pass, since the test only excludes 2 and above.
bool InBasket(const TScandoc& doc) { return !doc.deleted && doc.status < 2; }

// Unlike InBasket this excludes the value 2 alone, so a matched value above 2 would still count as
// open.
bool InOpenBankLines(const TBankflow& line) { return line.matched != 2; }

std::optional<std::uint32_t> MatchingStateTint(int state) {
  switch (state) {
    case 0: return 0xFFFFFFu;
    // The bytes run blue, green, red: 0x52ACDC is blue 0x52, green 0xAC, red 0xDC, which gives the
    // orange.
    case 1: return 0x52ACDCu;
    case 2: return 0xB3FFB3u;
    default: return std::nullopt;
  }
}

double MatchedSumOfBankLine(const Store& store, int bankflowId) {
  const CentsPair sums = BankLetteredAmounts(store, bankflowId);
  // The subtraction is done in cents and the division comes last, so rounding cannot build up:
  // credit 12050 and debit 2000 give 100.50. The result is negative when the debits outweigh the
  // credits.
  return static_cast<double>(sums.credit - sums.debit) / 100.0;
}

namespace {

constexpr MessagePair kCommentCaption{"Commentaire", "Commentaire"};

}  // namespace

std::vector<RecordColumn<TBankflow>> OpenBankLineColumns() {
  // The text and the sort key are separate: rows show BankDateText but are ordered by the raw date
  // value.
  RecordColumn<TBankflow> date{1, "date", msgOperationDate, ColumnAlign::Left, SortAs::Date,
                               [](const TBankflow& b) { return BankDateText(b.date1); },
                               [](const TBankflow& b) { return b.date1.value; }, 122};
  // The member pointer picks debit or credit, so both columns share one builder. The lambdas
  // capture it by value because they outlive this call inside the returned columns.
  auto money = [](int id, const char* key, MessagePair caption, double TBankflow::*field) {
    RecordColumn<TBankflow> c = AmountColumn<TBankflow>(id, key, caption, [field](const TBankflow& b) { return b.*field; }, 80);
    // Replaces only the text getter, so that a zero shows as an empty cell instead of a formatted
    // 0.
    c.text = [field](const TBankflow& b) { return b.*field != 0 ? FormatAmount(2, b.*field) : std::string(); };
    return c;
  };
  return {std::move(date), money(2, "debit", msgDebit, &TBankflow::debit),
          money(3, "credit", msgCredit, &TBankflow::credit),
          TextColumn<TBankflow>(4, "label", msgLabel, [](const TBankflow& b) { return b.label; }, 210),
          TextColumn<TBankflow>(5, "comment", kCommentCaption, [](const TBankflow& b) { return b.comment; }, 150)};
}

namespace {

// The separator is a parameter because the document text keeps the two words on one line while the
// bank line text breaks between them.
std::string Partly(int languageIndex, const char* between, double sum) {
  return std::string(msgPartially[languageIndex]) + between + std::string(msgMatched3[languageIndex]) + " " +
         FormatAmount(2, sum);
}

}  // namespace

std::string BoxDocumentText(const Store& store, const TScandoc& doc, int languageIndex) {
  std::string text = std::string(msgNumber[languageIndex]) + " " + std::to_string(doc.number);
  if (doc.status > 0) text += "\n" + Partly(languageIndex, " ", MatchedSumOfDocument(store, doc.id));
  return text;
}

std::string BoxBankLineText(const Store& store, const TBankflow& line, int languageIndex) {
  // A line whose credit and debit are both zero falls to the debit branch and shows a zero debit.
  std::string text = line.credit != 0
                         ? std::string(msgCredit[languageIndex]) + ": " + FormatAmount(2, line.credit)
                         : std::string(msgDebit[languageIndex]) + ": " + FormatAmount(2, line.debit);
  if (line.matched > 0) text += "\n" + Partly(languageIndex, "\n", MatchedSumOfBankLine(store, line.id));
  return text;
}

DirectionVerdict CheckMatchingDirection(const Store& store, const TScandoc& doc, const TBankflow* line) {
  if (line == nullptr || doc.status <= 0) return DirectionVerdict::Ok;
  const TProductAndServices* post = store.FindPost(doc.category_id);
  if (post == nullptr) return DirectionVerdict::UnknownPost;
  // An empty code maps to '\0', which matches neither class and so ends in Ok; calling front() on
  // an empty string would be undefined.
  const char accountClass = post->accountingCode.empty() ? '\0' : post->accountingCode.front();
  // Only classes 6 and 7 constrain the line. A post on 606 with a line credited 50 gives
  // NeedsDebit, while a post on 401 accepts either direction.
  if (accountClass == '6' && line->credit != 0) return DirectionVerdict::NeedsDebit;
  if (accountClass == '7' && line->debit != 0) return DirectionVerdict::NeedsCredit;
  return DirectionVerdict::Ok;
}

std::optional<MessagePair> RunRefusal(const Store& store, const TScandoc* doc, const TBankflow* line) {
  // This must come first, as the next step dereferences doc. A null line is fine: the direction
  // check answers Ok for it.
  if (doc == nullptr) return msgDocumentIsNotSelected;
  switch (CheckMatchingDirection(store, *doc, line)) {
    case DirectionVerdict::NeedsDebit: return msgDocumentRequireDebitTypeBankflow;
    case DirectionVerdict::NeedsCredit: return msgDocumentRequireCreditTypeBankflow;
    case DirectionVerdict::UnknownPost: return msgMatchingPostUnknown;
    case DirectionVerdict::Ok: break;
  }
  return std::nullopt;
}

namespace {

constexpr MessagePair kSameAmount{"Same amount to the cent", "Même montant au centime"};
constexpr MessagePair kCloseAmount{"Close amount", "Montant proche"};
constexpr MessagePair kSameDirection{"Money moves the document's way", "Le sens du mouvement correspond au document"};
constexpr MessagePair kInDateWindow{"Dated between the document's date and its due date",
                                    "Date comprise entre la date du document et son échéance"};
constexpr MessagePair kNameInLabel{"The contact is named in the bank label", "Le contact figure dans le libellé"};

}  // namespace

std::string SuggestionText(const Store& store, const SuggestedPair& pair, bool forDocument, int languageIndex) {
  // The escaped bytes are the UTF-8 form of the "≈" sign.
  std::string text = pair.sameAmount ? "= " : "\xE2\x89\x88 ";
  if (forDocument) {
    const TBankflow* line = store.FindBankflow(pair.bankflowId);
    if (line == nullptr) return {};
    text += line->credit != 0 ? std::string(msgCredit[languageIndex]) + " " + FormatAmount(2, line->credit)
                              : std::string(msgDebit[languageIndex]) + " " + FormatAmount(2, line->debit);
    text += "  " + ToShortDate(line->date1) + "  " + line->label;
    return text;
  }
  const TScandoc* doc = store.FindScandoc(pair.scandocId);
  if (doc == nullptr) return {};
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc->id);
  // A document without extra info is still listed, with an amount of zero.
  text += FormatAmount(2, info != nullptr ? info->amount : 0.0);
  text += "  " + std::string(msgNumber[languageIndex]) + " " + std::to_string(doc->number) + "  " +
          DocName(store, *doc);
  return text;
}

std::string SuggestionReasons(const SuggestedPair& pair, int languageIndex) {
  std::string text(pair.sameAmount ? kSameAmount[languageIndex] : kCloseAmount[languageIndex]);
  // The order of this list is the order of the reasons. A pair with the same amount and the
  // contact's name in the label gives two lines, the amount first.
  for (const auto& [holds, reason] : {std::pair{pair.sameDirection, kSameDirection},
                                      std::pair{pair.inDateWindow, kInDateWindow},
                                      std::pair{pair.nameInLabel, kNameInLabel}})
    if (holds) text += "\n" + std::string(reason[languageIndex]);
  return text;
}

}  // namespace velmora
