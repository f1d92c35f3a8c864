#pragma once
// TfrmLogin: the login panel that fills the central panel while nobody is
// signed in, its card (Panel1) kept centred whatever the window's size.
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TfrmLogin : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmLogin(QWidget* parent = nullptr);

  // The main window decides what "Log on" and "Annuler" do.
  std::function<void()> onLogOn;
  std::function<void()> onClose;

  void btn_loginClick();
  void btnCloseClick();

  QFrame* Panel1;
  QLabel* lblTitle;
  QLabel* Label1;  // "Login:"
  QLabel* Label2;  // "Password:"
  QLineEdit* edt_username;
  QLineEdit* edt_password;
  QLabel* lblError;
  QPushButton* btn_Login;
  QPushButton* btnClose;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmora
