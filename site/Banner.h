#pragma once
// The banner's browser choice.

#include <optional>
#include <string>
#include <vector>

namespace mirtal {

/// The first path of the list that names an existing file (a folder does
/// not count); later paths are not looked at. Nothing when none exists.
std::optional<std::string> FirstExistingBrowser(const std::vector<std::string>& paths);

}  // namespace mirtal
