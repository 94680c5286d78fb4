#pragma once
// The ranks the program is built with.

#include <string_view>

namespace mirtal {

/// The words of the starter base as common Russian text uses them, the most
/// common first, each followed by a line feed, Windows-1251, each in the
/// base's own case. Made at build time and compiled in; empty in a build
/// without the starter base.
std::string_view BuiltInRankText();

}  // namespace mirtal
