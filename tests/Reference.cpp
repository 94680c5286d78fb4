/*
 * Keeps a sorted word list and answers word, prefix and keypad queries by plain scans over bytes.
 * Text enters through load or Learn, both ending in PlainBase::add, which finds its place with
 * lowerBound; this works only while the list stays in collation order. The query functions come in
 * pairs, for a vector and for a WordBase, and share one template each. Prefix queries compare raw
 * bytes, whereas PlainBase decides order and equality by collation.
 */
#include "tests/Reference.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "wordbase/WordBase.h"

namespace mirtal::reference {
namespace {

// Calls `take` with each line of a bd.txt in turn, without a list of them,
// so that loading a large file costs what the list of words costs.
template <class Take>
void forEachBdLine(std::string_view bytes, Take take) {
  std::size_t begin = 0;
  // In "a\r\nb" the CR at 1 hands over "a" and sets this flag, the LF at 2 is skipped and moves
  // begin to 3, and the end hands over "b". In "\r\n\n" the flag is cleared by the first LF, so
  // the second ends an empty line of its own.
  bool afterCr = false;  // the previous byte ended a line with CR
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (afterCr && (c == '\n' || c == '\0')) {
      afterCr = false;
      begin = i + 1;  // the second half of CR LF
      continue;
    }
    afterCr = false;
    if (c == '\r' || c == '\n' || c == '\0') {
      take(bytes.substr(begin, i - begin));
      begin = i + 1;
      afterCr = c == '\r';
    }
  }
  // Bytes that end with a line end give no extra empty line: "a\r\n" is one line.
  if (begin < bytes.size()) take(bytes.substr(begin));
}

// These overloads give the templates below one way to read either kind of base. The views point
// into the base, so they must not outlive a change to it.
std::size_t countOf(const std::vector<std::string>& base) { return base.size(); }
std::string_view wordAt(const std::vector<std::string>& base, std::size_t i) { return base[i]; }
std::size_t countOf(const WordBase& base) { return base.count(); }
std::string_view wordAt(const WordBase& base, std::size_t i) { return base.at(i); }

template <class Words>
std::ptrdiff_t firstWithPrefixIn(const Words& base, std::string_view prefix) {
  // Every word starts with the empty prefix, so without this check index 0 would be the answer.
  if (prefix.empty()) return -1;
  const std::size_t count = countOf(base);
  for (std::size_t i = 0; i < count; ++i)
    if (wordAt(base, i).starts_with(prefix)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

template <class Words>
std::vector<std::string> startingWithAnyOfIn(const Words& base, std::string_view firstBytes) {
  std::vector<std::string> out;
  const std::size_t count = countOf(base);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view word = wordAt(base, i);
    if (!word.empty() && firstBytes.find(word[0]) != std::string_view::npos) out.emplace_back(word);
  }
  return out;
}

template <class Words>
SuggestionSlots lookupIn(const Words& base, std::string_view currentWord) {
  SuggestionSlots slots;
  // Only the typed word is lowercased for the first search, so an entry with a capital within the
  // prefix cannot be the first hit, though it can fill a later slot.
  const std::string typed = Lowercase(currentWord);
  const std::ptrdiff_t first = firstWithPrefixIn(base, typed);
  if (first < 0) return slots;
  const std::size_t count = countOf(base);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::size_t index = static_cast<std::size_t>(first) + k;
    if (index >= count) break;
    const std::string_view word = wordAt(base, index);
    // A mismatch leaves its slot empty and the loop goes on. For "ab" and the entries "ab", "Abc",
    // "b", "abd", slots 0, 1 and 3 are filled and slot 2 stays empty. A word shorter than the
    // prefix is cut to its own length and so never matches.
    if (Lowercase(word.substr(0, typed.size())) == typed) slots[k] = word;
  }
  return slots;
}

template <class Words>
void t9KeyIn(T9State& state, char digit, std::string_view letters, const Words& base) {
  state.digits.push_back(digit);
  const std::size_t n = state.digits.size();
  const auto isLetter = [&](char c) { return letters.find(c) != std::string_view::npos; };
  // Only the first key reads the base; later keys narrow what is left. The words are appended, so
  // a new entry should start with no digits and no candidates.
  if (n == 1) {
    const std::vector<std::string> first = startingWithAnyOfIn(base, letters);
    state.candidates.insert(state.candidates.end(), first.begin(), first.end());
  }
  // The n-th key tests only byte n - 1, since earlier keys have settled the bytes before it. The
  // length check in the loop keeps that index inside the word.
  std::vector<std::string> kept;
  for (const auto& word : state.candidates)
    if (word.size() >= n && isLetter(word[n - 1])) kept.push_back(word);
  state.candidates = std::move(kept);
  // With no candidate left, the digit stays recorded and the choice keeps its previous value.
  if (state.candidates.empty()) return;
  state.choice = state.candidates.front();
  // A word exactly as long as the keys pressed beats an earlier longer one: after two keys, "abc"
  // and "ab" give "ab".
  for (const auto& word : state.candidates) {
    if (word.size() == n) {
      state.choice = word;
      break;
    }
  }
}

}  // namespace

