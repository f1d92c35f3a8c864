#include "matching/matchingWizard.h"

namespace velmora {

// A placeholder until the wizard's steps exist: it answers Cancel.
TfrmMatchingWizard::TfrmMatchingWizard(ShellServices& shell, QWidget* parent) : QDialog(parent), shell_(shell) {}

void TfrmMatchingWizard::Prepare(int scandocId, int bankflowId) {
  scandocId_ = scandocId;
  bankflowId_ = bankflowId;
}

std::string TfrmMatchingWizard::BuildXml() const { return {}; }

void TfrmMatchingWizard::ReloadPosts() {}

}  // namespace velmora
