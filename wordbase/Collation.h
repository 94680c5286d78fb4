#pragma once
// The word comparison: a case-insensitive collation of the user's locale. Case
// is ignored, everything else counts (accents, ё against е, punctuation).
// ICU's collation where ICU is the system's (Collation_icu.cpp), the system's
// own comparison on Windows (Collation_win32.cpp).

#include <memory>
#include <string>
#include <string_view>

namespace mirtal {

class Collation {
 public:
  /// Opens the collation of a locale name ("ru", "ru_RU"); an empty
  /// name takes the user's default locale. A C or POSIX locale compares with
  /// the locale-neutral collation, where case is ignored as everywhere else.
  /// Throws std::runtime_error when the system has no collation for the name.
  explicit Collation(const std::string& locale = {});
  ~Collation();
  Collation(Collation&&) noexcept;
  Collation& operator=(Collation&&) noexcept;

  /// Appends the sort key of a Windows-1251 text to `out`, without a
  /// terminating zero: two texts compare as their keys compare bytewise, and
  /// are equal exactly when their keys are.
  void appendSortKey(std::string_view text, std::string& out) const;

  /// <0, 0, >0 as a sorts before, equal to, after b: always the order of
  /// their sort keys.
  int compare(std::string_view a, std::string_view b) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace mirtal
