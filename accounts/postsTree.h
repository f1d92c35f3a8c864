#pragma once
// The posts grouped by document family, as the classification step of the
// matching wizard and the accounting entry dialog show them. A description of
// the tree, free of any widget: a Qt tree model shows it as it stands. Nodes
// keep ids, never pointers, so a description outlives a refill of the store.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/store.h"

namespace velmora {

enum class PostsTreeNodeKind { Root, Folder, Post };

struct PostsTreeNode {
  PostsTreeNodeKind kind = PostsTreeNodeKind::Root;
  int level = 0;             // 0 the root, 1 a folder, 2 a post
  int id = 0;                // the folder's id (its family) or the post's id; 0 for the root
  std::string text;          // rich text, every name escaped; a folder's is wrapped in <b></b>
  std::string label;         // the same text, plain
  bool bold = false;         // folders are bold
  std::string accountingCode;  // the post's, for posts
  int parent = -1;           // index of the parent node, -1 for the root
  std::vector<int> children;  // indexes of the child nodes, in order
};

struct PostsTree {
  std::vector<PostsTreeNode> nodes;  // nodes[0] is the root; parents come before their children
  bool expandAll = true;
  int selected = -1;                 // index of the selected node, -1 for none
};

// The root captioned rootCaption (the language's "Item" / "Poste"); under it
// one node per top-level folder of folderList, in list order, that has posts
// of ListTopPosts(filter) whose account is known and belongs to its family;
// under each folder those posts, in store order. Posts on an unknown account
// and folders without posts get no node.
PostsTree FillPostsTree(const Store& store, int filter, std::string_view rootCaption);

// Selects the first post node booked on that code. Returns false, and leaves
// the selection alone, when there is none.
bool SelectPostByAccountCode(PostsTree& tree, std::string_view code);

}  // namespace velmora
