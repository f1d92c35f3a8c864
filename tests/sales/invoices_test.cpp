/*
 * Checks the rules behind the invoice lists and the editor: deadlines, sending order, listed rows,
 * part payments, sorting, XML requests, validation and the contact tree. The fixture gives each
 * test a fresh store with one fiscal period and one client, and its helpers add invoices,
 * documents and matching lines that are linked by ids alone. What was paid on an invoice is found
 * through its document and the matching lines of that document. InvoiceFigures gathers such
 * amounts from the store in Build, so the tests that depend on them build it once their data is in
 * place.
 */
#include "sales/invoiceRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "protocol/store.h"
#include "shell/utils.h"

namespace velmora {
namespace {

// A store with a current fiscal period from 2012-10-01 to 2013-09-30.
class InvoiceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto period = std::make_unique<TFiscalPeriod>();
    period->id = 7;
    period->date_start = EncodeDate(2012, 10, 1);
    period->date_end = EncodeDate(2013, 9, 30);
    store_.fiscalPeriodList.push_back(std::move(period));
    // The current period is a pointer to the object the list owns, so it is taken from the list
    // after the move, when the local variable is already empty.
    store_.SetCurrentFiscalPeriod(store_.fiscalPeriodList.back().get());
    auto client = std::make_unique<TClient>();
    client->id = 2;
    client->legalName = "Dupont";
    store_.clientList.push_back(std::move(client));
  }

  // Type 0 is an invoice and 1 a credit note. The reference returned is to the object in the
  // store, so a test can still change it, for instance to move it from client 2 to another client.
  TInvoice& Invoice(int id, int status, DateTime day, double ttc, double vat = 0.0, int type = 0,
                    std::string number = "") {
    auto inv = std::make_unique<TInvoice>();
    inv->id = id;
    inv->status = status;
    inv->day_creation = day;
    inv->totalTTC = ttc;
    inv->totalVAT = vat;
    inv->invoice_type = type;
    inv->client_id = 2;
    inv->number = std::move(number);
    return *store_.AddInvoice(std::move(inv));
  }
  // The fixed date, 3 February 2013, comes back as the operation date of the paid invoice. Status
  // 1 goes with a part payment here and 2 with a full one; engage is what counts in accounting
  // type 7.
  TScandoc& DocumentOf(int docId, int invoiceId, int status, int engage = 0) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = docId;
    doc->invoice_id = invoiceId;
    doc->status = status;
    doc->engage = engage;
    doc->date = EncodeDate(2013, 2, 3);
    return *store_.AddScandoc(std::move(doc));
  }
  // A line pays its credit less its debit, and only if bankflowId is not 0.
  void Match(int docId, int bankflowId, double credit, double debit) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = docId;
    m->bankflow_id = bankflowId;
    m->credit = credit;
    m->debit = debit;
    store_.matchLineList.push_back(std::move(m));
  }

  Store store_;
};

TEST_F(InvoiceStore, PaymentDeadlinePerType) {
  // Types 0 to 3 add 90, 60, 30 and 45 days. Type 4 adds none, and neither does a value outside
  // the range such as -1. As 2012 is a leap year, 90 days from 10 January pass through 29 February
  // and end on 9 April.
  const struct {
    int type;
    DateTime expected;
  } cases[] = {
      {0, EncodeDate(2012, 4, 9)}, {1, EncodeDate(2012, 3, 10)}, {2, EncodeDate(2012, 2, 9)},
      {3, EncodeDate(2012, 2, 24)}, {4, EncodeDate(2012, 1, 10)}, {-1, EncodeDate(2012, 1, 10)},
  };
  for (const auto& c : cases) {
    store_.currentSubscriber.invoice_deadline_type = c.type;
    EXPECT_EQ(FormatIsoDate(PaymentDeadline(store_, EncodeDate(2012, 1, 10))), FormatIsoDate(c.expected))
        << "type " << c.type;
  }
}

