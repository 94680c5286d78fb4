#include "wordbase/Learning.h"

#include <algorithm>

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

std::string WordOfToken(std::string_view token) {
  std::string word(token);
  // The order of removal does not change the result, but it is the documented one.
  for (char mark : {',', '.', '!', '?'}) word.erase(std::remove(word.begin(), word.end(), mark), word.end());
  lowercaseInPlace(word);
  return word;
}

std::size_t LearnWords(WordBase& base, std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view token : SplitOnSpaces(text)) {
    std::string word = WordOfToken(token);
    if (!word.empty()) words.push_back(std::move(word));
  }
  return base.addMany(words);
}

}  // namespace mirtal
