/*
 * Checks how folders and top-level posts become a tree of three levels: root, folder, post. The
 * tree is a flat array of nodes linked by their positions in it, and the tests compare it as an
 * outline of text lines. Selecting a post by account code then works on the finished tree and
 * stores a node position.
 */
#include "accounts/postsTree.h"

#include <gtest/gtest.h>

#include "accounts/postLookups.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

class PostsTreeTest : public ::testing::Test {
 protected:
  // A post reaches its folder through its account, by the tens of the account's folder number: 11
  // and 19 lead to folder 1, 21 to folder 2. Folders are added as 2, 1, 4, 6 so that list order
  // differs from id order.
  void SetUp() override {
    AddFolder(2, "Frais généraux");
    AddFolder(1, "Achats & <fournitures> d'\"atelier\"");
    AddFolder(4, "Ventes");
    AddFolder(6, "Impôts");  // no post: no node
    const auto forMatching = [](TAccountCode& a) { a.matching = 1; };
    StoreBuilder(store)
        .Account("601000", 11, "any", forMatching)
        .Account("625000", 21, "any", forMatching)
        .Account("706000", 40)  // not for matching
        .Account("607000", 19, "any", forMatching)
        .Post(1, "601000", 0, "Matières <premières>")
        .Post(2, "625000", 0, "Déplacements")
        .Post(3, "999999", 0, "Sans compte")  // account missing: skipped
        .Post(4, "706000", 0, "Ventes de services")
        .Post(5, "607000", 0, "Marchandises")
        .Post(6, "601000", 1, "Sous-poste")  // not top-level
        .Post(7, "601000", 0, "Matières, second poste");
  }
  void AddFolder(int id, std::string desc) {
    auto folder = std::make_unique<TFolder>();
    folder->id = id;
    folder->desc = std::move(desc);
    store.folderList.push_back(std::move(folder));
  }
  // Flattens the tree into one line per node, so a mismatch prints as readable text.
  static std::vector<std::string> Outline(const PostsTree& tree) {
    std::vector<std::string> lines;
    for (const PostsTreeNode& node : tree.nodes) {
      lines.push_back(std::to_string(node.level) + " " + std::to_string(node.id) + " " + node.text);
    }
    return lines;
  }
  Store store;
};

// Level, id and rich text of each node, in tree order, for every post.
const std::vector<std::string> kAllPosts = {
    "0 0 Poste",
    "1 2 <b>Frais généraux</b>",
    "2 2 Déplacements",
    "1 1 <b>Achats &amp; &lt;fournitures&gt; d'&quot;atelier&quot;</b>",
    "2 1 Matières &lt;premières&gt;",
    "2 5 Marchandises",
    "2 7 Matières, second poste",
    "1 4 <b>Ventes</b>",
    "2 4 Ventes de services",
};

// Children and parents are positions in nodes, not ids: folder 1 sits at position 3 and its posts
// 1, 5 and 7 at positions 4 to 6. The label keeps the raw text while the rich text is escaped.
TEST_F(PostsTreeTest, FoldersInListOrderPostsInStoreOrder) {
  const PostsTree tree = FillPostsTree(store, kTopPostsAll, "Poste");
  EXPECT_EQ(Outline(tree), kAllPosts);
  EXPECT_TRUE(tree.expandAll);
  EXPECT_EQ(tree.selected, -1);

  const PostsTreeNode& folder = tree.nodes[3];
  EXPECT_TRUE(folder.bold);
  EXPECT_EQ(folder.kind, PostsTreeNodeKind::Folder);
  EXPECT_EQ(folder.label, "Achats & <fournitures> d'\"atelier\"");
  EXPECT_EQ(folder.children, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(tree.nodes[4].parent, 3);
  EXPECT_EQ(tree.nodes[4].label, "Matières <premières>");
  EXPECT_FALSE(tree.nodes[4].bold);
  EXPECT_EQ(tree.nodes[0].children, (std::vector<int>{1, 3, 7}));
}

TEST_F(PostsTreeTest, MatchingFilterDropsPostsAndEmptyFolders) {
  // The sales account is not for matching: its post and its folder go.
  const PostsTree tree = FillPostsTree(store, kTopPostsForMatching, "Poste");
  // The last two lines of the full outline are folder 4 and its only post.
  const std::vector<std::string> expected(kAllPosts.begin(), kAllPosts.end() - 2);
  EXPECT_EQ(Outline(tree), expected);
}

TEST_F(PostsTreeTest, EmptyStoreGivesTheRootAlone) {
  Store empty;
  const PostsTree tree = FillPostsTree(empty, kTopPostsAll, "Poste");
  // An assertion that stops the test, because the next line reads the first node.
  ASSERT_EQ(tree.nodes.size(), 1u);
  EXPECT_TRUE(tree.nodes[0].children.empty());
}

// Posts 1 and 7 share code 601000, and the earlier node wins. The selection becomes position 4,
// which holds post 1, so the test goes through nodes to compare ids.
TEST_F(PostsTreeTest, SelectFirstPostNodeOnTheCode) {
  PostsTree tree = FillPostsTree(store, kTopPostsAll, "Poste");
  EXPECT_TRUE(SelectPostByAccountCode(tree, "601000"));
  EXPECT_EQ(tree.nodes[static_cast<size_t>(tree.selected)].id, 1);
  // No match, or the code of a post without node: the selection stays.
  EXPECT_FALSE(SelectPostByAccountCode(tree, "999999"));
  // The root and folder nodes stand for no account, and an empty code must not select one of them.
  EXPECT_FALSE(SelectPostByAccountCode(tree, ""));
  EXPECT_EQ(tree.nodes[static_cast<size_t>(tree.selected)].id, 1);
  EXPECT_TRUE(SelectPostByAccountCode(tree, "706000"));
  EXPECT_EQ(tree.nodes[static_cast<size_t>(tree.selected)].id, 4);
}

}  // namespace
}  // namespace velmora
