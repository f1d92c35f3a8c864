#pragma once
// Entering a document in the books ("saisie"): what the entry dialog checks
// before it lets a booking go, and the request of command 71 it sends. Free
// of widgets: the dialog reads its controls into a SaisieInput and asks
// these functions, so that every rule can be tried on a plain value.
#include <array>
#include <string>
#include <string_view>

#include "protocol/store.h"
#include "protocol/vdate.h"
#include "shell/langDesc.h"

namespace velmora {

// The transaction chosen by the dialog's radio buttons. Invoices and credit
// notes carry their wire transaction type (1..4); receipt and payment are
// those of a contact of kind 3.
enum SaisieTransaction : int {
  kSaisieNonMonetary = 0,
  kSaisieSupplierInvoice = 1,
  kSaisieClientInvoice = 2,
  kSaisieSupplierCredit = 3,
  kSaisieClientCredit = 4,
  kSaisieReceipt = 5,
  kSaisiePayment = 6,
};

inline bool IsClientTransaction(SaisieTransaction t) { return t == kSaisieClientInvoice || t == kSaisieClientCredit; }
inline bool IsSupplierTransaction(SaisieTransaction t) {
  return t == kSaisieSupplierInvoice || t == kSaisieSupplierCredit;
}

// Contact kinds (TClient::supplier).
inline constexpr int kContactClient = 0;
inline constexpr int kContactSupplier = 1;
inline constexpr int kContactBoth = 2;
inline constexpr int kContactOther = 3;

inline constexpr int kMultiPostLines = 5;

// One line of the multi-post panel, as typed.
struct SaisieMultiLine {
  int postId = 0;  // 0: no post
  std::string beforeTaxText;
  std::string vatText;
};

struct MultiPostTotals {
  double beforeTax = 0.0;
  double vat = 0.0;
  int lines = 0;  // lines counted
};

// The five lines of the multi-post panel, the active one and the last one
// passed with "Suivant".
struct SaisieMultiPost {
  std::array<SaisieMultiLine, kMultiPostLines> lines;
  int activeLine = 0;
  int lastUsedLine = -1;

  // Five empty lines, none used, the first active: each entry starts so, so
  // that an earlier entry's lines never reach a new request.
  void Reset() { *this = SaisieMultiPost{}; }
  // A post and both amounts read as numbers.
  bool LineComplete(int line) const;
  // "Suivant" on that line: when complete, it becomes used (lastUsedLine at
  // least `line`) and the next line, if any, active. False when incomplete.
  bool Next(int line);
  // The sums over the used lines (0..lastUsedLine) that are complete.
  MultiPostTotals Totals() const;
};

// Which node of the posts tree is chosen.
enum class PostChoice { None, Branch, Post };

// Where a problem sends the user back to.
enum class SaisieField { None, Contact, Post, Amount, BeforeTax, Vat, Number, Date1, Date2, MultiPost, Name, Comment };

// What the entry dialog holds, read from its controls.
struct SaisieInput {
  int documentId = 0;
  int contactId = 0;  // 0: none selected
  PostChoice postChoice = PostChoice::None;
  int postId = 0;  // the chosen post, when postChoice is Post
  SaisieTransaction transaction = kSaisieNonMonetary;
  std::string name;
  std::string comment;
  std::string number;
  std::string amountText;     // "Montant TTC:" (the amount including tax)
  std::string beforeTaxText;  // "Montant HT:"
  std::string vatText;        // "TVA:"
  // The date rows as typed: day and month from their lists, the year as
  // typed. date1 is the first row (the invoice date), date2 the due date.
  int day1 = 1, month1 = 1;
  std::string year1;
  int day2 = 1, month2 = 1;
  std::string year2;
  bool checkBox1 = false;  // cash box (a client's) or current account (a supplier's)
  bool checkBox2 = false;  // the company's cash box (a supplier's)
  bool multiPost = false;
  SaisieMultiPost multi;
};

struct SaisieCheck {
  bool passed = true;
  MessagePair message{};
  std::string detail;  // after the message, as it is
  SaisieField field = SaisieField::None;

