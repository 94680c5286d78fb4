/*
 * Checks how the program treats the files it keeps beside the user's own: when info.txt may be
 * rewritten, which paths count as the program's files, where the starter base is looked for, and
 * how it becomes bd.txt. The tests work with relative names in a temporary current folder and
 * compare whole file contents afterwards. What they guard above all is that nothing of the user's
 * gets replaced. Parts that need symbolic links run only where canLink can make one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/ProgramFiles.h"

using namespace mirtal;
using test::fileBytes;
using test::w;
using test::writeFile;
namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture for each test, and with it a new folder, so files left by one
// test are not seen by the next.
class ProgramFiles : public ::testing::Test {
 protected:
  test::TempCwd dir;
};

// Finds out by making a link whether links work here. The link points to nothing, so it is
// examined with symlink_status, which looks at the link itself; status would follow it and find no
// file.
bool canLink() {
  std::error_code ec;
  fs::create_symlink("nowhere", "probe-link", ec);
  // Some runtimes report success and make nothing.
  const bool made = !ec && fs::is_symlink(fs::symlink_status("probe-link", ec));
  fs::remove("probe-link", ec);
  return made;
}

}  // namespace

TEST_F(ProgramFiles, InfoTxtIsTheProgramsOnlyWhenItHoldsItsOneLine) {
  // The text ends in CR LF; the rows below cut its last two bytes off to vary the line end.
  const std::string ours = InfoFileText("http://mirtal.example");
  struct Case {
    const char* name;
    std::string bytes;
    bool programs;
  } cases[] = {
      {"this version's", ours, true},
      {"another site's", InfoFileText("http://old.example"), true},
      {"without a line end", ours.substr(0, ours.size() - 2), true},
      {"with a lone LF", ours.substr(0, ours.size() - 2) + "\n", true},
      {"a second line", ours + "x\r\n", false},
      {"the user's notes", w("Мои важные заметки\r\n"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsProgramsInfoText(c.bytes), c.programs);
    writeFile("info.txt", c.bytes);
    // True means that the file was written. The row with a lone LF is recognised but differs from
    // the current text, so it is rewritten; the identical text and the foreign ones are left alone
    // and give false.
    EXPECT_EQ(WriteInfoFile("info.txt", "http://mirtal.example"), c.programs && c.bytes != ours);
    EXPECT_EQ(fileBytes("info.txt"), c.programs ? ours : c.bytes);
  }
  // With no file there at all, it is created.
  fs::remove("info.txt");
  EXPECT_TRUE(WriteInfoFile("info.txt", "http://mirtal.example"));
  EXPECT_EQ(fileBytes("info.txt"), ours);
}

TEST_F(ProgramFiles, TheProgramsOwnFilesAreKnownByAnyNameForThem) {
  writeFile("bd.txt", "a\r\n");
  writeFile("info.txt", "x");
  writeFile("notes.txt", "y");
  // The folder must exist for "sub/.." to lead back here on disk.
  fs::create_directory("sub");
  const fs::path here = fs::current_path();
  struct Case {
    const char* name;
    fs::path file;
    bool own;
  } cases[] = {
      {"bd.txt", "bd.txt", true},
      {"bd.txt by its full path", here / "bd.txt", true},
      {"bd.txt by a longer way", here / "sub" / ".." / "bd.txt", true},
      {"info.txt", "info.txt", true},
      {"the draft, not there yet", kDraftFile, true},
      {"the draft in another case", ".MIRTAL-DRAFT.TXT", true},
      {"the record, not there yet", ".bd.txt.removed", true},
      {"a text of the user's", "notes.txt", false},
      {"a new text", "new.txt", false},
      {"bd.txt of another folder", here / "sub" / "bd.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsProgramFile(c.file, here), c.own);
  }
  if (!canLink()) GTEST_SKIP() << "no symbolic links here";
  fs::create_symlink("bd.txt", "link.txt");
  // A link counts as the file it leads to, whatever its own name.
  EXPECT_TRUE(IsProgramFile("link.txt", here));
  fs::remove("bd.txt");
  fs::create_symlink("gone/words.txt", "bd.txt");
  // bd.txt is now a link to a missing file and must still be known, so the answer cannot depend on
  // the target being there.
  EXPECT_TRUE(IsProgramFile("bd.txt", here));
}

TEST_F(ProgramFiles, TheStarterBaseIsFoundWhereItIsInstalled) {
  struct Case {
    const char* name;
    const char* placed;  // relative to the folder that holds bin/
  } cases[] = {
      {"beside the program (Windows)", "bin/starter-base.txt"},
      {"in the build tree", "bin/starter/starter-base.txt"},
      {"in the share folder of the prefix", "share/mirtal/starter-base.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("tree");
    // This makes a folder for every part of the path, the file name included. The next line
    // removes that last folder and leaves the parents, so the file can take its place.
    fs::create_directories(fs::path("tree") / c.placed);
    fs::remove(fs::path("tree") / c.placed);
    // The search starts from bin, which the row for the share folder has not created.
    fs::create_directories("tree/bin");
    writeFile(fs::path("tree") / c.placed, "w\r\n");
    const auto found = FindStarterBase(fs::absolute("tree/bin"));
    ASSERT_TRUE(found);
    // Compares the files and not the spelling of the paths, since the path found may be written
    // another way.
    EXPECT_TRUE(fs::equivalent(*found, fs::path("tree") / c.placed));
  }
  fs::remove_all("tree");
  fs::create_directories("tree/bin");
  EXPECT_FALSE(FindStarterBase(fs::absolute("tree/bin")));
}

TEST_F(ProgramFiles, TheStarterBaseNeverReplacesAnything) {
  writeFile("starter.txt", w("а\r\nб\r\n"));
  EXPECT_TRUE(PlaceStarterBase("starter.txt", "bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt"), w("а\r\nб\r\n"));
#ifndef _WIN32
  // The user's default permissions, not the starter's read-only ones.
  fs::remove("bd.txt");
  fs::permissions("starter.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A new file asks for 0666, and a mask of 027 leaves 0640: the owner reads and writes, the group
  // reads. The mask belongs to the whole process, so the old one is put back right after the call.
  const mode_t mask = ::umask(027);
  EXPECT_TRUE(PlaceStarterBase("starter.txt", "bd.txt"));
  ::umask(mask);
  EXPECT_EQ(fs::status("bd.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  writeFile("bd.txt", w("мой\r\n"));
  EXPECT_FALSE(PlaceStarterBase("starter.txt", "bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt"), w("мой\r\n"));
  // An empty bd.txt is still a file that is there, and it must stay empty.
  writeFile("bd.txt", "");
  EXPECT_FALSE(PlaceStarterBase("starter.txt", "bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt"), "");
  if (!canLink()) GTEST_SKIP() << "no symbolic links here";
  fs::remove("bd.txt");
  fs::create_symlink("gone/words.txt", "bd.txt");
  // A test that follows links would find no file behind this one. The link must stay, and its
  // missing target folder must not be made.
  EXPECT_FALSE(PlaceStarterBase("starter.txt", "bd.txt"));
  EXPECT_TRUE(fs::is_symlink("bd.txt"));
  EXPECT_FALSE(fs::exists("gone"));
}

// Copies of the program started at once: one copy is made, the others leave
// it alone, and nobody ever sees a half-written bd.txt.
TEST_F(ProgramFiles, StartsAtOnceMakeOneWholeCopy) {
  // The 20000 lines come to 148890 bytes, large enough that a copy written in place could be
  // caught unfinished.
  std::string starter;
  for (int i = 0; i < 20000; ++i) starter += "w" + std::to_string(i) + "\r\n";
  writeFile("starter.txt", starter);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::error_code ec;
    fs::remove("bd.txt", ec);
    std::atomic<int> ready{0}, placed{0}, whole{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < 8; ++i)
      starts.emplace_back([&] {
        // Each thread reports itself and then waits until all eight are there, so that the calls
        // below fall as close together as possible.
        ++ready;
        while (ready.load() < 8) std::this_thread::yield();
        if (PlaceStarterBase("starter.txt", "bd.txt")) ++placed;
        // Read right after the call, whether or not this thread made the copy: those that came too
        // late must find the whole file as well.
        if (fileBytes("bd.txt") == starter) ++whole;
      });
    for (auto& t : starts) t.join();
    // Exactly one call may report the copy as its own, although all eight began without a bd.txt.
    // The counters are final here, as the threads have been joined.
    EXPECT_EQ(placed.load(), 1);
    EXPECT_EQ(whole.load(), 8);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    // A folder is listed in no particular order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    // No other name may remain, so temporary files of the calls that lost have to be gone too.
    EXPECT_EQ(names, (std::vector<std::string>{"bd.txt", "starter.txt"}));
  }
}
