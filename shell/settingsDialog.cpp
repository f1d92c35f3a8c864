#include "shell/settingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/styles.h"

namespace velmora {

TfrmSettingsDialog::TfrmSettingsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSettingsDialog"));
  setWindowTitle(QString::fromUtf8("Paramètres"));
  setModal(true);
  setMinimumWidth(420);

  auto* outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  // "Affichage"
  auto* display = new QWidget;
  auto* displayLayout = new QVBoxLayout(display);
  auto* langGroup = new QGroupBox(QStringLiteral("Langue"), display);
  auto* langLayout = new QVBoxLayout(langGroup);
  cbLang = new QComboBox(langGroup);
  cbLang->setObjectName(QStringLiteral("cbLang"));
  cbLang->addItems({QStringLiteral("Anglais"), QString::fromUtf8("Français")});
  cbLang->setCurrentIndex(1);
  langLayout->addWidget(cbLang);
  displayLayout->addWidget(langGroup);

  auto* lookGroup = new QGroupBox(QStringLiteral("Apparence"), display);
  auto* lookLayout = new QFormLayout(lookGroup);
  ComboBox1 = new QComboBox(lookGroup);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(StyleNames());
  ComboBox1->setCurrentIndex(kDefaultStyle);
  lookLayout->addRow(new QLabel(QStringLiteral("Style:"), lookGroup), ComboBox1);
  displayLayout->addWidget(lookGroup);
  displayLayout->addStretch(1);
  PageControl1->addTab(display, QStringLiteral("Affichage"));

  // "Sécurité"
  auto* security = new QWidget;
  auto* securityLayout = new QVBoxLayout(security);
  auto* pwGroup = new QGroupBox(QStringLiteral("Changer mot de passe"), security);
  auto* pwLayout = new QFormLayout(pwGroup);
  Edit1 = new QLineEdit(pwGroup);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(pwGroup);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit3 = new QLineEdit(pwGroup);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setEchoMode(QLineEdit::Password);
  pwLayout->addRow(new QLabel(QStringLiteral("Mot de passe actuel:"), pwGroup), Edit1);
  pwLayout->addRow(new QLabel(QStringLiteral("Nouveau mot de passe:"), pwGroup), Edit2);
  pwLayout->addRow(new QLabel(QStringLiteral("Confirmer mot de passe:"), pwGroup), Edit3);
  securityLayout->addWidget(pwGroup);
  securityLayout->addStretch(1);
  PageControl1->addTab(security, QString::fromUtf8("Sécurité"));
  outer->addWidget(PageControl1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ComboBox1, &QComboBox::activated, this, &TfrmSettingsDialog::styleChosen);
}

}  // namespace velmora
