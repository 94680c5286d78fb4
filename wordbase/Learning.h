#pragma once
// Learning the words of a text into the word base.

#include <string>
#include <string_view>
#include <vector>

namespace mirtal {

class WordBase;

/// The tokens of a text in text order: maximal runs of bytes other than the
/// space, CR and LF. A line break separates words as it does for the current
/// word; a tab or a no-break space does not.
std::vector<std::string_view> SplitOnSpaces(std::string_view text);

/// Whether the Windows-1251 byte is a punctuation mark: a character of the
/// Unicode categories Pc, Pd, Ps, Pe, Pi, Pf or Po (quotes, brackets, dashes,
/// the hyphen, the apostrophe, "…", "§" ...). Symbols, digits, letters, the
/// tab and the no-break space are not.
bool isPunctuation(char c);

/// The word a token gives: every ",", then ".", "!", "?" removed, then the
/// punctuation marks at its start and at its end (those inside stay), the
/// rest lowercased. Empty when the token held nothing else.
std::string WordOfToken(std::string_view token);

/// Adds every word of the text that the base lacks, in one merge; the result
/// is that of adding them one by one in text order. Gives the number added;
/// `added`, when given, receives those words in text order, each once.
std::size_t LearnWords(WordBase& base, std::string_view text, std::vector<std::string>* added = nullptr);

}  // namespace mirtal
