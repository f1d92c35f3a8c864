#pragma once
// TfrmWellcome: the quiet panel shown when a page has no screen open yet,
// after login and after a manager opens a subscriber.
#include <QWidget>

class QLabel;

namespace velmora {

class TfrmWellcome : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmWellcome(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const;

  QLabel* lblText;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
