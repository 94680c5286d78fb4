// Saving bd.txt when the file system says no: a file size limit, a full
// disk, a bd.txt that is not a plain file, and a second copy of the program
// writing the same file. Each case runs in a child process of its own.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/FileErrorCheck.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileError.h"
#include "wordbase/FileIo.h"
#include "wordbase/Learning.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using namespace mirtal::test;
using namespace std::chrono_literals;

namespace {

constexpr int kSkip = 77;  // a child that cannot set up its case

// Collects a child's failed checks and sends each to the parent.
class Checks {
 public:
  explicit Checks(LineChannel& channel) : m_channel(channel) {}
  void expect(bool ok, const std::string& what) {
    if (ok) return;
    ++m_failed;
    m_channel.send(what);
  }
  void expect(const ::testing::AssertionResult& result) { expect(static_cast<bool>(result), result.message()); }
  int result() const { return m_failed ? 1 : 0; }

 private:
  LineChannel& m_channel;
  int m_failed = 0;
};

// Runs a child and turns what it reports into failures of the test.
// Gives the child's code.
int runChild(const std::function<int(LineChannel&)>& body, std::chrono::seconds limit = 60s) {
  ChildProcess child(body);
  std::string line, report;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (child.channel().receive(
      line, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())))
    report += line + "\n";
  if (std::chrono::steady_clock::now() >= deadline) {
    child.kill();
    ADD_FAILURE() << "the child took longer than " << limit.count() << " s\n" << report;
    return -1;
  }
  const int code = child.exitCode();
  if (code != 0 && code != kSkip) ADD_FAILURE() << "the child ended with " << code << "\n" << report;
  return code;
}

std::string joined(const WordBase& base) {
  std::string out;
  for (std::size_t i = 0; i < base.count(); ++i) out += std::string(base.at(i)) + "\r\n";
  return out;
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Some thousands of new words, several times the size of the old base.
std::string newText() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += w("новое") + std::to_string(i) + ' ';
  return text;
}

const std::string kOldBase = w("кот\r\nдом\r\nпёс\r\n");

// The child's part once the old bd.txt is in place and writing has been
// made to fail: the save reports `reason`, the file and the words stay;
// `makeRoom` lifts the fault and the next save writes everything.
int saveFailsThenSucceeds(LineChannel& channel, int reason, const std::function<void(std::size_t bytes)>& breakWriting,
                          const std::function<void()>& makeRoom) {
  Checks check(channel);
  WordBase base("ru");
  base.load("bd.txt");
  LearnWords(base, newText());
  const std::size_t count = base.count();
  const std::string expected = joined(base);
  breakWriting(expected.size());
  check.expect(throwsFileError([&] { base.save("bd.txt"); }, FileError::Kind::Create, reason, "bd.txt"));
  check.expect(fileBytes("bd.txt") == kOldBase, "the old bd.txt changed: " + u8(fileBytes("bd.txt")));
  const auto names = filesIn(".");
  check.expect(
      std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".bd"); }) == 0,
      "a temporary file was left behind");
  check.expect(base.count() == count, "the base lost words: " + std::to_string(base.count()));
  check.expect(base.find(w("новое2999")) != WordBase::npos, "the last new word is gone");
  makeRoom();
  base.save("bd.txt");
  check.expect(fileBytes("bd.txt") == expected, "the second save did not write the whole base");
  return check.result();
}

}  // namespace

TEST(SaveFault, AFileSizeLimitFailsTheSaveAndKeepsTheFileAndTheWords) {
  // The limits cut the new file at its first byte, after one, after a
  // block, and one byte before its end.
  const std::function<rlim_t(std::size_t)> limits[] = {
      [](std::size_t) { return rlim_t{0}; },
      [](std::size_t) { return rlim_t{1}; },
      [](std::size_t) { return rlim_t{4096}; },
      [](std::size_t bytes) { return rlim_t{bytes - 1}; },
  };
  for (std::size_t row = 0; row < std::size(limits); ++row) {
    SCOPED_TRACE("limit " + std::to_string(row));
    TempCwd dir;
    writeFile("bd.txt", kOldBase);
    runChild([&](LineChannel& channel) {
      // As the program does: a write past the limit fails with EFBIG
      // instead of killing the process.
      ::signal(SIGXFSZ, SIG_IGN);
      return saveFailsThenSucceeds(
          channel, EFBIG,
          [&](std::size_t bytes) {
            const rlimit small{limits[row](bytes), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit failed");
          },
          [] {
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &none);
          });
    });
  }
}

