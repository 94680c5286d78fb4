/*
 * Builds, on first demand, a word base enlarged by a fixed number of made words, saves it in a
 * temporary folder and keeps the result for later calls. Two function-local statics hold the
 * folder and the description of what lies in it; the description is stored last, so a call that
 * throws caches no result and the next one starts over. The starter path has to be set before the
 * first build, as a cached result ignores later changes to it.
 */
#include "bench/StarterBase.h"

#include <memory>
#include <stdexcept>

#include "bench/BenchData.h"
#include "bench/Datasets.h"
#include "tests/TempDir.h"
#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal::bench {
namespace {

std::optional<test::TempDir>& folderSlot() {
  static std::optional<test::TempDir> folder;
  return folder;
}

std::unique_ptr<StarterYear>& yearSlot() {
  static std::unique_ptr<StarterYear> year;
  return year;
}

}  // namespace

std::filesystem::path& starterFile() {
  static std::filesystem::path file = MIRTAL_STARTER_BASE_FILE;
  return file;
}

std::optional<std::string> starterMissing() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(starterFile(), ec)) return std::nullopt;
  return "no starter base at " + starterFile().string() +
         " (build the target mirtal_starter_base, or name one with --mirtal_starter=)";
}

const StarterYear& starterYear() {
  auto& slot = yearSlot();
  if (slot) return *slot;
  if (const auto missing = starterMissing()) throw std::runtime_error(*missing);
  WordBase base(kLocale);
  base.load(starterFile());
  auto year = std::make_unique<StarterYear>();
  // Learning lowercases; the made words that the starter base holds already
  // are passed over. MakeWords's words differ also when case is ignored.
  for (const std::string& made : MakeWords(kYearOfLearning * 6 / 5, 7)) {
    // 50000 * 6 / 5 asks for 60000 words, so up to 10000 may be dropped as already held.
    if (year->learned.size() == kYearOfLearning) break;
    std::string word = lowercase(made);
    if (base.find(word) == WordBase::npos) year->learned.push_back(std::move(word));
  }
  if (base.addMany(year->learned) != kYearOfLearning) throw std::runtime_error("too few further words were made");
  folderSlot().emplace("mirtal-bench-starter");
  year->folder = folderSlot()->path();
  year->bdFile = year->folder / "bd.txt";
  base.save(year->bdFile);
  year->count = base.count();
  slot = std::move(year);
  return *slot;
}

void dropStarterData() {
  // A reference that starterYear() gave out dangles from here on; a later call builds everything
  // anew.
  yearSlot().reset();
  folderSlot().reset();
}

}  // namespace mirtal::bench
