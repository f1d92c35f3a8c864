#include "documents/folderHelp.h"

#include "protocol/store.h"

namespace velmora {

TfrmHelp::TfrmHelp(const Store& store, QWidget* parent) : QWidget(parent), store_(store) {}

void TfrmHelp::ShowFolder(int id) {
  if (id == shownId_) return;
  shownId_ = id;
}

}  // namespace velmora
