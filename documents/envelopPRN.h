#pragma once
// TfrmEnvelopPRN: the fixed-width listing of a period's documents, shown,
// printed through the print dialog, or saved as a PDF file.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace velmora {

class Store;
struct TFiscalPeriod;

class TfrmEnvelopPRN : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmEnvelopPRN(QWidget* parent = nullptr);

  void BuildListing(const Store& store, const TFiscalPeriod& period);
  QString listing() const;
  void btnPrintClick();
  void btnPdfClick();
  // Writes the listing as a PDF file, whole or not at all; false with the
  // reason.
  bool SavePdf(const QString& path, QString& error) const;

  QPlainTextEdit* RichEdit1 = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnPdf = nullptr;
  QPushButton* btnClose = nullptr;
};

}  // namespace velmora
