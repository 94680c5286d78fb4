/*
 * Lowercasing is a lookup in a 256-entry table, built on first use from the code page's Unicode
 * values, so the C locale plays no part.
 */
#include "wordbase/Lowercase.h"

#include <array>

#include "wordbase/Cp1251.h"

namespace mirtal {
namespace {

char16_t lowerUnit(char16_t u) {
  if (u >= u'A' && u <= u'Z') return u + 0x20;
  if (u >= 0x0410 && u <= 0x042F) return u + 0x20;  // А..Я
  // Ё, U+0401, becomes U+0451.
  if (u >= 0x0400 && u <= 0x040F) return u + 0x50;  // Ѐ..Џ, Ё among them
  if (u == 0x0490) return 0x0491;                   // Ґ
  return u;
}

const std::array<char, 256>& lowerTable() {
  static const auto t = [] {
    std::array<char, 256> l{};
    const auto& codes = cp1251::table();
    for (int b = 0; b < 256; ++b) {
      const char16_t low = lowerUnit(codes[b]);
      // Only a changed unit is mapped back to a byte: 0xC0 (U+0410) gives U+0430, byte 0xE0.
      l[b] = low == codes[b] ? static_cast<char>(b) : cp1251::fromUnit(low);
    }
    return l;
  }();
  return t;
}

}  // namespace

// Where char is signed, 0xC0 would index as -64 without the cast.
char lowerChar(char c) { return lowerTable()[static_cast<unsigned char>(c)]; }

void lowercaseInPlace(std::string& text) {
  const auto& t = lowerTable();
  for (char& c : text) c = t[static_cast<unsigned char>(c)];
}

std::string lowercase(std::string_view text) {
  std::string s(text);
  lowercaseInPlace(s);
  return s;
}

}  // namespace mirtal
