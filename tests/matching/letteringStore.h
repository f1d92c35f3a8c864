#pragma once
// Documents entered and partly lettered, bank lines partly matched: a store
// built from match lines only, as the service sends them.
#include <memory>

#include <gtest/gtest.h>

#include "protocol/store.h"

namespace velmora {

inline TScandoc& AddLetteringDocument(Store& store, int id, int engage) {
  auto doc = std::make_unique<TScandoc>();
  doc->id = id;
  doc->number = id;
  doc->engage = engage;
  return *store.AddScandoc(std::move(doc));
}

inline TBankflow& AddLetteringBankLine(Store& store, int id, double credit, double debit, int matched = 0) {
  auto line = std::make_unique<TBankflow>();
  line->id = id;
  line->credit = credit;
  line->debit = debit;
  line->matched = matched;
  store.bankflowList.push_back(std::move(line));
  return *store.bankflowList.back();
}

// bankId 0: the document's entry; above 0: what is lettered with that line.
inline void AddMatchLine(Store& store, int docId, int bankId, double credit, double debit) {
  auto m = std::make_unique<TMatchLine>();
  m->scandoc_id = docId;
  m->bankflow_id = bankId;
  m->credit = credit;
  m->debit = debit;
  store.matchLineList.push_back(std::move(m));
}

class LetteringStore : public ::testing::Test {
 protected:
  TScandoc& Document(int id, int engage) { return AddLetteringDocument(store, id, engage); }
  TBankflow& BankLine(int id, double credit, double debit, int matched = 0) {
    return AddLetteringBankLine(store, id, credit, debit, matched);
  }
  void Match(int docId, int bankId, double credit, double debit) { AddMatchLine(store, docId, bankId, credit, debit); }

  Store store;
};

}  // namespace velmora
