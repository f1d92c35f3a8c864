#pragma once
// The wizard's first step: the post the document is booked on (a leaf of the
// posts tree), its name and comment, and the operation date.
#include <QWidget>

#include <vector>

#include "accounts/postsTree.h"
#include "protocol/vdate.h"

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class Store;

class TfrmStep_Classify : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmStep_Classify(const Store& store, QWidget* parent = nullptr);

  void ApplyLanguage();
  // Builds the tree again from the store, keeping the selected post.
  void Reload();
  // Starts a run: the document's texts, the date (fixed with a bank line),
  // an empty error line and annotation.
  void Prepare(const QString& name, const QString& comment, DateTime date, bool dateFixed);

  // The selected node: its level (-1 when none), its post (0 for none) and
  // whether it has children.
  int SelectedLevel() const;
  int SelectedPostId() const;
  bool SelectedHasChildren() const;
  // Selects the node of that post; false when it is not in the tree.
  bool SelectPost(int postId);

  QString name() const;
  QString comment() const;
  DateTime date() const;
  void SetError(const QString& text);

 signals:
  void selectionChanged();
  void helpRequested(QWidget* button, int number);

 private:
  void OnSelectionChanged();
  void ShowPostDescription();
  QToolButton* HelpButton(int number);

  const Store& store_;
  PostsTree tree_;
  std::vector<QTreeWidgetItem*> items_;  // by node index
  QTreeWidget* TreeViewNew = nullptr;
  QAction* actDescription = nullptr;
  QGroupBox* gbExtra = nullptr;
  QLabel* lblName = nullptr;
  QLineEdit* edtName = nullptr;
  QLabel* lblComments = nullptr;
  QLineEdit* edtComments = nullptr;
  QLabel* lblDate = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QToolButton* helpName = nullptr;
  QToolButton* helpDate = nullptr;
  QToolButton* helpComment = nullptr;
  QGroupBox* gbAlert = nullptr;
  QLabel* errLabel = nullptr;
  QGroupBox* gbNotes = nullptr;
  QLabel* lblCommentValue = nullptr;
};

}  // namespace velmora
