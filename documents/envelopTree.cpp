/*
 * Turns the plain envelope trees into Qt tree items and reads the items back as plain node data.
 * Each Fill function builds a whole tree of items, puts it into the widget and then opens the
 * nodes that ask for it. The kind, period and value stored on every item are the link between the
 * two sides: NodeDataOf reads them and FindEnvelopeNode compares them.
 */
#include "documents/envelopTree.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "shell/langDesc.h"

namespace velmora {

namespace {

// NewItem writes these three roles on column 0 and NodeDataOf reads them back, so a field added to
// EnvelopeNodeData needs a change in both places.
constexpr int kKindRole = Qt::UserRole;
constexpr int kPeriodRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;

// The image numbers of the node table: 10 the root, 1 a period, 0 and 13 a
// closed and an open folder.
QIcon NodeIcon(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case 10: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 1: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 13: return style->standardIcon(QStyle::SP_DirOpenIcon);
    default: return style->standardIcon(QStyle::SP_DirClosedIcon);
  }
}

// Builds the item and, by recursion, everything below it. The children belong to their parent
// item, and the top one passes to the tree in Fill.
QTreeWidgetItem* NewItem(const EnvelopeTreeNode& node) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(node.caption));
  item->setData(0, kKindRole, static_cast<int>(node.data.kind));
  item->setData(0, kPeriodRole, node.data.periodId);
  item->setData(0, kValueRole, node.data.value);
  item->setIcon(0, NodeIcon(node.image));
  for (const EnvelopeTreeNode& child : node.children) item->addChild(NewItem(child));
  return item;
}

// Kept apart from NewItem because Qt ignores setExpanded on an item that is not yet in a tree.
void Expand(QTreeWidgetItem* item, const EnvelopeTreeNode& node) {
  item->setExpanded(node.expanded);
  // Items and nodes are paired by position, which holds because NewItem adds the children in the
  // order of node.children.
  for (int i = 0; i < item->childCount() && i < static_cast<int>(node.children.size()); ++i)
    Expand(item->child(i), node.children[static_cast<size_t>(i)]);
}

void Fill(QTreeWidget* tree, const EnvelopeTreeNode& root) {
  if (tree == nullptr) return;
  // Clearing deletes the old items, so a QTreeWidgetItem pointer kept from before a refill is
  // dangling. Keep the EnvelopeNodeData instead and look the node up again with FindEnvelopeNode.
  tree->clear();
  QTreeWidgetItem* item = NewItem(root);
  tree->addTopLevelItem(item);
  Expand(item, root);
}

}  // namespace

void FillEnvelopesByType(QTreeWidget* tree, const Store& store) { Fill(tree, EnvelopesByType(store, LanguageIndex())); }
void FillEnvelopesByMonth(QTreeWidget* tree, const Store& store) {
  Fill(tree, EnvelopesByMonth(store, LanguageIndex()));
}
void FillPermanentTree(QTreeWidget* tree, const Store& store) { Fill(tree, PermanentTree(store)); }

EnvelopeNodeData NodeDataOf(const QTreeWidgetItem* item) {
  if (item == nullptr) return {};
  return {static_cast<EnvelopeNodeKind>(item->data(0, kKindRole).toInt()), item->data(0, kPeriodRole).toInt(),
          item->data(0, kValueRole).toInt()};
}

// All three fields have to agree: month 3 occurs under every period, and only periodId tells those
// nodes apart. Asking for kind None gives nullptr without a search.
QTreeWidgetItem* FindEnvelopeNode(QTreeWidget* tree, const EnvelopeNodeData& data) {
  if (tree == nullptr || data.kind == EnvelopeNodeKind::None) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const EnvelopeNodeData d = NodeDataOf(*it);
    if (d.kind == data.kind && d.periodId == data.periodId && d.value == data.value) return *it;
  }
  return nullptr;
}

}  // namespace velmora
