#include "shell/whatsNew.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "platform/fileIo.h"
#include "platform/rtf.h"
#include "protocol/cp1252.h"

namespace velmora {

namespace {
// Far above any real notes; a larger file is not shown.
constexpr std::size_t kMaxNotesBytes = 8u << 20;
}  // namespace

TfrmWhatsNew::TfrmWhatsNew(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("frmWhatsNew"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(28);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 80));
  setGraphicsEffect(shadow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setAutoFillBackground(true);
  bar->setBackgroundRole(QPalette::Highlight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 6, 6, 6);
  lblHeader = new QLabel(bar);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  lblHeader->setForegroundRole(QPalette::HighlightedText);
  QFont f = lblHeader->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  lblHeader->setFont(f);
  row->addWidget(lblHeader, 1);
  btnClose = new QToolButton(bar);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoRaise(true);
  btnClose->setText(QStringLiteral("\u2715"));
  btnClose->setForegroundRole(QPalette::HighlightedText);
  row->addWidget(btnClose);
  layout->addWidget(bar);

  RichEdit1 = new QTextBrowser(this);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setFrameShape(QFrame::NoFrame);
  RichEdit1->setOpenLinks(false);
  RichEdit1->document()->setDocumentMargin(14);
  layout->addWidget(RichEdit1, 1);
  connect(btnClose, &QToolButton::clicked, this, &QWidget::hide);
  // Escape closes the card from anywhere in the window while it shows (a
  // shortcut of a hidden widget never fires).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
  hide();
}

bool TfrmWhatsNew::LoadFile(const QString& path) {
  std::string bytes, error;
  if (!ReadWholeFile(path.toStdString(), bytes, kMaxNotesBytes, error)) return false;
  std::string html;
  if (RtfToHtml(bytes, html, error)) {
    RichEdit1->setHtml(QString::fromStdString(html));
    return true;
  }
  // Notes that are not RTF (plain text, an empty file) are shown as they
  // are, as a rich-text control shows them: UTF-8 when they are, else the
  // 8-bit text of Windows.
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string utf8 = IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
  RichEdit1->setPlainText(QString::fromStdString(utf8));
  return true;
}

void TfrmWhatsNew::SetHeader(const QString& header) { lblHeader->setText(header); }

void TfrmWhatsNew::ShowAt(const QSize& size, int margin) {
  resize(size);
  const QWidget* p = parentWidget();
  const int left = p ? p->width() - size.width() - margin : 0;
  const int top = p ? p->height() - size.height() - margin : 0;
  move(qMax(0, left), qMax(0, top));
  show();
  raise();
}

}  // namespace velmora
