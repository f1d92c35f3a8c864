#pragma once
// The rules of invoices and credit notes that the screens, the wizard, the
// editor and the tests share: deadlines, what is paid and what remains, the
// sums per contact and per month, the texts of a listed invoice, who may do
// what, the checks before creating one and the data of its requests.
// GUI-free; amounts shown or summed are the rounded ones (Round2), so that a
// listed total is the same cent as the printed one.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/requestData.h"
#include "protocol/store.h"
#include "sales/totals.h"
#include "shell/formCheck.h"

namespace velmora {

// --- statuses and numbers ---

inline constexpr int kInvoiceProvisional = 0;
inline constexpr int kInvoiceSent = 2;
inline constexpr int kInvoicePaid = 3;
inline constexpr int kInvoiceTypeInvoice = 0;
inline constexpr int kInvoiceTypeCreditNote = 1;

// "Provisoire", "Envoyée", "Payée", else "Undefined".
std::string_view InvoiceStatusName(int status);
// The number shown: `number` once sent; before, "A_" + id for a credit note
// and "P_" + id for an invoice.
std::string InvoiceNumberText(const TInvoice& invoice);
// The number a sent invoice takes after the last one the service used.
std::string NextInvoiceNumber(int lastNumber);
// +1 for an invoice, -1 for a credit note: how it counts in every sum.
inline double InvoiceSign(const TInvoice& invoice) { return invoice.invoice_type != 0 ? -1.0 : 1.0; }

// --- dates ---

// The invoice date plus the subscriber's payment delay (90, 60, 30 or 45
// days for deadline types 0..3; nothing for another type).
DateTime PaymentDeadline(const Store& store, DateTime date);
// The invoice is not dated before the day of the latest invoice already
// numbered (status not provisional) of the period: the numbers must follow
// the dates.
bool DateAfterLastSent(const Store& store, const TInvoice& invoice);

// --- what the user may do ---

// Only a provisional invoice is changed, sent or deleted: once numbered it is
// part of the unbroken sequence, and a credit note corrects it.
bool CanModifyInvoice(const TInvoice& invoice);
bool CanDeleteInvoice(const TInvoice& invoice);
bool CanSendInvoice(const TInvoice& invoice);

// --- payments ---

struct MatchedSums {
  double credit = 0.0;
  double debit = 0.0;
};
// The credit and debit sums of the document's matching lines that have a bank
// line. One pass over the matching lines for one document.
MatchedSums MatchedAmounts(const Store& store, int scandocId);
// |credit| - |debit|.
double PaidPart(const MatchedSums& sums);
// The invoice's document exists and is only partly settled: engage 2 for a
// subscriber with accounting type 7, status 1 otherwise.
bool IsPartiallyPaid(const Store& store, const TInvoice& invoice);

// What a list of invoices needs of payments and sums, computed in a few
// passes (the matching lines once, the period invoices once) so that a list
// of tens of thousands of invoices never scans another list per row.
class InvoiceFigures {
 public:
  struct ContactSums {
    double sent = 0.0;         // signed totalTTC of status 2
    double paid = 0.0;         // signed totalTTC of status 3
    double outstanding = 0.0;  // signed remaining amount of partly paid status-3 invoices
    int count = 0;             // invoices of the period, any status
  };
  struct PerInvoice {
    // Ids only: the documents list is replaced by answers this object
    // does not hear of.
    int documentId = 0;
    bool partiallyPaid = false;
    double remaining = 0.0;  // totalTTC - paid part, for a partly paid invoice
  };

  void Build(const Store& store);
  // contactId 0: every contact.
  const ContactSums& Sums(int contactId) const;
  // Default values for an invoice that was not in the period list.
  const PerInvoice& Of(int invoiceId) const;

