#include "wordbase/WordBase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "wordbase/Cp1251.h"
#include "wordbase/FileError.h"

namespace mirtal {

// Words and their sort keys live in large blocks that never move, so entries
// are 16 bytes and inserting one shifts only those.
class WordBase::Arena {
 public:
  const char* put(std::string_view a, std::string_view b) {
    const std::size_t need = a.size() + b.size();
    if (need > kBlock / 4) {
      m_big.push_back(std::make_unique<char[]>(need ? need : 1));
      char* p = m_big.back().get();
      std::memcpy(p, a.data(), a.size());
      std::memcpy(p + a.size(), b.data(), b.size());
      return p;
    }
    if (m_blocks.empty() || m_used + need > kBlock) {
      m_blocks.push_back(std::make_unique<char[]>(kBlock));
      m_used = 0;
    }
    char* p = m_blocks.back().get() + m_used;
    std::memcpy(p, a.data(), a.size());
    std::memcpy(p + a.size(), b.data(), b.size());
    m_used += need;
    return p;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  std::vector<std::unique_ptr<char[]>> m_big;
  std::size_t m_used = 0;
};

std::vector<std::string_view> SplitBdLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n' && c != '\0') {
      ++i;
      continue;
    }
    lines.push_back(bytes.substr(start, i - start));
    ++i;
    // CR LF is one line end; NUL counts as LF.
    if (c == '\r' && i < n && (bytes[i] == '\n' || bytes[i] == '\0')) ++i;
    start = i;
  }
  if (start < n) lines.push_back(bytes.substr(start));
  return lines;
}

WordBase::WordBase(const std::string& locale)
    : m_collation(locale), m_arena(std::make_unique<Arena>()) {}

WordBase::~WordBase() = default;

std::string_view WordBase::at(std::size_t index) const { return m_entries.at(index).word(); }

WordBase::Entry WordBase::store(std::string_view word, std::string_view key) {
  if (word.size() > std::numeric_limits<std::uint32_t>::max() ||
      key.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("word too long");
  return Entry{m_arena->put(word, key), static_cast<std::uint32_t>(word.size()),
               static_cast<std::uint32_t>(key.size())};
}

std::size_t WordBase::lowerBound(std::string_view key) const {
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key() < k; });
  return static_cast<std::size_t>(it - m_entries.begin());
}

std::ptrdiff_t WordBase::find(std::string_view text) const {
  const std::string key = m_collation.sortKey(text);
  const std::size_t pos = lowerBound(key);
  if (pos < m_entries.size() && m_entries[pos].key() == key) return static_cast<std::ptrdiff_t>(pos);
  return npos;
}

std::size_t WordBase::add(std::string_view text) {
  std::vector<Pending> one{{text, m_collation.sortKey(text)}};
  const std::size_t pos = lowerBound(one.front().key);
  if (pos < m_entries.size() && m_entries[pos].key() == one.front().key) return pos;
  mergeNew(one);
  return pos;
}

std::vector<WordBase::Pending> WordBase::pendingOf(std::span<const std::string_view> words) const {
  std::vector<Pending> all;
  all.reserve(words.size());
  for (std::string_view w : words) all.push_back({w, m_collation.sortKey(w)});
  // First in input order wins among equals, as one-by-one adding gives.
  const bool sorted = std::adjacent_find(all.begin(), all.end(), [](const Pending& a, const Pending& b) {
                        return !(a.key < b.key);
                      }) == all.end();
  if (!sorted) {
    std::stable_sort(all.begin(), all.end(), [](const Pending& a, const Pending& b) { return a.key < b.key; });
    all.erase(std::unique(all.begin(), all.end(), [](const Pending& a, const Pending& b) { return a.key == b.key; }),
              all.end());
  }
  // Drop those the base holds already.
  if (!m_entries.empty()) {
    std::size_t cursor = 0;
    auto keep = all.begin();
    for (auto& p : all) {
      cursor = static_cast<std::size_t>(
          std::lower_bound(m_entries.begin() + static_cast<std::ptrdiff_t>(cursor), m_entries.end(), p.key,
                           [](const Entry& e, std::string_view k) { return e.key() < k; }) -
          m_entries.begin());
      if (cursor < m_entries.size() && m_entries[cursor].key() == p.key) continue;
      if (&*keep != &p) *keep = std::move(p);
      ++keep;
    }
    all.erase(keep, all.end());
  }
  return all;
}

