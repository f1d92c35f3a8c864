#pragma once
// Lookups over the posts (postList) that many screens call. Lists are walked
// in store order and the first match wins; FindPost, PostName, ListPosts and
// ListSubPosts are the store's own.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/store.h"

namespace velmora {

// parent_id of the post, 0 when the post is unknown.
int ParentOfPost(const Store& store, int postId);

// The first post, at any level, booked on that account code.
TProductAndServices* FindPostByAccountCode(const Store& store, std::string_view code);
// The first post with that code and parent_id below 1.
TProductAndServices* FindTopPostByAccountCode(const Store& store, std::string_view code);

// Exact comparison with every post, top-level and sub-posts alike.
bool PostNameExists(const Store& store, std::string_view name);
bool PostAccountCodeExists(const Store& store, std::string_view code);

// Filters of ListTopPosts.
enum TopPostFilter : int {
  kTopPostsAll = 0,
  kTopPostsWithBudget = 1,
  kTopPostsForMatching = 2,
  kTopPostsAssociates = 3,
};
// The top-level posts in store order, filtered. With a filter above 0 a post
// whose account code is unknown is left out.
std::vector<TProductAndServices*> ListTopPosts(const Store& store, int filter);

// True when some journal row is booked on the post (its category_id).
bool PostUsedInJournal(const Store& store, int postId);

// The dossier notes of the post's account, base64-decoded; "" when the
// account is unknown. The notes are rich text, handed over byte for byte.
std::string PostDossierText(const Store& store, const TProductAndServices& post);

}  // namespace velmora
