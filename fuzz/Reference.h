#pragma once
// Plain references of the core's procedures, written the slow and obvious
// way straight from their rules: linear scans, one insertion per word, no
// index. Only the word comparison itself is shared with the core.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wordbase/Collation.h"

namespace mirtal::fuzz {

/// The sorted word list: binary search under the comparison, one insertion
/// per new word, the first spelling kept.
class ReferenceBase {
 public:
  explicit ReferenceBase(const Collation& collation) : m_coll(collation) {}

  std::ptrdiff_t find(std::string_view text) const;
  std::size_t add(std::string_view text);
  const std::vector<std::string>& words() const { return m_words; }

 private:
  std::size_t lowerBound(std::string_view text) const;
  const Collation& m_coll;
  std::vector<std::string> m_words;
};

/// The lines of a bd.txt: CR LF, a lone CR, a lone LF and a NUL each end a
/// line, and CR followed by NUL ends one line as CR LF does. Bytes after the
/// last line end make a last line.
std::vector<std::string> ReferenceBdLines(std::string_view bytes);

/// Windows-1251 lowercasing, from the code page's own list of capitals.
std::string ReferenceLowercase(std::string_view text);

/// Learning: tokens are runs of bytes other than space, CR and LF; each loses
/// its ",", ".", "!" and "?", is lowercased and, when not empty and not
/// found, added. Gives the number added.
std::size_t ReferenceLearn(ReferenceBase& base, std::string_view text);

/// The current word: the character after the last CR counts as a space, a CR
/// that ends the text as a final space; the word follows the last space.
std::string ReferenceCurrentWord(std::string_view text);

/// The lookup: the first word, from index 0 up, whose first L bytes equal
/// the lowercased current word of length L > 0, and the five after it.
std::array<std::string, 6> ReferenceLookup(const std::vector<std::string>& base, std::string_view currentWord);

/// The T9 entry, step by step as the keypad's rules say.
struct ReferenceT9 {
  std::string digits;
  std::vector<std::string> candidates;
  std::string choice;

  void key(char digit, std::string_view letters, const std::vector<std::string>& base);
  void reset();
};

}  // namespace mirtal::fuzz
