/*
 * Answers the same questions as the word base, the suggestion lookup and the T9 code by the
 * plainest means, so that the benchmarks have something to time against. PlainBase keeps a sorted
 * vector and goes through one binary search for finding and adding, while the Scan functions walk
 * a WordBase or a text from its start. LearnWordByWord ties splitting, finding and adding together
 * one token at a time.
 */
#include "bench/Reference.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "wordbase/Learning.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {

// Gives the first position whose word does not sort before `text`, or the word count when all do;
// this holds only while m_words stays sorted by m_collation.
std::size_t PlainBase::lowerBound(std::string_view text) const {
  std::size_t lo = 0, hi = m_words.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (m_collation.compare(m_words[mid], text) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::ptrdiff_t PlainBase::find(std::string_view text) const {
  const std::size_t pos = lowerBound(text);
  if (pos < m_words.size() && m_collation.compare(m_words[pos], text) == 0) return static_cast<std::ptrdiff_t>(pos);
  return -1;
}

void PlainBase::add(std::string_view text) {
  const std::size_t pos = lowerBound(text);
  if (pos < m_words.size() && m_collation.compare(m_words[pos], text) == 0) return;
  // Inserting at the lower bound keeps the order the search relies on, at the cost of shifting
  // every later word.
  m_words.insert(m_words.begin() + static_cast<std::ptrdiff_t>(pos), std::string(text));
}

void PlainBase::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  m_words.clear();
  // Lines may come in any order; of those that compare equal the first stays.
  for (std::string_view line : SplitBdLines(bytes)) add(line);
}

void PlainBase::save(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + file.string());
  for (const auto& word : m_words) {
    out << word;
    out << "\r\n";
  }
}

SuggestionSlots ScanSuggestions(const WordBase& base, std::string_view currentWord) {
  SuggestionSlots slots;
  const std::string prefix = lowercase(currentWord);
  if (prefix.empty()) return slots;
  const std::size_t count = base.count();
  for (std::size_t m = 0; m < count; ++m) {
    // Only the first match is tested for the prefix: the slots after it take the words that follow
    // in base order, whether they share it or not.
    if (base.at(m).substr(0, prefix.size()) != prefix) continue;
    for (std::size_t k = 0; k < slots.size(); ++k)
      if (m + k < count) slots[k] = base.at(m + k);
    break;
  }
  return slots;
}

std::string_view ScanCurrentWord(std::string_view text) {
  // The last carriage return, and the last space counting the character
  // after that carriage return as one.
  std::size_t lastCr = std::string_view::npos;
  std::size_t lastSpace = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') lastCr = i;
    // In "ab\r\ncd" the CR is at 2, so the LF at 3 counts as a space and the word is "cd".
    if (text[i] == ' ' || (lastCr != std::string_view::npos && i == lastCr + 1)) lastSpace = i;
  }
  // Without this, "ab cd\r" would give "cd\r".
  if (lastCr != std::string_view::npos && lastCr + 1 == text.size()) return {};
  if (lastSpace == std::string_view::npos) return text;
  return text.substr(lastSpace + 1);
}

std::size_t LearnWordByWord(PlainBase& base, std::string_view text) {
  std::size_t added = 0;
  for (std::string_view token : SplitOnSpaces(text)) {
    const std::string word = WordOfToken(token);
    // Looking in the base as it grows makes a word repeated in the text count once.
    if (word.empty() || base.find(word) != -1) continue;
    base.add(word);
    ++added;
  }
  return added;
}

void ScanT9Key(T9State& state, char digit, std::string_view letters, const WordBase& base) {
  state.digits.push_back(digit);
  const std::size_t n = state.digits.size();
  const auto isLetter = [&](char c) { return letters.find(c) != std::string_view::npos; };
  // Only the first digit reads the base; later ones narrow the candidates already held.
  if (n == 1) {
    const std::size_t count = base.count();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view word = base.at(i);
      if (!word.empty() && isLetter(word[0])) state.candidates.emplace_back(word);
    }
  }
  std::vector<std::string> kept;
  for (const auto& word : state.candidates)
    if (word.size() >= n && isLetter(word[n - 1])) kept.push_back(word);
  state.candidates = std::move(kept);
  // With no candidate left, the previous choice stays, though the digit has been recorded.
  if (state.candidates.empty()) return;
  state.choice = state.candidates.front();
  for (const auto& word : state.candidates) {
    if (word.size() == n) {
      state.choice = word;
      break;
    }
  }
}

}  // namespace mirtal::bench
