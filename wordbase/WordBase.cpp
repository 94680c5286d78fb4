#include "wordbase/WordBase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"
#include "wordbase/SystemError.h"

// The base is three arrays.
//
// m_entries is the list itself, in collation order (case ignored); find and
// add search it by halves. Each entry points at its word's bytes in m_arena.
//
// The lookup asks for something else: the first entry of the list that
// begins with given bytes. Under the collation such entries need not stand
// together, but in byte order they do. m_byBytes holds the entries'
// positions in byte order, so the entries with a prefix are one range of it.
//
// m_minTree is a segment tree over m_byBytes: each node holds the least
// position below it, so the least position in a range, the entry the lookup
// wants, takes log(count) steps.
//
// Everything after the lookup is there to build the three arrays quickly
// from a whole file or a learned text.
//
// A save merges with the file as another copy of the program may have left
// it. Rather than a copy of the file as last read, which would double the
// memory, the base keeps what the merge needs of its own side: a mark on
// each entry added since (in padding, free) and the list of words removed
// since (16 bytes a word, rarely more than a few).

namespace mirtal {

std::string_view WordBase::at(std::size_t index) const { return m_entries.at(index).word(); }

std::size_t WordBase::lowerBound(std::string_view text) const {
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), text,
                             [&](const Entry& e, std::string_view t) { return m_collation.compare(e.word(), t) < 0; });
  return static_cast<std::size_t>(it - m_entries.begin());
}

std::ptrdiff_t WordBase::find(std::string_view text) const {
  const std::size_t pos = lowerBound(text);
  if (pos < m_entries.size() && m_collation.compare(m_entries[pos].word(), text) == 0)
    return static_cast<std::ptrdiff_t>(pos);
  return npos;
}

std::size_t WordBase::add(std::string_view text) {
  const std::size_t pos = lowerBound(text);
  if (pos < m_entries.size() && m_collation.compare(m_entries[pos].word(), text) == 0) return pos;
  const std::span<const std::string_view> one(&text, 1);
  mergeNew(one, {static_cast<std::uint32_t>(pos)}, true);
  forgetRemoved(one);
  return pos;
}

bool WordBase::remove(std::string_view text) {
  const std::ptrdiff_t at = find(text);
  if (at == npos) return false;
  const Entry gone = m_entries[static_cast<std::size_t>(at)];
  // Room first: after the entry has gone nothing may fail, or a later save
  // would bring it back from the file.
  m_removed.reserve(m_removed.size() + 1);
  dropEntries({static_cast<std::uint32_t>(at)});
  const auto place =
      std::lower_bound(m_removed.begin(), m_removed.end(), gone.word(),
                       [&](const Entry& e, std::string_view t) { return m_collation.compare(e.word(), t) < 0; });
  m_removed.insert(place, Entry{gone.data, gone.size, false});
  return true;
}

// `positions` ascending. Linear in the base, as a removal by the user or a
// save is anyway.
void WordBase::dropEntries(const std::vector<std::uint32_t>& positions) {
  if (positions.empty()) return;
  constexpr std::uint32_t kGone = std::numeric_limits<std::uint32_t>::max();
  const std::size_t n = m_entries.size();
  std::vector<std::uint32_t> oldToNew(n);
  std::size_t next = 0, kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (next < positions.size() && positions[next] == i) {
      oldToNew[i] = kGone;
      ++next;
      continue;
    }
    oldToNew[i] = static_cast<std::uint32_t>(kept);
    m_entries[kept++] = m_entries[i];
  }
  m_entries.resize(kept);
  // The byte order of the others is unchanged: only their positions move.
  std::size_t k = 0;
  for (const std::uint32_t p : m_byBytes)
    if (oldToNew[p] != kGone) m_byBytes[k++] = oldToNew[p];
  m_byBytes.resize(k);
  rebuildMinTree();
  if (m_synced) m_synced->holdsEntries = false;
}

std::pair<std::size_t, std::size_t> WordBase::byteRange(std::string_view prefix) const {
  auto first = std::lower_bound(m_byBytes.begin(), m_byBytes.end(), prefix,
                                [&](std::uint32_t p, std::string_view x) { return m_entries[p].word() < x; });
  // Every word that begins with the prefix sorts before every other word past it.
  auto last = std::partition_point(first, m_byBytes.end(),
                                   [&](std::uint32_t p) { return m_entries[p].word().starts_with(prefix); });
  return {static_cast<std::size_t>(first - m_byBytes.begin()), static_cast<std::size_t>(last - m_byBytes.begin())};
}

