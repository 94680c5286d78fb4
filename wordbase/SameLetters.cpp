#include "wordbase/SameLetters.h"

namespace mirtal {

// Locale names are ASCII; the lowering must not depend on the C library's
// current locale, which the program sets from the user's.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace mirtal
