#pragma once
// TfrmProposalWizard: a new proposal. The user picks catalogue articles line
// by line (with a discount when asked), sees the totals as the lines grow,
// names the responsible, chooses the contact and submits.
#include "sales/proposalLines.h"

namespace velmora {

class TfrmProposalWizard : public ProposalLinesForm {
  Q_OBJECT
 public:
  explicit TfrmProposalWizard(ShellServices& shell, QWidget* parent = nullptr);

  void ApplyLanguage(int languageIndex) override;
  // A fresh proposal: no line, no contact, empty editor and responsible;
  // the discount choice is kept.
  void Clear();
  void btnAddJobClick();
  void btnRunClick();
  // Every problem of the proposal into the warnings list; true when none.
  bool ValidateProposal();
};

}  // namespace velmora
