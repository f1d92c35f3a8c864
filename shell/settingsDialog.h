#pragma once
// TfrmSettingsDialog: the language of the run, the colour style (applied at
// once) and the change of the password.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class TfrmSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSettingsDialog(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QComboBox* cbLang;     // "Anglais" 0, "Français" 1
  QComboBox* ComboBox1;  // the thirteen styles
  QLineEdit* Edit1;      // current password
  QLineEdit* Edit2;      // new password
  QLineEdit* Edit3;      // confirmation
  QPushButton* btnOK;
  QPushButton* btnCancel;

 signals:
  // A style was picked in the list: the window takes it at once.
  void styleChosen(int index);
};

}  // namespace velmora
