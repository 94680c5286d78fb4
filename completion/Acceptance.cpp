/*
 * Turns a chosen slot into the text to insert, tells whether typed letters need rewriting, and
 * polls the digit keys, keeping no state between calls.
 */
#include "completion/Acceptance.h"

#include "completion/Completion.h"
#include "wordbase/Lowercase.h"

namespace mirtal {

std::string AcceptanceText(std::string_view slotText, std::size_t typedLength, std::string_view tail) {
  std::string text = RestOfSlot(slotText, typedLength);
  text.append(tail);
  return text;
}

bool TypedLettersNeedCapitals(std::string_view slotText, std::string_view typed) {
  if (slotText.size() < typed.size()) return false;
  bool capitalMissing = false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (lowerChar(slotText[i]) != lowerChar(typed[i])) return false;
    // Only a missing capital counts: for Москва, typed "м" sets this, typed "мО" adds nothing for
    // its "О".
    if (slotText[i] != typed[i] && lowerChar(slotText[i]) == typed[i]) capitalMissing = true;
  }
  return capitalMissing;
}

void PollCtrlDigits(KeyStateSource& keys, const std::function<void(int slot)>& accept) {
  for (int n = 1; n <= 6; ++n) {
    if (!keys.query(vk::Digit1 + n - 1)) continue;
    // The digit's press is already consumed here, so Ctrl pressed later cannot revive it.
    if (!keys.query(vk::Control)) continue;
    accept(n);
  }
}

}  // namespace mirtal
