#include "shell/ribbon.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shell/icons/iconSet.h"
#include "shell/styles.h"

namespace velmora {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// Two display lines for every large button, so that icons line up across a
// group whatever the caption's length: long captions break at the blank (or
// slash) nearest their middle, short ones get an empty second line.
QString WrapCaption(const QString& caption) {
  if (caption.size() <= 11) return caption + QLatin1Char('\n');
  int best = -1;
  const int mid = static_cast<int>(caption.size()) / 2;
  for (int i = 1; i + 1 < caption.size(); ++i) {
    const QChar c = caption.at(i);
    if (c != QLatin1Char(' ') && c != QLatin1Char('/')) continue;
    if (best < 0 || qAbs(i - mid) < qAbs(best - mid)) best = i;
  }
  if (best < 0) return caption + QLatin1Char('\n');
  if (caption.at(best) == QLatin1Char('/')) return caption.left(best + 1) + QLatin1Char('\n') + caption.mid(best + 1);
  return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

void AddSeparator(QWidget* page, QHBoxLayout* row) {
  auto* sep = new QFrame(page);
  sep->setObjectName(QStringLiteral("RibbonGroupSeparator"));
  sep->setFixedWidth(1);
  sep->setAttribute(Qt::WA_StyledBackground);
  row->addSpacing(3);
  row->addWidget(sep);
}

}  // namespace

RibbonButton::RibbonButton(const QString& name, const QString& iconName, int tag, bool large, QWidget* parent)
    : QToolButton(parent), iconName_(iconName), tag_(tag), large_(large) {
  setObjectName(large ? QStringLiteral("RibbonButton") : QStringLiteral("RibbonSmallButton"));
  setProperty("controlName", name);
  setAccessibleName(name);
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  if (large) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(kLargeIcon, kLargeIcon));
  } else {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kSmallIcon, kSmallIcon));
  }
}

void RibbonButton::setCaption(const QString& caption) {
  caption_ = caption;
  setText(large_ ? WrapCaption(caption) : caption);
  updateGeometry();
}

void RibbonButton::applyStyle(const ShellStyle& style) {
  if (!iconName_.isEmpty()) setIcon(ShellIcon(iconName_, style));
}