 private:
  std::unordered_map<int, ContactSums> sums_;
  std::unordered_map<int, PerInvoice> invoices_;
  ContactSums none_;
  PerInvoice noInvoice_;
};

// Σ ±totalTTC of the contact's (0: every contact's) period invoices with that
// status; `count` gets the number of the contact's period invoices of any
// status.
double SumByStatus(const Store& store, int contactId, int status, int* count = nullptr);
// Σ ±remaining amount of the contact's partly paid status-3 invoices: what
// is still to be received, as the chart counts it (a fully paid invoice
// counts nothing).
double OutstandingOfPaid(const Store& store, int contactId);

// --- the list ---

enum InvoiceColumn : int {
  kInvColNumber = 0,
  kInvColClient,
  kInvColDate,
  kInvColDeadline,
  kInvColProposal,
  kInvColHT,
  kInvColVAT,
  kInvColTTC,
  kInvColStatus,
  kInvColType,
  kInvColOperationDate,
  kInvColResponsible,
  kInvColToPay,
  kInvColumnCount
};
using InvoiceRowTexts = std::array<std::string, kInvColumnCount>;

// "dd/mm/yyyy", with " hh:mm:ss" when the time is not midnight; "" for no date.
std::string DateTimeText(DateTime d);
// The cells of a listed invoice; credit notes show their amounts negated.
InvoiceRowTexts InvoiceRow(const Store& store, const TInvoice& invoice, const InvoiceFigures& figures);

enum class InvoiceRowColour { Normal, Overdue, PartiallyPaid };
InvoiceRowColour RowColour(const TInvoice& invoice, const InvoiceFigures& figures, DateTime now);
inline constexpr std::uint32_t kOverdueColour = 12569593;        // 0x00BBGGRR
inline constexpr std::uint32_t kPartiallyPaidColour = 5418204;   // 0x00BBGGRR

// -1, 0 or 1: the order of two listed invoices by a column, ties by id, so
// that every column is a strict weak order in both directions. Provisional
// invoices come before numbered ones; numbers compare as integers, and a
// number that does not read as one comes after every readable one.
int CompareInvoices(const TInvoice& a, const TInvoice& b, int column, const InvoiceFigures& figures,
                    const Store& store);
// The positions of `rows` in view order.
std::vector<int> SortInvoices(const Store& store, const std::vector<const TInvoice*>& rows, int column,
                              bool ascending, const InvoiceFigures& figures);

// --- the contact tree ---

// The contacts in the tree's order: 0 as in the store, 1 by name (case
// folded), 2 by the sent sum, 3 by the paid sum; equal keys keep the store's
// order.
std::vector<const TClient*> ContactOrder(const Store& store, int mode, const InvoiceFigures& figures);
// The tree's two amounts: "Encours" (outstanding of paid + sent) and
// "facturée" (sent + paid), rounded.
double TreeOutstanding(const InvoiceFigures::ContactSums& s);
double TreeInvoiced(const InvoiceFigures::ContactSums& s);

// --- the chart ---

struct MonthlySeries {
  std::array<double, 12> paid{};         // by fiscal month 1..12 at 0..11
  std::array<double, 12> outstanding{};
  std::array<double, 12> total{};
  std::array<int, 12> calendarMonth{};   // the calendar month of each position
};
MonthlySeries InvoiceMonthlySeries(const Store& store, int contactId, const InvoiceFigures& figures);

// --- creating and modifying ---

// What the wizard or the editor holds.
struct InvoiceDraft {
  DateTime date;
  int clientId = 0;  // 0: none chosen
  bool fromProposal = false;
  int proposalId = 0;
  std::string proposalNumber;
  bool ownLines = true;
  const JobList* lines = nullptr;
  int invoiceType = kInvoiceTypeInvoice;
  std::string ex1;
  std::string ex2;
  std::string responsible;
};

inline constexpr MessagePair msgClientMustBeSelected{"Client doit être sélectionné", "Client doit être sélectionné"};
inline constexpr MessagePair msgProposalNotAssigned{"Devis non associé", "Devis non associé"};

// Every rule, each failure a problem in order: the date in the fiscal
// period, a contact unless from a proposal, a line when own lines, a
// proposal number when from a proposal.
void ValidateInvoice(const Store& store, const InvoiceDraft& draft, FormCheck& check);
// The editor's checks (no contact, no line, the date).
void ValidateInvoiceUpdate(const Store& store, const InvoiceDraft& draft, FormCheck& check);

// Command 61: the new invoice in a <Proposal> element; no lines when made
// from a proposal.
RequestData BuildInvoiceXml(const Store& store, const InvoiceDraft& draft);
// Command 67: the invoice's own copy of its lines, never its proposal.
RequestData BuildInvoiceUpdateXml(const Store& store, int invoiceId, const InvoiceDraft& draft);
// Commands 62 and 68.
std::string InvoiceIdData(int invoiceId);

// A line as the line editor checks it before adding it.
struct InvoiceLineInput {
  std::string priceText;
  int categoryId = 0;
  int articleId = 0;
  int num = 1;
  int discountType = kDiscountNone;
  std::string discountText;
  std::string details;
};
inline constexpr MessagePair msgInvalidUnitPrice{"Prix unitaire non valide", "Prix unitaire non valide"};
inline constexpr MessagePair msgCategoryNotSelected{"La catégorie n'est pas sélectionnée",
                                                    "La catégorie n'est pas sélectionnée"};
inline constexpr MessagePair msgArticleNotSelected{"L'article n'est pas sélectionné", "L'article n'est pas sélectionné"};
// The first failure only, as the message box shows it; a line on success.
bool ValidateInvoiceLine(const Store& store, const InvoiceLineInput& input, TProposalJob& line, MessagePair& problem);

}  // namespace velmora
