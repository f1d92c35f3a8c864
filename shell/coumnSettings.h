#pragma once
// TfrmColumnSettings: which columns of a list are shown and in which order.
// The dialog works on a copy; OK writes the copy back record by record, so
// the screen's model takes the new order with its order values.
#include <QDialog>

#include <vector>

#include "shell/columns.h"

class QListWidget;
class QPushButton;
class QTabWidget;

namespace velmora {

class TfrmColumnSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmColumnSettings(QWidget* parent = nullptr);

  void Prepare(const std::vector<TVESKColumn>& columns);
  // Writes the edited copy into columns, position by position.
  void ApplyTo(std::vector<TVESKColumn>& columns) const;
  const std::vector<TVESKColumn>& copy() const { return copy_; }

  QListWidget* CheckListBox1;
  QPushButton* btnMoveUp;
  QPushButton* btnMoveDown;
  QPushButton* btnCancel;
  QPushButton* btnApply;

 private:
  void TakeChecks();
  void Fill(int selected);
  void UpdateButtons();
  void Move(int delta);

  QTabWidget* pages_;
  std::vector<TVESKColumn> copy_;
};

}  // namespace velmora
