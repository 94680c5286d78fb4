/*
 * Builds the text from the gravest loss down: learned words, then removals, then the window's
 * text. One opening sentence is chosen, and the remaining losses are appended to it.
 */
#include "app/CloseLoss.h"

#include "app/QtText.h"

namespace mirtal {

QString CloseLossText(std::size_t unsavedWords, std::size_t unsavedRemovals, bool textAtRisk) {
  // The width of size_t depends on the platform; qulonglong holds either and has its own arg
  // overload.
  const auto words = static_cast<qulonglong>(unsavedWords);
  const auto removals = static_cast<qulonglong>(unsavedRemovals);
  QString lost;
  if (words == 0 && removals == 0 && !textAtRisk)
    lost = ru("Новых слов в этом сеансе не выучено: если закрыть окно без сохранения, ничего не потеряется.");
  else if (words == 0 && removals == 0)
    lost =
        ru("Новых слов в этом сеансе не выучено, но если закрыть окно, будет потерян текст в окне: при "
           "закрытии он не сохраняется.");
  else if (words != 0)
    lost = ru("Если закрыть окно без сохранения, будут потеряны слова, выученные в этом сеансе: %1.").arg(words);
  else
    lost = ru("Если закрыть окно без сохранения, удаление слов из базы в этом сеансе не сохранится: %1.").arg(removals);
  // A removed word would come back at the next start.
  if (words != 0 && removals != 0) lost += ru(" Удаление слов из базы тоже не сохранится: %1.").arg(removals);
  // With both counts zero the opening sentence already covers the text; 3 words and text at risk
  // give two sentences.
  if ((words != 0 || removals != 0) && textAtRisk)
    lost += ru(" Текст в окне тоже будет потерян: при закрытии он не сохраняется.");
  return lost;
}

}  // namespace mirtal
