/*
 * Maps Windows-1251 bytes to UTF-16 units and back. One 256-entry table serves the way to UTF-16;
 * the way back takes ASCII and А..я by arithmetic and looks up the rest in a map made from the
 * same table, so the two directions agree. Table and map are built on first use and then kept.
 */
#include "wordbase/Cp1251.h"

#include <unordered_map>

namespace mirtal::cp1251 {
namespace {

// Indexed by the byte minus 0x80: byte 0xA8 is entry 40, 0x0401.
constexpr std::array<char16_t, 64> kHigh80toBF = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

std::array<char16_t, 256> buildTable() {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 0x80; ++b) t[b] = static_cast<char16_t>(b);
  for (int b = 0x80; b < 0xC0; ++b) t[b] = kHigh80toBF[b - 0x80];
  // А..я are one run in both code page and Unicode.
  for (int b = 0xC0; b < 0x100; ++b) t[b] = static_cast<char16_t>(0x0410 + (b - 0xC0));
  return t;
}

// Holds the upper half only: callers settle units below 0x80 before they look here.
const std::unordered_map<char16_t, char>& reverse() {
  static const auto map = [] {
    std::unordered_map<char16_t, char> m;
    const auto& t = table();
    for (int b = 0x80; b < 0x100; ++b) m.emplace(t[b], static_cast<char>(b));
    return m;
  }();
  return map;
}

}  // namespace

const std::array<char16_t, 256>& table() {
  static const auto t = buildTable();
  return t;
}

// Tells a real '?' from one that fromUnit() puts in place of a unit with no byte.
bool canEncode(char16_t unit) { return unit < 0x80 || reverse().count(unit) != 0; }

char fromUnit(char16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  // 0x0416 is 6 past the start of the run, so it becomes 0xC6.
  if (unit >= 0x0410 && unit <= 0x044F) return static_cast<char>(0xC0 + (unit - 0x0410));
  const auto& r = reverse();
  auto it = r.find(unit);
  return it == r.end() ? '?' : it->second;
}

std::u16string toUtf16(std::string_view bytes) {
  const auto& t = table();
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = t[static_cast<unsigned char>(bytes[i])];
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A surrogate pair is one character outside the code page: one '?'.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    // For a pair, u is still its high half, which no byte maps to; a lone surrogate becomes '?'
    // the same way.
    out.push_back(fromUnit(u));
  }
  return out;
}

}  // namespace mirtal::cp1251
