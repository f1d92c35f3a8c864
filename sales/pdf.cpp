/*
 * Draws an invoice, credit note or proposal as an A4 PDF in memory, then writes the finished bytes
 * to the given path. PrintDocument gets the texts and figures from BuildPrintedDocument, loads the
 * logo if it is usable, and has PageDrawer draw the pages one by one. On each page the header,
 * body and footer set a shared origin first, so their coordinates are relative to their own block.
 * The painter's pen is shared too: whoever changes it puts back the thin black one for the drawing
 * that follows.
 */
#include "sales/pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "documents/imgSize.h"
#include "protocol/saveFile.h"
#include "sales/printLayout.h"
#include "shell/qtText.h"

namespace velmora {
namespace {

// Liberation Sans and Serif have the metrics of Arial and Times, so a page
// lays out the same on Debian (where they are installed) and on Windows
// (where the originals are); both are embedded in the file.
QFont PrintFont(const QStringList& families, QFont::StyleHint hint, double points, bool bold, bool italic) {
  // The first family that is installed is used; the style hint guides the choice when none of them
  // is.
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QFont SansFont(double points, bool bold = false, bool italic = false) {
  return PrintFont({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}, QFont::SansSerif, points, bold,
                   italic);
}

// The table's headings: bold italic Times.
QFont HeadingFont(double points) {
  return PrintFont({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")}, QFont::Serif, points,
                   true, true);
}

const QColor kHeadingColour(0, 0, 128);  // navy
// The right margin is taken to be as wide as the left one.
constexpr double kContentWidth = kPrintPageWidth - 2 * kPrintMarginLeft;
// Room below a text's top for one line at the sizes used here.
constexpr double kLineRoom = 16.0;

// The body's table: its frame, the headings' line and the sixteen rows.
constexpr double kUpperLabelY = 4.0;
constexpr double kTableTop = 24.0;
constexpr double kHeadingsBottom = 42.0;
constexpr double kHeadingsRule = 45.0;
constexpr double kFirstRowY = 48.0;
constexpr double kRowHeight = 22.0;
constexpr double kRowTextOffset = 6.0;
// Follows the row count: with sixteen rows it is 48 + 16 * 22 + 4 = 404, which puts the lower
// label at 410.
constexpr double kTableBottom = kFirstRowY + kPrintRowsPerPage * kRowHeight + 4.0;
constexpr double kLowerLabelY = kTableBottom + 6.0;
constexpr double kTableLeft = 2.0;
constexpr double kTableRight = 533.0;  // the totals box's right edge
constexpr double kDesignationX = 10.0;
constexpr double kDesignationWidth = 268.0;
constexpr double kPageNumberWidth = 60.0;

// The totals box's figures: amounts end at one edge, the rates at the box's.
constexpr double kTotalsBoxX = 310.0;
constexpr double kTotalsAmountRight = 470.0;
constexpr double kTotalsRateRight = kTotalsBoxX + kTotalsBoxWidth - 6.0;

// Keeps references to the painter, document and logo, so all three must outlive it. Text, Rect and
// Line add origin_ to their coordinates, so a block has to set it before its first call.
class PageDrawer {
 public:
  PageDrawer(QPainter& painter, const PrintedDocument& doc, const QImage& logo, std::optional<LogoSize> logoSize)
      : p_(painter), doc_(doc), logo_(logo), logoSize_(logoSize) {}

  void Page(int page) {
    Header(QPointF(kPrintMarginLeft, kPrintMarginTop));
    Body(QPointF(kPrintMarginLeft, kPrintMarginTop + kPrintHeaderHeight), page);
    Footer(QPointF(kPrintMarginLeft, kPrintPageHeight - kPrintMarginTop - kPrintFooterHeight));
  }

 private:
  void Text(double x, double y, std::string_view text, const QFont& font, double width = 0.0,
            Qt::Alignment align = Qt::AlignLeft, bool wrap = false, double height = kLineRoom) {
    // An empty text leaves the painter untouched, even its font, so callers can pass optional
    // fields without checking them.
    if (text.empty()) return;
    p_.setFont(font);
    const double w = width > 0.0 ? width : kContentWidth;
    // For right-aligned text x is the right edge: x 470 with width 100 fills 370 to 470. For
    // left-aligned and centred text x is the left edge.
    const double left = align.testFlag(Qt::AlignRight) ? x - w : x;
    int flags = align.toInt() | Qt::AlignTop;
    if (wrap) flags |= Qt::TextWordWrap;
    p_.drawText(QRectF(origin_.x() + left, origin_.y() + y, w, height), flags, Q(text));
  }

  // One line that must stay whole and inside its width (the company's
  // identity, the labels): a longer text is set smaller rather than cut or
  // run off the page.
  void FittedText(double x, double y, std::string_view text, QFont font, double width,
                  Qt::Alignment align = Qt::AlignLeft) {
    if (text.empty()) return;
    constexpr double kSmallestPoints = 5.0;
    // Measured for the painter's own device, because metrics for the screen's resolution would not
    // match the page's units.
    const double advance = QFontMetricsF(font, p_.device()).horizontalAdvance(Q(text));
    // The size shrinks in proportion, with 2 % to spare because glyph widths do not scale exactly.
    // An 8 point text 600 wide in a width of 500 gets 8 * 500 / 600 * 0.98, about 6.5 points. It
    // never goes below 5 points.
    if (advance > width)
      font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() * width / advance * 0.98));
    Text(x, y, text, font, width, align);
  }

  void Rect(double x, double y, double w, double h) {
    p_.drawRect(QRectF(origin_.x() + x, origin_.y() + y, w, h));
  }

  void Line(double x1, double y1, double x2, double y2) {
    p_.drawLine(QPointF(origin_.x() + x1, origin_.y() + y1), QPointF(origin_.x() + x2, origin_.y() + y2));
  }

  void Header(QPointF origin) {
    origin_ = origin;
    // Both tests are needed: the size comes from the file's header, and decoding the image can
    // still fail afterwards.
    if (logoSize_ && !logo_.isNull())
      p_.drawImage(QRectF(origin.x(), origin.y(), logoSize_->width, logoSize_->height), logo_);
    Text(8, 188, doc_.title, SansFont(16, true), 200);
    Text(78, 189, doc_.number, SansFont(12, true), 230);
    Text(317, 190, doc_.placeAndDate, SansFont(9), 220);
    // The contact's frame is drawn even when there is no contact to put in it.
    Rect(310, 68, 219, 92);
    if (!doc_.hasContact) return;
    // A long name may wrap: its box runs from 78 to 78 + 32 = 110, where the first address line
    // starts.
    Text(316, 78, doc_.contactName, SansFont(9, true), 207, Qt::AlignLeft, true, 32);
    const double rows[] = {110, 122, 134};
    // The limit of three keeps the index inside the array of row positions.
    for (size_t i = 0; i < doc_.contactLines.size() && i < 3; ++i)
      Text(316, rows[i], doc_.contactLines[i], SansFont(9), 207);
  }

  void Body(QPointF origin, int page) {
    origin_ = origin;
    FittedText(9, kUpperLabelY, doc_.upperLabel, SansFont(12, true), kTableRight - 9);
    Rect(kTableLeft, kTableTop, kTableRight - kTableLeft, kTableBottom - kTableTop);

    // The same column list places the headings here and the values below, so both move together
    // when the discount column is absent.
    const std::vector<PrintColumn> columns = PrintColumns(doc_.withDiscount);
    p_.setPen(kHeadingColour);
    p_.setFont(HeadingFont(12));
    // Bottom alignment in a box of equal height lets this 12 point heading and the 10 point ones
    // beside it end at the same level.
    p_.drawText(QRectF(origin.x() + 9, origin.y() + kTableTop, 250, kHeadingsBottom - kTableTop),
                Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Désignation"));
    p_.setFont(HeadingFont(10));
    for (const PrintColumn& c : columns)
      p_.drawText(QRectF(origin.x() + c.headingX, origin.y() + kTableTop, 80, kHeadingsBottom - kTableTop),
                  Qt::AlignLeft | Qt::AlignBottom, Q(c.heading));
    // Text takes the pen's colour as well, so without this reset the rows and the footer would
    // come out navy.
    p_.setPen(QPen(Qt::black, 0.5));
    Line(kTableLeft, kHeadingsRule, kTableRight, kHeadingsRule);

    // Pages count from zero: with sixteen rows a page, page 1 starts at row 16.
    const int first = page * kPrintRowsPerPage;
    for (int i = 0; i < kPrintRowsPerPage; ++i) {
      const int row = first + i;
      // The first test ends the table at the document's last row, the second keeps the index
      // inside the stored rows.
      if (row >= doc_.gridRows || row >= static_cast<int>(doc_.grid.rows.size())) break;
      const LinesGridRow& cells = doc_.grid.rows[static_cast<size_t>(row)];
      // Row tops are 22 apart and the text sits 6 lower: 54 for the first row, 76 for the second.
      const double y = kFirstRowY + i * kRowHeight + kRowTextOffset;
      // A long detail line wraps into the blank row left below it.
      Text(kDesignationX, y, cells[kColLabel], SansFont(8), kDesignationWidth, Qt::AlignLeft, true,
           2 * kRowHeight - kRowTextOffset);
      // source is the column's index in the grid's row, so the printed order need not be the
      // grid's order.
      for (const PrintColumn& c : columns) Text(c.valueX, y, cells[c.source], SansFont(8), 60);
    }

    // The label's width stops short of the page number on the same line: 533 - 9 - 60 = 464.
    FittedText(9, kLowerLabelY, doc_.lowerLabel, SansFont(9, true), kTableRight - 9 - kPageNumberWidth);
    // A reader of a loose sheet knows where it belongs.
    if (doc_.pages > 1)
      Text(kTableRight, kLowerLabelY, "Page " + std::to_string(page + 1) + " / " + std::to_string(doc_.pages),
           SansFont(8), kPageNumberWidth, Qt::AlignRight);
  }

  void Footer(QPointF origin) {
    origin_ = origin;
    Rect(2, 1, 296, 76);
    Text(8, 4, "Coordonnées bancaires", SansFont(10, true), 280);
    double y = 18;
    // The frame ends at 77. With four rows the last one starts at 18 + 3 * 9.5 = 46.5, with the
    // IBAN and SWIFT rows at 65.5, so both cases fit.
    for (const PrintTextRow& row : doc_.bankRows) {
      Text(8, y, row.caption, SansFont(8), 128);
      Text(138, y, row.value, SansFont(8), 158);
      y += 9.5;
    }

    Text(8, 80, doc_.vatMention.caption, SansFont(8), 290);
    Text(8, 89, doc_.vatMention.value, SansFont(8), 290);
    Text(8, 97, doc_.paymentTerms.caption, SansFont(8), 128);
    Text(138, 97, doc_.paymentTerms.value, SansFont(8), 158);

    const TotalsBox& totals = doc_.totals;
    Rect(kTotalsBoxX, 1, kTotalsBoxWidth, totals.height);
    // Each block takes two lines: the base at block.y, and 10 lower its VAT with the rate. For a
    // block at 5 these are 5 and 15.
    for (const TotalsBlock& block : totals.blocks) {
      Text(316, block.y, "Total HT (€)", SansFont(8));
      Text(kTotalsAmountRight, block.y, FormatFixed2(block.base), SansFont(8), 100, Qt::AlignRight);
      Text(316, block.y + 10, "Total TVA", SansFont(8, false, true));
      Text(kTotalsAmountRight, block.y + 10, FormatFixed2(block.vat), SansFont(8, false, true), 100,
           Qt::AlignRight);
      Text(kTotalsRateRight, block.y + 10, FormatFixed2(block.rate) + " %", SansFont(8, false, true), 50,
           Qt::AlignRight);
    }
    Text(316, totals.ttcY, "Total TTC (€)", SansFont(9, true));
    Text(kTotalsAmountRight, totals.ttcY, FormatFixed2(totals.ttc), SansFont(9, true), 100, Qt::AlignRight);

    // Only the rule above the company's lines is thicker; the pen goes back to 0.5 straight after
    // it.
    p_.setPen(QPen(Qt::black, 0.75));
    Line(0, 118, kContentWidth, 118);
    p_.setPen(QPen(Qt::black, 0.5));
    FittedText(0, 123, doc_.companyLine1, SansFont(8), kContentWidth, Qt::AlignHCenter);
    FittedText(0, 134, doc_.companyLine2, SansFont(8), kContentWidth, Qt::AlignHCenter);
  }

  QPainter& p_;
  const PrintedDocument& doc_;
  const QImage& logo_;
  std::optional<LogoSize> logoSize_;
  QPointF origin_;
};

void SetError(std::string* error, std::string text) {
  // The message is optional: with a null pointer it is dropped and the caller has only the
  // returned false.
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

// The store is kept by reference and must outlive this object; the folder is the object's own
// copy.
TfrmPDF::TfrmPDF(const Store& store, std::filesystem::path dataFolder)
    : store_(store), dataFolder_(std::move(dataFolder)) {}

bool TfrmPDF::PrintDocument(const std::filesystem::path& path, const TProposal* proposal, const TInvoice* invoice,
                            std::string* error) const {
  // The texts and figures are gathered once, before any drawing, so all pages show the same state
  // of the store.
  const std::optional<PrintedDocument> doc = BuildPrintedDocument(store_, proposal, invoice);
  if (!doc) {
    SetError(error, "Aucun devis ni aucune facture à imprimer.");
    return false;
  }

  // Any fault with the logo only leaves it out.
  QImage logo;
  std::optional<LogoSize> logoSize;
  if (doc->wantsLogo) {
    const std::filesystem::path file = dataFolder_ / ("logo" + std::to_string(doc->subscriberId) + ".jpg");
    std::error_code ec;
    // The error_code overload reports a missing or unreachable file as false instead of throwing,
    // and printing goes on without the logo.
    if (std::filesystem::is_regular_file(file, ec)) {
      const std::optional<JpegSize> pixels = ReadJpegSize(file);
      const std::optional<JfifDensity> density = ReadJfifDensity(file);
      // Both the pixel size and the density are needed to work out a printed size. If either is
      // missing, logoSize stays empty and the image is not even loaded.
      if (pixels && density)
        logoSize = LogoPrintSize(pixels->width, pixels->height, density->horizontal, density->vertical);
      // Going through UTF-16 keeps accented characters in the folder's path intact on Windows.
      if (logoSize) logo.load(QString::fromStdU16String(file.u16string()));
    }
  }

  // The page is drawn in memory and the file replaced only once it is whole.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner scope ends the painter before the writer it draws on, and both before the buffer
    // is closed and its bytes are read.
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, and with zero margins the origin is the sheet's
    // corner. The layout's constants rely on both.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
      SetError(error, "Le fichier PDF n'a pas pu être préparé.");
      return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    PageDrawer drawer(painter, *doc, logo, logoSize);
    for (int page = 0; page < doc->pages; ++page) {
      // The writer already starts on a first page; calling this for page 0 too would put a blank
      // sheet in front.
      if (page > 0) writer.newPage();
      // Each page starts from the thin black pen and no brush, so the frames are outlines and do
      // not cover what lies under them.
      painter.setPen(QPen(Qt::black, 0.5));
      painter.setBrush(Qt::NoBrush);
      drawer.Page(page);
    }
    // Ending the painter completes the PDF in the buffer; the bytes are not a whole file before
    // this.
    painter.end();
  }
  buffer.close();

  std::string why;
  // The length is passed explicitly because PDF data can contain zero bytes.
  if (!WriteFileWhole(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why)) {
    SetError(error, "Le fichier PDF n'a pas pu être enregistré : " + why);
    return false;
  }
  return true;
}

}  // namespace velmora
