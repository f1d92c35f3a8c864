/*
 * Finds posts by walking postList, and reads budget, matching and dossier data from the account
 * that a post's accountingCode names. The pointers handed out point into the store's own list, so
 * they must not be kept across a refill.
 */
#include "accounts/postLookups.h"

#include "accounts/accountRules.h"
#include "protocol/answer.h"

namespace velmora {

int ParentOfPost(const Store& store, int postId) {
  const TProductAndServices* post = store.FindPost(postId);
  // An unknown post and one whose parent_id is 0 give the same answer; a caller that must tell
  // them apart has to look the post up.
  return post != nullptr ? post->parent_id : 0;
}

TProductAndServices* FindPostByAccountCode(const Store& store, std::string_view code) {
  for (const auto& post : store.postList) {
    if (post->accountingCode == code) return post.get();
  }
  return nullptr;
}

TProductAndServices* FindTopPostByAccountCode(const Store& store, std::string_view code) {
  for (const auto& post : store.postList) {
    if (post->accountingCode == code && post->parent_id < 1) return post.get();
  }
  return nullptr;
}

bool PostNameExists(const Store& store, std::string_view name) {
  for (const auto& post : store.postList) {
    if (post->name == name) return true;
  }
  return false;
}

bool PostAccountCodeExists(const Store& store, std::string_view code) {
  return FindPostByAccountCode(store, code) != nullptr;
}

std::vector<TProductAndServices*> ListTopPosts(const Store& store, int filter) {
  std::vector<TProductAndServices*> posts;
  store.ListPosts(posts, false);
  // Returns before the account lookup, so posts on unknown accounts stay in. A negative filter
  // lands here too.
  if (filter <= kTopPostsAll) return posts;
  std::erase_if(posts, [&](const TProductAndServices* post) {
    const TAccountCode* account = store.FindAccountCode(post->accountingCode);
    if (account == nullptr) return true;
    // The predicate says which posts to remove, so each case tests the opposite of what its filter
    // keeps. A filter above 3 removes only posts on unknown accounts.
    switch (filter) {
      case kTopPostsWithBudget: return account->budget == 0;
      case kTopPostsForMatching: return account->matching == 0;
      case kTopPostsAssociates: return post->accountingCode != kAssociatesAccount;
      default: return false;
    }
  });
  return posts;
}

bool PostUsedInJournal(const Store& store, int postId) {
  for (const auto& row : store.journalList) {
    // A row on a sub-post does not mark its parent as used.
    if (row->category_id == postId) return true;
  }
  return false;
}

std::string PostDossierText(const Store& store, const TProductAndServices& post) {
  const TAccountCode* account = store.FindAccountCode(post.accountingCode);
  return account != nullptr ? Base64Decode(account->dosier) : std::string();
}

}  // namespace velmora
