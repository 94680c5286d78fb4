// mirtal_bench: every operation that must stay instant at a million words,
// each measured beside the plain procedure it replaces, with the ratio.
// Run by hand (see bench/RESULTS.md); ctest never runs it.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unicode/uloc.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MemoBox.h"
#include "app/Unit1.h"
#include "bench/BenchData.h"
#include "completion/Completion.h"
#include "t9/T9.h"
#include "tests/Reference.h"
#include "wordbase/Cp1251.h"
#include "wordbase/Learning.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

extern char** environ;

namespace mirtal::bench {
namespace {

using Clock = std::chrono::steady_clock;
using reference::PlainBase;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The locale of the word comparison, fixed so that every run orders alike.
constexpr const char* kLocale = "ru";

// A size of 0 stands for the hunspell dictionary.
constexpr std::size_t kHunspell = 0;
constexpr std::size_t kMillion = 1000000;

std::string sizeName(std::size_t size) { return size == kHunspell ? "hunspell" : std::to_string(size); }

// A folder of its own for the run's files, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirtal-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

std::optional<TempFolder>& runFolderSlot() {
  static std::optional<TempFolder> folder;
  return folder;
}

TempFolder& runFolder() {
  if (!runFolderSlot()) runFolderSlot().emplace();
  return *runFolderSlot();
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Everything measured at one size: the words, bd.txt as the program writes
// it and shuffled, the base loaded from it, and a text of 1 MB to learn.
struct Dataset {
  std::size_t size = 0;
  std::filesystem::path folder;
  std::filesystem::path sortedFile, shuffledFile;
  std::unique_ptr<WordBase> base;
  std::string text;
  std::size_t wordBytes = 0;  // the bytes of the words themselves
};

std::optional<std::vector<std::string>>& hunspellWords() {
  static std::optional<std::vector<std::string>> words = HunspellWords();
  return words;
}

std::map<std::size_t, std::unique_ptr<Dataset>>& datasets() {
  static std::map<std::size_t, std::unique_ptr<Dataset>> all;
  return all;
}

Dataset& dataset(std::size_t size) {
  auto& slot = datasets()[size];
  if (slot) return *slot;
  slot = std::make_unique<Dataset>();
  Dataset& d = *slot;
  d.size = size;
  std::vector<std::string> words = size == kHunspell ? *hunspellWords() : MakeWords(size);
  d.folder = runFolder().path() / sizeName(size);
  std::filesystem::create_directories(d.folder);
  d.shuffledFile = d.folder / "shuffled.txt";
  d.sortedFile = d.folder / "bd.txt";
  writeFile(d.shuffledFile, BdText(Shuffled(words)));
  d.base = std::make_unique<WordBase>(kLocale);
  d.base->load(d.shuffledFile);
  d.base->save(d.sortedFile);
  d.text = MakeText(words, 1 << 20);
  for (std::size_t i = 0; i < d.base->count(); ++i) d.wordBytes += d.base->at(i).size();
  return d;
}

PlainBase plainCopy(const WordBase& base) {
  PlainBase plain(kLocale);
  plain.words().reserve(base.count());
  for (std::size_t i = 0; i < base.count(); ++i) plain.words().emplace_back(base.at(i));
  return plain;
}

// Three prefixes: one whose first match lies 1% into the base, one 99% in,
// and one that matches nothing.
struct Probe {
  std::string word;
  std::string label;
};

Probe probeAt(const WordBase& base, double fraction) {
  for (std::size_t i = static_cast<std::size_t>(static_cast<double>(base.count()) * fraction); i < base.count(); ++i) {
    const std::string_view w = base.at(i);
    if (w.size() < 4 || lowercase(w) != w) continue;
    std::string prefix(w.substr(0, 3));
    const auto first = base.firstWithPrefix(prefix);
    return {prefix, "first match at index " + std::to_string(first)};
  }
  return {"", "no probe"};
}

Probe probeFor(const WordBase& base, const std::string& kind) {
  if (kind == "early") return probeAt(base, 0.01);
  if (kind == "late") return probeAt(base, 0.99);
  // яяя: no word of these lists begins so.
  return {"\xFF\xFF\xFF", "no match"};
}

// Sizes the run covers; --mirtal_sizes shortens it for a quick look.
std::vector<std::size_t>& sizes() {
  static std::vector<std::size_t> list{1000, 10000, 100000, kMillion};
  return list;
}

bool big(std::size_t size) { return size >= kMillion; }

// The letters of the keys the T9 measurements press: 5 (мноп) first, as
// many words begin with one of them, then 5 again (о is in it).
std::string_view lettersOf(char digit) {
  for (const auto& g : T9LetterGroups())
    if (g.digit == digit) return g.letters;
  return {};
}

// Core measurements.

void loadSorted(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  for (auto _ : state) {
    if (plain) {
      PlainBase base(kLocale);
      const auto start = Clock::now();
      base.load(d.sortedFile);
      state.SetIterationTime(secondsSince(start));
    } else {
      auto base = std::make_unique<WordBase>(kLocale);
      const auto start = Clock::now();
      base->load(d.sortedFile);
      state.SetIterationTime(secondsSince(start));
    }
  }
}

void loadShuffled(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  if (plain && big(size)) {
    // One insertion at a time into a million words takes most of an hour:
    // the cost of one, timed with the list half full, times the count (the
    // shift grows with the list, so the half-way cost is the mean).
    const std::size_t half = d.base->count() / 2;
    constexpr std::size_t kTimed = 2000;
    for (auto _ : state) {
      PlainBase base(kLocale);
      for (std::size_t i = 0; i < d.base->count(); i += 2) base.words().emplace_back(d.base->at(i));
      double timed = 0;
      for (std::size_t k = 0; k < kTimed; ++k) {
        const std::string word(d.base->at(1 + 2 * ((k * 7919) % half)));
        const auto start = Clock::now();
        base.add(word);
        timed += secondsSince(start);
      }
      state.SetIterationTime(timed / kTimed * static_cast<double>(d.base->count()));
    }
    state.SetLabel("estimated: count x one insertion at half size");
    return;
  }
  for (auto _ : state) {
    if (plain) {
      PlainBase base(kLocale);
      const auto start = Clock::now();
      base.load(d.shuffledFile);
      state.SetIterationTime(secondsSince(start));
    } else {
      auto base = std::make_unique<WordBase>(kLocale);
      const auto start = Clock::now();
      base->load(d.shuffledFile);
      state.SetIterationTime(secondsSince(start));
    }
  }
}

void save(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  const auto file = d.folder / (plain ? "saved-plain.txt" : "saved.txt");
  if (plain) {
    const PlainBase base = plainCopy(*d.base);
    for (auto _ : state) {
      const auto start = Clock::now();
      base.save(file);
      state.SetIterationTime(secondsSince(start));
    }
  } else {
    WordBase base(kLocale);
    base.load(d.sortedFile);
    for (auto _ : state) {
      const auto start = Clock::now();
      base.save(file);
      state.SetIterationTime(secondsSince(start));
    }
    state.SetLabel("flushed to disk and renamed");
  }
}

void lookup(benchmark::State& state, std::size_t size, const std::string& kind, bool plain) {
  Dataset& d = dataset(size);
  const Probe probe = probeFor(*d.base, kind);
  const SuggestionSlots expected = reference::Lookup(*d.base, probe.word);
  if (LookupSuggestions(*d.base, probe.word) != expected) state.SkipWithError("the lookups disagree");
  for (auto _ : state) {
    if (plain)
      benchmark::DoNotOptimize(reference::Lookup(*d.base, probe.word));
    else
      benchmark::DoNotOptimize(LookupSuggestions(*d.base, probe.word));
  }
  state.SetLabel(probe.label);
}

void currentWord(benchmark::State& state, std::size_t textBytes, bool plain) {
  // A text as typed, after the keystroke that began its last word.
  std::string text = MakeText({}, textBytes);
  text.resize(textBytes);
  text += " \xEF";  // п
  if (reference::CurrentWord(text) != CurrentWordOf(text)) state.SkipWithError("the current words disagree");
  for (auto _ : state) {
    if (plain)
      benchmark::DoNotOptimize(reference::CurrentWord(text));
    else
      benchmark::DoNotOptimize(CurrentWordOf(text));
  }
}

void learn(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  std::size_t added = 0;
  for (auto _ : state) {
    if (plain) {
      PlainBase base = plainCopy(*d.base);
      const auto start = Clock::now();
      added = reference::Learn(base, d.text);
      state.SetIterationTime(secondsSince(start));
    } else {
      WordBase base(kLocale);
      base.load(d.sortedFile);
      const auto start = Clock::now();
      added = LearnWords(base, d.text);
      state.SetIterationTime(secondsSince(start));
    }
  }
  state.SetLabel(std::to_string(added) + " words added");
}

void t9First(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  std::size_t found = 0;
  for (auto _ : state) {
    T9State t9;
    const auto start = Clock::now();
    if (plain)
      reference::T9Key(t9, '5', lettersOf('5'), *d.base);
    else
      ApplyT9Key(t9, '5', lettersOf('5'), *d.base);
    state.SetIterationTime(secondsSince(start));
    found = t9.candidates.size();
  }
  state.SetLabel(std::to_string(found) + " candidates");
}

void t9Next(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  T9State afterFirst;
  ApplyT9Key(afterFirst, '5', lettersOf('5'), *d.base);
  std::size_t found = 0;
  for (auto _ : state) {
    T9State t9 = afterFirst;
    const auto start = Clock::now();
    if (plain)
      reference::T9Key(t9, '5', lettersOf('5'), *d.base);
    else
      ApplyT9Key(t9, '5', lettersOf('5'), *d.base);
    state.SetIterationTime(secondsSince(start));
    found = t9.candidates.size();
  }
  state.SetLabel(std::to_string(found) + " candidates");
}

// The window, offscreen.

SiteSettings quietSettings() {
  SiteSettings s = DefaultSiteSettings();
  // Nothing listens on port 9 of the loopback; the check is never run here anyway.
  s.siteAddress = "http://127.0.0.1:9";
  s.bannerBrowserPaths.clear();
  return s;
}

// A window open on a copy of a dataset's bd.txt, in its own folder.
class OpenWindow {
 public:
  explicit OpenWindow(const Dataset& d) {
    m_folder = d.folder / "window";
    std::filesystem::create_directories(m_folder);
    std::filesystem::copy_file(d.sortedFile, m_folder / "bd.txt", std::filesystem::copy_options::overwrite_existing);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    m_form = std::make_unique<TForm1>(quietSettings());
    std::filesystem::current_path(previous);
    m_form->show();
    (void)QTest::qWaitForWindowExposed(m_form.get());
    QCoreApplication::processEvents();
  }
  TForm1& form() { return *m_form; }

 private:
  std::filesystem::path m_folder;
  std::unique_ptr<TForm1> m_form;
};

std::map<std::size_t, std::unique_ptr<OpenWindow>>& windows() {
  static std::map<std::size_t, std::unique_ptr<OpenWindow>> all;
  return all;
}

// One window at a time: the one before goes with its base.
OpenWindow& window(std::size_t size) {
  auto& all = windows();
  std::erase_if(all, [&](const auto& item) { return item.first != size; });
  auto& slot = all[size];
  if (!slot) slot = std::make_unique<OpenWindow>(dataset(size));
  return *slot;
}

void sendKey(QWidget* target, char16_t c) {
  const QString text{QChar(c)};
  const auto key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
  QTest::sendKeyEvent(QTest::Press, target, key, text, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, target, key, text, Qt::NoModifier);
}

void sendBackspace(QWidget* target) {
  QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Backspace, QString(), Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Backspace, QString(), Qt::NoModifier);
}

// A typed key to filled slots: the text ends in the first two letters of a
// prefix that matches late in the base; the third is typed and taken back.
void windowTypedKey(benchmark::State& state, std::size_t size, bool plain, std::size_t textBytes) {
  Dataset& d = dataset(size);
  TForm1& form = window(size).form();
  const Probe probe = probeFor(*d.base, "late");
  std::string text(textBytes, ' ');
  if (textBytes > 64) text = MakeText({}, textBytes) + ' ';
  text += probe.word.substr(0, probe.word.size() - 1);
  form.Memo1->setPlainText(QString::fromStdU16String(cp1251::toUtf16(text)));
  form.Memo1->moveCursor(QTextCursor::End);
  const char16_t last = cp1251::table()[static_cast<unsigned char>(probe.word.back())];
  const std::string expected(reference::Lookup(*d.base, probe.word)[0]);
  for (auto _ : state) {
    auto start = Clock::now();
    sendKey(form.Memo1, last);
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    if (cp1251::fromUtf16(form.SuggestionSlots()[0]->text().toStdU16String()) != expected)
      state.SkipWithError("slot 1 is not the first match");
    if (plain) {
      // The same window doing the plain scan: its own cost less its lookup's,
      // plus the scan's, each timed now.
      start = Clock::now();
      benchmark::DoNotOptimize(LookupSuggestions(*d.base, probe.word));
      seconds -= secondsSince(start);
      start = Clock::now();
      benchmark::DoNotOptimize(reference::Lookup(*d.base, probe.word));
      seconds += secondsSince(start);
    }
    state.SetIterationTime(std::max(seconds, 0.0));
    sendBackspace(form.Memo1);
    QCoreApplication::processEvents();
  }
  form.Memo1->clear();
  QCoreApplication::processEvents();
  state.SetLabel(textBytes > 64 ? "text of 1 MB" : "short text");
}

void windowT9First(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  TForm1& form = window(size).form();
  if (!form.CheckBox2->isChecked()) QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
  QCoreApplication::processEvents();
  int shown = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    QCoreApplication::processEvents();
    double seconds = secondsSince(start);
    shown = form.ListBox1->model()->rowCount();
    if (plain) {
      T9State ours, scanned;
      start = Clock::now();
      ApplyT9Key(ours, '5', lettersOf('5'), *d.base);
      seconds -= secondsSince(start);
      start = Clock::now();
      reference::T9Key(scanned, '5', lettersOf('5'), *d.base);
      seconds += secondsSince(start);
    }
    state.SetIterationTime(std::max(seconds, 0.0));
    QTest::mouseClick(form.Button15, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  state.SetLabel(std::to_string(shown) + " candidates listed");
}

// A child process of this program (see childMain), timed from its start to
// its answer; gives the answer's words.
std::vector<std::string> runChild(const std::vector<std::string>& args, double* seconds) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> all{"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    throw std::runtime_error("cannot start a child");
  }
  std::string answer;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    if (answer.find('\n') != std::string::npos) break;
  }
  if (seconds) *seconds = secondsSince(start);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::istringstream in(answer);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) throw std::runtime_error("the child gave no answer");
  return words;
}

