// Invoices and proposals printed to real PDF files, read back with QtPdf:
// what a reader shows on each page, the page count, the embedded fonts, the
// logo, and a failed print that leaves the earlier file alone.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QPainter>
#include <QPdfSelection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/vdate.h"
#include "sales/pdf.h"
#include "sales/totals.h"
#include "shell/qtText.h"
#include "tests/sales/printSubscriber.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

// Prints documents held in memory to a temporary folder and checks the files by loading them back,
// as text per page or as rendered pixels. The fixture fills a store with a subscriber, one
// category and one contact; the builders then make invoices whose lines refer to those ids, and
// each print runs through a fresh printer object. Qt needs an application object before fonts and
// painting work, so the fixture creates it first. It is built once, never deleted, and its argc
// and argv are static because Qt keeps referring to them for as long as it lives.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "gui_print_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// A file that could not be loaded leaves pages at 0 and text empty, so a test's page count check
// fails before any text is looked up.
struct PrintedPdf {
  int pages = 0;
  std::vector<QString> text;  // per page
  // The index is not checked: page must be below pages, which is why the tests assert the page
  // count first. The search is case-sensitive.
  bool Has(int page, const char* utf8) const { return text[static_cast<size_t>(page)].contains(QString::fromUtf8(utf8)); }
};

// GoogleTest builds a new fixture for each test, so a test may change the subscriber or leave
// files behind without touching the next one.
class PrintPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
    TSubscriber& s = store_.currentSubscriber;
    // Replaces the whole subscriber in the store, so the fields below must be set after it or they
    // would be lost.
    s = testing::PrintSubscriber();
    s.origin_of_vat = 2;
    // Decides the payment wording: with 2 the invoice test looks for "En votre aimable règlement
    // le :" and the deadline, while the proposal test switches to 4 and looks for payment on
    // receipt.
    s.invoice_deadline_type = 2;
    s.bank_code_number = "30004";
    s.bank_branch_code_number = "00123";
    s.bank_accounting_number = "00012345678";
    s.bank_rib = "42";
    // Category 1 and contact 9 are the ids that the line and invoice builders write into their
    // records; change them together.
    StoreBuilder(store_)
        .Post(1, "706000", 0, "Prestations")
        .Contact(9, 0, "C9", [](TClient& c) {
          c.legalName = "Boulangerie Petit";
          c.address1 = "1 place Bellecour";
          c.postalCode = "69002";
          c.town = "Lyon";
        });
  }

  // Goes through UTF-16 so that a temporary folder with accented characters in its name survives
  // where the narrow encoding is not UTF-8.
  std::filesystem::path Path(const char* name) const { return std::filesystem::path(dir_.filePath(Q(name)).toStdU16String()); }

  // `count` lines of `amount` each, one detail line "Réglage NN" apiece, at
  // the rates given in turn.
  static JobList Lines(int count, double amount, std::vector<double> rates, int discountEvery = 0) {
    JobList lines;
    for (int i = 1; i <= count; ++i) {
      auto line = std::make_unique<TProposalJob>();
      line->category_id = 1;
      // Each line counts its amount twice: an amount of 150 gives a line of 300.
      line->num = 2;
      line->amount = amount;
      line->vat = rates[static_cast<size_t>(i - 1) % rates.size()];
      char details[32];
      // The number is padded to two digits so that a search for one line cannot match another:
      // "Réglage 1" would also be found in "Réglage 10".
      std::snprintf(details, sizeof details, "Réglage %02d", i);
      line->details = details;
      if (discountEvery > 0 && i % discountEvery == 0) {
        line->discount_type = kDiscountByPercent;
        line->discount_value = 10;
      }
      lines.push_back(std::move(line));
    }
    return lines;
  }

  // Takes the lines by value and moves them in, since each line is held by a unique_ptr and cannot
  // be copied.
  static TInvoice Invoice(JobList lines) {
    TInvoice invoice;
    invoice.id = 7;
    invoice.number = "1042";
    invoice.status = 1;
    invoice.client_id = 9;
    invoice.day_creation = EncodeDate(2012, 1, 10);
    // Thirty days after the creation date; the first test expects it on paper as 09/02/2012.
    invoice.deadline = EncodeDate(2012, 2, 9);
    invoice.ex1 = "Chantier Bellecour";
    invoice.ex2 = "Merci de votre confiance";
    invoice.hasJobs = true;
    invoice.jobs = std::move(lines);
    return invoice;
  }

  static PrintedPdf Read(const std::filesystem::path& file) {
    PrintedPdf pdf;
    QPdfDocument doc;
    if (doc.load(QString::fromStdU16String(file.u16string())) != QPdfDocument::Error::None) return pdf;
    pdf.pages = doc.pageCount();
    for (int i = 0; i < pdf.pages; ++i) pdf.text.push_back(doc.getAllText(i).text());
    return pdf;
  }

  // Callers pass a proposal or an invoice and null for the other; null for both is the failing
  // case. The temporary folder handed to the printer is also where the logo test puts its picture.
  bool Print(const std::filesystem::path& file, const TProposal* proposal, const TInvoice* invoice,
             std::string* error = nullptr) {
    return TfrmPDF(store_, std::filesystem::path(dir_.path().toStdU16String())).PrintDocument(file, proposal, invoice, error);
  }

  Store store_;
  // Deletes the folder and the printed files when the fixture is destroyed.
  QTemporaryDir dir_;
};

