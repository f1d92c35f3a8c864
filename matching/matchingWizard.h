#pragma once
// The matching wizard: turns the workspace's box (one document, and maybe
// one bank line) into one matching request for command 71.
#include <QDialog>

#include <string>

namespace velmora {

class ShellServices;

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

 private:
  ShellServices& shell_;
  int scandocId_ = 0;
  int bankflowId_ = 0;
};

}  // namespace velmora
