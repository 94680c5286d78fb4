#pragma once
// Lowercasing of Windows-1251 text, byte for byte: every capital letter of the
// code page becomes its small letter, every other byte stays, the length never changes.

#include <string>
#include <string_view>

namespace mirtal {

/// The small letter of one byte, or the byte itself.
char lowerChar(char c);

/// Lowercases a copy of the text.
std::string lowercase(std::string_view text);

/// Lowercases the text in place.
void lowercaseInPlace(std::string& text);

}  // namespace mirtal
