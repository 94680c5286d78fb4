#include <gtest/gtest.h>

#include "completion/Acceptance.h"
#include "completion/Completion.h"

#include <map>
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::u8;
using test::u8s;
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
    EXPECT_EQ(u8s(slots), c.slots);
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

namespace {

// Scripted answers per key; records every query in order.
class FakeKeys : public KeyStateSource {
 public:
  std::map<int, bool> pressed;
  std::vector<int> asked;
  bool query(int key) override {
    asked.push_back(key);
    return pressed[key];
  }
};

}  // namespace

TEST(CtrlDigits, PollsOneToSixAndAsksCtrlOnlyAfterADigit) {
  struct Case {
    const char* name;
    std::vector<int> down;
    std::vector<int> accepted;
    std::vector<int> asked;
  } cases[] = {
      {"nothing", {}, {}, {49, 50, 51, 52, 53, 54}},
      {"digit without Ctrl", {50}, {}, {49, 50, 17, 51, 52, 53, 54}},
      {"Ctrl without digit", {17}, {}, {49, 50, 51, 52, 53, 54}},
      {"Ctrl+2", {17, 50}, {2}, {49, 50, 17, 51, 52, 53, 54}},
      {"Ctrl+1 and Ctrl+6", {17, 49, 54}, {1, 6}, {49, 17, 50, 51, 52, 53, 54, 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeys keys;
    for (int k : c.down) keys.pressed[k] = true;
    std::vector<int> accepted;
    PollCtrlDigits(keys, [&](int n) { accepted.push_back(n); });
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(keys.asked, c.asked);
  }
}

TEST(CtrlDigits, AcceptanceTextIsTheRestAndTheTail) {
  EXPECT_EQ(u8(AcceptanceText(w("дорога"), 2, " ")), "рога ");
  EXPECT_EQ(AcceptanceText("", 3, " "), " ");      // an empty slot gives one space
  EXPECT_EQ(AcceptanceText(w("при"), 3, ""), "");  // the whole word typed already
  EXPECT_EQ(u8(AcceptanceText(w("привет"), 3, "")), "вет");
}
