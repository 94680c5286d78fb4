#pragma once
// Windows-1251, the single-byte code page every text of the program is kept in.
// The table is our own; only the window converts to and from Qt's strings.

#include <array>
#include <string>
#include <string_view>

namespace mirtal::cp1251 {

/// The UTF-16 code unit of each of the 256 bytes. Byte 0x98, unassigned in the
/// code page, maps to U+0098 so that every byte survives a round trip.
const std::array<char16_t, 256>& table();

/// Decodes single-byte text to UTF-16. Never fails.
std::u16string toUtf16(std::string_view bytes);

/// Encodes UTF-16 to single-byte text. A character the code page cannot hold
/// (and each half of a surrogate pair) becomes '?', as an ANSI text box shows it.
std::string fromUtf16(std::u16string_view text);

/// Encodes one UTF-16 code unit; '?' when the code page cannot hold it.
char fromUnit(char16_t unit);

/// Whether the code page can hold this UTF-16 code unit.
bool canEncode(char16_t unit);

}  // namespace mirtal::cp1251