PlainBase::PlainBase(const std::string& locale) : m_coll(std::make_shared<const Collation>(locale)) {}

// The empty deleter makes the pointer non-owning, so the collation must outlive this base and its
// copies.
PlainBase::PlainBase(const Collation& borrowed) : m_coll(&borrowed, [](const Collation*) {}) {}

// Gives the first index whose word is not less than the text, or the size when all are less. For
// "a", "c", "e" and the text "d", mid 1 moves lo to 2, mid 2 moves hi to 2, and the result is 2. A
// caller that edits the list through words() must keep it sorted.
std::size_t PlainBase::lowerBound(std::string_view text) const {
  std::size_t lo = 0, hi = m_words.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (m_coll->compare(m_words[mid], text) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::ptrdiff_t PlainBase::find(std::string_view text) const {
  const std::size_t at = lowerBound(text);
  if (at < m_words.size() && m_coll->compare(m_words[at], text) == 0) return static_cast<std::ptrdiff_t>(at);
  return -1;
}

std::size_t PlainBase::add(std::string_view text) {
  const std::size_t at = lowerBound(text);
  // Equality is the collation's, not that of the bytes, so the stored spelling stays when the two
  // differ.
  if (at < m_words.size() && m_coll->compare(m_words[at], text) == 0) return at;
  // Inserting shifts the words behind, so indexes obtained earlier at or past this place are no
  // longer valid.
  m_words.insert(m_words.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
  return at;
}

void PlainBase::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Cleared only after the file has been opened, so a file that cannot be opened leaves the old
  // list intact.
  m_words.clear();
  // Empty lines are not filtered out: the first one becomes an empty entry.
  forEachBdLine(bytes, [&](std::string_view line) { add(line); });
}

void PlainBase::save(const std::filesystem::path& file) const {
  // Binary mode stops Windows from turning the LF of each CR LF into another CR LF.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + file.string());
  for (const auto& word : m_words) {
    out << word;
    out << "\r\n";
  }
}

std::vector<std::string> BdLines(std::string_view bytes) {
  std::vector<std::string> lines;
  forEachBdLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// Maps one byte to one byte, so lengths and offsets stay the same; lookupIn relies on this when it
// cuts words to the typed length.
std::string Lowercase(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // char may be signed, and then bytes from 0x80 up would be negative and miss the range checks
    // below.
    const auto c = static_cast<unsigned char>(ch);
    unsigned char l = c;
    if (c >= 'A' && c <= 'Z') l = c + 0x20;
    if (c >= 0xC0 && c <= 0xDF) l = c + 0x20;  // А..Я
    // These capitals lie outside the two ranges and have no common distance to their small
    // letters: 0xA8 goes up by 0x10, 0x81 by 2.
    switch (c) {
      case 0xA8:
        l = 0xB8;
        break;  // Ё
      case 0x80:
        l = 0x90;
        break;  // Ђ
      case 0x81:
        l = 0x83;
        break;  // Ѓ
      case 0x8A:
        l = 0x9A;
        break;  // Љ
      case 0x8C:
        l = 0x9C;
        break;  // Њ
      case 0x8D:
        l = 0x9D;
        break;  // Ќ
      case 0x8E:
        l = 0x9E;
        break;  // Ћ
      case 0x8F:
        l = 0x9F;
        break;  // Џ
      case 0xA1:
        l = 0xA2;
        break;  // Ў
      case 0xA3:
        l = 0xBC;
        break;  // Ј
      case 0xA5:
        l = 0xB4;
        break;  // Ґ
      case 0xAA:
        l = 0xBA;
        break;  // Є
      case 0xAF:
        l = 0xBF;
        break;  // Ї
      case 0xB2:
        l = 0xB3;
        break;  // І
      case 0xBD:
        l = 0xBE;
        break;  // Ѕ
      default:
        break;
    }
    out.push_back(static_cast<char>(l));
  }
  return out;
}

std::size_t Learn(PlainBase& base, std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n') {
      // Separators in a row leave the token empty, so they add nothing.
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);

  // Windows-1251 bytes of Unicode punctuation: ASCII, then ‚ „ … † ‡ ‰ ‹ ‘ ’ “ ” • – — › § « ¶ · ».
  const std::string_view punctuation =
      "!\"#%&'()*,-./:;?@[\\]_{}"
      "\x82\x84\x85\x86\x87\x89\x8B\x91\x92\x93\x94\x95\x96\x97\x9B\xA7\xAB\xB6\xB7\xBB";
  const auto isMark = [&](char c) { return punctuation.find(c) != std::string_view::npos; };

  std::size_t added = 0;
  for (const std::string& t : tokens) {
    // The token "(Hi!)," first loses "!" and "," anywhere in it, giving "(Hi)", then the marks at
    // its ends, and is stored as "hi". Inner marks of other kinds stay, as in "don't", while
    // "3.14" becomes "314".
    std::string word;
    for (char c : t)
      if (c != ',' && c != '.' && c != '!' && c != '?') word.push_back(c);
    while (!word.empty() && isMark(word.front())) word.erase(0, 1);
    while (!word.empty() && isMark(word.back())) word.pop_back();
    // A token made only of marks ends up empty and must not reach the base.
    if (word.empty()) continue;
    word = Lowercase(word);
    if (base.find(word) == -1) {
      base.add(word);
      ++added;
    }
  }
  return added;
}

std::string_view CurrentWord(std::string_view text) {
  // The last carriage return, and the last space counting the character
  // after that carriage return as one.
  std::size_t lastCr = std::string_view::npos;
  std::size_t lastSpace = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') lastCr = i;
    // In "ab\r\ncd" the CR is at 2, so the LF at 3 counts as the last space and "cd" is the word.
    // The character after a CR counts whatever it is: "ab\rcd" gives "d".
    if (text[i] == ' ' || (lastCr != std::string_view::npos && i == lastCr + 1)) lastSpace = i;
  }
  // No character follows this CR to act as the space, so the loop would miss it and return text
  // from before the line end.
  if (lastCr != std::string_view::npos && lastCr + 1 == text.size()) return {};
  if (lastSpace == std::string_view::npos) return text;
  // When the space is the last character this starts at the text's end, which substr allows, and
  // gives an empty word.
  return text.substr(lastSpace + 1);
}

std::ptrdiff_t FirstWithPrefix(const std::vector<std::string>& words, std::string_view prefix) {
  return firstWithPrefixIn(words, prefix);
}

std::ptrdiff_t FirstWithPrefix(const WordBase& base, std::string_view prefix) {
  return firstWithPrefixIn(base, prefix);
}

std::vector<std::string> StartingWithAnyOf(const std::vector<std::string>& words, std::string_view firstBytes) {
  return startingWithAnyOfIn(words, firstBytes);
}

std::vector<std::string> StartingWithAnyOf(const WordBase& base, std::string_view firstBytes) {
  return startingWithAnyOfIn(base, firstBytes);
}

SuggestionSlots Lookup(const std::vector<std::string>& base, std::string_view currentWord) {
  return lookupIn(base, currentWord);
}

SuggestionSlots Lookup(const WordBase& base, std::string_view currentWord) { return lookupIn(base, currentWord); }

void T9Key(T9State& state, char digit, std::string_view letters, const std::vector<std::string>& base) {
  t9KeyIn(state, digit, letters, base);
}

void T9Key(T9State& state, char digit, std::string_view letters, const WordBase& base) {
  t9KeyIn(state, digit, letters, base);
}

}  // namespace mirtal::reference
