// The system's word comparison on Windows: case ignored, е before ё, the
// documented differences from the collation used elsewhere (Latin before
// Cyrillic, a hyphen weighing less than a letter), and sort keys that order
// as the comparison does.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "wordbase/Collation.h"
#include "wordbase/Cp1251.h"
#include "wordbase/WordBase.h"

namespace mirtal {
namespace {

// Turns a UTF-16 literal into the Windows-1251 bytes that the collation and the word base take.
std::string cp(const char16_t* text) { return cp1251::fromUtf16(text); }

int sign(int v) { return (v > 0) - (v < 0); }

// appendSortKey adds to the string it is given, so each key starts from an empty one; a reused
// string would carry the previous key in front.
std::string keyOf(const Collation& c, std::string_view text) {
  std::string key;
  c.appendSortKey(text, key);
  return key;
}

// Orders two words by their keys alone. std::string compares bytes as unsigned, so key bytes from
// 0x80 up sort after the lower ones, and the shorter of two keys comes first when it begins the
// longer.
int keyOrder(const Collation& c, std::string_view a, std::string_view b) {
  return sign(keyOf(c, a).compare(keyOf(c, b)));
}

struct Case {
  const char* name;
  const char16_t* a;
  const char16_t* b;
  int order;  // -1: a before b, 0: the same word, 1: a after b
};

// The hyphen rows belong together. "ктото" and "кто-то" have the same letters, so the hyphen
// decides and the word without it comes first. In "кто-то" against "ктота" the letters decide: о
// comes after а, which gives 1 whatever the hyphen weighs.
const Case kCases[] = {
    {"case ignored", u"ПРИВЕТ", u"привет", 0},
    {"mixed case ignored", u"Привет", u"пРИВЕТ", 0},
    {"Ё is ё", u"Ёжик", u"ёжик", 0},
    {"е before ё", u"ели", u"ёли", -1},
    {"ё before ж", u"ёж", u"жаба", -1},
    {"ё is near е, not after я", u"ёж", u"ея", -1},
    {"Latin case ignored", u"Hello", u"hELLO", 0},
    {"Latin before Cyrillic", u"zebra", u"арбуз", -1},
    {"capital Latin before Cyrillic", u"Zebra", u"арбуз", -1},
    {"hyphen weighs less than a letter", u"ктото", u"кто-то", -1},
    {"hyphen decides only between the same letters", u"кто-то", u"ктота", 1},
    {"hyphenated word sits by its letters", u"кто-то", u"ктоу", -1},
    {"apostrophe weighs less than a letter", u"оконнор", u"о'коннор", -1},
    {"digits before letters", u"9", u"a", -1},
    {"shorter first", u"дом", u"дома", -1},
    {"alphabet", u"яблоко", u"ящик", -1},
    {"space weighs less than a letter", u"кто то", u"ктоа", -1},
};

TEST(WindowsCollation, OrdersAsTheSystemDoes) {
  const Collation c("ru-RU");
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.name);
    const std::string a = cp(row.a), b = cp(row.b);
    EXPECT_EQ(sign(c.compare(a, b)), row.order);
    // The swapped call must give the opposite sign, or the same 0 for equal words; a sorted list
    // searched by halves relies on that.
    EXPECT_EQ(sign(c.compare(b, a)), -row.order);
    EXPECT_EQ(keyOrder(c, a, b), row.order);
  }
}

TEST(WindowsCollation, UnderscoreLocaleNamesWork) {
  // Windows itself spells this locale with a hyphen, so the underscore form has to be brought to
  // the same collation.
  const Collation c("ru_RU");
  EXPECT_EQ(c.compare(cp(u"ПРИВЕТ"), cp(u"привет")), 0);
  EXPECT_LT(c.compare(cp(u"е"), cp(u"ё")), 0);
}

TEST(WindowsCollation, PosixLocaleNamesIgnoreCaseToo) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "root"}) {
    SCOPED_TRACE(name);
    const Collation c(name);
    EXPECT_EQ(c.compare("Test", "test"), 0);
    // A plain byte comparison would fail here: B is 0x42 and a is 0x61, which puts "Banana" first.
    EXPECT_LT(c.compare("apple", "Banana"), 0);
  }
}

