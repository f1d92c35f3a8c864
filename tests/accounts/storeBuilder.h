/*
 * Each helper fills one record and moves it into the matching list of a Store, which owns it from
 * then on. The helpers that add accounts, posts, journal rows and contacts hand back a reference
 * to the stored record, so a test can set further fields. That reference stays good when the list
 * grows, because the list holds pointers to the records. Parents, folders and duplicate ids are
 * not checked.
 */
#pragma once
// Small stores for the tests: records pushed straight into the lists.
#include <memory>
#include <string>

#include "protocol/store.h"

namespace velmora::testing {

inline TAccountCode& AddAccount(Store& store, std::string code, int folderId, std::string vat = "any") {
  auto account = std::make_unique<TAccountCode>();
  // Taken before the push, so the first record gets id 1 and the second id 2.
  account->id = static_cast<int>(store.accountCodeList.size()) + 1;
  account->code = std::move(code);
  account->folder_id = folderId;
  account->vat = std::move(vat);
  store.accountCodeList.push_back(std::move(account));
  return *store.accountCodeList.back();
}

inline TProductAndServices& AddPost(Store& store, int id, std::string code, int parentId = 0,
                                    std::string name = "") {
  auto post = std::make_unique<TProductAndServices>();
  post->id = id;
  post->parent_id = parentId;
  post->accountingCode = std::move(code);
  // An empty name becomes one made from the id: id 7 gives "post 7".
  post->name = name.empty() ? "post " + std::to_string(id) : std::move(name);
  store.postList.push_back(std::move(post));
  return *store.postList.back();
}

inline TJournal& AddRow(Store& store, int categoryId, double credit, double debit) {
  auto row = std::make_unique<TJournal>();
  row->id = static_cast<int>(store.journalList.size()) + 1;
  row->category_id = categoryId;
  row->credit = credit;
  row->debit = debit;
  store.journalList.push_back(std::move(row));
  return *store.journalList.back();
}

inline TClient& AddContact(Store& store, int id, int supplier, std::string code) {
  auto contact = std::make_unique<TClient>();
  contact->id = id;
  contact->supplier = supplier;
  contact->code_of_contact = std::move(code);
  store.clientList.push_back(std::move(contact));
  return *store.clientList.back();
}

inline void AddOpening(Store& store, int postId, double credit, double debit) {
  auto record = std::make_unique<TInitialPost>();
  record->id = static_cast<int>(store.initialPostList.size()) + 1;
  record->poste_id = postId;
  record->credit = credit;
  record->debit = debit;
  store.initialPostList.push_back(std::move(record));
}

}  // namespace velmora::testing
