#include "completion/FrequencyOrder.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal {
namespace {

// The capital of each small letter of the code page: lowerChar read backwards,
// so that the two never disagree.
const std::array<char, 256>& capitals() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<char>(b);
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const char small = lowerChar(c);
      if (small != c) t[static_cast<unsigned char>(small)] = c;
    }
    return t;
  }();
  return table;
}

char upperChar(char c) { return capitals()[static_cast<unsigned char>(c)]; }

std::string uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperChar(c);
  return out;
}

std::string capitalized(std::string_view lowered) {
  std::string out(lowered);
  if (!out.empty()) out[0] = upperChar(out[0]);
  return out;
}

// Two letters or more, every one a capital: the user types in capitals.
bool allCapitals(std::string_view typed) {
  if (typed.size() < 2) return false;
  return std::all_of(typed.begin(), typed.end(), [](char c) { return lowerChar(c) != c; });
}

bool beginsWithIgnoringCase(std::string_view word, std::string_view lowered) {
  if (word.size() < lowered.size()) return false;
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (lowerChar(word[i]) != lowered[i]) return false;
  return true;
}

// The index of the entry of exactly these bytes, or npos. The byte index
// answers in log time without the collation; the collation is asked only
// when a longer word beginning with the same bytes sorts first.
std::ptrdiff_t exactIndex(const WordBase& base, std::string_view bytes) {
  const std::ptrdiff_t first = base.firstWithPrefix(bytes);
  if (first == WordBase::npos) return WordBase::npos;
  if (base.at(static_cast<std::size_t>(first)) == bytes) return first;
  const std::ptrdiff_t found = base.find(bytes);
  return found != WordBase::npos && base.at(static_cast<std::size_t>(found)) == bytes ? found : WordBase::npos;
}

// The entry of a ranked word in the base: in the table's case, lowercase, with
// a capital or in capitals (a base from before names kept theirs, or a word
// the user learned in capitals).
std::ptrdiff_t entryOf(const WordBase& base, std::string_view word, std::string_view lowered) {
  for (const std::string& form : {std::string(word), std::string(lowered), capitalized(lowered), uppercase(lowered)}) {
    if (const std::ptrdiff_t i = exactIndex(base, form); i != WordBase::npos) return i;
  }
  return WordBase::npos;
}

// The range of sorted lowercased words that begin with `prefix`.
template <class Key>
std::pair<std::size_t, std::size_t> prefixRange(const std::vector<std::uint32_t>& sorted, Key key,
                                                std::string_view prefix) {
  const auto lo = std::lower_bound(sorted.begin(), sorted.end(), prefix,
                                   [&](std::uint32_t r, std::string_view p) { return key(r) < p; });
  const auto hi = std::partition_point(lo, sorted.end(), [&](std::uint32_t r) { return key(r).starts_with(prefix); });
  return {static_cast<std::size_t>(lo - sorted.begin()), static_cast<std::size_t>(hi - sorted.begin())};
}

}  // namespace

FrequencyOrder::FrequencyOrder(std::string_view rankText) : m_text(rankText) {}

// The table is indexed at its first use, not at the window's start: most
// runs never check the box.
void FrequencyOrder::indexRanks() const {
  if (m_indexed) return;
  m_indexed = true;
  m_lowered = lowercase(m_text);
  std::size_t start = 0;
  while (start < m_text.size()) {
    std::size_t end = m_text.find('\n', start);
    if (end == std::string::npos) end = m_text.size();
    if (end > start) {
      const std::string_view key(m_lowered.data() + start, end - start);
      const auto rank = static_cast<std::uint32_t>(m_ranked.size());
      if (m_rankOf.emplace(key, rank).second)
        m_ranked.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
    }
    start = end + 1;
  }
  m_byLowered.resize(m_ranked.size());
  for (std::uint32_t r = 0; r < m_byLowered.size(); ++r) m_byLowered[r] = r;
  std::sort(m_byLowered.begin(), m_byLowered.end(),
            [this](std::uint32_t a, std::uint32_t b) { return lowered(a) < lowered(b); });
}

std::size_t FrequencyOrder::rankedCount() const {
  indexRanks();
  return m_ranked.size();
}

void FrequencyOrder::countUse(std::string_view word) {
  if (word.empty()) return;
  std::string key = lowercase(word);
  const auto it = m_uses.find(key);
  if (it != m_uses.end())
    ++it->second;
  else
    m_uses.emplace(std::move(key), 1);
}

std::uint32_t FrequencyOrder::uses(std::string_view word) const {
  if (m_uses.empty()) return 0;
  const auto it = m_uses.find(lowercase(word));
  return it == m_uses.end() ? 0 : it->second;
}

std::uint32_t FrequencyOrder::rank(std::string_view word) const {
  indexRanks();
  const std::string key = lowercase(word);
  const auto it = m_rankOf.find(key);
  return it == m_rankOf.end() ? kUnranked : it->second;
}

// Which ranked words the base holds, as a tree of the best rank over ranges
// of m_byLowered. A change of the base makes every leaf stale; a lookup
// brings only the leaves of its letters up to date, so that a learning costs
// the next key a look at the words of that key's letters, not at all of them.
void FrequencyOrder::syncWith(const WordBase& base, std::size_t from, std::size_t to) const {
  const std::size_t n = m_byLowered.size();
  if (m_presentTree.empty()) {
    m_presentTree.assign(2 * n, kUnranked);
    m_checked.assign(n, 0);
  }
  if (m_syncedBase != &base || m_syncedGeneration != base.generation()) {
    ++m_epoch;
    m_fresh.clear();
    m_staleLeaves = n;
    m_syncedBase = &base;
    m_syncedGeneration = base.generation();
  }
  if (m_staleLeaves == 0) return;
  // The letters typed grow one at a time: their ranges nest in those just brought up to date.
  for (const auto& [freshFrom, freshTo] : m_fresh)
    if (freshFrom <= from && to <= freshTo) return;
  for (std::size_t i = from; i < to; ++i) {
    if (m_checked[i] == m_epoch) continue;
    m_checked[i] = m_epoch;
    --m_staleLeaves;
    const std::uint32_t r = m_byLowered[i];
    const std::uint32_t leaf = entryOf(base, word(r), lowered(r)) != WordBase::npos ? r : kUnranked;
    if (m_presentTree[n + i] == leaf) continue;
    m_presentTree[n + i] = leaf;
    for (std::size_t k = (n + i) / 2; k >= 1; k /= 2)
      m_presentTree[k] = std::min(m_presentTree[2 * k], m_presentTree[2 * k + 1]);
  }
  if (m_fresh.size() == 64) m_fresh.clear();  // a short list stays quick to search
  m_fresh.emplace_back(from, to);
}

std::uint32_t FrequencyOrder::bestPresent(std::size_t from, std::size_t to) const {
  std::uint32_t best = kUnranked;
  const std::size_t n = m_byLowered.size();
  for (std::size_t l = from + n, r = to + n; l < r; l /= 2, r /= 2) {
    if (l & 1) best = std::min(best, m_presentTree[l++]);
    if (r & 1) best = std::min(best, m_presentTree[--r]);
  }
  return best;
}

