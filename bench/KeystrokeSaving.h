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
class FrequencyOrder;
class WordBase;
}  // namespace mirtal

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
/// folder holds no fortunes. `rounds`, when given, receives how many
/// fortunes of one file were taken at most.
std::optional<std::string> FortunesText(const std::filesystem::path& folder, std::size_t words,
                                        std::size_t* rounds = nullptr);

/// The text the keystroke rows type, Windows-1251: the file named with
/// --mirtal_text (UTF-8) when there is one, else the fortunes, which must
/// stay within the first fortunes of each file, those the built-in ranks
/// leave out. Nothing, with the reason in `why`, when there is none.
std::optional<std::string> KeystrokeText(std::string& why);

/// The file --mirtal_text names; empty for the fortunes.
std::filesystem::path& keystrokeTextFile();

/// The order of the slots, and the way the typist takes a word.
enum class SlotOrder { Alphabetical, Frequent };
enum class Take { Ctrl, Space };

/// Keys and presses for the words alone typed with the slots.
struct WordsAloneCount {
  std::size_t words = 0;
  std::size_t plainKeys = 0;  // each word's letters and its space
  std::size_t keys = 0;       // with the slots, Ctrl+n one key
  std::size_t presses = 0;    // the same, Ctrl+n two presses
  std::size_t taken = 0;
};

/// Types the words alone (WordsAlone's text: words each followed by one
/// space) as a perfect typist who reads all six slots after every key.
/// Ctrl: the first slot that completes the word is taken with Ctrl+n, which
/// writes the space too; a take that saves no press is not made in the
/// press count. Space (with "выбрать первое слово пробелом"): the space bar
/// takes slot 1 as soon as it is the word; at the word's end a slot 1 that is
/// not the word would be taken by the space, so the typist takes the word's
/// own slot with Ctrl+n, or, when it has none, lets the space take slot 1
/// and mends it (Left, a Backspace for each letter too many, Right, or the
/// word typed again when the take changed its letters). The slots come in
/// base order or from `order` (which counts each word as used once typed,
/// as the window does). With `learn` each word goes into the base once typed.
WordsAloneCount TypeWordsAlone(WordBase& base, std::string_view wordsAlone, SlotOrder slotOrder, Take take, bool learn,
                               FrequencyOrder* order);

/// The rows of both orders and both takes on the words alone: base (empty
/// or starter) and learning as the table's rows. Writes them tab-separated
/// to `tsvFile` (with a header) unless empty, and as a Markdown table
/// appended to `tableFile` unless empty; prints the table. Gives false, with
/// the reason printed, when the text or the starter base is missing.
bool writeOrderRows(const std::string& tsvFile, const std::string& tableFile);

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
