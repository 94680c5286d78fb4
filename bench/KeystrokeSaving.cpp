#include "bench/KeystrokeSaving.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "bench/Datasets.h"
#include "bench/StarterBase.h"
#include "completion/Acceptance.h"
#include "completion/Completion.h"
#include "completion/FrequencyOrder.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/Learning.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

// Enough text for the saving to settle to a per cent, read in a minute.
constexpr std::size_t kTextWords = 20000;
constexpr std::size_t kFirstWords = 1000;  // as the table's heading says

bool endsToken(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool isWord(std::string_view token) { return !WordOfToken(token).empty(); }

enum class After { Space, LineBreak };

// The keys one token costs with the slots. The separator after it is counted
// apart, for both sides; where the acceptance's space stands for it, that
// key is credited back here. `typedBefore` is the text up to the token: the
// current word is read from it by the program's own function.
std::size_t tokenKeys(const WordBase& base, std::string_view typedBefore, std::string_view token, After after,
                      bool& taken) {
  taken = false;
  // The marks after a word are typed after it: the slot holds the word only.
  std::size_t wordEnd = token.size();
  while (wordEnd > 0 && isPunctuation(token[wordEnd - 1])) --wordEnd;
  const std::string_view word = token.substr(0, wordEnd);
  const bool spaceFits = wordEnd == token.size() && after == After::Space;
  // After the letters typed: Ctrl+n, whose space is the one after the word
  // (credited back), or else is taken back by a Backspace before the marks
  // and the separator are typed.
  const std::size_t afterLetters = spaceFits ? 0 : 2 + (token.size() - wordEnd);
  // CurrentWordOf stops at the separator before the token, looking back two
  // bytes at most (CR LF), so that much of the text before it is enough.
  std::string typed(typedBefore.substr(typedBefore.size() - std::min<std::size_t>(2, typedBefore.size())));
  for (std::size_t length = 1; length < wordEnd; ++length) {
    const std::size_t keys = length + afterLetters;
    if (keys >= token.size()) break;
    typed += token[length - 1];
    const std::string_view current = CurrentWordOf(typed);
    for (const std::string& slot : LookupSuggestions(base, current)) {
      if (slot.empty()) continue;
      if (std::string(current) + AcceptanceText(slot, current.size(), " ") == std::string(word) + ' ') {
        taken = true;
        return keys;
      }
    }
  }
  return token.size();
}

// Trims, makes each run of spaces and tabs one space.
std::string tidyLine(std::string_view line) {
  std::string out;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c != '\r') {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An author line: "-- name" after blanks.
bool isByLine(std::string_view line) {
  const auto start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line.substr(start).starts_with("--");
}

// The fortunes of one file, each in Windows-1251 lines joined by CR LF and
// ended by one.
std::vector<std::string> fortunesOf(const std::string& fileBytes) {
  std::vector<std::string> all;
  std::istringstream in(fileBytes);
  std::string fortune, pendingBreaks;
  auto finish = [&] {
    if (!fortune.empty()) all.push_back(fortune + "\r\n");
    fortune.clear();
    pendingBreaks.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line == "%" || line == "%\r") {
      finish();
      continue;
    }
    if (isByLine(line)) continue;
    const std::string tidy = tidyLine(test::w(line));
    // Empty lines inside a fortune stay; those at its ends go.
    if (tidy.empty()) {
      if (!fortune.empty()) pendingBreaks += "\r\n";
      continue;
    }
    if (!fortune.empty()) fortune += "\r\n" + pendingBreaks;
    pendingBreaks.clear();
    fortune += tidy;
  }
  finish();
  return all;
}

std::size_t wordsIn(std::string_view text) {
  std::size_t n = 0;
  for (std::string_view token : SplitOnSpaces(text)) n += isWord(token) ? 1 : 0;
  return n;
}

struct TableRow {
  TypingRow row;
  std::string skipped;
  TypingResult result;
  TypingResult wordsAlone;
};

std::vector<TableRow>& tableRows() {
  static std::vector<TableRow> rows;
  return rows;
}

const char* baseName(TypingRow row) { return row == TypingRow::EmptyLearning ? "empty" : "starter"; }

bool learns(TypingRow row) { return row != TypingRow::Starter; }

std::string percent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", fraction * 100);
  return text;
}

}  // namespace

