#pragma once
// File errors of the core: the message, in Russian as the rest of the
// program, names the full path in quotes and gives the system's reason.

#include <filesystem>
#include <stdexcept>
#include <string>

// systemReason(), the system's words for the reason, one file per platform.
#include "wordbase/SystemError.h"

namespace mirtal {

class FileError : public std::runtime_error {
 public:
  enum class Kind { Open, Create };
  /// Builds "Не удаётся открыть файл "<full path>". <reason>" (or "Не удаётся
  /// создать файл ..."), the reason from systemReason(). The message is UTF-8:
  /// paths and the system's reasons are not code-page text. `errorNumber` is
  /// the system's code (errno, or a Windows error code).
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
