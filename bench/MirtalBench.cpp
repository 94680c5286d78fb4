// mirtal_bench: every operation that must stay instant at a million words,
// each measured beside the plain procedure it replaces, with the ratio.
// Run by hand (see bench/RESULTS.md); ctest never runs it. This file holds
// the child processes' side, the registrations and the program's start.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "bench/BenchData.h"
#include "bench/Datasets.h"
#include "bench/KeystrokeSaving.h"
#include "bench/Measurements.h"
#include "bench/StarterBase.h"
#include "bench/System.h"
#include "bench/TableReporter.h"
#include "completion/FrequencyOrder.h"
#include "tests/QuietSettings.h"
#include "tests/Reference.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

using reference::PlainBase;
using test::quietSiteSettings;

// The child processes' side: what runChild() starts this program again for.

int childMain(int argc, char** argv, const std::string& mode) {
  setDefaultLocale(kLocale);
  if (argc < 4) return 2;
  const std::filesystem::path bd = argv[2];
  const bool plain = std::string(argv[3]) == "plain";
  if (mode == "memory") {
    // The words stay in memory until the numbers are read.
    std::optional<PlainBase> plainBase;
    std::optional<WordBase> base;
    const long before = memoryKb().resident;
    // Counting the peak from here on.
    startPeak();
    if (plain) {
      plainBase.emplace(kLocale);
      plainBase->load(bd);
    } else {
      base.emplace(kLocale);
      base->load(bd);
    }
    const MemoryKb after = memoryKb();
    std::printf("%ld %ld %ld\n", before, after.resident, after.peak);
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
    TForm1 form(quietSiteSettings());
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    std::printf("shown\n");
    std::fflush(stdout);
    // No close: the window would save bd.txt.
    std::_Exit(0);
  }
  return 2;
}

// Registration.

using Body = void (*)(benchmark::State&, std::size_t, bool);

benchmark::internal::Benchmark* add(const std::string& op, const std::string& size, bool plain, bool manualTime,
                                    const std::function<void(benchmark::State&)>& body) {
  const std::string name = op + "/" + size + "/" + (plain ? "plain" : "mirtal");
  auto* b = benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& s) { body(s); });
  if (manualTime) b->UseManualTime();
  return b->Unit(benchmark::kMicrosecond)->ReportAggregatesOnly(true);
}

// Each measurement five times, the median reported. The plain procedures
// that take seconds at a hundred thousand words and more run once a time,
// three times; so does every start of a new process.
void pair(const std::string& op, std::size_t size, Body body) {
  const bool slowPlain =
      (size == kHunspell || size >= 100000) && (op.rfind("load", 0) == 0 || op.rfind("learn_1MB", 0) == 0);
  for (bool plain : {false, true}) {
    auto* b = add(op, sizeName(size), plain, true, [=](benchmark::State& s) { body(s, size, plain); });
    if (op == "memory")
      b->Iterations(1)->Repetitions(1);
    else if ((plain && slowPlain) || (plain && big(size) && op == "window_startup"))
      b->Iterations(1)->Repetitions(3);
    else if (op == "window_startup" || op.rfind("window_close", 0) == 0)
      b->Iterations(1)->Repetitions(5);
    else if (big(size) && (op.rfind("load", 0) == 0 || op.rfind("learn_1MB", 0) == 0))
      b->Iterations(2)->Repetitions(5);
    else
      b->MinTime(0.1)->Repetitions(5);
  }
}

// The starter base after a year of learning, or a skip saying why not.
void onStarterYear(benchmark::State& state, const std::function<void(const StarterYear&)>& body) {
  if (const auto missing = starterMissing()) {
    state.SkipWithError(missing->c_str());
    return;
  }
  body(starterYear());
}

// The keystroke saving, once a row; its own table (the reporter takes no
// name without a size and a side). Then the window's busy times with the
// starter base after a year of learning, each once a repetition.
bool& orderRowsWanted() {
  static bool wanted = false;
  return wanted;
}

