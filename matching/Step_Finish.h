#pragma once
// The wizard's last page: what the matching will do, before it is sent.
#include <QWidget>

class QLabel;

namespace velmora {

class TfrmStep_Finish : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmStep_Finish(QWidget* parent = nullptr);
  void SetResult(const QString& text);
  QString result() const;

 private:
  QLabel* Label1 = nullptr;
  QLabel* picture = nullptr;
};

}  // namespace velmora
