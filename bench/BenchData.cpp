/*
 * Produces benchmark input in Windows-1251: invented Russian-looking words, running text made from
 * a vocabulary, and words read from a Hunspell dictionary. MakeWords joins random stems with
 * endings and drops repeats; MakeText draws from such a list with a skewed frequency and adds
 * punctuation and line breaks. Each generator runs its own Random from the given seed, so the
 * order of draws shapes the result: one draw more or less changes everything after it.
 */
#include "bench/BenchData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "wordbase/Cp1251.h"
#include "wordbase/Lowercase.h"

namespace mirtal::bench {
namespace {

// UTF-8 to UTF-16 for the literals below and the dictionary; a malformed
// sequence gives U+FFFD, which the code page cannot hold.
std::u16string utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the number of bytes to follow: D0 >> 5 is 6, so one more. 99 marks a
    // byte that cannot start a sequence.
    std::size_t more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 99;
    // A sequence cut off by the end of the string also counts as malformed. Only one byte is
    // skipped, so decoding resumes at the very next one.
    if (more == 99 || i + more > utf8.size() - 1) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (std::size_t k = 1; k <= more; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    // Characters beyond the 16-bit range become a single replacement character instead of a
    // surrogate pair.
    if (c > 0xFFFF)
      out += u'\uFFFD';
    else
      out += static_cast<char16_t>(c);
    i += more + 1;
  }
  return out;
}

// The result has one byte per letter, so sizes and indexes of the generated strings count letters.
std::string cp(std::string_view utf8) { return cp1251::fromUtf16(utf16(utf8)); }

std::vector<std::string> cpAll(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(cp(s));
  return out;
}

// Letter frequencies of Russian text, per ten thousand letters, а to я.
constexpr std::array<std::uint32_t, 32> kFrequency = {801, 159, 454, 170,  298, 845, 94,  165, 735, 121, 349,
                                                      440, 321, 670, 1097, 281, 473, 547, 626, 262, 26,  97,
                                                      48,  144, 73,  36,   4,   190, 174, 32,  64,  201};

// а to я fill 0xE0 to 0xFF without gaps, so kA + i is the letter of kFrequency[i]. ё lies outside
// that run and needs constants of its own.
constexpr unsigned char kA = 0xE0;          // а
constexpr unsigned char kYo = 0xB8;         // ё
constexpr unsigned char kCapitalYo = 0xA8;  // Ё

bool isVowel(unsigned char c) {
  // а е и о у ы э ю я
  return c == 0xE0 || c == 0xE5 || c == 0xE8 || c == 0xEE || c == 0xF3 || c == 0xFB || c == 0xFD || c == 0xFE ||
         c == 0xFF;
}

// Keeps running totals of the frequencies, one table for vowels and one for consonants, so that a
// single random number picks a letter by its weight.
class LetterPicker {
 public:
  LetterPicker() {
    for (int i = 0; i < 32; ++i) {
      const auto c = static_cast<unsigned char>(kA + i);
      // й, ъ and ь come only where the syllables below put them.
      if (c == 0xE9 || c == 0xFA || c == 0xFC) continue;
      auto& table = isVowel(c) ? m_vowels : m_consonants;
      auto& total = isVowel(c) ? m_vowelTotal : m_consonantTotal;
      // The vowel table begins а 801, е 1646, и 2381, each entry being the sum so far.
      total += kFrequency[i];
      table.push_back({total, static_cast<char>(c)});
    }
  }
  char vowel(Random& r) const { return pick(m_vowels, m_vowelTotal, r); }
  char consonant(Random& r) const { return pick(m_consonants, m_consonantTotal, r); }

