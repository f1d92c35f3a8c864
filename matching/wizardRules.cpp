/*
 * Holds the wizard's decisions apart from its widgets: which post may be chosen, how the amount
 * splits, and what the final request carries. CheckClassification settles the post and says which
 * step follows, the amount step when there is a bank line and the finish otherwise. On the amount
 * step AmountStepModel::Prepare fills the state, the Typed methods alter it, and Validate checks
 * the texts against the bank amount set by Prepare. MatchingRequestData turns the collected
 * answers into request fields. Refusals travel as StepCheck values, not as exceptions.
 */
#include "matching/wizardRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "accounts/postLookups.h"
#include "matching/workspaceRules.h"
#include "sales/invoiceRules.h"
#include "shell/formCheck.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// Order matters: help number n is the entry at n - 1. Adjacent literals join, so a lost comma
// would merge two texts and shift the later numbers.
constexpr std::array<std::string_view, 8> kHelpTexts{
    "Indiquez ici les références du client ou du fournisseur (nom, numéro …)",
    "Si vous faites un pointage bancaire, cette date est fixe et correspond à la date d'encaissement ou de "
    "décaissement de la banque. Si vous faites un pointage sans la banque, vous pouvez choisir la date.",
    "Commentaire\tIndiquez ici, des informations relatives au contenu du document (ex. échéance, période, date, "
    "détail des prestations ou du matériel…)",
    "Si le document doit être utilisé pour d'autres pointages ultérieurs (exemple : échéancier d'emprunts, "
    "d'assurance…), cochez cette case",
    "Si le document à pointer est un \" avoir \", cochez cette case. Attention, si l'avoir est couplé avec une "
    "facture, alors pointez d'abord l'avoir.",
    "Si le montant visible dans le champ TTC ne correspond pas en totalité à celui du document. Dans ce cas cochez "
    "la case et modifiez le montant TTC",
    "Si le montant visible dans le champ TTC correspond en totalité à celui du document : ne changer rien, validez",
    "Vérifiez que les montants affichés dans les champs TTC et TVA correspondent à ceux du document. Dans le cas "
    "contraire, cochez modifier et initialisez l'un des deux montants.",
};

StepCheck Refuse(MessagePair message, std::string suffix = {}) {
  StepCheck out;
  out.passed = false;
  out.message = message;
  out.suffix = std::move(suffix);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Sub-posts under their post, depth first; a post already in the tree is not
// added again, so a cycle of parents in the data cannot loop.
void AddSubPosts(const Store& store, PostsTree& tree, int parentNode, std::vector<int>& seen) {
  std::vector<TProductAndServices*> subs;
  store.ListSubPosts(subs, tree.nodes[static_cast<size_t>(parentNode)].id);
  for (const TProductAndServices* post : subs) {
    if (std::find(seen.begin(), seen.end(), post->id) != seen.end()) continue;
    seen.push_back(post->id);
    // This reference may dangle after the push_back below, which can move the nodes. The level is
    // therefore read beforehand, and the recursion gets an index, not a reference.
    const auto& parent = tree.nodes[static_cast<size_t>(parentNode)];
    PostsTreeNode node;
    node.kind = PostsTreeNodeKind::Post;
    node.level = parent.level + 1;
    node.id = post->id;
    node.label = post->name;
    node.text = XmlEscape(post->name);
    node.accountingCode = post->accountingCode;
    node.parent = parentNode;
    const int index = static_cast<int>(tree.nodes.size());
    tree.nodes[static_cast<size_t>(parentNode)].children.push_back(index);
    tree.nodes.push_back(std::move(node));
    AddSubPosts(store, tree, index, seen);
  }
}

}  // namespace

std::string_view WizardHelpText(int number) {
  if (number < 1 || number > static_cast<int>(kHelpTexts.size())) return {};
  return kHelpTexts[static_cast<size_t>(number - 1)];
}

PostsTree MatchingPostsTree(const Store& store, std::string_view rootCaption) {
  PostsTree tree = FillPostsTree(store, kTopPostsForMatching, rootCaption);
  // Seeded with the posts FillPostsTree has placed, so none of them turns up a second time as a
  // sub-post.
  std::vector<int> seen;
  for (const PostsTreeNode& node : tree.nodes)
    if (node.kind == PostsTreeNodeKind::Post) seen.push_back(node.id);
  // Count taken before anything is appended: AddSubPosts has already descended into the nodes it
  // adds.
  const size_t topNodes = tree.nodes.size();
  for (size_t i = 0; i < topNodes; ++i)
    if (tree.nodes[i].kind == PostsTreeNodeKind::Post) AddSubPosts(store, tree, static_cast<int>(i), seen);
  return tree;
}

std::string StepCheck::Text(int languageIndex) const {
  if (passed) return {};
  return std::string(message[languageIndex]) + suffix;
}

