/*
 * Shows a period's document listing in a read-only, fixed-width text box and sends that same text
 * to a printer or into a PDF file. BuildListing has to run first: printing and saving both take
 * the text box's document, not the store, so what comes out is what was on screen even if the
 * store has changed since. A finished print closes the dialog, while saving a PDF leaves it open.
 */
#include "documents/envelopPRN.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

#include "documents/envelopUtils.h"
#include "documents/envelopWidgets.h"
#include "protocol/saveFile.h"
#include "shell/langDesc.h"

namespace velmora {

namespace {

constexpr MessagePair kSavePdf{"Save as PDF", "Enregistrer en PDF"};
constexpr MessagePair kClose{"Close", "Fermer"};


}  // namespace

TfrmEnvelopPRN::TfrmEnvelopPRN(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmEnvelopPRN"));
  setWindowTitle(QStringLiteral("Envelop print preview"));
  RichEdit1 = new QPlainTextEdit(this);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  // The rows are columns made of spaces, so a wrapped row would break the alignment; long rows
  // scroll sideways instead.
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Courier New"), 13);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // QFontInfo describes the font really found, not the one asked for. On a system without a
  // fixed-pitch match the columns would drift, so the system's own fixed font takes over, with the
  // size set again because the new font brings its own.
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont), font.setPointSize(13);
  RichEdit1->setFont(font);
  RichEdit1->setAccessibleName(windowTitle());

  btnPrint = new QPushButton(QStringLiteral("Print"), this);
  btnPdf = new QPushButton(QUtf8(Tr(kSavePdf)), this);
  btnClose = new QPushButton(QUtf8(Tr(kClose)), this);
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnPdf, &QPushButton::clicked, this, [this] { btnPdfClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  QHBoxLayout* buttons = DialogButtonRow({btnPrint, btnPdf, btnClose});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RichEdit1, 1);
  layout->addLayout(buttons);
  resize(1000, 600);
}

// Replaces the whole text, so it can be called again for another period. The language is read at
// the time of the call; a later change of language does not alter a listing already shown.
void TfrmEnvelopPRN::BuildListing(const Store& store, const TFiscalPeriod& period) {
  QStringList lines;
  for (const std::string& line : EnvelopeListingLines(store, period, LanguageIndex())) lines << QUtf8(line);
  RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TfrmEnvelopPRN::listing() const { return RichEdit1->toPlainText(); }

void TfrmEnvelopPRN::btnPrintClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  // Cancelling the print dialog leaves the preview open, with nothing printed.
  if (dialog.exec() != QDialog::Accepted) return;
  RichEdit1->document()->print(&printer);
  accept();
}

void TfrmEnvelopPRN::btnPdfClick() {
  const QString path =
      QFileDialog::getSaveFileName(this, QUtf8(Tr(kSavePdf)), QStringLiteral("enveloppe.pdf"), QStringLiteral("PDF (*.pdf)"));
  // An empty path means that the file dialog was cancelled, which is not an error and gets no
  // message.
  if (path.isEmpty()) return;
  QString error;
  if (!SavePdf(path, error)) QMessageBox::warning(this, windowTitle(), error);
}

// The PDF is made in memory first and written to disk in one go, so the target file is not touched
// while the pages are being drawn. `error` is set only when the write fails.
bool TfrmEnvelopPRN::SavePdf(const QString& path, QString& error) const {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the writer's life before the buffer is closed and read, so nothing can
    // still be writing to it.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setTitle(QStringLiteral("Envelop print preview"));
    // A copy is printed, so that setting the font does not touch the document on screen. It has no
    // parent, hence the unique_ptr.
    std::unique_ptr<QTextDocument> doc(RichEdit1->document()->clone());
    doc->setDefaultFont(RichEdit1->font());
    doc->print(&writer);
  }
  buffer.close();
  std::string why;
  // The path goes through UTF-16 so that accented file names do not depend on the system's narrow
  // encoding.
  if (!WriteFileWhole(std::filesystem::path(path.toStdU16String()),
                      std::string_view(buffer.data().constData(), static_cast<size_t>(buffer.data().size())), why)) {
    error = QUtf8(why);
    return false;
  }
  return true;
}

}  // namespace velmora
