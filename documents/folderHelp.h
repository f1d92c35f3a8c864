#pragma once
// The help sheet of one document type, shown beside a document list.

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;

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

  // Captions in the run's language.
  void ApplyLanguage();
  // Under 400 pixels either way the panel takes its compact sizes.
  bool compactLayout() const { return compact_; }

  QFrame* pnlLeft;
  QFrame* Shape2;  // the title box
  QLabel* lblTitle;
  QPlainTextEdit* Memo1;  // title line and the list of what the type holds
  QLabel* Image1;
  QFrame* Shape3;  // the "à faire" box
  QLabel* Label1;
  QPlainTextEdit* Memo2;  // what remains to be done

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyLayout(bool compact);

  const Store& store_;
  int shownId_ = -1;
  bool compact_ = false;
};

}  // namespace velmora