void windowStartup(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  for (auto _ : state) {
    double seconds = 0;
    runChild({"--mirtal_child=startup", d.sortedFile.string(), plain ? "plain" : "mirtal"}, &seconds);
    state.SetIterationTime(seconds);
  }
  state.SetLabel("a new process, up to the window shown");
}

void memory(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  std::vector<std::string> answer;
  for (auto _ : state) {
    double seconds = 0;
    answer = runChild({"--mirtal_child=memory", d.sortedFile.string(), plain ? "plain" : "mirtal"}, &seconds);
    state.SetIterationTime(seconds);
  }
  // before after peak (kB of resident memory)
  const double before = std::stod(answer.at(0)) * 1024, after = std::stod(answer.at(1)) * 1024,
               peak = std::stod(answer.at(2)) * 1024;
  const double words = static_cast<double>(d.base->count());
  state.counters["steady_bytes_per_word"] = (after - before - static_cast<double>(d.wordBytes)) / words;
  state.counters["peak_bytes_per_word"] = (peak - before - static_cast<double>(d.wordBytes)) / words;
  state.counters["word_bytes_per_word"] = static_cast<double>(d.wordBytes) / words;
  state.SetLabel("resident memory of a new process that loads bd.txt, less the words' own bytes");
}

// Child processes.

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

