#pragma once
// Checks that take arbitrary bytes and hold the core to a plain, slow
// reference of each procedure: the bd.txt reader, learning, the current
// word, the lookup and the T9 filter. libFuzzer drives them in a fuzzing
// build; the ordinary test run replays the stored corpora through them.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirtal::fuzz {

/// Thrown by a check when the core and the reference disagree, or an
/// invariant of the base does not hold. The message says what differed.
class Mismatch : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

using Bytes = std::span<const std::uint8_t>;

struct Target {
  std::string_view name;  ///< also the folder of its corpus
  void (*check)(Bytes input);
};

/// Every target, in a fixed order.
const std::vector<Target>& targets();

/// The target of that name; throws std::out_of_range when there is none.
const Target& targetNamed(std::string_view name);

void checkBdReader(Bytes input);
void checkLearning(Bytes input);
void checkCurrentWord(Bytes input);
void checkLookup(Bytes input);
void checkT9(Bytes input);
/// Two copies of the program on one bd.txt, with hand edits, truncations,
/// deletions, backups put back and other encodings between their saves,
/// against a plain model of the rule that a word leaves a base only when
/// the user removed it.
void checkCopies(Bytes input);

}  // namespace mirtal::fuzz