std::size_t WordBase::minPosition(std::size_t from, std::size_t to) const {
  const std::size_t n = m_byBytes.size();
  std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t l = from + n, r = to + n; l < r; l >>= 1, r >>= 1) {
    if (l & 1) best = std::min(best, m_minTree[l++]);
    if (r & 1) best = std::min(best, m_minTree[--r]);
  }
  return best;
}

std::ptrdiff_t WordBase::firstWithPrefix(std::string_view prefix) const {
  if (prefix.empty()) return npos;
  const auto [from, to] = byteRange(prefix);
  if (from == to) return npos;
  return static_cast<std::ptrdiff_t>(minPosition(from, to));
}

void WordBase::appendStartingWithAnyOf(std::string_view firstBytes, std::vector<std::string>& out) const {
  // A mark per entry, read back in order, puts the ranges of the byte index
  // into base order without sorting a list that may hold a quarter of the base.
  const std::size_t n = m_entries.size();
  std::vector<std::uint64_t> marks((n + 63) / 64);
  std::size_t total = 0;
  for (char c : firstBytes) {
    const auto [from, to] = byteRange(std::string_view(&c, 1));
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t p = m_byBytes[i];
      marks[p / 64] |= std::uint64_t{1} << (p % 64);
    }
    total += to - from;
  }
  out.reserve(out.size() + total);
  for (std::size_t w = 0; w < marks.size(); ++w) {
    for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
      out.emplace_back(m_entries[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))].word());
  }
}

namespace {

// The first bytes of a text as a number that orders as the texts do, short
// texts padded with zeros; texts with equal prefixes need a full comparison.
std::uint64_t prefix8(std::string_view text) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, text.data(), std::min<std::size_t>(8, text.size()));
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = v << 8 | b;
  return v;
}

// The first index in [from, end) for which `before` is false, when it is true
// for a run of indices and then false: doubling steps from `from` first, as
// the index sought is usually near the previous one.
template <class Before>
std::size_t gallop(std::size_t from, std::size_t end, const Before& before) {
  std::size_t lo = from;
  for (std::size_t step = 1;; step *= 2) {
    const std::size_t probe = lo + step - 1;
    if (probe >= end) break;
    if (!before(probe)) {
      end = probe;
      break;
    }
    lo = probe + 1;
  }
  while (lo < end) {
    const std::size_t mid = lo + (end - lo) / 2;
    if (before(mid))
      lo = mid + 1;
    else
      end = mid;
  }
  return lo;
}

}  // namespace

void WordBase::sortByBytes(std::vector<std::uint32_t>& positions) const {
  struct Item {
    std::uint64_t prefix;
    std::uint32_t position;
  };
  std::vector<Item> items(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) items[i] = {prefix8(m_entries[positions[i]].word()), positions[i]};
  // No two entries have the same bytes: they would compare equal.
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return m_entries[a.position].word() < m_entries[b.position].word();
  });
  for (std::size_t i = 0; i < items.size(); ++i) positions[i] = items[i].position;
}

void WordBase::rebuildByteIndex() {
  // Collation order is byte order for most words (small letters а to я are
  // in alphabetical order in the code page); capitals and ё are not. So the
  // words that keep byte order in a pass are taken as they come, only the
  // others are sorted, and the two runs merged.
  const std::size_t n = m_entries.size();
  std::vector<std::uint32_t> inOrder;
  std::vector<std::uint32_t> others;
  inOrder.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (inOrder.empty() || m_entries[inOrder.back()].word() < m_entries[i].word())
      inOrder.push_back(static_cast<std::uint32_t>(i));
    else
      others.push_back(static_cast<std::uint32_t>(i));
  }
  sortByBytes(others);
  m_byBytes.clear();
  m_byBytes.resize(n);
  std::merge(inOrder.begin(), inOrder.end(), others.begin(), others.end(), m_byBytes.begin(),
             [&](std::uint32_t a, std::uint32_t b) { return m_entries[a].word() < m_entries[b].word(); });
}

