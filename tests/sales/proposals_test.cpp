#include "sales/proposalRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "protocol/vdate.h"
#include "shell/listSort.h"
#include "tests/support/storeBuilder.h"

namespace velmora {
namespace {

using testing::StoreBuilder;

LineInput Line(std::string price, int discountType = kDiscountNone, std::string discount = "", int quantity = 1) {
  LineInput in;
  in.price = std::move(price);
  in.categoryId = 1;
  in.articleId = 11;
  in.discountType = discountType;
  in.discount = std::move(discount);
  in.quantity = quantity;
  return in;
}

struct LineCase {
  const char* name;
  LineInput input;
  std::optional<MessagePair> expected;
};

TEST(ProposalLines, ValidateLineFollowsTheEditorsOrderAndLimits) {
  LineInput noCategory = Line("10");
  noCategory.categoryId = 0;
  LineInput noArticle = Line("10");
  noArticle.articleId = 0;
  LineInput nothing = Line("abc");
  nothing.categoryId = 0;
  const LineCase cases[] = {
      {"plain line", Line("10"), std::nullopt},
      {"price with blanks around", Line(" 12.5 "), std::nullopt},
      {"empty price", Line(""), msgPriceNotValid},
      {"comma as separator", Line("12,5"), msgPriceNotValid},
      {"price first, before the category", nothing, msgPriceNotValid},
      {"no category", noCategory, msgCategoryNotChosen},
      {"no article", noArticle, msgArticleNotChosenWizard},
      {"value below quantity x price", Line("50", kDiscountByValue, "99.99", 2), std::nullopt},
      {"value equal to quantity x price", Line("50", kDiscountByValue, "100", 2), msgDiscountValueIsNotValid},
      {"value above", Line("50", kDiscountByValue, "150", 2), msgDiscountValueIsNotValid},
      {"percent 99.99", Line("50", kDiscountByPercent, "99.99"), std::nullopt},
      {"percent 100", Line("50", kDiscountByPercent, "100"), msgDiscountPersentIsNotValid},
      {"percent zero", Line("50", kDiscountByPercent, "0"), std::nullopt},
      {"negative discount", Line("50", kDiscountByPercent, "-1"), msgDiscountIsNotValid},
      {"unreadable discount", Line("50", kDiscountByValue, "dix"), msgDiscountIsNotValid},
      {"discount text ignored without a type", Line("50", kDiscountNone, "dix"), std::nullopt},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MessagePair> got = ValidateLine(c.input, false);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->fr, c.expected->fr);
    }
  }
  EXPECT_EQ(ValidateLine(noArticle, true)->fr, msgArticleNotChosenEditor.fr);
}

TEST(ProposalLines, TheJobElementCarriesEveryFieldInOrder) {
  Store store;
  StoreBuilder(store).Add(&Store::categoryList, [](TCategories& c) {
    c.id = 1;
    c.vat = 19.6;
  });
  JobList lines;
  LineInput in = Line("1200", kDiscountByPercent, "12.5", 3);
  in.details = "Pose & réglage <cuisine>";
  lines.push_back(MakeLine(store, in));
  LineInput plain = Line("0.1", kDiscountNone, "7");
  lines.push_back(MakeLine(store, plain));

  EXPECT_EQ(BuildProposalXml(2, "J. \"Martin\"", lines).str(),
            "<Proposal><client_id>2</client_id><responsible>J. &quot;Martin&quot;</responsible><jobs>"
            "<job><id1>1</id1><id2>11</id2><amount>1200</amount><vat>19.6</vat>"
            "<details>Pose &amp; réglage &lt;cuisine&gt;</details><num>3</num><discount_type>2</discount_type>"
            "<discount_value>12.5</discount_value></job>"
            "<job><id1>1</id1><id2>11</id2><amount>0.1</amount><vat>19.6</vat><details></details><num>1</num>"
            "<discount_type>0</discount_type><discount_value>0</discount_value></job>"
            "</jobs></Proposal>");
  EXPECT_EQ(BuildProposalUpdateXml(40, 2, "", {}).str(),
            "<proposal_id>40</proposal_id><client_id>2</client_id><responsible></responsible><jobs></jobs>");
}

TEST(ProposalStatus, TransitionsAndTheDialogsChoices) {
  struct Case {
    int status;
    bool modify;
    bool change;
    std::vector<int> items;
    bool enabled;
    int selected;
    int next0;
    int next1;
  };
  const Case cases[] = {
      {0, true, true, {0, 1, 2, 3}, false, 1, 1, 1},
      {1, false, true, {2, 3}, true, 0, 2, 3},
      {2, false, true, {0, 1, 2, 3}, false, 3, 3, 3},
      {3, false, false, {0, 1, 2, 3}, false, 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(CanModifyProposal(c.status), c.modify);
    EXPECT_EQ(CanChangeStatus(c.status), c.change);
    if (c.change) {
      const StatusChoices choices = ProposalStatusChoices(c.status);
      EXPECT_EQ(choices.items, c.items);
      EXPECT_EQ(choices.enabled, c.enabled);
      EXPECT_EQ(choices.selected, c.selected);
    }
    EXPECT_EQ(NextProposalStatus(c.status, 0), c.next0);
    EXPECT_EQ(NextProposalStatus(c.status, 1), c.next1);
  }
  EXPECT_EQ(ProposalStatusData(5, 3), "<proposal_id>5</proposal_id><status>3</status>");
}

TEST(ProposalList, RowTextsAndAnUnknownContact) {
  Store store;
  StoreBuilder(store).Add(&Store::clientList, [](TClient& c) {
    c.id = 2;
    c.legalName = "Dupont";
  });
  TProposal p;
  p.date = EncodeDate(2013, 2, 5);
  p.number = "17";
  p.client_id = 2;
  p.status = 1;
  p.totalTTC = 1435.2;
  p.totalVAT = 235.2;
  p.responsible = "Claire";
  ProposalRowTexts row = ProposalRow(store, p);
  EXPECT_EQ(row.date, "2013-02-05");
  EXPECT_EQ(row.client, "Dupont");
  EXPECT_EQ(row.withoutVat, "1 200.00");
  EXPECT_EQ(row.vat, "235.20");
  EXPECT_EQ(row.withVat, "1 435.20");
  EXPECT_EQ(row.status, "Envoyé");
  p.client_id = 9;
  EXPECT_EQ(ProposalRow(store, p).client, "n/a");

  TProposalJob line;
  line.num = 3;
  line.amount = 50;
  EXPECT_EQ(LineNodeText(2, line), " P&S_2 (150.00)");
}

TEST(ProposalList, NumberOrderIsATrueOrderWhateverTheNumbers) {
  // Unreadable numbers go after the integers and tie among themselves, so
  // their order comes from the ids and the descending order is the exact
  // reverse of the ascending one.
  const std::vector<std::string> numbers = {"12", "x-3", "2", "", "12", "100"};
  const std::vector<std::int64_t> ids = {5, 3, 9, 1, 4, 2};
  std::vector<double> keys;
  for (const std::string& n : numbers) keys.push_back(ProposalNumberSortKey(n));
  const std::vector<int> up = SortedRowOrder(keys, ids, true);
  EXPECT_EQ(up, (std::vector<int>{2, 4, 0, 5, 3, 1}));
  std::vector<int> down = SortedRowOrder(keys, ids, false);
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(down, up);
}

}  // namespace
}  // namespace velmora
