// Reading bd.txt and learning in batches, and the indexes kept beside the
// list, against the plain procedures on random bases: one binary search and
// one insertion per word, and scans of the whole list.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/Reference.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/Collation.h"
#include "wordbase/Learning.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::entriesOf;
using test::u8;
using test::w;

namespace {

using reference::PlainBase;

// Words from a small alphabet, so that shared prefixes, words equal but for
// case, and ё beside е are common. 0x98 has no letter in the code page and
// is ignored by the comparison, so a word with it equals one without.
class WordMaker {
 public:
  explicit WordMaker(unsigned seed) : m_rng(seed) {}
  std::string word(int maxLength = 7) {
    static const std::string letters = w("абвгдеёжмнопяАБВЕЁМПЯ-. ,ab1") + '\t' + "\x98\xA0";
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string out;
    for (int n = length(m_rng); n > 0; --n) out.push_back(letters[pick(m_rng)]);
    return out;
  }
  std::vector<std::string> words(std::size_t count, int maxLength = 7) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(word(maxLength));
    return out;
  }
  std::mt19937& rng() { return m_rng; }

 private:
  std::mt19937 m_rng;
};

// Lines joined by every line end the reader accepts.
std::string joinLines(const std::vector<std::string>& lines, std::mt19937& rng, bool onlyCrLf) {
  static const char* ends[] = {"\r\n", "\r", "\n", "\r\0"};
  std::uniform_int_distribution<int> pick(0, 3);
  std::string out;
  for (const auto& line : lines) {
    out += line;
    if (onlyCrLf) {
      out += "\r\n";
    } else {
      const int e = pick(rng);
      out.append(ends[e], e == 3 ? 2 : std::char_traits<char>::length(ends[e]));
    }
  }
  return out;
}

// The words in base order, first of equals kept: a quicker way to make files
// as the program writes them than adding one by one.
std::vector<std::string> sortedCopy(std::vector<std::string> words) {
  const Collation coll("ru");
  std::stable_sort(words.begin(), words.end(),
                   [&](const std::string& a, const std::string& b) { return coll.compare(a, b) < 0; });
  words.erase(std::unique(words.begin(), words.end(),
                          [&](const std::string& a, const std::string& b) { return coll.compare(a, b) == 0; }),
              words.end());
  return words;
}

PlainBase referenceOf(std::string_view bytes) {
  PlainBase ref;
  for (const auto& line : reference::BdLines(bytes)) ref.add(line);
  return ref;
}

// Every index agrees with the scans of the reference list.
void expectIndexesAgree(const WordBase& base, const PlainBase& ref, WordMaker& maker) {
  ASSERT_EQ(entriesOf(base), ref.words());
  for (int i = 0; i < 60; ++i) {
    std::string probe = maker.word(3);
    if (i % 3 == 0 && !ref.words().empty()) probe = ref.words()[maker.rng()() % ref.words().size()].substr(0, 2);
    SCOPED_TRACE(u8(probe));
    ASSERT_EQ(base.firstWithPrefix(probe), reference::FirstWithPrefix(ref.words(), probe));
    ASSERT_EQ(LookupSuggestions(base, probe), reference::Lookup(ref.words(), probe));
  }
  for (const std::string& firstBytes : {w("абвг"), w("мноп"), w("ьэюя"), w("ёЁА"), std::string("-a\x98"), w("аа")}) {
    SCOPED_TRACE(u8(firstBytes));
    std::vector<std::string> out{"kept"};
    base.appendStartingWithAnyOf(firstBytes, out);
    std::vector<std::string> expected{"kept"};
    const auto scanned = reference::StartingWithAnyOf(ref.words(), firstBytes);
    expected.insert(expected.end(), scanned.begin(), scanned.end());
    ASSERT_EQ(out, expected);
  }
}

class WordBaseBatch : public ::testing::Test {
 protected:
  test::TempCwd dir;
};

}  // namespace

