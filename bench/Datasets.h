#pragma once
// The data sets of a run, made once a size and kept for the run: the words,
// their bd.txt sorted and shuffled, the base loaded from it and a text to
// learn, in a folder of the run's own.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/Reference.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The locale of the word comparison, fixed so that every run orders alike.
inline constexpr const char* kLocale = "ru";

// A size of 0 stands for the hunspell dictionary.
inline constexpr std::size_t kHunspell = 0;
inline constexpr std::size_t kMillion = 1000000;

inline std::string sizeName(std::size_t size) { return size == kHunspell ? "hunspell" : std::to_string(size); }
inline bool big(std::size_t size) { return size >= kMillion; }

/// Sizes the run covers; --mirtal_sizes shortens it for a quick look.
std::vector<std::size_t>& sizes();

/// The hunspell dictionary's words when it is installed.
const std::optional<std::vector<std::string>>& hunspellWords();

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

/// The data set of a size, made at the first call.
Dataset& dataset(std::size_t size);

/// Removes every data set and the run's folder with their files.
void dropDatasets();

/// The plain procedure's list holding the same words as `base`.
reference::PlainBase plainCopy(const WordBase& base);

// A prefix the lookups search for, and what to say of it in the table.
struct Probe {
  std::string word;
  std::string label;
};

/// Three prefixes, by `kind`: "early", whose first match lies 1% into the
/// base, "late", 99% in, and "none", which matches nothing.
Probe probeFor(const WordBase& base, const std::string& kind);

}  // namespace mirtal::bench