 private:
  struct Step {
    std::uint32_t upTo;
    char letter;
  };
  static char pick(const std::vector<Step>& table, std::uint32_t total, Random& r) {
    const std::uint32_t x = r.below(total);
    // Finds the first entry whose total exceeds x: 800 gives а, 801 gives е. As x stays below the
    // total, an entry is always found and the dereference is valid.
    return std::upper_bound(table.begin(), table.end(), x, [](std::uint32_t v, const Step& s) { return v < s.upTo; })
        ->letter;
  }
  std::vector<Step> m_vowels, m_consonants;
  std::uint32_t m_vowelTotal = 0, m_consonantTotal = 0;
};

// Alternates vowels and consonants loosely up to the drawn length, then makes sure the stem ends
// in a consonant, which can make it one letter longer.
std::string makeStem(Random& r, const LetterPicker& letters) {
  const std::uint32_t length = 3 + r.below(4) + r.below(4);  // 3 to 9, most often 6
  std::string stem;
  bool vowelNext = r.chance(25);
  int consonantsInRow = 0;
  while (stem.size() < length) {
    if (vowelNext) {
      stem += letters.vowel(r);
      consonantsInRow = 0;
      // The length test leaves room for at least one more letter, so й here, and ь below, never
      // ends a stem.
      if (r.chance(5) && stem.size() + 1 < length) stem += '\xE9';  // й
      // Two vowels meet in 15 of 100 cases.
      vowelNext = !r.chance(85);
    } else {
      stem += letters.consonant(r);
      ++consonantsInRow;
      if (r.chance(4) && stem.size() + 1 < length) stem += '\xFC';  // ь
      // A second consonant follows in 30 of 100 cases, a third never.
      vowelNext = consonantsInRow >= 2 || r.chance(70);
    }
  }
  // Endings begin with a vowel, and no Russian word begins with ы.
  if (stem[0] == '\xFB') stem[0] = '\xEE';
  if (isVowel(static_cast<unsigned char>(stem.back()))) stem += letters.consonant(r);
  return stem;
}

// Built on the first call and shared afterwards. MakeWords picks a set with below(3), so that
// number must change together with the number of sets.
const std::vector<std::vector<std::string>>& endingSets() {
  static const std::vector<std::vector<std::string>> sets = {
      cpAll(
          {"", "а", "у", "ом", "е", "ы", "ов", "ам", "ами", "ах", "и", "ой", "ою", "ей", "ям", "ями", "ях", "ь", "ю"}),
      cpAll({"ать", "аю",   "аешь",  "ает", "аем",   "аете", "ают", "ал", "ала", "ало",
             "али", "ался", "алась", "ить", "ю",     "ишь",  "ит",  "им", "ите", "ят",
             "ил",  "ила",  "ило",   "или", "иться", "ешь",  "ет",  "ем", "ете", "ут"}),
      cpAll({"ый", "ая", "ое", "ые", "ого", "ому", "ым", "ом", "ой", "ую", "ых", "ыми",
             "ий", "яя", "ее", "ие", "его", "ему", "им", "ем", "ей", "юю", "их", "ими"}),
  };
  return sets;
}

const std::vector<std::string>& particles() {
  static const auto list = cpAll({"то", "либо", "нибудь", "ка", "таки", "де"});
  return list;
}

// Small letters lie 0x20 above their capitals, except ё. Anything else, capitals included, comes
// back unchanged.
char capital(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0xE0) return static_cast<char>(u - 0x20);
  if (u == kYo) return static_cast<char>(kCapitalYo);
  return c;
}

}  // namespace

