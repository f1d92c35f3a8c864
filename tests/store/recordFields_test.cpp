#include "protocol/recordFields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

namespace velmora {
namespace {

// A wire name given twice would leave the second value unread and unsent
// without a word: the parser takes an element for the first slot of its name.
template <class... Records>
void ExpectUniqueNames(std::set<std::string> sharedWire = {}) {
  (
      [&] {
        std::set<std::string> wire = sharedWire, keys;
        for (const WireField<Records>& w : WireFieldsOf<Records>()) {
          EXPECT_TRUE(wire.insert(w.name).second) << typeid(Records).name() << " sends " << w.name << " twice";
        }
        for (const RecordField<Records>& f : RecordOf<Records>::fields) {
          EXPECT_TRUE(keys.insert(f.name).second) << typeid(Records).name() << " names " << f.name << " twice";
        }
      }(),
      ...);
}

TEST(RecordFields, EveryNameOnce) {
  ExpectUniqueNames<TFiscalPeriod, TAccountCode, TNafCode, TProductAndServices, TCategories, TClient, TBudget,
                    TScandoc, TDocExtraInfo, TProposalJob, TProposal, TInvoice, TBankflow, TJournal, TMatchLine,
                    TInitialPost, TGroup, TFuncSupport, TSubscriber, TFolder, TFolderHelp>();
  // The extra information travels in the subscriber's own item.
  std::set<std::string> subscriber;
  for (const WireField<TSubscriber>& w : WireFieldsOf<TSubscriber>()) subscriber.insert(w.name);
  ExpectUniqueNames<TSubscriberExtraInfo>(subscriber);
}

TEST(RecordFields, SeriesAreNumberedFromOne) {
  const auto& wire = WireFieldsOf<TBudget>();
  std::vector<std::string> names;
  for (const auto& w : wire) names.push_back(w.name);
  ASSERT_EQ(names.size(), 31u);
  EXPECT_EQ(names[4], "amount_1");
  EXPECT_EQ(names[15], "amount_12");
  EXPECT_EQ(names[16], "comment_1");
  EXPECT_EQ(names[28], "distrib");
  TBudget b;
  *static_cast<double*>(wire[15].field->at(b, wire[15].index)) = 7.5;
  EXPECT_EQ(b.amounts[11], 7.5);
}

}  // namespace
}  // namespace velmora
