#include "shell/update.h"
#include "shell/qtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <system_error>

#include "shell/langDesc.h"
#include "shell/updateRules.h"
#include "shell/updateSignature.h"

namespace velmora {

namespace {
}  // namespace

TfrmUpdate::TfrmUpdate(QWidget* parent, std::string downloadUrl)
    : QDialog(parent), url_(std::move(downloadUrl)), progressTimer_(new QTimer(this)) {
  setWindowTitle(Q(kUpdateCaption));
  setModal(true);
  Label1 = new QLabel(Q(Tr(msgPressGoToUpdate)), this);
  Label1->setAccessibleName(Q(kUpdateCaption));
  Label1->setMinimumWidth(360);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setAccessibleName(Q(Tr(msgDownloadProgress)));
  btnGo = new QPushButton(QStringLiteral("Go!"), this);
  btnGo->setAccessibleName(QStringLiteral("Go!"));
  btnGo->setDefault(true);
  btnStop = new QPushButton(QStringLiteral("Stop"), this);
  btnStop->setAccessibleName(QStringLiteral("Stop"));
  btnStop->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnGo);
  buttons->addWidget(btnStop);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);

  connect(btnGo, &QPushButton::clicked, this, [this] { btnGoClick(); });
  connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  // The worker reports the end; the window hears it on its own thread.
  http_.SetCompletionHandler([this] { QMetaObject::invokeMethod(this, [this] { TransferEnded(); }, Qt::QueuedConnection); });
}

TfrmUpdate::~TfrmUpdate() {
  http_.Cancel();
  RestoreCursor();
}

void TfrmUpdate::Prepare(const std::string& data, const std::filesystem::path& programFolder) {
  postData = data;
  downloadFile = UpdateDownloadFile(programFolder);
  std::error_code ec;
  std::filesystem::remove(downloadFile, ec);
  downloaded = false;
  signature.clear();
}

void TfrmUpdate::btnGoClick() {
  if (running_) return;
  if (!waitCursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
  }
  btnStop->setEnabled(true);
  btnGo->setEnabled(false);
  TransferJob job;
  job.url = url_;
  job.body = postData;
  job.mode = kModeDownload;
  // The transport takes UTF-8 names: a folder with accents works on Windows too.
  const std::u8string name = downloadFile.u8string();
  job.localFile.assign(name.begin(), name.end());
  job.contentType = "application/x-www-form-urlencoded";
  received_ = -1;
  total_ = 0;
  shownTotal_ = -1;
  job.progress = [this](long long received, long long total) {
    total_ = total;
    received_ = received;
  };
  running_ = http_.Start(std::move(job));
  if (!running_) {
    TransferEnded();
    return;
  }
  progressTimer_->start();
}

void TfrmUpdate::btnStopClick() {
  http_.Cancel();
  btnStop->setEnabled(false);
  RestoreCursor();
}

void TfrmUpdate::ShowProgress() {
  const long long received = received_.load();
  if (received < 0) return;
  const long long total = total_.load();
  if (total != shownTotal_) {
    // The transfer began (or announced its size late): a new scale.
    shownTotal_ = total;
    ProgressBar1->setRange(0, total > 0 ? 100 : 0);
    ProgressBar1->setValue(0);
    Label1->clear();
  }
  Label1->setText(Q(DownloadProgressText(received, total)));
  // A percentage keeps files past 2 GiB inside the bar's int range.
  if (total > 0) ProgressBar1->setValue(static_cast<int>(received * 100 / total));
}

void TfrmUpdate::TransferEnded() {
  progressTimer_->stop();
  const bool ok = running_ && http_.answerStatus() == kAnswerDone;
  if (fetchingSignature_) {
    fetchingSignature_ = false;
    running_ = false;
    if (ok) {
      signature = http_.answerText();
    } else if (http_.lastFailure() == TransferFailure::kCancelled) {
      // Stopped before the end: as a stopped download, nothing is kept.
      std::error_code ec;
      std::filesystem::remove(downloadFile, ec);
      Finish(false);
      return;
    }
    // A refused or failed request leaves no signature, which the caller
    // reports as such.
    Finish(true);
    return;
  }
  if (ok && fetchSignature && StartSignatureFetch()) return;
  running_ = false;
  Finish(ok);
}

bool TfrmUpdate::StartSignatureFetch() {
  TransferJob job;
  job.url = url_;
  job.body = postData + std::string(kUpdateSignatureField);
  job.mode = kModePost;
  job.contentType = "application/x-www-form-urlencoded";
  fetchingSignature_ = http_.Start(std::move(job));
  return fetchingSignature_;
}

void TfrmUpdate::Finish(bool ok) {
  if (ok) {
    ShowProgress();
    Label1->setText(Q(kUpdateDone));
  }
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  RestoreCursor();
  btnStop->setEnabled(false);
  btnGo->setEnabled(true);
  downloaded = ok;
  // Success or failure, the work of "Go!" is done: the caller reads
  // `downloaded` and reports a failure itself.
  accept();
}

void TfrmUpdate::RestoreCursor() {
  if (!waitCursor_) return;
  QApplication::restoreOverrideCursor();
  waitCursor_ = false;
}

void TfrmUpdate::showEvent(QShowEvent* event) {
  btnStop->setEnabled(running_);
  QDialog::showEvent(event);
}

void TfrmUpdate::closeEvent(QCloseEvent* event) {
  btnStopClick();
  QDialog::closeEvent(event);
}

void TfrmUpdate::reject() {
  btnStopClick();
  if (fetchingSignature_) {
    // The build is in but unchecked, and the window goes before it hears
    // the end: nothing is kept.
    std::error_code ec;
    std::filesystem::remove(downloadFile, ec);
  }
  running_ = false;
  QDialog::reject();
}

}  // namespace velmora
