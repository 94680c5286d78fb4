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

SuggestionSlots LookupSuggestions(const WordBase& base, std::string_view currentWord) {
  SuggestionSlots slots;
  const std::string prefix = lowercase(currentWord);
  const std::ptrdiff_t first = base.firstWithPrefix(prefix);
  if (first == WordBase::npos) return slots;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::size_t index = static_cast<std::size_t>(first) + k;
    if (index < base.count()) slots[k] = base.at(index);
  }
  return slots;
}

std::string RestOfSlot(std::string_view slot, std::size_t typedLength) {
  return typedLength >= slot.size() ? std::string() : std::string(slot.substr(typedLength));
}

}  // namespace mirtal
