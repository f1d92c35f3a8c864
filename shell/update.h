#pragma once
// The update download window: posts the account's form to the service's
// update address and writes the answer as "newver.dat" in the program folder.
// The file appears whole once the transfer completed; a stopped or failed
// transfer leaves none.
#include <QDialog>

#include <atomic>
#include <filesystem>
#include <string>

#include "protocol/requestSender.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velmora {

class TfrmUpdate : public QDialog {
  Q_OBJECT
 public:
  TfrmUpdate(QWidget* parent, std::string downloadUrl);
  ~TfrmUpdate() override;

  // Keeps the form data, names the file in programFolder and deletes an
  // earlier one of that name.
  void Prepare(const std::string& data, const std::filesystem::path& programFolder);

  void btnGoClick();
  void btnStopClick();
  // Closing the window stops a running download first.
  void reject() override;

  // The transport, so that tests shorten its limits.
  TRequestSender& HTTP() { return http_; }

  std::string postData;
  std::filesystem::path downloadFile;
  bool downloaded = false;
  // Set before Go!: once the build is in, the same address is asked for its
  // detached signature, kept in `signature` ("" when none came).
  bool fetchSignature = false;
  std::string signature;

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* btnGo;
  QPushButton* btnStop;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowProgress();
  void TransferEnded();
  bool StartSignatureFetch();
  void Finish(bool ok);
  void RestoreCursor();

  std::string url_;
  QTimer* progressTimer_;
  bool waitCursor_ = false;
  bool running_ = false;
  bool fetchingSignature_ = false;
  // Written by the transport's worker, read by the window's timer.
  std::atomic<long long> received_{-1};
  std::atomic<long long> total_{0};
  long long shownTotal_ = -1;
  TRequestSender http_;
};

}  // namespace velmora
