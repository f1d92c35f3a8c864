/*
 * Checks the shell's bilingual texts and its warning list. The message pairs are compared one by
 * one, in order, with a tab-separated reference file from the test data, and a few odd texts are
 * pinned as literals. The language index and the warning list are shared by the whole process, so
 * a test that touches them must leave or make a known state.
 */
#include "shell/langDesc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/warnings.h"

namespace velmora {
namespace {

// The product's texts, one "English<TAB>French" line per pair, in the unit's
// order.
std::vector<std::pair<std::string, std::string>> ReadReferencePairs() {
  // Binary mode keeps the bytes as stored, so a carriage return before a line feed would stay in
  // the French text and fail the comparison. A file that cannot be opened gives an empty list,
  // caught by the count check.
  std::ifstream in(std::string(VELMORA_TEST_DATA) + "/message_pairs.tsv", std::ios::binary);
  std::vector<std::pair<std::string, std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return out;
}

TEST(ShellLangDesc, EveryPairMatchesTheProductTextsInOrder) {
  auto reference = ReadReferencePairs();
  // Stops the test on a wrong count, since the loop below indexes the reference up to
  // kMessagePairCount.
  ASSERT_EQ(reference.size(), kMessagePairCount);
  for (size_t i = 0; i < kMessagePairCount; ++i) {
    SCOPED_TRACE("pair " + std::to_string(i + 1));
    ASSERT_NE(allMessagePairs[i], nullptr);
    EXPECT_EQ(allMessagePairs[i]->en, reference[i].first);
    EXPECT_EQ(allMessagePairs[i]->fr, reference[i].second);
  }
}

TEST(ShellLangDesc, TextsKeepTheirOddities) {
  // Doubled blank, typos, inner quotes and "&&" are the product's own.
  EXPECT_EQ(msgTheSoftwareVersionMustBeUpdated.en, "The Software Version must be updated.  Update now?");
  EXPECT_EQ(msgNotValidRetailPrice.fr, "Prixx unitaire non valide");
  EXPECT_EQ(msgChooseOneOfSubPoste.en, "Choose one of \"sub-poste\"");
  EXPECT_EQ(msgProductsServices.en, "Products && services");
  EXPECT_EQ(msgFiscalPeriod.fr, "Exercice fiscal ");
  // Pair 132 is reversed in the product: English slot "Prix".
  EXPECT_EQ(msgPrix.en, "Prix");
  EXPECT_EQ(msgPrix.fr, "Price");
}

TEST(ShellLangDesc, LanguageIndexPicksTheMember) {
  // Holds as long as nothing earlier in the process has changed the index. The 7 set below brings
  // it back to French, so tests that run later find the default again.
  EXPECT_EQ(LanguageIndex(), kLanguageFrench);  // the default of a run
  EXPECT_EQ(Tr(msgConnectionError), "Erreur de connexion");
  SetLanguageIndex(kLanguageEnglish);
  EXPECT_EQ(Tr(msgConnectionError), "Connection error");
  EXPECT_EQ(msgDone[LanguageIndex()], "Done");
  SetLanguageIndex(7);  // anything but English is French
  EXPECT_EQ(LanguageIndex(), kLanguageFrench);
  EXPECT_EQ(Tr(msgDone), "Terminé");
}

TEST(ShellLangDesc, ValueListsAreExact) {
  EXPECT_EQ(unitNames[5], "m²");
  EXPECT_EQ(docFamilyNames.size(), 9u);
  EXPECT_EQ(docFamilyNames[0], "Non classés");
  EXPECT_EQ(docFamilyNames[8], "Juridique");
  EXPECT_EQ(accountingTypeNames[7], "Saisie & lettrage");
  EXPECT_EQ(monthNames[7], "Août");
  EXPECT_EQ(monthNamesLower[1], "février");
  EXPECT_EQ(quarterEndMonthNames[3], "décembre");
  EXPECT_EQ(vatRegimeNames[1], "reel normal-mini reel");
  EXPECT_EQ(legalFormNames.size(), 11u);
  EXPECT_EQ(contactOriginNames[2], "Réseau");
  EXPECT_EQ(contactKindNames[3], "Tiers fiscal-Social");
  EXPECT_EQ(contractingPartyNames[1], "Kerbridge");
}

TEST(ShellLangDesc, ValueAtOutsideTheListIsEmpty) {
  EXPECT_EQ(ValueAt(paymentMethodNames, 1), "Chèque");
  // Index 3 is one past the last payment method; it must give an empty text like the negative
  // index, not read past the list.
  EXPECT_EQ(ValueAt(paymentMethodNames, 3), "");
  EXPECT_EQ(ValueAt(paymentMethodNames, -1), "");
}

TEST(ShellWarnings, LevelCaptions) {
  // Kinds outside the known levels, here 0 and -4, get the same caption as 3.
  const std::pair<int, const char*> cases[] = {{1, "Warning"}, {2, "Erreur"}, {3, "Info"}, {0, "Info"}, {-4, "Info"}};
  for (auto [kind, caption] : cases) EXPECT_EQ(WarningLevelCaption(kind), caption) << kind;
}

TEST(ShellWarnings, ListKeepsOrderUntilCleared) {
  // The list is global and may hold entries from code that ran earlier, which would upset the
  // count of two.
  ClearWarnings();
  AddWarning(2, "first");
  AddWarning(3, "second");
  ASSERT_EQ(warningList.size(), 2u);
  EXPECT_EQ(warningList[0].text, "first");
  EXPECT_EQ(warningList[1].kind, 3);
  ClearWarnings();
  EXPECT_TRUE(warningList.empty());
}

}  // namespace
}  // namespace velmora
