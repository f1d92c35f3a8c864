/*
 * Turns a stored invoice or proposal into the texts, figures and positions of a printed page,
 * without drawing anything. BuildPrintedDocument picks the lines, title, number and contact from
 * the document, an invoice taking precedence over a proposal. It then fills the grid, derives the
 * page count from it, and adds the bank, VAT, payment and company texts of the current subscriber.
 * The smaller functions work from their arguments alone.
 */
#include "sales/printLayout.h"

#include <algorithm>
#include <cmath>

#include "protocol/vdate.h"
#include "shell/utils.h"

namespace velmora {

int PrintPageCount(int gridRows) {
  if (gridRows <= kPrintRowsPerPage) return 1;
  // Rounds up: with sixteen rows a page, 17 rows give (17 + 15) / 16 = 2 pages. An empty grid
  // still gets one page through the test above.
  return (gridRows + kPrintRowsPerPage - 1) / kPrintRowsPerPage;
}

std::vector<PrintColumn> PrintColumns(bool withDiscount) {
  // The discount column takes 40 points; without it the others keep the
  // right edge of the table where it is.
  const double shift = withDiscount ? 0.0 : 40.0;
  // Without a discount TVA moves from 455 to 495, exactly where the Remise heading stands
  // otherwise.
  std::vector<PrintColumn> columns = {
      {"Quantité", kColQuantity, 279.0 + shift, 295.0 + shift},
      {"Prix unitaire", kColUnitPrice, 326.0 + shift, 340.0 + shift},
      {"Montant HT", kColLineTotal, 387.0 + shift, 402.0 + shift},
      {"TVA", kColRate, 455.0 + shift, 458.0 + shift},
  };
  if (withDiscount) columns.push_back({"Remise", kColDiscount, 495.0, 498.0});
  return columns;
}

std::optional<LogoSize> LogoPrintSize(int pixelWidth, int pixelHeight, int densityX, int densityY) {
  // Refusing zero here also prevents the divisions below from dividing by zero.
  if (pixelWidth <= 0 || pixelHeight <= 0 || densityX <= 0 || densityY <= 0) return std::nullopt;
  // Pixels become points through the density: 300 pixels at 150 per inch are 72 / 150 * 300 = 144
  // points.
  const double naturalWidth = 72.0 / densityX * pixelWidth;
  const double naturalHeight = 72.0 / densityY * pixelHeight;
  if (naturalWidth > kLogoMaxWidth || naturalHeight > kLogoMaxHeight) {
    // The larger ratio decides, so both sides fit and the pixel proportions stay. If the limits
    // were 200 by 100, a logo of 800 by 200 pixels would give f = max(4, 2) = 4 and print at 200
    // by 50.
    const double f = std::max(pixelWidth / kLogoMaxWidth, pixelHeight / kLogoMaxHeight);
    return LogoSize{pixelWidth / f, pixelHeight / f};
  }
  return LogoSize{naturalWidth, naturalHeight};
}

std::string LegalFormName(int companyLegalType) {
  static const char* const kNames[] = {"EURL", "SARL", "BIC", "BNC",    "EIRL",  "SAS",
                                       "SASU", "SCI",  "SA",  "SELARL", "autres"};
  // Codes count from 1, so 2 gives SARL. The upper bound has to match the number of names, or the
  // index would run past the array.
  if (companyLegalType < 1 || companyLegalType > 11) return "undefined";
  return kNames[companyLegalType - 1];
}

std::string VatRegimeName(int originOfVat) {
  switch (originOfVat) {
    case 1: return "Débits";
    case 2: return "Encaissements";
    case 3: return "Franchises en base";
    default: return "undefined";
  }
}

std::string CompanyLine1(const TSubscriber& s) {
  std::string line = s.legalname + " " + s.address1 + " " + s.postalcode + " " + s.town + " - Tél. : " + s.phone;
  // A fax number shorter than two characters or a website shorter than four is left out together
  // with its caption.
  if (s.fax.size() >= 2) line += "  - Fax : " + s.fax;
  if (s.website.size() >= 4) line += " - " + s.website;
  return line;
}

std::string CompanyLine2(const TSubscriber& s) {
  return LegalFormName(s.company_legal_type) + " au capital de " + FormatAmount(2, s.capital) + " €" +
         " - SIRET : " + s.siret + " - N° de TVA Intracommunautaire :" + s.vat_num;
}

std::vector<PrintTextRow> BankRows(const TSubscriber& s) {
  std::vector<PrintTextRow> rows = {
      {"Code banque :", s.bank_code_number},
      {"Code Agence :", s.bank_branch_code_number},
      {"N° de compte :", s.bank_accounting_number},
      {"Clé RIB :", s.bank_rib},
  };
  // Either value is enough to add both rows, so one of them can appear with an empty value.
  if (!s.iban.empty() || !s.swift.empty()) {
    rows.push_back({"IBAN :", s.iban});
    rows.push_back({"SWIFT", s.swift});
  }
  return rows;
}

PrintTextRow VatMention(const TSubscriber& s) {
  // Only regime 3 has a second line; for the others it is empty and the drawing skips it.
  return {"TVA acquitée selon les " + VatRegimeName(s.origin_of_vat),
          s.origin_of_vat == 3 ? "TVA non applicable, article 293B du CGI" : ""};
}

PrintTextRow PaymentTerms(const TSubscriber& s, const TInvoice* invoice) {
  // Deadline types above 3 mean payment on receipt and show no date. For the rest an invoice
  // prints its deadline, while a proposal leaves the date blank.
  if (s.invoice_deadline_type > 3) return {"Paiement dès réception de facture", ""};
  return {"En votre aimable règlement le :", invoice != nullptr ? ToShortDate(invoice->deadline) : ""};
}

TotalsBox BuildTotalsBox(const JobList& lines) {
  TotalsBox box;
  const std::vector<double> rates = DistinctVatRates(lines);
  // Rates beyond the box's limit get no block, but their amounts still count in the total below.
  const size_t shown = std::min<size_t>(rates.size(), kTotalsBoxRates);
  for (size_t k = 0; k < shown; ++k) {
    TotalsBlock block;
    block.y = 5.0 + 25.0 * static_cast<double>(k);
    block.rate = rates[k];
    block.base = BaseForRate(lines, rates[k]);
    block.vat = block.base * block.rate / 100.0;
    box.blocks.push_back(block);
  }
  // The total sits where the next block would start. Two rates put blocks at 5 and 30 and the
  // total at 55, so the box is at least 55 + 16 = 71 high.
  box.ttcY = 25.0 * static_cast<double>(shown) + 5.0;
  // The same cent as the lists show: every rate counted, VAT rounded first.
  box.ttc = DocumentTotals(lines).ttc;
  // Room for the bold total's line and a margin as wide as the top one.
  constexpr double kTotalLineRoom = 16.0;
  box.height = std::max(kTotalsBoxMinHeight, box.ttcY + kTotalLineRoom);
  return box;
}

namespace {

void FillContact(const Store& store, int clientId, PrintedDocument& doc) {
  const TClient* client = store.FindClient(clientId);
  // An unknown client leaves the document as it is and does not stop the printing.
  if (client == nullptr) return;
  doc.hasContact = true;
  doc.contactName = client->legalName;
  doc.contactLines = {client->address1, client->address2, client->postalCode + " " + client->town};
}

}  // namespace

std::optional<PrintedDocument> BuildPrintedDocument(const Store& store, const TProposal* proposal,
                                                    const TInvoice* invoice) {
  if (invoice == nullptr && proposal == nullptr) return std::nullopt;
  const TSubscriber& s = store.currentSubscriber;
  PrintedDocument doc;
  doc.subscriberId = s.id;
  doc.wantsLogo = s.logo;

  // Static, so that lines points to a valid empty list when the invoice has none of its own.
  static const JobList kNoLines;
  const JobList* lines = &kNoLines;
  if (invoice != nullptr) {
    if (const JobList* own = InvoiceLines(store, *invoice)) lines = own;
    const bool creditNote = invoice->invoice_type != 0;
    doc.title = creditNote ? "Avoir" : "Facture";
    // An invoice with status 0 prints a provisional number made from its id: id 42 gives P_42, or
    // A_42 for a credit note.
    if (invoice->status != 0)
      doc.number = invoice->number;
    else
      doc.number = (creditNote ? "A_" : "P_") + std::to_string(invoice->id);
    doc.placeAndDate = s.town + ", le " + ToShortDate(invoice->day_creation);
    FillContact(store, invoice->client_id, doc);
    doc.upperLabel = invoice->ex1;
    doc.lowerLabel = invoice->ex2;
  } else {
    lines = &proposal->jobs;
    doc.title = "Devis";
    doc.number = "N° " + proposal->number;
    doc.placeAndDate = s.town + ", le " + ToShortDate(proposal->date);
    FillContact(store, proposal->client_id, doc);
  }

  // The grid has to be filled first, because the page count comes from the number of rows it
  // returns.
  doc.gridRows = FillLinesGrid(store, *lines, doc.grid, 0);
  doc.pages = PrintPageCount(doc.gridRows);
  doc.withDiscount = HasDiscount(*lines);

  doc.bankRows = BankRows(s);
  doc.vatMention = VatMention(s);
  doc.paymentTerms = PaymentTerms(s, invoice);
  doc.totals = BuildTotalsBox(*lines);
  doc.companyLine1 = CompanyLine1(s);
  doc.companyLine2 = CompanyLine2(s);
  return doc;
}

}  // namespace velmora
