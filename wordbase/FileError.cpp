#include "wordbase/FileError.h"

#include <cstring>

namespace mirtal {
namespace {

std::string describe(FileError::Kind kind, const std::filesystem::path& path, int err) {
  std::string text = kind == FileError::Kind::Open ? "Не удаётся открыть файл \"" : "Не удаётся создать файл \"";
  text += fullPath(path).string();
  text += "\". ";
  text += systemReason(err);
  return text;
}

}  // namespace

std::string systemReason(int errorNumber) {
  // The C library speaks the language of the locale the program set up
  // from the user's settings, where it has a translation.
  return std::strerror(errorNumber);
}

std::filesystem::path fullPath(const std::filesystem::path& path) {
  std::error_code ec;
  auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal();
}

FileError::FileError(Kind kind, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error(describe(kind, path, errorNumber)), m_kind(kind), m_errno(errorNumber) {}

}  // namespace mirtal
