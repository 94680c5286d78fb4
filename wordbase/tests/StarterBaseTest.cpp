// The starter base the build makes: only Russian words spelled right,
// lowercase but for the capital of a name, none a user would be ashamed to be
// offered, in the program's own order and form, with its sources' notices.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using namespace mirtal::test;

namespace {

// Lowercase Cyrillic in Windows-1251: а..я and ё.
bool lowercaseCyrillic(unsigned char c) { return c >= 0xE0 || c == 0xB8; }
// Capital Cyrillic: А..Я and Ё.
bool capitalCyrillic(unsigned char c) { return (c >= 0xC0 && c <= 0xDF) || c == 0xA8; }

TEST(StarterBase, HoldsRussianWordsLowercaseButANamesCapitalOneALineWithCrLf) {
  const std::string bytes = fileBytes(MIRTAL_STARTER_BASE_FILE);
  ASSERT_GT(bytes.size(), 1000000u);
  std::size_t lines = 0;
  for (std::size_t start = 0; start < bytes.size(); ++lines) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "the last line has no CR LF";
    const std::string_view word(bytes.data() + start, end - start);
    bool good = !word.empty() && word.front() != '-' && word.back() != '-';
    for (std::size_t i = 0; good && i < word.size(); ++i) {
      const auto c = static_cast<unsigned char>(word[i]);
      good = lowercaseCyrillic(c) || (i == 0 && capitalCyrillic(c)) || (c == '-' && word[i - 1] != '-');
    }
    ASSERT_TRUE(good) << "line " << lines + 1;
    start = end + 2;
  }
  EXPECT_GT(lines, 100000u);
}

TEST(StarterBase, IsInTheProgramsOwnOrderWithoutRepeats) {
  // Read and written again by the word base, it comes out the same.
  TempDir dir;
  const std::string bytes = fileBytes(MIRTAL_STARTER_BASE_FILE);
  writeFile(dir.path() / "in.txt", bytes);
  WordBase base("ru_RU");
  base.load(dir.path() / "in.txt");
  base.save(dir.path() / "out.txt");
  EXPECT_EQ(fileBytes(dir.path() / "out.txt"), bytes);
}

TEST(StarterBase, OffersEverydayWordsAndNoMisspellings) {
  WordBase base("ru_RU");
  base.load(MIRTAL_STARTER_BASE_FILE);
  for (const char* word : {"здравствуйте", "спасибо", "пожалуйста", "кто-то", "из-за", "ёлка"})
    EXPECT_NE(base.find(w(word)), WordBase::npos) << word;
  // Words of real text that the dictionary rejects: a slow typist would copy them.
  for (const char* word : {"апплодируют", "банеры", "ктото"}) EXPECT_EQ(base.find(w(word)), WordBase::npos) << word;
}

TEST(StarterBase, NamesKeepTheirCapital) {
  WordBase base("ru_RU");
  base.load(MIRTAL_STARTER_BASE_FILE);
  // Found case ignored, stored with the capital a name is written with.
  for (const char* name : {"Москва", "Россия", "Мария", "Саша"}) {
    SCOPED_TRACE(name);
    const std::ptrdiff_t at = base.find(lowercase(w(name)));
    ASSERT_NE(at, WordBase::npos);
    EXPECT_EQ(u8(base.at(static_cast<std::size_t>(at))), name);
  }
}

TEST(StarterBase, OffersNoObsceneWordAndNoInterjectionRun) {
  WordBase base("ru_RU");
  base.load(MIRTAL_STARTER_BASE_FILE);
  struct Case {
    const char* word;
    bool kept;
  } cases[] = {
      {"блядь", false},
      {"бляди", false},
      {"блядей", false},
      {"сука", false},
      {"пиздец", false},
      {"хуйня", false},
      {"а-а-а", false},
      {"да-да-да", false},
      {"да-а", false},
      {"ха-ха", false},
      {"о-о", false},
      {"все-все-все", false},
      // Decent words that look like them stay.
      {"сук", true},
      {"бляхой", true},
      {"то-то", true},
      {"вот-вот", true},
      {"чуть-чуть", true},
      {"еле-еле", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(base.find(w(c.word)) != WordBase::npos, c.kept);
  }
}

TEST(StarterBase, ComesWithTheNoticesOfItsSources) {
  const std::string notices = fileBytes(MIRTAL_STARTER_NOTICES_FILE);
  EXPECT_NE(notices.find("Alexander I. Lebedev"), std::string::npos);
  EXPECT_NE(notices.find("Modified versions must be clearly marked as such"), std::string::npos);
  EXPECT_NE(notices.find("Apache License, Version 2.0"), std::string::npos);
  EXPECT_NE(notices.find("modified version"), std::string::npos);
  // The ranks' text and the list of words left out, with their licences.
  EXPECT_NE(notices.find("fortune-mod-ru"), std::string::npos);
  EXPECT_NE(notices.find("russian-bad-words 0.5.0"), std::string::npos);
  EXPECT_NE(notices.find("MIT License"), std::string::npos);
}

}  // namespace
