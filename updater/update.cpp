/*
 * Shows the update's progress and turns timer ticks into steps. FormCreate starts Timer1; each
 * tick advances steps_, copies its label and progress to the widgets, then acts on the result.
 * Both final results stop the timer: StartClient launches the installed client and closes the
 * window, while Fail shows the reason and closes it after a delay.
 */
#include "updater/update.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora::updater {

namespace {

// Passes the size along because a string_view need not end in a null character.
QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TfrmUpdate::TfrmUpdate(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      steps_(std::filesystem::path(folder.toStdU16String())),
      Label1(new QLabel(FromUtf8(kUpdateFormLabel), this)),
      ProgressBar1(new QProgressBar(this)),
      Timer1(new QTimer(this)) {
  setObjectName(QStringLiteral("frmUpdate"));
  setWindowTitle(FromUtf8(kUpdaterCaption));
  setAccessibleName(windowTitle());
  Label1->setObjectName(QStringLiteral("Label1"));
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setAccessibleName(windowTitle());
  // Without a title bar the window needs an edge of its own to stand out
  // from what lies under it.
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  setMinimumWidth(320);
  Timer1->setInterval(kUpdateTickMs);
  connect(Timer1, &QTimer::timeout, this, &TfrmUpdate::Timer1Timer);
  adjustSize();
  // adjustSize has to run first, since centring uses the window's current size. Without a primary
  // screen the position is left to the system.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = rect();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

// Call once to begin; the first step runs one timer interval later, not here.
void TfrmUpdate::FormCreate() {
  ProgressBar1->setValue(0);
  Label1->setText(FromUtf8(steps_.label()));
  Label1->setAccessibleName(Label1->text());
  Timer1->start();
}

void TfrmUpdate::Timer1Timer() {
  // With no failure the install runs on the fourth tick and StartClient comes on the sixth, about
  // 3 seconds in at 500 ms each. A failed install is retried on the next tick, and the sixth
  // failure returns Failed.
  const TUpdateSteps::TickResult result = steps_.Timer1Timer();
  Label1->setText(FromUtf8(steps_.label()));
  Label1->setAccessibleName(Label1->text());
  ProgressBar1->setValue(steps_.progress());
  switch (result) {
    case TUpdateSteps::TickResult::Running:
      break;
    case TUpdateSteps::TickResult::StartClient:
      StartClient();
      break;
    case TUpdateSteps::TickResult::Failed:
      Fail(FromUtf8(steps_.ErrorMessage()));
      break;
  }
}

void TfrmUpdate::StartClient() {
  Timer1->stop();
  const QString client = QString::fromStdU16String(steps_.ClientPath().u16string());
  const QString folder = QString::fromStdU16String(steps_.folder().u16string());
  // The last argument makes the install folder the client's working directory. The client runs
  // detached, so it outlives this process.
  if (!QProcess::startDetached(client, {FromUtf8(kUpdateClientArgument)}, folder)) {
    // The new client is in place; only starting it failed, so say which
    // file to start by hand.
    Fail(QStringLiteral("Error during update \r") + QStringLiteral("Can not start ") + client);
    return;
  }
  close();
}

void TfrmUpdate::Fail(const QString& message) {
  // Must come before the message box, whose own event loop would otherwise keep delivering ticks
  // while it is open.
  Timer1->stop();
  // Qt breaks lines at "\n" only.
  QString shown = message;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox::information(this, windowTitle(), shown, QMessageBox::Ok);
  // The delay counts from when the user dismisses the box, because information() blocks until
  // then.
  QTimer::singleShot(kUpdateCloseDelayMs, this, &QWidget::close);
}

}  // namespace velmora::updater