// Advances the state by a fixed odd step and scrambles a copy of it, as SplitMix64 does. The
// arithmetic is meant to wrap around, and a seed of zero works like any other.
std::uint64_t Random::next() {
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Returns exactly count words, no two equal when lowercased. Forms of one stem stand next to each
// other, which matters to callers that need a mixed order.
std::vector<std::string> MakeWords(std::size_t count, std::uint64_t seed) {
  Random r(seed);
  const LetterPicker letters;
  std::vector<std::string> words;
  words.reserve(count);
  std::unordered_set<std::string> seen;
  seen.reserve(count * 2);
  const auto keep = [&](std::string word) {
    // The size is tested here too, because the loop over the endings goes on after the list is
    // full. Of two spellings differing only in case, the first is kept.
    if (words.size() < count && seen.insert(lowercase(word)).second) words.push_back(std::move(word));
  };
  while (words.size() < count) {
    std::string stem = makeStem(r, letters);
    const bool proper = r.chance(3);
    if (r.chance(2)) {
      // ё stands for one е of the stem, as in a word written with it.
      const auto e = stem.find('\xE5');
      if (e != std::string::npos) stem[e] = static_cast<char>(kYo);
    }
    const auto& endings = endingSets()[r.below(3)];
    // About ten forms a stem, as in a full word-form list.
    const std::uint32_t percent = 15 + r.below(50);
    // The chance is 15 to 64 percent, on average about 40. With sets of 19, 30 and 24 endings that
    // gives the ten or so forms.
    for (const std::string& ending : endings) {
      if (!r.chance(percent)) continue;
      std::string word = stem + ending;
      if (proper) word[0] = capital(word[0]);
      if (r.chance(1)) word += '-' + particles()[r.below(static_cast<std::uint32_t>(particles().size()))];
      keep(std::move(word));
    }
  }
  return words;
}

std::string MakeText(const std::vector<std::string>& vocabulary, std::size_t bytes, std::uint64_t seed) {
  Random r(seed);
  // The shifted seed keeps these words from repeating a vocabulary that was made with the same
  // seed. They also serve as the whole source when the vocabulary is empty.
  const std::vector<std::string> strangers = MakeWords(20000, seed + 1000);
  const auto size = static_cast<double>(vocabulary.size());
  std::string text;
  text.reserve(bytes + 64);
  bool sentenceStart = true;
  std::uint32_t untilBreak = 8 + r.below(12);
  // The last word is not cut, so the text may run a little past the requested size.
  while (text.size() < bytes) {
    std::string word;
    if (vocabulary.empty() || r.chance(5)) {
      word = strangers[r.below(static_cast<std::uint32_t>(strangers.size()))];
    } else {
      // A rank with probability about 1/rank, spread over the vocabulary by a
      // fixed stride so that frequent words are not all of one stem.
      const double u = static_cast<double>(r.next() >> 11) / 9007199254740992.0;
      // With 999 words, u = 0 gives rank 0 and u = 0.5 gives floor(31.6) - 1 = 30, so about half
      // of all draws fall on the first 31 ranks.
      const auto rank = static_cast<std::uint64_t>(std::exp(u * std::log(size + 1.0))) - 1;
      word = vocabulary[(rank * 2654435761ull) % vocabulary.size()];
    }
    if (sentenceStart && !word.empty()) word[0] = capital(word[0]);
    sentenceStart = false;
    // One draw decides the mark: 8 in 100 words get a comma, 8 end a sentence and 84 get nothing.
    const std::uint32_t mark = r.below(100);
    if (mark < 8) {
      word += ',';
    } else if (mark < 14) {
      word += '.';
      sentenceStart = true;
    } else if (mark < 15) {
      word += '!';
      sentenceStart = true;
    } else if (mark < 16) {
      word += '?';
      sentenceStart = true;
    }
    text += word;
    // A line holds 8 to 19 words, regardless of where sentences end.
    if (--untilBreak == 0) {
      text += "\r\n";
      untilBreak = 8 + r.below(12);
    } else {
      text += ' ';
    }
  }
  return text;
}

std::vector<std::string> Shuffled(std::vector<std::string> words, std::uint64_t seed) {
  Random r(seed);
  // Fisher-Yates from the end: each step swaps a random word of the first i, possibly the last of
  // them itself, into its final place. The list was taken by value, so the caller's stays in
  // order.
  for (std::size_t i = words.size(); i > 1; --i) std::swap(words[i - 1], words[r.below(static_cast<std::uint32_t>(i))]);
  return words;
}

std::string BdText(const std::vector<std::string>& lines) {
  std::string out;
  std::size_t size = 0;
  // The two extra bytes are the line end, which the last line gets as well.
  for (const auto& line : lines) size += line.size() + 2;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::optional<std::vector<std::string>> HunspellWords(const std::filesystem::path& dic) {
  std::ifstream in(dic, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> words;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      // The first line is the number of entries.
      first = false;
      continue;
    }
    // Cuts off the flags after the slash, further fields after a tab and the carriage return that
    // getline leaves. "дом/AB" gives "дом"; the flags are not expanded into word forms.
    const auto end = line.find_first_of("/\t\r");
    const std::u16string units = utf16(std::string_view(line).substr(0, end));
    if (units.empty()) continue;
    // A word with even one letter outside the code page is dropped whole, so no altered spelling
    // gets in.
    if (!std::all_of(units.begin(), units.end(), [](char16_t u) { return cp1251::canEncode(u); })) continue;
    words.push_back(cp1251::fromUtf16(units));
  }
  // A file without a usable word is reported like one that cannot be opened, so a returned list is
  // never empty.
  if (words.empty()) return std::nullopt;
  return words;
}

}  // namespace mirtal::bench