void setDefaultLocale() {
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault(kLocale, &status);
}

int childMain(int argc, char** argv, const std::string& mode) {
  setDefaultLocale();
  if (argc < 4) return 2;
  const std::filesystem::path bd = argv[2];
  const bool plain = std::string(argv[3]) == "plain";
  if (mode == "memory") {
    // The words stay in memory until the numbers are read.
    std::optional<PlainBase> plainBase;
    std::optional<WordBase> base;
    const long before = statusKb("VmRSS:");
    // Counting the peak from here on.
    std::ofstream("/proc/self/clear_refs") << "5";
    if (plain) {
      plainBase.emplace(kLocale);
      plainBase->load(bd);
    } else {
      base.emplace(kLocale);
      base->load(bd);
    }
    std::printf("%ld %ld %ld\n", before, statusKb("VmRSS:"), statusKb("VmHWM:"));
    std::fflush(stdout);
    return 0;
  }
  if (mode == "startup") {
    // As the program starts: the application, then the window, which loads
    // bd.txt from the current folder; the plain way loads it first itself
    // and opens the window on a folder without one.
    QApplication app(argc, argv);
    std::optional<PlainBase> plainBase;
    if (plain) {
      plainBase.emplace(kLocale);
      plainBase->load(bd);
      const auto empty = bd.parent_path() / "empty";
      std::filesystem::create_directories(empty);
      std::filesystem::current_path(empty);
    } else {
      std::filesystem::current_path(bd.parent_path());
    }
    TForm1 form(quietSettings());
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    std::printf("shown\n");
    std::fflush(stdout);
    // No close: the window would save bd.txt.
    std::_Exit(0);
  }
  return 2;
}