TEST_F(InvoiceStore, SendingFollowsTheDateOfTheLastSentInvoice) {
  // The hour is needed for the case of 5 March: comparing full timestamps instead of days would
  // refuse that draft.
  Invoice(1, kInvoiceSent, EncodeDateTime(2013, 3, 5, 15, 30, 0), 10.0, 0, 0, "41");
  Invoice(2, kInvoiceProvisional, EncodeDate(2013, 6, 1), 10.0);  // provisional ones do not count
  const struct {
    DateTime day;
    bool allowed;
  } cases[] = {
      {EncodeDate(2013, 3, 4), false},
      {EncodeDate(2013, 3, 5), true},  // the same day, earlier hour
      {EncodeDate(2013, 3, 6), true},
  };
  for (const auto& c : cases) {
    TInvoice draft;
    draft.day_creation = c.day;
    EXPECT_EQ(DateAfterLastSent(store_, draft), c.allowed) << ToShortDate(c.day);
  }
}

TEST_F(InvoiceStore, ListedRowsOfInvoicesAndCreditNotes) {
  // Left unbuilt, so the rows show what the invoice alone can tell. The paid one then has "###" as
  // its eleventh text.
  const InvoiceFigures none;
  struct Case {
    int status;
    int type;
    std::string number;
    InvoiceRowTexts expected;
  } cases[] = {
      {kInvoiceProvisional, 1, "", {"A_5", "Dupont", "10/01/2013", "", "", "-100.00", "-19.60", "-119.60", "Provisoire", "Avoir"}},
      {kInvoiceProvisional, 0, "", {"P_5", "Dupont", "10/01/2013", "", "", "100.00", "19.60", "119.60", "Provisoire", ""}},
      {kInvoiceSent, 0, "42", {"42", "Dupont", "10/01/2013", "", "", "100.00", "19.60", "119.60", "Envoyée", ""}},
      {kInvoicePaid, 1, "43", {"43", "Dupont", "10/01/2013", "", "", "-100.00", "-19.60", "-119.60", "Payée", "Avoir", "###"}},
  };
  // The amount before tax is derived: 119.60 - 19.60 = 100.00. A credit note holds positive
  // amounts and gets its minus signs only in the row. While provisional, a document shows its id
  // behind P_ or A_; afterwards it shows its number. The name Dupont is looked up in the store
  // through client_id.
  for (const Case& c : cases) {
    TInvoice inv;
    inv.id = 5;
    inv.client_id = 2;
    inv.status = c.status;
    inv.invoice_type = c.type;
    inv.number = c.number;
    inv.day_creation = EncodeDate(2013, 1, 10);
    inv.totalTTC = 119.6;
    inv.totalVAT = 19.6;
    EXPECT_EQ(InvoiceRow(store_, inv, none), c.expected) << c.number << " type " << c.type;
  }
}

