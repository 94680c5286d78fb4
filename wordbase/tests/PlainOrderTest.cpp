// The shortcut past the system's comparison: wherever it decides, it decides
// as the collation's sort keys do, and a collation it cannot follow gets none.

#include "wordbase/PlainOrder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "wordbase/Collation.h"
#include "wordbase/Cp1251.h"
#include "wordbase/Lowercase.h"

namespace mirtal {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// The collation's own key for the text, the yardstick for the shortcut's answers.
std::string keyOf(const Collation& c, std::string_view text) {
  std::string key;
  c.appendSortKey(text, key);
  return key;
}

std::string cp(const char16_t* text) { return cp1251::fromUtf16(text); }

// A made-up collation: case ignored, then byte order, with "ch" taken as one
// letter after h, as some languages sort it.
int withContraction(std::string_view a, std::string_view b) {
  // Replaces "ch" by h and 0x7F, a byte above the ASCII letters and digits, so that it follows h
  // with any of those behind it. "cha" becomes h, 0x7F, a and sorts after "ci", although its bytes
  // say the opposite.
  const auto key = [](std::string_view s) {
    std::string k = lowercase(std::string(s));
    // Each pass takes one c away, so the loop ends even for "cch", where the first replacement
    // forms a new "ch".
    for (std::size_t p; (p = k.find("ch")) != std::string::npos;) k.replace(p, 2, "h\x7f");
    return k;
  };
  return key(a).compare(key(b));
}

int caseIgnoredBytes(std::string_view a, std::string_view b) {
  return lowercase(std::string(a)).compare(lowercase(std::string(b)));
}

TEST(PlainOrder, FollowsTheUsersCollationForRussianAndEnglish) {
  const Collation collation("ru");
  const PlainOrder plain([&](std::string_view a, std::string_view b) { return collation.compare(a, b); });
  // The order must have taken up the collation first, since one that follows none decides nothing
  // and the checks below would fail for that reason alone.
  ASSERT_TRUE(plain.active());
  EXPECT_EQ(plain.compare(cp(u"привет"), cp(u"ПРИВЕТ")), 0);
  EXPECT_LT(plain.compare(cp(u"дом"), cp(u"дома")), 0);
  EXPECT_LT(plain.compare(cp(u"яблоко"), cp(u"ящик")), 0);
  EXPECT_GT(plain.compare(cp(u"Ящик"), cp(u"яблоко")), 0);
  EXPECT_LT(plain.compare("", "a"), 0);
  EXPECT_EQ(plain.compare("", ""), 0);
}

TEST(PlainOrder, LeavesWhatItCannotKnowToTheCollation) {
  const Collation collation("ru");
  const PlainOrder plain([&](std::string_view a, std::string_view b) { return collation.compare(a, b); });
  struct Case {
    const char* name;
    std::string a, b;
  };
  // Pairs in which the first differing byte does not settle the order. In "a b" against "ab" the
  // space meets the letter b, and a collation may weigh a space less than a letter, so that
  // something further on decides.
  const Case cases[] = {
      {"ё before the difference", cp(u"ёжик"), cp(u"ёжиха")},
      {"ё against е", cp(u"ёж"), cp(u"еж")},
      {"a hyphen right after the difference", cp(u"кто-то"), cp(u"ктото")},
      {"a hyphen in the longer one's rest", cp(u"кто"), cp(u"кто-то")},
      {"a control character in the rest", "abc", "abc\x01"},
      {"a space at the difference", "a b", "ab"},
      {"the empty text against a control character", "", "\x01"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The answer must be kUndecided even where a guess would have been right: it tells the caller
    // to ask the collation itself.
    EXPECT_EQ(plain.compare(row.a, row.b), PlainOrder::kUndecided);
  }
  // An order made from no comparison leaves even two plain letters undecided.
  EXPECT_EQ(PlainOrder().compare("a", "b"), PlainOrder::kUndecided);
}

TEST(PlainOrder, AgreesWithTheSortKeysWhereverItDecides) {
  const Collation collation("ru");
  const PlainOrder plain([&](std::string_view a, std::string_view b) { return collation.compare(a, b); });
  ASSERT_TRUE(plain.active());
  // Plain characters mostly, and the ones that are not: ё, marks, a control.
  std::string alphabet = cp(u"аеёжклмнопяАЕЁЖЯ") + "abcxyzABXZ0189-' \x01";
  // With a fixed seed the generator gives the same numbers on each run, so a failing pair can be
  // met again.
  std::mt19937 random(7);
  const auto word = [&] {
    std::string w;
    // Lengths run from 0 to 5, so the empty word takes part too.
    const std::size_t length = random() % 6;
    for (std::size_t i = 0; i < length; ++i) w.push_back(alphabet[random() % alphabet.size()]);
    return w;
  };
  int decided = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string a = word(), b = word();
    // Near-copies: the same word with one character changed, or cut short.
    if (i % 3 == 1 && !a.empty()) (b = a)[random() % a.size()] = alphabet[random() % alphabet.size()];
    // Here b is the first half of a: five characters leave two, and one leaves the empty word.
    if (i % 3 == 2) b = a.substr(0, a.size() / 2);
    const int quick = plain.compare(a, b);
    if (quick == PlainOrder::kUndecided) continue;
    ++decided;
    // Signs are compared because the two numbers may differ in size.
    ASSERT_EQ(sign(quick), sign(keyOf(collation, a).compare(keyOf(collation, b)))) << a << " | " << b;
  }
  // At least a quarter of the 200000 pairs must be decided; otherwise an order that answered
  // kUndecided to everything would pass.
  EXPECT_GT(decided, 50000);
}

TEST(PlainOrder, AContractionLeavesItsLetterToTheCollation) {
  const PlainOrder plain(withContraction);
  ASSERT_TRUE(plain.active());
  EXPECT_EQ(plain.compare("cha", "ci"), PlainOrder::kUndecided);
  // There is no "ch" in this pair, yet it is undecided as well: the letter c as a whole is left to
  // the collation.
  EXPECT_EQ(plain.compare("ac", "ab"), PlainOrder::kUndecided);
  // h and i keep their plain places, so the shortcut still works for the other letters.
  EXPECT_LT(plain.compare("hz", "ia"), 0);
  EXPECT_EQ(plain.compare("HELLO", "hello"), 0);
  // Wherever it decides, it decides as the collation does.
  const std::string alphabet = "abchzABCHZ09" + cp(u"аяА");
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    std::string a, b;
    // The length is drawn once, at the start of the loop, and lies between 0 and 4. The alphabet
    // has c and h in both cases, so "ch" turns up often.
    for (std::size_t n = random() % 5; n > 0; --n) a.push_back(alphabet[random() % alphabet.size()]);
    for (std::size_t n = random() % 5; n > 0; --n) b.push_back(alphabet[random() % alphabet.size()]);
    const int quick = plain.compare(a, b);
    if (quick == PlainOrder::kUndecided) continue;
    ASSERT_EQ(sign(quick), sign(withContraction(a, b))) << a << " | " << b;
  }
}

