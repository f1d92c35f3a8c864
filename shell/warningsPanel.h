#pragma once
// TfrmWarning: the strip at the bottom of the central panel that lists the
// warnings list (validation messages and service errors) with their level.
#include <QWidget>

class QLabel;
class QToolButton;
class QTreeWidget;

namespace velmora {

class TfrmWarning : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmWarning(QWidget* parent = nullptr);

  // One row per entry of warningList: the level icon and caption, the text.
  void Refill();
  // Empties the rows (the list itself belongs to the warnings unit).
  void Clear();

  QTreeWidget* ListView1;

 private:
  QLabel* caption_;
  QToolButton* close_;
};

}  // namespace velmora
