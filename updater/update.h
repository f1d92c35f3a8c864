#pragma once
// The updater's one window: borderless, above every other window, a label
// and a bar; its timer drives TUpdateSteps.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "updater/updateSteps.h"

// The client's download window has the same name: the updater's lives in its
// own namespace, so that one program (the screen gallery) can show both.
namespace velmora::updater {

class TfrmUpdate : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmUpdate(const QString& folder, QWidget* parent = nullptr);

  // Starts the ticks; what FormCreate does once the arguments were accepted.
  void FormCreate();

 private:
  void Timer1Timer();
  void StartClient();
  void Fail(const QString& message);

  TUpdateSteps steps_;
  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QTimer* Timer1;
};

}  // namespace velmora::updater
