/*
 * Turns what a user types for a proposal into checked lines, request data and display texts, with
 * no widget involved and no state kept between calls. A typed line goes through ValidateLine, then
 * MakeLine builds the job from it, and AppendJobs writes the collected jobs into a create or
 * update request. The status functions rest on the status constants running from 0 to 3 in order,
 * since they compare and add to them. The store lookups hand out plain pointers to objects the
 * store still owns.
 */
#include "sales/proposalRules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "protocol/textValues.h"
#include "shell/utils.h"

namespace velmora {

// The names are French whatever the interface language; the views point at literals, so they never
// dangle.
std::string_view ProposalStatusName(int status) {
  switch (status) {
    case kProposalProvisional:
      return "Provisoire";
    case kProposalSent:
      return "Envoyé";
    case kProposalAccepted:
      return "Accepté";
    case kProposalRefused:
      return "Refusé";
    default:
      return {};
  }
}

bool CanModifyProposal(int status) { return status == kProposalProvisional; }

bool CanChangeStatus(int status) { return status >= kProposalProvisional && status < kProposalRefused; }

// A sent proposal gets a two-item list, so its index is not a status value. Elsewhere the list
// holds all four statuses in numeric order, so index and status coincide: status 0 preselects
// index 1, the sent one. A refused proposal shows itself, and an unknown status falls back to
// index 0.
StatusChoices ProposalStatusChoices(int status) {
  StatusChoices choices;
  if (status == kProposalSent) {
    choices.items = {kProposalAccepted, kProposalRefused};
    choices.enabled = true;
    choices.selected = 0;
    return choices;
  }
  choices.items = {kProposalProvisional, kProposalSent, kProposalAccepted, kProposalRefused};
  choices.enabled = false;
  choices.selected = CanChangeStatus(status) ? status + 1 : (status == kProposalRefused ? kProposalRefused : 0);
  return choices;
}

// Only a sent proposal looks at chosenIndex: 0 gives 2 (accepted), 1 gives 3 (refused), and an
// empty selection of -1 gives -1.
int NextProposalStatus(int status, int chosenIndex) {
  if (!CanChangeStatus(status)) return -1;
  if (status == kProposalSent) {
    if (chosenIndex < 0 || chosenIndex > 1) return -1;
    return kProposalAccepted + chosenIndex;
  }
  return status + 1;
}

// On failure value is left untouched, so callers keep their own default.
bool ReadNumber(std::string_view text, double& value) {
  text = Trim(text);
  if (text.empty()) return false;
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
  // The whole text must be consumed: with the fixed format "1e5" stops at the "e" and "12,5" at
  // the comma, so both are refused. The finite test is needed because from_chars also accepts
  // "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::optional<MessagePair> ValidateLine(const LineInput& line, bool inEditor) {
  double price = 0.0;
  if (!ReadNumber(line.price, price)) return msgPriceNotValid;
  if (line.categoryId == 0) return msgCategoryNotChosen;
  if (line.articleId == 0) return inEditor ? msgArticleNotChosenEditor : msgArticleNotChosenWizard;
  if (line.discountType > kDiscountNone) {
    double discount = 0.0;
    if (!ReadNumber(line.discount, discount) || discount < 0) return msgDiscountIsNotValid;
    // The discount must stay strictly below the line's price: for 3 at 50, 149.99 passes and 150
    // is refused. The percentage below is strict too, so 100 is refused.
    if (line.discountType == kDiscountByValue && !(discount < line.quantity * price))
      return msgDiscountValueIsNotValid;
    if (line.discountType == kDiscountByPercent && !(discount < 100)) return msgDiscountPersentIsNotValid;
  }
  return std::nullopt;
}

// Expects input that ValidateLine has passed, because a number that fails to parse here is
// silently skipped. Discount text left in the field is ignored when the type is none. The VAT rate
// comes from the category, not the article, and keeps the job's default if the store lacks that
// category.
std::unique_ptr<TProposalJob> MakeLine(const Store& store, const LineInput& line) {
  auto job = std::make_unique<TProposalJob>();
  job->id1 = line.categoryId;
  job->id2 = line.articleId;
  job->details = line.details;
  job->discount_type = line.discountType;
  double discount = 0.0;
  if (line.discountType > kDiscountNone && ReadNumber(line.discount, discount)) job->discount_value = discount;
  ReadNumber(line.price, job->amount);
  if (const TCategories* category = store.FindCategory(line.categoryId)) job->vat = category->vat;
  job->num = line.quantity;
  return job;
}

// The jobs element is opened and closed even for an empty list.
void AppendJobs(RequestData& data, const JobList& lines) {
  data.Open("jobs");
  for (const auto& line : lines) {
    data.Open("job")
        .Int("id1", line->id1)
        .Int("id2", line->id2)
        .Amount("amount", line->amount)
        .Amount("vat", line->vat)
        .Text("details", line->details)
        .Int("num", line->num)
        .Int("discount_type", line->discount_type)
        .Amount("discount_value", line->discount_value)
        .Close();
  }
  data.Close();
}

RequestData BuildProposalXml(int clientId, std::string_view responsible, const JobList& lines) {
  RequestData data;
  data.Open("Proposal").Int("client_id", clientId).Text("responsible", responsible);
  AppendJobs(data, lines);
  data.Close();
  return data;
}

// Unlike the creation request, the fields stand at the top level, with no enclosing Proposal
// element.
RequestData BuildProposalUpdateXml(int proposalId, int clientId, std::string_view responsible,
                                   const JobList& lines) {
  RequestData data;
  data.Int("proposal_id", proposalId).Int("client_id", clientId).Text("responsible", responsible);
  AppendJobs(data, lines);
  return data;
}

std::string ProposalIdData(int proposalId) { return RequestData().Int("proposal_id", proposalId).str(); }

std::string ProposalStatusData(int proposalId, int newStatus) {
  return RequestData().Int("proposal_id", proposalId).Int("status", newStatus).str();
}

ProposalRowTexts ProposalRow(const Store& store, const TProposal& proposal) {
  ProposalRowTexts row;
  row.date = FormatIsoDate(proposal.date);
  row.number = proposal.number;
  const TClient* client = store.FindClient(proposal.client_id);
  row.client = client != nullptr ? client->legalName : std::string(msgClientNotApplicable.en);
  // The net amount is derived from the two stored totals: 120 with 20 of VAT shows 100.
  row.withoutVat = FormatAmount(2, proposal.totalTTC - proposal.totalVAT);
  row.vat = FormatAmount(2, proposal.totalVAT);
  row.withVat = FormatAmount(2, proposal.totalTTC);
  row.status = std::string(ProposalStatusName(proposal.status));
  row.responsible = proposal.responsible;
  return row;
}

std::string LineNodeText(int position, const TProposalJob& line) {
  return " P&S_" + std::to_string(position) + " (" + FormatFixed2(LineGross(line)) + ")";
}

double ProposalNumberSortKey(std::string_view number) {
  long long value = 0;
  // Infinity compares equal to itself, unlike NaN, so unreadable numbers cannot upset the sort.
  if (!ReadInteger(number, value)) return std::numeric_limits<double>::infinity();
  return static_cast<double>(value);
}

// Ids are gathered in a set first, so a contact with several proposals appears once, and a
// proposal whose contact is gone from the store adds nothing.
std::vector<const TClient*> ContactsWithProposals(const Store& store) {
  std::unordered_set<int> used;
  for (const auto& p : store.proposalList) used.insert(p->client_id);
  std::vector<const TClient*> contacts;
  for (const auto& c : store.clientList)
    if (used.count(c->id) != 0) contacts.push_back(c.get());
  return contacts;
}

std::vector<const TCategories*> CatalogueCategories(const Store& store) {
  std::vector<const TCategories*> out;
  for (const auto& c : store.categoryList)
    if (c->parent_id <= 0) out.push_back(c.get());
  return out;
}

std::vector<const TCategories*> CategoryArticles(const Store& store, int categoryId) {
  std::vector<const TCategories*> out;
  // Without this guard, an id of 0 (none chosen) would match top-level categories whose parent_id
  // is 0 and list them as articles.
  if (categoryId <= 0) return out;
  for (const auto& c : store.categoryList)
    if (c->parent_id == categoryId) out.push_back(c.get());
  return out;
}

// Each line is copied into a new object, so changing a copy's fields leaves the source line as it
// was. Every entry must be non-null.
JobList CopyLines(const JobList& lines) {
  JobList copies;
  copies.reserve(lines.size());
  for (const auto& line : lines) {
    auto copy = std::make_unique<TProposalJob>(*line);
    copy->id = 0;
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace velmora