// The first failing test decides the message, so the order of the tests is part of the behaviour.
// The next step and the chosen ids are filled in once all tests have passed; a refusal leaves them
// at their defaults.
ClassifyResult CheckClassification(const Store& store, const TScandoc& doc, const TBankflow* bankLine,
                                   int chosenFolderId, const ClassifyInput& input) {
  ClassifyResult out;
  auto refuse = [&out](MessagePair message, std::string suffix = {}) {
    out.check = Refuse(message, std::move(suffix));
    return out;
  };
  const TProductAndServices* post = input.nodeLevel >= 2 ? store.FindPost(input.postId) : nullptr;
  if (post == nullptr) return refuse(msgSelectPoste);
  std::vector<TProductAndServices*> subs;
  store.ListSubPosts(subs, post->id);
  if (!subs.empty()) return refuse(msgChooseOneOfSubPoste);

  const TAccountCode* account = store.FindAccountCode(post->accountingCode);
  if (account == nullptr) return refuse(msgSelectedProductIsNotContainsValid);
  if (account->matching == 0) return refuse(msgCannotMatchWithAccountingCode, account->code);
  // A document already partly matched stays in its document type.
  if (chosenFolderId >= 1 && doc.status >= 1 && account->folder_id != chosenFolderId)
    return refuse(msgAttentionLePosteChoisiNEst);
  if (bankLine == nullptr && !InFiscalPeriod(store, input.operationDate))
    return refuse(msgSelectedOperationDateOutOfFiscal);
  // A document tied to an invoice needs an account under 70 with at least three characters: 706000
  // passes, 70 alone and 606000 don't.
  if (doc.invoice_id >= 1 && !(account->code.size() > 2 && StartsWith(account->code, "70")))
    return refuse(msgInvoiceCanNotBeMatchedWith);
  // Administrative accounts go without a bank line and the others need one; either mismatch is
  // refused below.
  const bool administrative = IsAdministrativeCode(account->code);
  if (bankLine != nullptr) {
    // 1 turns away a line with a credit and 2 a line with a debit; other values accept both.
    if (account->debOrCred == 1 && bankLine->credit != 0) return refuse(msgSelectedItemContainsDebitTypeAccounting);
    if (account->debOrCred == 2 && bankLine->debit != 0) return refuse(msgSelectedItemContainsCreditTypeAccounting);
    if (administrative) return refuse(msgBankLineNeedsFinancialPost);
  } else if (!administrative) {
    return refuse(msgYouDontChooseBankRowSo);
  }
  // Typed texts the service could not read back would be lost on the way.
  RequestData texts;
  texts.Text("name", input.name).Text("comment", input.comment);
  if (!texts.Sendable()) return refuse(msgTextCannotBeSent);

  out.nextStep = bankLine != nullptr ? kStepAmount : kStepFinish;
  out.chosenPostId = post->id;
  out.chosenFolderId = account->folder_id;
  out.operationDate = input.operationDate;
  return out;
}

std::string Fixed2(double x) {
  char buffer[64];
  const double rounded = Round2(x);
  // A negative zero, which could come from rounding a tiny negative amount, would print as -0.00,
  // so zero is replaced by a plain 0.0. to_chars ignores the locale and writes a decimal point.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                 std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  return std::string(buffer, end);
}

// Accounts in class 7 are closed to changes except two: 706000 gives false, 771000 and 606000 give
// true.
bool ModifyAllowed(std::string_view accountingCode) {
  return !StartsWith(accountingCode, "7") || accountingCode == "761000" || accountingCode == "771000";
}

bool AvoirOffered(std::string_view accountingCode) {
  return StartsWith(accountingCode, "7") || StartsWith(accountingCode, "6");
}

void AmountStepModel::Show(const AmountSplit& split) {
  shown.beforeTax = split.beforeTax;
  shown.vat = split.vat;
  shown.ttc = split.Total();
}

// Starts from a blank model because memoLines is appended to and several flags are set on some
// paths only; a second call would otherwise mix two bank lines. alreadyMatched and avoirVisible
// have to be known before ComputeSplit uses them.
void AmountStepModel::Prepare(const Store& store, const TBankflow& bankLine, const TScandoc& doc,
                              const TProductAndServices& post) {
  *this = AmountStepModel();
  rate = post.vat;
  bankAmount = std::fabs(bankLine.credit != 0 ? bankLine.credit : bankLine.debit);
  memoLines.push_back("Libellé: " + bankLine.label);
  memoLines.push_back("Débit: " + Fixed2(bankLine.debit));
  memoLines.push_back("Crédit: " + Fixed2(bankLine.credit));
  if (bankLine.matched >= 1) {
    // The links of a debit line are debits: what is matched counts by its
    // size, whatever the line's side, so that it shrinks what is left.
    alreadyMatched = std::fabs(MatchedSumOfBankLine(store, bankLine.id));
    memoLines.push_back(Fixed2(alreadyMatched) + " / " + Fixed2(bankAmount) + " is matched");
  }
  avoirVisible = AvoirOffered(post.accountingCode);
  if (doc.invoice_id >= 1) {
    // The invoice settles whether this is a credit note, so the box is locked. If the invoice
    // isn't found, both flags keep their defaults.
    if (const TInvoice* invoice = store.FindInvoice(doc.invoice_id)) {
      avoirChecked = invoice->invoice_type == kInvoiceTypeCreditNote;
      avoirEnabled = false;
    }
  }
  const TDocExtraInfo* info = store.FindDocExtraInfo(doc.id);
  const MatchingSplit split = ComputeSplit(bankAmount, alreadyMatched, rate, avoirVisible, info ? info->amount : -1.0);
  if (split.checkAvoir) avoirChecked = true;
  remaining = split.remaining;
  // The total that BeforeTaxTyped and VatTyped divide up; an accepted TTC replaces it.
  ttcReference = remaining;
  Show(split.split);
  // A notice, not a refusal: Prepare goes on. Refuse is used because StepCheck::Text gives an
  // empty string for a passed check.
  if (split.bankAmountAbove) warning = Refuse(msgBankAmountAbove);
  modifyEnabled = ModifyAllowed(post.accountingCode);
}