TEST(SaveFault, AFullDiskFailsTheSaveAndKeepsTheFileAndTheWords) {
  TempCwd dir;
  const int code = runChild([&](LineChannel& channel) {
    // A small file system of the child's own, in a mount namespace of its own.
    if (::unshare(CLONE_NEWNS) != 0) {
      const uid_t uid = ::geteuid();
      const gid_t gid = ::getegid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kSkip;
      try {
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
      } catch (const std::runtime_error&) {
        return kSkip;  // no mapping of our own user: no mount either
      }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkip;
    ::mkdir("disk", 0755);
    if (::mount("tmpfs", "disk", "tmpfs", 0, "size=256k") != 0) return kSkip;
    std::filesystem::current_path("disk");
    writeFile("bd.txt", kOldBase);
    return saveFailsThenSucceeds(
        channel, ENOSPC,
        [](std::size_t) {
          // Fill the disk to its last byte.
          std::ofstream filler("filler", std::ios::binary);
          const std::string block(4096, 'x');
          while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
          filler.clear();
          filler.close();
          std::ofstream crumbs("crumbs", std::ios::binary);
          while (crumbs.put('x')) crumbs.flush();
        },
        [] {
          std::filesystem::remove("filler");
          std::filesystem::remove("crumbs");
        });
  });
  if (code == kSkip) GTEST_SKIP() << "no mount namespace for a small file system here";
}

TEST(SaveFault, ABdTxtThatIsNoPlainFileIsNeitherReadNorReplaced) {
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a named pipe", [] { ASSERT_EQ(::mkfifo("bd.txt", 0644), 0); }},
      {"a link to an endless device", [] { std::filesystem::create_symlink("/dev/zero", "bd.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempCwd dir;
    c.make();
    const auto before = std::filesystem::symlink_status("bd.txt").type();
    // In a child, so that reading that never ends fails the test, not hangs it.
    runChild(
        [](LineChannel& channel) {
          Checks check(channel);
          WordBase base("ru");
          check.expect(throwsFileError([&] { base.load("bd.txt"); }, FileError::Kind::Open, EINVAL, "bd.txt"));
          base.add(w("слово"));
          check.expect(throwsFileError([&] { base.save("bd.txt"); }, FileError::Kind::Open, EINVAL, "bd.txt"));
          return check.result();
        },
        20s);
    EXPECT_EQ(std::filesystem::symlink_status("bd.txt").type(), before);
  }
}

namespace {

// One copy of the program at the core's level, driven by its parent: "open"
// reads bd.txt as the window does at start, "learn <text>" learns and saves
// as the learning button does, "remove <word>" removes a word from the base
// (answering "not there" when it was not), "save" saves, "close" saves as
// closing the window does.
int copyOfTheProgram(LineChannel& channel) {
  WordBase base("ru");
  std::string command;
  while (channel.receive(command)) {
    if (command == "open") {
      std::error_code ec;
      if (std::filesystem::is_regular_file("bd.txt", ec)) base.load("bd.txt");
    } else if (command.starts_with("learn ")) {
      LearnWords(base, command.substr(6));
      base.save("bd.txt");
    } else if (command.starts_with("remove ")) {
      if (!base.remove(command.substr(7))) {
        channel.send("not there");
        continue;
      }
    } else if (command == "save") {
      base.save("bd.txt");
    } else if (command == "empty the file") {
      // Another program's doing, between the copies' saves.
      writeFile("bd.txt", "");
    } else if (command == "delete the file") {
      std::filesystem::remove("bd.txt");
    } else if (command == "close") {
      base.save("bd.txt");
      channel.send("done");
      return 0;
    }
    channel.send("done");
  }
  return 2;
}

}  // namespace

TEST(TwoCopies, InEveryOrderOfStartLearningAndCloseNoWordIsLost) {
  // Each copy opens, learns twice and closes; every interleaving of the two
  // sequences, with and without a bd.txt at the start.
  const std::vector<std::string> a = {"open", "learn " + w("первое"), "learn " + w("третье"), "close"};
  const std::vector<std::string> b = {"open", "learn " + w("второе"), "learn " + w("четвёртое"), "close"};
  int orders = 0;
  for (bool fileAtStart : {true, false}) {
    for (unsigned mask = 0; mask < 256; ++mask) {
      if (__builtin_popcount(mask) != 4) continue;  // which of the eight steps are a's
      SCOPED_TRACE("order " + std::to_string(mask) + (fileAtStart ? " with a file" : " without one"));
      ++orders;
      TempCwd dir;
      if (fileAtStart) writeFile("bd.txt", w("общее\r\n"));
      ChildProcess first(copyOfTheProgram), second(copyOfTheProgram);
      std::size_t ai = 0, bi = 0;
      for (int step = 0; step < 8; ++step) {
        const bool isA = mask >> step & 1;
        ChildProcess& copy = isA ? first : second;
        ASSERT_TRUE(copy.channel().send(isA ? a[ai++] : b[bi++]));
        std::string reply;
        ASSERT_TRUE(copy.channel().receive(reply, 20s));
        ASSERT_EQ(reply, "done");
      }
      EXPECT_EQ(first.exitCode(), 0);
      EXPECT_EQ(second.exitCode(), 0);
      EXPECT_EQ(fileBytes("bd.txt"), w(fileAtStart ? "второе\r\nобщее\r\nпервое\r\nтретье\r\nчетвёртое\r\n"
                                                   : "второе\r\nпервое\r\nтретье\r\nчетвёртое\r\n"));
    }
  }
  EXPECT_EQ(orders, 140);
}

TEST(TwoCopies, InEveryOrderOneLearnsAWordTheOtherRemovesOneAndBothStay) {
  // The removing copy saves right after its removal, or only when it closes.
  const std::vector<std::string> learner = {"open", "learn " + w("кот"), "close"};
  const std::vector<std::string> removers[] = {
      {"open", "remove " + w("превет"), "save", "close"},
      {"open", "remove " + w("превет"), "close"},
  };
  int orders = 0;
  for (const auto& remover : removers) {
    const int steps = static_cast<int>(learner.size() + remover.size());
    for (unsigned mask = 0; mask < 1u << steps; ++mask) {
      if (__builtin_popcount(mask) != static_cast<int>(learner.size())) continue;  // which steps are the learner's
      SCOPED_TRACE("order " + std::to_string(mask) + " of " + std::to_string(steps) + " steps");
      ++orders;
      TempCwd dir;
      writeFile("bd.txt", w("превет\r\nпривет\r\n"));
      ChildProcess learning(copyOfTheProgram), removing(copyOfTheProgram);
      std::size_t li = 0, ri = 0;
      for (int step = 0; step < steps; ++step) {
        const bool isLearner = mask >> step & 1;
        ChildProcess& copy = isLearner ? learning : removing;
        ASSERT_TRUE(copy.channel().send(isLearner ? learner[li++] : remover[ri++]));
        std::string reply;
        ASSERT_TRUE(copy.channel().receive(reply, 20s));
        ASSERT_EQ(reply, "done");
      }
      EXPECT_EQ(learning.exitCode(), 0);
      EXPECT_EQ(removing.exitCode(), 0);
      EXPECT_EQ(u8(fileBytes("bd.txt")), "кот\r\nпривет\r\n");
    }
  }
  EXPECT_EQ(orders, 35 + 20);
}

// B learns and saves; the file is emptied or deleted (a sync client, a disk
// tool); A learns and saves; B closes: B's word stays in the file.
TEST(TwoCopies, AFileEmptiedOrDeletedBetweenTheirSavesLosesNoWord) {
  for (const char* outside : {"empty the file", "delete the file"}) {
    SCOPED_TRACE(outside);
    TempCwd dir;
    writeFile("bd.txt", w("а\r\n"));
    ChildProcess a(copyOfTheProgram), b(copyOfTheProgram);
    const std::pair<ChildProcess*, std::string> steps[] = {
        {&a, "open"},  {&b, "open"},  {&b, "learn " + w("б")}, {&b, outside}, {&a, "learn " + w("в")},
        {&b, "close"}, {&a, "close"},
    };
    for (const auto& [copy, command] : steps) {
      ASSERT_TRUE(copy->channel().send(command));
      std::string reply;
      ASSERT_TRUE(copy->channel().receive(reply, 20s));
      ASSERT_EQ(reply, "done");
    }
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_EQ(u8(fileBytes("bd.txt")), "а\r\nб\r\nв\r\n");
  }
}

TEST(TwoCopies, LearningAndRemovingAtTheSameTimeBothStay) {
  constexpr int kRounds = 100;
  // One copy learns a word and saves, the other removes one and saves, as
  // fast as they can, side by side.
  for (int race = 0; race < 4; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    TempCwd dir;
    std::string start = w("общее\r\n");
    for (int i = 0; i < kRounds; ++i) start += "r" + std::to_string(i) + "\r\n";
    writeFile("bd.txt", start);
    ChildProcess learning([](LineChannel&) {
      WordBase base("ru");
      base.load("bd.txt");
      for (int i = 0; i < kRounds; ++i) {
        LearnWords(base, "a" + std::to_string(i));
        base.save("bd.txt");
      }
      return 0;
    });
    ChildProcess removing([](LineChannel&) {
      WordBase base("ru");
      base.load("bd.txt");
      for (int i = 0; i < kRounds; ++i) {
        if (!base.remove("r" + std::to_string(i))) return 1;
        base.save("bd.txt");
      }
      return 0;
    });
    EXPECT_EQ(learning.exitCode(), 0);
    EXPECT_EQ(removing.exitCode(), 0);
    WordBase base("ru");
    base.load("bd.txt");
    std::vector<std::string> wrong;
    for (int i = 0; i < kRounds; ++i) {
      if (base.find("a" + std::to_string(i)) == WordBase::npos) wrong.push_back("lost a" + std::to_string(i));
      if (base.find("r" + std::to_string(i)) != WordBase::npos) wrong.push_back("kept r" + std::to_string(i));
    }
    ASSERT_TRUE(wrong.empty()) << wrong.size() << " words wrong, the first: " << wrong.front();
    EXPECT_EQ(base.count(), kRounds + 1u);
  }
}

TEST(TwoCopies, LearningAtTheSameTimeNoWordIsLost) {
  constexpr int kRounds = 100;
  // Both copies learn and save as fast as they can, side by side; the race
  // is run a few times, as a lost word needs two saves to overlap.
  for (int race = 0; race < 6; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    TempCwd dir;
    writeFile("bd.txt", w("общее\r\n"));
    const auto copy = [&](const std::string& stem) {
      return [stem](LineChannel&) {
        WordBase base("ru");
        base.load("bd.txt");
        for (int i = 0; i < kRounds; ++i) {
          LearnWords(base, stem + std::to_string(i));
          base.save("bd.txt");
        }
        return 0;
      };
    };
    ChildProcess first(copy("a")), second(copy("b"));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    WordBase base("ru");
    base.load("bd.txt");
    std::vector<std::string> lost;
    for (const char* stem : {"a", "b"})
      for (int i = 0; i < kRounds; ++i)
        if (base.find(stem + std::to_string(i)) == WordBase::npos) lost.push_back(stem + std::to_string(i));
    ASSERT_TRUE(lost.empty()) << lost.size() << " words lost, the first " << lost.front();
    EXPECT_EQ(base.count(), 2u * kRounds + 1);
  }
}

TEST(FolderLock, ASecondCopyWaitsForTheFirst) {
  TempCwd dir;
  std::optional<FolderLock> mine(std::in_place, "bd.txt");
  ASSERT_TRUE(mine->held());
  ChildProcess other([](LineChannel& channel) {
    const auto start = std::chrono::steady_clock::now();
    const FolderLock theirs("bd.txt");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    channel.send(std::string(theirs.held() ? "held" : "not held") + " after " + std::to_string(waited.count()));
    return 0;
  });
  std::string line;
  EXPECT_FALSE(other.channel().receive(line, 300ms)) << line;  // still waiting
  mine.reset();
  ASSERT_TRUE(other.channel().receive(line, 5s));
  EXPECT_TRUE(line.starts_with("held after ")) << line;
  EXPECT_EQ(other.exitCode(), 0);

  // One that never lets go costs the other its patience, no more (the lock
  // belongs to the open folder, so this holds within one process too).
  const FolderLock stuck("bd.txt");
  const auto start = std::chrono::steady_clock::now();
  const FolderLock impatient("bd.txt", 200ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(impatient.held());
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 2s);
}
