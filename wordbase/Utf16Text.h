#pragma once
// A word as a system's comparison wants it: UTF-16 in the code unit type that
// system takes, on the stack when it is short, as most words are.

#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "wordbase/Cp1251.h"

namespace mirtal {

template <class Unit>
class Utf16Text {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");

 public:
  explicit Utf16Text(std::string_view text) {
    // The systems count in 32 bits, and a sort key takes a few bytes a character.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 8))
      throw std::length_error("Слово слишком длинное для сравнения.");
    Unit* out = m_small;
    if (text.size() > std::size(m_small)) {
      m_big.resize(text.size());
      out = m_big.data();
    }
    const auto& codes = cp1251::table();
    for (std::size_t i = 0; i < text.size(); ++i)
      out[i] = static_cast<Unit>(codes[static_cast<unsigned char>(text[i])]);
    m_units = out;
    m_length = static_cast<std::int32_t>(text.size());
  }
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;

  const Unit* units() const { return m_units; }
  std::int32_t length() const { return m_length; }

 private:
  Unit m_small[64];
  std::basic_string<Unit> m_big;
  const Unit* m_units;
  std::int32_t m_length;
};

}  // namespace mirtal
