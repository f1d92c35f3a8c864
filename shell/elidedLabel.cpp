#include "shell/elidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace velmora {

namespace {
// Room for an ellipsis and a few letters, so that a squeezed label still
// says what it is about.
constexpr int kMinimumCharacters = 8;
}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize full = QLabel::minimumSizeHint();
  const int m = contentsMargins().left() + contentsMargins().right() + 2 * margin();
  const int small = fontMetrics().averageCharWidth() * kMinimumCharacters + m;
  return QSize(qMin(full.width(), small), full.height());
}

QRect ElidedLabel::textRoom() const {
  return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

bool ElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(text()) > textRoom().width(); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect room = textRoom();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), option.palette,
                        isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
  // The whole text as tooltip only while it is cut; a tooltip set by the
  // owner wins.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    if (isElided()) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

}  // namespace velmora
