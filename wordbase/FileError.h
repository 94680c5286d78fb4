#pragma once
// File errors of the core: the message names the full path in quotes and the
// system's reason, in the words of the toolkit's standard report.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace mirtal {

class FileError : public std::runtime_error {
 public:
  enum class Kind { Open, Create };
  /// Builds "Cannot open file "<full path>". <reason>" (or "Cannot create file ...").
  /// The message is UTF-8: paths and the system's reasons are not code-page text.
  /// `errorNumber` is the system's code (errno, or a Windows error code).
  FileError(Kind kind, const std::filesystem::path& path, int errorNumber);

  Kind kind() const { return m_kind; }
  int errorNumber() const { return m_errno; }

 private:
  Kind m_kind;
  int m_errno;
};

/// The absolute form of a path, for messages; the path itself when that fails.
std::filesystem::path fullPath(const std::filesystem::path& path);

}  // namespace mirtal
