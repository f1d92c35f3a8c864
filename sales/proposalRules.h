#pragma once
// Proposals without widgets: the statuses and what each allows, the check of
// a line typed in the line editor, the working line it makes, the request
// data of the proposal commands, the texts of a list row and of a line node,
// and the sort key of the number column.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "sales/totals.h"
#include "shell/langDesc.h"

namespace velmora {

// --- texts of the proposals ---
inline constexpr MessagePair msgPriceNotValid{"Unit price is not valid", "Prix unitaire non valide"};
inline constexpr MessagePair msgCategoryNotChosen{"No category is selected", "Catégorie n'est pas sélectionnée"};
inline constexpr MessagePair msgArticleNotChosenWizard{"No article is selected", "L'article n'est pas sélectionné"};
inline constexpr MessagePair msgArticleNotChosenEditor{"No article is selected", "Article n'est pas sélectionnée"};
inline constexpr MessagePair msgClientMustBeChosen{"A client must be selected", "Client doit être sélectionné"};
inline constexpr MessagePair msgProposalLinesEmpty{"The list of products and services is empty",
                                                   "La liste des types de Produits&Services est vide"};
inline constexpr MessagePair msgAskDeleteProposal{"Do you want to delete the proposal?",
                                                  "Voulez-vous supprimer le devis ?"};
inline constexpr MessagePair msgAskDuplicateProposal{"Do you want to duplicate the proposal?",
                                                     "Voulez-vous dupliquer le devis ?"};
inline constexpr MessagePair msgClientNotApplicable{"n/a", "n/a"};
inline constexpr MessagePair msgClientNotFound{"Client Not Found", "Client Not Found"};
// A typed text holds a character the request cannot carry.
inline constexpr MessagePair msgLineUnsendable{"A text cannot be sent as typed: ",
                                               "Un texte ne peut pas être envoyé tel quel : "};

// --- statuses ---
inline constexpr int kProposalProvisional = 0;
inline constexpr int kProposalSent = 1;
inline constexpr int kProposalAccepted = 2;
inline constexpr int kProposalRefused = 3;

// "Provisoire", "Envoyé", "Accepté", "Refusé"; "" for any other value.
std::string_view ProposalStatusName(int status);
// Only a provisional proposal may be modified or deleted.
bool CanModifyProposal(int status);
// The status button acts below "Refusé".
bool CanChangeStatus(int status);

// What the status dialog offers for a proposal of that status: the statuses
// of the new-status list, whether the user may choose among them, and the
// one chosen at first.
struct StatusChoices {
  std::vector<int> items;
  bool enabled = false;
  int selected = 0;  // index into items
};
StatusChoices ProposalStatusChoices(int status);
// The status a change leads to: from "Envoyé" the one chosen in the dialog
// (index into its list), from the others the next one. -1 when the status
// cannot change.
int NextProposalStatus(int status, int chosenIndex);

// --- one line typed in the line editor ---
struct LineInput {
  std::string price;     // as typed
  int categoryId = 0;    // 0: none chosen
  int articleId = 0;     // 0: none chosen
  int discountType = kDiscountNone;
  std::string discount;  // as typed
  int quantity = 1;
  std::string details;
};

// A number as typed, with a point as decimal separator and blanks around it
// allowed; false for an empty text, anything else, or a value that is not a
// finite number.
bool ReadNumber(std::string_view text, double& value);

// The first problem of the line, in the editor's order; none when it may be
// added. The wizard and the editor word the missing article differently.
std::optional<MessagePair> ValidateLine(const LineInput& line, bool inEditor);

// The working line a valid input makes: catalogue category and article,
// the category's VAT rate, the discount (0 without one).
std::unique_ptr<TProposalJob> MakeLine(const Store& store, const LineInput& line);

// --- requests ---
// The <jobs> element of the lines, one <job> each.
void AppendJobs(RequestData& data, const JobList& lines);
// Command 51: the whole <Proposal>.
RequestData BuildProposalXml(int clientId, std::string_view responsible, const JobList& lines);
// Command 59: the proposal's new contact, responsible and lines.
RequestData BuildProposalUpdateXml(int proposalId, int clientId, std::string_view responsible,
                                   const JobList& lines);
// Commands 52 and 58.
std::string ProposalIdData(int proposalId);
// Command 53.
std::string ProposalStatusData(int proposalId, int newStatus);

// --- texts shown ---
struct ProposalRowTexts {
  std::string date;        // yyyy-mm-dd
  std::string number;
  std::string client;      // legalName, or "n/a" for a contact not in the store
  std::string withoutVat;
  std::string vat;
  std::string withVat;
  std::string status;
  std::string responsible;
};
ProposalRowTexts ProposalRow(const Store& store, const TProposal& proposal);

// The node of the position-th line (from 1): " P&S_2 (150.00)".
std::string LineNodeText(int position, const TProposalJob& line);

// The key the number column sorts by: the number read as an integer; a
// number that is no integer sorts after every integer, and such numbers tie
// (their order then comes from the ids), so that the order is a true one.
double ProposalNumberSortKey(std::string_view number);

// The contacts that have at least one proposal, in clientList order.
std::vector<const TClient*> ContactsWithProposals(const Store& store);
// The catalogue's categories (parent_id <= 0) and a category's articles, in
// categoryList order.
std::vector<const TCategories*> CatalogueCategories(const Store& store);
std::vector<const TCategories*> CategoryArticles(const Store& store, int categoryId);

// Copies of the lines, every field but id.
JobList CopyLines(const JobList& lines);

}  // namespace velmora
