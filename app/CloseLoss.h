#pragma once
// What the close's error box says would be lost by closing without saving.

#include <QString>
#include <cstddef>

namespace mirtal {

/// The box's informative text for a close whose save of bd.txt failed:
/// `unsavedWords` learned in this run and not in bd.txt, `unsavedRemovals`
/// words taken out and still in it, and whether the text in the window is
/// saved nowhere.
QString CloseLossText(std::size_t unsavedWords, std::size_t unsavedRemovals, bool textAtRisk);

}  // namespace mirtal
