/*
 * Builds a wizard page with a tree of posts on the left and, on the right, name, comment and date
 * fields, an alert text and the selected post's notes. Reload asks MatchingPostsTree for a flat
 * node list, keeps it in tree_ and makes one tree item per node, so items_ and tree_.nodes share
 * their indexes. Selection queries go from the current item through its stored index back to the
 * node. OnSelectionChanged then refreshes the notes and the description action and emits
 * selectionChanged. The tree stays empty until Reload is first called, since the constructor does
 * not fill it.
 */
#include "matching/StepClassify.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accounts/postLookups.h"
#include "matching/postDescription.h"
#include "matching/wizardRules.h"
#include "platform/rtf.h"
#include "protocol/store.h"
#include "shell/langDesc.h"
#include "shell/qtText.h"

namespace velmora {

namespace {

// Item data under this role is the node's index in tree_.nodes, not a post id.
constexpr int kNodeRole = Qt::UserRole;

inline constexpr MessagePair msgAlert{"Alerte", "Alerte"};
inline constexpr MessagePair msgYourNotes{"Vos annotations", "Vos annotations"};
// The trailing space matters: ApplyLanguage appends the field's caption directly, giving "Help: "
// plus the caption.
inline constexpr MessagePair msgHelpAbout{"Help: ", "Aide : "};

}  // namespace

TfrmStep_Classify::TfrmStep_Classify(const Store& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName(QStringLiteral("TfrmStep_Classify"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  TreeViewNew = new QTreeWidget(this);
  TreeViewNew->setObjectName(QStringLiteral("TreeViewNew"));
  TreeViewNew->setHeaderHidden(true);
  TreeViewNew->setMinimumWidth(280);
  // With this policy Qt builds the context menu from the widget's own actions, so adding
  // actDescription to the tree gives it both the menu entry and the shortcut.
  TreeViewNew->setContextMenuPolicy(Qt::ActionsContextMenu);
  actDescription = new QAction(TreeViewNew);
  actDescription->setEnabled(false);
  actDescription->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  // Ctrl+D fires only while the tree itself has the focus, not while the user types in the fields
  // beside it.
  actDescription->setShortcutContext(Qt::WidgetShortcut);
  TreeViewNew->addAction(actDescription);
  connect(actDescription, &QAction::triggered, this, &TfrmStep_Classify::ShowPostDescription);
  connect(TreeViewNew, &QTreeWidget::currentItemChanged, this, &TfrmStep_Classify::OnSelectionChanged);
  layout->addWidget(TreeViewNew, 1);

  auto* right = new QVBoxLayout;
  gbExtra = new QGroupBox(this);
  auto* grid = new QGridLayout(gbExtra);
  lblName = new QLabel(gbExtra);
  edtName = new QLineEdit(gbExtra);
  edtName->setObjectName(QStringLiteral("edtName"));
  lblName->setBuddy(edtName);
  // Help numbers do not follow the rows: name is 1, date is 2 and comments, in the middle row, is
  // 3.
  helpName = HelpButton(1);
  lblComments = new QLabel(gbExtra);
  edtComments = new QLineEdit(gbExtra);
  edtComments->setObjectName(QStringLiteral("edtComments"));
  lblComments->setBuddy(edtComments);
  helpComment = HelpButton(3);
  lblDate = new QLabel(gbExtra);
  DateTimePicker1 = new QDateEdit(QDate::currentDate(), gbExtra);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  lblDate->setBuddy(DateTimePicker1);
  helpDate = HelpButton(2);
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edtName, 0, 1);
  grid->addWidget(helpName, 0, 2);
  grid->addWidget(lblComments, 1, 0);
  grid->addWidget(edtComments, 1, 1);
  grid->addWidget(helpComment, 1, 2);
  grid->addWidget(lblDate, 2, 0);
  grid->addWidget(DateTimePicker1, 2, 1);
  grid->addWidget(helpDate, 2, 2);
  grid->setColumnStretch(1, 1);
  right->addWidget(gbExtra);

  gbAlert = new QGroupBox(this);
  auto* alertLayout = new QVBoxLayout(gbAlert);
  errLabel = new QLabel(gbAlert);
  errLabel->setObjectName(QStringLiteral("errLabel"));
  errLabel->setWordWrap(true);
  errLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
  errLabel->setMinimumHeight(40);
  alertLayout->addWidget(errLabel);
  right->addWidget(gbAlert);

  gbNotes = new QGroupBox(this);
  auto* notesLayout = new QVBoxLayout(gbNotes);
  lblCommentValue = new QLabel(gbNotes);
  lblCommentValue->setObjectName(QStringLiteral("lblCommentValue"));
  lblCommentValue->setWordWrap(true);
  lblCommentValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblCommentValue->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  notesLayout->addWidget(lblCommentValue, 1);
  right->addWidget(gbNotes, 1);
  layout->addLayout(right, 1);

  // Keyboard order: the tree, then the texts beside their help.
  setTabOrder(TreeViewNew, edtName);
  setTabOrder(edtName, helpName);
  setTabOrder(helpName, edtComments);
  setTabOrder(edtComments, helpComment);
  setTabOrder(helpComment, DateTimePicker1);
  setTabOrder(DateTimePicker1, helpDate);

  // Runs last because it sets texts on the widgets created above. While tree_ has no nodes it
  // skips the reload.
  ApplyLanguage();
  // The page opens with the prompt to select an item, which stays until Prepare clears it or
  // SetError replaces it.
  errLabel->setText(Q(Tr(msgSelectItem)));
}

QToolButton* TfrmStep_Classify::HelpButton(int number) {
  auto* button = new QToolButton(this);
  button->setText(QStringLiteral("?"));
  // Takes the focus by click as well as by Tab; a tool button's default is Tab only.
  button->setFocusPolicy(Qt::StrongFocus);
  // The button and its number are captured by value, as both locals are gone by the time of a
  // click.
  connect(button, &QToolButton::clicked, this, [this, button, number] { emit helpRequested(button, number); });
  return button;
}

void TfrmStep_Classify::ApplyLanguage() {
  gbExtra->setTitle(Q(Tr(msgExtraInformation)));
  lblName->setText(Q(Tr(msgName)));
  lblComments->setText(Q(Tr(msgComments)));
  lblDate->setText(Q(Tr(msgOperationDate2)));
  gbAlert->setTitle(Q(Tr(msgAlert)));
  gbNotes->setTitle(Q(Tr(msgYourNotes)));
  actDescription->setText(Q(Tr(msgPostDescription)));
  TreeViewNew->setAccessibleName(Q(Tr(msgItem)));
  edtName->setAccessibleName(Q(Tr(msgName)));
  edtComments->setAccessibleName(Q(Tr(msgComments)));
  DateTimePicker1->setAccessibleName(Q(Tr(msgOperationDate2)));
  errLabel->setAccessibleName(Q(Tr(msgAlert)));
  lblCommentValue->setAccessibleName(Q(Tr(msgYourNotes)));
  const QString help = Q(Tr(msgHelpAbout));
  helpName->setAccessibleName(help + Q(Tr(msgName)));
  helpComment->setAccessibleName(help + Q(Tr(msgComments)));
  helpDate->setAccessibleName(help + Q(Tr(msgOperationDate2)));
  // Tooltips copy the accessible names, so this must come after the three names are set.
  for (QToolButton* b : {helpName, helpComment, helpDate}) b->setToolTip(b->accessibleName());
  // The root's caption is in the language too.
  if (!tree_.nodes.empty()) Reload();
}

// Rebuilds the tree from the store and selects the same post again if it is still there.
void TfrmStep_Classify::Reload() {
  // Both values must be read before tree_ is replaced: the current item holds an index into the
  // old node list, which could name another node in the new one.
  const int keep = SelectedPostId();
  const int keepLevel = SelectedLevel();
  tree_ = MatchingPostsTree(store_, Tr(msgItem));
  // Clearing and refilling would otherwise run OnSelectionChanged while tree_ and items_ disagree.
  // The block lasts until the method returns, so the refresh has to be called by hand on both ways
  // out.
  const QSignalBlocker block(TreeViewNew);
  TreeViewNew->clear();
  std::vector<QTreeWidgetItem*>& items = items_;
  items.clear();
  items.reserve(tree_.nodes.size());
  for (size_t i = 0; i < tree_.nodes.size(); ++i) {
    const PostsTreeNode& node = tree_.nodes[i];
    // A negative parent makes a top-level item. Otherwise the parent must come earlier in the
    // list: a node at index 5 with parent 2 uses items[2], already pushed.
    QTreeWidgetItem* item = node.parent < 0 ? new QTreeWidgetItem(TreeViewNew)
                                            : new QTreeWidgetItem(items[static_cast<size_t>(node.parent)]);
    item->setText(0, Q(node.label));
    item->setData(0, kNodeRole, static_cast<int>(i));
    if (node.bold) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
    }
    items.push_back(item);
  }
  TreeViewNew->expandAll();
  // Below level 2 there is no post to restore. SelectPost refreshes the panel itself, hence the
  // early return.
  if (keepLevel >= 2 && SelectPost(keep)) return;
  OnSelectionChanged();
}

// Loads the fields for a new operation. The tree's selection is kept, so the notes cleared here
// are filled again from the current item by the last call.
void TfrmStep_Classify::Prepare(const QString& name, const QString& comment, DateTime date, bool dateFixed) {
  edtName->setText(name);
  edtComments->setText(comment);
  int y = 0, m = 0, d = 0;
  // A date that cannot be decoded is replaced by today's.
  if (!DecodeDate(date, y, m, d)) DecodeDate(Today(), y, m, d);
  DateTimePicker1->setDate(QDate(y, m, d));
  DateTimePicker1->setEnabled(!dateFixed);
  errLabel->clear();
  lblCommentValue->clear();
  OnSelectionChanged();
}

namespace {
// Returns null for no item or an index outside the list. The pointer goes into tree.nodes, so it
// must not be kept across a Reload.
const PostsTreeNode* NodeOf(const PostsTree& tree, const QTreeWidgetItem* item) {
  if (item == nullptr) return nullptr;
  const int index = item->data(0, kNodeRole).toInt();
  if (index < 0 || index >= static_cast<int>(tree.nodes.size())) return nullptr;
  return &tree.nodes[static_cast<size_t>(index)];
}
}  // namespace

// Gives -1 without a selection, so callers' "level >= 2" tests fail as they should.
int TfrmStep_Classify::SelectedLevel() const {
  const PostsTreeNode* node = NodeOf(tree_, TreeViewNew->currentItem());
  return node ? node->level : -1;
}

// Gives 0 when nothing is selected or the node is not a post.
int TfrmStep_Classify::SelectedPostId() const {
  const PostsTreeNode* node = NodeOf(tree_, TreeViewNew->currentItem());
  return node && node->kind == PostsTreeNodeKind::Post ? node->id : 0;
}

bool TfrmStep_Classify::SelectedHasChildren() const {
  const QTreeWidgetItem* item = TreeViewNew->currentItem();
  return item != nullptr && item->childCount() > 0;
}

// Compares the kind as well as the id, because a node of another kind may carry the same number.
// Returns false and leaves the selection alone when no node matches.
bool TfrmStep_Classify::SelectPost(int postId) {
  for (size_t i = 0; i < tree_.nodes.size(); ++i) {
    const PostsTreeNode& node = tree_.nodes[i];
    if (node.kind != PostsTreeNodeKind::Post || node.id != postId || i >= items_.size()) continue;
    TreeViewNew->setCurrentItem(items_[i]);
    TreeViewNew->scrollToItem(items_[i]);
    // Called directly because setCurrentItem emits nothing when the item is already current or
    // when Reload blocks the signals. In other cases selectionChanged can therefore be emitted
    // twice.
    OnSelectionChanged();
    return true;
  }
  return false;
}

QString TfrmStep_Classify::name() const { return edtName->text(); }
QString TfrmStep_Classify::comment() const { return edtComments->text(); }

// Only year, month and day are passed on, so no time of day comes from the picker.
DateTime TfrmStep_Classify::date() const {
  const QDate d = DateTimePicker1->date();
  return EncodeDate(d.year(), d.month(), d.day());
}

void TfrmStep_Classify::SetError(const QString& text) { errLabel->setText(text); }

void TfrmStep_Classify::OnSelectionChanged() {
  const int level = SelectedLevel();
  actDescription->setEnabled(level >= 2);
  // The lookup may find nothing; the notes are then emptied rather than left showing the previous
  // post's.
  const TProductAndServices* post = level >= 2 ? store_.FindPost(SelectedPostId()) : nullptr;
  lblCommentValue->setText(post ? Q(post->comment) : QString());
  emit selectionChanged();
}

void TfrmStep_Classify::ShowPostDescription() {
  if (SelectedLevel() < 2) return;
  const TProductAndServices* post = store_.FindPost(SelectedPostId());
  if (post == nullptr) return;
  // The qualifier is needed: inside the class the bare name finds this method, which takes no
  // arguments and hides the free function.
  velmora::ShowPostDescription(window(), PostDossierText(store_, *post));
}

}  // namespace velmora
