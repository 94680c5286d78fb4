#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#ifndef _WIN32
#include <grp.h>
#include <unistd.h>

#include "tests/ChildProcess.h"
#endif
#include "tests/FileErrorCheck.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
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

#ifndef _WIN32
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr int kCannotSwitch = 77;
#endif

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

  // An empty base makes no file where none was; one that is there keeps its words.
  WordBase empty("ru");
  empty.save("empty.txt");
  EXPECT_EQ(fileBytes("empty.txt"), "<missing>");
  writeFile("empty.txt", "x\r\n");
  empty.save("empty.txt");
  EXPECT_EQ(fileBytes("empty.txt"), "x\r\n");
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

namespace {

// This copy's changes, in order: "+word" adds, "-word" removes (UTF-8).
void change(WordBase& base, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    if (step[0] == '+')
      base.add(w(step.substr(1)));
    else
      base.remove(w(step.substr(1)));
  }
}

// The entries as save writes them, in UTF-8.
std::string inUtf8(const WordBase& base) {
  std::string out;
  for (const std::string& entry : test::entries(base)) out += entry + "\r\n";
  return out;
}

}  // namespace

// This copy loads bd.txt, adds and removes words; the file is replaced
// meanwhile by a program that leaves no record (so it counts as a change
// made outside); then this copy saves. Added words stay, this copy's
// removals stay, and a few lines deleted from a file in the program's form
// count as removed by hand. Copies that keep the record are in
// AWordLeavesOnlyWhenTheUserRemovedIt.
TEST_F(WordBaseFile, SaveMergesTheFileWithWhatEachCopyAddedAndRemoved) {
  struct Case {
    const char* name;
    std::optional<std::string> atLoad;  // bd.txt as this copy loads it; none: nothing loaded
    std::vector<std::string> mine;      // this copy's changes
    std::optional<std::string> theirs;  // the file saved to, as another copy left it; none: untouched
    std::string after;                  // that file after this copy's save, and the base
    const char* saveTo = "bd.txt";
    // When set, the first save fails (the file is read-only), another copy
    // then saves this, and the save is made again.
    std::optional<std::string> theirsAfterTheFailure = std::nullopt;
  } cases[] = {
      {"another copy added", "а\r\nб\r\n", {}, "а\r\nб\r\nв\r\n", "а\r\nб\r\nв\r\n"},
      {"both added", "а\r\nб\r\n", {"+г"}, "а\r\nб\r\nв\r\n", "а\r\nб\r\nв\r\nг\r\n"},
      {"deleted by hand: not brought back", "а\r\nб\r\nв\r\n", {"+г"}, "а\r\nв\r\n", "а\r\nв\r\nг\r\n"},
      // No copy empties the file; a truncation must not cost the words.
      {"emptied meanwhile: no word is lost", "а\r\nб\r\n", {"+в", "-б"}, "", "а\r\nв\r\n"},
      {"emptied but for an empty line", "а\r\n", {}, "\r\n", "\r\nа\r\n"},
      {"this copy removed: stays removed though the file holds it",
       "а\r\nб\r\nв\r\n",
       {"-Б"},
       "а\r\nб\r\nв\r\nг\r\n",
       "а\r\nв\r\nг\r\n"},
      {"this copy removed, the file untouched", "а\r\nб\r\nв\r\n", {"-б"}, std::nullopt, "а\r\nв\r\n"},
      {"each removed another word", "а\r\nб\r\nв\r\nг\r\n", {"-б"}, "а\r\nб\r\nг\r\n", "а\r\nг\r\n"},
      {"both removed the same word", "а\r\nб\r\nв\r\n", {"-б"}, "а\r\nв\r\n", "а\r\nв\r\n"},
      {"removed, then added again in another case",
       "а\r\nб\r\nв\r\n",
       {"-б", "+Б"},
       "а\r\nб\r\nв\r\n",
       "а\r\nБ\r\nв\r\n"},
      {"removed, then added again, which another copy removed", "а\r\nб\r\n", {"-б", "+б"}, "а\r\n", "а\r\nб\r\n"},
      {"added, then removed, which another copy added too", "а\r\n", {"+б", "-б"}, "а\r\nб\r\n", "а\r\n"},
      {"added here, removed there", "а\r\n", {"+б"}, "в\r\n", "б\r\nв\r\n"},
      {"added here, lost there in a file not in the program's form",
       "а\r\n",
       {"+б"},
       "\r\nв\r\n",
       "\r\nа\r\nб\r\nв\r\n"},
      {"the spelling of memory", "а\r\n", {"+Москва"}, "а\r\nмосква\r\nтула\r\n", "а\r\nМосква\r\nтула\r\n"},
      {"the file's order, line ends and case variants", "а\r\nб\r\n", {"-а"}, "в\nА\rб\r\nВ\r\n", "б\r\nв\r\n"},
      {"another name: its words join, but the removed ones",
       "а\r\nб\r\nв\r\n",
       {"-б", "+д"},
       "б\r\nг\r\n",
       "а\r\nв\r\nг\r\nд\r\n",
       "other.txt"},
      {"nothing loaded: the file's words join", std::nullopt, {"+а", "-а", "+б"}, "а\r\nв\r\n", "б\r\nв\r\n"},
      {"a failed save, then another copy saved, then again",
       "а\r\nб\r\nв\r\n",
       {"-б", "+г"},
       "а\r\nб\r\nв\r\nд\r\n",
       "а\r\nв\r\nг\r\nе\r\n",
       "bd.txt",
       "а\r\nб\r\nв\r\nе\r\n"},
      {"a failed save under another name, then again",
       "а\r\nб\r\n",
       {"-б", "+г"},
       "б\r\nд\r\n",
       "а\r\nг\r\nд\r\nе\r\n",
       "other.txt",
       "б\r\nе\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const char* name : {"bd.txt", "other.txt", ".bd.txt.removed", ".other.txt.removed"}) {
      fs::permissions(name, fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove(name, ec);
    }
    WordBase base("ru");
    if (c.atLoad) {
      writeFile("bd.txt", w(*c.atLoad));
      base.load("bd.txt");
    }
    change(base, c.mine);
    // Another copy saves by putting a new file in the old one's place.
    if (c.theirs) {
      fs::remove(c.saveTo, ec);
      writeFile(c.saveTo, w(*c.theirs));
    }
    if (c.theirsAfterTheFailure) {
      setMode(c.saveTo, fs::perms::owner_read);
      EXPECT_FILE_ERROR(base.save(c.saveTo), FileError::Kind::Create, errorAccessDenied(), c.saveTo);
      EXPECT_EQ(u8(fileBytes(c.saveTo)), *c.theirs);
      // Windows deletes no read-only file.
      setMode(c.saveTo, fs::perms::owner_read | fs::perms::owner_write);
      fs::remove(c.saveTo);
      writeFile(c.saveTo, w(*c.theirsAfterTheFailure));
    }
    base.save(c.saveTo);
    EXPECT_EQ(u8(fileBytes(c.saveTo)), c.after);
    EXPECT_EQ(inUtf8(base), c.after);
  }
}

// Once a save or a load has made the base and the file one, what this copy
// added or removed before is the file's own, for another copy to change.
TEST_F(WordBaseFile, AfterASaveOrALoadEarlierChangesAreNotMergedAgain) {
  struct Case {
    const char* name;
    void (*between)(WordBase&);
    // bd.txt as another copy then saves it; of another size, so that it is
    // another file even where a new file may get the old one's number and
    // write time.
    std::string theirs;
    std::string after;
  } cases[] = {
      {"a save", [](WordBase& base) { base.save("bd.txt"); }, "а\r\nб\r\nв\r\nёж\r\n", "а\r\nб\r\nв\r\nёж\r\n"},
      {"a load", [](WordBase& base) { base.load("bd.txt"); }, "а\r\nб\r\nёж\r\n", "а\r\nб\r\nёж\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("bd.txt", w("а\r\nб\r\nв\r\n"));
    WordBase base("ru");
    base.load("bd.txt");
    base.remove(w("б"));
    base.add(w("г"));
    c.between(base);
    fs::remove("bd.txt");
    writeFile("bd.txt", w(c.theirs));
    base.save("bd.txt");
    EXPECT_EQ(u8(fileBytes("bd.txt")), c.after);
    EXPECT_EQ(inUtf8(base), c.after);
  }
}

TEST_F(WordBaseFile, WordsTakenInFromAFileThatCouldNotBeWrittenStayForTheNextSave) {
  writeFile("bd.txt", w("а\r\n"));
  writeFile("other.txt", w("б\r\n"));
  WordBase base("ru");
  base.load("bd.txt");
  setMode("other.txt", fs::perms::owner_read);
  EXPECT_FILE_ERROR(base.save("other.txt"), FileError::Kind::Create, errorAccessDenied(), "other.txt");
  EXPECT_EQ(test::entries(base), (std::vector<std::string>{"а", "б"}));
  // Another copy saves bd.txt, which has never held б: б came into this
  // base since its load as a learned word does, and stays.
  fs::remove("bd.txt");
  writeFile("bd.txt", w("а\r\nв\r\n"));
  base.save("bd.txt");
  EXPECT_EQ(u8(fileBytes("bd.txt")), "а\r\nб\r\nв\r\n");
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

TEST_F(WordBaseFile, AFolderInTheFilesPlaceIsCalledAFolder) {
  fs::create_directory("bd.txt");
  struct Case {
    const char* name;
    FileError::Kind kind;
    void (*call)(WordBase&);
  } cases[] = {
      {"load", FileError::Kind::Open, [](WordBase& base) { base.load("bd.txt"); }},
      {"save after a learning", FileError::Kind::Create,
       [](WordBase& base) {
         base.add(w("слово"));
         base.save("bd.txt");
       }},
      {"save of an empty base", FileError::Kind::Create, [](WordBase& base) { base.save("bd.txt"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordBase base("ru");
    try {
      c.call(base);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      // The words themselves: the user must read that the name is a folder.
      EXPECT_EQ(e.what(), test::fileErrorText(c.kind, test::folderReason(), "bd.txt"));
    }
    EXPECT_TRUE(fs::is_directory("bd.txt"));
  }
}

namespace {

// The identity of bd.txt, or nothing when there is none.
std::optional<FileIdentity> identityNow() {
  FileIdentity identity;
  if (!identityOf("bd.txt", identity)) return std::nullopt;
  return identity;
}

}  // namespace

// A save that writes puts a new file in place of the old one, so the file's
// identity changes even when its bytes do not; a save that need not write
// leaves the very same file.
TEST_F(WordBaseFile, SaveWritesOnlyWhenTheFileWouldChange) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // bd.txt before the load; none: no file, nothing loaded
    void (*meanwhile)(WordBase&);       // between the load and the save
    bool rewritten;
    std::string after;  // bd.txt after the save
  } cases[] = {
      {"as written, unchanged", w("а\r\nб\r\n"), nullptr, false, w("а\r\nб\r\n")},
      {"as written with the empty line first, unchanged", w("\r\nа\r\n"), nullptr, false, w("\r\nа\r\n")},
      {"empty, unchanged", "", nullptr, false, ""},
      {"saved once, unchanged since", w("б\nа"), [](WordBase& base) { base.save("bd.txt"); }, false, w("а\r\nб\r\n")},
      {"a learning of known words only", w("а\r\nб\r\n"),
       [](WordBase& base) {
         const std::vector<std::string> known{w("А"), w("б")};
         base.addMany(known);
       },
       false, w("а\r\nб\r\n")},
      {"a learning that added a word", w("а\r\nб\r\n"), [](WordBase& base) { base.add(w("в")); }, true,
       w("а\r\nб\r\nв\r\n")},
      {"another copy added a word", w("а\r\nб\r\n"), [](WordBase&) { writeFile("bd.txt", w("а\r\nб\r\nг\r\n")); }, true,
       w("а\r\nб\r\nг\r\n")},
      {"a removal", w("а\r\nб\r\n"), [](WordBase& base) { base.remove(w("б")); }, true, w("а\r\n")},
      {"a removal of a word not there", w("а\r\nб\r\n"), [](WordBase& base) { base.remove(w("в")); }, false,
       w("а\r\nб\r\n")},
      {"touched by another program, same bytes", w("а\r\nб\r\n"),
       [](WordBase&) { fs::last_write_time("bd.txt", fs::last_write_time("bd.txt") - std::chrono::hours(1)); }, true,
       w("а\r\nб\r\n")},
      {"removed since the load", w("а\r\nб\r\n"), [](WordBase&) { fs::remove("bd.txt"); }, true, w("а\r\nб\r\n")},
      {"out of order", w("б\r\nа\r\n"), nullptr, true, w("а\r\nб\r\n")},
      {"lone LF", w("а\nб\n"), nullptr, true, w("а\r\nб\r\n")},
      {"lone CR", w("а\rб\r"), nullptr, true, w("а\r\nб\r\n")},
      {"equal words in another case", w("а\r\nА\r\nб\r\n"), nullptr, true, w("а\r\nб\r\n")},
      {"no CR LF after the last word", w("а\r\nб"), nullptr, true, w("а\r\nб\r\n")},
      {"a NUL byte", w("а") + '\0' + w("б\r\n"), nullptr, true, w("а\r\nб\r\n")},
      {"an empty line not first", w("а\r\n\r\nб\r\n"), nullptr, true, w("\r\nа\r\nб\r\n")},
      {"no file, empty base: none is created", std::nullopt, nullptr, false, "<missing>"},
      {"no file, a word learned", std::nullopt, [](WordBase& base) { base.add(w("в")); }, true, w("в\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove("bd.txt", ec);
    WordBase base("ru");
    if (c.before) {
      writeFile("bd.txt", *c.before);
      base.load("bd.txt");
    }
    if (c.meanwhile) c.meanwhile(base);
    const std::optional<FileIdentity> before = identityNow();
    base.save("bd.txt");
    const std::optional<FileIdentity> after = identityNow();
    EXPECT_EQ(before != after, c.rewritten);
    EXPECT_EQ(fileBytes("bd.txt"), c.after);
  }
}

TEST_F(WordBaseFile, SaveUnderAnotherNameWritesItThoughTheBaseIsUnchanged) {
  writeFile("bd.txt", w("а\r\nб\r\n"));
  WordBase base("ru");
  base.load("bd.txt");
  base.save("copy.txt");
  EXPECT_EQ(fileBytes("copy.txt"), w("а\r\nб\r\n"));
}

#ifndef _WIN32
// A glibc locale's words for the reason; Windows gives them in the language
// of its own installation, whatever the locale.
TEST_F(WordBaseFile, TheSystemsReasonIsInTheUsersLanguage) {
  // A Russian locale built for this test alone, where the system can build one.
  const std::filesystem::path built = dir.path() / "locales" / "ru_RU.UTF-8";
  std::filesystem::create_directories(built.parent_path());
  const std::string command = "localedef -i ru_RU -f UTF-8 '" + built.string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());  // warnings give a nonzero status with a usable locale
  if (!std::filesystem::exists(built / "LC_MESSAGES")) GTEST_SKIP() << "no Russian locale can be built here";
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::optional<test::ScopedEnv> locales(std::in_place, "LOCPATH", built.parent_path().string());
  const bool russian = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
  const std::string english = "Is a directory";
  const std::string reason = std::strerror(EISDIR);
  const FileError error(FileError::Kind::Create, "bd.txt", EISDIR);
  std::setlocale(LC_ALL, saved.c_str());
  locales.reset();
  if (!russian) GTEST_SKIP() << "the Russian locale cannot be set";
  if (reason == english) GTEST_SKIP() << "the system has no Russian words for its errors";
  EXPECT_EQ(error.what(),
            "Не удаётся создать файл \"" + std::filesystem::absolute("bd.txt").string() + "\". " + reason);
}

// Windows has no write-only file.
TEST_F(WordBaseFile, AFileThatCannotBeReadIsNeverWrittenOver) {
  writeFile("bd.txt", "x\r\n");
  setMode("bd.txt", fs::perms::owner_write);
  // Root reads a file whatever its mode: then a copy of the test meets the
  // mode as "nobody", owning the folder and the file as a user would.
  const bool asNobody = ::geteuid() == 0;
  if (asNobody) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(::chown("bd.txt", kNobody, kNoGroup), 0);
  }
  test::ChildProcess child([&](test::LineChannel& channel) {
    if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
      return kCannotSwitch;
    if (std::ifstream("bd.txt").is_open()) {
      channel.send("the file can be read whatever its mode");
      return 1;
    }
    int failed = 0;
    const auto check = [&](const ::testing::AssertionResult& result) {
      if (result) return;
      ++failed;
      channel.send(result.message());
    };
    WordBase base("ru");
    check(test::throwsFileError([&] { base.load("bd.txt"); }, FileError::Kind::Open, errorAccessDenied(), "bd.txt"));
    base.add(w("слово"));
    check(test::throwsFileError([&] { base.save("bd.txt"); }, FileError::Kind::Open, errorAccessDenied(), "bd.txt"));
    return failed == 0 ? 0 : 1;
  });
  std::string line, report;
  while (child.channel().receive(line)) report += line + "\n";
  const int code = child.exitCode();
  setMode("bd.txt", fs::perms::owner_read | fs::perms::owner_write);
  if (code == kCannotSwitch) GTEST_SKIP() << "root cannot become nobody here";
  EXPECT_EQ(code, 0) << report;
  EXPECT_EQ(fileBytes("bd.txt"), "x\r\n");
}
#endif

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
  // bd.txt and the record of removals beside it, nothing else.
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{".bd.txt.removed", "bd.txt"}));
}

namespace {

// Two copies of the program, A and B, on one bd.txt, and what happens to the
// file between their saves. Steps (words in UTF-8):
//   "A load", "A save", "A +word" (learned), "A -word" (removed through the
//   program), the same for B;
//   "snapshot": remembers the file as a backup would;
//   "restore": puts the backup back with its old write time;
//   "restore fresh": puts it back with a new write time (a copy without -p);
//   "truncate": cuts the file to nothing; "cut": cuts it in the middle of a line;
//   "delete": deletes it; "hand -w1 -w2": deletes lines by hand, the rest as it was;
//   "utf8": an editor saves it again in UTF-8; "text": a text is saved in its place.
class TwoCopies {
 public:
  void run(const std::string& step) {
    std::error_code ec;
    if (step.size() > 2 && (step[0] == 'A' || step[0] == 'B') && step[1] == ' ') {
      WordBase& base = step[0] == 'A' ? a : b;
      const std::string what = step.substr(2);
      if (what == "load")
        base.load("bd.txt");
      else if (what == "save")
        kept += base.save("bd.txt").keptWords;
      else if (what[0] == '+')
        base.add(w(what.substr(1)));
      else if (what[0] == '-')
        base.remove(w(what.substr(1)));
      else
        FAIL() << "unknown step " << step;
    } else if (step == "snapshot") {
      backup = fileBytes("bd.txt");
      backupTime = fs::last_write_time("bd.txt");
    } else if (step == "restore" || step == "restore fresh") {
      replace(backup);
      if (step == "restore") fs::last_write_time("bd.txt", backupTime - std::chrono::hours(1));
    } else if (step == "truncate") {
      replace("");
    } else if (step == "cut") {
      const std::string bytes = fileBytes("bd.txt");
      replace(bytes.substr(0, bytes.size() / 2 + 1));
    } else if (step == "delete") {
      fs::remove("bd.txt");
    } else if (step.starts_with("hand")) {
      std::string bytes = fileBytes("bd.txt");
      for (std::size_t at = step.find(" -"); at != std::string::npos; at = step.find(" -", at + 2)) {
        const std::size_t end = step.find(' ', at + 2);
        const std::string line = w(step.substr(at + 2, end == std::string::npos ? end : end - at - 2)) + "\r\n";
        const std::size_t found = bytes.find(line);
        ASSERT_NE(found, std::string::npos) << step;
        bytes.erase(found, line.size());
      }
      replace(bytes);
    } else if (step == "utf8") {
      replace(u8(fileBytes("bd.txt")));
    } else if (step == "text") {
      replace(w("Список покупок: хлеб, молоко."));
    } else {
      FAIL() << "unknown step " << step;
    }
  }

  WordBase a{"ru"}, b{"ru"};
  std::size_t kept = 0;

 private:
  // Another program writes a new file, as editors and sync tools do.
  static void replace(const std::string& bytes) {
    std::error_code ec;
    fs::remove("bd.txt", ec);
    writeFile("bd.txt", bytes);
  }
  std::string backup;
  fs::file_time_type backupTime;
};

bool holds(const WordBase& base, const std::string& utf8) { return base.find(w(utf8)) != WordBase::npos; }

}  // namespace

// A word leaves a base only when the user removed it: through the program in
// some copy, or by deleting a few lines by hand from a file still in the
// program's form. Whatever else loses words takes none away from any copy.
TEST_F(WordBaseFile, AWordLeavesOnlyWhenTheUserRemovedIt) {
  struct Case {
    const char* name;
    std::string start;  // bd.txt before the copies start, words in UTF-8 one to a line
    std::vector<std::string> steps;
    std::vector<std::string> kept;  // in the file and in both bases at the end
    std::vector<std::string> gone;  // in neither
    std::size_t told;               // words the saves reported kept
  } cases[] = {
      {"another copy's removal",
       "а\r\nб\r\n",
       {"A load", "B load", "B -б", "B save", "A +в", "A save", "B save"},
       {"а", "в"},
       {"б"},
       0},
      {"a removal taken back by learning the word again",
       "а\r\nб\r\n",
       {"A load", "B load", "B -б", "B save", "A save", "A +б", "A save", "B save"},
       {"а", "б"},
       {},
       0},
      {"truncated between two copies' saves",
       "а\r\n",
       {"A load", "B load", "B +б", "B save", "truncate", "A +в", "A save", "B save", "A save"},
       {"а", "б", "в"},
       {},
       1},
      {"deleted between two copies' saves",
       "а\r\n",
       {"A load", "B load", "B +б", "B save", "delete", "A +в", "A save", "B save", "A save"},
       {"а", "б", "в"},
       {},
       0},
      {"cut in the middle of a line",
       "альфа\r\nбета\r\nгамма\r\nдельта\r\n",
       {"A load", "cut", "A +ё", "A save"},
       {"альфа", "бета", "гамма", "дельта", "ё"},
       {},
       2},
      {"an older backup put back",
       "а\r\nб\r\n",
       {"A load", "snapshot", "A +в", "A save", "A +г", "A save", "restore", "A +д", "A save"},
       {"а", "б", "в", "г", "д"},
       {},
       2},
      {"a backup of many words ago put back with a new time",
       "а\r\n",
       {"A load", "snapshot", "A +б1", "A +б2", "A +б3", "A +б4", "A +б5", "A +б6", "A +б7", "A +б8", "A +б9", "A +б10",
        "A +б11", "A save", "restore fresh", "A save"},
       {"а", "б1", "б6", "б11"},
       {},
       11},
      {"saved again in UTF-8 by an editor",
       "а\r\nб\r\n",
       {"A load", "B load", "utf8", "A +в", "A save", "B save"},
       {"а", "б", "в"},
       {},
       2},
      {"a text saved in its place", "а\r\nб\r\n", {"A load", "text", "A save"}, {"а", "б"}, {}, 2},
      {"a few lines deleted by hand leave both copies",
       "а\r\nб\r\nв\r\nг\r\n",
       {"A load", "B load", "hand -б -г", "A +д", "A save", "B save"},
       {"а", "в", "д"},
       {"б", "г"},
       0},
      {"a removal through the program survives a truncation",
       "а\r\nб\r\n",
       {"A load", "B load", "B -б", "B save", "truncate", "A save"},
       {"а"},
       {"б"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove("bd.txt", ec);
    fs::remove(".bd.txt.removed", ec);
    writeFile("bd.txt", w(c.start));
    TwoCopies copies;
    for (const std::string& step : c.steps) {
      SCOPED_TRACE(step);
      copies.run(step);
    }
    WordBase file("ru");
    file.load("bd.txt");
    for (const std::string& word : c.kept) {
      EXPECT_TRUE(holds(file, word)) << word << " not in the file";
      EXPECT_TRUE(holds(copies.a, word)) << word << " not in A";
      if (std::find(c.steps.begin(), c.steps.end(), "B load") != c.steps.end()) {
        EXPECT_TRUE(holds(copies.b, word)) << word << " not in B";
      }
    }
    for (const std::string& word : c.gone) {
      EXPECT_FALSE(holds(file, word)) << word << " in the file";
      EXPECT_FALSE(holds(copies.a, word)) << word << " in A";
      EXPECT_FALSE(holds(copies.b, word)) << word << " in B";
    }
    EXPECT_EQ(copies.kept, c.told);
  }
}

TEST_F(WordBaseFile, ALinkedBaseIsSavedThroughTheLink) {
  fs::create_directory("real");
  writeFile("real/words.txt", w("а\r\n"));
  std::error_code ec;
  fs::create_symlink("real/words.txt", "bd.txt", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  WordBase base("ru");
  base.load("bd.txt");
  base.add(w("б"));
  base.save("bd.txt");
  EXPECT_TRUE(fs::is_symlink("bd.txt"));
  EXPECT_EQ(fs::read_symlink("bd.txt"), fs::path("real/words.txt"));
  EXPECT_EQ(fileBytes("real/words.txt"), w("а\r\nб\r\n"));
  // The new file was written in the target's folder, crash-safe, and left no stray file.
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);

  fs::remove("real/words.txt");
  EXPECT_FILE_ERROR(base.save("bd.txt"), FileError::Kind::Create, errorNoSuchFile(), "bd.txt");
  EXPECT_TRUE(fs::is_symlink("bd.txt"));
  EXPECT_FALSE(fs::exists("real/words.txt"));
  // An empty base has nothing to write: the dangling link is left alone without a word.
  WordBase empty("ru");
  EXPECT_NO_THROW(empty.save("bd.txt"));
  EXPECT_FALSE(fs::exists("real/words.txt"));
}
