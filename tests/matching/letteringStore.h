#pragma once
// Documents entered and partly lettered, bank lines partly matched: a store
// built from match lines only, as the service sends them.
#include <memory>

#include <gtest/gtest.h>

#include "protocol/store.h"

namespace velmora {

class LetteringStore : public ::testing::Test {
 protected:
  TScandoc& Document(int id, int engage) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = id;
    doc->number = id;
    doc->engage = engage;
    return *store.AddScandoc(std::move(doc));
  }
  TBankflow& BankLine(int id, double credit, double debit, int matched = 0) {
    auto line = std::make_unique<TBankflow>();
    line->id = id;
    line->credit = credit;
    line->debit = debit;
    line->matched = matched;
    store.bankflowList.push_back(std::move(line));
    return *store.bankflowList.back();
  }
  void Match(int docId, int bankId, double credit, double debit) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = docId;
    m->bankflow_id = bankId;
    m->credit = credit;
    m->debit = debit;
    store.matchLineList.push_back(std::move(m));
  }

  Store store;
};

}  // namespace velmora
