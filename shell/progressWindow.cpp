/*
 * Shows the progress of long work in a modeless dialog and records a wish to stop it.
 * StartProgress resets the bar and the cancel flag, StepProgress updates label and bar, and
 * StopProgress only hides the window, so it can be started again. The button interrupts nothing by
 * itself: the working code has to poll CancelRequested between steps.
 */
#include "shell/progressWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setModal(false);
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(10);
  Label1 = new QLabel(QStringLiteral("plaese wait... job in progress"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  layout->addWidget(Label1);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  layout->addWidget(ProgressBar1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  row->addWidget(btnCancel);
  layout->addLayout(row);
  // The button stays disabled after one click, until StartProgress enables it for the next job.
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    cancelRequested_ = true;
    btnCancel->setEnabled(false);
  });
}

void TfrmProgress::StartProgress(std::string_view text, int maximum) {
  cancelRequested_ = false;
  btnCancel->setEnabled(true);
  // A maximum of 0 or less gives the range 0 to 0, which Qt draws as a busy indicator.
  ProgressBar1->setRange(0, qMax(0, maximum));
  ProgressBar1->setValue(0);
  Label1->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // Resized to the new text first, because the centring below uses rect().
  adjustSize();
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  show();
  raise();
  Label1->repaint();
}

void TfrmProgress::StepProgress(std::string_view text, int position) {
  Label1->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  Label1->repaint();
  // QProgressBar ignores values outside its range, so position 12 with maximum 10 is clamped to
  // 10.
  ProgressBar1->setValue(qBound(ProgressBar1->minimum(), position, ProgressBar1->maximum()));
  ProgressBar1->repaint();
}

void TfrmProgress::StopProgress() { hide(); }

}  // namespace velmora