// Two lines of 2 x 150 make 300.00 each and 600.00 without VAT; 20 % adds 120.00, hence 720.00 in
// all.
TEST_F(PrintPdf, OnePageInvoiceReadsRight) {
  const TInvoice invoice = Invoice(Lines(2, 150.0, {20.0}));
  const auto file = Path("7.pdf");
  std::string error;
  ASSERT_TRUE(Print(file, nullptr, &invoice, &error)) << error;
  const PrintedPdf pdf = Read(file);
  ASSERT_EQ(pdf.pages, 1);
  for (const char* text : {"Facture", "1042", "Lyon, le 10/01/2012", "Boulangerie Petit", "1 place Bellecour",
                           "69002 Lyon", "Chantier Bellecour", "Merci de votre confiance", "Désignation",
                           "Quantité", "Prix unitaire", "Montant HT", "Prestations", "Réglage 01", "Réglage 02",
                           "300.00", "Total HT (€)", "600.00", "Total TVA", "120.00", "20.00 %",
                           "Total TTC (€)", "720.00", "Coordonnées bancaires", "30004", "00012345678",
                           "TVA acquitée selon les Encaissements", "En votre aimable règlement le :",
                           "09/02/2012", "Atelier Morel 4 rue des Lilas 69003 Lyon - Tél. : 04 78 00 00 00",
                           "SARL au capital de 7 500.00 € - SIRET : 123 456 789 00012"})
    EXPECT_TRUE(pdf.Has(0, text)) << text;
  // These belong to other cases: the discount column appears once a line has a discount, and page
  // numbers once there is a second page.
  for (const char* text : {"Remise", "IBAN", "SWIFT", "293B", "Page 1"}) EXPECT_FALSE(pdf.Has(0, text)) << text;
}

TEST_F(PrintPdf, TwoPagesRepeatTheBandsAndContinueTheLines) {
  // Seven lines of three rows each and a blank row: 22 rows, two pages.
  const TInvoice invoice = Invoice(Lines(7, 10.0, {20.0, 5.5}));
  const auto file = Path("7.pdf");
  ASSERT_TRUE(Print(file, nullptr, &invoice));
  const PrintedPdf pdf = Read(file);
  ASSERT_EQ(pdf.pages, 2);
  for (int page = 0; page < 2; ++page) {
    EXPECT_TRUE(pdf.Has(page, page == 0 ? "Page 1 / 2" : "Page 2 / 2"));
    for (const char* text : {"1042", "Boulangerie Petit", "Total TTC (€)", "Désignation", "Coordonnées bancaires"})
      EXPECT_TRUE(pdf.Has(page, text)) << page << " " << text;
  }
  EXPECT_TRUE(pdf.Has(0, "Réglage 05"));
  EXPECT_FALSE(pdf.Has(0, "Réglage 06"));
  EXPECT_TRUE(pdf.Has(1, "Réglage 06"));
  EXPECT_TRUE(pdf.Has(1, "Réglage 07"));
  EXPECT_FALSE(pdf.Has(1, "Réglage 05"));
  // Two rates: 80.00 at 20 % and 60.00 at 5.5 %, total 80 + 16 + 60 + 3.30.
  for (const char* text : {"80.00", "16.00", "60.00", "3.30", "5.50 %", "159.30"}) EXPECT_TRUE(pdf.Has(1, text)) << text;
}