double KeystrokeCount::saving() const {
  return plainKeys == 0 ? 0 : 1.0 - static_cast<double>(slotKeys) / static_cast<double>(plainKeys);
}

TypingResult TypeWithSlots(WordBase& base, std::string_view text, bool learn, std::size_t firstWords) {
  TypingResult result;
  KeystrokeCount& count = result.whole;
  std::size_t i = 0;
  while (i < text.size()) {
    if (endsToken(text[i])) {
      // A space is a key; CR LF is one, Enter.
      const std::size_t step = text.substr(i).starts_with("\r\n") ? 2 : 1;
      ++count.plainKeys;
      ++count.slotKeys;
      i += step;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !endsToken(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    // At the very end of the text the acceptance's space would be taken back
    // as before a line break.
    const After after = end < text.size() && text[end] == ' ' ? After::Space : After::LineBreak;
    bool taken = false;
    const std::size_t keys = tokenKeys(base, text.substr(0, i), token, after, taken);
    count.plainKeys += token.size();
    count.slotKeys += keys;
    count.taken += taken ? 1 : 0;
    if (learn) LearnWords(base, token);
    if (isWord(token) && ++count.words == firstWords) result.first = count;
    i = end;
  }
  if (count.words < firstWords) result.first = count;
  return result;
}

std::string WordsAlone(std::string_view text) {
  std::string out;
  for (std::string_view token : SplitOnSpaces(text)) {
    while (!token.empty() && isPunctuation(token.front())) token.remove_prefix(1);
    while (!token.empty() && isPunctuation(token.back())) token.remove_suffix(1);
    if (!token.empty()) (out += token) += ' ';
  }
  return out;
}

std::filesystem::path fortunesFolder() { return "/usr/share/games/fortunes/ru"; }

std::optional<std::string> FortunesText(const std::filesystem::path& folder, std::size_t words, std::size_t* rounds) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  // .dat files are indexes. The .u8 names are links to the same files,
  // which Wine shows as files of their own: a file read already is skipped.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_symlink() || !entry.is_regular_file() || entry.path().extension() == ".dat") continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::string>> fortunes;
  std::set<std::string> seen;
  for (const auto& file : files) {
    const auto [bytes, isNew] = seen.insert(test::fileBytes(file));
    if (isNew) fortunes.push_back(fortunesOf(*bytes));
  }
  std::string text;
  std::size_t count = 0, taken = 0;
  // One fortune of each file in turn: many topics rather than one author's.
  for (std::size_t k = 0; count < words; ++k) {
    bool any = false;
    for (const auto& list : fortunes) {
      if (k >= list.size() || count >= words) continue;
      any = true;
      text += list[k];
      count += wordsIn(list[k]);
      taken = k + 1;
    }
    if (!any) break;
  }
  if (rounds != nullptr) *rounds = taken;
  if (text.empty()) return std::nullopt;
  return text;
}

std::filesystem::path& keystrokeTextFile() {
  static std::filesystem::path file;
  return file;
}

std::optional<std::string> KeystrokeText(std::string& why) {
  if (!keystrokeTextFile().empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(keystrokeTextFile(), ec)) {
      why = "no text file " + keystrokeTextFile().string();
      return std::nullopt;
    }
    return test::w(test::fileBytes(keystrokeTextFile()));
  }
  std::size_t rounds = 0;
  auto text = FortunesText(fortunesFolder(), kTextWords, &rounds);
  if (!text) {
    why = "no fortunes in " + fortunesFolder().string() + " (package fortunes-ru)";
    return std::nullopt;
  }
  // The built-in ranks were counted on the fortunes after these: a text
  // reaching them would be measured with ranks made from itself.
  if (rounds > MIRTAL_BENCH_FORTUNES) {
    why = "the text takes " + std::to_string(rounds) + " fortunes of a file, more than the " +
          std::to_string(MIRTAL_BENCH_FORTUNES) + " the built-in ranks leave out";
    return std::nullopt;
  }
  return text;
}

