#pragma once
// A shortcut past the system's word comparison for words of plain letters and
// digits, which most words are. Where a collation orders such words letter by
// letter, one weight a letter, case ignored (as it does for Russian and
// English), two of them compare by those weights in a few nanoseconds instead
// of a call into the system that takes microseconds.

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <string_view>

namespace mirtal {

class PlainOrder {
 public:
  /// The system's comparison of two Windows-1251 texts: <0, 0, >0.
  using Compare = std::function<int(std::string_view, std::string_view)>;

  /// What compare() gives when the words need the collation itself.
  static constexpr int kUndecided = INT_MIN;

  /// No shortcut: every comparison is undecided.
  PlainOrder() = default;

  /// Learns the weights of the plain characters (the Latin and Cyrillic
  /// letters but ё, and the digits) from `collation`, and checks them on
  /// every pair of those characters. A collation that orders some pair
  /// otherwise than letter by letter (a contraction such as a "ch" that sorts
  /// after "h") gets no shortcut: active() is then false.
  explicit PlainOrder(const Compare& collation);

  bool active() const { return m_active; }

  /// <0, 0, >0 exactly as the collation orders `a` and `b`, when that follows
  /// from their plain characters alone; kUndecided otherwise.
  int compare(std::string_view a, std::string_view b) const {
    if (!m_active) return kUndecided;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t wa = weight(a[i]), wb = weight(b[i]);
      if (wa == 0 || wb == 0) return kUndecided;
      if (wa != wb) {
        // Only pairs of plain characters were checked: the next ones must be
        // plain too for this difference to be the first that counts.
        if ((i + 1 < a.size() && weight(a[i + 1]) == 0) || (i + 1 < b.size() && weight(b[i + 1]) == 0))
          return kUndecided;
        return wa < wb ? -1 : 1;
      }
    }
    // One is the other with more characters: fewer sorts first, unless the
    // rest is something the collation may weigh as nothing.
    const std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    for (const char c : rest)
      if (weight(c) == 0) return kUndecided;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }

 private:
  std::uint8_t weight(char c) const { return m_weight[static_cast<unsigned char>(c)]; }

  std::array<std::uint8_t, 256> m_weight{};  // 0: not a plain character
  bool m_active = false;
};

}  // namespace mirtal
