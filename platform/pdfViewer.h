#pragma once
// The PDF preview the screens place beside their lists: QtPdf's view with a
// small toolbar (previous and next page, page n / N, zoom out and in, fit to
// width). A screen creates it once in its panel, loads a file, shows and
// hides it.
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <string>

class QAction;
class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QToolBar;

namespace velmora {

class PdfViewer : public QWidget {
  Q_OBJECT

 public:
  // A viewer that fills `panel`. Null when it cannot be created or placed;
  // `viewerMissing` is then set, which start-up turns into its refusal.
  static PdfViewer* CreateIn(QWidget* panel, bool& viewerMissing);

  explicit PdfViewer(QWidget* parent = nullptr);
  ~PdfViewer() override;

  // Shows the file from its first page, fitted to the width, replacing the
  // document shown. False (and nothing shown) when it is not a readable PDF.
  // The file's bytes are kept in memory, so it is not held open: the
  // program may replace or delete it while it is shown.
  bool Load(const QString& path);
  bool Load(const std::string& utf8Path);
  void Clear();
  void Show() { show(); }
  void Hide() { hide(); }

  QString FileName() const { return fileName_; }
  int PageCount() const;
  int CurrentPage() const;  // from 0
  void GoToPage(int page);
  void NextPage();
  void PreviousPage();
  void ZoomIn();
  void ZoomOut();
  void FitWidth();
  bool IsFitWidth() const;
  qreal ZoomFactor() const;

  QAction* PreviousAction() const { return prev_; }
  QAction* NextAction() const { return next_; }
  QAction* ZoomInAction() const { return zoomIn_; }
  QAction* ZoomOutAction() const { return zoomOut_; }
  QAction* FitWidthAction() const { return fitWidth_; }
  QString PageText() const;

 private:
  void SetZoom(qreal factor);
  void UpdateControls();

  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QAction* prev_ = nullptr;
  QAction* next_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* fitWidth_ = nullptr;
  QBuffer* buffer_ = nullptr;
  QByteArray bytes_;
  QString fileName_;
};

}  // namespace velmora
