/*
 * Shows a PDF from a copy in memory, using Qt's PDF document and view under a small toolbar. Load
 * reads the file into bytes_, wraps them in buffer_ and hands that to document_, so these three
 * must be released in the reverse order, which Clear does. Page and zoom changes, whether from the
 * toolbar, the view or a caller, end in UpdateControls, which recomputes the label and the buttons
 * from the current state.
 */
#include "platform/pdfViewer.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {
namespace {

constexpr qreal kZoomStep = 1.25;
// SetZoom clamps to these limits, and UpdateControls disables the zoom buttons once they are
// reached.
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
// A preview is of documents and invoices; anything larger is not one.
constexpr qint64 kMaxPdfBytes = qint64(512) << 20;

}  // namespace

// viewerMissing is written only on failure, so the caller must set it to false beforehand. The
// panel owns the returned viewer through Qt's parent link.
PdfViewer* PdfViewer::CreateIn(QWidget* panel, bool& viewerMissing) {
  if (!panel) {
    viewerMissing = true;
    return nullptr;
  }
  auto* viewer = new PdfViewer(panel);
  QLayout* layout = panel->layout();
  if (!layout) {
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    layout = box;
  }
  layout->addWidget(viewer);
  // Adding to a layout can give the widget another parent, so the viewer is kept only if it really
  // ended up in the panel.
  if (viewer->parentWidget() != panel) {
    delete viewer;
    viewerMissing = true;
    return nullptr;
  }
  return viewer;
}

PdfViewer::PdfViewer(QWidget* parent) : QWidget(parent) {
  document_ = new QPdfDocument(this);
  view_ = new QPdfView(this);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  view_->setDocument(document_);

  toolbar_ = new QToolBar(this);
  toolbar_->setIconSize(QSize(16, 16));
  QStyle* st = style();
  prev_ = toolbar_->addAction(st->standardIcon(QStyle::SP_ArrowUp), tr("Page précédente"));
  next_ = toolbar_->addAction(st->standardIcon(QStyle::SP_ArrowDown), tr("Page suivante"));
  pageLabel_ = new QLabel(toolbar_);
  pageLabel_->setMinimumWidth(60);
  pageLabel_->setAlignment(Qt::AlignCenter);
  toolbar_->addWidget(pageLabel_);
  toolbar_->addSeparator();
  zoomOut_ = toolbar_->addAction(QStringLiteral("−"));
  zoomOut_->setToolTip(tr("Zoom arrière"));
  zoomIn_ = toolbar_->addAction(QStringLiteral("+"));
  zoomIn_->setToolTip(tr("Zoom avant"));
  fitWidth_ = toolbar_->addAction(tr("Largeur"));
  fitWidth_->setToolTip(tr("Ajuster à la largeur"));
  fitWidth_->setCheckable(true);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(toolbar_);
  box->addWidget(view_, 1);

  connect(prev_, &QAction::triggered, this, &PdfViewer::PreviousPage);
  connect(next_, &QAction::triggered, this, &PdfViewer::NextPage);
  connect(zoomIn_, &QAction::triggered, this, &PdfViewer::ZoomIn);
  connect(zoomOut_, &QAction::triggered, this, &PdfViewer::ZoomOut);
  connect(fitWidth_, &QAction::triggered, this, &PdfViewer::FitWidth);
  // Scrolling changes the page without passing through GoToPage, so the label and the arrows
  // follow the navigator's signal.
  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          &PdfViewer::UpdateControls);
  connect(view_, &QPdfView::zoomModeChanged, this, &PdfViewer::UpdateControls);
  connect(view_, &QPdfView::zoomFactorChanged, this, &PdfViewer::UpdateControls);
  // Sets the empty state at once: no label, with the actions disabled until a document is loaded.
  UpdateControls();
}

PdfViewer::~PdfViewer() {
  // The document reads from the buffer until it is closed.
  view_->setDocument(nullptr);
  // The base class deletes the child objects only after this body and after the members, bytes_
  // included, are destroyed; closing here ends the reading while the bytes still exist.
  document_->close();
}

