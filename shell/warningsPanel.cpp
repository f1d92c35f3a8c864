/*
 * Shows the warnings list as a two-column table under a caption bar with a close button. The rows
 * are a snapshot: changing warningList leaves them as they are until Refill runs again. Closing
 * the panel only hides it, so the rows and the list both survive.
 */
#include "shell/warningsPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/icons/iconSet.h"
#include "shell/warnings.h"

namespace velmora {

namespace {

// The icons are built on the first call and then kept. Making them static here, not at namespace
// scope, delays that work until the application object that QIcon needs exists.
QIcon LevelIcon(int kind) {
  static const QIcon warning = ShellIcon(QStringLiteral("warning"));
  static const QIcon error = ShellIcon(QStringLiteral("error"));
  static const QIcon info = ShellIcon(QStringLiteral("info"));
  if (kind == kWarningKindWarning) return warning;
  if (kind == kWarningKindError) return error;
  return info;
}

}  // namespace

TfrmWarning::TfrmWarning(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmWarning"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("WarningCaptionBar"));
  bar->setAutoFillBackground(true);
  bar->setBackgroundRole(QPalette::Mid);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 2, 2, 2);
  caption_ = new QLabel(QStringLiteral("Messages"), bar);
  QFont f = caption_->font();
  f.setBold(true);
  caption_->setFont(f);
  barRow->addWidget(caption_);
  barRow->addStretch(1);
  close_ = new QToolButton(bar);
  close_->setAutoRaise(true);
  close_->setText(QStringLiteral("\u2715"));
  close_->setAccessibleName(QStringLiteral("Close"));
  connect(close_, &QToolButton::clicked, this, &QWidget::hide);
  barRow->addWidget(close_);
  outer->addWidget(bar);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Message Type"), QStringLiteral("Description")});
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setAlternatingRowColors(true);
  ListView1->setWordWrap(false);
  ListView1->header()->setStretchLastSection(true);
  ListView1->header()->resizeSection(0, 150);
  outer->addWidget(ListView1, 1);
  setMinimumHeight(90);
  setMaximumHeight(180);
}

// Old rows go first, so calling this twice never doubles an entry.
void TfrmWarning::Refill() {
  ListView1->clear();
  QList<QTreeWidgetItem*> items;
  for (const TWarning& w : warningList) {
    auto* item = new QTreeWidgetItem;
    item->setIcon(0, LevelIcon(w.kind));
    // The caption is a string_view, which promises no terminating null, so its length is passed
    // along.
    item->setText(0, QString::fromUtf8(WarningLevelCaption(w.kind).data(),
                                       static_cast<qsizetype>(WarningLevelCaption(w.kind).size())));
    item->setText(1, QString::fromStdString(w.text));
    // Word wrap is off and a long message is cut at the column edge; the tooltip gives the full
    // text.
    item->setToolTip(1, QString::fromStdString(w.text));
    items.append(item);
  }
  // The items have no parent until this call. The tree then owns them, and the next clear()
  // deletes them.
  ListView1->addTopLevelItems(items);
}

void TfrmWarning::Clear() { ListView1->clear(); }

}  // namespace velmora