void WordBase::mergeIntoByteIndex(std::vector<std::uint32_t> freshPositions,
                                  const std::vector<std::uint32_t>& oldToNew) {
  for (auto& p : m_byBytes) p = oldToNew[p];
  sortByBytes(freshPositions);
  std::vector<std::uint32_t> byBytes;
  byBytes.reserve(m_byBytes.size() + freshPositions.size());
  std::size_t from = 0;
  for (std::uint32_t f : freshPositions) {
    const std::string_view word = m_entries[f].word();
    const std::size_t to =
        gallop(from, m_byBytes.size(), [&](std::size_t i) { return m_entries[m_byBytes[i]].word() < word; });
    byBytes.insert(byBytes.end(), m_byBytes.begin() + static_cast<std::ptrdiff_t>(from),
                   m_byBytes.begin() + static_cast<std::ptrdiff_t>(to));
    byBytes.push_back(f);
    from = to;
  }
  byBytes.insert(byBytes.end(), m_byBytes.begin() + static_cast<std::ptrdiff_t>(from), m_byBytes.end());
  m_byBytes = std::move(byBytes);
}

void WordBase::rebuildMinTree() {
  // Every change of the entries ends here.
  ++m_generation;
  const std::size_t n = m_byBytes.size();
  m_minTree.assign(2 * n, 0);
  std::copy(m_byBytes.begin(), m_byBytes.end(), m_minTree.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = n; i-- > 1;) m_minTree[i] = std::min(m_minTree[2 * i], m_minTree[2 * i + 1]);
}