bool PdfViewer::Load(const std::string& utf8Path) {
  return Load(QString::fromUtf8(utf8Path.data(), static_cast<qsizetype>(utf8Path.size())));
}

bool PdfViewer::Load(const QString& path) {
  // The previous document goes first, so any failure below leaves the viewer empty instead of
  // showing the old file.
  Clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPdfBytes) return false;
  bytes_ = file.readAll();
  file.close();
  if (bytes_.isEmpty()) return false;
  // The buffer points at bytes_ without copying, so bytes_ must not change until buffer_ is
  // deleted.
  buffer_ = new QBuffer(&bytes_, this);
  buffer_->open(QIODevice::ReadOnly);
  document_->load(buffer_);
  // A buffer holds the whole file, so the load ends within the call.
  if (document_->status() != QPdfDocument::Status::Ready || document_->pageCount() <= 0) {
    Clear();
    return false;
  }
  fileName_ = path;
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  view_->pageNavigator()->jump(0, QPointF(), 0);
  UpdateControls();
  return true;
}

void PdfViewer::Clear() {
  // The order matters: the document stops reading, then the buffer goes, then the bytes it pointed
  // to. It also works when nothing is loaded, as buffer_ is then null.
  document_->close();
  if (buffer_) {
    buffer_->close();
    delete buffer_;
    buffer_ = nullptr;
  }
  bytes_.clear();
  fileName_.clear();
  UpdateControls();
}

int PdfViewer::PageCount() const {
  // Reporting 0 unless the document is ready lets the other methods use the count alone as their
  // test for a document.
  return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
}

int PdfViewer::CurrentPage() const { return view_->pageNavigator()->currentPage(); }

void PdfViewer::GoToPage(int page) {
  const int count = PageCount();
  if (count == 0) return;
  // Clamping lets NextPage and PreviousPage pass a page just outside the range: on the last page
  // of 3, page 3 becomes 2.
  page = std::clamp(page, 0, count - 1);
  view_->pageNavigator()->jump(page, QPointF(), view_->zoomFactor());
  UpdateControls();
}

void PdfViewer::NextPage() { GoToPage(CurrentPage() + 1); }
void PdfViewer::PreviousPage() { GoToPage(CurrentPage() - 1); }

void PdfViewer::SetZoom(qreal factor) {
  // The view applies its zoom factor only in Custom mode, so this also ends fit to width.
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(std::clamp(factor, kMinZoom, kMaxZoom));
  UpdateControls();
}

// From 7.0 a step asks for 8.75, which SetZoom cuts to 8.0.
void PdfViewer::ZoomIn() { SetZoom(view_->zoomFactor() * kZoomStep); }
void PdfViewer::ZoomOut() { SetZoom(view_->zoomFactor() / kZoomStep); }

void PdfViewer::FitWidth() {
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  UpdateControls();
}

bool PdfViewer::IsFitWidth() const { return view_->zoomMode() == QPdfView::ZoomMode::FitToWidth; }
qreal PdfViewer::ZoomFactor() const { return view_->zoomFactor(); }

QString PdfViewer::PageText() const { return pageLabel_->text(); }

void PdfViewer::UpdateControls() {
  const int count = PageCount();
  // The navigator's page is clamped so that the label and arrows stay within the document. Page 0
  // of 3 shows "1 / 3" with only the next arrow enabled.
  const int page = count > 0 ? std::clamp(CurrentPage(), 0, count - 1) : 0;
  pageLabel_->setText(count > 0 ? QStringLiteral("%1 / %2").arg(page + 1).arg(count) : QString());
  prev_->setEnabled(count > 0 && page > 0);
  next_->setEnabled(count > 0 && page < count - 1);
  zoomIn_->setEnabled(count > 0 && view_->zoomFactor() < kMaxZoom);
  zoomOut_->setEnabled(count > 0 && view_->zoomFactor() > kMinZoom);
  fitWidth_->setEnabled(count > 0);
  // Set from the view's real mode, because clicking a checkable action toggles its mark by itself,
  // even when the view was already fitted.
  fitWidth_->setChecked(IsFitWidth());
}

}  // namespace velmora
