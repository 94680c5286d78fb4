#pragma once
// The benchmark's data, made the same on every machine: Russian-like word
// forms in Windows-1251, a text to learn, and a real word list when the
// system has one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirtal::bench {

/// A small fixed generator (splitmix64): the standard library's engines are
/// fixed, but its distributions differ between library versions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next();
  /// A number from 0 to n - 1.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((next() >> 32) * n >> 32); }
  /// True with probability `percent` in 100.
  bool chance(std::uint32_t percent) { return below(100) < percent; }

 private:
  std::uint64_t m_state;
};

/// `count` different word forms (different also when case is ignored), in
/// the order they were made: stems with endings, as a word-form list has
/// them; about 3% capitalised, 1% with a hyphen, 1% with ё.
std::vector<std::string> MakeWords(std::size_t count, std::uint64_t seed = 1);

/// A text of about `bytes` bytes: words drawn from `vocabulary` with a
/// frequency falling off like a natural text's, mixed with about 5% words
/// from nowhere, with capitals after full stops, the four marks learning
/// strips, and CR LF line breaks.
std::string MakeText(const std::vector<std::string>& vocabulary, std::size_t bytes, std::uint64_t seed = 2);

/// A copy in a fixed random order.
std::vector<std::string> Shuffled(std::vector<std::string> words, std::uint64_t seed = 3);

/// The bytes of a bd.txt holding these lines in this order.
std::string BdText(const std::vector<std::string>& lines);

/// The stems of the hunspell Russian dictionary, when installed: its word
/// list without the count line and the affix flags, in Windows-1251. Words
/// with a character the code page cannot hold are left out.
std::optional<std::vector<std::string>> HunspellWords(
    const std::filesystem::path& dic = "/usr/share/hunspell/ru_RU.dic");

}  // namespace mirtal::bench