TEST_F(WordBaseBatch, LoadGivesWhatAddingLineByLineGives) {
  // Small files and large ones, in file order (the in-order check alone) and
  // shuffled (sort keys and a sort), with every kind of line end.
  struct Case {
    const char* name;
    std::size_t lines;
    bool sorted;
    bool onlyCrLf;
  } cases[] = {
      {"small, shuffled, mixed line ends", 300, false, false},    {"small, as written", 300, true, true},
      {"large, shuffled, mixed line ends", 40000, false, false},  {"large, as written", 40000, true, true},
      {"large, as written, mixed line ends", 40000, true, false},
  };
  WordMaker maker(2024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Longer words in the large files, so that few of their lines repeat.
    std::vector<std::string> lines = maker.words(c.lines, c.lines > 1000 ? 14 : 6);
    if (c.sorted) lines = sortedCopy(lines);
    const std::string bytes = joinLines(lines, maker.rng(), c.onlyCrLf);
    test::writeFile("bd.txt", bytes);
    WordBase base("ru");
    base.load("bd.txt");
    const PlainBase ref = referenceOf(bytes);
    expectIndexesAgree(base, ref, maker);
  }
}

TEST_F(WordBaseBatch, LoadFindsTheOneLineOutOfOrderAnywhere) {
  // A file in order but for one swapped pair, which the check of neighbouring
  // pairs must notice wherever it stands: first, last, and spread between.
  WordMaker maker(7);
  const std::vector<std::string> sorted = sortedCopy(maker.words(30000, 9));
  const std::size_t n = sorted.size();
  for (std::size_t at : {std::size_t{1}, n / 4, n / 3, n / 2, 2 * n / 3, 3 * n / 4, n - 1}) {
    SCOPED_TRACE(at);
    std::vector<std::string> lines = sorted;
    std::swap(lines[at - 1], lines[at]);
    const std::string bytes = joinLines(lines, maker.rng(), true);
    test::writeFile("bd.txt", bytes);
    WordBase base("ru");
    base.load("bd.txt");
    ASSERT_EQ(entriesOf(base), sorted);
  }
}

TEST_F(WordBaseBatch, DuplicatesKeepTheFirstInFileOrder) {
  // The same words in several cases, many times over, in a large file.
  WordMaker maker(99);
  const auto words = maker.words(5000, 6);
  std::vector<std::string> lines;
  std::uniform_int_distribution<int> coin(0, 2);
  for (int copy = 0; copy < 5; ++copy) {
    for (const auto& word : words) {
      std::string line = word;
      if (coin(maker.rng()) == 0) line = lowercase(line);
      lines.push_back(line);
    }
  }
  std::shuffle(lines.begin(), lines.end(), maker.rng());
  const std::string bytes = joinLines(lines, maker.rng(), false);
  test::writeFile("bd.txt", bytes);
  WordBase base("ru");
  base.load("bd.txt");
  expectIndexesAgree(base, referenceOf(bytes), maker);
}

TEST_F(WordBaseBatch, SavedAndReadBackIsTheSameBase) {
  WordMaker maker(5);
  WordBase base("ru");
  base.addMany(maker.words(30000, 9));
  base.save("bd.txt");
  WordBase again("ru");
  again.load("bd.txt");
  EXPECT_EQ(entriesOf(again), entriesOf(base));
}

