/*
 * Builds the tree as one flat vector in which nodes refer to each other by index. FillPostsTree
 * first pairs each post with its family, then goes through the folders and writes a folder node
 * followed directly by its posts. SelectPostByAccountCode later searches that vector and records
 * an index.
 */
#include "accounts/postsTree.h"

#include "accounts/accountRules.h"
#include "accounts/postLookups.h"

namespace velmora {

namespace {

// The tree renders its texts as HTML: a name must show as written, never as
// markup. The four characters HTML itself reserves, as Qt's own escaping does
// (no "&apos;", which HTML 4 renderers do not know).
std::string RichTextEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each source character is handled once, so the ampersand of an entity written here is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

int AddNode(PostsTree& tree, PostsTreeNode node) {
  // The index is the size before the push. The parent must already be in the vector, and its child
  // list is updated before push_back can move the nodes in memory.
  const int index = static_cast<int>(tree.nodes.size());
  if (node.parent >= 0) tree.nodes[static_cast<size_t>(node.parent)].children.push_back(index);
  tree.nodes.push_back(std::move(node));
  return index;
}

}  // namespace

PostsTree FillPostsTree(const Store& store, int filter, std::string_view rootCaption) {
  PostsTree tree;
  PostsTreeNode root;
  root.text = RichTextEscape(rootCaption);
  root.label = std::string(rootCaption);
  AddNode(tree, std::move(root));

  struct Candidate {
    const TProductAndServices* post;
    int family;
  };
  std::vector<Candidate> candidates;
  for (const TProductAndServices* post : ListTopPosts(store, filter)) {
    // ListTopPosts keeps posts on unknown accounts when the filter is 0; they have no family and
    // are dropped here.
    if (const TAccountCode* account = store.FindAccountCode(post->accountingCode)) {
      candidates.push_back({post, AccountFamily(*account)});
    }
  }

  for (const auto& folder : store.folderList) {
    int folderNode = -1;
    for (const Candidate& candidate : candidates) {
      if (candidate.family != folder->id) continue;
      // The folder node waits for its first post, so an empty folder never appears. The first
      // folder with two posts becomes node 1 and its posts nodes 2 and 3.
      if (folderNode < 0) {
        PostsTreeNode node;
        node.kind = PostsTreeNodeKind::Folder;
        node.level = 1;
        node.id = folder->id;
        node.text = "<b>" + RichTextEscape(folder->desc) + "</b>";
        node.label = folder->desc;
        node.bold = true;
        node.parent = 0;
        folderNode = AddNode(tree, std::move(node));
      }
      PostsTreeNode node;
      node.kind = PostsTreeNodeKind::Post;
      node.level = 2;
      node.id = candidate.post->id;
      node.text = RichTextEscape(candidate.post->name);
      node.label = candidate.post->name;
      node.accountingCode = candidate.post->accountingCode;
      node.parent = folderNode;
      AddNode(tree, std::move(node));
    }
  }
  return tree;
}

bool SelectPostByAccountCode(PostsTree& tree, std::string_view code) {
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const PostsTreeNode& node = tree.nodes[i];
    // Root and folder nodes carry no account code, so without the level test a search for an empty
    // code would select the root.
    if (node.level == 2 && node.accountingCode == code) {
      tree.selected = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

}  // namespace velmora
