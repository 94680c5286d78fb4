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

// Windows has no words for a folder where a file should be: it says "access
// denied", which sends the user looking at permissions. The code is this
// program's own; bit 29 marks codes that are not the system's.
constexpr DWORD kIsFolder = 0x20000000 | 1;

// In the language the system speaks to the user, as its own reasons are.
std::string isFolderWords() {
  if (PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN) return "Это папка.";
  return "It is a folder.";
}

}  // namespace

std::string systemReason(int code) {
  if (static_cast<DWORD>(code) == kIsFolder) return isFolderWords();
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

int errorIsFolder() { return static_cast<int>(kIsFolder); }
int errorNotPlainFile() { return ERROR_INVALID_FUNCTION; }
int errorAccessDenied() { return ERROR_ACCESS_DENIED; }
int errorNoSuchFile() { return ERROR_FILE_NOT_FOUND; }

std::string pathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return utf8(wide.data(), static_cast<int>(wide.size()));
}

}  // namespace mirtal