TEST(WordBaseLearning, BatchesGiveWhatAddingOneByOneGives) {
  // Batches small and large against bases small and large, so that both the
  // merge into the byte-order index and its rebuilding are taken.
  struct Case {
    const char* name;
    std::size_t base;
    std::size_t batch;
  } cases[] = {
      {"few into few", 50, 20},
      {"few into many", 20000, 30},
      {"many into few", 100, 30000},
      {"many into many", 10000, 30000},
  };
  WordMaker maker(31337);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordBase base("ru");
    PlainBase ref;
    const auto first = maker.words(c.base, 9);
    base.addMany(first);
    for (const auto& word : first) ref.add(word);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      // Longer words than the base's, so that most of a batch is new.
      auto batch = maker.words(c.batch, 12);
      // Words already in the base, in other cases too.
      for (std::size_t i = 0; i < batch.size() / 4 && !ref.words().empty(); ++i)
        batch[i] = lowercase(ref.words()[maker.rng()() % ref.words().size()]);
      std::shuffle(batch.begin(), batch.end(), maker.rng());
      std::vector<std::string> expectedAdded;
      for (const auto& word : batch) {
        const std::size_t before = ref.words().size();
        ref.add(word);
        if (ref.words().size() > before) expectedAdded.push_back(word);
      }
      // The merge tells which words it added, in batch order.
      std::vector<std::string> added{"stale"};
      ASSERT_EQ(base.addMany(batch, &added), expectedAdded.size());
      ASSERT_EQ(added, expectedAdded);
      expectIndexesAgree(base, ref, maker);
      // One word alone, then the indexes again.
      const std::string one = maker.word(5);
      ASSERT_EQ(base.add(one), ref.add(one));
      ASSERT_EQ(entriesOf(base), ref.words());
    }
  }
}

TEST(WordBaseLearning, TheWordsAddedAreToldByWhereTheyStandNotByTheirStart) {
  // Views that begin at the same byte are different words: «котик», then
  // «кот» twice as its start, then a word the base holds.
  WordBase base("ru");
  base.add(w("дом"));
  const std::string text = w("котик дом");
  const std::string_view views[] = {std::string_view(text).substr(0, 5), std::string_view(text).substr(0, 3),
                                    std::string_view(text).substr(0, 3), std::string_view(text).substr(6)};
  std::vector<std::string> added;
  EXPECT_EQ(base.addMany(views, &added), 2u);
  EXPECT_EQ(added, (std::vector<std::string>{w("котик"), w("кот")}));
  EXPECT_EQ(base.addMany(views, &added), 0u);
  EXPECT_EQ(added, std::vector<std::string>{});
}

TEST(WordBaseLearning, LearningATextGivesTheWordByWordBase) {
  WordMaker maker(4242);
  WordBase base("ru");
  PlainBase ref;
  const auto words = maker.words(20000, 8);
  base.addMany(words);
  for (const auto& word : words) ref.add(word);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // A long text of base words, new words, marks and line breaks.
    std::string text;
    std::uniform_int_distribution<int> kind(0, 9);
    while (text.size() < 200000) {
      const int k = kind(maker.rng());
      text += k < 6 ? words[maker.rng()() % words.size()] : maker.word(8);
      text += k == 0 ? "\r\n" : k == 1 ? "!  " : k == 2 ? "," : " ";
    }
    const std::size_t expectedAdded = reference::Learn(ref, text);
    ASSERT_EQ(LearnWords(base, text), expectedAdded);
    expectIndexesAgree(base, ref, maker);
  }
}

TEST(WordBaseT9, FirstKeysGiveTheCandidatesOfAScan) {
  WordMaker maker(11);
  WordBase base("ru");
  PlainBase ref;
  ref.words() = sortedCopy(maker.words(40000, 8));
  base.addMany(ref.words());
  ASSERT_EQ(entriesOf(base), ref.words());
  for (const auto& group : T9LetterGroups()) {
    SCOPED_TRACE(group.digit);
    for (const char second : {'2', '3', '5'}) {
      T9State state;
      ApplyT9Key(state, group.digit, group.letters, base);
      ApplyT9Key(state, second, T9LetterGroups()[static_cast<std::size_t>(second - '2')].letters, base);
      // The same by scanning every word.
      std::vector<std::string> expected;
      const std::string_view second4 = T9LetterGroups()[static_cast<std::size_t>(second - '2')].letters;
      for (const auto& word : ref.words())
        if (word.size() >= 2 && group.letters.find(word[0]) != std::string_view::npos &&
            second4.find(word[1]) != std::string_view::npos)
          expected.push_back(word);
      ASSERT_EQ(state.candidates, expected);
    }
  }
}