SuggestionSlots FrequencyOrder::lookup(const WordBase& base, std::string_view currentWord) const {
  SuggestionSlots slots;
  if (currentWord.empty()) return slots;
  indexRanks();
  const std::string prefix = lowercase(currentWord);
  std::vector<std::size_t> chosen;
  chosen.reserve(slots.size());
  auto take = [&](std::ptrdiff_t index) {
    if (index == WordBase::npos) return;
    const auto i = static_cast<std::size_t>(index);
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
  };

  // The words of this run: few, so every one that fits is weighed, and
  // those of equal use and rank go in base order.
  if (!m_uses.empty()) {
    struct Used {
      std::uint32_t uses;
      std::uint32_t rank;
      std::size_t index;
    };
    std::vector<Used> used;
    for (auto it = m_uses.lower_bound(prefix); it != m_uses.end() && it->first.starts_with(prefix); ++it) {
      const std::ptrdiff_t index = base.find(it->first);
      if (index != WordBase::npos) used.push_back({it->second, rank(it->first), static_cast<std::size_t>(index)});
    }
    std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) {
      return std::tie(b.uses, a.rank, a.index) < std::tie(a.uses, b.rank, b.index);
    });
    for (const Used& u : used) {
      if (chosen.size() == slots.size()) break;
      take(static_cast<std::ptrdiff_t>(u.index));
    }
  }

  // The common words, best rank first, only those the base holds.
  if (chosen.size() < slots.size() && !m_ranked.empty()) {
    const auto [lo, hi] = prefixRange(
        m_byLowered, [this](std::uint32_t r) { return lowered(r); }, prefix);
    syncWith(base, lo, hi);
    // Ranges still to search, each with its best rank; the best of all is
    // taken and its range split around it.
    struct Range {
      std::size_t from, to;
      std::uint32_t best;
    };
    std::vector<Range> ranges;
    if (lo < hi) ranges.push_back({lo, hi, bestPresent(lo, hi)});
    while (chosen.size() < slots.size() && !ranges.empty()) {
      const auto top = std::min_element(ranges.begin(), ranges.end(),
                                        [](const Range& a, const Range& b) { return a.best < b.best; });
      if (top->best == kUnranked) break;
      const Range range = *top;
      ranges.erase(top);
      const std::uint32_t r = range.best;
      take(entryOf(base, word(r), lowered(r)));
      // Where that word stands in the range: the lowest position holding it.
      std::size_t at = range.from;
      std::size_t width = range.to - range.from;
      while (width > 1) {
        const std::size_t half = width / 2;
        if (bestPresent(at, at + half) == r) {
          width = half;
        } else {
          at += half;
          width -= half;
        }
      }
      if (range.from < at) ranges.push_back({range.from, at, bestPresent(range.from, at)});
      if (at + 1 < range.to) ranges.push_back({at + 1, range.to, bestPresent(at + 1, range.to)});
    }
  }

  // The rest in base order, from the first word that begins with the letters
  // typed in small letters, with a capital or in capitals.
  if (chosen.size() < slots.size()) {
    std::ptrdiff_t first = WordBase::npos;
    for (const std::string& form : {prefix, capitalized(prefix), uppercase(prefix)}) {
      const std::ptrdiff_t i = base.firstWithPrefix(form);
      if (i != WordBase::npos && (first == WordBase::npos || i < first)) first = i;
    }
    if (first != WordBase::npos) {
      for (auto i = static_cast<std::size_t>(first); i < base.count() && chosen.size() < slots.size(); ++i) {
        if (!beginsWithIgnoringCase(base.at(i), prefix)) break;
        take(static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  const bool capitalsTyped = allCapitals(currentWord);
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const std::string_view entry = base.at(chosen[k]);
    slots[k] = capitalsTyped ? uppercase(entry) : std::string(entry);
  }
  return slots;
}

void FrequencyOrder::sort(std::vector<std::string>& words) const {
  struct Keyed {
    std::uint32_t uses;
    std::uint32_t rank;
    std::size_t at;
  };
  indexRanks();
  std::vector<Keyed> keys;
  keys.reserve(words.size());
  std::string key;
  for (std::size_t i = 0; i < words.size(); ++i) {
    key.assign(words[i]);
    lowercaseInPlace(key);
    const auto ranked = m_rankOf.find(key);
    std::uint32_t used = 0;
    if (!m_uses.empty()) {
      const auto u = m_uses.find(key);
      if (u != m_uses.end()) used = u->second;
    }
    keys.push_back({used, ranked == m_rankOf.end() ? kUnranked : ranked->second, i});
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyed& a, const Keyed& b) { return std::tie(b.uses, a.rank) < std::tie(a.uses, b.rank); });
  std::vector<std::string> sorted;
  sorted.reserve(words.size());
  for (const Keyed& k : keys) sorted.push_back(std::move(words[k.at]));
  words = std::move(sorted);
}

SuggestionSlots LookupFrequentSuggestions(const WordBase& base, std::string_view currentWord,
                                          const FrequencyOrder& order) {
  return order.lookup(base, currentWord);
}

}  // namespace mirtal