QSize RibbonButton::sizeHint() const {
  QSize s = QToolButton::sizeHint();
  if (large_) {
    s.setWidth(qMax(s.width() + 10, 62));
    s.setHeight(qMax(s.height(), 70));
  } else {
    s.setHeight(qMax(s.height(), 24));
    s.setWidth(s.width() + 6);
  }
  return s;
}

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RibbonGroup"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 2);
  outer->setSpacing(2);
  content_ = new QHBoxLayout;
  content_->setSpacing(2);
  content_->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(content_, 1);
  caption_ = new QLabel(caption, this);
  caption_->setObjectName(QStringLiteral("RibbonGroupCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setTextFormat(Qt::PlainText);
  QFont f = caption_->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  caption_->setFont(f);
  outer->addWidget(caption_);
}

void RibbonGroup::addWidget(QWidget* w) { content_->addWidget(w, 0, Qt::AlignTop); }

void RibbonGroup::addColumn(const QList<QWidget*>& widgets) {
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  col->setContentsMargins(4, 2, 4, 0);
  for (QWidget* w : widgets) col->addWidget(w, 0, Qt::AlignLeft);
  col->addStretch(1);
  content_->addLayout(col);
}

void RibbonGroup::setCaption(const QString& caption) { caption_->setText(caption); }
QString RibbonGroup::caption() const { return caption_->text(); }

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ribbon"));
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  tabStrip_ = new QWidget(this);
  tabStrip_->setObjectName(QStringLiteral("RibbonTabStrip"));
  tabStrip_->setAttribute(Qt::WA_StyledBackground);
  auto* strip = new QHBoxLayout(tabStrip_);
  strip->setContentsMargins(6, 4, 6, 0);
  strip->setSpacing(2);

  app_ = new QToolButton(tabStrip_);
  app_->setObjectName(QStringLiteral("AdvShapeButton1"));
  app_->setAutoRaise(true);
  app_->setIconSize(QSize(26, 26));
  app_->setFixedSize(32, 32);
  app_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  app_->installEventFilter(this);
  strip->addWidget(app_, 0, Qt::AlignVCenter);
  strip->addSpacing(6);

  tabsLayout_ = new QHBoxLayout;
  tabsLayout_->setSpacing(1);
  tabsLayout_->setContentsMargins(0, 0, 0, 0);
  strip->addLayout(tabsLayout_);
  strip->addStretch(1);

  caption_ = new QLabel(tabStrip_);
  caption_->setObjectName(QStringLiteral("RibbonCaption"));
  caption_->setTextFormat(Qt::PlainText);
  strip->addWidget(caption_, 0, Qt::AlignVCenter);
  strip->addStretch(1);

  help_ = new QToolButton(tabStrip_);
  help_->setObjectName(QStringLiteral("RibbonHelp"));
  help_->setAutoRaise(true);
  help_->setIconSize(QSize(20, 20));
  help_->setCursor(Qt::PointingHandCursor);
  help_->setToolTip(QStringLiteral("Aide"));
  connect(help_, &QToolButton::clicked, this, &Ribbon::helpClicked);
  strip->addWidget(help_, 0, Qt::AlignVCenter);
  outer->addWidget(tabStrip_);

  tabGroup_ = new QButtonGroup(this);
  tabGroup_->setExclusive(true);
  connect(tabGroup_, &QButtonGroup::idClicked, this, [this](int id) { setCurrentPage(id); });

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("RibbonPages"));
  pages_->setAttribute(Qt::WA_StyledBackground);
  outer->addWidget(pages_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int Ribbon::addPage(const QString& caption) {
  const int index = pages_->count();
  auto* tab = new QToolButton(tabStrip_);
  tab->setObjectName(QStringLiteral("RibbonTab"));
  tab->setText(caption);
  tab->setCheckable(true);
  tab->setAutoRaise(true);
  tab->setCursor(Qt::PointingHandCursor);
  tabGroup_->addButton(tab, index);
  tabsLayout_->addWidget(tab, 0, Qt::AlignBottom);
  tabs_.append(tab);

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("RibbonPage"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(0);
  pages_->addWidget(page);
  if (index == 0) tab->setChecked(true);
  return index;
}

RibbonGroup* Ribbon::addGroup(int pageIndex, const QString& caption) {
  QWidget* page = pages_->widget(pageIndex);
  auto* row = static_cast<QHBoxLayout*>(page->layout());
  if (row->count() > 0) {
    AddSeparator(page, row);
    row->addSpacing(3);
  }
  auto* group = new RibbonGroup(caption, page);
  row->addWidget(group);
  return group;
}

void Ribbon::finishPage(int pageIndex) {
  QWidget* page = pages_->widget(pageIndex);
  auto* row = static_cast<QHBoxLayout*>(page->layout());
  AddSeparator(page, row);
  row->addStretch(1);
}

RibbonButton* Ribbon::addButton(RibbonGroup* group, const QString& name, const QString& caption,
                                const QString& icon, int tag, const QString& hint, bool large) {
  auto* b = new RibbonButton(name, icon, tag, large, group);
  b->setCaption(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  group->addWidget(b);
  buttons_.append(b);
  return b;
}

int Ribbon::pageCount() const { return pages_->count(); }
int Ribbon::currentPage() const { return pages_->currentIndex(); }

void Ribbon::setCurrentPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  if (QAbstractButton* t = tabGroup_->button(index)) t->setChecked(true);
  if (index == pages_->currentIndex()) return;
  pages_->setCurrentIndex(index);
  emit currentChanged(index);
}

void Ribbon::setPageEnabled(int index, bool enabled) {
  if (index < 0 || index >= tabs_.size()) return;
  tabs_[index]->setEnabled(enabled);
  pages_->widget(index)->setEnabled(enabled);
}

bool Ribbon::isPageEnabled(int index) const {
  return index >= 0 && index < tabs_.size() && tabs_[index]->isEnabled();
}

void Ribbon::setPageCaption(int index, const QString& caption) {
  if (index >= 0 && index < tabs_.size()) tabs_[index]->setText(caption);
}

QString Ribbon::pageCaption(int index) const {
  return index >= 0 && index < tabs_.size() ? tabs_[index]->text() : QString();
}

QToolButton* Ribbon::pageTab(int index) const {
  return index >= 0 && index < tabs_.size() ? tabs_[index] : nullptr;
}

void Ribbon::setCaption(const QString& caption) { caption_->setText(caption); }
QString Ribbon::caption() const { return caption_->text(); }

RibbonButton* Ribbon::button(const QString& name) const {
  for (RibbonButton* b : buttons_)
    if (b->property("controlName").toString() == name) return b;
  return nullptr;
}

void Ribbon::applyStyle(const ShellStyle& style) {
  for (RibbonButton* b : buttons_) b->applyStyle(style);
  help_->setIcon(ShellIcon(QStringLiteral("help"), style));
  app_->setIcon(ShellIcon(QStringLiteral("app"), style));
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == app_ && event->type() == QEvent::MouseButtonDblClick) {
    emit appButtonDoubleClicked();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
