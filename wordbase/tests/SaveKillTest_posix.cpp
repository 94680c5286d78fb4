// A process saving a large bd.txt over and over is killed at random moments:
// every time, the file reads back as the base before that save or after it,
// whole, and the next copy of the program saves on from there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/ChildProcess.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

using namespace mirtal;
using namespace mirtal::test;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Everything runs some times slower under the sanitizers; a smaller base
// keeps the same number of kills within the time.
constexpr std::size_t kBaseWords = 50'000;
#else
constexpr std::size_t kBaseWords = 200'000;
#endif
constexpr int kKills = 200;

// The words of the first base: small letters а to ю, 4 to 11 of them.
std::vector<std::string> baseWords() {
  std::mt19937 rng(1251);
  std::uniform_int_distribution<int> length(4, 11), letter(0xE0, 0xFE);
  std::vector<std::string> words(kBaseWords);
  for (auto& word : words)
    for (int n = length(rng); n > 0; --n) word.push_back(static_cast<char>(letter(rng)));
  return words;
}

// The word the n-th save adds: "яяя" and n in letters, so that each sorts
// after every word of the first base and after the ones added before it.
std::string addedWord(std::size_t n) {
  std::string word = "\xFF\xFF\xFF";
  for (int place = 3; place >= 0; --place) word.push_back(static_cast<char>(0xE0 + (n >> (5 * place)) % 32));
  return word;
}

std::string addedLines(std::size_t from, std::size_t to) {
  std::string lines;
  for (std::size_t n = from; n < to; ++n) lines += addedWord(n) + "\r\n";
  return lines;
}

// A copy of the program: reads bd.txt, says "ready", then adds one word and
// saves, over and over, saying after each save how many words it has added.
int saveForever(LineChannel& channel, std::size_t firstCount) {
  WordBase base("ru");
  base.load("bd.txt");
  std::size_t added = base.count() - firstCount;
  channel.send("ready " + std::to_string(added));
  for (;;) {
    base.add(addedWord(added));
    base.save("bd.txt");
    channel.send(std::to_string(++added));
  }
}

std::vector<std::string> strayFiles(const std::filesystem::path& dir) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename() != "bd.txt") stray.push_back(entry.path().filename().string());
  return stray;
}

}  // namespace

TEST(SaveKill, EveryKillLeavesTheOldOrTheNewBaseWhole) {
  TempCwd dir;
  const auto space = std::filesystem::space(dir.path());
  if (space.available < 200u << 20) GTEST_SKIP() << "less than 200 MB free for the test";

  // The first base, as the program writes it; every later file is it plus
  // a run of added words.
  std::string first;
  std::chrono::microseconds saveTime;
  {
    WordBase base("ru");
    base.addMany(baseWords());
    const auto start = std::chrono::steady_clock::now();
    base.save("bd.txt");
    saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    first = fileBytes("bd.txt");
  }
  std::size_t firstCount = 0;
  for (char c : first) firstCount += c == '\n';

  std::mt19937 rng(20240607);
  // Most kills fall within the first few saves after the start, some later.
  std::uniform_int_distribution<long> delayUs(0, std::max<long>(3 * saveTime.count(), 20'000));
  std::size_t saved = 0;  // words added by completed saves so far
  int keptNewer = 0;      // kills after a save's rename and before its report
  const auto testStart = std::chrono::steady_clock::now();
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ChildProcess child([&](LineChannel& c) { return saveForever(c, firstCount); });
    std::string line;
    ASSERT_TRUE(child.channel().receive(line)) << "the child did not start";
    ASSERT_EQ(line, "ready " + std::to_string(saved));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    const int status = child.kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    const std::size_t reported = std::stoul(child.channel().drainLast(std::to_string(saved)));

    // The save under way when the kill came either happened whole or not at all.
    const std::string bytes = fileBytes("bd.txt");
    ASSERT_EQ(bytes.compare(0, first.size(), first), 0) << "the first base is not whole";
    const std::string_view rest = std::string_view(bytes).substr(first.size());
    const std::size_t lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
    ASSERT_TRUE(lines == reported || lines == reported + 1)
        << lines << " words added in the file, " << reported << " saves reported";
    ASSERT_EQ(rest, addedLines(0, lines)) << "the added words are not whole";
    keptNewer += lines == reported + 1;
    saved = lines;
  }
  const auto took = std::chrono::steady_clock::now() - testStart;

  // What a killed save leaves behind does not stop the next one.
  ChildProcess last([&](LineChannel&) {
    WordBase base("ru");
    base.load("bd.txt");
    base.add(addedWord(saved));
    base.save("bd.txt");
    return 0;
  });
  ASSERT_EQ(last.exitCode(), 0);
  EXPECT_EQ(fileBytes("bd.txt"), first + addedLines(0, saved + 1));

  // A killed save leaves a stray file only when the kill falls between
  // naming the new file and renaming it, some microseconds of each save:
  // about one kill in two hundred here.
  const auto stray = strayFiles(dir.path());
  EXPECT_LE(stray.size(), static_cast<std::size_t>(kKills / 40)) << stray.size() << " files left beside bd.txt";

  std::printf(
      "%d kills of a %zu-word base survived (%d just after a save's rename); %zu saves completed; "
      "a save takes %lld ms; %zu stray files; %lld s in all\n",
      kKills, firstCount, keptNewer, saved, static_cast<long long>(saveTime.count() / 1000), stray.size(),
      static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(took).count()));
}