void keystrokeSaving(benchmark::State& state, TypingRow row) {
  TableRow entry{row, {}, {}, {}};
  const auto text = KeystrokeText(entry.skipped);
  if (entry.skipped.empty() && row != TypingRow::EmptyLearning) {
    if (const auto missing = starterMissing()) entry.skipped = *missing;
  }
  if (!entry.skipped.empty()) {
    state.SkipWithError(entry.skipped.c_str());
    tableRows().push_back(entry);
    return;
  }
  const std::string words = WordsAlone(*text);
  for (auto _ : state) {
    for (auto [typed, result] : {std::pair{std::string_view(*text), &entry.result}, {words, &entry.wordsAlone}}) {
      WordBase base(kLocale);
      if (row != TypingRow::EmptyLearning) base.load(starterFile());
      *result = TypeWithSlots(base, typed, learns(row), kFirstWords);
    }
  }
  const KeystrokeCount& c = entry.result.whole;
  state.counters["words"] = static_cast<double>(c.words);
  state.counters["saved_pct"] = c.saving() * 100;
  state.counters["saved_first_pct"] = entry.result.first.saving() * 100;
  state.counters["taken"] = static_cast<double>(c.taken);
  state.counters["words_alone_saved_pct"] = entry.wordsAlone.whole.saving() * 100;
  state.counters["words_alone_saved_first_pct"] = entry.wordsAlone.first.saving() * 100;
  tableRows().push_back(entry);
}

void writeKeystrokeTable(const std::string& tableFile) {
  if (tableRows().empty()) return;
  std::ostringstream out;
  out << "\n| Keystroke saving | Learning as it goes | Words | Keys without the slots | Keys with the slots | "
         "Saved | Saved in the first 1,000 words | Words taken from a slot | Words alone: saved | "
         "Words alone: saved in the first 1,000 |\n";
  out << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const TableRow& r : tableRows()) {
    out << "| " << baseName(r.row) << " base | " << (learns(r.row) ? "yes" : "no") << " | ";
    if (!r.skipped.empty()) {
      out << "skipped: " << r.skipped << " |  |  |  |  |  |  |  |\n";
      continue;
    }
    const KeystrokeCount& c = r.result.whole;
    out << c.words << " | " << c.plainKeys << " | " << c.slotKeys << " | " << percent(c.saving()) << " | "
        << percent(r.result.first.saving()) << " | " << c.taken << " | " << percent(r.wordsAlone.whole.saving())
        << " | " << percent(r.wordsAlone.first.saving()) << " |\n";
  }
  std::cout << out.str();
  if (!tableFile.empty()) std::ofstream(tableFile, std::ios::app) << out.str();
}

namespace {

// The text a take writes over the letters typed, as the window writes it.
std::string takenText(std::string_view slot, std::string_view typed, SlotOrder order) {
  if (order == SlotOrder::Frequent && TypedLettersNeedCapitals(slot, typed)) return std::string(slot);
  return std::string(typed) + RestOfSlot(slot, typed.size());
}

}  // namespace