TEST_F(PrintPdf, FivePagesWithDiscountsAndThreeRates) {
  // 22 lines of three rows: 67 rows, five pages.
  const TInvoice invoice = Invoice(Lines(22, 100.0, {20.0, 10.0, 5.5}, 4));
  const auto file = Path("7.pdf");
  ASSERT_TRUE(Print(file, nullptr, &invoice));
  const PrintedPdf pdf = Read(file);
  ASSERT_EQ(pdf.pages, 5);
  EXPECT_TRUE(pdf.Has(0, "Remise"));
  EXPECT_TRUE(pdf.Has(0, "10.00%"));
  EXPECT_TRUE(pdf.Has(4, "Réglage 22"));
  EXPECT_TRUE(pdf.Has(4, "Total TTC (€)"));
  // The expected total comes from the same calculation the program offers, so this checks that the
  // printed figure agrees with it, not that the calculation itself is right.
  const DocumentTotalsResult totals = DocumentTotals(invoice.jobs);
  EXPECT_TRUE(pdf.Has(4, FormatFixed2(totals.ttc).c_str())) << totals.ttc;
}

TEST_F(PrintPdf, ProposalPaidOnReceiptWithoutDiscount) {
  store_.currentSubscriber.invoice_deadline_type = 4;
  store_.currentSubscriber.iban = "FR7630004000031234567890143";
  TProposal proposal;
  proposal.id = 3;
  proposal.number = "12";
  proposal.client_id = 9;
  proposal.date = EncodeDate(2012, 3, 5);
  // 2 x 80 is 160, plus 20 % makes the 192.00 looked for below.
  proposal.jobs = Lines(1, 80.0, {20.0});
  const auto file = Path("3.pdf");
  ASSERT_TRUE(Print(file, &proposal, nullptr));
  const PrintedPdf pdf = Read(file);
  ASSERT_EQ(pdf.pages, 1);
  for (const char* text : {"Devis", "N° 12", "Lyon, le 05/03/2012", "Paiement dès réception de facture", "IBAN :",
                           "FR7630004000031234567890143", "192.00"})
    EXPECT_TRUE(pdf.Has(0, text)) << text;
  // "Facture" with a capital must be absent although the payment line contains "facture": the
  // search tells the two apart.
  for (const char* text : {"Remise", "En votre aimable", "Facture"}) EXPECT_FALSE(pdf.Has(0, text)) << text;
}

TEST_F(PrintPdf, LongIdentityAndLabelsStayOnThePage) {
  TSubscriber& s = store_.currentSubscriber;
  s.legalname = "Société coopérative des artisans boulangers réunis";
  s.address1 = "Zone artisanale des Quatre Chemins, bâtiment C";
  s.fax = "04 78 00 00 01";
  s.website = "www.artisans-boulangers-reunis.example.fr";
  TInvoice invoice = Invoice(Lines(1, 10.0, {20.0}));
  invoice.ex1 = "Travaux de rénovation complète du fournil, de la chambre de pousse et du laboratoire";
  // Three unbroken runs of 40 letters: the text can be wrapped only at the two spaces without
  // cutting a run.
  invoice.ex2 = std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z');
  const auto file = Path("7.pdf");
  ASSERT_TRUE(Print(file, nullptr, &invoice));
  // Loaded here and not through the fixture's reader, because the position of the text is needed
  // as well as its content.
  QPdfDocument doc;
  ASSERT_EQ(doc.load(QString::fromStdU16String(file.u16string())), QPdfDocument::Error::None);
  const QPdfSelection all = doc.getAllText(0);
  EXPECT_TRUE(all.text().contains(QStringLiteral("www.artisans-boulangers-reunis.example.fr")));
  EXPECT_TRUE(all.text().contains(QStringLiteral("laboratoire")));
  // One rectangle around all the text of the page, so a single string running past either side is
  // enough to break the limits below.
  const QRectF bounds = all.boundingRectangle();
  EXPECT_GE(bounds.left(), 14.0);
  EXPECT_LE(bounds.right(), doc.pagePointSize(0).width() - 14.0);
}

TEST_F(PrintPdf, FailedPrintLeavesTheEarlierFile) {
  const auto file = Path("7.pdf");
  { std::ofstream(file) << "earlier"; }
  std::string error;
  // With neither document given, the print must fail with a message. This is the call that aims at
  // the earlier file, so the content check at the end rests on it.
  EXPECT_FALSE(Print(file, nullptr, nullptr, &error));
  EXPECT_FALSE(error.empty());

  const TInvoice invoice = Invoice(Lines(1, 10.0, {20.0}));
  // Emptied so that the message of the first failure cannot pass for one from the second.
  error.clear();
  // The target folder does not exist; the print has to report that and must not leave a file
  // there.
  EXPECT_FALSE(Print(Path("missing/7.pdf"), nullptr, &invoice, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("missing/7.pdf")));

  std::ifstream in(file);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "earlier");
}

