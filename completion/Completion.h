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

/// The slots for a current word of L bytes. Slot 1 holds the first word in
/// base order whose first L bytes are the lowercased current word, byte for
/// byte; slot k holds the (k-1)th word after it in the base when that word
/// begins with the current word, case ignored (its first L bytes lowercased
/// are the lowercased current word), and is empty otherwise, so empty slots
/// may lie between filled ones. Only the first L bytes of those words are
/// read. All six empty when nothing matches or the current word is empty.
SuggestionSlots LookupSuggestions(const WordBase& base, std::string_view currentWord);

/// The rest of a slot's word once `typedLength` bytes of it have been typed:
/// the slot's text without its first `typedLength` bytes (not compared).
std::string RestOfSlot(std::string_view slot, std::size_t typedLength);

}  // namespace mirtal