// Words live in blocks that never move, so an entry is a pointer and a
// length, half a std::string: the merge that every learning run makes moves
// half the bytes into half the fresh pages, which at a million words makes
// learning about three times as fast.
class WordBase::Arena {
 public:
  /// A copy of the bytes that stays where it is.
  const char* put(std::string_view bytes) {
    char* p = nullptr;
    if (bytes.size() > kMinBlock / 4) {
      // A long word gets a block of its own, so that any other fits in the
      // smallest block; the current block goes on.
      p = m_big.emplace_back(std::make_unique_for_overwrite<char[]>(bytes.size())).get();
    } else {
      if (m_blocks.empty() || m_used + bytes.size() > m_blockSize) {
        // Blocks grow with the arena, so that a small base stays small.
        m_blockSize = std::clamp(m_total, kMinBlock, kMaxBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
        m_total += m_blockSize;
        m_used = 0;
      }
      p = m_blocks.back().get() + m_used;
      m_used += bytes.size();
    }
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }

  /// Keeps `bytes` as a block of its own, where they are; gives them.
  std::string_view adopt(std::string bytes) {
    return *m_adopted.emplace_back(std::make_unique<std::string>(std::move(bytes)));
  }

 private:
  static constexpr std::size_t kMinBlock = std::size_t{64} << 10;
  static constexpr std::size_t kMaxBlock = std::size_t{2} << 20;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  std::vector<std::unique_ptr<char[]>> m_big;
  std::vector<std::unique_ptr<std::string>> m_adopted;
  std::size_t m_blockSize = 0;
  std::size_t m_used = 0;
  std::size_t m_total = 0;
};

WordBase::WordBase(const std::string& locale) : m_collation(locale), m_arena(std::make_unique<Arena>()) {}

WordBase::~WordBase() = default;

WordBase::Entry WordBase::store(std::string_view word) {
  if (word.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Слово слишком длинное для базы слов.");
  return Entry{m_arena->put(word), static_cast<std::uint32_t>(word.size())};
}

// Whether every word sorts strictly after the one before it. Cheaper than
// sort keys by half, which is what makes reading a file this program wrote fast.
bool WordBase::ascending(std::span<const std::string_view> words) const {
  for (std::size_t i = 1; i < words.size(); ++i)
    if (m_collation.compare(words[i - 1], words[i]) >= 0) return false;
  return true;
}

// The words in collation order, the first in input order kept among equal
// ones, as adding them one by one keeps it.
std::vector<std::string_view> WordBase::sortedUnique(std::vector<std::string_view> words) const {
  if (ascending(words)) return words;
  return sortedByKeys(std::move(words));
}

std::vector<std::string_view> WordBase::sortedByKeys(std::vector<std::string_view> words) const {
  // Sort keys, then numbers that hold their first bytes: most comparisons
  // never reach the keys. The index breaks ties so that the first stays first.
  std::string keys;
  std::vector<std::size_t> ends(words.size());  // where each word's key ends in `keys`
  for (std::size_t i = 0; i < words.size(); ++i) {
    m_collation.appendSortKey(words[i], keys);
    ends[i] = keys.size();
  }
  const auto keyOf = [&](std::uint32_t i) {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(keys).substr(start, ends[i] - start);
  };
  struct Item {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Item> items(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    items[i] = {prefix8(keyOf(index)), index};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = keyOf(a.index).compare(keyOf(b.index));
    return c != 0 ? c < 0 : a.index < b.index;
  });
  std::vector<std::string_view> out;
  out.reserve(words.size());
  std::string_view lastKey;
  for (const Item& item : items) {
    if (!out.empty() && keyOf(item.index) == lastKey) continue;
    lastKey = keyOf(item.index);
    out.push_back(words[item.index]);
  }
  return out;
}

// Drops from `sorted` (in collation order, no two equal) what the base holds
// already; gives where each of the others goes among the present entries.
// `present`, when given, receives the positions of the entries found, ascending.
std::vector<std::uint32_t> WordBase::dropPresent(std::vector<std::string_view>& sorted,
                                                 std::vector<std::uint32_t>* present) const {
  std::vector<std::uint32_t> places;
  places.reserve(sorted.size());
  const std::size_t n = m_entries.size();
  std::size_t cursor = 0;
  std::size_t kept = 0;
  for (const std::string_view word : sorted) {
    cursor = gallop(cursor, n, [&](std::size_t i) { return m_collation.compare(m_entries[i].word(), word) < 0; });
    if (cursor < n && m_collation.compare(m_entries[cursor].word(), word) == 0) {
      if (present) present->push_back(static_cast<std::uint32_t>(cursor));
      continue;
    }
    sorted[kept++] = word;
    places.push_back(static_cast<std::uint32_t>(cursor));
  }
  sorted.resize(kept);
  return places;
}

// The words in collation order, the first kept among equal ones.
std::vector<std::string_view> WordBase::distinctSorted(std::span<const std::string_view> words) const {
  // A text repeats its words: the first of byte-equal ones is the one that
  // counts, so the later ones need not be compared at all.
  std::vector<std::string_view> distinct;
  distinct.reserve(words.size());
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(words.size());
    for (std::string_view w : words)
      if (seen.insert(w).second) distinct.push_back(w);
  }
  return sortedUnique(std::move(distinct));
}

std::size_t WordBase::addMany(std::span<const std::string_view> words, std::vector<std::string>* addedWords) {
  if (addedWords) addedWords->clear();
  if (words.empty()) return 0;
  std::vector<std::string_view> fresh = distinctSorted(words);
  const auto places = dropPresent(fresh);
  if (addedWords && !fresh.empty()) {
    // Each new word is a view of the one of `words` it came from, the first
    // of its equals: its address and length tell which, so text order costs
    // no comparison of words.
    using Place = std::pair<std::uintptr_t, std::size_t>;
    std::vector<Place> chosen;
    chosen.reserve(fresh.size());
    for (std::string_view f : fresh) chosen.emplace_back(reinterpret_cast<std::uintptr_t>(f.data()), f.size());
    std::sort(chosen.begin(), chosen.end());
    std::vector<bool> taken(chosen.size());
    addedWords->reserve(fresh.size());
    for (std::string_view w : words) {
      const Place place(reinterpret_cast<std::uintptr_t>(w.data()), w.size());
      const auto it = std::lower_bound(chosen.begin(), chosen.end(), place);
      if (it == chosen.end() || *it != place) continue;
      const auto k = static_cast<std::size_t>(it - chosen.begin());
      if (taken[k]) continue;
      taken[k] = true;
      addedWords->emplace_back(w);
    }
  }
  const std::size_t added = mergeNew(fresh, places, true);
  forgetRemoved(fresh);
  return added;
}

// Drops from `sorted` (in collation order) the words removed since the last
// load or save. A search for each removed word, as they are few.
void WordBase::dropRemoved(std::vector<std::string_view>& sorted) const {
  if (m_removed.empty() || sorted.empty()) return;
  const auto before = [&](std::string_view a, std::string_view b) { return m_collation.compare(a, b) < 0; };
  std::vector<bool> out(sorted.size());
  bool any = false;
  for (const Entry& r : m_removed) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), r.word(), before);
    if (it != sorted.end() && m_collation.compare(*it, r.word()) == 0) {
      out[static_cast<std::size_t>(it - sorted.begin())] = true;
      any = true;
    }
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (!out[i]) sorted[kept++] = sorted[i];
  sorted.resize(kept);
}

