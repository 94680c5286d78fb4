/*
 * Checks which words of a base are offered for typed letters and in what order: by uses counted in
 * this run, then by rank, then by the base's own order. Ranks come from a text handed to
 * FrequencyOrder, uses from countUse, and the words themselves from the WordBase given to each
 * lookup, so a word can be ranked or used without being offered. Tables written by hand fix the
 * rules one at a time, a random test compares lookup with a plain sort of the whole base, and the
 * last test sends the same order through the T9 keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "completion/FrequencyOrder.h"
#include "t9/T9.h"
#include "tests/TestText.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::u8s;
using test::w;
using test::ws;

namespace {

// Ranks as the build writes them: one word a line, the most common first.
std::string rankText(std::initializer_list<std::string_view> utf8) {
  std::string text;
  // A word's rank is the index of its line, counted from 0, so the order of the list is the
  // ranking.
  for (std::string_view word : utf8) (text += w(word)) += '\n';
  return text;
}

std::vector<std::string> slotsOf(const FrequencyOrder& order, const WordBase& base, std::string_view typed) {
  return u8s(order.lookup(base, w(typed)));
}

}  // namespace

// For "прив" the ranked привет, привычка and приветствие come first, then the unranked words in
// base order until six slots are full; приват and those after it are cut off.
TEST(FrequentLookup, UsedThenRankedThenBaseOrderOnlyWordsOfTheBase) {
  WordBase base("ru");
  base.addMany(ws({"привал", "привале", "привалов", "приват", "приват-доцент", "привет", "приветствие", "привычка",
                   "привязать", "прибор"}));
  // привычный is ranked but not in the base: never offered.
  FrequencyOrder order(rankText({"привычный", "привет", "привычка", "приветствие"}));
  struct Case {
    const char* typed;
    std::vector<std::string> slots;
  } cases[] = {
      {"прив", {"привет", "привычка", "приветствие", "привал", "привале", "привалов"}},
      {"ПРИВЕ", {"ПРИВЕТ", "ПРИВЕТСТВИЕ", "", "", "", ""}},
      {"Прив", {"привет", "привычка", "приветствие", "привал", "привале", "привалов"}},
      {"привя", {"привязать", "", "", "", "", ""}},
      {"прива", {"привал", "привале", "привалов", "приват", "приват-доцент", ""}},
      {"привычн", {"", "", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(slotsOf(order, base, c.typed), c.slots);
  }
  // Words of this run come first, the more used the earlier, whatever their rank.
  order.countUse(w("привязать"));
  // Case is ignored in counting, so this use and the next add up to 2 for one word, and asking for
  // ПРИВАЛ reads the same count.
  order.countUse(w("Привал"));
  order.countUse(w("привал"));
  order.countUse(w("привходящий"));  // used, but not a word of the base
  EXPECT_EQ(order.uses(w("ПРИВАЛ")), 2u);
  // Two uses and one use put привал and привязать first though neither is ranked. The three ranked
  // words follow, and the last slot goes to привале, the first of the others in base order.
  EXPECT_EQ(slotsOf(order, base, "прив"),
            (std::vector<std::string>{"привал", "привязать", "привет", "привычка", "приветствие", "привале"}));
}

// Ranks ignore case but the base's spelling is what is offered: the rank line москва lifts the
// entry Москва, which keeps its capital for "мос" typed in lowercase.
TEST(FrequentLookup, NamesKeepTheirCapitalAndCapitalsTypedGiveCapitals) {
  WordBase base("ru");
  base.addMany(ws({"Москва", "москит", "мост", "Мария", "марка", "ООН", "здравствуйте"}));
  FrequencyOrder order(rankText({"москва", "мост", "Мария", "здравствуйте"}));
  struct Case {
    const char* typed;
    std::vector<std::string> slots;
  } cases[] = {
      {"мос", {"Москва", "мост", "москит", "", "", ""}},
      {"Мос", {"Москва", "мост", "москит", "", "", ""}},
      {"мар", {"Мария", "марка", "", "", "", ""}},
      {"оо", {"ООН", "", "", "", "", ""}},
      {"ЗДРАВС", {"ЗДРАВСТВУЙТЕ", "", "", "", "", ""}},
      {"МО", {"МОСКВА", "МОСТ", "МОСКИТ", "", "", ""}},
      // One capital is the start of a sentence, not capitals.
      {"З", {"здравствуйте", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(slotsOf(order, base, c.typed), c.slots);
  }
}

// One order is asked again after each change to the base, so anything it remembers from an earlier
// lookup has to give way to the new words.
TEST(FrequentLookup, FollowsTheBaseAsItChanges) {
  WordBase base("ru");
  FrequencyOrder order(rankText({"дом", "дорога", "дочь"}));
  EXPECT_EQ(slotsOf(order, base, "до"), (std::vector<std::string>{"", "", "", "", "", ""}));
  base.add(w("дочь"));
  base.add(w("довод"));
  EXPECT_EQ(slotsOf(order, base, "до"), (std::vector<std::string>{"дочь", "довод", "", "", "", ""}));
  // Дом takes the rank of the line дом, 0, and so goes ahead of дочь with rank 2; довод has no
  // rank and stays last.
  base.add(w("Дом"));
  EXPECT_EQ(slotsOf(order, base, "до"), (std::vector<std::string>{"Дом", "дочь", "довод", "", "", ""}));
  base.remove(w("дочь"));
  EXPECT_EQ(slotsOf(order, base, "до"), (std::vector<std::string>{"Дом", "довод", "", "", "", ""}));
  // Another base with the same number of changes is not taken for this one.
  WordBase other("ru");
  other.addMany(ws({"дорога"}));
  EXPECT_EQ(slotsOf(order, other, "до"), (std::vector<std::string>{"дорога", "", "", "", "", ""}));
  // Asked again right after the other base, this one must not show дорога, which it does not hold.
  EXPECT_EQ(slotsOf(order, base, "до"), (std::vector<std::string>{"Дом", "довод", "", "", "", ""}));
}

// И repeats и with case ignored and uses up no rank: five lines give four ranks, and не gets 3,
// not 4.
TEST(FrequentLookup, RanksCaseIgnoredFirstRankKept) {
  FrequencyOrder order(rankText({"и", "в", "Москва", "И", "не"}));
  EXPECT_EQ(order.rankedCount(), 4u);
  struct Case {
    const char* word;
    std::uint32_t rank;
  } cases[] = {
      {"и", 0}, {"И", 0}, {"в", 1}, {"москва", 2}, {"МОСКВА", 2}, {"не", 3}, {"кот", FrequencyOrder::kUnranked}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(order.rank(w(c.word)), c.rank);
  }
}

TEST(FrequentLookup, BuiltInRanksPutTheCommonWordsFirst) {
  const FrequencyOrder order;
  if (order.rankedCount() == 0) GTEST_SKIP() << "this build has no starter base, so no built-in ranks";
  EXPECT_GT(order.rankedCount(), 10000u);
  // The most common words of Russian text rank far above rare forms.
  struct Case {
    const char* common;
    const char* rare;
  } cases[] = {{"не", "невод"},    {"привет", "привалов"}, {"хорошо", "хоровая"}, {"потом", "потомственный"},
               {"меня", "меняла"}, {"Москва", "москит"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.common);
    // A smaller rank means a more common word, hence less-than.
    EXPECT_LT(order.rank(w(c.common)), order.rank(w(c.rare)));
  }
}

// Against the plain rule: every word of the base that begins with the typed
// letters, case ignored, sorted by uses, then rank, then base order.
TEST(FrequentLookup, MatchesAPlainReferenceOnRandomBases) {
  // The fixed seed makes every run draw the same bases and queries, so a failing round can be
  // repeated.
  std::mt19937 random(34);
  // Seven letters and words of at most five make shared prefixes and repeated words frequent,
  // which is where the ordering rules matter.
  const std::string letters = w("абвгдеж");
  auto randomWord = [&] {
    std::string word;
    const int length = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < length; ++i) word += letters[random() % letters.size()];
    const unsigned form = random() % 6;  // mostly lowercase; a name; capitals
    // Both strings list the same seven letters in the same order, so the index of a lowercase
    // letter is also that of its capital.
    if (form == 4) word[0] = w("АБВГДЕЖ")[std::string_view(letters).find(word[0])];
    if (form == 5)
      for (char& c : word) c = w("АБВГДЕЖ")[std::string_view(letters).find(c)];
    return word;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    WordBase base("ru");
    std::vector<std::string> words;
    for (int i = 0; i < 150; ++i) words.push_back(randomWord());
    base.addMany(words);
    std::string ranks;
    for (int i = 0; i < 60; ++i) (ranks += randomWord()) += '\n';
    FrequencyOrder order(ranks);
    for (int i = 0; i < 30; ++i) order.countUse(randomWord());
    for (int probe = 0; probe < 30; ++probe) {
      std::string typed = randomWord();
      // Keeps one to three letters and never more than the word has: a word of two gives a prefix
      // of one or two. The word has at least one letter, so the modulus is not zero.
      typed.resize(1 + random() % std::min<std::size_t>(typed.size(), 3));
      const std::string prefix = lowercase(typed);
      std::vector<std::size_t> matching;
      for (std::size_t i = 0; i < base.count(); ++i)
        if (lowercase(base.at(i)).starts_with(prefix)) matching.push_back(i);
      // The indexes were collected in base order and the sort is stable, so words equal in uses
      // and rank keep that order without a third comparison.
      std::stable_sort(matching.begin(), matching.end(), [&](std::size_t a, std::size_t b) {
        const std::uint32_t ua = order.uses(base.at(a)), ub = order.uses(base.at(b));
        if (ua != ub) return ua > ub;
        return order.rank(base.at(a)) < order.rank(base.at(b));
      });
      SuggestionSlots expected;
      // Capitals are given back only when at least two letters are typed and lowerChar changes
      // each of them: АБ qualifies, А and Аб do not.
      const bool capitals = typed.size() >= 2 && lowercase(typed) != typed &&
                            std::none_of(typed.begin(), typed.end(), [](char c) { return lowerChar(c) == c; });
      for (std::size_t k = 0; k < expected.size() && k < matching.size(); ++k) {
        std::string entry(base.at(matching[k]));
        if (capitals)
          for (char& c : entry)
            if (const auto at = letters.find(c); at != std::string::npos) c = w("АБВГДЕЖ")[at];
        expected[k] = entry;
      }
      SCOPED_TRACE(test::u8(typed));
      EXPECT_EQ(u8s(order.lookup(base, typed)), u8s(expected));
    }
  }
}

// With "23" the word век leads by its one use, где and вес follow by ranks 0 and 3, then вдаль and
// ведро in base order. A null order leaves the base's own order, and the choice is the first
// candidate in each case.
TEST(FrequentT9, CandidatesAndProposalInTheFrequencyOrder) {
  WordBase base("ru");
  base.addMany(ws({"вам", "век", "ваш", "вес", "ведро", "где", "гам", "вдаль"}));
  FrequencyOrder order(rankText({"где", "вам", "ваш", "вес"}));
  order.countUse(w("век"));
  struct Case {
    const char* digits;
    const FrequencyOrder* order;
    std::vector<std::string> candidates;
    const char* choice;
  } cases[] = {
      {"2", nullptr, {"вам", "ваш", "вдаль", "ведро", "век", "вес", "гам", "где"}, "вам"},
      {"2", &order, {"век", "где", "вам", "ваш", "вес", "вдаль", "ведро", "гам"}, "век"},
      {"23", &order, {"век", "где", "вес", "вдаль", "ведро"}, "век"},
      {"233", &order, {"где", "ведро"}, "где"},
      {"22", &order, {"вам", "ваш", "гам"}, "вам"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + (c.order ? " frequent" : " alphabetical"));
    // One state is carried through all the digits of a case, since each key narrows the entry the
    // earlier ones built.
    T9State state;
    for (char digit : std::string_view(c.digits)) {
      // The groups begin with digit 2, so '2' maps to index 0.
      const auto& group = T9LetterGroups()[static_cast<std::size_t>(digit - '2')];
      ApplyT9Key(state, digit, group.letters, base, c.order);
    }
    EXPECT_EQ(u8s(state.candidates), c.candidates);
    EXPECT_EQ(test::u8(state.choice), c.choice);
  }
}
