#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/Datasets.h"
#include "bench/Measurements.h"
#include "bench/System.h"
#include "completion/Completion.h"
#include "completion/FrequencyOrder.h"
#include "t9/T9.h"
#include "tests/Reference.h"
#include "tests/TestText.h"
#include "wordbase/Learning.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

using reference::PlainBase;
using test::lettersOf;

// Times loading `file` into a new, empty base of either kind, each iteration.
template <class Base>
void timeLoads(benchmark::State& state, const std::filesystem::path& file) {
  for (auto _ : state) {
    auto base = std::make_unique<Base>(kLocale);
    const auto start = Clock::now();
    base->load(file);
    state.SetIterationTime(secondsSince(start));
  }
}

void timeLoads(benchmark::State& state, const std::filesystem::path& file, bool plain) {
  if (plain)
    timeLoads<PlainBase>(state, file);
  else
    timeLoads<WordBase>(state, file);
}

}  // namespace

void loadSorted(benchmark::State& state, std::size_t size, bool plain) {
  timeLoads(state, dataset(size).sortedFile, plain);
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
  timeLoads(state, d.shuffledFile, plain);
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
    // Once untimed, on no file, so that no save below merges the words of
    // the repetition before.
    std::filesystem::remove(file);
    base.save(file);
    std::size_t learned = 0;
    for (auto _ : state) {
      // A save of a base its file already holds writes nothing: one word
      // more makes each a whole write, as after a learning.
      base.add("\xFF\xFF\xFF" + std::to_string(learned++));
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

void lookupFrequent(benchmark::State& state, std::size_t size, const std::string& kind, bool plain) {
  Dataset& d = dataset(size);
  // The data set's words and every ranked word, as a user's base holds both:
  // the ranks then have words to find. Made once a size.
  static std::map<std::size_t, std::unique_ptr<WordBase>> withRanked;
  auto& base = withRanked[size];
  static const FrequencyOrder ranks;
  if (!base) {
    base = std::make_unique<WordBase>(kLocale);
    base->load(d.sortedFile);
    std::vector<std::string> ranked;
    const std::string_view text = BuiltInRankText();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      ranked.emplace_back(text.substr(at, end - at));
      at = end + 1;
    }
    base->addMany(ranked);
  }
  // One letter is the most the ranks can hold for a prefix.
  const std::string word = kind == "one_letter" ? std::string("\xEF") : probeFor(*base, kind).word;  // п
  FrequencyOrder order;
  benchmark::DoNotOptimize(order.lookup(*base, word));  // the base's words of these letters looked up once
  for (auto _ : state) {
    if (plain)
      benchmark::DoNotOptimize(LookupSuggestions(*base, word));
    else
      benchmark::DoNotOptimize(order.lookup(*base, word));
  }
  state.SetLabel(plain ? "alphabetical, same base" : kind);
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

namespace {

// The learning button's path: learning with the list of the words added
// (the note under the count shows them), and with `save`, the save of
// bd.txt that follows it; beside the plain procedure and a whole rewrite.
void timeLearning(benchmark::State& state, std::size_t size, bool plain, bool save) {
  Dataset& d = dataset(size);
  const std::filesystem::path saved = d.folder / "learned-bd.txt";
  std::size_t added = 0;
  for (auto _ : state) {
    if (plain) {
      PlainBase base = plainCopy(*d.base);
      const auto start = Clock::now();
      added = reference::Learn(base, d.text);
      if (save) base.save(saved);
      state.SetIterationTime(secondsSince(start));
    } else {
      // Saved over a copy of the file it was read from, as the window saves.
      if (save) std::filesystem::copy_file(d.sortedFile, saved, std::filesystem::copy_options::overwrite_existing);
      WordBase base(kLocale);
      base.load(save ? saved : d.sortedFile);
      std::vector<std::string> words;
      const auto start = Clock::now();
      added = LearnWords(base, d.text, &words);
      if (save) base.save(saved);
      state.SetIterationTime(secondsSince(start));
      if (words.size() != added) state.SkipWithError("the list of added words is not as long as the count");
    }
  }
  std::filesystem::remove(saved);
  state.SetLabel(std::to_string(added) + " words added" + (save ? ", bd.txt saved" : ""));
}

}  // namespace

void learn(benchmark::State& state, std::size_t size, bool plain) { timeLearning(state, size, plain, false); }

void learnAndSave(benchmark::State& state, std::size_t size, bool plain) { timeLearning(state, size, plain, true); }

namespace {

// Times key 5 (мноп) pressed on `before`, each iteration from that state.
void timeT9Key(benchmark::State& state, const WordBase& base, const T9State& before, bool plain) {
  std::size_t found = 0;
  for (auto _ : state) {
    T9State t9 = before;
    const auto start = Clock::now();
    if (plain)
      reference::T9Key(t9, '5', lettersOf('5'), base);
    else
      ApplyT9Key(t9, '5', lettersOf('5'), base);
    state.SetIterationTime(secondsSince(start));
    found = t9.candidates.size();
  }
  state.SetLabel(std::to_string(found) + " candidates");
}

}  // namespace

// The T9 measurements press 5 first, as many words begin with one of its
// letters, then 5 again (о is in it).
void t9First(benchmark::State& state, std::size_t size, bool plain) {
  timeT9Key(state, *dataset(size).base, T9State{}, plain);
}

void t9Next(benchmark::State& state, std::size_t size, bool plain) {
  Dataset& d = dataset(size);
  T9State afterFirst;
  ApplyT9Key(afterFirst, '5', lettersOf('5'), *d.base);
  timeT9Key(state, *d.base, afterFirst, plain);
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

}  // namespace mirtal::bench