// The table of results: every median beside its reference.

std::string formatTime(double seconds) {
  char text[64];
  if (seconds < 1e-6)
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
  else if (seconds < 1)
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

double toSeconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value * 1e-9;
    case benchmark::kMicrosecond:
      return value * 1e-6;
    case benchmark::kMillisecond:
      return value * 1e-3;
    case benchmark::kSecond:
      return value;
  }
  return value;
}

// The first line of a file that begins with `prefix`, after the prefix.
std::string lineOf(const char* file, const std::string& prefix) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "?";
}

// The machine and how busy it was: the figures mean little without it.
std::string machine() {
  std::string model = lineOf("/proc/cpuinfo", "model name");
  model.erase(0, model.find_first_not_of(" \t:"));
  std::string memory = lineOf("/proc/meminfo", "MemTotal:");
  memory.erase(0, memory.find_first_not_of(' '));
  return std::to_string(std::thread::hardware_concurrency()) + " logical CPUs (" + model + "), " + memory +
         " of memory; load average " + lineOf("/proc/loadavg", "").substr(0, 14);
}

class TableReporter : public benchmark::ConsoleReporter {
 public:
  explicit TableReporter(std::string tableFile) : m_tableFile(std::move(tableFile)), m_machineAtStart(machine()) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!single && !median) continue;
      // op/size/mirtal or op/size/plain
      const std::string name = run.run_name.function_name;
      const auto a = name.find('/'), b = name.rfind('/');
      if (a == std::string::npos || a == b) continue;
      Row& row = rowFor(name.substr(0, a), name.substr(a + 1, b - a - 1));
      Side& side = name.substr(b + 1) == "plain" ? row.plain : row.mirtal;
      side.seconds = toSeconds(run.GetAdjustedRealTime(), run.time_unit);
      side.error = run.error_occurred;
      if (!run.report_label.empty()) side.label = run.report_label;
      for (const auto& [key, counter] : run.counters) side.counters[key] = counter.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostringstream out;
    out << "| Operation | Size | Mirtal, median | Reference, median | Ratio | Notes |\n";
    out << "|---|---|---:|---:|---:|---|\n";
    for (const Row& row : m_rows) {
      if (row.op == "memory") continue;
      out << "| " << row.op << " | " << row.size << " | " << cell(row.mirtal) << " | " << cell(row.plain) << " | ";
      if (row.mirtal.seconds > 0 && row.plain.seconds > 0) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.1f×", row.plain.seconds / row.mirtal.seconds);
        out << ratio;
      }
      out << " | " << notes(row) << " |\n";
    }
    bool memoryHeader = false;
    for (const Row& row : m_rows) {
      if (row.op != "memory") continue;
      if (!memoryHeader) {
        out << "\n| Memory, bytes per word beyond the words' own | Size | Mirtal, steady | Mirtal, peak | "
               "Reference, steady | Reference, peak | Words' own bytes per word |\n";
        out << "|---|---|---:|---:|---:|---:|---:|\n";
        memoryHeader = true;
      }
      auto c = [](const Side& s, const char* key) {
        auto it = s.counters.find(key);
        char text[32] = "";
        if (it != s.counters.end()) std::snprintf(text, sizeof text, "%.1f", it->second);
        return std::string(text);
      };
      out << "| loaded base | " << row.size << " | " << c(row.mirtal, "steady_bytes_per_word") << " | "
          << c(row.mirtal, "peak_bytes_per_word") << " | " << c(row.plain, "steady_bytes_per_word") << " | "
          << c(row.plain, "peak_bytes_per_word") << " | " << c(row.mirtal, "word_bytes_per_word") << " |\n";
    }
    out << "\nAt the start: " << m_machineAtStart << ".\nAt the end: " << machine() << ".\n";
    std::cout << "\n" << out.str();
    if (!m_tableFile.empty()) std::ofstream(m_tableFile) << out.str();
  }

 private:
  struct Side {
    double seconds = 0;
    bool error = false;
    std::string label;
    std::map<std::string, double> counters;
  };
  struct Row {
    std::string op, size;
    Side mirtal, plain;
  };
  Row& rowFor(const std::string& op, const std::string& size) {
    for (Row& r : m_rows)
      if (r.op == op && r.size == size) return r;
    m_rows.push_back(Row{op, size, {}, {}});
    return m_rows.back();
  }
  static std::string cell(const Side& s) {
    if (s.error) return "failed";
    return s.seconds > 0 ? formatTime(s.seconds) : "";
  }
  static std::string notes(const Row& row) {
    std::string text = row.mirtal.label;
    if (!row.plain.label.empty() && row.plain.label != row.mirtal.label)
      text += (text.empty() ? "" : "; reference: ") + row.plain.label;
    return text;
  }
  std::string m_tableFile;
  std::string m_machineAtStart;
  std::vector<Row> m_rows;
};

