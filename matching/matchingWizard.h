#pragma once
// The matching wizard: turns the workspace's box (one document, and maybe
// one bank line) into one matching request for command 71.
#include <QDialog>

#include <string>

#include "protocol/vdate.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class ShellServices;
class TfrmStep_Classify;
class TfrmStep3;
class TfrmStep_Finish;

class TfrmMatchingWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMatchingWizard(ShellServices& shell, QWidget* parent = nullptr);

  // Starts a run for the document of that id and the bank line of that id
  // (0: none).
  void Prepare(int scandocId, int bankflowId);
  // The <data> of command 71 once the wizard closed with OK.
  std::string BuildXml() const;
  // The posts changed, or the workspace reloaded: the classification tree is
  // built again.
  void ReloadPosts();

  // Next and Back, as their buttons do.
  void NextStep();
  void PreviousStep();
  // Help text `number` (1 to 8) in the bubble, at that place of the screen.
  void ShowHelp(int x, int y, int number);
  void ApplyLanguage();

  int step() const { return step_; }
  bool withBankLine() const { return withBankLine_; }
  TfrmStep_Classify* classifyStep() const { return classify_; }
  TfrmStep3* amountStep() const { return amount_; }
  TfrmStep_Finish* finishStep() const { return finish_; }

 private:
  void UpdateTitles();
  void UpdateNextForSelection();
  void ShowStep(int step);
  void NextFromClassify();
  void NextFromAmount();

  ShellServices& shell_;
  int scandocId_ = 0;
  int bankflowId_ = 0;
  int step_ = 0;
  bool withBankLine_ = false;
  int chosenPostId_ = 0;
  int chosenFolderId_ = 0;
  DateTime operationDate_;
  double matchedAmount_ = 0.0;
  double matchedVat_ = 0.0;
  int keepWarningShown_ = 0;

  QLabel* lblStepTitle = nullptr;
  QStackedWidget* pnlMain = nullptr;
  TfrmStep_Classify* classify_ = nullptr;
  TfrmStep3* amount_ = nullptr;
  TfrmStep_Finish* finish_ = nullptr;
  QLabel* lblWarningInKeep = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;
  QFrame* helpBubble = nullptr;
  QLabel* memoHelp = nullptr;
};

}  // namespace velmora
