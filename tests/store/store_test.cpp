/*
 * Checks the lists a Store derives and the lookups it answers, using small hand-made records
 * instead of parsed answers. Records are moved into the store's lists, which own them; the lookups
 * hand back plain pointers to them. Documents and invoices enter through AddScandoc() and
 * AddInvoice(), which also fill the period lists, so the tests set the current period first. Other
 * records are pushed straight onto their lists, and the lookups have to notice that by themselves.
 */
#include "protocol/store.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

std::unique_ptr<TScandoc> Doc(int id, int status, DateTime date, int invoiceId = 0) {
  auto d = std::make_unique<TScandoc>();
  d->id = id;
  d->status = status;
  d->date = date;
  d->invoice_id = invoiceId;
  return d;
}

std::unique_ptr<TInvoice> Invoice(int id, DateTime created) {
  auto i = std::make_unique<TInvoice>();
  i->id = id;
  i->day_creation = created;
  return i;
}

// A store working in the period 2012-01-01 .. 2012-12-31.
class PeriodStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = std::make_unique<TFiscalPeriod>();
    p->id = 7;
    p->date_start = EncodeDate(2012, 1, 1);
    p->date_end = EncodeDate(2012, 12, 31);
    store.fiscalPeriodList.push_back(std::move(p));
    // Taken from the list because `p` is empty after the move. The store keeps a pointer to a
    // record that its own list owns.
    store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  }
  Store store;
};

// Status 0 lets a document in whatever its date; the other statuses go by the day, with both end
// days included. Compared as moments, 2012-12-31 15:30 would lie past an end of 2012-12-31 00:00,
// so the afternoon case holds only when whole days are compared.
TEST_F(PeriodStore, DocumentsJoinThePeriodListByStatusOrWholeDay) {
  struct Case {
    const char* what;
    int status;
    DateTime date;
    bool inPeriod;
  } cases[] = {
      {"basket, no date", 0, DateTime(), true},
      {"basket, dated years before", 0, EncodeDate(2001, 5, 5), true},
      {"first day", 1, EncodeDate(2012, 1, 1), true},
      {"last day, afternoon", 2, EncodeDateTime(2012, 12, 31, 15, 30, 0), true},
      {"day after the end", 1, EncodeDate(2013, 1, 1), false},
      {"day before the start", 3, EncodeDateTime(2011, 12, 31, 23, 59, 59), false},
  };
  int id = 0;
  for (const Case& c : cases) {
    TScandoc* added = store.AddScandoc(Doc(++id, c.status, c.date));
    // The cases share one store, so a document that joined must be the last one listed. The empty
    // check comes first because back() needs an element.
    const bool listed = !store.periodScandocList.empty() && store.periodScandocList.back() == added;
    EXPECT_EQ(listed, c.inPeriod) << c.what;
  }
  // The full list takes each document, in the period or not.
  EXPECT_EQ(store.scandocList.size(), std::size(cases));
}

TEST_F(PeriodStore, InvoicesJoinThePeriodListByDayOfCreation) {
  store.AddInvoice(Invoice(1, EncodeDate(2012, 6, 1)));
  store.AddInvoice(Invoice(2, EncodeDate(2013, 1, 1)));
  // Created on the last day at 10:00: still that day, still the period.
  store.AddInvoice(Invoice(3, EncodeDateTime(2012, 12, 31, 10, 0, 0)));
  ASSERT_EQ(store.periodInvoiceList.size(), 2u);
  EXPECT_EQ(store.periodInvoiceList[0]->id, 1);
  EXPECT_EQ(store.periodInvoiceList[1]->id, 3);
}

// The period runs from 08:00 to 08:00, yet midnight and 07:00 on its first day and 20:00 on its
// last still count. Only document 3, from the evening before the start, stays out.
TEST(Store, PeriodEndsSentWithATimeStillHoldTheirWholeDays) {
  Store store;
  auto p = std::make_unique<TFiscalPeriod>();
  p->date_start = EncodeDateTime(2012, 1, 1, 8, 0, 0);
  p->date_end = EncodeDateTime(2012, 12, 31, 8, 0, 0);
  store.fiscalPeriodList.push_back(std::move(p));
  store.SetCurrentFiscalPeriod(store.fiscalPeriodList.back().get());
  store.AddScandoc(Doc(1, 1, EncodeDate(2012, 1, 1)));
  store.AddScandoc(Doc(2, 1, EncodeDateTime(2012, 12, 31, 20, 0, 0)));
  store.AddScandoc(Doc(3, 1, EncodeDateTime(2011, 12, 31, 23, 0, 0)));
  store.AddInvoice(Invoice(1, EncodeDateTime(2012, 1, 1, 7, 0, 0)));
  ASSERT_EQ(store.periodScandocList.size(), 2u);
  EXPECT_EQ(store.periodScandocList[1]->id, 2);
  EXPECT_EQ(store.periodInvoiceList.size(), 1u);
}

