/*
 * Exercises a form checker that collects problems in order and reports them as text in a chosen
 * language or through the shared warning list. A second test runs a table of typed amounts through
 * the number reader.
 */
#include "shell/formCheck.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr MessagePair kNameEmpty{"Name is empty", "Le nom est vide"};
constexpr MessagePair kMissing{"Missed values for following fields:", "Valeur manquante pour les champs suivants :"};

TEST(FormCheck, ProblemsKeepTheirOrderTheirFieldAndTheirLanguage) {
  int name = 0, town = 0;
  FormCheck check;
  EXPECT_TRUE(check.Require(true, kNameEmpty, &name));
  EXPECT_TRUE(check.passed());
  EXPECT_FALSE(check.Require(false, kMissing));
  EXPECT_FALSE(check.Require(false, kNameEmpty, &name));
  check.Add(kMissing, &town, "Town,Country", kWarningKindWarning);
  EXPECT_FALSE(check.passed());
  EXPECT_EQ(check.firstField(), &name);  // the first problem names no field
  // Lines are joined by a newline with none at the end, and the detail "Town,Country" follows its
  // message directly, untranslated.
  EXPECT_EQ(check.Text(kLanguageFrench),
            "Valeur manquante pour les champs suivants :\nLe nom est vide\n"
            "Valeur manquante pour les champs suivants :Town,Country");
  // This stale entry must vanish: ToWarnings replaces the list, giving 3 entries rather than 4.
  AddWarning(kWarningKindInfo, "left from before");
  check.ToWarnings(kLanguageEnglish);
  ASSERT_EQ(warningList.size(), 3u);
  EXPECT_EQ(warningList[1].text, "Name is empty");
  EXPECT_EQ(warningList[1].kind, kWarningKindError);
  EXPECT_EQ(warningList[2].text, "Missed values for following fields:Town,Country");
  EXPECT_EQ(warningList[2].kind, kWarningKindWarning);
  // The list is global and would carry these entries into later tests.
  ClearWarnings();
}

TEST(FormCheck, AmountsAsTyped) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Blank text counts as zero, and the space inside "-1 234.50" is skipped, giving -1234.5.
  const Case cases[] = {
      {"", true, 0},          {"  ", true, 0},       {"12", true, 12},        {"-1 234.50", true, -1234.5},
      {"+3.25", true, 3.25},  {".5", true, 0.5},     {"7.", true, 7},         {"1,5", false, 0},
      {"1.2.3", false, 0},    {"abc", false, 0},     {"-", false, 0},         {"1e5", false, 0},
      {"inf", false, 0},      {"nan", false, 0},     {"12 €", false, 0},      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -99, so finding it afterwards proves that refused text leaves the output
    // untouched.
    double value = -99;
    EXPECT_EQ(ReadAmountText(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

}  // namespace
}  // namespace velmora
