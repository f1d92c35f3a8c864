/*
 * Checks the rules behind the bank line screens: monthly balances and their tree, month and period
 * charts, deletion, cell texts, sorting, the sheet export and the matching preview. Most tests
 * share a fixture that owns the bank lines and a fiscal year running from April to March, so month
 * numbers and list positions differ. Lines are added first, then handed to the rules as plain
 * pointers along with the period and an opening balance. Several cases sit on the edges of the
 * period, where a time of day or a neighbouring day could change the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bank/bankflowRules.h"
#include "platform/workbook.h"
#include "protocol/store.h"

namespace velmora {
namespace {

// A period from 1 April 2012 to 31 March 2013 and its lines.
class BankPeriod : public ::testing::Test {
 protected:
  BankPeriod() {
    period.date_start = EncodeDate(2012, 4, 1);
    period.date_end = EncodeDate(2013, 3, 31);
  }
  // Adds a line and returns it for further changes. The fixture owns it through a pointer, so
  // references from earlier calls survive later ones; the deletion tests hold several at once.
  // Debit comes before credit in the arguments.
  TBankflow& Line(int id, DateTime date, double debit, double credit, int matched = 0, int source = 0) {
    auto line = std::make_unique<TBankflow>();
    line->id = id;
    line->date1 = date;
    line->debit = debit;
    line->credit = credit;
    line->matched = matched;
    line->source = source;
    owned.push_back(std::move(line));
    return *owned.back();
  }
  // Gives the lines in the order they were added. The pointers are valid as long as the fixture
  // lives, but a line added later is missing from a list taken earlier.
  std::vector<const TBankflow*> Lines() const {
    std::vector<const TBankflow*> out;
    for (const auto& l : owned) out.push_back(l.get());
    return out;
  }
  TFiscalPeriod period;
  std::vector<std::unique_ptr<TBankflow>> owned;
};

// Starts from 1000: April brings it to 1500 and May takes 2000 off, whatever the sign of the
// debit, leaving -500. Months without lines carry that figure on until the 100 of 31 March makes
// it -400. The two large amounts lie one day outside the period and would show at once if they
// were counted.
TEST_F(BankPeriod, TreeRunsFromAprilToMarchWithItsBalances) {
  Line(1, EncodeDate(2012, 4, 10), 0, 500);                        // April +500
  Line(2, EncodeDate(2012, 5, 3), -2000, 0);                       // May -2000, sign ignored
  Line(3, EncodeDateTime(2013, 3, 31, 15, 30, 0), 0, 100);         // last day, with a time
  Line(4, EncodeDate(2013, 4, 1), 0, 99999);                       // the day after date_end
  Line(5, EncodeDate(2012, 3, 31), 0, 77777);                      // the day before date_start
  const MonthFigures balances = ComputeMonthlyBankBalances(Lines(), period, 1000);
  // The figures are indexed by calendar month from zero, not by fiscal order, so April is 3 and
  // March is 2.
  EXPECT_DOUBLE_EQ(balances[3], 1500);   // April
  EXPECT_DOUBLE_EQ(balances[4], -500);   // May
  EXPECT_DOUBLE_EQ(balances[11], -500);  // December
  EXPECT_DOUBLE_EQ(balances[1], -500);   // February 2013
  EXPECT_DOUBLE_EQ(balances[2], -400);   // March 2013 counts the 31st at 15:30

  // The third argument stands for the current moment. One second into 1 March 2013 all twelve
  // months have begun, so each one shows a balance. The thirteen nodes are the period itself and
  // its twelve months.
  const std::vector<BalanceNode> tree =
      BalanceTree(period, balances, EncodeDateTime(2013, 3, 1, 0, 0, 1), kLanguageFrench);
  ASSERT_EQ(tree.size(), 13u);
  EXPECT_EQ(tree[0].text, "<b>Exercice fiscal : [ 01/04/2012  ..   31/03/2013 ]</b>");
  EXPECT_EQ(BalanceTree(period, balances, Now(), kLanguageEnglish)[0].text,
            "<b>FiscalPeriod : [ 01/04/2012  ..   31/03/2013 ]</b>");
  // Node numbers follow the fiscal year: node 1 is April, node 9 December and node 10 January of
  // the next year. The spacing is part of the expected text: the 2013 months have two spaces
  // before the parenthesis, the 2012 months one.
  struct Expect {
    size_t node;
    int month;
    int year;
    const char* text;
  } cases[] = {
      {1, 4, 2012, "Avril 2012 (<b>Solde <FONT color=\"clBlue\">1500.00</FONT></b>)"},
      {2, 5, 2012, "Mai 2012 (<b>Solde <FONT color=\"clRED\">-500.00</FONT></b>)"},
      {9, 12, 2012, "Décembre 2012 (<b>Solde <FONT color=\"clRED\">-500.00</FONT></b>)"},
      {10, 1, 2013, "Janvier 2013  (<b>Solde <FONT color=\"clRED\">-500.00</FONT></b>)"},
      {12, 3, 2013, "Mars 2013  (<b>Solde <FONT color=\"clRED\">-400.00</FONT></b>)"},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(tree[c.node].month, c.month);
    EXPECT_EQ(tree[c.node].year, c.year);
    EXPECT_EQ(tree[c.node].text, c.text);
  }
}

// With no lines and an opening balance of 0, April and May both stand at zero, which takes the
// blue of positive balances. The moment given is one second into 1 May, so June onwards show the
// month name alone.
TEST_F(BankPeriod, MonthsNotBegunCarryNoBalanceAndZeroIsBlue) {
  const MonthFigures balances = ComputeMonthlyBankBalances(Lines(), period, 0);
  const std::vector<BalanceNode> tree =
      BalanceTree(period, balances, EncodeDateTime(2012, 5, 1, 0, 0, 1), kLanguageFrench);
  EXPECT_EQ(tree[1].text, "Avril 2012 (<b>Solde <FONT color=\"clBlue\">0.00</FONT></b>)");
  EXPECT_TRUE(tree[2].hasBalance);  // 1 May has begun
  EXPECT_FALSE(tree[3].hasBalance);
  EXPECT_EQ(tree[3].text, "Juin 2012");
  EXPECT_EQ(tree[12].text, "Mars 2013");
}

// January to March belong to the year in which the period ends, so month 2 gives February 2013
// with its 28 days, while month 12 stays in 2012.
TEST_F(BankPeriod, MonthRangesFallInTheirFiscalYear) {
  struct Case {
    int month;
    const char* first;
    const char* last;
  } cases[] = {{4, "2012-04-01", "2012-04-30"}, {12, "2012-12-01", "2012-12-31"},
               {2, "2013-02-01", "2013-02-28"}, {3, "2013-03-01", "2013-03-31"}};
  for (const Case& c : cases) {
    const MonthRange r = MonthRangeInPeriod(period, c.month);
    EXPECT_EQ(ToIsoDate(r.first), c.first) << c.month;
    EXPECT_EQ(ToIsoDate(r.last), c.last) << c.month;
  }
}

// Follows one line dated 31 March at 15:30 through the month list, the balances and the day chart.
// A comparison with date_end at midnight would lose it in any of the three.
TEST_F(BankPeriod, LastDayWithATimeCountsInTheMonthViewAndItsDayBalances) {
  Line(1, EncodeDate(2012, 4, 2), 0, 300);
  Line(2, EncodeDate(2013, 2, 10), 50, 0);
  Line(3, EncodeDate(2013, 3, 1), 20, 0);
  Line(4, EncodeDateTime(2013, 3, 31, 15, 30, 0), 0, 100);
  Line(5, EncodeDate(2013, 4, 1), 0, 99999);  // day after date_end: nowhere

  const std::vector<const TBankflow*> march = LinesOfNode(Lines(), period, 3);
  ASSERT_EQ(march.size(), 2u);
  EXPECT_EQ(march[1]->id, 4);
  // Month 0 stands for the whole period: four of the five lines, without the one dated 1 April
  // 2013.
  EXPECT_EQ(LinesOfNode(Lines(), period, 0).size(), 4u);
  EXPECT_TRUE(LinesOfNode(Lines(), period, 4).size() == 1u);

  const MonthFigures balances = ComputeMonthlyBankBalances(Lines(), period, 1000);
  // The balance before March is 1000 + 300 - 50 = 1250. April is the first fiscal month, so
  // nothing precedes it and the opening balance comes back unchanged.
  EXPECT_DOUBLE_EQ(BalanceBeforeMonth(balances, FiscalMonthOrder(period), 1000, 3), 1250);
  EXPECT_DOUBLE_EQ(BalanceBeforeMonth(balances, FiscalMonthOrder(period), 1000, 4), 1000);

  // One entry for each day of March, with day 1 at index 0 and day 31 at index 30.
  const ChartFigures chart = BuildMonthChart(Lines(), period, 1000, 3);
  ASSERT_EQ(chart.keys.size(), 31u);
  EXPECT_DOUBLE_EQ(chart.balance[0], 1230);   // 1250 - 20
  EXPECT_DOUBLE_EQ(chart.balance[30], 1330);  // the 31st's credit at 15:30
  EXPECT_DOUBLE_EQ(chart.credit[30], 100);
  EXPECT_DOUBLE_EQ(chart.credit[0], 1250);  // the starting balance on day 1's bar
  EXPECT_DOUBLE_EQ(chart.debit[0], 20);
}

// Without lines the balance stays at the opening figure through all thirteen entries. Entry 0 is
// the opening itself with key 0, and entry 1 is April with key 4. An opening of -500 sits as -500
// on the credit side of entry 0 and as a debit of 500 in April; an opening of 800 sits on the
// debit side of entry 0 and as a credit in April.
TEST_F(BankPeriod, NegativeOpeningBalanceOnThePeriodChart) {
  const PeriodView view = BuildPeriodView(Lines(), period, -500);
  ASSERT_EQ(view.chart.keys.size(), 13u);
  EXPECT_EQ(view.chart.keys[0], 0);
  EXPECT_DOUBLE_EQ(view.chart.credit[0], -500);
  EXPECT_DOUBLE_EQ(view.chart.debit[0], 0);
  EXPECT_DOUBLE_EQ(view.chart.balance[0], -500);
  EXPECT_EQ(view.chart.keys[1], 4);
  EXPECT_DOUBLE_EQ(view.chart.debit[1], 500);
  EXPECT_DOUBLE_EQ(view.chart.credit[1], 0);
  EXPECT_DOUBLE_EQ(view.chart.balance[12], -500);

  const PeriodView positive = BuildPeriodView(Lines(), period, 800);
  EXPECT_DOUBLE_EQ(positive.chart.credit[0], 0);
  EXPECT_DOUBLE_EQ(positive.chart.debit[0], 800);
  EXPECT_DOUBLE_EQ(positive.chart.credit[1], 800);
}

// The columns are matched, source, group and the expected answer. A matched line, partly or fully,
// is refused even to group 0. An unmatched line with a source other than 0 can be deleted by group
// 0 but not by group 3. A negative group is refused even for a plain line.
TEST_F(BankPeriod, DeleteRefusesMatchedAndBankFedLines) {
  struct Case {
    int matched;
    int source;
    int group;
    bool allowed;
  } cases[] = {
      {0, 0, 0, true},   {0, 0, 3, true},   {0, 1, 0, true},   {0, 1, 3, false},
      {0, 2, 3, false},  {0, 7, 3, false},  {1, 0, 0, false},  {2, 0, 3, false},
      {0, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.matched) + "/" + std::to_string(c.source) + "/" + std::to_string(c.group));
    // The id 17 repeats on each turn, which does no harm: the line just made is the sole one
    // passed on.
    TBankflow& line = Line(17, EncodeDate(2012, 6, 1), 10, 0, c.matched, c.source);
    EXPECT_EQ(CanDeleteBankflow(line, c.group), c.allowed);
    const BankflowDeletion d = PrepareBankflowDelete({&line}, c.group, kLanguageEnglish);
    EXPECT_EQ(d.allowed, c.allowed);
    // The request data is filled exactly when the deletion is allowed, so a refused deletion
    // leaves nothing to send.
    EXPECT_EQ(d.data.empty(), !c.allowed);
    // The refusal text is compared for real groups; for group -1 the refusal alone counts.
    if (!c.allowed && c.group >= 0) {
      EXPECT_EQ(d.refusal, "Matched or EBICS row can not be deleted");
    }
  }
}

// The ids are joined by commas in the order of the selection, and the question gives their number.
// A single matched line refuses the whole selection, even next to one that could be deleted, and
// an empty selection is refused too.
TEST_F(BankPeriod, DeleteDataListsTheIdsInListOrder) {
  const TBankflow& a = Line(17, EncodeDate(2012, 6, 1), 10, 0);
  const TBankflow& b = Line(18, EncodeDate(2012, 6, 2), 10, 0);
  const TBankflow& c = Line(25, EncodeDate(2012, 6, 3), 10, 0);
  BankflowDeletion d = PrepareBankflowDelete({&a, &b, &c}, 3, kLanguageFrench);
  ASSERT_TRUE(d.allowed);
  EXPECT_EQ(d.data, "<bankflow_id>17,18,25</bankflow_id>");
  EXPECT_EQ(d.question, "Êtes-vous sûr de vouloir supprimer  3 ligne ?");
  const TBankflow& matched = Line(26, EncodeDate(2012, 6, 3), 10, 0, 1);
  d = PrepareBankflowDelete({&a, &matched}, 0, kLanguageFrench);
  EXPECT_FALSE(d.allowed);
  EXPECT_EQ(d.refusal, "Les lignes bancaires EBICS ou pointées ne peuvent pas être supprimées");
  EXPECT_FALSE(PrepareBankflowDelete({}, 0, kLanguageFrench).allowed);
}

// A comment is free text inside a tagged request, so markup characters must become entities or
// they would break the tags around it.
TEST(BankflowComment, DataIsEscaped) {
  EXPECT_EQ(BankflowCommentData(42, "Loyer <mars> & \"charges\""),
            "<bankflow_id>42</bankflow_id><comment>Loyer &lt;mars&gt; &amp; &quot;charges&quot;</comment>");
}

// An amount of zero gives an empty cell, and thousands are set apart by a space. The time appears
// when the date has one: 09:05 is shown, while the same day at midnight gives the date alone.
TEST(BankflowList, CellTexts) {
  TBankflow line;
  line.date1 = EncodeDateTime(2012, 6, 1, 9, 5, 0);
  line.debit = 1234.5;
  line.source = 1;
  line.matched = 1;
  EXPECT_EQ(BankflowCellText(line, kColSource, kLanguageFrench), "Ebics");
  EXPECT_EQ(BankflowCellText(line, kColDate, kLanguageFrench), "01/06/2012 09:05:00");
  EXPECT_EQ(BankflowCellText(line, kColDebit, kLanguageFrench), "1 234.50");
  EXPECT_EQ(BankflowCellText(line, kColCredit, kLanguageFrench), "");
  EXPECT_EQ(BankflowCellText(line, kColMatching, kLanguageFrench), "Partiel");
  line.matched = 2;
  line.date1 = EncodeDate(2012, 6, 1);
  EXPECT_EQ(BankflowCellText(line, kColMatching, kLanguageEnglish), "Matched");
  EXPECT_EQ(BankflowCellText(line, kColDate, kLanguageFrench), "01/06/2012");
}

// Sorting with a comparator that contradicts itself is undefined behaviour in the standard
// library, so every column is tried on all pairs and triples of awkward lines: equal debits, a
// NaN, an empty label, and labels that differ by case or accent.
TEST(BankflowList, ComparatorIsAStrictWeakOrderingOnEveryColumn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<TBankflow> lines(6);
  const double debits[] = {10, 10, nan, 0, -5, 10};
  const char* labels[] = {"Loyer", "loyer", "Électricité", "electricite", "", "Loyer"};
  for (int i = 0; i < 6; ++i) {
    // Ids run from 10 down to 5, against the list order, so a tie settled by id differs from one
    // settled by position.
    lines[i].id = 10 - i;
    lines[i].debit = debits[i];
    lines[i].label = labels[i];
    lines[i].date1 = EncodeDate(2012, 6, 1 + i % 2);
    lines[i].source = i % 2;
  }
  // Relies on the column constants being consecutive from kColSource to kColComment.
  for (int column = kColSource; column <= kColComment; ++column) {
    SCOPED_TRACE(column);
    for (const TBankflow& a : lines) {
      EXPECT_EQ(CompareBankflows(a, a, column, kLanguageFrench), 0);
      for (const TBankflow& b : lines) {
        const int ab = CompareBankflows(a, b, column, kLanguageFrench);
        // Swapping the arguments must give the exact opposite number, not just the opposite sign.
        EXPECT_EQ(ab, -CompareBankflows(b, a, column, kLanguageFrench));
        if (a.id != b.id) {
          EXPECT_NE(ab, 0);  // ties fall back on the id
        }
        // Transitivity: when a comes before b and b before c, a must come before c. A NaN compared
        // with plain operators would fail here.
        for (const TBankflow& c : lines) {
          if (ab < 0 && CompareBankflows(b, c, column, kLanguageFrench) < 0) {
            EXPECT_LT(CompareBankflows(a, c, column, kLanguageFrench), 0);
          }
        }
      }
    }
  }
  // Equal keys no longer compare as "less" both ways.
  EXPECT_LT(CompareBankflows(lines[5], lines[0], kColDebit, kLanguageFrench), 0);
  EXPECT_LT(CompareBankflows(lines[3], lines[2], kColLabel, kLanguageFrench), 0);  // "electricite" < "Électricité"
}

TEST_F(BankPeriod, ExportWritesThePeriodLinesFromRowTwo) {
  Line(1, EncodeDate(2012, 4, 2), 0, 300).label = "Virement";
  Line(2, EncodeDate(2013, 4, 1), 0, 5);  // outside
  Line(3, EncodeDateTime(2013, 3, 31, 10, 0, 0), -40, 0, 0, 1).comment = "note";
  Line(4, EncodeDate(2012, 8, 9), 12.5, 0);
  WorkbookWriter book;
  EXPECT_EQ(WriteBankflowSheet(book, Lines(), period), 3);
  ASSERT_EQ(book.Sheets().size(), 1u);
  const Sheet& s = book.Sheets()[0];
  EXPECT_EQ(s.name, "Bankflows");
  EXPECT_EQ(s.LastRow(), 4);
  EXPECT_EQ(s.At(1, 2).text, "Date d'opération");
  EXPECT_EQ(s.At(2, 1).text, "2");
  EXPECT_EQ(s.At(3, 1).text, "3");
  EXPECT_EQ(s.At(4, 1).text, "4");
  EXPECT_EQ(s.At(2, 5).text, "Virement");
  // A zero debit leaves its cell empty, and the -40 of the next row is written as 40.
  EXPECT_TRUE(s.At(2, 3).IsEmpty());
  EXPECT_DOUBLE_EQ(s.At(3, 3).number, 40);
  EXPECT_EQ(s.At(3, 6).text, "EBICS");
  EXPECT_EQ(s.At(3, 7).text, "note");
  EXPECT_EQ(s.At(2, 2).kind, Cell::Date);
  EXPECT_TRUE(book.FirstError().empty());
}

// Two documents, one bank line and one journal entry are tied together by ids. The preview is then
// asked for from both ends, the bank line and the document, and must find the same group.
TEST(MatchingPreview, BankLineShowsItsDocumentsAndTheirJournal) {
  Store store;
  for (int id : {5, 6}) {
    auto doc = std::make_unique<TScandoc>();
    doc->id = id;
    doc->number = 100 + id;
    doc->name = "Facture " + std::to_string(id);
    store.AddScandoc(std::move(doc));
  }
  auto line = std::make_unique<TBankflow>();
  line->id = 9;
  line->date1 = EncodeDate(2012, 6, 1);
  line->debit = 120;
  line->label = "EDF";
  store.bankflowList.push_back(std::move(line));
  // Ties a document to a bank line with part of the amount. Document 5 gets two links, 100 and 20,
  // which must still give a single document row.
  auto link = [&](int doc, int bank, double debit) {
    auto m = std::make_unique<TMatchLine>();
    m->scandoc_id = doc;
    m->bankflow_id = bank;
    m->debit = debit;
    store.matchLineList.push_back(std::move(m));
  };
  link(5, 9, 100);
  link(5, 9, 20);
  link(77, 9, 1);  // unknown document: left out
  auto entry = std::make_unique<TJournal>();
  // The entry hangs on the document, not on the bank line, so the preview has to go through
  // document 5 to reach it. Its row shows the document's number, 105, rather than its id.
  entry->scandoc_id = 5;
  entry->date = EncodeDate(2012, 5, 28);
  entry->debit = 120;
  entry->label = "EDF mai";
  entry->acc = "606100";
  store.journalList.push_back(std::move(entry));

  MatchingPreviewRows rows = MatchingPreviewForBankLine(store, 9);
  ASSERT_EQ(rows.documents.size(), 1u);
  EXPECT_EQ(rows.documents[0], (std::vector<std::string>{"105", "Facture 5", "", "-120.00"}));
  ASSERT_EQ(rows.bankLines.size(), 1u);
  EXPECT_EQ(rows.bankLines[0], (std::vector<std::string>{"01/06/2012", "120.00", "", "EDF"}));
  ASSERT_EQ(rows.journal.size(), 1u);
  EXPECT_EQ(rows.journal[0], (std::vector<std::string>{"28/05/2012", "105", "120.00", "", "EDF mai", "606100"}));

  rows = MatchingPreviewForDocument(store, 6);  // not matched: alone
  EXPECT_EQ(rows.documents.size(), 1u);
  EXPECT_TRUE(rows.bankLines.empty());
  rows = MatchingPreviewForDocument(store, 5);
  EXPECT_EQ(rows.bankLines.size(), 1u);
  EXPECT_EQ(rows.documents.size(), 1u);
}

}  // namespace
}  // namespace velmora
