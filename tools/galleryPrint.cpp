/*
 * Prints one invoice and one proposal of a store to PDF in a temporary folder, then turns the
 * first page of each PDF into a PNG in the output directory. When the store has no invoice, a
 * built-in sample takes its place; when it has no proposal, that document is left out. Each
 * document tried adds one entry, either to the written paths or to the problems, so a failure of
 * the first does not keep the second from being made.
 */
#include "tools/galleryPrint.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <memory>

#include "protocol/vdate.h"
#include "sales/pdf.h"
#include "shell/qtText.h"

namespace velmora {
namespace {

// Twice the page's size in points: sharp enough to read the smallest text.
constexpr int kRenderScale = 2;

TInvoice SampleInvoice(const Store& store) {
  TInvoice invoice;
  invoice.id = 1;
  invoice.number = "1042";
  invoice.status = 1;
  // front() is undefined on an empty list, so emptiness is tested first and the id falls back to
  // 0.
  invoice.client_id = store.clientList.empty() ? 0 : store.clientList.front()->id;
  invoice.day_creation = Today();
  invoice.deadline = Today();
  invoice.ex1 = "Prestations du mois";
  invoice.ex2 = "Merci de votre confiance.";
  invoice.hasJobs = true;
  const struct {
    const char* details;
    int num;
    double amount;
    double vat;
    int discount;
  } lines[] = {
      {"Étude préalable\nVisite du site et relevé des besoins", 1, 450.0, 20.0, 0},
      {"Fourniture de pièces", 12, 18.5, 20.0, 10},
      {"Livres techniques", 3, 32.0, 5.5, 0},
  };
  for (const auto& l : lines) {
    auto line = std::make_unique<TProposalJob>();
    line->details = l.details;
    line->num = l.num;
    line->amount = l.amount;
    line->vat = l.vat;
    // The rows with discount 0 leave both discount fields at their TProposalJob defaults; the
    // second row, with 10, sets them.
    if (l.discount > 0) {
      line->discount_type = 2;
      line->discount_value = l.discount;
    }
    invoice.jobs.push_back(std::move(line));
  }
  return invoice;
}

bool RenderFirstPage(const QString& pdfPath, const QString& pngPath) {
  QPdfDocument doc;
  if (doc.load(pdfPath) != QPdfDocument::Error::None || doc.pageCount() < 1) return false;
  // toSize() rounds to whole pixels: a page of 595 by 842 points gives an image of 1190 by 1684.
  const QSize size = (doc.pagePointSize(0) * kRenderScale).toSize();
  // Pages render on a transparent ground: lay them on white paper.
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  // The unnamed painter is destroyed at the end of this statement, which ends the painting before
  // save() reads the image.
  QPainter(&page).drawImage(0, 0, doc.render(0, size));
  return page.save(pngPath);
}

}  // namespace

void ShootPrintedPages(const Store& store, const std::filesystem::path& dataFolder, const QString& outDir,
                       const QString& prefix, QStringList& written, QStringList& problems) {
  // Deletes the folder and the PDFs in it when the function returns; they are needed only until
  // their page is rendered.
  QTemporaryDir scratch;
  const std::filesystem::path folder(scratch.path().toStdU16String());
  const TfrmPDF pdf(store, dataFolder);
  // Has to live as long as the loop below, because invoice may point at it.
  const TInvoice sample = SampleInvoice(store);
  const TInvoice* invoice = store.invoiceList.empty() ? &sample : store.invoiceList.front().get();
  const TProposal* proposal = store.proposalList.empty() ? nullptr : store.proposalList.front().get();

  // A row fills at most one of the two pointers, and its name goes into both file names. Without a
  // proposal the second row holds two nulls, which the loop skips without reporting a problem.
  const struct {
    const char* name;
    const TProposal* proposal;
    const TInvoice* invoice;
  } documents[] = {{"invoice", nullptr, invoice}, {"proposal", proposal, nullptr}};
  for (const auto& d : documents) {
    if (d.proposal == nullptr && d.invoice == nullptr) continue;
    const std::filesystem::path file = folder / (std::string(d.name) + ".pdf");
    const QString png = outDir + QLatin1Char('/') + prefix + QStringLiteral("-pdf-") + Q(d.name) +
                        QStringLiteral(".png");
    std::string error;
    if (!pdf.PrintDocument(file, d.proposal, d.invoice, &error)) {
      problems << QStringLiteral("cannot print the ") + Q(d.name) + QStringLiteral(": ") + Q(error);
    } else if (!RenderFirstPage(QString::fromStdU16String(file.u16string()), png)) {
      problems << QStringLiteral("cannot render ") + png;
    } else {
      written << png;
    }
  }
}

}  // namespace velmora
