#pragma once
// What the printed page of an invoice, credit note or proposal says and
// where, decided without drawing anything: the texts of the three bands, the
// grid rows of the lines, the columns with or without discount, the totals
// box and the logo's size. The PDF writer (sales/pdf.h) only draws this.
// Units are PostScript points on an A4 page.
#include <optional>
#include <string>
#include <vector>

#include "protocol/store.h"
#include "sales/totals.h"

namespace velmora {

inline constexpr double kPrintPageWidth = 596.0;
inline constexpr double kPrintPageHeight = 843.0;
inline constexpr double kPrintMarginTop = 14.0;  // also the bottom margin
inline constexpr double kPrintMarginLeft = 28.0;  // also the right margin
inline constexpr double kPrintHeaderHeight = 212.0;
inline constexpr double kPrintFooterHeight = 157.0;
inline constexpr int kPrintRowsPerPage = 16;

// Pages needed to print the first gridRows rows of the lines grid, sixteen a
// page; a document always has at least one page.
int PrintPageCount(int gridRows);

// A value column of the lines table: its heading, the grid column it shows
// and the x of the heading and of the values, from the band's left edge.
struct PrintColumn {
  std::string heading;
  LinesGridColumn source = kColQuantity;
  double headingX = 0.0;
  double valueX = 0.0;
};
// Quantity, unit price, amount, VAT rate and, with a discount, the discount;
// without one the others move 40 points right to use its room.
std::vector<PrintColumn> PrintColumns(bool withDiscount);

struct LogoSize {
  double width = 0.0;
  double height = 0.0;
};
// The printed size of a logo of that many pixels at that stored density
// (points = pixels * 72 / density). A logo above 284 x 180 points is brought
// back into that box by its pixel size. None when a size or a density is not
// positive: the logo is then left out.
std::optional<LogoSize> LogoPrintSize(int pixelWidth, int pixelHeight, int densityX, int densityY);
inline constexpr double kLogoMaxWidth = 284.0;
inline constexpr double kLogoMaxHeight = 180.0;

std::string LegalFormName(int companyLegalType);
std::string VatRegimeName(int originOfVat);

// "legal name address postcode town - Tél. : phone", then the fax and the web
// site when they are long enough to be real.
std::string CompanyLine1(const TSubscriber& subscriber);
// Legal form, capital, SIRET and intra-community VAT number.
std::string CompanyLine2(const TSubscriber& subscriber);

struct PrintTextRow {
  std::string caption;
  std::string value;
};
// The bank box's rows under its title; IBAN and SWIFT only when one is known.
std::vector<PrintTextRow> BankRows(const TSubscriber& subscriber);

// The VAT regime line and, under the basic exemption, the legal mention
// (empty otherwise).
PrintTextRow VatMention(const TSubscriber& subscriber);

// Payment on receipt, or the caption of the due date with the invoice's
// deadline (no date for a proposal).
PrintTextRow PaymentTerms(const TSubscriber& subscriber, const TInvoice* invoice);

struct TotalsBlock {
  double y = 0.0;  // of the "Total HT (€)" row; "Total TVA" is 10 points lower
  double rate = 0.0;
  double base = 0.0;
  double vat = 0.0;
};
struct TotalsBox {
  std::vector<TotalsBlock> blocks;  // the first three rates
  double ttcY = 0.0;
  double ttc = 0.0;  // rounded as the lists show it, every rate counted
  double height = 0.0;
};
inline constexpr int kTotalsBoxRates = 3;
inline constexpr double kTotalsBoxWidth = 223.0;
inline constexpr double kTotalsBoxMinHeight = 76.0;
// The box grows when its last line would fall below 76 points.
TotalsBox BuildTotalsBox(const JobList& lines);

// Everything one document prints.
struct PrintedDocument {
  // header band
  int subscriberId = 0;
  bool wantsLogo = false;
  std::string title;
  std::string number;
  std::string placeAndDate;
  bool hasContact = false;
  std::string contactName;
  std::vector<std::string> contactLines;  // address 1, address 2, postcode and town
  // body
  std::string upperLabel;
  std::string lowerLabel;
  LinesGrid grid;
  int gridRows = 0;  // rows of the lines block plus one blank row
  int pages = 1;
  bool withDiscount = false;
  // footer band
  std::vector<PrintTextRow> bankRows;
  PrintTextRow vatMention;
  PrintTextRow paymentTerms;
  TotalsBox totals;
  std::string companyLine1;
  std::string companyLine2;
};

// The invoice when one is given, else the proposal; none when neither is.
std::optional<PrintedDocument> BuildPrintedDocument(const Store& store, const TProposal* proposal,
                                                    const TInvoice* invoice);

}  // namespace velmora