// A word added again is no longer one to keep out of the file.
void WordBase::forgetRemoved(std::span<const std::string_view> sorted) {
  if (m_removed.empty() || sorted.empty()) return;
  const auto before = [&](std::string_view a, std::string_view b) { return m_collation.compare(a, b) < 0; };
  std::erase_if(m_removed,
                [&](const Entry& r) { return std::binary_search(sorted.begin(), sorted.end(), r.word(), before); });
}

std::size_t WordBase::addMany(std::span<const std::string> words, std::vector<std::string>* added) {
  std::vector<std::string_view> views(words.begin(), words.end());
  return addMany(std::span<const std::string_view>(views), added);
}

// `fresh`: in collation order, no two equal, none equal to an entry;
// `places`: where each goes among the present entries; `added`: whether they
// count as added since the last load or save.
std::size_t WordBase::mergeNew(std::span<const std::string_view> fresh, const std::vector<std::uint32_t>& places,
                               bool added) {
  if (fresh.empty()) return 0;
  const std::size_t oldCount = m_entries.size();
  if (oldCount + fresh.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("В базе слов слишком много слов.");
  if (m_synced) m_synced->holdsEntries = false;

  std::vector<Entry> merged;
  merged.reserve(oldCount + fresh.size());
  std::vector<std::uint32_t> oldToNew(oldCount);
  std::vector<std::uint32_t> freshPos;
  freshPos.reserve(fresh.size());
  std::size_t i = 0;
  for (std::size_t j = 0; j < fresh.size(); ++j) {
    for (; i < places[j]; ++i) {
      oldToNew[i] = static_cast<std::uint32_t>(merged.size());
      merged.push_back(m_entries[i]);
    }
    freshPos.push_back(static_cast<std::uint32_t>(merged.size()));
    merged.push_back(store(fresh[j]));
    merged.back().added = added;
  }
  for (; i < oldCount; ++i) {
    oldToNew[i] = static_cast<std::uint32_t>(merged.size());
    merged.push_back(m_entries[i]);
  }
  m_entries = std::move(merged);

  // A few new words are merged into the byte-order index; many make a new one.
  if (fresh.size() * 4 > m_entries.size())
    rebuildByteIndex();
  else
    mergeIntoByteIndex(std::move(freshPos), oldToNew);
  rebuildMinTree();
  return fresh.size();
}

namespace {

// Calls `line` with each line of a bd.txt's bytes, as SplitBdLines cuts them.
template <class Line>
void forEachBdLine(std::string_view bytes, const Line& line) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const char* start = p;
  while (p < end) {
    const char c = *p;
    // Bytes from 14 up cannot end a line: one test for most of them.
    if (static_cast<unsigned char>(c) > '\r' || (c != '\r' && c != '\n' && c != '\0')) {
      ++p;
      continue;
    }
    line(std::string_view(start, static_cast<std::size_t>(p - start)));
    ++p;
    // CR LF is one line end; NUL counts as LF.
    if (c == '\r' && p < end && (*p == '\n' || *p == '\0')) ++p;
    start = p;
  }
  if (start < end) line(std::string_view(start, static_cast<std::size_t>(end - start)));
}

// About one line a line feed, as files mostly are.
std::size_t likelyLineCount(std::string_view bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
}

}  // namespace

