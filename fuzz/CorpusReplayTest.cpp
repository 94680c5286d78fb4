// Replays the stored fuzzing corpora through the checks, without libFuzzer,
// and adds a few thousand inputs of a fixed random sequence to each.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "fuzz/FuzzTargets.h"

namespace mirtal::fuzz {

// Names the target in the test's output rather than dumping its bytes.
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

namespace {

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryStoredInputPasses) {
  const Target& target = GetParam();
  const std::filesystem::path dir = std::filesystem::path(MIRTAL_FUZZ_CORPUS) / target.name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto bytes = bytesOf(file);
    try {
      target.check(bytes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_P(CorpusReplay, RandomInputsPass) {
  const Target& target = GetParam();
  std::mt19937 rng(20240601);
  // Bytes drawn mostly from those the checks treat specially: line ends,
  // marks, spaces, Cyrillic letters in both cases, and ё.
  const std::string alphabet = std::string("\r\n\0 ,.!?\tA", 10) + "\xC0\xE0\xC1\xE1\xE2\xE4\xEC\xEE\xA8\xB8\xF0\xFF";
  std::uniform_int_distribution<int> length(0, 200);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int run = 0; run < 300; ++run) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(rng)));
    for (auto& b : bytes) b = rng() % 4 == 0 ? static_cast<std::uint8_t>(anyByte(rng)) : alphabet[pick(rng)];
    try {
      target.check(bytes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "random input " << run << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirtal::fuzz