TEST_F(InvoiceStore, PartialPaymentGivesWhatRemains) {
  // Paid 40 of 120 through a bank line; a matching line without bank line is no payment.
  Invoice(1, kInvoicePaid, EncodeDate(2013, 1, 10), 120.0);
  DocumentOf(30, 1, /*status*/ 1);
  Match(30, 9, 50.0, 10.0);
  // If this line counted, the paid part would be 540 instead of 40.
  Match(30, 0, 500.0, 0.0);
  // Fully paid: nothing is outstanding for it.
  Invoice(2, kInvoicePaid, EncodeDate(2013, 1, 12), 300.0);
  // Document 31 has no matching line at all, yet none of the 300 is reported as outstanding.
  DocumentOf(31, 2, /*status*/ 2);
  // Sent, not paid.
  Invoice(3, kInvoiceSent, EncodeDate(2013, 2, 1), 80.0, 0, 0, "7");

  EXPECT_TRUE(IsPartiallyPaid(store_, *store_.invoiceList[0]));
  EXPECT_FALSE(IsPartiallyPaid(store_, *store_.invoiceList[1]));
  EXPECT_DOUBLE_EQ(PaidPart(MatchedAmounts(store_, 30)), 40.0);
  // 120 - 40 = 80. The sent invoice is open for 80 as well but is not in this sum, which covers
  // paid invoices only.
  EXPECT_DOUBLE_EQ(OutstandingOfPaid(store_, 2), 80.0);
  // 120 + 300: the full totals, including the 80 still open on the first one.
  EXPECT_DOUBLE_EQ(SumByStatus(store_, 0, kInvoicePaid), 420.0);

  InvoiceFigures figures;
  figures.Build(store_);
  EXPECT_EQ(InvoiceRow(store_, *store_.invoiceList[0], figures)[kInvColToPay], "80");
  EXPECT_EQ(InvoiceRow(store_, *store_.invoiceList[0], figures)[kInvColOperationDate], "03/02/2013");
  // Two ways to one amount, the built figures and the direct calculation, have to agree.
  EXPECT_EQ(figures.Sums(2).outstanding, OutstandingOfPaid(store_, 2));
  // The remainder of 80 plus the 80 of the sent invoice. The 500 on the next line is 120 + 300 +
  // 80.
  EXPECT_DOUBLE_EQ(TreeOutstanding(figures.Sums(0)), 160.0);
  EXPECT_DOUBLE_EQ(TreeInvoiced(figures.Sums(0)), 500.0);
  EXPECT_EQ(RowColour(*store_.invoiceList[0], figures, EncodeDate(2013, 1, 1)), InvoiceRowColour::PartiallyPaid);

  // The same subscriber in accounting type 7 reads the entry state instead.
  store_.currentSubscriber.accounting_type = 7;
  // Document 30 still has status 1, but its engage is 0, so the answer changes to no until engage
  // is set to 2.
  EXPECT_FALSE(IsPartiallyPaid(store_, *store_.invoiceList[0]));
  store_.scandocList[0]->engage = 2;
  EXPECT_TRUE(IsPartiallyPaid(store_, *store_.invoiceList[0]));

  // The chart puts the remainder and the sent invoice in their months.
  store_.currentSubscriber.accounting_type = 0;
  // Built again because the accounting type and the document have changed since the first time.
  figures.Build(store_);
  // The period starts in October, so index 0 is October, 3 is January and 4 is February. The paid
  // series takes the full 120 + 300 in January, and the total adds the outstanding 80 to reach
  // 500.
  const MonthlySeries s = InvoiceMonthlySeries(store_, 0, figures);
  EXPECT_DOUBLE_EQ(s.paid[3], 420.0);  // January is the fourth month of the period
  EXPECT_DOUBLE_EQ(s.outstanding[3], 80.0);
  EXPECT_DOUBLE_EQ(s.outstanding[4], 80.0);
  EXPECT_DOUBLE_EQ(s.total[3], 500.0);
}

// The day of the deadline already counts as overdue. The current day is passed in, so the result
// does not depend on the clock.
TEST_F(InvoiceStore, ProvisionalInvoiceDueTodayIsOverdue) {
  const DateTime today = EncodeDate(2013, 3, 1);
  TInvoice inv;
  inv.deadline = today;
  EXPECT_EQ(RowColour(inv, InvoiceFigures(), today), InvoiceRowColour::Overdue);
  // Once paid, the invoice loses the overdue colour although its deadline has not moved.
  inv.status = kInvoicePaid;
  EXPECT_EQ(RowColour(inv, InvoiceFigures(), today), InvoiceRowColour::Normal);
}

