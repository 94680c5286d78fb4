/*
 * Turns text and keystrokes into results that can be compared with the core's. Learning splits and
 * lowercases text, then goes through the base's find and add, which both depend on its word vector
 * staying sorted. The lookup and the T9 entry take a plain word vector instead, and the lookup
 * lowercases its key as learning does, so prefixes match byte for byte. T9 entry carries state
 * from key to key and needs a reset before a new word.
 */
#include "fuzz/Reference.h"

namespace mirtal::fuzz {

// Gives the first index whose word does not compare less than the text, or size() when every word
// does, so callers must check the bound before reading there.
std::size_t ReferenceBase::lowerBound(std::string_view text) const {
  std::size_t lo = 0, hi = m_words.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (m_coll.compare(m_words[mid], text) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::ptrdiff_t ReferenceBase::find(std::string_view text) const {
  const std::size_t at = lowerBound(text);
  if (at < m_words.size() && m_coll.compare(m_words[at], text) == 0) return static_cast<std::ptrdiff_t>(at);
  return -1;
}

std::size_t ReferenceBase::add(std::string_view text) {
  const std::size_t at = lowerBound(text);
  if (at < m_words.size() && m_coll.compare(m_words[at], text) == 0) return at;
  // Inserting at the lower bound keeps the vector sorted, which the next binary search needs.
  m_words.insert(m_words.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
  return at;
}

std::vector<std::string> ReferenceBdLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool afterCr = false;  // the previous byte ended a line with CR
  bool pending = false;  // `line` has bytes, or a line has begun and not ended
  for (char c : bytes) {
    // Clearing afterCr here lets a CR absorb one byte only: "a\r\n\nb" gives "a", "" and "b".
    if (afterCr && (c == '\n' || c == '\0')) {
      afterCr = false;
      continue;  // the second half of CR LF
    }
    afterCr = false;
    if (c == '\r' || c == '\n' || c == '\0') {
      lines.push_back(line);
      line.clear();
      pending = false;
      afterCr = c == '\r';
    } else {
      line.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

std::string ReferenceLowercase(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the range tests below.
    const auto c = static_cast<unsigned char>(ch);
    unsigned char l = c;
    if (c >= 'A' && c <= 'Z') l = c + 0x20;
    if (c >= 0xC0 && c <= 0xDF) l = c + 0x20;  // А..Я
    // These capitals lie outside both ranges above and have no common offset to their small
    // letters, so each pair is listed.
    switch (c) {
      case 0xA8: l = 0xB8; break;  // Ё
      case 0x80: l = 0x90; break;  // Ђ
      case 0x81: l = 0x83; break;  // Ѓ
      case 0x8A: l = 0x9A; break;  // Љ
      case 0x8C: l = 0x9C; break;  // Њ
      case 0x8D: l = 0x9D; break;  // Ќ
      case 0x8E: l = 0x9E; break;  // Ћ
      case 0x8F: l = 0x9F; break;  // Џ
      case 0xA1: l = 0xA2; break;  // Ў
      case 0xA3: l = 0xBC; break;  // Ј
      case 0xA5: l = 0xB4; break;  // Ґ
      case 0xAA: l = 0xBA; break;  // Є
      case 0xAF: l = 0xBF; break;  // Ї
      case 0xB2: l = 0xB3; break;  // І
      case 0xBD: l = 0xBE; break;  // Ѕ
      default: break;
    }
    out.push_back(static_cast<char>(l));
  }
  return out;
}

// Punctuation is dropped inside a token too and does not split it: "Hi,all!" is learnt as "hiall".
// A word repeated in the text counts once, since the second find sees the first add.
std::size_t ReferenceLearn(ReferenceBase& base, std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);

  std::size_t added = 0;
  for (const std::string& t : tokens) {
    std::string word;
    for (char c : t)
      if (c != ',' && c != '.' && c != '!' && c != '?') word.push_back(c);
    if (word.empty()) continue;
    word = ReferenceLowercase(word);
    if (base.find(word) == -1) {
      base.add(word);
      ++added;
    }
  }
  return added;
}

std::string ReferenceCurrentWord(std::string_view text) {
  bool haveSeparator = false;
  std::size_t separator = 0;  // index of the character that counts as the last space
  const std::size_t cr = text.rfind('\r');
  if (cr != std::string_view::npos) {
    if (cr + 1 == text.size()) return {};
    haveSeparator = true;
    // The byte after the CR is skipped unseen, whatever it is: "ab\rcd" gives "d".
    separator = cr + 1;
  }
  const std::size_t space = text.rfind(' ');
  // A space before the last CR is ignored, as the word has to start after both.
  if (space != std::string_view::npos && (!haveSeparator || space > separator)) {
    haveSeparator = true;
    separator = space;
  }
  if (!haveSeparator) return std::string(text);
  return std::string(text.substr(separator + 1));
}

std::array<std::string, 6> ReferenceLookup(const std::vector<std::string>& base, std::string_view currentWord) {
  std::array<std::string, 6> slots;
  const std::string p = ReferenceLowercase(currentWord);
  const std::size_t length = p.size();
  if (length == 0) return slots;
  const std::size_t count = base.size();
  for (std::size_t m = 0; m < count; ++m) {
    const std::string& word = base[m];
    if (word.size() >= length && word.compare(0, length, p) == 0) {
      // The following words need not share the prefix; slots past the end of the base stay empty.
      for (std::size_t k = 0; k < 6; ++k)
        if (m + k < count) slots[k] = base[m + k];
      return slots;
    }
  }
  return slots;
}

void ReferenceT9::key(char digit, std::string_view letters, const std::vector<std::string>& base) {
  digits.push_back(digit);
  const std::size_t n = digits.size();
  const auto isLetter = [&](char c) { return letters.find(c) != std::string_view::npos; };
  // Only the first key reads the base; later keys narrow the candidates, so a base changed midway
  // is not noticed.
  if (n == 1) {
    const std::size_t count = base.size();
    for (std::size_t i = 0; i < count; ++i)
      if (!base[i].empty() && isLetter(base[i][0])) candidates.push_back(base[i]);
  }
  std::vector<std::string> kept;
  for (const std::string& c : candidates)
    if (c.size() >= n && isLetter(c[n - 1])) kept.push_back(c);
  candidates = kept;
  // The first candidate in base order is the fallback, and one of exactly n letters beats it:
  // after two keys "to" wins over an earlier "tea". With no candidates left, the previous choice
  // stays.
  if (!candidates.empty()) choice = candidates.front();
  for (const std::string& c : candidates) {
    if (c.size() == n) {
      choice = c;
      break;
    }
  }
}

void ReferenceT9::reset() {
  candidates.clear();
  digits.clear();
  choice.clear();
}

}  // namespace mirtal::fuzz
