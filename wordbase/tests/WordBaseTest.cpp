/*
 * Checks the ordering of words without regard to case, and the sorted word list whose entries are
 * found, added and removed under that ordering. Some tests walk through small fixed examples,
 * where each expected position follows from the calls before it. Others feed random words to the
 * list and check it against a plain reference or a linear scan. Where a reference list is kept,
 * both sides must get the same operations in the same order, or spellings and positions drift
 * apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/Reference.h"
#include "tests/TestText.h"
#include "wordbase/Collation.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::u8;
using test::u8s;
using test::w;
using test::ws;

namespace {

// The length is drawn first, 0 to 6, so about one word in seven is empty. The generator is taken
// by reference because a copy would yield the same word at every call.
std::string randomWord(std::mt19937& rng) {
  // A small alphabet so that prefixes and case-equal pairs are common.
  static const std::string letters = w("абвгдеёжАБВЁ-. ,ab") + '\t';
  std::uniform_int_distribution<int> len(0, 6);
  // Both bounds are inclusive, hence the minus one: an index of size() would put a null character
  // into words.
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string word;
  for (int n = len(rng); n > 0; --n) word.push_back(letters[pick(rng)]);
  return word;
}

}  // namespace

TEST(Collation, IgnoresCaseOnlyAndKeepsLettersAndPunctuationApart) {
  Collation coll("ru");
  EXPECT_EQ(coll.compare(w("Привет"), w("ПРИВЕТ")), 0);
  EXPECT_EQ(coll.compare(w("привет"), w("Привет")), 0);
  EXPECT_NE(coll.compare(w("ёж"), w("еж")), 0);
  EXPECT_NE(coll.compare(w("кто-то"), w("ктото")), 0);
  EXPECT_LT(coll.compare("", w("а")), 0);
  // The third letter decides here, м before р, not the length.
  EXPECT_LT(coll.compare(w("дом"), w("дорога")), 0);
  EXPECT_LT(coll.compare(w("Дом"), w("дорога")), 0);
}

TEST(Collation, CAndPosixLocalesIgnoreCaseToo) {
  // ICU's own collation for these orders by code point: Test and test apart.
  for (const char* locale : {"C", "c", "C.UTF-8", "POSIX", "en_US_POSIX", "en_US.UTF-8@posix"}) {
    SCOPED_TRACE(locale);
    Collation coll(locale);
    EXPECT_EQ(coll.compare("Test", "test"), 0);
    EXPECT_EQ(coll.compare(w("Привет"), w("привет")), 0);
    // By byte value 'B' (66) comes before 'a' (97), so this holds only if case is ignored.
    EXPECT_LT(coll.compare("apple", "Banana"), 0);
    EXPECT_NE(coll.compare(w("ёж"), w("еж")), 0);
  }
}

TEST(WordBaseFindAdd, LongWordsOfEverySizeAreKeptWhole) {
  // Sizes on both sides of where the word store changes its blocks.
  WordBase base("ru");
  std::vector<std::string> words;
  for (std::size_t size : {std::size_t{1}, std::size_t{16} << 10, (std::size_t{16} << 10) + 1, std::size_t{200000},
                           std::size_t{600000}, std::size_t{3} << 20}) {
    std::string word(size, 'x');
    // The digits at the end, as in "x1" for size 1, would be missing from a word that was cut
    // short.
    word += std::to_string(size);
    words.push_back(word);
    base.add(word);
    base.add("a" + std::to_string(size));  // a short word after each long one
  }
  for (const std::string& word : words) {
    SCOPED_TRACE(word.size());
    // Positions are looked up only now, since a later add can shift entries stored earlier. The
    // assertion keeps npos from being cast to an index.
    const std::ptrdiff_t at = base.find(word);
    ASSERT_NE(at, WordBase::npos);
    EXPECT_EQ(base.at(static_cast<std::size_t>(at)), word);
  }
  EXPECT_EQ(base.count(), 2 * words.size());
}

TEST(WordBaseFindAdd, EqualUnderCaseIsTheSameEntry) {
  WordBase base("ru");
  EXPECT_EQ(base.find(w("привет")), WordBase::npos);
  EXPECT_EQ(base.add(w("привет")), 0u);
  EXPECT_EQ(base.find(w("ПРИВЕТ")), 0);
  EXPECT_EQ(base.add(w("ПРИВЕТ")), 0u);
  EXPECT_EQ(base.count(), 1u);
  // The second add returned the existing index and left the first spelling in place.
  EXPECT_EQ(u8(base.at(0)), "привет");
  EXPECT_EQ(base.add(""), 0u);  // the empty entry sorts first
  // The empty entry holds index 0, so "абв" goes in at 1 and pushes "привет" to 2.
  EXPECT_EQ(base.add(w("абв")), 1u);
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"", "абв", "привет"}));
}

TEST(WordBaseFindAdd, AddManyGivesWhatAddingOneByOneGives) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    WordBase base("ru");
    reference::PlainBase ref;
    for (int batch = 0; batch < 4; ++batch) {
      std::vector<std::string> words;
      for (int i = 0; i < 60; ++i) words.push_back(randomWord(rng));
      // Batches 0 and 2 go in whole, 1 and 3 word by word, so addMany also has to merge into a
      // filled base. The reference always adds singly, so for words equal under case addMany must
      // keep the same spelling as single adds.
      if (batch % 2 == 0) {
        base.addMany(words);
      } else {
        for (const auto& word : words) base.add(word);
      }
      for (const auto& word : words) ref.add(word);
      // The counts must match before the loop indexes both lists by the same i.
      ASSERT_EQ(base.count(), ref.words().size());
      for (std::size_t i = 0; i < ref.words().size(); ++i) ASSERT_EQ(base.at(i), ref.words()[i]) << i;
    }
  }
}

TEST(WordBaseIndex, FirstWithPrefixAgreesWithALinearScan) {
  std::mt19937 rng(777);
  WordBase base("ru");
  std::vector<std::string> probes;
  for (int step = 0; step < 6; ++step) {
    std::vector<std::string> words;
    for (int i = 0; i < 150; ++i) words.push_back(randomWord(rng));
    base.addMany(words);
    base.add(randomWord(rng));
    // Probes pile up over the steps, so the early ones are asked again after the base has grown. A
    // probe has at most three characters and may be empty.
    for (int i = 0; i < 40; ++i) probes.push_back(randomWord(rng).substr(0, 3));
    for (const auto& p : probes) ASSERT_EQ(base.firstWithPrefix(p), reference::FirstWithPrefix(base, p)) << u8(p);
  }
}

TEST(WordBaseIndex, StartingWithAnyOfListsInBaseOrder) {
  WordBase base("ru");
  base.addMany(ws({"абажур", "Баня", "бани", "аг", "ваза", "дом", "ёж", "ага", "г"}));
  std::vector<std::string> out;
  base.appendStartingWithAnyOf(w("абвг"), out);
  // "Баня" is absent though "бани" is listed: the first letter is matched with its case, unlike in
  // find.
  EXPECT_EQ(u8s(out), (std::vector<std::string>{"абажур", "аг", "ага", "бани", "ваза", "г"}));
}

TEST(WordBaseRemove, TakesTheEntryEqualUnderCaseAndOnlyIt) {
  WordBase base("ru");
  EXPECT_FALSE(base.remove(w("кот")));  // an empty base
  // No hyphen among them: Windows weighs it below the letters, ICU does not.
  base.addMany(ws({"", "Кот", "котик", "котёнок", "ёж"}));
  // The cases share one base and run in order, so each "after" list builds on the removals above
  // it. Reordering them would break the expectations.
  struct Case {
    const char* name;
    const char* text;
    bool removed;
    std::vector<std::string> after;
    std::ptrdiff_t firstKot;  // the first entry beginning with "кот"
  } cases[] = {
      {"another case", "КОТ", true, {"", "ёж", "котёнок", "котик"}, 2},
      {"gone already", "кот", false, {"", "ёж", "котёнок", "котик"}, 2},
      {"a prefix of entries only", "ко", false, {"", "ёж", "котёнок", "котик"}, 2},
      {"ё is not е", "еж", false, {"", "ёж", "котёнок", "котик"}, 2},
      {"the empty entry", "", true, {"ёж", "котёнок", "котик"}, 1},
      {"the first", "ЁЖ", true, {"котёнок", "котик"}, 0},
      {"the last", "котик", true, {"котёнок"}, 0},
      {"the only one", "котёнок", true, {}, WordBase::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base.remove(w(c.text)), c.removed);
    EXPECT_EQ(test::entries(base), c.after);
    EXPECT_EQ(base.count(), c.after.size());
    // This holds for the failed removals too, because "ко" and "еж" never were entries.
    EXPECT_EQ(base.find(w(c.text)), WordBase::npos);
    EXPECT_EQ(base.firstWithPrefix(w("кот")), c.firstKot);
  }
  // Added again, one in a spelling of its own.
  EXPECT_EQ(base.add(w("котёнок")), 0u);
  // "Кот" was removed above, so the new spelling is stored, and at index 0 it moves "котёнок" to
  // 1.
  EXPECT_EQ(base.add(w("КОТ")), 0u);
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"КОТ", "котёнок"}));
  // Prefixes are matched with case: "КОТ" finds entry 0, while "кот" skips it and finds "котёнок"
  // at 1.
  EXPECT_EQ(base.firstWithPrefix(w("КОТ")), 0);
  EXPECT_EQ(base.firstWithPrefix(w("кот")), 1);
}

TEST(WordBaseRemove, LookupsAgreeWithAPlainListAfterEachRemoval) {
  // Removals between learnings, some of words that are not there, checked
  // each time against a plain list: the index, the order, the count.
  std::mt19937 rng(4242);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    WordBase base("ru");
    reference::PlainBase ref;
    for (int batch = 0; batch < 5; ++batch) {
      std::vector<std::string> words;
      for (int i = 0; i < 80; ++i) words.push_back(randomWord(rng));
      base.addMany(words);
      for (const auto& word : words) ref.add(word);
      for (int r = 0; r < 25; ++r) {
        // True for r = 4, 9, 14, 19 and 24, so five adds are mixed into the 25 removals of each
        // batch.
        if (r % 5 == 4) {
          // A word into the index a removal left.
          const std::string word = randomWord(rng);
          base.add(word);
          ref.add(word);
        }
        const std::string gone = randomWord(rng);
        // The reference is searched before its erase, and the result also tells what remove must
        // return. The erased entry may be spelled differently from the word asked for.
        const std::ptrdiff_t at = ref.find(gone);
        if (at >= 0) ref.words().erase(ref.words().begin() + at);
        ASSERT_EQ(base.remove(gone), at >= 0) << u8(gone);
        ASSERT_EQ(base.find(gone), WordBase::npos) << u8(gone);
        ASSERT_EQ(base.count(), ref.words().size());
        for (std::size_t i = 0; i < ref.words().size(); ++i) ASSERT_EQ(base.at(i), ref.words()[i]) << i;
        for (int p = 0; p < 6; ++p) {
          // One string serves two questions: "аб" is a prefix for firstWithPrefix, but for
          // appendStartingWithAnyOf it is a set of first letters, а or б.
          const std::string prefix = randomWord(rng).substr(0, 2);
          ASSERT_EQ(base.firstWithPrefix(prefix), reference::FirstWithPrefix(ref.words(), prefix)) << u8(prefix);
          std::vector<std::string> out;
          base.appendStartingWithAnyOf(prefix, out);
          ASSERT_EQ(out, reference::StartingWithAnyOf(ref.words(), prefix)) << u8(prefix);
        }
      }
    }
  }
}

// The whole string is compared, so a change in wording or spacing fails as well as a wrong number.
// An empty base gives 0.
TEST(WordCount, TextEndsInTheCount) {
  WordBase base("ru");
  EXPECT_EQ(u8(WordCountText(base)), "колличество слов в базе 0");
  base.addMany(ws({"а", "б", "в"}));
  EXPECT_EQ(u8(WordCountText(base)), "колличество слов в базе 3");
}
