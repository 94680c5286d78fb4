#pragma once
// The T9 keypad: eight digit keys of four letters each, and the narrowing of
// the word base's words to those the pressed keys can spell.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mirtal {

class FrequencyOrder;
class WordBase;

/// One letter key of the keypad.
struct T9LetterGroup {
  char digit;                ///< '2' to '9'
  std::string_view letters;  ///< its four lowercase letters, Windows-1251
  std::string_view caption;  ///< the key's text, Windows-1251
};

/// The eight letter keys, '2' to '9' in order. Only the 32 lowercase letters
/// from а to я belong to a key; ё and every capital belong to none.
const std::array<T9LetterGroup, 8>& T9LetterGroups();

/// The word being typed on the keypad.
struct T9State {
  std::string digits;                   ///< the keys pressed so far
  std::vector<std::string> candidates;  ///< the words they can still spell, in the entry's order
  std::string choice;                   ///< the word proposed to the user
};

/// Presses a key whose letters are `letters`. The first key of an entry
/// takes from the base every word beginning with one of them; each key,
/// the first included, then keeps the candidates whose letter at the key's
/// position is one of them. The proposal becomes the first candidate exactly
/// as long as the digits, else the first candidate; when none is left it
/// stays as it was. Later keys never read the base again.
/// The candidates are in base order, or, given an `order`, in that order
/// (the first key sorts them; later keys keep it), so that the proposal is
/// the most common word of the length typed.
void ApplyT9Key(T9State& state, char digit, std::string_view letters, const WordBase& base,
                const FrequencyOrder* order = nullptr);

/// Ends the entry: clears the candidates, the digits and the proposal.
void ResetT9Entry(T9State& state);

}  // namespace mirtal
