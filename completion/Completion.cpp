#include "completion/Completion.h"

#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal {

std::string_view CurrentWordOf(std::string_view text) {
  std::size_t j = text.size();
  while (j > 0) {
    const char c = text[j - 1];
    if (c == ' ' || c == '\r' || (j >= 2 && text[j - 2] == '\r')) break;
    --j;
  }
  return text.substr(j);
}

namespace {

// Whether the word's first bytes, lowercased, are `lowered`. Reads no more
// of the word than that, however long it is.
bool beginsWithIgnoringCase(std::string_view word, std::string_view lowered) {
  if (word.size() < lowered.size()) return false;
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (lowerChar(word[i]) != lowered[i]) return false;
  return true;
}

}  // namespace

SuggestionSlots LookupSuggestions(const WordBase& base, std::string_view currentWord) {
  SuggestionSlots slots;
  const std::string prefix = lowercase(currentWord);
  const std::ptrdiff_t first = base.firstWithPrefix(prefix);
  if (first == WordBase::npos) return slots;
  slots[0] = base.at(static_cast<std::size_t>(first));
  // The words after the first keep their slots only when they continue what
  // was typed: Ctrl+n must never write a word the person did not begin.
  for (std::size_t k = 1; k < slots.size(); ++k) {
    const std::size_t index = static_cast<std::size_t>(first) + k;
    if (index >= base.count()) break;
    const std::string_view word = base.at(index);
    if (beginsWithIgnoringCase(word, prefix)) slots[k] = word;
  }
  return slots;
}

std::string RestOfSlot(std::string_view slot, std::size_t typedLength) {
  return typedLength >= slot.size() ? std::string() : std::string(slot.substr(typedLength));
}

}  // namespace mirtal