std::size_t WordBase::addMany(std::span<const std::string_view> words) {
  auto fresh = pendingOf(words);
  return mergeNew(fresh);
}

std::size_t WordBase::addMany(std::span<const std::string> words) {
  std::vector<std::string_view> views(words.begin(), words.end());
  return addMany(std::span<const std::string_view>(views));
}

// `fresh`: sorted by key, no two equal, none equal to an entry.
std::size_t WordBase::mergeNew(std::vector<Pending>& fresh) {
  if (fresh.empty()) return 0;
  const std::size_t oldCount = m_entries.size();
  if (oldCount + fresh.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("word base too large");

  std::vector<Entry> merged;
  merged.reserve(oldCount + fresh.size());
  std::vector<std::uint32_t> oldToNew(oldCount);
  std::vector<std::uint32_t> freshPos;
  freshPos.reserve(fresh.size());
  std::size_t i = 0;
  for (std::size_t j = 0; j < fresh.size(); ++j) {
    while (i < oldCount && m_entries[i].key() < fresh[j].key) {
      oldToNew[i] = static_cast<std::uint32_t>(merged.size());
      merged.push_back(m_entries[i++]);
    }
    freshPos.push_back(static_cast<std::uint32_t>(merged.size()));
    merged.push_back(store(fresh[j].word, fresh[j].key));
  }
  while (i < oldCount) {
    oldToNew[i] = static_cast<std::uint32_t>(merged.size());
    merged.push_back(m_entries[i++]);
  }
  m_entries = std::move(merged);

  // Keep the byte-order index: old positions move, new ones merge in.
  for (auto& p : m_byBytes) p = oldToNew[p];
  std::sort(freshPos.begin(), freshPos.end(),
            [&](std::uint32_t a, std::uint32_t b) { return m_entries[a].word() < m_entries[b].word(); });
  std::vector<std::uint32_t> byBytes;
  byBytes.reserve(m_entries.size());
  std::merge(m_byBytes.begin(), m_byBytes.end(), freshPos.begin(), freshPos.end(), std::back_inserter(byBytes),
             [&](std::uint32_t a, std::uint32_t b) { return m_entries[a].word() < m_entries[b].word(); });
  m_byBytes = std::move(byBytes);
  rebuildMinTree();
  return fresh.size();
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
  std::vector<std::uint32_t> positions;
  for (char c : firstBytes) {
    const auto [from, to] = byteRange(std::string_view(&c, 1));
    positions.insert(positions.end(), m_byBytes.begin() + static_cast<std::ptrdiff_t>(from),
                     m_byBytes.begin() + static_cast<std::ptrdiff_t>(to));
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  out.reserve(out.size() + positions.size());
  for (auto p : positions) out.emplace_back(m_entries[p].word());
}

void WordBase::load(const std::filesystem::path& file) {
  FileIdentity identity;
  const std::string bytes = readWholeFile(file, &identity);
  const auto lines = SplitBdLines(bytes);

  m_entries.clear();
  m_byBytes.clear();
  m_minTree.clear();
  m_arena = std::make_unique<Arena>();
  auto fresh = pendingOf(lines);
  mergeNew(fresh);
  m_synced = Synced{fullPath(file), identity};
}

void WordBase::save(const std::filesystem::path& file) {
  const auto full = fullPath(file);
  FileIdentity now;
  if (identityOf(full, now) && !(m_synced && m_synced->path == full && m_synced->identity == now)) {
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec)) throw FileError(FileError::Kind::Create, full, EISDIR);
    // Another copy of the program, or the user, changed the file: keep its words.
    const std::string bytes = readWholeFile(full);
    addMany(std::span<const std::string_view>(SplitBdLines(bytes)));
  }
  std::string out;
  std::size_t size = 0;
  for (const auto& e : m_entries) size += e.wordLen + 2;
  out.reserve(size);
  for (const auto& e : m_entries) {
    out.append(e.word());
    out.append("\r\n");
  }
  FileIdentity written;
  writeWholeFile(full, out, &written);
  m_synced = Synced{full, written};
}

std::string WordCountText(const WordBase& base) {
  static const std::string prefix = cp1251::fromUtf16(u"колличество слов в базе ");
  return prefix + std::to_string(base.count());
}

}  // namespace mirtal
