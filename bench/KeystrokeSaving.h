#pragma once
// Keystroke saving: a real Russian text typed key by key with the six slots,
// counted beside the same text typed without them; and the table of it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirtal {
class WordBase;
}

namespace mirtal::bench {

/// Keys pressed for a text. A character is a key (Shift is not counted), a
/// line break is one (Enter), Ctrl+n is one, and so is Backspace.
struct KeystrokeCount {
  std::size_t words = 0;      // tokens that give a word, as learning finds them
  std::size_t plainKeys = 0;  // without the slots
  std::size_t slotKeys = 0;   // with them
  std::size_t taken = 0;      // words taken from a slot
  double saving() const;
};

struct TypingResult {
  KeystrokeCount whole;
  KeystrokeCount first;  // up to and including word number `firstWords`
};

/// Types `text` (Windows-1251, CR LF line ends) into the text box of a
/// window whose base is `base`. After each key of a word the slots are those
/// LookupSuggestions gives for CurrentWordOf the text so far; the first slot
/// whose Ctrl+n would complete the word exactly (the word without the marks
/// after it) is taken, when that saves keys. Ctrl+n inserts the slot's rest
/// and a space: before a mark or a line break that space costs a Backspace.
/// With `learn`, each token goes into the base as soon as it is typed, as
/// the learning button learns it.
TypingResult TypeWithSlots(WordBase& base, std::string_view text, bool learn, std::size_t firstWords);

/// The same words typed alone: each word of `text` with the punctuation at
/// its ends taken off (its case kept), followed by one space. Typed with the
/// slots, a Ctrl+n then always gives the space wanted: the count without
/// the marks' keys and the Backspaces they cost after a Ctrl+n, as a word
/// list measures prediction.
std::string WordsAlone(std::string_view text);

/// The folder of the Russian fortunes of the fortunes-ru package.
std::filesystem::path fortunesFolder();

/// About `words` words of the fortunes in `folder` (UTF-8 files), in
/// Windows-1251 with CR LF: the first fortune of each file in name order,
/// then the second of each and so on, until the count is reached. Their
/// "-- author" lines are left out, runs of spaces and tabs become one space,
/// lines are trimmed; each fortune ends with a line break. Nothing when the
/// folder holds no fortunes.
std::optional<std::string> FortunesText(const std::filesystem::path& folder, std::size_t words);

/// The rows of the keystroke table: the base the typist starts with, and
/// whether it learns as the text goes.
enum class TypingRow { EmptyLearning, Starter, StarterLearning };

/// Types the fortunes once with the row's base, keeps the counts for the
/// table and gives them as counters. Skips with the reason when the
/// fortunes or the starter base are missing.
void keystrokeSaving(benchmark::State& state, TypingRow row);

/// The keystroke table of the rows run, in Markdown: printed, and appended to
/// `tableFile` unless empty. Nothing when no row ran.
void writeKeystrokeTable(const std::string& tableFile);

}  // namespace mirtal::bench
