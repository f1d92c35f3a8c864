#pragma once
// What the matching wizard decides, free of any widget: the checks of the
// classification step, the amount step's figures and checks, and the data of
// the matching request (command 71). The wizard's screens show these results
// and keep nothing else of their own.
#include <string>
#include <string_view>
#include <vector>

#include "accounts/postsTree.h"
#include "matching/matchingRules.h"
#include "protocol/requestData.h"
#include "protocol/store.h"
#include "shell/langDesc.h"

namespace velmora {

// The wizard's steps, by the numbers the wizard has always used.
inline constexpr int kStepClassify = 0;
inline constexpr int kStepAmount = 3;
inline constexpr int kStepFinish = 5;

inline constexpr int kMatchingWithoutBankLine = 0;
inline constexpr int kMatchingWithBankLine = 1;

inline constexpr MessagePair msgMatchingWizardCaption{"Assistant au pointage", "Assistant au pointage"};
inline constexpr MessagePair msgBankLineNeedsFinancialPost{
    "Vous avez selectionné une ligne bancaire et un document, par conséquent vous devez choisir un poste "
    "correspondant à une transaction financière",
    "Vous avez selectionné une ligne bancaire et un document, par conséquent vous devez choisir un poste "
    "correspondant à une transaction financière"};
inline constexpr MessagePair msgKeepInBasketWarning{
    "Vous avez décidé de garder le document dans le panier, êtes-vous sûr ?",
    "Vous avez décidé de garder le document dans le panier, êtes-vous sûr ?"};
inline constexpr MessagePair msgTextCannotBeSent{
    "The name or the comment holds a character that cannot be sent",
    "Le nom ou le commentaire contient un caractère qui ne peut pas être envoyé"};

// The "?" texts of the wizard, 1 to 8 (French only); "" outside.
std::string_view WizardHelpText(int number);

// The posts tree of the classification step: the matching form of the
// posts tree, each post with its sub-posts under it (at any depth), so that a
// post with sub-posts is a branch and its sub-posts are the leaves to pick.
PostsTree MatchingPostsTree(const Store& store, std::string_view rootCaption);

// A step's verdict: passed, or the message that says why not.
struct StepCheck {
  bool passed = true;
  MessagePair message{};
  std::string suffix;  // written right after the message (an account code, an amount)
  std::string Text(int languageIndex) const;
};

// What the classification step hands to its checks.
struct ClassifyInput {
  int nodeLevel = -1;    // level of the selected tree node, -1 when nothing is selected
  int postId = 0;        // the post of the selected node (level 2 or more)
  DateTime operationDate;
  std::string name, comment;  // the texts the request will carry
};

// The run's state that the classification decides.
struct ClassifyResult {
  StepCheck check;
  int nextStep = kStepClassify;  // kStepAmount with a bank line, kStepFinish without
  int chosenPostId = 0;
  int chosenFolderId = 0;
  DateTime operationDate;
};

// The classification checks, in order; the first failure stops them. The
// chosen post and folder come back only when every check passed, so that a
// refused post never becomes the reference of the next attempt's family check.
ClassifyResult CheckClassification(const Store& store, const TScandoc& doc, const TBankflow* bankLine,
                                   int chosenFolderId, const ClassifyInput& input);

// The amount step's figures.
struct AmountFigures {
  double beforeTax = 0.0;
  double vat = 0.0;
  double ttc = 0.0;
};

// Two decimals, a point, no grouping: how the amount step writes its edits.
std::string Fixed2(double x);

// The amount step of one run: what the screen shows and how its edits react.
class AmountStepModel {
 public:
  void Prepare(const Store& store, const TBankflow& bankLine, const TScandoc& doc, const TProductAndServices& post);

  // The radio "Totalement pointé": what is left, split again.
  void SelectFullyMatched();
  // The edits' exits. false when the text is no amount: nothing changes.
  bool TtcTyped(std::string_view text);
  bool BeforeTaxTyped(std::string_view text);
  bool VatTyped(std::string_view text);
  // The three texts as typed, checked before the wizard goes on.
  StepCheck Validate(std::string_view beforeTax, std::string_view vat, std::string_view ttc, bool avoir,
                     AmountFigures& read) const;

  double bankAmount = 0.0;
  double alreadyMatched = 0.0;
  double remaining = 0.0;
  double ttcReference = 0.0;
  double rate = 0.0;
  AmountFigures shown;
  std::vector<std::string> memoLines;
  bool avoirVisible = false;
  bool avoirChecked = false;
  bool avoirEnabled = true;
  bool modifyEnabled = true;
  StepCheck warning;  // shown in the step's error line once prepared (passed when none)

 private:
  void Show(const AmountSplit& split);
};

// Whether cbModify may be used for a post on that code.
bool ModifyAllowed(std::string_view accountingCode);
// Whether cbAvoir is offered for a post on that code.
bool AvoirOffered(std::string_view accountingCode);

// Everything command 71 carries.
struct MatchingRequest {
  bool withBankLine = false;
  std::string accountingCode;  // "" when the chosen post is unknown
  int invoiceId = 0;
  int scandocId = 0;
  int chosenFolderId = 0;
  int chosenPostId = 0;
  int bankflowId = 0;
  std::string name, comment;
  DateTime pickerDate;
  DateTime operationDate;
  bool keepInBasket = false;
  double matchedAmount = 0.0;
  double matchedVat = 0.0;
  bool avoir = false;  // checked and visible
};
RequestData MatchingRequestData(const MatchingRequest& request);

}  // namespace velmora