void registerStarter() {
  for (auto [name, row] :
       {std::pair{"empty_learning", TypingRow::EmptyLearning}, std::pair{"starter", TypingRow::Starter},
        std::pair{"starter_learning", TypingRow::StarterLearning}}) {
    const TypingRow r = row;
    benchmark::RegisterBenchmark((std::string("keystroke_saving/") + name).c_str(),
                                 [r](benchmark::State& s) { keystrokeSaving(s, r); })
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kSecond);
  }
  // Both orders and both takes on the words alone: their own table.
  benchmark::RegisterBenchmark("keystroke_saving/orders_and_takes",
                               [](benchmark::State& s) {
                                 for (auto _ : s) orderRowsWanted() = true;
                               })
      ->Iterations(1)
      ->Repetitions(1);
  const std::string size = "starter_year";
  for (bool plain : {false, true}) {
    add("window_startup", size, plain, true,
        [=](benchmark::State& s) {
          onStarterYear(s, [&](const StarterYear& y) { windowStartupOn(s, y.bdFile, plain); });
        })
        ->Iterations(1)
        ->Repetitions(plain ? 3 : 5);
    add("window_open_base_share", size, plain, true,
        [=](benchmark::State& s) {
          onStarterYear(s, [&](const StarterYear& y) { windowOpenBaseShare(s, y.bdFile, y.folder, plain); });
        })
        ->Iterations(3)
        ->Repetitions(5);
  }
  add("window_learning_click", size, false, true,
      [](benchmark::State& s) {
        onStarterYear(
            s, [&](const StarterYear& y) { windowLearningClick(s, y.bdFile, y.folder, MakeText(y.learned, 2048, 8)); });
      })
      ->Iterations(2)
      ->Repetitions(5);
  for (bool learned : {false, true}) {
    for (bool plain : {false, true}) {
      add(learned ? "window_close_after_learning" : "window_close_unchanged", size, plain, true,
          [=](benchmark::State& s) {
            onStarterYear(s, [&](const StarterYear& y) { windowCloseOn(s, y.bdFile, y.folder, plain, learned); });
          })
          ->Iterations(1)
          ->Repetitions(5);
    }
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
        add(std::string("lookup_") + kind, sizeName(size), plain, false,
            [=](benchmark::State& s) { lookup(s, size, k, plain); })
            ->UseRealTime()
            ->Repetitions(5);
      }
    }
    for (const char* kind : {"one_letter", "early", "late", "none"}) {
      const std::string k = kind;
      for (bool plain : {false, true}) {
        add(std::string("lookup_frequent_") + kind, sizeName(size), plain, false,
            [=](benchmark::State& s) { lookupFrequent(s, size, k, plain); })
            ->UseRealTime()
            ->Repetitions(5);
      }
    }
    pair("learn_1MB", size, learn);
    if (big(size)) pair("learn_1MB_and_save", size, learnAndSave);
    pair("t9_first_key", size, t9First);
    pair("t9_next_key", size, t9Next);
    pair("window_startup", size, windowStartup);
    pair("window_typed_key", size, [](benchmark::State& s, std::size_t n, bool p) { windowTypedKey(s, n, p, 16); });
    pair("window_t9_first_key", size, windowT9First);
    if (size == kMillion) {
      pair("window_typed_key_in_1MB_text", size,
           [](benchmark::State& s, std::size_t n, bool p) { windowTypedKey(s, n, p, 1 << 20); });
      pair("memory", size, memory);
      pair("window_typed_key_1MB_word", size, windowTypedKeyLongWord);
      pair("window_close_unchanged", size,
           [](benchmark::State& s, std::size_t n, bool p) { windowClose(s, n, p, false); });
      pair("window_close_after_learning", size,
           [](benchmark::State& s, std::size_t n, bool p) { windowClose(s, n, p, true); });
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
  // What the frequency order costs the window, whatever the base: at its
  // start (the table copied), and at the first use of the ranks (indexed).
  for (bool used : {false, true}) {
    benchmark::RegisterBenchmark(used ? "frequency_order_first_use" : "frequency_order_start",
                                 [used](benchmark::State& s) {
                                   for (auto _ : s) {
                                     FrequencyOrder order;
                                     if (used) benchmark::DoNotOptimize(order.rankedCount());
                                     benchmark::DoNotOptimize(order);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  registerStarter();
}

}  // namespace
}  // namespace mirtal::bench

int main(int argc, char** argv) {
  using namespace mirtal::bench;
  std::string tableFile, tsvFile;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--mirtal_child=", 0) == 0) return childMain(argc, argv, arg.substr(15));
    if (arg.rfind("--mirtal_table=", 0) == 0) {
      tableFile = arg.substr(15);
    } else if (arg.rfind("--mirtal_text=", 0) == 0) {
      keystrokeTextFile() = arg.substr(14);
    } else if (arg.rfind("--mirtal_keystrokes_tsv=", 0) == 0) {
      tsvFile = arg.substr(24);
    } else if (arg.rfind("--mirtal_starter=", 0) == 0) {
      starterFile() = arg.substr(17);
    } else if (arg.rfind("--mirtal_platform=", 0) == 0) {
      // Children inherit it: their windows open on the same platform.
      qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(arg.substr(18)));
    } else if (arg.rfind("--mirtal_sizes=", 0) == 0) {
      sizes().clear();
      std::istringstream list(arg.substr(15));
      for (std::string item; std::getline(list, item, ',');) sizes().push_back(std::stoul(item));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  setDefaultLocale(kLocale);
  // The keystroke rows alone: no timing runs at all.
  if (!tsvFile.empty()) {
    const bool written = writeOrderRows(tsvFile, tableFile);
    dropStarterData();
    return written ? 0 : 1;
  }
  QApplication app(restCount, rest.data());
  benchmark::Initialize(&restCount, rest.data());
  registerAll();
  TableReporter reporter(tableFile);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  writeKeystrokeTable(tableFile);
  if (orderRowsWanted()) writeOrderRows({}, tableFile);
  // Windows go while the application still stands; then the files.
  closeWindows();
  dropDatasets();
  dropStarterData();
  return 0;
}
