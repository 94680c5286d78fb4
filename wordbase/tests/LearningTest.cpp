#include <gtest/gtest.h>

#include "tests/TestText.h"
#include "wordbase/Learning.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::u8;
using test::u8s;
using test::w;

TEST(SplitOnSpaces, CutsAtSpacesAndLineBreaksOnly) {
  const std::string text = w("  раз  два\r\nтри\tчетыре\nпять\u00A0шесть ");
  const auto tokens = SplitOnSpaces(text);
  EXPECT_EQ(u8s(tokens), (std::vector<std::string>{"раз", "два", "три\tчетыре", "пять\u00A0шесть"}));
  EXPECT_TRUE(SplitOnSpaces("   ").empty());
  EXPECT_TRUE(SplitOnSpaces("").empty());
}

TEST(WordOfToken, RemovesFourMarksAndLowercases) {
  struct Case {
    const char* token;
    const char* word;
  } cases[] = {
      {"Привет,", "привет"}, {"мир!", "мир"}, {",", ""},         {"?!...", ""}, {"кто-то", "кто-то"}, {"(да)", "(да)"},
      {"«нет»", "«нет»"},    {"т.е.", "те"},  {"ура!!!", "ура"}, {"5.", "5"},   {"Иван", "иван"},     {"Ё,Ж", "ёж"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(u8(WordOfToken(w(c.token))), c.word);
  }
}

TEST(LearnWords, AddsOnlyWordsTheBaseLacksInAnyCase) {
  WordBase base("ru");
  base.add(w("Москва"));
  EXPECT_EQ(LearnWords(base, w("Привет, мир! москва МОСКВА Привет")), 2u);
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"мир", "Москва", "привет"}));
  EXPECT_EQ(LearnWords(base, w("Привет, мир!")), 0u);
  EXPECT_EQ(LearnWords(base, ""), 0u);
}

TEST(LearnWords, ALineBreakSeparatesWordsATabDoesNot) {
  WordBase base("ru");
  LearnWords(base, w("раз,\r\nдва\tтри"));
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"два\tтри", "раз"}));
}
