#pragma once
// Plain procedures of the core, written the slow and obvious way straight
// from their rules: linear scans, one insertion per word, no index, no
// batch. Only the word comparison itself is shared with the core. The tests
// and the fuzzers check the core against them; the benchmark measures the
// core against their cost.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "completion/Completion.h"
#include "t9/T9.h"
#include "wordbase/Collation.h"

namespace mirtal {
class WordBase;
}

namespace mirtal::reference {

/// The sorted word list: a binary search with one comparison a step, one
/// insertion per new word, the first spelling kept.
class PlainBase {
 public:
  explicit PlainBase(const std::string& locale = "ru");
  /// Compares with a collator the caller keeps alive, which saves opening
  /// one per base where many small bases are made.
  explicit PlainBase(const Collation& borrowed);

  /// The index of the entry equal to `text`, or -1.
  std::ptrdiff_t find(std::string_view text) const;
  /// Inserts `text` unless an equal entry exists; gives the entry's index.
  std::size_t add(std::string_view text);
  /// Empties the list, then adds each line of the file in file order.
  void load(const std::filesystem::path& file);
  /// Writes each entry and CR LF to the file, created anew.
  void save(const std::filesystem::path& file) const;

  std::vector<std::string>& words() { return m_words; }
  const std::vector<std::string>& words() const { return m_words; }

 private:
  std::size_t lowerBound(std::string_view text) const;
  std::shared_ptr<const Collation> m_coll;
  std::vector<std::string> m_words;
};

/// The lines of a bd.txt: CR LF, a lone CR, a lone LF and a NUL each end a
/// line, and CR followed by NUL ends one line as CR LF does. Bytes after the
/// last line end make a last line.
std::vector<std::string> BdLines(std::string_view bytes);

/// Windows-1251 lowercasing, from the code page's own list of capitals.
std::string Lowercase(std::string_view text);

/// Learning: tokens are runs of bytes other than space, CR and LF; each loses
/// its ",", ".", "!" and "?", then the punctuation marks at its start and its
/// end, is lowercased and, when not empty and not found, added. Gives the
/// number added.
std::size_t Learn(PlainBase& base, std::string_view text);

/// The current word, reading the whole text from its start: the character
/// after the last CR counts as a space, a CR that ends the text as a final
/// space; the word follows the last space.
std::string_view CurrentWord(std::string_view text);

/// The first index whose entry begins with exactly the bytes of `prefix`,
/// by a scan from index 0; -1 for an empty prefix or when there is none.
std::ptrdiff_t FirstWithPrefix(const std::vector<std::string>& words, std::string_view prefix);
std::ptrdiff_t FirstWithPrefix(const WordBase& base, std::string_view prefix);

/// The entries whose first byte is one of `firstBytes`, in list order.
std::vector<std::string> StartingWithAnyOf(const std::vector<std::string>& words, std::string_view firstBytes);
std::vector<std::string> StartingWithAnyOf(const WordBase& base, std::string_view firstBytes);

/// The lookup: the first word, from index 0 up, whose first L bytes equal
/// the lowercased current word of length L > 0, and the five after it, each
/// of these five kept only when its first L bytes lowercased equal the
/// lowercased current word too (an empty slot otherwise).
SuggestionSlots Lookup(const std::vector<std::string>& base, std::string_view currentWord);
SuggestionSlots Lookup(const WordBase& base, std::string_view currentWord);

/// A T9 key as the keypad's rules say: at the first, a pass over the whole
/// base; then the narrowing into a new list.
void T9Key(T9State& state, char digit, std::string_view letters, const std::vector<std::string>& base);
void T9Key(T9State& state, char digit, std::string_view letters, const WordBase& base);

}  // namespace mirtal::reference
