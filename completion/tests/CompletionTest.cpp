#include <gtest/gtest.h>

#include "completion/Completion.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::u8;
using test::w;
using test::ws;

TEST(CurrentWord, FollowsTheLastSpaceOrLineBreak) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"", ""},
      {"кот", "кот"},
      {"Кот и пёс", "пёс"},
      {"кот ", ""},
      {"кот   ", ""},
      {"кот\r\n", ""},
      {"кот\r\nпёс", "пёс"},
      {"кот пёс\r\nдом", "дом"},
      {"кот\r\n\r\nдом", "дом"},
      {"кот\r\nдом пёс", "пёс"},
      {"кот,пёс", "кот,пёс"},
      {"кот\tпёс", "кот\tпёс"},
      {"пёс.", "пёс."},
      {"кот\nпёс", "кот\nпёс"},  // a lone LF is part of the word
      {"кот\rxпёс", "пёс"},      // the character after a CR counts as a space
      {"кот\r", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(u8(CurrentWordOf(w(c.text))), c.word);
  }
}

TEST(Lookup, SlotsAreTheFirstMatchAndTheWordsAfterIt) {
  WordBase base("ru");
  base.addMany(ws({"дом", "дорога", "друг"}));
  struct Case {
    const char* current;
    std::vector<std::string> slots;
  } cases[] = {
      {"до", {"дом", "дорога", "друг", "", "", ""}},
      {"До", {"дом", "дорога", "друг", "", "", ""}},
      {"дом", {"дом", "дорога", "друг", "", "", ""}},
      {"дор", {"дорога", "друг", "", "", "", ""}},
      {"дру", {"друг", "", "", "", "", ""}},
      {"дорогой", {"", "", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}},
      {"дом,", {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    const auto slots = LookupSuggestions(base, w(c.current));
    std::vector<std::string> readable;
    for (const auto& s : slots) readable.push_back(u8(s));
    EXPECT_EQ(readable, c.slots);
  }
}

TEST(Lookup, CapitalisedWordsNeverMatchButFollowAMatch) {
  WordBase base("ru");
  base.addMany(ws({"Дом", "до", "дол", "Доска", "дуб", "ель", "жук", "зуб", "ива"}));
  auto slots = LookupSuggestions(base, w("До"));
  EXPECT_EQ(u8(slots[0]), "до");
  EXPECT_EQ(u8(slots[1]), "дол");
  EXPECT_EQ(u8(slots[2]), "Дом");
  EXPECT_EQ(u8(slots[5]), "ель");
  slots = LookupSuggestions(base, w("дос"));
  EXPECT_EQ(slots[0], "");
}

TEST(RestOfSlot, DropsTheTypedLengthWithoutComparing) {
  EXPECT_EQ(u8(RestOfSlot(w("дорога"), 2)), "рога");
  EXPECT_EQ(u8(RestOfSlot(w("друг"), 3)), "г");
  EXPECT_EQ(RestOfSlot(w("дом"), 3), "");
  EXPECT_EQ(RestOfSlot(w("дом"), 7), "");
  EXPECT_EQ(u8(RestOfSlot(w("дом"), 0)), "дом");
  EXPECT_EQ(RestOfSlot("", 0), "");
}