// Registration.

using Body = void (*)(benchmark::State&, std::size_t, bool);

benchmark::internal::Benchmark* add(const std::string& op, std::size_t size, bool plain, bool manualTime,
                                    const std::function<void(benchmark::State&)>& body) {
  const std::string name = op + "/" + sizeName(size) + "/" + (plain ? "plain" : "mirtal");
  auto* b = benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& s) { body(s); });
  if (manualTime) b->UseManualTime();
  return b->Unit(benchmark::kMicrosecond)->ReportAggregatesOnly(true);
}

// Each measurement five times, the median reported. The plain procedures
// that take seconds at a hundred thousand words and more run once a time,
// three times; so does every start of a new process.
void pair(const std::string& op, std::size_t size, Body body) {
  const bool slowPlain = (size == kHunspell || size >= 100000) && (op.rfind("load", 0) == 0 || op == "learn_1MB");
  for (bool plain : {false, true}) {
    auto* b = add(op, size, plain, true, [=](benchmark::State& s) { body(s, size, plain); });
    if (op == "memory")
      b->Iterations(1)->Repetitions(1);
    else if ((plain && slowPlain) || (plain && big(size) && op == "window_startup"))
      b->Iterations(1)->Repetitions(3);
    else if (op == "window_startup")
      b->Iterations(1)->Repetitions(5);
    else if (big(size) && (op.rfind("load", 0) == 0 || op == "learn_1MB"))
      b->Iterations(2)->Repetitions(5);
    else
      b->MinTime(0.1)->Repetitions(5);
  }
}

