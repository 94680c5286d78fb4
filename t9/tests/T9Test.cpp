/*
 * Checks the keypad's letter table and how successive keys narrow a base's words down to one
 * proposal. Words are written as readable text, turned into single-byte letters by `w` and `ws`,
 * and turned back by `u8` and `u8s` for comparison. An entry test fills a WordBase, presses digits
 * into a T9State and compares its digits, candidates and choice. The state carries over from key
 * to key, so the order of presses matters, and a second entry in the same state needs ResetT9Entry
 * first. The closing test runs random keys through ApplyT9Key and a plain reference side by side.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "t9/T9.h"
#include "tests/Reference.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::lettersOf;
using test::u8;
using test::u8s;
using test::w;
using test::ws;

namespace {

// Leaves out the frequency order, so the candidates stay in base order.
void press(T9State& state, char digit, const WordBase& base) { ApplyT9Key(state, digit, lettersOf(digit), base); }

// Does not reset first: the digits continue whatever entry `state` already holds.
void pressAll(T9State& state, std::string_view digits, const WordBase& base) {
  for (char d : digits) press(state, d, base);
}

}  // namespace

TEST(T9LetterGroups, EightKeysTwoToNineShareTheLowercaseLettersInOrder) {
  const auto& groups = T9LetterGroups();
  ASSERT_EQ(groups.size(), 8u);
  // One count runs through all the keys: '2' takes 0xE0 to 0xE3, and '9' ends at 0xFF, leaving
  // 0x100. An unsigned char would wrap to 0 there.
  unsigned next = 0xE0;  // а; the 32 letters up to я follow it in the code page
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(groups[i].digit, static_cast<char>('2' + i));
    ASSERT_EQ(groups[i].letters.size(), 4u);
    // Where char is signed, the byte 0xE0 reads as -32 and would not equal 0xE0 without the cast.
    for (char c : groups[i].letters) EXPECT_EQ(static_cast<unsigned char>(c), next++);
  }
  EXPECT_EQ(next, 0x100u);
}

TEST(T9LetterGroups, DigitsCaptionsAndLetters) {
  struct Case {
    char digit;
    const char* caption;
    const char* letters;
  } cases[] = {
      {'2', "2 - АБВГ", "абвг"}, {'3', "3 - ДЕЖЗ", "дежз"}, {'4', "4 - ИЙКЛ", "ийкл"}, {'5', "5 - МНОП", "мноп"},
      {'6', "6 - РСТУ", "рсту"}, {'7', "7 - ФХЦЧ", "фхцч"}, {'8', "8 - ШЩЪЫ", "шщъы"}, {'9', "9 - ЬЭЮЯ", "ьэюя"},
  };
  const auto& groups = T9LetterGroups();
  // Must hold before the loop, which uses one index for both tables.
  ASSERT_EQ(std::size(cases), groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.digit);
    EXPECT_EQ(groups[i].digit, c.digit);
    EXPECT_EQ(u8(groups[i].caption), c.caption);
    EXPECT_EQ(u8(groups[i].letters), c.letters);
  }
}

TEST(T9LetterGroups, YoAndCapitalsBelongToNoKey) {
  const std::string outsiders = w("ёЁАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  for (char c : outsiders) {
    SCOPED_TRACE(u8(std::string(1, c)));
    for (const auto& g : T9LetterGroups()) EXPECT_EQ(g.letters.find(c), std::string_view::npos);
  }
}

TEST(T9Entry, FirstKeyTakesTheWordsOfItsLettersAndTheNextNarrows) {
  WordBase base("ru");
  base.addMany(ws({"абажур", "аг", "ага", "ваза", "дом"}));
  T9State state;

  press(state, '2', base);
  EXPECT_EQ(state.digits, "2");
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"абажур", "аг", "ага", "ваза"}));
  EXPECT_EQ(u8(state.choice), "абажур");

  // No word drops out, since б, г, г and а all lie on key 2, yet the proposal moves. After one key
  // no word had length 1, so the first candidate stood in; now "аг" has exactly two letters.
  press(state, '2', base);
  EXPECT_EQ(state.digits, "22");
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"абажур", "аг", "ага", "ваза"}));
  EXPECT_EQ(u8(state.choice), "аг");
}

// Length goes before position: "в" comes last but is the only word of one letter.
TEST(T9Entry, ProposesTheFirstWordAsLongAsTheDigits) {
  WordBase base("ru");
  base.addMany(ws({"абажур", "аг", "в"}));
  T9State state;
  press(state, '2', base);
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"абажур", "аг", "в"}));
  EXPECT_EQ(u8(state.choice), "в");
}

// Each key tests only the byte at its own position. In "225", "баНя" passes two keys and falls at
// the third, because the capital Н is not the н of key 5. In "222", "аг" falls because it has no
// third letter.
TEST(T9Entry, LettersMatchByteForByte) {
  struct Case {
    const char* label;
    std::vector<std::string> base;
    const char* keys;
    std::vector<std::string> candidates;
    const char* choice;
  } cases[] = {
      {"a capital is no letter of a key", ws({"Баня", "бани"}), "2", {"бани"}, "бани"},
      {"nor later in the word", ws({"баНя", "бани"}), "225", {"бани"}, "бани"},
      {"ё at the first position", ws({"ёж", "дом"}), "3", {"дом"}, "дом"},
      {"ё at a later position", ws({"дёготь", "дед"}), "33", {"дед"}, "дед"},
      {"a word too short for the keys", ws({"аг", "агат"}), "222", {"агат"}, "агат"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WordBase base("ru");
    base.addMany(c.base);
    T9State state;
    pressAll(state, c.keys, base);
    EXPECT_EQ(u8s(state.candidates), c.candidates);
    EXPECT_EQ(u8(state.choice), c.choice);
  }
}

TEST(T9Entry, ATwoLetterProposalDropsOutAtTheThirdKey) {
  WordBase base("ru");
  base.addMany(ws({"аг", "агат"}));
  T9State state;
  pressAll(state, "22", base);
  EXPECT_EQ(u8(state.choice), "аг");
  // "аг" is now too short, and no word of three letters is left, so the longer "агат" is proposed
  // as the first candidate.
  press(state, '2', base);
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"агат"}));
  EXPECT_EQ(u8(state.choice), "агат");
}

TEST(T9Entry, AKeyLeavingNoCandidateKeepsTheLastProposal) {
  WordBase base("ru");
  base.addMany(ws({"дом", "дым"}));
  T9State state;
  // Key 8 holds ы but not о, so "дом" drops out and "дым" remains.
  pressAll(state, "38", base);
  EXPECT_EQ(u8(state.choice), "дым");

  press(state, '2', base);  // no "ды" word goes on with а-г
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(u8(state.choice), "дым");

  press(state, '5', base);  // the base is not read again
  // A key that matches nothing is still recorded and moves the position on.
  EXPECT_EQ(state.digits, "3825");
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(u8(state.choice), "дым");

  // The base is read only when a key makes the digits one long, so "дом" can return only after a
  // reset.
  ResetT9Entry(state);
  pressAll(state, "35", base);
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"дом"}));
  EXPECT_EQ(u8(state.choice), "дом");
}

TEST(T9Entry, AnEmptyBaseKeepsTheProposal) {
  WordBase base("ru");
  T9State state;
  // Set by hand, because otherwise a kept proposal and a cleared one would both be empty.
  state.choice = w("прежнее");
  press(state, '2', base);
  EXPECT_EQ(state.digits, "2");
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(u8(state.choice), "прежнее");
}

TEST(T9Entry, CandidatesEmptiedFromOutsideStayEmpty) {
  WordBase base("ru");
  base.addMany(ws({"аг", "ага"}));
  T9State state;
  press(state, '2', base);
  // Whether the base is read depends on the number of digits, not on the list being empty, so the
  // second key does not refill it.
  state.candidates.clear();
  press(state, '2', base);
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(u8(state.choice), "аг");  // from the first key
}

TEST(T9Entry, WordsAddedMidEntryDoNotJoin) {
  WordBase base("ru");
  base.addMany(ws({"аг"}));
  T9State state;
  press(state, '2', base);
  // Both words fit the keys "22", so their absence shows that the second key worked on the old
  // list alone.
  base.addMany(ws({"ба", "ав"}));
  press(state, '2', base);
  EXPECT_EQ(u8s(state.candidates), (std::vector<std::string>{"аг"}));
  EXPECT_EQ(u8(state.choice), "аг");
}

TEST(T9Entry, ResetClearsDigitsCandidatesAndProposal) {
  WordBase base("ru");
  base.addMany(ws({"аг", "ага"}));
  T9State state;
  pressAll(state, "22", base);
  ASSERT_FALSE(state.candidates.empty());
  ResetT9Entry(state);
  EXPECT_TRUE(state.digits.empty());
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_TRUE(state.choice.empty());
}

TEST(T9Entry, MatchesAPlainReferenceOnRandomBases) {
  std::mt19937 rng(1251);
  // Mostly lowercase letters, with capitals, ё/Ё and a Latin letter mixed in.
  const std::string alphabet = w("абвгдежзийклмнопрстуфхцчшщъыьэюяабвгдеклмнорстАБДКМЯёЁz");
  // Gives 0 to size - 1. `size` must not be 0, as the subtraction would wrap round to a huge
  // bound.
  const auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(rng); };

  // So that the comparison is known to have reached the interesting cases.
  int exactProposals = 0;
  int keptProposals = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    WordBase base("ru");
    std::vector<std::string> words(pick(400));
    for (auto& word : words) {
      // Words have 1 to 6 letters, so an entry of seven keys is sure to run out of candidates.
      word.resize(1 + pick(6));
      for (char& c : word) c = alphabet[pick(alphabet.size())];
    }
    base.addMany(words);

    T9State fast;
    T9State slow;
    for (int step = 0; step < 40; ++step) {
      if (pick(8) == 0) {
        ResetT9Entry(fast);
        ResetT9Entry(slow);
        continue;
      }
      const auto& group = T9LetterGroups()[pick(8)];
      // Names the key about to be pressed along with those before it, so a failure shows the whole
      // entry.
      SCOPED_TRACE(slow.digits + group.digit);
      ApplyT9Key(fast, group.digit, group.letters, base);
      reference::T9Key(slow, group.digit, group.letters, base);
      // Fatal, since once the two states differ, later steps would only repeat the failure.
      ASSERT_EQ(fast.digits, slow.digits);
      ASSERT_EQ(u8s(fast.candidates), u8s(slow.candidates));
      ASSERT_EQ(u8(fast.choice), u8(slow.choice));
      // Leaves out proposals that are also the first candidate, as code that took the first word
      // regardless of length would pass those too.
      if (!slow.candidates.empty() && slow.choice.size() == slow.digits.size() && slow.choice != slow.candidates[0])
        ++exactProposals;
      if (slow.candidates.empty() && !slow.choice.empty()) ++keptProposals;
    }
  }
  EXPECT_GT(exactProposals, 0);
  EXPECT_GT(keptProposals, 0);
}