// Ascending, the provisional invoice without a number comes first, then numbers by value (9, 9,
// 10), then texts regardless of case (abc before F2013). Compared as plain text, 10 would come
// before 9 and F2013 before abc.
TEST_F(InvoiceStore, NumberColumnIsAStrictOrderInBothDirections) {
  Invoice(1, kInvoiceSent, EncodeDate(2013, 1, 1), 1, 0, 0, "10");
  Invoice(2, kInvoiceSent, EncodeDate(2013, 1, 1), 1, 0, 0, "9");
  Invoice(3, kInvoiceSent, EncodeDate(2013, 1, 1), 1, 0, 0, "F2013");
  Invoice(4, kInvoiceSent, EncodeDate(2013, 1, 1), 1, 0, 0, "abc");
  Invoice(5, kInvoiceProvisional, EncodeDate(2013, 1, 1), 1);
  Invoice(6, kInvoiceSent, EncodeDate(2013, 1, 1), 1, 0, 0, "9");
  InvoiceFigures figures;
  figures.Build(store_);
  std::vector<const TInvoice*> rows(store_.periodInvoiceList.begin(), store_.periodInvoiceList.end());
  // Sorting needs a comparison that turns round when its arguments are swapped. It gives 0 only
  // for an invoice against itself, so the two invoices numbered 9 are still told apart and no tie
  // is left to the sort.
  for (const TInvoice* a : rows)
    for (const TInvoice* b : rows) {
      const int ab = CompareInvoices(*a, *b, kInvColNumber, figures, store_);
      EXPECT_EQ(ab, -CompareInvoices(*b, *a, kInvColNumber, figures, store_)) << a->id << " " << b->id;
      EXPECT_EQ(ab == 0, a == b);
    }
  std::vector<int> ids;
  // SortInvoices returns positions in rows, not invoice ids, hence the look-up.
  for (int i : SortInvoices(store_, rows, kInvColNumber, true, figures)) ids.push_back(rows[static_cast<size_t>(i)]->id);
  EXPECT_EQ(ids, (std::vector<int>{5, 2, 6, 1, 4, 3}));
  std::vector<int> back;
  for (int i : SortInvoices(store_, rows, kInvColNumber, false, figures)) back.push_back(rows[static_cast<size_t>(i)]->id);
  // With no ties, the descending order is the exact mirror: invoice 6 now comes before 2, though
  // both have the number 9.
  EXPECT_EQ(back, (std::vector<int>(ids.rbegin(), ids.rend())));
}

TEST_F(InvoiceStore, OnlyProvisionalInvoicesChange) {
  // A default invoice is provisional. Joined with &&, all three actions must be allowed here;
  // joined with || below, none of them may be.
  TInvoice inv;
  EXPECT_TRUE(CanModifyInvoice(inv) && CanDeleteInvoice(inv) && CanSendInvoice(inv));
  for (int status : {kInvoiceSent, kInvoicePaid}) {
    inv.status = status;
    EXPECT_FALSE(CanModifyInvoice(inv) || CanDeleteInvoice(inv) || CanSendInvoice(inv)) << status;
  }
  // Takes the last number used as an integer and gives the next one as text.
  EXPECT_EQ(NextInvoiceNumber(41), "42");
}

TEST_F(InvoiceStore, RequestsOfTheWizardAndTheEditor) {
  // Type 2 adds 30 days, which turns 10 January into the deadline of 9 February in both requests.
  store_.currentSubscriber.invoice_deadline_type = 2;
  JobList lines;
  auto line = std::make_unique<TProposalJob>();
  line->id1 = 3;
  line->id2 = 4;
  line->amount = 1200;
  line->vat = 19.6;
  line->details = "Pose <porte> & réglage";
  line->num = 2;
  lines.push_back(std::move(line));
  InvoiceDraft draft;
  draft.date = EncodeDate(2013, 1, 10);
  draft.clientId = 2;
  // The draft only points at the list, so the list must outlive the draft and the copy made of it
  // below.
  draft.lines = &lines;
  draft.ex1 = "Haut";
  draft.responsible = "M. Durand";
  // Both requests contain the same job text. Whole amounts are written without decimals, and the
  // details are escaped.
  const std::string job =
      "<job><id1>3</id1><id2>4</id2><amount>1200</amount><vat>19.6</vat><details>Pose &lt;porte&gt; &amp; "
      "réglage</details><num>2</num><discount_type>0</discount_type><discount_value>0</discount_value></job>";
  EXPECT_EQ(BuildInvoiceXml(store_, draft).str(),
            "<Proposal><proposal_id>0</proposal_id><client_id>2</client_id><invoice_type>0</invoice_type>"
            "<acompte>0</acompte><deadline>2013-02-09</deadline><day_creation>2013-01-10</day_creation>"
            "<ex1>Haut</ex1><ex2></ex2><responsible>M. Durand</responsible><jobs>" +
                job + "</jobs></Proposal>");

  InvoiceDraft fromProposal = draft;
  fromProposal.fromProposal = true;
  // The copy still points at the filled list, but with ownLines false the jobs element stays empty
  // and the proposal id alone tells where the lines come from.
  fromProposal.ownLines = false;
  fromProposal.proposalId = 8;
  const std::string assigned = BuildInvoiceXml(store_, fromProposal).str();
  EXPECT_NE(assigned.find("<proposal_id>8</proposal_id>"), std::string::npos);
  EXPECT_NE(assigned.find("<jobs></jobs>"), std::string::npos);

  // Unlike the request for a new invoice, the update has no Proposal element around it, starts
  // with the invoice id and puts its fields in another order.
  EXPECT_EQ(BuildInvoiceUpdateXml(store_, 5, draft).str(),
            "<invoice_id>5</invoice_id><client_id>2</client_id><proposal_id>0</proposal_id><acompte>0</acompte>"
            "<deadline>2013-02-09</deadline><day_creation>2013-01-10</day_creation><invoice_type>0</invoice_type>"
            "<ex1>Haut</ex1><ex2></ex2><responsible>M. Durand</responsible><jobs>" +
                job + "</jobs>");
}