void registerAll() {
  std::vector<std::size_t> all = sizes();
  if (hunspellWords()) all.push_back(kHunspell);
  for (std::size_t size : all) {
    pair("load_sorted", size, loadSorted);
    pair("load_shuffled", size, loadShuffled);
    pair("save", size, save);
    for (const char* kind : {"early", "late", "none"}) {
      const std::string k = kind;
      for (bool plain : {false, true}) {
        add(std::string("lookup_") + kind, size, plain, false, [=](benchmark::State& s) { lookup(s, size, k, plain); })
            ->UseRealTime()
            ->Repetitions(5);
      }
    }
    pair("learn_1MB", size, learn);
    pair("t9_first_key", size, t9First);
    pair("t9_next_key", size, t9Next);
    pair("window_startup", size, windowStartup);
    pair("window_typed_key", size, [](benchmark::State& s, std::size_t n, bool p) { windowTypedKey(s, n, p, 16); });
    pair("window_t9_first_key", size, windowT9First);
    if (size == kMillion) {
      pair("window_typed_key_in_1MB_text", size,
           [](benchmark::State& s, std::size_t n, bool p) { windowTypedKey(s, n, p, 1 << 20); });
      pair("memory", size, memory);
    }
  }
  for (std::size_t bytes : {std::size_t{1} << 10, std::size_t{1} << 20}) {
    for (bool plain : {false, true}) {
      const std::string size = bytes < (1 << 20) ? "text_1KB" : "text_1MB";
      benchmark::RegisterBenchmark(("current_word/" + size + "/" + (plain ? "plain" : "mirtal")).c_str(),
                                   [=](benchmark::State& s) { currentWord(s, bytes, plain); })
          ->Unit(benchmark::kNanosecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
}

}  // namespace
}  // namespace mirtal::bench

int main(int argc, char** argv) {
  using namespace mirtal::bench;
  std::string tableFile;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--mirtal_child=", 0) == 0) return childMain(argc, argv, arg.substr(15));
    if (arg.rfind("--mirtal_table=", 0) == 0) {
      tableFile = arg.substr(15);
    } else if (arg.rfind("--mirtal_sizes=", 0) == 0) {
      sizes().clear();
      std::istringstream list(arg.substr(15));
      for (std::string item; std::getline(list, item, ',');) sizes().push_back(std::stoul(item));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setDefaultLocale();
  QApplication app(restCount, rest.data());
  benchmark::Initialize(&restCount, rest.data());
  registerAll();
  TableReporter reporter(tableFile);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Windows go while the application still stands; then the files.
  windows().clear();
  datasets().clear();
  runFolderSlot().reset();
  return 0;
}
