#pragma once
// Comparing locale names as the collations of both systems do before they
// hand a name to the system.

#include <string_view>

namespace mirtal {

/// Whether two locale names, or parts of them, are the same but for the case
/// of their ASCII letters ("C" and "c", "POSIX" and "posix"): the system's
/// spelling of a name differs from the user's.
bool sameLetters(std::string_view a, std::string_view b);

}  // namespace mirtal
