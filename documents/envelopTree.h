#pragma once
// The envelope trees in Qt: the builders fill a tree widget from the plain
// trees of envelopUtils; each node carries its EnvelopeNodeData.
#include "documents/envelopUtils.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

// Each clears the tree first.
void FillEnvelopesByType(QTreeWidget* tree, const Store& store);
void FillEnvelopesByMonth(QTreeWidget* tree, const Store& store);
void FillPermanentTree(QTreeWidget* tree, const Store& store);

// What a node stands for; kind None for no node.
EnvelopeNodeData NodeDataOf(const QTreeWidgetItem* item);
// The node standing for that data, nullptr when the tree has none.
QTreeWidgetItem* FindEnvelopeNode(QTreeWidget* tree, const EnvelopeNodeData& data);

}  // namespace velmora