TEST(WindowsCollation, TheUsersOwnLocaleIgnoresCase) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // The call gives the length of the name, or 0 on failure. The name is not used further; the
  // check shows that the user has a default locale to test with.
  ASSERT_GT(::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
  const Collation c;
  EXPECT_EQ(c.compare(cp(u"ПРИВЕТ"), cp(u"привет")), 0);
  EXPECT_EQ(c.compare("Test", "test"), 0);
  EXPECT_LT(c.compare(cp(u"дом"), cp(u"дома")), 0);
}

TEST(WindowsCollation, UnknownLocaleIsRefused) { EXPECT_THROW(Collation("xx-NOWHERE"), std::runtime_error); }

TEST(WindowsCollation, EmptyTextSortsFirstAndHasTheLeastKey) {
  const Collation c("ru-RU");
  EXPECT_EQ(c.compare("", ""), 0);
  // An empty key is below any key that has bytes, so the empty text comes first by keys too.
  EXPECT_TRUE(keyOf(c, "").empty());
  // A control character the system weighs as nothing is still a word.
  for (const std::string& other : {std::string("a"), cp(u"я"), std::string("\x01"), std::string("-")}) {
    SCOPED_TRACE(other);
    EXPECT_LT(c.compare("", other), 0);
    EXPECT_GT(c.compare(other, ""), 0);
    // The key of "\x01" must therefore hold at least one byte; an empty one would give 0 here and
    // make the two texts equal.
    EXPECT_EQ(keyOrder(c, "", other), -1);
  }
}

TEST(WindowsCollation, SortKeysAgreeWithTheComparisonOnEveryPair) {
  const Collation c("ru-RU");
  std::vector<std::string> words;
  // The list holds 36 texts, many of them differing just in case, in ё against е, or in a hyphen
  // or space.
  for (const char16_t* w :
       {u"",       u"-",     u"'",      u"0",      u"9",  u"a",   u"A",   u"b",  u"z",  u"а",  u"А",  u"е",
        u"Е",      u"ё",     u"Ё",      u"ж",      u"я",  u"Я",   u"ее",  u"её", u"ёе", u"ёё", u"еж", u"ёж",
        u"кто-то", u"ктото", u"кто то", u"Кто-То", u"ab", u"a-b", u"a b", u"aB", u"№",  u"«",  u"»",  u"—"})
    words.push_back(cp(w));
  // Every byte alone too: punctuation, controls, the letters of the code page.
  for (int b = 1; b < 256; ++b) words.emplace_back(1, static_cast<char>(b));
  // With the 255 single bytes there are 291 texts, so 291 * 291 = 84681 ordered pairs, each text
  // against itself included. ASSERT ends the test at the first pair that disagrees.
  for (const auto& a : words)
    for (const auto& b : words) ASSERT_EQ(sign(c.compare(a, b)), keyOrder(c, a, b)) << a << " | " << b;
}

TEST(WindowsCollation, LongWordsCompareBeyondTheShortBuffer) {
  const Collation c("ru-RU");
  // Both words are 201 bytes long and differ in the last one, so a comparison that looked at a
  // cut-off beginning would call them equal.
  const std::string stem(200, static_cast<char>(0xE0));  // а
  EXPECT_LT(c.compare(stem + cp(u"е"), stem + cp(u"ё")), 0);
  EXPECT_EQ(c.compare(stem + "X", stem + "x"), 0);
  EXPECT_EQ(keyOrder(c, stem + cp(u"е"), stem + cp(u"ё")), -1);
}

TEST(WindowsCollation, TheWordBaseKeepsOneOfEachWordInTheSystemsOrder) {
  WordBase base("ru-RU");
  for (const char16_t* w : {u"привет", u"ПРИВЕТ", u"кто-то", u"ктото", u"zebra", u"ёж", u"еж", u"Zebra", u""})
    base.add(cp(w));
  // The views from at() hold until the base changes; the words are copied into strings for the
  // comparison.
  std::vector<std::string> got;
  for (std::size_t i = 0; i < base.count(); ++i) got.emplace_back(base.at(i));
  // Nine words go in and seven stay: "ПРИВЕТ" and "Zebra" equal entries added before them, which
  // keep their own case. The empty text is an entry like the others and comes first.
  const std::vector<std::string> expected = {"",           "zebra",       cp(u"еж"),    cp(u"ёж"),
                                             cp(u"ктото"), cp(u"кто-то"), cp(u"привет")};
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace mirtal