WordsAloneCount TypeWordsAlone(WordBase& base, std::string_view wordsAlone, SlotOrder slotOrder, Take take, bool learn,
                               FrequencyOrder* order) {
  WordsAloneCount count;
  for (std::string_view word : SplitOnSpaces(wordsAlone)) {
    ++count.words;
    const std::size_t plain = word.size() + 1;
    count.plainKeys += plain;
    std::size_t keys = plain, presses = plain;
    bool taken = false;
    for (std::size_t length = 1; length <= word.size() && !taken; ++length) {
      const std::string_view typed = word.substr(0, length);
      const SuggestionSlots slots =
          slotOrder == SlotOrder::Frequent ? order->lookup(base, typed) : LookupSuggestions(base, typed);
      auto slotOf = [&]() -> int {
        for (std::size_t k = 0; k < slots.size(); ++k)
          if (!slots[k].empty() && takenText(slots[k], typed, slotOrder) == word) return static_cast<int>(k);
        return -1;
      };
      if (take == Take::Ctrl) {
        if (length == word.size()) break;
        if (slotOf() < 0) continue;
        // Ctrl+n writes the rest and the space.
        keys = length + 1;
        presses = std::min(length + 2, plain);
        taken = true;
        continue;
      }
      const bool slotOneIsWord = !slots[0].empty() && takenText(slots[0], typed, slotOrder) == word;
      if (length < word.size()) {
        if (!slotOneIsWord) continue;
        keys = presses = length + 1;  // the space takes it
        taken = true;
        continue;
      }
      // The whole word typed: its space would take slot 1.
      if (slots[0].empty() || slotOneIsWord) break;
      if (slotOf() >= 0) {
        keys = plain;
        presses = plain + 1;
      } else if (TypedLettersNeedCapitals(slots[0], typed) && slotOrder == SlotOrder::Frequent) {
        // The take rewrote the letters: all of it goes, the word is typed again.
        keys = presses = plain + 1 + slots[0].size() + word.size() + 1;
      } else {
        keys = presses = plain + 1 + (slots[0].size() - word.size()) + 1;
      }
    }
    count.keys += keys;
    count.presses += presses;
    count.taken += taken ? 1 : 0;
    if (order != nullptr) order->countUse(WordOfToken(word));
    if (learn) LearnWords(base, word);
  }
  return count;
}

bool writeOrderRows(const std::string& tsvFile, const std::string& tableFile) {
  std::string why;
  const auto text = KeystrokeText(why);
  if (!text) {
    std::cerr << "keystroke rows: " << why << "\n";
    return false;
  }
  if (const auto missing = starterMissing()) {
    std::cerr << "keystroke rows: " << *missing << "\n";
    return false;
  }
  const std::string words = WordsAlone(*text);
  std::ostringstream tsv, table;
  tsv << "base\torder\tlearning\ttake\twords\tsaved_keys_percent\tsaved_presses_percent\n";
  table << "\n| Words alone | Order | Learning as it goes | Take | Words | Keys without the slots | Keys | Saved "
           "(Ctrl+n one key) | Presses | Saved (Ctrl+n two presses) | Words taken |\n";
  table << "|---|---|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
  auto pct = [](std::size_t part, std::size_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  whole == 0 ? 0.0 : 100.0 * (1.0 - static_cast<double>(part) / static_cast<double>(whole)));
    return std::string(text);
  };
  for (auto [starter, learn] : {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
    for (SlotOrder slotOrder : {SlotOrder::Alphabetical, SlotOrder::Frequent}) {
      for (Take take : {Take::Ctrl, Take::Space}) {
        WordBase base(kLocale);
        if (starter) base.load(starterFile());
        FrequencyOrder order;
        const WordsAloneCount c = TypeWordsAlone(base, words, slotOrder, take, learn, &order);
        const char* orderName = slotOrder == SlotOrder::Frequent ? "frequent" : "alphabetical";
        const char* takeName = take == Take::Ctrl ? "ctrl" : "space";
        tsv << (starter ? "starter" : "empty") << '\t' << orderName << '\t' << (learn ? "yes" : "no") << '\t'
            << takeName << '\t' << c.words << '\t' << pct(c.keys, c.plainKeys) << '\t' << pct(c.presses, c.plainKeys)
            << '\n';
        table << "| " << (starter ? "starter" : "empty") << " base | " << orderName << " | " << (learn ? "yes" : "no")
              << " | " << (take == Take::Ctrl ? "Ctrl+n" : "space bar") << " | " << c.words << " | " << c.plainKeys
              << " | " << c.keys << " | " << pct(c.keys, c.plainKeys) << " % | " << c.presses << " | "
              << pct(c.presses, c.plainKeys) << " % | " << c.taken << " |\n";
      }
    }
  }
  std::cout << table.str();
  if (!tsvFile.empty()) std::ofstream(tsvFile, std::ios::binary) << tsv.str();
  if (!tableFile.empty()) std::ofstream(tableFile, std::ios::app) << table.str();
  return true;
}

}  // namespace mirtal::bench
