/*
 * Shortens words and lists for display; lengths are counted in code page bytes, one per character.
 */
#include "app/ShownWords.h"

#include <QStringList>

#include "app/QtText.h"

namespace mirtal {

QString ShownWord(const std::string& word) {
  constexpr std::size_t kEnd = 30;
  // 61 bytes stay whole; 62 become 30 + "…" + 30, which is 61 characters.
  if (word.size() <= 2 * kEnd + 1) return toQ(word);
  return toQ(word.substr(0, kEnd)) + QStringLiteral("…") + toQ(word.substr(word.size() - kEnd));
}

QString SomeWords(const std::vector<std::string>& words) {
  constexpr std::size_t kShown = 5;
  QStringList shownWords;
  for (std::size_t i = 0; i < words.size() && i < kShown; ++i) shownWords << ShownWord(words[i]);
  QString text = shownWords.join(QStringLiteral(", "));
  if (words.size() > kShown) text += QStringLiteral(" …");
  return text;
}

}  // namespace mirtal
