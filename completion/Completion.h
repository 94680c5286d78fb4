#pragma once
// Completion of the last word of the text from the word base.

#include <array>
#include <string>
#include <string_view>

namespace mirtal {

class WordBase;

/// The six suggestion slots, slot 1 first; an empty text is an empty slot.
using SuggestionSlots = std::array<std::string, 6>;

/// The current word of a text: what follows the later of its last space and
/// its last line break (the character after the last CR counts as a space).
/// Empty when the text ends with either; the whole text when it holds neither.
/// Reads the text from its end only, so the cost is that of the word.
std::string_view CurrentWordOf(std::string_view text);

/// The slots for a current word: the first word in base order that begins
/// with the lowercased current word, byte for byte, and the five words that
/// follow it in the base. All six empty when nothing matches or the current
/// word is empty.
SuggestionSlots LookupSuggestions(const WordBase& base, std::string_view currentWord);

/// The rest of a slot's word once `typedLength` bytes of it have been typed:
/// the slot's text without its first `typedLength` bytes (not compared).
std::string RestOfSlot(std::string_view slot, std::size_t typedLength);

}  // namespace mirtal
