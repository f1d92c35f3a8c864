#pragma once
// Small stores for tests, records pushed straight into the lists:
//
//   StoreBuilder(store)
//       .Account("601000", 10, "any", [](TAccountCode& a) { a.budget = 1; })
//       .Post(1, "601000", 0, "Achats divers")
//       .Journal(1, 100.0, 0.0)
//       .Add(&Store::clientList, [](TClient& c) { c.legalName = "Dupont"; });
//
// A record gets the next id of its list (its place, from 1) unless the
// shortcut takes one or the fill sets one; the fill runs last, so it may
// change anything the shortcut set.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "protocol/store.h"

namespace velmora::testing {

template <class T>
using Fill = std::type_identity_t<std::function<void(T&)>>;

class StoreBuilder {
 public:
  explicit StoreBuilder(Store& store) : store_(store) {}

  // A record of any list.
  template <class T>
  StoreBuilder& Add(OwnedList<T> Store::*list, Fill<T> fill = {}) {
    New(list, fill);
    return *this;
  }

  // The record added last to that list.
  template <class T>
  T& Last(OwnedList<T> Store::*list) const {
    return *(store_.*list).back();
  }

  StoreBuilder& Account(std::string code, int folderId, std::string vat = "any", Fill<TAccountCode> fill = {}) {
    New(&Store::accountCodeList, fill, [&](TAccountCode& a) {
      a.code = std::move(code);
      a.folder_id = folderId;
      a.vat = std::move(vat);
    });
    return *this;
  }

  // A post named "post <id>" unless named.
  StoreBuilder& Post(int id, std::string code, int parentId = 0, std::string name = "",
                     Fill<TProductAndServices> fill = {}) {
    New(&Store::postList, fill, [&](TProductAndServices& p) {
      p.id = id;
      p.parent_id = parentId;
      p.accountingCode = std::move(code);
      p.name = name.empty() ? "post " + std::to_string(id) : std::move(name);
    });
    return *this;
  }

  // A journal row booked on the post (category) `categoryId`.
  StoreBuilder& Journal(int categoryId, double credit, double debit, Fill<TJournal> fill = {}) {
    New(&Store::journalList, fill, [&](TJournal& r) {
      r.category_id = categoryId;
      r.credit = credit;
      r.debit = debit;
    });
    return *this;
  }

  // A contact: supplier 0 a client, 1 a supplier.
  StoreBuilder& Contact(int id, int supplier, std::string code, Fill<TClient> fill = {}) {
    New(&Store::clientList, fill, [&](TClient& c) {
      c.id = id;
      c.supplier = supplier;
      c.code_of_contact = std::move(code);
    });
    return *this;
  }

  // An opening balance of a post.
  StoreBuilder& Opening(int postId, double credit, double debit, Fill<TInitialPost> fill = {}) {
    New(&Store::initialPostList, fill, [&](TInitialPost& r) {
      r.poste_id = postId;
      r.credit = credit;
      r.debit = debit;
    });
    return *this;
  }

 private:
  template <class T>
  void New(OwnedList<T> Store::*list, const Fill<T>& fill, const Fill<T>& shortcut = {}) {
    auto& records = store_.*list;
    auto record = std::make_unique<T>();
    record->id = static_cast<int>(records.size()) + 1;
    if (shortcut) shortcut(*record);
    if (fill) fill(*record);
    records.push_back(std::move(record));
  }

  Store& store_;
};

}  // namespace velmora::testing
