/*
 * Composes the message of a file exception before its base class is built, from the action that
 * failed, the absolute path and the system's reason.
 */
#include "wordbase/FileError.h"

#include "wordbase/SystemError.h"

namespace mirtal {
namespace {

std::string describe(FileError::Kind kind, const std::filesystem::path& path, int err) {
  std::string text = kind == FileError::Kind::Open ? "Cannot open file \"" : "Cannot create file \"";
  text += pathText(fullPath(path));
  text += "\". ";
  text += systemReason(err);
  return text;
}

}  // namespace

std::filesystem::path fullPath(const std::filesystem::path& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(path, ec);
  // Tidied by text alone, so "/a/b/../c" becomes "/a/c" even where b is a link.
  return ec ? path : full.lexically_normal();
}

FileError::FileError(Kind kind, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error(describe(kind, path, errorNumber)), m_kind(kind), m_errno(errorNumber) {}

}  // namespace mirtal