std::vector<std::string_view> SplitBdLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  lines.reserve(likelyLineCount(bytes));
  forEachBdLine(bytes, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

void WordBase::load(const std::filesystem::path& file) {
  FileIdentity identity;
  // Built aside, so that a failure leaves the base as it was. The words stay
  // where the file was read into: a file this program wrote is in base
  // order, checked line by line as it is cut, and needs no other copy, which
  // at a million words saves a tenth of a second of fresh memory.
  auto arena = std::make_unique<Arena>();
  std::string read;
  {
    // Another copy's save waits until the file is read: Windows cannot put a
    // new file in the place of one that is open.
    const FolderLock lock(fullPath(file));
    read = readWholeFile(file, &identity);
  }
  const std::string_view bytes = arena->adopt(std::move(read));
  std::vector<Entry> entries;
  entries.reserve(likelyLineCount(bytes));
  bool ascending = true;
  // Whether every line so far ends in CR LF: in base order as well, the file
  // is byte for byte what save writes, so it need not be written again.
  bool crLfEnds = true;
  const char* const end = bytes.data() + bytes.size();
  forEachBdLine(bytes, [&](std::string_view line) {
    if (line.size() > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("Слово слишком длинное для базы слов.");
    if (ascending && !entries.empty() && m_collation.compare(entries.back().word(), line) >= 0) ascending = false;
    const char* const after = line.data() + line.size();
    if (crLfEnds && (end - after < 2 || after[0] != '\r' || after[1] != '\n')) crLfEnds = false;
    entries.push_back(Entry{line.data(), static_cast<std::uint32_t>(line.size())});
  });
  if (!ascending) {
    std::vector<std::string_view> lines;
    lines.reserve(entries.size());
    for (const Entry& e : entries) lines.push_back(e.word());
    lines = sortedByKeys(std::move(lines));
    entries.clear();
    for (const std::string_view line : lines)
      entries.push_back(Entry{line.data(), static_cast<std::uint32_t>(line.size())});
  }
  if (entries.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("В базе слов слишком много слов.");
  m_arena = std::move(arena);
  m_entries = std::move(entries);
  rebuildByteIndex();
  rebuildMinTree();
  m_synced = Synced{fullPath(file), identity, ascending && crLfEnds};
  m_removed.clear();
}

// Takes in the words of the file about to be written over (`bytes`), less
// those removed here since the last load or save, and takes out the entries
// the file lacks that the policy lets go. Words taken in count as added only
// where nothing could leave (a file this base never read), so that a save
// that fails there keeps them for the next.
SaveReport WordBase::mergeFile(std::string_view bytes, SaveSituation situation, const RemovalRecord& record) {
  SaveReport report;
  const std::vector<std::string_view> lines = SplitBdLines(bytes);
  std::vector<std::string_view> fresh = distinctSorted(lines);
  dropRemoved(fresh);
  std::vector<std::uint32_t> listed;
  std::vector<std::uint32_t> places = dropPresent(fresh, &listed);
  // The entries the file lacks that were not added here since: removed
  // through the program in another copy (the record names them), or lost to
  // something else.
  std::vector<std::uint32_t> recorded, unrecorded;
  if (situation.source != FileSource::Unknown) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      if (k < listed.size() && listed[k] == i) {
        ++k;
        continue;
      }
      if (m_entries[i].added) continue;
      (record.holds(m_entries[i].word(), m_collation) ? recorded : unrecorded).push_back(static_cast<std::uint32_t>(i));
    }
  }
  situation.gone = unrecorded.size();
  const SavePolicy policy = ChooseSavePolicy(situation);
  std::vector<std::uint32_t> gone;
  if (policy == SavePolicy::ThreeWay) {
    gone = std::move(recorded);
    if (situation.source == FileSource::Outside) report.keptWords = unrecorded.size();
  } else if (policy == SavePolicy::TakeHandRemovals) {
    for (const std::uint32_t p : unrecorded) report.handRemoved.emplace_back(m_entries[p].word());
    gone.resize(recorded.size() + unrecorded.size());
    std::merge(recorded.begin(), recorded.end(), unrecorded.begin(), unrecorded.end(), gone.begin());
  }
  // Each new word's place moves down by the entries gone before it.
  std::size_t g = 0;
  for (std::uint32_t& p : places) {
    while (g < gone.size() && gone[g] < p) ++g;
    p -= static_cast<std::uint32_t>(g);
  }
  dropEntries(gone);
  mergeNew(fresh, places, policy == SavePolicy::AddOnly);
  return report;
}

namespace {

// A bd.txt that is a symbolic link is written through it, so that the file
// it names stays the one that gets the words.
std::filesystem::path throughLinks(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
  std::filesystem::path target = std::filesystem::canonical(file, ec);
  // A link to nowhere is not replaced by a plain file: the user made it.
  if (ec) throw FileError(FileError::Kind::Create, file, errorNoSuchFile());
  return target;
}

bool before(const FileIdentity& a, const FileIdentity& b) {
  return a.mtimeSec != b.mtimeSec ? a.mtimeSec < b.mtimeSec : a.mtimeNsec < b.mtimeNsec;
}

}  // namespace

SaveReport WordBase::save(const std::filesystem::path& file) {
  const auto full = fullPath(file);
  // Copies of the program in one folder take turns to read, merge and write.
  const FolderLock lock(full);
  SaveSituation situation;
  situation.nothingToKeep = m_entries.empty() && m_removed.empty();
  FileIdentity now;
  const bool present = identityOf(full, now);
  if (!present && situation.nothingToKeep) return {};
  const std::filesystem::path target = throughLinks(full);
  const bool known = m_synced && m_synced->path == full;
  if (!present)
    situation.source = FileSource::Absent;
  else if (!known)
    situation.source = FileSource::Unknown;
  else if (m_synced->identity == now)
    situation.source = FileSource::Ours;
  else
    situation.source = FileSource::Outside;
  situation.fileHoldsBase = situation.source == FileSource::Ours && m_synced->holdsEntries;
  // The file holds these very bytes: writing them again would only cost time,
  // 16 MB at a million words. Decided before the record is read: a close
  // that writes nothing reads nothing either.
  if (ChooseSavePolicy(situation) == SavePolicy::Skip) return {};
  const std::filesystem::path recordFile = RemovalRecordPath(full);
  RemovalRecord record = ReadRemovalRecord(recordFile, m_collation);
  if (situation.source == FileSource::Outside && record.written && *record.written == now)
    situation.source = FileSource::AnotherCopy;
  SaveReport report;
  if (present && situation.source != FileSource::Ours) {
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec)) throw FileError(FileError::Kind::Create, full, errorIsFolder());
    const std::string bytes = readWholeFile(full);
    if (situation.source == FileSource::Outside) {
      situation.inBaseForm = IsInBaseForm(bytes, m_collation);
      situation.older = before(now, m_synced->identity);
    }
    report = mergeFile(bytes, situation, record);
  }
  std::size_t size = 0;
  for (const auto& e : m_entries) size += e.size + 2;
  std::string out;
  out.reserve(size);
  for (const auto& e : m_entries) {
    out += e.word();
    out += "\r\n";
  }
  FileIdentity written;
  writeWholeFile(target, out, &written);
  m_synced = Synced{full, written, true};
  updateRecord(recordFile, std::move(record), report, written);
  // The file holds every addition and no removal now: nothing left to merge.
  for (auto& e : m_entries) e.added = false;
  m_removed.clear();
  return report;
}

