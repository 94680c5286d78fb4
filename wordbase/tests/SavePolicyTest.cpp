/*
 * Checks the decisions behind saving bd.txt without running a save. Two table tests feed
 * ChooseSavePolicy a described situation and IsInBaseForm the raw bytes of a file, and compare
 * each answer with the row's expected one. The last test writes a removal record to disk, reads it
 * back, and then replaces it with malformed contents. The tests share no state, and the disk is
 * touched in the last one alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileIo.h"
#include "wordbase/SavePolicy.h"

using namespace mirtal;
using test::w;

TEST(SavePolicy, EachSituationHasItsRule) {
  using S = FileSource;
  using P = SavePolicy;
  struct Case {
    const char* name;
    // Values left out at the end of a row keep the defaults of SaveSituation. The fifth value is
    // the number of lines gone: kMostHandRemovals still gives TakeHandRemovals, one more gives
    // ThreeWay.
    SaveSituation situation;
    SavePolicy policy;
  } cases[] = {
      {"no file, words to write", {S::Absent}, P::Write},
      {"no file, an empty base creates none", {S::Absent, false, true}, P::Skip},
      {"our file, holding the base", {S::Ours, true}, P::Skip},
      {"our file, the base changed", {S::Ours, false}, P::Write},
      {"another copy's save", {S::AnotherCopy}, P::ThreeWay},
      {"a file never read", {S::Unknown}, P::AddOnly},
      {"a few lines deleted by hand", {S::Outside, false, false, true, 3}, P::TakeHandRemovals},
      {"as many as a hand deletes", {S::Outside, false, false, true, kMostHandRemovals}, P::TakeHandRemovals},
      {"more than a hand deletes", {S::Outside, false, false, true, kMostHandRemovals + 1}, P::ThreeWay},
      {"not in the program's form", {S::Outside, false, false, false, 1}, P::ThreeWay},
      {"an older copy put back", {S::Outside, false, false, true, 1, true}, P::ThreeWay},
      {"changed outside, nothing gone", {S::Outside, false, false, false, 0}, P::ThreeWay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseSavePolicy(c.situation), c.policy);
  }
}

TEST(SavePolicy, TheProgramsFormIsAWordListItCouldHaveWritten) {
  const Collation collation("ru");
  struct Case {
    const char* name;
    // A std::string, not a C string, so that the NUL row keeps its zero byte and the CR LF after
    // it.
    std::string bytes;
    bool inForm;
  } cases[] = {
      {"as a save writes it", w("а\r\nб\r\nвот-вот\r\n"), true},
      {"one word", w("а\r\n"), true},
      {"empty", "", false},
      {"an empty line", w("\r\nа\r\n"), false},
      {"no CR LF after the last word", w("а\r\nб"), false},
      {"lone LF", w("а\nб\n"), false},
      {"out of order", w("б\r\nа\r\n"), false},
      {"equal words", w("а\r\nА\r\n"), false},
      {"a text with spaces", w("Список покупок: хлеб, молоко.\r\n"), false},
      {"a tab", w("а\tб\r\n"), false},
      {"a NUL byte", w("а") + '\0' + "\r\n", false},
      {"UTF-8", "\xD0\xB0\r\n\xD0\xB1\r\n", false},
      {"UTF-8 with a mark", "\xEF\xBB\xBF\xD0\xB0\r\n", false},
      {"ASCII words", "cat\r\ndog\r\n", true},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as the bytes themselves may not be printable.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsInBaseForm(c.bytes, collation), c.inForm);
  }
}

TEST(SavePolicy, TheRecordReadsBackAndAnOddOneReadsAsEmpty) {
  // The relative names below resolve in this folder, so it has to exist before the first write.
  test::TempCwd dir;
  const Collation collation("ru");
  RemovalRecord record;
  // Five different numbers, so that two fields swapped in writing or reading would show.
  record.written = FileIdentity{1, 2, 3, 4, 5};
  // The empty word too: a blank line of bd.txt is an entry like any other.
  record.removed = {"", w("ёж"), w("Превед")};
  writeWholeFile(RemovalRecordPath("bd.txt"), RemovalRecordBytes(record));
  EXPECT_EQ(RemovalRecordPath("bd.txt"), std::filesystem::path(".bd.txt.removed"));
  const RemovalRecord back = ReadRemovalRecord(".bd.txt.removed", collation);
  // Stops the test here if there is no identity, since the next line dereferences it.
  ASSERT_TRUE(back.written);
  EXPECT_EQ(*back.written, (FileIdentity{1, 2, 3, 4, 5}));
  EXPECT_EQ(test::u8s(back.removed), (std::vector<std::string>{"", "ёж", "Превед"}));
  EXPECT_TRUE(back.holds("", collation));
  // Lookup ignores case, yet ё and е stay different letters: "ёж" in the record does not match
  // "еж".
  EXPECT_TRUE(back.holds(w("ПРЕВЕД"), collation));
  EXPECT_FALSE(back.holds(w("еж"), collation));

  // A different number in the heading, no heading, and a letter among the identity's numbers: each
  // must give an empty record, not a partly filled one.
  for (const std::string& odd : {std::string("Mirtal removals 2\r\n1 2 3 4 5\r\n"), std::string("garbage"),
                                 std::string("Mirtal removals 1\r\n1 2 x 4 5\r\n")}) {
    writeWholeFile(".bd.txt.removed", odd);
    const RemovalRecord read = ReadRemovalRecord(".bd.txt.removed", collation);
    EXPECT_FALSE(read.written) << odd;
    EXPECT_TRUE(read.removed.empty()) << odd;
  }
  // A file that does not exist reads as an empty record too, without an exception.
  EXPECT_FALSE(ReadRemovalRecord("missing", collation).written);
}
