#pragma once
// Words of the base as a note, a menu or a question shows them.

#include <QString>
#include <string>
#include <vector>

namespace mirtal {

/// A word as shown: a very long one (a pasted line learned as one word) by
/// its two ends, so that no menu grows off the screen or takes long to measure.
QString ShownWord(const std::string& word);

/// The first few words and "…" for the rest: enough to recognise a typo,
/// short enough to read at a glance.
QString SomeWords(const std::vector<std::string>& words);

}  // namespace mirtal
