/*
 * Checks the way from a text to new words in the base. SplitOnSpaces cuts the text into tokens,
 * WordOfToken reduces a token to a lowercase word or to nothing, and LearnWords adds to a WordBase
 * the words it lacks and reports them. The literals are UTF-8: w makes the program's bytes of
 * them, and u8 and u8s turn results back so that a failure can be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
  // Runs of spaces, the spaces at the ends and the CR LF pair leave no empty tokens. The tab and
  // the no-break space stay inside theirs.
  EXPECT_EQ(u8s(tokens), (std::vector<std::string>{"раз", "два", "три\tчетыре", "пять\u00A0шесть"}));
  EXPECT_TRUE(SplitOnSpaces("   ").empty());
  EXPECT_TRUE(SplitOnSpaces("").empty());
}

TEST(WordOfToken, RemovesFourMarksAndThePunctuationAroundTheWordAndLowercases) {
  // An empty word means that the token holds nothing to learn. The full stop and the comma go even
  // from the middle, so "т.е." gives "те" and "Ё,Ж" gives "ёж", while other punctuation goes from
  // the ends alone: "кот;пёс" stays whole.
  struct Case {
    const char* token;
    const char* word;
  } cases[] = {
      {"Привет,", "привет"},
      {"мир!", "мир"},
      {",", ""},
      {"?!...", ""},
      {"т.е.", "те"},
      {"ура!!!", "ура"},
      {"5.", "5"},
      {"Иван", "иван"},
      {"Ё,Ж", "ёж"},
      // Around the word: stripped, as often as they come.
      {"(да)", "да"},
      {"((да))", "да"},
      {"«нет»", "нет"},
      {"««нет»»", "нет"},
      {"дождь;", "дождь"},
      {"'hello'", "hello"},
      {"\"Да\":", "да"},
      {"[x]", "x"},
      {"{a}", "a"},
      {"-минус", "минус"},
      {"…и", "и"},
      {"„Да“", "да"},
      {"‚да‘", "да"},
      {"‹да›", "да"},
      {"§5", "5"},
      {"†Иван", "иван"},
      {"сноска*", "сноска"},
      {"50%", "50"},
      {"#тег", "тег"},
      {"@имя", "имя"},
      {"_x_", "x"},
      {"/путь/", "путь"},
      {"a\\", "a"},
      {"•пункт", "пункт"},
      {"·да·", "да"},
      {"абзац¶", "абзац"},
      {"10‰", "10"},
      {"да&", "да"},
      {"–да—", "да"},
      {"(«Да»),", "да"},
      {".(да).", "да"},  // the four marks go first, then what surrounds the word
      // Punctuation alone gives no word.
      {"—", ""},
      {"–", ""},
      {"-", ""},
      {"«»", ""},
      {"();:", ""},
      {"…", ""},
      // Inside the word: kept.
      {"кто-то", "кто-то"},
      {"(кто-то)", "кто-то"},
      {"д'Артаньян", "д'артаньян"},
      {"кот;пёс", "кот;пёс"},
      {"«кот»и«пёс»", "кот»и«пёс"},
      {"a--b", "a--b"},
      // Symbols, digits, the tab and the no-break space are not punctuation.
      {"$5", "$5"},
      {"+7", "+7"},
      {"<a>", "<a>"},
      {"=", "="},
      {"^x|", "^x|"},
      {"`a~", "`a~"},
      {"№5", "№5"},
      {"€", "€"},
      {"°C", "°c"},
      {"\tда\t", "\tда\t"},
      {"\u00A0да\u00A0", "\u00A0да\u00A0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(u8(WordOfToken(w(c.token))), c.word);
  }
}

TEST(LearnWords, AddsOnlyWordsTheBaseLacksInAnyCase) {
  WordBase base("ru");
  base.add(w("Москва"));
  // Five words are read and two are added: "москва" in both spellings equals the entry "Москва",
  // and the second "Привет" equals the one just learnt.
  EXPECT_EQ(LearnWords(base, w("Привет, мир! москва МОСКВА Привет")), 2u);
  // The entry present before keeps its capital letter, while learnt words are stored in lowercase.
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"мир", "Москва", "привет"}));
  EXPECT_EQ(LearnWords(base, w("Привет, мир!")), 0u);
  EXPECT_EQ(LearnWords(base, ""), 0u);
}

TEST(LearnWords, ALineBreakSeparatesWordsATabDoesNot) {
  WordBase base("ru");
  LearnWords(base, w("раз,\r\nдва\tтри"));
  // The comma is gone from "раз", and the words around the tab form one entry.
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"два\tтри", "раз"}));
}

TEST(LearnWords, TellsWhichWordsItAddedInTextOrderEachOnce) {
  struct Case {
    // The words to start with, parted by single spaces; an empty string starts from an empty base.
    // In the first row "Кот" is known, "ПЁС" repeats "пёс" and the last "кот" is known again,
    // which leaves "пёс" and "дом". The last row shows that ё and е make different words.
    const char* base;
    const char* text;
    std::vector<const char*> added;
  } cases[] = {
      {"кот", "Кот пёс, ПЁС дом кот", {"пёс", "дом"}},
      {"", "«Да» — да... нет", {"да", "нет"}},
      {"дом лес", "Дом, лес!", {}},
      {"еж", "ёж еж Ёж", {"ёж"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WordBase base("ru_RU");
    for (std::string_view rest = c.base; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      base.add(w(std::string(rest.substr(0, space))));
      // The last word has no space after it. Without this case npos + 1 would wrap to 0, the same
      // rest would come back and the loop would never end.
      rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    const std::size_t before = base.count();
    std::vector<std::string> added{w("остаток")};  // whatever it held goes
    const std::size_t count = LearnWords(base, w(c.text), &added);
    std::vector<std::string> expected;
    for (const char* word : c.added) expected.push_back(w(word));
    EXPECT_EQ(added, expected);
    // The count returned, the list and the growth of the base must all agree.
    EXPECT_EQ(count, expected.size());
    EXPECT_EQ(base.count(), before + expected.size());
  }
}
