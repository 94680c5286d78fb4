/*
 * Queries each path's status through the overload that reports errors in a code, so a path it
 * cannot examine is skipped.
 */
#include "site/Banner.h"

#include <filesystem>

namespace mirtal {

std::optional<std::string> FirstExistingBrowser(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return path;
  }
  return std::nullopt;
}

}  // namespace mirtal
