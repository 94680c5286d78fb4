#include "wordbase/Learning.h"

#include <algorithm>
#include <array>

#include "wordbase/Lowercase.h"
#include "wordbase/WordBase.h"

namespace mirtal {

std::vector<std::string_view> SplitOnSpaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ' && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) tokens.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return tokens;
}

bool isPunctuation(char c) {
  static const auto table = [] {
    std::array<bool, 256> t{};
    // The bytes whose characters are punctuation in Unicode (categories Pc,
    // Pd, Ps, Pe, Pi, Pf, Po): ASCII, then the high half's quotes, dashes,
    // ellipsis, daggers, per mille, bullet, section and pilcrow signs.
    for (unsigned char b : std::string_view("!\"#%&'()*,-./:;?@[\\]_{}"
                                            "\x82\x84\x85\x86\x87\x89\x8B\x91\x92\x93\x94\x95\x96\x97\x9B"
                                            "\xA7\xAB\xB6\xB7\xBB"))
      t[b] = true;
    return t;
  }();
  return table[static_cast<unsigned char>(c)];
}

std::string WordOfToken(std::string_view token) {
  std::string word(token);
  // The order of removal does not change the result, but it is the documented one.
  for (char mark : {',', '.', '!', '?'}) word.erase(std::remove(word.begin(), word.end(), mark), word.end());
  // Quotes, brackets and dashes around a word are not part of it; a hyphen
  // or an apostrophe inside one is (кто-то, д'Артаньян).
  const auto end = std::find_if_not(word.rbegin(), word.rend(), isPunctuation).base();
  word.erase(end, word.end());
  word.erase(word.begin(), std::find_if_not(word.begin(), word.end(), isPunctuation));
  lowercaseInPlace(word);
  return word;
}

std::size_t LearnWords(WordBase& base, std::string_view text, std::vector<std::string>* added) {
  std::vector<std::string> words;
  for (std::string_view token : SplitOnSpaces(text)) {
    std::string word = WordOfToken(token);
    if (!word.empty()) words.push_back(std::move(word));
  }
  // The merge itself says which words were new: no search of the base per
  // word of the text.
  return base.addMany(words, added);
}

}  // namespace mirtal
