/*
 * Shows a closing message, centred and in large bold type, under an apply icon. The constructor
 * builds both labels once; SetResult then replaces the text, and result() reads it back from the
 * label itself, so no second copy is kept.
 */
#include "matching/Step_Finish.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

TfrmStep_Finish::TfrmStep_Finish(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TfrmStep_Finish"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  picture = new QLabel(this);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(64, 64));
  layout->addWidget(picture);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  QFont font = Label1->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  Label1->setFont(font);
  layout->addWidget(Label1);
  // One part of the spare height lies above and two below, so the content sits a third of the way
  // down.
  layout->addStretch(2);
}

void TfrmStep_Finish::SetResult(const QString& text) {
  Label1->setText(text);
  Label1->setAccessibleName(text);
  picture->setAccessibleName(text);
}

QString TfrmStep_Finish::result() const { return Label1->text(); }

}  // namespace velmora
