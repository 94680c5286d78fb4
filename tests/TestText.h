#pragma once
// Test helpers: write Windows-1251 text as readable UTF-8 literals, and read
// it back as UTF-8 for readable failure messages.

#include <string>
#include <string_view>
#include <vector>

#include "wordbase/Cp1251.h"

namespace mirtal {
class WordBase;
}

namespace mirtal::test {

/// Windows-1251 bytes of a UTF-8 literal.
std::string w(std::string_view utf8);

/// Windows-1251 bytes of each UTF-8 literal.
std::vector<std::string> ws(std::initializer_list<std::string_view> utf8);

/// UTF-8 of Windows-1251 bytes, for readable failure messages.
std::string u8(std::string_view cp1251);

/// UTF-8 of each Windows-1251 text of a list, in order.
template <class Texts>
std::vector<std::string> u8s(const Texts& cp1251) {
  std::vector<std::string> out;
  for (const auto& text : cp1251) out.push_back(u8(text));
  return out;
}

/// The entries of a base in order, as stored (Windows-1251).
std::vector<std::string> entriesOf(const WordBase& base);

/// The entries of a word base in order, in UTF-8.
std::vector<std::string> entries(const WordBase& base);

/// The four letters of the keypad's key `digit`; throws std::out_of_range
/// for a digit with no letters.
std::string_view lettersOf(char digit);

}  // namespace mirtal::test
