#include "completion/Acceptance.h"

#include "completion/Completion.h"

namespace mirtal {

std::string AcceptanceText(std::string_view slotText, std::size_t typedLength, std::string_view tail) {
  std::string text = RestOfSlot(slotText, typedLength);
  text.append(tail);
  return text;
}

void PollCtrlDigits(KeyStateSource& keys, const std::function<void(int slot)>& accept) {
  for (int n = 1; n <= 6; ++n) {
    if (!keys.query(vk::Digit1 + n - 1)) continue;
    if (!keys.query(vk::Control)) continue;
    accept(n);
  }
}

}  // namespace mirtal
