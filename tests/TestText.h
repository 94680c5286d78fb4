#pragma once
// Test helpers: write Windows-1251 text as readable UTF-8 literals.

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

/// The entries of a word base in order, in UTF-8.
std::vector<std::string> entries(const WordBase& base);

}  // namespace mirtal::test
