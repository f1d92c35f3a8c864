/*
 * Collects the lines of a new proposal and submits them as one creation request. Each add click
 * checks the line editor and appends a job to the working lines; the submit click validates the
 * whole, sends it and then signals the contact. Submitting does not empty the form: that takes a
 * separate call to Clear.
 */
#include "sales/proposalWizard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/baseForm.h"
#include "shell/warnings.h"

namespace velmora {

TfrmProposalWizard::TfrmProposalWizard(ShellServices& shell, QWidget* parent)
    : ProposalLinesForm(shell, false, parent) {
  setObjectName(QStringLiteral("frmProposalWizard"));
  connect(btnAddJob, &QPushButton::clicked, this, &TfrmProposalWizard::btnAddJobClick);
  connect(btnRun, &QPushButton::clicked, this, &TfrmProposalWizard::btnRunClick);
  // A virtual call made while the base class is being constructed would not reach this class's
  // override, so the language is applied here.
  ApplyLanguage(LanguageIndex());
}

void TfrmProposalWizard::ApplyLanguage(int languageIndex) {
  ProposalLinesForm::ApplyLanguage(languageIndex);
  setAccessibleName(QString::fromUtf8(languageIndex == 0 ? "New proposal" : "Nouveau devis"));
}

void TfrmProposalWizard::Clear() {
  lines_.clear();
  FillLinesGrid();
  cbClients->setCurrentIndex(-1);
  ClearLineEditor(true);
  edtResponsible->clear();
}

void TfrmProposalWizard::btnAddJobClick() {
  shell_.ShowWarnings(false);
  if (!CheckLine()) return;
  lines_.push_back(MakeLine(shell_.store(), ReadLine()));
  FillLinesGrid();
  // The next line often takes the same article: only price and details go.
  edtAmount->clear();
  memoDetails->clear();
  edtAmount->setFocus(Qt::OtherFocusReason);
}

bool TfrmProposalWizard::ValidateProposal() {
  // The result is whether the list is empty, so warnings from an earlier attempt must go first.
  // Both checks always run, so one click can report both problems.
  ClearWarnings();
  const int language = LanguageIndex();
  if (SelectedClientId() == 0) AddWarning(kWarningKindError, std::string(msgClientMustBeChosen[language]));
  if (lines_.empty()) AddWarning(kWarningKindError, std::string(msgProposalLinesEmpty[language]));
  return warningList.empty();
}

void TfrmProposalWizard::btnRunClick() {
  if (!ValidateProposal()) {
    shell_.ShowWarnings(true);
    return;
  }
  shell_.ShowWarnings(false);
  // Read once, so that the request and the signal carry the same contact.
  const int clientId = SelectedClientId();
  if (Send(51, BuildProposalXml(clientId, edtResponsible->text().toStdString(), lines_))) emit submitted(clientId);
}

}  // namespace velmora
