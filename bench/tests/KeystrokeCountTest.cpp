// The keystroke counter whose figures the README quotes: what one word costs
// with the slots beside what it costs typed out, for the places a word
// stands in a text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/KeystrokeSaving.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

TEST(KeystrokeCount, OneWordInEachPlaceOfAText) {
  // «здравствуйте» (12 letters) is offered from its first letter on. The
  // separator after a word costs one key on both sides: a space, or Enter
  // for CR LF.
  struct Case {
    const char* name;
    const char* text;
    std::size_t plainKeys;
    std::size_t slotKeys;
    std::size_t taken;
  } cases[] = {
      // «з», then Ctrl+3 whose space is the one after the word.
      {"before a space", "здравствуйте ", 13, 2, 1},
      // «з», Ctrl+n, Backspace for its space, the comma, then the space.
      {"before a comma", "здравствуйте, ", 14, 5, 1},
      // «з», Ctrl+n, Backspace, Enter.
      {"before a line break", "здравствуйте\r\n", 13, 4, 1},
      // The last word of the text: its space taken back as before a line break.
      {"at the end of the text", "здравствуйте", 12, 3, 1},
      // The capital typed, the rest of the slot's word after it.
      {"capitalised", "Здравствуйте ", 13, 2, 1},
      // The quote is part of the current word, which no word of the base begins with.
      {"after an opening quote", "\"здравствуйте\" ", 15, 15, 0},
      {"a word the base lacks", "здрасьте ", 9, 9, 0},
      // One letter and Ctrl+n would cost as much as typing it out.
      {"a word of one letter", "я ", 2, 2, 0},
      {"two words", "здравствуйте здравствуйте\r\n", 26, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordBase base("ru-RU");
    base.add(test::w("здравствуйте"));
    base.add(test::w("я"));
    const TypingResult result = TypeWithSlots(base, test::w(c.text), false, 1000);
    EXPECT_EQ(result.whole.plainKeys, c.plainKeys);
    EXPECT_EQ(result.whole.slotKeys, c.slotKeys);
    EXPECT_EQ(result.whole.taken, c.taken);
  }
}

TEST(KeystrokeCount, LearningOffersAWordFromItsSecondTime) {
  WordBase base("ru-RU");
  const TypingResult result = TypeWithSlots(base, test::w("здравствуйте здравствуйте "), true, 1);
  // The first time typed out, the second from its first letter.
  EXPECT_EQ(result.whole.slotKeys, 13u + 2u);
  EXPECT_EQ(result.whole.taken, 1u);
  EXPECT_EQ(result.whole.words, 2u);
  // The count up to the first word is kept apart.
  EXPECT_EQ(result.first.slotKeys, 12u);
  EXPECT_EQ(result.first.words, 1u);
}

TEST(KeystrokeCount, WordsAloneDropTheMarksAtTheirEnds) {
  EXPECT_EQ(test::u8(WordsAlone(test::w("«Здравствуйте», — сказал он.\r\nКто-то"))), "Здравствуйте сказал он Кто-то ");
}

}  // namespace
}  // namespace mirtal::bench
