#include "t9/T9.h"

#include <algorithm>

#include "completion/FrequencyOrder.h"
#include "wordbase/WordBase.h"

namespace mirtal {

const std::array<T9LetterGroup, 8>& T9LetterGroups() {
  static const std::array<T9LetterGroup, 8> groups{{
      {'2', "\xE0\xE1\xE2\xE3", "2 - \xC0\xC1\xC2\xC3"},
      {'3', "\xE4\xE5\xE6\xE7", "3 - \xC4\xC5\xC6\xC7"},
      {'4', "\xE8\xE9\xEA\xEB", "4 - \xC8\xC9\xCA\xCB"},
      {'5', "\xEC\xED\xEE\xEF", "5 - \xCC\xCD\xCE\xCF"},
      {'6', "\xF0\xF1\xF2\xF3", "6 - \xD0\xD1\xD2\xD3"},
      {'7', "\xF4\xF5\xF6\xF7", "7 - \xD4\xD5\xD6\xD7"},
      {'8', "\xF8\xF9\xFA\xFB", "8 - \xD8\xD9\xDA\xDB"},
      {'9', "\xFC\xFD\xFE\xFF", "9 - \xDC\xDD\xDE\xDF"},
  }};
  return groups;
}

void ApplyT9Key(T9State& state, char digit, std::string_view letters, const WordBase& base,
                const FrequencyOrder* order) {
  state.digits.push_back(digit);
  const std::size_t n = state.digits.size();

  // Only the first key reads the base; the list is empty then, so nothing
  // is lost by appending.
  if (n == 1) base.appendStartingWithAnyOf(letters, state.candidates);

  // A byte table, since the first key may leave a hundred thousand words to test.
  std::array<bool, 256> isLetter{};
  for (char c : letters) isLetter[static_cast<unsigned char>(c)] = true;

  // Narrowed in place: no copy of a list that may be that long.
  std::erase_if(state.candidates, [&](const std::string& word) {
    return word.size() < n || !isLetter[static_cast<unsigned char>(word[n - 1])];
  });

  // Sorted once, after the first narrowing: the later ones keep the order.
  if (n == 1 && order != nullptr) order->sort(state.candidates);

  if (state.candidates.empty()) return;
  const auto exact = std::find_if(state.candidates.begin(), state.candidates.end(),
                                  [n](const std::string& word) { return word.size() == n; });
  state.choice = exact != state.candidates.end() ? *exact : state.candidates.front();
}

void ResetT9Entry(T9State& state) {
  state.candidates.clear();
  state.digits.clear();
  state.choice.clear();
}

}  // namespace mirtal
