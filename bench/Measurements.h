#pragma once
// The measurements, each as Mirtal does it or, with `plain`, as the plain
// procedure does; registered by MirtalBench.cpp under their operation's
// name. CoreMeasurements.cpp holds the core's, WindowMeasurements.cpp the
// window's, offscreen.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace mirtal::bench {

void loadSorted(benchmark::State& state, std::size_t size, bool plain);
void loadShuffled(benchmark::State& state, std::size_t size, bool plain);
void save(benchmark::State& state, std::size_t size, bool plain);
/// `kind` is a probe's kind, see probeFor().
void lookup(benchmark::State& state, std::size_t size, const std::string& kind, bool plain);
/// The frequency order's lookup on the data set with the ranked words added;
/// `plain` times the alphabetical lookup on that same base. `kind` is a
/// probe's kind or "one_letter".
void lookupFrequent(benchmark::State& state, std::size_t size, const std::string& kind, bool plain);
void currentWord(benchmark::State& state, std::size_t textBytes, bool plain);
void learn(benchmark::State& state, std::size_t size, bool plain);
void learnAndSave(benchmark::State& state, std::size_t size, bool plain);
void t9First(benchmark::State& state, std::size_t size, bool plain);
void t9Next(benchmark::State& state, std::size_t size, bool plain);
/// A new process that loads bd.txt (see the child's "memory" mode).
void memory(benchmark::State& state, std::size_t size, bool plain);

/// A new process up to its window shown (see the child's "startup" mode).
void windowStartup(benchmark::State& state, std::size_t size, bool plain);
/// A typed key in a text of `textBytes` to the six slots painted.
void windowTypedKey(benchmark::State& state, std::size_t size, bool plain, std::size_t textBytes);
/// A typed key whose prefix brings a word of 1 MB into the slots.
void windowTypedKeyLongWord(benchmark::State& state, std::size_t size, bool plain);
void windowT9First(benchmark::State& state, std::size_t size, bool plain);
/// Closing the window (which saves bd.txt): unchanged since it was opened,
/// or with a word learned and not yet saved.
void windowClose(benchmark::State& state, std::size_t size, bool plain, bool learned);

// The same on a given bd.txt (the starter base after a year of learning),
// the windows' folders made in `folder`.
void windowStartupOn(benchmark::State& state, const std::filesystem::path& bd, bool plain);
void windowCloseOn(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                   bool plain, bool learned);
/// The base's share of opening the window: opened with bd.txt less opened
/// without, each iteration both; plain, the plain procedure's load alone.
void windowOpenBaseShare(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                         bool plain);
/// A click on the learning button, which learns the text box's `page` and a
/// word new to the base and saves bd.txt, up to the click handled.
void windowLearningClick(benchmark::State& state, const std::filesystem::path& bd, const std::filesystem::path& folder,
                         const std::string& page);

/// Closes the window the window measurements keep open, while the
/// application still stands.
void closeWindows();

}  // namespace mirtal::bench
