#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/FileErrorCheck.h"
#include "tests/Reference.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileError.h"
#include "wordbase/SystemError.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using test::fileBytes;
using test::u8;
using test::w;
using test::writeFile;

namespace {

namespace fs = std::filesystem;

void setMode(const char* file, fs::perms mode) { fs::permissions(file, mode, fs::perm_options::replace); }

class WordBaseFile : public ::testing::Test {
 protected:
  test::TempCwd dir;
};

}  // namespace

TEST_F(WordBaseFile, ReadingRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"case variants keep the first", w("Привет\r\nпривет\r\nПРИВЕТ\r\n"), {"Привет"}},
      {"out of order is sorted", w("в\r\nа\r\nб\r\n"), {"а", "б", "в"}},
      {"last line without end", w("а\r\nб"), {"а", "б"}},
      {"lone CR and lone LF end lines", w("в\rб\nа\r\n"), {"а", "б", "в"}},
      {"LF CR leaves an empty line", w("б\n\rа"), {"", "а", "б"}},
      {"empty line in the middle", w("б\r\n\r\nа\r\n"), {"", "а", "б"}},
      {"empty file", "", {}},
      {"NUL ends a line, the rest is read", w("б") + '\0' + w("а\r\nв"), {"а", "б", "в"}},
      {"CR NUL is one line end", w("б\r") + '\0' + w("а"), {"а", "б"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("bd.txt", c.bytes);
    WordBase base("ru");
    base.load("bd.txt");
    EXPECT_EQ(test::entries(base), c.entries);
  }
}

TEST_F(WordBaseFile, SaveWritesEachEntryWithCrLfInOrder) {
  writeFile("bd.txt", w("ПРИВЕТ\nб\rПривет\r\n\r\nа"));
  WordBase base("ru");
  base.load("bd.txt");
  base.save("bd.txt");
  EXPECT_EQ(fileBytes("bd.txt"), w("\r\nа\r\nб\r\nПРИВЕТ\r\n"));

  WordBase empty("ru");
  empty.save("empty.txt");
  EXPECT_EQ(fileBytes("empty.txt"), "");
}

TEST_F(WordBaseFile, AnEntryWithALineBreakComesBackAsTwoLines) {
  WordBase base("ru");
  base.add(w("раз"));
  base.add(w("раз\r\nдва"));
  EXPECT_EQ(base.count(), 2u);
  base.save("bd.txt");
  WordBase again("ru");
  again.load("bd.txt");
  EXPECT_EQ(test::entries(again), (std::vector<std::string>{"два", "раз"}));
}

TEST_F(WordBaseFile, SaveMergesWordsAnotherCopyWroteMeanwhile) {
  writeFile("bd.txt", w("общее\r\n"));
  WordBase first("ru"), second("ru");
  first.load("bd.txt");
  second.load("bd.txt");
  first.add(w("первое"));
  second.add(w("второе"));
  second.add(w("ОБЩЕЕ"));  // equal to a loaded word: not added
  first.save("bd.txt");
  second.save("bd.txt");
  first.save("bd.txt");
  EXPECT_EQ(fileBytes("bd.txt"), w("второе\r\nобщее\r\nпервое\r\n"));
  EXPECT_EQ(test::entries(first), (std::vector<std::string>{"второе", "общее", "первое"}));
}

TEST_F(WordBaseFile, MemorySpellingWinsOverTheFileInTheMerge) {
  WordBase base("ru");
  base.add(w("Москва"));
  writeFile("bd.txt", w("москва\r\nтула\r\n"));
  base.save("bd.txt");
  EXPECT_EQ(fileBytes("bd.txt"), w("Москва\r\nтула\r\n"));
}

TEST_F(WordBaseFile, ErrorsNameTheFullPathAndTheReason) {
  struct Case {
    const char* name;
    void (*prepare)();
    int errorNumber;
    std::size_t countAfter;  // the file's words are merged in before the write fails
  };
  const Case cases[] = {
      {"read-only file",
       [] {
         writeFile("bd.txt", "x\r\n");
         setMode("bd.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       errorAccessDenied(), 2},
      {"folder in its place", [] { fs::create_directory("bd.txt"); }, errorIsFolder(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    std::filesystem::permissions("bd.txt", std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all("bd.txt", ec);
    c.prepare();
    const std::string before = fileBytes("bd.txt");
    WordBase base("ru");
    base.add(w("слово"));
    EXPECT_FILE_ERROR(base.save("bd.txt"), FileError::Kind::Create, c.errorNumber, "bd.txt");
    EXPECT_EQ(fileBytes("bd.txt"), before);
    EXPECT_EQ(base.count(), c.countAfter);
  }
}

TEST_F(WordBaseFile, AFileThatCannotBeReadIsNeverWrittenOver) {
  writeFile("bd.txt", "x\r\n");
  setMode("bd.txt", fs::perms::owner_write);
  if (std::ifstream("bd.txt").is_open()) {
    setMode("bd.txt", fs::perms::owner_read | fs::perms::owner_write);
    GTEST_SKIP() << "this user reads the file whatever its mode (root does; a Windows file has no write-only mode)";
  }
  WordBase base("ru");
  EXPECT_FILE_ERROR(base.load("bd.txt"), FileError::Kind::Open, errorAccessDenied(), "bd.txt");
  base.add(w("слово"));
  EXPECT_FILE_ERROR(base.save("bd.txt"), FileError::Kind::Open, errorAccessDenied(), "bd.txt");
  setMode("bd.txt", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fileBytes("bd.txt"), "x\r\n");
}

TEST_F(WordBaseFile, LoadOfAMissingFileReportsAndKeepsTheBase) {
  WordBase base("ru");
  base.add(w("слово"));
  EXPECT_FILE_ERROR(base.load("nothing.txt"), FileError::Kind::Open, errorNoSuchFile(), "nothing.txt");
  EXPECT_EQ(base.count(), 1u);
}

TEST_F(WordBaseFile, SaveKeepsTheFilesPermissionsAndLeavesNoTemporaryFile) {
  writeFile("bd.txt", "x\r\n");
  // Windows keeps only the read-only flag of these.
  setMode("bd.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::perms before = fs::status("bd.txt").permissions();
  WordBase base("ru");
  base.load("bd.txt");
  base.add("y");
  base.save("bd.txt");
  EXPECT_EQ(fs::status("bd.txt").permissions(), before);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}
