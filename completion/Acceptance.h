#pragma once
// Taking a suggestion: the space bar's way and the Ctrl+1..Ctrl+6 way.

#include <functional>
#include <string>
#include <string_view>

namespace mirtal {

/// Virtual-key numbers of the keys the acceptance asks about.
namespace vk {
inline constexpr int Space = 32;
inline constexpr int Control = 17;
inline constexpr int Digit1 = 49;  // the main keyboard's 1; 2..6 follow
}  // namespace vk

/// Answers whether a key is down now or has been pressed since the previous
/// query of that key; a query consumes the "pressed since" memory.
class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  virtual bool query(int virtualKey) = 0;
};

/// The text that taking slot n inserts: the slot's word without its first
/// `typedLength` bytes, then the tail ("" for the space bar, " " for Ctrl+n).
std::string AcceptanceText(std::string_view slotText, std::size_t typedLength, std::string_view tail);

/// Whether taking `slotText` must write its own letters over those typed: it
/// begins with them, case ignored, and has a capital where a small letter
/// was typed (a name offered for small letters: мос, Москва).
bool TypedLettersNeedCapitals(std::string_view slotText, std::string_view typed);

/// One poll of Ctrl+1..Ctrl+6, in the order 1 to 6: for each digit key that
/// answers, Ctrl is asked (only then), and `accept(n)` runs when both did.
void PollCtrlDigits(KeyStateSource& keys, const std::function<void(int slot)>& accept);

}  // namespace mirtal
