#include <windows.h>

#include "wordbase/SystemError.h"

namespace mirtal {

int lastSystemError() { return static_cast<int>(::GetLastError()); }

namespace {

std::string utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string systemReason(int code) {
  wchar_t* buffer = nullptr;
  // Language 0: the user's language, falling back as the system does.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "System error " + std::to_string(static_cast<unsigned>(code));
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  // The system's texts end in a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return utf8(text.data(), static_cast<int>(text.size()));
}

// What the system itself says of a folder opened as a file: the code for "an
// operation not supported on a directory" has no words in every system.
int errorIsFolder() { return ERROR_ACCESS_DENIED; }
int errorNotPlainFile() { return ERROR_INVALID_FUNCTION; }
int errorAccessDenied() { return ERROR_ACCESS_DENIED; }
int errorNoSuchFile() { return ERROR_FILE_NOT_FOUND; }

std::string pathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return utf8(wide.data(), static_cast<int>(wide.size()));
}

}  // namespace mirtal