TEST(PlainOrder, ALetterThatIsAnAccentedOtherIsLeftToTheCollation) {
  // Й as И with an accent, as some locales have it: "Йа" sorts before "Иб".
  const auto accented = [](std::string_view a, std::string_view b) {
    // The key is the lowercase word with й (0xE9) written as и (0xE8), then 0x01, then a 1 for
    // each й and a 0 for each other letter. The accents therefore count only between words that
    // are otherwise equal. "йа" against "иб" compares as "иа" against "иб", and а before б
    // decides.
    const auto key = [](std::string_view s) {
      std::string primary = lowercase(std::string(s)), accents;
      for (char& c : primary) {
        // The accent has to be noted before the next line turns the letter into и.
        accents.push_back(c == '\xE9' ? '1' : '0');
        if (c == '\xE9') c = '\xE8';
      }
      return primary + '\x01' + accents;
    };
    return key(a).compare(key(b));
  };
  const PlainOrder plain(accented);
  ASSERT_TRUE(plain.active());
  EXPECT_EQ(plain.compare(cp(u"йа"), cp(u"иб")), PlainOrder::kUndecided);
  EXPECT_LT(plain.compare(cp(u"иа"), cp(u"иб")), 0);
  EXPECT_LT(plain.compare("", "a"), 0);
  // A comparison that calls all texts equal shows no order to follow, so the shortcut must stay
  // inactive.
  EXPECT_FALSE(PlainOrder([](std::string_view, std::string_view) { return 0; }).active());
}

TEST(PlainOrder, PlainBytesInByteOrderAreDecidedWhole) {
  const PlainOrder plain(caseIgnoredBytes);
  ASSERT_TRUE(plain.active());
  // The same pair is undecided under the contraction above; here c is a plain letter, and h before
  // i decides.
  EXPECT_LT(plain.compare("cha", "ci"), 0);
}

}  // namespace
}  // namespace mirtal
