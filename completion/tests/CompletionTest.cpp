/*
 * Checks the way from typed text to an accepted completion, stage by stage: cutting the current
 * word out of the text, filling six slots from a word base, taking the untyped rest of a slot, and
 * polling Ctrl with the digits 1 to 6. Expected values are written as UTF-8 literals; w and ws
 * turn them into the one-byte-a-letter form the tested functions take, and u8 and u8s turn results
 * back for comparison. Each test builds its own base or key source, so no state passes between
 * them.
 */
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

// A comma, a tab and a full stop do not separate, so "кот,пёс" comes back whole. A separator at
// the very end gives an empty word.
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

// The slots are neighbours in the base, tested one by one: "до" starts at дом, takes дорога, then
// leaves slot 3 empty because друг does not match. An empty typed word gives empty slots, not the
// start of the base.
TEST(Lookup, SlotsAreTheFirstMatchAndTheWordsAfterItThatMatchToo) {
  WordBase base("ru");
  base.addMany(ws({"дом", "дорога", "друг"}));
  struct Case {
    const char* current;
    std::vector<std::string> slots;
  } cases[] = {
      {"д", {"дом", "дорога", "друг", "", "", ""}}, {"до", {"дом", "дорога", "", "", "", ""}},
      {"До", {"дом", "дорога", "", "", "", ""}},    {"дом", {"дом", "", "", "", "", ""}},
      {"дор", {"дорога", "", "", "", "", ""}},      {"дру", {"друг", "", "", "", "", ""}},
      {"дорогой", {"", "", "", "", "", ""}},        {"", {"", "", "", "", "", ""}},
      {"дом,", {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    const auto slots = LookupSuggestions(base, w(c.current));
    EXPECT_EQ(u8s(slots), c.slots);
  }
}

// Matches behind a gap are not moved up: for "еж" the word ёж fails the test and leaves slot 2
// empty, while ежа stays in slot 3.
TEST(Lookup, AWordAfterTheFirstThatDoesNotBeginWithTheTypedLettersLeavesItsSlotEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string_view> base;
    const char* current;
    std::vector<std::string> slots;
  } cases[] = {
      {"nothing after the first matches",
       {"зонт", "идём", "мы", "наверное", "парк", "погода"},
       "зон",
       {"зонт", "", "", "", "", ""}},
      // Slot 1 must match byte for byte; the others only with case ignored.
      {"a capital after the first is kept", {"до", "Дом", "дорога", "ель"}, "до", {"до", "Дом", "дорога", "", "", ""}},
      {"capitals in any slot",
       {"кот", "котёнок", "Котик", "котлета", "Котов", "кто"},
       "кот",
       {"кот", "котёнок", "Котик", "котлета", "Котов", ""}},
      // е and ё are told apart only between otherwise equal words, so a
      // word of the other letter can fall between two matches.
      {"a gap between filled slots", {"еж", "ёж", "ежа", "ежевика"}, "еж", {"еж", "", "ежа", "ежевика", "", ""}},
      {"ё typed", {"еж", "ёж", "ежа", "ежевика"}, "ёж", {"ёж", "", "", "", "", ""}},
      {"a capital Ё", {"ёж", "Ёжик", "ёжики", "ель"}, "Ёж", {"ёж", "Ёжик", "ёжики", "", "", ""}},
      {"a word shorter than the typed letters",
       {"домик", "домики", "дон"},
       "домик",
       {"домик", "домики", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordBase base("ru");
    std::vector<std::string> words;
    for (std::string_view word : c.base) words.push_back(w(word));
    base.addMany(words);
    EXPECT_EQ(u8s(LookupSuggestions(base, w(c.current))), c.slots);
  }
}

// The typed "До" is matched for slot 1 as "до", which neither capitalised word begins with, so
// without a first match all six stay empty. Adding дол, which sorts before both, supplies one, and
// Дом and Доска then fill slots 2 and 3.
TEST(Lookup, CapitalisedWordsNeverTakeSlotOne) {
  WordBase base("ru");
  base.addMany(ws({"Дом", "Доска"}));
  EXPECT_EQ(u8s(LookupSuggestions(base, w("До"))), std::vector<std::string>(6, ""));
  base.add(w("дол"));
  EXPECT_EQ(u8s(LookupSuggestions(base, w("До"))), (std::vector<std::string>{"дол", "Дом", "Доска", "", "", ""}));
}

TEST(Lookup, AMegabyteWordThatBeginsWithTheTypedLettersIsKept) {
  WordBase base("ru");
  // The word is 3 + 1,048,576 bytes long and sorts between до and Домна, since л comes before м.
  const std::string longWord = w("дол") + std::string(1 << 20, w("я")[0]);
  base.addMany(std::vector<std::string>{w("до"), longWord, w("Домна")});
  const auto slots = LookupSuggestions(base, w("до"));
  EXPECT_EQ(slots[1], longWord);
  EXPECT_EQ(u8(slots[2]), "Домна");
}

// The length counts bytes of the converted word, one a letter. A length past the end, such as 7
// for дом, gives an empty string.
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
    // A key absent from the map reads as up, because operator[] inserts false for it.
    return pressed[key];
  }
};

}  // namespace

// Ctrl is asked afresh for each digit found down: with 1 and 6 held, 17 follows both 49 and 54 in
// the list of queries.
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

// The tail goes after whatever the cut leaves, and the typed length may exceed the slot's.
TEST(CtrlDigits, AcceptanceTextIsTheRestAndTheTail) {
  EXPECT_EQ(u8(AcceptanceText(w("дорога"), 2, " ")), "рога ");
  EXPECT_EQ(AcceptanceText("", 3, " "), " ");      // an empty slot gives one space
  EXPECT_EQ(AcceptanceText(w("при"), 3, ""), "");  // the whole word typed already
  EXPECT_EQ(u8(AcceptanceText(w("привет"), 3, "")), "вет");
}