TEST_F(InvoiceStore, ValidationReportsEveryRule) {
  JobList none;
  // An invoice from a proposal needs just the proposal number: the last case passes with client 0
  // and an empty list. Otherwise the problems come in the order period, client, lines, and one
  // problem does not stop the later checks.
  const struct {
    DateTime date;
    int clientId;
    bool fromProposal;
    std::string proposalNumber;
    std::vector<std::string_view> messages;
  } cases[] = {
      {EncodeDate(2013, 1, 10), 2, false, "", {"La liste des produits/services est vide"}},
      {EncodeDate(2014, 1, 10), 0, false, "",
       {"La date choisie n'appartient pas à l'exercice fiscal !", "Client doit être sélectionné",
        "La liste des produits/services est vide"}},
      {EncodeDate(2013, 1, 10), 0, true, "", {"Devis non associé"}},
      {EncodeDate(2013, 1, 10), 0, true, "D12", {}},
  };
  for (const auto& c : cases) {
    InvoiceDraft draft;
    draft.date = c.date;
    draft.clientId = c.clientId;
    draft.fromProposal = c.fromProposal;
    draft.ownLines = !c.fromProposal;
    draft.proposalNumber = c.proposalNumber;
    draft.lines = &none;
    FormCheck check;
    ValidateInvoice(store_, draft, check);
    std::vector<std::string_view> got;
    for (const FormProblem& p : check.problems()) got.push_back(p.message.fr);
    EXPECT_EQ(got, c.messages) << ToShortDate(c.date);
  }
}

TEST_F(InvoiceStore, ContactTreeInItsThreeOrders) {
  for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{5, "éclair"}, {6, "Alpha"}, {7, "alpha"}}) {
    auto c = std::make_unique<TClient>();
    c->id = id;
    c->legalName = name;
    store_.clientList.push_back(std::move(c));
  }
  // Dupont (2): 300 sent, 50 paid; éclair (5): 100 sent, 400 paid; the alphas nothing.
  Invoice(1, kInvoiceSent, EncodeDate(2013, 1, 1), 300.0, 0, 0, "1");
  Invoice(2, kInvoicePaid, EncodeDate(2013, 1, 2), 50.0, 0, 0, "2");
  // The helper assigns client 2; the change to 5 has to be made before Build adds up the amounts
  // per client.
  Invoice(3, kInvoiceSent, EncodeDate(2013, 1, 3), 100.0, 0, 0, "3").client_id = 5;
  Invoice(4, kInvoicePaid, EncodeDate(2013, 1, 4), 400.0, 0, 0, "4").client_id = 5;
  InvoiceFigures figures;
  figures.Build(store_);
  // Mode 0 is the store's order and mode 1 goes by name. Mode 2 rises with what is open: 0, 0,
  // 100, 300. Mode 3 puts Dupont, with 350 invoiced and 50 paid, before éclair, with 500 and 400.
  const struct {
    int mode;
    std::vector<int> ids;
  } cases[] = {
      {0, {2, 5, 6, 7}},
      {1, {6, 7, 2, 5}},  // case and accents folded; equal names keep the store's order
      {2, {6, 7, 5, 2}},
      {3, {6, 7, 2, 5}},
  };
  for (const auto& c : cases) {
    std::vector<int> ids;
    for (const TClient* client : ContactOrder(store_, c.mode, figures)) ids.push_back(client->id);
    EXPECT_EQ(ids, c.ids) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace velmora
