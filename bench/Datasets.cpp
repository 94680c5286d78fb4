/*
 * Builds what the measurements of one size share and keeps it in a static map, so that the cost
 * falls on the first call of dataset(). Its files go into one temporary folder, made when the
 * first data set needs it. Lookup prefixes are picked from words of the loaded base.
 */
#include "bench/Datasets.h"

#include <map>

#include "bench/BenchData.h"
#include "tests/TempDir.h"
#include "wordbase/Lowercase.h"

namespace mirtal::bench {
namespace {

using reference::PlainBase;
using test::TempDir;
using test::writeFile;

// A folder of its own for the run's files, removed at the end.
std::optional<TempDir>& runFolderSlot() {
  static std::optional<TempDir> folder;
  return folder;
}

TempDir& runFolder() {
  if (!runFolderSlot()) runFolderSlot().emplace("mirtal-bench");
  return *runFolderSlot();
}

std::map<std::size_t, std::unique_ptr<Dataset>>& datasets() {
  static std::map<std::size_t, std::unique_ptr<Dataset>> all;
  return all;
}

}  // namespace

std::vector<std::size_t>& sizes() {
  static std::vector<std::size_t> list{1000, 10000, 100000, kMillion};
  return list;
}

const std::optional<std::vector<std::string>>& hunspellWords() {
  // Read once: a missing dictionary is remembered too.
  static const std::optional<std::vector<std::string>> words = HunspellWords();
  return words;
}

// The reference stays good while other sizes are added, until dropDatasets().
Dataset& dataset(std::size_t size) {
  auto& slot = datasets()[size];
  if (slot) return *slot;
  slot = std::make_unique<Dataset>();
  Dataset& d = *slot;
  d.size = size;
  // Size 0 needs hunspellWords() to hold a list: it is dereferenced unchecked.
  std::vector<std::string> words = size == kHunspell ? *hunspellWords() : MakeWords(size);
  d.folder = runFolder().path() / sizeName(size);
  std::filesystem::create_directories(d.folder);
  d.shuffledFile = d.folder / "shuffled.txt";
  d.sortedFile = d.folder / "bd.txt";
  writeFile(d.shuffledFile, BdText(Shuffled(words)));
  d.base = std::make_unique<WordBase>(kLocale);
  // The shuffled file must be written first: the base is read from it, and its save makes bd.txt.
  d.base->load(d.shuffledFile);
  d.base->save(d.sortedFile);
  d.text = MakeText(words, 1 << 20);
  for (std::size_t i = 0; i < d.base->count(); ++i) d.wordBytes += d.base->at(i).size();
  return d;
}

void dropDatasets() {
  datasets().clear();
  runFolderSlot().reset();
}

// Fills the list directly in the base's order, with no search for each word's place.
PlainBase plainCopy(const WordBase& base) {
  PlainBase plain(kLocale);
  plain.words().reserve(base.count());
  for (std::size_t i = 0; i < base.count(); ++i) plain.words().emplace_back(base.at(i));
  return plain;
}

namespace {

// Walks on from the fraction, index 990 of 1000 words for 0.99, to a lowercase word of four bytes
// or more. Its first three bytes may match earlier words too, so the label gives the first match's
// index.
Probe probeAt(const WordBase& base, double fraction) {
  for (std::size_t i = static_cast<std::size_t>(static_cast<double>(base.count()) * fraction); i < base.count(); ++i) {
    const std::string_view w = base.at(i);
    if (w.size() < 4 || lowercase(w) != w) continue;
    std::string prefix(w.substr(0, 3));
    const auto first = base.firstWithPrefix(prefix);
    return {prefix, "first match at index " + std::to_string(first)};
  }
  return {"", "no probe"};
}

}  // namespace

Probe probeFor(const WordBase& base, const std::string& kind) {
  if (kind == "early") return probeAt(base, 0.01);
  if (kind == "late") return probeAt(base, 0.99);
  // яяя: no word of these lists begins so.
  return {"\xFF\xFF\xFF", "no match"};
}

}  // namespace mirtal::bench