TEST_F(PrintPdf, FontsAreEmbedded) {
  const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
  if (pdffonts.isEmpty()) GTEST_SKIP() << "pdffonts is not installed";
  const TInvoice invoice = Invoice(Lines(1, 10.0, {20.0}));
  const auto file = Path("7.pdf");
  ASSERT_TRUE(Print(file, nullptr, &invoice));
  QProcess run;
  run.start(pdffonts, {QString::fromStdU16String(file.u16string())});
  ASSERT_TRUE(run.waitForFinished(30000));
  const QStringList rows = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 2);  // two heading lines, then one a font
  int fonts = 0;
  for (qsizetype i = 2; i < rows.size(); ++i) {
    ++fonts;
    // Columns: name, type, encoding, emb, sub, uni, object, generation.
    const QStringList cells = rows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(cells.size(), 7) << rows[i].toStdString();
    // Counted from the end because a font type may contain a space, as "CID TrueType" does, which
    // shifts cells counted from the left. The last five are emb, sub, uni, object and generation.
    EXPECT_EQ(cells[cells.size() - 5], QStringLiteral("yes")) << rows[i].toStdString();
    EXPECT_EQ(cells[cells.size() - 3], QStringLiteral("yes")) << rows[i].toStdString();  // text extractable
  }
  EXPECT_GE(fonts, 2);  // the body's sans serif and the headings' serif
}

TEST_F(PrintPdf, LogoDrawnAtTheTopLeftOnlyWhenTheSubscriberHasOne) {
  QImage logo(200, 100, QImage::Format_RGB32);
  logo.fill(QColor(200, 0, 0));
  // 2835 dots per metre x 0.0254 is about 72 per inch, so one pixel of the logo is one point on
  // paper.
  logo.setDotsPerMeterX(2835);  // 72 dpi: natural size 200 x 100 points
  logo.setDotsPerMeterY(2835);
  ASSERT_TRUE(logo.save(dir_.filePath(QStringLiteral("logo5.jpg")), "JPEG"));
  const TInvoice invoice = Invoice(Lines(1, 10.0, {20.0}));

  // Both passes print to the same path with the picture still in the folder, so the second shows
  // that the flag, not the picture's presence, decides.
  for (const bool flag : {true, false}) {
    store_.currentSubscriber.logo = flag;
    const auto file = Path("7.pdf");
    ASSERT_TRUE(Print(file, nullptr, &invoice));
    QPdfDocument doc;
    ASSERT_EQ(doc.load(QString::fromStdU16String(file.u16string())), QPdfDocument::Error::None);
    // Rendering at the page's size in points makes one pixel equal one point, so positions on
    // paper serve directly as pixel coordinates.
    const QSizeF points = doc.pagePointSize(0);
    // Pages render on a transparent ground: lay them on white paper.
    QImage page(points.toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so the pixels can be read straight after.
    QPainter(&page).drawImage(0, 0, doc.render(0, points.toSize()));
    // Inside the logo's 200 x 100 points from the margins (28, 14), and past it.
    const QColor inside = page.pixelColor(28 + 190, 14 + 90);
    // The logo should span x 28 to 228 and y 14 to 114. The inside point (218, 104) is 10 short of
    // its far corner and catches a logo drawn too small; this one (238, 54) is 10 past the right
    // edge and catches one too large.
    const QColor outside = page.pixelColor(28 + 210, 14 + 40);
    if (flag) {
      // Bounds and not exact colours, since JPEG compression may shift the red slightly. White
      // paper has a green of 255, the logo close to 0.
      EXPECT_GT(inside.red(), 150) << "logo missing";
      EXPECT_LT(inside.green(), 60);
    } else {
      EXPECT_GT(inside.green(), 200) << "logo printed without the flag";
    }
    EXPECT_GT(outside.green(), 200) << "logo larger than its natural size";
  }

  // A damaged logo is left out; the document still prints.
  { std::ofstream(Path("logo5.jpg"), std::ios::binary | std::ios::trunc) << "\xFF\xD8 not a picture"; }
  // Set again because the loop ended with the flag off, and the damaged picture would not be
  // tried.
  store_.currentSubscriber.logo = true;
  std::string error;
  EXPECT_TRUE(Print(Path("7.pdf"), nullptr, &invoice, &error)) << error;
  EXPECT_EQ(Read(Path("7.pdf")).pages, 1);
}

}  // namespace
}  // namespace velmora