void AmountStepModel::SelectFullyMatched() {
  Show(SplitFromBeforeTax(remaining, rate));
  ttcReference = remaining;
}

// Nothing is written until the text has been read and the split accepted, so false leaves the
// model as it was. The other two Typed methods keep the same rule.
bool AmountStepModel::TtcTyped(std::string_view text) {
  double value = 0;
  if (!ReadAmountText(text, value)) return false;
  const AmountSplit split = SplitFromBeforeTax(Round2(value), rate);
  if (!split.ok) return false;
  ttcReference = Round2(value);
  Show(split);
  return true;
}

bool AmountStepModel::BeforeTaxTyped(std::string_view text) {
  double value = 0;
  if (!ReadAmountText(text, value)) return false;
  const AmountSplit split = SplitWithBeforeTax(ttcReference, Round2(value));
  if (!split.ok) return false;
  // shown.ttc is left alone, since the parts were worked out against ttcReference and the total
  // isn't what the user changed.
  shown.beforeTax = split.beforeTax;
  shown.vat = split.vat;
  return true;
}

bool AmountStepModel::VatTyped(std::string_view text) {
  double value = 0;
  if (!ReadAmountText(text, value)) return false;
  const AmountSplit split = SplitWithVat(ttcReference, Round2(value));
  if (!split.ok) return false;
  shown.beforeTax = split.beforeTax;
  shown.vat = split.vat;
  return true;
}

// Works from the texts passed in, not from shown, and changes nothing in the model. Reading stops
// at the first unreadable text, so `read` may be partly filled and counts only after a pass.
StepCheck AmountStepModel::Validate(std::string_view beforeTax, std::string_view vat, std::string_view ttc, bool avoir,
                                    AmountFigures& read) const {
  if (!ReadAmountText(beforeTax, read.beforeTax) || !ReadAmountText(vat, read.vat) || !ReadAmountText(ttc, read.ttc))
    return Refuse(msgAmountNotValid);
  const AmountCheck check = CheckMatchedAmounts(read.beforeTax, read.vat, read.ttc, avoir, bankAmount, alreadyMatched);
  if (check.passed) return {};
  // This one message gets the limit appended: a limit of 70 adds " 70.00".
  if (check.message.en == msgTtcTooGreat.en) return Refuse(check.message, " " + Fixed2(check.limit));
  return Refuse(check.message);
}

// Without a bank line the request leaves out the amounts, bankflow_id, keep_in_basket and avoir,
// and returns early. An empty accounting code goes out as "0" rather than as blank text.
RequestData MatchingRequestData(const MatchingRequest& r) {
  RequestData data;
  data.Text("accountingcode", r.accountingCode.empty() ? std::string_view("0") : std::string_view(r.accountingCode))
      .Int("invoice_id", r.invoiceId);
  if (!r.withBankLine) {
    data.Int("matching_type", kMatchingWithoutBankLine)
        .Int("scandoc_id", r.scandocId)
        .Int("subtype_id", r.chosenFolderId)
        .Int("category_id", r.chosenPostId)
        .Text("name", r.name)
        .Text("comment", r.comment)
        .Date("date", r.pickerDate);
    return data;
  }
  // This form has always carried <date> twice, the operation day and then
  // the picker's; both are the same day and the service expects both.
  data.Int("matching_type", kMatchingWithBankLine)
      .Int("scandoc_id", r.scandocId)
      .Int("subtype_id", r.chosenFolderId)
      .Date("date", r.operationDate)
      .Bool("keep_in_basket", r.keepInBasket)
      .Amount("amount", r.matchedAmount)
      .Amount("vat", r.matchedVat)
      .Int("category_id", r.chosenPostId)
      .Int("bankflow_id", r.bankflowId)
      .Text("name", r.name)
      .Text("comment", r.comment)
      .Date("date", r.pickerDate);
  if (r.avoir) data.Int("avoir", 1);
  return data;
}

}  // namespace velmora
