#include "wordbase/WordBase.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"

namespace mirtal {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Below this many words one thread does the work: starting another costs
// more than it saves.
constexpr std::size_t kParallelFrom = 1 << 14;

std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// How many threads share a batch of this many words.
std::size_t threadsFor(std::size_t words) {
  if (words < kParallelFrom) return 1;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Runs work(part, collation) for every part at once: the first on this thread
// with `collation`, the others on helper threads, each with a copy of the
// collator (ICU's are not to be shared between threads). Rethrows the first
// failure once all are done.
template <class Work>
void inParallel(std::size_t parts, const Collation& collation, const Work& work) {
  if (parts == 1) {
    work(std::size_t{0}, collation);
    return;
  }
  std::vector<Collation> collations;
  for (std::size_t t = 1; t < parts; ++t) collations.push_back(collation.clone());
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t part, const Collation& c) {
    try {
      work(part, c);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    std::vector<std::size_t> here{0};
    for (std::size_t t = 1; t < parts; ++t) {
      try {
        helpers.emplace_back(run, t, std::cref(collations[t - 1]));
      } catch (const std::system_error&) {
        // No thread to be had: the part is done here, only later.
        here.push_back(t);
      }
    }
    for (std::size_t part : here) run(part, part == 0 ? collation : collations[part - 1]);
  }
  for (const auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// The start of part `part` of `count` items shared out among `parts`.
std::size_t partStart(std::size_t count, std::size_t part, std::size_t parts) { return count * part / parts; }

// Calls line(text) for each line of a bd.txt in order (see SplitBdLines).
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
std::size_t lineFeeds(std::string_view bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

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

// Words live in blocks that never move, so entries are 16 bytes and
// inserting one shifts only those.
class WordBase::Arena {
 public:
  /// A copy of the bytes that stays where it is.
  const char* put(std::string_view bytes) {
    char* p = nullptr;
    if (bytes.size() > kMaxBlock / 4) {
      m_big.emplace_back(bytes.size());
      p = m_big.back().data;
    } else {
      if (m_blocks.empty() || m_used + bytes.size() > m_blocks.back().bytes) {
        // Blocks grow with the arena, so that a small base stays small.
        m_blocks.emplace_back(std::clamp(m_total, kMinBlock, kMaxBlock));
        m_total += m_blocks.back().bytes;
        m_used = 0;
      }
      p = m_blocks.back().data + m_used;
      m_used += bytes.size();
    }
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }

 private:
  struct Block {
    explicit Block(std::size_t size) : data(static_cast<char*>(allocateBig(size))), bytes(size) {}
    Block(Block&& other) noexcept : data(std::exchange(other.data, nullptr)), bytes(other.bytes) {}
    Block& operator=(Block&& other) noexcept {
      std::swap(data, other.data);
      std::swap(bytes, other.bytes);
      return *this;
    }
    ~Block() {
      if (data) freeBig(data, bytes);
    }
    char* data;
    std::size_t bytes;
  };
  static constexpr std::size_t kMinBlock = std::size_t{64} << 10;
  static constexpr std::size_t kMaxBlock = kHugePage;
  std::vector<Block> m_blocks;
  std::vector<Block> m_big;
  std::size_t m_used = 0;
  std::size_t m_total = 0;
};

void* WordBase::allocateBig(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kHugePage) {
    // Huge pages must be aligned to their size: map one more, trim the ends.
    const std::size_t size = roundUp(bytes, kHugePage);
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t tail = start + size + kHugePage - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only a hint: without huge pages the memory works the same.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
#endif
  return ::operator new(bytes);
}

void WordBase::freeBig(void* p, std::size_t bytes) noexcept {
#if defined(__linux__)
  if (bytes >= kHugePage) {
    ::munmap(p, roundUp(bytes, kHugePage));
    return;
  }
#endif
  ::operator delete(p);
}

std::vector<std::string_view> SplitBdLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  lines.reserve(lineFeeds(bytes) + 1);
  forEachBdLine(bytes, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

WordBase::WordBase(const std::string& locale)
    : m_collation(locale), m_arena(std::make_unique<Arena>()) {}

WordBase::~WordBase() = default;

std::string_view WordBase::at(std::size_t index) const { return m_entries.at(index).word(); }

WordBase::Entry WordBase::store(std::string_view word) {
  if (word.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("word too long");
  return Entry{m_arena->put(word), static_cast<std::uint32_t>(word.size())};
}

std::size_t WordBase::lowerBound(std::string_view text) const {
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), text, [&](const Entry& e, std::string_view t) {
    return m_collation.compare(e.word(), t) < 0;
  });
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
  mergeNew(std::span<const std::string_view>(&text, 1), {static_cast<std::uint32_t>(pos)});
  return pos;
}

// The lines of a bd.txt in file order. The parts of a large file, cut after
// a line feed, are read at once.
WordBase::Table<std::string_view> WordBase::linesOf(std::string_view bytes) const {
  const std::size_t parts = threadsFor(bytes.size() / 16);
  std::vector<std::size_t> cuts{0};
  for (std::size_t t = 1; t < parts; ++t) {
    const std::size_t lf = bytes.find('\n', std::max(cuts.back(), partStart(bytes.size(), t, parts)));
    cuts.push_back(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  cuts.push_back(bytes.size());
  std::vector<Table<std::string_view>> lines(parts);
  inParallel(parts, m_collation, [&](std::size_t part, const Collation&) {
    const std::string_view chunk = bytes.substr(cuts[part], cuts[part + 1] - cuts[part]);
    // The first part's table gets room for all, the others' are added to it.
    lines[part].reserve((part == 0 ? lineFeeds(bytes) : lineFeeds(chunk)) + 1);
    forEachBdLine(chunk, [&](std::string_view line) { lines[part].push_back(line); });
  });
  for (std::size_t t = 1; t < parts; ++t) lines[0].insert(lines[0].end(), lines[t].begin(), lines[t].end());
  return std::move(lines[0]);
}

// Whether every word sorts strictly after the one before it. Cheaper than
// sort keys by half, which is what makes reading a file this program wrote fast.
bool WordBase::ascending(std::span<const std::string_view> words) const {
  std::atomic<bool> ordered = true;
  const std::size_t parts = threadsFor(words.size());
  inParallel(parts, m_collation, [&](std::size_t part, const Collation& collation) {
    const std::size_t to = partStart(words.size(), part + 1, parts);
    for (std::size_t i = std::max<std::size_t>(1, partStart(words.size(), part, parts)); i < to; ++i) {
      if (collation.compare(words[i - 1], words[i]) >= 0) {
        ordered = false;
        return;
      }
      if (i % 4096 == 0 && !ordered) return;
    }
  });
  return ordered;
}

// The words in collation order, the first in input order kept among equal
// ones, as adding them one by one keeps it.
WordBase::Table<std::string_view> WordBase::sortedUnique(Table<std::string_view> words) const {
  if (ascending(words)) return words;
  // Sort keys, then numbers that hold their first bytes: most comparisons
  // never reach the keys. The index breaks ties so that the first stays first.
  const std::size_t parts = threadsFor(words.size());
  std::vector<std::string> keys(parts);
  Table<std::uint64_t> ends(words.size());  // where each word's key ends in its part's buffer
  inParallel(parts, m_collation, [&](std::size_t part, const Collation& collation) {
    std::string& buffer = keys[part];
    const std::size_t to = partStart(words.size(), part + 1, parts);
    for (std::size_t i = partStart(words.size(), part, parts); i < to; ++i) {
      collation.appendSortKey(words[i], buffer);
      ends[i] = buffer.size();
    }
  });
  Table<std::string_view> keyOf(words.size());
  for (std::size_t part = 0; part < parts; ++part) {
    std::size_t start = 0;
    const std::size_t to = partStart(words.size(), part + 1, parts);
    for (std::size_t i = partStart(words.size(), part, parts); i < to; ++i) {
      keyOf[i] = std::string_view(keys[part]).substr(start, ends[i] - start);
      start = ends[i];
    }
  }
  struct Item {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Item> items(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) items[i] = {prefix8(keyOf[i]), static_cast<std::uint32_t>(i)};
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = keyOf[a.index].compare(keyOf[b.index]);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  Table<std::string_view> out;
  out.reserve(words.size());
  std::string_view lastKey;
  for (const Item& item : items) {
    if (!out.empty() && keyOf[item.index] == lastKey) continue;
    lastKey = keyOf[item.index];
    out.push_back(words[item.index]);
  }
  return out;
}

// Drops from `sorted` (in collation order, no two equal) what the base holds
// already; gives where each of the others goes among the present entries.
std::vector<std::uint32_t> WordBase::dropPresent(Table<std::string_view>& sorted) const {
  std::vector<std::uint32_t> places;
  places.reserve(sorted.size());
  const std::size_t n = m_entries.size();
  std::size_t cursor = 0;
  std::size_t kept = 0;
  for (const std::string_view word : sorted) {
    cursor = gallop(cursor, n, [&](std::size_t i) { return m_collation.compare(m_entries[i].word(), word) < 0; });
    if (cursor < n && m_collation.compare(m_entries[cursor].word(), word) == 0) continue;
    sorted[kept++] = word;
    places.push_back(static_cast<std::uint32_t>(cursor));
  }
  sorted.resize(kept);
  return places;
}

std::size_t WordBase::addMany(std::span<const std::string_view> words) {
  if (words.empty()) return 0;
  // A text repeats its words: the first of byte-equal ones is the one that
  // counts, so the later ones need not be compared at all.
  Table<std::string_view> distinct;
  distinct.reserve(words.size());
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(words.size());
    for (std::string_view w : words)
      if (seen.insert(w).second) distinct.push_back(w);
  }
  Table<std::string_view> fresh = sortedUnique(std::move(distinct));
  const auto places = dropPresent(fresh);
  return mergeNew(fresh, places);
}

std::size_t WordBase::addMany(std::span<const std::string> words) {
  std::vector<std::string_view> views(words.begin(), words.end());
  return addMany(std::span<const std::string_view>(views));
}

// `fresh`: in collation order, no two equal, none equal to an entry;
// `places`: where each goes among the present entries.
std::size_t WordBase::mergeNew(std::span<const std::string_view> fresh, const std::vector<std::uint32_t>& places) {
  if (fresh.empty()) return 0;
  const std::size_t oldCount = m_entries.size();
  if (oldCount + fresh.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("word base too large");

  Table<Entry> merged;
  merged.reserve(oldCount + fresh.size());
  Table<std::uint32_t> oldToNew(oldCount);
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

void WordBase::sortByBytes(std::vector<std::uint32_t>& positions) const {
  struct Item {
    std::uint64_t prefix;
    std::uint32_t position;
  };
  std::vector<Item> items(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    items[i] = {prefix8(m_entries[positions[i]].word()), positions[i]};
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
  Table<std::uint32_t> inOrder;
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

void WordBase::mergeIntoByteIndex(std::vector<std::uint32_t> freshPositions, const Table<std::uint32_t>& oldToNew) {
  for (auto& p : m_byBytes) p = oldToNew[p];
  sortByBytes(freshPositions);
  Table<std::uint32_t> byBytes;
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
  const std::size_t n = m_byBytes.size();
  m_minTree.assign(2 * n, 0);
  std::copy(m_byBytes.begin(), m_byBytes.end(), m_minTree.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = n; i-- > 1;) m_minTree[i] = std::min(m_minTree[2 * i], m_minTree[2 * i + 1]);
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

std::pair<std::size_t, std::size_t> WordBase::byteRange(std::string_view prefix) const {
  auto first = std::lower_bound(m_byBytes.begin(), m_byBytes.end(), prefix,
                                [&](std::uint32_t p, std::string_view x) { return m_entries[p].word() < x; });
  // Every word that begins with the prefix sorts before every other word past it.
  auto last = std::partition_point(first, m_byBytes.end(),
                                   [&](std::uint32_t p) { return m_entries[p].word().starts_with(prefix); });
  return {static_cast<std::size_t>(first - m_byBytes.begin()), static_cast<std::size_t>(last - m_byBytes.begin())};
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

void WordBase::load(const std::filesystem::path& file) {
  FileIdentity identity;
  const std::string bytes = readWholeFile(file, &identity);
  Table<std::string_view> lines = sortedUnique(linesOf(bytes));
  if (lines.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("word base too large");

  // Built aside, so that a failure leaves the base as it was; the words go
  // into the arena in base order, which later passes over it read in turn.
  auto arena = std::make_unique<Arena>();
  Table<Entry> entries;
  entries.reserve(lines.size());
  for (const std::string_view line : lines) {
    if (line.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("word too long");
    entries.push_back(Entry{arena->put(line), static_cast<std::uint32_t>(line.size())});
  }

  m_arena = std::move(arena);
  m_entries = std::move(entries);
  rebuildByteIndex();
  rebuildMinTree();
  m_synced = Synced{fullPath(file), identity};
}

void WordBase::save(const std::filesystem::path& file) {
  const auto full = fullPath(file);
  // Copies of the program in one folder take turns to read, merge and write.
  const FolderLock lock(full);
  FileIdentity now;
  if (identityOf(full, now) && !(m_synced && m_synced->path == full && m_synced->identity == now)) {
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec)) throw FileError(FileError::Kind::Create, full, EISDIR);
    // Another copy of the program, or the user, changed the file: keep its words.
    const std::string bytes = readWholeFile(full);
    addMany(std::span<const std::string_view>(SplitBdLines(bytes)));
  }
  std::size_t size = 0;
  for (const auto& e : m_entries) size += e.size + 2;
  Table<char> out(size);
  char* p = out.data();
  for (const auto& e : m_entries) {
    if (e.size) std::memcpy(p, e.data, e.size);
    p += e.size;
    *p++ = '\r';
    *p++ = '\n';
  }
  FileIdentity written;
  writeWholeFile(full, std::string_view(out.data(), out.size()), &written);
  m_synced = Synced{full, written};
}

std::string WordCountText(const WordBase& base) {
  static const std::string prefix = cp1251::fromUtf16(u"колличество слов в базе ");
  return prefix + std::to_string(base.count());
}

}  // namespace mirtal
