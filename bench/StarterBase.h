#pragma once
// The starter word base the packages bring, and that base after a year of
// learning, for the measurements at the size a user starts with.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mirtal::bench {

/// The starter base's bd.txt: the one this build makes, unless
/// --mirtal_starter names another.
std::filesystem::path& starterFile();

/// Why the starter base cannot be measured, or nothing when it can.
std::optional<std::string> starterMissing();

/// How many further words a year of learning brings.
inline constexpr std::size_t kYearOfLearning = 50000;

/// The starter base and a year of learning: kYearOfLearning words from
/// MakeWords that it lacks, lowercased as learning adds them, in a bd.txt in
/// a folder of the run's own, with room for the windows' folders beside it.
struct StarterYear {
  std::filesystem::path folder;
  std::filesystem::path bdFile;
  std::size_t count = 0;
  std::vector<std::string> learned;  // the further words, in the order made
};

/// Made at the first call. Throws std::runtime_error when the starter base
/// is missing.
const StarterYear& starterYear();

/// Removes the folder of starterYear() with its files.
void dropStarterData();

}  // namespace mirtal::bench
