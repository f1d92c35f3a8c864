#pragma once
// The help sheet of one document type, shown beside a document list.

#include <QWidget>

namespace velmora {

class Store;

class TfrmHelp : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmHelp(const Store& store, QWidget* parent = nullptr);

  // The sheet of that type id; showing the one already shown does nothing.
  void ShowFolder(int id);
  // The type id shown; -1 before the first sheet.
  int shownFolder() const { return shownId_; }

 private:
  const Store& store_;
  int shownId_ = -1;
};

}  // namespace velmora