// The record names the file just written and every word removed through the
// program (here, before, or by hand) that the base does not hold again.
void WordBase::updateRecord(const std::filesystem::path& recordFile, RemovalRecord record, const SaveReport& report,
                            const FileIdentity& written) const {
  std::vector<std::string> words = std::move(record.removed);
  for (const Entry& e : m_removed) words.emplace_back(e.word());
  words.insert(words.end(), report.handRemoved.begin(), report.handRemoved.end());
  std::erase_if(words, [&](const std::string& word) { return find(word) != npos; });
  const auto less = [&](const std::string& a, const std::string& b) { return m_collation.compare(a, b) < 0; };
  const auto same = [&](const std::string& a, const std::string& b) { return m_collation.compare(a, b) == 0; };
  std::stable_sort(words.begin(), words.end(), less);
  words.erase(std::unique(words.begin(), words.end(), same), words.end());
  record.removed = std::move(words);
  record.written = written;
  try {
    // Not flushed: a record lost to a power cut reads as none, which is the safe side too.
    writeWholeFile(recordFile, RemovalRecordBytes(record), nullptr, false);
  } catch (const FileError&) {
    // The words are saved. Without the record another copy takes this save
    // for a change made outside and keeps every word it has: the safe side.
  }
}

std::string WordCountText(const WordBase& base) {
  static const std::string prefix = cp1251::fromUtf16(u"колличество слов в базе ");
  return prefix + std::to_string(base.count());
}

}  // namespace mirtal
