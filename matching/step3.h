#pragma once
// The wizard's amount step: the amount including tax this bank line pays for
// the document, split into its before-tax part and its VAT.
#include <QWidget>

#include "matching/wizardRules.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace velmora {

class TfrmStep3 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmStep3(QWidget* parent = nullptr);

  void Prepare(const Store& store, const TBankflow& bankLine, const TScandoc& doc, const TProductAndServices& post);
  // The three amounts as typed, checked; `read` holds them when it passed.
  StepCheck Validate(AmountFigures& read);
  // The edit that has the focus takes its typed value in, as leaving it does.
  void CommitFocusedEdit();

  bool keepInBasket() const;
  // Checked and offered.
  bool avoir() const;
  void SetError(const QString& text);
  const AmountStepModel& model() const { return model_; }

 signals:
  void helpRequested(QWidget* button, int number);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFigures();
  void RadioGroup1Click();
  void cbModifyClick();
  void edt3Exit();
  void edt1Exit();
  void edt2Exit();
  QToolButton* HelpButton(int number, const QString& about);

  AmountStepModel model_;
  QGroupBox* gbBankFlow = nullptr;
  QPlainTextEdit* memoBankFlow = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QButtonGroup* radioButtons = nullptr;
  QRadioButton* rbFull = nullptr;
  QRadioButton* rbDifferent = nullptr;
  QLabel* lblTtc = nullptr;
  QLineEdit* edt3 = nullptr;
  QCheckBox* cbModify = nullptr;
  QGroupBox* gbAmount = nullptr;
  QLabel* lblHt = nullptr;
  QLineEdit* edt1 = nullptr;
  QLabel* lblVat = nullptr;
  QLineEdit* edt2 = nullptr;
  QCheckBox* cbKeepInBasket = nullptr;
  QCheckBox* cbAvoir = nullptr;
  QToolButton* helpAvoir = nullptr;
  QLabel* errLabel = nullptr;
};

}  // namespace velmora
