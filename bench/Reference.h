#pragma once
// The plain procedures the benchmark measures the program against: what the
// word base, the lookup, learning and the T9 filter do, done the obvious way,
// with no index and no batch. Their results are the program's; only their
// cost differs.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "completion/Completion.h"
#include "t9/T9.h"
#include "wordbase/Collation.h"

namespace mirtal {
class WordBase;
}

namespace mirtal::bench {

/// A sorted list of words: one locale comparison per step of a binary
/// search, one insertion into the list per new word.
class PlainBase {
 public:
  explicit PlainBase(const std::string& locale = "ru") : m_collation(locale) {}

  /// The index of the entry equal to `text`, or -1.
  std::ptrdiff_t find(std::string_view text) const;
  /// Inserts `text` unless an equal entry exists.
  void add(std::string_view text);
  /// Empties the list, then adds each line of the file in file order.
  void load(const std::filesystem::path& file);
  /// Writes each entry and CR LF to the file, created anew.
  void save(const std::filesystem::path& file) const;

  std::vector<std::string>& words() { return m_words; }
  const std::vector<std::string>& words() const { return m_words; }

 private:
  std::size_t lowerBound(std::string_view text) const;
  Collation m_collation;
  std::vector<std::string> m_words;
};

/// The lookup by a scan of the whole base from its first word.
SuggestionSlots ScanSuggestions(const WordBase& base, std::string_view currentWord);

/// The current word found by reading the whole text from its start.
std::string_view ScanCurrentWord(std::string_view text);

/// Learning word by word: find, then add when it is missing.
std::size_t LearnWordByWord(PlainBase& base, std::string_view text);

/// A T9 key: at the first, a pass over the whole base; then the narrowing
/// into a new list.
void ScanT9Key(T9State& state, char digit, std::string_view letters, const WordBase& base);

}  // namespace mirtal::bench
