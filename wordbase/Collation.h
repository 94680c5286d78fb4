#pragma once
// The word comparison: a case-insensitive collation of the user's locale. Case
// is ignored, everything else counts (accents, ё against е, punctuation).

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace mirtal {

class Collation {
 public:
  /// Opens the collator of an ICU locale name ("ru", "ru_RU"); an empty name
  /// takes the user's default locale. A C or POSIX locale compares with the
  /// root collation, where case is ignored as everywhere else. Throws
  /// std::runtime_error when ICU cannot.
  explicit Collation(const std::string& locale = {});
  ~Collation();
  Collation(Collation&&) noexcept;
  Collation& operator=(Collation&&) noexcept;

  /// Appends the sort key of a Windows-1251 text to `out`, without ICU's
  /// terminating zero: two texts compare as their keys compare bytewise, and
  /// are equal exactly when their keys are.
  void appendSortKey(std::string_view text, std::string& out) const;

  /// <0, 0, >0 as a sorts before, equal to, after b: always the order of
  /// their sort keys.
  int compare(std::string_view a, std::string_view b) const;

 private:
  struct Closer {
    void operator()(UCollator* c) const;
  };
  std::unique_ptr<UCollator, Closer> m_coll;
};

}  // namespace mirtal