  std::string Text(int languageIndex) const { return std::string(message[languageIndex]) + detail; }
};

inline constexpr MessagePair msgContactAccountIncorrect{"Contact Code comptable incorrect",
                                                        "Contact Code comptable incorrect"};
inline constexpr MessagePair msgTransactionPostMismatch{"Le type de transaction ne correspond pas au poste choisi",
                                                        "Le type de transaction ne correspond pas au poste choisi"};
inline constexpr MessagePair msgNeedSalesPost{"Le type de transaction requiert un poste de vente",
                                              "Le type de transaction requiert un poste de vente"};
inline constexpr MessagePair msgNeedPurchasePost{"Le type de transaction requiert un poste d'achat",
                                                 "Le type de transaction requiert un poste d'achat"};
inline constexpr MessagePair msgContactTypeMismatch{
    "Le type de contact (Client ou Fournisseur) ne correspond pas au type de transaction",
    "Le type de contact (Client ou Fournisseur) ne correspond pas au type de transaction"};
inline constexpr MessagePair msgDateOutsidePeriod{"Attention la date n'est pas dans la période fiscale en cours !",
                                                  "Attention la date n'est pas dans la période fiscale en cours !"};
inline constexpr MessagePair msgPostNoLongerExists{
    "The chosen post is no longer in the chart of accounts; please choose another one.",
    "Le poste choisi n'est plus dans le plan comptable ; veuillez en choisir un autre."};
inline constexpr MessagePair msgDateIncorrect{"This date does not exist: ", "Cette date n'existe pas : "};
inline constexpr MessagePair msgBeforeTaxIncorrect{"Incorrect amount before tax", "Montant HT incorrect"};
inline constexpr MessagePair msgVatIncorrect{"Incorrect VAT amount", "Montant de TVA incorrect"};
inline constexpr MessagePair msgMultiPostEmpty{"No multi-post line is filled in (a post and both amounts, then \"Suivant\").",
                                               "Aucune ligne multi-poste n'est remplie (un poste et les deux montants, puis \"Suivant\")."};
inline constexpr MessagePair msgMultiPostLinePost{"No post on multi-post line ", "Aucun poste sur la ligne multi-poste "};
inline constexpr MessagePair msgMultiPostLineAmounts{"Incorrect amounts on multi-post line ",
                                                     "Montants incorrects sur la ligne multi-poste "};

// A year as the user leaves it: below 100 it means 2000 + the value (15
// becomes 2015); otherwise as typed.
int ExpandYear(int year);
// The date of a row; false when the year is not a number or the day does
// not exist in that month (31 February).
bool ReadDateRow(int day, int month, std::string_view yearText, DateTime& date);
// "dd/mm/yyyy" as typed, for the message naming an impossible date.
std::string DateRowText(int day, int month, std::string_view yearText);

// The amount as the entry reads it: a number, blanks allowed, "." as the
// decimal separator; false for an empty text and for anything else.
bool ReadSaisieAmount(std::string_view text, double& value);

// The entry's checks in order; the first that fails is the answer. Beyond
// the dialog's own rules it refuses what cannot be sent as typed: a post
// that left the chart, an impossible date, unreadable amounts, and for a
// split entry each used line without a post or with amounts that are not
// numbers of 0 or more.
SaisieCheck ValidateSaisie(const Store& store, const SaisieInput& in);

// The request of command 71 for the entry, or the reason it cannot be
// built (the contact's account is no top-level post, a value that cannot
// travel as given); `data` is then empty.
struct SaisieRequest {
  std::string data;
  SaisieCheck problem;
  bool ok() const { return problem.passed; }
};
SaisieRequest BuildSaisieXml(const Store& store, const SaisieInput& in);

// The multi-post panel's line texts, "TOTAL HT:  150" and "TOTAL TVA: 25.5".
std::string MultiPostBeforeTaxTotalText(const MultiPostTotals& totals);
std::string MultiPostVatTotalText(const MultiPostTotals& totals);

// The text an amount is written back in: two decimals ("100.00").
std::string TwoDecimals(double x);

}  // namespace velmora