// Status 2 rules out the status 0 exception: the 1990 document is listed because no period is set
// to filter it.
TEST(Store, WithoutCurrentPeriodEverythingIsInThePeriodLists) {
  Store store;
  store.AddScandoc(Doc(1, 2, EncodeDate(1990, 1, 1)));
  store.AddInvoice(Invoice(1, EncodeDate(1990, 1, 1)));
  EXPECT_EQ(store.periodScandocList.size(), 1u);
  EXPECT_EQ(store.periodInvoiceList.size(), 1u);
}

TEST(Store, FiscalMonthOrderStartsAtTheMonthOfThePeriodStart) {
  struct Case {
    int startMonth;
    std::array<int, 12> order;
  } cases[] = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {4, {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}},
      {12, {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    Store store;
    TFiscalPeriod period;
    // The 15th shows that only the month of the start matters, not the day.
    period.date_start = EncodeDate(2012, c.startMonth, 15);
    store.SetCurrentFiscalPeriod(&period);
    EXPECT_EQ(store.fiscalMonthOrder, c.order) << "start month " << c.startMonth;
    // Without a period the order begins with January again. This also drops the store's pointer to
    // the local period before that goes out of scope.
    store.SetCurrentFiscalPeriod(nullptr);
    EXPECT_EQ(store.fiscalMonthOrder[0], 1);
  }
}

TEST_F(PeriodStore, ClearsEmptyTheDerivedListsAndTheCurrentPeriod) {
  store.AddScandoc(Doc(1, 0, DateTime()));
  store.docExtraInfoList.push_back(std::make_unique<TDocExtraInfo>());
  store.AddInvoice(Invoice(1, EncodeDate(2012, 2, 2)));
  store.ClearScandocs();
  EXPECT_TRUE(store.scandocList.empty());
  EXPECT_TRUE(store.periodScandocList.empty());
  EXPECT_TRUE(store.docExtraInfoList.empty()) << "clearing documents clears their extra information";
  store.ClearInvoices();
  EXPECT_TRUE(store.periodInvoiceList.empty());
  // The current period is a record of this list, so a pointer left in place would dangle once the
  // list is emptied.
  store.ClearFiscalPeriods();
  EXPECT_EQ(store.currentFiscalPeriod, nullptr);
}

TEST(Store, LookupsAnswerTheFirstMatchInListOrder) {
  Store store;
  // Codes and folders come out as 401000 in 10, 401000 in 11 and 411000 in 12. The doubled code
  // must answer 10, and an unknown code answers 0.
  for (int i = 0; i < 3; ++i) {
    auto c = std::make_unique<TAccountCode>();
    c->code = i < 2 ? "401000" : "411000";
    c->folder_id = 10 + i;
    store.accountCodeList.push_back(std::move(c));
  }
  store.AddScandoc(Doc(5, 0, DateTime(), 77));
  store.AddScandoc(Doc(6, 0, DateTime(), 77));
  EXPECT_EQ(store.FolderOfAccountCode("401000"), 10);
  EXPECT_EQ(store.FolderOfAccountCode("411000"), 12);
  EXPECT_EQ(store.FolderOfAccountCode("999999"), 0);
  EXPECT_EQ(store.FindScandocByInvoice(77)->id, 5);
  EXPECT_EQ(store.FindScandoc(6)->id, 6);
  EXPECT_EQ(store.FindScandoc(8), nullptr);
}

TEST(Store, LookupIndexFollowsAppendsClearsAndChangedRecords) {
  Store store;
  auto addClient = [&store](int id, const char* name) {
    auto c = std::make_unique<TClient>();
    c->id = id;
    c->legalName = name;
    store.clientList.push_back(std::move(c));
  };
  addClient(1, "A");
  ASSERT_NE(store.FindClient(1), nullptr);
  // This miss must not be remembered, since client 2 is appended next and looked up again.
  EXPECT_EQ(store.FindClient(2), nullptr);
  addClient(2, "B");  // appended after the index was built
  ASSERT_NE(store.FindClient(2), nullptr);
  EXPECT_EQ(store.FindClient(2)->legalName, "B");

  store.ClearClients();
  EXPECT_EQ(store.FindClient(1), nullptr);
  // Reuses id 1 under another name, so an entry surviving the clear would show up as a wrong
  // answer.
  addClient(1, "C");
  ASSERT_NE(store.FindClient(1), nullptr);
  EXPECT_EQ(store.FindClient(1)->legalName, "C");

  // Emptied and refilled without the clear operation: the index notices.
  store.clientList.clear();
  // The list held one client at the last lookup and now holds two, so by size alone this looks
  // like an append. A leftover entry for id 1 would point to a destroyed client.
  addClient(3, "D");
  addClient(4, "E");
  EXPECT_EQ(store.FindClient(1), nullptr);
  EXPECT_EQ(store.FindClient(4)->legalName, "E");

  // A key changed in place is found under its new value, not its old one.
  store.clientList[0]->id = 30;
  // The list has the same length as before, so size cannot reveal the change; a hit has to be
  // checked against the record's present id.
  EXPECT_EQ(store.FindClient(3), nullptr);
  ASSERT_NE(store.FindClient(30), nullptr);
  EXPECT_EQ(store.FindClient(30)->legalName, "D");
}

// Draws 3000 ids from 1001 possible values, so many repeat and the first in list order must win.
// The fixed seed makes a failure repeatable.
TEST(Store, LookupsAgreeWithAWalkInListOrder) {
  Store store;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> ids(-500, 500);
  for (int i = 0; i < 3000; ++i) {
    auto c = std::make_unique<TClient>();
    c->id = ids(rng);
    c->origin = i;  // its position
    store.clientList.push_back(std::move(c));
    // True at i = 999, 1999 and 2999, so lookups fall at 1000, 2000 and 3000 clients. Repeated ids
    // appended in between must not displace earlier ones.
    if (i % 1000 == 999) store.FindClient(0);  // the index is extended, not rebuilt
  }
  // Goes 100 past the drawn range on both sides to cover sure misses, where both answers must be
  // null. Comparing pointers rather than ids exposes a later client with the same id.
  for (int id = -600; id <= 600; ++id) {
    const TClient* walked = nullptr;
    for (const auto& c : store.clientList) {
      if (c->id == id) {
        walked = c.get();
        break;
      }
    }
    ASSERT_EQ(store.FindClient(id), walked) << id;
  }
}

TEST(Store, NamesOfMissingPostsAndCategoriesAreEmpty) {
  Store store;
  auto post = std::make_unique<TProductAndServices>();
  post->id = 3;
  post->name = "Ventes";
  store.postList.push_back(std::move(post));
  EXPECT_EQ(store.PostName(3), "Ventes");
  EXPECT_EQ(store.PostName(4), "");
  EXPECT_EQ(store.CategoryName(1), "");
}

TEST(Store, ListPostsWithoutNinesLeavesOutTopPostsOfClassNine) {
  Store store;
  auto add = [&store](int id, int parent, const char* code) {
    auto p = std::make_unique<TProductAndServices>();
    p->id = id;
    p->parent_id = parent;
    p->accountingCode = code;
    store.postList.push_back(std::move(p));
  };
  add(1, 0, "600000");
  add(2, 0, "900000");
  add(3, 2, "910000");
  add(4, 1, "601000");
  add(5, 0, "");
  // Starts with a null entry that ids() would dereference, so ListPosts() has to empty the vector
  // before filling it.
  std::vector<TProductAndServices*> out{nullptr};
  auto ids = [&out] {
    std::vector<int> v;
    for (auto* p : out) v.push_back(p->id);
    return v;
  };
  store.ListPosts(out, false);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 5}));
  // Drops top post 2 for its code 900000 but keeps post 5, whose code is empty.
  store.ListPosts(out, true);
  EXPECT_EQ(ids(), (std::vector<int>{1, 5}));
  // Sub-posts are not filtered by class: post 3 is listed despite its code 910000.
  store.ListSubPosts(out, 2);
  EXPECT_EQ(ids(), (std::vector<int>{3}));
}

TEST(Store, TopCategoriesHaveNoPositiveParent) {
  Store store;
  for (int parent : {0, -1, 1, 1, 2}) {
    auto c = std::make_unique<TCategories>();
    // The size is read before the push, so the parents 0, -1, 1, 1, 2 go to ids 1 to 5.
    c->id = static_cast<int>(store.categoryList.size()) + 1;
    c->parent_id = parent;
    store.categoryList.push_back(std::move(c));
  }
  std::vector<TCategories*> out;
  store.ListTopCategories(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1]->parent_id, -1);
  // Reuses `out`: two entries again, now ids 3 and 4, show that the old content was replaced.
  store.ListSubCategories(out, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->id, 3);
}

}  // namespace
}  // namespace velmora
