#include "shell/wellcome.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/icons/iconSet.h"
#include "shell/styles.h"

namespace velmora {

TfrmWellcome::TfrmWellcome(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmWellcome"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  lblText = new QLabel(this);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblText->setAlignment(Qt::AlignCenter);
  lblText->setWordWrap(true);
  lblText->setTextFormat(Qt::PlainText);
  layout->addStretch(1);
  layout->addWidget(lblText);
  layout->addStretch(1);
}

void TfrmWellcome::SetText(const QString& text) { lblText->setText(text); }
QString TfrmWellcome::Text() const { return lblText->text(); }

void TfrmWellcome::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // A faint mark in the middle, so an empty page reads as "nothing open"
  // rather than as a screen that failed to draw.
  QPainter p(this);
  p.setOpacity(0.07);
  const int side = qMin(180, qMin(width(), height()) / 3);
  const QRect r((width() - side) / 2, (height() - side) / 2, side, side);
  ShellIcon(QStringLiteral("app"), StyleAt(CurrentStyleIndex())).paint(&p, r);
}

}  // namespace velmora
