/*
 * Builds the login panel as a card of Qt widgets and turns every way of confirming it into one
 * click of btn_Login. That click, or the one of btnClose, runs a callback the owner has set; the
 * panel itself checks no field. The owner reads the edits, shows lblError and enables or disables
 * btn_Login through the public pointers. Disabling that button blocks the mouse, Enter in an edit
 * and Enter on the panel alike.
 */
#include "shell/login.h"

#include <QFormLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/icons/iconSet.h"
#include "shell/styles.h"

namespace velmora {

namespace {
// "&&" is the escaped ampersand of a caption; a label shows it as "&".
QString LabelText(const char* caption) {
  // A label without a buddy draws an ampersand as it stands, so the doubled one of a button
  // caption would show twice: "a && b" becomes "a & b".
  return QString::fromUtf8(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}
}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmLogin"));

  // The card sits in the middle of a 3x3 grid whose outer cells stretch, so
  // it stays centred on every resize without any code of its own.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  // The card paints its own background. A see-through frame would let the drop shadow follow its
  // texts and edits instead of the card's outline.
  Panel1->setAutoFillBackground(true);
  Panel1->setBackgroundRole(QPalette::Base);
  Panel1->setMinimumWidth(440);
  Panel1->setMaximumWidth(520);
  auto* shadow = new QGraphicsDropShadowEffect(Panel1);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 60));
  Panel1->setGraphicsEffect(shadow);
  grid->addWidget(Panel1, 1, 1);

  auto* card = new QVBoxLayout(Panel1);
  card->setContentsMargins(32, 28, 32, 24);
  card->setSpacing(14);

  auto* logoRow = new QHBoxLayout;
  auto* logo = new QLabel(Panel1);
  logo->setPixmap(ShellIcon(QStringLiteral("app"), StyleAt(kDefaultStyle)).pixmap(48, 48));
  logoRow->addWidget(logo, 0, Qt::AlignTop);
  auto* name = new QLabel(QStringLiteral("Kerbridge Velmora"), Panel1);
  QFont nameFont = name->font();
  // Scaled from the font in use rather than set outright, so the heading follows the system's text
  // size: 10 points give 16.
  nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
  nameFont.setBold(true);
  name->setFont(nameFont);
  logoRow->addWidget(name, 1, Qt::AlignVCenter);
  card->addLayout(logoRow);

  lblTitle = new QLabel(LabelText("Votre plateforme collaborative de gestion && de comptabilite  en ligne"), Panel1);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setWordWrap(true);
  lblTitle->setTextFormat(Qt::PlainText);
  QFont titleFont = lblTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
  lblTitle->setFont(titleFont);
  card->addWidget(lblTitle);

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(10);
  Label1 = new QLabel(QStringLiteral("Login:"), Panel1);
  Label2 = new QLabel(QStringLiteral("Password:"), Panel1);
  edt_username = new QLineEdit(Panel1);
  edt_username->setObjectName(QStringLiteral("edt_username"));
  edt_username->setMinimumHeight(28);
  edt_password = new QLineEdit(Panel1);
  edt_password->setObjectName(QStringLiteral("edt_password"));
  edt_password->setEchoMode(QLineEdit::Password);
  edt_password->setMinimumHeight(28);
  // The captions carry no shortcut letter; the buddy link is what ties each one to its field, for
  // example for screen readers.
  Label1->setBuddy(edt_username);
  Label2->setBuddy(edt_password);
  form->addRow(Label1, edt_username);
  form->addRow(Label2, edt_password);
  card->addLayout(form);

  lblError = new QLabel(QString::fromUtf8(" Le login est erroné"), Panel1);
  lblError->setObjectName(QStringLiteral("lblError"));
  lblError->setStyleSheet(QStringLiteral("color: #c62828; font-weight: 600;"));
  lblError->setVisible(false);
  card->addWidget(lblError);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btn_Login = new QPushButton(QStringLiteral("Log on"), Panel1);
  btn_Login->setObjectName(QStringLiteral("btn_Login"));
  // Being the default makes a button answer Enter pressed elsewhere only inside a QDialog. This
  // panel is a plain widget, so the connections below and keyPressEvent do that work.
  btn_Login->setDefault(true);
  btn_Login->setAutoDefault(true);
  btn_Login->setMinimumSize(100, 30);
  btnClose = new QPushButton(QStringLiteral("Annuler"), Panel1);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  btnClose->setMinimumSize(100, 30);
  buttons->addWidget(btn_Login);
  buttons->addWidget(btnClose);
  card->addLayout(buttons);

  // Each call puts its second widget right after its first, so the calls must follow the chain
  // from the first field to the last button.
  setTabOrder(edt_username, edt_password);
  setTabOrder(edt_password, btn_Login);
  setTabOrder(btn_Login, btnClose);

  connect(btn_Login, &QPushButton::clicked, this, [this] { btn_loginClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  // Enter in either edit is "Log on", the panel's default button.
  connect(edt_username, &QLineEdit::returnPressed, btn_Login, &QPushButton::click);
  connect(edt_password, &QLineEdit::returnPressed, btn_Login, &QPushButton::click);
}

void TfrmLogin::btn_loginClick() {
  // The callback is looked up at the click, so the owner may set it after construction; calling an
  // empty one would throw.
  if (onLogOn) onLogOn();
}

void TfrmLogin::btnCloseClick() {
  if (onClose) onClose();
}

// Catches Enter when the focused child leaves the key unhandled. While btn_Login is disabled the
// key goes to the base class, so no second login starts.
void TfrmLogin::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btn_Login->isEnabled()) {
    btn_Login->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmora
