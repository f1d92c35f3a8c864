/*
 * Holds the rules behind the invoice list and its forms: what may be done with an invoice, what is
 * still owed, how rows read, sort and are coloured, and how drafts become requests.
 * InvoiceFigures::Build goes through the store once and keeps the results, which the rows,
 * colours, orders and monthly series then look up; it must be run again after the invoices or
 * matches change. SumByStatus and OutstandingOfPaid work out comparable sums straight from the
 * store instead. Drafts pass through a validation function before a builder writes the request,
 * since the builders check nothing themselves.
 */
#include "sales/invoiceRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sales/proposalRules.h"
#include "shell/langDesc.h"
#include "shell/listSort.h"
#include "shell/utils.h"

namespace velmora {

namespace {

// The whole day of a date-time value.
double Day(DateTime d) { return std::floor(d.value); }

// A number as the list sorts it: decimal digits with an optional sign and
// surrounding blanks; false for anything else.
bool ReadInvoiceNumber(std::string_view text, long long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Must precede the look at the first character, which an empty text does not have.
  if (text.empty()) return false;
  // std::from_chars accepts a minus sign but not a plus, so a leading plus is stepped over.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  // The whole text must be consumed: "12" reads as 12, while "12A" is refused. A number too large
  // for long long is refused as well.
  return ec == std::errc() && end == text.data() + text.size();
}

// Gives -1, 0 or 1 and needs nothing but operator< of the type.
template <class T>
int Compare3(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The part of a folded text key before its tie-breaking copy of the text.
std::string FoldedName(std::string_view name) {
  std::string key = TextSortKey(name);
  // A key without a NUL is kept whole, as substr then runs to the end.
  return key.substr(0, key.find('\0'));
}

}  // namespace

std::string_view InvoiceStatusName(int status) {
  switch (status) {
    case kInvoiceProvisional:
      return "Provisoire";
    case kInvoiceSent:
      return "Envoyée";
    case kInvoicePaid:
      return "Payée";
    default:
      return "Undefined";
  }
}

// A provisional invoice is shown by its id: id 42 reads "P_42", or "A_42" for a credit note. In
// every other status the stored number is used.
std::string InvoiceNumberText(const TInvoice& invoice) {
  if (invoice.status != kInvoiceProvisional) return invoice.number;
  return (invoice.invoice_type == kInvoiceTypeCreditNote ? "A_" : "P_") + std::to_string(invoice.id);
}

// Widened before adding, so the largest int does not overflow: 2147483647 gives "2147483648".
std::string NextInvoiceNumber(int lastNumber) { return std::to_string(static_cast<long long>(lastNumber) + 1); }

DateTime PaymentDeadline(const Store& store, DateTime date) { return InvoiceDeadline(store, date); }

// Compares whole days with the latest non-provisional invoice of the period: if that one is dated
// the 10th at 15:00, an invoice of the 10th at 09:00 still passes. True when the period holds no
// such invoice. The flag is needed because 0.0 is itself a possible date value.
bool DateAfterLastSent(const Store& store, const TInvoice& invoice) {
  bool any = false;
  double latest = 0.0;
  for (const TInvoice* other : store.periodInvoiceList) {
    if (other->status == kInvoiceProvisional) continue;
    if (!any || other->day_creation.value > latest) latest = other->day_creation.value;
    any = true;
  }
  return !any || Day(invoice.day_creation) >= Day(DateTime(latest));
}

bool CanModifyInvoice(const TInvoice& invoice) { return invoice.status == kInvoiceProvisional; }
bool CanDeleteInvoice(const TInvoice& invoice) { return invoice.status == kInvoiceProvisional; }
bool CanSendInvoice(const TInvoice& invoice) { return invoice.status <= kInvoiceProvisional; }

// Adds up the match lines of one document, leaving out those not tied to a bank movement
// (bankflow_id of 0 or less).
MatchedSums MatchedAmounts(const Store& store, int scandocId) {
  MatchedSums sums;
  for (const auto& m : store.matchLineList) {
    if (m->scandoc_id != scandocId || m->bankflow_id <= 0) continue;
    sums.credit += m->credit;
    sums.debit += m->debit;
  }
  return sums;
}

// Absolute values are taken first, so the result does not depend on the signs the sums carry:
// credit 120 and debit -20 give 100.
double PaidPart(const MatchedSums& sums) { return std::fabs(sums.credit) - std::fabs(sums.debit); }

namespace {
// Which field tells of a part payment depends on the subscriber's accounting type: engage for type
// 7, status for the others. A missing document counts as not partly settled, so a true result also
// means that doc is not null.
bool DocumentPartlySettled(const Store& store, const TScandoc* doc) {
  if (doc == nullptr) return false;
  return store.currentSubscriber.accounting_type == 7 ? doc->engage == 2 : doc->status == 1;
}
}  // namespace

bool IsPartiallyPaid(const Store& store, const TInvoice& invoice) {
  return DocumentPartlySettled(store, store.FindScandocByInvoice(invoice.id));
}

// Match lines are first grouped by document, so each invoice needs a lookup and not a scan of all
// matches. Entry 0 of sums_ gathers every invoice of the period, and the other entries gather one
// contact each. Everything is cleared first, so a second run does not add to the first.
void InvoiceFigures::Build(const Store& store) {
  sums_.clear();
  invoices_.clear();
  std::unordered_map<int, MatchedSums> matched;
  for (const auto& m : store.matchLineList) {
    if (m->bankflow_id <= 0) continue;
    MatchedSums& s = matched[m->scandoc_id];
    s.credit += m->credit;
    s.debit += m->debit;
  }
  invoices_.reserve(store.periodInvoiceList.size());
  ContactSums& all = sums_[0];
  for (const TInvoice* inv : store.periodInvoiceList) {
    PerInvoice& p = invoices_[inv->id];
    const TScandoc* doc = store.FindScandocByInvoice(inv->id);
    p.documentId = doc ? doc->id : 0;
    p.partiallyPaid = DocumentPartlySettled(store, doc);
    if (p.partiallyPaid) {
      const auto it = matched.find(doc->id);
      // For a total of 150 with 120 credited and 20 debited, 100 is paid and 50 remains. Without
      // any match the full total remains.
      p.remaining = Round2(inv->totalTTC - (it == matched.end() ? 0.0 : PaidPart(it->second)));
    }
    const double sign = InvoiceSign(*inv);
    // An invoice without a contact has id 0, the key of the overall sums; the null pointer keeps
    // it from being added there twice.
    for (ContactSums* s : {&all, inv->client_id != 0 ? &sums_[inv->client_id] : nullptr}) {
      if (s == nullptr) continue;
      ++s->count;
      if (inv->status == kInvoiceSent) s->sent += sign * inv->totalTTC;
      if (inv->status == kInvoicePaid) {
        s->paid += sign * inv->totalTTC;
        // Outstanding holds only what remains on paid invoices that are partly settled; sent ones
        // are kept apart in sent.
        if (p.partiallyPaid) s->outstanding += sign * p.remaining;
      }
    }
  }
  // Rounded once all invoices are added, so the totals do not gather a rounding error per invoice.
  for (auto& [id, s] : sums_) {
    s.sent = Round2(s.sent);
    s.paid = Round2(s.paid);
    s.outstanding = Round2(s.outstanding);
  }
}

// An unknown contact gets the shared empty sums, not a new entry. Found entries are dropped by the
// next Build, so the reference must not be kept across it.
const InvoiceFigures::ContactSums& InvoiceFigures::Sums(int contactId) const {
  const auto it = sums_.find(contactId);
  return it == sums_.end() ? none_ : it->second;
}

const InvoiceFigures::PerInvoice& InvoiceFigures::Of(int invoiceId) const {
  const auto it = invoices_.find(invoiceId);
  return it == invoices_.end() ? noInvoice_ : it->second;
}

// Contact 0 stands for all contacts. The count covers the contact's invoices in every status,
// while the sum takes only the given one.
double SumByStatus(const Store& store, int contactId, int status, int* count) {
  double sum = 0.0;
  int n = 0;
  for (const TInvoice* inv : store.periodInvoiceList) {
    if (contactId != 0 && inv->client_id != contactId) continue;
    ++n;
    if (inv->status == status) sum += InvoiceSign(*inv) * inv->totalTTC;
  }
  if (count) *count = n;
  return Round2(sum);
}

double OutstandingOfPaid(const Store& store, int contactId) {
  double sum = 0.0;
  for (const TInvoice* inv : store.periodInvoiceList) {
    if ((contactId != 0 && inv->client_id != contactId) || inv->status != kInvoicePaid) continue;
    const TScandoc* doc = store.FindScandocByInvoice(inv->id);
    // Also rules out a null document, which the next line dereferences.
    if (!DocumentPartlySettled(store, doc)) continue;
    sum += InvoiceSign(*inv) * Round2(inv->totalTTC - PaidPart(MatchedAmounts(store, doc->id)));
  }
  return Round2(sum);
}

std::string DateTimeText(DateTime d) {
  if (d.IsZero()) return {};
  // The time only when there is one: most dates are whole days.
  const std::string iso = ToIsoDateTime(d);
  // Characters 11 to 18 of the ISO text are the time, as in "2024-03-05T14:30:00"; a text shorter
  // than 19 characters has none.
  const bool midnight = iso.size() < 19 || iso.compare(11, 8, "00:00:00") == 0;
  return midnight ? ToShortDate(d) : ToShortDate(d) + " " + iso.substr(11, 8);
}

namespace {
// Each listed amount is rounded before the sign is applied. The sorting uses these same functions,
// so the order follows the figures shown.
double ListedHT(const TInvoice& inv) { return InvoiceSign(inv) * Round2(inv.totalTTC - inv.totalVAT); }
double ListedVAT(const TInvoice& inv) { return InvoiceSign(inv) * Round2(inv.totalVAT); }
double ListedTTC(const TInvoice& inv) { return InvoiceSign(inv) * Round2(inv.totalTTC); }
// Zero when the invoice is not paid or has no document, so such rows come before the dated ones in
// ascending order.
double OperationDay(const Store& store, const TInvoice& inv) {
  if (inv.status != kInvoicePaid) return 0.0;
  const TScandoc* doc = store.FindScandocByInvoice(inv.id);
  return doc ? doc->date.value : 0.0;
}
}  // namespace

// A contact, proposal or document that cannot be found leaves a marker text in its cell instead of
// failing. Columns that do not apply stay empty, such as the proposal of an invoice made without
// one.
InvoiceRowTexts InvoiceRow(const Store& store, const TInvoice& inv, const InvoiceFigures& figures) {
  InvoiceRowTexts row;
  row[kInvColNumber] = InvoiceNumberText(inv);
  const TClient* client = store.FindClient(inv.client_id);
  row[kInvColClient] = client ? client->legalName : "Unknown";
  row[kInvColDate] = DateTimeText(inv.day_creation);
  row[kInvColDeadline] = DateTimeText(inv.deadline);
  if (inv.proposal_id > 0) {
    const TProposal* p = store.FindProposal(inv.proposal_id);
    row[kInvColProposal] = p ? p->number : "missed ";
  }
  row[kInvColHT] = FormatAmount(2, ListedHT(inv));
  row[kInvColVAT] = FormatAmount(2, ListedVAT(inv));
  row[kInvColTTC] = FormatAmount(2, ListedTTC(inv));
  row[kInvColStatus] = InvoiceStatusName(inv.status);
  if (inv.invoice_type == kInvoiceTypeCreditNote) row[kInvColType] = "Avoir";
  const InvoiceFigures::PerInvoice& p = figures.Of(inv.id);
  if (inv.status == kInvoicePaid) {
    const TScandoc* doc = store.FindScandocByInvoice(inv.id);
    row[kInvColOperationDate] = doc ? DateTimeText(doc->date) : "###";
    if (p.partiallyPaid) row[kInvColToPay] = RequestAmount(p.remaining);
  }
  row[kInvColResponsible] = inv.responsible;
  return row;
}

// Overdue is tested first and so wins over a part payment. It needs a status below paid and a
// deadline that is set; a deadline equal to now already counts as passed.
InvoiceRowColour RowColour(const TInvoice& inv, const InvoiceFigures& figures, DateTime now) {
  if (inv.status < kInvoicePaid && !inv.deadline.IsZero() && inv.deadline.value <= now.value)
    return InvoiceRowColour::Overdue;
  if (figures.Of(inv.id).partiallyPaid) return InvoiceRowColour::PartiallyPaid;
  return InvoiceRowColour::Normal;
}

// A three-way comparison in ascending sense. Rows equal in the column are ordered by id, so only
// equal ids compare as 0 and the order is the same on each sort.
int CompareInvoices(const TInvoice& a, const TInvoice& b, int column, const InvoiceFigures& figures,
                    const Store& store) {
  int c = 0;
  switch (column) {
    case kInvColNumber: {
      const bool pa = a.status == kInvoiceProvisional, pb = b.status == kInvoiceProvisional;
      // Provisional invoices come before numbered ones, whatever their ids.
      if (pa != pb) return pa ? -1 : 1;
      if (pa) break;  // provisional ones by id, below
      long long na = 0, nb = 0;
      const bool ra = ReadInvoiceNumber(a.number, na), rb = ReadInvoiceNumber(b.number, nb);
      // Numbers that can be read come before those that cannot. The former compare by value, so
      // "9" precedes "10"; the latter compare as folded text.
      if (ra != rb) return ra ? -1 : 1;
      c = ra ? Compare3(na, nb) : Compare3(FoldedName(a.number), FoldedName(b.number));
      break;
    }
    case kInvColDate:
      c = Compare3(a.day_creation.value, b.day_creation.value);
      break;
    case kInvColDeadline:
      c = Compare3(a.deadline.value, b.deadline.value);
      break;
    case kInvColHT:
      c = CompareNumberKeys(ListedHT(a), ListedHT(b));
      break;
    case kInvColVAT:
      c = CompareNumberKeys(ListedVAT(a), ListedVAT(b));
      break;
    case kInvColTTC:
      c = CompareNumberKeys(ListedTTC(a), ListedTTC(b));
      break;
    case kInvColStatus:
      c = Compare3(a.status, b.status);
      break;
    case kInvColOperationDate:
      c = Compare3(OperationDay(store, a), OperationDay(store, b));
      break;
    default: {
      const InvoiceRowTexts ta = InvoiceRow(store, a, figures), tb = InvoiceRow(store, b, figures);
      // An unknown column leaves the comparison at 0, so the rows fall into id order.
      if (column >= 0 && column < kInvColumnCount)
        c = Compare3(FoldedName(ta[static_cast<size_t>(column)]), FoldedName(tb[static_cast<size_t>(column)]));
      break;
    }
  }
  return c != 0 ? c : Compare3(a.id, b.id);
}

// Returns positions into rows, which is itself left unchanged: for rows with ids 30, 10 and 20
// whose column is equal, ascending gives 1, 2, 0.
std::vector<int> SortInvoices(const Store& store, const std::vector<const TInvoice*>& rows, int column,
                              bool ascending, const InvoiceFigures& figures) {
  std::vector<int> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // These are columns that CompareInvoices handles in its default case. A column moved out of that
  // case must leave this list too, or the sort will ignore the new comparison.
  const bool byText = column == kInvColClient || column == kInvColProposal || column == kInvColType ||
                      column == kInvColResponsible || column == kInvColToPay;
  if (byText) {
    // One key per row, not one row's texts per comparison.
    std::vector<std::string> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
      keys[i] = FoldedName(InvoiceRow(store, *rows[i], figures)[static_cast<size_t>(column)]);
    std::sort(order.begin(), order.end(), [&](int x, int y) {
      // Descending order swaps the operands instead of negating the result, which keeps the
      // comparison strict as std::sort requires. Ties on id are reversed along with the rest.
      const size_t a = static_cast<size_t>(ascending ? x : y), b = static_cast<size_t>(ascending ? y : x);
      const int c = Compare3(keys[a], keys[b]);
      return c != 0 ? c < 0 : Compare3(rows[a]->id, rows[b]->id) < 0;
    });
    return order;
  }
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const int c = CompareInvoices(*rows[static_cast<size_t>(x)], *rows[static_cast<size_t>(y)], column, figures, store);
    return ascending ? c < 0 : c > 0;
  });
  return order;
}

// Mode 1 orders by name, 2 by the amount sent and 3 by the amount paid, all ascending; any other
// mode keeps the store's order. The sorts are stable, so equal contacts also stay in that order.
// The pointers belong to the store and last only as long as its contacts.
std::vector<const TClient*> ContactOrder(const Store& store, int mode, const InvoiceFigures& figures) {
  std::vector<const TClient*> out;
  out.reserve(store.clientList.size());
  for (const auto& c : store.clientList) out.push_back(c.get());
  if (mode == 1) {
    // Keys are folded once per contact, not at each comparison.
    std::vector<std::pair<std::string, const TClient*>> keyed;
    keyed.reserve(out.size());
    for (const TClient* c : out) keyed.emplace_back(FoldedName(c->legalName), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
  } else if (mode == 2 || mode == 3) {
    std::stable_sort(out.begin(), out.end(), [&](const TClient* x, const TClient* y) {
      const auto& sx = figures.Sums(x->id);
      const auto& sy = figures.Sums(y->id);
      return CompareNumberKeys(mode == 2 ? sx.sent : sx.paid, mode == 2 ? sy.sent : sy.paid) < 0;
    });
  }
  return out;
}

double TreeOutstanding(const InvoiceFigures::ContactSums& s) { return Round2(s.outstanding + s.sent); }
double TreeInvoiced(const InvoiceFigures::ContactSums& s) { return Round2(s.sent + s.paid); }

MonthlySeries InvoiceMonthlySeries(const Store& store, int contactId, const InvoiceFigures& figures) {
  MonthlySeries series;
  // Slot 0 is the first month of the fiscal period, and this array tells which calendar month each
  // slot stands for.
  for (size_t i = 0; i < 12; ++i) series.calendarMonth[i] = store.fiscalMonthOrder[i];
  for (const TInvoice* inv : store.periodInvoiceList) {
    if (contactId != 0 && inv->client_id != contactId) continue;
    const int month = MonthOfPeriod(store, inv->day_creation);
    // An invoice dated outside the twelve months is left out, which also keeps the index within
    // the arrays.
    if (month < 1 || month > 12) continue;
    const size_t m = static_cast<size_t>(month - 1);
    const double sign = InvoiceSign(*inv);
    if (inv->status == kInvoicePaid) {
      series.paid[m] += sign * inv->totalTTC;
      const auto& p = figures.Of(inv->id);
      if (p.partiallyPaid) series.outstanding[m] += sign * p.remaining;
    } else if (inv->status == kInvoiceSent) {
      series.outstanding[m] += sign * inv->totalTTC;
    }
  }
  for (size_t m = 0; m < 12; ++m) {
    series.paid[m] = Round2(series.paid[m]);
    series.outstanding[m] = Round2(series.outstanding[m]);
    series.total[m] = Round2(series.paid[m] + series.outstanding[m]);
  }
  return series;
}

// Every rule is tried, so the form can report several problems at once. A draft made from a
// proposal needs a proposal number in place of a chosen contact, and lines are demanded only when
// the draft brings its own.
void ValidateInvoice(const Store& store, const InvoiceDraft& draft, FormCheck& check) {
  check.Require(InFiscalPeriod(store, draft.date), msgSelectedOperationDateOutOfFiscal);
  if (!draft.fromProposal) check.Require(draft.clientId > 0, msgClientMustBeSelected);
  if (draft.ownLines) check.Require(draft.lines != nullptr && !draft.lines->empty(), msgJobListIsEmpty);
  if (draft.fromProposal) check.Require(!draft.proposalNumber.empty(), msgProposalNotAssigned);
}

// Stops at the first failure, so that at most one problem is recorded.
void ValidateInvoiceUpdate(const Store& store, const InvoiceDraft& draft, FormCheck& check) {
  if (!check.Require(InFiscalPeriod(store, draft.date), msgSelectedOperationDateOutOfFiscal)) return;
  if (!check.Require(draft.clientId > 0, msgClientMustBeSelected)) return;
  check.Require(draft.lines != nullptr && !draft.lines->empty(), msgJobListIsEmpty);
}

namespace {
void AppendCommonFields(RequestData& data, const Store& store, const InvoiceDraft& draft) {
  // The time of day is dropped from the date before the deadline is worked out, so both fields
  // start from the same whole day.
  data.Int("client_id", draft.clientId)
      .Int("invoice_type", draft.invoiceType)
      .Int("acompte", 0)
      .Date("deadline", PaymentDeadline(store, DateTime(Day(draft.date))))
      .Date("day_creation", DateTime(Day(draft.date)));
}
}  // namespace

// Without a proposal the id sent is 0. The Open and Close calls must stay paired around the fields
// and the lines.
RequestData BuildInvoiceXml(const Store& store, const InvoiceDraft& draft) {
  RequestData data;
  data.Open("Proposal").Int("proposal_id", draft.fromProposal ? draft.proposalId : 0);
  AppendCommonFields(data, store, draft);
  data.Text("ex1", draft.ex1).Text("ex2", draft.ex2).Text("responsible", draft.responsible);
  // An invoice made from a proposal is sent without lines of its own.
  static const JobList kNoLines;
  AppendJobs(data, !draft.fromProposal && draft.lines ? *draft.lines : kNoLines);
  data.Close();
  return data;
}

RequestData BuildInvoiceUpdateXml(const Store& store, int invoiceId, const InvoiceDraft& draft) {
  RequestData data;
  data.Int("invoice_id", invoiceId)
      .Int("client_id", draft.clientId)
      .Int("proposal_id", 0)
      .Int("acompte", 0)
      .Date("deadline", PaymentDeadline(store, DateTime(Day(draft.date))))
      .Date("day_creation", DateTime(Day(draft.date)))
      .Int("invoice_type", draft.invoiceType)
      .Text("ex1", draft.ex1)
      .Text("ex2", draft.ex2)
      .Text("responsible", draft.responsible);
  static const JobList kNoLines;
  // A draft without a list is written as one with no lines; ValidateInvoiceUpdate refuses such a
  // draft beforehand.
  AppendJobs(data, draft.lines ? *draft.lines : kNoLines);
  return data;
}

std::string InvoiceIdData(int invoiceId) { return RequestData().Int("invoice_id", invoiceId).str(); }

// The checks run in the order price, category, article, discount, and the first failure sets
// problem and returns. The output line is written only after all have passed, so a refused input
// leaves the caller's line as it was.
bool ValidateInvoiceLine(const Store& store, const InvoiceLineInput& input, TProposalJob& line, MessagePair& problem) {
  double price = 0.0;
  const std::string_view trimmed = Trim(input.priceText);
  if (trimmed.empty() || !ReadAmountText(trimmed, price)) {
    problem = msgInvalidUnitPrice;
    return false;
  }
  const TCategories* category = store.FindCategory(input.categoryId);
  if (input.categoryId <= 0 || category == nullptr) {
    problem = msgCategoryNotSelected;
    return false;
  }
  if (input.articleId <= 0 || store.FindCategory(input.articleId) == nullptr) {
    problem = msgArticleNotSelected;
    return false;
  }
  double discount = 0.0;
  // Without a discount the text is not read at all, so leftovers in that field cannot cause a
  // refusal.
  if (input.discountType > kDiscountNone) {
    const std::string_view d = Trim(input.discountText);
    if (d.empty() || !ReadAmountText(d, discount) || discount < 0) {
      problem = msgDiscountIsNotValid;
      return false;
    }
    // The discount must stay below the gross amount: for 3 at 10.00, 29.99 is accepted and 30.00
    // refused. Written as a negated "less than", it also refuses a value that does not compare.
    // With a price of zero or less, no discount by value can pass.
    if (input.discountType == kDiscountByValue && !(discount < input.num * price)) {
      problem = msgDiscountValueIsNotValid;
      return false;
    }
    // In the same way 99.99 percent is accepted and 100 is not.
    if (input.discountType == kDiscountByPercent && !(discount < 100.0)) {
      problem = msgDiscountPersentIsNotValid;
      return false;
    }
  }
  line = TProposalJob{};
  line.id1 = input.categoryId;
  line.id2 = input.articleId;
  line.amount = price;
  // The VAT comes from the category, not from the article.
  line.vat = category->vat;
  line.num = input.num;
  line.discount_type = input.discountType;
  line.discount_value = input.discountType > kDiscountNone ? discount : 0.0;
  line.details = input.details;
  return true;
}

}  // namespace velmora
