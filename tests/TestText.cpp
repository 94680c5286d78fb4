/*
 * Converts test text between UTF-8 and Windows-1251, with UTF-16 units as the step between. Going
 * in, the UTF-8 is decoded here and cp1251 makes the bytes; coming back, cp1251 widens the bytes
 * and the UTF-8 is written here. The list helpers go text by text and keep the order.
 */
#include "tests/TestText.h"

#include <stdexcept>

#include "t9/T9.h"
#include "wordbase/WordBase.h"

namespace mirtal::test {

// Ж comes in as D0 96: the lead byte leaves 0x10, the next adds 0x16, and (0x10 << 6) | 0x16 is
// 0x0416, byte C6 in the result.
std::string w(std::string_view utf8) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    // A sequence cut short by the end of the text stops there.
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    units.push_back(cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp));
  }
  return cp1251::fromUtf16(units);
}

std::vector<std::string> ws(std::initializer_list<std::string_view> utf8) {
  std::vector<std::string> out;
  for (auto s : utf8) out.push_back(w(s));
  return out;
}

std::string u8(std::string_view cp1251) {
  std::string out;
  for (char16_t u : cp1251::toUtf16(cp1251)) {
    if (u < 0x80)
      out.push_back(static_cast<char>(u));
    else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // Three bytes are enough, as cp1251's table holds no surrogates: 0x20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

std::vector<std::string> entriesOf(const WordBase& base) {
  std::vector<std::string> out;
  out.reserve(base.count());
  for (std::size_t i = 0; i < base.count(); ++i) out.emplace_back(base.at(i));
  return out;
}

std::vector<std::string> entries(const WordBase& base) { return u8s(entriesOf(base)); }

std::string_view lettersOf(char digit) {
  for (const auto& group : T9LetterGroups())
    if (group.digit == digit) return group.letters;
  throw std::out_of_range(std::string("no keypad key ") + digit);
}

}  // namespace mirtal::test
